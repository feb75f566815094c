/*
 * Reads and writes variable information as text lines of tab-separated fields: name, guess or
 * string, lower limit, upper limit, format, display style and units. Reading goes from
 * ReadVarInfoFile to ApplyVarInfoText, which cuts the fields off the front of a line in order and
 * stores them in the current problem's variables. Saving goes from SaveVarInfoFile to
 * MergeVarInfoLines, which puts fresh lines from VarInfoLine among those already in the file, so
 * entries of other blocks survive. The two directions must agree on field order, on format letters
 * and on the infinity words. They share Workspace, Run and Settings, whose FileDecimalSeparator
 * follows the numbers read.
 */
#include "compiler/VarInfoFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "compiler/VarTable.h"
#include "core/DataText.h"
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
#include "core/NotedFileNames.h"

namespace kov {

namespace {

constexpr size_t MaxUnitsLength = 30;

// A string shorter than the prefix compares unequal, so short and empty lines need no length test
// first.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

int FormatKindOfLetter(char c) {
  switch (c) {
    case 'E': return fkExponential;
    case 'F': return fkFixed;
    case 'N': return fkHidden;
    case 'A': return fkAutomatic;
    case 'S': return fkString;
    case 'G': return fkEngineering;
    case 'T': return fkTime;
    default: return -1;
  }
}

// MAIN must stay the same word that ApplyVarInfoText assumes for a name without a block prefix.
std::string ProblemUpperName(const TProblemRec* p) {
  return p == Workspace.MainProblem || p->Model.ProblemNumber == 0 ? std::string("MAIN") : UpperCase1252(p->Model.Name);
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The string field: up to the first TAB outside single quotes, one pair of
// enclosing quotes removed.
std::string CutStringField(std::string& line) {
  bool quoted = false;
  size_t i = 0;
  for (; i < line.size(); ++i) {
    if (line[i] == '\'') quoted = !quoted;
    else if (line[i] == '\t' && !quoted) break;
  }
  std::string field = line.substr(0, i);
  line = i < line.size() ? line.substr(i + 1) : std::string();
  if (field.size() >= 2 && field.front() == '\'' && field.back() == '\'') field = field.substr(1, field.size() - 2);
  return field;
}

// ---- Writing
char FormatLetter(uint8_t kind) {
  // Indexed by the format kind, so the order must follow the numeric values of the fk constants
  // and stay the inverse of FormatKindOfLetter. A kind past the end is written as A.
  static const char letters[] = {'E', 'F', 'N', 'A', 'S', 'G', 'T'};
  return kind < sizeof letters ? letters[kind] : 'A';
}

// Limits at or beyond the infinity value become words that ReadVarInfoNumber turns back into
// exactly that value; other limits are written in exponential form.
std::string LimitText(Extended x) {
  if (x <= -InfinityValue) return "-infinity";
  if (x >= InfinityValue) return "infinity";
  std::string s;
  FloatToText(s, MakeFormat(fkExponential, 4), x);
  return s;
}

// A guess at or above BlankValue is written as infinity, so it reads back as InfinityValue. Other
// guesses use the variable's own display format, so the number is kept only to the digits shown.
std::string GuessText(const TVariableRec* v) {
  if (v->Guess >= BlankValue) return "infinity";
  if (v->Guess <= -InfinityValue) return "-infinity";
  TDisplayFormat f = v->Format;
  // A hidden or string format has no number text: the guess would be lost
  // and the reader would stop at it.
  if (f.Kind == fkHidden || f.Kind == fkString) f = MakeFormat(fkAutomatic, 6);
  return FormatNumberPlain(v->Guess, f);
}

}  // namespace

bool IsDiagramLine(const std::string& line) {
  const std::string u = UpperAscii(line.substr(0, 4));
  return u == "//RG" || u == "//CB";
}

// Takes one number off the front of the line. The field must end in a tab; without one it stays
// empty and the read fails. On failure x is left as it was, so the caller's variable keeps its old
// value.
bool ReadVarInfoNumber(std::string& line, Extended& x) {
  const size_t tab = line.find('\t');
  std::string field;
  if (tab != std::string::npos) {
    field = line.substr(0, tab);
    line = line.substr(tab + 1);
  }
  field = TrimText(field);
  const std::string u = UpperAscii(field);
  if (u == "-INFINITY") {
    x = -InfinityValue;
    return true;
  }
  if (u == "INFINITY") {
    x = InfinityValue;
    return true;
  }
  const char sep = Settings.DecimalSeparator;
  // Notes which decimal mark the file uses, then swaps in the program's own for ParseNumber. With
  // a comma as the program's separator, 1.5 is noted as a point file and parsed as 1,5. A number
  // without a mark leaves the noted separator alone.
  if (const size_t dot = field.find('.'); dot != std::string::npos) {
    Settings.FileDecimalSeparator = '.';
    field[dot] = sep;
  } else if (const size_t comma = field.find(','); comma != std::string::npos) {
    Settings.FileDecimalSeparator = ',';
    field[comma] = sep;
  }
  Extended v = 0;
  int code = 0;
  if (field.empty()) code = 1;
  else ParseNumber(field, v, code);
  if (code != 0) {
    ThrottledBeep();
    return false;
  }
  x = v;
  return true;
}

namespace {

// The document's name (the file system's) for the UTF-8 file: as it is; a
// name whose bytes are not UTF-8 would make the whole file read as
// Windows-1252, so that it is written as the program's text shows it.
std::string DocumentLineName(const std::string& name) {
  return IsValidUtf8(name) ? name : TextToUtf8(FileNameText(name));
}

}  // namespace

// Applies the lines of the current problem's block and skips those of other blocks or of unknown
// names. A malformed line ends the pass, and what was stored before it stays, including earlier
// fields of that same line, which already counts in Applied. LastLine is set only on such an early
// end. Without a current problem nothing is read.
TVarInfoReadResult ApplyVarInfoText(const std::string& text, bool applyToUnused, bool checkDocument,
                                    const std::string& documentFile, bool createMissing) {
  TVarInfoReadResult result;
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return result;
  const std::vector<std::string> lines = SplitTextLines(text);
  const std::string blockName = ProblemUpperName(p);
  // Sampled once, so the whole pass treats links alike: with Ctrl down, each value read also
  // clears the link of that guess or limit.
  const bool ctrl = IsCtrlDown();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    const int lineNo = static_cast<int>(i) + 1;
    auto end = [&](TVarInfoReadEnd why) {
      result.End = why;
      result.LastLine = lineNo;
      return result;
    };
    if (StartsWith(line, "//")) {
      // Only the first line can name the document. A diagram line may stand there instead when no
      // document line was written, and must not be compared as a file name.
      if (i == 0 && checkDocument && !IsDiagramLine(line)) {
        const std::string path = line.substr(2);
        // The line was read as the file's text (UTF-8, or the Windows-1252
        // of an older file); the document's name is the file system's: it
        // is compared as the line would hold it, read as the line was.
        if (UpperAscii(FileNamePart(path)) != UpperAscii(Utf8ToText(DocumentLineName(FileNamePart(documentFile))))) {
          Run.MessageParams[1] = path;
          if (DisplayMessage(MessageText(msgVarInfoOtherDocument), 6, true) == mrNo)
            return end(TVarInfoReadEnd::Declined);
        }
      }
      continue;
    }
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) return end(TVarInfoReadEnd::NoTab);
    std::string name = line.substr(0, tab);
    line = line.substr(tab + 1);
    // Where the file and the program use different decimal marks, the separator inside names
    // changes too: X[1;2] becomes X[1,2] when the program uses a point, and the reverse when it
    // uses a comma.
    if (Settings.DecimalSeparator != Settings.FileDecimalSeparator) {
      if (Settings.DecimalSeparator == '.') std::replace(name.begin(), name.end(), ';', ',');
      else std::replace(name.begin(), name.end(), ',', ';');
    }
    std::string block = "MAIN";
    if (const size_t slash = name.find('/'); slash != std::string::npos) {
      block = UpperCase1252(name.substr(0, slash));
      name = name.substr(slash + 1);
    }
    if (block != blockName) continue;
    // Looking up or creating a name may set an error code. The earlier code is put back
    // afterwards, so a rejected name only skips its line.
    const int32_t savedError = Run.ErrorCode;
    int n = FindVarIndex(name);
    if (n == 0 && createMissing && Run.ErrorCode == 0 && applyToUnused) {
      // A name that is no variable name (or a full table) makes nothing.
      CheckVariableName(name);
      if (Run.ErrorCode == 0) AddVariable(name);
      // Variable numbers start at 1 and 0 means not found; the new variable is taken to be the
      // last one.
      if (Run.ErrorCode == 0) n = p->Model.VariableCount;
    }
    Run.ErrorCode = savedError;
    TVariableRec* v = p->Var(n);
    if (!v) continue;
    if (v->FirstUse == 0 && !applyToUnused) continue;
    ++result.Applied;
    if (v->IsString) {
      const std::string value = CutStringField(line);
      // A string variable's value is the index of its text in the string constants, the same index
      // VarInfoLine uses to fetch the text back.
      v->Value = static_cast<Extended>(AddStringConstant(value));
    } else {
      Extended x = 0;
      if (!ReadVarInfoNumber(line, x)) return end(TVarInfoReadEnd::BadNumber);
      v->Guess = x;
      if (ctrl) v->GuessLink = 0;
    }
    Extended x = 0;
    if (!ReadVarInfoNumber(line, x)) return end(TVarInfoReadEnd::BadNumber);
    v->Lower = x;
    if (ctrl) v->LowerLink = 0;
    if (!ReadVarInfoNumber(line, x)) return end(TVarInfoReadEnd::BadNumber);
    v->Upper = x;
    if (ctrl) v->UpperLink = 0;
    // Display format: a letter and one digit.
    const size_t t5 = line.find('\t');
    const std::string format = line.substr(0, t5);
    line = t5 == std::string::npos ? std::string() : line.substr(t5 + 1);
    if (!format.empty()) {
      // F3 gives the fixed format with 3 digits. An unknown letter keeps the present kind, and a
      // lone letter keeps the present digits.
      const int kind = FormatKindOfLetter(format[0]);
      if (kind >= 0) v->Format.Kind = static_cast<uint8_t>(kind);
      if (format.size() > 1) {
        if (!std::isdigit(static_cast<unsigned char>(format[1]))) return end(TVarInfoReadEnd::BadDigit);
        v->Format.Digits = static_cast<int16_t>(format[1] - '0');
      }
    }
    // Display style code (the selection mark dropped) and units.
    const size_t t6 = line.find('\t');
    std::string style = TrimText(line.substr(0, t6));
    const bool hasUnits = t6 != std::string::npos;
    line = hasUnits ? line.substr(t6 + 1) : std::string();
    if (!style.empty() && style[0] == '-') style.erase(0, 1);
    // At most six digits are accepted, which keeps stoi within range; the result is then capped to
    // fit 16 bits. So -2 gives 2, 40000 gives 32767, and an empty or non-numeric style gives 1.
    bool ok = !style.empty() && style.size() <= 6;
    for (char c : style) ok = ok && std::isdigit(static_cast<unsigned char>(c));
    v->DisplayStyle = ok ? static_cast<int16_t>(std::min(32767, std::stoi(style))) : 1;
    v->Units = line.substr(0, MaxUnitsLength);
  }
  return result;
}

