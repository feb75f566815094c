/*
 * Paints a plot's drawing objects in list order, so later ones land on top. DrawPlotObjects
 * settles the clip, colours and pen width of an object, hands it to the box, picture or line
 * routine, and adds arrow heads and selection handles itself. Each object is drawn between a save
 * and a restore of the painter, so its pen, clip and raster mode do not reach the next one.
 * Patterned lines go through DrawDottedLine, which takes its pattern from the painter's pen.
 */
#include "plot/ui/PlotObjects.h"

#include <QImage>
#include <QPainter>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Rounding.h"
#include "core/ui/Drawing.h"

namespace kov {

QColor ObjectColorOfValue(uint32_t value) {
  const uint32_t rgb = ColorValueToRGB(value);
  return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

Qt::BrushStyle ObjectFillBrush(int fillStyle) {
  switch (fillStyle) {
    case 1: return Qt::SolidPattern;
    case 2: return Qt::BDiagPattern;
    case 3: return Qt::FDiagPattern;
    case 4: return Qt::CrossPattern;
    case 5: return Qt::DiagCrossPattern;
    case 6: return Qt::VerPattern;
    case 7: return Qt::HorPattern;
    default: return Qt::NoBrush;
  }
}

namespace {

// Pen width of a line type: thin types half the scale, thick ones the
// scale, at least 1 and 2 pixels on the screen.
int ObjectPenWidth(int lineType, Extended s, int current) {
  // At scale 4 a thin line is 2 wide and a thick one 4; at scale 2 or less they are 1 and 2. An
  // unknown code keeps the width passed in.
  switch (lineType) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 7: return s > 2 ? RoundHalfEvenToInt(s / 2) : 1;
    case 2:
    case 5:
    case 6:
    case 8: return s > 2 ? RoundHalfEvenToInt(s) : 2;
    default: return current;
  }
}

void DrawBox(const TPlotCanvas& canvas, const TDrawObjectRec& o, const QColor& line, const QColor& fill,
             int width) {
  QPainter& p = *canvas.Painter;
  p.save();
  // In this raster mode white source pixels leave the background as it is and black ones invert
  // it. A paint engine without raster operations draws the box in the ordinary way instead.
  if (o.Transparent() && p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
  // For a box, type 4 means no outline, not the dashes it means for a line; the fill is still
  // drawn.
  switch (o.LineType) {
    case 3: p.setPen(QPen(line, width, Qt::DotLine)); break;
    case 4: p.setPen(Qt::NoPen); break;
    default: p.setPen(QPen(line, width, Qt::SolidLine)); break;
  }
  p.setBrush(QBrush(fill, ObjectFillBrush(o.FillStyle)));
  const QRectF box(QPointF(o.ObjRect.Left, o.ObjRect.Top), QPointF(o.ObjRect.Right, o.ObjRect.Bottom));
  if (o.Kind == ObjectRectangle) p.drawRoundedRect(box, o.Corner, o.Corner);
  else p.drawEllipse(box);
  p.restore();
}

void DrawPicture(const TPlotCanvas& canvas, const TDrawObjectRec& o) {
  if (o.Picture.empty()) return;
  QImage image;
  if (!image.loadFromData(o.Picture.data(), static_cast<int>(o.Picture.size()))) return;
  // A picture takes the size of its frame: a paste shrinks the frame of a
  // picture larger than the window, and a drag or the object dialog resizes
  // it. Every output (a picture file, the printer) has the frame already
  // placed at its own scale.
  QImage shown = image;
  if (canvas.BlackAndWhite()) shown = image.convertToFormat(QImage::Format_Grayscale8);
  // The corners may be stored in either order: Left 200 and Right 50 give a left edge of 50 and a
  // width of 150.
  const int left = std::min(o.ObjRect.Left, o.ObjRect.Right), top = std::min(o.ObjRect.Top, o.ObjRect.Bottom);
  const int width = std::abs(o.ObjRect.Right - o.ObjRect.Left), height = std::abs(o.ObjRect.Bottom - o.ObjRect.Top);
  canvas.Painter->drawImage(QRect(left, top, width, height), shown);
}

void DrawLineObject(const TPlotCanvas& canvas, const TDrawObjectRec& o, const QColor& c, int width) {
  QPainter& p = *canvas.Painter;
  const QPoint from(o.ObjRect.Left, o.ObjRect.Top), to(o.ObjRect.Right, o.ObjRect.Bottom);
  Qt::PenStyle style = Qt::SolidLine;
  switch (o.LineType) {
    case 1:
    case 2: p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap)); p.drawLine(from, to); return;
    case 3:
    case 5: style = Qt::DotLine; break;
    case 4:
    case 6: style = Qt::DashLine; break;
    case 7:
    case 8: style = Qt::DashDotLine; break;
    // Any other code, 0 included, draws no line, though DrawPlotObjects still adds the arrow
    // heads.
    default: return;
  }
  // The pen has to be set before the call, because DrawDottedLine reads style, width and colour
  // from it. The fresh state starts the pattern anew for each object.
  p.setPen(QPen(c, width, style));
  TDashState state;
  DrawDottedLine(canvas, from, to, state);
}

}  // namespace

