#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "plot/PlotRecords.h"
#include "plot/XYZGridding.h"

namespace kov {
namespace {

using TSurface = std::function<double(double, double)>;

// Deterministic scattered points (a linear congruential sequence) inside the
// box, with z from the surface.
TScatteredPoints Scatter(int Count, double X0, double X1, double Y0, double Y1, const TSurface& F,
                         uint32_t Seed = 12345) {
  TScatteredPoints p;
  uint32_t s = Seed;
  auto next = [&]() {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) / 16777216.0;
  };
  for (int k = 0; k < Count; ++k) {
    const double x = X0 + (X1 - X0) * next(), y = Y0 + (Y1 - Y0) * next();
    p.X.push_back(x);
    p.Y.push_back(y);
    p.Z.push_back(F(x, y));
  }
  return p;
}

struct TGridRun {
  TScatteredPoints Points;
  TGridColumns Z, Color;
  TGridOutcome Outcome;
};

TGridRun Grid(TScatteredPoints Points, bool Radial, int N, double X0, double X1, double Y0, double Y1,
              double Shape = 0, bool ThreeD = false, Extended CMin = 0, Extended CMax = 0,
              TGridProgress Progress = nullptr) {
  TGridRun r;
  r.Points = std::move(Points);
  EXPECT_TRUE(AllocateGridColumns(r.Z, N));
  EXPECT_TRUE(AllocateGridColumns(r.Color, N));
  TGridJob job;
  job.Points = &r.Points;
  job.XMin = X0;
  job.XMax = X1;
  job.YMin = Y0;
  job.YMax = Y1;
  job.Resolution = N;
  job.Shape = Shape;
  job.ThreeD = ThreeD;
  job.ColorMin = CMin;
  job.ColorMax = CMax;
  job.ZGrid = &r.Z;
  job.ColorGrid = &r.Color;
  job.Progress = std::move(Progress);
  kov::Run.ErrorCode = 0;
  r.Outcome = Radial ? GridByRadialBasis(job) : GridByLocalQuadratic(job);
  return r;
}

// Largest |grid - surface| over the nodes whose indices lie in From..To.
double MaxNodeError(const TGridRun& r, int N, double X0, double X1, double Y0, double Y1, const TSurface& F,
                    int From, int To) {
  double worst = 0;
  for (int i = From; i <= To; ++i)
    for (int j = From; j <= To; ++j) {
      const double x = X0 + (X1 - X0) * i / N, y = Y0 + (Y1 - Y0) * j / N;
      worst = std::max(worst, std::fabs(static_cast<double>(r.Z[i][j]) - F(x, y)));
    }
  return worst;
}

const TSurface Plane = [](double x, double y) { return 2 + 3 * x - y; };
const TSurface Paraboloid = [](double x, double y) { return x * x + y * y; };

// Each surface on a box, by both methods, against the surface itself at the
// nodes. The bi-quadratic fit holds every quadratic surface in its basis, so
// a plane and a paraboloid come back to rounding; the radial basis
// interpolates (exact at the data) and its error between the points is the
// method's: measured on the inner nodes, away from the edges where the
// scattered points thin out.
TEST(XYZGridding, KnownSurfacesAreReproduced) {
  struct TCase {
    const char* Name;
    TSurface F;
    bool Radial;
    double Shape;
    double Tolerance;  // on the inner nodes, absolute
  };
  // Ranges of z over the box [0, 10] x [-5, 5]: plane -3..37, paraboloid 0..125.
  const TCase cases[] = {
      {"plane, bi-quadratic", Plane, false, 0, 1e-9},
      {"paraboloid, bi-quadratic", Paraboloid, false, 0, 1e-9},
      // The distance basis (c = 0) bends between the points: within 2 % and
      // 1 % of the ranges; a small shape constant smooths it to 0.1 %.
      {"plane, radial basis c=0", Plane, true, 0, 0.8},
      {"paraboloid, radial basis c=0", Paraboloid, true, 0, 1.25},
      {"plane, radial basis c=0.02", Plane, true, 0.02, 0.04},
      {"paraboloid, radial basis c=0.02", Paraboloid, true, 0.02, 0.12},
  };
  const int N = 20;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGridRun r = Grid(Scatter(400, 0, 10, -5, 5, c.F), c.Radial, N, 0, 10, -5, 5, c.Shape);
    ASSERT_TRUE(r.Outcome.Ok());
    EXPECT_EQ(kov::Run.ErrorCode, 0);
    const int from = c.Radial ? 2 : 0, to = c.Radial ? N - 2 : N;
    const double err = MaxNodeError(r, N, 0, 10, -5, 5, c.F, from, to);
    EXPECT_LT(err, c.Tolerance);
  }
}

