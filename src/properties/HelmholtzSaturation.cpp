// Saturation of the equation-of-state fluids: the saturated volumes,
// pressures and temperatures, the phase equilibrium of the equation with
// its memo and its table, and the top of the equation's own saturation line.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

Extended THelmholtzFluid::SatVolume(Extended T, Extended X) {
  // A flash asks for the saturated volumes at one temperature several times;
  // each refined density costs a small iteration. Remembered only while no
  // error is pending (a type may answer differently then).
  const int side = X <= 0 ? 0 : 1;
  Extended rho = 0;
  bool known = false;
  if (Run.ErrorCode == 0)
    for (const TSatMemo& e : SatMemo[side])
      if (e.T == T) {
        rho = e.Rho;
        known = true;
        break;
      }
  if (!known) {
    // The equation's own saturated densities where it has two phases at T
    // (the ancillary ones only serve as the first guess); the pseudo-pure
    // fluid's bubble and dew densities at its ancillary pressures.
    Extended P = 0, rhoL = 0, rhoV = 0;
    if (!IsPseudoPure && PhaseEquilibrium(T, P, rhoL, rhoV)) rho = side == 0 ? rhoL : rhoV;
    else rho = side == 0 ? rho_satLiq(T) : rho_satVap(T);
    if (Run.ErrorCode == 0) {
      SatMemo[side][SatMemoNext[side]] = TSatMemo{T, rho};
      SatMemoNext[side] = (SatMemoNext[side] + 1) % 4;
    }
  }
  // An ancillary can give 0 (or nothing finite) at and around the critical
  // temperature and far below its range: there is no saturated volume then.
  if (!(rho > 0) || !std::isfinite(static_cast<double>(rho))) return 0;
  return 1 / rho;
}

Extended THelmholtzFluid::SatPressure(Extended T, Extended X) {
  Extended P = 0, rhoL = 0, rhoV = 0;
  if (!IsPseudoPure && PhaseEquilibrium(T, P, rhoL, rhoV)) return P;
  return P_satAnc(T, X);
}

Extended THelmholtzFluid::SatTemperature(Extended P, Extended X) {
  const Extended TA = T_satAnc(P, X);
  if (IsPseudoPure || Run.ErrorCode > 0 || !(TA > 0) || !(P > 0) || !DataOK) return TA;
  // From the ancillary's temperature, secant steps on ln p of the
  // equation's saturation line (nearly linear in 1/T), each kept below Tc,
  // to the rounding of the pressure.
  // A step at or above the lowest temperature already found past the top
  // of the line (within 1 % of Tc, where lines end) is past it as well, and
  // is not searched again: a search that finds no equilibrium scans whole
  // isotherms, and where P lies above the line's top the steps press
  // against it dozens of times.
  Extended Pe = 0, rl = 0, rv = 0, noneFrom = Tc;
  auto F = [&](Extended T) {
    if (!(T < noneFrom)) return std::numeric_limits<Extended>::quiet_NaN();
    if (!PhaseEquilibrium(T, Pe, rl, rv)) {
      if (T >= 0.99L * Tc) noneFrom = T;
      return std::numeric_limits<Extended>::quiet_NaN();
    }
    return std::log(Pe / P);
  };
  // (An ancillary can lie kelvins off the equation's line near the lowest
  // temperature, and below the range the line is not searched: the steps
  // then start at the lowest temperature, where the line's pressure is
  // below P; otherwise the ancillary's temperature, below the range,
  // stands.)
  Extended T0 = std::min(std::max(TA, TMin), Tc * (1 - 1E-9L)), F0 = F(T0);
  if (TA < TMin && !(F0 < 0)) return TA;
  if (!std::isfinite(static_cast<double>(F0)) && TA >= 0.99L * Tc) {
    // The ancillary's temperature lies past the end of the equation's own
    // line (an ancillary's pressure can run below the line there): where
    // the line's pressure just below its end is above P, the root lies on
    // the line below the end, and the steps start there.
    const Extended end = EquilibriumLineTop();
    const Extended below = end - 1E-6L * Tc;
    if (end < Tc && below > TMin && below < T0) {
      const Extended Fb = F(below);
      if (Fb > 0) {
        T0 = below;
        F0 = Fb;
      }
    }
  }
  if (!std::isfinite(static_cast<double>(F0))) return TA;
  if (F0 == 0) return T0;
  Extended T1 = T0 * (F0 > 0 ? 1 - 1E-5L : 1 + 1E-5L);
  if (!(T1 < Tc)) T1 = (T0 + Tc) / 2;
  Extended F1 = F(T1);
  // Past the equation's own critical point (methanol's lies 1E-6 Tc below
  // Tc) the closed line's pressure is found by searches of their own and
  // carries their noise, a part in 1E11: the steps then wander at that
  // noise instead of settling. They end once three in a row have not
  // lowered the least residual met, at its temperature.
  Extended bestT = 0, bestF = -1;
  int idle = 0;
  for (int n = 0; n < 60; ++n) {
    if (!std::isfinite(static_cast<double>(F1))) {
      // Past the top of the equation's saturation line: halfway back.
      T1 = (T0 + T1) / 2;
      F1 = F(T1);
      continue;
    }
    if (bestF < 0 || std::fabs(F1) < bestF) {
      bestT = T1;
      bestF = std::fabs(F1);
      idle = 0;
    } else if (++idle >= 3 && bestF <= 1E-10L) {
      return bestT;
    }
    if (F1 == 0 || F1 == F0) break;
    Extended T2 = T1 - F1 * (T1 - T0) / (F1 - F0);
    if (!(T2 > 0)) T2 = T1 / 2;
    if (!(T2 < Tc)) T2 = (T1 + Tc) / 2;
    const bool settled = std::fabs(T2 - T1) <= 1E-15L * T1;
    T0 = T1;
    F0 = F1;
    T1 = T2;
    F1 = F(T1);
    if (settled) break;
  }
  if (!std::isfinite(static_cast<double>(F1))) return TA;
  if (std::fabs(F0) < std::fabs(F1)) return T0;
  return T1;
}

Extended THelmholtzFluid::T_satAnc(Extended P, Extended X) {
  Run.ErrorCode = 0;
  auto F = [&](Extended T) { return T <= Tc ? P - P_satAnc(T, X) : Extended(9.99E9L); };
  Extended T0 = 0.7L * Tc, F0 = F(T0);
  // Settled within 1E-6 kPa, or a part in 1E7 of a pressure below 10 kPa
  // (near a triple point the saturation pressure can be 1E-7 kPa, and 1E-6
  // kPa there is a kelvin).
  const Extended tol = std::min(1E-6L, 1E-7L * P);
  Extended T1 = 1.01L * T0, F1 = F(T1);
  int steps = 0;
  do {
    ++steps;
    Extended m = F1 != F0 ? (T1 - T0) * F1 / (F1 - F0) : Extended(0);
    Extended T = T1 - m;
    Extended f = F(T);
    for (int k = 0; k < 11 && (std::fabs(f) > std::fabs(F1) || T > Tc); ++k) {
      m /= 2;
      T = T1 - m;
      f = F(T);
    }
    T0 = T1;
    F0 = F1;
    T1 = T;
    F1 = f;
  } while (!(std::fabs(F1) < tol || std::fabs(T1 - T0) < 0.001L || steps >= 101));
  if (steps >= 101 && !(std::fabs(F1) < tol || std::fabs(T1 - T0) < 0.001L)) {
    Run.ErrorCode = msgPropertyNoConvergence;
    return T1;
  }
  // A last step under a millikelvin can leave the temperature microkelvin
  // off: a few more, while the residual falls, to the rounding of the
  // pressure, so that the saturation temperature of a saturated state's own
  // pressure is that state's (its h and s then agree with the state's).
  for (int k = 0; k < 4 && F1 != 0 && F1 != F0; ++k) {
    const Extended T = T1 - (T1 - T0) * F1 / (F1 - F0);
    if (!(T > 0 && T <= Tc)) break;
    const Extended f = F(T);
    if (!(std::fabs(f) < std::fabs(F1))) break;
    T0 = T1;
    F0 = F1;
    T1 = T;
    F1 = f;
  }
  if (!(std::fabs(F1) < tol) && T1 > 0 && T1 <= Tc) {
    // The steps stopped a millikelvin apart with the pressure still off:
    // within millikelvins of Tc an ancillary with a power of (1 - T/Tc)
    // below one rises steeply to its end (air's dew line: 0.7 kPa in the
    // last 0.2 mK), and the last step leaves the pressure a tenth of a kPa
    // off. The root is bracketed between Tc (or T1) and a temperature below
    // it and found by regula falsi on w = sqrt(1 - T/Tc), in which such a
    // line is smooth.
    auto G = [&](Extended w) { return F(Tc * (1 - w * w)); };
    const Extended w1 = std::sqrt(1 - T1 / Tc), G1 = F1, Gc = F(Tc);
    Extended lo = 0, Glo = Gc, hi = w1, Ghi = G1;
    if (G1 < 0) {
      // Below the root: step down in temperature until the pressure is below P.
      lo = w1;
      Glo = G1;
      hi = 0;
      Ghi = 0;
      for (Extended w = std::max(w1, Extended(1E-6L)) * 2; w < 1; w *= 2) {
        const Extended g = G(w);
        if (g > 0) {
          hi = w;
          Ghi = g;
          break;
        }
        lo = w;
        Glo = g;
      }
    }
    Extended root = 0;
    if (Glo < 0 && Ghi > 0 &&
        BracketedRoot(
            lo, Glo, hi, Ghi, G,
            [&](Extended Gm, Extended a, Extended b) { return std::fabs(Gm) < tol || std::fabs(b - a) <= 1E-18L; },
            root))
      T1 = Tc * (1 - root * root);
  }
  return T1;
}

