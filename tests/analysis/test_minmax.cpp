// Min/Max end to end: an equations text with free variables, bounds given as
// a variable-information file would give them, the problem named in
// MinMaxSettings and run as the MINIMIZE and MAXIMIZE commands run it. The
// optima are closed forms worked by hand.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/MinMax.h"
#include "app/BatchSolve.h"
#include "app/CommandState.h"
#include "app/SolveTable.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/EquationEditor.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "views/DebugDiagnosis.h"
#include "views/SolutionModel.h"
#include "views/SolutionState.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

// A headless interface that answers the call-limit question as told and
// keeps the questions asked.
class AnsweringUI : public THeadlessInterface {
 public:
  int Answer = mrNo;
  std::vector<std::string> Questions;
  // A clock that stands still except while a question waits: ten seconds
  // each.
  bool SlowAnswers = false;
  uint32_t Clock = 0;
  uint32_t TickCount() override { return SlowAnswers ? Clock : THeadlessInterface::TickCount(); }
  int ShowMessageBox(const std::string& text, int kind, int helpContext, bool traceback) override {
    if (kind == 5) {
      Questions.push_back(text);
      Clock += 10000;
      return Answer;
    }
    return THeadlessInterface::ShowMessageBox(text, kind, helpContext, traceback);
  }
};

struct TBound {
  std::string name;
  long double guess, lower, upper;
};

class MinMaxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    HeadlessUI().RunLog.clear();
    SetUserInterface(&ui_);
  }
  void TearDown() override {
    SetUserInterface(nullptr);
    CloseMinMaxLog();
    kov::Run.MinMaxRunning = false;
    kov::Run.ErrorCode = 0;
    Tables.Reset();
  }

  // Loads Text with the guesses and limits of Bounds, and names the problem:
  // the objective, the independent variables and the method. The other
  // settings are the workspace's (call limit 400, tolerance 1E-4).
  void Define(const std::string& text, const std::vector<TBound>& bounds, const std::string& objective,
              const std::vector<std::string>& vars, int method, bool maximise = false) {
    LoadEquationsText(text);
    std::ostringstream info;
    info.precision(20);
    for (const TBound& b : bounds)
      info << b.name << '\t' << b.guess << '\t' << b.lower << '\t' << b.upper << "\tF3\t1\t\r\n";
    std::string problem;
    ASSERT_TRUE(ApplyVarInfoBytes("bounds.var", info.str(), problem)) << problem;
    TMinMaxSettings& s = MinMaxSettings();
    MakeMainProblemCurrent();
    s.Maximise = maximise ? 1 : 0;
    s.Objective = static_cast<int16_t>(FindOrAddVariable(objective, 0, 0));
    s.VarCount = static_cast<int16_t>(vars.size());
    for (size_t i = 0; i < vars.size(); ++i)
      s.Vars[i + 1] = static_cast<int16_t>(FindOrAddVariable(vars[i], 0, 0));
    s.Method = static_cast<int16_t>(method);
  }

  long double Value(const std::string& name) {
    MakeMainProblemCurrent();
    const TVariableRec* v = Workspace.MainProblem->Var(FindVarIndex(name));
    return v ? v->Value : -1E300L;
  }

  std::string Failure() {
    return "error " + std::to_string(kov::Run.ErrorCode) + ": " +
           (kov::Run.ErrorCode == msgTextInErrorText ? kov::Run.ErrorText : MessageText(kov::Run.ErrorCode));
  }

  AnsweringUI ui_;
};

// f = (x - 2.5)^2 + 1: minimum 1 at x = 2.5. g = x*(4 - x): maximum 4 at x = 2.
const char* const kOneFree = "f = (x - 2.5)^2 + 1\ng = x*(4 - x)\n";

}  // namespace

// ---- One independent variable ---------------------------------------------------------

TEST_F(MinMaxTest, OneVariableMethodsFindInteriorAndBoundOptima) {
  struct TCase {
    const char* why;
    std::string text;
    TBound bound;
    std::string objective;
    bool maximise;
    long double x, f;
  };
  const TCase cases[] = {
      {"interior minimum", "f = (x - 2.5)^2 + 1", {"x", 7, 0, 10}, "f", false, 2.5L, 1},
      {"interior maximum", "g = x*(4 - x)", {"x", 0.5, -3, 6}, "g", true, 2, 4},
      {"minimum on the lower bound", "f = x + 5", {"x", 3, 1, 5}, "f", false, 1, 6},
      {"maximum on the upper bound", "g = sqrt(x)", {"x", 2, 1, 9}, "g", true, 9, 3},
      {"a guess outside the bounds starts from their middle", "f = (x - 2.5)^2 + 1", {"x", 50, 0, 10},
       "f", false, 2.5L, 1},
  };
  for (const int method : {1, 2}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.why) + (method == 1 ? ", golden section" : ", quadratic"));
      Define(c.text, {c.bound}, c.objective, {"x"}, method, c.maximise);
      RunMinMaxCommand();
      ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
      // Both stop on an interval or a step below the tolerance as a share
      // of the range between the limits.
      const long double span = c.bound.upper - c.bound.lower;
      EXPECT_NEAR(Value("x"), c.x, 2E-4L * span);
      // On a bound the objective is as close as x is (a slope of about 1).
      EXPECT_NEAR(Value(c.objective), c.f, 2E-4L * span);
      EXPECT_TRUE(Workspace.SolutionAvailable);
      EXPECT_FALSE(kov::Run.MinMaxRunning);
    }
  }
}

TEST_F(MinMaxTest, GoldenSectionCountsItsCallsAndOnlyTheIntervalEndsIt) {
  // The interval, as a share of the range [0, 1E6], shrinks by 0.618 per
  // step: 0.618^(k+1) < 1E-4 first at k = 19 reductions, so 2 + 19 points,
  // the final solve at the chosen point and the first solve at the guess.
  // The same range in units a million times smaller takes the same calls.
  for (const long double unit : {1.0L, 1E-6L}) {
    SCOPED_TRACE(unit == 1 ? "range 1E6" : "range 1");
    Define("f = (x - " + std::to_string(static_cast<double>(123456 * unit)) + ")^2",
           {{"x", 500000 * unit, 0, 1E6L * unit}}, "f", {"x"}, 1);
    RunMinMaxCommand();
    ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
    EXPECT_EQ(MinMaxSettings().CallCount, 23);
    EXPECT_NEAR(Value("x"), 123456 * unit, 1E-4L * 1E6L * unit);
  }
}

TEST_F(MinMaxTest, TheQuadraticMethodReturnsAnEndThatIsBetterThanItsInteriorResult) {
  // f = -x^2 on [-1, 3] has its minimum at the end x = 3; from the guess 0.2
  // the search runs downhill to an end.
  Define("f = -x^2", {{"x", 0.2, -1, 3}}, "f", {"x"}, 2);
  RunMinMaxCommand();
  ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
  EXPECT_EQ(Value("x"), 3);
  EXPECT_EQ(Value("f"), -9);
}

// ---- Several independent variables ------------------------------------------------------

