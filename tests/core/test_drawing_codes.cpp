// The codes of plot, diagram and text records: palette, grey, font names,
// sizes and heights, style bits, small rectangles, arrow-head geometry and
// the strokes of line-style samples. Expected values are worked out by hand
// in the comments.
#include <gtest/gtest.h>

#include "core/DrawingCodes.h"

using namespace kov;

TEST(DrawingCodes, PaletteAndGrey) {
  EXPECT_EQ(ColorOfIndexRGB(0), 0u) << "outside the palette: black";
  EXPECT_EQ(ColorOfIndexRGB(17), 0u);
  EXPECT_EQ(ColorOfIndexRGB(1), 0x0000FFu) << "blue";
  EXPECT_EQ(ColorOfIndexRGB(3), 0x008000u) << "green is half bright";
  EXPECT_EQ(ColorOfIndexRGB(15), 0xFF8040u) << "orange";
  EXPECT_EQ(ColorOfIndexRGB(16), 0xFFFFFFu) << "white";
  // 0.3 x 255 = 76.5, held just below in binary: 76.
  EXPECT_EQ(GrayOfColor(0xFF0000), MakeRGB(76, 76, 76));
  // 0.6 x 128 = 76.8: 77.
  EXPECT_EQ(GrayOfColor(0x008000), MakeRGB(77, 77, 77));
  // 0.1 x 255 = 25.5 held just above: 26 (or 25 on an exact half): within one.
  EXPECT_NEAR(RedOf(GrayOfColor(0x0000FF)), 25.5, 0.5);
  EXPECT_EQ(GrayOfColor(0xFFFFFF), MakeRGB(255, 255, 255));
}

TEST(DrawingCodes, FontsSizesAndStyles) {
  struct {
    int Code;
    const char* Face;
  } faces[] = {{0, "Arial"},         {1, "Arial"},           {2, "Times New Roman"},
               {3, "Courier New"},   {4, "Symbol"},          {8, "Symbol"},
               {5, "Century SchoolBk"}, {6, "Bookman Old Style"}, {7, "MS Sans Serif"}};
  for (const auto& f : faces) {
    std::string name = "unchanged";
    FontNameOfCode(f.Code, name);
    EXPECT_EQ(name, f.Face) << f.Code;
  }
  std::string name = "Keep";
  FontNameOfCode(9, name);
  EXPECT_EQ(name, "Keep") << "another code leaves the name";

  // 9 points at 600 dpi: 9 x 600 / 72 = 75.
  EXPECT_EQ(FontHeightOfSize(2, 600), -75);
  // 8 points at 600 dpi: 66.67, rounded 67.
  EXPECT_EQ(FontHeightOfSize(1, 600), -67);
  // 14 points at 96 dpi: 18.67 -> 19.
  EXPECT_EQ(FontHeightOfSize(6, 96), -19);
  EXPECT_EQ(PointsOfSizeCode(3), 10);
  EXPECT_EQ(PointsOfSizeCode(4), 11);
  EXPECT_EQ(PointsOfSizeCode(5), 12);
  EXPECT_EQ(PointsOfSizeCode(0), 9);

  struct {
    int16_t Style;
    bool Bold, Italic, Underline;
  } styles[] = {{0, false, false, false}, {1, true, false, false}, {2, false, true, false},
                {5, true, false, true},   {6, false, true, true},  {7, true, true, true}};
  for (const auto& s : styles) {
    bool b, i, u;
    UnpackStyleBits(s.Style, b, i, u);
    EXPECT_EQ(b, s.Bold) << s.Style;
    EXPECT_EQ(i, s.Italic) << s.Style;
    EXPECT_EQ(u, s.Underline) << s.Style;
    int16_t packed = -1;
    PackStyleBits(packed, s.Bold, s.Italic, s.Underline);
    EXPECT_EQ(packed, s.Style);
  }
}

TEST(DrawingCodes, SmallRectanglesStayWithinSixteenBits) {
  TSmallRect r;
  SetSmallRect(r, 1, 2, 40000, -40000);
  EXPECT_EQ(r, (TSmallRect{1, 2, 32767, -32768}));
  SetSmallRect(r, 10, 20, 30, 40);
  OffsetSmallRect(r, 5, -5);
  EXPECT_EQ(r, (TSmallRect{15, 15, 35, 35}));
  EXPECT_EQ(SmallRectToRect(r), (TIntRect{15, 15, 35, 35}));
}

