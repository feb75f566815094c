// End to end: Modules and Subprograms compiled and solved through the batch
// entry that kovsolve uses. Every expected value is worked out by hand from
// the equations of the case.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "app/BatchSolve.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "app/Workspace.h"
#include "core/EquationEditor.h"
#include "solver/SolveState.h"

using namespace kov;

namespace {

// Relative agreement: Tolerance 1e-9 for values the caller's own solve
// finds; the outputs of a Subprogram are solved to the residual tolerance of
// its nested solve, which leaves them good to about 1e-7.
void ExpectValue(const std::map<std::string, long double>& v, const std::string& name,
                 long double expected, double tolerance = 1e-9) {
  auto it = v.find(name);
  ASSERT_NE(it, v.end()) << name;
  EXPECT_NEAR(static_cast<double>(it->second), static_cast<double>(expected),
              tolerance * std::max(1.0, std::fabs(static_cast<double>(expected))))
      << name;
}
constexpr double Nested = 1e-7;

TProblemRec* ProblemNamed(const std::string& upper) {
  for (size_t i = 1; i < Workspace.ProblemList.size(); ++i)
    if (Workspace.ProblemList[i] && Workspace.ProblemList[i]->Model.UpperName == upper)
      return Workspace.ProblemList[i];
  return nullptr;
}

const char* const SquareModule =
    "MODULE Sq(a, b : c, d)\r\n"
    "  c = a*b + 1\r\n"
    "  d = c^2 - a\r\n"
    "END\r\n";

}  // namespace

