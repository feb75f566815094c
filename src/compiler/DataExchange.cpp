#include "compiler/DataExchange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <utility>

#include "compiler/CompileState.h"
#include "compiler/ComplexForms.h"
#include "compiler/VarTable.h"
#include "core/BinaryIO.h"
#include "core/CompileStats.h"
#include "core/DataText.h"
#include "core/DocumentWrites.h"
#include "core/EquationEditor.h"
#include "core/Globals.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/Rounding.h"
#include "core/Services.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "tables/LookupFiles.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "units/NamedConstants.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

constexpr size_t ClipboardLimit = 64998;  // characters of the 65,000-byte block

bool Starts(const std::string& s, const char* w) { return s.rfind(w, 0) == 0; }

bool IsStringName(const std::string& name) {
  return (!name.empty() && name.back() == '$') || name.find("$[") != std::string::npos;
}

// One pair of enclosing single (or double) quotes removed.
std::string Unquoted(const std::string& s) {
  if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

// Runs F with the main program as the current problem.
template <typename F>
auto InMainProgram(F f) {
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  return f();
}

// The string value of a main-program string variable; false when it does
// not exist.
bool StringVariableText(const std::string& name, std::string& text) {
  const int n = InMainProgram([&] { return FindVarIndex(name); });
  const TVariableRec* v = n > 0 ? Workspace.MainProblem->Var(n) : nullptr;
  if (!v || !v->IsString) return false;
  text = GetStringConstant(static_cast<int>(v->Value));
  return true;
}

// A bound of an index range: a number, a main-program variable whose value
// is fixed, or a named constant (rounded); any other name gives 0.
int IntegerArgument(const std::string& textIn) {
  const std::string text = TrimBlanks(textIn);
  if (text.empty()) {
    Run.ErrorCode = msgArrayRangeNotConstant;
    return 0;
  }
  const char c = text[0];
  if ((c >= '0' && c <= '9') || c == Settings.DecimalSeparator || c == '-' || c == '+') {
    Extended x = 0;
    if (!TryParseNumber(text, x) || !std::isfinite(static_cast<double>(x))) {
      Run.ErrorCode = msgArrayRangeNotConstant;
      return 0;
    }
    return static_cast<int>(RoundHalfAwayToLong(static_cast<double>(x)));
  }
  if (text.find('#') != std::string::npos) {
    std::string units;
    const Extended x = LookupConstant(text, units);
    if (x == BlankValue || !std::isfinite(static_cast<double>(x))) return 0;
    return static_cast<int>(RoundHalfAwayToLong(static_cast<double>(x)));
  }
  const int n = Workspace.MainProblem ? InMainProgram([&] { return FindVarIndex(text); }) : 0;
  const TVariableRec* v = n > 0 ? Workspace.MainProblem->Var(n) : nullptr;
  if (!v) return 0;
  if (v->FirstUse >= 0 || !std::isfinite(static_cast<double>(v->Value))) {
    Run.ErrorCode = msgArrayRangeNotConstant;
    return 0;
  }
  return static_cast<int>(RoundHalfAwayToLong(static_cast<double>(v->Value)));
}

// The index ranges of Text (what follows "[", closing "]" included):
// ranges a..b or single values a separated by the list separator (or a comma).
bool ParseIndexRanges(const std::string& text, std::vector<std::pair<int, int>>& ranges) {
  ranges.clear();
  if (text.find("..") == std::string::npos) {
    Run.ErrorCode = msgSyntaxErrorShort;
    return false;
  }
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != ']' && text[end] != ',' &&
           text[end] != Settings.ListSeparator)
      ++end;
    if (end >= text.size()) {  // every range must be closed
      Run.ErrorCode = msgSyntaxErrorShort;
      return false;
    }
    const std::string range = text.substr(pos, end - pos);
    const size_t dots = range.find("..");
    int lo, hi;
    if (dots == std::string::npos) {
      lo = hi = IntegerArgument(range);
    } else {
      lo = IntegerArgument(range.substr(0, dots));
      if (Run.ErrorCode <= 0) hi = IntegerArgument(range.substr(dots + 2));
      else hi = lo;
    }
    if (Run.ErrorCode > 0) return false;
    ranges.emplace_back(lo, hi);
    if (text[end] == ']') break;
    pos = end + 1;
  }
  if (ranges.size() > 3) {
    Run.ErrorCode = msgCommonTooManyDimensions;
    return false;
  }
  return true;
}

// The destination of an export: a file or the clipboard buffer.
struct TExportTarget {
  bool Clipboard = false;
  std::string FileName;
  std::string Extension;  // upper case, with the dot
};

std::string ExtensionOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return UpperAscii(name.substr(dot));
}

