#include "solver/TableFunctions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "core/BuiltinFunctions.h"
#include "core/CodeWords.h"
#include "core/CompileStats.h"
#include "core/CoreHooks.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/Rounding.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "solver/BuiltinFns.h"
#include "solver/Evaluate.h"
#include "solver/Interpolate2D.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"
#include "solver/SpecialFns.h"
#include "tables/LookupFileIO.h"
#include "tables/LookupFiles.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "units/UnitsHooks.h"
#include "core/StateRegistry.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

constexpr int LookupHelp = 8;
constexpr int ParametricHelp = 6;
constexpr int TableValueHelp = 124;

bool IsBlankCell(Extended v) { return v > CellValueLimit; }

// Row, column and table numbers taken from values: beyond this, the limit.
constexpr int32_t TableNumberLimit = 2000000000;

int32_t TruncToInt(Extended v) {
  if (!(std::fabs(v) < TableNumberLimit)) return v > 0 ? TableNumberLimit : -TableNumberLimit;
  return static_cast<int32_t>(std::trunc(v));
}

TTableForm* FormOf(int32_t kind) { return Tables.TableForms[static_cast<size_t>(kind)].get(); }

std::string IntText(Extended v) { return FormatNumber(v, MakeFormat(fkAutomatic, 6)); }

// The equation's text as messages show it (without the "~" of a volatile
// equation).
std::string EquationTextForMessage(const TEquationRec* e) {
  if (!e) return "";
  std::string t = e->Text;
  if (!t.empty() && t[0] == '~') t.erase(0, 1);
  return t;
}

// The size of tab Tab of the form of Kind, made its current table (the
// current table's counts are the kind's working ones).
void MakeTabCurrent(TTableForm& form, int32_t kind, int32_t tab, int32_t& rows, int32_t& cols) {
  form.MultipleTableRowsCols(tab, rows, cols);
  if (tab == form.TableNo) {
    rows = Tables.TableRows[kind];
    cols = Tables.TableCols[kind];
    return;
  }
  form.TabIndex = tab - 1;
  form.TabControl1Change();
}

bool InRoutineStatement(const TEquationRec* e) { return e && Workspace.CurrentRoutine > 0; }

// A routine statement whose text begins with "LOOKUP(": its left side is a
// Lookup cell, which may be blank or of either kind.
bool IsLookupAssignmentText(const TEquationRec* e) {
  if (!e) return false;
  const std::string t = UpperCase1252(EquationTextForMessage(e));
  return t.rfind("LOOKUP(", 0) == 0;
}

// An equation outside Functions and Procedures whose left side is a Lookup
// cell: it writes the cell, and a blank cell on its left reads as 0.
bool IsCellWriter(const TEquationRec* e) { return !InRoutineStatement(e) && IsLookupCellWriter(e); }

bool SecondWordIsOperand(const TEquationRec* e) {
  return e && e->Code.size() >= 2 && e->Code[1] < 0;
}

// The text a string operand stands for: the string constant of its index.
bool StringOperandText(Extended v, std::string& text) {
  const int32_t i = RoundHalfEvenWithin(v, TableNumberLimit);
  if (i < 1 || i > Workspace.StringConstants.Count()) return false;
  text = GetStringConstant(i);
  return true;
}

// The value of the string variable called Name: a local of the routine being
// evaluated, else a variable of the current problem. False when undefined.
bool StringVariableValue(const std::string& name, int32_t routine, Extended& value) {
  if (routine > 0) {
    if (CoreHooks().StringVarLookup && CoreHooks().StringVarLookup(name, routine, value))
      return value != NotDefinedValue;
    return false;
  }
  TProblemRec* p = Workspace.CurrentProblem;
  const int n = p && CoreHooks().FindVariable ? CoreHooks().FindVariable(name) : 0;
  const TVariableRec* var = p ? p->Var(n) : nullptr;
  if (!var) return false;
  value = var->Value;
  return value != NotDefinedValue;
}

// A column operand of the statistics and TABLEVALUE: 8000 + i the name given
// as string constant i; 12000 + i the name held by the string variable whose
// name is string constant i; otherwise a number. False with error 321 for an
// undefined variable.
bool DecodeColumnOperand(Extended v, int32_t routine, std::string& name, int32_t& number) {
  const int32_t c = RoundHalfEvenWithin(v, TableNumberLimit);
  name.clear();
  number = 0;
  if (c > StringColumnBase && c <= StringVariableColumnBase) {
    name = GetStringConstant(c - StringColumnBase);
    return true;
  }
  if (c > StringVariableColumnBase && c < TableVariableBase + 1000000) {
    const std::string varName = GetStringConstant(c - StringVariableColumnBase);
    Extended value = 0;
    if (!StringVariableValue(varName, routine, value) || !StringOperandText(value, name)) {
      SetMessageParam(1, varName);
      Run.ErrorCode = msgNotDefinedYet;
      return false;
    }
    return true;
  }
  number = TruncToInt(v);
  return true;
}

// ---- Cells of a target ------------------------------------------------------------

// The window kind of a target that is no file: the Parametric table when the
// table argument named it, else the Lookup table window.
int32_t TargetKind(const TTableTarget& t) { return t.Parametric ? tkParametric : tkLookup; }
const char* TargetKindWord(const TTableTarget& t) { return t.Parametric ? "Parametric" : "Lookup"; }

TTableColumn* TabColumn(const TTableTarget& t, int32_t col) {
  TTableForm* f = FormOf(TargetKind(t));
  return f ? f->theDataLink(col) : nullptr;
}

// True when column Col of a resolved target holds texts: its cells are
// indices of strings, not numbers.
bool IsTextColumn(const TTableTarget& t, int32_t col) {
  if (t.File) {
    const TLookupColumnRec* c = t.File->Column(col);
    return c && c->IsString;
  }
  const TTableColumn* c = TabColumn(t, col);
  return c && (c->IsString || c->Format.Kind == fkString);
}

// Error 67 for a column of texts where numbers are needed, at its first
// filled row: a text's index must not be taken for a value.
bool RefuseTextColumn(const TTableTarget& t, int32_t col) {
  if (!IsTextColumn(t, col)) return false;
  int32_t row = 1;
  while (row < t.Rows && RawCell(t, row, col) > CellValueLimit) ++row;
  SetMessageParam(1, std::to_string(row));
  SetMessageParam(2, std::to_string(col));
  SetMessageParam(3, TargetKindWord(t));
  Run.ErrorCode = msgNonNumericTableCell;
  return true;
}

}  // namespace

bool ResolveTableArgument(Extended Value, TTableTarget& Target) {
  Target = TTableTarget{};
  int32_t ref = RoundHalfEvenWithin(Value, TableNumberLimit);
  if (std::abs(ref) > TableVariableBase) {
    // A table named by a string variable: its text names the table now.
    const int32_t n = std::abs(ref) - TableVariableBase;
    Extended v = NotDefinedValue;
    bool found = false;
    const int32_t routine = Workspace.CurrentRoutine;
    if (routine > 0 && ref > 0) {
      if (TRoutineRec* r = Routine(routine); r && n >= 0 && n < static_cast<int32_t>(r->Locals.size())) {
        v = r->Locals[static_cast<size_t>(n)].Value;
        found = true;
      }
    } else {
      TProblemRec* p = routine > 0 ? Workspace.MainProblem : Workspace.CurrentProblem;
      if (const TVariableRec* var = p ? p->Var(n) : nullptr) {
        v = var->Value;
        found = true;
      }
    }
    std::string name;
    if (!found || !StringOperandText(v, name)) {
      Run.ErrorCode = msgLookupTableMissing;
      Run.PendingHelpContext = LookupHelp;
      return false;
    }
    TLookupFileRec* file = nullptr;
    ref = FindLookupTable(name, file);
    // Only the table argument written as Parametric means that table: a
    // string's text "Parametric" names a lookup file of that name.
    if (ref == ParametricTableRef) ref = FindLookupTable(TrimRightText(name) + ".LKT", file);
    if (ref == 0) return false;
  }
  if (ref == ParametricTableRef) {
    // The table argument written as Parametric: the current table of the
    // Parametric table window.
    if (!FormOf(tkParametric)) {
      SetMessageParam(1, "Parametric");
      Run.PendingHelpContext = 6;
      Run.ErrorCode = msgTableMustExist;
      return false;
    }
    Target.Ref = ParametricTableRef;
    Target.Parametric = true;
    Target.Rows = Tables.TableRows[tkParametric];
    Target.Cols = Tables.TableCols[tkParametric];
    return true;
  }
  if (ref > 0) {
    TLookupFileRec* file = LookupFileByTag(ref);
    if (!file) {
      Run.ErrorCode = msgLookupTableMissing;
      Run.PendingHelpContext = LookupHelp;
      return false;
    }
    RefreshLookupFile(file);
    if (Run.ErrorCode > 0) return false;
    Target.Ref = ref;
    Target.File = file;
    Target.Rows = file->Rows;
    Target.Cols = file->Cols;
    return true;
  }
  TTableForm* form = FormOf(tkLookup);
  if (!form) {
    Run.ErrorCode = msgLookupTableMissing;
    Run.PendingHelpContext = LookupHelp;
    return false;
  }
  if (ref < 0) {
    const int32_t tab = -ref;
    if (tab > static_cast<int32_t>(Tables.TableLists[tkLookup].size())) {
      Run.ErrorCode = msgLookupTableMissing;
      Run.PendingHelpContext = LookupHelp;
      return false;
    }
    if (form->TableNo != tab) {
      form->TabIndex = tab - 1;
      form->TabControl1Change();
    }
  }
  Target.Ref = -form->TableNo;
  Target.Rows = Tables.TableRows[tkLookup];
  Target.Cols = Tables.TableCols[tkLookup];
  return true;
}

