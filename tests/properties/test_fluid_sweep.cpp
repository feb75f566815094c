// A round-trip sweep over the equation-of-state fluids, run by hand:
//   build/bin/test_properties --gtest_also_run_disabled_tests --gtest_filter='*FluidSweep*'
// Random single-phase states from (T, P), states just above and below the
// saturation pressure, and wet states from (T, x); every inverse pair is
// asked for the state back, and each pair that misses it (or takes more than
// 20 ms of processor time) is printed: a report to read, not a check (a
// liquid just above its saturation pressure at a few pascals has a volume,
// entropy and energy that hardly tell its pressure, so (T, v) and the like
// miss it by a part in 1E3 there without a fault). A pair that names two
// states (the blends' liquid just below Tc, where the model's saturated
// liquid jumps) may answer with the other: such an answer gives the pair
// back from its own state, and is counted apart as another root (printed
// when KOV_SWEEP_ROOTS is set), not as a miss. KOV_SWEEP_SLOW_MS sets the
// time above which a call is printed as slow (20 ms). KOV_SWEEP_FLUIDS
// (comma-separated) narrows the fluids, KOV_SWEEP_SCALE multiplies the
// number of single-phase states, KOV_SWEEP_SLOW_MS the time above which a
// call counts as slow (20 ms). Besides the equation-of-state fluids, the
// "_mh" family, the blends and water (1984) can be named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FluidCalls.h"
#include "UnitFixtures.h"
#include "app/BatchSolve.h"
#include "core/FluidTable.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/Fluid.h"
#include "properties/FluidFactory.h"
#include "properties/HelmholtzFluid.h"
#include "properties/PropertyState.h"
#include "properties/SteamNBS.h"
#include "core/WorkspaceState.h"

