// End to end: the equation-of-state fluid types of R23, R123, R124, R125,
// R143a, R116, ethanol, hydrogen sulfide, hydrogen, carbon monoxide, n-hexane
// and deuterium through the property functions of an equations text, in SI
// units with K, kPa and kJ on the mass basis.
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
#include "core/Warnings.h"

#include "E2eSupport.h"
#include "HelmholtzReferenceTable.h"

using namespace kov;

namespace {

using kovtest::Num;
using kovtest::ReadReferenceTable;
using kovtest::TRefRow;

// Solves Text in SI units with K, kPa, kJ on the mass basis (or the molar
// one); Lines receives the warnings the solve left.
TBatchResult SolveSI(const std::string& text, uint8_t basis = 0, std::vector<std::string>* Lines = nullptr) {
  StartBatchEngine(FindDataFolder(""));
  Settings.DefaultUnitSystem.System = 0;
  Settings.DefaultUnitSystem.TempScale = 1;  // K
  Settings.DefaultUnitSystem.PressureUnit = 0;
  Settings.DefaultUnitSystem.EnergyUnit = 1;
  Settings.DefaultUnitSystem.Basis = basis;
  Warnings.Reset();
  TBatchResult r = SolveEquationsText(text, false);
  if (Lines) *Lines = Warnings.WarningLines;
  StartBatchEngine(FindDataFolder(""));  // factory settings for the next test
  Settings.UnitSystem = Settings.DefaultUnitSystem;
  return r;
}

double Value(std::map<std::string, Extended>& v, const std::string& k) { return static_cast<double>(v[k]); }

struct TFluidCase {
  const char* Name;   // the fluid-table name
  const char* Table;  // its reference table
  double Tc;
  bool DensityOnly = false;  // the table's ideal part is not the type's
};

const TFluidCase kFluids[] = {
    {"R23", "R23-Penoncello2000", 299.2793},
    {"R123", "R123", 456.831},
    {"R124", "R124", 395.425},
    {"R125", "R125-AstinaSato2004", 339.165},
    {"R143a", "R143a", 345.847},
    {"R116", "R116-Kozlov1996", 293.03},
    {"Ethanol", "Ethanol-DillonPenoncello2004", 513.9},
    {"HydrogenSulfide", "HydrogenSulfide-LemmonSpan2006", 373.37},
    {"Hydrogen", "Hydrogen-MBWR", 33.19},
    {"CarbonMonoxide", "CarbonMonoxide-MBWR", 132.8},
    {"n-Hexane", "n-Hexane-BWR", 507.85},
    {"Deuterium", "Deuterium-MBWR", 38.34, true},
};

}  // namespace

// Density, enthalpy, entropy, cp and the speed of sound from (T, P) on the
// liquid, vapour and supercritical states of each table (cp and w are
// difference quotients of the state slots, hence the wider tolerance).
TEST(RefrigerantFluidsE2E, SinglePhaseStatesAgreeWithTheReferenceTables) {
  for (const TFluidCase& c : kFluids) {
    SCOPED_TRACE(c.Name);
    std::vector<TRefRow> rows;
    // Deuterium's printed equation has more than one density at some
    // (T, P) of ten times Pc and above (40.3 K and 16.5 MPa: 155 and
    // 207 kg/m^3; 414.5 K and 288 MPa: 151 and 273 kg/m^3): the state is the
    // lowest, as in the reference tool's tables.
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
      if (c.DensityOnly) continue;
      text += "cp" + k + " = Cp(" + args + "\n";
      text += "w" + k + " = SoundSpeed(" + args + "\n";
    }
    const TBatchResult r = SolveSI(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    const double h0 = Value(v, "h0"), s0 = Value(v, "s0");
    for (size_t i = 0; i < rows.size(); ++i) {
      const TRefRow& row = rows[i];
      SCOPED_TRACE(row.Kind + " T=" + Num(row.T) + " P=" + Num(row.P));
      const std::string k = std::to_string(i);
      EXPECT_NEAR(1 / Value(v, "v" + k), row.Rho, 3e-4 * row.Rho);
      if (c.DensityOnly) continue;
      const double dh = row.H - rows[0].H, ds = row.S - rows[0].S;
      EXPECT_NEAR(Value(v, "h" + k) - h0, dh, 2e-4 * (std::fabs(dh) + row.T));
      EXPECT_NEAR(Value(v, "s" + k) - s0, ds, 2e-4 * (std::fabs(ds) + 1));
      EXPECT_NEAR(Value(v, "cp" + k), row.Cp, 2e-2 * row.Cp);
      EXPECT_NEAR(Value(v, "w" + k), row.W, 2e-2 * row.W);
    }
  }
}

