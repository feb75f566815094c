// End to end in complex mode: equations texts with $COMPLEX through the
// entry kovsolve uses, checked against values worked out by hand. Each
// complex variable is reported as its two parts, NAME_r and NAME_i.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "core/CodeWords.h"
#include "app/Workspace.h"
#include "core/Records.h"

using namespace kov;

namespace {

struct TComplexCase {
  const char* text;
  std::map<std::string, double> expected;
  double tolerance;  // relative, with an absolute floor of the same size
  const char* why;
};

void CheckCases(const TComplexCase* cases, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const TComplexCase& c = cases[k];
    const TBatchResult r = kovtest::SolveFresh(c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.text << "\n" << r.ErrorOutput;
    const auto values = kovtest::OutputValues(r.Output);
    for (const auto& [name, want] : c.expected) {
      auto it = values.find(name);
      ASSERT_NE(it, values.end()) << c.text << ": no " << name << " in\n" << r.Output;
      const double got = std::strtod(it->second.c_str(), nullptr);
      EXPECT_NEAR(got, want, c.tolerance * (std::fabs(want) > 1 ? std::fabs(want) : 1))
          << c.text << ": " << name << " (" << c.why << ")";
    }
  }
}

TEST(ComplexE2E, ArithmeticAndPolarForms) {
  const double h = 2.1213203435596424;  // 3 cos 45 deg = 3 sin 45 deg
  const TComplexCase cases[] = {
      {"$COMPLEX ON i\nz = (3+4*i)*(1-2*i)", {{"z_r", 11}, {"z_i", -2}}, 1E-9,
       "3 - 6i + 4i + 8"},
      {"$COMPLEX ON i\nz = (11-2*i)/(1-2*i)", {{"z_r", 3}, {"z_i", 4}}, 1E-9, "(15+20i)/5"},
      {"$COMPLEX ON i\nz = 3<45", {{"z_r", h}, {"z_i", h}}, 1E-9, "polar input in degrees"},
      {"$COMPLEX ON i\nz = 3<45deg", {{"z_r", h}, {"z_i", h}}, 1E-9, "explicit degrees"},
      {"$COMPLEX ON i\nz = 2*3<45", {{"z_r", 2 * h}, {"z_i", 2 * h}}, 1E-9, "a factor before it"},
      {"$COMPLEX ON j\nz = 2 + 3*j", {{"z_r", 2}, {"z_i", 3}}, 1E-9, "j as the unit"},
      {"$COMPLEX ON i\nz = 3+4*i\nm = magnitude(z)\na = angle(z)\nc = conj(z)",
       {{"m_r", 5}, {"m_i", 0}, {"a_r", 53.13010235415598}, {"c_r", 3}, {"c_i", -4}}, 1E-9,
       "magnitude, angle in degrees and conjugate of 3+4i"},
  };
  CheckCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(ComplexE2E, ZeroPowersAndTheArcsineInRadians) {
  const double pi = 3.14159265358979323846;
  const double acosh2 = 1.3169578969248167;  // ln(2 + sqrt 3)
  const TComplexCase cases[] = {
      {"$COMPLEX ON i\nx = 0\ny = 0\ne = x^y", {{"e_r", 0}, {"e_i", 0}}, 1E-12, "0^0 is 0 in complex mode"},
      {"$COMPLEX ON i\nx = 0\ne = x^(2+i)", {{"e_r", 0}, {"e_i", 0}}, 1E-12, "0^(2+i)"},
      // The angle unit is degrees; the arcsine is still in radians.
      {"$COMPLEX ON i\na = arcsin(0.5)", {{"a_r", pi / 6}, {"a_i", 0}}, 1E-12, "asin 0.5 = pi/6"},
      {"$COMPLEX ON i\na = arcsin(2)", {{"a_r", pi / 2}, {"a_i", -acosh2}}, 1E-9,
       "-i ln(2i + i sqrt 3) = pi/2 - i ln(2 + sqrt 3)"},
  };
  CheckCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(ComplexE2E, RootsOfComplexEquations) {
  const TComplexCase cases[] = {
      {"$COMPLEX ON i\nz^2 + 1 = 0", {{"z_r", 0}, {"z_i", 1}}, 1E-7,
       "from the guess 1+1i Newton finds +i"},
      {"$COMPLEX ON i\nz^2 = -3+4*i", {{"z_r", 1}, {"z_i", 2}}, 1E-7, "(1+2i)^2 = -3+4i"},
      {"$COMPLEX ON i\nz^2 - (3+2*i)*z + 5+i = 0", {{"z_r", 1}, {"z_i", -1}}, 1E-7,
       "roots 2+3i and 1-i; the guess 1+1i lies nearer 1-i"},
      {"$COMPLEX ON i\nw = 2*z\nz + w = 3 - 6*i", {{"z_r", 1}, {"z_i", -2}, {"w_r", 2}, {"w_i", -4}},
       1E-9, "two complex unknowns: a block of four real equations"},
  };
  CheckCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(ComplexE2E, ConstantsExplicitPartsAndRealDirective) {
  const TComplexCase cases[] = {
      {"$COMPLEX ON i\na = 15\nb = -2\nw = a + b*i", {{"a_r", 15}, {"a_i", 0}, {"w_r", 15}, {"w_i", -2}},
       1E-9, "a complex variable set to a constant, and a sum"},
      {"$COMPLEX ON i\nx_r = 3\nx_i = 4\nz = x*2", {{"x_r", 3}, {"x_i", 4}, {"z_r", 6}, {"z_i", 8}}, 1E-9,
       "the parts given one by one"},
      {"$COMPLEX ON i\nz = 3+4*i\ny_r = z_i\ny_i = z_r", {{"y_r", 4}, {"y_i", 3}}, 1E-9,
       "explicit parts on both sides"},
      {"$COMPLEX ON i\nz = 3+4*i\n$REAL x\nx = abs(z)", {{"x_r", 5}, {"x_i", 0}}, 1E-9,
       "a $REAL variable ends with a zero imaginary part"},
      {"$COMPLEX ON i\n$COMPLEX OFF\nx = 2*3", {{"x", 6}}, 0, "back to real numbers"},
      {"$COMPLEX ON i\nX[1..2] = [1+i, 2*i]\nz = X[2]*X[1]",
       {{"X_r[1]", 1}, {"X_i[1]", 1}, {"X_r[2]", 0}, {"X_i[2]", 2}, {"z_r", -2}, {"z_i", 2}}, 1E-9,
       "array elements are complex too: 2i(1+i) = -2+2i"},
  };
  CheckCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(ComplexE2E, ConstantAssignmentIsExact) {
  // Like a real variable set to a constant, both parts are set at once
  // instead of being solved for.
  const TBatchResult r = kovtest::SolveFresh("$COMPLEX ON i\na = 15\nb = -2.5");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto values = kovtest::OutputValues(r.Output);
  EXPECT_EQ(values.at("a_r"), "15");
  EXPECT_EQ(values.at("a_i"), "0");
  EXPECT_EQ(values.at("b_r"), "-2.5");
  EXPECT_EQ(values.at("b_i"), "0");
}

TEST(ComplexE2E, RefusalsAndMessages) {
  struct Case {
    const char* text;
    int message;
    const char* words;
  } cases[] = {
      {"$COMPLEX ON i\nz = round(2.5 + i)", 261, "ROUND not implemented for complex numbers"},
      {"$COMPLEX ON i\nz = arccos(i)", 261, "ARCCOS is not implemented"},
      {"$COMPLEX ON i\nz = max(1, i)", 261, "PRINT, MIN and MAX are not implemented"},
      {"$COMPLEX ON i\nz = (1+i)/(i-i)", 4, "division by zero"},
      {"$COMPLEX ON i\nx = 2\ny = uncertaintyof(x)", 261, "UNCERTAINTYOF not implemented"},
      {"$COMPLEX ON i\nx = 2\ny = integralvalue(1, x)", 261, "INTEGRALVALUE not implemented"},
      {"x = real(3)", 262, "only available in complex number mode"},
  };
  for (const Case& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.ExitCode, 1) << c.text;
    EXPECT_EQ(r.MessageNumber, c.message) << c.text << "\n" << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find(c.words), std::string::npos) << c.text << "\n" << r.ErrorOutput;
  }
}

// A function the evaluator refuses whatever its arguments is refused when the
// text is checked too: the same message, text and line as the solution's.
TEST(ComplexE2E, CheckRefusesWhatSolveRefuses) {
  struct Case {
    const char* text;
    int message;
    const char* words;
  } cases[] = {
      {"$COMPLEX ON i\nx = 2\nz = round(x)", 261, "ROUND not implemented"},
      {"$COMPLEX ON i\nx = 2\nz = bessel_j0(x)", 261, "Bessel functions are  not implemented"},
      {"$COMPLEX ON i\nx = 2\nz = besselk(1, x)", 261, "BESSELK not implemented"},
      {"$COMPLEX ON i\nx = 2\nz = arccos(0.5)", 261, "ARCCOS is not implemented"},
      {"$COMPLEX ON i\nx = 2\nz = arctan(x)", 261, "ARCTAN is not implemented"},
      {"$COMPLEX ON i\nx = 2\nz = min(x, 3)", 261, "PRINT, MIN and MAX are not implemented"},
      {"$COMPLEX ON i\nx = 2\nz = sum(x, 3)", 261, "PRINT, MIN and MAX are not implemented"},
      {"$COMPLEX ON i\nx = 2\nz = random(0, x)", 261, "RANDOM not implemented"},
      {"$COMPLEX ON i\nx = 2\nz = erf(x)", 261, "ERF not implemented"},
      {"$COMPLEX ON i\nx = 2\nz = rgb(1, 2, x)", 261, "RGB not implemented"},
      {"$COMPLEX ON i\nx = 2\ns$ = string$(x)", 261, "STRING$ not implemented"},
      {"$COMPLEX ON i\nx = 2\nz = mod(7, x)", 261, "MOD not implemented"},
      {"$COMPLEX ON i\nx = 2\nz = stringlen('abc')", 261, "STRINGLEN not implemented"},
      {"$COMPLEX ON i\nx = 2\ns$ = concat$('a', 'b')", 261, "CONCAT$ not implemented"},
      {"$COMPLEX ON i\nz = if(1, 2, 3, round(2.4), 5)", 261, "ROUND not implemented"},
      {"z = round(2.5)\n$COMPLEX ON i\nw = 2 + i", 261, "ROUND not implemented"},
      {"PROCEDURE p(a : b)\n  b := 2*a\nEND\n$COMPLEX ON i\nCALL p(round(2.4) : y)", 261,
       "ROUND not implemented"},
      {"SUBPROGRAM s(a : b)\n$COMPLEX ON i\n  b = round(a)\nEND\nCALL s(2 : y)", 261,
       "ROUND not implemented"},
      {"x = 2\nz = real(x)", 262, "only available in complex number mode"},
      {"x = 2\nz = angle(x)", 262, "only available in complex number mode"},
      {"x = 2\nz = polartorect(x, 30)", 262, "only available in complex number mode"},
      {"x = 2\nz = cis(x)", 262, "only available in complex number mode"},
      {"MODULE m(a : b)\n  b = real(a)\nEND\nCALL m(2 : y)", 262, "only available in complex number mode"},
      {"MODULE m(a : b)\n  b = real(a)\nEND\ny = 2", 262, "only available in complex number mode"},
      {"SUBPROGRAM s(a : b)\n  b = conj(a)\nEND\nCALL s(2 : y)", 262, "only available in complex number mode"},
      // A problem computes in one mode throughout: a $COMPLEX that would
      // switch it under equations compiled in the other mode is refused by
      // both (the solve would otherwise meet complex code in real mode).
      {"$COMPLEX ON i\nz = 3*w\nw = 2\n$COMPLEX OFF\ny = 2*x\nx = 3", 100,
       "$COMPLEX OFF cannot follow equations compiled under $COMPLEX ON: the main program computes"},
      {"$COMPLEX ON i\nz = 3+4*i\n$COMPLEX OFF\ny = 2", 100, "$COMPLEX OFF cannot follow"},
      {"$COMPLEX OFF\nx = 2\n$COMPLEX ON i\nz = x + i", 100,
       "$COMPLEX ON cannot follow equations compiled under $COMPLEX OFF"},
      {"SUBPROGRAM s(a : b)\n$COMPLEX ON i\n  b = 2*a\n$COMPLEX OFF\nEND\nCALL s(2 : y)", 100,
       "Subprogram s computes with complex or with real numbers throughout"},
  };
  for (const Case& c : cases) {
    const TBatchResult check = kovtest::SolveFresh(c.text, true);
    const TBatchResult solve = kovtest::SolveFresh(c.text);
    EXPECT_EQ(solve.MessageNumber, c.message) << c.text << "\n" << solve.ErrorOutput;
    EXPECT_EQ(check.ExitCode, 1) << c.text << "\n" << check.Output;
    EXPECT_EQ(check.MessageNumber, solve.MessageNumber) << c.text << "\n" << check.ErrorOutput;
    EXPECT_EQ(check.ErrorOutput, solve.ErrorOutput) << c.text;
    EXPECT_EQ(check.ErrorLine, solve.ErrorLine) << c.text;
    EXPECT_NE(check.ErrorOutput.find(c.words), std::string::npos) << c.text << "\n" << check.ErrorOutput;
  }
}

// What the solution computes stays accepted by the check: the functions complex
// mode knows, CONVERTTEMP of a real value, SUM over an index, and statements of
// Functions and Procedures, which run with real numbers and only when called.
TEST(ComplexE2E, CheckKeepsWhatSolveComputes) {
  const char* const texts[] = {
      "$COMPLEX ON i\nx = 2\nz = real(x) + imag(x) + magnitude(x) + angle(x) + conj(x) + cis(x)",
      "$COMPLEX ON i\nx = 2\nz = polartorect(x, 30)",
      "$COMPLEX ON i\nx = 2\nz = sin(x) + exp(x) + abs(x) + arcsin(0.5) + tanh(x)",
      "$COMPLEX ON i\nx = 2\nz = converttemp(C, F, x)",
      "$COMPLEX ON i\nx = 2\ns$ = copy$('abc', 1, 2)",
      "$COMPLEX ON i\nx = 2\nz = sum(k*x, k=1,3)",
      "FUNCTION f(a)\n  f := round(a)\nEND\n$COMPLEX ON i\nz = 2 + i",
      "PROCEDURE p(a : b)\n  b := round(a)\nEND\n$COMPLEX ON i\nCALL p(2.4 : y)",
      "FUNCTION f(a)\n  f := real(a)\nEND\ny = 2",
      "MODULE m(a : b)\n  b = round(a)\nEND\n$COMPLEX ON i\nz = 2 + i",
      "SUBPROGRAM s(a : b)\n  b = round(a)\nEND\n$COMPLEX ON i\nCALL s(2 : y)",
      "SUBPROGRAM s(a : b)\n$COMPLEX ON i\n  b = real(a)\nEND\nCALL s(2 : y)",
      "x = 2\nz = round(x) + erf(x) + mod(7, x) + min(x, 3) + arctan(x)",
      // The mode a text ends with holds for all of it; switched before any
      // equation was compiled in the other mode, nothing contradicts it.
      "x = 1\n$COMPLEX ON i\nz = x + i",
      "$COMPLEX ON i\n$COMPLEX OFF\ny = 2*x\nx = 3",
      "$COMPLEX ON i\nz = 2 + i\n$COMPLEX ON i\nw = z*i",
  };
  for (const char* text : texts) {
    const TBatchResult check = kovtest::SolveFresh(text, true);
    EXPECT_EQ(check.ExitCode, 0) << text << "\n" << check.ErrorOutput;
    const TBatchResult solve = kovtest::SolveFresh(text);
    EXPECT_EQ(solve.ExitCode, 0) << text << "\n" << solve.ErrorOutput;
  }
}

TEST(ComplexE2E, CheckCountsBothHalves) {
  StartBatchEngine(FindDataFolder(""));
  const TBatchResult r = SolveEquationsText("$COMPLEX ON i\nz = (3+4*i)*(1-2*i)", true);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NE(r.Output.find("There are 2 equations and 2 variables in complex number mode"),
            std::string::npos)
      << r.Output;
}

TEST(ComplexE2E, EachStatementGivesARealAndAnImaginaryRecord) {
  struct Case {
    const char* statement;
    std::vector<int> imaginaryResults;  // of the records, in chain order
    const char* why;
  } cases[] = {
      {"z*w = 1 + i", {0, 1}, "a complex equation: real half and imaginary half"},
      {"x_r = y*2", {0}, "written for the real part only"},
      {"x_i = y_r", {1}, "written for the imaginary part only: one record, imaginary"},
  };
  for (const Case& c : cases) {
    StartBatchEngine(FindDataFolder(""));
    const TBatchResult r =
        SolveEquationsText(std::string("$COMPLEX ON i\n") + c.statement, true);
    ASSERT_EQ(r.ExitCode, 0) << c.statement << "\n" << r.ErrorOutput;
    std::vector<int> got;
    const TEquationRec* first = Workspace.MainProblem->Model.EquationList;
    for (const TEquationRec* e = first; e; e = e->Next) {
      got.push_back(e->ImaginaryResult);
      EXPECT_EQ(e->Code, first->Code) << c.statement << ": both halves run the same code";
      EXPECT_EQ(e->Text.substr(0, 1), "~") << c.statement << ": compiled again next time";
    }
    EXPECT_EQ(got, c.imaginaryResults) << c.why;
  }
}

TEST(ComplexE2E, ProcedureCallGivesRealOutputs) {
  // A Procedure computes with real numbers: the outputs of its CALL are
  // complex variables whose imaginary part is 0, two equations each.
  const TComplexCase cases[] = {
      {"PROCEDURE p(a : b)\n  b := 2*a\nEND\n$COMPLEX ON\nCALL p(3 : y)", {{"y_r", 6}, {"y_i", 0}}, 0,
       "2*3, one real output"},
      {"PROCEDURE p(a : b, c)\n  b := 2*a\n  c := a + 1\nEND\n$COMPLEX ON i\nCALL p(3 : y, w)",
       {{"y_r", 6}, {"w_r", 4}, {"w_i", 0}}, 0, "2*3 and 3+1 from one call"},
      {"PROCEDURE p(a : b)\n  b := 2*a\nEND\n$COMPLEX ON i\nz = 2 + 3*i\nCALL p(z_r : y_r)\n"
       "y_i = 0\nq = y*z",
       {{"y_r", 4}, {"q_r", 8}, {"q_i", 12}}, 1E-9,
       "explicit parts tie the call to complex variables: 2*2 = 4, 4*(2+3i) = 8+12i"},
  };
  CheckCases(cases, sizeof cases / sizeof cases[0]);

  StartBatchEngine(FindDataFolder(""));
  const TBatchResult r = SolveEquationsText(
      "PROCEDURE p(a : b)\n  b := 2*a\nEND\n$COMPLEX ON i\nCALL p(3 : y)", true);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NE(r.Output.find("There are 2 equations and 2 variables in complex number mode"),
            std::string::npos)
      << r.Output;
}

}  // namespace

// A loop index, a subscript's name or a SUM index is read as the equation
// reads names: a polar separator or a comparison right after it ends it, and
// its later letters may be accented.
TEST(ComplexE2E, NamesAgainstOperatorsAndAccentedLettersInIndexes) {
  const double c2 = 1.9987816540381915, s2 = 0.0697989934050020;  // 2 cos 2 deg, 2 sin 2 deg
  const TComplexCase cases[] = {
      {"$COMPLEX ON i\nDUPLICATE k=1,2\n  Z[k] = k<90\nEND",
       {{"Z_r[1]", 0}, {"Z_i[1]", 1}, {"Z_r[2]", 0}, {"Z_i[2]", 2}}, 1E-9, "index before the polar separator"},
      {"$COMPLEX ON i\nDUPLICATE k=1,2\n  Z[k] = 2<k\nEND",
       {{"Z_r[2]", c2}, {"Z_i[2]", s2}}, 1E-9, "index after the polar separator"},
      {"$COMPLEX ON i\nDUPLICATE k=1,2\n  Z[k] = k<(90*k)\nEND",
       {{"Z_r[1]", 0}, {"Z_i[1]", 1}, {"Z_r[2]", -2}, {"Z_i[2]", 0}}, 1E-9, "an angle in parentheses"},
  };
  CheckCases(cases, sizeof cases / sizeof cases[0]);
  const struct {
    const char* text;
    const char* name;
    double value;
  } real[] = {
      {"café = 2\nX[café+1] = 5", "X[3]", 5},
      {"café = 2\nX[2*café] = 7", "X[4]", 7},
      {"né = 3\nDUPLICATE ké=1,né\n  Y[ké] = ké^2\nEND", "Y[3]", 9},
      {"né = 3\nDUPLICATE k=1,né\n  W[k] = k\nEND\ns = SUM(W[jé], jé=1,né)", "s", 6},
      {"café = 2\nV[1..café] = [4, 5]\nt = V[café]", "t", 5},
  };
  for (const auto& c : real) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.text << "\n" << r.ErrorOutput;
    const auto values = kovtest::NumericValues(r.Output);
    ASSERT_TRUE(values.count(c.name)) << c.text << "\n" << r.Output;
    EXPECT_NEAR(values.at(c.name), c.value, 1E-12) << c.text;
  }
}

// Routines in complex mode: a Procedure computes with real numbers, so its
// outputs are complex variables whose imaginary part is 0; a Subprogram in
// complex mode takes and gives both parts of its arguments. What a routine
// cannot take is refused with error 261 (a Function or a Module: 313).
TEST(ComplexE2E, RoutinesCarryBothPartsOrSayTheyCannot) {
  const TComplexCase cases[] = {
      {"$Complex On i\nPROCEDURE p(a : b)\n  b := 2*a\nEND\nx = 1\nCALL p(x : y)",
       {{"y_r", 2}, {"y_i", 0}}, 1E-12, "a Procedure's output is a complex variable"},
      {"$Complex On i\nPROCEDURE p(a : b)\n  b := 2*a\nEND\nx = 1\nCALL p(x : y)\nz = y*(1+i)",
       {{"z_r", 2}, {"z_i", 2}}, 1E-12, "the output used in a complex equation"},
      {"$Complex On i\nPROCEDURE p(a : b, c)\n  b := a + 1\n  c := a - 1\nEND\nCALL p(3 : u, v)",
       {{"u_r", 4}, {"u_i", 0}, {"v_r", 2}, {"v_i", 0}}, 1E-12, "two outputs"},
      {"SUBPROGRAM s(a : b)\n$Complex On i\n  b = 2*a\nEND\nCALL s(2 : y)", {{"y", 4}}, 1E-12,
       "a complex Subprogram called with real numbers"},
      {"SUBPROGRAM s(a : b)\n$Complex On i\n  b = a*(1+i)\nEND\n$Complex On i\nx = 2 + 3*i\nCALL s(x : y)",
       {{"y_r", -1}, {"y_i", 5}}, 1E-9, "(2+3i)(1+i) = -1+5i through a complex Subprogram"},
      {"SUBPROGRAM s(a : b)\n$Complex On i\n  b = a*a\nEND\n$Complex On i\nCALL s(1+2*i : y)",
       {{"y_r", -3}, {"y_i", 4}}, 1E-9, "(1+2i)^2 = -3+4i: the real part needs the imaginary input"},
      {"SUBPROGRAM s(a : b)\n  b = 2*a\nEND\n$Complex On i\nx = 3\nCALL s(x : y)", {{"y_r", 6}, {"y_i", 0}}, 1E-12,
       "a real Subprogram from a complex main program"},
  };
  CheckCases(cases, sizeof cases / sizeof cases[0]);
  const struct {
    const char* text;
    const char* says;
  } refused[] = {
      {"$Complex On i\nPROCEDURE p(a : b)\n  b := 2*a\nEND\nx = 1 + i\nCALL p(x : y)",
       "Error 261: PROCEDURE p (an argument with an imaginary part) is not implemented for complex numbers."},
      {"SUBPROGRAM s(a : b)\n  b = 2*a\nEND\n$Complex On i\nx = 3*i\nCALL s(x : y)",
       "Error 261: SUBPROGRAM s (an argument with an imaginary part) is not implemented for complex numbers."},
      {"SUBPROGRAM s(a : b)\n$Complex On i\n  b = a*i\nEND\nCALL s(2 : y)",
       "Error 261: SUBPROGRAM s (an output with an imaginary part, called with real numbers) is not implemented "
       "for complex numbers."},
      {"$Complex On i\nFUNCTION f(a)\n  f := 2*a\nEND\ny = f(1)", "Error 313:"},
      {"$Complex On i\nMODULE m(a : b)\n  b = 2*a\nEND\nCALL m(1 : y)", "Error 313:"},
  };
  for (const auto& c : refused) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_NE(r.ExitCode, 0) << c.text << "\n" << r.Output;
    EXPECT_NE(r.ErrorOutput.find(c.says), std::string::npos) << c.text << "\n" << r.ErrorOutput;
  }
}

