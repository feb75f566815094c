// Solve Table end to end: a parametric table made through the table model,
// solved through the run loop, its cells read back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandState.h"
#include "app/BatchSolve.h"
#include "app/SolveTable.h"
#include "app/TableCommands.h"
#include "app/Workspace.h"
#include "compiler/Compile.h"
#include "compiler/VarTable.h"
#include "core/EquationEditor.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramModel.h"
#include "solver/SolveState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

// A headless interface that records the progress window and can stop the
// table when a chosen run begins (as Esc would).
class RecordingUI : public THeadlessInterface {
 public:
  std::vector<std::string> Progress;
  std::string StopAt;  // "Run 5": the user breaks when that run begins
  bool breakPending = false;
  uint32_t clock = 0;

  void ProgressStatus(const std::string& text) override {
    Progress.push_back(text);
    if (!StopAt.empty() && text == StopAt) breakPending = true;
  }
  bool PollUserBreak() override {
    const bool b = breakPending;
    breakPending = false;
    return b;
  }
  // Every poll is far enough from the last one to be made.
  uint32_t TickCount() override { return clock += 1000; }
};

class SolveTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    kov::Run.BatchMode = true;
    ResetWorkspace();
    Tables.Reset();
    Commands.SolveTable.Reset();
    kov::Run.TableRunNumber = 0;
    kov::Run.CurrentTableName.clear();
    HeadlessUI().RunLog.clear();
    HeadlessUI().Shown.clear();
    SetUserInterface(&ui_);
  }
  void TearDown() override {
    SetUserInterface(nullptr);
    kov::Run.BatchMode = false;
    Tables.Reset();
  }

  // The equations Text and a parametric table of Rows runs over the
  // variables Names (in column order).
  void MakeTable(const std::string& text, int rows, const std::vector<std::string>& names) {
    EquationEditor().SetText(text);
    MakeMainProblemCurrent();
    std::vector<int32_t> vars;
    for (const std::string& name : names) vars.push_back(FindOrAddVariable(name, 0, 0));
    ASSERT_NE(MakeParametricTable(vars, rows, "Table 1"), nullptr);
    ASSERT_EQ(Tables.FirstRun, 1);
    ASSERT_EQ(Tables.LastRun, rows);
  }
  TTableForm& Form() { return *Tables.TableForms[tkParametric]; }
  void Enter(int row, int col, Extended value) { Form().SetmyCell(0, 1, value, row, col, 1); }
  Extended Cell(int row, int col) {
    std::string text;
    uint8_t input = 0;
    return Form().GetMyCell(0, row, col, text, input, 0);
  }
  bool IsInput(int row, int col) {
    std::string text;
    uint8_t input = 0;
    Form().GetMyCell(0, row, col, text, input, 0);
    return input != 0;
  }
  std::string Log() const {
    std::string all;
    for (const std::string& line : ui_.RunLog) all += line + "\n";
    for (const std::string& line : HeadlessUI().RunLog) all += line + "\n";
    for (const std::string& line : ui_.Shown) all += line + "\n";
    return all;
  }
  TVariableRec* Var(const std::string& name) {
    MakeMainProblemCurrent();
    return Workspace.MainProblem->Var(FindVarIndex(name));
  }

  RecordingUI ui_;
};

// x runs 1..10 except in run 7, where it is -7 and sqrt(x) cannot be taken.
// Columns: x (input), y = x^2 + 1, z = sqrt(x), a from the linear pair
// a + b = x, a - b = 1, which is solved as a block: a = (x + 1) / 2.
const char* const kTenRuns = "y = x^2 + 1\nz = sqrt(x)\na + b = x\na - b = 1\n";


}  // namespace

TEST_F(SolveTableTest, EveryRunGetsItsClosedFormAndAFailingRunIsListedWithoutLosingTheOthers) {
  MakeTable(kTenRuns, 10, {"x", "y", "z", "a"});
  for (int r = 1; r <= 10; ++r) Enter(r, 1, r == 7 ? -7 : r);
  Commands.SolveTable.StopOnTableError = 0;
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  for (int r = 1; r <= 10; ++r) {
    SCOPED_TRACE("run " + std::to_string(r));
    EXPECT_TRUE(IsInput(r, 1));
    if (r == 7) {
      EXPECT_EQ(Cell(r, 1), -7);
      // The failing run's calculated cells are blank.
      EXPECT_EQ(Cell(r, 2), BlankValue);
      EXPECT_EQ(Cell(r, 3), BlankValue);
      EXPECT_EQ(Cell(r, 4), BlankValue);
      continue;
    }
    const long double x = r;
    EXPECT_NEAR(Cell(r, 2), x * x + 1, 1e-9L);
    EXPECT_NEAR(Cell(r, 3), std::sqrt(x), 1e-9L);
    EXPECT_NEAR(Cell(r, 4), (x + 1) / 2, 1e-9L);
    EXPECT_FALSE(IsInput(r, 2));
  }
  EXPECT_EQ(Commands.SolveTable.ErrorRuns, std::vector<int32_t>({7}));
  // One summary names the failing run ("%%2 occurred in runs %%1.").
  EXPECT_NE(Log().find("One or more errors occurred in runs 7 ."), std::string::npos) << Log();
  // The variables hold the last run's values.
  EXPECT_NEAR(Var("y")->Value, 101, 1e-9L);
}

