// The separators of a data file are recognised from the file itself: what a
// line of numbers means does not depend on the separator of the program
// that reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DataText.h"

using namespace kov;

TEST(DataText, SeparatorsAreRecognisedFromTheFile) {
  const struct {
    const char* why;
    std::vector<std::string> lines;
    char decimal, list;
  } cases[] = {
      {"a spreadsheet's CSV under a point", {"1,10", "2,20"}, '.', ','},
      {"a CSV under a comma", {"1,5;10", "2;20"}, ',', ';'},
      {"an export under a comma", {"2,00000000E+00;5,00000000E+00"}, ',', ';'},
      {"an export under a point", {"2.50000000E+00,3.00000000E+00"}, '.', ','},
      {"one exported value under a comma", {"2,50000000E+00"}, ',', ' '},
      {"blank-separated under a comma", {"2,50000000E+00 7,25000000E+00"}, ',', ' '},
      {"blank-separated under a point", {"2.5 7.25"}, '.', ' '},
      {"TAB-separated under a comma", {"1\t10", "2\t10,5"}, ',', '\t'},
      {"TAB-separated under a point", {"1\t10", "2\t10.5"}, '.', '\t'},
      {"TAB-separated with a grouped-looking comma and a point elsewhere", {"1\t1,5", "2\t2.5"}, '.', '\t'},
      {"a header of quoted names with ';'", {"'x [m]';'y, z'", "1,5;2"}, ',', ';'},
      {"a comma in a quoted text only", {"'a, b' 1.5"}, '.', ' '},
      {"CSV fields with blanks after the commas", {"1, 2, 3"}, '.', ','},
      {"integers only, blank-separated", {"1 2"}, '.', ' '},
      {"blank lines before the data", {"", "  ", "1;2,5"}, ',', ';'},
  };
  for (const auto& c : cases) {
    const TDataSeparators s = RecogniseDataSeparators(c.lines);
    EXPECT_EQ(s.Decimal, c.decimal) << c.why;
    EXPECT_EQ(s.List, c.list) << c.why;
  }
}

// A lone value with one comma between digits ("1,5") is one number with a
// decimal comma or two whole numbers: the other lines, or what the reader
// knows of the file's columns, decide, and without a word from them the
// comma separates columns as in any CSV; where the lines contradict each
// other the reading is undecided (and the reader says so), never guessed.
TEST(DataText, ALoneValueWithACommaIsDecidedByTheWholeFile) {
  const struct {
    const char* why;
    std::vector<std::string> lines;
    int knownColumns;
    bool undecided;
    char decimal, list;
  } cases[] = {
      {"lone values only: a spreadsheet's whole numbers", {"1,10", "2,20"}, 0, false, '.', ','},
      {"a whole number alone among them", {"1,5", "", "3", "-2,25\r"}, 0, false, ',', ' '},
      {"an exponential number with a decimal comma", {"1,50", "2,5E+03"}, 0, false, ',', ' '},
      {"a point between digits elsewhere", {"1,5", "2.5,3"}, 0, false, '.', ','},
      {"two commas elsewhere", {"1,5", "2,5,7"}, 0, false, '.', ','},
      {"an empty second cell elsewhere", {"1,5", "7,"}, 0, false, '.', ','},
      {"a quoted text elsewhere", {"1,5", "'a',2"}, 0, false, '.', ','},
      {"lines of both kinds", {"1,5", "3", "2,5,7"}, 0, true, '.', ','},
      {"a whole number and a point", {"1,5", "3", "2.5"}, 0, true, '.', ','},
      {"one column known", {"1,5", "2,5"}, 1, false, ',', ' '},
      {"two columns known", {"1,5", "2,5"}, 2, false, '.', ','},
      {"blank- or TAB-separated kind", {"1,50", "2,00"}, BlankOrTabLists, false, ',', ' '},
      {"blank-separated kind, yet a second comma", {"1,50", "2,0,1"}, BlankOrTabLists, false, '.', ','},
      {"marked with the list separator", {"1,5;", "2,5;"}, 0, false, ',', ';'},
      {"a line of names before", {"'x'", "1,5", "2,5"}, 0, false, ',', ' '},
      {"a line of two names before", {"x,y", "1,5", "2,5"}, 0, false, '.', ','},
  };
  for (const auto& c : cases) {
    const TDataSeparators s = RecogniseDataSeparators(c.lines, 0, c.knownColumns);
    EXPECT_EQ(s.Undecided, c.undecided) << c.why;
    EXPECT_EQ(s.Decimal, c.decimal) << c.why;
    EXPECT_EQ(s.List, c.list) << c.why;
  }
}

TEST(DataText, NumbersAreReadWithTheFilesDecimalSeparator) {
  const struct {
    const char* text;
    char decimal;
    bool ok;
    long double value;
  } cases[] = {
      {"10,5", ',', true, 10.5L},     {"10.5", ',', true, 10.5L},  {"10.5", '.', true, 10.5L},
      {"10,5", '.', false, 0},        {"-2,5E+03", ',', true, -2500}, {"inf", '.', true, InfinityValue},
      {"-INF", ',', true, -InfinityValue}, {"", '.', false, 0},  {"1,000,5", ',', false, 0},
  };
  for (const auto& c : cases) {
    Extended x = -1;
    EXPECT_EQ(ReadDataNumber(c.text, c.decimal, x), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(x, c.value) << c.text;
  }
}

TEST(DataText, OwnFilesAreUtf8AndOlderWindows1252OnesAreRead) {
  EXPECT_TRUE(IsValidUtf8("L\xC3\xA4nge"));
  EXPECT_FALSE(IsValidUtf8("L\xE4nge"));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));        // an overlong "/"
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));    // a surrogate
  EXPECT_FALSE(IsValidUtf8("\xC3"));            // cut short
  EXPECT_EQ(FileTextAsUtf8("L\xC3\xA4nge"), "L\xC3\xA4nge");
  // Line by line: a name in UTF-8 beside a title in Windows-1252.
  EXPECT_EQ(FileTextAsUtf8("/Mes Donn\xC3\xA9" "es\r\nW\xE4rme \x80\r\n"),
            "/Mes Donn\xC3\xA9" "es\r\nW\xC3\xA4rme \xE2\x82\xAC\r\n");
}
