// Conversion of property values between the user's units and the internal
// units of the property routines, checked against hand conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/PropertyUnits.h"
#include "core/Globals.h"
#include "core/RunState.h"
#include "core/Settings.h"

namespace {

using kov::Extended;

// Sets global unit settings, sends numbers through the property conversion routines and compares
// the results with hand-worked values. The routines take their units from kov::Settings and report
// errors in kov::Run, so the fixture puts that shared state in order around each test. Units must
// run before a conversion, because the wrappers ToSI, FromSI, ToEng and FromEng carry no unit
// choice of their own. Table tests check single directions, round-trip tests feed an input
// conversion into its matching output, and the last test checks the unit names.
class PropConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = kov::Settings.UnitSystem;
    kov::Run.ErrorCode = 0;
    kov::Settings.PropertyUnitConversion = 1;
  }
  // Only the unit system is restored to what it was; the error code and the switch go to the fixed
  // values 0 and 1. Tests may therefore end with the switch at 0, as EnglishInternalUnits does,
  // without affecting the next one.
  void TearDown() override {
    kov::Settings.UnitSystem = saved_;
    kov::Run.ErrorCode = 0;
    kov::Settings.PropertyUnitConversion = 1;
  }
  // system 0 SI / 1 English; temp 0 C,F / 1 K,R; pressure field; energy 0 J / 1 kJ; basis 0 mass / 1 molar
  static void Units(int system, int temp, int pressure, int energy, int basis = 0) {
    // All five fields are written on each call, so nothing carries over from an earlier table row;
    // a call that omits basis goes back to mass.
    kov::Settings.UnitSystem.System = static_cast<uint8_t>(system);
    kov::Settings.UnitSystem.TempScale = static_cast<uint8_t>(temp);
    kov::Settings.UnitSystem.PressureUnit = static_cast<uint8_t>(pressure);
    kov::Settings.UnitSystem.EnergyUnit = static_cast<uint8_t>(energy);
    kov::Settings.UnitSystem.Basis = static_cast<uint8_t>(basis);
  }
  // The routine changes its argument in place. x is a copy here, so callers can pass literals and
  // table fields and get the converted value back.
  static Extended ToSI(int code, Extended x) {
    kov::ConvertInputToSI(code, x);
    return x;
  }
  static Extended FromSI(int code, Extended x) {
    kov::ConvertOutputFromSI(code, x);
    return x;
  }
  // m is the molar mass, which matters for the molar basis; calls on the mass basis leave it at 1.
  static Extended ToEng(int code, Extended x, Extended m = 1) {
    kov::ConvertInputToEng(code, x, m);
    return x;
  }
  static Extended FromEng(int code, Extended x, Extended m = 1) {
    kov::ConvertOutputFromEng(code, x, m);
    return x;
  }

 private:
  kov::TUnitSystem saved_;
};

// There is no basis field, so rows of this type run on the mass basis. The tolerance is absolute,
// and 0 demands equality once both sides are rounded to double.
struct TCase {
  int system, temp, pressure, energy;
  int code;
  Extended in, expected;
  double tolerance;
  const char* why;
};