Extended THelmholtzFluid::RefineSatDensity(Extended T, Extended RhoGuess, Extended X) {
  const Extended Ps = P_satAnc(T, X);
  if (!(Ps > 0) || !(RhoGuess > 0)) return RhoGuess;
  const Extended rhoC = 1 / vc;
  if (DeltaFromData()) {
    // Newton steps with the pressure's analytic slope (one evaluation of the
    // terms gives both): the root in three or four evaluations where the
    // secant below takes seven or more. Only steps on the phase's own stable
    // side (a rising isotherm, the liquid denser and the vapour lighter than
    // the critical density) count; otherwise the secant decides.
    const Extended tau = Tc / T, RT = SpecificR() * T;
    Extended rho = RhoGuess;
    for (int n = 0; n < 12; ++n) {
      const Extended d = rho * vc;
      Extended r[6];
      EvalPhiRFlags(HelmholtzFlag(hoD) | HelmholtzFlag(hoDD), r, tau, d);
      const Extended f = rho * RT * (1 + d * r[hoD]) - Ps;
      const Extended slope = RT * (1 + 2 * d * r[hoD] + d * d * r[hoDD]);
      if (!(slope > 0) || !std::isfinite(static_cast<double>(f + slope))) break;
      const Extended next = rho - f / slope;
      if (!(next > 0) || (X >= 1 && next > rhoC) || (X <= 0 && next < rhoC)) break;
      const bool settled = std::fabs(next - rho) <= 1E-13L * rho;
      rho = next;
      if (settled) return std::fabs(rho - RhoGuess) / RhoGuess < 0.05L ? rho : RhoGuess;
    }
  }
  auto F = [&](Extended rho) { return PressureTRho(T, rho) - Ps; };
  Extended rho0 = RhoGuess, F0 = F(rho0);
  Extended rho1 = X >= 1 ? 0.999L * RhoGuess : 1.001L * RhoGuess;
  int steps = 0;
  bool done = false;
  // The density of the smallest residual met: where the pressure's slope is
  // a difference quotient, its noise can keep the secant from settling to
  // the last digits, and that density is the equation's to a part in 1E8.
  Extended best = rho0, bestF = std::fabs(F0);
  // Where the ancillary pressure has no root on the phase's side of the
  // isotherm (between the end of the equation's own line and Tc) the steps
  // wander without end: they stop once eight in a row have not halved the
  // least residual met (a secant near a root halves it every step or two).
  Extended watched = bestF;
  int idle = 0;
  while (true) {
    ++steps;
    const Extended F1 = F(rho1);
    if (!std::isfinite(static_cast<double>(F1))) return RhoGuess;
    if (std::fabs(F1) < bestF) {
      best = rho1;
      bestF = std::fabs(F1);
    }
    if (bestF <= watched / 2) {
      watched = bestF;
      idle = 0;
    } else if (++idle >= 8) {
      break;
    }
    if (F1 == F0) {
      // Flat at the rounding of the terms: settled there, or nowhere.
      done = std::fabs(F1) <= 1E-9L * Ps;
      break;
    }
    Extended next = rho1 - F1 * (rho1 - rho0) / (F1 - F0);
    // A secant step to or past zero density goes halfway there instead: the
    // equation is not evaluated at delta = 0 (an invalid operation).
    if (!(next > 0)) next = rho1 / 2;
    if (!(next > 0) || !std::isfinite(static_cast<double>(next))) return RhoGuess;
    if (X >= 1) next = std::min(next, rhoC);
    if (X <= 0) next = std::max(next, rhoC);
    rho0 = rho1;
    F0 = F1;
    rho1 = next;
    // Settled on the equation at the ancillary pressure (a residual of 0.1 %
    // of the pressure would leave a vapour's density that far from the
    // single-phase states beside it).
    if (std::fabs(F1) <= 1E-11L * Ps || std::fabs(rho1 - rho0) <= 1E-13L * rho1) {
      done = true;
      break;
    }
    if (steps >= 40) break;
  }
  if (!done && bestF <= 1E-8L * Ps) {
    rho1 = best;
    done = true;
  }
  if (done && std::fabs(rho1 - RhoGuess) / RhoGuess < 0.05L) return rho1;
  return RhoGuess;
}

void THelmholtzFluid::ResidualByDelta(Extended Tau, Extended Delta, Extended& F, Extended& Fd, Extended& Fdd) {
  // A type whose own terms are the data's arranged otherwise agrees with
  // the data's one-pass evaluation to the rounding, at a fraction of the cost.
  if (DeltaFromData() || StateIsTheDatas()) {
    Extended r[6];
    EvalPhiRFlags(HelmholtzFlag(hoValue) | HelmholtzFlag(hoD) | HelmholtzFlag(hoDD), r, Tau, Delta);
    F = r[hoValue];
    Fd = r[hoD];
    Fdd = r[hoDD];
    return;
  }
  if (ResidualDeltaDerivatives(Tau, Delta, F, Fd, Fdd)) return;
  F = PhiR(Tau, Delta);
  Fd = PhiR_delta(Tau, Delta);
  Extended DT = 0, TT = 0;
  if (!SecondDerivatives(Tau, Delta, Fdd, DT, TT)) {
    const Extended h = 1E-4L * Delta;
    Fdd = (PhiR_delta(Tau, Delta + h) - PhiR_delta(Tau, Delta - h)) / (2 * h);
  }
}

void THelmholtzFluid::ResidualSlopeByDelta(Extended Tau, Extended Delta, Extended& Fd, Extended& Fdd) {
  if (!(DeltaFromData() || StateIsTheDatas()) && ResidualDeltaSlope(Tau, Delta, Fd, Fdd)) return;
  Extended F;
  ResidualByDelta(Tau, Delta, F, Fd, Fdd);
}

Extended THelmholtzFluid::IsothermSlope(Extended Tau, Extended Rho) {
  Extended fd, fdd;
  const Extended d = Rho * vc;
  ResidualSlopeByDelta(Tau, d, fd, fdd);
  return 1 + 2 * d * fd + d * d * fdd;
}

bool THelmholtzFluid::SolvePhaseEquilibrium(Extended T, Extended RhoL0, Extended RhoV0, Extended& P,
                                            Extended& RhoL, Extended& RhoV) {
  // Newton steps on the two reduced densities for equal pressure,
  // J = delta (1 + delta phir_d), and equal Gibbs energy, K = phir +
  // delta phir_d + ln delta (the ideal part adds ln delta and a function of
  // T alone), each difference's slope dK/ddelta being (dJ/ddelta)/delta.
  const Extended tau = Tc / T;
  Extended dL = RhoL0 * vc, dV = RhoV0 * vc;
  auto finite = [](Extended x) { return std::isfinite(static_cast<double>(x)); };
  if (!(dV > 0) || !(dL > dV) || !finite(dL) || !finite(dV)) return false;
  bool settled = false;
  Extended JLd = 0, JVd = 0, fVd = 0, lastStep = 1;
  bool ownIdeal = OwnTerms && !StateIsTheDatas();
  if (ownIdeal) {
    // A type's own ideal part that is ln delta and a function of T alone
    // (an ideal gas's) differs between the phases by ln(dL/dV) as the
    // data's does: then the logarithms serve, without the ideal part's
    // evaluation at every step.
    const Extended cL = Phi0(tau, dL) - std::log(dL), cV = Phi0(tau, dV) - std::log(dV);
    if (finite(cL) && std::fabs(cL - cV) <= 1E-14L * (1 + std::fabs(cL))) ownIdeal = false;
  }
  // Whether the pair settled only where the steps wander (see below).
  bool noisy = false;
  PairNoisy = false;
  for (int n = 0; n < 80 && !settled; ++n) {
    Extended fL, fLd, fLdd, fV, fVdd;
    ResidualByDelta(tau, dL, fL, fLd, fLdd);
    ResidualByDelta(tau, dV, fV, fVd, fVdd);
    const Extended JL = dL * (1 + dL * fLd), JV = dV * (1 + dV * fVd);
    // The ideal part's difference between the phases is ln(dL/dV) for the
    // data's terms; a type's own ideal part is taken as it is.
    const Extended KL = fL + dL * fLd + (ownIdeal ? Phi0(tau, dL) : std::log(dL)),
                   KV = fV + dV * fVd + (ownIdeal ? Phi0(tau, dV) : std::log(dV));
    JLd = 1 + 2 * dL * fLd + dL * dL * fLdd;
    JVd = 1 + 2 * dV * fVd + dV * dV * fVdd;
    const Extended KLd = JLd / dL, KVd = JVd / dV;
    const Extended dJ = JV - JL, dK = KV - KL;
    const Extended det = JVd * KLd - JLd * KVd;
    if (!finite(dJ) || !finite(dK) || !finite(det) || det == 0) return false;
    const Extended stepL = (dK * JVd - dJ * KVd) / det, stepV = (dK * JLd - dJ * KLd) / det;
    // A step that would swap the phases or reach zero density is shortened.
    Extended g = 1;
    for (int k = 0; k < 40; ++k) {
      const Extended nL = dL + g * stepL, nV = dV + g * stepV;
      if (nV > 0 && nL > nV) break;
      g /= 2;
    }
    const Extended nL = dL + g * stepL, nV = dV + g * stepV;
    if (!(nV > 0) || !(nL > nV)) return false;
    // Settled when the step is at the rounding, or where the residuals are
    // at the noise of the terms (near Tc the steps magnify it: they stop
    // shrinking a little above it).
    const Extended r = std::max(std::fabs(nL - dL) / dL, std::fabs(nV - dV) / dV);
    settled = r <= 1E-14L || (r <= 1E-8L && r > 0.25L * lastStep);
    // Near an equation's own critical point the two conditions are nearly
    // one (det down to 1E-20): once the differences are at the rounding of
    // the terms, the steps wander at parts in 1E8 ... 1E5 and seldom shrink
    // to the 1E-8 above (whether they do within the steps allowed hung on
    // the last digits of T). After a dozen steps, a pair at that rounding
    // whose last two steps are under 1E-6 is the pair as well as the terms
    // define it.
    const bool atRounding = std::fabs(dJ) <= 5E-13L * (std::fabs(JL) + std::fabs(JV)) &&
                            std::fabs(dK) <= 5E-13L * (std::fabs(KL) + std::fabs(KV));
    if (!settled && n >= 12 && atRounding && r <= 1E-6L && lastStep <= 1E-6L) settled = true;
    // (After a dozen steps a pair settles at the rounding only by wandering
    // there: it jumps with the last digits of T.)
    noisy = settled && n >= 12 && !(r <= 1E-14L);
    if (n >= 15 && r > 1E-6L) return false;  // not converging
    lastStep = r;
    dL = nL;
    dV = nV;
  }
  if (!settled) {
    if (!(lastStep <= 1E-8L)) return false;
    noisy = true;  // the last of all the steps allowed
  }
  {
    Extended fL, fLd, fLdd, fV, fVdd;
    ResidualByDelta(tau, dL, fL, fLd, fLdd);
    ResidualByDelta(tau, dV, fV, fVd, fVdd);
    JLd = 1 + 2 * dL * fLd + dL * dL * fLdd;
    JVd = 1 + 2 * dV * fVd + dV * dV * fVdd;
  }
  // Two distinct phases, each where its isotherm rises (a stable or
  // metastable state, not the loop between the spinodals).
  if (!(dL > dV * (1 + 1E-6L)) || !(JLd > 0) || !(JVd > 0)) return false;
  RhoL = dL / vc;
  RhoV = dV / vc;
  P = RhoV * SpecificR() * T * (1 + dV * fVd);
  bool found = P > 0 && finite(P);
  // The phases are the outermost roots of the isotherm at P. Near Tc an
  // isotherm with a second, small loop on its liquid branch (xenon's
  // switched equation 0.151 K below Tc) has a pair of its own there, whose
  // "vapour" is a liquid: no root of P may lie below the vapour's density
  // or just above the liquid's.
  // (Samples a fiftieth of the vapour's density apart, and of half the
  // liquid's above it; within 0.2 % of Tc, where such a loop lies, and only
  // for an equation whose form can loop there twice.)
  if (found && T >= 0.998L * Tc && MayLoopTwiceNearTc()) {
    constexpr int M = 50, ML = 25;
    const Extended hi = P * (1 + 1E-10L), lo = P * (1 - 1E-10L);
    for (int i = 1; i < M && found; ++i)
      if (PressureTRho(T, RhoV * i / M) > hi) found = false;
    for (int i = 1; i <= ML && found; ++i)
      if (PressureTRho(T, RhoL * (1 + 0.5L * i / ML)) < lo) found = false;
  }
  PairNoisy = found && noisy;
  return found;
}