// $COMMON in complex mode: the main program holds a complex g as g_r and
// g_i, and the link carries both parts where the Subprogram computes with
// complex numbers; one that computes with real numbers reads the real part
// and says so when an imaginary part would be lost.
TEST(ComplexE2E, CommonVariablesLinkBothParts) {
  const TComplexCase cases[] = {
      {"$COMPLEX ON i\nSUBPROGRAM S(x : y)\n$COMPLEX ON i\n$COMMON g\n  y = x*g\nEND\ng = 2+i\nCALL S(3 : y)",
       {{"y_r", 6}, {"y_i", 3}}, 1E-12, "3 (2+i) = 6+3i through a complex Subprogram"},
      {"$COMPLEX ON i\nSUBPROGRAM S(x : y)\n$COMMON g\n$COMPLEX ON i\n  y = x*g\nEND\ng = 2+i\nCALL S(3 : y)",
       {{"y_r", 6}, {"y_i", 3}}, 1E-12, "the directive after $COMMON"},
      {"$COMPLEX ON i\nSUBPROGRAM S(x : y)\n$COMPLEX ON i\n$COMMON g\n  y = x*g\nEND\ng = 2+i\nCALL S(1+i : y)",
       {{"y_r", 1}, {"y_i", 3}}, 1E-12, "(1+i)(2+i) = 1+3i"},
      {"$COMPLEX ON i\nSUBPROGRAM S(x : y)\n$COMMON g\n  y = x*g\nEND\ng = 2\nCALL S(3 : y)",
       {{"y_r", 6}, {"y_i", 0}}, 1E-12, "a real Subprogram reads the real part"},
      {"SUBPROGRAM S(x : y)\n$COMPLEX ON i\n$COMMON g\n  y = x*g\nEND\ng = 2\nCALL S(3 : y)",
       {{"y", 6}}, 1E-12, "a complex Subprogram of a real main program: g + 0i"},
      {"$COMPLEX ON i\nPROCEDURE p(a : b)\n$COMMON g\n  b := a*g\nEND\ng = 2\nCALL p(3 : y)",
       {{"y_r", 6}, {"y_i", 0}}, 1E-12, "a Procedure reads the real part"},
  };
  CheckCases(cases, sizeof cases / sizeof cases[0]);
  const struct {
    const char* text;
    const char* says;
  } refused[] = {
      {"$COMPLEX ON i\nSUBPROGRAM S(x : y)\n$COMMON g\n  y = x*g\nEND\ng = 2+i\nCALL S(3 : y)",
       "Error 261: SUBPROGRAM S (a $COMMON variable with an imaginary part) is not implemented for complex numbers."},
      {"$COMPLEX ON i\nPROCEDURE p(a : b)\n$COMMON g\n  b := a*g\nEND\ng = 2+i\nCALL p(3 : y)",
       "Error 261: PROCEDURE p (a $COMMON variable with an imaginary part) is not implemented for complex numbers."},
  };
  for (const auto& c : refused) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_NE(r.ExitCode, 0) << c.text << "\n" << r.Output;
    EXPECT_NE(r.ErrorOutput.find(c.says), std::string::npos) << c.text << "\n" << r.ErrorOutput;
  }
}

