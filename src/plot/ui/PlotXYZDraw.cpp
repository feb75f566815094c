/*
 * Paints grid curves as filled bands, gradient arrows and a legend, and paired-point curves as
 * loose lines. DrawXYZCurve chooses by curve kind. For a grid, DrawXYZPlot reads the curve's
 * values, settles the data-to-pixel map and paints bands, then arrows, then the legend, so arrows
 * lie over the bands. FillColorBands and DrawGradientArrows draw nothing when the context has no
 * map, so a direct caller must set one. BandLegendReach repeats the legend's layout and measuring
 * without painting.
 */
#include "plot/ui/PlotXYZDraw.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/Numbers.h"
#include "core/Rounding.h"
#include "core/ui/Drawing.h"

namespace kov {

namespace {

QColor FromRGB(uint32_t rgb) { return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb)); }

// Built from two corner points, a QRect includes both: Left 100 and Right 300 give a width of 201,
// so the frame's right and bottom lines are inside the clip.
QRect FrameOf(const TXYZDrawContext& c) {
  return QRect(QPoint(c.PlotRect.Left, c.PlotRect.Top), QPoint(c.PlotRect.Right, c.PlotRect.Bottom));
}

// The map of a curve's scales onto the frame, for callers without axes.
TDataToPixel CurveToPixel(const TXYZDrawContext& c, const TPlotCurveRec& curve) {
  if (c.ToPixel) return c.ToPixel;
  // Takes log10 on an axis with LogScale 1 and a positive value only. A scale from 1 to 1000 thus
  // runs from 0 to 3, and the value 10 falls a third of the way along.
  auto axis = [&](int a, Extended v) {
    return curve.LogScale[a] == 1 && v > 0 ? std::log10(v) : v;
  };
  Extended xMin = axis(1, curve.ScaleMin[1]), xMax = axis(1, curve.ScaleMax[1]);
  Extended yMin = axis(2, curve.ScaleMin[2]), yMax = axis(2, curve.ScaleMax[2]);
  TDataToPixel linear = LinearDataToPixel(c.PlotRect.Left, c.PlotRect.Top, c.PlotRect.Right,
                                          c.PlotRect.Bottom, xMin, xMax, yMin, yMax);
  // The returned map holds its own copy of the linear part but still reads LogScale through a
  // reference to the curve, so it may be used only while the curve exists.
  return [=](Extended x, Extended y) { return linear(axis(1, x), axis(2, y)); };
}

QPoint ToQPoint(const TIntPoint& p) { return QPoint(p.X, p.Y); }

}  // namespace

// ToPixel stays empty here; DrawXYZPlot and DrawSegmentPairs then derive a map from each curve's
// scales unless the caller sets one.
TXYZDrawContext XYZDrawContext(const TPlotSettingsRec& s, Extended drawScale, bool greys) {
  TXYZDrawContext c;
  c.DrawScale = drawScale;
  c.PlotRect = s.PlotRect;
  c.Greys = greys;
  c.ShowBandLegend = s.ColorBandLegend != 0;
  c.LabelFont = s.AxisFont[2];
  c.LabelSize = s.AxisSize[2];
  c.LabelStyle = s.AxisStyle[2];
  c.LabelColor = s.AxisColor[2];
  return c;
}

QColor BandQColor(const TBandGrid& grid, int band, bool greys) {
  return FromRGB(BandColor(band, grid.Levels, grid.FullSpectrum, greys));
}

// Leaves its pen and brush in the painter; DrawXYZPlot puts save and restore around the calls.
void FillBandPolygon(QPainter& painter, const QPolygon& points, const QColor& color, double penWidth) {
  painter.setPen(QPen(color, penWidth, Qt::SolidLine));
  painter.setBrush(QBrush(color, Qt::SolidPattern));
  painter.drawPolygon(points);
}

