// The block Newton solver on small systems with hand-checked roots.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/RunState.h"
#include "core/Settings.h"
#include "solver/SolveState.h"
#include "test_solver_fixture.h"

namespace kovtest {
namespace {

class NewtonTest : public SolverFixture {
 public:
  void AddVar(const std::string& name, Extended value, bool unknown, Extended guess) {
    Var(name, value, unknown, guess);
  }
  void AddEq(const std::string& program) { Eq(program); }

 protected:
  void Solve() {
    kov::ApplyAllGuessesAndLimits();
    ASSERT_EQ(kov::Run.ErrorCode, 0);
    kov::BlockEquations(P);
    ASSERT_EQ(kov::Run.ErrorCode, 0);
    kov::SolveBlocks(-1, 32766);
  }
};

TEST_F(NewtonTest, LinearPairIsExactInTheFirstIteration) {
  Var("x", 0, true, 0);
  Var("y", 0, true, 0);
  Eq("x y + 3 =");
  Eq("x y - 1 =");
  Solve();
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_TRUE(kov::Solving.BlockConverged);
  EXPECT_EQ(P->Work.Iteration, 1);
  EXPECT_NEAR(static_cast<double>(V("x")->Value), 2, 1e-12);
  EXPECT_NEAR(static_cast<double>(V("y")->Value), 1, 1e-12);
}

TEST_F(NewtonTest, NonlinearBlockFindsTheKnownRoot) {
  // x^2 + y = 11 and x + y^2 = 7 have the root x = 3, y = 2 (9 + 2 = 11, 3 + 4 = 7).
  Var("x", 0, true, 2.5L);
  Var("y", 0, true, 1.5L);
  Eq("x 2 ^ y + 11 =");
  Eq("x y 2 ^ + 7 =");
  Solve();
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // Converged to the relative residual tolerance (1E-6).
  EXPECT_NEAR(static_cast<double>(V("x")->Value), 3, 1e-5);
  EXPECT_NEAR(static_cast<double>(V("y")->Value), 2, 1e-5);
  EXPECT_LT(P->Work.Iteration, 10);
}

TEST_F(NewtonTest, ThreeBlocksAreSolvedInOrder) {
  // z = x*y after x + y = 3, x - y = 1: x = 2, y = 1, z = 2.
  Var("z", 0, true, 1);
  Var("x", 0, true, 1);
  Var("y", 0, true, 1);
  Eq("z x y * =");
  Eq("x y + 3 =");
  Eq("x y - 1 =");
  Solve();
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(V("z")->Value), 2, 1e-12);
}

TEST_F(NewtonTest, LaterIterationsFactoriseInTheKeptOrderUntilAPivotFails) {
  // a*x + y = 1 and x + b*y = 2 at x = y = 1; the parameters a and b change
  // the Jacobian [[a, 1], [1, b]] between the linear solves.
  Var("a", 4, false);
  Var("b", 4, false);
  Var("x", 1, true, 1);
  Var("y", 1, true, 1);
  Eq("a x * y + 1 =");
  Eq("x b y * + 2 =");
  kov::ApplyAllGuessesAndLimits();
  kov::BlockEquations(P);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_EQ(P->Work.BlockCount, 1);
  P->Work.BlockFirstRow = 1;
  P->Work.BlockLastRow = 2;
  kov::Solving.SolvingBlock = 1;
  kov::Solving.LinearWork.Kept.Valid = false;
  // The Newton step d of J d = r, by variable.
  auto step = [&](Extended& dx, Extended& dy) {
    kov::EvaluateBlockResiduals(true);
    kov::ComputeJacobian();
    Extended* s = kov::Solving.DefaultBlockWork.Step.data();
    kov::SolveLinearSystem(s);
    ASSERT_EQ(kov::Run.ErrorCode, 0);
    for (int slot = 1; slot <= 2; ++slot)
      for (int k = P->Work.ColumnHeads[slot]; k; k = P->Work.Incidence[k]->NextInColumn)
        if (P->Work.Incidence[k]->Variable == Index("x")) dx = s[slot];
        else if (P->Work.Incidence[k]->Variable == Index("y")) dy = s[slot];
  };
  // The variable of the first pivot of the kept order.
  auto firstPivot = [&] {
    const auto& K = kov::Solving.LinearWork.Kept;
    EXPECT_TRUE(K.Valid);
    return P->Work.Incidence[K.Elements[K.DiagonalAt[0]]]->Variable;
  };
  // r = (4, 3), J = [[4, 1], [1, 4]]: d = J^-1 r = (4*4 - 3, 4*3 - 4) / 15 = (13/15, 8/15).
  Extended dx = 0, dy = 0;
  step(dx, dy);
  EXPECT_NEAR(static_cast<double>(dx), 13.0 / 15, 1e-15);
  EXPECT_NEAR(static_cast<double>(dy), 8.0 / 15, 1e-15);
  // The search pivots on y in the first row (its coefficient 1 is no less
  // than a tenth of a = 4, and y's column is as short as x's).
  ASSERT_EQ(firstPivot(), Index("y"));
  // b = 2: r = (4, 1), J = [[4, 1], [1, 2]], det 7: d = (2*4 - 1, 4*1 - 4) / 7 = (1, 0),
  // in the kept order.
  V("b")->Value = 2;
  step(dx, dy);
  EXPECT_NEAR(static_cast<double>(dx), 1, 1e-15);
  EXPECT_NEAR(static_cast<double>(dy), 0, 1e-15);
  EXPECT_EQ(firstPivot(), Index("y"));
  // a = 20: the kept pivot 1 is less than a tenth of 20, so the full search
  // runs again and pivots on x. r = (20, 1), J = [[20, 1], [1, 2]], det 39:
  // d = (2*20 - 1, 20*1 - 20) / 39 = (1, 0).
  V("a")->Value = 20;
  step(dx, dy);
  EXPECT_NEAR(static_cast<double>(dx), 1, 1e-15);
  EXPECT_NEAR(static_cast<double>(dy), 0, 1e-15);
  EXPECT_EQ(firstPivot(), Index("x"));
}

// A dense linear block of N: row i is (10 + i/100)*x_i + sum_j c(i,j)*x_j with
// c(i,j) = 0.001*(1 + (i*j mod 7)); the right sides are those of the root
// x_j = j/10, so one Newton step must land on it.
void DenseBlock(NewtonTest& t, int n, bool twoEqualRows) {
  for (int j = 1; j <= n; ++j) t.AddVar("x" + std::to_string(j), 0, true, 1);
  for (int i = 1; i <= n; ++i) {
    const int row = twoEqualRows && i == n ? 1 : i;  // the last row repeats the first
    long double right = (10 + row / 100.0L) * (row / 10.0L);
    std::string program = std::to_string(10 + row / 100.0) + " x" + std::to_string(row) + " *";
    for (int j = 1; j <= n; ++j) {
      const long double c = 0.001L * (1 + (row * j) % 7);
      right += c * (j / 10.0L);
      program += " " + std::to_string(static_cast<double>(c)) + " x" + std::to_string(j) + " * +";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", right);
    t.AddEq(program + " " + text + " =");
  }
}

TEST_F(NewtonTest, ADenseBlockLandsOnTheRootOfItsLinearSystem) {
  const int n = 80;  // large and full enough for the dense factorisation
  DenseBlock(*this, n, false);
  Solve();
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(P->Work.BlockCount, 1);
  EXPECT_EQ(kov::Solving.LinearWork.Dense != nullptr, kov::DenseFactorisationBuilt());
  for (int j : {1, 2, 40, 79, 80})
    EXPECT_NEAR(static_cast<double>(V("x" + std::to_string(j))->Value), j / 10.0, 1e-12) << j;
}

// A converged block ends at the rounding of its equations, not at the first
// point within the residual tolerance, whichever factorisation its size
// takes: the own elimination (a pair with the root x = 3, y = 2) and the
// dense LU (the block above with x_i^3 added to row i and to its right side,
// the same root x_j = j/10). (The sparse direct LU's case is below.)
TEST_F(NewtonTest, AConvergedNonlinearBlockEndsAtTheRoundingOfItsEquations) {
  Var("x", 0, true, 2.5L);
  Var("y", 0, true, 1.5L);
  Eq("x 2 ^ y + 11 =");
  Eq("x y 2 ^ + 7 =");
  Solve();
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_LE(std::fabs(V("x")->Value - 3), 1E-17L);
  EXPECT_LE(std::fabs(V("y")->Value - 2), 1E-17L);
}

TEST_F(NewtonTest, AConvergedDenseNonlinearBlockEndsAtTheRoundingOfItsEquations) {
  const int n = 80;
  for (int j = 1; j <= n; ++j) AddVar("x" + std::to_string(j), 0, true, 1);
  for (int i = 1; i <= n; ++i) {
    long double right = (i / 10.0L) * (i / 10.0L) * (i / 10.0L) + (10 + i / 100.0L) * (i / 10.0L);
    std::string program = "x" + std::to_string(i) + " 3 ^ " + std::to_string(10 + i / 100.0) + " x" +
                          std::to_string(i) + " * +";
    for (int j = 1; j <= n; ++j) {
      const long double c = 0.001L * (1 + (i * j) % 7);
      right += c * (j / 10.0L);
      program += " " + std::to_string(static_cast<double>(c)) + " x" + std::to_string(j) + " * +";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", right);
    AddEq(program + " " + text + " =");
  }
  Solve();
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(P->Work.BlockCount, 1);
  ASSERT_GE(P->Work.Iteration, 2);
  for (int j : {1, 2, 40, 79, 80})
    EXPECT_LE(std::fabs(V("x" + std::to_string(j))->Value - j / 10.0L), 1E-16L * j / 10) << j;
}

TEST_F(NewtonTest, ASingularDenseBlockIsError19AsAnyOther) {
  DenseBlock(*this, 80, true);
  Solve();
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgBlockInconsistent);
  EXPECT_EQ(kov::Run.MessageParams[1], "1");
  EXPECT_EQ(kov::Run.PendingHelpContext, 362);
}

TEST_F(NewtonTest, SingularBlockIsError19AfterRestarts) {
  Var("x", 0, true, 1);
  Var("y", 0, true, 2);
  Eq("x y + 3 =");
  Eq("2 x * 2 y * + 6 =");
  Solve();
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgBlockInconsistent);
  EXPECT_EQ(kov::Run.MessageParams[1], "1");
  EXPECT_EQ(kov::Run.PendingHelpContext, 362);
}

TEST_F(NewtonTest, SingularOneSlotBlockIsError55) {
  Var("x", 0, true, 1);
  Eq("x x - 1 =");
  Solve();
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgSingularEquation);
  EXPECT_EQ(kov::Run.MessageParams[1], " ");
}

