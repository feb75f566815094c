#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/FluidTable.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "plot/PlotModel.h"
#include "plot/PlotTextMeasure.h"
#include "plot/PropertyPlot.h"
#include "plot/TextMarkup.h"

namespace kov {
namespace {

constexpr int32_t Steam = 26;        // the 1984 surface of water
constexpr int32_t SteamIAPWS = 56;   // water by its equation of state
constexpr int32_t R134a = 47;
constexpr int32_t AirIdeal = 1;
constexpr int32_t MoistAir = 2;
constexpr int32_t R134aMH = 19;
constexpr int32_t Nitrogen = 28;

class PropertyPlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Settings.UnitSystem;
    Settings.UnitSystem.System = 0;
    Settings.UnitSystem.TempScale = 1;  // K
    Settings.UnitSystem.PressureUnit = 0;  // kPa
    Settings.UnitSystem.EnergyUnit = 1;    // kJ
    Settings.UnitSystem.Basis = 0;
    Settings.PropertyUnitConversion = 1;
    Plots.Reset();
    PropPlotMemory.Reset();
    kov::Run.ErrorCode = 0;
    ForgetReportedMessage();
  }
  void TearDown() override {
    Settings.UnitSystem = saved;
    Plots.Reset();
    kov::Run.ErrorCode = 0;
  }
  static TPropPlotRequest Request(int32_t Fluid, int Kind, std::vector<std::string> First,
                                  std::vector<std::string> Second = {}, bool Quality = false) {
    TPropPlotRequest r;
    r.FluidIndex = Fluid;
    r.PlotKind = Kind;
    for (size_t k = 0; k < First.size(); ++k) r.First[k + 1] = {true, First[k]};
    for (size_t k = 0; k < Second.size(); ++k) r.Second[k + 1] = {true, Second[k]};
    r.QualityLines = Quality;
    r.MacroRecording = true;
    return r;
  }
  TPlotRec& MadePlot(const TPropPlotRequest& R) {
    EXPECT_TRUE(MakePropertyPlot(R, result)) << LastReportedMessage();
    EXPECT_EQ(result.RejectedTag, 0);
    TPlotRec* p = Plots.Plot(result.PlotNumber);
    if (!p) {
      ADD_FAILURE() << "no plot";
      static TPlotRec none;
      return none;
    }
    return *p;
  }
  static std::vector<const TPlotCurveRec*> Curves(const TPlotRec& P, int16_t Code) {
    std::vector<const TPlotCurveRec*> v;
    for (const TPlotCurveRec& c : P.Settings.Curves)
      if (c.TableKind == Code) v.push_back(&c);
    return v;
  }
  // The y of the first two neighbouring points with the same y: where a
  // line crosses the dome horizontally (an isobar on T-s, an isotherm on P-h).
  static double FlatY(const TPlotCurveRec& C) {
    for (size_t i = 1; i < C.YValues.size(); ++i)
      if (std::fabs(static_cast<double>(C.YValues[i] - C.YValues[i - 1])) < 1e-9 * std::fabs(static_cast<double>(C.YValues[i])))
        return static_cast<double>(C.YValues[i]);
    return -1;
  }
  static bool HasText(const TPlotRec& P, const std::string& Text) {
    return std::any_of(P.TextItems.begin(), P.TextItems.end(), [&](const TPlotTextRec& t) { return t.Text == Text; });
  }
  TUnitSystem saved;
  TPropPlotResult result;
};