TEST_F(SolveTableTest, StopIfErrorOccursShowsTheRunPrefixAndKeepsTheEarlierRuns) {
  MakeTable(kTenRuns, 10, {"x", "y", "z", "a"});
  for (int r = 1; r <= 10; ++r) Enter(r, 1, r == 7 ? -7 : r);
  Commands.SolveTable.StopOnTableError = 1;
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, msgSqrtOfNegative);
  for (int r = 1; r <= 6; ++r) EXPECT_NEAR(Cell(r, 2), r * r + 1.0L, 1e-9L) << r;
  for (int r = 7; r <= 10; ++r) {
    EXPECT_EQ(Cell(r, 2), BlankValue) << r;
    EXPECT_EQ(Cell(r, 1), r == 7 ? -7 : r) << r;  // inputs stay
  }
  EXPECT_NE(Log().find("Run 7: "), std::string::npos) << Log();
  EXPECT_TRUE(Commands.SolveTable.ErrorRuns.empty());
}

TEST_F(SolveTableTest, OnlyTheRunRangeIsSolvedInEitherOrder) {
  MakeTable("y = x^2 + 1", 10, {"x", "y"});
  for (int r = 1; r <= 10; ++r) Enter(r, 1, r);
  // A calculated value outside the range stays; one inside is replaced.
  Form().SetmyCell(0, -1, 999, 1, 2, 0);
  Form().SetmyCell(0, -1, 999, 4, 2, 0);
  Tables.FirstRun = 3;
  Tables.LastRun = 5;
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(Cell(1, 2), 999);
  EXPECT_EQ(Cell(2, 2), BlankValue);
  EXPECT_NEAR(Cell(3, 2), 10, 1e-9L);
  EXPECT_NEAR(Cell(4, 2), 17, 1e-9L);
  EXPECT_NEAR(Cell(5, 2), 26, 1e-9L);
  EXPECT_EQ(Cell(6, 2), BlankValue);
  EXPECT_EQ(ui_.Progress, std::vector<std::string>({"Run 3", "Run 4", "Run 5"}));

  ui_.Progress.clear();
  Commands.SolveTable.SolveTableReverse = 1;
  DoSolveTable();
  EXPECT_EQ(ui_.Progress, std::vector<std::string>({"Run 5", "Run 4", "Run 3"}));
  EXPECT_NEAR(Cell(3, 2), 10, 1e-9L);
  // The variables hold the values of the run solved last.
  EXPECT_NEAR(Var("y")->Value, 10, 1e-12L);
}

TEST_F(SolveTableTest, TheGuessesAfterTheTableAreThoseFromBeforeIt) {
  // y^3 + y = x has one real root; the runs start from the guess 0.5.
  MakeTable("y^3 + y = x", 4, {"x", "y"});
  const long double roots[] = {1, 2, 3, 0.5};  // y for each run
  for (int r = 1; r <= 4; ++r) {
    const long double y = roots[r - 1];
    Enter(r, 1, y * y * y + y);
  }
  Var("y")->Guess = 0.5;
  Commands.SolveTable.UpdateGuessesInTable = 1;
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // Solved to the relative residual of the stop criteria (1E-6).
  for (int r = 1; r <= 4; ++r) EXPECT_NEAR(Cell(r, 2), roots[r - 1], 1e-6L) << r;
  EXPECT_EQ(Var("y")->Guess, 0.5L);
  EXPECT_NEAR(Var("y")->Value, 0.5L, 1e-6L);
}

TEST_F(SolveTableTest, UpdatedGuessesLeadTheNextRunToTheRootNearTheLastOne) {
  // y^2 = x has the roots +-sqrt(x). Run 1 enters y = -3 (x = 9 follows);
  // run 2 enters x = 4 and solves for y from the guess: -3 carried from
  // run 1 with "Update guess values", the original 1 without.
  struct Case { uint8_t update; long double root; };
  for (const Case c : {Case{1, -2}, Case{0, 2}}) {
    SetUp();
    MakeTable("y^2 = x", 2, {"x", "y"});
    Enter(1, 2, -3);
    Enter(2, 1, 4);
    Var("y")->Guess = 1;
    Commands.SolveTable.UpdateGuessesInTable = c.update;
    DoSolveTable();
    EXPECT_EQ(kov::Run.ErrorCode, 0);
    EXPECT_NEAR(Cell(1, 1), 9, 1e-9L);
    EXPECT_NEAR(Cell(2, 2), c.root, 1e-6L) << int(c.update);
    EXPECT_EQ(Var("y")->Guess, 1) << int(c.update);
    TearDown();
  }
}

