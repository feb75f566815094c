#include "app/TableCommands.h"

#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "app/SolveTable.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

void MakeCurrent(TTableForm& form, int32_t table) {
  if (form.TableNo == table) return;
  form.TabIndex = table - 1;
  form.TabControl1Change();
}

}  // namespace

bool SolveChosenTables(const TSolveTableChoice& choice, const TRunQuestion& question) {
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (!form) return true;
  TSolveTableState& s = Commands.SolveTable;
  Run.StopRequested = false;
  s.UpdateGuessesInTable = choice.UpdateGuesses;
  s.StopOnTableError = choice.StopOnError;
  s.UseDiagramInput = choice.UseDiagramInput;
  s.TableUnitWarnings = choice.UnitWarnings;
  const int32_t chosen = static_cast<int32_t>(choice.Tables.size());
  s.SolveAllTables = choice.TableCount > 1 && chosen == choice.TableCount;
  Run.ErrorCode = 0;
  if (chosen == 1) {
    const int32_t table = choice.Tables.front();
    MakeCurrent(*form, table);
    const int32_t rows = Tables.TableRows[tkParametric];
    int32_t first = 1, last = rows;
    if (!ResolveRunRange(choice.First, choice.Last, rows, question, first, last)) return false;
    Run.CurrentTableName.clear();
    RecordMacroLine(SolveTableMacroLine(form->TableName, choice.FirstText, choice.LastText));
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

}  // namespace kov
