// The lowest drawing layer of plots: the canvas of one drawing (a painter on
// any paint device with its DrawScale and the black-and-white rule), the pens
// of the line style codes, patterned lines stroked dash by dash, and the plot
// symbols. Curves, legends, axes, grids, text items and drawing objects all
// draw through these, on the screen, in a picture and on the printer alike.
#pragma once

#include <QPoint>
#include <QPolygon>
#include <QRect>

#include "core/DrawingCodes.h"
#include "core/Globals.h"
#include "plot/PlotStyles.h"

class QPainter;
class QColor;

namespace kov {

// One drawing of a plot.
struct TPlotCanvas {
  QPainter* Painter = nullptr;
  // Multiplies pen widths, dash lengths, symbol and font sizes: 1 on the
  // screen, larger for the printer and for pictures.
  Extended DrawScale = 1;
  bool Printing = false;           // the printer or the print preview
  bool ExportingPicture = false;   // a picture for a file or the clipboard
  bool ExportingBitmap = false;    // the picture is a bitmap
  bool CopyingPicture = false;     // no selection marks in the copy
  bool PrintInColor = true;        // "Print in color"
  bool CopyInColor = true;         // "Copy in color"
  // Grown to hold what is drawn (the window's scroll range); nullptr: not kept.
  TIntRect* DrawnExtent = nullptr;

  // Lines, symbols and text turn black; object fills turn grey.
  bool BlackAndWhite() const { return (Printing && !PrintInColor) || (ExportingPicture && !CopyInColor); }
  // The scale of the pieces of text items: whole numbers on paper and in
  // pictures, 1 on the screen.
  int TextScale() const;
  // Grows DrawnExtent to hold (X, Y), except on paper and in a bitmap copy.
  void FillPlotMinMax(int x, int y) const;
};

// A canvas on Painter with the program's printing state and the colour
// preferences ("Print in color", "Copy in color").
TPlotCanvas PlotCanvasOf(QPainter& painter, Extended drawScale, bool exportingPicture = false,
                         bool exportingBitmap = false);

// The painter's pen for a line style code in a palette colour (black in
// black and white); patterned codes leave the pattern in the pen's style for
// DrawDottedLine, and turn the brush colour white.
void SetPlotLineStyle(const TPlotCanvas& canvas, int style, int colorIndex);

// Width 1 black solid pen, copy mode, white brush colour.
void PenNormal(QPainter& painter);

// The segment From-To in the pattern of the painter's pen style, each dash
// a solid stroke of the pen's width; State carries the pattern on to the
// next segment of a poly-line.
void DrawDottedLine(const TPlotCanvas& canvas, QPoint from, QPoint to, TDashState& state);

// A poly-line in a line style code and palette colour: solid codes as one
// line, patterned codes dash by dash continuing round the corners, codes 0
// and 9..14 not at all.
void DrawPlotLine(const TPlotCanvas& canvas, int style, int colorIndex, const QPolygon& points);

// One symbol of Kind centred at (X, Y); BarCount, Bounds and BaseY shape the
// bars (16..21): a curve passes its point count, the plot rectangle and the
// row of Y = 0, a legend -1 and its sample box.
void DrawPlotSymbol(const TPlotCanvas& canvas, int x, int y, int kind, int colorIndex, int size,
                    int barCount, const TIntRect& bounds, int baseY);

// The same symbol at every point of a curve, in order (each halo just
// before its symbol), with the pens and brushes made once: what a curve of
// many points draws with. The same primitives as DrawPlotSymbol per point.
void DrawPlotSymbols(const TPlotCanvas& canvas, const QPolygon& points, int kind, int colorIndex, int size,
                     int barCount, const TIntRect& bounds, int baseY);

}  // namespace kov
