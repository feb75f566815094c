/*
 * Makes the colour swatches, the palette list and the font names for the plot dialogs, and hands
 * texts to the codec in either direction.
 */
#include "plot/ui/PlotDialogParts.h"

#include <QPainter>
#include <QPixmap>

#include "core/ui/Drawing.h"
#include "platform/TextCodec.h"
#include "plot/PlotRecords.h"

namespace kov {

QStringList PlotFontNames() {
  return {QStringLiteral("Default"),         QStringLiteral("Arial"),
          QStringLiteral("Times New Roman"), QStringLiteral("Courier New"),
          QStringLiteral("Symbol"),          QStringLiteral("Century SchoolBk"),
          QStringLiteral("Bookman Old Style"), QStringLiteral("MS Sans Serif")};
}

namespace {

QIcon Swatch(const QColor& c) {
  QPixmap pm(40, 16);
  pm.fill(Qt::white);
  QPainter p(&pm);
  // Filling 38 by 14 of the 40 by 16 pixels from (1,1) leaves one white pixel on each side.
  p.fillRect(QRect(1, 1, 38, 14), c);
  return QIcon(pm);
}

}  // namespace

QIcon PaletteIcon(int index) { return Swatch(ColorOfIndex(index)); }

QIcon ColorValueIcon(uint32_t value) { return Swatch(QColor::fromRgb(ColorValueToRGB(value))); }

QComboBox* NewPaletteBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setIconSize(QSize(40, 16));
  // Entries carry no data of their own, so the row number is the colour number; sorting or
  // inserting would break that.
  for (int i = 0; i <= 15; ++i) box->addItem(PaletteIcon(i), QString());
  return box;
}

QString DialogText(const std::string& s) { return FromEngineText(s); }
std::string EngineText(const QString& s) { return ToEngineText(s); }

}  // namespace kov