// Internal SI -> user units, hand values from the definitions of the units.
TEST_F(PropConvertTest, OutputFromSITable) {
  // The first two rows separate the true value from the program's: 100 / 6.894758 is about 1.5E-6
  // below 14.503773773, hence the tolerance of 2E-6, while the second row pins the factor itself.
  // Temperatures also shift: 300 K is 26.85 C, and 26.85 x 1.8 + 32 = 80.33 F, but in R it is just
  // 300 x 1.8 = 540.
  const TCase cases[] = {
      {1, 0, 0, 1, 2, 100, 14.503773773L, 2e-6, "100 kPa in psia (factor 6.894758 used, true 6.8947573)"},
      {1, 0, 0, 1, 2, 100, 100 / 6.894758L, 1e-15, "psia with the program's factor"},
      {1, 0, 1, 1, 2, 101.325L, 1, 1e-15, "1 atm"},
      {0, 0, 1, 1, 2, 250, 2.5L, 1e-15, "kPa -> bar"},
      {0, 0, 2, 1, 2, 1.5L, 1500, 1e-15, "kPa -> Pa"},
      {0, 0, 3, 1, 2, 1500, 1.5L, 1e-15, "kPa -> MPa"},
      {1, 0, 0, 1, 1, 300, 80.33L, 1e-13, "300 K in F"},
      {1, 1, 0, 1, 1, 300, 540, 1e-13, "300 K in R"},
      {0, 0, 0, 1, 1, 300, 26.85L, 1e-13, "300 K in C"},
      {0, 1, 0, 1, 1, 300, 300, 0, "K stays"},
      {1, 0, 0, 1, 11, 273.15L, 32, 1e-13, "wet bulb: 0 C is 32 F"},
      {1, 0, 0, 1, 3, 1, 0.429922614L, 1e-9, "1 kJ/kg in Btu/lb_m"},
      {0, 0, 0, 0, 3, 1, 1000, 0, "kJ/kg -> J/kg"},
      {0, 0, 0, 0, 5, 1.005L, 1005, 1e-12, "kJ/kg-K -> J/kg-K"},
      {0, 0, 0, 0, 8, 1.005L, 1005, 1e-12, "a specific heat with J comes back in J/kg-K"},
      {0, 0, 0, 1, 8, 1.005L, 1.005L, 0, "specific heat with kJ stays"},
      {1, 0, 0, 1, 8, 4.18689L, 1, 1e-15, "1 Btu/lb_m-R"},
      {1, 0, 0, 1, 5, 1, 0.238840762L, 1e-9, "1 kJ/kg-K in Btu/lb_m-R"},
      {1, 0, 0, 1, 6, 1, 16.018461L, 1e-6, "1 m^3/kg in ft^3/lb_m"},
      {1, 0, 0, 1, 15, 16.018461L, 1, 1e-7, "16.018 kg/m^3 is 1 lb_m/ft^3"},
      {1, 0, 0, 1, 16, 14.593904L, 1, 1e-7, "14.5939 N/m is 1 lb_f/ft"},
      {1, 0, 0, 1, 18, 0.3048L, 1, 1e-15, "0.3048 m/s is 1 ft/s"},
      {1, 0, 0, 1, 9, 1, 2419.1L, 1e-12, "1 kg/m-s in lb_m/ft-hr"},
      {1, 0, 0, 1, 10, 1, 0.57782L, 1e-15, "1 W/m-K in Btu/hr-ft-R"},
      {0, 0, 0, 1, 9, 1, 1, 0, "viscosity stays in SI"},
      {1, 0, 0, 1, 7, 0.5L, 0.5L, 0, "quality has no units"},
      {1, 0, 0, 1, 17, 28.97L, 28.97L, 0, "molar mass is the same number"},
  };
  for (const auto& c : cases) {
    Units(c.system, c.temp, c.pressure, c.energy);
    EXPECT_NEAR(static_cast<double>(FromSI(c.code, c.in)), static_cast<double>(c.expected), c.tolerance) << c.why;
  }
}