TEST_F(SolveTableTest, ARunWhoseEquationsAndUnknownsDifferIsReportedWithItsCounts) {
  // Run 2 sets no x: two equations, three unknowns.
  MakeTable("y = x^2 + 1\nw = y + 1", 2, {"x", "y", "w"});
  Enter(1, 1, 2);
  DoSolveTable();
  // Batch work shows nothing and leaves the text for the caller.
  EXPECT_EQ(kov::Run.ErrorCode, msgTextInErrorText);
  EXPECT_EQ(kov::Run.ErrorText.rfind("Error in Run 2: ", 0), 0u) << kov::Run.ErrorText;
  EXPECT_NEAR(Cell(1, 3), 6, 1e-12L);

  // Interactively the text is shown with the offer of the Debug window.
  kov::Run.BatchMode = false;
  ui_.Shown.clear();
  DoSolveTable();
  ASSERT_FALSE(ui_.Shown.empty());
  const std::string& shown = ui_.Shown.back();
  EXPECT_EQ(shown.rfind("Error in Run 2: ", 0), 0u) << shown;
  EXPECT_NE(shown.find("Show Debug information?"), std::string::npos) << shown;
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(SolveTableTest, AnInputForAVariableTheEquationsSetIsAnErrorRun) {
  MakeTable("x = 3\ny = x + 1", 3, {"x", "y"});
  for (int r = 1; r <= 3; ++r) Enter(r, 1, r);
  Commands.SolveTable.StopOnTableError = 0;
  DoSolveTable();
  EXPECT_EQ(Commands.SolveTable.ErrorRuns, std::vector<int32_t>({1, 2, 3}));
  EXPECT_NE(Log().find("One or more errors occurred in runs 1 2 3 ."), std::string::npos) << Log();

  Commands.SolveTable.StopOnTableError = 1;
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, msgTableInputPreviouslySet);
  EXPECT_NE(Log().find("Run 1: x is previously set to a value"), std::string::npos) << Log();
}

// A Diagram input whose variable is a column of the Parametric table with a
// value in the run is refused as an input of a variable set elsewhere is
// (177), before the run sets it (which would say 44 about the table instead).
TEST_F(SolveTableTest, ADiagramInputOfATableColumnIsRefusedAsSetElsewhere) {
  MakeTable("y = x + 1", 2, {"x", "y"});
  for (int r = 1; r <= 2; ++r) Enter(r, 1, r);
  InstallBatchDiagramInputs();
  TDiagramTextRec& item = Diagram().NewText("", dkInput, 0);
  item.VarIndex = static_cast<int16_t>(FindVarIndex("x"));
  item.Value = 7;
  Commands.SolveTable.StopOnTableError = 1;
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, msgDiagramInputAlreadySet) << Log();
  EXPECT_NE(Log().find("x has already been specified in the Equations, Diagram or Parametric Table windows."),
            std::string::npos)
      << Log();
  EXPECT_EQ(Log().find("is previously set to a value"), std::string::npos) << Log();
  // Outside a table run the same input is the diagram's to give.
  kov::Run.ErrorCode = 0;
  const TBatchResult r = SolveLoadedWorkspace(false);
  EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NE(r.Output.find("y=8"), std::string::npos) << r.Output;
  Diagram().Clear();
  SetServices(nullptr);
}

TEST_F(SolveTableTest, ACancelledTableKeepsTheRunsBeforeAndShowsNothing) {
  MakeTable("y = x^2 + 1", 10, {"x", "y"});
  for (int r = 1; r <= 10; ++r) Enter(r, 1, r);
  ui_.StopAt = "Run 5";
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, msgCancelledByUser);
  for (int r = 1; r <= 4; ++r) EXPECT_NEAR(Cell(r, 2), r * r + 1, 1e-9L) << r;
  for (int r = 5; r <= 10; ++r) EXPECT_EQ(Cell(r, 2), BlankValue) << r;
  EXPECT_TRUE(ui_.Shown.empty());
  EXPECT_EQ(Log().find("Error"), std::string::npos) << Log();
  // The next Solve Table is not stopped by the last one's cancel.
  ui_.StopAt.clear();
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  for (int r = 1; r <= 10; ++r) EXPECT_NEAR(Cell(r, 2), r * r + 1, 1e-9L) << r;
}

TEST(SolveTableOrder, ALoopingAnimationRepeatsTheRange) {
  Tables.Reset();
  Commands.SolveTable.Reset();
  Tables.NewTableKind = tkParametric;
  Tables.TableRows[tkParametric] = 0;
  Tables.TableCols[tkParametric] = 0;
  Tables.TableForms[tkParametric] = std::make_unique<TTableForm>(tkParametric);
  Tables.FirstRun = 3;
  Tables.LastRun = 5;
  kov::Run.AnimationRunning = true;
  Commands.SolveTable.AnimationLoop = 1;
  struct Case { uint8_t reverse; int32_t start; std::vector<int32_t> runs; };
  const Case cases[] = {
      {0, 2, {3, 4, 5, 3, 4, 5, 3}},
      {1, 6, {5, 4, 3, 5, 4, 3, 5}},
  };
  for (const Case& c : cases) {
    Commands.SolveTable.SolveTableReverse = c.reverse;
    int32_t run = c.start;
    std::vector<int32_t> seen;
    for (size_t i = 0; i < c.runs.size(); ++i) {
      ASSERT_TRUE(NextTableRun(run));
      seen.push_back(run);
    }
    EXPECT_EQ(seen, c.runs);
  }
  // Without the loop the range is solved once.
  Commands.SolveTable.AnimationLoop = 0;
  Commands.SolveTable.SolveTableReverse = 0;
  int32_t run = 4;
  EXPECT_TRUE(NextTableRun(run));
  EXPECT_EQ(run, 5);
  EXPECT_FALSE(NextTableRun(run));
  kov::Run.AnimationRunning = false;
  Tables.Reset();
}

