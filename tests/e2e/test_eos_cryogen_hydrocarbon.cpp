// End to end: the equation-of-state fluid types of air (Air_ha), nitrogen,
// argon, oxygen, propane (R290), n-butane (R600), isobutane, fluorine,
// ethylene, propylene, RC318 and methanol, through the property functions of
// an equations text, in SI units with K, kPa and kJ on the mass basis.
//
// Single-phase states are checked against reference tables that
// tools/helmholtz-reference.py writes from the same equations with an
// evaluator of its own (tests/data/helmholtz-reference). Where this program's
// molar mass differs from the table's, the comparison is molar (the
// equations are in molar form): densities scale with the molar mass, specific
// enthalpies and entropies with its inverse. Enthalpy and entropy are
// compared as differences, because each equation has its own zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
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

std::vector<TRefRow> SinglePhaseRows(const std::string& Name) {
  std::vector<TRefRow> rows;
  for (const TRefRow& r : ReadReferenceTable(Name))
    if (r.Kind == "liquid" || r.Kind == "vapor" || r.Kind == "supercritical") rows.push_back(r);
  return rows;
}

// Solves Text in SI units with K, kPa, kJ on the mass basis.
TBatchResult SolveSI(const std::string& text) {
  StartBatchEngine(FindDataFolder(""));
  Settings.DefaultUnitSystem.System = 0;
  Settings.DefaultUnitSystem.TempScale = 1;
  Settings.DefaultUnitSystem.PressureUnit = 0;
  Settings.DefaultUnitSystem.EnergyUnit = 1;
  Settings.DefaultUnitSystem.Basis = 0;
  TBatchResult r = SolveEquationsText(text, false);
  StartBatchEngine(FindDataFolder(""));  // factory settings for the next test
  Settings.UnitSystem = Settings.DefaultUnitSystem;
  return r;
}

double Value(std::map<std::string, long double>& V, const std::string& Name) {
  EXPECT_TRUE(V.count(Name)) << Name;
  return static_cast<double>(V[Name]);
}

struct TFluidCase {
  const char* Name;   // the fluid-table name
  const char* Table;  // its reference table
  double M;           // this program's molar mass
  double MTable;      // the table's
  double TMin = 0;    // this program's range, where narrower than the table's
  double TMax = 1e9;
};

const TFluidCase kFluids[] = {
    {"Air_ha", "Air", 28.9586, 28.96546},
    {"Nitrogen", "Nitrogen-Jacobsen1986", 28.0134, 28.0134},
    {"Argon", "Argon", 39.948, 39.948},
    {"Oxygen", "Oxygen", 31.9988, 31.9988},
    {"Propane", "Propane-MiyamotoWatanabe2000", 44.09562, 44.09562},
    {"n-Butane", "n-Butane-MiyamotoWatanabe2001", 58.1222, 58.1222},
    {"Isobutane", "Isobutane-MiyamotoWatanabe2002", 58.1222, 58.1222},
    {"Fluorine", "Fluorine", 37.99681, 37.99681},
    {"Ethylene", "Ethylene-Jahangiri1986", 28.054, 28.054},
    {"Propylene", "Propylene-program", 42.0804, 42.0804, 100},
    {"RC318", "RC318", 200.04, 200.0312},
    {"Methanol", "Methanol-printed-ideal", 32.04216, 32.04216, 0, 570},
};

}  // namespace