// 10 g = 5E-7 with g at a rounding residue away from 0 (3.85E-30 is what a
// Newton step left where it should have ended on 0): g moved by a share of
// itself, or by ten times itself, changes the residual by at most 4E-28,
// below the last place of 5E-7 (5E-26). The quotient is 10 by hand; where a
// share of g moves the residual by a few last places only (1E-17: 1E-21
// against 5E-26) it is 10 to those places.
TEST_F(NewtonTest, AValueARoundingResidueFromZeroGetsAQuotientThatMovesItsEquation) {
  struct TCase {
    Extended x0;
    const char* program;
    Extended slope, tolerance;
    const char* why;
  } cases[] = {
      {3.8518598887744717061E-30L, "g 10 * 0.0000005 =", 10, 1e-9L, "a residue: moved as 0 is"},
      {-4E-29L, "g 10 * 0.0000005 =", 10, 1e-9L, "a negative residue"},
      {1E-17L, "g 10 * 0.0000005 =", 10, 1e-3L, "a share of itself moves 5E-7 by a few last places"},
      {1E-14L, "g 10 * 0.0000005 =", 10, 1e-6L, "a share of itself moves 5E-7"},
      {0.3L, "g 10 * 0.0000005 =", 10, 1e-9L, "a value of its own size"},
      {0, "g 10 * 0.0000005 =", 10, 1e-9L, "0 itself"},
      {3.8518598887744717061E-30L, "g 0 * 0.0000005 =", 0, 0, "a residual g does not move stays flat"},
  };
  Var("g", 0, true, 0);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    kov::TEquationRec* e = Detached(c.program);
    V("g")->Value = c.x0;
    e->Residual = kov::EvaluateResidual(e);
    ASSERT_EQ(kov::Run.ErrorCode, 0);
    const Extended slope = kov::PartialDerivative(Index("g"), e);
    EXPECT_EQ(kov::Run.ErrorCode, 0);
    EXPECT_NEAR(static_cast<double>(slope), static_cast<double>(c.slope), static_cast<double>(c.tolerance));
    EXPECT_EQ(V("g")->Value, c.x0) << "the quotient leaves the value where it found it";
  }
}

