// (T, P) states close to the critical point, where an ancillary saturation
// pressure and the equation of state part: the state is a root of the
// equation at (T, P), the one of the phase the pressure's side of the
// saturation line names where that phase has a root, and the root that
// exists (with its own phase mark) where it has none.
//
// The sweep at the end holds states within a kelvin of Tc of every
// equation-of-state fluid to the same judgement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <utility>

#include "FluidCalls.h"
#include "UnitFixtures.h"
#include "app/BatchSolve.h"
#include "core/FluidTable.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "properties/Fluid.h"
#include "properties/FluidFactory.h"
#include "properties/HelmholtzFluid.h"

namespace kov {
namespace {

// A slot at (Kind1 = V1, Kind2 = V2) with no state remembered from the
// call before.
Extended Call(TFluid& F, int Slot, int32_t Kind1, Extended V1, int32_t Kind2, Extended V2, int32_t& Err) {
  Program.LastFluidState[10] = -1;
  return CallSlot(F, Slot, Kind1, V1, Kind2, V2, Err);
}

Extended PSat(TFluid& F, Extended T) {
  int32_t err = 0;
  return CallSlot(F, slotPSat, kT, T, 0, 0, err);
}

// The densities (kg/m^3) of the equation's roots of p(T, rho) = P with a
// rising isotherm, from a fine scan between a tenth and three times the
// reducing density (the vapour's branch below it rises without a bend this
// close to Tc), each refined by bisection.
std::vector<Extended> StableRoots(THelmholtzFluid& F, Extended T, Extended P) {
  std::vector<Extended> roots;
  const Extended rhoC = 1 / F.vc;
  Extended a = 0.1L * rhoC, fa = F.PressureTRho(T, a) - P;
  for (int k = 1; k <= 3000; ++k) {
    const Extended b = 0.1L * rhoC * std::pow(30.0L, k / 3000.0L), fb = F.PressureTRho(T, b) - P;
    if ((fa < 0) != (fb < 0) && fa < fb) {
      Extended lo = a, hi = b;
      for (int n = 0; n < 100; ++n) {
        const Extended mid = (lo + hi) / 2;
        ((F.PressureTRho(T, mid) - P < 0) ? lo : hi) = mid;
      }
      // A jump of the pressure over P is no root.
      if (std::fabs(F.PressureTRho(T, (lo + hi) / 2) / P - 1) < 1E-6L) roots.push_back((lo + hi) / 2);
    }
    a = b;
    fa = fb;
  }
  return roots;
}

struct TVerdict {
  int32_t Err = 0;
  bool NotARoot = false, Unstable = false, InsideDome = false, WrongChoice = false, WrongMark = false;
  Extended v = 0, x = 0;
};

// One (T, P) state judged on the equation itself.
TVerdict Judge(THelmholtzFluid& F, Extended T, Extended P, Extended Ps) {
  TVerdict out;
  out.v = Call(F, slotVolume, kT, T, kP, P, out.Err);
  if (out.Err) return out;
  int32_t e = 0;
  out.x = Call(F, slotQuality, kT, T, kP, P, e);
  const Extended rho = 1 / out.v, h = 1E-6L * rho;
  out.NotARoot = !(std::fabs(F.PressureTRho(T, rho) / P - 1) < 1E-6L);
  out.Unstable = !(F.PressureTRho(T, rho + h) > F.PressureTRho(T, rho - h));
  const Extended vf = F.SatVolume(T, 0), vg = F.SatVolume(T, 1);
  out.InsideDome = vf > 0 && vg > 0 && out.v > vf * (1 + 1E-9L) && out.v < vg * (1 - 1E-9L);
  const std::vector<Extended> roots = StableRoots(F, T, P);
  if (!roots.empty() && !out.NotARoot) {
    const Extended lightest = roots.front(), densest = roots.back();
    const bool twoRoots = roots.size() > 1;
    const bool isLight = std::fabs(rho / lightest - 1) < 1E-6L, isDense = std::fabs(rho / densest - 1) < 1E-6L;
    // The phase the pressure's side names, where the equation has two roots.
    if (twoRoots) out.WrongChoice = P > Ps ? !isDense : !isLight;
    // The mark of a root on the branch below the loop is the vapour's, of
    // one above it the liquid's; a single root is marked by its density. At
    // and above Pc every state is marked as a fluid (100).
    const bool vapour = twoRoots ? isLight : rho < 1 / F.vc;
    out.WrongMark = vapour || P >= F.Pc ? out.x != 100 : out.x != -100;
  }
  return out;
}

class NearCriticalRootsTest : public KelvinKpaKjTest {};

// Each state: T (K), and P as a factor of the program's saturation pressure
// at T (or, with a factor 0, the pressure given). Reference volumes from the
// fluids' published equations at these states: ammonia Tillner-Roth et al.
// (1993), water IAPWS-95, air Lemmon et al. (2000); 0 where the test holds
// the state to the program's own equation only (its root, rising isotherm).
// Vapour: the root is the vapour's (100), else the liquid's (-100).
TEST_F(NearCriticalRootsTest, TheStateIsTheRootTheEquationHas) {
  struct TCase {
    const char* Fluid;
    Extended T, Factor, P, VRef, Tol;
    bool Vapour;
  };
  const TCase cases[] = {
      // P just above the ancillary's P_sat, below the bottom of the
      // equation's loop: no liquid has this pressure.
      {"Ammonia", 405.1L, 1 + 1E-6L, 0, 0.005598L, 1E-4L, true},
      {"Steam_IAPWS", 647.076L, 1 + 1E-6L, 0, 0.0033493L, 1E-4L, true},
      {"Air_ha", 132.4198L, 0, 3748.14L, 0.003466L, 2E-3L, true},
      // Krypton 0.3 K below Tc: the equation's liquid root at P lies inside
      // the ancillary dome (the equation's own saturated liquid is lighter
      // than the ancillary one), and comes with a word.
      {"Krypton", 209.133L, 0, 5464.1006L * (1 + 1E-6L), 0, 0, false},
      // 0.147 K below Tc, 0.1 kPa above the saturation pressure: no liquid,
      // and the vapour lies beyond the ancillary saturated vapour (0.0012744
      // against 0.0011014 m^3/kg), which came without a word.
      {"Krypton", 209.333L, 1 + 0.1L / 5494.62814L, 0, 0, 0, true},
      // Xenon 0.055 K below Tc: the search for the liquid ended where the
      // pressure stepped over P at the switch D (whose blocks of terms now
      // meet over a band); the state is a root of the equation, the liquid
      // above the equation's loop.
      {"Xenon", 289.68502L, 1 + 1E-4L, 0, 0, 0, false},
      // 0.028 K below Tc the search's slope, a difference quotient across
      // the switch D, took the step the pressure had there for the
      // isotherm's slope, and the search ran out of steps (error 217).
      {"Xenon", 289.7118525L, 1 + 1E-6L, 0, 0, 0, true},
      // P just below it, above the top of the vapour's branch: no vapour.
      {"R134a", 373.88L, 1 - 1E-6L, 0, 0, 0, false},
      {"n-Butane", 424.825L, 1 - 1E-6L, 0, 0, 0, false},
      // The same where the top of the vapour's branch lies so little below P
      // that the density iteration wandered about it from every start (error
      // 217). The liquid's reference volumes: the dense root of the published
      // equations at the same (T, P) (carbon monoxide Lemmon and Span 2006,
      // carbon dioxide Span and Wagner 1996, by tools/helmholtz-reference.py),
      // which the program's equations follow within 0.1 % and 0.7 % there.
      {"Helium", 5.1953L - 0.054975581388800L, 1 - 1E-6L, 0, 0, 0, false},
      {"CarbonDioxide", 304.128L - 0.035184372088832L, 1 - 1E-6L, 0, 0.0019598139L, 1E-2L, false},
      {"CarbonMonoxide", 132.8L - 0.32768L, 1 - 1E-4L, 0, 0.0026112865L, 2E-3L, false},
      {"R125", 339.165L - 0.028147497671066L, 1 - 1E-6L, 0, 0, 0, false},
      {"n-Butane", 425.125L - 0.64L, 1 - 1E-4L, 0, 0, 0, false},
  };
  Settings.Preferences.DisplayWarningsPref = 1;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fluid);
    auto f = CreateFluidObject(FindFluidIndex(c.Fluid));
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    const Extended P = c.Factor > 0 ? c.Factor * PSat(*f, c.T) : c.P;
    Warnings.Reset();
    int32_t err = 0;
    const Extended v = Call(*f, slotVolume, kT, c.T, kP, P, err);
    ASSERT_EQ(err, 0);
    const bool warned = Warnings.WarningsPending;
    const Extended x = Call(*f, slotQuality, kT, c.T, kP, P, err);
    const Extended rho = 1 / v, h = 1E-6L * rho;
    EXPECT_NEAR(double(hf->PressureTRho(c.T, rho) / P), 1, 1E-8) << double(v);
    EXPECT_GT(hf->PressureTRho(c.T, rho + h), hf->PressureTRho(c.T, rho - h)) << double(v);
    // The saturation line is the equation's own phase equilibrium: below its
    // pressure the vapour, above it the liquid, wherever the ancillary line
    // (which the cases were found beside) lies.
    // (The pseudo-pure air keeps its ancillary lines; where the equation's
    // two phases are not to be had, the case's own phase stands.)
    Extended Pe = 0, rl = 0, rv = 0;
    const bool line = !hf->IsPseudoPure && hf->PhaseEquilibrium(c.T, Pe, rl, rv);
    const bool vapour = line ? P < Pe : c.Vapour;
    EXPECT_EQ(x, vapour ? 100 : -100);
    if (c.VRef > 0 && vapour == c.Vapour) EXPECT_NEAR(double(v / c.VRef), 1, double(c.Tol));
    // Where the liquid is taken below the saturation pressure, the equation
    // has no lighter root of P on a rising isotherm.
    const std::vector<Extended> roots = StableRoots(*hf, c.T, P);
    if (!vapour && P < PSat(*f, c.T) && !roots.empty()) EXPECT_NEAR(double(roots.front() * v), 1, 1E-6);
    // Between the saturated volumes only with a word.
    const Extended vf = hf->SatVolume(c.T, 0), vg = hf->SatVolume(c.T, 1);
    if (v > vf && v < vg) EXPECT_TRUE(warned) << double(vf) << " " << double(v) << " " << double(vg);
  }
  Warnings.Reset();
  Settings.Preferences.DisplayWarningsPref = 0;
}

