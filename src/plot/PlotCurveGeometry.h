// The pixels of one curve of a plot: its two scales and their mapping onto
// the plot rectangle, the points of its line (straight, moving average or
// smoothed), the points that carry symbols and error bars, and the error
// bars themselves. The painting (plot/ui) draws what these compute.
#pragma once

#include <vector>

#include "core/DrawingCodes.h"
#include "plot/PlotRecords.h"
#include "plot/PlotScales.h"
#include "plot/PlotSmoothing.h"

namespace kov {

// The scale of a curve's axis (AxisX or AxisY).
TAxisScale CurveScale(const TPlotCurveRec& curve, int axis);
// Stores an interval the tick walk chose back into the curve.
void StoreCurveInterval(TPlotCurveRec& curve, int axis, const TAxisScale& scale);

// The plot rectangle of the settings.
TPlotFrame FrameOfSettings(const TPlotSettingsRec& settings);

// Value to pixel of one curve: the reversal of the lower X slot and of the
// left Y slot applies to every curve, also on the upper and right axes.
struct TCurveMapping {
  TAxisScale X, Y;
  TAxisPixels XPixels, YPixels;
  TAxisMapper XMap, YMap;
  TIntPoint Pixel(Extended x, Extended y) const { return {XMap(x), YMap(y)}; }
};
TCurveMapping CurveMapping(const TPlotCurveRec& curve, const TPlotSettingsRec& settings);
// The same onto Frame (the working copy's frame while the settings' plot
// rectangle is not set from it).
TCurveMapping CurveMapping(const TPlotCurveRec& curve, const TPlotSettingsRec& settings, const TPlotFrame& frame);

// Value number Col (1-based) of the curve's X values (Row 1) or Y values
// (Row 2); 0 without a curve or for a value it does not hold.
Extended PlotValue(int row, int col, const TPlotCurveRec* curve);

// The pixels of the curve's points.
std::vector<TIntPoint> CurvePointPixels(const TPlotCurveRec& curve, const TCurveMapping& mapping);
// The poly-line of the curve's straight or moving-average line (Smoothing 0
// and 2 .. 240), in pixels; Points: the curve's point pixels when already
// worked out.
std::vector<TIntPoint> CurveLinePixels(const TPlotCurveRec& curve, const TCurveMapping& mapping,
                                       const std::vector<TIntPoint>* points = nullptr);

// The path of a smoothed line in pixels: the smoothed values (logarithms on
// logarithmic axes) mapped linearly from the scale's limits onto the frame.
std::vector<TIntPoint> SmoothPathPixels(const std::vector<TDataPoint>& path,
                                        const TCurveMapping& mapping);

// Point numbers (0-based) that carry symbols and error bars: 0, Every,
// 2 Every, ...; none for Every < 1.
std::vector<int> MarkedPoints(int count, int every);

// One error bar: the bar from Plus to Minus end and a cap across each end
// (caps run from -a to a + 1 pixels across the bar, a = Round(3 DrawScale)).
struct TErrorBar {
  TIntPoint PlusEnd, MinusEnd;
  TIntPoint PlusCapFrom, PlusCapTo, MinusCapFrom, MinusCapTo;
};
// The error bars of Axis (AxisX or AxisY) of the curve, at the marked
// points (every point when SymbolEvery is below 1); none unless the axis's
// bars are on and its plus errors exist. A blank error counts as 0; a bar
// whose ends cannot be computed collapses onto the point and zeroes that
// point's errors in the curve.
std::vector<TErrorBar> ErrorBarGeometry(TPlotCurveRec& curve, int axis,
                                        const TCurveMapping& mapping, Extended drawScale);

}  // namespace kov