// The same equation as a block of its own solved by difference quotients (as
// an equation holding an integral is) from the residue: g = 5E-7 / 10.
TEST_F(NewtonTest, AOneSlotBlockStartingAtARoundingResidueIsSolved) {
  kov::Solving.DifferenceQuotientsOnly = true;
  Var("g", 0, true, 3.8518598887744717061E-30L);
  Eq("g 10 * 0.0000005 =");
  Solve();
  kov::Solving.DifferenceQuotientsOnly = false;
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_TRUE(kov::Solving.BlockConverged);
  EXPECT_NEAR(static_cast<double>(V("g")->Value), 5E-8, 5E-8 * 1e-9);
}

TEST_F(NewtonTest, IterationLimitIsError57) {
  // x^2 + y^2 = -1 has no real root.
  kov::Settings.StopCriteria.MaxIterations = 5;
  Var("x", 0, true, 1);
  Var("y", 0, true, 2);
  Eq("x 2 ^ y 2 ^ + 1 neg =");
  Eq("x y - 0.5 =");
  Solve();
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgIterationLimit);
  EXPECT_EQ(kov::Run.MessageParams[1], "1");
  EXPECT_EQ(kov::Run.MessageParams[3], "5");
  EXPECT_EQ(kov::Run.PendingHelpContext, 418);
  // The enhanced-convergence setting is restored after its second attempt.
  EXPECT_EQ(kov::Settings.Preferences.EnhancedConvergenceOff, 0);
}

