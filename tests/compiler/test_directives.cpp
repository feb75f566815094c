// What a plain Solve cannot reach of the directives: conditions
// that depend on the run of Solve Table, $EXPORT over the runs of a table,
// and the item lists of $IMPORT and $EXPORT.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "app/BatchSolve.h"
#include "compiler/CompileState.h"
#include "compiler/DataExchange.h"
#include "compiler/Preprocessor.h"
#include "app/Workspace.h"
#include "compiler/Compile.h"
#include "compiler/VarTable.h"
#include "core/EquationEditor.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

using namespace kov;

namespace {

class DirectiveStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    kov::Run.ErrorCode = 0;
    kov::Run.TableRunNumber = 0;
    Compilation.TableRunDependent = false;
    Compilation.RecompileNeeded = false;
  }
  void TearDown() override {
    kov::Run.TableRunNumber = 0;
    Tables.FirstRun = Tables.LastRun = 0;
    kov::Run.BatchMode = false;
    kov::Run.ErrorCode = 0;
  }
};

TEST_F(DirectiveStateTest, TableRunConditionsFollowTheRun) {
  struct {
    int run;
    const char* condition;
    uint8_t holds;
    bool dependent;  // the outcome may change in a later run
    const char* why;
  } cases[] = {
      {1, "IF TABLERUN# < 3", 1, true, "runs 1 and 2"},
      {3, "IF TABLERUN# < 3", 0, true, "not run 3"},
      {2, "IF TABLERUN# = 2", 1, true, "equal now, not later"},
      {3, "IF TABLERUN# = 2", 0, false, "run 2 has passed: false for good"},
      {4, "IF TABLERUN# > 3", 1, true, "above"},
      {1, "IFNOT TABLERUN# > 3", 1, true, "IFNOT negates"},
  };
  for (const auto& c : cases) {
    kov::Run.TableRunNumber = c.run;
    Compilation.TableRunDependent = false;
    uint8_t result = 9;
    EvaluateIfCondition(c.condition, c.condition[2] == 'N', result);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.condition;
    EXPECT_EQ(result, c.holds) << c.condition << " in run " << c.run << " (" << c.why << ")";
    EXPECT_EQ(Compilation.TableRunDependent, c.dependent) << c.condition << " in run " << c.run;
  }
}

TEST_F(DirectiveStateTest, ConditionsOnTheKindOfCalculation) {
  ResetWorkspace();
  MakeMainProblemCurrent();
  AddVariable("a");
  ASSERT_NE(MakeParametricTable({FindVarIndex("a")}, 3, "Runs"), nullptr);
  struct {
    int run;
    bool minMax, uncertainty;
    const char* condition;
    uint8_t holds;
  } cases[] = {
      {0, false, false, "IF PARAMETRIC", 0},       // the table exists, but no run
      {2, false, false, "IF PARAMETRIC", 1},       // a run of it
      {2, false, false, "IF PARAMETRIC = 'runs'", 1},
      {2, false, false, "IF PARAMETRIC = OTHER", 0},
      {2, false, false, "IFNOT PARAMETRIC = OTHER", 1},
      {0, true, false, "IF MINMAX", 1},
      {1, true, false, "IF MINMAX", 0},            // a Min/Max table run is MINMAXTABLE
      {1, true, false, "IF MIN/MAXTABLE", 1},
      {1, true, false, "IFNOT MINMAX", 0},         // $IFNOT MINMAX: Min/Max runs at all
      {0, false, true, "IF UNCERTAINTY", 1},
      {0, false, true, "IF UNCERTAINTYTABLE", 0},
      {3, false, true, "IF UNCERTAINTYTABLE", 1},
  };
  for (const auto& c : cases) {
    kov::Run.TableRunNumber = c.run;
    kov::Run.MinMaxRunning = c.minMax;
    kov::Run.UncertaintyMode = c.uncertainty;
    uint8_t result = 9;
    EvaluateIfCondition(c.condition, c.condition[2] == 'N', result);
    EXPECT_EQ(result, c.holds) << c.condition << " run " << c.run;
  }
  kov::Run.MinMaxRunning = kov::Run.UncertaintyMode = false;
  Tables.Reset();
}