namespace {

// A root of F between Lo and Hi, F(Lo) and F(Hi) of opposite signs, by
// halving to the rounding.
template <class F>
bool HalveToRoot(F Fn, Extended Lo, Extended Hi, Extended& Root) {
  Extended flo = Fn(Lo), fhi = Fn(Hi);
  if (!std::isfinite(static_cast<double>(flo + fhi)) || !((flo < 0) != (fhi < 0))) return false;
  for (int k = 0; k < 200; ++k) {
    const Extended m = (Lo + Hi) / 2;
    if (!(m > std::min(Lo, Hi) && m < std::max(Lo, Hi))) break;
    const Extended fm = Fn(m);
    if (!std::isfinite(static_cast<double>(fm))) return false;
    if (fm == 0) {
      Lo = Hi = m;
      break;
    }
    if ((fm < 0) == (flo < 0)) {
      Lo = m;
      flo = fm;
    } else {
      Hi = m;
      fhi = fm;
    }
  }
  Root = (Lo + Hi) / 2;
  return true;
}

}  // namespace

bool THelmholtzFluid::FlattestBetween(Extended T, Extended A, Extended B, Extended& Rho) {
  // The slope's own minimum to a part in 1E10: where the slope's change
  // over a part in 1E5 of the density changes sign, by halving between
  // the samples around it (a search on difference quotients of the
  // pressure leaves the density noisy at a part in 1E5, and with it h and
  // v of such a state and the pairs that would give it back).
  const Extended tau = Tc / T;
  auto slopeAt = [&](Extended r) { return IsothermSlope(tau, r); };
  auto turn = [&](Extended r) { return slopeAt(r * (1 + 1E-5L)) - slopeAt(r * (1 - 1E-5L)); };
  Extended a = A, b = B;
  Extended ga = turn(a), gb = turn(b);
  if (!(ga < 0 && gb > 0 && std::isfinite(static_cast<double>(ga + gb)))) return false;
  for (int k = 0; k < 80 && b - a > 1E-12L * b; ++k) {
    const Extended m = (a + b) / 2, gm = turn(m);
    if (!std::isfinite(static_cast<double>(gm))) break;
    if (gm < 0) a = m;
    else b = m;
  }
  Rho = (a + b) / 2;
  return true;
}