// For messages: a lookup file by its name (made the program's text here,
// where it leaves the file system's names), a table by its name.
std::string TableTargetName(const TTableTarget& Target) {
  if (Target.File) {
    const std::string& f = Target.File->FileName;
    const size_t slash = f.find_last_of("/\\");
    return NotedFileName(slash == std::string::npos ? f : f.substr(slash + 1));
  }
  TTableForm* form = FormOf(TargetKind(Target));
  return form ? form->TableName : "";
}

std::string TableColumnName(const TTableTarget& Target, int32_t Col) {
  if (Target.File) {
    const TLookupColumnRec* c = Target.File->Column(Col);
    return c ? c->Name : "";
  }
  std::string name;
  GetColumnHeaderName(TabColumn(Target, Col), name);
  return name;
}

Extended ColumnOperand(const TTableTarget& Target, Extended Operand, bool IsText) {
  if (!IsText) return Operand;
  return ColumnValueArgument(RoundHalfEvenWithin(Operand, TableNumberLimit), Target.File, Target.Ref);
}

Extended RawCell(const TTableTarget& Target, int32_t Row, int32_t Col) {
  if (Row < 1 || Row > Target.Rows) return BlankValue;
  if (Target.File) return Target.File->Value(Row, Col);
  const TTableColumn* c = TabColumn(Target, Col);
  if (!c || Row >= static_cast<int32_t>(c->Values.size())) return BlankValue;
  return c->Values[static_cast<size_t>(Row)];
}

Extended LookupCell(const TTableTarget& Target, int32_t Row, int32_t Col, int32_t Mode,
                    std::string& Text) {
  const TEquationRec* e = Solving.TableCallEquation;
  Extended v = BlankValue;
  if (Target.File) {
    const TLookupColumnRec* c = Target.File->Column(Col);
    if (!c) {
      Run.ErrorCode = msgLookupRowColumnMissing;
      return -999;
    }
    v = Target.File->Value(Row, Col);
    if (Mode == CellEmptiness) {
      // An empty cell of a text column is kept as the empty text: empty too.
      Run.ErrorCode = 0;
      const bool emptyText =
          c->IsString && !IsBlankCell(v) && GetStringConstant(RoundHalfEvenWithin(v, TableNumberLimit)).empty();
      return IsBlankCell(v) || emptyText ? 0 : 1;
    }
    if ((Mode == CellText) != (c->IsString != 0) && !IsBlankCell(v)) {
      Run.PendingHelpContext = 190;
      Run.ErrorCode = msgTableFormatMismatch;
      return -999;
    }
    if (c->IsString && !IsBlankCell(v)) Text = GetStringConstant(RoundHalfEvenWithin(v, TableNumberLimit));
  } else {
    TTableForm* form = FormOf(TargetKind(Target));
    if (!form) {
      Run.PendingHelpContext = LookupHelp;
      Run.ErrorCode = msgLookupTableMissing;
      return -999;
    }
    int32_t check = Mode == CellText ? 1 : 0;
    if (Mode == CellEmptiness || (InRoutineStatement(e) && IsLookupAssignmentText(e)) ||
        IsCellWriter(e))
      check = 2;
    uint8_t isInput = 0;
    const int32_t tab = Target.Parametric ? form->TableNo : -Target.Ref;
    v = form->GetMyCell(tab, Row, Col, Text, isInput, check);
    if (Mode == CellEmptiness) {
      // The cell's text is empty for a blank cell and for an empty text.
      const Extended r = Run.ErrorCode > 0 ? -1 : IsBlankCell(v) || Text.empty() ? 0 : 1;
      Run.ErrorCode = 0;
      return r;
    }
    if (Run.ErrorCode > 0) return -999;
  }
  if (IsBlankCell(v)) {
    if ((InRoutineStatement(e) && SecondWordIsOperand(e)) || IsCellWriter(e)) return 0;
    SetMessageParam(1, std::to_string(Row));
    SetMessageParam(2, std::to_string(Col));
    SetMessageParam(3, TargetKindWord(Target));
    Run.ErrorCode = msgNonNumericTableCell;
    return -999;
  }
  return v;
}

// ---- Line search ------------------------------------------------------------------

namespace {

template <class CellFn, class TextFn, class BlankFn>
Extended SearchLine(CellFn cell, TextFn isText, BlankFn onBlank, int32_t low, int32_t count, Extended x) {
  // Empty cells at the end of the line are no data.
  while (count > low && IsBlankCell(cell(count))) --count;
  if (count < low) return std::max<int32_t>(1, count);
  int32_t hi = count;
  // Within the data every cell the search meets must hold a number: an empty
  // one would enter the bisection as the blank marker, a text as its index,
  // and steer it wrongly.
  auto number = [&](int32_t i) {
    const Extended v = cell(i);
    if ((IsBlankCell(v) || isText(i)) && Run.ErrorCode <= 0) onBlank(i);
    return v;
  };
  Extended cl = number(low), ch = number(hi);
  if (Run.ErrorCode > 0) return -999;
  if ((x - cl) * (x - ch) > 0) return std::fabs(x - cl) <= std::fabs(x - ch) ? low : hi;
  while (hi - low > 1) {
    const int32_t mid = (low + hi) / 2;
    const Extended cm = number(mid);
    if (Run.ErrorCode > 0) return -999;
    if ((x - cl) * (x - cm) <= 0) {
      hi = mid;
      ch = cm;
    } else {
      low = mid;
      cl = cm;
    }
  }
  if (std::fabs(ch - cl) < 1E-20L) return low;
  Extended r = low + (hi - low) * (x - cl) / (ch - cl);
  return std::clamp<Extended>(r, 1, count);
}

}  // namespace

// ---- Interpolation ----------------------------------------------------------------

namespace {

int32_t PointCount(int32_t kind) {
  const int32_t order = (kind - 1) % 3 + 1;  // 1 linear, 2 quadratic, 3 cubic
  return order + 1;
}

std::string TableLabel(const TTableTarget& t) {
  return (t.File ? "file " : "table ") + TableTargetName(t);
}

std::string AutomaticText(Extended x) { return FormatNumber(x, MakeFormat(fkAutomatic, 4)); }

// The last row whose X cell is filled: rows after it are not data.
int32_t DataRows(const TTableTarget& t, int32_t xCol) {
  int32_t rows = t.Rows;
  while (rows > 1 && IsBlankCell(RawCell(t, rows, xCol))) --rows;
  return rows;
}

}  // namespace

int32_t LookupBracket(const TTableTarget& Target, int32_t XCol, int32_t WantedCol, int32_t Kind,
                      Extended X) {
  const int32_t need = PointCount(Kind) + 1;
  int32_t first = 1, last = Target.Rows;
  if (last < 1) {
    Run.ErrorCode = msgLookupRowColumnMissing;
    return -1;
  }
  auto cell = [&](int32_t r) { return RawCell(Target, r, XCol); };
  while (last - first + 1 > need && IsBlankCell(cell(first))) ++first;
  if (cell(first) == X) return first;
  while (last - first + 1 > need && IsBlankCell(cell(last))) --last;
  if (cell(last) == X) return last;
  Extended cl = cell(first), ch = cell(last);
  int32_t low = first, high = last;
  if ((X - cl) * (X - ch) > 0) {
    // X beyond both ends (or a column that turns back): the first change of side.
    const bool above = X > cl;
    int32_t r = first + 1;
    while (r <= last && ((X > cell(r)) == above) && !IsBlankCell(cell(r))) ++r;
    if (r <= last && !IsBlankCell(cell(r))) {
      low = r - 1;
      high = r;
    } else {
      const int32_t end = std::fabs(cl - X) <= std::fabs(ch - X) ? first : last;
      SetMessageParam(1, TableColumnName(Target, WantedCol));
      SetMessageParam(2, TableLabel(Target));
      SetMessageParam(3, TableColumnName(Target, XCol));
      SetMessageParam(4, AutomaticText(X));
      AddWarning(MessageText(msgExtrapolationRequired), false);
      return end;
    }
  } else {
    while (high - low > 1) {
      const int32_t mid = (low + high) / 2;
      const Extended cm = cell(mid);
      if ((X - cl) * (X - cm) <= 0) high = mid;
      else {
        low = mid;
        cl = cm;
      }
    }
  }
  cl = cell(low);
  ch = cell(high);
  if (std::fabs(ch - cl) <= 1E-20L) return low;
  const Extended f = low + (high - low) * (X - cl) / (ch - cl);
  return std::clamp<int32_t>(static_cast<int32_t>(std::floor(f)), low, high);
}

