/*
 * Fills a read-only table with the displayed variables of the main problem. Refresh empties the
 * table and builds it again from the records, so the rows show the state at the last call and do
 * not follow later changes of a variable.
 */
#include "app/ui/ResultsForm.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Numbers.h"
#include "core/Records.h"
#include "core/TextUtil.h"
#include "core/VarNames.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"

namespace kov {

TResultsForm::TResultsForm(QMdiArea* area) : TGForm(area) {
  setObjectName(QStringLiteral("ResultsForm"));
  setWindowTitle(QStringLiteral("Solution"));
  model_ = new QStandardItemModel(0, 3, this);
  model_->setHorizontalHeaderLabels({QStringLiteral("Variable"), QStringLiteral("Value"),
                                     QStringLiteral("Units")});
  view_ = new QTableView(this);
  view_->setModel(model_);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->verticalHeader()->hide();
  view_->horizontalHeader()->setStretchLastSection(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  RegisterWindow(this, wsSolution);
  resize(420, 300);
}

// Undoes the RegisterWindow of the constructor, so that the window table does not keep an entry
// for a window that is gone.
TResultsForm::~TResultsForm() { UnregisterWindow(this); }

void TResultsForm::Clear() { model_->removeRows(0, model_->rowCount()); }

void TResultsForm::Refresh() {
  Clear();
  TProblemRec* m = Workspace.MainProblem;
  if (!m) return;
  // DisplayList is read from 1, not 0, and its entries are variable numbers for Var, not rows of
  // the table.
  for (int i = 1; i <= m->Model.DisplayCount; ++i) {
    const TVariableRec* r = m->Var(m->Model.DisplayList[i]);
    if (!r || r->DisplayStyle == 0) continue;
    // The Value of a string variable is the number of its string constant, so it is looked up and
    // quoted; formatted as a number, it would show that number instead of the text.
    const std::string value = r->IsString
                                  ? "'" + GetStringConstant(static_cast<int>(r->Value)) + "'"
                                  : FormatNumber(r->Value, r->Format);
    QList<QStandardItem*> row{new QStandardItem(FromEngineText(ModuleVarDisplayName(r->Name))),
                              new QStandardItem(FromEngineText(value)),
                              new QStandardItem(FromEngineText(r->Units))};
    model_->appendRow(row);
  }
  view_->resizeColumnsToContents();
}

}  // namespace kov
