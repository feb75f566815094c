/*
 * Lets the user clear a column of the parametric tables or fill it with a series, writing straight
 * into the table model. The constructor backs up every parametric column before anything can
 * change; Apply and OK both go through FillTable, rejecting the dialog copies the backups back,
 * and the destructor drops them. Choosing another table really switches the tab of the parametric
 * form, so the column list, the proposed values and the row count are read from whichever table is
 * current. The destructor therefore also returns to the table that was shown at the start.
 */
#include "tables/ui/AlterValuesDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/FrameCommands.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/WorkspaceState.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "tables/AlterValues.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableChooserBox.h"
#include "tables/ui/TableDialogParts.h"
#include "tables/ui/TableWindow.h"

namespace kov {

namespace {

// Every column of every parametric table, for the copies of Cancel.
template <typename F>
void ForEachColumn(F f) {
  for (auto& rec : Tables.TableLists[tkParametric])
    for (TTableColumn* c = rec->Columns.get(); c; c = c->Next.get()) f(*c);
}

// Reads an entry; a refused one is selected with the focus, and beeps.
bool ReadEntry(QLineEdit* edit, Extended& value) {
  bool ok = false;
  // The value is overwritten even when the text is refused, so callers must test the result before
  // using it.
  value = TextToValue(ToEngineText(edit->text()), ok);
  if (!ok) {
    ThrottledBeep();
    edit->setFocus();
    edit->selectAll();
  }
  return ok;
}

// The second entry for the mode chosen, from the column's first rows (or its
// last row), as the column dialog proposes it.
void ProposeSecondValue(TTableForm& form, const TTableColumn& c, const QComboBox* mode,
                        QLineEdit* second) {
  second->setText(FromEngineText(
      ProposedSecondValue(form, c, mode->currentIndex(), 1, Tables.TableRows[tkParametric])));
}

}  // namespace

TAlterValuesDlg::TAlterValuesDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("AlterValuesDlg"));
  setWindowTitle(QStringLiteral("Alter Parametric Table Values"));
  HelpContext = 52;
  UseBoldFont(this);
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (form) {
    // The refresh precedes the backups, so Cancel returns to the refreshed state of the table.
    // TableNo is remembered for the destructor.
    form->MultipleTableRefresh();
    createdTable_ = form->TableNo;
  }
  ForEachColumn([](TTableColumn& c) { BackupColumnValues(c); });

  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Table"), this));
  tableBox_ = new TTableChooserBox(this);
  tableBox_->setMinimumWidth(240);
  top->addWidget(tableBox_, 1);
  v->addLayout(top);

  auto* middle = new QHBoxLayout;
  list_ = NamedList(this, "ListBox");
  list_->setMinimumSize(140, 180);
  middle->addWidget(list_);
  auto* right = new QVBoxLayout;
  auto* range = new QGridLayout;
  spinFirst_ = new QSpinBox(this);
  spinFirst_->setObjectName(QStringLiteral("SpinFirst"));
  spinFirst_->setRange(1, 99999);
  spinLast_ = new QSpinBox(this);
  spinLast_->setObjectName(QStringLiteral("SpinLast"));
  spinLast_->setRange(1, 999999);
  range->addWidget(new QLabel(QStringLiteral("First Run"), this), 0, 0);
  range->addWidget(spinFirst_, 0, 1);
  range->addWidget(new QLabel(QStringLiteral("Last Run"), this), 1, 0);
  range->addWidget(spinLast_, 1, 1);
  right->addLayout(range);
  clear_ = new QRadioButton(QStringLiteral("Clear Values"), this);
  clear_->setObjectName(QStringLiteral("ClearValues"));
  set_ = new QRadioButton(QStringLiteral("Set Values"), this);
  set_->setObjectName(QStringLiteral("SetValues"));
  set_->setChecked(true);
  right->addWidget(clear_);
  right->addWidget(set_);
  auto* values = new QGridLayout;
  firstLabel_ = new QLabel(QStringLiteral("First Value"), this);
  first_ = new QLineEdit(this);
  first_->setObjectName(QStringLiteral("FirstValue"));
  mode_ = new QComboBox(this);
  mode_->setObjectName(QStringLiteral("LastIncBox"));
  // The order of the items matters: FillTable stores the current index as the plan's mode, and the
  // same index goes to ProposedSecondValue.
  mode_->addItems({QStringLiteral("Last value"), QStringLiteral("Increment"),
                   QStringLiteral("Multiplier")});
  mode_->setCurrentIndex(amIncrement);
  second_ = new QLineEdit(this);
  second_->setObjectName(QStringLiteral("IncorLast"));
  values->addWidget(firstLabel_, 0, 0);
  values->addWidget(first_, 0, 1);
  values->addWidget(mode_, 1, 0);
  values->addWidget(second_, 1, 1);
  right->addLayout(values);
  right->addStretch(1);
  middle->addLayout(right, 1);
  v->addLayout(middle);

  QPushButton* ok = AddDialogButtons(this, v, true);
  auto* apply = findChild<QPushButton*>(QStringLiteral("Apply"));

  tableBox_->FillFromTables(false);
  // Set only after the box is filled, so filling it cannot run TableIDBoxChange while the column
  // list is still empty.
  tableBox_->OnChoice = [this](int item) { TableIDBoxChange(item); };
  FillColumnList();
  spinFirst_->setValue(Tables.FirstRun < 1 ? 1 : Tables.FirstRun);
  spinLast_->setValue(Tables.LastRun < 1 ? 1 : Tables.LastRun);
  // Called directly because the list's row signal is not connected yet.
  FillFirstValue();

  connect(list_, &QListWidget::currentRowChanged, this, [this] { FillFirstValue(); });
  // The activated signal comes from a choice by the user, not from setCurrentIndex. Choosing the
  // same mode again also fires it and renews the proposal, replacing what was typed.
  connect(mode_, qOverload<int>(&QComboBox::activated), this, [this] {
    TTableForm* form = Tables.TableForms[tkParametric].get();
    const int row = list_->currentRow();
    // List rows count from 0 and theDataLink from 1, so row 0 asks for column 1. With no current
    // row the list gives -1 and nothing is proposed.
    if (TTableColumn* c = form && row >= 0 ? form->theDataLink(row + 1) : nullptr)
      ProposeSecondValue(*form, *c, mode_, second_);
  });
  // The two radio buttons share a parent and exclude each other, so the toggling of one reports a
  // change in either direction.
  connect(clear_, &QRadioButton::toggled, this, [this] { EnableValues(); });
  // OK fills the tables again even after Apply, this time with macro recording, and the dialog
  // stays open if an entry was refused.
  connect(ok, &QPushButton::clicked, this, [this] {
    const int refused = FillTable(true);
    Workspace.DocumentSaved = false;
    if (refused == 0) accept();
  });
  // Apply shows the values at once: the grid draws the model as it stands,
  // but only when asked to paint.
  connect(apply, &QPushButton::clicked, this, [this] {
    if (FillTable() == 0) RepaintTableGrid(tkParametric);
  });
  // Connected to the rejected signal rather than to a button, so Escape and closing the window
  // restore the values too.
  connect(this, &QDialog::rejected, this, &TAlterValuesDlg::CancelBtnClick);
  TellUnkeptCharactersInBoxes(this, "table texts");
}

