/*
 * Fills a list with the tables of one kind, marks the current one, and hands the marked rows to
 * DeleteTables as table numbers. Row i stands for table i + 1, so the list must keep the order
 * that DeleteTablesList gives. TableListBoxClick keeps the caption and the Delete button in step
 * with the selection, and a click on Delete runs DeleteClick and then closes the dialog as
 * accepted.
 */
#include "tables/ui/DeleteTableDlg.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/FrameCommands.h"
#include "platform/TextCodec.h"
#include "tables/TableState.h"

namespace kov {

QListWidget* BuildDeleteListDialog(QDialog& dialog, const QString& listName, QPushButton*& deleteButton,
                                   const QIcon& icon) {
  auto* v = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName(listName);
  list->setSelectionMode(QAbstractItemView::MultiSelection);
  v->addWidget(list);
  auto* row = new QHBoxLayout;
  deleteButton = new QPushButton(icon, QStringLiteral("Delete"), &dialog);
  deleteButton->setObjectName(QStringLiteral("Delete"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  row->addStretch(1);
  row->addWidget(deleteButton);
  row->addWidget(cancel);
  v->addLayout(row);
  return list;
}

TDeleteTableDlg::TDeleteTableDlg(int kind, QWidget* parent) : TDlgForm(parent), kind_(kind) {
  setObjectName(QStringLiteral("DeleteTableDlg"));
  setWindowTitle(QStringLiteral("Delete Tables"));
  HelpContext = kind == tkLookup ? 62 : 56;
  list_ = BuildDeleteListDialog(*this, QStringLiteral("TableListBox"), delete_, QIcon());
  for (const std::string& line : DeleteTablesList(kind)) list_->addItem(FromEngineText(line));
  hasTables_ = list_->count() > 0;
  if (hasTables_) {
    // The kind is checked before it indexes TableForms, and without a window the first row is
    // chosen. The clamp needs at least one row, hence the test above; with 3 rows a TabIndex of 5
    // selects row 2.
    const TTableForm* form = kind >= 1 && kind <= 4 ? Tables.TableForms[kind].get() : nullptr;
    const int current = form ? std::clamp(form->TabIndex, 0, list_->count() - 1) : 0;
    list_->item(current)->setSelected(true);
    list_->scrollToItem(list_->item(current));
  }
  // Called by hand because the row was selected before the signal is connected.
  TableListBoxClick();
  connect(list_, &QListWidget::itemSelectionChanged, this, &TDeleteTableDlg::TableListBoxClick);
  connect(delete_, &QPushButton::clicked, this, [this] {
    DeleteClick();
    accept();
  });
}

void TDeleteTableDlg::TableListBoxClick() {
  const int selected = static_cast<int>(list_->selectedItems().size());
  setWindowTitle(FromEngineText(DeleteTablesCaption(kind_, selected)));
  delete_->setEnabled(selected > 0);
}

void TDeleteTableDlg::DeleteClick() {
  // Rows are walked from the top, so the numbers are ascending: rows 0 and 2 give 1 and 3.
  std::vector<int32_t> numbers;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) numbers.push_back(i + 1);
  DeleteTables(kind_, numbers);
}

}  // namespace kov
