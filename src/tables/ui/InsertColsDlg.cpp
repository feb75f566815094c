/*
 * Collects a table, a mode, a place and a count, and has InsertDeleteLookupColumns insert or
 * delete lookup table columns accordingly. The constructor builds the controls, connects them and
 * then calls Activate, which loads the start values from the fields. ModeChanged words the place
 * choices for the chosen mode. OKBtnClick writes the controls back to the fields, makes the change
 * and decides whether the dialog may close.
 */
#include "tables/ui/InsertColsDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/TextCodec.h"
#include "tables/TableEditing.h"
#include "tables/TableState.h"
#include "tables/ui/TableDialogParts.h"
#include "tables/ui/TableWindow.h"

namespace kov {

TInsertColsDlg::TInsertColsDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("InsertColsDlg"));
  setWindowTitle(QStringLiteral("Insert or Delete Lookup Table Columns"));
  HelpContext = 61;
  auto* v = new QVBoxLayout(this);
  auto* name = new QFormLayout;
  TableIDBox = new QComboBox(this);
  TableIDBox->setObjectName(QStringLiteral("TableIDBox"));
  TableIDBox->setMinimumContentsLength(16);
  // Without a lookup window the box stays empty. Tables are numbered from 1 and rows from 0, so
  // TableNo 2 selects row 1.
  if (TTableForm* f = Tables.TableForms[tkLookup].get()) {
    for (const std::string& c : f->TabCaptions()) TableIDBox->addItem(FromEngineText(c));
    TableIDBox->setCurrentIndex(f->TableNo - 1);
  }
  name->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  name->addRow(QStringLiteral("Table Name"), TableIDBox);
  v->addLayout(name);

  auto* mode = new QHBoxLayout;
  InsertButton = new QRadioButton(QStringLiteral("Insert Columns"), this);
  InsertButton->setObjectName(QStringLiteral("InsertButton"));
  DeleteButton = new QRadioButton(QStringLiteral("Delete Columns"), this);
  DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
  mode->addWidget(InsertButton);
  mode->addWidget(DeleteButton);
  mode->addStretch(1);
  v->addLayout(mode);

  // Radio buttons exclude one another among those with the same parent. The group box as parent
  // keeps the three places apart from the Insert and Delete pair, which belongs to the dialog.
  auto* where = new QGroupBox(this);
  auto* w = new QGridLayout(where);
  Attop = new QRadioButton(QStringLiteral("At left"), where);
  Attop->setObjectName(QStringLiteral("Attop"));
  Atbottom = new QRadioButton(QStringLiteral("At right"), where);
  Atbottom->setObjectName(QStringLiteral("Atbottom"));
  AfterRow = new QRadioButton(QStringLiteral("After column"), where);
  AfterRow->setObjectName(QStringLiteral("AfterRow"));
  AfterColEdit = new QSpinBox(where);
  AfterColEdit->setObjectName(QStringLiteral("AfterColEdit"));
  AfterColEdit->setRange(1, 999);
  w->addWidget(Attop, 0, 0);
  w->addWidget(Atbottom, 1, 0);
  w->addWidget(AfterRow, 2, 0);
  w->addWidget(AfterColEdit, 2, 1);
  w->setColumnStretch(2, 1);
  v->addWidget(where);

  auto* count = new QFormLayout;
  ColsEdit = new QSpinBox(this);
  ColsEdit->setObjectName(QStringLiteral("ColsEdit"));
  ColsEdit->setRange(1, 999);
  count->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  count->addRow(QStringLiteral("No. of Columns"), ColsEdit);
  v->addLayout(count);

  QPushButton* ok = AddDialogButtons(this, v, false);
  connect(ok, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  connect(AfterRow, &QRadioButton::toggled, AfterColEdit, &QSpinBox::setEnabled);
  // Typing into the column box chooses "After column".
  connect(AfterColEdit, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) { AfterRow->setChecked(true); });
  connect(InsertButton, &QRadioButton::toggled, this, &TInsertColsDlg::ModeChanged);
  // Comes last because it needs all the controls to exist.
  Activate();
}

void TInsertColsDlg::Activate() {
  (InsertMode ? InsertButton : DeleteButton)->setChecked(true);
  {
    // Keeps the start value from choosing "After column" through the valueChanged connection.
    const QSignalBlocker block(AfterColEdit);
    AfterColEdit->setValue(AfterColNo);
  }
  (Position == 0 ? Attop : Position == 1 ? Atbottom : AfterRow)->setChecked(true);
  // Needed because toggled is sent on a change alone: if "After column" was unchecked and stays
  // so, the connection would leave the column box enabled.
  AfterColEdit->setEnabled(Position == 2);
  ColsEdit->setValue(ColsToChange);
  // Called directly for the same reason: starting in delete mode may leave InsertButton unchanged,
  // and then the captions would not be set.
  ModeChanged();
}

void TInsertColsDlg::ModeChanged() {
  // Runs at the start and at each change of mode. Switching to delete with the right side chosen
  // moves the choice to the left, but the user can pick "From right" afterwards.
  const bool insert = InsertButton->isChecked();
  Attop->setText(insert ? QStringLiteral("At left") : QStringLiteral("From left"));
  Atbottom->setText(insert ? QStringLiteral("At right") : QStringLiteral("From right"));
  // Deleting from the right is not offered as a starting choice.
  if (!insert && Atbottom->isChecked()) Attop->setChecked(true);
}

bool TInsertColsDlg::OKBtnClick() {
  InsertMode = InsertButton->isChecked();
  Position = Attop->isChecked() ? ipTop : Atbottom->isChecked() ? ipBottom : ipAfter;
  AfterColNo = AfterColEdit->value();
  ColsToChange = ColsEdit->value();
  // The row in the table box plus 1 is the table number. The window is refreshed whatever the
  // result, and a result other than 1 returns false, which keeps the dialog open with its entries.
  const int32_t result =
      InsertDeleteLookupColumns(TableIDBox->currentIndex() + 1, InsertMode, static_cast<TInsertPosition>(Position),
                                AfterColNo, ColsToChange);
  RefreshTableWindow(tkLookup);
  return result == 1;
}

}  // namespace kov