bool THelmholtzFluid::EquilibriumFromIsotherm(Extended T, Extended& P, Extended& RhoL, Extended& RhoV,
                                              bool OneState) {
  // The isotherm from a fifth to three times the critical density: the
  // vapour's branch up to its first maximum of the pressure, the liquid's
  // from its last minimum on. Where they overlap in pressure, the Newton
  // steps start from both branches at the middle pressure of the overlap;
  // where the isotherm rises throughout (above the equation's own critical
  // point, which may lie below Tc), the two phases are one: the state where
  // the isotherm is flattest, at which the saturation line closes.
  constexpr int N = 140;
  const Extended rc = 1 / vc;
  Extended rho[N + 1], p[N + 1];
  int a = -1, b = -1;
  auto sample = [&](Extended From, Extended To) {
    for (int i = 0; i <= N; ++i) {
      rho[i] = From + (To - From) * i / N;
      p[i] = PressureTRho(T, rho[i]);
      if (!std::isfinite(static_cast<double>(p[i]))) return false;
    }
    a = b = -1;
    for (int i = 1; i < N; ++i)
      if (p[i] >= p[i - 1] && p[i] > p[i + 1]) {
        a = i;
        break;
      }
    for (int i = N - 1; i > 0; --i)
      if (p[i] <= p[i + 1] && p[i] < p[i - 1]) {
        b = i;
        break;
      }
    return true;
  };
  if (!sample(0.2L * rc, 3.0L * rc)) return false;
  if (!OneState && (a < 0 || b < 0 || b <= a)) {
    // A loop narrower than the samples' step (an equation's own loop
    // closes within millikelvins, xenon's switched one within a
    // hundredth of a kelvin): where the isotherm falls at its flattest
    // state, the samples again, a tenth of the critical density either
    // side of it, fourteen times finer.
    int flat = 0;
    for (int i = 1; i < N; ++i)
      if (p[i + 1] - p[i] < p[flat + 1] - p[flat]) flat = i;
    Extended flatRho = 0;
    if (FlattestBetween(T, rho[std::max(0, flat - 1)], rho[std::min(N, flat + 2)], flatRho) &&
        IsothermSlope(Tc / T, flatRho) < 0) {
      if (!sample(flatRho - 0.1L * rc, flatRho + 0.1L * rc)) return false;
      if (a < 0 || b < 0 || b <= a) {
        // Narrower still (toluene's own loop 40 microkelvins below its
        // critical point spans a part in 1E3 of the density): its
        // spinodals, where the slope turns positive either side of the
        // flattest state, and the Newton steps from densities beyond them
        // (near a critical point the coexisting densities lie about sqrt(3)
        // times as far from the middle as the spinodals). Without this the
        // one state of the flattest isotherm came back where the equation
        // has two phases, and only a pair solved before at a neighbouring
        // temperature found them.
        const Extended tau = Tc / T;
        auto slopeAt = [&](Extended r) { return IsothermSlope(tau, r); };
        Extended lo = flatRho, hi = flatRho, d = 1E-6L * rc;
        while (d < 0.1L * rc && !(slopeAt(flatRho - d) > 0)) d *= 2;
        lo = flatRho - d;
        d = 1E-6L * rc;
        while (d < 0.1L * rc && !(slopeAt(flatRho + d) > 0)) d *= 2;
        hi = flatRho + d;
        Extended ra = 0, rb = 0;
        if (HalveToRoot(slopeAt, lo, flatRho, ra) && HalveToRoot(slopeAt, flatRho, hi, rb) && rb > ra) {
          const Extended mid = (ra + rb) / 2, half = 1.75L * (rb - ra) / 2;
          if (SolvePhaseEquilibrium(T, mid + half, mid - half, P, RhoL, RhoV)) return true;
        }
      }
    }
  }
  if (OneState || a < 0 || b < 0 || b <= a) {
    int flat = 0;
    for (int i = 1; i < N; ++i)
      if (p[i + 1] - p[i] < p[flat + 1] - p[flat]) flat = i;
    // The flattest point between two samples.
    Extended flatRho = 0;
    const bool halved = FlattestBetween(T, rho[std::max(0, flat - 1)], rho[std::min(N, flat + 2)], flatRho);
    if (!halved) {
      // No sign change between the samples: a golden-section search on
      // the slope, to a part in 1E7 of the density.
      Extended lo = rho[std::max(0, flat - 1)], hi = rho[std::min(N, flat + 2)];
      auto slope = [&](Extended r) { return PressureTRho(T, r * (1 + 1E-7L)) - PressureTRho(T, r * (1 - 1E-7L)); };
      for (int k = 0; k < 60 && hi - lo > 1E-7L * hi; ++k) {
        const Extended m1 = lo + 0.382L * (hi - lo), m2 = lo + 0.618L * (hi - lo);
        if (slope(m1) / m1 < slope(m2) / m2) hi = m2;
        else lo = m1;
      }
      flatRho = (lo + hi) / 2;
    }
    RhoL = RhoV = flatRho;
    P = PressureTRho(T, RhoL);
    return P > 0 && std::isfinite(static_cast<double>(P));
  }
  const Extended Pg = (p[a] + std::max(p[b], Extended(0))) / 2;
  if (!(p[a] > Pg) || !(Pg > p[b])) return false;
  Extended rv = 0, rl = 0;
  for (int i = a; i > 0; --i)
    if (p[i - 1] <= Pg) {
      rv = rho[i - 1] + (rho[i] - rho[i - 1]) * (Pg - p[i - 1]) / (p[i] - p[i - 1]);
      break;
    }
  for (int i = b; i < N; ++i)
    if (p[i + 1] >= Pg) {
      rl = rho[i] + (rho[i + 1] - rho[i]) * (Pg - p[i]) / (p[i + 1] - p[i]);
      break;
    }
  if (!(rv > 0) || !(rl > rv)) return false;
  if (SolvePhaseEquilibrium(T, rl, rv, P, RhoL, RhoV)) return true;
  // Where the steps do not settle (a switched equation whose Gibbs energy
  // steps between the branches): regula falsi on the pressure between the
  // branches' ends for equal Gibbs energy, each phase's density the root of
  // its own rising branch.
  const Extended tau = Tc / T;
  auto gibbs = [&](Extended r) {
    Extended f, fd, fdd;
    const Extended d = r * vc;
    ResidualByDelta(tau, d, f, fd, fdd);
    return f + d * fd + (OwnTerms && !StateIsTheDatas() ? Phi0(tau, d) : std::log(d));
  };
  auto falsi = [](auto F, Extended lo, Extended flo, Extended hi, Extended fhi, Extended& root) {
    // F(lo) < 0 < F(hi) (Illinois).
    if (!(flo < 0) || !(fhi > 0)) return false;
    int side = 0;
    for (int k = 0; k < 80; ++k) {
      const Extended m = hi - fhi * (hi - lo) / (fhi - flo);
      if (!(m > lo && m < hi)) break;
      const Extended fm = F(m);
      if (fm == 0 || std::fabs(hi - lo) <= 1E-13L * std::fabs(m)) {
        root = m;
        return true;
      }
      if (fm < 0) {
        lo = m;
        flo = fm;
        if (side == -1) fhi /= 2;
        side = -1;
      } else {
        hi = m;
        fhi = fm;
        if (side == 1) flo /= 2;
        side = 1;
      }
      if (std::fabs(hi - lo) <= 1E-13L * std::fabs(hi)) break;
    }
    root = (lo + hi) / 2;
    return true;
  };
  auto branchRoot = [&](Extended lo, Extended plo, Extended hi, Extended phi, Extended Pt, Extended& r) {
    return falsi([&](Extended x) { return PressureTRho(T, x) - Pt; }, lo, plo - Pt, hi, phi - Pt, r);
  };
  // The branches end at the loop's spinodals (the samples' turns where
  // those are not found).
  Extended ra = rho[a], pa = p[a], rb = rho[b], pb = p[b];
  if (LoopEnds(T, rho, N, a, b, ra, rb)) {
    pa = PressureTRho(T, ra);
    pb = PressureTRho(T, rb);
  } else {
    ra = rho[a];
    rb = rho[b];
  }
  Extended vr = 0, lr = 0;
  auto G = [&](Extended Pt) {
    if (!branchRoot(rho[0], p[0], ra, pa, Pt, vr) || !branchRoot(rb, pb, rho[N], p[N], Pt, lr))
      return std::numeric_limits<Extended>::quiet_NaN();
    return gibbs(vr) - gibbs(lr);
  };
  // Below the equilibrium pressure the vapour's g lies below the liquid's,
  // above it above.
  const Extended Plo = std::max(pb, p[0]) * (1 + 1E-12L), Phi = pa * (1 - 1E-12L);
  const Extended Glo = G(Plo), Ghi = G(Phi);
  if (!std::isfinite(static_cast<double>(Glo)) || !std::isfinite(static_cast<double>(Ghi))) return false;
  // The pair of one Gibbs energy between two pressures of the overlap
  // where the difference changes sign: true where it is one (not a step of
  // g that regula falsi closed on).
  auto pairBetween = [&](Extended lo, Extended glo, Extended hi, Extended ghi) {
    Extended Pe = 0;
    if (!falsi(G, lo, glo, hi, ghi, Pe)) return false;
    const Extended g = G(Pe);
    if (!std::isfinite(static_cast<double>(g)) || !(std::fabs(g) <= 1E-10L)) return false;
    P = Pe;
    RhoL = lr;
    RhoV = vr;
    return RhoL > RhoV && P > 0;
  };
  if (Glo < 0 && Ghi > 0 && pairBetween(Plo, Glo, Phi, Ghi)) return true;
  // A switched equation's g steps inside the overlap (xenon's a few
  // hundredths of a kelvin below Tc): the pair of one Gibbs energy lies
  // between samples of the overlap where the difference rises through 0,
  // the lowest of them (as the Newton steps from the line below find it).
  constexpr int K = 48;
  Extended prevP = Plo, prevG = Glo;
  for (int k = 1; k <= K; ++k) {
    const Extended Pk = k == K ? Phi : Plo + (Phi - Plo) * k / K, Gk = k == K ? Ghi : G(Pk);
    if (!std::isfinite(static_cast<double>(Gk))) return false;
    if (prevG < 0 && Gk > 0 && pairBetween(prevP, prevG, Pk, Gk)) return true;
    prevP = Pk;
    prevG = Gk;
  }
  // One phase's g below the other's over the whole overlap: no pair of one
  // Gibbs energy; the pair of equal areas.
  return EqualAreaPair(T, rho, p, N, ra, rb, P, RhoL, RhoV);
}


bool THelmholtzFluid::LoopEnds(Extended T, const Extended* Rho, int N, int A, int B, Extended& RhoA, Extended& RhoB) {
  // The spinodals between the loop's flattest state, where the isotherm
  // falls, and the nearest sample outside the loop on either side where it
  // rises (a loop closing at its own critical point can be narrower than
  // the samples' step: A + 1 can lie past B).
  const Extended tau = Tc / T;
  auto slopeAt = [&](Extended r) { return IsothermSlope(tau, r); };
  Extended flat = 0;
  if (!FlattestBetween(T, Rho[std::max(0, A - 1)], Rho[std::min(N, B + 1)], flat)) flat = (Rho[A] + Rho[B]) / 2;
  if (!(slopeAt(flat) < 0)) return false;
  int lo = std::max(0, A - 1), hi = std::min(N, B + 1);
  while (!(slopeAt(Rho[lo]) > 0) && lo > 0) --lo;
  while (!(slopeAt(Rho[hi]) > 0) && hi < N) ++hi;
  return HalveToRoot(slopeAt, Rho[lo], flat, RhoA) && HalveToRoot(slopeAt, flat, Rho[hi], RhoB);
}

