#include "app/TextDocument.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <charconv>
#include <climits>
#include <cstring>
#include <sstream>
#include <vector>

#include "app/DocumentEquations.h"
#include "app/DocumentFile.h"
#include "app/Workspace.h"
#include "diagram/DiagramValues.h"
#include "plot/PlotDocument.h"
#include "plot/PlotModel.h"
#include "compiler/VarTable.h"
#include "core/BinaryIO.h"
#include "core/EquationEditor.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

// I/O result of a text read that met something other than the number it
// expected, or the end of the file.
constexpr int BadNumberCode = 106;
constexpr int EndOfFileCode = 100;
constexpr int MaxExportedNameLength = 30;
// Longest export read; a longer file is read this far and found cut short.
constexpr size_t MaxXptFileBytes = size_t(256) << 20;
constexpr int MaxExportedUnitsLength = 30;
// Exported limits at or beyond this magnitude stand for no limit.
constexpr Extended NoLimitThreshold = 1E98L;

// ---- Writing ------------------------------------------------------------------

// A real as the export writes it: scientific notation right-aligned in a
// field of exactly 20 characters, with as many significant digits as fit
// (15 for a positive number with a two-digit exponent). Readers take any
// width, so exports written with a wider field read as before.
std::string RealText(Extended v) {
  for (int digits = 19; digits >= 0; --digits) {
    char buf[80];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits);
    std::string s(buf, res.ptr);
    if (s.size() > 20) continue;
    for (char& c : s)
      if (c == 'e') c = 'E';
    return std::string(20 - s.size(), ' ') + s;
  }
  // Nothing this long is written by to_chars for a finite number.
  char buf[80];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 0);
  return std::string(buf, res.ptr);
}

class TLineWriter {
 public:
  void Int(long long v) { out_ += std::to_string(v) + "\r\n"; }
  void Real(Extended v) { out_ += RealText(v) + "\r\n"; }
  void Line(const std::string& s) { out_ += TextToUtf8(s) + "\r\n"; }
  void Raw(const std::string& s) { out_ += s; }
  const std::string& Text() const { return out_; }

 private:
  std::string out_;
};

// The equations text with every line break as carriage return + line feed
// and without its terminating zero.
std::string EquationsText() {
  std::string text = EquationEditor().Text();
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return NormaliseXptLineBreaks(text);
}

// ---- The settings an export carries beside the document -----------------------

// The Min/Max settings of an export.
struct TXptMinMax {
  int32_t Maximise = 0;
  int32_t Objective = 0;
  int32_t MaxCalls = 0;
  Extended Tolerance = 0;
  int32_t VariableCount = 0;
  std::array<int32_t, XptMinMaxVariableLines> Variables{};
  int32_t Method = 0;
};

TXptMinMax CurrentMinMax() {
  const TMinMaxSettings& m = Workspace.MinMaxSettings;
  TXptMinMax x;
  x.Maximise = m.Maximise;
  x.Objective = m.Objective;
  x.MaxCalls = m.MaxCalls;
  x.Tolerance = m.Tolerance;
  x.VariableCount = m.VarCount;
  for (int k = 0; k < XptMinMaxVariableLines; ++k) x.Variables[k] = m.Vars[k + 1];
  x.Method = m.Method;
  return x;
}

