// The table functions of the evaluator: cells of Lookup tables and lookup
// files (LOOKUP, LOOKUP$, LOOKUPCELLEMPTY, LOOKUPCOLNAME$), searches along a
// row or a column (LOOKUPROW, LOOKUPCOL and their variants), one-dimensional
// interpolation and differentiation (INTERPOLATE..., DIFFERENTIATE...),
// two-dimensional interpolation (INTERPOLATE2D), column statistics of the
// Parametric and Lookup tables and of lookup files (SUMPARAMETRIC ...
// MAXLOOKUP, PROBABILITY), table sizes (NLOOKUPROWS ...), TABLEVALUE, and
// the assignment of a Lookup cell by an equation whose left side is a LOOKUP
// call.
//
// Operands as the compiler (compiler/TableTranslate) lays them on the stack,
// bottom to top (sub-code first where the function has one):
//   241 INTERPOLATE..:  sub, table, wanted column, X column, marker (< 0: the
//                       reciprocal of the derivative), X
//   242 INTERPOLATE2D:  1, table, column 1, column 2, column 3, position of the
//                       x column (1..3), position of the y column, X, Y, N
//   243 statistics:     sub, table name, column, first row, last row
//                       (PROBABILITY: sub, x1, x2, mean, sigma)
//   244 LOOKUP..:       sub (1 value, 2 text, 3 emptiness), table, row,
//                       column, column kind (> 0: the column is a text)
//   245 LOOKUPCOL..:    sub, table, row, value
//   246 LOOKUPROW..:    sub, table, column, column kind, value
//   252 TABLEVALUE:     table name, row, column
//   247 NLOOKUPROWS, NLOOKUPCOLUMNS, NARRAYROWS, NARRAYCOLUMNS, NFILEROWS:
//                       sub, argument
//   249 LOOKUPCOLNAME$: sub, table name, column
// A table operand is a reference: -k tab k of the Lookup window, k >= 1 the
// lookup file whose number is k, 0 the Lookup window's current tab, above
// 12001 a table named by a string variable (12001 + its number). A column
// given as text is a string index whose text is "#n" or a column name.
#pragma once

#include <cstdint>
#include <string>

#include "core/Globals.h"

