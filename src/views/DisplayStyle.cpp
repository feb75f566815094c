/*
 * Splits display style codes into digits, puts digits together again and looks up their colours.
 * Decoding drops the sign, so a caller that needs the selected mark must keep it itself.
 */
#include "views/DisplayStyle.h"

#include <array>
#include <cstdlib>

namespace kov {

// For -1234 the sign goes first, then 1234 gives complex style 1, text colour 2, background 3 and
// highlight 4.
void DecodeDisplayStyle(int code, int& textColor, int& backColor, int& highlight, int& complexStyle) {
  code = std::abs(code);
  complexStyle = code / 1000;
  textColor = (code - 1000 * complexStyle) / 100;
  backColor = (code - 1000 * complexStyle - 100 * textColor) / 10;
  highlight = code % 10;
}

TStyleDigits DecodeDisplayStyle(int code) {
  TStyleDigits d;
  DecodeDisplayStyle(code, d.TextColor, d.BackColor, d.Highlight, d.ComplexStyle);
  return d;
}

// Every part but the complex style must be within 0 to 9: a text colour of 10 adds 1000 and reads
// back as complex style 1.
int ComposeDisplayStyle(int textColor, int backColor, int highlight, int complexStyle) {
  return 1000 * complexStyle + 100 * textColor + 10 * backColor + highlight;
}

namespace {
constexpr std::array<TRgb, 10> TextColours{{
    {0, 0, 0},        // black
    {0, 0, 255},      // blue
    {255, 0, 0},      // red
    {0, 128, 0},      // green
    {128, 0, 128},    // purple
    {0, 0, 128},      // navy
    {128, 128, 128},  // grey
    {192, 192, 192},  // silver
    {255, 0, 255},    // fuchsia
    {128, 0, 0},      // maroon
}};
constexpr std::array<TRgb, 10> BackColours{{
    {255, 255, 255},  // white
    {255, 255, 0},    // yellow
    {192, 192, 192},  // silver
    {0, 128, 128},    // teal
    {0, 255, 255},    // aqua
    {255, 0, 255},    // fuchsia
    {255, 0, 0},      // red
    {0, 128, 0},      // green
    {255, 255, 206},  // light yellow
    {0, 0, 128},      // navy
}};
}  // namespace

TRgb StyleTextColor(int digit) { return digit >= 1 && digit <= 9 ? TextColours[digit] : TextColours[0]; }
TRgb StyleBackColor(int digit) { return digit >= 1 && digit <= 9 ? BackColours[digit] : BackColours[0]; }

}  // namespace kov
