// Gamma, factorial, the error functions, the checked trigonometric helpers,
// temperature conversion, the RANDOM cache, the complex kernels and the small
// evaluator helpers. Expected values come from published tables (Abramowitz
// and Stegun) or from hand calculation, never from this code.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "core/Messages.h"
#include "core/CheckedMath.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "solver/Evaluate.h"
#include "solver/SpecialFns.h"
#include "test_solver_fixture.h"

using namespace kov;

namespace {

// Calls the numeric helpers directly and compares their results with known values, without
// building or solving a problem except for the linked-guess test at the end. A helper can report
// trouble in two ways: through Run, with an error code, help context and message parameters, or
// through the floating-point exception flags, with a result that is not finite. The tests check
// which way is used as well as the value. Both kinds of state, and the cache of random values,
// outlast a single test, so the fixture clears what its tests depend on.
const Extended SqrtPi = std::sqrt(Pi);
// Inexact and underflow are left out: ordinary rounding raises the first, and a result that sinks
// to 0 is accepted here as correct.
constexpr int FaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

class SpecialFnsTest : public ::testing::Test {
 protected:
  // The exception flags are sticky, so one left over from earlier arithmetic would look like a
  // fault of the function under test. The cache is emptied because a value stored under the same
  // text and run number would be returned instead of a new draw.
  void SetUp() override {
    kov::Run.ErrorCode = 0;
    kov::Run.PendingHelpContext = 0;
    for (auto& m : kov::Run.MessageParams) m.clear();
    kov::Run.TableRunNumber = 0;
    ClearRandomValueCache();
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  void TearDown() override {
    kov::Run.ErrorCode = 0;
    kov::Run.PendingHelpContext = 0;
    kov::Run.TableRunNumber = 0;
    ClearRandomValueCache();
  }
};

// The allowed error scales with the expected value, so an expected 0 would demand an exact match.
// A NaN fails too, because every comparison with it is false. The failure text prints doubles, so
// two numbers that differ only in the last extended digits can look the same there.
void ExpectRelative(Extended expected, Extended actual, Extended tolerance, const std::string& what) {
  EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
      << what << ": expected " << static_cast<double>(expected) << " got " << static_cast<double>(actual);
}

}  // namespace

// ---- Gamma and factorial ---------------------------------------------------------------

TEST_F(SpecialFnsTest, GammaMatchesPublishedAndHandValues) {
  // The 26-term series carries 16 decimals: about 1E-16 relative, a little
  // more after many recurrence steps.
  struct Case { Extended x, expected; const char* why; } cases[] = {
      {5, 24, "4!"},
      {10, 362880, "9!"},
      {1, 1, "Gamma(1), the x = 1 branch"},
      {2, 1, "Gamma(2)"},
      {0.5L, SqrtPi, "sqrt(pi)"},
      {1.5L, SqrtPi / 2, "Gamma(1/2)/2"},
      {2.5L, 3 * SqrtPi / 4, "(3/2)(1/2) sqrt(pi)"},
      {-0.5L, -2 * SqrtPi, "Gamma(1/2)/(-1/2)"},
      {-1.5L, 4 * SqrtPi / 3, "Gamma(1/2)/((-3/2)(-1/2)) = 2.3632718"},
      {-2.5L, -8 * SqrtPi / 15, "one more step down"},
      {1.0L / 3, 2.6789385347077476337L, "A&S 6.1 Gamma(1/3)"},
      {0.25L, 3.6256099082219083119L, "A&S 6.1 Gamma(1/4)"},
      {0.1L, 9.5135076986687312858L, "A&S table 6.1 Gamma(0.1)"},
      {171, 7.257415615307998967e306L, "170!"},
  };
  // The negative cases follow from Gamma(x) = Gamma(x + 1) / x. For -2.5 that is (4 sqrt(pi) / 3)
  // / (-5/2) = -8 sqrt(pi) / 15.
  for (const Case& c : cases) ExpectRelative(c.expected, GammaFunction(c.x), 1E-14L, c.why);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // The flags were last cleared in SetUp, so this covers every case of the loop.
  EXPECT_EQ(std::fetestexcept(FaultFlags), 0);
}

TEST_F(SpecialFnsTest, GammaBranchRoutinesAgreeWithTheDispatcher) {
  ExpectRelative(24, GammaAbove1(5), 1E-15L, "GammaAbove1(5)");
  ExpectRelative(4 * SqrtPi / 3, GammaBelowMinus1(-1.5L), 1E-15L, "GammaBelowMinus1(-1.5)");
  // Despite its name the routine returns Gamma itself: sqrt(pi) is Gamma(1/2), while the
  // reciprocal would be about 0.564.
  ExpectRelative(SqrtPi, ReciprocalGammaSeries(0.5L), 1E-15L, "series at 1/2");
  // The coefficients are indexed by the power of x they multiply in the series for 1/Gamma(x),
  // starting at 1. The second one is Euler's constant.
  EXPECT_DOUBLE_EQ(static_cast<double>(ReciprocalGammaCoefficients[1]), 1.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(ReciprocalGammaCoefficients[2]), 0.5772156649015329);
}

TEST_F(SpecialFnsTest, GammaAtEveryPoleIsADivisionByZeroForTheEvaluatorGuard) {
  // Only 0 is a true zero of the series; -1, -2 ... must fail the same way
  // instead of returning a huge finite number.
  for (Extended x : {0.0L, -1.0L, -2.0L, -3.0L, -50.0L, -1E30L}) {
    // Cleared for each argument, or the flag raised at 0 would let all the later poles pass.
    std::feclearexcept(FE_ALL_EXCEPT);
    // -1E30 is a whole number and so a pole too, but much too far out to be reached by single
    // recurrence steps.
    const Extended r = GammaFunction(x);
    EXPECT_FALSE(std::isfinite(r)) << "x = " << static_cast<double>(x);
    EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO)) << "x = " << static_cast<double>(x);
  }
  EXPECT_EQ(kov::Run.ErrorCode, 0) << "gamma sets no error itself";
}

