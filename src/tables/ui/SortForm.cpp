/*
 * Asks how to sort a table by one column and passes the answer to TTableForm::SortRows. The caller
 * sets SortCaption, SortKind and SortColumn and then calls Activate, which resets the choices. OK
 * runs OKClick and then closes the dialog, whether or not anything was sorted. SortColumn is a
 * plain pointer that the dialog does not own, so the column must still exist when OK is pressed.
 */
#include "tables/ui/SortForm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/TextCodec.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableDialogParts.h"

namespace kov {

// A column T in Table 1 gives "Sort T in Table 1". HeaderInfo fills the format and units too,
// which are not used here; a null column leaves the name empty.
std::string SortFormCaption(TTableForm& form, TTableColumn* column) {
  std::string name, units;
  TDisplayFormat format;
  // The parametric table's columns carry no header of their own: the name
  // shown is the variable's.
  if (column) form.HeaderInfo(column, name, format, units);
  return "Sort " + name + " in " + form.TableName;
}

TSortForm::TSortForm(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("SortForm"));
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  // Radio buttons exclude each other among the children of one parent, so the order pair and the
  // column pair each need a group box of their own.
  auto* order = new QGroupBox(QStringLiteral("Order"), this);
  order->setObjectName(QStringLiteral("GroupBox1"));
  auto* ov = new QVBoxLayout(order);
  Ascending = new QRadioButton(QStringLiteral("Ascending"), order);
  Ascending->setObjectName(QStringLiteral("Ascending"));
  Descending = new QRadioButton(QStringLiteral("Descending"), order);
  Descending->setObjectName(QStringLiteral("Descending"));
  ov->addWidget(Ascending);
  ov->addWidget(Descending);
  auto* apply = new QGroupBox(QStringLiteral("Apply to"), this);
  apply->setObjectName(QStringLiteral("GroupBox2"));
  auto* av = new QVBoxLayout(apply);
  ThisColumn = new QRadioButton(QStringLiteral("This column "), apply);
  ThisColumn->setObjectName(QStringLiteral("thisColumn"));
  AllColumns = new QRadioButton(QStringLiteral("All Columns"), apply);
  AllColumns->setObjectName(QStringLiteral("AllColumns"));
  AllColumns->setChecked(true);
  av->addWidget(ThisColumn);
  av->addWidget(AllColumns);
  top->addWidget(order);
  top->addWidget(apply);
  v->addLayout(top);

  auto* range = new QGroupBox(QStringLiteral("Row Range"), this);
  range->setObjectName(QStringLiteral("GroupBox3"));
  auto* rl = new QHBoxLayout(range);
  TopSpin = new QSpinBox(range);
  TopSpin->setObjectName(QStringLiteral("TopSpin"));
  BotSpin = new QSpinBox(range);
  BotSpin->setObjectName(QStringLiteral("BotSpin"));
  for (QSpinBox* s : {TopSpin, BotSpin}) s->setRange(1, 999999);
  auto* from = new QFormLayout;
  from->addRow(QStringLiteral("from:"), TopSpin);
  auto* to = new QFormLayout;
  to->addRow(QStringLiteral("to:"), BotSpin);
  rl->addLayout(from);
  rl->addSpacing(12);
  rl->addLayout(to);
  v->addWidget(range);

  QPushButton* ok = AddDialogButtons(this, v, false);
  connect(ok, &QPushButton::clicked, this, [this] {
    OKClick();
    accept();
  });
}

void TSortForm::Activate() {
  setWindowTitle(FromEngineText(SortCaption));
  TopSpin->setValue(1);
  // A kind outside 1 to 4 counts as one row, and an empty table is raised to 1, the spin box's
  // minimum.
  const int rows = SortKind >= 1 && SortKind <= 4 ? Tables.TableRows[SortKind] : 1;
  BotSpin->setValue(std::max(rows, 1));
  // Checking one button of a pair clears the other, so choices from an earlier use do not linger.
  Ascending->setChecked(true);
  AllColumns->setChecked(true);
  adjustSize();
}

void TSortForm::OKClick() {
  TTableForm* f = SortKind >= 1 && SortKind <= 4 ? Tables.TableForms[SortKind].get() : nullptr;
  if (!f || !SortColumn) return;
  // Both ends count: rows 3 to 4 are two and get sorted, while 3 to 3 gives 1 and 5 to 2 gives -2,
  // and both return with the table unchanged.
  if (BotSpin->value() - TopSpin->value() + 1 < 2) return;
  f->SortRows(SortColumn, TopSpin->value(), BotSpin->value(), Descending->isChecked(), AllColumns->isChecked());
}

}  // namespace kov
