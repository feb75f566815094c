#include "core/DrawingCodes.h"

#include <algorithm>
#include <cmath>

#include "core/ProgramState.h"

namespace kov {

namespace {
constexpr uint32_t Palette[PaletteSize + 1] = {
    0x000000,                                            // outside: black
    0x0000FF, 0xFF0000, 0x008000, 0x800080, 0x800000,   // blue red green purple maroon
    0xFFFF00, 0x00FF00, 0x808000, 0x00FFFF, 0x808080,   // yellow lime olive aqua gray
    0xFF00FF, 0x000080, 0x008080, 0xC0C0C0, 0xFF8040,   // fuchsia navy teal silver orange
    0xFFFFFF};                                           // white

int RoundHalfEven(Extended x) { return static_cast<int>(std::nearbyint(x)); }

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
}  // namespace

uint32_t ColorOfIndexRGB(int index) {
  if (index < 1 || index > PaletteSize) return 0;
  return Palette[index];
}

uint32_t GrayOfColor(uint32_t rgb) {
  Extended g = 0.3L * RedOf(rgb) + 0.6L * GreenOf(rgb) + 0.1L * BlueOf(rgb);
  int v = std::clamp(RoundHalfEven(g), 0, 255);
  return MakeRGB(v, v, v);
}

void FontNameOfCode(int code, std::string& name) {
  switch (code) {
    case 0:
    case 1: name = "Arial"; break;
    case 2: name = "Times New Roman"; break;
    case 3: name = "Courier New"; break;
    case 4:
    case 8: name = "Symbol"; break;
    case 5: name = "Century SchoolBk"; break;
    case 6: name = "Bookman Old Style"; break;
    case 7: name = "MS Sans Serif"; break;
    default: break;
  }
}

int PointsOfSizeCode(int sizeCode) {
  switch (sizeCode) {
    case 1: return 8;
    case 3: return 10;
    case 4: return 11;
    case 5: return 12;
    case 6: return 14;
    default: return 9;
  }
}

int FontHeightOfSize(int sizeCode, int pixelsPerInch) {
  return -RoundHalfEven(static_cast<Extended>(pixelsPerInch) * PointsOfSizeCode(sizeCode) / 72);
}

int FontHeightOfSize(int sizeCode) { return FontHeightOfSize(sizeCode, Program.PrintPixelsPerInch); }

void PackStyleBits(int16_t& style, bool bold, bool italic, bool underline) {
  style = static_cast<int16_t>((bold ? 1 : 0) + (italic ? 2 : 0) + (underline ? 4 : 0));
}

void UnpackStyleBits(int16_t style, bool& bold, bool& italic, bool& underline) {
  int s = style;
  underline = s >= 4;
  if (underline) s -= 4;
  italic = s >= 2;
  if (italic) s -= 2;
  bold = s == 1;
}

TIntRect SmallRectToRect(const TSmallRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

TSmallRect RectToSmallRect(const TIntRect& r) {
  return {Clamp16(r.Left), Clamp16(r.Top), Clamp16(r.Right), Clamp16(r.Bottom)};
}

void OffsetSmallRect(TSmallRect& r, int dx, int dy) {
  r.Left = Clamp16(r.Left + dx);
  r.Right = Clamp16(r.Right + dx);
  r.Top = Clamp16(r.Top + dy);
  r.Bottom = Clamp16(r.Bottom + dy);
}

void SetSmallRect(TSmallRect& r, int left, int top, int right, int bottom) {
  r = RectToSmallRect({left, top, right, bottom});
}

void ArrowHeadPoints(TIntPoint from, TIntPoint tip, int size, Extended scale, TIntPoint& left,
                     TIntPoint& notch, TIntPoint& right) {
  const int length = RoundHalfEven(3 * size * scale);
  const int half = RoundHalfEven(scale * size);
  const int dx = tip.X - from.X;
  const int dy = tip.Y - from.Y;
  if (dy == 0) {
    // Horizontal: the base lies back from the tip along x.
    int dir = dx >= 0 ? 1 : -1;
    int bx = tip.X - dir * length;
    left = {bx, tip.Y - half};
    right = {bx, tip.Y + half};
    notch = {tip.X - dir * (length / 2), tip.Y};
    return;
  }
  if (dx == 0) {
    int dir = dy >= 0 ? 1 : -1;
    int by = tip.Y - dir * length;
    left = {tip.X - half, by};
    right = {tip.X + half, by};
    notch = {tip.X, tip.Y - dir * (length / 2)};
    return;
  }
  // Any other slope: unit vector along the line, its normal.
  const Extended len = std::hypot(static_cast<Extended>(dx), static_cast<Extended>(dy));
  const Extended ux = dx / len;
  const Extended uy = dy / len;
  const Extended bx = tip.X - ux * length;
  const Extended by = tip.Y - uy * length;
  left = {RoundHalfEven(bx + uy * half), RoundHalfEven(by - ux * half)};
  right = {RoundHalfEven(bx - uy * half), RoundHalfEven(by + ux * half)};
  notch = {RoundHalfEven(tip.X - ux * 0.7L * length), RoundHalfEven(tip.Y - uy * 0.7L * length)};
}

std::vector<TLineStroke> LineStyleStrokes(int style, int length) {
  std::vector<TLineStroke> strokes;
  if (length <= 0) return strokes;
  auto repeat = [&](std::initializer_list<int> pattern) {
    // pattern: stroke, gap, stroke, gap ...
    int x = 0;
    while (x < length) {
      bool draw = true;
      for (int piece : pattern) {
        if (x >= length) break;
        if (draw) strokes.push_back({x, std::min(x + piece, length)});
        x += piece;
        draw = !draw;
      }
    }
  };
  switch (style) {
    case 1:
    case 3: strokes.push_back({0, length}); break;
    case 2:
    case 5: repeat({5, 3}); break;
    case 4:
    case 6: repeat({12, 4}); break;
    case 7:
    case 8: repeat({12, 4, 4, 4}); break;
    default: break;
  }
  return strokes;
}

int LineStyleWidth(int style) {
  switch (style) {
    case 3:
    case 5:
    case 6:
    case 8: return 2;
    default: return 1;
  }
}

}  // namespace kov
