// Equation-of-state flashes given a volume or a quality with h, u, s or v:
// (P, v), (h, v), (u, v), (s, v) and (y, x).
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/CheckedMath.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "properties/HelmholtzFlashTools.h"
#include "properties/HelmholtzFluid.h"

namespace kov {

using namespace helmholtz_tools;

namespace {

// A secant that closes on a jump of its function (where an isochore, or
// the wet states of a quality, leave the ancillary dome near Tc) takes
// ever shorter steps without its residual falling, each step a new
// temperature whose saturated states are searched afresh: after eight
// steps in a row none of which halved the least residual so far, the
// iteration ends unconverged and the bracketing searches take over.
struct TStallWatch {
  Extended Least = -1;
  int Flat = 0;
  bool Stalled = false;
  bool operator()(Extended F) {
    const Extended a = std::fabs(F);
    if (Least < 0 || a < 0.9L * Least) {
      Least = a;
      Flat = 0;
    } else if (++Flat >= 8) {
      Stalled = true;
    }
    return Stalled;
  }
};

// The trial states a secant along an isochore may spend before the
// bracketing search over the range takes over: one that has not settled by
// then is near Tc, where its steps keep being halved at a bend or a jump
// of the value and every temperature tried searches its saturated states
// afresh (the bracket's grid lies mostly far from Tc, where they cost
// little).
constexpr int SecantBudget = 20;

// The root of Value (a function of T that sets its ok flag) beside Top,
// where the equation's own saturation line ends below Tc: first just below
// it (not below Lo), then between it and Hi. The wet states along an
// isochore past the end come from the ancillary densities, refined where
// the isotherm allows, and their value jumps between pieces a few
// millikelvin wide, up and down, and at the end itself, so that a bracket
// over the whole range closes on a jump while a root lies inside a piece
// beside it. The stretch past the end on points of its own, each change of
// sign narrowed (one that closes on a jump passed over); where none has a
// root, each step in eighths, twice more each eighth whose value changes by
// more than half its size between its ends (a jump beside a piece narrower
// than the step). -1 where none.
template <typename V, typename S>
Extended WetStretchRoot(Extended Top, Extended Hi, V Value, Extended Tol, S Stopped, Extended Lo) {
  if (!(Top > 0) || !(Hi > Top)) return -1;
  auto narrow = [&](Extended a, Extended fa, Extended b, Extended fb) -> Extended {
    int side = 0;
    for (int j = 0; j < 200 && !Stopped(); ++j) {
      Extended m = side == 2 ? (a + b) / 2 : b - fb * (b - a) / (fb - fa);
      if (!(m > a && m < b)) m = (a + b) / 2;
      bool ok = false;
      const Extended fm = Value(m, ok);
      if (!ok) return -1;
      if (std::fabs(fm) <= Tol) return m;
      if (b - a <= 1E-14L * b) return -1;  // closed on a jump
      // (Bisection after two steps on one side: beside a jump the values at
      // the ends do not shrink.)
      if ((fm < 0) == (fa < 0)) {
        a = m;
        fa = fm;
        side = side == -1 ? 2 : -1;
      } else {
        b = m;
        fb = fm;
        side = side == 1 ? 2 : 1;
      }
    }
    return -1;
  };
  // Just below the end the value rises steadily to the end (the equation's
  // own saturated states, changing as the square root of the distance to
  // its critical point there) and jumps at it: a root between a point a
  // hundredth of Tc below and the end lies beside that jump, between points
  // that close in on the end.
  {
    Extended a = std::max(Lo, Top * (1 - 1E-2L));
    bool okA = false;
    Extended fa = Value(a, okA);
    for (Extended d = 1E-3L * Top; okA && d >= 1E-10L * Top && !Stopped(); d /= 4) {
      const Extended b = Top - d;
      if (!(b > a)) continue;
      bool okB = false;
      const Extended fb = Value(b, okB);
      if (!okB) break;
      if (std::fabs(fb) <= Tol) return b;
      if ((fa < 0) != (fb < 0)) {
        const Extended r = narrow(a, fa, b, fb);
        if (r >= 0) return r;
        break;
      }
      a = b;
      fa = fb;
    }
  }
  struct TPiece {
    Extended A, FA, B, FB;
  };
  std::vector<TPiece> steps;
  constexpr int Points = 24;
  Extended a = Top, fa = 0;
  bool okA = false;
  fa = Value(a, okA);
  for (int k = 1; k <= Points && !Stopped(); ++k) {
    const Extended b = Top + (Hi - Top) * k / Points;
    bool okB = false;
    const Extended fb = Value(b, okB);
    if (okA && okB) {
      if (std::fabs(fb) <= Tol) return b;
      if ((fa < 0) != (fb < 0)) {
        const Extended r = narrow(a, fa, b, fb);
        if (r >= 0) return r;
      } else {
        steps.push_back({a, fa, b, fb});
      }
    }
    a = b;
    fa = fb;
    okA = okB;
  }
  for (int depth = 0; depth < 3 && !steps.empty() && !Stopped(); ++depth) {
    std::vector<TPiece> next;
    for (const TPiece& p : steps) {
      Extended c = p.A, fc = p.FA;
      for (int j = 1; j <= 8 && !Stopped(); ++j) {
        bool ok = j == 8;
        const Extended d = j < 8 ? p.A + (p.B - p.A) * j / 8 : p.B;
        const Extended fd = j < 8 ? Value(d, ok) : p.FB;
        if (!ok) break;
        if (std::fabs(fd) <= Tol) return d;
        if ((fc < 0) != (fd < 0)) {
          const Extended r = narrow(c, fc, d, fd);
          if (r >= 0) return r;
        } else if (depth < 2 && std::fabs(fd - fc) > 0.5L * std::min(std::fabs(fc), std::fabs(fd))) {
          next.push_back({c, fc, d, fd});
        }
        c = d;
        fc = fd;
      }
    }
    // (The first pass looks at every step; the later ones at the jumps.)
    steps.swap(next);
  }
  return -1;
}

}  // namespace

void THelmholtzFluid::QualityFromVolume() {
  if (W.T >= Tc) {
    W.x = 100;
    return;
  }
  const Extended vL = SatVolume(W.T, 0), vV = SatVolume(W.T, 1);
  // A saturated state given by its own volume ends its search at a
  // temperature a little off its own (the searches settle h, u or s to a
  // part in 1E7), whose saturated volume then differs from the given one:
  // a vapour's by parts in 1E8, a liquid's, which hardly changes with the
  // temperature, far less. A volume that close to a saturated one is that
  // saturated state, not the liquid or vapour beside it. (A compressed
  // liquid a few parts in 1E5 above its saturation pressure lies only a
  // part in 1E9 off the saturated liquid's volume: the liquid's band is
  // narrower than that.)
  if (!(vL > 0) || !(vV > 0)) W.x = W.v < vc ? -100 : 100;
  else if (std::fabs(W.v - vL) <= 1E-10L * vL) W.x = 0;
  else if (std::fabs(W.v - vV) <= 1E-7L * vV) W.x = 1;
  else if (W.v < vL) W.x = -100;
  else if (W.v > vV) W.x = 100;
  else W.x = vV > vL ? (W.v - vL) / (vV - vL) : 1;
}

void THelmholtzFluid::FlashPV(Extended P, Extended V) {
  if (V <= 0) {
    Run.ErrorCode = msgPropertyPairUnavailable;
    return;
  }
  const Extended delta = vc / V;
  auto eval = [&](Extended tau) {
    StateFromTRho(tau, delta);
    return W.P - P;
  };
  auto guard = [](Extended& X1, Extended X0, int) {
    for (int k = 0; k < 19 && X1 <= 0; ++k) X1 = X0 + (X1 - X0) / 2;
    if (X1 <= 0) X1 = X0 / 2;
  };
  auto halve = [](Extended X1, Extended) { return X1 <= 0; };
  // Within 1E-5 kPa, or a part in 1E6 of a pressure below 10 kPa (near a
  // triple point the whole pressure can be below 1E-5 kPa), or settled at
  // the rounding of the temperature (a liquid's pressure there).
  TStallWatch stall;
  auto done = [&](Extended F, Extended X1, Extended X0) {
    return std::fabs(F) < std::min(1E-5L, 1E-6L * P) || std::fabs(X1 - X0) <= 1E-15L * std::fabs(X1) || stall(F);
  };
  // Below Pc the saturation temperature of P comes first: a volume
  // between its saturated volumes there is the wet state itself, and any
  // other state on the isochore lies on the side of it the volume names,
  // near it when the pressure is near the saturation pressure (each
  // temperature tried near Tc costs a search of its saturated states).
  // (Near Tc an equation's saturation pressure can exceed Pc a little:
  // up to the top of its line.)
  Extended tau0 = 1 / 0.9L, tau1 = 1.01L * tau0;
  if (!IsPseudoPure && (P < Pc || (P < 1.01L * Pc && P <= DomeTopPressure()))) {
    const int32_t pending = Run.ErrorCode;
    const Extended Ts = SatTemperature(P, 0.5L);
    const bool known = Run.ErrorCode <= 0 && Ts >= TMin && Ts < Tc;
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = pending;
    if (known) {
      const Extended vL = SatVolume(Ts, 0), vV = SatVolume(Ts, 1);
      if (vL > 0 && vV > vL && V > vL && V < vV) {
        StateAt(Ts, Tc / Ts, delta);
        if (Run.ErrorCode <= 0 && std::fabs(W.P - P) <= 1E-9L * P) {
          W.P = P;
          W.v = V;
          QualityFromVolume();
          return;
        }
        if (Run.ErrorCode == msgCancelledByUser) return;
        Run.ErrorCode = pending;
      }
      // The vapour's isochore leaves the dome at Ts and its pressure
      // rises smoothly above it; a liquid's leaves it below Ts, its
      // pressure rising by megapascals per kelvin from there far below Tc
      // (the secant then starts from 0.9 Tc, where each temperature
      // tried costs little), less steeply near Tc.
      if (vV > 0 && V > vV) {
        tau0 = Tc / Ts;
        tau1 = tau0 * (1 - 1E-4L);
      } else if (Ts > 0.95L * Tc) {
        tau0 = Tc / Ts;
        tau1 = tau0 * (1 + 1E-6L);
      }
    }
  }
  int n = RunSecant(tau0, tau1, eval, guard, halve, done);
  if (stall.Stalled && !(std::fabs(W.P - P) < std::min(1E-5L, 1E-6L * P))) n = 50;
  if (Run.ErrorCode == msgCancelledByUser) return;
  bool found = true;
  // A root outside the range stands only when the range has none: below
  // the lowest temperature the saturation pressure is the ancillary's,
  // which can lie above the equation's line at the range end, so that a
  // wet state a few kelvin colder has the pressure of a state in range.
  const bool outside = n < 50 && Run.ErrorCode <= 0 && !(W.T >= TMin && W.T <= TMax);
  const TWork secantRoot = W;
  if (n >= 50 || Run.ErrorCode > 0 || outside) {
    // The isochore bends where it leaves the dome (a liquid's pressure
    // rises by megapascals per kelvin past it, the wet state's follows the
    // saturation line): the secant can fail to settle there. The pressure
    // rises with the temperature along the isochore, so the state lies
    // between the fluid's lowest and highest temperatures, found by
    // bracketing.
    Run.ErrorCode = 0;
    auto F = [&](Extended T) {
      const Extended f = eval(Tc / T);
      if (Run.ErrorCode > 0) return std::numeric_limits<Extended>::quiet_NaN();
      return f;
    };
    auto settled = [&](Extended f, Extended lo, Extended hi) {
      return std::fabs(f) <= 1E-9L * P || std::fabs(hi - lo) <= 1E-12L * std::fabs(hi);
    };
    Extended T = 0;
    const Extended Flo = F(TMin), Fhi = F(TMax);
    if (Run.ErrorCode == msgCancelledByUser) return;
    // A state at a range end: its pressure there to the rounding.
    const Extended endTol = 1E-12L * P;
    if (std::fabs(Flo) <= endTol || std::fabs(Fhi) <= endTol) {
      StateFromTRho(Tc / (std::fabs(Flo) <= std::fabs(Fhi) ? TMin : TMax), delta);
    } else if (!BracketedRoot(TMin, Flo, TMax, Fhi, F, settled, T) || Run.ErrorCode > 0) {
      found = false;
    } else {
      StateFromTRho(Tc / T, delta);
    }
    if (!found && outside) {
      Run.ErrorCode = 0;
      W = secantRoot;
      found = true;
    }
  } else {
    // To the rounding of the pressure: settled at a part in 1E6 of a
    // dilute vapour's pressure the temperature is a part in 1E6 off, and a
    // state at the highest temperature would be refused as above it.
    PolishRoot(Tc / W.T, eval);
    if (Run.ErrorCode > 0) return;
    // A root at a range end, a rounding beyond it, is the state at the
    // end (whose own forward values the range then admits).
    for (const Extended end : {TMin, TMax})
      if (W.T != end && std::fabs(W.T - end) <= 1E-12L * end) {
        const TWork root = W;
        if (std::fabs(eval(Tc / end)) <= std::fabs(root.P - P) + 1E-12L * P) break;
        W = root;
      }
  }
  // The iteration can close on a step of the pressure along the isochore
  // instead of a root: where the isochore enters the ancillary dome near
  // Tc and the wet state's pressure (the ancillary's) lies tens of kPa from
  // the equation's. Settled at the rounding of the temperature a liquid's
  // pressure is off by far less than 1E-7 kPa.
  if (found && !(std::fabs(W.P - P) <= 1E-6L * P + 1E-7L)) found = false;
  if (!found) {
    if (Run.ErrorCode == msgCancelledByUser) return;
    // The equation's single phase of P on this isochore inside the dome:
    // the (T, P) state there, where that flash gives it.
    Run.ErrorCode = 0;
    if (!DomeRootOnIsochore(kP, P, delta)) NoConvergence();
    return;
  }
  W.P = P;
  W.v = V;
  QualityFromVolume();
  // The volume's band about a saturated one holds a liquid a few parts in
  // 1E6 above a low saturation pressure (and a vapour as far below it).
  // Here the pressure is given and the temperature its root to the
  // rounding: a pressure off the saturation pressure at that temperature
  // is the single phase beside the line.
  if ((W.x == 0 || W.x == 1) && W.T < Tc) {
    const int32_t pending = Run.ErrorCode;
    const Extended Ps = SatPressure(W.T, W.x);
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = pending;
    if (Ps > 0 && W.x == 0 && P > Ps * (1 + 1E-9L)) W.x = -100;
    else if (Ps > 0 && W.x == 1 && P < Ps * (1 - 1E-9L)) W.x = 100;
  }
}

bool THelmholtzFluid::IsochoreRoot(int32_t Kind, Extended Y, Extended Delta) {
  // h, u and s rise with the temperature along an isochore (through the
  // dome as well): the one root within the range, bracketed on a grid from
  // the lowest temperature up and narrowed by regula falsi.
  if (Run.ErrorCode == msgCancelledByUser || TrialsSpent) return false;
  auto value = [&](Extended T, bool& ok) {
    Run.ErrorCode = 0;
    StateAt(T, Tc / T, Delta);
    ok = Run.ErrorCode <= 0;
    return Pick(Kind, W.h, W.u, W.s) - Y;
  };
  const Extended tol = Kind == kS ? 1E-10L : 1E-10L * (std::fabs(Y) + SpecificR() * Tc);
  constexpr int Grid = 40;
  const Extended lo = TMin, hi = TMax;
  Extended Ta = 0, Fa = 0;
  bool okA = false;
  for (int k = 0; k <= Grid; ++k) {
    const Extended Tb = lo * std::pow(hi / lo, static_cast<Extended>(k) / Grid);
    bool okB = false;
    const Extended Fb = value(Tb, okB);
    if (Run.ErrorCode == msgCancelledByUser || TrialsSpent) return false;
    // (A state at a range end: its value there to the rounding.)
    if (okB && std::fabs(Fb) <= tol) return true;
    if (okA && okB && (Fa < 0) != (Fb < 0)) {
      Extended a = Ta, fa = Fa, b = Tb, fb = Fb;
      int side = 0;
      for (int j = 0; j < 200; ++j) {
        const Extended m = b - fb * (b - a) / (fb - fa);
        bool okM = false;
        const Extended fm = value(m, okM);
        if (!okM) return false;
        if (std::fabs(fm) <= tol) return true;
        // A bracket that closes on a jump of the value holds no root (the
        // wet states' value where the isochore leaves the ancillary dome
        // near Tc, below the equation's single phase there).
        if (std::fabs(b - a) <= 1E-14L * b) return std::fabs(fm) <= 1E4L * tol;
        if ((fm < 0) == (fa < 0)) {
          a = m;
          fa = fm;
          if (side == -1) fb /= 2;
          side = -1;
        } else {
          b = m;
          fb = fm;
          if (side == 1) fa /= 2;
          side = 1;
        }
      }
      return false;
    }
    Ta = Tb;
    Fa = Fb;
    okA = okB;
  }
  return false;
}

bool THelmholtzFluid::WetStretchOnIsochore(int32_t K, Extended Y, Extended V) {
  if (TrialsSpent) return false;
  const Extended Delta = vc / V;
  const Extended top = EquilibriumLineTop();
  if (!(top > TMin && top < Tc)) return false;
  auto value = [&](Extended T, bool& ok) {
    Run.ErrorCode = 0;
    StateAt(T, Tc / T, Delta);
    ok = Run.ErrorCode <= 0;
    return Pick(K, W.h, W.u, W.s) - Y;
  };
  auto stopped = [&]() { return Run.ErrorCode == msgCancelledByUser || TrialsSpent; };
  const Extended tol = K == kS ? 1E-10L : 1E-10L * (std::fabs(Y) + SpecificR() * Tc);
  const Extended T = WetStretchRoot(top, Tc * (1 - 1E-9L), value, tol, stopped, TMin);
  if (!(T > 0) || stopped()) return false;
  Run.ErrorCode = 0;
  StateAt(T, Tc / T, Delta);
  if (Run.ErrorCode > 0) return false;
  W.v = V;
  QualityFromVolume();
  return true;
}

void THelmholtzFluid::FlashYV(int32_t Kind, Extended Y, Extended V) {
  if (V <= 0) {
    Run.ErrorCode = msgPropertyPairUnavailable;
    return;
  }
  const Extended delta = vc / V;
  int evaluations = 0;
  // The trial points and their residuals, for the guard below.
  std::vector<std::pair<Extended, Extended>> tried;
  auto eval = [&](Extended tau) {
    ++evaluations;
    StateFromTRho(tau, delta);
    const Extended F = Y - (Kind == kH ? W.h : W.u);
    tried.emplace_back(tau, F);
    return F;
  };
  // Where the value jumps beside its root (the isochore leaving the
  // ancillary dome near Tc), a secant through points on either side of the
  // jump keeps stepping to the jump, away from every change of sign found
  // so far, each step a costly saturated state: a step that falls in no
  // interval between neighbouring trial points of opposite signs goes to
  // the middle of the nearest such interval instead.
  auto guard = [&](Extended& X1, Extended X0, int) {
    if (X1 <= 0) X1 = X0 / 2;
    std::vector<std::pair<Extended, Extended>> sorted = tried;
    std::sort(sorted.begin(), sorted.end());
    Extended bestLo = 0, bestHi = 0, bestGap = -1;
    for (size_t k = 1; k < sorted.size(); ++k) {
      const auto &a = sorted[k - 1], &b = sorted[k];
      if (!((a.second < 0) != (b.second < 0)) || a.second == 0 || b.second == 0) continue;
      if (a.first < X1 && X1 < b.first) return;
      const Extended gap = std::min(std::fabs(X1 - a.first), std::fabs(X1 - b.first));
      if (bestGap < 0 || gap < bestGap) {
        bestLo = a.first;
        bestHi = b.first;
        bestGap = gap;
      }
    }
    if (bestGap >= 0) X1 = (bestLo + bestHi) / 2;
  };
  auto halve = [](Extended, Extended) { return false; };
  const Extended tol = std::fabs(Y) > 100 ? 1E-7L * std::fabs(Y) : 5E-6L;
  TStallWatch stall;
  auto done = [&](Extended F, Extended, Extended) {
    return std::fabs(F) < tol || stall(F) || evaluations >= SecantBudget;
  };
  auto gate = [&](Extended, Extended) { return evaluations < SecantBudget; };
  const Extended tau0 = 1 / 1.4L;
  int n = RunSecant(tau0, 1.05L * tau0, eval, guard, halve, done, gate);
  if ((stall.Stalled || evaluations >= SecantBudget) && !(std::fabs(Y - (Kind == kH ? W.h : W.u)) < tol)) n = 51;
  // (Beyond the fitted pressures an equation's h can fall with T along an
  // isochore: a second root above the highest pressure, the state in the
  // range lying elsewhere.)
  if (n > 50 || Run.ErrorCode > 0 || !(W.T >= TMin && W.T <= TMax) ||
      FarOutsideRange(W.T, W.P, TMin, TMax, PMax) || (!SkipRangeCheck && W.P > PMax * (1 + 1E-7L))) {
    // The secant from 1.4 Tc can stall or settle on a root outside the
    // range (a cold liquid's, a wet state's near the triple point, or a
    // spurious one of the equation's at a million kPa).
    if (Run.ErrorCode == msgCancelledByUser) return;
    // A root the secant did settle on stands when the range has none (a
    // trial state of an (h, s) search may lie beyond the range).
    const bool settled = n <= 50 && Run.ErrorCode <= 0;
    const TWork found = W;
    if (!IsochoreRoot(Kind, Y, delta)) {
      if (Run.ErrorCode == msgCancelledByUser) return;
      Run.ErrorCode = 0;
      if (!settled) {
        // Along an isochore through the ancillary dome near Tc the wet
        // states' h (or u) jumps where it meets the equation's single
        // phase: the (T, P) state of that value there, where that flash
        // gives it.
        if (!TrialsSpent && DomeRootOnIsochore(Kind, Y, delta)) return;
        if (Run.ErrorCode == msgCancelledByUser) return;
        Run.ErrorCode = 0;
        // Nor there: the wet states past the end of the equation's own
        // line, whose value jumps between pieces (the bracket over the
        // range closed on a jump beside a piece that holds the root).
        if (WetStretchOnIsochore(Kind, Y, V)) return;
        if (Run.ErrorCode == msgCancelledByUser) return;
        Run.ErrorCode = 0;
        NoConvergence(Kind, CallKind[0] == Kind ? CallValue[0] : Y, kV, CallKind[1] == kV ? CallValue[1] : V);
        return;
      }
      W = found;
    }
  } else {
    PolishRoot(Tc / W.T, eval);
    if (Run.ErrorCode > 0) return;
  }
  if (CallKind[0] == Kind && CallKind[1] == kV) PreferRootBelowTc(Kind, Y, V, delta);
  W.v = V;
  QualityFromVolume();
}

// Beside Tc an isochore can meet the entropy (or h, u) twice: at a liquid
// just below Tc and a little above Tc on a branch that is not the state of
// its own temperature and pressure (krypton, whose isotherms above Tc bend
// into loops: its (T, P) state there lies 14 % off in volume, with 3 % less
// entropy). The secant from 1.4 Tc settles on the second; the root below
// Tc, bracketed from Tc down, is the answer where there is one. W holds the
// answer found, and on return the one to give.
void THelmholtzFluid::PreferRootBelowTc(int32_t K, Extended Y, Extended V, Extended Delta) {
  if (!(W.T >= Tc && W.T < 1.05L * Tc) || Run.ErrorCode > 0 || TrialsSpent) return;
  const TWork found = W;
  const int mark = static_cast<int>(Warnings.WarningLines.size());
  FlashTP(found.T, found.P);
  const bool own = Run.ErrorCode <= 0 && std::fabs(W.v / V - 1) <= 1E-4L;
  if (static_cast<int>(Warnings.WarningLines.size()) > mark) ClearWarningsAfter(mark);
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  W = found;
  if (own || (BelowTcOnIsochore(K, Y, Delta) && W.T < Tc)) {
    if (own) W = found;
    return;
  }
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  W = found;
}

void THelmholtzFluid::FlashSV(Extended S, Extended V) {
  if (V <= 0) {
    Run.ErrorCode = msgPropertyPairUnavailable;
    return;
  }
  const Extended delta = vc / V;
  int evaluations = 0;
  auto eval = [&](Extended tau) {
    ++evaluations;
    StateFromTRho(tau, delta);
    return W.s - S;
  };
  auto guard = [](Extended& X1, Extended X0, int) {
    if (X1 <= 0) X1 = X0 / 2;
  };
  auto halve = [](Extended, Extended) { return false; };
  TStallWatch stall;
  auto done = [&](Extended F, Extended, Extended) {
    return std::fabs(F) < 1E-7L || stall(F) || evaluations >= SecantBudget;
  };
  auto gate = [&](Extended, Extended) { return evaluations < SecantBudget; };
  int n = RunSecant(1.4L, 1.05L * 1.4L, eval, guard, halve, done, gate);
  if ((stall.Stalled || evaluations >= SecantBudget) && !(std::fabs(W.s - S) < 1E-7L)) n = 51;
  // A dense liquid has a second (s, v) root far above the fluid's range;
  // the one within the range is sought from starts spread over it, coldest
  // first.
  if (n <= 50 && Run.ErrorCode <= 0 && FarOutsideRange(W.T, W.P, TMin, TMax, PMax)) {
    const Extended Tb = std::max(TMin, Extended(1));
    const Extended starts[4] = {Tb, Tb + 0.25L * (Tc - Tb), Tb + 0.5L * (Tc - Tb), Tb + 0.75L * (Tc - Tb)};
    for (Extended T0 : starts) {
      const Extended tau0 = Tc / T0;
      stall = TStallWatch{};
      evaluations = 0;
      n = RunSecant(tau0, 0.99L * tau0, eval, guard, halve, done, gate);
      if ((stall.Stalled || evaluations >= SecantBudget) && !(std::fabs(W.s - S) < 1E-7L)) n = 51;
      if (Run.ErrorCode == msgCancelledByUser) return;
      if (n <= 50 && Run.ErrorCode <= 0 && !FarOutsideRange(W.T, W.P, TMin, TMax, PMax)) break;
      Run.ErrorCode = 0;
      n = 51;
    }
  }
  if ((n > 50 || Run.ErrorCode > 0 || !(W.T >= TMin && W.T <= TMax) ||
       (!SkipRangeCheck && W.P > PMax * (1 + 1E-7L))) &&
      Run.ErrorCode != msgCancelledByUser && IsochoreRoot(kS, S, delta)) {
    n = 0;
    Run.ErrorCode = 0;
  }
  if (n > 50 || Run.ErrorCode > 0) {
    if (Run.ErrorCode == msgCancelledByUser) return;
    // Along an isochore through the ancillary dome near Tc the entropy of
    // the wet states need not reach the equation's single phase of that
    // entropy: the (T, P) state there, where that flash gives it.
    Run.ErrorCode = 0;
    if (DomeRootOnIsochore(kS, S, delta)) return;
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    // Nor there: the wet states past the end of the equation's own line,
    // whose entropy jumps between pieces.
    if (WetStretchOnIsochore(kS, S, V)) return;
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    NoConvergence();
    return;
  }
  if (n > 0) {
    PolishRoot(Tc / W.T, eval);
    if (Run.ErrorCode > 0) return;
  }
  if (CallKind[0] == kS && CallKind[1] == kV) PreferRootBelowTc(kS, S, V, delta);
  W.v = V;
  if (W.T > Tc) W.x = 100;
  else QualityFromVolume();
}

bool THelmholtzFluid::BelowTcOnIsochore(int32_t K, Extended Y, Extended Delta) {
  if (!(Delta > 0) || !(TMin < Tc)) return false;
  auto F = [&](Extended T) {
    if (!Spend()) return std::numeric_limits<Extended>::quiet_NaN();
    Run.ErrorCode = 0;
    StateAt(T, Tc / T, Delta);
    if (Run.ErrorCode > 0) return std::numeric_limits<Extended>::quiet_NaN();
    return Pick(K, W.h, W.u, W.s, W.P) - Y;
  };
  auto settled = [&](Extended f, Extended lo, Extended hi) {
    return std::fabs(f) <= 1E-12L * ValueScale(K, Y, Tc) || std::fabs(hi - lo) <= 1E-15L * std::fabs(hi);
  };
  // From just below Tc down, fourfold a step, to the first value below Y
  // (the value rises with T along the isochore below Tc).
  Extended hi = Tc * (1 - 1E-12L), Fhi = F(hi);
  if (!(Fhi > 0)) return false;
  for (Extended d = 1E-9L * Tc; d < 0.05L * Tc; d *= 4) {
    const Extended lo = std::max(TMin, Tc - d);
    const Extended Flo = F(lo);
    if (!std::isfinite(static_cast<double>(Flo))) return false;
    if (Flo <= 0) {
      Extended T = lo;
      if (Flo < 0 && !BracketedRoot(lo, Flo, hi, Fhi, F, settled, T)) return false;
      Run.ErrorCode = 0;
      StateAt(T, Tc / T, Delta);
      return Run.ErrorCode <= 0 && std::fabs(Pick(K, W.h, W.u, W.s, W.P) - Y) <= 1E-9L * ValueScale(K, Y, Tc);
    }
    if (!(lo > TMin)) return false;
    hi = lo;
    Fhi = Flo;
  }
  return false;
}

bool THelmholtzFluid::DomeRootAt(Extended T, Extended Delta) {
  if (!(T > 0) || T >= Tc || !(Delta > 0)) return false;
  const Extended rho = Delta / vc;
  const Extended vL = SatVolume(T, 0), vV = SatVolume(T, 1);
  if (!(vL > 0 && vV > 0 && 1 / rho > vL && 1 / rho < vV)) return false;
  const Extended P = PressureTRho(T, rho);
  if (!(P > 0) || !std::isfinite(static_cast<double>(P))) return false;
  const TWork before = W;
  const int32_t pending = Run.ErrorCode;
  const int mark = static_cast<int>(Warnings.WarningLines.size());
  // The flash's own volume: near the critical point, where the isotherm
  // is nearly flat, it settles its pressure to 1E-7 kPa and its volume
  // to no better than a part in 1E9 or so (another root of the isotherm
  // lies farther off).
  FlashTP(T, P);
  if (Run.ErrorCode <= 0 && std::fabs(W.v * rho - 1) <= 1E-7L) return true;
  if (Run.ErrorCode == msgCancelledByUser) return false;
  if (static_cast<int>(Warnings.WarningLines.size()) > mark) ClearWarningsAfter(mark);
  W = before;
  Run.ErrorCode = pending;
  return false;
}

bool THelmholtzFluid::DomeRootOnIsochore(int32_t K, Extended Y, Extended Delta) {
  if (!(Delta > 0) || !(TMin < Tc)) return false;
  auto F = [&](Extended T) {
    if (!Spend()) return std::numeric_limits<Extended>::quiet_NaN();
    SinglePhaseAt(T, Tc / T, Delta);
    if (Run.ErrorCode > 0) return std::numeric_limits<Extended>::quiet_NaN();
    return Pick(K, W.h, W.u, W.s, W.P) - Y;
  };
  auto settled = [&](Extended f, Extended lo, Extended hi) {
    return std::fabs(f) <= 1E-12L * ValueScale(K, Y, Tc) || std::fabs(hi - lo) <= 1E-13L * std::fabs(hi);
  };
  // The root nearest Tc, where the ancillary dome parts from the
  // equation. Far below Tc the single phase at this density lies inside
  // the equation's spinodal and its values are anything (a xenon isochore
  // near the critical density has 5E7 kPa at its lowest temperature): the
  // bracket grows downward from Tc, fourfold a step, until the value
  // falls below Y.
  const Extended top = Tc * (1 - 1E-9L);
  Extended hi = top, Fhi = F(top);
  if (!(Fhi > 0)) return false;
  for (Extended d = 1E-8L * Tc;; d *= 4) {
    const Extended lo = std::max(TMin, Tc - d);
    const Extended Flo = F(lo);
    if (!std::isfinite(static_cast<double>(Flo)) || Run.ErrorCode > 0) return false;
    if (Flo <= 0) {
      Extended T = lo;
      if (Flo < 0 && (!BracketedRoot(lo, Flo, hi, Fhi, F, settled, T) || Run.ErrorCode > 0)) return false;
      return DomeRootAt(T, Delta);
    }
    if (!(lo > TMin)) return false;
    hi = lo;
    Fhi = Flo;
  }
}

void THelmholtzFluid::FlashYX(int32_t Kind, Extended Y, Extended X) {
  if (X < 0 || X > 1) {
    Run.ErrorCode = msgQualityRange;
    return;
  }
  TSat L, V;
  bool negativeVolume = false;
  // Below half the lowest temperature no state is taken for an answer (a
  // root there is refused as far outside the range), and the ancillaries
  // give saturated densities that their refinement spends its whole steps
  // on: a secant that steps there hands over to the search over the range
  // at once. Only when that finds nothing is it run again unbounded, so
  // that a root it settles on outside the range is refused as before.
  bool bounded = true, left = false;
  const Extended floorT = 0.5L * TMin;
  auto eval = [&](Extended T) {
    if (left) return std::numeric_limits<Extended>::quiet_NaN();
    SatStates(T, L, V);
    if (L.v < 0) negativeVolume = true;
    if (IsPseudoPure) return Y - WetValue(Kind, T, L, V, X);
    const Extended yL = Pick(Kind, L.h, L.u, L.s, L.v), yV = Pick(Kind, V.h, V.u, V.s, V.v);
    return Y - (yL + X * (yV - yL));
  };
  auto guard = [&](Extended& T, Extended Tp, int n) {
    if (Kind == kV) {
      if (T < TMin) T = (Tp + TMin) / 2;
    } else if (T < 0) {
      T = Tp / 2;
    }
    if (T > Tc || (Kind == kV && T < TMin)) T = Tp + (Tc - Tp) / (n + 1);
    if (bounded && T < floorT) left = true;
  };
  auto halve = [](Extended, Extended) { return false; };
  // 1E-7 of h, u or s; a volume to a part in 1E10 of itself (1E-7 m^3/kg
  // is 6E-5 of a liquid's volume, and the state would not give it back).
  const Extended tol = Kind == kV ? 1E-10L * std::fabs(Y) : 1E-7L;
  TStallWatch stall;
  Extended lastF = 0;
  auto done = [&](Extended F, Extended, Extended) {
    lastF = F;
    return left || std::fabs(F) < tol || stall(F);
  };
  const Extended T0 = 0.7L * Tc;
  int n = RunSecant(T0, 1.01L * T0, eval, guard, halve, done);
  const bool cut = left;
  left = false;
  if (cut || (stall.Stalled && !(std::fabs(lastF) < tol))) n = 50;
  if (n >= 50 || Run.ErrorCode > 0 || !(W.T < Tc) || !(W.T >= TMin) || (Kind == kH && negativeVolume)) {
    // The secant from 0.7 Tc can leave the range (a turbine's wet exhaust
    // near 15 C, a krypton state at 206 K sent below its lowest
    // temperature): the wet state's value along the fluid's range, on a
    // grid, the lowest bracket of the value narrowed by regula falsi.
    if (Run.ErrorCode == msgCancelledByUser || TrialsSpent) {
      if (Run.ErrorCode <= 0) NoConvergence();
      return;
    }
    // The secant's own root, when it settled on one (outside the range),
    // stands if the range has none: the range check then says so.
    const bool settled = n < 50 && Run.ErrorCode <= 0 && W.T < Tc && !(Kind == kH && negativeVolume);
    const Extended settledT = W.T;
    negativeVolume = false;
    // Whether the pair at T settled only at the rounding of the terms (the
    // memo of its search answers at once).
    auto noisyAt = [&](Extended T) {
      const int32_t pending = Run.ErrorCode;
      Extended p = 0, rl = 0, rv = 0;
      PhaseEquilibrium(T, p, rl, rv);
      Run.ErrorCode = pending;
      return LastPairNoisy;
    };
    bool sawNoisy = false;
    auto value = [&](Extended T, bool& ok) {
      Run.ErrorCode = 0;
      const Extended f = eval(T);
      sawNoisy = sawNoisy || noisyAt(T);
      ok = Run.ErrorCode <= 0 && std::isfinite(static_cast<double>(f)) && !(Kind == kH && negativeVolume);
      negativeVolume = false;
      return f;
    };
    constexpr int Grid = 48;
    const Extended lo = TMin, hi = Tc * (1 - 1E-7L);
    // Denser toward Tc, where the saturated states change fastest; past
    // the grid's last step the distance to Tc shrinks by a quarter a point,
    // to 1E-9 Tc (within millikelvins of Tc the wet state's value can turn
    // over between two points of the grid).
    std::vector<Extended> points;
    for (int k = 0; k < Grid; ++k) {
      const Extended q = static_cast<Extended>(k) / Grid;
      points.push_back(lo + (hi - lo) * (1 - (1 - q) * (1 - q)));
    }
    for (Extended d = (Tc - points.back()) / 4; d >= 1E-9L * Tc; d /= 4) points.push_back(Tc - d);
    // The last steps of the grid are tenths of a kelvin wide (xenon's two
    // last points lie 0.17 K apart, from 289.52 K to 289.69 K), where the
    // equal-area line of a loop steps back and the wet state's value turns
    // over twice within one step: two roots there showed no change of sign
    // and the pair was refused (xenon by u and x = 0.3 at 289.58 K). Those
    // steps get points of their own, some millikelvin apart.
    {
      const Extended a = points[Grid - 3], b = points[Grid - 1];
      for (int k = 1; k < 48; ++k) points.push_back(a + (b - a) * k / 48);
      std::sort(points.begin(), points.end());
    }
    // Where the equation's own saturation line ends below Tc the wet
    // states between its end and Tc are the ancillary ones, whose value
    // jumps at the end: that stretch, a few tenths of a kelvin wide, gets
    // points of its own, so that a root inside it is bracketed. That end
    // lies above 0.99 Tc, and its points above the last point of the grid
    // below it: it is looked for (a search of many saturations, once per
    // fluid) only when the walk up the grid gets there.
    bool withTop = false;
    auto addLineTop = [&]() {
      withTop = true;
      const Extended top = EquilibriumLineTop();
      // (The stretch reaches the grid's last point below Tc, not only its
      // upper end: neon's line ends 3.7 microkelvin below Tc, above that
      // end, and a wet state between them by h and x was refused.)
      const Extended end = std::max(hi, points.back());
      if (!(top > lo && top < end)) return;
      for (int k = 0; k <= 24; ++k) points.push_back(top + (end - top) * k / 24);
      // Just below that end the equation's saturated states run into its
      // own critical point, their values changing as the square root of
      // the distance: a root a few microkelvin below the end lies between
      // points that come ever closer to it.
      Extended below = lo;
      for (Extended p : points)
        if (p < top) below = std::max(below, p);
      for (Extended d = (top - below) / 4; d >= 1E-10L * Tc; d /= 4) points.push_back(top - d);
      std::sort(points.begin(), points.end());
    };
    // Illinois steps inside [a, b], f(a) and f(b) of opposite signs: the
    // root, or -1 where the bracket closes on a jump of the value (where
    // the equation's saturation line ends below Tc, the wet state turns
    // into the one state of the flattest isotherm; where an ancillary
    // density is refined at one temperature and not at the next).
    // Exact says whether the root gives Y to the tolerance (else it is the
    // best point of a bracket closed to the search's precision).
    bool exact = false;
    auto narrow = [&](Extended a, Extended fa, Extended b, Extended fb) -> Extended {
      exact = false;
      // Near the equation's critical point its saturated states come from
      // a search that settles to a few parts in 1E7 of their h and may
      // miss a point (the one state of the flattest isotherm there): a
      // step of bisection after two on one side keeps the bracket
      // shrinking, and the best point of a bracket closed to the search's
      // own precision stands when it gives Y to a part in 1E6.
      const Extended near = 1E-6L * (std::fabs(Y) + (Kind == kV ? 0 : 1));
      Extended best = -1, fbest = 0;
      // The values at the ends (fa and fb are scaled by the Illinois steps):
      // a bracket closed with both ends that near Y gives Y to the part in
      // 1E6 the answers are held to, on either side of what lies between
      // (once the end of the equation's own line is known, each saturated
      // state is a function of T alone, whatever was asked before). Not
      // where a pair settled only at the rounding of the terms: just below
      // the end of the line it jumps with the last digits of T, and the
      // state written out would not give the value again.
      Extended va = fa, vb = fb;
      const bool endKnown = IsPseudoPure || (DataOK && Data->DistinctPhasesTop[OwnTerms ? 1 : 0] > 0);
      sawNoisy = noisyAt(a) || noisyAt(b);
      auto closedOnRoot = [&] { return endKnown && !sawNoisy && std::fabs(va) < near && std::fabs(vb) < near; };
      int side = 0, repeats = 0;
      for (int j = 0; j < 200; ++j) {
        Extended m = fb != fa ? b - fb * (b - a) / (fb - fa) : (a + b) / 2;
        if (repeats >= 2 || !(std::min(a, b) < m && m < std::max(a, b))) {
          m = (a + b) / 2;
          repeats = 0;
        }
        bool okM = false;
        const Extended fm = value(m, okM);
        if (!okM) return -1;
        if (std::fabs(fm) < tol) {
          exact = true;
          return m;
        }
        if (best < 0 || std::fabs(fm) < std::fabs(fbest)) {
          best = m;
          fbest = fm;
        }
        if (std::fabs(b - a) <= 1E-11L * b) {
          exact = closedOnRoot();
          return std::fabs(fbest) < near ? best : -1;
        }
        if ((fm < 0) == (fa < 0)) {
          a = m;
          fa = va = fm;
          if (side == -1) {
            fb /= 2;
            ++repeats;
          } else {
            repeats = 0;
          }
          side = -1;
        } else {
          b = m;
          fb = vb = fm;
          if (side == 1) {
            fa /= 2;
            ++repeats;
          } else {
            repeats = 0;
          }
          side = 1;
        }
      }
      return std::fabs(fbest) < near ? best : -1;
    };
    auto stopped = [&]() { return Run.ErrorCode == msgCancelledByUser || TrialsSpent; };
    std::vector<Extended> Fs;
    std::vector<char> oks;
    Extended root = -1;
    // A bracket closed on a jump of the value gives its best point only: just
    // below the end of the equation's own line, where the saturated states
    // change as the square root of the distance to it, a search settles
    // them to a few parts in 1E7 and misses some points altogether (the one
    // state above the end comes back there), so that the forward functions
    // need not give that point's value again. A root that gives Y to the
    // tolerance further up stands before it; without one it is the answer.
    Extended closest = -1;
    auto keep = [&](Extended r) {
      if (r >= 0 && !exact) {
        if (closest < 0) closest = r;
        return Extended(-1);
      }
      return r;
    };
    // Two distinct phases of the equation at a point of the grid put the
    // end of its line above that point (its points above it too).
    auto distinct = [&](Extended T) {
      const int32_t pending = Run.ErrorCode;
      Extended P = 0, rl = 0, rv = 0;
      const bool two = PhaseEquilibrium(T, P, rl, rv) && rl > rv * (1 + 1E-6L);
      Run.ErrorCode = pending;
      return two;
    };
    // (Once the end is known, or where there is no line of the equation's
    // own, its points go in at once.)
    if (!DataOK || IsPseudoPure || Data->DistinctPhasesTop[OwnTerms ? 1 : 0] >= 0) addLineTop();
    std::vector<char> known;  // (a point looked at before the points of the end went in)
    for (size_t k = 0; k < points.size() && root < 0; ++k) {
      Fs.resize(points.size(), 0);
      oks.resize(points.size(), 0);
      known.resize(points.size(), 0);
      bool okB = oks[k];
      if (!known[k]) {
        Fs[k] = value(points[k], okB);
        oks[k] = okB;
        if (stopped()) break;
      }
      if (!withTop && !(points[k] < 0.99L * Tc) && !distinct(points[k])) {
        // The line ends at or below this point: the points of its end go
        // in (all above the last point looked at), and the walk goes on
        // from the first of them.
        const Extended at = points[k], Fat = Fs[k];
        const bool okAt = okB;
        addLineTop();
        Fs.resize(points.size(), 0);
        oks.resize(points.size(), 0);
        known.resize(points.size(), 0);
        for (size_t j = k; j < points.size(); ++j)
          if (points[j] == at) {
            Fs[j] = Fat;
            oks[j] = okAt;
            known[j] = 1;
            break;
          }
        if (points[k] != at) {
          Fs[k] = value(points[k], okB);
          oks[k] = okB;
          if (stopped()) break;
        }
      }
      if (k > 0 && oks[k - 1] && okB && (Fs[k - 1] == 0 || (Fs[k - 1] < 0) != (Fs[k] < 0)))
        root = keep(narrow(points[k - 1], Fs[k - 1], points[k], Fs[k]));
    }
    if (root < 0 && closest >= 0) root = closest;
    // No sign change between the points: the value can still reach Y
    // between two of them, at a turn (a volume of the wet state that has a
    // minimum a millikelvin below Tc) or at a jump (its value where a
    // saturated density is refined): around each point nearer Y than its
    // neighbours, nearest first, the extreme of the value, and the roots
    // beside it when it passes Y.
    if (root < 0 && !stopped()) {
      std::vector<size_t> turns;
      for (size_t k = 1; k + 1 < points.size(); ++k)
        if (oks[k - 1] && oks[k] && oks[k + 1] && (Fs[k - 1] < 0) == (Fs[k] < 0) &&
            (Fs[k + 1] < 0) == (Fs[k] < 0) && std::fabs(Fs[k]) <= std::fabs(Fs[k - 1]) &&
            std::fabs(Fs[k]) <= std::fabs(Fs[k + 1]))
          turns.push_back(k);
      std::sort(turns.begin(), turns.end(),
                [&](size_t i, size_t j) { return std::fabs(Fs[i]) < std::fabs(Fs[j]); });
      if (turns.size() > 4) turns.resize(4);
      for (size_t k : turns) {
        const Extended sign = Fs[k] < 0 ? -1 : 1;
        Extended a = points[k - 1], b = points[k + 1];
        const Extended fa = Fs[k - 1], fb = Fs[k + 1];
        // Golden-section steps toward the least of sign * value.
        constexpr Extended g = 0.381966011250105151795L;
        Extended c = a + g * (b - a), d = b - g * (b - a);
        bool okC = false, okD = false;
        Extended fc = value(c, okC), fd = value(d, okD);
        Extended cross = -1, fcross = 0;
        for (int j = 0; j < 80 && okC && okD && !stopped(); ++j) {
          if (sign * fc <= 0 || sign * fd <= 0) {
            const bool atC = sign * fc <= sign * fd;
            cross = atC ? c : d;
            fcross = atC ? fc : fd;
            break;
          }
          if (std::fabs(d - c) <= 1E-13L * d) break;
          if (sign * fc < sign * fd) {
            b = d;
            d = c;
            fd = fc;
            c = a + g * (b - a);
            fc = value(c, okC);
          } else {
            a = c;
            c = d;
            fc = fd;
            d = b - g * (b - a);
            fd = value(d, okD);
          }
        }
        if (stopped()) break;
        if (cross < 0) continue;
        if (std::fabs(fcross) < tol) {
          root = cross;
          break;
        }
        root = narrow(points[k - 1], fa, cross, fcross);
        if (root < 0 && !stopped()) root = narrow(cross, fcross, points[k + 1], fb);
        if (root >= 0 || stopped()) break;
      }
    }
    // Past the end of the equation's own line the wet states come from the
    // ancillary densities, refined where the isotherm allows: the value
    // jumps between pieces a fraction of the points' spacing wide, and a
    // root inside such a piece lies between two points of one sign. Only
    // where nothing else was found: each step there in eighths, then, twice
    // more, in eighths again each eighth whose value changes by more than
    // half its size between its ends (a jump, beside a piece perhaps
    // narrower than an eighth).
    if (root < 0 && closest < 0 && withTop && !stopped()) {
      const Extended top = EquilibriumLineTop();
      struct TPiece {
        Extended A, FA, B, FB;
        bool OkB;
      };
      std::vector<TPiece> jumps;
      auto scan = [&](const TPiece& P, std::vector<TPiece>& Next) {
        const Extended A = P.A, B = P.B, FB = P.FB;
        Extended a = A, fa = P.FA;
        for (int j = 1; j <= 8 && root < 0 && !stopped(); ++j) {
          bool okB = j == 8 && P.OkB;
          const Extended b = j < 8 ? A + (B - A) * j / 8 : B;
          const Extended fb = j < 8 ? value(b, okB) : FB;
          if (!okB) break;
          if (fa == 0 || (fa < 0) != (fb < 0)) root = keep(narrow(a, fa, b, fb));
          else if (std::fabs(fb - fa) > 0.5L * std::min(std::fabs(fa), std::fabs(fb)))
            Next.push_back({a, fa, b, fb, true});
          a = b;
          fa = fb;
        }
      };
      for (size_t k = 0; k + 1 < points.size() && k + 1 < Fs.size() && root < 0 && !stopped(); ++k)
        if (points[k] >= top && oks[k]) scan({points[k], Fs[k], points[k + 1], Fs[k + 1], oks[k + 1] != 0}, jumps);
      for (int depth = 0; depth < 2 && root < 0 && closest < 0 && !jumps.empty() && !stopped(); ++depth) {
        std::vector<TPiece> next;
        for (const TPiece& p : jumps) {
          if (root >= 0 || stopped()) break;
          scan(p, next);
        }
        jumps.swap(next);
      }
      if (root < 0 && closest >= 0) root = closest;
    }
    // Nowhere a change of sign about Y, yet points that give Y to the
    // tolerance (a wet state's volume that stays at the critical one over
    // the last millikelvins below Tc): the first of them.
    if (root < 0 && !stopped())
      for (size_t k = 0; k < points.size() && k < Fs.size() && k < oks.size(); ++k)
        if (oks[k] && std::fabs(Fs[k]) < tol) {
          root = points[k];
          break;
        }
    if (root < 0 && cut && !stopped()) {
      bounded = false;
      stall = TStallWatch{};
      negativeVolume = false;
      Run.ErrorCode = 0;
      const int m = RunSecant(T0, 1.01L * T0, eval, guard, halve, done);
      if (m < 50 && !(stall.Stalled && !(std::fabs(lastF) < tol)) && Run.ErrorCode <= 0 && W.T < Tc &&
          !(Kind == kH && negativeVolume))
        root = W.T;
    }
    if (root < 0 && settled && Run.ErrorCode != msgCancelledByUser && !TrialsSpent) root = settledT;
    if (root < 0) {
      if (Run.ErrorCode != msgCancelledByUser) NoConvergence();
      return;
    }
    bool ok = false;
    value(root, ok);
    if (!ok) {
      NoConvergence();
      return;
    }
  }
  const Extended T = W.T;
  if (IsPseudoPure) {
    WetState(T, L, V, X);
    return;
  }
  W.T = T;
  W.P = V.P;
  W.v = L.v + X * (V.v - L.v);
  W.s = L.s + X * (V.s - L.s);
  W.u = L.u + X * (V.u - L.u);
  if (Kind == kH) {
    W.h = Y;
    W.u = Y - W.P * W.v;
  } else {
    W.h = W.u + W.P * W.v;
  }
  if (Kind == kS) W.s = Y;
  if (Kind == kV) W.v = Y;
  W.x = X;
}

}  // namespace kov
