/*
 * Turns axis values into window pixels, steps along an axis to produce its ticks with their
 * labels, and clips line segments to a rectangle. An axis direction is a start and end pixel pair,
 * which the mapper scales values onto, linearly or through logarithms. The tick walker builds each
 * tick from the one before it, then sends its value through the same mapping and through the label
 * formatter, so ticks and mapped points agree. The label helpers at the end work only on finished
 * text.
 */
#include "plot/PlotScales.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Numbers.h"
#include "core/Rounding.h"

namespace kov {

// Gives 0 for anything an int can't hold; the negated test catches NaN as well.
int SafeRound(Extended x) {
  if (!(x > std::numeric_limits<int>::min() - 0.5L && x < std::numeric_limits<int>::max() + 0.5L))
    return 0;
  return RoundHalfEvenToInt(x);
}

// Zero and negative values count as 1E-9, so they land near -9 instead of failing.
Extended PlotLog10(Extended x) {
  if (x <= 0) x = 1E-9L;
  return std::log(x) / 2.3025851L;
}

Extended PlotPower(Extended exponent, Extended base) {
  return base > 0 ? std::pow(base, exponent) : 0;
}

TAxisPixels XAxisPixels(const TPlotFrame& frame, bool reversed) {
  return reversed ? TAxisPixels{frame.Right, frame.Left} : TAxisPixels{frame.Left, frame.Right};
}

// Pixel rows grow downwards, so an unreversed Y axis starts at Bottom.
TAxisPixels YAxisPixels(const TPlotFrame& frame, bool reversed) {
  return reversed ? TAxisPixels{frame.Top, frame.Bottom} : TAxisPixels{frame.Bottom, frame.Top};
}

TAxisMapper::TAxisMapper(const TAxisScale& scale, TAxisPixels pixels)
    : log_(scale.Log), start_(pixels.Start), span_(pixels.End - pixels.Start) {
  Extended lo = scale.Min, hi = scale.Max;
  if (log_) {
    lo = PlotLog10(lo);
    hi = PlotLog10(hi);
  }
  lo_ = lo;
  range_ = hi - lo;
}

// On a linear scale 0 to 10 over pixels 100 to 300, 2.5 gives 100 + 0.25 * 200 = 150.
int TAxisMapper::operator()(Extended value) const {
  if (log_) value = PlotLog10(value);
  const Extended offset = (value - lo_) / range_ * span_;
  // An empty range divides by zero and ends here. This test must come first because NaN passes
  // both comparisons below, and those in turn keep the rounding within int range.
  if (!std::isfinite(offset)) return PixelLimit;
  if (offset > 2 * PixelLimit) return PixelLimit;
  if (offset < -2 * PixelLimit) return -PixelLimit;
  return std::clamp(start_ + RoundHalfEvenToInt(offset), -PixelLimit, PixelLimit);
}

int ScaleToPixel(Extended value, const TAxisScale& scale, TAxisPixels pixels) {
  return TAxisMapper(scale, pixels)(value);
}

int XLabelSpacing(int lineHeight, int majorTickSize, Extended drawScale) {
  int u = SafeRound(1.2L * lineHeight);
  // A negative size draws ticks outwards, so the labels move out by half its scaled length.
  if (majorTickSize < 0) u += std::abs(SafeRound(0.5L * majorTickSize * drawScale));
  return u;
}

int DecadeCount(const TAxisScale& scale) {
  return SafeRound(PlotLog10(scale.Max) - PlotLog10(scale.Min));
}

std::string TickLabelText(Extended value, const TAxisScale& scale) {
  uint8_t kind = fkExponential;
  if (scale.NumberStyle == lsFixed) {
    kind = fkFixed;
  } else if (scale.NumberStyle == lsAutomatic) {
    kind = fkAutomatic;
    // Steps that should meet at zero can leave a residue such as 1E-17. It is shown as 0, unless
    // the interval is so small that such a value may be real.
    if (std::fabs(value) < 1E-15L) {
      if (std::fabs(scale.Interval) <= 1E-6L)
        kind = fkExponential;
      else
        value = 0;
    }
  }
  return FormatNumber(value, MakeFormat(kind, scale.Digits));
}

TTickWalker::TTickWalker(TAxisScale& scale, TAxisPixels pixels) : scale_(scale), pixels_(pixels) {
  if (scale_.Log) decades_ = DecadeCount(scale_);
}

// Once the last tick is reached, further calls return it again. A linear axis normally ends with a
// minor tick beyond Max, a logarithmic one with a major tick exactly at Max.
TTick TTickWalker::Next() {
  if (tick_.Last && index_ > 0) return tick_;
  ++index_;
  TTick t;
  const bool labelled = scale_.NumberStyle != lsNone && scale_.NumberStyle != lsNoneString;
  if (!scale_.Log) {
    t.Major = labelled;
    // Stored in the scale because the label formatter reads the interval too.
    if (scale_.Interval == 0) scale_.Interval = (scale_.Max - scale_.Min) / 5;
    const Extended interval = scale_.Interval;
    if (index_ == 1) {
      // Starts at Min when whole intervals fill the axis, otherwise at the multiple nearest Min:
      // 0.3 to 2 by 0.5 starts at 0.5.
      const Extended intervals = std::fabs((scale_.Max - scale_.Min) / interval);
      if (std::fabs(intervals - RoundHalfEven(intervals)) <= 1E-4L)
        t.Value = scale_.Min;
      else
        t.Value = RoundHalfEven(scale_.Min / interval) * interval;
    } else {
      t.Value = tick_.Value + interval;
    }
    // The thousandth of an interval keeps a tick at Max that summed rounding errors push slightly
    // over.
    if (t.Value > scale_.Max + interval * 0.001L) {
      t.Major = false;
      t.Last = true;
    }
    // An interval that cannot step (zero or not a number) ends the axis.
    if (!(std::fabs(interval) > 0) || !std::isfinite(t.Value)) t.Last = true;
  } else {
    t.Major = true;
    if (index_ == 1) {
      t.Value = scale_.Min;
    } else if (!(tick_.Value > 0) || !std::isfinite(tick_.Value)) {
      t.Value = scale_.Max;  // a scale below zero has no decades to step through
    } else {
      const Extended previous = tick_.Value;
      // Splits the previous tick into m * 10^e with m from 1 up to 10. Truncation goes towards
      // zero, so 0.02 first gives e = -1 and m = 0.2, corrected below to 2 and -2.
      int e = static_cast<int>(std::trunc(std::log10(previous)));
      Extended m = previous / std::pow(10.0L, static_cast<Extended>(e));
      // The tolerances keep a decade that the logarithm misses by a rounding
      // error from being taken twice.
      if (m < 0.9999999L) {
        m *= 10;
        --e;
      } else if (m >= 9.9999999L) {
        m /= 10;
        ++e;
      }
      // Without Ticks29 the next tick is the next power of ten. With it, k is the first whole
      // number above m, so 20 leads to 30 and 90 to 100.
      int k = 10;
      if (scale_.Ticks29)
        for (k = 1; k < 10 && !(k > 1.001L * m); ++k) {
        }
      t.Value = std::pow(10.0L, static_cast<Extended>(e)) * k;
      if (std::fabs(t.Value - previous) <= 1E-9L * previous) t.Value *= 10;
      // On an axis of one decade 2 and 5 are major as well, since the powers of ten alone would
      // leave few labels.
      t.Major = k == 1 || k == 10 || (decades_ == 1 && (k == 2 || k == 5));
    }
    if (t.Value >= scale_.Max || !std::isfinite(t.Value) || !(t.Value > 0)) {
      t.Value = scale_.Max;
      t.Last = true;
      t.Major = true;
    }
  }
  if (!labelled) t.Major = false;
  t.Pixel = ScaleToPixel(t.Value, scale_, pixels_);
  t.Text = TickLabelText(t.Value, scale_);
  tick_ = t;
  return t;
}

// On a linear axis 0 to 1 without an interval this gives 0, 0.2 and so on to 1, then the closing
// 1.2. If maxTicks is reached first, no entry has Last set.
std::vector<TTick> AxisTicks(TAxisScale& scale, TAxisPixels pixels, int maxTicks) {
  std::vector<TTick> ticks;
  TTickWalker walker(scale, pixels);
  while (static_cast<int>(ticks.size()) < maxTicks) {
    ticks.push_back(walker.Next());
    if (ticks.back().Last) break;
  }
  return ticks;
}

// "1.5E+03" gives mantissa 1.5 with Times set and exponent 3; "1E-05" gives only the exponent -5.
// Without an E the label is left untouched.
bool SplitScientificLabel(const std::string& text, TScientificLabel& label) {
  const size_t e = text.find('E');
  if (e == std::string::npos) return false;
  label = TScientificLabel{};
  const std::string mantissa = text.substr(0, e);
  if (mantissa == "1") {
  } else if (mantissa == "-1") {
    label.Mantissa.assign(1, '-');
  } else {
    label.Mantissa = mantissa;
    label.Times = true;
  }
  std::string exponent = text.substr(e + 1);
  if (exponent.rfind("+0", 0) == 0)
    exponent.erase(0, 2);
  else if (exponent.rfind("-0", 0) == 0)
    exponent.erase(1, 1);
  else if (exponent.rfind("+", 0) == 0)
    exponent.erase(0, 1);
  label.Exponent = exponent;
  return true;
}

std::string PlainLabelText(const std::string& text) {
  std::string s = text;
  const size_t e = s.find('E');
  if (e == std::string::npos) return s;
  const std::string rest = s.substr(e + 1);
  // The length tests keep at least one digit: "2E+05" becomes "2E5", and "2E+0" becomes "2E0".
  if (rest.rfind("+0", 0) == 0 && rest.size() > 2)
    s.erase(e + 1, 2);
  else if (rest.rfind("-0", 0) == 0 && rest.size() > 2)
    s.erase(e + 2, 1);
  else if (rest.rfind("+", 0) == 0 && rest.size() > 1)
    s.erase(e + 1, 1);
  return s;
}

std::vector<int> MinorTickPixels(int from, int to, int count) {
  std::vector<int> pixels;
  const int n = std::abs(count);
  // Each position is computed from the start, so integer truncation doesn't add up: 100 to 200
  // with count 4 gives 120, 140, 160, 180.
  for (int i = 1; i <= n; ++i) pixels.push_back(from + i * (to - from) / (n + 1));
  return pixels;
}

bool ClipSegment(const TIntRect& rect, TIntPoint& p1, TIntPoint& p2) {
  // Parametric clipping against the widened rectangle: also a segment whose
  // ends both lie outside keeps the part that crosses the rectangle.
  const Extended left = rect.Left - 1, right = rect.Right + 1;
  const Extended top = rect.Top - 1, bottom = rect.Bottom + 1;
  const Extended dx = static_cast<Extended>(p2.X) - p1.X, dy = static_cast<Extended>(p2.Y) - p1.Y;
  Extended t0 = 0, t1 = 1;
  // Narrows the kept part t0..t1 by one edge: negative p enters across it, positive p leaves, and
  // zero runs parallel, kept only when not outside.
  const auto clip = [&](Extended p, Extended q) {
    if (p == 0) return q >= 0;
    const Extended r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!clip(-dx, p1.X - left) || !clip(dx, right - p1.X) || !clip(-dy, p1.Y - top) ||
      !clip(dy, bottom - p1.Y))
    return false;
  const TIntPoint a = p1;
  // Ends already inside stay exactly as they were. For an X range 0 to 100, a level segment from
  // -50 to 150 is cut to -1 and 101.
  if (t1 < 1) p2 = {a.X + SafeRound(t1 * dx), a.Y + SafeRound(t1 * dy)};
  if (t0 > 0) p1 = {a.X + SafeRound(t0 * dx), a.Y + SafeRound(t0 * dy)};
  return true;
}

}  // namespace kov
