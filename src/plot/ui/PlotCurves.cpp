// The curves of a plot: line, error bars and symbols of each, in the order
// the painting draws them.
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

#include "core/ui/Drawing.h"
#include "plot/PlotCurveGeometry.h"
#include "plot/PlotSmoothing.h"
#include "plot/ui/PlotPainting.h"

namespace kov {

namespace {

// The rectangle is built from two corner points, so the right and bottom pixels belong to it: Left
// 10 and Right 20 give a width of 11.
QRect FrameRect(const TPlotFrame& f) { return QRect(QPoint(f.Left, f.Top), QPoint(f.Right, f.Bottom)); }

QPoint ToQPoint(TIntPoint p) { return {p.X, p.Y}; }

// Consecutive points on the same pixel add nothing to a line: a curve of many
// points is drawn as one point per pixel step.
QPolygon LinePolygon(const std::vector<TIntPoint>& pixels) {
  QPolygon polygon;
  polygon.reserve(static_cast<int>(pixels.size()));
  // The test for an empty polygon has to come first, because constLast() needs an element to
  // return. Each point is compared with the last one kept and no further back: (5,5), (5,5),
  // (6,5), (5,5) becomes (5,5), (6,5), (5,5), so a line that turns back keeps its way.
  for (const TIntPoint& p : pixels)
    if (polygon.isEmpty() || polygon.constLast() != QPoint(p.X, p.Y)) polygon << ToQPoint(p);
  return polygon;
}

// Draws a line; in picture copies each segment is first clipped by hand.
void DrawLinePixels(TPlotPaint& paint, const std::vector<TIntPoint>& pixels, int style, int color) {
  // Less than two points make no segment.
  if (pixels.size() < 2) return;
  // Outside a picture copy the clip rectangle that DrawCurveData has set cuts the line, so the
  // polyline goes out whole.
  if (!paint.CopyingPicture) {
    paint.Pens.DrawLine(*paint.Painter, LinePolygon(pixels), style, color, paint.DrawScale,
                         paint.BlackAndWhite);
    return;
  }
  const TPlotFrame f = FrameOfSettings(*paint.Settings);
  const TIntRect rect{f.Left, f.Top, f.Right, f.Bottom};
  QPolygon run;
  // Ends the current run. The size test lets it be called with nothing collected, which happens at
  // the start and after each cut.
  const auto flush = [&] {
    if (run.size() >= 2)
      paint.Pens.DrawLine(*paint.Painter, run, style, color, paint.DrawScale, paint.BlackAndWhite);
    run.clear();
  };
  // Runs of segments whose joints stay where they are are drawn as one line,
  // so that a pattern carries over them.
  for (size_t i = 1; i < pixels.size(); ++i) {
    TIntPoint a = pixels[i - 1], b = pixels[i];
    // Clipping may move a and b; the originals stay in pixels, and the comparisons below tell from
    // them whether an end was cut. A segment wholly outside ends the run.
    if (!ClipSegment(rect, a, b)) {
      flush();
      continue;
    }
    // Example with a frame of 0 to 100 and the points (50,50), (150,50), (150,80), (50,80): the
    // first segment is cut to (100,50) and flushed, the second is dropped, and the third starts a
    // new run at (100,80) that stays open after (50,80).
    if (run.isEmpty() || !(a == pixels[i - 1])) {
      flush();
      run << ToQPoint(a);
    }
    run << ToQPoint(b);
    if (!(b == pixels[i])) flush();
  }
  // A last point inside the frame leaves its run open, so it is drawn here.
  flush();
}

void DrawCurveData(TPlotPaint& paint, TPlotCurveRec& curve, const TSmoothLine* smooth,
                   const std::vector<TIntPoint>& points) {
  QPainter& p = *paint.Painter;
  const TPlotFrame f = FrameOfSettings(*paint.Settings);
  // The restore at the end stands under the same condition; the two must change together or the
  // painter's state stack gets out of step.
  if (!paint.CopyingPicture) {
    p.save();
    p.setClipRect(FrameRect(f), Qt::IntersectClip);
  }
  const int style = curve.LineType;
  const int color = paint.BlackAndWhite ? 0 : curve.Color;
  const TCurveMapping mapping = CurveMapping(curve, *paint.Settings);
  // Another style number draws no line at all, while the error bars and symbols of the curve are
  // still drawn by their own functions.
  if (style >= 1 && style <= 16 && curve.PointTotal() > 0) {
    if (curve.CurveKind == CurveKindBands || curve.CurveKind == CurveKindSegments) {
      // Without this callback the bands and segments are left out. The pen has to be ready before
      // the call.
      if (paint.DrawXYZCurve) {
        paint.Pens.SetLineStyle(p, style, color, paint.DrawScale, paint.BlackAndWhite);
        // A fill colour other than -1 replaces the curve's colour. The pen is copied, changed and
        // set again, so the width and pattern from SetLineStyle stay.
        if (curve.CurveKind == CurveKindSegments && curve.FillColor != -1) {
          QPen pen = p.pen();
          pen.setColor(ColorOfIndex(paint.BlackAndWhite ? 0 : curve.FillColor));
          p.setPen(pen);
        }
        paint.DrawXYZCurve(paint, curve);
      }
    } else if (curve.CurveKind != CurveKind3D) {
      // The smoothed path has its own points and is mapped here, whereas the plain line reuses the
      // pixels that DrawCurve worked out. A 3-D curve reaches neither call.
      if (smooth)
        DrawLinePixels(paint, SmoothPathPixels(SmoothPath(*smooth, style == 2), mapping), style, color);
      else
        DrawLinePixels(paint, CurveLinePixels(curve, mapping, &points), style, color);
    }
  }
  if (!paint.CopyingPicture) p.restore();
}

// Unlike the line and the symbols, the bars are clipped by the painter in a picture copy too, so
// save and restore carry no condition here.
void DrawCurveErrorBars(TPlotPaint& paint, TPlotCurveRec& curve) {
  QPainter& p = *paint.Painter;
  p.save();
  p.setClipRect(FrameRect(FrameOfSettings(*paint.Settings)), Qt::IntersectClip);
  paint.Pens.SetLineStyle(p, 1, paint.BlackAndWhite ? 0 : curve.Color, paint.DrawScale,
                          paint.BlackAndWhite);
  const TCurveMapping mapping = CurveMapping(curve, *paint.Settings);
  // Both axes are asked in turn; an axis for which the geometry comes back empty draws nothing.
  // Each bar is three strokes, the bar itself and a cap at either end.
  for (int axis : {AxisX, AxisY})
    for (const TErrorBar& b : ErrorBarGeometry(curve, axis, mapping, paint.DrawScale)) {
      p.drawLine(ToQPoint(b.PlusEnd), ToQPoint(b.MinusEnd));
      p.drawLine(ToQPoint(b.PlusCapFrom), ToQPoint(b.PlusCapTo));
      p.drawLine(ToQPoint(b.MinusCapFrom), ToQPoint(b.MinusCapTo));
    }
  p.restore();
}

// On a raster device without scaling, a symbol (other than a bar, whose
// shape depends on its place) is drawn once into a stamp with a transparent
// background, and the stamp is copied to every point: the same pixels as
// drawing each symbol, without setting up pens and brushes 100,000 times.
// Into an image of 32-bit pixels, an opaque stamp (no smoothed edges) is
// written pixel by pixel within the clip rectangle.
class TSymbolStamp {
 public:
  // Leaves image_ null when a stamp cannot be used, and DrawCurveSymbols then draws each symbol by
  // itself. PrepareDirect comes last because it reads the finished image.
  TSymbolStamp(TPlotPaint& paint, const TPlotCurveRec& curve) {
    QPainter& p = *paint.Painter;
    // Kinds above 21 repeat the lower ones: 25 becomes 4, and 50 becomes 29 and then 8. Kind 99 is
    // a shape of its own and is kept. StandInDrawSymbol reduces the number in the same way.
    int kind = curve.Symbol;
    while (kind > 21 && kind != 99) kind -= 21;
    // paintEngine() is null for a painter that is not active, so it is tested before its type is
    // read.
    if ((kind >= 16 && kind <= 21) || !p.paintEngine() ||
        p.paintEngine()->type() != QPaintEngine::Raster ||
        p.deviceTransform().type() > QTransform::TxTranslate)
      return;
    // This is the distance from the middle to the edge of the stamp. Size 10 at scale 1.5 gives 15
    // + 8 = 23 and an image of 47 by 47 pixels. The 8 spare pixels leave room for the pen, and for
    // a symbol of fixed size when SymbolSize is 0.
    centre_ = static_cast<int>(std::ceil(std::abs(curve.SymbolSize) * paint.DrawScale)) + 8;
    if (centre_ > 512) return;  // a size no dialog gives: drawn symbol by symbol
    image_ = QImage(2 * centre_ + 1, 2 * centre_ + 1, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be filled before anything is drawn on it.
    image_.fill(Qt::transparent);
    {
      // The block ends this painter before PrepareDirect reads the image.
      QPainter s(&image_);
      // With the same hints the stamp gets the same edges as a symbol drawn straight on the
      // target.
      s.setRenderHints(p.renderHints());
      // Bars were turned away above, so the bar count, bounds and base line can stay empty.
      paint.Pens.DrawSymbol(s, centre_, centre_, kind, curve.Color, curve.SymbolSize,
                             paint.DrawScale, paint.BlackAndWhite, 0, QRect(), 0);
    }
    PrepareDirect(p);
  }
  bool Usable() const { return !image_.isNull(); }
  // Takes the point in the painter's coordinates. With target_ set, the painter is bypassed, and
  // offset_ and clip_ do the work of its transform and clipping.
  void Draw(QPainter& p, QPoint at) const {
    if (!target_) {
      p.drawImage(at.x() - centre_, at.y() - centre_, image_);
      return;
    }
    const QPoint d = at + offset_;
    // A stamp that lies wholly inside the clip needs no test per pixel. With centre_ 23, a symbol
    // at (100,100) covers 77 to 123 both ways.
    const bool whole = clip_.contains(QRect(d - QPoint(centre_, centre_), image_.size()));
    for (const TPixel& px : pixels_) {
      const int x = d.x() + px.X, y = d.y() + px.Y;
      // As clip_ lies within the target image, this test also keeps the write below inside its
      // memory.
      if (!whole && !clip_.contains(x, y)) continue;
      // The stride counts bytes and x counts pixels, hence the cast between the two. Widening y
      // first keeps the product from overflowing an int on a large image.
      reinterpret_cast<QRgb*>(bits_ + static_cast<qsizetype>(y) * stride_)[x] = px.Color;
    }
  }

 private:
  struct TPixel {
    int X, Y;
    QRgb Color;
  };
  // Each early return leaves target_ null, and Draw then uses drawImage, even if pixels_ is
  // already partly filled. So target_ may be set only after the last check.
  void PrepareDirect(QPainter& p) {
    QImage* target = dynamic_cast<QImage*>(p.device());
    // Writing past QImage's own functions does not detach it, so shared pixel data would change in
    // other images too. Plain replacement also equals painting only for opaque pixels in
    // source-over mode at full opacity.
    if (!target || !target->isDetached() || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        p.opacity() != 1)
      return;
    const QImage::Format f = target->format();
    // In these three formats an opaque pixel has the same 32-bit value, so a stamp colour can be
    // stored without conversion.
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
        f != QImage::Format_ARGB32_Premultiplied)
      return;
    for (int y = 0; y < image_.height(); ++y)
      for (int x = 0; x < image_.width(); ++x) {
        const QRgb c = image_.pixel(x, y);
        if (qAlpha(c) == 0) continue;
        if (qAlpha(c) != 255) return;  // smoothed edges need blending
        pixels_.push_back({x - centre_, y - centre_, c});
      }
    const QTransform t = p.deviceTransform();
    offset_ = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    clip_ = target->rect();
    if (p.hasClipping()) {
      // clipRegion() is in the painter's coordinates and is moved to device pixels here. A clip of
      // several rectangles does not fit into clip_, so such a painter keeps to drawImage.
      const QRegion region = p.clipRegion().translated(offset_);
      if (region.rectCount() > 1) return;
      clip_ &= region.boundingRect();
    }
    target_ = target;
    // The address is borrowed from the target and holds only while that image lives and keeps its
    // buffer. The stamp is a local of DrawCurveSymbols and ends with it.
    bits_ = const_cast<uchar*>(target->constBits());
    stride_ = target->bytesPerLine();
  }

