#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/Globals.h"
#include "plot/PlotAutoScale.h"
#include "plot/PlotAutoUpdate.h"
#include "tables/TableModel.h"

namespace kov {
namespace {

TDisplayFormat Fixed(int digits) { return TDisplayFormat{1, static_cast<int16_t>(digits)}; }

// Proposals worked out by hand from the rule (round grid on the decade step
// of the range, the first of 9..3 divisions that fits, empty end divisions
// taken off, digits from the interval's decade).
struct LinearCase {
  Extended DataMin, DataMax;
  Extended Min, Max;
  int Divisions;
  Extended Interval;
  int Digits;
};

TEST(PlotAutoScale, LinearProposalsOfHandCheckedData) {
  const LinearCase cases[] = {
      {12.5L, 87.3L, 10, 90, 8, 10, 0},
      {-4.2L, 3.1L, -5, 4, 9, 1, 1},
      {0.13L, 9.7L, 0, 10, 5, 2, 1},
      {3, 700, 0, 700, 7, 100, 0},
      // 0 .. 50 first; its empty top division goes: 0 .. 45 in nines.
      {0, 41, 0, 45, 9, 5, 0},
      // Step 1 for a range under one: 0 .. 1 split into tenths, both empty
      // end tenths taken off; the digits were chosen before (2).
      {0.13L, 0.87L, 0.1L, 0.9L, 8, 0.1L, 2},
      {0, 3, 0, 3, 6, 0.5L, 1},
      {0, 100, 0, 100, 5, 20, 0},
      // Two columns 0 .. 5 and 20 .. 30 together.
      {0, 30, 0, 30, 6, 5, 0},
      // Negative data only.
      {-87.3L, -12.5L, -90, -10, 8, 10, 0},
  };
  for (const LinearCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.DataMin << " .. " << c.DataMax);
    const TAxisProposal p = ProposeAxisScale(false, c.DataMin, c.DataMax, Fixed(3));
    EXPECT_FALSE(p.NoData);
    EXPECT_NEAR(static_cast<double>(p.Min), static_cast<double>(c.Min), 1e-9);
    EXPECT_NEAR(static_cast<double>(p.Max), static_cast<double>(c.Max), 1e-9);
    EXPECT_EQ(p.Divisions, c.Divisions);
    EXPECT_NEAR(static_cast<double>(p.Interval()), static_cast<double>(c.Interval), 1e-9);
    EXPECT_EQ(p.Digits, c.Digits);
    // The proposal always encloses the data.
    EXPECT_LE(p.Min, c.DataMin);
    EXPECT_GE(p.Max, c.DataMax);
    EXPECT_EQ(p.Format.Kind, 1);  // the data's format is passed on
  }
}

TEST(PlotAutoScale, LargeDecadesKeepThreeDigits) {
  // A range of about 3E6 (decade 6): the digits stay 3.
  const TAxisProposal p = ProposeAxisScale(false, 1.0E6L, 4.2E6L, Fixed(0));
  EXPECT_EQ(p.Digits, 3);
  EXPECT_NEAR(static_cast<double>(p.Min), 1.0E6, 1e-3);
  EXPECT_NEAR(static_cast<double>(p.Max), 4.5E6, 1e-3);  // 1E6 .. 5E6, top division off
}

TEST(PlotAutoScale, LogarithmicDecades) {
  struct LogCase {
    Extended DataMin, DataMax, Min, Max;
  };
  const LogCase cases[] = {
      {3, 700, 1, 1000},
      {0.02L, 0.5L, 0.01L, 1},
      // log10 1 is 0 (no rounding outward), log10 10 + 1 falls just below 2.
      {1, 10, 0.1L, 100},
      {150, 150000, 100, 1.0E6L},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.DataMin << " .. " << c.DataMax);
    const TAxisProposal p = ProposeAxisScale(true, c.DataMin, c.DataMax, Fixed(3));
    EXPECT_NEAR(static_cast<double>(p.Min / c.Min), 1.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(p.Max / c.Max), 1.0, 1e-9);
    EXPECT_EQ(p.Divisions, 5);
    EXPECT_EQ(p.Digits, 0);
    // Within a decade of the data on both sides.
    EXPECT_LE(p.Min, c.DataMin);
    EXPECT_GE(p.Min * 10, c.DataMin);
    EXPECT_GE(p.Max, c.DataMax);
    EXPECT_LE(p.Max / 10, c.DataMax);
  }
}

TEST(PlotAutoScale, LogarithmicAxisWithZeroOrNothingPositive) {
  // A 0 among the data takes the minimum to the first power of ten not above 1E-99.
  TAxisProposal p = ProposeAxisScale(true, 0, 50, Fixed(3));
  EXPECT_LE(p.Min, 1.0001E-99L);
  EXPECT_GT(p.Min, 0.5E-100L);
  EXPECT_NEAR(static_cast<double>(p.Max), 100, 1e-9);
  // No value above 0: one decade, and the computation ends.
  p = ProposeAxisScale(true, -5, -1, Fixed(3));
  EXPECT_NEAR(static_cast<double>(p.Min), 0.1, 1e-12);
  EXPECT_NEAR(static_cast<double>(p.Max), 1, 1e-12);
}

