// End to end: the equation-of-state fluid types of n-pentane, n-heptane,
// n-octane, n-dodecane, sulfur hexafluoride, cyclohexane, toluene, R227ea,
// isopentane, neon, xenon and krypton, through the
// property functions of an equations text in SI units with K, kPa and kJ on
// the mass basis.
//
// Single-phase states are checked against the reference tables that
// tools/helmholtz-reference.py writes from the same published equations with
// an evaluator of its own (tests/data/helmholtz-reference); enthalpy and
// entropy as differences, because each equation has its own zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "core/Settings.h"

#include "E2eSupport.h"
#include "HelmholtzReferenceTable.h"

using namespace kov;

namespace {

using kovtest::Num;
using kovtest::ReadReferenceTable;
using kovtest::TRefRow;

TBatchResult SolveSI(const std::string& text) {
  return kovtest::SolveFresh("$UnitSystem SI Mass K kPa kJ\n" + text);
}

struct TFluidCase {
  const char* Name;   // the fluid-table name
  const char* Table;  // its reference table
  double Tc;
  double RhoTol;      // relative tolerance of the density
  double PSatTol;     // of the saturation pressure from 0.6 Tc up
  double HSTol = 1e-3;  // of the enthalpy and entropy differences
};

// Octane's reducing density (1/0.004261275 = 234.67 kg/m^3) is 0.1 % below
// the publication's 234.90: the liquid densities follow it.
const TFluidCase kFluids[] = {
    {"n-pentane", "n-Pentane-SpanWagner2003", 469.69, 5e-4, 1e-2},
    {"n-heptane", "n-Heptane", 540.13, 5e-4, 5e-3},
    {"n-octane", "n-Octane-SpanWagner2003", 569.32, 1.5e-3, 5e-3},
    {"n-dodecane", "n-Dodecane", 658.1, 5e-4, 5e-3},
    {"Cyclohexane", "Cyclohexane-Penoncello1995", 553.64, 5e-4, 5e-3},
    {"SulfurHexafluoride", "SulfurHexafluoride-SpanWagner2003", 318.7232, 5e-4, 1.5e-2},
    {"Toluene", "Toluene", 591.75, 5e-4, 5e-3},
    {"R227ea", "R227ea-12term", 375.95, 5e-4, 1.5e-2},
    // isopentane's Bender-form coefficients are fitted to the published
    // equation (tools/fit-isopentane-bender.py), its ideal-gas heat capacity
    // is a polynomial of its own: agreement within 1 % (its saturation
    // pressure, the fitted equation's phase equilibrium, within 1.7 %)
    {"Isopentane", "Isopentane", 460.39, 1e-2, 1.7e-2, 1e-2},
    {"Neon", "Neon-Katti1986", 44.49, 5e-4, 5e-3},
    // xenon's and krypton's switched polynomials are fitted to the published
    // equations
    // (tools/fit-switched-polynomial.py)
    {"Xenon", "Xenon", 289.74, 1e-2, 1e-2, 1e-2},
    {"Krypton", "Krypton", 209.433, 1e-2, 1e-2, 1e-2},
};

}  // namespace

TEST(AlkaneFluidsE2E, SinglePhaseStatesAgreeWithTheReferenceTables) {
  for (const TFluidCase& c : kFluids) {
    SCOPED_TRACE(c.Name);
    std::vector<TRefRow> rows;
    for (const TRefRow& r : ReadReferenceTable(c.Table))
      if (r.Kind == "liquid" || r.Kind == "vapor" || r.Kind == "supercritical") rows.push_back(r);
    ASSERT_GT(rows.size(), 20u);
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string args = std::string(c.Name) + ", T=" + Num(rows[i].T) + ", P=" + Num(rows[i].P) + ")";
      const std::string k = std::to_string(i);
      text += "h" + k + " = Enthalpy(" + args + "\n";
      text += "s" + k + " = Entropy(" + args + "\n";
      text += "v" + k + " = Volume(" + args + "\n";
    }
    const TBatchResult r = SolveSI(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    const double h0 = static_cast<double>(v["h0"]), s0 = static_cast<double>(v["s0"]);
    for (size_t i = 0; i < rows.size(); ++i) {
      const TRefRow& row = rows[i];
      SCOPED_TRACE(row.Kind + " T=" + Num(row.T) + " P=" + Num(row.P));
      const std::string k = std::to_string(i);
      const double rho = 1 / static_cast<double>(v["v" + k]);
      EXPECT_NEAR(rho, row.Rho, c.RhoTol * row.Rho);
      const double dh = row.H - rows[0].H, ds = row.S - rows[0].S;
      EXPECT_NEAR(static_cast<double>(v["h" + k]) - h0, dh, c.HSTol * (std::fabs(dh) + row.T));
      EXPECT_NEAR(static_cast<double>(v["s" + k]) - s0, ds, c.HSTol * (std::fabs(ds) + 1));
    }
  }
}

