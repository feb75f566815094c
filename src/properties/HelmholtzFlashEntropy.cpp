// Equation-of-state flashes given (h, s) or (u, s).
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

// The root of F on [A, B] (F(A) and F(B) of opposite signs) by regula falsi
// of the Illinois kind: the value kept at an end is halved only when that
// end stays twice running, so the steps close in faster than by halving.
// Done(F, a, b) ends it; false when F gives no finite value or the steps
// run out. A value of Beyond or more in size only tells the side (no state
// there): the interval is halved then.
// Step: where the interval has closed to a part in 1E10 with both values
// still above Step in size, F steps over its root there (none is found,
// and Root is left at that step).
// Bisect: once a step has not halved the least value met, the steps are
// halvings of the interval: at a jump of F across zero its values beside
// the jump do not shrink, and each step of regula falsi, falling just
// beside one end, would close the interval by little more than a rounding.
constexpr Extended Beyond = 1E30L;
template <typename Fn, typename D>
bool IllinoisRoot(Extended A, Extended FA, Extended B, Extended FB, Fn F, D Done, Extended& Root,
                  Extended Step = 0, bool Bisect = false) {
  if (!(FA * FB < 0)) return false;
  int side = 0;
  bool halving = false;
  Extended least = std::min(std::fabs(FA), std::fabs(FB));
  Extended valueA = FA, valueB = FB;  // as F gave them (FA and FB are halved)
  for (int n = 0; n < 200; ++n) {
    if (Step > 0 && std::fabs(B - A) <= 1E-10L * std::max(std::fabs(A), std::fabs(B)) &&
        std::min(std::fabs(valueA), std::fabs(valueB)) > Step) {
      Root = (A + B) / 2;
      return false;
    }
    Extended c = halving || std::fabs(FA) >= Beyond || std::fabs(FB) >= Beyond ? (A + B) / 2
                                                                                 : (FA * B - FB * A) / (FA - FB);
    if (!(std::min(A, B) < c && c < std::max(A, B))) c = (A + B) / 2;
    const Extended fc = F(c);
    if (!std::isfinite(static_cast<double>(fc))) return false;
    if (fc == 0 || Done(fc, A, B)) {
      Root = c;
      return true;
    }
    if (Bisect && !halving) {
      if (std::fabs(fc) < least / 2) least = std::fabs(fc);
      else halving = true;
    }
    if (fc * FB > 0) {
      B = c;
      FB = valueB = fc;
      if (side == -1 && std::fabs(FA) < Beyond) FA /= 2;
      side = -1;
    } else {
      A = c;
      FA = valueA = fc;
      if (side == 1 && std::fabs(FB) < Beyond) FB /= 2;
      side = 1;
    }
  }
  return false;
}

}  // namespace

bool THelmholtzFluid::DirectYS(int32_t Kind, Extended Y, Extended S, Extended& InsideT, Extended& InsideDelta) {
  const Extended R = SpecificR();
  const bool data = StateIsTheDatas();
  InsideT = InsideDelta = 0;
  auto from = [&](Extended T, Extended delta) {
    if (!(data ? JointNewton(Kind, Y, kS, S, T, delta, true) : OwnJointNewton(Kind, Y, S, T, delta))) return false;
    // Only a point on a rising isotherm is a state of the fluid (the steps
    // on a type's own terms do not look at the isotherm on the way).
    SinglePhaseAt(T, Tc / T, delta * (1 - 1E-7L));
    const Extended pBelow = W.P;
    SinglePhaseAt(T, Tc / T, delta * (1 + 1E-7L));
    if (Run.ErrorCode > 0 || !(W.P - pBelow >= -1E-12L * std::fabs(pBelow))) return false;
    StateAt(T, Tc / T, delta);
    if (Run.ErrorCode > 0) return false;
    // A point inside the dome is the wet state there, whose h and s differ.
    const Extended y = Kind == kH ? W.h : W.u;
    if (!(std::fabs(y - Y) <= 1E-9L * (std::fabs(Y) + 1) && std::fabs(W.s - S) <= 1E-9L * (std::fabs(S) + 1))) {
      if (T < Tc) {
        InsideT = T;
        InsideDelta = delta;
      }
      return false;
    }
    if (!(W.P > 0) || FarOutsideRange(W.T, W.P, TMin, TMax, PMax)) return false;
    QualityFromVolume();
    return true;
  };
  // A gas: the temperature of the ideal gas of that h (or u), and the
  // density of its entropy there (the ideal part is ln delta plus a
  // function of tau).
  // The ideal gas's phi0 and its tau derivatives at delta 1: the data's
  // terms, or a type's own ideal part through its slots (its second
  // derivative by a difference quotient).
  const bool ownIdeal = OwnTerms && !data;
  auto ideal = [&](Extended tau, Extended o[6]) {
    if (!ownIdeal) {
      EvalPhi0(*Data, 63, o, tau, 1);
      return;
    }
    const Extended dt = 1E-6L * tau;
    o[hoValue] = Phi0(tau, 1);
    o[hoT] = Phi0_tau(tau, 1);
    o[hoTT] = (Phi0_tau(tau + dt, 1) - Phi0_tau(tau - dt, 1)) / (2 * dt);
  };
  Extended T = Tc;
  bool gas = false;
  for (int n = 0; n < 30; ++n) {
    Extended o[6];
    ideal(Tc / T, o);
    const Extended tau = Tc / T, cv0 = -R * tau * tau * o[hoTT];
    const Extended y = Kind == kH ? R * T * (1 + tau * o[hoT]) : R * T * tau * o[hoT];
    const Extended slope = Kind == kH ? cv0 + R : cv0;
    if (!(slope > 0)) break;
    // (A state near the highest temperature can be overshot on the way.)
    const Extended next = std::min(std::clamp(T + (Y - y) / slope, T / 2, 2 * T), SearchTHigh());
    if (!(next >= 0.5L * TMin)) break;
    const bool settled = std::fabs(next - T) < 1E-6L * T;
    T = next;
    if (settled) {
      ideal(Tc / T, o);
      const Extended s1 = R * (Tc / T * o[hoT] - o[hoValue]);
      const Extended delta = std::exp(static_cast<double>((s1 - S) / R));
      // Below Tc only a dilute start: a denser one may lie in the dome.
      gas = (delta < 0.3L || T > Tc) && T >= TMin && T <= TMax;
      if (gas && from(T, delta)) return true;
      break;
    }
  }
  if (Run.ErrorCode > 0) return false;
  // A liquid: from the saturated liquid of that entropy (its temperature by
  // regula falsi between the lowest temperature and just below Tc).
  auto sL = [&](Extended T) -> Extended {
    const Extended vL = SatVolume(T, 0);
    if (!(vL > 0) || !Spend()) return std::numeric_limits<Extended>::quiet_NaN();
    Extended u, h, s;
    PropsFromTRho(Tc / T, vc / vL, u, h, s);
    return s - S;
  };
  Extended lo = TMin, hi = 0.99L * Tc;
  Extended Flo = sL(lo), Fhi = sL(hi);
  if (!(Fhi > 0) || !std::isfinite(static_cast<double>(Flo)) || Run.ErrorCode > 0) return false;
  // A liquid compressed below the entropy of the coldest saturated liquid
  // starts from that one.
  if (!(Flo < 0)) hi = lo;
  for (int n = 0; n < 20 && hi - lo > 0.01L; ++n) {
    const Extended mid = lo - Flo * (hi - lo) / (Fhi - Flo);
    const Extended Fm = sL(mid);
    if (!std::isfinite(static_cast<double>(Fm)) || Run.ErrorCode > 0) return false;
    Narrow(mid, Fm, lo, Flo, hi, Fhi);
  }
  T = std::fabs(Flo) < std::fabs(Fhi) ? lo : hi;
  const Extended vL = SatVolume(T, 0);
  return vL > 0 && from(T, vc / vL);
}

