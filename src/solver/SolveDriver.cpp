#include "solver/SolveDriver.h"

#include <cfenv>
#include <cmath>

#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/StateRegistry.h"
#include "core/Warnings.h"
#include "core/CheckedMath.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/Services.h"
#include "core/UserInterface.h"
#include "core/VarNames.h"
#include "core/WorkspaceState.h"
#include "solver/Blocking.h"
#include "solver/Evaluate.h"
#include "solver/Newton.h"
#include "solver/SolveState.h"
#include "solver/SolverHooks.h"
#include "solver/TableFunctions.h"

namespace kov {

namespace {

constexpr int FaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

}  // namespace

TProgressWindow& ProgressWindow() {
  static TProgressWindow w;
  return w;
}
static TStateRegistration progressWindowEntry{StateHooks("ProgressWindow", "solver/SolveDriver.h", slSolver, ProgressWindow())};

void DrawProgress() {
  TProgressWindow& w = ProgressWindow();
  if (w.Draw && (!w.Exists || w.Exists())) w.Draw();
}

void AddSolverWarning(int32_t Message) {
  std::string text;
  GetMessageText(1000, Message, text);
  AddWarning(text, false);
}

namespace {

// The fault flags an evaluation raised become its error, and its result 1.0.
void ReportFaultFlags(int raised, TEquationRec* E, Extended& r) {
  if (!raised || Run.ErrorCode > 0) return;
  // An overflow leaves an infinity whose later use (inf - inf, 0 * inf)
  // raises the invalid flag too; the invalid result, a NaN, raises nothing
  // further. So with both flags the overflow came first.
  if ((raised & FE_OVERFLOW) && !(raised & FE_DIVBYZERO)) Run.ErrorCode = msgOverflowException;
  else if (raised & FE_INVALID) Run.ErrorCode = msgInvalidOperation;
  else if (raised & FE_DIVBYZERO) Run.ErrorCode = msgZeroDivideException;
  else Run.ErrorCode = msgOverflowException;
  if (Workspace.CurrentProblem && E) Workspace.CurrentProblem->Model.ProblemEquation = E;
  r = 1.0L;
}

}  // namespace

Extended EvaluateResidual(TEquationRec* E, int32_t Mode) {
  // The evaluator does not trap: a fault leaves its FE flag. Flags the caller
  // left set are put aside so that a nested evaluation (a Module solved inside
  // an equation) neither inherits nor loses them. Testing is cheap; clearing
  // the x87 flags is not, so it is done only when a flag is actually set.
  const int before = fetestexcept(FaultFlags);
  fexcept_t saved;
  if (before) {
    fegetexceptflag(&saved, FaultFlags);
    feclearexcept(FaultFlags);
  }
  Extended r = EvaluateEquation(E, Mode);
  const int raised = fetestexcept(FaultFlags);
  if (raised) feclearexcept(FaultFlags);
  if (before) fesetexceptflag(&saved, FaultFlags);
  ReportFaultFlags(raised, E, r);
  return r;
}

TResidualSweep::TResidualSweep() : SavedFlags_(fetestexcept(FaultFlags)) {
  if (SavedFlags_) {
    fegetexceptflag(&Saved_, FaultFlags);
    feclearexcept(FaultFlags);
  }
}

TResidualSweep::~TResidualSweep() {
  if (SavedFlags_) fesetexceptflag(&Saved_, FaultFlags);
}

Extended TResidualSweep::Residual(TEquationRec* E) {
  // The flags are clear here: set aside at the start, cleared after a fault.
  if (Count_++ % SweepBreakInterval != 0) Solving.BreakPolledBySweep = true;
  Extended r = EvaluateEquation(E, 0);
  Solving.BreakPolledBySweep = false;
  const int raised = fetestexcept(FaultFlags);
  if (raised) feclearexcept(FaultFlags);
  ReportFaultFlags(raised, E, r);
  return r;
}

bool ClampLinkedValue(int32_t v) {
  TVariableRec* var = Workspace.CurrentProblem ? Workspace.CurrentProblem->Var(v) : nullptr;
  if (!var || var->Value == UnsetMark) return false;
  if (var->Value < var->Lower) var->Value = var->Lower;
  else if (var->Value > var->Upper) var->Value = var->Upper;
  return true;
}

std::string ModuleVariableText(int32_t v) {
  const TVariableRec* var = Workspace.CurrentProblem ? Workspace.CurrentProblem->Var(v) : nullptr;
  if (!var) return std::string();
  // A Module's variable as "name in module MODULE" (core/VarNames), whether
  // its copy in the caller or the Module solved on its own; a variable of a
  // Subprogram solved on its own as "NAME: name".
  if (!var->Name.empty() && var->Name[0] == '@') return VariableMessageName(var->Name);
  if (Workspace.CurrentProblem != Workspace.MainProblem) {
    if (!Workspace.CurrentProblem->Model.IsSubprogram)
      return var->Name.substr(0, MaxNameLength) + " in module " + Workspace.CurrentProblem->Model.Name;
    return SubprogramVarDisplayName(Workspace.CurrentProblem->Model.Name, var->Name);
  }
  return var->Name.substr(0, MaxNameLength);
}

void ApplyGuessAndLimits(int32_t v, bool UseGuess) {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p || !p->Model.Active) return;
  TVariableRec* var = p->Var(v);
  if (!var || var->IsString) return;
  const int16_t lowerLink = var->LowerLink, upperLink = var->UpperLink;
  if (lowerLink > 0 && lowerLink <= p->Model.VariableCount && ClampLinkedValue(lowerLink))
    var->Lower = p->Model.Variables[lowerLink]->Value;
  if (upperLink > 0 && upperLink <= p->Model.VariableCount && ClampLinkedValue(upperLink))
    var->Upper = p->Model.Variables[upperLink]->Value;
  if (var->GuessLink > 0 && var->GuessLink <= p->Model.VariableCount && ClampLinkedValue(var->GuessLink)) {
    var->Guess = p->Model.Variables[var->GuessLink]->Value;
    UseGuess = true;
  }
  if (UseGuess && var->Guess != UnsetMark) var->Value = var->Guess;
  if (var->Lower > var->Upper) {
    if ((lowerLink <= 0 && upperLink <= 0) || p == Workspace.MainProblem) {
      SetMessageParam(1, ModuleVariableText(v));
      Run.ErrorCode = msgBoundsEqual;
      return;
    }
  }
  if (var->Guess < var->Lower || var->Guess > var->Upper) {
    SetMessageParam(1, ModuleVariableText(v));
    SetMessageParam(2, FormatNumber(var->Guess, var->Format));
    SetMessageParam(3, FormatNumber(var->Lower, var->Format));
    SetMessageParam(4, FormatNumber(var->Upper, var->Format));
    Run.PendingHelpContext = 35;
    AddSolverWarning(msgGuessOutsideLimits);
    var->Guess = var->Guess < var->Lower ? var->Lower : var->Upper;
  }
}

