#include "views/ui/InsertVarDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Problems.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "views/ReportWindowModel.h"

namespace kov {

TInsertVarintoRTFDlg::TInsertVarintoRTFDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("InsertVarintoRTFDlg"));
  setWindowTitle(QStringLiteral("Insert Variable"));
  VarList = new QListWidget(this);
  if (TProblemRec* p = Workspace.MainProblem)
    for (int i = 1; i <= p->Model.VariableCount; ++i)
      if (TVariableRec* v = p->Var(i)) {
        auto* item = new QListWidgetItem(FromEngineText(v->Name), VarList);
        item->setData(Qt::UserRole, i);
      }
  VarList->sortItems();
  if (VarList->count() > 0) VarList->setCurrentRow(0);
  NameBox = new QCheckBox(QStringLiteral("Name"), this);
  ValueBox = new QCheckBox(QStringLiteral("Value"), this);
  UnitsBox = new QCheckBox(QStringLiteral("Units"), this);
  NameBox->setChecked(true);
  ValueBox->setChecked(true);
  UnitsBox->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OKBtn = buttons->button(QDialogButtonBox::Ok);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(NameBox);
  boxes->addWidget(ValueBox);
  boxes->addWidget(UnitsBox);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(VarList);
  layout->addLayout(boxes);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  for (QCheckBox* b : {NameBox, ValueBox, UnitsBox})
    connect(b, &QCheckBox::toggled, this, &TInsertVarintoRTFDlg::UpdateOK);
  connect(VarList, &QListWidget::currentRowChanged, this, &TInsertVarintoRTFDlg::UpdateOK);
  connect(VarList, &QListWidget::itemDoubleClicked, this, [this] {
    if (OKBtn->isEnabled()) accept();
  });
  UpdateOK();
}

int TInsertVarintoRTFDlg::Kind() const {
  return FieldKindOfBoxes(NameBox->isChecked(), ValueBox->isChecked(), UnitsBox->isChecked());
}

int TInsertVarintoRTFDlg::VarIndex() const {
  const QListWidgetItem* item = VarList->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TInsertVarintoRTFDlg::UpdateOK() { OKBtn->setEnabled(Kind() != 0 && VarIndex() > 0); }

}  // namespace kov
