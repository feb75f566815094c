#include "properties/SteamCore.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "core/CheckedMath.h"
#include "core/RunState.h"

namespace kov {

namespace {

// ---- Coefficients of the fundamental equation (index 0 is the first) ----
constexpr Extended R = SteamGasConstant;
constexpr Extended TZ = 647.073L;  // reducing temperature of the residual function
constexpr Extended G1 = 11.0L;
constexpr Extended G2 = 44.333333333333L;
constexpr Extended GF = 3.5L;
constexpr Extended UOffset = 4328.455039L;  // u = 0 for the liquid at the triple point
constexpr Extended SOffset = 7.6180802L;    // s = 0 there

// The Gaussian terms 37..40.
constexpr Extended ATZ[4] = {640.0L, 640.0L, 641.6L, 270.0L};
constexpr Extended ADZ[4] = {0.319L, 0.319L, 0.319L, 1.55L};
constexpr Extended AAT[4] = {20000.0L, 20000.0L, 40000.0L, 25.0L};
constexpr Extended AAD[4] = {34.0L, 40.0L, 30.0L, 1050.0L};
// The excluded volume b(T) and the second virial-like term.
constexpr Extended BP[10] = {0.7478629L, -0.3540782L, 0, 0, 0.007159876L, 0, -0.003528426L, 0, 0, 0};
constexpr Extended BQ[10] = {1.1278334L, 0, -0.5944001L, -5.010996L, 0, 0.63684256L, 0, 0, 0, 0};
constexpr int II[40] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4,
                        5, 5, 5, 5, 6, 6, 6, 6, 8, 8, 8, 8, 2, 2, 0, 4, 2, 2, 2, 4};
constexpr int JJ[40] = {2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7,
                        2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7, 1, 4, 4, 4, 0, 2, 0, 0};
constexpr Extended G[40] = {
    -530.62968529023L, 2274.4901424408L,  787.79333020687L,  -69.830527374994L,
    17863.832875422L,  -39514.731563338L, 33803.884280753L,  -13855.050202703L,
    -256374.3661326L,  482125.75981415L,  -341830.1696966L,  122231.56417448L,
    1179743.3655832L,  -2173481.0110373L, 1082995.216862L,   -254419.98064049L,
    -3137777.4947767L, 5291191.0757704L,  -1380257.7177877L, -251099.14369001L,
    4656182.6115608L,  -7275277.3275387L, 417742.46148294L,  1401635.8244614L,
    -3155523.1392127L, 4792966.6384584L,  409126.64781209L,  -1362636.9388386L,
    696252.20862664L,  -1083490.0096447L, -227228.27401688L, 383654.8600066L,
    6883.3257944332L,  21757.245522644L,  -2662.794482977L,  -70730.418082074L,
    -0.225L,           -1.68L,            0.055L,            -93.0L};
// The ideal-gas part.
constexpr Extended C[18] = {19.730271018L,       20.9662681977L,     -0.483429455355L,
                            6.05743189245L,      22.56023885L,       -9.87532442L,
                            -4.3135538513L,      0.458155781L,       -0.047754901883L,
                            0.0041238460633L,    -0.00027929052852L, 0.000014481695261L,
                            -5.6473658748E-7L,   1.6200446E-8L,      -3.303822796E-10L,
                            4.51916067368E-12L,  -3.70734122708E-14L, 1.37546068238E-16L};
// The auxiliary vapour-pressure equation.
constexpr Extended A[8] = {-7.8889166L, 2.5514255L,  -6.716169L, 33.239495L,
                           -105.38479L, 174.35319L, -148.39348L, 48.631602L};
constexpr Extended TcAux = 647.1422L;
constexpr Extended PcAux = 22.064L;  // MPa

constexpr Extended TDensitySearchMax = 646.3L;  // above: power-law saturated densities
// Where a density search goes on to the last digits (see SteamDensity).
constexpr Extended NearCriticalPolishLow = 644.0L, NearCriticalPolishHigh = 650.0L;

bool Finite(Extended x) { return std::isfinite(x); }

}  // namespace

void SteamExcludedVolume(TSteamCache& Cc, Extended T) {
  if (T == Cc.TempKey) return;
  Extended V[11];
  V[1] = 1;
  for (int i = 2; i <= 10; ++i) V[i] = V[i - 1] * TZ / T;
  Extended b1 = BP[0] + BP[1] * LnChecked(1 / V[2]);
  Extended b2 = BQ[0];
  Extended b1t = BP[1] * V[2] / TZ;
  Extended b2t = 0;
  for (int i = 3; i <= 10; ++i) {
    b1 += BP[i - 1] * V[i - 1];
    b2 += BQ[i - 1] * V[i - 1];
    b1t -= (i - 2) * BP[i - 1] * V[i - 1] / T;
    b2t -= (i - 2) * BQ[i - 1] * V[i - 1] / T;
  }
  Cc.B1 = b1;
  Cc.B2 = b2;
  Cc.B1T = b1t;
  Cc.B2T = b2t;
  Cc.TempKey = T;
}