// ---- Scales: the data ranges of the Part's cases give the published scales.
TEST_F(PropertyPlotTest, AxisScalesFromTheDataRange) {
  struct TCase {
    double DataMin, DataMax;
    bool Log;
    double Min, Max;
    int Divisions;
    uint8_t Format;
  };
  const TCase cases[] = {
      {0.3, 2.7, false, 0, 3, 6, LabelFixed},
      {17, 83, false, 10, 90, 8, LabelFixed},
      {273.15, 647.1, false, 250, 650, 8, LabelFixed},
      {-50, 370, false, -50, 400, 9, LabelFixed},
      {0, 100, false, 0, 100, 10, LabelFixed},
      {0.002, 0.5, true, 0.001, 1, 5, LabelExponential},
      {1, 1000, true, 1, 1000, 5, LabelExponential},
      // A range of 200,000 or more: exponential numbers; 0..300,000 in 6 is
      // trimmed to the data maximum in 5, doubled to 10.
      {0, 250000, false, 0, 250000, 10, LabelExponential},
      // Trimming keeps the limits it reaches, whatever the step: -1..10 in
      // 11 (no count of 3..9 divides 11, so 5, doubled to 10); -95..-92 in 6
      // trimmed pass by pass to -94.25..-93.375 in 7; -60..50 in 10.
      {-0.0001, 9.5, false, -1, 10, 10, LabelFixed},
      {-94.1918, -93.4214, false, -94.25, -93.375, 7, LabelFixed},
      {-51.7159, 42.9134, false, -60, 50, 10, LabelFixed},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.DataMin) + ".." + std::to_string(c.DataMax));
    TPlotRec p;
    TPlotCurveRec a;
    a.SetPoints({c.DataMin, c.DataMax}, {1, 2});
    a.LogScale[AxisX] = c.Log ? 1 : 0;
    TPlotCurveRec b = a;
    b.SetPoints({(c.DataMin + c.DataMax) / 2}, {1.5});
    p.Settings.Curves = {a, b};
    ScalePropAxis(p, AxisX, false, false);
    for (const TPlotCurveRec& k : p.Settings.Curves) {
      EXPECT_NEAR(static_cast<double>(k.ScaleMin[AxisX]), c.Min, 1e-9 * (1 + std::fabs(c.Min)));
      EXPECT_NEAR(static_cast<double>(k.ScaleMax[AxisX]), c.Max, 1e-9 * (1 + std::fabs(c.Max)));
      EXPECT_EQ(k.Divisions[AxisX], c.Divisions);
      EXPECT_EQ(k.LabelFormat[AxisX], c.Format);
      EXPECT_NEAR(static_cast<double>(k.ScaleInterval[AxisX]), (c.Max - c.Min) / c.Divisions,
                  1e-9 * (1 + std::fabs(c.Max)));
    }
  }
}

TEST_F(PropertyPlotTest, RoundPlotValueOfTheDialogsDefaults) {
  struct TCase {
    int N;
    double X, Expected;
  };
  const TCase cases[] = {{2, 1234.5, 1230}, {2, 0.0123, 0.012}, {2, 23, 25},  {1, 150, 150},
                         {1, 101.325, 100}, {2, 42.7, 45},      {3, -173.2, -175}, {2, 17.2, 17.2},
                         {2, 0, 0}};
  for (const TCase& c : cases)
    EXPECT_NEAR(static_cast<double>(RoundPlotValue(c.N, c.X)), c.Expected, 1e-9) << c.N << " " << c.X;
}

// A line's value reads as its shortest form under either decimal separator:
// 0.2 and 1000, not "0,200000" and "1000,00" under a decimal comma.
TEST_F(PropertyPlotTest, LineValueTextsDropTrailingZerosUnderEitherSeparator) {
  struct TCase {
    char Separator;
    double X;
    const char* Text;
  };
  const TCase cases[] = {{'.', 0.2, "0.2"},     {',', 0.2, "0,2"},         {'.', 1000, "1000"},
                         {',', 1000, "1000"},   {',', 101.325, "101,325"}, {',', 10.5, "10,5"},
                         {',', 30, "30"},       {',', 0.1, "0,1"},         {'.', 101.325, "101.325"}};
  const char saved = Settings.DecimalSeparator;
  for (const TCase& c : cases) {
    SetDecimalSeparator(c.Separator);
    EXPECT_EQ(PropPlotValueText(c.X), c.Text) << c.Separator << " " << c.X;
  }
  SetDecimalSeparator(saved);
}

// The unit labels of titles and value labels, by unit system.
TEST_F(PropertyPlotTest, UnitLabelsFollowTheUnitSystem) {
  struct TCase {
    uint8_t System, Basis, TempScale, Pressure, Energy;
    int Kind;
    const char* Label;
    int Digits;
  };
  const TCase cases[] = {
      {0, 0, 0, 0, 1, 1, " [\xB0" "C]", 0},
      {0, 0, 1, 0, 1, 1, " [K]", 0},
      {1, 0, 0, 0, 1, 1, " [\xB0" "F]", 0},
      {1, 0, 1, 0, 1, 1, " [R]", 0},
      {0, 0, 0, 0, 1, 2, " [kPa]", 0},
      {0, 0, 0, 1, 1, 2, " [bar]", 2},
      {0, 0, 0, 2, 1, 2, " [Pa]", 0},
      {0, 0, 0, 3, 1, 2, " [MPa]", 3},
      {1, 0, 0, 0, 1, 2, " [psia]", 1},
      {1, 0, 0, 1, 1, 2, " [atm]", 2},
      {0, 0, 0, 0, 1, 3, " [kJ/kg]", 0},
      {0, 1, 0, 0, 0, 3, " [J/kmol]", 0},
      {1, 1, 0, 0, 1, 3, " [Btu/lbmol]", 0},
      {0, 0, 0, 0, 1, 5, " [kJ/kg-K]", 3},
      {0, 0, 0, 0, 0, 5, " [J/kg-K]", 0},
      {1, 0, 0, 0, 1, 5, " [Btu/lbm-R]", 3},
      {0, 0, 0, 0, 1, 6, " [m\\u3\\/kg]", 3},
      {1, 0, 0, 0, 1, 6, " [ft\\u3\\/lb\\dm\\]", 3},
      {0, 1, 0, 0, 1, -6, " [m3/kmol]", 3},
      {1, 0, 0, 0, 1, -6, " [ft3/lbm]", 3},
      {0, 0, 0, 0, 1, 13, "", 4},
      {0, 0, 0, 0, 1, 14, "", 2},
  };
  for (const TCase& c : cases) {
    Settings.UnitSystem.System = c.System;
    Settings.UnitSystem.Basis = c.Basis;
    Settings.UnitSystem.TempScale = c.TempScale;
    Settings.UnitSystem.PressureUnit = c.Pressure;
    Settings.UnitSystem.EnergyUnit = c.Energy;
    const TPropUnitLabel l = PropUnitLabel(c.Kind);
    EXPECT_EQ(l.Label, c.Label) << c.Kind;
    EXPECT_EQ(l.Digits, c.Digits) << c.Label;
  }
}

