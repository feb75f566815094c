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

bool THelmholtzFluid::DirectYS(int32_t Kind, Extended Y, Extended S, Extended& InsideT, Extended& InsideDelta) {
  const Extended R = SpecificR();
  const bool data = StateIsTheDatas();
  InsideT = InsideDelta = 0;
  auto from = [&](Extended T, Extended delta) {
    if (!(data ? JointNewton(Kind, Y, kS, S, T, delta, true) : OwnJointNewton(Kind, Y, S, T, delta))) return false;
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
  Extended T = Tc;
  bool gas = false;
  for (int n = 0; n < 30; ++n) {
    Extended o[6];
    EvalPhi0(*Data, 63, o, Tc / T, 1);
    const Extended tau = Tc / T, cv0 = -R * tau * tau * o[hoTT];
    const Extended y = Kind == kH ? R * T * (1 + tau * o[hoT]) : R * T * tau * o[hoT];
    const Extended slope = Kind == kH ? cv0 + R : cv0;
    if (!(slope > 0)) break;
    const Extended next = std::clamp(T + (Y - y) / slope, T / 2, 2 * T);
    if (!(next >= 0.5L * TMin && next <= TMax)) break;
    const bool settled = std::fabs(next - T) < 1E-6L * T;
    T = next;
    if (settled) {
      EvalPhi0(*Data, 63, o, Tc / T, 1);
      const Extended s1 = R * (Tc / T * o[hoT] - o[hoValue]);
      const Extended delta = std::exp(static_cast<double>((s1 - S) / R));
      gas = delta < 0.3L && T >= TMin;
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
      // (Found only here: its search costs several saturations near Tc.)
      lineEnd = EquilibriumLineTop();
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

void THelmholtzFluid::FlashYS(int32_t Kind, Extended Y, Extended S) {
  FlashYSSearch(Kind, Y, S);
  // A single phase found to the searches' tolerance (a part in 1E7 of s)
  // at an end of the range is stepped on to the rounding of both values: a
  // dense fluid's pressure moves a part in 1E6 over that tolerance, and a
  // state at the highest pressure would be refused as above it.
  if (Run.ErrorCode > 0 || !DataOK || !(std::fabs(W.x) == 100) || !(W.T > 0) || !(W.v > 0)) return;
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
  W = found;
}

void THelmholtzFluid::FlashYSSearch(int32_t Kind, Extended Y, Extended S) {
  Extended insideT = 0, insideDelta = 0;
  if (DataOK) {
    // A single phase directly; a wet state (or a start that leads nowhere)
    // goes to the search on volume below, which starts in the wet region.
    if (DirectYS(Kind, Y, S, insideT, insideDelta)) return;
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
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

}  // namespace kov