// Runs after acceptance and rejection alike; a rejection has already restored the values by the
// time the backups are dropped. Table numbers count from 1 and tabs from 0, so a dialog opened on
// table 3 goes back to tab 2. The size test skips the switch if the list has become too short for
// that table.
TAlterValuesDlg::~TAlterValuesDlg() {
  ForEachColumn([](TTableColumn& c) { DropColumnBackup(c); });
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (form && createdTable_ >= 1 && form->TableNo != createdTable_ &&
      createdTable_ <= static_cast<int>(Tables.TableLists[tkParametric].size())) {
    form->TabIndex = createdTable_ - 1;
    form->TabControl1Change();
  }
}

void TAlterValuesDlg::FillColumnList() {
  list_->clear();
  const TTableForm* form = Tables.TableForms[tkParametric].get();
  if (!form) return;
  for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) {
    std::string name;
    GetColumnHeaderName(c, name);
    list_->addItem(FromEngineText(name));
  }
  // Selecting a row makes currentRowChanged refill the entries once the constructor has connected
  // it.
  if (list_->count() > 0) list_->setCurrentRow(0);
}

// Refills both entries from the current column, the first from its cell in row 1, so text typed
// for another column is replaced. Without a form or a current row the entries stay as they are,
// which covers the moment when the list is being cleared.
void TAlterValuesDlg::FillFirstValue() {
  TTableForm* form = Tables.TableForms[tkParametric].get();
  const int row = list_->currentRow();
  TTableColumn* c = form && row >= 0 ? form->theDataLink(row + 1) : nullptr;
  if (!c) return;
  first_->setText(FromEngineText(ColumnCellText(*form, *c, 1)));
  ProposeSecondValue(*form, *c, mode_, second_);
  // A string column can only be cleared here.
  if (c->IsString) clear_->setChecked(true);
  set_->setEnabled(!c->IsString);
  EnableValues();
}