bool PolynomialCoefficients(int32_t N, const Extended* X, const Extended* Y, Extended* C) {
  // The master polynomial s(x) = prod (x - x_j), then for each point the
  // quotient s(x) / (x - x_j) by synthetic division, weighted by y_j / s'(x_j).
  std::vector<Extended> s(static_cast<size_t>(N) + 1, 0);
  for (int32_t i = 0; i < N; ++i) C[i] = 0;
  s[N] = 1;
  for (int32_t i = 0; i < N; ++i) {
    for (int32_t j = N - 1 - i; j < N; ++j) s[j] -= X[i] * s[j + 1];
  }
  for (int32_t j = 0; j < N; ++j) {
    Extended phi = N;
    for (int32_t k = N - 1; k >= 1; --k) phi = k * s[k] + X[j] * phi;
    if (phi == 0) {
      Run.ErrorCode = msgDivisionByZero;
      return false;
    }
    const Extended ff = Y[j] / phi;
    Extended b = 1;
    for (int32_t k = N - 1; k >= 0; --k) {
      C[k] += b * ff;
      b = s[k] + X[j] * b;
    }
  }
  return true;
}

Extended TableInterpolate(const TTableTarget& Target, int32_t Row, int32_t WantedCol, bool Invert,
                          Extended X, int32_t Kind, int32_t XCol) {
  const int32_t rows = DataRows(Target, XCol);
  const bool derivative = Kind >= 4;
  if ((Kind == 3 || Kind == 6) && rows < 5) {
    Kind = Kind == 3 ? 1 : 4;
    SetMessageParam(1, derivative ? "Differentiate" : "Interpolate");
    AddWarning(MessageText(msgLinearInterpolationUsed), false);
  }
  int32_t n = std::min(PointCount(Kind), rows);
  if (n < 2) {
    SetMessageParam(1, derivative ? "Differentiate" : "Interpolate");
    SetMessageParam(2, TableLabel(Target));
    Run.ErrorCode = msgLookupRowColumnMissing;
    return -999;
  }
  int32_t start;
  if (n == 2) start = Row >= rows ? rows - 1 : Row;
  else {
    start = std::max(1, Row - 1);
    if (start + n - 1 > rows) start = rows - n + 1;
  }
  start = std::max(1, start);
  Extended xs[4], ys[4];
  for (int32_t i = 0; i < n; ++i) {
    const int32_t r = start + i;
    xs[i] = RawCell(Target, r, XCol);
    ys[i] = RawCell(Target, r, WantedCol);
    if (IsBlankCell(ys[i]) || IsBlankCell(xs[i])) {
      SetMessageParam(1, TableColumnName(Target, WantedCol));
      SetMessageParam(2, TableColumnName(Target, XCol));
      SetMessageParam(3, IsBlankCell(xs[i]) ? std::string("?") : AutomaticText(xs[i]));
      SetMessageParam(4, TableLabel(Target));
      Run.ErrorCode = msgInterpolationDataMissing;
      return -999;
    }
  }
  // Two equal X values make the polynomial through the points undefined.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j)
      if (xs[i] == xs[j]) {
        SetMessageParam(1, TableColumnName(Target, XCol));
        SetMessageParam(2, TableTargetName(Target));
        SetMessageParam(3, AutomaticText(xs[i]));
        Run.ErrorCode = msgInterpolationDivision;
        return -999;
      }
  if (!derivative) {
    // Neville's scheme from the point nearest to X.
    Extended c[4], d[4];
    int32_t ns = 0;
    Extended dif = std::fabs(X - xs[0]);
    for (int32_t i = 0; i < n; ++i) {
      const Extended dift = std::fabs(X - xs[i]);
      if (dift < dif) {
        ns = i;
        dif = dift;
      }
      c[i] = d[i] = ys[i];
    }
    Extended y = ys[ns--];
    for (int32_t m = 1; m < n; ++m) {
      for (int32_t i = 0; i < n - m; ++i) {
        const Extended ho = xs[i] - X, hp = xs[i + m] - X;
        const Extended w = c[i + 1] - d[i];
        const Extended den = ho - hp;
        if (den == 0) {
          Run.ErrorCode = msgInterpolationDivision;
          return -999;
        }
        d[i] = hp * w / den;
        c[i] = ho * w / den;
      }
      y += 2 * (ns + 1) < n - m ? c[ns + 1] : d[ns--];
    }
    return y;
  }
  Extended cf[4];
  if (!PolynomialCoefficients(n, xs, ys, cf)) return -999;
  Extended r = 0, p = 1;
  for (int32_t i = 1; i < n; ++i) {
    r += i * cf[i] * p;
    p *= X;
  }
  if (Invert) {
    if (r == 0) {
      Run.ErrorCode = msgDivisionByZero;
      return -999;
    }
    r = 1 / r;
  }
  return r;
}

// ---- Statistics ---------------------------------------------------------------------

Extended ProbabilityBetween(Extended X1, Extended X2, Extended Mean, Extended Sigma) {
  const Extended k = Sigma * std::sqrt(2.0L);
  return 0.5L * (ErfSeries((X2 - Mean) / k) - ErfSeries((X1 - Mean) / k));
}

Extended TableColumnStatistic(int32_t Kind, int32_t TableNo, int32_t Column, int32_t FirstRow,
                              int32_t StatKind, int32_t LastRow) {
  TTableForm* form = FormOf(Kind);
  if (!form) return 0;
  if (TableNo > 0 && form->TableNo != TableNo) {
    form->TabIndex = TableNo - 1;
    form->TabControl1Change();
  }
  TTableColumn* col = form->theDataLink(Column);
  if (!col || col->IsString || col->Format.Kind == fkString) return 0;
  // During a Solve Table run the rows after the current run hold nothing yet.
  // The run being solved (the table state's, else the run state's).
  const int32_t run = Tables.TableRunNumber > 0 ? Tables.TableRunNumber : Run.TableRunNumber;
  const bool solving = Kind == tkParametric && run > 0;
  if (solving) LastRow = std::min(LastRow, run);
  Extended sum = 0, sumSq = 0;
  Extended lo = 1E999L, hi = -1E999L;
  int32_t count = 0;
  std::vector<Extended> values;
  for (int32_t r = FirstRow; r <= LastRow; ++r) {
    if (r >= static_cast<int32_t>(col->Values.size())) break;
    Extended v = col->Values[static_cast<size_t>(r)];
    if (IsBlankCell(v) && solving && r == run) {
      const TVariableRec* var =
          Workspace.MainProblem ? Workspace.MainProblem->Var(col->VarIndex) : nullptr;
      if (var) v = var->Value;
    }
    if (IsBlankCell(v)) continue;
    ++count;
    sum += v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    values.push_back(v);
  }
  switch (StatKind) {
    case 0: return sum;
    case 1: return count > 0 ? sum / count : sum;
    case 2: {
      if (count < 2) {
        AddWarning(MessageText(msgStdDevTooFewValues), false);
        return -999;
      }
      const Extended avg = sum / count;
      for (Extended v : values) sumSq += (v - avg) * (v - avg);
      return std::sqrt(sumSq / (count - 1));
    }
    case 3: return lo;
    default: return hi;
  }
}

// ---- The evaluator's handlers -------------------------------------------------------