TEST_F(MinMaxTest, EveryMethodFindsTheOptimumOfSeveralVariables) {
  struct TCase {
    const char* why;
    std::string text;
    std::vector<TBound> bounds;
    std::vector<std::string> vars;
    bool maximise;
    std::vector<long double> x;
    long double f;
  };
  // The first needs a block of two equations solved at every point:
  // a = (x + y)/2, b = (x - y)/2, so a = 1, b = 2 gives x = 3, y = -1.
  const TCase cases[] = {
      {"interior, through a solved block", "a + b = x\na - b = y\nf = (a - 1)^2 + (b - 2)^2 + 3",
       {{"x", 0, -10, 10}, {"y", 0, -10, 10}}, {"x", "y"}, false, {3, -1}, 3},
      {"one coordinate on its upper bound", "f = (x - 3)^2 + 2*(y - 2)^2 + 1",
       {{"x", -4, -5, 5}, {"y", -4, -5, 1}}, {"x", "y"}, false, {3, 1}, 3},
      {"maximum of three variables", "f = 10 - (x - 1)^2 - 2*(y + 2)^2 - 3*(w - 0.5)^2",
       {{"x", 4, -5, 5}, {"y", 4, -5, 5}, {"w", 4, -5, 5}}, {"x", "y", "w"}, true, {1, -2, 0.5L}, 10},
  };
  struct TMethod {
    int number;
    const char* name;
    long double tolerance;  // of the setting
    long double within;     // of each coordinate
  };
  // Direct search and variable metric stop on relative steps; Nelder-Mead
  // on the spread of the objective (absolute), which allows errors of about
  // its square root in x; the genetic method on its generations only.
  const TMethod methods[] = {{1, "direct search", 1E-6L, 1E-4L},
                             {2, "variable metric", 1E-6L, 1E-4L},
                             {4, "Nelder-Mead", 1E-10L, 1E-4L},
                             {3, "genetic", 1E-4L, 2E-2L}};
  for (const TMethod& m : methods) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(m.name) + ": " + c.why);
      Define(c.text, c.bounds, "f", c.vars, m.number, c.maximise);
      MinMaxSettings().Tolerance = m.tolerance;
      MinMaxSettings().MaxCalls = 4000;
      RunMinMaxCommand();
      ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
      for (size_t i = 0; i < c.vars.size(); ++i)
        EXPECT_NEAR(Value(c.vars[i]), c.x[i], m.within) << c.vars[i];
      EXPECT_NEAR(Value("f"), c.f, m.number == 3 ? 1E-2L : 1E-6L);
      EXPECT_TRUE(Workspace.SolutionAvailable);
    }
  }
}

TEST_F(MinMaxTest, LineSearchesReachTheOptimumFromStartsAllOverTheBox) {
  // A quadratic whose line searches must trust only computed values: from
  // every start the result is the optimum (2, -3) within the tolerance.
  const char* text = "f = (x - 2)^2 + 4*(y + 3)^2 + (x - 2)*(y + 3) + 7";
  const long double starts[][2] = {{-8, -8}, {9, -7}, {-5, 9}, {7, 7}, {0.5L, 0.5L}, {-9.5L, 3},
                                   {2, 9},   {9, 9}, {-1, -9}, {5, -1}, {0, 0},       {-6, 4}};
  for (const int method : {1, 2}) {
    for (const auto& s : starts) {
      SCOPED_TRACE((method == 1 ? std::string("direct search from ") : std::string("variable metric from ")) +
                   std::to_string(static_cast<double>(s[0])) + ", " + std::to_string(static_cast<double>(s[1])));
      Define(text, {{"x", s[0], -10, 10}, {"y", s[1], -10, 10}}, "f", {"x", "y"}, method);
      RunMinMaxCommand();
      ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
      // The default tolerance, 1E-4 of the range 20: the last iteration
      // moved less than 2E-3, and the point is within a few of those.
      EXPECT_NEAR(Value("x"), 2, 5E-3L);
      EXPECT_NEAR(Value("y"), -3, 5E-3L);
      EXPECT_NEAR(Value("f"), 7, 5E-5L);
    }
  }
}

namespace {

// A Rankine cycle's figure of merit over the boiler pressure P_b and the
// turbine inlet temperature T_3, with the pressures in kPa or in MPa.
std::string RankineMerit(const std::string& pressureUnit, const std::string& condenserPressure) {
  return "$UnitSystem SI Mass K " + pressureUnit + " kJ\n"
         "P_c = " + condenserPressure + "\n"
         "eta_t = 0.85\n"
         "h_1 = Enthalpy(Steam_IAPWS, P=P_c, x=0)\n"
         "s_1 = Entropy(Steam_IAPWS, P=P_c, x=0)\n"
         "h_2 = Enthalpy(Steam_IAPWS, s=s_1, P=P_b)\n"
         "h_3 = Enthalpy(Steam_IAPWS, T=T_3, P=P_b)\n"
         "s_3 = Entropy(Steam_IAPWS, T=T_3, P=P_b)\n"
         "h_4s = Enthalpy(Steam_IAPWS, s=s_3, P=P_c)\n"
         "h_4 = h_3 - eta_t*(h_3 - h_4s)\n"
         "x_4 = Quality(Steam_IAPWS, h=h_4, P=P_c)\n"
         "w_net = (h_3 - h_4) - (h_2 - h_1)\n"
         "q_in = h_3 - h_2\n"
         "eta = w_net/q_in\n"
         "J = eta - 0.5*(0.9 - x_4)^2 - 1E-6*(T_3 - 700)^2\n";
}

// J at one point, solved with both variables given.
long double MeritAt(const std::string& text, long double pb, long double t3) {
  const TBatchResult r = SolveEquationsText(
      text + "P_b = " + BatchValueText(pb) + "\nT_3 = " + BatchValueText(t3) + "\n", false);
  const size_t at = r.Output.find("\nJ=");
  if (r.ExitCode != 0 || at == std::string::npos) return -1E30L;
  return std::strtold(r.Output.c_str() + at + 3, nullptr);
}

}  // namespace

TEST_F(MinMaxTest, TheUnitsOfTheVariablesDoNotChangeWhereAMethodStops) {
  // The optimum by a plain scan: first over the whole box, then at 0.1 K
  // near the best temperature of the best pressure.
  const std::string kPa = RankineMerit("kPa", "10");
  long double best = -1E30L, bestP = 0, bestT = 0;
  for (long double pb = 1000; pb <= 20000; pb += 1000)
    for (long double t3 = 600; t3 <= 900; t3 += 10)
      if (const long double j = MeritAt(kPa, pb, t3); j > best) best = j, bestP = pb, bestT = t3;
  ASSERT_EQ(bestP, 20000) << "the best boiler pressure of the scan lies on its upper limit";
  for (long double t3 = bestT - 10; t3 <= bestT + 10; t3 += 0.1L)
    if (const long double j = MeritAt(kPa, bestP, t3); j > best) best = j, bestT = t3;

  struct TUnits {
    const char* unit;
    const char* condenser;
    long double scale;  // kPa per unit
  };
  const TUnits units[] = {{"kPa", "10", 1}, {"MPa", "0.01", 1000}};
  const struct {
    int number;
    const char* name;
  } methods[] = {{1, "direct search"}, {2, "variable metric"}, {4, "Nelder-Mead"}};
  for (const auto& m : methods) {
    for (const TUnits& u : units) {
      SCOPED_TRACE(std::string(m.name) + " in " + u.unit);
      Define(RankineMerit(u.unit, u.condenser),
             {{"P_b", 5000 / u.scale, 1000 / u.scale, 20000 / u.scale}, {"T_3", 700, 600, 900}}, "J",
             {"P_b", "T_3"}, m.number, true);
      MinMaxSettings().MaxCalls = 2000;
      RunMinMaxCommand();
      ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
      EXPECT_NEAR(Value("P_b") * u.scale, 20000, 20000 * 1E-3L);
      EXPECT_NEAR(Value("T_3"), bestT, 2);
      // Flat near its maximum: J within 1E-5 of the scan's best.
      EXPECT_NEAR(Value("J"), best, 1E-5L);
    }
  }
}