// A label turned along a line that goes straight up on the screen stands at
// -90 degrees; one whose anchor lies outside the axes is not drawn.
TEST_F(PropertyPlotTest, LineLabelsFollowTheirLines) {
  TPlotRec p;
  p.Settings.PlotRect = {100, 50, 600, 450};
  TPlotCurveRec c;
  c.ScaleMin = {0, 0, 0};
  c.ScaleMax = {0, 10, 100};
  TPropAnchor up;
  up.X1 = 5;
  up.Y1 = 50;
  up.X2 = 5;
  up.Y2 = 80;
  AddLineLabel(p, 2, 0, c, up, 1000, false);
  ASSERT_EQ(p.TextItems.size(), 1u);
  EXPECT_EQ(p.TextItems[0].Orientation, 2);
  EXPECT_EQ(p.TextItems[0].Angle, -90);
  EXPECT_EQ(p.TextItems[0].Text, " 1000 kPa ");
  // 45 degrees up to the right: x 0..10 over 500 pixels, y 0..100 over 400.
  TPropAnchor slope = up;
  slope.X2 = 5 + 0.8;
  slope.Y2 = 50 + 10;
  AddLineLabel(p, 7, 0, c, slope, 0.4, false);
  ASSERT_EQ(p.TextItems.size(), 2u);
  EXPECT_EQ(p.TextItems[1].Angle, 45);
  EXPECT_EQ(p.TextItems[1].Text, " 0.4 ");
  // The same line anchored near the right edge of the frame: the label,
  // reading up the line, is moved back along it so that it ends inside the
  // frame (x = 600) rather than over the right axis's numbers.
  {
    TPlotRec q;
    q.Settings.PlotRect = p.Settings.PlotRect;
    TPropAnchor edge = slope;
    edge.X1 = 9.9;
    edge.X2 = 9.9 + 0.8;
    AddLineLabel(q, 7, 0, c, edge, 12345.6, false);
    ASSERT_EQ(q.TextItems.size(), 1u);
    const TPlotTextRec& t = q.TextItems[0];
    const double length = PlotTextMeasure().Width({1, 9, 0, 0}, t.Text);
    EXPECT_GT(length, 40);
    EXPECT_LE(t.TextRect.Left + length * std::sqrt(0.5), 600 + 1);
  }
  TPropAnchor outside = up;
  outside.X1 = 11;
  AddLineLabel(p, 2, 0, c, outside, 1, false);
  TPropAnchor none;
  AddLineLabel(p, 2, 0, c, none, 1, false);
  EXPECT_EQ(p.TextItems.size(), 2u);
  // A vertical label sits 8 pixels right of its anchor.
  TPropAnchor vertical = up;
  vertical.X2 = PropVerticalText;
  AddLineLabel(p, 1, 0, c, vertical, 300, false);
  ASSERT_EQ(p.TextItems.size(), 3u);
  EXPECT_EQ(p.TextItems[2].Orientation, 1);
  EXPECT_EQ(p.TextItems[2].Text, " 300 K ");
  // A logarithmic axis cannot place zero or less.
  c.LogScale[AxisY] = 1;
  c.ScaleMin[AxisY] = 1;
  EXPECT_EQ(PropValueToPixel(p.Settings.PlotRect, c, AxisY, 0), -999);
  EXPECT_EQ(PropValueToPixel(p.Settings.PlotRect, c, AxisY, 10), 250);  // half way in decades
  EXPECT_EQ(PropValueToPixel(p.Settings.PlotRect, c, AxisX, 2.5), 225);
}

