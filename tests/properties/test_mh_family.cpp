// The older real-fluid family below the equations: the equation routines'
// edges, the coefficient files, the state solver's reuse and warning, and
// the property-plot lines (R11, English units R and psia unless said).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "properties/MHEquation.h"
#include "properties/PropertyState.h"
#include "properties/MHFluid.h"
#include "properties/MHStateSolver.h"

using namespace kov;

namespace {

const std::string DataFolder = std::string(KOV_EXAMPLES_DIR) + "/../data/";

class MHFamily : public ::testing::Test {
 protected:
  void SetUp() override {
    MHSetDataFolder(DataFolder);
    kov::Run.ErrorCode = 0;
    Settings.UnitSystem = TUnitSystem{};
    Settings.UnitSystem.System = 1;     // English
    Settings.UnitSystem.TempScale = 1;  // R
    Workspace.RefrigerantLastState.fill(BlankValue);
    Properties.MH.LastCode = -99;
    R11 = MHCoefficientsOf(1);
    ASSERT_TRUE(R11);
    ASSERT_TRUE(MHRecordComplete(*R11));
    MHMakeCurrent(*R11, 1);
  }
  void TearDown() override {
    Settings.UnitSystem = TUnitSystem{};
    kov::Run.ErrorCode = 0;
  }
  // An R11 object as the factory makes it (fluid number 15).
  static std::unique_ptr<TMHFluid> MakeR11() {
    auto f = std::make_unique<TMHFluid>();
    f->FluidCode = 1;
    f->FluidIndex = 15;
    f->Coeffs = MHCoefficientsOf(1);
    f->MW = 137.38;
    return f;
  }
  TMHCoefficients* R11 = nullptr;
};

TEST_F(MHFamily, SaturationRoutinesAtTheirEdges) {
  // Outside 0 < T <= 10000 R: -999 and error 210.
  for (long double T : {0.0L, -5.0L, 10001.0L}) {
    kov::Run.ErrorCode = 0;
    EXPECT_EQ(MHSatPressure(T), -999) << static_cast<double>(T);
    EXPECT_EQ(kov::Run.ErrorCode, 210);
  }
  // The inverse lands within the 0.1 psia the search asks for.
  kov::Run.ErrorCode = 0;
  const long double T = MHSatTemperature(100);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(MHSatPressure(T)), 100, 0.1);
  // Above the highest saturation pressure of the equation the search toward
  // Tc finds no sign change: it ends with error 210 instead of walking on.
  for (long double P : {700.0L, 5000.0L}) {
    kov::Run.ErrorCode = 0;
    MHSatTemperature(P);
    EXPECT_EQ(kov::Run.ErrorCode, 210) << static_cast<double>(P);
  }
}

// The saturation pressure and saturated-liquid density at one temperature
// are those of the fluid current at the call, however the fluids alternate
// (published values at 0 C: R12 308.6 kPa and 1396.7 kg/m3, R22 497.6 kPa
// and 1281.8 kg/m3; psia and lbm/ft3 here).
TEST_F(MHFamily, SaturationValuesAtOneTemperatureFollowTheCurrentFluid) {
  const long double T = 491.67L;
  const struct {
    int Code;
    double Psat, RhoLiquid;
  } fluids[] = {{2, 308.6 / 6.894757, 1396.7 / 16.018463}, {5, 497.6 / 6.894757, 1281.8 / 16.018463}};
  for (int round = 0; round < 3; ++round)
    for (const auto& f : fluids) {
      SCOPED_TRACE("code " + std::to_string(f.Code) + " round " + std::to_string(round));
      TMHCoefficients* rec = MHCoefficientsOf(f.Code);
      ASSERT_TRUE(rec);
      MHMakeCurrent(*rec, f.Code);
      kov::Run.ErrorCode = 0;
      // No temperature reads the emptied memo: at -1 R (no state, but the
      // liquid density's equation has its value there) the density comes
      // from the equation, above the critical density.
      EXPECT_GT(static_cast<double>(MHSatLiquidDensity(-1)), 1 / static_cast<double>(rec->C[mh::vc]));
      EXPECT_NEAR(static_cast<double>(MHSatPressure(T)), f.Psat, 0.01 * f.Psat);
      EXPECT_NEAR(static_cast<double>(MHSatLiquidDensity(T)), f.RhoLiquid, 0.01 * f.RhoLiquid);
      EXPECT_EQ(kov::Run.ErrorCode, 0);
    }
}

