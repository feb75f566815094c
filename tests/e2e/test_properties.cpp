// End to end: property functions in equations, from the text through the
// compiler (substance argument, indicators, the compile-time probe) and the
// evaluator's dispatch to the substance's slot, and back in the user's units.
//
// The substance is TestSubstance (TestFluid.h), entered the way a user's
// ideal-gas property file is: AddUserFluid with a one-line file, and the type
// that serves ideal-gas user files registered with the fluid factory. Every
// expected value is worked out by hand from its closed-form formulas and the
// published unit factors (1 Btu/lb = 2.326 kJ/kg, 1 Btu/lb-R = 4.1868 kJ/kg-K,
// T[K] = (T[F] + 459.67) / 1.8, 1 bar = 100 kPa, 1 psi = 6.894757 kPa).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/BatchSolve.h"
#include "core/FluidTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "properties/FluidFactory.h"
#include "properties/SteamNBS.h"
#include "units/UnitsList.h"

#include "E2eSupport.h"
#include "TestFluid.h"
#include "TestTempFolder.h"
#include "core/ProgramState.h"
#include "core/RunState.h"

using namespace kov;
using kove2e::Log;

namespace {

// Hand values of TestSubstance.
constexpr double Cp = 1.005, R = 0.287, T0 = 298.15, P0 = 100, MW = 28.97;
double H(double TK) { return Cp * (TK - T0); }  // kJ/kg

struct TUnits {
  uint8_t System, TempScale, PressureUnit, EnergyUnit, Basis;
};
constexpr TUnits SIkJ{0, 0, 0, 1, 0};       // SI, C, kPa, kJ, mass
constexpr TUnits SIJ{0, 1, 1, 0, 0};        // SI, K, bar, J, mass
constexpr TUnits English{1, 0, 0, 1, 0};    // English, F, psia
constexpr TUnits SIkJMolar{0, 0, 0, 1, 1};  // SI, C, kPa, kJ, molar

class PropertiesE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    LoadUnitsDatabase(Program.ProgramDir);
    // A user's ideal-gas property file names the substance on its first line.
    if (FindFluidIndex("TestSubstance") < 0) {
      // Kept while the program runs: the fluid table names the file.
      static const kovtest::TTempFolder folder("e2e_properties");
      const auto dir = folder.Path();
      std::filesystem::create_directories(dir);
      const auto file = dir / "TestSubstance.IDG";
      std::ofstream(file) << "TestSubstance\n";
      kov::Run.ErrorCode = 0;
      AddUserFluid(file.string());
      ASSERT_EQ(kov::Run.ErrorCode, 0);
    }
    RegisterUserFluidType(FluidKindIdealGas, &kove2e::MakeTestSubstance);
  }
  void TearDown() override { RegisterUserFluidType(FluidKindIdealGas, nullptr); }

  // Solves (or checks) Text in unit system U.
  TBatchResult Run(const std::string& text, TUnits u = SIkJ, bool checkOnly = false) {
    StartBatchEngine(FindDataFolder(""));
    // The workspace reset of a solve takes the stored unit system.
    Settings.DefaultUnitSystem.System = u.System;
    Settings.DefaultUnitSystem.TempScale = u.TempScale;
    Settings.DefaultUnitSystem.PressureUnit = u.PressureUnit;
    Settings.DefaultUnitSystem.EnergyUnit = u.EnergyUnit;
    Settings.DefaultUnitSystem.Basis = u.Basis;
    Log.Clear();
    TBatchResult r = SolveEquationsText(text, checkOnly);
    StartBatchEngine(FindDataFolder(""));  // factory unit system for the next test
    Settings.UnitSystem = Settings.DefaultUnitSystem;
    return r;
  }

  static long double Value(const TBatchResult& r, const std::string& name) {
    const auto v = kovtest::OutputValues(r.Output);
    EXPECT_TRUE(v.count(name)) << name << " missing in\n" << r.Output << r.ErrorOutput;
    return v.count(name) ? std::stold(v.at(name)) : -1.0e300L;
  }
};

// Takes the substance type away from the entry "Water" while a test runs, so
// that it stands for an entry of the fluid table that no type serves.
struct TWaterWithoutType {
  TWaterWithoutType() { RegisterFluidType(WaterFluidIndex, nullptr); }
  ~TWaterWithoutType() { RegisterSteamFluids(); }
};