namespace {

bool Need(TEvaluation& ev, int32_t entries) {
  if (ev.Top >= entries) return true;
  Run.ErrorCode = msgSyntaxErrorShort;
  ev.ReturnAt(-999);
  return false;
}

void Finish(TEvaluation& ev, int32_t slot, Extended r) {
  ev.Stack[slot] = r;
  ev.Top = slot;
}

bool Failed(TEvaluation& ev) {
  if (Run.ErrorCode <= 0) return false;
  ev.ReturnAt(-999);
  return true;
}

bool WarningsShown() { return Settings.Preferences.DisplayWarningsPref != 0; }

// Code 244: LOOKUP, LOOKUP$, LOOKUPCELLEMPTY.
void LookupStep(TEvaluation& ev, int32_t) {
  Solving.TableCallEquation = ev.Equation;
  if (!Need(ev, 5)) return;
  Extended* S = ev.Stack;
  const int32_t slot = ev.Top - 4;
  const int32_t mode = RoundHalfEvenWithin(S[slot], TableNumberLimit);
  TTableTarget t;
  if (!ResolveTableArgument(S[slot + 1], t)) {
    ev.ReturnAt(-999);
    return;
  }
  const Extended rowArg = S[slot + 2];
  Extended colArg = S[slot + 3];
  if (S[slot + 4] > 0) {
    colArg = ColumnOperand(t, colArg, true);
    if (Failed(ev)) return;
  }
  int32_t row = TruncToInt(rowArg), col = TruncToInt(colArg);
  if (t.Rows < 1) {  // a table without rows has no cell to read
    Run.ErrorCode = msgLookupRowColumnMissing;
    ev.ReturnAt(-999);
    return;
  }
  const std::string eqText = EquationTextForMessage(ev.Equation);
  if (row < 1 || row > t.Rows) {
    const bool above = row > t.Rows;
    const int32_t asked = row;
    row = above ? t.Rows : 1;
    const bool skip = above && ev.Routine > 0 && SecondWordIsOperand(ev.Equation);
    if (Run.ErrorCode <= 0 && WarningsShown() && !skip) {
      SetMessageParam(1, std::to_string(asked));
      SetMessageParam(2, TargetKindWord(t));
      SetMessageParam(3, eqText);
      AddWarning(MessageText(msgLookupRowOutside), false);
    }
  }
  if (col < 1 && WarningsShown()) {
    SetMessageParam(1, std::to_string(col));
    SetMessageParam(2, TargetKindWord(t));
    Run.ErrorText = MessageText(msgColumnOutsideTable);
    Run.ErrorCode = msgColumnOutsideTable;
    ev.ReturnAt(-999);
    return;
  }
  if (col > t.Cols && t.Cols >= 1) {
    if (Run.ErrorCode <= 0 && WarningsShown()) {
      SetMessageParam(1, std::to_string(col));
      SetMessageParam(2, TargetKindWord(t));
      AddWarning(MessageText(msgColumnOutsideTable), false);
    }
    col = t.Cols;
  }
  std::string text;
  Extended v = LookupCell(t, row, col, mode, text);
  if (mode == CellNumber && Run.ErrorCode <= 0) {
    // Fractional row and column interpolate between the neighbouring cells.
    Extended a = v;
    const Extended fc = colArg - col, fr = rowArg - row;
    if (fc > 1E-9L && col + 1 <= t.Cols) a = v + (LookupCell(t, row, col + 1, mode, text) - v) * fc;
    if (fr > 1E-9L && row + 1 <= t.Rows && Run.ErrorCode <= 0) {
      const Extended v2 = LookupCell(t, row + 1, col, mode, text);
      Extended b = v2;
      if (fc > 1E-9L && col + 1 <= t.Cols)
        b = v2 + (LookupCell(t, row + 1, col + 1, mode, text) - v2) * fc;
      a = a + (b - a) * fr;
    }
    v = a;
  }
  const TEquationRec* e = ev.Equation;
  auto& cell = Solving.LookupAssignCell;
  if (e && (cell.Equation != e || cell.Evaluation != e->EvaluationCount)) {
    cell.Equation = e;
    cell.Evaluation = e->EvaluationCount;
    cell.Ref = t.Ref;
    cell.Row = TruncToInt(rowArg);
    cell.Col = TruncToInt(colArg);
    cell.Value = v;
    cell.Valid = !t.File && !t.Parametric && mode == CellNumber;
  }
  Finish(ev, slot, v);
}

// Codes 245 and 246: the position along a row (LOOKUPCOL) or a column
// (LOOKUPROW) at which the cells reach a value.
void LineSearchStep(TEvaluation& ev, int32_t code) {
  Solving.TableCallEquation = ev.Equation;
  const bool byRow = code == fwLookupRow;
  if (!Need(ev, byRow ? 5 : 4)) return;
  Extended* S = ev.Stack;
  const int32_t slot = ev.Top - (byRow ? 4 : 3);
  const int32_t sub = RoundHalfEvenWithin(S[slot], TableNumberLimit);
  TTableTarget t;
  if (!ResolveTableArgument(S[slot + 1], t)) {
    ev.ReturnAt(-999);
    return;
  }
  Extended lineArg = S[slot + 2];
  if (byRow && S[slot + 3] > 0) {
    lineArg = ColumnOperand(t, lineArg, true);
    if (Failed(ev)) return;
  }
  const int32_t line = TruncToInt(lineArg);
  const Extended x = S[ev.Top];
  const int32_t count = byRow ? t.Rows : t.Cols;
  if (line < 1 || line > (byRow ? t.Cols : t.Rows)) {
    Run.ErrorCode = msgLookupRowColumnMissing;
    ev.ReturnAt(-999);
    return;
  }
  auto cell = [&](int32_t i) { return byRow ? RawCell(t, i, line) : RawCell(t, line, i); };
  if (byRow && sub == lkLookupTextRow) {
    std::string wanted;
    StringOperandText(x, wanted);
    // Only a column of texts holds strings: a number there is no text's index.
    for (int32_t r = 1; r <= count && IsTextColumn(t, line); ++r) {
      const Extended c = cell(r);
      std::string have;
      if (!IsBlankCell(c) && StringOperandText(c, have) && have == wanted) {
        Finish(ev, slot, r);
        return;
      }
    }
    SetMessageParam(1, wanted);
    SetMessageParam(2, std::to_string(line));
    SetMessageParam(3, TableTargetName(t));
    Run.ErrorCode = msgStringNotInColumn;
    Finish(ev, slot, -999);
    return;
  }
  const int32_t low = sub == 3 ? 2 : 1;
  auto onBlank = [&](int32_t i) {
    SetMessageParam(1, std::to_string(byRow ? i : line));
    SetMessageParam(2, std::to_string(byRow ? line : i));
    SetMessageParam(3, TargetKindWord(t));
    Run.ErrorCode = msgNonNumericTableCell;
  };
  auto isText = [&](int32_t i) { return IsTextColumn(t, byRow ? line : i); };
  Finish(ev, slot, SearchLine(cell, isText, onBlank, low, count, x));
}

// Code 241: INTERPOLATE, INTERPOLATE1..3, DIFFERENTIATE, DIFFERENTIATE1, 2.
void InterpolateStep(TEvaluation& ev, int32_t) {
  Solving.TableCallEquation = ev.Equation;
  if (!Need(ev, 6)) return;
  Extended* S = ev.Stack;
  const int32_t slot = ev.Top - 5;
  const int32_t kind = RoundHalfEvenWithin(S[slot], TableNumberLimit);
  TTableTarget t;
  if (!ResolveTableArgument(S[slot + 1], t)) {
    ev.ReturnAt(-999);
    return;
  }
  const Extended wanted = ColumnOperand(t, S[slot + 2], true);
  if (Failed(ev)) return;
  const Extended xCol = ColumnOperand(t, S[slot + 3], true);
  if (Failed(ev)) return;
  const bool invert = S[slot + 4] < 0;
  const Extended x = S[slot + 5];
  const int32_t w = TruncToInt(wanted), xc = TruncToInt(xCol);
  if (xc < 1 || xc > t.Cols || w < 1 || w > t.Cols) {
    Run.ErrorCode = msgLookupRowColumnMissing;
    ev.ReturnAt(-999);
    return;
  }
  if (RefuseTextColumn(t, xc) || RefuseTextColumn(t, w)) {
    ev.ReturnAt(-999);
    return;
  }
  const int32_t row = LookupBracket(t, xc, w, kind, x);
  if (row < 0 || Failed(ev)) {
    ev.ReturnAt(-999);
    return;
  }
  Finish(ev, slot, TableInterpolate(t, row, w, invert, x, kind, xc));
}

// The matrix form: the table's first row (from its second column on) holds
// the x values, its first column (from its second row on) the y values, and
// the cells between them z(x, y); z at (X, Y) is interpolated bilinearly in
// the cell that holds the point, or extrapolated from the edge cell with a
// warning. The headers must rise or fall throughout.
void Interpolate2DMatrix(TEvaluation& ev, int32_t slot, const TTableTarget& t, Extended atX, Extended atY) {
  const std::string name = "Interpolate2DM";
  if (t.Rows < 3 || t.Cols < 3) {
    SetMessageParam(1, "4");
    SetMessageParam(2, name);
    Run.PendingHelpContext = 519;
    Run.ErrorCode = msgMinimumPoints;
    ev.ReturnAt(-999);
    return;
  }
  auto fail = [&](const std::string& text) {
    Run.ErrorText = text;
    Run.PendingHelpContext = 519;
    Run.ErrorCode = msgTextInErrorText;
    ev.ReturnAt(-999);
  };
  for (int32_t c = 1; c <= t.Cols; ++c)
    if (RefuseTextColumn(t, c)) {
      ev.ReturnAt(-999);
      return;
    }
  // The header cell k (1-based among the headers) of the row (byRow) or the column.
  auto header = [&](bool byRow, int32_t k) { return byRow ? RawCell(t, 1, k + 1) : RawCell(t, k + 1, 1); };
  // The first header of the interval that holds v (the edge interval outside).
  auto bracket = [&](bool byRow, Extended v, int32_t& k) -> bool {
    const int32_t n = byRow ? t.Cols - 1 : t.Rows - 1;
    const Extended first = header(byRow, 1), second = header(byRow, 2);
    const bool rising = second > first;
    for (int32_t i = 1; i <= n; ++i) {
      const Extended h = header(byRow, i);
      if (IsBlankCell(h) || (i > 1 && (h > header(byRow, i - 1)) != rising) || h == header(byRow, i > 1 ? i - 1 : 2)) {
        fail("The " + std::string(byRow ? "first row" : "first column") + " of " + TableLabel(t) +
             " must hold values that rise or fall throughout for " + name + ".");
        return false;
      }
    }
    k = 1;
    while (k < n - 1 && (rising ? v > header(byRow, k + 1) : v < header(byRow, k + 1))) ++k;
    const Extended lo = header(byRow, 1), hi = header(byRow, n);
    const bool outside = rising ? (v < lo || v > hi) : (v > lo || v < hi);
    if (outside) {
      SetMessageParam(1, name);
      SetMessageParam(2, TableLabel(t));
      SetMessageParam(3, byRow ? "x" : "y");
      SetMessageParam(4, AutomaticText(v));
      AddWarning(MessageText(msgExtrapolationRequired), false);
    }
    return true;
  };
  int32_t i = 0, j = 0;
  if (!bracket(true, atX, i) || !bracket(false, atY, j)) return;
  const Extended x0 = header(true, i), x1 = header(true, i + 1);
  const Extended y0 = header(false, j), y1 = header(false, j + 1);
  Extended z[2][2];
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b) {
      z[a][b] = RawCell(t, j + 1 + b, i + 1 + a);
      if (IsBlankCell(z[a][b])) {
        fail("Cell (" + std::to_string(j + 1 + b) + ", " + std::to_string(i + 1 + a) + ") of " + TableLabel(t) +
             " is empty: " + name + " needs it.");
        return;
      }
    }
  const Extended u = (atX - x0) / (x1 - x0), w = (atY - y0) / (y1 - y0);
  Finish(ev, slot, (1 - u) * (1 - w) * z[0][0] + u * (1 - w) * z[1][0] + (1 - u) * w * z[0][1] + u * w * z[1][1]);
}

