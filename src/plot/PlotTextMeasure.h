// How a plot text item is measured, the same way by the curve builder (which
// centres the axis titles it makes) and by the drawing: the markup item of a
// text item, the options of a drawing, the extent the item takes when drawn
// at scale 1, and the measure of texts in the plot's fonts. The plot window
// installs the measure of its fonts; without a window an estimate from the
// screen font's character width and line height serves.
#pragma once

#include "plot/PlotRecords.h"
#include "plot/TextMarkup.h"

namespace kov {

// The length of a legend entry's line sample, drawn left of its text, in
// pixels at drawing scale 1.
constexpr int LegendSampleWidth = 30;
// How far right of the plot's left edge a legend entry's text stands at the
// least: its sample, with the white ground behind it 2 pixels wider, keeps
// clear of the frame line (3 pixels wide when thick, about that edge).
constexpr int LegendEntryInset = LegendSampleWidth + 2 + 3;

TMarkupItem MarkupItemOf(const TPlotTextRec& item);
// The options of a drawing at DrawScale: the preferences' subscripts, the
// list separator and the screen's measures.
TMarkupOptions PlotMarkupOptions(Extended drawScale, int tabStripHeight);

// Width and height of the box the item takes when drawn at scale 1 (its
// reading direction along the height for a vertical item).
struct TTextExtent {
  int Width = 0;
  int Height = 0;
};
TTextExtent DrawnTextExtent(const TPlotTextRec& item, const TMarkupMetrics& metrics);

// The measure in use: the installed one, else the estimate. Null uninstalls.
void SetPlotTextMeasure(const TMarkupMetrics* metrics);
const TMarkupMetrics& PlotTextMeasure();

// The estimate: the screen font's character width and line height at 10
// points, in proportion to the size, a tenth wider for bold.
class TEstimatedTextMetrics : public TMarkupMetrics {
 public:
  int Width(const TMarkupFont& font, const std::string& text) const override;
  int Height(const TMarkupFont& font, const std::string& text) const override;
};

}  // namespace kov