TEST(ModulesE2E, TwoCallsOfAModuleKeepTwoIndependentSetsOfVariables) {
  const TBatchResult r = kovtest::SolveFresh(std::string(SquareModule) +
                               "CALL Sq(2, 3 : x1, y1)\r\n"
                               "CALL Sq(u, 5 : x2, y2)\r\n"
                               "u = 4\r\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  // First call: c = 2*3 + 1 = 7, d = 49 - 2 = 47.
  ExpectValue(v, "x1", 7);
  ExpectValue(v, "y1", 47);
  // Second call: c = 4*5 + 1 = 21, d = 441 - 4 = 437.
  ExpectValue(v, "x2", 21);
  ExpectValue(v, "y2", 437);
  // Each call has its own copies, shown with the Module's name and the call.
  ExpectValue(v, "Sq\\1: a", 2);
  ExpectValue(v, "Sq\\1: c", 7);
  ExpectValue(v, "Sq\\2: a", 4);
  ExpectValue(v, "Sq\\2: b", 5);
  ExpectValue(v, "Sq\\2: d", 437);
}

TEST(ModulesE2E, HeaderWithoutColonTakesTheVariablesLeftOverAsInputs) {
  // Unknowns a, b, c (k is fixed by its constant) and one equation: two
  // inputs, so c is the output; z = 1 + 2*2 + 3 = 8.
  const TBatchResult r = kovtest::SolveFresh(
      "MODULE m(a, b, c)\r\n  c = a + 2*b + k\r\n  k = 3\r\nEND\r\nCALL m(1, 2, z)\r\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  ExpectValue(v, "z", 8);
  ExpectValue(v, "m\\1: k", 3);
}

TEST(ModulesE2E, ArrayArgumentsExpandElementByElement) {
  const TBatchResult r = kovtest::SolveFresh(
      "MODULE Arr(X[1..3] : S)\r\n  S = X[1] + 10*X[2] + 100*X[3]\r\nEND\r\n"
      "Y[1] = 1\r\nY[2] = 2\r\nY[3] = 3\r\nCALL Arr(Y[1..3] : total)\r\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  ExpectValue(kovtest::NumericValues(r.Output), "total", 321);
}

TEST(ModulesE2E, SubprogramIsSolvedInsideTheCallingEquation) {
  // c^3 + c = a + b has one real root; with a + b = 10 it is c = 2.
  const char* cubic = "SUBPROGRAM Cub(a, b : c)\r\n  c^3 + c = a + b\r\nEND\r\n";
  {
    const TBatchResult r = kovtest::SolveFresh(std::string(cubic) + "CALL Cub(4, 6 : c1)\r\nz = 3*Cub(7, 23, 1) + 1\r\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    const auto v = kovtest::NumericValues(r.Output);
    ExpectValue(v, "c1", 2, Nested);
    // 7 + 23 = 30 = 27 + 3: c = 3, z = 10.
    ExpectValue(v, "z", 10, Nested);
    // A Subprogram's variables stay in its own problem.
    EXPECT_EQ(v.count("Cub\\1: c"), 0u);
  }
  {
    // The input depends on the output: p = 2q + 2 and q^3 + q = p + 2 give
    // q^3 - q - 4 = 0 (q = 1.79632...), solved together with the caller.
    const TBatchResult r = kovtest::SolveFresh(std::string(cubic) + "CALL Cub(p, 2 : q)\r\np = 2*q + 2\r\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    const auto v = kovtest::NumericValues(r.Output);
    const long double q = v.at("q");
    EXPECT_NEAR(static_cast<double>(q * q * q - q - 4), 0.0, 1e-5);
    EXPECT_GT(q, 1.79L);
    EXPECT_LT(q, 1.80L);
    ExpectValue(v, "p", 2 * q + 2, Nested);
  }
}

TEST(ModulesE2E, TwoDifferentSubprogramsInOneEquation) {
  // Each call names its own problem: 2*2 + 3^2 = 13.
  const TBatchResult r = kovtest::SolveFresh(
      "SUBPROGRAM Dbl(a : b)\r\n  b = 2*a\r\nEND\r\nSUBPROGRAM Sqr(a : b)\r\n  b = a^2\r\nEND\r\n"
      "CALL Dbl(1 : a1)\r\nCALL Sqr(1 : b1)\r\nz = Dbl(2, 1) + Sqr(3, 1)\r\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  ExpectValue(v, "a1", 2, Nested);
  ExpectValue(v, "b1", 1, Nested);
  ExpectValue(v, "z", 13, Nested);
}

TEST(ModulesE2E, SubprogramWithEqualInputsIsSolvedOnce) {
  const char* text =
      "SUBPROGRAM Two(a, b : s, d)\r\n  s = a + b\r\n  d = a - b\r\nEND\r\n"
      "CALL Two(7, 3 : s1, d1)\r\nCALL Two(7, 3 : s2, d2)\r\nCALL Two(1, 1 : s3, d3)\r\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  ExpectValue(v, "s1", 10, Nested);
  ExpectValue(v, "d1", 4, Nested);
  ExpectValue(v, "s2", 10, Nested);
  ExpectValue(v, "d2", 4, Nested);
  ExpectValue(v, "s3", 2, Nested);
  ExpectValue(v, "d3", 0, Nested);
  // Outputs of one call and a second call with the same inputs reuse the
  // solution: (7, 3) is solved once, (1, 1) once.
  TProblemRec* p = ProblemNamed("TWO");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Work.CallCount, 2);
}

TEST(ModulesE2E, CommonVariablesAreSeenInsideModulesAndSubprograms) {
  const char* units =
      "MODULE Fall(h : v)\r\n$COMMON g\r\n  v = sqrt(2*g*h)\r\nEND\r\n"
      "SUBPROGRAM FallS(h : v)\r\n$COMMON g\r\n  v = sqrt(2*g*h)\r\nEND\r\n";
  {
    const TBatchResult r = kovtest::SolveFresh(std::string(units) +
                                 "g = 9.81\r\nCALL Fall(20 : v1)\r\nCALL FallS(5 : v2)\r\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    const auto v = kovtest::NumericValues(r.Output);
    ExpectValue(v, "v1", std::sqrt(2 * 9.81L * 20));  // 19.8090888...
    ExpectValue(v, "v2", std::sqrt(2 * 9.81L * 5), Nested);  // 9.9045444...
    ExpectValue(v, "Fall\\1: g", 9.81L);
  }
  {
    // g is only known once a block of two equations is solved (g = 9.81,
    // k = 3): the Subprogram's call must wait for it rather than read g's
    // guess.
    const TBatchResult r = kovtest::SolveFresh(std::string(units) +
                                 "g + k = 12.81\r\ng - k = 6.81\r\nCALL FallS(5 : v2)\r\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    ExpectValue(kovtest::NumericValues(r.Output), "v2", std::sqrt(2 * 9.81L * 5), Nested);
  }
}

TEST(ModulesE2E, ModulesCallingSubprogramsAndFunctionsCallingSubprograms) {
  {
    const TBatchResult r = kovtest::SolveFresh(
        "SUBPROGRAM Inner(a : b)\r\n  b = a^2\r\nEND\r\n"
        "MODULE Outer(x : y)\r\n  CALL Inner(x + 1 : t)\r\n  y = t + 1\r\nEND\r\n"
        "CALL Outer(2 : r)\r\nCALL Outer(3 : s)\r\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    const auto v = kovtest::NumericValues(r.Output);
    ExpectValue(v, "r", 10, Nested);  // (2+1)^2 + 1
    ExpectValue(v, "s", 17, Nested);  // (3+1)^2 + 1
    ExpectValue(v, "Outer\\2: t", 16, Nested);
  }
  {
    // The Function comes first in the text, the Subprogram it calls later.
    const TBatchResult r = kovtest::SolveFresh(
        "FUNCTION f(x)\r\n  CALL Sq(x : y)\r\n  f := y + 1\r\nEND\r\n"
        "SUBPROGRAM Sq(a : b)\r\n  b = a^2\r\nEND\r\nz = f(4)\r\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    const auto v = kovtest::NumericValues(r.Output);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(static_cast<double>(v.begin()->second), 17.0, 17 * Nested);
  }
}

struct TErrorCase {
  const char* text;
  int message;
  const char* selected;  // the statement selected in the equations window
  const char* why;
};

TEST(ModulesE2E, ErrorsSelectTheStatementThatCausedThem) {
  const TErrorCase cases[] = {
      {"MODULE Fall(h : v)\r\n  v = sqrt(2*9.81*h)\r\n  w = v + 1\r\n", 100, "MODULE Fall(h : v)",
       "END missing at the end of the text: the header is selected"},
      {"MODULE Fall(h : v)\r\n  v = sqrt(2*9.81*h)\r\nCALL Fall(20 : v1)\r\n", 38,
       "CALL Fall(20 : v1)", "END missing: the main program's CALL lands inside the Module"},
      {"MODULE Fall(h : v)\r\n  v = sqrt(2*9.81*h)\r\nEND\r\nCALL Fall(20, 3 : v1)\r\n", 184,
       "CALL Fall(20, 3 : v1)", "one input too many"},
      {"MODULE Fall(h : v)\r\n  v = sqrt(2*9.81*h)\r\nEND\r\nCALL Fall(20 : v1, v2)\r\n", 184,
       "CALL Fall(20 : v1, v2)", "one output too many"},
      {"SUBPROGRAM Fall(h : v)\r\n  v = sqrt(2*9.81*h)\r\nEND\r\nCALL Fall(20, 3 : v1)\r\n", 184,
       "CALL Fall(20, 3 : v1)", "a Subprogram's inputs are counted too"},
      {"MODULE Fall(h : v)\r\n  v = sqrt(2*9.81*h)\r\nEND\r\nCALL Fall(20, v1)\r\n", 183,
       "CALL Fall(20, v1)", "the header has a colon, the call none"},
      {"x = 3\r\nMODULE Fall(h : v)\r\n  v = sqrt(2*9.81*h)\r\nEND\r\n", 250,
       "MODULE Fall(h : v)", "a Module after an equation of the main program"},
      {"MODULE A1(h : v)\r\nMODULE A2(h : v)\r\n", 31, "MODULE A2(h : v)", "nested definitions"},
      {"MODULE M1(h : v)\r\n  v = h\r\nEND\r\nMODULE m1(h : v)\r\n  v = h\r\nEND\r\n", 387,
       "MODULE m1(h : v)", "the same name defined twice"},
      {"MODULE Fall(h : v)\r\n  v = sqrt(2*9.81*h) + w\r\nEND\r\nCALL Fall(2 : y)\r\n", 251,
       "END", "more variables than equations"},
      {"FUNCTION f(x)\r\n  CALL Sq(x : y)\r\n  f := y\r\nEND\r\nMODULE Sq(a : b)\r\n  b = a^2\r\n"
       "END\r\nz = f(4)\r\n",
       249, nullptr, "a Function may call a Subprogram, not a Module"},
      {"MODULE MA(p : q)\r\n  CALL MB(p : q)\r\nEND\r\nMODULE MB(p : q)\r\n  CALL MA(p : q)\r\n"
       "END\r\nCALL MB(1 : r)\r\n",
       38, nullptr, "two Modules that call each other"},
      {"MODULE Fall(h : v)\r\n  v = h\r\n  $COMMON g\r\nEND\r\n", 252, "$COMMON g",
       "$COMMON after an equation of the Module"},
      {"MODULE m(a : b)\r\n  b = 2*a\r\nEND\r\n$COMPLEX ON\r\nCALL m(1 : y)\r\n", 313,
       "CALL m(1 : y)", "a Module in complex mode (a Subprogram is allowed)"},
  };
  for (const TErrorCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.ExitCode, 1) << c.why;
    if (c.message == 251) {
      // Offered with the counts and the Debug question; the batch answer is No.
      EXPECT_NE(r.ErrorOutput.find("Module Fall is underspecified"), std::string::npos)
          << c.why << ": " << r.ErrorOutput;
    } else {
      EXPECT_EQ(r.MessageNumber, c.message) << c.why << ": " << r.ErrorOutput;
    }
    if (c.message == 100) {
      EXPECT_NE(r.ErrorOutput.find("has no END statement"), std::string::npos) << r.ErrorOutput;
    }
    if (c.message == 252) {
      EXPECT_NE(r.ErrorOutput.find("Module Fall"), std::string::npos) << r.ErrorOutput;
    }
    if (c.selected) {
      EXPECT_EQ(HeadlessEditor().SelectedText(), c.selected) << c.why;
    }
  }
}

TEST(ModulesE2E, SubprogramInComplexMode) {
  const TBatchResult r =
      kovtest::SolveFresh("SUBPROGRAM m(a : b)\r\n  b = 2*a\r\nEND\r\n$COMPLEX ON\r\nCALL m(1 : y)\r\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  ExpectValue(v, "y_r", 2, Nested);
  ExpectValue(v, "y_i", 0, Nested);
}

TEST(ModulesE2E, ModuleWithoutInputsIsUnbalanced) {
  // Two equations fix both arguments: nothing is left for an input. The
  // Module is offered to the Debug window (the batch answer is No).
  const char* texts[] = {
      "MODULE m(a, b)\r\n  a = 2\r\n  b = a + 1\r\nEND\r\nx = 1\r\n",
      "MODULE m(: a, b)\r\n  a = 2\r\n  b = a + 1\r\nEND\r\nx = 1\r\n",
  };
  for (const char* text : texts) {
    const TBatchResult r = kovtest::SolveFresh(text);
    EXPECT_EQ(r.ExitCode, 1) << text;
    EXPECT_NE(r.ErrorOutput.find("Module m"), std::string::npos) << text << r.ErrorOutput;
    EXPECT_EQ(Workspace.DebugProblem ? Workspace.DebugProblem->Model.Name : "", "m") << text;
  }
}

TEST(ModulesE2E, UnbalancedModuleIsOnlyReportedWhenSolving) {
  StartBatchEngine(FindDataFolder(""));
  const TBatchResult r = SolveEquationsText(
      "MODULE Fall(h : v)\r\n  v = sqrt(2*9.81*h) + w\r\nEND\r\n", true);
  EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
}

TEST(ModulesE2E, CommonVariablesInFunctions) {
  const char* f = "FUNCTION f(x)\r\n$COMMON g\r\n  f := x*g\r\nEND\r\n";
  {
    const TBatchResult r = kovtest::SolveFresh(std::string(f) + "g = 3\r\nz = f(4)\r\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    ExpectValue(kovtest::NumericValues(r.Output), "z", 12);
  }
  {
    // g = 3 comes from a block of two equations; the call must wait for it
    // (solving z = f(4) first would read g's guess of 1 and give z = 4).
    const TBatchResult r = kovtest::SolveFresh(std::string(f) + "g + k = 5\r\ng - k = 1\r\nz = f(4)\r\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    ExpectValue(kovtest::NumericValues(r.Output), "z", 12);
  }
  {
    const TBatchResult r =
        kovtest::SolveFresh("FUNCTION f(x)\r\n$COMMON g\r\n  g := 2\r\n  f := x*g\r\nEND\r\ng = 3\r\nz = f(4)\r\n");
    EXPECT_EQ(r.MessageNumber, 340) << r.ErrorOutput;
  }
}

TEST(ModulesE2E, ASubprogramSolvedAgainAndAgainIsBlockedOnce) {
  // Pair(x : a): a + b = x, a - b^2 = 1 is a block of two, solved at every
  // evaluation of the caller's equation. With p = q + 1 the caller's root
  // has b = p - q = 1, so q = 1 + b^2 = 2 and p = 3.
  const char* text =
      "SUBPROGRAM Pair(x : a)\r\n  a + b = x\r\n  a - b^2 = 1\r\nEND\r\n"
      "CALL Pair(p : q)\r\np = q + 1\r\n";
  const int32_t before = kov::Solving.BlockingsMade;
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  ExpectValue(v, "q", 2, Nested);
  ExpectValue(v, "p", 3, Nested);
  TProblemRec* pair = ProblemNamed("PAIR");
  ASSERT_NE(pair, nullptr);
  ASSERT_GT(pair->Work.CallCount, 2);
  // The main program is blocked by the single-equation pass and again by the
  // solve (it is not the only problem); the Subprogram once for all its calls.
  EXPECT_EQ(kov::Solving.BlockingsMade - before, 3) << pair->Work.CallCount << " calls";
}
