// The display style code of a variable or routine local: one signed 16-bit
// number that says how the Solution window shows it.
//
//   |code| = 1000 x complex style + 100 x text colour + 10 x background + highlight
//
// Highlight 0 hides the variable, 1 normal, 2 underlined, 3 bold, 4 boxed.
// Complex style 0 rectangular, 1 polar in degrees, 2 polar in radians. A
// negative code marks a variable selected in the Solution window.
#pragma once

#include <cstdint>

namespace kov {

enum THighlight : int {
  hlHidden = 0,
  hlNormal = 1,
  hlUnderline = 2,
  hlBold = 3,
  hlBox = 4,
};

struct TStyleDigits {
  int TextColor = 0;
  int BackColor = 0;
  int Highlight = 1;
  int ComplexStyle = 0;
};

// Splits a code into its digits. A negative code (a selected variable) is
// decoded by its absolute value.
void DecodeDisplayStyle(int code, int& textColor, int& backColor, int& highlight, int& complexStyle);
TStyleDigits DecodeDisplayStyle(int code);
int ComposeDisplayStyle(int textColor, int backColor, int highlight, int complexStyle);
inline int ComposeDisplayStyle(const TStyleDigits& d) {
  return ComposeDisplayStyle(d.TextColor, d.BackColor, d.Highlight, d.ComplexStyle);
}

struct TRgb {
  uint8_t R = 0, G = 0, B = 0;
  bool operator==(const TRgb&) const = default;
};

// Colour of a text-colour digit (0 black ... 9 maroon) and of a background
// digit (0 white ... 9 navy); a digit outside 1..9 gives black text and a
// white background.
TRgb StyleTextColor(int digit);
TRgb StyleBackColor(int digit);

// Colours of the window's fixed text styles.
constexpr TRgb RgbBlack{0, 0, 0};
constexpr TRgb RgbRed{255, 0, 0};
constexpr TRgb RgbBlue{0, 0, 255};
constexpr TRgb RgbGreen{0, 128, 0};
constexpr TRgb RgbPurple{128, 0, 128};
constexpr TRgb RgbGrey{128, 128, 128};

}  // namespace kov
