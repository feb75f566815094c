#include "diagram/ui/DiagramZoomDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace kov {

int DiagZoomFactor(int choice, int typedValue) {
  switch (choice) {
    case dzScale50: return 50;
    case dzScale75: return 75;
    case dzScale125: return 125;
    case dzScale150: return 150;
    case dzScale200: return 200;
    case dzEnterValue: return std::clamp(typedValue, DiagZoomMinScale, DiagZoomMaxScale);
    default: return -100;  // fit to the window
  }
}

TDiagZoomDlg::TDiagZoomDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("DiagZoomDlg"));
  setWindowTitle(QStringLiteral("Change Window Size"));
  auto* v = new QVBoxLayout(this);
  v->setSizeConstraint(QLayout::SetFixedSize);
  auto* box = new QGroupBox(QStringLiteral("Scale factor"), this);
  box->setObjectName(QStringLiteral("ScaleRG"));
  auto* grid = new QGridLayout(box);
  group_ = new QButtonGroup(this);
  static const char* const captions[DiagZoomChoiceCount] = {"50%", "75%", "125%", "150%", "200%", "Fit to Window",
                                                             "Enter Value"};
  for (int i = 0; i < DiagZoomChoiceCount; ++i) {
    auto* b = new QRadioButton(QString::fromLatin1(captions[i]), box);
    group_->addButton(b, i);
    grid->addWidget(b, i, 0);
  }
  spin_ = new QSpinBox(box);
  spin_->setObjectName(QStringLiteral("SpinScale"));
  spin_->setRange(DiagZoomMinScale, DiagZoomMaxScale);
  spin_->setValue(DiagZoomDefaultScale);
  spin_->setSuffix(QStringLiteral(" %"));
  grid->addWidget(spin_, dzEnterValue, 1);
  v->addWidget(box);
  group_->button(dzFitToWindow)->setChecked(true);
  // A value typed or stepped in is the choice.
  connect(spin_, &QSpinBox::valueChanged, this, [this] { group_->button(dzEnterValue)->setChecked(true); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  v->addWidget(buttons);
}

QRadioButton* TDiagZoomDlg::Choice(int choice) const { return qobject_cast<QRadioButton*>(group_->button(choice)); }

int TDiagZoomDlg::ChosenIndex() const { return group_->checkedId(); }

int TDiagZoomDlg::Factor() const { return DiagZoomFactor(ChosenIndex(), spin_->value()); }

}  // namespace kov