// Code 242: INTERPOLATE2D, and with sub-code 2 its matrix form, whose
// operands fill the same ten places (the table, X and Y where the scattered
// form has its table, x value and y value).
void Interpolate2DStep(TEvaluation& ev, int32_t) {
  Solving.TableCallEquation = ev.Equation;
  if (!Need(ev, 10)) return;
  Extended* S = ev.Stack;
  const int32_t slot = ev.Top - 9;
  if (RoundHalfEvenWithin(S[slot], TableNumberLimit) == i2Interpolate2DMatrix) {
    TTableTarget t;
    if (!ResolveTableArgument(S[slot + 1], t)) {
      ev.ReturnAt(-999);
      return;
    }
    Interpolate2DMatrix(ev, slot, t, S[slot + 7], S[slot + 8]);
    return;
  }
  const int32_t n = RoundHalfEvenWithin(S[slot + 9], TableNumberLimit);
  const Extended atY = S[slot + 8], atX = S[slot + 7];
  const int32_t yPos = RoundHalfEvenWithin(S[slot + 6], TableNumberLimit), xPos = RoundHalfEvenWithin(S[slot + 5], TableNumberLimit);
  TTableTarget t;
  if (!ResolveTableArgument(S[slot + 1], t)) {
    ev.ReturnAt(-999);
    return;
  }
  int32_t cols[3];
  for (int k = 0; k < 3; ++k) {
    cols[k] = TruncToInt(ColumnOperand(t, S[slot + 2 + k], true));
    if (Failed(ev)) return;
  }
  if (xPos < 1 || xPos > 3 || yPos < 1 || yPos > 3 || xPos == yPos) {
    Run.ErrorCode = msgSyntaxErrorShort;
    ev.ReturnAt(-999);
    return;
  }
  const int32_t zPos = 6 - xPos - yPos;
  const int32_t xc = cols[xPos - 1], yc = cols[yPos - 1], zc = cols[zPos - 1];
  // Names given through string variables are first known here: the same
  // column twice is refused as it is when the names are written.
  if (xc == yc || xc == zc || yc == zc) {
    SetMessageParam(1, "Interpolate2D");
    Run.ErrorCode = msgThreeColumnNames;
    Finish(ev, slot, -999);
    return;
  }
  for (int32_t c : {xc, yc, zc}) {
    const bool exists = t.File ? t.File->Column(c) != nullptr : TabColumn(t, c) != nullptr;
    if (!exists) {
      SetMessageParam(1, std::to_string(c));
      SetMessageParam(2, TableTargetName(t));
      Run.ErrorCode = msgColumnOutsideTable;
      Finish(ev, slot, -999);
      return;
    }
    if (RefuseTextColumn(t, c)) {
      ev.ReturnAt(-999);
      return;
    }
  }
  TScatteredData d;
  d.XName = TableColumnName(t, xc);
  d.YName = TableColumnName(t, yc);
  for (int32_t r = 1; r <= t.Rows; ++r) {
    d.X.push_back(RawCell(t, r, xc));
    d.Y.push_back(RawCell(t, r, yc));
    d.Z.push_back(RawCell(t, r, zc));
  }
  Finish(ev, slot, Interpolate2DPoints(d, n, atX, atY));
}

// The tab of a window kind whose caption is Name (1-based), 0 when none.
int32_t TabNumber(int32_t kind, const std::string& name) {
  TTableForm* form = FormOf(kind);
  if (!form) return 0;
  return form->FindTab(TrimText(name)) + 1;
}

// The tab a table statistic names (the current one when the name is empty)
// made current, and its column by name or number: false with the error set.
bool FindTabColumn(TTableForm& form, int32_t kind, const std::string& tableName,
                   const std::string& colName, int32_t& tab, int32_t& colNo, int32_t& rows) {
  tab = form.TableNo;
  if (!TrimText(tableName).empty()) {
    tab = TabNumber(kind, tableName);
    if (tab == 0) {
      SetMessageParam(1, tableName);
      Run.ErrorCode = kind == tkParametric ? msgParametricTableNotExist : msgLookupTableNotExist;
      return false;
    }
  }
  int32_t cols = 0;
  MakeTabCurrent(form, kind, tab, rows, cols);
  const std::string want = UpperCase1252(TrimText(colName));
  if (!want.empty()) {
    colNo = 0;
    for (int32_t c = 1; c <= cols && colNo == 0; ++c) {
      std::string h;
      GetColumnHeaderName(form.theDataLink(c), h);
      if (UpperCase1252(TrimText(h)) == want) colNo = c;
    }
  }
  if (colNo < 1 || colNo > cols) {
    std::string caption;
    GetTableKindCaption(kind, caption);
    SetMessageParam(1, colName.empty() ? std::to_string(colNo) : colName);
    SetMessageParam(2, " " + caption + (TrimText(tableName).empty() ? "" : " " + tableName));
    Run.ErrorCode = msgColumnOutsideTable;
    return false;
  }
  return true;
}