// A user interface whose stop button is pressed at its StopAt-th poll; its
// clock moves on 300 ms at each reading, so every check polls.
class TStopAtPollUI : public kov::THeadlessInterface {
 public:
  int Polls = 0;
  int StopAt = 1000000;
  bool PollUserBreak() override { return ++Polls >= StopAt; }
  uint32_t TickCount() override { return Now += 300; }
  uint32_t Now = 1000;
};

TEST_F(NewtonTest, AResidualSweepPollsEverySoOftenAndAStopEndsItAtThatEquation) {
  // A cycle of 300: x_i + 0.1*x_(i-1)^2 = 1, one block.
  const int n = 300;
  for (int i = 1; i <= n; ++i) Var("x" + std::to_string(i), 0, true, 1);
  std::vector<kov::TEquationRec*> eqs;
  for (int i = 1; i <= n; ++i)
    eqs.push_back(Eq("x" + std::to_string(i) + " .1 x" + std::to_string(i == 1 ? n : i - 1) +
                     " 2 ^ * + 1 ="));
  kov::ApplyAllGuessesAndLimits();
  kov::BlockEquations(P);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  P->Work.BlockFirstRow = 1;
  P->Work.BlockLastRow = n;
  TStopAtPollUI ui;
  kov::SetUserInterface(&ui);
  // One sweep over 300 equations reads the clock at equations 1, 65, 129,
  // 193 and 257: five polls, not 300.
  kov::EvaluateBlockResiduals(true);
  EXPECT_EQ(ui.Polls, 5);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // The stop pressed at the third poll (equation 129 of the next sweep) ends
  // the sweep there with message 58, as a stop in any evaluation does.
  ui.Polls = 0;
  ui.StopAt = 3;
  for (auto* e : eqs) e->EvaluationCount = 0;
  kov::EvaluateBlockResiduals(true);
  kov::SetUserInterface(nullptr);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgCancelledByUser);
  int evaluated = 0;
  for (auto* e : eqs) evaluated += e->EvaluationCount;
  EXPECT_EQ(evaluated, 129);
  kov::Run.StopRequested = false;
  kov::Run.ErrorCode = 0;
}

