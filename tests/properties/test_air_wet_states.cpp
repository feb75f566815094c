// The wet states of the pseudo-pure air: one definition for every pair.
//
// The (T, x) pair defines a wet state of air: the lever-rule mixture of the
// saturated liquid and vapour at T in h, s and v, at the pressure between
// the bubble and dew lines that x gives, (1 - x) P_bubble(T) + x P_dew(T).
// The (P, h), (P, s), (P, u) and (P, v) pairs took the temperature linear in
// the quality between the bubble and dew temperatures of P and missed that
// state by up to 1 K; (T, v) gave it the dew pressure; (T, P) between the
// two lines gave a liquid of the equation below its bubble pressure.
//
// The pressures are checked against the ancillary lines of Lemmon,
// Jacobsen, Penoncello and Friend (2000) evaluated apart from the program
// (python3, the published coefficients):
//   T [K]      P_bubble [kPa]        P_dew [kPa]
//   61.457887  7.441920650398013     3.6373561210061727
//   80         114.61786438352826    82.32126106522448
//   100        663.1285894402424     567.4241338937179
//   120        2155.727980118557     2006.743776620014
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "UnitFixtures.h"
#include "app/BatchSolve.h"
#include "core/FluidTable.h"
#include "core/RunState.h"
#include "properties/FluidFactory.h"

namespace kov {
namespace {

struct TLines {
  Extended T, Pb, Pd;
};
const TLines Lines[] = {{61.457887L, 7.441920650398013L, 3.6373561210061727L},
                        {80, 114.61786438352826L, 82.32126106522448L},
                        {100, 663.1285894402424L, 567.4241338937179L},
                        {120, 2155.727980118557L, 2006.743776620014L}};

class AirWetStatesTest : public FluidCallTest {
 protected:
  TOwned<TFluid> Air() { return Make("Air_ha"); }
};

// A wet state made from (T, x) is given back, its temperature and quality,
// by each pair of its pressure; (T, v) gives back its pressure.
TEST_F(AirWetStatesTest, EveryPairGivesBackTheWetStateOfItsQuality) {
  auto air = Air();
  ASSERT_TRUE(air);
  for (const TLines& l : Lines) {
    for (Extended x : {0.01L, 0.5L, 0.99L}) {
      SCOPED_TRACE("T=" + std::to_string(static_cast<double>(l.T)) + " x=" + std::to_string(static_cast<double>(x)));
      int32_t err = 0;
      Extended val[8] = {0, l.T, 0, 0, 0, 0, 0, x};
      for (int32_t k : {kP, kH, kU, kS, kV}) {
        val[k] = CallSlot(*air, SlotOf[k], kT, l.T, kX, x, err);
        ASSERT_EQ(err, 0);
      }
      const Extended P = (1 - x) * l.Pb + x * l.Pd;
      EXPECT_NEAR(static_cast<double>(val[kP] / P), 1, 1e-9);
      for (int32_t k : {kH, kS, kU, kV}) {
        SCOPED_TRACE("pair P," + std::to_string(k));
        const Extended T = CallSlot(*air, slotTemperature, kP, val[kP], k, val[k], err);
        ASSERT_EQ(err, 0);
        EXPECT_NEAR(static_cast<double>(T), static_cast<double>(l.T), 1e-6 * static_cast<double>(l.T));
        const Extended q = CallSlot(*air, slotQuality, kP, val[kP], k, val[k], err);
        ASSERT_EQ(err, 0);
        // (P, v) stops when the pressure is within 1E-5 kPa: at a few kPa
        // and a quality near 1 that leaves the quality 1E-5 off.
        EXPECT_NEAR(static_cast<double>(q), static_cast<double>(x), k == kV ? 1e-4 : 1e-6);
      }
      const Extended Pv = CallSlot(*air, slotPressure, kT, l.T, kV, val[kV], err);
      ASSERT_EQ(err, 0);
      EXPECT_NEAR(static_cast<double>(Pv / P), 1, 1e-8);
    }
  }
}

// (T, P) between the dew and the bubble line is the wet state of the
// quality whose pressure that is: halfway between the lines, x = 0.5 and
// the (T, x = 0.5) state's enthalpy.
TEST_F(AirWetStatesTest, AStateBetweenTheBubbleAndDewLinesIsWet) {
  auto air = Air();
  ASSERT_TRUE(air);
  for (const TLines& l : Lines) {
    SCOPED_TRACE("T=" + std::to_string(static_cast<double>(l.T)));
    int32_t err = 0;
    const Extended P = (l.Pb + l.Pd) / 2;
    const Extended x = CallSlot(*air, slotQuality, kT, l.T, kP, P, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(x), 0.5, 1e-8);
    const Extended h = CallSlot(*air, slotEnthalpy, kT, l.T, kP, P, err);
    ASSERT_EQ(err, 0);
    const Extended hx = CallSlot(*air, slotEnthalpy, kT, l.T, kX, 0.5L, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(h), static_cast<double>(hx), 1e-6);
  }
}

}  // namespace
}  // namespace kov