TEST(SolveTableOrder, AnimationPausesAndSkipsBySpeed) {
  // Pauses of speeds 1..7 and skips of 8..12 as the animation defines them.
  const int32_t pauses[] = {1126, 751, 532, 376, 255, 157, 73};
  for (int speed = 1; speed <= 7; ++speed) {
    int32_t pause = 0, skip = 0;
    AnimationPauseAndSkip(speed, 100, pause, skip);
    EXPECT_EQ(pause, pauses[speed - 1]) << speed;
    EXPECT_EQ(skip, 1) << speed;
  }
  for (int speed = 8; speed <= 12; ++speed) {
    int32_t pause = 0, skip = 0;
    AnimationPauseAndSkip(speed, 100, pause, skip);
    EXPECT_EQ(pause, 1);
    EXPECT_EQ(skip, 1 << (speed - 8)) << speed;
  }
  int32_t pause = 0, skip = 0;
  AnimationPauseAndSkip(10, 20, pause, skip);
  EXPECT_EQ(skip, 4);  // 20 div 4 = 5 is not below 4
  AnimationPauseAndSkip(10, 12, pause, skip);
  EXPECT_EQ(skip, 12);  // 12 div 4 = 3 < 4: only the last run
  AnimationPauseAndSkip(0, 100, pause, skip);
  EXPECT_EQ(skip, 1);  // out of range counts as speed 8
}

TEST_F(SolveTableTest, AnUpdatedGuessIsTheValueInsideTheLimitsAndNeverABlank) {
  MakeTable("y = x + 1", 1, {"x", "y"});
  TVariableRec* y = Var("y");
  y->Lower = 0;
  y->Upper = 10;
  struct Case { long double value, guess; const char* why; };
  const Case cases[] = {
      {5, 5, "inside the limits"},
      {-1, 0, "below the lower limit"},
      {20, 10, "above the upper limit"},
      {BlankValue, 7, "a run that left no value keeps the guess"},
      {std::nanl(""), 7, "nor does a NaN become the guess"},
  };
  for (const Case& c : cases) {
    y->Guess = 7;
    y->Value = c.value;
    UpdateTableGuesses();
    EXPECT_EQ(y->Guess, c.guess) << c.why;
  }
}

TEST_F(SolveTableTest, TableRunNumberIsTheRunBeingSolved) {
  MakeTable("y = x * TABLERUN#", 4, {"x", "y"});
  for (int r = 1; r <= 4; ++r) Enter(r, 1, 10);
  Commands.SolveTable.SolveTableReverse = 1;
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  for (int r = 1; r <= 4; ++r) EXPECT_NEAR(Cell(r, 2), 10.0L * r, 1e-9L) << r;
  // The run solved last (run 1 in reverse order) stays the run number.
  EXPECT_EQ(kov::Run.TableRunNumber, 1);
}

TEST_F(SolveTableTest, TheIntegralTableIsKeptForEveryRunWithATabPerRunInSolvingOrder) {
  // y = k t over t = 0..1, written at t = 0, 0.5 and 1: the table of run k
  // holds y = k / 2 at t = 0.5.
  // The test clock moves a second at every read, and the stepping reads it
  // at every step: keep the time limit out of the way.
  kov::Settings.StopCriteria.TimeLimit = 1000000000;
  MakeTable("$INTEGRALTABLE t: 0.5, y\ny = INTEGRAL(k, t, 0, 1)\n", 6, {"k", "y"});
  for (int r = 1; r <= 6; ++r) Enter(r, 1, r);
  Tables.FirstRun = 3;
  Tables.LastRun = 5;
  Commands.SolveTable.SolveTableReverse = 1;
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, 0) << Log();
  for (int r = 3; r <= 5; ++r) EXPECT_NEAR(Cell(r, 2), r, 1e-9L) << r;
  ASSERT_NE(Tables.TableForms[tkIntegral], nullptr);
  const TTableForm& integral = *Tables.TableForms[tkIntegral];
  EXPECT_EQ(integral.RunTabsFirstRun, 3);
  EXPECT_EQ(Commands.SolveTable.IntegralRunTabs, std::vector<std::string>({"Run 5", "Run 4", "Run 3"}));
  EXPECT_EQ(Commands.SolveTable.IntegralRunTab, 2);  // the last tab is selected
  // Copy j of each column holds the table of the j-th run solved.
  const TTableColumn* y = integral.Columns ? integral.Columns->Next.get() : nullptr;
  ASSERT_NE(y, nullptr);
  ASSERT_EQ(y->RunData.size(), 3u);
  const int solved[] = {5, 4, 3};
  for (size_t j = 0; j < y->RunData.size(); ++j) {
    const std::vector<Extended>& v = y->RunData[j].Values;
    ASSERT_GE(v.size(), 4u);
    EXPECT_NEAR(v[1], 0, 1e-9L) << j;
    EXPECT_NEAR(v[2], solved[j] * 0.5L, 1e-6L) << j;
    EXPECT_NEAR(v[3], solved[j] * 1.0L, 1e-6L) << j;  // the last row, at t = 1
    EXPECT_EQ(y->RunData[j].Text, std::to_string(y->ValuesSize));
  }
}

