/*
 * Lists the tables of one kind and deletes those selected. The constructor fills the list and
 * preselects the current tab's row; after that each change of selection runs TableListBoxClick,
 * which keeps the caption and the Delete button in step with the count.
 */
#include "app/ui/DeleteTableDlg.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/FrameCommands.h"
#include "platform/TextCodec.h"
#include "tables/TableState.h"

namespace kov {

TDeleteTableDlg::TDeleteTableDlg(int kind, QWidget* parent) : TDlgForm(parent), kind_(kind) {
  setObjectName(QStringLiteral("DeleteTableDlg"));
  setWindowTitle(QStringLiteral("Delete Tables"));
  HelpContext = kind == tkLookup ? 62 : 56;
  auto* v = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("TableListBox"));
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  v->addWidget(list_);
  auto* row = new QHBoxLayout;
  delete_ = new QPushButton(QStringLiteral("Delete"), this);
  delete_->setObjectName(QStringLiteral("Delete"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  row->addStretch(1);
  row->addWidget(delete_);
  row->addWidget(cancel);
  v->addLayout(row);

  for (const std::string& line : DeleteTablesList(kind)) list_->addItem(FromEngineText(line));
  hasTables_ = list_->count() > 0;
  if (hasTables_) {
    // The range test keeps kind inside the forms that may be looked up; without a form the first
    // row is taken.
    const TTableForm* form = kind >= 1 && kind <= 4 ? Tables.TableForms[kind].get() : nullptr;
    // A tab index of 5 with 3 rows selects row 2. The clamp needs at least one row, which
    // hasTables_ ensures.
    const int current = form ? std::clamp(form->TabIndex, 0, list_->count() - 1) : 0;
    list_->item(current)->setSelected(true);
    list_->scrollToItem(list_->item(current));
  }
  // Called by hand because the signal is connected only below; with an empty list it also disables
  // Delete.
  TableListBoxClick();
  connect(list_, &QListWidget::itemSelectionChanged, this, &TDeleteTableDlg::TableListBoxClick);
  connect(delete_, &QPushButton::clicked, this, [this] {
    DeleteClick();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDeleteTableDlg::TableListBoxClick() {
  const int selected = static_cast<int>(list_->selectedItems().size());
  setWindowTitle(FromEngineText(DeleteTablesCaption(kind_, selected)));
  delete_->setEnabled(selected > 0);
}

// Rows count from 0 and tables from 1, so rows 0 and 2 become 1 and 3, in rising order, handed
// over in a single call.
void TDeleteTableDlg::DeleteClick() {
  std::vector<int32_t> numbers;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) numbers.push_back(i + 1);
  DeleteTables(kind_, numbers);
}

}  // namespace kov