// An export of a complex variable carries both of its parts, real first:
// the name Z stands for Z_r and Z_i, in the values and in a header of
// names. A string, an explicit part and a range of complex elements export
// as they always did; in real mode nothing is split.
TEST(ComplexE2E, ExportWritesBothPartsOfAComplexVariable) {
  const kovtest::TTempFolder folder("complex_export");
  std::ofstream(folder / "cx.txt") << "$COMPLEX ON i\nZ = 3 + 4*i\nb = 4*i\ns$ = 'w'\n"
                                      "X[1..2] = [1+i, 2*i]\n"
                                      "$EXPORT /A 'cxe3.csv' Z:F0, b:F0\n";
  // Run twice: each run appends one line of the equations' own export.
  std::ofstream(folder / "cx.emf") << "OPEN 'cx.txt'\nSOLVE\n"
                                      "EXPORT 'cxe.csv' Z:F0, b:F0\n"
                                      "EXPORT 'cxe.txt' Z:F1\n"
                                      "EXPORT 'cxs.csv' s$, Z_i:F0, X[1..2]:F0\n";
  const kovtest::TToolRun solved = kovtest::RunKovsolve(folder.Dir() + "cx.txt", folder);
  ASSERT_EQ(solved.exitCode, 0) << solved.err;
  EXPECT_EQ(kovtest::ReadAll(folder.Dir() + "cxe3.csv"), "3,4,0,4\n");
  const kovtest::TToolRun macro = kovtest::RunKovsolve("--macro " + folder.Dir() + "cx.emf", folder);
  ASSERT_EQ(macro.exitCode, 0) << macro.err;
  EXPECT_EQ(kovtest::ReadAll(folder.Dir() + "cxe3.csv"), "3,4,0,4\n3,4,0,4\n");
  EXPECT_EQ(kovtest::ReadAll(folder.Dir() + "cxe.csv"), "3,4,0,4\n");
  const std::string txt = kovtest::ReadAll(folder.Dir() + "cxe.txt");
  EXPECT_EQ(txt.substr(0, 6), "-1 -2\n") << txt;
  EXPECT_NE(txt.find(" Z_r\n"), std::string::npos) << txt;
  EXPECT_NE(txt.find(" Z_i\n"), std::string::npos) << txt;
  EXPECT_NE(txt.find("3.0 4.0\n"), std::string::npos) << txt;
  // X[1] = 1+i, X[2] = 2i.
  EXPECT_EQ(kovtest::ReadAll(folder.Dir() + "cxs.csv"), "'w',4,1,1,0,2\n");

  // Real mode: a name is the variable itself; Y_r and Y_i do not make a Y.
  std::ofstream(folder / "re.txt") << "Z = 3\nY_r = 5\nY_i = 6\n$EXPORT 're.csv' Z:F0\n"
                                      "$EXPORT 'y.csv' Y\n";
  const kovtest::TToolRun real = kovtest::RunKovsolve(folder.Dir() + "re.txt", folder);
  EXPECT_EQ(real.exitCode, 1) << real.err;
  EXPECT_EQ(kovtest::ReadAll(folder.Dir() + "re.csv"), "3\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "y.csv"));
}