namespace {

// The base function's compressibility Z and its density term DZ at (T, D),
// with y = b D / 4 and x = 1 - y (what a density search needs).
void SteamBaseZ(TSteamCache& Cc, Extended T, Extended D, Extended& Y, Extended& X, Extended& Virial,
                Extended& Z, Extended& DZ) {
  SteamExcludedVolume(Cc, T);
  const Extended b1 = Cc.B1, b2 = Cc.B2;
  Y = b1 * D / 4;
  const Extended x = 1 - Y;
  const Extended x3 = x * x * x;
  const Extended poly = 1 + G1 * Y + G2 * Y * Y;
  const Extended virial = 4 * (b2 / b1 - GF);
  Z = poly / x3 + Y * virial;
  DZ = 3 * poly / (x3 * x) + (G1 + 2 * G2 * Y) / x3 + virial;
  X = x;
  Virial = virial;
}

}  // namespace

void SteamBasePart(TSteamCache& Cc, Extended T, Extended D, Extended& Y, Extended& Z, Extended& DZ,
                   Extended& UB, Extended& SB) {
  Extended x, virial;
  SteamBaseZ(Cc, T, D, Y, x, virial, Z, DZ);
  const Extended b1 = Cc.B1, b2 = Cc.B2;
  const Extended ab = -LnChecked(x) - 43.333333333333L / x + 28.16666667L / (x * x) + Y * virial +
                      15.166666667L + LnChecked(D * T * R / 0.101325L);
  UB = -T * Cc.B1T * (Z - 1 - D * b2) / b1 - D * T * Cc.B2T;
  SB = UB - ab;
}

namespace {

// The parts of the residual function that depend on T alone. The 36
// polynomial terms G z^k tau^(l-1) (z = 1 - exp(-D), tau = TZ/T) are summed
// by their power k of z, so that a density costs nine terms instead of 36:
// PolyA[k] = sum G tau^(l-1), PolyAR[k] = PolyA[k]/(k + 1) and PolyDT[k] =
// sum G (1 - l) tau^l/(TZ (k + 1)). The Gaussian terms' factor
// exp(-AAT t^2) is kept with t.
void ResidualTemperatureFactors(TSteamCache& Cc, Extended T) {
  if (T == Cc.ResTempKey) return;
  const Extended tau = TZ / T;
  Extended tp[9];
  tp[0] = 1;
  for (int l = 1; l < 9; ++l) tp[l] = tp[l - 1] * tau;
  for (int k = 0; k < 9; ++k) {
    Cc.PolyA[k] = 0;
    Cc.PolyDT[k] = 0;
  }
  for (int i = 0; i < 36; ++i) {
    const int k = II[i], l = JJ[i];
    const Extended tl1 = l >= 1 ? tp[l - 1] : 1 / tau;
    Cc.PolyA[k] += G[i] * tl1;
    Cc.PolyDT[k] += G[i] * (1 - l) * tp[l];
  }
  for (int k = 0; k < 9; ++k) {
    Cc.PolyAR[k] = Cc.PolyA[k] / (k + 1);
    Cc.PolyDT[k] /= TZ * (k + 1);
  }
  for (int a = 0; a < 4; ++a) {
    const Extended t = T / ATZ[a] - 1;
    Cc.GaussT[a] = t;
    Cc.GaussF[a] = ExpOf(-AAT[a] * t * t);
  }
  Cc.ResTempKey = T;
}

}  // namespace

