// The rounding rules, each on its halves of either sign and beyond int's
// range; the expected values are worked by hand from each rule's definition.
#include <gtest/gtest.h>

#include "core/Rounding.h"

using namespace kov;

namespace {

struct TRoundCase {
  double X;
  long long HalfEven, HalfAway, HalfUp;
};

TEST(Rounding, EachRuleSendsHalvesItsOwnWay) {
  const TRoundCase cases[] = {
      {2.5, 2, 3, 3},
      {3.5, 4, 4, 4},
      {-2.5, -2, -3, -2},
      {-0.5, 0, -1, 0},
      {2.4, 2, 2, 2},
      {-2.6, -3, -3, -3},
      // 1E10 + 0.5 is exact in a double; its neighbours lie beyond int.
      {10000000000.5, 10000000000, 10000000001, 10000000001},
      {-10000000001.5, -10000000002, -10000000002, -10000000001},
  };
  for (const TRoundCase& c : cases) {
    SCOPED_TRACE(c.X);
    EXPECT_EQ(RoundHalfEven(c.X), static_cast<double>(c.HalfEven));
    EXPECT_EQ(RoundHalfEvenToLong(c.X), c.HalfEven);
    EXPECT_EQ(RoundHalfAway(c.X), static_cast<double>(c.HalfAway));
    EXPECT_EQ(RoundHalfAwayToLong(c.X), c.HalfAway);
    EXPECT_EQ(RoundHalfUp(c.X), static_cast<double>(c.HalfUp));
    if (c.HalfEven > -2147483648LL && c.HalfEven < 2147483647LL) {
      EXPECT_EQ(RoundHalfEvenToInt(c.X), c.HalfEven);
      EXPECT_EQ(RoundHalfAwayToInt(c.X), c.HalfAway);
    }
  }
}

}  // namespace
