// The progress window's texts and its grid model: the captions of Min/Max
// and table runs, the best-value text, the grid's layout, and the grid read
// from a solved integration and from a Min/Max run's settings.
#include <gtest/gtest.h>

#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "views/ProgressFigures.h"
#include "views/SolutionModel.h"
#include "views/ValueText.h"

using namespace kov;

namespace {

int VarNo(const std::string& name) {
  TProblemRec* m = Workspace.MainProblem;
  for (int i = 1; m && i <= m->Model.VariableCount; ++i)
    if (m->Var(i) && m->Var(i)->Name == name) return i;
  return 0;
}

TEST(ProgressTexts, CaptionsAndSummaries) {
  struct Case {
    int run;
    bool minMax;
    const char* minMaxCaption;
    const char* table;
    const char* expected;
  } cases[] = {
      {0, false, "", "Table 1", ""},  // no table run: the caption stays
      {3, false, "", "Table 1", "Table 1: Run 3"},
      {12, false, "", "Speeds", "Speeds: Run 12"},
      {3, true, "Minimization of cost", "Table 1", "Minimization of cost in Run 3"},
      {0, true, "Minimization of cost", "Table 1", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressRunCaption(c.run, c.minMax, c.minMaxCaption, c.table), c.expected)
        << c.run << " " << c.table;

  EXPECT_EQ(MinMaxCaptionText(true, "W_net"), "Maximization of W_net");
  EXPECT_EQ(MinMaxCaptionText(false, "cost"), "Minimization of cost");
  EXPECT_EQ(MinMaxSummaryText("4 equations in 2 blocks", 37), "4 equations in 2 blocks - 37 iterations");

  EXPECT_EQ(SubProgramText(1, false, "Pump"), "") << "only the main program";
  EXPECT_EQ(SubProgramText(3, true, "Pump"), "Main program");
  EXPECT_EQ(SubProgramText(3, false, "Pump"), "Pump");
}

TEST(ProgressTexts, BestValueWaitsForAFirstValue) {
  const TDisplayFormat f2 = MakeFormat(fkFixed, 2);
  EXPECT_EQ(MinMaxValueText(BlankValue, 1, f2), "");
  EXPECT_EQ(MinMaxValueText(-BlankValue, -1, f2), "") << "a maximisation's blank start";
  // A maximisation keeps the negated objective: -12.5 x -1 = 12.5.
  EXPECT_EQ(MinMaxValueText(-12.5L, -1, f2), "12.50 ");
  EXPECT_EQ(MinMaxValueText(0.25L, 1, f2), "0.25 ");
}

TEST(ProgressGrid, LayoutByKind) {
  struct Case {
    TProgressGridKind kind;
    int rows, width, rowHeight;
    TProgressGridLayout expected;
  } cases[] = {
      // Min/Max: 3 x (20 + 1) + 4 = 67; (330 - 4) div 2 - 20 = 143;
      // (330 - 143 - 4) div 2 = 91 twice.
      {TProgressGridKind::MinMax, 3, 330, 20, {67, {143, 91, 91}}},
      // One variable and the generation row: 2 x 21 + 4 = 46.
      {TProgressGridKind::MinMax, 2, 300, 20, {46, {128, 84, 84}}},
      // Integration: 2 x 20 + 4 = 44; (330 - 4) div 2 = 163; 330 - 163 - 4 = 163.
      {TProgressGridKind::Integration, 2, 330, 20, {44, {163, 163, 0}}},
      // An odd width: (331 - 4) div 2 = 163; 331 - 163 - 4 = 164.
      {TProgressGridKind::Integration, 1, 331, 20, {24, {163, 164, 0}}},
      {TProgressGridKind::None, 0, 330, 20, {0, {0, 0, 0}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LayoutProgressGrid(c.kind, c.rows, c.width, c.rowHeight), c.expected)
        << static_cast<int>(c.kind) << " rows " << c.rows << " width " << c.width;
}

class ProgressGridModel : public ::testing::Test {
 protected:
  void TearDown() override {
    kov::Run.Reset();
    Workspace.MinMaxSettings = TMinMaxSettings{};
  }
};

TEST_F(ProgressGridModel, IntegrationVariablesAtTheirPresentValues) {
  const TBatchResult r = kovtest::SolveFresh("y = INTEGRAL(t, t, 0, 2)\nz = INTEGRAL(y, s, 0, 3)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  const TProgressGrid g = BuildProgressGrid();
  ASSERT_EQ(g.Kind, TProgressGridKind::Integration);
  EXPECT_EQ(g.Label1, "Integration Variable");
  EXPECT_EQ(g.Label2, "Value");
  EXPECT_EQ(g.Label3, "") << "no best-value column";
  ASSERT_EQ(g.Rows.size(), 2u);
  // Each variable has stepped to its upper limit.
  EXPECT_EQ(g.Rows[0].Cells[0], "t");
  EXPECT_EQ(g.Rows[0].Cells[1], "2");
  EXPECT_EQ(g.Rows[1].Cells[0], "s");
  EXPECT_EQ(g.Rows[1].Cells[1], "3");
  EXPECT_FALSE(g.Rows[0].Red);

  // A record that no integral uses any more keeps its row but is not drawn.
  Workspace.MainProblem->Model.Integrations[2].Occurrences = 0;
  const TProgressGrid h = BuildProgressGrid();
  ASSERT_EQ(h.Rows.size(), 2u);
  EXPECT_TRUE(h.Rows[0].Drawn);
  EXPECT_FALSE(h.Rows[1].Drawn);
  EXPECT_EQ(h.Rows[1].Cells[0], "");
}

TEST_F(ProgressGridModel, NoIntegrationNoGrid) {
  const TBatchResult r = kovtest::SolveFresh("x + y = 10\nx - y = 2\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const TProgressGrid g = BuildProgressGrid();
  EXPECT_EQ(g.Kind, TProgressGridKind::None);
  EXPECT_TRUE(g.Rows.empty());
}

TEST_F(ProgressGridModel, MinMaxRowsFollowTheRun) {
  const TBatchResult r = kovtest::SolveFresh("a = 1.5\nb = 20\ncost = (a - 2)^2 + (b - 30)^2\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const int a = VarNo("a"), b = VarNo("b");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  Workspace.MainProblem->Var(a)->Format = MakeFormat(fkFixed, 3);
  Workspace.MainProblem->Var(b)->Format = MakeFormat(fkFixed, 1);
  TMinMaxSettings& s = Workspace.MinMaxSettings;
  s.VarCount = 2;
  s.Vars[1] = static_cast<int16_t>(a);
  s.Vars[2] = static_cast<int16_t>(b);
  s.Method = 2;
  kov::Run.MinMaxRunning = true;

  // No best point yet: the best column is empty.
  TProgressGrid g = BuildProgressGrid();
  ASSERT_EQ(g.Kind, TProgressGridKind::MinMax);
  EXPECT_EQ(g.Label1, "Independent Variable");
  EXPECT_EQ(g.Label3, "Best value");
  ASSERT_EQ(g.Rows.size(), 2u);
  EXPECT_EQ(g.Rows[0].Cells, (std::array<std::string, 3>{"a", "1.500", ""}));
  EXPECT_EQ(g.Rows[1].Cells, (std::array<std::string, 3>{"b", "20.0", ""}));

  // A best point in each variable's own format.
  kov::Run.MinMaxBestPoint[1] = 1.99962L;
  kov::Run.MinMaxBestPoint[2] = 29.96L;
  g = BuildProgressGrid();
  EXPECT_EQ(g.Rows[0].Cells[2], "2.000") << "1.99962 to three decimals";
  EXPECT_EQ(g.Rows[1].Cells[2], "30.0");

  // The genetic method adds its generations in red.
  s.Method = 3;
  s.BestGeneration = 14;
  kov::Run.MinMaxGeneration = 23;
  g = BuildProgressGrid();
  ASSERT_EQ(g.Rows.size(), 3u);
  EXPECT_TRUE(g.Rows[2].Red);
  EXPECT_FALSE(g.Rows[1].Red);
  EXPECT_EQ(g.Rows[2].Cells, (std::array<std::string, 3>{"Generation Number", "23", "14"}));
}

// The Solution window's line during a Min/Max run: the objective with its
// independent variables, the call count and the method.
TEST_F(ProgressGridModel, MinMaxLineByMethod) {
  const TBatchResult r = kovtest::SolveFresh("X = 1\nY = 2\nW = 3\nZ = X + Y + W\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TMinMaxSettings& s = Workspace.MinMaxSettings;
  s.Objective = static_cast<int16_t>(VarNo("Z"));
  s.CallCount = 12;
  s.Individuals = 32;
  s.Generations = -50;  // a typed count
  struct Case {
    int vars;
    int method;
    bool maximise;
    const char* expected;
  } cases[] = {
      {1, 1, false, "Minimization of Z(X)  12 iterations:  Golden Section method"},
      {2, 1, false, "Minimization of Z(X,Y)  12 iterations:  Direct Search method"},
      {1, 2, true, "Maximization of Z(X)  12 iterations: Quadratic Approximations method"},
      {2, 2, false, "Minimization of Z(X,Y)  12 iterations: Variable Metric method"},
      {2, 3, false, "Minimization of Z(X,Y)  12 iterations:  Genetic method (32 individuals, 50 generations)"},
      {2, 4, false, "Minimization of Z(X,Y)  12 iterations:  Nelder-Mead simplex method"},
      {3, 4, true, "Maximization of Z(X,Y,W)  12 iterations:  Nelder-Mead simplex method"},
      {2, 0, false, "Minimization of Z(X,Y)  12 iterations:"},
  };
  for (const Case& c : cases) {
    s.VarCount = static_cast<int16_t>(c.vars);
    s.Vars[1] = static_cast<int16_t>(VarNo("X"));
    s.Vars[2] = static_cast<int16_t>(VarNo("Y"));
    s.Vars[3] = static_cast<int16_t>(VarNo("W"));
    s.Method = static_cast<int16_t>(c.method);
    s.Maximise = c.maximise;
    EXPECT_EQ(MinMaxLine(), c.expected);
  }
  // The page shows it in green under the unit settings while the run goes on.
  kov::Run.MinMaxRunning = true;
  const TSolutionPage page = BuildSolutionPage("Main", 0);
  ASSERT_EQ(page.Top.size(), 2u);
  EXPECT_EQ(page.Top[1].Text, MinMaxLine());
  EXPECT_EQ(page.Top[1].Style, 4);
}

}  // namespace
