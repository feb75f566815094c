/*
 * Works out where a curve's points, lines and error bars land on the plot, without drawing them.
 * CurveMapping joins the curve's two scales with the pixel ranges of a frame into one
 * value-to-pixel map, and the points, averaged lines and error bars go through it. Smoothed paths
 * use only its scales and ranges, since their values are already logarithms on a log axis.
 * StoreCurveInterval and ErrorBarGeometry change the curve; the rest only read it.
 */
#include "plot/PlotCurveGeometry.h"

#include <algorithm>
#include <cmath>

namespace kov {

// The scale is a copy, so an interval changed in it reaches the curve only through
// StoreCurveInterval. LogScale must be exactly 1 to count as logarithmic.
TAxisScale CurveScale(const TPlotCurveRec& curve, int axis) {
  const size_t a = static_cast<size_t>(axis);
  TAxisScale s;
  s.Min = curve.ScaleMin[a];
  s.Max = curve.ScaleMax[a];
  s.Interval = curve.ScaleInterval[a];
  s.Log = curve.LogScale[a] == 1;
  s.NumberStyle = curve.LabelFormat[a];
  s.Digits = curve.LabelDigits[a];
  s.Ticks29 = curve.LogTicks[a] != 0;
  s.MinorTicks = curve.MinorCount[a];
  return s;
}

void StoreCurveInterval(TPlotCurveRec& curve, int axis, const TAxisScale& scale) {
  curve.ScaleInterval[static_cast<size_t>(axis)] = scale.Interval;
}

TPlotFrame FrameOfSettings(const TPlotSettingsRec& settings) {
  return {settings.PlotRect.Left, settings.PlotRect.Top, settings.PlotRect.Right,
          settings.PlotRect.Bottom};
}

TCurveMapping CurveMapping(const TPlotCurveRec& curve, const TPlotSettingsRec& settings) {
  return CurveMapping(curve, settings, FrameOfSettings(settings));
}

TCurveMapping CurveMapping(const TPlotCurveRec& curve, const TPlotSettingsRec& settings, const TPlotFrame& frame) {
  TCurveMapping m;
  m.X = CurveScale(curve, AxisX);
  m.Y = CurveScale(curve, AxisY);
  m.XPixels = XAxisPixels(frame, settings.AxisReversed[AxisBottom] != 0);
  m.YPixels = YAxisPixels(frame, settings.AxisReversed[AxisLeft] != 0);
  // The mappers are built last because they take the finished scales and pixel ranges.
  m.XMap = TAxisMapper(m.X, m.XPixels);
  m.YMap = TAxisMapper(m.Y, m.YPixels);
  return m;
}

Extended PlotValue(int row, int col, const TPlotCurveRec* curve) {
  // On a curve of three points, row 2 and column 3 read YValues[2], while column 4 gives 0.
  if (!curve || (row != 1 && row != 2) || col < 1 || col > curve->PointTotal()) return 0;
  return (row == 1 ? curve->XValues : curve->YValues)[static_cast<size_t>(col - 1)];
}

std::vector<TIntPoint> CurvePointPixels(const TPlotCurveRec& curve, const TCurveMapping& mapping) {
  const int n = curve.PointTotal();
  std::vector<TIntPoint> pixels;
  pixels.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    pixels.push_back(mapping.Pixel(curve.XValues[static_cast<size_t>(i)],
                                   curve.YValues[static_cast<size_t>(i)]));
  return pixels;
}

std::vector<TIntPoint> CurveLinePixels(const TPlotCurveRec& curve, const TCurveMapping& mapping,
                                       const std::vector<TIntPoint>* points) {
  // Smoothing 2 is drawn through the points themselves, although it is a moving-average code.
  // Point pixels handed in by the caller serve only this branch; averaged points are new values
  // and need their own mapping.
  if (!IsMovingAverageCode(curve.Smoothing) || curve.Smoothing == 2)
    return points ? *points : CurvePointPixels(curve, mapping);
  std::vector<TIntPoint> pixels;
  for (const TDataPoint& p : MovingAveragePoints(curve.XValues.data(), curve.YValues.data(),
                                                 curve.PointTotal(), curve.Smoothing))
    pixels.push_back(mapping.Pixel(p.X, p.Y));
  return pixels;
}

namespace {

// Linear map of a smoothed value (already a logarithm on a log axis).
int SmoothPixel(Extended v, const TAxisScale& scale, TAxisPixels pixels) {
  Extended lo = scale.Min, hi = scale.Max;
  if (scale.Log) {
    lo = PlotLog10(lo);
    hi = PlotLog10(hi);
  }
  // On a log scale of 1 to 1000 the limits become 0 and 3, so a value of 2 lies two thirds along:
  // 200 of 300 pixels. A range with End below Start works as well, because the difference keeps
  // its sign. The clamp below holds values far outside the scale to the pixel limit.
  const int p = pixels.Start + SafeRound((v - lo) / (hi - lo) * (pixels.End - pixels.Start));
  return std::clamp(p, -PixelLimit, PixelLimit);
}

}  // namespace

std::vector<TIntPoint> SmoothPathPixels(const std::vector<TDataPoint>& path,
                                        const TCurveMapping& mapping) {
  std::vector<TIntPoint> pixels;
  pixels.reserve(path.size());
  for (const TDataPoint& p : path)
    pixels.push_back({SmoothPixel(p.X, mapping.X, mapping.XPixels),
                      SmoothPixel(p.Y, mapping.Y, mapping.YPixels)});
  return pixels;
}

std::vector<int> MarkedPoints(int count, int every) {
  std::vector<int> points;
  // Besides giving no points, this guard keeps a step of 0 from looping forever. Ten points with a
  // step of 4 give 0, 4 and 8.
  if (every < 1) return points;
  for (int i = 0; i < count; i += every) points.push_back(i);
  return points;
}

namespace {

Extended ErrorAt(const std::vector<Extended>& errors, int i) {
  // The error list may be shorter than the curve; points past its end have no error.
  if (static_cast<size_t>(i) >= errors.size()) return 0;
  const Extended e = errors[static_cast<size_t>(i)];
  return e == BlankValue ? 0 : e;
}

}  // namespace

std::vector<TErrorBar> ErrorBarGeometry(TPlotCurveRec& curve, int axis,
                                        const TCurveMapping& mapping, Extended drawScale) {
  std::vector<TErrorBar> bars;
  const size_t a = static_cast<size_t>(axis);
  std::vector<Extended>& plusErrors = curve.PlusErrors[a];
  std::vector<Extended>& minusErrors = curve.MinusErrors[a];
  if (curve.ErrorBars[a] == 0 || plusErrors.empty()) return bars;
  // Without minus errors of its own the bar reaches equally far in value to both sides, using the
  // plus errors.
  const bool ownMinus = curve.SameErrors == 0 && !minusErrors.empty();
  const int cap = SafeRound(3 * drawScale);
  const int n = curve.PointTotal();
  for (int i : MarkedPoints(n, std::max<int>(1, curve.SymbolEvery))) {
    const Extended x = curve.XValues[static_cast<size_t>(i)];
    const Extended y = curve.YValues[static_cast<size_t>(i)];
    const Extended plus = ErrorAt(plusErrors, i);
    const Extended minus = ownMinus ? ErrorAt(minusErrors, i) : plus;
    const TIntPoint at = mapping.Pixel(x, y);
    TErrorBar bar;
    if (axis == AxisY) {
      // Both ends go through the full mapping, so on a log axis the halves differ in length: 10
      // plus or minus 5 reaches 0.18 decades up and 0.30 down.
      int top = mapping.Pixel(x, y + plus).Y, bottom = mapping.Pixel(x, y - minus).Y;
      if (!std::isfinite(y + plus) || !std::isfinite(y - minus)) {
        top = bottom = at.Y;
        // The errors are zeroed in the curve itself, so later calls find a bar that can be
        // computed. Each list is checked on its own, since either may be shorter than the curve.
        if (static_cast<size_t>(i) < plusErrors.size()) plusErrors[static_cast<size_t>(i)] = 0;
        if (static_cast<size_t>(i) < minusErrors.size()) minusErrors[static_cast<size_t>(i)] = 0;
      }
      bar.PlusEnd = {at.X, top};
      bar.MinusEnd = {at.X, bottom};
      bar.PlusCapFrom = {at.X - cap, top};
      bar.PlusCapTo = {at.X + cap + 1, top};
      bar.MinusCapFrom = {at.X - cap, bottom};
      bar.MinusCapTo = {at.X + cap + 1, bottom};
    } else {
      const int right = mapping.Pixel(x + plus, y).X, left = mapping.Pixel(x - minus, y).X;
      bar.PlusEnd = {right, at.Y};
      bar.MinusEnd = {left, at.Y};
      bar.PlusCapFrom = {right, at.Y - cap};
      bar.PlusCapTo = {right, at.Y + cap + 1};
      bar.MinusCapFrom = {left, at.Y - cap};
      bar.MinusCapTo = {left, at.Y + cap + 1};
    }
    bars.push_back(bar);
  }
  return bars;
}

}  // namespace kov
