// Filling and clearing a range of cells of one table column in one step: the
// series (from a first value by a last value, an increment or a multiplier),
// the repeat and apply patterns, the copies that let Cancel put a column
// back, the values proposed for the entries, and the column references of a
// lookup column's formula ("#2" for column 2). The two Alter Values dialogs
// (one over parametric tables, one over a single column of a table window)
// only read their controls and call these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

class TTableForm;
struct TTableColumn;

// How the second entry is read (the index of the mode box; stored per column
// as AlterMode).
constexpr int32_t amLastValue = 0;
constexpr int32_t amIncrement = 1;
constexpr int32_t amMultiplier = 2;
// The pattern box's index (stored per column as PatternKind).
constexpr int32_t pkRepeatEvery = 0;  // the series restarts every n rows
constexpr int32_t pkApplyEvery = 1;   // the series takes one step every n rows

struct TSeriesPlan {
  Extended First = 0;
  Extended Second = 1;
  int32_t Mode = amIncrement;
  bool PatternOn = false;
  int32_t PatternKind = pkRepeatEvery;
  int32_t PatternRows = 10;  // 2 and above
};

// The values of rows A..B (B >= A) in row order.
std::vector<Extended> SeriesValues(const TSeriesPlan& plan, int32_t A, int32_t B);

// The copies kept for Cancel: taken once per column, put back, dropped.
void BackupColumnValues(TTableColumn& column);
void RestoreColumnValues(TTableColumn& column);
void DropColumnBackup(TTableColumn& column);

// Writes Values into rows A.. of the column of the current table of Form
// (input flag 1); in the parametric table each row's calculated cells are
// blanked. The sum row is refreshed when the preference shows it.
void WriteColumnValues(TTableForm& form, TTableColumn& column, int32_t A,
                       const std::vector<Extended>& values);
// Writes one string (its string-constant index) into rows A..B.
void WriteColumnText(TTableForm& form, TTableColumn& column, int32_t A, int32_t B,
                     const std::string& text);
// Blanks rows A..B of the column. OnlyInputs (the parametric dialog's Clear
// Values): the calculated cells of a row are blanked only where the cleared
// cell was an input; otherwise every row's calculated cells are.
void ClearColumnRows(TTableForm& form, TTableColumn& column, int32_t A, int32_t B,
                     bool onlyInputs);

// The entry proposed for a cell: its text in the column's format, empty
// when the cell is blank.
std::string ColumnCellText(TTableForm& form, const TTableColumn& column, int32_t row);
// The second entry proposed for Mode from the cells of the column: the cell
// of LastRow (last value), cell(First + 1) - cell(First) (increment) or
// cell(First + 1) / cell(First) (multiplier); empty when it cannot be told.
std::string ProposedSecondValue(TTableForm& form, const TTableColumn& column, int32_t mode,
                                int32_t first, int32_t lastRow);

// The rows of the column dialog from the grid selection: the whole column,
// or the selected rows when the selection lies in this column alone and
// holds more than one cell.
void SelectedRowRange(int32_t colNo, int32_t selLeft, int32_t selTop, int32_t selRight,
                      int32_t selBottom, int32_t rows, int32_t& first, int32_t& last);

// The parametric Alter Values over the chosen tables (1-based tab numbers, in
// tab order). Each table becomes current, takes First..Last (limited to its
// runs) as its run range, and its column headed ColumnName is cleared or
// filled; a table without that column is skipped. Returns the number of
// tables changed. The last table handled stays current (the dialog makes
// its first table current again when it closes).
// Altered, when given, receives each table changed with the run range used,
// for the dialog's macro lines.
struct TAlteredTable {
  std::string Name;
  int32_t First = 0, Last = 0;
};
int32_t AlterParametricTables(const std::vector<int32_t>& tables, const std::string& columnName,
                              int32_t first, int32_t last, bool clear, const TSeriesPlan& plan,
                              std::vector<TAlteredTable>* altered = nullptr);

// The macro line of the column dialog in the parametric table. Action is
// "Clear ", the formula, or "First=... Last=..." as AlterValuesSeriesText
// makes it.
std::string AlterValuesMacroLine(const std::string& tab, const std::string& variable,
                                 int32_t first, int32_t last, const std::string& action);
std::string AlterValuesSeriesText(const std::string& firstText, int32_t mode,
                                  const std::string& secondText);

// ---- Formulas of lookup columns ------------------------------------------------
// The placeholder of the current row in a translated formula.
constexpr char FormulaRowMark = '\x02';
// Turns "#x" and "#x[row]" references of a formula for column OwnColumn of
// table TableName (Cols columns) into Lookup('name', row, x) calls, "#R"
// inside brackets (and a reference without brackets) standing for the
// current row as FormulaRowMark. False with ErrorCode 802 or 803 and the
// message parameter set when a reference is bad.
bool TranslateColumnRefs(const std::string& formula, const std::string& tableName,
                         int32_t cols, int32_t ownColumn, std::string& translated);
// The translated formula for Row: every placeholder becomes the row number.
std::string FormulaForRow(const std::string& translated, int32_t row);

// Fills rows A..B of a lookup column with its formula evaluated row by row
// and stores the formula in the column; false (an error shown) stops at the
// first row that fails. Evaluating needs the compiler, a layer above: it
// installs the evaluator. Without one, formulas are not offered.
using TColumnFormulaEvaluator = bool (*)(TTableForm& form, TTableColumn& column, int32_t a,
                                         int32_t b, const std::string& formula);
TColumnFormulaEvaluator& ColumnFormulaEvaluator();

}  // namespace kov