TEST_F(MinMaxTest, AStepCutAtALimitGoesOnAlongTheLimit) {
  // The maximum of (x - 3)^2 + (y + 1)^2 on [-5, 5]^2 is the corner farthest
  // from (3, -1): (-5, 5), f = 64 + 36 = 100. From these starts the first
  // step meets x = -5 well before y reaches its limit.
  const long double starts[][2] = {{0, 0}, {1, 1}, {0.5L, -0.5L}};
  for (const int method : {1, 2, 4}) {
    for (const auto& start : starts) {
      SCOPED_TRACE("method " + std::to_string(method) + " from " + std::to_string(static_cast<double>(start[0])) +
                   ", " + std::to_string(static_cast<double>(start[1])));
      Define("f = (x - 3)^2 + (y + 1)^2", {{"x", start[0], -5, 5}, {"y", start[1], -5, 5}}, "f", {"x", "y"},
             method, true);
      MinMaxSettings().MaxCalls = 2000;
      MinMaxSettings().Tolerance = 1E-6L;
      RunMinMaxCommand();
      ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
      EXPECT_NEAR(Value("x"), -5, 1E-3L);
      EXPECT_NEAR(Value("y"), 5, 1E-3L);
      EXPECT_NEAR(Value("f"), 100, 1E-2L);
    }
  }
}

TEST_F(MinMaxTest, AStopOnTheStepWhileStillImprovingIsAWarning) {
  struct TCase {
    const char* why;
    std::string text;
    std::vector<TBound> bounds;
    std::vector<std::string> vars;
    int method;
    long double tolerance;
    bool warned;
  };
  // A tolerance of 0.9 of the range: the first iteration of the direct
  // search moves x by 2.5 of 4 and y by 3 of 5, less than that, while f
  // falls from 29.25 to 5. With the default tolerance the bowl is met
  // exactly and the last iteration gains nothing; one variable is met by a
  // parabola that fits at once.
  const TCase cases[] = {
      {"a tolerance coarser than the steps", "f = (x - 1)^2 + 2*(y + 1)^2 + 5", {{"x", -1.5, -2, 2}, {"y", 2, -2, 3}},
       {"x", "y"}, 1, 0.9L, true},
      {"a bowl", "f = (x - 1)^2 + 2*(y + 1)^2 + 5", {{"x", -1.5, -2, 2}, {"y", 2, -2, 3}}, {"x", "y"}, 1, 1E-4L,
       false},
      {"one variable", "f = (x - 2.5)^2 + 1", {{"x", 7, 0, 10}}, {"x"}, 2, 1E-4L, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    ui_.RunLog.clear();
    Define(c.text, c.bounds, "f", c.vars, c.method);
    MinMaxSettings().Tolerance = c.tolerance;
    MinMaxSettings().MaxCalls = 4000;
    RunMinMaxCommand();
    ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
    EXPECT_EQ(MinMaxStoppedWhileImproving(), c.warned);
    const std::string warning = "Warning: " + MinMaxStopWarning();
    const auto& log = ui_.RunLog;
    EXPECT_EQ(std::count(log.begin(), log.end(), warning), c.warned ? 1 : 0);
    if (c.warned) {
      EXPECT_NE(warning.find("f was still improving"), std::string::npos) << warning;
    }
  }
}

TEST_F(MinMaxTest, NelderMeadLeavesTheVariablesAtTheBestPointAndPullsBackAlongTheReflectionLine) {
  // The same bounded problem far from the origin and near it: the result
  // does not depend on where the origin lies. Minimum of
  // (x - 3 - c)^2 + (y - 2 - c)^2 with y <= 1 + c: (3 + c, 1 + c), f = 1.
  for (const long double c : {0.0L, 1000.0L, -40.0L}) {
    SCOPED_TRACE("shift " + std::to_string(static_cast<double>(c)));
    const std::string text = "f = (x - 3 - c)^2 + (y - 2 - c)^2\nc = " + std::to_string(static_cast<double>(c));
    Define(text, {{"x", c - 4, c - 5, c + 5}, {"y", c - 4, c - 5, c + 1}}, "f", {"x", "y"}, 4);
    MinMaxSettings().Tolerance = 1E-10L;
    MinMaxSettings().MaxCalls = 2000;
    RunMinMaxCommand();
    ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
    EXPECT_NEAR(Value("x"), 3 + c, 1E-4L);
    EXPECT_NEAR(Value("y"), 1 + c, 1E-4L);
    // The variables hold a solution: the objective is the one of the
    // independent values they hold, and it is the best value found.
    const long double dx = Value("x") - 3 - c, dy = Value("y") - 2 - c;
    EXPECT_NEAR(Value("f"), dx * dx + dy * dy, 1E-9L);
    EXPECT_EQ(Value("x"), kov::Run.MinMaxBestPoint[1]);
    EXPECT_EQ(Value("y"), kov::Run.MinMaxBestPoint[2]);
    EXPECT_EQ(Value("f"), kov::Run.MinMaxBestValue);
  }
}

TEST_F(MinMaxTest, NelderMeadFindsAnInteriorMinimumFromEverySeed) {
  // Random start vertices must never leave the simplex flattened against a
  // limit: the minimum (0.7, -1.3) is inside [-5, 5]^2.
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Define("f = (x - 0.7)^2 + 3*(y + 1.3)^2 + 2", {{"x", 4.9, -5, 5}, {"y", -4.9, -5, 5}}, "f", {"x", "y"}, 4);
    MinMaxSettings().Seed = seed;
    MinMaxSettings().Tolerance = 1E-8L;
    MinMaxSettings().MaxCalls = 1000;
    RunMinMaxCommand();
    ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
    ASSERT_NEAR(Value("x"), 0.7L, 1E-3L);
    ASSERT_NEAR(Value("y"), -1.3L, 1E-3L);
  }
}

TEST_F(MinMaxTest, NelderMeadSpendsAtLeastFiveCallsPerVariable) {
  // A spread test that passes at once and a call limit of 3 still leave the
  // simplex 5n = 10 calls, then one solve at the best point. Those calls
  // are past the limit: the point found is no solution (error 1006).
  Define("f = x^2 + y^2", {{"x", 1, -2, 2}, {"y", 1, -2, 2}}, "f", {"x", "y"}, 4);
  MinMaxSettings().Tolerance = 1E9L;
  MinMaxSettings().MaxCalls = 3;
  RunMinMaxCommand();
  EXPECT_EQ(kov::Run.ErrorCode, 1006) << Failure();
  EXPECT_FALSE(Workspace.SolutionAvailable);
  EXPECT_GE(MinMaxSettings().CallCount, 11);
  EXPECT_LE(MinMaxSettings().CallCount, 11 + 2);
  // With room for those calls the same run has its solution.
  Define("f = x^2 + y^2", {{"x", 1, -2, 2}, {"y", 1, -2, 2}}, "f", {"x", "y"}, 4);
  MinMaxSettings().Tolerance = 1E9L;
  MinMaxSettings().MaxCalls = 20;
  RunMinMaxCommand();
  EXPECT_EQ(kov::Run.ErrorCode, 0) << Failure();
  EXPECT_TRUE(Workspace.SolutionAvailable);
}