// Relative closeness for hand values.
#define EXPECT_REL(got, want, rel) EXPECT_NEAR(static_cast<double>(got), (want), (rel) * (1 + std::fabs(want)))

TEST_F(PropertiesE2E, EnthalpyReachesTheSlotInInternalUnitsAndComesBackInUserUnits) {
  struct TCase {
    TUnits units;
    double internalT, internalP;  // what the slot must see (K, kPa)
    double expected;              // the result in the user's units
    const char* why;
  } cases[] = {
      {SIkJ, 573.15, 100, H(573.15), "300 C, 100 kPa: 1.005 x 275 kJ/kg"},
      {SIJ, 300, 10000, H(300) * 1000, "300 K, 100 bar: 1.005 x 1.85 kJ/kg in J/kg"},
      {English, (300 + 459.67) / 1.8, 100 * 6.894757, H((300 + 459.67) / 1.8) / 2.326,
       "300 F, 100 psia: kJ/kg over 2.326 gives Btu/lb"},
      {SIkJMolar, 573.15, 100, H(573.15) * MW, "molar basis: kJ/kmol = kJ/kg x molar mass"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = Run("h = enthalpy(TestSubstance, T=300, P=100)", c.units);
    ASSERT_EQ(r.ExitCode, 0) << c.why << ": " << r.ErrorOutput;
    EXPECT_REL(Value(r, "h"), c.expected, 1e-9) << c.why;
    // The slot: enthalpy, kinds T and P in written order, values converted.
    EXPECT_EQ(Log.ProbeCalls, 1) << c.why;
    ASSERT_GE(Log.RealCalls, 1) << c.why;
    EXPECT_EQ(Log.Slot, slotEnthalpy);
    EXPECT_EQ(Log.ArgCount, 2);
    EXPECT_EQ(Log.Kind[0], 1) << "T";
    EXPECT_EQ(Log.Kind[1], 2) << "P";
    EXPECT_DOUBLE_EQ(static_cast<double>(Log.Raw[0]), 300);
    EXPECT_DOUBLE_EQ(static_cast<double>(Log.Raw[1]), 100);
    EXPECT_REL(Log.Internal[0], c.internalT, 1e-12) << c.why;
    EXPECT_REL(Log.Internal[1], c.internalP, 1e-6) << c.why;
    EXPECT_EQ(Log.UnitConversion, 1);
    EXPECT_EQ(Log.FluidIndex, FindFluidIndex("TestSubstance"));
  }
}

TEST_F(PropertiesE2E, SpecificHeatFollowsTheEnergyUnit) {
  struct TCase {
    const char* text;
    TUnits units;
    double expected;
    const char* why;
  } cases[] = {
      {"c = cp(TestSubstance, T=300, P=100)", SIkJ, Cp, "kJ/kg-K"},
      {"c = cp(TestSubstance, T=300, P=100)", SIJ, Cp * 1000, "J/kg-K is 1000 x kJ/kg-K"},
      {"c = cp(TestSubstance, T=300, P=100)", English, Cp / 4.1868, "Btu/lb-R"},
      {"c = specheat(TestSubstance, T=300, P=100)", SIJ, Cp * 1000, "SpecHeat is the same slot"},
      {"c = cp(TestSubstance, T=300, P=100)", SIkJMolar, Cp * MW, "kJ/kmol-K"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = Run(c.text, c.units);
    ASSERT_EQ(r.ExitCode, 0) << c.text << ": " << r.ErrorOutput;
    EXPECT_REL(Value(r, "c"), c.expected, 2e-5) << c.text << " (" << c.why << ")";
    EXPECT_EQ(Log.Slot, slotSpecHeat) << c.text;
  }
}

TEST_F(PropertiesE2E, OtherStatePropertiesAndCallOrder) {
  const double TK = 573.15;  // 300 C
  const double v = R * TK / 100;
  struct TCase {
    const char* text;
    const char* name;
    double expected;
    const char* why;
  } cases[] = {
      {"x = volume(TestSubstance, T=300, P=100)", "x", v, "v = R T / P"},
      {"x = density(TestSubstance, T=300, P=100)", "x", 1 / v, "density is 1 / volume"},
      {"x = entropy(TestSubstance, T=300, P=200)", "x", Cp * std::log(TK / T0) - R * std::log(200 / P0),
       "s = cp ln(T/T0) - R ln(P/P0)"},
      {"x = intenergy(TestSubstance, T=300, P=100)", "x", (Cp - R) * (TK - T0), "u = cv (T - T0)"},
      {"x = enthalpy(TestSubstance, P=100, T=300)", "x", H(TK), "indicators in any order"},
      {"x = temperature(TestSubstance, h=100.5, P=100)", "x", T0 + 100.5 / Cp - 273.15, "T from h and P"},
      {"x = enthalpy(TestSubstance, T=400, P=100) - enthalpy(TestSubstance, T=300, P=100)", "x", 100.5,
       "two calls of one equation each get their own object, in order"},
      {"F$ = 'TestSubstance'\nx = enthalpy(F$, T=300, P=100)", "x", H(TK),
       "a substance named by a string variable at run time"},
      {"x = enthalpy('TestSubstance', T=300, P=100)", "x", H(TK), "quoted substance name"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = Run(c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.text << ": " << r.ErrorOutput;
    EXPECT_REL(Value(r, c.name), c.expected, 1e-9) << c.text << " (" << c.why << ")";
  }
}

TEST_F(PropertiesE2E, InverseUseIsSolvedForTheTemperature) {
  // 1.005 (T - 298.15) = 250  ->  T = 250 / 1.005 + 298.15 K, shown in C.
  const TBatchResult r = Run("enthalpy(TestSubstance, T=T1, P=100) = 250");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_REL(Value(r, "T1"), 250 / Cp + T0 - 273.15, 1e-9);
  EXPECT_GE(Log.RealCalls, 2) << "the solver iterates on the slot";
  EXPECT_EQ(Log.ProbeCalls, 1);
  EXPECT_EQ(Log.Made, 1) << "one object per call site, reused by every evaluation";

  // The same in English units: 250 Btu/lb.
  const TBatchResult e = Run("enthalpy(TestSubstance, T=T1, P=100) = 250", English);
  ASSERT_EQ(e.ExitCode, 0) << e.ErrorOutput;
  EXPECT_REL(Value(e, "T1"), (250 * 2.326 / Cp + T0) * 1.8 - 459.67, 1e-9);

  // A block of two equations: the enthalpy fixes T1, the volume then fixes P2.
  const TBatchResult b = Run("h2 = enthalpy(TestSubstance, T=T1, P=P2)\nh2 = 100.5\nvolume(TestSubstance, T=T1, P=P2) = 1");
  ASSERT_EQ(b.ExitCode, 0) << b.ErrorOutput;
  EXPECT_REL(Value(b, "T1"), 100.0 + 25.0, 1e-9);  // 298.15 + 100 K = 125 C
  EXPECT_REL(Value(b, "P2"), R * (T0 + 100), 1e-9);
}

TEST_F(PropertiesE2E, ProbeCallsTheSlotOnceAtCompileTimeWithoutEvaluating) {
  // Check only compiles: the probe is the one call the slot sees, with the
  // probe values 1, 1 and ProbeOnly set; it computes nothing.
  const TBatchResult r = Run("h = enthalpy(TestSubstance, T=T1, P=100)", SIkJ, true);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Log.ProbeCalls, 1);
  EXPECT_EQ(Log.RealCalls, 0);
  EXPECT_EQ(Log.ProbeSlot, slotEnthalpy);
  EXPECT_EQ(Log.ProbeArgCount, 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(Log.ProbeArgs[0]), 1);
  EXPECT_DOUBLE_EQ(static_cast<double>(Log.ProbeArgs[1]), 1);
  EXPECT_DOUBLE_EQ(static_cast<double>(Log.ProbeArgs[2]), 1);

  // Solving the same text: one probe, then real calls; the probe's value
  // (nothing computed) never reaches a variable.
  const TBatchResult s = Run("h = enthalpy(TestSubstance, T=T1, P=100)\nT1 = 300");
  ASSERT_EQ(s.ExitCode, 0) << s.ErrorOutput;
  EXPECT_EQ(Log.ProbeCalls, 1);
  EXPECT_GE(Log.RealCalls, 1);
  EXPECT_REL(Value(s, "h"), H(573.15), 1e-9);
}

TEST_F(PropertiesE2E, WrongArgumentsAreCompileErrors) {
  struct TCase {
    const char* text;
    int message;
    const char* why;
  } cases[] = {
      {"h = enthalpy(TestSubstance, T=300)", 107, "one argument: the slot refuses it in the probe"},
      {"h = enthalpy(TestSubstance, T=300, P=100, v=1)", 102, "three arguments"},
      {"h = enthalpy(TestSubstance, T=300, X=0.5)", 103, "a kind the slot refuses"},
      {"h = enthalpy(TestSubstance, T=300, T=400)", 101, "the same kind twice"},
      {"h = enthalpy(TestSubstance, h=1, u=2)", 107, "a pair that does not fix the state"},
      {"h = enthalpy(TestSubstance, Q=300, P=100)", 28, "an unknown indicator letter"},
      {"h = enthalpy(TestSubstance, C=1, P=100)", 28, "C is refused as an indicator"},
      {"h = enthalpy(TestSubstance, W=1, P=100)", 28, "W only for moist air"},
      {"h = enthalpy(TestSubstance, TT=300, P=100)", 28, "an indicator is one letter"},
      {"h = enthalpy(TestSubstance, T=300, P=100, h=1, s=2)", 28, "at most three indicators"},
      {"h = enthalpy(TestSubstance, 300, 100)", 27, "no indicator"},
      {"h = enthalpy(TestSubstance)", 27, "no state argument"},
      {"h = enthalpy(TestSubstance, T=300, P=100", 1, "unbalanced: the statement's parentheses are checked first"},
      {"h = enthalpy(TestSubstanz, T=300, P=100)", 29, "unknown substance"},
      {"h = enthalpy(, T=300, P=100)", 27, "no substance"},
  };
  for (const TCase& c : cases) {
    // Check mode: the error comes from the compiler, nothing is evaluated.
    const TBatchResult r = Run(c.text, SIkJ, true);
    EXPECT_EQ(r.ExitCode, 1) << c.text;
    EXPECT_EQ(r.MessageNumber, c.message) << c.text << " (" << c.why << "): " << r.ErrorOutput;
    EXPECT_EQ(Log.RealCalls, 0) << c.text;
  }
  // The texts of the messages as the user sees them.
  const TBatchResult unknown = Run("h = enthalpy(TestSubstanz, T=300, P=100)", SIkJ, true);
  EXPECT_NE(unknown.ErrorOutput.find("TestSubstanz is not a recognized substance name."), std::string::npos)
      << unknown.ErrorOutput;
  const TBatchResult missing = Run("h = enthalpy(TestSubstance, T=300)", SIkJ, true);
  EXPECT_NE(missing.ErrorOutput.find("Insufficient information has been provided"), std::string::npos)
      << missing.ErrorOutput;
  const TBatchResult letter = Run("h = enthalpy(TestSubstance, Q=300, P=100)", SIkJ, true);
  EXPECT_NE(letter.ErrorOutput.find("Improper property indicator encountered."), std::string::npos)
      << letter.ErrorOutput;
}

TEST_F(PropertiesE2E, TableFluidWithoutDataReportsIt) {
  // Water is in the fluid table but no substance type serves it here: the probe
  // passes (missing data are not argument errors), evaluation reports that
  // the data are not available.
  const TWaterWithoutType unserved;
  const TBatchResult check = Run("h = enthalpy(Water, T=100, P=101.325)", SIkJ, true);
  EXPECT_EQ(check.ExitCode, 0) << check.ErrorOutput;

  const TBatchResult r = Run("h = enthalpy(Water, T=100, P=101.325)");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.MessageNumber, 215) << r.ErrorOutput;
  EXPECT_NE(r.ErrorOutput.find("Enthalpy data are not available for this substance."), std::string::npos)
      << r.ErrorOutput;

  const TBatchResult inv = Run("enthalpy(Water, T=T1, P=101.325) = 400");
  EXPECT_EQ(inv.ExitCode, 1);
  EXPECT_EQ(inv.MessageNumber, 215) << inv.ErrorOutput;

  // The constants slot of the base type answers that no fluid was named
  // (the message of the run-time placeholder); what matters is a message,
  // not a value.
  const TBatchResult mw = Run("m = molarmass(Water)");
  EXPECT_EQ(mw.ExitCode, 1);
  EXPECT_EQ(mw.MessageNumber, 119) << mw.ErrorOutput;
  EXPECT_EQ(mw.Output.find("m="), std::string::npos);
}

TEST_F(PropertiesE2E, ConstantsOfTheSubstance) {
  const TBatchResult r = Run("m = molarmass(TestSubstance)\ni = isidealgas(TestSubstance)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_REL(Value(r, "m"), MW, 1e-12);
  EXPECT_REL(Value(r, "i"), 1.0, 1e-12);
}

TEST_F(PropertiesE2E, PressureAndEnergyUnitsOfArgumentsAndResults) {
  const double TK = 573.15;  // 300 C
  struct TCase {
    const char* text;
    TUnits units;
    double expected;
    const char* why;
  } cases[] = {
      {"x = volume(TestSubstance, T=300, P=1)", {0, 0, 3, 1, 0}, R * TK / 1000, "P in MPa"},
      {"x = volume(TestSubstance, T=300, P=100000)", {0, 0, 2, 1, 0}, R * TK / 100, "P in Pa"},
      {"x = volume(TestSubstance, T=300, P=1)", {1, 1, 1, 1, 0}, R * (300 / 1.8) / 101.325 / 0.06242797,
       "English R and atm: ft^3/lb"},
      {"x = entropy(TestSubstance, T=573.15, P=2)", {0, 1, 1, 0, 0},
       1000 * (Cp * std::log(TK / T0) - R * std::log(200 / P0)), "J/kg-K with K and bar"},
      {"x = temperature(TestSubstance, h=100500, P=1)", {0, 1, 1, 0, 0}, T0 + 100, "h in J/kg in, K out"},
      {"x = enthalpy(TestSubstance, T=temperature(TestSubstance, h=100.5, P=100), P=100)", SIkJ, 100.5,
       "a property call nested in another of a different function"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = Run(c.text, c.units);
    ASSERT_EQ(r.ExitCode, 0) << c.text << ": " << r.ErrorOutput;
    EXPECT_REL(Value(r, "x"), c.expected, 1e-6) << c.text << " (" << c.why << ")";
  }
}

TEST_F(PropertiesE2E, SubstanceNamedAtRunTime) {
  // The compiled object serves the placeholder; the first evaluation swaps in
  // the substance the string names.
  const TWaterWithoutType unserved;
  const TBatchResult water = Run("F$ = 'Water'\nh = enthalpy(F$, T=100, P=100)");
  EXPECT_EQ(water.MessageNumber, 215) << water.ErrorOutput;
  const TBatchResult none = Run("F$ = 'Nothing'\nh = enthalpy(F$, T=100, P=100)");
  EXPECT_EQ(none.MessageNumber, 29) << none.ErrorOutput;
  EXPECT_NE(none.ErrorOutput.find("NOTHING is not a recognized substance name."), std::string::npos)
      << none.ErrorOutput;
}

TEST_F(PropertiesE2E, StringSubstanceIsSwappedOnceAndObjectsAreFreed) {
  // Many evaluations of the solver: the placeholder object is replaced once,
  // then the replacement serves every further evaluation.
  const TBatchResult r = Run("F$ = 'TestSubstance'\nenthalpy(F$, T=T1, P=100) = 250");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_REL(Value(r, "T1"), 250 / Cp + T0 - 273.15, 1e-9);
  EXPECT_GE(Log.RealCalls, 2);
  EXPECT_EQ(Log.Made, 1);
  // The next compilation frees the equations and their substance objects
  // (Run clears the log before it compiles).
  Run("h = enthalpy(TestSubstance, T=300, P=100)");
  const int made = Log.Made;
  EXPECT_EQ(made, 1);
  Run("x = 1");
  EXPECT_EQ(Log.Destroyed, made);
}

TEST_F(PropertiesE2E, CpIsCheckedWhenEvaluated) {
  // Of the specific-heat family only SpecHeat, Viscosity, Conductivity and
  // Prandtl are probed by the compiler; Cp reports its arguments on evaluation.
  const TBatchResult probed = Run("c = specheat(TestSubstance, T=300, X=0.5)", SIkJ, true);
  EXPECT_EQ(probed.MessageNumber, 103) << probed.ErrorOutput;
  const TBatchResult check = Run("c = cp(TestSubstance, T=300, X=0.5)", SIkJ, true);
  EXPECT_EQ(check.ExitCode, 0) << check.ErrorOutput;
  const TBatchResult solve = Run("c = cp(TestSubstance, T=300, X=0.5)");
  EXPECT_EQ(solve.MessageNumber, 103) << solve.ErrorOutput;
}

TEST_F(PropertiesE2E, ComplexModeGivesARealValue) {
  const TBatchResult r = Run("$COMPLEX ON\nh = enthalpy(TestSubstance, T=300, P=100)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_REL(Value(r, "h_r"), H(573.15), 1e-9);
  EXPECT_EQ(Value(r, "h_i"), 0.0L);
}

TEST_F(PropertiesE2E, PropertyCallsInEveryKindOfStatement) {
  const double h300 = H(573.15);
  struct TCase {
    const char* text;
    double expected;
    const char* why;
  } cases[] = {
      {"h = ENTHALPY( testsubstance , t = 300 , p = 100 )", h300, "blanks and any letter case"},
      {"h = enthalpy(TestSubstance, T=2*150, P=50+50)", h300, "expressions as arguments"},
      {"T[1] = 300\nh = enthalpy(TestSubstance, T=T[1], P=100)", h300, "an array element as argument"},
      {"h = enthalpy(TestSubstance, T=300, P=100) + enthalpy(TestSubstance, T=300, P=100)", 2 * h300,
       "two calls of the same function in one equation"},
      {"h = density(TestSubstance, T=300, P=100) * volume(TestSubstance, T=300, P=100)", 1,
       "density times volume"},
      {"FUNCTION hf(T)\n hf := enthalpy(TestSubstance, T=T, P=100)\nEND\nh = hf(300)", h300,
       "inside a Function"},
      {"PROCEDURE hp(T : h)\n h := enthalpy(TestSubstance, T=T, P=100)\nEND\nCALL hp(300 : h)", h300,
       "inside a Procedure"},
      {"MODULE hm(T : h)\n h = enthalpy(TestSubstance, T=T, P=100)\nEND\nCALL hm(300 : h)", h300,
       "inside a Module"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = Run(c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.text << ": " << r.ErrorOutput;
    EXPECT_REL(Value(r, "h"), c.expected, 1e-9) << c.text << " (" << c.why << ")";
    EXPECT_GE(Log.ProbeCalls, 1) << c.text;
  }
  // Moist air takes the relative humidity (R); other substances refuse it.
  EXPECT_EQ(Run("h = enthalpy(AirH2O, T=30, P=100, R=0.5)", SIkJ, true).ExitCode, 0);
  EXPECT_EQ(Run("h = enthalpy(TestSubstance, T=30, P=100, R=0.5)", SIkJ, true).MessageNumber, 28);
}

TEST_F(PropertiesE2E, NestedPropertyCallsUseTheirOwnObjects) {
  // A call used as an argument of another is evaluated first, so each call
  // must reach the object that knows its own argument kinds.
  struct TCase {
    const char* text;
    double expected;
    const char* why;
  } cases[] = {
      {"x = enthalpy(TestSubstance, P=100, h=enthalpy(TestSubstance, T=400, P=100))", H(673.15),
       "same function nested, kinds (P, h) outside and (T, P) inside"},
      {"x = temperature(TestSubstance, v=1, P=100) + enthalpy(TestSubstance, T=temperature(TestSubstance, "
       "h=100.5, P=100), P=100)",
       100 / R - 273.15 + 100.5, "a nested call after an earlier call of the same function"},
      {"x = volume(TestSubstance, T=temperature(TestSubstance, P=100, v=volume(TestSubstance, T=25, P=50)), "
       "P=100)",
       R * (2 * T0) / 100, "three levels: v(25 C, 50 kPa) -> T at 100 kPa is 2 x 298.15 K"},
      {"x = enthalpy(TestSubstance, T=300, P=volume(TestSubstance, T=25, P=50)*0 + 100) + "
       "temperature(TestSubstance, h=1.005, P=100)",
       H(573.15) + (T0 + 1 - 273.15), "nested call in an expression, then a later call"},
      {"x = enthalpy(TestSubstance, P=100, h=sum(enthalpy(TestSubstance, T=25+i, P=100), i=1,3)) + 5",
       Cp * (1 + 2 + 3) + 5, "calls of the same function inside a SUM inside a call"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = Run(c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.text << ": " << r.ErrorOutput;
    EXPECT_REL(Value(r, "x"), c.expected, 1e-9) << c.text << " (" << c.why << ")";
  }
}

}  // namespace
