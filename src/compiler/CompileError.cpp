#include "compiler/CompileError.h"

#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "core/CompileStats.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "solver/Blocking.h"
#include "solver/EquationError.h"
#include "solver/SolveDriver.h"
#include "core/EquationEditor.h"

namespace kov {

void ShowCompileError() {
  Services().CompilingHide();
  // Variables the failed pass did not set show the last calculated values.
  if (Workspace.MainProblem) {
    for (int v = 1; v <= Workspace.MainProblem->Model.VariableCount; ++v) {
      TVariableRec* r = Workspace.MainProblem->Var(v);
      if (r && r->Value == UnsetMark) r->Value = r->SavedValue;
    }
  }
  if (Run.ErrorCode != msgModuleEquationCount) {
    ShowEquationError(Run.ErrorCode, Compilation.StatementStartPos, Compilation.StatementEndPos + 1,
                      Compilation.StatementLineNumber);
  } else {
    EquationEditor().SetSelection(Compilation.StatementStartPos,
                                  Compilation.StatementEndPos - Compilation.StatementStartPos + 1);
    TProblemRec* p = Workspace.DebugProblem ? Workspace.DebugProblem : Workspace.MainProblem;
    const std::string text = CompileStatsText(p, 0) + MessageText(msgEquationCountMismatch);
    Compilation.RecompileNeeded = false;
    Run.LastOfferedError = msgModuleEquationCount;  // what a batch run reports, whatever the answer
    if (Run.BatchMode && !Run.CheckOnly) {
      // Nobody can look at the Debug window: the counts are the failure. The
      // blocks are made as for that window, so that the diagnosis of the
      // counts stays at hand for whoever asks after the run.
      DisplayMessage(CompileStatsText(p, 0), 0, true);
      Run.ErrorCode = 0;
      BlockEquations(nullptr);
      Workspace.ResidualsAvailable = true;
      Run.ErrorCode = msgModuleEquationCount;
    } else if (DisplayMessage(text, 3, true) == mrYes) {
      Run.ErrorCode = 0;
      BlockEquations(nullptr);
      Workspace.ResidualsAvailable = true;
      Services().ShowDebugWindow(0, p);
    } else {
      ClearSolution(1);
    }
  }
  if (TEquationRec* e = Workspace.CurrentEquation) e->Text.clear();
}

}  // namespace kov
