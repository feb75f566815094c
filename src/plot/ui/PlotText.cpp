#include "plot/ui/PlotText.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/ProgramState.h"
#include "core/Records.h"
#include "core/Rounding.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "core/ui/Drawing.h"
#include "platform/TextCodec.h"
#include "plot/PlotTextMeasure.h"

namespace kov {

namespace {

TTextFont FontOf(const TPlotCanvas& canvas, const TMarkupFont& f) {
  TTextFont tf = SelectTextFont(f.Face, f.Size, canvas.DrawScale, 0, 0, f.Color, f.Style);
  if (canvas.BlackAndWhite()) tf.Color = Qt::black;
  return tf;
}

QRectF Corners(int left, int top, int right, int bottom) {
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

void DrawMark(QPainter& p, const TMarkupMark& m, const QColor& colour, const std::string& text, Extended scale) {
  switch (m.Kind) {
    case TMarkupMarkKind::OverBar:
      p.setPen(QPen(colour, m.Size, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(m.U1, m.V, m.U2, m.V);
      break;
    case TMarkupMarkKind::Hat:
      p.setPen(QPen(colour, 1));
      DrawHat(p, FromEngineText(text), m.U1, m.V, m.U2 - m.U1, scale);
      break;
    case TMarkupMarkKind::Dot:
      p.setPen(QPen(colour, 1));
      p.setBrush(colour);
      p.drawEllipse(QPointF((m.U1 + m.U2) / 2.0, m.V), m.Size, m.Size);
      break;
  }
}

// The widths of the blanks before and after the text of a plain item (one
// drawn as it stands); none for an item with codes or line breaks, or one of
// blanks only.
struct TTextPad {
  int Leading = 0;
  int Trailing = 0;
};
TTextPad BlankPadding(const TPlotCanvas& canvas, const TPlotTextRec& item) {
  const std::string& t = item.Text;
  const bool coded = t.find('_') != std::string::npos || t.find('\\') != std::string::npos;
  const size_t first = t.find_first_not_of(' ');
  if (first == std::string::npos || (coded && !item.AsWritten)) return {};
  const size_t last = t.find_last_not_of(' ');
  const TMarkupFont font{item.TextFont, item.TextSize, item.TextStyle, item.TextColor};
  const TPlotTextMetrics metrics(canvas);
  return {metrics.Width(font, t.substr(0, first)), metrics.Width(font, t.substr(last + 1))};
}

// A line label's ground Ground (in the painter's present coordinates; Plot
// the painter's transform of the plot's own) with the grid lines of the
// place drawn again inside it.
void GridThroughGround(QPainter& p, const QRectF& ground, const QTransform& plot, const TPlotTextRec& item,
                       const TPlotTextPlace& place) {
  if (!place.GridThroughGrounds || item.AxisTitleMark != 0 || item.LegendCurve != 0) return;
  p.save();
  p.setClipRect(ground, Qt::IntersectClip);
  p.setTransform(plot);
  for (const TPlotGridStroke& g : *place.GridThroughGrounds) {
    p.setPen(g.Pen);
    p.drawLine(g.Line);
  }
  p.restore();
}

// The runs and accents of a layout on the canvas, in the item's frame.
void DrawLayout(const TPlotCanvas& canvas, const TMarkupLayout& l, const TPlotTextRec& item,
                const TPlotTextPlace& place) {
  QPainter& p = *canvas.Painter;
  const QTransform plot = p.transform();
  p.save();
  p.translate(l.Origin.X, l.Origin.Y);
  if (l.Angle != 0) p.rotate(-l.Angle);
  p.setBackgroundMode(Qt::TransparentMode);
  // An opaque item turned along a line is grounded white behind its
  // characters, in its own frame, hiding its line under them; the curves
  // beside its padding blanks stay visible. Upright items are grounded by
  // DrawTextItem.
  if (l.Plain && item.Opaque && item.Orientation == 2 && !l.Pieces.empty()) {
    const TMarkupPiece& piece = l.Pieces.front();
    const TTextFont tf = FontOf(canvas, piece.Font);
    const QFontMetrics m(tf.Font, p.device());
    const TTextPad pad = BlankPadding(canvas, item);
    const int width = m.horizontalAdvance(TextInFont(piece.Text, tf.SymbolFace)) - pad.Leading - pad.Trailing;
    if (width > 0) {
      const QRect ground(piece.U + pad.Leading, piece.V, width, m.height());
      p.fillRect(ground, Qt::white);
      GridThroughGround(p, ground, plot, item, place);
    }
  }
  for (const TMarkupPiece& piece : l.Pieces) {
    const TTextFont tf = FontOf(canvas, piece.Font);
    p.setFont(tf.Font);
    p.setPen(tf.Color);
    const QFontMetrics m(tf.Font, p.device());
    p.drawText(QPoint(piece.U, piece.V + m.ascent()), TextInFont(piece.Text, tf.SymbolFace));
  }
  const QColor colour = canvas.BlackAndWhite() ? QColor(Qt::black) : ColorOfIndex(item.TextColor);
  for (const TMarkupMark& m : l.Marks) DrawMark(p, m, colour, item.Text, canvas.DrawScale);
  p.restore();
}

const TPlotCurveRec* LegendCurveOf(const TCurveChain& curves, int number) {
  for (const TPlotCurveRec& c : curves)
    if (c.CurveNumber == number) return &c;
  return nullptr;
}

}  // namespace

int TPlotTextMetrics::Width(const TMarkupFont& font, const std::string& text) const {
  if (text.empty()) return 0;
  const TTextFont tf = FontOf(canvas_, font);
  return QFontMetrics(tf.Font, canvas_.Painter->device()).horizontalAdvance(TextInFont(text, tf.SymbolFace));
}

int TPlotTextMetrics::Height(const TMarkupFont& font, const std::string& text) const {
  if (text.empty()) return 0;
  return QFontMetrics(FontOf(canvas_, font).Font, canvas_.Painter->device()).height();
}

int TScreenTextMetrics::Width(const TMarkupFont& font, const std::string& text) const {
  if (text.empty()) return 0;
  const TTextFont tf = SelectTextFont(font.Face, font.Size, 1, 0, 0, font.Color, font.Style);
  return QFontMetrics(tf.Font).horizontalAdvance(TextInFont(text, tf.SymbolFace));
}

int TScreenTextMetrics::Height(const TMarkupFont& font, const std::string& text) const {
  if (text.empty()) return 0;
  return QFontMetrics(SelectTextFont(font.Face, font.Size, 1, 0, 0, font.Color, font.Style).Font).height();
}

int TextHeightP(QPainter& painter, const std::string& s) {
  return s.empty() ? 0 : QFontMetrics(painter.font(), painter.device()).height();
}

void OutTextxyP(QPainter& painter, int x, int y, const std::string& s, bool opaque, TTextAlign align,
                bool symbolFace) {
  const QFontMetrics m(painter.font(), painter.device());
  const QString text = TextInFont(s, symbolFace);
  const TIntPoint corner =
      AlignedTextCorner(x, y, s.empty() ? 0 : m.horizontalAdvance(text), TextHeightP(painter, s), align.H, align.V);
  painter.save();
  painter.setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
  if (opaque) painter.setBackground(Qt::white);
  painter.drawText(QPoint(corner.X, corner.Y + m.ascent()), text);
  painter.restore();
}

void RenderTextMarkup(const TPlotCanvas& canvas, bool draw, TPlotTextRec& item, const TPlotTextPlace& place) {
  const TMarkupLayout l = LayoutTextMarkup(MarkupItemOf(item), PlotMarkupOptions(canvas.DrawScale, place.TabStripHeight),
                                           TPlotTextMetrics(canvas));
  // The bold, italic and underline codes act within this drawing only: the
  // item keeps its own style, so that every repaint looks the same.
  item.TextRect = RectToSmallRect(l.Rect);
  item.VerticalExtent = l.VerticalExtent;
  if (draw) DrawLayout(canvas, l, item, place);
}

void DrawTextItem(const TPlotCanvas& canvas, TPlotTextRec& item, const TCurveChain& curves,
                  const TPlotTextPlace& place) {
  if (place.TimeSequenceRunning && item.DisplayState < 0) return;
  QPainter& p = *canvas.Painter;
  const int s = canvas.TextScale();

  // A live value: rebuilt at every drawing when it follows the calculations,
  // and once when the text is just "~".
  const TProblemRec* main = Workspace.MainProblem;
  if (main && item.VariableIndex >= 1 && item.VariableIndex <= main->Model.VariableCount &&
      (item.AutoUpdateValue != 0 || item.Text == "~")) {
    if (const TVariableRec* v = main->Var(item.VariableIndex)) {
      item.Text = ValueDisplayText(v->Name, v->Value, v->Format, v->Units, item.ShowVarName != 0,
                                   item.ShowVarUnits != 0)
                      .substr(0, 255);
    }
  }

  const TSmallRect before = item.TextRect;
  if (item.Opaque) {
    RenderTextMarkup(canvas, false, item, place);
    // The box lies behind the text itself: the blanks that pad a line's
    // value label would only cut a wider gap in the curves around it. A
    // turned item keeps no box.
    if (item.Orientation != 2) {
      TSmallRect r = item.TextRect;
      const TTextPad pad = BlankPadding(canvas, item);
      if (item.Orientation == 0) {
        r.Left = static_cast<int16_t>(r.Left + pad.Leading);
        r.Right = static_cast<int16_t>(r.Right - pad.Trailing);
      } else {
        r.Bottom = static_cast<int16_t>(r.Bottom - pad.Leading);
        r.Top = static_cast<int16_t>(r.Top + pad.Trailing);
      }
      const QRectF ground = Corners(r.Left - 2, r.Top - 1, r.Right + 2, r.Bottom + 1);
      p.fillRect(ground, Qt::white);
      GridThroughGround(p, ground, p.transform(), item, place);
    }
  } else if (item.TextRect.Right >= 999 || item.TextRect.Bottom >= 999) {
    // Measured where it stands: the box keeps its corner, the size is new.
    RenderTextMarkup(canvas, false, item, place);
    OffsetSmallRect(item.TextRect, before.Left - item.TextRect.Left, before.Top - item.TextRect.Top);
  }
  RenderTextMarkup(canvas, true, item, place);

  int d = 0;
  const TPlotCurveRec* curve =
      item.Orientation == 0 && item.LegendCurve >= 1 ? LegendCurveOf(curves, item.LegendCurve) : nullptr;
  if (curve) {
    const TSmallRect& r = item.TextRect;
    d = RoundHalfEvenToInt(static_cast<Extended>(LegendSampleWidth) * s);
    const int y = (r.Top + r.Bottom) / 2 - 1;
    p.save();
    SetPlotLineStyle(canvas, curve->LineType, curve->Color);
    if (item.Opaque) {
      p.fillRect(Corners(r.Left - d - 2, r.Top - 1, r.Right + 2, r.Bottom + 1), Qt::white);
      RenderTextMarkup(canvas, true, item, place);
    }
    const QPoint from(r.Left - d, y), to(r.Left - RoundHalfEvenToInt(2.0L * s), y);
    if (curve->LineType == 1 || curve->LineType == 3) {
      p.drawLine(from, to);
    } else if (IsPatternedLineStyle(curve->LineType)) {
      TDashState state{0, true, false};
      DrawDottedLine(canvas, from, to, state);
    }
    TIntRect box{};
    const int kind = NormalPlotSymbolKind(curve->Symbol);
    if (kind >= 16 && kind <= 21)
      box = {r.Left - d, r.Top + RoundHalfEvenToInt(2.0L * s), r.Left - RoundHalfEvenToInt(3.0L * s), r.Bottom - RoundHalfEvenToInt(4.0L * s)};
    DrawPlotSymbol(canvas, r.Left - d / 2, y, curve->Symbol, curve->Color, curve->SymbolSize, -1, box, y);
    p.restore();
  }

  if (item.Framed) {
    const TSmallRect& r = item.TextRect;
    p.save();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(Corners(r.Left - d - 3, r.Top - 1, r.Right + 3, r.Bottom + 1));
    p.restore();
    QBrush brush = p.brush();
    brush.setColor(Qt::white);
    p.setBrush(brush);
  }
}

void DrawPlotTexts(const TPlotCanvas& canvas, std::vector<TPlotTextRec>& items, const TCurveChain& curves,
                   const TPlotTextPlace& place, const std::function<void(const TPlotTextRec&)>& markSelected) {
  for (TPlotTextRec& item : items) {
    if (item.DisplayState >= 0) {
      DrawTextItem(canvas, item, curves, place);
      if (item.Selected && !canvas.Printing && !canvas.CopyingPicture && markSelected) markSelected(item);
    }
    canvas.FillPlotMinMax(item.TextRect.Left, item.TextRect.Top);
    canvas.FillPlotMinMax(item.TextRect.Right, item.TextRect.Bottom);
  }
}

}  // namespace kov