void ApplyAllGuessesAndLimits() {
  const TCurrentProblemScope keep;
  for (TProblemRec* q : Workspace.ProblemList) {
    if (!q || !q->Model.Active || Run.ErrorCode > 0) continue;
    keep.Switch(q);
    for (int32_t i = 1; i <= q->Work.UnknownCount && Run.ErrorCode <= 0; ++i)
      ApplyGuessAndLimits(q->Work.UnknownList[i], true);
  }
}

void LargestProblemResidual() {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return;
  Extended largest = 0;
  for (TEquationRec* e = p->Model.EquationList; e; e = e->Next)
    if (e->Residual != BlankValue && std::fabs(e->Residual) > std::fabs(largest)) largest = e->Residual;
  p->Work.LargestResidual = largest;
}

void CheckConstrainedEquations(bool Quiet) {
  const TCurrentProblemScope keep;
  const Extended tol = Settings.StopCriteria.ResidualTolerance;
  TProblemRec* found = nullptr;
  for (TProblemRec* q : Workspace.ProblemList) {
    if (!q || found || Run.StopRequested) break;
    const bool moduleInUse = q->Model.CalledAsModule && q->Work.CallCount > 0 && !q->Model.IsSubprogram && q->Model.Active;
    if (q != Workspace.MainProblem && !moduleInUse) continue;
    for (TEquationRec* e = q->Model.EquationList; e && !Run.StopRequested; e = e->Next) {
      q->Model.ProblemEquation = e;
      if (std::fabs(e->RelativeResidual) > tol && e->Residual != BlankValue &&
          e->RelativeResidual != BlankValue && std::fabs(e->Residual) > tol / 1000) {
        found = q;
        break;
      }
    }
  }
  if (!found) return;
  Run.ErrorCode = msgConstrained;
  if (Quiet) return;
  std::string text = MessageText(msgConstrained);
  if (Run.DistributableMode) {
    DisplayMessage(text, 0, true);
  } else {
    text += MessageText(msgMoreInformation);
    if (DisplayMessage(text, 3, true) == mrYes) Services().ShowDebugWindow(1, found);
  }
  // The error is cleared once shown; the command still reports what ended it.
  Run.LastOfferedError = msgConstrained;
  Workspace.SolutionAvailable = false;
  Run.ErrorCode = 0;
  Run.PendingHelpContext = 0;
}

