// What the Min/Max dialog decides without its window: the track-bar positions
// of the genetic controls, the reading of its fields into MinMaxSettings
// (the first field that does not read is refused, the ones before it are
// kept), the bounds check of OK, the order of the candidates and the
// macro line that repeats the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnalysisTestFixture.h"
#include "analysis/MinMax.h"
#include "analysis/MinMaxChoice.h"
#include "analysis/MinMaxSettings.h"
#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/Records.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

using namespace kov;

namespace {

class MinMaxChoiceTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    MinMaxSettings() = TMinMaxSettings();
  }
  // The text compiled (not solved): its variables and unknowns exist.
  void Load(const std::string& text) {
    LoadEquationsText(text);
    SolveLoadedWorkspace(true);
    MakeMainProblemCurrent();
  }
  int32_t VarNo(const std::string& name) {
    MakeMainProblemCurrent();
    return FindVarIndex(name);
  }
  TVariableRec* Var(const std::string& name) { return Workspace.MainProblem->Var(VarNo(name)); }
};

TEST(MinMaxPositions, TrackBarPositionsOfTheGeneticControls) {
  // Individuals 2^position (4..8); generations 8 x 2^position (1..8), the
  // smallest position that holds the count.
  const struct {
    int32_t count;
    int individuals, generations;
  } cases[] = {
      {16, 4, 1}, {17, 5, 2}, {32, 5, 2}, {64, 6, 3}, {128, 7, 4}, {256, 8, 5}, {2048, 8, 8}, {5000, 8, 8},
      {-64, 6, 3},  // a typed count (negative) counts by its size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(IndividualsPosition(c.count), c.individuals);
    EXPECT_EQ(GenerationsPosition(c.count), c.generations);
  }
  EXPECT_EQ(IndividualsOfPosition(5), 32);
  EXPECT_EQ(GenerationsOfPosition(4), 128);
  EXPECT_NEAR(static_cast<double>(MutationRateOfPosition(8)), 0.7, 1e-15);
}

TEST_F(MinMaxChoiceTest, FieldsAreReadInOrderAndTheFirstBadOneIsRefused) {
  Load("f = (x-1)^2 + (y-2)^2 + 3\n");
  Workspace.MinMaxDegreesOfFreedom = 2;
  TMinMaxEntries e;
  e.Objective = VarNo("f");
  e.Vars = {VarNo("x"), VarNo("y")};
  e.Method = 2;
  e.MaxCallsText = "70000";  // more than the 16-bit field holds
  EXPECT_EQ(ApplyMinMaxEntries(e), TMinMaxField::MaxCalls);
  EXPECT_EQ(MinMaxSettings().MaxCalls, 400);
  e.MaxCallsText = "900";
  e.ToleranceText = "small";
  EXPECT_EQ(ApplyMinMaxEntries(e), TMinMaxField::Tolerance);
  EXPECT_EQ(MinMaxSettings().MaxCalls, 900);  // read before the refused field
  e.ToleranceText = "1E-6";
  e.Vars = {VarNo("x")};
  EXPECT_EQ(ApplyMinMaxEntries(e), TMinMaxField::Variables);
  e.Vars = {VarNo("x"), VarNo("y")};
  e.Maximise = true;
  ASSERT_EQ(ApplyMinMaxEntries(e), TMinMaxField::None);
  const TMinMaxSettings& s = MinMaxSettings();
  EXPECT_EQ(s.Maximise, 1);
  EXPECT_EQ(s.Objective, VarNo("f"));
  EXPECT_EQ(s.VarCount, 2);
  EXPECT_EQ(s.Vars[1], VarNo("x"));
  EXPECT_EQ(s.Vars[2], VarNo("y"));
  EXPECT_NEAR(static_cast<double>(s.Tolerance), 1e-6, 1e-20);
  EXPECT_EQ(MinMaxMacroLine(), "MAXIMIZE f x y");

  // The genetic method: typed counts are kept negative; 0 or more than 256
  // individuals, and a negative mutation rate, are refused.
  e.Method = 3;
  e.IndividualsTyped = true;
  for (const char* bad : {"0", "257", "many"}) {
    e.IndividualsText = bad;
    EXPECT_EQ(ApplyMinMaxEntries(e), TMinMaxField::Individuals) << bad;
  }
  e.IndividualsText = "50";
  e.GenerationsPos = 3;
  e.MutationTyped = true;
  e.MutationText = "-0.1";
  EXPECT_EQ(ApplyMinMaxEntries(e), TMinMaxField::Mutation);
  EXPECT_EQ(MinMaxSettings().MutationRate, -1);
  e.MutationText = "0.25";
  ASSERT_EQ(ApplyMinMaxEntries(e), TMinMaxField::None);
  EXPECT_EQ(s.Individuals, -50);
  EXPECT_EQ(s.Generations, 64);
  EXPECT_EQ(s.MutationPos, 0);
  EXPECT_NEAR(static_cast<double>(s.MutationRate), 0.25, 1e-15);
}

