#include "compiler/SolveCommand.h"

#include "compiler/Compile.h"
#include "compiler/EqnRecs.h"
#include "core/CheckedMath.h"
#include "core/CompileStats.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/ReStart.h"
#include "core/Services.h"
#include "core/UserInterface.h"
#include "solver/Blocking.h"
#include "solver/EqnError.h"
#include "solver/SingleEqn.h"
#include "solver/SolveDriver.h"

namespace kov {

uint32_t SolveStartTime = 0;
uint32_t SolveEndTime = 0;
int32_t MinMaxDegreesOfFreedom = 0;
bool IterationValuesAvailable = false;
bool ResidualsAvailable = false;
bool WarningsPending = false;
bool DisplayWarnings = true;
int32_t LastOfferedError = 0;

void ShowSolveError() {
  TEquationRec* e = CurrentProblem ? CurrentProblem->Model.ProblemEquation : nullptr;
  if (e)
    ShowEquationError(ErrorCode, e->StartPos, e->EndPos + 1, e->LineNumber);
  else
    ShowEquationError(ErrorCode, 0, 0, 0);
}

namespace {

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
  ErrorCode = 58;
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
    DisplayMessage(ErrorCode == 100 ? ErrorText : MessageText(ErrorCode), 0, true);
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
        ErrorCode = 100;
        ErrorText = text;
        LastOfferedError = 47;
      } else {
        if (AnimationRunning) Services().StopDiagramAnimationTimer();
        if (DisplayMessage(text + MessageText(47), 3, true) == mrYes) {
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
          ErrorCode = 58;
          LastOfferedError = 47;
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
      }
    }
    if (ErrorCode == 57 || ErrorCode == 19) OfferResiduals();
  } else if (StopRequested && ErrorCode <= 0) {
    ErrorCode = 58;
  }
  // Equations held off their solution by limits.
  if (ErrorCode <= 0) CheckConstrainedEquations(false);
  if (ErrorCode > 0 && ErrorCode != 58) ShowSolveError();
  Tail(minMax);
  Services().SetBusyCursor(false);
}

}  // namespace kov