void SolveProblem() {
  // A Module solved inside an equation of its caller gets its own start
  // value; the caller's is restored afterwards.
  const Extended outerFloor = Solving.PerturbationFloor;
  Solving.PerturbationFloor = 1E-99L;
  if (Run.ErrorCode > 0) return;
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return;
  Solving.WarningEquation = nullptr;
  if (p->Work.UnknownCount > MaxVariablesLimit) {
    Run.ErrorCode = msgTooManyEquations;
    return;
  }
  const bool isMain = p == Workspace.MainProblem;
  // The main program's blocks are solved afresh: a block an earlier solve
  // stopped in (a Min/Max trial, an uncertainty or table run that failed)
  // says nothing of this one. The sweep before it ended without an error,
  // or this solve would not run.
  if (isMain && Solving.SolveDepth == 0) {
    Solving.ErrorBlock = NoErrorBlock;
    Solving.SweepLeftUnknown.clear();
  }
  ++Solving.SolveDepth;
  Settings.WorkNumberFormat = MakeFormat(fkExponential, 5);
  const bool plainRun = Run.TableRunNumber <= 0 && !Run.MinMaxRunning && !Run.UncertaintyMode;
  TProgressWindow& pw = ProgressWindow();
  if (isMain && plainRun && pw.Create && !(pw.Exists && pw.Exists()))
    pw.Create(!(Run.BatchMode || Program.HideMode || Run.AnimationRunning));

  if (p->Model.IntegrationCount <= 0) {
    SolveBlocks(-1, 32766);
  } else if (SolverHooks().SolveIntegrationBlocks) {
    SolverHooks().SolveIntegrationBlocks();
  } else {
    Run.ErrorText = "Integral functions cannot be solved by this version of the program.";
    Run.ErrorCode = msgTextInErrorText;
  }
  // Lookup cells whose right sides waited for the blocks' values.
  if (Run.ErrorCode <= 0 && !Run.StopRequested) WriteRemainingLookupCells();

  if (Run.ErrorCode <= 0 && !Run.StopRequested && isMain && plainRun && pw.Exists && pw.Exists()) {
    LargestProblemResidual();
    if (pw.FinalDisplay) pw.FinalDisplay();
    DrawProgress();
  }
  if (isMain || Run.ErrorCode > 0) {
    if (plainRun && pw.Release && (!pw.Exists || pw.Exists())) pw.Release();
    // Only the outermost solve frees the element lists: a Module solved inside
    // an equation of its caller must not free the caller's lists while the
    // caller's block solve still walks them.
    // Min/Max solves the same blocks again for every trial point: its
    // driver frees them when the run ends.
    if (!Run.UncertaintyMode && !Run.MinMaxRunning && Solving.SolveDepth == 1)
      FreeIncidenceLists(nullptr);
  }
  --Solving.SolveDepth;
  if (Solving.SolveDepth > 0) Solving.PerturbationFloor = outerFloor;
}

}  // namespace kov
