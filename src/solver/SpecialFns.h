// Numerical special functions and small run-time helpers of the evaluator:
// gamma, factorial, the error functions, the checked tangent and arc
// functions, temperature conversion, the RANDOM cache, the complex-number
// kernels of complex mode, the check of logical operands, linked guesses and
// limits, and the report of a missing user routine. All values are 10-byte
// reals; failures set ErrorCode (and the message parameters) and return.
#pragma once

#include <cstdint>
#include <string>

#include "core/Globals.h"

namespace kov {

struct TEvaluation;
struct TCallRecord;
struct TEquationRec;
class TFluid;

// Help contexts of the functions that report here.
constexpr int HelpConvertTemp = 323;
constexpr int HelpLogicalOperands = 176;
constexpr int HelpFactorial = 435;

// ---- Gamma and factorial -------------------------------------------------------
// The 26 coefficients c1..c26 of the power series 1/Gamma(x) = sum c_k x^k
// (Abramowitz and Stegun 6.1.34), index 1..26; entry 0 is unused.
extern const Extended ReciprocalGammaCoefficients[27];
// Gamma(x) for x in [-1, 1] as 1 / (sum of c_k x^k).
Extended ReciprocalGammaSeries(Extended x);
// Gamma(x) for x > 1: the argument is stepped down to (0, 1] by
// Gamma(x) = (x - 1) Gamma(x - 1).
Extended GammaAbove1(Extended x);
// Gamma(x) for x < -1 (and x = 1, -1): stepped up to [-1, 0) by
// Gamma(x) = Gamma(x + 1) / x.
Extended GammaBelowMinus1(Extended x);
// Gamma(x). At a pole (0, -1, -2, ...) the result is a division by zero, so
// that the evaluator's floating-point guard reports it; beyond the extended
// range the result overflows the same way. Sets no error itself.
Extended GammaFunction(Extended x);
// n! with n = ROUND(x): 1 for n = 0, n(n-1)...1 above. A negative n has no
// factorial: ErrorCode 226 ("Factorial") with the function's help context and
// the result 0. Past the extended range the product overflows (evaluator guard).
Extended FactorialFunction(Extended x);

// ---- Error functions ------------------------------------------------------------
// erf(x): the Maclaurin series for |x| <= 4, 1 - erfc(|x|) (sign kept) above.
Extended ErfSeries(Extended x);
// erfc(x): 1 - erf(x) for -4 <= x < 2, the continued fraction of erfc for
// x >= 2 (full relative accuracy however small the result), 2 - erfc(|x|)
// for x < -4.
Extended ErfcFunction(Extended x);

// ---- Trigonometric helpers ------------------------------------------------------
// tan x (radians); InfinityValue for x exactly 1.570796326795 (the decimal
// pi/2) or pi/2 in full.
Extended TanChecked(Extended x);
// arcsin / arccos in radians; arguments beyond +-1 give the end values. The
// evaluator checks |x| <= 1 before (message 11) and converts the angle unit.
Extended ArcSinChecked(Extended x);
Extended ArcCosChecked(Extended x);

// ---- Temperature ----------------------------------------------------------------
// T converted between the scales named by two StringConstants indices (24002
// is taken off an index above 24002): "C", "F", "K" or "R" in either case. Any
// other text: ErrorCode 496 with help context 323 and the result -999.
Extended ConvertTemperature(Extended From, Extended To, Extended T);
// The same with the scale texts themselves.
Extended ConvertTemperatureScales(const std::string& From, const std::string& To, Extended T);

// ---- RANDOM ----------------------------------------------------------------------
// The run-time generator: 32-bit integer seed; reseeding with the same seed
// repeats the sequence. Seeded from the clock until a seed is given.
void SeedRandomGenerator(uint32_t Seed);
// Reseeds with ROUND(Seed) (taken modulo 2^32).
void SeedRandomGeneratorWith(Extended Seed);
// u uniform in [0, 1).
Extended RandomUniform();
// One value per key and table run: the full key is Key followed by the decimal
// TableRunNumber; a known key returns its stored value, a new one draws
// A + u (B - A) and stores it. Equation (when given) loses its solve-at-once
// flag, as its value is not a function of its variables.
Extended RandomValue(const std::string& Key, Extended A, Extended B, TEquationRec* Equation = nullptr);
// RANDOM(A, B, Seed) of one statement: Seed other than 0 and 99999 (no seed)
// reseeds first. Outside Functions and Procedures (InRoutine false) the value
// is cached under the statement's text in upper case; inside, Seed 0 does the
// same and any other seed draws a fresh value at every evaluation.
Extended RandomFunction(Extended A, Extended B, Extended Seed, TEquationRec* Equation, bool InRoutine);
// Empties the cache.
void ClearRandomValueCache();
// The same, as the Solve command and the compile driver call it.
void ClearRandomValues();
// Number of cached values (for tests and the debug window).
int RandomValueCount();

// ---- Complex kernels (complex mode) ------------------------------------------------
// Arguments come imaginary part first, as the evaluator's two stacks hold them.
// (Re1 + i Im1) (Re2 + i Im2).
void ComplexMultiply(Extended Im1, Extended Re1, Extended Im2, Extended Re2, Extended& Re, Extended& Im);
// (Re2 + i Im2) / (Re1 + i Im1): the FIRST pair is the divisor. A zero divisor
// gives -100 for both parts and ErrorCode 4.
void ComplexDivide(Extended Im1, Extended Re1, Extended Im2, Extended Re2, Extended& Re, Extended& Im);
// exp(Re) (cos Im + i sin Im).
void ComplexExp(Extended Im, Extended Re, Extended& ReOut, Extended& ImOut);
// ln|z| + i arg z with arg in (-pi, pi]. z = 0: ErrorCode 6 and both parts 0.
void ComplexLn(Extended Im, Extended Re, Extended& ReOut, Extended& ImOut);
// The principal square root.
void ComplexSqrt(Extended Im, Extended Re, Extended& ReOut, Extended& ImOut);
// sin z = (e^(iz) - e^(-iz)) / 2i and cos z = (e^(iz) + e^(-iz)) / 2.
void ComplexSin(Extended Im, Extended Re, Extended& ReOut, Extended& ImOut);
void ComplexCos(Extended Im, Extended Re, Extended& ReOut, Extended& ImOut);
// Levels the two stacks of an evaluation: the shorter one is extended with
// zeros. False (ErrorCode 267) when the imaginary stack cannot hold that many.
bool SyncImaginaryStack(TEvaluation& ev);

// ---- Small evaluator helpers -----------------------------------------------------
// AND and OR take only 0 and 1: otherwise ErrorCode 380 (help context 176)
// and false.
bool CheckLogicalOperands(int64_t A, int64_t B);
// For every unknown of CurrentProblem in the order of first use, while no error
// is set: ApplyVariableLinks.
void ApplyLinkedGuesses();
// Variable (a number of CurrentProblem) takes its linked limits, guess and,
// while the problem has no call sites, value from the variables its links name.
// String variables are skipped.
void ApplyVariableLinks(int32_t Variable);
// True while a Solve Table run is in progress and Variable is one of the
// Parametric table's columns.
bool IsParametricRunColumn(int32_t Variable);
// ErrorCode 379 with Name as %%1.
void ReportMissingRoutine(const std::string& Name);

}  // namespace kov