TVarInfoReadResult ReadVarInfoFile(const std::string& file, bool applyToUnused, bool checkDocument,
                                   const std::string& documentFile, bool createMissing) {
  std::string text;
  if (!ReadWholeFile(file, text)) {
    Run.MessageParams[1] = NotedFileName(file).substr(0, 120);
    Run.ErrorCode = msgFileNotFound;
    DisplayMessage(MessageText(msgFileNotFound), 0, true);
    TVarInfoReadResult r;
    r.End = TVarInfoReadEnd::NotFound;
    return r;
  }
  // UTF-8, or the Windows-1252 of a file an older version wrote.
  return ApplyVarInfoText(Utf8ToText(text), applyToUnused, checkDocument, documentFile, createMissing);
}

// ---- Writing
std::string VarInfoLine(const TProblemRec* p, const TVariableRec* v) {
  // The block prefix is left off for the main problem, matching the MAIN default on reading. X in
  // a block F starts its line with F/X.
  std::string line;
  if (p != Workspace.MainProblem && p->Model.ProblemNumber != 0) line = UpperAscii(p->Model.Name) + "/";
  line += UpperAscii(v->Name);
  line += '\t';
  if (v->IsString) {
    const int32_t index = static_cast<int32_t>(v->Value);
    line += Workspace.StringConstants.Get(index);
  } else {
    line += GuessText(v);
  }
  line += '\t' + LimitText(v->Lower) + '\t' + LimitText(v->Upper) + '\t';
  // The reader takes a single digit, so the count is clamped to 0 to 9: 12 is written as 9.
  const int digits = v->Format.Digits < 0 ? 0 : v->Format.Digits > 9 ? 9 : v->Format.Digits;
  line += FormatLetter(v->Format.Kind);
  line += static_cast<char>('0' + digits);
  line += '\t' + std::to_string(v->DisplayStyle) + '\t' + v->Units;
  return line;
}