TEST_F(MinMaxChoiceTest, BoundsMustBeSetAndAGuessOutsideThemStartsInTheMiddle) {
  Load("f = (x-1)^2 + (y-2)^2 + 3\n");
  TMinMaxSettings& s = MinMaxSettings();
  s.VarCount = 2;
  s.Vars[1] = static_cast<int16_t>(VarNo("x"));
  s.Vars[2] = static_cast<int16_t>(VarNo("y"));
  Var("x")->Lower = -4;
  Var("x")->Upper = 6;
  Var("x")->Guess = 20;
  // y has no upper bound.
  Var("y")->Lower = 0;
  EXPECT_EQ(MinMaxUnboundedVariables(), std::vector<int32_t>{VarNo("y")});
  Var("y")->Upper = 5;
  Var("y")->Guess = 1;
  EXPECT_TRUE(MinMaxUnboundedVariables().empty());
  EXPECT_EQ(Var("x")->Guess, 1);  // (-4 + 6) / 2
  EXPECT_EQ(Var("y")->Guess, 1);
  // Crossed bounds are no bounds.
  Var("y")->Lower = 7;
  EXPECT_EQ(MinMaxUnboundedVariables(), std::vector<int32_t>{VarNo("y")});
}

TEST_F(MinMaxChoiceTest, CandidatesAreTheUnknownsInNameOrder) {
  Load("b = a^2 + B_2\nZ = b + 1\nq = 5\n");
  std::vector<std::string> names;
  for (int32_t v : MinMaxCandidates(false)) names.push_back(MinMaxDisplayName(v));
  // q is given, not a candidate; the order ignores letter case.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "B_2", "Z"}));
  EXPECT_TRUE(IsArrayElementName("T[3]"));
  EXPECT_FALSE(IsArrayElementName("T3"));
}

// Two equations that hold only y and z settle them by themselves: neither
// can be held at a trial value (the pair would have one equation too many)
// and neither changes with the search, so neither is offered. Where the pair
// also uses x, y and z follow x and may be chosen instead of it. The lists
// read the blocking the degrees-of-freedom check leaves, as the dialog does.
TEST_F(MinMaxChoiceTest, UnknownsABlockSettlesByItselfAreNotOffered) {
  const struct {
    const char* text;
    std::vector<std::string> offered;
  } cases[] = {
      {"y + z = 3\ny - z^3 = 1\nf = (x-1)^2 + x*y\n", {"f", "x"}},
      {"y + z = x\ny - z^3 = 1\nf = (x-1)^2 + x*y\n", {"f", "x", "y", "z"}},
      // Three equations settle a, b and c; two of them alone do not.
      {"a + b + c = 6\na - b = c\na*b = 2 + c\nf = x^2 + a*y\n", {"f", "x", "y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Load(c.text);
    ASSERT_TRUE(CheckMinMaxDOF(false)) << Log();
    std::vector<std::string> names;
    for (int32_t v : MinMaxCandidates(false)) names.push_back(MinMaxDisplayName(v));
    EXPECT_EQ(names, c.offered);
  }
  // Min/Max Table offers the table's computed columns on the same terms: w
  // is an input of the first run, y is settled by the pair.
  Load("y + z = 3\ny - z^3 = 1\nf = (x-1)^2 + x*y + w\n");
  ASSERT_NE(MakeParametricTable({VarNo("w"), VarNo("x"), VarNo("y"), VarNo("f")}, 3, "Table 1"), nullptr);
  for (int r = 1; r <= 3; ++r) Tables.TableForms[tkParametric]->SetmyCell(0, 1, r, r, 1, 1);
  Tables.FirstRun = 1;
  ASSERT_TRUE(CheckMinMaxDOF(true)) << Log();
  std::vector<std::string> names;
  for (int32_t v : MinMaxCandidates(true)) names.push_back(MinMaxDisplayName(v));
  EXPECT_EQ(names, (std::vector<std::string>{"f", "x"}));
}

}  // namespace
