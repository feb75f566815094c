#include "compiler/CompileError.h"

#include "compiler/Compile.h"
#include "compiler/EquationRecords.h"
#include "core/CompileStats.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Problems.h"
#include "core/Services.h"
#include "core/UserInterface.h"
#include "solver/Blocking.h"
#include "solver/EquationError.h"
#include "solver/SolveDriver.h"
#include "core/EquationEditor.h"

namespace kov {

int32_t LastOfferedError = 0;

void ShowCompileError() {
  Services().CompilingHide();
  // Variables the failed pass did not set show the last calculated values.
  if (MainProblem) {
    for (int v = 1; v <= MainProblem->Model.VariableCount; ++v) {
      TVariableRec* r = MainProblem->Var(v);
      if (r && r->Value == UnsetMark) r->Value = r->SavedValue;
    }
  }
  if (ErrorCode != msgModuleEquationCount) {
    ShowEquationError(ErrorCode, StatementStartPos, StatementEndPos + 1,
                             StatementLineNumber);
  } else {
    EquationEditor().SetSelection(StatementStartPos, StatementEndPos - StatementStartPos + 1);
    TProblemRec* p = DebugProblem ? DebugProblem : MainProblem;
    const std::string text = CompileStatsText(p, 0) + MessageText(msgEquationCountMismatch);
    RecompileNeeded = false;
    LastOfferedError = msgModuleEquationCount;  // what a batch run reports, whatever the answer
    if (DisplayMessage(text, 3, true) == mrYes) {
      ErrorCode = 0;
      BlockEquations(nullptr);
      ResidualsAvailable = true;
      Services().ShowDebugWindow(0, p);
    } else {
      ClearSolution(1);
    }
  }
  if (TEquationRec* e = CurrentEquation) e->Text.clear();
}

}  // namespace kov
