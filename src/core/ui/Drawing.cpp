/*
 * Turns a record's font, colour and line codes into Qt fonts, colours and painter calls.
 * SelectTextFont reads the program's printing state and the colour preference; its result goes to
 * TextInFont for the characters and to ApplyTextFont for the painter, while turning the painter by
 * Escapement is left to the caller. The drawing functions change pen and brush between save and
 * restore, so the caller's painter comes back as it was. Both accents take their colour from the
 * painter's pen, and the hat its rise from the painter's font, so the text's font has to be
 * applied first.
 */
#include "core/ui/Drawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <cmath>
#include <string>

#include "core/DrawingCodes.h"
#include "core/ProgramState.h"
#include "core/Rounding.h"
#include "core/Settings.h"
#include "platform/TextCodec.h"

namespace kov {

namespace {
QColor FromRGB(uint32_t rgb) { return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb)); }
bool IsCapital(const QString& text) { return !text.isEmpty() && text.at(0).isUpper(); }
}  // namespace

QColor ColorOfIndex(int index) { return FromRGB(ColorOfIndexRGB(index)); }

QColor GrayOfColor(const QColor& color) {
  return FromRGB(GrayOfColor(MakeRGB(color.red(), color.green(), color.blue())));
}

TTextFont SelectTextFont(int fontCode, int size, Extended scale, int angle, uint8_t orientation,
                         int colorIndex, int styleBits) {
  TTextFont result;
  // Size 5 at scale 0.5 gives 2.5, which rounds to the even 2. When printing or enlarged the value
  // is cut instead: size 11 at scale 2.5 gives 26.95 and becomes 26. The floor of 1 is needed
  // because QFont takes only pixel sizes above zero.
  int height = RoundHalfEvenToInt(scale * size);
  if (Program.Printing || scale > 1) height = static_cast<int>(std::trunc(scale * size * 0.98L));
  if (height < 1) height = 1;
  switch (orientation) {
    case 1: result.Escapement = 90; break;
    case 2: result.Escapement = angle; break;
    default: result.Escapement = 0; break;
  }
  // Style 8 selects the Symbol face whatever the font code is. It is compared as a whole value,
  // not tested as a bit.
  bool symbol = fontCode == 8 || styleBits == 8;
  int code = symbol ? 8 : fontCode;
  std::string face;
  FontNameOfCode(code, face);
  // Tested on the engine's own face name, before PlatformFaceOf may put another installed face in
  // its place.
  result.SymbolFace = face == "Symbol";
  QFont f(QString::fromStdString(PlatformFaceOf(face)));
  f.setPixelSize(height);
  if (!symbol) {
    f.setUnderline((styleBits & 4) != 0);
    f.setItalic((styleBits & 2) != 0);
    f.setBold((styleBits & 1) != 0);
  } else {
    f.setWeight(QFont::Normal);
    f.setUnderline(false);
    f.setItalic(false);
  }
  // Both tests of the italic bit stand: in the Symbol face italic widens the
  // spacing instead of slanting the letters.
  if (symbol && (styleBits & 2)) result.LetterSpacing = RoundHalfEvenToInt(scale / 3);
  if (result.LetterSpacing > 0) f.setLetterSpacing(QFont::AbsoluteSpacing, result.LetterSpacing);
  result.Font = f;
  bool colourPrinting = Settings.Preferences.PlotOption1 != 0;
  // Without colour printing all text goes to the printer in black, whatever its palette index.
  result.Color = (Program.Printing && !colourPrinting) ? QColor(Qt::black) : ColorOfIndex(colorIndex);
  return result;
}

QString TextInFont(const std::string& text, bool symbolFace) {
  if (!symbolFace) return FromEngineText(text);
  // The cast to unsigned char keeps bytes from 128 up from turning into negative codes where char
  // is signed.
  QString s;
  // Every character of the face lies in the basic plane.
  for (const char c : text) s += QChar(static_cast<char16_t>(SymbolCharToUnicode(static_cast<unsigned char>(c))));
  return s;
}

void ApplyTextFont(QPainter& painter, const TTextFont& font) {
  painter.setFont(font.Font);
  painter.setPen(font.Color);
}

