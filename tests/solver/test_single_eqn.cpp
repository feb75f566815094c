// The one-unknown solve and its sweep.
#include <cmath>

#include "app/BatchSolve.h"
#include "core/RunState.h"
#include "test_solver_fixture.h"

namespace kovtest {
namespace {

class SingleEqnTest : public SolverFixture {
 protected:
  bool SolveOne(kov::TEquationRec* e, int32_t& counter) {
    bool solved = false;
    kov::SolveSingleEquation(e, counter, solved, false);
    return solved;
  }
};

TEST_F(SingleEqnTest, SquareOfXIsFourFromGuesses) {
  struct {
    long double guess, lower;
    double root;
    const char* why;
  } cases[] = {
      {1, -kov::InfinityValue, 2, "guess 1 converges to 2"},
      {-1, -kov::InfinityValue, -2, "guess -1 converges to -2"},
      {-1, 0, 2, "limits [0, inf]: the start is clamped to 0 + 1E-100"},
  };
  for (const auto& c : cases) {
    SetUp();
    Var("x", 0, true, c.guess, c.lower);
    auto* e = Eq("x 2 ^ 4 =");
    int32_t counter = 0;
    ASSERT_TRUE(SolveOne(e, counter)) << c.why << " error " << kov::Run.ErrorCode;
    EXPECT_NEAR(static_cast<double>(V("x")->Value), c.root, 1e-6) << c.why;
    EXPECT_EQ(counter, -1);
    EXPECT_EQ(e->BlockNumber, -1);
    EXPECT_EQ(e->Solved, 1);
    EXPECT_EQ(V("x")->FirstUse, -1);
    EXPECT_EQ(P->Work.UnknownCount, 0);
    EXPECT_EQ(P->Model.EquationsToSolve, 0);
    TearDown();
  }
}

TEST_F(SingleEqnTest, WhatIsLeftAloneAndWhatIsAnError) {
  Var("x", 0, true);
  Var("y", 0, true);
  Var("k", 5, false);
  int32_t counter = 0;
  // Two unknowns: left for the block solver.
  EXPECT_FALSE(SolveOne(Eq("x y + 3 ="), counter));
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // Only known variables: error 22.
  EXPECT_FALSE(SolveOne(Eq("k 5 ="), counter));
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgResetsKnownVariable);
  // No variable at all: error 21.
  kov::Run.ErrorCode = 0;
  EXPECT_FALSE(SolveOne(Eq("1 1 ="), counter));
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgNoVariable);
  EXPECT_EQ(counter, 0);
}

TEST_F(SingleEqnTest, StepFunctionTriggersTheWideSearch) {
  // x/(x-x+1)... a flat residual near the guess is handled by the x1000 search;
  // here x*x*x = 8e9 is flat at scale 1 only numerically: root 2000.
  Var("x", 0, true, 1);
  auto* e = Eq("x x * x * 8000000000 =");
  int32_t counter = 0;
  ASSERT_TRUE(SolveOne(e, counter)) << kov::Run.ErrorCode;
  EXPECT_NEAR(static_cast<double>(V("x")->Value), 2000, 1e-2);
}

TEST_F(SingleEqnTest, SweepSolvesInDependencyOrderAndNumbersDownwards) {
  // y needs x, z needs y: written backwards, solved over several sweeps.
  Var("z", 0, true);
  Var("y", 0, true);
  Var("x", 0, true);
  auto* ez = Eq("z y 1 + =");
  auto* ey = Eq("y x 2 * =");
  auto* ex = Eq("x 3 =");
  kov::SolveSingleEquations(false);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(V("z")->Value), 7, 1e-6);
  EXPECT_EQ(ex->BlockNumber, -1);
  EXPECT_EQ(ey->BlockNumber, -2);
  EXPECT_EQ(ez->BlockNumber, -3);
  EXPECT_EQ(P->Work.UnknownCount, 0);
}

TEST_F(SingleEqnTest, NoConvergenceIsError23NamingTheVariable) {
  // x^2 = -4 has no real root.
  Var("x", 0, true, 1);
  auto* e = Eq("x 2 ^ 4 neg =");
  kov::SolveSingleEquations(false);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgNoConvergenceOne);
  EXPECT_EQ(kov::Run.MessageParams[1], "x");
  EXPECT_EQ(e->Solved, 0);
}

// An equation that calls a Function reading main-program variables through
// $COMMON, itself or in a Function it calls, is solved by itself once those
// variables are known (the value is then exact, not a Newton iterate within
// the tolerance); while one of them is still an unknown the equation stays
// with the block solver, which sees the Function's value change with it.
TEST(SingleEqnLinkedRoutine, SweptOnlyWhenEveryLinkedVariableIsKnown) {
  const std::string f = "FUNCTION f(x)\n$COMMON g\n  f := x*g\nEND\n";
  const std::string nested = "FUNCTION h(x)\n$COMMON g\n  h := x*g\nEND\nFUNCTION f(x)\n  f := h(x)\nEND\n";
  struct TCase {
    std::string text;
    bool swept;
    long double tolerance;
    const char* why;
  } cases[] = {
      {f + "g = 9.81\nq = f(2)\n", true, 1e-15L, "g fixed before the call"},
      {f + "q = f(2)\ng = 9.81\n", true, 1e-15L, "g fixed after the call: a later sweep"},
      // q = 2g and g + q = 3 x 9.81 give g = 9.81 only together.
      {f + "q = f(2)\ng + q = 29.43\n", false, 1e-9L, "g an unknown of the same block"},
      // f reads g only through h, which it calls.
      {nested + "g = 9.81\nq = f(2)\n", true, 1e-15L, "through a called routine, g fixed"},
      {nested + "q = f(2)\ng + q = 29.43\n", false, 1e-9L, "through a called routine, g an unknown"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    kov::StartBatchEngine(kov::FindDataFolder(""));
    const kov::TBatchResult r = kov::SolveEquationsText(c.text, false);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    const size_t at = r.Output.find("q=");
    ASSERT_NE(at, std::string::npos) << r.Output;
    const long double q = std::strtold(r.Output.c_str() + at + 2, nullptr);
    EXPECT_NEAR(static_cast<double>(q - 19.62L), 0.0, static_cast<double>(c.tolerance)) << r.Output;
    const kov::TEquationRec* call = nullptr;
    for (const kov::TEquationRec* e = kov::Workspace.MainProblem->Model.EquationList; e; e = e->Next)
      if (e->FunctionCalls()) call = e;
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->BlockNumber < 0, c.swept) << "block " << call->BlockNumber;
  }
}

}  // namespace
}  // namespace kovtest