// The critical constants as the types store them, and the equations' own
// pressure at the reducing state as the reference tool computes it (table
// headers): 4810.32 kPa for R23 (the published equation's critical point is
// not its reducing point), 3661.86 kPa for R123 (at 550.0036 kg/m^3, where
// dP/drho is near 0), 3624.30 for R124, 3617.46 for R125, 3761.7 for R143a
// and 3043.34 for R116 (the values printed with the types), 6148.0 for
// ethanol, and 9041.05 for hydrogen sulfide, whose equation (Lemmon and Span
// 2006) is not the one the type names (that one gives 8962.95); 1330.1 kPa
// for hydrogen, 3485.4 for carbon monoxide and 3028.0 for n-hexane (the
// values printed with the types; the reference tool gives 1330.084, 3485.410
// and 3027.970 from the same coefficients).
TEST(RefrigerantFluidsE2E, CriticalConstants) {
  struct TCase {
    const char* Name;
    double Tc, Pc, Vc, PEos;
  } cases[] = {
      {"R23", 299.2793, 4827.3, 1 / 525.903, 4810.3217},
      {"R123", 456.831, 3668, 1 / 550.0, 3661.8641},
      {"R124", 395.425, 3624.295, 1 / 560.0, 3624.2957},
      {"R125", 339.165, 3617.5, 1 / 568.0, 3617.4599},
      {"R143a", 345.847, 3761, 1 / (5.12845 * 84.041), 3761.7},
      {"R116", 293.03, 3042, 1 / (4.5069198 * 138.01), 3043.3414},
      {"Ethanol", 513.9, 6148, 1 / (5.991 * 46.06904), 6148.0},
      {"HydrogenSulfide", 373.37, 8962.91, 1 / (10.2 * 34.082), 9041.0504},
      {"Hydrogen", 33.19, 1315.2, 1 / (14.936 * 2.01594), 1330.1},
      {"CarbonMonoxide", 132.8, 3493.5, 1 / (10.85 * 28.001), 3485.4},
      {"n-Hexane", 507.85, 3058, 1 / (2.715922819 * 86.172), 3028.0},
      {"Deuterium", 38.34, 1665.3, 1 / (17.327 * 4.0282), 1647.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string n = c.Name;
    const TBatchResult r = SolveSI("tc = T_crit(" + n + ")\npc = P_crit(" + n + ")\nvc = v_crit(" + n +
                                   ")\np = Pressure(" + n + ", T=" + Num(c.Tc) + ", v=" + Num(c.Vc) + ")\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    EXPECT_NEAR(Value(v, "tc"), c.Tc, 1e-9 * c.Tc);
    EXPECT_NEAR(Value(v, "pc"), c.Pc, 1e-9 * c.Pc);
    EXPECT_NEAR(Value(v, "vc"), c.Vc, 1e-9 * c.Vc);
    EXPECT_NEAR(Value(v, "p"), c.PEos, 2e-4 * c.PEos);
  }
}

// The ancillary saturation pressure and the saturated densities (refined on
// the equation at that pressure) against the phase equilibrium of the
// reference tables, from 0.6 Tc on.
TEST(RefrigerantFluidsE2E, SaturationIsCloseToThePhaseEquilibrium) {
  for (const TFluidCase& c : kFluids) {
    SCOPED_TRACE(c.Name);
    const std::string name = c.Name;
    // The Benedict-Webb-Rubin types' ancillaries are checked up to 0.9 Tc
    // (above, their densities are several per cent off the equilibrium of
    // their equations)
    const bool bwr = name == "Hydrogen" || name == "CarbonMonoxide" || name == "n-Hexane" || name == "Deuterium";
    std::vector<TRefRow> liq, vap;
    for (const TRefRow& r : ReadReferenceTable(c.Table)) {
      if (r.T < 0.6 * c.Tc || (bwr && r.T > 0.9 * c.Tc)) continue;
      if (r.Kind == "satliq") liq.push_back(r);
      if (r.Kind == "satvap") vap.push_back(r);
    }
    ASSERT_GE(liq.size(), bwr ? 2u : 3u);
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
    // R124's ancillary pressure is 0.56 % high at 270.9 K (and much worse far
    // below: 2.4 % at 214.6 K, 19 % at 158 K, by the formula itself); R116's
    // is up to 0.73 % off, ethanol's 0.85 % at 0.97 Tc. The vapour densities
    // of R116 and ethanol are their ancillaries' values, not refined: 1.9 %
    // off for R116 at 284 K; 1.6 % for ethanol at 352 K, 6 % at 450 K and
    // 32 % at 498 K. Hydrogen sulfide's ancillaries belong to an equation
    // with its critical point at 373.37 K, the residual part used here has
    // 373.1 K: 0.56 % and 2.2 % at 362 K. Hydrogen's saturation pressure
    // (a three-constant formula) is up to 3.2 % below its equation's
    const double tol = name == "Hydrogen"          ? 3.5e-2
                       : name == "R124"            ? 7e-3
                       : name == "R116"            ? 8e-3
                       : name == "Ethanol"         ? 1e-2
                       : name == "HydrogenSulfide" ? 8e-3
                                                   : 5e-3;
    const double tolVap = name == "R116" || name == "HydrogenSulfide" ? 2.5e-2
                          : name == "Ethanol"                         ? 0.35
                          : name == "Hydrogen"                        ? 4e-2
                                                                      : 1e-2;
    for (size_t i = 0; i < liq.size(); ++i) {
      SCOPED_TRACE("T=" + Num(liq[i].T));
      const std::string k = std::to_string(i);
      EXPECT_NEAR(Value(v, "p" + k), liq[i].P, tol * liq[i].P);
      EXPECT_NEAR(1 / Value(v, "vl" + k), liq[i].Rho, 5e-3 * liq[i].Rho);
      EXPECT_NEAR(1 / Value(v, "vv" + k), vap[i].Rho, tolVap * vap[i].Rho);
    }
  }
}

// Viscosity (Pa s) and conductivity (W/(m K)) at states of the reference
// tables, against the correlations evaluated by hand at the table's density
// (a short calculation apart from the program):
// - R23 liquid, 229.67 K, 1584.05 kPa, 1283.201 kg/m^3 = 18.3276 mol/L:
//   Omega = exp(0.4425728 - 0.5138403 L + ...), L = ln(229.67/243.91);
//   eta0 = 0.3125 sqrt(70.014 k T/1.8919E27) 1E24/(0.42781^2 Omega),
//   etaL = 0.1832 sqrt(T) 32.174^2/(32.174 - rho) exp(771.23 rho/((32.174 -
//   rho) 8.31451 T)), eta = ((32.174 - rho)/32.174)^1.3163 eta0 +
//   (rho/32.174)^1.3163 etaL = 172.695 uPa s; lambda likewise 106.141 mW/(m K);
//   vapour 175.03 K, 0.88144 kg/m^3: 8.58772 uPa s, 6.89479 mW/(m K).
// - R123 liquid, 257.54 K, 747.56 kPa, 1564.863 kg/m^3: 698.207 uPa s,
//   88.2836 mW/(m K); vapour 257.54 K, 0.545341 kg/m^3: 9.26005 uPa s,
//   8.25199 mW/(m K).
// - R125 liquid, 224.72 K, 823.272 kPa, 1516.376 kg/m^3 = 12.6341 mol/L:
//   eta0 = 2.669579E-8 sqrt(120.022 T)/(0.515^2 Omega(T/250)), excess
//   1E-7 exp(-16.674402 + 2216.9228/T)(exp(rho^0.1 (17.25737 - 25584.315
//   T^-1.5) + sqrt(rho)(delta - 1)(0.05567505 - 21.39703/T +
//   24667.515/T^2)) - 1): 415.250 uPa s; lambda 91.8422 mW/(m K); vapour
//   224.72 K, 3.26971 kg/m^3: 9.90510 uPa s, 8.82718 mW/(m K).
// The program's densities differ from the table's by up to 3E-4, hence 1E-3
// (the liquid viscosities depend strongly on density).
TEST(RefrigerantFluidsE2E, OwnTransportCorrelations) {
  struct TCase {
    const char* Call;
    double Expected;
    double Tol;
  } cases[] = {
      {"Viscosity(R23, T=229.67, P=1584.05)", 172.6947e-6, 3e-3},
      {"Conductivity(R23, T=229.67, P=1584.05)", 0.1061406, 1e-3},
      {"Viscosity(R23, T=175.03, P=18.1114)", 8.587716e-6, 1e-4},
      {"Conductivity(R23, T=175.03, P=18.1114)", 6.894792e-3, 1e-4},
      {"Viscosity(R123, T=257.54, P=747.56)", 698.2070e-6, 3e-3},
      {"Conductivity(R123, T=257.54, P=747.56)", 0.08828362, 1e-3},
      {"Viscosity(R123, T=257.54, P=7.59345)", 9.260048e-6, 1e-4},
      {"Conductivity(R123, T=257.54, P=7.59345)", 8.251994e-3, 1e-4},
      {"Viscosity(R125, T=224.72, P=823.272)", 415.2497e-6, 3e-3},
      {"Conductivity(R125, T=224.72, P=823.272)", 0.09184217, 1e-3},
      {"Viscosity(R125, T=224.72, P=49.8898)", 9.905097e-6, 1e-4},
      {"Conductivity(R125, T=224.72, P=49.8898)", 8.827183e-3, 1e-4},
  };
  std::string text;
  for (size_t i = 0; i < std::size(cases); ++i) text += "x" + std::to_string(i) + " = " + cases[i].Call + "\n";
  const TBatchResult r = SolveSI(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_NEAR(Value(v, "x" + std::to_string(i)), cases[i].Expected, cases[i].Tol * cases[i].Expected)
        << cases[i].Call;
}

// R124's transport is the hard-sphere family on its block: values of the
// right size for a refrigerant liquid and gas (uPa s 100..1000 and 5..20;
// mW/(m K) 50..120 and 5..20), the same on the molar basis.
TEST(RefrigerantFluidsE2E, TransportOfR124AndTheMolarBasis) {
  const std::string text =
      "a = Viscosity(R124, T=280, P=1000)\nb = Conductivity(R124, T=280, P=1000)\n"
      "c = Viscosity(R124, T=300, P=100)\nd = Conductivity(R124, T=300, P=100)\n"
      "e = Viscosity(R123, T=300, P=1000)\nf = Conductivity(R123, T=300, P=1000)\n"
      "g = Viscosity(R23, T=250, P=5000)\nh = Conductivity(R125, T=250, P=5000)\n"
      "i = Viscosity(R125, T=300, P=100)\n";
  const TBatchResult r1 = SolveSI(text), r2 = SolveSI(text, 1);
  ASSERT_EQ(r1.ExitCode, 0) << r1.ErrorOutput;
  ASSERT_EQ(r2.ExitCode, 0) << r2.ErrorOutput;
  auto v1 = kovtest::NumericValues(r1.Output), v2 = kovtest::NumericValues(r2.Output);
  EXPECT_GT(Value(v1, "a"), 100e-6);
  EXPECT_LT(Value(v1, "a"), 1000e-6);
  EXPECT_GT(Value(v1, "b"), 0.05);
  EXPECT_LT(Value(v1, "b"), 0.12);
  EXPECT_GT(Value(v1, "c"), 5e-6);
  EXPECT_LT(Value(v1, "c"), 20e-6);
  EXPECT_GT(Value(v1, "d"), 0.005);
  EXPECT_LT(Value(v1, "d"), 0.02);
  for (const char* k : {"a", "b", "c", "d", "e", "f", "g", "h", "i"})
    EXPECT_NEAR(Value(v2, k), Value(v1, k), 1e-6 * Value(v1, k)) << k;
}

// R123's correlations hold from 253 K to 425 K: outside, a warning and the
// polynomial's value (no error); inside, no warning. A two-phase state is an
// error (214). (Blocks of two unknowns: the warnings of the last Newton step
// stand.)
TEST(RefrigerantFluidsE2E, R123TransportRangeWarning) {
  auto Block = [](const std::string& Call) { return "$WARNINGS ON\na + b = " + Call + "\na - b = 1\n"; };
  std::vector<std::string> lines;
  auto Has = [&lines](const std::string& Fragment) {
    for (const std::string& l : lines)
      if (l.find(Fragment) != std::string::npos) return true;
    return false;
  };
  TBatchResult r = SolveSI(Block("Viscosity(R123, T=250, P=1000)"), 0, &lines);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_TRUE(Has("Temperature is out of range for the viscosity of R123.")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has("253 K <= T <= 425 K"));
  EXPECT_TRUE(Has("250 K"));
  r = SolveSI(Block("Conductivity(R123, T=430, P=100)"), 0, &lines);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_TRUE(Has("for the thermal conductivity of R123")) << ::testing::PrintToString(lines);
  r = SolveSI(Block("Viscosity(R123, T=253, P=1000) + Viscosity(R123, T=425, P=40000) + "
                    "Conductivity(R123, T=300, P=1000)"),
              0, &lines);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_FALSE(Has("R123")) << ::testing::PrintToString(lines);
  r = SolveSI("a = Viscosity(R125, T=280, x=0.5)\n");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.MessageNumber, 214) << r.ErrorOutput;
}

// R143a and R116 have no enthalpy of fusion (error 215); hydrogen sulfide's
// is 69.7 kJ/kg = 69.7 * 34.082 = 2375.5154 kJ/kmol. Hydrogen sulfide has no
// surface-tension data.
TEST(RefrigerantFluidsE2E, FusionEnthalpyAndSurfaceTensionData) {
  for (const char* text : {"h = Enthalpy_fusion(R143a)", "h = Enthalpy_fusion(R116)"}) {
    const TBatchResult e = SolveSI(text);
    EXPECT_EQ(e.ExitCode, 1) << text;
    EXPECT_EQ(e.MessageNumber, 215) << text << ": " << e.ErrorOutput;
  }
  const TBatchResult mass = SolveSI("h = Enthalpy_fusion(HydrogenSulfide)\n");
  const TBatchResult molar = SolveSI("h = Enthalpy_fusion(HydrogenSulfide)\n", 1);
  ASSERT_EQ(mass.ExitCode, 0) << mass.ErrorOutput;
  ASSERT_EQ(molar.ExitCode, 0) << molar.ErrorOutput;
  auto a = kovtest::NumericValues(mass.Output), b = kovtest::NumericValues(molar.Output);
  EXPECT_NEAR(Value(a, "h"), 69.7, 1e-9);
  EXPECT_NEAR(Value(b, "h"), 2375.5154, 1e-6);
  const TBatchResult sigma = SolveSI("s = SurfaceTension(HydrogenSulfide, T=300)\n");
  EXPECT_EQ(sigma.ExitCode, 1) << sigma.Output;
}

// Ethanol: densities of the publication's Table IV (Dillon and Penoncello
// 2004, kg/m^3, printed to 5 digits; its molar mass 46.06844 against this
// type's 46.06904 makes 1.3E-5).
TEST(RefrigerantFluidsE2E, EthanolDensitiesOfThePublishedTable) {
  struct TCase {
    double T, P, Rho, Unit;  // Unit: the last printed digit
  } cases[] = {{350, 100, 737.85, 0.01}, {550, 1000, 10.439, 0.001}, {250, 10000, 831.84, 0.01}, {600, 100000, 626.59, 0.01}};
  std::string text;
  for (size_t i = 0; i < std::size(cases); ++i)
    text += "v" + std::to_string(i) + " = Volume(Ethanol, T=" + Num(cases[i].T) + ", P=" + Num(cases[i].P) + ")\n";
  const TBatchResult r = SolveSI(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_NEAR(1 / Value(v, "v" + std::to_string(i)), cases[i].Rho, 3e-5 * cases[i].Rho + cases[i].Unit / 2)
        << cases[i].T;
}

// Hydrogen's saturation pressure is its equation's phase equilibrium: at
// 21.4194 K 139.9389 kPa by the independent evaluation of the same
// equation (tools/helmholtz-reference.py, Hydrogen-MBWR); the type's
// ancillary, 98.0665 10^(-1.55447 - 31.875/T + 2.39188 log10 T), gives 3 %
// less (90.200 kPa at 20 K). n-Hexane's at its normal boiling point
// 341.88 K is about 101.3 kPa.
TEST(RefrigerantFluidsE2E, HydrogenAndHexaneSaturationPressure) {
  const TBatchResult r = SolveSI("a = P_sat(Hydrogen, T=21.4194)\nb = P_sat(n-Hexane, T=341.88)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(Value(v, "a") / 139.9389223, 1, 1e-8);
  EXPECT_NEAR(Value(v, "b"), 101.3, 2.0);
}

// Deuterium's ideal-gas heat capacity comes in three ranges that meet at 40 K
// and 140 K: the enthalpy is continuous there (steps of 0.002 K change it by
// cp dT, about 2.5 R and 3.5 R times 0.002 K: 0.04 and 0.06 kJ/kmol), and so
// is the entropy. Deuterium has no transport or surface-tension data.
TEST(RefrigerantFluidsE2E, DeuteriumIdealPartIsContinuousAndHasNoTransportData) {
  const TBatchResult r = SolveSI(
      "h1 = Enthalpy(Deuterium, T=39.999, P=1)\nh2 = Enthalpy(Deuterium, T=40.001, P=1)\n"
      "h3 = Enthalpy(Deuterium, T=139.999, P=1)\nh4 = Enthalpy(Deuterium, T=140.001, P=1)\n"
      "s1 = Entropy(Deuterium, T=39.999, P=1)\ns2 = Entropy(Deuterium, T=40.001, P=1)\n"
      "s3 = Entropy(Deuterium, T=139.999, P=1)\ns4 = Entropy(Deuterium, T=140.001, P=1)\n",
      1);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(Value(v, "h2") - Value(v, "h1"), 2.5 * 8.31431 * 0.002, 0.02);
  EXPECT_NEAR(Value(v, "h4") - Value(v, "h3"), 3.5 * 8.31431 * 0.002, 0.02);
  // ds = cp dT/T: 2.5 R 0.002/40 = 0.00104 and 3.5 R 0.002/140 = 0.00042
  EXPECT_NEAR(Value(v, "s2") - Value(v, "s1"), 0.00104, 3e-4);
  EXPECT_NEAR(Value(v, "s4") - Value(v, "s3"), 0.00042, 3e-4);
  for (const char* text : {"x = Viscosity(Deuterium, T=100, P=100)", "x = Conductivity(Deuterium, T=100, P=100)",
                           "x = SurfaceTension(Deuterium, T=25)"}) {
    const TBatchResult e = SolveSI(text);
    EXPECT_EQ(e.ExitCode, 1) << text << ": " << e.Output;
  }
}

// $REFERENCE moves the zero of h and s: IIR gives 200 kJ/kg and 1 kJ/(kg K)
// to the saturated liquid at 0 C, ASHRAE 0 and 0 at -40 C.
TEST(RefrigerantFluidsE2E, ReferenceStatesShiftEnthalpyAndEntropy) {
  const TBatchResult a = SolveSI("$REFERENCE R123 IIR\nh = Enthalpy(R123, T=273.15, x=0)\ns = Entropy(R123, T=273.15, x=0)\n");
  ASSERT_EQ(a.ExitCode, 0) << a.ErrorOutput;
  auto v = kovtest::NumericValues(a.Output);
  EXPECT_NEAR(Value(v, "h"), 200, 1e-6);
  EXPECT_NEAR(Value(v, "s"), 1, 1e-9);
  const TBatchResult b =
      SolveSI("$REFERENCE R125 ASHRAE\nh = Enthalpy(R125, T=233.15, x=0)\ns = Entropy(R125, T=233.15, x=0)\n");
  ASSERT_EQ(b.ExitCode, 0) << b.ErrorOutput;
  auto w = kovtest::NumericValues(b.Output);
  EXPECT_NEAR(Value(w, "h"), 0, 1e-6);
  EXPECT_NEAR(Value(w, "s"), 0, 1e-9);
}
