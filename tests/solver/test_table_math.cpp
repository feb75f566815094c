// The numerical parts of the table functions that need no table: the heap
// sort, two-dimensional interpolation (radial basis and quadratic surface),
// the interpolating polynomial's coefficients and the normal probability.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/CommandState.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "solver/Interpolate2D.h"
#include "solver/TableFunctions.h"

using namespace kov;

namespace {

class TableMathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No block of an earlier solve is current, during which warnings would
    // count as probing and be dropped.
    ResetEngineState();
    kov::Run.ErrorCode = 0;
    kov::Run.PendingHelpContext = 0;
    for (auto& m : kov::Run.MessageParams) m.clear();
    ClearWarningsAfter(0);
    Settings.Preferences.DisplayWarningsPref = 1;
  }
  void TearDown() override { kov::Run.ErrorCode = 0; }
};

// A 3 x 3 grid plus extra points, z from F.
template <class F>
TScatteredData Grid(F f, int nx, int ny) {
  TScatteredData d;
  d.XName = "x";
  d.YName = "y";
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      const Extended x = i, y = j * 0.5L;
      d.X.push_back(x);
      d.Y.push_back(y);
      d.Z.push_back(f(x, y));
    }
  return d;
}

TEST_F(TableMathTest, HeapSortOrdersKeysAndCarriesTheIndex) {
  std::vector<Extended> keys = {5, 3, 9, 1, 7, 2};
  std::vector<int32_t> index = {0, 1, 2, 3, 4, 5};
  HeapSortWithIndex(6, keys.data(), index.data());
  const std::vector<Extended> sorted = {1, 2, 3, 5, 7, 9};
  const std::vector<int32_t> from = {3, 5, 1, 0, 4, 2};
  EXPECT_EQ(keys, sorted);
  EXPECT_EQ(index, from);
  // One key: nothing moves.
  std::vector<Extended> one = {4};
  std::vector<int32_t> oneIndex = {7};
  HeapSortWithIndex(1, one.data(), oneIndex.data());
  EXPECT_EQ(oneIndex[0], 7);
}

TEST_F(TableMathTest, RadialBasisGoesThroughItsPoints) {
  // z = x*y + 3 on a 3 x 3 grid (9 rows); at a grid point the radial-basis
  // surface reproduces that row's z exactly: at (2, 0.5), z = 2*0.5 + 3 = 4.
  auto d = Grid([](Extended x, Extended y) { return x * y + 3; }, 3, 3);
  const Extended r = Interpolate2DPoints(d, 9, 2, 0.5L);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(r), 4.0, 1e-12);
}

TEST_F(TableMathTest, QuadraticSurfaceReproducesQuadraticData) {
  // z = 1 + 2x - y^2 + 0.5xy lies on the quadratic basis: the least-squares
  // surface through any 8 or more of its points is that function. At
  // (1.3, 0.7): 1 + 2.6 - 0.49 + 0.455 = 3.565.
  auto d = Grid([](Extended x, Extended y) { return 1 + 2 * x - y * y + 0.5L * x * y; }, 4, 4);
  const Extended r = Interpolate2DPoints(d, -10, 1.3L, 0.7L);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(r), 3.565, 1e-12);
}

TEST_F(TableMathTest, AQuadraticSurfaceThroughPointsOnTwoLinesIsRefused) {
  // On a 5 x 4 grid the 8 rows nearest to (1.5, 0.75) have y = 0.5 or 1 only:
  // y and y^2 are then the same function of those rows and no quadratic
  // surface is fixed by them. The elimination left a pivot a rounding error
  // from zero and gave a value far from the data's own surface (4 there) as
  // if it were the answer.
  auto d = Grid([](Extended x, Extended y) { return 1 + 2 * x - y * y + 0.5L * x * y; }, 5, 4);
  kov::Run.ErrorCode = 0;
  const Extended r = Interpolate2DPoints(d, -8, 1.5L, 0.75L);
  EXPECT_EQ(kov::Run.ErrorCode, msgSingularity);
  EXPECT_EQ(r, -999);
  // Nine rows reach a third line: the surface is fixed and reproduced (the
  // call above kept only its 8 rows in d).
  auto all = Grid([](Extended x, Extended y) { return 1 + 2 * x - y * y + 0.5L * x * y; }, 5, 4);
  kov::Run.ErrorCode = 0;
  const Extended nine = Interpolate2DPoints(all, -9, 1.5L, 0.75L);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(nine), 1 + 3 - 0.5625 + 0.5625, 1e-12);
}

