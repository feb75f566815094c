/*
 * Turns plot text items into markup items, gathers the drawing options from the global settings,
 * and finds an item's extent by laying it out without drawing. The measure handed out by
 * PlotTextMeasure is the one SetPlotTextMeasure stored last, or the built-in estimate when that is
 * null.
 */
#include "plot/PlotTextMeasure.h"

#include <cmath>

#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/Rounding.h"
#include "core/StateRegistry.h"

namespace kov {

namespace {

// Not owned: the object must stay alive until another measure or null is installed.
const TMarkupMetrics* installed = nullptr;
TStatePartRegistration textMeasurePart{StateHookSet("PropPlotMeasureText", "", slPlot, 0, installed)};

}  // namespace

TMarkupItem MarkupItemOf(const TPlotTextRec& item) {
  TMarkupItem mi;
  mi.Text = item.Text;
  mi.Rect = SmallRectToRect(item.TextRect);
  mi.Font = {item.TextFont, item.TextSize, item.TextStyle, item.TextColor};
  mi.Orientation = item.Orientation;
  mi.Angle = item.Angle;
  mi.VerticalExtent = item.VerticalExtent;
  mi.AsWritten = item.AsWritten != 0;
  return mi;
}

TMarkupOptions PlotMarkupOptions(Extended drawScale, int tabStripHeight) {
  TMarkupOptions o;
  o.DrawScale = drawScale;
  o.DisplaySubscripts = Settings.Preferences.Subscripts != 0;
  o.ListSeparator = Settings.ListSeparator;
  o.TabStripHeight = tabStripHeight;
  o.ScreenLineHeight = Program.ScreenLineHeight;
  o.ScreenCharWidth = Program.ScreenCharWidth;
  return o;
}

TTextExtent DrawnTextExtent(const TPlotTextRec& item, const TMarkupMetrics& metrics) {
  TMarkupItem mi = MarkupItemOf(item);
  // Unmeasured, well inside the window: nothing moves the box.
  mi.Rect = {0, 0, 999, 999};
  const TMarkupLayout l = LayoutTextMarkup(mi, PlotMarkupOptions(1, 0), metrics);
  return {l.Rect.Right - l.Rect.Left, l.Rect.Bottom - l.Rect.Top};
}

void SetPlotTextMeasure(const TMarkupMetrics* metrics) { installed = metrics; }

const TMarkupMetrics& PlotTextMeasure() {
  // Static, so the returned reference stays valid after the call.
  static const TEstimatedTextMetrics estimate;
  return installed ? *installed : estimate;
}

int TEstimatedTextMetrics::Width(const TMarkupFont& font, const std::string& text) const {
  const double bold = (font.Style & 1) != 0 ? 1.1 : 1.0;
  // Bit 0 of Style means bold. Eight characters of width 7 at size 12 in bold give 8 * 7 * 1.2 *
  // 1.1 = 73.92, so 74.
  return RoundHalfAwayToInt(static_cast<double>(text.size()) * Program.ScreenCharWidth * font.Size / 10.0 * bold);
}

int TEstimatedTextMetrics::Height(const TMarkupFont& font, const std::string& text) const {
  return text.empty() ? 0 : RoundHalfAwayToInt(Program.ScreenLineHeight * font.Size / 10.0);
}

}  // namespace kov