bool THelmholtzFluid::EqualAreaPair(Extended T, const Extended* Rho, const Extended* Pr, int N, Extended RhoA,
                                    Extended RhoB, Extended& P, Extended& RhoL, Extended& RhoV) {
  // Krypton's and xenon's switched equations step their Gibbs energy (not
  // their pressure) at a fixed density a little above the critical one,
  // below Tc. In the last few tenths of a kelvin the two rising branches
  // then have no state of one pressure and one Gibbs energy. The pair is
  // the one of equal areas: the work of the isotherm between the phases is
  // that of the straight line of their pressure, which the pressure alone
  // defines (a saturated state at either spinodal would have derivatives
  // without bound there).
  const Extended PA = PressureTRho(T, RhoA), PB = PressureTRho(T, RhoB);
  if (!(PA > PB) || !std::isfinite(static_cast<double>(PA + PB))) return false;
  // Each phase's density at pressure Pt: the root on its own rising branch,
  // by halving to the rounding (the branch rises throughout).
  auto branchRoot = [&](Extended Lo, Extended Hi, Extended Pt, Extended& R) {
    return HalveToRoot([&](Extended r) { return PressureTRho(T, r) - Pt; }, Lo, Hi, R);
  };
  // The area between the isotherm and the line of pressure Pt from the
  // vapour's to the liquid's density: the integral of (p - Pt) dv, in the
  // density (dv = -drho/rho^2 = -d(ln rho)/rho), by an 8-point
  // Gauss-Legendre rule on panels evenly spread in ln rho. It falls with Pt
  // at the rate vV - vL: Newton steps on Pt, kept inside the overlap.
  static const Extended gx[8] = {-0.9602898564975362316835609L, -0.7966664774136267395915539L,
                                 -0.5255324099163289858177390L, -0.1834346424956498049394761L,
                                 0.1834346424956498049394761L,  0.5255324099163289858177390L,
                                 0.7966664774136267395915539L,  0.9602898564975362316835609L};
  static const Extended gw[8] = {0.1012285362903762591525314L, 0.2223810344533744705443560L,
                                 0.3137066458778872873379622L, 0.3626837833783619829651504L,
                                 0.3626837833783619829651504L, 0.3137066458778872873379622L,
                                 0.2223810344533744705443560L, 0.1012285362903762591525314L};
  // The liquid's is the densest root: xenon's liquid branch has a second,
  // small loop of its own 0.15 K below Tc (narrower than the samples' step),
  // whose roots are no phase. The last step of the samples where the
  // pressure passes Pt, and in it the last of 256 finer steps.
  auto liquidRoot = [&](Extended Pt, Extended& R) {
    int i = N - 1;
    while (i >= 0 && Rho[i] >= RhoB && !(Pr[i] < Pt)) --i;
    if (i < 0 || Rho[i] < RhoB) return branchRoot(RhoB, Rho[N], Pt, R);
    constexpr int Fine = 256;
    Extended a = Rho[i], b = Rho[i + 1];
    for (int j = Fine - 1; j >= 0; --j) {
      const Extended r = Rho[i] + (Rho[i + 1] - Rho[i]) * j / Fine;
      if (PressureTRho(T, r) < Pt) {
        a = r;
        b = Rho[i] + (Rho[i + 1] - Rho[i]) * (j + 1) / Fine;
        break;
      }
    }
    return branchRoot(a, b, Pt, R);
  };
  Extended rv = 0, rl = 0;
  auto area = [&](Extended Pt) {
    if (!branchRoot(Rho[0], RhoA, Pt, rv) || !liquidRoot(Pt, rl))
      return std::numeric_limits<Extended>::quiet_NaN();
    constexpr int Panels = 16;
    const Extended l0 = std::log(rv), l1 = std::log(rl), hw = (l1 - l0) / (2 * Panels);
    Extended sum = 0;
    for (int k = 0; k < Panels; ++k) {
      const Extended mid = l0 + (2 * k + 1) * hw;
      for (int j = 0; j < 8; ++j) {
        const Extended r = std::exp(mid + gx[j] * hw);
        sum += gw[j] * (PressureTRho(T, r) - Pt) / r;
      }
    }
    return sum * hw;
  };
  Extended lo = std::max(PB, Pr[0]), hi = std::min(PA, Pr[N]);
  if (!(hi > lo)) return false;
  lo += 1E-12L * (hi - lo);
  hi -= 1E-12L * (hi - lo);
  Extended Pt = (lo + hi) / 2;
  bool settled = false;
  for (int k = 0; k < 100 && !settled; ++k) {
    const Extended A = area(Pt);
    if (!std::isfinite(static_cast<double>(A))) return false;
    if (A == 0) break;
    if (A > 0) lo = Pt;
    else hi = Pt;
    Extended next = Pt + A / (1 / rv - 1 / rl);
    if (!(next > lo && next < hi)) next = (lo + hi) / 2;
    settled = std::fabs(next - Pt) <= 1E-15L * Pt || hi - lo <= 1E-15L * hi;
    Pt = next;
  }
  if (!std::isfinite(static_cast<double>(area(Pt)))) return false;
  P = Pt;
  RhoL = rl;
  RhoV = rv;
  return RhoL > RhoV * (1 + 1E-6L) && P > 0;
}

bool THelmholtzFluid::EquilibriumSearch(Extended T, Extended& P, Extended& RhoL, Extended& RhoV) {
  const int32_t pending = Run.ErrorCode;
  // The saturated densities of the nearest temperature already solved (a
  // search tries temperatures close together: two or three steps from
  // there; not near Tc, where an equation with two loops on an isotherm
  // has a second pair), else those between the two points of the fluid
  // type's saturation table around T, else the ancillary densities, as the
  // first guess. The table, each point found from its neighbour, takes a
  // saturation near Tc in one search where the steps toward Tc from the
  // ancillaries took dozens.
  bool found = false;
  const TEquilibriumMemo* near = nullptr;
  for (const TEquilibriumMemo& e : EquilibriumMemo)
    if (e.Found && e.RhoL > e.RhoV && e.T > 0 && e.T < 0.9L * Tc && T < 0.9L * Tc &&
        std::fabs(e.T - T) <= 0.01L * Tc && (!near || std::fabs(e.T - T) < std::fabs(near->T - T)))
      near = &e;
  if (near) found = SolvePhaseEquilibrium(T, near->RhoL, near->RhoV, P, RhoL, RhoV);
  // From the known end of the equation's own line on there are no two
  // distinct phases: the table's steps would settle on none.
  const int own = OwnTerms ? 1 : 0;
  const Extended end = Data->DistinctPhasesTop[own];
  const bool closed = end > 0 && T >= end;
  if (!found && !closed) found = EquilibriumFromTable(T, P, RhoL, RhoV);
  // Below the known end the table's start alone: a start from a pair
  // solved before would make the answer hang on what was asked before (the
  // steps settle on a pair from one start and on none from another within
  // microkelvins of the end).
  if (!found && T >= 0.9L * Tc && (closed || !(end > 0))) found = EquilibriumNearSolved(T, P, RhoL, RhoV);
  // Past the end, without a one state nearby: the flattest state of the
  // isotherm at once, not the steps toward T that would find no pair. So
  // too beyond the table's last point toward Tc (its points go on until
  // they fail) and where its points settled only at the rounding of the
  // terms: where the table's start settles on no pair there, the
  // isotherm, and the steps from its branches where it has a loop.
  const auto& above = Data->SaturationAbove[own];
  const Extended noisyFrom = Data->SaturationNoisyFrom[own];
  const bool pastTable = end > 0 && !above.empty() && (T > above.back().T || (noisyFrom > 0 && T >= noisyFrom));
  if (!found) {
    if (closed || pastTable) found = EquilibriumFromIsotherm(T, P, RhoL, RhoV, closed);
    else found = ColdEquilibrium(T, P, RhoL, RhoV);
  }
  Run.ErrorCode = pending;
  return found;
}

bool THelmholtzFluid::EquilibriumNearSolved(Extended T, Extended& P, Extended& RhoL, Extended& RhoV) {
  // Close to Tc, where the table's start fails (the equation's own line
  // ends short of Tc, or its Newton steps settle slowly there), the search
  // from scratch scans whole isotherms, dozens of solves per temperature. A
  // flash tries temperatures close together: the nearest one already solved
  // gives the start instead. Two distinct phases there: the Newton steps
  // from its densities (near the critical point an isotherm has one loop,
  // and its one pair is found). One state there (the line has closed below
  // T, and it stays closed above): the flattest state of T's isotherm,
  // near that state's density.
  const TEquilibriumMemo *two = nullptr, *one = nullptr;
  // Above the known end of the line (no two distinct phases from there
  // on) a one state found on either side serves.
  const Extended end = Data->DistinctPhasesTop[OwnTerms ? 1 : 0];
  const bool closed = end > 0 && T >= end;
  for (const TEquilibriumMemo& e : EquilibriumMemo) {
    if (!e.Found || !(e.T >= 0.9L * Tc) || !(e.T < Tc) || e.T == T || !(std::fabs(e.T - T) <= 1E-3L * Tc)) continue;
    if (e.RhoL > e.RhoV * (1 + 1E-6L)) {
      if (!two || std::fabs(e.T - T) < std::fabs(two->T - T)) two = &e;
    } else if (e.RhoL == e.RhoV && (e.T < T || (closed && e.T >= end)) && e.RhoL > 0) {
      if (!one || std::fabs(e.T - T) < std::fabs(one->T - T)) one = &e;
    }
  }
  if (two && !closed && SolvePhaseEquilibrium(T, two->RhoL, two->RhoV, P, RhoL, RhoV)) return true;
  if (!one) return false;
  // The flattest state as the search from scratch finds it: between the
  // samples of the isotherm around its flattest step (the same samples,
  // those near the neighbour's density), by the same halving; the slope
  // is flat there to its noise, and other samples would give another
  // density within it.
  constexpr int N = 140;
  const Extended rc = 1 / vc;
  auto rhoAt = [&](int i) { return rc * (0.2L + 2.8L * i / N); };
  const int centre = static_cast<int>(std::lround(static_cast<double>((one->RhoL / rc - 0.2L) * N / 2.8L)));
  const int lo = std::max(0, centre - 4), hi = std::min(N, centre + 4);
  if (!(hi - lo >= 4)) return false;
  Extended p[N + 1];
  for (int i = lo; i <= hi; ++i) {
    p[i] = PressureTRho(T, rhoAt(i));
    if (!std::isfinite(static_cast<double>(p[i]))) return false;
  }
  int flatStep = lo;
  for (int i = lo + 1; i < hi; ++i)
    if (p[i + 1] - p[i] < p[flatStep + 1] - p[flatStep]) flatStep = i;
  // The flattest step inside the samples taken, not at their edge.
  if (flatStep == lo && lo > 0) return false;
  if (flatStep == hi - 1 && hi < N) return false;
  Extended flat = 0;
  if (!FlattestBetween(T, rhoAt(std::max(0, flatStep - 1)), rhoAt(std::min(N, flatStep + 2)), flat)) return false;
  const Extended pf = PressureTRho(T, flat);
  if (!(pf > 0) || !std::isfinite(static_cast<double>(pf))) return false;
  P = pf;
  RhoL = RhoV = flat;
  return true;
}

