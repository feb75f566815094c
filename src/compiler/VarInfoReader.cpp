/*
 * Turns the TAB-separated text of a variable-information file into changes to the variables of
 * Workspace.CurrentProblem. ReadVarInfoFile loads the whole file and hands it to ApplyVarInfoText,
 * which works line by line: it picks the lines of the current block, finds or creates the
 * variable, then cuts the fields off the front of the line from left to right. Changes are stored
 * as they are read and nothing is rolled back, so a reading that ends early keeps what came
 * before. Reading numbers also records the file's decimal separator in Settings, which later names
 * depend on.
 */
#include "compiler/VarInfoReader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "compiler/VarTable.h"
#include "core/CheckedMath.h"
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

constexpr size_t MaxUnitsLength = 30;

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }


// Binary mode leaves the line ends as they are in the file, for SplitTextLines to deal with. Only
// a file that cannot be opened gives false; an empty one gives an empty text.
bool ReadWholeFile(const std::string& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// Only capital letters match; -1 tells the caller to keep the variable's present kind.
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

// "MAIN" is also the block assumed for a line without a block prefix, so the two must stay the
// same word.
std::string ProblemUpperName(const TProblemRec* p) {
  return p == Workspace.MainProblem || p->Model.ProblemNumber == 0 ? std::string("MAIN") : UpperAscii(p->Model.Name);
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
    // An unclosed quote hides every later TAB, so the field then takes the whole rest of the line.
    if (line[i] == '\'') quoted = !quoted;
    else if (line[i] == '\t' && !quoted) break;
  }
  std::string field = line.substr(0, i);
  line = i < line.size() ? line.substr(i + 1) : std::string();
  if (field.size() >= 2 && field.front() == '\'' && field.back() == '\'') field = field.substr(1, field.size() - 2);
  return field;
}

}  // namespace

bool IsDiagramLine(const std::string& line) {
  const std::string u = UpperAscii(line.substr(0, 4));
  return u == "//RG" || u == "//CB";
}

// X is left alone on failure. A line without a TAB gives an empty field, which counts as no
// number.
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
  // The first point wins over a comma. With a point as the program's separator, "2,5" becomes
  // "2.5" and the file's separator is noted as a comma; a number without either leaves the noted
  // separator alone.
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

TVarInfoReadResult ApplyVarInfoText(const std::string& text, bool applyToUnused, bool checkDocument,
                                    const std::string& documentFile, bool createMissing) {
  TVarInfoReadResult result;
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return result;
  const std::vector<std::string> lines = SplitTextLines(text);
  const std::string blockName = ProblemUpperName(p);
  // Asked once, so that the whole file is treated alike even if the key is released meanwhile.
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
      if (i == 0 && checkDocument && !IsDiagramLine(line)) {
        const std::string path = line.substr(2);
        if (UpperAscii(FileNamePart(path)) != UpperAscii(FileNamePart(documentFile))) {
          Run.MessageParams[1] = path;
          // Only an explicit No ends the reading; other answers go on with the next line.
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
    // List separators inside subscripts follow the decimal separator: with a point in the program
    // and a comma in the file, "X[1;2]" becomes "X[1,2]".
    if (Settings.DecimalSeparator != Settings.FileDecimalSeparator) {
      if (Settings.DecimalSeparator == '.') std::replace(name.begin(), name.end(), ';', ',');
      else std::replace(name.begin(), name.end(), ',', ';');
    }
    std::string block = "MAIN";
    // "MOD/X" gives block "MOD" and name "X".
    if (const size_t slash = name.find('/'); slash != std::string::npos) {
      block = UpperAscii(name.substr(0, slash));
      name = name.substr(slash + 1);
    }
    // Tested before the other fields are read, so a bad number in another block's line does not
    // end the reading.
    if (block != blockName) continue;
    // FindVarIndex sets an error for the block's own name, and the name check may set one too.
    // Restoring the old code keeps one unusable name from failing the compilation.
    const int32_t savedError = Run.ErrorCode;
    int n = FindVarIndex(name);
    // A new variable has FirstUse 0 and would be skipped below, hence the need for applyToUnused.
    if (n == 0 && createMissing && Run.ErrorCode == 0 && applyToUnused) {
      // A name that is no variable name (or a full table) makes nothing.
      CheckVariableName(name);
      if (Run.ErrorCode == 0) AddVariable(name);
      if (Run.ErrorCode == 0) n = p->Model.VariableCount;
    }
    Run.ErrorCode = savedError;
    TVariableRec* v = p->Var(n);
    if (!v) continue;
    if (v->FirstUse == 0 && !applyToUnused) continue;
    // Counted before the fields are read, so a line that ends the reading further on is included.
    ++result.Applied;
    // A string variable has its text in place of the guess; the limits follow in both cases.
    if (v->IsString) {
      const std::string value = CutStringField(line);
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
      const int kind = FormatKindOfLetter(format[0]);
      // An unknown letter keeps the old kind, yet the digit after it is still taken: "F3" sets
      // fixed with 3 digits, "?3" only the digits.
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
    // At most six digits keeps std::stoi within range; "-12" has become "12" by now, and "99999"
    // is held to 32767 to fit the field. Anything else falls back to style 1.
    bool ok = !style.empty() && style.size() <= 6;
    for (char c : style) ok = ok && std::isdigit(static_cast<unsigned char>(c));
    v->DisplayStyle = ok ? static_cast<int16_t>(std::min(32767, std::stoi(style))) : 1;
    // Units run to the end of the line, later TABs included; a line that stops before them clears
    // the old units.
    v->Units = line.substr(0, MaxUnitsLength);
  }
  return result;
}

TVarInfoReadResult ReadVarInfoFile(const std::string& file, bool applyToUnused, bool checkDocument,
                                   const std::string& documentFile, bool createMissing) {
  std::string text;
  if (!ReadWholeFile(file, text)) {
    Run.MessageParams[1] = file.substr(0, 120);
    Run.ErrorCode = msgFileNotFound;
    DisplayMessage(MessageText(msgFileNotFound), 0, true);
    TVarInfoReadResult r;
    r.End = TVarInfoReadEnd::NotFound;
    return r;
  }
  return ApplyVarInfoText(text, applyToUnused, checkDocument, documentFile, createMissing);
}

}  // namespace kov
