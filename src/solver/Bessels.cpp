// Bessel functions of orders 0 and 1 (published polynomial approximations)
// and of any real order (continued fractions, Temme's series, Wronskian).
#include "solver/Bessels.h"

#include <cmath>
#include <complex>
#include <limits>
#include <string>

#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "solver/SpecialFns.h"

namespace kov {

namespace {

constexpr Extended TwoOverPi = 0.636619772367581343075535053490057448L;

// ---- Orders 0 and 1: Abramowitz and Stegun 9.4.1 - 9.4.6 ---------------------------
// Polynomials in t = (x/3)^2 below 3 and in u = 3/x above.
const Extended J0Small[7] = {1.0L, -2.2499997L, 1.2656208L, -0.3163866L,
                             0.0444479L, -0.0039444L, 0.0002100L};                     // 9.4.1
const Extended Y0Small[7] = {0.36746691L, 0.60559366L, -0.74350384L, 0.25300117L,
                             -0.04261214L, 0.00427916L, -0.00024846L};                  // 9.4.2
const Extended F0Large[7] = {0.79788456L, -0.00000077L, -0.00552740L, -0.00009512L,
                             0.00137237L, -0.00072805L, 0.00014476L};                   // 9.4.3 f0
const Extended Theta0Large[7] = {-0.78539816L, -0.04166397L, -0.00003954L, 0.00262573L,
                                 -0.00054125L, -0.00029333L, 0.00013558L};              // 9.4.3 theta0 - x
const Extended J1Small[7] = {0.5L, -0.56249985L, 0.21093573L, -0.03954289L,
                             0.00443319L, -0.00031761L, 0.00001109L};                   // 9.4.4 J1/x
const Extended Y1Small[7] = {-0.6366198L, 0.2212091L, 2.1682709L, -1.3164827L,
                             0.3123951L, -0.0400976L, 0.0027873L};                      // 9.4.5
const Extended F1Large[7] = {0.79788456L, 0.00000156L, 0.01659667L, 0.00017105L,
                             -0.00249511L, 0.00113653L, -0.00020033L};                  // 9.4.6 f1
const Extended Theta1Large[7] = {-2.35619449L, 0.12499612L, 0.00005650L, -0.00637879L,
                                 0.00074348L, 0.00079824L, -0.00029166L};               // 9.4.6 theta1 - x

// ---- Orders 0 and 1: Abramowitz and Stegun 9.8.1 - 9.8.8 ---------------------------
// I: t = x/3.75 (polynomials in t^2 below 3.75, in 1/t above, nine terms there).
const Extended I0Small[7] = {1.0L, 3.5156229L, 3.0899424L, 1.2067492L,
                             0.2659732L, 0.0360768L, 0.0045813L};                       // 9.8.1
const Extended I0Large[9] = {0.39894228L, 0.01328592L, 0.00225319L, -0.00157565L, 0.00916281L,
                             -0.02057706L, 0.02635537L, -0.01647633L, 0.00392377L};     // 9.8.2
const Extended I1Small[7] = {0.5L, 0.87890594L, 0.51498869L, 0.15084934L,
                             0.02658733L, 0.00301532L, 0.00032411L};                    // 9.8.3 I1/x
const Extended I1Large[9] = {0.39894228L, -0.03988024L, -0.00362018L, 0.00163801L, -0.01031555L,
                             0.02282967L, -0.02895312L, 0.01787654L, -0.00420059L};     // 9.8.4
// K: polynomials in (x/2)^2 up to 2, in 2/x above.
const Extended K0Small[7] = {-0.57721566L, 0.42278420L, 0.23069756L, 0.03488590L,
                             0.00262698L, 0.00010750L, 0.00000740L};                    // 9.8.5
const Extended K0Large[7] = {1.25331414L, -0.07832358L, 0.02189568L, -0.01062446L,
                             0.00587872L, -0.00251540L, 0.00053208L};                   // 9.8.6
const Extended K1Small[7] = {1.0L, 0.15443144L, -0.67278579L, -0.18156897L,
                             -0.01919402L, -0.00110404L, -0.00004686L};                 // 9.8.7 x K1
const Extended K1Large[7] = {1.25331414L, 0.23498619L, -0.03655620L, 0.01504268L,
                             -0.00780353L, 0.00325614L, -0.00068245L};                  // 9.8.8

// J0, J1, I0 and I1 by their power series, for the small-argument forms of
// Y0, Y1, K0 and K1: the published bounds of those forms assume the exact
// first-kind function, and the polynomial's own error, multiplied by the
// logarithm, would exceed them several times (K0(0.5) by 3.6E-8 instead of
// 1E-8). Used for x <= 3 only, where 30 terms are far more than enough.
//   J0 = sum (-x^2/4)^k / (k!)^2, J1 = (x/2) sum (-x^2/4)^k / (k! (k+1)!),
//   I0, I1 the same with +x^2/4.
Extended FirstKindSeries(Extended x, int order, bool modified) {
  const Extended q = (modified ? 1 : -1) * x * x / 4;
  Extended term = order == 0 ? 1 : x / 2;
  Extended sum = term;
  for (int k = 1; k <= 30; ++k) {
    term *= q / (k * static_cast<Extended>(k + order));
    sum += term;
  }
  return sum;
}

// Beyond this K0 and K1 are taken as 0.
constexpr Extended KCutoff = 10000;

// ErrorCode 226 for the order-0/1 function of that sub-code; the result -1.
Extended IntegerOrderOutOfRange(int32_t subCode) {
  static const char* const names[] = {"", "I0", "I1", "J0", "J1", "K0", "K1", "Y0", "Y1"};
  Run.ErrorCode = msgArgumentOutOfRange;
  SetMessageParam(1, std::string("Bessel_") + names[subCode]);
  Run.PendingHelpContext = HelpBesselI0 + subCode - 1;
  return -1;
}

// ---- Real orders ---------------------------------------------------------------------
constexpr Extended Tiny = 1E-30L;       // replaces zeros in the continued fractions
constexpr Extended Accuracy = 1E-16L;   // relative accuracy of every series and fraction
constexpr int MaxIterations = 10000;
constexpr Extended TemmeLimit = 2;      // Temme's series below, CF2 from here on
// Recurrences longer than this are refused rather than left to run for ever.
constexpr long long MaxRecurrenceSteps = 200000;
// The unnormalised recurrence values are scaled down past this size.
constexpr Extended RescaleLimit = 1E1000L;

// The terms that Temme's series for Y and for K both start from, at order
// mu (|mu| <= 1/2) and x below TemmeLimit; false when the gamma terms fail.
struct TTemmeStart {
  Extended Gamma1, Gamma2, RecipPlus, RecipMinus;
  Extended LnTwoOverX;   // ln(2/x)
  Extended Sigma;        // mu ln(2/x)
  Extended MuPi;         // mu pi
  Extended MuPiOverSin;  // mu pi / sin(mu pi), 1 at mu = 0
  Extended SinhcSigma;   // sinh(sigma) / sigma, 1 at sigma = 0
};

bool StartTemme(Extended mu, Extended x, TTemmeStart& t) {
  if (!GammaChebyshev(t.Gamma1, t.Gamma2, t.RecipPlus, t.RecipMinus, mu)) return false;
  t.LnTwoOverX = -std::log(x / 2);
  t.Sigma = mu * t.LnTwoOverX;
  t.MuPi = Pi * mu;
  t.MuPiOverSin = std::fabs(t.MuPi) < Accuracy ? 1 : t.MuPi / std::sin(t.MuPi);
  t.SinhcSigma = std::fabs(t.Sigma) < Accuracy ? 1 : std::sinh(t.Sigma) / t.Sigma;
  return true;
}

// sin(v pi) and cos(v pi) with the reduction done exactly, so that integer and
// half-integer orders give exact zeros.
void SinCosPi(Extended v, Extended& s, Extended& c) {
  Extended r = std::fmod(v, 2.0L);
  if (r < 0) r += 2;
  if (r == 0) { s = 0; c = 1; }
  else if (r == 1) { s = 0; c = -1; }
  else if (r == 0.5L) { s = 1; c = 0; }
  else if (r == 1.5L) { s = -1; c = 0; }
  else {
    s = std::sin(Pi * r);
    c = std::cos(Pi * r);
  }
}

// The four results of one pair; Ok false after an error (741 set).
struct TPair {
  Extended First = FailedOutput, Second = FailedOutput;
  Extended FirstP = FailedOutput, SecondP = FailedOutput;
  bool Ok = false;
};

// J and Y of order nu >= 0 at x > 0. Without needSecond the upward recurrence
// of Y is skipped (Second and SecondP stay -999): Y may overflow where J is
// still representable.
TPair JYPair(Extended nu, Extended x, bool needSecond) {
  TPair out;
  if (!(x > 0) || !(nu >= 0) || !std::isfinite(x) || !std::isfinite(nu)) {
    ReportBesselRange(nu, x);
    return out;
  }
  // Steps of the downward recurrence and the order mu it ends at.
  Extended steps = x < TemmeLimit ? std::floor(nu + 0.5L) : std::trunc(nu - x + 1.5L);
  if (steps < 0) steps = 0;
  if (steps > MaxRecurrenceSteps) {
    ReportBesselRange(nu, x);
    return out;
  }
  const long long n = static_cast<long long>(steps);
  const Extended mu = nu - n;
  const Extended xi = 1 / x;

  // CF1: J'_nu / J_nu = nu/x - 1/(2(nu+1)/x - 1/(2(nu+2)/x - ...)), modified
  // Lentz. The signs of the denominators' ratios give the sign of J_nu.
  Extended f = nu * xi;
  if (f == 0) f = Tiny;
  Extended c = f, d = 0;
  int sign = 1;
  bool converged = false;
  for (int i = 1; i <= MaxIterations; ++i) {
    const Extended b = 2 * (nu + i) * xi;
    d = b - d;
    if (std::fabs(d) < Tiny) d = Tiny;
    c = b - 1 / c;
    if (std::fabs(c) < Tiny) c = Tiny;
    d = 1 / d;
    const Extended delta = c * d;
    f *= delta;
    if (d < 0) sign = -sign;
    if (std::fabs(delta - 1) < Accuracy) {
      converged = true;
      break;
    }
  }
  if (!converged) {
    ReportBesselRange(nu, x);
    return out;
  }

  // Downward recurrence from an arbitrary J_nu of the right sign to order mu:
  // J_{k-1} = (k/x) J_k + J'_k, J'_{k-1} = ((k-1)/x) J_{k-1} - J_k.
  Extended jl = sign * Tiny, jpl = f * jl;
  Extended jStart = jl, jpStart = jpl;
  Extended jUp = jl, jpUp = jpl;  // J and J' of order mu + 1 (when n >= 1)
  for (long long l = n; l >= 1; --l) {
    if (l == 1) {
      jUp = jl;
      jpUp = jpl;
    }
    const Extended k = mu + l;
    const Extended jm = k * xi * jl + jpl;
    jpl = (k - 1) * xi * jm - jl;
    jl = jm;
    if (std::fabs(jl) > RescaleLimit) {
      jl /= RescaleLimit;
      jpl /= RescaleLimit;
      jStart /= RescaleLimit;
      jpStart /= RescaleLimit;
      jUp /= RescaleLimit;
      jpUp /= RescaleLimit;
    }
  }
  if (jl == 0) jl = Accuracy;
  const Extended fmu = jpl / jl;  // J'_mu / J_mu

  const Extended wronskian = 2 / (Pi * x);  // J Y' - J' Y
  Extended ymu, ymu1;  // Y_mu, Y_{mu+1}
  Extended scale;      // true J / the recurrence's J
  if (x < TemmeLimit) {
    // Temme's series: Y_mu = -sum c_k g_k, Y_{mu+1} = -(2/x) sum c_k h_k with
    // c_k = (-x^2/4)^k / k!, g_k = f_k + (2/mu) sin^2(mu pi/2) q_k,
    // h_k = p_k - k g_k, f_k = (k f_{k-1} + p_{k-1} + q_{k-1}) / (k^2 - mu^2),
    // p_k = p_{k-1} / (k - mu), q_k = q_{k-1} / (k + mu).
    TTemmeStart t;
    if (!StartTemme(mu, x, t)) {
      ReportBesselRange(nu, x);
      return out;
    }
    const auto& [gamma1, gamma2, recipPlus, recipMinus, lnTwoOverX, sigma, muPi, muPiOverSin,
                 sinhcSigma] = t;
    const Extended halfMuPi = muPi / 2;
    const Extended sincHalf = std::fabs(halfMuPi) < Accuracy ? 1 : std::sin(halfMuPi) / halfMuPi;
    const Extended sinSquareTerm = Pi * halfMuPi * sincHalf * sincHalf;  // (2/mu) sin^2(mu pi/2)
    const Extended powTwoOverX = std::exp(sigma);                        // (2/x)^mu
    Extended fk = TwoOverPi * muPiOverSin * (gamma1 * std::cosh(sigma) + gamma2 * sinhcSigma * lnTwoOverX);
    Extended pk = powTwoOverX / (recipPlus * Pi);
    Extended qk = 1 / (powTwoOverX * recipMinus * Pi);
    Extended ck = 1;
    const Extended ratio = -x * x / 4;
    Extended sumG = fk + sinSquareTerm * qk, sumH = pk;
    converged = false;
    for (int k = 1; k <= MaxIterations; ++k) {
      fk = (k * fk + pk + qk) / (k * static_cast<Extended>(k) - mu * mu);
      ck *= ratio / k;
      pk /= (k - mu);
      qk /= (k + mu);
      const Extended termG = ck * (fk + sinSquareTerm * qk);
      sumG += termG;
      sumH += ck * pk - k * termG;
      if (std::fabs(termG) < (1 + std::fabs(sumG)) * Accuracy) {
        converged = true;
        break;
      }
    }
    if (!converged) {
      ReportBesselRange(nu, x);
      return out;
    }
    ymu = -sumG;
    ymu1 = -sumH * 2 * xi;
    if (mu < 0) {
      // For mu < 0 and small x the Wronskian at mu subtracts two terms far
      // larger than their difference; one order up (n >= 1 here) it does not:
      // J_{mu+1} (Y_mu - ((mu+1)/x + f_{mu+1}) Y_{mu+1}) = 2/(pi x).
      const Extended fUp = jpUp / jUp;
      const Extended jmu1 = wronskian / (ymu - ((mu + 1) * xi + fUp) * ymu1);
      scale = jmu1 / jUp;
    } else {
      const Extended ypmu = mu * xi * ymu - ymu1;
      scale = wronskian / (ypmu - fmu * ymu) / jl;
    }
  } else {
    // CF2: (J' + iY') / (J + iY) = p + iq
    //   = -1/(2x) + i + (i/x) a1/(b1 + a2/(b2 + ...)),
    // a_k = (k - 1/2)^2 - mu^2, b_k = 2(x + ik); complex modified Lentz.
    using Complex = std::complex<Extended>;
    Complex g = Tiny, cc = Tiny, dc = 0;
    converged = false;
    for (int k = 1; k <= MaxIterations; ++k) {
      const Extended a = (k - 0.5L) * (k - 0.5L) - mu * mu;
      const Complex b(2 * x, 2.0L * k);
      dc = b + a * dc;
      if (std::abs(dc) < Tiny) dc = Tiny;
      cc = b + a / cc;
      if (std::abs(cc) < Tiny) cc = Tiny;
      dc = 1.0L / dc;
      const Complex delta = cc * dc;
      g *= delta;
      if (std::abs(delta - 1.0L) < Accuracy) {
        converged = true;
        break;
      }
    }
    if (!converged) {
      ReportBesselRange(nu, x);
      return out;
    }
    const Complex pq = Complex(-0.5L * xi, 1) + Complex(0, xi) * g;
    const Extended p = pq.real(), q = pq.imag();
    // J' = pJ - qY and J' = f J give Y = gamma J; the Wronskian fixes |J|.
    const Extended gamma = (p - fmu) / q;
    Extended jmu = std::sqrt(wronskian / (q * (1 + gamma * gamma)));
    if (jl < 0) jmu = -jmu;
    ymu = gamma * jmu;
    const Extended ypmu = q * jmu + p * ymu;
    ymu1 = mu * xi * ymu - ypmu;
    scale = jmu / jl;
  }

  out.First = jStart * scale;
  out.FirstP = jpStart * scale;
  if (needSecond) {
    // Upward recurrence of Y: Y_{k+1} = (2k/x) Y_k - Y_{k-1}.
    Extended y0 = ymu, y1 = ymu1;
    for (long long i = 1; i <= n; ++i) {
      const Extended y2 = 2 * (mu + i) * xi * y1 - y0;
      y0 = y1;
      y1 = y2;
    }
    out.Second = y0;
    out.SecondP = nu * xi * y0 - y1;
  }
  out.Ok = true;
  return out;
}

// I and K of order nu >= 0 at x > 0. The downward recurrence of I always ends
// at |mu| <= 1/2, where both of K's methods are at their best. Without
// needFirst I is not computed at all (K needs nothing of it; I may overflow
// where K is still representable); without needSecond the upward recurrence
// of K is skipped.
TPair IKPair(Extended nu, Extended x, bool needFirst, bool needSecond) {
  TPair out;
  if (!(x > 0) || !(nu >= 0) || !std::isfinite(x) || !std::isfinite(nu)) {
    ReportBesselRange(nu, x);
    return out;
  }
  const Extended steps = std::floor(nu + 0.5L);
  if (steps > MaxRecurrenceSteps) {
    ReportBesselRange(nu, x);
    return out;
  }
  const long long n = static_cast<long long>(steps);
  const Extended mu = nu - n;
  const Extended xi = 1 / x;

  bool converged = false;
  Extended il = Tiny, ipl = 0, iStart = 0, ipStart = 0, iUp = 0, ipUp = 0;
  if (needFirst) {
    // CF1: I'_nu / I_nu = nu/x + 1/(2(nu+1)/x + 1/(2(nu+2)/x + ...)).
    Extended f = nu * xi;
    if (f == 0) f = Tiny;
    Extended c = f, d = 0;
    for (int i = 1; i <= MaxIterations; ++i) {
      const Extended b = 2 * (nu + i) * xi;
      d = 1 / (b + d);
      c = b + 1 / c;
      const Extended delta = c * d;
      f *= delta;
      if (std::fabs(delta - 1) < Accuracy) {
        converged = true;
        break;
      }
    }
    if (!converged) {
      ReportBesselRange(nu, x);
      return out;
    }
    // Downward recurrence: I_{k-1} = (k/x) I_k + I'_k, I'_{k-1} = ((k-1)/x) I_{k-1} + I_k.
    ipl = f * il;
    iStart = iUp = il;
    ipStart = ipUp = ipl;
    for (long long l = n; l >= 1; --l) {
      if (l == 1) {
        iUp = il;
        ipUp = ipl;
      }
      const Extended k = mu + l;
      const Extended im = k * xi * il + ipl;
      ipl = (k - 1) * xi * im + il;
      il = im;
      if (std::fabs(il) > RescaleLimit) {
        il /= RescaleLimit;
        ipl /= RescaleLimit;
        iStart /= RescaleLimit;
        ipStart /= RescaleLimit;
        iUp /= RescaleLimit;
        ipUp /= RescaleLimit;
      }
    }
  }

  Extended kmu, kmu1;  // K_mu, K_{mu+1}
  if (x < TemmeLimit) {
    // Temme's series: K_mu = sum c_k f_k, K_{mu+1} = (2/x) sum c_k h_k with
    // c_k = (x^2/4)^k / k!, h_k = p_k - k f_k and f, p, q as for Y but
    // f_0 = (mu pi / sin mu pi)(cosh(sigma) Gamma1 + sinh(sigma)/sigma ln(2/x) Gamma2),
    // p_0 = (x/2)^-mu Gamma(1+mu) / 2, q_0 = (x/2)^mu Gamma(1-mu) / 2.
    TTemmeStart t;
    if (!StartTemme(mu, x, t)) {
      ReportBesselRange(nu, x);
      return out;
    }
    const auto& [gamma1, gamma2, recipPlus, recipMinus, lnTwoOverX, sigma, muPi, muPiOverSin,
                 sinhcSigma] = t;
    const Extended powTwoOverX = std::exp(sigma);
    Extended fk = muPiOverSin * (gamma1 * std::cosh(sigma) + gamma2 * sinhcSigma * lnTwoOverX);
    Extended pk = 0.5L * powTwoOverX / recipPlus;
    Extended qk = 0.5L / (powTwoOverX * recipMinus);
    Extended ck = 1;
    const Extended ratio = x * x / 4;
    Extended sumF = fk, sumH = pk;
    converged = false;
    for (int k = 1; k <= MaxIterations; ++k) {
      fk = (k * fk + pk + qk) / (k * static_cast<Extended>(k) - mu * mu);
      ck *= ratio / k;
      pk /= (k - mu);
      qk /= (k + mu);
      const Extended termF = ck * fk;
      sumF += termF;
      sumH += ck * (pk - k * fk);
      if (std::fabs(termF) < std::fabs(sumF) * Accuracy) {
        converged = true;
        break;
      }
    }
    if (!converged) {
      ReportBesselRange(nu, x);
      return out;
    }
    kmu = sumF;
    kmu1 = sumH * 2 * xi;
  } else {
    // CF2 by Steed's algorithm. With z_k = U(mu + 1/2 + k, 2 mu + 1, 2x):
    //   z_1/z_0 = 1/(b_1 + a_2/(b_2 + a_3/(b_3 + ...))),
    //   b_k = 2(k + x), a_k = mu^2 - (k - 1/2)^2,
    //   K_{mu+1}/K_mu = (mu + 1/2 + x + (mu^2 - 1/4) z_1/z_0) / x,
    // and the normalisation sum S = sum C_k z_k/z_0 (C_0 = 1,
    // C_k = -a_k C_{k-1} / k) gives K_mu = sqrt(pi/(2x)) e^-x / S. The ratios
    // z_k/z_0 come with the fraction's partial sums: with Q_0 = 0, Q_1 = 1,
    // Q_k = (Q_{k-2} - b_{k-1} Q_{k-1}) / a_k, S = 1 + sum_k (sum_{j<=k} C_j Q_j) dh_k.
    Extended b = 2 * (1 + x);
    Extended dd = 1 / b;
    Extended h = dd, dh = dd;
    Extended qPrev = 0, qCur = 1;
    const Extended quarterMinusMu2 = 0.25L - mu * mu;  // -a_1
    Extended a = -quarterMinusMu2;
    Extended ck = quarterMinusMu2;                     // C_1
    Extended cq = ck * qCur;                           // sum of C_j Q_j
    Extended s = 1 + cq * dh;
    converged = false;
    for (int k = 2; k <= MaxIterations; ++k) {
      a -= 2 * (k - 1);
      ck = -a * ck / k;
      const Extended qNext = (qPrev - b * qCur) / a;
      qPrev = qCur;
      qCur = qNext;
      cq += ck * qNext;
      b += 2;
      dd = 1 / (b + a * dd);
      dh = (b * dd - 1) * dh;
      h += dh;
      const Extended ds = cq * dh;
      s += ds;
      if (std::fabs(ds) < std::fabs(s) * Accuracy && std::fabs(dh) < std::fabs(h) * Accuracy) {
        converged = true;
        break;
      }
    }
    if (!converged) {
      ReportBesselRange(nu, x);
      return out;
    }
    kmu = std::sqrt(Pi / (2 * x)) * std::exp(-x) / s;
    kmu1 = kmu * (mu + x + 0.5L - quarterMinusMu2 * h) * xi;
  }

  if (needFirst) {
    // The Wronskian I K' - I' K = -1/x fixes the scale of I. At order mu it
    // reads I_mu ((f_mu - mu/x) K_mu + K_{mu+1}) = 1/x; for mu < 0 and small x
    // f_mu - mu/x cancels badly, and one order up (n >= 1 here) it reads
    // I_{mu+1} (K_mu + ((mu+1)/x + f_{mu+1}) K_{mu+1}) = 1/x, all terms positive.
    Extended den, iRef;
    if (mu < 0) {
      den = kmu + ((mu + 1) * xi + ipUp / iUp) * kmu1;
      iRef = iUp;
    } else {
      den = (ipl / il - mu * xi) * kmu + kmu1;
      iRef = il;
    }
    Extended scale;
    if (den == 0) {
      // K has underflowed: I is beyond the extended range. Report it as the
      // overflow it is, not as a division by zero.
      volatile Extended big = std::numeric_limits<Extended>::max();
      scale = big * 2;
    } else {
      scale = xi / den / iRef;
    }
    out.First = iStart * scale;
    out.FirstP = ipStart * scale;
  }
  if (needSecond) {
    // Upward recurrence of K: K_{k+1} = (2k/x) K_k + K_{k-1}.
    Extended k0 = kmu, k1 = kmu1;
    for (long long i = 1; i <= n; ++i) {
      const Extended k2 = 2 * (mu + i) * xi * k1 + k0;
      k0 = k1;
      k1 = k2;
    }
    out.Second = k0;
    out.SecondP = nu * xi * k0 - k1;
  }
  out.Ok = true;
  return out;
}

}  // namespace

Extended EvaluatePolynomial(int Count, const Extended* Coefficients, Extended t) {
  Extended s = Coefficients[Count];
  for (int k = Count - 1; k >= 0; --k) s = s * t + Coefficients[k];
  return s;
}

// ---- Orders 0 and 1 --------------------------------------------------------------------

Extended BesselJ0(Extended x) {
  const Extended ax = std::fabs(x);
  if (ax <= 3) return EvaluatePolynomial(6, J0Small, (x / 3) * (x / 3));
  const Extended u = 3 / ax;
  const Extended theta = ax + EvaluatePolynomial(6, Theta0Large, u);
  return EvaluatePolynomial(6, F0Large, u) * std::cos(theta) / std::sqrt(ax);
}

Extended BesselJ1(Extended x) {
  const Extended ax = std::fabs(x);
  if (ax <= 3) return x * EvaluatePolynomial(6, J1Small, (x / 3) * (x / 3));
  const Extended u = 3 / ax;
  const Extended theta = ax + EvaluatePolynomial(6, Theta1Large, u);
  const Extended r = EvaluatePolynomial(6, F1Large, u) * std::cos(theta) / std::sqrt(ax);
  return x < 0 ? -r : r;
}

Extended BesselY0(Extended x) {
  if (!(x > 0)) return IntegerOrderOutOfRange(bsY0);
  if (x <= 3)
    return TwoOverPi * std::log(x / 2) * FirstKindSeries(x, 0, false) +
           EvaluatePolynomial(6, Y0Small, (x / 3) * (x / 3));
  const Extended u = 3 / x;
  const Extended theta = x + EvaluatePolynomial(6, Theta0Large, u);
  return EvaluatePolynomial(6, F0Large, u) * std::sin(theta) / std::sqrt(x);
}

Extended BesselY1(Extended x) {
  if (!(x > 0)) return IntegerOrderOutOfRange(bsY1);
  if (x <= 3)
    return (TwoOverPi * x * std::log(x / 2) * FirstKindSeries(x, 1, false) +
            EvaluatePolynomial(6, Y1Small, (x / 3) * (x / 3))) / x;
  const Extended u = 3 / x;
  const Extended theta = x + EvaluatePolynomial(6, Theta1Large, u);
  return EvaluatePolynomial(6, F1Large, u) * std::sin(theta) / std::sqrt(x);
}

Extended BesselI0(Extended x) {
  const Extended ax = std::fabs(x);
  if (ax <= 3.75L) return EvaluatePolynomial(6, I0Small, (x / 3.75L) * (x / 3.75L));
  return EvaluatePolynomial(8, I0Large, 3.75L / ax) * std::exp(ax) / std::sqrt(ax);
}

Extended BesselI1(Extended x) {
  const Extended ax = std::fabs(x);
  if (ax <= 3.75L) return x * EvaluatePolynomial(6, I1Small, (x / 3.75L) * (x / 3.75L));
  const Extended r = EvaluatePolynomial(8, I1Large, 3.75L / ax) * std::exp(ax) / std::sqrt(ax);
  return x < 0 ? -r : r;
}

Extended BesselK0(Extended x) {
  if (!(x > 0)) return IntegerOrderOutOfRange(bsK0);
  if (x <= 2) return -std::log(x / 2) * FirstKindSeries(x, 0, true) + EvaluatePolynomial(6, K0Small, (x / 2) * (x / 2));
  if (x > KCutoff) return 0;
  return EvaluatePolynomial(6, K0Large, 2 / x) * std::exp(-x) / std::sqrt(x);
}

Extended BesselK1(Extended x) {
  if (!(x > 0)) return IntegerOrderOutOfRange(bsK1);
  if (x <= 2)
    return (x * std::log(x / 2) * FirstKindSeries(x, 1, true) + EvaluatePolynomial(6, K1Small, (x / 2) * (x / 2))) / x;
  if (x > KCutoff) return 0;
  return EvaluatePolynomial(6, K1Large, 2 / x) * std::exp(-x) / std::sqrt(x);
}

// ---- Real orders -----------------------------------------------------------------------

void BesselJY(Extended& J, Extended& Y, Extended& JP, Extended& YP, Extended Order, Extended x) {
  const TPair r = JYPair(Order, x, true);
  J = r.First;
  Y = r.Second;
  JP = r.FirstP;
  YP = r.SecondP;
}

void BesselIK(Extended& I, Extended& K, Extended& IP, Extended& KP, Extended Order, Extended x) {
  const TPair r = IKPair(Order, x, true, true);
  I = r.First;
  K = r.Second;
  IP = r.FirstP;
  KP = r.SecondP;
}

Extended ChebyshevEvaluate(const Extended* Coefficients, int Count, Extended t, Extended a, Extended b) {
  if (!(t >= a && t <= b)) {
    Run.ErrorCode = msgFunctionNotEvaluable;
    SetMessageParam(1, "Bessel");
    SetMessageParam(2, FormatNumber(t, Settings.MessageNumberFormat));
    return 0;
  }
  // Clenshaw's recurrence.
  const Extended y = (2 * t - a - b) / (b - a), y2 = 2 * y;
  Extended d = 0, dd = 0;
  for (int j = Count - 1; j >= 1; --j) {
    const Extended saved = d;
    d = y2 * d - dd + Coefficients[j];
    dd = saved;
  }
  return y * d - dd + Coefficients[0] / 2;
}

bool GammaChebyshev(Extended& Gamma1, Extended& Gamma2, Extended& RecipGammaPlus,
                    Extended& RecipGammaMinus, Extended Mu) {
  if (!(std::fabs(Mu) <= 0.5L)) return false;
  // 1/Gamma(1 + mu) = sum_{k>=1} c_k mu^(k-1) = Even + mu Odd, with Even the
  // terms of odd k and Odd those of even k divided by mu.
  const Extended* c = ReciprocalGammaCoefficients;
  const Extended m2 = Mu * Mu;
  Extended even = 0, odd = 0;
  for (int k = 25; k >= 1; k -= 2) even = even * m2 + c[k];
  for (int k = 26; k >= 2; k -= 2) odd = odd * m2 + c[k];
  RecipGammaPlus = even + Mu * odd;
  RecipGammaMinus = even - Mu * odd;
  Gamma1 = -odd;
  Gamma2 = even;
  return true;
}

void ReportBesselRange(Extended Order, Extended x) {
  Run.ErrorCode = msgFunctionNotEvaluable;
  SetMessageParam(1, "Bessel");
  SetMessageParam(2, FormatNumber(Order, Settings.MessageNumberFormat) + ", " +
                         FormatNumber(x, Settings.MessageNumberFormat));
}

// ---- Entries of the evaluator --------------------------------------------------------------

Extended BesselOfIntegerOrder(int32_t SubCode, Extended x) {
  switch (SubCode) {
    case bsI0: return BesselI0(x);
    case bsI1: return BesselI1(x);
    case bsJ0: return BesselJ0(x);
    case bsJ1: return BesselJ1(x);
    case bsK0: return BesselK0(x);
    case bsK1: return BesselK1(x);
    case bsY0: return BesselY0(x);
    case bsY1: return BesselY1(x);
    default:
      Run.ErrorCode = msgSyntaxError;
      return FailedOutput;
  }
}

Extended BesselOfRealOrder(int32_t SubCode, Extended Order, Extended x) {
  if (SubCode < bsJ || SubCode > bsK) {
    Run.ErrorCode = msgSyntaxError;
    return FailedOutput;
  }
  if (Order == 0) {
    switch (SubCode) {
      case bsJ: return BesselJ0(x);
      case bsY: return BesselY0(x);
      case bsI: return BesselI0(x);
      default: return BesselK0(x);
    }
  }
  const bool firstKind = SubCode == bsJ || SubCode == bsI;
  const bool integerOrder = Order == std::floor(Order);
  if (!(x > 0)) {
    // Where the mathematics gives a real value, give it; elsewhere refuse.
    if (firstKind && x == 0 && (Order > 0 || integerOrder)) return 0;
    if (firstKind && x < 0 && integerOrder && std::isfinite(Order)) {
      const Extended r = BesselOfRealOrder(SubCode, Order, -x);
      if (Run.ErrorCode == msgFunctionNotEvaluable) ReportBesselRange(Order, x);
      if (Run.ErrorCode > 0) return FailedOutput;
      return std::fmod(Order, 2.0L) == 0 ? r : -r;
    }
    ReportBesselRange(Order, x);
    return FailedOutput;
  }
  const Extended v = std::fabs(Order);
  Extended s = 0, c = 1;
  if (Order < 0) SinCosPi(v, s, c);
  // The second member is needed for its own value or for a reflection with
  // sin(v pi) other than 0.
  const bool needSecond = !firstKind || s != 0;
  const TPair r = SubCode == bsJ || SubCode == bsY ? JYPair(v, x, needSecond)
                                                   : IKPair(v, x, SubCode == bsI, needSecond);
  if (!r.Ok) {
    ReportBesselRange(Order, x);
    return FailedOutput;
  }
  if (Order > 0) return firstKind ? r.First : r.Second;
  switch (SubCode) {
    case bsJ: return s == 0 ? c * r.First : c * r.First - s * r.Second;
    case bsY: return s * r.First + c * r.Second;
    case bsI: return s == 0 ? r.First : r.First + TwoOverPi * s * r.Second;
    default: return r.Second;
  }
}

}  // namespace kov
