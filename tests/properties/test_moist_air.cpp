// The psychrometric relations and the moist-air substance's own operations
// (argument checks, the chart lines), called directly.
//
// Published values used below: ASHRAE Handbook - Fundamentals (2017) ch. 1,
// table 3 (saturation pressure over ice at -10 C 0.25991 kPa, over water at
// 20 C 2.3392 kPa and 100 C 101.418 kPa; saturation humidity ratio at
// 101.325 kPa 0.003789 at 0 C, 0.014758 at 20 C, 0.049141 at 40 C, computed
// there with the enhancement factor, which adds up to 0.4 %), and the ideal
// gas cp of dry air, 1.006 kJ/kg-K.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "properties/MoistAir.h"
#include "properties/Psychrometrics.h"

using namespace kov;

namespace {

class MoistAirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings.UnitSystem = TUnitSystem{};  // SI, C, kPa, kJ, mass
    Settings.PropertyUnitConversion = 1;
    kov::Run.ErrorCode = 0;
  }
  void TearDown() override {
    Settings.UnitSystem = TUnitSystem{};
    kov::Run.ErrorCode = 0;
  }
  // Calls a slot of a fresh object with three arguments of the given kinds.
  static Extended Call(int32_t Slot, int32_t K1, Extended V1, int32_t K2, Extended V2, int32_t K3, Extended V3) {
    TMoistAir air;
    air.ArgCount = 3;
    air.ArgKind[1] = K1;
    air.ArgKind[2] = K2;
    air.ArgKind[3] = K3;
    Extended a[3] = {V1, V2, V3};
    return CallFluidSlot(air, Slot, a);
  }
};

// ---- Relations ------------------------------------------------------------

TEST_F(MoistAirTest, SaturationPressureOverWaterAndIce) {
  struct {
    Extended TK, kPa, tolerance;
    const char* why;
  } cases[] = {
      {263.15L, 0.25991L, 2e-5L, "ice, ASHRAE table 3"},
      {293.15L, 2.3392L, 2e-4L, "water, ASHRAE table 3"},
      {373.15L, 101.418L, 0.01L, "water, boiling at 101.418 kPa"},
      {373.124L, 101.325L, 0.01L, "water, normal boiling point"},
      // Both sides of 0 C: the liquid line at 0 C and the ice line just below
      // agree to 0.1 % (the two lines cross at the triple point).
      {273.15L, 0.61121L, 2e-5L, "liquid branch at 0 C"},
      {273.14L, 0.61065L, 2e-4L, "ice branch just below 0 C"},
  };
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    EXPECT_NEAR(static_cast<double>(SatPressure(c.TK)), static_cast<double>(c.kPa), static_cast<double>(c.tolerance))
        << c.why;
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.why;
  }
  kov::Run.ErrorCode = 0;
  // Refused from 0.9999 of the critical temperature (647.031 K) on.
  EXPECT_EQ(SatPressureLiquid(647.05L), -99);
  EXPECT_EQ(kov::Run.ErrorCode, msgAboveCriticalTwoPhase);
}

TEST_F(MoistAirTest, DewPointSearchInvertsTheSaturationLineOnBothBranches) {
  for (Extended TK : {273.15L, 263.15L, 250.0L, 300.0L, 350.0L}) {
    kov::Run.ErrorCode = 0;
    const Extended D = DewPointOfVaporPressure(SatPressure(TK), 300);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << static_cast<double>(TK);
    // The search stops within 1E-6 kPa: 1.3E-4 K on the ice line at 250 K.
    EXPECT_NEAR(static_cast<double>(D), static_cast<double>(TK), 2e-4) << static_cast<double>(TK);
  }
  // No vapour: no dew point, and the search does not run away.
  kov::Run.ErrorCode = 0;
  const Extended D = DewPointOfVaporPressure(0, 300);
  EXPECT_EQ(kov::Run.ErrorCode, msgPropertyNoConvergence);
  EXPECT_TRUE(std::isfinite(D));
}