TEST_F(SolveTableTest, AnIntegralOverATableColumnAddsOneTrapezoidPerRun) {
  // The integral of 2 t over the runs' t = 0, 0.1, .., 1: the trapezoid rule
  // is exact for a straight line, so y = t^2 in every run.
  MakeTable("f = 2*t\ny = INTEGRAL(f, t)\n", 11, {"t", "y"});
  for (int r = 1; r <= 11; ++r) Enter(r, 1, (r - 1) / 10.0L);
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, 0) << Log();
  for (int r = 1; r <= 11; ++r) {
    const long double t = (r - 1) / 10.0L;
    EXPECT_NEAR(Cell(r, 2), t * t, 1e-9L) << r;
  }
  // A second table solution starts the sums again.
  DoSolveTable();
  EXPECT_NEAR(Cell(11, 2), 1, 1e-9L);
}

TEST_F(SolveTableTest, ATextThatTestsTheRunNumberIsCompiledForEveryRun) {
  MakeTable("$IF TABLERUN# = 2\ny = x + 100\n$ELSE\ny = x\n$ENDIF\n", 3, {"x", "y"});
  for (int r = 1; r <= 3; ++r) Enter(r, 1, r);
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, 0) << Log();
  EXPECT_NEAR(Cell(1, 2), 1, 1e-9L);
  EXPECT_NEAR(Cell(2, 2), 102, 1e-9L);
  EXPECT_NEAR(Cell(3, 2), 3, 1e-9L);

  // Integrals over the runs cannot be summed over texts that differ by run.
  MakeTable("$IF TABLERUN# = 2\n$ENDIF\nf = 2*t\ny = INTEGRAL(f, t)\n", 3, {"t", "y"});
  for (int r = 1; r <= 3; ++r) Enter(r, 1, r);
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, msgTableIntegralRecompiled);
  EXPECT_NE(Log().find("It is not possible to evaluate integrals that use the Parametric table"),
            std::string::npos) << Log();
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(Cell(r, 2), BlankValue) << r;
}

TEST_F(SolveTableTest, ALoopLimitGivenByAColumnIsTheRunsValue) {
  // s[i] = i * x for i = 1..N; total = x (1 + 2 + 3) = 6 x with N = 3.
  MakeTable("DUPLICATE i=1,N\n  s[i] = i*x\nEND\ntotal = SUM(s[i], i=1,N)", 3,
            {"N", "x", "total"});
  for (int r = 1; r <= 3; ++r) {
    Enter(r, 1, 3);
    Enter(r, 2, r);
  }
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, 0) << Log();
  for (int r = 1; r <= 3; ++r) EXPECT_NEAR(Cell(r, 3), 6.0L * r, 1e-9L) << r;
}

TEST_F(SolveTableTest, WithoutATableOrARunNothingIsSolved) {
  EquationEditor().SetText("y = 2");
  DoSolveTable();  // no parametric table
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_FALSE(Workspace.SolutionAvailable);
  MakeTable("y = x + 1", 3, {"x", "y"});
  for (int r = 1; r <= 3; ++r) Enter(r, 1, r);
  struct Case { int32_t first, last; const char* why; };
  for (const Case c : {Case{3, 2, "an empty range"}, Case{4, 9, "a range past the last run"}}) {
    Tables.FirstRun = c.first;
    Tables.LastRun = c.last;
    DoSolveTable();
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.why;
    EXPECT_EQ(Cell(1, 2), BlankValue) << c.why;
    EXPECT_TRUE(ui_.Progress.empty()) << c.why;
  }
  // A range reaching past the table is cut to its runs.
  Tables.FirstRun = -5;
  Tables.LastRun = 50;
  DoSolveTable();
  EXPECT_NEAR(Cell(1, 2), 2, 1e-9L);
  EXPECT_NEAR(Cell(3, 2), 4, 1e-9L);
  EXPECT_EQ(ui_.Progress.size(), 3u);
}