bool THelmholtzFluid::ColdEquilibrium(Extended T, Extended& P, Extended& RhoL, Extended& RhoV) {
  bool found = false;
  if (T >= 0.9L * Tc) {
    // Above the equation's own critical point (a little below Tc for some
    // equations) the isotherm rises at every density: no two phases have
    // one pressure, and the steps below, dozens of solves each, cannot
    // find any. The saturation line has closed there: the flattest state.
    // The isotherm's least slope dp/drho (in units of R T): the least of
    // samples from a fifth to three times the critical density, then a
    // golden-section search between the samples beside it (a loop just
    // below the equation's critical point is narrower than the samples).
    const Extended tau = Tc / T, rc = 1 / vc;
    auto slopeAt = [&](Extended r) { return IsothermSlope(tau, r); };
    constexpr int N = 140;
    auto rhoAt = [&](int i) { return rc * (0.2L + 2.8L * i / N); };
    int least = 0;
    Extended leastSlope = slopeAt(rhoAt(0));
    bool finite = std::isfinite(static_cast<double>(leastSlope));
    for (int i = 1; i <= N && finite; ++i) {
      const Extended g = slopeAt(rhoAt(i));
      finite = std::isfinite(static_cast<double>(g));
      if (g < leastSlope) {
        leastSlope = g;
        least = i;
      }
    }
    if (finite && leastSlope > 0) {
      Extended lo = rhoAt(std::max(0, least - 1)), hi = rhoAt(std::min(N, least + 1));
      for (int k = 0; k < 60 && hi - lo > 1E-12L * hi && leastSlope > 0; ++k) {
        const Extended m1 = lo + 0.382L * (hi - lo), m2 = lo + 0.618L * (hi - lo);
        const Extended g1 = slopeAt(m1), g2 = slopeAt(m2);
        if (!std::isfinite(static_cast<double>(g1 + g2))) {
          finite = false;
          break;
        }
        leastSlope = std::min(leastSlope, std::min(g1, g2));
        if (g1 < g2) hi = m2;
        else lo = m1;
      }
      if (finite && leastSlope > 0) return EquilibriumFromIsotherm(T, P, RhoL, RhoV);
    }
  }
  found = SolvePhaseEquilibrium(T, rho_satLiq(T), rho_satVap(T), P, RhoL, RhoV);
  if (!found && T >= 0.9L * Tc) {
    // Near the critical point the ancillaries may lie on the wrong side of
    // the equation's loop: from a temperature farther from Tc where they
    // serve, toward T, in steps that shorten the distance to Tc by a fifth,
    // the densities scaled about their mean as the coexistence curve
    // narrows (with the power 1/3).
    const Extended dist = Tc - T;
    int k = 1;
    Extended pl = 0, rl = 0, rv = 0;
    bool start = false;
    for (; k <= 24; ++k) {
      const Extended Ts = Tc - dist * std::ldexp(1.0L, k);
      if (Ts < 0.5L * TMin || Ts <= 0) break;
      if (SolvePhaseEquilibrium(Ts, rho_satLiq(Ts), rho_satVap(Ts), pl, rl, rv)) {
        start = true;
        break;
      }
    }
    if (start) {
      // Steps of a fifth of the distance: the coexisting densities move as
      // the cube root of the distance to the critical point.
      Extended D = dist * std::ldexp(1.0L, k);
      bool ok = true;
      while (ok && D > dist) {
        const Extended next = std::max(dist, 0.8L * D), shrink = std::cbrt(next / D);
        const Extended mid = (rl + rv) / 2, half = (rl - rv) / 2 * shrink;
        ok = SolvePhaseEquilibrium(next == dist ? T : Tc - next, mid + half, mid - half, pl, rl, rv);
        D = next;
      }
      if (ok) {
        found = true;
        P = pl;
        RhoL = rl;
        RhoV = rv;
      }
    }
  }
  if (!found && T >= 0.9L * Tc) found = EquilibriumFromIsotherm(T, P, RhoL, RhoV);
  return found;
}

namespace {
// The saturation table's anchor (a fraction of Tc), its steps below it (a
// fraction of Tc) and the factor of the distance to Tc from one point
// above it to the next; the closest point lies 1E-9 Tc from Tc.
constexpr Extended TableAnchor = 0.9L, TableStep = 0.02L, TableShrink = 0.8L, TableClosest = 1E-9L;
}  // namespace

void THelmholtzFluid::BuildSaturationTable(int Half) {
  const int own = OwnTerms ? 1 : 0;
  Data->SaturationBuilt[own][Half] = 1;
  auto& nodes = Half == 0 ? Data->SaturationBelow[own] : Data->SaturationAbove[own];
  nodes.clear();
  if (Half == 1) Data->SaturationNoisyFrom[own] = -1;
  const int32_t pending = Run.ErrorCode;
  const int32_t trials = TrialsLeft;
  TrialsLeft = -1;  // a pure function of the data: no solve's bound applies
  const Extended Ta = TableAnchor * Tc;
  Extended P = 0, rl = 0, rv = 0;
  if (Half == 0) {
    Data->SaturationBelowNext[own] = 1;
    Data->SaturationBelowDone[own] = true;
  }
  if (Ta >= TMin && ColdEquilibrium(Ta, P, rl, rv)) {
    nodes.push_back({Ta, rl, rv});
    if (Half == 0) {
      // The steps down: as far as a search asks (ExtendSaturationBelow).
      Data->SaturationBelowDone[own] = false;
    } else {
      // Toward Tc: the coexisting densities about their mean as the cube
      // root of the distance to the critical point.
      // Where the equation's own line ends short of Tc (its critical point
      // lies below Tc) the steps shorten, so that the table reaches close
      // to that end.
      Extended D = Tc - Ta, factor = TableShrink;
      while (factor * D >= TableClosest * Tc) {
        const Extended next = factor * D, shrink = std::cbrt(next / D);
        const THelmholtzData::TSaturationNode a = nodes.back();
        const Extended mid = (a.RhoL + a.RhoV) / 2, half = (a.RhoL - a.RhoV) / 2 * shrink;
        if (!SolvePhaseEquilibrium(Tc - next, mid + half, mid - half, P, rl, rv)) {
          factor = 1 - (1 - factor) / 4;
          if (factor > 0.999L) break;
          continue;
        }
        if (PairNoisy && Data->SaturationNoisyFrom[own] < 0) Data->SaturationNoisyFrom[own] = Tc - next;
        THelmholtzData::TSaturationNode b{Tc - next, rl, rv};
        // A liquid far from the one its neighbour's pair leads to, beside a
        // vapour close to its own, lies on another branch of the isotherm:
        // an equation with two loops on its liquid side (deuterium's, a
        // kelvin below Tc) has two pairs there with nearly one vapour. The
        // line is the stable one of them, so the table splits where the two
        // have one Gibbs energy. (Where a line closes short of Tc both
        // densities leave their starts alike.)
        if (std::fabs(rl - (mid + half)) > 0.25L * half && std::fabs(rv - (mid - half)) < 0.1L * half)
          SplitAtStablePair(nodes, b);
        nodes.push_back(b);
        D = next;
      }
    }
  }
  TrialsLeft = trials;
  Run.ErrorCode = pending;
}

void THelmholtzFluid::ExtendSaturationBelow(Extended Tq) {
  const int own = OwnTerms ? 1 : 0;
  if (!Data->SaturationBuilt[own][0]) BuildSaturationTable(0);
  auto& nodes = Data->SaturationBelow[own];
  bool& done = Data->SaturationBelowDone[own];
  int& k = Data->SaturationBelowNext[own];
  const Extended Ta = TableAnchor * Tc;
  // The points down to the one at or below Tq, and the one after it (each
  // point is found from the two before it, so the table grows as it would
  // have in one go).
  auto enough = [&] {
    if (nodes.empty() || Tq >= Ta) return true;
    const Extended i = std::floor((Ta - Tq) / (TableStep * Tc));
    return static_cast<Extended>(nodes.size()) >= i + 2;
  };
  if (done || enough()) return;
  const int32_t pending = Run.ErrorCode;
  const int32_t trials = TrialsLeft;
  TrialsLeft = -1;  // a pure function of the data: no solve's bound applies
  Extended P = 0, rl = 0, rv = 0;
  // Down to the lowest temperature: the liquid's density straight on,
  // the vapour's as ln rho along 1/T (the Clausius-Clapeyron line).
  for (; !done && !enough(); ++k) {
    if (k >= 1000) {
      done = true;
      break;
    }
    Extended T = Ta - k * TableStep * Tc;
    const bool last = T <= TMin;
    if (last) T = TMin;
    const auto& a = nodes.back();
    Extended l0 = a.RhoL, v0 = a.RhoV;
    if (nodes.size() >= 2) {
      const auto& b = nodes[nodes.size() - 2];
      l0 = a.RhoL + (a.RhoL - b.RhoL) * (T - a.T) / (a.T - b.T);
      v0 = a.RhoV * std::exp((std::log(a.RhoV / b.RhoV)) * (1 / T - 1 / a.T) / (1 / a.T - 1 / b.T));
    }
    if (!SolvePhaseEquilibrium(T, l0, v0, P, rl, rv) &&
        !SolvePhaseEquilibrium(T, rho_satLiq(T), rho_satVap(T), P, rl, rv)) {
      done = true;
      break;
    }
    nodes.push_back({T, rl, rv});
    if (last) done = true;
  }
  TrialsLeft = trials;
  Run.ErrorCode = pending;
}

