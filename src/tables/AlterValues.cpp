/*
 * Computes number series, writes or blanks them in a range of rows of one table column, and turns
 * "#x" column references into LOOKUP calls. AlterParametricTables makes each chosen table current,
 * clamps the rows to its runs and passes the output of SeriesValues to WriteColumnValues, or calls
 * ClearColumnRows. Those two work on the current table's row count in Tables.TableRows, so the
 * right tab must be current before they run. Formulas go through TranslateColumnRefs once and then
 * FormulaForRow for each row.
 */
#include "tables/AlterValues.h"

#include <cctype>

#include "core/PointNumber.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// Rows count from 1, so index 0 is never a cell. Both arrays must reach the row, because the
// writers set a value and its input flag together.
bool Holds(const TTableColumn& c, int32_t row) {
  return row >= 1 && row < static_cast<int32_t>(c.Values.size()) &&
         row < static_cast<int32_t>(c.InputFlags.size());
}

Extended CellOf(const TTableColumn& c, int32_t row) {
  return Holds(c, row) ? c.Values[row] : BlankValue;
}

// A ratio test rather than equality, so a blank marker that picked up a small rounding error still
// counts as blank.
bool IsBlank(Extended v) { return v / BlankValue > 0.99999L; }

void RefreshSums(TTableForm& form) {
  if (form.Kind != tkParametric || Settings.Preferences.TableSumRow == 0) return;
  for (TTableColumn* c = form.Columns.get(); c; c = c->Next.get()) form.FillSumAvg(c->ColNo);
}

// A row whose input changed: its calculated cells no longer belong to it.
void RowChanged(TTableForm& form, int32_t row) {
  if (form.Kind == tkParametric) form.ClearTableRun(row);
}

}  // namespace

// Rows 1..5 with First 1 and last value 9 give a step of 8/4 = 2 and the values 1, 3, 5, 7, 9. An
// empty range gives an empty vector.
std::vector<Extended> SeriesValues(const TSeriesPlan& s, int32_t a, int32_t b) {
  std::vector<Extended> out;
  if (b < a) return out;
  const bool mult = s.Mode == amMultiplier;
  // At least 2, which keeps the division by n - 1 below away from zero.
  const int32_t n = s.PatternRows < 2 ? 2 : s.PatternRows;
  Extended step = s.Second;
  if (s.Mode == amLastValue) {
    const Extended span = s.Second - s.First;
    if (!s.PatternOn) {
      step = b > a ? span / (b - a) : span;
    } else if (s.PatternKind == pkRepeatEvery) {
      // Each repetition runs from the first value to the last over n rows,
      // whether or not the range is long enough to show a whole one.
      step = span / (n - 1);
    } else {
      // One step every n rows; when not even one whole pattern fits into the
      // range no step is ever shown, and every row keeps the first value.
      const int32_t patterns = b > a ? (b - a) / n : 0;
      // Rows 1..6 with n = 2 hold 5/2 = 2 whole steps, so 1 to 9 moves by 4 and reads 1, 1, 5, 5,
      // 9, 9.
      step = patterns > 0 ? span / patterns : 0;
    }
  }
  Extended v = s.First;
  int32_t c = 0;
  out.reserve(static_cast<size_t>(b - a + 1));
  for (int32_t r = a; r <= b; ++r) {
    ++c;
    out.push_back(v);
    if (s.PatternOn && s.PatternKind == pkApplyEvery) {
      // Skips the step until the value has been given to n rows.
      if (c < n) continue;
      c = 0;
    } else if (s.PatternOn && c >= n) {
      // The repetition is over: the next row starts again at the first value.
      c = 0;
      v = s.First;
      // Skips the step as well, otherwise the new repetition would start one step past the first
      // value.
      continue;
    }
    v = mult ? v * step : v + step;
  }
  return out;
}

// Only the first call copies; later fills before the backup is dropped cannot replace the original
// values with altered ones.
void BackupColumnValues(TTableColumn& c) {
  if (c.HasSaved) return;
  c.SavedValues = c.Values;
  c.SavedFlags = c.InputFlags;
  c.HasSaved = true;
}

// The copy stays in place, so the column can be altered and restored again until DropColumnBackup.
void RestoreColumnValues(TTableColumn& c) {
  if (!c.HasSaved) return;
  c.Values = c.SavedValues;
  c.InputFlags = c.SavedFlags;
}

void DropColumnBackup(TTableColumn& c) {
  c.SavedValues.clear();
  c.SavedFlags.clear();
  c.HasSaved = false;
}

void WriteColumnValues(TTableForm& form, TTableColumn& column, int32_t a,
                       const std::vector<Extended>& values) {
  int32_t r = a;
  for (Extended v : values) {
    // Values beyond the column's storage or the current table's last row are dropped without an
    // error.
    if (!Holds(column, r) || r > Tables.TableRows[form.Kind]) break;
    column.Values[r] = v;
    // Set before RowChanged, so the new cell already counts as an input when the row's calculated
    // cells are cleared.
    column.InputFlags[r] = 1;
    RowChanged(form, r);
    ++r;
  }
  RefreshSums(form);
  Workspace.DocumentSaved = false;
}

