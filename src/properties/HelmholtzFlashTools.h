// Numerical tools shared by the flash routines of the equation-of-state
// fluids (HelmholtzFluid.cpp and the two-property flashes beside it).
#ifndef KOV_PROPERTIES_HELMHOLTZFLASHTOOLS_H
#define KOV_PROPERTIES_HELMHOLTZFLASHTOOLS_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/CheckedMath.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "properties/GoldenSection.h"

namespace kov {
namespace helmholtz_tools {

// The property kinds as the state slots number them.
constexpr int32_t kT = 1, kP = 2, kH = 3, kU = 4, kS = 5, kV = 6, kX = 7;

// A flash can converge on a second root of the equation that lies far
// outside the region the fluid's equation was fitted to (a cold dense liquid
// answered by a state at a thousand times the fluid's highest pressure, a
// liquid at a third of its lowest temperature). Such a state is no answer.
// The margins leave room for the modest extrapolation the equations allow.
inline bool FarOutsideRange(Extended T, Extended P, Extended TMin, Extended TMax, Extended PMax) {
  return T > 1.5L * TMax || T < 0.5L * TMin || P > 10 * PMax;
}

// A step of regula falsi with halving on a bracket with F(lo) < 0 < F(hi):
// the trial Mid with its value Fm replaces the end of its sign, and the
// value kept at the other end is halved so that that end moves too.
inline void Narrow(Extended Mid, Extended Fm, Extended& lo, Extended& Flo, Extended& hi, Extended& Fhi) {
  if (Fm < 0) {
    lo = Mid;
    Flo = Fm;
    Fhi /= 2;
  } else {
    hi = Mid;
    Fhi = Fm;
    Flo /= 2;
  }
}

// The root of F on [Lo, Hi] (F(Lo) and F(Hi) of opposite signs) by regula
// falsi with halving: Done(F, lo, hi) ends it. False when F gives no finite
// value or the steps run out.
template <typename Fn, typename D>
bool BracketedRoot(Extended Lo, Extended Flo, Extended Hi, Extended Fhi, Fn F, D Done, Extended& Root) {
  if (!(Flo * Fhi < 0)) return false;
  if (Flo > 0) {
    std::swap(Lo, Hi);
    std::swap(Flo, Fhi);
  }
  for (int n = 0; n < 200; ++n) {
    Extended mid = Lo - Flo * (Hi - Lo) / (Fhi - Flo);
    if (!(std::min(Lo, Hi) < mid && mid < std::max(Lo, Hi))) mid = (Lo + Hi) / 2;
    const Extended Fm = F(mid);
    if (!std::isfinite(static_cast<double>(Fm))) return false;
    if (Done(Fm, Lo, Hi)) {
      Root = mid;
      return true;
    }
    Narrow(mid, Fm, Lo, Flo, Hi, Fhi);
  }
  return false;
}

// Golden-section steps toward the greatest value of F on [A, B] while both
// inner points' values are below zero: until one of them reaches zero, the
// interval closes to a part in 1E12, Stop() says so, or 60 steps. The inner
// points C < E and their values are left (a search for a root of F that
// hides in a window of its value narrower than a step of its scan).
template <typename Fn, typename S>
void GoldenTowardZero(Extended A, Extended B, Fn F, S Stop, Extended& C, Extended& FC, Extended& E, Extended& FE) {
  TGoldenSection<Extended> g(A, B, 0.6180339887498948482L, F);
  for (int n = 0; n < 60 && g.FC < 0 && g.FD < 0 && g.B - g.A > 1E-12L * g.B && !Stop(); ++n) g.Narrow(g.FC > g.FD, F);
  C = g.C;
  FC = g.FC;
  E = g.D;
  FE = g.FD;
}

// The common secant: Eval(X) gives the residual (and leaves the state);
// Guard(X1, X0, n) corrects a step; a step whose residual grew is halved
// while Gate(X1, X0) allows it; KeepHalving(X1, X0) is a further reason to
// halve; Done(F1, X1, X0) ends the iteration. Returns the step count.
template <class E, class G, class K, class D, class A>
int RunSecant(Extended X0, Extended X1, E Eval, G Guard, K KeepHalving, D Done, A Gate) {
  Extended F0 = Eval(X0);
  if (Run.ErrorCode > 0) return 0;
  Extended F1 = Eval(X1);
  if (Run.ErrorCode > 0) return 0;
  Extended xp = 0, fp = 0, xn = 0, fn = 0;
  bool bisecting = false;
  int n = 0;
  do {
    ++n;
    SecantStep(n, X1, F1, X0, F0, xp, fp, xn, fn, bisecting);
    if (Run.ErrorCode > 0) break;  // a user break
    Guard(X1, X0, n);
    F1 = Eval(X1);
    for (int k = 1; k < 20 && Run.ErrorCode <= 0 && ((std::fabs(F1) > std::fabs(F0) && Gate(X1, X0)) || KeepHalving(X1, X0));
         ++k) {
      X1 = X0 + (X1 - X0) / 2;
      F1 = Eval(X1);
    }
  } while (!(Done(F1, X1, X0) || n > 50 || Run.ErrorCode > 0));
  return n;
}

template <class E, class G, class K, class D>
int RunSecant(Extended X0, Extended X1, E Eval, G Guard, K KeepHalving, D Done) {
  return RunSecant(X0, X1, Eval, Guard, KeepHalving, Done, [](Extended, Extended) { return true; });
}

// After a secant settled at its pair's tolerance at X: secant steps on to
// the rounding of the residual, each kept only while the residual falls,
// and Eval at the best point last (its state stands). A tolerance of a
// part in 1E7 of a liquid's h leaves its temperature 1E-5 K off and its
// pressure, at a given volume, a part in 1E7: a state at the highest
// pressure would be refused as above it.
template <class E>
void PolishRoot(Extended X, E Eval) {
  Extended x0 = X, f0 = Eval(x0);
  if (Run.ErrorCode > 0 || !std::isfinite(static_cast<double>(f0))) return;
  Extended best = x0, fbest = std::fabs(f0);
  Extended x1 = X * (1 + 1E-9L), f1 = Eval(x1);
  for (int k = 0; k < 8 && Run.ErrorCode <= 0 && fbest > 0; ++k) {
    if (!std::isfinite(static_cast<double>(f1))) break;
    if (std::fabs(f1) < fbest) {
      best = x1;
      fbest = std::fabs(f1);
    }
    if (f1 == f0) break;
    const Extended x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
    if (!(std::fabs(x2 - x1) > 1E-16L * std::fabs(x1)) || !std::isfinite(static_cast<double>(x2))) break;
    x0 = x1;
    f0 = f1;
    x1 = x2;
    f1 = Eval(x1);
    if (!(std::fabs(f1) < std::fabs(f0))) {
      if (std::fabs(f1) < fbest) {
        best = x1;
        fbest = std::fabs(f1);
      }
      break;
    }
  }
  if (Run.ErrorCode > 0) return;
  Eval(best);
}

inline Extended Pick(int32_t Kind, Extended h, Extended u, Extended s, Extended v = 0) {
  switch (Kind) {
    case 3: return h;
    case 4: return u;
    case 5: return s;
    default: return v;
  }
}


}  // namespace helmholtz_tools
}  // namespace kov

#endif
