// MODIFYAX in a macro run: a plot made with NEWPLOT is turned to a
// logarithmic Y axis, the document saved with it and read back; the ticks of
// the new axis fall on the decades worked out by hand; the refusals leave
// the plot as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "TestTempFolder.h"
#include "plot/PlotCurveGeometry.h"
#include "plot/PlotModel.h"
#include "plot/PlotScales.h"
#include "plot/PlotTextMeasure.h"

namespace {

using kovtest::RunMacroText;
using kovtest::TTempFolder;

bool Logged(const std::vector<std::string>& log, const std::string& line) {
  for (const std::string& l : log)
    if (l == line) return true;
  return false;
}

TEST(MacroModifyAxis, LogAxisIsAppliedSavedAndReadBack) {
  TTempFolder folder("macro_modifyax");
  std::ofstream(folder.Dir() + "doc.txt") << "Y = X^2\n";
  kov::Plots.Reset();
  kovtest::TMacroOutcome r = RunMacroText(
      {"OPEN doc.txt", "NEWTABLE 'Table 1' Runs=10 X Y", "ALTERVAL 'Table 1' X FIRST=1 INC=11",
       "SOLVETABLE 'Table 1'", "NEWPLOT TABLE=PAR1 X=X Y=Y 1..10",
       "MODIFYAX Y PLOT=1 LOG MIN=1 MAX=10000 GRIDS=ON SIZE=11 STYLE=BOLDITALIC COLOR=NAVY FORMAT=F0",
       "SAVE logplot.KOV"},
      folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 1);
  EXPECT_TRUE(Logged(r.Log, "MODIFYAX Y PLOT=1 LOG MIN=1 MAX=10000 GRIDS=ON SIZE=11 STYLE=BOLDITALIC COLOR=NAVY FORMAT=F0"));

  kov::Plots.Reset();
  r = RunMacroText({"OPEN logplot.KOV"}, folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 1);
  const kov::TPlotRec& plot = *kov::Plots.Plot(1);
  const kov::TPlotCurveRec& head = plot.Settings.Curves.at(0);
  EXPECT_EQ(head.LogScale[kov::AxisY], 1);
  EXPECT_EQ(head.ScaleMin[kov::AxisY], 1);
  EXPECT_EQ(head.ScaleMax[kov::AxisY], 10000);
  EXPECT_EQ(head.GridLines[kov::AxisY], 1);
  EXPECT_EQ(head.LabelFormat[kov::AxisY], kov::LabelFixed);
  EXPECT_EQ(head.LabelDigits[kov::AxisY], 0);
  EXPECT_EQ(head.LogScale[kov::AxisX], 0);  // the X axis untouched
  EXPECT_EQ(plot.Settings.AxisSize[kov::AxisLeft], 11);
  EXPECT_EQ(plot.Settings.AxisStyle[kov::AxisLeft], kov::StyleBold | kov::StyleItalic);
  EXPECT_EQ(plot.Settings.AxisColor[kov::AxisLeft], 12);
  // Labelled ticks at the five decades 1, 10, 100, 1000, 10000, spaced a
  // quarter of the axis apart.
  kov::TAxisScale scale;
  scale.Min = head.ScaleMin[kov::AxisY];
  scale.Max = head.ScaleMax[kov::AxisY];
  scale.Log = true;
  std::vector<double> majors;
  std::vector<int> pixels;
  for (const kov::TTick& t : kov::AxisTicks(scale, {400, 0}))
    if (t.Major || t.Last) {
      majors.push_back(static_cast<double>(t.Value));
      pixels.push_back(t.Pixel);
    }
  ASSERT_EQ(majors.size(), 5u);
  const double decades[] = {1, 10, 100, 1000, 10000};
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(majors[k], decades[k], 1e-9 * decades[k]);
    EXPECT_EQ(pixels[k], 400 - 100 * static_cast<int>(k));
  }
  kov::Plots.Reset();
}

// A property plot's lines all share the left axis: turned logarithmic, the
// dome, the isobars, the quality lines and the isochore follow it, and the
// right axis shows no scale of its own.
TEST(MacroModifyAxis, EveryLineOfAPropertyPlotFollowsItsYAxis) {
  TTempFolder folder("macro_modifyax_propplot");
  kov::Plots.Reset();
  const kovtest::TMacroOutcome r =
      RunMacroText({"PROPPLOT STEAM_IAPWS TS 3 100 1000 10000 1 0.1 DOQLINES", "MODIFYAX Y PLOT=1 LOG MIN=10 MAX=1000"},
                   folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 1);
  const kov::TCurveChain& curves = kov::Plots.Plot(1)->Settings.Curves;
  ASSERT_GT(curves.size(), 5u);
  for (size_t i = 0; i < curves.size(); ++i) {
    SCOPED_TRACE("curve " + std::to_string(i + 1));
    EXPECT_EQ(curves[i].LogScale[kov::AxisY], 1);
    EXPECT_EQ(curves[i].ScaleMin[kov::AxisY], 10);
    EXPECT_EQ(curves[i].ScaleMax[kov::AxisY], 1000);
    if (i > 0) {
      EXPECT_EQ(curves[i].LabelFormat[kov::AxisY], kov::LabelHidden);
    }
  }
  kov::Plots.Reset();
}

