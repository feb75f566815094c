#include "tables/ui/TableWindowDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "compiler/EquationRecords.h"
#include "core/Numbers.h"
#include "core/WorkspaceState.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "tables/ArraysTable.h"
#include "tables/TabInfo.h"
#include "tables/TableEditing.h"
#include "tables/TableState.h"
#include "tables/ui/FormatTableDlg.h"
#include "tables/ui/TabInfoDlg.h"
#include "tables/ui/TableChgDlg.h"
#include "tables/ui/TableWindow.h"

namespace kov {

namespace {

// Alter Values of one column of the parametric table or a lookup table.
void AlterColumnValues(TTableWindow& window, int col) {
  TTableForm* f = window.Model();
  if (!f || (window.Kind() != tkParametric && window.Kind() != tkLookup)) return;
  TTableColumn* c = f->theDataLink(col);
  if (!c) return;
  std::string name, units;
  TDisplayFormat format;
  f->HeaderInfo(c, name, format, units);
  TTableChgDlg dlg(window.Kind(), col, units, f->Selection, &window);
  dlg.exec();
  RefreshTableWindow(window.Kind());
}

// The first value of a column that is not blank, for the format's example.
Extended ExampleOf(const TTableColumn& c) {
  for (size_t i = 1; i < c.Values.size(); ++i)
    if (c.Values[i] != BlankValue) return c.Values[i];
  return BlankValue;
}

// The column format dialog for the column (or the selected columns) and
// what it changed: the format, colour and width of every selected column;
// for one column its units (the variable's in the parametric and integral
// tables), its title (lookup) and its position.
void FormatColumns(TTableWindow& window, int col) {
  TTableForm* f = window.Model();
  if (!f) return;
  TTableColumn* c = f->theDataLink(col);
  if (!c) return;
  const int32_t kind = window.Kind();
  TFormatTableDlg dlg(&window);
  dlg.Kind = kind;
  dlg.ColumnNo = col;
  dlg.ColorIndex = c->BackColor;
  dlg.ColumnWidth = c->Width > 0 ? c->Width : window.Grid()->ColumnWidth(col);
  f->HeaderInfo(c, dlg.TitleText, dlg.ColumnFormat, dlg.UnitsText);
  dlg.ExampleValue = ExampleOf(*c);
  TGridRect s = f->Selection;
  if (s.Left > col || s.Right < col || s.Left < 1) s = TGridRect{col, 1, col, f->GridRows - 1};
  dlg.SelectionRect = s;
  dlg.GridColCount = f->GridCols;
  dlg.Activate();
  const int result = dlg.exec();
  if (result == TFormatTableDlg::ResultDelete) {
    f->Selection = TGridRect{col, 1, col, f->GridRows - 1};
    window.FormatCol = col;
    window.DeleteColumns();
    return;
  }
  if (result != QDialog::Accepted) return;
  const int oldWidth = window.Grid()->ColumnWidth(col);
  TProblemRec* main = Workspace.MainProblem;
  for (int n = s.Left; n <= s.Right; ++n) {
    TTableColumn* d = f->theDataLink(n);
    if (!d) continue;
    d->Format = dlg.ColumnFormat;
    d->BackColor = dlg.ColorIndex;
    d->Width = dlg.ColumnWidth;
    // A parametric or integral cell is shown in its variable's format: each
    // selected column's variable takes the format chosen. (The arrays
    // table's variables take their column's format when the Solution
    // window is next activated.)
    if (kind == tkParametric || kind == tkIntegral)
      if (TVariableRec* v = main ? main->Var(d->VarIndex) : nullptr) v->Format = dlg.ColumnFormat;
  }
  if (s.Left == s.Right && kind == tkArrays && dlg.ColumnFormat.Kind == fkHidden) {
    // "Hidden" takes the column's array out of the display: its elements
    // leave the Solution window and the Arrays table is built again
    // without it (Variable Information shows them again).
    const auto& links = Tables.ArraysColumnLink;
    for (int32_t i = 1; main && i <= main->Model.VariableCount && i < static_cast<int32_t>(links.size()); ++i)
      if (links[static_cast<size_t>(i)] == col)
        if (TVariableRec* v = main->Var(i)) v->DisplayStyle = 0;
    Workspace.DocumentSaved = false;
    BuildArraysTable(false);
    // No array left to show: the window goes (deleted once this event is over).
    if (!Tables.TableForms[tkArrays])
      window.Release();
    else
      window.Refresh();
    return;
  }
  if (s.Left == s.Right) {
    if (kind == tkParametric || kind == tkIntegral) {
      TProblemRec* p = Workspace.MainProblem;
      if (TVariableRec* v = p ? p->Var(c->VarIndex) : nullptr) {
        v->Units = dlg.UnitsText;
        v->Format = dlg.ColumnFormat;
      }
    } else {
      std::string name = dlg.TitleText;
      if (kind != tkLookup) GetColumnHeaderName(c, name);
      const std::string header = dlg.UnitsText.empty() ? name : name + "\r[" + dlg.UnitsText + "]";
      // Equations may read a lookup column by its name: they are compiled
      // again once it has another.
      if (kind == tkLookup && header != c->Header) ClearSolution(1);
      c->Header = header;
    }
    if (dlg.ColumnNo != col && dlg.ColumnNo >= 1) f->Reorder(col, dlg.ColumnNo);
  }
  Workspace.DocumentSaved = false;
  // A column made wider widens the window by as much.
  if (s.Left == s.Right && dlg.ColumnWidth > oldWidth) window.FitToGrid(dlg.ColumnWidth - oldWidth, 0);
  window.Refresh();
}

// The information of tab Tab (0-based) of the parametric or lookup window:
// its title, description and colour; Duplicate and Delete of the table.
void TabInformation(TTableWindow& window, int tab) {
  const int32_t kind = window.Kind();
  auto& list = Tables.TableLists[kind];
  if (tab < 0 || tab >= static_cast<int>(list.size())) return;
  TTableRec& rec = *list[static_cast<size_t>(tab)];
  TTabInfoDlg dlg(&window);
  dlg.setWindowTitle(FromEngineText(TabInfoCaption(kind, tab + 1)));
  dlg.TableKind = kind;
  dlg.TitleEdit()->setText(FromEngineText(rec.Name));
  dlg.SpinPos()->setRange(1, static_cast<int>(list.size()));
  dlg.SpinPos()->setValue(tab + 1);
  dlg.SpinPos()->setEnabled(list.size() > 1);
  dlg.DescriptionEdit()->setPlainText(FromEngineText(rec.Description));
  dlg.DoPrintCB()->setChecked(rec.PrintDescription != 0);
  dlg.SetTabColor(rec.TabColor != 0 ? QColor::fromRgb(static_cast<QRgb>(rec.TabColor)) : QColor(Qt::white));
  TellUnkeptCharacters(dlg.TitleEdit(), "table texts");
  TellUnkeptCharacters(dlg.DescriptionEdit(), "table texts");
  dlg.Activate();
  const int result = dlg.exec();
  // Compiled equations address tables by name and position.
  ClearSolution(1);
  switch (result) {
    case QDialog::Accepted: {
      const std::string title = ToEngineText(dlg.TitleEdit()->text().trimmed());
      int32_t other = 0;
      if (!title.empty() && !(window.Model()->ExistingName(title, other) && other != tab + 1)) rec.Name = title;
      rec.Description = ToEngineText(dlg.DescriptionEdit()->toPlainText());
      rec.PrintDescription = dlg.DoPrintCB()->isChecked() ? 1 : 0;
      const QColor colour = dlg.TabColor();
      rec.TabColor = colour == QColor(Qt::white) ? 0 : static_cast<int32_t>(colour.rgb() & 0xFFFFFF);
      if (TTableForm* f = window.Model(); f && f->TableNo == tab + 1) {
        f->TableName = rec.Name;
        f->Hint = rec.Description;
      }
      Workspace.DocumentSaved = false;
      const int to = dlg.SpinPos()->value() - 1;
      if (to != tab) MoveTableTab(kind, tab, to);
      break;
    }
    case TTabInfoDlg::ResultDuplicate:
      window.DuplicateTable();
      return;
    case TTabInfoDlg::ResultDelete:
      // A lookup table deleted here can be deleted again by a recorded macro.
      if (kind == tkLookup) RecordTableMacroLine("DELETELOOKUP '" + rec.Name + "'");
      window.DeleteCurrentTable();
      return;
    default:
      return;
  }
  window.Refresh();
}

}  // namespace

void InstallTableWindowDialogs() {
  TTableWindowHooks& h = TableWindowHooks();
  h.AlterValues = AlterColumnValues;
  h.FormatColumn = FormatColumns;
  h.TabInformation = TabInformation;
}

}  // namespace kov
