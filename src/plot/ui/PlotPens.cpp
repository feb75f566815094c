/*
 * Turns the plot's style codes into Qt pens and brushes and draws its lines and symbols with them.
 * PlotCanvasOf gathers the painter, scale and output flags that the other routines consult. Lines
 * take their look from SetPlotLineStyle and are drawn either as one solid polyline or, through
 * DrawStrokes, as separately computed dashes. Symbols are shapes computed by PlotSymbolShape and
 * painted halo first, or copied from a prepared stamp on a bitmap. SetPlotLineStyle and
 * SymbolPaint leave the painter changed, so the drawing routines here save and restore its state
 * around them.
 */
#include "plot/ui/PlotPens.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

#include "core/ProgramState.h"
#include "core/Rounding.h"
#include "core/Settings.h"
#include "core/ui/Drawing.h"

namespace kov {

namespace {
QPoint ToQ(TIntPoint p) { return {p.X, p.Y}; }

// Any style other than dotted and dash-dotted comes back as Dash, a solid pen included, so solid
// lines must not be sent through DrawStrokes.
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
    // Kind 21, which DrawPlotSymbols still counts as a bar, ends here and gets an outline without
    // a fill.
    default: return Qt::NoBrush;
  }
}

// A form moved by (Dx, Dy); Poly is the caller's buffer for polygons.
void DrawFormAt(QPainter& p, TSymbolForm form, const std::vector<TIntPoint>& pts, int dx, int dy, QPolygon& poly) {
  // The point counts are not checked here: an ellipse needs two opposite corners, a cross two
  // pairs of line ends.
  switch (form) {
    case TSymbolForm::Ellipse:
      p.drawEllipse(QRectF(QPointF(pts[0].X + dx, pts[0].Y + dy), QPointF(pts[1].X + dx, pts[1].Y + dy)));
      break;
    case TSymbolForm::Polygon:
    case TSymbolForm::Bar:
      poly.resize(static_cast<int>(pts.size()));
      for (int i = 0; i < poly.size(); ++i) poly.setPoint(i, pts[i].X + dx, pts[i].Y + dy);
      p.drawPolygon(poly);
      break;
    case TSymbolForm::Cross:
      p.drawLine(pts[0].X + dx, pts[0].Y + dy, pts[1].X + dx, pts[1].Y + dy);
      p.drawLine(pts[2].X + dx, pts[2].Y + dy, pts[3].X + dx, pts[3].Y + dy);
      break;
    case TSymbolForm::None: break;
  }
}

}  // namespace

int TPlotCanvas::TextScale() const {
  // Text is enlarged only for output away from the screen, in whole steps and never below 1: scale
  // 4.2 gives 4, and 0.3 rounds to 0 but gives 1.
  return Printing || ExportingPicture || ExportingBitmap ? std::max(1, RoundHalfEvenToInt(DrawScale)) : 1;
}

void TPlotCanvas::FillPlotMinMax(int x, int y) const {
  // The rectangle belongs to whoever set DrawnExtent and can only grow here, so it has to be reset
  // before a new painting is measured. Extent 10, 10, 20, 20 (left, top, right, bottom) and point
  // (25, 5) give 10, 5, 25, 20.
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
  // The printing flag and the two colour preferences are read from the global state at this
  // moment; a canvas kept longer does not follow later changes.
  c.Printing = Program.Printing;
  c.ExportingPicture = exportingPicture;
  c.ExportingBitmap = exportingBitmap;
  // A picture export also counts as a picture copy, which keeps handles and extent measuring out
  // of it.
  c.CopyingPicture = exportingPicture;
  c.PrintInColor = Settings.Preferences.PlotOption1 != 0;
  c.CopyInColor = Settings.Preferences.ColourOutput != 0;
  return c;
}

void SetPlotLineStyle(const TPlotCanvas& canvas, int style, int colorIndex) {
  QPainter& p = *canvas.Painter;
  // Working on a copy of the current pen keeps its cap and join, which the style codes do not set.
  QPen pen = p.pen();
  const QColor colour = canvas.BlackAndWhite() ? QColor(Qt::black) : ColorOfIndex(colorIndex);
  pen.setColor(colour);
  // Black never counts as a coloured grid, and that includes the black forced by black-and-white
  // output.
  const bool colouredGrid = canvas.PrintInColor && colour != QColor(Qt::black);
  const TPlotPenLook look = PlotLineStyle(style, canvas.DrawScale, colouredGrid);
  switch (look.Pattern) {
    case TPenPattern::Solid: pen.setStyle(Qt::SolidLine); break;
    case TPenPattern::Dot: pen.setStyle(Qt::DotLine); break;
    case TPenPattern::Dash: pen.setStyle(Qt::DashLine); break;
    case TPenPattern::DashDot: pen.setStyle(Qt::DashDotLine); break;
    case TPenPattern::Unchanged: break;
  }
  pen.setWidth(look.Width);
  p.setPen(pen);
  if (look.WhiteBrush) {
    QBrush brush = p.brush();
    // Only the colour changes; a painter without a fill pattern still fills nothing.
    brush.setColor(Qt::white);
    p.setBrush(brush);
  }
}

