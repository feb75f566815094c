// Drawing helpers shared by the plot, diagram, formatted-equations, solution
// and table windows, so that the same code draws on the screen, the printer
// and the print preview: palette colours, the text font of a record's codes,
// arrow heads, line-style samples and the accents of display names.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

#include "core/Globals.h"

class QPainter;

namespace kov {

// Palette colour 1..16; black outside.
QColor ColorOfIndex(int index);
QColor GrayOfColor(const QColor& color);

// The text font of plots, the diagram and formatted equations from a
// record's codes: face by FontCode (8 or style 8: the Symbol face, plain;
// every face drawn by its installed face, PlatformFaceOf),
// pixel height -rounded(Scale x Size) (x 0.98 and truncated when printing or
// when Scale > 1), style bits 1 bold, 2 italic, 4 underline. Orientation 0
// none, 1 vertical, 2 Angle degrees: returned in Escapement (degrees,
// counter-clockwise) for the caller to rotate the painter.
struct TTextFont {
  QFont Font;
  QColor Color;
  int Escapement = 0;
  qreal LetterSpacing = 0;  // extra spacing of the Symbol face in italic
  // The Symbol face: its text goes through SymbolCharToUnicode (SymbolText).
  bool SymbolFace = false;
};
// The text of a record in a font of SelectTextFont: Windows-1252, or the
// Symbol face's characters.
QString TextInFont(const std::string& text, bool symbolFace);
TTextFont SelectTextFont(int fontCode, int size, Extended scale, int angle, uint8_t orientation,
                         int colorIndex, int styleBits);
// Applies a TTextFont to a painter (font and pen colour).
void ApplyTextFont(QPainter& painter, const TTextFont& font);

// Arrow head at Tip of the line From-Tip. Style 1 filled triangle, 2 white
// triangle, 3 dot, 4 notched head; other styles draw nothing. Size below 1
// counts as 1.
void DrawArrowHead(QPainter& painter, QPoint from, QPoint tip, Extended scale, uint8_t style,
                   const QColor& color, int16_t size);

// The owner-drawn sample of a plot line style inside R (style 0 shows "None"
// when ShowNone; Frame 17 frames the sample in black).
void DrawLineStyleSample(QPainter& painter, int style, const QRect& r, int16_t frame,
                         bool showNone);

// The bar over a _BAR display name and the hat over a _HAT one. Capital:
// the first character is a capital (the accent sits higher).
void DrawOverBar(QPainter& painter, const QString& text, int x, int y, int width, Extended scale);
void DrawHat(QPainter& painter, const QString& text, int x, int y, int width, Extended scale);

}  // namespace kov