TEST_F(MHFamily, VolumeOfACompressedLiquidIsTheSaturatedLiquids) {
  // 200 psia at 540 R (80 F) is above R11's saturation pressure (about 20 psia).
  EXPECT_EQ(MHVolume(200, 540), 1 / MHSatLiquidDensity(540));
  // A vapour: P(v, T) gives the pressure back.
  const long double v = MHVolume(10, 600);
  EXPECT_NEAR(static_cast<double>(MHPressure(v, 600)), 10, 10 * 2e-5);
}

TEST_F(MHFamily, DataFilesPrintedValuesWinFittedOnesFillTheRest) {
  const kovtest::TTempFolder folder("mh_data_files");
  std::filesystem::create_directories(folder.Path());
  std::ofstream(folder / "mh-fluids.txt") << "# printed\n[code 2 R12]\n42 693.3  # Tc\n14 0.1\n"
                                             "15 not-a-number\n99 5\n[code 27 nothing]\n1 7\n";
  std::ofstream(folder / "mh-fitted.txt") << "# fitted\n[code 2 R12]\n42 700\n15 0.002\n16 -3.5\n";
  MHSetDataFolder(folder.Path().string() + "/");
  Program.MHFluidCoeffs[2] = nullptr;
  const TMHCoefficients* r = MHCoefficientsOf(2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->C[mh::Tc], 693.3);  // printed over fitted
  EXPECT_EQ(r->C[mh::R], 0.1);     // printed only
  EXPECT_EQ(r->C[mh::b], 0.002);   // a malformed printed line does not count: the fitted value
  EXPECT_EQ(r->C[mh::A2], -3.5);   // fitted only
  EXPECT_EQ(r->C[mh::LiqA], 0);    // neither: 0 (the code-27 block is ignored)
  EXPECT_EQ(MHCoefficientsOf(2), r);  // built once, shared

  // Without a fitted file only the printed values stand.
  std::filesystem::remove(folder / "mh-fitted.txt");
  Program.MHFluidCoeffs[2] = nullptr;
  EXPECT_EQ(MHCoefficientsOf(2)->C[mh::b], 0);
  EXPECT_FALSE(MHRecordComplete(*MHCoefficientsOf(2)));
  Program.MHFluidCoeffs[2] = nullptr;  // the next user reads the shipped files
  MHSetDataFolder(DataFolder);
}

TEST_F(MHFamily, SameInputsReuseTheLastStateExceptTPAndLiquid) {
  auto solve = [](int k1, long double v1, int k2, long double v2) {
    MHSolveState(15, 0, 0, 137.38, -999, 2, 3, k1, k2, v1, v2);
  };
  solve(1, 559.67, 7, 0.5);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  Properties.MH.State.h = 12345;  // a second solve would overwrite it
  solve(7, 0.5, 1, 559.67);  // the same inputs, the other order
  EXPECT_EQ(Properties.MH.State.h, 12345);
  solve(1, 660, 2, 10);
  Properties.MH.State.h = 12345;
  solve(1, 660, 2, 10);
  EXPECT_NE(Properties.MH.State.h, 12345);  // (T, P) is always solved again
}

TEST_F(MHFamily, CompressedLiquidAddsItsWarningNamingTheFluid) {
  Settings.Preferences.DisplayWarningsPref = 1;
  const TCurrentProblemScope noProblem(nullptr);
  ClearWarningsAfter(0);
  MHSolveState(15, 0, 0, 137.38, -999, 2, 6, 1, 2, 540, 200);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(Workspace.RefrigerantLastState[7], -100);
  bool warned = false;
  for (const std::string& line : Warnings.WarningLines)
    warned = warned || line == "Properties for R11 in the subcooled region have been estimated assuming the "
                               "fluid to be incompressible.";
  EXPECT_TRUE(warned);
  // Above the fluid's pressure limit: a warning with the range, the state stands.
  ClearWarningsAfter(0);
  MHSolveState(15, 0, 0, 137.38, 600, 2, 6, 1, 2, 900, 700);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(Workspace.RefrigerantLastState[7], 100);
  ASSERT_FALSE(Warnings.WarningLines.empty());
  EXPECT_EQ(Warnings.WarningLines[0], "Pressure is out of range.  The allowable range is 0 to 600 [psia].");
  ClearWarningsAfter(0);
  Settings.Preferences.DisplayWarningsPref = 0;
}

