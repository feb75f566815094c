/*
 * Paints one sample per call on a small white pixmap and returns it as an icon; lines, symbols and
 * colours come from the plot's own drawing routines, bar fills from a table of brush patterns
 * here.
 */
#include "plot/ui/PlotSampleIcons.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "core/ui/Drawing.h"
#include "plot/ui/PlotPens.h"

namespace kov {

QIcon LineIcon(int style) {
  QPixmap pm(64, 16);
  pm.fill(Qt::white);
  QPainter p(&pm);
  // Style 0 stays blank: the list names it "None" in its text.
  DrawLineStyleSample(p, style, QRect(0, 0, 64, 16), 0, false);
  return QIcon(pm);
}

QIcon SymbolIcon(int kind) {
  QPixmap pm(40, 16);
  pm.fill(Qt::white);
  QPainter p(&pm);
  if (kind >= 16) {
    // A bar row: its fill pattern in black.
    static const Qt::BrushStyle fills[] = {Qt::SolidPattern, Qt::DiagCrossPattern, Qt::BDiagPattern,
                                           Qt::FDiagPattern, Qt::CrossPattern, Qt::NoBrush};
    p.setPen(Qt::black);
    // Kind 16 takes the first pattern and 21 the last; the clamp keeps a larger kind on NoBrush
    // instead of reading past the table.
    p.setBrush(QBrush(Qt::black, fills[std::clamp(kind - 16, 0, 5)]));
    p.drawRect(QRect(4, 2, 31, 11));
  } else if (kind > 0) {
    const TPlotCanvas canvas = PlotCanvasOf(p, 1);
    DrawPlotSymbol(canvas, 20, 8, kind, 0, 6, -1, TIntRect{0, 0, 40, 16}, 16);
  }
  return QIcon(pm);
}

QIcon ColorIcon(int index) {
  QPixmap pm(40, 16);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.fillRect(QRect(1, 1, 38, 14), ColorOfIndex(index));
  return QIcon(pm);
}

}  // namespace kov