namespace {

// The residual function at (D, T): Q and its slope DQ, and with Full also
// UR and SR (then kept in the cache). The density search needs Q and DQ
// alone; the arithmetic of those two is the same either way.
void ResidualAt(TSteamCache& Cc, Extended D, Extended T, Extended& Q, Extended& DQ, Extended& UR,
                Extended& SR, bool Full) {
  if (T == Cc.ResT && D == Cc.ResD) {
    Q = Cc.Q;
    DQ = Cc.DQ;
    UR = Cc.UR;
    SR = Cc.SR;
    return;
  }
  ResidualTemperatureFactors(Cc, T);
  const Extended rt = R * T;
  const Extended e = ExpOf(-D);
  const Extended z = 1 - e;
  // sum a_k z^k, sum k a_k z^k, sum a_k z^(k+1)/(k+1) and the same of the
  // temperature derivative, by Horner's rule in z.
  Extended sa = 0, ska = 0, sar = 0, sdt = 0;
  for (int k = 8; k >= 0; --k) {
    sa = sa * z + Cc.PolyA[k];
    ska = ska * z + k * Cc.PolyA[k];
    if (Full) {
      sar = sar * z + Cc.PolyAR[k];
      sdt = sdt * z + Cc.PolyDT[k];
    }
  }
  sar *= z;
  sdt *= z;
  const Extended d2e = D * D * e;
  Extended q = d2e * sa;
  Extended dq = d2e * ((2 / D - 1) * sa + e / z * ska);
  Extended ar = sar / rt;
  Extended dadt = sdt;
  for (int j = 36; j < 40; ++j) {
    if (G[j] == 0) continue;
    const int k = II[j], m = JJ[j];
    const int a = j - 36;
    Extended delta = D / ADZ[a] - 1;
    if (std::fabs(delta) < 1E-10L) delta = 1E-10L;
    // A term whose exponential factor is below 1E-200 adds nothing that
    // the sums (Q, its slope and the energy terms of a state, at least
    // 1E-30 of their scale down to the most dilute vapour) can hold; its
    // powers and exponentials are not worth computing.
    if (Cc.GaussF[a] < 1E-200L) continue;
    const Extended dens = -AAD[a] * IntegerPower(k, delta);
    if (dens < -460) continue;
    const Extended t = Cc.GaussT[a];
    const Extended f = IntegerPower(m, delta) * ExpOf(dens) * Cc.GaussF[a];
    const Extended qm = m / delta - k * AAD[a] * IntegerPower(k - 1, delta);
    const Extended fct = qm * D * D * f / ADZ[a];
    const Extended dr = D / ADZ[a];
    dq += G[j] * (fct * (2 / D + qm / ADZ[a]) -
                  dr * dr * f * (m / (delta * delta) + k * (k - 1) * AAD[a] * IntegerPower(k - 2, delta)));
    q += G[j] * fct;
    if (Full) {
      dadt -= 2 * G[j] * AAT[a] * t * f / ATZ[a];
      ar += G[j] * f / rt;
    }
  }
  Q = q;
  DQ = dq;
  if (!Full) return;
  SR = -dadt / R;
  UR = ar + SR;
  Cc.ResT = T;
  Cc.ResD = D;
  Cc.Q = Q;
  Cc.DQ = DQ;
  Cc.UR = UR;
  Cc.SR = SR;
}

}  // namespace

void SteamResidualPart(TSteamCache& Cc, Extended D, Extended T, Extended& Q, Extended& DQ,
                       Extended& UR, Extended& SR) {
  ResidualAt(Cc, D, T, Q, DQ, UR, SR, true);
}

void SteamIdealPart(TSteamCache& Cc, Extended T, Extended& UI, Extended& SI) {
  if (T == Cc.IdealKey) {
    UI = Cc.UI;
    SI = Cc.SI;
    return;
  }
  const Extended tt = T / 100;
  const Extended tl = LnChecked(tt);
  Extended gi = -(C[0] / tt + C[1]) * tl;
  Extended hi = C[1] + C[0] * (1 - tl) / tt;
  for (int i = 3; i <= 18; ++i) {
    const Extended e = IntegerPower(i - 6, tt);
    gi -= C[i - 1] * e;
    hi += C[i - 1] * (i - 6) * e;
  }
  UI = hi - 1;
  SI = UI - (gi - 1);
  Cc.IdealKey = T;
  Cc.UI = UI;
  Cc.SI = SI;
}

void SteamProps(TSteamCache& Cc, Extended T, Extended D, Extended& U, Extended& H, Extended& S) {
  Extended ui, si, q, dq, ur, sr, y, z, dz, ub, sb;
  SteamIdealPart(Cc, T, ui, si);
  SteamResidualPart(Cc, D, T, q, dq, ur, sr);
  SteamBasePart(Cc, T, D, y, z, dz, ub, sb);
  const Extended zTotal = q / (R * T * D) + z;
  U = ub + ur + ui + UOffset / T;
  H = U + zTotal;
  S = sb + sr + si - SOffset;
}

Extended SteamDensity(TSteamCache& Cc, Extended T, Extended P, Extended Dstart, Extended& DPDD,
                      bool* Converged) {
  if (Converged) *Converged = true;
  const Extended rt = R * T;
  Extended d = Dstart;
  Extended dpd = 0;
  int pass = 0;
  for (;;) {
    if (d <= 0) d = 1E-8L;
    if (d > 1.9L) d = 1.9L;
    ++pass;
    // Q and Z with their slopes only: the energy terms are not needed here.
    Extended q, dq, ur, sr, y, z, dz, x, virial;
    ResidualAt(Cc, d, T, q, dq, ur, sr, false);
    SteamBaseZ(Cc, T, d, y, x, virial, z, dz);
    const Extended pp = rt * d * z + q;
    dpd = rt * (z + y * dz) + dq;
    if (dpd <= 0) {
      // The guess lies inside the two-phase region: move it outwards.
      d *= Dstart < 0.2967L ? 0.98L : 1.02L;
      if (pass <= 10) continue;
    }
    Extended dpdx = 1.1L * dpd;
    if (dpdx < 0.1L) dpdx = 0.1L;
    const Extended miss = std::fabs(1 - pp / P);
    if (miss < 1E-8L || (Dstart > 0.3L && miss < 1E-7L) || (Dstart > 0.7L && miss < 1E-6L)) {
      // Within a few kelvin of the critical point the isotherm is all but
      // flat: a pressure right to 1E-7 leaves the density some 1E-6 off, and
      // the state of its own (T, v) a pressure that gives another volume
      // back. There plain Newton steps go on to the last digits.
      if (!(T > NearCriticalPolishLow && T < NearCriticalPolishHigh && d > 0.2L && d < 0.5L && pass < 31 &&
            dpd > 0))
        break;
      const Extended polish = (P - pp) / dpd;
      if (std::fabs(polish) <= 1E-15L * d) break;
      d += polish;
      continue;
    }
    Extended step = (P - pp) / dpdx;
    if (std::fabs(step) > 0.1L) step = step > 0 ? 0.1L : -0.1L;
    d += step;
    if (d <= 0) d = 1E-8L;
    if (pass >= 31) {
      if (Converged) *Converged = false;
      break;
    }
  }
  DPDD = dpd;
  return d;
}

