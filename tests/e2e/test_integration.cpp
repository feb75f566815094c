// End to end: the integral function, integration with fixed and automatic
// step, the Integral table of $INTEGRALTABLE and INTEGRALVALUE, through the
// batch entry that kovsolve uses. Expected values are closed forms worked by
// hand (shown beside each case), never the program's own output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "solver/Integration.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "TestTempFolder.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

using namespace kov;

namespace {

long double ValueOf(const TBatchResult& r, const std::string& name) {
  const auto v = kovtest::NumericValues(r.Output);
  const auto it = v.find(name);
  return it == v.end() ? -1.0e300L : it->second;
}

// The cells of one column of the Integral table, rows 1..Rows.
std::vector<long double> IntegralColumn(int k) {
  std::vector<long double> cells;
  TTableForm* form = Tables.TableForms[tkIntegral].get();
  if (!form) return cells;
  TTableColumn* c = form->Columns.get();
  for (int i = 1; c && i < k; ++i) c = c->Next.get();
  if (!c) return cells;
  for (int row = 1; row <= Tables.TableRows[tkIntegral]; ++row) cells.push_back(c->Values[row]);
  return cells;
}

std::string IntegralHeader(int k) {
  TTableForm* form = Tables.TableForms[tkIntegral].get();
  TTableColumn* c = form ? form->Columns.get() : nullptr;
  for (int i = 1; c && i < k; ++i) c = c->Next.get();
  return c ? c->Header : std::string("(none)");
}

int IntegralColumnCount() {
  int n = 0;
  TTableForm* form = Tables.TableForms[tkIntegral].get();
  for (TTableColumn* c = form ? form->Columns.get() : nullptr; c; c = c->Next.get()) ++n;
  return n;
}

// Solves Text as a new document: the Integral table of an earlier text is gone.
TBatchResult SolveNew(const std::string& text, bool checkOnly = false) {
  DestroyTableForm(tkIntegral);
  return kovtest::SolveFresh(text, checkOnly);
}

struct TClosedForm {
  const char* text;
  const char* variable;
  long double expected;
  long double relative;  // tolerance
  const char* why;
};

}  // namespace

