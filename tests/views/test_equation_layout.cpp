// Where the equations window puts things: tab stops from the preferences,
// continuation marks in the gutter, and the printed layout of the equations
// and of a selection. Widths are measured as 10 pixels per character so that
// every expected position can be counted by hand.
#include <gtest/gtest.h>

#include "core/Settings.h"

#include <string>
#include <vector>

#include "views/EquationLayout.h"

using namespace kov;

namespace {

TEST(EditorTabs, PreferencesGiveFifteenStops) {
  struct Case {
    std::array<int, 5> prefs;
    std::array<int, 15> tabs;
  } cases[] = {
      // Two stops given: the rest go on in steps of the last difference
      // (2 x 40 - 20 = 60, ...), then +20 from the fifth on.
      {{2000, 4000, 0, 0, 0}, {20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 260, 280, 300}},
      // The factory stops 1890 and 28760: 18 and 287, then 2 x 287 - 18 = 556,
      // 825, 1094, and from there +269 each.
      {{1890, 28760, 0, 0, 0},
       {18, 287, 556, 825, 1094, 1363, 1632, 1901, 2170, 2439, 2708, 2977, 3246, 3515, 3784}},
      // One stop given: multiples of it.
      {{3000, 0, 0, 0, 0}, {30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360, 390, 420, 450}},
      // All five given: the last difference (500 - 300 = 200) continues.
      {{5000, 10000, 20000, 30000, 50000},
       {50, 100, 200, 300, 500, 700, 900, 1100, 1300, 1500, 1700, 1900, 2100, 2300, 2500}},
  };
  for (const Case& c : cases) {
    TEditorTabState s;
    EXPECT_TRUE(ApplyTabPreferences(s, c.prefs)) << c.prefs[0];
    EXPECT_EQ(s.Tabs, c.tabs) << c.prefs[0];
    EXPECT_EQ(s.Applied, c.prefs);
    // The same preferences again change nothing.
    EXPECT_FALSE(ApplyTabPreferences(s, c.prefs));
  }
}

TEST(EditorTabs, AFirstStopOfZeroKeepsThePanesStops) {
  TEditorTabState s;
  ASSERT_TRUE(ApplyTabPreferences(s, {2000, 4000, 0, 0, 0}));
  EXPECT_FALSE(ApplyTabPreferences(s, {0, 4000, 0, 0, 0}));
  // The applied preferences stay those of the pane, so that going back to
  // them is no change either.
  EXPECT_EQ(s.Applied, (std::array<int, 5>{2000, 4000, 0, 0, 0}));
  EXPECT_FALSE(ApplyTabPreferences(s, {2000, 4000, 0, 0, 0}));
}

TEST(EditorTabs, PointsAndPrinterPixels) {
  std::array<int, 15> tabs{};
  for (int k = 0; k < 15; ++k) tabs[k] = 20 * (k + 1);
  // (20 x 7 div 8) = 17; x 96 div 96 = 17; at 120 pixels per inch
  // 17 x 96 div 120 = 13 (13.6 cut); 100: 700 div 8 = 87.
  EXPECT_EQ(EditorTabStopPoints(tabs, 96)[0], 17);
  EXPECT_EQ(EditorTabStopPoints(tabs, 120)[0], 13);
  EXPECT_EQ(EditorTabStopPoints(tabs, 96)[4], 87);
  // 20 x 1.076 x 600 / 120 = 107.6 -> 108; 100 x 1.076 x 5 = 538.
  EXPECT_EQ(PrinterTabStops(tabs, 600, 120)[0], 108);
  EXPECT_EQ(PrinterTabStops(tabs, 600, 120)[4], 538);
}

TEST(EditorTabs, NextStop) {
  std::array<int, 15> stops{};
  for (int k = 0; k < 15; ++k) stops[k] = 100 * (k + 1);
  struct Case {
    int x, next;
  } cases[] = {{0, 100}, {99, 100}, {100, 200}, {1499, 1500}, {1500, 1600}, {1550, 1600}, {1600, 1700}};
  for (const Case& c : cases) EXPECT_EQ(NextTabStop(stops, c.x), c.next) << c.x;
}

TEST(Gutter, ContinuationMarksBesideWrappedRows) {
  struct Case {
    std::vector<int> rows;
    int topY, clientHeight;
    bool wrap, wanted;
    int lineCount;
    std::vector<int> ys;
  } cases[] = {
      // Rows at 0 | 10 20 30 | 40 | 50 60: the second and later rows of a line.
      {{1, 3, 1, 2}, 0, 100, true, true, 4, {20, 30, 60}},
      // Scrolled up by half a line of 10 pixels... by one row: every y 10 less.
      {{1, 3, 1, 2}, -10, 100, true, true, 4, {10, 20, 50}},
      // A mark at y 0 is not drawn (only positive y).
      {{2, 1}, -10, 100, true, true, 2, {}},
      // Rows from the client height on are not drawn: 10 20 30 | 40 is out.
      {{1, 5}, 0, 35, true, true, 2, {20, 30}},
      // No wrap, no preference or a single line: no marks.
      {{1, 3}, 0, 100, false, true, 2, {}},
      {{1, 3}, 0, 100, true, false, 2, {}},
      {{3}, 0, 100, true, true, 1, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContinuationMarkYs(c.rows, c.topY, 10, c.clientHeight, c.wrap, c.wanted, c.lineCount),
              c.ys)
        << c.rows.size() << " " << c.topY;
}

// A layout measuring 10 pixels per character, tab stops every 100 pixels.
TEquationPrintLayout Layout(int available, bool indent = false) {
  TEquationPrintLayout l;
  l.Measure = [](const std::string& s, int) { return static_cast<int>(s.size()) * 10; };
  for (int k = 0; k < 15; ++k) l.Tabs[k] = 100 * (k + 1);
  l.AvailableWidth = available;
  l.IndentWraps = indent;
  return l;
}

TEST(PrintLayout, FontsOfCommentsAndDirectives) {
  struct Case {
    const char* text;
    std::vector<TPrintPiece> pieces;
  } cases[] = {
      {"x = 1", {{1, 0, "x = 1", pfPlain, false}}},
      {"a=1 {c} b=2",
       {{1, 0, "a=1 ", pfPlain, false}, {1, 40, "{c}", pfComment, false}, {1, 70, " b=2", pfPlain, false}}},
      {"{!note}", {{1, 0, "{!note}", pfBangComment, false}}},
      {"x \"c\" y",
       {{1, 0, "x ", pfPlain, false}, {1, 20, "\"c\"", pfComment, false}, {1, 50, " y", pfPlain, false}}},
      // A comment that follows another directly keeps the comment font.
      {"{a}{b}", {{1, 0, "{a}", pfComment, false}, {1, 30, "{b}", pfComment, false}}},
      // Nested braces close the comment only at the outer brace.
      {"{a{b}c}d", {{1, 0, "{a{b}c}", pfComment, false}, {1, 70, "d", pfPlain, false}}},
      // A comment that begins on one line and ends on the next.
      {"{a\nb} c",
       {{1, 0, "{a", pfComment, false}, {2, 0, "b}", pfComment, false}, {2, 20, " c", pfPlain, false}}},
      {"{!a\nb}", {{1, 0, "{!a", pfBangComment, false}, {2, 0, "b}", pfBangComment, false}}},
      // A directive prints in teal, a comment after it in its own font.
      {"$INCLUDE x {c}",
       {{1, 0, "$INCLUDE x ", pfPlain, true}, {1, 110, "{c}", pfComment, false}}},
      {"{$IF in a comment}", {{1, 0, "{$IF in a comment}", pfComment, false}}},
      // Tabs move to the next stop from the left margin.
      {"a\tb\tc", {{1, 0, "a", pfPlain, false}, {1, 100, "b", pfPlain, false}, {1, 200, "c", pfPlain, false}}},
      // An empty line is a print line of its own.
      {"a\r\n\r\nb", {{1, 0, "a", pfPlain, false}, {3, 0, "b", pfPlain, false}}},
  };
  for (const Case& c : cases) {
    TEquationPrintLayout l = Layout(10000);
    l.PrintText(c.text);
    EXPECT_EQ(l.Pieces, c.pieces) << c.text;
  }
}

// A string constant may hold a brace or a double quote; the printed
// equations took them for the start of a comment, in the comment's colour,
// and an unclosed one turned every line after it into a comment.
TEST(PrintLayout, StringConstantsOpenNoComment) {
  struct Case {
    const char* text;
    std::vector<TPrintPiece> pieces;
  } cases[] = {
      {"s$ = 'a{c}b'", {{1, 0, "s$ = 'a{c}b'", pfPlain, false}}},
      {"s$ = 'a{b'\nx = 1", {{1, 0, "s$ = 'a{b'", pfPlain, false}, {2, 0, "x = 1", pfPlain, false}}},
      {"s$ = 'say \"hi\"' {c}",
       {{1, 0, "s$ = 'say \"hi\"' ", pfPlain, false}, {1, 160, "{c}", pfComment, false}}},
      // In a comment a quote is the comment's own.
      {"{it's} x", {{1, 0, "{it's}", pfComment, false}, {1, 60, " x", pfPlain, false}}},
      {"\"don't\" y", {{1, 0, "\"don't\"", pfComment, false}, {1, 70, " y", pfPlain, false}}},
  };
  for (const Case& c : cases) {
    TEquationPrintLayout l = Layout(10000);
    l.PrintText(c.text);
    EXPECT_EQ(l.Pieces, c.pieces) << c.text;
  }
}

TEST(PrintLayout, LongLinesWrapAtBreakCharacters) {
  struct Case {
    const char* text;
    int available;
    bool indent;
    std::vector<TPrintPiece> pieces;
  } cases[] = {
      // 10 characters fit in 100 pixels; the 11th, "+", is a break character
      // and begins the next line.
      {"alpha=beta+gamma", 100, false, {{1, 0, "alpha=beta", pfPlain, false}, {2, 0, "+gamma", pfPlain, false}}},
      // The 11th character is a letter: back to the blank at 9, which is dropped.
      {"aaaa bbbb cccc", 100, false, {{1, 0, "aaaa bbbb", pfPlain, false}, {2, 0, "cccc", pfPlain, false}}},
      // No break character: cut where the line first overflowed.
      {"abcdefghijklmno", 100, false, {{1, 0, "abcdefghij", pfPlain, false}, {2, 0, "klmno", pfPlain, false}}},
      // Indented continuation: 45 as indent plus 45 as offset = 90; the fit
      // test then allows 200 - 45 - 45 = 110 pixels, which "eeee ffff" (90) fits.
      {"aaaa bbbb cccc dddd eeee ffff", 200, true,
       {{1, 0, "aaaa bbbb cccc dddd", pfPlain, false}, {2, 90, "eeee ffff", pfPlain, false}}},
      // Without the indent the same text continues at the margin.
      {"aaaa bbbb cccc dddd eeee ffff", 200, false,
       {{1, 0, "aaaa bbbb cccc dddd", pfPlain, false}, {2, 0, "eeee ffff", pfPlain, false}}},
      // A directive keeps its colour on its continuation line.
      {"$TABSTOPS 1 2 3", 100, false,
       {{1, 0, "$TABSTOPS", pfPlain, true}, {2, 0, "1 2 3", pfPlain, true}}},
      // A comment wraps in its own font.
      {"x=1 {a b c d e}", 100, false,
       {{1, 0, "x=1 ", pfPlain, false}, {1, 40, "{a b c", pfComment, false}, {2, 0, "d e}", pfComment, false}}},
  };
  for (const Case& c : cases) {
    TEquationPrintLayout l = Layout(c.available, c.indent);
    l.PrintText(c.text);
    EXPECT_EQ(l.Pieces, c.pieces) << c.text;
  }
}

// Under a decimal comma a long line does not break inside a number such as
// 12345,678 (the comma is its decimal separator; ";" separates lists then).
TEST(PrintLayout, NoBreakAtTheDecimalComma) {
  struct Case {
    char decimal;
    const char* text;
    std::vector<TPrintPiece> pieces;
  } cases[] = {
      {',', "y=1+12345,678",
       {{1, 0, "y=1", pfPlain, false}, {2, 0, "+12345,678", pfPlain, false}}},
      {'.', "y=f(12345,678)",
       {{1, 0, "y=f(12345", pfPlain, false}, {2, 0, ",678)", pfPlain, false}}},
  };
  const char saved = Settings.DecimalSeparator;
  for (const Case& c : cases) {
    Settings.DecimalSeparator = c.decimal;
    TEquationPrintLayout l = Layout(100);
    l.PrintText(c.text);
    EXPECT_EQ(l.Pieces, c.pieces) << c.decimal << " " << c.text;
  }
  Settings.DecimalSeparator = saved;
}

TEST(PrintLayout, ALineOfThreeThousandCharactersPrintsItsFirst2048) {
  TEquationPrintLayout l = Layout(1000000);
  l.PrintText(std::string(3000, 'x'));
  ASSERT_EQ(l.Pieces.size(), 1u);
  EXPECT_EQ(l.Pieces[0].Text.size(), 2048u);
}

TEST(PrintLayout, ACharacterWiderThanThePageStillPrints) {
  // 5 pixels of room: every character goes on a line of its own and the
  // layout ends.
  TEquationPrintLayout l = Layout(5);
  l.PrintText("abc");
  ASSERT_EQ(l.Pieces.size(), 3u);
  EXPECT_EQ(l.Pieces[2], (TPrintPiece{3, 0, "c", pfPlain, false}));
}

TEST(PrintLayout, SelectionPrintsCharacterByCharacter) {
  auto measure = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };
  struct Case {
    std::string text;
    std::vector<TPrintPiece> pieces;
  } cases[] = {
      // A tab prints as five blanks.
      {"a\tb", {{1, 50, "a     b", pfPlain, false}}},
      {"ab\r\ncd", {{1, 50, "ab", pfPlain, false}, {2, 50, "cd", pfPlain, false}}},
      {"ab\ncd", {{1, 50, "ab", pfPlain, false}, {2, 50, "cd", pfPlain, false}}},
      // 26 characters reach x = 310; 310 + 2 x 50 > 400, so "+" starts a new line.
      {std::string(26, 'a') + "+b", {{1, 50, std::string(26, 'a'), pfPlain, false}, {2, 50, "+b", pfPlain, false}}},
      // With 25 characters x = 300 and 300 + 100 does not exceed 400.
      {std::string(25, 'a') + "+b", {{1, 50, std::string(25, 'a') + "+b", pfPlain, false}}},
      // A blank at the break is dropped.
      {std::string(26, 'a') + " b", {{1, 50, std::string(26, 'a'), pfPlain, false}, {2, 50, "b", pfPlain, false}}},
      // Without break characters the text still stays on the page: 30
      // characters from 50 to 350 (page width less the margin), then the rest.
      {std::string(40, 'a'), {{1, 50, std::string(30, 'a'), pfPlain, false}, {2, 50, std::string(10, 'a'), pfPlain, false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(LayoutSelectionPrint(c.text, measure, 50, 400), c.pieces) << c.text;
}

}  // namespace
