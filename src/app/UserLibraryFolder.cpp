#include "app/UserLibraryFolder.h"
#include "core/CheckedMath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <utility>

#include "app/CommandState.h"
#include "app/StartUp.h"
#include "compiler/LibraryFiles.h"
#include "core/EquationEditor.h"
#include "core/FluidTable.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "core/ProgramState.h"
#include "solver/OutsideCalls.h"
#include "core/NotedFileNames.h"

namespace kov {


namespace {

namespace fs = std::filesystem;

// The list file while a scan runs: its lines with their seen marks.
struct TListLine {
  std::string Text;
  bool Seen = false;
};
struct TScanContext {
  std::vector<TListLine> List;
  std::set<std::string> ScannedFolders;  // canonical paths
  bool AttachTextbook = true;            // false in a distributable program
};
TScanContext* Scan = nullptr;  // set for the duration of ReadExternals

// Scan stands for Context while the scope lasts, however it is left (a
// loader that throws included), and is then given back.
class TScanScope {
 public:
  explicit TScanScope(TScanContext& context) : saved_(std::exchange(Scan, &context)) {}
  ~TScanScope() { Scan = saved_; }
  TScanScope(const TScanScope&) = delete;
  TScanScope& operator=(const TScanScope&) = delete;

 private:
  TScanContext* saved_;
};

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string Extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : UpperAscii(name.substr(dot));
}

// The list line's file name (the line without its blank and flag) and
// whether its flag says load ("Y" in either case).
std::string ListLineName(const std::string& line) { return line.size() > 2 ? line.substr(0, line.size() - 2) : std::string(); }
bool ListLineLoads(const std::string& line) { return !line.empty() && (line.back() == 'Y' || line.back() == 'y'); }

// True when the file is to be loaded; keeps the list's lines and marks.
// Paths are kept exactly as the folder spells them: on a file system that
// minds case an upper-cased name is no file at all. A line whose name differs
// from the file only in case and names no file itself (written so by an
// earlier version) stands for the file and is mended to its real name.
bool ListAllowsLoading(const std::string& path) {
  if (!Commands.UserLibrary.LibraryManagerInUse || !Scan) return true;
  const std::string upper = UpperAscii(path);
  bool hasYes = false, hasNo = false;
  for (TListLine& line : Scan->List) {
    const std::string name = ListLineName(line.Text);
    if (name.empty()) continue;
    if (name[0] != '/') {
      // A name without its folder, such as "Steam/PIPES.LIB", written by
      // the user: it stands for that file in whichever library folder it
      // lies, and keeps its form. Dropped as naming no file, its " N" was
      // lost and the library loaded against the user's word.
      std::string rel = name;
      while (rel.rfind("./", 0) == 0) rel.erase(0, 2);
      const bool named = path.size() > rel.size() && path[path.size() - rel.size() - 1] == '/' &&
                         UpperAscii(path.substr(path.size() - rel.size())) == UpperAscii(rel);
      if (!named) continue;
    } else if (name != path) {
      std::error_code ec;
      if (UpperAscii(name) != upper || fs::exists(name, ec)) continue;
      line.Text = path + line.Text.substr(name.size());
    }
    line.Seen = true;
    (ListLineLoads(line.Text) ? hasYes : hasNo) = true;
  }
  if (!hasNo && !hasYes) Scan->List.push_back({path + " Y", true});
  return !hasNo;
}

void ScanFolderFiles(const std::string& folder, const TLibraryLoaders& loaders) {
  std::error_code ec;
  std::vector<std::string> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code fileError;
    if (!name.empty() && name[0] != '.' && it->is_regular_file(fileError)) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  auto ofKind = [&](std::initializer_list<const char*> extensions) {
    std::vector<std::string> found;
    for (const std::string& f : files)
      for (const char* e : extensions)
        if (Extension(f) == UpperAscii(e)) found.push_back(f);
    return found;
  };
  auto load = [&](const std::string& file,
                  const std::function<void(const std::string&, const std::string&)>& loader) {
    if (!ListAllowsLoading(folder + file) || !loader) return;
    Commands.UserLibrary.LoadedFiles.push_back(folder + file);
    try {
      loader(folder, file);
    } catch (const std::exception&) {
      // A library that fails while loading is reported by its loader; the
      // scan goes on with the next file.
    }
  };

  const std::vector<std::string> textbooks = ofKind({".TXB"});
  // Only the first textbook of a folder (the first the list allows) is
  // attached. Without the list it is also offered when the start-up asks
  // which folder's book to use; with the list the user has chosen already,
  // and the last one attached stays without a question. Every textbook's
  // line stays in the list.
  bool attached = false;
  for (const std::string& book : textbooks) {
    const std::string path = folder + book;
    if (!Scan->AttachTextbook || !ListAllowsLoading(path) || attached) continue;
    attached = true;
    if (!Commands.UserLibrary.LibraryManagerInUse) Commands.UserLibrary.TextbookFiles.push_back(path);
    Commands.UserLibrary.TextbookFileName = path;
    if (loaders.AddTextBookMenu) loaders.AddTextBookMenu(path);
  }
  for (const std::string& f : ofKind({".DLL", ".so"})) load(f, loaders.LoadDLLRoutines);
  for (const std::string& f : ofKind({".DLP"})) load(f, loaders.LoadExternalProcedure);
  for (const std::string& f : ofKind({".DLF"})) load(f, loaders.LoadExternalFunction);
  for (const std::string& f : ofKind({".FDL"})) load(f, loaders.LoadExternalProcedure);

  const std::vector<std::string> libraries = ofKind({".LIB"});
  if (libraries.empty()) return;
  if (UpperAscii(folder).find(UpperAscii(SystemLibFolderName)) != std::string::npos &&
      Commands.UserLibrary.SystemFolderScanned)
    return;  // read from the system folder already
  const uint8_t allowEqual = Settings.Preferences.AllowEqual;
  Settings.Preferences.AllowEqual = 1;
  Workspace.LoadingLibrary = true;
  for (const std::string& f : libraries) {
    if (!ListAllowsLoading(folder + f) || !loaders.LoadLibraryFile) continue;
    Commands.UserLibrary.LoadedFiles.push_back(folder + f);
    loaders.LoadLibraryFile(folder + f);
  }
  if (loaders.AfterLibraryFiles) loaders.AfterLibraryFiles();
  Workspace.DocumentSaved = true;
  Workspace.LoadingLibrary = false;
  Settings.Preferences.AllowEqual = allowEqual;
}

void ScanFolder(const std::string& given, const TLibraryLoaders& loaders) {
  if (given.empty()) return;
  // Holding Ctrl loads nothing from the library folders: the way back into a
  // program that a library crashes or hangs while it loads.
  if (IsCtrlDown()) return;
  std::error_code ec;
  const fs::path canonical = fs::canonical(given, ec);
  if (ec || !fs::is_directory(canonical, ec)) return;  // a folder that cannot be entered
  // A link or subfolder that leads back into a folder met before would make
  // the descent endless: each folder is scanned once per run.
  if (!Scan->ScannedFolders.insert(canonical.string()).second) return;
  const std::string folder = WithSlash(given);
  AddSearchDirectory(folder);
  ScanFolderFiles(folder, loaders);
  std::vector<std::string> subfolders;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code dirError;
    // is_directory follows links: a link to a folder is scanned as the
    // shortcut of the folder it points to.
    if (!name.empty() && name[0] != '.' && it->is_directory(dirError)) subfolders.push_back(name);
  }
  std::sort(subfolders.begin(), subfolders.end());
  for (const std::string& sub : subfolders) {
    std::string target = folder + sub;
    if (fs::is_symlink(target, ec) && !ResolveShortcut(target, target)) continue;
    ScanFolder(target, loaders);
  }
}

