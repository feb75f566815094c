#include "app/CommandState.h"
#include "app/Workspace.h"

#include <algorithm>

#include "app/DocumentFile.h"
#include "app/PrintDialogModel.h"
#include "app/PrintJob.h"
#include "app/SolveCommand.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/Routines.h"
#include "compiler/StatementReader.h"
#include "core/EquationEditor.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "plot/PlotModel.h"
#include "plot/XYZSetup.h"
#include "solver/Blocking.h"
#include "solver/Traceback.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramValues.h"
#include "units/NamedConstants.h"
#include "units/PreferencesFile.h"
#include "units/UnitTables.h"
#include "tables/LookupFiles.h"
#include "tables/TableState.h"

namespace kov {

void MakeMainProblemCurrent() { Workspace.CurrentProblem = Workspace.MainProblem; }

void DisposeProblemRec(TProblemRec* p) {
  if (!p) return;
  ClearProblemVariables(p);
  DisposeEquationChain(p->Model.EquationList, p->Model.Equations);
  p->Model.ProblemEquation = nullptr;
  FreeIncidenceLists(p);
  if (p == Workspace.MainProblem) Workspace.MainProblem = nullptr;
  if (p == Workspace.CurrentProblem) MakeMainProblemCurrent();
  Workspace.ProblemRecords.Free(p);  // its call record and the rest it owns go with it
}

void DisposeProblems() {
  for (size_t i = 1; i < Workspace.ProblemList.size(); ++i) {
    TProblemRec* p = Workspace.ProblemList[i];
    if (!p) continue;
    if (Disposable(p)) {
      DisposeProblemRec(p);
      Workspace.ProblemList[i] = nullptr;
    } else {
      p->Model.Active = 0;
    }
  }
  Workspace.ProblemList.erase(
      std::remove(Workspace.ProblemList.begin() + (Workspace.ProblemList.empty() ? 0 : 1),
                  Workspace.ProblemList.end(), nullptr),
      Workspace.ProblemList.end());
  for (size_t i = 0; i < Workspace.ProblemList.size(); ++i)
    if (Workspace.ProblemList[i])
      Workspace.ProblemList[i]->Model.ProblemNumber = static_cast<int16_t>(i);
  if (Workspace.MainProblem) Workspace.MainProblem->Model.TextStart = 0;
  if (!Workspace.CurrentProblem) MakeMainProblemCurrent();
}

void ResetWorkspace() {
  // Lookup files read while a library was loading stay cached.
  LookupFiles.ReleaseUnkept();
  DisposeCommentList();
  Commands.Print.Job.Reset();
  Commands.Print.Flags.Reset();
  EquationEditor().ResetForNewDocument();
  ClearProblemVariables(Workspace.MainProblem);
  // The values a macro set named variables by their numbers in the problem
  // just emptied: kept, the next document's variable of that number and name
  // would be held at the old value ("previously set" against its own
  // equation).
  Run.MacroSetVariables.clear();
  // Comments belong to the variables just freed: a new document starts with
  // none (they would otherwise show on its variables of the same numbers).
  Workspace.VariableComments.clear();
  for (TProblemRec* p : Workspace.ProblemList)
    if (Disposable(p)) {
      DisposeEquationChain(p->Model.EquationList, p->Model.Equations);
      p->Model.ProblemEquation = nullptr;
    }
  DisposeRoutines();
  DisposeProblems();
  FreeCompiledEquationCache();
  Workspace.CurrentEquation = nullptr;
  Run.ErrorCode = 0;
  Workspace.SolutionAvailable = false;
  Workspace.Compiled = false;
  if (Workspace.MainProblem) {
    Workspace.MainProblem->Model.IntegrationCount = 0;
    Workspace.MainProblem->Model.ProblemEquation = nullptr;
  }
  for (int i = 1; i <= 6; ++i)
    Workspace.SteamLastState[i] = Workspace.RefrigerantLastState[i] = -999;
  Workspace.SteamLastState[10] = 0;
  ClearTraceback();
  for (TProblemRec* p : Workspace.ProblemList) FreeIncidenceLists(p);
  MakeMainProblemCurrent();
  // Run state and settings of a new document.
  Run.Calculating = false;
  Compilation.RecompileNeeded = false;
  Run.MinMaxRunning = false;
  Run.UncertaintyMode = Run.UncertaintyTableMode = false;
  Workspace.MinMaxSettings = TMinMaxSettings();
  ContourOptions.NewDocument();
  Workspace.UncertaintySettings = TUncertaintySettings();
  Workspace.VariableComments.clear();
  Workspace.VarInfoDlgHeight = Workspace.VarInfoDlgWidth = -1;
  Workspace.ShowArrayElementsSetting = true;
  Workspace.ShowStringVarsSetting = false;
  Workspace.DocumentSaved = true;
  Workspace.Document = TDocumentData{};
  // The window records of the document before are not this one's.
  Workspace.WindowLayout.KeptRecordCount = 0;
  Diagram().Clear();
  DiagramReplaced();
  if (DocumentHooks().ReportTextReplaced) DocumentHooks().ReportTextReplaced();
  Warnings.DisplayWarnings = true;
  Compilation.CheckUnitsState = 1;
  UnitTables.DocumentConstants = 0;
  Compilation.DoLastPass = Compilation.DoLastPresent = Compilation.DoLastOpen = false;
  Compilation.DoLastLines.clear();
  // A preferences file the document before included was that document's.
  RestoreUsersOwnPreferences();
  Settings.UnitSystem = Settings.DefaultUnitSystem;
  Settings.StopCriteria = Settings.SavedStopCriteria;
  // What the document before brought with it (complex mode and its imaginary
  // unit, the condition-number setting) does not carry over: a new document
  // starts from the stored preferences.
  Settings.Preferences.ComplexDefault = Settings.SavedPreferences.ComplexDefault;
  Settings.Preferences.ImaginaryJ = Settings.SavedPreferences.ImaginaryJ;
  Settings.Preferences.ConditionNumber = Settings.SavedPreferences.ConditionNumber;
  Settings.ImaginaryUnit = Settings.Preferences.ImaginaryJ ? "j" : "i";
  if (Workspace.MainProblem) Workspace.MainProblem->Model.ComplexMode = Settings.Preferences.ComplexDefault;
  if (Settings.Preferences.ConditionNumber < 4 || Settings.Preferences.ConditionNumber > 14)
    Settings.Preferences.ConditionNumber = 7;
}

void StartEmptyDocument() {
  ResetWorkspace();
  Plots.Reset();  // the plots point into the tables
  Tables.Reset();
}

void InitProblems() {
  if (!Workspace.ProblemList.empty()) DisposeAllProblems();
  Program.ProgramExiting = false;
  TProblemRec* p = NewProblemRec();
  if (!p) return;
  Workspace.MainProblem = p;
  MakeMainProblemCurrent();
  p->Model.Name = MainProgramName();
  p->Model.UpperName = NameKey(p->Model.Name);
  p->Model.Library = 0;
  p->Model.Active = 1;
  p->Model.DefinedInText = 1;
  p->Model.TextStart = 0;
  p->Model.TextEnd = 999999;
  ResetWorkspace();
}

void DisposeAllProblems() {
  const bool wasExiting = Program.ProgramExiting;
  Program.ProgramExiting = true;
  DisposeRoutines();
  for (TProblemRec* p : Workspace.ProblemList) DisposeProblemRec(p);
  Workspace.ProblemList.clear();
  Workspace.MainProblem = nullptr;
  MakeMainProblemCurrent();
  Program.ProgramExiting = wasExiting;
}

TKeptValues KeepVariableValues() {
  TKeptValues kept;
  for (const TProblemRec* p : Workspace.ProblemList)
    if (p)
      for (int n = 1; n <= p->Model.VariableCount; ++n)
        if (const TVariableRec* v = p->Var(n)) kept[{p->Model.Name, v->Name}] = v->Value;
  return kept;
}

void RestoreVariableValues(const TKeptValues& kept) {
  for (TProblemRec* p : Workspace.ProblemList)
    if (p)
      for (int n = 1; n <= p->Model.VariableCount; ++n)
        if (TVariableRec* v = p->Var(n)) {
          const auto it = kept.find({p->Model.Name, v->Name});
          if (it != kept.end()) v->Value = it->second;
        }
}

}  // namespace kov
