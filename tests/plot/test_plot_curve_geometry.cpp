#include <gtest/gtest.h>

#include <vector>

#include "core/Globals.h"
#include "plot/PlotCurveGeometry.h"
#include "plot/PlotRecords.h"

namespace kov {
namespace {

// A plot rectangle (0, 0) - (100, 100) with both scales 0 .. 10: a value v
// lies at x = 10 v and y = 100 - 10 v.
TPlotSettingsRec Settings() {
  TPlotSettingsRec s;
  s.PlotRect = {0, 0, 100, 100};
  return s;
}

TPlotCurveRec Curve(const std::vector<Extended>& x, const std::vector<Extended>& y) {
  TPlotCurveRec c;
  c.PointCount = static_cast<int16_t>(x.size());
  c.XValues = x;
  c.YValues = y;
  for (int a : {AxisX, AxisY}) {
    c.ScaleMin[static_cast<size_t>(a)] = 0;
    c.ScaleMax[static_cast<size_t>(a)] = 10;
  }
  c.SymbolEvery = 1;
  return c;
}

TEST(PlotCurveGeometry, PlotValueReadsXOrYAndZeroOutsideTheCurve) {
  TPlotCurveRec c = Curve({1, 2, 3}, {10, 20, 30});
  EXPECT_EQ(PlotValue(1, 2, &c), 2);
  EXPECT_EQ(PlotValue(2, 3, &c), 30);
  EXPECT_EQ(PlotValue(2, 4, &c), 0);
  EXPECT_EQ(PlotValue(2, 0, &c), 0);
  EXPECT_EQ(PlotValue(3, 1, &c), 0);
  EXPECT_EQ(PlotValue(1, 1, nullptr), 0);
}

TEST(PlotCurveGeometry, LinesMapEveryPointOrTheirMovingAverage) {
  const TPlotSettingsRec s = Settings();
  TPlotCurveRec c = Curve({1, 2, 3, 4, 5}, {0, 3, 0, 3, 0});
  const TCurveMapping m = CurveMapping(c, s);
  EXPECT_EQ(CurveLinePixels(c, m), (std::vector<TIntPoint>{{10, 100}, {20, 70}, {30, 100}, {40, 70}, {50, 100}}));
  c.Smoothing = 2;  // a window of one point: the plain line
  EXPECT_EQ(CurveLinePixels(c, m).size(), 5u);
  EXPECT_EQ(CurveLinePixels(c, m)[1], (TIntPoint{20, 70}));
  c.Smoothing = 3;  // 1.5 at points 2 .. 4 and 1 at the last (hand-computed)
  EXPECT_EQ(CurveLinePixels(c, m), (std::vector<TIntPoint>{{10, 100}, {20, 85}, {30, 85}, {40, 85}, {50, 90}}));
  // Reversing the lower X slot turns every curve round.
  TPlotSettingsRec r = Settings();
  r.AxisReversed[AxisBottom] = 1;
  EXPECT_EQ(CurveLinePixels(c, CurveMapping(c, r))[0], (TIntPoint{90, 100}));
}

TEST(PlotCurveGeometry, SmoothedPathsMapLogarithmsLinearly) {
  TPlotSettingsRec s = Settings();
  TPlotCurveRec c = Curve({}, {});
  c.LogScale[AxisX] = 1;
  c.ScaleMin[AxisX] = 1;
  c.ScaleMax[AxisX] = 1000;
  const TCurveMapping m = CurveMapping(c, s);
  // log10 X = 1 is a third of the way; Y in data units.
  EXPECT_EQ(SmoothPathPixels({{1, 5}, {3, 10}}, m), (std::vector<TIntPoint>{{33, 50}, {100, 0}}));
}

TEST(PlotCurveGeometry, SymbolsAndErrorBarsMarkEveryNthPoint) {
  EXPECT_EQ(MarkedPoints(7, 3), (std::vector<int>{0, 3, 6}));
  EXPECT_EQ(MarkedPoints(7, 1).size(), 7u);
  EXPECT_TRUE(MarkedPoints(7, 0).empty());
  TPlotCurveRec c = Curve({1, 2, 3, 4, 5, 6, 7}, {5, 5, 5, 5, 5, 5, 5});
  c.ErrorBars[AxisY] = 1;
  c.PlusErrors[AxisY].assign(7, 1);
  c.SymbolEvery = 3;
  const std::vector<TErrorBar> bars = ErrorBarGeometry(c, AxisY, CurveMapping(c, Settings()), 1);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[1].PlusEnd.X, 40);
}

TEST(PlotCurveGeometry, ErrorBarsReachPlusAndMinusErrorsWithCaps) {
  const TPlotSettingsRec s = Settings();
  TPlotCurveRec c = Curve({5, 6, 7}, {5, 5, 5});
  c.ErrorBars[AxisY] = 1;
  c.PlusErrors[AxisY] = {1, BlankValue, 1};
  c.MinusErrors[AxisY] = {2, 2, 2};
  c.SameErrors = 1;  // the minus side follows the plus side
  std::vector<TErrorBar> bars = ErrorBarGeometry(c, AxisY, CurveMapping(c, s), 1);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0].PlusEnd, (TIntPoint{50, 40}));
  EXPECT_EQ(bars[0].MinusEnd, (TIntPoint{50, 60}));
  EXPECT_EQ(bars[0].PlusCapFrom, (TIntPoint{47, 40}));
  EXPECT_EQ(bars[0].PlusCapTo, (TIntPoint{54, 40}));
  // A blank error: a bar of no length, caps only.
  EXPECT_EQ(bars[1].PlusEnd, (TIntPoint{60, 50}));
  EXPECT_EQ(bars[1].MinusEnd, (TIntPoint{60, 50}));
  c.SameErrors = 0;  // own minus errors
  bars = ErrorBarGeometry(c, AxisY, CurveMapping(c, s), 2);
  EXPECT_EQ(bars[0].MinusEnd, (TIntPoint{50, 70}));
  EXPECT_EQ(bars[0].MinusCapFrom, (TIntPoint{44, 70}));  // a = Round(3 x 2) = 6
  EXPECT_EQ(bars[0].MinusCapTo, (TIntPoint{57, 70}));

  // X bars run sideways with caps up and down.
  c.ErrorBars[AxisX] = 1;
  c.PlusErrors[AxisX] = {0.5L, 0.5L, 0.5L};
  c.SameErrors = 1;
  bars = ErrorBarGeometry(c, AxisX, CurveMapping(c, s), 1);
  EXPECT_EQ(bars[0].PlusEnd, (TIntPoint{55, 50}));
  EXPECT_EQ(bars[0].MinusEnd, (TIntPoint{45, 50}));
  EXPECT_EQ(bars[0].PlusCapFrom, (TIntPoint{55, 47}));
  EXPECT_EQ(bars[0].PlusCapTo, (TIntPoint{55, 54}));

  // No bars unless switched on and given.
  c.ErrorBars[AxisX] = 0;
  EXPECT_TRUE(ErrorBarGeometry(c, AxisX, CurveMapping(c, s), 1).empty());
}

TEST(PlotCurveGeometry, AnErrorBarThatCannotBeComputedCollapsesAndZeroesItsErrors) {
  TPlotCurveRec c = Curve({5}, {1E4932L});
  c.ScaleMax[AxisY] = 1.1E4932L;  // keeps the point itself computable
  c.ErrorBars[AxisY] = 1;
  c.PlusErrors[AxisY] = {1E4932L};
  const TCurveMapping m = CurveMapping(c, Settings());
  const std::vector<TErrorBar> bars = ErrorBarGeometry(c, AxisY, m, 1);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].PlusEnd, bars[0].MinusEnd);
  EXPECT_EQ(bars[0].PlusEnd.Y, m.Pixel(5, 1E4932L).Y);
  EXPECT_EQ(c.PlusErrors[AxisY][0], 0);
}

}  // namespace
}  // namespace kov
