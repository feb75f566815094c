#include "plot/ui/PlotPens.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/ui/Drawing.h"

namespace kov {

namespace {
int Rounded(Extended x) { return static_cast<int>(std::nearbyint(x)); }

QPoint ToQ(TIntPoint p) { return {p.X, p.Y}; }

TPenPattern PatternOfPen(Qt::PenStyle style) {
  switch (style) {
    case Qt::DotLine: return TPenPattern::Dot;
    case Qt::DashDotLine: return TPenPattern::DashDot;
    default: return TPenPattern::Dash;
  }
}

Qt::BrushStyle BarBrush(int kind) {
  switch (kind) {
    case 16: return Qt::SolidPattern;
    case 17: return Qt::DiagCrossPattern;
    case 18: return Qt::BDiagPattern;
    case 19: return Qt::FDiagPattern;
    case 20: return Qt::CrossPattern;
    default: return Qt::NoBrush;
  }
}

void DrawForm(QPainter& p, TSymbolForm form, const std::vector<TIntPoint>& pts) {
  switch (form) {
    case TSymbolForm::Ellipse:
      p.drawEllipse(QRectF(QPointF(pts[0].X, pts[0].Y), QPointF(pts[1].X, pts[1].Y)));
      break;
    case TSymbolForm::Polygon:
    case TSymbolForm::Bar: {
      QPolygon poly;
      for (const TIntPoint& q : pts) poly << ToQ(q);
      p.drawPolygon(poly);
      break;
    }
    case TSymbolForm::Cross:
      p.drawLine(ToQ(pts[0]), ToQ(pts[1]));
      p.drawLine(ToQ(pts[2]), ToQ(pts[3]));
      break;
    case TSymbolForm::None: break;
  }
}
}  // namespace

int TPlotCanvas::TextScale() const {
  return Printing || ExportingPicture || ExportingBitmap ? std::max(1, Rounded(DrawScale)) : 1;
}

void TPlotCanvas::FillPlotMinMax(int x, int y) const {
  if (!DrawnExtent || Printing || CopyingPicture) return;
  TIntRect& e = *DrawnExtent;
  e.Left = std::min(e.Left, x);
  e.Top = std::min(e.Top, y);
  e.Right = std::max(e.Right, x);
  e.Bottom = std::max(e.Bottom, y);
}

TPlotCanvas PlotCanvasOf(QPainter& painter, Extended drawScale, bool exportingPicture, bool exportingBitmap) {
  TPlotCanvas c;
  c.Painter = &painter;
  c.DrawScale = drawScale;
  c.Printing = Program.Printing;
  c.ExportingPicture = exportingPicture;
  c.ExportingBitmap = exportingBitmap;
  c.CopyingPicture = exportingPicture;
  c.PrintInColor = Settings.Preferences.PlotOption1 != 0;
  c.CopyInColor = Settings.Preferences.ColourOutput != 0;
  return c;
}

void SetPlotLineStyle(const TPlotCanvas& canvas, int style, int colorIndex) {
  QPainter& p = *canvas.Painter;
  QPen pen = p.pen();
  const QColor colour = canvas.BlackAndWhite() ? QColor(Qt::black) : ColorOfIndex(colorIndex);
  pen.setColor(colour);
  const bool colouredGrid = canvas.PrintInColor && colour != QColor(Qt::black);
  const TPlotPenSpec spec = PlotLineStyle(style, canvas.DrawScale, colouredGrid);
  switch (spec.Pattern) {
    case TPenPattern::Solid: pen.setStyle(Qt::SolidLine); break;
    case TPenPattern::Dot: pen.setStyle(Qt::DotLine); break;
    case TPenPattern::Dash: pen.setStyle(Qt::DashLine); break;
    case TPenPattern::DashDot: pen.setStyle(Qt::DashDotLine); break;
    case TPenPattern::Unchanged: break;
  }
  pen.setWidth(spec.Width);
  p.setPen(pen);
  if (spec.WhiteBrush) {
    QBrush brush = p.brush();
    brush.setColor(Qt::white);
    p.setBrush(brush);
  }
}

void PenNormal(QPainter& painter) {
  if (!painter.isActive()) return;
  painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QBrush brush = painter.brush();
  brush.setColor(Qt::white);
  painter.setBrush(brush);
}

void DrawDottedLine(const TPlotCanvas& canvas, QPoint from, QPoint to, TDashState& state) {
  QPainter& p = *canvas.Painter;
  const QPen saved = p.pen();
  std::vector<TIntSegment> strokes;
  DottedLineStrokes({from.x(), from.y()}, {to.x(), to.y()}, PatternOfPen(saved.style()), canvas.DrawScale, state,
                    strokes);
  if (strokes.empty()) return;
  QPen solid = saved;
  solid.setStyle(Qt::SolidLine);
  solid.setCapStyle(Qt::FlatCap);
  p.setPen(solid);
  for (const TIntSegment& s : strokes) p.drawLine(ToQ(s.From), ToQ(s.To));
  p.setPen(saved);
}

void DrawPlotLine(const TPlotCanvas& canvas, int style, int colorIndex, const QPolygon& points) {
  if (points.size() < 2) return;
  QPainter& p = *canvas.Painter;
  const QPen saved = p.pen();
  const QBrush savedBrush = p.brush();
  SetPlotLineStyle(canvas, style, colorIndex);
  if (IsSolidLineStyle(style)) {
    QPen pen = p.pen();
    pen.setStyle(Qt::SolidLine);  // the grid's dotted code 16 is a plain line too
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(points);
  } else if (IsPatternedLineStyle(style)) {
    TDashState state;
    for (int i = 1; i < points.size(); ++i) DrawDottedLine(canvas, points[i - 1], points[i], state);
  }
  p.setPen(saved);
  p.setBrush(savedBrush);
}

void DrawPlotSymbol(const TPlotCanvas& canvas, int x, int y, int kind, int colorIndex, int size, int barCount,
                    const TIntRect& bounds, int baseY) {
  const TPlotSymbolShape s =
      PlotSymbolShape(x, y, kind, colorIndex, size, canvas.DrawScale, canvas.BlackAndWhite(), barCount, bounds, baseY);
  if (s.Form == TSymbolForm::None) return;
  QPainter& p = *canvas.Painter;
  p.save();
  SetPlotLineStyle(canvas, 1, s.ColorIndex);
  // The marker dot keeps its red in black and white too.
  const QColor colour = ColorOfIndex(s.ColorIndex);
  QPen pen = p.pen();
  pen.setColor(colour);
  p.setPen(pen);
  if (!s.HaloPoints.empty()) {
    p.save();
    p.setPen(QPen(Qt::white, pen.widthF()));
    p.setBrush(Qt::white);
    DrawForm(p, s.Form, s.HaloPoints);
    p.restore();
  }
  if (s.Form == TSymbolForm::Bar) {
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(QBrush(colour, BarBrush(s.BarPattern)));
  } else {
    p.setBrush(s.Filled ? colour : QColor(Qt::white));
  }
  DrawForm(p, s.Form, s.Points);
  p.restore();
}

}  // namespace kov
