// Curve fitting: the linearised forms and polynomials against certified
// least-squares results of published reference data sets (tests/analysis/data,
// each file naming its source), the Levenberg-Marquardt fit of a typed
// equation from the published start values, and CURVEFIT1D called directly
// and from equations.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AnalysisTestFixture.h"
#include "analysis/CurveFit.h"
#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"

using namespace kov;

namespace {

// A certified standard deviation of an estimate uses N - P degrees of
// freedom; the fit's standard errors use the rms over N - 1 (the regression
// engine's over N - 2).
Extended ToDivisor(Extended certified, int n, int p, int divisor) {
  // A certified deviation is s = sqrt(RSS / (n - p)) times a factor of the data alone, so
  // multiplying by sqrt((n - p) / (n - divisor)) swaps only the divisor. For n = 36, p = 2,
  // divisor = 1 the factor is sqrt(34 / 35) = 0.98561. The cast makes the quotient a real one; in
  // integers it would be 0. n must be greater than divisor.
  return certified * std::sqrt(static_cast<Extended>(n - p) / (n - divisor));
}

// CurveFitSettings is global and outlives a test, so this fixture resets it on both sides of every
// test: no kind, order or typed equation reaches the next one.
class CurveFitTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    CurveFitSettings.Reset();
  }
  void TearDown() override {
    CurveFitSettings.Reset();
    AnalysisTest::TearDown();
  }
  // DoCurveFit takes the kind and the order from CurveFitSettings, not from the object, so they
  // are set first, and they stay set after the return. The outcome is reported in
  // kov::Run.ErrorCode, which the callers test before they trust the coefficients.
  TCurveFit Fit(const TDataSet& d, int kind, int order) {
    CurveFitSettings.FitKind = kind;
    CurveFitSettings.PolyOrder = order;
    TCurveFit f;
    f.XData = d.X;
    f.YData = d.Y;
    f.DoCurveFit();
    return f;
  }
};

TEST_F(CurveFitTest, StraightLineReproducesTheCertifiedNorrisRegression) {
  const TDataSet d = ReadDataSet("norris.txt");
  // ReadDataSet returns an empty set for a file it cannot open and skips lines it cannot read, so
  // the count is what shows that the data arrived whole.
  ASSERT_EQ(d.X.size(), 36u);
  const TCurveFit f = Fit(d, fitPolynomial, 1);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(f.Coef[0], -0.262323073774029L, 1e-12L);
  EXPECT_NEAR(f.Coef[1], 1.00211681802045L, 1e-14L);
  // RSquared is kept in percent, hence the factor 100 on the certified fraction.
  EXPECT_NEAR(f.Statistics.RSquared, 100 * 0.999993745883712L, 1e-10L);
  // Residual sum of squares 26.6173985294224 over N - 1.
  EXPECT_NEAR(f.Statistics.Rms, std::sqrt(26.6173985294224L / 35), 1e-12L);
  EXPECT_NEAR(f.StdError[0], ToDivisor(0.232818234301152L, 36, 2, 1), 1e-12L);
  EXPECT_NEAR(f.StdError[1], ToDivisor(0.429796848199937E-03L, 36, 2, 1), 1e-15L);
  EXPECT_NEAR(f.Statistics.Bias, 0, 1e-12L);  // least squares with a constant term
}

