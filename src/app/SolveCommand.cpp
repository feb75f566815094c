#include "app/SolveCommand.h"
#include "core/MessageTally.h"

#include <utility>

#include "analysis/MinMax.h"
#include "app/CommandState.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/DataExchange.h"
#include "compiler/EquationRecords.h"
#include "core/CheckedMath.h"
#include "core/CompileStats.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "app/Workspace.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "solver/OutsideCalls.h"
#include "solver/SolveState.h"
#include "solver/SpecialFns.h"
#include "solver/Blocking.h"
#include "solver/EquationError.h"
#include "solver/Integration.h"
#include "solver/SingleEquation.h"
#include "solver/SolveDriver.h"
#include "tables/ArraysTable.h"
#include "tables/TraceTable.h"

namespace kov {

void ShowSolveError() {
  TEquationRec* e =
      Workspace.CurrentProblem ? Workspace.CurrentProblem->Model.ProblemEquation : nullptr;
  ShowStatementError(Run.ErrorCode, e);
}

namespace {

// Offers the residuals window for a block that failed with error 19 or 57.
void OfferResiduals() {
  const int code = Run.ErrorCode;
  std::string text = MessageText(code);
  if (Run.DistributableMode) {
    const size_t cut = text.find("The Residuals");
    if (cut != std::string::npos) text.resize(cut);
    Run.PendingHelpContext = 0;
    DisplayMessage(text, 0, true);
  } else {
    Run.ErrorCode = 0;
    if (DisplayMessage(text, 3, true) == mrYes) Services().ShowResidualsWindow();
  }
  Compilation.RecompileNeeded = false;
  Run.ErrorCode = msgCancelledByUser;
  Run.LastOfferedError = code;
}

void Tail(bool minMax) {
  const int32_t saved = Run.ErrorCode;
  Run.ErrorCode = 0;
  if (!Run.AnimationRunning) ExecuteSaveLookups(0);
  if (Run.ErrorCode == 0 && Warnings.WarningsPending && Warnings.DisplayWarnings)
    Warnings.DisplayWarnings = Services().OfferWarnings();
  if (Run.ErrorCode == 0 && saved <= 0 && !Compilation.ExportList.empty())
    ExecuteExports(0, Compilation.ExportList);
  if (!Run.AnimationRunning) {
    if ((Workspace.MinMaxDegreesOfFreedom == 0 && !minMax) ||
        (Workspace.MinMaxDegreesOfFreedom > 0 && minMax)) {
      // Values of a failed solve are guesses and last iterates: the window
      // holds them (marked) but does not come up with them as a result.
      const bool show = Run.ErrorCode == 0 && saved <= 0;
      BuildArraysTable(show);
      Services().BuildArraysTable(show);
    }
  }
  if (Run.ErrorCode > 0) {
    const std::string text =
        Run.ErrorCode == msgTextInErrorText ? Run.ErrorText : MessageText(Run.ErrorCode);
    // The command's result says so too: a file that was not written is no success.
    Commands.Outcome.AfterSolveError = Run.ErrorCode;
    Commands.Outcome.AfterSolveMessage = text;
    DisplayMessage(text, 0, true);
  }
  Run.ErrorCode = saved;
}

}  // namespace

void RunSolve() {
  TProblemRec* m = Workspace.MainProblem;
  if (!m) return;
  Run.LastOfferedError = 0;
  ClearRandomValues();
  // A user's routine may read files that changed since the last Solve.
  ClearOutsideCallMemos();
  Run.PendingHelpContext = 0;
  Services().SetBusyCursor(true);
  Solving.SolveStartTime = UI().TickCount();
  // Integration variables are not unknowns.
  {
    int32_t count = 0;
    const TCurrentProblemScope inMain(m);
    AssignIntegrationSlots(m, count);
    for (int32_t k = 1; k <= count; ++k)
      RemoveFromFirstUseList(m->Model.Integrations[static_cast<size_t>(k)].Variable);
  }
  // Degrees of freedom.
  Workspace.MinMaxDegreesOfFreedom = m->Work.UnknownCount - m->Model.EquationsToSolve;
  Workspace.SolutionAvailable = false;
  const bool minMax = Run.MinMaxRunning && !Run.UncertaintyMode;
  if (Workspace.MinMaxDegreesOfFreedom != 0 && !minMax) {
    // Not square: the counts are offered with the Debug window.
    const TCurrentProblemScope inMain(m);
    Run.TableRunNumber = 0;
    SolveSingleEquations(true);
    if (Run.ErrorCode > 0) {
      ShowSolveError();
    } else {
      const std::string text = CompileStatsText(m, 0);
      if (Run.BatchMode) {
        Run.ErrorCode = msgTextInErrorText;
        Run.ErrorText = text;
        Run.LastOfferedError = msgEquationCountMismatch;
      } else {
        if (DisplayMessage(text + MessageText(msgEquationCountMismatch), 3, true) == mrYes) {
          Services().CloseFormattedWindow();
          Run.ErrorCode = 0;
          try {
            BlockEquations(nullptr);
          } catch (...) {
          }
          Workspace.ResidualsAvailable = true;
          Workspace.DebugProblem = m;
          Services().ShowDebugWindow(0, m);
        } else {
          Services().CloseFormattedWindow();
          ClearSolution(1);
          Run.ErrorCode = msgCancelledByUser;
          Run.LastOfferedError = msgEquationCountMismatch;
        }
      }
    }
    Tail(minMax);
    Services().SetBusyCursor(false);
    return;
  }
  // Square, or a Min/Max run.
  Run.StopRequested = false;
  m->Work.BlockCount = 0;
  // The single-equation pass blocks the equations first. When it solves none
  // of them and the main program is the only problem, that decomposition
  // still holds for the solve and is not made again.
  const int32_t toSolveBeforeSinglePass = m->Model.EquationsToSolve;
  bool blockedBySinglePass = false;
  if (Run.ErrorCode <= 0) {
    Run.TableRunNumber = 0;
    if ((Run.UncertaintyMode || Run.UncertaintyTableMode) &&
        !(Compilation.DoLastPresent && !Compilation.DoLastPass)) {
      Services().SetBusyCursor(false);
      return;  // the uncertainty propagation solves by itself
    }
    SolveSingleEquations(true);
    blockedBySinglePass = Run.ErrorCode <= 0 && m->Model.EquationsToSolve == toSolveBeforeSinglePass &&
                          Workspace.ProblemList.size() == 1;
    Workspace.IterationValuesAvailable = true;
  }
  if (Run.ErrorCode <= 0 && !Run.StopRequested) {
    if (minMax && (!Compilation.DoLastPresent || Compilation.DoLastPass)) {
      Workspace.SolutionAvailable = true;
      Workspace.IterationValuesAvailable = true;
      Run.TableRunNumber = 0;
      if (!CheckMinMaxDOF(false)) return;
      if (Run.DistributableMode || Run.QuietCalculation) {
        DoMinMax();
      } else if (Services().ShowMinMaxDialog()) {
        ApplyAllGuessesAndLimits();
        DoMinMax();
      } else {
        Workspace.SolutionAvailable = false;
        Workspace.IterationValuesAvailable = false;
        return;
      }
    } else {
      Solving.SolveEndTime = UI().TickCount();
      if (m->Model.EquationsToSolve <= 0) {
        Workspace.SolutionAvailable = true;
      } else {
        ApplyAllGuessesAndLimits();
        if (Run.ErrorCode <= 0 && !blockedBySinglePass) BlockEquations(nullptr);
        if (Run.ErrorCode > 0) {
          Services().SetBusyCursor(false);
          return;  // shown by the block decomposition
        }
        Run.TableRunNumber = 0;
        SolveProblem();
        Commands.Outcome.Iterations = m->Work.Iteration;
        if (Run.ErrorCode > 0) Commands.Outcome.FailingBlock = m->Work.CurrentBlock;
      }
    }
    if (Run.ErrorCode == msgIterationLimit || Run.ErrorCode == msgBlockInconsistent)
      OfferResiduals();
  } else if (Run.StopRequested && Run.ErrorCode <= 0) {
    Run.ErrorCode = msgCancelledByUser;
  }
  // Equations held off their solution by limits.
  if (Run.ErrorCode <= 0) CheckConstrainedEquations(false);
  if (Run.ErrorCode > 0 && Run.ErrorCode != msgCancelledByUser) ShowSolveError();
  Tail(minMax);
  Services().SetBusyCursor(false);
}

namespace {

constexpr const char* NothingToSolveText =
    "There is nothing to solve: the equations text holds no equations, no variables and no "
    "Functions, Procedures or Modules.";

// True when the pass left the main program without equations and variables
// and defined no routine or Module of its own.
bool NothingToSolve() {
  const TProblemRec* m = Workspace.MainProblem;
  if (!m || m->Model.VariableCount != 0 || m->Model.EquationList) return false;
  for (const TProblemRec* p : Workspace.ProblemList)
    if (p && p != m && !p->Model.Library) return false;
  for (int32_t n = 1; n <= Workspace.RoutineCount; ++n) {
    const TRoutineRec* r = Workspace.RoutineTable[static_cast<size_t>(n)].get();
    if (r && !r->LibraryRoutine) return false;
  }
  return true;
}

}  // namespace

TSolveResult RunSolveCommand(bool checkOnly) {
  Commands.Outcome = TSolveResult();
  ForgetReportedMessage();
  // What an earlier command offered is not this one's error: a Check goes
  // straight to the compiler, past the Solve's own reset.
  Run.LastOfferedError = 0;
  Run.ErrorCode = 0;
  Run.ErrorText.clear();
  Run.StopRequested = false;
  // A Solve or Check is no table run, whatever the last Solve Table left.
  Run.TableRunNumber = 0;
  Run.CurrentTableName.clear();
  Run.Calculating = true;
  Run.CheckOnly = checkOnly;
  Compilation.CompileOnly = false;
  if (checkOnly)
    CompileAndSolve(true, false);
  else
    CompileAndSolve(false, true);
  Run.Calculating = false;
  Run.CheckOnly = false;

  TSolveResult result = std::move(Commands.Outcome);
  Commands.Outcome = TSolveResult();
  // The iteration history of traced variables becomes the lookup table
  // "TRACE", whatever became of the Solve; the buffers are spent.
  if (!checkOnly && Workspace.TraceCount > 0) {
    result.TraceTableBuilt = BuildTraceTable();
    ClearTrace();
  }
  const bool countsOnly =
      checkOnly && Run.ErrorCode == msgTextInErrorText && Compilation.CountsTextInErrorText;
  // A Module whose equations and variables do not match was offered with its
  // counts and the Debug window: a Check shows those counts as its result.
  if (checkOnly && Run.ErrorCode <= 0 && Run.LastOfferedError == msgModuleEquationCount) {
    std::string counts = LastReportedMessage();
    const std::string offer = MessageText(msgEquationCountMismatch);
    if (!offer.empty() && counts.size() >= offer.size() &&
        counts.compare(counts.size() - offer.size(), offer.size(), offer) == 0)
      counts.resize(counts.size() - offer.size());
    result.Status = TSolveStatus::Checked;
    result.CountsText = TrimRightText(counts);
    if (Run.BatchMode) WithdrawReportedError();
    return result;
  }
  // A text that defines nothing at all (empty, blank, only comments or NUL
  // bytes) has nothing to solve: say so, instead of showing a solution of
  // nothing or counts of one equation and one variable.
  if ((Run.ErrorCode <= 0 || countsOnly) && NothingToSolve()) {
    Run.ErrorCode = 0;
    result.CountsText = NothingToSolveText;
    DisplayMessage(result.CountsText, 1, false);
    result.Status = checkOnly ? TSolveStatus::Checked : TSolveStatus::Solved;
    return result;
  }
  if (countsOnly) {
    result.Status = TSolveStatus::Checked;
    result.CountsText = Run.ErrorText;
    return result;
  }
  if (Run.ErrorCode <= 0 && (checkOnly || Workspace.SolutionAvailable)) {
    result.Status = checkOnly ? TSolveStatus::Checked : TSolveStatus::Solved;
    result.FailingBlock = 0;
    return result;
  }
  // A failure offered to the user and then turned into 58 (or, in batch
  // work, the degrees of freedom left in ErrorText) is reported by the
  // number of what was offered; a pass that ended without a solution and
  // without an error was cancelled.
  int number = Run.ErrorCode;
  if (Run.ErrorCode == msgCancelledByUser && Run.LastOfferedError != 0)
    number = Run.LastOfferedError;
  if (Run.ErrorCode == msgTextInErrorText && Run.LastOfferedError == msgEquationCountMismatch)
    number = msgEquationCountMismatch;
  // Equations left off their solution by limits were reported, and the
  // solution withheld: that is the outcome, not a cancelled calculation.
  if (number <= 0 && Run.LastOfferedError == msgConstrained) number = msgConstrained;
  if (number <= 0) number = msgCancelledByUser;
  result.Status = number == msgCancelledByUser ? TSolveStatus::Cancelled : TSolveStatus::Failed;
  result.MessageNumber = number;
  if (number == msgEquationCountMismatch && Run.ErrorCode == msgTextInErrorText) {
    result.MessageText = Run.ErrorText;
  } else {
    result.MessageText = LastReportedMessage();
    // 100 and 900 carry their text in ErrorText (900 is not shown when
    // warnings are off, so nothing was reported).
    if (result.MessageText.empty())
      result.MessageText = Run.ErrorCode == msgTextInErrorText ||
                                   Run.ErrorCode == msgInformationInErrorText
                               ? Run.ErrorText
                               : MessageText(number);
  }
  if (result.Status != TSolveStatus::Failed) result.FailingBlock = 0;
  return result;
}

}  // namespace kov