TEST_F(DirectiveStateTest, IntegralTableConditionAsksForASecondPass) {
  // The directive may stand further down: the second pass knows.
  Compilation.IntegralTableRequest.clear();
  uint8_t result = 9;
  EvaluateIfCondition("IF INTEGRALTABLE", false, result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(Compilation.RecompileNeeded);
  Compilation.IntegralTableRequest = "T:1, X";
  EvaluateIfCondition("IFNOT INTEGRALTABLE", true, result);
  EXPECT_EQ(result, 0);
  Compilation.IntegralTableRequest.clear();
}

TEST_F(DirectiveStateTest, AStringConditionReadsTheParametricColumnOfTheRun) {
  // s$ is a column of the parametric table, not set by an equation: while
  // Solve Table checks run 2, the condition takes the cell of run 2.
  ResetWorkspace();
  MakeMainProblemCurrent();
  AddVariable("s$");
  const int32_t s = FindVarIndex("s$");
  ASSERT_GT(s, 0);
  TTableForm* form = MakeParametricTable({s}, 3, "Table 1");
  ASSERT_NE(form, nullptr);
  form->SetmyCell(form->TableNo, 0, AddStringConstant("Water"), 2, 1, 1);
  const char* text = "$IF s$ = 'water'\nx = 1\n$ELSE\nx = 2\n$ENDIF";
  kov::Run.TableRunNumber = 2;
  EquationEditor().SetText(text);
  CheckEquations(false);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_TRUE(Compilation.TableRunDependent) << "every run must be compiled again";
  const TVariableRec* x = Workspace.MainProblem->Var(FindVarIndex("x"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Value, 1) << "the first branch: the cell of run 2 is 'Water'";
  // Run 1 has no value in its cell: the check says the variable has none
  // (the table run would otherwise stop without a word).
  kov::Run.TableRunNumber = 1;
  Workspace.Compiled = false;  // each run is compiled again
  CheckEquations(false);
  EXPECT_EQ(kov::Run.ErrorCode, 684);
  EXPECT_EQ(kov::Run.MessageParams[1], "S$");
  Tables.Reset();
}

// A string condition on a variable no equation sets: the Check command
// names the variable (a check that stopped without a word would hide it), and
// so does Solve; the check compile that another command runs before it shows
// something (Variable Information, the Formatted Equations window) stops
// without a message box of its own.
TEST_F(DirectiveStateTest, AnUnsetStringConditionStopsTheQuietCheckSilently) {
  const char* text = "$IF s$ = 'water'\nx = 1\n$ELSE\nx = 2\n$ENDIF\ny = 3\n";
  for (const bool checkCommand : {true, false}) {
    const TBatchResult r = SolveEquationsText(text, checkCommand);
    EXPECT_EQ(r.MessageNumber, 684) << (checkCommand ? "Check" : "Solve") << ": " << r.ErrorOutput;
  }
  LoadEquationsText(text);
  HeadlessUI().Shown.clear();
  HeadlessUI().RunLog.clear();
  CheckEquations(true);
  EXPECT_EQ(kov::Run.ErrorCode, 58);
  EXPECT_TRUE(HeadlessUI().Shown.empty()) << HeadlessUI().Shown.front();
  EXPECT_TRUE(HeadlessUI().RunLog.empty()) << HeadlessUI().RunLog.front();
  kov::Run.ErrorCode = 0;
  kov::Run.CheckOnly = false;
}

// A string condition holds in either letter case, accented letters too:
// 'WÄSSER' set by an equation and wässer in the condition are one text (the
// comparison upper-cased a to z only, so the branch was the other one).
TEST_F(DirectiveStateTest, AStringConditionIgnoresTheCaseOfAccentedLetters) {
  const struct {
    const char* Text;
    const char* Branch;
  } cases[] = {
      {"s$ = 'W\u00c4SSER'\n$IF s$ = w\u00e4sser\nx = 1\n$ELSE\nx = 2\n$ENDIF\n", "x=1"},
      {"s$ = 'w\u00e4sser'\n$IF s$ = 'W\u00c4SSER'\nx = 1\n$ELSE\nx = 2\n$ENDIF\n", "x=1"},
      {"s$ = 'Wasser'\n$IF s$ = w\u00e4sser\nx = 1\n$ELSE\nx = 2\n$ENDIF\n", "x=2"},
  };
  for (const auto& c : cases) {
    const TBatchResult r = SolveEquationsText(c.Text, false);
    EXPECT_EQ(r.MessageNumber, 0) << r.ErrorOutput;
    EXPECT_NE(r.Output.find(c.Branch), std::string::npos) << c.Text << "\n" << r.Output;
  }
}

// A text compiled again under another unit system takes its property calls
// anew: air as an ideal gas at 300 K and 100 kPa has v = R T / P, 8.3145 *
// 300 / 100 = 24.94 m^3/kmol, or with M = 28.965 kg/kmol 0.8612 m^3/kg. The
// equation of the first compile, taken over unchanged, kept the basis its
// substance was made with (the Solution window said lbmol, the value was per
// lbm).
TEST_F(DirectiveStateTest, AnotherUnitSystemCompilesThePropertyCallsAnew) {
  const std::string body = "T = 300\nP = 100\nv = Volume(Air, T=T, P=P)\n";
  const struct {
    const char* first;
    const char* then;
    double v;
  } cases[] = {
      {"$UnitSystem SI K kPa kJ Mass\n", "$UnitSystem SI K kPa kJ Molar\n", 24.94},
      {"$UnitSystem SI K kPa kJ Molar\n", "$UnitSystem SI K kPa kJ Mass\n", 0.8612},
      {"$UnitSystem SI K kPa kJ Mass\n", "$UnitSystem SI K kPa kJ Mass\n", 0.8612},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "then " + c.then);
    LoadEquationsText(c.first + body);
    for (const char* units : {c.first, c.then}) {
      // Edited in place, as in the equations window: the records of the
      // compile before are there to be taken over.
      EquationEditor().SetText(units + body);
      kov::Run.ErrorCode = 0;
      CompileAndSolve(false, false);
      ASSERT_LE(kov::Run.ErrorCode, 0);
    }
    const int v = FindVarIndex("v");
    ASSERT_GT(v, 0);
    EXPECT_NEAR(static_cast<double>(Workspace.MainProblem->Var(v)->Value), c.v, 2e-3 * c.v);
  }
}

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(DirectiveStateTest, ExportsOverTheRunsOfATable) {
  const kovtest::TTempFolder folder("export_runs");
  const std::string every = (folder / "runs.dat").string();
  const std::string last = (folder / "last.dat").string();
  ASSERT_EQ(SolveEquationsText("x = 7", false).ExitCode, 0);
  // A document read from the folder: the files it writes there are its own.
  Workspace.Document.FileName = (folder / "document.txt").string();
  Tables.FirstRun = 1;
  Tables.LastRun = 5;
  const std::vector<std::string> requests = {"'" + every + "' x:F0", "/F '" + last + "' x:F0"};
  std::ofstream(every) << "old contents\n";
  for (int run = 1; run <= 5; ++run) {
    ExecuteExports(run, requests);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << "run " << run;
    if (run < 5) {
      EXPECT_FALSE(std::filesystem::exists(last)) << "/F waits for the last run";
    }
  }
  // Run 1 writes the file anew, every later run appends its line.
  EXPECT_EQ(ReadText(every), "7\n7\n7\n7\n7\n");
  EXPECT_EQ(ReadText(last), "7\n");
}

TEST_F(DirectiveStateTest, ItemListsAndArrayRanges) {
  EXPECT_EQ(NextItemEnd("a, b", 0), 1u);
  EXPECT_EQ(NextItemEnd("X[1,2] b", 0), 6u) << "a comma inside brackets";
  EXPECT_EQ(NextItemEnd("'my file.txt' x", 0), 13u) << "a blank inside quotes";
  EXPECT_EQ(NextItemEnd("last", 0), 4u);
  EXPECT_EQ(ExpandItem("X[1..3]"), (std::vector<std::string>{"X[1]", "X[2]", "X[3]"}));
  EXPECT_EQ(ExpandItem("Y[1..2,5..6]"),
            (std::vector<std::string>{"Y[1,5]", "Y[1,6]", "Y[2,5]", "Y[2,6]"}))
      << "the first index varies slowest";
  EXPECT_EQ(ExpandItem("Z[2,1..2]"), (std::vector<std::string>{"Z[2,1]", "Z[2,2]"}));
  EXPECT_EQ(ExpandItem("plain"), (std::vector<std::string>{"plain"}));
  struct {
    const char* item;
    int error;
  } bad[] = {{"X[1..2,1..2,1..2,1..2]", 266}, {"X[..3]", 265}, {"X[1..3", 3}, {"X[1..b]", 0}};
  for (const auto& b : bad) {
    kov::Run.ErrorCode = 0;
    ExpandItem(b.item);
    EXPECT_EQ(kov::Run.ErrorCode, b.error) << b.item;
  }
}

}  // namespace
