#include "diagram/ui/DiagramAlignDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>

#include <climits>

#include "core/ui/Drawing.h"

namespace kov {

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
    // Each entry is a filled rectangle of its colour in a white frame; the
    // entry's row is the colour number the grid is drawn in.
    QPixmap swatch(48, 14);
    swatch.fill(Qt::white);
    QPainter p(&swatch);
    p.fillRect(swatch.rect().adjusted(2, 2, -2, -2), ColorOfIndex(k));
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
  // Three rows and the buttons: no empty area under them.
  resize(width(), sizeHint().height());
}

}  // namespace kov