void THelmholtzFluid::SplitAtStablePair(std::vector<THelmholtzData::TSaturationNode>& Nodes,
                                        THelmholtzData::TSaturationNode& B) {
  using TNode = THelmholtzData::TSaturationNode;
  const TNode A = Nodes.back();
  // Each branch's pair at T from its own point nearest to T, the half
  // difference scaled by the cube root of the distance to Tc; a pair whose
  // liquid lies far from that start has left the branch.
  std::vector<TNode> onA{A}, onB{B};
  auto solveOn = [&](std::vector<TNode>& pts, Extended T, TNode& out) {
    size_t n = 0;
    for (size_t i = 1; i < pts.size(); ++i)
      if (std::fabs(pts[i].T - T) < std::fabs(pts[n].T - T)) n = i;
    const TNode q = pts[n];
    const Extended m = (q.RhoL + q.RhoV) / 2, h = (q.RhoL - q.RhoV) / 2 * std::cbrt((Tc - T) / (Tc - q.T));
    Extended P = 0, rl = 0, rv = 0;
    if (!SolvePhaseEquilibrium(T, m + h, m - h, P, rl, rv) || std::fabs(rl - (m + h)) > 0.25L * h) return false;
    out = TNode{T, rl, rv};
    pts.push_back(out);
    return true;
  };
  // A pair's Gibbs energy (its vapour's) in units of R T, but for a
  // function of T alone.
  auto gibbs = [&](const TNode& n) {
    Extended f, fd, fdd;
    const Extended d = n.RhoV * vc;
    ResidualByDelta(Tc / n.T, d, f, fd, fdd);
    return f + d * fd + std::log(d);
  };
  // At T: each pair that is found, and the difference of their Gibbs
  // energies where both are (else NaN); false where neither is found.
  TNode a, b;
  bool hasA = false, hasB = false;
  Extended diff = 0;
  auto at = [&](Extended T) {
    hasA = solveOn(onA, T, a);
    hasB = solveOn(onB, T, b);
    diff = hasA && hasB ? gibbs(a) - gibbs(b) : std::numeric_limits<Extended>::quiet_NaN();
    return hasA || hasB;
  };
  auto aIsStable = [&] { return hasA && (!hasB || diff <= 0); };
  if (at(B.T) && aIsStable()) {
    // A's pair goes on and is the stable one there: it is the line.
    B = a;
    return;
  }
  const Extended dB = diff;
  if (!at(A.T) || !aIsStable()) return;
  // The temperature where B's pair becomes the stable one: halving while
  // one end lacks a pair, then regula falsi (Illinois) on the difference.
  Extended lo = A.T, hi = B.T, dlo = diff, dhi = dB, m = hi;
  int side = 0;
  for (int k = 0; k < 100; ++k) {
    const bool both = std::isfinite(static_cast<double>(dlo)) && std::isfinite(static_cast<double>(dhi));
    m = both ? hi - dhi * (hi - lo) / (dhi - dlo) : (lo + hi) / 2;
    if (!(m > lo && m < hi)) m = (lo + hi) / 2;
    if (!at(m)) return;
    if (hasA && hasB && std::fabs(diff) <= 1E-14L) break;
    if (aIsStable()) {
      lo = m;
      dlo = diff;
      if (side == -1) dhi /= 2;
      side = -1;
    } else {
      hi = m;
      dhi = diff;
      if (side == 1) dlo /= 2;
      side = 1;
    }
    if (hi - lo <= 1E-12L * Tc) {
      m = hi;
      at(m);
      break;
    }
  }
  // Both pairs at that temperature: the points below it lead to A's, those
  // from it on to B's.
  if (hasA && hasB && m < B.T && std::fabs(a.RhoL - b.RhoL) > 0.25L * (b.RhoL - b.RhoV) / 2) {
    Nodes.push_back(a);
    Nodes.push_back(b);
  }
}

Extended THelmholtzFluid::EquilibriumLineTop() {
  if (!DataOK || IsPseudoPure) return Tc;
  // The search can also settle on one density for both phases short of
  // Tc (its trivial solution past the equation's own critical point), a
  // wet state then being that one state: halving from 0.99 Tc, as for the
  // top of the search, on the equilibria the saturated states use, to
  // about a microkelvin (a line can end a millikelvin below Tc).
  Extended& top = Data->DistinctPhasesTop[OwnTerms ? 1 : 0];
  if (top < 0) {
    const int32_t pending = Run.ErrorCode;
    const int32_t trials = TrialsLeft;
    TrialsLeft = -1;
    // Two distinct phases at T; each pair found is kept for the guess of
    // the end below.
    struct TPair {
      Extended T, Gap;
    };
    std::vector<TPair> pairs;
    auto two = [&](Extended T) {
      Extended P = 0, rl = 0, rv = 0;
      const bool found = PhaseEquilibrium(T, P, rl, rv) && rl > rv * (1 + 1E-6L);
      if (found) pairs.push_back({T, rl - rv});
      return found;
    };
    Extended lo = 0.99L * Tc, hi = Tc;
    if (!two(lo)) hi = lo;
    else {
      // The end lies above the saturation table's last point toward Tc
      // (its steps shorten toward the end) where that point has two
      // phases, and not above the temperature from which the search finds
      // no equilibrium: the halving starts between them.
      const int own = OwnTerms ? 1 : 0;
      if (!Data->SaturationBuilt[own][1]) BuildSaturationTable(1);
      const auto& nodes = Data->SaturationAbove[own];
      pairs.clear();
      if (!nodes.empty() && nodes.back().T > lo && nodes.back().T < Tc && two(nodes.back().T)) {
        lo = nodes.back().T;
        for (size_t i = nodes.size() - 1; i-- > 0 && i + 3 >= nodes.size();)
          pairs.insert(pairs.begin(), {nodes[i].T, nodes[i].RhoL - nodes[i].RhoV});
      }
      const Extended end = Data->EquilibriumTop[own];
      if (end > lo && end < hi) hi = end;
      // The halving's answers where T is known to have two phases (at or
      // below the highest such T tried) or none (at or above the lowest
      // such), and the halving's end.
      Extended below = lo, above = hi;
      auto halve = [&](bool tryUnknown, Extended guess, Extended& a, Extended& b) {
        a = lo;
        b = hi;
        for (int k = 0; k < 32 && b - a > 1E-12L * Tc; ++k) {
          const Extended mid = (a + b) / 2;
          bool has = false;
          if (mid <= below) has = true;
          else if (mid >= above) has = false;
          else if (!tryUnknown) has = mid < guess;
          else if ((has = two(mid))) below = mid;
          else above = mid;
          (has ? a : b) = mid;
        }
      };
      // Where the search finds no equilibrium at all above the end (a
      // switched equation whose pair meets its spinodal there), a test
      // above the end costs the search from scratch over whole isotherms,
      // one below it a few Newton steps from the table, and its answers do
      // not hang on the starts tried before: the halving's last interval
      // is guessed first, from below, and only the temperatures that
      // decide it are tried. T is a parabola in the density gap about the
      // end: its vertex through the last three pairs found, approached
      // halfway from the highest T with two phases (a test there is cheap,
      // one past the end dear); without such a vertex, an eighth of the
      // way to the lowest T without. (Where the line
      // closes at the equation's own critical point the search returns one
      // state above it, and whether its Newton steps settle just below
      // hangs on the starts tried before: the plain halving stands there.)
      const bool noneAbove = end > lo && end < Tc;
      for (int n = 0; n < 40 && noneAbove; ++n) {
        Extended guess = below + (above - below) / 8;
        if (pairs.size() >= 3) {
          const TPair &p1 = pairs[pairs.size() - 3], &p2 = pairs[pairs.size() - 2], &p3 = pairs.back();
          const Extended s12 = (p2.T - p1.T) / (p2.Gap - p1.Gap), s23 = (p3.T - p2.T) / (p3.Gap - p2.Gap);
          const Extended a = (s23 - s12) / (p3.Gap - p1.Gap), b = s12 - a * (p1.Gap + p2.Gap);
          const Extended vertex = p1.T - a * p1.Gap * p1.Gap - b * p1.Gap - b * b / (4 * a);
          if (a < 0 && vertex > below && vertex < above && std::isfinite(static_cast<double>(vertex)))
            guess = below + 0.5L * (vertex - below);
        }
        Extended a = lo, b = hi;
        halve(false, guess, a, b);
        if (a > below) {
          if (two(a)) below = a;
          else above = a;
        } else if (b < above) {
          if (two(b)) below = b;
          else above = b;
        } else
          break;
      }
      halve(true, 0, lo, hi);
    }
    top = hi;
    TrialsLeft = trials;
    Run.ErrorCode = pending;
  }
  return std::min(top, Tc);
}

void THelmholtzFluid::SearchLineEnds() {
  if (!DataOK) return;
  const int own = OwnTerms ? 1 : 0;
  Data->EquilibriumTop[own] = Data->DistinctPhasesTop[own] = Data->LineTopPressure[own] = -1;
  // In the order a first call meets them: the top of the search (at the
  // first phase equilibrium asked for), then the line's end and its
  // pressure.
  const int32_t pending = Run.ErrorCode;
  Extended P = 0, rl = 0, rv = 0;
  ForgetMemos();
  PhaseEquilibrium(0.99L * Tc, P, rl, rv);
  ForgetMemos();
  EquilibriumLineTop();
  ForgetMemos();
  DomeTopPressure();
  ForgetMemos();
  Run.ErrorCode = pending;
}