void DrawArrowHead(QPainter& painter, QPoint from, QPoint tip, Extended scale, uint8_t style,
                   const QColor& color, int16_t size) {
  if (size < 1) size = 1;
  TIntPoint l, n, r;
  ArrowHeadPoints({from.x(), from.y()}, {tip.x(), tip.y()}, size, scale, l, n, r);
  painter.save();
  painter.setPen(QPen(color, 1));
  switch (style) {
    case 1:
    case 2: {
      QPolygon tri;
      tri << tip << QPoint(l.X, l.Y) << QPoint(r.X, r.Y);
      painter.setBrush(style == 1 ? color : QColor(Qt::white));
      painter.drawPolygon(tri);
      break;
    }
    case 3: {
      // The dot is centred on the tip, so it reaches one radius beyond the end of the line.
      int radius = RoundHalfEvenToInt(size * scale);
      painter.setBrush(color);
      painter.drawEllipse(tip, radius, radius);
      break;
    }
    case 4: {
      QPolygon head;
      // The order of the points makes the notch: N comes between the two barbs L and R, where the
      // triangle above joins them directly.
      head << tip << QPoint(l.X, l.Y) << QPoint(n.X, n.Y) << QPoint(r.X, r.Y);
      painter.setBrush(color);
      painter.drawPolygon(head);
      break;
    }
    default: break;
  }
  painter.restore();
}

void DrawLineStyleSample(QPainter& painter, int style, const QRect& r, int16_t frame,
                         bool showNone) {
  painter.save();
  // The sample's ground is white whatever the style ("None" included).
  painter.fillRect(r, Qt::white);
  if (style > 0) {
    if (frame == 17) {
      painter.setPen(QPen(Qt::black, 1));
      painter.setBrush(Qt::NoBrush);
      // A one-pixel outline drawn by drawRect covers one pixel more than the rectangle each way,
      // so it is shrunk to stay inside R.
      painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
  }
  if (style == 0) {
    if (showNone) {
      painter.setPen(Qt::black);
      // drawText takes the baseline, so half the ascent below the middle centres the word.
      painter.drawText(QPoint(r.left() + 10, r.center().y() + painter.fontMetrics().ascent() / 2),
                       QStringLiteral("None"));
    }
  } else {
    const int x0 = r.left() + 5;
    // QRect::right() is left + width - 1, hence the + 1. A sample 100 wide from 0 runs from 5 to
    // 95, and its strokes are laid out over 90. The flat cap keeps strokes from growing at their
    // ends into the gaps.
    const int x1 = r.right() + 1 - 5;
    const int y = r.top() + r.height() / 2;
    painter.setPen(QPen(Qt::black, LineStyleWidth(style), Qt::SolidLine, Qt::FlatCap));
    for (const TLineStroke& s : LineStyleStrokes(style, x1 - x0))
      painter.drawLine(x0 + s.From, y, x0 + s.To, y);
  }
  painter.restore();
}

void DrawOverBar(QPainter& painter, const QString& text, int x, int y, int width, Extended scale) {
  painter.save();
  QPen pen = painter.pen();
  pen.setWidth(std::max(1, RoundHalfEvenToInt(scale / 2)));
  painter.setPen(pen);
  // A narrow name still gets a bar of five scale units, centred over it. At scale 2 a width of 4
  // gives a length of 10 and a start 3 to the left of x.
  int length = std::max(RoundHalfEvenToInt(5 * scale), width);
  int start = x;
  if (width < length) start = x - std::max(1, (length - width) / 2);
  int yy = IsCapital(text) ? y : y + RoundHalfEvenToInt(scale);
  painter.drawLine(start, yy, start + length, yy);
  painter.restore();
}

void DrawHat(QPainter& painter, const QString& text, int x, int y, int width, Extended scale) {
  painter.save();
  int s = std::max(1, RoundHalfEvenToInt(scale));
  // Centres a hat six units wide. With s = 2 and a width of 20 the offset is 4, leaving 4 on both
  // sides of the 12; a width of 8 gives -2, so the hat overhangs the letter evenly.
  int offset = ((width / s - 6) * s) / 2;
  int yy = IsCapital(text) ? y : y + s;
  QPen pen = painter.pen();
  pen.setWidth(std::max(1, RoundHalfEvenToInt(scale / 2)));
  painter.setPen(pen);
  int rise = painter.fontMetrics().height() / 5;
  QPoint a(x + offset, yy);
  QPoint b(x + offset + 3 * s, yy - rise);
  QPoint c(x + offset + 6 * s + 1, yy + 1);
  painter.drawLine(a, b);
  painter.drawLine(b, c);
  painter.restore();
}

}  // namespace kov