// Code 243: column statistics and PROBABILITY.
void StatisticStep(TEvaluation& ev, int32_t) {
  Solving.TableCallEquation = ev.Equation;
  if (!Need(ev, 5)) return;
  Extended* S = ev.Stack;
  const int32_t slot = ev.Top - 4;
  const int32_t sub = RoundHalfEvenWithin(S[slot], TableNumberLimit);
  if (sub == ssProbability) {
    // The normal distribution has no meaning without a positive standard
    // deviation: the formula would give a negative probability or 0/0.
    if (!(S[slot + 4] > 0)) {
      SetMessageParam(1, "Probability");
      Run.ErrorCode = msgArgumentOutOfRange;
      ev.ReturnAt(-999);
      return;
    }
    Finish(ev, slot, ProbabilityBetween(S[slot + 1], S[slot + 2], S[slot + 3], S[slot + 4]));
    return;
  }
  static const int32_t KindOf[11] = {0, 1, 1, 2, 2, 1, 2, 1, 1, 2, 2};
  static const int32_t StatOf[11] = {0, 0, 1, 0, 1, 2, 2, 3, 4, 3, 4};
  if (sub < 1 || sub > 10) {
    Finish(ev, slot, sub);
    return;
  }
  const int32_t kind = KindOf[sub], stat = StatOf[sub];
  std::string tableName;
  StringOperandText(S[slot + 1], tableName);
  std::string colName;
  int32_t colNo = 0;
  if (!DecodeColumnOperand(S[slot + 2], ev.Routine, colName, colNo)) {
    ev.ReturnAt(-999);
    return;
  }
  int32_t first = TruncToInt(S[slot + 3]), last = TruncToInt(S[slot + 4]);
  if (first > last) std::swap(first, last);
  if (kind == tkLookup && TabNumber(tkLookup, tableName) == 0) {
    // A name that is no tab of the Lookup window may be a lookup file.
    const int32_t saved = Run.ErrorCode;
    TLookupFileRec* file = nullptr;
    const int32_t ref = FindLookupTable(tableName, file);
    if (ref > 0 && file) {
      Finish(ev, slot, LookupFileStatistic(file, stat, colName, colNo, first, last));
      return;
    }
    if (Run.ErrorCode == msgLookupTableNotFound) Run.ErrorCode = saved;
    if (Failed(ev)) return;
  }
  TTableForm* form = FormOf(kind);
  const char* kindName = kind == tkParametric ? "Parametric" : "Lookup";
  if (!form) {
    SetMessageParam(1, kindName);
    Run.PendingHelpContext = kind == tkParametric ? ParametricHelp : LookupHelp;
    Run.ErrorCode = msgTableMustExist;
    ev.ReturnAt(-999);
    return;
  }
  int32_t tab = 0, rows = 0;
  if (!FindTabColumn(*form, kind, tableName, colName, tab, colNo, rows)) {
    ev.ReturnAt(-999);
    return;
  }
  first = std::clamp(first, 1, std::max(1, rows));
  last = std::min(last, rows);
  Finish(ev, slot, TableColumnStatistic(kind, tab, colNo, first, stat, last));
}

// The column TABLEVALUE names: by its header (a string, compared without
// case) or by its number; 0 when no column of that name exists. ColName is
// the name asked for (empty for a number).
int32_t TableValueColumn(TTableForm& form, int32_t cols, Extended word, int32_t routine, std::string& colName) {
  int32_t number = 0;
  // A name held by a string variable is read as the same name written.
  if (!DecodeColumnOperand(word, routine, colName, number)) return 0;
  if (colName.empty()) return number;
  const std::string want = UpperCase1252(TrimText(colName));
  for (int32_t k = 1; k <= cols; ++k) {
    std::string h;
    GetColumnHeaderName(form.theDataLink(k), h);
    if (UpperCase1252(TrimText(h)) == want) return k;
  }
  return 0;
}

// Code 252: TABLEVALUE(table, row, column) of a Parametric table.
void TableValueStep(TEvaluation& ev, int32_t) {
  Solving.TableCallEquation = ev.Equation;
  if (!Need(ev, 3)) return;
  Extended* S = ev.Stack;
  const int32_t slot = ev.Top - 2;
  TTableForm* form = FormOf(tkParametric);
  std::string name;
  if (!form || !StringOperandText(S[slot], name)) {
    SetMessageParam(1, "Parametric");
    Run.PendingHelpContext = ParametricHelp;
    Run.ErrorCode = msgTableMustExist;
    ev.ReturnAt(-999);
    return;
  }
  const int32_t tab = TabNumber(tkParametric, name);
  if (tab == 0) {
    SetMessageParam(1, name);
    Run.ErrorCode = msgParametricTableNotExist;
    ev.ReturnAt(-999);
    return;
  }
  int32_t rows = 0, cols = 0;
  MakeTabCurrent(*form, tkParametric, tab, rows, cols);
  std::string colName;
  const int32_t col = TableValueColumn(*form, cols, S[slot + 2], ev.Routine, colName);
  if (Run.ErrorCode > 0) {
    ev.ReturnAt(-999);
    return;
  }
  if (col < 1 || col > cols) {
    SetMessageParam(1, colName.empty() ? IntText(S[slot + 2]) : "'" + colName + "'");
    Run.ErrorCode = msgTableValueColumn;
    ev.ReturnAt(-999);
    return;
  }
  const int32_t row = TruncToInt(S[slot + 1]);
  if (row < 1 || row > rows) {
    Run.PendingHelpContext = TableValueHelp;
    Run.ErrorCode = msgTableValueRow;
    ev.ReturnAt(-999);
    return;
  }
  std::string text;
  uint8_t isInput = 0;
  const Extended v = form->GetMyCell(tab, row, col, text, isInput, 2);
  if (Run.ErrorCode > 0) {
    ev.ReturnAt(-999);
    return;
  }
  if (IsBlankCell(v)) {
    Run.PendingHelpContext = TableValueHelp;
    Run.ErrorCode = msgTableValueBlankCell;
    ev.ReturnAt(-999);
    return;
  }
  Finish(ev, slot, v);
}

// The name operand of NLOOKUPROWS, NLOOKUPCOLUMNS and LOOKUPCOLNAME$: a
// string index (12001 above it for a name given through a variable).
bool TableNameOperand(Extended v, std::string& name) {
  int32_t i = RoundHalfEvenWithin(v, TableNumberLimit);
  if (i > TableVariableBase) i -= TableVariableBase;
  if (i < 1 || i > Workspace.StringConstants.Count()) {
    Run.ErrorCode = msgTableSizeArgument;
    return false;
  }
  // As written: a tab is found whatever the case, but a lookup file not read
  // yet is looked for on a file system that tells case apart.
  name = TrimText(GetStringConstant(i));
  return true;
}

// A lookup file by name for the size and name functions: a name found
// nowhere is no error (the result is then 0), but a file that is there and
// cannot be read reports why, as the lookup functions do.
TLookupFileRec* QuietLookupFile(const std::string& name) {
  const int32_t saved = Run.ErrorCode;
  TLookupFileRec* file = nullptr;
  const int32_t ref = FindLookupTable(name, file);
  if (ref <= 0 || !file) {
    if (Run.ErrorCode == msgLookupTableNotFound) Run.ErrorCode = saved;
    return nullptr;
  }
  return file;
}

// The lines of the text file Name for NFileRows: 0 when there is no such
// file. Only a regular file within the lookup-file size limit is read (a
// device or a named pipe could be read for ever); anything else is an error
// with its message, and the result is then -1.
int32_t CountFileLines(const std::string& name) {
  std::vector<uint8_t> bytes;
  int io = 0;
  if (LoadLookupFileBytes(name, bytes, io)) {
    int32_t n = 0;
    for (uint8_t b : bytes) n += b == '\n';
    if (!bytes.empty() && bytes.back() != '\n') ++n;  // a last line without its end
    return n;
  }
  if (io == 2) return 0;
  SetMessageParam(1, NotedFileName(name));
  if (io == LookupFileTooLargeCode) {
    SetMessageParam(2, std::to_string(MaxLookupFileBytes >> 20));
    Run.ErrorCode = msgFileTooLargeToRead;
  } else if (const std::string kind = NonRegularFileKind(name); !kind.empty()) {
    SetMessageParam(2, kind);
    Run.ErrorCode = msgNotRegularFile;
  }
  // A file that cannot be read ends the count before its first line.
  return Run.ErrorCode > 0 ? -1 : 0;
}

// Code 247: the table-size members.
bool TableSizeFunction(TEvaluation& ev, const TBuiltinFunction& f, const Extended* a, int32_t,
                       Extended& r) {
  Solving.TableCallEquation = ev.Equation;
  switch (f.SubCode) {
    case osNLookupRows:
    case osNLookupColumns: {
      std::string name;
      if (!TableNameOperand(a[0], name)) {
        ev.ReturnAt(-999);
        return false;
      }
      const bool rows = f.SubCode == osNLookupRows;
      r = 0;
      if (TTableForm* form = FormOf(tkLookup)) {
        const int32_t tab = form->FindTab(name) + 1;
        if (tab > 0) {
          int32_t nr = 0, nc = 0;
          form->MultipleTableRowsCols(tab, nr, nc);
          if (tab == form->TableNo) {
            nr = Tables.TableRows[tkLookup];
            nc = Tables.TableCols[tkLookup];
          }
          r = rows ? nr : nc;
          return true;
        }
      }
      if (TLookupFileRec* file = QuietLookupFile(name)) r = rows ? file->Rows : file->Cols;
      if (Run.ErrorCode <= 0) return true;
      ev.ReturnAt(-999);
      return false;
    }
    case osNArrayColumns:
      r = FormOf(tkArrays) ? Tables.TableCols[tkArrays] : 0;
      return true;
    case osNArrayRows:
      r = FormOf(tkArrays) ? Tables.TableRows[tkArrays] : 0;
      return true;
    case osNFileRows: {
      std::string name;
      r = StringOperandText(a[0], name) ? CountFileLines(TextFileName(name)) : 0;
      if (Run.ErrorCode <= 0) return true;
      ev.ReturnAt(-999);
      return false;
    }
    default:
      return false;
  }
}

