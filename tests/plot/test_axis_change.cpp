// Changing one axis of a plot (what the axis dialog and MODIFYAX share):
// the boxes loaded from the plot, the checks and the writing of Apply, the
// scale handed to the curves on the same axis, Cancel's backup, the macro
// line, and text items and objects kept at their data coordinates. Pixels
// are worked out by hand on a plot rectangle (100, 50) - (500, 350).
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/WorkspaceState.h"
#include "plot/AxisChange.h"
#include "plot/PlotTextMeasure.h"

namespace kov {
namespace {

TPlotCurveRec Curve(Extended xMin, Extended xMax, Extended yMin, Extended yMax) {
  TPlotCurveRec c;
  c.ScaleMin[AxisX] = xMin;
  c.ScaleMax[AxisX] = xMax;
  c.ScaleMin[AxisY] = yMin;
  c.ScaleMax[AxisY] = yMax;
  c.Divisions[AxisX] = c.Divisions[AxisY] = 5;
  c.LabelFormat[AxisX] = c.LabelFormat[AxisY] = LabelFixed;
  c.LabelDigits[AxisX] = c.LabelDigits[AxisY] = 1;
  return c;
}

// A head 0..100 by 0..10 on (100, 50) - (500, 350).
TPlotSettingsRec Plot() {
  TPlotSettingsRec s;
  SetSmallRect(s.PlotRect, 100, 50, 500, 350);
  s.Curves.push_back(Curve(0, 100, 0, 10));
  s.AxisSize = {10, 10, 10, 10};
  return s;
}

TAxisEntry Loaded(const TPlotSettingsRec& s, int axis) {
  TAxisEntry e;
  EXPECT_TRUE(LoadAxisEntry(s, axis, e));
  return e;
}

TAxisBox Apply(TPlotSettingsRec& s, const TAxisEntry& e) { return ApplyAxisEntry(s, e, OpenAxisChange(s), nullptr); }

TEST(AxisChange, LoadShowsTheLimitsInTheLabelFormat) {
  TPlotSettingsRec s = Plot();
  s.Curves[0].ScaleInterval[AxisY] = 2.5L;
  s.Curves[0].GridLines[AxisY] = 1;
  s.Curves[0].MinorCount[AxisY] = -3;
  const TAxisEntry e = Loaded(s, AxisLeft);
  EXPECT_EQ(e.MinText, "0.0");
  EXPECT_EQ(e.MaxText, "10.0");
  EXPECT_EQ(e.IntervalText, "2.5");
  EXPECT_EQ(e.Format, 'F');
  // Minor grid lines show as a positive count under the grids caption.
  EXPECT_FALSE(e.MinorTicks);
  EXPECT_EQ(e.CountText, "3");
  // Without an interval of its own, the range over the divisions: 100 / 5.
  EXPECT_EQ(Loaded(s, AxisBottom).IntervalText, "20.0");
  // No right-axis curve: nothing to load.
  TAxisEntry none;
  EXPECT_FALSE(LoadAxisEntry(s, AxisRight, none));
}

TEST(AxisChange, IntervalGivesDivisionsRoundedHalfToEven) {
  struct Case {
    const char* Interval;
    int Divisions;
    TAxisBox Refused;
  } cases[] = {{"12", 8, AxisBoxNone},        // 100 / 12 = 8.33
               {"40", 2, AxisBoxNone},        // 2.5 rounds to even
               {"100", 5, AxisBoxInterval},   // the whole range is no interval
               {"-5", 5, AxisBoxInterval},
               {"abc!", 5, AxisBoxInterval}};
  for (const Case& c : cases) {
    TPlotSettingsRec s = Plot();
    TAxisEntry e = Loaded(s, AxisBottom);
    e.IntervalText = c.Interval;
    EXPECT_EQ(Apply(s, e), c.Refused) << c.Interval;
    EXPECT_EQ(s.Curves[0].Divisions[AxisX], c.Divisions) << c.Interval;
  }
}

TEST(AxisChange, AutomaticScalingIgnoresAnIntervalItCannotTakeAndAppliesTheRest) {
  TPlotSettingsRec s = Plot();
  TAxisEntry e = Loaded(s, AxisBottom);
  e.AutoScale = true;
  e.IntervalText = "1000";  // beyond the range, in the greyed-out box
  e.Grid = true;
  e.SizeText = "14";
  EXPECT_EQ(Apply(s, e), AxisBoxNone);
  EXPECT_EQ(s.Curves[0].GridLines[AxisX], 1);
  EXPECT_EQ(s.AxisSize[AxisBottom], 14);
  EXPECT_EQ(s.AutoScale[AxisBottom], 1);
  EXPECT_EQ(s.Curves[0].Divisions[AxisX], 5);
}

TEST(AxisChange, LimitsAreCheckedInOrderAndLogAxesStayPositive) {
  TPlotSettingsRec s = Plot();
  TAxisEntry e = Loaded(s, AxisBottom);
  e.MaxText = "0";
  e.MaxEdited = true;
  EXPECT_EQ(Apply(s, e), AxisBoxMax);  // maximum equal to the minimum
  s = Plot();
  e = Loaded(s, AxisBottom);
  e.MinText = "100";
  e.MinEdited = true;
  EXPECT_EQ(Apply(s, e), AxisBoxMax);  // minimum raised to the maximum
  // A log axis with a typed minimum of -5 starts at 0.001; no zero line.
  s = Plot();
  e = Loaded(s, AxisLeft);
  e.Log = true;
  e.MinText = "-5";
  e.MinEdited = true;
  e.ZeroLine = true;
  EXPECT_EQ(Apply(s, e), AxisBoxNone);
  EXPECT_EQ(s.Curves[0].LogScale[AxisY], 1);
  EXPECT_DOUBLE_EQ(static_cast<double>(s.Curves[0].ScaleMin[AxisY]), 0.001);
  EXPECT_EQ(s.Curves[0].ZeroLine[AxisY], 0);
}

TEST(AxisChange, MinorCountAndSize) {
  struct Case {
    const char* Count;
    bool Ticks;
    int Stored;
    TAxisBox Refused;
  } cases[] = {{"", true, 0, AxisBoxNone}, {"-1", true, 0, AxisBoxCount}, {"3", false, -3, AxisBoxNone},
               {"4", true, 4, AxisBoxNone}, {"2.5", true, 0, AxisBoxCount}};
  for (const Case& c : cases) {
    TPlotSettingsRec s = Plot();
    TAxisEntry e = Loaded(s, AxisLeft);
    e.Grid = true;
    e.MinorTicks = c.Ticks;
    e.CountText = c.Count;
    EXPECT_EQ(Apply(s, e), c.Refused) << c.Count;
    EXPECT_EQ(s.Curves[0].MinorCount[AxisY], c.Stored) << c.Count;
    if (c.Refused == AxisBoxNone) {
      EXPECT_EQ(Loaded(s, AxisLeft).CountText, std::string(c.Count).empty() ? "0" : c.Count);
    }
  }
  TPlotSettingsRec s = Plot();
  TAxisEntry e = Loaded(s, AxisLeft);
  e.SizeText = "0";
  EXPECT_EQ(Apply(s, e), AxisBoxSize);
}

TEST(AxisChange, SameFontReachesEveryAxisButNotTheAngle) {
  TPlotSettingsRec s = Plot();
  s.AxisTextAngle = {1, 2, 3, 4};
  TAxisEntry e = Loaded(s, AxisLeft);
  e.SameFont = true;
  e.Font = 2;
  e.SizeText = "14";
  e.Bold = true;
  e.Color = 12;
  e.Angle = 45;
  ASSERT_EQ(Apply(s, e), AxisBoxNone);
  for (int a = 0; a < 4; ++a) {
    EXPECT_EQ(s.AxisFont[a], 2);
    EXPECT_EQ(s.AxisSize[a], 14);
    EXPECT_EQ(s.AxisStyle[a], StyleBold);
    EXPECT_EQ(s.AxisColor[a], 12);
  }
  EXPECT_EQ(s.AxisTextAngle[AxisLeft], 45);
  EXPECT_EQ(s.AxisTextAngle[AxisBottom], 2);
}

TEST(AxisChange, ScaleIsSharedWithTheCurvesOnTheSameAxis) {
  TPlotSettingsRec s = Plot();
  TPlotCurveRec left = Curve(0, 100, 0, 10), right = Curve(0, 100, 0, 500), right2 = Curve(0, 100, 7, 9);
  right.YSide = right2.YSide = 2;
  s.Curves.push_back(left);
  s.Curves.push_back(right);
  s.Curves.push_back(right2);
  TAxisEntry e = Loaded(s, AxisLeft);
  e.MaxText = "20";
  e.MaxEdited = true;
  ASSERT_EQ(Apply(s, e), AxisBoxNone);
  EXPECT_EQ(s.Curves[1].ScaleMax[AxisY], 20);
  EXPECT_EQ(s.Curves[2].ScaleMax[AxisY], 500);
  // The right axis: the first right-axis curve is edited, the others follow.
  e = Loaded(s, AxisRight);
  e.MinText = "100";
  e.MinEdited = true;
  ASSERT_EQ(Apply(s, e), AxisBoxNone);
  EXPECT_EQ(s.Curves[2].ScaleMin[AxisY], 100);
  EXPECT_EQ(s.Curves[3].ScaleMin[AxisY], 100);
  EXPECT_EQ(s.Curves[3].ScaleMax[AxisY], 500);
  EXPECT_EQ(s.Curves[0].ScaleMin[AxisY], 0);
}

TEST(AxisChange, HiddenTwinOfTheLeftAxisFollowsIt) {
  TPlotSettingsRec s = Plot();
  TPlotCurveRec twin = Curve(0, 100, 0, 10);
  twin.YSide = 2;
  twin.LabelFormat[AxisY] = LabelHidden;
  s.Curves.push_back(twin);
  const TAxisOpening o = OpenAxisChange(s);
  EXPECT_TRUE(o.HasRightAxis);
  EXPECT_TRUE(o.RightAxisTwin);
  TAxisEntry e = Loaded(s, AxisLeft);
  e.MaxText = "50";
  e.MaxEdited = true;
  ASSERT_EQ(ApplyAxisEntry(s, e, o, nullptr), AxisBoxNone);
  EXPECT_EQ(s.Curves[1].ScaleMax[AxisY], 50);
}

TEST(AxisChange, CancelRestoresTheScalesAndLabelsButNotTheDirection) {
  TPlotSettingsRec s = Plot();
  const TAxisBackup b = MakeAxisBackup(s);
  TAxisEntry e = Loaded(s, AxisBottom);
  e.MaxText = "1000";
  e.MaxEdited = true;
  e.Log = true;
  e.Reverse = true;
  e.SizeText = "20";
  ASSERT_EQ(Apply(s, e), AxisBoxNone);
  RestoreAxisBackup(s, b);
  EXPECT_EQ(s.Curves[0].ScaleMax[AxisX], 100);
  EXPECT_EQ(s.Curves[0].LogScale[AxisX], 0);
  EXPECT_EQ(s.AxisSize[AxisBottom], 10);
  EXPECT_EQ(s.AxisReversed[AxisBottom], 1);
}

TEST(AxisChange, MacroLine) {
  TPlotSettingsRec s = Plot();
  TAxisEntry e = Loaded(s, AxisLeft);
  e.MinText = "0";
  e.MaxText = "250";
  e.IntervalText = "50";
  e.MaxEdited = true;
  e.SizeText = "10";
  e.Bold = true;
  e.Color = 1;
  e.Grid = true;
  e.Format = 'F';
  e.Digits = 1;
  ASSERT_EQ(Apply(s, e), AxisBoxNone);
  EXPECT_EQ(ModifyAxisMacroLine(s, e, 2),
            "ModifyAxis Y Plot=2 Min=0 Max=250 Int=50 Size=10 Style=Bold Color=Blue Linear Grids=ON Format=F1");
  e.AutoScale = true;
  e.ShowScale = false;
  e.Log = true;
  e.LogTicks = true;
  e.Bold = false;
  ASSERT_EQ(Apply(s, e), AxisBoxNone);
  EXPECT_EQ(ModifyAxisMacroLine(s, e, 1),
            "ModifyAxis Y Plot=1 AutoScale Size=10 Style=None Color=Blue Log Ticks239 Grids=ON ShowScale=OFF");
  // An automatic format still names the digits its box shows.
  e.ShowScale = true;
  e.Format = 'A';
  e.Digits = 3;
  EXPECT_EQ(ModifyAxisMacroLine(s, e, 1),
            "ModifyAxis Y Plot=1 AutoScale Size=10 Style=None Color=Blue Log Ticks239 Grids=ON Format=A3");
  e.Axis = AxisTop;
  EXPECT_EQ(ModifyAxisMacroLine(s, e, 1), "");
}

TEST(AxisChange, PixelsOfValuesStayOnTheScreen) {
  TSmallRect r;
  SetSmallRect(r, 100, 50, 500, 350);
  EXPECT_EQ(AxisValueToPixel(r, 1, false, 50, 0, 100), 300);
  EXPECT_EQ(AxisValueToPixel(r, 2, false, 10, 0, 10), 50);
  EXPECT_EQ(AxisValueToPixel(r, 3, false, 0, 0, 10), 350);  // codes above 2 count as 2
  EXPECT_EQ(AxisValueToPixel(r, 1, true, 10, 1, 100), 300);
  EXPECT_EQ(AxisValueToPixel(r, 1, false, 1E30L, 0, 100), 32600);
  EXPECT_EQ(AxisValueToPixel(r, 1, false, -1E30L, 0, 100), -32600);
  EXPECT_DOUBLE_EQ(static_cast<double>(AxisPixelToValue(r, 1, true, 300, 1, 100)), 10.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(AxisPixelToValue(r, 2, false, 200, 0, 10)), 5.0);
}

TEST(AxisChange, TextItemsAndObjectsKeepTheirDataCoordinates) {
  TPlotSettingsRec s = Plot();
  const TAxisOpening o = OpenAxisChange(s);
  s.Curves[0].ScaleMax[AxisX] = 200;  // 0..100 became 0..200
  auto text = [](int l, int t, int w) {
    TPlotTextRec x;
    SetSmallRect(x.TextRect, l, t, l + w, t + 10);
    return x;
  };
  // X 50 at pixel 300 goes to 200; the left edge itself stays; one pixel
  // outside is not moved; the right edge (X 100) is on the plot and moves.
  std::vector<TPlotTextRec> texts = {text(300, 100, 40), text(100, 100, 40), text(99, 100, 40), text(500, 60, 40)};
  MapAxisText(s, texts, AxisBottom, o);
  EXPECT_EQ(texts[0].TextRect.Left, 200);
  EXPECT_EQ(texts[0].TextRect.Right, 240);
  EXPECT_EQ(texts[1].TextRect.Left, 100);
  EXPECT_EQ(texts[2].TextRect.Left, 99);
  EXPECT_EQ(texts[3].TextRect.Left, 300);
  // Objects stretch with the scale; locked ones and those off the plot stay,
  // and the ones after them are still mapped.
  auto box = [](int l, int t, int r, int b, bool locked) {
    TDrawObjectRec x;
    x.Kind = ObjectRectangle;
    SetSmallRect(x.ObjRect, l, t, r, b);
    x.Locked = locked ? 1 : 0;
    return x;
  };
  std::vector<TDrawObjectRec> objects = {box(300, 100, 500, 200, false), box(10, 10, 20, 20, false),
                                         box(300, 100, 400, 200, true), box(100, 100, 300, 200, false)};
  MapAxisObjects(s, objects, AxisBottom, o);
  EXPECT_EQ(objects[0].ObjRect.Left, 200);
  EXPECT_EQ(objects[0].ObjRect.Right, 300);
  EXPECT_EQ(objects[1].ObjRect.Left, 10);
  EXPECT_EQ(objects[2].ObjRect.Left, 300);
  EXPECT_EQ(objects[3].ObjRect.Right, 200);
  // The upper X axis moves no object.
  std::vector<TDrawObjectRec> top = {box(300, 100, 500, 200, false)};
  MapAxisObjects(s, top, AxisTop, o);
  EXPECT_EQ(top[0].ObjRect.Left, 300);
}

TEST(AxisChange, TextMappedOffThePlotIsHeldAtItsEdges) {
  TPlotSettingsRec s = Plot();
  {
    const TAxisOpening o = OpenAxisChange(s);
    s.Curves[0].ScaleMax[AxisX] = 50;  // X 50 at pixel 300 goes to 500
    std::vector<TPlotTextRec> texts(1);
    SetSmallRect(texts[0].TextRect, 300, 100, 340, 110);
    MapAxisText(s, texts, AxisBottom, o);
    EXPECT_EQ(texts[0].TextRect.Left, 460);  // flush with the right edge
    EXPECT_EQ(texts[0].TextRect.Right, 500);
    s = Plot();
  }
  const TAxisOpening o = OpenAxisChange(s);
  s.Curves[0].ScaleMin[AxisX] = 50;  // X 0 at pixel 100 now lies far left
  s.Curves[0].ScaleMax[AxisX] = 51;
  std::vector<TPlotTextRec> texts(1);
  SetSmallRect(texts[0].TextRect, 100, 100, 140, 110);
  MapAxisText(s, texts, AxisBottom, o);
  EXPECT_EQ(texts[0].TextRect.Left, 100);  // the plot's left edge
  EXPECT_EQ(texts[0].TextRect.Right, 140);
}

TEST(AxisChange, TextKeepsItsDataCoordinateWhenTheScaleTurnsLogarithmic) {
  // Old linear 0..100, new logarithmic; a text's left edge read under the old
  // scale: pixel 300 is X 50, pixel 100 X 0, pixel 480 X 95.
  struct Case {
    const char* why;
    Extended newMin, newMax;
    int left;
    bool measured;
    int expectedLeft;  // -1: flush with the plot's right edge
  } cases[] = {
      {"X 50 on 1..1000: 100 + 400 log10(50)/3 = 326.5", 1, 1000, 300, true, 327},
      {"the same before it was ever drawn", 1, 1000, 300, false, 327},
      {"X 0 lies far left of a log scale: the plot's left edge", 1, 1000, 100, true, 100},
      {"X 95 beyond 1..10: held inside the plot", 1, 10, 480, true, -1},
      {"the same, not measured: by the extent it takes when drawn", 1, 10, 480, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TPlotSettingsRec s = Plot();
    const TAxisOpening o = OpenAxisChange(s);
    s.Curves[0].LogScale[AxisX] = 1;
    s.Curves[0].ScaleMin[AxisX] = c.newMin;
    s.Curves[0].ScaleMax[AxisX] = c.newMax;
    std::vector<TPlotTextRec> texts(1);
    texts[0].Text = "eta_th legend";
    texts[0].TextSize = 10;
    SetSmallRect(texts[0].TextRect, c.left, 100, c.measured ? c.left + 40 : 999, c.measured ? 110 : 999);
    MapAxisText(s, texts, AxisBottom, o);
    const TSmallRect& b = texts[0].TextRect;
    const int width = c.measured ? 40 : DrawnTextExtent(texts[0], PlotTextMeasure()).Width;
    ASSERT_GT(width, 0);
    if (c.expectedLeft >= 0) EXPECT_EQ(b.Left, c.expectedLeft);
    else EXPECT_EQ(b.Left + width, 500);
    EXPECT_EQ(b.Right, c.measured ? b.Left + 40 : 999);
  }
}

}  // namespace
}  // namespace kov