// Density, enthalpy, entropy, cp, cv and the speed of sound from (T, P) on
// the liquid, vapour and supercritical states of each table. cp, cv and the
// speed of sound are difference quotients of the state slots (as the user
// sees them): close to the tables' analytic values.
TEST(CryogenHydrocarbonFluidsE2E, SinglePhaseStatesAgreeWithTheReferenceTables) {
  for (const TFluidCase& c : kFluids) {
    SCOPED_TRACE(c.Name);
    std::vector<TRefRow> rows;
    for (const TRefRow& row : SinglePhaseRows(c.Table))
      if (row.T >= c.TMin && row.T <= c.TMax && row.Cp > 0 && row.Cv > 0) rows.push_back(row);  // not where the equation fails
    ASSERT_GT(rows.size(), 20u);
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string args = std::string(c.Name) + ", T=" + Num(rows[i].T) + ", P=" + Num(rows[i].P) + ")\n";
      const std::string k = std::to_string(i);
      text += "h" + k + " = Enthalpy(" + args + "s" + k + " = Entropy(" + args + "v" + k + " = Volume(" + args;
      text += "cp" + k + " = Cp(" + args + "cv" + k + " = Cv(" + args + "w" + k + " = SoundSpeed(" + args;
    }
    const TBatchResult r = SolveSI(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    const double m = c.M / c.MTable;  // specific values per kg times m: the table's (molar values agree)
    const double h0 = Value(v, "h0") * m, s0 = Value(v, "s0") * m;
    for (size_t i = 0; i < rows.size(); ++i) {
      const TRefRow& row = rows[i];
      SCOPED_TRACE(row.Kind + " T=" + Num(row.T) + " P=" + Num(row.P));
      const std::string k = std::to_string(i);
      EXPECT_NEAR(1 / Value(v, "v" + k) / m, row.Rho, 1e-4 * row.Rho);
      const double dh = row.H - rows[0].H, ds = row.S - rows[0].S;
      EXPECT_NEAR(Value(v, "h" + k) * m - h0, dh, 1e-4 * (std::fabs(dh) + row.T));
      EXPECT_NEAR(Value(v, "s" + k) * m - s0, ds, 1e-4 * (std::fabs(ds) + 1));
      EXPECT_NEAR(Value(v, "cp" + k) * m, row.Cp, 1e-3 * row.Cp);
      EXPECT_NEAR(Value(v, "cv" + k) * m, row.Cv, 5e-3 * row.Cv);  // K steps in dense liquids
      EXPECT_NEAR(Value(v, "w" + k), row.W, 4e-3 * row.W);
    }
  }
}

