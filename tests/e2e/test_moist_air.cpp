// End to end: moist air (AirH2O) through the compiler, the evaluator and the
// substance's slots, as kovsolve runs it.
//
// The reference states (data/psychrometrics_reference.txt) are computed by
// tools/make-psychro-reference.py from the standard psychrometric relations
// (ASHRAE Handbook - Fundamentals 2017 ch. 1, ideal mixture, no enhancement
// factor, IAPWS-95 saturation pressure). The program gets its water data
// from the water substance when that is available and from its own
// correlations otherwise; the tolerance of 0.5 % (with a floor of 0.05 K for
// temperatures near 0 C) is met by both: the two enthalpy formulations of
// the vapour differ by about 0.1 % (2546 against 2547.5 kJ/kg at 25 C), the
// saturation pressures by less than 0.01 %.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "properties/FluidFactory.h"
#include "properties/SteamNBS.h"

#include "E2eSupport.h"

using namespace kov;

namespace {

struct TReferenceState {
  double T, P, R, W, h, v, Dew, Wet;
};

std::vector<TReferenceState> ReadReference() {
  std::vector<TReferenceState> rows;
  std::ifstream in(std::string(KOV_TEST_DATA_DIR) + "/psychrometrics_reference.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    TReferenceState r{};
    if (s >> r.T >> r.P >> r.R >> r.W >> r.h >> r.v >> r.Dew >> r.Wet) rows.push_back(r);
  }
  return rows;
}

std::string Num(double x) {
  std::ostringstream s;
  s.precision(12);
  s << x;
  return s.str();
}

// Relative 0.5 %, with an absolute floor for values near zero.
void ExpectClose(long double got, double want, double floor, const std::string& what) {
  EXPECT_NEAR(static_cast<double>(got), want, std::max(0.005 * std::fabs(want), floor)) << what;
}

// Runs Check with the water substance taken out of the fluid factory, so
// that the psychrometric relations fall back on their own correlations.
void WithoutTheWaterSubstance(void (*Check)()) {
  RegisterFluidType(SteamFluidIndex, nullptr);
  Check();
  RegisterSteamFluids();
}

void CheckAgainstTheReferenceTable();

TEST(MoistAirE2E, AgreesWithTheStandardPsychrometricRelations) { CheckAgainstTheReferenceTable(); }

// Without the water substance the relations' own correlations take over.
TEST(MoistAirE2E, AgreesWithTheStandardRelationsOnItsOwnWaterCorrelations) {
  WithoutTheWaterSubstance(&CheckAgainstTheReferenceTable);
}

void CheckAgainstTheReferenceTable() {
  const std::vector<TReferenceState> rows = ReadReference();
  ASSERT_GE(rows.size(), 40u);
  for (const TReferenceState& s : rows) {
    const std::string T = Num(s.T), P = Num(s.P), W = Num(s.W);
    const std::string text =
        "wR = HumRat(AirH2O, T=" + T + ", P=" + P + ", R=" + Num(s.R) + ")\n" +
        "wB = HumRat(AirH2O, T=" + T + ", P=" + P + ", B=" + Num(s.Wet) + ")\n" +
        "wD = HumRat(AirH2O, T=" + T + ", P=" + P + ", D=" + Num(s.Dew) + ")\n" +
        "r = RelHum(AirH2O, T=" + T + ", P=" + P + ", W=" + W + ")\n" +
        "h = Enthalpy(AirH2O, T=" + T + ", P=" + P + ", W=" + W + ")\n" +
        "v = Volume(AirH2O, T=" + T + ", P=" + P + ", W=" + W + ")\n" +
        "d = DewPoint(AirH2O, T=" + T + ", P=" + P + ", W=" + W + ")\n" +
        "b = WetBulb(AirH2O, T=" + T + ", P=" + P + ", W=" + W + ")\n" +
        "t = Temperature(AirH2O, h=" + Num(s.h) + ", P=" + P + ", W=" + W + ")\n";
    const TBatchResult r = kovtest::SolveFresh(text);
    const std::string at = "T=" + T + " P=" + P + " R=" + Num(s.R);
    ASSERT_EQ(r.ExitCode, 0) << at << ": " << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    // Humidity ratios: the floor is far below the smallest W of the table.
    ExpectClose(v["wR"], s.W, 1e-6, "HumRat(T,P,R) " + at);
    ExpectClose(v["wB"], s.W, 1e-5, "HumRat(T,P,B) " + at);
    ExpectClose(v["wD"], s.W, 1e-6, "HumRat(T,P,D) " + at);
    ExpectClose(v["r"], s.R, 1e-6, "RelHum " + at);
    ExpectClose(v["h"], s.h, 1e-3, "Enthalpy " + at);
    ExpectClose(v["v"], s.v, 1e-6, "Volume " + at);
    ExpectClose(v["d"], s.Dew, 0.05, "DewPoint " + at);
    ExpectClose(v["b"], s.Wet, 0.05, "WetBulb " + at);
    // Temperature inverts the enthalpy: its tolerance is the temperature
    // change that moves h by 0.5 % (cp of the mixture 1.006 + 1.86 W).
    EXPECT_NEAR(static_cast<double>(v["t"]), s.T, 0.005 * s.h / (1.006 + 1.86 * s.W)) << "Temperature(h,P,W) " << at;
  }
}

// The oracles of the substance's description, each with its reason.
void ValuesOfKnownStates();
TEST(MoistAirE2E, ValuesOfKnownStates) { ValuesOfKnownStates(); }
TEST(MoistAirE2E, ValuesOfKnownStatesOnItsOwnWaterCorrelations) {
  WithoutTheWaterSubstance(&ValuesOfKnownStates);
}
void ValuesOfKnownStates() {
  struct TCase {
    const char* text;
    double expected, tolerance;
    const char* why;
  } cases[] = {
      // W = 0.62198 * 3.1699 / (101.325 - 3.1699) * 0.99999 = 0.020087.
      {"x = HumRat(AirH2O, T=25, P=101.325, R=1)", 0.020087, 2e-5, "R = 1 taken as 0.99999"},
      {"x = WetBulb(AirH2O, T=25, P=101.325, R=1)", 25, 1e-6, "saturated air: wet bulb = dry bulb"},
      {"x = WetBulb(AirH2O, T=25, P=101.325, R=0.5)", 17.89, 0.05, "psychrometric chart, 25 C 50 %"},
      {"x = DewPoint(AirH2O, T=25, P=101.325, R=1)", 25, 1e-6, "saturated air: dew point = dry bulb"},
      // v = 8.31441/28.9669 * 298.15 / (101.325 - 1.5997) = 0.85817 with
      // pv = 0.01 * 101.325 / 0.63198 = 1.6033 kPa.
      {"x = Volume(AirH2O, T=25, P=101.325, W=0.01)", 0.8582, 5e-4, "per kg of dry air"},
      {"x = 1/Density(AirH2O, T=25, P=101.325, W=0.01)", 0.8582, 5e-4, "Density is 1/Volume"},
      // The same state given by R: RelHum of it, then the volume.
      {"r = RelHum(AirH2O, T=25, P=101.325, W=0.01)\nx = Volume(AirH2O, T=25, P=101.325, R=r)", 0.8582, 5e-4,
       "volume from R equals volume from W"},
      // Temperature inverts Enthalpy within the search's residual.
      {"h = Enthalpy(AirH2O, T=31.5, P=101.325, W=0.012)\nx = Temperature(AirH2O, h=h, P=101.325, W=0.012)", 31.5,
       1e-5, "Temperature(h) inverts Enthalpy"},
      {"x = Temperature(AirH2O, B=17.89, P=101.325, R=0.5)", 25, 0.05, "dry bulb from wet bulb"},
      {"v = Volume(AirH2O, T=30, P=101.325, R=0.4)\nx = Temperature(AirH2O, v=v, P=101.325, R=0.4)", 30, 1e-4,
       "dry bulb from volume"},
      // Through the saturation line of the water substance one way and the
      // IAPWS 1992 line the other: they differ by up to 0.02 % (0.01 K).
      {"w = HumRat(AirH2O, T=30, P=101.325, R=0.4)\nx = Temperature(AirH2O, R=0.4, P=101.325, W=w)", 30, 0.01,
       "dry bulb from R and W"},
      {"v = Volume(AirH2O, T=30, P=101.325, R=0.4)\nx = HumRat(AirH2O, T=30, P=101.325, v=v) / "
       "HumRat(AirH2O, T=30, P=101.325, R=0.4)",
       1, 1e-5, "humidity ratio from volume"},
      {"h = Enthalpy(AirH2O, T=30, P=101.325, R=0.4)\nx = HumRat(AirH2O, h=h, P=101.325, R=0.4) / "
       "HumRat(AirH2O, T=30, P=101.325, R=0.4)",
       1, 1e-5, "humidity ratio from enthalpy and R"},
      {"x = RelHum(AirH2O, T=30, P=101.325, D=DewPoint(AirH2O, T=30, P=101.325, R=0.4))", 0.4, 3e-4,
       "relative humidity from the dew point"},
      // Below 0 C the air is saturated over ice: ASHRAE table 2 at -10 C gives
      // Ws = 0.0016062 with the enhancement factor 1.0045 (0.0015990 without)
      // and hs = -6.072 kJ/kg.
      {"x = HumRat(AirH2O, T=-10, P=101.325, R=1)", 0.0015990, 0.005 * 0.0015990, "saturated over ice"},
      {"x = Enthalpy(AirH2O, T=-10, P=101.325, R=1)", -6.072, 0.005 * 6.072, "saturated over ice"},
      // Cold air: the vapour stays a vapour where its saturation pressure is
      // below 0.01 kPa. Dry air at -50 C has h = -50.222 kJ/kg (ASHRAE table 2),
      // the vapour 2501 + 1.86 (-50) = 2408 kJ/kg: h = -50.222 + 2.408.
      {"x = Enthalpy(AirH2O, T=-50, P=101.325, W=0.001)", -47.814, 0.005 * 47.814, "cold air"},
      // Dry air: h = cp t with cp about 1.006 kJ/kg-K.
      {"x = Enthalpy(AirH2O, T=25, P=101.325, W=0)", 25.15, 0.05, "dry air"},
      // cp = 1.006 + 1.86 W (kJ/kg-K per kg of dry air) at W = 0.01.
      {"x = Cp(AirH2O, T=25, P=101.325, W=0.01)", 1.0246, 0.005, "mixture cp"},
      // u = h - P v: the enthalpy less the flow work per kg of dry air.
      {"x = IntEnergy(AirH2O, T=25, P=101.325, W=0.01) - Enthalpy(AirH2O, T=25, P=101.325, W=0.01) + "
       "101.325 * Volume(AirH2O, T=25, P=101.325, W=0.01)",
       0, 1e-6, "u = h - P v"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.text << ": " << r.ErrorOutput;
    EXPECT_NEAR(static_cast<double>(kovtest::NumericValues(r.Output)["x"]), c.expected, c.tolerance)
        << c.text << " (" << c.why << ")";
  }
}

// Impossible inputs and wrong argument sets are refused with a catalogue
// message; nothing returns a NaN, an infinity or hangs.
void RefusesImpossibleStatesWithAMessage();
TEST(MoistAirE2E, RefusesImpossibleStatesWithAMessage) { RefusesImpossibleStatesWithAMessage(); }
TEST(MoistAirE2E, RefusesImpossibleStatesWithAMessageOnItsOwnWaterCorrelations) {
  WithoutTheWaterSubstance(&RefusesImpossibleStatesWithAMessage);
}
void RefusesImpossibleStatesWithAMessage() {
  struct TCase {
    const char* text;
    int message;
    const char* why;
  } cases[] = {
      {"x = HumRat(AirH2O, T=25, P=101.325, R=1.2)", 128, "relative humidity above 1"},
      {"x = Volume(AirH2O, T=25, P=101.325, R=-0.1)", 128, "negative relative humidity"},
      {"x = Volume(AirH2O, T=25, P=101.325, W=-0.001)", 135, "negative humidity ratio"},
      {"x = HumRat(AirH2O, T=25, P=3, R=1)", 132, "P below the saturation pressure at T"},
      {"x = HumRat(AirH2O, T=25, P=2, D=20)", 132, "P below the saturation pressure at D"},
      {"x = HumRat(AirH2O, T=25, P=2, B=20)", 132, "P below the saturation pressure at B"},
      {"x = Volume(AirH2O, T=120, P=101.325, R=1)", 132, "above the boiling point at P"},
      {"x = Enthalpy(AirH2O, T=25, P=3.1, R=1)", 132, "P just below the saturation pressure"},
      {"x = DewPoint(AirH2O, T=25, P=3, R=1)", 132, "P below the saturation pressure"},
      {"x = Temperature(AirH2O, R=0, P=101.325, W=0.01)", 383, "R = 0 with vapour present"},
      {"x = DewPoint(AirH2O, T=25, P=101.325, R=0)", 383, "dry air has no dew point"},
      {"x = Enthalpy(AirH2O, R=0, P=101.325, W=0.01)", 383, "R = 0 with vapour present"},
      {"x = WetBulb(AirH2O, R=0, P=101.325, W=0.01)", 383, "R = 0 with vapour present"},
      {"x = RelHum(AirH2O, T=25, P=101.325, R=0.3)", 203, "R asked from R"},
      {"x = HumRat(AirH2O, T=25, P=101.325, W=0.01)", 123, "W asked from W"},
      {"x = DewPoint(AirH2O, T=25, P=101.325, D=10)", 125, "D asked from D"},
      {"x = Temperature(AirH2O, T=25, P=101.325, R=0.3)", 129, "T asked from T"},
      {"x = WetBulb(AirH2O, T=25, P=101.325, v=0.8)", 126, "volume not taken by WetBulb"},
      {"x = IntEnergy(AirH2O, R=0.5, P=101.325, W=0.01)", 131, "neither T nor h"},
      {"x = Volume(AirH2O, T=25, P=101.325, h=50)", 133, "enthalpy not taken by Volume"},
      {"x = Entropy(AirH2O, P=101.325, R=0.5, W=0.01)", 123, "the nested HumRat does not take W"},
      {"x = Cp(AirH2O, R=0.5, P=101.325, W=0.01)", 133, "no temperature argument to perturb"},
      {"x = MolarMass(AirH2O)", 337, "the mixture has no fixed molar mass"},
      {"x = Pressure(AirH2O, T=25, R=0.5, h=50)", 134, "not implemented"},
      {"x = SoundSpeed(AirH2O, T=25, P=101.325, R=0.5)", 134, "not implemented"},
      {"x = Quality(AirH2O, T=25, P=101.325)", 103, "no quality for an ideal gas"},
      {"x = T_sat(AirH2O, P=101.325)", 118, "no saturation of the mixture"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.ExitCode, 1) << c.text << " (" << c.why << ")";
    EXPECT_EQ(r.MessageNumber, c.message) << c.text << " (" << c.why << "): " << r.ErrorOutput;
  }
}

// A dew point above the dry bulb is supersaturated air: warned about
// (message 138), and the calculation goes on with the mixture's values.
TEST(MoistAirE2E, DewPointAboveTheDryBulbIsWarnedAbout) {
  for (const char* text : {"x = HumRat(AirH2O, T=25, P=101.325, D=30)", "x = Enthalpy(AirH2O, T=25, P=101.325, D=26)",
                           "x = Volume(AirH2O, T=25, P=101.325, D=30)"}) {
    const TBatchResult r = kovtest::SolveFresh(std::string("$WARNINGS ON\n") + text);
    EXPECT_EQ(r.ExitCode, 0) << text << ": " << r.ErrorOutput;
    EXPECT_NE(r.WarningOutput.find("is greater than the saturation humidity ratio"), std::string::npos)
        << text << ": " << r.WarningOutput;
  }
  Settings.Preferences.DisplayWarningsPref = 0;
}

TEST(MoistAirE2E, EnglishUnitsGiveTheSameStates) {
  StartBatchEngine(FindDataFolder(""));
  // 77 F = 25 C, 14.696 psia = 101.325 kPa: W is dimensionless, the same in both systems.
  const TBatchResult r = SolveEquationsText(
      "$UNITSYSTEM ENG F PSIA\nw = HumRat(AirH2O, T=77, P=14.696, R=0.5)\n"
      "d = DewPoint(AirH2O, T=77, P=14.696, R=0.5)\nv = Volume(AirH2O, T=77, P=14.696, R=0.5)",
      false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(static_cast<double>(v["w"]), 0.0098839, 0.005 * 0.0098839);
  // Dew point 13.864 C = 56.96 F.
  EXPECT_NEAR(static_cast<double>(v["d"]), 56.96, 0.1);
  // 0.858047 m^3/kg = 13.745 ft^3/lb.
  EXPECT_NEAR(static_cast<double>(v["v"]), 13.745, 0.005 * 13.745);
}

TEST(MoistAirE2E, MolarBasisGivesTheSameTemperaturesAndRatios) {
  // On the molar basis h is per kmol of dry air; W, R and the temperatures
  // are the same as on the mass basis (25 C, 50 %: W = 0.0098839, wet bulb
  // 17.889 C by the reference table).
  StartBatchEngine(FindDataFolder(""));
  const TBatchResult r = SolveEquationsText(
      "$UNITSYSTEM SI C KPA MOLAR\n"
      "w = HumRat(AirH2O, T=25, P=101.325, R=0.5)\n"
      "b = WetBulb(AirH2O, T=25, P=101.325, R=0.5)\n"
      "wb = HumRat(AirH2O, T=25, P=101.325, B=b)\n"
      "h = Enthalpy(AirH2O, T=25, P=101.325, W=w)\n"
      "wh = HumRat(AirH2O, T=25, P=101.325, h=h)\n"
      "r = RelHum(AirH2O, T=25, P=101.325, h=h)\n"
      "c = Cp(AirH2O, T=25, P=101.325, D=25)\n"
      "ds = Entropy(AirH2O, T=25, P=101.325, W=0.01) - Entropy(AirH2O, T=25, P=101.325, W=0)",
      false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(static_cast<double>(v["w"]), 0.0098839, 0.005 * 0.0098839);
  EXPECT_NEAR(static_cast<double>(v["b"]), 17.889, 0.05);
  EXPECT_NEAR(static_cast<double>(v["wb"] / v["w"]), 1, 1e-4);
  EXPECT_NEAR(static_cast<double>(v["wh"] / v["w"]), 1, 1e-9);
  EXPECT_NEAR(static_cast<double>(v["r"]), 0.5, 1e-5);
  // cp per kmol of dry air at saturation: 28.9669 (1.006 + 1.86 * 0.0201) = 30.22 kJ/kmol-K.
  EXPECT_NEAR(static_cast<double>(v["c"]), 30.22, 0.005 * 30.22);
  // The entropy added by W = 0.01 per kmol of dry air: 28.9669 * 0.093291
  // (the hand value per kg in EntropyAndTransportMixDryAirWithVapour).
  EXPECT_NEAR(static_cast<double>(v["ds"]), 28.9669 * 0.093291, 0.005 * 28.9669 * 0.093291);
}

// Every accepted set of arguments of the psychrometric functions reaches the
// same state: 25 C, 50 %, 101.325 kPa from the reference table (W 0.0098838578,
// h 50.329128 kJ/kg, v 0.85804709 m^3/kg, dew point 13.864418 C, wet bulb
// 17.888774 C; u = h - P v = -36.613 kJ/kg).
void EveryAcceptedCombinationReachesTheState();
TEST(MoistAirE2E, EveryAcceptedCombinationReachesTheState) { EveryAcceptedCombinationReachesTheState(); }
TEST(MoistAirE2E, EveryAcceptedCombinationReachesTheStateOnItsOwnWaterCorrelations) {
  WithoutTheWaterSubstance(&EveryAcceptedCombinationReachesTheState);
}
void EveryAcceptedCombinationReachesTheState() {
  const char* const T = "T=25", * const R = "R=0.5", * const W = "W=0.0098838578", * const h = "h=50.329128",
                    * const v = "v=0.85804709", * const D = "D=13.864418", * const B = "B=17.888774";
  struct TFunction {
    const char* name;
    double expected, floor;
    std::vector<std::pair<const char*, const char*>> pairs;
  } functions[] = {
      {"HumRat", 0.0098838578, 1e-6, {{T, R}, {T, B}, {T, D}, {D, R}, {T, h}, {T, v}, {h, R}, {B, R}, {v, R}}},
      {"RelHum", 0.5, 1e-6, {{T, W}, {T, B}, {T, D}, {T, h}, {T, v}, {h, W}, {B, W}, {v, W}, {v, D}}},
      {"DewPoint", 13.864418, 0.05, {{T, R}, {T, W}, {T, B}, {R, W}, {v, R}, {v, W}}},
      {"WetBulb", 17.888774, 0.05, {{T, R}, {T, W}, {T, D}, {T, h}, {h, W}, {h, R}, {h, D}, {R, W}, {R, D}}},
      {"Enthalpy", 50.329128, 1e-3, {{T, R}, {T, W}, {T, B}, {T, D}, {R, W}, {R, D}, {v, R}, {v, W}}},
      {"Temperature", 25, 0.05, {{R, W}, {B, R}, {B, W}, {v, R}, {v, W}, {h, R}, {h, W}}},
      {"IntEnergy", -36.613, 1e-3, {{T, R}, {T, W}, {h, R}, {h, W}}},
      {"Volume", 0.85804709, 1e-6, {{T, R}, {T, W}, {T, B}, {T, D}, {R, W}, {R, D}}},
  };
  for (const TFunction& f : functions) {
    for (const auto& [a, b] : f.pairs) {
      const std::string text = std::string("x = ") + f.name + "(AirH2O, " + a + ", P=101.325, " + b + ")";
      const TBatchResult r = kovtest::SolveFresh(text);
      ASSERT_EQ(r.ExitCode, 0) << text << ": " << r.ErrorOutput;
      // Temperatures from an enthalpy carry the 0.1 % difference of the two
      // vapour-enthalpy formulations: 0.1 K.
      const bool fromH = std::string(a).rfind("h=", 0) == 0 || std::string(b).rfind("h=", 0) == 0;
      const double floor = fromH && f.floor == 0.05 ? 0.1 : f.floor;
      ExpectClose(kovtest::NumericValues(r.Output)["x"], f.expected, floor, text);
    }
  }
}

TEST(MoistAirE2E, EntropyAndTransportMixDryAirWithVapour) {
  const TBatchResult r = kovtest::SolveFresh(
      "m0 = Viscosity(AirH2O, T=25, P=101.325, W=0)\nma = Viscosity(Air, T=25)\n"
      "k0 = Conductivity(AirH2O, T=25, P=101.325, W=0)\nka = Conductivity(Air, T=25)\n"
      "mv = Viscosity(H2O, T=25)\nm1 = Viscosity(AirH2O, T=25, P=101.325, W=0.01)\n"
      "s0 = Entropy(AirH2O, T=25, P=101.325, W=0)\nsa = Entropy(Air, T=25, P=101.325)\n"
      "ds = Entropy(AirH2O, T=25, P=101.325, W=0.01) - s0\n"
      "dsR = Entropy(AirH2O, T=25, P=101.325, R=RelHum(AirH2O, T=25, P=101.325, W=0.01)) - s0");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  // Perfectly dry air is the dry-air substance.
  EXPECT_NEAR(static_cast<double>(v["m0"] / v["ma"]), 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(v["k0"] / v["ka"]), 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(v["s0"] - v["sa"]), 0, 1e-9);
  // Mixing with the fixed interaction factors 0.839 and 0.7438, by hand:
  // x = 0.01/1.01, y = 1 - x, mu = y mua/(y + 0.839 x) + x muv/(x + 0.7438 y).
  const double x = 0.01 / 1.01, y = 1 - x, mua = static_cast<double>(v["ma"]), muv = static_cast<double>(v["mv"]);
  EXPECT_NEAR(static_cast<double>(v["m1"]), y * mua / (y + 0.839 * x) + x * muv / (x + 0.7438 * y), 1e-12);
  // Adding W = 0.01 of vapour at pv = 1.6033 kPa lowers the air to pa = 99.7217 kPa:
  // ds = W (sg(25 C) + 0.46152 ln(3.1699/pv)) + 0.287031 ln(101.325/pa)
  //    = 0.01 (8.5567 + 0.31457) + 0.0045782 = 0.093291 kJ/kg-K
  // (sg(25 C) = 8.5567 kJ/kg-K at 3.1699 kPa from the steam tables).
  EXPECT_NEAR(static_cast<double>(v["ds"]), 0.093291, 0.005 * 0.093291);
  EXPECT_NEAR(static_cast<double>(v["dsR"]), static_cast<double>(v["ds"]), 1e-6);

  // Through saturation (Ws = 0.0201 at 25 C) all the water stays vapour, as
  // in the enthalpy: the entropy keeps rising by about sv dW, with
  // sv = 8.5567 + 0.46152 ln(3.1699/pv) = 8.557 kJ/kg-K near saturation.
  const TBatchResult r2 = kovtest::SolveFresh(
      "s1 = Entropy(AirH2O, T=25, P=101.325, W=0.019)\ns2 = Entropy(AirH2O, T=25, P=101.325, W=0.0205)\n"
      "s3 = Entropy(AirH2O, T=25, P=101.325, W=0.022)");
  ASSERT_EQ(r2.ExitCode, 0) << r2.ErrorOutput;
  auto w = kovtest::NumericValues(r2.Output);
  EXPECT_NEAR(static_cast<double>((w["s2"] - w["s1"]) / 0.0015), 8.557, 0.05 * 8.557);
  EXPECT_NEAR(static_cast<double>((w["s3"] - w["s2"]) / 0.0015), 8.557, 0.05 * 8.557);
}

TEST(MoistAirE2E, ImplicitEquationsSolveThroughThePsychrometricFunctions) {
  // The solver passes through states with the wet bulb above the dry bulb
  // (its first guess is 1 C): the relation must answer there, not refuse.
  const TBatchResult r = kovtest::SolveFresh(
      "RelHum(AirH2O, T=T1, P=101.325, W=0.0098838578) = 0.5\n"
      "HumRat(AirH2O, T=T2, P=101.325, B=17.888774) = 0.0098838578\n"
      "Enthalpy(AirH2O, T=T3, P=101.325, R=0.5) = 50.329128");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  // 25 C by the reference table (the enthalpy within 0.1 K, see above).
  EXPECT_NEAR(static_cast<double>(v["T1"]), 25, 0.05);
  EXPECT_NEAR(static_cast<double>(v["T2"]), 25, 0.05);
  EXPECT_NEAR(static_cast<double>(v["T3"]), 25, 0.1);
}

}  // namespace