// T-s of water: the dome closes at the critical point of the equation of
// state (647.096 K) and each isobar crosses the dome at the saturation
// temperature of the steam tables: IAPWS-IF97 0.1 MPa 372.76 K, 1 MPa
// 453.03 K; the 1984 surface, as its tables print it, 99.63 C and 179.91 C.
TEST_F(PropertyPlotTest, WaterTsDomeAndIsobars) {
  for (int32_t fluid : {SteamIAPWS, Steam}) {
    SCOPED_TRACE(fluid);
    Plots.Reset();
    TPlotRec& p = MadePlot(Request(fluid, PropPlotTS, {"100", "1000"}, {"0.1"}, true));
    const auto liquid = Curves(p, -11), vapour = Curves(p, -12), isobars = Curves(p, -13);
    ASSERT_EQ(liquid.size(), 1u);
    ASSERT_EQ(vapour.size(), 1u);
    ASSERT_EQ(isobars.size(), 2u);
    EXPECT_EQ(Curves(p, -14).size(), 4u);
    EXPECT_EQ(Curves(p, -16).size(), 1u);
    // The branches meet at the top of the dome.
    const double top = static_cast<double>(*std::max_element(liquid[0]->YValues.begin(), liquid[0]->YValues.end()));
    const double Tc = fluid == SteamIAPWS ? 647.096 : 647.134;  // each surface's own critical point
    EXPECT_NEAR(top, Tc, 0.01);
    EXPECT_NEAR(static_cast<double>(liquid[0]->YValues.back()), static_cast<double>(vapour[0]->YValues.front()), 0.01);
    EXPECT_NEAR(static_cast<double>(liquid[0]->XValues.back()), static_cast<double>(vapour[0]->XValues.front()), 0.01);
    EXPECT_NEAR(FlatY(*isobars[0]), fluid == SteamIAPWS ? 372.76 : 372.78, 0.02);
    EXPECT_NEAR(FlatY(*isobars[1]), fluid == SteamIAPWS ? 453.03 : 453.06, 0.02);
    EXPECT_EQ(isobars[0]->PropertyValue, 100);
    // The dome is a thick black line; the others thin and coloured by kind.
    EXPECT_EQ(liquid[0]->LineType, 3);
    EXPECT_EQ(isobars[0]->LineType, 1);
    EXPECT_EQ(Curves(p, -14)[0]->Color, 14);
    EXPECT_EQ(Curves(p, -16)[0]->Color, 12);
    // One scale for all: T from below the lowest point to the top of the dome.
    const TPlotCurveRec& first = p.Settings.Curves.front();
    EXPECT_EQ(first.YSide, 1);
    EXPECT_EQ(p.Settings.Curves.back().YSide, 2);
    for (const TPlotCurveRec& c : p.Settings.Curves) {
      EXPECT_EQ(c.ScaleMax[AxisY], first.ScaleMax[AxisY]);
      EXPECT_GE(c.ScaleMax[AxisY], top);
      for (Extended y : c.YValues) EXPECT_GE(y, c.ScaleMin[AxisY]);
    }
    EXPECT_TRUE(HasText(p, "s [kJ/kg-K]"));
    EXPECT_TRUE(HasText(p, "T [K]"));
    EXPECT_TRUE(HasText(p, " 100 kPa "));
    // The quality values: grey (their lines are silver), a point larger than
    // the other labels, and clear of the frame where their lines end.
    int qualityLabels = 0;
    for (const TPlotTextRec& t : p.TextItems) {
      if (t.Text != " 0.2 " && t.Text != " 0.4 " && t.Text != " 0.6 " && t.Text != " 0.8 ") continue;
      ++qualityLabels;
      EXPECT_EQ(t.TextColor, 10) << t.Text;
      EXPECT_EQ(t.TextSize, 10) << t.Text;
      const int height = PlotTextMeasure().Height({t.TextFont, t.TextSize, t.TextStyle, t.TextColor}, t.Text);
      EXPECT_LE(t.TextRect.Top + height, p.Settings.PlotRect.Bottom - 4) << t.Text;
      EXPECT_GE(t.TextRect.Top, p.Settings.PlotRect.Top + 4) << t.Text;
    }
    EXPECT_EQ(qualityLabels, 4);
    EXPECT_EQ(p.PlotName, "T-s: " + FluidEntry(fluid)->Name);
    EXPECT_EQ(result.MacroLine, "PropPlot " + FluidEntry(fluid)->Name + " TS 2 100 1000 1 0.1 DoQLines");
    EXPECT_EQ(p.Settings.PropertyPlotFluid, fluid);
    EXPECT_EQ(p.Settings.PropertyUnits, 1 | 2 | 8 | 16);
  }
  EXPECT_EQ(PropPlotMemory.LineTexts[2], "1000");
  EXPECT_TRUE(PropPlotMemory.LineChecked[11]);
  EXPECT_EQ(PropPlotMemory.Kind, PropPlotTS);
}

