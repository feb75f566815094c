/*
 * Builds the dialog that inserts or deletes rows in parametric or lookup tables and hands the
 * change to InsertDeleteRuns. The constructor notes the current table, takes its undo copy, builds
 * the controls and calls Activate, which copies the public fields into them. Choosing a table in
 * the box switches the window's tab, so OK and Cancel both go back to the starting table before
 * they do anything else. OK reads the values from the controls, not from the fields.
 */
#include "tables/ui/InsertRunsDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/CommandState.h"
#include "platform/TextCodec.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"

namespace kov {

TInsertRunsDlg::TInsertRunsDlg(int32_t kind, QWidget* parent) : TDlgForm(parent) {
  TableKind = kind == tkLookup ? tkLookup : tkParametric;
  const bool runs = TableKind == tkParametric;
  HelpContext = runs ? 54 : 60;
  Commands.Frame.DialogActive = true;
  setWindowTitle(runs ? QStringLiteral("Insert or Delete Parametric Table Runs")
                      : QStringLiteral("Insert or Delete Lookup Table Rows"));
  TTableForm* f = Tables.TableForms[TableKind].get();
  StartTableNo = f ? f->TableNo : 0;
  // The undo copy is taken before the table box exists, while the form is still on the table whose
  // number was just stored.
  if (f) f->MakeUndo();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Table:"), this));
  TableIDBox = new TTableChooserBox(this);
  TableIDBox->FillFromTables(false, TableKind);
  // Item 0 stands for all tables, so item 3 shows tab index 2 and item 0 leaves the shown tab
  // alone. OKBtn is null until the button box is built further down, hence the check.
  TableIDBox->OnChoice = [this](int item) {
    // The table chosen is shown, so that the user sees what is changed.
    if (item > 0)
      if (TTableWindow* w = TableWindowOfKind(TableKind)) w->SelectTab(item - 1);
    if (OKBtn) OKBtn->setEnabled(TableIDBox->Chooser().ChosenCount() > 0);
  };
  layout->addWidget(TableIDBox);
  auto* mode = new QHBoxLayout;
  InsertButton = new QRadioButton(runs ? QStringLiteral("Insert Runs") : QStringLiteral("Insert Rows"), this);
  DeleteButton = new QRadioButton(runs ? QStringLiteral("Delete Runs") : QStringLiteral("Delete Rows"), this);
  InsertButton->setChecked(true);
  mode->addWidget(InsertButton);
  mode->addSpacing(40);
  mode->addWidget(DeleteButton);
  mode->addStretch(1);
  layout->addLayout(mode);
  // Qt makes radio buttons with the same parent exclusive. The group box as parent keeps the
  // position radios apart from Insert and Delete, which belong to the dialog.
  auto* where = new QGroupBox(this);
  auto* w = new QVBoxLayout(where);
  Attop = new QRadioButton(QStringLiteral("At top"), where);
  Atbottom = new QRadioButton(QStringLiteral("At bottom"), where);
  AfterRow = new QRadioButton(runs ? QStringLiteral("After run") : QStringLiteral("After row"), where);
  AfterRowEdit = new QSpinBox(where);
  AfterRowEdit->setRange(1, 99999);
  AfterRowEdit->setFixedWidth(90);
  Attop->setChecked(true);
  w->addWidget(Attop);
  w->addWidget(Atbottom);
  auto* after = new QHBoxLayout;
  after->addWidget(AfterRow);
  after->addWidget(AfterRowEdit);
  after->addStretch(1);
  w->addLayout(after);
  layout->addWidget(where);
  auto* count = new QHBoxLayout;
  RowsEdit = new QSpinBox(this);
  RowsEdit->setRange(1, 99999);
  RowsEdit->setFixedWidth(90);
  count->addWidget(new QLabel(runs ? QStringLiteral("No. of runs") : QStringLiteral("No. of rows"), this));
  count->addWidget(RowsEdit);
  count->addStretch(1);
  layout->addLayout(count);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OKBtn = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  AfterRowEdit->setEnabled(false);
  connect(AfterRow, &QRadioButton::toggled, AfterRowEdit, &QSpinBox::setEnabled);
  // A change of the value by code also chooses "After", which is why Activate blocks this signal.
  connect(AfterRowEdit, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) { AfterRow->setChecked(true); });
  connect(InsertButton, &QRadioButton::toggled, this, &TInsertRunsDlg::ModeChanged);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] {
    ShowStartTable();
    if (TTableForm* m = Tables.TableForms[TableKind].get()) m->DisposeUndo();
    reject();
  });
  // Shows the default field values. A caller that sets the fields after construction has to call
  // Activate again.
  Activate();
}

void TInsertRunsDlg::Activate() {
  (InsertMode ? InsertButton : DeleteButton)->setChecked(true);
  {
    // Showing the row does not choose "After".
    QSignalBlocker block(AfterRowEdit);
    AfterRowEdit->setValue(AfterRowNo);
  }
  (Position == ipAfter ? AfterRow : Position == ipBottom ? Atbottom : Attop)->setChecked(true);
  // Set directly because toggled is not sent when the radio already had the wanted state.
  AfterRowEdit->setEnabled(Position == ipAfter);
  RowsEdit->setValue(RowsToChange);
  // Called directly for the same reason: with Insert already checked no signal would set the
  // captions.
  ModeChanged();
  if (!DeleteButton->isEnabled()) RowsEdit->setFocus();
}

void TInsertRunsDlg::ModeChanged() {
  const bool insert = InsertButton->isChecked();
  Attop->setText(insert ? QStringLiteral("At top") : QStringLiteral("From the top"));
  Atbottom->setText(insert ? QStringLiteral("At bottom") : QStringLiteral("From the bottom"));
}

// With nothing chosen in the box the starting table is used: opened on table 3, the result is {3}.
// It is empty only if there was no current table at the start either.
std::vector<int32_t> TInsertRunsDlg::ChosenTables() const {
  std::vector<int32_t> tables = TableIDBox->Chooser().ChosenTables();
  if (tables.empty() && StartTableNo > 0) tables.push_back(StartTableNo);
  return tables;
}

// Table numbers count from 1 and tabs from 0, so table 3 is tab 2. Nothing happens when that table
// is already current.
void TInsertRunsDlg::ShowStartTable() {
  TTableForm* f = Tables.TableForms[TableKind].get();
  if (!f || StartTableNo < 1 || f->TableNo == StartTableNo) return;
  if (TTableWindow* w = TableWindowOfKind(TableKind)) w->SelectTab(StartTableNo - 1);
}

void TInsertRunsDlg::OKBtnClick() {
  // The change starts from the table the dialog opened on (its undo copy).
  ShowStartTable();
  const TInsertPosition position = Attop->isChecked() ? ipTop : Atbottom->isChecked() ? ipBottom : ipAfter;
  InsertDeleteRuns(TableKind, ChosenTables(), InsertButton->isChecked(), position, AfterRowEdit->value(),
                   RowsEdit->value());
  RefreshTableWindow(TableKind);
}

// Runs after OK too, so the starting table is current again whatever tab the box or the change
// left.
TInsertRunsDlg::~TInsertRunsDlg() {
  Commands.Frame.DialogActive = false;
  ShowStartTable();
}

}  // namespace kov