TEST_F(MoistAirTest, DryAirEnthalpyIsZeroAtTheScaleZeroAndRisesWithCp) {
  EXPECT_NEAR(static_cast<double>(DryAirEnthalpy(0)), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(DryAirEnthalpy(25)), 1.006 * 25, 0.05);  // 25.15 kJ/kg
  Settings.UnitSystem.EnergyUnit = 0;  // J
  EXPECT_NEAR(static_cast<double>(DryAirEnthalpy(25)), 1006 * 25, 50);
  Settings.UnitSystem = TUnitSystem{};
  Settings.UnitSystem.System = 1;  // English, F: zero at 0 F, 0.24 Btu/lb-F
  EXPECT_NEAR(static_cast<double>(DryAirEnthalpy(0)), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(DryAirEnthalpy(77)), 0.240 * 77, 0.05);
}

TEST_F(MoistAirTest, VirialTemperatureDerivativesMatchTheCoefficients) {
  for (Extended T : {260.0L, 300.0L, 360.0L}) {
    const Extended dT = 1E-3L;
    EXPECT_NEAR(static_cast<double>((VirialB(T + dT) - VirialB(T - dT)) / (2 * dT) / VirialBdT(T)), 1, 1e-6);
    EXPECT_NEAR(static_cast<double>((VirialC(T + dT) - VirialC(T - dT)) / (2 * dT) / VirialCdT(T)), 1, 1e-6);
  }
}

TEST_F(MoistAirTest, HumidityRatioRelationsMeetAtSaturation) {
  // The saturation humidity ratio of ASHRAE table 3 (with its enhancement
  // factor of about 1.004, which this program leaves out).
  EXPECT_NEAR(static_cast<double>(HumRatFromDewPoint(20, 101.325L)), 0.014758 / 1.0044, 2e-5);
  // A wet bulb equal to the dry bulb is saturated air.
  for (Extended T : {5.0L, 20.0L, 35.0L}) {
    kov::Run.ErrorCode = 0;
    const Extended Ws = HumRatFromDewPoint(T, 101.325L);
    EXPECT_NEAR(static_cast<double>(HumRatFromWetBulb(T, T, 101.325L)), static_cast<double>(Ws), 1e-9);
    // And R = 1 with that W is the temperature itself: both read the one
    // saturation line.
    EXPECT_NEAR(static_cast<double>(TFromHumRatRelHum(101.325L, 1, Ws)), static_cast<double>(T), 1e-9);
    EXPECT_EQ(kov::Run.ErrorCode, 0);
  }
}

TEST_F(MoistAirTest, RelationsRefuseWhatHasNoAnswer) {
  struct {
    int message;
    Extended (*call)();
    const char* why;
  } cases[] = {
      {msgVaporPressureAboveTotal, [] { return HumRatFromDewPoint(30, 3); }, "saturation pressure at D above P"},
      {msgVaporPressureAboveTotal, [] { return HumRatFromWetBulb(30, 25, 3); }, "saturation pressure at B above P"},
      {msgFunctionNoConvergence, [] { return TFromHumRatRelHum(101.325L, 0, 0.01L); }, "R = 0"},
      {msgFunctionNoConvergence, [] { return TFromHumRatRelHum(101.325L, 0.5L, 0); }, "W = 0"},
  };
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    const Extended v = c.call();
    EXPECT_EQ(kov::Run.ErrorCode, c.message) << c.why;
    EXPECT_TRUE(std::isfinite(v)) << c.why;
  }
}

// ---- Slots ------------------------------------------------------------------