// RC318 0.106 K below Tc and 3 % below the ancillary's saturation pressure:
// the equation's only root there (a vapour, inside the dome of the ancillary
// saturated volumes, which part from the equation this close to Tc) is the
// (T, P) state, and the pairs of its own values give it back. (h, s), (u, s)
// and (s, v) were refused, and (P, v) answered 387.31 K, where the pressure
// along the isochore steps from the equation's 2656 kPa to the ancillary's
// 2720 kPa as the isochore enters the dome. Reference volume: the root of
// RC318's equation (the published coefficients evaluated apart in Python;
// the only root of P at this T).
TEST_F(NearCriticalRootsTest, PairsOfAStateInsideTheAncillaryDomeGiveItBack) {
  const Extended T = 388.27380719808104L, P = 2685.6240184482785L;
  auto f = CreateFluidObject(FindFluidIndex("RC318"));
  ASSERT_TRUE(f);
  int32_t err = 0;
  Extended at[8] = {};
  const int slotOf[7] = {0, slotTemperature, slotPressure, slotEnthalpy, slotIntEnergy, slotEntropy, slotVolume};
  for (int32_t k = 3; k <= 6; ++k) {
    at[k] = Call(*f, slotOf[k], kT, T, kP, P, err);
    ASSERT_EQ(err, 0) << k;
  }
  EXPECT_NEAR(double(at[6] / 0.0026904980121804L), 1, 1E-9);
  EXPECT_EQ(Call(*f, slotQuality, kT, T, kP, P, err), 100);
  const int32_t kH = 3, kU = 4, kS = 5;
  const std::pair<int32_t, int32_t> pairs[] = {{kH, kS}, {kU, kS}, {kS, kV}, {kP, kV}};
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(std::to_string(a) + std::to_string(b));
    const Extended va = a == kP ? P : at[a], vb = at[b];
    const Extended t = Call(*f, slotTemperature, a, va, b, vb, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(double(t / T), 1, 1E-9);
    if (a != kP) {
      const Extended p = Call(*f, slotPressure, a, va, b, vb, err);
      ASSERT_EQ(err, 0);
      EXPECT_NEAR(double(p / P), 1, 1E-7);
    }
    EXPECT_EQ(Call(*f, slotQuality, a, va, b, vb, err), 100);
  }
}

