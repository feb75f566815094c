// End to end: the equation-of-state fluid types of ammonia (and R717),
// methane, helium, carbon dioxide (and R744), ethane, R134a, R22, R32 and
// R152a, through the property functions of an equations text, in SI units
// with K, kPa and kJ on the mass basis.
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

// Solves Text in SI units with K, kPa, kJ on the mass basis (or the molar one).
TBatchResult SolveSI(const std::string& text, uint8_t basis = 0, uint8_t english = 0) {
  StartBatchEngine(FindDataFolder(""));
  Settings.DefaultUnitSystem.System = english;
  Settings.DefaultUnitSystem.TempScale = english ? 0 : 1;  // F or K
  Settings.DefaultUnitSystem.PressureUnit = 0;
  Settings.DefaultUnitSystem.EnergyUnit = 1;
  Settings.DefaultUnitSystem.Basis = basis;
  TBatchResult r = SolveEquationsText(text, false);
  StartBatchEngine(FindDataFolder(""));  // factory settings for the next test
  Settings.UnitSystem = Settings.DefaultUnitSystem;
  return r;
}

struct TFluidCase {
  const char* Name;   // the fluid-table name
  const char* Table;  // its reference table
};

const TFluidCase kFluids[] = {
    {"Ammonia", "Ammonia-TillnerRoth1993"}, {"Methane", "Methane"},
    {"Helium", "Helium-McCartyArp1990"},    {"CarbonDioxide", "CarbonDioxide"},
    {"Ethane", "Ethane"},                   {"R134a", "R134a"},
    {"R22", "R22-WagnerMarxPruss1993"},     {"R32", "R32"},
    {"R152a", "R152a-Kim1997"},
};

}  // namespace

// Density, enthalpy and entropy from (T, P) on the liquid, vapour and
// supercritical states of each table (the program's gas constants and molar
// masses differ from the publications' in the fifth or sixth digit).
TEST(EosFluidTypesE2E, SinglePhaseStatesAgreeWithTheReferenceTables) {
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
      EXPECT_NEAR(rho, row.Rho, 3e-4 * row.Rho);
      const double dh = row.H - rows[0].H, ds = row.S - rows[0].S;
      EXPECT_NEAR(static_cast<double>(v["h" + k]) - h0, dh, 2e-4 * (std::fabs(dh) + row.T));
      EXPECT_NEAR(static_cast<double>(v["s" + k]) - s0, ds, 2e-4 * (std::fabs(ds) + 1));
    }
  }
}

// cp, cv and the speed of sound are difference quotients of the state slots
// (as the user sees them), in K steps: close to the analytic values of the
// reference tables, except for helium, whose few kelvins make the steps
// coarse (about 2 % near 2.2 K).
TEST(EosFluidTypesE2E, DerivedPropertiesAgreeWithTheReferenceTables) {
  for (const TFluidCase& c : kFluids) {
    SCOPED_TRACE(c.Name);
    const bool helium = std::string(c.Name) == "Helium";
    std::vector<TRefRow> rows;
    for (const TRefRow& r : ReadReferenceTable(c.Table))
      if (r.Kind == "liquid" || r.Kind == "vapor" || r.Kind == "supercritical") rows.push_back(r);
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string args = std::string(c.Name) + ", T=" + Num(rows[i].T) + ", P=" + Num(rows[i].P) + ")";
      const std::string k = std::to_string(i);
      text += "cp" + k + " = Cp(" + args + "\ncv" + k + " = Cv(" + args + "\nw" + k + " = SoundSpeed(" + args + "\n";
    }
    const TBatchResult r = SolveSI(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    for (size_t i = 0; i < rows.size(); ++i) {
      const TRefRow& row = rows[i];
      SCOPED_TRACE(row.Kind + " T=" + Num(row.T) + " P=" + Num(row.P));
      const std::string k = std::to_string(i);
      EXPECT_NEAR(static_cast<double>(v["cp" + k]), row.Cp, (helium ? 3e-2 : 1e-3) * row.Cp);
      EXPECT_NEAR(static_cast<double>(v["cv" + k]), row.Cv, (helium ? 3e-2 : 1e-3) * row.Cv);
      EXPECT_NEAR(static_cast<double>(v["w" + k]), row.W, (helium ? 3e-2 : 3e-3) * row.W);
    }
  }
}