// P-h of water (the 1984 surface): the dome reaches the critical pressure
// 22.064 MPa on a logarithmic pressure axis.
TEST_F(PropertyPlotTest, WaterPhDomeReachesTheCriticalPressure) {
  TPlotRec& p = MadePlot(Request(Steam, PropPlotPH, {"473.15"}));
  const auto liquid = Curves(p, -41);
  ASSERT_EQ(liquid.size(), 1u);
  const double top = static_cast<double>(*std::max_element(liquid[0]->YValues.begin(), liquid[0]->YValues.end()));
  EXPECT_NEAR(top, 22064, 1);
  EXPECT_EQ(liquid[0]->LogScale[AxisY], 1);
  EXPECT_EQ(liquid[0]->Smoothing, 1);
  // 200 C: saturation at 1.5549 MPa (IAPWS-IF97).
  ASSERT_EQ(Curves(p, -43).size(), 1u);
  EXPECT_NEAR(FlatY(*Curves(p, -43)[0]), 1554.9, 1.6);
  EXPECT_TRUE(HasText(p, "h [kJ/kg]"));
  EXPECT_TRUE(HasText(p, "P [kPa]"));
}

// P-h of the older real fluids: the saturated-vapour branch starts at the
// critical pressure with the enthalpy the liquid branch ends on (its last
// point, the saturated vapour at 0.995 Pc); it began at h = 0 instead, a
// bold line along Pc from the axis to the dome's top.
TEST_F(PropertyPlotTest, OlderRealFluidPhVapourBranchStartsAtTheDomesTop) {
  for (const int32_t fluid : {R134aMH, 16 /* R12 */, 45 /* R410A */}) {
    SCOPED_TRACE(fluid);
    Plots.Reset();
    TPlotRec& p = MadePlot(Request(fluid, PropPlotPH, {"273.15"}));
    const auto liquid = Curves(p, -41), vapour = Curves(p, -42);
    ASSERT_EQ(liquid.size(), 1u);
    ASSERT_EQ(vapour.size(), 1u);
    ASSERT_FALSE(vapour[0]->XValues.empty());
    const double hTop = static_cast<double>(liquid[0]->XValues.back());
    EXPECT_GT(hTop, 100);  // kJ/kg near the critical point, far from the axis
    EXPECT_NEAR(static_cast<double>(vapour[0]->XValues.front()), hTop, 1e-9 * hTop);
  }
}

// P-h of R134a: the dome's top at the critical pressure 4059.3 kPa and an
// isotherm at 0 C crossing it at 292.8 kPa (published saturation tables).
TEST_F(PropertyPlotTest, R134aPhDome) {
  TPropPlotRequest r = Request(R134a, PropPlotPH, {"273.15", "313.15"}, {}, true);
  std::string measured;
  r.MeasureText = [&](const std::string& Text, int16_t, int16_t) {
    measured = Text;
    return 30;
  };
  TPlotRec& p = MadePlot(r);
  const auto liquid = Curves(p, -41), vapour = Curves(p, -42), isotherms = Curves(p, -43);
  ASSERT_EQ(liquid.size(), 1u);
  ASSERT_EQ(vapour.size(), 1u);
  ASSERT_EQ(isotherms.size(), 2u);
  const double top = static_cast<double>(*std::max_element(liquid[0]->YValues.begin(), liquid[0]->YValues.end()));
  EXPECT_NEAR(top, 4059.3, 2);
  EXPECT_NEAR(FlatY(*isotherms[0]), 292.8, 1.0);
  EXPECT_NEAR(FlatY(*isotherms[1]), 1016.6, 3.0);  // 40 C
  // Vapour is richer in enthalpy than liquid at the same pressure.
  EXPECT_GT(vapour[0]->XValues.back(), liquid[0]->XValues.front());
  // Logarithmic pressure from decade to decade.
  const TPlotCurveRec& c = p.Settings.Curves.front();
  EXPECT_EQ(c.LabelFormat[AxisY], LabelExponential);
  const double decades = std::log10(static_cast<double>(c.ScaleMax[AxisY] / c.ScaleMin[AxisY]));
  EXPECT_NEAR(decades, std::round(decades), 1e-9);
  EXPECT_EQ(p.PlotName, "P-h: R134a");
  // The y title stands left of the y axis numbers, measured as the window
  // measures them (30 pixels each here), which end at the frame.
  EXPECT_FALSE(measured.empty());
  const auto title = std::find_if(p.TextItems.begin(), p.TextItems.end(),
                                  [](const TPlotTextRec& t) { return t.AxisTitleMark == 2; });
  ASSERT_NE(title, p.TextItems.end());
  EXPECT_EQ(title->Text, "P [kPa]");
  EXPECT_EQ(title->Orientation, 1);
  EXPECT_LT(title->TextRect.Left + DrawnTextExtent(*title, PlotTextMeasure()).Width, p.Settings.PlotRect.Left - 30);
}