TEST_F(SolveTableTest, ARunStoppedByTheErrorProcedureKeepsTheValuesItReached) {
  // f stops the run for x > 5; y = x^2 + 1 is solved before f is called.
  const char* text =
      "FUNCTION f(x)\n  IF (x > 5) THEN CALL ERROR(x)\n  f := x\nEND\ny = x^2 + 1\nz = f(x)\n";
  for (const uint8_t stop : {uint8_t{0}, uint8_t{1}}) {
    SetUp();
    MakeTable(text, 8, {"x", "y", "z"});
    for (int r = 1; r <= 8; ++r) Enter(r, 1, r);
    Commands.SolveTable.StopOnTableError = stop;
    DoSolveTable();
    for (int r = 1; r <= 5; ++r) EXPECT_NEAR(Cell(r, 3), r, 1e-9L) << r;
    if (stop) {
      EXPECT_GT(kov::Run.ErrorCode, 0);
      for (int r = 6; r <= 8; ++r) EXPECT_EQ(Cell(r, 2), BlankValue) << r;
    } else {
      EXPECT_EQ(kov::Run.ErrorCode, 0);
      EXPECT_EQ(Commands.SolveTable.ErrorRuns, std::vector<int32_t>({6, 7, 8}));
      for (int r = 6; r <= 8; ++r) EXPECT_NEAR(Cell(r, 2), r * r + 1.0L, 1e-9L) << r;
    }
    TearDown();
  }
}

TEST_F(SolveTableTest, TheDoLastBlockRunsOnceWithTheLastRunsValues) {
  MakeTable("y = x^2\n$DOLAST\nw = y + 1\n$ENDDOLAST\n", 3, {"x", "y"});
  for (int r = 1; r <= 3; ++r) Enter(r, 1, r);
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, 0) << Log();
  EXPECT_NEAR(Cell(3, 2), 9, 1e-9L);
  ASSERT_NE(Var("w"), nullptr);
  EXPECT_NEAR(Var("w")->Value, 10, 1e-9L);  // y of run 3, plus 1
  EXPECT_EQ(kov::Run.TableRunNumber, 0);
}

TEST_F(SolveTableTest, AnExportWritesOneLinePerRun) {
  const kovtest::TTempFolder folder("solvetable_export");
  const std::string csv = (folder / "runs.csv").string();
  MakeTable("y = x^2\n$EXPORT '" + csv + "' x:F1 y:F1\n", 3, {"x", "y"});
  // A document read from that folder: its writes there are its own.
  kov::Workspace.Document.FileName = (folder / "runs.kov").string();
  for (int r = 1; r <= 3; ++r) Enter(r, 1, r);
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, 0) << Log();
  std::ifstream in(csv);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1.0,1.0\n2.0,4.0\n3.0,9.0\n");
}

TEST_F(SolveTableTest, AnExportThatFailsAfterAnErrorRunIsShownAfterTheSummary) {
  // Run 1 fails (the square root of -1) and the table goes on; run 2's
  // export cannot be made: the summary of the failed runs is shown, and the
  // export's error after it, not lost with the summary.
  MakeTable("y = sqrt(x)\n$EXPORT 'out.xls' y\n", 3, {"x", "y"});
  Enter(1, 1, -1);
  Enter(2, 1, 4);
  Enter(3, 1, 9);
  Commands.SolveTable.StopOnTableError = 0;
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, msgExportExtension) << Log();
  EXPECT_NE(Log().find("One or more errors occurred in runs 1 ."), std::string::npos) << Log();
  EXPECT_NE(Log().find("$Export directive must be"), std::string::npos) << Log();
}

TEST_F(SolveTableTest, AComplexInputForTheRealPartSetsTheImaginaryPartToZero) {
  // x is named by $REAL: an input for x_r makes x = x_r + 0 i, so that
  // y = x_r^2 + 1 and y_i = 0.
  MakeTable("$COMPLEX ON i\n$REAL x\ny = x^2 + 1\n", 3, {"x_r", "y_r", "y_i"});
  for (int r = 1; r <= 3; ++r) Enter(r, 1, r);
  DoSolveTable();
  EXPECT_EQ(kov::Run.ErrorCode, 0) << Log() << kov::Run.ErrorText;
  for (int r = 1; r <= 3; ++r) {
    EXPECT_NEAR(Cell(r, 2), r * r + 1.0L, 1e-9L) << r;
    EXPECT_NEAR(Cell(r, 3), 0, 1e-9L) << r;
  }
  EXPECT_EQ(Var("x_i")->Value, 0);
}

namespace {

// A Lookup table tab Name of Rows rows and one column holding Value in every
// row; the form is made with the first tab.
TTableForm* LookupTab(const std::string& name, int rows, Extended value) {
  Tables.NewTableKind = tkLookup;
  Tables.TableRows[tkLookup] = rows;
  Tables.TableCols[tkLookup] = 1;
  TTableForm* f = Tables.TableForms[tkLookup].get();
  if (f) f->MultipleTableSetup();
  else f = CreateTableForm();
  f->TableName = name;
  f->MultipleTableRefresh();
  for (int r = 1; r <= rows; ++r) f->SetmyCell(0, 0, value, r, 1, 1);
  return f;
}

// The answers of the Solve Table dialog for runs First..Last of table 1.
TSolveTableChoice OneTable(int first, int last) {
  TSolveTableChoice c;
  c.Tables = {1};
  c.TableCount = 1;
  c.First.Number = first;
  c.Last.Number = last;
  c.FirstText = std::to_string(first);
  c.LastText = std::to_string(last);
  return c;
}

// Records the windows' part of a Solve Table.
class RecordingServices : public TWorkspaceServices {
 public:
  int WarningOffers = 0;
  bool OfferAgain = true;
  bool OfferWarnings() override {
    ++WarningOffers;
    return OfferAgain;
  }
};

}  // namespace

