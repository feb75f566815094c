#include "app/StartOptions.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "core/FileReplace.h"
#include "core/TextUtil.h"

namespace kov {

namespace {

std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) < 33) ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) < 33) --b;
  return s.substr(a, b - a);
}

// The extension from the last "." after the last folder separator, 4 characters.
std::string Extension(const std::string& s) {
  const size_t sep = s.find_last_of("\\:/");
  const size_t dot = s.find_last_of('.');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return "";
  return UpperAscii(s.substr(dot, 4));
}

}  // namespace

TStartOptions ParseCommandLine(const std::vector<std::string>& args, bool distributable) {
  TStartOptions o;
  bool sawSwitch = false;
  for (const std::string& arg : args) {
    // The switches are recognised on the first 255 characters; a file name
    // keeps all of its characters (cut, it would name another file, and the
    // open would say "not found" where the path is merely long).
    const std::string kept = Trimmed(arg);
    const std::string s = UpperAscii(kept.substr(0, 255));
    const std::string ext = Extension(s);
    if (distributable && s == "/SOLVE") {
      o.AutoRunMode = 1;
      sawSwitch = true;
    } else if (distributable && s == "/SOLVETABLE") {
      o.AutoRunMode = 2;
      sawSwitch = true;
    } else if (ext == ".EMF") {
      o.BatchMode = true;
      o.StartMacroFile = kept;
    } else if (s == "/HIDE") {
      o.HideMode = true;
      sawSwitch = true;
    } else if (s == "/NOSPLASH") {
      o.ShowSplash = false;
      sawSwitch = true;
    } else if ((s.size() == 2 || s.size() == 3) &&
               (std::isdigit(static_cast<unsigned char>(s[1])) || s[1] == '.')) {
      // A packaged program's number: read by SelectProgramNumber.
    } else if (s == "/MULT") {
      sawSwitch = true;
    } else {
      o.StartDocumentName = kept;
    }
    if (s.find("/MULT") != std::string::npos) o.NoNumbering = true;
  }
  if (!args.empty() && !sawSwitch) {
    std::string joined;
    for (size_t i = 0; i < args.size(); ++i) joined += (i ? " " : "") + args[i];
    o.StartDocumentName = joined;
  }
  return o;
}

int SelectProgramNumber(const std::vector<std::string>& args) {
  int result = 1;
  for (const std::string& arg : args) {
    const std::string s = UpperAscii(arg);
    if (s.size() < 2 || s[0] != '/' || s[1] < '1' || s[1] > '9') continue;
    const std::string digits = s.substr(1, 3);
    size_t n = 0;
    while (n < digits.size() && std::isdigit(static_cast<unsigned char>(digits[n]))) ++n;
    int value = std::atoi(digits.substr(0, n).c_str());
    if (value < 1 || value > 100) value = 1;
    result = value;
    if (n < digits.size()) break;
  }
  return result;
}

TInstanceLocks::TInstanceLocks(std::string folder) : folder_(std::move(folder)) {
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

TInstanceLocks::~TInstanceLocks() { Release(); }

void TInstanceLocks::Release() {
  for (int fd : fds_) ::close(fd);
  fds_.clear();
}

std::string TInstanceLocks::PrivateFolder(const std::string& parent, const std::string& name) {
  std::string dir = parent;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  dir += name;
  // Made here with no rights for others; when it exists already, another
  // user may have made it first (to plant links or read the socket).
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsOwnClosedFolder(dir) ? dir : std::string();
}

bool TInstanceLocks::IsOwnClosedFolder(const std::string& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

std::string TInstanceLocks::FallbackFolder() {
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  return (temp / ("kovrix-" + std::to_string(::getuid()))).string();
}

std::string TInstanceLocks::DefaultFolder() {
  // The runtime folder the environment names must pass the same check: a
  // folder of another user, or one open to others, would hand them the
  // locks and the control socket.
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    std::string dir = run;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (IsOwnClosedFolder(dir)) return run;
  }
  const std::filesystem::path folder = FallbackFolder();
  return PrivateFolder(folder.parent_path().string(), folder.filename().string());
}

bool TInstanceLocks::Take(const std::string& name) {
  // No safe folder: nothing is locked, and the copy runs as the first one.
  if (folder_.empty()) return true;
  const std::string path = folder_ + name + ".lock";
  // A link in the lock's place is not followed (it could point anywhere the
  // user may write); anything but a plain file is not a lock either.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  // A lock that cannot be made counts as held by nobody: the copy then runs
  // as the first one rather than not at all.
  if (fd < 0) return true;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return true;
  }
  fds_.push_back(fd);
  // Exclusive succeeds only when no other copy holds the name; every copy
  // then keeps a shared lock, so that the name exists while one runs.
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::flock(fd, LOCK_SH);
  return free;
}