bool THelmholtzFluid::WetYS(int32_t Kind, Extended Y, Extended S) {
  Extended x = 0;
  // Y of the wet state of entropy S at T, less the given Y, as the (T, x)
  // flash builds it (h by the lever rule, u = h - P v).
  auto F = [&](Extended T) {
    TSat L, V;
    SatStates(T, L, V);
    if (Run.ErrorCode > 0 || !(V.s > L.s)) return std::numeric_limits<Extended>::quiet_NaN();
    x = (S - L.s) / (V.s - L.s);
    const Extended h = L.h + x * (V.h - L.h);
    return (Kind == kH ? h : h - SatPressure(T, x) * (L.v + x * (V.v - L.v))) - Y;
  };
  // The bracket: the first change of sign on a grid from the lowest
  // temperature to just below Tc (where an ancillary gives no saturated
  // state, as at the very ends of some, the point is passed over), between
  // temperatures whose quality of entropy S lies in [0, 1]. The saturated
  // states of the ancillaries are not exactly consistent (h'' - h' is not
  // quite T (s'' - s')), so near a triple point Y at fixed S turns over just
  // past the saturated liquid and has a second root at a negative quality,
  // a few kelvin from the state: a grid cell can hold both roots, or the
  // second one alone. Where the quality leaves [0, 1] between two points,
  // the edge (a saturated state) is found by halving and ends the segment.
  constexpr int Points = 24;
  auto inside = [](Extended q) { return q >= 0 && q <= 1; };
  Extended lo = 0, Flo = 0, hi = 0, Fhi = 0;
  Extended Tp = 0, xp = 0;  // the last grid point with a finite value
  Extended edgeT = 0, edgeF = 0;  // the edge nearest the state
  auto consider = [&](Extended T, Extended f) {
    if (lo > 0 && Flo * f <= 0) {
      hi = T;
      Fhi = f;
      return true;
    }
    lo = T;
    Flo = f;
    return false;
  };
  // Past 0.999 Tc the points close in on Tc (the distance a quarter of
  // the last), to where the equation's saturation line ends.
  // They are looked at only where the last point of the grid has a wet
  // state below the root (the dome only narrows toward Tc).
  // Where the equation's own line ends among them, the wet states past
  // its end (the ancillary ones, whose Y jumps there) are a segment of
  // their own with points of their own.
  constexpr int NearTcPoints = 14;
  std::vector<Extended> nearTc;
  for (int j = 1; j <= NearTcPoints; ++j) nearTc.push_back(Tc - 0.001L * Tc * std::ldexp(1.0L, -2 * j));
  Extended lineEnd = Tc;
  bool endNearTc = false;
  bool lastWetBelow = false;
  for (int k = 0; k <= Points + static_cast<int>(nearTc.size()) && !(hi > 0); ++k) {
    if (k == Points + 1 && !lastWetBelow) break;
    if (k == Points + 1) {
      // (Found only here: its search costs several saturations near Tc.
      // Where the equation has no two distinct phases at the grid's last
      // point, 0.999 Tc, its line ends at or below that point: not among
      // the points near Tc, and not looked for.)
      Extended P = 0, rl = 0, rv = 0;
      const int32_t pending = Run.ErrorCode;
      const Extended last = TMin + (0.999L * Tc - TMin) * Points / Points;  // (as the grid has it)
      const bool twoAtLast =
          IsPseudoPure || !DataOK || (PhaseEquilibrium(last, P, rl, rv) && rl > rv * (1 + 1E-6L));
      Run.ErrorCode = pending;
      lineEnd = twoAtLast ? EquilibriumLineTop() : Tc;
      endNearTc = lineEnd > 0.999L * Tc && lineEnd < Tc;
      if (endNearTc) {
        for (int m = 0; m < 8; ++m) nearTc.push_back(lineEnd + (Tc - lineEnd) * m / 8);
        std::sort(nearTc.begin(), nearTc.end());
      }
    }
    const Extended T = k <= Points ? TMin + (0.999L * Tc - TMin) * k / Points : nearTc[k - Points - 1];
    if (endNearTc && T >= lineEnd && Tp > 0 && Tp < lineEnd) {
      lo = 0;  // the segment ends at the line's end
      Tp = 0;
    }
    const Extended f = F(T);
    if (k == Points) lastWetBelow = std::isfinite(static_cast<double>(f)) && f < 0 && inside(x);
    if (Run.ErrorCode == msgCancelledByUser) return false;
    Run.ErrorCode = 0;
    if (!std::isfinite(static_cast<double>(f))) {
      // Past the end of the equation's saturation line near Tc (or of
      // the ancillaries' two phases): the last stretch before it, by
      // halving, where the root can lie between the last point and there.
      if (k > Points) {
        Extended good = Tp, bad = T;
        for (int n = 0; n < 40 && good > 0 && inside(xp) && !(hi > 0) && bad - good > 1E-12L * Tc; ++n) {
          const Extended mid = (good + bad) / 2;
          const Extended fm = F(mid);
          if (Run.ErrorCode == msgCancelledByUser) return false;
          Run.ErrorCode = 0;
          if (!std::isfinite(static_cast<double>(fm))) {
            bad = mid;
            continue;
          }
          if (!inside(x)) break;
          good = mid;
          consider(mid, fm);
        }
        break;
      }
      continue;
    }
    const Extended q = x;
    if (Tp > 0 && inside(xp) != inside(q)) {
      // The edge between Tp and T, approached from the side inside.
      Extended in = inside(xp) ? Tp : T, out = inside(xp) ? T : Tp;
      Extended Fin = inside(xp) ? Extended(0) : f;
      bool edge = false;
      for (int n = 0; n < 40; ++n) {
        const Extended mid = (in + out) / 2;
        const Extended fm = F(mid);
        if (Run.ErrorCode > 0 || !std::isfinite(static_cast<double>(fm))) break;
        if (inside(x)) {
          in = mid;
          Fin = fm;
          edge = true;
        } else {
          out = mid;
        }
      }
      if (Run.ErrorCode == msgCancelledByUser) return false;
      Run.ErrorCode = 0;
      if (edge && (edgeT == 0 || std::fabs(Fin) < std::fabs(edgeF))) {
        edgeT = in;
        edgeF = Fin;
      }
      if (inside(xp)) {
        if (edge && consider(in, Fin)) break;
        lo = 0;  // the segment ends
      } else if (edge) {
        lo = in;
        Flo = Fin;
      }
    }
    Tp = T;
    xp = q;
    if (inside(q)) consider(T, f);
  }
  if (!(hi > 0)) {
    // A saturated state given by its own Y and S: the root is the edge
    // itself (its quality 0 or 1 to the rounding), where no change of sign
    // is seen inside.
    if (!(edgeT > 0) || !(std::fabs(edgeF) <= 1E-8L * (std::fabs(Y) + 1))) return false;
    F(edgeT);
    if (Run.ErrorCode > 0) return false;
    FlashTX(edgeT, std::clamp(x, Extended(0), Extended(1)));
    if (Run.ErrorCode > 0) return false;
    const Extended y = Kind == kH ? W.h : W.u;
    return std::fabs(y - Y) <= 1E-8L * (std::fabs(Y) + 1) && std::fabs(W.s - S) <= 1E-8L * (std::fabs(S) + 1);
  }
  auto settled = [&](Extended f, Extended a, Extended b) {
    return std::fabs(f) <= 1E-10L * (std::fabs(Y) + 1) || std::fabs(b - a) <= 1E-13L * std::fabs(b);
  };
  Extended T = 0;
  if (Fhi == 0) T = hi;
  else if (!BracketedRoot(lo, Flo, hi, Fhi, F, settled, T) || Run.ErrorCode > 0) return false;
  F(T);
  if (Run.ErrorCode > 0 || !(x >= 0 && x <= 1)) return false;
  FlashTX(T, x);
  if (Run.ErrorCode > 0) return false;
  const Extended y = Kind == kH ? W.h : W.u;
  return std::fabs(y - Y) <= 1E-8L * (std::fabs(Y) + 1) && std::fabs(W.s - S) <= 1E-8L * (std::fabs(S) + 1);
}