// The name with its block prefix, or the whole line if it has no tab.
std::string VarInfoKey(const std::string& line) { return line.substr(0, line.find('\t')); }

// Returns the first line with exactly this key, case included, or -1. Comment lines are passed
// over.
int FindVarInfoLine(const std::vector<std::string>& lines, const std::string& key) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (StartsWith(lines[i], "//")) continue;
    if (VarInfoKey(lines[i]) == key) return static_cast<int>(i);
  }
  return -1;
}

// Builds the new file content: document line, sorted variable lines, then diagram lines in their
// old order. Variables in the block's display list replace their old line or are added. A null
// block only tidies the existing lines.
std::vector<std::string> MergeVarInfoLines(const std::vector<std::string>& existing, const TProblemRec* block,
                                           const std::string& documentFile) {
  std::vector<std::string> lines, diagram;
  for (size_t i = 0; i < existing.size(); ++i) {
    const std::string& l = existing[i];
    // Tested before the document line, so that a diagram line at the top of the file is kept.
    if (IsDiagramLine(l)) diagram.push_back(l);
    else if (i == 0 && StartsWith(l, "//")) continue;  // the old document line
    else if (!l.empty()) lines.push_back(l);
  }
  if (block) {
    // The display list is used from index 1, and its size also bounds the loop in case the count
    // is larger.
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
  // Inserted after the sort because the reader looks for the document line only at the top. It is
  // written only for a document with the KOV extension, and never into an otherwise empty file.
  if (!lines.empty() || !diagram.empty()) {
    if (UpperAscii(std::filesystem::path(documentFile).extension().string()) == ".KOV")
      lines.insert(lines.begin(), "//" + documentFile);
  }
  lines.insert(lines.end(), diagram.begin(), diagram.end());
  return lines;
}

// Reads the old content first, merges and rewrites the whole file. If the read fails, as when
// there is no file yet, the merge starts from nothing. An empty result counts as success and
// leaves the file untouched.
bool SaveVarInfoFile(const std::string& file, const TProblemRec* block, const std::string& documentFile) {
  // A pipe at the name would hold the read below for ever.
  if (!NonRegularWriteTarget(file).empty()) {
    ShowWriteFailure(file, IONotRegularFile);
    return false;
  }
  std::vector<std::string> existing;
  std::string old;
  if (ReadWholeFile(file, old)) existing = SplitTextLines(Utf8ToText(old));
  const std::vector<std::string> lines = MergeVarInfoLines(existing, block, documentFile);
  if (lines.empty()) return true;  // nothing to write
  // One encoding for the whole file, UTF-8: the names, strings and units are
  // the program's text, the document line a file name.
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    // This line holds the file system's name rather than program text, so it needs its own
    // conversion; TextToUtf8 would encode a UTF-8 name a second time.
    const bool documentLine = i == 0 && StartsWith(l, "//") && !IsDiagramLine(l);
    text += (documentLine ? "//" + DocumentLineName(l.substr(2)) : TextToUtf8(l)) + "\r\n";
  }
  return WriteFileOrShowFailure(file, text);
}

}  // namespace kov
