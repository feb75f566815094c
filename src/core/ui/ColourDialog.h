// The colour dialog every window opens shares one set of sixteen custom
// colours, kept in Settings.CustomColours ("ColorA=" to "ColorP=" and a
// colour value $BBGGRR in hex; a letter not listed is white), which
// documents store and restore.
#pragma once

#include <QColor>

#include <string>
#include <vector>

class QWidget;

namespace kov {

// The sixteen the program starts with (the main frame sets them).
std::vector<std::string> DefaultCustomColours();
// The dialog's place of the colour of a letter (0 for "ColorA").
int CustomColourPlace(int letter);
// Gives the dialog the kept colours.
void LoadCustomColours();
// Takes the dialog's sixteen back into the kept list.
void KeepCustomColours();
// Opens the colour dialog on Initial between the two; an invalid colour
// when the user cancels.
QColor ChooseColour(const QColor& initial, QWidget* parent);

}  // namespace kov