// Data on the nodes themselves: the radial basis interpolant goes through
// every data point, so each node is reproduced to rounding, for any surface.
TEST(XYZGridding, RadialBasisIsExactAtTheDataPoints) {
  for (double shape : {0.0, 0.04, 0.1}) {
    SCOPED_TRACE(shape);
    TScatteredPoints p;
    const int N = 10;
    for (int i = 0; i <= N; ++i)
      for (int j = 0; j <= N; ++j) {
        const double x = 1 + 0.3 * i, y = 10.0 * j;
        p.X.push_back(x);
        p.Y.push_back(y);
        p.Z.push_back(Paraboloid(x, y / 10) + std::sin(x * y));
      }
    TGridRun r = Grid(p, true, N, 1, 4, 0, 100, shape);
    ASSERT_TRUE(r.Outcome.Ok());
    double worst = 0;
    for (int i = 0; i <= N; ++i)
      for (int j = 0; j <= N; ++j) {
        const double x = 1 + 0.3 * i, y = 10.0 * j;
        worst = std::max(worst, std::fabs(static_cast<double>(r.Z[i][j]) - (Paraboloid(x, y / 10) + std::sin(x * y))));
      }
    EXPECT_LT(worst, 1e-8);
  }
}

// The four corners of the box with z = 0, 0, 0, 1 and c = 0: each corner
// node holds its value.
TEST(XYZGridding, FourCornersWithTheDistanceBasis) {
  TScatteredPoints p;
  p.X = {0, 2, 0, 2};
  p.Y = {0, 0, 3, 3};
  p.Z = {0, 0, 0, 1};
  TGridRun r = Grid(p, true, 50, 0, 2, 0, 3, 0);
  ASSERT_TRUE(r.Outcome.Ok());
  EXPECT_NEAR(static_cast<double>(r.Z[0][0]), 0, 1e-12);
  EXPECT_NEAR(static_cast<double>(r.Z[50][0]), 0, 1e-12);
  EXPECT_NEAR(static_cast<double>(r.Z[0][50]), 0, 1e-12);
  EXPECT_NEAR(static_cast<double>(r.Z[50][50]), 1, 1e-12);
  // The points now hold their coordinates normalised to the scales.
  EXPECT_EQ(r.Points.X[1], 1);
  EXPECT_EQ(r.Points.Y[3], 1);
}

// Two points at the same place would make equal rows; they become one point
// with the mean of their values, and the grid stays finite.
TEST(XYZGridding, RepeatedPointsDoNotSpoilTheRadialBasis) {
  TScatteredPoints p = Scatter(30, 0, 1, 0, 1, Plane);
  p.X.push_back(0.5);
  p.Y.push_back(0.5);
  p.Z.push_back(10);
  p.X.push_back(0.5);
  p.Y.push_back(0.5);
  p.Z.push_back(20);
  TGridRun r = Grid(p, true, 10, 0, 1, 0, 1, 0);
  ASSERT_TRUE(r.Outcome.Ok());
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) ASSERT_TRUE(std::isfinite(static_cast<double>(r.Z[i][j])));
  EXPECT_NEAR(static_cast<double>(r.Z[5][5]), 15, 1e-9);
}

// Failures: each shows its message, leaves the code in the run state, and
// the caller discards the plot.
TEST(XYZGridding, FailuresReportTheirMessages) {
  struct TCase {
    const char* Name;
    TScatteredPoints Points;
    bool Radial;
    int32_t Code;
  };
  TScatteredPoints lone;
  lone.X = {0.5};
  lone.Y = {0.5};
  lone.Z = {1};
  // Every point outside the scale box: the bi-quadratic normal equations are all zero.
  TScatteredPoints outside = Scatter(50, 2, 3, 2, 3, Plane);
  const TCase cases[] = {
      {"one point with c = 0: a row of zeros", lone, true, msgSingularity},
      {"no point inside the scales", outside, false, msgPlotSingularity},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGridRun r = Grid(c.Points, c.Radial, 10, 0, 1, 0, 1, 0);
    EXPECT_FALSE(r.Outcome.Ok());
    EXPECT_FALSE(r.Outcome.Aborted);
    EXPECT_EQ(r.Outcome.ErrorCode, c.Code);
    EXPECT_EQ(kov::Run.ErrorCode, c.Code);
  }
  kov::Run.ErrorCode = 0;
}

// Points outside the scales: ignored by the bi-quadratic fit (the plane
// stays exact), used by the radial basis (the grid changes).
TEST(XYZGridding, PointsOutsideTheScales) {
  TScatteredPoints inside = Scatter(200, 0, 1, 0, 1, Plane);
  TScatteredPoints more = inside;
  for (double x : {1.5, -0.5}) {
    more.X.push_back(x);
    more.Y.push_back(0.5);
    more.Z.push_back(1000);
  }
  TGridRun quad = Grid(more, false, 10, 0, 1, 0, 1);
  ASSERT_TRUE(quad.Outcome.Ok());
  EXPECT_LT(MaxNodeError(quad, 10, 0, 1, 0, 1, Plane, 0, 10), 1e-9);
  TGridRun a = Grid(inside, true, 10, 0, 1, 0, 1);
  TGridRun b = Grid(more, true, 10, 0, 1, 0, 1);
  ASSERT_TRUE(a.Outcome.Ok());
  ASSERT_TRUE(b.Outcome.Ok());
  EXPECT_GT(std::fabs(static_cast<double>(a.Z[10][5] - b.Z[10][5])), 1.0);
}

