// The solve driver's helpers, the constrained-equation check, the error
// display, and a whole solve through SolveProblem.
#include <cmath>

#include "core/Messages.h"
#include "compiler/StatementReader.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "solver/EquationError.h"
#include "core/EquationEditor.h"
#include "solver/SolveState.h"
#include "test_solver_fixture.h"

namespace kovtest {
namespace {

// Exercises the solve driver on small hand-built problems and reads the outcome back from global
// state and from a headless window and editor that record what a user would have seen. Whole
// solves follow one order: guesses and limits are applied, the equations are blocked, then
// SolveProblem runs. The display tests skip the solve and hand an error code and text positions
// straight to ShowEquationError. The run flags live in the global Run, so SetUp and TearDown both
// clear them; otherwise a flag set by one test would redirect the next test's messages.
class DriverTest : public SolverFixture {
 protected:
  void SetUp() override {
    SolverFixture::SetUp();
    kov::Run.BatchMode = false;
    kov::Run.MacroPlaying = false;
    kov::Run.DiagramInputCompile = false;
    kov::Run.CurrentTableName.clear();
  }
  // The table run number has to go back to 0 here, since a test that leaves it at 7 would put "Run
  // 7: " before later messages.
  void TearDown() override {
    kov::Run.TableRunNumber = 0;
    kov::Run.BatchMode = false;
    kov::Run.MacroPlaying = false;
    kov::Run.DiagramInputCompile = false;
    SolverFixture::TearDown();
  }
};

TEST_F(DriverTest, GuessOutsideLimitsIsWarning52AndMovesTheGuess) {
  kov::Settings.Preferences.DisplayWarningsPref = 1;
  Var("x", 0, true, 5, 0, 1);
  V("x")->Format = kov::TDisplayFormat{3, 3};
  // The guess 5 lies above the upper limit 1, so it is moved to 1. This is only a warning:
  // ErrorCode stays 0, and parameters 1 to 4 carry the name, the rejected guess and the two
  // limits.
  kov::ApplyGuessAndLimits(Index("x"), true);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(V("x")->Guess, 1);
  EXPECT_EQ(V("x")->Value, 5);  // the value took the guess before it was corrected
  EXPECT_EQ(kov::Run.MessageParams[1], "x");
  EXPECT_EQ(kov::Run.MessageParams[2], kov::FormatNumber(5, V("x")->Format));
  EXPECT_EQ(kov::Run.MessageParams[3], kov::FormatNumber(0, V("x")->Format));
  EXPECT_EQ(kov::Run.MessageParams[4], kov::FormatNumber(1, V("x")->Format));
  EXPECT_FALSE(kov::Warnings.WarningLines.empty());
}

TEST_F(DriverTest, LimitsAndGuessGivenByOtherVariables) {
  Var("w", kov::UnsetMark, false);
  Var("g", 7, false);
  Var("x", 0, true, 1, -3, 50);
  // Links are variable indexes, and 0 means no link. A linked variable that still holds UnsetMark
  // must not overwrite the limit, so Lower keeps its -3.
  V("x")->LowerLink = static_cast<int16_t>(Index("w"));  // unset: the limit stays
  V("x")->GuessLink = static_cast<int16_t>(Index("g"));
  kov::ApplyGuessAndLimits(Index("x"), false);
  EXPECT_EQ(V("x")->Lower, -3);
  EXPECT_EQ(V("x")->Guess, 7);
  EXPECT_EQ(V("x")->Value, 7);
  // Lower above upper without links: error 225.
  V("x")->LowerLink = 0;
  // 60 is above the upper limit of 50 given when x was created.
  V("x")->Lower = 60;
  kov::ApplyGuessAndLimits(Index("x"), false);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgBoundsEqual);
}

TEST_F(DriverTest, ModuleVariableNames) {
  // The stored name holds only the Module's problem number, so a record with that number must
  // exist for the text PUMP to be found.
  auto* module = kov::NewProblemRec();
  module->Model.Name = "PUMP";
  // The copy of x made for the third call of Module PUMP.
  const int n = Var("@" + std::to_string(module->Model.ProblemNumber) + "\\3.x", 0);
  // A message names it as the user wrote it, in its Module.
  EXPECT_EQ(kov::ModuleVariableText(n), "x in module PUMP");
  // A name without the "@number\call." prefix comes back unchanged.
  EXPECT_EQ(kov::ModuleVariableText(Var("plain", 0)), "plain");
}

TEST_F(DriverTest, ConstrainedEquationCheck) {
  Var("x", 0, true);
  auto* e = Eq("x 1 =");
  // No solve runs here; the residuals are written by hand because the check reads them from the
  // record. A large relative residual alone is not enough to fail an equation.
  e->Residual = 1e-10L;  // relative residual above tolerance, absolute below tol/1000
  e->RelativeResidual = 1e-3L;
  kov::CheckConstrainedEquations(true);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // Now the absolute residual is large as well, so both conditions fail and the error is set.
  e->Residual = 1e-3L;
  kov::CheckConstrainedEquations(true);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgConstrained);
  EXPECT_TRUE(kov::HeadlessUI().Shown.empty()) << "quiet shows nothing";
  // Not quiet: shown, then the error is cleared.
  kov::Run.ErrorCode = 0;
  kov::CheckConstrainedEquations(false);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(kov::HeadlessUI().Shown.size(), 1u);
}

