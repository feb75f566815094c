// The evaluator on hand-written postfix programs, with results computed by hand.
#include <cmath>
#include <limits>

#include "core/RunState.h"
#include "core/Settings.h"
#include "solver/SolveState.h"
#include "test_solver_fixture.h"

namespace kovtest {
namespace {

using kov::EvaluateEquation;
using kov::EvaluateResidual;

class EvaluateTest : public SolverFixture {};

struct TArithmeticCase {
  const char* program;
  long double expected;
  const char* why;
};

TEST_F(EvaluateTest, ArithmeticTable) {
  Var("x", 3);
  Var("y", 4);
  Var("a", 2);
  Var("b", -2);
  const TArithmeticCase cases[] = {
      {"x 2 * 1 + 7 =", 0, "2*3+1 - 7"},
      {"x y * 10 =", 2, "12 - 10"},
      {"x neg y + 0 =", 1, "-3+4"},
      {"y x / 1 =", 4.0L / 3 - 1, "4/3 - 1"},
      {"2 10 ^ 1000 =", 24, "1024 - 1000"},
      {".5 2 ^ 0 =", 0.25L, "positive base through exp(ln)"},
      {"b 3 ^ 0 =", -8, "(-2)^3 by repeated multiplication"},
      {"0 0 ^ 0 =", 1, "0^0 is 1"},
      {"0 3 ^ 0 =", 0, "0^3 is 0"},
      {"x y - a - 0 =", -3, "left-assoc subtraction"},
  };
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    const Extended r = EvaluateEquation(Detached(c.program), 0);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.program;
    EXPECT_NEAR(static_cast<double>(r), static_cast<double>(c.expected), 1e-15) << c.program << " : " << c.why;
  }
  const Extended r = EvaluateEquation(Detached("b 2 neg ^ 0 ="), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(r), 0.25, 1e-18) << "(-2)^-2 = 1/4";
}

TEST_F(EvaluateTest, ScaleAndRelativeResidual) {
  Var("x", 3);
  Var("y", 4);
  Var("a", 2);
  Var("b", -2);
  // x = 0 with x = 3: residual 3, scale 1.0000000000011 (right side 0, no addend).
  auto* e = Detached("x 0 =");
  EXPECT_EQ(EvaluateEquation(e, 0), 3);
  EXPECT_EQ(e->Scale, kov::DefaultResidualScale);
  EXPECT_EQ(e->RelativeResidual, 3 / kov::DefaultResidualScale);
  // a + b = 0 with a = 2, b = -2: residual 0, scale 2 (the first addend).
  e = Detached("a b + 0 =");
  EXPECT_EQ(EvaluateEquation(e, 0), 0);
  EXPECT_EQ(e->Scale, 2);
  // With a = 0 the first addend is 0 and the default scale is used.
  V("a")->Value = 0;
  e = Detached("a b + 0 =");
  EvaluateEquation(e, 0);
  EXPECT_EQ(e->Scale, kov::DefaultResidualScale);
  // y = 2*x with y = 4, x = 1: residual 2, scale 2, r/s = 1 exactly -> relative = r.
  V("x")->Value = 1;
  e = Detached("y 2 x * =");
  EXPECT_EQ(EvaluateEquation(e, 0), 2);
  EXPECT_EQ(e->Scale, 2);
  EXPECT_EQ(e->RelativeResidual, 2);
}

TEST_F(EvaluateTest, FinalDivisorMultipliesResidualAndScale) {
  Var("a", 1);
  Var("b", 6);
  Var("c", 3);
  // a = b / c with enhanced convergence: (a - b/c) * c = (1 - 2) * 3 = -3, scale (b/c)*c = 6.
  auto* e = Detached("a b c / =");
  EXPECT_EQ(EvaluateEquation(e, 0), -3);
  EXPECT_EQ(e->Scale, 6);
  // Without it: plain residual -1, scale 2.
  kov::Settings.Preferences.EnhancedConvergenceOff = 1;
  e = Detached("a b c / =");
  EXPECT_EQ(EvaluateEquation(e, 0), -1);
  EXPECT_EQ(e->Scale, 2);
}

TEST_F(EvaluateTest, ArithmeticErrors) {
  Var("x", 0);
  struct {
    const char* program;
    int error;
    bool returnsAtOnce;
  } cases[] = {
      {"1 x / 0 =", kov::msgDivisionByZero, false},
      {"x 1 neg ^ 0 =", kov::msgDivisionByZero, false},  // 0^-1
      {"8 neg 1 3 / ^ 0 =", kov::msgNegativeToFractionalPower, true},  // (-8)^(1/3)
      {"1 2 = 3 =", kov::msgSecondEqualSign, false},
      {"1 + 2 =", kov::msgSyntaxError, false},  // too few operands
      {"1 2 3 =", kov::msgSyntaxError, false},  // two entries left
  };
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    auto* e = Detached(c.program);
    const Extended r = EvaluateEquation(e, 0);
    EXPECT_EQ(kov::Run.ErrorCode, c.error) << c.program;
    EXPECT_EQ(r, c.returnsAtOnce ? -999 : 1) << c.program;
  }
}