TEST_F(MoistAirTest, ProbeAcceptsTheCombinationsAndRejectsTheOthers) {
  struct {
    int32_t slot, k1, k2, k3, message;
  } cases[] = {
      {slotHumRat, qcTemperature, qcPressure, qcRelHum, 0},
      {slotHumRat, qcTemperature, qcPressure, qcHumRat, msgHumRatArguments},
      {slotRelHum, qcTemperature, qcPressure, qcRelHum, msgDependentIsIndependent},
      {slotDewPoint, qcTemperature, qcPressure, qcEnthalpy, msgDewPointArguments},
      {slotWetBulb, qcTemperature, qcPressure, qcVolume, msgWetBulbArguments},
      {slotEnthalpy, qcTemperature, qcPressure, qcEntropy, msgMoistEnthalpyArguments},
      {slotTemperature, qcEnthalpy, qcPressure, qcHumRat, 0},
      {slotTemperature, qcTemperature, qcPressure, qcHumRat, msgMoistTemperatureArguments},
      {slotIntEnergy, qcEnthalpy, qcPressure, qcDewPoint, msgMoistIntEnergyArguments},
      {slotVolume, qcPressure, qcRelHum, qcHumRat, 0},
      {slotVolume, qcTemperature, qcPressure, qcIntEnergy, msgMoistAirArguments},
      {slotEntropy, qcTemperature, qcPressure, qcEnthalpy, msgMoistAirArguments},
  };
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    TMoistAir air;
    air.ProbeOnly = 1;
    air.ArgCount = 3;
    air.ArgKind[1] = c.k1;
    air.ArgKind[2] = c.k2;
    air.ArgKind[3] = c.k3;
    Extended a[3] = {1, 1, 1};
    CallFluidSlot(air, c.slot, a);
    EXPECT_EQ(kov::Run.ErrorCode, c.message) << FluidSlotName(c.slot) << " " << c.k1 << c.k2 << c.k3;
  }
  // Two arguments: HumRat stops at once with -1.
  kov::Run.ErrorCode = 0;
  TMoistAir air;
  air.ArgCount = 2;
  air.ArgKind[1] = qcTemperature;
  air.ArgKind[2] = qcPressure;
  Extended a[3] = {25, 101.325L, 0};
  EXPECT_EQ(air.HumRat(a), -1);
  EXPECT_EQ(kov::Run.ErrorCode, msgHumRatArguments);
}

TEST_F(MoistAirTest, SupersaturatedAirWarnsButTheEnthalpyIsComputed) {
  Settings.Preferences.DisplayWarningsPref = 1;
  ClearWarningsAfter(0);
  const Extended h = Call(slotEnthalpy, qcTemperature, 25, qcPressure, 101.325L, qcHumRat, 0.05L);
  Settings.Preferences.DisplayWarningsPref = 0;
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // 1.006 * 25 + 0.05 * (2501 + 1.86 * 25) = 152.5 kJ/kg.
  EXPECT_NEAR(static_cast<double>(h), 152.5, 0.005 * 152.5);
  bool warned = false;
  for (const std::string& line : Warnings.WarningLines)
    if (line.find("greater than the saturation humidity ratio") != std::string::npos &&
        line.find("25 C") != std::string::npos)
      warned = true;
  EXPECT_TRUE(warned);
  ClearWarningsAfter(0);
}

// A dew point above a search's trial temperature is no fault of the state
// asked for: the relative humidity of the volume and dew point of air made
// from (T, P, R) is that R, with no warning (the searches try temperatures
// below the dew point on their way).
TEST_F(MoistAirTest, RelativeHumidityFromVolumeAndDewPointIsTheStatesOwn) {
  Settings.Preferences.DisplayWarningsPref = 1;
  struct {
    Extended T, R;
  } cases[] = {{60, 0.5L}, {25, 0.3L}, {85, 0.9L}, {5, 0.05L}, {40, 1}};
  for (const auto& c : cases) {
    ClearWarningsAfter(0);
    kov::Run.ErrorCode = 0;
    const Extended v = Call(slotVolume, qcTemperature, c.T, qcPressure, 101.325L, qcRelHum, c.R);
    const Extended D = Call(slotDewPoint, qcTemperature, c.T, qcPressure, 101.325L, qcRelHum, c.R);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << static_cast<double>(c.T);
    const Extended R = Call(slotRelHum, qcVolume, v, qcDewPoint, D, qcPressure, 101.325L);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << static_cast<double>(c.T);
    // The dew point is the temperature of the dew-point correlation's
    // saturation line and the humidity of a dew point the water
    // substance's: the two lines part by up to a few parts in 1E4.
    EXPECT_NEAR(static_cast<double>(R), static_cast<double>(c.R), 5e-4) << static_cast<double>(c.T);
    EXPECT_TRUE(Warnings.WarningLines.empty()) << static_cast<double>(c.T) << ": " << Warnings.WarningLines[0];
  }
  Settings.Preferences.DisplayWarningsPref = 0;
  ClearWarningsAfter(0);
}

