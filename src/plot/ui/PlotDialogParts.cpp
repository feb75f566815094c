#include "plot/ui/PlotDialogParts.h"

#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>

#include "core/Messages.h"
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
  p.fillRect(QRect(1, 1, 38, 14), c);
  return QIcon(pm);
}

}  // namespace

QIcon PaletteIcon(int index) { return Swatch(ColorOfIndex(index)); }

QIcon ColorValueIcon(uint32_t value) { return Swatch(QColor::fromRgb(ColorValueToRGB(value))); }

QComboBox* NewPaletteBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setIconSize(QSize(40, 16));
  for (int i = 0; i <= 15; ++i) box->addItem(PaletteIcon(i), QString());
  return box;
}

QString DialogText(const std::string& s) { return FromEngineText(s); }
std::string EngineText(const QString& s) { return ToEngineText(s); }

namespace {

// Told once per box: a second emoji in the same box needs no second box.
void TellOnce(QObject* box, const QString& text) {
  static const char* const told = "kovUnkeptCharactersTold";
  if (box->property(told).toBool()) return;
  std::u32string lost;
  ToEngineText(text, lost);
  if (lost.empty()) return;
  box->setProperty(told, true);
  DisplayMessage(UnkeptCharactersMessage(lost, "plot texts"), 4, true);
}

}  // namespace

void TellUnkeptCharacters(QLineEdit* edit) {
  // textEdited: what the user typed or pasted, not what the dialog put there.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) { TellOnce(edit, text); });
}

void TellUnkeptCharacters(QPlainTextEdit* edit) {
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { TellOnce(edit, edit->toPlainText()); });
}

}  // namespace kov