// The title of a T-s diagram of Steam_IAPWS: the fluid's name as it is
// spelled (no subscript from its underscore), wholly above the frame; the
// rotated T title wholly left of the widest axis number (the lines reach
// 900 K, so the axis is numbered up to "1000": 4 characters of 8 pixels,
// which end at the frame's left edge); the tool bar right of the frame,
// whose right axis (the left one's twin) shows no numbers.
TEST_F(PropertyPlotTest, TitlesStandClearOfTheFrameAndTheAxisNumbers) {
  TPropPlotRequest r = Request(SteamIAPWS, PropPlotTS, {"100", "1000", "10000"}, {"0.1"}, true);
  r.MeasureText = [](const std::string& Text, int16_t, int16_t) { return 8 * static_cast<int>(Text.size()); };
  TPlotRec& p = MadePlot(r);
  const TSmallRect frame = p.Settings.PlotRect;
  const auto title = std::find_if(p.TextItems.begin(), p.TextItems.end(),
                                  [](const TPlotTextRec& t) { return t.Text == "Steam_IAPWS"; });
  ASSERT_NE(title, p.TextItems.end());
  const TEstimatedTextMetrics metrics;
  const TMarkupLayout l = LayoutTextMarkup(MarkupItemOf(*title), PlotMarkupOptions(1, 0), metrics);
  ASSERT_EQ(l.Pieces.size(), 1u);
  EXPECT_EQ(l.Pieces[0].Text, "Steam_IAPWS");
  EXPECT_EQ(l.Pieces[0].Font.Size, 14);
  EXPECT_LT(title->TextRect.Top + DrawnTextExtent(*title, metrics).Height, frame.Top);

  const auto yTitle = std::find_if(p.TextItems.begin(), p.TextItems.end(),
                                   [](const TPlotTextRec& t) { return t.AxisTitleMark == 2; });
  ASSERT_NE(yTitle, p.TextItems.end());
  EXPECT_EQ(yTitle->Text, "T [K]");
  ASSERT_GE(p.Settings.Curves.front().ScaleMax[AxisY], 1000);
  EXPECT_LT(yTitle->TextRect.Left + DrawnTextExtent(*yTitle, metrics).Width, frame.Left - 4 * 8);
  EXPECT_GT(p.Settings.ToolBarLeft, frame.Right);
  for (size_t i = 1; i < p.Settings.Curves.size(); ++i)
    EXPECT_EQ(p.Settings.Curves[i].LabelFormat[AxisY], LabelHidden) << i;
}

// The psychrometric chart: the saturation line at 20 C and 101.325 kPa has
// W = 0.014758 (ASHRAE, with its enhancement factor, which the library
// leaves out: 0.44 %).
TEST_F(PropertyPlotTest, PsychrometricSaturationLine) {
  Settings.UnitSystem.TempScale = 0;  // C
  TPropPlotRequest r = Request(MoistAir, PropPlotPsychrometric, {"15", "25"}, {"0.85"}, true);
  r.PressureText = "101.325";
  r.TLowText = "0";
  r.THighText = "40";
  TPlotRec& p = MadePlot(r);
  const auto sat = Curves(p, -51);
  ASSERT_EQ(sat.size(), 1u);
  ASSERT_EQ(sat[0]->PointCount, 19);  // 0, 2.22, .. 20 (the tenth), .. 40 C
  EXPECT_NEAR(static_cast<double>(sat[0]->XValues[9]), 20, 1e-9);
  EXPECT_NEAR(static_cast<double>(sat[0]->YValues[9]), 0.014758, 0.006 * 0.014758);
  EXPECT_EQ(sat[0]->PropertyValue, 101.325L);
  EXPECT_EQ(Curves(p, -53).size(), 2u);
  EXPECT_EQ(Curves(p, -56).size(), 1u);
  EXPECT_EQ(Curves(p, -52).size(), 4u);
  // The temperature axis spans exactly the chosen range.
  EXPECT_EQ(p.Settings.Curves.front().ScaleMin[AxisX], 0);
  EXPECT_EQ(p.Settings.Curves.front().ScaleMax[AxisX], 40);
  EXPECT_TRUE(HasText(p, "T [\xB0" "C]"));
  EXPECT_TRUE(HasText(p, "Humidity Ratio"));
  EXPECT_TRUE(HasText(p, "Pressure = 101.3 [kPa]       "));
  EXPECT_EQ(p.PlotName, "Psychrometric Plot");
  EXPECT_EQ(result.MacroLine, "PropPlot AirH2O PSY 2 15 25 1 0.85  P=101.325");

  // Mollier format: the temperature on the y axis, the saturation code -59.
  r.Mollier = true;
  TPlotRec& m = MadePlot(r);
  ASSERT_EQ(Curves(m, PropCodeMollierSaturation).size(), 1u);
  const TPlotCurveRec& s = m.Settings.Curves.front();
  EXPECT_NEAR(static_cast<double>(s.YValues[9]), 20, 1e-9);
  EXPECT_EQ(s.ScaleMax[AxisY], 40);
  EXPECT_EQ(result.MacroLine.substr(result.MacroLine.size() - 8), " Mollier");
}

