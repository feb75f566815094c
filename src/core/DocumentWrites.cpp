#include "core/DocumentWrites.h"

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <iterator>

#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace fs = std::filesystem;

std::string ResolvedPath(const std::string& path) {
  if (path.empty()) return std::string();
  std::error_code ec;
  // The name as the file system holds it (a name of the program's text may
  // carry Windows-1252 letters): both sides of a comparison resolve alike.
  const fs::path full = fs::absolute(fs::path(path), ec);
  if (ec) return std::string();
  const fs::path parts = full.relative_path();
  std::deque<fs::path> rest(parts.begin(), parts.end());
  fs::path done = full.root_path();
  bool missing = false;  // a part was not found: nothing after it is a link
  int links = 0;
  while (!rest.empty()) {
    const fs::path part = rest.front();
    rest.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      done = done.parent_path();
      continue;
    }
    fs::path next = done / part;
    struct stat st{};
    if (!missing && ::lstat(next.c_str(), &st) != 0) missing = true;
    if (missing || !S_ISLNK(st.st_mode)) {
      done = std::move(next);
      continue;
    }
    // A link, whether or not what it names exists: its target takes its
    // place, read from the folder the link lies in.
    if (++links > 40) return std::string();
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return std::string();
    target.resize(static_cast<size_t>(n));
    const fs::path to(target);
    if (to.is_absolute()) done = to.root_path();
    const fs::path relative = to.relative_path();
    for (auto it = std::make_reverse_iterator(relative.end()); it != std::make_reverse_iterator(relative.begin());
         ++it)
      rest.push_front(*it);
  }
  return done.string();
}

bool PathLiesInFolder(const std::string& path, const std::string& folder) {
  const fs::path target = ResolvedPath(path);
  const fs::path root = ResolvedPath(folder);
  if (target.empty() || root.empty()) return false;
  auto t = target.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++t) {
    if (r->empty()) continue;  // the empty name after a trailing slash
    if (t == target.end() || *t != *r) return false;
  }
  return true;
}

std::string DocumentTargetPath(const std::string& path) {
  const std::string& document = Workspace.Document.FileName;
  if (document.empty() || path.empty() || !fs::path(path).is_relative()) return path;
  std::error_code ec;
  const fs::path folder = fs::absolute(fs::path(document), ec).parent_path();
  return (folder / path).lexically_normal().string();
}

namespace {

// The file as the question names it: the full name, and where it leads when
// that is not plain from the text (a link, or ".." after a link).
std::string ShownWriteTarget(const std::string& path) {
  std::error_code ec;
  // The name as the document wrote it (made full), which a ".." after a
  // link would misread if it were shortened.
  const fs::path full = fs::absolute(fs::path(path), ec);
  const std::string target = ResolvedPath(path);
  std::string shown = full.string();
  if (target.empty()) shown += " (it leads through a loop of links)";
  else if (fs::path(target) != full.lexically_normal()) shown += " (it leads to " + target + ")";
  return shown;
}

}  // namespace

bool DocumentMayWriteFile(std::string& path) {
  const std::string& document = Workspace.Document.FileName;
  std::error_code ec;
  if (document.empty()) {
    // A document without a file name (typed, pasted or merged into a new
    // one) has no folder of its own: every file it writes is the user's to
    // allow, a macro's run or not.
    if (!path.empty()) path = fs::absolute(fs::path(path), ec).lexically_normal().string();
    SetMessageParam(1, NotedFileName(ShownWriteTarget(path)));
    if (AskRiskyQuestion(MessageText(msgUntitledWriteQuestion), 6, true) == mrYes) return true;
    SetMessageParam(1, NotedFileName(path));
    Run.ErrorCode = msgUntitledWriteRefused;
    return false;
  }
  const std::string folder = fs::absolute(fs::path(document), ec).parent_path().string();
  if (!path.empty() && fs::path(path).is_relative()) path = (fs::path(folder) / path).lexically_normal().string();
  // While a macro runs it answers for what runs: the document it opened
  // (from anywhere) or merged writes freely only where both the document's
  // folder and the macro's hold the file.
  const bool inMacroFolder = Run.MacroFolder.empty() || PathLiesInFolder(path, Run.MacroFolder);
  const bool inDocumentFolder = PathLiesInFolder(path, folder);
  if (inMacroFolder && inDocumentFolder) return true;
  // The path as the document wrote it, and where it leads when that is not
  // plain from the text: ".." after a link, or a link itself, leads
  // elsewhere than the text reads ("linkout/../j.csv").
  const std::string shown = ShownWriteTarget(path);
  SetMessageParam(1, NotedFileName(shown));
  SetMessageParam(2, NotedFileName(inMacroFolder ? folder : Run.MacroFolder));
  const int question = inMacroFolder ? msgDocumentWriteQuestion : msgMacroWriteQuestion;
  if (AskRiskyQuestion(MessageText(question), 6, true) == mrYes) return true;
  SetMessageParam(1, NotedFileName(shown));
  Run.ErrorCode = inMacroFolder ? msgDocumentWriteRefused : msgMacroActionRefused;
  return false;
}

bool IsDocumentWriteRefusal(int code) {
  return code == msgDocumentWriteRefused || code == msgUntitledWriteRefused || code == msgMacroActionRefused;
}

}  // namespace kov
