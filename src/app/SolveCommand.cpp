#include "app/SolveCommand.h"

#include <utility>

#include "compiler/Compile.h"
#include "compiler/EquationRecords.h"
#include "core/CheckedMath.h"
#include "core/CompileStats.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "app/Workspace.h"
#include "core/Services.h"
#include "core/UserInterface.h"
#include "solver/SpecialFns.h"
#include "solver/Blocking.h"
#include "solver/EquationError.h"
#include "solver/SingleEquation.h"
#include "solver/SolveDriver.h"

namespace kov {

uint32_t SolveEndTime = 0;
bool DisplayWarnings = true;

void ShowSolveError() {
  TEquationRec* e = CurrentProblem ? CurrentProblem->Model.ProblemEquation : nullptr;
  if (e)
    ShowEquationError(ErrorCode, e->StartPos, e->EndPos + 1, e->LineNumber);
  else
    ShowEquationError(ErrorCode, 0, 0, 0);
}

namespace {

// The outcome of the command in progress: RunSolve notes what the block
// solve came to, RunSolveCommand the rest once the pass is over.
TSolveResult Outcome;

// Offers the residuals window for a block that failed with error 19 or 57.
void OfferResiduals() {
  const int code = ErrorCode;
  std::string text = MessageText(code);
  if (DistributableMode) {
    const size_t cut = text.find("The Residuals");
    if (cut != std::string::npos) text.resize(cut);
    PendingHelpContext = 0;
    DisplayMessage(text, 0, true);
  } else {
    ErrorCode = 0;
    if (DisplayMessage(text, 3, true) == mrYes) Services().ShowResidualsWindow();
  }
  RecompileNeeded = false;
  ErrorCode = msgCancelledByUser;
  LastOfferedError = code;
}

void Tail(bool minMax) {
  const int32_t saved = ErrorCode;
  ErrorCode = 0;
  if (!AnimationRunning) Services().ExecuteSaveLookups(0);
  if (ErrorCode == 0 && WarningsPending && DisplayWarnings)
    DisplayWarnings = Services().OfferWarnings();
  if (ErrorCode == 0 && saved <= 0) Services().ExecuteExports(0);
  if (!AnimationRunning) {
    if ((MinMaxDegreesOfFreedom == 0 && !minMax) || (MinMaxDegreesOfFreedom > 0 && minMax)) {
      Services().BuildArraysTable(ErrorCode == 0);
      if (saved != 0) Services().HideArraysTable();
    }
  }
  if (ErrorCode > 0)
    DisplayMessage(ErrorCode == msgTextInErrorText ? ErrorText : MessageText(ErrorCode), 0, true);
  ErrorCode = saved;
}

}  // namespace

void RunSolve() {
  TProblemRec* m = MainProblem;
  if (!m) return;
  LastOfferedError = 0;
  ClearRandomValues();
  PendingHelpContext = 0;
  Services().SetBusyCursor(true);
  SolveStartTime = UI().TickCount();
  // Integration variables are not unknowns.
  Services().AssignIntegrationSlots(m);
  // Degrees of freedom.
  MinMaxDegreesOfFreedom = m->Work.UnknownCount - m->Model.EquationsToSolve;
  SolutionAvailable = false;
  const bool minMax = MinMaxRunning && !UncertaintyMode;
  if (MinMaxDegreesOfFreedom != 0 && !minMax) {
    // Not square: the counts are offered with the Debug window.
    CurrentProblem = m;
    TableRunNumber = 0;
    SolveSingleEquations(true);
    if (ErrorCode > 0) {
      ShowSolveError();
    } else {
      const std::string text = CompileStatsText(m, 0);
      if (BatchMode) {
        ErrorCode = msgTextInErrorText;
        ErrorText = text;
        LastOfferedError = msgEquationCountMismatch;
      } else {
        if (AnimationRunning) Services().StopDiagramAnimationTimer();
        if (DisplayMessage(text + MessageText(msgEquationCountMismatch), 3, true) == mrYes) {
          Services().CloseFormattedWindow();
          ErrorCode = 0;
          try {
            BlockEquations(nullptr);
          } catch (...) {
          }
          ResidualsAvailable = true;
          DebugProblem = m;
          Services().ShowDebugWindow(0, m);
        } else {
          Services().CloseFormattedWindow();
          ClearSolution(1);
          ErrorCode = msgCancelledByUser;
          LastOfferedError = msgEquationCountMismatch;
        }
      }
    }
    Tail(minMax);
    Services().SetBusyCursor(false);
    return;
  }
  // Square, or a Min/Max run.
  StopRequested = false;
  m->Work.BlockCount = 0;
  if (ErrorCode <= 0) {
    TableRunNumber = 0;
    if ((UncertaintyMode || UncertaintyTableMode) && !(DoLastPresent && !DoLastPass)) {
      Services().SetBusyCursor(false);
      return;  // the uncertainty propagation solves by itself
    }
    SolveSingleEquations(true);
    IterationValuesAvailable = true;
  }
  if (ErrorCode <= 0 && !StopRequested) {
    if (minMax && (!DoLastPresent || DoLastPass)) {
      SolutionAvailable = true;
      IterationValuesAvailable = true;
      TableRunNumber = 0;
      if (!Services().CheckMinMaxDOF(false)) return;
      if (DistributableMode || QuietCalculation) {
        Services().DoMinMax();
      } else if (Services().ShowMinMaxDialog()) {
        ApplyAllGuessesAndLimits();
        Services().DoMinMax();
      } else {
        SolutionAvailable = false;
        IterationValuesAvailable = false;
        return;
      }
    } else {
      SolveEndTime = UI().TickCount();
      if (m->Model.EquationsToSolve <= 0) {
        SolutionAvailable = true;
      } else {
        ApplyAllGuessesAndLimits();
        if (ErrorCode <= 0) BlockEquations(nullptr);
        if (ErrorCode > 0) {
          Services().SetBusyCursor(false);
          return;  // shown by the block decomposition
        }
        TableRunNumber = 0;
        SolveProblem();
        Outcome.Iterations = m->Work.Iteration;
        if (ErrorCode > 0) Outcome.FailingBlock = m->Work.CurrentBlock;
      }
    }
    if (ErrorCode == msgIterationLimit || ErrorCode == msgBlockInconsistent) OfferResiduals();
  } else if (StopRequested && ErrorCode <= 0) {
    ErrorCode = msgCancelledByUser;
  }
  // Equations held off their solution by limits.
  if (ErrorCode <= 0) CheckConstrainedEquations(false);
  if (ErrorCode > 0 && ErrorCode != msgCancelledByUser) ShowSolveError();
  Tail(minMax);
  Services().SetBusyCursor(false);
}

TSolveResult RunSolveCommand(bool checkOnly) {
  Outcome = TSolveResult();
  ForgetReportedMessage();
  ErrorCode = 0;
  ErrorText.clear();
  StopRequested = false;
  Calculating = true;
  CheckOnly = checkOnly;
  CompileOnly = false;
  if (checkOnly)
    CompileAndSolve(true, false);
  else
    CompileAndSolve(false, true);
  Calculating = false;
  CheckOnly = false;

  TSolveResult result = std::move(Outcome);
  Outcome = TSolveResult();
  if (checkOnly && ErrorCode == msgTextInErrorText && CountsTextInErrorText) {
    result.Status = TSolveStatus::Checked;
    result.CountsText = ErrorText;
    return result;
  }
  if (ErrorCode <= 0 && (checkOnly || SolutionAvailable)) {
    result.Status = checkOnly ? TSolveStatus::Checked : TSolveStatus::Solved;
    result.FailingBlock = 0;
    return result;
  }
  // A failure offered to the user and then turned into 58 (or, in batch
  // work, the degrees of freedom left in ErrorText) is reported by the
  // number of what was offered; a pass that ended without a solution and
  // without an error was cancelled.
  int number = ErrorCode;
  if (ErrorCode == msgCancelledByUser && LastOfferedError != 0) number = LastOfferedError;
  if (ErrorCode == msgTextInErrorText && LastOfferedError == msgEquationCountMismatch) number = msgEquationCountMismatch;
  if (number <= 0) number = msgCancelledByUser;
  result.Status = number == msgCancelledByUser ? TSolveStatus::Cancelled : TSolveStatus::Failed;
  result.MessageNumber = number;
  if (number == msgEquationCountMismatch && ErrorCode == msgTextInErrorText) {
    result.MessageText = ErrorText;
  } else {
    result.MessageText = LastReportedMessage();
    if (result.MessageText.empty())
      result.MessageText = ErrorCode == msgTextInErrorText ? ErrorText : MessageText(number);
  }
  if (result.Status != TSolveStatus::Failed) result.FailingBlock = 0;
  return result;
}

}  // namespace kov