bool THelmholtzFluid::PastLineEndYS(int32_t Kind, Extended Y, Extended S) {
  if (!DataOK || IsPseudoPure) return false;
  // Where the equation's line ends short of Tc (propylene's 2E-8 Tc below
  // it), the wet states of the temperatures from there to Tc are one state
  // each, whatever the quality: the (T, x) flash gives them, and the search
  // along the dome, which needs two phases, passes them over. Y rises with
  // T along them; s hardly changes (6E-11 kJ/kg-K for propylene), so the
  // pair is that state only where s agrees to the rounding of Y's search.
  const Extended end = EquilibriumLineTop();
  if (Run.ErrorCode > 0 || !(end > 0.999L * Tc && end < Tc)) return false;
  Extended sAt = 0;
  auto F = [&](Extended T) {
    TSat L, V;
    SatStates(T, L, V);
    if (Run.ErrorCode > 0 || L.v != V.v) {
      if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
      return std::numeric_limits<Extended>::quiet_NaN();
    }
    sAt = L.s;
    return (Kind == kH ? L.h : L.u) - Y;
  };
  const Extended fTop = F(Tc);
  if (Run.ErrorCode == msgCancelledByUser || !std::isfinite(static_cast<double>(fTop))) return false;
  // A temperature below the line's end (two phases there) is on the low
  // side, as is one whose Y lies on the other side of the pair's from Tc's.
  Extended lo = end, hi = Tc, best = fTop, bestT = Tc;
  for (int n = 0; n < 200 && hi - lo > 1E-16L * Tc; ++n) {
    const Extended mid = (lo + hi) / 2;
    const Extended f = F(mid);
    if (Run.ErrorCode == msgCancelledByUser) return false;
    const bool finite = std::isfinite(static_cast<double>(f));
    if (finite && std::fabs(f) < std::fabs(best)) {
      best = f;
      bestT = mid;
    }
    if (finite && (f == 0 || (f > 0) == (fTop > 0))) hi = mid;
    else lo = mid;
  }
  F(bestT);
  if (Run.ErrorCode > 0) return false;
  if (!(std::fabs(best) <= 1E-10L * (std::fabs(Y) + 1) && std::fabs(sAt - S) <= 1E-10L * (std::fabs(S) + 1)))
    return false;
  FlashTX(bestT, 0);
  return Run.ErrorCode <= 0;
}

void THelmholtzFluid::FlashYS(int32_t Kind, Extended Y, Extended S) {
  FlashYSSearch(Kind, Y, S);
  // A single phase found to the searches' tolerance (a part in 1E7 of s)
  // at an end of the range is stepped on to the rounding of both values: a
  // dense fluid's pressure moves a part in 1E6 over that tolerance, and a
  // state at the highest pressure would be refused as above it.
  // (A liquid at the lowest temperature by its saturated one reads a
  // quality at the rounding of 0 from its volume.)
  const bool single = std::fabs(W.x) == 100 || (W.x >= 0 && W.x <= 1E-9L);
  if (Run.ErrorCode > 0 || !DataOK || !single || !(W.T > 0) || !(W.v > 0)) return;
  // (Only there: elsewhere the tolerance's state is the answer, and the
  // steps cost as much as the search.)
  const bool atEnd = W.P > PMax * (1 - 1E-5L) || std::fabs(W.T - TMin) <= 1E-5L * TMin ||
                     std::fabs(W.T - TMax) <= 1E-5L * TMax;
  if (!atEnd) return;
  auto miss = [&]() {
    return std::fabs((Kind == kH ? W.h : W.u) - Y) / (std::fabs(Y) + 1) + std::fabs(W.s - S) / (std::fabs(S) + 1);
  };
  const TWork found = W;
  const Extended before = miss();
  if (!(before > 1E-15L)) return;
  Extended T = W.T, delta = vc / W.v;
  const bool spent = TrialsSpent;
  const bool ok =
      StateIsTheDatas() ? JointNewton(Kind, Y, kS, S, T, delta, false) : OwnJointNewton(Kind, Y, S, T, delta, true);
  if (ok && Run.ErrorCode <= 0 && std::fabs(T - found.T) <= 1E-6L * found.T &&
      std::fabs(vc / delta - found.v) <= 1E-6L * found.v) {
    SinglePhaseAt(T, Tc / T, delta);
    // (A cold liquid's u and s hardly tell its pressure: steps that
    // lower the residuals can take it below zero or past the highest
    // pressure, where the state found stands.)
    if (Run.ErrorCode <= 0 && miss() < before && W.P > 0 && (SkipRangeCheck || W.P <= PMax * (1 + 1E-7L))) {
      W.x = found.x;
      return;
    }
  }
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  TrialsSpent = spent;
  // Where the steps do not settle (difference quotients of a type's own
  // terms), the state along the isentrope, whose search takes the range's
  // ends as they are.
  if (IsentropeYS(Kind, Y, S) && W.T >= TMin && W.T <= TMax && W.P <= PMax && miss() < before) return;
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  TrialsSpent = spent;
  W = found;
}

