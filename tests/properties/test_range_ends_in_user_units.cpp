// The ends of an equation-of-state fluid's range typed in the user's own
// units: the lowest temperature in C, F or R comes into the flash a few
// units in the last place off the kelvin value (the conversion's rounding),
// which the range check lets in. Such a value is the end itself: its
// saturation is the equation's own, as in kelvin. Typed in C, F or R, the
// saturation pressure at the lowest temperature was the ancillary line's,
// up to 70 % off (isopentane), 1 % for hydrogen. The expected pressures are
// the equations' own phase equilibria, from tools/helmholtz-reference.py
// (written apart from the program).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/Settings.h"

namespace kov {
namespace {

class RangeEndsInUserUnitsTest : public FluidCallTest {};

TEST_F(RangeEndsInUserUnitsTest, TheLowestTemperatureInEveryScaleHasTheEquationsSaturationPressure) {
  const struct {
    const char* Fluid;
    Extended TMin, Psat;  // K, kPa
  } cases[] = {
      {"Hydrogen", 13.95L, 7.672418471757728L},
      {"SulfurHexafluoride", 222.38L, 221.21572314316796L},
      {"R23", 118.02L, 0.058880118960388264L},
      {"Argon", 83.806L, 68.89247707906355L},
  };
  // The scales, with the value of TMin in each and the pressure unit's
  // factor to kPa (English: psia, the property layer's 6.894758).
  struct TScale {
    const char* Name;
    uint8_t System, TempScale;
  };
  const TScale scales[] = {{"K", 0, 1}, {"C", 0, 0}, {"F", 1, 0}, {"R", 1, 1}};
  for (const auto& c : cases) {
    auto f = Make(c.Fluid);
    ASSERT_TRUE(f);
    for (const auto& sc : scales) {
      SCOPED_TRACE(std::string(c.Fluid) + " in " + sc.Name);
      Settings.UnitSystem.System = sc.System;
      Settings.UnitSystem.TempScale = sc.TempScale;
      Settings.UnitSystem.PressureUnit = 0;
      const double t = static_cast<double>(c.TMin);
      // As a document's number: the shortest decimal of the value in that scale.
      const double typed = sc.System == 0 ? (sc.TempScale == 1 ? t : t - 273.15) : (sc.TempScale == 1 ? t * 1.8 : t * 1.8 - 459.67);
      int32_t err = 0;
      Extended P = CallSlot(*f, slotPressure, kT, typed, kX, 0, err);
      ASSERT_EQ(err, 0);
      if (sc.System == 1) P *= 6.894758L;
      EXPECT_NEAR(static_cast<double>(P / c.Psat), 1, 1e-9);
    }
    UseKelvinKpaKjUnits();
  }
}

// The ends of a surface-tension correlation typed in C, F or R pass (the
// limits themselves pass): they were refused with 137 as a rounding outside
// (87 of the 344 ends of the equation-of-state fluids). The values are the
// correlations' sum of a (1 - T/Tc)^n worked out by hand from the data
// files' coefficients.
TEST_F(RangeEndsInUserUnitsTest, TheEndsOfASurfaceTensionCorrelationPassInEveryScale) {
  const struct {
    const char* Fluid;
    Extended T, Sigma;  // K, N/m
  } cases[] = {
      {"CarbonDioxide", 304.1L, 6.850971908199567e-07L}, {"CarbonDioxide", 233.15L, 0.012165389583830514L},
      {"Helium", 5.1L, 8.221208695587526e-06L},           {"Helium", 2.2L, 0.0003834682213259454L},
  };
  struct TScale {
    const char* Name;
    uint8_t System, TempScale;
  };
  const TScale scales[] = {{"K", 0, 1}, {"C", 0, 0}, {"F", 1, 0}, {"R", 1, 1}};
  for (const auto& c : cases) {
    auto f = Make(c.Fluid);
    ASSERT_TRUE(f);
    for (const auto& sc : scales) {
      SCOPED_TRACE(std::string(c.Fluid) + " at " + std::to_string(static_cast<double>(c.T)) + " K in " + sc.Name);
      Settings.UnitSystem.System = sc.System;
      Settings.UnitSystem.TempScale = sc.TempScale;
      const double t = static_cast<double>(c.T);
      const double typed = sc.System == 0 ? (sc.TempScale == 1 ? t : t - 273.15) : (sc.TempScale == 1 ? t * 1.8 : t * 1.8 - 459.67);
      int32_t err = 0;
      Extended sigma = CallSlot(*f, slotSurfaceTension, kT, typed, 0, 0, err);
      ASSERT_EQ(err, 0);
      // English: lbf/ft, by the property layer's 0.06852176.
      if (sc.System == 1) sigma /= 0.06852176L;
      EXPECT_NEAR(static_cast<double>(sigma / c.Sigma), 1, 1e-6);
    }
    UseKelvinKpaKjUnits();
  }
}

// A viscosity below the range of R22's gas correlation, of a dense fluid
// above the critical pressure (reduced density above 2.6, which its dense
// term refuses as well): the first error, 137, keeps its own text. Its
// range came out as "reduced density < 2.6", the text of the second.
TEST_F(RangeEndsInUserUnitsTest, TheFirstErrorOfATransportCallKeepsItsOwnText) {
  auto f = Make("R22");
  ASSERT_TRUE(f);
  int32_t err = 0;
  CallSlot(*f, slotViscosity, kT, 219.999L, kP, 5000, err);
  EXPECT_EQ(err, msgTemperatureOutOfRange);
  EXPECT_EQ(kov::Run.MessageParams[1], "220 < T [K] < 440");
  // At the range's end only the dense term's limit is left.
  CallSlot(*f, slotViscosity, kT, 220, kP, 5000, err);
  EXPECT_EQ(err, msgPressureOutOfRange);
  EXPECT_EQ(kov::Run.MessageParams[1], "reduced density < 2.6");
}

}  // namespace
}  // namespace kov
