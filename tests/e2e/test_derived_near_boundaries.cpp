// End to end: cp, cv and the speed of sound of states next to a boundary of
// their phase (the saturation line, the melting line, the lowest temperature,
// the highest pressure), with the factory units (SI, C, kPa, kJ, mass), and
// the messages of derived properties refused for their inputs.
//
// References, none from this program: the equation-of-state fluids from
// tools/helmholtz-reference.py (run on the shared fluid files: Water.json for
// IAPWS-95, R134a.json, and the program's methanol equation in
// tools/helmholtz-reference-extra/Methanol-printed-ideal.json); the
// 1984 water formulation against IAPWS-95 at the same state (the two agree
// within about 0.5 % in cv and in the speed of sound there).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "E2eSupport.h"

namespace {

using kovtest::NumericValues;
using kovtest::SolveFresh;

struct TCase {
  const char* Call;   // the right-hand side
  double Expected;    // the independent value
  double RelTol;      // relative tolerance
  const char* Why;
};

// Each state lies within a step of the difference quotients the derived
// properties used to take over neighbouring states, on one side of a
// boundary that the step crossed (the values the program gave in brackets).
const TCase Cases[] = {
    // Steam 0.03 K above saturation: the pressure step reached the liquid (2,705,327).
    {"SoundSpeed(Steam_IAPWS, T=100, P=101.325)", 472.20, 1e-3, "vapour next to saturation"},
    {"Cp(Steam_IAPWS, T=100, P=101.325)", 2.07982, 1e-3, "vapour next to saturation"},
    {"Cv(Steam_IAPWS, T=100, P=101.325)", 1.55568, 1e-3, "vapour next to saturation"},
    {"SoundSpeed(Steam, T=100, P=101.3)", 472.20, 5e-3, "1984 vapour next to saturation (2,707,857)"},
    // (The 1984 surface's vapour cp lies 1.3 to 1.7 % below IAPWS-95 from 100 to
    // 105 C, away from saturation as well.)
    {"Cp(Steam, T=100, P=101.3)", 2.0798, 2.5e-2, "1984 vapour next to saturation"},
    // Methanol at its saturation pressure, on the vapour side (481,053).
    {"SoundSpeed(Methanol, T=71.155, P=128.387)", 311.908, 3e-3, "methanol vapour at saturation"},
    // Water at 0.01 C: the temperature step of cv reached ice (9552 and 29.5),
    // and for IAPWS-95 went below the lowest temperature (error 137).
    {"Cv(Steam, T=0.01, P=101.325)", 4.21696, 5e-3, "1984 liquid next to the melting line"},
    {"SoundSpeed(Steam, T=0.01, P=101.325)", 1402.43, 5e-3, "1984 liquid next to the melting line"},
    {"Cp(Steam, T=0.01, P=101.325)", 4.21941, 5e-3, "1984 liquid next to the melting line"},
    {"SoundSpeed(Steam_IAPWS, T=0.01, P=101.325)", 1402.43, 1e-3, "liquid at the lowest temperature"},
    {"Cv(Steam_IAPWS, T=0.01, P=101.325)", 4.21696, 1e-3, "liquid at the lowest temperature"},
    // Ice: the step at constant volume left the ice (3.13). Ice's cp at -10 C
    // is 2.00 to 2.03 kJ/kg-K (IAPWS 2006 ice Ih) and its cv about 0.06 less;
    // the 1984 substance takes cv of ice at constant pressure.
    {"Cv(Ice, T=-10, P=101.325)", 1.97, 6e-2, "ice below the melting line"},
    // The highest pressure: the step's range error was cleared and the
    // state's own volume taken as the neighbour's (3849.6 and 1051.5).
    {"SoundSpeed(Steam_IAPWS, T=100, P=1000000)", 2722.03, 1e-3, "liquid at the highest pressure"},
    {"SoundSpeed(R134a, T=100, P=70000)", 743.496, 1e-3, "liquid at the highest pressure"},
    {"Cp(R134a, T=100, P=70000)", 1.31842, 1e-3, "liquid at the highest pressure"},
};

TEST(DerivedPropertiesE2E, StatesNextToABoundaryKeepTheirOwnPhase) {
  for (const TCase& c : Cases) {
    const auto r = SolveFresh(std::string("y = ") + c.Call + "\n");
    EXPECT_EQ(r.ExitCode, 0) << c.Call << "\n" << r.ErrorOutput;
    const auto v = NumericValues(r.Output);
    if (v.count("y")) {
      EXPECT_NEAR(static_cast<double>(v.at("y")), c.Expected, c.RelTol * c.Expected) << c.Call << ": " << c.Why;
    }
  }
}

// A derived property refused for its inputs says what the inputs' own
// refusal says: the range of the input, or the inputs by their names.
TEST(DerivedPropertiesE2E, RefusalsNameTheRangeAndTheInputs) {
  struct TRefusal {
    const char* Text;
    int Number;
    const char* Says;
    const char* Never;
  } const refusals[] = {
      {"c = Cv(Steam_IAPWS, T=-5, P=100)", 137, "The allowable range is 273.1 < T [K] < 5000.", "range is Cv"},
      {"c = SoundSpeed(Steam_IAPWS, T=-5, P=100)", 137, "The allowable range is 273.1 < T [K] < 5000.",
       "range is SoundSpeed"},
      // 1E7 kPa is far above R12's limit of 5969 psia, and no state is
      // found there: the range is named. (Between the limit and where the
      // search fails, the state is given with a warning.)
      {"c = Cv(R12, T=150.482, P=1e7)", 140, "The allowable range is 0 to 5969 [psia].", "Cv="},
      {"c = SoundSpeed(R12, T=150.482, P=1e7)", 140, "The allowable range is 0 to 5969 [psia].",
       "SoundSpeed="},
      // The two-phase refusal still names the property asked for.
      {"c = Cv(Steam_IAPWS, T=100, x=0.5)", 214, "Cv can not be determined", ""},
      {"c = SoundSpeed(R12, T=20, x=0.5)", 214, "SoundSpeed can not be determined", ""},
      {"c = Cv(Steam, T=100, x=0.5)", 214, "Cv can not be determined", ""},
  };
  for (const TRefusal& c : refusals) {
    const auto r = SolveFresh(c.Text);
    EXPECT_EQ(r.MessageNumber, c.Number) << c.Text << "\n" << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find(c.Says), std::string::npos) << c.Text << "\n" << r.ErrorOutput;
    if (*c.Never) {
      EXPECT_EQ(r.ErrorOutput.find(c.Never), std::string::npos) << c.Text << "\n" << r.ErrorOutput;
    }
  }
}

}  // namespace
