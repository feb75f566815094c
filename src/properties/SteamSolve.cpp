#include "properties/SteamSolve.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <functional>
#include <vector>

#include "core/CheckedMath.h"
#include "core/Numbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/GoldenSection.h"
#include "properties/RegulaFalsi.h"
#include "properties/SteamCore.h"

namespace kov {

namespace {

// A residual in a volume is tested relative to volumes below 1 m^3/kg: an
// absolute 1E-7 m^3/kg would be a tenth of a degree or several bar in the
// liquid, whose volume hardly changes.
Extended ResidualTolerance(int32_t Kind, Extended Given) {
  const Extended a = std::fabs(Given);
  return Kind == qcVolume && a < 1 ? 1E-7L * a : 1E-7L;
}
constexpr Extended TSearchMax = SteamTCrit;     // 647.134 K
constexpr Extended PHighSearch = 22050.0L;      // kPa: from here the P pairs search T from 400 K
constexpr Extended LowestOuterPressure = 1E-12L;  // kPa: the floor of the (h, s) and (u, s) searches

bool Failed() { return Run.ErrorCode > 0; }

// Golden section on [A, B] for the point where Sign * F is least (the turn
// of F toward zero between two points of a ladder): up to Steps narrowings,
// while no error is pending and the interval is wider than a part in 1E13.
// X and FX are the better of the last two points and F there.
template <class TFun>
void GoldenExtreme(TFun F, Extended Sign, Extended A, Extended B, int Steps, Extended& X, Extended& FX) {
  TGoldenSection<Extended> g(A, B, 0.6180339887498949L, F);
  for (int i = 0; i < Steps && !Failed() && g.B - g.A > 1E-13L * g.B; ++i) g.Narrow(Sign * g.FC < Sign * g.FD, F);
  const bool atC = Sign * g.FC < Sign * g.FD;
  X = atC ? g.C : g.D;
  FX = atC ? g.FC : g.FD;
}

Extended Value(const TSteamState& s, int32_t k) {
  switch (k) {
    case 1: return s.T;
    case 2: return s.P;
    case 3: return s.h;
    case 4: return s.u;
    case 5: return s.s;
    case 6: return s.v;
    default: return s.x;
  }
}
Extended Value(const TSteamTPState& s, int32_t k) {
  switch (k) {
    case 3: return s.h;
    case 4: return s.u;
    case 5: return s.s;
    case 6: return s.v;
    default: return s.x;
  }
}
Extended Liquid(const TSteamSaturation& s, int32_t k) {
  switch (k) {
    case 3: return s.hf;
    case 4: return s.uf;
    case 5: return s.sf;
    default: return s.vf;
  }
}
Extended Vapour(const TSteamSaturation& s, int32_t k) {
  switch (k) {
    case 3: return s.hg;
    case 4: return s.ug;
    case 5: return s.sg;
    default: return s.vg;
  }
}

// The two-phase state of quality x at T and pressure P: every property by
// the lever rule between the saturated values. (Forming u as h - P v instead
// would leave a saturated state's u a few millionths off the saturated u, so
// that (T, u) of a saturated vapour fell outside the dome.)
void TwoPhase(const TSteamSaturation& sat, Extended T, Extended P, Extended x, int32_t,
              TSteamState& st) {
  st.T = T;
  st.P = P;
  st.x = x;
  st.v = sat.vf + x * (sat.vg - sat.vf);
  st.s = sat.sf + x * (sat.sg - sat.sf);
  st.u = sat.uf + x * (sat.ug - sat.uf);
  st.h = sat.hf + x * (sat.hg - sat.hf);
}

// Whether Y lies between the saturated values, allowing for the last digits
// of a saturated state given by another pair (its temperature found to
// 1E-11, its values by the lever rule): a search just outside the dome would
// have to find a root next to the jump between the phases.
// At the liquid's end a volume is read against the liquid's own: 1E-9 of
// the vapour's volume at a few kPa is a liquid a hundredth of a kelvin
// colder. At the vapour's end a volume is read against the vapour's own
// too: within a kelvin of the critical temperature the dome is a few
// per cent of its volume wide while the saturated vapour's volume moves by
// some 1E-9 of itself per 1E-9 K, so a saturated vapour given by another
// pair fell outside it, as the single phase of the surface at that volume,
// whose pressure lies kPa off the saturation pressure.
bool OnDome(Extended Y, Extended Yf, Extended Yg, int32_t Kind) {
  const Extended band = 1E-9L * std::fabs(Yg - Yf);
  const Extended bandF = Kind == qcVolume ? 1E-9L * std::fabs(Yf) : band;
  const Extended bandG = Kind == qcVolume ? std::max(band, 1E-9L * std::fabs(Yg)) : band;
  return Y >= Yf - bandF && Y <= Yg + bandG;
}
Extended QualityOf(Extended Y, Extended Yf, Extended Yg) {
  const Extended x = (Y - Yf) / (Yg - Yf);
  return x < 0 ? 0 : (x > 1 ? 1 : x);
}

void FromTP(Extended T, Extended P, const TSteamTPState& tp, TSteamState& st) {
  st.T = T;
  st.P = P;
  st.h = tp.h;
  st.u = tp.u;
  st.s = tp.s;
  st.v = tp.v;
  st.x = tp.x;
}

// ---- The one-variable search ----------------------------------------------------------

struct TSearchRule {
  Extended Tolerance = 1E-7L;  // on |F|, internal units
  int MaxHalvings = 19;
  bool HalveOnEqual = false;  // halve also while |F| equals the previous |F|
  int MinSteps = 0;           // convergence is not accepted before this step
  // The search gives up after this many evaluations of F (0: no limit): a
  // search that halves its steps back again and again at a turn of F, far
  // from a root, costs a saturation per evaluation.
  int MaxEvaluations = 0;
  // Adjusts a new point (the previous point and the step counter given).
  std::function<void(Extended& X, Extended Prev, int Counter)> Limit;
};

struct TSearchEnd {
  int Counter = 0;
  bool Converged = false;  // |F| below the tolerance
  Extended F = 0;
};

// Secant search for F(X) = 0 from X0 and X1 with the bracketed step; a step
// that makes |F| grow is halved back towards the previous point. Stops on
// convergence, on an error set by F, or after the 21st step. The last
// evaluation of F is at the returned X.
TSearchEnd SecantSearch(Extended X0, Extended X1, const std::function<Extended(Extended)>& F,
                        const TSearchRule& Rule, Extended& X) {
  TSearchEnd end;
  Extended xprev = X0, fprev = F(X0);
  X = X0;
  if (Failed()) return end;
  Extended x = X1, f = F(x);
  X = x;
  end.F = f;
  if (Failed()) return end;
  if (std::fabs(f) < Rule.Tolerance && Rule.MinSteps == 0) {
    end.Converged = true;
    return end;
  }
  Extended xpos = 0, fpos = 0, xneg = 0, fneg = 0;
  bool bisecting = false;
  int counter = 0, evaluations = 2;
  auto spent = [&] { return Rule.MaxEvaluations > 0 && evaluations >= Rule.MaxEvaluations; };
  for (;;) {
    ++counter;
    SecantStep(counter, x, f, xprev, fprev, xpos, fpos, xneg, fneg, bisecting);
    if (Failed()) break;  // a user break
    if (Rule.Limit) Rule.Limit(x, xprev, counter);
    f = F(x);
    ++evaluations;
    if (Failed()) break;
    for (int h = 0; h < Rule.MaxHalvings && !spent(); ++h) {
      const bool worse = Rule.HalveOnEqual ? std::fabs(f) >= std::fabs(fprev) : std::fabs(f) > std::fabs(fprev);
      if (!worse) break;
      x = xprev + (x - xprev) / 2;
      f = F(x);
      ++evaluations;
      if (Failed()) break;
    }
    if (Failed()) break;
    if (std::fabs(f) < Rule.Tolerance && counter >= Rule.MinSteps) {
      end.Converged = true;
      break;
    }
    if (counter > 20 || spent()) break;
  }
  end.Counter = counter;
  end.F = f;
  X = x;
  return end;
}

void NotConverged() { Run.ErrorCode = msgPropertyNoConvergence; }

// The floating-point faults (invalid operation, division by zero,
// overflow) raised by the trial points of a search: a trial far from the
// answer (a temperature near zero, a density beyond the liquid's) may raise
// one, which is no fault of the state found, whose values the solver tests
// for being finite. TakeBack clears the faults raised since construction.
class TTrialFaults {
 public:
  TTrialFaults() : Before(std::fetestexcept(Flags)) {}
  void TakeBack() const { std::feclearexcept(Flags & ~Before); }