// (T, v) at exactly Tc: no dome, whatever the ancillary densities give
// there. Volumes between the ancillary liquid and vapour densities at Tc were
// taken as wet (ammonia x = 0.468 and 11174.4 kPa, toluene x = 0.849). The
// pressure is the equation's at (Tc, 1/v): the published equations evaluated
// apart (tools/helmholtz-reference.py; ammonia Tillner-Roth et al. 1993,
// toluene Lemmon and Span 2006, R227ea the twelve-term equation of
// tools/helmholtz-reference-extra), the program's gas constants and molar
// masses differing from theirs by parts in 1E5.
TEST_F(NearCriticalRootsTest, AVolumeAtTheCriticalTemperatureIsASinglePhase) {
  struct TCase {
    const char* Fluid;
    Extended T, v;
    double P;
  } const cases[] = {
      {"Ammonia", 405.4L, 0.0054612947L, 11319.17696},
      {"Ammonia", 405.4L, 1 / 200.0L, 11337.08983},
      {"R227ea", 375.95L, 1 / 540.0L, 2963.700344},
      {"Toluene", 591.75L, 1 / 230.0L, 4112.661641},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " v=" + std::to_string(static_cast<double>(c.v)));
    auto f = CreateFluidObject(FindFluidIndex(c.Fluid));
    ASSERT_TRUE(f);
    int32_t err = 0;
    const Extended P = Call(*f, slotPressure, kT, c.T, kV, c.v, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(P) / c.P, 1, 3e-5);
    EXPECT_EQ(Call(*f, slotQuality, kT, c.T, kV, c.v, err), 100);
  }
}