TEST_F(PropConvertTest, InputToSITable) {
  // The psia row multiplies the true 14.503773773 by 6.894758 and gets about 100.00001, so it
  // needs 2E-5. Code 9 comes back unchanged even in English units, although the output direction
  // does convert it.
  const TCase cases[] = {
      {0, 0, 0, 1, 1, 25, 298.15L, 1e-13, "25 C"},
      {1, 0, 0, 1, 1, 32, 273.15L, 1e-13, "32 F"},
      {1, 1, 0, 1, 1, 540, 300, 1e-13, "540 R"},
      {1, 0, 0, 1, 2, 14.503773773L, 100, 2e-5, "psia"},
      {1, 0, 1, 1, 2, 1, 101.325L, 1e-13, "atm"},
      {0, 0, 1, 1, 2, 1, 100, 0, "bar"},
      {0, 0, 2, 1, 2, 1000, 1, 1e-15, "Pa"},
      {0, 0, 3, 1, 2, 1, 1000, 0, "MPa"},
      {1, 0, 0, 1, 3, 1, 2.326L, 1e-15, "Btu/lb_m"},
      {0, 0, 0, 0, 4, 2500, 2.5L, 1e-15, "J/kg"},
      {0, 0, 0, 0, 5, 1005, 1.005L, 1e-15, "J/kg-K"},
      {1, 0, 0, 1, 6, 1, 0.06242797L, 1e-15, "ft^3/lb_m"},
      {1, 0, 0, 1, 15, 1, 16.018461L, 1e-6, "lb_m/ft^3"},
      {1, 0, 0, 1, 16, 1, 14.593904L, 1e-6, "lb_f/ft"},
      {1, 0, 0, 1, 18, 1, 0.3048L, 1e-15, "ft/s"},
      {1, 0, 0, 1, 9, 7, 7, 0, "viscosity is never an input"},
  };
  for (const auto& c : cases) {
    Units(c.system, c.temp, c.pressure, c.energy);
    EXPECT_NEAR(static_cast<double>(ToSI(c.code, c.in)), static_cast<double>(c.expected), c.tolerance) << c.why;
  }
  // The SI pair acts only while PropertyUnitConversion is 1, and only for codes 0..18.
  Units(0, 0, 0, 1);
  // With the switch off, 25 C stays 25 instead of becoming 298.15, and 300 K stays 300 instead of
  // 26.85.
  kov::Settings.PropertyUnitConversion = 0;
  EXPECT_EQ(ToSI(1, 25), 25);
  EXPECT_EQ(FromSI(1, 300), 300);
  // The switch must be on again here; otherwise codes 19 and -1 would stay unchanged because of
  // the switch and prove nothing about the code range.
  kov::Settings.PropertyUnitConversion = 1;
  EXPECT_EQ(ToSI(19, 25), 25);
  EXPECT_EQ(ToSI(-1, 25), 25);
}

// Every input code comes back through the matching output in every unit
// system: the two directions use the same factors.
TEST_F(PropConvertTest, SIRoundTrips) {
  // Pressure fields 2 and 3 (Pa and MPa) are tried in SI only. Code 9 is left out of the list
  // because its input direction does nothing while its English output multiplies by 2419.1, so it
  // cannot round trip.
  for (int system = 0; system <= 1; ++system)
    for (int temp = 0; temp <= 1; ++temp)
      for (int pressure = 0; pressure <= (system ? 1 : 3); ++pressure)
        for (int energy = 0; energy <= 1; ++energy)
          for (int code : {1, 2, 3, 4, 5, 6, 8, 11, 12, 15, 16, 18}) {
            Units(system, temp, pressure, energy);
            const Extended x = 123.456L;
            // Dividing by x makes the tolerance relative, so one limit suits all codes.
            EXPECT_NEAR(static_cast<double>(FromSI(code, ToSI(code, x)) / x), 1.0, 1e-15)
                << "code " << code << " system " << system << " temp " << temp << " p " << pressure
                << " energy " << energy;
          }
}