TEST_F(EvaluateTest, StackHoldsExactly2010Entries) {
  std::string full, over;
  for (int i = 0; i < 2010; ++i) full += "1 ";
  for (int i = 0; i < 2009; ++i) full += "+ ";
  full += "2010 =";
  auto* e = Detached(full);
  EXPECT_EQ(EvaluateEquation(e, 0), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  for (int i = 0; i < 2011; ++i) over += "1 ";
  EXPECT_EQ(EvaluateEquation(Detached(over), 0), -999);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgStackOverflow);
}

TEST_F(EvaluateTest, RelationalOperator) {
  // kind, a, b -> result
  struct {
    int kind;
    double a, b;
    double expected;
  } cases[] = {
      {1, 1, 2, 1}, {1, 2, 1, 0}, {2, 2, 1, 1}, {3, 2, 2, 1}, {4, 1, 2, 0},
      {5, 1, 1 + 1e-12, 1}, {5, 1, 1.001, 0}, {6, 1, 1.001, 1}, {6, 0, 0, 0},
      {7, 1, 1, 1}, {7, 1, 0, 0}, {8, 0, 1, 1}, {8, 0, 0, 0}, {9, 3, 4, 9},
  };
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    auto* e = Detached("");
    e->Constants = {static_cast<Extended>(c.kind), c.a, c.b};
    e->Code = {kov::cwConstant, kov::cwConstant, kov::cwConstant, kov::fwRelation};
    EXPECT_EQ(EvaluateEquation(e, 0), c.expected) << "kind " << c.kind << " a " << c.a << " b " << c.b;
    EXPECT_EQ(kov::Run.ErrorCode, 0);
  }
  auto* bad = Detached("7 2 1 #199");
  EXPECT_EQ(EvaluateEquation(bad, 0), -999);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgLogicalOperands);
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(EvaluateEquation(Detached("1 2 #199"), 0), -999);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgBadBooleanOperator);
}

TEST_F(EvaluateTest, FunctionWithoutHandlerStopsWithClearMessage) {
  auto* e = Detached("1 #254 0 =");  // an outside procedure: no handler installed
  // The outside-call unit installs 254 at start-up; this test is about a
  // code word without one.
  const kov::TCodeHandler installed = kov::CodeHandler(254);
  kov::SetCodeHandler(254, nullptr);
  const Extended r = EvaluateEquation(e, 0);
  kov::SetCodeHandler(254, installed);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(kov::Run.ErrorCode, 100);
  EXPECT_NE(kov::Run.ErrorText.find("code 254"), std::string::npos) << kov::Run.ErrorText;
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(EvaluateEquation(Detached("#208 0 ="), 0), 1);
  EXPECT_EQ(kov::Run.ErrorCode, 100);
  EXPECT_NE(kov::Run.ErrorText.find("Function or Procedure"), std::string::npos);
}