void PenNormal(QPainter& painter) {
  // Setting pens on a painter that has not begun, or has already ended, has no effect but Qt
  // warnings, hence the early return.
  if (!painter.isActive()) return;
  painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  // Raster modes set by earlier drawing are undone here as well, not just the pen.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QBrush brush = painter.brush();
  brush.setColor(Qt::white);
  painter.setBrush(brush);
}

namespace {
// The dashes of a chain of segments in the painter's pen pattern, drawn in
// one call with the pen's width as solid strokes.
void DrawStrokes(const TPlotCanvas& canvas, const QPolygon& points, TDashState& state) {
  QPainter& p = *canvas.Painter;
  const QPen saved = p.pen();
  const TPenPattern pattern = PatternOfPen(saved.style());
  std::vector<TIntSegment> strokes;
  // State is carried from one segment to the next, so the pattern runs on around the corners of a
  // curve instead of restarting at every point.
  for (int i = 1; i < points.size(); ++i)
    DottedLineStrokes({points[i - 1].x(), points[i - 1].y()}, {points[i].x(), points[i].y()}, pattern,
                      canvas.DrawScale, state, strokes);
  if (strokes.empty()) return;
  QVector<QLine> lines;
  lines.reserve(static_cast<qsizetype>(strokes.size()));
  for (const TIntSegment& s : strokes) lines.append(QLine(ToQ(s.From), ToQ(s.To)));
  QPen solid = saved;
  // The strokes already are the dashes; with the patterned style kept, Qt would break them up a
  // second time. Flat caps keep their computed length, where square caps on a pen 4 wide would add
  // 2 at each end.
  solid.setStyle(Qt::SolidLine);
  solid.setCapStyle(Qt::FlatCap);
  p.setPen(solid);
  p.drawLines(lines);
  p.setPen(saved);
}
}  // namespace

void DrawDottedLine(const TPlotCanvas& canvas, QPoint from, QPoint to, TDashState& state) {
  // Passing the same state to successive calls continues the pattern along joined lines; a fresh
  // one restarts it.
  DrawStrokes(canvas, QPolygon({from, to}), state);
}

void DrawPlotLine(const TPlotCanvas& canvas, int style, int colorIndex, const QPolygon& points) {
  if (points.size() < 2) return;
  QPainter& p = *canvas.Painter;
  const QPen saved = p.pen();
  const QBrush savedBrush = p.brush();
  SetPlotLineStyle(canvas, style, colorIndex);
  // A style that is neither solid nor patterned draws nothing here, but the pen and brush are
  // still put back below.
  if (IsSolidLineStyle(style)) {
    QPen pen = p.pen();
    pen.setStyle(Qt::SolidLine);  // the grid's dotted code 16 is a plain line too
    // Bevelled joins: at two or three pixels they look as round ones do, and
    // a curve of 100,000 points strokes several times faster.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::BevelJoin);
    p.setPen(pen);
    p.drawPolyline(points);
  } else if (IsPatternedLineStyle(style)) {
    TDashState state;
    DrawStrokes(canvas, points, state);
  }
  p.setPen(saved);
  p.setBrush(savedBrush);
}

namespace {
// The pens and brushes of a symbol: its halo's and its own.
struct TSymbolPaint {
  QPen Pen, HaloPen;
  QBrush Brush, HaloBrush;
};

TSymbolPaint SymbolPaint(const TPlotCanvas& canvas, const TPlotSymbolShape& s) {
  QPainter& p = *canvas.Painter;
  // This changes the painter's own pen and perhaps its brush, so callers save the painter first.
  SetPlotLineStyle(canvas, 1, s.ColorIndex);
  // The marker dot keeps its red in black and white too.
  const QColor colour = ColorOfIndex(s.ColorIndex);
  TSymbolPaint paint;
  paint.Pen = p.pen();
  paint.Pen.setColor(colour);
  paint.HaloPen = QPen(Qt::white, paint.Pen.widthF());
  paint.HaloBrush = QBrush(Qt::white);
  if (s.Form == TSymbolForm::Bar) {
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paint.Brush = QBrush(colour, BarBrush(s.BarPattern));
  } else {
    // An open symbol is filled with white, not left empty, so it hides the curve beneath it.
    paint.Brush = QBrush(s.Filled ? colour : QColor(Qt::white));
  }
  return paint;
}

void DrawShapeAt(QPainter& p, const TPlotSymbolShape& s, const TSymbolPaint& paint, int dx, int dy, QPolygon& poly) {
  // The halo goes first so that the symbol covers its middle and only the white rim shows. Without
  // halo points there is no halo.
  if (!s.HaloPoints.empty()) {
    p.setPen(paint.HaloPen);
    p.setBrush(paint.HaloBrush);
    DrawFormAt(p, s.Form, s.HaloPoints, dx, dy, poly);
  }
  p.setPen(paint.Pen);
  p.setBrush(paint.Brush);
  DrawFormAt(p, s.Form, s.Points, dx, dy, poly);
}
}  // namespace

