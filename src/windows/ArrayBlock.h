// The block of equations that the Insert Array dialog writes: one statement
// per filled cell between "{Array name}" and "{Array name end}", a block
// that replaces the array's old block in place; and the reading of pasted
// spreadsheet text into the dialog's cells.
#pragma once

#include <string>
#include <vector>

namespace kov {

using TCellGrid = std::vector<std::vector<std::string>>;  // [row][column], 0-based

// The message number for an unacceptable array name (422 none given, 423 not
// a valid name or one with brackets), 0 when the name is good.
int ArrayNameMessage(const std::string& name);

// The block's lines: the opening comment, the statements (joined by the
// statement separator and two blanks, a new line once a line reaches
// MaxLineChars) and the closing comment. Empty when no cell holds text.
std::vector<std::string> ArrayBlockLines(const std::string& name, const TCellGrid& cells,
                                         char statementSeparator, int maxLineChars);

// The equations' lines with Block in place of the old block of Name (found
// by its opening line, compared without regard to case, and its closing
// line after it), else appended. An empty Block only removes the old one.
std::vector<std::string> PlaceArrayBlock(const std::vector<std::string>& lines,
                                         const std::string& name,
                                         const std::vector<std::string>& block);

// Pastes Text (TAB between cells, LF between rows) into Cells from the cell
// at (Row, Col): a cell that is not a number ends the paste (false); cells
// beyond the grid's columns or rows are skipped.
bool PasteArrayCells(TCellGrid& cells, int row, int col, const std::string& text);
// An element of an array as the dialog reads it from the variables: its
// name (such as A[2] or B[1,3]), whether a statement set it to a constant,
// and its value in its display format.
struct TArrayElementInfo {
  std::string Name;
  bool SetToConstant = false;
  std::string ValueText;
};

// The arrays among variable names: the part before "[" of every name that
// has one (names beginning with "@" skipped), each once, in order.
std::vector<std::string> ArrayNamesOf(const std::vector<std::string>& names);

// Array Name's elements in a grid of at least Rows x Columns: every element
// found widens the grid to its row and column; the values of elements set to
// constants fill their cells. When at least one element was found, the grid
// is exactly as large as the largest row and column.
struct TArrayCells {
  TCellGrid Cells;
  int Rows = 0;
  int Columns = 0;
  bool Found = false;
};
TArrayCells ReadArrayCells(const std::string& name, const std::vector<TArrayElementInfo>& elements,
                           int rows, int columns);

// The selected rectangle as text: TAB between cells, CR LF between rows.
std::string CopyArrayCells(const TCellGrid& cells, int top, int left, int bottom, int right);

}  // namespace kov
