// The older real fluids' ("_mh") derivative of the pressure along an
// isotherm and the speed of sound built on it. The derivative took each
// power term F_i / w^i with the factor i - 1 instead of i, and the speed
// of sound of every vapour came out several percent to a third too high.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "properties/MHEquation.h"
#include "properties/PropertyState.h"

namespace kov {
namespace {

class MHSoundSpeedTest : public FluidCallTest {};

// dP/dv of the equation is the slope of its pressure: a central difference
// of MHPressure (English units: R, psia, ft^3/lbm) in a vapour, a dense
// fluid and a state beyond Tc. R11 has the sixth term, R134a has none.
TEST_F(MHSoundSpeedTest, TheVolumeDerivativeIsTheSlopeOfThePressure) {
  struct TCase {
    int32_t Code;
    double T, v;
  } const cases[] = {
      {1, 700, 1.5},    // R11 vapour
      {1, 840, 0.04},   // R11 near its critical volume
      {1, 900, 0.03},   // R11 beyond Tc, dense
      {9, 600, 0.5},    // R134a vapour
      {9, 700, 0.04},   // R134a beyond Tc
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.Code) + " T=" + std::to_string(c.T) + " v=" + std::to_string(c.v));
    const TMHCoefficients* rec = MHCoefficientsOf(c.Code);
    ASSERT_TRUE(rec && MHRecordComplete(*rec));
    MHMakeCurrent(*rec, c.Code);
    const Extended T = c.T, v = c.v, h = 1e-6L * v;
    const Extended slope = (MHPressure(v + h, T) - MHPressure(v - h, T)) / (2 * h);
    const Extended d = MHdPdv(v, T);
    // Judged on the scale P / v: near the critical volume the slope is small.
    EXPECT_NEAR(static_cast<double>(d), static_cast<double>(slope), 1e-7 * std::fabs(static_cast<double>(MHPressure(v, T) / v)));
  }
}

// The speed of sound of an "_mh" vapour against the reference equation of
// state of the same substance (K, kPa, m/s): the two formulations agree on
// it within a percent or so; the wrong derivative put them 6 to 34 % apart.
TEST_F(MHSoundSpeedTest, VapoursAgreeWithTheReferenceEquation) {
  struct TCase {
    const char *Fluid, *Reference;
    Extended T, P;
  } const cases[] = {
      {"R134a_mh", "R134a", 333.15L, 1000},
      {"R22_mh", "R22", 353.15L, 3000},
      {"Ammonia_mh", "Ammonia", 373.15L, 2000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fluid);
    auto f = Make(c.Fluid), ref = Make(c.Reference);
    int32_t err = 0;
    const Extended w = CallSlot(*f, slotSoundSpeed, kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    const Extended wRef = CallSlot(*ref, slotSoundSpeed, kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(w / wRef), 1, 0.015);
  }
}

}  // namespace
}  // namespace kov
