#include "core/DrawingCodes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/ProgramState.h"
#include "core/Rounding.h"

namespace kov {

namespace {
constexpr uint32_t Palette[PaletteSize + 1] = {
    0x000000,                                            // outside: black
    0x0000FF, 0xFF0000, 0x008000, 0x800080, 0x800000,   // blue red green purple maroon
    0xFFFF00, 0x00FF00, 0x808000, 0x00FFFF, 0x808080,   // yellow lime olive aqua gray
    0xFF00FF, 0x000080, 0x008080, 0xC0C0C0, 0xFF8040,   // fuchsia navy teal silver orange
    0xFFFFFF};                                           // white

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
}  // namespace

uint32_t ColorOfIndexRGB(int index) {
  if (index < 1 || index > PaletteSize) return 0;
  return Palette[index];
}

uint32_t GrayOfColor(uint32_t rgb) {
  Extended g = 0.3L * RedOf(rgb) + 0.6L * GreenOf(rgb) + 0.1L * BlueOf(rgb);
  int v = std::clamp(RoundHalfEvenToInt(g), 0, 255);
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

std::string PlatformFaceOf(const std::string& face) {
  static const std::pair<const char*, const char*> faces[] = {
      {"Arial", "Liberation Sans"},          {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},    {"Symbol", "Liberation Serif"},
      {"Century SchoolBk", "Liberation Serif"}, {"Bookman Old Style", "Liberation Serif"},
      {"MS Sans Serif", "Liberation Sans"}};
  for (const auto& [name, installed] : faces)
    if (face == name) return installed;
  return face;
}

char32_t SymbolCharToUnicode(unsigned char c) {
  // The Greek letters of the Symbol face's Latin positions.
  static const char32_t lower[26] = {
      U'\u03B1', U'\u03B2', U'\u03C7', U'\u03B4', U'\u03B5', U'\u03C6', U'\u03B3', U'\u03B7', U'\u03B9',
      U'\u03D5', U'\u03BA', U'\u03BB', U'\u03BC', U'\u03BD', U'\u03BF', U'\u03C0', U'\u03B8', U'\u03C1',
      U'\u03C3', U'\u03C4', U'\u03C5', U'\u03D6', U'\u03C9', U'\u03BE', U'\u03C8', U'\u03B6'};
  static const char32_t upper[26] = {
      U'\u0391', U'\u0392', U'\u03A7', U'\u0394', U'\u0395', U'\u03A6', U'\u0393', U'\u0397', U'\u0399',
      U'\u03D1', U'\u039A', U'\u039B', U'\u039C', U'\u039D', U'\u039F', U'\u03A0', U'\u0398', U'\u03A1',
      U'\u03A3', U'\u03A4', U'\u03A5', U'\u03C2', U'\u03A9', U'\u039E', U'\u03A8', U'\u0396'};
  // 0xA0 .. 0xFF; 0 where the byte has no character (the code itself stays).
  static const char32_t high[96] = {
      U'\u20AC', U'\u03D2', U'\u2032', U'\u2264', U'\u2044', U'\u221E', U'\u0192', U'\u2663',  // A0
      U'\u2666', U'\u2665', U'\u2660', U'\u2194', U'\u2190', U'\u2191', U'\u2192', U'\u2193',  // A8
      U'\u00B0', U'\u00B1', U'\u2033', U'\u2265', U'\u00D7', U'\u221D', U'\u2202', U'\u2022',  // B0
      U'\u00F7', U'\u2260', U'\u2261', U'\u2248', U'\u2026', U'\u23D0', U'\u23AF', U'\u21B5',  // B8
      U'\u2135', U'\u2111', U'\u211C', U'\u2118', U'\u2297', U'\u2295', U'\u2205', U'\u2229',  // C0
      U'\u222A', U'\u2283', U'\u2287', U'\u2284', U'\u2282', U'\u2286', U'\u2208', U'\u2209',  // C8
      U'\u2220', U'\u2207', U'\u00AE', U'\u00A9', U'\u2122', U'\u220F', U'\u221A', U'\u22C5',  // D0
      U'\u00AC', U'\u2227', U'\u2228', U'\u21D4', U'\u21D0', U'\u21D1', U'\u21D2', U'\u21D3',  // D8
      U'\u25CA', U'\u2329', U'\u00AE', U'\u00A9', U'\u2122', U'\u2211', U'\u239B', U'\u239C',  // E0
      U'\u239D', U'\u23A1', U'\u23A2', U'\u23A3', U'\u23A7', U'\u23A8', U'\u23A9', U'\u23AA',  // E8
      0,          U'\u232A', U'\u222B', U'\u2320', U'\u23AE', U'\u2321', U'\u239E', U'\u239F',  // F0
      U'\u23A0', U'\u23A4', U'\u23A5', U'\u23A6', U'\u23AB', U'\u23AC', U'\u23AD', 0};          // F8
  if (c >= 'a' && c <= 'z') return lower[c - 'a'];
  if (c >= 'A' && c <= 'Z') return upper[c - 'A'];
  if (c >= 0xA0) return high[c - 0xA0] != 0 ? high[c - 0xA0] : c;
  switch (c) {
    case 0x22: return U'\u2200';  // for all
    case 0x24: return U'\u2203';  // there exists
    case 0x27: return U'\u220B';  // contains as member
    case 0x2A: return U'\u2217';  // asterisk operator
    case 0x2D: return U'\u2212';  // minus
    case 0x40: return U'\u2245';  // approximately equal
    case 0x5C: return U'\u2234';  // therefore
    case 0x5E: return U'\u22A5';  // perpendicular
    case 0x7E: return U'\u223C';  // tilde operator
    default: return c;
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
  return -RoundHalfEvenToInt(static_cast<Extended>(pixelsPerInch) * PointsOfSizeCode(sizeCode) / 72);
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
  const int length = RoundHalfEvenToInt(3 * size * scale);
  const int half = RoundHalfEvenToInt(scale * size);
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
  left = {RoundHalfEvenToInt(bx + uy * half), RoundHalfEvenToInt(by - ux * half)};
  right = {RoundHalfEvenToInt(bx - uy * half), RoundHalfEvenToInt(by + ux * half)};
  notch = {RoundHalfEvenToInt(tip.X - ux * 0.7L * length), RoundHalfEvenToInt(tip.Y - uy * 0.7L * length)};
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
