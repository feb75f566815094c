// Pieces the plot item dialogs share: the palette list (swatches of the
// sixteen plot colours), the font list of plot texts, and the conversion of
// texts between the dialogs and the engine (a typed character that the plot
// cannot keep is said through core/ui/UnkeptText.h).
#pragma once

#include <QComboBox>
#include <QIcon>
#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace kov {

// The faces of the font numbers 0..7 as the lists name them.
QStringList PlotFontNames();
// A list of the palette colours 0..15 (entry n is colour n).
QComboBox* NewPaletteBox(QWidget* parent);
// A swatch of palette colour n framed in white.
QIcon PaletteIcon(int index);
// A swatch of a colour value (0x00BBGGRR).
QIcon ColorValueIcon(uint32_t value);

QString DialogText(const std::string& s);
std::string EngineText(const QString& s);

// Opens the item dialog called Name on the plot window (AxisDialog,
// TextItemDialog, LineDialog, BoxDialog, StringLabelDialog,
// ScaleLimitsDialog, AllowableStringsDialog); empty for another name.
std::function<void()> PlotDialogItem(const std::string& name);

}  // namespace kov
