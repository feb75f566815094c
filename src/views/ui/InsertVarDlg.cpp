/*
 * Lets the user pick a variable of the main program and choose which of its name, value and units
 * to insert. The list is filled on construction and again whenever the array check box is toggled.
 * OK and a double click on a row take the same path, which closes the dialog only when both Kind
 * and VarIndex give a usable answer. The caller then reads the choice through these two methods.
 */
#include "views/ui/InsertVarDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "core/Problems.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "views/ReportWindowModel.h"

namespace kov {

TInsertVarintoRTFDlg::TInsertVarintoRTFDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("InsertVarintoRTFDlg"));
  setWindowTitle(QStringLiteral("Insert Variable"));
  VarList = new QListWidget(this);
  HideArrayElmtsCB = new QCheckBox(QStringLiteral("Hide array variables"), this);
  auto* kinds = new QGroupBox(QStringLiteral("Insertion Type"), this);
  NameBox = new QCheckBox(QStringLiteral("Name"), kinds);
  ValueBox = new QCheckBox(QStringLiteral("Value"), kinds);
  UnitsBox = new QCheckBox(QStringLiteral("Units"), kinds);
  NameBox->setChecked(true);
  ValueBox->setChecked(true);
  UnitsBox->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OKBtn = buttons->button(QDialogButtonBox::Ok);
  auto* boxes = new QHBoxLayout(kinds);
  boxes->addWidget(NameBox);
  boxes->addWidget(ValueBox);
  boxes->addWidget(UnitsBox);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(VarList);
  layout->addWidget(HideArrayElmtsCB);
  layout->addWidget(kinds);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TInsertVarintoRTFDlg::OKBtnClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(HideArrayElmtsCB, &QCheckBox::toggled, this, &TInsertVarintoRTFDlg::FillVarList);
  connect(VarList, &QListWidget::itemDoubleClicked, this, &TInsertVarintoRTFDlg::OKBtnClick);
  // Comes last because it reads the check box and fills the list, both created above.
  FillVarList();
}

// The main program's variables in the order of their first use, in upper
// case, without the program's own ("@") and unused (-9) ones and, when the
// box says so, without array elements.
void TInsertVarintoRTFDlg::FillVarList() {
  // Refilling drops the user's selection; the first row becomes current again below.
  VarList->clear();
  if (TProblemRec* p = Workspace.MainProblem)
    for (int i = 1; i <= p->Model.VariableCount; ++i) {
      const TVariableRec* v = p->Var(i);
      // The test for an empty name must stay ahead of the looks at its first and last characters.
      if (!v || v->Name.empty() || v->Name[0] == '@' || v->FirstUse == -9) continue;
      if (HideArrayElmtsCB->isChecked() && v->Name.back() == ']') continue;
      auto* item = new QListWidgetItem(FromEngineText(UpperCase1252(v->Name)), VarList);
      // The row carries the variable's number, since skipped variables make the two differ: if
      // variable 1 is "@x" and 2 is "a", row 0 holds 2.
      item->setData(Qt::UserRole, i);
    }
  if (VarList->count() > 0) VarList->setCurrentRow(0);
}

// A combination of the boxes that makes no field, or no variable to insert,
// keeps the dialog open.
void TInsertVarintoRTFDlg::OKBtnClick() {
  if (Kind() == 0 || VarIndex() <= 0) {
    ThrottledBeep();
    return;
  }
  accept();
}

int TInsertVarintoRTFDlg::Kind() const {
  return FieldKindOfBoxes(NameBox->isChecked(), ValueBox->isChecked(), UnitsBox->isChecked());
}

// Variable numbers start at 1, so 0 can stand for no current row, as in an empty list.
int TInsertVarintoRTFDlg::VarIndex() const {
  const QListWidgetItem* item = VarList->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

}  // namespace kov