TEST_F(SolveTableTest, TheLookupWindowIsClosedForTheRunsAndComesBackWithItsOwnTable) {
  // The equations read the second lookup table, which makes it current
  // while the runs go; the window shows the first one again afterwards.
  MakeTable("y = x * Lookup('Second', 1, 1)\n", 3, {"x", "y", "w"});
  for (int r = 1; r <= 3; ++r) Enter(r, 1, r);
  TTableForm* look = LookupTab("First", 2, 5);
  LookupTab("Second", 4, 10);
  look->TabIndex = 0;
  look->TabControl1Change();
  std::vector<std::string> calls;
  bool shown = true;
  TableCommandHooks().CloseLookupWindow = [&] {
    calls.push_back(kov::Run.Calculating ? "close while calculating" : "close");
    return shown;
  };
  TableCommandHooks().ShowLookupWindow = [&] { calls.push_back("show"); };
  auto never = [] {
    ADD_FAILURE() << "no run variable: nothing to ask";
    return true;
  };
  ASSERT_TRUE(SolveChosenTables(OneTable(1, 3), never)) << Log();
  EXPECT_EQ(kov::Run.ErrorCode, 0) << Log();
  EXPECT_NEAR(Cell(3, 2), 30, 1e-12L);
  EXPECT_EQ(look->TableNo, 1);
  EXPECT_EQ(look->TableName, "First");
  EXPECT_EQ(calls, (std::vector<std::string>{"close", "show"}));

  // A window that was not shown is not shown afterwards either.
  calls.clear();
  shown = false;
  ASSERT_TRUE(SolveChosenTables(OneTable(1, 3), never));
  EXPECT_EQ(calls, (std::vector<std::string>{"close"}));
  EXPECT_EQ(look->TableNo, 1);

  // A No to the question about a run variable solves nothing and still
  // gives the window back.
  calls.clear();
  shown = true;
  Settings.Preferences.DisplayWarningsPref = 1;
  TSolveTableChoice byVariable = OneTable(1, 3);
  byVariable.First.ByVariable = true;
  byVariable.First.Variable = FindVarIndex("w");  // no value: no run of the table
  Var("w")->Value = 0;
  int asked = 0;
  EXPECT_FALSE(SolveChosenTables(byVariable, [&] {
    ++asked;
    return false;
  }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"close", "show"}));
  TableCommandHooks() = {};
}

TEST_F(SolveTableTest, WarningsOfTheRunsAreOfferedOnceAfterTheTable) {
  MakeTable(
      "Procedure check(x : z)\n  Call Warning('x is above 2 XXXA', x)\n  z := x\nEnd\n"
      "Call check(x : z)\ny = 2 * z\n",
      3, {"x", "y"});
  for (int r = 1; r <= 3; ++r) Enter(r, 1, r);
  RecordingServices services;
  SetServices(&services);
  Warnings.DisplayWarnings = true;
  ASSERT_TRUE(SolveChosenTables(OneTable(1, 3), [] { return true; }));
  EXPECT_EQ(kov::Run.ErrorCode, 0) << Log();
  EXPECT_NEAR(Cell(3, 2), 6, 1e-12L);
  EXPECT_TRUE(Warnings.WarningsPending);
  EXPECT_EQ(services.WarningOffers, 1);
  // "Do not show this message again during this session".
  services.OfferAgain = false;
  ASSERT_TRUE(SolveChosenTables(OneTable(1, 3), [] { return true; }));
  EXPECT_EQ(services.WarningOffers, 2);
  EXPECT_FALSE(Warnings.DisplayWarnings);
  ASSERT_TRUE(SolveChosenTables(OneTable(1, 3), [] { return true; }));
  EXPECT_EQ(services.WarningOffers, 2);
  SetServices(nullptr);
  Warnings.Reset();
}