  QImage image_;
  int centre_ = 0;
  // The opaque pixels of the stamp, as distances from its centre.
  std::vector<TPixel> pixels_;
  QImage* target_ = nullptr;
  uchar* bits_ = nullptr;
  qsizetype stride_ = 0;
  QPoint offset_;
  QRect clip_;
};

// points must hold a pixel for each point of the curve, because the marked indices are used on it
// unchecked.
void DrawCurveSymbols(TPlotPaint& paint, const TPlotCurveRec& curve, int barCount,
                      const std::vector<TIntPoint>& points) {
  QPainter& p = *paint.Painter;
  const TPlotFrame f = FrameOfSettings(*paint.Settings);
  if (!paint.CopyingPicture) {
    p.save();
    p.setClipRect(FrameRect(f), Qt::IntersectClip);
  }
  // With a frame from 100 to 300, points at x 99 to 301 get a symbol, but in a picture copy only
  // 101 to 299. No clip is set here in a copy, so this choice of points is the limit.
  QRect visible = FrameRect(f).adjusted(-1, -1, 1, 1);
  if (paint.CopyingPicture) visible = FrameRect(f).adjusted(1, -1, -1, 1);
  const TCurveMapping mapping = CurveMapping(curve, *paint.Settings);
  // The pixel of the value 0, where bars have their foot.
  const int baseY = ScaleToPixel(0, mapping.Y, mapping.YPixels);
  const QRect bounds = FrameRect(f);
  // Has to come after setClipRect, since the stamp reads the painter's clip once, when it is
  // built.
  const TSymbolStamp stamp(paint, curve);
  // A symbol drawn again on the pixel of the one before it changes nothing.
  QPoint last(PixelLimit + 1, PixelLimit + 1);
  for (int i : MarkedPoints(curve.PointTotal(), curve.SymbolEvery)) {
    const TIntPoint at = points[static_cast<size_t>(i)];
    const QPoint q = ToQPoint(at);
    if (!visible.contains(q) || q == last) continue;
    last = q;
    if (stamp.Usable())
      stamp.Draw(p, q);
    else
      paint.Pens.DrawSymbol(p, at.X, at.Y, curve.Symbol, curve.Color, curve.SymbolSize,
                             paint.DrawScale, paint.BlackAndWhite, barCount, bounds, baseY);
  }
  if (!paint.CopyingPicture) p.restore();
}

}  // namespace

// What is drawn later covers what came before: axes, line, error bars, symbols, then the frame and
// the zero lines. The index must be valid, and the curve in the settings may be changed on the
// way.
void DrawCurve(TPlotPaint& paint, size_t index) {
  TPlotCurveRec& curve = paint.Settings->Curves[index];
  const int count = curve.PointTotal();
  // The smoothed line is built once per painting; when it cannot be built
  // the curve is drawn unsmoothed from now on.
  TSmoothLine smooth;
  bool smoothed = false;
  int barCount = count;
  // A count above zero is required before the data pointers are handed over. Bands and segments
  // are not smoothed.
  if (curve.CurveKind != CurveKindBands && curve.CurveKind != CurveKindSegments &&
      (curve.Smoothing == SmoothSpline || IsPolynomialCode(curve.Smoothing)) && count > 0) {
    smoothed = PrepareSmoothLine(curve.XValues.data(), curve.YValues.data(), count,
                                 curve.LogScale[AxisX] == 1, curve.LogScale[AxisY] == 1,
                                 curve.ScaleMin[AxisX], curve.ScaleMax[AxisX], curve.Smoothing,
                                 smooth);
    if (smoothed) {
      // A smoothed curve takes its bar width from the number of smoothed points, not of the
      // original ones.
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
  paint.Pens.SetLineStyle(*paint.Painter, 1, paint.LastAxisColor, paint.DrawScale, paint.BlackAndWhite);
  if (curve.Symbol >= 1) DrawCurveSymbols(paint, curve, barCount, points);
  DrawPlotFrame(paint);
  DrawZeroLines(paint, curve);
}

void DrawPlotCurves(TPlotPaint& paint) {
  // The flags are cleared before the early return, so a plot without curves does not keep those of
  // the last painting.
  paint.HasX2Axis = paint.HasY2Axis = paint.YGridDrawn = false;
  TPlotSettingsRec& s = *paint.Settings;
  if (s.Curves.empty() || s.Curves.front().CurveKind == CurveKindPreparing) return;
  for (size_t i = 0; i < s.Curves.size(); ++i) {
    DrawCurve(paint, i);
    // Raised here after the curve is drawn, for the curves that follow it.
    if (s.Curves[i].XSide == 2) paint.HasX2Axis = true;
  }
}

// ---- Stand-ins for the pens and symbols of the style codes

namespace {

// Styles without a case of their own, such as 1 and 9 to 14, give a solid line of width w. At
// scale 3, w is 2 and thick is 5; at scale 1 they are held at 1 and 2.
QPen StandInLinePen(int style, int colorIndex, Extended drawScale, bool blackAndWhite) {
  const int w = std::max(1, static_cast<int>(std::trunc(drawScale)) - 1);
  const int thick = std::max(2, static_cast<int>(std::trunc(2 * drawScale)) - 1);
  QPen pen(blackAndWhite ? QColor(Qt::black) : ColorOfIndex(colorIndex));
  // Other caps would lengthen each dash and eat into the gaps.
  pen.setCapStyle(Qt::FlatCap);
  pen.setWidth(w);
  const auto dashes = [&](std::initializer_list<int> lengths, int width) {
    pen.setWidth(width);
    QList<qreal> pattern;
    // Qt counts dash lengths in pen widths, hence the division. At scale 2, style 2 gives 10 and
    // 6, while style 5 with its width of 3 gives 10/3 and 2, the same lengths in pixels.
    for (int l : lengths) pattern << std::max<qreal>(1, SafeRound(l * drawScale)) / std::max(1, width);
    pen.setDashPattern(pattern);
  };
  switch (style) {
    case 2: dashes({5, 3}, 1); break;
    case 3: pen.setWidth(thick); break;
    case 4: dashes({12, 4}, 1); break;
    case 5: dashes({5, 3}, thick); break;
    case 6: dashes({12, 4}, thick); break;
    case 7: dashes({12, 4, 4, 4}, 1); break;
    case 8: dashes({12, 4, 4, 4}, thick); break;
    // Below scale 3 this gives 0, which Qt draws as a cosmetic line one pixel wide.
    case 15: pen.setWidth(static_cast<int>(std::trunc(drawScale / 3))); break;
    case 16:
      pen.setWidth(static_cast<int>(std::trunc(drawScale / 1.5L)));
      pen.setStyle(Qt::DotLine);
      break;
    default: break;
  }
  return pen;
}

void StandInSetLineStyle(QPainter& painter, int style, int colorIndex, Extended drawScale,
                         bool blackAndWhite) {
  painter.setPen(StandInLinePen(style, colorIndex, drawScale, blackAndWhite));
}

void StandInDrawLine(QPainter& painter, const QPolygon& points, int style, int colorIndex,
                     Extended drawScale, bool blackAndWhite) {
  painter.setPen(StandInLinePen(style, colorIndex, drawScale, blackAndWhite));
  painter.drawPolyline(points);
}

void StandInDrawSymbol(QPainter& painter, int x, int y, int kind, int colorIndex, int size,
                       Extended drawScale, bool blackAndWhite, int barCount, const QRect& bounds,
                       int baseY) {
  while (kind > 21 && kind != 99) kind -= 21;
  const QColor color = blackAndWhite ? QColor(Qt::black) : ColorOfIndex(colorIndex);
  // The halving is done in whole numbers: size 7 at scale 2 gives 3 * 2 = 6, not 7.
  const int h = SafeRound((size / 2) * drawScale);
  painter.save();
  painter.setPen(StandInLinePen(1, colorIndex, drawScale, blackAndWhite));
  if (kind == 99) {
    painter.setPen(ColorOfIndex(2));
    painter.setBrush(ColorOfIndex(2));
    painter.drawEllipse(QPoint(x, y + 1), 4, 4);
  } else if (kind >= 16 && kind <= 21) {
    static const Qt::BrushStyle patterns[] = {Qt::SolidPattern, Qt::DiagCrossPattern,
                                              Qt::BDiagPattern, Qt::FDiagPattern,
                                              Qt::CrossPattern, Qt::NoBrush};
    // Kinds 16 to 21 index the patterns 0 to 5; the last, 21, leaves the bar unfilled.
    painter.setBrush(QBrush(color, patterns[kind - 16]));
    if (barCount > 0) {
      // Half the width of a bar. Size 18 in bounds 400 wide with 10 bars gives 400 / 20 = 20, so
      // bars at even steps just touch; size 9 leaves half of the step free.
      const int w = SafeRound(size / 18.0L * bounds.width() / (2.0L * barCount));
      // When 0 lies outside the scale, the bar ends at the nearer edge of the frame.
      const int b = std::clamp(baseY, bounds.top(), bounds.bottom());
      painter.drawPolygon(QPolygon({QPoint(x - w, y), QPoint(x + w, y), QPoint(x + w, b), QPoint(x - w, b)}));
    } else {
      painter.drawRect(QRect(QPoint(bounds.left(), bounds.top() + 1), QPoint(bounds.right(), bounds.bottom() - 1)));
    }
  } else if (kind == 15) {
    painter.drawLine(x - h, y - h, x + h + 1, y + h + 1);
    painter.drawLine(x + h, y - h, x - h - 1, y + h + 1);
  } else if (kind >= 1) {
    // Kinds 8 to 14 are the shapes 1 to 7 filled with the curve's colour, so 10 is shape 3. The
    // open ones are filled with white, which hides the line beneath.
    const bool filled = kind >= 8;
    const int shape = filled ? kind - 7 : kind;
    painter.setBrush(filled ? color : QColor(Qt::white));
    if (shape == 1) {
      painter.drawEllipse(QRect(QPoint(x - h, y + 1 - h), QPoint(x + h, y + 1 + h)));
    } else {
      // Each row holds x and y factors of h for the corners of one shape; rows 0 and 1 only keep
      // the index in step. Shape 3 at (100,50) with h 4 gives the triangle (100,46), (96,54),
      // (104,54).
      static const int corners[8][8] = {{0},
                                        {0},
                                        {-1, -1, 1, -1, 1, 1, -1, 1},
                                        {0, -1, -1, 1, 1, 1, 0, 0},
                                        {-1, 1, 1, -1, 1, 1, -1, -1},
                                        {0, 1, -1, -1, 1, -1, 0, 0},
                                        {-1, -1, 1, 1, -1, 1, 1, -1},
                                        {0, 1, -1, 0, 0, -1, 1, 0}};
      const int n = (shape == 3 || shape == 5) ? 3 : 4;
      QPolygon polygon;
      for (int k = 0; k < n; ++k) polygon << QPoint(x + corners[shape][2 * k] * h, y + corners[shape][2 * k + 1] * h);
      painter.drawPolygon(polygon);
    }
  }
  painter.restore();
}

}  // namespace

// The order here has to match the order of the members in TPlotPens.
TPlotPens StandInPlotPens() { return {StandInSetLineStyle, StandInDrawLine, StandInDrawSymbol}; }

}  // namespace kov