namespace kov {

struct TEquationRec;
struct TLookupFileRec;
struct TTableCallUnits;

// Encodings of table and column operands.
constexpr int32_t StringColumnBase = 8000;      // 8000 + i: string constant i
constexpr int32_t StringVariableColumnBase = 12000;  // 12000 + i: a name held by a string variable
constexpr int32_t TableVariableBase = 12001;    // 12001 + v: a table named by variable v
constexpr int32_t LastRowCode = 99999;          // up to the last row

// Cell access modes of LOOKUP (code 244).
constexpr int32_t CellNumber = 1, CellText = 2, CellEmptiness = 3;

// A table argument resolved: a tab of the Lookup window or a lookup file.
struct TTableTarget {
  int32_t Ref = 0;                 // -k tab k; k >= 1 file k (0 current tab)
  TLookupFileRec* File = nullptr;  // the lookup file, null for a tab
  int32_t Rows = 0, Cols = 0;
  bool Parametric = false;         // the table written as Parametric (Ref -1001)
  bool IsFile() const { return File != nullptr; }
};

// Resolves a table operand (see above); the Lookup window is switched to a
// tab that is not current. False with ErrorCode set (66 without any table).
bool ResolveTableArgument(Extended Value, TTableTarget& Target);
// The table's name for messages: the tab's caption or the file's name.
std::string TableTargetName(const TTableTarget& Target);
// The name of column Col (header up to its line break, or the file column's
// name); empty when there is none.
std::string TableColumnName(const TTableTarget& Target, int32_t Col);
// The column meant by a column operand: a string index ("#n" or a name,
// through ColumnValueArgument) when IsText, else the number itself.
Extended ColumnOperand(const TTableTarget& Target, Extended Operand, bool IsText);

// One cell (Row, Col 1-based) in access mode 1, 2 or 3. Mode 3 gives 0 for an
// empty cell, -1 when reading it failed and 1 otherwise, clearing the error.
// A blank cell read as a number is error 67. Text receives the text of a text
// cell.
Extended LookupCell(const TTableTarget& Target, int32_t Row, int32_t Col, int32_t Mode,
                    std::string& Text);
// A raw cell value: BlankValue for an empty cell or outside the table.
Extended RawCell(const TTableTarget& Target, int32_t Row, int32_t Col);

// Interpolation in a table column (sub-codes 1..6 of code 241).
// The row whose bracket holds X in column XCol: see the implementation for
// the rules (leading and trailing empty cells skipped, warning 338 when X lies
// outside the column's values). -1 with ErrorCode set on failure.
int32_t LookupBracket(const TTableTarget& Target, int32_t XCol, int32_t WantedCol, int32_t Kind,
                      Extended X);
// Neville interpolation (sub-codes 1..3) or the derivative of the
// interpolating polynomial (4..6) through the points around Row; Invert takes
// the reciprocal of the derivative.
Extended TableInterpolate(const TTableTarget& Target, int32_t Row, int32_t WantedCol, bool Invert,
                          Extended X, int32_t Kind, int32_t XCol);
// Coefficients c[0..n-1] of the polynomial through (x[i], y[i]); false with
// ErrorCode 4 when two x coincide.
bool PolynomialCoefficients(int32_t N, const Extended* X, const Extended* Y, Extended* C);

// Column statistics of a Parametric (Kind 1) or Lookup (Kind 2) window table:
// StatKind 0 sum, 1 average, 2 standard deviation, 3 minimum, 4 maximum.
// TableNo is the table (tab) number, 0 for the current table.
Extended TableColumnStatistic(int32_t Kind, int32_t TableNo, int32_t Column, int32_t FirstRow,
                              int32_t StatKind, int32_t LastRow);
// The probability of a normal variable lying between X1 and X2.
Extended ProbabilityBetween(Extended X1, Extended X2, Extended Mean, Extended Sigma);

// The assignment form: Equation is a statement whose left side is a LOOKUP
// call and Residual its value (left minus right); the Lookup cell is set so
// that the statement holds. Rows are added when the row lies beyond the
// table (asking first while Tables.AskToGrowLookup is set); Reevaluate is
// then true and the caller evaluates and stores again. False with ErrorCode.
bool SetLookupCellFromEquation(TEquationRec* Equation, Extended Residual, bool& Reevaluate);
// Whether a statement's left side is a LOOKUP call (its text, without the
// "~" of a volatile equation, begins with "LOOKUP(").
bool IsLookupAssignment(const TEquationRec* Equation);
// The same test on an equation's text, without copying it: outside Functions
// and Procedures such an equation writes the cell; it is no equation of the
// system to solve and determines no variable.
bool IsLookupCellWriter(const TEquationRec* Equation);
// Writes the cell of such an equation of the current problem so that it
// holds. With OnlyWhenKnown, nothing is done (false, no error) while a
// variable of the equation has no value yet; a cell so written marks the
// equation done.
bool WriteLookupCell(TEquationRec* Equation, bool OnlyWhenKnown);
// After the blocks are solved: the cell writers of the current problem that
// waited for the values of the blocks.
void WriteRemainingLookupCells();

// A statement of a routine whose left side is LOOKUPCOLNAME$(table, column):
// the column's header becomes the text assigned (a "\" in it separates the
// name from the units). True when the statement was one (errors in
// ErrorCode); Residual is the statement's value.
bool AssignLookupColumnName(const TEquationRec* Equation, Extended Residual);

// TABLENAME$: the string index of the current parametric table's name (added
// when absent), 0 when there is no parametric table.
Extended ParametricTableNameIndex();

// The units of the column a table function reads (INTERPOLATE...,
// DIFFERENTIATE..., the column statistics, LOOKUP, TABLEVALUE), from the
// call's operands as the units check carries them: the units check's hook.
// False with ErrorCode set when the table or the column does not exist; the
// tabs of the table windows stay as they were.
bool TableCallUnitsForCheck(int32_t w, const Extended* operands, int count, TTableCallUnits& out);

// Installs the evaluator's handlers of the table code words (once).
void InstallTableFunctions();

}  // namespace kov