// A volume below the saturated liquid's at T is told in the (T, v)
// routine's own longer words, once: the shorter subcooled note that every
// other compressed liquid gets was added after it as well.
TEST_F(MHFamily, AVolumeBelowTheLiquidsIsToldOnceInItsOwnWords) {
  Settings.Preferences.DisplayWarningsPref = 1;
  const TCurrentProblemScope noProblem(nullptr);
  ClearWarningsAfter(0);
  MHSolveState(15, 0, 0, 137.38, -999, 2, 7, 1, 6, 540, 0.005);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(Workspace.RefrigerantLastState[7], -100);
  // Each warning is followed by the window's blank separator line.
  EXPECT_EQ(Warnings.WarningLines,
            (std::vector<std::string>{"The specific volume provided to this routine is less than the specific volume "
                                      "for saturated liquid at the same temperature.  Properties for R11 in the "
                                      "subcooled region have been estimated assuming the fluid to be incompressible.",
                                      " "}));
  ClearWarningsAfter(0);
  Settings.Preferences.DisplayWarningsPref = 0;
}

TEST_F(MHFamily, PlotModeOneGivesTheCriticalData) {
  auto f = MakeR11();
  long double values[10] = {};
  int32_t count = 0, n = -1;
  std::vector<long double> x{7}, y{8};
  f->PlotLine(1, count, values, n, x, y);
  EXPECT_EQ(count, 4);
  EXPECT_DOUBLE_EQ(static_cast<double>(values[0]), 137.38);
  EXPECT_DOUBLE_EQ(static_cast<double>(values[1]), 848.07);
  EXPECT_DOUBLE_EQ(static_cast<double>(values[2]), 639.5);
  // Zc = Pc vc / (R Tc) = 639.5 x 0.028927 / (0.078117 x 848.07) = 0.27923.
  EXPECT_NEAR(static_cast<double>(values[3]), 0.27923, 1e-5);
  EXPECT_EQ(x, std::vector<long double>{7});  // the point arrays are not touched
  EXPECT_EQ(n, -1);
  // A mode of another diagram changes nothing.
  f->PlotLine(51, count, values, n, x, y);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(n, -1);
}

TEST_F(MHFamily, PlotDomeAndLinesLieOnTheSurface) {
  auto f = MakeR11();
  long double values[10] = {};
  int32_t count = 0, n = 0;
  std::vector<long double> s, T;
  // Saturated liquid on T-s: 35 points rising from TLow (420 R, as 0.65 Tc
  // = 551 R is higher) to Tc - 0.001 R.
  f->PlotLine(11, count, values, n, s, T);
  ASSERT_EQ(n, 35);
  EXPECT_NEAR(static_cast<double>(T[0]), 420, 1e-9);
  EXPECT_NEAR(static_cast<double>(T[34]), 848.069, 1e-9);
  for (int i = 1; i < 32; ++i) EXPECT_GT(T[i], T[i - 1]);
  // Each point is the saturated liquid of its temperature.
  MHMakeCurrent(*R11, 1);
  MHSolveState(15, 0, 0, 137.38, -999, 2, 5, 1, 7, T[10], 0);
  EXPECT_NEAR(static_cast<double>(s[10]), static_cast<double>(Workspace.RefrigerantLastState[5]), 1e-12);

  // Six default pressures of the h-s diagram, from 0.9 Pc down, even in ln P.
  f->PlotLine(60, count, values, n, s, T);
  ASSERT_EQ(count, 6);
  EXPECT_NEAR(static_cast<double>(values[0]), 0.9 * 639.5, 1e-9);
  EXPECT_LE(values[5], 1);
  const double step = std::log(static_cast<double>(values[1] / values[0]));
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(std::log(static_cast<double>(values[i + 1] / values[i])), step, 1e-9);

  // The line of quality 0.5 on P-h: every point is a state of quality 0.5.
  values[0] = 0.5;
  count = 1;
  std::vector<long double> h, P;
  f->PlotLine(44, count, values, n, h, P);
  ASSERT_GT(n, 30);
  for (int i = 0; i < n; i += 10) {
    MHMakeCurrent(*R11, 1);
    MHSolveState(15, 0, 0, 137.38, -999, 2, 7, 2, 3, P[i], h[i]);
    EXPECT_NEAR(static_cast<double>(Workspace.RefrigerantLastState[7]), 0.5, 1e-4) << i;
  }
}

