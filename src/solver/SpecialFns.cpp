// Special functions and small run-time helpers of the evaluator.
#include "solver/SpecialFns.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <unordered_map>

#include "core/CheckedMath.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "solver/Evaluate.h"
#include "solver/SolveState.h"
#include "tables/ParametricColumns.h"

namespace kov {

// ---- Gamma and factorial -------------------------------------------------------

// Abramowitz and Stegun 6.1.34, as printed (16 decimals).
const Extended ReciprocalGammaCoefficients[27] = {
    0.0L,
    1.0000000000000000L,  0.5772156649015329L,  -0.6558780715202538L, -0.0420026350340952L,
    0.1665386113822915L,  -0.0421977345555443L, -0.0096219715278770L, 0.0072189432466630L,
    -0.0011651675918591L, -0.0002152416741149L, 0.0001280502823882L,  -0.0000201348547807L,
    -0.0000012504934821L, 0.0000011330272320L,  -0.0000002056338417L, 0.0000000061160950L,
    0.0000000050020075L,  -0.0000000011812746L, 0.0000000001043427L,  0.0000000000077823L,
    -0.0000000000036968L, 0.0000000000005100L,  -0.0000000000000206L, -0.0000000000000054L,
    0.0000000000000014L,  0.0000000000000001L};

namespace {

// The result at a pole: a genuine division by zero, so that the evaluator's
// floating-point guard reports it as such.
Extended PoleResult() {
  volatile Extended zero = 0;
  return 1.0L / zero;
}

bool IsNonPositiveInteger(Extended x) { return x <= 0 && x == std::floor(x); }

}  // namespace

Extended ReciprocalGammaSeries(Extended x) {
  // sum_{k=1}^{26} c_k x^k = x (c1 + x (c2 + ... + x c26)).
  Extended s = ReciprocalGammaCoefficients[26];
  for (int k = 25; k >= 1; --k) s = s * x + ReciprocalGammaCoefficients[k];
  return 1.0L / (s * x);
}

Extended GammaAbove1(Extended x) {
  Extended a = 1;
  // Once the product overflows there is nothing left to learn; stopping there
  // also keeps a huge argument from looping for ever.
  while (x > 1 && std::isfinite(a)) {
    x -= 1;
    a *= x;
  }
  if (!std::isfinite(a)) return a;
  return a * ReciprocalGammaSeries(x);
}

Extended GammaBelowMinus1(Extended x) {
  Extended a = 1;
  // A product that has underflowed to 0 stays 0.
  while (x < -1 && a != 0) {
    x += 1;
    a /= (x - 1);
  }
  if (a == 0) return a;
  return a * ReciprocalGammaSeries(x);
}

Extended GammaFunction(Extended x) {
  // The series vanishes at the poles only approximately; report them exactly.
  if (IsNonPositiveInteger(x)) return PoleResult();
  if (std::fabs(x) < 1) return ReciprocalGammaSeries(x);
  if (x > 1) return GammaAbove1(x);
  return GammaBelowMinus1(x);
}

Extended FactorialFunction(Extended x) {
  const Extended n = RoundValue(x);
  if (n < 0) {
    Run.ErrorCode = msgArgumentOutOfRange;
    SetMessageParam(1, "Factorial");
    Run.PendingHelpContext = HelpFactorial;
    return 0;
  }
  Extended a = 1;
  for (Extended k = 2; k <= n && std::isfinite(a); k += 1) a *= k;
  return a;
}

// ---- Error functions ------------------------------------------------------------

namespace {
constexpr Extended TwoOverSqrtPi = 1.128379167095512573896158903121545172L;
constexpr Extended SqrtPi = 1.772453850905516027298167483341145183L;
// From here on erfc comes from its continued fraction: 1 - erf would lose the
// digits of the small result to cancellation, and the asymptotic series is
// only good to about 1E-7 just above x = 4.
constexpr Extended ErfcFractionFrom = 2;
constexpr Extended ErfcUnderflow = 107;
}  // namespace

Extended ErfSeries(Extended x) {
  const Extended ax = std::fabs(x);
  // Where erfc has its continued fraction, 1 - erfc is exact to rounding; the
  // series there sums terms up to e^(x^2) times the result and loses digits.
  if (ax >= ErfcFractionFrom) {
    const Extended r = 1 - ErfcFunction(ax);
    return x < 0 ? -r : r;
  }
  const long terms = ax < 1 ? 15 : RoundHalfAwayToLong(15 * (ax - 1) + 15);
  const Extended x2 = x * x;
  Extended power = x;  // (-1)^n x^(2n+1) / n!
  Extended sum = x;
  for (long n = 1; n <= terms; ++n) {
    power = -power * x2 / n;
    sum += power / (2 * n + 1);
  }
  return TwoOverSqrtPi * sum;
}

Extended ErfcFunction(Extended x) {
  if (x < -4) return 2 - ErfcFunction(-x);
  if (x < ErfcFractionFrom) return 1 - ErfSeries(x);
  // Below the smallest extended value from here on (and x^2 would overflow
  // for huge x, such as the infinity value).
  if (x > ErfcUnderflow) return 0;
  // erfc x = e^(-x^2) / sqrt(pi) * 1/(x + (1/2)/(x + 1/(x + (3/2)/(x + ...)))),
  // partial numerators k/2 (Abramowitz and Stegun 7.1.14), modified Lentz.
  constexpr Extended tiny = 1E-300L;
  Extended f = x, c = x, d = 0;
  for (int k = 1; k <= 5000; ++k) {
    const Extended a = k / 2.0L;
    d = x + a * d;
    if (d == 0) d = tiny;
    c = x + a / c;
    if (c == 0) c = tiny;
    d = 1 / d;
    const Extended delta = c * d;
    f *= delta;
    if (std::fabs(delta - 1) < 1E-19L) break;
  }
  return std::exp(-x * x) / (SqrtPi * f);
}

// ---- Trigonometric helpers ------------------------------------------------------

namespace {
}  // namespace

Extended TanChecked(Extended x) {
  // Infinite at the decimal pi/2, where tan(pi/2) lands with PI the decimal
  // 3.14159265359, and at pi/2 in full, where 90 degrees lands through the
  // degree factor.
  if (x == DecimalPi / 2 || x == (Pi / 2)) return InfinityValue;
  return std::sin(x) / std::cos(x);
}

Extended ArcSinChecked(Extended x) {
  if (x >= 1) return (Pi / 2);
  if (x <= -1) return -(Pi / 2);
  return std::atan(x / std::sqrt(1 - x * x));
}

Extended ArcCosChecked(Extended x) {
  if (x >= 1) return 0;
  if (x <= -1) return Pi;
  return (Pi / 2) - std::atan(x / std::sqrt(1 - x * x));
}

// ---- Temperature ----------------------------------------------------------------

namespace {

// 1 C, 2 F, 3 K, 4 R; 0 for anything else.
int TemperatureScale(const std::string& text) {
  if (text.size() != 1) return 0;
  static constexpr std::string_view letters = "CFKR";
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  const size_t p = letters.find(c);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

std::string ScaleText(Extended index) {
  if (!(index > 0 && index < 1E9L)) return std::string();
  long long i = RoundHalfAwayToLong(index);
  if (i > 24002) i -= 24002;
  if (i < 1 || i > Workspace.StringConstants.Count()) return std::string();
  return GetStringConstant(static_cast<int>(i));
}

}  // namespace

Extended ConvertTemperature(Extended From, Extended To, Extended T) {
  return ConvertTemperatureScales(ScaleText(From), ScaleText(To), T);
}

Extended ConvertTemperatureScales(const std::string& From, const std::string& To, Extended T) {
  const int from = TemperatureScale(From), to = TemperatureScale(To);
  if (from == 0 || to == 0) {
    Run.ErrorCode = msgBadTemperatureUnit;
    Run.PendingHelpContext = HelpConvertTemp;
    return FailedOutput;
  }
  Extended k = T;
  switch (from) {
    case 1: k = T + 273.15L; break;
    case 2: k = (T - 32) / 1.8L + 273.15L; break;
    case 3: k = T; break;
    case 4: k = T / 1.8L; break;
  }
  switch (to) {
    case 1: return k - 273.15L;
    case 2: return (k - 273.15L) * 1.8L + 32;
    case 3: return k;
    default: return k * 1.8L;
  }
}

// ---- RANDOM ----------------------------------------------------------------------

namespace {

std::mt19937& RandomGenerator() { return Solving.RandomEngine; }

// Key (statement text and table run) -> value.
std::unordered_map<std::string, Extended>& RandomValueCache() { return Solving.RandomValues; }

constexpr Extended NoSeed = 99999;

}  // namespace

void SeedRandomGenerator(uint32_t Seed) { RandomGenerator().seed(Seed); }

void SeedRandomGeneratorWith(Extended Seed) {
  Extended r = RoundValue(Seed);
  if (!std::isfinite(r)) r = 0;
  r = std::fmod(r, 4294967296.0L);
  if (r < 0) r += 4294967296.0L;
  SeedRandomGenerator(static_cast<uint32_t>(r));
}

Extended RandomUniform() {
  // 64 random bits scaled by 2^-64: exact in the 64-bit mantissa, never 1.
  const uint64_t hi = RandomGenerator()(), lo = RandomGenerator()();
  return std::ldexp(static_cast<Extended>((hi << 32) | lo), -64);
}

Extended RandomValue(const std::string& Key, Extended A, Extended B, TEquationRec* Equation) {
  if (Equation) Equation->SolveAtOnce = 0;
  const std::string key = Key + std::to_string(Run.TableRunNumber);
  auto& cache = RandomValueCache();
  const auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  const Extended value = A + RandomUniform() * (B - A);
  cache.emplace(key, value);
  return value;
}

Extended RandomFunction(Extended A, Extended B, Extended Seed, TEquationRec* Equation, bool InRoutine) {
  const bool seeded = Seed != 0 && Seed != NoSeed;
  if (seeded) SeedRandomGeneratorWith(Seed);
  if (InRoutine && Seed != 0) return A + RandomUniform() * (B - A);
  const std::string text = Equation ? UpperCase1252(Equation->Text) : std::string();
  return RandomValue(text, A, B, Equation);
}

void ClearRandomValueCache() { RandomValueCache().clear(); }

void ClearRandomValues() { ClearRandomValueCache(); }

int RandomValueCount() { return static_cast<int>(RandomValueCache().size()); }

// ---- Complex kernels -------------------------------------------------------------

void ComplexMultiply(Extended Im1, Extended Re1, Extended Im2, Extended Re2, Extended& Re, Extended& Im) {
  const Extended re = Re1 * Re2 - Im1 * Im2;
  const Extended im = Re1 * Im2 + Im1 * Re2;
  Re = re;
  Im = im;
}

void ComplexDivide(Extended Im1, Extended Re1, Extended Im2, Extended Re2, Extended& Re, Extended& Im) {
  const Extended d = Re1 * Re1 + Im1 * Im1;
  if (d == 0) {
    Run.ErrorCode = msgDivisionByZero;
    Re = Im = -100;
    return;
  }
  const Extended re = (Re2 * Re1 + Im2 * Im1) / d;
  const Extended im = (Im2 * Re1 - Re2 * Im1) / d;
  Re = re;
  Im = im;
}

void ComplexExp(Extended Im, Extended Re, Extended& ReOut, Extended& ImOut) {
  const Extended m = std::exp(Re);
  const Extended re = m * std::cos(Im), im = m * std::sin(Im);
  ReOut = re;
  ImOut = im;
}

void ComplexLn(Extended Im, Extended Re, Extended& ReOut, Extended& ImOut) {
  Extended magnitude, angle;
  CartesianToPolar(magnitude, angle, Re, Im);
  if (!(magnitude > 0)) {
    Run.ErrorCode = msgLogOfNonPositive;
    ReOut = ImOut = 0;
    return;
  }
  ReOut = std::log(magnitude);
  ImOut = angle;
}

void ComplexSqrt(Extended Im, Extended Re, Extended& ReOut, Extended& ImOut) {
  Extended magnitude, angle;
  CartesianToPolar(magnitude, angle, Re, Im);
  const Extended r = std::sqrt(magnitude);
  const Extended re = r * std::cos(angle / 2), im = r * std::sin(angle / 2);
  ReOut = re;
  ImOut = im;
}

namespace {

// e^(iz) and e^(-iz) for z = Re + i Im.
void ExpOfIz(Extended Im, Extended Re, Extended& pr, Extended& pi, Extended& mr, Extended& mi) {
  ComplexExp(Re, -Im, pr, pi);   // iz = -Im + i Re
  ComplexExp(-Re, Im, mr, mi);   // -iz = Im - i Re
}

}  // namespace

void ComplexSin(Extended Im, Extended Re, Extended& ReOut, Extended& ImOut) {
  Extended pr, pi, mr, mi;
  ExpOfIz(Im, Re, pr, pi, mr, mi);
  // (a + ib) / 2i = (b - ia) / 2 with a + ib = e^(iz) - e^(-iz).
  const Extended a = pr - mr, b = pi - mi;
  ReOut = b / 2;
  ImOut = -a / 2;
}

void ComplexCos(Extended Im, Extended Re, Extended& ReOut, Extended& ImOut) {
  Extended pr, pi, mr, mi;
  ExpOfIz(Im, Re, pr, pi, mr, mi);
  ReOut = (pr + mr) / 2;
  ImOut = (pi + mi) / 2;
}

bool SyncImaginaryStack(TEvaluation& ev) {
  if (ev.ImagTop < ev.Top && ev.Top > ImaginaryStackSize) {
    Run.ErrorCode = msgStackOverflow;
    return false;
  }
  while (ev.ImagTop < ev.Top) ev.Imag[++ev.ImagTop] = 0;
  while (ev.Top < ev.ImagTop) ev.Stack[++ev.Top] = 0;
  return true;
}

// ---- Small evaluator helpers -----------------------------------------------------

bool CheckLogicalOperands(int64_t A, int64_t B) {
  if ((A == 0 || A == 1) && (B == 0 || B == 1)) return true;
  Run.ErrorCode = msgLogicalOperands;
  Run.PendingHelpContext = HelpLogicalOperands;
  return false;
}

void ApplyLinkedGuesses() {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return;
  const int count = std::min<int>(p->Work.UnknownCount, static_cast<int>(p->Work.UnknownList.size()) - 1);
  for (int k = 1; k <= count && Run.ErrorCode == 0; ++k) ApplyVariableLinks(p->Work.UnknownList[k]);
}

void ApplyVariableLinks(int32_t Variable) {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return;
  TVariableRec* v = p->Var(Variable);
  if (!v || v->IsString) return;
  if (v->LowerLink > 0)
    if (const TVariableRec* l = p->Var(v->LowerLink)) v->Lower = l->Value;
  if (v->UpperLink > 0)
    if (const TVariableRec* u = p->Var(v->UpperLink)) v->Upper = u->Value;
  if (v->GuessLink > 0)
    if (const TVariableRec* g = p->Var(v->GuessLink)) {
      v->Guess = g->Value;
      if (p->Model.CallSiteCount == 0) v->Value = g->Value;
    }
}

bool IsParametricRunColumn(int32_t Variable) {
  if (Run.TableRunNumber <= 0) return false;
  const std::vector<int32_t> columns = ParametricColumnVariables();
  return std::find(columns.begin(), columns.end(), Variable) != columns.end();
}

void ReportMissingRoutine(const std::string& Name) {
  Run.ErrorCode = msgRoutineNotFound;
  SetMessageParam(1, Name);
}

}  // namespace kov