std::vector<QPoint> ObjectHandlePoints(const TDrawObjectRec& o) {
  const TSmallRect& r = o.ObjRect;
  if (o.Kind == ObjectLine) return {{r.Left, r.Top}, {r.Right, r.Bottom}};
  // Integer division drops the fraction: edges at 10 and 15 put the midpoint at 12.
  const int mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
  return {{r.Left, r.Top},  {mx, r.Top},       {r.Right, r.Top}, {r.Right, my},
          {r.Right, r.Bottom}, {mx, r.Bottom}, {r.Left, r.Bottom}, {r.Left, my}};
}

void DrawPlotObjects(const TPlotCanvas& canvas, const std::vector<TDrawObjectRec>& objects, const QRect& plotRect,
                     bool timeSequenceRunning) {
  QPainter& p = *canvas.Painter;
  if (!canvas.ExportingPicture) PenNormal(p);
  const bool grey = canvas.BlackAndWhite();
  for (const TDrawObjectRec& o : objects) {
    if (o.Kind > ObjectPicture) continue;
    if (timeSequenceRunning && o.FrameHidden) continue;
    p.save();
    // A clip left on the painter by earlier drawing is switched off first; setClipRect switches
    // clipping on again for objects confined to the plot.
    p.setClipping(false);
    if (o.ClipToPlot) p.setClipRect(plotRect);
    const QColor lineColour = ObjectColorOfValue(o.LineColor);
    const QColor c = grey ? GrayOfColor(lineColour) : lineColour;
    // The painter's present pen width is the fallback for unknown line types, so it is read before
    // the new pen replaces it.
    const int width = ObjectPenWidth(o.LineType, canvas.DrawScale, p.pen().width());
    p.setPen(QPen(c, width));
    p.setBrush(Qt::NoBrush);
    switch (o.Kind) {
      case ObjectRectangle:
      case ObjectEllipse: {
        const QColor fill = grey ? GrayOfColor(ObjectColorOfValue(o.FillColor)) : ObjectColorOfValue(o.FillColor);
        DrawBox(canvas, o, c, fill, width);
        break;
      }
      case ObjectPicture: DrawPicture(canvas, o); break;
      default: DrawLineObject(canvas, o, c, width); break;
    }
    canvas.FillPlotMinMax(o.ObjRect.Left, o.ObjRect.Top);
    canvas.FillPlotMinMax(o.ObjRect.Right, o.ObjRect.Bottom);
    if (o.Kind == ObjectLine && o.ArrowStyle != 0) {
      const QPoint from(o.ObjRect.Left, o.ObjRect.Top), to(o.ObjRect.Right, o.ObjRect.Bottom);
      DrawArrowHead(p, from, to, canvas.DrawScale, o.ArrowStyle, c, o.Corner);
      if (!o.SingleArrow) DrawArrowHead(p, to, from, canvas.DrawScale, o.ArrowStyle, c, o.Corner);
    }
    // Handles appear only on the screen, as 6 by 6 squares: one at x 100 covers columns 97 to 102.
    if (o.Selected && !canvas.Printing && !canvas.CopyingPicture)
      for (const QPoint& h : ObjectHandlePoints(o)) p.fillRect(QRect(h.x() - 3, h.y() - 3, 6, 6), c);
    p.restore();
  }
  if (!canvas.ExportingPicture) PenNormal(p);
}

}  // namespace kov