void TAlterValuesDlg::EnableValues() {
  const bool set = set_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{firstLabel_, first_, second_, mode_})
    w->setEnabled(set);
}

void TAlterValuesDlg::TableIDBoxChange(int item) {
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (!form) return;
  // An item below 1 is treated as table 1. Item 3 means table 3, which is tab 2.
  const int table = item < 1 ? 1 : item;
  if (form->TableNo != table) {
    // TabIndex must be set before TabControl1Change is called. The column list and row count below
    // are read afterwards so that they belong to the new table.
    form->TabIndex = table - 1;
    form->TabControl1Change();
  }
  FillColumnList();
  spinFirst_->setValue(1);
  // The range becomes the whole table, with 1 as the lowest last run when there are no rows.
  spinLast_->setValue(Tables.TableRows[tkParametric] < 1 ? 1 : Tables.TableRows[tkParametric]);
  FillFirstValue();
}

// Returns 0 when the tables were altered and 1 when the input was refused. Both entries are read
// before anything is written, so a refusal leaves the tables untouched.
int TAlterValuesDlg::FillTable(bool record) {
  if (!list_->currentItem()) {
    ThrottledBeep();
    return 1;
  }
  TSeriesPlan plan;
  const bool clear = clear_->isChecked();
  if (!clear) {
    // A refused first entry skips the second, so the focus stays on the entry to be corrected.
    // Clearing reads neither.
    if (!ReadEntry(first_, plan.First) || !ReadEntry(second_, plan.Second)) return 1;
    plan.Mode = mode_->currentIndex();
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string column = ToEngineText(list_->currentItem()->text());
  std::vector<TAlteredTable> altered;
  // The column is passed by its name as listed, not by its position, along with all the tables
  // chosen in the box.
  AlterParametricTables(tableBox_->Chooser().ChosenTables(), column, spinFirst_->value(),
                        spinLast_->value(), clear, plan, &altered);
  QApplication::restoreOverrideCursor();
  // OK records what it leaves in the tables (Apply followed by Cancel leaves
  // nothing), one line per table changed.
  if (record) {
    const std::string action =
        clear ? std::string("Clear ")
              : AlterValuesSeriesText(ToEngineText(first_->text()), plan.Mode, ToEngineText(second_->text()));
    // The run range comes from each table's own result, not from the spin boxes; the action text
    // is the same for all of them.
    for (const TAlteredTable& t : altered)
      RecordMacroLine(AlterValuesMacroLine(t.Name, column, t.First, t.Last, action));
  }
  return 0;
}

// Puts back every parametric column, not just those of the table shown, which undoes each earlier
// Apply. The flag lets this happen only once per dialog.
void TAlterValuesDlg::CancelBtnClick() {
  if (cancelled_) return;
  cancelled_ = true;
  ForEachColumn([](TTableColumn& c) { RestoreColumnValues(c); });
}

}  // namespace kov