namespace kov {
namespace {

const char* const Letter[8] = {"", "T", "P", "h", "u", "s", "v", "x"};

Extended Call(TFluid& F, int32_t Want, int32_t Kind1, Extended V1, int32_t Kind2, Extended V2, int32_t& Err,
              double& Seconds) {
  kov::Run.ErrorCode = 0;
  // Water (1984) and the "_mh" family answer the inputs of their last state
  // from it: every call here is to solve.
  kov::Properties.MH.LastCode = -99;
  kov::Workspace.SteamLastState[kov::SteamStateValid] = 0;
  F.ArgCount = 2;
  F.ArgKind[1] = Kind1;
  F.ArgKind[2] = Kind2;
  Extended a[3] = {V1, V2, 0};
  const std::clock_t start = std::clock();
  const Extended r = CallFluidSlot(F, SlotOf[Want], a);
  Seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  Err = kov::Run.ErrorCode;
  kov::Run.ErrorCode = 0;
  return r;
}

// Whether the state the pair (A = Va, B = Vb) names gives that pair back
// from its own temperature and pressure (or quality, inside the dome): a
// root of the pair, although not the one it was made from.
bool IsRootOfPair(TFluid& F, int32_t A, Extended Va, int32_t B, Extended Vb) {
  int32_t err = 0;
  double sec = 0;
  const Extended T = A == kT ? Va : Call(F, kT, A, Va, B, Vb, err, sec);
  if (err) return false;
  const Extended P = A == kP ? Va : Call(F, kP, A, Va, B, Vb, err, sec);
  if (err) return false;
  const Extended x = B == kX ? Vb : Call(F, kX, A, Va, B, Vb, err, sec);
  if (err) return false;
  const bool wet = x >= 0 && x <= 1;
  // The answer's own pressure and quality are those of its state too.
  if (wet && A != kP && std::fabs(static_cast<double>(Call(F, kP, kT, T, kX, x, err, sec) / P - 1)) > 1e-6) return false;
  if (!wet && Call(F, kX, kT, T, kP, P, err, sec) != x) return false;
  if (err) return false;
  for (const auto& [kind, given] : {std::pair{A, Va}, std::pair{B, Vb}}) {
    if (kind == kT || kind == kX || (kind == kP && !wet)) continue;
    const Extended back = wet ? Call(F, kind, kT, T, kX, x, err, sec) : Call(F, kind, kT, T, kP, P, err, sec);
    if (err) return false;
    // h, u and s have an arbitrary zero: their misses are read against
    // 1 kJ/kg and 0.1 kJ/kg-K.
    const double scale = kind == kH || kind == kU ? std::max(1.0, static_cast<double>(std::fabs(given)))
                         : kind == kS             ? std::max(0.1, static_cast<double>(std::fabs(given)))
                                                  : static_cast<double>(std::fabs(given));
    const double tol = kind == kP ? 1e-5 : 1e-6;
    if (!(std::fabs(static_cast<double>(back - given)) <= tol * scale)) return false;
  }
  return true;
}

TEST(FluidSweep, DISABLED_EveryInversePairGivesTheStateBack) {
  StartBatchEngine(FindDataFolder(""));
  UseKelvinKpaKjUnits();
  std::vector<std::string> fluids = {"Steam_IAPWS", "CarbonDioxide", "Nitrogen", "Methane", "R134a",
                                     "R22",         "Propane",       "Ammonia",  "Xenon",   "Krypton",
                                     "Air_ha",      "Argon",         "Oxygen",   "Ethane",  "R32",
                                     "n-Butane",    "Propylene",     "RC318"};
  if (const char* only = std::getenv("KOV_SWEEP_FLUIDS")) {
    fluids.clear();
    std::stringstream list(only);
    for (std::string name; std::getline(list, name, ',');) fluids.push_back(name);
  }
  const int scale = std::getenv("KOV_SWEEP_SCALE") ? std::max(1, std::atoi(std::getenv("KOV_SWEEP_SCALE"))) : 1;
  const double slowSeconds = std::getenv("KOV_SWEEP_SLOW_MS") ? std::atof(std::getenv("KOV_SWEEP_SLOW_MS")) / 1000 : 0.02;
  int totalBad = 0;
  for (const std::string& name : fluids) {
    auto f = CreateFluidObject(FindFluidIndex(name.c_str()));
    ASSERT_TRUE(f) << name;
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    double TMin = 0, TMax = 0, Tc = 0, Pc = 0, PMax = 0;
    bool pseudo = false;
    // The "_mh" family answers a compressed liquid with the saturated
    // liquid's u, s and v at its temperature: pairs of those and T say
    // nothing of its pressure.
    bool liquidEstimate = false;
    if (hf) {
      TMin = static_cast<double>(hf->TMin);
      TMax = static_cast<double>(hf->TMax);
      Tc = static_cast<double>(hf->Tc);
      Pc = static_cast<double>(hf->Pc);
      PMax = static_cast<double>(hf->PMax);
      pseudo = hf->IsPseudoPure;
    } else {
      auto constant = [&](int Slot) {
        f->ArgCount = 0;
        Extended a[3] = {0, 0, 0};
        kov::Run.ErrorCode = 0;
        const double v = static_cast<double>(CallFluidSlot(*f, Slot, a));
        const int32_t err = kov::Run.ErrorCode;
        kov::Run.ErrorCode = 0;
        return err ? -1.0 : v;
      };
      Tc = constant(slotTCrit);
      Pc = constant(slotPCrit);
      const double Tt = constant(slotTTriple);
      const bool steam = name == "Steam" || name == "Water";
      TMin = steam ? 273.16 : Tt > 0 ? Tt : 0.5 * Tc;
      TMax = steam ? 1273.15 : 1.6 * Tc;
      PMax = steam ? 1E6 : 3 * Pc;
      pseudo = name == "R410A" || name == "R407C" || name == "R404A" || name == "R507A";
      liquidEstimate = !steam;
    }
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u01(0, 1);
    struct TState {
      double T, Second;
      int32_t Kind2;
    };
    std::vector<TState> states;
    for (int k = 0; k < 160 * scale; ++k) {
      const double T = TMin + (std::min(TMax, 3 * Tc) - TMin) * u01(rng);
      const double P = std::exp(std::log(PMax) * u01(rng));
      states.push_back({T, P, kP});
    }
    // Near the critical point: within 3 % of Tc, from 0.8 to 1.5 Pc.
    for (int k = 0; k < 40 * scale; ++k) {
      const double T = Tc * (0.97 + 0.06 * u01(rng));
      const double P = Pc * (0.8 + 0.7 * u01(rng));
      states.push_back({T, P, kP});
    }
    for (int k = 0; k < 60 * scale && !pseudo; ++k) {
      const double T = TMin + (0.98 * Tc - TMin) * u01(rng);
      f->ArgCount = 1;
      f->ArgKind[1] = kT;
      Extended a[3] = {T, 0, 0};
      kov::Run.ErrorCode = 0;
      const double Ps = static_cast<double>(CallFluidSlot(*f, slotPSat, a));
      const int32_t err = kov::Run.ErrorCode;
      kov::Run.ErrorCode = 0;
      if (err != 0) continue;
      const double e = std::pow(10.0, -5 + 4 * u01(rng));
      states.push_back({T, Ps * (k % 2 ? 1 + e : 1 - e), kP});
    }
    const double xs[3] = {0.01, 0.5, 0.99};
    for (int k = 0; k < 24; ++k) {
      const double T = TMin + (0.98 * Tc - TMin) * (k + 0.5) / 24;
      for (double x : xs) states.push_back({T, x, kX});
    }
    // The inverse pairs and what each gives back.
    struct TPair {
      int32_t A, B, Want;
    };
    // KOV_SWEEP_ALL_PAIRS adds the other pairs: (T, h), (T, u), (h, v),
    // (u, v), and those of a quality for the wet states.
    std::vector<TPair> pairs = {{kP, kH, kT}, {kP, kS, kT}, {kP, kU, kT}, {kH, kS, kT}, {kU, kS, kT},
                                {kT, kV, kP}, {kT, kS, kP}, {kP, kV, kT}, {kS, kV, kT}};
    if (std::getenv("KOV_SWEEP_ALL_PAIRS"))
      pairs.insert(pairs.end(), {{kT, kH, kP}, {kT, kU, kP}, {kH, kV, kT}, {kU, kV, kT}, {kP, kX, kT}, {kH, kX, kT},
                                 {kU, kX, kT}, {kS, kX, kT}, {kV, kX, kT}});
    int bad = 0, calls = 0, wrong = 0, refused = 0, slow = 0, other = 0;
    double slowest = 0;
    std::string slowestText;
    for (const TState& st : states) {
      int32_t err = 0;
      double sec = 0;
      Extended val[8] = {};
      val[kT] = st.T;
      val[st.Kind2] = st.Second;
      bool ok = true;
      for (int32_t k : {kP, kH, kU, kS, kV, kX}) {
        if (k == st.Kind2) continue;
        val[k] = Call(*f, k, kT, st.T, st.Kind2, st.Second, err, sec);
        if (err != 0) ok = false;
      }
      if (!ok) continue;
      const bool wet = st.Kind2 == kX;
      const bool liquid = val[kX] < 0;
      for (const TPair& p : pairs) {
        if (wet && p.A == kT && p.B == kS) continue;  // (T, s) of a wet state: P is P_sat, x not asked
        if (p.B == kX && !wet) continue;
        if (liquidEstimate && liquid && p.A != kP && p.A != kH) continue;
        const Extended got = Call(*f, p.Want, p.A, val[p.A], p.B, val[p.B], err, sec);
        ++calls;
        const double want = static_cast<double>(val[p.Want]);
        const double rel = err ? 1 : std::fabs(static_cast<double>(got) / want - 1);
        const double tol = p.Want == kP ? (wet ? 1e-4 : 1e-5) : 1e-6;
        char text[400];
        std::snprintf(text, sizeof text, "%s T=%.10g %s=%.10g: (%s=%.17g, %s=%.17g) -> %s=%.10g want %.10g err %d (%.1f ms)",
                      name.c_str(), st.T, Letter[st.Kind2], st.Second, Letter[p.A],
                      static_cast<double>(val[p.A]), Letter[p.B], static_cast<double>(val[p.B]), Letter[p.Want],
                      static_cast<double>(got), want, err, 1000 * sec);
        if (sec > slowest) {
          slowest = sec;
          slowestText = text;
        }
        // Where another state has the same pair, the call answers rightly
        // with that state: its own forward values give the pair back.
        const bool otherRoot = !err && rel > tol && IsRootOfPair(*f, p.A, val[p.A], p.B, val[p.B]);
        if (otherRoot) {
          ++other;
          if (std::getenv("KOV_SWEEP_ROOTS")) std::printf("other root: %s\n", text);
        } else if (rel > tol || sec > slowSeconds) {
          ++bad;
          (err ? refused : rel > tol ? wrong : slow) += 1;
          std::printf("%s\n", text);
        }
      }
    }
    std::printf("== %s: %zu states, %d calls, %d bad (%d wrong, %d refused, %d slow), %d other roots; slowest %s\n",
                name.c_str(), states.size(), calls, bad, wrong, refused, slow, other, slowestText.c_str());
    totalBad += bad;
  }
  std::printf("== %d pairs missed or slow\n", totalBad);
}

}  // namespace
}  // namespace kov