// Every equation-of-state fluid (the names of the fluid data files).
const char* const HelmholtzFluids[] = {
    "Air_ha",   "Ammonia", "Argon", "CarbonDioxide", "CarbonMonoxide", "Cyclohexane", "Deuterium", "Ethane",
    "Ethanol",  "Ethylene", "Fluorine", "Helium", "Hydrogen", "HydrogenSulfide", "Isobutane", "Isopentane",
    "Krypton",  "Methane", "Methanol", "Neon", "Nitrogen", "Oxygen", "Propane", "Propylene", "R116", "R123",
    "R124",     "R125",    "R134a", "R143a", "R152a", "R22", "R227ea", "R23", "R32", "RC318", "Steam_IAPWS",
    "SulfurHexafluoride", "Toluene", "Xenon", "n-Butane", "n-Dodecane", "n-Heptane", "n-Hexane", "n-Octane",
    "n-Pentane"};

// What the sweep below finds wrong with a (T, P) state.
enum TFault { fRefused, fNotARoot, fUnstable, fInsideDomeWithoutAWord, fOtherPhase, fWrongMark, FaultCount };
const char* const FaultName[FaultCount] = {"refused", "not a root", "unstable", "inside dome without a word",
                                           "other phase", "wrong mark"};

// The fluids and faults the sweep still finds at some of its states: each
// line names the fluid and the fault. A line goes once its fault is mended;
// any other fault of any fluid fails the test.
const std::vector<std::pair<const char*, TFault>> KnownNearCriticalFaults = {
};

