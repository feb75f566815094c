// How a copy of the program starts: its command line (start document, macro
// file, switches), the packaged program a distributable program opens, and
// the numbering of copies that run at the same time.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kov {

struct TStartOptions {
  bool ShowSplash = true;
  bool HideMode = false;
  bool BatchMode = false;
  std::string StartMacroFile;
  // 0 none, 1 solve and exit, 2 solve the parametric table and exit.
  int AutoRunMode = 0;
  std::string StartDocumentName;
  // "/MULT" was given: no numbering, no question.
  bool NoNumbering = false;
};

// Reads the arguments (without the program's own name). Switches are
// compared trimmed and in upper case; a document or macro name keeps its
// case (file names are case-sensitive here). With no switch at all, the
// arguments joined by blanks name the document (a path with blanks that the
// shell split).
TStartOptions ParseCommandLine(const std::vector<std::string>& args, bool distributable);
// The packaged program chosen by an argument "/n" (1 to 100; 1 by default).
int SelectProgramNumber(const std::vector<std::string>& args);

// The copies that run: each copy holds a lock named "KOVApp" and the
// numbered locks "KOVApp(2)" ... up to the first that no other copy held.
// The locks are files in Folder, held with flock while this object lives;
// a link in their place is not followed. Without a folder ("") nothing is
// locked and the copy counts as the only one.
class TInstanceLocks {
 public:
  explicit TInstanceLocks(std::string folder);
  ~TInstanceLocks();
  TInstanceLocks(const TInstanceLocks&) = delete;
  TInstanceLocks& operator=(const TInstanceLocks&) = delete;

  // Takes the locks. Returns false when this is the only copy; true when
  // another copy runs, Number then being this copy's number (2 ... 10; 2
  // when all ten are taken).
  bool Acquire();
  int Number() const { return number_; }
  // Lets every lock go (the process's end does too).
  void Release();

  // The user's runtime folder: $XDG_RUNTIME_DIR when it is a folder of this
  // user that nobody else may use, else the folder
  // "kovrix-UID" under the temporary folder, made with mode 0700. That
  // folder is shared with other users' programs, so one that exists is taken
  // only when it is a real folder (no link) of this user that nobody else
  // may use; otherwise "" (no locks, no control socket).
  static std::string DefaultFolder();
  // The folder DefaultFolder uses without $XDG_RUNTIME_DIR (not checked).
  static std::string FallbackFolder();
  // The same check on a named folder under a shared Parent (made when
  // missing): the folder's path, or "" when it is not safe.
  static std::string PrivateFolder(const std::string& parent, const std::string& name);
  // True when Dir is a real folder (no link) of this user, closed to others.
  static bool IsOwnClosedFolder(const std::string& dir);

 private:
  // Locks Name; true when no other copy held it.
  bool Take(const std::string& name);
  std::string folder_;
  std::vector<int> fds_;
  int number_ = 1;
};

// The numbering of this copy: "KOV" for the only copy (or with "/MULT" or
// Alt held), else "KOV(n)". When another copy runs and the marker file
// "KOV.NWM" is neither in the user's settings folder (UserFolder) nor in
// ProgramDir, Ask is called (the another-copy question) with a flag it may
// set to suppress the question next time; a false answer means the copy
// must end. Returns false in that case. The user's answer is this user's:
// the marker goes into UserFolder, and into ProgramDir (which every user
// may share, and which may be read-only) only when there is no such folder.
bool NumberInstance(TInstanceLocks& locks, bool noNumbering, const std::string& programDir,
                    bool programDirWritable, const std::string& userFolder,
                    const std::function<bool(bool& dontAskAgain)>& ask,
                    std::string& instanceName);

}  // namespace kov

namespace kov {

// The splash window's version line: "Professional V" (or "Distributable
// Version ") + the version with "-3D" (at most 18 characters) + the release
// date text.
std::string SplashVersionLine(const std::string& version, const std::string& releaseDate,
                              bool distributable);
// The splash window's user line: "User: " + the name; empty without a name.
std::string SplashUserLine(const std::string& userName);
// The splash window's system line: "Name major.minor", with " (Build n)" when
// the build is known (Build >= 0) and " (Build n: Extra)" when there is also
// an extra text (the distribution's own name).
std::string OSVersionText(const std::string& name, int major, int minor, int build,
                          const std::string& extra);
// The system line from a kernel name and its version text ("6.1.0-18-amd64"
// gives major 6, minor 1, build 0); a version without numbers gives the name
// alone.
std::string OSVersionLine(const std::string& kernel, const std::string& version,
                          const std::string& extra);
// The splash window offers its Preferences button to a new user: never in a
// distributable program, else when no preferences file exists yet or its
// folder cannot be written (the user should choose settings that can be kept
// somewhere).
bool SplashOffersPreferences(bool distributable, bool folderWritable, bool preferencesExist);

}  // namespace kov