bool TInstanceLocks::Acquire() {
  Release();
  number_ = 1;
  const bool existed = !Take("KOVApp");
  if (!existed) return false;
  number_ = 2;
  bool previousExisted = true;
  for (int n = 2; n <= 10 && previousExisted; ++n) {
    previousExisted = !Take("KOVApp(" + std::to_string(n) + ")");
    if (!previousExisted) number_ = n;
  }
  return true;
}

bool NumberInstance(TInstanceLocks& locks, bool noNumbering, const std::string& programDir,
                    bool programDirWritable, const std::string& userFolder,
                    const std::function<bool(bool& dontAskAgain)>& ask,
                    std::string& instanceName) {
  instanceName = "KOV";
  if (noNumbering) return true;
  if (!locks.Acquire()) return true;
  std::error_code ec;
  const std::string installed = programDir + "KOV.NWM";
  const std::string own = userFolder.empty() ? std::string() : (userFolder.back() == '/' ? userFolder : userFolder + "/") + "KOV.NWM";
  const bool marked = std::filesystem::exists(installed, ec) || (!own.empty() && std::filesystem::exists(own, ec));
  if (!marked && ask) {
    bool dontAskAgain = false;
    if (!ask(dontAskAgain)) return false;
    int io = 0;
    if (dontAskAgain && !own.empty()) {
      std::filesystem::create_directories(userFolder, ec);
      WriteFileReplacing(own, std::string("N\n"), io);
    } else if (dontAskAgain && programDirWritable) {
      WriteFileReplacing(installed, std::string("N\n"), io);
    }
  }
  instanceName = ("KOV(" + std::to_string(locks.Number()) + ")").substr(0, 30);
  return true;
}

}  // namespace kov

namespace kov {

std::string SplashVersionLine(const std::string& version, const std::string& releaseDate,
                              bool distributable) {
  const std::string v = (version + "-3D").substr(0, 18);
  return (distributable ? "Distributable Version " : "Professional V") + v + releaseDate;
}

std::string SplashUserLine(const std::string& userName) {
  const std::string line = ("User: " + userName.substr(0, 128)).substr(0, 134);
  return line.size() > 6 ? line : std::string();
}

std::string OSVersionText(const std::string& name, int major, int minor, int build,
                          const std::string& extra) {
  std::string s = name + " " + std::to_string(major) + "." + std::to_string(minor);
  if (build < 0) return s;
  s += " (Build " + std::to_string(build);
  if (!extra.empty()) s += ": " + extra;
  return s + ")";
}

std::string OSVersionLine(const std::string& kernel, const std::string& version,
                          const std::string& extra) {
  std::string name = kernel;
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  // Up to three numbers separated by dots; anything else ends the reading.
  int parts[3] = {-1, -1, -1};
  size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    if (i >= version.size() || !std::isdigit(static_cast<unsigned char>(version[i]))) break;
    int v = 0;
    while (i < version.size() && std::isdigit(static_cast<unsigned char>(version[i])) && v < 100000)
      v = v * 10 + (version[i++] - '0');
    parts[k] = v;
    if (i >= version.size() || version[i] != '.') break;
    ++i;
  }
  if (parts[0] < 0) return name;
  return OSVersionText(name, parts[0], parts[1] < 0 ? 0 : parts[1], parts[2], extra);
}

bool SplashOffersPreferences(bool distributable, bool folderWritable, bool preferencesExist) {
  if (distributable) return false;
  return !folderWritable || !preferencesExist;
}

}  // namespace kov
