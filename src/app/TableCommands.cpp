#include "app/TableCommands.h"

#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "app/SolveTable.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Problems.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "units/UnitsCheck.h"

namespace kov {

namespace {

void MakeCurrent(TTableForm& form, int32_t table) {
  if (form.TableNo == table) return;
  form.TabIndex = table - 1;
  form.TabControl1Change();
}

// The Lookup table window while tables are solved: its current table is
// stored and the window closed; afterwards the same table is current again
// (the runs may have made another one current) and the window is shown.
class TLookupWindowAside {
 public:
  TLookupWindowAside() : form_(Tables.TableForms[tkLookup].get()) {
    if (!form_) return;
    form_->MultipleTableRefresh();
    table_ = form_->TableNo;
    if (TableCommandHooks().CloseLookupWindow) shown_ = TableCommandHooks().CloseLookupWindow();
  }
  ~TLookupWindowAside() {
    // The table, or the whole kind, may have gone with the runs.
    if (!form_ || Tables.TableForms[tkLookup].get() != form_) return;
    if (form_->TableNo != table_ && table_ >= 1 &&
        table_ <= static_cast<int32_t>(Tables.TableLists[tkLookup].size())) {
      form_->TabIndex = table_ - 1;
      form_->TabControl1Change();
    }
    if (shown_ && TableCommandHooks().ShowLookupWindow) TableCommandHooks().ShowLookupWindow();
  }
  TLookupWindowAside(const TLookupWindowAside&) = delete;
  TLookupWindowAside& operator=(const TLookupWindowAside&) = delete;