// The text a value item writes; false with ErrorCode 564 when the variable
// does not exist.
bool ExportValueText(const std::string& item, bool quoteStrings, std::string& out) {
  std::string name = item, format;
  // A format follows the last ":" outside brackets.
  const size_t colon = item.find_last_of(':');
  if (colon != std::string::npos && item.find(']', colon) == std::string::npos) {
    name = item.substr(0, colon);
    format = UpperAscii(TrimBlanks(item.substr(colon + 1)));
  }
  name = TrimBlanks(name);
  const int n = InMainProgram([&] { return FindVarIndex(name); });
  const TVariableRec* v = n > 0 ? Workspace.MainProblem->Var(n) : nullptr;
  if (!v) {
    SetMessageParam(1, name);
    Run.ErrorCode = msgExportVariableNotFound;
    return false;
  }
  TDisplayFormat fmt = MakeFormat(fkExponential, 8);
  if (format == "A") fmt = v->Format;
  else if (format.size() >= 2 && (format[0] == 'F' || format[0] == 'E') &&
           format[1] >= '0' && format[1] <= '9')
    fmt = MakeFormat(format[0] == 'F' ? fkFixed : fkExponential, format[1] - '0');
  if (v->IsString && v->FirstUse != 0) {
    const std::string s = GetStringConstant(static_cast<int>(v->Value));
    out = quoteStrings ? "'" + s + "'" : s;
    return true;
  }
  if (fmt.Kind == fkString || fmt.Kind == fkHidden) fmt = MakeFormat(fkExponential, 8);
  // A variable that no equation uses has no value to give.
  const Extended x = v->FirstUse == 0 ? -999.0L : v->Value;
  out = FormatNumberPlain(x, fmt);
  return true;
}

// The names an export item stands for. In complex mode a complex variable
// Z is held as Z_r and Z_i only: its value is both parts, real first, so
// that no export drops the imaginary part. A name that is a variable of
// its own (a $REAL variable, a string, an element held as itself) stays.
std::vector<std::string> ExportedParts(const std::string& name) {
  if (!Workspace.MainProblem || !Workspace.MainProblem->Model.ComplexMode) return {name};
  std::string real, imaginary;
  if (!ComplexPartNames(name, real, imaginary)) return {name};
  const bool parts = InMainProgram([&] {
    return FindVarIndex(name) == 0 && FindVarIndex(real) > 0 && FindVarIndex(imaginary) > 0;
  });
  if (!parts) return {name};
  return {real, imaginary};
}

// The header of a lookup-file text: -1 and minus the item count, then one
// line per item: format code, name and units.
std::string LookupTextHeader(const std::vector<std::string>& items) {
  std::string header = "-1 -" + std::to_string(items.size()) + "\n";
  for (const std::string& item : items) {
    std::string name = item;
    const size_t colon = item.find_last_of(':');
    if (colon != std::string::npos && item.find(']', colon) == std::string::npos)
      name = item.substr(0, colon);
    name = TrimBlanks(name);
    const int n = InMainProgram([&] { return FindVarIndex(name); });
    const TVariableRec* v = n > 0 ? Workspace.MainProblem->Var(n) : nullptr;
    std::string line;
    const TDisplayFormat f = v ? v->Format : MakeFormat(fkAutomatic, 3);
    line += f.Kind == fkExponential ? 'E' : f.Kind == fkFixed ? 'F' : 'A';
    line += std::to_string(std::abs(static_cast<int>(f.Digits))).substr(0, 1);
    line += " " + (v ? v->Name : name);
    if (v && !v->Units.empty()) line += " [" + v->Units + "]";
    if (line.size() > 30) line.resize(30);
    header += line + "\n";
  }
  return header;
}

// Appends (or, with Rewrite, writes) Text to the file; false when it could
// not be written in full.
bool WriteExportFile(const std::string& name, const std::string& text, bool append, int& io) {
  // Through a temporary file: a failed write keeps the old file whole, and a
  // folder, a device, a pipe or a link is no export file.
  const std::string bytes = TextToUtf8(text);
  return append ? AppendFileReplacing(name, bytes, io) : WriteFileReplacing(name, bytes, io);
}

// Splits a request into its switches (tokens outside quotes that are /F,
// /C, /Q or /A) and the rest.
struct TExportSwitches {
  bool F = false, C = false, Q = false, A = false;
};
std::string TakeExportSwitches(const std::string& request, TExportSwitches& sw) {
  std::string rest;
  size_t pos = 0;
  bool first = true;
  while (pos < request.size()) {
    if (request[pos] == ' ' || request[pos] == '\t') {
      rest += request[pos++];
      continue;
    }
    size_t end = pos;
    if (request[pos] == '\'') {
      end = request.find('\'', pos + 1);
      end = end == std::string::npos ? request.size() : end + 1;
    }
    while (end < request.size() && request[end] != ' ' && request[end] != '\t' &&
           request[end] != Settings.ListSeparator && request[end] != '\'')
      ++end;
    if (end == pos) {  // a separator (or a quote opening inside a word)
      rest += request[pos++];
      continue;
    }
    const std::string token = UpperAscii(request.substr(pos, end - pos));
    if (token == "/F") sw.F = true;
    else if (token == "/C") sw.C = true;
    else if (token == "/Q") sw.Q = true;
    else if (token == "/A" && first) sw.A = true;
    else rest += request.substr(pos, end - pos);
    if (token != "/F" && token != "/C" && token != "/Q" && !(token == "/A" && first)) first = false;
    pos = end;
  }
  size_t lead = 0;
  while (lead < rest.size() &&
         (rest[lead] == ' ' || rest[lead] == '\t' || rest[lead] == Settings.ListSeparator))
    ++lead;
  return TrimBlanks(rest.substr(lead));
}