TEST_F(EvaluateTest, InstalledHandlerRuns) {
  kov::SetCodeHandler(kov::fwAbs, [](kov::TEvaluation& ev, int32_t) { ev.Stack[ev.Top] = std::fabs(ev.X); });
  EXPECT_EQ(EvaluateEquation(Detached("3 neg #232 3 ="), 0), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  kov::SetCodeHandler(kov::fwAbs, nullptr);
}

TEST_F(EvaluateTest, WarningIsDroppedWhenTheSameEquationRunsAgain) {
  auto* e = Detached("1 1 =");
  kov::Run.ErrorCode = -52;  // a warning raised by e's previous evaluation
  kov::Solving.WarningEquation = e;
  EvaluateEquation(e, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(kov::Solving.WarningEquation, nullptr);
}

TEST_F(EvaluateTest, FloatingPointFaultsMapToMessages) {
  auto* overflow = Detached("1e4000 1e4000 * 0 =");
  EXPECT_EQ(EvaluateResidual(overflow), 1);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgOverflowException);

  kov::Run.ErrorCode = 0;
  auto* invalid = Detached("1 1 - 0 =");
  invalid->Constants = {std::numeric_limits<long double>::infinity(),
                        std::numeric_limits<long double>::infinity(), 0};
  EXPECT_EQ(EvaluateResidual(invalid), 1);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgInvalidOperation);

  // A function that divides without a test (the handler stands for one).
  kov::Run.ErrorCode = 0;
  kov::SetCodeHandler(kov::fwLn, [](kov::TEvaluation& ev, int32_t) {
    volatile Extended zero = 0;
    ev.Stack[ev.Top] = 1 / zero;
  });
  EXPECT_EQ(EvaluateResidual(Detached("1 #227 0 =")), 1);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgZeroDivideException);
  kov::SetCodeHandler(kov::fwLn, nullptr);

  // A clean evaluation after a fault is not blamed for it.
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(EvaluateResidual(Detached("2 2 =")), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(EvaluateTest, ErrorRecordsTheEquationAndItsLine) {
  Var("x", 0);
  auto* e = Eq("1 x / 2 =");
  e->LineNumber = 12;
  EvaluateEquation(e, 0);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgDivisionByZero);
  EXPECT_EQ(kov::Run.PendingHelpContext, 388);
  EXPECT_EQ(P->Model.ProblemEquation, e);
  EXPECT_EQ(kov::Solving.EvaluationStopLine, 12);
  // A clean evaluation clears the stop line.
  kov::Run.ErrorCode = 0;
  V("x")->Value = 1;
  EvaluateEquation(e, 0);
  EXPECT_EQ(kov::Solving.EvaluationStopLine, kov::NoStopLine);
}

TEST_F(EvaluateTest, TinyScaleRelativeResidual) {
  // Right side 1E-25 (a positive scale below 1E-20): r/s is used only when it
  // exceeds the tolerance, else the residual itself.
  Var("x", 2e-25L);
  auto* e = Detached("x 1e-25 =");
  const Extended r = EvaluateEquation(e, 0);
  EXPECT_EQ(e->RelativeResidual, r / 1e-25L);
  V("x")->Value = 1e-25L + 1e-40L;  // r/s = 1E-15, below the tolerance
  const Extended r2 = EvaluateEquation(e, 0);
  EXPECT_EQ(e->RelativeResidual, r2);
}

TEST_F(EvaluateTest, AngleMarksFollowTheUnitSystem) {
  const Extended saved = kov::Settings.UnitSystem.RadiansPerAngleUnit;
  kov::Settings.UnitSystem.RadiansPerAngleUnit = 1;  // angles in radians: 180 deg -> pi
  EXPECT_NEAR(static_cast<double>(EvaluateEquation(Detached("180 #-13 0 ="), 0)), 3.14159265359, 1e-11);
  kov::Settings.UnitSystem.RadiansPerAngleUnit = kov::RadiansPerDegree;  // degrees: pi rad -> 180
  EXPECT_NEAR(static_cast<double>(EvaluateEquation(Detached("3.14159265359 #-14 0 ="), 0)), 180, 1e-9);
  kov::Settings.UnitSystem.RadiansPerAngleUnit = saved;
}

}  // namespace
}  // namespace kovtest