TEST(IntegrationE2E, IntegralsAgainstClosedForms) {
  const TClosedForm cases[] = {
      {"y = INTEGRAL(t, t, 0, 1)", "y", 0.5L, 1e-15L, "t^2/2 at 1; trapezoids are exact for a line"},
      {"y = INTEGRAL(t, t, 0, 1, 0.1)", "y", 0.5L, 1e-15L, "fixed step, same integral"},
      // Trapezoids of width h over t^2 on [0, 1] overshoot by h^2/12 * (f'(1) - f'(0)) = h^2/6:
      // 1/3 + 0.01/6 = 0.335 exactly.
      {"y = INTEGRAL(t^2, t, 0, 1, 0.1)", "y", 0.335L, 1e-15L, "ten fixed steps of 0.1"},
      {"y = INTEGRAL(t, t, 1, 0, 0.1)", "y", -0.5L, 1e-15L, "downward: -(1/2)"},
      {"y = INTEGRAL(3*t^2, t, 0, 2)", "y", 8.0L, 1e-4L, "t^3 at 2, automatic step"},
      {"y = INTEGRAL(cos(t), t, 0, 1)", "y", 0.8414709848078965L, 1e-4L, "sin(1), automatic step (radians)"},
      {"a = 2\ny = INTEGRAL(1, t, a, 5)", "y", 3.0L, 1e-15L, "a known variable as lower limit: 5 - 2"},
      {"y = INTEGRAL(t, t, 0, 1)\nz = INTEGRAL(t, t, 0, 1, 0.25)", "z", 0.5L, 1e-15L,
       "two occurrences of one variable with equal limits"},
      // An integration variable whose name holds an accent, as any name may.
      {"y = INTEGRAL(2*t\xC3\xA9, t\xC3\xA9, 0, 1, 0.1)", "y", 1.0L, 1e-15L, "t\xC3\xA9^2 at 1: a name with an accent"},
  };
  for (const TClosedForm& c : cases) {
    const TBatchResult r = SolveNew(std::string("$UNITSYSTEM RAD\n") + c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.why << ": " << r.ErrorOutput;
    const long double got = ValueOf(r, c.variable);
    EXPECT_NEAR(static_cast<double>(got), static_cast<double>(c.expected),
                static_cast<double>(c.relative * std::fabs(c.expected)))
        << c.why;
  }
}

TEST(IntegrationE2E, TheVariableEndsAtTheUpperLimit) {
  // 0.1 does not add up to 1 exactly in binary: the last step still ends there.
  const TBatchResult r = SolveNew("y = 1 + INTEGRAL(-y, t, 0, 1, 0.1)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(ValueOf(r, "t"), 1.0L);
}

TEST(IntegrationE2E, AnEquationLinearInItsUnknownIsSolvedFromAnyGuess) {
  // 10 g = integral of t from 0 to 2 = 2 by hand (trapezoids are exact for a
  // line): g = 0.2 and t ends at 2, whatever g's guess. The guess comes from
  // a variable-information file. From guesses that are no binary fraction
  // (0.1, 0.3) the first Newton step left g a rounding residue away from 0
  // at the lower limit, and the next point stopped as singular.
  const kovtest::TTempFolder folder("integral_guesses");
  const std::string file = folder.Dir() + "g.var";
  const char* forms[] = {"g*10 = INTEGRAL(t, t, 0, 2)", "g = INTEGRAL(t, t, 0, 2)/10",
                         "$INTEGRALTABLE t:0.5 g\ng*10 = INTEGRAL(t, t, 0, 2)",
                         "g*10 = INTEGRAL(t, t, 0, 2)\nh*g = 1"};
  const char* guesses[] = {"0.1", "0.19", "0.21", "0.3", "0.4", "0.25", "0.5",
                           "1", "2", "-3", "0.001", "1E6", "0"};
  for (const char* form : forms)
    for (const char* guess : guesses) {
      SCOPED_TRACE(std::string(form) + ", guess " + guess);
      std::ofstream(file, std::ios::binary)
          << "//" << folder.Dir() << "other.kov\r\n"
          << "G\t" << guess << "\t-infinity\tinfinity\tA3\t1\t\r\n";
      const TBatchResult r = SolveNew("$INCLUDE " + file + "\n" + form + "\n");
      ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
      EXPECT_NEAR(static_cast<double>(ValueOf(r, "g")), 0.2, 1e-12);
      EXPECT_EQ(ValueOf(r, "t"), 2.0L);
    }
}

TEST(IntegrationE2E, FirstOrderEquationsWithAutomaticStep) {
  // dy/dt = -y, y(0) = 1: y = exp(-t).  dy/dt = -y^2, y(0) = 1: y = 1/(1 + t).
  // dy/dt = y*(1 - y), y(0) = 1/2 (logistic): y = 1/(1 + exp(-t)).
  struct TOde {
    const char* text;
    long double atOne;
    const char* why;
  } cases[] = {
      {"dydt = -y\ny = 1 + INTEGRAL(dydt, t, 0, 1)", std::exp(-1.0L), "exp(-1)"},
      {"y = 1 + INTEGRAL(-y^2, t, 0, 1)", 0.5L, "1/(1+1)"},
      {"dydt = y*(1 - y)\ny = 0.5 + INTEGRAL(dydt, t, 0, 1)", 1 / (1 + std::exp(-1.0L)), "logistic"},
  };
  for (const TOde& c : cases) {
    const TBatchResult r = SolveNew(c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.why << ": " << r.ErrorOutput;
    // The step control holds the error of each step near 1E-5 relative: the
    // solution at the end is far inside 1E-4.
    EXPECT_NEAR(static_cast<double>(ValueOf(r, "y")), static_cast<double>(c.atOne),
                static_cast<double>(1e-4L * c.atOne))
        << c.why;
    EXPECT_EQ(ValueOf(r, "t"), 1.0L) << c.why;
  }
}

TEST(IntegrationE2E, FixedStepIsTheTrapezoidRuleExactly) {
  // With a fixed step h the integral of -y is the implicit trapezoid rule:
  // y_(n+1) = y_n * (1 - h/2) / (1 + h/2). With h = 0.01 and 100 steps:
  // y(1) = (0.995 / 1.005)^100.
  const TBatchResult r = SolveNew("y = 1 + INTEGRAL(-y, t, 0, 1, 0.01)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const long double expected = std::pow(0.995L / 1.005L, 100);
  EXPECT_NEAR(static_cast<double>(ValueOf(r, "y")), static_cast<double>(expected), 1e-12);
}

TEST(IntegrationE2E, AutomaticStepVariesBetweenTheStepLimits) {
  // A row at every step (output step 0): the rows are the accepted steps.
  // The factory settings allow 50 to 2000 steps over the range.
  const TBatchResult r = SolveNew("$INTEGRALTABLE t:0, y\ny = 1 + INTEGRAL(-y, t, 0, 1)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const std::vector<long double> ts = IntegralColumn(1), ys = IntegralColumn(2);
  ASSERT_GE(ts.size(), 51u);
  ASSERT_LE(ts.size(), 2001u);
  EXPECT_EQ(ts.front(), 0.0L);
  EXPECT_EQ(ts.back(), 1.0L);
  for (size_t k = 1; k < ts.size(); ++k) {
    ASSERT_GT(ts[k], ts[k - 1]) << "row " << k + 1;
    EXPECT_NEAR(static_cast<double>(ys[k]), std::exp(-static_cast<double>(ts[k])), 1e-4) << "row " << k + 1;
  }
  // The step grew from the first (1/2000 of the range) to the largest allowed.
  EXPECT_LT(ts.size(), 2001u);
}

TEST(IntegrationE2E, IntegralTableRowsAtTheOutputStep) {
  // y = t^2/2 written every 0.1 from 0 to 1: 11 rows with the columns t and y.
  const TBatchResult r = SolveNew("$INTEGRALTABLE t:0.1, y\ny = INTEGRAL(t, t, 0, 1)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  ASSERT_NE(Tables.TableForms[tkIntegral], nullptr);
  EXPECT_EQ(Tables.TableRows[tkIntegral], 11);
  EXPECT_EQ(IntegralColumnCount(), 2);
  EXPECT_EQ(IntegralHeader(1), "t");
  EXPECT_EQ(IntegralHeader(2), "y");
  const std::vector<long double> ts = IntegralColumn(1), ys = IntegralColumn(2);
  ASSERT_EQ(ts.size(), 11u);
  for (int k = 0; k < 11; ++k) {
    const double t = 0.1 * k;
    EXPECT_NEAR(static_cast<double>(ts[k]), t, 1e-12) << "row " << k + 1;
    // Rows between two steps are read off the straight line between them:
    // with steps of at most 1/50 that is within 1E-4 of t^2/2.
    EXPECT_NEAR(static_cast<double>(ys[k]), t * t / 2, 1e-4) << "row " << k + 1;
  }
  EXPECT_EQ(ys[0], 0.0L);
}

TEST(IntegrationE2E, IntegralTableOfAnOdeAgainstItsClosedForm) {
  // y = exp(-t) every 0.25 from 0 to 2: 9 rows; columns t, y and dydt = -y.
  const TBatchResult r = SolveNew(
      "$INTEGRALTABLE t:0.25, y, dydt\ndydt = -y\ny = 1 + INTEGRAL(dydt, t, 0, 2)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Tables.TableRows[tkIntegral], 9);
  EXPECT_EQ(IntegralColumnCount(), 3);
  const std::vector<long double> ts = IntegralColumn(1), ys = IntegralColumn(2), ds = IntegralColumn(3);
  ASSERT_EQ(ts.size(), 9u);
  EXPECT_EQ(ys[0], 1.0L);
  EXPECT_EQ(ds[0], -1.0L);
  for (int k = 0; k < 9; ++k) {
    EXPECT_NEAR(static_cast<double>(ts[k]), 0.25 * k, 1e-12);
    EXPECT_NEAR(static_cast<double>(ys[k]), std::exp(-0.25 * k), 2e-4) << "row " << k + 1;
    EXPECT_NEAR(static_cast<double>(ds[k]), -std::exp(-0.25 * k), 2e-4) << "row " << k + 1;
  }
}

TEST(IntegrationE2E, IntegralTableStepsAndColumns) {
  struct TCase {
    const char* text;
    int rows;
    std::vector<std::string> headers;
    const char* why;
  } cases[] = {
      {"dt = 0.25\n$INTEGRALTABLE t:dt, y\ny = INTEGRAL(1, t, 0, 1)", 5, {"t", "y"},
       "the step given by a known variable"},
      // 0.3 does not divide 1: rows at 0, .3, .6, .9 and a last one at 1.
      {"$INTEGRALTABLE t:0.3, y\ny = INTEGRAL(1, t, 0, 1)", 5, {"t", "y"}, "a last short row"},
      {"$INTEGRALTABLE t:0.5, Y[1..3]\nY[1] = INTEGRAL(1, t, 0, 1)\nY[2] = 2*Y[1]\nY[3] = 3*Y[1]", 3,
       {"t", "Y[1]", "Y[2]", "Y[3]"}, "an array range adds its elements"},
      {"$INTEGRALTABLE t:0.5, Y[2], x\nY[2] = INTEGRAL(1, t, 0, 1)\nx = t", 3, {"t", "Y[2]", "x"},
       "an array element and a variable"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = SolveNew(c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.why << ": " << r.ErrorOutput;
    ASSERT_NE(Tables.TableForms[tkIntegral], nullptr) << c.why;
    EXPECT_EQ(Tables.TableRows[tkIntegral], c.rows) << c.why;
    ASSERT_EQ(IntegralColumnCount(), static_cast<int>(c.headers.size())) << c.why;
    for (size_t k = 0; k < c.headers.size(); ++k)
      EXPECT_EQ(IntegralHeader(static_cast<int>(k) + 1), c.headers[k]) << c.why;
    // y = t (or Y[1] = t): every row's value is its t.
    const std::vector<long double> ts = IntegralColumn(1), ys = IntegralColumn(2);
    for (size_t k = 0; k < ts.size(); ++k) EXPECT_NEAR(static_cast<double>(ys[k]), static_cast<double>(ts[k]), 1e-12) << c.why;
    EXPECT_EQ(ts.back(), 1.0L) << c.why;
  }
}

TEST(IntegrationE2E, IntegralValueReadsTheTable) {
  // Rows of y = t^2/2 every 0.1; between the rows at 0.5 (0.125) and 0.6
  // (0.18) the value at 0.55 is read off the line: 0.1525. At or beyond the
  // end it is the last value, 1/2 (with a warning for a point beyond it).
  const TBatchResult r = SolveNew(
      "$INTEGRALTABLE t:0.1, y\ny = INTEGRAL(t, t, 0, 1)\nv = INTEGRALVALUE(0.55, y)\n"
      "w = INTEGRALVALUE(0.3, y)\nu = INTEGRALVALUE(1, y)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(ValueOf(r, "v")), 0.1525, 1e-4);
  EXPECT_NEAR(static_cast<double>(ValueOf(r, "w")), 0.045, 1e-4);  // 0.3^2/2, a row itself
  EXPECT_NEAR(static_cast<double>(ValueOf(r, "u")), 0.5, 1e-12);
}

TEST(IntegrationE2E, RowsBetweenStepsLieOnTheLineBetweenKeptSteps) {
  // dy/dt = -y, y(0) = 1 with the automatic step: y = exp(-t). A row at a
  // point p between the kept steps a < p < b is read off the straight line
  // between them, so it is off exp(-p) by at most the line's own error,
  // (p - a)(b - p)/2 * max|y''| = (p - a)(b - p)/2 * exp(-a), plus the
  // trapezoids' error of about p * h^2/12 for steps up to h (half as much
  // again allowed for the varied step).
  const char* const ode = "y = 1 + INTEGRAL(-y, t, 0, 1)\n";
  ASSERT_EQ(SolveNew(std::string("$INTEGRALTABLE t:0, y\n") + ode).ExitCode, 0);
  const std::vector<long double> kept = IntegralColumn(1);
  ASSERT_GE(kept.size(), 51u);
  long double h = 0;
  for (size_t k = 1; k < kept.size(); ++k) h = std::max(h, kept[k] - kept[k - 1]);
  const TBatchResult r = SolveNew(std::string("$INTEGRALTABLE t:0.25, y\n") + ode +
                                  "v = INTEGRALVALUE(0.25, y)\nw = INTEGRALVALUE(0.75, y)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const std::vector<long double> ts = IntegralColumn(1), ys = IntegralColumn(2);
  ASSERT_EQ(ys.size(), 5u);
  const auto bound = [&](long double p) {
    const auto b = std::lower_bound(kept.begin(), kept.end(), p);
    const long double hi = b == kept.end() ? p : *b, lo = b == kept.begin() ? p : *(b - 1);
    return (p - lo) * (hi - p) / 2 * std::exp(-lo) + 1.5L * p * h * h / 12;
  };
  for (size_t k = 1; k < 4; ++k) {
    const long double p = 0.25L * static_cast<long double>(k);
    EXPECT_EQ(ts[k], p);
    EXPECT_NEAR(static_cast<double>(ys[k]), std::exp(-static_cast<double>(p)), static_cast<double>(bound(p)))
        << "the row at t = " << static_cast<double>(p);
  }
  EXPECT_NEAR(static_cast<double>(ValueOf(r, "v")), std::exp(-0.25), static_cast<double>(bound(0.25L)));
  EXPECT_NEAR(static_cast<double>(ValueOf(r, "w")), std::exp(-0.75), static_cast<double>(bound(0.75L)));
}

TEST(IntegrationE2E, IntegralValueBeyondTheEndWarns) {
  StartBatchEngine(FindDataFolder(""));
  DestroyTableForm(tkIntegral);
  Settings.Preferences.DisplayWarningsPref = 1;
  const TBatchResult r = SolveEquationsText(
      "$INTEGRALTABLE t:0.1, y\ny = INTEGRAL(t, t, 0, 1)\nq = INTEGRALVALUE(2, y)", false);
  Settings.Preferences.DisplayWarningsPref = 0;
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(ValueOf(r, "q")), 0.5, 1e-12);  // y at the end of the range
  int found = 0;
  for (const std::string& line : Warnings.WarningLines)
    if (line.find("The value of variable y is not determined for t = 2") != std::string::npos) ++found;
  EXPECT_EQ(found, 1);
}

TEST(IntegrationE2E, ErrorsAreReportedWithTheirMessage) {
  struct TCase {
    const char* text;
    int message;
    const char* why;
  } cases[] = {
      {"y = INTEGRAL(t, t, 0, 1)\nv = INTEGRALVALUE(0.5, y)", 608, "INTEGRALVALUE without the table"},
      {"$INTEGRALTABLE t:0.1, y\ny = INTEGRAL(t, t, 0, 1)\nz = 2\nv = INTEGRALVALUE(0.5, z)", 609,
       "a variable the table does not list"},
      {"y = INTEGRAL(t, t, 0, 1)\nw = INTEGRAL(1, t, 0, 2)", 332, "one variable, two ranges"},
      {"y = INTEGRAL(t, t, 0, b)\nb = 1 + y", 484, "an upper limit solved with the integral"},
      {"y = INTEGRAL(t, t, 0)", 311, "three arguments"},
      {"t = 0\ny = INTEGRAL(t, t, 0, 1)", 612, "an integration variable set to a value first"},
      {"y = INTEGRAL(t, t, 0, 1)\nt = 3", 309, "an integration variable set to a value after"},
      {"y = INTEGRAL(t, t)", 71, "the table-based form without a parametric table"},
      {"FUNCTION f(x)\nf := INTEGRAL(x, x, 0, 1)\nEND\ny = f(2)", 255, "inside a Function"},
      {"$INTEGRALTABLE t 0.1, y\ny = INTEGRAL(t, t, 0, 1)", 607, "no colon in the directive"},
      {"$COMPLEX ON\ny = INTEGRAL(t, t, 0, 1)", 261, "complex mode"},
      {"a = INTEGRAL(t, t, 0, 1) + INTEGRAL(s, s, 0, 1)\nb = INTEGRAL(2*t, t, 0, 1)", 369,
       "a variable used twice beside another integration"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = SolveNew(c.text);
    EXPECT_EQ(r.ExitCode, 1) << c.why;
    EXPECT_EQ(r.MessageNumber, c.message) << c.why << ": " << r.ErrorOutput;
  }
}

TEST(IntegrationE2E, SixteenIntegrationVariablesAreTooMany) {
  std::string text;
  for (int k = 1; k <= 16; ++k)
    text += "y" + std::to_string(k) + " = INTEGRAL(1, t" + std::to_string(k) + ", 0, 1)\n";
  TBatchResult r = SolveNew(text);
  EXPECT_EQ(r.MessageNumber, 316) << r.ErrorOutput;
  // The check says so too, rather than "No syntax errors were detected".
  r = SolveNew(text, true);
  EXPECT_EQ(r.ExitCode, 1) << r.Output;
  EXPECT_EQ(r.MessageNumber, 316) << r.ErrorOutput;
  EXPECT_EQ(r.ErrorOutput.find("No syntax errors"), std::string::npos) << r.ErrorOutput;
  // Fifteen are allowed: each integral of 1 over [0, 1] is 1.
  text = text.substr(0, text.rfind("y16"));
  r = SolveNew(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(ValueOf(r, "y15")), 1.0, 1e-12);
}

TEST(IntegrationE2E, DirectiveWarningsLeaveNoTableAndTheSolveGoesOn) {
  struct TCase {
    const char* text;
    const char* message;
    const char* why;
  } cases[] = {
      {"$INTEGRALTABLE x:0.1, y\ny = INTEGRAL(t, t, 0, 1)\nx = 2", "x must be an integration variable",
       "605: x is not integrated"},
      {"$INTEGRALTABLE t:dt, y\ny = INTEGRAL(t, t, 0, 1)\ndt = y/10",
       "dt is not a legal integration table output increment", "604: the step is not known"},
      {"$INTEGRALTABLE t:, y\ny = INTEGRAL(t, t, 0, 1)", "? is not a legal integration table output",
       "604: no step"},
      {"$INTEGRALTABLE t:1E-9, y\ny = INTEGRAL(t, t, 0, 1)", "is not a legal integration table output",
       "604: a billion rows"},
  };
  for (const TCase& c : cases) {
    HeadlessUI().RunLog.clear();
    const TBatchResult r = SolveNew(c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.why << ": " << r.ErrorOutput;
    EXPECT_EQ(Tables.TableForms[tkIntegral], nullptr) << c.why;
    EXPECT_NEAR(static_cast<double>(ValueOf(r, "y")), 0.5, 1e-12) << c.why;
    bool logged = false;
    for (const std::string& line : HeadlessUI().RunLog)
      if (line.find(c.message) != std::string::npos) logged = true;
    EXPECT_TRUE(logged) << c.why;
  }
}

TEST(IntegrationE2E, AnExpressionCannotBeATableColumn) {
  const TBatchResult r = SolveNew("$INTEGRALTABLE t:0.1, y+1\ny = INTEGRAL(t, t, 0, 1)");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.MessageNumber, 607) << r.ErrorOutput;  // the syntax error shown, not a cancel
  bool noted = false;
  for (const std::string& line : HeadlessUI().RunLog)
    if (line.find("only variables, not algebraic expressions") != std::string::npos) noted = true;
  EXPECT_TRUE(noted);
}

TEST(IntegrationE2E, StepDoublingGrowsTheStepWhileTheErrorIsSmall) {
  // A constant integrand has no error: every check (the factory settings
  // check every step) takes the step again as two halves and then multiplies
  // the step fraction by 5, up to 1/50 of the range. Worked by hand from the
  // first fraction 1/2000:
  //   0.0005 halved: rows at 0.00025, 0.0005; fraction 0.00125
  //   0.00125 halved: 0.001125, 0.00175; fraction 0.003125
  //   0.003125 halved: 0.0033125, 0.004875; fraction 0.0078125
  //   0.0078125 halved: 0.00878125, 0.0126875; fraction 0.01953125
  //   0.01953125 halved: 0.022453125, 0.03221875; fraction 0.02 (the cap)
  //   0.02 halved: 0.04221875, 0.05221875; and so on in steps of 0.01.
  const TBatchResult r = SolveNew("$INTEGRALTABLE t:0, y\ny = INTEGRAL(1, t, 0, 1)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(ValueOf(r, "y")), 1.0, 1e-15);
  const std::vector<long double> ts = IntegralColumn(1), ys = IntegralColumn(2);
  const double expected[] = {0,        0.00025,    0.0005,      0.001125,   0.00175,    0.0033125,
                             0.004875, 0.00878125, 0.0126875,   0.022453125, 0.03221875, 0.04221875,
                             0.05221875, 0.06221875};
  ASSERT_GE(ts.size(), std::size(expected));
  for (size_t k = 0; k < std::size(expected); ++k) {
    EXPECT_NEAR(static_cast<double>(ts[k]), expected[k], 1e-15) << "row " << k + 1;
    EXPECT_NEAR(static_cast<double>(ys[k]), expected[k], 1e-15) << "row " << k + 1;  // y = t
  }
  // From there on 0.01 per row: 93 rows up to 0.99221875, and a last one
  // cut at the upper limit: 14 + 93 + 1 rows.
  EXPECT_EQ(ts.back(), 1.0L);
  EXPECT_EQ(ts.size(), 108u);
}

TEST(IntegrationE2E, AFixedNumberOfStepsInTheSettingsHasNoDoubling) {
  // "Use fixed step size with 10 steps": a step 0 takes 1/10 of the range,
  // and no step is taken twice. Trapezoids of 0.1 over t^2: 0.335 (see above).
  StartBatchEngine(FindDataFolder(""));
  DestroyTableForm(tkIntegral);
  const TIntegrationSettings saved = Settings.IntegrationSettings;
  Settings.IntegrationSettings.StepFraction = 0.1L;
  const TBatchResult r = SolveEquationsText("$INTEGRALTABLE t:0, y\ny = INTEGRAL(t^2, t, 0, 1)", false);
  Settings.IntegrationSettings = saved;
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(ValueOf(r, "y")), 0.335, 1e-15);
  const std::vector<long double> ts = IntegralColumn(1);
  ASSERT_EQ(ts.size(), 11u);
  for (int k = 0; k <= 10; ++k) EXPECT_NEAR(static_cast<double>(ts[k]), 0.1 * k, 1e-15) << "row " << k + 1;
}

TEST(IntegrationE2E, NestedAndSeparateIntegrations) {
  struct TCase {
    const char* text;
    const char* variable;
    double expected;
    double tolerance;
    const char* why;
  } cases[] = {
      // The inner variable y is swept over [0, 1] at every step of x:
      // the double integral of x*y over the unit square is 1/4.
      {"inner = INTEGRAL(x*y, y, 0, 1)\nouter = INTEGRAL(inner, x, 0, 1)", "outer", 0.25, 1e-12,
       "a double integral"},
      // Two variables in separate blocks are stepped one after the other:
      // 1/2 + 9 (s^2 over [0, 3]).
      {"a = INTEGRAL(t, t, 0, 1)\nb = a + INTEGRAL(s^2, s, 0, 3)", "b", 9.5, 1e-4,
       "two integrations in sequence"},
      // t over [0, b] with b = 2: b^2/2 = 2, solved inside the call.
      {"SUBPROGRAM area(b : A)\n  A = INTEGRAL(t, t, 0, b)\nEND\nCALL area(2 : z)", "z", 2.0, 1e-12,
       "an integral in a Subprogram"},
      {"MODULE area(b : A)\n  A = INTEGRAL(t, t, 0, b)\nEND\nCALL area(2 : z)", "z", 2.0, 1e-12,
       "a Module with an integral is solved as a Subprogram"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = SolveNew(c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.why << ": " << r.ErrorOutput;
    EXPECT_NEAR(static_cast<double>(ValueOf(r, c.variable)), c.expected, c.tolerance * c.expected) << c.why;
  }
}

TEST(IntegrationE2E, TheTableBasedIntegralSumsOverTheRuns) {
  // A parametric table of three runs with t = 0, 0.5, 1 entered.
  // (The variables are numbered as in the text with the integral below.)
  TBatchResult r = SolveNew("y = 2*t\nt = 0.5");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const int32_t t = 2;
  ASSERT_EQ(Workspace.MainProblem->Var(t)->Name, "t");
  TTableForm* table = MakeParametricTable({t}, 3, "Runs");
  ASSERT_NE(table, nullptr);
  for (int run = 1; run <= 3; ++run) table->SetmyCell(0, 0, 0.5L * (run - 1), run, 1, 1);

  // Outside Solve Table the integral has no runs to sum over.
  r = kovtest::SolveFresh("y = INTEGRAL(2*t, t)\nt = 0.5");
  EXPECT_EQ(r.MessageNumber, 43) << r.ErrorOutput;

  // The run loop's side: reset, then one trapezoid per run from the
  // previous run's t. The integral of 2t over [0, 1] by trapezoids is 1
  // exactly (the integrand is a line).
  TIntegralObj* o = nullptr;
  for (TEquationRec* e = Workspace.MainProblem->Model.EquationList; e && !o; e = e->Next) o = e->Integrals();
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->TableBased, 1);
  kov::Run.ErrorCode = 0;
  Tables.FirstRun = 1;
  Tables.LastRun = 3;
  ResetTableIntegrals();
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(o->TableColumn, 1);
  const long double sums[] = {0, 0.25L, 1.0L};  // 0; (0 + 1)/2 * 0.5; + (1 + 2)/2 * 0.5
  for (int run = 1; run <= 3; ++run) {
    kov::Run.TableRunNumber = run;
    o->Integrand = 2 * 0.5L * (run - 1);
    AddTableIntegralSteps();
    ASSERT_EQ(kov::Run.ErrorCode, 0) << "run " << run;
    EXPECT_NEAR(static_cast<double>(o->Sum), static_cast<double>(sums[run - 1]), 1e-15) << "run " << run;
  }
  kov::Run.TableRunNumber = 0;
  DestroyTableForm(tkParametric);
}

TEST(IntegrationE2E, TheTableTakesAtMostAThousandListedVariables) {
  // X[1..1002] lists 1002 variables: the 1001st takes the place of the
  // 1000th (message 417, accepted), the 1002nd is left out.
  HeadlessUI().RunLog.clear();
  const TBatchResult r = SolveNew(
      "$INTEGRALTABLE t:0.5, X[1..1002]\nDUPLICATE i=1,1002\n X[i] = i*y\nEND\ny = INTEGRAL(1, t, 0, 1)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(IntegralColumnCount(), 1001);  // t and 1000 variables
  EXPECT_EQ(IntegralHeader(1000), "X[999]");
  EXPECT_EQ(IntegralHeader(1001), "X[1001]");
  bool limit = false;
  for (const std::string& line : HeadlessUI().RunLog)
    if (line.find("There is an upper limit of 1000 columns in the Integral table") != std::string::npos)
      limit = true;
  EXPECT_TRUE(limit);
  // X[1001] = 1001 * t at t = 0, 0.5, 1.
  const std::vector<long double> last = IntegralColumn(1001);
  ASSERT_EQ(last.size(), 3u);
  EXPECT_NEAR(static_cast<double>(last[1]), 500.5, 1e-9);
  EXPECT_NEAR(static_cast<double>(last[2]), 1001.0, 1e-9);
}

TEST(IntegrationE2E, RowsAtEveryStepGrowTheTable) {
  // 2000 fixed steps with a row at every step: the table starts at 1,000
  // rows and grows by 1,000 as the rows come, then is cut to the 2001 rows
  // written. INTEGRALVALUE finds the row of t = 0.25 among them: 0.25^2/2.
  const TBatchResult r = SolveNew(
      "$INTEGRALTABLE t:0, y\ny = INTEGRAL(t, t, 0, 1, 0.0005)\nv = INTEGRALVALUE(0.25, y)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Tables.TableRows[tkIntegral], 2001);
  const std::vector<long double> ts = IntegralColumn(1);
  ASSERT_EQ(ts.size(), 2001u);
  EXPECT_NEAR(static_cast<double>(ts[1000]), 0.5, 1e-15);
  EXPECT_EQ(ts.back(), 1.0L);
  EXPECT_NEAR(static_cast<double>(ValueOf(r, "v")), 0.03125, 1e-15);
}

TEST(IntegrationE2E, TheCheckCountsTheIntegrationVariables) {
  // Two equations, three variables (dydt, y, t), t stepped rather than solved.
  const TBatchResult r = SolveNew("dydt = -y\ny = 1 + INTEGRAL(dydt, t, 0, 1)", true);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NE(r.Output.find("There are 2 equations and 3 variables with 1 variable used for integration."),
            std::string::npos)
      << r.Output;
}