// The imported settings; the variable numbers are those of the export and
// are moved to the variables' numbers in the workspace (0 when not imported).
void ApplyMinMax(const TXptMinMax& x, const std::vector<int32_t>& varOfNumber) {
  auto mapped = [&varOfNumber](int32_t n) -> int16_t {
    return static_cast<int16_t>(n >= 1 && n < static_cast<int32_t>(varOfNumber.size()) ? varOfNumber[n] : 0);
  };
  TMinMaxSettings& m = Workspace.MinMaxSettings;
  m.Maximise = static_cast<uint8_t>(x.Maximise);
  m.Objective = mapped(x.Objective);
  m.MaxCalls = static_cast<uint16_t>(std::clamp<int32_t>(x.MaxCalls, 0, 65535));
  m.Tolerance = x.Tolerance;
  m.VarCount = static_cast<int16_t>(x.VariableCount);
  m.Vars.fill(0);
  for (int k = 0; k < XptMinMaxVariableLines; ++k) m.Vars[k + 1] = mapped(x.Variables[k]);
  for (int k = 1; k <= 10; ++k) m.OldVars[k] = m.Vars[k];
  m.Method = static_cast<int16_t>(x.Method >= 1 && x.Method <= 4 ? x.Method : 2);
}

// ---- Reading ------------------------------------------------------------------

// The lines of the file and a cursor; every read past the end or of a
// malformed number sets the I/O code and yields zero.
class TLineReader {
 public:
  explicit TLineReader(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  bool Line(std::string& s) {
    if (next_ >= lines_.size()) return Fail(EndOfFileCode);
    s = lines_[next_++];
    return true;
  }
  // The first integer of the next line (the rest of the line is skipped).
  long long Int() {
    std::string s;
    if (!Line(s)) return 0;
    long long a = 0, b = 0;
    if (!Ints(s, 1, a, b)) Fail(BadNumberCode);
    return a;
  }
  // Two integers of one line.
  void IntPair(long long& a, long long& b) {
    std::string s;
    a = b = 0;
    if (Line(s) && !Ints(s, 2, a, b)) Fail(BadNumberCode);
  }
  // An integer and, when the line holds one after it, a second; Second is
  // left as it is when there is none.
  long long IntAndOptional(long long& second) {
    std::string s;
    if (!Line(s)) return 0;
    long long a = 0, b = 0;
    if (Ints(s, 2, a, b)) second = b;
    else if (!Ints(s, 1, a, b)) Fail(BadNumberCode);
    return a;
  }
  Extended Real() {
    std::string s;
    if (!Line(s)) return 0;
    const std::string t = TrimText(s);
    Extended v = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) Fail(BadNumberCode);
    return v;
  }
  size_t Remaining() const { return lines_.size() - next_; }
  int Code() const { return code_; }
  bool Failed() const { return code_ != 0; }
  bool Fail(int code) {
    if (code_ == 0) code_ = code;
    return false;
  }

 private:
  static bool Ints(const std::string& s, int count, long long& a, long long& b) {
    const char* p = s.data();
    const char* end = p + s.size();
    long long* out[2] = {&a, &b};
    for (int i = 0; i < count; ++i) {
      while (p < end && (*p == ' ' || *p == '\t')) ++p;
      if (p < end && *p == '+') ++p;
      const auto res = std::from_chars(p, end, *out[i]);
      if (res.ec != std::errc()) return false;
      p = res.ptr;
      if (p < end && *p != ' ' && *p != '\t') return false;
    }
    return true;
  }

  std::vector<std::string> lines_;
  size_t next_ = 0;
  int code_ = 0;
};

struct TXptVariable {
  std::string Name;
  Extended Value = BlankValue, Guess = 1, Lower = -InfinityValue, Upper = InfinityValue;
  std::string Units;
  TDisplayFormat Format;
};

struct TXptColumn {
  int32_t Variable = 0;  // parametric, or a lookup column of an older export
  std::string Header;    // lookup
  TDisplayFormat Format;
};

struct TXptTable {
  int32_t Rows = 0;
  std::vector<TXptColumn> Columns;
  std::vector<std::string> CellLines;  // Rows x columns lines "flag value"
};

struct TXptData {
  int32_t Marker = 0;
  TUnitSystem Units;
  TStopCriteria Stop;
  TXptMinMax MinMax;
  std::string Text;
  std::vector<TXptVariable> Variables;
  TXptTable Parametric, Lookup;
};

bool InRange(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }

