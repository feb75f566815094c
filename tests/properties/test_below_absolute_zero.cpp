// A property call whose temperature, once converted from the user's scale,
// is at or below absolute zero gets the property's own message: "The
// absolute temperature supplied to this property function is negative."
// (143), or the fluid's range message (137) where it has a stated range,
// never the message of the arithmetic that such a temperature would fail in
// (a logarithm, a root, a division), and never a value.
#include <gtest/gtest.h>

#include <string>

#include "app/BatchSolve.h"

namespace kov {
namespace {

class BelowAbsoluteZeroTest : public ::testing::Test {
 protected:
  void SetUp() override { StartBatchEngine(FindDataFolder("")); }
  void TearDown() override { StartBatchEngine(FindDataFolder("")); }
};

TEST_F(BelowAbsoluteZeroTest, EveryFluidFamilyGivesItsRangeMessage) {
  // -300 C is -26.85 K and -500 F is -22.4 K (T_K = (T_F + 459.67)/1.8);
  // -273.15 C and 0 K are absolute zero itself.
  const std::string si = "$UnitSystem SI C kPa kJ mass deg\n";
  const std::string eng = "$UnitSystem Eng F psia Btu mass deg\n";
  const std::string kelvin = "$UnitSystem SI K kPa kJ mass deg\n";
  struct Case {
    std::string units;
    const char* call;
    int message;
  } cases[] = {
      // Water and Steam (the same routines under four names).
      {si, "enthalpy(Water, T=-300, P=100)", 143},
      {eng, "enthalpy(Water, T=-500, P=100)", 143},
      {si, "enthalpy(Steam, T=-300, x=0.5)", 143},
      {si, "enthalpy(Steam_NBS, T=-300, P=100)", 143},
      {si, "enthalpy(R718, T=-300, P=100)", 143},
      {si, "volume(Water, T=-300, P=100)", 143},
      {eng, "entropy(Steam, T=-500, v=1)", 143},
      {si, "P_sat(Water, T=-300)", 143},
      {si, "viscosity(Water, T=-300, P=100)", 143},
      {eng, "conductivity(Steam, T=-500, P=100)", 143},
      {si, "cp(Water, T=-300, P=100)", 143},
      {si, "enthalpy(Water, T=-273.15, P=100)", 143},
      {kelvin, "enthalpy(Water, T=0, P=100)", 143},
      // The ideal gases, air and the species.
      {si, "enthalpy(Air, T=-300)", 143},
      {si, "entropy(Air, T=-300, P=100)", 143},
      {eng, "entropy(Air, T=-500, P=100)", 143},
      {si, "entropy(CO2, T=-300, P=100)", 143},
      {si, "volume(N2, T=-300, P=100)", 143},
      {si, "pressure(Air, T=-300, v=1)", 143},
      {si, "cp(Air, T=-300)", 143},
      {si, "viscosity(Air, T=-300)", 143},
      {eng, "conductivity(N2, T=-500)", 143},
      {kelvin, "entropy(Air, T=0, P=100)", 143},
      // Moist air and the "_mh" family (already so).
      {si, "enthalpy(AirH2O, T=-300, P=100, R=0.5)", 143},
      {eng, "enthalpy(AirH2O, T=70, P=14.7, D=-500)", 143},
      {si, "enthalpy(R12, T=-300, P=100)", 143},
      {eng, "enthalpy(R22_mh, T=-500, x=0.5)", 143},
      // Fluids with a stated range say it (already so).
      {si, "enthalpy(Air_ha, T=-300, P=100)", 137},
      {si, "enthalpy(Nitrogen, T=-300, P=100)", 137},
      {eng, "enthalpy(R134a, T=-500, x=0.5)", 137},
      {si, "enthalpy(Steam_IAPWS, T=-300, P=100)", 137},
  };
  for (const Case& c : cases) {
    const TBatchResult r = SolveEquationsText(c.units + "h = " + c.call + "\n", false);
    EXPECT_EQ(r.ExitCode, 1) << c.call << ": " << r.Output;
    EXPECT_EQ(r.MessageNumber, c.message) << c.call << ": " << r.ErrorOutput;
  }
}

// A temperature just above absolute zero is no error of the conversion: a
// fluid without a stated range answers it.
TEST_F(BelowAbsoluteZeroTest, JustAboveAbsoluteZeroIsAState) {
  const TBatchResult r = SolveEquationsText("$UnitSystem SI K kPa kJ mass deg\nh = enthalpy(Air, T=1)\n", false);
  EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
}

}  // namespace
}  // namespace kov
