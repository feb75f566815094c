// End to end: water and steam in equations, solved through the batch entry
// with the factory unit system (SI, C, kPa, kJ, mass). Values are checked
// against published steam-table values and against IAPWS-95 states stored by
// tools/make-steam-reference.py (tests/properties/SteamReference.h).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "E2eSupport.h"
#include "properties/SteamReference.h"

namespace {

using kovtest::NumericValues;
using kovtest::SolveFresh;

double Value(const kov::TBatchResult& r, const std::string& name) {
  const auto v = NumericValues(r.Output);
  EXPECT_TRUE(v.count(name)) << name << " missing in\n" << r.Output << r.ErrorOutput;
  return v.count(name) ? static_cast<double>(v.at(name)) : -1e300;
}

TEST(SteamE2E, PublishedSteamTableValues) {
  const auto r = SolveFresh(
      "h = Enthalpy(Steam, T=200, P=1000)\n"       // 2827.9 kJ/kg
      "Ps = P_sat(Water, T=100)\n"                 // 101.32 kPa
      "Ts = T_sat(Steam_NBS, P=101.325)\n"         // 100.00 C (IPTS-68), 99.97 C (ITS-90)
      "hfg = Enthalpy(R718, T=100, x=1) - Enthalpy(R718, T=100, x=0)\n"  // 2257.0 kJ/kg
      "rho = Density(Water, T=25, P=101.325)\n");  // 997.05 kg/m^3
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(Value(r, "h"), 2827.9, 2827.9 * 0.002);
  EXPECT_NEAR(Value(r, "Ps"), 101.32, 0.03);
  EXPECT_NEAR(Value(r, "Ts"), 99.99, 0.03);
  EXPECT_NEAR(Value(r, "hfg"), 2257.0, 2.0);
  EXPECT_NEAR(Value(r, "rho"), 997.05, 0.2);
}

TEST(SteamE2E, StatesAgreeWithIapws95) {
  // Every stored single-phase state below 900 K (the range where the 1984
  // and 1995 formulations agree within 0.2 %), through an equations text.
  std::ostringstream text;
  int n = 0;
  for (const auto& p : steamref::SinglePhase) {
    if (p.T > 900) continue;
    ++n;
    text << "h" << n << " = Enthalpy(Steam, T=" << p.T - 273.15 << ", P=" << p.P << ")\n";
    text << "s" << n << " = Entropy(Steam, T=" << p.T - 273.15 << ", P=" << p.P << ")\n";
    text << "v" << n << " = Volume(Steam, T=" << p.T - 273.15 << ", P=" << p.P << ")\n";
  }
  const auto r = SolveFresh(text.str());
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  n = 0;
  for (const auto& p : steamref::SinglePhase) {
    if (p.T > 900) continue;
    ++n;
    const std::string k = std::to_string(n);
    EXPECT_NEAR(Value(r, "h" + k), p.h, 0.002 * std::fabs(p.h) + 0.1) << p.Region << " " << p.T << " " << p.P;
    EXPECT_NEAR(Value(r, "s" + k), p.s, 0.002 * std::fabs(p.s) + 0.0005) << p.Region << " " << p.T << " " << p.P;
    EXPECT_NEAR(Value(r, "v" + k), p.v, 0.002 * p.v) << p.Region << " " << p.T << " " << p.P;
  }
}

TEST(SteamE2E, SolvesForAnInputOfTheStateFunctions) {
  // Newton iterates on T1 through the steam routines: T1 = 200 C gives
  // h = 2827.9 (the 1984 surface 0.5 kJ/kg less, so T1 lies 0.2 K higher);
  // the turbine expansion keeps s and gives the outlet quality.
  const auto r = SolveFresh(
      "Enthalpy(Steam, T=T1, P=1000) = 2827.9\n"
      "s1 = Entropy(Steam, T=T1, P=1000)\n"
      "x2 = Quality(Steam, P=10, s=s1)\n"
      "h2 = Enthalpy(Steam, P=10, s=s1)\n"
      "T2 = Temperature(Steam, P=10, h=h2)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(Value(r, "T1"), 200, 0.3);
  // At 10 kPa: sf = 0.6493, sg = 8.1502 kJ/kg-K, so x2 = (6.6940 - 0.6493)/7.5009 = 0.8059.
  EXPECT_NEAR(Value(r, "x2"), 0.8059, 0.002);
  EXPECT_NEAR(Value(r, "T2"), 45.81, 0.03);  // Tsat(10 kPa)
}

TEST(SteamE2E, EnglishUnits) {
  // 392 F and 145.04 psia (200 C, 1 MPa): h = 2827.9 kJ/kg = 1215.8 Btu/lb.
  const auto r = SolveFresh(
      "$UNITSYSTEM ENG F PSIA MASS\n"
      "h = Enthalpy(Steam, T=392, P=145.04)\n"
      "Ps = P_sat(Steam, T=212)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(Value(r, "h"), 1215.8, 1215.8 * 0.002);
  EXPECT_NEAR(Value(r, "Ps"), 14.696, 0.005);
}

TEST(SteamE2E, TransportAndOtherPropertiesReachTheirSlots) {
  const auto r = SolveFresh(
      "mu = Viscosity(Water, T=25, P=101.325)\n"       // 890.0E-6 kg/m-s (1985 formulation)
      "k = Conductivity(Water, T=25, P=101.325)\n"     // 0.6072 W/m-K
      "sigma = SurfaceTension(Water, T=25)\n"          // 0.07197 N/m
      "cp = Cp(Water, T=25, P=101.325)\n"              // 4.1813 kJ/kg-K (IAPWS-95)
      "c = SoundSpeed(Steam, T=500, P=100)\n"
      "M = MolarMass(Steam)\n"
      "Tc = T_crit(Steam)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(Value(r, "mu"), 890.0e-6, 1.0e-6);
  EXPECT_NEAR(Value(r, "k"), 0.6072, 0.0005);
  EXPECT_NEAR(Value(r, "sigma"), 0.07197, 0.00005);
  EXPECT_NEAR(Value(r, "cp"), 4.1813, 0.01);
  // Steam at 500 C and 0.1 MPa: IAPWS-95 gives 674.6 m/s.
  EXPECT_NEAR(Value(r, "c"), 674.6, 674.6 * 0.01);
  EXPECT_NEAR(Value(r, "M"), 18.015268, 1e-12);
  EXPECT_NEAR(Value(r, "Tc"), 373.984, 1e-9);
}

TEST(SteamE2E, ErrorsReachTheUserWithTheirTexts) {
  struct TCase {
    const char* Text;
    int Number;
    const char* Words;
  };
  const TCase cases[] = {
      {"h = Enthalpy(Steam, T=25, x=2)", 211, "Quality must be between 0 and 1."},
      {"T = Temperature(Steam, h=100, u=90)", 212,
       "Enthalpy and internal energy are not allowed as independent variables."},
      {"h = Enthalpy(Steam, T=400, x=0.5)", 209, "The temperature or pressure is above the critical point."},
      {"x = Quality(Steam, T=25, h=-50)", 217,
       "Thermodynamic function call did not converge with inputs T=25 C and h=-50 kJ/kg."},
      {"T = T_sat(Steam, T=100)", 213,
       "The T_sat function accepts only pressure as a parameter, in addition to fluid name."},
      {"mu = Viscosity(Steam, T=100, x=0.5)", 214,
       "Viscosity can not be determined for a two-phase state with a quality of 0.5."},
      {"s = SurfaceTension(Water, T=400)", 137, "Temperature is out of range.  The allowable range is 273.15 K < T < 647.09 K."},
  };
  for (const TCase& c : cases) {
    const auto r = SolveFresh(c.Text);
    EXPECT_EQ(r.ExitCode, 1) << c.Text;
    EXPECT_EQ(r.MessageNumber, c.Number) << c.Text << "\n" << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find(c.Words), std::string::npos) << c.Text << "\n" << r.ErrorOutput;
  }
}

}  // namespace
