// The Insert Array dialog's reading of the arrays a problem has: their names
// and the elements that statements set to constants, placed in a grid.
#include <gtest/gtest.h>

#include "windows/ArrayBlock.h"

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
  };
  struct Case {
    const char* name;
    int rows, cols;
    TArrayCells expected;
  } cases[] = {
      // Two rows and three columns: the largest indices of B (in any case);
      // B[1,2] comes from an equation and shows no value; B[x,1] names no
      // cell and an index beyond 200 is out of the grid's reach.
      {"b", 10, 1, {{{"1", "", ""}, {"", "", "7"}}, 2, 3, true}},
      // A one-dimensional array: one column.
      {"A", 10, 1, {{{"9"}}, 1, 1, true}},
      // No elements: the grid keeps its size, empty.
      {"Z", 3, 1, {{{""}, {""}, {""}}, 3, 1, false}},
  };
  for (const Case& c : cases) {
    const TArrayCells got = ReadArrayCells(c.name, elements, c.rows, c.cols);
    EXPECT_EQ(got.Cells, c.expected.Cells) << c.name;
    EXPECT_EQ(got.Rows, c.expected.Rows) << c.name;
    EXPECT_EQ(got.Columns, c.expected.Columns) << c.name;
    EXPECT_EQ(got.Found, c.expected.Found) << c.name;
  }
}

}  // namespace