TEST(PlotAutoScale, AnAutomaticAxisFollowsTheSameRule) {
  // The automatic update's rescale is the set-up's proposal for a range with
  // width: the same limits and divisions.
  const Extended data[][2] = {{12.5L, 87.3L}, {-4.2L, 3.1L}, {0, 41}, {3, 700}, {0.13L, 0.87L}};
  for (const auto& d : data) {
    Extended lo = d[0], hi = d[1];
    int16_t n = 0;
    NiceScale(false, lo, hi, n);
    const TAxisProposal p = ProposeAxisScale(false, d[0], d[1], Fixed(3));
    EXPECT_EQ(lo, p.Min);
    EXPECT_EQ(hi, p.Max);
    EXPECT_EQ(n, p.Divisions);
  }
  // A logarithmic automatic axis over data without a positive value gets one
  // decade (the logarithm of the maximum does not exist).
  Extended lo = -5, hi = -1;
  int16_t n = 0;
  NiceScale(true, lo, hi, n);
  EXPECT_NEAR(static_cast<double>(lo), 0.1, 1e-12);
  EXPECT_NEAR(static_cast<double>(hi), 1, 1e-12);
  EXPECT_EQ(n, 5);
}

TEST(PlotAutoScale, NarrowEmptyAndInfiniteData) {
  // All values equal: the value itself at both ends, 5 divisions, E format.
  TAxisProposal p = ProposeAxisScale(false, 7.25L, 7.25L, Fixed(2));
  EXPECT_EQ(p.Min, 7.25L);
  EXPECT_EQ(p.Max, 7.25L);
  EXPECT_EQ(p.Divisions, 5);
  EXPECT_EQ(p.Format.Kind, 0);
  EXPECT_EQ(p.Digits, 4);
  EXPECT_EQ(p.Interval(), 0);
  // No data.
  p = ProposeAxisScale(false, BlankValue, -BlankValue, Fixed(2));
  EXPECT_TRUE(p.NoData);
  EXPECT_EQ(p.Min, BlankValue);
  // An infinite cell: the limits stay the data's, five divisions, and it ends.
  p = ProposeAxisScale(false, 0, 1.0E3999L, Fixed(2));
  EXPECT_EQ(p.Min, 0);
  EXPECT_EQ(p.Max, 1.0E3999L);
  EXPECT_EQ(p.Divisions, 5);
}

TEST(PlotAutoScale, DataRangeOfColumnsSkipsBlanksAndCountsInfinity) {
  auto column = [](std::vector<Extended> rows) {
    auto c = std::make_unique<TTableColumn>();
    c->Values.assign(rows.size() + 3, BlankValue);  // [0] unused, sum cell and one more
    for (size_t i = 0; i < rows.size(); ++i) c->Values[i + 1] = rows[i];
    return c;
  };
  auto a = column({3, BlankValue, -2, 5});
  auto b = column({20, 30, BlankValue, 25});
  Extended lo = 0, hi = 0;
  ColumnsDataRange({a.get()}, 4, lo, hi);
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 5);
  ColumnsDataRange({a.get(), b.get()}, 4, lo, hi);
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 30);
  // Only the table's rows count: the sum cell after them is not data.
  a->Values[5] = 1000;
  ColumnsDataRange({a.get()}, 4, lo, hi);
  EXPECT_EQ(hi, 5);
  auto blank = column({BlankValue, BlankValue});
  ColumnsDataRange({blank.get()}, 2, lo, hi);
  EXPECT_EQ(lo, BlankValue);
  auto inf = column({1, 1.0E3999L});
  ColumnsDataRange({inf.get()}, 2, lo, hi);
  EXPECT_EQ(hi, 1.0E3999L);
}

TEST(PlotAutoScale, RefineTakesOffOnlyEmptyEndDivisions) {
  // 0 .. 50 in 5 (split to 10) with data 0 .. 41: the top tenth goes, then
  // nothing more (41 lies in the new top ninth).
  Extended lo = 0, hi = 50;
  int n = 5;
  RefineDivisions(0, 41, lo, hi, n);
  EXPECT_EQ(n, 9);
  EXPECT_NEAR(static_cast<double>(hi), 45, 1e-12);
  EXPECT_EQ(lo, 0);
  // Data 41 .. 59 in 0 .. 100 (split into tenths): ends go pass by pass
  // (90/10, 80/20, 70/30, 65/35, 60/40) until both outer eighths of 40 .. 60
  // hold data.
  lo = 0;
  hi = 100;
  n = 5;
  RefineDivisions(41, 59, lo, hi, n);
  EXPECT_NEAR(static_cast<double>(lo), 40, 1e-9);
  EXPECT_NEAR(static_cast<double>(hi), 60, 1e-9);
  EXPECT_EQ(n, 8);
}

}  // namespace
}  // namespace kov