TEST_F(NewtonTest, AFaultInAResidualSweepIsBlamedOnItsEquationAndTheCallersFlagsSurvive) {
  // The second equation overflows (x * 1E3000 * 1E3000 > 1.19E4932).
  Var("x", 1, true, 1);
  Var("y", 1, true, 1);
  Var("z", 1, true, 1);
  Eq("x y + z + 3 =");
  kov::TEquationRec* bad = Eq("x 1E3000 * 1E3000 * y - 0 =");
  Eq("x y - z - 1 =");
  kov::ApplyAllGuessesAndLimits();
  kov::BlockEquations(P);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  P->Work.BlockFirstRow = 1;
  P->Work.BlockLastRow = 3;
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_DIVBYZERO);  // left by the caller: not this sweep's fault
  kov::EvaluateBlockResiduals(true);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgOverflowException);
  EXPECT_EQ(P->Model.ProblemEquation, bad);
  EXPECT_EQ(bad->Residual, 1);
  EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID), FE_DIVBYZERO);
  std::feclearexcept(FE_ALL_EXCEPT);
  kov::Run.ErrorCode = 0;
}

TEST_F(NewtonTest, LimitsAreRespected) {
  // x^2 = y and x + y = 2: roots (1, 1) and (-2, 4); x limited to [0, 10]
  // with a guess of -3 (clamped) must find the first.
  Var("x", 0, true, -3, 0, 10);
  Var("y", 0, true, 3);
  Eq("x 2 ^ y =");
  Eq("x y + 2 =");
  kov::ApplyAllGuessesAndLimits();  // guess outside the limits: warning 52, guess := 0
  EXPECT_EQ(V("x")->Guess, 0);
  kov::BlockEquations(P);
  kov::SolveBlocks(-1, 32766);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_GE(V("x")->Value, 0);
  EXPECT_NEAR(static_cast<double>(V("x")->Value), 1, 1e-9);
  EXPECT_NEAR(static_cast<double>(V("y")->Value), 1, 1e-9);
}

TEST_F(NewtonTest, ClampToBounds) {
  Var("w", 5, false);
  Var("x", 0, true, 1, 0, 10);
  bool clamped = false;
  Extended x = -1;
  kov::ClampToBounds(Index("x"), x, clamped);
  EXPECT_TRUE(clamped);
  EXPECT_EQ(x, 0 + 1E-100L);
  x = 11;
  kov::ClampToBounds(Index("x"), x, clamped);
  EXPECT_TRUE(clamped);
  EXPECT_EQ(x, 10 - 1E-100L);
  // A limit given by another variable is refreshed first.
  V("x")->UpperLink = static_cast<int16_t>(Index("w"));
  x = 7;
  kov::ClampToBounds(Index("x"), x, clamped);
  EXPECT_EQ(x, 5 - 1E-100L);
  // Equal limits with the value between them: error 225.
  V("x")->UpperLink = 0;
  V("x")->Lower = V("x")->Upper = 3;
  x = 3;
  kov::ClampToBounds(Index("x"), x, clamped);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgBoundsEqual);
  EXPECT_EQ(kov::Run.MessageParams[1], "x");
}

TEST_F(NewtonTest, DivisionByZeroDuringIterationEndsWith318OrEvaluatorError) {
  Var("x", 0, true, 1);
  Var("y", 0, true, 1);
  Eq("x y + 2 =");
  Eq("1 x 1 - / y + 5 =");  // 1/(x-1): x reaches 1 exactly on the way
  kov::ApplyAllGuessesAndLimits();
  kov::BlockEquations(P);
  kov::SolveBlocks(-1, 32766);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgDivisionByZero);  // the evaluator's own test comes first
}