// The pressure of each equation at (Tc, rho_r), as each type quotes it
// (toluene and R227ea a microkelvin above Tc: exactly at Tc their
// saturated-vapour ancillary lies below rho_r, so that the state is the
// saturated liquid with the ancillary's pressure).
TEST(AlkaneFluidsE2E, EachTypeGivesItsCriticalPressure) {
  struct TCase {
    const char* Name;
    double Tc, RhoR, Pc;
  } cases[] = {
      {"n-pentane", 469.69, 232, 3371.6},
      {"n-heptane", 540.13, 2.315323 * 100.202, 2731.1},
      {"n-octane", 569.32, 1 / 0.004261275, 2495.3},
      {"n-dodecane", 658.1, 1.33 * 170.33484, 1817.6},
      {"Cyclohexane", 553.64, 3.2438 * 84.1608, 4075.0},
      {"SulfurHexafluoride", 318.7232, 742.15, 3754.3},
      {"Toluene", 591.750001, 291.99, 4126.5},
      {"R227ea", 375.950001, 3.37 * 170.02886, 2963.9},
      {"Isopentane", 460.39, 3.2709179 * 72.151, 3369.7},
      {"Neon", 44.49, 23.88 * 20.179, 2678.3},
      {"Xenon", 289.740001, 1099, 5840.1},
      {"Krypton", 209.433001, 10.834 * 83.80423, 5511.9},
  };
  std::string text;
  for (size_t i = 0; i < std::size(cases); ++i)
    text += "p" + std::to_string(i) + " = Pressure(" + cases[i].Name + ", T=" + Num(cases[i].Tc) +
            ", v=" + Num(1 / cases[i].RhoR) + ")\n";
  const TBatchResult r = SolveSI(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_NEAR(static_cast<double>(v["p" + std::to_string(i)]), cases[i].Pc, 0.06) << cases[i].Name;
}

// The saturation line is the equation's own phase equilibrium: from 0.6 Tc
// up the reference tables' saturated states (the same equations evaluated
// apart from the program) within the tolerance of each type's constants
// (isopentane's fitted equation 1.6 % from the published one's pressure,
// 1.1 % in density at 0.97 Tc).
TEST(AlkaneFluidsE2E, SaturationIsCloseToThePhaseEquilibrium) {
  for (const TFluidCase& c : kFluids) {
    SCOPED_TRACE(c.Name);
    std::vector<TRefRow> liq, vap;
    for (const TRefRow& r : ReadReferenceTable(c.Table)) {
      if (r.T < 0.6 * c.Tc || r.T > 0.97 * c.Tc) continue;
      if (r.Kind == "satliq") liq.push_back(r);
      if (r.Kind == "satvap") vap.push_back(r);
    }
    ASSERT_GE(liq.size(), 3u);
    ASSERT_EQ(liq.size(), vap.size());
    std::string text;
    for (size_t i = 0; i < liq.size(); ++i) {
      const std::string k = std::to_string(i), t = Num(liq[i].T);
      text += "p" + k + " = P_sat(" + c.Name + ", T=" + t + ")\n";
      text += "vl" + k + " = Volume(" + c.Name + ", T=" + t + ", x=0)\n";
      text += "vv" + k + " = Volume(" + c.Name + ", T=" + t + ", x=1)\n";
    }
    const TBatchResult r = SolveSI(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    for (size_t i = 0; i < liq.size(); ++i) {
      SCOPED_TRACE("T=" + Num(liq[i].T));
      const std::string k = std::to_string(i);
      EXPECT_NEAR(static_cast<double>(v["p" + k]), liq[i].P, c.PSatTol * liq[i].P);
      // (isopentane's fitted equation: 1.1 % at 0.97 Tc)
      EXPECT_NEAR(1 / static_cast<double>(v["vl" + k]), liq[i].Rho, std::max(5e-3, 2 * c.RhoTol) * liq[i].Rho);
      EXPECT_NEAR(1 / static_cast<double>(v["vv" + k]), vap[i].Rho, 5.5e-2 * vap[i].Rho);
    }
  }
}

// Dodecane's own viscosity and conductivity. At 300 K and 100 kPa (liquid,
// 744.36 kg/m^3, the reference table's equation gives 744.4) the
// correlations evaluated by hand give 1.315343 mPa s and
// 0.1348578 W/(m K) (measured: about 1.34 mPa s and 0.138 W/(m K)).
// Saturated states are computed; a two-phase state is error 214 naming the
// property.
TEST(AlkaneFluidsE2E, DodecaneTransport) {
  const TBatchResult r = SolveSI(
      "rho = Density(n-dodecane, T=300, P=100)\n"
      "mu = Viscosity(n-dodecane, T=300, P=100)\n"
      "k = Conductivity(n-dodecane, T=300, P=100)\n"
      "mul = Viscosity(n-dodecane, T=500, x=0)\n"
      "muv = Viscosity(n-dodecane, T=500, x=1)\n"
      "kl = Conductivity(n-dodecane, T=500, x=0)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(static_cast<double>(v["rho"]), 744.36, 0.05);
  EXPECT_NEAR(static_cast<double>(v["mu"]), 1.315343e-3, 1e-8);
  EXPECT_NEAR(static_cast<double>(v["k"]), 0.1348578, 1e-6);
  EXPECT_GT(static_cast<double>(v["mul"]), 10 * static_cast<double>(v["muv"]));
  EXPECT_GT(static_cast<double>(v["kl"]), 0.05);
  for (const char* call : {"Viscosity", "Conductivity"}) {
    const TBatchResult e = SolveSI(std::string("m = ") + call + "(n-dodecane, T=500, x=0.5)\n");
    EXPECT_EQ(e.ExitCode, 1);
    EXPECT_EQ(e.MessageNumber, 214);
    EXPECT_NE(e.ErrorOutput.find(call), std::string::npos) << e.ErrorOutput;
  }
}

// Sulfur hexafluoride against the check values printed with its equation
// (Span and Wagner 2003, Table III): 8.094 MPa at 700 K and 200 kg/m^3, the
// ideal-gas cp 0.9671 kJ/(kg K) there, cp 0.9958 kJ/(kg K); from there to
// 750 K and 100 kg/m^3, h rises by 52.80 kJ/kg and s by 0.10913 kJ/(kg K).
TEST(AlkaneFluidsE2E, SulfurHexafluorideCheckValues) {
  const TBatchResult r = SolveSI(
      "p1 = Pressure(SulfurHexafluoride, T=700, v=1/200)\n"
      "cp1 = Cp(SulfurHexafluoride, T=700, v=1/200)\n"
      "cp0 = Cp(SulfurHexafluoride, T=700, P=0.01)\n"
      "dh = Enthalpy(SulfurHexafluoride, T=750, v=1/100) - Enthalpy(SulfurHexafluoride, T=700, v=1/200)\n"
      "ds = Entropy(SulfurHexafluoride, T=750, v=1/100) - Entropy(SulfurHexafluoride, T=700, v=1/200)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(static_cast<double>(v["p1"]), 8094, 0.6);
  EXPECT_NEAR(static_cast<double>(v["cp0"]), 0.9671, 2e-4);
  EXPECT_NEAR(static_cast<double>(v["cp1"]), 0.9958, 1e-3);
  EXPECT_NEAR(static_cast<double>(v["dh"]), 52.80, 0.01);
  EXPECT_NEAR(static_cast<double>(v["ds"]), 0.10913, 2e-5);
}

// Toluene's conductivity: up to a quality of 0.999 the liquid form
// 10^(-1.6735 + 0.9773 (1 - T/591.79)^(2/7)), above it -0.00776 + 4.4905E-5 T
// + 6.4514E-8 T^2; at 450 K that is 0.0946748 and 0.0255113 W/(m K), the
// subcooled liquid at 300 K 0.1333583. Isopentane's has the same form:
// 10^(-1.6824 + 0.9955 (1 - 300/460.43)^(2/7)) = 0.1132866 in the liquid at
// 300 K, -0.00389 + 3.1816E-5 T + 1.0396E-7 T^2 = 0.02547 in the gas at
// 400 K. A two-phase state is error 214. R227ea has no transport data.
TEST(AlkaneFluidsE2E, TolueneConductivityAndR227eaTransport) {
  const TBatchResult r = SolveSI(
      "k1 = Conductivity(Toluene, T=450, x=0.999)\n"
      "k2 = Conductivity(Toluene, T=450, x=1)\n"
      "k3 = Conductivity(Toluene, T=300, P=100)\n"
      "k4 = Conductivity(Isopentane, T=300, P=1000)\n"
      "k5 = Conductivity(Isopentane, T=400, P=100)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(static_cast<double>(v["k1"]), 0.0946748, 1e-6);
  EXPECT_NEAR(static_cast<double>(v["k2"]), 0.0255113, 1e-6);
  EXPECT_NEAR(static_cast<double>(v["k3"]), 0.1333583, 1e-6);
  EXPECT_NEAR(static_cast<double>(v["k4"]), 0.1132866, 1e-6);
  EXPECT_NEAR(static_cast<double>(v["k5"]), 0.02547, 1e-6);
  const TBatchResult e = SolveSI("k = Conductivity(Toluene, T=450, x=0.5)\n");
  EXPECT_EQ(e.ExitCode, 1);
  EXPECT_EQ(e.MessageNumber, 214);
  EXPECT_NE(e.ErrorOutput.find("Conductivity"), std::string::npos) << e.ErrorOutput;
  // No data in any range: the viscosity has none for the substance; the
  // conductivity none for the liquid, and for the vapour (300 K, 100 kPa)
  // none for these conditions, its gas correlation being the one missing.
  const struct {
    const char* Call;
    int Number;
    const char* Text;
  } noData[] = {{"Viscosity(R227ea, T=300, P=100)", 215, "not available for this substance"},
                {"Conductivity(R227ea, T=250, P=1000)", 215, "not available for this substance"},
                {"Conductivity(R227ea, T=300, P=100)", 142, "not available for these conditions"}};
  for (const auto& c : noData) {
    const TBatchResult n = SolveSI(std::string("m = ") + c.Call + "\n");
    EXPECT_EQ(n.ExitCode, 1) << c.Call;
    EXPECT_EQ(n.MessageNumber, c.Number) << c.Call;
    EXPECT_NE(n.ErrorOutput.find(c.Text), std::string::npos) << n.ErrorOutput;
  }
}

// Xenon's surface tension inside 161.4 to 289.74 K: at 161.4 K, theta =
// 1 - 161.4/289.74, 0.0491907 theta^1.25 + 0.0132643 theta^2.25
// - 0.0104283 theta^3.25 = 0.0191594 N/m; at 150 K error 137. Krypton's
// vapour pressure is Pc above Tc; its enthalpy of fusion is not available.
TEST(AlkaneFluidsE2E, XenonSurfaceTensionAndKryptonEdges) {
  const TBatchResult r = SolveSI(
      "s = SurfaceTension(Xenon, T=161.4)\n"
      "p = P_sat(Krypton, T=209.4)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(static_cast<double>(v["s"]), 0.0191594, 1e-7);
  EXPECT_LT(static_cast<double>(v["p"]), 5510);
  EXPECT_GT(static_cast<double>(v["p"]), 5490);
  const TBatchResult e = SolveSI("s = SurfaceTension(Xenon, T=150)\n");
  EXPECT_EQ(e.ExitCode, 1);
  EXPECT_EQ(e.MessageNumber, 137);
  const TBatchResult f = SolveSI("h = Enthalpy_fusion(Krypton)\n");
  EXPECT_EQ(f.ExitCode, 1);
  EXPECT_EQ(f.MessageNumber, 215);
  // xenon's is 1810 kJ/kmol
  const TBatchResult g = SolveSI("h = Enthalpy_fusion(Xenon)\n");
  ASSERT_EQ(g.ExitCode, 0) << g.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(kovtest::NumericValues(g.Output)["h"]), 1810.0 / 131.3, 1e-9);
}