// A single-phase state found again from other input pairs: (P, h), (T, v),
// (s, v), (h, v), (P, s) and (h, s), up to each table's highest pressure
// (helium's 90 MPa included). Left out: (T, h) of a compressed liquid (the
// same T and h also belong to a two-phase state, which the flash returns).
TEST(EosFluidTypesE2E, SinglePhaseStatesRoundTripThroughOtherInputPairs) {
  for (const TFluidCase& c : kFluids) {
    SCOPED_TRACE(c.Name);
    std::vector<TRefRow> rows;
    for (const TRefRow& r : ReadReferenceTable(c.Table))
      if (r.Kind == "liquid" || r.Kind == "vapor" || r.Kind == "supercritical") rows.push_back(r);
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string n = c.Name, k = std::to_string(i), T = Num(rows[i].T), P = Num(rows[i].P);
      const std::string tp = n + ", T=" + T + ", P=" + P + ")";
      text += "h" + k + " = Enthalpy(" + tp + "\ns" + k + " = Entropy(" + tp + "\nv" + k + " = Volume(" + tp + "\n";
      text += "tph" + k + " = Temperature(" + n + ", P=" + P + ", h=h" + k + ")\n";
      text += "ptv" + k + " = Pressure(" + n + ", T=" + T + ", v=v" + k + ")\n";
      text += "tsv" + k + " = Temperature(" + n + ", s=s" + k + ", v=v" + k + ")\n";
      text += "thv" + k + " = Temperature(" + n + ", h=h" + k + ", v=v" + k + ")\n";
      text += "tps" + k + " = Temperature(" + n + ", P=" + P + ", s=s" + k + ")\n";
      text += "ths" + k + " = Temperature(" + n + ", h=h" + k + ", s=s" + k + ")\n";
    }
    const TBatchResult r = SolveSI(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].Kind + " T=" + Num(rows[i].T) + " P=" + Num(rows[i].P));
      const std::string k = std::to_string(i);
      const double T = rows[i].T, P = rows[i].P;
      EXPECT_NEAR(static_cast<double>(v["tph" + k]), T, 1e-5 * T);
      // a liquid's pressure from its volume: the volume's last digits count
      // a thousandfold (bulk modulus over pressure), hence 0.1 kPa as well
      EXPECT_NEAR(static_cast<double>(v["ptv" + k]), P, 1e-5 * P + 0.1);
      EXPECT_NEAR(static_cast<double>(v["tsv" + k]), T, 2e-5 * T);
      EXPECT_NEAR(static_cast<double>(v["thv" + k]), T, 2e-5 * T);
      EXPECT_NEAR(static_cast<double>(v["tps" + k]), T, 1e-5 * T);
      EXPECT_NEAR(static_cast<double>(v["ths" + k]), T, 2e-5 * T);
    }
  }
}

// (T, h) hundreds of MPa above the critical pressure (up to the highest
// pressures of carbon dioxide, 800 MPa, and ethane, 900 MPa): the state lies
// past the minimum of h along the isotherm, far above the flash's start
// density; it is found again from its T and h.
TEST(EosFluidTypesE2E, TemperatureAndEnthalpyAtTheHighestPressures) {
  struct TCase {
    const char* Fluid;
    double T, P;
  };
  const TCase cases[] = {{"CarbonDioxide", 250, 800000}, {"CarbonDioxide", 400, 500000}, {"CarbonDioxide", 400, 800000},
                         {"CarbonDioxide", 1000, 800000}, {"Ethane", 250, 900000}, {"Ethane", 300, 800000},
                         {"Ethane", 600, 900000}};
  std::string text;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string k = std::to_string(i), n = cases[i].Fluid, T = Num(cases[i].T);
    text += "h" + k + " = Enthalpy(" + n + ", T=" + T + ", P=" + Num(cases[i].P) + ")\n";
    text += "p" + k + " = Pressure(" + n + ", T=" + T + ", h=h" + k + ")\n";
  }
  const TBatchResult r = SolveSI(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].Fluid) + " T=" + Num(cases[i].T) + " P=" + Num(cases[i].P));
    EXPECT_NEAR(static_cast<double>(v["p" + std::to_string(i)]), cases[i].P, 1e-5 * cases[i].P);
  }
}

