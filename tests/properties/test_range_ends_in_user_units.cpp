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

#include <algorithm>
#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "core/FluidTable.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/HelmholtzFluid.h"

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

// The lowest pressure an equation-of-state fluid takes is 1E-6 kPa, itself
// included, also typed in bar, Pa or psia (the conversion's rounding lets
// it in); below it, at 0 and below 0 the call is refused with 140 and the
// range in its text. Pressures down to 0 were taken (Enthalpy(Neon, T=300,
// P=5E-7) answered 1.918). The volumes at 300 K and 1E-6 kPa are R T/(M P)
// from each equation's R and M: the second virial term adds a part in 1E11.
TEST_F(RangeEndsInUserUnitsTest, APressureBelowOneMillipascalIsRefusedAndOneMillipascalPasses) {
  const struct {
    const char* Fluid;
    Extended V;  // m^3/kg at 300 K and 1E-6 kPa
  } fluids[] = {
      {"Neon", 123609693.24545319391L},      // R 8.3144, M 20.179
      {"Argon", 62439996.9960949234L},       // R 8.31451, M 39.948
      {"Nitrogen", 89039645.312600398381L},  // R 8.314344, M 28.0134
      {"Air_ha", 86135137.748371813555L},    // pseudo-pure air: R 8.31451, M 28.9586
  };
  const struct {
    const char* What;
    uint8_t System, PressureUnit;  // SI: 0 kPa, 1 bar, 2 Pa; English: 0 psia
    double P;                      // in that unit
    bool Passes;
  } pressures[] = {
      {"5E-7 kPa", 0, 0, 5E-7, false},
      {"9.99999E-7 kPa", 0, 0, 9.99999E-7, false},
      {"1E-6 kPa", 0, 0, 1E-6, true},
      {"1E-8 bar", 0, 1, 1E-8, true},
      {"1E-3 Pa", 0, 2, 1E-3, true},
      {"1E-6 kPa in psia", 1, 0, 1E-6 / 6.894758, true},
      {"0", 0, 0, 0, false},
      {"-1E-6 kPa", 0, 0, -1E-6, false},
  };
  for (const auto& fl : fluids) {
    auto f = Make(fl.Fluid);
    ASSERT_TRUE(f);
    for (const auto& p : pressures) {
      SCOPED_TRACE(std::string(fl.Fluid) + " at " + p.What);
      Settings.UnitSystem.System = p.System;
      Settings.UnitSystem.TempScale = 1;
      Settings.UnitSystem.PressureUnit = p.PressureUnit;
      const double T = p.System == 0 ? 300 : 540;  // K or R
      int32_t err = 0;
      const Extended v = CallSlot(*f, slotVolume, kT, T, kP, p.P, err);
      if (!p.Passes) {
        EXPECT_EQ(err, msgPressureOutOfRange);
        EXPECT_EQ(kov::Run.MessageParams[1].rfind("0 < P [kPa] < ", 0), 0u) << kov::Run.MessageParams[1];
        CallSlot(*f, slotEnthalpy, kT, T, kP, p.P, err);
        EXPECT_EQ(err, msgPressureOutOfRange);
        continue;
      }
      ASSERT_EQ(err, 0);
      // English volumes in ft^3/lbm, by the property layer's 0.06242797.
      const Extended vSI = p.System == 0 ? v : v * 0.06242797L;
      // In psia the pressure is 1E-6 kPa to the rounding of 6.894758.
      EXPECT_NEAR(static_cast<double>(vSI / fl.V), 1, 1e-9);
    }
    UseKelvinKpaKjUnits();
  }
}

// Every equation-of-state fluid shares that lower end, in every property
// that takes a pressure: 5E-7 kPa is refused with 140 at a temperature in
// the fluid's range.
TEST_F(RangeEndsInUserUnitsTest, EveryEquationOfStateFluidRefusesAPressureBelowOneMillipascal) {
  int fluids = 0;
  for (int32_t i = 1; i <= BuiltinFluidCount; ++i) {
    if (BuiltinFluidRows[i].Kind != FluidKindHelmholtz) continue;
    const std::string name = BuiltinFluidRows[i].Name;
    SCOPED_TRACE(name);
    auto f = CreateFluidObject(i);
    // (The blends the table lists without data have no object of the kind.)
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    if (!hf || !hf->DataOK) continue;
    ++fluids;
    const Extended T = std::clamp(Extended(300), hf->TMin, hf->TMax);
    int32_t err = 0;
    for (int slot : {slotEnthalpy, slotVolume, slotQuality, slotSpecHeat, slotSoundSpeed, slotFugacity}) {
      CallSlot(*f, slot, kT, T, kP, 5E-7L, err);
      EXPECT_EQ(err, msgPressureOutOfRange) << "slot " << slot;
    }
    // (A pseudo-pure fluid has no one saturation temperature: T_sat is not
    // applicable to it.)
    if (!hf->IsPseudoPure) {
      CallSlot(*f, slotTSat, kP, 5E-7L, 0, 0, err);
      EXPECT_EQ(err, msgPressureOutOfRange) << "T_sat";
    }
    CallSlot(*f, slotEnthalpy, kP, 5E-7L, kX, 0.5L, err);
    EXPECT_EQ(err, msgPressureOutOfRange) << "(P, x)";
  }
  EXPECT_GT(fluids, 40);
}

// The lower end is the given pressure's: a state the equation finds below
// it is answered. Propane's saturation pressure at 87.1896 K is
// 3.355651435E-7 kPa (its vapour 2.041173083E-8 kg/m^3), from the
// equation's own phase equilibrium in tools/helmholtz-reference.py; the wet
// state's (h, s) gives it back, and only the same pressure typed in is
// refused.
TEST_F(RangeEndsInUserUnitsTest, AStateFoundBelowOneMillipascalIsAnswered) {
  auto f = Make("Propane");
  ASSERT_TRUE(f);
  const Extended T = 87.1896L, Psat = 3.355651435E-7L, vV = 1 / 2.041173083E-8L;
  int32_t err = 0;
  const Extended P = CallSlot(*f, slotPressure, kT, T, kX, 0.5L, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(P / Psat), 1, 1e-8);
  EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotVolume, kT, T, kX, 1, err) / vV), 1, 1e-8);
  ASSERT_EQ(err, 0);
  const Extended h = CallSlot(*f, slotEnthalpy, kT, T, kX, 0.5L, err);
  const Extended s = CallSlot(*f, slotEntropy, kT, T, kX, 0.5L, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotTemperature, kH, h, kS, s, err)), static_cast<double>(T), 1e-6);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotPressure, kH, h, kS, s, err) / Psat), 1, 1e-6);
  EXPECT_EQ(err, 0);
  CallSlot(*f, slotEnthalpy, kT, T + 1, kP, Psat, err);
  EXPECT_EQ(err, msgPressureOutOfRange);
}

}  // namespace
}  // namespace kov
