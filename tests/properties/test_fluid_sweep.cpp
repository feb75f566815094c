// The property-inversion sweep (tools/kovsweep.h) over a few states of every
// real fluid: each state, drawn from a fixed seed beside saturation, near
// Tc, in the compressed liquid, the dilute vapour, at the range's ends and
// in the two-phase region, is asked back through every input pair, and no
// answer may be wrong (its own forward values miss the pair) or refused.
// The same sweep at full scale, with the cases it finds as equations lines:
//   build/bin/kovsweep --seed 1001 --count 200
// (docs/property-sweep.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kovsweep.h"
#include "app/BatchSolve.h"
#include "core/Settings.h"

namespace kov {
namespace {

using namespace kov::sweep;

// The fluids and pairs whose answers are still wrong or refused at some of
// this test's states, as the sweep found them: each line names the fluid and
// the pair. A line goes once its fault is mended; a pair of a fluid not
// listed here that goes wrong fails the test.
const std::vector<std::pair<const char*, const char*>> KnownInversionFaults = {
};

class FluidSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    saved_ = Settings.UnitSystem;
    savedConversion_ = Settings.PropertyUnitConversion;
    savedWarnings_ = Settings.Preferences.DisplayWarningsPref;
    UseFactoryUnits();
    kov::Run.ErrorCode = 0;
  }
  void TearDown() override {
    Settings.UnitSystem = saved_;
    Settings.PropertyUnitConversion = savedConversion_;
    Settings.Preferences.DisplayWarningsPref = savedWarnings_;
    kov::Run.ErrorCode = 0;
  }

 private:
  TUnitSystem saved_;
  decltype(Settings.PropertyUnitConversion) savedConversion_{};
  uint8_t savedWarnings_ = 0;
};

// Sweeps the fluids of Family: five states each from seed 1, asked back
// through every pair (moist air: through its own pairs, with the pressure).
void SweepFamily(TFamily Family) {
  constexpr uint64_t Seed = 1;
  constexpr int64_t StatesPerFluid = 5;
  std::set<std::pair<std::string, std::string>> known;
  for (const auto& [fluid, pair] : KnownInversionFaults) known.insert({fluid, pair});
  std::vector<int> pairs;
  for (int k = 0; k < PairCount; ++k) pairs.push_back(k);
  const TTolerances tol;
  int64_t asked = 0;
  int fluids = 0;
  std::vector<std::string> mended;
  for (const std::string& name : RealFluidNames()) {
    TFluidCase c;
    std::string why;
    if (!DescribeFluid(name, c, why) || c.Family != Family) continue;  // R500, R502, R508B, R423A: no data
    SCOPED_TRACE(name);
    ++fluids;
    TFluidResult r;
    r.KeepCases = true;
    SweepFluid(c, Seed, 0, StatesPerFluid, pairs, tol, r, [] {});
    EXPECT_GE(r.StatesMade, 3);
    for (int p : pairs) {
      const TCount& n = r.ByPair[p];
      asked += n.Total();
      const std::string pair = PairName(AllPairs[p]);
      const int64_t bad = n.N[vWrong] + n.N[vRefused];
      if (known.count({name, pair})) {
        if (bad == 0) mended.push_back(name + " " + pair);
        continue;
      }
      std::string cases;
      for (const std::string& line : r.Cases)
        if (line.compare(0, name.size() + pair.size() + 2, name + " " + pair + " ") == 0 &&
            (line.find("{wrong") != std::string::npos || line.find("{refused") != std::string::npos))
          cases += "\n  " + line;
      EXPECT_EQ(bad, 0) << pair << cases;
    }
  }
  // The sweep asked something of every fluid: a dozen pairs of a state at
  // least.
  EXPECT_GT(fluids, 0);
  EXPECT_GT(asked, fluids * StatesPerFluid * 10);
  for (const std::string& m : mended) std::printf("no longer failing here (its line can go): %s\n", m.c_str());
}

TEST_F(FluidSweepTest, EveryInversePairOfAnEquationOfStateFluidGivesTheStateBack) { SweepFamily(famHelmholtz); }

TEST_F(FluidSweepTest, EveryInversePairOfTheOlderFluidsWaterAndMoistAirGivesTheStateBack) {
  SweepFamily(famMH);
  SweepFamily(famSteam);
  SweepFamily(famMoistAir);
}

}  // namespace
}  // namespace kov
