#include "units/PreferencesFile.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <thread>

#include "core/BinaryIO.h"
#include "core/CheckedMath.h"  // CheckUserBreak
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "units/NamedConstants.h"
#include "units/UnitTables.h"
#include "units/UnitsList.h"
#include "core/NotedFileNames.h"

extern char** environ;

namespace kov {

namespace {

// Longest preferences file read: the fixed part, 15 folders, 8 recent files
// and the tail, with room for files that hold more entries than we keep.
constexpr size_t MaxPreferencesFileBytes = 1u << 20;
constexpr int ReservedWords = 5;
constexpr int ReadFailureCode = 100;

// The integration step settings into their mirror in the preferences.
void MirrorIntegrationSettings(TPreferencesRec& p) {
  const TIntegrationSettings& s = Settings.IntegrationSettings;
  p.IntegrationCheck = static_cast<int16_t>(s.CheckInterval);
  p.IntegrationStep = {s.MinStepFraction, s.MaxStepFraction, s.ReduceIfAbove, s.IncreaseIfBelow};
  p.IntegrationStep5 = s.StepFraction;
}

bool PlausibleUnits(const TUnitSystem& u) {
  return u.System <= 1 && u.Basis <= 1 && u.TempScale <= 1 && u.PressureUnit <= 3 &&
         u.AngleUnit <= 1 && u.EnergyUnit <= 1;
}

bool PlausibleStop(const TStopCriteria& s) {
  return std::isfinite(s.ResidualTolerance) && std::isfinite(s.ChangeTolerance) &&
         s.ResidualTolerance >= 0 && s.ChangeTolerance >= 0 && s.MaxIterations > 0 &&
         s.TimeLimit >= 0;
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool RegularFileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Step 9 of reading: the remembered documents folder (or the preferences
// file's own folder) gives the constants, units and designation lists when
// it holds a copy of the program's data. It never becomes the program's data
// folder: that one may be shared by every user and read-only, and what the
// program keeps there (the defaults, the messages, the library list, the
// user library) is the installation's, not this user's.
void ChooseProgramFolder() {
  std::string f = Settings.FolderList.empty() ? std::string() : Settings.FolderList[0];
  if (f.empty()) f = FolderOf(Settings.PreferencesFileName);
  if (f.empty()) f = Program.ProgramDir;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  const std::string folder = WithSlash(f);
  if (folder == WithSlash(Program.ProgramDir)) return;
  // A folder without the program's data would leave the program without its
  // units and constants: only a folder that holds them is taken.
  if (!RegularFileExists(folder + UnitsFileName) || !RegularFileExists(folder + MessageFileName))
    return;
  UnitTables.ConstantsFolder = folder;
  LoadConstants(folder);
  LoadUnitsDatabase(folder);
  // The designation list: the user's own changed one first, then this
  // folder's, then the installation's.
  const int system = Settings.UnitSystem.System;
  Settings.DefaultUnitsFileName = UnitDesignationsFileToRead(system);
  const std::string own = UnitDesignationsFileName(folder, system);
  if (Settings.DefaultUnitsFileName == UnitDesignationsFileName(Program.ProgramDir, system) && RegularFileExists(own))
    Settings.DefaultUnitsFileName = own;
  if (FileExistsOnPath(Settings.DefaultUnitsFileName)) {
    Settings.UnitDesignations.clear();
    LoadUnitDesignations();
  }
}

}  // namespace

// ---- The preferences file ----------------------------------------------------

std::vector<uint8_t> EncodePreferencesFile() {
  TPreferencesRec& saved = Settings.SavedPreferences;
  MirrorIntegrationSettings(saved);
  if (saved.ConditionNumber < 4 || saved.ConditionNumber > 14) saved.ConditionNumber = 7;

  TByteWriter w;
  w.I32(PreferencesFileVersion);
  TUnitSystem unit = Settings.DefaultUnitSystem;
  SetRadiansPerAngleUnit(unit);
  WriteUnitSystem(w, unit);
  WriteStopCriteria(w, Settings.SavedStopCriteria);
  WritePreferences(w, saved);
  WriteDefaultVarTable(w, Settings.DefaultVarInfo);

  const size_t folders = std::min<size_t>(Settings.FolderList.size(), MaxRememberedFolders);
  w.I32(static_cast<int32_t>(folders));
  for (size_t i = 0; i < folders; ++i) w.ShortStr(Settings.FolderList[i], PreferencesPathCapacity);

  const size_t keep = static_cast<size_t>(
      std::clamp<int>(saved.RecentFileCount, 0, MaxRecentFiles));
  // The list is oldest first: a list longer than the file keeps gives its
  // newest entries, still oldest first.
  const std::vector<std::string>& list = Settings.RecentFileList;
  const size_t recent = std::min(list.size(), keep);
  w.I32(static_cast<int32_t>(recent));
  for (size_t i = list.size() - recent; i < list.size(); ++i) w.ShortStr(list[i], PreferencesPathCapacity);

  std::string user = Program.NetworkUserName;
  if (user.size() > PreferencesUserNameCapacity) user.resize(PreferencesUserNameCapacity);
  w.I32(static_cast<int32_t>(user.size()));
  if (!user.empty()) w.ShortStr(user, PreferencesUserNameCapacity);
  w.Zeros(ReservedWords * 4);
  return w.Data;
}

bool WritePreferencesFile(const std::string& FileName) {
  if (Run.DistributableMode) return true;
  const std::vector<uint8_t> bytes = EncodePreferencesFile();
  if (!WriteFileOrShowFailure(FileName, bytes)) return false;
  return ReadPreferencesFile(FileName);
}

bool ReadPreferencesFile(const std::string& FileName) { return ReadPreferencesFile(FileName, false); }

namespace {

// The user's settings as they were before a document's preferences file
// replaced them, both those in force and those the preferences file keeps.
struct TUsersOwnPreferences {
  bool Held = false;
  TPreferencesRec Preferences, SavedPreferences;
  TUnitSystem UnitSystem, DefaultUnitSystem;
  TStopCriteria StopCriteria, SavedStopCriteria;
  TDefaultVarTable DefaultVarInfo{};
};

TUsersOwnPreferences& UsersOwn() {
  static TUsersOwnPreferences kept;
  return kept;
}
TStateRegistration usersOwnPreferencesEntry{
    StateValue("UsersOwnPreferences", "units/PreferencesFile.h", TStateKind::Singleton, slUnits, UsersOwn())};

void KeepUsersOwnPreferences() {
  TUsersOwnPreferences& k = UsersOwn();
  if (k.Held) return;  // a second included file: the user's own are those before the first
  k.Held = true;
  k.Preferences = Settings.Preferences;
  k.SavedPreferences = Settings.SavedPreferences;
  k.UnitSystem = Settings.UnitSystem;
  k.DefaultUnitSystem = Settings.DefaultUnitSystem;
  k.StopCriteria = Settings.StopCriteria;
  k.SavedStopCriteria = Settings.SavedStopCriteria;
  k.DefaultVarInfo = Settings.DefaultVarInfo;
}

}  // namespace

void RestoreUsersOwnPreferences() {
  TUsersOwnPreferences& k = UsersOwn();
  if (!k.Held) return;
  Settings.Preferences = k.Preferences;
  Settings.SavedPreferences = k.SavedPreferences;
  Settings.UnitSystem = k.UnitSystem;
  Settings.DefaultUnitSystem = k.DefaultUnitSystem;
  SetRadiansPerAngleUnit(Settings.DefaultUnitSystem);
  Settings.StopCriteria = k.StopCriteria;
  Settings.SavedStopCriteria = k.SavedStopCriteria;
  Settings.DefaultVarInfo = k.DefaultVarInfo;
  IntegrationSettingsFromPreferences(Settings.Preferences);
  Settings.ImaginaryUnit.assign(1, Settings.Preferences.ImaginaryJ ? 'j' : 'i');
  k = TUsersOwnPreferences{};
}

void ForgetUsersOwnPreferences() { UsersOwn() = TUsersOwnPreferences{}; }

bool IncludedPreferencesInForce() { return UsersOwn().Held; }

bool ReadPreferencesFile(const std::string& FileName, bool Included) {
  return ReadPreferencesFile(FileName, Included, true);
}

bool ReadPreferencesFileQuietly(const std::string& FileName) { return ReadPreferencesFile(FileName, false, false); }

bool ReadPreferencesFile(const std::string& FileName, bool Included, bool Report) {
  std::vector<uint8_t> bytes;
  int io = 0;
  if (!NonRegularFileKind(FileName).empty()) io = IONotARegularFile;
  if (io != 0 || !ReadFileBytes(FileName, bytes, io, MaxPreferencesFileBytes)) {
    if (Report) ShowIOError(io ? io : 2);
    return false;
  }
  auto corrupted = [Report] {
    if (Report) ShowIOError(ReadFailureCode);
    return false;
  };

  // Everything is read into local copies first: a damaged file changes nothing.
  TByteReader r(bytes);
  const int32_t version = r.I32();
  TUnitSystem unit;
  TStopCriteria stop;
  TPreferencesRec prefs;
  TDefaultVarTable vars = FactoryDefaultVarInfo();
  ReadUnitSystem(r, unit);
  ReadStopCriteria(r, stop);
  ReadPreferences(r, prefs, PreferencesSize);
  ReadDefaultVarTable(r, vars);
  if (r.Failed() || version < 1 || version > PreferencesFileVersion || !PlausibleUnits(unit) ||
      !PlausibleStop(stop))
    return corrupted();
  prefs.ShowArraysFlag = 1;
  if (version < 2) {
    prefs.KeyVarColour = 5;
    prefs.KeyVarStyle = 1;
  }

  // A list holds as many entries as its count says; the counts are bounded by
  // what the file holds, and only as many entries as the program keeps are kept.
  auto readList = [&r](size_t limit, std::vector<std::string>& list) {
    const int32_t count = r.I32();
    if (r.Failed() || count < 0 ||
        static_cast<uint64_t>(count) * (PreferencesPathCapacity + 1) > r.Remaining())
      return false;
    for (int32_t i = 0; i < count; ++i) {
      std::string entry = r.ShortStr(PreferencesPathCapacity);
      if (list.size() < limit) list.push_back(std::move(entry));
    }
    return !r.Failed();
  };
  std::vector<std::string> folders, recent;
  if (!readList(MaxRememberedFolders, folders)) return corrupted();
  if (folders.size() < 2) folders.assign(3, std::string());
  if (!readList(MaxRecentFiles, recent)) return corrupted();

  // The user name and the reserved words; older files end before them.
  bool haveUser = false;
  std::string user;
  if (r.Remaining() >= 4) {
    const int32_t length = r.I32();
    if (length > 0 && length < 255) {
      const size_t room = r.Remaining();
      if (room >= PreferencesUserNameCapacity + 1) {
        user = r.ShortStr(PreferencesUserNameCapacity);
      } else if (room > 0) {
        const size_t n = std::min<size_t>(r.U8(), room - 1);
        user.resize(n);
        r.Bytes(reinterpret_cast<uint8_t*>(user.data()), n);
      }
      const size_t keep = std::min<size_t>(static_cast<size_t>(length), PreferencesUserNameCapacity);
      if (user.size() > keep) user.resize(keep);
      haveUser = room > 0;
    }
    // The five reserved words follow; they carry nothing.
  }

  if (Included) KeepUsersOwnPreferences();
  Settings.DefaultUnitSystem = unit;
  SetRadiansPerAngleUnit(Settings.DefaultUnitSystem);
  Settings.SavedStopCriteria = stop;
  Settings.SavedPreferences = prefs;
  Settings.DefaultVarInfo = vars;
  // Someone else's file brings its settings, not its folders, recent
  // documents or name: those stay the user's own.
  if (!Included) {
    // The user's own file: what it holds is his, whatever a document brought.
    ForgetUsersOwnPreferences();
    Settings.FolderList = std::move(folders);
    // The outside property library's folder is one of the remembered ones.
    if (Settings.FolderList.size() > RefpropFolderSlot && !Settings.FolderList[RefpropFolderSlot].empty()) {
      std::string& f = Settings.FolderList[RefpropFolderSlot];
      if (f.back() != '/') f += '/';
      Settings.RefpropFolder = f;
    }
    Settings.RecentFileList = std::move(recent);
    if (haveUser) Program.NetworkUserName = user;
  }

  Settings.UnitSystem = Settings.DefaultUnitSystem;
  Settings.Preferences = Settings.SavedPreferences;
  Settings.StopCriteria = Settings.SavedStopCriteria;
  IntegrationSettingsFromPreferences(Settings.Preferences);
  // One character assigned as a character: GCC 12 warns (-Wrestrict, a known
  // false alarm) on assigning a chosen literal here.
  Settings.ImaginaryUnit.assign(1, Settings.Preferences.ImaginaryJ ? 'j' : 'i');

  if (!Included) ChooseProgramFolder();
  return true;
}

// ---- Unit designations ---------------------------------------------------------

std::string UnitDesignationsFileName(const std::string& Folder, int System) {
  return WithSlash(Folder) + (System == 1 ? EnglishUnitsListName : SIUnitsListName);
}

namespace {
std::string& UserUnitDesignationsFolder() {
  static std::string folder;
  return folder;
}
}  // namespace

void SetUserUnitDesignationsFolder(const std::string& Folder) { UserUnitDesignationsFolder() = Folder; }

const std::string& UserListsFolder() { return UserUnitDesignationsFolder(); }

std::string UnitDesignationsFileToRead(int System) {
  const std::string& user = UserUnitDesignationsFolder();
  if (!user.empty()) {
    const std::string own = UnitDesignationsFileName(user, System);
    if (RegularFileExists(own)) return own;
  }
  return UnitDesignationsFileName(Program.ProgramDir, System);
}

bool LoadUnitDesignations() {
  std::vector<uint8_t> bytes;
  int io = 0;
  if (Settings.DefaultUnitsFileName.empty() ||
      !NonRegularFileKind(Settings.DefaultUnitsFileName).empty() ||
      !ReadFileBytes(Settings.DefaultUnitsFileName, bytes, io))
    return false;
  const std::string text = Utf8ToText(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> list;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = TrimText(text.substr(pos, end - pos));
    if (!line.empty()) list.push_back(std::move(line));
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  Settings.UnitDesignations = std::move(list);
  Settings.UnitDesignationsLoaded = true;
  Settings.UnitsListChanged = false;
  return true;
}

TIncludedUnitsList& IncludedUnitsList() {
  static TIncludedUnitsList list;
  return list;
}
static TStateRegistration includedUnitsListEntry{
    StateValue("IncludedUnitsList", "units/PreferencesFile.h", TStateKind::Singleton, slUnits, IncludedUnitsList())};

void SaveUnitDesignations() {
  if (!Settings.UnitDesignationsLoaded || !Settings.UnitsListChanged) return;
  TIncludedUnitsList& included = IncludedUnitsList();
  if (!included.File.empty() && included.File == Settings.DefaultUnitsFileName) {
    // Someone else's list, named by a document: asked once; No keeps the
    // file as it is.
    SetMessageParam(1, NotedFileName(included.File));
    SetMessageParam(2, NotedFileName(included.DocumentFolder));
    const bool agreed = AskRiskyQuestion(MessageText(msgIncludedFileWriteQuestion), 6, true) == mrYes;
    included.File.clear();
    if (!agreed) {
      Settings.UnitsListChanged = false;
      return;
    }
  }
  // The data folder's list is the one every user starts from: this user's
  // changes go into their own settings folder.
  const std::string& user = UserUnitDesignationsFolder();
  if (!user.empty() && Settings.DefaultUnitsFileName ==
                           UnitDesignationsFileName(Program.ProgramDir, Settings.UnitSystem.System)) {
    std::error_code ec;
    std::filesystem::create_directories(user, ec);
    Settings.DefaultUnitsFileName = UnitDesignationsFileName(user, Settings.UnitSystem.System);
  }
  std::string text;
  for (const std::string& d : Settings.UnitDesignations) text += TextToUtf8(d) + "\r\n";
  int io = 0;
  if (WriteFileReplacing(Settings.DefaultUnitsFileName, text, io))
    Settings.UnitsListChanged = false;
}

// ---- Default variable information ------------------------------------------------

bool ReadDefaultVarInfoFile() {
  // The data folder's file is every user's starting point; what a user
  // stores as their defaults goes into their own settings folder (the data
  // folder may be shared and read-only), which Store offers first.
  const std::string installed = WithSlash(Program.ProgramDir) + DefaultDviName;
  const std::string& user = UserUnitDesignationsFolder();
  const std::string own = user.empty() ? std::string() : WithSlash(user) + DefaultDviName;
  Settings.DefaultDviFileName = own.empty() ? installed : own;
  const std::string file = !own.empty() && FileExistsOnPath(own) ? own : installed;
  if (!FileExistsOnPath(file)) return true;
  std::vector<uint8_t> bytes;
  int io = 0;
  if (!NonRegularFileKind(file).empty()) io = IONotARegularFile;
  if (io != 0 || !ReadFileBytes(file, bytes, io, DefaultDviHeaderSize + DefaultVarTableSize)) {
    ShowIOError(io ? io : 2);
    return false;
  }
  TByteReader r(bytes);
  r.Skip(DefaultDviHeaderSize);
  TDefaultVarTable vars = FactoryDefaultVarInfo();
  ReadDefaultVarTable(r, vars);
  if (r.Failed()) {
    ShowIOError(ReadFailureCode);
    return false;
  }
  Settings.DefaultVarInfo = vars;
  return true;
}

// ---- Opening a document or starting a program ---------------------------------------

namespace {

bool EndsWithExe(const std::string& name) {
  return name.size() >= 4 && UpperAscii(name.substr(name.size() - 4)) == ".EXE";
}

// A program on Linux has no ".exe": an executable file whose name has no
// extension is started too.
bool ExecutableWithoutExtension(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.find('.') != std::string::npos) return false;
  struct stat st{};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(name.c_str(), X_OK) == 0;
}

// Starts Argv (no shell); the process id, or -1 with Error set.
pid_t Spawn(const std::vector<std::string>& argv, bool searchPath, int& error) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = searchPath ? ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ)
                            : ::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    error = rc;
    return -1;
  }
  return pid;
}

// Waits for Pid, keeping the windows alive; the exit status, or -1 when the
// user broke off the wait (the process is left to run).
int WaitFor(pid_t pid) {
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    if (done < 0 && errno != EINTR) return 0;
    UI().ProcessPendingEvents();
    CheckUserBreak();
    if (Run.StopRequested || Run.ErrorCode == msgCancelledByUser) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The system's error number of a failed start: 2 when the file is missing.
int ErrorNumberOf(int e) { return e == ENOENT || e == ENOTDIR ? 2 : e; }

}  // namespace

bool RunAndWait(const std::string& FileName) {
  int message = 0;
  if (StartAndWait(FileName, message)) return true;
  DisplayMessage(MessageText(message), 0, true);
  return false;
}

bool StartAndWait(const std::string& FileName, int& message) {
  // Written in the program's text (a macro's RUN line, a document's link):
  // the file system's name is made from it here, once; messages name it as
  // it was written.
  const std::string shown = TrimText(FileName);
  return StartFileAndWait(TextFileName(shown), shown, message);
}

bool StartFileAndWait(const std::string& name, const std::string& shown, int& message) {
  message = 0;
  int error = 0;
  bool started = false;
  if (!name.empty() && !EndsWithExe(name) && !ExecutableWithoutExtension(name)) {
    // A document goes to the desktop's opener, which ends once the document
    // is handed over: its exit status tells whether that worked.
    if (!RegularFileExists(name) && ::access(name.c_str(), F_OK) != 0) {
      error = 2;
    } else {
      const pid_t pid = Spawn({"xdg-open", name}, true, error);
      // No opener to start: the document is never run as a program in its place.
      if (pid < 0) error = error == ENOENT ? ENOEXEC : error;
      if (pid > 0) {
        const int status = WaitFor(pid);
        if (status == 0 || status == -1) return true;
        error = status == 2 ? 2 : status;
      }
    }
  } else if (!name.empty()) {
    const pid_t pid = Spawn({name}, true, error);
    if (pid > 0) {
      started = true;
      WaitFor(pid);
    }
  } else {
    error = 2;
  }
  if (started) return true;
  error = ErrorNumberOf(error);
  if (error == 2) {
    SetMessageParam(1, shown);
    message = msgFileNotFound;
  } else {
    SetMessageParam(1, std::to_string(error));
    SetMessageParam(2, shown);
    message = msgProgramCallFailed;
  }
  return false;
}

}  // namespace kov