namespace {

// The pressure (MPa) of density D at T.
Extended PressureAt(TSteamCache& Cc, Extended T, Extended D) {
  Extended q, dq, ur, sr, y, x, virial, z, dz;
  ResidualAt(Cc, D, T, q, dq, ur, sr, false);
  SteamBaseZ(Cc, T, D, y, x, virial, z, dz);
  return R * T * D * z + q;
}

// The density of P at T found by walking along the isotherm and halving the
// step that crosses P: from the lowest density up (the vapour's root) or
// from the highest down (the liquid's). Within a kelvin below the critical
// point the isotherm is all but flat over a wide range of densities, where
// the Newton steps crawl and run out of passes short of the root. False
// when the walk finds no crossing.
bool BracketedDensity(TSteamCache& Cc, Extended T, Extended P, bool FromLow, Extended& D) {
  constexpr Extended DLow = 1E-8L, DHigh = 1.9L;
  auto next = [&](Extended d) {
    if (FromLow) return d < 0.05L ? d * 1.02L : d + 0.0005L;
    return d > 0.05L ? d - 0.0005L : d / 1.02L;
  };
  // From below the pressure first rises through P; from above it first falls
  // through it.
  auto crossed = [&](Extended f) { return FromLow ? f >= 0 : f <= 0; };
  Extended a = FromLow ? DLow : DHigh;
  if (crossed(PressureAt(Cc, T, a) - P)) return false;
  for (;;) {
    Extended b = next(a);
    if (b > DHigh || b < DLow) return false;
    const Extended fb = PressureAt(Cc, T, b) - P;
    if (!Finite(fb)) return false;
    if (!crossed(fb)) {
      a = b;
      continue;
    }
    // a lies before the crossing, b after it.
    for (int i = 0; i < 200 && std::fabs(b - a) > 1E-15L * b; ++i) {
      const Extended m = (a + b) / 2;
      if (crossed(PressureAt(Cc, T, m) - P))
        b = m;
      else
        a = m;
    }
    D = (a + b) / 2;
    return true;
  }
}

// The root of P on the first branch of the isotherm met from the dilute
// side (FromLow, the vapour's) or from the dense side (the liquid's): the
// walk of BracketedDensity, which ends where the pressure turns (the top of
// the vapour branch, the bottom of the liquid's) instead of walking on into
// the loop. A pressure just under the top is crossed twice within one step
// of the walk: the turning point is found by golden section, and the root
// lies between the last point of the walk and it when the branch reaches P
// there. False when the branch does not reach P.
bool RootOnFirstBranch(TSteamCache& Cc, Extended T, Extended P, bool FromLow, Extended& D) {
  constexpr Extended DLow = 1E-8L, DHigh = 1.9L;
  auto next = [&](Extended d) {
    if (FromLow) return d < 0.05L ? d * 1.02L : d + 0.0005L;
    return d > 0.05L ? d - 0.0005L : d / 1.02L;
  };
  // h rises along the walk up to the turning point and reaches 0 at the root.
  auto h = [&](Extended d) { return FromLow ? PressureAt(Cc, T, d) - P : P - PressureAt(Cc, T, d); };
  auto bisect = [&](Extended a, Extended b) {  // h(a) < 0 <= h(b)
    for (int i = 0; i < 200 && std::fabs(b - a) > 1E-15L * b; ++i) {
      const Extended m = (a + b) / 2;
      if (h(m) >= 0)
        b = m;
      else
        a = m;
    }
    return (a + b) / 2;
  };
  Extended before = FromLow ? DLow : DHigh, a = before;
  Extended ha = h(a);
  if (!Finite(ha) || ha >= 0) return false;
  for (;;) {
    const Extended b = next(a);
    if (b > DHigh || b < DLow) return false;
    const Extended hb = h(b);
    if (!Finite(hb)) return false;
    if (hb >= 0) {
      D = bisect(a, b);
      return true;
    }
    if (hb < ha) {
      // Turned between before and b: the turning point by golden section.
      Extended lo = std::min(before, b), hi = std::max(before, b);
      constexpr Extended g = 0.6180339887498948482L;
      Extended x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
      Extended h1 = h(x1), h2 = h(x2);
      for (int i = 0; i < 200 && hi - lo > 1E-16L * hi; ++i) {
        if (h1 < h2) {
          lo = x1;
          x1 = x2;
          h1 = h2;
          x2 = lo + g * (hi - lo);
          h2 = h(x2);
        } else {
          hi = x2;
          x2 = x1;
          h2 = h1;
          x1 = hi - g * (hi - lo);
          h1 = h(x1);
        }
      }
      const Extended top = h1 > h2 ? x1 : x2;
      if (!(h(top) >= 0)) return false;
      D = bisect(before, top);
      return true;
    }
    before = a;
    a = b;
    ha = hb;
  }
}

}  // namespace

