/*
 * Keeps the list of problem records and builds, reuses and tears them down together with the state
 * derived from them. InitProblems must run first: it makes entry 0, points MainProblem and
 * CurrentProblem at it and then resets the workspace. Modules and Subprograms join the list
 * through FindOrCreateProblem. A reset empties the main program's record but keeps it, and drops
 * the other records unless they came from a library. Records owned by other units are freed
 * through the DisposeHooks table, and an unset hook is skipped.
 */
#include "core/ReStart.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "compiler/Compile.h"
#include "compiler/EqnRecs.h"
#include "compiler/SolveCommand.h"
#include "compiler/StatementReader.h"
#include "core/Initial.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "solver/Blocking.h"
#include "units/Constant.h"
#include "windows/EditorModel.h"

namespace kov {

std::vector<TProblemRec*> ProblemList;
TProblemRec* CurrentProblem = nullptr;
TProblemRec* MainProblem = nullptr;
bool ProgramExiting = false;
bool LoadingLibrary = false;
bool Compiled = false;
std::array<Extended, 11> SteamLastState{};
std::array<Extended, 11> RefrigerantLastState{};

// The table is a local static built at the first call, so code that registers a hook during static
// initialisation still finds it constructed.
TDisposeHooks& DisposeHooks() {
  static TDisposeHooks hooks;
  return hooks;
}

namespace {

std::string MainProgramName() {
  std::string name = MessageText(506);
  return name.empty() ? std::string("Main") : name;
}

// A null entry counts as not disposable, so loops over ProblemList can test this alone. The main
// program has Library 0 and therefore passes, which is why DisposeProblems starts at item 1.
bool Disposable(const TProblemRec* p) { return p && (p->Model.Library == 0 || ProgramExiting); }

}  // namespace

// Returns nullptr with ErrorCode 75 when the record cannot be allocated; the list is then
// unchanged.
TProblemRec* NewProblemRec() {
  auto* p = new (std::nothrow) TProblemRec;
  if (!p) {
    ErrorCode = 75;
    return nullptr;
  }
  ProblemList.push_back(p);
  // A problem's number is its index in the list: the third record appended makes the size 3 and
  // gets number 2. DisposeProblems renumbers after packing to keep this true.
  p->Model.ProblemNumber = static_cast<int16_t>(ProblemList.size() - 1);
  p->Model.VariableCount = p->Model.EquationsToSolve = p->Work.UnknownCount = p->Model.DisplayCount = 0;
  // Allocated once at their largest size so that compiling never reallocates.
  p->Model.Variables.resize(MaxVariablesLimit + 1);
  p->Model.NameHash.assign(NameHashSlots + 1, 0);
  // Only the main program gets its block decomposition arrays here; those of a Module or
  // Subprogram stay empty at this point.
  if (p->Model.ProblemNumber == 0) {
    p->Work.RowHeads.assign(MaxVariablesLimit + 1, 0);
    p->Work.ColumnHeads.assign(MaxVariablesLimit + 1, 0);
    p->Work.RowMarks.assign(MaxVariablesLimit + 1, 0);
    p->Work.BlockEnds.assign(MaxVariablesLimit + 1, 0);
  }
  p->Work.UnknownList.assign(MaxVariablesLimit + 1, 0);
  p->Model.DisplayList.assign(MaxVariablesLimit + 1, 0);
  p->Model.EquationList = p->Model.ProblemEquation = nullptr;
  p->Model.CallSiteCount = 0;
  p->Model.ArgumentVars.fill(0);
  p->Model.OutputVars.fill(0);
  p->Work.ArgumentValues.fill(BlankValue);
  p->Work.BlockCount = p->Work.BlocksDone = p->Work.BlockFirstRow = p->Work.BlockLastRow = 0;
  p->Model.Library = p->Model.Private = p->Model.Active = 0;
  p->Model.CallerNumber = 0;
  p->Work.CallCount = 0;
  p->Model.ColonForm = 1;
  p->Model.CalledAsModule = 0;
  p->Window.FormatHeaderPos[0] = p->Window.FormatHeaderPos[1] = 0;
  p->Window.FormatEndPos[0] = p->Window.FormatEndPos[1] = 0;
  p->Window.FormatSelected = p->Window.FormatEndSelected = 0;
  p->Model.CallTexts.clear();
  p->Model.CommonVars.clear();
  return p;
}

TProblemRec* FindOrCreateProblem(const std::string& name) {
  // The name is cut before it is compared, so two names that differ only after MaxNameLength
  // characters share one record.
  const std::string key = UpperAscii(name.substr(0, MaxNameLength));
  for (size_t i = 1; i < ProblemList.size(); ++i) {
    TProblemRec* p = ProblemList[i];
    if (!p || p->Model.UpperName != key) continue;
    // A library problem met outside a library load keeps its FirstUse marks, because its compiled
    // equations stay in use; in the other cases the variables start again as unused.
    if (!(p->Model.Library == 1 && !LoadingLibrary)) {
      for (int v = 1; v <= p->Model.VariableCount; ++v)
        if (p->Model.Variables[v]) p->Model.Variables[v]->FirstUse = 0;
    }
    if (p->Model.OwnCall) p->Model.OwnCall->ArgumentNumber = 0;
    return p;
  }
  TProblemRec* p = NewProblemRec();
  if (!p) return nullptr;
  p->Model.TextStart = 0;
  p->Model.TextEnd = 32766;
  p->Model.DefinedInText = 0;
  p->Model.IntegrationCount = 0;
  p->Model.Library = LoadingLibrary ? 1 : 0;
  p->Work.UnknownCount = 0;
  // If this allocation fails the record is still returned, with OwnCall null, so users of OwnCall
  // must test it.
  p->Model.OwnCall = new (std::nothrow) TCallRecord;
  if (p->Model.OwnCall) {
    p->Model.OwnCall->Name = name.substr(0, MaxNameLength);
    p->Model.OwnCall->Kind = -20;
    p->Model.OwnCall->Words.reserve(200);
  }
  return p;
}

void ClearProblemVariables(TProblemRec* p) {
  if (!p) return;
  // The count is held to the last valid index. An empty vector gives -1 and the loop does not run.
  const int n = std::min<int>(p->Model.VariableCount, static_cast<int>(p->Model.Variables.size()) - 1);
  for (int v = 1; v <= n; ++v) p->Model.Variables[v].reset();
  p->Model.VariableCount = p->Model.DisplayCount = p->Work.UnknownCount = 0;
  std::fill(p->Model.NameHash.begin(), p->Model.NameHash.end(), 0);
}

void DisposeCallChain(TCallRecord*& head) {
  while (head) {
    TCallRecord* next = head->Next;
    delete head;
    head = next;
  }
}

void DisposeEquation(TEquationRec*& e) {
  if (!e) return;
  TEquationRec* rec = e;
  // e may be the list head or the link inside the preceding record, so moving it on first unlinks
  // the record before it is deleted.
  e = rec->Next;
  TDisposeHooks& h = DisposeHooks();
  if (rec->AuxBlock && h.AuxBlock) h.AuxBlock(rec->AuxBlock);
  rec->AuxBlock = nullptr;
  DisposeCallChain(rec->FunctionCalls);
  DisposeCallChain(rec->ListCalls);
  if (rec->FluidObjects && h.FluidChain) h.FluidChain(rec->FluidObjects);
  if (rec->Integrals && h.IntegralChain) h.IntegralChain(rec->Integrals);
  if (rec->SumRecords && h.SumChain) h.SumChain(rec->SumRecords);
  delete rec;
}

void DisposeEquationChain(TEquationRec*& head) {
  while (head) DisposeEquation(head);
}

void DisposeProblemRec(TProblemRec* p) {
  if (!p) return;
  ClearProblemVariables(p);
  DisposeEquationChain(p->Model.EquationList);
  p->Model.ProblemEquation = nullptr;
  TDisposeHooks& h = DisposeHooks();
  FreeIncidenceLists(p);
  if (h.IncidenceLists) h.IncidenceLists(p);
  DisposeCallChain(p->Model.OwnCall);
  // The globals are cleared before the delete so that neither is left pointing at freed memory.
  // The entry in ProblemList is left to the caller, who must null or drop it.
  if (p == CurrentProblem) CurrentProblem = nullptr;
  if (p == MainProblem) MainProblem = nullptr;
  delete p;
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
  // Packing starts after item 0 to keep the main program in its place; the test avoids stepping
  // past the end of an empty list.
  ProblemList.erase(std::remove(ProblemList.begin() + (ProblemList.empty() ? 0 : 1),
                                ProblemList.end(), nullptr),
                    ProblemList.end());
  // Packing moves the survivors: with main, a user Module and a library Module, freeing the user
  // one shifts the library one from 2 to 1, and its number must follow.
  for (size_t i = 0; i < ProblemList.size(); ++i)
    if (ProblemList[i]) ProblemList[i]->Model.ProblemNumber = static_cast<int16_t>(i);
  if (MainProblem) MainProblem->Model.TextStart = 0;
  if (!CurrentProblem) CurrentProblem = MainProblem;
}

void ClearSolution(int mode) {
  Compiled = false;
  if (mode == 1 && DisposeHooks().Routines) DisposeHooks().Routines();
  SteamLastState.fill(BlankValue);
  RefrigerantLastState.fill(BlankValue);
  CurrentEquation = nullptr;  // the records go
  for (TProblemRec* p : ProblemList) {
    // Library problems keep their equations and variable state unless the program is exiting.
    if (!Disposable(p)) continue;
    DisposeEquationChain(p->Model.EquationList);
    p->Model.ProblemEquation = nullptr;
    for (int v = 1; v <= p->Model.VariableCount; ++v) {
      TVariableRec* r = p->Var(v);
      if (!r) continue;
      r->FirstUse = 0;
      r->SubscriptWord = -32766;
      r->CommonLink = 0;
      // Only units filled in by the units check are forgotten; units from elsewhere stay.
      if (r->AutoUnits) {
        r->Units.clear();
        r->AutoUnits = 0;
      }
    }
    p->Work.ArgumentValues.fill(BlankValue);
  }
}

void ClearRandomValues() {
  if (DisposeHooks().RandomValues) DisposeHooks().RandomValues();
}

void ResetWorkspace() {
  TDisposeHooks& h = DisposeHooks();
  DisposeCommentList();
  if (h.CommentList) h.CommentList();
  if (h.Diagram) h.Diagram();
  if (h.Report) h.Report();
  EquationEditor().ResetForNewDocument();
  if (!LoadingLibrary && h.Tables) h.Tables();
  ClearProblemVariables(MainProblem);
  if (!LoadingLibrary && h.Plots) h.Plots();
  if (h.LookupFiles) h.LookupFiles();
  // DisposeProblems never frees the main program, so its equation chain has to be emptied here.
  for (TProblemRec* p : ProblemList)
    if (Disposable(p)) {
      DisposeEquationChain(p->Model.EquationList);
      p->Model.ProblemEquation = nullptr;
    }
  if (h.Routines) h.Routines();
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
  // Entries 1 to 6 of both arrays are reset, and entry 10 for steam only; the others keep their
  // values.
  for (int i = 1; i <= 6; ++i) SteamLastState[i] = RefrigerantLastState[i] = -999;
  SteamLastState[10] = 0;
  ClearTraceback();
  CurrentProblem = MainProblem;
  // This also reaches the library problems that survived DisposeProblems.
  for (TProblemRec* p : ProblemList) {
    FreeIncidenceLists(p);
    if (h.IncidenceLists) h.IncidenceLists(p);
  }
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
  // Values from 4 to 14 are kept; 3 or 15, for example, becomes 7.
  if (Preferences.ConditionNumber < 4 || Preferences.ConditionNumber > 14)
    Preferences.ConditionNumber = 7;
  // Runs last, so whatever the hook sets stands over the resets above.
  if (h.ExtraReset) h.ExtraReset();
}

void InitProblems() {
  if (!ProblemList.empty()) DisposeAllProblems();
  // DisposeAllProblems puts back the flag it found, so it is lowered here; left raised, it would
  // make library problems disposable in later resets.
  ProgramExiting = false;
  TProblemRec* p = NewProblemRec();
  if (!p) return;
  // Both pointers must be set before ResetWorkspace, which works on the main program through
  // MainProblem.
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
  // Raised before the Routines hook runs and restored at the end, so a call in mid-session leaves
  // the flag as it was.
  ProgramExiting = true;
  if (DisposeHooks().Routines) DisposeHooks().Routines();
  for (TProblemRec* p : ProblemList) DisposeProblemRec(p);
  ProblemList.clear();
  MainProblem = CurrentProblem = nullptr;
  ProgramExiting = wasExiting;
}

}  // namespace kov