void THelmholtzFluid::FlashYSSearch(int32_t Kind, Extended Y, Extended S) {
  Extended insideT = 0, insideDelta = 0;
  if (DataOK) {
    // A single phase directly; a wet state (or a start that leads nowhere)
    // goes to the searches below.
    if (DirectYS(Kind, Y, S, insideT, insideDelta)) return;
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
  }
  // Along the isentrope, wet or not: a few dozen states, where the grid of
  // the wet search below costs hundreds of saturated states near Tc.
  {
    const bool spent = TrialsSpent;
    Extended jumpT = 0, jumpDelta = 0;
    if (IsentropeYS(Kind, Y, S, &jumpT, &jumpDelta)) return;
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    TrialsSpent = spent;
    // Near Tc, where the ancillary dome parts from the equation, the
    // isentrope can step from a wet state to a single phase: the
    // equation's point of the pair inside the dome lies by that step.
    if (jumpT > 0) {
      Extended T = jumpT, delta = jumpDelta;
      const bool settled =
          StateIsTheDatas() ? JointNewton(Kind, Y, kS, S, T, delta, false) : OwnJointNewton(Kind, Y, S, T, delta);
      if (settled && Run.ErrorCode <= 0 && DomeRootAt(T, delta)) {
        const Extended y = Kind == kH ? W.h : W.u;
        if (std::fabs(y - Y) <= 1E-8L * (std::fabs(Y) + 1) && std::fabs(W.s - S) <= 1E-8L * (std::fabs(S) + 1)) return;
      }
      if (Run.ErrorCode == msgCancelledByUser) return;
      Run.ErrorCode = 0;
      TrialsSpent = spent;
    }
  }
  // A wet state by its temperature along the dome (a secant on volume
  // crosses the whole wet region to reach one near a saturation line).
  if (WetYS(Kind, Y, S)) {
    // A wet state at the edge of the dome gives the pair only to the
    // search's 1E-8; a compressed liquid beside it can give it to the last
    // digits (its u and s hardly tell its pressure, so the two lie that
    // close): the single phase stands where it gives the pair more closely.
    if (!DataOK || (W.x > 1E-6L && W.x < 1 - 1E-6L)) return;
    auto miss = [&]() {
      return std::fabs((Kind == kH ? W.h : W.u) - Y) / (std::fabs(Y) + 1) + std::fabs(W.s - S) / (std::fabs(S) + 1);
    };
    const TWork wet = W;
    const Extended wetMiss = miss();
    const bool spent = TrialsSpent;
    if (wetMiss > 0 && SinglePhaseYS(Kind, Y, S) && W.P > 0 && miss() < wetMiss) return;
    if (Run.ErrorCode == msgCancelledByUser) return;
    // The wet state stands, whatever the attempt spent.
    Run.ErrorCode = 0;
    TrialsSpent = spent;
    W = wet;
    return;
  }
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  if (PastLineEndYS(Kind, Y, S)) return;
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  // No wet state has the pair, and the equation's point of it lies inside
  // the ancillary dome: the (T, P) state there, where that flash gives it.
  if (insideT > 0 && DomeRootAt(insideT, insideDelta)) return;
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  // A cold compressed liquid, which the direct search does not reach (s
  // hardly changes with v at a given h there), from the saturated liquid of
  // nearly its entropy: a few Newton steps where the secant on volume below
  // spends hundreds of (Y, v) solves before it gives up.
  if (DataOK && SinglePhaseYS(Kind, Y, S) && W.P > 0) return;
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  if (TrialsLeft >= 0) {
    TrialsLeft = MaxTrials;
    TrialsSpent = false;
  }
  // In the wet region s hardly changes with v at a given h, so a secant step
  // can land on a volume that no state of that h has (a liquid denser than
  // the fluid gets): such a trial counts as a very large residual, and the
  // step is halved back toward the last good volume instead of ending the
  // iteration.
  constexpr Extended Unreachable = 1E30L;
  auto eval = [&](Extended v) {
    FlashYV(Kind, Y, v);
    if (Run.ErrorCode > 0 && Run.ErrorCode != msgCancelledByUser) {
      Run.ErrorCode = 0;
      return Unreachable;
    }
    return S - W.s;
  };
  auto guard = [](Extended& X1, Extended X0, int) {
    if (X1 <= 0) X1 = X0 / 2;
  };
  auto halve = [](Extended, Extended) { return false; };
  auto done = [](Extended F, Extended, Extended) { return std::fabs(F) < 1E-7L; };
  const Extended v0 = vc / 2;
  Extended last = 0;
  auto evalKeep = [&](Extended v) { return last = eval(v); };
  const int n = RunSecant(v0, 1.05L * v0, evalKeep, guard, halve, done);
  // A root at a pressure of zero or below (a liquid under tension that has
  // the h and s of a compressed liquid at several MPa) or far outside the
  // fluid's range is the equation's, not the fluid's.
  const bool falseRoot = n <= 50 && Run.ErrorCode <= 0 && (!(W.P > 0) || FarOutsideRange(W.T, W.P, TMin, TMax, PMax));
  if (n > 50 || Run.ErrorCode > 0 || last == Unreachable || falseRoot) {
    // A cold compressed liquid lies where the volume secant, which starts
    // in the wet region, does not reach: s hardly changes with v at a given
    // h there. Such a state is found from the saturated liquid of nearly its
    // entropy by Newton steps on (tau, delta).
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    // The last resort has trials of its own: the secant may have spent them
    // all in the wet region.
    if (TrialsLeft >= 0) {
      TrialsLeft = MaxTrials;
      TrialsSpent = false;
    }
    if (!SinglePhaseYS(Kind, Y, S) || !(W.P > 0)) NoConvergence();
  }
}

