#include "diagram/ui/DiagramAlignDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <vector>

#include "core/ui/Drawing.h"

namespace kov {

namespace {

QGroupBox* ChoiceGroup(const QString& title, const QStringList& captions, QButtonGroup*& group,
                       std::vector<QRadioButton*>& buttons, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(box);
  for (int tag = 0; tag < captions.size(); ++tag) {
    auto* b = new QRadioButton(captions[tag], box);
    group->addButton(b, tag);
    layout->addWidget(b);
    buttons.push_back(b);
  }
  buttons.front()->setChecked(true);
  return box;
}

}  // namespace

TAllignDlg::TAllignDlg(int count, QWidget* parent) : TDlgForm(parent) {
  setWindowTitle(QStringLiteral("Alignment"));
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  std::vector<QRadioButton*> h, v;
  row->addWidget(ChoiceGroup(QStringLiteral("Horizontal"),
                             {"No change", "Left sides", "Right sides", "Centers", "Space Equally", "Center wrt X-axis"},
                             Horizontal, h, this));
  row->addWidget(ChoiceGroup(QStringLiteral("Vertical"),
                             {"No change", "Tops", "Bottoms", "Centers", "Space Equally", "Center wrt Y-axis"},
                             Vertical, v, this));
  top->addLayout(row);
  NC_H = h[0];
  SpaceHEqual = h[4];
  CenterXRB = h[5];
  NC_V = v[0];
  SpaceVEqual = v[4];
  CenterYRB = v[5];
  SpaceHEqual->setEnabled(count >= 3);
  SpaceVEqual->setEnabled(count >= 3);
  if (count == 1)
    for (std::vector<QRadioButton*>* list : {&h, &v})
      for (size_t k = 1; k < 5; ++k) (*list)[k]->setEnabled(false);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  top->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OKClick(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TAllignDlg::OKClick() {
  AlignHorizontal = Horizontal->checkedId();
  AlignVertical = Vertical->checkedId();
  accept();
}

TDGridDlg::TDGridDlg(int spacingX, int spacingY, int colorNumber, QWidget* parent) : TDlgForm(parent) {
  setWindowTitle(QStringLiteral("Diagram Grid Information"));
  auto* form = new QFormLayout(this);
  // The spin boxes set no limits of their own.
  SpinX = new QSpinBox(this);
  SpinX->setRange(INT_MIN, INT_MAX);
  SpinX->setValue(spacingX);
  SpinY = new QSpinBox(this);
  SpinY->setRange(INT_MIN, INT_MAX);
  SpinY->setValue(spacingY);
  GridColorBox = new QComboBox(this);
  for (int k = 0; k < 16; ++k) {
    // Each entry is a filled rectangle of its colour in a white frame.
    QPixmap swatch(48, 14);
    swatch.fill(Qt::white);
    QPainter p(&swatch);
    p.fillRect(swatch.rect().adjusted(2, 2, -2, -2), ColorOfIndex(k + 1));
    p.end();
    GridColorBox->addItem(QIcon(swatch), QString());
  }
  GridColorBox->setIconSize(QSize(48, 14));
  GridColorBox->setCurrentIndex(colorNumber >= 0 && colorNumber < 16 ? colorNumber : 9);
  form->addRow(QStringLiteral("X-grid spacing"), SpinX);
  form->addRow(QStringLiteral("Y-grid spacing"), SpinY);
  form->addRow(QStringLiteral("Color"), GridColorBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

}  // namespace kov