TEST_F(MinMaxTest, NelderMeadPastItsCallLimitSaysTheSolutionIsNotAvailable) {
  // Rosenbrock's valley, minimum 0 at (1, 1): the simplex needs far more
  // than these limits, and a step (a shrink costs n calls) carries the count
  // past them. The run says so instead of passing its point for the optimum.
  for (const int limit : {3, 20}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    Define("f = (1 - x)^2 + 100*(y - x^2)^2", {{"x", -1.5, -2, 2}, {"y", 2, -1, 3}}, "f", {"x", "y"}, 4);
    MinMaxSettings().Tolerance = 1E-12L;
    MinMaxSettings().MaxCalls = static_cast<uint16_t>(limit);
    RunMinMaxCommand();
    // The last step ended exactly at the limit in none of these runs.
    ASSERT_GT(MinMaxSettings().CallCount, limit + 1);
    EXPECT_EQ(kov::Run.ErrorCode, 1006) << Failure();
    EXPECT_FALSE(Workspace.SolutionAvailable);
    const std::string text = MessageText(1006);
    EXPECT_NE(text.find("not available"), std::string::npos) << text;
  }
}

// A simplex search the call limit ends with its simplex still wider than the
// tolerance did not converge: exactly at the limit its best point is kept
// and the run says it did not converge (1005, also under the Solution
// window's Min/Max line); past it there is no solution (1006). The minimum is
// 0 at c = 0, x = 0, y = 2, which these limits are far from reaching; with
// room for the search the same run converges and is solved.
TEST_F(MinMaxTest, NelderMeadEndedByItsCallLimitIsNoSolution) {
  const char* const text = "f = (x - c)^2 + (y - 2)^2 + c";
  const std::vector<TBound> box = {{"c", 5, 0, 10}, {"x", 1, -10, 10}, {"y", 1, -10, 10}};
  int atLimit = 0;
  for (int limit = 15; limit <= 40; ++limit) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    Define(text, box, "f", {"c", "x", "y"}, 4);
    MinMaxSettings().MaxCalls = static_cast<uint16_t>(limit);
    RunMinMaxCommand();
    const long double f = Value("f");
    ASSERT_GT(f, 1E-2L) << "the limit let the search converge";
    ASSERT_TRUE(kov::Run.ErrorCode == 1005 || kov::Run.ErrorCode == 1006) << Failure();
    if (kov::Run.ErrorCode == 1005) {
      ++atLimit;
      EXPECT_TRUE(Workspace.SolutionAvailable);
      // The search's calls and the solve at its best point.
      EXPECT_EQ(MinMaxSettings().CallCount, limit + 1);
      const long double dx = Value("x") - Value("c"), dy = Value("y") - 2;
      EXPECT_NEAR(f, dx * dx + dy * dy + Value("c"), 1E-12L);
      EXPECT_EQ(MinMaxCallLimitNote().rfind("Convergence was not attained within the specified maximum number of "
                                            "iterations (" + std::to_string(limit) + " function calls).",
                                            0),
                0u)
          << MinMaxCallLimitNote();
    } else {
      EXPECT_FALSE(Workspace.SolutionAvailable);
      EXPECT_GT(MinMaxSettings().CallCount, limit + 1);
    }
  }
  EXPECT_GT(atLimit, 0) << "no run ended exactly at its limit";
  Define(text, box, "f", {"c", "x", "y"}, 4);
  MinMaxSettings().MaxCalls = 4000;
  MinMaxSettings().Tolerance = 1E-10L;
  RunMinMaxCommand();
  EXPECT_EQ(kov::Run.ErrorCode, 0) << Failure();
  EXPECT_TRUE(Workspace.SolutionAvailable);
  EXPECT_LT(Value("f"), 1E-4L);
  EXPECT_EQ(MinMaxCallLimitNote(), "");
}

TEST_F(MinMaxTest, TheSameSeedRepeatsARunAndTheSeedIsASetting) {
  auto run = [this](uint64_t seed) {
    Define("f = (x - 1)^2 + (y - 2)^2", {{"x", 0, -5, 5}, {"y", 0, -5, 5}}, "f", {"x", "y"}, 3);
    MinMaxSettings().Seed = seed;
    MinMaxSettings().Individuals = 16;
    MinMaxSettings().Generations = 16;
    RunMinMaxCommand();
    EXPECT_EQ(kov::Run.ErrorCode, 0) << Failure();
    return std::make_pair(Value("x"), Value("y"));
  };
  const auto first = run(77);
  EXPECT_EQ(run(77), first);
  EXPECT_NE(run(78), first);
  // 16 individuals and 16 generations: 16 + 16 * (16 + 1) evaluations, the
  // method's last one and the driver's solve at the best point.
  EXPECT_EQ(MinMaxSettings().CallCount, 16 + 16 * 17 + 2);
  EXPECT_EQ(MinMaxSettings().GenerationsRun, 16);
}

// ---- The call limit ---------------------------------------------------------------------

TEST_F(MinMaxTest, TheCallLimitAsksToDoubleAndNoKeepsTheBestPoint) {
  // Direct search on a problem that needs far more than 12 calls.
  for (const int answer : {mrNo, mrYes}) {
    SCOPED_TRACE(answer == mrNo ? "No" : "Yes");
    ui_.Answer = answer;
    ui_.Questions.clear();
    Define("f = (x - 2)^2 + (y - 1)^2 + 0.5*x*y", {{"x", -9, -10, 10}, {"y", 9, -10, 10}}, "f", {"x", "y"}, 1);
    MinMaxSettings().MaxCalls = 12;
    // Asked of a person: batch work takes the default answer, Yes.
    kov::Run.BatchMode = false;
    ui_.SlowAnswers = true;
    RunMinMaxCommand();
    ui_.SlowAnswers = false;
    kov::Run.BatchMode = true;
    // The calculation time leaves out the time the question waited.
    EXPECT_EQ(Solving.SolveEndTime - Solving.SolveStartTime, 0u);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
    ASSERT_FALSE(ui_.Questions.empty());
    EXPECT_EQ(ui_.Questions[0], MessageText(msgDoubleCallLimit));
    if (answer == mrNo) {
      EXPECT_EQ(ui_.Questions.size(), 1u);
      EXPECT_EQ(MinMaxSettings().MaxCalls, 12);
      EXPECT_EQ(MinMaxSettings().CallCount, 12);
      EXPECT_TRUE(Workspace.SolutionAvailable);
      // The variables hold the best point found.
      EXPECT_EQ(Value("x"), kov::Run.MinMaxBestPoint[1]);
      EXPECT_EQ(Value("y"), kov::Run.MinMaxBestPoint[2]);
    } else {
      // Doubled each time it is reached, until the search converges; the
      // solves that close the search (at the point it found) do not test
      // the limit, and the solution is there.
      EXPECT_EQ(MinMaxSettings().MaxCalls, 12 << ui_.Questions.size());
      EXPECT_LE(MinMaxSettings().CallCount, MinMaxSettings().MaxCalls + 2);
      EXPECT_TRUE(Workspace.SolutionAvailable);
      // x = (8 - 2 * 1.75... ): the optimum of the closed form solves
      // 2(x - 2) + 0.5 y = 0, 2(y - 1) + 0.5 x = 0: x = 28/15, y = 8/15.
      EXPECT_NEAR(Value("x"), 28.0L / 15, 1E-3L);
      EXPECT_NEAR(Value("y"), 8.0L / 15, 1E-3L);
    }
  }
}

