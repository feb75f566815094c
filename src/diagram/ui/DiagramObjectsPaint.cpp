// The drawing objects of a diagram window: lines with arrow heads, square
// and rounded rectangles, ellipses, pictures (PNG, JPEG, SVG and the other
// formats Qt reads), groups, embedded plots and formatted texts; in run mode
// variables of the main program place, size, recolour, rotate and hide them.
#include "diagram/ui/DiagramObjectsPaint.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

#include "core/CompileStats.h"
#include "core/ProgramState.h"
#include "core/Records.h"
#include "core/Rounding.h"
#include "core/WorkspaceState.h"
#include "core/ui/Drawing.h"
#include "diagram/DiagramEditing.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramFormattedText.h"
#include "plot/ui/PlotObjects.h"
#include "plot/ui/PlotPens.h"

namespace kov {

namespace {

// The value of a main-program variable that has one.
bool ValueOf(int index, Extended& value) {
  const TProblemRec* m = Workspace.MainProblem;
  if (index <= 0 || !m || index > m->Model.VariableCount || !VarHasValue(index)) return false;
  value = m->Var(index)->Value;
  return true;
}

// A colour value held in a variable (run mode); false when it is unusable.
bool ColorOfVariable(int index, uint32_t& color) {
  Extended v = 0;
  if (!ValueOf(index, v) || !std::isfinite(static_cast<double>(v)) || v < 0 || v > 0xFFFFFF) return false;
  color = static_cast<uint32_t>(RoundHalfEvenToInt<double>(v));
  return true;
}

// The pen of a line type code; broken styles for rectangles and ellipses
// drawn by the pen itself, for lines by the pattern routine.
QPen PenOfType(int lineType, const QColor& c, int w, bool box, Qt::PenStyle& pattern) {
  pattern = Qt::SolidLine;
  switch (lineType) {
    case 0:
    case 1: return QPen(c, w);
    case 2: return QPen(c, 2 * w);
    case 3: pattern = Qt::DotLine; return QPen(c, w, Qt::DotLine);
    case 4: if (box) return QPen(Qt::NoPen);
      pattern = Qt::DashLine;
      return QPen(c, w, Qt::DashLine);
    case 5: pattern = Qt::DotLine; return QPen(c, 2 * w, Qt::DotLine);
    case 6: pattern = Qt::DashLine; return QPen(c, 2 * w, Qt::DashLine);
    case 7: pattern = Qt::DashDotLine; return QPen(c, w, Qt::DashDotLine);
    case 8: pattern = Qt::DashDotLine; return QPen(c, 2 * w, Qt::DashDotLine);
    case 9: return QPen(Qt::NoPen);
    default: return QPen(c, w);
  }
}

void DrawHandles(QPainter& p, const TDrawObjectRec& o) {
  p.save();
  p.setPen(Qt::NoPen);
  const QColor c = o.Kind == doLine ? ObjectColorOfValue(o.LineColor) : QColor(Qt::black);
  for (const TIntPoint& h : ObjectHandles(o)) p.fillRect(QRect(h.X - 3, h.Y - 3, 7, 7), c);
  p.restore();
}

void ApplyRotation(QPainter& p, const QRect& r, int angle) {
  if (angle == 0) return;
  const QPointF c = QRectF(r).center();
  p.translate(c);
  p.rotate(-angle);  // counter-clockwise, as angles of text items turn
  p.translate(-c);
}

}  // namespace

bool DrawDiagramPicture(QPainter& painter, const std::vector<uint8_t>& bytes, const QRectF& target) {
  if (bytes.empty() || target.isEmpty()) return false;
  const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  if (data.contains("<svg")) {
    QSvgRenderer svg(data);
    if (svg.isValid()) {
      svg.render(&painter, target);
      return true;
    }
  }
  QImage image;
  if (!image.loadFromData(data)) return false;
  painter.drawImage(target, image);
  return true;
}

void DrawDiagramObject(TDiagramForm& form, QPainter& p, const TDiagramObject& object,
                       const TDiagramPaintContext& context, bool withHandles) {
  const TDrawObjectRec& o = object.Rec;
  const bool run = !form.EditMode();
  const bool onScreen = !context.Printing && !context.ToPicture;
  // 1. Hiding.
  if (o.Kind == 7 || o.Kind == 8) return;
  Extended v = 0;
  if (run) {
    if (ValueOf(o.HideVariable, v)) {
      if (std::fabs(static_cast<double>(v)) > 0.001) return;
    } else if (o.Hidden) {
      return;
    }
  }
  // 2, 3. Pen colour and pen.
  uint32_t lineValue = o.LineColor;
  if (run) ColorOfVariable(o.LineColorVariable, lineValue);
  QColor lineColor = context.InColor ? ObjectColorOfValue(lineValue) : QColor(Qt::black);
  const int w = std::max(1, RoundHalfEvenToInt<double>(context.Scale));
  // 4. Geometry.
  int x1 = o.ObjRect.Left, y1 = o.ObjRect.Top, x2 = o.ObjRect.Right, y2 = o.ObjRect.Bottom;
  int width = x2 - x1, height = y2 - y1;
  if (run && o.Kind != doLine) {
    if (ValueOf(o.PosVariables[3], v) && v > 0 && v != BlankValue) {
      width = RoundHalfEvenToInt<double>(v * context.Scale);
      x2 = x1 + width;
    }
    if (ValueOf(o.PosVariables[4], v) && v > 0 && v != BlankValue) {
      height = RoundHalfEvenToInt<double>(v * context.Scale);
      y2 = y1 + height;
    }
  }
  if (run && !context.Printing) {
    if (ValueOf(o.PosVariables[1], v)) {
      if (v == BlankValue) return;
      if (o.Kind != doLine && RoundHalfEvenToInt<double>(v) + width <= 0) return;
      x1 = RoundHalfEvenToInt<double>(v);
      x2 = x1 + width;
    }
    if (ValueOf(o.PosVariables[2], v)) {
      if (v == BlankValue) return;
      if (o.Kind != doLine && RoundHalfEvenToInt<double>(v) + height <= 0) return;
      y1 = RoundHalfEvenToInt<double>(v);
      y2 = y1 + height;
    }
  }
  if (o.Kind == doLine) {
    // Position variables move a line's start point only.
    x2 = o.ObjRect.Right;
    y2 = o.ObjRect.Bottom;
    if (run && !context.Printing) {
      if (ValueOf(o.PosVariables[3], v) && v != BlankValue) x2 = RoundHalfEvenToInt<double>(v);
      if (ValueOf(o.PosVariables[4], v) && v != BlankValue) y2 = RoundHalfEvenToInt<double>(v);
    }
  }
  const QRect rect = QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized();
  form.WidenItemBounds(QRect(QPoint(x1, y1), QPoint(x2, y2)));
  int angle = o.RotationAngle;
  if (run && ValueOf(o.AngleVariable, v) && std::isfinite(static_cast<double>(v))) angle = RoundHalfEvenToInt<double>(v);

  p.save();
  Qt::PenStyle pattern = Qt::SolidLine;
  switch (o.Kind) {
    case doRectangle:
    case doEllipse: {
      uint32_t fillValue = o.FillColor;
      if (run && o.FillStyle != 0) ColorOfVariable(o.FillColorVariable, fillValue);
      QColor fill = ObjectColorOfValue(fillValue);
      if (!context.InColor && o.FillStyle == 1) fill = Qt::white;
      p.setPen(PenOfType(o.LineType, lineColor, w, true, pattern));
      p.setBrush(QBrush(fill, ObjectFillBrush(o.FillStyle)));
      if (o.Transparent() && p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
      ApplyRotation(p, rect, angle);
      if (o.Kind == doRectangle) {
        if (o.Corner > 0) p.drawRoundedRect(rect, o.Corner / 2.0, o.Corner / 2.0);
        else p.drawRect(rect);
      } else {
        p.drawEllipse(rect);
      }
      break;
    }
    case doPicture: {
      ApplyRotation(p, rect, angle);
      // An embedded plot is a picture too: UpdateDiagPlots keeps its picture
      // up to date with the plot it shows.
      if (!DrawDiagramPicture(p, o.Picture, QRectF(rect)) && object.IsGroup()) {
        // A group whose picture Qt cannot read shows its members.
        for (const TDiagramObject& m : object.Members.front().Objects)
          DrawDiagramObject(form, p, m, context, false);
      }
      break;
    }
    case doFormattedText: PaintFormattedTextObject(form, p, object, context); break;
    case doLine: {
      const QPoint from(x1, y1), to(x2, y2);
      const QPen pen = PenOfType(o.LineType, lineColor, w, false, pattern);
      if (o.LineType >= 1 && o.LineType <= 9) {
        p.setPen(pen);
        if (pattern == Qt::SolidLine) {
          if (o.LineType != 9) p.drawLine(from, to);
        } else {
          TPlotCanvas canvas = PlotCanvasOf(p, context.Scale);
          TDashState state;
          DrawDottedLine(canvas, from, to, state);
        }
      }
      DrawArrowHead(p, from, to, context.Scale, o.ArrowStyle, lineColor, o.Corner);
      if (!o.SingleArrow) DrawArrowHead(p, to, from, context.Scale, o.ArrowStyle, lineColor, o.Corner);
      break;
    }
    default: break;  // group end markers and unknown kinds: handles only
  }
  p.restore();
  // 10. Handles.
  if (o.Selected && withHandles && onScreen && form.EditMode() && !form.Editor().Dragging()) {
    if (o.Kind == doFormattedText) {
      form.Editor().FrameSelected(p, rect);
      p.save();
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(rect.adjusted(4, 4, -4, -4));
      p.restore();
    } else {
      DrawHandles(p, o);
    }
  }
}

void PaintDiagramObjects(TDiagramForm& form, QPainter& painter, const TDiagramPaintContext& context) {
  // The editor of a selected formatted text follows its object.
  if (!context.Printing && !context.ToPicture) form.Editor().InPlaceText().Sync(false);
  painter.save();
  painter.translate(-context.Scroll);
  PenNormal(painter);
  for (const TDiagramObject& o : form.Model().Objects())
    if (o.Level() == form.WindowLevel) DrawDiagramObject(form, painter, o, context, true);
  painter.restore();
}

}  // namespace kov
