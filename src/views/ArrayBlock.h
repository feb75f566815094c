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

// A cell's text as a statement of the block takes it: trimmed, and a number
// written in the equations' notation (the user's decimal separator, no
// grouping characters); any other text as it stands.
std::string ArrayCellText(const std::string& cell);

// The block's lines: the opening comment, the statements (joined by the
// statement separator and two blanks, a new line once a line reaches
// MaxLineChars), Extra statements after the cells', and the closing
// comment. Empty when no cell holds text and there is nothing extra.
// SubscriptSeparator stands between the two subscripts of a two-column
// grid: the list separator of the text written ("," or ";").
std::vector<std::string> ArrayBlockLines(const std::string& name, const TCellGrid& cells,
                                         char statementSeparator, int maxLineChars,
                                         const std::vector<std::string>& extra = {},
                                         char subscriptSeparator = ',');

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
// is exactly as large as the largest row and column. Elements set to
// constants whose indices lie beyond the grid's reach come back as
// statements ("B[1000]=5"), so that writing the block again keeps them.
struct TArrayCells {
  TCellGrid Cells;
  int Rows = 0;
  int Columns = 0;
  bool Found = false;
  std::vector<std::string> Beyond;
};
TArrayCells ReadArrayCells(const std::string& name, const std::vector<TArrayElementInfo>& elements,
                           int rows, int columns);

// The selected rectangle as text: TAB between cells, CR LF between rows.
std::string CopyArrayCells(const TCellGrid& cells, int top, int left, int bottom, int right);

// ---- The grid's size

// A typed count of rows or columns holds 1..200; the spin's up arrow adds
// columns up to 200 too, but rows up to the most the three-digit rows box
// shows. A read array gets at most that many rows and 200 columns.
constexpr int MaxTypedArrayCount = 200;
constexpr int MaxArrayColumns = 200;
constexpr int MaxArrayRows = 999;

// A typed count kept within 1..200.
int TypedArrayCount(int typed);
// The grid's rows or columns after a click on the spin's up or down arrow:
// one fewer while more than one is left, one more while below Limit.
int SpunArrayCount(int count, bool up, int limit);

// The dialog's measures in pixels. Each data column is ColumnWidth wide
// plus Line for the grid line, the heading column HeadingWidth plus Line;
// each data row RowHeight high plus Line, the heading row HeadingHeight plus
// Line. Frame is the grid's border on both sides together; Panels the height
// of the controls above and below the grid; Margins the space left and
// right of the grid together; PanelsWidth the narrowest the controls above
// and below the grid allow.
struct TArrayGridLook {
  int ColumnWidth = 96;
  int RowHeight = 20;
  int HeadingWidth = 96;
  int HeadingHeight = 20;
  int Line = 1;
  int Frame = 2;
  int ScrollBar = 16;
  int Panels = 0;
  int Margins = 0;
  int PanelsWidth = 0;
};

struct TArrayDialogSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TArrayDialogSize&) const = default;
};

// The client size that shows every cell of a grid of Rows x Columns data
// cells without scroll bars.
TArrayDialogSize ArrayGridWholeSize(int rows, int columns, const TArrayGridLook& look);
// The client size the dialog takes when the user asks for Wanted: at least
// two columns by two rows (the headings included) and as wide as the
// controls need, at most the whole grid plus the scroll bars a cut size
// shows (a vertical one when not every row shows, a horizontal one when not
// every column shows).
TArrayDialogSize ArrayDialogClientSize(TArrayDialogSize wanted, int rows, int columns,
                                       const TArrayGridLook& look);

// ---- Headings and lines

// "  Row " and the row number.
std::string ArrayRowHeading(int row);
// The heading of data column Column (from 1) of a grid of Columns: Entry
// "[i]" for a one-dimensional array, Entry "[i," Column "]" else, "Column "
// and the number while the name box shows the entry for a new name (its
// text begins with "-"). The two subscripts are joined by the list
// separator, as the user writes them in the equations (";" under a
// decimal comma), so the heading reads as the element's name.
std::string ArrayColumnHeading(const std::string& entry, int column, int columns,
                               char listSeparator);
// The leading blanks that centre a heading TextWidth pixels wide in a
// column: half the spare width divided by a blank's width plus 2 pixels.
int ArrayHeadingBlanks(int columnWidth, int textWidth, int blankWidth);

// The longest line, in characters, that ArrayBlockLines keeps before it
// starts a new one: a line longer than this, at CharWidth + 2 pixels a
// character, is wider than the editor's client width.
int ArrayLineChars(int clientWidth, int charWidth);

}  // namespace kov
