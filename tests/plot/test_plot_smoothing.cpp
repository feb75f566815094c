#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Globals.h"
#include "core/RunState.h"
#include "plot/PlotScales.h"
#include "plot/PlotSmoothing.h"

namespace kov {
namespace {

std::vector<TDataPoint> PointsOf(const std::vector<Extended>& x, const std::vector<Extended>& y) {
  std::vector<TDataPoint> p;
  for (size_t i = 0; i < x.size(); ++i) p.push_back({x[i], y[i]});
  return p;
}

void ExpectNear(Extended got, Extended want, const char* what) {
  EXPECT_NEAR(static_cast<double>(got), static_cast<double>(want), 1e-12) << what;
}

TEST(PlotSmoothing, MovingAverageWindowsGrowByPowersOfTwo) {
  // Codes 2 .. 9: windows of 1, 3, 5, 9, 17, 33, 65 and 129 points.
  const int halves[] = {0, 1, 2, 4, 8, 16, 32, 64};
  for (int code = 2; code <= 9; ++code)
    EXPECT_EQ(2 * MovingAverageHalfWindow(code) + 1, 2 * halves[code - 2] + 1) << code;
  // Codes beyond the offered ones keep the widest window instead of 2^238.
  EXPECT_EQ(MovingAverageHalfWindow(240), 64);
}

TEST(PlotSmoothing, MovingAverageWeighsNeighboursByOneOverDistancePlusOne) {
  const std::vector<Extended> x{1, 2, 3, 4, 5}, y{0, 3, 0, 3, 0};
  // Code 2 is the plain polyline.
  EXPECT_EQ(MovingAveragePoints(x.data(), y.data(), 5, 2), PointsOf(x, y));
  // Code 3 (three points): point 2 is (0/2 + 3 + 0/2) / 2 = 1.5; the last
  // point has one neighbour: (3/2 + 0) / 1.5 = 1; the first stays.
  const std::vector<TDataPoint> got = MovingAveragePoints(x.data(), y.data(), 5, 3);
  const std::vector<Extended> want{0, 1.5L, 1.5L, 1.5L, 1};
  ASSERT_EQ(got.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(got[i].X, x[i]);
    ExpectNear(got[i].Y, want[i], "moving average");
  }
}

// The spline through (0,0) (1,1) (2,0) (3,1) (4,0), solved by hand: with
// sigma = s''/6 and unit spacing the inner rows read
// sigma(i-1) + 4 sigma(i) + sigma(i+1) = -2, 2, -2, and the end rows, from
// the third differences of the first and last four points,
// sigma2 - sigma1 = 2/3 and sigma4 - sigma5 = 2/3. By symmetry sigma1 =
// sigma5, sigma2 = sigma4, so sigma = (-29, -11, 19, -11, -29) / 27, and on
// [0, 1]: B = 1 - (sigma2 + 2 sigma1) = 32/9, C = 3 sigma1 = -29/9,
// D = sigma2 - sigma1 = 2/3; s(0.5) = 16/9 - 29/36 + 1/12 = 19/18; on [1, 2]:
// B = -1 - (sigma3 + 2 sigma2) = -8/9, C = -11/9, D = 10/9, s(1.5) = 7/18.
TEST(PlotSmoothing, SplineMatchesTheHandSolvedSystem) {
  const std::vector<TDataPoint> points = PointsOf({0, 1, 2, 3, 4}, {0, 1, 0, 1, 0});
  TCubicSpline s;
  ASSERT_TRUE(CubicSplineCoefficients(points, s));
  ExpectNear(s.B[0], 32.0L / 9, "B1");
  ExpectNear(s.C[0], -29.0L / 9, "C1");
  ExpectNear(s.D[0], 2.0L / 3, "D1");
  ExpectNear(s.B[1], -8.0L / 9, "B2");
  ExpectNear(s.C[1], -11.0L / 9, "C2");
  ExpectNear(s.D[1], 10.0L / 9, "D2");
  ExpectNear(EvalCubicSpline(s, 0.5L), 19.0L / 18, "s(0.5)");
  ExpectNear(EvalCubicSpline(s, 1.5L), 7.0L / 18, "s(1.5)");
  ExpectNear(EvalCubicSpline(s, 2.5L), 7.0L / 18, "s(2.5)");
  ExpectNear(EvalCubicSpline(s, 3.5L), 19.0L / 18, "s(3.5)");
  for (const TDataPoint& p : points) ExpectNear(EvalCubicSpline(s, p.X), p.Y, "knot");
}

TEST(PlotSmoothing, SplineReproducesACubicAndRunsTheSameWayOnFallingX) {
  // The end conditions take the third derivative of the cubic through four
  // points: data of one cubic give that cubic back, also below the data.
  const auto f = [](Extended x) { return x * x * x - 2 * x + 1; };
  const std::vector<Extended> x{0, 0.5L, 1.5L, 2, 3.5L, 4};
  std::vector<Extended> y;
  for (Extended v : x) y.push_back(f(v));
  TCubicSpline rising, falling;
  ASSERT_TRUE(CubicSplineCoefficients(PointsOf(x, y), rising));
  const std::vector<Extended> xr(x.rbegin(), x.rend()), yr(y.rbegin(), y.rend());
  ASSERT_TRUE(CubicSplineCoefficients(PointsOf(xr, yr), falling));
  for (Extended u : {-0.5L, 0.25L, 1.0L, 2.7L, 3.9L, 4.0L}) {
    EXPECT_NEAR(static_cast<double>(EvalCubicSpline(rising, u)), static_cast<double>(f(u)), 1e-9)
        << static_cast<double>(u);
    EXPECT_NEAR(static_cast<double>(EvalCubicSpline(falling, u)), static_cast<double>(f(u)), 1e-9);
  }
}

TEST(PlotSmoothing, SplineOfTwoPointsIsTheLineAndOfThreeTheParabola) {
  TCubicSpline s;
  ASSERT_TRUE(CubicSplineCoefficients(PointsOf({1, 3}, {2, 6}), s));
  ExpectNear(EvalCubicSpline(s, 2), 4, "line");
  ExpectNear(EvalCubicSpline(s, 5), 10, "line beyond");
  // y = x^2 - 2x + 1 through (0,1) (1,0) (3,4).
  ASSERT_TRUE(CubicSplineCoefficients(PointsOf({0, 1, 3}, {1, 0, 4}), s));
  ExpectNear(EvalCubicSpline(s, 2), 1, "parabola");
  ExpectNear(EvalCubicSpline(s, 0.5L), 0.25L, "parabola");
}

TEST(PlotSmoothing, SplineFailsOnEqualNeighboursAndTooFewPoints) {
  TCubicSpline s;
  EXPECT_FALSE(CubicSplineCoefficients(PointsOf({0, 1, 1, 2}, {0, 1, 2, 3}), s));
  EXPECT_FALSE(CubicSplineCoefficients(PointsOf({5}, {1}), s));
  EXPECT_FALSE(CubicSplineCoefficients({}, s));
  TSmoothLine line;
  const std::vector<Extended> x{0, 1, 1, 2}, y{0, 1, 2, 3};
  EXPECT_FALSE(PrepareSmoothLine(x.data(), y.data(), 4, false, false, 0, 2, SmoothSpline, line));
}

TEST(PlotSmoothing, LargeCurvesAreThinnedToOnePointPerTwoHundredthOfTheRange) {
  // 1,000 falling points: at most 201 kept, in rising X order.
  std::vector<Extended> x, y;
  for (int i = 0; i < 1000; ++i) {
    x.push_back(999 - i);
    y.push_back(i);
  }
  std::vector<TDataPoint> kept = SmoothingPoints(x.data(), y.data(), 1000, false, false, 0, 999);
  EXPECT_EQ(kept.size(), 201u);
  for (size_t i = 1; i < kept.size(); ++i) EXPECT_LT(kept[i - 1].X, kept[i].X);
  // 2, 1 and 0 share the first position: 2 comes first in data order.
  EXPECT_EQ(kept.front().X, 2);
  EXPECT_EQ(kept.back().X, 999);

  // The first point of a position in data order keeps it: the later copies
  // (Y = -1) of the first 50 X values never replace them.
  x.clear();
  y.clear();
  for (int i = 0; i < 250; ++i) {
    x.push_back(i < 200 ? i : i - 200);
    y.push_back(i < 200 ? i : -1);
  }
  kept = SmoothingPoints(x.data(), y.data(), 250, false, false, 0, 199);
  for (const TDataPoint& p : kept) EXPECT_GE(p.Y, 0) << static_cast<double>(p.X);

  // The scale's limits narrow the range; points outside are dropped.
  x.clear();
  y.clear();
  for (int i = 0; i < 1000; ++i) {
    x.push_back(i);
    y.push_back(i);
  }
  kept = SmoothingPoints(x.data(), y.data(), 1000, false, false, 100, 200);
  EXPECT_EQ(kept.size(), 101u);  // 100 .. 200, one per position
  EXPECT_EQ(kept.front().X, 100);
  EXPECT_EQ(kept.back().X, 200);

  // A spline of 1,000 points is built on at most 201 of them.
  TSmoothLine line;
  ASSERT_TRUE(PrepareSmoothLine(x.data(), y.data(), 1000, false, false, 0, 999, SmoothSpline, line));
  EXPECT_LE(line.Points.size(), 201u);
}

TEST(PlotSmoothing, SmallCurvesKeepDataOrderAndLogarithmsOnLogAxes) {
  const std::vector<Extended> x{100, 10, 1000}, y{1, 2, 3};
  const std::vector<TDataPoint> kept =
      SmoothingPoints(x.data(), y.data(), 3, true, false, 1, 1000);
  ASSERT_EQ(kept.size(), 3u);
  // The plot's logarithm divides by 2.3025851, a little short of ln 10.
  EXPECT_NEAR(static_cast<double>(kept[0].X), 2, 1e-7);
  EXPECT_NEAR(static_cast<double>(kept[1].X), 1, 1e-7);
  EXPECT_NEAR(static_cast<double>(kept[2].X), 3, 1e-7);
  EXPECT_EQ(kept[1].Y, 2);
}

TEST(PlotSmoothing, PathSamplesTheRangeTwoHundredTimesOrEveryOtherTimeWhenDotted) {
  const std::vector<Extended> x{0, 1, 2, 3, 4}, y{0, 1, 0, 1, 0};
  TSmoothLine line;
  ASSERT_TRUE(PrepareSmoothLine(x.data(), y.data(), 5, false, false, 0, 4, SmoothSpline, line));
  std::vector<TDataPoint> path = SmoothPath(line);
  ASSERT_EQ(path.size(), 200u);
  EXPECT_EQ(path.front(), (TDataPoint{0, 0}));
  ExpectNear(path.back().X, 4, "last sample");
  ExpectNear(path[1].X, 4.0L / 199, "second sample");
  path = SmoothPath(line, true);
  ASSERT_EQ(path.size(), 100u);  // samples 1, 3, .. 199
  ExpectNear(path[1].X, 8.0L / 199, "third sample");
}

TEST(PlotSmoothing, PolynomialOfDegreeFiveOnThreePointsIsTheParabola) {
  const std::vector<Extended> x{0, 1, 3}, y{1, 0, 4};  // y = x^2 - 2x + 1
  TSmoothLine line;
  ASSERT_TRUE(PrepareSmoothLine(x.data(), y.data(), 3, false, false, 0, 3, 256 - 5, line));
  EXPECT_EQ(line.Polynomial.Degree, 2);
  EXPECT_NEAR(static_cast<double>(line.Polynomial.C[0]), 1, 1e-9);
  EXPECT_NEAR(static_cast<double>(line.Polynomial.C[1]), -2, 1e-9);
  EXPECT_NEAR(static_cast<double>(line.Polynomial.C[2]), 1, 1e-9);
  EXPECT_NEAR(static_cast<double>(EvalFitPolynomial(line.Polynomial, 2)), 1, 1e-9);
  // The path starts at the first X with the polynomial's value.
  const std::vector<TDataPoint> path = SmoothPath(line);
  EXPECT_NEAR(static_cast<double>(path.front().Y), 1, 1e-9);
}

TEST(PlotSmoothing, AFailedFitLeavesTheRunErrorAsItWas) {
  kov::Run.ErrorCode = 0;
  const std::vector<Extended> x{1}, y{1};
  TSmoothLine line;
  EXPECT_FALSE(PrepareSmoothLine(x.data(), y.data(), 1, false, false, 0, 3, 256 - 2, line));
  const std::vector<Extended> x2{1, 1, 1}, y2{1, 2, 3};  // singular normal equations
  EXPECT_FALSE(PrepareSmoothLine(x2.data(), y2.data(), 3, false, false, 0, 3, 256 - 2, line));
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

}  // namespace
}  // namespace kov