// A line that holds one integer and nothing else (blanks around it aside).
bool ReadOneInt(const std::string& line, long long& v) {
  const std::string t = TrimText(line);
  const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
  return !t.empty() && res.ec == std::errc() && res.ptr == t.data() + t.size();
}

// Reads a table section: "rows columns", the columns' descriptions and the
// cells. Counts are bounded by the lines the file still holds.
void ReadTableSection(TLineReader& in, bool lookup, int32_t marker, TXptTable& t) {
  long long rows = 0, cols = 0;
  in.IntPair(rows, cols);
  if (in.Failed()) return;
  const bool headed = lookup && (marker > 302 || marker < -302);
  const long long perColumn = headed ? 3 : 1;
  if (!InRange(rows, 0, 99999) || !InRange(cols, 0, 10000) ||
      static_cast<unsigned long long>(cols * perColumn) > in.Remaining()) {
    in.Fail(BadNumberCode);
    return;
  }
  for (long long c = 0; c < cols; ++c) {
    TXptColumn col;
    if (headed) {
      in.Line(col.Header);
      col.Header = TrimRightText(col.Header);
      col.Format.Kind = in.Int() == 0 ? 0 : 1;
      const long long digits = in.Int();
      col.Format.Digits = static_cast<int16_t>(std::clamp<long long>(digits, 0, 15));
    } else {
      const long long v = in.Int();
      if (!InRange(v, 0, MaxVariablesLimit)) in.Fail(BadNumberCode);
      col.Variable = static_cast<int32_t>(v);
    }
    t.Columns.push_back(std::move(col));
  }
  if (rows == 0 || in.Failed()) return;
  if (static_cast<unsigned long long>(rows * cols) > in.Remaining()) {
    in.Fail(EndOfFileCode);
    return;
  }
  t.Rows = static_cast<int32_t>(rows);
  for (long long k = 0; k < rows * cols; ++k) {
    std::string s;
    in.Line(s);
    t.CellLines.push_back(std::move(s));
  }
}