void WriteColumnText(TTableForm& form, TTableColumn& column, int32_t a, int32_t b,
                     const std::string& text) {
  // A string cell holds the index of its string constant as a number, so the text is added once
  // and the same index fills the whole range.
  const Extended index = AddStringConstant(text);
  WriteColumnValues(form, column, a, std::vector<Extended>(b >= a ? b - a + 1 : 0, index));
}

void ClearColumnRows(TTableForm& form, TTableColumn& column, int32_t a, int32_t b,
                     bool onlyInputs) {
  for (int32_t r = a; r <= b && r <= Tables.TableRows[form.Kind]; ++r) {
    if (!Holds(column, r)) break;
    // Read before the flag is reset below, since it decides whether the row's calculated cells go
    // too.
    const bool wasInput = column.InputFlags[r] != 0;
    column.Values[r] = BlankValue;
    column.InputFlags[r] = 0;
    if (wasInput || !onlyInputs) RowChanged(form, r);
  }
  RefreshSums(form);
  Workspace.DocumentSaved = false;
}

std::string ColumnCellText(TTableForm& form, const TTableColumn& column, int32_t row) {
  std::string text;
  uint8_t input = 0;
  if (!Holds(column, row)) return text;
  form.GetColumnCell(&column, row, text, input, 2);
  return text;
}

// Cells 4 and 6 at first and first + 1 propose 2 as increment and 1.5 as multiplier. A row outside
// the column reads as blank, so starting on the last row proposes nothing.
std::string ProposedSecondValue(TTableForm& form, const TTableColumn& column, int32_t mode,
                                int32_t first, int32_t lastRow) {
  if (column.IsString) return {};
  const Extended f = CellOf(column, first), next = CellOf(column, first + 1);
  Extended v = 0;
  switch (mode) {
    case amLastValue:
      if (IsBlank(CellOf(column, lastRow))) return {};
      return ColumnCellText(form, column, lastRow);
    case amIncrement:
      if (IsBlank(f) || IsBlank(next)) return {};
      v = next - f;
      break;
    case amMultiplier:
      if (IsBlank(f) || IsBlank(next) || f == 0) return {};
      v = next / f;
      break;
    default:
      return {};
  }
  TDisplayFormat fmt = column.Format;
  // In the parametric table the variable's own format takes precedence over the column's.
  if (form.Kind == tkParametric)
    if (Workspace.MainProblem && column.VarIndex >= 1 &&
        column.VarIndex <= Workspace.MainProblem->Model.VariableCount)
      fmt = Workspace.MainProblem->Var(column.VarIndex)->Format;
  // The proposal is a number to be edited, so a string or hidden format is replaced.
  if (fmt.Kind == fkString || fmt.Kind == fkHidden) fmt = MakeFormat(fkAutomatic, 4);
  return FormatNumberPlain(v, fmt);
}

void SelectedRowRange(int32_t colNo, int32_t selLeft, int32_t selTop, int32_t selRight,
                      int32_t selBottom, int32_t rows, int32_t& first, int32_t& last) {
  first = 1;
  last = rows;
  const bool singleCell = selLeft == selRight && selTop == selBottom;
  // A single cell is taken as the cursor position, not as a choice of rows, and leaves the whole
  // column selected.
  if (singleCell || selLeft != colNo || selRight != colNo) return;
  first = selTop < 1 ? 1 : selTop;
  if (selBottom > selTop) last = selBottom > rows ? rows : selBottom;
}

int32_t AlterParametricTables(const std::vector<int32_t>& tables, const std::string& columnName,
                              int32_t first, int32_t last, bool clear, const TSeriesPlan& plan,
                              std::vector<TAlteredTable>* altered) {
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (!form) return 0;
  int32_t changed = 0;
  const std::string wanted = UpperCase1252(columnName);
  for (int32_t t : tables) {
    if (t < 1 || t > static_cast<int32_t>(Tables.TableLists[tkParametric].size())) continue;
    // TableRows and the form's columns describe the current tab only, so the switch has to come
    // before either is read.
    if (form->TableNo != t) {
      form->TabIndex = t - 1;
      form->TabControl1Change();
    }
    const int32_t rows = Tables.TableRows[tkParametric];
    // The range is this table's run range from now on, kept within its runs.
    int32_t a = first < 1 ? 1 : first;
    // Asking for 5..20 gives 5..10 in a table of 10 runs and 3..3 in a table of 3.
    if (a > rows) a = rows;
    int32_t b = last > rows ? rows : last;
    if (b < a) b = a;
    if (rows < 1) continue;
    // The run range is stored even when the table turns out to have no column of that name.
    form->FirstRun = Tables.FirstRun = a;
    form->LastRun = Tables.LastRun = b;
    TTableColumn* col = nullptr;
    for (TTableColumn* c = form->Columns.get(); c && !col; c = c->Next.get()) {
      std::string name;
      GetColumnHeaderName(c, name);
      if (UpperCase1252(name) == wanted) col = c;
    }
    if (col) {
      if (clear)
        ClearColumnRows(*form, *col, a, b, true);
      else
        WriteColumnValues(*form, *col, a, SeriesValues(plan, a, b));
      ++changed;
      if (altered) altered->push_back({form->TableName, a, b});
    }
    form->MultipleTableRefresh();
  }
  return changed;
}