// One $EXPORT request; false when the remaining requests must not be run.
bool ExportOne(int32_t runNo, const std::string& request, const std::function<bool(const std::string&)>& mayWrite) {
  TExportSwitches sw;
  std::string rest = TakeExportSwitches(request, sw);
  int32_t firstRun = Tables.FirstRun;
  if (sw.F && runNo > 0) {
    // Written once, at the last run of the range.
    if (runNo != Tables.LastRun) return true;
    firstRun = runNo;
  }
  // The destination.
  std::string destination;
  if (!rest.empty() && rest[0] == '\'') {
    const size_t close = rest.find('\'', 1);
    if (close == std::string::npos) {
      Run.ErrorCode = msgMissingQuoteOrSyntax;
      return false;
    }
    destination = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
  } else {
    const size_t end = NextItemEnd(rest, 0);
    const std::string name = rest.substr(0, end);
    rest = rest.substr(end);
    if (!IsStringName(name) || !StringVariableText(name, destination)) {
      SetMessageParam(1, name);
      SetMessageParam(2, "$Export");
      Run.ErrorCode = msgNotValidFileName;
      return false;
    }
  }
  TExportTarget target;
  if (UpperAscii(destination) == "CLIPBOARD") {
    target.Clipboard = true;
  } else {
    // The name is the program's text (the equations, a macro line, a string
    // variable): the file system knows it in UTF-8. A "?" there stands for a
    // character that text could not hold: writing would make another file.
    if (const std::string hint = QuestionMarkNameHint(destination); !hint.empty()) {
      Run.ErrorCode = msgTextInErrorText;
      Run.ErrorText = "The $EXPORT file " + destination + " was not written." + hint;
      return false;
    }
    target.FileName = TextFileName(destination);
    target.Extension = ExtensionOf(destination);
    if (target.Extension != ".CSV" && target.Extension != ".TXT" && target.Extension != ".DAT" &&
        target.Extension != ".TAB") {
      Run.ErrorCode = msgExportExtension;
      return false;
    }
  }
  // The items, array ranges expanded.
  std::vector<std::string> items;
  size_t pos = 0;
  while (pos < rest.size()) {
    while (pos < rest.size() && (rest[pos] == ' ' || rest[pos] == '\t' ||
                                 rest[pos] == Settings.ListSeparator))
      ++pos;
    if (pos >= rest.size()) break;
    const size_t end = NextItemEnd(rest, pos);
    const std::string item = rest.substr(pos, end - pos);
    pos = end;
    std::string name = item, format;
    const size_t colon = item.find_last_of(':');
    if (colon != std::string::npos && item.find(']', colon) == std::string::npos) {
      name = item.substr(0, colon);
      format = item.substr(colon);
    }
    for (const std::string& element : ExpandItem(name)) {
      for (const std::string& part : ExportedParts(TrimBlanks(element))) items.push_back(part + format);
    }
    if (Run.ErrorCode > 0) return true;
  }
  const char separator = target.Clipboard            ? ' '
                         : target.Extension == ".CSV" ? Settings.ListSeparator
                         : target.Extension == ".TAB" ? '\t'
                                                      : ' ';
  // The line is made in full before anything is written: a failing item
  // leaves the destination as it was.
  std::string line;
  for (size_t k = 0; k < items.size(); ++k) {
    std::string value;
    if (!ExportValueText(items[k], !sw.Q, value)) return true;
    if (k > 0) line += separator;
    line += value;
  }
  // One value with a decimal comma alone on a CSV line ("1,50") would read
  // as two whole numbers as well: the list separator after it says that its
  // comma is a decimal comma, to every reader on every machine.
  if (target.Extension == ".CSV" && items.size() == 1 && separator == ';' && line.find(',') != std::string::npos)
    line += separator;
  // The document's own request (not a macro's EXPORT command) names its
  // file from the document's folder, and writes outside that folder only
  // when the user agrees.
  if (!target.Clipboard && runNo >= 0 && !DocumentMayWriteFile(target.FileName)) return false;
  if (!target.Clipboard && runNo < 0 && mayWrite && !mayWrite(target.FileName)) return false;
  std::error_code ec;
  const bool exists =
      target.Clipboard || std::filesystem::exists(std::filesystem::path(target.FileName), ec);
  const bool append = exists && (firstRun < runNo || sw.A);
  if (target.Clipboard) {
    std::string buffer;
    if (append && !sw.C) {
      buffer = UI().ClipboardText();
      if (buffer.size() > 65000) {
        DisplayMessage(MessageText(msgOutOfMemory), 0, true);
        return true;
      }
      if (!buffer.empty() && buffer.back() != '\n') buffer += "\r\n";
    }
    buffer += line + "\r\n";
    if (buffer.size() > ClipboardLimit) buffer.resize(ClipboardLimit);
    UI().SetClipboardText(buffer);
    return true;
  }
  std::string text;
  const bool rewrite = !append || sw.C;
  if (rewrite && target.Extension == ".TXT") text = LookupTextHeader(items);
  text += line + "\n";
  if (int io = 0; !WriteExportFile(target.FileName, text, !rewrite, io)) {
    std::string message;
    Run.ErrorCode = WriteFailureMessage(target.FileName, io, message);
    return false;
  }
  return true;
}

}  // namespace

