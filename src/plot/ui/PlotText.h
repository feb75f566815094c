// Text items of plots drawn on a plot canvas: the layout of their codes
// (plot/TextMarkup.h) measured in the painter's fonts, a live variable
// value, the curve sample of a legend entry, the white ground and the frame;
// and the small text primitives (alignment, measuring, output) that axis
// labels and the band legend share.
#pragma once

#include <QLine>
#include <QPen>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "plot/PlotRecords.h"
#include "plot/TextMarkup.h"
#include "plot/ui/PlotPens.h"

namespace kov {

// The measures of text in the fonts of plot text items at a canvas's scale.
class TPlotTextMetrics : public TMarkupMetrics {
 public:
  explicit TPlotTextMetrics(const TPlotCanvas& canvas) : canvas_(canvas) {}
  int Width(const TMarkupFont& font, const std::string& text) const override;
  int Height(const TMarkupFont& font, const std::string& text) const override;

 private:
  const TPlotCanvas& canvas_;
};

// The same measures on the screen at scale 1 (what the window draws with),
// without a painter: the measure the curve builder places axis titles by.
class TScreenTextMetrics : public TMarkupMetrics {
 public:
  int Width(const TMarkupFont& font, const std::string& text) const override;
  int Height(const TMarkupFont& font, const std::string& text) const override;
};

// The anchor of OutTextxyP: H 1 left, 2 centre, 3 right; V 1 top, 2 middle,
// 3 bottom.
struct TTextAlign {
  int H = 1;
  int V = 1;
};

// Height of S in the painter's font; 0 for an empty S.
int TextHeightP(QPainter& painter, const std::string& s);
// S anchored at (X, Y) in the painter's font and pen; Opaque: on white.
void OutTextxyP(QPainter& painter, int x, int y, const std::string& s, bool opaque, TTextAlign align = {},
                bool symbolFace = false);

// A grid line as the axes drew it, with its pen.
struct TPlotGridStroke {
  QLine Line;
  QPen Pen;
};

// Where the plot window's text layout needs the window: the height of its
// tab strip (no item starts above it) and whether the time-sequence display
// runs (items it hid are then skipped).
struct TPlotTextPlace {
  int TabStripHeight = 0;
  bool TimeSequenceRunning = false;
  // The grid lines of the plot, drawn again inside the white ground of a
  // chart's value label: the ground hides the label's own line, not the
  // grid (null: grounds hide everything under them).
  const std::vector<TPlotGridStroke>* GridThroughGrounds = nullptr;
};

// Lays Item out, corrects its TextRect (and VerticalExtent) and, with Draw,
// draws it.
void RenderTextMarkup(const TPlotCanvas& canvas, bool draw, TPlotTextRec& item, const TPlotTextPlace& place);

// The whole drawing of one item: its live value, ground, text, legend
// sample (from Curves) and frame.
void DrawTextItem(const TPlotCanvas& canvas, TPlotTextRec& item, const TCurveChain& curves,
                  const TPlotTextPlace& place);

// Every item in list order; MarkSelected is called for a selected item on
// the screen (not on paper, not in a copy). Every item's corners, hidden or
// not, grow the drawn extent.
void DrawPlotTexts(const TPlotCanvas& canvas, std::vector<TPlotTextRec>& items, const TCurveChain& curves,
                   const TPlotTextPlace& place,
                   const std::function<void(const TPlotTextRec&)>& markSelected = nullptr);

}  // namespace kov
