#include "core/DocumentWrites.h"

#include <filesystem>

#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace fs = std::filesystem;

bool PathLiesInFolder(const std::string& path, const std::string& folder) {
  std::error_code ec;
  // Links are followed: a link inside the folder that points out of it
  // leads out of it.
  const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  const fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec || root.empty()) return false;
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

bool DocumentMayWriteFile(std::string& path) {
  const std::string& document = Workspace.Document.FileName;
  std::error_code ec;
  if (document.empty()) {
    // A document without a file name (typed, pasted or merged into a new
    // one) has no folder of its own: every file it writes is the user's to allow.
    if (!path.empty()) path = fs::absolute(fs::path(path), ec).lexically_normal().string();
    SetMessageParam(1, path);
    if (AskRiskyQuestion(MessageText(msgUntitledWriteQuestion), 6, true) == mrYes) return true;
    SetMessageParam(1, path);
    Run.ErrorCode = msgUntitledWriteRefused;
    return false;
  }
  const std::string folder = fs::absolute(fs::path(document), ec).parent_path().string();
  if (!path.empty() && fs::path(path).is_relative()) path = (fs::path(folder) / path).lexically_normal().string();
  if (PathLiesInFolder(path, folder)) return true;
  // The path as the document wrote it, and where it leads when that is not
  // plain from the text: ".." after a link, or a link itself, leads
  // elsewhere than the text reads ("linkout/../j.csv").
  std::string shown = path;
  const fs::path target = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec);
  if (!ec && target != fs::absolute(fs::path(path), ec).lexically_normal())
    shown += " (it leads to " + target.string() + ")";
  SetMessageParam(1, shown);
  SetMessageParam(2, folder);
  if (AskRiskyQuestion(MessageText(msgDocumentWriteQuestion), 6, true) == mrYes) return true;
  SetMessageParam(1, shown);
  Run.ErrorCode = msgDocumentWriteRefused;
  return false;
}

bool IsDocumentWriteRefusal(int code) { return code == msgDocumentWriteRefused || code == msgUntitledWriteRefused; }

}  // namespace kov
