// Drawing of typeset equations: the measured boxes of FormattedLayout drawn by
// kind (text runs with their sub- and superscripts, Greek letters, blue units
// and accents; fraction bars, radicals, parentheses as arcs or brackets,
// absolute-value bars and the big signs of integrals, sums and products).
// Everything goes through TFormatCanvas, so the same code draws on the
// window, the printer, a picture for the clipboard and, in tests, a recording
// canvas.
#pragma once

#include <cstdint>
#include <string>

#include "views/FormattedLayout.h"

namespace kov {

// What the drawing needs of an output. Coordinates are device pixels; a text
// is placed by the top left corner of its line.
class TFormatCanvas {
 public:
  virtual ~TFormatCanvas() = default;
  // Font of a pixel size and a record style (0 plain, 1 bold, 2 italic,
  // 4 underlined, 5 Symbol); the size is taken as given.
  virtual void SetFont(int size, int style) = 0;
  virtual void SetTextColor(uint32_t rgb) = 0;
  // Draws Text (Windows-1252; in the Symbol style a Latin letter is its
  // Greek one) with its top left at (x, y); returns its advance width.
  virtual int DrawText(int x, int y, const std::string& text) = 0;
  virtual int TextWidth(const std::string& text) = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  // Half of the ellipse in the box: its left half (a left parenthesis) or
  // its right half.
  virtual void HalfEllipse(const TFormatBox& box, bool leftHalf) = 0;
  // Accents, in the colour of the text.
  virtual void Dot(int cx, int cy, int radius) = 0;
  // A bar or a hat over the text of Width pixels that starts at (x, y).
  virtual void OverBar(int x, int y, int width, int scale) = 0;
  virtual void Hat(int x, int y, int width, int scale) = 0;
  // Inverts the box (the selection highlight).
  virtual void Invert(const TFormatBox& box) = 0;
};

constexpr uint32_t FormatBlack = 0x000000;
constexpr uint32_t FormatBlue = 0x0000FF;

// Pixel size of the window's text for a size code of the window (screen) or of
// the print preferences (printing): points x 96 / 72, at most 28.
int FormattedBaseSize(int sizeCode, bool printing);

// The pen, the fonts and the drawing routines of the formatted-equations
// window. The window sets the fields below before each pass.
class TFormatPainter {
 public:
  explicit TFormatPainter(TFormatCanvas& canvas) : Canvas(&canvas) {}
  TFormatCanvas* Canvas;

  int XUnit = 1, YUnit = 1;
  int BaseSize = 13;
  int LineHeight = 16;
  int PixelsPerInch = 96;  // of the target (the printer's when printing)
  bool Subscripts = true;  // "Display subscripts and Greek symbols"
  char ListSeparator = ',';

  // The pen.
  int CurX = 0, CurY = 0;
  int MaxX = 0;
  int CurSize = 0, CurStyle = -1;

  // Selects a font; sizes are held to 6..28 (the window's font range).
  void TextSizeStyle(int size, int style);
  void MoveTo(int x, int y) { CurX = x; CurY = y; }
  void MoveBy(int dx, int dy) { CurX += dx; CurY += dy; }
  // A line from the base line at the pen (three quarters of a line below it)
  // by (dx, dy); the pen moves along.
  void LineBy(int dx, int dy);
  // Text at the pen; the pen moves right by its width.
  void DrawString(const std::string& s);
  // One record's text with its control characters.
  void DrawUnderScoreString(std::string s, int size, bool indexArithmetic, int kind, int style,
                            bool subSymbol, bool sub2Symbol);
  // Draws List at origin (X, Y) moved by (DX, DY); Depth counts the open
  // parentheses (0 before each equation). Returns the drawn box: the first
  // record's box grown by 3 pixels left and right and 1 up and down, its
  // right edge out to the rightmost record.
  TFormatBox DrawFormattedEqn(const TFormatList& list, int x, int y, int& depth);
  void InverttheRect(TFormatBox box, int dx, int dy);
};

}  // namespace kov