TEST(MacroModifyAxis, RefusalsLeaveThePlotAsItWas) {
  TTempFolder folder("macro_modifyax_refusals");
  std::ofstream(folder.Dir() + "doc.txt") << "Y = 3*X\n";
  kov::Plots.Reset();
  kovtest::TMacroOutcome r = RunMacroText(
      {"OPEN doc.txt", "NEWTABLE 'Table 1' Runs=5 X Y", "ALTERVAL 'Table 1' X FIRST=1 INC=1", "SOLVETABLE 'Table 1'",
       "NEWPLOT TABLE=PAR1 X=X Y=Y 1..5", "MODIFYAX Z MIN=0", "MODIFYAX X PLOT=4 MIN=0", "MODIFYAX X MIN=abc",
       "MODIFYAX X MIN=10 MAX=2", "MODIFYAX Y2 MIN=0 MAX=1"},
      folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_TRUE(Logged(r.Log, "Unrecognized AXIS=Z"));
  EXPECT_TRUE(Logged(r.Log, "PLOT 4 is not defined."));
  EXPECT_TRUE(Logged(r.Log, "Illegal MIN=ABC"));
  ASSERT_EQ(kov::Plots.Count(), 1);
  // The refused minimum above the maximum changed nothing: X stays 1..5.
  const kov::TPlotCurveRec& head = kov::Plots.Plot(1)->Settings.Curves.at(0);
  EXPECT_EQ(head.ScaleMin[kov::AxisX], 1);
  EXPECT_EQ(head.ScaleMax[kov::AxisX], 5);
  bool refused = false, noRightAxis = false;
  for (const std::string& l : r.Log) {
    refused = refused || l.find("was not changed: its maximum was not accepted") != std::string::npos;
    noRightAxis = noRightAxis || l.find("has no curve drawn against its Y2 axis") != std::string::npos;
  }
  EXPECT_TRUE(refused);
  EXPECT_TRUE(noRightAxis);
  // MODIFYAXIS (the longer spelling) takes 0..10 in four divisions.
  r = RunMacroText({"MODIFYAXIS X MIN=0 MAX=10 INT=2.5"}, folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  const kov::TPlotCurveRec& changed = kov::Plots.Plot(1)->Settings.Curves.at(0);
  EXPECT_EQ(changed.ScaleMin[kov::AxisX], 0);
  EXPECT_EQ(changed.ScaleMax[kov::AxisX], 10);
  EXPECT_EQ(changed.Divisions[kov::AxisX], 4);
  kov::Plots.Reset();
}

}  // namespace

namespace {

// The left edge of the widest Y tick label, measured with the estimate the
// engine uses without a screen: "1.2E+08" is written 1.2 x 10 with the
// exponent 8, the "x" and the exponent two points smaller.
int LabelsLeft(const kov::TPlotRec& plot) {
  const kov::TPlotSettingsRec& s = plot.Settings;
  kov::TAxisScale scale = kov::CurveScale(s.Curves.front(), kov::AxisY);
  const kov::TPlotFrame f = kov::FrameOfSettings(s);
  const kov::TMarkupFont font{s.AxisFont[kov::AxisLeft], std::abs(static_cast<int>(s.AxisSize[kov::AxisLeft])),
                              s.AxisStyle[kov::AxisLeft], 0};
  int widest = 0;
  for (const kov::TTick& t : kov::AxisTicks(scale, kov::YAxisPixels(f, false)))
    if (t.Major && f.InY(t.Pixel)) {
      const kov::TMarkupMetrics& m = kov::PlotTextMeasure();
      kov::TMarkupFont small = font;
      small.Size -= 2;
      const size_t e = t.Text.find('E');
      int w = m.Width(font, t.Text);
      if (e != std::string::npos) {
        std::string exponent = t.Text.substr(e + 1);
        if (!exponent.empty() && exponent[0] == '+') exponent.erase(0, 1);
        while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
        w = m.Width(font, t.Text.substr(0, e)) + m.Width(small, "x") + m.Width(font, "10") + m.Width(small, exponent);
      }
      widest = std::max(widest, w);
    }
  return s.PlotRect.Left - widest;
}

}  // namespace

// A plot of numbers up to 1.2E+08 turned to E format with one digit: the
// vertical Y title stands left of the wider numbers, inside the window.
TEST(MacroModifyAxis, TheYTitleStaysClearOfWideNumbers) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
  } const cases[] = {
      {"after FORMAT=E1", {"MODIFYAX Y PLOT=1 FORMAT=E1"}},
  };
  for (const Case& c : cases) {
    TTempFolder folder("macro_ytitle");
    std::ofstream(folder.Dir() + "cubic.txt") << "y = 123456.7*x^3\n";
    kov::Plots.Reset();
    std::vector<std::string> lines{"OPEN cubic.txt", "NEWTABLE 'Table 1' Runs=10 x y",
                                   "ALTERVAL 'Table 1' x 1..10 FIRST=1 LAST=10", "SOLVETABLE 'Table 1'",
                                   "NEWPLOT TABLE=PAR1 X=x Y=y 1..10"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    kovtest::TMacroOutcome r = RunMacroText(lines, folder);
    ASSERT_EQ(r.Error, 0) << c.what << ": " << r.ErrorText;
    ASSERT_EQ(kov::Plots.Count(), 1);
    const kov::TPlotRec& plot = *kov::Plots.Plot(1);
    const kov::TPlotTextRec* title = nullptr;
    for (const kov::TPlotTextRec& t : plot.TextItems)
      if (t.AxisTitleMark == 2) title = &t;
    ASSERT_NE(title, nullptr) << c.what;
    const int width = kov::DrawnTextExtent(*title, kov::PlotTextMeasure()).Width;
    EXPECT_GE(title->TextRect.Left, 0) << c.what;
    EXPECT_LE(title->TextRect.Left + width, LabelsLeft(plot)) << c.what;
    kov::Plots.Reset();
  }
}