TEST_F(MHFamily, PlotRetriesOfUnsolvableSaturationPointsAreBounded) {
  // A record whose critical temperature lies beyond the vapour-pressure
  // equation's range (10000 R): the saturated states of the upper part of
  // the dome cannot be solved, each retry one degree lower fails as well.
  auto f = MakeR11();
  static TMHCoefficients broken = *MHCoefficientsOf(1);
  broken.C[mh::Tc] = 20000;
  f->Coeffs = &broken;
  long double values[10] = {};
  int32_t count = 0, n = 0;
  std::vector<long double> x, y;
  f->PlotLine(11, count, values, n, x, y);
  EXPECT_EQ(n, 35);
  EXPECT_EQ(kov::Run.ErrorCode, 210);
}

}  // namespace

namespace {

// Every line of every diagram ends, and its points are finite numbers: for
// R11, the blend R407C and ammonia (their fitted records), with the line
// values the value modes offer.
TEST_F(MHFamily, EveryPlotLineEndsWithFinitePoints) {
  struct TFluidCase {
    int32_t Code, Index;
    double MW;
    uint8_t Glide;
  };
  for (const TFluidCase fc : {TFluidCase{1, 15, 137.38, 0}, TFluidCase{21, 44, 86.202, 1},
                              TFluidCase{10, 3, 17.031, 0}}) {
    auto f = std::make_unique<TMHFluid>();
    f->FluidCode = fc.Code;
    f->FluidIndex = fc.Index;
    f->Coeffs = MHCoefficientsOf(fc.Code);
    f->MW = fc.MW;
    f->HasGlide = fc.Glide;
    if (!f->HasData()) continue;  // without the fitted records only R11 runs
    const long double Tc = f->Coeffs->C[mh::Tc], Pc = f->Coeffs->C[mh::Pc];
    struct TLine {
      int32_t Mode;
      long double Value;
    };
    const TLine lines[] = {
        {11, 0}, {12, 0}, {21, 0}, {22, 0}, {31, 0}, {41, 0}, {32, 0}, {42, 0}, {61, 0}, {62, 0},
        {13, 0.3L * Pc}, {13, 1.2L * Pc}, {63, 0.3L * Pc}, {23, 0.3L * Pc}, {23, 1.3L * Pc},
        {33, 0.8L * Tc}, {33, 1.1L * Tc}, {43, 0.8L * Tc}, {43, 1.1L * Tc},
        {14, 0.5L}, {24, 0.5L}, {34, 0.5L}, {44, 0.5L}, {64, 0.5L}, {16, 1.0L}, {26, 0.25L}, {36, 0.25L},
        {46, 0.25L},
    };
    for (const TLine& line : lines) {
      long double values[10] = {};
      values[0] = line.Value;
      values[9] = 100;
      int32_t count = 1, n = -1;
      std::vector<long double> x, y;
      kov::Run.ErrorCode = 0;
      f->PlotLine(line.Mode, count, values, n, x, y);
      ASSERT_GE(n, 0) << fc.Code << " mode " << line.Mode;
      // Every point of these lines is solvable, but for the isobar above the
      // critical pressure on the T-s diagram: its entropies between the
      // saturated state at Tc and the vapour equation's just above Tc have no
      // state (below Tc that pressure is the compressed liquid's), a sixth of
      // the line at most.
      EXPECT_GE(n, line.Mode == 13 && line.Value > Pc ? 22 : 30) << fc.Code << " mode " << line.Mode;
      ASSERT_LE(static_cast<size_t>(n), x.size());
      for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(std::isfinite(static_cast<double>(x[i])) && std::isfinite(static_cast<double>(y[i])))
            << fc.Code << " mode " << line.Mode << " point " << i;
        if (!std::isfinite(static_cast<double>(x[i]))) break;
      }
    }
    for (int32_t mode : {10, 15, 20, 25, 30, 35, 40, 45, 60}) {
      long double values[10] = {0.2L, 0.4L, 0.6L, 0.8L, 0, 0, 0, 0, 0, 0};
      int32_t count = 4, n = -1;
      std::vector<long double> x, y;
      kov::Run.ErrorCode = 0;
      f->PlotLine(mode, count, values, n, x, y);
      for (int i = 0; i < count; ++i)
        EXPECT_TRUE(std::isfinite(static_cast<double>(values[i]))) << fc.Code << " mode " << mode << " value " << i;
    }
  }
  kov::Run.ErrorCode = 0;
}

}  // namespace