size_t NextItemEnd(const std::string& text, size_t pos) {
  int depth = 0;
  bool quoted = false;
  for (size_t k = pos; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '\'') quoted = !quoted;
    else if (quoted) continue;
    else if (c == '[') ++depth;
    else if (c == ']') depth = depth > 0 ? depth - 1 : 0;
    else if (depth == 0 && (c == ' ' || c == '\t' || c == Settings.ListSeparator)) return k;
  }
  return text.size();
}

std::vector<std::string> ExpandItem(const std::string& item) {
  const size_t open = item.find('[');
  if (item.find("..") == std::string::npos || open == std::string::npos) return {item};
  std::vector<std::pair<int, int>> ranges;
  if (!ParseIndexRanges(item.substr(open + 1), ranges)) return {};
  const std::string base = item.substr(0, open);
  std::vector<std::string> names;
  const std::string sep(1, Settings.ListSeparator);
  // The first index varies slowest.
  std::vector<int> index(ranges.size());
  for (size_t k = 0; k < ranges.size(); ++k) index[k] = ranges[k].first;
  auto step = [&](int k) { return ranges[k].second >= ranges[k].first ? 1 : -1; };
  const size_t limit = 1000000;  // no list of names larger than the problem can hold
  while (names.size() < limit) {
    std::string name = base + "[";
    for (size_t k = 0; k < index.size(); ++k) name += (k ? sep : "") + std::to_string(index[k]);
    names.push_back(name + "]");
    int k = static_cast<int>(index.size()) - 1;
    while (k >= 0 && index[k] == ranges[k].second) {
      index[k] = ranges[k].first;
      --k;
    }
    if (k < 0) break;
    index[k] += step(k);
  }
  return names;
}

namespace {

// Gives the main program's variable Name the value Token (the number it
// reads, or the text of a string variable); false when the variable cannot
// be made.
bool ImportValue(const std::string& name, const std::string& token, Extended x, bool fromMacro) {
  {
    const int n = FindOrAddVariable(name, -1, -1);
    TVariableRec* v = n > 0 ? Workspace.MainProblem->Var(n) : nullptr;
    if (!v || Run.ErrorCode > 0) return false;
    if (IsStringName(name)) {
      v->Value = AddStringConstant(Unquoted(token));
      v->IsString = 1;
    } else {
      v->Value = x;
    }
    const int16_t old = v->FirstUse;
    v->FirstUse = static_cast<int16_t>(fromMacro ? -4 : -5);
    if (old > 0) RemoveFromFirstUseList(n);
    if (fromMacro) {
      v->SavedValue = v->Value;
      // Listed with the macro's assignments, so that a compile keeps it.
      bool listed = false;
      for (const auto& entry : Run.MacroSetVariables) listed = listed || entry.second == n;
      if (!listed) Run.MacroSetVariables.emplace_back(v->Name, n);
    }
  }
  return true;
}

}  // namespace


namespace {

// The next value of an imported line: it ends at a TAB, a blank, ":", ";",
// "=" or the file's list separator outside quotes and brackets, and at a ","
// unless the file's decimal separator is the comma (which stays inside its
// number).
void NextDataToken(std::string& S, TDataSeparators separators, std::string& Token) {
  const char list = separators.List;
  const bool commaEnds = separators.Decimal != ',';
  S = TrimLeftText(S);
  bool quoted = false;
  int depth = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    const char c = S[i];
    if (c == '\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == '[') ++depth;
    else if (c == ']') --depth;
    else if (depth == 0 && (c == '\t' || c == '\n' || c == ' ' || c == ':' || c == ';' ||
                            c == '=' || c == list || (c == ',' && commaEnds))) {
      Token = TrimRightText(S.substr(0, i));
      S = TrimLeftText(S.substr(i + 1));
      return;
    }
  }
  Token = TrimText(S);
  S.clear();
}

}  // namespace

namespace {

// The columns a lookup text's size line ("10 3", "-1 -2") gives, 0 when Line
// is no such line.
int SizeLineColumns(const std::string& line) {
  std::istringstream in(line);
  long long rows = 0, cols = 0;
  std::string extra;
  if (!(in >> rows >> cols) || (in >> extra) || cols == 0 || cols < -100000 || cols > 100000) return 0;
  return static_cast<int>(cols < 0 ? -cols : cols);
}

// The number of header lines of an export's lookup text: the line "-1 -n"
// (any row count, a negative column count) followed by n lines that each
// start with a format letter, a digit and a blank. 0 when Lines do not
// start so; a file that only looks like data is read from its first line.
size_t ExportHeaderLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return 0;
  std::istringstream in(lines[0]);
  long long rows = 0, cols = 0;
  std::string extra;
  if (!(in >> rows >> cols) || (in >> extra) || cols >= 0 || cols < -100000) return 0;
  const size_t n = static_cast<size_t>(-cols);
  if (lines.size() < n + 1) return 0;
  for (size_t k = 1; k <= n; ++k) {
    const std::string l = TrimLeftText(lines[k]);
    if (l.size() < 3 || std::string("EFNASGTefnasgt").find(l[0]) == std::string::npos ||
        l[1] < '0' || l[1] > '9' || l[2] != ' ')
      return 0;
  }
  return n + 1;
}

}  // namespace

