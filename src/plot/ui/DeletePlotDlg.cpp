/*
 * Deletes plots picked from a list that mirrors the plot window's tabs. A line's place in the list
 * plus one is its plot number, so the list has to be filled from the tabs before DeleteClick reads
 * it, which the constructor does. OpenDeletePlotDialog freshens the current plot before the dialog
 * exists, and the dialog keeps Commands.Frame.DialogActive set for as long as it lives.
 */
#include "plot/ui/DeletePlotDlg.h"

#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>

#include <string>

#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "core/ui/TestSeams.h"
#include "plot/ui/PlotTestSeams.h"
#include "tables/ui/DeleteTableDlg.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotForm.h"

namespace kov {

TDeletePlotDlg::TDeletePlotDlg(TPlotForm& form, QWidget* parent) : TDlgForm(parent), form_(form) {
  setObjectName(QStringLiteral("DeletePlotDlg"));
  Commands.Frame.DialogActive = true;
  setWindowTitle(QStringLiteral("Delete Plot Window"));
  HelpContext = 70;
  list_ = BuildDeleteListDialog(*this, QStringLiteral("PlotListBox"), delete_,
                                style()->standardIcon(QStyle::SP_TrashIcon));
  connect(delete_, &QPushButton::clicked, this, [this] {
    DeleteClick();
    accept();
  });
  FormActivate();
}

TDeletePlotDlg::~TDeletePlotDlg() { Commands.Frame.DialogActive = false; }

void TDeletePlotDlg::FormActivate() {
  HelpContext = 70;
  list_->clear();
  const QTabBar* tabs = form_.TabBar();
  for (int i = 0; i < tabs->count(); ++i) list_->addItem(QStringLiteral(" ") + tabs->tabText(i));
  if (list_->count() == 0) return;
  // CurrentPlot counts from 1: plot 3 selects row 2. With 0 the row is -1, and the first line
  // becomes the current one without being selected, so Delete pressed at once removes nothing.
  const int current = Plots.CurrentPlot - 1;
  if (current >= 0 && current < list_->count()) {
    list_->item(current)->setSelected(true);
    list_->scrollToItem(list_->item(current), QAbstractItemView::PositionAtTop);
    list_->setCurrentItem(list_->item(current), QItemSelectionModel::NoUpdate);
  } else {
    list_->setCurrentItem(list_->item(0), QItemSelectionModel::NoUpdate);
  }
}

void TDeletePlotDlg::DeleteClick() {
  for (int n = list_->count(); n >= 1; --n) {
    if (!list_->item(n - 1)->isSelected()) continue;
    form_.DisposePlot(n);
    RecordMacroLine("DeletePlot " + std::to_string(n));
  }
  Workspace.DocumentSaved = false;
  // The tabs are counted after the loop, when the deleted plots are gone.
  if (form_.TabBar()->count() > 0) {
    form_.SelectTab(0);
  } else {
    Plots.CurrentPlot = 0;
    form_.Hide();
  }
}

void OpenDeletePlotDialog(QWidget* parent) {
  TPlotForm* form = PlotWindow();
  if (!form || form->TabBar()->count() == 0) return;
  form->MPRFreshen(Plots.CurrentPlot);
  TDeletePlotDlg dlg(*form, parent);
  ExecDialog(PlotTestSeams().ExecDeletePlot, dlg);
}

}  // namespace kov
