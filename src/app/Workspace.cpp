#include "app/Workspace.h"

#include <algorithm>

#include "app/SolveCommand.h"
#include "compiler/Compile.h"
#include "compiler/EquationRecords.h"
#include "compiler/Routines.h"
#include "compiler/StatementReader.h"
#include "core/EquationEditor.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "solver/Blocking.h"
#include "solver/Traceback.h"
#include "units/NamedConstants.h"

namespace kov {

void DisposeProblemRec(TProblemRec* p) {
  if (!p) return;
  ClearProblemVariables(p);
  DisposeEquationChain(p->Model.EquationList, p->Model.Equations);
  p->Model.ProblemEquation = nullptr;
  FreeIncidenceLists(p);
  if (p == CurrentProblem) CurrentProblem = nullptr;
  if (p == MainProblem) MainProblem = nullptr;
  ProblemRecords.Free(p);  // its call record and the rest it owns go with it
}

void DisposeProblems() {
  for (size_t i = 1; i < ProblemList.size(); ++i) {
    TProblemRec* p = ProblemList[i];
    if (!p) continue;
    if (Disposable(p)) {
      DisposeProblemRec(p);
      ProblemList[i] = nullptr;
    } else {
      p->Model.Active = 0;
    }
  }
  ProblemList.erase(std::remove(ProblemList.begin() + (ProblemList.empty() ? 0 : 1),
                                ProblemList.end(), nullptr),
                    ProblemList.end());
  for (size_t i = 0; i < ProblemList.size(); ++i)
    if (ProblemList[i]) ProblemList[i]->Model.ProblemNumber = static_cast<int16_t>(i);
  if (MainProblem) MainProblem->Model.TextStart = 0;
  if (!CurrentProblem) CurrentProblem = MainProblem;
}

void ResetWorkspace() {
  DisposeCommentList();
  EquationEditor().ResetForNewDocument();
  ClearProblemVariables(MainProblem);
  for (TProblemRec* p : ProblemList)
    if (Disposable(p)) {
      DisposeEquationChain(p->Model.EquationList, p->Model.Equations);
      p->Model.ProblemEquation = nullptr;
    }
  DisposeRoutines();
  DisposeProblems();
  FreeCompiledEquationCache();
  CurrentEquation = nullptr;
  ErrorCode = 0;
  SolutionAvailable = false;
  Compiled = false;
  if (MainProblem) {
    MainProblem->Model.IntegrationCount = 0;
    MainProblem->Model.ProblemEquation = nullptr;
  }
  for (int i = 1; i <= 6; ++i) SteamLastState[i] = RefrigerantLastState[i] = -999;
  SteamLastState[10] = 0;
  ClearTraceback();
  CurrentProblem = MainProblem;
  for (TProblemRec* p : ProblemList) FreeIncidenceLists(p);
  CurrentProblem = MainProblem;
  // Run state and settings of a new document.
  Calculating = false;
  RecompileNeeded = false;
  MinMaxRunning = false;
  UncertaintyMode = UncertaintyTableMode = false;
  DocumentSaved = true;
  DisplayWarnings = true;
  CheckUnitsState = 1;
  DocumentConstants = 0;
  DoLastPass = DoLastPresent = DoLastOpen = false;
  DoLastLines.clear();
  UnitSystem = DefaultUnitSystem;
  StopCriteria = SavedStopCriteria;
  if (Preferences.ConditionNumber < 4 || Preferences.ConditionNumber > 14)
    Preferences.ConditionNumber = 7;
}

void InitProblems() {
  if (!ProblemList.empty()) DisposeAllProblems();
  ProgramExiting = false;
  TProblemRec* p = NewProblemRec();
  if (!p) return;
  MainProblem = CurrentProblem = p;
  p->Model.Name = MainProgramName();
  p->Model.UpperName = UpperAscii(p->Model.Name);
  p->Model.Library = 0;
  p->Model.Active = 1;
  p->Model.DefinedInText = 1;
  p->Model.TextStart = 0;
  p->Model.TextEnd = 999999;
  ResetWorkspace();
}

void DisposeAllProblems() {
  const bool wasExiting = ProgramExiting;
  ProgramExiting = true;
  DisposeRoutines();
  for (TProblemRec* p : ProblemList) DisposeProblemRec(p);
  ProblemList.clear();
  MainProblem = CurrentProblem = nullptr;
  ProgramExiting = wasExiting;
}

}  // namespace kov