Extended SteamPsat(Extended T) {
  if (T < SteamTMelt) {
    const Extended lnp = -5674.5359L / T - 0.51523057L - 0.009677843L * T + 6.2215701E-7L * T * T +
                         2.0747825E-9L * T * T * T - 9.484024E-13L * T * T * T * T +
                         4.1635019L * LnChecked(T);
    return ExpOf(lnp) / 1000;
  }
  if (T <= 314) return 0.1L * ExpOf(6.3573118L - 8858.843L / T + 607.56335L * PowerOf(T, -0.6L));
  const Extended v = T / TcAux;
  const Extended w = std::fabs(1 - v);
  Extended b = 0;
  for (int i = 1; i <= 8; ++i) b += A[i - 1] * PowerOf(w, (i + 1) / 2.0L);
  return PcAux * ExpOf(b / v);
}

Extended SteamPsatSlope(Extended T) {
  const Extended v = T / TcAux;
  const Extended w = std::fabs(1 - v);
  Extended b = 0, sum = 0;
  for (int i = 1; i <= 8; ++i) {
    const Extended term = A[i - 1] * PowerOf(w, (i + 1) / 2.0L);
    b += term;
    sum += term / w * (0.5L - i / 2.0L - 1 / v);
  }
  return PcAux * ExpOf(b / v) * sum;
}

Extended IceTsat(Extended P) {
  // Secant on ln Psat(T) - ln P over the sublimation curve: on Psat itself,
  // which falls by decades, the secant from 268 K did not reach the
  // temperatures of a millipascal within its passes. The test on the
  // residual is relative.
  if (!(P > 0)) {
    Run.ErrorCode = msgAbsolutePressureNotPositive;
    return FailedOutput;
  }
  const Extended lnP = std::log(P);
  auto F = [&](Extended T) { return std::log(SteamPsat(T)) - lnP; };
  Extended ta = 268.15L, fa = F(ta);
  Extended tb = 266.15L, fb = F(tb);
  const Extended tol = 1E-9L;
  for (int pass = 1; pass <= 21; ++pass) {
    if (Run.ErrorCode > 0) return tb;
    if (fb == fa) break;
    Extended tn = tb - fb * (tb - ta) / (fb - fa);
    if (!(tn > 0)) tn = tb / 2;  // the secant left the curve: halve the temperature
    if (std::fabs(fb) < tol) return tn;
    ta = tb;
    fa = fb;
    tb = tn;
    fb = F(tb);
  }
  if (std::fabs(fb) < tol) return tb;
  if (Run.ErrorCode <= 0) Run.ErrorCode = msgPropertyNoConvergence;
  return tb;
}

Extended SteamTsat(Extended P) {
  Extended t = SteamTsatAuxiliary(P);
  if (Run.ErrorCode > 0) return FailedOutput;
  P = P / 1000;
  // The auxiliary equation misses the saturation pressure of the surface
  // (equal Gibbs functions) by up to a few tenths of a per cent; a few more
  // Newton steps on that pressure make Tsat(P) and Psat(T) each other's
  // inverse, so that a saturated state given by P and by T is the same state.
  if (t >= SteamTMelt && t <= TDensitySearchMax) {
    for (int pass = 1; pass <= 8; ++pass) {
      TSteamCache cache;
      Extended ps, dl, dv;
      SteamExcludedVolume(cache, t);
      SteamSatPressure(cache, t, ps, dl, dv);
      if (Run.ErrorCode > 0) return FailedOutput;
      if (std::fabs(1 - ps / P) <= 1E-11L) break;
      t = t * ((P - ps) / SteamPsatSlope(t) + 1);
      if (t > TDensitySearchMax) t = TDensitySearchMax;
      if (t < SteamTMelt) t = SteamTMelt;
    }
  } else if (t > TDensitySearchMax) {
    // Near the critical point the saturation pressure is the auxiliary
    // equation itself: its inverse to the rounding, where 1E-5 of the
    // pressure is a thousandth of a kelvin, across which the saturated
    // enthalpies move by some kJ/kg.
    for (int pass = 1; pass <= 20; ++pass) {
      const Extended ps = SteamPsat(t);
      if (std::fabs(1 - ps / P) <= 1E-15L) break;
      const Extended next = std::min(SteamTSatMax, t * ((P - ps) / SteamPsatSlope(t) + 1));
      if (next == t) break;
      t = next;
    }
  }
  return t;
}