TEST_F(SpecialFnsTest, GammaOfHugeArgumentsEndsAtOnce) {
  // Overflow is reported as overflow; a huge argument must not loop for ever.
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_FALSE(std::isfinite(GammaFunction(1E10L)));
  EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
  // The overflow just provoked must be wiped out before the next call is checked for raising no
  // fault.
  std::feclearexcept(FE_ALL_EXCEPT);
  // The half is held exactly at this size, so the argument lies between two poles and is not one
  // itself.
  EXPECT_EQ(GammaFunction(-1E15L - 0.5L), 0) << "underflows to 0, no fault";
  EXPECT_EQ(std::fetestexcept(FaultFlags), 0);
}

TEST_F(SpecialFnsTest, Factorial) {
  struct Case { Extended x, expected; const char* why; } cases[] = {
      {0, 1, "0! is 1"},
      {1, 1, "1!"},
      {5, 120, "5!"},
      {20, 2432902008176640000.0L, "20!, exact in the 64-bit mantissa"},
      {25, 15511210043330985984000000.0L, "25!"},
      {4.6L, 120, "rounded to 5"},
      {2.5L, 2, "ROUND's tie to even: 2"},
      {-0.4L, 1, "rounds to 0"},
  };
  // The argument is rounded before its sign is judged, which is why -0.4 gives 0! = 1 and no
  // error. The tolerance leaves room for only a few units in the last place of a 64-bit mantissa.
  for (const Case& c : cases) ExpectRelative(c.expected, FactorialFunction(c.x), 1E-18L, c.why);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(SpecialFnsTest, FactorialOfANegativeNumberIsAnError) {
  // The error is reported through Run and the return value is a plain 0, so a caller has to look
  // at ErrorCode to tell it from a result.
  EXPECT_EQ(FactorialFunction(-3), 0);
  EXPECT_EQ(kov::Run.ErrorCode, msgArgumentOutOfRange);
  EXPECT_EQ(kov::Run.MessageParams[1], "Factorial");
  EXPECT_EQ(kov::Run.PendingHelpContext, HelpFactorial);
  // The function name in this text comes from message parameter 1.
  EXPECT_EQ(MessageText(kov::Run.ErrorCode),
            "The argument to the Factorial function is out of the allowable range.");
}

TEST_F(SpecialFnsTest, FactorialOfAHugeNumberOverflowsAtOnce) {
  // Multiplying up to 1E30 would never end, so the function has to stop once the product has
  // overflowed. The overflow shows only in the flag and the result; ErrorCode stays 0.
  EXPECT_FALSE(std::isfinite(FactorialFunction(1E30L)));
  EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

// ---- Error functions ---------------------------------------------------------------------

TEST_F(SpecialFnsTest, ErfMatchesPublishedValues) {
  // A&S table 7.1 and its continuation. The series is cut after a fixed
  // number of terms, which costs accuracy towards x = 4.
  struct Case { Extended x, expected, tolerance; } cases[] = {
      {0.1L, 0.1124629160182848984L, 1E-15L},
      {0.5L, 0.52049987781304653768L, 1E-15L},
      {1, 0.84270079294971486934L, 1E-14L},
      {1.5L, 0.96610514647531072707L, 1E-15L},
      {2, 0.99532226501895273416L, 1E-15L},
      {3, 0.99997790950300141456L, 1E-14L},
      {3.9L, 0.99999996520775140277L, 1E-12L},
      {4, 0.99999998458274209972L, 1E-11L},
      {5, 1 - 1.5374597944280348502E-12L, 1E-18L},
      {-0.5L, -0.52049987781304653768L, 1E-15L},
      {-5, -1 + 1.5374597944280348502E-12L, 1E-18L},
  };
  // The tolerance widens from 1E-15 at x = 2 to 1E-11 at x = 4 as the cut series loses digits. At
  // 5 it can be 1E-18 again, because there the result is 1 - erfc(5).
  for (const Case& c : cases) ExpectRelative(c.expected, ErfSeries(c.x), c.tolerance, "erf");
  EXPECT_DOUBLE_EQ(static_cast<double>(ErfSeries(0.5L)), 0.5204998778130465);
}

TEST_F(SpecialFnsTest, ErfcKeepsItsDigitsWhereItIsSmall) {
  // 1 - erf would leave a few digits at x = 4; the published values are kept
  // to 1E-14 relative all the way out.
  struct Case { Extended x, expected; } cases[] = {
      {0.5L, 0.47950012218695346232L},
      {2, 0.0046777349810472658379L},
      {3, 0.000022090496998585441373L},
      {4, 1.5417257900280018852E-8L},
      {4.1L, 6.7000276540848983727E-9L},
      {5, 1.5374597944280348502E-12L},
      {10, 2.088487583762544757E-45L},
      {-5, 1.9999999999984625402L},
      {-0.5L, 1.5204998778130465377L},
  };
  // At x = 4 a relative 1E-14 means an absolute error near 1.5E-22. Extended numbers just below 1
  // are about 5E-20 apart, so no subtraction from 1 could meet it. Negative arguments give 2 -
  // erfc(|x|), which is why -5 lands just under 2.
  for (const Case& c : cases) ExpectRelative(c.expected, ErfcFunction(c.x), 1E-14L, "erfc");
}

TEST_F(SpecialFnsTest, ErfIdentitiesAndExtremeArguments) {
  // These compare exactly, so both sides must come from the same calculation and not merely from
  // two good approximations.
  EXPECT_EQ(ErfSeries(5), 1 - ErfcFunction(5));
  EXPECT_EQ(ErfcFunction(-5), 2 - ErfcFunction(5));
  EXPECT_EQ(ErfSeries(0), 0);
  // The infinity value is a finite extended number: no fault may come of it.
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(ErfSeries(InfinityValue), 1);
  EXPECT_EQ(ErfSeries(-InfinityValue), -1);
  EXPECT_EQ(ErfcFunction(InfinityValue), 0);
  EXPECT_EQ(ErfcFunction(-InfinityValue), 2);
  // erfc(200) is of the order of exp(-40000), about 1E-17372, far below the smallest extended
  // number, so 0 is the right answer.
  EXPECT_EQ(ErfcFunction(200), 0);
  EXPECT_EQ(std::fetestexcept(FaultFlags), 0);
}

// ---- Trigonometric helpers ---------------------------------------------------------------

TEST_F(SpecialFnsTest, TanArcSinArcCos) {
  // The stored Pi / 2 is rounded, so a plain tangent would give some huge finite number. The
  // helper returns the agreed infinity value instead.
  EXPECT_EQ(TanChecked(Pi / 2), InfinityValue);
  ExpectRelative(0.5463024898437905132L, TanChecked(0.5L), 1E-17L, "tan 0.5");
  ExpectRelative(1, TanChecked(Pi / 4), 1E-17L, "tan pi/4");
  ExpectRelative(Pi / 6, ArcSinChecked(0.5L), 1E-17L, "arcsin 1/2");
  ExpectRelative(-Pi / 6, ArcSinChecked(-0.5L), 1E-17L, "arcsin -1/2");
  EXPECT_EQ(ArcSinChecked(1), Pi / 2);
  // Arguments beyond 1 are treated as 1 and do not become a NaN; the arccosine below does the same
  // and gives 0 for 1.5.
  EXPECT_EQ(ArcSinChecked(2), Pi / 2);
  EXPECT_EQ(ArcSinChecked(-1), -Pi / 2);
  ExpectRelative(Pi / 3, ArcCosChecked(0.5L), 1E-17L, "arccos 1/2");
  ExpectRelative(2 * Pi / 3, ArcCosChecked(-0.5L), 1E-12L, "arccos -1/2");
  EXPECT_EQ(ArcCosChecked(1), 0);
  EXPECT_EQ(ArcCosChecked(1.5L), 0);
  EXPECT_EQ(ArcCosChecked(-1), kov::Pi);
}

// ---- Temperature -------------------------------------------------------------------------

TEST_F(SpecialFnsTest, ConvertTemperatureByStringIndex) {
  // Builds the argument as a string constant arrives in an equation: the string's index in the
  // list plus 24002.
  auto scale = [](const char* s) { return static_cast<Extended>(24002 + AddStringConstant(s)); };
  struct Case { const char* from; const char* to; Extended t, expected; } cases[] = {
      {"F", "C", 212, 100},   {"r", "k", 540, 300},   {"C", "F", -40, -40},
      {"C", "K", 0, 273.15L}, {"K", "R", 0, 0},       {"f", "R", 32, 491.67L},
      {"K", "C", 0, -273.15L}, {"R", "F", 491.67L, 32},
  };
  // The mixed-case pairs show that the case of the letter does not matter. For r to k, 540 * 5 / 9
  // = 300.
  for (const Case& c : cases) {
    const Extended r = ConvertTemperature(scale(c.from), scale(c.to), c.t);
    // An absolute tolerance is used because a relative one would allow no error at all where 0 is
    // expected.
    EXPECT_NEAR(static_cast<double>(r), static_cast<double>(c.expected), 1E-12)
        << c.from << " -> " << c.to << " of " << static_cast<double>(c.t);
  }
  // A string variable's value is the plain index, without the 24002 offset.
  EXPECT_NEAR(static_cast<double>(ConvertTemperature(AddStringConstant("F"), AddStringConstant("C"), 32)), 0,
              1E-12);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(SpecialFnsTest, ConvertTemperatureRefusesOtherScales) {
  for (const char* bad : {"X", "", "CC", "deg"}) {
    // Reset for each string, so that every one of them has to raise the error by itself.
    kov::Run.ErrorCode = 0;
    kov::Run.PendingHelpContext = 0;
    EXPECT_EQ(ConvertTemperature(24002 + AddStringConstant(bad), 24002 + AddStringConstant("C"), 1), -999)
        << bad;
    EXPECT_EQ(kov::Run.ErrorCode, msgBadTemperatureUnit) << bad;
    EXPECT_EQ(kov::Run.PendingHelpContext, HelpConvertTemp);
  }
  kov::Run.ErrorCode = 0;
  // Here the first scale is good and the second is an index with no string behind it. It has to be
  // refused like a wrong letter and not looked up.
  EXPECT_EQ(ConvertTemperature(24002 + AddStringConstant("C"), 1E9L, 1), -999) << "index out of the list";
  EXPECT_EQ(kov::Run.ErrorCode, msgBadTemperatureUnit);
  EXPECT_EQ(MessageText(msgBadTemperatureUnit),
            "The first two arguments to the ConvertTemp function must be C, F, K, or R.");
}

// ---- RANDOM --------------------------------------------------------------------------------

TEST_F(SpecialFnsTest, RandomValueKeepsOneValuePerStatementAndTableRun) {
  const Extended a = RandomValue("X=RANDOM(0,1)", 0, 1);
  const Extended b = RandomValue("Y=RANDOM(0,1)", 0, 1);
  EXPECT_NE(a, b) << "two statements draw two values";
  // The statement text is the key, so the second call finds the stored value and adds no entry;
  // the count below is 2 after three calls.
  EXPECT_EQ(RandomValue("X=RANDOM(0,1)", 0, 1), a) << "re-solving repeats the value";
  EXPECT_EQ(RandomValueCount(), 2);
  // The run number belongs to the key as well. The value of the earlier run stays in the cache,
  // which brings the count to 3.
  kov::Run.TableRunNumber = 2;
  const Extended c = RandomValue("X=RANDOM(0,1)", 0, 1);
  EXPECT_NE(c, a) << "a new table run draws anew";
  EXPECT_EQ(RandomValueCount(), 3);
  // The workspace reset empties the cache through its hook.
  ClearRandomValues();
  EXPECT_EQ(RandomValueCount(), 0);
}

TEST_F(SpecialFnsTest, RandomValuesLieInTheirRange) {
  for (int i = 0; i < 2000; ++i) {
    const Extended u = RandomUniform();
    ASSERT_GE(u, 0);
    ASSERT_LT(u, 1);
    // A new key each time forces a new draw; with a fixed key the loop would test one cached
    // number 2000 times. The upper end of the range is excluded.
    const Extended r = RandomValue("K" + std::to_string(i), 5, 7);
    ASSERT_GE(r, 5);
    ASSERT_LT(r, 7);
  }
}

TEST_F(SpecialFnsTest, ReseedingRepeatsTheSequence) {
  SeedRandomGeneratorWith(17.4L);  // rounds to 17
  std::vector<Extended> first;
  // RandomUniform takes no key, so these are successive draws from the generator and not cached
  // values.
  for (int i = 0; i < 5; ++i) first.push_back(RandomUniform());
  SeedRandomGenerator(17);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(RandomUniform(), first[i]);
  // Neither value is a usual seed, one being negative and the other too large for an integer. The
  // draw afterwards must still be below 1.
  SeedRandomGeneratorWith(-3);  // any value gives a valid seed
  SeedRandomGeneratorWith(1E30L);
  EXPECT_LT(RandomUniform(), 1);
}

TEST_F(SpecialFnsTest, RandomFunctionInStatementsAndRoutines) {
  TEquationRec e;
  e.Text = "x = random(0, 10)";
  e.SolveAtOnce = 1;
  // The arguments are the two ends of the range, the seed, the statement, and whether the call is
  // made inside a routine.
  const Extended v = RandomFunction(0, 10, 99999, &e, false);
  EXPECT_EQ(e.SolveAtOnce, 0) << "a random statement is not a function of its variables";
  EXPECT_EQ(RandomFunction(0, 10, 99999, &e, false), v) << "cached under the statement";
  EXPECT_EQ(RandomValue("X = RANDOM(0, 10)", 0, 10), v) << "the key is the upper-case text";
  // A seed reseeds first: the same seed gives the same draw.
  ClearRandomValueCache();
  // The cache is emptied before both draws. Without that the second call would return the stored
  // value, and the match would say nothing about the seed.
  const Extended s1 = RandomFunction(0, 1, 42, &e, false);
  ClearRandomValueCache();
  EXPECT_EQ(RandomFunction(0, 1, 42, &e, false), s1);
  // Inside a routine, seed 0 caches and any other seed draws at every call.
  TEquationRec r;
  r.Text = "y := random(0, 1)";
  const Extended cached = RandomFunction(0, 1, 0, &r, true);
  EXPECT_EQ(RandomFunction(0, 1, 0, &r, true), cached);
  std::set<Extended> draws;
  // The same 99999 that was cached for a statement above draws at every call inside a routine. A
  // set drops duplicates, so a size of 10 means ten different values.
  for (int i = 0; i < 10; ++i) draws.insert(RandomFunction(0, 1, 99999, &r, true));
  EXPECT_EQ(draws.size(), 10u);
  // Two routine statements starting with the same letter keep their own values.
  TEquationRec r2;
  r2.Text = "yy := random(0, 1)";
  EXPECT_NE(RandomFunction(0, 1, 0, &r2, true), cached);
}

// ---- Complex kernels --------------------------------------------------------------------------

TEST_F(SpecialFnsTest, ComplexArithmetic) {
  Extended re, im;
  // Each number is passed with its imaginary part first, while the results come back real part
  // first. Here re = 1*3 - 2*4 = -5 and im = 1*4 + 2*3 = 10.
  ComplexMultiply(2, 1, 4, 3, re, im);  // (1 + 2i)(3 + 4i)
  EXPECT_EQ(re, -5);
  EXPECT_EQ(im, 10);
  // Undoes the product above: (-5 + 10i)(1 - 2i) / 5 = (15 + 20i) / 5 = 3 + 4i.
  ComplexDivide(2, 1, 10, -5, re, im);  // (-5 + 10i) / (1 + 2i), divisor first
  EXPECT_NEAR(static_cast<double>(re), 3, 1E-15);
  EXPECT_NEAR(static_cast<double>(im), 4, 1E-15);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // A zero divisor sets the error and still fills both outputs, with -100, so the caller never
  // reads unset numbers.
  ComplexDivide(0, 0, 1, 1, re, im);
  EXPECT_EQ(kov::Run.ErrorCode, msgDivisionByZero);
  EXPECT_EQ(re, -100);
  EXPECT_EQ(im, -100);
}

TEST_F(SpecialFnsTest, ComplexElementaryFunctions) {
  Extended re, im;
  ComplexExp(Pi, 0, re, im);  // e^(i pi)
  EXPECT_NEAR(static_cast<double>(re), -1, 1E-18);
  EXPECT_NEAR(static_cast<double>(im), 0, 1E-18);
  ComplexLn(0, -1, re, im);  // ln(-1) = i pi, the angle taken in (-pi, pi]
  EXPECT_NEAR(static_cast<double>(re), 0, 1E-18);
  EXPECT_NEAR(static_cast<double>(im), static_cast<double>(Pi), 1E-15);
  // The standard two-argument arctangent gives -pi for a negative zero, so the sign of the zero
  // must be dropped for the angle to stay in its range.
  ComplexLn(-0.0L, -1, re, im);  // -1 - 0i: still +pi
  EXPECT_GT(im, 0);
  ComplexLn(0, 1E-20L, re, im);  // a tiny magnitude still has its logarithm
  ExpectRelative(-46.05170185988091368L, re, 1E-17L, "ln 1E-20 = -20 ln 10");
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // Of the two roots of -4, 2i and -2i, the one with the positive imaginary part is returned.
  ComplexSqrt(0, -4, re, im);
  EXPECT_NEAR(static_cast<double>(re), 0, 1E-18);
  EXPECT_NEAR(static_cast<double>(im), 2, 1E-18);
  ComplexSqrt(4, 3, re, im);  // sqrt(3 + 4i) = 2 + i
  EXPECT_NEAR(static_cast<double>(re), 2, 1E-17);
  EXPECT_NEAR(static_cast<double>(im), 1, 1E-17);
  // sin(1 + i) = sin 1 cosh 1 + i cos 1 sinh 1; cos(1 + i) = cos 1 cosh 1 - i sin 1 sinh 1.
  ComplexSin(1, 1, re, im);
  ExpectRelative(1.298457581415977294826L, re, 1E-17L, "Re sin(1+i)");
  ExpectRelative(0.634963914784736108255L, im, 1E-17L, "Im sin(1+i)");
  ComplexCos(1, 1, re, im);
  ExpectRelative(0.833730025131149048884L, re, 1E-17L, "Re cos(1+i)");
  ExpectRelative(-0.988897705762865096382L, im, 1E-17L, "Im cos(1+i)");
}

TEST_F(SpecialFnsTest, ComplexLnOfZeroIsError6) {
  // Starting from 7 shows that the function itself writes the zeros.
  Extended re = 7, im = 7;
  ComplexLn(0, 0, re, im);
  EXPECT_EQ(kov::Run.ErrorCode, msgLogOfNonPositive);
  EXPECT_EQ(re, 0);
  EXPECT_EQ(im, 0);
}

TEST_F(SpecialFnsTest, SyncImaginaryStackLevelsBothWays) {
  auto ev = std::make_unique<TEvaluation>();
  // The real stack holds three entries and the imaginary one only one. Levelling keeps entry 1 and
  // fills entries 2 and 3 with 0, since a value pushed without an imaginary part is real.
  ev->Top = 3;
  ev->Stack[1] = 1;
  ev->Stack[2] = 2;
  ev->Stack[3] = 3;
  ev->ImagTop = 1;
  ev->Imag[1] = 9;
  ev->Imag[2] = ev->Imag[3] = 5;  // stale entries must become 0
  EXPECT_TRUE(SyncImaginaryStack(*ev));
  EXPECT_EQ(ev->ImagTop, 3);
  EXPECT_EQ(ev->Imag[1], 9);
  EXPECT_EQ(ev->Imag[2], 0);
  EXPECT_EQ(ev->Imag[3], 0);
  // Now the imaginary stack is the longer one, so the real stack grows to 5 and its new entries
  // become 0.
  ev->ImagTop = 5;
  ev->Imag[4] = ev->Imag[5] = 1;
  ev->Stack[4] = ev->Stack[5] = 8;
  EXPECT_TRUE(SyncImaginaryStack(*ev));
  EXPECT_EQ(ev->Top, 5);
  EXPECT_EQ(ev->Stack[4], 0);
  EXPECT_EQ(ev->Stack[5], 0);
  // The imaginary stack is far shorter than the real one: never overrun it.
  ev->Top = ImaginaryStackSize + 10;
  ev->ImagTop = 0;
  // The size is checked before anything is written, so ImagTop is still 0 after the refusal.
  EXPECT_FALSE(SyncImaginaryStack(*ev));
  EXPECT_EQ(kov::Run.ErrorCode, msgStackOverflow);
  EXPECT_EQ(ev->ImagTop, 0);
}

// ---- Small evaluator helpers -----------------------------------------------------------------

TEST_F(SpecialFnsTest, LogicalOperandsMustBeZeroOrOne) {
  EXPECT_TRUE(CheckLogicalOperands(1, 0));
  EXPECT_TRUE(CheckLogicalOperands(0, 0));
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_FALSE(CheckLogicalOperands(2, 1));
  EXPECT_EQ(kov::Run.ErrorCode, msgLogicalOperands);
  EXPECT_EQ(kov::Run.PendingHelpContext, HelpLogicalOperands);
  kov::Run.ErrorCode = 0;
  // The second operand is checked as well, and -1 does not count as true.
  EXPECT_FALSE(CheckLogicalOperands(1, -1));
  EXPECT_EQ(kov::Run.ErrorCode, msgLogicalOperands);
}

TEST_F(SpecialFnsTest, MissingRoutineMessage) {
  // The name is put into the message text, so the user sees which routine was missing.
  ReportMissingRoutine("MyFunc");
  EXPECT_EQ(kov::Run.ErrorCode, msgRoutineNotFound);
  EXPECT_EQ(MessageText(kov::Run.ErrorCode),
            "This equation references function or procedure MyFunc which was not found.");
}

namespace {

// Stands in for the table window and reports that the columns of the table belong to variables 3
// and 5.
class ParametricColumns : public TWorkspaceServices {
 public:
  std::vector<int32_t> ParametricColumnVariables() override { return {3, 5}; }
};

// Needs the solver fixture because links are followed through the variables of a real problem,
// which SpecialFnsTest does not set up.
class LinkedGuessTest : public kovtest::SolverFixture {};

}  // namespace

TEST_F(SpecialFnsTest, ParametricRunColumnsOnlyDuringATableRun) {
  ParametricColumns columns;
  // The services keep a pointer to this local object, so it must be taken out again before the
  // test ends. The checks in between are EXPECTs, which do not leave the function early.
  SetServices(&columns);
  kov::Run.TableRunNumber = 2;
  EXPECT_TRUE(IsParametricRunColumn(3));
  EXPECT_TRUE(IsParametricRunColumn(5));
  EXPECT_FALSE(IsParametricRunColumn(4));
  // Run number 0 means that no table run is going on, and then no variable counts as a column.
  kov::Run.TableRunNumber = 0;
  EXPECT_FALSE(IsParametricRunColumn(3));
  SetServices(nullptr);
  kov::Run.TableRunNumber = 2;
  EXPECT_FALSE(IsParametricRunColumn(3)) << "no Parametric table window";
}

TEST_F(LinkedGuessTest, LinkedLimitsGuessAndValue) {
  const int lo = Var("lo", 2, false);
  const int hi = Var("hi", 8, false);
  const int g = Var("g", 5, false);
  const int x = Var("x", 1);
  const int s = Var("s$", 1);
  kov::TVariableRec* vx = P->Model.Variables[x].get();
  vx->LowerLink = static_cast<int16_t>(lo);
  vx->UpperLink = static_cast<int16_t>(hi);
  vx->GuessLink = static_cast<int16_t>(g);
  kov::TVariableRec* vs = P->Model.Variables[s].get();
  vs->IsString = 1;
  vs->GuessLink = static_cast<int16_t>(g);
  P->Model.CallSiteCount = 0;
  // Works through all the variables: x takes its limits 2 and 8 and its guess 5 from the values of
  // lo, hi and g.
  kov::ApplyLinkedGuesses();
  EXPECT_EQ(vx->Lower, 2);
  EXPECT_EQ(vx->Upper, 8);
  EXPECT_EQ(vx->Guess, 5);
  EXPECT_EQ(vx->Value, 5) << "no call sites: the value follows the guess";
  EXPECT_EQ(vs->Guess, 1) << "string variables are skipped";
  // With call sites only the guess follows.
  P->Model.Variables[g]->Value = 6;
  // Set back to 1, so that a value wrongly copied from the new guess of 6 would show.
  vx->Value = 1;
  P->Model.CallSiteCount = 1;
  kov::ApplyVariableLinks(x);
  EXPECT_EQ(vx->Guess, 6);
  EXPECT_EQ(vx->Value, 1);
  // A link past the variable count is ignored rather than followed.
  vx->LowerLink = 999;
  // Index 999 lies far past the five variables here. Lower keeps the 2 it had, and no error is
  // raised.
  kov::ApplyVariableLinks(x);
  EXPECT_EQ(vx->Lower, 2);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}