// States within a kelvin of Tc, T = Tc - 0.8^k K (k = 0..30), at the
// saturation pressure (a blend's bubble pressure above it, its dew pressure
// below) times 1 +- 1E-6, 1E-4 or 1E-2: each judged on the fluid's own
// equation. The test takes ten of them per fluid from a fixed seed;
// KOV_NEAR_CRITICAL_FULL=1 takes all 186 and prints a line per fluid (and,
// with KOV_SWEEP_VERBOSE, per faulty state), a report to read:
//   KOV_NEAR_CRITICAL_FULL=1 build/bin/test_properties --gtest_filter='NearCriticalSweep.*'
class NearCriticalSweep : public KelvinKpaKjTest {};

TEST_F(NearCriticalSweep, RootsWithinOneKelvinOfTc) {
  const bool full = std::getenv("KOV_NEAR_CRITICAL_FULL") != nullptr;
  const bool verbose = std::getenv("KOV_SWEEP_VERBOSE") != nullptr;
  const char* only = std::getenv("KOV_SWEEP_FLUIDS");
  Settings.Preferences.DisplayWarningsPref = 1;
  std::mt19937 rng(20261215);
  int total[FaultCount] = {};
  for (const char* name : HelmholtzFluids) {
    if (only && std::string(",").append(only).append(",").find(std::string(",") + name + ",") == std::string::npos)
      continue;
    SCOPED_TRACE(name);
    auto f = CreateFluidObject(FindFluidIndex(name));
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    struct TDraw {
      int K;
      Extended E;
      int Side;
    };
    std::vector<TDraw> draws;
    for (int k = 0; k <= 30; ++k)
      for (Extended e : {1E-6L, 1E-4L, 1E-2L})
        for (int side : {1, -1}) draws.push_back({k, e, side});
    if (!full) {
      std::shuffle(draws.begin(), draws.end(), rng);
      draws.resize(10);
    }
    int n[FaultCount] = {}, states = 0;
    std::string first;
    for (const TDraw& d : draws) {
      const Extended T = hf->Tc - std::pow(0.8L, d.K);
      int32_t err = 0;
      const Extended Ps = CallSlot(*f, slotPressure, kT, T, kX, d.Side > 0 ? 0 : 1, err);
      ASSERT_EQ(err, 0) << "no saturation pressure at T = Tc - " << double(std::pow(0.8L, d.K));
      const Extended P = Ps * (1 + d.Side * d.E);
      Warnings.Reset();
      const TVerdict r = Judge(*hf, T, P, Ps);
      const bool warned = Warnings.WarningsPending;
      ++states;
      const bool flags[FaultCount] = {r.Err != 0,     r.NotARoot,     r.Unstable, r.InsideDome && !warned,
                                      r.WrongChoice, r.WrongMark};
      char text[300];
      std::snprintf(text, sizeof text, "T=Tc-%.4g P=Ps*(1%+.0e) P/Pc=%.6f: v=%.8g x=%g err=%d", double(hf->Tc - T),
                    double(d.Side * d.E), double(P / hf->Pc), double(r.v), double(r.x), r.Err);
      for (int i = 0; i < FaultCount; ++i) {
        if (!flags[i]) continue;
        ++n[i];
        if (verbose) std::printf("  %s %s: %s\n", name, FaultName[i], text);
        if (first.empty()) first = std::string(FaultName[i]) + ": " + text;
        const bool known = std::any_of(KnownNearCriticalFaults.begin(), KnownNearCriticalFaults.end(),
                                       [&](const auto& k) { return name == std::string(k.first) && k.second == i; });
        if (!full) EXPECT_TRUE(known) << FaultName[i] << ": " << text;
      }
    }
    if (full)
      std::printf("%-20s %3d states: refused %d, not a root %d, unstable %d, inside dome without a word %d, other "
                  "phase %d, wrong mark %d  %s\n",
                  name, states, n[0], n[1], n[2], n[3], n[4], n[5], first.c_str());
    for (int i = 0; i < FaultCount; ++i) total[i] += n[i];
  }
  if (full)
    std::printf("== refused %d, not a root %d, unstable %d, inside dome without a word %d, other phase %d, wrong "
                "mark %d\n",
                total[0], total[1], total[2], total[3], total[4], total[5]);
  Warnings.Reset();
  Settings.Preferences.DisplayWarningsPref = 0;
}

}  // namespace
}  // namespace kov
