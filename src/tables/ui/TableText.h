// The header texts of the table grid typeset as runs (subscripts, Greek
// letters, raised unit exponents) and drawn with a painter, on the screen
// and on a printed page alike.
#pragma once

#include <QColor>
#include <QFont>

#include "tables/TableModel.h"
#include "views/NameTypesetting.h"

class QPainter;

namespace kov {

struct THeaderText {
  TTextRuns Name;
  TTextRuns Units;
  bool AutoUnits = false;
};
// The name and units runs of a column header; with "Display subscripts and
// Greek symbols" off, plain text.
THeaderText TableHeaderText(TTableForm& Form, const TTableColumn* Column);

// Width of Runs in Font (the small size for sub- and superscripts).
// Draws Runs centred within Left..Left + Width (at least one pixel in) on
// the base line Baseline; returns their width.
int DrawTextRuns(QPainter& p, const QFont& font, const TTextRuns& runs, int left, int width, int baseline,
                 const QColor& colour);

}  // namespace kov
