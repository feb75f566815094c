#include "app/DocumentCommands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <climits>

#include "app/StartUp.h"
#include "core/QuotedParam.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/TextUtil.h"

namespace kov {


namespace {

size_t NameStart(const std::string& path) {
  const size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? 0 : cut + 1;
}

}  // namespace

namespace {

// The list holds the file system's names (a macro's or a document's name was
// made one where it was read): one file is one name, its bytes as they are.
bool SameFile(const std::string& a, const std::string& b) { return a == b; }

}  // namespace

void NoteOpenedDocument(std::vector<std::string>& recent, const std::string& name, int count) {
  recent.erase(std::remove_if(recent.begin(), recent.end(), [&](const std::string& r) { return SameFile(r, name); }),
               recent.end());
  if (name.size() > 3) recent.push_back(name);
  const size_t keep = static_cast<size_t>(std::max(count, 0));
  if (recent.size() > keep) recent.erase(recent.begin(), recent.end() - keep);
}

bool NoteSavedDocument(std::vector<std::string>& recent, const std::string& name) {
  if (name.size() <= 3 ||
      std::find_if(recent.begin(), recent.end(), [&](const std::string& r) { return SameFile(r, name); }) != recent.end())
    return false;
  recent.push_back(name);
  if (recent.size() > 6) recent.erase(recent.begin());
  return true;
}

std::vector<std::string> RecentFileCaptions(const std::vector<std::string>& recent) {
  std::vector<std::string> out;
  const size_t n = recent.size();
  // An entry is shown as the file it opens, the file system's name as it
  // stands: its bytes are not taken for the letters of another encoding.
  for (size_t i = 0; i < n; ++i) out.push_back(std::to_string(i + 1) + ". " + recent[n - 1 - i]);
  return out;
}

std::string DocumentTitleOf(const std::string& path, size_t maxLen) {
  std::string t = FileNameText(path.substr(NameStart(path))).substr(0, maxLen);
  // The first ".KOV" in the name, when it stands at the end.
  const size_t k = UpperAscii(t).find(".KOV");
  if (k != std::string::npos && k + 4 == t.size()) t.resize(k);
  return t;
}

std::string FrameCaptionText(const std::string& documentFileName, bool complexAlgebra,
                             bool distributable, const std::string& exeName,
                             const std::string& packagedName) {
  if (distributable) {
    std::string name = packagedName;
    const size_t k = UpperAscii(name).find(".KOV");
    if (k != std::string::npos) name.resize(k);
    return "KOV Distributable  " + exeName + ":  " + name;
  }
  // The name the Save item names and the file the program reads, as the
  // file system has it.
  std::string caption = "KOV:  " + documentFileName;
  if (complexAlgebra) caption += " - " + TextToUtf8(MessageText(505));
  return caption;
}

std::string SaveChangesQuestion(const std::string& documentFileName) {
  if (documentFileName.empty()) return TextToUtf8(MessageText(509));
  return FileMessageText(511, 1, Utf8Prefix(documentFileName, 240));
}

void RefuseLosingWork(const std::string& command) {
  Run.ErrorCode = msgTextInErrorText;
  Run.ErrorText = "The open document has changes that are not saved; " + command +
                  " was refused so that they are not lost.";
}

std::string AutoSavePathOf(const std::string& documentFileName) {
  const size_t start = NameStart(documentFileName);
  return documentFileName.substr(0, start) + "~" + documentFileName.substr(start);
}

int SaveAsTypeOf(const std::string& fileName) {
  const size_t start = NameStart(fileName);
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || dot < start) return 1;
  const std::string ext = UpperAscii(fileName.substr(dot));
  for (int i = 0; i < 5; ++i)
    if (ext == SaveAsExtensions[i]) return i + 1;
  return 1;
}

std::string WithTypeExtension(const std::string& typed, int type) {
  const size_t start = NameStart(typed);
  if (typed.size() <= start || typed.find('.', start) != std::string::npos) return typed;
  return typed + SaveAsExtensions[std::clamp(type, 1, 5) - 1];
}

size_t LongestPath() { return PATH_MAX - 1; }

bool PathTooLong(const std::string& path) {
  if (path.size() > LongestPath()) return true;
  size_t part = 0;
  for (char c : path) {
    part = c == '/' ? 0 : part + 1;
    if (part > NAME_MAX) return true;
  }
  return false;
}

std::string OutcomeStatusText(const TSolveResult& outcome) {
  switch (outcome.Status) {
    case TSolveStatus::Solved: {
      std::string text = "Solved";
      if (outcome.Iterations > 0)
        text += " (" + std::to_string(outcome.Iterations) +
                (outcome.Iterations == 1 ? " iteration)" : " iterations)");
      if (outcome.AfterSolveError > 0)
        text += "; error " + std::to_string(outcome.AfterSolveError) + ": " +
                outcome.AfterSolveMessage;
      return text;
    }
    case TSolveStatus::Checked:
      return outcome.CountsText.empty() ? "Checked" : outcome.CountsText;
    case TSolveStatus::Cancelled:
      return "Cancelled";
    case TSolveStatus::Failed:
      // An information (what a check cannot tell before the solve) is no error.
      if (outcome.MessageNumber == msgInformationInErrorText) return outcome.MessageText;
      return "Error " + std::to_string(outcome.MessageNumber) + ": " + outcome.MessageText;
  }
  return std::string();
}

bool WriteWindowPlacement(const std::string& path, int state, int left, int top, int width,
                          int height) {
  const std::string text = "1\n" + std::to_string(state) + ' ' + std::to_string(left) + ' ' +
                           std::to_string(top) + ' ' + std::to_string(width) + ' ' +
                           std::to_string(height) + '\n';
  int io = 0;
  return WriteFileReplacing(path, text, io);
}

std::string WindowPlacementFile() { return UserSettingsFile(WindowPlacementBaseName); }

std::string WindowPlacementFileToRead(const std::string& exeDir) {
  std::string installed;
  if (!exeDir.empty()) installed = exeDir + (exeDir.back() == '/' ? "" : "/") + WindowPlacementBaseName;
  return SettingsFileToRead(WindowPlacementFile(), installed);
}

bool ReadWindowPlacement(const std::string& path, int& state, int& left, int& top, int& width,
                         int& height) {
  std::ifstream in(path);
  std::string first;
  if (!in || !std::getline(in, first)) return false;
  if (!(in >> state >> left >> top >> width >> height)) return false;
  return width >= 1 && height >= 1;
}

}  // namespace kov
