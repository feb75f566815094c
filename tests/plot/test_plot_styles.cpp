/*
 * Checks the plotting rules that turn line codes, dash patterns and symbol kinds into pens,
 * strokes and outlines, comparing results with pixel values worked out by hand. Pens, dash lengths
 * and symbol shapes come from calls whose result depends on their arguments, so these tests are
 * tables of input and expected output. Dotted lines differ: a TDashState passed by reference
 * carries the unfinished dash or gap from one segment to the next. Segments must therefore be
 * stroked in drawing order, and the state reset before an unrelated line. Coordinates are integer
 * pixels with y growing downwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "plot/PlotStyles.h"

namespace kov {
namespace {

// Widths by hand: W = max(1, trunc(S) - 1), T = max(2, trunc(2S) - 1);
// grid codes trunc(S / 3) (or S / 1.5 coloured) and trunc(S / 1.5).
TEST(PlotLineStyles, EveryCodeHasItsPatternAndWidthAtScalesOneToThree) {
  using P = TPenPattern;
  // W1, W2 and W3 are the pen widths expected at scales 1, 2 and 3; White is the expected
  // WhiteBrush, true in the rows with a broken pattern.
  struct Case { int Code; P Pattern; int W1, W2, W3; bool White; };
  // Thick codes 3, 5, 6 and 8 follow T: at scale 2, max(2, 4 - 1) = 3. Thin broken codes 2, 4 and
  // 7 stay one pixel wide at all three scales. The grid codes have no lower limit of 1, so code 15
  // gives trunc(1 / 3) = 0 at scale 1. Codes 9, 12 and 14 give the same pen as code 0.
  const Case cases[] = {
      {0, P::Unchanged, 1, 1, 2, false}, {1, P::Solid, 1, 1, 2, false},   {2, P::Dot, 1, 1, 1, true},
      {3, P::Solid, 2, 3, 5, false},     {4, P::Dash, 1, 1, 1, true},     {5, P::Dot, 2, 3, 5, true},
      {6, P::Dash, 2, 3, 5, true},       {7, P::DashDot, 1, 1, 1, true},  {8, P::DashDot, 2, 3, 5, true},
      {9, P::Unchanged, 1, 1, 2, false}, {12, P::Unchanged, 1, 1, 2, false}, {14, P::Unchanged, 1, 1, 2, false},
      {15, P::Solid, 0, 0, 1, false},    {16, P::Dot, 0, 1, 2, true}};
  for (const Case& c : cases) {
    const int expected[3] = {c.W1, c.W2, c.W3};
    for (int s = 1; s <= 3; ++s) {
      const TPlotPenLook pen = PlotLineStyle(c.Code, s);
      EXPECT_EQ(pen.Pattern, c.Pattern) << "code " << c.Code;
      EXPECT_EQ(pen.Width, expected[s - 1]) << "code " << c.Code << " at scale " << s;
      EXPECT_EQ(pen.WhiteBrush, c.White) << "code " << c.Code;
    }
  }
  // The thin grid line is wider when printed in colour in a colour.
  EXPECT_EQ(PlotLineStyle(15, 2, true).Width, 1);
  // At scale 3 colour selects the divisor 1.5, giving 3 / 1.5 = 2; without it 3 / 3 = 1.
  EXPECT_EQ(PlotLineStyle(15, 3, true).Width, 2);
  EXPECT_EQ(PlotLineStyle(15, 3, false).Width, 1);
  // Code 16 has a Dot pen and yet counts as solid, not patterned, so these predicates can't be
  // replaced by a test of the pen's pattern.
  for (int code : {2, 4, 5, 6, 7, 8}) EXPECT_TRUE(IsPatternedLineStyle(code)) << code;
  for (int code : {0, 1, 3, 9, 15, 16}) EXPECT_FALSE(IsPatternedLineStyle(code)) << code;
  for (int code : {1, 3, 15, 16}) EXPECT_TRUE(IsSolidLineStyle(code)) << code;
}

TEST(PlotLineStyles, DashLengthsScaleAndRound) {
  struct Case { TPenPattern Pattern; Extended Scale; int Long, Short, Gap; };
  // Scale 1.25 tells rounding from truncation: a dot's dash is 5 x 1.25 = 6.25, giving 6, and its
  // gap 3 x 1.25 = 3.75, giving 4.
  const Case cases[] = {
      {TPenPattern::Dot, 1, 5, 5, 3},        {TPenPattern::Dash, 1, 12, 12, 4},
      {TPenPattern::DashDot, 1, 12, 4, 4},   {TPenPattern::Dot, 2, 10, 10, 6},
      {TPenPattern::Dash, 2, 24, 24, 8},     {TPenPattern::DashDot, 2, 24, 8, 8},
      {TPenPattern::Dot, 1.25L, 6, 6, 4},    {TPenPattern::Dash, 1.25L, 15, 15, 5},
      {TPenPattern::Solid, 1, 12, 12, 4}};  // any other pen strokes as a dash
  for (const Case& c : cases) {
    const TDashPattern d = DashPatternOf(c.Pattern, c.Scale);
    EXPECT_EQ(d.LongDash, c.Long) << c.Scale;
    EXPECT_EQ(d.ShortDash, c.Short) << c.Scale;
    EXPECT_EQ(d.Gap, c.Gap) << c.Scale;
  }
}

// Strokes a polyline by passing each pair of neighbouring points on with the same state, so the
// pattern runs through the corners. The caller's st holds the final phase afterwards. Fewer than
// two points yield no strokes and leave st unchanged.
std::vector<TIntSegment> Strokes(std::vector<TIntPoint> line, TPenPattern p, Extended scale, TDashState& st) {
  std::vector<TIntSegment> out;
  for (size_t i = 1; i < line.size(); ++i) DottedLineStrokes(line[i - 1], line[i], p, scale, st, out);
  return out;
}

TEST(PlotDottedLines, AStraightLineIsDashGapDashToItsEnd) {
  TDashState st;
  // The 40 pixels split into 12 + 4 + 12 + 4 + 8, so the last dash is cut at the line's end with
  // 12 - 8 = 4 pixels still owed.
  EXPECT_EQ(Strokes({{0, 0}, {40, 0}}, TPenPattern::Dash, 1, st),
            (std::vector<TIntSegment>{{{0, 0}, {12, 0}}, {{16, 0}, {28, 0}}, {{32, 0}, {40, 0}}}));
  EXPECT_NEAR(st.Remain, 4, 1E-9) << "four pixels of the last dash are left";
  EXPECT_TRUE(st.InDash);
  // Without this reset the next line would begin with the 4 pixels left over instead of a full
  // dash.
  st = {};
  EXPECT_EQ(Strokes({{0, 0}, {100, 0}}, TPenPattern::Dash, 2, st),
            (std::vector<TIntSegment>{{{0, 0}, {24, 0}}, {{32, 0}, {56, 0}}, {{64, 0}, {88, 0}}, {{96, 0}, {100, 0}}}));
  // A 3-4-5 slope: points along it round each coordinate.
  st = {};
  // Each pixel advances 0.6 in x and 0.8 in y. The gap ends 8 along at (4.8, 6.4), rounded to (5,
  // 6), and the next dot 13 along at (7.8, 10.4), rounded to (8, 10).
  auto d = Strokes({{0, 0}, {30, 40}}, TPenPattern::Dot, 1, st);
  ASSERT_GE(d.size(), 2u);
  EXPECT_EQ(d[0], (TIntSegment{{0, 0}, {3, 4}}));
  EXPECT_EQ(d[1], (TIntSegment{{5, 6}, {8, 10}}));  // 8 and 13 pixels along
}

TEST(PlotDottedLines, ThePatternCarriesAcrossShortSegmentsAndCorners) {
  // Four 5-pixel segments stroke as one 20-pixel line: dash 0..12, gap, 16..20.
  TDashState st;
  auto d = Strokes({{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}}, TPenPattern::Dash, 1, st);
  // Compares inked pixels rather than strokes, because one dash may arrive in pieces split at the
  // segment ends. A stroke's end point is excluded, so touching pieces don't overlap.
  std::vector<bool> ink(20, false);
  for (const TIntSegment& s : d)
    for (int x = s.From.X; x < s.To.X; ++x) ink[x] = true;
  for (int x = 0; x < 20; ++x) EXPECT_EQ(ink[x], x < 12 || x >= 16) << "pixel " << x;
  EXPECT_TRUE(st.InDash);
  EXPECT_NEAR(st.Remain, 8, 1E-9);

  // Round a corner: 4 pixels of dash finish on the second leg, a gap of 4,
  // then a new dash runs to the end.
  st = {};
  d = Strokes({{0, 0}, {40, 0}, {40, 10}}, TPenPattern::Dash, 1, st);
  // The first leg gives three strokes, so indices 3 and 4 belong to the second. That leg uses 4 +
  // 4 + 2 pixels, leaving 12 - 2 = 10 of its new dash.
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[3], (TIntSegment{{40, 0}, {40, 4}}));
  EXPECT_EQ(d[4], (TIntSegment{{40, 8}, {40, 10}}));
  EXPECT_NEAR(st.Remain, 10, 1E-9);
}

TEST(PlotDottedLines, AZeroLengthSegmentLeavesTheStateAlone) {
  // All three fields are set to non-default values so that a reset or an advance would show; 3.5
  // is exact in binary, which allows the equality test below.
  TDashState st{3.5L, true, true};
  std::vector<TIntSegment> out;
  DottedLineStrokes({7, 7}, {7, 7}, TPenPattern::DashDot, 1, st, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(st.Remain, 3.5L);
  EXPECT_TRUE(st.InDash);
  EXPECT_TRUE(st.DashDotPhase);
}

TEST(PlotDottedLines, DashDotStartsShortOrLongByThePhase) {
  TDashState st;
  // With the phase false the short dash comes first: 4 + 4 + 12 + 4 + 4 uses 28 pixels, and the
  // last 2 fall in a gap of 4, leaving 2.
  EXPECT_EQ(Strokes({{0, 0}, {30, 0}}, TPenPattern::DashDot, 1, st),
            (std::vector<TIntSegment>{{{0, 0}, {4, 0}}, {{8, 0}, {20, 0}}, {{24, 0}, {28, 0}}}));
  EXPECT_FALSE(st.InDash);
  EXPECT_NEAR(st.Remain, 2, 1E-9);
  // With nothing remaining and InDash false a new dash starts, and the phase makes it the long
  // one: 12 + 4 + 4 + 4, then 6 of the next 12.
  st = {0, false, true};
  EXPECT_EQ(Strokes({{0, 0}, {30, 0}}, TPenPattern::DashDot, 1, st),
            (std::vector<TIntSegment>{{{0, 0}, {12, 0}}, {{16, 0}, {20, 0}}, {{24, 0}, {30, 0}}}));
  EXPECT_TRUE(st.InDash);
  EXPECT_NEAR(st.Remain, 6, 1E-9);
}

// Every kind at (100, 100), size 10 (half-size 5) at scale 1, by hand.
TEST(PlotSymbols, EveryKindHasItsOutline) {
  using F = TSymbolForm;
  using V = std::vector<TIntPoint>;
  // Points are compared in order, and the order shapes the figure: bow and glass use the square's
  // four corners but cross over themselves, bow closing at the sides and glass at top and bottom.
  // An ellipse is given by two corners of its box, which sits one pixel lower than the square's.
  const V circle{{95, 96}, {105, 106}}, square{{95, 95}, {105, 95}, {105, 105}, {95, 105}},
      up{{100, 95}, {95, 105}, {105, 105}}, bow{{95, 105}, {105, 95}, {105, 105}, {95, 95}},
      down{{100, 105}, {95, 95}, {105, 95}}, glass{{95, 95}, {105, 105}, {95, 105}, {105, 95}},
      diamond{{100, 105}, {95, 100}, {100, 95}, {105, 100}};
  struct Case { int Kind; F Form; V Points; bool Filled; V Halo; };
  // Kinds 8 to 14 are the filled forms of 1 to 7. Their halo moves the outline one pixel outwards,
  // except for bow and glass, which have none. A cross is two strokes of two points each, whose
  // far ends go one pixel past the half-size.
  const Case cases[] = {
      {0, F::None, {}, false, {}},
      {1, F::Ellipse, circle, false, {}},
      {2, F::Polygon, square, false, {}},
      {3, F::Polygon, up, false, {}},
      {4, F::Polygon, bow, false, {}},
      {5, F::Polygon, down, false, {}},
      {6, F::Polygon, glass, false, {}},
      {7, F::Polygon, diamond, false, {}},
      {8, F::Ellipse, circle, true, {{94, 95}, {106, 107}}},
      {9, F::Polygon, square, true, {{94, 94}, {106, 94}, {106, 106}, {94, 106}}},
      {10, F::Polygon, up, true, {{100, 94}, {94, 106}, {106, 106}}},
      {11, F::Polygon, bow, true, {}},
      {12, F::Polygon, down, true, {{100, 106}, {94, 94}, {106, 94}}},
      {13, F::Polygon, glass, true, {}},
      {14, F::Polygon, diamond, true, {{100, 106}, {94, 100}, {100, 94}, {106, 100}}},
      {15, F::Cross, {{95, 95}, {106, 106}, {105, 95}, {94, 106}}, false, {}},
      {22, F::Ellipse, circle, false, {}},
      {43, F::Ellipse, circle, false, {}},
      {36, F::Cross, {{95, 95}, {106, 106}, {105, 95}, {94, 106}}, false, {}},
      {-1, F::None, {}, false, {}}};
  for (const Case& c : cases) {
    // The last three arguments (bar count, plot rectangle and zero row) matter to bars, so they
    // are left empty here.
    const TPlotSymbolShape s = PlotSymbolShape(100, 100, c.Kind, 3, 10, 1, false, 0, {}, 0);
    EXPECT_EQ(s.Form, c.Form) << "kind " << c.Kind;
    EXPECT_EQ(s.Points, c.Points) << "kind " << c.Kind;
    if (c.Form != F::None) {
      EXPECT_EQ(s.Filled, c.Filled) << "kind " << c.Kind;
    }
    EXPECT_EQ(s.HaloPoints, c.Halo) << "kind " << c.Kind;
    EXPECT_EQ(s.ColorIndex, 3) << "kind " << c.Kind;
  }
}

TEST(PlotSymbols, TheSizeIsHalvedBeforeItIsScaled) {
  // Size 9 at scale 1.5: (9 div 2) x 1.5 = 6 (not 6.75 rounded to 7).
  EXPECT_EQ(PlotSymbolShape(50, 50, 2, 1, 9, 1.5L, false, 0, {}, 0).Points.front(), (TIntPoint{44, 44}));
  // Size 11 at scale 2: 5 x 2 = 10; the halo grows by round(2) = 2.
  const TPlotSymbolShape s = PlotSymbolShape(50, 50, 9, 1, 11, 2, false, 0, {}, 0);
  // The halo's half-size is 10 + 2 = 12, which puts its first corner at 50 - 12 = 38.
  EXPECT_EQ(s.Points.front(), (TIntPoint{40, 40}));
  EXPECT_EQ(s.HaloPoints.front(), (TIntPoint{38, 38}));
  // Size 1: every shape is a point, and the cross two 2-pixel strokes.
  EXPECT_EQ(PlotSymbolShape(50, 50, 2, 1, 1, 1, false, 0, {}, 0).Points,
            (std::vector<TIntPoint>{{50, 50}, {50, 50}, {50, 50}, {50, 50}}));
  EXPECT_EQ(PlotSymbolShape(50, 50, 15, 1, 1, 1, false, 0, {}, 0).Points,
            (std::vector<TIntPoint>{{50, 50}, {51, 51}, {50, 50}, {49, 51}}));
}

TEST(PlotSymbols, TheMarkerDotIgnoresSizeColourAndBlackAndWhite) {
  for (int size : {4, 18})
    for (bool bw : {false, true}) {
      // Both sizes give the same 8-pixel box, and colour 5 becomes 2 in either mode.
      const TPlotSymbolShape s = PlotSymbolShape(20, 30, 99, 5, size, 3, bw, 0, {}, 0);
      EXPECT_EQ(s.Form, TSymbolForm::Ellipse);
      EXPECT_EQ(s.Points, (std::vector<TIntPoint>{{16, 27}, {24, 35}}));
      EXPECT_TRUE(s.Filled);
      EXPECT_EQ(s.ColorIndex, 2);
    }
  // Any other symbol turns black in black and white.
  EXPECT_EQ(PlotSymbolShape(20, 30, 8, 5, 6, 1, true, 0, {}, 0).ColorIndex, 0);
}

TEST(PlotSymbols, BarsReachTheZeroRowInsideThePlotOrFillTheSampleBox) {
  const TIntRect plot{0, 20, 400, 300};
  // Half-width round(10 / 18 x 400 / (2 x 10)) = round(11.1) = 11.
  for (int kind = 16; kind <= 21; ++kind) {
    // The bar spans 100 - 11 to 100 + 11 across, and runs from the data point's row to the zero
    // row at 250.
    const TPlotSymbolShape s = PlotSymbolShape(100, 100, kind, 1, 10, 1, false, 10, plot, 250);
    EXPECT_EQ(s.Form, TSymbolForm::Bar);
    EXPECT_EQ(s.BarPattern, kind);
    EXPECT_EQ(s.Points, (std::vector<TIntPoint>{{89, 100}, {111, 100}, {111, 250}, {89, 250}})) << kind;
  }
  // Size 18 makes neighbouring bars touch: 2 x 20 = 400 / 10.
  EXPECT_EQ(PlotSymbolShape(100, 100, 16, 1, 18, 1, false, 10, plot, 250).Points[1].X, 120);
  // The zero row below the plot: the bar ends on the plot's bottom edge.
  EXPECT_EQ(PlotSymbolShape(100, 100, 16, 1, 10, 1, false, 10, plot, 900).Points[2].Y, 300);
  // A zero row above the plot is limited in the same way, to the top edge at 20.
  EXPECT_EQ(PlotSymbolShape(100, 100, 16, 1, 10, 1, false, 10, plot, -50).Points[2].Y, 20);
  // A legend: the sample box less a pixel at top and bottom.
  EXPECT_EQ(PlotSymbolShape(0, 0, 18, 1, 10, 1, false, -1, {10, 20, 40, 30}, 0).Points,
            (std::vector<TIntPoint>{{10, 21}, {40, 21}, {40, 29}, {10, 29}}));
}

}  // namespace
}  // namespace kov