std::string AlterValuesMacroLine(const std::string& tab, const std::string& variable,
                                 int32_t first, int32_t last, const std::string& action) {
  return "AlterValues  '" + tab + "'  " + PointNameText(variable) + "  Rows=" + std::to_string(first) + ".." +
         std::to_string(last) + "  " + action;
}

std::string AlterValuesSeriesText(const std::string& firstText, int32_t mode,
                                  const std::string& secondText) {
  const char* word = mode == amLastValue ? "Last=" : mode == amMultiplier ? "Mult=" : "Inc=";
  return "First=" + PointNumberText(firstText) + " " + word + PointNumberText(secondText);
}

// ---- Formulas -------------------------------------------------------------------

namespace {

// Scan calls itself for row expressions and all levels share pos, so the outer level resumes where
// the inner one stopped. The text and table name are held by reference and must outlive the
// scanner.
struct TRefScanner {
  const std::string& text;  // upper case, blanks dropped
  const std::string& table;
  int32_t cols, own;
  size_t pos = 0;

  bool Fail802() {
    Run.ErrorCode = msgFormulaColumnNumber;
    SetMessageParam(1, std::to_string(cols));
    return false;
  }

  // Translates until the end, or until the "]" that closes a row expression.
  bool Scan(std::string& out, bool inBrackets) {
    while (pos < text.size()) {
      const char ch = text[pos];
      // Leaves pos on the bracket; the caller steps over it.
      if (inBrackets && ch == ']') return true;
      if (ch != '#') {
        out += ch;
        ++pos;
        continue;
      }
      ++pos;
      // Outside brackets "#R" falls through to the digit check and fails with the column number
      // error.
      if (inBrackets && pos < text.size() && text[pos] == 'R') {
        out += FormulaRowMark;
        ++pos;
        continue;
      }
      size_t end = pos;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      // The limit of six digits keeps std::stoi within range.
      if (end == pos || end - pos > 6) return Fail802();
      const int32_t ref = std::stoi(text.substr(pos, end - pos));
      pos = end;
      if (ref < 1 || ref > cols) return Fail802();
      // Refused whatever row is asked for, and inside a row expression too.
      if (ref == own) {
        Run.ErrorCode = msgFormulaOwnColumn;
        SetMessageParam(1, std::to_string(ref));
        return false;
      }
      // Without brackets the reference means the current row. With a comma as separator, "#2"
      // becomes LOOKUP('T',mark,2) and "#2[#R-1]" becomes LOOKUP('T',mark-1,2).
      std::string row(1, FormulaRowMark);
      if (pos < text.size() && text[pos] == '[') {
        ++pos;
        row.clear();
        // The row expression may itself hold references, as in "#2[#3]", which nests one LOOKUP in
        // another.
        if (!Scan(row, true)) return false;
        ++pos;  // the closing bracket
      }
      const char sep = Settings.ListSeparator;
      out += "LOOKUP('" + table + "'" + sep + row + sep + std::to_string(ref) + ")";
    }
    // A row expression without its closing bracket.
    return inBrackets ? Fail802() : true;
  }
};

}  // namespace

// On failure translated may hold the part done so far, so use it only when the result is true.
bool TranslateColumnRefs(const std::string& formula, const std::string& tableName, int32_t cols,
                         int32_t ownColumn, std::string& translated) {
  std::string text;
  for (char ch : formula)
    if (ch != ' ') text += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  translated.clear();
  TRefScanner scanner{text, tableName, cols, ownColumn};
  return scanner.Scan(translated, false);
}

// Plain text substitution: for row 5, mark-1 becomes 5-1.
std::string FormulaForRow(const std::string& translated, int32_t row) {
  std::string out;
  const std::string number = std::to_string(row);
  for (char ch : translated) {
    if (ch == FormulaRowMark)
      out += number;
    else
      out += ch;
  }
  return out;
}

// Returns a reference so that the layer above can assign its function; the pointer is null until
// then and must be tested before a call.
TColumnFormulaEvaluator& ColumnFormulaEvaluator() {
  static TColumnFormulaEvaluator evaluator = nullptr;
  return evaluator;
}
static TStateRegistration columnFormulaEvaluatorEntry{StateHooks("ColumnFormulaEvaluator", "tables/AlterValues.h", slTables, ColumnFormulaEvaluator())};

}  // namespace kov
