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

double D(Extended X) { return static_cast<double>(X); }

bool ValidQuality(Extended x) { return x == -100 || x == 100 || (x >= 0 && x <= 1); }

Extended CallSlotOf(TFluid& F, int32_t Slot, int32_t Kind1, Extended V1, int32_t Kind2, Extended V2, int32_t& Err) {
  Run.ErrorCode = 0;
  Settings.PropertyUnitConversion = 1;
  F.ProbeOnly = 0;
  F.ArgCount = 2;
  F.ArgKind[1] = Kind1;
  F.ArgKind[2] = Kind2;
  Extended a[3] = {V1, V2, 0};
  const Extended r = CallFluidSlot(F, Slot, a);
  Err = Run.ErrorCode;
  Run.ErrorCode = 0;
  return r;
}

struct TTally {
  long States = 0, Calls = 0, Refused = 0;
  long BadQuality = 0, NegativeHeat = 0, HeatRefused = 0, Depends = 0, AboveCritical = 0;
  std::vector<std::string> Examples;
  void Note(const std::string& Line) {
    if (Examples.size() < 40) Examples.push_back(Line);
  }
};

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
  TTally t;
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
      ++t.States;
      const std::string where = name + " T=" + Number(TC) + (wet ? " x=" : " P=") + Number(second);
      if (!ValidQuality(S.V[kX])) {
        ++t.BadQuality;
        t.Note(where + ": its own quality " + Number(S.V[kX]));
      }
      // cp, cv and the speed of sound of a single phase (and of a saturated
      // end, where the slots take a side).
      if (!S.Wet() || S.V[kX] == 0 || S.V[kX] == 1)
        for (int slot : {slotSpecHeat, slotCv, slotSoundSpeed}) {
          ForgetStates(F);
          int32_t err = 0;
          const Extended c = CallSlotOf(F, slot, kT, TC, kind2, second, err);
          ++t.Calls;
          if (err > 0) {
            if (err == msgDataNotAvailableHere || err == msgEquationHasNoState) ++t.HeatRefused;
            continue;
          }
          if (!(c > 0)) {
            ++t.NegativeHeat;
            t.Note(where + ": slot " + std::to_string(slot) + " = " + Number(c));
          }
        }
      // Every pair: the quality and the pressure it answers, alone and after
      // another call.
      for (int i = 0; i < FluidPairCount; ++i) {
        if (!Applies(i, C, S)) continue;
        const TPair& p = AllPairs[i];
        ForgetStates(F);
        int32_t err = 0;
        const Extended x = Call(F, kX, p.A, S.V[p.A], p.B, S.V[p.B], err);
        ++t.Calls;
        const std::string pair = where + " by (" + PairName(p) + ")";
        if (err > 0) {
          ++t.Refused;
          if (err == msgAboveCriticalTwoPhase && S.V[kT] < C.Tc - KelvinOfZeroC && S.V[kP] < C.Pc) {
            ++t.AboveCritical;
            t.Note(pair + ": above the critical point");
          }
          continue;
        }
        if (p.B != kX && !ValidQuality(x)) {
          ++t.BadQuality;
          t.Note(pair + ": x = " + Number(x));
        }
        if (p.A == kP) continue;  // the pressure is the input
        ForgetStates(F);
        const Extended alone = Call(F, kP, p.A, S.V[p.A], p.B, S.V[p.B], err);
        if (err > 0) continue;
        // Another pair of the same state first (its (T, x) or (T, P)), then
        // this one again.
        Call(F, kV, kT, TC, kind2, second, err);
        const Extended after = Call(F, kP, p.A, S.V[p.A], p.B, S.V[p.B], err);
        t.Calls += 3;
        if (err > 0 || !(std::fabs(after - alone) <= 1E-9L * std::fabs(alone))) {
          ++t.Depends;
          t.Note(pair + ": P " + Number(alone) + " alone, " + Number(after) + " after another call");
        }
      }
    }
  std::printf("last-kelvin sweep: %ld states, %ld calls (%ld refused), %.0f s of processor time\n", t.States,
              t.Calls, t.Refused, cpu());
  std::printf("  qualities outside -100/0..1/+100: %ld\n  heat capacities <= 0: %ld (refused with words: %ld)\n"
              "  answers that depend on an earlier call: %ld\n  'above the critical point' below Tc and Pc: %ld\n",
              t.BadQuality, t.NegativeHeat, t.HeatRefused, t.Depends, t.AboveCritical);
  for (const auto& e : t.Examples) std::printf("  %s\n", e.c_str());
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