// Rosenbrock's valley, f = 100 (y - x^2)^2 + (1 - x)^2, has its minimum 0
// at x = y = 1. The variable metric method from (-1.2, 1) in [-5, 5]^2
// reaches its limit of 400 calls and is allowed more: it goes on where it
// stands and runs to its own convergence test (a new limit reached would ask
// again), the same search as one allowed 5000 calls from the start, which
// ends near 6E-7 after about 600 calls.
TEST_F(MinMaxTest, AfterMoreCallsAreAllowedTheSearchRunsOnToItsConvergenceTest) {
  const char* const rosenbrock = "f = 100*(y - x^2)^2 + (1 - x)^2";
  const std::vector<TBound> box = {{"x", -1.2L, -5, 5}, {"y", 1, -5, 5}};
  ui_.Answer = mrYes;
  ui_.Questions.clear();
  Define(rosenbrock, box, "f", {"x", "y"}, 2);
  MinMaxSettings().MaxCalls = 400;
  kov::Run.BatchMode = false;
  RunMinMaxCommand();
  kov::Run.BatchMode = true;
  ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
  ASSERT_FALSE(ui_.Questions.empty());
  // Each question doubled the limit; the search ended on its own test
  // inside the last limit.
  EXPECT_EQ(MinMaxSettings().MaxCalls, 400 << ui_.Questions.size());
  EXPECT_LE(MinMaxSettings().CallCount, MinMaxSettings().MaxCalls);
  EXPECT_FALSE(MinMaxStoppedWhileImproving());
  const long double x = Value("x"), y = Value("y"), f = Value("f");
  const int32_t calls = MinMaxSettings().CallCount;
  EXPECT_NEAR(f, 100 * (y - x * x) * (y - x * x) + (1 - x) * (1 - x), 1E-15L);
  EXPECT_LT(f, 1E-5L);
  EXPECT_NEAR(x, 1, 3E-3L);
  EXPECT_NEAR(y, 1, 6E-3L);
  // The same search as one allowed 5000 calls from the start.
  Define(rosenbrock, box, "f", {"x", "y"}, 2);
  MinMaxSettings().MaxCalls = 5000;
  RunMinMaxCommand();
  ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
  EXPECT_EQ(Value("x"), x);
  EXPECT_EQ(Value("y"), y);
  EXPECT_EQ(MinMaxSettings().CallCount, calls);
}

// A batch run has nobody to allow more calls: it stops at the limit without
// asking, keeps the best point found and says it did not converge.
TEST_F(MinMaxTest, ABatchRunThatReachesTheCallLimitSaysItDidNotConverge) {
  ui_.Questions.clear();
  ui_.RunLog.clear();
  Define("f = (x - 2)^2 + (y - 1)^2 + 0.5*x*y\ng = x + 2*y", {{"x", -9, -10, 10}, {"y", 9, -10, 10}}, "f",
         {"x", "y"}, 1);
  MinMaxSettings().MaxCalls = 11;
  RunMinMaxCommand();
  EXPECT_EQ(kov::Run.ErrorCode, 1005);
  // The variables hold the solution at the best point found, the solution
  // of the run: g too belongs to that point (the search stopped in a line
  // search that had gone past it).
  EXPECT_TRUE(Workspace.SolutionAvailable);
  EXPECT_EQ(Value("g"), Value("x") + 2 * Value("y"));
  EXPECT_EQ(MinMaxSettings().MaxCalls, 11);
  EXPECT_EQ(MinMaxSettings().CallCount, 11);
  EXPECT_TRUE(ui_.Questions.empty());
  for (const std::string& line : ui_.RunLog)
    EXPECT_EQ(line.find(MessageText(msgDoubleCallLimit)), std::string::npos) << line;
  EXPECT_EQ(MessageText(1005).rfind("Convergence was not attained within the specified maximum number of "
                                    "iterations (11 function calls).",
                                    0),
            0u);
  EXPECT_EQ(Value("x"), kov::Run.MinMaxBestPoint[1]);
  EXPECT_EQ(Value("y"), kov::Run.MinMaxBestPoint[2]);
}

// The final display waits for Continue (ten seconds here): the calculation
// time is the search's alone, for a one-variable and a several-variable run.
TEST_F(MinMaxTest, TheWaitForContinueIsNoCalculationTime) {
  static AnsweringUI* clockUI = nullptr;
  clockUI = &ui_;
  TProgressWindow& pw = ProgressWindow();
  const TProgressWindow saved = pw;
  pw = TProgressWindow();
  pw.FinalDisplay = [] { clockUI->Clock += 10000; };
  ui_.SlowAnswers = true;
  for (const bool two : {false, true}) {
    SCOPED_TRACE(two ? "two variables" : "one variable");
    if (two)
      Define("y = (x - 2)^2 + (z - 1)^2 + 1", {{"x", 1, 0, 5}, {"z", 1, 0, 5}}, "y", {"x", "z"}, 1);
    else
      Define("y = (x - 2)^2 + 1", {{"x", 1, 0, 5}}, "y", {"x"}, 1);
    const uint32_t before = ui_.Clock;
    RunMinMaxCommand();
    ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
    EXPECT_EQ(ui_.Clock - before, 10000u);  // the wait happened
    EXPECT_EQ(Solving.SolveEndTime - Solving.SolveStartTime, 0u);
  }
  ui_.SlowAnswers = false;
  pw = saved;
}

// A single run's progress window names what the run does: the objective
// and, in parentheses, the variables it varies. A table run leaves the
// caption to the table loop, which names the run.
TEST_F(MinMaxTest, TheProgressCaptionNamesTheObjectiveAndTheIndependentVariables) {
  static std::vector<std::string> captions;
  captions.clear();
  TProgressWindow& pw = ProgressWindow();
  const TProgressWindow saved = pw;
  pw = TProgressWindow();
  pw.Create = [](bool) {};
  pw.SetCaption = [](const std::string& caption) { captions.push_back(caption); };
  Define("y = (x - 2)^2 + (z - 1)^2 + 1\ng = x*(4 - x)", {{"x", 1, 0, 5}, {"z", 1, 0, 5}}, "y", {"x", "z"}, 1);
  RunMinMaxCommand();
  ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
  Define("g = x*(4 - x)", {{"x", 1, 0, 5}}, "g", {"x"}, 2, true);
  RunMinMaxCommand();
  ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
  EXPECT_EQ(captions, (std::vector<std::string>{"Minimizing y(x,z)", "Maximizing g(x)"}));

  captions.clear();
  Define("f = (x - c)^2 + c", {{"x", 0, -10, 10}}, "f", {"x"}, 2);
  MakeMainProblemCurrent();
  TTableForm* form = MakeParametricTable(
      {FindOrAddVariable("c", 0, 0), FindOrAddVariable("x", 0, 0), FindOrAddVariable("f", 0, 0)}, 2, "Table 1");
  ASSERT_NE(form, nullptr);
  for (int r = 1; r <= 2; ++r) form->SetmyCell(0, 1, r, r, 1, 1);
  kov::Run.MinMaxRunning = true;
  DoSolveTable();
  kov::Run.MinMaxRunning = false;
  ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
  EXPECT_TRUE(captions.empty());
  pw = saved;
}

