// End to end: the ideal gases through the batch entry that kovsolve uses, in
// the factory unit system (C, kPa, kJ, mass) and under $UnitSystem. Expected
// values: the program's published reference points (worked out from the
// correlations by hand), the NASA 7-coefficient polynomials
// (tests/properties/data/idealgas_nasa7.txt, made by
// tools/make-idealgas-reference.py), and identities of ideal gases.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "TestTempFolder.h"
#include "app/BatchSolve.h"
#include "core/FluidTable.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "properties/IdealGas.h"

using namespace kov;

namespace {

long double Value(const TBatchResult& r, const std::string& name) {
  const auto v = kovtest::NumericValues(r.Output);
  EXPECT_TRUE(v.count(name)) << name << " missing in\n" << r.Output << r.ErrorOutput;
  return v.count(name) ? v.at(name) : -1.0e300L;
}

#define EXPECT_REL(got, want, rel) \
  EXPECT_NEAR(static_cast<double>(got) / (want), 1.0, (rel)) << #got

const char* const SIKelvin = "$UnitSystem SI Mass K kPa kJ\n";
const char* const SIMolar = "$UnitSystem SI Molar K kPa kJ\n";

// The reference points: air's h, s and viscosity at 300 K, the enthalpy of
// formation of CH4 and cp at 300 K of CH4, C8H18 and C2H2, in the factory
// units (temperatures in C) and in kelvin.
TEST(IdealGasesE2E, ReferencePointsInFactoryUnitsAndInKelvin) {
  for (const bool kelvin : {false, true}) {
    const std::string T300 = kelvin ? "300" : "26.85", T298 = kelvin ? "298.15" : "25";
    const std::string text = std::string(kelvin ? SIKelvin : "") + "h = Enthalpy(Air, T=" + T300 + ")\n" +
                             "s = Entropy(Air, T=" + T300 + ", P=101.325)\n" + "mu = Viscosity(Air, T=" + T300 +
                             ")\n" + "hf = Enthalpy(CH4, T=" + T298 + ") * MolarMass(CH4)\n" +
                             "cpch4 = Cp(CH4, T=" + T300 + ") * MolarMass(CH4)\n" + "cpc8 = SpecHeat(C8H18, T=" +
                             T300 + ") * MolarMass(C8H18)\n" + "cpc2 = Cp(C2H2, T=" + T300 + ")\n";
    const TBatchResult r = kovtest::SolveFresh(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    EXPECT_REL(Value(r, "h"), 300.43, 1e-12);
    EXPECT_REL(Value(r, "s"), 5.7016, 1e-6);
    EXPECT_REL(Value(r, "mu"), 1.857E-5, 5e-4);
    EXPECT_REL(Value(r, "hf"), -74870, 1e-12);
    // CH4: -672.87 + 439.74*3^0.25 - 24.875*3^0.75 + 323.88*3^-0.5 = 36.1499
    // (the program's cp is the difference of h over 4 K: within 0.002).
    EXPECT_NEAR(static_cast<double>(Value(r, "cpch4")), 36.1499, 2e-3);
    EXPECT_NEAR(static_cast<double>(Value(r, "cpc8")), 188.700, 1e-3);
    EXPECT_NEAR(static_cast<double>(Value(r, "cpc2")), 1.69349, 1e-5);
  }
  // On the molar basis the enthalpy of formation comes directly.
  const TBatchResult molar = kovtest::SolveFresh(std::string(SIMolar) + "hf = Enthalpy(CH4, T=298.15)\n"
                                                 "s = Entropy(CH4, T=298.15, P=100)");
  ASSERT_EQ(molar.ExitCode, 0) << molar.ErrorOutput;
  EXPECT_REL(Value(molar, "hf"), -74870, 1e-12);
  EXPECT_REL(Value(molar, "s"), 186.256, 1e-12);
}

struct TRef {
  double T, cp, h, s;
};

std::map<std::string, std::vector<TRef>> NasaReference() {
  std::map<std::string, std::vector<TRef>> table;
  std::ifstream in(std::string(KOV_EXAMPLES_DIR) + "/../tests/properties/data/idealgas_nasa7.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string name;
    TRef r{};
    row >> name >> r.T >> r.cp >> r.h >> r.s;
    table[name].push_back(r);
  }
  return table;
}

std::string Fixed(double x) {
  std::ostringstream o;
  o.precision(10);
  o << x;
  return o.str();
}

// Every species (and air) through kovsolve against the NASA polynomials
// between 300 and 1000 K: cp, and h and s as changes from 298.15 K, within
// 3 % (the correlations' own deviation from NASA there is at most 2.5 %).
TEST(IdealGasesE2E, EverySpeciesFollowsTheNasaPolynomials) {
  const auto ref = NasaReference();
  ASSERT_FALSE(ref.empty());
  for (const auto& [name, rows] : ref) {
    std::string text = SIMolar;
    text += "href = Enthalpy(" + name + ", T=298.15)\nsref = Entropy(" + name + ", T=298.15, P=100)\n";
    std::vector<TRef> used;
    double h298 = 0, s298 = 0;
    for (const TRef& r : rows) {
      if (r.T == 298.15) h298 = r.h, s298 = r.s;
      if (r.T < 300 || r.T > 1000) continue;
      const std::string k = std::to_string(used.size());
      text += "cp" + k + " = Cp(" + name + ", T=" + Fixed(r.T) + ")\n";
      text += "h" + k + " = Enthalpy(" + name + ", T=" + Fixed(r.T) + ")\n";
      text += "s" + k + " = Entropy(" + name + ", T=" + Fixed(r.T) + ", P=100)\n";
      used.push_back(r);
    }
    const TBatchResult r = kovtest::SolveFresh(text);
    ASSERT_EQ(r.ExitCode, 0) << name << ": " << r.ErrorOutput;
    const auto v = kovtest::NumericValues(r.Output);
    for (size_t i = 0; i < used.size(); ++i) {
      const std::string k = std::to_string(i);
      EXPECT_NEAR(static_cast<double>(v.at("cp" + k)) / used[i].cp, 1, 0.03) << name << " cp at " << used[i].T;
      if (used[i].T > 310) {
        EXPECT_NEAR(static_cast<double>(v.at("h" + k) - v.at("href")) / (used[i].h - h298), 1, 0.03)
            << name << " h at " << used[i].T;
        EXPECT_NEAR(static_cast<double>(v.at("s" + k) - v.at("sref")) / (used[i].s - s298), 1, 0.03)
            << name << " s at " << used[i].T;
      }
    }
  }
}

// cp = T ds/dT for every ideal gas, by a central difference of the entropy
// over 0.02 K at 500 K (the family's cp is itself a difference of h over 4 K,
// exact to about 1E-5 of cp).
TEST(IdealGasesE2E, SpecificHeatIsTemperatureTimesEntropySlopeForEveryGas) {
  std::vector<std::string> names = {"Air"};
  for (int i = 1; i <= BuiltinFluidCount; ++i)
    if (BuiltinFluidRows[i].Kind == FluidKindIdealGas && i != 1) names.push_back(BuiltinFluidRows[i].Name);
  ASSERT_EQ(names.size(), 22u);
  std::string text = SIKelvin;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string n = names[i], k = std::to_string(i);
    text += "cp" + k + " = Cp(" + n + ", T=500)\n";
    text += "d" + k + " = 500 * (Entropy(" + n + ", T=500.01, P=200) - Entropy(" + n + ", T=499.99, P=200)) / 0.02\n";
  }
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string k = std::to_string(i);
    // Air's entropy above 300 K is a correlation of its own, fitted to its cp
    // within 0.2 %.
    EXPECT_NEAR(static_cast<double>(v.at("d" + k) / v.at("cp" + k)), 1, names[i] == "Air" ? 2e-3 : 3e-5) << names[i];
  }
}