void ImportData(const std::string& textIn, bool fromMacro) {
  const std::string text = TrimBlanks(textIn);
  if (!Workspace.MainProblem) return;
  size_t end = NextItemEnd(text, 0);
  std::string source = text.substr(0, end);
  std::string rest = text.substr(end);
  if (!source.empty() && (source[0] == '\'' || source[0] == '"')) {
    source = Unquoted(source);
  } else if (!source.empty() && source.back() == '$') {
    std::string value;
    if (!StringVariableText(source, value)) {
      SetMessageParam(1, source);
      SetMessageParam(2, "$Import");
      Run.ErrorCode = msgNotValidFileName;
      return;
    }
    source = value;
  }
  // A lone "?" is the form other commands ask for a file with; an import
  // asks for none (the equations would ask at every compile), and the "?"
  // is no character lost from a name either: said so exactly.
  if (TrimBlanks(source) == "?") {
    Run.ErrorText = std::string(fromMacro ? "IMPORT" : "$IMPORT") +
                    " does not ask for its file: name the file (in quotes when it holds blanks) or a string "
                    "variable that holds its name.  A file name ? opens a file dialog only for OPENLOOK, "
                    "SAVESOL, SAVETABLE, SAVELOOK and SAVEARR in a macro, and for $OPENLOOKUP in the equations.";
    Run.ErrorCode = msgTextInErrorText;
    return;
  }
  // A file's name is the program's text (the equations, a macro line, a
  // string variable): the file system knows it in UTF-8. Messages name it as
  // written.
  if (UpperAscii(source) != "CLIPBOARD") source = TextFileName(source);
  // The lines to read from.
  std::vector<std::string> lines;
  std::string firstLine;  // of the file, before lines are skipped
  // For messages, as the program's text.
  std::string sourceName = NotedFileName(source);
  const bool clipboard = UpperAscii(source) == "CLIPBOARD";
  if (clipboard) {
    sourceName = "Clipboard";
    const std::string clip = UI().ClipboardText();
    if (clip.empty()) {
      if (!Run.CheckOnly) Run.ErrorCode = msgClipboardEmpty;
      return;
    }
    size_t p = 0;
    while (p <= clip.size()) {
      size_t e = clip.find_first_of("\r\n", p);
      if (e == std::string::npos) e = clip.size();
      lines.push_back(clip.substr(p, e - p));
      if (e < clip.size() && clip[e] == '\r' && e + 1 < clip.size() && clip[e + 1] == '\n') ++e;
      p = e + 1;
    }
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
  } else {
    // The file beside the open document, else as named, else in each
    // search folder.
    std::string path;
    std::error_code ec;
    namespace fs = std::filesystem;
    if (!source.empty() && source[0] != '/' && !Workspace.Document.Folder.empty() &&
        fs::exists(fs::path(Workspace.Document.Folder) / source, ec))
      path = (fs::path(Workspace.Document.Folder) / source).string();
    if (path.empty() && !source.empty() && fs::exists(fs::path(source), ec)) path = source;
    if (path.empty() && !source.empty() && source[0] != '/')
      for (const std::string& dir : Program.SearchDirectories) {
        const fs::path candidate = fs::path(dir) / source;
        if (fs::exists(candidate, ec)) {
          path = candidate.string();
          break;
        }
      }
    if (path.empty()) {
      SetMessageParam(1, NotedFileName(source));
      Run.ErrorCode = msgFileNotFound;
      return;
    }
    if (!NonRegularFileKind(path).empty()) {
      // A folder, a device or a pipe is not read.
      SetMessageParam(1, NotedFileName(source));
      SetMessageParam(2, "$Import");
      Run.ErrorCode = msgNotValidFileName;
      return;
    }
    // /SKIPLINE=n
    size_t p = 0;
    while (p < rest.size() && (rest[p] == ' ' || rest[p] == '\t' || rest[p] == Settings.ListSeparator))
      ++p;
    int skip = 0;
    bool skipGiven = false;
    if (Starts(UpperAscii(rest.substr(p, 9)), "/SKIPLINE")) {
      skipGiven = true;
      size_t e = p + 9;
      while (e < rest.size() && rest[e] == ' ') ++e;
      bool ok = false;
      if (e < rest.size() && rest[e] == '=') {
        size_t s = e + 1;
        while (s < rest.size() && rest[s] == ' ') ++s;
        const size_t ne = NextItemEnd(rest, s);
        skip = ParseInteger(rest.substr(s, ne - s), ok);
        e = ne;
      }
      if (!ok || skip < 0) {
        SetMessageParam(1, "$IMPORT");
        Run.ErrorCode = msgDirectiveSyntax;
        return;
      }
      rest = rest.substr(e);
    }
    std::vector<uint8_t> raw;
    int io = 0;
    if (!ReadFileBytes(path, raw, io)) {
      SetMessageParam(1, std::to_string(io));
      SetMessageParam(2, NotedFileName(source));
      Run.ErrorCode = msgReadFileError;
      return;
    }
    const std::string contents = Utf8ToText(std::string(raw.begin(), raw.end()));
    size_t q = 0;
    while (q < contents.size()) {
      size_t e = contents.find('\n', q);
      if (e == std::string::npos) e = contents.size();
      std::string l = contents.substr(q, e - q);
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
      q = e + 1;
    }
    if (!lines.empty()) firstLine = lines[0];
    // A ".TXT" that $EXPORT wrote starts with its header: "-1 -n" and one
    // line per value ("E8 T [C]"). Its values are what the file means; the
    // header is passed over unless the lines to skip were given.
    if (!skipGiven && ExtensionOf(source) == ".TXT") skip = static_cast<int>(ExportHeaderLines(lines));
    lines.erase(lines.begin(), lines.begin() + std::min<size_t>(lines.size(), skip));
  }
  // The file (or the clipboard's text) carries its writer's separators:
  // "2,5;7,25" of a decimal comma and "2.5,7.25" of a decimal point are the
  // same two values to every reader.
  // A lone "1,5" on every line is one number where the cells are known to
  // be separated otherwise: in the blank- and TAB-separated kinds an export
  // writes and in the clipboard's text (a spreadsheet copies cells with
  // TABs), and under the size line of a lookup text ("-1 -1": one column).
  int knownColumns = 0;
  const std::string kind = clipboard ? std::string() : ExtensionOf(source);
  if (clipboard || kind == ".DAT" || kind == ".TAB") knownColumns = BlankOrTabLists;
  else if (kind == ".TXT") knownColumns = SizeLineColumns(firstLine);
  const TDataSeparators separators = RecogniseDataSeparators(lines, 0, knownColumns);
  if (separators.Undecided) {
    SetMessageParam(1, sourceName);
    Run.ErrorCode = msgUndecidedDataSeparators;
    return;
  }
  // Each variable takes its value as it is read: a failure stops the import
  // there, and the variables read before it keep their values.
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  size_t nextLine = 0;
  std::string current;
  bool haveLine = false;
  auto nextToken = [&](std::string& token) -> bool {
    for (;;) {
      if (haveLine) {
        while (!current.empty() && (current[0] == ' ' || current[0] == '\t')) current.erase(0, 1);
        if (!current.empty()) {
          NextDataToken(current, separators, token);
          return true;
        }
      }
      if (nextLine >= lines.size() || (!clipboard && TrimBlanks(lines[nextLine]).empty())) {
        if (clipboard && Run.CheckOnly) {
          Run.ErrorCode = msgCancelledByUser;
        } else {
          SetMessageParam(1, sourceName);
          Run.ErrorCode = msgEndOfData;
        }
        return false;
      }
      current = lines[nextLine++];
      haveLine = true;
    }
  };
  size_t pos = 0;
  while (pos < rest.size()) {
    while (pos < rest.size() && (rest[pos] == ' ' || rest[pos] == '\t' ||
                                 rest[pos] == Settings.ListSeparator))
      ++pos;
    if (pos >= rest.size()) break;
    const size_t e = NextItemEnd(rest, pos);
    const std::vector<std::string> names = ExpandItem(rest.substr(pos, e - pos));
    pos = e;
    if (Run.ErrorCode > 0) return;
    for (const std::string& name : names) {
      std::string token;
      if (!nextToken(token)) return;
      Extended x = 0;
      if (!IsStringName(name) && !ReadDataNumber(token, separators.Decimal, x)) {
        int code = 0;
        ParseNumber(PointFormOf(token, separators.Decimal), x, code);
        if (code == 0) code = 1;
        {
          if (Run.CheckOnly) return;
          SetMessageParam(1, std::to_string(code));
          SetMessageParam(2, token);
          SetMessageParam(3, sourceName);
          Run.ErrorCode = msgIllegalCharReading;
          return;
        }
      }
      if (!ImportValue(name, token, x, fromMacro)) return;
    }
  }
}