TEST_F(SolveTableTest, TheUnitCheckAfterTheTableWarnsOfProblemsOrOfUnitsSetAutomatically) {
  struct Case {
    const char* why;
    const char* yUnits;  // x is in m
    uint8_t checkUnits, autoSet;
    const char* message;  // "" for none
  } cases[] = {
      {"y = 2*x with y in s", "s", 1, 0, "One or more potential unit problems were detected."},
      {"y = 2*x with y in m", "m", 1, 0, ""},
      {"y = 2*x, y without units, units set automatically", "", 1, 1,
       "However, KOV suggested units for one or more variables.  You may wish to check that "
       "these units (shown in purple in the Variable Information dialog) are correct.  "
       "Check the units for: y "},
      {"no unit check without Check units automatically", "s", 0, 0, ""},
  };
  const uint8_t check = Settings.Preferences.ResidualUnits, autoSet = Settings.Preferences.AutoSetUnits;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    MakeTable("y = 2 * x\n", 2, {"x", "y"});
    Var("x")->Units = "m";
    Var("y")->Units = c.yUnits;
    Var("y")->AutoUnits = 0;
    for (int r = 1; r <= 2; ++r) Enter(r, 1, r);
    Settings.Preferences.ResidualUnits = c.checkUnits;
    Settings.Preferences.AutoSetUnits = c.autoSet;
    ASSERT_TRUE(SolveChosenTables(OneTable(1, 2), [] { return true; }));
    ASSERT_EQ(kov::Run.ErrorCode, 0) << Log();
    HeadlessUI().Shown.clear();
    HeadlessUI().RunLog.clear();
    ui_.RunLog.clear();
    ui_.Shown.clear();
    ShowTableUnitWarnings();
    if (*c.message)
      EXPECT_NE(Log().find(c.message), std::string::npos) << Log();
    else
      EXPECT_EQ(Log(), "");
  }
  Settings.Preferences.ResidualUnits = check;
  Settings.Preferences.AutoSetUnits = autoSet;
}

// The runs of a table whose structure stays the same solve with one block
// decomposition; a run whose inputs change the structure blocks again, and
// every run gets its own roots. Equations: a + b = x, a - b^2 = y (a block
// of two), then c^3 + c = a*d (a block of one for whichever of c and d the
// run leaves unknown). c is the real root of the cubic, by Cardano.
TEST_F(SolveTableTest, RunsOfTheSameStructureShareOneDecomposition) {
  MakeTable("a + b = x\na - b^2 = y\nc^3 + c = a*d\n", 5, {"x", "y", "c", "d", "a"});
  auto cubicRoot = [](long double q) {  // c^3 + c = q
    const long double s = std::sqrt(q * q / 4 + 1.0L / 27);
    return std::cbrt(q / 2 + s) + std::cbrt(q / 2 - s);
  };
  struct TRun {
    long double x, y;
    bool cGiven;       // else d is given
    long double given;  // the value of c or d
    long double a;      // a and the one of c, d that is solved
  };
  const long double b3 = (-1 + std::sqrt(17.0L)) / 2;
  const TRun runs[5] = {
      {3, 1, false, 5, 2},        // b = 1: c^3 + c = 10
      {3, 1, true, 2, 2},         // the same, with c given: d = 10 / 2
      {3, -1, false, 2, 3 - b3},  // b^2 + b = 4
      {4, 2, false, 1, 3},        // b^2 + b = 2
      {3, 1, false, 5, 2},        // as run 1
  };
  for (int r = 1; r <= 5; ++r) {
    const TRun& u = runs[r - 1];
    Enter(r, 1, u.x);
    Enter(r, 2, u.y);
    Enter(r, u.cGiven ? 3 : 4, u.given);
  }
  const int32_t before = Solving.BlockingsMade;
  DoSolveTable();
  ASSERT_EQ(kov::Run.ErrorCode, 0) << Log();
  // Run 2 gives c where the others give d: runs 1 to 3 block, runs 4 and 5
  // put run 3's decomposition back.
  EXPECT_EQ(Solving.BlockingsMade - before, 3);
  for (int r = 1; r <= 5; ++r) {
    SCOPED_TRACE("run " + std::to_string(r));
    const TRun& u = runs[r - 1];
    EXPECT_NEAR(Cell(r, 5), u.a, 1e-9L);
    if (u.cGiven)
      EXPECT_NEAR(Cell(r, 4), (u.given * u.given * u.given + u.given) / u.a, 1e-9L);
    else  // solved to the residual tolerance
      EXPECT_NEAR(Cell(r, 3), cubicRoot(u.a * u.given), 1e-6L);
  }
}

// The run number a Solve Table leaves (for the Solution window's heading)
// is not the context of a check compile made afterwards by itself (after
// the Unit System dialog, Variable Information, a diagram choice): its
// error belongs to no run.
TEST_F(SolveTableTest, ACheckCompileAfterTheTableNamesNoRunInItsError) {
  MakeTable("y = x^2 + 1", 4, {"x", "y"});
  for (int r = 1; r <= 4; ++r) Enter(r, 1, r);
  DoSolveTable();
  ASSERT_EQ(kov::Run.TableRunNumber, 4) << "the last run stays named";
  EquationEditor().SetText("y = x^2 + 1\nz = sqrt(");
  Workspace.Compiled = false;
  ui_.Shown.clear();
  HeadlessUI().RunLog.clear();
  ui_.RunLog.clear();
  CheckEquations(true);
  EXPECT_GT(kov::Run.ErrorCode, 0);
  const std::string log = Log();
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.find("Run 4"), std::string::npos) << log;
}