TEST_F(CurveFitTest, QuadraticReproducesTheCertifiedPontiusRegression) {
  const TDataSet d = ReadDataSet("pontius.txt");
  ASSERT_EQ(d.X.size(), 40u);
  const TCurveFit f = Fit(d, fitPolynomial, 2);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // The coefficients run from about 7E-4 down to 3E-15, so ratios to the certified values are
  // compared with 1. An absolute tolerance of 1e-9 would accept any tiny number for the last one,
  // even zero.
  EXPECT_NEAR(f.Coef[0] / 0.673565789473684E-03L, 1, 1e-9L);
  EXPECT_NEAR(f.Coef[1] / 0.732059160401003E-06L, 1, 1e-9L);
  EXPECT_NEAR(f.Coef[2] / -0.316081871345029E-14L, 1, 1e-8L);
  EXPECT_NEAR(f.Statistics.RSquared, 100 * 0.999999900178537L, 1e-9L);
  // Here the certified figure is the residual standard deviation over N - P = 37, brought to N - 1
  // = 39 by the factor sqrt(37 / 39) = 0.97402.
  EXPECT_NEAR(f.Statistics.Rms / ToDivisor(0.205177424076185E-03L, 40, 3, 1), 1, 1e-9L);
  EXPECT_NEAR(f.StdError[0] / ToDivisor(0.107938612033077E-03L, 40, 3, 1), 1, 1e-7L);
  EXPECT_NEAR(f.StdError[1] / ToDivisor(0.157817399981659E-09L, 40, 3, 1), 1, 1e-7L);
  EXPECT_NEAR(f.StdError[2] / ToDivisor(0.486652849992036E-16L, 40, 3, 1), 1, 1e-7L);
}