// 3-D plots also grid the colour values, normalised to the colour range; a
// range without extent colours everything 0.5 in the radial basis.
TEST(XYZGridding, ColourGridOfThreeDimensionalPlots) {
  // Colour by z (no colour column): z of the plane over [0,1]^2 runs 1..5.
  TGridRun quad = Grid(Scatter(200, 0, 1, 0, 1, Plane), false, 10, 0, 1, 0, 1, 0, true, 1, 5);
  ASSERT_TRUE(quad.Outcome.Ok());
  for (int i = 0; i <= 10; i += 5)
    for (int j = 0; j <= 10; j += 5)
      EXPECT_NEAR(static_cast<double>(quad.Color[i][j]), (Plane(i / 10.0, j / 10.0) - 1) / 4, 1e-9);
  TScatteredPoints p = Scatter(50, 0, 1, 0, 1, Plane);
  p.Color.assign(50, 7);
  TGridRun flat = Grid(p, true, 10, 0, 1, 0, 1, 0.02, true, 7, 7);
  ASSERT_TRUE(flat.Outcome.Ok());
  // Exact at the points, within the method's error between them.
  EXPECT_NEAR(static_cast<double>(flat.Color[3][8]), 0.5, 1e-4);
}

// Abort: the gridding ends at the next progress report without a message;
// the first curve shows kind 7 meanwhile and gets its kind back.
TEST(XYZGridding, AbortEndsTheGriddingAndRestoresTheCurveKind) {
  for (bool radial : {true, false}) {
    SCOPED_TRACE(radial);
    TPlotCurveRec head;
    head.CurveKind = CurveKindBands;
    TScatteredPoints pts = Scatter(100, 0, 1, 0, 1, Plane);
    TGridColumns z, c;
    AllocateGridColumns(z, 10);
    TGridJob job;
    job.Points = &pts;
    job.Resolution = 10;
    job.ZGrid = &z;
    job.ColorGrid = &c;
    job.FirstCurve = &head;
    int calls = 0;
    uint8_t kindSeen = 0;
    job.Progress = [&](int) {
      kindSeen = head.CurveKind;
      return ++calls == 3;
    };
    kov::Run.ErrorCode = 0;
    const TGridOutcome out = radial ? GridByRadialBasis(job) : GridByLocalQuadratic(job);
    EXPECT_TRUE(out.Aborted);
    EXPECT_EQ(out.ErrorCode, 0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(kindSeen, CurveKindPreparing);
    EXPECT_EQ(head.CurveKind, CurveKindBands);
  }
}

// The decomposition of the radial basis's system is where a few thousand
// points spend their time: the bar moves through 20 .. 90 while it runs, a
// report comes at least once per column, and a stop asked halfway ends it
// at once.
TEST(XYZGridding, DecompositionReportsEveryColumnAndHearsAStop) {
  const int n = 300;
  const TScatteredPoints p = Scatter(n, 0, 1, 0, 1, Paraboloid);
  const std::vector<double> x(p.X.begin(), p.X.end()), y(p.Y.begin(), p.Y.end());
  const std::vector<std::vector<double>> rhs{std::vector<double>(p.Z.begin(), p.Z.end())};

  std::vector<int> seen;
  TRbfSystem system;
  TGridOutcome out = SolveRadialBasis(x, y, rhs, 0.02, system, [&](int at) {
    seen.push_back(at);
    return false;
  });
  ASSERT_TRUE(out.Ok());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  const auto inDecomposition = std::count_if(seen.begin(), seen.end(), [](int at) { return at > 20 && at < 90; });
  EXPECT_GE(inDecomposition, n * 68 / 70);  // the columns whose position lies strictly inside
  EXPECT_NE(std::find(seen.begin(), seen.end(), 55), seen.end());
  // The weights still interpolate: exact at a data point.
  const double at7 = EvaluateRadialBasis(system, 0, 0.02, x[7], y[7]);
  EXPECT_NEAR(at7, rhs[0][7], 1e-9);

  int calls = 0, stoppedAt = -1;
  out = SolveRadialBasis(x, y, rhs, 0.02, system, [&](int at) {
    ++calls;
    if (stoppedAt >= 0) ADD_FAILURE() << "asked again after the stop, at " << at;
    if (at >= 55) stoppedAt = at;
    return stoppedAt >= 0;
  });
  EXPECT_TRUE(out.Aborted);
  EXPECT_EQ(out.ErrorCode, 0);
  EXPECT_EQ(stoppedAt, 55);
}

// The progress bar climbs to 100 and never goes back.
TEST(XYZGridding, ProgressRisesToTheEnd) {
  for (bool radial : {true, false}) {
    std::vector<int> seen;
    TGridRun r = Grid(Scatter(60, 0, 1, 0, 1, Plane), radial, 10, 0, 1, 0, 1, 0, false, 0, 0, [&](int p) {
      seen.push_back(p);
      return false;
    });
    ASSERT_TRUE(r.Outcome.Ok());
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);
  }
}

}  // namespace
}  // namespace kov