// Values that are no numbers stop before anything is made, naming the edit.
TEST_F(PropertyPlotTest, RejectedValuesMakeNoPlot) {
  struct TCase {
    TPropPlotRequest R;
    int Tag;
  };
  TPropPlotRequest bad1 = Request(Steam, PropPlotTS, {"100", "x"});
  TPropPlotRequest bad2 = Request(Steam, PropPlotTS, {"100"}, {"0.1", "?"});
  TPropPlotRequest psy = Request(MoistAir, PropPlotPsychrometric, {});
  psy.PressureText = "101.3";
  psy.TLowText = "30";
  psy.THighText = "20";
  TPropPlotRequest psyP = psy;
  psyP.PressureText = "";
  const TCase cases[] = {{bad1, 2}, {bad2, 12}, {psy, PropTagTHigh}, {psyP, PropTagPressure}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tag);
    EXPECT_FALSE(MakePropertyPlot(c.R, result));
    EXPECT_EQ(result.RejectedTag, c.Tag);
    EXPECT_EQ(Plots.Count(), 0);
    EXPECT_EQ(PropPlotMemory.Substance, -1) << "nothing remembered without a plot";
  }
  // An ideal gas with nothing checked makes no plot.
  EXPECT_FALSE(MakePropertyPlot(Request(AirIdeal, PropPlotTS, {}), result));
  EXPECT_EQ(result.RejectedTag, 0);
  EXPECT_EQ(Plots.Count(), 0);
}

// A psychrometric chart whose top temperature is at or above the boiling
// point of water at its pressure is refused (steam tables: 99.97 C at
// 101.325 kPa, 45.81 C at 10 kPa); just below it the chart is made.
TEST_F(PropertyPlotTest, APsychrometricChartAboveTheBoilingPointIsRefused) {
  Settings.UnitSystem.TempScale = 0;  // C
  const struct {
    const char* Pressure;
    const char* THigh;
    bool Made;
  } cases[] = {{"101.325", "101", false}, {"101.325", "120", false}, {"10", "47", false}, {"10", "44", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Pressure) + " kPa up to " + c.THigh + " C");
    TPropPlotRequest r = Request(MoistAir, PropPlotPsychrometric, {});
    r.PressureText = c.Pressure;
    r.TLowText = "0";
    r.THighText = c.THigh;
    EXPECT_EQ(MakePropertyPlot(r, result), c.Made);
    EXPECT_EQ(result.RejectedTag, c.Made ? 0 : PropTagTHigh);
  }
}

// An ideal gas: no dome; the first line starts the plot, and a T-s plot
// with only a volume line starts with it (and still has its axis titles).
TEST_F(PropertyPlotTest, IdealGasLines) {
  TPlotRec& p = MadePlot(Request(AirIdeal, PropPlotTS, {}, {"0.5"}));
  ASSERT_EQ(p.Settings.Curves.size(), 1u);
  EXPECT_EQ(p.Settings.Curves.front().TableKind, -16);
  EXPECT_EQ(p.Settings.Curves.front().CurveNumber, 1);
  EXPECT_TRUE(HasText(p, "T [K]"));
  // P-v whose first curve is an isentrope: linear axes.
  TPlotRec& q = MadePlot(Request(AirIdeal, PropPlotPV, {}, {"7"}));
  ASSERT_FALSE(q.Settings.Curves.empty());
  EXPECT_EQ(q.Settings.Curves.front().TableKind, -36);
  EXPECT_EQ(q.Settings.Curves.front().LogScale[AxisX], 0);
  EXPECT_EQ(q.Settings.Curves.front().LogScale[AxisY], 0);
}