void FillColorBands(QPainter& painter, const TXYZDrawContext& c, const TBandGrid& grid) {
  const TDataToPixel& toPixel = c.ToPixel;
  if (!toPixel) return;
  std::vector<QColor> colors;
  // One colour for each band from 0 to Levels + 1, worked out once because many polygons share a
  // band: 10 levels give 12 entries. The clamp below keeps a polygon's band within this table.
  for (int band = 0; band <= grid.Levels + 1; ++band) colors.push_back(BandQColor(grid, band, c.Greys));
  for (const TBandPolygon& p : ComputeColorBands(grid)) {
    QPolygon poly;
    for (const TPointD& v : p.Points) poly << ToQPoint(toPixel(v.X, v.Y));
    // Outlined a screen pixel wide in their own colour: neighbouring cells
    // overlap, so no seam shows between them in a scaled PDF or picture.
    FillBandPolygon(painter, poly, colors[std::clamp(p.Band, 0, grid.Levels + 1)],
                    std::max(1.0, static_cast<double>(c.DrawScale)));
  }
}

void DrawGradientArrows(QPainter& painter, const TXYZDrawContext& c, const TBandGrid& grid) {
  if (!c.ToPixel) return;
  const QColor black(Qt::black);
  // Only colour and style are replaced. The width is the one the painter already has: the caller's
  // when arrows stand alone, the band outline's when polygons were filled just before.
  QPen pen = painter.pen();
  pen.setColor(black);
  pen.setStyle(Qt::SolidLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  for (const TGradientArrow& a : ComputeGradientArrows(grid, c.ToPixel, c.DrawScale)) {
    QPoint centre = ToQPoint(a.Centre);
    if (a.Circle()) {
      // At least one pixel, so the circle does not vanish at a small scale.
      int radius = std::max(1, RoundHalfEvenToInt<double>(grid.ArrowHeadSize * c.DrawScale));
      painter.drawEllipse(centre, radius, radius);
      continue;
    }
    // Centre is the middle of the arrow. With Centre (100, 100) and the offset (6, -8), the tail
    // is at (106, 92), the head at (94, 108) and the length is 20.
    QPoint tail = centre + QPoint(a.A, a.D), head = centre - QPoint(a.A, a.D);
    painter.drawLine(tail, head);
    DrawArrowHead(painter, tail, head, c.DrawScale, 1, black, static_cast<int16_t>(grid.ArrowHeadSize));
  }
}

namespace {

TTextFont LegendLabelFont(const TXYZDrawContext& c) {
  return SelectTextFont(c.LabelFont, std::abs(c.LabelSize), c.DrawScale, 0, 0, c.Greys ? 0 : c.LabelColor,
                        c.LabelStyle);
}

QString LegendLabelText(const TBandLegendLabel& l) {
  return QString::fromStdString(FormatNumber(l.Value, MakeFormat(fkAutomatic, 4)));
}

// The lower right point the bar and its labels reach, the labels measured in
// their font.
TIntPoint LegendReach(const TBandLegendLayout& lay, const QFontMetrics& metrics) {
  // Starts from the bar's right edge and the bottom of the first band in the list. Each label can
  // push the point right by its text width and down by a full line height from its anchor,
  // although the text is centred there; the reach so includes some room below it.
  TIntPoint reach{lay.X1, lay.Bands.empty() ? 0 : lay.Bands.front().Top + lay.Bands.front().Height};
  for (const TBandLegendLabel& l : lay.Labels) {
    reach.X = std::max(reach.X, l.X + metrics.horizontalAdvance(LegendLabelText(l)));
    reach.Y = std::max(reach.Y, l.Y + metrics.height());
  }
  return reach;
}

}  // namespace

TIntPoint DrawBandLegend(QPainter& painter, const TXYZDrawContext& c, const TBandGrid& grid) {
  TBandLegendLayout lay = BandLegendLayout(grid, c.PlotRect.Top, c.PlotRect.Bottom, c.PlotRect.Right, c.DrawScale);
  for (const TBandLegendBand& b : lay.Bands) {
    QPolygon bar;
    bar << QPoint(lay.X0, b.Top) << QPoint(lay.X1, b.Top) << QPoint(lay.X1, b.Top + b.Height)
        << QPoint(lay.X0, b.Top + b.Height);
    FillBandPolygon(painter, bar, BandQColor(grid, b.Band, c.Greys));
  }
  TTextFont font = LegendLabelFont(c);
  ApplyTextFont(painter, font);
  painter.setBrush(Qt::NoBrush);
  QFontMetrics metrics(font.Font, painter.device());
  // Anchored at the left end, centred vertically on the boundary.
  int toBaseline = (metrics.ascent() - metrics.descent()) / 2;
  // drawText takes the baseline. With ascent 12 and descent 4 it lies 4 pixels below the boundary,
  // so the text spans 8 pixels above and 8 below.
  for (const TBandLegendLabel& l : lay.Labels) painter.drawText(QPoint(l.X, l.Y + toBaseline), LegendLabelText(l));
  return LegendReach(lay, metrics);
}

TIntPoint BandLegendReach(const TPlotSettingsRec& s, const TSmallRect& frame, Extended drawScale) {
  TIntPoint reach{-1, -1};
  if (s.ColorBandLegend == 0) return reach;
  TXYZDrawContext c = XYZDrawContext(s, drawScale, false);
  c.PlotRect = frame;
  const QFontMetrics metrics(LegendLabelFont(c).Font);
  for (const TPlotCurveRec& curve : s.Curves) {
    TBandGrid grid;
    // The same tests as in DrawXYZPlot, so a curve that would paint no legend adds nothing to the
    // reach. They must stay in step.
    if (curve.CurveKind != CurveKindBands || !ReadBandGrid(curve.XValues, curve.YValues, grid)) continue;
    if (grid.ArrowsOn() && !grid.BandsUnderArrows) continue;  // arrows alone have no legend
    const TIntPoint r =
        LegendReach(BandLegendLayout(grid, frame.Top, frame.Bottom, frame.Right, drawScale), metrics);
    reach = {std::max(reach.X, r.X), std::max(reach.Y, r.Y)};
  }
  return reach;
}

void DrawXYZPlot(QPainter& painter, const TXYZDrawContext& context, const TPlotCurveRec& curve,
                 TIntPoint* legendExtent) {
  TBandGrid grid;
  if (!ReadBandGrid(curve.XValues, curve.YValues, grid)) return;
  TXYZDrawContext c = context;
  c.ToPixel = CurveToPixel(context, curve);
  painter.save();
  if (c.ClipToPlot) painter.setClipRect(FrameOf(c), Qt::IntersectClip);
  if (grid.ArrowsOn() && !grid.BandsUnderArrows) {
    DrawGradientArrows(painter, c, grid);
    painter.restore();
    return;
  }
  FillColorBands(painter, c, grid);
  if (grid.ArrowsOn()) DrawGradientArrows(painter, c, grid);
  painter.restore();
  // By now restore has lifted the clip, so the legend may lie outside the frame. legendExtent is
  // left untouched on every path that draws no legend, so the caller must give it a starting
  // value.
  if (c.ShowBandLegend) {
    painter.save();
    TIntPoint extent = DrawBandLegend(painter, c, grid);
    painter.restore();
    if (legendExtent) *legendExtent = extent;
  }
}

void DrawSegmentPairs(QPainter& painter, const TXYZDrawContext& context, const TPlotCurveRec& curve) {
  TDataToPixel toPixel = CurveToPixel(context, curve);
  const int count = curve.PointTotal();
  // Five points give the segments 0-1 and 2-3; none or one gives nothing.
  for (int i = 0; i + 1 < count; i += 2)
    painter.drawLine(ToQPoint(toPixel(curve.XValues[i], curve.YValues[i])),
                     ToQPoint(toPixel(curve.XValues[i + 1], curve.YValues[i + 1])));
}

bool DrawXYZCurve(QPainter& painter, const TXYZDrawContext& context, const TPlotCurveRec& curve,
                  TIntPoint* legendExtent) {
  switch (curve.CurveKind) {
    case CurveKindSegments: DrawSegmentPairs(painter, context, curve); return true;
    // True means the kind was handled here, even when the curve had no readable grid and nothing
    // was painted.
    case CurveKindBands: DrawXYZPlot(painter, context, curve, legendExtent); return true;
    default: return false;
  }
}

}  // namespace kov