bool WriteList(const std::string& fileName, const std::vector<TListLine>& list) {
  std::string text;
  for (const TListLine& line : list) text += line.Text + "\r\n";
  int io = 0;
  return WriteFileReplacing(fileName, text, io);
}

}  // namespace

bool ResolveShortcut(const std::string& linkFile, std::string& target) {
  std::error_code ec;
  const fs::path resolved = fs::canonical(linkFile, ec);
  if (ec) return false;
  target = resolved.string();
  return true;
}

void ScanLibraryFolder(const std::string& folder, const TLibraryLoaders& loaders) {
  if (Scan) {
    ScanFolder(folder, loaders);
    return;
  }
  TScanContext context;
  const TScanScope scanning(context);
  ScanFolder(folder, loaders);
}

void ReadExternals(const TUserLibraryFolders& folders, const TLibraryLoaders& loaders) {
  TScanContext context;
  const TScanScope scanning(context);
  Commands.UserLibrary.LoadedFiles.clear();
  Commands.UserLibrary.LibraryHelpFiles.clear();
  Commands.UserLibrary.LibraryHelpMenu.clear();
  const std::string exeLib = WithSlash(folders.ExeDir) + UserLibFolderName + "/";
  const std::string programLib = WithSlash(folders.ProgramDir) + UserLibFolderName + "/";
  const std::string defaultList = programLib + LibraryManagerFileName;
  // The list is kept in the user's own file; without one, in the program
  // folder's when that may be written; otherwise no list is used.
  const bool userList = !folders.UserListFile.empty();
  const std::string listFile = userList ? folders.UserListFile : defaultList;

  const bool named = !folders.NamedFolders.empty();
  std::error_code ec;
  Commands.UserLibrary.LibraryManagerInUse = 0;
  std::vector<std::string> readLines;
  if (userList || folders.ProgramDirWritable || (named && fs::exists(listFile, ec))) {
    Commands.UserLibrary.LibraryManagerInUse = 1;
    std::ifstream in(userList ? SettingsFileToRead(listFile, defaultList) : listFile, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      // A name without its folder stays as the user wrote it: it names that
      // file in whichever library folder it lies (ListAllowsLoading).
      if (line.empty()) continue;
      readLines.push_back(line);
      context.List.push_back({line, false});
    }
  }
  Commands.UserLibrary.TextbookFiles.clear();
  Commands.UserLibrary.SystemFolderScanned = 0;
  context.AttachTextbook = !folders.Distributable;
  const TLibraryLoaders& effective = loaders;

  if (named) {
    for (const std::string& folder : folders.NamedFolders) {
      ScanFolder(folder, effective);
      AddSolidLiquidFolders(folder);
    }
  } else {
    const std::string systemFolder = exeLib + SystemLibFolderName;
    if (fs::is_directory(systemFolder, ec)) {
      ScanFolder(systemFolder, effective);
      Commands.UserLibrary.SystemFolderScanned = 1;
    }
    ScanFolder(exeLib, effective);
    if (UpperAscii(WithSlash(folders.ProgramDir)) != UpperAscii(WithSlash(folders.ExeDir))) ScanFolder(programLib, effective);
    if (!folders.SecondSearchFolder.empty() && fs::is_directory(folders.SecondSearchFolder, ec))
      ScanFolder(folders.SecondSearchFolder, effective);
    AddSolidLiquidFolders(programLib);
  }

  if (Commands.UserLibrary.LibraryManagerInUse && !named) {
    std::vector<TListLine> kept;
    std::vector<std::string> keptLines;
    for (const TListLine& line : context.List)
      if (line.Seen) kept.push_back(line), keptLines.push_back(line.Text);
    // The user's own list is written only when the scan changed it: a user
    // whose libraries are those of the default list keeps no copy of it.
    if (!userList || keptLines != readLines) {
      if (userList) fs::create_directories(fs::path(listFile).parent_path(), ec);
      if (!WriteList(listFile, kept) && (userList || fs::is_directory(programLib, ec))) {
        Run.MessageParams[1] = NotedFileName(listFile);
        DisplayMessage(MessageText(msgCannotSaveFilePermission), 0, true);
      }
    }
  }
}

