/*
 * Lays out list lines for drawing and refreshes a text item's drop-down strings from a file on
 * disk. RereadStringsFile finds the file through StringsFilePath, compares its date with the
 * caller's and, when they differ, hands the decoded lines to ReplaceDropDownStrings. The caller
 * keeps fileTime between calls; it changes only after a read.
 */
#include "diagram/DiagramDropDowns.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/ProgramState.h"
#include "core/TextUtil.h"
#include "diagram/DiagramTextItem.h"
#include "core/BinaryIO.h"

namespace kov {

TDropDownLineLayout LayoutDropDownLine(const std::string& line, const TDiagramTextMetrics& metrics, int fontSize,
                                       double scale) {
  TDropDownLineLayout out;
  // Without "//" find gives npos, and substr then takes the whole line.
  out.Width = LayoutListLine(line.substr(0, line.find("//")), metrics, fontSize, scale, out.Runs, out.Marks) + 2;
  return out;
}

bool ReplaceDropDownStrings(TDiagramTextRec& item, const std::vector<std::string>& lines) {
  const int n = static_cast<int>(item.DropDownStrings.size());
  // Copied before the list is replaced, because the selection is matched by text. An index out of
  // range is clamped: 9 of 3 strings means the third.
  const std::string before =
      n > 0 ? item.DropDownStrings[static_cast<size_t>(std::clamp<int>(item.DropDownIndex, 0, n - 1))] : std::string();
  item.DropDownStrings = lines;
  item.DropDownCount = static_cast<int16_t>(lines.size());
  const auto kept = std::find(lines.begin(), lines.end(), before);
  item.DropDownIndex = static_cast<int16_t>(kept == lines.end() ? 0 : std::distance(lines.begin(), kept));
  // Emptiness is tested first, since index 0 has no line in an empty list.
  return lines.empty() || lines[static_cast<size_t>(item.DropDownIndex)] != before;
}

std::string StringsFilePath(const std::string& name) {
  const std::string found = LocatedFilePath(name);
  if (!found.empty() || name.empty() || name.find('/') != std::string::npos) return found;
  std::error_code ec;
  const std::filesystem::path inProgram = std::filesystem::path(Program.ProgramDir) / name;
  return std::filesystem::is_regular_file(inProgram, ec) ? inProgram.string() : std::string();
}

TStringsFileCheck RereadStringsFile(TDiagramTextRec& item, Extended& fileTime) {
  if (item.StringsFile < 1) return TStringsFileCheck::None;
  // The name is a string of the equations: the file system's name of it.
  const std::string path = StringsFilePath(TextFileName(GetStringConstant(item.StringsFile)));
  if (path.empty()) {
    item.StringsFile = 0;
    return TStringsFileCheck::Forgotten;
  }
  const Extended date = GetFileDate(path);
  // Any different date counts, so a file replaced by an older copy is read too.
  if (date == fileTime) return TStringsFileCheck::Unchanged;
  std::ifstream in;
  // A pipe, a device or a kernel file (/proc) would hold the program.
  if (NonRegularFileKind(path).empty()) in.open(path, std::ios::binary);
  // A stream the kind test left closed ends here as well.
  if (!in.is_open() || !in) {
    item.StringsFile = 0;
    return TStringsFileCheck::Forgotten;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ReplaceDropDownStrings(item, AllowableStrings(SplitTextLines(Utf8ToText(bytes))));
  fileTime = date;
  return TStringsFileCheck::Reread;
}

}  // namespace kov