// Cold liquid ethane: states where a difference-quotient delta derivative of
// phir made the (T, P) solve fail (its rounding, with terms up to 1E10 that
// cancel, exceeds the pressure tolerance). Densities of the reference
// evaluator (tools/helmholtz-reference.py on Ethane.json).
TEST(EosFluidTypesE2E, ColdLiquidEthaneSolves) {
  const TBatchResult r = SolveSI(
      "r1 = 1/Volume(Ethane, T=118.996, P=30.079)\nr2 = 1/Volume(Ethane, T=94.043, P=1910.314)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(static_cast<double>(v["r1"]), 620.07476, 620 * 1e-5);
  EXPECT_NEAR(static_cast<double>(v["r2"]), 648.19263, 648 * 1e-5);
}

// The pressure of each equation at (Tc, rho_r), as each type quotes it.
TEST(EosFluidTypesE2E, EachTypeGivesItsCriticalPressure) {
  struct TCase {
    const char* Name;
    double Tc, RhoR, Pc, Tol;
  } cases[] = {
      {"Ammonia", 405.4, 225, 11333, 6e-4},           {"Methane", 190.564, 162.66, 4599.2, 2e-4},
      {"Helium", 5.1953, 17.399 * 4.0026, 227.46, 5e-3}, {"CarbonDioxide", 304.128, 467.6, 7377.2, 1e-4},
      {"Ethane", 305.3221, 206.18, 4872.0, 1e-4},     {"R134a", 374.1799, 508, 4056.6, 1e-4},
      {"R22", 369.28, 520, 4988.6, 1e-4},             {"R32", 351.255, 424, 5782.6, 1e-4},
      {"R152a", 386.41, 368, 4518.6, 3e-4},
  };
  std::string text;
  for (const TCase& c : cases)
    text += std::string("p_") + c.Name + " = Pressure(" + c.Name + ", T=" + Num(c.Tc) + ", v=" + Num(1 / c.RhoR) +
            ")\n";
  const TBatchResult r = SolveSI(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  for (const TCase& c : cases)
    EXPECT_NEAR(static_cast<double>(v[std::string("p_") + c.Name]), c.Pc, c.Tol * c.Pc) << c.Name;
}

// R717 is ammonia and R744 carbon dioxide, with the records of Ammonia and
// CarbonDioxide.
TEST(EosFluidTypesE2E, AliasesGiveTheSameStatesAsTheirSubstance) {
  const TBatchResult r = SolveSI(
      "h1 = Enthalpy(R717, T=300, P=500)\nh2 = Enthalpy(Ammonia, T=300, P=500)\n"
      "s1 = Entropy(R744, T=250, P=1000)\ns2 = Entropy(CarbonDioxide, T=250, P=1000)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_EQ(v["h1"], v["h2"]);
  EXPECT_EQ(v["s1"], v["s2"]);
}

// The saturation pressure is the type's ancillary equation; from 0.6 Tc up it
// stays within 0.5 % of the phase equilibrium of the equation of state (the
// reference tables' saturated states). Helium's ancillary follows the
// measured vapour pressure, about 0.8 % above its equation of state's (whose
// critical pressure is 0.5 % low as well).
TEST(EosFluidTypesE2E, AncillarySaturationPressureIsCloseToThePhaseEquilibrium) {
  struct TCase {
    const char* Name;
    const char* Table;
    double Tc, Tol;
  } cases[] = {
      {"Ammonia", "Ammonia-TillnerRoth1993", 405.4, 5e-3}, {"Methane", "Methane", 190.564, 5e-3},
      {"Helium", "Helium-McCartyArp1990", 5.1953, 1.2e-2},  {"CarbonDioxide", "CarbonDioxide", 304.128, 5e-3},
      {"Ethane", "Ethane", 305.3221, 5e-3},                 {"R134a", "R134a", 374.1799, 5e-3},
      {"R22", "R22-WagnerMarxPruss1993", 369.28, 5e-3},     {"R32", "R32", 351.255, 5e-3},
      {"R152a", "R152a-Kim1997", 386.41, 5e-3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TRefRow> rows;
    for (const TRefRow& r : ReadReferenceTable(c.Table))
      if (r.Kind == "satliq" && r.T >= 0.6 * c.Tc) rows.push_back(r);
    ASSERT_GE(rows.size(), 3u);
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i)
      text += "p" + std::to_string(i) + " = P_sat(" + c.Name + ", T=" + Num(rows[i].T) + ")\n";
    const TBatchResult r = SolveSI(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_NEAR(static_cast<double>(v["p" + std::to_string(i)]), rows[i].P, c.Tol * rows[i].P)
          << "T=" << rows[i].T;
  }
}

TEST(EosFluidTypesE2E, HeliumHasNoTriplePoint) {
  const TBatchResult r = SolveSI("t = T_triple(Helium)");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.MessageNumber, 334);
  EXPECT_NE(r.ErrorOutput.find("Triple point properties are not available"), std::string::npos) << r.ErrorOutput;
}

// Viscosity and thermal conductivity of the dilute gases at 300 K and 100 kPa
// against the values of the reference correlations as tabulated in the NIST
// Chemistry WebBook fluid tables (rounded; the program's correlations are
// older ones, hence 4 %): uPa s and mW/(m K).
TEST(EosFluidTypesE2E, GasTransportPropertiesAgreeWithTabulatedValues) {
  struct TCase {
    const char* Name;
    double Eta, Lambda;
  } cases[] = {
      {"Methane", 11.2, 34.4}, {"Ethane", 9.4, 21.2},  {"CarbonDioxide", 15.0, 16.8},
      {"Ammonia", 10.2, 24.6}, {"Helium", 19.9, 155.4},   {"R134a", 11.9, 13.8},
      {"R22", 12.8, 11.0},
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
    EXPECT_NEAR(static_cast<double>(v[std::string("eta_") + c.Name]) * 1e6, c.Eta, 0.04 * c.Eta) << c.Name;
    EXPECT_NEAR(static_cast<double>(v[std::string("k_") + c.Name]) * 1e3, c.Lambda, 0.04 * c.Lambda) << c.Name;
  }
}

// Liquids, against the same tables (5 %): liquid helium at 4 K and 100 kPa,
// saturated liquid methane at its normal boiling point (111.67 K).
TEST(EosFluidTypesE2E, LiquidTransportPropertiesAgreeWithTabulatedValues) {
  const TBatchResult r = SolveSI(
      "etaHe = Viscosity(Helium, T=4, P=100)\nkHe = Conductivity(Helium, T=4, P=100)\n"
      "etaCH4 = Viscosity(Methane, T=111.67, x=0)\nkCH4 = Conductivity(Methane, T=111.67, x=0)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(static_cast<double>(v["etaHe"]) * 1e6, 3.3, 0.05 * 3.3);
  EXPECT_NEAR(static_cast<double>(v["kHe"]) * 1e3, 18.7, 0.05 * 18.7);
  EXPECT_NEAR(static_cast<double>(v["etaCH4"]) * 1e6, 116.7, 0.05 * 116.7);
  EXPECT_NEAR(static_cast<double>(v["kCH4"]) * 1e3, 183.6, 0.05 * 183.6);
}

// Carbon dioxide's conductivity changes the form of its critical enhancement
// at 445 K (susceptibility at 445 K, damped correlation length above): the two
// forms meet within a fraction of a per cent. Saturated liquid and vapour
// (quality 0 and 1) are computed (about 100 and 22 mW/(m K) at 280 K in the
// tables of the correlation), and near the critical point the enhancement
// raises the conductivity well above that of the same density far from it.
TEST(EosFluidTypesE2E, CarbonDioxideConductivityAcrossItsFormsAndOnTheSaturationLine) {
  const TBatchResult r = SolveSI(
      "a = Conductivity(CarbonDioxide, T=444.9, P=10000)\nb = Conductivity(CarbonDioxide, T=445, P=10000)\n"
      "c = Conductivity(CarbonDioxide, T=280, x=0)\nd = Conductivity(CarbonDioxide, T=280, x=1)\n"
      "e = Conductivity(CarbonDioxide, T=305, P=7500)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(static_cast<double>(v["a"]), static_cast<double>(v["b"]), 0.005 * static_cast<double>(v["b"]));
  EXPECT_NEAR(static_cast<double>(v["c"]) * 1e3, 100, 5);
  EXPECT_NEAR(static_cast<double>(v["d"]) * 1e3, 22, 1.5);
  EXPECT_GT(static_cast<double>(v["e"]) * 1e3, 80);
}

// Surface tension from each type's correlation against tabulated values of
// saturated liquids (NIST Chemistry WebBook, rounded), mN/m, within 6 %.
TEST(EosFluidTypesE2E, SurfaceTensionAgreesWithTabulatedValues) {
  struct TCase {
    const char* Name;
    double T, Sigma;
  } cases[] = {{"R134a", 300, 8.1},          {"Ammonia", 300, 20.2}, {"Methane", 111.67, 13.4},
               {"CarbonDioxide", 250, 8.6}, {"Helium", 4.2, 0.112}, {"Ethane", 184.5, 16.0}};
  std::string text;
  for (const TCase& c : cases)
    text += std::string("sigma_") + c.Name + " = SurfaceTension(" + c.Name + ", T=" + Num(c.T) + ")\n";
  const TBatchResult r = SolveSI(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  for (const TCase& c : cases)
    EXPECT_NEAR(static_cast<double>(v[std::string("sigma_") + c.Name]) * 1e3, c.Sigma, 0.06 * c.Sigma) << c.Name;
}

// Viscosity and conductivity have no basis: the molar basis (densities per
// kmol inside the routines) gives the values of the mass basis, also for a
// state given by its molar volume and for carbon dioxide's conductivity,
// whose auxiliary states are solved in the user's units.
TEST(EosFluidTypesE2E, TransportIsTheSameOnTheMolarBasis) {
  const std::string mass =
      "a = Viscosity(Methane, T=150, P=5000)\nb = Conductivity(Ethane, T=250, P=3000)\n"
      "c = Viscosity(Ammonia, T=300, P=2000)\nd = Conductivity(Helium, T=4, P=100)\n"
      "e = Conductivity(CarbonDioxide, T=310, P=8000)\nf = Viscosity(R134a, T=280, P=1000)\n"
      "g = Viscosity(CarbonDioxide, T=310, v=0.0025)\n";
  const std::string molar = "a = Viscosity(Methane, T=150, P=5000)\nb = Conductivity(Ethane, T=250, P=3000)\n"
                            "c = Viscosity(Ammonia, T=300, P=2000)\nd = Conductivity(Helium, T=4, P=100)\n"
                            "e = Conductivity(CarbonDioxide, T=310, P=8000)\nf = Viscosity(R134a, T=280, P=1000)\n"
                            "g = Viscosity(CarbonDioxide, T=310, v=0.0025*44.01)\n";
  const TBatchResult r1 = SolveSI(mass), r2 = SolveSI(molar, 1);
  ASSERT_EQ(r1.ExitCode, 0) << r1.ErrorOutput;
  ASSERT_EQ(r2.ExitCode, 0) << r2.ErrorOutput;
  auto v1 = kovtest::NumericValues(r1.Output), v2 = kovtest::NumericValues(r2.Output);
  for (const char* k : {"a", "b", "c", "d", "e", "f", "g"})
    EXPECT_NEAR(static_cast<double>(v2[k]), static_cast<double>(v1[k]), 1e-6 * static_cast<double>(v1[k])) << k;
}

// In English units (F, psia): the same states give the SI values times the
// unit factors (1 W/(m K) = 0.57782 Btu/(hr ft R), 1 Pa s = 2419.1 lb/(ft hr));
// 310 K = 98.33 F, 8000 kPa = 1160.3 psia, 300 K = 80.33 F, 100 kPa = 14.5038 psia.
TEST(EosFluidTypesE2E, TransportInEnglishUnits) {
  const TBatchResult si = SolveSI("e = Conductivity(CarbonDioxide, T=310, P=8000)\n"
                                  "a = Viscosity(Methane, T=300, P=100)\nb = Conductivity(Ammonia, T=300, P=100)\n");
  const TBatchResult en = SolveSI("e = Conductivity(CarbonDioxide, T=98.33, P=1160.302)\n"
                                  "a = Viscosity(Methane, T=80.33, P=14.50377)\nb = Conductivity(Ammonia, T=80.33, P=14.50377)\n",
                                  0, 1);
  ASSERT_EQ(si.ExitCode, 0) << si.ErrorOutput;
  ASSERT_EQ(en.ExitCode, 0) << en.ErrorOutput;
  auto s = kovtest::NumericValues(si.Output), e = kovtest::NumericValues(en.Output);
  EXPECT_NEAR(static_cast<double>(e["a"]), static_cast<double>(s["a"]) * 2419.1, 1e-4 * 2419.1 * static_cast<double>(s["a"]));
  EXPECT_NEAR(static_cast<double>(e["b"]), static_cast<double>(s["b"]) * 0.57782, 1e-4 * static_cast<double>(s["b"]));
  // carbon dioxide's critical enhancement takes its heat capacities from
  // steps of 0.1 in the user's temperature unit: close, not equal
  EXPECT_NEAR(static_cast<double>(e["e"]), static_cast<double>(s["e"]) * 0.57782, 5e-3 * static_cast<double>(s["e"]));
}

TEST(EosFluidTypesE2E, TransportCorrelationsRefuseStatesOutsideTheirRange) {
  struct TCase {
    const char* Text;
    int Message;
    const char* Fragment;
  } cases[] = {
      // carbon dioxide: 100 MPa for the viscosity (its 200 K to 1500 K lie
      // outside the equation's own 216.591 K to 1100 K); 200 K to 1000 K
      // and 100 MPa for the conductivity
      {"x = Viscosity(CarbonDioxide, T=400, P=101000)", 140, "P <= 100 MPa"},
      {"x = Conductivity(CarbonDioxide, T=400, P=101000)", 140, "P <= 100 MPa"},
      {"x = Conductivity(CarbonDioxide, T=1000.5, P=100)", 137, "200 K <= T <= 1000 K"},
      // a two-phase state has no transport properties
      {"x = Viscosity(Ammonia, T=300, x=0.5)", 214, "Viscosity"},
      {"x = Conductivity(Methane, T=150, x=0.5)", 214, "Conductivity"},
      // R134a's viscosity correlation ends at 2.97 times 511.9 kg/m^3
      {"x = Viscosity(R134a, T=172, P=1000)", 100, "critical densities between 0 and 2.97"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = SolveSI(c.Text);
    EXPECT_EQ(r.ExitCode, 1) << c.Text;
    EXPECT_EQ(r.MessageNumber, c.Message) << c.Text << ": " << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find(c.Fragment), std::string::npos) << c.Text << ": " << r.ErrorOutput;
  }
  // At the ends of the ranges the correlations answer.
  const TBatchResult r = SolveSI("a = Conductivity(CarbonDioxide, T=1000, P=100)\nb = Viscosity(CarbonDioxide, T=400, P=100000)");
  EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
}

// $REFERENCE moves the zero of h and s: IIR 200 kJ/kg and 1 kJ/(kg K) for the
// saturated liquid at 0 C, ASHRAE 0 and 0 at -40 C, NBP 0 and 0 at 101.3 kPa.
// R717 names the Ammonia record, and both of its names use it.
TEST(EosFluidTypesE2E, ReferenceDirectiveMovesTheZeroOfEnthalpyAndEntropy) {
  struct TCase {
    const char* Directive;
    const char* Fluid;
    const char* State;
    double H, S;
  } cases[] = {
      {"$REFERENCE R134a IIR", "R134a", "T=273.15, x=0", 200, 1},
      {"$REFERENCE R22 ASH", "R22", "T=233.15, x=0", 0, 0},
      {"$REFERENCE R717 ASH", "Ammonia", "T=233.15, x=0", 0, 0},
      {"$REFERENCE Ammonia IIR", "R717", "T=273.15, x=0", 200, 1},
      {"$REFERENCE CarbonDioxide IIR", "R744", "T=273.15, x=0", 200, 1},
      {"$REFERENCE Methane NBP", "Methane", "P=101.3, x=0", 0, 0},
      {"$REFERENCE R152a NBP", "R152a", "P=101.3, x=0", 0, 0},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = SolveSI(std::string(c.Directive) + "\nh = Enthalpy(" + c.Fluid + ", " + c.State +
                                   ")\ns = Entropy(" + c.Fluid + ", " + c.State + ")\n");
    ASSERT_EQ(r.ExitCode, 0) << c.Directive << ": " << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    EXPECT_NEAR(static_cast<double>(v["h"]), c.H, 1e-6) << c.Directive;
    EXPECT_NEAR(static_cast<double>(v["s"]), c.S, 1e-8) << c.Directive;
  }
}
