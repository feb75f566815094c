#include "properties/MHEquation.h"
#include "properties/PropertyState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/CheckedMath.h"
#include "core/ProgramState.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/Rounding.h"
#include "core/TextUtil.h"
#include "properties/RegulaFalsi.h"

namespace kov {

TPropertyState Properties;
static TStateRegistration propertiesEntry{StateObject("Properties", "properties/PropertyState.h", slProperties, Properties)};

namespace {

Extended Fail210() {
  Run.ErrorCode = msgPropertyNoConvergence;
  return FailedOutput;
}

Extended A(int i) { return MHC(mh::A2 + 3 * (i - 2)); }
Extended B(int i) { return MHC(mh::A2 + 3 * (i - 2) + 1); }
Extended Cc(int i) { return MHC(mh::A2 + 3 * (i - 2) + 2); }

// The integrated series of h and s over w, for coefficient column Col of the
// record (0: A, 1: B, 2: C): Col2/w + Col3/(2 w^2) + Col4/(3 w^3) + Col5/(4 w^4).
Extended IntegratedSeries(int Col, Extended w) {
  auto c = [&](int i) { return MHC(mh::A2 + 3 * (i - 2) + Col); };
  return c(2) / w + c(3) / (2 * w * w) + c(4) / (3 * w * w * w) + c(5) / (4 * w * w * w * w);
}

// w = v - b, kept within 1e-5 .. MHWMost() (a gas at 1E-10 kPa, 2E12
// ft^3/lb, lies far inside it: a limit of 1E12 made such a gas's pressure
// that of the limit, and its volume, h and s a tenth off).
Extended Wof(Extended v) {
  Extended w = v - MHC(mh::b);
  if (w < 1e-5L) w = 1e-5L;
  const Extended most = MHWMost();
  if (w > most) w = most;
  return w;
}

// exp(-k T / Tc): the exponential is most of a pressure's cost, and the
// volume iterations and the searches along an isotherm ask for it at one T
// again and again; the last one is kept (by its argument, so that another
// fluid's k and Tc are told apart).
Extended Efun(Extended T) {
  thread_local Extended lastArg = std::numeric_limits<Extended>::quiet_NaN(), lastE = 0;
  const Extended arg = -MHC(mh::k) * T / MHC(mh::Tc);
  if (arg == lastArg) return lastE;
  lastE = std::exp(arg);
  lastArg = arg;
  return lastE;
}

// (1 - T/Tc)^1.5 of the ln-form vapour-pressure equations at a = 1 - T/Tc:
// a blend's bubble and dew lines and the vapour volume's test for a liquid
// ask for it at one T in turn, and the power costs more than the rest of
// the equation; the last one is kept (by its argument).
Extended Pow15(Extended a) {
  thread_local Extended lastA = std::numeric_limits<Extended>::quiet_NaN(), lastP = 0;
  if (a == lastA) return lastP;
  lastP = std::pow(a, 1.5L);
  lastA = a;
  return lastP;
}

// ln T of the entropy: the searches along an isotherm ask for it at one T
// again and again; the last one is kept (T > 0).
Extended LnOfTemperature(Extended T) {
  thread_local Extended lastT = std::numeric_limits<Extended>::quiet_NaN(), lastLn = 0;
  if (T == lastT) return lastLn;
  lastLn = LnChecked(T);
  lastT = T;
  return lastLn;
}

// Whether the sixth term takes part at y = alpha v with the routine's limit.
bool SixthActive(Extended y, Extended limit) { return y != 0 && std::fabs(y) <= limit; }

// The integral of the sixth term: (1/alpha)(1/U - c' ln(1 + 1/(c' U))).
Extended SixthIntegral(Extended U) {
  const Extended cp = MHC(mh::cPrime);
  return (1 / MHC(mh::alpha)) * (1 / U - cp * std::log(1 + 1 / (cp * U)));
}

bool LogForm() { return Properties.MH.FluidCode >= 1 && Properties.MH.FluidCode <= 8; }

// The pressure equation and its dP/dv along one isotherm: the volume
// searches evaluate both at one T many times, and the temperature's
// coefficients F_i = A_i + B_i T + C_i E and the sixth term's exponential
// are then worked out once, not at each volume.
struct TIsotherm {
  Extended T, RT, E, F[7];
  explicit TIsotherm(Extended Temp) : T(Temp) {
    RT = MHC(mh::R) * T;
    E = Efun(T);
    for (int i = 2; i <= 6; ++i) F[i] = A(i) + B(i) * T + Cc(i) * E;
  }
  // The pressure at v; U = exp(alpha v) when haveU comes back true.
  Extended Pressure(Extended v, Extended& U, bool& haveU) const {
    const Extended w = Wof(v);
    Extended P = RT / w;
    Extended wn = w;
    for (int i = 2; i <= 5; ++i) {
      wn *= w;
      P += F[i] / wn;
    }
    const Extended y = MHC(mh::alpha) * v;
    haveU = false;
    if (SixthActive(y, 30)) {
      U = std::exp(y);
      haveU = true;
      P += F[6] / (U * (1 + MHC(mh::cPrime) * U));
    }
    return P;
  }
  Extended Pressure(Extended v) const {
    Extended U = 0;
    bool haveU = false;
    return Pressure(v, U, haveU);
  }
  // dP/dv at v; U = exp(alpha v) when haveU.
  Extended Slope(Extended v, Extended U, bool haveU) const {
    const Extended w = Wof(v);
    Extended d = -RT / (w * w);
    Extended wn = w * w;
    for (int i = 2; i <= 5; ++i) {
      wn *= w;
      d -= i * F[i] / wn;
    }
    const Extended y = MHC(mh::alpha) * v;
    if (SixthActive(y, 25)) {
      if (!haveU) U = std::exp(y);
      const Extended a = MHC(mh::alpha), cp = MHC(mh::cPrime);
      const Extended den = U + cp * U * U;
      d += F[6] * (-(a * U + 2 * a * cp * U * U) / (den * den));
    }
    return d;
  }
};

}  // namespace

void MHMakeCurrent(const TMHCoefficients& Rec, int32_t Code) {
  bool same = Properties.MH.FluidCode == Code;
  for (int i = 0; i < mh::BlockSize; ++i) {
    same = same && Properties.MH.Block[i] == Rec.C[i];
    Properties.MH.Block[i] = Rec.C[i];
  }
  Properties.MH.FluidCode = Code;
  if (!same) {
    Properties.MH.VolumeMemo.fill({});
    Properties.MH.LiquidOfEntropy = {};
    Properties.MH.SatPressureMemo = {};
    Properties.MH.DewPressureMemo = {};
    Properties.MH.LiquidDensityMemo = {};
  }
}

bool MHRecordIsBlend() { return MHC(mh::BlendFlag) > 0.001L; }

Extended MHWMost() {
  // A blend keeps the older limit: its saturated liquid is built from the
  // vapour end, and the liquid searches' cold end (a tenth of Tc, a vapour
  // far below 1E-10 kPa) was fitted against the values the limit gave.
  return MHRecordIsBlend() ? 1e12L : 1e40L;
}

Extended MHPressure(Extended v, Extended T) { return TIsotherm(T).Pressure(v); }

Extended MHdPdv(Extended v, Extended T) { return TIsotherm(T).Slope(v, 0, false); }

Extended MHdPdT(Extended v, Extended T) {
  const Extended w = Wof(v), E = Efun(T), kt = MHC(mh::k) / MHC(mh::Tc);
  Extended d = MHC(mh::R) / w;
  Extended wn = w;
  for (int i = 2; i <= 5; ++i) {
    wn *= w;
    d += (B(i) - kt * E * Cc(i)) / wn;
  }
  const Extended y = MHC(mh::alpha) * v;
  if (SixthActive(y, 30)) {
    const Extended U = std::exp(y);
    d += (B(6) - kt * E * Cc(6)) / (U * (1 + MHC(mh::cPrime) * U));
  }
  return d;
}

namespace {

Extended SatPressureOf(Extended T) {
  const Extended Tc = MHC(mh::Tc);
  if (!LogForm()) {
    const Extended a = 1 - T / Tc;
    const Extended p15 = a > 0 ? Pow15(a) : 0;
    return std::exp(MHC(mh::VapA) / T + MHC(mh::VapA + 1) + MHC(mh::VapA + 2) * T + MHC(mh::VapA + 3) * p15 +
                    MHC(mh::VapA + 4) * T * T);
  }
  Extended L = MHC(mh::VapA) + MHC(mh::VapA + 1) / T + MHC(mh::VapA + 2) * Log10Of(T) + MHC(mh::VapA + 3) * T;
  const Extended F = MHC(mh::VapA + 5);
  if (F - T > 0) L += MHC(mh::VapA + 4) * ((F - T) / T) * Log10Of(F - T);
  return std::exp(2.302585093L * L);
}

Extended DewPressureOf(Extended T) {
  const Extended a = 1 - T / MHC(mh::Tc);
  const Extended p15 = a > 0 ? Pow15(a) : 0;
  return std::exp(MHC(mh::DewA) / T + MHC(mh::DewA + 1) + MHC(mh::DewA + 2) * T + MHC(mh::DewA + 3) * p15 +
                  MHC(mh::DewA + 4) * T * T);
}

// The value of F at T, kept in Memo for the next call at the same T.
template <class TFun>
Extended ByTemperature(TMHWork::TByTemperature& Memo, Extended T, TFun F) {
  if (Memo.T != T) Memo = {T, F(T)};
  return Memo.V;
}

}  // namespace

Extended MHSatPressure(Extended T) {
  if (T <= 0 || T > 10000) return Fail210();
  return ByTemperature(Properties.MH.SatPressureMemo, T, SatPressureOf);
}

Extended MHDewPressure(Extended T) {
  if (T <= 0 || T > 10000) return Fail210();
  return ByTemperature(Properties.MH.DewPressureMemo, T, DewPressureOf);
}

// Regula falsi from 0.75 Tc. The bracket walk toward Tc ends (error 210) when
// no sign change is found by Tc - 0.01 R: the pressure is then at or above the
// highest saturation pressure of the equation.
Extended MHSatTemperature(Extended P) {
  Run.ErrorCode = 0;
  const Extended Tc = MHC(mh::Tc);
  Extended T1 = 0.75L * Tc;
  Extended r1 = P - MHSatPressure(T1);
  const int d = r1 > 0 ? 1 : -1;
  Extended T2 = T1, r2 = r1;
  for (int walk = 0;; ++walk) {
    const bool atTop = T2 >= Tc - 0.01L;
    T2 += 0.02L * d * Tc;
    if (T2 > Tc) T2 = Tc - 0.01L;
    r2 = P - MHSatPressure(T2);
    if (T2 < 0 || SignInt(r1) != SignInt(r2)) break;
    if ((atTop && d > 0) || walk > 100) return Fail210();
  }
  Extended T = T1;
  for (int n = 0;; ++n) {
    if (r2 == r1) {
      Run.ErrorCode = msgPropertyNoConvergence;
      break;
    }
    T = T1 - r1 * (T2 - T1) / (r2 - r1);
    const Extended r = P - MHSatPressure(T);
    if (SignInt(r) != SignInt(r1)) {
      T2 = T;
      r2 = r;
    } else {
      T1 = T;
      r1 = r;
    }
    if (std::fabs(r) < 0.1L) {
      if (T > 0) Run.ErrorCode = 0;  // a trial below 0 R on the way does not count
      break;
    }
    if (n + 1 > 50) {
      Run.ErrorCode = msgPropertyNoConvergence;
      break;
    }
  }
  return T;
}

Extended MHSatLiquidDensity(Extended T) {
  return ByTemperature(Properties.MH.LiquidDensityMemo, T, [](Extended TT) {
    Extended a = 1 - TT / MHC(mh::Tc);
    if (a < 1e-6L) a = 1e-6L;
    const Extended t = std::cbrt(a);
    return MHC(mh::LiqA) + MHC(mh::LiqA + 1) * t + MHC(mh::LiqA + 2) * t * t + MHC(mh::LiqA + 3) * a +
           MHC(mh::LiqA + 4) * t * t * t * t + MHC(mh::LiqA + 5) * std::sqrt(a) + MHC(mh::LiqA + 6) * a * a;
  });
}

namespace {

// One Newton run on MHPressure(v, T) = P from compressibility Z0. Steps counts
// the steps taken; the result is the last volume.
Extended VolumeNewton(Extended P, Extended T, Extended Z0, int& Steps) {
  const Extended R = MHC(mh::R);
  const Extended Zc = MHC(mh::Pc) * MHC(mh::vc) / (R * MHC(mh::Tc));
  if (P <= 0) P = 1;
  const Extended vstart = Z0 * R * T / P;
  const Extended tol = P > 1 ? 2e-5L * P : 1e-5L * vstart;
  Extended v = vstart, vnew = vstart;
  const TIsotherm iso(T);
  Steps = 0;
  for (;;) {
    ++Steps;
    // A user's break is looked for every eighth step: the check reads the
    // clock, a tenth of a step's cost.
    if (Steps % 8 == 1) CheckUserBreak();
    Extended U = 0;
    bool haveU = false;
    const Extended r = iso.Pressure(v, U, haveU) - P;
    const Extended dpdv = iso.Slope(v, U, haveU);
    Extended step = dpdv != 0 ? r / dpdv : 0;
    vnew = v - step;
    for (int halvings = 0; vnew < 1e-6L && v > 0 && step > 1e-10L && halvings < 200; ++halvings) {
      step /= 2;
      vnew = v - step;
    }
    const Extended Z = P * vnew / (R * T);
    if (Z < 0.9L * Zc) vnew = Zc * R * T / P;
    bool restart = false;
    if ((std::fabs(r) < tol && dpdv > 0) || Z < 0.05L) {
      v = 0.9L * vstart;
      restart = true;
    } else {
      v = vnew;
    }
    if ((std::fabs(r) < tol && !restart) || Steps > 50 || Run.StopRequested) break;
  }
  return vnew;
}

// The volume of pressure P on the isotherm T by bracketing: down from far
// above the ideal-gas volume on a geometric ladder to the first change of
// sign of P(v) - P (the vapour branch's root, where the isotherm falls:
// a mechanically stable state, and the root the Newton runs find where they
// settle), then regula falsi (Illinois). False when the isotherm has no
// root above the co-volume.
bool BracketedVolume(Extended P, Extended T, Extended Guess, Extended& V) {
  const Extended start = Guess;
  const Extended floor = MHC(mh::b) + 2e-5L;
  const TIsotherm iso(T);
  auto F = [&](Extended v) { return iso.Pressure(v) - P; };
  // Far above the critical pressure the compressibility factor exceeds 5;
  // below twice Pc it stays under 2 (the ladder from there is a third as
  // long: beside Tc, where the Newton runs circle, each volume took
  // hundreds of steps of it).
  const Extended zTop = P > 2 * MHC(mh::Pc) ? 100 : 2;
  Extended hi = std::max(zTop * MHC(mh::R) * T / P, 10 * start), fhi = F(hi);
  Extended lo = hi, flo = fhi;
  bool found = false;
  for (int k = 0; k < 2000 && lo > floor && !found; ++k) {
    hi = lo;
    fhi = flo;
    lo = std::max(floor, lo / 1.02L);
    flo = F(lo);
    if (Run.ErrorCode > 0) return false;
    found = fhi <= 0 && flo > 0;
  }
  if (!found) return false;
  IllinoisRoot(
      F, lo, flo, hi, fhi, 200,
      [&](Extended f, Extended a, Extended b) { return std::fabs(b - a) <= 1e-13L * b || std::fabs(f) <= 1e-12L * P; },
      [] { return true; });
  V = std::fabs(flo) < std::fabs(fhi) ? lo : hi;
  return std::isfinite(V);
}

Extended SolvedVolume(Extended P, Extended T);
Extended PolishedVolume(Extended P, Extended T, Extended v, Extended* Residual = nullptr);

}  // namespace

Extended MHVolume(Extended P, Extended T) {
  const Extended vf = 1 / MHSatLiquidDensity(T);
  const Extended Tc = MHC(mh::Tc);
  if (T < Tc && P - MHSatPressure(T) > MHVapourSideMargin) return vf;
  // The memo's slot of (P, T): a hash of their bits.
  auto bits = [](Extended X) {
    uint64_t m = 0;
    uint16_t e = 0;
    std::memcpy(&m, &X, sizeof m);
    std::memcpy(&e, reinterpret_cast<const char*>(&X) + sizeof m, sizeof e);
    return m ^ (static_cast<uint64_t>(e) << 48);
  };
  auto& memo = Properties.MH.VolumeMemo;
  const size_t slot = ((bits(P) * 0x9E3779B97F4A7C15ull) ^ (bits(T) * 0xC2B2AE3D27D4EB4Full)) >> 56 & (memo.size() - 1);
  auto& m = memo[slot];
  if (Run.ErrorCode <= 0 && m.P == P && m.T == T) return m.V;
  const Extended v = SolvedVolume(P, T);
  if (Run.ErrorCode <= 0) m = {P, T, v};
  return v;
}

namespace {

// The vapour volume at (P, T) from the equation (MHVolume's work).
//
// Within 5 % of Tc the isotherm is nearly flat about the critical volume:
// a Newton run there can end within its tolerance of P well away from any
// root, or on the liquid's root of the isotherm's loop. Below Tc the vapour
// volume there is the root that bracketing from the gas side finds (the
// vapour's side of vc), or else the corresponding-states estimate, and the
// runs are not made; above Tc a run's end stands when Newton steps take it
// to a root on the vapour's side of vc where the isotherm falls, and the
// bracketing searches otherwise. Farther from Tc the isotherm has one
// vapour root, and the bracketing finds it where both runs circle.
Extended SolvedVolume(Extended P, Extended T) {
  const Extended Tc = MHC(mh::Tc);
  const bool besideTc = std::fabs(T / Tc - 1) <= 0.05L;
  if (!besideTc || T >= Tc) {
    int steps = 0;
    Extended v = VolumeNewton(P, T, 1, steps);
    if (steps > 50 && Run.ErrorCode <= 0) v = VolumeNewton(P, T, 0.4L, steps);
    if (Run.ErrorCode > 0) return v;
    if (steps <= 50) {
      if (!besideTc) return PolishedVolume(P, T, v);
      Extended r = 0;
      const Extended vp = PolishedVolume(P, T, v, &r);
      if (std::fabs(r) <= 1e-12L * P && vp > MHC(mh::vc) && MHdPdv(vp, T) < 0) return vp;
    }
  }
  const Extended Pe = P <= 0 ? 1 : P;
  Extended v = MHC(mh::vc) * (MHC(mh::Pc) / Pe) * (T / Tc);
  if (Run.ErrorCode > 0) return v;
  if (T >= Tc || !besideTc) {
    // The equation's root, or error 210 when the isotherm has none above the
    // co-volume; the corresponding-states volume is no answer.
    if (!BracketedVolume(Pe, T, v, v) && Run.ErrorCode <= 0) Run.ErrorCode = msgPropertyNoConvergence;
  } else {
    // A root below the critical volume is the liquid's, reached through the
    // isotherm's loop when the loop's top lies below P. Just below Tc, where
    // the equation's isotherm has no vapour root at the saturation pressure
    // of the fit (its loop lies below it), the vapour volume is the
    // corresponding-states estimate.
    Extended vb = v;
    if (BracketedVolume(Pe, T, v, vb) && vb > MHC(mh::vc)) v = vb;
    if (Run.ErrorCode == msgPropertyNoConvergence) Run.ErrorCode = 0;
  }
  return Run.ErrorCode > 0 ? v : PolishedVolume(P, T, v);
}

// The Newton runs stop within 2E-5 of P: a vapour's volume, and the
// temperature that (P, v) gives back from it, would be a few parts in a
// million off. Newton steps from a root so found take it to the last digits
// while each lowers the residual; a volume that is no root (the
// corresponding-states estimate just below Tc) is left as it is.
Extended PolishedVolume(Extended P, Extended T, Extended v, Extended* Residual) {
  if (Residual) *Residual = std::numeric_limits<Extended>::infinity();
  if (!(P > 0)) return v;
  const TIsotherm iso(T);
  Extended r = iso.Pressure(v) - P;
  if (Residual) *Residual = r;
  if (!(std::fabs(r) <= 1e-3L * P)) return v;
  for (int i = 0; i < 8 && std::fabs(r) > 1e-15L * P; ++i) {
    const Extended d = iso.Slope(v, 0, false);
    if (!(d < 0)) break;
    const Extended vn = v - r / d;
    if (!(vn > 0)) break;
    const Extended rn = iso.Pressure(vn) - P;
    if (!(std::fabs(rn) < std::fabs(r))) break;
    v = vn;
    r = rn;
    if (Residual) *Residual = r;
  }
  return v;
}

}  // namespace

Extended MHEnthalpy(Extended T, Extended v, Extended P) {
  if (T <= 0) return Fail210();
  const Extended w = Wof(v), E = Efun(T), Tc = MHC(mh::Tc), kk = MHC(mh::k);
  Extended h = MHC(mh::CvA) * T + MHC(mh::CvB) * T * T / 2 + MHC(mh::CvC) * T * T * T / 3 +
               MHC(mh::CvD) * T * T * T * T / 4 - MHC(mh::CvF) / T + MHJ * P * v;
  Extended SA = 0, SC = 0;
  const Extended y = MHC(mh::alpha) * v;
  if (MHC(mh::cPrime) != 0 && SixthActive(y, 30)) {
    const Extended I = SixthIntegral(std::exp(y));
    SA = A(6) * I;
    SC = Cc(6) * I;
  }
  h += MHJ * (IntegratedSeries(0, w) + SA);
  h += MHJ * E * (1 + kk * T / Tc) * (IntegratedSeries(2, w) + SC);
  return h + MHC(mh::X);
}

Extended MHEntropy(Extended v, Extended T) {
  if (T <= 0) return Fail210();
  const Extended w = Wof(v), E = Efun(T), Tc = MHC(mh::Tc), kk = MHC(mh::k);
  Extended s = MHC(mh::CvA) * LnOfTemperature(T) + MHC(mh::CvB) * T + MHC(mh::CvC) * T * T / 2 +
               MHC(mh::CvD) * T * T * T / 3 - MHC(mh::CvF) / (2 * T * T) + MHJ * MHC(mh::R) * LnChecked(w);
  Extended SB = 0, SC = 0;
  const Extended y = MHC(mh::alpha) * v;
  if (MHC(mh::cPrime) != 0 && SixthActive(y, 18)) {
    const Extended I = SixthIntegral(std::exp(y));
    SB = B(6) * I;
    SC = Cc(6) * I;
  }
  s -= MHJ * (IntegratedSeries(1, w) + SB);
  s += MHJ * E * (kk / Tc) * (IntegratedSeries(2, w) + SC);
  return s + MHC(mh::Y);
}

Extended MHIntEnergy() { return Properties.MH.State.h - MHJPrime * Properties.MH.State.P * Properties.MH.State.v; }

Extended MHVaporizationEnthalpy(Extended P, Extended vf, Extended vg, Extended T) {
  const Extended Tc = MHC(mh::Tc);
  // The blend flag rounded (a constant of the fluid, kept by its value).
  thread_local Extended lastFlag = std::numeric_limits<Extended>::quiet_NaN(), lastRounded = 0;
  if (!(MHC(mh::BlendFlag) == lastFlag)) {
    lastRounded = RoundHalfEven(MHC(mh::BlendFlag));
    lastFlag = MHC(mh::BlendFlag);
  }
  if (lastRounded > 0.001L && std::fabs(T - Tc) > 1) {
    const Extended l = std::cbrt(1 - T / Tc) - MHC(mh::HfgShift);
    Extended hfg = MHC(mh::HfgA) + MHC(mh::HfgA + 1) * l + MHC(mh::HfgA + 2) * l * l +
                   MHC(mh::HfgA + 3) * l * l * l + MHC(mh::HfgA + 4) * l * l * l * l;
    return hfg < 0 ? 0 : hfg;
  }
  Extended dPdT;
  if (LogForm()) {
    const Extended F = MHC(mh::VapA + 5), Ev = MHC(mh::VapA + 4);
    const Extended lg = F - T > 0 ? std::log(F - T) / 2.302585093L : 0;
    dPdT = P * (-2.302585093L * (MHC(mh::VapA + 1) + Ev * F * lg) / (T * T) + (MHC(mh::VapA + 2) - Ev) / T +
                2.302585093L * MHC(mh::VapA + 3));
  } else {
    Extended a = 1 - T / Tc;
    if (a <= 0) a = 1e-6L;
    dPdT = P * (-MHC(mh::VapA) / (T * T) + MHC(mh::VapA + 2) - 1.5L * MHC(mh::VapA + 3) * std::sqrt(a) / Tc +
                2 * MHC(mh::VapA + 4) * T);
  }
  return MHJ * T * (vg - vf) * dPdT;
}

// ---- Codes and records -------------------------------------------------------

namespace {

const char* const FluidNames[mh::BuiltinCodes + 1] = {
    "",         "R11",    "R12",        "R13",     "R14",    "R22",     "R114",     "R500",   "R502",
    "R134a",    "Ammonia", "R123",      "Nitrogen", "CarbonDioxide", "Oxygen", "Propane_MH", "Helium",
    "Methane",  "Butane", "R32",        "R141b",   "R407C",  "R410A",   "R404A",    "R507A",  "R508B",
    "R423A"};

std::string& DataFolder() {
  static std::string folder;
  return folder;
}
TStatePartRegistration dataFolderPart{
    StateStartValues("Properties", "", TStateKind::Object, slProperties, 0, DataFolder())};

std::deque<std::unique_ptr<TMHCoefficients>>& RecordPool() {
  static std::deque<std::unique_ptr<TMHCoefficients>> pool;
  return pool;
}

}  // namespace

std::string MHFluidName(int32_t Code) {
  return Code >= 1 && Code <= mh::BuiltinCodes ? FluidNames[Code] : "";
}

TMHCoefficients* MHNewRecord() {
  RecordPool().push_back(std::make_unique<TMHCoefficients>());
  return RecordPool().back().get();
}

size_t MHRecordCount() { return RecordPool().size(); }

void MHSetDataFolder(const std::string& Folder) { DataFolder() = Folder; }

bool MHReadDataFile(const std::string& FileName, TMHDataSet& Set) {
  std::ifstream in(FileName);
  if (!in) return false;
  std::string line;
  int code = 0;
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    if (line[start] == '[') {
      std::istringstream hdr(line.substr(start + 1));
      std::string word;
      int n = 0;
      code = 0;
      if (hdr >> word >> n && word == "code" && n >= 1 && n <= mh::BuiltinCodes) code = n;
      continue;
    }
    if (code == 0) continue;
    std::istringstream row(line.substr(start));
    int index = -1;
    std::string valueText;
    if (!(row >> index >> valueText) || index < 0 || index >= mh::RecordSize) continue;
    char* end = nullptr;
    const double value = std::strtod(valueText.c_str(), &end);
    if (end == valueText.c_str() || *end != '\0' || !std::isfinite(value)) continue;
    Set.Records[code].C[index] = value;
    Set.Listed[code][index] = true;
  }
  return true;
}