// Air given a dew point above its dry bulb holds more vapour than saturated
// air: its values are the mixture's, with warning 138 naming both humidity
// ratios, and the calculation goes on.
TEST_F(MoistAirTest, DewPointAboveTheDryBulbWarnsAndTheValueIsComputed) {
  Settings.Preferences.DisplayWarningsPref = 1;
  ClearWarningsAfter(0);
  // W from the dew point alone: 0.62198 pv / (P - pv), pv = 4.2470 kPa at
  // 30 C (ASHRAE table 3: 4.2467), about 0.02732.
  const Extended W = Call(slotHumRat, qcTemperature, 25, qcPressure, 101.325L, qcDewPoint, 30);
  Settings.Preferences.DisplayWarningsPref = 0;
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(W), 0.62198 * 4.2467 / (101.325 - 4.2467), 2e-4);
  ASSERT_FALSE(Warnings.WarningLines.empty());
  EXPECT_NE(Warnings.WarningLines[0].find("greater than the saturation humidity ratio"), std::string::npos);
  EXPECT_NE(Warnings.WarningLines[0].find("at temperature 25 C and pressure 101.3 kPa"), std::string::npos)
      << Warnings.WarningLines[0];
  ClearWarningsAfter(0);
}

TEST_F(MoistAirTest, FugacityIsThePressureAndConstantsReport) {
  TMoistAir air;
  air.ArgCount = 3;
  air.ArgKind[1] = qcTemperature;
  air.ArgKind[2] = qcPressure;
  air.ArgKind[3] = qcRelHum;
  Extended a[3] = {25, 101.325L, 0.5L};
  EXPECT_EQ(air.Fugacity(a), 101.325L);
  EXPECT_EQ(air.isIdealGas(), 1);
  EXPECT_EQ(air.MolarMass(), 28.967L);
  EXPECT_EQ(kov::Run.ErrorCode, msgMoistAirMolarMass);
  kov::Run.ErrorCode = 0;
  air.T_crit();
  EXPECT_EQ(kov::Run.ErrorCode, msgPropertiesNotAvailable);
  EXPECT_EQ(kov::Run.MessageParams[1], "Critical");
}

// ---- Chart lines --------------------------------------------------------------