bool ParseXpt(const std::string& text, TXptData& d, int& code) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  TLineReader in(std::move(lines));

  d.Marker = static_cast<int32_t>(in.Int());
  // Unit system: system, basis, temperature scale and angle unit are 0 or
  // 1. The pressure unit is kept as written when the system has it (SI
  // kPa, bar, Pa, MPa; English psia, atm), else it is the second unit: a
  // problem in Pa or MPa read as bar would give another answer. The energy
  // unit follows the tables (older exports of this program wrote it after
  // the angle unit on its line); an export without it is in kJ.
  d.Units.System = in.Int() == 0 ? 0 : 1;
  d.Units.Basis = in.Int() == 0 ? 0 : 1;
  d.Units.TempScale = in.Int() == 0 ? 0 : 1;
  const long long pressure = in.Int();
  const long long pressureUnits = d.Units.System == 0 ? 4 : 2;
  d.Units.PressureUnit = static_cast<uint8_t>(InRange(pressure, 0, pressureUnits - 1) ? pressure : 1);
  long long energy = LLONG_MIN;
  d.Units.AngleUnit = in.IntAndOptional(energy) == 0 ? 0 : 1;
  const bool energyOnAngleLine = energy != LLONG_MIN;
  d.Units.EnergyUnit = energy == 0 ? 0 : 1;
  d.Units.Reserved.fill(0);
  d.Units.RadiansPerAngleUnit = in.Real();

  d.Stop = Settings.StopCriteria;
  d.Stop.ResidualTolerance = in.Real();
  d.Stop.ChangeTolerance = in.Real();
  const long long iterations = in.Int();
  d.Stop.MaxIterations =
      static_cast<int16_t>(iterations < 0 ? 1000 : std::min<long long>(iterations, 32767));
  d.Stop.TimeLimit = static_cast<int32_t>(std::clamp<long long>(in.Int(), 0, INT32_MAX));

  d.MinMax.Maximise = in.Int() != 0 ? 1 : 0;
  d.MinMax.Objective = static_cast<int32_t>(std::clamp<long long>(in.Int(), 0, MaxVariablesLimit));
  d.MinMax.MaxCalls = static_cast<int32_t>(std::clamp<long long>(in.Int(), 0, INT32_MAX));
  d.MinMax.Tolerance = in.Real();
  d.MinMax.VariableCount =
      static_cast<int32_t>(std::clamp<long long>(in.Int(), 0, XptMinMaxVariableLines));
  for (int32_t& v : d.MinMax.Variables)
    v = static_cast<int32_t>(std::clamp<long long>(in.Int(), 0, MaxVariablesLimit));
  d.MinMax.Method = static_cast<int32_t>(std::clamp<long long>(in.Int(), 0, 255));
  if (in.Failed()) {
    code = in.Code();
    return false;
  }

  const long long textLines = in.Int();
  if (!in.Failed() && (textLines < 1 || static_cast<unsigned long long>(textLines) > in.Remaining()))
    in.Fail(BadNumberCode);
  for (long long i = 0; i < textLines && !in.Failed(); ++i) {
    std::string s;
    in.Line(s);
    if (i > 0) d.Text += "\r\n";
    d.Text += s;
  }
  const size_t nul = d.Text.find('\0');
  if (nul != std::string::npos) d.Text.resize(nul);

  const long long count = in.Failed() ? 0 : in.Int();
  if (!in.Failed() &&
      (!InRange(count, 0, MaxVariablesLimit) || static_cast<unsigned long long>(count) * 8 > in.Remaining()))
    in.Fail(BadNumberCode);
  for (long long i = 0; i < count && !in.Failed(); ++i) {
    TXptVariable v;
    in.Line(v.Name);
    v.Name = TrimText(v.Name).substr(0, MaxExportedNameLength);
    v.Value = in.Real();
    v.Guess = in.Real();
    v.Lower = in.Real();
    v.Upper = in.Real();
    if (v.Upper >= NoLimitThreshold) v.Upper = InfinityValue;
    if (v.Lower <= -NoLimitThreshold) v.Lower = -InfinityValue;
    in.Line(v.Units);
    v.Units = TrimText(v.Units).substr(0, MaxExportedUnitsLength);
    const long long kind = in.Int();
    // Every kind the export writes (0 to 6) is a kind a variable can have;
    // anything else is read as automatic.
    v.Format.Kind = static_cast<uint8_t>(InRange(kind, 0, 6) ? kind : 3);
    v.Format.Digits = static_cast<int16_t>(std::clamp<long long>(in.Int(), 0, 15));
    d.Variables.push_back(std::move(v));
  }
  if (!in.Failed()) ReadTableSection(in, false, d.Marker, d.Parametric);
  if (!in.Failed()) ReadTableSection(in, true, d.Marker, d.Lookup);
  // The energy unit after the tables, unless the angle unit's line gave it
  // (exports written before it moved there).
  if (!in.Failed() && !energyOnAngleLine && in.Remaining() > 0) {
    std::string s;
    in.Line(s);
    long long e = 1;
    if (ReadOneInt(s, e)) d.Units.EnergyUnit = e == 0 ? 0 : 1;
  }
  code = in.Code();
  return !in.Failed();
}

