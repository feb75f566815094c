// The small codes that plot, diagram and text records store for colours,
// fonts, sizes and styles, and the geometry of arrow heads and line-style
// samples: what the drawing helpers of the windows compute, kept here so that
// it is the same for the screen, the printer and the print preview.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

// ---- Colours: palette numbers 1 to 16; any other number is black.
constexpr int PaletteSize = 16;
// The palette colour as 0x00RRGGBB.
uint32_t ColorOfIndexRGB(int index);
// Grey of equal brightness: g = rounded(0.3 R + 0.6 G + 0.1 B).
uint32_t GrayOfColor(uint32_t rgb);
inline int RedOf(uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
inline int GreenOf(uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
inline int BlueOf(uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }
inline uint32_t MakeRGB(int r, int g, int b) {
  return (static_cast<uint32_t>(r & 0xFF) << 16) | (static_cast<uint32_t>(g & 0xFF) << 8) |
         static_cast<uint32_t>(b & 0xFF);
}

// ---- Fonts
// Face name of a font code; other codes leave Name unchanged.
void FontNameOfCode(int code, std::string& name);
// The installed face that draws a face name: the metric-compatible free
// faces for Arial, Times New Roman and Courier New (Liberation Sans, Serif
// and Mono), the nearest of them for the other faces of the font codes, and
// Liberation Serif for Symbol, whose characters go through
// SymbolCharToUnicode first. Any other name is returned as it is.
std::string PlatformFaceOf(const std::string& face);
// The Unicode code point of Symbol-font character C: the Greek letters on the
// Latin letters, and the mathematical signs, arrows and bracket pieces of the
// upper half (degree, plus-minus, integral, infinity, partial ...); C itself
// where the face has the same character (digits, most punctuation).
char32_t SymbolCharToUnicode(unsigned char c);

// Points of a size code: 1 is 8, 3 is 10, 4 is 11, 5 is 12, 6 is 14, else 9.
int PointsOfSizeCode(int sizeCode);
// -rounded(PrintPixelsPerInch x points / 72): the negative font height in
// printer pixels.
int FontHeightOfSize(int sizeCode);
int FontHeightOfSize(int sizeCode, int pixelsPerInch);

// ---- Style code: 1 bold + 2 italic + 4 underline.
void PackStyleBits(int16_t& style, bool bold, bool italic, bool underline);
void UnpackStyleBits(int16_t style, bool& bold, bool& italic, bool& underline);

// ---- Rectangles stored in records: four 16-bit signed integers.
struct TSmallRect {
  int16_t Left = 0;
  int16_t Top = 0;
  int16_t Right = 0;
  int16_t Bottom = 0;
  bool operator==(const TSmallRect&) const = default;
};
// A platform rectangle as four ints (left, top, right, bottom).
struct TIntRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TIntRect&) const = default;
};
TIntRect SmallRectToRect(const TSmallRect& r);
// Values beyond the 16-bit range are held at its ends.
TSmallRect RectToSmallRect(const TIntRect& r);
void OffsetSmallRect(TSmallRect& r, int dx, int dy);
void SetSmallRect(TSmallRect& r, int left, int top, int right, int bottom);

// ---- Arrow heads
struct TIntPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TIntPoint&) const = default;
};
// The corners (Left, Right) and notch point of an arrow head at Tip of the
// line From-Tip: length rounded(3 x Size x Scale) back along the line, half
// width rounded(Size x Scale).
void ArrowHeadPoints(TIntPoint from, TIntPoint tip, int size, Extended scale, TIntPoint& left,
                     TIntPoint& notch, TIntPoint& right);

// ---- Line-style samples: the strokes of a style along a line of Length
// pixels, as (start, end) offsets, and the pen width. Style 0 and styles
// above 8 have no strokes.
struct TLineStroke {
  int From = 0;
  int To = 0;
};
std::vector<TLineStroke> LineStyleStrokes(int style, int length);
int LineStyleWidth(int style);

}  // namespace kov
