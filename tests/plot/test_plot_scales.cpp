#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "plot/PlotScales.h"

namespace kov {
namespace {

// A plot rectangle of 500 x 400 pixels from (100, 50).
const TPlotFrame kFrame{100, 50, 600, 450};

TAxisScale Linear(Extended lo, Extended hi, Extended interval, uint8_t style = lsFixed,
                  int16_t digits = 1) {
  TAxisScale s;
  s.Min = lo;
  s.Max = hi;
  s.Interval = interval;
  s.NumberStyle = style;
  s.Digits = digits;
  return s;
}

TAxisScale Logarithmic(Extended lo, Extended hi, bool ticks29) {
  TAxisScale s = Linear(lo, hi, 0);
  s.Log = true;
  s.Ticks29 = ticks29;
  return s;
}

std::vector<Extended> ValuesOf(const std::vector<TTick>& ticks) {
  std::vector<Extended> v;
  for (const TTick& t : ticks) v.push_back(t.Value);
  return v;
}
std::vector<Extended> MajorValuesOf(const std::vector<TTick>& ticks) {
  std::vector<Extended> v;
  for (const TTick& t : ticks)
    if (t.Major) v.push_back(t.Value);
  return v;
}

void ExpectValues(const std::vector<Extended>& got, const std::vector<Extended>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(static_cast<double>(got[i]), static_cast<double>(want[i]),
                1e-9 * (1 + std::fabs(static_cast<double>(want[i]))))
        << "tick " << i + 1;
}

TEST(PlotScales, LogarithmPowerAndRoundingGuardTheirArguments) {
  EXPECT_NEAR(static_cast<double>(PlotLog10(1000)), 3, 1e-7);
  EXPECT_NEAR(static_cast<double>(PlotLog10(0)), -9, 1e-7);  // floored at 1E-9
  EXPECT_NEAR(static_cast<double>(PlotLog10(-5)), -9, 1e-7);
  EXPECT_EQ(PlotPower(3, 2), 8);
  EXPECT_EQ(PlotPower(2, 0), 0);
  EXPECT_EQ(PlotPower(2, -3), 0);
  EXPECT_EQ(SafeRound(2.5L), 2);  // ties to even
  EXPECT_EQ(SafeRound(3.5L), 4);
  EXPECT_EQ(SafeRound(-2.5L), -2);
  EXPECT_EQ(SafeRound(1E12L), 0);
  EXPECT_EQ(SafeRound(BlankValue), 0);
  EXPECT_EQ(SafeRound(std::numeric_limits<Extended>::quiet_NaN()), 0);
}

TEST(PlotScales, ValuesMapLinearlyAndLogarithmicallyOntoTheFrame) {
  const TAxisPixels x = XAxisPixels(kFrame, false), y = YAxisPixels(kFrame, false);
  const TAxisScale lin = Linear(0, 10, 2);
  EXPECT_EQ(ScaleToPixel(0, lin, x), 100);
  EXPECT_EQ(ScaleToPixel(2.5L, lin, x), 225);  // 100 + 0.25 x 500
  EXPECT_EQ(ScaleToPixel(10, lin, x), 600);
  EXPECT_EQ(ScaleToPixel(2.5L, lin, y), 350);  // 450 - 0.25 x 400
  EXPECT_EQ(ScaleToPixel(10, lin, y), 50);
  // Reversed axes run from the other edge.
  EXPECT_EQ(ScaleToPixel(2.5L, lin, XAxisPixels(kFrame, true)), 475);
  EXPECT_EQ(ScaleToPixel(2.5L, lin, YAxisPixels(kFrame, true)), 150);
  // Logarithmic 1 .. 1000 over 500 pixels: a decade is 166.67 pixels.
  const TAxisScale lg = Logarithmic(1, 1000, false);
  EXPECT_EQ(ScaleToPixel(10, lg, x), 267);
  EXPECT_EQ(ScaleToPixel(100, lg, x), 433);
  // A non-positive value is taken as 1E-9: nine decades left of 1.
  EXPECT_EQ(ScaleToPixel(0, lg, x), 100 - 1500);
  // Halves round to the even pixel: 0 .. 10 over 5 pixels.
  const TAxisPixels five{0, 5};
  EXPECT_EQ(ScaleToPixel(1, lin, five), 0);
  EXPECT_EQ(ScaleToPixel(3, lin, five), 2);
}

TEST(PlotScales, PixelsBeyondTheLimitOrNotComputableLandOnTheLimit) {
  const TAxisPixels x = XAxisPixels(kFrame, false);
  const TAxisScale lin = Linear(0, 10, 2);
  EXPECT_EQ(ScaleToPixel(1E9L, lin, x), PixelLimit);
  EXPECT_EQ(ScaleToPixel(-1E9L, lin, x), -PixelLimit);
  EXPECT_EQ(ScaleToPixel(BlankValue, lin, x), PixelLimit);
  EXPECT_EQ(ScaleToPixel(-BlankValue, lin, x), -PixelLimit);
  // An empty range cannot be mapped.
  EXPECT_EQ(ScaleToPixel(5, Linear(3, 3, 1), x), PixelLimit);
}

TEST(PlotScales, LinearTicksStartAtTheMinimumOrTheNearestMultipleBelowIt) {
  const TAxisPixels x = XAxisPixels(kFrame, false);
  // 0 .. 10 by 2.5: every tick labelled; the step beyond 10 ends the axis.
  TAxisScale s = Linear(0, 10, 2.5L);
  std::vector<TTick> ticks = AxisTicks(s, x);
  ExpectValues(ValuesOf(ticks), {0, 2.5L, 5, 7.5L, 10, 12.5L});
  ExpectValues(MajorValuesOf(ticks), {0, 2.5L, 5, 7.5L, 10});
  EXPECT_TRUE(ticks.back().Last);
  EXPECT_EQ(ticks[1].Text, "2.5");
  EXPECT_EQ(ticks[4].Text, "10.0");
  EXPECT_EQ(ticks[1].Pixel, 225);

  // 0.3 .. 10 by 2 is not a whole number of intervals: the first tick is
  // Round(0.15) x 2 = 0, left of the frame; 12 is the last and unlabelled.
  s = Linear(0.3L, 10, 2);
  ticks = AxisTicks(s, x);
  ExpectValues(ValuesOf(ticks), {0, 2, 4, 6, 8, 10, 12});
  EXPECT_LT(ticks[0].Pixel, kFrame.Left);
  EXPECT_FALSE(ticks.back().Major);

  // Interval 0 becomes a fifth of the range and stays in the scale.
  s = Linear(0, 10, 0);
  ticks = AxisTicks(s, x);
  EXPECT_EQ(s.Interval, 2);
  ExpectValues(MajorValuesOf(ticks), {0, 2, 4, 6, 8, 10});

  // Label styles 2 and 4: ticks without labels.
  for (uint8_t style : {lsNone, lsNoneString}) {
    s = Linear(0, 10, 2.5L, style);
    ticks = AxisTicks(s, x);
    EXPECT_EQ(ticks.size(), 6u);
    EXPECT_TRUE(MajorValuesOf(ticks).empty()) << int(style);
  }
}

TEST(PlotScales, LogarithmicTicksStepByDecadesOrThroughTwoToNine) {
  const TAxisPixels x{100, 400};
  // 1 .. 1000 without 2..9: the decades, all labelled, at 100 pixels each.
  TAxisScale s = Logarithmic(1, 1000, false);
  std::vector<TTick> ticks = AxisTicks(s, x);
  ExpectValues(ValuesOf(ticks), {1, 10, 100, 1000});
  ExpectValues(MajorValuesOf(ticks), {1, 10, 100, 1000});
  EXPECT_EQ(ticks[1].Pixel, 200);
  EXPECT_EQ(ticks[2].Pixel, 300);
  EXPECT_TRUE(ticks.back().Last);

  // With 2..9: 28 ticks, only the decades labelled.
  s = Logarithmic(1, 1000, true);
  ticks = AxisTicks(s, x);
  std::vector<Extended> want;
  for (Extended decade : {1.0L, 10.0L, 100.0L})
    for (int k = 1; k <= 9; ++k) want.push_back(decade * k);
  want.push_back(1000);
  ExpectValues(ValuesOf(ticks), want);
  ExpectValues(MajorValuesOf(ticks), {1, 10, 100, 1000});
  // 2 lies log10(2) of a decade along: 100 + 0.30103 x 100.
  EXPECT_EQ(ticks[1].Pixel, 130);

  // One decade with 2..9: labels at 1, 2, 5 and 10.
  s = Logarithmic(1, 10, true);
  ticks = AxisTicks(s, x);
  ExpectValues(ValuesOf(ticks), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  ExpectValues(MajorValuesOf(ticks), {1, 2, 5, 10});

  // A range that does not start on a decade: the maximum ends the axis.
  s = Logarithmic(2, 500, false);
  ExpectValues(ValuesOf(AxisTicks(s, x)), {2, 10, 100, 500});
  s = Logarithmic(0.01L, 1, false);
  ExpectValues(ValuesOf(AxisTicks(s, x)), {0.01L, 0.1L, 1});
}

TEST(PlotScales, AutomaticLabelsWriteARoundingResidueAsZero) {
  const TAxisPixels x = XAxisPixels(kFrame, false);
  TAxisScale s = Linear(-1, 1, 0.1L, lsAutomatic, 3);
  std::vector<TTick> ticks = AxisTicks(s, x);
  ASSERT_GE(ticks.size(), 11u);
  EXPECT_NE(ticks[10].Value, 0);  // the sum of ten steps is not exactly 0
  EXPECT_EQ(ticks[10].Text, "0");
  // With an interval of at most 1E-6 the residue is shown as it is.
  s = Linear(-1E-6L, 1E-6L, 1E-7L, lsAutomatic, 3);
  EXPECT_NE(TickLabelText(1E-20L, s).find('E'), std::string::npos);
  // Any style but 1 and 3 writes the exponent form.
  s = Linear(0, 1E5L, 2E4L, 0, 1);
  EXPECT_EQ(TickLabelText(1E5L, s), "1.0E+05");
}

TEST(PlotScales, ExponentLabelsSplitIntoMantissaTenAndRaisedExponent) {
  struct Case {
    const char* Text;
    const char* Mantissa;
    bool Times;
    const char* Exponent;
  };
  const Case cases[] = {{"1.0E+05", "1.0", true, "5"}, {"1E-03", "", false, "-3"},
                        {"-1E+02", "-", false, "2"},   {"2.5E+12", "2.5", true, "12"},
                        {"3E+00", "3", true, "0"},     {"-4.5E-11", "-4.5", true, "-11"}};
  for (const Case& c : cases) {
    TScientificLabel label;
    ASSERT_TRUE(SplitScientificLabel(c.Text, label)) << c.Text;
    EXPECT_EQ(label.Mantissa, c.Mantissa) << c.Text;
    EXPECT_EQ(label.Times, c.Times) << c.Text;
    EXPECT_EQ(label.Exponent, c.Exponent) << c.Text;
  }
  TScientificLabel label;
  EXPECT_FALSE(SplitScientificLabel("2.5", label));

  const std::pair<const char*, const char*> plain[] = {
      {"1.5E+05", "1.5E5"}, {"1.5E-05", "1.5E-5"}, {"1.5E+12", "1.5E12"},
      {"1.5E-12", "1.5E-12"}, {"2.5", "2.5"}};
  for (const auto& [text, want] : plain) EXPECT_EQ(PlainLabelText(text), want) << text;
}

TEST(PlotScales, MinorTicksDivideTheIntervalWithIntegerDivision) {
  EXPECT_EQ(MinorTickPixels(100, 200, 4), (std::vector<int>{120, 140, 160, 180}));
  EXPECT_EQ(MinorTickPixels(100, 203, 2), (std::vector<int>{134, 168}));
  // Upward along a Y axis, and negative counts (minor grid lines) alike.
  EXPECT_EQ(MinorTickPixels(450, 350, 4), (std::vector<int>{430, 410, 390, 370}));
  EXPECT_EQ(MinorTickPixels(0, 40, -3), (std::vector<int>{10, 20, 30}));
  EXPECT_TRUE(MinorTickPixels(0, 40, 0).empty());
}

TEST(PlotScales, SegmentsAreClippedToTheRectangleWidenedByOnePixel) {
  const TIntRect rect{0, 0, 100, 100};
  struct Case {
    TIntPoint A, B;
    bool Visible;
    TIntPoint WantA, WantB;
  };
  const Case cases[] = {
      {{10, 10}, {90, 90}, true, {10, 10}, {90, 90}},       // inside
      {{50, 50}, {150, 50}, true, {50, 50}, {101, 50}},     // out to the right
      {{50, 50}, {50, -70}, true, {50, 50}, {50, -1}},      // out at the top
      {{51, 51}, {151, 101}, true, {51, 51}, {101, 76}},    // along the slope
      {{-50, 50}, {150, 50}, true, {-1, 50}, {101, 50}},    // across, both ends out
      {{150, 150}, {300, 120}, false, {}, {}},              // beside it
  };
  for (const Case& c : cases) {
    TIntPoint a = c.A, b = c.B;
    ASSERT_EQ(ClipSegment(rect, a, b), c.Visible) << c.A.X << "," << c.A.Y;
    if (!c.Visible) continue;
    EXPECT_EQ(a, c.WantA) << c.A.X << "," << c.A.Y;
    EXPECT_EQ(b, c.WantB) << c.B.X << "," << c.B.Y;
  }
}

}  // namespace
}  // namespace kov