// Values typed under a decimal comma are recorded with the decimal point: the
// line is played by the macro under either separator (the batch tool under
// the point).
TEST_F(PropertyPlotTest, TheMacroLineWritesTypedValuesWithThePoint) {
  struct TRestore {
    ~TRestore() { SetDecimalSeparator('.'); }
  } restore;
  SetDecimalSeparator(',');
  Settings.UnitSystem.TempScale = 0;  // C
  TPropPlotRequest r = Request(MoistAir, PropPlotPsychrometric, {"15", "25,5"}, {"0,85"}, true);
  r.PressureText = "101,325";
  r.TLowText = "0";
  r.THighText = "40";
  MadePlot(r);
  EXPECT_EQ(result.MacroLine, "PropPlot AirH2O PSY 2 15 25.5 1 0.85  P=101.325");
  MadePlot(Request(R134a, PropPlotPH, {}, {"0,95"}));
  EXPECT_EQ(result.MacroLine, "PropPlot R134a PH 0 1 0.95 ");
}

// A P-h isentrope of fewer than three points is left out and its box
// unchecked; the macro line counts only the values it lists, so that it
// plays back as it was made.
TEST_F(PropertyPlotTest, PhIsentropeOutsideTheRangeIsUnchecked) {
  TPlotRec& p = MadePlot(Request(R134a, PropPlotPH, {}, {"0.95", "20"}));
  EXPECT_EQ(Curves(p, -46).size(), 1u);
  EXPECT_TRUE(result.SecondUnchecked[2]);
  EXPECT_FALSE(result.SecondUnchecked[1]);
  EXPECT_FALSE(PropPlotMemory.LineChecked[12]);
  EXPECT_TRUE(PropPlotMemory.LineChecked[11]);
  EXPECT_EQ(result.MacroLine, "PropPlot R134a PH 0 1 0.95 ");
}

// Every family's lines, with values a line cannot be drawn for: each
// computation ends; a P-h isotherm outside the substance's range is left out
// with the substance's message, the other lines are drawn.
TEST_F(PropertyPlotTest, EveryFamilyEndsAndLeavesOutWhatItCannotCompute) {
  struct TCase {
    int32_t Fluid;
    int Kind;
    std::vector<std::string> First, Second;
    bool Quality;
  };
  const TCase cases[] = {
      {AirIdeal, PropPlotTS, {"100", "-5", "1E9"}, {"0.5", "-1"}, false},
      {AirIdeal, PropPlotPH, {"300", "-20"}, {"7"}, false},
      {Steam, PropPlotHS, {"100", "1E9", "-3"}, {}, true},
      {Steam, PropPlotPV, {"400", "1E5"}, {"6", "-40"}, true},
      {R134aMH, PropPlotTS, {"200", "1E8"}, {"0.05"}, true},
      {R134aMH, PropPlotPH, {"250", "5000"}, {"1.7"}, true},
      {Nitrogen, PropPlotTH, {"100", "1E7"}, {"3"}, true},
      {R134a, PropPlotTV, {"300", "-1"}, {"1.8"}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(FluidEntry(c.Fluid)->Name + " kind " + std::to_string(c.Kind));
    Plots.Reset();
    ForgetReportedMessage();
    MakePropertyPlot(Request(c.Fluid, c.Kind, c.First, c.Second, c.Quality), result);
    ASSERT_TRUE(result.Made);
    const TPlotRec& p = *Plots.Plot(result.PlotNumber);
    // At most the dome, the lines asked for and four quality lines.
    EXPECT_LE(p.Settings.Curves.size(), 2 + c.First.size() + c.Second.size() + 4);
    for (const TPlotCurveRec& k : p.Settings.Curves) {
      EXPECT_GT(k.PointCount, 0);
      for (Extended x : k.XValues) EXPECT_TRUE(std::isfinite(static_cast<double>(x)));
    }
  }
  // R134a P-h: an isotherm above the substance's range is left out with its message.
  ForgetReportedMessage();
  TPlotRec& p = MadePlot(Request(R134a, PropPlotPH, {"273.15", "5000"}));
  EXPECT_EQ(Curves(p, -43).size(), 1u);
  EXPECT_FALSE(LastReportedMessage().empty());
  // Propane h-s: an isobar whose start cannot be computed (a negative
  // pressure) is left out with its message too, not silently.
  constexpr int32_t Propane = 52;
  for (const char* pressure : {"-5"}) {
    SCOPED_TRACE(pressure);
    Plots.Reset();
    ForgetReportedMessage();
    TPlotRec& hs = MadePlot(Request(Propane, PropPlotHS, {pressure, "100"}));
    EXPECT_EQ(Curves(hs, -63).size(), 1u) << "the 100 kPa isobar stays";
    EXPECT_FALSE(LastReportedMessage().empty()) << "the left-out isobar is told";
  }
}

}  // namespace
}  // namespace kov