Extended SteamTsatAuxiliary(Extended P) {
  P = P / 1000;
  if (P < 0) {
    Run.ErrorCode = msgAbsolutePressureNotPositive;
    return FailedOutput;
  }
  // Below the sublimation pressure at the melting temperature (0.611154 kPa,
  // a little above 6.109E-4 MPa) the saturation line is the ice's: the
  // liquid's line, clamped at 273.15 K, would step below it to a temperature
  // whose sublimation pressure is not P.
  if (P < 6.109E-4L || P < SteamPsat(SteamTMelt - 1E-9L)) {
    const Extended t = IceTsat(P);
    return Run.ErrorCode > 0 ? FailedOutput : t;
  }
  if (P > PcAux) {
    Run.ErrorCode = msgAboveCriticalTwoPhase;
    return FailedOutput;
  }
  const Extended a = LnChecked(P) + 2.302585L;
  Extended t = 372.83L + a * (22.7589L + a * (2.3819L + a * (0.24834L + a * 0.0193855L)));
  for (int pass = 1; pass <= 12; ++pass) {
    if (t < SteamTMelt) t = SteamTMelt;
    if (t > SteamTSatMax) t = SteamTSatMax;
    const Extended ps = SteamPsat(t);
    if (std::fabs(1 - ps / P) <= 1E-5L) break;
    t = t * ((P - ps) / SteamPsatSlope(t) + 1);
  }
  if (Run.ErrorCode > 0) return FailedOutput;
  // Between the two lines' pressures at 273.15 K (they part by 1E-4 of
  // themselves there) the melting temperature itself.
  return std::max(SteamTMelt, std::min(SteamTSatMax, t));
}

Extended IceEnthalpy(Extended Psub, Extended T) {
  return -647.595L + 0.274292L * T + 0.002910583L * T * T + 1.083437E-6L * T * T * T + 1.07L * Psub;
}

Extended IceEntropy(Extended Psub, Extended T) {
  return -4.470727L + 0.274292L * LnChecked(T) + 0.00582198L * T + 1.625155E-6L * T * T +
         (7.43288E-10L * T - 2.49936E-8L) * (101.325L - 1000 * Psub);
}

void IceState(Extended T, Extended P, Extended& Psub, Extended& v, Extended& h, Extended& s,
              Extended& u) {
  Psub = SteamPsat(T);
  Extended p = P / 1000;
  if (p < Psub) p = Psub;
  v = (0.001070003L - 2.49936E-8L * T + 3.71611E-10L * T * T) *
      (1 - (0.0165L * T + 8.875L) * 1E-5L * (p - Psub));
  h = IceEnthalpy(Psub, T);
  s = IceEntropy(Psub, T);
  u = h - 1000 * p * v;
}

namespace {

// Densities of both sides at (T, P) and the difference of their Gibbs
// functions in units of R T.
void SteamPhaseGap(TSteamCache& Cc, Extended T, Extended P, Extended& DL, Extended& DV, Extended& DG) {
  if (T < SteamTMelt) {
    Extended psub, v, h, s, u;
    IceState(T, -1, psub, v, h, s, u);
    DL = 0.001L / v;
    Extended f = 1.0002355L + 0.000144734666L * T - 7.96709959E-7L * T * T - 6.5253931E-8L * T * T * T;
    if (f < 0.997L) f = 0.997L;
    if (f > 1.0001L) f = 1.0001L;
    DV = psub / (R * T) * f;  // g/cm^3: a start for the vapour's density search
    DG = 0;
    return;
  }
  if (T <= TDensitySearchMax) {
    Extended dpdd, u, hl, sl, hv, sv;
    const Extended ls = DL > 0 ? DL : 1.11L - 0.0004L * T;
    SteamExcludedVolume(Cc, T);
    DL = SteamDensity(Cc, T, P, ls, dpdd);
    SteamProps(Cc, T, DL, u, hl, sl);
    const Extended vs = DV > 0 ? DV : P / (R * T);
    DV = SteamDensity(Cc, T, P, vs, dpdd);
    if (DV < 5E-7L) DV = 5E-7L;
    SteamProps(Cc, T, DV, u, hv, sv);
    DG = (hl - sl) - (hv - sv);
    return;
  }
  if (T > SteamTSatMax) T = SteamTSatMax;
  DG = 0;
  const Extended w = 1 - T / TcAux;
  DL = 0.32055176L + 1.3981L * PowerOf(w, 0.43822L);
  DV = 0.32356942L - 1.29490281L * PowerOf(w, 0.4282L);
}

}  // namespace