// Code 249, sub-code 6: LOOKUPCOLNAME$(table, column).
bool LookupColumnNameFunction(TEvaluation& ev, const TBuiltinFunction&, const Extended* a, int32_t,
                              Extended& r) {
  Solving.TableCallEquation = ev.Equation;
  std::string name;
  if (!TableNameOperand(a[0], name)) {
    ev.ReturnAt(-999);
    return false;
  }
  const int32_t col = TruncToInt(a[1]);
  r = 0;
  if (TTableForm* form = FormOf(tkLookup)) {
    const int32_t tab = form->FindTab(name) + 1;
    if (tab > 0) {
      int32_t nr = 0, nc = 0;
      form->MultipleTableRowsCols(tab, nr, nc);
      if (tab == form->TableNo) nc = Tables.TableCols[tkLookup];
      const std::string text = UpperCase1252(EquationTextForMessage(ev.Equation));
      if (ev.Routine > 0 && text.rfind("LOOKUPCOLNAME$(", 0) == 0) {
        // The statement names the column whose header it sets.
        Solving.AssignTargetStatement = ev.Equation;
        Solving.AssignTargetTab = tab;
        Solving.AssignTargetColumn = col;
        return true;
      }
      if (col >= 1 && col <= nc) {
        std::string text;
        uint8_t isInput = 0;
        form->GetMyCell(tab, -1, col, text, isInput, 2);
        r = AddStringConstant(text);
      }
      return true;
    }
  }
  if (TLookupFileRec* file = QuietLookupFile(name))
    if (const TLookupColumnRec* c = file->Column(col)) r = AddStringConstant(c->Name);
  if (Run.ErrorCode <= 0) return true;
  ev.ReturnAt(-999);
  return false;
}

bool Installed = false;
TStatePartRegistration tableFunctionsInstalledPart{StateHookSet("EvaluatorHandlers", "", slSolver, 0, Installed)};

}  // namespace

bool SetLookupCellFromEquation(TEquationRec* Equation, Extended Residual, bool& Reevaluate) {
  Reevaluate = false;
  // The cell is taken once: a later statement made at the same address after
  // a new compile must not find this one's cell as its own.
  const auto a = Solving.LookupAssignCell;
  Solving.LookupAssignCell.Equation = nullptr;
  if (!Equation || a.Equation != Equation || a.Evaluation != Equation->EvaluationCount || !a.Valid) {
    Run.ErrorCode = msgLookupReadError;
    return false;
  }
  // Row and column must be plain operands: the words before the call are
  // operands, the sub-code constant and the separators between them.
  const std::vector<int32_t>& code = Equation->Code;
  for (size_t i = 0; i < code.size() && code[i] != fwLookup; ++i) {
    const int32_t w = code[i];
    if (w <= 0) {
      if (OperandHasArgument(w)) ++i;  // the variable's (or local's) number
    } else if (w > opComma && w != opNegate) {  // separators and signs pass
      Run.ErrorCode = msgLookupSetExpression;
      return false;
    }
  }
  TTableTarget t;
  if (!ResolveTableArgument(a.Ref, t)) return false;
  if (t.File || t.Parametric) {
    Run.ErrorCode = msgLookupReadError;
    return false;
  }
  TTableForm* form = FormOf(tkLookup);
  if (a.Row > t.Rows) {
    if (Tables.AskToGrowLookup) {
      SetMessageParam(1, std::to_string(a.Row));
      SetMessageParam(2, "Lookup");
      SetMessageParam(3, EquationTextForMessage(Equation));
      const std::string question = MessageText(msgLookupRowOutside) + MessageText(msgAskAddTableRows);
      if (DisplayMessage(question, 6, false) != mrYes) {
        Run.ErrorCode = msgLookupRowOutside;
        return false;
      }
    }
    Tables.AskToGrowLookup = 0;
    ResizeTableRows(tkLookup, t.Rows, a.Row);
    if (Run.ErrorCode > 0) return false;
    Reevaluate = true;
    return true;
  }
  if (a.Col > t.Cols || a.Col < 1 || a.Row < 1) {
    SetMessageParam(1, std::to_string(a.Col));
    SetMessageParam(2, "Lookup");
    Run.ErrorCode = msgColumnOutsideTable;
    return false;
  }
  // The cell takes the value that makes the statement hold: left side minus
  // the residual (a blank cell read as 0).
  form->SetmyCell(form->TableNo, 0, a.Value - Residual, a.Row, a.Col, 0);
  return true;
}

Extended ParametricTableNameIndex() {
  const TTableForm* form = FormOf(tkParametric);
  return form ? AddStringConstant(form->TableName) : 0;
}

bool IsLookupAssignment(const TEquationRec* Equation) { return IsLookupAssignmentText(Equation); }

bool IsLookupCellWriter(const TEquationRec* Equation) { return WritesLookupCell(Equation); }

bool WriteLookupCell(TEquationRec* Equation, bool OnlyWhenKnown) {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!Equation || !p || Run.ErrorCode > 0) return false;
  if (OnlyWhenKnown) {
    const std::vector<int32_t>& code = Equation->Code;
    for (size_t i = 0; i < code.size(); ++i) {
      const int32_t w = code[i];
      if ((w == cwVariable || w == cwImaginaryVariable) && i + 1 < code.size()) {
        const TVariableRec* v = p->Var(code[i + 1]);
        if (v && v->FirstUse > 0) return false;
      }
      if (OperandHasArgument(w)) ++i;
    }
  }
  p->Model.ProblemEquation = Equation;
  // The cell takes left side minus residual: the residual must be that
  // difference itself, not rescaled by a divisor of the right side.
  uint8_t& scalingOff = Settings.Preferences.EnhancedConvergenceOff;
  const uint8_t savedScaling = scalingOff;
  scalingOff = 1;
  bool again = false;
  Extended r = EvaluateResidual(Equation, 0);
  if (Run.ErrorCode <= 0 && SetLookupCellFromEquation(Equation, r, again) && again) {
    // Rows were added below the table: the cell is there now.
    r = EvaluateResidual(Equation, 0);
    if (Run.ErrorCode <= 0) SetLookupCellFromEquation(Equation, r, again);
  }
  scalingOff = savedScaling;
  if (Run.ErrorCode > 0) return false;
  // Written from values fixed before the solve, the cell is done; written
  // from the blocks' values, it is written again after every solve of them
  // (each trial of Min/Max, each run of an uncertainty propagation).
  if (OnlyWhenKnown) Equation->Solved = 1;
  Equation->Residual = Equation->RelativeResidual = 0;
  return true;
}

void WriteRemainingLookupCells() {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return;
  for (TEquationRec* e = p->Model.EquationList; e && Run.ErrorCode <= 0; e = e->Next)
    if (!e->Solved && IsLookupCellWriter(e)) WriteLookupCell(e, false);
}

bool AssignLookupColumnName(const TEquationRec* Equation, Extended Residual) {
  const bool mine = Equation && Solving.AssignTargetStatement == Equation;
  const int32_t tab = Solving.AssignTargetTab, col = Solving.AssignTargetColumn;
  Solving.AssignTargetStatement = nullptr;
  if (!mine) return false;
  TTableForm* form = FormOf(tkLookup);
  if (!form) return true;
  if (form->TableNo != tab) {
    form->TabIndex = tab - 1;
    form->TabControl1Change();
  }
  TTableColumn* c = form->theDataLink(col);
  if (!c) {
    SetMessageParam(1, std::to_string(col));
    SetMessageParam(2, "Lookup");
    Run.ErrorCode = msgColumnOutsideTable;
    return true;
  }
  // The text assigned: name, then the units after a backslash.
  std::string header = GetStringConstant(RoundHalfEvenWithin(-Residual, TableNumberLimit));
  const size_t slash = header.find('\\');
  if (slash != std::string::npos) header[slash] = '\r';
  c->Header = header;
  return true;
}

// ---- Units of a table call, for the units check ----------------------------------

namespace {

// The tabs of the Parametric and Lookup windows as they were before the units
// of a call were read: reading a column of another tab makes that tab current.
class TTabsKept {
 public:
  TTabsKept() {
    for (int32_t kind : {tkParametric, tkLookup})
      if (TTableForm* f = FormOf(kind)) tab_[kind] = f->TabIndex;
  }
  ~TTabsKept() {
    for (int32_t kind : {tkParametric, tkLookup}) {
      TTableForm* f = FormOf(kind);
      if (f && tab_[kind] >= 0 && f->TabIndex != tab_[kind]) {
        f->TabIndex = tab_[kind];
        f->TabControl1Change();
      }
    }
  }
  TTabsKept(const TTabsKept&) = delete;
  TTabsKept& operator=(const TTabsKept&) = delete;

