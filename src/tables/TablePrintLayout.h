// What a table window shows and prints around its cells, without drawing:
// the name and units line of a column header, the text a cell prints, the
// rows and columns a print covers, the bands of columns that fit a page
// and the lines of a long description.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tables/TableModel.h"

namespace kov {

// The header of a column as the grid shows it: the name, and the units line
// (units of the column's variable, or a lookup or arrays header's text after
// its carriage return). Bracketed: Units are to be shown in square brackets
// (and with raised exponents); otherwise they are shown as they stand.
// AutoUnits: the variable's units were set automatically (purple).
struct THeaderParts {
  std::string Name;
  std::string Units;
  bool Bracketed = false;
  bool AutoUnits = false;
};
THeaderParts ColumnHeaderParts(TTableForm& Form, const TTableColumn* Column);

// The text a cell prints: empty for a blank cell, a string cell's text, or
// the value in the column's (lookup, arrays) or variable's (parametric,
// integral) format; a parametric cell with an uncertainty carries "±" and it.
std::string CellPrintText(TTableForm& Form, const TTableColumn* Column, int32_t Row);

// The cells a print covers: the selection (its right column within the
// table) or every column and every row with the sum row.
TGridRect PrintRange(const TTableForm& Form, bool SelectionOnly);

// The number of digits of the row labels of a table of Rows rows (1 to 4).
int32_t LabelDigits(int32_t Rows);

// Splits columns of the given widths into bands that fit PrintWidth: each
// band adds columns while the sum of (width + Spacing) fits, and holds at
// least one. Returns the 0-based index of each band's first column.
std::vector<size_t> PrintBands(const std::vector<int32_t>& Widths, int32_t Spacing,
                               int32_t PrintWidth);

// A description too wide for one line broken into at most three: a line
// ends at the first blank, "+", "-" or "^" from the 50th character on at
// which the text so far no longer fits (Fits tells), or at the end; the
// third line is the rest without its leading blanks.
std::vector<std::string> BreakDescription(const std::string& Text,
                                          const std::function<bool(const std::string&)>& Fits);

// The text width the print measures: with subscripts shown, "_" and "^"
// count nothing and every character after the first of them 0.8 of its
// width (CharWidth gives one character's width).
int32_t PrintTextWidth(const std::string& Text, bool Subscripts,
                       const std::function<int32_t(char)>& CharWidth);

}  // namespace kov
