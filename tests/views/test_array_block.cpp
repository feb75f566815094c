// The Insert Array dialog's reading of the arrays a problem has: their names
// and the elements that statements set to constants, placed in a grid.
#include <gtest/gtest.h>

#include "core/Numbers.h"
#include "core/Settings.h"
#include "views/ArrayBlock.h"

using namespace kov;

namespace {

TEST(ArrayRead, NamesOfTheArrays) {
  const std::vector<std::string> names = {"A[1]", "x", "A[2]", "@T[1]", "B[1,2]", "C[3]", "[4]"};
  EXPECT_EQ(ArrayNamesOf(names), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(ArrayRead, ElementsFillTheGrid) {
  const std::vector<TArrayElementInfo> elements = {
      {"B[1,1]", true, "1"},   {"B[2,3]", true, "7"},  {"B[1,2]", false, ""},  // from an equation
      {"A[1]", true, "9"},     {"b[x,1]", true, "8"},  {"@B[1,1]", true, "6"},
      {"B[100000]", true, "5"},
      // Named under a decimal comma: the list separator ";" between the
      // subscripts, the values with their commas.
      {"C[1;1]", true, "1,5"}, {"C[2;2]", true, "4,5"},
  };
  struct Case {
    const char* name;
    int rows, cols;
    TArrayCells expected;
  } cases[] = {
      // Two rows and three columns: the largest indices of B (in any case);
      // B[1,2] comes from an equation and shows no value; B[x,1] names no
      // cell and an index beyond 200 is out of the grid's reach.
      {"b", 10, 1, {{{"1", "", ""}, {"", "", "7"}}, 2, 3, true, {}}},
      // A one-dimensional array: one column.
      {"A", 10, 1, {{{"9"}}, 1, 1, true, {}}},
      {"C", 10, 1, {{{"1,5", ""}, {"", "4,5"}}, 2, 2, true, {}}},
      // No elements: the grid keeps its size, empty.
      {"Z", 3, 1, {{{""}, {""}, {""}}, 3, 1, false, {}}},
  };
  for (const Case& c : cases) {
    const TArrayCells got = ReadArrayCells(c.name, elements, c.rows, c.cols);
    EXPECT_EQ(got.Cells, c.expected.Cells) << c.name;
    EXPECT_EQ(got.Rows, c.expected.Rows) << c.name;
    EXPECT_EQ(got.Columns, c.expected.Columns) << c.name;
    EXPECT_EQ(got.Found, c.expected.Found) << c.name;
  }
}

// A number typed into a cell is written into the equations in the notation
// the compiler reads there: under a decimal comma "2.5" (a point typed on the
// numeric keypad, or pasted from elsewhere) becomes 2,5, not a statement the
// compiler refuses; under a decimal point a grouped "1,000" is a thousand.
// Anything that is no number (an expression, a name, a string) stays as typed.
TEST(ArrayBlock, NumbersAreWrittenInTheEquationsNotation) {
  struct Case {
    char decimal;
    const char* cell;
    const char* statement;
  } cases[] = {
      {',', "2.5", "B[1]=2,5"},     {',', "1,5", "B[1]=1,5"},   {',', " -3e-2 ", "B[1]=-3e-2"},
      {',', "1.000", "B[1]=1000"},  {',', "6.5E3", "B[1]=6,5E3"}, {',', "2*pi", "B[1]=2*pi"},
      {',', "'a.txt'", "B[1]='a.txt'"},
      {'.', "2.5", "B[1]=2.5"},     {'.', "1,000", "B[1]=1000"}, {'.', "x/2.5", "B[1]=x/2.5"},
  };
  const char savedDecimal = Settings.DecimalSeparator;
  for (const Case& c : cases) {
    SetDecimalSeparator(c.decimal);
    const std::vector<std::string> lines =
        ArrayBlockLines("B", {{c.cell}}, c.decimal == ',' ? ':' : ';', 200);
    ASSERT_EQ(lines.size(), 3u) << c.cell;
    EXPECT_EQ(lines[1], c.statement) << c.decimal << " " << c.cell;
  }
  SetDecimalSeparator(savedDecimal);
}

}  // namespace

// The grid's counts: typing keeps 1..200; the spin's arrows step one at a
// time up to their limit (rows go past 200, up to the three-digit box).
TEST(ArrayGridSize, TypedAndSpunCounts) {
  const struct {
    int typed, expected;
  } typed[] = {{-5, 1}, {0, 1}, {1, 1}, {150, 150}, {200, 200}, {201, 200}, {999, 200}};
  for (const auto& c : typed) EXPECT_EQ(TypedArrayCount(c.typed), c.expected) << c.typed;

  const struct {
    int count;
    bool up;
    int limit, expected;
  } spun[] = {
      {5, true, MaxArrayColumns, 6},   {199, true, MaxArrayColumns, 200},
      {200, true, MaxArrayColumns, 200},  // no 201st column
      {200, true, MaxArrayRows, 201},     // rows beyond what typing allows
      {998, true, MaxArrayRows, 999},  {999, true, MaxArrayRows, 999},
      {2, false, MaxArrayRows, 1},     {1, false, MaxArrayRows, 1},  // one row stays
  };
  for (const auto& c : spun)
    EXPECT_EQ(SpunArrayCount(c.count, c.up, c.limit), c.expected) << c.count << (c.up ? " up" : " down");
}

// The dialog's client size between two columns by two rows and the whole
// grid. With columns 96 + 1 and rows 20 + 1 pixels (headings alike), a
// 2-pixel frame, 10 pixels of margins and 60 of panels:
//   whole grid of 10 rows x 3 columns: 4 * 97 + 2 + 10 = 400 wide,
//                                      11 * 21 + 2 + 60 = 293 high;
//   the least: 2 * 97 + 2 + 10 = 206 wide, 2 * 21 + 2 + 60 = 104 high;
//   a scroll bar is 16 pixels.
TEST(ArrayGridSize, ClientBetweenTwoCellsAndTheWholeGrid) {
  TArrayGridLook look;
  look.ColumnWidth = look.HeadingWidth = 96;
  look.RowHeight = look.HeadingHeight = 20;
  look.Line = 1;
  look.Frame = 2;
  look.ScrollBar = 16;
  look.Panels = 60;
  look.Margins = 10;
  look.PanelsWidth = 150;
  EXPECT_EQ(ArrayGridWholeSize(10, 3, look), (TArrayDialogSize{400, 293}));
  const struct {
    TArrayDialogSize wanted;
    int rows, columns;
    int panelsWidth;
    TArrayDialogSize expected;
    const char* what;
  } cases[] = {
      {{1000, 1000}, 10, 3, 150, {400, 293}, "no larger than the whole grid"},
      {{10, 10}, 10, 3, 150, {206, 104}, "no smaller than two columns by two rows"},
      {{400, 293}, 10, 3, 150, {400, 293}, "the whole grid stays"},
      {{300, 1000}, 10, 3, 150, {300, 309}, "columns cut: room for the horizontal bar"},
      {{1000, 200}, 10, 3, 150, {416, 200}, "rows cut: room for the vertical bar"},
      {{405, 200}, 10, 3, 150, {405, 200}, "the vertical bar cuts a column: both bars"},
      {{300, 200}, 10, 3, 150, {300, 200}, "both cut"},
      {{1000, 1000}, 1, 1, 150, {206, 104}, "a one-cell grid: least and whole agree"},
      {{1000, 1000}, 10, 1, 500, {500, 293}, "never narrower than the controls"},
      {{10, 10}, 10, 1, 500, {500, 104}, "the controls' width is the least"},
  };
  for (const auto& c : cases) {
    look.PanelsWidth = c.panelsWidth;
    EXPECT_EQ(ArrayDialogClientSize(c.wanted, c.rows, c.columns, look), c.expected) << c.what;
  }
}

TEST(ArrayGridSize, Headings) {
  EXPECT_EQ(ArrayRowHeading(7), "  Row 7");
  const struct {
    const char* entry;
    int column, columns;
    char list;
    const char* expected;
  } headings[] = {
      {"B", 1, 1, ',', "B[i]"},
      {"B", 2, 3, ',', "B[i,2]"},
      {"Temp", 3, 3, ',', "Temp[i,3]"},
      {"-> Enter Array Name", 3, 5, ',', "Column 3"},
      {"-> Enter Array Name", 1, 1, ',', "Column 1"},
      // Under a decimal comma the equations write B[1;2]: the heading
      // names the column as the user writes its elements.
      {"B", 1, 2, ';', "B[i;1]"},
      {"B", 1, 1, ';', "B[i]"},
      {"-> Enter Array Name", 2, 2, ';', "Column 2"},
  };
  for (const auto& h : headings)
    EXPECT_EQ(ArrayColumnHeading(h.entry, h.column, h.columns, h.list), h.expected) << h.entry;
  // Blanks: (96 - 40) / 2 = 28 pixels on the left, at 4 + 2 pixels a blank
  // 4 blanks; at 0 + 2 pixels 14.
  EXPECT_EQ(ArrayHeadingBlanks(96, 40, 4), 4);
  EXPECT_EQ(ArrayHeadingBlanks(96, 40, 0), 14);
  EXPECT_EQ(ArrayHeadingBlanks(96, 120, 4), 0) << "a heading wider than its column";
}

// Statements share a line until the line, at the character width plus 2
// pixels a character, would be wider than the editor.
TEST(ArrayGridSize, LinesBreakAtTheEditorsWidth) {
  // 8-pixel characters: 10 pixels each. "B[1]=12345" is 10 characters,
  // 100 pixels: in a 100-pixel editor it is not too wide, in 99 it is.
  EXPECT_EQ(ArrayLineChars(100, 8), 10);
  EXPECT_EQ(ArrayLineChars(99, 8), 9);
  EXPECT_EQ(ArrayLineChars(0, 8), 0);
  const TCellGrid cells = {{"12345"}, {"6"}};
  EXPECT_EQ(ArrayBlockLines("B", cells, ';', ArrayLineChars(100, 8)),
            (std::vector<std::string>{"{Array B}", "B[1]=12345;  B[2]=6", "{Array B end}"}));
  EXPECT_EQ(ArrayBlockLines("B", cells, ';', ArrayLineChars(99, 8)),
            (std::vector<std::string>{"{Array B}", "B[1]=12345", "B[2]=6", "{Array B end}"}));
  // "B[1]=1;  B[2]=2" is 15 characters, 150 pixels, wider than 100: the
  // third statement starts a line.
  EXPECT_EQ(ArrayBlockLines("B", {{"1"}, {"2"}, {"3"}}, ';', ArrayLineChars(100, 8)),
            (std::vector<std::string>{"{Array B}", "B[1]=1;  B[2]=2", "B[3]=3", "{Array B end}"}));
}

// Pasted text into a grid of 2 rows by 2 columns.
TEST(ArrayPaste, SplitsIntoTheGridsCells) {
  const struct {
    const char* text;
    int row, col;
    bool ok;
    TCellGrid expected;
    const char* what;
  } cases[] = {
      {"1\t2\r\n3\t4\r\n5\t6\r\n7\t8", 0, 0, true, {{"1", "2"}, {"3", "4"}}, "stops after the last row"},
      {"1\t2\tword\r\n3\t4", 0, 0, true, {{"1", "2"}, {"3", "4"}}, "a row's surplus is skipped unread"},
      {"7\t8\r\n9", 0, 1, true, {{"", "7"}, {"", "9"}}, "rows restart at the start column"},
      {"5;", 0, 0, true, {{"5", ""}, {"", ""}}, "one final semicolon goes"},
      {"\r\n\t3\r\n", 0, 0, true, {{"3", ""}, {"", ""}}, "line ends around the text go"},
      {"4\r5\t6", 0, 0, true, {{"4", "6"}, {"", ""}}, "a CR inside a cell cuts it"},
      {"1\t 2.50 \t", 0, 0, true, {{"1", " 2.50"}, {"", ""}}, "a cell's text as it is (inner)"},
      {"1\r\nx\t2", 0, 0, false, {{"1", ""}, {"", ""}}, "a word stops the paste"},
      {"", 0, 0, false, {{"", ""}, {"", ""}}, "nothing to paste"},
      {"9", -1, -3, true, {{"9", ""}, {"", ""}}, "no current cell: the first"},
  };
  for (const auto& c : cases) {
    TCellGrid grid(2, std::vector<std::string>(2));
    EXPECT_EQ(PasteArrayCells(grid, c.row, c.col, c.text), c.ok) << c.what;
    EXPECT_EQ(grid, c.expected) << c.what;
  }
}

// Arrays larger than a typed count allows are read whole; indices beyond
// the grid's reach are left out.
TEST(ArrayRead, RowsBeyondTwoHundred) {
  const std::vector<TArrayElementInfo> elements = {
      {"A[350]", true, "3.5"}, {"A[1000]", true, "1"}, {"B[2,201]", true, "2"}, {"B[999,200]", true, "4"}};
  const TArrayCells a = ReadArrayCells("A", elements, 10, 1);
  EXPECT_EQ(a.Rows, 350);
  EXPECT_EQ(a.Columns, 1);
  EXPECT_EQ(a.Cells[349][0], "3.5");
  const TArrayCells b = ReadArrayCells("B", elements, 10, 1);
  EXPECT_EQ(b.Rows, 999);
  EXPECT_EQ(b.Columns, 200);
  EXPECT_EQ(b.Cells[998][199], "4");
}

// An element beyond the grid's reach that a statement set to a constant is
// written back unchanged after the cells, so that OK does not lose it.
TEST(ArrayRead, ElementsBeyondTheGridAreKept) {
  const std::vector<TArrayElementInfo> elements = {
      {"A[1]", true, "1"}, {"A[1000]", true, "5"}, {"A[1200]", false, ""}, {"a[2,300]", true, "7"}};
  const TArrayCells a = ReadArrayCells("A", elements, 10, 1);
  EXPECT_EQ(a.Rows, 1);
  EXPECT_EQ(a.Beyond, (std::vector<std::string>{"A[1000]=5", "a[2,300]=7"}))
      << "an element from an equation has no statement to keep";
  EXPECT_EQ(ArrayBlockLines("A", a.Cells, ';', 80, a.Beyond),
            (std::vector<std::string>{"{Array A}", "A[1]=1;  A[1000]=5;  a[2,300]=7", "{Array A end}"}));
  EXPECT_EQ(ArrayBlockLines("A", {{""}}, ';', 80, {"A[1000]=5"}),
            (std::vector<std::string>{"{Array A}", "A[1000]=5", "{Array A end}"}))
      << "cleared cells leave the kept statements";
}