 private:
  int32_t tab_[tkIntegral + 1] = {-1, -1, -1, -1, -1};
};

std::string WithoutBrackets(std::string u) {
  u = TrimText(u);
  if (u.size() >= 2 && u.front() == '[' && u.back() == ']') u = u.substr(1, u.size() - 2);
  return TrimText(u);
}

// The units of column Col of a resolved target (a tab made current or a file).
std::string TargetColumnUnits(const TTableTarget& t, int32_t col) {
  if (t.File) {
    const TLookupColumnRec* c = t.File->Column(col);
    return c ? WithoutBrackets(c->Units) : "";
  }
  TTableForm* form = FormOf(TargetKind(t));
  if (!form) return "";
  std::string name, units;
  TDisplayFormat format;
  form->HeaderInfo(form->theDataLink(col), name, format, units);
  return WithoutBrackets(units);
}

// A quotient of two units texts as the units check writes one.
std::string UnitsQuotient(const std::string& num, const std::string& den) {
  auto bracketed = [](const std::string& u) {
    const bool plain = u.find_first_of("-*/^") == std::string::npos;
    return plain ? u : "(" + u + ")";
  };
  if (den.empty()) return num;
  if (num.empty()) return "1/" + bracketed(den);
  return "(" + num + ")/(" + den + ")";
}

bool InterpolationUnits(const Extended* S, TTableCallUnits& out) {
  TTableTarget t;
  if (!ResolveTableArgument(S[1], t)) return false;
  const int32_t wanted = TruncToInt(ColumnOperand(t, S[2], true));
  if (Run.ErrorCode > 0) return false;
  const int32_t xCol = TruncToInt(ColumnOperand(t, S[3], true));
  if (Run.ErrorCode > 0) return false;
  const int32_t sub = RoundHalfEvenWithin(S[0], TableNumberLimit);
  out.HasUnits = true;
  out.Column = wanted;
  if (sub <= 3) {
    out.Units = TargetColumnUnits(t, wanted);
    out.Text = "Interpolate()";
    return true;
  }
  // A derivative: the wanted column's units over the X column's, the other
  // way round when the reciprocal is asked for.
  std::string num = TargetColumnUnits(t, wanted), den = TargetColumnUnits(t, xCol);
  if (S[4] < 0) std::swap(num, den);
  out.Units = UnitsQuotient(num, den);
  out.Text = "Differentiate(" + num + ", " + den + ")";
  return true;
}

bool LookupUnits(const Extended* S, TTableCallUnits& out) {
  const int32_t sub = RoundHalfEvenWithin(S[0], TableNumberLimit);
  if (sub == lkLookupCellEmpty) {
    out.Text = "LookupCellEmpty()";
    return true;
  }
  TTableTarget t;
  if (!ResolveTableArgument(S[1], t)) return false;
  Extended col = S[3];
  if (S[4] > 0) {
    col = ColumnOperand(t, col, true);
    if (Run.ErrorCode > 0) return false;
  }
  // A fractional column interpolates between two columns: a plain number.
  const Extended whole = std::round(col);
  if (std::fabs(col - whole) > 1E-6L || !(std::fabs(whole) < 1E6L)) return true;
  out.HasUnits = true;
  out.Column = static_cast<int32_t>(whole);
  out.Units = TargetColumnUnits(t, out.Column);
  out.Text = "Lookup()";
  return true;
}

bool StatisticUnits(const Extended* S, TTableCallUnits& out) {
  static const char* const Names[11] = {"",
                                        "SumParametric",
                                        "AvgParametric",
                                        "SumLookup",
                                        "AvgLookup",
                                        "StdDevParametric",
                                        "StdDevLookup",
                                        "MinParametric",
                                        "MaxParametric",
                                        "MinLookup",
                                        "MaxLookup"};
  const int32_t sub = RoundHalfEvenWithin(S[0], TableNumberLimit);
  if (sub < 1 || sub > 10) return true;  // PROBABILITY and the like: a number
  const int32_t kind = sub == 3 || sub == 4 || sub == 6 || sub == 9 || sub == 10 ? tkLookup
                                                                                 : tkParametric;
  out.Text = std::string(Names[sub]) + "( )";
  std::string tableName, colName;
  int32_t colNo = 0;
  StringOperandText(S[1], tableName);
  if (!DecodeColumnOperand(S[2], Workspace.CurrentRoutine, colName, colNo)) return false;
  const std::string want = UpperCase1252(TrimText(colName));
  if (kind == tkLookup && TabNumber(tkLookup, tableName) == 0) {
    const int32_t saved = Run.ErrorCode;
    TLookupFileRec* file = nullptr;
    if (FindLookupTable(tableName, file) > 0 && file) {
      const TLookupColumnRec* c = nullptr;
      for (const TLookupColumnRec* k = file->FirstColumn.get(); k && !c; k = k->Next.get())
        if (want.empty() ? k->Number == colNo : UpperCase1252(TrimText(k->Name)) == want) c = k;
      if (!c) {
        SetMessageParam(1, colName.empty() ? std::to_string(colNo) : colName);
        SetMessageParam(2, " file " + NotedFileName(file->FileName));
        Run.ErrorCode = msgColumnOutsideTable;
        return false;
      }
      out.HasUnits = true;
      out.Column = c->Number;
      out.Units = WithoutBrackets(c->Units);
      return true;
    }
    if (Run.ErrorCode == msgLookupTableNotFound) Run.ErrorCode = saved;
    if (Run.ErrorCode > 0) return false;
  }
  TTableForm* form = FormOf(kind);
  if (!form) {
    SetMessageParam(1, kind == tkParametric ? "Parametric" : "Lookup");
    Run.ErrorCode = msgTableMustExist;
    return false;
  }
  int32_t tab = 0, rows = 0;
  if (!FindTabColumn(*form, kind, tableName, colName, tab, colNo, rows)) return false;
  std::string name, units;
  TDisplayFormat format;
  form->HeaderInfo(form->theDataLink(colNo), name, format, units);
  out.HasUnits = true;
  out.Column = colNo;
  out.Units = WithoutBrackets(units);
  return true;
}

bool TableValueUnits(const Extended* S, TTableCallUnits& out) {
  out.Text = "TableValue( )";
  TTableForm* form = FormOf(tkParametric);
  std::string name;
  if (!form || !StringOperandText(S[0], name)) {
    SetMessageParam(1, "Parametric");
    Run.ErrorCode = msgTableMustExist;
    return false;
  }
  const int32_t tab = TabNumber(tkParametric, name);
  if (tab == 0) {
    SetMessageParam(1, name);
    Run.ErrorCode = msgParametricTableNotExist;
    return false;
  }
  int32_t rows = 0, cols = 0;
  MakeTabCurrent(*form, tkParametric, tab, rows, cols);
  std::string colName;
  const int32_t col = TableValueColumn(*form, cols, S[2], Workspace.CurrentRoutine, colName);
  if (Run.ErrorCode > 0) return false;
  if (col < 1 || col > cols) {
    SetMessageParam(1, colName.empty() ? IntText(S[2]) : "'" + colName + "'");
    Run.ErrorCode = msgTableValueColumn;
    return false;
  }
  const TTableColumn* column = form->theDataLink(col);
  std::string header, units;
  TDisplayFormat format;
  form->HeaderInfo(column, header, format, units);
  out.HasUnits = true;
  out.Column = col;
  out.Units = WithoutBrackets(units);
  const int32_t row = TruncToInt(S[1]);
  if (column && row >= 1 && row < static_cast<int32_t>(column->Values.size()) &&
      !IsBlankCell(column->Values[static_cast<size_t>(row)]))
    out.Value = column->Values[static_cast<size_t>(row)];
  return true;
}

}  // namespace

bool TableCallUnitsForCheck(int32_t w, const Extended* operands, int count, TTableCallUnits& out) {
  out = TTableCallUnits{};
  const TTabsKept tabs;
  switch (w) {
    case fwInterpolate:
      return count == 6 && InterpolationUnits(operands, out);
    case fwLookup:
      return count == 5 && LookupUnits(operands, out);
    case fwColumnStatistic:
      return count == 5 && StatisticUnits(operands, out);
    case fwTableValue:
      return count == 3 && TableValueUnits(operands, out);
    default:
      return true;
  }
}

void InstallTableFunctions() {
  if (Installed) return;
  Installed = true;
  SetCodeHandler(fwInterpolate, &InterpolateStep);
  SetCodeHandler(fwInterpolate2D, &Interpolate2DStep);
  SetCodeHandler(fwColumnStatistic, &StatisticStep);
  SetCodeHandler(fwLookup, &LookupStep);
  SetCodeHandler(fwLookupColumn, &LineSearchStep);
  SetCodeHandler(fwLookupRow, &LineSearchStep);
  SetCodeHandler(fwTableValue, &TableValueStep);
  for (int32_t sub : {osNLookupRows, osNLookupColumns, osNArrayColumns, osNArrayRows, osNFileRows})
    SetFamilyMemberFunction(fwOneArgumentFamily, sub, &TableSizeFunction);
  SetFamilyMemberFunction(fwTwoArgumentFamily, tsLookupColName, &LookupColumnNameFunction);
}

}  // namespace kov