TEST_F(TableMathTest, Interpolate2DErrors) {
  struct Case {
    const char* why;
    TScatteredData data;
    int32_t n;
    int expected;
    Extended atX = 0.5L, atY = 0.25L;  // the rows are taken nearest first from here
  };
  auto plane = [](Extended x, Extended y) { return x + y; };
  std::vector<Case> cases;
  {
    auto d = Grid(plane, 7, 1);  // 7 rows
    cases.push_back({"fewer than 8 rows", d, 8, msgMinimumPoints});
  }
  {
    auto d = Grid(plane, 3, 3);
    d.X[4] = d.X[3];
    d.Y[4] = d.Y[3];
    d.Z[4] = d.Z[3];  // a duplicated row among the chosen points
    cases.push_back({"duplicated row", d, 9, msgInterpolate2DIllegal});
  }
  {
    // The last two rows equal, among scattered points whose distances are
    // no round numbers.
    TScatteredData d;
    d.X = {0.1L, 1.3L, 2.7L, 0.9L, 2.2L, 1.7L, 0.4L, 2.9L, 2.9L};
    d.Y = {0.2L, 0.5L, 1.9L, 2.4L, 0.7L, 1.3L, 2.8L, 2.6L, 2.6L};
    for (size_t i = 0; i < d.X.size(); ++i) d.Z.push_back(plane(d.X[i], d.Y[i]));
    cases.push_back({"scattered points, the last two equal", d, 9, msgInterpolate2DIllegal});
    // The same row twice in the middle: there the elimination leaves the
    // pivot of the second a rounding error away from zero.
    TScatteredData m;
    m.X = {0.1L, 1.3L, 2.7L, 0.9L, 0.9L, 2.2L, 1.7L, 0.4L, 2.9L};
    m.Y = {0.2L, 0.5L, 1.9L, 2.4L, 2.4L, 0.7L, 1.3L, 2.8L, 2.6L};
    for (size_t i = 0; i < m.X.size(); ++i) m.Z.push_back(plane(m.X[i], m.Y[i]));
    cases.push_back({"scattered points, two equal in the middle", m, 9, msgInterpolate2DIllegal, 1.5L, 1});
    cases.push_back({"scattered points, two equal in the middle, N = 16", m, 16, msgInterpolate2DIllegal, 1.5L, 1});
  }
  {
    auto d = Grid(plane, 3, 3);
    for (auto& x : d.X) x = 1;  // no variability in x
    cases.push_back({"constant x", d, 9, msgNoVariability});
  }
  {
    auto d = Grid(plane, 3, 3);
    d.Z[2] = BlankValue;  // a gap inside the data
    cases.push_back({"missing value", d, 9, msgMissingDataInRow});
  }
  for (auto& c : cases) {
    kov::Run.ErrorCode = 0;
    const Extended r = Interpolate2DPoints(c.data, c.n, c.atX, c.atY);
    EXPECT_EQ(kov::Run.ErrorCode, c.expected) << c.why;
    EXPECT_EQ(r, -999) << c.why;
  }
  // The message names the column without variability.
  auto d = Grid(plane, 3, 3);
  for (auto& x : d.X) x = 1;
  kov::Run.ErrorCode = 0;
  Interpolate2DPoints(d, 9, 0.5L, 0.25L);
  EXPECT_EQ(kov::Run.MessageParams[1], "x");
}

TEST_F(TableMathTest, TooFewPointsRequestedIsRaisedWithAWarning) {
  // N = 3 on a 20-row table: warning 476, the 8 nearest rows are used. The
  // radial-basis surface passes through the rows it uses, and the row at the
  // point itself is among them: at (2, 0.5), z = 2*2 - 0.5 = 3.5.
  auto d = Grid([](Extended x, Extended y) { return 2 * x - y; }, 5, 4);
  const Extended r = Interpolate2DPoints(d, 3, 2, 0.5L);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(r), 3.5, 1e-12);
  EXPECT_EQ(d.X.size(), 8u);
  EXPECT_FALSE(Warnings.WarningLines.empty());
}

TEST_F(TableMathTest, PolynomialCoefficientsOfKnownPolynomials) {
  // Through (0,1), (1,3), (2,7): y = 1 + x + x^2.
  const Extended x[3] = {0, 1, 2}, y[3] = {1, 3, 7};
  Extended c[3];
  ASSERT_TRUE(PolynomialCoefficients(3, x, y, c));
  EXPECT_NEAR(static_cast<double>(c[0]), 1, 1e-15);
  EXPECT_NEAR(static_cast<double>(c[1]), 1, 1e-15);
  EXPECT_NEAR(static_cast<double>(c[2]), 1, 1e-15);
  // Through four points of y = x^3 - 2x: c = (0, -2, 0, 1).
  const Extended x4[4] = {-1, 0.5L, 2, 3};
  Extended y4[4], c4[4];
  for (int i = 0; i < 4; ++i) y4[i] = x4[i] * x4[i] * x4[i] - 2 * x4[i];
  ASSERT_TRUE(PolynomialCoefficients(4, x4, y4, c4));
  const Extended want[4] = {0, -2, 0, 1};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(static_cast<double>(c4[i]), static_cast<double>(want[i]), 1e-14);
}

TEST_F(TableMathTest, ProbabilityOfTheNormalDistribution) {
  // Published values of the standard normal distribution: P(-1 < z < 1) =
  // 0.682689492, P(0 < z < 1.96) = 0.475002105; over the whole line 1.
  EXPECT_NEAR(static_cast<double>(ProbabilityBetween(-1, 1, 0, 1)), 0.682689492137, 1e-10);
  EXPECT_NEAR(static_cast<double>(ProbabilityBetween(10, 10 + 1.96L * 2, 10, 2)), 0.475002104852,
              1e-10);
  EXPECT_NEAR(static_cast<double>(ProbabilityBetween(-1E10L, 1E10L, 3, 0.5L)), 1.0, 1e-15);
}

}  // namespace