// x_i + 0.1 x_(i-1)^2 = 1 around a cycle: one block of n; every x = r with
// r + 0.1 r^2 = 1, r = (-1 + sqrt(1.4)) / 0.2.
class ChainTest : public NewtonTest {
 protected:
  void Build(int n) {
    for (int i = 1; i <= n; ++i) Var("x" + std::to_string(i), 1, true, 1);
    for (int i = 1; i <= n; ++i) {
      const int prev = i == 1 ? n : i - 1;
      Eq("x" + std::to_string(i) + " .1 x" + std::to_string(prev) + " 2 ^ * + 1 =");
    }
  }
  // Blocks and solves the chain of n; the incidence elements the solve added
  // to those of the block decomposition (the factorisation's fill-in).
  size_t SolveChainFillIn(int n) {
    Build(n);
    kov::BlockEquations(P);
    const size_t blocked = P->Work.Incidence.size();
    kov::SolveBlocks(-1, 32766);
    return P->Work.Incidence.size() - blocked;
  }
};

TEST_F(ChainTest, CyclicChainOfTenThousandSolvesAsOneSparseBlock) {
  const int n = 10000;
  const size_t fill = SolveChainFillIn(n);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(P->Work.BlockCount, 1);
  const double r = (-1 + std::sqrt(1.4)) / 0.2;
  EXPECT_NEAR(static_cast<double>(V("x1")->Value), r, 1e-6);
  EXPECT_NEAR(static_cast<double>(V("x5000")->Value), r, 1e-6);
  // The block goes to the sparse direct LU, which keeps its factors apart
  // from the incidence elements; the own elimination would fill one column
  // down the band (about n new elements). Neither may come near a dense
  // factorisation's n^2 / 2 (50 million). The time per iteration is measured
  // by kov_bench (BM_SolveChainHandBuilt).
  EXPECT_LE(fill, static_cast<size_t>(2 * n)) << P->Work.Iteration << " iterations";
}

// The sparse direct LU of large blocks: the analysis of a pattern is made once
// and kept while the pattern stays; later iterations refactorise in its order.
class SparseDirectTest : public ChainTest {
 protected:
  // The 2-by-2 block a*x + c*y = 1, c*x + b*y = 2 at x = y = 1 (a = b = 4,
  // c = 1 as in the kept order test above), sent to the sparse direct LU.
  // (c is a parameter so that the Jacobian's entries all can change.)
  void BuildPair() {
    kov::Solving.LinearWork.SparseDirectMinimum = 2;
    Var("a", 4, false);
    Var("b", 4, false);
    Var("c", 1, false);
    Var("x", 1, true, 1);
    Var("y", 1, true, 1);
    Eq("a x * c y * + 1 =");
    Eq("c x * b y * + 2 =");
    kov::ApplyAllGuessesAndLimits();
    kov::BlockEquations(P);
    ASSERT_EQ(kov::Run.ErrorCode, 0);
    ASSERT_EQ(P->Work.BlockCount, 1);
    P->Work.BlockFirstRow = 1;
    P->Work.BlockLastRow = 2;
    kov::Solving.SolvingBlock = 1;
  }
  // The Newton step d of J d = r, by variable (x, y).
  std::pair<double, double> PairStep() {
    kov::EvaluateBlockResiduals(true);
    kov::ComputeJacobian();
    Extended* s = kov::Solving.DefaultBlockWork.Step.data();
    kov::SolveLinearSystem(s);
    EXPECT_EQ(kov::Run.ErrorCode, 0);
    double dx = 0, dy = 0;
    for (int slot = 1; slot <= 2; ++slot)
      for (int k = P->Work.ColumnHeads[slot]; k; k = P->Work.Incidence[k]->NextInColumn)
        if (P->Work.Incidence[k]->Variable == Index("x")) dx = static_cast<double>(s[slot]);
        else if (P->Work.Incidence[k]->Variable == Index("y")) dy = static_cast<double>(s[slot]);
    return {dx, dy};
  }
  static void ExpectCounts(int analyses, int factorisations, int refactorisations) {
    const kov::TSparseDirectCounts c = kov::SparseDirectCounts();
    EXPECT_EQ(c.Analyses, analyses);
    EXPECT_EQ(c.Factorisations, factorisations);
    EXPECT_EQ(c.Refactorisations, refactorisations);
  }
};

