// The axes of a plot: major ticks with their labels, minor ticks, grid
// lines, the frame and the zero lines.
#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/ui/Drawing.h"
#include "plot/PlotCurveGeometry.h"
#include "plot/ui/PlotPainting.h"

namespace kov {

namespace {

// Ends both axis loops even if the walker never reports a last tick; ticks beyond this many steps
// are not drawn.
constexpr int MaxAxisTicks = 1000;

// Text anchors: horizontal 1 left, 2 centre, 3 right; vertical 1 top,
// 2 centre, 3 bottom. Returns the right end of the text.
int DrawAlignedText(QPainter& p, int x, int y, const QString& text, int h, int v) {
  // Metrics taken from the painter's device as well as its font measure text at the resolution it
  // is drawn with.
  const QFontMetrics fm(p.font(), p.device());
  const int width = fm.horizontalAdvance(text);
  if (h == 2) x -= width / 2;
  if (h == 3) x -= width;
  // drawText wants a baseline, so the anchor is converted. With ascent 12, descent 4 and y 100,
  // the baseline is 112 for top, 104 for centre and 96 for bottom.
  int baseline = y + fm.ascent();
  if (v == 2) baseline = y + (fm.ascent() - fm.descent()) / 2;
  if (v == 3) baseline = y - fm.descent();
  p.drawText(QPoint(x, baseline), text);
  return x + width;
}

int TextWidth(QPainter& p, const QString& text) {
  return QFontMetrics(p.font(), p.device()).horizontalAdvance(text);
}
int TextHeight(QPainter& p) { return QFontMetrics(p.font(), p.device()).height(); }

// The sign survives the scaling: a tick size of -5 at DrawScale 2 gives -10, and the axis routines
// draw such ticks outside the frame.
int Scaled(const TPlotPaint& paint, Extended pixels) { return SafeRound(pixels * paint.Canvas.DrawScale); }

void SetPen(TPlotPaint& paint, int style, int colorIndex) {
  SetPlotLineStyle(paint.Canvas, style, colorIndex);
}

void Line(TPlotPaint& paint, int x1, int y1, int x2, int y2) {
  paint.Canvas.Painter->drawLine(x1, y1, x2, y2);
}

int AxisFontSize(const TPlotSettingsRec& s, int slot) {
  return std::abs(static_cast<int>(s.AxisSize[static_cast<size_t>(slot)]));
}

TTextFont AxisTextFont(const TPlotPaint& paint, int slot, int size) {
  const TPlotSettingsRec& s = *paint.Settings;
  const size_t i = static_cast<size_t>(slot);
  return SelectTextFont(s.AxisFont[i], size, paint.Canvas.DrawScale, 0, 0,
                        paint.Canvas.BlackAndWhite() ? 0 : s.AxisColor[i], s.AxisStyle[i]);
}

void SelectAxisFont(TPlotPaint& paint, int slot) {
  ApplyTextFont(*paint.Canvas.Painter, AxisTextFont(paint, slot, AxisFontSize(*paint.Settings, slot)));
}

TPlotFrame Frame(const TPlotPaint& paint) { return FrameOfSettings(*paint.Settings); }

// The bounds are strict, so a tick on the frame's own edge gets no grid line there.
void DrawXGridLine(TPlotPaint& paint, int x) {
  const TPlotFrame f = Frame(paint);
  if (!(f.Left < x && x < f.Right)) return;
  const TPlotSettingsRec& s = *paint.Settings;
  SetPen(paint, s.GridLineType == 1 ? 16 : 15, s.GridColor);
  Line(paint, x, f.Top, x, f.Bottom - 1);
  // The stroke is kept with the pen it was drawn with, so this must come before the pen changes
  // back. PaintPlot hands the strokes to the text layer of a property chart.
  paint.GridStrokes.push_back({QLine(x, f.Top, x, f.Bottom - 1), paint.Canvas.Painter->pen()});
  SetPen(paint, 1, paint.LastAxisColor);
}

void DrawYGridLine(TPlotPaint& paint, int y) {
  const TPlotFrame f = Frame(paint);
  if (!(f.Top < y && y < f.Bottom)) return;
  const TPlotSettingsRec& s = *paint.Settings;
  SetPen(paint, s.GridLineType == 1 ? 16 : 15, s.GridColor);
  Line(paint, f.Right - 1, y, f.Left + 1, y);
  paint.GridStrokes.push_back({QLine(f.Right - 1, y, f.Left + 1, y), paint.Canvas.Painter->pen()});
  SetPen(paint, 1, paint.LastAxisColor);
}

// Whether a curve after the first is on the upper X axis (Side 2 of XSide)
// or on the right Y axis.
bool LaterCurveOnSide(const TPlotSettingsRec& s, bool xAxis) {
  // The first curve is left out on purpose: the callers ask whether another curve claims the
  // opposite side, which then must not get mirrored ticks.
  for (size_t i = 1; i < s.Curves.size(); ++i)
    if ((xAxis ? s.Curves[i].XSide : s.Curves[i].YSide) == 2) return true;
  return false;
}

void DrawXMinorTicks(TPlotPaint& paint, int from, int to, const TAxisScale& scale, bool upper,
                     bool x2Exists) {
  // HasX2Axis is set only after the curve that owns the upper axis has been drawn, so that curve
  // still gets its minor ticks here.
  if (scale.MinorTicks == 0 || scale.Log || (upper && paint.HasX2Axis)) return;
  const TPlotFrame f = Frame(paint);
  const int m = Scaled(paint, paint.Settings->MinorTickSize);
  for (int x : MinorTickPixels(from, to, scale.MinorTicks)) {
    if (!f.InX(x)) continue;
    // A negative MinorTicks asks for grid lines at the minor positions instead of ticks.
    if (scale.MinorTicks < 0) {
      DrawXGridLine(paint, x);
      continue;
    }
    SetPen(paint, 1, paint.Settings->BorderColor);
    if (!upper) {
      Line(paint, x, f.Bottom, x, f.Bottom - m);
      if (!x2Exists) Line(paint, x, f.Top, x, f.Top + m);
    } else {
      Line(paint, x, f.Top, x, f.Top + m);
    }
  }
}

void DrawYMinorTicks(TPlotPaint& paint, int from, int to, const TAxisScale& scale, bool mirror,
                     bool right) {
  if (scale.MinorTicks == 0 || scale.Log) return;
  // The right side takes minor ticks once, from the first right-hand curve, and not at all after
  // an earlier curve has drawn a Y grid.
  if (right && (paint.HasY2Axis || paint.YGridDrawn)) return;
  const TPlotFrame f = Frame(paint);
  const int m = Scaled(paint, paint.Settings->MinorTickSize);
  for (int y : MinorTickPixels(from, to, scale.MinorTicks)) {
    if (!(f.Top < y && y < f.Bottom)) continue;
    if (scale.MinorTicks < 0) {
      DrawYGridLine(paint, y);
      continue;
    }
    SetPen(paint, 1, paint.Settings->BorderColor);
    if (!right) {
      Line(paint, f.Left, y, f.Left + m, y);
      if (mirror) Line(paint, f.Right, y, f.Right - m, y);
    } else {
      Line(paint, f.Right, y, f.Right - m, y);
    }
  }
}

// Walks the ticks once, drawing label, tick and grid line at each, then the minor ticks back to
// the tick before. The curve is not const because the scale's interval is written back to it at
// the end.
void DrawXAxis(TPlotPaint& paint, TPlotCurveRec& curve, bool upper) {
  TPlotSettingsRec& s = *paint.Settings;
  const TPlotFrame f = Frame(paint);
  const int slot = upper ? AxisTop : AxisBottom;
  SelectAxisFont(paint, slot);
  const int major = Scaled(paint, s.MajorTickSize);
  // The label line follows the text height and tick size. With a spacing of 14, lower labels are
  // anchored 16 pixels below the frame and upper ones 4 above it, before the upper axis's own
  // shift.
  const int u = XLabelSpacing(TextHeight(*paint.Canvas.Painter), s.MajorTickSize, paint.Canvas.DrawScale);
  const int labelY = upper ? f.Top - 2 * u / 7 + Scaled(paint, s.AxisShift[AxisTop])
                           : f.Bottom + 8 * u / 7;
  const bool x2Exists = LaterCurveOnSide(s, true);
  const bool grid = curve.GridLines[AxisX] != 0;
  TAxisScale scale = CurveScale(curve, AxisX);
  // Both X axes take their direction from the bottom slot, so the upper one runs the same way as
  // the lower.
  TTickWalker walker(scale, XAxisPixels(f, s.AxisReversed[AxisBottom] != 0));
  TTickLabelState labels;
  int previous = f.Left;
  for (int index = 1; index <= MaxAxisTicks; ++index) {
    const TTick t = walker.Next();
    const bool inside = f.InX(t.Pixel);
    // The label comes before the tick because DrawTickLabel sets LastAxisColor, which the tick's
    // pen uses. A label dropped for lack of room still leaves its tick drawn.
    if (t.Major && inside) DrawTickLabel(paint, slot, t.Pixel, labelY, t.Text, labels);
    // A grid line already covers an inward tick, so with a grid only outward ticks (negative size)
    // are drawn.
    if (inside && (!grid || major < 0)) {
      SetPen(paint, 1, paint.LastAxisColor);
      if (!upper) {
        Line(paint, t.Pixel, f.Bottom, t.Pixel, f.Bottom - major);
        if (!x2Exists) Line(paint, t.Pixel, f.Top, t.Pixel, f.Top + major);
      } else {
        Line(paint, t.Pixel, f.Top, t.Pixel, f.Top + major);
      }
    }
    if (grid) DrawXGridLine(paint, t.Pixel);
    if (index > 1) DrawXMinorTicks(paint, previous, t.Pixel, scale, upper, x2Exists);
    previous = t.Pixel;
    // The test stands at the end so that the last tick and the minor ticks before it are drawn
    // too.
    if (t.Last) break;
  }
  StoreCurveInterval(curve, AxisX, scale);
}

// Runs for each curve, but labels come only from a first curve on the left and from the first
// curve on the right. HasY2Axis and YGridDrawn carry what earlier curves drew, so the result
// depends on the order of the curves.
void DrawYAxis(TPlotPaint& paint, size_t index) {
  TPlotSettingsRec& s = *paint.Settings;
  TPlotCurveRec& curve = s.Curves[index];
  const TPlotFrame f = Frame(paint);
  const bool right = curve.YSide == 2;
  const bool firstRight = right && !paint.HasY2Axis;
  const bool laterRight = LaterCurveOnSide(s, false);
  const bool labelled = (index == 0 && !right) || firstRight;
  const int slot = right ? AxisRight : AxisLeft;
  SelectAxisFont(paint, slot);
  const int major = Scaled(paint, s.MajorTickSize);
  int leftColumn = f.Left - SafeRound(paint.Canvas.DrawScale);
  int rightColumn = f.Right + Scaled(paint, 3);
  // Outward ticks take up room beside the frame, so both label columns move away by their length:
  // a size of -5 puts each 5 pixels farther out.
  if (major < 0) {
    leftColumn += major;
    rightColumn -= major;
  }
  const bool grid = curve.GridLines[AxisY] != 0;
  TAxisScale scale = CurveScale(curve, AxisY);
  TTickWalker walker(scale, YAxisPixels(f, s.AxisReversed[AxisLeft] != 0));
  TTickLabelState labels;
  bool haveLabel = false;
  int lastLabel = 0;
  int previous = f.Bottom;
  for (int i = 1; i <= MaxAxisTicks; ++i) {
    const TTick t = walker.Next();
    const int p = t.Pixel;
    if (p >= f.Top) {
      // Labels need more than 10 scaled pixels between them. At DrawScale 1, after a label at 300
      // a tick at 291 stays bare and one at 282 is labelled. DrawTickLabel has no such test for
      // the Y axes.
      if (t.Major && labelled && f.InY(p) &&
          (!haveLabel || std::abs(p - lastLabel) > 10 * paint.Canvas.DrawScale)) {
        const int y = SafeRound(p - paint.Canvas.DrawScale);
        if (right)
          DrawTickLabel(paint, slot, rightColumn + Scaled(paint, s.AxisShift[AxisRight]), y, t.Text,
                        labels);
        else
          DrawTickLabel(paint, slot, leftColumn, y, t.Text, labels);
        haveLabel = true;
        lastLabel = p;
      }
      if (p <= f.Bottom) {
        SetPen(paint, 1, paint.LastAxisColor);
        if (index == 0 && (!grid || major < 0)) Line(paint, f.Left, p, f.Left + major, p);
        // Right-hand ticks either belong to the first right-hand curve or mirror the left axis
        // when no later curve uses the right side.
        if ((firstRight || !laterRight) && !grid && !paint.YGridDrawn)
          Line(paint, f.Right, p, f.Right - major, p);
        if (grid && (index == 0 || firstRight)) DrawYGridLine(paint, p);
        if (i > 1 && (index == 0 || right)) DrawYMinorTicks(paint, previous, p, scale, !laterRight, right);
      }
    }
    // Updated even for a tick outside the frame, so that the minor ticks of an interval crossing
    // the edge are spaced from its true start.
    previous = p;
    if (t.Last) break;
  }
  StoreCurveInterval(curve, AxisY, scale);
  // Both flags change only after the walk: set earlier, they would suppress this curve's own
  // right-hand ticks and minor ticks.
  if (grid) paint.YGridDrawn = true;
  if (right) paint.HasY2Axis = true;
}

}  // namespace

// Draws one label as mantissa and raised exponent, as plain text, or rotated. False means it was
// skipped for lack of room, with the state unchanged. The state must be fresh for each axis walk,
// since it holds where the previous label ended.
bool DrawTickLabel(TPlotPaint& paint, int slot, int x, int y, const std::string& text,
                   TTickLabelState& state) {
  QPainter& p = *paint.Canvas.Painter;
  const TPlotSettingsRec& s = *paint.Settings;
  // Set before any return, so a skipped label still gives its tick the axis colour.
  paint.LastAxisColor = s.AxisColor[static_cast<size_t>(slot)];
  const bool xAxis = slot == AxisTop || slot == AxisBottom;
  const bool reversed = xAxis && s.AxisReversed[AxisBottom] != 0;
  const int angle = s.AxisTextAngle[static_cast<size_t>(slot)];
  const int size = AxisFontSize(s, slot);
  // The font again with its colour: the ticks, minor ticks and grid lines
  // drawn since the last label have taken the pen.
  const TTextFont axisFont = AxisTextFont(paint, slot, size);
  ApplyTextFont(p, axisFont);
  TScientificLabel sci;
  if (angle == 0 && SplitScientificLabel(text, sci)) {
    const QString mantissa = QString::fromStdString(sci.Mantissa);
    const QString exponent = QString::fromStdString(sci.Exponent);
    // Small type loses two units and larger type a third: 12 becomes 10 and 24 becomes 16.
    const TTextFont smallFont = AxisTextFont(paint, slot, size <= 15 ? size - 2 : 2 * size / 3);
    const int tenWidth = TextWidth(p, "10");
    const int tenHeight = TextHeight(p);
    int width = TextWidth(p, mantissa) + TextWidth(p, exponent) + tenWidth;
    ApplyTextFont(p, smallFont);
    if (sci.Times) width += TextWidth(p, "x");
    ApplyTextFont(p, axisFont);
    int v = 2;
    if (xAxis) {
      x -= width / 2;
      v = 3;
      if (state.HavePrevious && x - state.PreviousEnd < width) return false;
    } else if (slot == AxisLeft) {
      // The pieces are drawn left to right, so the whole width is subtracted first to make the
      // label end at the column.
      x -= width;
    }
    int end = DrawAlignedText(p, x, y, mantissa, 1, v);
    if (sci.Times) {
      ApplyTextFont(p, smallFont);
      end = DrawAlignedText(p, end, y - tenHeight / 10, "x", 1, v);
      ApplyTextFont(p, axisFont);
    }
    end = DrawAlignedText(p, end, y, "10", 1, v);
    ApplyTextFont(p, smallFont);
    // The exponent is lifted by three eighths of the text height less one scaled pixel: with
    // height 16 at scale 1 it sits 5 pixels higher.
    end = DrawAlignedText(p, end, y + SafeRound(paint.Canvas.DrawScale) - 3 * tenHeight / 8, exponent, 1, v);
    ApplyTextFont(p, axisFont);
    state.HavePrevious = true;
    state.PreviousEnd = end;
    return true;
  }
  const QString label = QString::fromStdString(PlainLabelText(text));
  const int width = TextWidth(p, label);
  if (angle == 0) {
    int h = 1, v = 2;
    if (xAxis) {
      h = 2;
      v = 3;
      // The tick's pixel is compared with the near end of the previous label: if that ended at
      // 120, a tick at 118 gets no label. PaintPlot sets CopyingPicture for printing too, so on
      // paper and in picture copies plain labels are all kept.
      if (state.HavePrevious && !paint.Canvas.CopyingPicture &&
          (reversed ? x > state.PreviousEnd : x < state.PreviousEnd))
        return false;
    } else if (slot == AxisLeft) {
      x += 3 - 3 * SafeRound(paint.Canvas.DrawScale);
      h = 3;
    }
    const int end = DrawAlignedText(p, x, y, label, h, v);
    state.HavePrevious = true;
    // On a reversed axis the labels advance leftwards, so the end facing the next one is the left.
    state.PreviousEnd = reversed ? end - width : end;
    return true;
  }
  // Rotated labels turn about their anchor.
  const Extended a = angle * std::numbers::pi_v<Extended> / 180;
  const Extended line = paint.ScreenLineHeight;
  const Extended S = paint.Canvas.DrawScale;
  int v = 3;
  if (xAxis) {
    if (angle > 0) {
      x -= SafeRound(1.01L * (std::cos(a) * width + line * S)) / 2;
      y += SafeRound(std::sin(a) * width);
    } else {
      x += paint.ScreenLineHeight / 2;
    }
  } else if (slot == AxisLeft) {
    v = 2;
    if (angle > 0) {
      x -= SafeRound(std::sin(a) * line * S + 1.01L * std::cos(a) * width);
      y += SafeRound(std::sin(a) * width);
    } else {
      x -= SafeRound(1.01L * std::cos(a) * width);
      x += 3 * (SafeRound(S) - 1);
      y -= SafeRound(line / 2 * S);
    }
  } else {
    if (angle > 0) {
      y += SafeRound(std::sin(a) * width + line / 2 * S);
    } else {
      x += SafeRound(line / 2 * S);
      y += SafeRound(line / 2 * S);
    }
  }
  // The text is drawn at the origin of a moved and turned system, so it pivots on its start;
  // restoring the painter keeps later ticks unrotated.
  p.save();
  p.translate(x, y);
  p.rotate(-angle);
  DrawAlignedText(p, 0, 0, label, 1, v);
  p.restore();
  state.HavePrevious = true;
  state.PreviousEnd = x + SafeRound(std::cos(a) * width);
  return true;
}

// The first curve alone draws the lower X axis, and the first later curve on side 2 the upper one.
// DrawCurve must call this before computing the points' pixels, as the axis walk may change the
// curve's stored interval.
void DrawCurveAxes(TPlotPaint& paint, size_t index) {
  TPlotCurveRec& curve = paint.Settings->Curves[index];
  if (index == 0)
    DrawXAxis(paint, curve, false);
  else if (curve.XSide == 2 && !paint.HasX2Axis)
    DrawXAxis(paint, curve, true);
  DrawYAxis(paint, index);
}

// Two open lines from the bottom left to the top right corner, one each way round, close the
// rectangle. DrawCurve calls this after the data and symbols, so the frame lies over them.
void DrawPlotFrame(TPlotPaint& paint) {
  const TPlotSettingsRec& s = *paint.Settings;
  const TPlotFrame f = Frame(paint);
  SetPen(paint, s.BorderThick ? 3 : 1, s.BorderColor);
  const QPoint bottomRight[] = {{f.Left, f.Bottom}, {f.Right, f.Bottom}, {f.Right, f.Top}};
  const QPoint topLeft[] = {{f.Left, f.Bottom}, {f.Left, f.Top}, {f.Right, f.Top}};
  paint.Canvas.Painter->drawPolyline(bottomRight, 3);
  paint.Canvas.Painter->drawPolyline(topLeft, 3);
}

// Each line spans the other axis from its minimum to its maximum, through the same mapping as the
// data. A zero outside the frame draws nothing, as with limits of 5 to 10.
void DrawZeroLines(TPlotPaint& paint, const TPlotCurveRec& curve) {
  const TPlotFrame f = Frame(paint);
  const TCurveMapping m = CurveMapping(curve, *paint.Settings);
  SetPen(paint, 1, paint.LastAxisColor);
  if (curve.ZeroLine[AxisX] != 0) {
    const int x0 = ScaleToPixel(0, m.X, m.XPixels);
    if (f.InX(x0))
      Line(paint, x0, ScaleToPixel(m.Y.Min, m.Y, m.YPixels), x0, ScaleToPixel(m.Y.Max, m.Y, m.YPixels));
  }
  if (curve.ZeroLine[AxisY] != 0) {
    const int y0 = ScaleToPixel(0, m.Y, m.YPixels);
    if (f.InY(y0))
      Line(paint, ScaleToPixel(m.X.Min, m.X, m.XPixels), y0, ScaleToPixel(m.X.Max, m.X, m.XPixels), y0);
  }
}

}  // namespace kov
