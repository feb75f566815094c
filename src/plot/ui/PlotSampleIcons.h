// Small sample pictures of the plot dialogs' owner-drawn lists: a line
// style, a plot symbol or bar fill, a palette colour.
#pragma once

#include <QIcon>

namespace kov {

// A line style; style 0 ("None", named by the list's text) is blank.
QIcon LineIcon(int style);
// Symbol kinds 1..15; 16..21 a bar's fill; 0 an empty picture.
QIcon SymbolIcon(int kind);
QIcon ColorIcon(int index);

}  // namespace kov
