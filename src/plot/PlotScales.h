// Scales of plot axes: the mapping of values to pixels (linear and
// logarithmic), the walk over the ticks of an axis with their labels, the
// split of an exponent label into its 10^n layout, the places of minor ticks
// and the clipping of line segments to the plot rectangle. Everything here is
// arithmetic on pixels and values; the painting is in plot/ui.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/DrawingCodes.h"
#include "core/Globals.h"

namespace kov {

// Pixel coordinates computed from data are held within +-PixelLimit; what
// cannot be computed lands on PixelLimit.
constexpr int PixelLimit = 32600;

// x rounded to the nearest integer, ties to even; 0 when x is not finite or
// beyond the integer range.
int SafeRound(Extended x);
// Decimal logarithm with the non-positive arguments floored at 1E-9.
Extended PlotLog10(Extended x);
// Base^Exponent for Base > 0, else 0.
Extended PlotPower(Extended exponent, Extended base);

// Label styles of an axis (the curve's XNumberStyle / YNumberStyle).
enum : uint8_t {
  lsFixed = 1,       // F format
  lsNone = 2,        // no labels
  lsAutomatic = 3,   // A format
  lsNoneString = 4,  // no labels (a string column: the value is the row number)
};

// One axis scale of a curve: its part of TPlotCurveRec for X or for Y.
struct TAxisScale {
  Extended Min = 0;
  Extended Max = 1;
  Extended Interval = 0;  // 0: a fifth of the range, stored back by the tick walk
  bool Log = false;
  uint8_t NumberStyle = lsAutomatic;
  int16_t Digits = 3;
  bool Ticks29 = false;     // logarithmic: ticks at 2 .. 9 of each decade too
  int16_t MinorTicks = 0;   // minor ticks per interval; negative: minor grid lines
};

// The pixels an axis runs over: Start is the pixel of Min, End the pixel of
// Max (End < Start for a Y axis, whose pixels grow downward, and for a
// reversed X axis).
struct TAxisPixels {
  int Start = 0;
  int End = 0;
};

// The plot rectangle inside the axes, window pixels, y growing downward.
struct TPlotFrame {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool InX(int x) const { return Left <= x && x <= Right; }
  bool InY(int y) const { return Top <= y && y <= Bottom; }
};

// The X pixels run from the left edge to the right, the Y pixels from the
// bottom edge to the top; Reversed turns them round.
TAxisPixels XAxisPixels(const TPlotFrame& frame, bool reversed);
TAxisPixels YAxisPixels(const TPlotFrame& frame, bool reversed);

// The pixel of Value on the scale, within +-PixelLimit; PixelLimit when the
// arithmetic fails (an empty range, an overflow).
int ScaleToPixel(Extended value, const TAxisScale& scale, TAxisPixels pixels);

// ScaleToPixel with the limits of the scale (their logarithms on a
// logarithmic axis) worked out once, for the many points of a curve.
class TAxisMapper {
 public:
  TAxisMapper() = default;
  TAxisMapper(const TAxisScale& scale, TAxisPixels pixels);
  int operator()(Extended value) const;

 private:
  bool log_ = false;
  Extended lo_ = 0, range_ = 1;
  int start_ = 0, span_ = 0;
};

// Rounded difference of the decimal logarithms of Max and Min.
int DecadeCount(const TAxisScale& scale);

// The spacing u of an X axis's labels from the frame: 1.2 line heights of
// the label font, and half a major tick more when the ticks point outward
// (a negative MajorTickSize). The lower axis's labels end 8u/7 below the
// frame, the upper axis's 2u/7 above it.
int XLabelSpacing(int lineHeight, int majorTickSize, Extended drawScale);

// The label text of a tick value: F (fixed), A (automatic) or E format with
// the scale's digits; in A format a value below 1E-15 in magnitude is 0,
// unless the interval itself is at most 1E-6 (then E format).
std::string TickLabelText(Extended value, const TAxisScale& scale);

struct TTick {
  Extended Value = 0;
  bool Major = false;  // labelled (and a major tick mark)
  bool Last = false;
  int Pixel = 0;
  std::string Text;  // the label text (also for ticks that are not major)
};

// The ticks of an axis, one by one (NextTick): linear axes from the first
// multiple of the interval at or below the minimum (or the minimum itself
// when the range holds a whole number of intervals) in steps of the interval,
// until one more than a thousandth of an interval beyond the maximum, which
// is the last and unlabelled; logarithmic axes from the minimum by decades
// (or by 2 .. 9 within decades) up to the maximum, which is the last.
class TTickWalker {
 public:
  // Scale's zero Interval is replaced by a fifth of the range.
  TTickWalker(TAxisScale& scale, TAxisPixels pixels);
  // The next tick; after the Last tick it returns the last one again.
  TTick Next();
  int Index() const { return index_; }

 private:
  TAxisScale& scale_;
  TAxisPixels pixels_;
  int index_ = 0;
  int decades_ = 0;
  TTick tick_;
};

// Every tick of the axis, at most MaxTicks.
std::vector<TTick> AxisTicks(TAxisScale& scale, TAxisPixels pixels, int maxTicks = 1000);

// An exponent label in the 10^n layout: "1.0E+05" is the mantissa "1.0",
// a multiplication sign, 10 and the exponent "5"; "1E-03" is 10 and "-3";
// "-1E+02" is "-", 10 and "2".
struct TScientificLabel {
  std::string Mantissa;
  bool Times = false;  // a multiplication sign follows the mantissa
  std::string Exponent;
};
// False when Text holds no "E".
bool SplitScientificLabel(const std::string& text, TScientificLabel& label);
// The exponent of a label written plainly: "+0" after the E, the "0" after
// "E-" or the "+" after the E dropped, each only when more characters follow.
std::string PlainLabelText(const std::string& text);

// The pixels of Count minor ticks between two major tick pixels: From +
// i (To - From) div (Count + 1), i = 1 .. |Count|.
std::vector<int> MinorTickPixels(int from, int to, int count);

// Clips the segment P1-P2 to Rect widened by one pixel on each side: false
// when no part of it is inside; otherwise the ends outside are moved along
// the segment onto the border.
bool ClipSegment(const TIntRect& rect, TIntPoint& p1, TIntPoint& p2);

}  // namespace kov
