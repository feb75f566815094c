// Checked mathematics, rounding, polar forms, the user-break poll and the
// bracketed secant step.
#include <gtest/gtest.h>

#include <cmath>

#include "core/CheckedMath.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "app/Workspace.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"

using namespace kov;

namespace {


class CheckedMathTest : public ::testing::Test {
 protected:
  void SetUp() override { kov::Run.Reset(); }
  void TearDown() override {
    kov::Run.ErrorCode = 0;
    kov::Run.StopRequested = false;
  }
};

}  // namespace

TEST_F(CheckedMathTest, CheckedFunctionsSetTheirMessageNumbers) {
  struct Case { const char* what; Extended (*f)(Extended); Extended x, result; int error; } cases[] = {
      {"ln 0", LnChecked, 0, 1, 6},
      {"ln -1", LnChecked, -1, 1, 6},
      {"ln 1", LnChecked, 1, 0, 0},
      {"sqrt -4", SqrtChecked, -4, 1, 8},
      {"sqrt 0", SqrtChecked, 0, 0, 0},
      {"sqrt 16", SqrtChecked, 16, 4, 0},
      {"exp 0", ExpChecked, 0, 1, 0},
      {"exp -20000", ExpChecked, -20000, 0, 0},
      {"exp 20000", ExpChecked, 20000, 1, 323},
  };
  for (auto c : cases) {
    kov::Run.ErrorCode = 0;
    EXPECT_EQ(c.f(c.x), c.result) << c.what;
    EXPECT_EQ(kov::Run.ErrorCode, c.error) << c.what;
  }
}

TEST_F(CheckedMathTest, ExpCheckedLimitsAndItsMessageParameter) {
  const Extended e10000 = ExpChecked(10000);
  EXPECT_EQ(kov::Run.ErrorCode, 0) << "10000 is still computed";
  EXPECT_NEAR(double(std::log(e10000)), 10000.0, 1e-9);
  ExpChecked(20000);
  EXPECT_EQ(kov::Run.ErrorCode, 323);
  EXPECT_EQ(kov::Run.MessageParams[1], "20000");
  // Four significant digits even while curve fitting has raised the digits.
  Settings.AutoFormatDigits = 9;
  kov::Run.ErrorCode = 0;
  ExpChecked(12345.678L);
  EXPECT_EQ(kov::Run.MessageParams[1], "12346");
  EXPECT_EQ(Settings.AutoFormatDigits, 9);
  Settings.AutoFormatDigits = 4;
  kov::Run.ErrorCode = 0;
  EXPECT_NEAR(double(ExpChecked(1)), 2.718281828459045, 1e-15);
}

TEST_F(CheckedMathTest, PowersAndLogarithms) {
  EXPECT_EQ(PowerOf(0, 2), 0);
  EXPECT_EQ(PowerOf(-8, 1.0L / 3), 0) << "no error for a negative base";
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(double(PowerOf(2, 10)), 1024.0, 1e-12);
  EXPECT_NEAR(double(IntegerPower(-2, 10)), 0.01, 1e-18);
  EXPECT_EQ(IntegerPower(0, 0), 1);
  EXPECT_EQ(IntegerPower(3, 2), 8);
  EXPECT_EQ(IntegerPower(-1, 4), 0.25);
  EXPECT_EQ(IntegerPower(5, -2), -32);
  EXPECT_NEAR(double(IntegerPower(3000, 1.001L) / std::pow(1.001L, 3000.0L)), 1.0, 1e-13);
  // The system's constant 2.3025851 instead of ln 10 = 2.302585093:
  // log10(1000) = ln 1000 / 2.3025851 = 6.907755278982137 / 2.3025851 = 2.9999999908720...
  EXPECT_NEAR(double(Log10Of(1000)), 6.907755278982137 / 2.3025851, 1e-14);
  EXPECT_NE(Log10Of(1000), 3);
  EXPECT_NEAR(double(ExpOf(2)), 7.38905609893065, 1e-13);
}

