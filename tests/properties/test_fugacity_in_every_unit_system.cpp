// The fugacity of a state is one pressure whatever units the user works in:
// f = P0 exp(((h - h0)/T - (s - s0))/R) needs h, s, T and R in one
// consistent set. In English units the property layer's factors of h
// (2.326 kJ/kg per Btu/lb) and s (4.18689 kJ/kg-K per Btu/lb-R) are not one
// set with the Rankine scale (2.326 x 1.8 = 4.1868), and the older real
// fluids' SI factors are not one set with the kelvin scale: the fugacity
// came out 1.4E-4 (equation-of-state fluids), 5E-6 (water, 1984) and 1E-6
// (the "_mh" family) off between the systems.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "core/Settings.h"

namespace kov {
namespace {

class FugacityInEveryUnitSystemTest : public FluidCallTest {
 protected:
  // The fugacity in kPa of (T in K, P in kPa) asked in the unit system
  // (English: F and psia by the property layer's 6.894758; SI: C, kPa, J or
  // kJ), on the mass or molar basis.
  Extended FugacityKpa(TFluid& F, Extended TK, Extended PkPa, bool English, bool Molar, bool Joules) {
    Settings.UnitSystem.System = English ? 1 : 0;
    Settings.UnitSystem.TempScale = 0;
    Settings.UnitSystem.PressureUnit = 0;
    Settings.UnitSystem.EnergyUnit = Joules ? 0 : 1;
    Settings.UnitSystem.Basis = Molar ? 1 : 0;
    const Extended T = English ? TK * 1.8L - 459.67L : TK - 273.15L;
    const Extended P = English ? PkPa / 6.894758L : PkPa;
    int32_t err = 0;
    const Extended f = CallSlot(F, slotFugacity, kT, T, kP, P, err);
    UseKelvinKpaKjUnits();
    EXPECT_EQ(err, 0);
    return English ? f * 6.894758L : f;
  }
};

TEST_F(FugacityInEveryUnitSystemTest, OnePressureInEverySystem) {
  // Propane's compressed liquid at 300 K and 1000 kPa: 844.449315 kPa from
  // its equation (Miyamoto and Watanabe, 2000) evaluated by
  // tools/helmholtz-reference.py (the program's constants differ from the
  // file's in the seventh digit).
  auto propane = Make("Propane");
  ASSERT_TRUE(propane);
  for (int i = 0; i < 8; ++i) {
    const bool english = i & 1, molar = i & 2, joules = (i & 4) && !english;
    SCOPED_TRACE("Propane english " + std::to_string(english) + " molar " + std::to_string(molar));
    EXPECT_NEAR(static_cast<double>(FugacityKpa(*propane, 300, 1000, english, molar, joules) / 844.449315410603L), 1,
                1e-6);
  }
  // Water (1984), water (IAPWS-95) and two of the "_mh" family at 473.15 K
  // and 1000 kPa: the same pressure in SI and in English units, to the
  // rounding of the typed pressure in psia (the "_mh" family, whose states
  // are solved in English units, to a few parts in 1E9).
  for (const char* name : {"Steam", "Steam_IAPWS", "R134a_mh", "R410A"}) {
    auto f = Make(name);
    ASSERT_TRUE(f);
    const Extended si = FugacityKpa(*f, 473.15L, 1000, false, false, false);
    for (int i = 1; i < 8; ++i) {
      const bool english = i & 1, molar = i & 2, joules = (i & 4) && !english;
      SCOPED_TRACE(std::string(name) + " english " + std::to_string(english) + " molar " + std::to_string(molar));
      EXPECT_NEAR(static_cast<double>(FugacityKpa(*f, 473.15L, 1000, english, molar, joules) / si), 1, 1e-8);
    }
  }
}

}  // namespace
}  // namespace kov