Extended THelmholtzFluid::DomeTopPressure() {
  if (!DataOK) return Pc;
  // The pseudo-pure fluid's bubble and dew lines up to Tc, whose highest
  // pressure can lie a little below Tc (air's bubble line).
  if (IsPseudoPure) {
    const int32_t pending = Run.ErrorCode;
    Extended top = Pc;
    for (int side = 0; side <= 1; ++side) {
      auto P = [&](Extended T) { return SatPressure(T, side); };
      Extended lo = 0.99L * Tc, hi = Tc;
      for (int k = 0; k < 60 && hi - lo > 1E-12L * Tc; ++k) {
        const Extended m1 = lo + 0.382L * (hi - lo), m2 = lo + 0.618L * (hi - lo);
        if (P(m1) < P(m2)) lo = m1;
        else hi = m2;
      }
      for (Extended T : {lo, hi, Tc}) {
        const Extended p = P(T);
        if (std::isfinite(static_cast<double>(p))) top = std::max(top, p);
      }
    }
    Run.ErrorCode = pending;
    return top;
  }
  Extended& known = Data->LineTopPressure[OwnTerms ? 1 : 0];
  if (known < 0) {
    const int32_t pending = Run.ErrorCode;
    const int32_t trials = TrialsLeft;
    TrialsLeft = -1;
    const int own = OwnTerms ? 1 : 0;
    if (!Data->SaturationBuilt[own][1]) BuildSaturationTable(1);
    Extended top = Pc;
    const auto& nodes = Data->SaturationAbove[own];
    if (!nodes.empty()) {
      const auto& a = nodes.back();
      top = std::max(top, PressureTRho(a.T, a.RhoV));
    }
    // The line rises with T to its top, the temperature from which the
    // search finds no saturation (beyond its own critical point, below Tc,
    // the two phases found are one state): its pressure just below there.
    Extended P = 0, rl = 0, rv = 0;
    PhaseEquilibrium(0.99L * Tc, P, rl, rv);  // learns the top
    const Extended Ttop = std::min(Data->EquilibriumTop[own] > 0 ? Data->EquilibriumTop[own] : Tc, Tc);
    for (int k = 0; k < 40; ++k) {
      const Extended T = Ttop - 1E-9L * Tc * std::ldexp(1.0L, k);
      if (!(T > TableAnchor * Tc)) break;
      if (PhaseEquilibrium(T, P, rl, rv)) {
        top = std::max(top, P);
        break;
      }
    }
    known = std::isfinite(static_cast<double>(top)) ? top : Pc;
    TrialsLeft = trials;
    Run.ErrorCode = pending;
  }
  // The line goes on to Tc (past the equation's own critical point as the
  // flattest state of each isotherm), where its pressure can lie above both.
  Extended P = 0, rl = 0, rv = 0;
  const int32_t pending = Run.ErrorCode;
  const bool atTc = PhaseEquilibrium(Tc, P, rl, rv);
  Run.ErrorCode = pending;
  if (atTc && std::isfinite(static_cast<double>(P)) && P > known) return P;
  return known;
}

bool THelmholtzFluid::EquilibriumFromTable(Extended T, Extended& P, Extended& RhoL, Extended& RhoV) {
  if (!DataOK || !(T < Tc) || !(T >= TMin)) return false;
  const int own = OwnTerms ? 1 : 0;
  const Extended Ta = TableAnchor * Tc;
  const int half = T >= Ta ? 1 : 0;
  if (!Data->SaturationBuilt[own][half]) BuildSaturationTable(half);
  if (half == 0) ExtendSaturationBelow(T);
  const auto& nodes = half == 0 ? Data->SaturationBelow[own] : Data->SaturationAbove[own];
  if (nodes.empty()) return false;
  Extended l0 = 0, v0 = 0;
  if (half == 0) {
    // Between the points of the steps around T.
    size_t i = static_cast<size_t>(std::floor((Ta - T) / (TableStep * Tc)));
    if (i + 1 >= nodes.size()) {
      if (!(nodes.size() >= 2 && T >= nodes.back().T)) return false;
      i = nodes.size() - 2;
    }
    const auto &a = nodes[i], &b = nodes[i + 1];
    if (!(a.T >= T && T >= b.T)) return false;
    l0 = b.RhoL + (a.RhoL - b.RhoL) * (T - b.T) / (a.T - b.T);
    v0 = b.RhoV * std::exp(std::log(a.RhoV / b.RhoV) * (1 / T - 1 / b.T) / (1 / a.T - 1 / b.T));
  } else {
    // Between the points of the distances around Tc - T: the mean of the
    // densities straight on in the distance, their half difference as a
    // power of it; beyond the closest point, its half difference shrunk
    // by the cube root. (Where the stable pair passes to another branch of
    // the liquid the table holds both pairs at that temperature, so the two
    // points around T lie on one branch.)
    const Extended dist = Tc - T;
    const auto above = std::upper_bound(nodes.begin(), nodes.end(), T,
                                        [](Extended t, const THelmholtzData::TSaturationNode& n) { return t < n.T; });
    if (above == nodes.begin()) return false;
    if (above == nodes.end()) {
      const auto& a = nodes.back();
      const Extended mid = (a.RhoL + a.RhoV) / 2, h = (a.RhoL - a.RhoV) / 2 * std::cbrt(dist / (Tc - a.T));
      l0 = mid + h;
      v0 = mid - h;
    } else {
      const auto &a = *(above - 1), &b = *above;
      const Extended Da = Tc - a.T, Db = Tc - b.T;
      const Extended w = (dist - Db) / (Da - Db);
      const Extended ma = (a.RhoL + a.RhoV) / 2, mb = (b.RhoL + b.RhoV) / 2;
      const Extended ha = (a.RhoL - a.RhoV) / 2, hb = (b.RhoL - b.RhoV) / 2;
      const Extended mid = mb + w * (ma - mb);
      const Extended h = hb * std::exp(std::log(ha / hb) * std::log(dist / Db) / std::log(Da / Db));
      l0 = mid + h;
      v0 = mid - h;
    }
  }
  return SolvePhaseEquilibrium(T, l0, v0, P, RhoL, RhoV);
}

bool THelmholtzFluid::CriticalTemperatureEquilibrium(Extended& P, Extended& RhoL, Extended& RhoV) {
  // The line at Tc is the limit of the line below it: from the pair a part
  // in 1E9 of Tc below, the pair at Tc itself where the equation still has
  // two phases there (its own critical point above Tc), else the flattest
  // state of the Tc isotherm (the line has closed at or below Tc).
  const Extended Tb = Tc * (1 - 1E-9L);
  Extended Pb = 0, lb = 0, vb = 0;
  if (!(Tb >= TMin) || !PhaseEquilibrium(Tb, Pb, lb, vb)) return false;
  // A state at Tc of the line below: its pressure within a part in 1E5 of
  // the pair's a part in 1E9 of Tc below (not a pair of another loop of
  // the isotherm), its densities within a per cent.
  auto continues = [&] {
    return std::fabs(P / Pb - 1) <= 1E-5L && std::fabs(RhoL / lb - 1) <= 0.01L && std::fabs(RhoV / vb - 1) <= 0.01L;
  };
  if (lb > vb * (1 + 1E-6L)) {
    if (SolvePhaseEquilibrium(Tc, lb, vb, P, RhoL, RhoV) && continues()) return true;
    // Within a part in 1E8 of the equation's own critical point the Newton
    // steps from there need not settle: the search from the isotherm.
    if (EquilibriumFromIsotherm(Tc, P, RhoL, RhoV) && RhoL > RhoV * (1 + 1E-6L) && continues()) return true;
  }
  if (EquilibriumFromIsotherm(Tc, P, RhoL, RhoV, true) && std::fabs(P / Pb - 1) <= 1E-5L) return true;
  // Nothing of its own at Tc: the line's last point below it.
  P = Pb;
  RhoL = lb;
  RhoV = vb;
  return true;
}

bool THelmholtzFluid::PhaseEquilibrium(Extended T, Extended& P, Extended& RhoL, Extended& RhoV) {
  // Below the fluid's range (where a search may look, and the ancillaries
  // give no guess worth the steps) the ancillary line stands.
  LastPairNoisy = false;
  if (!DataOK || !(T >= TMin) || !(T <= Tc)) return false;
  for (const TEquilibriumMemo& e : EquilibriumMemo)
    if (e.T == T) {
      P = e.P;
      RhoL = e.RhoL;
      RhoV = e.RhoV;
      LastPairNoisy = e.Noisy;
      return e.Found;
    }
  // Within 1 % of Tc an equation may have no two phases of one Gibbs energy
  // (its own critical point below Tc is met by the closed line, but a
  // switched equation's Gibbs energy can step between the branches): the
  // temperature from which the search finds none is found once per fluid
  // type, by halving from 0.99 Tc, before the first temperature is
  // answered, so that each answer is the same whatever came before.
  Extended& top = Data->EquilibriumTop[OwnTerms ? 1 : 0];
  if (top < 0) {
    const int32_t pending = Run.ErrorCode;
    Extended p, rl, rv, lo = 0.99L * Tc, hi = Tc;
    // Ten halvings; where the search finds none short of Tc (a switched
    // equation whose pair meets its spinodal there) they go on to a part in
    // 1E12: each temperature between that end and the coarse step would be
    // searched in vain, over whole isotherms, at every call (a saturation
    // temperature's steps press against the end a dozen times when the
    // pressure lies above the line's top).
    if (!EquilibriumSearch(lo, p, rl, rv)) hi = lo;
    else
      for (int k = 0; k < 50 && (k < 10 || (hi < Tc && hi - lo > 1E-12L * Tc)); ++k) {
        const Extended mid = (lo + hi) / 2;
        if (EquilibriumSearch(mid, p, rl, rv)) lo = mid;
        else hi = mid;
      }
    top = hi;
    Run.ErrorCode = pending;
  }
  PairNoisy = false;
  const int32_t pending = Run.ErrorCode;
  const bool found = T < Tc ? (top < 0 || T < top) && EquilibriumSearch(T, P, RhoL, RhoV)
                            : CriticalTemperatureEquilibrium(P, RhoL, RhoV);
  Run.ErrorCode = pending;
  LastPairNoisy = found && PairNoisy && RhoL > RhoV;
  EquilibriumMemo[EquilibriumMemoNext] = TEquilibriumMemo{T, P, RhoL, RhoV, found, LastPairNoisy};
  EquilibriumMemoNext = (EquilibriumMemoNext + 1) % 64;
  return found;
}

}  // namespace kov
