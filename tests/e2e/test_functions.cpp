// End to end: built-in function calls in equations, compiled and solved
// through the batch entry that kovsolve uses. Expected values are worked out
// by hand or taken from published tables (trigonometric values, temperature
// scale definitions, factorials).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "app/BatchSolve.h"
#include "core/ProgramState.h"
#include "e2e/E2eSupport.h"
#include "core/Warnings.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "solver/SpecialFns.h"
#include "units/UnitsList.h"

using namespace kov;

namespace {

// Solves Text; AngleUnit 0 degrees, 1 radians.
TBatchResult SolveText(const std::string& text, int angleUnit = 0) {
  // Every call starts the engine and loads the units database again, so tests can call this any
  // number of times and in any order without a fixture.
  StartBatchEngine(FindDataFolder(""));
  LoadUnitsDatabase(Program.ProgramDir);
  // The workspace reset of a solve takes the stored unit system.
  Settings.DefaultUnitSystem.AngleUnit = static_cast<uint8_t>(angleUnit);
  // The angle unit lives in two places: the stored setting and the radians factor worked out from
  // it. Both must change together, here before the solve and again after it, or angles would be
  // converted by a factor that doesn't match the setting.
  SetRadiansPerAngleUnit(Settings.DefaultUnitSystem);
  TBatchResult r = SolveEquationsText(text, false);
  // Back to degrees once the result is held in r, so a radian case leaves nothing behind for the
  // next call. The current unit system is put back as well, because the solve has replaced it with
  // the stored one.
  Settings.DefaultUnitSystem.AngleUnit = 0;
  SetRadiansPerAngleUnit(Settings.DefaultUnitSystem);
  Settings.UnitSystem = Settings.DefaultUnitSystem;
  return r;
}

// One row of a value table. The text is only the right-hand side, since CheckValues puts "x = " in
// front of it; the reason is printed only when the comparison fails.
struct TCase {
  const char* text;
  double expected;
  const char* why;
};

// Solves each row on its own, so one row can't influence another. A failed ASSERT returns from
// this helper alone: the remaining rows are skipped, but the calling test carries on after the
// call.
void CheckValues(const TCase* cases, size_t count, int angleUnit) {
  for (size_t k = 0; k < count; ++k) {
    const TCase& c = cases[k];
    const TBatchResult r = SolveText(std::string("x = ") + c.text, angleUnit);
    ASSERT_EQ(r.ExitCode, 0) << c.text << ": " << r.ErrorOutput;
    const auto v = kovtest::OutputValues(r.Output);
    // Checked before v.at("x"), which would throw on a missing name and hide which row failed.
    ASSERT_TRUE(v.count("x")) << c.text;
    // Read as long double and narrowed only for the comparison, because EXPECT_NEAR works in
    // double.
    const long double got = std::stold(v.at("x"));
    // The tolerance is absolute near zero and relative for large values: 1e-12 for an expected 0,
    // about 1e-9 for 1000. It is tight enough for the log10(1000) row, where an exact 3 would be
    // off by about 9E-9 against an allowed 4E-12 and fail.
    EXPECT_NEAR(static_cast<double>(got), c.expected, 1e-12 * (1 + std::fabs(c.expected)))
        << c.text << " (" << c.why << ")";
  }
}

TEST(FunctionsE2E, MathematicalFunctionsInDegrees) {
  // The 2*pi row can't tell the decimal pi from the full one: they differ by 4E-13 there and the
  // tolerance is about 7E-12. The next test makes that distinction.
  const TCase cases[] = {
      {"sin(30)", 0.5, "sin 30 deg = 1/2"},
      {"cos(60)", 0.5, "cos 60 deg = 1/2"},
      {"tan(45)", 1.0, "tan 45 deg = 1"},
      {"arctan(1)", 45.0, "inverse functions answer in degrees"},
      {"arcsin(0.5)", 30.0, "arcsin 1/2 = 30 deg"},
      {"arccos(0)", 90.0, "arccos 0 = 90 deg"},
      {"exp(1)", 2.718281828459045, "e"},
      {"ln(exp(2))", 2.0, "ln inverts exp"},
      {"log10(1000)", 6.907755278982137 / 2.3025851, "ln x over the decimal 2.3025851: 2.99999999088"},
      {"sqrt(2)", 1.4142135623730951, "root 2"},
      {"abs(-3.5)", 3.5, "absolute value"},
      {"sinh(1)", 1.1752011936438014, "(e - 1/e)/2"},
      {"cosh(1)", 1.5430806348152437, "(e + 1/e)/2"},
      {"tanh(0.5)", 0.46211715726000974, "published tanh(0.5)"},
      {"arcsinh(1)", 0.881373587019543, "ln(1 + sqrt 2)"},
      {"arccosh(2)", 1.3169578969248166, "ln(2 + sqrt 3)"},
      {"arctanh(0.5)", 0.5493061443340549, "ln 3 / 2"},
      {"2*pi", 6.28318530718, "twice the decimal 3.14159265359"},
  };
  CheckValues(cases, std::size(cases), 0);
}

// PI is the decimal 3.14159265359, not pi to full precision, so a document
// gives the same digits here as where it was first solved; the difference
// from 3.14159265358979 shows which one is used (2.1E-13, not 3.2E-15).
TEST(FunctionsE2E, PiIsTheDecimalItHasAlwaysBeen) {
  // The factor 1E13 turns the tiny difference into a readable number: 2.1 for the decimal pi,
  // about 0.03 for full pi. The tolerance of 0.05 therefore accepts only the first.
  const TBatchResult r = SolveText("x = (pi - 3.14159265358979)*1E13");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(std::stod(kovtest::OutputValues(r.Output).at("x")), 2.1, 0.05);
}

TEST(FunctionsE2E, MathematicalFunctionsInRadians) {
  const TCase cases[] = {
      {"arctan(1)", 0.7853981633974483, "pi/4 in radians"},
      {"sin(pi/6)", 0.5, "pi/6 rad is 30 degrees"},
      {"cos(0)", 1.0, "cos 0"},
  };
  CheckValues(cases, std::size(cases), 1);
  // Checked apart from the table because it needs a tighter limit. Half the decimal pi is
  // 1.570796326795, about 1E-13 above the true value; CheckValues would let that pass, while 1e-15
  // demands a right angle of full precision.
  const TBatchResult r = SolveText("x = arcsin(1)", 1);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(std::stod(kovtest::OutputValues(r.Output).at("x")), 1.5707963267948966, 1e-15);
}

// tan is infinite at a right angle however the angle is written: pi/2 in
// radians (the decimal pi halved) and 90 in degrees (through the degree
// factor); just beside it the value stays finite.
TEST(FunctionsE2E, TanIsInfiniteAtARightAngle) {
  // Unlike TCase, a row holds the whole equation, with t as the unknown, and chooses its own angle
  // unit.
  struct Case {
    const char* equation;
    int angleUnit;  // 0 degrees, 1 radians
    bool infinite;
  } cases[] = {
      {"t = tan(pi/2)", 1, true},
      {"t = tan(1.570796326795)", 1, true},
      {"t = tan(90)", 0, true},
      {"t = tan(1.5707963)", 1, false},
  };
  for (const Case& c : cases) {
    // Adds the equation to the message of a failure anywhere in this pass of the loop, including
    // the ASSERT.
    SCOPED_TRACE(c.equation);
    const TBatchResult r = SolveText(c.equation, c.angleUnit);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    const std::string t = kovtest::OutputValues(r.Output).at("t");
    // The infinite value is compared as text because 1e+3999 is far outside the range of a double
    // and std::stod would throw. The finite row multiplies t by the tangent of the small remaining
    // angle, about 2.68E-8, so t near 3.7E7 gives a product of 1 and the tolerance becomes
    // relative.
    if (c.infinite) EXPECT_EQ(t, "1e+3999") << r.Output;
    else EXPECT_NEAR(std::stod(t) * std::tan(1.5707963267948966 - 1.5707963), 1, 1e-6);  // 1/tan(pi/2 - x)
  }
}

TEST(FunctionsE2E, RoundingListAndOneArgumentFunctions) {
  // Several rows work in pairs. Rounding 2.5 to 2 and 3.5 to 4 rules out both "halves up" and
  // "halves down", and mod(-7, 2) gives -1 from -7 = -3*2 - 1, where a floored remainder would
  // give 1.
  const TCase cases[] = {
      {"max(3, 7, 2)", 7, "largest of a list"},
      {"min(3, 7, -2)", -2, "smallest of a list"},
      {"average(2, 4, 9)", 5, "(2+4+9)/3"},
      {"round(2.5)", 2, "ties to even"},
      {"round(3.5)", 4, "ties to even"},
      {"trunc(-2.7)", -2, "toward zero"},
      {"floor(-2.5)", -3, "largest integer below"},
      {"ceil(2.1)", 3, "smallest integer above"},
      {"sign(0)", 1, "SIGN(0) is 1"},
      {"step(0)", 1, "STEP(0) is 1"},
      {"step(-0.1)", 0, "below 0"},
      {"factorial(5)", 120, "5!"},
      {"factorial(0)", 1, "0! = 1 by definition"},
      {"factorial(1)", 1, "1!"},
      {"mod(7, 2)", 1, "7 = 3*2 + 1"},
      {"mod(-7, 2)", -1, "the remainder keeps the sign of the dividend"},
      {"mod(0.4, 0.5)", 0.4, "a fraction"},
      {"if(1, 1, 10, 20, 30)", 20, "equal arguments choose the middle value"},
      {"if(1, 2, 10, 20, 30)", 10, "a < b"},
      {"if(3, 2, 10, 20, 30)", 30, "a > b"},
      {"rgb(255, 0, 300)", 255, "300 counts as 0"},
      {"rgb(1, 2, 3)", 1 + 512 + 3 * 65536, "r + 256 g + 65536 b"},
      {"erf(0.5)", 0.5204998778130465, "published erf(0.5)"},
      {"erfc(0.5)", 0.4795001221869535, "1 - erf(0.5)"},
      {"gamma_(5)", 24, "Gamma(5) = 4!"},
      {"bessel_j0(0)", 1, "J0(0) = 1"},
      {"besselj(0, 0)", 1, "J0(0) = 1"},
      {"UnitSystem('SI')", 1, "the factory unit system is SI"},
      {"UnitSystem('Eng')", 0, "not English"},
      {"UnitSystem('Deg')", 1, "angles in degrees"},
      {"UnitSystem('Rad')", 0, "not radians"},
  };
  // The angle unit matters here although no row takes a sine or cosine: the UnitSystem('Deg') and
  // UnitSystem('Rad') rows expect degrees.
  CheckValues(cases, std::size(cases), 0);
}

TEST(FunctionsE2E, TemperatureConversionBetweenEveryPairOfScales) {
  // 100 C = 373.15 K = 212 F = 671.67 R (the definitions of the scales).
  struct {
    const char* from;
    double value;
  } points[] = {{"C", 100}, {"K", 373.15}, {"F", 212}, {"R", 671.67}};
  // Sixteen pairs in all, including each scale to itself, which must return its argument.
  for (const auto& a : points)
    for (const auto& b : points) {
      // std::to_string writes six decimals, enough to hold these values without loss: 373.15
      // becomes 373.150000.
      const std::string text = std::string("x = ConvertTemp(") + a.from + ", " + b.from + ", " +
                               std::to_string(a.value) + ")";
      const TBatchResult r = SolveText(text);
      ASSERT_EQ(r.ExitCode, 0) << text << ": " << r.ErrorOutput;
      EXPECT_NEAR(std::stod(kovtest::OutputValues(r.Output).at("x")), b.value, 1e-9) << text;
    }
  // The freezing point: 0 C = 32 F, -40 is the same on both scales.
  const TCase cases[] = {
      {"ConvertTemp(C, F, 0)", 32, "freezing point"},
      {"ConvertTemp(F, C, -40)", -40, "-40 F = -40 C"},
      {"ConvertTemp('k', 'c', 0)", -273.15, "absolute zero; quoted and lower-case scales"},
  };
  CheckValues(cases, std::size(cases), 0);
  // X is none of the four scales, so a message number is expected in place of a value.
  const TBatchResult bad = SolveText("x = ConvertTemp(C, X, 1)");
  EXPECT_EQ(bad.MessageNumber, 496);
}

TEST(FunctionsE2E, SumAndProduct) {
  // Put in front of every equation below, so it must end with a newline. N is given for use as a
  // bound; M is deliberately absent, which the row expecting message 227 relies on.
  const char* arrays = "X[1]=1\nX[2]=2\nX[3]=3\nN=3\n";
  // The products and sums are chosen so that a slip in expanding the terms shows. Without its
  // parentheses, product(X[i]+1) would read 1+1*2+1*3+1 = 7 and not 2*3*4 = 24. The row over i=2,
  // 3 gives 2*(4+9)+1 = 27, so the factor and the added 1 must stay outside the sum.
  struct {
    const char* text;
    double expected;
  } cases[] = {
      {"x = sum(X[i], i=1, 3)", 6},
      {"x = sum(X[1..3])", 6},
      {"x = product(X[i], i=1, N)", 6},
      {"x = product(X[i]+1, i=1, 3)", 24},   // (1+1)(2+1)(3+1): each term keeps its parentheses
      {"x = sum(-X[i], i=1, 3)", -6},        // a leading sign in the terms
      {"x = sum(i^2, i=-2, 2)", 10},         // negative index values
      {"x = 2*sum(X[i]*X[i], i=2, 3) + 1", 27},
      {"x = sum(X[i], i=1, 7/2)", 6},        // bounds divide as DUPLICATE's do: 7/2 is 3
      {"x = max(X[1..3], 10)", 10},
      {"x = min(X[1..3])", 1},
  };
  for (const auto& c : cases) {
    const TBatchResult r = SolveText(std::string(arrays) + c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.text << ": " << r.ErrorOutput;
    EXPECT_NEAR(std::stod(kovtest::OutputValues(r.Output).at("x")), c.expected, 1e-12) << c.text;
  }
  // Each row breaks one rule and has its own number: arithmetic on an array range (232), an upper
  // bound below the lower one (235), a bound with no value (227), and a sum inside a sum (231).
  struct {
    const char* text;
    int message;
  } errors[] = {
      {"x = sum(X[1..3]*2)", 232},
      {"x = sum(X[i], i=3, 1)", 235},
      {"x = sum(X[i], i=1, M)", 227},
      {"x = sum(sum(X[j], j=1, 2), i=1, 3)", 231},
  };
  for (const auto& e : errors) {
    const TBatchResult r = SolveText(std::string(arrays) + e.text);
    EXPECT_EQ(r.MessageNumber, e.message) << e.text << ": " << r.ErrorOutput;
  }
}

TEST(FunctionsE2E, StringFunctions) {
  // One solve covers all the functions, and later lines use earlier results: b$ feeds the length,
  // position and copy. Positions count from 1, so in 'Hello world' the w is at 7 and copy$(b$, 7,
  // 3) takes 'wor'.
  const TBatchResult r = SolveText(
      "a$ = 'Hello'\n"
      "b$ = concat$(a$, ' world')\n"
      "n = stringlen(b$)\n"
      "p = stringpos('wor', b$)\n"
      "c$ = copy$(b$, 7, 3)\n"
      "u$ = uppercase$('mixed Case')\n"
      "v = stringval('12.5')\n"
      "s$ = string$(0.25)\n"
      "t$ = trim$('  pad  ')\n"
      "f$ = shortfilename$('/home/user/data.txt')\n"
      "q$ = chr$(65)\n"
      "w$ = if$(1, 2, 'less', 'equal', 'greater')\n"
      "k$ = 'ABC'\n"
      "l$ = lowercase$(k$)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::OutputValues(r.Output);
  // String values are printed within single quotes and numbers without, so the quotes are part of
  // the expected text.
  EXPECT_EQ(v.at("b$"), "'Hello world'");
  EXPECT_EQ(v.at("n"), "11");
  EXPECT_EQ(v.at("p"), "7");
  EXPECT_EQ(v.at("c$"), "'wor'");
  EXPECT_EQ(v.at("u$"), "'MIXED CASE'");
  EXPECT_EQ(v.at("v"), "12.5");
  EXPECT_EQ(v.at("s$"), "'0.25'");
  EXPECT_EQ(v.at("t$"), "'pad'");
  EXPECT_EQ(v.at("f$"), "'data.txt'");
  EXPECT_EQ(v.at("q$"), "'A'");
  EXPECT_EQ(v.at("w$"), "'less'");
  EXPECT_EQ(v.at("l$"), "'abc'");
  EXPECT_EQ(v.at("k$"), "'ABC'") << "a result in another letter case leaves the argument alone";
}

TEST(FunctionsE2E, RandomStaysWithinItsBounds) {
  // Repeated because a single draw could fall within the bounds by chance. The two equations cover
  // the forms with two and three arguments.
  for (int k = 0; k < 20; ++k) {
    const TBatchResult r = SolveText("x = random(2, 5)\ny = random(-1, 1, 17)");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    const double x = std::stod(kovtest::OutputValues(r.Output).at("x"));
    const double y = std::stod(kovtest::OutputValues(r.Output).at("y"));
    // The interval is half open: the lower bound may be returned, the upper one may not.
    EXPECT_GE(x, 2);
    EXPECT_LT(x, 5);
    EXPECT_GE(y, -1);
    EXPECT_LT(y, 1);
  }
}

TEST(FunctionsE2E, ConvertGivesTheUnitFactor) {
  const TCase cases[] = {
      {"convert(ft, m)", 0.3048, "the international foot"},
      {"convert(kPa, Pa)", 1000, "kilo"},
      {"12*convert(in, ft)", 1, "12 inches are a foot"},
  };
  CheckValues(cases, std::size(cases), 0);
  // Units held by a string variable that is set after the call: the factor
  // is found while solving.
  const TBatchResult r = SolveText("x = 3*convert(u$, m)\nu$ = 'ft'");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(std::stod(kovtest::OutputValues(r.Output).at("x")), 0.9144, 1e-12);
  // A mass can't be converted to a length. As u$ is again set after the call, this covers the
  // check made on units that come from a variable.
  const TBatchResult bad = SolveText("x = convert(u$, m)\nu$ = 'kg'");
  EXPECT_EQ(bad.MessageNumber, 326) << bad.ErrorOutput;
  // Units held by string variables fixed before the call, with blanks around
  // the arguments: their values are the units.
  for (const char* text : {"v$ = 'm'\nx = 3*convert('ft', v$)",
                           "v$ = 'm'\nx = 3*convert( 'ft' , v$ )",
                           "u$ = 'ft'\nv$ = 'm'\nx = 3*convert(u$, v$)",
                           "u$ = 'ft'\nx = 3*convert( u$ ,m)"}) {
    const TBatchResult s = SolveText(text);
    ASSERT_EQ(s.ExitCode, 0) << text << ": " << s.ErrorOutput;
    EXPECT_NEAR(std::stod(kovtest::OutputValues(s.Output).at("x")), 0.9144, 1e-12) << text;
  }
}

TEST(FunctionsE2E, ErrorAndWarningMessages) {
  // The letters after XXX choose the form of the value: F2 gives two decimals, E1 one decimal with
  // an exponent, S a string. Without an argument the placeholder becomes empty, which leaves two
  // blanks in "Stop  here"; without a placeholder the argument isn't shown.
  struct {
    const char* text;
    int message;
    const char* shown;
  } cases[] = {
      {"P = 12.345\nx = error('Pressure is XXXF2 kPa', P)", 100, "Pressure is 12.35 kPa"},
      {"P = 12.345\nx = error('Pressure is XXXE1', P)", 100, "Pressure is 1.2E+01"},
      {"P = 2\nx = error('Stop XXX here', P)", 100, "Stop 2 here"},
      {"x = error('Stop XXX here')", 100, "Stop  here"},
      {"s$ = 'steam'\nx = error('Fluid XXXS is wrong', s$)", 100, "Fluid steam is wrong"},
      {"P = 2\nx = error('no placeholder', P)", 100, "no placeholder"},
      {"P = 2\nx = error(P)", 236, "2.0000E+00"},
  };
  for (const auto& c : cases) {
    const TBatchResult r = SolveText(c.text);
    EXPECT_EQ(r.MessageNumber, c.message) << c.text << ": " << r.ErrorOutput;
    // Only part of the error output is compared, so wording around the formatted text may change
    // without breaking the test.
    EXPECT_NE(r.ErrorOutput.find(c.shown), std::string::npos) << c.text << ": " << r.ErrorOutput;
  }
  // A warning lets the calculation go on (the warnings list itself is checked
  // where one evaluation can be watched: the one-unknown solver drops the
  // warnings of its intermediate iterates).
  const TBatchResult w = SolveText("y = 5\nx = warning('check XXXA3', y) + 1");
  ASSERT_EQ(w.ExitCode, 0) << w.ErrorOutput;
  EXPECT_EQ(kovtest::OutputValues(w.Output).at("x"), "21");  // the kind's slot (20) is the value
}

TEST(FunctionsE2E, RunTimeDomainErrors) {
  // Several rows sit right on the edge of a domain: log10(0), arctanh(1) and chr$(256) must
  // already fail, not just values further out.
  struct {
    const char* text;
    int message;
  } cases[] = {
      {"x = ln(-1)", 6},        {"x = log10(0)", 6},       {"x = sqrt(-4)", 8},
      {"x = arcsin(2)", 11},    {"x = arccosh(0.5)", 329}, {"x = arccosh(-2)", 329},
      {"x = arctanh(1)", 329},  {"x = mod(3, 0)", 4},      {"x$ = chr$(256)", 693},
      {"x = stringval('abc')", 562}, {"x = factorial(-1)", 226},
  };
  for (const auto& c : cases) {
    const TBatchResult r = SolveText(c.text);
    EXPECT_EQ(r.MessageNumber, c.message) << c.text << ": " << r.ErrorOutput;
  }
  // The largest code accepted, one below the 256 that fails above, which pins the limit from both
  // sides.
  const TBatchResult ok = SolveText("x$ = chr$(255)");
  EXPECT_EQ(ok.ExitCode, 0) << ok.ErrorOutput;
}

TEST(FunctionsE2E, HyperbolicSineAndErrorFunctionKeepEveryDigit) {
  // Small arguments are the hard case for sinh: (e^x - e^-x)/2 subtracts two numbers near 1, and
  // at x = 1e-15 an extended number, with a spacing of about 1E-19 there, would keep only some
  // four digits.
  struct {
    const char* text;
    long double expected;
    // 1E-17 where the expected value is known to extended precision, 1E-15 where it has only the
    // digits of a double.
    long double tolerance;  // relative
    const char* why;
  } cases[] = {
      // sinh x = x + x^3/6 + x^5/120 + ...; for these x the terms after x^3 are
      // below the last digit.
      {"sinh(1e-15)", 1E-15L, 1E-17L, "x^3/6 is 1.7E-46"},
      {"sinh(-1e-15)", -1E-15L, 1E-17L, "an odd function"},
      {"sinh(1e-8)", 1.0000000000000000166667E-8L, 1E-17L, "x + x^3/6"},
      // Double-precision library values (C sinh): larger arguments stay right.
      {"sinh(0.5)", 0.5210953054937474L, 1E-15L, "library sinh"},
      {"sinh(0.9)", 1.0265167257081753L, 1E-15L, "library sinh"},
      {"sinh(3)", 10.017874927409903L, 1E-15L, "library sinh"},
      // erf x = 1 - erfc x with erfc from published tables:
      // erfc(4) = 1.541725790028002E-8, erfc(3) = 2.209049699858544137E-5.
      {"erf(4)", 1 - 1.541725790028002E-8L, 1E-17L, "1 - erfc(4)"},
      {"erf(-4)", -(1 - 1.541725790028002E-8L), 1E-17L, "an odd function"},
      {"erf(3)", 1 - 2.209049699858544137E-5L, 1E-17L, "1 - erfc(3)"},
  };
  for (const auto& c : cases) {
    const TBatchResult r = SolveText(std::string("x = ") + c.text, 1);
    ASSERT_EQ(r.ExitCode, 0) << c.text << ": " << r.ErrorOutput;
    const long double got = std::stold(kovtest::OutputValues(r.Output).at("x"));
    // Compared directly in long double. EXPECT_NEAR would round both sides to double, whose
    // relative spacing of about 2E-16 is too coarse for a limit of 1E-17.
    EXPECT_LE(std::fabs(got - c.expected), c.tolerance * std::fabs(c.expected))
        << c.text << " gives " << kovtest::OutputValues(r.Output).at("x") << " (" << c.why << ")";
  }
}

TEST(FunctionsE2E, OverflowIsReportedAsOverflow) {
  // Each result is beyond the largest extended number (about 1.19E4932).
  for (const char* text : {"x = (1e2000)^3", "x = factorial(2000)", "x = gamma_(2000)",
                           "y = 1e3000\nx = y*y"}) {
    // The results would be 1E6000, about 3E5735, about 2E5732 and 1E6000. In the last text y =
    // 1e3000 still fits, so only the multiplication overflows.
    const TBatchResult r = SolveText(text);
    EXPECT_EQ(r.MessageNumber, 319) << text << ": " << r.ErrorOutput;
  }
}

TEST(FunctionsE2E, CompileTimeMessages) {
  // A wrong number of arguments gives 312 for sin, if and random, but ConvertTemp and convert have
  // their own numbers. The enthalpy rows separate an unknown fluid (29), unsuitable property
  // letters (28) and no properties at all (27).
  struct {
    const char* text;
    int message;
  } cases[] = {
      {"x = sin(1, 2)", 312},
      {"x = if(1, 2, 3)", 312},
      {"x = ConvertTemp(C, F)", 497},
      {"x = convert(ft)", 303},
      {"x = random(1)", 312},
      {"x = UnitSystem(SI)", 181},
      {"x = UnitSystem('XY')", 181},
      {"x = enthalpy(Wter, T=100, P=101.3)", 29},
      {"x = enthalpy(Water, C=1, P=1)", 28},
      {"x = enthalpy(Water, T=1, W=1)", 28},
      {"x = enthalpy(Water)", 27},
      {"x = nosuchfn(1)", 378},
  };
  for (const auto& c : cases) {
    const TBatchResult r = SolveText(c.text);
    EXPECT_EQ(r.MessageNumber, c.message) << c.text << ": " << r.ErrorOutput;
  }
  // A lookup of a table that exists nowhere names it.
  const TBatchResult lookup = SolveText("x = lookup('Table 1', 1, 2)");
  EXPECT_EQ(lookup.MessageNumber, 354);
  EXPECT_NE(lookup.ErrorOutput.find("Table 1"), std::string::npos);
}

}  // namespace