bool THelmholtzFluid::SinglePhaseYS(int32_t Kind, Extended Y, Extended S) {
  if (!DataOK) return false;
  const THelmholtzData& d = *Data;
  const Extended R = SpecificR();
  // Y (h or u) and s at (tau, delta), with their derivatives by tau and
  // delta from the second derivatives of the terms (one evaluation each).
  auto values = [&](Extended tau, Extended delta, Extended F[2], Extended J[2][2]) {
    Extended o[6], r[6];
    const unsigned flags = J ? 63u : HelmholtzFlag(hoValue) | HelmholtzFlag(hoD) | HelmholtzFlag(hoT);
    EvalPhi0(d, flags, o, tau, delta);
    EvalPhiR(d, flags, r, tau, delta);
    const Extended A = o[hoT] + r[hoT];
    const Extended y = Kind == kH ? R * Tc * (1 / tau + A + delta * r[hoD] / tau) : R * Tc * A;
    F[0] = y - Y;
    F[1] = R * (tau * A - o[hoValue] - r[hoValue]) - S;
    if (!J) return;
    const Extended At = o[hoTT] + r[hoTT];  // phi0 has no mixed derivative
    if (Kind == kH) {
      J[0][0] = R * Tc * (-1 / (tau * tau) + At + delta * r[hoDT] / tau - delta * r[hoD] / (tau * tau));
      J[0][1] = R * Tc * (r[hoDT] + (r[hoD] + delta * r[hoDD]) / tau);
    } else {
      J[0][0] = R * Tc * At;
      J[0][1] = R * Tc * r[hoDT];
    }
    J[1][0] = R * tau * At;
    J[1][1] = R * (tau * r[hoDT] - o[hoD] - r[hoD]);
  };
  auto eval = [&](Extended tau, Extended delta, Extended F[2], Extended J[2][2]) {
    if (!Spend()) {
      F[0] = F[1] = std::numeric_limits<Extended>::quiet_NaN();
      if (J) J[0][0] = J[0][1] = J[1][0] = J[1][1] = F[0];
      return;
    }
    values(tau, delta, F, J);
  };
  auto size = [&](const Extended F[2]) {
    return std::fabs(F[0]) / (std::fabs(Y) + R * Tc) + std::fabs(F[1]) / (std::fabs(S) + R);
  };
  // Start: the saturated liquid (on a grid of temperatures) whose entropy is
  // closest to the given one.
  Extended bestT = 0, bestRho = 0, bestGap = 0;
  for (int k = 0; k <= 40; ++k) {
    const Extended T = TMin + (0.98L * Tc - TMin) * k / 40;
    const Extended vL = SatVolume(T, 0);
    if (!(vL > 0)) continue;
    Extended F[2];
    eval(Tc / T, vc / vL, F, nullptr);
    const Extended gap = std::fabs(F[1]);
    if (std::isfinite(static_cast<double>(gap)) && (bestT == 0 || gap < bestGap)) {
      bestT = T;
      bestRho = 1 / vL;
      bestGap = gap;
    }
  }
  if (bestT == 0) return false;
  Extended tau = Tc / bestT, delta = bestRho * vc;
  Extended F[2], J[2][2];
  eval(tau, delta, F, J);
  // Within the tolerances below, the steps go on to the rounding where the
  // state is the data's: a compressed liquid's u (or h) and s hardly tell
  // its pressure, and a residual of 1E-7 of u leaves the temperature a part
  // in 1E6 and the pressure a part in 1E4 off. Elsewhere the own terms'
  // state is checked against the inputs only to those tolerances.
  const bool polish = StateIsTheDatas();
  bool converged = false, within = false;
  for (int n = 0; n < 50 && !converged; ++n) {
    const Extended det = J[0][0] * J[1][1] - J[0][1] * J[1][0];
    if (!(std::fabs(det) > 0) || !std::isfinite(static_cast<double>(det))) return false;
    const Extended dTau = -(F[0] * J[1][1] - F[1] * J[0][1]) / det;
    const Extended dDelta = -(J[0][0] * F[1] - J[1][0] * F[0]) / det;
    const Extended before = size(F);
    Extended lambda = 1;
    bool stepped = false;
    for (int k = 0; k < 60; ++k, lambda /= 2) {
      const Extended t = tau + lambda * dTau, dl = delta + lambda * dDelta;
      if (!(t > 0) || !(dl > 0) || Tc / t < TMin * 0.5L) continue;
      Extended Fn[2], Jn[2][2];
      eval(t, dl, Fn, Jn);
      const Extended after = size(Fn);
      if (std::isfinite(static_cast<double>(after)) && after < before) {
        tau = t;
        delta = dl;
        F[0] = Fn[0];
        F[1] = Fn[1];
        for (int i = 0; i < 2; ++i)
          for (int j = 0; j < 2; ++j) J[i][j] = Jn[i][j];
        stepped = true;
        break;
      }
    }
    // No step lowers the residuals: at their rounding, or stuck.
    if (!stepped) {
      if (within) break;
      return false;
    }
    const Extended tolY = Kind == kU && std::fabs(Y) > 100 ? 1E-7L * std::fabs(Y) : 1E-7L;
    within = std::fabs(F[0]) < tolY && std::fabs(F[1]) < 1E-7L;
    converged = within && (!polish || (std::fabs(lambda * dTau) <= 1E-13L * tau &&
                                       std::fabs(lambda * dDelta) <= 1E-13L * delta));
  }
  if (!within) return false;
  // The state on the object's own terms must give back both inputs (a
  // point inside the dome is the wet state there, whose h and s differ).
  StateFromTRho(tau, delta);
  if (Run.ErrorCode > 0) return false;
  const Extended y = Kind == kH ? W.h : W.u;
  if (!(std::fabs(y - Y) < 1E-5L * (std::fabs(Y) + 1) && std::fabs(W.s - S) < 1E-6L * (std::fabs(S) + 1))) return false;
  QualityFromVolume();
  return true;
}