TEST_F(CheckedMathTest, SmallHelpers) {
  EXPECT_EQ(MinOf(1, 2), 1);
  EXPECT_EQ(MaxOf(1, 2), 2);
  EXPECT_EQ(std::signbit(MinOf(0.0L, -0.0L)), true) << "B when equal";
  EXPECT_EQ(std::signbit(MaxOf(-0.0L, 0.0L)), false) << "B when equal";
  EXPECT_EQ(SignOf(0), 1);
  EXPECT_EQ(SignOf(-5), -1);
  EXPECT_EQ(SignInt(0), 1);
  EXPECT_EQ(SignInt(-0.1L), -1);
  EXPECT_EQ(SignExt(-0.1L), -1.0L);
  EXPECT_EQ(SignExt(3), 1.0L);
  EXPECT_EQ(IntToExt(-7), -7.0L);
  int32_t a = 1, b = 2;
  SwapInt(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  int16_t c = -3, d = 4;
  SwapSmallInt(c, d);
  EXPECT_EQ(c, 4);
  EXPECT_EQ(d, -3);
  Extended x = std::nanl("");
  EXPECT_TRUE(CheckValidNumber(x));
  EXPECT_FALSE(IsAltDown() || IsCtrlDown() || IsShiftDown()) << "headless: no key held";
}

TEST_F(CheckedMathTest, RoundValueOfTheRoundFunction) {
  struct Case { Extended x, expected; } cases[] = {
      {2.5L, 2},   {3.5L, 4},   {2.6L, 3},   {2.4L, 2},  {0.5L, 0},   {1.5L, 2},
      {-2.5L, -2}, {-3.5L, -3}, {-2.6L, -3}, {-2.4L, -2}, {-0.5L, 0}, {0, 0},
      {1E20L, 1E20L},
  };
  for (auto c : cases) EXPECT_EQ(RoundValue(c.x), c.expected) << double(c.x);
  EXPECT_FALSE(std::signbit(RoundValue(-0.3L))) << "no negative zero";
}

TEST_F(CheckedMathTest, PolarForms) {
  Extended m = 0, a = 0;
  CartesianToPolar(m, a, -1, -0.0L);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(a, Pi) << "-pi comes back as +pi";
  CartesianToPolar(m, a, -1, -1E-12L);
  EXPECT_GT(a, 0) << "within 1E-7 of -pi counts as +pi";
  CartesianToPolar(m, a, -1, -1E-3L);
  EXPECT_LT(a, 0);
  CartesianToPolar(m, a, 3, 4);
  EXPECT_EQ(m, 5);
  EXPECT_NEAR(double(a), 0.9272952180016122, 1e-15);
  Extended x = 0, y = 0;
  PolarToCartesian(x, y, 2, Pi / 2);
  EXPECT_NEAR(double(x), 0, 1e-18);
  EXPECT_NEAR(double(y), 2, 1e-18);
  PolarToCartesian(x, y, 5, std::atan2(4.0L, 3.0L));
  EXPECT_NEAR(double(x), 3, 1e-17);
  EXPECT_NEAR(double(y), 4, 1e-17);
}

namespace {

// A window layer whose clock and break button the test drives.
class FakeUI : public THeadlessInterface {
 public:
  uint32_t Tick = 100000;
  bool BreakPending = false;
  int Polls = 0;
  uint32_t TickCount() override { return Tick; }
  bool PollUserBreak() override {
    ++Polls;
    bool b = BreakPending;
    BreakPending = false;
    return b;
  }
};

class UserBreakTest : public CheckedMathTest {
 protected:
  void SetUp() override {
    CheckedMathTest::SetUp();
    SetUserInterface(&ui);
    kov::Run.LastBreakCheck = 0;
  }
  void TearDown() override {
    SetUserInterface(nullptr);
    kov::Run.LastBreakCheck = 0;
    CheckedMathTest::TearDown();
  }
  FakeUI ui;
};

}  // namespace

TEST_F(UserBreakTest, PollsAtMostEvery250Milliseconds) {
  struct Step { uint32_t tick; int polls; } steps[] = {
      {100000, 1},  // first call polls
      {100100, 1},  // 100 ms later: nothing
      {100249, 1},  // still under 250 ms
      {100250, 2},  // 250 ms after the last poll
      {100100, 2},  // the clock went back 150 ms: absolute difference under 250
      {99999, 3},   // 251 ms back: polls
  };
  for (auto s : steps) {
    ui.Tick = s.tick;
    CheckUserBreak();
    EXPECT_EQ(ui.Polls, s.polls) << s.tick;
  }
  EXPECT_EQ(kov::Run.LastBreakCheck, 99999u);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(UserBreakTest, AStopBecomesError58AndBlamesNoEquation) {
  InitProblems();
  TEquationRec eq;
  Workspace.CurrentProblem->Model.ProblemEquation = &eq;
  CheckUserBreak();  // polls, nothing pending
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  ui.BreakPending = true;
  ui.Tick += 100;
  CheckUserBreak();  // too soon: the pending break waits
  EXPECT_FALSE(kov::Run.StopRequested);
  ui.Tick += 200;
  CheckUserBreak();
  EXPECT_TRUE(kov::Run.StopRequested);
  EXPECT_EQ(kov::Run.ErrorCode, 58);
  EXPECT_EQ(Workspace.CurrentProblem->Model.ProblemEquation, nullptr);
}

TEST_F(UserBreakTest, HeadlessOnlyTurnsStopRequestedIntoError58) {
  SetUserInterface(nullptr);  // the built-in headless interface, real clock
  kov::Run.StopRequested = true;
  CheckUserBreak();
  EXPECT_EQ(kov::Run.ErrorCode, 58);
  kov::Run.ErrorCode = 0;
  kov::Run.StopRequested = false;
  CheckStopRequested();
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(UserBreakTest, SecantProposalOutsideTheBracketBisects) {
  // Bracket ends FPos = 2 at XPos = 1 and FNeg = -1 at XNeg = 2; the current
  // point is the negative end. Previous point (3, -0.5): the secant through
  // (3, -0.5) and (2, -1) meets zero at 4, outside 1..2.
  Extended X = 2, F = -1, XPrev = 3, FPrev = -0.5L, XPos = 1, FPos = 2, XNeg = 0, FNeg = 0;
  bool bisecting = false;
  SecantStep(2, X, F, XPrev, FPrev, XPos, FPos, XNeg, FNeg, bisecting);
  EXPECT_TRUE(bisecting);
  EXPECT_EQ(X, 1.5L) << "the midpoint of the bracket";
  EXPECT_EQ(XNeg, 2);
  EXPECT_EQ(FNeg, -1);
  // The end with the smaller residual (|-1| < 2) becomes the previous point.
  EXPECT_EQ(XPrev, 2);
  EXPECT_EQ(FPrev, -1);
}

TEST_F(UserBreakTest, SecantProposalInsideTheBracketIsKept) {
  // Previous point (1, 2): the secant through (1, 2) and (2, -1) meets zero at
  // 2 - 1/3 = 5/3, inside 1..2.
  Extended X = 2, F = -1, XPrev = 1, FPrev = 2, XPos = 1, FPos = 2, XNeg = 0, FNeg = 0;
  bool bisecting = true;
  SecantStep(2, X, F, XPrev, FPrev, XPos, FPos, XNeg, FNeg, bisecting);
  EXPECT_FALSE(bisecting);
  EXPECT_NEAR(double(X), 5.0 / 3, 1e-18);
  EXPECT_EQ(XPrev, 2);
  EXPECT_EQ(FPrev, -1);
}

TEST_F(UserBreakTest, SecantResetsTheBracketWhenBisectionGetsWorse) {
  // While bisecting, a residual 3 worse than FPos = 1 drops both bracket ends;
  // without a negative end the secant point 0.2 + 3 x 0.3 / 2 = 0.65 is kept.
  Extended X = 0.2L, F = 3, XPrev = 0.5L, FPrev = 1, XPos = 0.5L, FPos = 1, XNeg = 1.5L, FNeg = -1;
  bool bisecting = true;
  SecantStep(3, X, F, XPrev, FPrev, XPos, FPos, XNeg, FNeg, bisecting);
  EXPECT_EQ(FNeg, 0);
  EXPECT_EQ(FPos, 3);
  EXPECT_EQ(XPos, 0.2L);
  EXPECT_FALSE(bisecting);
  EXPECT_NEAR(double(X), 0.65, 1e-18);
}

TEST_F(UserBreakTest, SecantNeverFallsBackToAMissingBracketEnd) {
  // First step at an unchanged point: no secant; only the negative end exists,
  // so the stale XPos (99) must not become the previous point.
  Extended X = 1, F = -1, XPrev = 1, FPrev = -1, XPos = 99, FPos = 5, XNeg = 0, FNeg = 0;
  bool bisecting = false;
  SecantStep(1, X, F, XPrev, FPrev, XPos, FPos, XNeg, FNeg, bisecting);
  EXPECT_TRUE(bisecting);
  EXPECT_EQ(X, 1);
  EXPECT_EQ(XPrev, 1);
  EXPECT_EQ(FPrev, -1);
}

TEST_F(UserBreakTest, SecantSearchConvergesOnACubeRoot) {
  // x^3 - 2 = 0 from x = 1, the previous point being 2.
  Extended X = 1, F = 0, XPrev = 2, FPrev = 6, XPos = 0, FPos = 0, XNeg = 0, FNeg = 0;
  bool bisecting = false;
  int iter = 0;
  for (iter = 1; iter <= 60; ++iter) {
    F = X * X * X - 2;
    if (std::fabs(F) < 1E-17L) break;
    SecantStep(iter, X, F, XPrev, FPrev, XPos, FPos, XNeg, FNeg, bisecting);
  }
  EXPECT_LT(iter, 30);
  EXPECT_NEAR(double(X), 1.2599210498948732, 1e-15);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(UserBreakTest, SecantStepPollsForAStop) {
  kov::Run.StopRequested = true;
  Extended X = 1, F = -1, XPrev = 2, FPrev = 6, XPos = 0, FPos = 0, XNeg = 0, FNeg = 0;
  bool bisecting = false;
  SecantStep(1, X, F, XPrev, FPrev, XPos, FPos, XNeg, FNeg, bisecting);
  EXPECT_EQ(kov::Run.ErrorCode, 58);
}
