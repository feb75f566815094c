#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Numbers.h"
#include "plot/TextMarkup.h"

namespace kov {
namespace {

// Every character Size / 2 pixels wide, every text Size + 2 high: at size 10
// a character is 5 wide and a line 12 high, at size 8 (a level) 4 wide.
class TFixedMetrics : public TMarkupMetrics {
 public:
  int Width(const TMarkupFont& f, const std::string& s) const override {
    return static_cast<int>(s.size()) * f.Size / 2;
  }
  int Height(const TMarkupFont& f, const std::string&) const override { return f.Size + 2; }
};

TMarkupItem Item(const std::string& text, TIntRect rect = {100, 50, 999, 999}) {
  TMarkupItem item;
  item.Text = text;
  item.Rect = rect;
  item.Font = {1, 10, 0, 3};
  return item;
}

TMarkupLayout Lay(const TMarkupItem& item, TMarkupOptions options = {}) {
  return LayoutTextMarkup(item, options, TFixedMetrics());
}

struct TRun {
  int U, V;
  std::string Text;
  int Size;
  bool operator==(const TRun&) const = default;
};
std::vector<TRun> Runs(const TMarkupLayout& l) {
  std::vector<TRun> runs;
  for (const TMarkupPiece& p : l.Pieces) runs.push_back({p.U, p.V, p.Text, p.Font.Size});
  return runs;
}
std::ostream& operator<<(std::ostream& o, const TRun& r) {
  return o << "(" << r.U << "," << r.V << " '" << r.Text << "' " << r.Size << ")";
}

// Subscripts sit 3/8 of the line height (12) lower: 4; superscripts 3/12
// higher: -3; both in size 10 - 2 = 8.
TEST(TextMarkup, SubscriptsAndSuperscriptsByTheirCodes) {
  struct Case { std::string Text; std::vector<TRun> Runs; };
  const std::vector<Case> cases = {
      {"x_1_2", {{0, 0, "x", 10}, {5, 4, "1,2", 8}}},
      {"f(x_a(1))", {{0, 0, "f(x", 10}, {15, 4, "a(1))", 8}}},
      {"f(x_a)", {{0, 0, "f(x", 10}, {15, 4, "a", 8}, {19, 0, ")", 10}}},
      {"T_in=3", {{0, 0, "T", 10}, {5, 4, "in", 8}, {13, 0, "=3", 10}}},
      {"\\uxy\\ z", {{0, -3, "xy", 8}, {8, 0, " z", 10}}},
      {"m\\d2\\n+1", {{0, 0, "m", 10}, {5, 4, "2", 8}, {9, 0, "+1", 10}}},
      // Bold inside a level ends the level, and the b is shown.
      {"x_1\\b2", {{0, 0, "x", 10}, {5, 4, "1", 8}, {9, 0, "b2", 10}}},
      // The backslash at the very end closes the superscript.
      {"e\\u2\\", {{0, 0, "e", 10}, {5, -3, "2", 8}}}};
  for (const Case& c : cases) EXPECT_EQ(Runs(Lay(Item(c.Text))), c.Runs) << c.Text;
  // Sizes above 15 shrink by a quarter: 16 -> 12, and the levels move by
  // 3/8 and 3/12 of 18.
  TMarkupItem big = Item("a_b\\uc");
  big.Font.Size = 16;
  EXPECT_EQ(Runs(Lay(big)), (std::vector<TRun>{{0, 0, "a", 16}, {8, 6, "b", 12}, {14, -4, "c", 12}}));
  // A second "_" shows the list separator: ';' with a decimal comma.
  TMarkupOptions semicolon;
  semicolon.ListSeparator = ';';
  EXPECT_EQ(Runs(Lay(Item("x_1_2"), semicolon)).back().Text, "1;2");
}

TEST(TextMarkup, FacesSizesColoursAndSymbolRuns) {
  const TMarkupLayout l = Lay(Item("\\sD\\nT a\\fs14b\\fc02c\\fn2d\\ne"));
  ASSERT_EQ(l.Pieces.size(), 6u);
  EXPECT_EQ(l.Pieces[0].Text, "D");
  EXPECT_EQ(l.Pieces[0].Font, (TMarkupFont{8, 10, 0, 3})) << "the Symbol face at the item's size";
  EXPECT_EQ(l.Pieces[1].Text, "T a");
  EXPECT_EQ(l.Pieces[1].Font, (TMarkupFont{1, 10, 0, 3}));
  EXPECT_EQ(l.Pieces[2].Font, (TMarkupFont{1, 14, 0, 3}));
  EXPECT_EQ(l.Pieces[3].Font, (TMarkupFont{1, 14, 0, 2}));
  EXPECT_EQ(l.Pieces[4].Font, (TMarkupFont{2, 14, 0, 2}));
  EXPECT_EQ(l.Pieces[5].Text, "e");
  EXPECT_EQ(l.Pieces[5].Font, (TMarkupFont{1, 10, 0, 3})) << "\\n: the item's own font";
  // Bold, italic and underline toggle; the item keeps the last state.
  const TMarkupLayout b = Lay(Item("\\bB\\b \\iI\\-U"));
  ASSERT_EQ(b.Pieces.size(), 4u);
  EXPECT_EQ(b.Pieces[0].Font.Style, 1);
  EXPECT_EQ(b.Pieces[1].Font.Style, 0);
  EXPECT_EQ(b.Pieces[2].Font.Style, 2);
  EXPECT_EQ(b.Pieces[3].Font.Style, 6);
  EXPECT_EQ(b.Style, 6);
  // Italic moves a level 2 pixels on.
  EXPECT_EQ(Runs(Lay(Item("\\iv\\d0"))).back(), (TRun{7, 4, "0", 8}));
}

TEST(TextMarkup, LineBreaksStackLinesAndTheBoxHoldsTheWidest) {
  const TMarkupLayout l = Lay(Item("ab\\mcdef_x"));
  EXPECT_EQ(Runs(l), (std::vector<TRun>{{0, 0, "ab", 10}, {0, 12, "cdef", 10}, {20, 16, "x", 8}}));
  // Right: the widest line (24); bottom: top + E + 1 + one more line.
  EXPECT_EQ(l.Rect, (TIntRect{100, 50, 124, 75}));
  EXPECT_EQ(l.Origin, (TIntPoint{100, 50}));
  EXPECT_EQ(l.Angle, 0);
}

TEST(TextMarkup, PlainTextIsMeasuredWholeAndSubscriptsCanBeOff) {
  TMarkupLayout l = Lay(Item("Pressure"));
  EXPECT_TRUE(l.Plain);
  EXPECT_EQ(l.Rect, (TIntRect{100, 50, 141, 63})) << "40 + 1 wide, 12 + 1 high";
  TMarkupOptions off;
  off.DisplaySubscripts = false;
  l = Lay(Item("x_1"), off);
  EXPECT_TRUE(l.Plain);
  EXPECT_EQ(Runs(l), (std::vector<TRun>{{0, 0, "x_1", 10}}));
  // A measured box keeps its bottom.
  EXPECT_EQ(Lay(Item("Pressure", {100, 50, 300, 90})).Rect.Bottom, 90);
}

TEST(TextMarkup, TheBoxStaysInTheWindowBelowTheTabs) {
  TMarkupOptions o;
  o.TabStripHeight = 24;
  const TMarkupLayout l = Lay(Item("abc", {-30, 5, 999, 999}), o);
  EXPECT_EQ(l.Rect, (TIntRect{0, 24, 16, 37}));
}

TEST(TextMarkup, AccentsSpanFromTheMarkToThePen) {
  TMarkupOptions o;
  o.DrawScale = 1;
  TMarkupLayout l = Lay(Item("a\\1xy\\_ z"), o);
  ASSERT_EQ(l.Marks.size(), 1u);
  const TMarkupMark& bar = l.Marks[0];
  EXPECT_EQ(bar.Kind, TMarkupMarkKind::OverBar);
  EXPECT_EQ(bar.U1, 5);
  EXPECT_EQ(bar.U2, 15);
  EXPECT_EQ(bar.V, 1) << "one pixel lower over a small letter";
  EXPECT_EQ(bar.Color, 3);
  // Without a mark the accent starts at the left; a capital first letter
  // keeps the bar at the line top; the dot's radius is size x scale / 12.
  l = Lay(Item("V\\."));
  ASSERT_EQ(l.Marks.size(), 1u);
  EXPECT_EQ(l.Marks[0].Kind, TMarkupMarkKind::Dot);
  EXPECT_EQ(l.Marks[0].U1, 0);
  EXPECT_EQ(l.Marks[0].U2, 5);
  EXPECT_EQ(l.Marks[0].V, 0);
  EXPECT_EQ(l.Marks[0].Size, 1);
  // The code after an accent may be a font code: \^s switches to Symbol.
  l = Lay(Item("x\\^sa"));
  ASSERT_EQ(l.Marks.size(), 1u);
  EXPECT_EQ(l.Marks[0].Kind, TMarkupMarkKind::Hat);
  EXPECT_EQ(l.Pieces.back().Font.Face, 8);
}

TEST(TextMarkup, VerticalItemsReadUpwardFromTheBottom) {
  TMarkupItem v = Item("abc");
  v.Orientation = 1;
  TMarkupLayout l = Lay(v);
  // Width E + 1, height the text's width 15 + 1; drawn from the bottom.
  EXPECT_EQ(l.Rect, (TIntRect{100, 50, 113, 66}));
  EXPECT_EQ(l.VerticalExtent, 15);
  EXPECT_EQ(l.Origin, (TIntPoint{100, 66}));
  EXPECT_EQ(l.Angle, 90);
  // At scale 2 the extent is the one kept at scale 1, doubled.
  TMarkupOptions print;
  print.DrawScale = 2;
  v.VerticalExtent = 15;
  EXPECT_EQ(Lay(v, print).Rect.Bottom, 50 + 30 + 1);
  // A subscript moves across the reading direction by 3/8 of the line
  // height, and the top follows the text's end.
  TMarkupItem s = Item("P_2", {100, 50, 999, 999});
  s.Orientation = 1;
  l = Lay(s);
  EXPECT_EQ(Runs(l), (std::vector<TRun>{{0, 0, "P", 10}, {5, 4, "2", 8}}));
  EXPECT_EQ(l.Rect.Top, l.Rect.Bottom - 9);
}

TEST(TextMarkup, RotatedItemsGetABoxFromTheirAngle) {
  TMarkupItem r = Item("abcd");
  r.Orientation = 2;
  r.Angle = 30;
  TMarkupOptions o;
  o.ScreenLineHeight = 16;
  o.ScreenCharWidth = 8;
  // L = 1.01 x (20 + 16) = 36.36: height round(L sin 30) = 18 upward,
  // width round(L cos 30) = 31.
  const TMarkupLayout l = Lay(r, o);
  EXPECT_EQ(l.Rect, (TIntRect{100, 50, 132, 50 + (2 - 18) + 1}));
  EXPECT_EQ(l.VerticalExtent, 20);
  EXPECT_EQ(l.Angle, 30);
  r.Angle = -30;
  EXPECT_EQ(Lay(r, o).Origin, (TIntPoint{112, 50})) << "moved on by the line height";
}

TEST(TextMarkup, CodesComeOutOfAVerticalItemsMeasure) {
  EXPECT_EQ(StripMarkupCodes("\\bT\\b_1\\u2\\n \\sa\\fs12"), "T12 safs12");
  EXPECT_EQ(StripMarkupCodes("a\\zb\\"), "azb");
}

TEST(TextMarkup, ALiveValueShowsNameValueAndUnits) {
  const TDisplayFormat f = MakeFormat(fkFixed, 1);
  EXPECT_EQ(ValueDisplayText("T_1", 300.46L, f, "K", true, true), "T_1=300.5 [K]");
  EXPECT_EQ(ValueDisplayText("T_1", 300.46L, f, "", true, true), "T_1=300.5 [ ]");
  EXPECT_EQ(ValueDisplayText("T_1", 2, MakeFormat(fkFixed, 2), "K", false, false), "2.00");
}

TEST(TextMarkup, AlignmentMovesTheCornerByWidthPlusFourAndHeight) {
  EXPECT_EQ(AlignedTextCorner(100, 50, 20, 12, 1, 1), (TIntPoint{100, 50}));
  EXPECT_EQ(AlignedTextCorner(100, 50, 20, 12, 2, 2), (TIntPoint{88, 44}));
  EXPECT_EQ(AlignedTextCorner(100, 50, 20, 12, 3, 3), (TIntPoint{76, 38}));
}

}  // namespace
}  // namespace kov
