// The difference quotient over neighbours of the state's own phase: which
// neighbours it takes, and that a neighbour's failed solve leaves no error.
#include <gtest/gtest.h>

#include <functional>

#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "properties/SidedDifference.h"

namespace kov {
namespace {

// f(x) = x^3 at x = 1 (f' = 3); a phase boundary at x = Edge (the side
// beyond it is not usable); points above FailAbove report error 137.
struct TCubic {
  Extended Edge = 10;  // usable where x < Edge (Edge > 1) or x > Edge (Edge < 1)
  Extended FailAbove = 10;
  TNeighbour operator()(Extended d) {
    const Extended x = 1 + d;
    if (x > FailAbove) kov::Run.ErrorCode = msgTemperatureOutOfRange;
    const bool own = Edge > 1 ? x < Edge : x > Edge;
    return TNeighbour{x * x * x, own};
  }
};

TEST(SidedDerivative, TakesTheNeighboursOfTheStatesOwnSide) {
  struct TCase {
    Extended Edge, FailAbove;
    bool Found;
    Extended Expected, Tol;
    const char* Why;
  } const cases[] = {
      {10, 10, true, 3.01L, 1e-12, "both sides: central, (f(1.1) - f(0.9))/0.2"},
      {1.05L, 10, true, 2.17L, 1e-12, "above crosses: the side below, (f(0.9) - f(0.8))/0.1"},
      {0.95L, 10, true, 3.97L, 1e-12, "below crosses: the side above, (f(1.2) - f(1.1))/0.1"},
      {0.95L, 1.15L, true, 3.31L, 1e-12, "the far point fails: (f(1.1) - f(1))/0.1"},
      {10, 1.05L, true, 2.17L, 1e-12, "a range error above: the side below"},
      {0.95L, 1.06L, true, 3.000625L, 1e-12, "neither side at 0.1: both at 0.025, (f(1.025) - f(0.975))/0.05"},
  };
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    kov::Run.PendingHelpContext = 5;
    TCubic f{c.Edge, c.FailAbove};
    Extended d = 0;
    const bool found = SidedDerivative(1, 0.1L, f, d);
    EXPECT_EQ(found, c.Found) << c.Why;
    if (found) {
      EXPECT_NEAR(static_cast<double>(d), static_cast<double>(c.Expected), c.Tol) << c.Why;
    }
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.Why << ": a neighbour's error is taken back";
    EXPECT_EQ(kov::Run.PendingHelpContext, 5) << c.Why;
  }
  kov::Run.PendingHelpContext = 0;
}

TEST(SidedDerivative, NoUsableNeighbourIsAnError) {
  kov::Run.ErrorCode = 0;
  auto never = [](Extended) { return TNeighbour{0, false}; };
  Extended d = 0;
  EXPECT_FALSE(SidedDerivative(1, 0.1L, never, d));
  NoUsableNeighbour("Cv");
  EXPECT_EQ(kov::Run.ErrorCode, msgDataNotAvailableHere);
  kov::Run.ErrorCode = 0;
}

}  // namespace
}  // namespace kov