// Every valid argument pair round-trips through equations, in the factory
// units and on the molar basis; the solver inverts a property call too.
TEST(IdealGasesE2E, ArgumentPairsRoundTrip) {
  for (const std::string units : {"", SIMolar}) {
    // (The solver's inversion starts from the guess 1: fine in C, not in K.)
    const std::string inversion = units.empty() ? "Enthalpy(Air, T=Tx) = 1000\nTa = Temperature(Air, h=1000)\n"
                                                : "Tx = 1\nTa = 1\n";
    const TBatchResult r = kovtest::SolveFresh(
        units + inversion +
        "T1 = 450\nP1 = 250\n"
        "h1 = Enthalpy(CO2, T=T1)\nu1 = IntEnergy(CO2, T=T1)\ns1 = Entropy(CO2, T=T1, P=P1)\n"
        "v1 = Volume(CO2, T=T1, P=P1)\n"
        "Th = Temperature(CO2, h=h1)\nTu = Temperature(CO2, u=u1)\nTsp = Temperature(CO2, s=s1, P=P1)\n"
        "Tsv = Temperature(CO2, s=s1, v=v1)\nTpv = Temperature(CO2, P=P1, v=v1)\n"
        "Pts = Pressure(CO2, T=T1, s=s1)\nPsv = Pressure(CO2, s=s1, v=v1)\nrho = Density(CO2, T=T1, P=P1)\n"
        "hsp = Enthalpy(CO2, s=s1, P=P1)\nvhp = Volume(CO2, h=h1, P=P1)\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    for (const char* t : {"Th", "Tu", "Tsp", "Tsv", "Tpv"}) EXPECT_REL(Value(r, t), 450, 1e-9) << t << units;
    EXPECT_REL(Value(r, "Pts"), 250, 1e-9);
    EXPECT_REL(Value(r, "Psv"), 250, 1e-9);
    EXPECT_REL(Value(r, "rho") * Value(r, "v1"), 1, 1e-12);
    EXPECT_REL(Value(r, "hsp"), static_cast<double>(Value(r, "h1")), 1e-9);
    EXPECT_REL(Value(r, "vhp"), static_cast<double>(Value(r, "v1")), 1e-9);
    EXPECT_REL(Value(r, "Tx"), static_cast<double>(Value(r, "Ta")), 1e-8);
  }
}

TEST(IdealGasesE2E, SubstanceNamedByAStringInAnyCase) {
  const TBatchResult r = kovtest::SolveFresh(
      "F$ = ' co2 '\nh = Enthalpy(F$, T=200)\nh2 = Enthalpy(CO2, T=200)\nG$ = 'AIR'\nm = MolarMass(G$)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Value(r, "h"), Value(r, "h2"));
  EXPECT_REL(Value(r, "m"), 28.9669, 1e-15);
}

TEST(IdealGasesE2E, MessagesOfWrongArguments) {
  struct TCase {
    const char* text;
    int number;
    const char* message;
  } cases[] = {
      {"h = Enthalpy(Air, x=0.5, P=100)", 103, "Quality is not applicable for ideal gases."},
      {"c = Cp(Air, T=300, P=100)", 136,
       "Temperature must be the only argument (aside from the fluid name) for the ideal gas SpecHeat function."},
      {"c = SpecHeat(CO2, T=300, P=100)", 136, "ideal gas SpecHeat"},
      {"T = Temperature(N2, P=100)", 104, "The temperature of an ideal gas cannot be determined given only its pressure."},
      {"h = Enthalpy(Air, T=-300)", 143, "The absolute temperature supplied to this property function is negative."},
      {"v = Volume(O2, T=300)", 201, "Two independent variables must be supplied"},
      {"s = Entropy(O2, T=300, h=100)", 107, "Insufficient information"},
      {"k = Conductivity(H2, T=300, P=100)", 136, "ideal gas Conductivity"},
      {"t = T_crit(Air)", 334, "Critical properties are not available for this substance."},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.ExitCode, 1) << c.text;
    EXPECT_EQ(r.MessageNumber, c.number) << c.text << ": " << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find(c.message), std::string::npos) << c.text << ": " << r.ErrorOutput;
  }
}