namespace {

// The last few answers of a function of the temperature alone, by their
// exact T: a search along the saturation line (a quality pair, the
// wet-bulb temperature of moist air) asks for the saturation at the same
// temperature again and again, and each costs some hundred evaluations of
// the equation. An answer is kept only when it was computed with no error
// pending or raised and no floating-point fault raised, so that a kept
// answer is what the calculation gives again.
template <typename TValue>
class TByTemperature {
 public:
  const TValue* Find(Extended T) const {
    for (int i = 0; i < Size; ++i)
      if (Used[i] && Keys[i] == T) return &Values[i];
    return nullptr;
  }
  void Keep(Extended T, const TValue& V) {
    Keys[Next] = T;
    Values[Next] = V;
    Used[Next] = true;
    Next = (Next + 1) % Size;
  }

 private:
  static constexpr int Size = 8;
  Extended Keys[Size] = {};
  TValue Values[Size] = {};
  bool Used[Size] = {};
  int Next = 0;
};

constexpr int FaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

struct TSatPressure {
  Extended P = 0, DL = 0, DV = 0;
};

thread_local TByTemperature<TSatPressure> KeptSatPressures;
thread_local TByTemperature<TSteamSaturation> KeptSaturations;

void ComputeSatPressure(TSteamCache& Cc, Extended T, Extended& P, Extended& DL, Extended& DV);

}  // namespace

void SteamSatPressure(TSteamCache& Cc, Extended T, Extended& P, Extended& DL, Extended& DV) {
  if (Run.ErrorCode > 0) return ComputeSatPressure(Cc, T, P, DL, DV);
  if (const TSatPressure* kept = KeptSatPressures.Find(T)) {
    P = kept->P;
    DL = kept->DL;
    DV = kept->DV;
    return;
  }
  const int before = std::fetestexcept(FaultFlags);
  ComputeSatPressure(Cc, T, P, DL, DV);
  if (Run.ErrorCode <= 0 && (std::fetestexcept(FaultFlags) & ~before) == 0) KeptSatPressures.Keep(T, {P, DL, DV});
}

namespace {

void ComputeSatPressure(TSteamCache& Cc, Extended T, Extended& P, Extended& DL, Extended& DV) {
  P = SteamPsat(T);
  DL = 0;
  DV = 0;
  for (int pass = 1; pass <= 26; ++pass) {
    Extended dg;
    SteamPhaseGap(Cc, T, P, DL, DV, dg);
    if (T < SteamTMelt) return;
    const Extended d = 1 / DV - 1 / DL;
    const Extended dp = std::fabs(d) <= 1E-6L ? 0 : T * dg * R / d;
    P += dp;
    if (std::fabs(dg) < 1E-6L || Run.ErrorCode > 0) return;
  }
  if (Run.ErrorCode <= 0) Run.ErrorCode = msgPropertyNoConvergence;
}

bool ComputeSaturation(Extended T, TSteamSaturation& Sat);

}  // namespace

bool SteamSaturation(Extended T, TSteamSaturation& Sat) {
  if (!(T <= SteamTSatMax)) {
    Run.ErrorCode = msgAboveCriticalTwoPhase;
    return false;
  }
  if (Run.ErrorCode > 0) return ComputeSaturation(T, Sat);
  if (const TSteamSaturation* kept = KeptSaturations.Find(T)) {
    Sat = *kept;
    return true;
  }
  const int before = std::fetestexcept(FaultFlags);
  const bool ok = ComputeSaturation(T, Sat);
  if (ok && Run.ErrorCode <= 0 && (std::fetestexcept(FaultFlags) & ~before) == 0) KeptSaturations.Keep(T, Sat);
  return ok;
}

namespace {

bool ComputeSaturation(Extended T, TSteamSaturation& Sat) {
  TSteamCache cc;
  SteamExcludedVolume(cc, T);
  Extended p, dl, dv;
  SteamSatPressure(cc, T, p, dl, dv);
  if (Run.ErrorCode > 0) return false;
  TSteamSaturation s;
  const Extended rt = R * T;
  // One saturated side from its density estimate dGuess: v, u, h and s.
  auto side = [&](Extended dGuess, Extended& v, Extended& u, Extended& h, Extended& sEnt) {
    Extended dpdd, U, H, S;
    const Extended d = T <= TDensitySearchMax ? SteamDensity(cc, T, p, dGuess, dpdd) : dGuess;
    SteamProps(cc, T, d, U, H, S);
    v = 0.001L / d;
    u = U * rt;
    h = H * rt;
    sEnt = S * R;
  };
  if (T < SteamTMelt) {
    Extended psub;
    IceState(T, -1, psub, s.vf, s.hf, s.sf, s.uf);
  } else {
    side(dl, s.vf, s.uf, s.hf, s.sf);
  }
  side(dv, s.vg, s.ug, s.hg, s.sg);
  s.P = p * 1000;
  if (Run.ErrorCode > 0) return false;
  // A fault inside the equation (an overflow, an invalid operation) is the
  // saturation's failure.
  const Extended all[9] = {s.P, s.vf, s.vg, s.hf, s.hg, s.sf, s.sg, s.uf, s.ug};
  for (Extended x : all)
    if (!Finite(x)) {
      Run.ErrorCode = msgAboveCriticalTwoPhase;
      return false;
    }
  Sat = s;
  return true;
}

}  // namespace