TEST_F(PropConvertTest, EnglishInternalUnits) {
  // SI, kPa: 100 kPa is 14.5084 psia with the routines' factor, and back.
  Units(0, 0, 0, 1);
  EXPECT_NEAR(static_cast<double>(ToEng(2, 100)), 14.5084, 1e-13);
  EXPECT_NEAR(static_cast<double>(FromEng(2, 14.5084L)), 100, 1e-12);
  // 25 x 1.8 + 32 = 77 F, and 77 + 459.67 = 536.67 R.
  EXPECT_NEAR(static_cast<double>(ToEng(1, 25)), 536.67, 1e-12) << "25 C = 536.67 R";
  EXPECT_NEAR(static_cast<double>(ToEng(-1, 25)), 77, 1e-12) << "25 C = 77 F";
  EXPECT_NEAR(static_cast<double>(ToEng(3, 2.326L)), 2.326 * 0.42992, 1e-14);
  // English, F, psia.
  Units(1, 0, 0, 1);
  EXPECT_NEAR(static_cast<double>(ToEng(1, 32)), 491.67, 1e-12);
  // The user's unit is already F, so the value must pass through untouched and exact equality is
  // right.
  EXPECT_EQ(ToEng(-1, 32), 32);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // -500 + 459.67 = -40.33 R: the error is recorded, but the caller still gets the converted
  // number.
  const Extended cold = ToEng(1, -500);
  EXPECT_NEAR(static_cast<double>(cold), -40.33, 1e-12) << "still converted";
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgNegativeAbsoluteTemperature);
  // Without this reset the next check would pass on the code left by the previous conversion.
  kov::Run.ErrorCode = 0;
  ToEng(-1, -460);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgNegativeAbsoluteTemperature) << "below -459.67 F";
  kov::Run.ErrorCode = 0;
  ToEng(2, -1);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgNegativeAbsolutePressure);
  // Any nonzero code would do; it shows that the first error is kept and a later one does not
  // overwrite it.
  kov::Run.ErrorCode = 58;
  ToEng(2, -1);
  EXPECT_EQ(kov::Run.ErrorCode, 58) << "a pending error stays";
  kov::Run.ErrorCode = 0;
  // English atm.
  Units(1, 0, 1, 1);
  EXPECT_NEAR(static_cast<double>(ToEng(2, 1)), 14.697, 1e-13);
  // SI, J, molar, M = 18.015: 1 Btu/lb_m is 18.015 / 0.42992 x 1000 J/kmol.
  Units(0, 0, 0, 0, 1);
  // The factors are Btu/lb_m per kJ/kg, so going out divides by them: 18.015 / 0.42992 is about
  // 41.903 kJ/kmol, or 41903 J/kmol.
  EXPECT_NEAR(static_cast<double>(FromEng(3, 1, 18.015L)), 18.015 / 0.42992 * 1000, 1e-9);
  EXPECT_NEAR(static_cast<double>(FromEng(5, 1, 18.015L)), 18.015 / 0.238846 * 1000, 1e-9);
  EXPECT_NEAR(static_cast<double>(FromEng(8, 1, 18.015L)), 18.015 / 0.238846 * 1000, 1e-9)
      << "a specific heat converts like an entropy";
  // Viscosity and conductivity: the sign says which internal unit the value has.
  Units(0, 0, 0, 1);
  // A negative code marks a value held in English units, a positive one a value held in SI. In SI,
  // -9 therefore divides 2419.1 down to 1 and 9 changes nothing; in English units below the roles
  // swap.
  EXPECT_NEAR(static_cast<double>(FromEng(-9, 2419.1L)), 1, 1e-15);
  EXPECT_EQ(FromEng(9, 1), 1);
  EXPECT_NEAR(static_cast<double>(FromEng(-10, 0.5778L)), 1, 1e-15);
  Units(1, 0, 0, 1);
  EXPECT_NEAR(static_cast<double>(FromEng(9, 1)), 2419.1, 1e-12);
  EXPECT_EQ(FromEng(-9, 1), 1);
  EXPECT_NEAR(static_cast<double>(FromEng(10, 1)), 0.5778, 1e-15);
  // The English pair works whatever PropertyUnitConversion holds.
  kov::Settings.PropertyUnitConversion = 0;
  // K is chosen so that the result is plainly 300 x 1.8 = 540; an inactive conversion would return
  // 300.
  Units(0, 1, 0, 1);
  EXPECT_NEAR(static_cast<double>(ToEng(1, 300)), 540, 1e-12);
}