// Forms that are linear after a transformation, on data made from known
// coefficients (exact up to rounding): the closed form is the answer.
TEST_F(CurveFitTest, LinearisedFormsRecoverTheCoefficientsOfExactData) {
  struct Case {
    int kind;
    Extended a0, a1;
    const char* why;
  } cases[] = {
      {fitExponential, 2.5L, -0.3L, "y = 2.5 exp(-0.3 x)"},
      {fitPower, 1.5L, 2.25L, "y = 1.5 x^2.25"},
      {fitLogarithmic, 4, 0.75L, "y = 4 + 0.75 ln x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TDataSet d;
    for (int k = 1; k <= 8; ++k) {
      // x runs from 0.5 to 4 and never touches 0, where ln x has no value.
      const Extended x = 0.5L * k;
      const Extended coef[2] = {c.a0, c.a1};
      d.X.push_back(x);
      // The data come from the program's own form function, so the fit has to undo exactly that
      // form. For the exponential case at x = 0.5, y = 2.5 exp(-0.15), about 2.1518.
      d.Y.push_back(BuiltinFormValue(c.kind, 1, coef, x));
    }
    const TCurveFit f = Fit(d, c.kind, 1);
    ASSERT_EQ(kov::Run.ErrorCode, 0);
    EXPECT_NEAR(f.Coef[0], c.a0, 1e-14L);
    EXPECT_NEAR(f.Coef[1], c.a1, 1e-14L);
    EXPECT_NEAR(f.Statistics.RSquared, 100, 1e-12L);
    EXPECT_NEAR(f.Statistics.Rms, 0, 1e-14L);
  }
}

TEST_F(CurveFitTest, OrderZeroIsTheMeanAndOnePointLeavesTheRmsUndefinedWithAMessage) {
  // The braces give X first and then Y. A polynomial of order 0 is a constant, and its
  // least-squares value is the mean (3 + 5 + 10 + 2) / 4 = 5.
  TDataSet d{{1, 2, 3, 4}, {3, 5, 10, 2}};
  TCurveFit f = Fit(d, fitPolynomial, 0);
  EXPECT_NEAR(f.Coef[0], 5, 1e-15L);

  // One point: the rms divides by N - 1 = 0. No number comes out for it.
  HeadlessUI().RunLog.clear();
  f = Fit(TDataSet{{2}, {7}}, fitPolynomial, 0);
  EXPECT_NEAR(f.Coef[0], 7, 1e-15L);
  // The coefficient is still good; only the statistics that need the rms are blank, and the flag
  // tells a blank from a real value.
  EXPECT_FALSE(f.Statistics.RmsDefined);
  EXPECT_EQ(f.Statistics.Rms, BlankValue);
  EXPECT_EQ(f.StdError[0], BlankValue);
  EXPECT_NE(Log().find("undefined for 1 data point"), std::string::npos) << Log();

  // Equal Y values: R2 has no variation to explain.
  HeadlessUI().RunLog.clear();
  f = Fit(TDataSet{{1, 2, 3}, {4, 4, 4}}, fitPolynomial, 1);
  // The squares of Y about its mean 4 add up to 0, which R2 would have to divide by.
  EXPECT_FALSE(f.Statistics.RSquaredDefined);
  EXPECT_EQ(f.Statistics.RSquared, BlankValue);
  EXPECT_NE(Log().find("R2 of the fit is undefined"), std::string::npos) << Log();
}

TEST_F(CurveFitTest, APointOutsideTheFormsDomainFitsNothing) {
  // The linear form ln y = ln a0 + a1 x needs the logarithm of every y, and the second point has y
  // = 0.
  TCurveFit f = Fit(TDataSet{{1, 2, 3}, {1, 0, 2}}, fitExponential, 1);
  EXPECT_EQ(kov::Run.ErrorCode, msgNegativeToFractionalPower);
  // In the power form x goes through a logarithm as well: here every y is positive and the x = 0
  // of the second point is what fails.
  f = Fit(TDataSet{{1, 0, 3}, {1, 1, 2}}, fitPower, 1);
  EXPECT_EQ(kov::Run.ErrorCode, msgNegativeToFractionalPower);
}

TEST_F(CurveFitTest, GaussJordanInvertsAndReportsASingularSystem) {
  TFitMatrix a{};
  a[0][0] = 4, a[0][1] = 1, a[1][0] = 2, a[1][1] = 3;  // det 10
  const Extended b[2] = {1, 2};
  Extended x[2] = {};
  // The solver is called without DoCurveFit around it, so the code is cleared here to make the 0
  // below its own answer.
  kov::Run.ErrorCode = 0;
  // The matrix is replaced by its inverse in the same call that fills x. With b = (1, 2): x[0] =
  // (3 * 1 - 1 * 2) / 10 = 0.1 and x[1] = (-2 * 1 + 4 * 2) / 10 = 0.6.
  GaussJordanSolve(fitPolynomial, a, 2, x, b);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(x[0], 0.1L, 1e-18L);
  EXPECT_NEAR(x[1], 0.6L, 1e-18L);
  EXPECT_NEAR(a[0][0], 0.3L, 1e-18L);  // the inverse [[3, -1], [-2, 4]] / 10
  EXPECT_NEAR(a[0][1], -0.1L, 1e-18L);
  EXPECT_NEAR(a[1][0], -0.2L, 1e-18L);
  EXPECT_NEAR(a[1][1], 0.4L, 1e-18L);

  TFitMatrix s{};
  // The second row is twice the first, so the determinant 1 * 4 - 2 * 2 is 0.
  s[0][0] = 1, s[0][1] = 2, s[1][0] = 2, s[1][1] = 4;
  GaussJordanSolve(fitPolynomial, s, 2, x, b);
  EXPECT_EQ(kov::Run.ErrorCode, msgSingularity);
}

TEST_F(CurveFitTest, CoefficientNamesAreMarkedOnlyWhereTheyStandAlone) {
  struct Case {
    const char* text;
    const char* marked;
  } cases[] = {
      {"  Y = a0 + a1*X ", "Y = a0! + a1!*X"},
      {"Y=A3*exp(-a9/X)", "Y=A3!*exp(-a9!/X)"},
      {"Y = a10 + area + a_1*X", "Y = a10 + area + a_1*X"},
      {"Y = (a2)^2", "Y = (a2!)^2"},
  };
  // A coefficient is the letter a with a single digit and no name character on either side: a10,
  // area and a_1 are other names and stay as they are. The mark goes behind the digit, the letter
  // case is kept and outer blanks are dropped.
  for (const Case& c : cases) EXPECT_EQ(MarkCoefficientNames(c.text), c.marked) << c.text;
  EXPECT_TRUE(IsStandaloneToken("a0+b", 1, 2));
  EXPECT_FALSE(IsStandaloneToken("xa0", 2, 2));
}

TEST_F(CurveFitTest, UserEquationMapsItsParametersAndRefusesStrangeVariables) {
  TCurveFit f;
  // a1 is left out on purpose: position and number of a coefficient then differ, and CoefNumber
  // has to translate position 1 to a2. Unused positions hold -1.
  CurveFitSettings.UserEquation = "Y = a0 + a2*X";
  ASSERT_TRUE(f.CheckUserEqn()) << Log();
  EXPECT_EQ(f.CoefCount, 2);
  EXPECT_EQ(f.CoefNumber[0], 0);
  EXPECT_EQ(f.CoefNumber[1], 2);
  EXPECT_EQ(f.CoefNumber[2], -1);

  struct Case {
    const char* equation;
    const char* message;
  } cases[] = {
      {"Y = a0 + b*X", "Unrecognized variable: b"},
      {"Y = a0 + a1", "does not use independent variable X"},
      {"Z = a0 + a1*X", "Unrecognized variable: Z"},
      {"Y = 2*X", "There are no parameters"},
  };
  for (const Case& c : cases) {
    HeadlessUI().RunLog.clear();
    // A new object for each equation keeps the coefficient map of an earlier one out of the check.
    TCurveFit g;
    CurveFitSettings.UserEquation = c.equation;
    EXPECT_FALSE(g.CheckUserEqn()) << c.equation;
    EXPECT_NE(Log().find(c.message), std::string::npos) << c.equation << "\n" << Log();
  }
}

// Levenberg-Marquardt on a published nonlinear case from both published
// start points, the coefficients' guesses being the start values.
TEST_F(CurveFitTest, MarquardtReachesTheCertifiedMisra1aFitFromThePublishedStarts) {
  const TDataSet d = ReadDataSet("misra1a.txt");
  ASSERT_EQ(d.X.size(), 14u);
  const Extended starts[2][2] = {{500, 1E-4L}, {250, 5E-4L}};
  for (const auto& start : starts) {
    SCOPED_TRACE("start " + std::to_string(static_cast<double>(start[0])));
    // The first start leaves fitted values in the coefficient variables; without a fresh workspace
    // the second start would not be an independent run.
    ResetWorkspace();
    CurveFitSettings.Reset();
    CurveFitSettings.FitKind = fitUserEquation;
    CurveFitSettings.UserEquation = "Y = a0*(1 - exp(-a1*X))";
    TCurveFit f;
    f.XData = d.X;
    f.YData = d.Y;
    // This has to come before the guesses are set: it fills CoefVariable, the indexes by which the
    // coefficient variables are found in the main problem.
    ASSERT_TRUE(f.CheckUserEqn()) << Log();
    Workspace.MainProblem->Var(f.CoefVariable[0])->Guess = start[0];
    Workspace.MainProblem->Var(f.CoefVariable[1])->Guess = start[1];
    f.DoCurveFit();
    ASSERT_EQ(kov::Run.ErrorCode, 0) << Log();
    EXPECT_NEAR(f.Coef[0] / 2.3894212918E+02L, 1, 1e-6L);
    EXPECT_NEAR(f.Coef[1] / 5.5015643181E-04L, 1, 1e-6L);
    // Residual sum of squares 1.2455138894E-01 over N - 1.
    EXPECT_NEAR(f.Statistics.Rms / std::sqrt(1.2455138894E-01L / 13), 1, 1e-8L);
    // The covariance comes from difference quotients: close, not exact.
    EXPECT_NEAR(f.StdError[0] / ToDivisor(2.7070075241L, 14, 2, 1), 1, 1e-2L);
    // The factor in ToDivisor is sqrt(12 / 13) = 0.96077 here, a change of 4 percent, so the
    // tolerance of 1 percent still tells the two divisors apart.
    EXPECT_NEAR(f.StdError[1] / ToDivisor(7.2668688436E-06L, 14, 2, 1), 1, 1e-2L);
    EXPECT_EQ(f.Statistics.RSquared, -1);  // not computed for a typed equation
    // The coefficient variables hold the fit.
    EXPECT_EQ(Workspace.MainProblem->Var(f.CoefVariable[0])->Value, f.Coef[0]);
    // Shows that the coefficients were reached by iterating from the guesses.
    EXPECT_GT(CurveFitSettings.IterationsUsed, 0);
  }
}

TEST_F(CurveFitTest, ACoefficientHeldByEqualLimitsStaysFixedAndIsReported) {
  // The points lie on y = 2x + 1, so a free fit would give a0 = 1 and a1 = 2. Any result with a0 =
  // 0.5 must come from the limits.
  TDataSet d{{1, 2, 3, 4}, {3, 5, 7, 9}};
  CurveFitSettings.FitKind = fitUserEquation;
  CurveFitSettings.UserEquation = "Y = a0 + a1*X";
  TCurveFit f;
  f.XData = d.X;
  f.YData = d.Y;
  ASSERT_TRUE(f.CheckUserEqn());
  TVariableRec* a0 = Workspace.MainProblem->Var(f.CoefVariable[0]);
  a0->Guess = a0->Lower = a0->Upper = 0.5L;
  Workspace.MainProblem->Var(f.CoefVariable[1])->Guess = 1;
  f.DoCurveFit();
  // Compared exactly: a held coefficient may not move even by rounding.
  EXPECT_EQ(f.Coef[0], 0.5L);
  // With a0 fixed at 0.5 the best slope is sum((y - 0.5) x) / sum(x^2) = 65 / 30.
  EXPECT_NEAR(f.Coef[1], 65.0L / 30, 1e-6L);
  EXPECT_NE(Log().find("The value of a0 (0.5"), std::string::npos) << Log();
}

// ---- CURVEFIT1D --------------------------------------------------------------------------------

struct TCallResult {
  // Copied out of kov::Run after the call, since the next call overwrites it. Params keeps the
  // message parameters under their own indexes; index 0 is not filled.
  int32_t Error = 0;
  std::vector<double> Outputs;
  std::string Params[3];
};

// Calls the procedure as the equations do, with one flat input array: all of x, then all of y, so
// the input count is twice the number of points. Outputs are preset to -999, which lets a test see
// whether a refused call wrote anything.
TCallResult CallCurveFit1D(const std::string& type, const std::vector<double>& x,
                           const std::vector<double>& y, int outputs) {
  std::vector<double> in(x);
  in.insert(in.end(), y.begin(), y.end());
  int32_t nIn = static_cast<int32_t>(in.size()), nOut = outputs, mode = 0;
  TCallResult r;
  r.Outputs.assign(static_cast<size_t>(outputs), -999);
  // CurveFit1D takes a pointer to writable characters, so it gets a copy of the type name.
  std::string s = type;
  // An error or parameter left by an earlier call would otherwise be read as the result of this
  // one.
  kov::Run.ErrorCode = 0;
  for (auto& p : kov::Run.MessageParams) p.clear();
  CurveFit1D(s.data(), static_cast<int32_t>(s.size()), &mode, &nIn, in.data(), &nOut, r.Outputs.data());
  r.Error = kov::Run.ErrorCode;
  r.Params[1] = kov::Run.MessageParams[1];
  r.Params[2] = kov::Run.MessageParams[2];
  return r;
}

TEST_F(CurveFitTest, CurveFit1DReproducesTheCertifiedResults) {
  const TDataSet n = ReadDataSet("norris.txt");
  // The procedure works on double arrays, so the data are narrowed here and the tolerances below
  // are wider than those of the direct fit.
  std::vector<double> x(n.X.begin(), n.X.end()), y(n.Y.begin(), n.Y.end());
  // Seven outputs are the full set for a line, in this order: a0, a1, rms, bias, R2 and the
  // standard errors of a0 and a1.
  TCallResult r = CallCurveFit1D("Linear", x, y, 7);
  ASSERT_EQ(r.Error, 0);
  EXPECT_NEAR(r.Outputs[0], -0.262323073774029, 1e-11);
  EXPECT_NEAR(r.Outputs[1], 1.00211681802045, 1e-13);
  EXPECT_NEAR(r.Outputs[2], std::sqrt(26.6173985294224 / 35), 1e-11);
  EXPECT_NEAR(r.Outputs[3], 0, 1e-11);
  EXPECT_NEAR(r.Outputs[4], 100 * 0.999993745883712, 1e-9);
  EXPECT_NEAR(r.Outputs[5], static_cast<double>(ToDivisor(0.232818234301152L, 36, 2, 1)), 1e-11);
  EXPECT_NEAR(r.Outputs[6], static_cast<double>(ToDivisor(0.429796848199937E-03L, 36, 2, 1)), 1e-14);

  const TDataSet p = ReadDataSet("pontius.txt");
  x.assign(p.X.begin(), p.X.end());
  y.assign(p.Y.begin(), p.Y.end());
  // Three outputs take just the three coefficients; the statistics may be left off.
  r = CallCurveFit1D("Poly2", x, y, 3);
  ASSERT_EQ(r.Error, 0);
  EXPECT_NEAR(r.Outputs[0] / 0.673565789473684E-03, 1, 1e-9);
  EXPECT_NEAR(r.Outputs[1] / 0.732059160401003E-06, 1, 1e-9);
  EXPECT_NEAR(r.Outputs[2] / -0.316081871345029E-14, 1, 1e-8);
}

TEST_F(CurveFitTest, CurveFit1DCasesOfThePart) {
  const std::vector<double> line{1, 2, 3}, onLine{3, 5, 7};  // y = 2x + 1
  TCallResult r = CallCurveFit1D("Linear", line, onLine, 7);
  ASSERT_EQ(r.Error, 0);
  EXPECT_NEAR(r.Outputs[0], 1, 1e-15);
  EXPECT_NEAR(r.Outputs[1], 2, 1e-15);
  EXPECT_NEAR(r.Outputs[2], 0, 1e-15);  // rms
  EXPECT_NEAR(r.Outputs[3], 0, 1e-15);  // bias
  EXPECT_NEAR(r.Outputs[4], 100, 1e-12);
  EXPECT_NEAR(r.Outputs[5], 0, 1e-15);
  EXPECT_NEAR(r.Outputs[6], 0, 1e-15);

  r = CallCurveFit1D("Linear", line, onLine, 2);
  EXPECT_EQ(r.Outputs.size(), 2u);
  r = CallCurveFit1D("Linear", line, onLine, 3);
  EXPECT_NEAR(r.Outputs[2], 0, 1e-15);

  // A line has two coefficients, three statistics and two standard errors to give, so an eighth
  // output has nothing to receive.
  r = CallCurveFit1D("Linear", line, onLine, 8);
  EXPECT_EQ(r.Error, msgCurveFitOutputs);
  EXPECT_EQ(r.Params[1], "2 to 7");
  EXPECT_EQ(r.Params[2], "2");
  EXPECT_EQ(r.Outputs[0], -999);  // the caller's values stay

  std::vector<double> eight{1, 2, 3, 4, 5, 6, 7, 8}, nine{1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Order 8 has nine coefficients and only eight points are given. The message parameters carry
  // the number needed, then the number found.
  r = CallCurveFit1D("POLY8", eight, eight, 9);
  EXPECT_EQ(r.Error, msgTooFewFitPoints);
  EXPECT_EQ(r.Params[1], "9");
  EXPECT_EQ(r.Params[2], "8");
  std::vector<double> cubic;
  // Nine points fix a polynomial of order 8 exactly, so it must reproduce the cubic v^3 - 2v with
  // 1 as the coefficient of x^3. Powers up to 9^8 = 43046721 enter the system and cost digits,
  // hence the loose tolerance.
  for (double v : nine) cubic.push_back(v * v * v - 2 * v);
  r = CallCurveFit1D("POLY8", nine, cubic, 9);
  EXPECT_EQ(r.Error, 0);
  EXPECT_NEAR(r.Outputs[3], 1, 1e-6);

  r = CallCurveFit1D("Exp", line, {1, 0, 2}, 2);
  EXPECT_EQ(r.Error, msgNegativeToFractionalPower);
  EXPECT_EQ(r.Outputs[0], -999);

  std::vector<double> odd{1, 2, 3};
  int32_t nIn = 3, nOut = 2, mode = 0;
  double out[2] = {-999, -999};
  char type[] = "Linear";
  // Three input values cannot be split into equally many x and y. The 6 is the length of the type
  // name without its closing zero.
  CurveFit1D(type, 6, &mode, &nIn, odd.data(), &nOut, out);
  EXPECT_EQ(kov::Run.ErrorCode, msgCurveFitUnpaired);

  r = CallCurveFit1D("Bivariate", {0, 1, 2}, {1, 3, 5}, 2);
  ASSERT_EQ(r.Error, 0);
  EXPECT_NEAR(r.Outputs[0], 1, 1e-15);
  EXPECT_NEAR(r.Outputs[1], 2, 1e-15);
}

TEST_F(CurveFitTest, CurveFit1DReadsTheFitTypeAsThePartSays) {
  // The table shows the rules: case and a blank before the digit do not matter, a polynomial needs
  // an order from 1 to 8, and POLY12 is accepted with the three outputs of order 2, its last
  // digit.
  struct Case {
    const char* type;
    int outputs;  // the order + 1 when accepted
    bool accepted;
  } cases[] = {
      {"Poly3", 4, true},       {"POLYNOMIAL3", 4, true}, {"poly 3", 4, true},
      {"POLY12", 3, true},      {"POLY", 2, false},       {"POLY0", 1, false},
      {"POLY9", 10, false},     {"linear", 2, true},      {"exponential", 2, true},
      {"LOGARITHMIC", 2, true}, {"Power", 2, true},       {"Spline", 2, false},
  };
  std::vector<double> x, y;
  // Twelve points are more than any accepted order needs, so a refusal can only come from the type
  // name.
  for (int k = 1; k <= 12; ++k) {
    x.push_back(k);
    y.push_back(1 + 0.5 * k + 0.01 * k * k);
  }
  for (const Case& c : cases) {
    const TCallResult r = CallCurveFit1D(c.type, x, y, c.outputs);
    if (c.accepted) {
      EXPECT_EQ(r.Error, 0) << c.type;
    } else {
      EXPECT_EQ(r.Error, msgUnknownFitType) << c.type;
      EXPECT_EQ(r.Params[1], c.type);
    }
  }
}

TEST_F(CurveFitTest, CurveFit1DNamesAnUndefinedStatisticInsteadOfReturningIt) {
  // All Y equal: the rms is 0 and defined; R2 is not.
  TCallResult r = CallCurveFit1D("Linear", {1, 2, 3}, {4, 4, 4}, 3);
  EXPECT_EQ(r.Error, 0);
  EXPECT_NEAR(r.Outputs[2], 0, 1e-15);
  // The fifth output is R2, which has no value here. The whole call is refused, and even the good
  // coefficients are not handed over.
  r = CallCurveFit1D("Linear", {1, 2, 3}, {4, 4, 4}, 5);
  EXPECT_EQ(r.Error, msgFitRSquaredUndefined);
  EXPECT_EQ(r.Outputs[0], -999);
  // BIVARIATE of points with no covariance and more spread in y: the line
  // would be vertical.
  r = CallCurveFit1D("Bivariate", {0, 1, 0, -1}, {2, 0, -2, 0}, 2);
  EXPECT_EQ(r.Error, msgBivariateUndefined);
  // ... and with more spread in x it is horizontal.
  r = CallCurveFit1D("Bivariate", {2, 0, -2, 0}, {0, 1, 0, -1}, 2);
  EXPECT_EQ(r.Error, 0);
  EXPECT_NEAR(r.Outputs[1], 0, 1e-15);
  EXPECT_NEAR(r.Outputs[0], 0, 1e-15);
}

// The procedure called from equations: arrays in, coefficients out.
TEST_F(CurveFitTest, CurveFit1DIsCallableFromEquations) {
  const std::string text =
      "X[1] = 1; X[2] = 2; X[3] = 3; X[4] = 4\n"
      "Y[1] = 3.1; Y[2] = 4.9; Y[3] = 7.2; Y[4] = 8.8\n"
      "CALL CURVEFIT1D('Linear', X[1..4], Y[1..4] : a0, a1, rms, bias, R2)\n";
  // Runs the whole way from text to printed solution, so the checks below look for the digits in
  // the output. They are cut short where the last printed places may vary.
  const TBatchResult r = SolveEquationsText(text, false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  // By hand: slope = (sum xy - N xm ym) / (sum x^2 - N xm^2) = 9.7 / 5 = 1.94,
  // intercept = ym - slope xm = 6 - 4.85 = 1.15.
  // Residuals 0.01, -0.13, 0.23, -0.11: rms = sqrt(0.082 / 3); the total sum
  // of squares about the mean 6 is 18.9.
  EXPECT_NE(r.Output.find("a0=1.1499999999"), std::string::npos) << r.Output;
  EXPECT_NE(r.Output.find("a1=1.94000000"), std::string::npos) << r.Output;
  EXPECT_NE(r.Output.find("rms=0.16532795690"), std::string::npos) << r.Output;
  // 100 * (1 - 0.082 / 18.9) = 99.566138.
  EXPECT_NE(r.Output.find("R2=99.56613756"), std::string::npos) << r.Output;

  // The coefficients into an array: a range among the outputs stands for
  // its elements, one output each.
  const TBatchResult ranged = SolveEquationsText(
      "X[1] = 1; X[2] = 2; X[3] = 3; X[4] = 4\n"
      "Y[1] = 3.1; Y[2] = 4.9; Y[3] = 7.2; Y[4] = 8.8\n"
      "CALL CURVEFIT1D('Linear', X[1..4], Y[1..4] : a[0..1], rms, bias, R2)\n",
      false);
  ASSERT_EQ(ranged.ExitCode, 0) << ranged.ErrorOutput;
  EXPECT_NE(ranged.Output.find("a[0]=1.1499999999"), std::string::npos) << ranged.Output;
  EXPECT_NE(ranged.Output.find("a[1]=1.94000000"), std::string::npos) << ranged.Output;
  // a[0..1] takes up two outputs, so R2 is still the fifth and must equal the value of the call
  // with separate names.
  EXPECT_NE(ranged.Output.find("R2=99.56613756"), std::string::npos) << ranged.Output;

  const TBatchResult bad = SolveEquationsText(
      "X[1] = 1; X[2] = 2\nY[1] = 1; Y[2] = 2\n"
      "CALL CURVEFIT1D('Spline', X[1..2], Y[1..2] : a0, a1)\n",
      false);
  // An error raised inside the procedure ends the batch run with exit code 1, and its text goes to
  // ErrorOutput with the fit type filled in.
  EXPECT_EQ(bad.ExitCode, 1);
  EXPECT_NE(bad.ErrorOutput.find("Spline is not a recognized fit type"), std::string::npos)
      << bad.ErrorOutput;
}

}  // namespace