bool THelmholtzFluid::IsentropeYS(int32_t Kind, Extended Y, Extended S, Extended* JumpT, Extended* JumpDelta) {
  if (JumpT) *JumpT = *JumpDelta = 0;
  if (!DataOK) return false;
  const Extended R = SpecificR();
  constexpr Extended Big = Beyond;
  // s of the single phase at (T, delta) less S; Y of that state kept.
  Extended yAt = 0, pAt = 0;
  auto sAt = [&](Extended T, Extended delta) {
    if (!Spend()) return std::numeric_limits<Extended>::quiet_NaN();
    SinglePhaseAt(T, Tc / T, delta);
    if (Run.ErrorCode > 0) return std::numeric_limits<Extended>::quiet_NaN();
    yAt = Kind == kH ? W.h : W.u;
    pAt = W.P;
    return W.s - S;
  };
  // The density of entropy S at T on the branch from Lo (where s lies above
  // S, or 0: the dilute end) to Hi (below it, or 0: as dense as it must
  // be); false when that branch has no such state short of ten times the
  // highest pressure (the state is then colder).
  Extended delta = 0, yFound = 0;
  auto densityOfS = [&](Extended T, Extended Lo, Extended Hi) -> int {
    const bool fromLiquid = Lo > 0;  // the walk starts at a liquid's density
    Extended fLo = 0, fHi = 0;
    if (Lo > 0) fLo = sAt(T, Lo);
    if (Hi > 0) fHi = sAt(T, Hi);
    if (Lo == 0) {
      // From the ideal gas's density of that entropy down to a start above S.
      Extended o[6];
      Extended d = Hi > 0 ? Hi / 2 : Extended(0);
      if (!(d > 0)) {
        const Extended tau = Tc / T;
        o[hoValue] = Phi0(tau, 1);
        o[hoT] = Phi0_tau(tau, 1);
        d = std::min(Extended(1), Extended(std::exp(static_cast<double>((R * (tau * o[hoT] - o[hoValue]) - S) / R))));
      }
      for (int k = 0; k < 80; ++k, d /= 4) {
        const Extended f = sAt(T, d);
        if (!std::isfinite(static_cast<double>(f))) return -1;
        if (f > 0) {
          Lo = d;
          fLo = f;
          break;
        }
        if (!(Hi > 0) || d < Hi) {
          Hi = d;
          fHi = f;
        }
      }
      if (!(Lo > 0)) return -1;
    }
    if (!(Hi > 0)) {
      // Denser, while the isotherm rises (past its top, or far past the
      // highest pressure, the equation names no state of the fluid).
      Extended d = Lo, lastP = pAt;
      for (int k = 0; k < 60; ++k) {
        d *= Lo < 1 ? 2 : 1.1L;
        Extended f = sAt(T, d);
        if (!std::isfinite(static_cast<double>(f)) || pAt > 10 * PMax) return 0;
        if (!(pAt > lastP) && f > 0 && T < Tc && lastP < PMax && fromLiquid) {
          // Below Tc a top at a pressure within the range, passed with the
          // entropy still above S, is no end of the liquid's isotherm but
          // a loop of the equation inside the dome: the start lay on it (a
          // saturated liquid's density on the loop, where the equation
          // crosses the saturation pressure between its phases). The
          // falling stretch is stepped through to where the isotherm rises
          // again, the liquid's branch, where the walk goes on; an entropy
          // that falls to S on the way names no state here.
          bool rising = false;
          for (int m = 0; m < 60 && !rising; ++m) {
            if (!(f > 0)) return 0;
            d *= 1.02L;
            sAt(T, d * (1 - 1E-7L));
            const Extended p0 = pAt;
            sAt(T, d * (1 + 1E-7L));
            if (!std::isfinite(static_cast<double>(pAt + p0))) return -1;
            rising = pAt > p0;
            f = sAt(T, d);
            if (!std::isfinite(static_cast<double>(f))) return -1;
          }
          if (!rising || !(f > 0)) return 0;
          lastP = pAt;
          Lo = d;
          fLo = f;
          continue;
        }
        if (!(pAt > lastP)) {
          // The step passed the top of the isotherm: the densest rising
          // point short of it (by halving on the slope of the pressure),
          // whose entropy may already lie below S.
          Extended a = Lo, b = d;
          for (int m = 0; m < 24; ++m) {
            const Extended mid = (a + b) / 2;
            sAt(T, mid * (1 - 1E-7L));
            const Extended p1 = pAt;
            sAt(T, mid * (1 + 1E-7L));
            (pAt > p1 ? a : b) = mid;
          }
          f = sAt(T, a);
          if (!std::isfinite(static_cast<double>(f)) || !(f < 0)) return 0;
          d = a;
        }
        lastP = pAt;
        if (f < 0) {
          Hi = d;
          fHi = f;
          break;
        }
        Lo = d;
        fLo = f;
      }
      if (!(Hi > 0)) return 0;
    }
    if (!std::isfinite(static_cast<double>(fLo + fHi))) return -1;
    if (fLo == 0 || fHi == 0) {
      delta = fLo == 0 ? Lo : Hi;
      sAt(T, delta);
      yFound = yAt;
      return 1;
    }
    if (!(fLo > 0 && fHi < 0)) return -1;
    // Regula falsi on ln delta (s falls with it about linearly).
    auto F = [&](Extended l) { return sAt(T, std::exp(static_cast<double>(l))); };
    auto done = [&](Extended f, Extended a, Extended b) {
      return std::fabs(f) <= 1E-13L * (std::fabs(S) + R) || std::fabs(b - a) <= 1E-15L;
    };
    Extended l = 0;
    if (!IllinoisRoot(std::log(static_cast<double>(Lo)), fLo, std::log(static_cast<double>(Hi)), fHi, F, done, l))
      return -1;
    delta = std::exp(static_cast<double>(l));
    yFound = yAt;
    // Only a state on a rising isotherm is one of the fluid: past the top
    // of a dense isotherm (where the pressure falls with the density) the
    // entropy still falls, and its root there names no state; the state of
    // S then lies at a lower temperature.
    const Extended y = yAt;
    sAt(T, delta * (1 - 1E-7L));
    const Extended pBelow = pAt;
    sAt(T, delta * (1 + 1E-7L));
    if (!(pAt - pBelow >= -1E-12L * std::fabs(pBelow))) return 0;
    yFound = y;
    return 1;
  };
  // Y of the state of entropy S at T less the given Y: it rises with T
  // along the isentrope (dh = v dP, du = -P dv there), wet or not.
  Extended xWet = -1, singleT = 0, singleDelta = 0;
  auto G = [&](Extended T) -> Extended {
    xWet = -1;
    Extended lo = 0, hi = 0;
    if (T < Tc) {
      TSat L, V;
      SatStates(T, L, V);
      if (Run.ErrorCode == msgCancelledByUser) return std::numeric_limits<Extended>::quiet_NaN();
      if (Run.ErrorCode > 0 || !(V.s > L.s) || !(L.v > 0) || !(V.v > L.v)) {
        Run.ErrorCode = 0;  // no two phases there: the single phase alone
      } else if (S >= L.s && S <= V.s) {
        xWet = (S - L.s) / (V.s - L.s);
        const Extended h = L.h + xWet * (V.h - L.h);
        return (Kind == kH ? h : h - SatPressure(T, xWet) * (L.v + xWet * (V.v - L.v))) - Y;
      } else if (S > V.s) {
        hi = vc / V.v;
      } else {
        lo = vc / L.v;
      }
    }
    const int found = densityOfS(T, lo, hi);
    if (Run.ErrorCode == msgCancelledByUser) return std::numeric_limits<Extended>::quiet_NaN();
    Run.ErrorCode = 0;
    if (found < 0) return std::numeric_limits<Extended>::quiet_NaN();
    if (found == 0) return Big;
    if (T < Tc) {
      singleT = T;
      singleDelta = delta;
    }
    return yFound - Y;
  };
  auto finish = [&](Extended T) {
    const Extended g = G(T);
    if (!std::isfinite(static_cast<double>(g)) || g == Big) return false;
    if (xWet >= 0) {
      FlashTX(T, xWet);
    } else {
      StateAt(T, Tc / T, delta);
      if (Run.ErrorCode <= 0) QualityFromVolume();
    }
    if (Run.ErrorCode > 0) return false;
    auto miss = [&]() {
      return std::fabs((Kind == kH ? W.h : W.u) - Y) / (std::fabs(Y) + 1) + std::fabs(W.s - S) / (std::fabs(S) + 1);
    };
    if (!(miss() <= 1E-8L && W.P > 0)) return false;
    // A liquid's u (or h) and s hardly tell its temperature along the
    // isentrope (du = -P dv there): Newton steps on (T, delta) from the
    // state found take it on to the rounding of both values. (Not near Tc,
    // where a step of the rounding's size moves the pressure off the
    // state's own.)
    if (xWet < 0 && T < 0.95L * Tc && delta > 1) {
      const TWork found = W;
      const Extended before = miss();
      const bool spent = TrialsSpent;
      Extended t = T, d = delta;
      const bool settled =
          StateIsTheDatas() ? JointNewton(Kind, Y, kS, S, t, d, false) : OwnJointNewton(Kind, Y, S, t, d, true);
      bool better = false;
      if (settled && Run.ErrorCode <= 0 && std::fabs(t - T) <= 1E-4L * T && std::fabs(d - delta) <= 1E-3L * delta) {
        StateAt(t, Tc / t, d);
        if (Run.ErrorCode <= 0) QualityFromVolume();
        better = Run.ErrorCode <= 0 && W.P > 0 && miss() < before && (W.x == -100 || W.x == 100);
      }
      if (Run.ErrorCode == msgCancelledByUser) return false;
      if (!better) {
        Run.ErrorCode = 0;
        TrialsSpent = spent;
        W = found;
      }
    }
    return true;
  };
  Extended lo = TMin, hi = TMax;
  Extended Flo = G(lo), Fhi = 0;
  const Extended atTMin = Flo;
  if (!std::isfinite(static_cast<double>(Flo))) return false;
  const Extended tol = 1E-10L * (std::fabs(Y) + 1);
  // A state at an end of the range itself.
  if (std::fabs(Flo) <= tol) return finish(lo);
  if (Flo > 0) return false;
  Fhi = G(hi);
  if (!std::isfinite(static_cast<double>(Fhi))) return false;
  if (std::fabs(Fhi) <= tol) return finish(hi);
  if (Fhi < 0) return false;
  // Tc splits the range: above it no saturated state is needed, and those
  // close below it are the costly ones.
  if (TMin < Tc && Tc < TMax) {
    // (Where the equation's own critical point lies above Tc, its
    // isotherm at Tc can turn over and name no state of S: no split then.)
    const Extended Fc = G(Tc);
    if (Run.ErrorCode == msgCancelledByUser) return false;
    Run.ErrorCode = 0;
    if (std::isfinite(static_cast<double>(Fc)) && std::fabs(Fc) < Big) {
      if (std::fabs(Fc) <= tol) return finish(Tc);
      (Fc < 0 ? lo : hi) = Tc;
      (Fc < 0 ? Flo : Fhi) = Fc;
      // A root near Tc is bracketed from points stepping away from it
      // (regula falsi from a far end would try one costly saturated state
      // after another within a part in 1E6 of Tc).
      for (const Extended r : {1E-5L, 1E-4L, 1E-3L, 1E-2L}) {
        const Extended Tp = Fc > 0 ? Tc * (1 - r) : Tc * (1 + r);
        if (!(Tp > lo && Tp < hi)) break;
        const Extended g = G(Tp);
        if (Run.ErrorCode == msgCancelledByUser) return false;
        Run.ErrorCode = 0;
        if (!std::isfinite(static_cast<double>(g)) || !(std::fabs(g) < Big)) break;
        if (std::fabs(g) <= tol) return finish(Tp);
        (g < 0 ? lo : hi) = Tp;
        (g < 0 ? Flo : Fhi) = g;
        if ((g < 0) == (Fc > 0)) break;  // the root lies between Tp and Tc
      }
    }
  }
  auto settled = [&](Extended f, Extended a, Extended b) {
    return std::fabs(f) <= tol || std::fabs(b - a) <= 1E-13L * std::fabs(b);
  };
  // (Not rooted: a step of Y - Y(T), wet values near Tc that are not
  // quite consistent, where T is left; the saturated states at the edges
  // below.)
  Extended T = 0;
  const bool rooted = IllinoisRoot(lo, Flo, hi, Fhi, G, settled, T, 1E5L * tol);
  if (Run.ErrorCode > 0 || !(T > 0)) return false;
  // Just above Tc, where the equation's single phase and the saturated
  // states near the top of the dome part, the isentrope can cross the
  // pair twice: at a wet state below Tc and at a single phase above it.
  // The wet state stands (the state of the pair that the saturated states
  // name), looked for between the lowest temperature and points closing
  // in on Tc.
  if (rooted && xWet < 0 && T >= Tc && T <= Tc * (1 + 1E-2L)) {
    // (The saturated states closer to Tc than a part in 1E5 are costly:
    // a point there only where the wet values on the way point to a root
    // short of Tc.)
    Extended a = TMin, fa = atTMin, b = 0, fb = 0;
    for (int k = 0; k < 4; ++k) {
      Extended Tw = Tc * (1 - (k == 0 ? 1E-3L : k == 1 ? 1E-4L : 1E-5L));
      if (k == 3) {
        if (!(b > 0 && xWet >= 0 && fa < 0 && a > b && fa > fb)) break;
        const Extended Tr = a - fa * (a - b) / (fa - fb);
        if (!(Tr < Tc)) break;
        Tw = Tr + (Tc - Tr) / 2;
      }
      if (!(Tw > a)) continue;
      const Extended g = G(Tw);
      if (!std::isfinite(static_cast<double>(g)) || Run.ErrorCode > 0) break;
      if (g < 0) {
        b = a;
        fb = fa;
        a = Tw;
        fa = g;
        continue;
      }
      Extended Tr = 0;
      if (IllinoisRoot(a, fa, Tw, g, G, settled, Tr) && Run.ErrorCode <= 0 && xWet >= 0 && finish(Tr)) return true;
      break;
    }
    if (Run.ErrorCode == msgCancelledByUser) return false;
    Run.ErrorCode = 0;
  }
  if (rooted && finish(T)) return true;
  if (Run.ErrorCode == msgCancelledByUser) return false;
  Run.ErrorCode = 0;
  if (JumpT && singleT > 0 && std::fabs(singleT - T) <= 1E-9L * T) {
    *JumpT = singleT;
    *JumpDelta = singleDelta;
  }
  // The search closed on a step of the wet values (saturated states that
  // are not quite consistent near Tc, or a switched equation): the state
  // can be a saturated one whose own Y and S are the pair, where Y - Y(T)
  // touches zero without a change of sign. The saturated liquid and vapour
  // of entropy S (the quality of S at T, continued past 0 and 1, is 0 or 1
  // there), each taken where it gives the pair.
  if (!(T < Tc)) return false;
  auto quality = [&](Extended t) {
    TSat L, V;
    SatStates(t, L, V);
    if (Run.ErrorCode > 0 || !(V.s > L.s)) return std::numeric_limits<Extended>::quiet_NaN();
    return (S - L.s) / (V.s - L.s);
  };
  // The saturated state of entropy S between A and B, where the quality
  // of S passes 0 or 1, when it gives the pair.
  auto atEdge = [&](Extended a, Extended qa, Extended b, Extended qb) {
    for (const Extended edge : {Extended(1), Extended(0)}) {
      if (!((qa - edge) * (qb - edge) < 0)) continue;
      auto Q = [&](Extended t) { return quality(t) - edge; };
      auto near = [&](Extended f, Extended l, Extended h) {
        return std::fabs(f) <= 1E-12L || std::fabs(h - l) <= 1E-13L * std::fabs(h);
      };
      Extended Te = 0;
      if (!IllinoisRoot(a, qa - edge, b, qb - edge, Q, near, Te, 0, true) || Run.ErrorCode > 0) return false;
      // (The saturated state itself: its single phase beside it may lie
      // where the isotherm turns over.)
      FlashTX(Te, edge);
      if (Run.ErrorCode > 0) return false;
      const Extended y = Kind == kH ? W.h : W.u;
      return std::fabs(y - Y) <= 1E-8L * (std::fabs(Y) + 1) && std::fabs(W.s - S) <= 1E-8L * (std::fabs(S) + 1);
    }
    return false;
  };
  // (Points closing in on Tc, where the quality need not be monotonic:
  // the stretches on which it passes 0 or 1.)
  Extended lineGood = 0, lineBad = 0;  // about where the saturated states give out
  Extended Ta = TMin, qa = quality(Ta);
  if (!std::isfinite(static_cast<double>(qa))) return false;
  for (int k = 1; k <= 18; ++k) {
    const Extended Tb = Tc - (Tc - TMin) * std::ldexp(1.0L, -k);
    const Extended qb = quality(Tb);
    if (Run.ErrorCode == msgCancelledByUser) return false;
    Run.ErrorCode = 0;
    // (Where the saturated states give out, past the end of the
    // equation's line, a stretch ends; the ancillary ones beyond it are a
    // stretch of their own.)
    if (!std::isfinite(static_cast<double>(qb))) {
      if (Ta > 0 && !(lineGood > 0)) {
        lineGood = Ta;
        lineBad = Tb;
      }
      Ta = 0;
      continue;
    }
    // (A step of the saturated states can pass an edge too: on to the
    // next stretch then.)
    if (Ta > 0 && atEdge(Ta, qa, Tb, qb)) return true;
    if (Run.ErrorCode == msgCancelledByUser) return false;
    Run.ErrorCode = 0;
    Ta = Tb;
    qa = qb;
  }
  // The saturated states can give out with the state on the stretch
  // just before (the saturated vapour at the end of the line): that
  // stretch by halving toward the end, where Y - Y(T) changes sign.
  if (lineGood > 0) {
    Extended good = lineGood, bad = lineBad, qGood = quality(good), gGood = G(good);
    for (int n = 0; n < 40 && std::isfinite(static_cast<double>(gGood + qGood)) && bad - good > 1E-12L * Tc; ++n) {
      const Extended mid = (good + bad) / 2;
      const Extended q = quality(mid);
      if (Run.ErrorCode == msgCancelledByUser) return false;
      Run.ErrorCode = 0;
      if (!std::isfinite(static_cast<double>(q))) {
        bad = mid;
        continue;
      }
      if (atEdge(good, qGood, mid, q)) return true;
      if (Run.ErrorCode == msgCancelledByUser) return false;
      Run.ErrorCode = 0;
      const Extended g = G(mid);
      if (!std::isfinite(static_cast<double>(g))) break;
      if (g * gGood < 0 && std::fabs(g) < Big && std::fabs(gGood) < Big) {
        Extended Tr = 0;
        if (IllinoisRoot(good, gGood, mid, g, G, settled, Tr) && Run.ErrorCode <= 0 && finish(Tr)) return true;
        break;
      }
      good = mid;
      qGood = q;
      gGood = g;
    }
    if (Run.ErrorCode == msgCancelledByUser) return false;
    Run.ErrorCode = 0;
  }
  // A step past the end of the equation's own line: the wet states there
  // come from the ancillary densities, refined where the isotherm allows,
  // and the quality of S jumps between pieces a few millikelvin wide (from
  // 0.78 to past 1 at once, say), so that a saturated state of the pair lies
  // where the quality comes back to 1 (or 0) a little beyond the step, on
  // the side where it left [0, 1], between two points of the scan above
  // with qualities inside [0, 1] at both. From the step outward on that
  // side (toward Tc or toward the end of the line), on points of their own,
  // to the first one back inside.
  const Extended top = EquilibriumLineTop();
  if (Run.ErrorCode == msgCancelledByUser) return false;
  Run.ErrorCode = 0;
  if (top > TMin && top < Tc && T > top) {
    constexpr int Points = 32;
    const Extended hiEnd = Tc * (1 - 1E-9L);
    for (const bool up : {true, false}) {
      Extended a = up ? T * (1 + 1E-12L) : T * (1 - 1E-12L);
      Extended qa = quality(a);
      if (Run.ErrorCode == msgCancelledByUser) return false;
      Run.ErrorCode = 0;
      if (!std::isfinite(static_cast<double>(qa)) || (qa >= 0 && qa <= 1)) continue;
      for (int k = 1; k <= Points; ++k) {
        const Extended b = up ? T + (hiEnd - T) * k / Points : T - (T - top) * k / Points;
        const Extended qb = quality(b);
        if (Run.ErrorCode == msgCancelledByUser) return false;
        Run.ErrorCode = 0;
        if (!std::isfinite(static_cast<double>(qb))) break;
        if (qb >= 0 && qb <= 1) {
          if (atEdge(std::min(a, b), up ? qa : qb, std::max(a, b), up ? qb : qa)) return true;
          if (Run.ErrorCode == msgCancelledByUser) return false;
          Run.ErrorCode = 0;
          break;
        }
        a = b;
        qa = qb;
      }
    }
  }
  return false;
}

}  // namespace kov
