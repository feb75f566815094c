#include "core/ui/ColourDialog.h"

#include <QColorDialog>
#include <QString>

#include <algorithm>
#include <cctype>

#include "core/Settings.h"

namespace kov {

int CustomColourPlace(int letter) {
  // The dialog shows its sixteen custom colours in two rows of eight and
  // numbers them down each column; the letters run along the rows (A..H the
  // top row, I..P the bottom one), as the user reads them.
  return QColorDialog::customCount() == 16 && letter >= 0 && letter < 16 ? (letter % 8) * 2 + letter / 8 : letter;
}

void LoadCustomColours() {
  const int places = QColorDialog::customCount();
  for (int i = 0; i < places; ++i) QColorDialog::setCustomColor(i, QColor(Qt::white));
  for (const std::string& entry : Settings.CustomColours) {
    // "ColorX=hex": the letter names the slot.
    if (entry.size() < 8 || entry.compare(0, 5, "Color") != 0 || entry[6] != '=') continue;
    const int slot = std::toupper(static_cast<unsigned char>(entry[5])) - 'A';
    if (slot < 0 || slot >= places) continue;
    bool ok = false;
    const uint value = QString::fromLatin1(entry.substr(7).c_str()).trimmed().toUInt(&ok, 16);
    // A colour value: red in the low byte, blue in the high one.
    if (ok) QColorDialog::setCustomColor(CustomColourPlace(slot), QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
  }
}

std::vector<std::string> DefaultCustomColours() {
  return {"ColorA=000000", "ColorB=FF0000", "ColorC=0000FF", "ColorD=408000", "ColorE=800080", "ColorF=004080",
          "ColorG=00FFFF", "ColorH=00FF00", "ColorI=008080", "ColorJ=FFFF80", "ColorK=808080", "ColorL=FF80FF",
          "ColorM=C0C0C0", "ColorN=800000", "ColorO=808040", "ColorP=4080FF"};
}

void KeepCustomColours() {
  std::vector<std::string> kept;
  const int places = std::min(QColorDialog::customCount(), 26);
  for (int i = 0; i < places; ++i) {
    const QColor c = QColorDialog::customColor(CustomColourPlace(i));
    const uint value = static_cast<uint>(c.red()) | static_cast<uint>(c.green()) << 8 | static_cast<uint>(c.blue()) << 16;
    kept.push_back("Color" + std::string(1, static_cast<char>('A' + i)) + "=" +
                   QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper().toStdString());
  }
  Settings.CustomColours = std::move(kept);
}

QColor ChooseColour(const QColor& initial, QWidget* parent) {
  LoadCustomColours();
  const QColor chosen = QColorDialog::getColor(initial, parent);
  KeepCustomColours();
  return chosen;
}

}  // namespace kov