TEST_F(MoistAirTest, ChartDefaultsAndFeasibility) {
  TMoistAir air;
  Extended values[10] = {};
  int32_t count = 0, n = 0;
  std::vector<Extended> x, y;
  air.PlotLine(50, count, values, n, x, y);
  EXPECT_EQ(count, 6);
  const double expected[10] = {10, 15, 20, 25, 30, 35, -173.15, 0, 40, 101.3};
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(static_cast<double>(values[i]), expected[i], 1e-9) << i;

  // English, F: 40 F to 90 F; 100 K = -279.67 F; 272 K = 29.93 F; 310.92777 K
  // = 100 F; 101.3 kPa = 14.6923 psia (6.894757 kPa per psia).
  Settings.UnitSystem.System = 1;
  air.PlotLine(50, count, values, n, x, y);
  const double english[10] = {40, 50, 60, 70, 80, 90, -279.67, 29.93, 100, 14.6923};
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(static_cast<double>(values[i]), english[i], 1e-3) << i;
  Settings.UnitSystem = TUnitSystem{};

  values[8] = 120;
  values[9] = 101.325L;
  air.PlotLine(1, count, values, n, x, y);
  EXPECT_EQ(count, -1) << "water boils below 120 C at 101.325 kPa";
  values[8] = 40;
  air.PlotLine(1, count, values, n, x, y);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(MoistAirTest, SaturationAndRelativeHumidityLines) {
  TMoistAir air;
  Extended values[10] = {0.5L, 0, 0, 0, 0, 0, 0, 0, 40, 101.325L};
  int32_t count = 0, n = 0;
  std::vector<Extended> x, y;
  air.PlotLine(51, count, values, n, x, y);
  ASSERT_EQ(n, 19);
  ASSERT_EQ(x.size(), 19u);
  EXPECT_NEAR(static_cast<double>(x[0]), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(x[18]), 40, 1e-9);
  // ASHRAE table 3 without its enhancement factor (about 1.0044).
  EXPECT_NEAR(static_cast<double>(y[0]), 0.003789 / 1.0044, 0.005 * 0.003789);
  EXPECT_NEAR(static_cast<double>(y[18]), 0.049141 / 1.0044, 0.005 * 0.049141);
  for (int i = 1; i < 19; ++i) EXPECT_GT(y[i], y[i - 1]);

  air.PlotLine(52, count, values, n, x, y);
  ASSERT_EQ(n, 19);
  // 40 C, 50 %: W = 0.023523 (tools/make-psychro-reference.py).
  EXPECT_NEAR(static_cast<double>(y[18]), 0.023523, 0.005 * 0.023523);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(MoistAirTest, WetBulbAndVolumeLines) {
  TMoistAir air;
  Extended values[10] = {20, 0.86L, 0, 0, 0, 0, 0, 0, 40, 101.325L};
  int32_t count = 1, n = 0;
  std::vector<Extended> x, y;
  air.PlotLine(53, count, values, n, x, y);
  ASSERT_GE(n, 3);
  // Starts at saturation at 20 C, W = 0.014699 (make-psychro-reference.py).
  EXPECT_NEAR(static_cast<double>(x[0]), 20, 1e-6);
  EXPECT_NEAR(static_cast<double>(y[0]), 0.014699, 0.005 * 0.014699);
  // Along it the air gets warmer and drier, and it ends at R = 0 or at the
  // first point above 50 C.
  for (int i = 2; i < n; ++i) {
    EXPECT_GT(x[i], x[i - 1]);
    EXPECT_LT(y[i], y[i - 1]);
  }
  EXPECT_TRUE(x[n - 1] > 50 || std::fabs(y[n - 1]) < 1e-9);
  // Each point is a state of wet bulb 20 C by the standard relation
  // W = ((2501 - 2.326 B) Ws(B) - 1.006 (T - B)) / (2501 + 1.86 T - 4.186 B).
  for (int i = 1; i < n; ++i) {
    const double T = static_cast<double>(x[i]);
    const double W = ((2501 - 2.326 * 20) * 0.014699 - 1.006 * (T - 20)) / (2501 + 1.86 * T - 4.186 * 20);
    EXPECT_NEAR(static_cast<double>(y[i]), W, 2e-4) << T;
  }

  count = 2;  // v = 0.86 m^3/kg
  air.PlotLine(56, count, values, n, x, y);
  ASSERT_GE(n, 5);
  for (int i = 0; i < n; ++i) {
    // v = 0.287042 (t + 273.15) (1 + 1.607858 W) / P (ASHRAE eq. 28).
    const double v = 0.287042 * (static_cast<double>(x[i]) + 273.15) * (1 + 1.607858 * static_cast<double>(y[i])) /
                     101.325;
    EXPECT_NEAR(v, 0.86, 0.005 * 0.86) << i;
  }
  // A line that cannot start has no points, and leaves no error behind.
  values[1] = -1;
  air.PlotLine(56, count, values, n, x, y);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

}  // namespace

// ---- Inverse calls -----------------------------------------------------------

TEST_F(MoistAirTest, DewPointOfVeryDryAirIsFoundToTheMillikelvin) {
  // W of dew points on the ice line, from the Hyland-Wexler sublimation
  // pressure and W = 0.62198 pv/(P - pv) (python): a vapour pressure of a
  // few 1E-5 kPa, where an absolute 1E-6 kPa is a tenth of a kelvin.
  struct {
    Extended D, P, W;
  } cases[] = {
      {-85, 101.325L, 1.4463926540476736e-07L},
      {-80, 101.325L, 3.362884866068596e-07L},
      {-70, 50, 3.2566424205590502e-06L},
      {-40, 101.325L, 7.886011558632377e-05L},
  };
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    const Extended D = Call(slotDewPoint, qcTemperature, -10, qcPressure, c.P, qcHumRat, c.W);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.D;
    EXPECT_NEAR(static_cast<double>(D), static_cast<double>(c.D), 1e-4) << c.D;
    const Extended W = Call(slotHumRat, qcTemperature, -10, qcDewPoint, c.D, qcPressure, c.P);
    EXPECT_NEAR(static_cast<double>(W / c.W), 1, 1e-9) << c.D;
  }
}

TEST_F(MoistAirTest, HumidityRatioOfAVolumeUpToSaturatedAir) {
  // States (T, P, R) with the W and v of the forward calls: saturated air
  // (R = 1, W up to about 0.9) and drier air; HumRat(T, v, P) gives W back.
  // (HumRat of R = 1 takes R as 0.99999, the volume R = 1 itself: 1E-5 of
  // the vapour pressure, some 1E-5 of W.)
  struct {
    Extended T, P, R;
  } cases[] = {
      {68.1897781223177978926L, 101.325L, 1},
      {85.6690705506588823237L, 101.325L, 1},
      {2.62539796959013194133L, 101.325L, 1},
      {67.3785490647438956024L, 61.4011641648232405905L, 1},
      {37.87927236L, 198.889267670865534293L, 0.0814766924724570729772L},
      {-35.5050292428582435489L, 101.325L, 0.001201125562L},
      // Above the boiling point at P (the vapour pressure at R = 1 would be
      // 69.7 kPa): the mixture exists only up to R = 0.83.
      {89.7135965561962533954L, 57.8475811544617946683L, 0.8055712249L},
  };
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    const Extended W = Call(slotHumRat, qcTemperature, c.T, qcPressure, c.P, qcRelHum, c.R);
    const Extended v = Call(slotVolume, qcTemperature, c.T, qcPressure, c.P, qcRelHum, c.R);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << c.T;
    const Extended Wv = Call(slotHumRat, qcTemperature, c.T, qcVolume, v, qcPressure, c.P);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.T;
    EXPECT_NEAR(static_cast<double>(Wv / W), 1, 2e-5 * (1 + W / 0.62198)) << c.T;
  }
}

TEST_F(MoistAirTest, ATemperatureSearchThatCannotEndSaysItDidNotConverge) {
  // Air at 101.325 kPa with W = 0.01 whose temperature lies beyond water's
  // critical point (374 C), where the relations of the vapour stop: h = 800
  // kJ/kg is 756 C by the linear enthalpies (1.006 t + W (2501 + 1.86 t)),
  // v = 3 m3/kg is 769 C as an ideal gas, and a wet bulb of 90 C needs
  // about 1.4 kg of water per kg of air evaporated into it. The searches
  // reported the failure of a trial point instead, "The temperature or
  // pressure is above the critical point. A two-phase condition can not
  // exist." (209).
  struct {
    int32_t Kind;
    Extended Value;
  } cases[] = {{qcEnthalpy, 800}, {qcVolume, 3}, {qcWetBulb, 90}};
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    Call(slotTemperature, c.Kind, c.Value, qcPressure, 101.325L, qcHumRat, 0.01L);
    EXPECT_EQ(kov::Run.ErrorCode, msgFunctionNoConvergence) << c.Kind;
    EXPECT_EQ(kov::Run.MessageParams[1], "Temperature") << c.Kind;
  }
}
