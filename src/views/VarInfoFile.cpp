/*
 * Builds the text lines that describe a block's variables and merges them into a file that may
 * already hold such lines. SaveVarInfoFile reads the old text and passes its lines to
 * MergeVarInfoLines, which makes each new line with VarInfoLine and looks for the old one to
 * replace by its name field. That field, in upper case and with the block's name in front outside
 * the main program, is the key between old and new, so a change to its spelling would leave old
 * lines standing beside new ones.
 */
#include "views/VarInfoFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "compiler/VarTable.h"
#include "core/CheckedMath.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }


// The kind is the index into the letters, so their order must follow the values of the fk
// constants. A kind past the end of the table gives 'A'.
char FormatLetter(uint8_t kind) {
  static const char letters[] = {'E', 'F', 'N', 'A', 'S', 'G', 'T'};
  return kind < sizeof letters ? letters[kind] : 'A';
}

std::string LimitText(Extended x) {
  if (x <= -InfinityValue) return "-infinity";
  if (x >= InfinityValue) return "infinity";
  std::string s;
  FloatToText(s, MakeFormat(fkExponential, 4), x);
  return s;
}

std::string GuessText(const TVariableRec* v) {
  if (v->Guess >= BlankValue) return "infinity";
  if (v->Guess <= -InfinityValue) return "-infinity";
  TDisplayFormat f = v->Format;
  // A hidden or string format has no number text: the guess would be lost
  // and the reader would stop at it.
  if (f.Kind == fkHidden || f.Kind == fkString) f = MakeFormat(fkAutomatic, 6);
  return FormatNumberPlain(v->Guess, f);
}

bool ReadWholeFile(const std::string& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

}  // namespace

std::string VarInfoLine(const TProblemRec* p, const TVariableRec* v) {
  std::string line;
  if (p != Workspace.MainProblem && p->Model.ProblemNumber != 0) line = UpperAscii(p->Model.Name) + "/";
  line += UpperAscii(v->Name);
  line += '\t';
  if (v->IsString) {
    // A string variable keeps in Value the index of its text among the workspace's string
    // constants, not a number to print.
    const int32_t index = static_cast<int32_t>(v->Value);
    line += Workspace.StringConstants.Get(index);
  } else {
    line += GuessText(v);
  }
  line += '\t' + LimitText(v->Lower) + '\t' + LimitText(v->Upper) + '\t';
  // The count is written as a single character, so it is held to 0..9: 12 becomes 9, and -1
  // becomes 0.
  const int digits = v->Format.Digits < 0 ? 0 : v->Format.Digits > 9 ? 9 : v->Format.Digits;
  line += FormatLetter(v->Format.Kind);
  line += static_cast<char>('0' + digits);
  line += '\t' + std::to_string(v->DisplayStyle) + '\t' + v->Units;
  return line;
}

// Without a TAB, find gives npos and the whole line is the key.
std::string VarInfoKey(const std::string& line) { return line.substr(0, line.find('\t')); }

int FindVarInfoLine(const std::vector<std::string>& lines, const std::string& key) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (StartsWith(lines[i], "//")) continue;
    if (VarInfoKey(lines[i]) == key) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> MergeVarInfoLines(const std::vector<std::string>& existing, const TProblemRec* block,
                                           const std::string& documentFile) {
  std::vector<std::string> lines, diagram;
  for (size_t i = 0; i < existing.size(); ++i) {
    const std::string& l = existing[i];
    // Diagram lines must be picked out first because they begin with "//" too. Only a first line
    // is dropped as the document line; a later "//" line is kept and sorted with the rest.
    if (IsDiagramLine(l)) diagram.push_back(l);
    else if (i == 0 && StartsWith(l, "//")) continue;  // the old document line
    else if (!l.empty()) lines.push_back(l);
  }
  if (block) {
    // DisplayList is used from index 1; the second test stops the loop when the count exceeds the
    // list.
    for (int i = 1; i <= block->Model.DisplayCount && i < static_cast<int>(block->Model.DisplayList.size()); ++i) {
      const TVariableRec* v = block->Var(block->Model.DisplayList[i]);
      if (!v) continue;
      const std::string line = VarInfoLine(block, v);
      const int at = FindVarInfoLine(lines, VarInfoKey(line));
      if (at >= 0) lines[static_cast<size_t>(at)] = line;
      else lines.push_back(line);
    }
  }
  std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return UpperAscii(a) < UpperAscii(b);
  });
  // The document line goes in after the sort, so it stands first, where the next merge looks for
  // it.
  if (!lines.empty() || !diagram.empty()) {
    if (UpperAscii(std::filesystem::path(documentFile).extension().string()) == ".KOV")
      lines.insert(lines.begin(), "//" + documentFile);
  }
  lines.insert(lines.end(), diagram.begin(), diagram.end());
  return lines;
}

bool SaveVarInfoFile(const std::string& file, const TProblemRec* block, const std::string& documentFile) {
  // A pipe at the name would hold the read below for ever.
  if (!NonRegularWriteTarget(file).empty()) {
    ShowWriteFailure(file, IONotRegularFile);
    return false;
  }
  std::vector<std::string> existing;
  std::string old;
  // A file that cannot be opened counts as one without lines, so a first save takes the same path.
  if (ReadWholeFile(file, old)) existing = SplitTextLines(old);
  const std::vector<std::string> lines = MergeVarInfoLines(existing, block, documentFile);
  if (lines.empty()) return true;  // nothing to write
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return WriteFileOrShowFailure(file, text);
}

}  // namespace kov