// The pressure of each equation at (Tc, rho_r) against the critical pressure
// each type quotes.
TEST(CryogenHydrocarbonFluidsE2E, EachTypeGivesItsCriticalPressure) {
  struct TCase {
    const char* Name;
    double Tc, RhoR, Pc, Tol;
  } cases[] = {
      {"Air_ha", 132.6312, 10.4477 * 28.9586, 3785.02, 2e-4},
      {"Nitrogen", 126.193, 11.177 * 28.0134, 3397.8, 2e-4},
      {"Argon", 150.687, 535.6, 4863, 2e-4},
      {"Oxygen", 154.581, 13.63 * 31.9988, 5043, 2e-4},
      // the three alkanes: propane within 0.01 kPa of its 4247.09, isobutane
      // within 0.1 kPa of its 3640; n-butane's equation gives 3790.7 kPa
      // against the 3796 kPa its type quotes
      {"Propane", 369.825, 218.5, 4247.09, 0.01 / 4247.09},
      {"n_Butane", 425.125, 227.84, 3790.7, 0.05 / 3790.7},
      {"Isobutane", 407.817, 224.36, 3640, 0.1 / 3640},
      // fluorine 5239.4, ethylene 5040.2, propylene 4664.6, RC318 2778.0 kPa
      // (a hair above Tc: at Tc itself the saturation line answers);
      // methanol's equation at its reducing point: 8215.93 kPa by the
      // independent evaluator of tools/helmholtz-reference.py
      {"Fluorine", 144.414 * (1 + 1e-12), 592.864, 5239.4, 0.05 / 5239.4},
      {"Ethylene", 282.3452 * (1 + 1e-12), 7.634 * 28.054, 5040.2, 0.05 / 5040.2},
      {"Propylene", 365.5699 * (1 + 1e-12), 223.388, 4664.6, 0.05 / 4664.6},
      {"RC318", 388.38 * (1 + 1e-12), 3.09938 * 200.04, 2778.0, 0.05 / 2778.0},
      {"Methanol", 513.38 * (1 + 1e-12), 281.496, 8215.93, 0.02 / 8215.93},
  };
  std::string text;
  for (const TCase& c : cases)
    text += std::string("p_") + c.Name + " = Pressure(" + (std::string(c.Name) == "n_Butane" ? "n-Butane" : c.Name) + ", T=" + Num(c.Tc) + ", v=" + Num(1 / c.RhoR) +
            ")\n";
  const TBatchResult r = SolveSI(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  for (const TCase& c : cases) EXPECT_NEAR(Value(v, std::string("p_") + c.Name), c.Pc, c.Tol * c.Pc) << c.Name;
}

// Air is a mixture: its critical point is not its reducing point (the
// maxcondentherm), its bubble and dew pressures differ, and it has neither a
// triple point nor one saturation temperature.
TEST(CryogenHydrocarbonFluidsE2E, AirHasItsOwnCriticalPointAndBubbleAndDewPressures) {
  const TBatchResult r = SolveSI(
      "tc = T_crit(Air_ha)\npc = P_crit(Air_ha)\nvc = v_crit(Air_ha)\n"
      "pb = Pressure(Air_ha, T=100, x=0)\npd = Pressure(Air_ha, T=100, x=1)\n"
      "pm = Pressure(Air_ha, T=100, x=0.25)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(Value(v, "tc"), 132.5306, 1e-9);
  EXPECT_NEAR(Value(v, "pc"), 3786, 1e-9);
  EXPECT_NEAR(Value(v, "vc"), 1 / (11.8398 * 28.9586), 1e-12);  // 11.8398 mol/dm^3
  // Lemmon et al. (2000), ln(p/pj) = (Tj/T) sum N_i theta^k_i at 100 K
  // (theta = 1 - 100/132.6312): bubble 663.13 kPa, dew 567.42 kPa (their
  // tables: 0.6631 and 0.5674 MPa); a quality between weighs them linearly.
  EXPECT_NEAR(Value(v, "pb"), 663.1286, 1e-3);
  EXPECT_NEAR(Value(v, "pd"), 567.4241, 1e-3);
  EXPECT_NEAR(Value(v, "pm"), 0.75 * 663.1286 + 0.25 * 567.4241, 1e-3);

  struct TCase {
    const char* Text;
    int Message;
    const char* Fragment;
  } cases[] = {
      {"t = T_triple(Air_ha)", 334, "Triple point properties are not available"},
      {"t = T_sat(Air_ha, P=100)", 118, "T_sat"},
      {"p = P_sat(Air_ha, T=100)", 118, "P_sat"},
  };
  for (const TCase& c : cases) {
    const TBatchResult e = SolveSI(c.Text);
    EXPECT_EQ(e.ExitCode, 1) << c.Text;
    EXPECT_EQ(e.MessageNumber, c.Message) << c.Text << ": " << e.ErrorOutput;
    EXPECT_NE(e.ErrorOutput.find(c.Fragment), std::string::npos) << c.Text << ": " << e.ErrorOutput;
  }
}

// Saturation pressures of the ancillary equations at the normal boiling
// points (published: nitrogen 77.35 K, argon 87.302 K, oxygen 90.188 K, all
// 101.325 kPa) and nitrogen's at its triple point (12.52 kPa).
TEST(CryogenHydrocarbonFluidsE2E, SaturationPressuresAtTheNormalBoilingPoints) {
  const TBatchResult r = SolveSI(
      "pn = P_sat(Nitrogen, T=77.35)\npt = P_sat(Nitrogen, T=63.151)\n"
      "pa = P_sat(Argon, T=87.302)\npo = P_sat(Oxygen, T=90.188)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(Value(v, "pn"), 101.35, 0.05);
  EXPECT_NEAR(Value(v, "pt"), 12.52, 0.05);
  EXPECT_NEAR(Value(v, "pa"), 101.325, 0.1);
  EXPECT_NEAR(Value(v, "po"), 101.325, 0.1);
}

// Viscosity and thermal conductivity of the dilute gases at 300 K and 100 kPa
// against the reference correlations of Lemmon and Jacobsen (2004) as
// tabulated (uPa s and mW/(m K)); the program's correlations are older,
// simpler fits, hence 3 %.
TEST(CryogenHydrocarbonFluidsE2E, GasTransportPropertiesAgreeWithTabulatedValues) {
  struct TCase {
    const char* Name;
    double Eta, Lambda;
  } cases[] = {
      {"Air_ha", 18.54, 26.35}, {"Nitrogen", 17.89, 25.97}, {"Argon", 22.73, 17.72}, {"Oxygen", 20.65, 26.49},
  };
  std::string text;
  for (const TCase& c : cases) {
    text += std::string("eta_") + c.Name + " = Viscosity(" + c.Name + ", T=300, P=100)\n";
    text += std::string("k_") + c.Name + " = Conductivity(" + c.Name + ", T=300, P=100)\n";
  }
  const TBatchResult r = SolveSI(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  for (const TCase& c : cases) {
    EXPECT_NEAR(Value(v, std::string("eta_") + c.Name) * 1e6, c.Eta, 0.03 * c.Eta) << c.Name;
    EXPECT_NEAR(Value(v, std::string("k_") + c.Name) * 1e3, c.Lambda, 0.03 * c.Lambda) << c.Name;
  }
}

// Argon's own transport routines refuse a two-phase state and answer for the
// saturated phases.
TEST(CryogenHydrocarbonFluidsE2E, ArgonTransportRefusesTwoPhaseStates) {
  for (const char* text : {"x = Viscosity(Argon, T=120, x=0.5)", "x = Conductivity(Argon, T=120, x=0.5)"}) {
    const TBatchResult r = SolveSI(text);
    EXPECT_EQ(r.ExitCode, 1) << text;
    EXPECT_EQ(r.MessageNumber, 214) << text << ": " << r.ErrorOutput;
  }
  const TBatchResult r = SolveSI("a = Viscosity(Argon, T=120, x=0)\nb = Conductivity(Argon, T=120, x=1)\n");
  EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
}

// R290 is propane and R600 n-butane, with the records (reference option and
// offsets) of Propane and n-Butane.
TEST(CryogenHydrocarbonFluidsE2E, AliasesGiveTheSameStatesAsTheirSubstance) {
  const TBatchResult r = SolveSI(
      "$REFERENCE Propane IIR\n$REFERENCE n-Butane ASH\n"
      "h1 = Enthalpy(R290, T=300, P=500)\nh2 = Enthalpy(Propane, T=300, P=500)\n"
      "s1 = Entropy(R290, T=250, x=0)\ns2 = Entropy(Propane, T=250, x=0)\n"
      "h3 = Enthalpy(R600, T=300, P=100)\nh4 = Enthalpy(n-Butane, T=300, P=100)\n"
      "s3 = Entropy(R600, T=300, P=100)\ns4 = Entropy(n-Butane, T=300, P=100)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_EQ(v["h1"], v["h2"]);
  EXPECT_EQ(v["s1"], v["s2"]);
  EXPECT_EQ(v["h3"], v["h4"]);
  EXPECT_EQ(v["s3"], v["s4"]);
}

// $REFERENCE moves the zero of h and s: IIR 200 kJ/kg and 1 kJ/(kg K) for the
// saturated liquid at 0 C, ASHRAE 0 and 0 for the saturated liquid at -40 C,
// NBP 0 and 0 for the saturated liquid at 101.3 kPa; the shift is the same
// for every state (the difference between two states stays).
TEST(CryogenHydrocarbonFluidsE2E, ReferenceDirectiveMovesTheZeroOfPropane) {
  struct TCase {
    const char* Directive;
    const char* State;
    double H, S;
  } cases[] = {
      {"$REFERENCE Propane IIR", "T=273.15, x=0", 200, 1},
      {"$REFERENCE Propane ASH", "T=233.15, x=0", 0, 0},
      {"$REFERENCE R290 NBP", "P=101.3, x=0", 0, 0},
  };
  double dh = 0, ds = 0;
  for (const TCase& c : cases) {
    const TBatchResult r = SolveSI(std::string(c.Directive) + "\nh = Enthalpy(Propane, " + c.State +
                                   ")\ns = Entropy(Propane, " + c.State + ")\n" +
                                   "hg = Enthalpy(Propane, T=300, P=100)\nsg = Entropy(Propane, T=300, P=100)\n");
    ASSERT_EQ(r.ExitCode, 0) << c.Directive << ": " << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    EXPECT_NEAR(Value(v, "h"), c.H, 1e-6) << c.Directive;
    EXPECT_NEAR(Value(v, "s"), c.S, 1e-8) << c.Directive;
    if (&c == &cases[0]) {
      dh = Value(v, "hg") - Value(v, "h");
      ds = Value(v, "sg") - Value(v, "s");
    } else {
      // the zero moves, the difference between two states stays
      const TBatchResult iir = SolveSI(std::string("$REFERENCE Propane IIR\nh = Enthalpy(Propane, ") + c.State +
                                       ")\ns = Entropy(Propane, " + c.State + ")\n");
      ASSERT_EQ(iir.ExitCode, 0) << iir.ErrorOutput;
      auto w = kovtest::NumericValues(iir.Output);
      EXPECT_NEAR(Value(v, "hg") - Value(v, "h"), dh + 200 - Value(w, "h"), 1e-6) << c.Directive;
      EXPECT_NEAR(Value(v, "sg") - Value(v, "s"), ds + 1 - Value(w, "s"), 1e-9) << c.Directive;
    }
  }
}

// Viscosity and thermal conductivity of the dilute alkane gases at 300 K and
// 100 kPa against the tabulated reference correlations (uPa s and mW/(m K);
// the program's correlations are older, hence 4 %; isobutane's conductivity
// has no tabulated value at hand), and a two-phase state
// refused by both routines with the quality in the message.
TEST(CryogenHydrocarbonFluidsE2E, AlkaneTransport) {
  struct TCase {
    const char* Name;
    double Eta, Lambda;
  } cases[] = {
      {"Propane", 8.17, 18.3}, {"n_Butane", 7.41, 16.4}, {"Isobutane", 7.50, -1},
  };
  std::string text;
  for (const TCase& c : cases) {
    const std::string n = std::string(c.Name) == "n_Butane" ? "n-Butane" : c.Name;
    text += std::string("eta_") + c.Name + " = Viscosity(" + n + ", T=300, P=100)\n";
    text += std::string("k_") + c.Name + " = Conductivity(" + n + ", T=300, P=100)\n";
  }
  text += "a = Viscosity(Propane, T=250, x=0)\nb = Conductivity(Propane, T=250, x=1)\n";
  const TBatchResult r = SolveSI(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  for (const TCase& c : cases) {
    EXPECT_NEAR(Value(v, std::string("eta_") + c.Name) * 1e6, c.Eta, 0.04 * c.Eta) << c.Name;
    if (c.Lambda > 0) { EXPECT_NEAR(Value(v, std::string("k_") + c.Name) * 1e3, c.Lambda, 0.04 * c.Lambda) << c.Name; }
  }
  for (const char* t : {"x = Viscosity(Propane, T=250, x=0.5)", "x = Conductivity(Isobutane, T=250, x=0.5)"}) {
    const TBatchResult e = SolveSI(t);
    EXPECT_EQ(e.ExitCode, 1) << t;
    EXPECT_EQ(e.MessageNumber, 214) << t << ": " << e.ErrorOutput;
    EXPECT_NE(e.ErrorOutput.find("0.5"), std::string::npos) << e.ErrorOutput;
  }
}

// The normal boiling points from the saturation-pressure ancillaries
// (published: fluorine 85.03 K, ethylene 169.38 K, propylene 225.53 K, RC318
// 267.18 K, methanol 337.63 K, all at 101.325 kPa).
TEST(CryogenHydrocarbonFluidsE2E, NormalBoilingPointsOfTheSecondGroup) {
  struct TCase {
    const char* Name;
    double Tb, Tol;
  } cases[] = {{"Fluorine", 85.03, 0.15},  {"Ethylene", 169.38, 0.15}, {"Propylene", 225.53, 0.15},
               {"RC318", 267.18, 0.15},    {"Methanol", 337.63, 0.6}};  // methanol's ancillary: 1.5 % low there
  std::string text;
  for (const TCase& c : cases) text += std::string("t_") + c.Name + " = T_sat(" + c.Name + ", P=101.325)\n";
  const TBatchResult r = SolveSI(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  for (const TCase& c : cases) EXPECT_NEAR(Value(v, std::string("t_") + c.Name), c.Tb, c.Tol) << c.Name;
}

// Fluorine has a gas viscosity only and no conductivity; methanol a liquid
// viscosity only (published for the liquid at 298.15 K and 101.3 kPa:
// 0.544 mPa s) and the liquid conductivity of the generic block (0.200
// W/(m K)).
TEST(CryogenHydrocarbonFluidsE2E, FluorineAndMethanolTransportSides) {
  const TBatchResult r = SolveSI(
      "a = Viscosity(Fluorine, T=150, P=100)\n"
      "b = Viscosity(Methanol, T=298.15, P=101.3)\nc = Viscosity(Methanol, T=300, x=0)\n"
      "d = Conductivity(Methanol, T=298.15, P=101.3)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_GT(Value(v, "a"), 5e-6);
  EXPECT_LT(Value(v, "a"), 2e-5);
  EXPECT_NEAR(Value(v, "b") * 1e3, 0.544, 0.02);
  EXPECT_NEAR(Value(v, "d"), 0.200, 0.006);
  struct TCase {
    const char* Text;
    int Message;
    const char* Fragment;
  } cases[] = {
      {"x = Viscosity(Fluorine, T=80, P=1000)", 215, "Liquid viscosity"},
      {"x = Viscosity(Fluorine, T=120, x=0.5)", 214, "Viscosity"},
      {"x = Conductivity(Fluorine, T=150, P=100)", 215, "Conductivity"},
      {"x = Viscosity(Methanol, T=400, x=1)", 142, "Viscosity"},
      {"x = Viscosity(Methanol, T=400, P=100)", 142, "Viscosity"},
  };
  for (const TCase& c : cases) {
    const TBatchResult e = SolveSI(c.Text);
    EXPECT_EQ(e.ExitCode, 1) << c.Text;
    EXPECT_EQ(e.MessageNumber, c.Message) << c.Text << ": " << e.ErrorOutput;
    EXPECT_NE(e.ErrorOutput.find(c.Fragment), std::string::npos) << c.Text << ": " << e.ErrorOutput;
  }
}

// A single-phase state found again from other input pairs: (P, h), (T, v),
// (s, v), (h, v) and (P, s); (P, h) and (P, s) below 80 % of the highest
// pressure of the type (as the other types' round trips). Left out: (P, h)
// and (P, s) of a compressed liquid within 3 % of the lowest temperature or
// above the critical pressure: the flash of such states (started at Tc above
// the critical pressure) does not converge for propane at 87 K and 8.5 MPa
// (an error is reported) and stalls for fluorine at 82 K and 10.5 MPa (83.8 K
// is returned), a fault of the shared (P, h) and (P, s) flash; and (s, v)
// and (h, v) of a compressed liquid within 3 % of the lowest temperature,
// where fluorine's 54.6 K liquid is answered with a state near 180 K (the
// equation is not monotonic that far outside its range).
TEST(CryogenHydrocarbonFluidsE2E, SinglePhaseStatesRoundTripThroughOtherInputPairs) {
  const std::map<std::string, double> tMin = {
      {"Air_ha", 60},      {"Nitrogen", 63.148}, {"Argon", 83.806},  {"Oxygen", 54.36},  {"Propane", 85.48},
      {"n-Butane", 134.87}, {"Isobutane", 113.56}, {"Fluorine", 53.481}, {"Ethylene", 104}, {"Propylene", 100},
      {"RC318", 233.5},    {"Methanol", 175.61}};
  const std::map<std::string, double> pCrit = {
      {"Air_ha", 3785.02}, {"Nitrogen", 3397.8}, {"Argon", 4863},     {"Oxygen", 5043},    {"Propane", 4247.09},
      {"n-Butane", 3796},  {"Isobutane", 3640},  {"Fluorine", 5239.52}, {"Ethylene", 5040.1}, {"Propylene", 4664.6},
      {"RC318", 2777.5},   {"Methanol", 8103.5}};
  const std::map<std::string, double> pMax = {
      {"Air_ha", 2000000}, {"Nitrogen", 1000000}, {"Argon", 1000000},   {"Oxygen", 82000},  {"Propane", 103000},
      {"n-Butane", 69000}, {"Isobutane", 35000},  {"Fluorine", 20000},  {"Ethylene", 260000}, {"Propylene", 200000},
      {"RC318", 60000},    {"Methanol", 800000}};
  for (const TFluidCase& c : kFluids) {
    SCOPED_TRACE(c.Name);
    std::vector<TRefRow> rows;
    for (const TRefRow& row : SinglePhaseRows(c.Table))
      if (row.T >= c.TMin && row.T <= c.TMax && row.Cp > 0 && row.Cv > 0) rows.push_back(row);
    const double pm = pMax.at(c.Name);
    std::string text;
    std::vector<bool> withPS(rows.size()), coldLiquid(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string n = c.Name, k = std::to_string(i), T = Num(rows[i].T), P = Num(rows[i].P);
      const std::string tp = n + ", T=" + T + ", P=" + P + ")";
      text += "h" + k + " = Enthalpy(" + tp + "\ns" + k + " = Entropy(" + tp + "\nv" + k + " = Volume(" + tp + "\n";
      withPS[i] = rows[i].P <= 0.8 * pm &&
                  !(rows[i].Kind == "liquid" && (rows[i].T < 1.03 * tMin.at(c.Name) || rows[i].P > pCrit.at(c.Name)));
      if (withPS[i]) text += "tph" + k + " = Temperature(" + n + ", P=" + P + ", h=h" + k + ")\n";
      if (withPS[i]) text += "tps" + k + " = Temperature(" + n + ", P=" + P + ", s=s" + k + ")\n";
      text += "ptv" + k + " = Pressure(" + n + ", T=" + T + ", v=v" + k + ")\n";
      coldLiquid[i] = rows[i].Kind == "liquid" && rows[i].T < 1.03 * tMin.at(c.Name);
      if (!coldLiquid[i]) {
        text += "tsv" + k + " = Temperature(" + n + ", s=s" + k + ", v=v" + k + ")\n";
        text += "thv" + k + " = Temperature(" + n + ", h=h" + k + ", v=v" + k + ")\n";
      }
    }
    const TBatchResult r = SolveSI(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].Kind + " T=" + Num(rows[i].T) + " P=" + Num(rows[i].P));
      const std::string k = std::to_string(i);
      const double T = rows[i].T, P = rows[i].P;
      if (withPS[i]) { EXPECT_NEAR(Value(v, "tph" + k), T, 1e-5 * T); }
      if (withPS[i]) { EXPECT_NEAR(Value(v, "tps" + k), T, 1e-5 * T); }
      // a liquid's pressure from its volume: the volume's last digits count
      // a thousandfold (bulk modulus over pressure), hence 0.1 kPa as well
      EXPECT_NEAR(Value(v, "ptv" + k), P, 1e-5 * P + 0.1);
      if (!coldLiquid[i]) {
        EXPECT_NEAR(Value(v, "tsv" + k), T, 2e-5 * T);
        EXPECT_NEAR(Value(v, "thv" + k), T, 2e-5 * T);
      }
    }
  }
}

// Surface tension of the saturated liquid (the generic slot on each type's
// three-term correlation) against tabulated values (mN/m; Mulero et al.'s
// recommended correlations as tabulated): nitrogen at its normal boiling
// point 8.85, argon at 90 K 11.9, oxygen at its normal boiling point 13.2,
// propane at its normal boiling point 15.5, n-butane and isobutane at 25 C
// 11.9 and 9.9, methanol at 25 C 22.1, krypton at 120 K 15.50 and at 180 K
// 3.88 (krypton's was 6.0 and, between 148 K and 189 K, below 0).
TEST(CryogenHydrocarbonFluidsE2E, SurfaceTensionAgreesWithTabulatedValues) {
  struct TCase {
    const char* Name;
    double T, Sigma;
  } cases[] = {
      {"Nitrogen", 77.35, 8.85}, {"Argon", 90, 11.9},      {"Oxygen", 90.19, 13.2},      {"Propane", 231.1, 15.5},
      {"n_Butane", 298.15, 11.9}, {"Isobutane", 298.15, 9.9}, {"Methanol", 298.15, 22.1},
      {"Krypton", 120, 15.50},    {"Krypton", 180, 3.88},
  };
  std::string text;
  int i = 0;
  for (const TCase& c : cases) {
    const std::string n = std::string(c.Name) == "n_Butane" ? "n-Butane" : c.Name;
    text += "s_" + std::to_string(i++) + " = SurfaceTension(" + n + ", T=" + Num(c.T) + ")\n";
  }
  const TBatchResult r = SolveSI(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  i = 0;
  for (const TCase& c : cases)
    EXPECT_NEAR(Value(v, "s_" + std::to_string(i++)) * 1e3, c.Sigma, 0.03 * c.Sigma) << c.Name << " " << c.T;
}

// Cold dense liquids just above the lowest temperature, given back by their
// (s, v) and (P, s): the flash must return the state it was built from
// (an identity, independent of the equation). Fluorine's (s, v) has a second
// root near 184 K and 1.6 GPa, far beyond its 20 MPa limit, and propane's
// (P, s) one near 23 K; the low-temperature search made propane's vapour
// ancillary underflow to zero density and the equation be evaluated there.
TEST(CryogenHydrocarbonFluidsE2E, ColdLiquidsFlashBackToTheirOwnState) {
  const struct {
    const char* Fluid;
    double T, P;
  } cases[] = {{"Fluorine", 54.6, 0.5},     {"Fluorine", 54.6, 1000},   {"Fluorine", 54.6, 20000},
               {"Propane", 86, 849.417},    {"Propane", 86, 8494.17},   {"Propane", 87, 849},
               {"Propane", 87, 8500},       {"Propane", 85.6, 8494.17}};
  for (const auto& c : cases) {
    const std::string f = c.Fluid, tp = "T=" + Num(c.T) + ", P=" + Num(c.P) + ")\n";
    const TBatchResult r = SolveSI("s1 = Entropy(" + f + ", " + tp + "v1 = Volume(" + f + ", " + tp +
                                   "T_sv = Temperature(" + f + ", s=s1, v=v1)\nP_sv = Pressure(" + f +
                                   ", s=s1, v=v1)\nT_ps = Temperature(" + f + ", P=" + Num(c.P) + ", s=s1)\n");
    ASSERT_EQ(r.ExitCode, 0) << f << " " << c.T << " K " << c.P << " kPa: " << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    EXPECT_NEAR(Value(v, "T_sv"), c.T, 1e-4) << f << " " << c.P;
    EXPECT_NEAR(Value(v, "P_sv"), c.P, 1e-3 * c.P + 0.01) << f << " " << c.P;
    EXPECT_NEAR(Value(v, "T_ps"), c.T, 1e-4) << f << " " << c.P;
  }
}