// The parametric table of the export: built with its columns' variables and
// filled from its cell lines.
void BuildParametricTable(const TXptTable& t, const std::vector<int32_t>& varOfNumber) {
  if (t.Rows <= 0 || t.Columns.empty()) return;
  std::vector<int32_t> vars;
  for (const TXptColumn& c : t.Columns) {
    const int32_t n = c.Variable;
    vars.push_back(n >= 1 && n < static_cast<int32_t>(varOfNumber.size()) ? varOfNumber[n] : 0);
  }
  if (std::find(vars.begin(), vars.end(), 0) != vars.end()) return;
  TTableForm* form = MakeParametricTable(vars, t.Rows, "Table 1");
  if (!form) return;
  Tables.FirstRun = 1;
  Tables.LastRun = t.Rows;
  std::string cells;
  for (const std::string& s : t.CellLines) cells += s + "\n";
  std::istringstream in(cells);
  int32_t skip = 0;
  form->ReadTable(in, true, skip, "");
  if (Settings.Preferences.TableSumRow)
    for (int32_t c = 1; c <= static_cast<int32_t>(t.Columns.size()); ++c) form->FillSumAvg(c);
}

// The lookup table of the export: a new tab of the lookup window with the
// columns' headers (the units, from "[", on the header's second line) and
// formats, filled from its cell lines.
void BuildLookupTable(const TXptTable& t) {
  if (t.Rows <= 0 || t.Columns.empty()) return;
  const int32_t savedError = Run.ErrorCode;
  Run.ErrorCode = 0;
  TTableForm* form = NewLookupTab(t.Rows, static_cast<int32_t>(t.Columns.size()));
  if (!form || Run.ErrorCode > 0) {
    Run.ErrorCode = savedError;
    return;
  }
  for (size_t k = 0; k < t.Columns.size(); ++k) {
    TTableColumn* c = form->theDataLink(static_cast<int32_t>(k + 1));
    if (!c) continue;
    std::string header = t.Columns[k].Header;
    const size_t bracket = header.find('[');
    if (bracket != std::string::npos) header.insert(bracket, 1, '\r');
    c->Header = header;
    c->Format = t.Columns[k].Format;
  }
  std::string cells;
  for (const std::string& line : t.CellLines) cells += line + "\n";
  std::istringstream in(cells);
  int32_t skip = 0;
  form->ReadTable(in, true, skip, "");
  Run.ErrorCode = savedError;
}

}  // namespace

