// Painting the curves of a plot with their axes onto any paint device (the
// window, an image, a PDF page, an SVG file): the scales' ticks, labels and
// grid lines, the plot frame and zero lines, and each curve's line (straight,
// moving average, spline or polynomial), error bars and symbols, with the
// pens and symbols of the style codes (PlotPens.h). Pen lengths, tick
// lengths and font sizes are multiplied by DrawScale.
#pragma once

#include <QPolygon>
#include <QRect>

#include <cstddef>
#include <functional>

#include "core/Globals.h"
#include "plot/PlotRecords.h"
#include "plot/PlotScales.h"
#include "plot/PlotSmoothing.h"
#include "plot/ui/PlotPens.h"
#include "plot/ui/PlotText.h"

class QPainter;

namespace kov {

struct TPlotPaint;
// Draws an X-Y-Z curve (kinds 4 and 5); the painter's pen is the curve's
// (a segment plot's in its segment colour).
using TDrawXYZCurve = std::function<void(TPlotPaint& paint, TPlotCurveRec& curve)>;

// One painting of a plot.
struct TPlotPaint {
  // The painter, DrawScale and black-and-white rule; picture copies and
  // print previews (CopyingPicture) leave the clip region alone, clip
  // segments by hand and never skip X labels for overlap.
  TPlotCanvas Canvas;
  TPlotSettingsRec* Settings = nullptr;  // look, plot rectangle and curves
  int ScreenLineHeight = 16;
  TDrawXYZCurve DrawXYZCurve = nullptr;
  int SmoothSamples = kov::SmoothSamples;  // samples of a smoothed line: more on paper

  // What the painting learns from curve to curve (cleared by DrawPlotCurves).
  bool HasX2Axis = false;   // a curve on the upper X axis has been drawn
  bool HasY2Axis = false;   // a curve on the right Y axis has been drawn
  bool YGridDrawn = false;  // horizontal grid lines have been drawn
  int LastAxisColor = 0;    // palette colour of the axis labelled last
  std::vector<TPlotGridStroke> GridStrokes;  // every grid line drawn
};

// Draws every curve of the settings in chain order (nothing while the first
// curve is being prepared).
void DrawPlotCurves(TPlotPaint& paint);
// One curve with the axes it owns, its line, error bars and symbols, then the
// plot frame and its zero lines. The interval chosen for a zero interval is
// stored in the curve, and a smoothing that cannot be computed is switched
// off in the curve.
void DrawCurve(TPlotPaint& paint, size_t index);

// The axis pass of curve Index: the X axis for the first curve and for the
// first curve on the upper axis, the Y axis for every curve (labels by the
// first curve on each side).
void DrawCurveAxes(TPlotPaint& paint, size_t index);
// One tick label of axis slot Slot anchored at (X, Y); exponents in the
// 10^n layout. Returns false when the label was skipped for overlap.
struct TTickLabelState {
  bool HavePrevious = false;
  int PreviousEnd = 0;  // where the last label ended (its left end on a reversed X axis)
};
bool DrawTickLabel(TPlotPaint& paint, int slot, int x, int y, const std::string& text,
                   TTickLabelState& state);
void DrawPlotFrame(TPlotPaint& paint);
void DrawZeroLines(TPlotPaint& paint, const TPlotCurveRec& curve);

}  // namespace kov