TEST_F(MinMaxTest, TheUserStopsALongRunWithMessage58AndKeepsTheBestPoint) {
  // A user who presses Esc once, during the run's sixth solve.
  class BreakingUI : public THeadlessInterface {
   public:
    bool pressed = false;
    uint32_t clock = 0;
    bool PollUserBreak() override {
      if (pressed || MinMaxSettings().CallCount < 6) return false;
      return pressed = true;
    }
    uint32_t TickCount() override { return clock += 1000; }
  };
  for (const int method : {1, 2, 3, 4}) {
    SCOPED_TRACE("method " + std::to_string(method));
    BreakingUI ui;
    Define("f = (x - 2)^2 + (y - 1)^2", {{"x", -9, -10, 10}, {"y", 9, -10, 10}}, "f", {"x", "y"}, method);
    MinMaxSettings().Individuals = 16;
    SetUserInterface(&ui);
    RunMinMaxCommand();
    SetUserInterface(&ui_);
    EXPECT_EQ(kov::Run.ErrorCode, msgCancelledByUser);
    EXPECT_TRUE(kov::Run.StopRequested);
    // Far fewer solves than a whole run, and the variables hold the best
    // point found, solved.
    EXPECT_LT(MinMaxSettings().CallCount, method == 3 ? 16 * 3 : 40);
    EXPECT_EQ(Value("x"), kov::Run.MinMaxBestPoint[1]);
    EXPECT_EQ(Value("y"), kov::Run.MinMaxBestPoint[2]);
    const long double dx = Value("x") - 2, dy = Value("y") - 1;
    EXPECT_NEAR(Value("f"), dx * dx + dy * dy, 1E-9L);
    kov::Run.StopRequested = false;
  }
}

// ---- What the run refuses ---------------------------------------------------------------