 private:
  static constexpr int Flags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  int Before;
};

// A pressure or temperature step that leaves the positive numbers goes half
// way to zero from the previous point instead.
void KeepPositive(Extended& X, Extended Prev, int) {
  if (!(X > 0)) X = Prev / 2;
}

// ---- Pair routines ------------------------------------------------------------------------

void SolveTP(Extended T, Extended P, TSteamState& st) {
  const Extended aux = T < TSearchMax ? SteamPsat(T) * 1000 : 0;
  if (T < TSearchMax && std::fabs(P - aux) <= SteamSideMargin * aux) {
    TSteamCache cache;
    Extended ps, dl, dv;
    SteamExcludedVolume(cache, T);
    SteamSatPressure(cache, T, ps, dl, dv);
    if (Failed()) return;
    ps *= 1000;
    if (std::fabs(P - ps) / ps < 1E-7L) {
      Extended pu = P, tu = T;
      ConvertOutputFromSI(qcPressure, pu);
      ConvertOutputFromSI(qcTemperature, tu);
      SetMessageParam(1, FormatNumber(pu, Settings.MessageNumberFormat) + " " + UnitTextOfQuantity(qcPressure));
      SetMessageParam(2, FormatNumber(tu, Settings.MessageNumberFormat) + " " + UnitTextOfQuantity(qcTemperature));
      Run.ErrorCode = msgSaturationPressureGiven;
      return;
    }
  }
  if (P < 0) {
    Run.ErrorCode = msgNegativeAbsolutePressure;
    return;
  }
  TSteamTPState tp;
  if (!SteamStateTP(T, P, tp)) return;
  FromTP(T, P, tp, st);
}

// The root of F on pressure by bracketing, for a search on an isotherm
// whose secant did not settle: a compressed liquid's volume, entropy and
// energy hardly change with pressure (and its entropy near 0 C first rises
// with it, then falls), so steps from near the saturation pressure miss a
// state at 90 MPa. The first change of sign on a geometric ladder of
// pressures from Start up to the formulation's limit, then regula falsi.
// With a Floor below Start, the ladder walks down to it instead (by factors
// of 4): a vapour at a millipascal lies far below where the searches start.
bool BracketOnPressure(const std::function<Extended(Extended)>& F, Extended Start, const TSearchRule& Rule,
                       Extended& X, Extended Floor = 0) {
  Run.ErrorCode = 0;
  // (A ladder from zero never climbs: near 0 K the sublimation pressure a
  // search starts from is 0.)
  if (!(Start > 0) || !std::isfinite(static_cast<double>(Start))) return false;
  Extended lo = Start, flo = F(lo);
  if (Failed()) return false;
  Extended hi = lo, fhi = flo;
  bool found = false;
  const bool down = Floor > 0 && Floor < Start;
  while (!found && (down ? lo > Floor : hi < SteamPMax)) {
    if (down) {
      hi = lo;
      fhi = flo;
      lo = std::max(Floor, lo / 4);
      flo = F(lo);
    } else {
      lo = hi;
      flo = fhi;
      hi = std::min(SteamPMax, 1.5L * hi);
      fhi = F(hi);
    }
    if (Failed()) return false;
    found = (flo < 0) != (fhi < 0);
  }
  if (!found) return false;
  bool settled = false;
  X = IllinoisRoot(
      F, lo, flo, hi, fhi, 200,
      [&](Extended f, Extended a, Extended b) {
        settled = std::fabs(f) < Rule.Tolerance || b - a <= 1E-14L * b;
        return settled;
      },
      [] { return !Failed(); });
  return settled && !Failed();
}

// Within a kelvin of the critical temperature the dome is the auxiliary
// equation's, while the surface has its own critical point (22.055 MPa at
// 647.126 K) and its own phases on both sides of that dome: the density
// search of a (T, P) just beside the dome may land on the other side's
// density, and the properties along the isotherm, as the states of (T, P)
// give them, jump where it does. A search on P closes in on such a jump.
constexpr Extended NearCriticalT = 646.3L, NearCriticalTop = 648.0L;

bool NearestZero(const std::function<Extended(Extended)>& G, Extended From, Extended Step, Extended End,
                 Extended Tolerance, Extended& X);

// The single-phase state where the property of kind Kind is Y: a search on
// P at temperature T (OnPressure), else on T at pressure P, from Start.
void SearchSinglePhase(int32_t Kind, Extended Y, Extended T, Extended P, bool OnPressure, Extended Start,
                       TSteamState& st, Extended Lo = 0, Extended Hi = 0) {
  TSteamTPState tp;
  auto f = [&](Extended X) -> Extended {
    if (!(OnPressure ? SteamStateTP(T, X, tp) : SteamStateTP(X, P, tp))) return 0;
    return Y - Value(tp, Kind);
  };
  TSearchRule rule;
  rule.Limit = &KeepPositive;
  rule.Tolerance = ResidualTolerance(Kind, Y);
  if (OnPressure && Kind == qcVolume) rule.MinSteps = 4;
  Extended X = Start;
  const TSearchEnd end = SecantSearch(Start, 1.01L * Start, f, rule, X);
  // A root the secant found far below the range (the formulation's volume
  // at 2.9 GPa has a spurious one at 14 K) is none.
  const bool settled = !Failed() && end.Converged && end.Counter < 20 && (OnPressure || !(X < 0.9L * SteamTMin));
  if (!settled && !OnPressure && Run.ErrorCode != msgCancelledByUser && Hi > Lo && Lo > 0) {
    // The phase's temperatures on the isobar (Lo to Hi): each of h, u, s
    // and v rises with T there, but near the critical point so steeply on
    // one side that the secant from the start does not settle.
    Run.ErrorCode = 0;
    Extended lo = Lo, hi = Hi, flo = f(lo);
    Extended fhi = Failed() ? 0 : f(hi);
    bool rooted = false;
    if (!Failed() && (flo < 0) != (fhi < 0)) {
      X = IllinoisRoot(
          f, lo, flo, hi, fhi, 300,
          [&](Extended r, Extended a, Extended b) {
            rooted = std::fabs(r) < rule.Tolerance || b - a <= 1E-15L * b;
            return rooted;
          },
          [] { return !Failed(); });
    }
    if (!rooted || Failed() || !SteamStateTP(X, P, tp)) {
      if (!Failed() || Run.ErrorCode != msgCancelledByUser) NotConverged();
      return;
    }
    FromTP(X, P, tp, st);
    return;
  }
  // Where Y is beside the lowest (or highest) value of the isotherm, two
  // pressures have it and the ladder may step over both: the turn of the
  // values is then looked for too (a hot vapour's h first falls with P, then
  // rises).
  auto nearTurn = [&]() {
    Run.ErrorCode = 0;
    const Extended f0 = f(Start);
    if (Failed() || f0 == 0) return !Failed();
    const Extended sign = f0 < 0 ? 1 : -1;
    return NearestZero([&](Extended P) { return sign * f(P); }, Start, 1.5L, SteamPMax, rule.Tolerance, X);
  };
  if (!settled && !(OnPressure && Run.ErrorCode != msgCancelledByUser &&
                    (BracketOnPressure(f, Start, rule, X) || (Run.ErrorCode != msgCancelledByUser && nearTurn())))) {
    NotConverged();
    return;
  }
  if (OnPressure && !settled && !SteamStateTP(T, X, tp)) return;
  // Near the critical point the states of (T, P) along the isotherm jump
  // where the density search lands on the other side's density, and the
  // bracket may close in on such a jump: that is no state of Y.
  if (OnPressure && !settled && T > NearCriticalT && T < NearCriticalTop &&
      !(std::fabs(Y - Value(tp, Kind)) <= 1E-6L * std::max(std::fabs(Y), Extended(1)))) {
    NotConverged();
    return;
  }
  if (OnPressure)
    FromTP(T, X, tp, st);
  else
    FromTP(X, P, tp, st);
}

// The point nearest From where G(X) reaches zero, G(From) being below zero:
// a ladder of points from From, each Step times the last, up to End (or
// down to it, with Step below 1), to the first change of sign; where G
// turns back before it, a golden-section search (on ln X) finds G's highest
// between the last rungs, and with it a zero or none. Then regula falsi to
// |G| < Tolerance. False without a zero (no error set) or on an error.
bool NearestZero(const std::function<Extended(Extended)>& G, Extended From, Extended Step, Extended End,
                 Extended Tolerance, Extended& X) {
  const bool up = Step > 1;
  // (A ladder from zero never moves: near 0 K the sublimation pressure a
  // search starts from is 0.)
  if (!(From > 0) || !std::isfinite(static_cast<double>(From))) return false;
  Extended x0 = From, g0 = G(x0);
  if (Failed()) return false;
  Extended xm = x0, gm = g0, x1 = x0, g1 = g0;
  bool found = false;
  while (!found && (up ? x1 < End : x1 > End)) {
    xm = x0;
    gm = g0;
    x0 = x1;
    g0 = g1;
    x1 = up ? std::min(End, Step * x1) : std::max(End, Step * x1);
    g1 = G(x1);
    if (Failed()) return false;
    found = g1 >= 0;
    if (!found && g1 < g0) break;  // turned back
  }
  if (!found) {
    auto atLn = [&](Extended LnX) { return G(std::exp(LnX)); };
    TGoldenSection<Extended> g(std::log(xm), std::log(x1), 0.6180339887498949L, atLn);
    for (int i = 0; i < 80 && std::fabs(g.B - g.A) > 1E-12L; ++i) {
      g.Narrow(g.FC > g.FD, atLn);
      if (Failed()) return false;
    }
    x1 = std::exp(g.FC > g.FD ? g.C : g.D);
    g1 = std::max(g.FC, g.FD);
    x0 = xm;
    g0 = gm;
    if (g1 < 0) return false;
  }
  bool settled = g1 == 0;
  X = x1;
  if (!settled)
    X = IllinoisRoot(
        G, x0, g0, x1, g1, 200,
        [&](Extended r, Extended a, Extended b) {
          settled = std::fabs(r) < Tolerance || std::fabs(b - a) <= 1E-14L * std::fabs(b);
          return settled;
        },
        [] { return !Failed(); });
  return settled && !Failed();
}

// The compressed liquid at T of an enthalpy below the saturated liquid's.
// Above about 200 C a hot liquid's enthalpy first falls with pressure (where
// T times its expansion coefficient exceeds 1), then rises: an enthalpy
// between the isotherm's lowest and hf names two liquids, of which the one
// nearer the saturation pressure Ps is answered; below the lowest, or where
// h only rises with P, there is none (error 210).
void CompressedLiquidOfEnthalpy(Extended T, Extended Y, Extended Ps, TSteamState& st) {
  TSteamTPState tp;
  Extended P = 0;
  if (!NearestZero([&](Extended X) { return SteamStateTP(T, X, tp) ? Y - tp.h : 0; }, Ps * (1 + 1E-6L), 1.2L,
                   SteamPMax, 1E-9L, P)) {
    if (!Failed()) NotConverged();
    return;
  }
  if (!SteamStateTP(T, P, tp)) return;
  FromTP(T, P, tp, st);
}

// Whether (T, P) of the surface is a liquid state with the volume V: above
// the saturation pressure Ps, within the range, and the state the density
// search of (T, P) finds (it stops within 1E-7 of P in the liquid, which is
// that much of the volume times the liquid's -dln v/dln P: near the
// critical point some tens).
bool IsLiquidOfSurface(Extended T, Extended P, Extended V, Extended Ps) {
  TSteamTPState check, above;
  bool ok = P > Ps && P <= SteamPMax && SteamStateTP(T, P, check) && check.x == -100;
  if (ok && std::fabs(check.v / V - 1) > 1E-7L) {
    const Extended dP = 1E-4L;
    ok = SteamStateTP(T, P * (1 + dP), above) && above.x == -100;
    const Extended give = ok ? std::max(Extended(1), std::fabs(std::log(above.v / check.v)) / dP) : 1;
    ok = ok && std::fabs(check.v / V - 1) <= 2E-7L * give;
  }
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  return ok;
}

// The compressed liquid at T where u, s or v (Kind) is Y: the volume is
// walked down from the saturated liquid's in steps of 1/2 % (some tens of
// MPa) to the first change of sign, which regula falsi narrows, each point
// one evaluation of the fundamental equation where a search on P solves a
// density at every step. Near 0 C u and s first rise with P, then fall: the
// liquid nearest saturation is answered. True with the state when it is a
// liquid of the surface; false (no error) otherwise.
bool LiquidOnIsotherm(int32_t Kind, Extended T, Extended Y, const TSteamSaturation& Sat, TSteamState& st) {
  TSteamTPState tp;
  Extended P = 0;
  bool good = true;
  auto g = [&](Extended b) -> Extended {
    if (!SteamStateTV(T, std::exp(b), P, tp)) {
      good = false;
      return 0;
    }
    return Value(tp, Kind) - Y;
  };
  Extended b = std::log(Kind == qcVolume ? Y : Sat.vf);
  bool settled = Kind == qcVolume;
  if (!settled) {
    Extended hi = b, ghi = g(hi), lo = hi, glo = ghi;
    bool found = false;
    for (int k = 0; k < 80 && good && !found; ++k) {
      hi = lo;
      ghi = glo;
      lo = hi - 0.005L;
      glo = g(lo);
      found = good && (glo < 0) != (ghi < 0);
    }
    if (found) {
      b = IllinoisRoot(
          g, lo, glo, hi, ghi, 200,
          [&](Extended r, Extended a, Extended c) {
            settled = std::fabs(r) < 1E-12L * (1 + std::fabs(Y)) || std::fabs(c - a) <= 1E-16L;
            return settled;
          },
          [&] { return good && !Failed(); });
    }
  }
  if (Run.ErrorCode == msgCancelledByUser) return false;
  Run.ErrorCode = 0;
  good = true;
  if (settled) g(b);
  if (!settled || !good || !IsLiquidOfSurface(T, P, std::exp(b), Sat.P)) {
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    return false;
  }
  tp.x = -100;
  FromTP(T, P, tp, st);
  return true;
}

// The single-phase state at T of volume V outside the dome: the surface's
// pressure at (T, V) when the density search of that (T, P) finds V again
// (to its 1E-7 of P, that much of the volume times -dln v/dln P), with that
// search's phase. Near the critical point, where the dome is the auxiliary
// equation's, a state given by (T, P) beside its saturation pressure may
// have the other side's density: so it is given back. False (no error)
// otherwise.
bool StateOfTheVolume(Extended T, Extended V, TSteamState& st) {
  TSteamTPState at, check, above;
  Extended P = 0;
  bool ok = SteamStateTV(T, V, P, at) && P > 0 && P <= SteamPMax && SteamStateTP(T, P, check);
  if (ok && std::fabs(check.v / V - 1) > 1E-7L) {
    // On the state's own side of the saturation pressure.
    const Extended dP = 1E-4L;
    ok = (SteamStateTP(T, P * (1 + dP), above) && above.x == check.x) ||
         (SteamStateTP(T, P * (1 - dP), above) && above.x == check.x);
    const Extended give = ok ? std::max(Extended(1), std::fabs(std::log(above.v / check.v)) / dP) : 1;
    ok = ok && std::fabs(check.v / V - 1) <= 2E-7L * give;
  }
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  if (!ok) return false;
  FromTP(T, P, check, st);
  st.v = V;
  return true;
}


// The single-phase state at T (near the critical temperature) where h, u or
// s (Kind) is Y: the surface's values along the isotherm by volume (one
// evaluation each, no density search, and no jump) are tabulated from the
// dense liquid to a dilute vapour, each change of sign narrowed by regula
// falsi, and a root is the answer when the density search of its (T, P)
// finds its volume again (StateOfTheVolume), the nearest to the critical
// volume first. False (no error) when there is none.
bool StateOnIsothermByVolume(int32_t Kind, Extended Y, Extended T, TSteamState& st) {
  TSteamTPState tp;
  Extended P = 0;
  bool good = true;
  auto g = [&](Extended b) -> Extended {
    if (!SteamStateTV(T, std::exp(b), P, tp)) {
      good = false;
      return 0;
    }
    return Value(tp, Kind) - Y;
  };
  struct TBracket {
    Extended Lo, FLo, Hi, FHi;
  };
  std::vector<TBracket> found;
  const Extended from = std::log(0.0012L), to = std::log(1.0L), step = 0.01L;
  Extended bp = from, gp = g(bp);
  bool havePrev = good;
  for (Extended b = from + step; b <= to + step / 2; b += step) {
    good = true;
    Run.ErrorCode = 0;
    const Extended gb = g(b);
    if (!good || Failed()) {
      havePrev = false;
      continue;
    }
    if (havePrev && (gb < 0) != (gp < 0)) found.push_back({bp, gp, b, gb});
    bp = b;
    gp = gb;
    havePrev = true;
  }
  const Extended bc = std::log(SteamVCrit);
  std::sort(found.begin(), found.end(), [&](const TBracket& a, const TBracket& b) {
    return std::fabs((a.Lo + a.Hi) / 2 - bc) < std::fabs((b.Lo + b.Hi) / 2 - bc);
  });
  const Extended tol = ResidualTolerance(Kind, Y) * 1E-3L;
  for (TBracket br : found) {
    good = true;
    Run.ErrorCode = 0;
    bool settled = false;
    const Extended b = IllinoisRoot(
        g, br.Lo, br.FLo, br.Hi, br.FHi, 200,
        [&](Extended r, Extended lo, Extended hi) {
          settled = std::fabs(r) < tol || hi - lo <= 1E-16L;
          return settled;
        },
        [&] { return good && !Failed(); });
    if (Run.ErrorCode == msgCancelledByUser) return false;
    if (!settled || !good || Failed()) continue;
    if (StateOfTheVolume(T, std::exp(b), st)) return true;
    if (Run.ErrorCode == msgCancelledByUser) return false;
  }
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  return false;
}

// The single-phase state at pressure P (near the critical pressure, Ts its
// saturation temperature) where h, u, s or v (Kind) is Y: Newton steps in T
// and ln v on the surface itself (a volume given fixes ln v), from starts
// around the critical point, where the searches along the isobar close in on
// the jumps of the states of (T, P). A state found is the answer when the
// density search of its (T, P) finds its volume again. False (no error)
// when none is found.
bool StateOnIsobarBySurface(int32_t Kind, Extended Y, Extended P, Extended Ts, TSteamState& st) {
  TSteamTPState tp;
  Extended Pv = 0;
  const Extended scale = Kind == qcVolume ? 1 : std::max(std::fabs(Y), Extended(Kind == qcEntropy ? 1 : 10));
  auto residual = [&](Extended T, Extended b, Extended& r1, Extended& r2) {
    if (!SteamStateTV(T, std::exp(b), Pv, tp)) return false;
    r1 = Pv / P - 1;
    r2 = Kind == qcVolume ? 0 : (Value(tp, Kind) - Y) / scale;
    return true;
  };
  const bool fixedB = Kind == qcVolume;
  for (Extended dT : {0.0L, -0.3L, 0.3L, -1.0L, 1.0L}) {
    for (Extended v0 : {SteamVCrit, 0.0027L, 0.0036L, 0.0024L, 0.0045L}) {
      if (fixedB && v0 != SteamVCrit) continue;
      Extended T = Ts + dT, b = std::log(fixedB ? Y : v0);
      bool settled = false, ok = true;
      for (int n = 0; n < 40 && ok && !settled; ++n) {
        Extended r1, r2, a1, a2, c1, c2;
        const Extended dTs = 1E-6L * T, db = 1E-7L;
        ok = residual(T, b, r1, r2) && residual(T + dTs, b, a1, a2) && (fixedB || residual(T, b + db, c1, c2));
        if (!ok) break;
        Extended stepT = 0, stepB = 0;
        const Extended j11 = (a1 - r1) / dTs, j21 = (a2 - r2) / dTs;
        if (fixedB) {
          if (!(std::fabs(j11) > 0)) break;
          stepT = r1 / j11;
        } else {
          const Extended j12 = (c1 - r1) / db, j22 = (c2 - r2) / db;
          const Extended det = j11 * j22 - j12 * j21;
          if (!(std::fabs(det) > 0)) break;
          stepT = (r1 * j22 - r2 * j12) / det;
          stepB = (j11 * r2 - j21 * r1) / det;
        }
        const Extended shrink = std::max({Extended(1), std::fabs(stepT) / 0.5L, std::fabs(stepB) / 0.1L});
        T -= stepT / shrink;
        b -= stepB / shrink;
        ok = T > NearCriticalT - 2 && T < NearCriticalTop + 2 && b > std::log(0.001L) && b < std::log(0.1L);
        settled = shrink == 1 && std::fabs(stepT) < 1E-11L * T && std::fabs(stepB) < 1E-12L;
      }
      if (Run.ErrorCode == msgCancelledByUser) return false;
      Run.ErrorCode = 0;
      if (!settled || !ok) continue;
      Extended r1, r2;
      if (!residual(T, b, r1, r2) || std::fabs(r1) > 1E-9L) {
        Run.ErrorCode = 0;
        continue;
      }
      if (StateOfTheVolume(T, std::exp(b), st)) {
        st.P = P;
        return true;
      }
      if (Run.ErrorCode == msgCancelledByUser) return false;
    }
  }
  Run.ErrorCode = 0;
  return false;
}

// Temperature and one of h, u, s, v: two-phase between the saturated values,
// otherwise a search on P.
// At and above the critical temperature there is no dome: a volume between
// the saturated ones of the auxiliary equation's dome (which closes only at
// 647.1422 K) is a supercritical state there.
void SolveTY(int32_t Kind, Extended T, Extended Y, TSteamState& st) {
  Extended start = 500;
  if (T < TSearchMax) {
    TSteamSaturation sat;
    if (!SteamSaturation(T, sat)) return;
    const Extended yf = Liquid(sat, Kind), yg = Vapour(sat, Kind);
    if (OnDome(Y, yf, yg, Kind)) {
      TwoPhase(sat, T, sat.P, QualityOf(Y, yf, yg), Kind, st);
      return;
    }
    if (Y < yf) {
      if (Kind == qcEnthalpy) {
        CompressedLiquidOfEnthalpy(T, Y, sat.P, st);
        if (Run.ErrorCode == msgPropertyNoConvergence && T > NearCriticalT) {
          Run.ErrorCode = 0;
          if (!StateOnIsothermByVolume(Kind, Y, T, st) && Run.ErrorCode != msgCancelledByUser) NotConverged();
        }
        return;
      }
      if (LiquidOnIsotherm(Kind, T, Y, sat, st)) return;
      if (Run.ErrorCode == msgCancelledByUser) return;
      Run.ErrorCode = 0;
      start = 5 * sat.P;
    } else {
      start = 0.9L * sat.P;
      // A vapour given by its volume: from the ideal-gas pressure when that
      // is lower (at a few kPa the search from 0.9 Psat does not reach it).
      if (Kind == qcVolume) {
        const Extended ideal = SteamGasConstant * T / Y;
        if (ideal < start) start = ideal;
      }
    }
  } else if (Kind == qcVolume && Y > 0.01L) {
    start = SteamGasConstant * T / Y;
  }
  if (Kind == qcVolume && T < TSearchMax && StateOfTheVolume(T, Y, st)) return;
  SearchSinglePhase(Kind, Y, T, 0, true, start, st);
  if (Run.ErrorCode == msgPropertyNoConvergence && T > NearCriticalT && T < NearCriticalTop) {
    Run.ErrorCode = 0;
    if (!StateOnIsothermByVolume(Kind, Y, T, st) && Run.ErrorCode != msgCancelledByUser) NotConverged();
  }
}

void SolveTX(Extended T, Extended X, uint8_t IceMode, TSteamState& st) {
  if (T > 647.134001L) {
    Run.ErrorCode = msgAboveCriticalTwoPhase;
    return;
  }
  if (X < 0 || X > 1) {
    Run.ErrorCode = msgQualityRange;
    return;
  }
  // At the melting temperature the object's side decides between ice and
  // liquid water.
  const bool melting = std::fabs(T - SteamTMelt) < 1E-6L;
  const Extended t = melting ? (IceMode == 1 ? 273.149999L : 273.150001L) : T;
  TSteamSaturation sat;
  if (!SteamSaturation(t, sat)) return;
  TwoPhase(sat, t, sat.P, X, qcQuality, st);
  if (melting) st.T = SteamTMelt;
}

// Pressure and one of h, u, s, v: two-phase between the saturated values at
// Tsat(P), otherwise a search on T.
void SolvePY(int32_t Kind, Extended P, Extended Y, TSteamState& st) {
  Extended start = 400;
  // Up to the critical pressure of the saturation line a state may be wet
  // (the secant on T from 400 K cannot land inside the dome); from 22050 kPa
  // a single-phase state is still searched from 400 K.
  if (P <= SteamPCrit) {
    // The auxiliary saturation temperature tells a state far from the dome;
    // near it the saturation temperature of the surface itself decides.
    Extended ts = SteamTsatAuxiliary(P);
    if (Failed()) return;
    TSteamSaturation sat;
    if (!SteamSaturation(ts, sat)) return;
    Extended yf = Liquid(sat, Kind), yg = Vapour(sat, Kind);
    const Extended margin = 0.01L * std::fabs(yg - yf);
    if (Y >= yf - margin && Y <= yg + margin) {
      ts = SteamTsat(P);
      if (Failed()) return;
      if (!SteamSaturation(ts, sat)) return;
      yf = Liquid(sat, Kind);
      yg = Vapour(sat, Kind);
    }
    if (OnDome(Y, yf, yg, Kind)) {
      TwoPhase(sat, ts, P, QualityOf(Y, yf, yg), Kind, st);
      return;
    }
    // The side of the dome the state lies on bounds its temperature.
    const Extended lo = Y < yf ? SteamTMelt : ts * (1 + 1E-12L), hi = Y < yf ? ts * (1 - 1E-12L) : SteamTMax;
    // Within a kelvin of the critical temperature a state of (T, P) beside
    // the auxiliary dome may have the other side's density: its temperature
    // then lies on the other side of Tsat(P), within a kelvin of it.
    auto besideDome = [&]() {
      if (Run.ErrorCode != msgPropertyNoConvergence || !(ts > 646.3L)) return;
      Run.ErrorCode = 0;
      if (Y < yf)
        SearchSinglePhase(Kind, Y, 0, P, false, ts * (1 + 1E-9L), st, ts * (1 + 1E-12L), ts + 1);
      else
        SearchSinglePhase(Kind, Y, 0, P, false, ts * (1 - 1E-9L), st, ts - 1, ts * (1 - 1E-12L));
      if (Run.ErrorCode != msgPropertyNoConvergence) return;
      Run.ErrorCode = 0;
      if (!StateOnIsobarBySurface(Kind, Y, P, ts, st) && Run.ErrorCode != msgCancelledByUser) NotConverged();
    };
    if (P >= PHighSearch) {
      SearchSinglePhase(Kind, Y, 0, P, false, start, st, lo, hi);
      return besideDome();
    }
    start = Y < yf ? 0.95L * ts : 1.1L * ts;
    if (Y < yf && Kind == qcVolume) {
      // A cold liquid's volume passes through its lowest near 4 C, where the
      // secant may not settle: the liquid nearest the saturation
      // temperature, down the isobar.
      SearchSinglePhase(Kind, Y, 0, P, false, start, st);
      if (Run.ErrorCode != msgPropertyNoConvergence) return;
      Run.ErrorCode = 0;
      TSteamTPState tp;
      Extended T = 0;
      if (!NearestZero([&](Extended X) { return SteamStateTP(X, P, tp) ? Y - tp.v : 0; }, ts * (1 - 1E-9L), 0.99L,
                       SteamTMelt, ResidualTolerance(Kind, Y), T)) {
        if (!Failed()) NotConverged();
        return besideDome();
      }
      if (SteamStateTP(T, P, tp)) FromTP(T, P, tp, st);
      return;
    }
    SearchSinglePhase(Kind, Y, 0, P, false, start, st, lo, hi);
    return besideDome();
  }
  // Above the critical pressure the isobar crosses no dome.
  SearchSinglePhase(Kind, Y, 0, P, false, start, st, SteamTMelt, SteamTMax);
}

void SolvePX(Extended P, Extended X, TSteamState& st) {
  if (P > SteamPCrit) {
    Run.ErrorCode = msgAboveCriticalTwoPhase;
    return;
  }
  if (X < 0 || X > 1) {
    Run.ErrorCode = msgQualityRange;
    return;
  }
  Extended t = SteamTsat(P);
  if (Run.ErrorCode == msgAboveCriticalTwoPhase) {
    t = SteamTCrit;
    Run.ErrorCode = 0;
  }
  if (Failed()) return;
  // The saturation line runs on to 647.1422 K, past the critical temperature
  // the substance reports, where (T, x) finds no wet state: a pressure of
  // that stretch (within about 2 kPa below the critical pressure) is the
  // saturation pressure of no temperature up to T_crit. Like a pressure
  // whose saturation temperature reports the critical point, it names the
  // state at T_crit, at the pressure given: up to the critical pressure a
  // wet state is refused only above it.
  if (t > SteamTCrit) t = SteamTCrit;
  TSteamSaturation sat;
  if (!SteamSaturation(t, sat)) return;
  TwoPhase(sat, t, P, X, qcQuality, st);
}

// The compressed liquid of energy Y (h or u, by Kind) and entropy S by
// Newton steps in T and ln v on the fundamental equation, from the state
// Start: true (with the state) when they settle on a liquid, above its
// saturation pressure and within the range; false without an error
// otherwise.
// Newton steps in T and ln v on the fundamental equation towards energy Y
// (h or u, by Kind) and entropy S from (T, b = ln v); true when they settle
// (T, b and the state's pressure P then those of the answer). Clears the
// errors of its trial points except the user's stop.
bool NewtonOnSurface(int32_t Kind, Extended Y, Extended S, Extended& T, Extended& b, Extended& P,
                     TSteamTPState& tp) {
  auto residual = [&](Extended TT, Extended bb, Extended& r1, Extended& r2) {
    if (!SteamStateTV(TT, std::exp(bb), P, tp)) return false;
    r1 = (Kind == qcEnthalpy ? tp.h : tp.u) - Y;
    r2 = tp.s - S;
    return true;
  };
  bool settled = false;
  // Once settled, two more steps where they still shrink: a liquid's
  // pressure moves by kPa per 1E-6 of its volume, so that the last digits
  // of ln v tell a liquid a pascal above its saturation pressure.
  int polish = 2;
  Extended lastB = 0;
  for (int n = 0; n < 44 && (!settled || polish > 0); ++n) {
    if (settled) --polish;
    Extended r1, r2, a1, a2, c1, c2;
    const Extended dT = 1E-6L * T, db = 1E-7L;
    if (!residual(T, b, r1, r2) || !residual(T + dT, b, a1, a2) || !residual(T, b + db, c1, c2)) break;
    const Extended j11 = (a1 - r1) / dT, j21 = (a2 - r2) / dT, j12 = (c1 - r1) / db, j22 = (c2 - r2) / db;
    const Extended det = j11 * j22 - j12 * j21;
    if (!(std::fabs(det) > 0)) break;
    Extended stepT = (r1 * j22 - r2 * j12) / det, stepB = (j11 * r2 - j21 * r1) / det;
    const Extended shrink = std::max({Extended(1), std::fabs(stepT) / 20, std::fabs(stepB) / 0.05L});
    stepT /= shrink;
    stepB /= shrink;
    if (settled && !(std::fabs(stepB) < lastB)) break;  // at the rounding
    T -= stepT;
    b -= stepB;
    lastB = std::fabs(stepB);
    if (!settled) settled = std::fabs(stepT) < 1E-11L * T && std::fabs(stepB) < 1E-12L;
  }
  if (Run.ErrorCode == msgCancelledByUser) return false;
  Run.ErrorCode = 0;
  if (!settled || !(T > 0)) return false;
  Extended r1, r2;
  if (!residual(T, b, r1, r2)) {
    Run.ErrorCode = 0;
    return false;
  }
  return true;
}

bool LiquidOnSurface(int32_t Kind, Extended Y, Extended S, const TSteamState& Start, TSteamState& st) {
  Extended T = Start.T, b = std::log(Start.v), P = 0;
  TSteamTPState tp;
  if (!NewtonOnSurface(Kind, Y, S, T, b, P, tp) || !(T >= SteamTMelt) || !(T < SteamTSatMax)) return false;
  // A liquid: denser than the saturated liquid, and the liquid of the
  // surface at its temperature and pressure.
  TSteamSaturation sat;
  if (!SteamSaturation(T, sat)) {
    Run.ErrorCode = 0;
    return false;
  }
  if (!(std::exp(b) < sat.vf * (1 + 1E-12L)) || !IsLiquidOfSurface(T, P, std::exp(b), sat.P)) return false;
  FromTP(T, P, tp, st);
  st.x = -100;
  return true;
}

bool WetStateOfEntropy(int32_t Kind, Extended Y, Extended S, TSteamState& st);

// The vapour (or supercritical fluid) of energy Y (h or u, by Kind) and
// entropy S by Newton steps on the fundamental equation from (T0, V0): true
// (with the state) when they settle on a state that the density search of
// its (T, P) finds too, beyond the saturated vapour, within the range; false
// without an error otherwise. (h, s) and (u, s) fix one stable state, so a
// single-phase state found is the answer.
bool VapourOnSurface(int32_t Kind, Extended Y, Extended S, Extended T0, Extended V0, TSteamState& st) {
  Extended T = T0, b = std::log(V0), P = 0;
  TSteamTPState tp;
  if (!NewtonOnSurface(Kind, Y, S, T, b, P, tp) || !(T >= SteamTMelt) || !(T <= SteamTMax) || !(P > 0) ||
      !(P <= SteamPMax))
    return false;
  const TSteamTPState found = tp;
  const Extended V = std::exp(b);
  if (T < TSearchMax) {
    TSteamSaturation sat;
    if (!SteamSaturation(T, sat)) {
      if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
      return false;
    }
    if (!(V > sat.vg) || !(P < sat.P)) return false;
  }
  TSteamTPState check, above;
  bool ok = SteamStateTP(T, P, check) && check.x == 100;
  if (ok && std::fabs(check.v / V - 1) > 1E-7L) {
    // The density search stops within 1E-7 of P: that much of the volume
    // times -dln v/dln P.
    const Extended dP = 1E-4L;
    ok = SteamStateTP(T, P * (1 - dP), above) && above.x == 100;
    const Extended give = ok ? std::max(Extended(1), std::fabs(std::log(above.v / check.v)) / dP) : 1;
    ok = ok && std::fabs(check.v / V - 1) <= 2E-7L * give;
  }
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  if (!ok) return false;
  FromTP(T, P, found, st);
  st.v = V;
  st.x = 100;
  return true;
}


// (h, s) and (u, s): an outer search on P with a P pair inside: the residual is Target minus
// property TargetKind of the state (P, InnerKind = InnerValue).
void SolveOuter(int32_t InnerKind, Extended InnerValue, int32_t TargetKind, Extended Target, TSteamState& st) {
  TSteamState inner;
  auto f = [&](Extended P) -> Extended {
    inner = TSteamState{};
    SolvePY(InnerKind, P, InnerValue, inner);
    if (Failed()) return 0;
    return Target - Value(inner, TargetKind);
  };
  TSearchRule rule;
  rule.Limit = [](Extended& X, Extended, int) {
    if (X < 0.001L) X = 0.001L;
  };
  // A compressed liquid: its u, h and s hardly change with P, so the search
  // on P crawls. Where the state at 100 kPa of the same energy is a liquid
  // or wet, the liquid sought lies within some kelvin of its temperature:
  // Newton steps on the surface go from there, at the liquid's density
  // estimate.
  f(100);
  const bool have100 = !Failed();
  const TSteamState at100 = inner;
  // (A liquid at the triple point is at 100 kPa a little colder, or ice:
  // the start is then the triple point.)
  if (!have100 && Run.ErrorCode == msgCancelledByUser) return;
  if (!have100 || (inner.x < 1 && inner.T >= SteamTMelt - 1)) {
    Run.ErrorCode = 0;
    if (!have100) inner.T = SteamTTriple;
    // The same u and s also fit a liquid under tension (negative pressure)
    // a few per cent less dense, where the steps from the estimate may
    // settle: then from a denser start.
    TSteamState start = inner;
    start.T = std::max(inner.T, SteamTTriple);
    const Extended estimate = 0.001L / (1.11L - 0.0004L * start.T);
    for (Extended factor : {1.0L, 0.97L, 0.93L}) {
      start.v = factor * estimate;
      if (LiquidOnSurface(InnerKind, InnerValue, Target, start, st)) return;
      if (Run.ErrorCode == msgCancelledByUser) return;
    }
  }
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  // A vapour: where the state at 100 kPa of the same energy is a vapour, the
  // vapour sought lies near its temperature (a vapour's h and u hardly
  // change with P) at the pressure of the entropy difference as an ideal
  // gas; Newton steps on the surface go from there, where the search on P
  // below solves a saturation temperature at every step.
  // (A wet state at 100 kPa stands for a vapour too: its T is then the
  // saturation temperature, within some tens of kelvin of the vapour's.)
  const bool vapourLike = have100 && TargetKind == qcEntropy && at100.x >= 0 && at100.T > 0;
  const Extended P0 =
      vapourLike ? std::max(Extended(1E-9L), std::min(SteamPMax, 100 * std::exp((at100.s - Target) / SteamGasConstant)))
                 : 100;
  // A dense fluid near the critical point is out of reach from there:
  // from the critical point itself.
  if (vapourLike &&
      (VapourOnSurface(InnerKind, InnerValue, Target, at100.T, SteamGasConstant * at100.T / P0, st) ||
       VapourOnSurface(InnerKind, InnerValue, Target, SteamTCrit, SteamVCrit, st)))
    return;
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  // A wet state is found on the saturation line itself, a saturation per
  // step, where the search on P below would solve a saturation temperature
  // (several saturations) at every step.
  if (TargetKind == qcEntropy && WetStateOfEntropy(InnerKind, InnerValue, Target, st)) return;
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  // Not wet: within a kelvin of the critical temperature, where the dome is
  // the auxiliary equation's and not the surface's own, a state given by
  // (T, P) beside that dome may have the other side's density; the state
  // the density search of its (T, P) finds is the answer there.
  if (TargetKind == qcEntropy) {
    Extended T = SteamTCrit, b = std::log(SteamVCrit), Pn = 0;
    TSteamTPState tp;
    if (NewtonOnSurface(InnerKind, InnerValue, Target, T, b, Pn, tp) && T > 646.3L && T < TSearchMax &&
        StateOfTheVolume(T, std::exp(b), st))
      return;
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
  }
  Extended P = 100;
  const TSearchEnd end = SecantSearch(100, 105, f, rule, P);
  const bool accepted = !Failed() && end.Converged && end.Counter <= 20;
  if (!accepted) {
    // Up from 100 kPa, else down to the pressures of a vapour colder than
    // the range (which is then refused as that temperature would be).
    if (Run.ErrorCode == msgCancelledByUser ||
        (!BracketOnPressure(f, 100, rule, P) &&
         (Run.ErrorCode == msgCancelledByUser || !BracketOnPressure(f, 100, rule, P, LowestOuterPressure)))) {
      NotConverged();
      return;
    }
    f(P);
    if (Failed()) return;
  }
  st = inner;
}

// The equilibrium state at T and specific volume V: two-phase between the
// saturated volumes, else the fundamental equation's at that density (ice
// below the melting temperature, compressed to V by its volume's
// correlation). False with an error set when there is none.
bool StateOfIsochore(Extended T, Extended V, TSteamState& st) {
  TSteamTPState tp;
  Extended P = 0;
  if (T < TSearchMax) {
    TSteamSaturation sat;
    if (!SteamSaturation(T, sat)) return false;
    if (OnDome(V, sat.vf, sat.vg, qcVolume)) {
      TwoPhase(sat, T, sat.P, QualityOf(V, sat.vf, sat.vg), qcQuality, st);
      return true;
    }
    if (V < sat.vf && T < SteamTMelt) {
      // v = v0 (1 - c (p - Psub)), p in MPa.
      const Extended v0 = 0.001070003L - 2.49936E-8L * T + 3.71611E-10L * T * T;
      const Extended c = (0.0165L * T + 8.875L) * 1E-5L;
      const Extended psub = sat.P / 1000;
      P = 1000 * (psub + (1 - V / v0) / c);
      Extended ps, u;
      IceState(T, P, ps, tp.v, tp.h, tp.s, u);
      tp.u = u;
      tp.h = u + P * tp.v;
      tp.x = -100;
      FromTP(T, P, tp, st);
      return !Failed();
    }
    if (!SteamStateTV(T, V, P, tp)) return false;
    tp.x = V < sat.vf ? -100 : 100;
  } else {
    if (!SteamStateTV(T, V, P, tp)) return false;
    tp.x = 100;
  }
  FromTP(T, P, tp, st);
  return true;
}

// The single-phase state of volume V near the critical temperature where
// h, u or s (Kind) is Y, from the surface's values at (T, V): tabulated
// from 646.3 K to 648 K, each change of sign narrowed, and a root taken
// when the density search of its (T, P) finds V again. False (no error)
// when there is none.
bool SurfaceStateOfIsochore(int32_t Kind, Extended Y, Extended V, TSteamState& st) {
  TSteamTPState tp;
  Extended P = 0;
  bool good = true;
  auto g = [&](Extended T) -> Extended {
    if (!SteamStateTV(T, V, P, tp)) {
      good = false;
      return 0;
    }
    return Value(tp, Kind) - Y;
  };
  const Extended tol = ResidualTolerance(Kind, Y) * 1E-3L;
  constexpr int Rungs = 170;
  Extended xp = 0, gp = 0;
  for (int i = 0; i <= Rungs; ++i) {
    const Extended x = NearCriticalT + (NearCriticalTop - NearCriticalT) * i / Rungs;
    good = true;
    Run.ErrorCode = 0;
    const Extended gx = g(x);
    if (!good || Failed()) {
      if (Run.ErrorCode == msgCancelledByUser) return false;
      xp = 0;
      continue;
    }
    if (xp > 0 && (gx < 0) != (gp < 0)) {
      Extended a = xp, fa = gp, b = x, fb = gx;
      bool settled = false;
      const Extended T = IllinoisRoot(
          g, a, fa, b, fb, 200,
          [&](Extended r, Extended lo, Extended hi) {
            settled = std::fabs(r) < tol || hi - lo <= 1E-15L * hi;
            return settled;
          },
          [&] { return good && !Failed(); });
      if (Run.ErrorCode == msgCancelledByUser) return false;
      if (settled && good && !Failed() && StateOfTheVolume(T, V, st)) return true;
      if (Run.ErrorCode == msgCancelledByUser) return false;
    }
    xp = x;
    gp = gx;
  }
  Run.ErrorCode = 0;
  return false;
}

void SolveQuality(int32_t Kind, Extended Y, Extended X, uint8_t IceMode, TSteamState& st);

// Within a few kelvin below the critical temperature the saturated volumes
// are not the surface's own at the saturation pressure (above 646.3 K they
// are the power-law estimates): the surface's pressure at a saturated
// vapour's volume lies kPa below the saturation pressure, and that (T, P)
// has another volume. A single-phase answer St just outside the dome whose
// (T, P) does not give its volume V back is then the saturated state of
// that volume, where that state has the given value Y of Kind (h, u or s):
// the saturated vapour given by (h, v) came back as a vapour of the
// surface's pressure, whose enthalpy by (T, P) was 33 kJ/kg off.
void SaturatedStateAtTheDomesEnd(int32_t Kind, Extended Y, Extended V, TSteamState& St) {
  if (!(St.T > NearCriticalT - 2 && St.T < TSearchMax) || Failed()) return;
  TSteamTPState tp;
  const bool back = SteamStateTP(St.T, St.P, tp) && std::fabs(tp.v / V - 1) < 1E-7L;
  Run.ErrorCode = 0;
  if (back) return;
  for (Extended x : {1.0L, 0.0L}) {
    TSteamState sat;
    SolveQuality(qcVolume, V, x, 0, sat);
    // (The saturated values move by hundreds of kJ/kg per kelvin there: the
    // last digits of the temperature of V leave 1E-7 of them.)
    const bool ok = !Failed() && std::fabs(sat.T - St.T) < 1E-3L &&
                    std::fabs(Value(sat, Kind) - Y) < 1E-7L * std::max(std::fabs(Y), Extended(10));
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    if (ok) {
      St = sat;
      St.v = V;
      return;
    }
  }
}

// Specific volume and one of h, u, s: along an isochore each of them rises
// with the temperature (cv > 0, in the dome as well), so the temperature of
// the given value is bracketed between a little outside the range's ends
// and narrowed by regula falsi. A state found outside the range is
// refused by the caller as that temperature would be; none at all is 210.
void SolveIsochore(int32_t Kind, Extended Y, Extended V, TSteamState& st) {
  TSteamState at;
  auto f = [&](Extended T) -> Extended {
    if (!StateOfIsochore(T, V, at)) return 0;
    return Value(at, Kind) - Y;
  };
  Extended lo = 0.9L * SteamTMin, hi = 1.1L * SteamTMax;
  Extended flo = f(lo);
  if (Failed()) return;
  Extended fhi = f(hi);
  if (Failed()) return;
  if (flo > 0 || fhi < 0) return NotConverged();
  const Extended tol = ResidualTolerance(Kind, Y) * 1E-3L;
  bool settled = false;
  Extended last = 0;
  auto done = [&](Extended r, Extended a, Extended b) {
    last = r;
    settled = std::fabs(r) < tol || b - a <= 1E-15L * b;
    return settled;
  };
  Extended T = IllinoisRoot(f, lo, flo, hi, fhi, 300, done, [] { return !Failed(); });
  if (Failed()) return;
  if (!settled) return NotConverged();
  // (A root at the edge of the dome, where the values have a kink, may end
  // on the interval with the rounding of the saturated values left over:
  // some 1E-12 of them. A jump leaves 1E-6 and more.)
  if (std::fabs(last) >= std::max(tol, 1E-8L * std::max(std::fabs(Y), Extended(1)))) {
    // The search closed in on a jump of the values, not a root: at the
    // melting temperature (ice below it, compressed to the volume by its
    // correlation, gives way to the fluid) or where the dome ends at the
    // critical temperature. Along a dense liquid's isochore h falls with T
    // (its pressure falls), and the 1984 surface has even s falling there
    // beyond a GPa near 0 C: the fluid's state lies past where the values
    // first rise. So the fluid's side of the isochore is tabulated, from the
    // melting temperature up, and each change of sign narrowed: a root where
    // the residual closes is the answer; none leaves the jump's.
    const Extended jump = T, jumpResidual = last;
    constexpr int Rungs = 64;
    const Extended top = 1.1L * SteamTMax, ratio = std::pow(top / SteamTMelt, 1.0L / Rungs);
    bool found = false;
    // Narrows a change of sign between a and b; true with T at a root.
    auto narrow = [&](Extended a, Extended fa, Extended b, Extended fb) {
      const Extended root = IllinoisRoot(f, a, fa, b, fb, 300, done, [] { return !Failed(); });
      if (!Failed() && settled && std::fabs(last) < tol) {
        T = root;
        found = true;
      }
      if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    };
    // Where |f| turns between rungs without a change of sign (h along an
    // isochore has its lowest there), the extreme is found by golden
    // section: it is a root, or it splits a pair of roots.
    auto turn = [&](const Extended A, const Extended FA, Extended b) {
      Extended xm = 0, fm = 0;
      GoldenExtreme(f, FA < 0 ? -1 : 1, A, b, 80, xm, fm);
      if (Failed()) {
        if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
        return;
      }
      if (std::fabs(fm) < tol) {
        T = xm;
        found = true;
      } else if ((fm < 0) != (FA < 0)) {
        narrow(A, FA, xm, fm);
      }
    };
    Extended xpp = 0, fpp = 0, xp = SteamTMelt, fp = f(xp);
    for (int i = 1; i <= Rungs && !found && Run.ErrorCode != msgCancelledByUser; ++i) {
      if (Failed()) {
        Run.ErrorCode = 0;
        xp = 0;
      }
      const Extended x = i == Rungs ? top : SteamTMelt * std::pow(ratio, Extended(i));
      const Extended fx = f(x);
      if (Failed()) continue;
      if (xp > 0 && (fx < 0) != (fp < 0)) {
        narrow(fp < 0 ? xp : x, fp < 0 ? fp : fx, fp < 0 ? x : xp, fp < 0 ? fx : fp);
      } else if (xp > 0 && xpp > 0 && (fpp < 0) == (fp < 0) && std::fabs(fp) < std::fabs(fpp) &&
                 std::fabs(fp) < std::fabs(fx)) {
        turn(xpp, fpp, x);
      }
      xpp = xp;
      fpp = fp;
      xp = x;
      fp = fx;
    }
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    // Within a kelvin of the critical temperature a volume inside the
    // auxiliary dome may still be a single-phase state: the one that the
    // density search of (T, P) finds there (a state given by (T, P) beside
    // the dome). The surface's own values along the isochore (no jump) are
    // looked along for it.
    if (!found && V > 0.002L && V < 0.006L && SurfaceStateOfIsochore(Kind, Y, V, st)) return;
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    if (!found) {
      T = jump;
      last = jumpResidual;
    }
  }
  if (!StateOfIsochore(T, V, st)) return;
  st.v = V;
  if (st.x == 100 || st.x == -100) SaturatedStateAtTheDomesEnd(Kind, Y, V, st);
}

// The temperature on the saturation line where G (a residual of the
// saturated states at T, set by G itself) is zero, for a search whose
// secant did not settle or left the range: G is tabulated on a ladder of
// temperatures (Rungs on the liquid side, a third of them on the ice
// side), on the ice side (from the lowest temperature of the range to the
// melting point) and on the liquid side (from the melting point to just
// below the critical temperature, denser towards it, where the dome narrows
// fast), and each change of sign is narrowed by regula falsi, the
// one nearest Near first. The saturated values jump at the melting point
// (ice or liquid) and the quality pairs are not monotonic (hg passes
// through a maximum near 235 C, and at a large quality sf + x (sg - sf) falls
// before it rises), so a search from one start may miss a state or find one
// outside the range. Accept(T) may refuse a root (a quality outside 0..1).
// True with T at a root where |G| < Tolerance.
bool RootOnSaturationLine(const std::function<Extended(Extended)>& G, Extended Tolerance, Extended Near,
                          const std::function<bool(Extended)>& Accept, Extended& T, int Rungs = 24) {
  struct TBracket {
    Extended Lo, FLo, Hi, FHi;
  };
  std::vector<TBracket> found;
  // Where |G| turns between rungs without a change of sign, golden section
  // finds the extreme between them: a root there (G touches zero), or two
  // roots on either side of it.
  auto turn = [&](const Extended A, const Extended FA, const Extended B, const Extended FB) {
    Extended xm = 0, fm = 0;
    GoldenExtreme(G, FA < 0 ? -1 : 1, A, B, 60, xm, fm);
    if (Failed()) return;
    if (std::fabs(fm) < Tolerance) {
      found.push_back({xm, fm, xm, fm});
    } else if ((fm < 0) != (FA < 0)) {
      found.push_back({A, FA, xm, fm});
      found.push_back({xm, fm, B, FB});
    }
  };
  auto ladder = [&](Extended From, Extended To, int N, bool DenseAtTop, bool Turns) {
    Extended xpp = 0, fpp = 0, xp = 0, fp = 0;
    for (int i = 0; i <= N; ++i) {
      const Extended r = Extended(i) / N;
      const Extended x = DenseAtTop ? To - (To - From) * (1 - r) * (1 - r) : From + (To - From) * r;
      const Extended fx = G(x);
      if (Failed()) {
        if (Run.ErrorCode == msgCancelledByUser) return false;
        Run.ErrorCode = 0;
        xp = 0;
        xpp = 0;
        continue;
      }
      if (xp > 0 && (fx < 0) != (fp < 0)) {
        found.push_back({xp, fp, x, fx});
      } else if (Turns && xp > 0 && xpp > 0 && (fpp < 0) == (fp < 0) && std::fabs(fp) < std::fabs(fpp) &&
                 std::fabs(fp) < std::fabs(fx)) {
        turn(xpp, fpp, x, fx);
        if (Failed()) {
          if (Run.ErrorCode == msgCancelledByUser) return false;
          Run.ErrorCode = 0;
        }
      }
      xpp = xp;
      fpp = fp;
      xp = x;
      fp = fx;
    }
    return true;
  };
  // From a little below the range, so that a state at its lowest
  // temperature lies inside a rung (a root below it is refused by the
  // solver as that temperature would be).
  if (!ladder(SteamTMin * (1 - 1E-3L), SteamTMelt - 1E-6L, (Rungs + 2) / 3, false, false)) return false;
  if (!ladder(SteamTMelt + 1E-6L, TSearchMax - 1E-6L, Rungs, true, false)) return false;
  // The last kelvin below the critical temperature once more, where the
  // saturated values are the power-law estimates (cheap) and a quality's
  // line may turn within a few tenths of a kelvin: two roots inside one
  // rung above would show no change of sign: there the turns are looked
  // into as well.
  if (!ladder(646.3L, TSearchMax - 1E-6L, Rungs, true, true)) return false;
  std::sort(found.begin(), found.end(), [&](const TBracket& a, const TBracket& b) {
    return std::fabs((a.Lo + a.Hi) / 2 - Near) < std::fabs((b.Lo + b.Hi) / 2 - Near);
  });
  for (TBracket b : found) {
    Extended g = b.FLo;
    const Extended x = b.Lo == b.Hi ? b.Lo : IllinoisRoot(
        G, b.Lo, b.FLo, b.Hi, b.FHi, 200,
        [&](Extended r, Extended lo, Extended hi) {
          g = r;
          return std::fabs(r) < Tolerance || hi - lo <= 1E-13L * hi;
        },
        [] { return !Failed(); });
    if (Run.ErrorCode == msgCancelledByUser) return false;
    if (Failed()) {
      Run.ErrorCode = 0;
      continue;
    }
    // A jump of the saturated values (no root) narrows to a point where
    // |G| stays large.
    if (std::fabs(g) < Tolerance && Accept(x)) {
      T = x;
      return true;
    }
  }
  return false;
}

// Start temperature of the (v, x) search: where the ideal-gas volume of the
// saturated vapour matches v/x.
Extended VolumeQualityStart(Extended V, Extended X, uint8_t IceMode) {
  if (IceMode == 1) return 250;
  if (!(X > 0)) return 350;
  constexpr Extended Rg = 4.6151988756211394E-4L;  // MPa m^3/(kg K)
  auto r = [&](Extended T) { return 1 - (V / X) * SteamPsat(T) / (Rg * T); };
  Extended ta = 350, ra = r(ta), tb = 355, rb = r(tb);
  for (int i = 1; i <= 16; ++i) {
    if (std::fabs(rb) < 1E-4L || rb == ra) break;
    Extended tn = tb - rb * (tb - ta) / (rb - ra);
    if (tn < SteamTMelt) tn = SteamTMelt + 0.1L * i;
    if (tn > TSearchMax) tn = TSearchMax - 0.1L * i;
    ta = tb;
    ra = rb;
    tb = tn;
    rb = r(tb);
  }
  return tb;
}

// Quality and one of h, u, s, v: a search on T along the saturation line.
void SolveQuality(int32_t Kind, Extended Y, Extended X, uint8_t IceMode, TSteamState& st) {
  if (X < 0 || X > 1) {
    Run.ErrorCode = msgQualityRange;
    return;
  }
  const TTrialFaults trials;
  TSteamSaturation sat;
  auto f = [&](Extended T) -> Extended {
    if (!SteamSaturation(T, sat)) return 0;
    const Extended yf = Liquid(sat, Kind), yg = Vapour(sat, Kind);
    return Y - (yf + X * (yg - yf));
  };
  TSearchRule rule;
  rule.Tolerance = ResidualTolerance(Kind, Y);
  // A secant that settles does within some 45 evaluations; one that does
  // not is followed by the look along the whole line below.
  rule.MaxEvaluations = 80;
  Extended t0 = 500, t1 = 505;
  switch (Kind) {
    case qcEnthalpy:
      rule.Limit = [](Extended& T, Extended Prev, int Counter) {
        if (T < 100) T = Prev / 2;
        if (T > TSearchMax) T = Prev + (TSearchMax - Prev) / (Counter + 1);
      };
      break;
    case qcIntEnergy:
      rule.Limit = [](Extended& T, Extended Prev, int) {
        if (T > TSearchMax) T = TSearchMax;
        if (!(T > 0)) T = Prev / 2;
      };
      break;
    case qcEntropy: {
      rule.HalveOnEqual = true;
      rule.Limit = [](Extended& T, Extended Prev, int) {
        if (T > TSearchMax) T = TSearchMax;
        if (!(T > 0)) T = Prev / 2;
      };
      const Extended f0 = f(500);
      if (Failed()) break;
      const Extended f1 = f(505);
      if (Failed()) break;
      if (std::fabs(f1) > std::fabs(f0)) t1 = 495;
      break;
    }
    default:  // volume
      rule.MaxHalvings = 9;
      rule.Limit = [](Extended& T, Extended Prev, int Counter) {
        if (T > TSearchMax) T = TSearchMax - 0.001L / Counter;
        if (!(T > 0)) T = Prev / 2;
      };
      t0 = VolumeQualityStart(Y, X, IceMode);
      t1 = 1.01L * t0;
      if (t1 > TSearchMax) t1 = 647.133L;
      break;
  }
  if (Failed()) {
    NotConverged();
    return;
  }
  Extended T = t0;
  const TSearchEnd end = SecantSearch(t0, t1, f, rule, T);
  const bool below = Kind == qcEnthalpy || Kind == qcEntropy ? T < TSearchMax : T <= TSearchMax;
  const bool settled = !Failed() && end.Converged && end.Counter < 20 && below;
  // A state colder than the range is answered only when none lies within it.
  if (settled && (IceMode == 1 || T >= SteamTMin)) {
    TwoPhase(sat, T, sat.P, X, qcQuality, st);
    trials.TakeBack();
    return;
  }
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  const Extended secant = T;
  if (RootOnSaturationLine(f, rule.Tolerance, t0, [](Extended) { return true; }, T)) {
    f(T);
    if (!Failed()) {
      TwoPhase(sat, T, sat.P, X, qcQuality, st);
      trials.TakeBack();
    }
    return;
  }
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  if (!settled) {
    NotConverged();
    return;
  }
  f(secant);
  if (!Failed()) {
    TwoPhase(sat, secant, sat.P, X, qcQuality, st);
    trials.TakeBack();
  }
}

// The wet state of energy Y (h or u, by Kind) and entropy S: the
// temperature on the saturation line where the quality of S gives Y by the
// lever rule. False without an error when there is none (the state is a
// single phase).
bool WetStateOfEntropy(int32_t Kind, Extended Y, Extended S, TSteamState& st) {
  const TTrialFaults trials;
  TSteamSaturation sat;
  Extended x = 0;
  auto g = [&](Extended T) -> Extended {
    if (!SteamSaturation(T, sat)) return 0;
    x = (S - sat.sf) / (sat.sg - sat.sf);
    const Extended yf = Liquid(sat, Kind), yg = Vapour(sat, Kind);
    return Y - (yf + x * (yg - yf));
  };
  // A saturated end found to the search's tolerance (1E-7 of the energy)
  // has its quality a little beyond 0 or 1 where the dome is narrow near
  // the critical point (1E-9 above 1 for a saturated vapour 0.2 K below
  // it): the saturated state is the answer when its own energy and entropy
  // are the given ones to 1E-8.
  auto wet = [&](Extended T) {
    g(T);
    if (Failed()) return false;
    if (x >= -1E-9L && x <= 1 + 1E-9L) return true;
    if (!(x >= -1E-7L && x <= 1 + 1E-7L)) return false;
    const Extended xe = QualityOf(x, 0, 1);
    const Extended yf = Liquid(sat, Kind), yg = Vapour(sat, Kind);
    return std::fabs(Y - (yf + xe * (yg - yf))) <= 1E-8L * std::max(std::fabs(Y), Extended(10)) &&
           std::fabs(S - (sat.sf + xe * (sat.sg - sat.sf))) <= 1E-8L * std::max(std::fabs(S), Extended(1));
  };
  Extended T = 0;
  // Fewer rungs than for a quality pair: a wet state missed here (two
  // changes of sign between rungs) is still found by the search on P.
  // The look along the line is a trial of its own: whatever its points
  // raised is no fault of the state the caller finds otherwise.
  if (!RootOnSaturationLine(g, 1E-7L, 500, wet, T, 12)) {
    trials.TakeBack();
    return false;
  }
  g(T);
  if (Failed()) return false;
  TwoPhase(sat, T, sat.P, QualityOf(x, 0, 1), qcQuality, st);
  trials.TakeBack();
  return true;
}

// A single-phase answer within 1E-7 of the saturation pressure of its
// temperature, where (T, P) itself is refused as lying on the line, with
// the volume of a saturated side, is that saturated state: a saturated
// vapour a few kelvin below the critical temperature given by (h, s) came
// back as a vapour 1E-4 kPa under the saturation pressure, marked +100,
// whose (T, P) gives no state.
void SaturatedStateOnTheLine(TSteamState& St) {
  if (Failed() || !(St.x == 100 || St.x == -100) || !(St.T > NearCriticalT - 2 && St.T < TSearchMax)) return;
  TSteamSaturation sat;
  const bool ok = SteamSaturation(St.T, sat);
  if (!ok || Failed()) {
    Run.ErrorCode = 0;
    return;
  }
  if (!(std::fabs(St.P / sat.P - 1) < 1E-7L)) return;
  for (Extended x : {1.0L, 0.0L}) {
    const Extended vs = x == 1 ? sat.vg : sat.vf;
    if (std::fabs(St.v / vs - 1) < 1E-6L) {
      const Extended T = St.T;
      TwoPhase(sat, T, sat.P, x, qcQuality, St);
      return;
    }
  }
}

}  // namespace

bool SteamPairReportsInputs(int32_t Ka, int32_t Kb) {
  if (Kb == qcQuality) return false;
  return !(Ka == qcEnthalpy && Kb == qcIntEnergy);
}

void SteamSolvePair(int32_t Ka, int32_t Kb, Extended A, Extended B, uint8_t IceMode, TSteamState& St) {
  St = TSteamState{};
  switch (Ka * 10 + Kb) {
    case 12: SolveTP(A, B, St); break;
    case 13:
    case 14:
    case 15:
    case 16: SolveTY(Kb, A, B, St); break;
    case 17: SolveTX(A, B, IceMode, St); break;
    case 23:
    case 24:
    case 25:
    case 26: SolvePY(Kb, A, B, St); break;
    case 27: SolvePX(A, B, St); break;
    case 34: Run.ErrorCode = msgEnthalpyAndIntEnergy; break;
    case 35:
      SolveOuter(qcEnthalpy, A, qcEntropy, B, St);
      SaturatedStateOnTheLine(St);
      break;
    case 45:
      SolveOuter(qcIntEnergy, A, qcEntropy, B, St);
      SaturatedStateOnTheLine(St);
      break;
    case 36:
    case 46:
    case 56:
      SolveIsochore(Ka, A, B, St);
      SaturatedStateOnTheLine(St);
      break;
    case 37:
    case 47:
    case 57:
    case 67: SolveQuality(Ka, A, B, IceMode, St); break;
    default: Run.ErrorCode = msgBadPropertyIndicator; break;
  }
}

}  // namespace kov