 private:
  TTableForm* form_;
  int32_t table_ = 0;
  bool shown_ = false;
};

bool SolveTables(TTableForm* form, const TSolveTableChoice& choice, const TRunQuestion& question) {
  TSolveTableState& s = Commands.SolveTable;
  Run.StopRequested = false;
  s.UpdateGuessesInTable = choice.UpdateGuesses;
  s.StopOnTableError = choice.StopOnError;
  s.UseDiagramInput = choice.UseDiagramInput;
  Workspace.UseDiagramInput = choice.UseDiagramInput;
  s.TableUnitWarnings = choice.UnitWarnings;
  const int32_t chosen = static_cast<int32_t>(choice.Tables.size());
  s.SolveAllTables = choice.TableCount > 1 && chosen == choice.TableCount;
  Run.ErrorCode = 0;
  auto beforeRuns = [&choice] {
    if (choice.BeforeRuns) choice.BeforeRuns();
  };
  if (chosen == 1) {
    const int32_t table = choice.Tables.front();
    MakeCurrent(*form, table);
    const int32_t rows = Tables.TableRows[tkParametric];
    int32_t first = 1, last = rows;
    if (!ResolveRunRange(choice.First, choice.Last, rows, question, first, last)) return false;
    beforeRuns();
    Run.CurrentTableName.clear();
    // A number records the run it settled on (a last run before the first
    // runs the first alone), so that the line replays what ran; a variable
    // is recorded by name, to be read again when the line is played.
    RecordMacroLine(SolveTableMacroLine(form->TableName,
                                        choice.First.ByVariable ? choice.FirstText : std::to_string(first),
                                        choice.Last.ByVariable ? choice.LastText : std::to_string(last)));
    form->FirstRunVariable = static_cast<int16_t>(choice.First.ByVariable ? choice.First.Variable : 0);
    form->LastRunVariable = static_cast<int16_t>(choice.Last.ByVariable ? choice.Last.Variable : 0);
    form->FirstRun = Tables.FirstRun = first;
    form->LastRun = Tables.LastRun = last;
    s.SolveTableReverse = choice.Reverse;
    form->MultipleTableRefresh();
    if (!Run.AnimationRunning) DoSolveTable();
    form->MultipleTableRefresh();
    Run.CurrentTableName = form->TableName;
  } else {
    beforeRuns();
    for (int32_t table : choice.Tables) {
      if (Run.ErrorCode > 0 || Run.StopRequested) break;
      MakeCurrent(*form, table);
      Run.CurrentTableName = form->TableName;
      Tables.FirstRun = form->FirstRun < 1 ? 1 : form->FirstRun;
      Tables.LastRun = form->LastRun < 1 ? Tables.TableRows[tkParametric] : form->LastRun;
      RecordMacroLine(SolveTableMacroLine(form->TableName, std::to_string(Tables.FirstRun),
                                          std::to_string(Tables.LastRun)));
      DoSolveTable();
      form->MultipleTableRefresh();
    }
  }
  return true;
}

}  // namespace

TTableCommandHooks& TableCommandHooks() {
  static TTableCommandHooks hooks;
  return hooks;
}
static TStateRegistration tableCommandHooksEntry{StateHooks("TableCommandHooks", "app/TableCommands.h", slApp, TableCommandHooks())};

bool SolveChosenTables(const TSolveTableChoice& choice, const TRunQuestion& question) {
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (!form) return true;
  bool solved = false;
  {
    // Also a No to the run question puts the Lookup window back.
    TLookupWindowAside lookup;
    solved = SolveTables(form, choice, question);
  }
  if (!solved) return false;
  if (Run.ErrorCode <= 0 && Warnings.WarningsPending && Warnings.DisplayWarnings)
    Warnings.DisplayWarnings = Services().OfferWarnings();
  Workspace.DocumentSaved = false;
  return true;
}

void ParametricColumnsChanged() {
  // The compiled equations refer to columns by position.
  Workspace.Compiled = false;
  if (TTableForm* form = Tables.TableForms[tkParametric].get()) {
    int32_t n = 1;
    for (TTableColumn* c = form->Columns.get(); c; c = c->Next.get(), ++n)
      if (n < static_cast<int32_t>(Tables.ParamTableVarIndex.size()))
        c->VarIndex = Tables.ParamTableVarIndex[n];
    form->MultipleTableRefresh();
  }
  Workspace.DocumentSaved = false;
}

namespace {

bool UnitWarningsWanted() {
  return Settings.Preferences.ResidualUnits != 0 && Run.ErrorCode <= 0 &&
         Workspace.SolutionAvailable;
}

// The problems whose equations the unit check looks at: the main program,
// and the Modules and Subprograms that were called, not those of a library.
std::vector<TProblemRec*> CheckedProblems() {
  std::vector<TProblemRec*> list;
  for (size_t i = 0; i < Workspace.ProblemList.size(); ++i) {
    TProblemRec* p = Workspace.ProblemList[i];
    if (!p) continue;
    if (p == Workspace.MainProblem ||
        (!p->Model.Library && (p->Work.CallCount > 0 || p->Model.CallSiteCount > 0)))
      list.push_back(p);
  }
  return list;
}

// Checks the equations of a chain until one has a unit problem (a
// routine's, all of them); each keeps its result. True when one has.
bool ChainHasUnitError(TEquationRec* first, int32_t routine, bool wholeChain) {
  bool found = false;
  for (TEquationRec* e = first; e && (wholeChain || !found); e = e->Next) {
    Run.ErrorCode = 0;
    CheckEquationUnits(e, 0, routine, 0);
    e->UnitsWord2 = static_cast<int16_t>(Run.ErrorCode);
    if (Run.ErrorCode > 0) found = true;
  }
  return found;
}

}  // namespace

bool HasUnitErrors() {
  if (!UnitWarningsWanted()) return false;
  const TCurrentProblemScope keep;
  bool found = false;
  for (int32_t r = 1; r <= Workspace.RoutineCount && !found; ++r) {
    TRoutineRec* rec = Routine(r);
    if (rec && !rec->LibraryRoutine && rec->FirstStatement)
      found = ChainHasUnitError(rec->FirstStatement, r, true);
  }
  for (TProblemRec* p : CheckedProblems()) {
    if (found) break;
    keep.Switch(p);
    found = ChainHasUnitError(p->Model.EquationList, 0, false);
  }
  return found;
}

bool HasAutoSetUnits(std::string& names, size_t maxLen) {
  names.clear();
  const TProblemRec* m = Workspace.MainProblem;
  if (!UnitWarningsWanted() || !m || m->Model.ComplexMode) return false;
  int32_t count = 0;
  auto add = [&](const std::string& name) {
    if (count >= 5) return;
    ++count;
    names += name + " ";
  };
  for (int32_t r = 1; r <= Workspace.RoutineCount; ++r) {
    const TRoutineRec* rec = Routine(r);
    if (!rec || rec->LibraryRoutine || !rec->FirstStatement) continue;
    for (const TLocalVarRec& local : rec->Locals)
      if (local.AutoUnits) add(rec->Name + ":" + local.Name);
  }
  for (TProblemRec* p : CheckedProblems()) {
    const std::string prefix = p == m ? std::string() : p->Model.Name + ":";
    for (int32_t i = 1; i <= p->Model.DisplayCount; ++i) {
      const TVariableRec* v = p->Var(p->Model.DisplayList[static_cast<size_t>(i)]);
      if (v && v->AutoUnits && !v->Name.empty() && v->Name[0] != '@') add(prefix + v->Name);
    }
  }
  if (names.empty()) return false;
  names = "Check the units for: " + names;
  if (names.size() > maxLen) names.resize(maxLen);
  return true;
}

void ShowTableUnitWarnings() {
  if (HasUnitErrors()) {
    Run.ErrorCode = 0;
    DisplayMessage(MessageText(msgUnitProblemsAfterTable), 4, true);
    return;
  }
  Run.ErrorCode = 0;
  std::string names;
  if (HasAutoSetUnits(names, 120)) {
    SetMessageParam(1, names);
    DisplayMessage(MessageText(msgUnitsSetAutomatically), 4, true);
  }
}

}  // namespace kov