TEST_F(SparseDirectTest, ALargeChainIsAnalysedOnceAndRefactorisedAtEveryLaterIteration) {
  const int n = 2 * kov::SparseDirectMinimumDefault;
  Build(n);
  kov::BlockEquations(P);
  kov::SolveBlocks(-1, 32766);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_EQ(P->Work.BlockCount, 1);
  // At the rounding of the equations (r = 0.916079783099616042567..., by
  // the quadratic formula), not merely within the residual tolerance.
  const long double r = 0.916079783099616042567L;
  for (int i : {1, n / 2, n}) EXPECT_LE(std::fabs(V("x" + std::to_string(i))->Value - r), 1E-17L) << i;
  ASSERT_GE(P->Work.Iteration, 2);
  // Every later iteration refactorises the one analysis; the refining steps
  // after the tolerance was met solve with the last iteration's factors and
  // refactorise nothing.
  ExpectCounts(1, 1, P->Work.Iteration - 1);
}

TEST_F(SparseDirectTest, AFailedRefactorisationChoosesNewPivotsInTheKeptAnalysis) {
  BuildPair();
  // r = (4, 3), J = [[4, 1], [1, 4]]: d = (4*4 - 3, 4*3 - 4) / 15.
  auto [dx, dy] = PairStep();
  EXPECT_NEAR(dx, 13.0 / 15, 1e-15);
  EXPECT_NEAR(dy, 8.0 / 15, 1e-15);
  ExpectCounts(1, 1, 0);
  // b = 2: r = (4, 1), J = [[4, 1], [1, 2]], det 7: d = (2*4 - 1, 4*1 - 4) / 7,
  // in the order of the first factorisation.
  V("b")->Value = 2;
  std::tie(dx, dy) = PairStep();
  EXPECT_NEAR(dx, 1, 1e-15);
  EXPECT_NEAR(dy, 0, 1e-15);
  ExpectCounts(1, 1, 1);
  // The partial pivoting took the largest of each column: a, then b - c^2/a.
  // a = b = e = 1E-9 (c = 1): the first pivot e meets e - 1/e after it, and
  // the ratio of the two (1E-18) is below a thousandth of the first
  // factorisation's (3.75 / 4), so the pivots are searched again (now c
  // twice) in the analysis the unchanged pattern keeps. r = (e, e - 1),
  // J = [[e, 1], [1, e]]: d = (e^2 - e + 1, e^2 - 2e) / (e^2 - 1) = (-1 + e, 2e)
  // to 1E-18.
  V("a")->Value = V("b")->Value = 1E-9L;
  std::tie(dx, dy) = PairStep();
  EXPECT_NEAR(dx, -1 + 1E-9, 1e-15);
  EXPECT_NEAR(dy, 2E-9, 1e-15);
  ExpectCounts(1, 2, 2);
  // a = b = 4 in the new order: pivots 1 and 1 - 4*4 = -15, ratio 1/15,
  // more than a thousandth of the ratio (1) that chose the order: kept.
  // r = (4, 3): d = (13/15, 8/15) as at first.
  V("a")->Value = V("b")->Value = 4;
  std::tie(dx, dy) = PairStep();
  EXPECT_NEAR(dx, 13.0 / 15, 1e-15);
  EXPECT_NEAR(dy, 8.0 / 15, 1e-15);
  ExpectCounts(1, 2, 3);
}