void BuildLibraryHelpMenu(const std::vector<TLibraryHelpSource>& sources) {
  std::set<std::string> files;
  for (const TLibraryHelpSource& s : sources) {
    if (s.ExternalProcedure && UpperAscii(s.RoutineName) == "CURVEFIT1D") continue;
    if (s.HelpFile.size() > 3) files.insert(s.HelpFile);
  }
  Commands.UserLibrary.LibraryHelpFiles.assign(files.begin(), files.end());
  Commands.UserLibrary.LibraryHelpMenu.clear();
  int tag = 0;
  for (const std::string& path : Commands.UserLibrary.LibraryHelpFiles) {
    // The menu shows the program's text: the file system's name of an
    // accented file would show its bytes.
    std::string caption = FileNameText(path.substr(path.find_last_of("/\\") + 1));
    const std::string upper = UpperAscii(caption);
    for (const char* extension : {".CHM", ".HTM", ".HLP", ".PDF"}) {
      const size_t at = upper.find(extension);
      if (at != std::string::npos) {
        caption.erase(at);
        break;
      }
    }
    Commands.UserLibrary.LibraryHelpMenu.push_back({caption, tag++});
  }
}

TLibraryLoaders ProgramLibraryLoaders() {
  TLibraryLoaders loaders;
  // A compiled library is loaded by its extension, whichever kind it is.
  auto compiled = [](const std::string& folder, const std::string& file) {
    LoadCompiledLibraryFile(folder + file);
  };
  loaders.LoadDLLRoutines = compiled;
  loaders.LoadExternalProcedure = compiled;
  loaders.LoadExternalFunction = compiled;
  loaders.LoadLibraryFile = [](const std::string& path) {
    // A library with an error has shown its message; the scan goes on.
    if (!LoadLibraryFile(path, false)) Run.ErrorCode = 0;
  };
  loaders.AfterLibraryFiles = [] { SortUserRoutines(1, Workspace.RoutineCount); };
  return loaders;
}