void ExecuteExports(int32_t runNo, const std::vector<std::string>& requests,
                    const std::function<bool(const std::string&)>& mayWrite) {
  // Each request starts without an error; the first error is what remains.
  int32_t first = Run.ErrorCode > 0 ? Run.ErrorCode : 0;
  for (const std::string& request : requests) {
    const int32_t before = Run.ErrorCode;
    Run.ErrorCode = 0;
    const bool goOn = ExportOne(runNo, request, mayWrite);
    if (Run.ErrorCode > 0 && first == 0) first = Run.ErrorCode;
    if (Run.ErrorCode <= 0) Run.ErrorCode = before;
    if (!goOn) break;
  }
  if (first > 0) Run.ErrorCode = first;
}

namespace {

// The switch Word ("/E" ...) taken out of Text when it stands after a blank
// (or, with AfterSeparator, after the list separator), or ends the text.
bool TakeSaveSwitch(std::string& text, const char* word, bool afterSeparator) {
  const std::string up = UpperAscii(text);
  size_t at = 0;
  while ((at = up.find(word, at)) != std::string::npos) {
    const size_t end = at + 2;
    const bool before = at > 0 && (up[at - 1] == ' ' || up[at - 1] == '\t' ||
                                   (afterSeparator && up[at - 1] == Settings.ListSeparator));
    const bool endsText = end == up.size();
    const bool after = end == up.size() || up[end] == ' ' || up[end] == '\t' ||
                       up[end] == Settings.ListSeparator;
    if ((before && after) || (endsText && at > 0)) {
      text.erase(at, 2);
      return true;
    }
    at = end;
  }
  return false;
}

std::string KindCaption(int32_t kind) {
  std::string caption;
  GetTableKindCaption(kind, caption);
  return caption;
}

// The directive line that holds Request with a single "?" for its file gets
// the chosen file in quotes in place of the "?", so that the next Solve saves
// there without asking ("??" asks every time).
void WriteChosenFileIntoDirective(const char* directive, const std::string& request,
                                  const std::string& chosen) {
  TEquationEditor& editor = EquationEditor();
  const std::string keyword = UpperAscii(directive);
  const std::string written = TrimBlanks(request);
  for (int line = 0; line < editor.LineCount(); ++line) {
    const std::string text = editor.GetLine(line);
    const size_t at = UpperAscii(text).find(keyword);
    if (at == std::string::npos || text.find(written, at) == std::string::npos) continue;
    const size_t mark = text.find(" ?", at);
    if (mark == std::string::npos || text.find("??", at) != std::string::npos) continue;
    // Naming the file changes no equation: the results of the solve stand,
    // also where the editor takes every longer text for an edit that
    // outdates them.
    const bool solution = Workspace.SolutionAvailable, residuals = Workspace.ResidualsAvailable,
               iterations = Workspace.IterationValuesAvailable;
    editor.PutLine(line, text.substr(0, mark + 1) + "'" + chosen + "'" + text.substr(mark + 2));
    Workspace.SolutionAvailable = solution;
    Workspace.ResidualsAvailable = residuals;
    Workspace.IterationValuesAvailable = iterations;
    return;
  }
}

// One save request; false (with ErrorCode) when it could not be parsed or
// written. Skipped requests return true.
bool SaveOne(int32_t runNo, const std::string& requestIn, int32_t object) {
  const char* directive = object == 1 ? "$SAVELOOKUP" : "$SAVETABLE";
  std::string text = TrimBlanks(requestIn);
  bool e = TakeSaveSwitch(text, "/E", true);
  const bool n = TakeSaveSwitch(text, "/N", true);
  const bool a = TakeSaveSwitch(text, "/A", false);
  const bool q = TakeSaveSwitch(text, "/Q", false);
  bool f = TakeSaveSwitch(text, "/F", false);
  const bool t = TakeSaveSwitch(text, "/T", false);
  if (object == 1) e = true;
  text = TrimBlanks(text);
  // The target table.
  std::string target, rest;
  if (!text.empty() && text[0] == '\'') {
    const size_t close = text.find('\'', 1);
    if (close == std::string::npos) {
      Run.ErrorCode = msgMissingQuote;
      return false;
    }
    target = text.substr(1, close - 1);
    rest = text.substr(close + 1);
  } else {
    const size_t blank = text.find(' ');
    if (blank == std::string::npos) {
      SetMessageParam(1, text);
      Run.ErrorCode = msgEndOfData;
      return false;
    }
    target = text.substr(0, blank);
    rest = text.substr(blank + 1);
    if (target.find('$') != std::string::npos) {
      std::string name;
      if (!StringVariableText(target, name)) {
        SetMessageParam(1, "table name");
        SetMessageParam(2, target);
        SetMessageParam(3, directive);
        Run.ErrorCode = msgDirectiveTableName;
        return false;
      }
      target = name;
    }
  }
  std::string fileName = TrimBlanks(rest);
  target = UpperAscii(TrimBlanks(target));
  if (object == 1) target = "LOOKUP:" + target;
  int32_t kind = 0;
  if (Starts(target, "INTEGRALTABLE")) kind = tkIntegral;
  else if (Starts(target, "ARRAY")) kind = tkArrays;
  else if (Starts(target, "PARAMETRIC")) kind = tkParametric;
  else if (Starts(target, "LOOKUP")) kind = tkLookup;
  if (kind == 0) {
    SetMessageParam(1, std::string(directive) + " " + requestIn);
    Run.ErrorCode = msgDirectiveFormat;
    return false;
  }
  // The parametric table is saved once, after the table run; /F requests
  // too, except for the integral table, which has its rows of every run.
  if (kind == tkParametric) f = true;
  if (f && runNo > 0 && kind != tkIntegral) return true;
  TTableForm* form = Tables.TableForms[kind].get();
  if ((kind == tkParametric || kind == tkLookup) && form) {
    const size_t colon = target.find(':');
    const std::string tab = colon == std::string::npos ? std::string() : TrimBlanks(target.substr(colon + 1));
    if (!tab.empty()) {
      const int32_t index = form->FindTab(tab);
      if (index < 0) {
        SetMessageParam(1, tab);
        Run.ErrorCode = kind == tkParametric ? msgParametricTableNotExist : msgLookupTableNotExist;
        return false;
      }
      if (index != form->TabIndex) {
        form->TabIndex = index;
        form->TabControl1Change();
      }
    }
  }
  if (!form) {
    SetMessageParam(1, KindCaption(kind));
    Run.ErrorCode = msgTableMustExist;
    return false;
  }
  // A request without a file is skipped; "?" asks for one (cancelled:
  // skipped).
  if (fileName.empty()) return true;
  if (fileName[0] == '?') {
    // A dialog gives the file system's name.
    const std::string chosen = Services().ChooseTableFile("Save " + KindCaption(kind));
    if (chosen.empty()) return true;
    if (const size_t slash = chosen.find_last_of('/'); slash != std::string::npos)
      AddSearchDirectory(chosen.substr(0, slash + 1));
    // The directive is the program's text: it names the file as that text
    // holds it, and a name it cannot hold is not written there (it would
    // name another file); the table is saved all the same.
    if (fileName.compare(0, 2, "??") != 0) {
      if (const std::u32string lost = FileNameUnkept(chosen); !lost.empty())
        DisplayMessage(UnkeptNameMessage(chosen, lost, "the equations") +
                           "  The table is saved there now; the directive keeps its \"?\".",
                       4, false);
      else
        WriteChosenFileIntoDirective(directive, requestIn, FileNameText(chosen));
    }
    fileName = chosen;
  } else {
    if (IsStringName(Unquoted(fileName)) && fileName[0] != '\'') {
      std::string value;
      if (!StringVariableText(fileName, value)) {
        SetMessageParam(1, fileName);
        DisplayMessage(MessageText(msgNotDefinedYet), 0, true);
        return true;
      }
      fileName = value;
    }
    // The directive's (or the string variable's) name is the program's text:
    // the file system knows it in UTF-8. A "?" there stands for a character
    // that text could not hold: writing would make another file.
    fileName = Unquoted(fileName);
    if (const std::string hint = QuestionMarkNameHint(fileName); !hint.empty()) {
      Run.ErrorCode = msgTextInErrorText;
      Run.ErrorText = std::string("The ") + directive + " file " + fileName + " was not written." + hint;
      return false;
    }
    fileName = TextFileName(fileName);
  }
  // A table read from or saved to a file of the same name is written back
  // to that file (with its folder).
  if (kind == tkParametric || kind == tkLookup) {
    const auto& list = Tables.TableLists[kind];
    const size_t current = static_cast<size_t>(std::max(form->TabIndex, 0));
    if (current < list.size() && list[current] && !list[current]->FileName.empty()) {
      namespace fs = std::filesystem;
      const fs::path stored(list[current]->FileName), given(fileName);
      if (UpperAscii(stored.stem().string()) == UpperAscii(given.stem().string()) &&
          UpperAscii(stored.extension().string()) == UpperAscii(given.extension().string()))
        fileName = stored.string();
    }
  }
  if (!DocumentMayWriteFile(fileName)) return false;
  return WriteLookupFile(fileName, kind, false, q, a, t, n, e);
}

}  // namespace

void ExecuteSaveLookups(int32_t runNo) {
  const int32_t before = Run.ErrorCode;
  // A copy: writing a table never adds requests, but keep the loop safe.
  const std::vector<std::pair<std::string, int32_t>> requests = Compilation.SaveLookupList;
  int32_t refused = 0;
  // A table that cannot be written, or a request that cannot be carried out,
  // is the run's error (said once, not also by the writer): the requests
  // after it are left, and the message keeps its file's name.
  const TFlagScope quietWriter(Tables.WriteFailureToCaller, true);
  for (const auto& [request, object] : requests) {
    Run.ErrorCode = 0;
    if (SaveOne(runNo, request, object) || Run.ErrorCode <= 0) continue;
    if (IsDocumentWriteRefusal(Run.ErrorCode)) {
      // A write the user did not allow: the run says it failed.
      if (refused == 0) refused = Run.ErrorCode;
      continue;
    }
    if (refused == 0 && before <= 0) return;
    break;
  }
  Run.ErrorCode = refused > 0 ? refused : before;
}

}  // namespace kov