TEST(IdealGasesE2E, TemperatureOutsideTheRangeWarnsAndSolves) {
  const TBatchResult r = kovtest::SolveFresh(std::string("$WARNINGS ON\n") + SIKelvin +
                                             // A block of two: the warnings of its last Newton
                                             // step stand (a one-unknown solve drops those of
                                             // its trial points).
                                             "a + b = Enthalpy(CH4, T=3700) + Viscosity(CO2, T=3000)\na - b = 1");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  bool enthalpy = false, viscosity = false;
  for (const std::string& line : Warnings.WarningLines) {
    if (line == "CH4 property correlations may not be accurate for temperatures outside of the range 250 K < T < 3500 K.")
      enthalpy = true;
    if (line.find("Temperature is out of range for Viscosity of CO2.") == 0) viscosity = true;
  }
  EXPECT_TRUE(enthalpy);
  EXPECT_TRUE(viscosity);
  EXPECT_GT(Value(r, "a"), 0);
}

// A user ideal gas from a ".IDG" file, and a malformed one refused with the
// file's name and line.
TEST(IdealGasesE2E, UserIdealGasFiles) {
  static const kovtest::TTempFolder folder("e2e_idg");
  StartBatchEngine(FindDataFolder(""));
  RegisterIdealGasFluids();
  auto write = [&](const std::string& name, const std::string& line7) {
    const auto path = folder / (name + ".IDG");
    {
      std::ofstream out(path);
      out << name << "\n28\n100\n200\n1000\n29 0\n" << line7 << "\n";
      for (int i = 0; i < 8; ++i) out << "0 0\n";
      out << "298.15\n100\n0\n200\n0\n0\n100\n1000\n1E-5\n0\n0\n0\n0\n0\n100\n1000\n0.02\n0\n0\n0\n0\n0\n";
    }
    if (FindFluidIndex(name) < 0) {
      kov::Run.ErrorCode = 0;
      AddUserFluid(path.string());
      EXPECT_EQ(kov::Run.ErrorCode, 0) << name << " " << kov::Run.ErrorText;
    }
    return path.string();
  };
  write("GoodGas", "0 0");
  const std::string bad = write("BadGas", "zero 0");
  const TBatchResult good = kovtest::SolveFresh(std::string(SIMolar) + "h = Enthalpy(GoodGas, T=398.15)\n"
                                                "s = Entropy(GoodGas, T=596.3, P=100)");
  ASSERT_EQ(good.ExitCode, 0) << good.ErrorOutput;
  EXPECT_REL(Value(good, "h"), 29 * 100, 1e-12);  // cp = 29 kJ/kmol-K from 298.15 K, where h = 0
  EXPECT_REL(Value(good, "s"), 200 + 29 * std::log(2.0), 1e-12);
  const TBatchResult r = kovtest::SolveFresh("h = Enthalpy(BadGas, T=300)");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.MessageNumber, 336) << r.ErrorOutput;
  EXPECT_NE(r.ErrorOutput.find("Error in reading " + bad + " on line 7."), std::string::npos) << r.ErrorOutput;
}

}  // namespace