TMHCoefficients* MHCoefficientsOf(int32_t Code) {
  if (Code < 1 || Code > mh::MaxCode) return nullptr;
  TMHCoefficients*& slot = Program.MHFluidCoeffs[Code];
  if (slot) return slot;
  slot = MHNewRecord();
  if (Code > mh::BuiltinCodes) return slot;
  const std::string folder = DataFolder().empty() ? Program.ProgramDir : DataFolder();
  TMHDataSet printed, fitted;
  MHReadDataFile(folder + "mh-fluids.txt", printed);
  MHReadDataFile(folder + "mh-fitted.txt", fitted);  // may be absent
  for (int i = 0; i < mh::RecordSize; ++i) {
    if (printed.Listed[Code][i])
      slot->C[i] = printed.Records[Code].C[i];
    else if (fitted.Listed[Code][i])
      slot->C[i] = fitted.Records[Code].C[i];
  }
  return slot;
}

bool MHRecordComplete(const TMHCoefficients& Rec) {
  const auto& c = Rec.C;
  if (c[mh::R] <= 0 || c[mh::b] < 0 || c[mh::Pc] <= 0 || c[mh::Tc] <= 0 || c[mh::vc] <= 0) return false;
  if (c[mh::LiqA] == 0) return false;
  if (c[mh::VapA] == 0 && c[mh::VapA + 1] == 0) return false;
  if (c[mh::A2] == 0 && c[mh::A2 + 2] == 0) return false;
  if (c[mh::CvA] == 0 && c[mh::CvB] == 0) return false;
  return true;
}

// ---- Unit conversions ----------------------------------------------------------

namespace {

// Exact psia per unit / the shared routines' psia per unit, for the unit
// system in force: SI pressures use 0.145084 psia per kPa (exact 1 /
// 6.894757293168), English atmospheres 14.697 psia (exact 14.6959488).
Extended PressureCorrection() {
  if (Settings.UnitSystem.System == 1)
    return Settings.UnitSystem.PressureUnit == 1 ? 14.69594877551L / convert::PsiaPerAtm : 1.0L;
  return (1 / 6.894757293168L) / convert::PsiaPerKPa;
}

}  // namespace

void MHToEng(int32_t Code, Extended& X, Extended MolarMass) {
  ConvertInputToEng(Code, X, MolarMass);
  if (Code == 2) X *= PressureCorrection();
}

void MHFromEng(int32_t Code, Extended& X, Extended MolarMass) {
  if (Code == 2) X /= PressureCorrection();
  ConvertOutputFromEng(Code, X, MolarMass);
}

}  // namespace kov
