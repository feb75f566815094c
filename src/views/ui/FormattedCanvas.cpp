/*
 * Gives formatted equations their fonts, measures and strokes on Qt. TQtFormatMetrics answers
 * widths and heights for layout, and TQtFormatCanvas draws the result. Both take their faces from
 * FormattedFont and pass text through TextInFont, so measured and drawn text use the same font
 * choice and character mapping. On the canvas, SetFont and SetTextColor set state that later
 * DrawText, Dot, OverBar and Hat calls use.
 */
#include "views/ui/FormattedCanvas.h"

#include <QFontMetrics>
#include <QPainter>

#include "core/ui/Drawing.h"

namespace kov {

// The Symbol face is chosen by the style code itself, so that code is replaced by 0 and not passed
// on as an emphasis.
QFont FormattedFont(int size, int style, double scale) {
  const bool symbol = style == fsSymbol;
  return SelectTextFont(symbol ? 8 : 1, size, scale, 0, 0, 0, symbol ? 0 : style).Font;
}

// Size and style suffice as the key because scale and device stay fixed for the object. References
// into a std::map survive later insertions, so a returned face stays valid.
const TQtFormatMetrics::TFaceMetrics& TQtFormatMetrics::Face(int size, int style) const {
  const auto key = std::make_pair(size, style);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second;
  const QFont f = FormattedFont(size, style, scale_);
  const QFontMetrics m = device_ ? QFontMetrics(f, device_) : QFontMetrics(f);
  TFaceMetrics face;
  for (int c = 0; c < 256; ++c)
    face.Widths[static_cast<size_t>(c)] =
        m.horizontalAdvance(TextInFont(std::string(1, static_cast<char>(c)), style == fsSymbol));
  face.Height = m.height();
  return faces_.emplace(key, face).first->second;
}

int TQtFormatMetrics::CharWidth(unsigned char c, int size, int style) const {
  return Face(size, style).Widths[c];
}

int TQtFormatMetrics::TextHeight(int size, int style) const { return Face(size, style).Height; }

TQtFormatCanvas::TQtFormatCanvas(std::function<QPainter&()> painter, double scale, int penWidth)
    : painter_(std::move(painter)), scale_(scale), line_(Qt::black) {
  // Qt treats width 0 as a cosmetic pen that ignores scaling, hence the floor of 1.
  line_.setWidth(std::max(1, penWidth));
  line_.setCapStyle(Qt::FlatCap);
}

void TQtFormatCanvas::SetFont(int size, int style) {
  const auto key = std::make_pair(size, style);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) it = fonts_.emplace(key, FormattedFont(size, style, scale_)).first;
  font_ = it->second;
  symbol_ = style == fsSymbol;
}

void TQtFormatCanvas::SetTextColor(uint32_t rgb) {
  text_ = QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                 static_cast<int>(rgb & 0xFF));
}

int TQtFormatCanvas::DrawText(int x, int y, const std::string& text) {
  QPainter& p = painter_();
  p.setFont(font_);
  p.setPen(text_);
  const QString s = TextInFont(text, symbol_);
  const QFontMetrics m(font_, p.device());
  // Callers give the top of the text while Qt wants the baseline, so the ascent is added: y 10
  // with ascent 12 draws at 22.
  p.drawText(x, y + m.ascent(), s);
  return m.horizontalAdvance(s);
}

int TQtFormatCanvas::TextWidth(const std::string& text) {
  QPainter& p = painter_();
  return QFontMetrics(font_, p.device()).horizontalAdvance(TextInFont(text, symbol_));
}

void TQtFormatCanvas::Line(int x1, int y1, int x2, int y2) {
  QPainter& p = painter_();
  p.setPen(line_);
  p.drawLine(x1, y1, x2, y2);
}

void TQtFormatCanvas::HalfEllipse(const TFormatBox& box, bool leftHalf) {
  QPainter& p = painter_();
  p.setPen(line_);
  p.setBrush(Qt::NoBrush);
  const QRect r(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top);
  // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The left half
  // starts at 90 * 16 = 1440 and sweeps 2880 through nine o'clock to the bottom.
  p.drawArc(r, (leftHalf ? 90 : 270) * 16, 180 * 16);
}

QPen TQtFormatCanvas::AccentPen() const {
  QPen pen = line_;
  pen.setColor(text_);
  return pen;
}

void TQtFormatCanvas::Dot(int cx, int cy, int radius) {
  QPainter& p = painter_();
  p.setPen(Qt::NoPen);
  p.setBrush(text_);
  p.drawEllipse(QPoint(cx, cy), radius, radius);
  p.setBrush(Qt::NoBrush);
}

void TQtFormatCanvas::OverBar(int x, int y, int width, int scale) {
  QPainter& p = painter_();
  p.setFont(font_);
  p.setPen(AccentPen());
  DrawOverBar(p, QStringLiteral("Gh"), x, y, width, scale);
}

void TQtFormatCanvas::Hat(int x, int y, int width, int scale) {
  QPainter& p = painter_();
  p.setFont(font_);
  p.setPen(AccentPen());
  DrawHat(p, QStringLiteral("gh"), x, y, width, scale);
}

void TQtFormatCanvas::Invert(const TFormatBox& box) {
  QPainter& p = painter_();
  p.save();
  // XOR with white flips every colour bit, so a second call on the same box restores it. The save
  // and restore keep this mode away from later drawing.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.fillRect(QRect(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top), Qt::white);
  p.restore();
}

}  // namespace kov