TEST_F(PropConvertTest, EnglishRoundTrips) {
  for (int system = 0; system <= 1; ++system)
    for (int temp = 0; temp <= 1; ++temp)
      for (int pressure = 0; pressure <= (system ? 1 : 3); ++pressure)
        for (int energy = 0; energy <= 1; ++energy)
          for (int basis = 0; basis <= 1; ++basis)
            for (int code : {1, -1, 2, 3, 4, 5, 6, 8, 18}) {
              Units(system, temp, pressure, energy, basis);
              kov::Run.ErrorCode = 0;
              const Extended x = 523.25L;
              // Both directions must get the same molar mass, since on the molar basis it enters
              // the factor and cancels only when equal.
              EXPECT_NEAR(static_cast<double>(FromEng(code, ToEng(code, x, 44.01L), 44.01L) / x), 1.0, 1e-15)
                  << "code " << code << " system " << system << " temp " << temp << " p " << pressure;
            }
}

TEST_F(PropConvertTest, UnitTexts) {
  struct TText {
    int system, temp, pressure, energy, basis, code;
    const char* text;
  };
  // Codes 7 and 14 give "-" for a quantity without units, while 0, 8 and 19 give an empty text,
  // even though code 8 does have conversions.
  const TText cases[] = {
      {0, 0, 0, 1, 0, 1, "C"},          {0, 1, 0, 1, 0, 11, "K"},        {1, 0, 0, 1, 0, 12, "F"},
      {1, 1, 0, 1, 1, 1, "R"},          {0, 0, 0, 1, 0, 2, "kPa"},       {0, 0, 1, 1, 0, 2, "bar"},
      {0, 0, 2, 1, 0, 2, "Pa"},         {0, 0, 3, 1, 0, 2, "MPa"},       {1, 0, 0, 1, 0, 2, "psia"},
      {1, 0, 1, 1, 0, 2, "atm"},        {0, 0, 0, 1, 0, 3, "kJ/kg"},     {0, 0, 0, 0, 1, 4, "J/kmol"},
      {1, 0, 0, 1, 0, 3, "Btu/lb_m"},   {1, 0, 0, 1, 1, 4, "Btu/lbmol"}, {0, 0, 0, 1, 0, 5, "kJ/kg-K"},
      {0, 0, 0, 0, 1, 5, "J/kmol-K"},   {1, 0, 0, 1, 1, 5, "Btu/lbmol-R"}, {0, 0, 0, 1, 1, 6, "m^3/kmol"},
      {1, 0, 0, 1, 0, 6, "ft^3/lb_m"},  {0, 0, 0, 1, 0, 7, "-"},         {1, 0, 0, 1, 1, 14, "-"},
      {1, 0, 0, 1, 0, 9, "lb_m/ft-hr"}, {0, 0, 0, 1, 0, 10, "W/m-K"},    {1, 0, 0, 1, 1, 15, "lbmol/ft^3"},
      {0, 0, 0, 1, 1, 15, "kmol/m^3"},  {1, 0, 0, 1, 0, 16, "lb_f/ft"},  {1, 0, 0, 1, 0, 17, "lb_m/lbmol"},
      {0, 0, 0, 1, 0, 18, "m/s"},       {0, 0, 0, 1, 0, 0, ""},          {0, 0, 0, 1, 0, 8, ""},
      {0, 0, 0, 1, 0, 19, ""},
  };
  for (const auto& c : cases) {
    Units(c.system, c.temp, c.pressure, c.energy, c.basis);
    // Starting from a non-empty text proves that the routine clears it; an untouched empty string
    // would let the rows expecting "" pass by themselves.
    std::string text = "junk";
    kov::UnitTextOfQuantity(c.code, text);
    EXPECT_EQ(text, c.text) << "code " << c.code;
  }
}

}  // namespace