bool SteamStateTP(Extended T, Extended P, TSteamTPState& St) {
  St = TSteamTPState{};
  TSteamCache cc;
  const Extended pm = P / 1000;
  SteamExcludedVolume(cc, T);
  Extended start = pm / (0.4L * T);
  Extended psat = 20000, dl = 0, dv = 0;
  if (T < SteamTSatMax) {
    // The phase follows from the auxiliary saturation pressure unless P lies
    // within a few per cent of it (the two never part by more than 1 %);
    // only then is the saturation pressure of the surface itself needed.
    const Extended aux = SteamPsat(T);
    if (pm > aux * (1 + SteamSideMargin) && T >= SteamTMelt) {
      psat = aux;
      dl = 1.11L - 0.0004L * T;
    } else if (pm < aux * (1 - SteamSideMargin)) {
      psat = aux;
    } else {
      SteamSatPressure(cc, T, psat, dl, dv);
    }
  }
  if (Run.ErrorCode > 0) return false;
  TSteamTPState r;
  if (pm <= psat) {
    r.x = 100;
  } else {
    r.x = -100;
    start = dl;
    if (T < SteamTMelt) {
      Extended psub, u;
      IceState(T, P, psub, r.v, r.h, r.s, u);
      r.u = u;
      r.h = r.u + P * r.v;
      if (Run.ErrorCode > 0) return false;
      St = r;
      return true;
    }
  }
  // At and above the critical temperature every state is supercritical,
  // whichever side of the auxiliary saturation pressure it lies on.
  if (T >= SteamTCrit) r.x = 100;
  Extended dpdd;
  bool converged = true;
  Extended d = SteamDensity(cc, T, pm, start, dpdd);
  d = SteamDensity(cc, T, pm, d, dpdd, &converged);
  if (!converged) {
    // The searches ran out of passes: the root of the side asked for is
    // looked for along the isotherm. A density that still misses the
    // pressure then is no state of the surface.
    Extended root;
    if (BracketedDensity(cc, T, pm, pm <= psat, root))
      d = root;
    else if (!(std::fabs(1 - PressureAt(cc, T, d) / pm) < 1E-5L)) {
      if (Run.ErrorCode <= 0) Run.ErrorCode = msgPropertyNoConvergence;
      return false;
    }
  }
  // Within a kelvin below Tc the surface's vapour branch can top out below
  // a pressure a little under the saturation pressure (at 646.81 K its
  // peak is 21973.39 kPa, the saturation pressure 21975.52 kPa): the only
  // root of such a pressure is then denser than the critical density, on
  // the liquid branch past the loop, and it is marked as the liquid it is
  // (and a root lighter than that of a pressure above the saturation
  // pressure as a vapour). The phases are the outermost roots of the
  // isotherm, so a root on the wrong side of the critical density is first
  // looked for on the side's own branch: a pressure just under the top of
  // the vapour branch has a vapour root, which the Newton steps (and a walk
  // stepping over the top) passed by.
  const Extended dCrit = 0.001L / SteamVCrit;
  const bool wantVapour = r.x == 100;
  if (T < SteamTCrit && (wantVapour ? d > dCrit : d < dCrit)) {
    Extended root;
    if (RootOnFirstBranch(cc, T, pm, wantVapour, root) && (wantVapour ? root < dCrit : root > dCrit))
      d = root;
    else
      r.x = wantVapour ? -100 : 100;
  }
  Extended U, H, S;
  SteamProps(cc, T, d, U, H, S);
  r.v = 0.001L / d;
  r.u = U * R * T;
  r.h = H * R * T;
  r.s = S * R;
  if (Run.ErrorCode > 0) return false;
  if (!Finite(r.v) || !Finite(r.u) || !Finite(r.h) || !Finite(r.s)) {
    Run.ErrorCode = msgPropertyNoConvergence;
    return false;
  }
  St = r;
  return true;
}

bool SteamStateTV(Extended T, Extended v, Extended& P, TSteamTPState& St) {
  St = TSteamTPState{};
  TSteamCache cc;
  const Extended d = 0.001L / v;
  Extended q, dq, ur, sr, y, z, dz, ub, sb;
  SteamExcludedVolume(cc, T);
  SteamResidualPart(cc, d, T, q, dq, ur, sr);
  SteamBasePart(cc, T, d, y, z, dz, ub, sb);
  P = 1000 * (R * T * d * z + q);
  Extended U, H, S;
  SteamProps(cc, T, d, U, H, S);
  St.v = v;
  St.u = U * R * T;
  St.h = H * R * T;
  St.s = S * R;
  if (Run.ErrorCode > 0) return false;
  if (!Finite(P) || !Finite(St.u) || !Finite(St.h) || !Finite(St.s)) {
    Run.ErrorCode = msgPropertyNoConvergence;
    return false;
  }
  return true;
}

}  // namespace kov