TEST_F(DriverTest, SolveProblemSolvesAndFreesTheLists) {
  Var("z", 0, true);
  Var("x", 0, true);
  Var("y", 0, true);
  Eq("z x y * =");
  Eq("x 2 ^ y + 11 =");
  Eq("x y 2 ^ + 7 =");
  // The pair has four real roots. These guesses lead to x = 3, y = 2, the only root whose product
  // gives z = 6.
  V("x")->Guess = 2.5L;
  V("y")->Guess = 1.5L;
  kov::ApplyAllGuessesAndLimits();
  kov::BlockEquations(nullptr);
  kov::SolveProblem();
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(V("z")->Value), 6, 1e-4);
  EXPECT_TRUE(P->Work.Incidence.empty());
  EXPECT_EQ(kov::Workspace.CurrentProblem, kov::Workspace.MainProblem);
}

// A Module solved inside the evaluation of a caller's equation: the nested
// solve must leave the caller's block solve (its step vector and element
// lists) intact.
kov::TProblemRec* NestedModule = nullptr;
// The scope object makes the Module current and puts the caller's problem back when the function
// returns. The Module is blocked again at every call, before its solve. Variables count from 1, so
// the pushed value is that of "a".
void SolveModuleAndPush(kov::TEvaluation& ev, int32_t) {
  const kov::TCurrentProblemScope inModule(NestedModule);
  kov::BlockEquations(NestedModule);
  kov::SolveProblem();
  ev.Push(NestedModule->Model.Variables[1]->Value);
}

TEST_F(DriverTest, NestedModuleSolveLeavesTheCallerIntact) {
  kov::TProblemRec* main = P;
  NestedModule = kov::NewProblemRec();
  NestedModule->Model.Name = "TWICE";
  NestedModule->Model.Active = 1;
  kov::EnsureIncidenceArrays(NestedModule, 4);
  // Var and Eq build into whatever P points to, so P is switched while the Module is filled.
  // Finish one problem before starting the other: Eq links to the last equation made, and the name
  // table is shared, so a name used in both would lose its first index.
  P = NestedModule;
  Var("a", 1, true, 1);
  Eq("a 2 ^ 4 =");  // a = 2 from guess 1
  P = main;
  const kov::TCurrentProblemScope inMain(main);
  Var("x", 0, true, 0);
  Var("y", 0, true, 0);
  Eq("x y + 3 =");
  // "#253" puts a raw code word into the program, and the handler pushes the Module's 2 for it.
  // With x + y = 3 this leaves 3y = 2.
  Eq("x y #253 * - 1 =");  // x - 2y = 1 -> y = 2/3, x = 7/3
  kov::SetCodeHandler(kov::fwModuleCall, &SolveModuleAndPush);
  kov::ApplyAllGuessesAndLimits();
  kov::BlockEquations(main);
  kov::SolveProblem();
  // The handler outlives the test, so it is removed before the ASSERT, which would leave the
  // function on failure and skip the removal.
  kov::SetCodeHandler(kov::fwModuleCall, nullptr);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(kov::Workspace.CurrentProblem, main);
  EXPECT_NEAR(static_cast<double>(V("x")->Value), 7.0 / 3, 1e-6);
  EXPECT_NEAR(static_cast<double>(V("y")->Value), 2.0 / 3, 1e-6);
  EXPECT_NEAR(static_cast<double>(NestedModule->Model.Variables[1]->Value), 2, 1e-6);
}

TEST_F(DriverTest, TooManyUnknownsIsError26) {
  // Only the count is raised and no unknowns exist behind it, so the limit has to be checked
  // before the lists are used.
  P->Work.UnknownCount = 12001;
  kov::SolveProblem();
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgTooManyEquations);
  P->Work.UnknownCount = 0;
}