TEST_F(SparseDirectTest, ABlockWhosePatternChangesIsAnalysedAgain) {
  BuildPair();
  auto [dx, dy] = PairStep();
  EXPECT_NEAR(dx, 13.0 / 15, 1e-15);
  EXPECT_NEAR(dy, 8.0 / 15, 1e-15);
  ExpectCounts(1, 1, 0);
  // The elements of row 1 linked in the other order: the same entries in
  // the same places, so the analysis stands. b = 2: r = (4, 1),
  // J = [[4, 1], [1, 2]], det 7: d = (2*4 - 1, 4*1 - 4) / 7 = (1, 0).
  auto& E = P->Work.Incidence;
  const int k1 = P->Work.RowHeads[1], k2 = E[k1]->NextInRow;
  ASSERT_NE(k2, 0);
  E[k1]->NextInRow = E[k2]->NextInRow;
  E[k2]->NextInRow = k1;
  P->Work.RowHeads[1] = k2;
  V("b")->Value = 2;
  std::tie(dx, dy) = PairStep();
  EXPECT_NEAR(dx, 1, 1e-15);
  EXPECT_NEAR(dy, 0, 1e-15);
  ExpectCounts(1, 1, 1);
  // The two columns change slots: every entry moves, so the pattern is
  // analysed again; the step by variable is the same.
  std::vector<int32_t> swap(static_cast<size_t>(P->Work.BlockLastRow) + 2);
  for (size_t i = 0; i < swap.size(); ++i) swap[i] = static_cast<int32_t>(i);
  std::swap(swap[1], swap[2]);
  kov::PermuteColumns(swap.data());
  std::tie(dx, dy) = PairStep();
  EXPECT_NEAR(dx, 1, 1e-15);
  EXPECT_NEAR(dy, 0, 1e-15);
  ExpectCounts(2, 2, 1);
  // A new element (a fill-in without a variable, always 0) makes another
  // block to the solver: analysed again.
  ASSERT_NE(kov::NewIncidenceElement(P, 2, 2, 0, nullptr), 0);
  std::tie(dx, dy) = PairStep();
  EXPECT_NEAR(dx, 1, 1e-15);
  EXPECT_NEAR(dy, 0, 1e-15);
  ExpectCounts(3, 3, 1);
}

TEST_F(SparseDirectTest, ASingularLargeSparseBlockIsError19AsAnyOther) {
  // x_i = x_(i+1) around a cycle: every x equal, but no equation says which
  // value: a singular block of n, far above the size of the sparse LU.
  const int n = 2 * kov::SparseDirectMinimumDefault;
  for (int i = 1; i <= n; ++i) Var("x" + std::to_string(i), 1, true, 1);
  for (int i = 1; i <= n; ++i)
    Eq("x" + std::to_string(i) + " x" + std::to_string(i % n + 1) + " - 0 =");
  Solve();
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgBlockInconsistent);
  EXPECT_EQ(kov::Run.MessageParams[1], "1");
  EXPECT_EQ(kov::Run.PendingHelpContext, 362);
  EXPECT_NE(P->Model.ProblemEquation, nullptr);
}

TEST_F(SparseDirectTest, RefinementInExtendedPrecisionLandsAnIllScaledBlockOnItsRoot) {
  // x_i = x_(i+1) for i < n and x_n - a*x_1 = d around a cycle of n, with
  // a = 1 - d and d = 2^-36 + 2^-60: every x is d / (1 - a) = 1 exactly. The
  // coefficient a needs 60 bits: in double precision it becomes 1 - 2^-36,
  // which moves the root by about 2^-24 (6E-8). One Newton step (the block
  // is linear) must land on 1 far closer than that.
  const int n = 2 * kov::SparseDirectMinimumDefault;
  const Extended d = std::ldexp(1.0L, -36) + std::ldexp(1.0L, -60);
  Var("a", 1 - d, false);
  Var("d", d, false);
  for (int i = 1; i <= n; ++i) Var("x" + std::to_string(i), 2, true, 2);
  for (int i = 1; i < n; ++i)
    Eq("x" + std::to_string(i) + " x" + std::to_string(i + 1) + " - 0 =");
  Eq("x" + std::to_string(n) + " a x1 * - d =");
  Solve();
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_TRUE(kov::Solving.BlockConverged);
  EXPECT_EQ(P->Work.BlockCount, 1);
  for (int i : {1, n / 2, n}) EXPECT_NEAR(static_cast<double>(V("x" + std::to_string(i))->Value), 1, 1e-12) << i;
  EXPECT_GT(kov::SparseDirectCounts().Refinements, 0);
}

}  // namespace
}  // namespace kovtest