std::vector<TLibraryHelpSource> LoadedRoutineHelpSources() {
  std::vector<TLibraryHelpSource> sources;
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i)
    if (const TRoutineRec* r = Workspace.RoutineTable[static_cast<size_t>(i)].get();
        r && r->LibraryRoutine)
      sources.push_back({r->Name, r->LibraryHelpFile, false});
  for (const auto& f : Outside.ExternalFunctionList) sources.push_back({f->Name, f->HelpFile, false});
  for (const auto& r : Outside.ExternalProcedureList) sources.push_back({r->Name, r->HelpFile, true});
  return sources;
}

TUserLibraryFolders ProgramUserLibraryFolders(const std::string& exeDir) {
  TUserLibraryFolders folders;
  folders.ExeDir = WithSlash(exeDir);
  folders.ProgramDir = WithSlash(Program.ProgramDir);
  folders.ProgramDirWritable = Program.ProgramDirWritable;
  folders.Distributable = Run.DistributableMode;
  if (!UserSettingsFolder().empty()) folders.UserListFile = UserLibraryListFile();
  return folders;
}

std::string UserLibraryListFile() { return UserSettingsFile(LibraryManagerFileName); }

std::string ProgramUserLibraryFolder() { return WithSlash(Program.ProgramDir) + UserLibFolderName + "/"; }

std::string DefaultLibraryListFile() { return ProgramUserLibraryFolder() + LibraryManagerFileName; }

std::string LibraryListFileToRead() {
  if (UserSettingsFolder().empty()) return DefaultLibraryListFile();
  return SettingsFileToRead(UserLibraryListFile(), DefaultLibraryListFile());
}

void AddSolidLiquidFolders(const std::string& libraryFolder) {
  std::error_code ec;
  for (fs::directory_iterator it(libraryFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code dirError;
    if (UpperAscii(it->path().filename().string()) != "SOLID-LIQUID_PROPS" || !it->is_directory(dirError)) continue;
    std::vector<std::string> subfolders;
    std::error_code subError;
    for (fs::directory_iterator sub(it->path(), subError), last; !subError && sub != last; sub.increment(subError)) {
      const std::string name = sub->path().filename().string();
      std::error_code e;
      if (!name.empty() && name[0] != '.' && sub->is_directory(e)) subfolders.push_back(sub->path().string());
    }
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& f : subfolders) AddSearchDirectory(WithSlash(f));
  }
}

TUserLibraryFolders NamedUserLibraryFolders(const std::vector<std::string>& named) {
  TUserLibraryFolders folders;
  folders.ProgramDir = WithSlash(Program.ProgramDir);
  folders.ExeDir = folders.ProgramDir;
  if (!UserSettingsFolder().empty()) folders.UserListFile = UserLibraryListFile();
  // Full names: the run moves into the document's folder before it solves,
  // and the search folders the scan adds must still name these.
  for (const std::string& f : named) {
    std::error_code ec;
    const fs::path full = fs::absolute(fs::path(f), ec).lexically_normal();
    folders.NamedFolders.push_back(ec ? f : full.string());
  }
  return folders;
}

void ReadUserLibraries(const TUserLibraryFolders& folders) {
  // Folders named for the run bring their property files as the program's
  // own library folders do at its start: the table is built again with
  // room for all of them counted first.
  if (!folders.NamedFolders.empty()) {
    Program.NamedLibraryFolders = folders.NamedFolders;
    BuildFluidTables();
  }
  // The scan loads as the ordinary program does.
  const bool distributable = Run.DistributableMode;
  Run.DistributableMode = false;
  // The serial counters of the outside routines go on from the records
  // made before (JANAF and the property library link): a serial names one
  // record.
  ReadExternals(folders, ProgramLibraryLoaders());
  BuildLibraryHelpMenu(LoadedRoutineHelpSources());
  Run.DistributableMode = distributable;
  Run.ErrorCode = 0;
}

void ReadUserLibrariesAtStartUp(const std::string& exeDir) {
  std::string dir = exeDir;
  if (dir.empty()) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) dir = exe.parent_path().string();
  }
  ReadUserLibraries(ProgramUserLibraryFolders(dir));
}

bool LoadLibraryKeepingDocument(const std::string& path) {
  TEquationEditor& ed = EquationEditor();
  const std::string text = ed.Text();
  const int selStart = ed.SelStart(), selLength = ed.SelLength();
  const bool saved = Workspace.DocumentSaved;
  const bool ok = LoadLibraryFile(path, false);
  if (ed.Text() != text) ed.SetText(text);
  ed.SetSelection(selStart, selLength);
  Workspace.DocumentSaved = saved;
  SortUserRoutines(1, Workspace.RoutineCount);
  return ok;
}

}  // namespace kov