// ---- the equation error display ----

TEST_F(DriverTest, ErrorDuringTableRunIsPrefixedAndSelected) {
  kov::HeadlessEditor().SetText("a=1\r\nx^2=-4\r\n");
  kov::Run.TableRunNumber = 7;
  kov::Run.CurrentTableName = "Table 1";
  kov::Run.MessageParams[1] = "x";
  // "a=1" with its line end takes 5 characters, so 5 is the start of "x^2=-4" and 11 its end. The
  // selection is therefore 11 - 5 = 6 long.
  kov::ShowEquationError(23, 5, 11, 2);
  ASSERT_EQ(kov::HeadlessUI().Shown.size(), 1u);
  EXPECT_EQ(kov::HeadlessUI().Shown[0], "Table 1, Run 7: " + kov::MessageText(23));
  EXPECT_EQ(kov::HeadlessEditor().SelStart(), 5);
  EXPECT_EQ(kov::HeadlessEditor().SelLength(), 6);
  kov::Run.CurrentTableName.clear();
  kov::ShowEquationError(23, 5, 11, 2);
  EXPECT_EQ(kov::HeadlessUI().Shown[1].rfind("Run 7: ", 0), 0u);
}

TEST_F(DriverTest, DiagramInputErrors) {
  kov::Run.DiagramInputCompile = true;
  kov::Run.ErrorText = "typed text";
  // Code 100 shows ErrorText as it stands; code 9 below shows its own message text behind a
  // prefix.
  kov::ShowEquationError(100, 0, 3, 1);
  ASSERT_EQ(kov::HeadlessUI().Shown.size(), 1u);
  EXPECT_EQ(kov::HeadlessUI().Shown[0], "typed text");
  // Emptied first, so that a length of 0 afterwards tells of the second call alone.
  kov::HeadlessEditor().SetSelection(0, 0);
  kov::ShowEquationError(9, 0, 3, 1);
  EXPECT_EQ(kov::HeadlessUI().Shown[1], "Diagram input error: " + kov::MessageText(9));
  EXPECT_EQ(kov::HeadlessEditor().SelLength(), 0) << "a diagram input selects nothing";
}

TEST_F(DriverTest, CancelIsSilentAndBatchGoesToTheLog) {
  // Both signs of 58 count as a cancel and leave neither a message nor a log line.
  kov::ShowEquationError(58, 0, 0, 0);
  kov::ShowEquationError(-58, 0, 0, 0);
  EXPECT_TRUE(kov::HeadlessUI().Shown.empty());
  EXPECT_TRUE(kov::HeadlessUI().RunLog.empty());
  // The macro flag is enough to send the message to the log; BatchMode is still false.
  kov::Run.MacroPlaying = true;
  kov::ShowEquationError(21, 0, 0, 0);
  EXPECT_TRUE(kov::HeadlessUI().Shown.empty());
  ASSERT_EQ(kov::HeadlessUI().RunLog.size(), 1u);
  EXPECT_EQ(kov::HeadlessUI().RunLog[0], kov::MessageText(21));
}

TEST_F(DriverTest, WarningIsInformationWithoutBeepAtTheWarningEquation) {
  kov::Settings.Preferences.DisplayWarningsPref = 1;
  auto* e = Detached("1 1 =");
  e->StartPos = 4;
  e->EndPos = 9;
  e->LineNumber = 2;
  kov::Solving.WarningEquation = e;
  kov::Run.ErrorText = "a warning";
  kov::HeadlessEditor().SetText("a=1\r\nb=2\r\n");
  const int beeps = kov::HeadlessUI().BeepCount;
  // The positions passed are all 0, so the selection start of 4 can only come from
  // WarningEquation.
  kov::ShowEquationError(900, 0, 0, 0);
  ASSERT_EQ(kov::HeadlessUI().Shown.size(), 1u);
  EXPECT_EQ(kov::HeadlessUI().BeepCount, beeps);
  EXPECT_EQ(kov::HeadlessEditor().SelStart(), 4);
  // With warnings off nothing is shown.
  kov::Settings.Preferences.DisplayWarningsPref = 0;
  // The count stays at 1, the message from the first call.
  kov::ShowEquationError(900, 0, 0, 0);
  EXPECT_EQ(kov::HeadlessUI().Shown.size(), 1u);
}

}  // namespace
}  // namespace kovtest