TEST(DrawingCodes, ArrowHeadGeometry) {
  TIntPoint l, n, r;
  // Horizontal, size 2, scale 1: length 6, half width 2, notch 3 back.
  ArrowHeadPoints({0, 0}, {100, 0}, 2, 1, l, n, r);
  EXPECT_EQ(l, (TIntPoint{94, -2}));
  EXPECT_EQ(r, (TIntPoint{94, 2}));
  EXPECT_EQ(n, (TIntPoint{97, 0}));
  // Pointing left: the base lies to the right of the tip.
  ArrowHeadPoints({100, 0}, {0, 0}, 2, 1, l, n, r);
  EXPECT_EQ(l.X, 6);
  EXPECT_EQ(n.X, 3);
  // Vertical, size 1, scale 2: length 6, half width 2.
  ArrowHeadPoints({0, 0}, {0, 50}, 1, 2, l, n, r);
  EXPECT_EQ(l, (TIntPoint{-2, 44}));
  EXPECT_EQ(r, (TIntPoint{2, 44}));
  EXPECT_EQ(n, (TIntPoint{0, 47}));
  // Slope 4/3, size 5: length 15, half width 5; unit (0.6, 0.8); base
  // (30 - 9, 40 - 12) = (21, 28); the corners 5 along the normal (0.8, -0.6):
  // (25, 25) and (17, 31); the notch 10.5 back: (23.7, 31.6) -> (24, 32).
  ArrowHeadPoints({0, 0}, {30, 40}, 5, 1, l, n, r);
  EXPECT_EQ(l, (TIntPoint{25, 25}));
  EXPECT_EQ(r, (TIntPoint{17, 31}));
  EXPECT_EQ(n, (TIntPoint{24, 32}));
}

TEST(DrawingCodes, LineStyleStrokes) {
  auto strokes = [](int style, int length) {
    std::vector<std::pair<int, int>> out;
    for (const auto& s : LineStyleStrokes(style, length)) out.emplace_back(s.From, s.To);
    return out;
  };
  using V = std::vector<std::pair<int, int>>;
  EXPECT_EQ(strokes(1, 20), (V{{0, 20}})) << "solid";
  EXPECT_EQ(strokes(2, 20), (V{{0, 5}, {8, 13}, {16, 20}})) << "5-pixel dots every 8";
  EXPECT_EQ(strokes(4, 40), (V{{0, 12}, {16, 28}, {32, 40}})) << "12-pixel dashes every 16";
  EXPECT_EQ(strokes(7, 40), (V{{0, 12}, {16, 20}, {24, 36}})) << "dash, gap, dot, gap";
  EXPECT_TRUE(strokes(0, 20).empty()) << "None draws no line";
  EXPECT_TRUE(strokes(9, 20).empty()) << "styles above 8 draw nothing";
  EXPECT_EQ(LineStyleWidth(1), 1);
  EXPECT_EQ(LineStyleWidth(3), 2);
  EXPECT_EQ(LineStyleWidth(5), 2);
  EXPECT_EQ(LineStyleWidth(6), 2);
  EXPECT_EQ(LineStyleWidth(8), 2);
  EXPECT_EQ(LineStyleWidth(7), 1);
}

// The faces of the font codes are drawn by installed free faces of the same
// metrics, and the Symbol face's characters by their Unicode code points
// (checked against the published Symbol encoding).
TEST(DrawingCodes, FacesAndSymbolCharactersMapToInstalledFonts) {
  EXPECT_EQ(PlatformFaceOf("Arial"), "Liberation Sans");
  EXPECT_EQ(PlatformFaceOf("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(PlatformFaceOf("Courier New"), "Liberation Mono");
  EXPECT_EQ(PlatformFaceOf("Symbol"), "Liberation Serif");
  EXPECT_EQ(PlatformFaceOf("DejaVu Sans"), "DejaVu Sans");
  struct Case { unsigned char Code; char32_t Unicode; };
  const Case cases[] = {
      {'a', U'\u03B1'}, {'b', U'\u03B2'}, {'D', U'\u0394'}, {'W', U'\u03A9'}, {'w', U'\u03C9'},
      {'m', U'\u03BC'}, {'p', U'\u03C0'}, {'q', U'\u03B8'}, {'h', U'\u03B7'}, {'r', U'\u03C1'},
      {0xB0, U'\u00B0'},  // degree
      {0xB1, U'\u00B1'},  // plus-minus
      {0xB4, U'\u00D7'},  // multiplication
      {0xA3, U'\u2264'},  {0xB3, U'\u2265'}, {0xB9, U'\u2260'}, {0xBB, U'\u2248'},
      {0xA5, U'\u221E'},  {0xB6, U'\u2202'}, {0xD6, U'\u221A'}, {0xE5, U'\u2211'},
      {0xF2, U'\u222B'},  // integral
      {0xD1, U'\u2207'},  {0xAE, U'\u2192'}, {0xB5, U'\u221D'}, {'-', U'\u2212'},
      {'5', U'5'},        {'(', U'('},       {'+', U'+'}};
  for (const Case& c : cases) EXPECT_EQ(SymbolCharToUnicode(c.Code), c.Unicode) << int(c.Code);
}
