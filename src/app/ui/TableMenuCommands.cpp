#include "app/ui/TableMenuCommands.h"

#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "app/MacroRecordLines.h"
#include "app/TableCommands.h"
#include "app/ui/MainFrame.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/AlterValuesDlg.h"
#include "tables/ui/InsertColsDlg.h"
#include "tables/ui/InsertRunsDlg.h"
#include "tables/ui/NewLookupDlg.h"
#include "tables/ui/NewTableDlg.h"
#include "tables/ui/SaveTableDlg.h"
#include "tables/ui/SolveTableDlg.h"
#include "tables/ui/TableWindow.h"

namespace kov {

namespace {

// The variables of the equations, without solving: false when the
// equations do not compile or define no variable. The values the last
// calculation found stay what the windows show.
bool CompiledVariables() {
  const bool saved = Workspace.DocumentSaved;
  CheckCompileKeepingSolution();
  Workspace.DocumentSaved = saved;
  const TProblemRec* m = Workspace.MainProblem;
  return Run.ErrorCode <= 0 && m && m->Model.VariableCount >= 1;
}

}  // namespace

TTableRunEnd SolveTableCommand(QWidget* parent, const std::function<void()>& started) {
  if (ParametricTableMissing() || Busy()) return TTableRunEnd::NotRun;
  if (started) started();
  TSolveTableDlg dlg(parent);
  Run.Calculating = true;
  const bool solved = dlg.exec() == QDialog::Accepted;
  Run.Calculating = false;
  // An Esc the dialog took (its Cancel) stops no calculation that follows.
  UI().DiscardUserBreak();
  // Esc or the progress window's Stop end the runs silently; so does the
  // offer of the Residuals window after a failed run, which the user saw.
  const bool stopped = solved && Run.ErrorCode == msgCancelledByUser && Run.LastOfferedError == 0;
  // OK stored the state of "Show unit checking warnings".
  if (solved && Commands.SolveTable.TableUnitWarnings) ShowTableUnitWarnings();
  ShowTableWindow(tkParametric);
  if (!solved) return TTableRunEnd::NotRun;
  return stopped ? TTableRunEnd::StoppedByUser : TTableRunEnd::Ended;
}

void NewTableCommand(QWidget* parent, bool insertMode, bool chooseTables, int insertPosition) {
  if (Busy()) return;
  if (insertMode && ParametricTableMissing()) return;
  if (!CompiledVariables()) return;
  TNewTableDlg dlg(insertMode, chooseTables, parent);
  dlg.InsertPosition = insertPosition;
  const bool ok = dlg.exec() == QDialog::Accepted;
  if (!insertMode || ok) Workspace.DocumentSaved = false;
}

void AlterValuesCommand(QWidget* parent) {
  if (Busy() || ParametricTableMissing()) return;
  TAlterValuesDlg dlg(parent);
  dlg.exec();
  ShowTableWindow(tkParametric);
}

namespace {

// The window of Kind with its pending edit committed; null when there is
// no such window or the edit does not read (the editor stays on it).
TTableWindow* CommittedTableWindow(int32_t kind) {
  TTableWindow* w = TableWindowOfKind(kind);
  if (!w || !Tables.TableForms[kind]) return nullptr;
  return w->Grid()->CommitEditor() ? w : nullptr;
}

}  // namespace

void InsertDeleteRowsCommand(QWidget* parent, int32_t kind) {
  if (Busy() || !CommittedTableWindow(kind)) return;
  TInsertRunsDlg dlg(kind, parent);
  dlg.exec();
  RefreshTableWindow(kind);
}

void InsertDeleteLookupColsCommand(QWidget* parent) {
  if (Busy() || !CommittedTableWindow(tkLookup)) return;
  TInsertColsDlg dlg(parent);
  dlg.exec();
  Workspace.DocumentSaved = false;
  RefreshTableWindow(tkLookup);
}

void NewLookupTableCommand(QWidget* parent) {
  if (Busy()) return;
  TNewLookupDlg dlg(parent);
  if (dlg.exec() == QDialog::Accepted) {
    TTableForm* f = Tables.TableForms[tkLookup].get();
    if (f) {
      f->DisposeUndo();
      RecordMacroLine(NewLookupMacroLine(f->TableName, Tables.TableRows[tkLookup], Tables.TableCols[tkLookup]));
    }
    ShowTableWindow(tkLookup);
    RefreshTableWindow(tkLookup);
  }
  // Cancelled too: the proposal made an undo copy of the current table.
  Workspace.DocumentSaved = false;
}

void ConnectTableCommands(TMainFrame& frame) {
  QWidget* f = &frame;
  // Solve Table closes the Lookup table window for its runs.
  TableCommandHooks().CloseLookupWindow = [] {
    TTableWindow* w = TableWindowOfKind(tkLookup);
    if (!w || !w->IsShown()) return false;
    w->Hide();
    return true;
  };
  TableCommandHooks().ShowLookupWindow = [] { ShowTableWindow(tkLookup); };
  TableWindowHooks().InsertVariables = [f](int afterCol) { NewTableCommand(f, true, false, afterCol); };
  frame.On("NewParametricTable1", [f] { NewTableCommand(f, false); });
  frame.On("NewTableButton1", [f] { NewTableCommand(f, false); });
  frame.On("InsertDeleteVars1", [f] { NewTableCommand(f, true); });
  frame.On("NewLookupTable1", [f] { NewLookupTableCommand(f); });
  frame.On("AlterValues1", [f] { AlterValuesCommand(f); });
  frame.On("InsertDeleteRuns1", [f] { InsertDeleteRowsCommand(f, tkParametric); });
  frame.On("InsertDeleteLookupRows1", [f] { InsertDeleteRowsCommand(f, tkLookup); });
  frame.On("InsertDeleteLookupCols1", [f] { InsertDeleteLookupColsCommand(f); });
  frame.On("SaveTable", [f] {
    if (Busy()) return;
    TSaveTableDlg dlg(f);
    dlg.exec();
  });
}

}  // namespace kov
