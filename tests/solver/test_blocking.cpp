// Block decomposition of small hand-built systems.
#include <algorithm>

#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "test_solver_fixture.h"

namespace kovtest {
namespace {

class BlockingTest : public SolverFixture {
 protected:
  // Slots of block b in solving order.
  std::pair<int, int> Range(int b) { return {P->Work.BlockEnds[b - 1] + 1, P->Work.BlockEnds[b]}; }
  // The variable of slot s (from its column list).
  int SlotVariable(int s) {
    for (int k = P->Work.ColumnHeads[s]; k; k = P->Work.Incidence[k]->NextInColumn)
      if (P->Work.Incidence[k]->Variable) return P->Work.Incidence[k]->Variable;
    return 0;
  }
};

TEST_F(BlockingTest, OneEquationOneUnknownIsOneBlock) {
  Var("x", 1);
  auto* e = Eq("x 2 * 4 =");
  kov::BlockEquations(P);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(P->Work.BlockCount, 1);
  EXPECT_EQ(P->Work.BlockEnds[1], 1);
  EXPECT_EQ(e->BlockNumber, 1);
}

TEST_F(BlockingTest, TriangularSystemGivesOneBlockPerEquationInSolvingOrder) {
  // Written in reverse dependency order: z needs y and x, y needs x.
  Var("z", 1);
  Var("y", 1);
  Var("x", 1);
  auto* ez = Eq("z y x + =");
  auto* ey = Eq("y x 2 * =");
  auto* ex = Eq("x 3 =");
  kov::BlockEquations(P);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_EQ(P->Work.BlockCount, 3);
  EXPECT_EQ(ex->BlockNumber, 1);
  EXPECT_EQ(ey->BlockNumber, 2);
  EXPECT_EQ(ez->BlockNumber, 3);
  EXPECT_EQ(V("x")->FirstBlock, 1);
  EXPECT_EQ(V("y")->FirstBlock, 2);
  EXPECT_EQ(V("z")->FirstBlock, 3);
  for (int b = 1; b <= 3; ++b) EXPECT_EQ(Range(b).first, Range(b).second);
  EXPECT_EQ(SlotVariable(1), Index("x"));
  EXPECT_EQ(SlotVariable(3), Index("z"));
  // Square system: elements outside their block were trimmed.
  for (int r = 1; r <= 3; ++r)
    for (int k = P->Work.RowHeads[r]; k; k = P->Work.Incidence[k]->NextInRow) EXPECT_EQ(P->Work.Incidence[k]->Column, r);
}

TEST_F(BlockingTest, PairAndDependentInAnyOrder) {
  // z = x*y, x + y = 3, x - y = 1: block 1 holds x and y, block 2 holds z.
  const char* eqs[3] = {"z x y * =", "x y + 3 =", "x y - 1 ="};
  int order[3] = {0, 1, 2};
  do {
    SetUp();
    Var("x", 1);
    Var("y", 1);
    Var("z", 1);
    kov::TEquationRec* rec[3];
    for (int i : order) rec[i] = Eq(eqs[i]);
    kov::BlockEquations(P);
    ASSERT_EQ(kov::Run.ErrorCode, 0);
    ASSERT_EQ(P->Work.BlockCount, 2);
    EXPECT_EQ(P->Work.BlockEnds[1], 2);
    EXPECT_EQ(rec[0]->BlockNumber, 2);
    EXPECT_EQ(rec[1]->BlockNumber, 1);
    EXPECT_EQ(rec[2]->BlockNumber, 1);
    EXPECT_EQ(V("x")->FirstBlock, 1);
    EXPECT_EQ(V("y")->FirstBlock, 1);
    EXPECT_EQ(V("z")->FirstBlock, 2);
    EXPECT_EQ(SlotVariable(3), Index("z"));
    // After trimming, block 2's row holds only its own column.
    for (int k = P->Work.RowHeads[3]; k; k = P->Work.Incidence[k]->NextInRow) EXPECT_EQ(P->Work.Incidence[k]->Column, 3);
    TearDown();
  } while (std::next_permutation(order, order + 3));
}

TEST_F(BlockingTest, LimitGivenByAnotherVariableJoinsTheRow) {
  Var("w", 1);
  Var("x", 1);
  V("x")->LowerLink = static_cast<int16_t>(Index("w"));
  Eq("w 2 =");
  Eq("x 5 =");
  kov::BlockEquations(P);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // The row of "x = 5" depends on w as well: w's block comes first.
  EXPECT_EQ(P->Work.BlockCount, 2);
  EXPECT_EQ(V("w")->FirstBlock, 1);
  EXPECT_EQ(V("x")->FirstBlock, 2);
}

TEST_F(BlockingTest, MoreEquationsThanUnknownsIsNotTrimmed) {
  Var("x", 1);
  Var("y", 1);
  Eq("x 1 =");
  Eq("y x + 3 =");
  Eq("y x - 1 =");
  kov::BlockEquations(P);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // The matching puts one of the two-unknown rows on x's slot, so x and y
  // form one block; the surplus row stays outside the blocks.
  EXPECT_EQ(P->Work.BlockCount, 1);
  EXPECT_EQ(P->Work.BlockEnds[1], 2);
  // Nothing was trimmed: all five elements are still in the rows.
  int elements = 0;
  for (int r = 1; r <= 3; ++r)
    for (int k = P->Work.RowHeads[r]; k; k = P->Work.Incidence[k]->NextInRow) ++elements;
  EXPECT_EQ(elements, 5);
}

TEST_F(BlockingTest, SolvedEquationIsNotARow) {
  Var("x", 1);
  Var("y", 1);
  auto* ex = Eq("x 1 =");
  ex->Solved = 1;
  --P->Model.EquationsToSolve;
  Eq("y 3 =");
  kov::BlockEquations(P);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(ex->BlockNumber, 0);
}

// x1 depends on xN, x_i on x_(i-1): one strongly connected block of N, found
// without recursion (a recursive search would need N nested frames).
TEST_F(BlockingTest, LongCycleIsOneBlockWithoutStackTrouble) {
  const int n = 10000;
  for (int i = 1; i <= n; ++i) Var("x" + std::to_string(i), 1);
  for (int i = 1; i <= n; ++i) {
    const int prev = i == 1 ? n : i - 1;
    Eq("x" + std::to_string(i) + " x" + std::to_string(prev) + " 2 / =");
  }
  // The time of the decomposition is measured by kov_bench (BM_BlockLongCycle).
  kov::BlockEquations(P);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(P->Work.BlockCount, 1);
  EXPECT_EQ(P->Work.BlockEnds[1], n);
}

TEST_F(BlockingTest, LongChainIsManyBlocks) {
  const int n = 10000;
  for (int i = 1; i <= n; ++i) Var("x" + std::to_string(i), 1);
  Eq("x1 1 =");
  for (int i = 2; i <= n; ++i) Eq("x" + std::to_string(i) + " x" + std::to_string(i - 1) + " 1 + =");
  kov::BlockEquations(P);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(P->Work.BlockCount, n);
  EXPECT_EQ(SlotVariable(1), Index("x1"));
  EXPECT_EQ(SlotVariable(n), Index("x" + std::to_string(n)));
}

TEST_F(BlockingTest, FreeIncidenceListsEmptiesEverything) {
  Var("x", 1);
  Eq("x 1 =");
  kov::BlockEquations(P);
  kov::FreeIncidenceLists(nullptr);
  EXPECT_TRUE(P->Work.Incidence.empty());
  EXPECT_EQ(P->Work.RowHeads[1], 0);
  EXPECT_EQ(kov::Workspace.CurrentProblem, kov::Workspace.MainProblem);
}

}  // namespace
}  // namespace kovtest