void DrawPlotSymbol(const TPlotCanvas& canvas, int x, int y, int kind, int colorIndex, int size, int barCount,
                    const TIntRect& bounds, int baseY) {
  const TPlotSymbolShape s =
      PlotSymbolShape(x, y, kind, colorIndex, size, canvas.DrawScale, canvas.BlackAndWhite(), barCount, bounds, baseY);
  if (s.Form == TSymbolForm::None) return;
  QPainter& p = *canvas.Painter;
  p.save();
  QPolygon poly;
  // The shape was computed at (x, y) already, so it is drawn without a shift.
  DrawShapeAt(p, s, SymbolPaint(canvas, s), 0, 0, poly);
  p.restore();
}

namespace {
// On a bitmap the symbol is drawn once into a stamp that is then copied to
// every point: without anti-aliasing the pixels are those the shapes give
// at each point (a whole-pixel shift changes nothing), at a fraction of the
// time. Vector targets (PDF, SVG, the printer) get the shapes themselves.
bool StampsSymbols(QPainter& p) {
  // A scaled or rotated painter would resample the stamp, so at most a translation is accepted.
  // Source-over is needed for the stamp's transparent pixels to leave the background alone.
  return p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster &&
         !p.testRenderHint(QPainter::Antialiasing) && p.worldTransform().type() <= QTransform::TxTranslate &&
         p.compositionMode() == QPainter::CompositionMode_SourceOver;
}

QRect ShapeBounds(const TPlotSymbolShape& s, int margin) {
  QRect r;
  for (const auto* pts : {&s.Points, &s.HaloPoints})
    for (const TIntPoint& q : *pts) r |= QRect(q.X, q.Y, 1, 1);
  // Each point counts as one pixel: x from -4 to 4 with a margin of 3 gives -7 to 7, a width of
  // 15. The margin makes room for the pen, which reaches beyond the points.
  return r.adjusted(-margin, -margin, margin, margin);
}
}  // namespace

void DrawPlotSymbols(const TPlotCanvas& canvas, const QPolygon& points, int kind, int colorIndex, int size,
                     int barCount, const TIntRect& bounds, int baseY) {
  if (points.isEmpty()) return;
  const bool bar = NormalPlotSymbolKind(kind) >= 16 && NormalPlotSymbolKind(kind) <= 21;
  // Computed once at (0, 0); every symbol except a bar is this shape moved to its point.
  const TPlotSymbolShape origin =
      PlotSymbolShape(0, 0, kind, colorIndex, size, canvas.DrawScale, canvas.BlackAndWhite(), barCount, bounds, baseY);
  if (origin.Form == TSymbolForm::None) return;
  QPainter& p = *canvas.Painter;
  p.save();
  // This comes after the save, since it alters the painter, and its pens and brushes serve all the
  // points, bars included.
  const TSymbolPaint paint = SymbolPaint(canvas, origin);
  QPolygon poly;
  if (!bar && StampsSymbols(p)) {
    const QRect box = ShapeBounds(origin, paint.Pen.width() + 2);
    QImage stamp(box.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before drawing.
    stamp.fill(Qt::transparent);
    {
      // The inner block ends this painter before the stamp is read by the loop below.
      QPainter s(&stamp);
      DrawShapeAt(s, origin, paint, -box.left(), -box.top(), poly);
    }
    // Adding the box corner undoes the shift used in the stamp: with a left edge of -7 the
    // symbol's centre sits in column 7, and for a point at x 100 the stamp goes to 93, which
    // brings the centre back to 100.
    for (const QPoint& at : points) p.drawImage(at + box.topLeft(), stamp);
    p.restore();
    return;
  }
  for (const QPoint& at : points) {
    if (bar) {
      // A bar reaches from its point to the fixed zero row: not a shift.
      const TPlotSymbolShape s = PlotSymbolShape(at.x(), at.y(), kind, colorIndex, size, canvas.DrawScale,
                                                 canvas.BlackAndWhite(), barCount, bounds, baseY);
      DrawShapeAt(p, s, paint, 0, 0, poly);
    } else {
      DrawShapeAt(p, origin, paint, at.x(), at.y(), poly);
    }
  }
  p.restore();
}

}  // namespace kov