TEST_F(MinMaxTest, UnsetBoundsAndWrongVariablesAreRefusedBeforeAnySolve) {
  struct TCase {
    const char* why;
    std::vector<TBound> bounds;
    std::vector<std::string> vars;
    int message;
    std::string param;
  };
  const long double unset = 1E3999L;
  const TCase cases[] = {
      {"no bounds at all (the factory limits)", {{"x", 1, -unset, unset}, {"y", 1, -5, 5}}, {"x", "y"},
       msgMinMaxBoundsNotSet, "x"},
      {"only a lower bound", {{"x", 1, -5, 5}, {"y", 1, -5, unset}}, {"x", "y"}, msgMinMaxBoundsNotSet, "y"},
      // Found when the limits are applied, before the run.
      {"bounds the wrong way round", {{"x", 1, 5, -5}, {"y", 1, -5, 5}}, {"x", "y"}, msgBoundsEqual, "x"},
      {"one variable fewer than the freedoms", {{"x", 1, -5, 5}, {"y", 1, -5, 5}}, {"x"},
       msgMinMaxVariableCount, "2"},
      {"a variable named twice", {{"x", 1, -5, 5}, {"y", 1, -5, 5}}, {"x", "x"}, msgMinMaxVariableInvalid, "x"},
      {"the objective varied", {{"x", 1, -5, 5}, {"y", 1, -5, 5}}, {"x", "f"}, msgMinMaxVariableInvalid, "f"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    Define("f = x^2 + y^2", c.bounds, "f", c.vars, 2);
    RunMinMaxCommand();
    EXPECT_EQ(kov::Run.ErrorCode, c.message);
    EXPECT_EQ(kov::Run.MessageParams[1], c.param);
    EXPECT_EQ(MinMaxSettings().CallCount, 0);
    EXPECT_FALSE(kov::Run.MinMaxRunning);
    EXPECT_FALSE(Workspace.SolutionAvailable);
  }
}

TEST_F(MinMaxTest, DegreesOfFreedomOutsideOneToTwentyAreErrors385And386) {
  // Square: 0 degrees of freedom.
  Define("f = x^2\nx = 3", {{"x", 1, -5, 5}}, "f", {"x"}, 1);
  RunMinMaxCommand();
  EXPECT_EQ(kov::Run.ErrorCode, msgMinMaxTooFewFreedoms);
  EXPECT_EQ(MessageText(kov::Run.ErrorCode),
            "The number of degrees of freedom is 0.  Optimization is not possible.");
  // A Function reading a main-program variable through $COMMON: the message
  // adds that such variables cannot be optimisation variables.
  Define("FUNCTION g(z)\n$COMMON w\n  g := z + w\nEND\nw = 1\nx = 2\nf = g(x)\n", {{"x", 1, -5, 5}}, "f",
         {"x"}, 1);
  RunMinMaxCommand();
  EXPECT_EQ(kov::Run.ErrorCode, msgTextInErrorText);
  EXPECT_EQ(kov::Run.ErrorText,
            "The number of degrees of freedom is 0.  Optimization is not possible.  Note that variables in "
            "$COMMON can not be used as optimization variables.");
  // 21 free variables.
  std::string sum = "f = 0";
  for (int i = 1; i <= 21; ++i) sum += " + x" + std::to_string(i) + "^2";
  Define(sum, {}, "f", {"x1"}, 1);
  RunMinMaxCommand();
  EXPECT_EQ(kov::Run.ErrorCode, msgMinMaxTooManyFreedoms);
  EXPECT_EQ(MessageText(kov::Run.ErrorCode),
            "The number of degrees of freedom is 21.  The maximum degrees of freedom is 20.");
  EXPECT_FALSE(kov::Run.MinMaxRunning);
}

// The Debug window offered with message 385 counts the equations as the
// check did: a square set solved by its single equations has none too many.
TEST_F(MinMaxTest, TheDebugWindowAfterZeroDegreesOfFreedomCountsNoEquationTooMany) {
  Define("f = (x-0.3)^2+2\nx = 1", {{"x", 1, -5, 5}}, "f", {"x"}, 1);
  // As the menu command runs it: the single equations are solved before the
  // degrees of freedom are counted.
  kov::Run.MinMaxRunning = true;
  const kov::TBatchResult r = SolveLoadedWorkspace(false);
  EXPECT_EQ(r.MessageNumber, msgMinMaxTooFewFreedoms) << r.ErrorOutput;
  kov::Run.MinMaxRunning = false;
  ASSERT_EQ(Workspace.MinMaxDegreesOfFreedom, 0);
  kov::Run.ErrorCode = 0;
  const TDebugPage page = DiagnoseEquationCount(Workspace.MainProblem);
  EXPECT_EQ(page.DegreesOfFreedom, 0);
  const std::string text = DebugPageText(page);
  EXPECT_EQ(text.find("too many"), std::string::npos) << text;
  // f occurs once; nothing else can be said of a problem that is complete.
  EXPECT_NE(text.find("The following variables only appear once and may be mistyped."), std::string::npos) << text;
  EXPECT_NE(text.find("Additional debug information is not available.  Sorry..."), std::string::npos) << text;
}

TEST_F(MinMaxTest, AFailedSolveStopsTheRunWithItsCallNumberOrBecomesAPenalty) {
  // ln(x) fails for x <= 0: the first trial at the lower end, call 2 (the
  // guess is call 1), fails.
  Define("f = (x - 2)^2 + 0*ln(x)", {{"x", 1, -1, 4}}, "f", {"x"}, 2);
  MinMaxSettings().StopOnError = 1;
  RunMinMaxCommand();
  ASSERT_EQ(kov::Run.ErrorCode, msgTextInErrorText);
  EXPECT_EQ(kov::Run.ErrorText.rfind("Call 2: ", 0), 0u) << kov::Run.ErrorText;
  // Without "Stop if error occurs" the end moves inward and the run goes on.
  Define("f = (x - 2)^2 + 0*ln(x)", {{"x", 1, -1, 4}}, "f", {"x"}, 2);
  MinMaxSettings().StopOnError = 0;
  RunMinMaxCommand();
  ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
  EXPECT_NEAR(Value("x"), 2, 1E-3L);
}

// Without "Stop if error occurs" a failed trial solve is a warning: with
// warning messages displayed, the failure of the run's last trial, which no
// later trial removes, stays in the warnings window, whichever method and
// however many independent variables (the solve that failed has ended, so
// its unfinished block does not silence it).
TEST_F(MinMaxTest, TheLastFailedTrialSolveStaysAWarning) {
  struct TCase {
    const char* text;
    std::vector<TBound> bounds;
    std::vector<std::string> vars;
    int method;
  };
  const TCase cases[] = {
      {"h = ln(x - 100)\nf = (x - 3)^2 + 0*h", {{"x", 1, -5, 10}}, {"x"}, 1},
      {"h = ln(x - 100)\nf = (x - 3)^2 + (y - 2)^2 + 0*h", {{"x", 1, -5, 10}, {"y", 0, -10, 10}}, {"x", "y"}, 1},
      {"h = ln(x - 100)\nf = (x - 3)^2 + (y - 2)^2 + 0*h", {{"x", 1, -5, 10}, {"y", 0, -10, 10}}, {"x", "y"}, 2},
      {"h = ln(x - 100)\nf = (x - 3)^2 + (y - 2)^2 + 0*h", {{"x", 1, -5, 10}, {"y", 0, -10, 10}}, {"x", "y"}, 4},
  };
  const uint8_t warnings = Settings.Preferences.DisplayWarningsPref;
  Settings.Preferences.DisplayWarningsPref = 1;
  ui_.Answer = mrNo;
  for (const TCase& c : cases) {
    Define(c.text, c.bounds, "f", c.vars, c.method);
    MinMaxSettings().StopOnError = 0;
    MinMaxSettings().MaxCalls = 60;
    RunMinMaxCommand();
    // (Every trial failed: the run may end at its call limit, which it says.)
    EXPECT_TRUE(kov::Run.ErrorCode <= 0 || MinMaxEndedAtCallLimit()) << Failure();
    bool shown = false;
    for (const std::string& line : Warnings.WarningLines)
      if (line.rfind("Call ", 0) == 0 && line.find("logarithm") != std::string::npos) shown = true;
    EXPECT_TRUE(shown) << "method " << c.method << ", " << c.vars.size() << " variable(s): "
                       << Warnings.WarningLines.size() << " warning line(s)";
  }
  Settings.Preferences.DisplayWarningsPref = warnings;
}

// Trial solves that failed along the way leave nothing behind once a later
// solve succeeds: the run's final values are a solution and the Solution
// window shows them as such (no grey values, no note about them).
TEST_F(MinMaxTest, FailedTrialSolvesDoNotGreyTheFinalSolution) {
  Define("f = (x - 2)^2 + 0*ln(x)\nzz = f + 1", {{"x", 1, -1, 4}}, "f", {"x"}, 2);
  MinMaxSettings().StopOnError = 0;
  RunMinMaxCommand();
  ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
  ASSERT_NEAR(Value("x"), 2, 1E-3L);
  EXPECT_TRUE(Workspace.SolutionAvailable);
  SolutionView.Reset();
  kov::Run.BatchMode = false;
  bool tall = false;
  ActivateSolution(tall);
  const TSolutionPage page = BuildSolutionPage("Main", 0);
  ASSERT_EQ(page.Lists.size(), 1u);
  for (const char* name : {"f", "x", "zz"}) {
    bool listed = false;
    for (const TSolutionItem& i : page.Lists[0].Items)
      if (i.Name == name) {
        listed = true;
        EXPECT_EQ(i.Style.TextColor, 0) << name;
      }
    EXPECT_TRUE(listed) << name;
  }
  for (const TSolutionText& t : page.Bottom)
    EXPECT_EQ(t.Text.find("gray type"), std::string::npos) << t.Text;
  kov::Run.BatchMode = true;
  SolutionView.Reset();
}

// ---- The log file -------------------------------------------------------------------------

namespace {

std::vector<std::string> FileLines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

}  // namespace

TEST_F(MinMaxTest, TheLogHoldsEveryPointOrEachNewBestPoint) {
  const kovtest::TTempFolder folder("minmax_log");
  const std::string file = folder.Dir() + "points.log";
  // Maximising g = x*(4 - x) by golden section: the log shows f as the
  // negated objective, the independent value and the call number; 23 calls
  // as for any range (see GoldenSectionCountsItsCalls...).
  Define("g = x*(4 - x)", {{"x", 1, 0, 5}}, "g", {"x"}, 1, true);
  MinMaxSettings().LogMode = 1;
  MinMaxSettings().LogFileName = file;
  ASSERT_TRUE(OpenMinMaxLog());
  RunMinMaxCommand();
  ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
  EXPECT_FALSE(MinMaxLogOpen());
  std::vector<std::string> lines = FileLines(file);
  // The header, then the points: nothing in between.
  ASSERT_EQ(lines.size(), 1u + 23u);
  EXPECT_EQ(lines[0], "g\tx\tFunction Calls");
  for (int k = 1; k <= 23; ++k) {
    const std::vector<std::string> f = Fields(lines[static_cast<size_t>(k)]);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].size(), 23u);
    const long double x = std::stold(f[1]);
    EXPECT_NEAR(std::stold(f[0]), -x * (4 - x), 1E-9L * std::max<long double>(1, x * x));
    EXPECT_EQ(f[2], std::to_string(k));
  }
  // Best points only: each line better than the one before.
  Define("g = x*(4 - x)", {{"x", 1, 0, 5}}, "g", {"x"}, 1, true);
  MinMaxSettings().LogMode = 2;
  MinMaxSettings().LogFileName = file;
  ASSERT_TRUE(OpenMinMaxLog());
  RunMinMaxCommand();
  lines = FileLines(file);
  ASSERT_GT(lines.size(), 2u);
  for (size_t k = 2; k < lines.size(); ++k)
    EXPECT_LT(std::stold(Fields(lines[k])[0]), std::stold(Fields(lines[k - 1])[0]));
  EXPECT_NEAR(std::stold(Fields(lines.back())[0]), -4, 1E-6L);
}

