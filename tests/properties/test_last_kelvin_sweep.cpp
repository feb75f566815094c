// Every real fluid over the last kelvin below its critical temperature: a
// state is drawn at Tc - d (d from 1E-6 Tc to 1 K, logarithmically), wet by
// its (T, x) or a single phase beside the saturation line by its (T, P), and
// asked back through every input pair; its cp, cv and speed of sound are
// asked too. No answer may carry a quality other than -100, 0 ... 1 or +100,
// no heat capacity may be zero or negative (refusing one is right where the
// model has none), no answer may change when another call came before it,
// and no state below Tc and Pc may be refused as above the critical point.
// The work is bounded by the processor time it spends (not the clock): a
// loaded machine sweeps fewer states, never fails for it. The tallies are
// printed; a longer run: --gtest_also_run_disabled_tests is not needed, set
// KOV_LAST_KELVIN_CPU (seconds) and KOV_LAST_KELVIN_STATES.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "kovsweep.h"
#include "app/BatchSolve.h"
#include "core/MessageNumbers.h"
#include "core/Settings.h"

namespace kov {
namespace {

using namespace kov::sweep;

long EnvNumber(const char* Name, long Default) {
  const char* v = std::getenv(Name);
  return v && *v ? std::atol(v) : Default;
}

TEST(LastKelvinSweep, NoWrongKindOfAnswerInTheLastKelvinBelowTc) {
  StartBatchEngine(FindDataFolder(""));
  const TUnitSystem savedUnits = Settings.UnitSystem;
  const auto savedConversion = Settings.PropertyUnitConversion;
  UseFactoryUnits();
  const double cpuBudget = static_cast<double>(EnvNumber("KOV_LAST_KELVIN_CPU", 240));
  const long statesPerFluid = EnvNumber("KOV_LAST_KELVIN_STATES", 3);
  const std::clock_t start = std::clock();
  auto cpu = [&] { return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC; };
  TKindChecks t;
  std::vector<std::string> names = RealFluidNames();
  for (long n = 0; n < statesPerFluid && cpu() < cpuBudget; ++n)
    for (const std::string& name : names) {
      if (cpu() >= cpuBudget) break;
      TFluidCase C;
      std::string why;
      if (!DescribeFluid(name, C, why) || C.Family == famMoistAir) continue;
      auto owned = CreateFluidObject(C.Index);
      if (!owned) continue;
      TFluid& F = *owned;
      std::mt19937_64 rng = StateRandom(7, C.Index, n);
      std::uniform_real_distribution<double> u01(0, 1);
      const Extended lo = std::log(1E-6L * C.Tc), hi = std::log(1.0L);
      const Extended d = std::exp(lo + (hi - lo) * u01(rng));
      const Extended TK = C.Tc - d;
      const Extended TC = TK - KelvinOfZeroC;
      const bool wet = u01(rng) < 0.5;
      int32_t kind2 = kX;
      Extended second = 0;
      if (wet) {
        const double q = u01(rng);
        second = q < 0.3 ? 0 : q < 0.6 ? 1 : u01(rng);
      } else {
        const bool above = u01(rng) < 0.5;
        const Extended Ps = PSatAt(F, TK, above ? 0 : 1);
        if (!(Ps > 0)) continue;
        const Extended e = std::exp(std::log(3E-6L) + (std::log(0.01L) - std::log(3E-6L)) * u01(rng));
        second = Ps * (above ? 1 + e : 1 - e);
        kind2 = kP;
      }
      TState S;
      if (!MakeState(F, TC, kind2, second, S)) continue;
      CheckKinds(F, C, S, t);
    }
  std::printf("last-kelvin sweep: %lld states, %lld calls, %.0f s of processor time\n",
              static_cast<long long>(t.States), static_cast<long long>(t.Calls), cpu());
  std::printf("  qualities outside -100/0..1/+100: %lld\n  heat capacities <= 0: %lld (refused with words: %lld of "
              "%lld)\n  answers that depend on an earlier call: %lld\n  'above the critical point' below Tc and Pc: "
              "%lld\n",
              static_cast<long long>(t.BadQuality), static_cast<long long>(t.NegativeHeat),
              static_cast<long long>(t.HeatRefused), static_cast<long long>(t.HeatCalls),
              static_cast<long long>(t.Depends), static_cast<long long>(t.AboveCritical));
  for (const auto& e : t.Notes) std::printf("  %s\n", e.c_str());
  Settings.UnitSystem = savedUnits;
  Settings.PropertyUnitConversion = savedConversion;
  EXPECT_GT(t.States, 0);
  EXPECT_EQ(t.NegativeHeat, 0);
  EXPECT_EQ(t.AboveCritical, 0);
  EXPECT_EQ(t.BadQuality, 0);
  EXPECT_EQ(t.Depends, 0);
}

}  // namespace
}  // namespace kov