std::string NormaliseXptLineBreaks(const std::string& Text) {
  std::string out;
  out.reserve(Text.size() + Text.size() / 16);
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

bool WriteTextDocument(const std::string& FileName) {
  // The whole text, a zero byte inside it too: what is saved reads back as it was.
  // No zero byte ends it: the file is a text file for every other tool (a
  // zero makes it binary for them), and every reader of the program stops at
  // a trailing zero, so the files of older versions read as before.
  const std::string text = CrLfLineBreaks(EquationEditor().Text());
  std::string bytes = "{$DS";
  bytes += Settings.DecimalSeparator;
  bytes += '}';
  bytes += TextToUtf8(text);
  int io = 0;
  if (!WriteFileReplacing(FileName, bytes, io)) return DocumentNotWritten(FileName, io);
  return true;
}

bool WriteXptFile(const std::string& FileName) {
  // The variables: of a compiled problem those in use or shown in a
  // parametric table column, renumbered in variable order; otherwise all.
  TProblemRec* main = Workspace.MainProblem;
  const int count = main ? main->Model.VariableCount : 0;
  TTableForm* param = Tables.TableForms[tkParametric].get();
  std::vector<bool> inColumn(static_cast<size_t>(count) + 1, false);
  if (param)
    for (TTableColumn* c = param->Columns.get(); c; c = c->Next.get()) {
      const int32_t n = c->ColNo >= 1 && c->ColNo < static_cast<int32_t>(Tables.ParamTableVarIndex.size())
                            ? Tables.ParamTableVarIndex[c->ColNo]
                            : c->VarIndex;
      if (n >= 1 && n <= count) inColumn[n] = true;
    }
  std::vector<int32_t> newNumber(static_cast<size_t>(count) + 1, 0);
  std::vector<const TVariableRec*> exported;
  for (int n = 1; n <= count; ++n) {
    const TVariableRec* v = main->Var(n);
    if (!v) continue;
    if (Workspace.Compiled && v->FirstUse == 0 && !inColumn[n]) continue;
    exported.push_back(v);
    newNumber[n] = static_cast<int32_t>(exported.size());
  }
  TLineWriter w;
  w.Int(XptFormatMarker);
  const TUnitSystem& u = Settings.UnitSystem;
  w.Int(u.System);
  w.Int(u.Basis);
  w.Int(u.TempScale);
  w.Int(u.PressureUnit);
  w.Int(u.AngleUnit);
  w.Real(u.RadiansPerAngleUnit);
  const TStopCriteria& s = Settings.StopCriteria;
  w.Real(s.ResidualTolerance);
  w.Real(s.ChangeTolerance);
  w.Int(s.MaxIterations);
  w.Int(s.TimeLimit);
  // The Min/Max variables under the numbers the export gives them.
  TXptMinMax m = CurrentMinMax();
  auto renumber = [&newNumber, count](int32_t n) { return n >= 1 && n <= count ? newNumber[n] : 0; };
  m.Objective = renumber(m.Objective);
  for (int32_t& v : m.Variables) v = renumber(v);
  w.Int(m.Maximise);
  w.Int(m.Objective);
  w.Int(m.MaxCalls);
  w.Real(m.Tolerance);
  w.Int(m.VariableCount);
  for (int32_t v : m.Variables) w.Int(v);
  w.Int(m.Method);

  // The text as it stands, its last line followed by the zero that ends it.
  const std::string text = EquationsText();
  w.Int(1 + std::count(text.begin(), text.end(), '\n'));
  w.Raw(TextToUtf8(text));
  w.Raw(std::string(1, '\0') + "\r\n");

  w.Int(static_cast<long long>(exported.size()));
  for (const TVariableRec* v : exported) {
    w.Line(v->Name);
    w.Real(v->Value);
    w.Real(v->Guess);
    w.Real(v->Lower);
    w.Real(v->Upper);
    w.Line(v->Units);
    w.Int(v->Format.Kind);
    w.Int(v->Format.Digits);
  }

  // The tables in their export form; the parametric columns carry the new
  // variable numbers while they are written.
  std::ostringstream tables;
  if (param) {
    const std::vector<int16_t> savedIndex = Tables.ParamTableVarIndex;
    std::vector<std::pair<TTableColumn*, int32_t>> savedVar;
    for (TTableColumn* c = param->Columns.get(); c; c = c->Next.get()) {
      savedVar.emplace_back(c, c->VarIndex);
      if (c->VarIndex >= 1 && c->VarIndex <= count) c->VarIndex = newNumber[c->VarIndex];
    }
    for (size_t k = 1; k < Tables.ParamTableVarIndex.size(); ++k) {
      const int16_t n = Tables.ParamTableVarIndex[k];
      if (n >= 1 && n <= count) Tables.ParamTableVarIndex[k] = static_cast<int16_t>(newNumber[n]);
    }
    param->WriteTable(tables, true);
    Tables.ParamTableVarIndex = savedIndex;
    for (auto& [c, n] : savedVar) c->VarIndex = n;
  } else {
    tables << "0 0\r\n";
  }
  if (TTableForm* lookup = Tables.TableForms[tkLookup].get()) {
    lookup->WriteTable(tables, true);
  } else {
    tables << "0 0\r\n";
  }
  w.Raw(tables.str());
  // The energy unit has no place among the unit lines; it follows the
  // tables, where a reader that stops after them does not look.
  w.Int(u.EnergyUnit);

  int io = 0;
  if (!WriteFileReplacing(FileName, w.Text(), io)) return DocumentNotWritten(FileName, io);
  return true;
}

bool ReadXptFile(const std::string& FileName, bool Merge) {
  std::vector<uint8_t> bytes;
  int io = 0;
  if (!NonRegularFileKind(FileName).empty()) io = IONotARegularFile;
  if (io != 0 || !ReadFileBytes(FileName, bytes, io, MaxXptFileBytes)) {
    SetMessageParam(1, NotedFileName(FileName));
    DisplayMessage("Error in reading " + NotedFileName(FileName), 0, true);
    return false;
  }
  TXptData d;
  int code = 0;
  bool parsed = false;
  try {
    const std::string text = NormaliseXptLineBreaks(Utf8ToText(std::string(bytes.begin(), bytes.end())));
    parsed = ParseXpt(text, d, code);
  } catch (const std::bad_alloc&) {
    Run.ErrorCode = msgOutOfMemory;
    DisplayMessage("Insuffient memory while reading " + FileName, 0, true);
    return false;
  }
  if (!parsed) {
    ShowIOError(code);
    Run.LastOfferedError = msgUnexpectedIOError;
    return false;
  }

  // The file is sound: it replaces (or, merging, joins) the document. An
  // export carries only part of a document: what it does not carry (plots,
  // diagram, Modules, string constants, comments, protection, the lookup
  // tabs) must not stay behind from the document it replaces.
  if (!Merge) {
    ResetWorkspace();
    Plots.Reset();  // the plots point into the tables
    Tables.Reset();
    if (PlotDocumentHooks().PlotsReplaced) PlotDocumentHooks().PlotsReplaced();
  }
  if (Merge) {
    std::string current = EquationEditor().Text();
    if (!current.empty() && current.back() != '\n') current += "\r\n";
    EquationEditor().SetText(current + d.Text);
  } else {
    EquationEditor().SetText(d.Text);
  }
  d.Units.RadiansPerAngleUnit = d.Units.AngleUnit == 1 ? 1.0L : d.Units.RadiansPerAngleUnit;
  Settings.UnitSystem = d.Units;
  SetRadiansPerAngleUnit(Settings.UnitSystem);
  Settings.StopCriteria = d.Stop;

  TProblemRec* main = Workspace.MainProblem;
  std::vector<int32_t> varOfNumber(d.Variables.size() + 1, 0);
  if (main) {
    const TCurrentProblemScope inMain(main);
    const int32_t savedError = Run.ErrorCode;
    if (!Merge) ClearProblemVariables(main);
    for (size_t i = 0; i < d.Variables.size(); ++i) {
      const TXptVariable& x = d.Variables[i];
      Run.ErrorCode = 0;
      CheckVariableName(x.Name);
      if (x.Name.empty() || Run.ErrorCode != 0) continue;  // no variable of that name can exist
      int n = FindVarIndex(x.Name);
      if (n == 0) {
        AddVariable(x.Name);
        if (Run.ErrorCode != 0) break;
        n = main->Model.VariableCount;
      }
      TVariableRec* v = main->Var(n);
      if (!v) continue;
      v->Value = x.Value;
      v->Guess = x.Guess;
      v->Lower = x.Lower;
      v->Upper = x.Upper;
      v->Units = x.Units;
      v->Format = x.Format;
      v->GuessLink = v->LowerLink = v->UpperLink = 0;
      v->DisplayStyle = 1;
      v->SavedValue = 0;
      varOfNumber[i + 1] = n;
    }
    Run.ErrorCode = savedError;
  }
  ApplyMinMax(d.MinMax, varOfNumber);
  BuildParametricTable(d.Parametric, varOfNumber);
  BuildLookupTable(d.Lookup);
  if (!Merge) {
    // An export holds no comments: one empty comment per variable and one more.
    const int32_t k = main ? main->Model.VariableCount : 0;
    Workspace.VariableComments.assign(static_cast<size_t>(k) + 1, std::string());
    if (DocumentHooks().ReportTextReplaced) DocumentHooks().ReportTextReplaced();
    if (DocumentHooks().EquationStylesReplaced) DocumentHooks().EquationStylesReplaced();
    DiagramReplaced();
  }
  Workspace.Compiled = false;
  Workspace.DocumentSaved = false;
  return true;
}

}  // namespace kov
