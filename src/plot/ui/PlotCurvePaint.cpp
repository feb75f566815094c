// The curves of a plot: line, error bars and symbols of each, in the order
// the painting draws them.
#include <QPainter>

#include <cmath>

#include "core/ui/Drawing.h"
#include "plot/PlotCurveGeometry.h"
#include "plot/PlotSmoothing.h"
#include "plot/ui/PlotPainting.h"

namespace kov {

namespace {

QRect FrameRect(const TPlotFrame& f) { return QRect(QPoint(f.Left, f.Top), QPoint(f.Right, f.Bottom)); }

QPoint ToQPoint(TIntPoint p) { return {p.X, p.Y}; }

// Consecutive points on the same pixel add nothing to a line: a curve of many
// points is drawn as one point per pixel step.
QPolygon LinePolygon(const std::vector<TIntPoint>& pixels) {
  QPolygon polygon;
  polygon.reserve(static_cast<int>(pixels.size()));
  for (const TIntPoint& p : pixels)
    if (polygon.isEmpty() || polygon.constLast() != QPoint(p.X, p.Y)) polygon << ToQPoint(p);
  return polygon;
}

// Draws a line; in picture copies each segment is first clipped by hand.
void DrawLinePixels(TPlotPaint& paint, const std::vector<TIntPoint>& pixels, int style, int color) {
  if (pixels.size() < 2) return;
  if (!paint.Canvas.CopyingPicture) {
    DrawPlotLine(paint.Canvas, style, color, LinePolygon(pixels));
    return;
  }
  const TPlotFrame f = FrameOfSettings(*paint.Settings);
  const TIntRect rect{f.Left, f.Top, f.Right, f.Bottom};
  QPolygon run;
  const auto flush = [&] {
    if (run.size() >= 2)
      DrawPlotLine(paint.Canvas, style, color, run);
    run.clear();
  };
  // Runs of segments whose joints stay where they are are drawn as one line,
  // so that a pattern carries over them.
  for (size_t i = 1; i < pixels.size(); ++i) {
    TIntPoint a = pixels[i - 1], b = pixels[i];
    if (!ClipSegment(rect, a, b)) {
      flush();
      continue;
    }
    if (run.isEmpty() || !(a == pixels[i - 1])) {
      flush();
      run << ToQPoint(a);
    }
    run << ToQPoint(b);
    if (!(b == pixels[i])) flush();
  }
  flush();
}

void DrawCurveData(TPlotPaint& paint, TPlotCurveRec& curve, const TSmoothLine* smooth,
                   const std::vector<TIntPoint>& points) {
  QPainter& p = *paint.Canvas.Painter;
  const TPlotFrame f = FrameOfSettings(*paint.Settings);
  if (!paint.Canvas.CopyingPicture) {
    p.save();
    p.setClipRect(FrameRect(f), Qt::IntersectClip);
  }
  const int style = curve.LineType;
  const int color = paint.Canvas.BlackAndWhite() ? 0 : curve.Color;
  const TCurveMapping mapping = CurveMapping(curve, *paint.Settings);
  if (style >= 1 && style <= 16 && curve.PointTotal() > 0) {
    if (curve.CurveKind == CurveKindBands || curve.CurveKind == CurveKindSegments) {
      if (paint.DrawXYZCurve) {
        SetPlotLineStyle(paint.Canvas, style, color);
        if (curve.CurveKind == CurveKindSegments && curve.FillColor != -1) {
          QPen pen = p.pen();
          pen.setColor(ColorOfIndex(paint.Canvas.BlackAndWhite() ? 0 : curve.FillColor));
          p.setPen(pen);
        }
        paint.DrawXYZCurve(paint, curve);
      }
    } else if (curve.CurveKind != CurveKind3D) {
      if (smooth)
        DrawLinePixels(paint, SmoothPathPixels(SmoothPath(*smooth, style == 2, paint.SmoothSamples), mapping), style,
                       color);
      else
        DrawLinePixels(paint, CurveLinePixels(curve, mapping, &points), style, color);
    }
  }
  if (!paint.Canvas.CopyingPicture) p.restore();
}

void DrawCurveErrorBars(TPlotPaint& paint, TPlotCurveRec& curve) {
  QPainter& p = *paint.Canvas.Painter;
  p.save();
  p.setClipRect(FrameRect(FrameOfSettings(*paint.Settings)), Qt::IntersectClip);
  SetPlotLineStyle(paint.Canvas, 1, curve.Color);
  const TCurveMapping mapping = CurveMapping(curve, *paint.Settings);
  for (int axis : {AxisX, AxisY})
    for (const TErrorBar& b : ErrorBarGeometry(curve, axis, mapping, paint.Canvas.DrawScale)) {
      p.drawLine(ToQPoint(b.PlusEnd), ToQPoint(b.MinusEnd));
      p.drawLine(ToQPoint(b.PlusCapFrom), ToQPoint(b.PlusCapTo));
      p.drawLine(ToQPoint(b.MinusCapFrom), ToQPoint(b.MinusCapTo));
    }
  p.restore();
}

void DrawCurveSymbols(TPlotPaint& paint, const TPlotCurveRec& curve, int barCount,
                      const std::vector<TIntPoint>& points) {
  QPainter& p = *paint.Canvas.Painter;
  const TPlotFrame f = FrameOfSettings(*paint.Settings);
  if (!paint.Canvas.CopyingPicture) {
    p.save();
    p.setClipRect(FrameRect(f), Qt::IntersectClip);
  }
  // The points on the frame, at the axes' limits, keep their symbols in a
  // picture as on the screen.
  const QRect visible = FrameRect(f).adjusted(-1, -1, 1, 1);
  const TCurveMapping mapping = CurveMapping(curve, *paint.Settings);
  const int baseY = ScaleToPixel(0, mapping.Y, mapping.YPixels);
  const QRect bounds = FrameRect(f);
  // A symbol drawn again on the pixel of the one before it changes nothing.
  QPolygon shown;
  QPoint last(PixelLimit + 1, PixelLimit + 1);
  for (int i : MarkedPoints(curve.PointTotal(), curve.SymbolEvery)) {
    const QPoint q = ToQPoint(points[static_cast<size_t>(i)]);
    if (!visible.contains(q) || q == last) continue;
    last = q;
    shown << q;
  }
  DrawPlotSymbols(paint.Canvas, shown, curve.Symbol, curve.Color, curve.SymbolSize, barCount,
                  TIntRect{bounds.left(), bounds.top(), bounds.right(), bounds.bottom()}, baseY);
  if (!paint.Canvas.CopyingPicture) p.restore();
}

}  // namespace

void DrawCurve(TPlotPaint& paint, size_t index) {
  TPlotCurveRec& curve = paint.Settings->Curves[index];
  const int count = curve.PointTotal();
  // The smoothed line is built once per painting; when it cannot be built
  // the curve is drawn unsmoothed from now on.
  TSmoothLine smooth;
  bool smoothed = false;
  int barCount = count;
  if (curve.CurveKind != CurveKindBands && curve.CurveKind != CurveKindSegments &&
      (curve.Smoothing == SmoothSpline || IsPolynomialCode(curve.Smoothing)) && count > 0) {
    smoothed = PrepareSmoothLine(curve.XValues.data(), curve.YValues.data(), count,
                                 curve.LogScale[AxisX] == 1, curve.LogScale[AxisY] == 1,
                                 curve.ScaleMin[AxisX], curve.ScaleMax[AxisX], curve.Smoothing,
                                 smooth, paint.SmoothSamples);
    if (smoothed) {
      barCount = static_cast<int>(smooth.Points.size());
    } else {
      curve.Smoothing = SmoothNone;
      curve.SmoothAllowed = 0;
    }
  }
  DrawCurveAxes(paint, index);
  // The points' pixels serve the line and the symbols (after the axis pass,
  // which may have set a zero interval, and never the limits).
  const std::vector<TIntPoint> points = CurvePointPixels(curve, CurveMapping(curve, *paint.Settings));
  DrawCurveData(paint, curve, smoothed ? &smooth : nullptr, points);
  DrawCurveErrorBars(paint, curve);
  SetPlotLineStyle(paint.Canvas, 1, paint.LastAxisColor);
  if (curve.Symbol >= 1) DrawCurveSymbols(paint, curve, barCount, points);
  DrawPlotFrame(paint);
  DrawZeroLines(paint, curve);
}

void DrawPlotCurves(TPlotPaint& paint) {
  paint.HasX2Axis = paint.HasY2Axis = paint.YGridDrawn = false;
  TPlotSettingsRec& s = *paint.Settings;
  if (s.Curves.empty() || s.Curves.front().CurveKind == CurveKindPreparing) return;
  for (size_t i = 0; i < s.Curves.size(); ++i) {
    DrawCurve(paint, i);
    if (s.Curves[i].XSide == 2) paint.HasX2Axis = true;
  }
}

}  // namespace kov
