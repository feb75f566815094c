#include "properties/MHStateSolver.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>
#include <algorithm>

#include "core/CheckedMath.h"
#include "core/FluidTable.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "core/MessageNumbers.h"
#include "properties/GoldenSection.h"
#include "properties/MHEquation.h"
#include "properties/PropertyState.h"
#include "properties/RegulaFalsi.h"

namespace kov {

namespace {

TMHStateVars& S = Properties.MH.State;

// How close (Btu/lbm) a given u must be to a saturated liquid's for that
// liquid to be tried as the state (a liquid's temperature is found to
// about 1e-5 of T, which leaves its u that far off). The (u, s) pair takes
// it only when it gives u back: a dense fluid beside Tc at 1.5 Pc has u
// within 0.004 of the saturated liquid of its entropy.
constexpr Extended MHLiquidEnergyTolerance = 5e-3L;
// The two-phase iterations of (s, v), (h, s) and (h, v) stop when the two
// qualities agree within this (1e-5 left the temperature 0.01 R off).
constexpr Extended MHQualityTolerance = 1e-9L;
// A two-phase result is taken when they agree within this after 50 steps.
constexpr Extended MHQualityAccepted = 1e-5L;
// How far below 0 the mean quality of (s, v) may round and still name the
// saturated liquid.
constexpr Extended MHOnLiquidLine = 1e-6L;
// How far above 1 the mean quality of (h, s), (u, s), (h, v) and (u, v) may
// round and still name the saturated vapour (the two qualities agree to
// MHQualityTolerance).
constexpr Extended MHOnVapourLine = 1e-8L;
// The relative step at which a search for a vapour's temperature on an
// isobar stops: at the 1e-5 of the other searches a vapour beside the dew
// line came back a few millikelvin off.
constexpr Extended MHIsobarTolerance = 1e-10L;

Extended Tc() { return MHC(mh::Tc); }
Extended Pc() { return MHC(mh::Pc); }
bool Err() { return Run.ErrorCode > 0; }
void Fail(int32_t Code) { Run.ErrorCode = Code; }

// The highest pressure of the saturation line: the vapour-pressure fit's
// (and a blend's dew-line fit's) value at Tc. The fits do not pass through
// the critical pressure: ammonia's two-phase states just below Tc lie up to
// 12 kPa above Pc, R14's end 6 kPa below it. An isobar has a dome (a bubble
// and a dew temperature below Tc) below this pressure, whatever Pc is.
Extended DomeTop() {
  const int32_t saved = Run.ErrorCode;
  Extended P = MHSatPressure(Tc());
  if (Properties.MH.Blend && MHRecordIsBlend()) P = std::max(P, MHDewPressure(Tc()));
  Run.ErrorCode = saved;
  return P;
}
bool Finite(Extended X) { return std::isfinite(X); }

// The highest pressure of the vapours on the isotherm T below Tc: the dew
// pressure, and for a blend whose dew line crosses above its bubble line
// (R410A in its last 0.2 K below Tc) the bubble pressure, above which
// (T, P) is a compressed liquid.
Extended VapourTopPressure(Extended T) {
  const Extended Pb = MHSatPressure(T);
  if (!Properties.MH.Blend) return Pb;
  const Extended Pd = MHDewPressure(T);
  return std::min(Pb, Pd);
}

// How far (relatively) the critical temperature or pressure given back
// through the user's units may come off the fluid's own.
constexpr Extended CriticalRoundTrip = 1E-12L;

// A / B without a division by zero (the evaluator reports any floating-point
// fault of a call): at B = 0 a very large value of the right sign, which the
// callers read as "far outside the dome".
Extended Ratio(Extended A, Extended B) {
  if (B != 0) return A / B;
  if (A == 0) return 0;
  return (A > 0) ? 1e30L : -1e30L;
}

void Fail209() {
  if (Properties.MH.FluidIndex > 0)
    if (const TFluidRec* e = FluidEntry(Properties.MH.FluidIndex)) Run.PendingHelpContext = e->HelpContext;
  Fail(msgAboveCriticalTwoPhase);
}

// The lowest temperature of the fluid's range, R: its triple point (the
// vapour-pressure and liquid-density fits start there), or for a blend,
// which has none, half its critical temperature.
Extended LowestTemperature() {
  const Extended triple = MHC(mh::Ttriple);
  return triple > 0 ? triple : Tc() / 2;
}

// The lowest temperature a search may try: a little below the range; far
// below it the equations have spurious roots (a blend's saturated liquid
// at a sixth of its critical temperature has the entropy of one at two
// thirds).
Extended SearchFloor() { return std::max<Extended>(0.1L * Tc(), 0.9L * LowestTemperature()); }

// The lowest temperature of the range, less its rounding.
Extended InRangeFloor() { return LowestTemperature() * (1 - 1e-9L); }

std::string NumberWithUnits(int32_t Kind, Extended X) {
  std::string text = FormatNumber(X, Settings.MessageNumberFormat);
  if (Kind >= 1 && Kind <= 6) text += " " + UnitTextOfQuantity(Kind);
  return text;
}

// The message's parameters name the two inputs as the user gave them
// (kinds 1 to 7: T, P, h, u, s, v, x).
void NameTheInputs(int32_t a, Extended UserA, int32_t b, Extended UserB) {
  const char* letters = "TPhusvx";
  SetMessageParam(1, std::string(1, letters[a - 1]));
  SetMessageParam(2, NumberWithUnits(a, UserA));
  SetMessageParam(3, std::string(1, letters[b - 1]));
  SetMessageParam(4, NumberWithUnits(b, UserB));
}

// ---- Mixture at (T, x) and the residual functions ----------------------------

struct TMix {
  Extended P = 0, vf = 0, vg = 0, hfg = 0, v = 0, h = 0, s = 0;
};

// The saturated ends at T of a mixture whose vapour end is at pressure Pv:
// the volumes, hfg, and the vapour's h and s.
struct TMixEnds {
  Extended vg = 0, vf = 0, hfg = 0, hg = 0, sg = 0;
};

TMixEnds MixEndsAt(Extended T, Extended Pv) {
  TMixEnds e;
  e.vg = MHVolume(Pv, T);
  e.vf = 1 / MHSatLiquidDensity(T);
  e.hfg = MHVaporizationEnthalpy(Pv, e.vf, e.vg, T);
  e.hg = MHEnthalpy(T, e.vg, Pv);
  e.sg = MHEntropy(e.vg, T);
  return e;
}

// The mixture of quality x between the ends: everything but m.P.
void MixtureOfEnds(const TMixEnds& e, Extended T, Extended x, TMix& m) {
  m.vg = e.vg;
  m.vf = e.vf;
  m.hfg = e.hfg;
  m.v = m.vg - (1 - x) * (m.vg - m.vf);
  m.h = e.hg - (1 - x) * m.hfg;
  m.s = e.sg - (1 - x) * m.hfg / T;
}

// The parts of the mixture at T and x whose vapour end is at pressure Pv:
// everything but m.P.
void MixtureAt(Extended T, Extended x, Extended Pv, TMix& m) { MixtureOfEnds(MixEndsAt(T, Pv), T, x, m); }

// The two-phase mixture at T and x. A blend's mixture is the one of its
// (T, x) routine: the dew-line vapour and the saturated liquid in the
// proportion x, at the pressure Pb + x (Pd - Pb); every blend routine reads
// the same mixture, so that the pairs invert one another.
bool Mixture(Extended T, Extended x, TMix& m) {
  const Extended P1 = MHSatPressure(T);
  const bool blend = MHRecordIsBlend();
  const Extended Pd = blend ? MHDewPressure(T) : P1;
  m.P = blend ? P1 + x * (Pd - P1) : P1;
  if (Err()) return false;
  MixtureAt(T, x, Pd, m);
  return true;
}

// ---- The two-phase states of a blend ------------------------------------------

// The ends of a blend's mixture line at T (x = 0 and x = 1): P, h, s and v
// are linear in x between them, u = h - J' P v is quadratic.
struct TBlendEnds {
  Extended P0 = 0, P1 = 0, h0 = 0, h1 = 0, s0 = 0, s1 = 0, v0 = 0, v1 = 0;
};

bool BlendEnds(Extended T, TBlendEnds& e) {
  if (T <= 0 || T > Tc()) return false;
  // Mixture(T, 0) and Mixture(T, 1), whose saturated ends are the same.
  const Extended P1 = MHSatPressure(T);
  const bool blend = MHRecordIsBlend();
  const Extended Pd = blend ? MHDewPressure(T) : P1;
  if (Err()) return false;
  const TMixEnds ends = MixEndsAt(T, Pd);
  if (Err()) return false;
  TMix m0, m1;
  MixtureOfEnds(ends, T, 0, m0);
  MixtureOfEnds(ends, T, 1, m1);
  m0.P = blend ? P1 + 0 * (Pd - P1) : P1;
  m1.P = blend ? P1 + 1 * (Pd - P1) : P1;
  e = {m0.P, m1.P, m0.h, m1.h, m0.s, m1.s, m0.v, m1.v};
  return true;
}

Extended BlendValue(const TBlendEnds& e, int Kind, Extended x) {
  const Extended P = e.P0 + x * (e.P1 - e.P0), v = e.v0 + x * (e.v1 - e.v0), h = e.h0 + x * (e.h1 - e.h0);
  switch (Kind) {
    case 2: return P;
    case 3: return h;
    case 4: return h - MHJPrime * P * v;
    case 5: return e.s0 + x * (e.s1 - e.s0);
    case 6: return v;
    default: return x;
  }
}

// The quality of the mixture line at which Kind has Value (extrapolated
// beyond 0..1 when the value lies outside the line).
bool BlendQuality(const TBlendEnds& e, int Kind, Extended Value, Extended& x) {
  if (Kind == 7) {
    x = Value;
    return true;
  }
  if (Kind == 4) {
    const Extended dh = e.h1 - e.h0, dP = e.P1 - e.P0, dv = e.v1 - e.v0;
    const Extended A = -MHJPrime * dP * dv;
    const Extended B = dh - MHJPrime * (e.P0 * dv + e.v0 * dP);
    const Extended C = e.h0 - MHJPrime * e.P0 * e.v0 - Value;
    if (std::fabs(A) < 1e-14L * (std::fabs(B) + 1)) {
      if (B == 0) return false;
      x = -C / B;
      return true;
    }
    const Extended disc = B * B - 4 * A * C;
    if (disc < 0) return false;
    const Extended r1 = (-B + std::sqrt(disc)) / (2 * A), r2 = (-B - std::sqrt(disc)) / (2 * A);
    x = std::fabs(r1 - 0.5L) < std::fabs(r2 - 0.5L) ? r1 : r2;
    return true;
  }
  const Extended a = BlendValue(e, Kind, 0), b = BlendValue(e, Kind, 1);
  if (a == b) return false;
  x = (Value - a) / (b - a);
  return true;
}

// The blend's two-phase state at T and x into the state.
bool BlendStateAt(Extended T, Extended x) {
  TBlendEnds e;
  if (!BlendEnds(T, e)) return false;
  S.T = T;
  S.x = x;
  S.P = BlendValue(e, 2, x);
  S.h = BlendValue(e, 3, x);
  S.u = BlendValue(e, 4, x);
  S.s = BlendValue(e, 5, x);
  S.v = BlendValue(e, 6, x);
  return true;
}

// A blend's two-phase state of the pair (a, Va), (b, Vb) (kinds 1..7, a < b):
// for each T the quality follows from the first property (or is given), the
// residual is the second property's miss; the temperatures are scanned from
// Tc down for a change of sign, which is then narrowed. True with the state
// set when the pair names a two-phase state; false (no error) when not.
// One step of the Illinois form of regula falsi: m (residual fm) replaces
// the end of the bracket [a, c] whose residual has fm's sign; the other
// end's residual is halved when the same end was replaced the step before
// (side: which end was).
void IllinoisStep(Extended m, Extended fm, Extended& a, Extended& fa, Extended& c, Extended& fc, int& side) {
  if ((fm < 0) == (fa < 0)) {
    a = m;
    fa = fm;
    if (side == -1) fc /= 2;
    side = -1;
  } else {
    c = m;
    fc = fm;
    if (side == 1) fa /= 2;
    side = 1;
  }
}

// Whether a narrowing by regula falsi is closing on a step of the model
// rather than on a root: toward a root the least |F| met falls, while
// toward a step it stays at the step's residual. Each new value is passed
// in; true once Limit values in a row have not halved the least one (the
// roots these searches narrow take at most a dozen such steps, the steps of
// the model three dozen and more).
struct TStepWatch {
  Extended Least;
  int Limit = 24, Flat = 0;
  bool operator()(Extended F) {
    Flat = std::fabs(F) < Least / 2 ? 0 : Flat + 1;
    Least = std::min(Least, std::fabs(F));
    return Flat >= Limit;
  }
};

// The golden-section search for the least value of G (G(x, ok), ok false
// where G has no value) between A and C, from the point Best of value
// VBest: until a value below zero is met (Best then holds it), Steps
// evaluations, or a point without a value. It looks for a change of sign
// that a scan's points do not show, where a residual touches zero or
// crosses it twice within one step of the scan.
template <class TFun>
void GoldenLeast(TFun G, Extended a, Extended c, int Steps, Extended& Best, Extended& VBest) {
  struct TValue {
    Extended V;
    bool Has;
  };
  auto at = [&](Extended x) {
    TValue t{0, false};
    t.V = G(x, t.Has);
    return t;
  };
  TGoldenSection<TValue> g(a, c, 0.6180339887498949L, at);
  for (int n = 0; n < Steps && g.FC.Has && g.FD.Has && !(VBest < 0); ++n) {
    if (g.FC.V < VBest) Best = g.C, VBest = g.FC.V;
    if (g.FD.V < VBest) Best = g.D, VBest = g.FD.V;
    if (VBest < 0) break;
    g.Narrow(g.FC.V < g.FD.V, at);
  }
}

// Where Y, a blend's h, u, s or v (Kind 3 to 6) at P below Pc, lies on the
// isobar: -1 below the bubble liquid's (a liquid, the bubble temperature
// in TB), +1 above the dew vapour's, 0 between them or not known. The dome
// runs from the one end to the other; the mixture lines of neighbouring
// temperatures offer a liquid just above the bubble pressure a wet state of
// the same P and h, which misses h by far when worked out again.
int BlendIsobarSide(Extended P, int Kind, Extended Y, Extended& TB) {
  int side = 0;
  if (Kind < 3 || Kind > 6 || !(P > 0) || P >= DomeTop()) return 0;
  Extended TD = 0;
  TBlendEnds eb, ed;
  MHSatTemperatures(P, TB, TD);
  if (!Err() && BlendEnds(TB, eb) && BlendEnds(TD, ed)) {
    const Extended yb = BlendValue(eb, Kind, 0), yd = BlendValue(ed, Kind, 1);
    if (Y < std::min(yb, yd)) side = yb < yd ? -1 : 1;
    else if (Y > std::max(yb, yd)) side = yb < yd ? 1 : -1;
  }
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  return side;
}

bool BlendTwoPhase(int a, Extended Va, int b, Extended Vb) {
  const Extended eps = 1e-9L;
  auto quality = [&](Extended T, Extended& x, TBlendEnds& e) -> bool {
    if (!BlendEnds(T, e)) return false;
    if (b == 7) {
      x = Vb;
      return true;
    }
    return BlendQuality(e, a, Va, x);
  };
  if (a == 1) {
    TBlendEnds e;
    Extended x;
    if (Va >= Tc() || !BlendEnds(Va, e) || !BlendQuality(e, b, Vb, x)) {
      Run.ErrorCode = 0;
      return false;
    }
    if (x < -eps || x > 1 + eps) return false;
    return BlendStateAt(Va, std::max<Extended>(0, std::min<Extended>(1, x)));
  }
  const int target = b == 7 ? a : b;
  const Extended targetValue = b == 7 ? Va : Vb;
  // The spread of the first property over the mixture line at the last T
  // (its value at x = 1 less that at x = 0).
  Extended spread = 0;
  auto residual = [&](Extended T, Extended& x) -> Extended {
    TBlendEnds e;
    if (!quality(T, x, e)) return FailedOutput;
    spread = BlendValue(e, a, 1) - BlendValue(e, a, 0);
    const Extended got = BlendValue(e, target, x);
    const Extended scale = std::fabs(BlendValue(e, target, 1) - BlendValue(e, target, 0)) + 1e-30L;
    return (got - targetValue) / scale;
  };
  const Extended Tfloor = SearchFloor();
  const Extended Ttop = Tc() - 1e-3L;
  // 60 steps over the range, the two nearest Tc cut in twelfths: there the
  // mixture line turns fast, and a liquid a few kelvin below Tc has its
  // root and a second one of the model within one step, with no change of
  // sign over it.
  // Before them the last 0.4 R below Tc are scanned, in steps halving
  // toward Tc: the mixture line turns there within thousandths of a kelvin,
  // and its states (R404A 0.0005 K below Tc) are wet too; the pair
  // routines, whose mixtures are not this line's, answered them with a
  // vapour. (The strip ends above 1 R below Tc, where a blend's enthalpy
  // of vaporisation steps to the Clapeyron equation's.)
  const int steps = 60, split = 12, fineSteps = 2 * split, strip = 20;
  const Extended stripSpan = 0.4L;
  const Extended coarse = (Ttop - Tfloor) / steps;
  Extended prevT = 0, prevF = 0, x = 0;
  std::vector<std::pair<Extended, Extended>> ends;  // (T, x) of the scan
  std::vector<Extended> spreads;                     // and the first property's spread there
  std::vector<std::pair<Extended, Extended>> scan;  // (T, residual) of the scan, NaN where none
  bool havePrev = false;
  // And the two sides of that step, 1 R below Tc: a root just below it has
  // no change of sign over the grid's step across it (R407C 1.1 R below Tc
  // by (u, v)).
  std::vector<Extended> temps;
  for (int k = 0; k <= strip + steps - 2 + fineSteps; ++k) {
    const int i = k - strip;
    const Extended T = i < 0                ? Tc() - stripSpan * std::pow(0.5L, -i - 1)
                       : i <= fineSteps ? Ttop - coarse * i / split
                                        : Ttop - coarse * (i - fineSteps + 2);
    if (i >= 0 && T >= Tc() - stripSpan) continue;
    temps.push_back(T);
  }
  for (const Extended d : {-1e-7L, 1e-7L})
    if (Tc() - 1 + d > Tfloor) temps.push_back(Tc() - 1 + d);
  std::sort(temps.begin(), temps.end(), [](Extended A, Extended B) { return A > B; });
  // Narrows a change of sign of the residual on [lo, hi] by the Illinois
  // form of regula falsi: true with rootT at a wet state within the range.
  Extended rootT = 0;
  auto narrowed = [&](Extended lo, Extended flo, Extended hi, Extended fhi) -> bool {
    Extended m = lo, fm = flo;
    int side = 0;
    for (int n = 0; n < 200; ++n) {
      m = flo != fhi ? (lo * fhi - hi * flo) / (fhi - flo) : (lo + hi) / 2;
      fm = residual(m, x);
      if (Err() || !Finite(fm)) break;
      if (fm == 0 || std::fabs(hi - lo) < 1e-12L * hi) break;
      IllinoisStep(m, fm, lo, flo, hi, fhi, side);
    }
    Run.ErrorCode = 0;
    residual(m, x);
    rootT = m;
    return !Err() && x >= -eps && x <= 1 + eps && std::fabs(fm) < 1e-6L && m >= InRangeFloor();
  };
  for (const Extended T : temps) {
    Run.ErrorCode = 0;
    const Extended f = residual(T, x);
    if (Err() || !Finite(f) || f == FailedOutput) {
      scan.push_back({T, std::numeric_limits<Extended>::quiet_NaN()});
      havePrev = false;
      continue;
    }
    scan.push_back({T, f});
    // A root below the fluid's range is none of its states (the scan goes
    // on to a touch of zero nearer Tc, searched after it).
    if (havePrev && (f < 0) != (prevF < 0) && narrowed(T, f, prevT, prevF))
      return BlendStateAt(rootT, std::max<Extended>(0, std::min<Extended>(1, x)));
    if (b != 7) {
      ends.push_back({T, x});
      spreads.push_back(spread);
    }
    prevT = T;
    prevF = f;
    havePrev = true;
  }
  // A saturated end named by the pair (a blend's bubble liquid by h and s):
  // the residual touches zero there without a change of sign (the mixture
  // line carried on beyond x = 0 stays on one side). The temperatures where
  // the quality of the first property crosses 0 or 1 are narrowed and taken
  // when the second property is met there.
  for (size_t k = 1; k < ends.size() && Run.ErrorCode != msgCancelledByUser; ++k) {
    for (const Extended end : {0.0L, 1.0L}) {
      const Extended xa = ends[k - 1].second - end, xb = ends[k].second - end;
      if ((xa < 0) == (xb < 0)) continue;
      // A quality that changes sign with the spread it is divided by (a
      // blend's bubble and dew pressures cross just below Tc) passes through
      // a pole, not through the end: its numerator keeps its sign.
      if (a != 4 && (spreads[k - 1] < 0) != (spreads[k] < 0)) continue;
      Extended lo = ends[k].first, flo = xb, hi = ends[k - 1].first, fhi = xa, xx = 0;
      bool ok = true;
      IllinoisRoot([&](Extended T) {
                     residual(T, xx);
                     ok = !Err();
                     return xx - end;
                   },
                   lo, flo, hi, fhi, 200,
                   [](Extended f, Extended l, Extended h) { return f == 0 || std::fabs(h - l) <= 1e-14L * h; },
                   [&] { return ok; });
      Run.ErrorCode = 0;
      const Extended T = std::fabs(flo) <= std::fabs(fhi) ? lo : hi;
      const Extended f = residual(T, xx);
      if (!Err() && Finite(f) && std::fabs(f) < 1e-7L && std::fabs(xx - end) < 1e-6L) return BlendStateAt(T, end);
      Run.ErrorCode = 0;
    }
  }
  // A wet state where the residual touches zero, or crosses it twice within
  // one step of the scan (R410A 1.3 K below Tc at x = 0.637 by (u, v)): no
  // change of sign between the scan's points. Around each least |residual|
  // of the scan near zero its least value is searched (golden section), and
  // a change of sign found there is narrowed as above.
  for (size_t k = 1; k + 1 < scan.size() && Run.ErrorCode != msgCancelledByUser; ++k) {
    const Extended f0 = scan[k - 1].second, f1 = scan[k].second, f2 = scan[k + 1].second;
    if (!Finite(f0) || !Finite(f1) || !Finite(f2) || (f0 < 0) != (f1 < 0) || (f1 < 0) != (f2 < 0)) continue;
    if (!(std::fabs(f1) < std::fabs(f0) && std::fabs(f1) <= std::fabs(f2) && std::fabs(f1) < 0.01L)) continue;
    const Extended sg = f1 < 0 ? -1 : 1;
    // A point without a residual counts as far from zero.
    auto g = [&](Extended T, bool& has) {
      has = true;
      Run.ErrorCode = 0;
      const Extended f = residual(T, x);
      const bool ok = !Err() && Finite(f) && f != FailedOutput;
      if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
      return ok ? sg * f : std::numeric_limits<Extended>::infinity();
    };
    // Each step beside the least point on its own, the upper first: the
    // residual can have a second least value within the two steps.
    for (const size_t lower : {k, k + 1}) {
      Extended best = scan[k].first, vbest = sg * f1;
      GoldenLeast(g, scan[lower].first, scan[lower - 1].first, 40, best, vbest);
      if (!(vbest < 0)) continue;
      // The upper root first, as the scan from Tc down would meet it.
      const Extended fu = scan[lower - 1].second, fl = scan[lower].second;
      if (narrowed(best, sg * vbest, scan[lower - 1].first, fu) || narrowed(scan[lower].first, fl, best, sg * vbest))
        return BlendStateAt(rootT, std::max<Extended>(0, std::min<Extended>(1, x)));
    }
  }
  // A pressure's wet states lie between its bubble and dew temperatures,
  // where its quality runs from 0 to 1. Near Tc that span is thousandths of
  // a kelvin, far inside one step of the scan, and beside the temperature
  // where the saturated liquid's volume passes the vapour's the residual
  // rises to zero and falls back within it (R410A 0.49 K below Tc by
  // (P, v)): the span is scanned on its own and a change of sign narrowed.
  // (With h, u or s the pair routines that follow find such states, and a
  // wet root here would stand before the state that was given.)
  if (a == 2 && b == 6 && Va > 0 && Va < DomeTop() && Run.ErrorCode != msgCancelledByUser) {
    Run.ErrorCode = 0;
    Extended TB = 0, TD = 0;
    MHSatTemperatures(Va, TB, TD);
    if (!Err()) {
      const Extended lo = std::min(TB, TD), hi = std::min(std::max(TB, TD), Tc() * (1 - 1e-12L));
      const int n = 64;
      Extended Tprev = 0, fprev = 0;
      bool have = false;
      for (int k = 0; k <= n && hi > lo && Run.ErrorCode != msgCancelledByUser; ++k) {
        const Extended T = hi - (hi - lo) * k / n;
        Run.ErrorCode = 0;
        const Extended f = residual(T, x);
        if (Err() || !Finite(f) || f == FailedOutput) {
          have = false;
          continue;
        }
        if (have && (f < 0) != (fprev < 0) && narrowed(T, f, Tprev, fprev))
          return BlendStateAt(rootT, std::max<Extended>(0, std::min<Extended>(1, x)));
        Tprev = T;
        fprev = f;
        have = true;
      }
    }
  }
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  return false;
}

Extended SatPressureResidual(Extended T, Extended P, Extended) { return MHSatPressure(T) - P; }
Extended DewPressureResidual(Extended T, Extended P, Extended) { return MHDewPressure(T) - P; }

// The mixture's Field (v, h or s) at T and quality x less the given Y.
template <Extended TMix::*Field>
Extended QualityResidual(Extended T, Extended Y, Extended x) {
  TMix m;
  if (!Mixture(T, x, m)) return FailedOutput;
  return m.*Field - Y;
}
Extended QualityEnergyResidual(Extended T, Extended u, Extended x) {
  TMix m;
  if (!Mixture(T, x, m)) return FailedOutput;
  return m.h - (u + MHJPrime * m.P * ((1 - x) * m.vf + x * m.vg));
}

Extended TemperatureEntropyResidual(Extended T, Extended s, Extended v) { return MHEntropy(v, T) - s; }

// Saturated-liquid enthalpy and entropy at T (from the saturation pressure).
void SatLiquid(Extended T, Extended Psat, Extended& h, Extended& s) {
  const Extended vf = 1 / MHSatLiquidDensity(T);
  const Extended vg = MHVolume(Psat, T);
  const Extended hfg = MHVaporizationEnthalpy(Psat, vf, vg, T);
  h = MHEnthalpy(T, vg, Psat) - hfg;
  s = MHEntropy(vg, T) - hfg / T;
}

// Whether P at T is on the vapour side of the saturation pressure Psat, as
// MHVolume takes it: the bubble temperature of P, where the search on an
// isobar starts, rounds either way, and its vapour must be the vapour.
bool VapourSide(Extended P, Extended Psat) { return P - Psat <= MHVapourSideMargin; }

Extended PressureEntropyResidual(Extended T, Extended s, Extended P) {
  const Extended Psat = MHSatPressure(T);
  if (Err()) return FailedOutput;
  if (VapourSide(P, Psat) || P > DomeTop() || T >= Tc()) return MHEntropy(MHVolume(P, T), T) - s;
  Extended hl, sl;
  SatLiquid(T, Psat, hl, sl);
  return sl - s;
}

Extended PressureEnthalpyResidual(Extended T, Extended h, Extended P) {
  const Extended Psat = MHSatPressure(T);
  if (Err()) return FailedOutput;
  if (VapourSide(P, Psat) || T >= Tc()) return MHEnthalpy(T, MHVolume(P, T), P) - h;
  Extended hl, sl;
  SatLiquid(T, Psat, hl, sl);
  return hl - h;
}


// Solved for T (P and u given).
Extended TemperatureEnergyResidual(Extended T, Extended u, Extended P) {
  const Extended Pb = MHSatPressure(T);
  const Extended Pd = MHRecordIsBlend() ? MHDewPressure(T) : Pb;
  if (Err()) return FailedOutput;
  S.P = P;
  if (P < Pd || T >= Tc()) {
    S.v = MHVolume(P, T);
    S.h = MHEnthalpy(T, S.v, P);
  } else if (P > Pb || Pd == Pb) {
    const Extended vf = 1 / MHSatLiquidDensity(T);
    const Extended vg = MHVolume(Pb, T);
    S.h = MHEnthalpy(T, vg, Pb) - MHVaporizationEnthalpy(Pb, vf, vg, T);
    S.v = vf;
  } else {
    S.x = Ratio(P - Pb, Pd - Pb);
    const Extended vf = 1 / MHSatLiquidDensity(T);
    const Extended vg = MHVolume(P, T);
    S.h = MHEnthalpy(T, vg, P) - MHVaporizationEnthalpy(P, vf, vg, T);
    S.v = vf + S.x * (vg - vf);
  }
  return u - MHIntEnergy();
}

// The same, rising with T as the isobar's searches want it: u at (T, P)
// minus the given u.
Extended EnergyRisingResidual(Extended T, Extended u, Extended P) {
  const Extended r = TemperatureEnergyResidual(T, u, P);
  return Err() ? r : -r;
}

// The coarse scan for a start temperature: from 0.95 Tc down in steps of
// D Tc while |residual| falls. An error met by a trial only ends the scan.
Extended ScanStart(TMHResidual F, Extended P1, Extended P2, int N, Extended D) {
  Extended T = 0.95L * Tc();
  Extended f = std::fabs(F(T, P1, P2));
  const Extended Tfloor = SearchFloor();
  for (int i = 0; i < N && !Err(); ++i) {
    const Extended T2 = T - D * Tc();
    if (T2 < Tfloor) break;  // below the triple point the equations have spurious roots
    const Extended f2 = std::fabs(F(T2, P1, P2));
    if (Err() || !Finite(f2) || f2 >= f) break;
    T = T2;
    f = f2;
  }
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  return T;
}

// ---- Pair routines with T or P -------------------------------------------------

void StateTx(Extended T, Extended x) {
  if (x < 0 || x > 1) return Fail(msgQualityRange);
  if (T > Tc()) return Fail209();
  if (Properties.MH.Blend && T <= Tc()) {
    if (!BlendStateAt(T, x) && !Err()) Fail(msgPropertyNoConvergence);
    return;
  }
  const Extended vf = 1 / MHSatLiquidDensity(T);
  Extended P = MHSatPressure(T);
  const Extended Pb = P;
  Extended Pd = P;
  if (Properties.MH.Blend) {
    Pd = MHDewPressure(T);
    P = Pd;
  }
  if (Err()) return;
  const Extended vg = MHVolume(P, T);
  const Extended hfg = MHVaporizationEnthalpy(P, vf, vg, T);
  S.T = T;
  S.P = P;
  S.x = x;
  S.v = vf + x * (vg - vf);
  S.h = MHEnthalpy(T, vg, P) - (1 - x) * hfg;
  S.s = MHEntropy(vg, T) - (1 - x) * hfg / T;
  S.u = MHIntEnergy();
  if (Properties.MH.Blend) S.P = Pb + x * (Pd - Pb);
}

void CompressedFromTx(Extended T, Extended P) {
  StateTx(T, 0);
  if (Err()) return;
  S.P = P;
  S.h = S.u + MHJPrime * P * S.v;
  S.x = MHLiquidMarker;
}

void VapourTP(Extended T, Extended P) {
  S.T = T;
  S.P = P;
  S.v = MHVolume(P, T);
  S.h = MHEnthalpy(T, S.v, P);
  S.s = MHEntropy(S.v, T);
  S.x = MHVapourMarker;
  S.u = MHIntEnergy();
}

void StateTP(Extended T, Extended P) {
  Extended Psat = FailedOutput;
  if (T < Tc()) {
    Psat = MHSatPressure(T);
    if (Err()) return;
    if (Psat > 0 && std::fabs(P - Psat) / Psat < 1e-7L) {
      Extended Pu = P, Tu = T;
      MHFromEng(2, Pu, 0);
      MHFromEng(1, Tu, 0);
      SetMessageParam(1, NumberWithUnits(2, Pu));
      SetMessageParam(2, NumberWithUnits(1, Tu));
      return Fail(msgSaturationPressureGiven);
    }
  }
  // At Tc itself there is no saturation pressure to be above (the test
  // against the -999 that stands for none sent every pressure, 100 kPa too,
  // to the liquid): as above Tc, the state is the equation's.
  if (T < Tc() && P > Psat) return CompressedFromTx(T, P);
  VapourTP(T, P);
}

void StateTPBlend(Extended T, Extended P) {
  const Extended Pb = MHSatPressure(T), Pd = MHDewPressure(T);
  if (Err()) return;
  if (P > Pb && T <= Tc()) return CompressedFromTx(T, P);
  if (P >= Pd && P <= Pb && T <= Tc()) return StateTx(T, Pb == Pd ? 1 : 1 - (P - Pd) / (Pb - Pd));
  VapourTP(T, P);
}

void VapourOfTemperature(Extended T, int Kind, Extended Y, Extended& v, Extended& P);

void SuperheatTv(Extended T, Extended v) {
  S.T = T;
  S.v = v;
  S.x = MHVapourMarker;
  Extended vv = v;
  VapourOfTemperature(T, 6, v, vv, S.P);
  S.h = MHEnthalpy(T, v, S.P);
  S.s = MHEntropy(v, T);
  S.u = MHIntEnergy();
}

void AddSubcooledWarning(const std::string& prefix) {
  if (Run.ErrorCode > 0 || !Settings.Preferences.DisplayWarningsPref) return;
  SetMessageParam(1, MHFluidName(Properties.MH.FluidCode));
  AddWarning(prefix + MessageText(msgSubcooledEstimate), false);
  Run.ErrorCode = 0;
}

void StateTv(Extended T, Extended v) {
  // No state has a volume of zero or below: the subcooled estimate below
  // would answer one with the saturation pressure.
  if (!(v > 0)) return Fail(msgPropertyPairUnavailable);
  if (T > Tc()) return SuperheatTv(T, v);
  const Extended Pb = MHSatPressure(T);
  const Extended Pd = Properties.MH.Blend ? MHDewPressure(T) : Pb;
  if (Err()) return;
  // The largest volume of the dome's vapour end: where a blend's dew line
  // crosses above its bubble line (R410A in its last 0.2 K below Tc), the
  // dew pressure is a compressed liquid's, and the vapours, those of
  // pressures below the bubble pressure, reach down to the volume there
  // (a vapour of 0.0020428 m^3/kg came back as the liquid).
  const Extended vg = MHVolume(std::min(Pb, Pd), T);
  if (v > vg) return SuperheatTv(T, v);
  const Extended vf = 1 / MHSatLiquidDensity(T);
  Extended xq = Ratio(v - vf, vg - vf);
  S.x = xq;
  if (xq < 0) {
    xq = 0;
    S.x = MHLiquidMarker;
    AddSubcooledWarning(
        "The specific volume provided to this routine is less than the specific volume for saturated liquid at "
        "the same temperature.  ");
  }
  const Extended P = Properties.MH.Blend ? Pb + xq * (Pd - Pb) : Pb;
  const Extended hfg = MHVaporizationEnthalpy(P, vf, vg, T);
  S.T = T;
  S.P = P;
  S.v = v;
  S.h = MHEnthalpy(T, vg, P) - (1 - xq) * hfg;
  S.s = MHEntropy(vg, T) - (1 - xq) * hfg / T;
  S.u = MHIntEnergy();
}

// The root of G, rising in its argument, between Lo and Hi (widened while
// the bracket does not hold it: Hi outward, Lo toward Floor), by the
// Illinois form of regula falsi, in ln x when Log. False (error 210 unless
// another error stands) when there is none.
template <class TFun>
bool RisingRoot(TFun G, Extended Lo, Extended Hi, bool Log, Extended Floor, Extended& X, Extended FTol = 0) {
  Extended gLo = G(Lo), gHi = G(Hi);
  for (int i = 0; i < 80 && !Err() && Finite(gHi) && gHi < 0; ++i) {
    Hi = Log ? 2 * Hi : Hi + (Hi - Lo);
    gHi = G(Hi);
  }
  for (int i = 0; i < 80 && !Err() && Finite(gLo) && gLo > 0; ++i) {
    Lo = Floor + (Lo - Floor) / 2;
    gLo = G(Lo);
  }
  if (Err() || !Finite(gLo) || !Finite(gHi) || gLo > 0 || gHi < 0) {
    if (!Err()) Fail(msgPropertyNoConvergence);
    return false;
  }
  auto to = [&](Extended x) { return Log ? std::exp(x) : x; };
  Extended a = Log ? std::log(Lo) : Lo, fa = gLo, c = Log ? std::log(Hi) : Hi, fc = gHi;
  int side = 0;
  for (int n = 0; n < 300; ++n) {
    CheckUserBreak();
    if (Err()) return false;
    const Extended m = fc != fa ? (a * fc - c * fa) / (fc - fa) : (a + c) / 2;
    const Extended fm = G(to(m));
    if (Err() || !Finite(fm)) {
      if (!Err()) Fail(msgPropertyNoConvergence);
      return false;
    }
    if (std::fabs(fm) <= FTol || std::fabs(c - a) <= 1e-15L * (1 + std::fabs(m))) {
      X = to(m);
      return true;
    }
    IllinoisStep(m, fm, a, fa, c, fc, side);
  }
  X = to((a + c) / 2);
  return true;
}

// The single-phase volume at T where G(v) = 0, G rising with v (entropy,
// enthalpy and internal energy along an isotherm of the gas): the bracket
// [vLo, vHi] is widened until it holds the root, then narrowed by the
// Illinois form of regula falsi in ln v. False (error 210) without a root.
template <class TFun>
bool VolumeOnIsotherm(TFun Given, Extended vLo, Extended vHi, Extended& v) {
  // Beyond v - b = MHWMost() the equation holds w at that limit while P v keeps
  // growing with v, so the enthalpy rises without end: any enthalpy, however
  // far above the ideal gas's at T, would find a "root" there (R12 at 300 K
  // and 1E6 kJ/kg came back at 3E-10 kPa). The search stops at the limit.
  const Extended vMax = MHC(mh::b) + MHWMost();
  auto G = [&](Extended vv) { return Given(std::min(vv, vMax)); };
  // Below the saturated vapour (or far into the dense fluid, where the
  // equation was never fitted) the search does not go.
  const Extended floor = vLo >= MHC(mh::vc) ? vLo : std::max<Extended>(0.25L * MHC(mh::vc), MHC(mh::b));
  if (RisingRoot(G, vLo, vHi, true, floor, v)) return true;
  if (Run.ErrorCode != msgPropertyNoConvergence) return false;
  // Far above Tc the dense fluid's h and u fall to a lowest value and rise
  // again as v shrinks (R14 at 1.9 Tc has its lowest h near 50 MPa): the
  // bracket's dense end is then no lower bound. The root of the gas branch
  // is the first change of sign met from the dilute side.
  Run.ErrorCode = 0;
  Extended b = std::max(vHi, 2 * vLo), gb = G(b);
  for (int i = 0; i < 200 && !Err() && Finite(gb) && gb < 0; ++i) gb = G(b *= 2);
  while (!Err() && Finite(gb) && gb >= 0 && b > floor) {
    const Extended a = std::max(floor, b / 1.05L), ga = G(a);
    if (Err() || !Finite(ga)) break;
    if (ga <= 0) {
      Extended la = std::log(a), fa = ga, lb = std::log(b), fb = gb;
      IllinoisRoot([&](Extended lv) { return G(std::exp(lv)); }, la, fa, lb, fb, 300,
                   [](Extended f, Extended l, Extended h) { return f == 0 || std::fabs(h - l) <= 1e-15L * (1 + std::fabs(h)); },
                   [] { return Run.ErrorCode <= 0; });
      if (Err()) return false;
      v = std::exp(std::fabs(fa) < std::fabs(fb) ? la : lb);
      return true;
    }
    b = a;
    gb = ga;
  }
  if (!Err()) Fail(msgPropertyNoConvergence);
  return false;
}

// The lowest volume of the single-phase search at T: the saturated vapour's
// below Tc, a dense fluid's above it.
Extended SingleVolumeFloor(Extended T, Extended vg) {
  if (T < Tc() && vg > 0) return vg;
  return std::max<Extended>(0.5L * MHC(mh::vc), MHC(mh::b));
}

// The single-phase volume v on the isotherm T where G(v) = 0, searched from
// the floor below which the isotherm has no single phase (vg: the saturated
// vapour's volume at T, 0 above Tc); false when there is none.
template <class TFun>
bool SinglePhaseVolume(TFun G, Extended T, Extended vg, Extended& v) {
  const Extended lo = SingleVolumeFloor(T, vg);
  return VolumeOnIsotherm(G, lo, std::max(2 * lo, MHC(mh::R) * T), v);
}

// The state on the isotherm T inside the dome at quality x, or the saturated
// liquid for x < 0: P, x, v and s. vf, vg and hfg are the saturated ends at
// the dew pressure Pv; a blend's state lies at the pressure between its
// bubble pressure Pb and Pv that x gives, its vapour's volume of that
// pressure.
void IsothermDomeState(Extended T, Extended Pb, Extended Pv, Extended x, Extended vf, Extended vg, Extended hfg) {
  Extended P = Pv;
  if (Properties.MH.Blend) {
    P = Pb + x * (Pv - Pb);
    vg = MHVolume(P, T);
  }
  S.P = P;
  S.x = x;
  S.v = vg - (1 - x) * (vg - vf);
  S.s = MHEntropy(vg, T) - (1 - x) * hfg / T;
  if (x < 0) {
    S.x = MHLiquidMarker;
    S.v = vf;
    S.s = MHEntropy(vg, T) - hfg / T;
  }
}

// The superheated volume at T of enthalpy h.
// The vapour volume v of Y (Kind 3 h, 4 u, 5 s, 6 v) on the isotherm T below Tc,
// checked against the (T, P) state: the volume search starts from the
// saturated vapour's volume, which near Tc is the corresponding-states
// estimate, and can end on a volume of the isotherm's loop whose pressure's
// vapour is another one (an R410A vapour beside its dew line came back at
// 4548 kPa for 4613). Then the state is searched on the pressure, from the
// dew pressure down, among the vapours that (T, P) gives.
// Y (Kind 3 h, 4 u, 5 s, 6 v) of the vapour that (T, P) gives at T below Tc.
Extended VapourValue(Extended T, int Kind, Extended P) {
  const Extended vv = MHVolume(P, T);
  if (Kind == 6) return vv;
  if (Kind == 5) return MHEntropy(vv, T);
  const Extended h = MHEnthalpy(T, vv, P);
  return Kind == 4 ? h - MHJPrime * P * vv : h;
}

// The pressure below the dew pressure Pd at which the vapour of (T, P) has
// Y, the nearest to Pd: a grid from just below Pd down (closer to Pd the
// closer the points), each change of sign narrowed in ln P; one that closes
// on a step of the model (where the vapour's volume changes from the
// equation's root to the corresponding-states estimate) is passed over.
// False (no error) when there is none.
bool VapourPressureOnIsotherm(Extended T, int Kind, Extended Y, Extended Pd, Extended& P) {
  if (!(Pd > 0) || T >= Tc()) return false;
  // The vapours lie below the bubble pressure too, where a blend's dew line
  // crosses above it just below Tc (R410A's last 0.2 K): above it the
  // pressure is a liquid's, and a search from the dew pressure met the
  // liquid's step and the root beside it within one step of its grid (a
  // vapour by (T, v) came back 20 kPa off).
  if (Properties.MH.Blend) {
    Pd = std::min(Pd, VapourTopPressure(T));
    if (Err()) return false;
  }
  const Extended tol = 1e-9L * (std::fabs(Y) + (Kind == 6 ? 0 : 1));
  auto G = [&](Extended PP) {
    const Extended f = Y - VapourValue(T, Kind, PP);
    return Err() || !Finite(f) ? std::numeric_limits<Extended>::quiet_NaN() : f;
  };
  auto clean = [] {
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  };
  Extended d = 1e-10L, a = Pd * (1 - d), fa = G(a);
  clean();
  while (a > 1e-6L * Pd) {
    CheckUserBreak();
    if (Run.ErrorCode == msgCancelledByUser) return false;
    Extended b;
    if (d < 0.5L) {
      d *= 2;
      b = Pd * (1 - d);
    } else {
      b = a / 2;
    }
    const Extended fb = G(b);
    clean();
    if (Finite(fa) && Finite(fb) && (fa < 0) != (fb < 0)) {
      Extended l = std::log(b), fl = fb, h = std::log(a), fh = fa;
      TStepWatch step{std::min(std::fabs(fa), std::fabs(fb))};
      IllinoisRoot([&](Extended lp) { return G(std::exp(lp)); }, l, fl, h, fh, 300,
                   [&](Extended f, Extended L, Extended H) {
                     return f == 0 || std::fabs(H - L) <= 1e-15L * (1 + std::fabs(H)) || step(f);
                   },
                   [] { return Run.ErrorCode <= 0; });
      if (Run.ErrorCode == msgCancelledByUser) return false;
      clean();
      // The narrowing halves the residual it keeps of an end: the ends are
      // judged on their own values.
      const Extended gl = G(std::exp(l)), gh = G(std::exp(h));
      clean();
      const bool low = !(std::fabs(gh) < std::fabs(gl));
      if (std::fabs(low ? gl : gh) <= tol) {
        P = std::exp(low ? l : h);
        return true;
      }
    }
    a = b;
    fa = fb;
  }
  return false;
}

// The vapour volume v of Y (Kind 3 h, 4 u, 5 s, 6 v) on the isotherm T below Tc,
// checked against the (T, P) state: the volume search starts from the
// saturated vapour's volume, which near Tc is the corresponding-states
// estimate, and can end on a volume of the isotherm's loop whose pressure's
// vapour is another one (an R410A vapour beside its dew line came back at
// 4548 kPa for 4613). Then the state is searched on the pressure, from the
// dew pressure down, among the vapours that (T, P) gives.
void VapourOfTemperature(Extended T, int Kind, Extended Y, Extended& v, Extended& P) {
  P = MHPressure(v, T);
  if (T >= Tc() || Err()) return;
  auto clean = [] {
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  };
  const Extended back = P > 0 && Finite(P) ? MHVolume(P, T) : 0;
  if (Err()) return clean();
  // A volume whose equation pressure is no pressure at all (R410A 0.001 K
  // below Tc gave -2.7E29 kPa) is searched for on the pressure as well.
  if (P > 0 && Finite(P) && std::fabs(back - v) <= 1e-7L * v &&
      std::fabs(VapourValue(T, Kind, P) - Y) <= 1e-9L * (std::fabs(Y) + (Kind == 6 ? 0 : 1)))
    return clean();
  clean();
  const Extended Pd = Properties.MH.Blend ? MHDewPressure(T) : MHSatPressure(T);
  Extended Pf = 0;
  if (!Err() && VapourPressureOnIsotherm(T, Kind, Y, Pd, Pf)) {
    const Extended vv = MHVolume(Pf, T);
    if (!Err()) {
      // Beside the critical point the vapour of (T, P) is itself the
      // estimate, whose equation pressure is not P: the state keeps P.
      v = vv;
      P = Pf;
    }
  }
  clean();
}

// Just below Tc an isotherm's vapour can have a lower u or s than its
// saturated vapour (whose volume is the corresponding-states estimate while
// the vapour's is the equation's root): the pair's value below the dome's
// liquid end is then that vapour's, not a liquid's (whose u and s are the
// saturated liquid's whatever the pressure). True with the state set.
bool IsothermVapour(Extended T, int Kind, Extended Y, Extended Pd) {
  Extended P = 0;
  if (!VapourPressureOnIsotherm(T, Kind, Y, Pd, P) || Err()) return false;
  VapourTP(T, P);
  return !Err();
}

void SuperheatTh(Extended T, Extended h, Extended vg = 0) {
  S.x = MHVapourMarker;
  Extended v = 0;
  auto G = [&](Extended vv) { return MHEnthalpy(T, vv, MHPressure(vv, T)) - h; };
  if (!SinglePhaseVolume(G, T, vg, v)) return;
  Extended P = 0;
  VapourOfTemperature(T, 3, h, v, P);
  S.T = T;
  S.v = v;
  S.h = h;
  S.P = P;
  S.s = MHEntropy(v, T);
  S.u = MHIntEnergy();
}

void StateTh(Extended T, Extended h) {
  if (T >= Tc()) return SuperheatTh(T, h);
  const Extended Pb = MHSatPressure(T);
  const Extended Pv = Properties.MH.Blend ? MHDewPressure(T) : Pb;
  if (Err()) return;
  Extended vg = MHVolume(Pv, T);
  const Extended hg = MHEnthalpy(T, vg, Pv);
  if (h > hg) return SuperheatTh(T, h, vg);
  const Extended vf = 1 / MHSatLiquidDensity(T);
  const Extended hfg = MHVaporizationEnthalpy(Pv, vf, vg, T);
  if (Err()) return;
  // Where the saturated ends meet just below Tc there is no dome to mix in.
  if (!(hfg > 0)) return SuperheatTh(T, h);
  const Extended x = 1 - Ratio(hg - h, hfg);
  S.T = T;
  S.h = h;
  IsothermDomeState(T, Pb, Pv, x, vf, vg, hfg);
  S.u = MHIntEnergy();
}

void StateTs(Extended T, Extended s) {
  const Extended Pb = MHSatPressure(T);
  const Extended Pv = Properties.MH.Blend ? MHDewPressure(T) : Pb;
  if (Err()) return;
  Extended vg = T < Tc() ? MHVolume(Pv, T) : 0;
  const Extended sg = T < Tc() ? MHEntropy(vg, T) : 0;
  if (Err()) return;
  S.T = T;
  S.s = s;
  const Extended vf = T < Tc() ? 1 / MHSatLiquidDensity(T) : 0;
  Extended P = Pv;
  const Extended hfg = T < Tc() ? MHVaporizationEnthalpy(P, vf, vg, T) : 0;
  if (Err()) return;
  // Above Tc there is no saturated vapour to compare with: single phase.
  // Nor is there just below it where the saturated ends meet (no enthalpy
  // of vaporisation): the isotherm's entropy rises with its volume, and the
  // state is its volume of s from the dense end.
  if (s > sg || T >= Tc() || !(hfg > 0)) {
    S.x = MHVapourMarker;
    Extended a = 0;
    auto G = [&](Extended vv) { return MHEntropy(vv, T) - s; };
    if (!SinglePhaseVolume(G, T, hfg > 0 ? vg : 0, a)) return;
    VapourOfTemperature(T, 5, s, a, S.P);
    S.v = a;
    S.h = MHEnthalpy(T, a, S.P);
  } else {
    const Extended x = 1 - Ratio(sg - s, hfg / T);
    if (x < 0 && IsothermVapour(T, 5, s, Pv)) return;
    if (Properties.MH.Blend) {
      P = Pb + x * (Pv - Pb);
      vg = MHVolume(P, T);
    }
    S.P = P;
    S.x = x;
    S.v = vg - (1 - x) * (vg - vf);
    S.h = MHEnthalpy(T, vg, P) - (1 - x) * hfg;
    if (x < 0) {
      S.x = MHLiquidMarker;
      S.v = vf;
      S.h = MHEnthalpy(T, vg, P) - hfg;
    }
  }
  S.u = MHIntEnergy();
}

void StateTu(Extended T, Extended u) {
  const Extended Pb = MHSatPressure(T);
  if (Err()) return;
  const Extended Pv = Properties.MH.Blend ? MHDewPressure(T) : Pb;
  if (Err()) return;
  Extended vg = T < Tc() ? MHVolume(Pv, T) : 0;
  const Extended ug = T < Tc() ? MHEnthalpy(T, vg, Pv) - MHJPrime * Pv * vg : 0;
  if (Err()) return;
  S.T = T;
  S.u = u;
  if (u > ug || T >= Tc()) {
    // The isotherm's volume of internal energy u (u rises with v in the gas).
    Extended v = 0;
    auto G = [&](Extended vv) {
      const Extended P = MHPressure(vv, T);
      return MHEnthalpy(T, vv, P) - MHJPrime * P * vv - u;
    };
    if (!SinglePhaseVolume(G, T, vg, v)) return;
    VapourOfTemperature(T, 4, u, v, S.P);
    S.T = T;
    S.u = u;
    S.v = v;
    S.h = u + MHJPrime * S.P * v;
    S.s = MHEntropy(v, T);
    S.x = MHVapourMarker;
    return;
  }
  const Extended vf = 1 / MHSatLiquidDensity(T);
  const Extended hfg = MHVaporizationEnthalpy(Pv, vf, vg, T);
  const Extended x = 1 - Ratio(ug - u, hfg - (vg - vf) * Pv * MHJPrime);
  if (x < 0 && IsothermVapour(T, 4, u, Pv)) return;
  IsothermDomeState(T, Pb, Pv, x, vf, vg, hfg);
  S.h = u + MHJPrime * S.P * S.v;
}

void StateVx(Extended v, Extended x);
void StateSx(Extended s, Extended x);
void StateHx(Extended h, Extended x);
void StateUx(Extended u, Extended x);
bool SatLiquidOfVolume(Extended v, Extended Thi = 0);
bool CompressedLiquidPh(Extended P, Extended h, Extended Thi = 0);
bool CompressedLiquidPs(Extended P, Extended s, Extended Thi = 0);

// Newton on T at fixed v and P (above the dome or the critical point).
void SuperheatPv(Extended P, Extended v) {
  S.x = MHVapourMarker;
  Extended T = Tc() + 10;
  const Extended tol = Properties.MH.Blend ? 1e-4L : 1e-5L;
  Extended prevR = 10000, prevStep = 0;
  for (int count = 0;;) {
    Extended r = MHPressure(v, T) - P;
    for (int retry = 0; retry < 10 && std::fabs(r) > std::fabs(prevR); ++retry) {
      T -= prevStep / 1.7L;
      r = MHPressure(v, T) - P;
    }
    ++count;
    CheckUserBreak();
    const Extended d = MHdPdT(v, T);
    const Extended Tnew = d != 0 ? T - r / d : T;
    const Extended step = Tnew - T;
    T = Tnew;
    prevR = r;
    prevStep = step;
    if (!Finite(T)) return Fail(msgPropertyNoConvergence);
    if (std::fabs(step) < tol || Run.StopRequested || Err()) break;
    if (count > 50) return Fail(msgPropertyNoConvergence);
  }
  if (Err()) return;
  S.T = T;
  S.P = P;
  S.v = v;
  S.h = MHEnthalpy(T, v, P);
  S.s = MHEntropy(v, T);
  S.u = MHIntEnergy();
}

void StatePv(Extended P, Extended v) {
  // At or above Pc there is no dome to compare with: a volume of the liquid
  // line is the compressed liquid below Tc (as the (T, P) state there is),
  // any other the fluid above Tc.
  if (P >= DomeTop()) {
    if (SatLiquidOfVolume(v)) {
      S.x = MHLiquidMarker;
      S.P = P;
      S.h = S.u + MHJPrime * P * S.v;
      return;
    }
    if (Err()) return;
    return SuperheatPv(P, v);
  }
  Extended TB, TD;
  MHSatTemperatures(P, TB, TD);
  if (Err()) return;
  // The saturated vapour at TD: P rounds to a hair above TD's own dew
  // pressure, where the volume would be the liquid's.
  const Extended PdOwn = Properties.MH.Blend ? MHDewPressure(TD) : MHSatPressure(TD);
  if (Err()) return;
  const Extended vg = MHVolume(std::min(P, PdOwn), TD);
  // Near Tc the saturated vapour's volume falls steeply with T: the dew
  // temperature of P, exact to a part in 1E10, leaves the saturated
  // vapour's own volume a part in 1E9 beside it.
  const Extended vf = 1 / MHSatLiquidDensity(TB);
  if (v > vg * (1 + 1e-8L)) {
    // Just below Tc a blend's saturated vapour (the corresponding-states
    // estimate) can be smaller than its saturated liquid: a volume between
    // them is the liquid's of a colder temperature whose bubble pressure
    // lies below P, which the vapour's search would never find; the
    // saturated liquid's own volume is the bubble liquid of P (R410A at
    // 4906 kPa and 0.0020866 m^3/kg was refused).
    if (vg < vf && std::fabs(v - vf) <= 1e-9L * vf) {
      StateTx(TB, 0);
      if (!Err()) S.v = v;
      return;
    }
    if (v < vf && vg < vf) {
      const TMHStateVars was = S;
      if (SatLiquidOfVolume(v, TB) && !Err() && S.P < P) {
        S.x = MHLiquidMarker;
        S.P = P;
        S.h = S.u + MHJPrime * P * S.v;
        return;
      }
      if (Run.ErrorCode == msgCancelledByUser) return;
      Run.ErrorCode = 0;
      S = was;
    }
    return SuperheatPv(P, v);
  }
  const Extended x = std::min<Extended>(1, Ratio(v - vf, vg - vf));
  const Extended T = TB + x * (TD - TB);
  const Extended hfg = MHVaporizationEnthalpy(P, vf, vg, T);
  S.T = T;
  S.P = P;
  S.v = v;
  S.x = x;
  S.h = MHEnthalpy(T, vg, P) - (1 - x) * hfg;
  S.s = MHEntropy(vg, T) - (1 - x) * hfg / T;
  if (x >= 0 && vf <= vg) {
    S.u = MHIntEnergy();
    return;
  }
  if (!SatLiquidOfVolume(v)) StateVx(v, 0);
  if (Err()) return;
  if (S.P >= P) return;
  S.x = MHLiquidMarker;
  S.P = P;
  S.h = S.u + MHJPrime * P * S.v;
}

void StatePx(Extended P, Extended x) {
  if (x < 0 || x > 1) return Fail(msgQualityRange);
  // The vapour-pressure fit need not reach Pc at Tc (propane's line ends
  // 0.2 % below it): a pressure from the line's top up to Pc is the
  // saturation pressure of no temperature below Tc and names the state at
  // Tc, at the pressure given. Only above both is there no wet state (the
  // critical pressure given back through the user's units may come a
  // rounding above Pc).
  const Extended top = DomeTop();
  if (P > top) {
    if (P > Pc() * (1 + CriticalRoundTrip)) return Fail209();
    StateTx(Tc(), x);
    if (Err()) return;
    S.P = std::min(P, Pc());
    S.u = MHIntEnergy();
    return;
  }
  Extended TB, TD;
  MHSatTemperatures(P, TB, TD);
  if (Err()) return;
  const Extended vf = 1 / MHSatLiquidDensity(TB);
  const Extended vg = MHVolume(P, TD);
  const Extended hg = MHEnthalpy(TD, vg, P);
  const Extended sg = MHEntropy(vg, TD);
  const Extended T = TB + x * (TD - TB);
  const Extended hfg = MHVaporizationEnthalpy(P, vf, vg, T);
  S.T = T;
  S.P = P;
  S.x = x;
  S.v = vg - (1 - x) * (vg - vf);
  S.h = hg - (1 - x) * hfg;
  S.s = sg - (1 - x) * hfg / T;
  S.u = MHIntEnergy();
}

// The saturated liquid (or vapour) at P below Pc when Y, its h, u or s
// (Kind 3, 4 or 5), is that state's own to the rounding of the call that
// gave it: the quality worked out on the isobar from the saturated ends
// rounds to a hair on either side, and on the outer side it was a
// compressed liquid (or a superheated vapour) some 1E-10 K beside the
// saturation temperature, no state of the fluid. A liquid a part in 1E6 of
// the pressure off the line lies a part in 1E8 or more of Y off: it keeps
// its own state. False (no error) when Y is neither end's.
bool SaturatedEndOfOwnValue(Extended P, int Kind, Extended Y) {
  if (!(P > 0) || P >= DomeTop()) return false;
  Extended TB, TD;
  MHSatTemperatures(P, TB, TD);
  const Extended same = 1e-10L * (std::fabs(Y) + 1);
  auto isEnd = [&](Extended T, Extended x) {
    if (Err() || !(T < Tc())) return false;
    StateTx(T, x);
    if (Err()) return false;
    const Extended own = Kind == 3 ? S.h : Kind == 4 ? S.u : S.s;
    return std::fabs(Y - own) <= same;
  };
  if (isEnd(TB, 0) || isEnd(TD, 1)) {
    S.P = P;
    return true;
  }
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  return false;
}

// The saturated liquid (or vapour) at T below Tc when Y, its h, u, s or v
// (Kind 3 to 6), is that state's own to the rounding of the call that gave
// it: the quality worked out on the isotherm rounds to a hair on either
// side, and outside the dome it was the compressed-liquid marker (or a
// superheated vapour) at the saturation pressure. False (no error) when Y
// is neither end's.
bool SaturatedEndAtTemperature(Extended T, int Kind, Extended Y) {
  if (!(T > 0) || T >= Tc()) return false;
  const Extended same = 1e-10L * (std::fabs(Y) + (Kind == 6 ? 0 : 1));
  auto isEnd = [&](Extended x) {
    StateTx(T, x);
    if (Err()) return false;
    const Extended own = Kind == 3 ? S.h : Kind == 4 ? S.u : Kind == 5 ? S.s : S.v;
    return std::fabs(Y - own) <= same;
  };
  if (isEnd(0) || isEnd(1)) return true;
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  return false;
}

// The temperature on the isobar P where Residual (of Y, P) is zero, from T:
// the search of the other inversions, then the same from its answer to
// MHIsobarTolerance. Where the finer search does not settle (beside the
// critical point the vapour's volume is the corresponding-states estimate,
// too rough for its steps) the first answer stands.
void SecantSolve(Extended& X, TMHResidual Residual, Extended RelTol, Extended Param1, Extended Param2, int Stalls);

void IsobarTemperature(Extended& T, TMHResidual Residual, Extended Y, Extended P) {
  const Extended start = T;
  MHSecantSolve(T, Residual, 1e-5L, Y, P);
  // Above Pc the fluid lies beyond Tc (the liquid below it was looked for
  // first); below Tc the residual reads the liquid's estimate and jumps.
  // A secant that ran beyond the range (twice Tc) may have found a root of
  // the heat-capacity fit there (R141b at 1.3 Pc by h came back at 1605 K
  // for 607 K, out of range): the bracket below finds the fluid's.
  if (Run.ErrorCode == msgPropertyNoConvergence || (!Err() && P > DomeTop() && T < Tc()) ||
      (!Err() && !(T < 2 * Tc()))) {
    // The secant's steps can fall below Tc, where far above Pc the isobar
    // is the liquid's estimate and the residual jumps (R141b at 3 Pc and
    // 1.2 Tc was refused, or answered below Tc): the fluid's temperature is
    // then bracketed from the isobar's vapour end (its dew temperature, or
    // Tc at and above Pc) up, where h and s rise with T.
    Run.ErrorCode = 0;
    Extended TB = Tc(), TD = Tc();
    if (P < DomeTop()) MHSatTemperatures(P, TB, TD);
    const Extended lo = std::min(TD, Tc());
    Extended X = lo;
    if (!Err() && RisingRoot([&](Extended TT) { return Residual(TT, Y, P); }, lo, 1.5L * lo, false, lo, X)) {
      T = X;
      return;
    }
    if (!Err()) Fail(msgPropertyNoConvergence);
    return;
  }
  if (Err()) return;
  Extended fine = T;
  SecantSolve(fine, Residual, MHIsobarTolerance, Y, P, 2);
  if (!Err()) {
    T = fine;
    return;
  }
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  // The finer search crept, or did not settle: the first one closed on a
  // step of the model, not on a zero (an R410A isobar just above Pc steps
  // down 10 mK above the dome's top). When the search's start lies on the
  // other side of zero, the zero between them is narrowed by regula falsi
  // and taken when the residual vanishes there; otherwise the first answer
  // stands.
  const Extended fT = Residual(T, Y, P), fs = Residual(start, Y, P);
  if (Err() || !Finite(fT) || !Finite(fs) || (fT < 0) == (fs < 0)) {
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    return;
  }
  Extended lo = std::min(T, start), hi = std::max(T, start), flo = T < start ? fT : fs, fhi = T < start ? fs : fT, fr = 0;
  bool good = true;
  const Extended tol = 1e-12L * (std::fabs(Y) + 1);
  const Extended Tr = IllinoisRoot(
      [&](Extended X) {
        fr = Residual(X, Y, P);
        good = !Err() && Finite(fr);
        return fr;
      },
      lo, flo, hi, fhi, 200,
      [&](Extended f, Extended l, Extended h) { return std::fabs(f) <= tol || std::fabs(h - l) <= 1e-13L * h; },
      [&] { return good; });
  if (good && std::fabs(fr) <= 1e-9L * (std::fabs(Y) + 1)) T = Tr;
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
}

void SuperheatPs(Extended P, Extended s) {
  Extended T = Tc() + 10;
  IsobarTemperature(T, &PressureEntropyResidual, s, P);
  if (Err()) return;
  S.x = MHVapourMarker;
  S.T = T;
  S.P = P;
  S.s = s;
  S.v = MHVolume(P, T);
  S.h = MHEnthalpy(T, S.v, P);
  S.u = MHIntEnergy();
}

void StatePs(Extended P, Extended s) {
  if (P < 0) return Fail(msgPressureNotPositive);
  Extended TB = 0, TD = 0, vg = 0, sg = 0;
  if (P <= DomeTop()) {
    MHSatTemperatures(P, TB, TD);
    vg = MHVolume(P, TD);
    sg = MHEntropy(vg, TD);
  }
  if (P > DomeTop() && !Err() && CompressedLiquidPs(P, s)) return;
  if (P > DomeTop() || s > sg || Err()) {
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    return SuperheatPs(P, s);
  }
  const Extended vf = 1 / MHSatLiquidDensity(TB);
  const Extended hfg = MHVaporizationEnthalpy(P, vf, vg, TB);
  const Extended x = 1 - Ratio(sg - s, hfg / TB);
  S.P = P;
  S.s = s;
  S.x = x;
  S.v = vf + x * (vg - vf);
  S.T = TB + x * (TD - TB);
  S.h = MHEnthalpy(S.T, vg, P) - (1 - x) * hfg;
  if (x >= 0 && vf <= vg) {
    S.u = MHIntEnergy();
    return;
  }
  if (CompressedLiquidPs(P, s, TB)) return;
  if (Err()) return;
  StateSx(s, 0);
  if (Err()) return;
  S.x = MHLiquidMarker;
  S.v = vf;
  S.P = P;
  S.h = S.u + MHJPrime * P * S.v;
}

void SuperheatPh(Extended P, Extended h, Extended T) {
  IsobarTemperature(T, &PressureEnthalpyResidual, h, P);
  if (Err()) return;
  S.x = MHVapourMarker;
  S.T = T;
  S.P = P;
  S.h = h;
  S.v = MHVolume(P, T);
  S.s = MHEntropy(S.v, T);
  S.u = MHIntEnergy();
}

// The lowest temperature the liquid searches go to.
Extended LiquidFloor() {
  return std::max<Extended>(0.1L * Tc(), MHC(mh::Ttriple) > 0 ? 0.9L * MHC(mh::Ttriple) : 0);
}

// The saturated liquid at the lowest temperature, up to Thi (just below Tc
// when not given), where G, read from the saturated liquid at T, crosses
// zero upward. G rises with T along the liquid line but for steps of the
// model just below Tc (where the saturated vapour's volume changes from the
// equation's root to the corresponding-states estimate, and at 1 R from Tc,
// where a blend's enthalpy of vaporisation changes to the Clapeyron
// equation's); there a pair of the liquid can have two roots, and the one
// continuous with the cold liquid is answered. A fixed grid (finer within
// 5 % of Tc) is searched from the cold end for the first change of sign,
// which is narrowed; one that closes on a step, not on a zero, is passed
// over. False without a root (no error, unless the search ended in error 58).
template <class TFun>
bool SatLiquidWhere(TFun G, Extended Thi = 0) {
  const Extended lo = LiquidFloor(), top = Tc() - 1e-6L;
  if (Thi <= 0 || Thi > top) Thi = top;
  const Extended knee = 0.95L * Tc(), coarse = (knee - lo) / 24, fine = 0.001L * Tc();
  auto clean = [] {
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  };
  Extended a = lo, fa = G(a);
  bool haveA = !Err() && Finite(fa) && fa != FailedOutput;
  clean();
  while (a < Thi) {
    CheckUserBreak();
    if (Run.ErrorCode == msgCancelledByUser) return false;
    // The last two fine steps below Tc halved toward it: the liquid line
    // turns down in its last hundredths of a kelvin, and a root just below
    // the turn has no change of sign over a whole step that ends past it.
    const Extended step = a < top - 2 * fine ? fine : std::max((top - a) / 2, fine / 256);
    const Extended b = std::min(Thi, a < knee ? std::min(knee, a + coarse) : a + step);
    const Extended fb = G(b);
    const bool haveB = !Err() && Finite(fb) && fb != FailedOutput;
    clean();
    if (haveA && haveB && fa <= 0 && fb > 0) {
      Extended T = a;
      if (fa == 0 || RisingRoot(G, a, b, false, a, T)) {
        const Extended fT = G(T);
        if (!Err() && std::fabs(fT) <= 1e-6L * (std::fabs(fa) + std::fabs(fb))) {
          StateTx(T, 0);
          return !Err();
        }
      }
      if (Run.ErrorCode == msgCancelledByUser) return false;
      clean();
    }
    a = b;
    fa = fb;
    haveA = haveB;
  }
  return false;
}

// The incompressible liquid at P of enthalpy h: the saturated liquid at the
// T (below Thi, the bubble temperature of P below Pc) whose u + J' P v is h.
// False (no error) without one.
bool CompressedLiquidPh(Extended P, Extended h, Extended Thi) {
  auto G = [&](Extended T) {
    StateTx(T, 0);
    return Err() ? FailedOutput : S.u + MHJPrime * P * S.v - h;
  };
  if (!SatLiquidWhere(G, Thi)) return false;
  S.P = P;
  S.h = h;
  S.x = MHLiquidMarker;
  return true;
}

// The saturated liquid of volume v (v rises with T along the liquid line).
bool SatLiquidOfVolume(Extended v, Extended Thi) {
  return SatLiquidWhere([&](Extended T) { return 1 / MHSatLiquidDensity(T) - v; }, Thi);
}

// The incompressible liquid at P of entropy s: the saturated liquid's
// entropy at its T (below Thi, the bubble temperature of P below Pc). False
// (no error) without one.
bool CompressedLiquidPs(Extended P, Extended s, Extended Thi) {
  auto G = [&](Extended T) {
    StateTx(T, 0);
    return Err() ? FailedOutput : S.s - s;
  };
  // The temperature does not depend on P: a search over pressures (the
  // (h, s) and (u, s) pairs) asks for the same entropy again and again.
  // The lowest root is the same below any Thi above it; where the whole
  // liquid line has none (T = 0 remembered), none lies below any Thi; nor
  // below a Thi under the line's lowest one.
  auto& memo = Properties.MH.LiquidOfEntropy;
  if (memo.Valid && memo.S == s && memo.T <= 0) return false;
  if (memo.Valid && memo.S == s && Thi > 0 && memo.T > Thi) return false;
  if (memo.Valid && memo.S == s && (Thi <= 0 || memo.T <= Thi)) {
    StateTx(memo.T, 0);
    if (Err()) return false;
  } else {
    if (!SatLiquidWhere(G, Thi)) {
      if (Thi <= 0 && !Err()) memo = {true, s, 0};
      return false;
    }
    memo = {true, s, S.T};
  }
  S.P = P;
  S.h = S.u + MHJPrime * P * S.v;
  S.x = MHLiquidMarker;
  return true;
}

// The state of (P, h) on the isobar at T of quality x (vf, vg, hfg: the
// saturated ends at T). True when that is the state, or when the compressed
// liquid of (P, h) was found or an error is set; false leaves the saturated
// liquid of enthalpy h in S, for the caller's passes of the compressed liquid.
bool DomeStatePh(Extended T, Extended P, Extended h, Extended x, Extended vf, Extended vg, Extended hfg,
                 Extended TB) {
  S.T = T;
  S.P = P;
  S.h = h;
  S.x = x;
  S.v = vf + x * (vg - vf);
  S.s = MHEntropy(vg, T) - (1 - x) * hfg / T;
  if (x >= 0) {
    S.u = MHIntEnergy();
    return true;
  }
  // Compressed liquid: the saturated liquid whose u + J' P v at the given
  // pressure is h (else two passes, the second lowering h by the pressure's
  // share).
  if (CompressedLiquidPh(P, h, TB)) return true;
  StateHx(h, 0);
  return Err();
}

void StatePh(Extended P, Extended h) {
  if (P < 0) return Fail(msgPressureNotPositive);
  if (P >= DomeTop()) {
    // Above the critical pressure a temperature below Tc is the compressed
    // liquid (as the (T, P) state there is), of enthalpy u + J' P v.
    if (CompressedLiquidPh(P, h) || Err()) return;
    return SuperheatPh(P, h, Tc() + 10);
  }
  Extended TB, TD;
  MHSatTemperatures(P, TB, TD);
  if (Err()) return;
  const Extended vg = MHVolume(P, TB);
  const Extended hg = MHEnthalpy(TB, vg, P);
  if (h > hg) return SuperheatPh(P, h, TB);
  Extended T = TB > Tc() ? 0.99L * Tc() : TB;
  const Extended Psat = MHSatPressure(T);
  if (Err()) return;
  const Extended vf = 1 / MHSatLiquidDensity(T);
  const Extended hfg = MHVaporizationEnthalpy(Psat, vf, vg, T);
  const Extended x = 1 - Ratio(hg - h, hfg);
  if (DomeStatePh(T, P, h, x, vf, vg, hfg, TB)) return;
  const Extended vl = 1 / MHSatLiquidDensity(S.T);
  StateHx(h - (P - S.P) * vl * MHJPrime, 0);
  if (Err()) return;
  S.v = 1 / MHSatLiquidDensity(S.T);
  S.x = MHLiquidMarker;
  S.h = h;
  S.P = P;
}

void StatePhBlend(Extended P, Extended h) {
  if (P < 0) return Fail(msgPressureNotPositive);
  if (P >= DomeTop()) {
    // As for a pure fluid: below Tc the compressed liquid.
    if (CompressedLiquidPh(P, h) || Err()) return;
    return SuperheatPh(P, h, Tc() + 10);
  }
  Extended TB, TD;
  MHSatTemperatures(P, TB, TD);
  if (Err()) return;
  Extended vg = MHVolume(P, TD);
  Extended hg = MHEnthalpy(TD, vg, P);
  if (h > hg) {
    // Just below Pc the dome turns over (the bubble line's enthalpy lies
    // above the dew line's) and the vapour's enthalpy along the isobar jumps
    // where its volume leaves the liquid's: an h between the dew and bubble
    // enthalpies that no vapour has is the compressed liquid's, below the
    // bubble temperature (R410A 0.5 % below Pc was refused).
    SuperheatPh(P, h, TD);
    if (Run.ErrorCode == msgCancelledByUser) return;
    // (The isobar's search closes on the jump: the vapour there has
    // another h.)
    if (!Err() && std::fabs(MHEnthalpy(S.T, S.v, P) - h) <= 1e-6L * (std::fabs(h) + 1) && !Err()) return;
    const int32_t vapourError = Err() ? Run.ErrorCode : msgPropertyNoConvergence;
    Run.ErrorCode = 0;
    if (CompressedLiquidPh(P, h, TB) || Err()) return;
    return Fail(vapourError);
  }
  Extended x = 1, T = TD, vf = 0, hfg = 0;
  for (int pass = 0; pass < 4; ++pass) {
    if (x < 0) x = 0;
    T = TB + x * (TD - TB);
    hg = MHEnthalpy(T, vg, P);
    if (T > Tc()) T = 0.99L * Tc();
    vg = MHVolume(P, T);
    if (Err()) return;
    vf = 1 / MHSatLiquidDensity(T);
    hfg = MHVaporizationEnthalpy(P, vf, vg, T);
    x = 1 - Ratio(hg - h, hfg);
  }
  // Just below Pc the ends of the dome meet (its enthalpy of vaporisation
  // falls to zero and below): an h under the dew line's is the liquid's.
  if (!(hfg > 0)) x = -1;
  if (DomeStatePh(T, P, h, x, vf, vg, hfg, TB)) return;
  vf = 1 / MHSatLiquidDensity(S.T);
  StateHx(h - (P - S.P) * vf * MHJPrime, 0);
  if (Err()) return;
  S.x = MHLiquidMarker;
  S.h = h;
  S.P = P;
  S.v = vf;
}

// Above Pc, beyond Tc: the isobar's temperature of internal energy u when u
// at Tc is at most u. (An incompressible liquid below Tc of the same u and P
// is found first: the model has both.)
bool SupercriticalIsobarU(Extended P, Extended u) {
  auto G = [&](Extended T) {
    const Extended v = MHVolume(P, T);
    return MHEnthalpy(T, v, P) - MHJPrime * P * v - u;
  };
  if (P < DomeTop() || G(Tc()) > 0 || Err()) {
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    return false;
  }
  Extended T = Tc();
  if (!RisingRoot(G, Tc(), 1.5L * Tc(), false, Tc(), T)) return true;
  S.T = T;
  S.P = P;
  S.u = u;
  S.v = MHVolume(P, T);
  S.h = u + MHJPrime * P * S.v;
  S.s = MHEntropy(S.v, T);
  S.x = MHVapourMarker;
  return true;
}

void StatePu(Extended P, Extended u) {
  // The compressed liquid: the saturated liquid of internal energy u whose
  // saturation (bubble) pressure lies below P, i.e. below the bubble
  // temperature of P (any temperature below Tc at or above Pc).
  Extended TB = 0, TD = 0;
  if (P < DomeTop()) {
    MHSatTemperatures(P, TB, TD);
    if (Err()) return;
  }
  if (SatLiquidWhere(
          [&](Extended T) {
            StateTx(T, 0);
            return Err() ? FailedOutput : S.u - u;
          },
          TB)) {
    S.x = MHLiquidMarker;
    S.P = P;
    S.u = u;
    S.h = u + MHJPrime * P * S.v;
    return;
  }
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  if (SupercriticalIsobarU(P, u)) return;
  // Inside the dome at this pressure, u is linear in the quality along the
  // isobar: the state is found from the saturated ends.
  if (P < DomeTop()) {
    StatePx(P, 0);
    if (Err()) return;
    const Extended uf = S.u;
    StatePx(P, 1);
    if (Err()) return;
    const Extended ug = S.u;
    if (u <= ug && ug > uf) {
      StatePx(P, std::max<Extended>(0, Ratio(u - uf, ug - uf)));
      return;
    }
  }
  Extended T;
  if (P >= DomeTop()) {
    T = Tc();
  } else {
    Extended TB, TD;
    MHSatTemperatures(P, TB, TD);
    if (Err()) return;
    T = TD;
  }
  T += 1;
  Run.ErrorCode = 0;
  // The isobar's search of (P, h) and (P, s), to their tolerance: beside
  // the critical point u hardly changes with T along the isobar, and the
  // first secant's steps, at 1E-5 of T, stopped up to a few millikelvin
  // away (u off by up to 0.018 kJ/kg).
  IsobarTemperature(T, &EnergyRisingResidual, u, P);
  if (Err()) return;
  S.T = T;
  S.P = P;
  S.u = u;
  S.v = MHVolume(P, T);
  S.h = u + MHJPrime * P * S.v;
  S.s = MHEntropy(S.v, T);
  S.x = MHVapourMarker;
}

// ---- Pair routines without T or P ------------------------------------------------

void FinishMixture(Extended T, Extended x) {
  TMix m;
  if (!Mixture(T, x, m)) return;
  S.T = T;
  S.x = x;
  S.P = m.P;
  S.v = m.v;
  S.h = m.h;
  S.s = m.s;
  S.u = MHIntEnergy();
}

// The temperature where the mixture of quality x has Residual zero for
// Value, from a scan of N steps of D Tc; false (message set) when x is not a
// quality or the search fails.
// The lowest temperature below Tc where the mixture of quality x has
// Residual zero for Value: the first change of sign on a grid from the
// search floor up (finer within 5 % of Tc), narrowed by regula falsi. False
// (no error unless the user stopped) when the dome has none.
// The first root of F (F(x, ok) sets ok false where it has no value) on the
// rising grid X: each change of sign between neighbours is narrowed by
// regula falsi; one that closes on a step of the model (its residual not
// within Tol) is passed over. Where |F| has a least value at a grid point
// without a change of sign beside it, F may touch zero twice inside one
// step (a minimum of h along an isotherm a few kelvin above Tc): its least
// value there is searched (golden section), and a change of sign found
// splits the step. True with F last evaluated at the root.
template <class TFun>
bool FirstRootOnGrid(TFun F, const std::vector<Extended>& X, Extended Tol, Extended& Root) {
  const size_t n = X.size();
  std::vector<Extended> f(n);
  std::vector<char> ok(n);
  // The grid's values as the search reaches them (each costs a state's
  // search; beyond the first root none is needed).
  size_t have = 0;
  auto upTo = [&](size_t last) {
    for (; have <= last && have < n; ++have) {
      bool g = false;
      f[have] = F(X[have], g);
      ok[have] = g && Finite(f[have]);
      CheckUserBreak();
      if (Run.ErrorCode == msgCancelledByUser) return false;
    }
    return true;
  };
  if (!upTo(0)) return false;
  auto narrow = [&](Extended a, Extended fa, Extended b, Extended fb) -> bool {
    Extended l = a, fl = fa, h = b, fh = fb;
    bool okM = true;
    TStepWatch step{std::min(std::fabs(fa), std::fabs(fb))};
    IllinoisRoot([&](Extended x) { return F(x, okM); }, l, fl, h, fh, 200,
                 [&](Extended v, Extended L, Extended H) {
                   return v == 0 || std::fabs(H - L) <= 1e-15L * (1 + std::fabs(H)) || step(v);
                 },
                 [&] { return okM && Run.ErrorCode != msgCancelledByUser; });
    if (Run.ErrorCode == msgCancelledByUser) return false;
    bool ok1 = false, ok2 = false;
    const Extended g1 = F(l, ok1), g2 = F(h, ok2);
    const bool first = ok1 && (!ok2 || !(std::fabs(g2) < std::fabs(g1)));
    if (!(first ? ok1 : ok2) || !(std::fabs(first ? g1 : g2) <= Tol)) return false;
    Root = first ? l : h;
    bool g = false;
    F(Root, g);
    return g;
  };
  for (size_t i = 1; i < n; ++i) {
    if (!upTo(i + 1)) return false;
    if (ok[i - 1] && ok[i] && (f[i - 1] < 0) != (f[i] < 0) && narrow(X[i - 1], f[i - 1], X[i], f[i])) return true;
    if (Run.ErrorCode == msgCancelledByUser) return false;
    // A grid point that is a root itself, without a change of sign beside
    // it: where F is flat at zero (the saturated liquid's volume a part in
    // 1E6 below Tc, where its density fit stops changing) the rounding
    // leaves it of one sign all along.
    if (ok[i] && std::fabs(f[i]) <= Tol) {
      Root = X[i];
      bool g = false;
      F(Root, g);
      if (g) return true;
    }
    // A least |F| at X[i] with F of one sign over X[i-1..i+1].
    if (i + 1 < n && ok[i - 1] && ok[i] && ok[i + 1] && (f[i - 1] < 0) == (f[i] < 0) && (f[i] < 0) == (f[i + 1] < 0) &&
        std::fabs(f[i]) < std::fabs(f[i - 1]) && std::fabs(f[i]) <= std::fabs(f[i + 1])) {
      const Extended sg = f[i] < 0 ? -1 : 1;
      Extended best = X[i], vbest = sg * f[i];
      GoldenLeast([&](Extended x, bool& has) { return sg * F(x, has); }, X[i - 1], X[i + 1], 80, best, vbest);
      if (vbest < 0) {
        if (narrow(X[i - 1], f[i - 1], best, sg * vbest)) return true;
        if (narrow(best, sg * vbest, X[i + 1], f[i + 1])) return true;
        if (Run.ErrorCode == msgCancelledByUser) return false;
      }
    }
  }
  return false;
}

// Whether f, a quality residual of Value, is a root's and not the middle of
// a step of the model: near Tc the saturated vapour's volume jumps where its
// iteration gives way to the corresponding-states estimate (R134a's mixture
// volume at x = 0.6 drops by a tenth 0.7 K below Tc), and a search closes
// on the jump as on a change of sign.
bool QualityRootResidual(Extended f, Extended Value) {
  return Finite(f) && f != FailedOutput && std::fabs(f) <= 1e-7L * (std::fabs(Value) + 1e-3L);
}

// The temperatures at which the searches of the dome look for a change of
// sign, from the range's end up to Tc: a root below the fluid's range (the
// saturated vapour's u and h have a maximum, and ammonia's vapour of 1214
// kJ/kg is also one at 185 K) is passed over for one in it. The dome
// reaches up to Tc itself: the sweep's states a part in 1E6 below Tc (0.4 mK
// for ammonia) lie where the saturated liquid's density fit stops
// changing, and the mixture's v or s at a fixed quality there has a least
// or greatest value a few 1E-7 Tc wide.
std::vector<Extended> DomeGrid() {
  const Extended lo = std::max(SearchFloor(), InRangeFloor()), knee = 0.95L * Tc(), top = Tc() * (1 - 1e-11L);
  const Extended coarse = (knee - lo) / 40, fine = 0.0025L * Tc();
  std::vector<Extended> grid;
  for (Extended a = lo; a < top;) {
    grid.push_back(a);
    // The last fine steps halved toward Tc, where the mixture turns fast.
    const Extended step = a < top - 2 * fine ? fine : std::max((top - a) / 2, 1e-11L * Tc());
    a = std::min(top, a < knee ? std::min(knee, a + coarse) : a + step);
    if (a >= top) grid.push_back(top);
  }
  return grid;
}

// A pure fluid's wet state of the pair (a, Va), (b, Vb) with b 5 (s) or 6
// (v) and a 3 (h), 4 (u) or 5 (s): at each T of the dome the quality
// follows from b (v and s are linear in x at one T), the residual is a's
// miss; the first change of sign from the cold end is narrowed. The
// two-phase iterations of these pairs work from the saturated vapour's
// values, which just below Tc step where its volume becomes the estimate,
// and a wet state beside the vapour end (R12 2 mK below Tc at x = 0.9997
// by s and v) was answered by a point of the equation above the dome.
// True with the state set.
bool WetStateOfPair(int a, Extended Va, int b, Extended Vb) {
  if (Properties.MH.Blend || !(b == 5 || b == 6) || !(a >= 3 && a <= 5) || a == b) return false;
  const TMHStateVars saved = S;
  auto valueOf = [](const TMix& m, int k, Extended x) {
    return k == 3 ? m.h : k == 4 ? m.h - MHJPrime * m.P * m.v : k == 5 ? m.s : m.v;
    (void)x;
  };
  Extended xAt = 0;
  auto F = [&](Extended T, bool& ok) -> Extended {
    Run.ErrorCode = 0;
    TMix m0, m1;
    ok = Mixture(T, 0, m0) && Mixture(T, 1, m1);
    if (!ok) return 0;
    const Extended b0 = valueOf(m0, b, 0), b1 = valueOf(m1, b, 1);
    xAt = Ratio(Vb - b0, b1 - b0);
    ok = !Err() && Finite(xAt) && xAt >= 0 && xAt <= 1;
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    if (!ok) return 0;
    const Extended a0 = valueOf(m0, a, 0), a1 = valueOf(m1, a, 1);
    // u = h - J' P v is linear in x too: P is the same at both ends.
    return a0 + xAt * (a1 - a0) - Va;
  };
  Extended T = 0;
  const bool found = FirstRootOnGrid(F, DomeGrid(), 1e-9L * (std::fabs(Va) + 1), T);
  if (Run.ErrorCode == msgCancelledByUser) return false;
  Run.ErrorCode = 0;
  if (found) {
    bool ok = false;
    F(T, ok);
    if (ok) {
      StateTx(T, xAt);
      if (!Err()) return true;
    }
  }
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  S = saved;
  return false;
}

bool LowestQualityRoot(TMHResidual Residual, Extended Value, Extended x, Extended& T) {
  const std::vector<Extended> grid = DomeGrid();
  auto F = [&](Extended TT, bool& ok) {
    Run.ErrorCode = 0;
    const Extended f = Residual(TT, Value, x);
    ok = !Err() && Finite(f) && f != FailedOutput;
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    return f;
  };
  // A change of sign over a step of the model is no root, and the search
  // goes on above it; near Tc the mixture's s (or v) at a fixed quality has
  // a least value, and a state just above it has two roots a hair apart.
  const bool found = FirstRootOnGrid(F, grid, 1e-7L * (std::fabs(Value) + 1e-3L), T);
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  return found;
}

bool QualityTemperature(TMHResidual Residual, Extended Value, Extended x, int N, Extended D, Extended& T) {
  if (x < 0 || x > 1) {
    Fail(msgQualityRange);
    return false;
  }
  T = ScanStart(Residual, Value, x, N, D);
  MHSecantSolve(T, Residual, 1e-5L, Value, x);
  // The mixture's h, s or v at fixed x is no monotonic function of T near
  // Tc, and the secant from the scan's start can leave the dome (a state at
  // 0.6 Tc came back above Tc) or stall: the dome's lowest root is then
  // searched from the cold end.
  if (!Err() && T < Tc() && T >= InRangeFloor() && QualityRootResidual(Residual(T, Value, x), Value)) return true;
  if (Run.ErrorCode == msgCancelledByUser) return false;
  const Extended secantT = T;
  const int32_t secantError = Run.ErrorCode;
  if (LowestQualityRoot(Residual, Value, x, T)) return true;
  if (Run.ErrorCode == msgCancelledByUser) return false;
  T = secantT;
  Run.ErrorCode = secantError;
  // A secant that closed on a step of the model (near Tc the saturated
  // vapour's volume jumps where the equation's root gives way to the
  // corresponding-states estimate) found no state: ammonia's mixture by
  // (v, x) came back 1.6 K below its state with another volume.
  if (!Err() && T < Tc() && !QualityRootResidual(Residual(T, Value, x), Value)) Fail(msgPropertyNoConvergence);
  return !Err();
}

void StateVx(Extended v, Extended x) {
  Extended T;
  if (!QualityTemperature(&QualityResidual<&TMix::v>, v, x, 16, 0.05L, T)) return;
  FinishMixture(T, x);
  S.v = v;
}

void StateSx(Extended s, Extended x) {
  // The saturated liquid of entropy s is asked for again and again by the
  // searches over pressures of (h, s) and (u, s) (each trial's (P, s) state
  // of a liquid): its temperature is kept with the liquid's memo.
  auto& memo = Properties.MH.LiquidOfEntropy;
  const bool liquid = x == 0 && !Err();
  Extended T;
  if (liquid && memo.SxValid && memo.SxS == s) {
    T = memo.SxT;
  } else {
    if (!QualityTemperature(&QualityResidual<&TMix::s>, s, x, 16, 0.05L, T)) return;
    if (liquid && !Err()) {
      memo.SxValid = true;
      memo.SxS = s;
      memo.SxT = T;
    }
  }
  if (T > Tc()) return Fail209();
  FinishMixture(T, x);
  S.s = s;
}

void StateHx(Extended h, Extended x) {
  Extended T;
  if (!QualityTemperature(&QualityResidual<&TMix::h>, h, x, 9, 0.1L, T)) return;
  // A blend's state is the mixture of its (T, x) routine, which the search
  // solved: at the bubble pressure its vapour end is another volume (R410A
  // 0.03 K below Tc: 0.0024875 m^3/kg for the 0.0025775 of its (T, x)).
  FinishMixture(T, x);
  S.h = h;
}

void StateUx(Extended u, Extended x) {
  if (x < 0 || x > 1) return Fail(msgQualityRange);
  Extended T = 0.8L * Tc();
  MHSecantSolve(T, &QualityEnergyResidual, 1e-5L, u, x);
  if ((Err() || T >= Tc() || T < InRangeFloor() || !QualityRootResidual(QualityEnergyResidual(T, u, x), u)) &&
      Run.ErrorCode != msgCancelledByUser) {
    const Extended secantT = T;
    const int32_t secantError = Run.ErrorCode;
    if (!LowestQualityRoot(&QualityEnergyResidual, u, x, T) && Run.ErrorCode != msgCancelledByUser) {
      T = secantT;
      Run.ErrorCode = secantError;
      // A secant that closed on a step of the model found no state (as in
      // QualityTemperature).
      if (!Err() && T < Tc() && !QualityRootResidual(QualityEnergyResidual(T, u, x), u))
        Fail(msgPropertyNoConvergence);
    }
  }
  if (Err()) return;
  FinishMixture(T, x);
  S.u = u;
  S.h = u + MHJPrime * S.P * S.v;
}

// Two-phase residual of (s, v) at T; leaves P, the mean quality and the
// mixture parts in the outputs.
struct TSvParts {
  Extended P = 0, vf = 0, vg = 0, hfg = 0, x = 0;
};

Extended SvResidual(Extended T, Extended s, Extended v, TSvParts& p) {
  p.P = MHSatPressure(T);
  if (Err()) return FailedOutput;
  p.vg = MHVolume(p.P, T);
  p.vf = 1 / MHSatLiquidDensity(T);
  p.hfg = MHVaporizationEnthalpy(p.P, p.vf, p.vg, T);
  const Extended sg = MHEntropy(p.vg, T);
  const Extended xs = Ratio(s - (sg - p.hfg / T), p.hfg / T);
  const Extended xv = Ratio(v - p.vf, p.vg - p.vf);
  p.x = (xs + xv) / 2;
  return xs - xv;
}

Extended SvScanResidual(Extended T, Extended s, Extended v) {
  TSvParts p;
  return SvResidual(T, s, v, p);
}

// The 1-D fallback of the caloric pairs above the dome at fixed v: the
// temperature whose h(T, v) (or u) matches.
Extended IsochoreEnthalpyResidual(Extended T, Extended target, Extended v) {
  if (T <= 0) {
    Fail(msgPropertyNoConvergence);
    return FailedOutput;
  }
  const Extended P = MHPressure(v, T);
  return MHEnthalpy(T, v, P) - target;
}
Extended IsochoreEnergyResidual(Extended T, Extended target, Extended v) {
  if (T <= 0) {
    Fail(msgPropertyNoConvergence);
    return FailedOutput;
  }
  const Extended P = MHPressure(v, T);
  return MHEnthalpy(T, v, P) - MHJPrime * P * v - target;
}

// The secant search of the two-phase pair routines, on F(T) from T0 and T1
// (residuals f0, f1), each step scaled by Damping: at most 51 steps, until
// |F| < MHQualityTolerance. Once the residual's noise is reached, the closest
// iterate (F evaluated there again, so that what F leaves is of that T).
// Returns T, with its residual in f.
template <class TFun>
Extended TwoPhaseSecant(TFun F, Extended T0, Extended f0, Extended T1, Extended f1, Extended Damping, Extended& f) {
  Extended T = T1;
  f = f1;
  int steps = 0;
  Extended bestT = T, bestF = f;
  while (!Err() && std::fabs(f) >= MHQualityTolerance && steps <= 50) {
    ++steps;
    if (f1 == f0) break;
    T = T1 - Damping * f1 * (T1 - T0) / (f1 - f0);
    f = F(T);
    T0 = T1;
    f0 = f1;
    T1 = T;
    f1 = f;
    if (!Finite(T) || !Finite(f)) break;
    if (std::fabs(f) < std::fabs(bestF)) bestT = T, bestF = f;
  }
  if (!Err() && (!Finite(f) || std::fabs(bestF) < std::fabs(f))) {
    T = bestT;
    f = F(T);
  }
  return T;
}

// The energies of a state found from h (isU false) or u (isU true) given:
// the given one kept, the other from P and v.
void FinishGivenEnergy(Extended given, bool isU) {
  if (isU) {
    S.u = given;
    S.h = given + MHJPrime * S.P * S.v;
  } else {
    S.h = given;
    S.u = MHIntEnergy();
  }
}

// The fluid beyond Tc: the states of the equation of entropy s, at volume v
// (IsentropeVolume) or at the temperature where h (or u) is as given
// (SupercriticalIsentrope). A dense fluid there is no state of the dome's
// iterations, which end in a negative quality, nor of the (P, s) routine,
// which answers the liquid's estimate above Pc. False (no error) when the
// state lies below Tc.
bool IsentropeVolume(Extended T, Extended s, Extended& v) {
  return VolumeOnIsotherm([&](Extended vv) { return MHEntropy(vv, T) - s; }, 0.5L * MHC(mh::vc), 2 * MHC(mh::vc), v);
}

// The single-phase state of the equation at T and v, of entropy s.
void EquationStateTv(Extended T, Extended v, Extended s) {
  // The vapour of (T, v) as that pair answers it: beside Tc the vapour of
  // (T, P) is the corresponding-states estimate, whose equation pressure is
  // not its P, and the pressure is the one whose vapour has the volume v.
  SuperheatTv(T, v);
  S.s = s;
}

bool SupercriticalIsochoreOfEntropy(Extended s, Extended v) {
  Extended T = Tc();
  const bool found = MHEntropy(v, Tc()) <= s &&
                     RisingRoot([&](Extended TT) { return MHEntropy(v, TT) - s; }, Tc(), 1.5L * Tc(), false, Tc(), T);
  if (!found || Err()) {
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    return false;
  }
  EquationStateTv(T, v, s);
  return true;
}

bool SupercriticalIsentrope(Extended given, Extended s, bool isU) {
  Extended v = 0;
  auto G = [&](Extended T) -> Extended {
    if (!IsentropeVolume(T, s, v)) return std::numeric_limits<Extended>::quiet_NaN();
    const Extended P = MHPressure(v, T);
    return MHEnthalpy(T, v, P) - (isU ? MHJPrime * P * v : 0) - given;
  };
  // The bracket: the first change of sign over temperatures from Tc up,
  // closest beside Tc and in steps of 0.02 Tc further on. Along a dense
  // isentrope just above Tc, u falls with T (R141b's by a quarter of a
  // kJ/kg over 10 K) where it rises further up, so neither direction is
  // assumed. Above 1.5 Tc the isentrope leaves the dense fluid's range of
  // volumes, where it has no volume to answer.
  std::vector<Extended> grid;
  for (Extended d = 1e-9L; d < 0.02L; d *= 2) grid.push_back(Tc() * (1 + d));
  for (Extended r = 1.02L; r <= 1.5L + 1e-9L; r += 0.02L) grid.push_back(r * Tc());
  Extended lo = 0, hi = 0, glo = 0, ghi = 0;
  bool bracket = false, havePrev = false;
  for (const Extended T : grid) {
    const Extended g = G(T);
    if (Run.ErrorCode == msgCancelledByUser) return false;
    if (Err() || !Finite(g)) {
      Run.ErrorCode = 0;
      havePrev = false;
      continue;
    }
    if (g == 0 || (havePrev && (g < 0) != (ghi < 0))) {
      lo = havePrev ? hi : T;
      glo = havePrev ? ghi : g;
      hi = T;
      ghi = g;
      bracket = true;
      break;
    }
    lo = hi;
    hi = T;
    ghi = g;
    havePrev = true;
  }
  Extended T = 0;
  if (!bracket) {
    // Still below the given value at 1.5 Tc: the isentrope of a hot gas,
    // rising; its root is searched further up (one beyond the range gets
    // the range's message).
    if (!havePrev || ghi > 0) return false;
    if (!RisingRoot(G, lo > 0 ? lo : Tc(), hi, false, Tc(), T) || Err() || !IsentropeVolume(T, s, v) || Err()) {
      if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
      return false;
    }
    EquationStateTv(T, v, s);
    FinishGivenEnergy(given, isU);
    return true;
  }
  bool ok = true;
  if (glo != 0 && ghi != 0)
    IllinoisRoot([&](Extended T) {
                   const Extended g = G(T);
                   ok = !Err() && Finite(g);
                   return g;
                 },
                 lo, glo, hi, ghi, 200,
                 [](Extended f, Extended l, Extended h) { return f == 0 || std::fabs(h - l) <= 1e-15L * h; },
                 [&] { return ok && Run.ErrorCode <= 0; });
  if (Run.ErrorCode == msgCancelledByUser) return false;
  Run.ErrorCode = 0;
  T = std::fabs(glo) <= std::fabs(ghi) ? lo : hi;
  const Extended g = G(T);
  const bool found = !Err() && Finite(g) && std::fabs(g) <= 1e-9L * (std::fabs(given) + 1) && IsentropeVolume(T, s, v);
  if (!found || Err()) {
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    return false;
  }
  EquationStateTv(T, v, s);
  FinishGivenEnergy(given, isU);
  return true;
}

// The dense fluid just above Tc of entropy s and h (or u) as given, by
// Newton's method on T and ln v over the equation's own surface. A few
// kelvin above Tc the isotherm's entropy has a least value at a dense
// volume: the isentrope begins there, at a temperature above Tc, with two
// volumes of s beside it, and a search along T from Tc (a volume of s for
// each T) has no bracket at that end. The starts are the best points of a
// grid of temperatures and volumes. False (no error) without a state.
bool DenseStateOfEntropy(Extended given, Extended s, bool isU) {
  auto eval = [&](Extended T, Extended lnv, Extended& fu, Extended& fs) {
    const Extended v = std::exp(lnv);
    const Extended P = MHPressure(v, T);
    fu = (MHEnthalpy(T, v, P) - (isU ? MHJPrime * P * v : 0) - given) / T;
    fs = MHEntropy(v, T) - s;
    return !Err() && Finite(fu) && Finite(fs);
  };
  struct TStart {
    Extended r, T, lnv;
  };
  std::vector<TStart> starts;
  const Extended lnvc = std::log(MHC(mh::vc));
  for (int i = 0; i <= 24; ++i) {
    const Extended T = Tc() * (1 + 1e-5L * std::pow(1e4L, i / 24.0L));
    for (int j = 0; j <= 24; ++j) {
      const Extended lnv = lnvc + std::log(0.3L) + std::log(2 / 0.3L) * j / 24;
      Extended fu = 0, fs = 0;
      const bool ok = eval(T, lnv, fu, fs);
      if (Run.ErrorCode == msgCancelledByUser) return false;
      Run.ErrorCode = 0;
      if (ok) starts.push_back({fu * fu + fs * fs, T, lnv});
    }
  }
  std::sort(starts.begin(), starts.end(), [](const TStart& A, const TStart& B) { return A.r < B.r; });
  const Extended tolU = 1e-11L * (std::fabs(given) + 1), tolS = 1e-11L * (std::fabs(s) + 1e-3L);
  for (size_t k = 0; k < std::min<size_t>(4, starts.size()); ++k) {
    Extended T = starts[k].T, lnv = starts[k].lnv;
    for (int n = 0; n < 40; ++n) {
      Extended fu = 0, fs = 0;
      if (!eval(T, lnv, fu, fs)) break;
      if (std::fabs(fu * T) <= tolU && std::fabs(fs) <= tolS) {
        if (T <= Tc()) break;
        const Extended v = std::exp(lnv);
        EquationStateTv(T, v, s);
        FinishGivenEnergy(given, isU);
        if (Err()) break;
        return true;
      }
      const Extended dT = 1e-7L * T, dl = 1e-7L;
      Extended fuT = 0, fsT = 0, fuV = 0, fsV = 0;
      if (!eval(T + dT, lnv, fuT, fsT) || !eval(T, lnv + dl, fuV, fsV)) break;
      const Extended a = (fuT - fu) / dT, b = (fuV - fu) / dl, c = (fsT - fs) / dT, d = (fsV - fs) / dl;
      const Extended det = a * d - b * c;
      if (!(det != 0) || !Finite(det)) break;
      Extended sT = -(d * fu - b * fs) / det, sl = -(-c * fu + a * fs) / det;
      // Steps held to a hundredth of Tc and a tenth in ln v.
      const Extended k1 = std::max<Extended>({1, std::fabs(sT) / (0.01L * Tc()), std::fabs(sl) / 0.1L});
      T += sT / k1;
      lnv += sl / k1;
    }
    if (Run.ErrorCode == msgCancelledByUser) return false;
    Run.ErrorCode = 0;
  }
  return false;
}

// Newton's method on (X, Y) for F = (f1, f2) = 0, to |f1| <= Tol1 and
// |f2| <= Tol2, from close by: F(X, Y, f1, f2) is false where it has no
// value; forward differences dX, dY; steps held to MaxX and MaxY (a long
// step would leave for another root) and halved while they land where F
// has no value or the residual grows. False without a root.
template <class TFun>
bool NewtonNear(TFun F, Extended& X, Extended& Y, Extended dX, Extended dY, Extended MaxX, Extended MaxY, Extended Tol1,
                Extended Tol2) {
  Extended f1 = 0, f2 = 0;
  if (!F(X, Y, f1, f2)) return false;
  auto norm = [&](Extended a, Extended b) { return (a / Tol1) * (a / Tol1) + (b / Tol2) * (b / Tol2); };
  for (int n = 0; n < 24; ++n) {
    if (std::fabs(f1) <= Tol1 && std::fabs(f2) <= Tol2) return true;
    // Beside an edge of F's domain (the saturation line, where a vapour
    // beside it ends) the differences are taken backward.
    Extended f1X = 0, f2X = 0, f1Y = 0, f2Y = 0, hX = dX, hY = dY;
    if (!F(X + hX, Y, f1X, f2X) && !F(X + (hX = -dX), Y, f1X, f2X)) return false;
    if (!F(X, Y + hY, f1Y, f2Y) && !F(X, Y + (hY = -dY), f1Y, f2Y)) return false;
    const Extended a = (f1X - f1) / hX, b = (f1Y - f1) / hY, c = (f2X - f2) / hX, d = (f2Y - f2) / hY;
    const Extended det = a * d - b * c;
    if (!(det != 0) || !Finite(det)) return false;
    Extended sX = -(d * f1 - b * f2) / det, sY = -(-c * f1 + a * f2) / det;
    const Extended k1 = std::max<Extended>({1, std::fabs(sX) / MaxX, std::fabs(sY) / MaxY});
    sX /= k1;
    sY /= k1;
    const Extended r0 = norm(f1, f2);
    // The step, a hair short of it (a root on the domain's edge), then
    // halved.
    bool moved = false;
    for (int k = 0; k < 9 && !moved; ++k) {
      const Extended q = k == 0 ? 1 : k == 1 ? 1 - 1e-7L : std::ldexp(1.0L, 1 - k);
      Extended g1 = 0, g2 = 0;
      if (F(X + q * sX, Y + q * sY, g1, g2) && norm(g1, g2) < r0) {
        X += q * sX;
        Y += q * sY;
        f1 = g1;
        f2 = g2;
        moved = true;
      }
    }
    if (!moved) return false;
  }
  return std::fabs(f1) <= Tol1 && std::fabs(f2) <= Tol2;
}

// Whether (T, P) gives a vapour (or a fluid beyond Tc): below Tc a
// pressure below the saturation pressure.
bool VapourOfTP(Extended T, Extended P) {
  if (!(P > 0) || !Finite(P) || !(T > 0)) return false;
  if (T >= Tc()) return true;
  const Extended Psat = VapourTopPressure(T);
  const bool ok = !Err() && VapourSide(P, Psat) && P < Psat;
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  return ok;
}

// The vapour (T, P) beside Tc whose h (or u) is as given and whose Kind's
// value (5 s, 6 v) is Z, by Newton's method on T and ln P over the (T, P)
// states themselves (beside Tc the vapour's volume of (T, P) is often the
// corresponding-states estimate, not the equation's root, so the equation's
// surface does not hold the state), from each start in turn (T, P0[i]; a
// start that is no vapour is passed over). The search stays on its start's
// side of Tc: beside Tc a pair can name a second state across it (an R12
// vapour 0.1 K below Tc and one 0.03 K above), and the one continuous with
// the vapour below is answered. Taken only with the pair's values to 1E-9.
// True with the state set; false (no error, the state as it was) without.
bool VapourOfPairNear(Extended given, bool isU, int Kind, Extended Z, Extended T, std::initializer_list<Extended> P0) {
  if (!(T > 0) || !Finite(T)) return false;
  const TMHStateVars saved = S;
  const bool below = T < Tc();
  const Extended tolE = 1e-10L * (std::fabs(given) + 1) / T, tolZ = 1e-10L * (Kind == 6 ? 1 : std::fabs(Z) + 1e-3L);
  auto F = [&](Extended X, Extended Y, Extended& fe, Extended& fz) {
    const Extended P = std::exp(Y);
    if ((X < Tc()) != below || !VapourOfTP(X, P)) return false;
    const Extended vv = MHVolume(P, X);
    fe = (MHEnthalpy(X, vv, P) - (isU ? MHJPrime * P * vv : 0) - given) / X;
    fz = Kind == 6 ? std::log(vv / Z) : MHEntropy(vv, X) - Z;
    const bool ok = !Err() && Finite(fe) && Finite(fz);
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    return ok;
  };
  for (const Extended start : P0) {
    if (Run.ErrorCode == msgCancelledByUser) break;
    Extended X = T, Y = std::log(start);
    if (!VapourOfTP(T, start) || !NewtonNear(F, X, Y, 1e-7L * T, 1e-7L, 0.001L * Tc(), 0.01L, tolE, tolZ)) continue;
    const Extended P = std::exp(Y);
    // A vapour within the rounding of (T, P) of the saturation pressure (a
    // root on that edge) is the saturated vapour, which (T, P) cannot place.
    const Extended Psat = X >= Tc() ? 0 : VapourTopPressure(X);
    if (X < Tc() && !Err() && P >= Psat * (1 - 1e-7L)) StateTx(X, 1);
    else VapourTP(X, P);
    const Extended back = Kind == 6 ? S.v : S.s;
    if (!Err() && std::fabs((isU ? S.u : S.h) - given) <= 1e-9L * (std::fabs(given) + 1) &&
        std::fabs(back - Z) <= 1e-9L * (std::fabs(Z) + (Kind == 6 ? 0 : 1))) {
      if (Kind == 6) S.v = Z;
      else S.s = Z;
      FinishGivenEnergy(given, isU);
      return true;
    }
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  }
  S = saved;
  return false;
}

// The vapour of entropy s and h (or u) as given beside Tc, from (T, v): the
// two-phase iteration's end, whose quality above 1 carries its volume past
// the saturated vapour's. Newton's method on T and ln v over the
// equation's surface first, taken when it is the vapour of its (T, P);
// else the vapour of the (T, P) states from there, or from just below the
// saturation pressure (where the vapour's volume steps to the estimate,
// the surface's pressure can lie on the other side of the step). The
// searches along the isentrope meet the model's steps beside Tc and take
// seconds.
bool VapourOfEntropyNear(Extended given, Extended s, bool isU, Extended T, Extended v) {
  if (!(T > 0) || !(v > 0) || !Finite(T) || !Finite(v)) return false;
  const bool below = T < Tc();
  Extended X = T, Y = std::log(v);
  const bool onSurface = NewtonNear(
      [&](Extended TT, Extended lnv, Extended& fe, Extended& fs) {
        if ((TT < Tc()) != below) return false;
        const Extended vv = std::exp(lnv);
        const Extended P = MHPressure(vv, TT);
        fe = (MHEnthalpy(TT, vv, P) - (isU ? MHJPrime * P * vv : 0) - given) / TT;
        fs = MHEntropy(vv, TT) - s;
        const bool ok = !Err() && Finite(fe) && Finite(fs);
        if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
        return ok;
      },
      X, Y, 1e-7L * T, 1e-7L, 0.001L * Tc(), 0.05L, 1e-11L * (std::fabs(given) + 1) / T, 1e-11L * (std::fabs(s) + 1e-3L));
  if (!onSurface) X = T;
  const Extended P0 = onSurface ? MHPressure(std::exp(Y), X) : MHPressure(v, T);
  const Extended Psat = X >= Tc() ? P0 : VapourTopPressure(X) * (1 - 1e-6L);
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  return VapourOfPairNear(given, isU, 5, s, X, {P0, Psat});
}

// A state of (h or u, s) found beyond three times Pc gives way to the
// dense fluid's state of the pair just above Tc, when there is one.
void PreferDenseStateNearTc(Extended given, Extended s, bool isU) {
  if (Err() || !(S.P > 3 * Pc())) return;
  const TMHStateVars far = S;
  if (!DenseStateOfEntropy(given, s, isU) || Err() || !(S.P < far.P)) {
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    S = far;
  }
}

void StateSv(Extended s, Extended v) {
  TSvParts p;
  Extended T0 = ScanStart(&SvScanResidual, s, v, 16, 0.05L);
  Extended f0 = SvResidual(T0, s, v, p);
  Extended T1 = 1.05L * T0;
  Extended f1 = SvResidual(T1, s, v, p);
  Extended f;
  Extended T = TwoPhaseSecant([&](Extended X) { return SvResidual(X, s, v, p); }, T0, f0, T1, f1, 1, f);
  // Nothing is wet at or above Tc, where the vapour-pressure equation runs on.
  if (p.x > 1 || Err() || !Finite(T) || std::fabs(f) >= MHQualityAccepted || T >= Tc()) {
    Run.ErrorCode = 0;
    T = 0.8L * Tc();
    MHSecantSolve(T, &TemperatureEntropyResidual, 1e-5L, s, v);
    if (Err()) return;
    EquationStateTv(T, v, s);
  } else {
    // A mean quality at 0 to its rounding names the saturated liquid, whose s
    // and v the incompressible liquid has at every pressure: that liquid is
    // the state. The equation beyond Tc has a second root of the same s and
    // v at a million kPa, but along the isochore the entropy rises with T
    // from the liquid's, so no state of the fluid lies there. A quality
    // clearly below 0 is no state of the dome: the dense fluid beyond Tc.
    if (p.x < -MHOnLiquidLine && v < MHC(mh::vc) && SupercriticalIsochoreOfEntropy(s, v)) return;
    if (Err()) return;
    if (p.x < 0 && p.x >= -MHOnLiquidLine) p.x = 0;
    S.T = T;
    S.s = s;
    S.v = v;
    S.P = p.P;
    S.x = p.x;
    S.h = MHEnthalpy(T, p.vg, p.P) - (1 - p.x) * p.hfg;
  }
  S.u = MHIntEnergy();
}

bool StateGivesPairBack(int a, Extended Va, int b, Extended Vb, Extended Tol, bool ByVolume);

// The state of h (or u) and s. The liquid of entropy s (saturated for u,
// compressed for h) and a blend's state of the dome's iteration (whose
// vapour end is the one at the bubble pressure, not the dew-line vapour of
// the blend's own mixture) are answered before the single-phase searches
// run, when they give the pair back; one that does not is kept in Early
// (HaveEarly: the first such) while those searches look on. Beside Tc the
// liquid line's entropy steps where the vapour's volume changes to its
// estimate, and an entropy inside a step has no liquid: the liquid then
// found lies on the step's edge, its entropy not the given one.
void StateHsSearch(Extended cal, Extended s, bool isU, TMHStateVars& Early, bool& HaveEarly) {
  const Extended given = cal;
  auto answers = [&] {
    if (StateGivesPairBack(isU ? 4 : 3, given, 5, s, 1e-6L, false)) return true;
    if (Run.ErrorCode == msgCancelledByUser) return true;
    if (!HaveEarly) Early = S;
    HaveEarly = true;
    return false;
  };
  // The saturated liquid of entropy s: the lowest such on the liquid line,
  // as the (P, s) pair answers (the line's entropy has steps near Tc). An
  // entropy above every saturated liquid's on the line (a fluid above the
  // critical point) names no liquid: the search of the (s, x) pair along
  // the line is not run for it in vain.
  int below = 0, notBelow = 0;  // saturated liquids of the line below s, and the others
  bool aboveTheLine = false;
  // The search is the (P, s) pair's for its compressed liquid, whose memo
  // it fills: the trial pressures of the isentrope below then skip it.
  auto& memo = Properties.MH.LiquidOfEntropy;
  if (!SatLiquidWhere([&](Extended T) {
        StateTx(T, 0);
        if (Err()) return FailedOutput;
        ++(S.s < s ? below : notBelow);
        return S.s - s;
      })) {
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    memo = {true, s, 0};
    aboveTheLine = below > 0 && notBelow == 0;
    if (!aboveTheLine) StateSx(s, 0);
  } else {
    memo = {true, s, S.T};
  }
  if (!aboveTheLine) {
    if (!Err() && isU && std::fabs(given - S.u) <= MHLiquidEnergyTolerance) {
      // The saturated liquid of entropy s (u and s leave a liquid's pressure open).
      S.u = given;
      S.h = given + MHJPrime * S.P * S.v;
      if (answers()) return;
    }
    if (!Err() && !isU) {
      const Extended Pest = (given - S.u) / (S.v * MHJPrime);
      if (Pest > S.P) {
        // A compressed liquid of the incompressible model: the saturated
        // liquid's u and v at the pressure that makes h come out as given.
        S.P = Pest;
        S.h = given;
        S.x = MHLiquidMarker;
        if (answers()) return;
      }
    }
  }
  Run.ErrorCode = 0;
  Extended xs = 0;  // the quality of the entropy at the last T
  auto residual = [&](Extended T, Extended& x, Extended& P, Extended& v, Extended& h) -> Extended {
    P = MHSatPressure(T);
    if (Err()) return FailedOutput;
    const Extended vg = MHVolume(P, T), vf = 1 / MHSatLiquidDensity(T);
    const Extended hfg = MHVaporizationEnthalpy(P, vf, vg, T);
    const Extended sf = MHEntropy(vg, T) - hfg / T;
    xs = Ratio(s - sf, hfg / T);
    h = given;
    if (isU) {
      const Extended vv = xs > 1 ? vg : vf + xs * (vg - vf);
      h = given + MHJPrime * P * vv;
    }
    const Extended xh = Ratio(h - (MHEnthalpy(T, vg, P) - hfg), hfg);
    x = (xh + xs) / 2;
    v = vf + x * (vg - vf);
    return xh - xs;
  };
  Extended x = 0, P = 0, v = 0, h = 0;
  // Start: the first change of sign from 0.95 Tc down in steps of 0.05 Tc
  // (not below the triple point, where the equations have spurious roots),
  // else the T of smallest |residual| with x >= 0.
  const Extended Tfloor = SearchFloor();
  Extended T0 = 0.95L * Tc(), best = -1, T1 = 0, f0 = 0, f1 = 0;
  bool bracket = false;
  Extended prevT = 0, prevF = 0;
  bool havePrev = false;
  for (int i = 0; i <= 17; ++i) {
    const Extended T = (0.95L - 0.05L * i) * Tc();
    if (T < Tfloor) break;
    const Extended f = residual(T, x, P, v, h);
    if (Err() || !Finite(f)) {
      Run.ErrorCode = 0;
      havePrev = false;
      continue;
    }
    if (havePrev && (f < 0) != (prevF < 0) && x >= 0) {
      T0 = prevT;
      f0 = prevF;
      T1 = T;
      f1 = f;
      bracket = true;
      break;
    }
    if (x >= 0 && (best < 0 || std::fabs(f) < best)) {
      best = std::fabs(f);
      T0 = T;
    }
    prevT = T;
    prevF = f;
    havePrev = true;
  }
  if (!bracket) {
    f0 = residual(T0, x, P, v, h);
    T1 = 1.05L * T0;
    f1 = residual(T1, x, P, v, h);
    if (x < 0) {
      T1 = 0.96L * T0;
      f1 = residual(T1, x, P, v, h);
    }
  }
  Extended f;
  const Extended T =
      TwoPhaseSecant([&](Extended X) { return residual(X, x, P, v, h); }, T0, f0, T1, f1, 0.8L, f);
  // Nothing is wet at or above Tc (the saturation pressure's equation runs
  // on past it, and the secant may follow it there).
  // A mean quality above 1 by the rounding of the two qualities is the
  // saturated vapour the iteration matched: beside Tc the single-phase
  // searches below reach it only through the model's step between the
  // vapour's root and its estimate, after seconds.
  const bool onVapourLine = !Properties.MH.Blend && x > 1 && x <= 1 + MHOnVapourLine;
  if (onVapourLine) x = 1;
  const bool twoPhase = !(x > 1 || x < 0 || Err() || !Finite(T) || std::fabs(f) >= MHQualityAccepted || T < Tfloor ||
                          T >= Tc());
  if (twoPhase && onVapourLine) v = MHVolume(P, T);
  // The wet state at T of the last residual's values.
  auto setWet = [&](Extended TT) {
    S.T = TT;
    S.P = P;
    S.x = x;
    S.v = v;
    S.s = s;
    S.h = h;
    if (isU) {
      S.u = given;
      S.h = given + MHJPrime * P * v;
    } else {
      S.u = MHIntEnergy();
    }
  };
  if (twoPhase) {
    setWet(T);
    if (!Properties.MH.Blend || answers()) return;
  }
  // Not two-phase: the single-phase state (an iteration that failed inside
  // the dome gets its chance there too; without one the error is 210).
  if (Run.ErrorCode == msgCancelledByUser) return;
  // The iteration's end beside Tc starts the search of a vapour: past the
  // saturated vapour when its quality came out above 1; from the saturated
  // vapour at its temperature when it stalled (the two-phase residual steps
  // where the vapour's volume changes to the estimate).
  const bool stalled = !(std::fabs(f) < MHQualityAccepted) && x > 0;
  const bool vapourNear = !Err() && Finite(T) && T > 0.95L * Tc() && T < Tc() &&
                          ((x > 1 && std::fabs(f) < MHQualityAccepted) || stalled);
  Run.ErrorCode = 0;
  if (vapourNear) {
    const Extended vs = stalled ? MHVolume(VapourTopPressure(T), T) : v;
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    if (VapourOfEntropyNear(given, s, isU, T, vs)) return;
  }
  // Beside Tc the residual steps where the saturated vapour's volume
  // changes between the equation's root and the corresponding-states
  // estimate, and the secant stalls on such a step. Between the steps the
  // residual is continuous, and a wet state can lie in a stretch above the
  // stall that the secant does not reach across them (R11 3 mK below Tc).
  // The temperatures from Tc down to the stall are scanned, closer together
  // toward Tc, for a change of sign that narrows to a zero, the one nearest
  // Tc first, and for the entropy's quality passing 1 where the residual
  // vanishes (a saturated vapour beside a step has its zero there, with no
  // change of sign between the scan's points). One that narrows to a step
  // is passed over: its ends' values stay apart as the bracket shrinks to a
  // ten-billionth of T.
  if (vapourNear && stalled && !Properties.MH.Blend) {
    const Extended span = Tc() - T;
    int top = 0;
    while (top < 40 && span * std::ldexp(1.0L, -top - 1) >= 1e-7L) ++top;
    // The zero of G (xs - 1 when OfQuality, else the residual) between
    // [lo, hi]: true with the state set when the residual vanishes there.
    auto wetRoot = [&](Extended lo, Extended glo, Extended hi, Extended ghi, bool OfQuality) -> bool {
      Extended fr = 0, gr = 0;
      bool good = true;
      const Extended Tr = IllinoisRoot(
          [&](Extended X) {
            fr = residual(X, x, P, v, h);
            good = !Err() && Finite(fr) && fr != FailedOutput;
            gr = OfQuality ? xs - 1 : fr;
            return gr;
          },
          lo, glo, hi, ghi, 200,
          [](Extended g, Extended l, Extended u) {
            return std::fabs(g) < MHQualityTolerance || std::fabs(u - l) <= 1e-10L * u;
          },
          [&] { return good; });
      if (!good || !(std::fabs(fr) < MHQualityAccepted) || !(std::fabs(gr) < MHQualityAccepted) || !(Tr < Tc()))
        return false;
      if (OfQuality) {
        x = 1;
        v = MHVolume(P, Tr);
      }
      if (Err() || x < 0 || x > 1) return false;
      setWet(Tr);
      return true;
    };
    Extended Tprev = 0, fprev = 0, qprev = 0;
    bool have = false;
    for (int k = top; k >= 0; --k) {
      CheckUserBreak();
      if (Run.ErrorCode == msgCancelledByUser) return;
      const Extended Tk = Tc() - span * std::ldexp(1.0L, -k);
      const Extended fk = residual(Tk, x, P, v, h), qk = xs - 1;
      const bool ok = !Err() && Finite(fk) && fk != FailedOutput && Finite(qk);
      Run.ErrorCode = 0;
      if (ok && have) {
        if ((fk < 0) != (fprev < 0) && wetRoot(Tk, fk, Tprev, fprev, false)) return;
        if (Run.ErrorCode == msgCancelledByUser) return;
        Run.ErrorCode = 0;
        if ((qk < 0) != (qprev < 0) && wetRoot(Tk, qk, Tprev, qprev, true)) return;
        if (Run.ErrorCode == msgCancelledByUser) return;
        Run.ErrorCode = 0;
      }
      have = ok;
      if (ok) Tprev = Tk, fprev = fk, qprev = qk;
    }
  }
  // Above the dome: along the isentrope s, h (and u) rise with P; each trial
  // pressure's state comes from the (P, s) routine.
  auto G = [&](Extended PP) {
    StatePs(PP, s);
    if (Err()) return FailedOutput;
    return (isU ? S.u : S.h) - given;
  };
  // A low-pressure vapour lies below half Pc: the bracket is then widened
  // downward from there, without the dense fluid at 2 Pc (where the
  // isentrope of a dilute gas has no state).
  Extended lo = 0.5L * Pc(), hi = 2 * Pc();
  const Extended gLo = G(lo);
  if (Run.ErrorCode == msgCancelledByUser) return;
  if (!Err() && gLo > 0) {
    hi = lo;
    lo = 0.25L * Pc();
  }
  Run.ErrorCode = 0;
  Extended Pf = Pc();
  // The isentrope's h has steps beside the critical point (where the
  // vapour's volume changes from the equation's root to its estimate): the
  // search may close on one, which is no root.
  // G is known to its last digits only (each value a search on an isobar):
  // the pressure is taken once it gives h (or u) to 1E-11.
  const bool rooted = RisingRoot(G, lo, hi, true, 0, Pf, 1e-11L * (std::fabs(given) + 1)) &&
                      std::fabs(G(Pf)) <= 1e-6L * (std::fabs(given) + 1);
  // An entropy inside a step of the liquid line has no liquid, and the
  // (P, s) routine's liquid of it (the step's edge at the dome's volume)
  // does not give the pair back: the search may close on one at the
  // pressure where that liquid begins (R22 30 mK above Tc by h and s, 70 kPa
  // below its pressure, as a liquid 0.7 K below Tc). The fluid beyond Tc is
  // looked for first; without one the liquid stands.
  // The fluid beyond Tc of the pair: the state of its isentrope there, else
  // the dense state of its entropy; false (no error) where neither is.
  auto beyondTc = [&]() -> bool {
    if (SupercriticalIsentrope(given, s, isU)) {
      PreferDenseStateNearTc(given, s, isU);
      return true;
    }
    return Run.ErrorCode == msgCancelledByUser || DenseStateOfEntropy(given, s, isU) ||
           Run.ErrorCode == msgCancelledByUser;
  };
  if (rooted && S.x == MHLiquidMarker && !StateGivesPairBack(isU ? 4 : 3, given, 5, s, 1e-6L, false) &&
      Run.ErrorCode != msgCancelledByUser) {
    if (beyondTc()) return;
    Run.ErrorCode = 0;
  }
  if (!rooted) {
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    if (!beyondTc()) Fail(msgPropertyNoConvergence);
    return;
  }
  StatePs(Pf, s);
  if (Err()) return;
  FinishGivenEnergy(given, isU);
  // Just above Tc a dense isentrope's u falls with T before it rises: the
  // pressure search may close on the far root (R141b at ten times Pc) of a
  // state a kelvin above Tc. The isentrope's root nearest Tc is taken then.
  if (S.P > 3 * Pc()) {
    const TMHStateVars far = S;
    if (!SupercriticalIsentrope(given, s, isU) || Err() || !(S.P < far.P)) {
      if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
      S = far;
      PreferDenseStateNearTc(given, s, isU);
    }
  }
}

// An early answer that does not give the pair back gives way to a
// single-phase state of the searches that does (R410A 12 mK above Tc at
// 1.5 Pc by u and s came back as the saturated liquid of its entropy, 11 K
// colder, after a search along T of 20 ms found nothing better; R12 5 K
// above Tc by h and s as a liquid 2 K below Tc, on a step of the line). Otherwise
// it stands, as before, and the caller's search along T follows: a wet state
// the searches reach after a liquid was passed over is the dome iteration's,
// whose qualities agree to 1E-9, a few 1E-10 off in T beside Tc, where that
// search answers it exactly.
void StateHs(Extended cal, Extended s, bool isU) {
  TMHStateVars early;
  bool haveEarly = false;
  StateHsSearch(cal, s, isU, early, haveEarly);
  if (!haveEarly || Run.ErrorCode == msgCancelledByUser) return;
  const bool singlePhase = S.x == MHLiquidMarker || S.x == MHVapourMarker;
  if (!Err() && singlePhase && StateGivesPairBack(isU ? 4 : 3, cal, 5, s, 1e-6L, false)) return;
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  S = early;
}

// The isochore v at or beyond Tc where h (or u) is as given, when there is
// one (after the incompressible liquid, which the model may also offer).
bool SupercriticalIsochore(Extended given, Extended v, bool isU) {
  auto G = [&](Extended T) {
    const Extended P = MHPressure(v, T);
    return MHEnthalpy(T, v, P) - (isU ? MHJPrime * P * v : 0) - given;
  };
  if (v >= MHC(mh::vc) || G(Tc()) > 0 || Err()) {
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    return false;
  }
  Extended T = Tc();
  if (!RisingRoot(G, Tc(), 1.5L * Tc(), false, Tc(), T)) return true;
  S.T = T;
  S.v = v;
  S.P = MHPressure(v, T);
  S.s = MHEntropy(v, T);
  S.x = MHVapourMarker;
  FinishGivenEnergy(given, isU);
  return true;
}

void StateHv(Extended cal, Extended v, bool isU) {
  const Extended given = cal;
  if (v < MHC(mh::vc)) {
    // A compressed liquid of the incompressible model: v is the saturated
    // liquid's volume at its temperature, and h above that liquid's enthalpy
    // gives the pressure (two-phase states of this v lie below it); u and v
    // are both the saturated liquid's and leave the pressure open.
    if (!SatLiquidOfVolume(v)) StateVx(v, 0);
    if (!Err() && S.T < Tc() && isU && std::fabs(given - S.u) <= MHLiquidEnergyTolerance) {
      S.u = given;
      S.h = given + MHJPrime * S.P * v;
      return;
    }
    if (!Err() && S.T < Tc() && !isU && given > S.h) {
      S.P = (given - S.u) / (S.v * MHJPrime);
      S.h = given;
      S.x = MHLiquidMarker;
      return;
    }
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  }
  if (SupercriticalIsochore(given, v, isU)) return;
  auto residual = [&](Extended T, Extended& x, Extended& P, Extended& vg, Extended& vf, Extended& hfg) -> Extended {
    P = MHSatPressure(T);
    if (Err()) return FailedOutput;
    vg = MHVolume(P, T);
    vf = 1 / MHSatLiquidDensity(T);
    hfg = MHVaporizationEnthalpy(P, vf, vg, T);
    const Extended xv = Ratio(v - vf, vg - vf);
    const Extended h = isU ? given + MHJPrime * P * v : given;
    const Extended xh = Ratio(h - (MHEnthalpy(T, vg, P) - hfg), hfg);
    x = (xh + xv) / 2;
    return xh - xv;
  };
  Extended x = 0, P = 0, vg = 0, vf = 0, hfg = 0;
  // Scan for a start temperature.
  Extended T0 = 0.95L * Tc();
  Extended fbest = std::fabs(residual(T0, x, P, vg, vf, hfg));
  for (int i = 0; i < 16 && !Err(); ++i) {
    const Extended T2 = T0 - 0.05L * Tc();
    if (T2 < SearchFloor()) break;
    const Extended f2 = std::fabs(residual(T2, x, P, vg, vf, hfg));
    if (Err() || !Finite(f2) || f2 >= fbest) break;
    T0 = T2;
    fbest = f2;
  }
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  Extended f0 = residual(T0, x, P, vg, vf, hfg);
  Extended T1 = 1.05L * T0;
  Extended f1 = residual(T1, x, P, vg, vf, hfg);
  Extended f;
  const Extended T =
      TwoPhaseSecant([&](Extended X) { return residual(X, x, P, vg, vf, hfg); }, T0, f0, T1, f1, 1, f);
  // A mean quality above 1 by its rounding: the saturated vapour (as in (h, s)).
  if (!Properties.MH.Blend && x > 1 && x <= 1 + MHOnVapourLine) x = 1;
  if (T > Tc() || x > 1 || Err() || !Finite(T) || std::fabs(f) >= MHQualityAccepted) {
    Run.ErrorCode = 0;
    // Above the dome the state lies on the isochore v: one equation in T.
    Extended Tv = std::max<Extended>(T > 0 && Finite(T) ? T : Tc(), 0.5L * Tc());
    const TMHResidual isochore = isU ? &IsochoreEnergyResidual : &IsochoreEnthalpyResidual;
    MHSecantSolve(Tv, isochore, 1e-5L, given, v);
    if ((Err() || Tv >= 2 * Tc()) && Run.ErrorCode != msgCancelledByUser) {
      // From a start far off the secant can end on a root of the
      // heat-capacity fit beyond the range (an R141b vapour at 573 K came
      // back at 1613 K): h and u rise with T along the isochore, so the
      // root below twice Tc is bracketed from Tc down.
      const Extended secantT = Tv;
      const int32_t secantError = Run.ErrorCode;
      Run.ErrorCode = 0;
      auto G = [&](Extended TT) { return isochore(TT, given, v); };
      Extended lo = Tc();
      for (int i = 0; i < 20 && !Err() && G(lo) > 0 && lo - 0.05L * Tc() >= SearchFloor(); ++i) lo -= 0.05L * Tc();
      Extended X = lo;
      if (!Err() && G(2 * Tc()) >= 0 && RisingRoot(G, lo, 2 * Tc(), false, lo, X) && !Err()) {
        Tv = X;
      } else if (Run.ErrorCode != msgCancelledByUser) {
        Tv = secantT;
        Run.ErrorCode = secantError;
      }
    }
    if (Err()) return;
    // Beside Tc the vapour's volume of (T, P) is often the estimate, not
    // the equation's root: the vapour of (T, P) with this v and h (or u) is
    // searched from the isochore's temperature then, before the searches
    // along T, which take seconds there.
    const Extended Pv = MHPressure(v, Tv);
    if (Tv > 0.95L * Tc() && Tv < 1.05L * Tc() &&
        !(VapourOfTP(Tv, Pv) && std::fabs(MHVolume(Pv, Tv) - v) <= 1e-9L * v && !Err())) {
      const Extended Psat =
          Tv >= Tc() ? Pv : VapourTopPressure(Tv) * (1 - 1e-6L);
      if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
      if (VapourOfPairNear(given, isU, 6, v, Tv, {Pv, Psat})) return;
    }
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    S.T = Tv;
    S.v = v;
    S.P = MHPressure(v, Tv);
    S.s = MHEntropy(v, Tv);
    S.x = MHVapourMarker;
  } else {
    const Extended sg = MHEntropy(vg, T);
    S.T = T;
    S.P = P;
    S.v = v;
    S.x = x;
    S.s = (1 - x) * (sg - hfg / T) + x * sg;
  }
  FinishGivenEnergy(given, isU);
}

}  // namespace

namespace {

// MHSecantSolve's iteration. With Stalls above 0 it also gives up (error
// 210) once Stalls steps in a row have not halved the residual: from a good
// start a secant closes in on a root by orders of magnitude each step, and
// one that creeps is closing on a step of the model, not on a zero.
void SecantSolve(Extended& X, TMHResidual Residual, Extended RelTol, Extended Param1, Extended Param2, int Stalls) {
  Extended r = Residual(X, Param1, Param2);
  if (Err()) return;
  if (!Finite(r)) return Fail(msgPropertyNoConvergence);
  int slow = 0;
  for (int count = 1;; ++count) {
    CheckUserBreak();
    if (Err()) return;
    const Extended X0 = X, r0 = r;
    X = X0 + std::max(RelTol * X0, RelTol);
    r = Residual(X, Param1, Param2);
    if (Err()) return;
    const Extended slope = (r - r0) / (X - X0);
    if (std::fabs(slope) < 1e-10L || !Finite(slope)) return Fail(msgPropertyNoConvergence);
    Extended d = 2 * r0 / slope;
    for (int j = 0; j < 11; ++j) {
      CheckUserBreak();
      if (Run.ErrorCode == msgCancelledByUser) return;
      d /= 2;
      X = X0 - d;
      Run.ErrorCode = 0;
      r = Residual(X, Param1, Param2);
      if (std::fabs(r) < std::fabs(r0) && Run.ErrorCode <= 0) break;
    }
    if (!Finite(X) || !Finite(r)) return Fail(msgPropertyNoConvergence);
    if (std::fabs(d / X) < RelTol || std::fabs(d) < 1e-6L || Err()) return;
    if (count + 1 > 50) return Fail(msgPropertyNoConvergence);
    slow = std::fabs(r) < std::fabs(r0) / 2 ? 0 : slow + 1;
    if (Stalls > 0 && slow >= Stalls) return Fail(msgPropertyNoConvergence);
  }
}

}  // namespace

void MHSecantSolve(Extended& X, TMHResidual Residual, Extended RelTol, Extended Param1, Extended Param2) {
  SecantSolve(X, Residual, RelTol, Param1, Param2, 0);
}

// The temperature range of the fluid's equation, R: from LowestTemperature
// to twice its critical temperature (the equation and its ideal-gas heat
// capacity are fitted up to about 1.6 Tc; far above, a refrigerant at
// thousands of kelvin gives an enthalpy of the wrong sign). Outside it:
// error 137, both bounds named.
bool BlendLinesCrossed(Extended T) {
  if (!Properties.MH.Blend || !MHRecordIsBlend() || !(T < Tc()) || !(T > Tc() - 1.8L)) return false;
  const int32_t pending = Run.ErrorCode;
  const Extended Pb = MHSatPressure(T), Pd = MHDewPressure(T);
  const Extended vf = 1 / MHSatLiquidDensity(T), vg = MHVolume(std::min(Pb, Pd), T);
  const bool crossed = !Err() && (Pb < Pd || !(vf < vg));
  Run.ErrorCode = pending;
  return crossed;
}

bool TemperatureOutOfRange(Extended T) {
  const Extended lo = LowestTemperature(), hi = 2 * Tc();
  const Extended slack = 1e-9L * hi;
  if (T >= lo - slack && T < hi) return false;
  SetMessageParam(1, FormatNumber(lo / 1.8L, MakeFormat(fkAutomatic, 4)) + " < T [K] < " +
                         FormatNumber(hi / 1.8L, MakeFormat(fkAutomatic, 4)));
  SetMessageParam(2, FormatNumber(T / 1.8L, MakeFormat(fkAutomatic, 4)) + " K");
  SetMessageParam(3, "");
  if (Properties.MH.FluidIndex > 0)
    if (const TFluidRec* e = FluidEntry(Properties.MH.FluidIndex); e && e->HelpContext > 0)
      Run.PendingHelpContext = e->HelpContext;
  Fail(msgTemperatureOutOfRange);
  return true;
}

namespace {

// The temperature where the saturation pressure F (rising with T) is P, from
// T: the secant of the other inversions to the tolerance below; where its
// steps at that tolerance circle (R13 between 3640 and 3650 kPa, 0.94 Pc),
// the root is bracketed from T and narrowed by regula falsi.
void SaturationTemperatureOf(Extended& T, TMHResidual F, Extended P) {
  // A tighter tolerance than the other inversions: every state on an isobar
  // of the dome inherits this temperature.
  const Extended start = T;
  MHSecantSolve(T, F, 1e-10L, P, 0);
  if (!Err() || Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  auto G = [&](Extended TT) { return F(TT, P, 0); };
  Extended lo = start, hi = start, glo = G(lo), ghi = glo;
  for (int i = 0; i < 200 && !Err() && Finite(glo) && glo > 0 && lo > 1; ++i) glo = G(lo *= 0.95L);
  for (int i = 0; i < 200 && !Err() && Finite(ghi) && ghi < 0 && hi < 2 * Tc(); ++i) ghi = G(hi *= 1.02L);
  if (Err() || !Finite(glo) || !Finite(ghi) || glo > 0 || ghi < 0) {
    if (!Err()) Fail(msgPropertyNoConvergence);
    return;
  }
  IllinoisRoot(G, lo, glo, hi, ghi, 300,
               [](Extended f, Extended l, Extended h) { return f == 0 || std::fabs(h - l) <= 1e-15L * h; },
               [] { return Run.ErrorCode <= 0; });
  if (Err()) return;
  T = std::fabs(glo) < std::fabs(ghi) ? lo : hi;
}

// Kind's value (3 h, 4 u, 5 s, 6 v) of the state.
Extended ValueOfKind(const TMHStateVars& St, int Kind) {
  return Kind == 3 ? St.h : Kind == 4 ? St.u : Kind == 5 ? St.s : St.v;
}

// The state on the isotherm T whose Kind (3 h, 4 u, 5 s, 6 v) is Y, as the
// (T, P) state gives it: pressures from 1E-6 to 100 times Pc (twenty a
// decade) are searched for changes of sign, each narrowed by regula falsi
// in ln P; one that closes on a step of the model is passed over. The last
// resort of the pairs of T where the isotherm's own search failed (a dense
// fluid a few kelvin above Tc, where h along the isotherm has a loop). True
// with the state set; false (no error, unless the user stopped) without one.
bool IsothermStateOfValue(Extended T, int Kind, Extended Y) {
  if (!(T > 0) || Kind < 3 || Kind > 6) return false;
  const TMHStateVars saved = S;
  const uint8_t warnings = Settings.Preferences.DisplayWarningsPref;
  Settings.Preferences.DisplayWarningsPref = 0;
  auto value = [&](Extended lnP, bool& ok) -> Extended {
    Run.ErrorCode = 0;
    const Extended P = std::exp(lnP);
    Properties.MH.Blend ? StateTPBlend(T, P) : StateTP(T, P);
    ok = !Err() && Finite(S.h) && Finite(S.v);
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    return ValueOfKind(S, Kind);
  };
  const Extended tol = 1e-9L * (std::fabs(Y) + (Kind == 6 ? 0 : 1));
  std::vector<Extended> grid;
  for (int k = -120; k <= 40; ++k) grid.push_back(std::log(Pc()) + k * std::log(10.0L) / 20);
  // Closest beside the saturation pressures below Tc, where the isotherm
  // changes phase and its vapour's volume steps: a vapour there (R410A
  // 0.005 K below Tc, its u within 0.2 kPa of its bubble pressure) lies
  // between the liquid and a step, with no change of sign over a step of
  // the coarse grid.
  if (T < Tc()) {
    const Extended Pb = MHSatPressure(T), Pd = Properties.MH.Blend ? MHDewPressure(T) : Pb;
    if (!Err())
      for (const Extended Ps : {Pb, Pd})
        for (Extended d = 1e-9L; Ps > 0 && Finite(Ps) && d < 0.1L; d *= 2) {
          grid.push_back(std::log(Ps * (1 - d)));
          grid.push_back(std::log(Ps * (1 + d)));
        }
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    std::sort(grid.begin(), grid.end());
  }
  Extended root = 0;
  const bool found = FirstRootOnGrid(
      [&](Extended lnP, bool& ok) {
        const Extended v = value(lnP, ok);
        return v - Y;
      },
      grid, tol, root);
  Settings.Preferences.DisplayWarningsPref = warnings;
  if (!found) S = saved;
  return found;
}

// The state on the isobar P whose Kind (3 h, 4 u, 5 s, 6 v) is Y, as the
// (T, P) state gives it: the last resort of the pressure pairs where their
// own searches failed or answered no state of the pair. A grid of
// temperatures over the range (closest beside Tc, where the model steps
// between the equation's vapour root and the corresponding-states
// estimate) is searched for changes of sign, each narrowed by regula falsi;
// one that closes on a step is passed over. A pure fluid's (T, P) has no
// wet states (the pair routines find those); a blend's has. True with the
// state set; false (no error, unless the user stopped) without one.
// The temperature where the state that Make(T) leaves in S has Kind's value
// Y: a grid of temperatures over the range (closest beside Tc, where the
// model steps between the equation's vapour root and the corresponding-
// states estimate) is searched for changes of sign, each narrowed by regula
// falsi; one that closes on a step is passed over. True with the state set;
// false (no error, unless the user stopped) without one. No warning is
// added while the grid is searched.
template <class TMake>
bool TemperatureScan(TMake Make, int Kind, Extended Y, Extended From = 0) {
  const TMHStateVars saved = S;
  const uint8_t warnings = Settings.Preferences.DisplayWarningsPref;
  Settings.Preferences.DisplayWarningsPref = 0;
  auto value = [&](Extended T, bool& ok) -> Extended {
    Run.ErrorCode = 0;
    Make(T);
    ok = !Err() && Finite(S.h) && Finite(S.v) && Finite(S.P);
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    return ValueOfKind(S, Kind);
  };
  const Extended tol = 1e-9L * (std::fabs(Y) + (Kind == 6 ? 0 : 1));
  std::vector<Extended> grid;
  const Extended lo = LowestTemperature(), hi = 2 * Tc() * (1 - 1e-9L);
  for (int i = 0; i <= 60; ++i) grid.push_back(lo + (0.95L * Tc() - lo) * i / 60);
  for (int i = 1; i <= 100; ++i) grid.push_back(0.95L * Tc() + 0.1L * Tc() * i / 100);
  for (int i = 1; i <= 40; ++i) grid.push_back(1.05L * Tc() + (hi - 1.05L * Tc()) * i / 40);
  for (Extended d = 1e-8L; d < 0.05L; d *= 1.5L) {
    grid.push_back(Tc() * (1 - d));
    grid.push_back(Tc() * (1 + d));
  }
  std::sort(grid.begin(), grid.end());
  if (From > 0) grid.erase(grid.begin(), std::lower_bound(grid.begin(), grid.end(), From));
  Extended root = 0;
  const bool found = FirstRootOnGrid(
      [&](Extended T, bool& ok) {
        const Extended v = value(T, ok);
        return v - Y;
      },
      grid, tol, root);
  Settings.Preferences.DisplayWarningsPref = warnings;
  if (!found) S = saved;
  return found;
}

// The state on the isobar P whose Kind (3 h, 4 u, 5 s, 6 v) is Y, as the
// (T, P) state gives it: the last resort of the pressure pairs where their
// own searches failed or answered no state of the pair. A pure fluid's
// (T, P) has no wet states (the pair routines find those); a blend's has.
bool IsobarStateOfValue(Extended P, int Kind, Extended Y) {
  if (!(P > 0) || Kind < 3 || Kind > 6) return false;
  return TemperatureScan(
      [&](Extended T) {
        if (Properties.MH.Blend) return StateTPBlend(T, P);
        StateTP(T, P);
        // Within (T, P)'s tolerance of the saturation pressure the isobar
        // still has its states, those of its own side of the line: a
        // narrowing that met one there stopped short of a vapour 0.2 mK
        // above the dew temperature (R22 half a kelvin below Tc by (P, v),
        // whose volume is the corresponding-states estimate, not the
        // equation's root that the isochore's Newton steps find).
        if (Run.ErrorCode != msgSaturationPressureGiven) return;
        Run.ErrorCode = 0;
        const Extended Psat = MHSatPressure(T);
        if (!Err()) P > Psat ? CompressedFromTx(T, P) : VapourTP(T, P);
      },
      Kind, Y);
}

// The state of h or u (Kind 3 or 4) = Y and entropy s along the isotherms'
// (T, P) states of s, from the temperature of the state in S: within a few
// mK below Tc a blend's (T, s) routine can answer a volume on the equation's
// loop near Pc whose Y and s match, no state of the fluid, while the (T, P)
// state of that s lies a few kPa higher (R410A 1 mK below Tc by (u, s)).
// The temperature is narrowed by secant steps, each state the isotherm's of
// s. True with the state set; false (S as it was, no error) without one.
bool IsentropeStateNear(int Kind, Extended Y, Extended s) {
  const TMHStateVars saved = S;
  auto miss = [&](Extended T, bool& ok) {
    ok = T > 0 && IsothermStateOfValue(T, 5, s) && !Err();
    return ok ? ValueOfKind(S, Kind) - Y : 0;
  };
  const Extended tol = 1e-11L * (std::fabs(Y) + 1);
  bool ok = false;
  Extended T0 = saved.T, f0 = miss(T0, ok);
  if (!ok) {
    S = saved;
    return false;
  }
  TMHStateVars best = S;
  Extended fbest = f0;
  Extended T1 = T0 * (1 - 1e-7L), f1 = miss(T1, ok);
  for (int n = 0; ok && n < 12 && std::fabs(fbest) > tol && f1 != f0; ++n) {
    if (std::fabs(f1) < std::fabs(fbest)) best = S, fbest = f1;
    const Extended T2 = T1 - f1 * (T1 - T0) / (f1 - f0);
    T0 = T1;
    f0 = f1;
    T1 = T2;
    f1 = miss(T1, ok);
  }
  if (ok && std::fabs(f1) < std::fabs(fbest)) best = S, fbest = f1;
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  S = best;
  return true;
}

// The state of (Kind = Y, s or v = Z) as the (T, s) or (T, v) routine gives
// it along T: the last resort of the pairs of h, u or s with s or v.
bool IsothermStateOfPair(int Kind, Extended Y, int ZKind, Extended Z) {
  if (Kind < 3 || Kind > 5 || (ZKind != 5 && ZKind != 6)) return false;
  return TemperatureScan([&](Extended T) { ZKind == 6 ? StateTv(T, Z) : StateTs(T, Z); }, Kind, Y);
}

// The compressed liquid of enthalpy h and volume v anywhere on the liquid
// line: the saturated liquid of volume v at the pressure that makes
// u + J' P v come out as h. Just below Tc the saturated liquid is larger
// than the critical volume, where the (h, v) routine does not look for a
// liquid first (R507A 0.001 K below Tc above Pc came back as a vapour that
// gave neither h nor v back). False (no error) without one.
bool CompressedLiquidOfVolume(Extended h, Extended v) {
  if (SatLiquidOfVolume(v) && !Err() && S.T < Tc() && h > S.h) {
    S.P = (h - S.u) / (S.v * MHJPrime);
    S.h = h;
    S.x = MHLiquidMarker;
    return true;
  }
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  return false;
}

// The compressed liquid of enthalpy h and entropy s: a saturated liquid of
// entropy s at the pressure, above its saturation pressure, that makes
// u + J' P v come out as h. Near Tc the liquid line's entropy is not
// monotonic (a blend's steps 1 R below Tc, where its enthalpy of
// vaporisation changes to the Clapeyron equation's), and the (h, s)
// routine's liquid, the line's lowest of an upward crossing, was not the
// one (R407C 0.02 K below Tc above Pc was refused): each root of the line,
// from the cold end, is tried. False (no error) without one.
bool CompressedLiquidOfEntropy(Extended h, Extended s) {
  const Extended lo = LiquidFloor(), knee = 0.95L * Tc(), top = Tc() * (1 - 1e-9L);
  std::vector<Extended> grid;
  for (int i = 0; i < 24; ++i) grid.push_back(lo + (knee - lo) * i / 24);
  for (int i = 0; i < 50; ++i) grid.push_back(knee + (0.999L * Tc() - knee) * i / 50);
  for (Extended d = 1e-3L; d > 1e-9L; d /= 1.5L) grid.push_back(Tc() * (1 - d));
  grid.push_back(top);
  auto F = [&](Extended T, bool& ok) {
    Run.ErrorCode = 0;
    StateTx(T, 0);
    ok = !Err() && Finite(S.s);
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    return S.s - s;
  };
  const Extended tol = 1e-9L * (std::fabs(s) + 1);
  // The roots of the line on the grid G from its cold end, each tried.
  auto tryRoots = [&](const std::vector<Extended>& G) {
    for (size_t from = 0; from + 1 < G.size();) {
      std::vector<Extended> part(G.begin() + from, G.end());
      Extended T = 0;
      if (!FirstRootOnGrid(F, part, tol, T)) break;
      StateTx(T, 0);
      if (Err()) break;
      const Extended Pest = (h - S.u) / (S.v * MHJPrime);
      if (Pest > S.P) {
        S.P = Pest;
        S.h = h;
        S.x = MHLiquidMarker;
        return true;
      }
      while (from < G.size() && G[from] <= T) ++from;
    }
    return false;
  };
  if (tryRoots(grid)) return true;
  // A blend's line steps down 1 R below Tc. A root just below the step
  // shares the grid's step across it with a root above it, where the
  // narrowing closes; when that one's pressure falls short of its bubble
  // pressure the lower one was never tried (R404A's liquid 18 Pa above its
  // bubble pressure, 3 mK below the step). The two sides of the step part
  // them in a second pass.
  if (MHRecordIsBlend() && Run.ErrorCode != msgCancelledByUser) {
    Run.ErrorCode = 0;
    for (const Extended d : {-1e-7L, 1e-7L})
      if (Tc() - 1 + d > lo) grid.push_back(Tc() - 1 + d);
    std::sort(grid.begin(), grid.end());
    if (tryRoots(grid)) return true;
  }
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  return false;
}

// Whether the state in S gives the pair (a = Va, b = Vb) back within Tol
// from its own forward values: its (T, x) when wet, else its (T, P) or,
// when those miss and ByVolume, its (T, v) (beside Tc a vapour's two can
// differ, the volume of P being the estimate). A quality outside 0 to 1
// that is no phase mark, or a wet state at or above Tc, is no state. S and
// the error are left as they were (unless the user stopped).
bool StateGivesPairBack(int a, Extended Va, int b, Extended Vb, Extended Tol, bool ByVolume) {
  const TMHStateVars found = S;
  const int32_t was = Run.ErrorCode;
  const bool wet = found.x >= 0 && found.x <= 1;
  const bool marked = found.x == MHLiquidMarker || found.x == MHVapourMarker;
  if ((wet && found.T >= Tc()) || (!wet && !marked) || !Finite(found.T) || !Finite(found.P)) return false;
  const uint8_t warnings = Settings.Preferences.DisplayWarningsPref;
  Settings.Preferences.DisplayWarningsPref = 0;
  auto value = [&](int k) { return k == 1 ? S.T : k == 2 ? S.P : k == 7 ? S.x : ValueOfKind(S, k); };
  auto off = [&](int k, Extended V) {
    return std::fabs(value(k) - V) > Tol * (std::fabs(V) + (k == 6 || k == 2 ? 0 : 1));
  };
  Run.ErrorCode = 0;
  if (wet) StateTx(found.T, found.x);
  else Properties.MH.Blend ? StateTPBlend(found.T, found.P) : StateTP(found.T, found.P);
  if (Run.ErrorCode == msgSaturationPressureGiven) {
    Run.ErrorCode = 0;
    found.x == MHLiquidMarker ? CompressedFromTx(found.T, found.P) : VapourTP(found.T, found.P);
  }
  bool back = !Err() && !off(a, Va) && !off(b, Vb);
  if (!back && !wet && ByVolume && found.v > 0) {
    Run.ErrorCode = 0;
    StateTv(found.T, found.v);
    back = !Err() && !off(a, Va) && !off(b, Vb);
  }
  Settings.Preferences.DisplayWarningsPref = warnings;
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = was;
  S = found;
  return back;
}

}  // namespace

// A single-phase answer below Tc that is a saturated end itself: the
// liquid (x = 0) or the vapour (x = 1) of its temperature, whose values of
// the pair it has to the rounding. Just below Tc the saturated vapour's
// volume is the corresponding-states estimate, no root of the equation, so
// the pairs' searches along the isotherm answered such a vapour with the
// equation's pressure of that volume (ammonia's 11306 kPa for 11319) and
// the liquid's searches a "compressed liquid" at the saturation pressure;
// (T, P) gives neither back. True with the state set to that end.
bool SaturatedEndOfAnswer(int a, Extended Va, int b, Extended Vb) {
  const TMHStateVars found = S;
  if (!(found.T < Tc()) || !(found.x == MHLiquidMarker || found.x == MHVapourMarker) || (a == 1 && b == 2)) return false;
  const Extended x = found.x == MHLiquidMarker ? 0 : 1;
  const int32_t was = Run.ErrorCode;
  StateTx(found.T, x);
  // To a part in 1E8: the searches place T to a part in 1E12, and just
  // below Tc the saturated vapour's volume moves a thousand times faster.
  auto same = [](Extended A, Extended B, Extended Scale) { return std::fabs(A - B) <= 1e-8L * (std::fabs(B) + Scale); };
  auto value = [&](int k) {
    return k == 1 ? S.T : k == 2 ? S.P : k == 3 ? S.h : k == 4 ? S.u : k == 5 ? S.s : k == 6 ? S.v : S.x;
  };
  bool end = !Err() && same(S.v, found.v, 0) && same(value(a), Va, a == 2 || a == 6 ? 0 : 1) &&
             same(value(b), Vb, b == 6 ? 0 : 1);
  // An answer at the saturation pressure itself is the end when it is near
  // it to the pair's own tolerance (R11 16 mK below Tc by u and v: its T,
  // found to a part in 1E12, leaves the vapour's volume 2E-8 off).
  if (!end && !Err() && std::fabs(found.P - S.P) <= 1e-9L * S.P) {
    auto near = [](Extended A, Extended B, Extended Scale) {
      return std::fabs(A - B) <= 1e-6L * (std::fabs(B) + Scale);
    };
    end = near(S.v, found.v, 0) && near(value(a), Va, a == 2 || a == 6 ? 0 : 1) && near(value(b), Vb, b == 6 ? 0 : 1);
  }
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = was;
  if (!end) S = found;
  return end;
}

void MHSatTemperatures(Extended P, Extended& TBubble, Extended& TDew) {
  Extended T = 0.8L * Tc();
  SaturationTemperatureOf(T, &SatPressureResidual, P);
  TBubble = T;
  if (Properties.MH.Blend && !Err()) SaturationTemperatureOf(T, &DewPressureResidual, P);
  TDew = T;
}

void MHSolveState(int32_t FluidIndex, uint8_t CheckOnly, uint8_t Blend, Extended MolarMass, Extended PMax,
                  int32_t ArgCount, int32_t Want, int32_t Kind1, int32_t Kind2, Extended Value1,
                  Extended Value2) {
  auto& last = Workspace.RefrigerantLastState;
  if (ArgCount != 2) {
    Run.ErrorCode = Kind1 == 0 ? msgBadPropertyIndicator : msgTwoIndependentVariables;
    Run.PendingHelpContext = 129;
    return;
  }
  if (Kind1 == Kind2) return Fail(msgIdenticalIndependents);
  if (Want == Kind1 || Want == Kind2) {
    Run.PendingHelpContext = 129;
    return Fail(msgDependentIsIndependent);
  }
  if (CheckOnly) return;
  int32_t a = Kind1, b = Kind2;
  Extended Va = Value1, Vb = Value2;
  if (b < a) {
    S.Scratch = Va;
    std::swap(a, b);
    Va = Vb;
    Vb = S.Scratch;
  }
  Properties.MH.Blend = Blend != 0;
  Properties.MH.FluidIndex = FluidIndex;

  if (Want >= 9) {
    // Transport path: T (R) and P (psia) as given.
    S.T = Va;
    S.P = Vb;
    const Extended v = MHVolume(Vb, Va);
    last.fill(BlankValue);
    last[6] = v;
    last[8] = Va < Tc() ? MHSatPressure(Va) : 9.99E99L;
    Properties.MH.LastCode = -99;
    return;
  }
  if (a < 1 || a > 7 || b < 1 || b > 7) return Fail(msgBadPropertyIndicator);

  if (Properties.MH.LastCode == Properties.MH.FluidCode && Properties.MH.LastPair == a * 10 + b && std::fabs(Va - last[a]) < 1e-9L && std::fabs(Vb - last[b]) < 1e-9L &&
      !(a == 1 && b == 2) && !(last[7] < 0))
    return;

  const Extended UserA = Va, UserB = Vb;
  MHToEng(a, Va, MolarMass);
  MHToEng(b, Vb, MolarMass);
  if (Err()) return;
  if (a == 1 && TemperatureOutOfRange(Va)) return;
  // A volume below the densest saturated liquid of the range is no liquid's
  // of the family's model (its liquid has the saturated liquid's volume at
  // its temperature), and along its isochore above Tc the equation's
  // pressure is either not positive (within the covolume) or far beyond any
  // pressure of the fluid: no state has it. The searches answered one anyway
  // (R134a's h = 300 kJ/kg at 0.0005 m^3/kg at -7.6 GPa). A temperature with
  // such a volume keeps its own answer, the liquid with its warning.
  if ((b == 6 && a != 1) || a == 6) {
    const int32_t pending = Run.ErrorCode;
    const Extended v = a == 6 ? Va : Vb;
    const Extended vMin = 1 / MHSatLiquidDensity(LowestTemperature());
    if (!Err() && v < vMin * (1 - 1e-9L)) {
      const Extended Pv = MHPressure(v, Tc());
      const Extended top = std::max(PMax > 0 ? PMax : Extended(0), 10 * Pc());
      if (!Err() && !(Pv > 0 && Pv <= top)) {
        NameTheInputs(a, UserA, b, UserB);
        return Fail(msgEquationHasNoState);
      }
    }
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = pending;
  }
  S.x = 0;

  // A pressure or a temperature with a saturated end's own h, u or s (or v
  // with T) is that end, before any search. A blend's two-phase states come from its one mixture line; the
  // pair routines then serve the single-phase states (and report errors).
  const int pair = a * 10 + b;
  const bool saturatedEnd = (a == 2 && b >= 3 && b <= 5 && SaturatedEndOfOwnValue(Va, b, Vb)) ||
                            (a == 1 && b >= 3 && b <= 6 && SaturatedEndAtTemperature(Va, b, Vb));
  Extended TBubble = 0;
  const int isobarSide = !saturatedEnd && Properties.MH.Blend && a == 2 ? BlendIsobarSide(Va, b, Vb, TBubble) : 0;
  const bool blendTwoPhase = !saturatedEnd && isobarSide == 0 && Properties.MH.Blend && pair != 12 && pair != 17 &&
                             pair != 34 && !(b == 7 && (Vb < 0 || Vb > 1)) && !(a == 2 && Va > DomeTop()) &&
                             BlendTwoPhase(a, Va, b, Vb);
  if (!saturatedEnd && !blendTwoPhase && Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  // A blend's liquid below the bubble end of its isobar is the incompressible
  // liquid colder than the bubble temperature.
  const bool blendLiquid = isobarSide < 0 && ((b == 3 && CompressedLiquidPh(Va, Vb, TBubble)) ||
                                              (b == 5 && CompressedLiquidPs(Va, Vb, TBubble)));
  if (!blendLiquid && Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  if (!saturatedEnd && !blendTwoPhase && !blendLiquid) switch (a * 10 + b) {
    case 12: Properties.MH.Blend ? StateTPBlend(Va, Vb) : StateTP(Va, Vb); break;
    case 13: StateTh(Va, Vb); break;
    case 14: StateTu(Va, Vb); break;
    case 15: StateTs(Va, Vb); break;
    case 16: StateTv(Va, Vb); break;
    // The critical temperature given back through the user's units (C or
    // F and back) can come a rounding above Tc: it is Tc.
    case 17: StateTx(std::fabs(Va - Tc()) <= CriticalRoundTrip * Tc() ? std::min(Va, Tc()) : Va, Vb); break;
    case 23: Properties.MH.Blend ? StatePhBlend(Va, Vb) : StatePh(Va, Vb); break;
    case 24: StatePu(Va, Vb); break;
    case 25: StatePs(Va, Vb); break;
    case 26: StatePv(Va, Vb); break;
    case 27: StatePx(Va, Vb); break;
    case 34: return Fail(msgPropertyPairUnavailable);
    case 35: StateHs(Va, Vb, false); break;
    case 36: StateHv(Va, Vb, false); break;
    case 37: StateHx(Va, Vb); break;
    case 45: StateHs(Va, Vb, true); break;
    case 46: StateHv(Va, Vb, true); break;
    case 47: StateUx(Va, Vb); break;
    case 56: StateSv(Va, Vb); break;
    case 57: StateSx(Va, Vb); break;
    case 67: StateVx(Va, Vb); break;
    default: return Fail(msgBadPropertyIndicator);
  }
  // A quality names a state of the dome, which ends at Tc: a search that
  // found its root on the equation's run beyond found none.
  if (!saturatedEnd && !blendTwoPhase && b == 7 && a > 2 && !Err() && S.T >= Tc()) Fail(msgPropertyNoConvergence);

  // No value of a failed or runaway iteration leaves the solver.
  if (!Err()) {
    for (Extended q : {S.T, S.P, S.h, S.u, S.s, S.v, S.x})
      if (!Finite(q)) Run.ErrorCode = msgPropertyNoConvergence;
  }
  // A single-phase state of a pressure and an energy, entropy or volume
  // gives both back as the (T, P) state at its temperature: one that does not is a root
  // of another branch (the vapour equation below Tc above the critical
  // pressure), never an answer.
  if (!Err() && pair >= 23 && pair <= 26 && (S.x < 0 || S.x > 1)) {
    const TMHStateVars found = S;
    Properties.MH.Blend ? StateTPBlend(found.T, found.P) : StateTP(found.T, found.P);
    // A liquid a hair below the saturated one (or a vapour a hair above) has
    // the saturation pressure of its temperature to 1e-7, which (T, P)
    // refuses to place: its own side of the line gives it.
    if (Run.ErrorCode == msgSaturationPressureGiven) {
      Run.ErrorCode = 0;
      found.x < 0 ? CompressedFromTx(found.T, found.P) : VapourTP(found.T, found.P);
    }
    const Extended back = pair == 23 ? S.h : pair == 24 ? S.u : pair == 25 ? S.s : S.v;
    const bool same = !Err() && std::fabs(back - Vb) <= 1e-7L * (std::fabs(Vb) + 1);
    S = found;
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = same ? 0 : msgPropertyNoConvergence;
  }
  // A pressure pair whose own search failed, or answered a wet state that
  // is none (above Tc, or not the mixture of its temperature and quality),
  // takes its state from the isobar's (T, P) states.
  if (!saturatedEnd && pair >= 23 && pair <= 26 && Run.ErrorCode != msgCancelledByUser) {
    bool bad = Run.ErrorCode == msgPropertyNoConvergence;
    if (!Err() && S.x >= 0 && S.x <= 1 && !blendTwoPhase) {
      const TMHStateVars found = S;
      if (found.T >= Tc()) {
        bad = true;
      } else {
        StateTx(found.T, found.x);
        const Extended back = pair == 23 ? S.h : pair == 24 ? S.u : pair == 25 ? S.s : S.v;
        bad = Err() || std::fabs(S.P - Va) > 1e-7L * Va || std::fabs(back - Vb) > 1e-6L * (std::fabs(Vb) + (b == 6 ? 0 : 1));
        if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
        S = found;
      }
    }
    if (bad) {
      const int32_t was = Run.ErrorCode;
      const TMHStateVars found = S;
      if (IsobarStateOfValue(Va, b, Vb)) {
        Run.ErrorCode = 0;
      } else if (Run.ErrorCode != msgCancelledByUser) {
        // Without a better state the routine's answer (or error) stands.
        Run.ErrorCode = was;
        S = found;
      }
    }
  }
  // A temperature with h, u or s whose isotherm search failed, or answered
  // a state that does not give the pair back (just below Tc a blend's
  // isotherm search can end on a volume of the equation's loop, no state of
  // the fluid), takes its state from the isotherm's (T, P) states.
  if (!saturatedEnd && !blendTwoPhase && (pair == 13 || pair == 14 || pair == 15) &&
      (Run.ErrorCode == msgPropertyNoConvergence || (!Err() && !StateGivesPairBack(a, Va, b, Vb, 1e-6L, false)))) {
    const TMHStateVars found = S;
    const int32_t was = Run.ErrorCode;
    if (IsothermStateOfValue(Va, b, Vb)) Run.ErrorCode = 0;
    else if (Run.ErrorCode != msgCancelledByUser) {
      // Without a better state the routine's answer (or error) stands.
      Run.ErrorCode = was;
      S = found;
    }
  }
  // Set when the answer below is a vapour whose own (T, P) is another
  // volume's, and no better state was found.
  bool otherVolumeVapour = false;
  TMHStateVars otherVolumeState;
  // A pair of h, u or s with s or v whose own search failed, or answered a
  // state that does not give the pair back, takes its state along T from
  // the (T, s) or (T, v) routine.
  if (!saturatedEnd && !blendTwoPhase && (pair == 35 || pair == 45 || pair == 36 || pair == 46 || pair == 56) &&
      Run.ErrorCode != msgCancelledByUser) {
    // Whether the state in S gives the pair back from its own forward
    // values: its (T, x) when wet, else its (T, P) or (T, v) (beside Tc a
    // vapour's two can differ, the volume of P being the estimate). A
    // quality outside 0 to 1 that is no phase mark is the two-phase formulas
    // carried beyond the saturated liquid: no state. Tol: how near.
    // Set when the state last judged is such a vapour (below).
    bool otherVolume = false;
    auto givesPairBack = [&](Extended Tol) {
      otherVolume = false;
      const TMHStateVars found = S;
      const bool wet = found.x >= 0 && found.x <= 1;
      const bool marked = found.x == MHLiquidMarker || found.x == MHVapourMarker;
      if ((wet && found.T >= Tc()) || (!wet && !marked)) return false;
      const uint8_t warnings = Settings.Preferences.DisplayWarningsPref;
      Settings.Preferences.DisplayWarningsPref = 0;
      auto off = [&](int k, Extended V) {
        return std::fabs(ValueOfKind(S, k) - V) > Tol * (std::fabs(V) + (k == 6 ? 0 : 1));
      };
      Run.ErrorCode = 0;
      if (wet) StateTx(found.T, found.x);
      else Properties.MH.Blend ? StateTPBlend(found.T, found.P) : StateTP(found.T, found.P);
      // (T, P) cannot place a state on the saturation line: its own side of
      // the line gives it (a liquid there has the saturated liquid's u, s
      // and v, whatever s or u the routine carried along).
      if (Run.ErrorCode == msgSaturationPressureGiven) {
        Run.ErrorCode = 0;
        found.x == MHLiquidMarker ? CompressedFromTx(found.T, found.P) : VapourTP(found.T, found.P);
      }
      bool back = !Err() && !off(a, Va) && !off(b, Vb);
      // A single-phase answer that (T, v) places inside the dome, where it
      // gives the pair back, is that wet state: a point of the equation
      // beside the vapour end just below Tc (R12 2 mK below Tc by s and v,
      // x = 0.9997) came back marked a vapour at the equation's pressure.
      bool placedWet = false;
      TMHStateVars placed;
      if (!back && !wet) {
        Run.ErrorCode = 0;
        // As the (T, v) call places it: a blend's mixture line first (just
        // below Tc, where its saturated liquid is larger than its vapour, a
        // volume between them is wet, which (T, v)'s own test calls a
        // vapour: an R410A liquid by (h, v) came back as such a "vapour").
        if (!(Properties.MH.Blend && BlendTwoPhase(1, found.T, 6, found.v))) {
          if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
          StateTv(found.T, found.v);
        }
        back = !Err() && !off(a, Va) && !off(b, Vb);
        // A vapour below Tc that (T, v) gives with the equation's pressure
        // of its volume is no state when the vapour of that (T, P) has
        // another volume (beside Tc it is the estimate): R410A's liquids and
        // wet states 0.2 K below Tc by (h, v) came back as such "vapours"
        // half a kelvin colder.
        if (back && S.x == MHVapourMarker && S.T < Tc()) {
          const Extended vOwn = MHVolume(S.P, S.T);
          back = !Err() && std::fabs(vOwn - found.v) <= 1e-7L * found.v &&
                 std::fabs(S.P - found.P) <= 1e-7L * found.P;
          otherVolume = !back;
        }
        placedWet = back && S.x >= 0 && S.x <= 1 && S.T < Tc();
        placed = S;
      }
      Settings.Preferences.DisplayWarningsPref = warnings;
      if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
      S = placedWet ? placed : found;
      return back;
    };
    const int32_t was = Run.ErrorCode;
    const bool markedBefore = S.x == MHLiquidMarker || S.x == MHVapourMarker;
    const bool bad = was == msgPropertyNoConvergence || (!Err() && !givesPairBack(1e-6L));
    const bool answerOfOtherVolume = bad && was != msgPropertyNoConvergence && otherVolume;
    // A single-phase answer placed inside the dome is narrowed there: the
    // search that found it stopped at its own tolerance.
    if (!bad && markedBefore && S.x >= 0 && S.x <= 1 && Run.ErrorCode != msgCancelledByUser) {
      const TMHStateVars placed = S;
      if (!(WetStateOfPair(a, Va, b, Vb) && givesPairBack(1e-9L)) && Run.ErrorCode != msgCancelledByUser) S = placed;
    }
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = was;
    if (bad && Run.ErrorCode != msgCancelledByUser) {
      const TMHStateVars found = S;
      // The state found along T is taken only when it gives the pair back
      // itself; otherwise the routine's answer (or error) stands.
      if (((pair == 36 && CompressedLiquidOfVolume(Va, Vb)) || (pair == 35 && CompressedLiquidOfEntropy(Va, Vb))) &&
          givesPairBack(1e-6L)) {
        Run.ErrorCode = 0;
      } else if (WetStateOfPair(a, Va, b, Vb) && givesPairBack(1e-6L)) {
        Run.ErrorCode = 0;
      } else if (IsothermStateOfPair(a, Va, b, Vb) &&
                 (givesPairBack(1e-6L) || (b == 5 && IsentropeStateNear(a, Va, Vb) && givesPairBack(1e-6L)))) {
        Run.ErrorCode = 0;
      } else if (Run.ErrorCode != msgCancelledByUser) {
        Run.ErrorCode = was;
        S = found;
        // The routine's answer was a vapour whose (T, P) is another
        // volume's: no state of the fluid (R410A by (s, v) 0.2 K below Tc
        // came back as one 1.25 K colder, 18 % off the volume of its own T
        // and P), unless it is a saturated end (below).
        if (answerOfOtherVolume && Run.ErrorCode <= 0) {
          otherVolumeVapour = true;
          otherVolumeState = S;
        }
      }
    }
  }
  // The incompressible liquid at T has the saturated liquid's volume: a
  // smaller volume below Tc is none of its states, though (T, v) answers it
  // as the saturated liquid with that volume and gives h, u and s of it.
  // Where a dense isochore's energy or entropy jumps down at Tc (R141b's u
  // at 0.00126 m^3/kg falls from 346 to 322 kJ/kg), a value of the fluid
  // above Tc is also had by such a "liquid" colder than Tc, which the
  // searches met first: the state above Tc is looked for then.
  if (!saturatedEnd && !blendTwoPhase && !Err() && (pair == 46 || pair == 56) && S.x == MHLiquidMarker &&
      S.T < Tc()) {
    const Extended vf = 1 / MHSatLiquidDensity(S.T);
    if (!Err() && S.v < vf * (1 - 1e-9L)) {
      const TMHStateVars liquid = S;
      const Extended v = Vb;
      if (TemperatureScan([&](Extended T) { SuperheatTv(T, v); }, a, Va, Tc()) && !Err() &&
          StateGivesPairBack(a, Va, b, Vb, 1e-6L, false)) {
        Run.ErrorCode = 0;
      } else {
        if (Run.ErrorCode == msgCancelledByUser) return;
        Run.ErrorCode = 0;
        S = liquid;
      }
    } else if (Run.ErrorCode != msgCancelledByUser) {
      Run.ErrorCode = 0;
    }
  }
  // Just below Tc a blend's saturated liquid can have a higher entropy (or
  // enthalpy) than its dew-line vapour at the same pressure (the vapour is
  // the equation's, the liquid the line's estimate): a value between the
  // two lies on neither side of the isobar's dome and is no wet state of
  // it, and where the isobar's routine finds no state, it is a liquid's
  // colder than the bubble temperature (R410A at 4904 kPa and 71.66 C).
  if (isobarSide == 0 && !saturatedEnd && !blendTwoPhase && !blendLiquid && Properties.MH.Blend && a == 2 &&
      (b == 3 || b == 5) && TBubble > 0 && Run.ErrorCode == msgPropertyNoConvergence) {
    const TMHStateVars failed = S;
    const int32_t was = Run.ErrorCode;
    Run.ErrorCode = 0;
    if (!(b == 3 ? CompressedLiquidPh(Va, Vb, TBubble) : CompressedLiquidPs(Va, Vb, TBubble)) || Err()) {
      if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = was;
      S = failed;
    }
  }
  // The pressure limit of the fluid's data, or (where the data give none)
  // ten times the critical pressure: far above it the equation's vapour
  // branch answers a state (ammonia at 1 GPa with 2000 kJ/kg) that is none
  // of the fluid's.
  const Extended limit = PMax > 0 ? PMax : 10 * Pc();
  const Extended givenP = a == 2 ? Va : (a == 1 && b == 2) ? Vb : 0;
  auto pressureRange = [&] {
    SetMessageParam(1, "0 to " + FormatNumber(limit, MakeFormat(fkAutomatic, 4)) + " [psia]");
  };
  if (Run.ErrorCode == msgPropertyNoConvergence && givenP > limit && givenP > DomeTop()) {
    // A search that fails at a given pressure beyond the data's limit is
    // told so, not that it did not converge. Below the saturation line's
    // top (R410A's data end at 600 psia, below its critical pressure) the
    // pressure is no reason for a failure, which is told as such: the
    // range is only a warning there.
    pressureRange();
    Run.PendingHelpContext = 129;
    Run.ErrorCode = msgPressureOutOfRange;
    return;
  }
  // The saturation-pressure message names P and T as the user gave them
  // (converted there and back, 0 C read 2.776E-17 C).
  if (Run.ErrorCode == msgSaturationPressureGiven && pair == 12) {
    SetMessageParam(1, NumberWithUnits(2, UserB));
    SetMessageParam(2, NumberWithUnits(1, UserA));
  }
  // Between the top of the saturation line and Pc an isobar crosses Tc with
  // a step: the liquid's h, u, s and v just below Tc, the equation's at Tc
  // itself. A value inside the step is no state of the model (R11 at
  // 4409.195 kPa between its line's top, 4409.191, and Pc, 4409.197, with h
  // = 261.03 kJ/kg, between the liquid's 259.92 and 262.62 at Tc): said so,
  // not "did not converge".
  if (Run.ErrorCode == msgPropertyNoConvergence && a == 2 && b >= 3 && b <= 6 && !Properties.MH.Blend &&
      Va > DomeTop() && Va <= Pc()) {
    const TMHStateVars failed = S;
    Run.ErrorCode = 0;
    StateTP(Tc() * (1 - 1e-12L), Va);
    const Extended below = ValueOfKind(S, b);
    const bool okBelow = !Err();
    Run.ErrorCode = 0;
    StateTP(Tc(), Va);
    const Extended at = ValueOfKind(S, b);
    const bool inStep = okBelow && !Err() && std::min(below, at) < Vb && Vb < std::max(below, at);
    if (Run.ErrorCode == msgCancelledByUser) return;
    S = failed;
    Run.ErrorCode = msgPropertyNoConvergence;
    if (inStep) {
      NameTheInputs(a, UserA, b, UserB);
      return Fail(msgEquationHasNoState);
    }
  }
  if (Run.ErrorCode == msgPropertyNoConvergence && a * 10 + b != 23) {
    Run.ErrorCode = msgPropertyNoConvergenceInputs;
    // The message names the inputs as the user gave them.
    NameTheInputs(a, UserA, b, UserB);
  }
  if (Err()) return;
  // In a blend's last few tenths of a kelvin below Tc its fitted lines cross:
  // the bubble pressure falls below the dew pressure, and the saturated
  // liquid's volume (the liquid line's) exceeds the vapour's, so that a
  // volume between them came out as a quality above 1, one volume stood for
  // both ends, and a liquid at a higher pressure was lighter than the vapour
  // at a lower one. The model has no liquid or wet state at such a
  // temperature: said so rather than answered. (The vapour below both
  // lines, the equation's own, stands.)
  // A pressure pair may name such a liquid and a sound vapour of the same
  // isobar, hotter: the vapour is the answer then.
  if (S.x != MHVapourMarker && BlendLinesCrossed(S.T) && pair >= 23 && pair <= 26) {
    const TMHStateVars liquid = S;
    const bool vapour = TemperatureScan(
                            [&](Extended T) {
                              StateTPBlend(T, Va);
                              if (!Err() && S.x != MHVapourMarker && BlendLinesCrossed(T))
                                Run.ErrorCode = msgEquationHasNoState;
                            },
                            b, Vb, liquid.T) &&
                        !Err() && S.x == MHVapourMarker && StateGivesPairBack(a, Va, b, Vb, 1e-6L, false);
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    if (!vapour) S = liquid;
  }
  if (S.x != MHVapourMarker && BlendLinesCrossed(S.T)) {
    NameTheInputs(a, UserA, b, UserB);
    return Fail(msgEquationHasNoState);
  }
  // A state found outside the range (by any pair) is refused as the same
  // temperature given would be, unless the pair names a state inside it as
  // well: far above the range the equation's energy along an isobar can fall
  // again (propane's u at 0.5 kPa and 1493 K is that of 728 K), and a search
  // that wandered there found a second root. The isobar's or the isotherm's
  // states over the range are searched for it.
  if (TemperatureOutOfRange(S.T)) {
    const bool isobar = pair >= 23 && pair <= 26;
    const bool isotherm = pair == 35 || pair == 45 || pair == 36 || pair == 46 || pair == 56;
    if (saturatedEnd || blendTwoPhase || !(isobar || isotherm)) return;
    const TMHStateVars far = S;
    Run.ErrorCode = 0;
    const bool inside = (isobar ? IsobarStateOfValue(Va, b, Vb) : IsothermStateOfPair(a, Va, b, Vb)) && !Err() &&
                        StateGivesPairBack(a, Va, b, Vb, 1e-6L, false);
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    if (!inside) S = far;
    if (TemperatureOutOfRange(S.T)) return;
  }

  if (b != 7) SaturatedEndOfAnswer(a, Va, b, Vb);
  if (Run.ErrorCode == msgCancelledByUser) return;
  // A vapour whose own (T, P) is another volume's, still the answer: said
  // so, rather than answered.
  if (otherVolumeVapour && !Err() && S.x == otherVolumeState.x && S.T == otherVolumeState.T &&
      S.v == otherVolumeState.v) {
    NameTheInputs(a, UserA, b, UserB);
    return Fail(msgEquationHasNoState);
  }

  const Extended Ppsia = S.P;
  MHFromEng(1, S.T, MolarMass);
  if (Ppsia > limit && Settings.Preferences.DisplayWarningsPref) {
    pressureRange();
    AddWarning(MessageText(msgPressureOutOfRange), false);
  }
  MHFromEng(2, S.P, MolarMass);
  MHFromEng(3, S.h, MolarMass);
  MHFromEng(4, S.u, MolarMass);
  MHFromEng(5, S.s, MolarMass);
  MHFromEng(6, S.v, MolarMass);
  last[1] = S.T;
  last[2] = S.P;
  last[3] = S.h;
  last[4] = S.u;
  last[5] = S.s;
  last[6] = S.v;
  last[7] = S.x;
  Properties.MH.LastCode = Properties.MH.FluidCode;
  Properties.MH.LastPair = a * 10 + b;
  // The (T, v) routine has already said so in its own longer words.
  if (S.x == MHLiquidMarker && Run.ErrorCode <= 0 && !CheckOnly && pair != 16) AddSubcooledWarning("");
}

}  // namespace kov