// The log is opened in place, in a folder others may write to: a link put at
// its name is refused with the message naming it, and one that appears
// between a look at the name and the opening is not written through either.
TEST_F(MinMaxTest, TheLogIsNeverWrittenThroughALinkAtItsName) {
  const kovtest::TTempFolder folder("minmax_log_link");
  const std::string log = folder.Dir() + "points.log";
  const std::string victim = folder.Dir() + "victim.txt";
  const std::string kept = "the user's own file\n";
  std::ofstream(victim) << kept;
  const auto victimText = [&] {
    std::ifstream in(victim);
    std::stringstream t;
    t << in.rdbuf();
    return t.str();
  };
  Define("g = x*(4 - x)", {{"x", 1, 0, 5}}, "g", {"x"}, 1, true);
  ASSERT_EQ(::symlink(victim.c_str(), log.c_str()), 0);
  MinMaxSettings().LogMode = 1;
  MinMaxSettings().LogFileName = log;
  ForgetReportedMessage();
  EXPECT_FALSE(OpenMinMaxLog());
  const std::string message = LastReportedMessage();
  EXPECT_NE(message.find(log), std::string::npos) << message;
  EXPECT_NE(message.find("a symbolic link"), std::string::npos) << message;
  EXPECT_EQ(victimText(), kept);
  // The name turns from a regular file into a link and back while the log
  // is opened again and again.
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const std::string link = folder.Dir() + "l.tmp", plain = folder.Dir() + "p.tmp";
    while (!stop) {
      ::symlink(victim.c_str(), link.c_str());
      ::rename(link.c_str(), log.c_str());
      std::ofstream(plain).close();
      ::rename(plain.c_str(), log.c_str());
    }
  });
  for (int i = 0; i < 8000 && victimText() == kept; ++i) {
    MinMaxSettings().LogMode = 1;
    if (OpenMinMaxLog()) CloseMinMaxLog();
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(victimText(), kept) << "the log was written through a link";
}

TEST_F(MinMaxTest, TheGeneticLogShowsTheObjectiveAndTheGeneration) {
  const kovtest::TTempFolder folder("minmax_genetic_log");
  const std::string file = folder.Dir() + "genetic.log";
  Define("f = (x - 1)^2 + (y - 2)^2 + 3", {{"x", 0, -5, 5}, {"y", 0, -5, 5}}, "f", {"x", "y"}, 3);
  MinMaxSettings().Individuals = 16;
  MinMaxSettings().Generations = 16;
  MinMaxSettings().LogMode = 1;
  MinMaxSettings().LogFileName = file;
  ASSERT_TRUE(OpenMinMaxLog());
  RunMinMaxCommand();
  ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
  const std::vector<std::string> lines = FileLines(file);
  EXPECT_EQ(lines[0], "f\tx\ty\tFunction Calls\tGeneration");
  ASSERT_EQ(lines.size(), 1u + static_cast<size_t>(MinMaxSettings().CallCount));
  for (size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string> f = Fields(lines[k]);
    ASSERT_EQ(f.size(), 5u);
    const long double x = std::stold(f[1]), y = std::stold(f[2]);
    // The objective itself, although the method maximises its negation.
    EXPECT_NEAR(std::stold(f[0]), (x - 1) * (x - 1) + (y - 2) * (y - 2) + 3, 1E-9L);
    EXPECT_EQ(f[3], std::to_string(k));
  }
  EXPECT_EQ(Fields(lines[1])[4], "0");
  EXPECT_EQ(Fields(lines.back())[4], "16");
}

// ---- Min/Max Table ------------------------------------------------------------------------

TEST_F(MinMaxTest, MinMaxTableOptimisesEveryRunAndLogsEachRun) {
  const kovtest::TTempFolder folder("minmax_table");
  const std::string file = folder.Dir() + "table.log";
  // f = (x - c)^2 + c: in run k, c = k, the minimum is x = k, f = k.
  Define("f = (x - c)^2 + c", {{"x", 0, -10, 10}}, "f", {"x"}, 2);
  EquationEditor().SetText("f = (x - c)^2 + c");
  MakeMainProblemCurrent();
  std::vector<int32_t> vars;
  for (const char* name : {"c", "x", "f"}) vars.push_back(FindOrAddVariable(name, 0, 0));
  TTableForm* form = MakeParametricTable(vars, 4, "Table 1");
  ASSERT_NE(form, nullptr);
  for (int r = 1; r <= 4; ++r) form->SetmyCell(0, 1, r, r, 1, 1);
  Commands.SolveTable.StopOnTableError = 1;
  MinMaxSettings().LogMode = 2;
  MinMaxSettings().LogFileName = file;
  ASSERT_TRUE(OpenMinMaxLog());
  kov::Run.MinMaxRunning = true;
  DoSolveTable();
  kov::Run.MinMaxRunning = false;
  ASSERT_EQ(kov::Run.ErrorCode, 0) << Failure();
  EXPECT_FALSE(MinMaxLogOpen());
  for (int r = 1; r <= 4; ++r) {
    SCOPED_TRACE("run " + std::to_string(r));
    std::string text;
    uint8_t input = 0;
    EXPECT_NEAR(form->GetMyCell(0, r, 2, text, input, 0), r, 1E-3L);
    EXPECT_NEAR(form->GetMyCell(0, r, 3, text, input, 0), r, 1E-6L);
  }
  int runLines = 0;
  for (const std::string& line : FileLines(file)) {
    if (line.rfind("Run ", 0) == 0) {
      EXPECT_EQ(line, "Run " + std::to_string(++runLines));
    }
  }
  EXPECT_EQ(runLines, 4);
}

TEST_F(MinMaxTest, AMinMaxTableRunRefusedForUnsetBoundsSaysSo) {
  // x has no upper limit: every run is refused with the bounds message, not
  // taken for a run whose equations and unknowns do not match.
  Define("f = (x - c)^2 + c", {{"x", 0, -10, 10}}, "f", {"x"}, 2);
  EquationEditor().SetText("f = (x - c)^2 + c");
  MakeMainProblemCurrent();
  std::vector<int32_t> vars;
  for (const char* name : {"c", "x", "f"}) vars.push_back(FindOrAddVariable(name, 0, 0));
  Workspace.MainProblem->Var(vars[1])->Upper = std::numeric_limits<long double>::infinity();
  TTableForm* form = MakeParametricTable(vars, 2, "Table 1");
  ASSERT_NE(form, nullptr);
  for (int r = 1; r <= 2; ++r) form->SetmyCell(0, 1, r, r, 1, 1);
  Commands.SolveTable.StopOnTableError = 1;
  kov::Run.MinMaxRunning = true;
  ui_.RunLog.clear();
  DoSolveTable();
  kov::Run.MinMaxRunning = false;
  std::string said = Failure() + "\n";
  for (const std::string& line : ui_.RunLog) said += line + "\n";
  EXPECT_NE(said.find("Independent variable x has no usable bounds"), std::string::npos) << said;
  EXPECT_EQ(said.find("Error in Run"), std::string::npos) << said;
}
