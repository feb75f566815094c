// ResetEngineState after a real solve: everything a document left behind in
// the state objects (problems, routines, cached records, string values,
// warnings, run flags, changed settings, loaded lists) is gone, and the
// engine solves the same text to the same values again.
#include <gtest/gtest.h>

#include <string>

#include "app/BatchSolve.h"
#include "app/CommandState.h"
#include "compiler/CompileState.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "solver/SolveState.h"
#include "units/UnitTables.h"

using namespace kov;

namespace {

// A Function, a Module with its call, a string value and a units warning-free
// solve: y = f(3) = 2*3 = 6, and the Module gives c = a + 1 = 2.
const char* const Text =
    "FUNCTION f(x)\r\n  f := 2*x\r\nEND\r\n"
    "MODULE m(a : b)\r\n  b = a + 1\r\nEND\r\n"
    "CALL m(1 : c)\r\n"
    "y = f(3)\r\n"
    "s$ = 'some text'\r\n";

TEST(EngineState, ResetAfterASolveStartsAfresh) {
  const TBatchResult first = kovtest::SolveFresh(Text);
  ASSERT_EQ(first.ExitCode, 0) << first.ErrorOutput;
  auto values = kovtest::NumericValues(first.Output);
  EXPECT_EQ(values["y"], 6);
  EXPECT_EQ(values["c"], 2);
  // What the document left behind, and what a command might leave set.
  ASSERT_GE(Workspace.RoutineCount, 1);
  ASSERT_GE(Workspace.ProblemList.size(), 2u) << "the main program and the Module";
  ASSERT_GT(Workspace.StringConstants.Count(), 1);
  kov::Run.ErrorCode = 47;
  kov::Run.MessageParams[1] = "left over";
  kov::Run.StopRequested = true;
  Warnings.WarningLines.push_back("a warning");
  Warnings.WarningsPending = true;
  Settings.DecimalSeparator = ',';
  Settings.StopCriteria.MaxIterations = 3;
  Compilation.RecompileNeeded = true;
  Solving.RoutineNesting = 2;

  ResetEngineState();

  // A fresh workspace: the main program alone, no routines, no values.
  ASSERT_EQ(Workspace.ProblemList.size(), 1u);
  EXPECT_EQ(Workspace.MainProblem, Workspace.ProblemList[0]);
  EXPECT_EQ(Workspace.CurrentProblem, Workspace.MainProblem);
  EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, 0);
  EXPECT_EQ(Workspace.RoutineCount, 0);
  for (const auto& r : Workspace.RoutineTable) EXPECT_EQ(r, nullptr);
  EXPECT_EQ(Workspace.StringConstants.Count(), 1) << "only the placeholder";
  EXPECT_FALSE(Workspace.SolutionAvailable);
  // Nothing cached or pending in the compilation, nothing running.
  EXPECT_EQ(Compilation.CompiledEquationCache, nullptr);
  EXPECT_TRUE(Compilation.PendingCallRecords.empty());
  EXPECT_FALSE(Compilation.RecompileNeeded);
  EXPECT_EQ(Solving.RoutineNesting, 0);
  EXPECT_TRUE(Solving.TracebackList.empty());
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(kov::Run.MessageParams[1], "");
  EXPECT_FALSE(kov::Run.StopRequested);
  EXPECT_FALSE(kov::Run.BatchMode) << "set by the batch entry, not a start-up value";
  EXPECT_TRUE(Warnings.WarningLines.empty());
  EXPECT_FALSE(Warnings.WarningsPending);
  // Factory settings (the stop criteria of the settings dialog's defaults:
  // 250 iterations, residuals to 1E-6, an hour).
  EXPECT_EQ(Settings.DecimalSeparator, '.');
  EXPECT_EQ(Settings.ListSeparator, ',');
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 250);
  EXPECT_EQ(Settings.StopCriteria.ResidualTolerance, 1E-6L);
  EXPECT_EQ(Settings.StopCriteria.TimeLimit, 3600);
  // The lists and tables are read again when they are next needed.
  EXPECT_EQ(UnitTables.UnitsList, nullptr);
  EXPECT_TRUE(UnitTables.ConstantList.empty());
  EXPECT_FALSE(Program.FunctionTableReady);
  EXPECT_FALSE(Commands.BatchStarted);

  const TBatchResult again = kovtest::SolveFresh(Text);
  ASSERT_EQ(again.ExitCode, 0) << again.ErrorOutput;
  EXPECT_EQ(again.Output, first.Output);
}

}  // namespace
