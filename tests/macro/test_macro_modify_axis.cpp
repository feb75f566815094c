// MODIFYAX in a macro run: a plot made with NEWPLOT is turned to a
// logarithmic Y axis, the document saved with it and read back; the ticks of
// the new axis fall on the decades worked out by hand; the refusals leave
// the plot as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "TestTempFolder.h"
#include "core/MessageTally.h"
#include "core/ProgramState.h"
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

// What a value label of a property chart hides when drawn: its characters'
// box without the padding blanks, a pixel more all round, turned with it
// (as the plot window grounds an opaque text).
struct TCorner {
  double X, Y;
};
std::vector<TCorner> LabelGround(const kov::TPlotTextRec& t) {
  const kov::TMarkupMetrics& m = kov::PlotTextMeasure();
  const kov::TMarkupFont font{t.TextFont, t.TextSize, t.TextStyle, t.TextColor};
  const size_t first = t.Text.find_first_not_of(' '), last = t.Text.find_last_not_of(' ');
  const double w = m.Width(font, t.Text), h = m.Height(font, t.Text);
  const double lead = m.Width(font, t.Text.substr(0, first)), trail = m.Width(font, t.Text.substr(last + 1));
  double a = 0, ox = t.TextRect.Left, oy = t.TextRect.Top;
  if (t.Orientation == 1) {
    a = 90;
    oy = t.TextRect.Top + w + 1;
  } else if (t.Orientation == 2) {
    a = t.Angle;
    if (t.Angle < 0) ox += h;
  }
  const double r = a * 3.14159265358979323846 / 180, c = std::cos(r), s = std::sin(r);
  std::vector<TCorner> g;
  for (auto [u, v] : {std::pair{lead - 1, -1.0}, {w - trail + 1, -1.0}, {w - trail + 1, h + 1}, {lead - 1, h + 1}})
    g.push_back({ox + u * c + v * s, oy - u * s + v * c});
  return g;
}
double Side(TCorner o, TCorner a, TCorner b) { return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X); }
bool InGround(const std::vector<TCorner>& g, TCorner p) {
  int sign = 0;
  for (size_t i = 0; i < 4; ++i) {
    const double d = Side(g[i], g[(i + 1) % 4], p);
    if (d == 0) continue;
    if (sign != 0 && (d > 0) != (sign > 0)) return false;
    sign = d > 0 ? 1 : -1;
  }
  return true;
}
bool Crosses(TCorner a, TCorner b, TCorner c, TCorner d) {
  return Side(c, d, a) * Side(c, d, b) < 0 && Side(a, b, c) * Side(a, b, d) < 0;
}
bool SegmentHidden(const std::vector<TCorner>& g, TCorner a, TCorner b) {
  if (InGround(g, a) || InGround(g, b)) return true;
  for (size_t i = 0; i < 4; ++i)
    if (Crosses(a, b, g[i], g[(i + 1) % 4])) return true;
  return false;
}

// A property chart, as made and after its Y axis turned logarithmic: no
// value label hides a piece of another line or of another label, and each
// stands inside the frame.
TEST(MacroModifyAxis, PropertyChartLabelsHideNoOtherLine) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
  } const cases[] = {
      {"T-s of water", {"PROPPLOT STEAM_IAPWS TS 3 100 1000 10000 1 0.1 DOQLINES"}},
      {"T-s of water, log T",
       {"PROPPLOT STEAM_IAPWS TS 3 100 1000 10000 1 0.1 DOQLINES", "MODIFYAX Y PLOT=1 LOG MIN=10 MAX=1000"}},
      {"T-s of water to 12000 kPa, log T with 2 to 9 grid lines",
       {"PROPPLOT STEAM_IAPWS TS 3 100 1000 12000 1 0.1 DOQLINES",
        "MODIFYAX Y PLOT=1 LOG MIN=10 MAX=1000 GRIDS=ON TICKS239"}},
      {"P-h of R134a", {"PROPPLOT R134a PH 3 -20 20 60 2 1.0 1.2 DOQLINES"}},
      {"T-v of water", {"PROPPLOT STEAM_IAPWS TV 3 100 1000 10000 1 6 DOQLINES"}},
  };
  // Measured with the estimate of the screen's font, and with fonts a pixel
  // and two pixels wider and taller, as a window's fonts may be: a label
  // that finds no free place on its line hides no other line either.
  struct TFontsBack {
    int CharWidth = kov::Program.ScreenCharWidth, LineHeight = kov::Program.ScreenLineHeight;
    ~TFontsBack() {
      kov::Program.ScreenCharWidth = CharWidth;
      kov::Program.ScreenLineHeight = LineHeight;
    }
  } const fonts;
  for (const int wider : {0, 1, 2})
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE("fonts wider by " + std::to_string(wider));
    kov::Program.ScreenCharWidth = fonts.CharWidth + wider;
    kov::Program.ScreenLineHeight = fonts.LineHeight + wider;
    TTempFolder folder("macro_propplot_labels");
    kov::Plots.Reset();
    const kovtest::TMacroOutcome r = RunMacroText(c.lines, folder);
    ASSERT_EQ(r.Error, 0) << r.ErrorText;
    ASSERT_EQ(kov::Plots.Count(), 1);
    const kov::TPlotRec& plot = *kov::Plots.Plot(1);
    const kov::TPlotSettingsRec& s = plot.Settings;
    const kov::TSmallRect& frame = s.PlotRect;
    std::vector<std::pair<std::string, std::vector<TCorner>>> labels;
    for (const kov::TPlotTextRec& t : plot.TextItems)
      if (t.Opaque && t.AxisTitleMark == 0) labels.emplace_back(t.Text, LabelGround(t));
    ASSERT_GE(labels.size(), 5u);
    for (size_t i = 0; i < labels.size(); ++i) {
      const auto& [text, g] = labels[i];
      SCOPED_TRACE(text);
      for (const TCorner& p : g) {
        EXPECT_GE(p.X, frame.Left);
        EXPECT_LE(p.X, frame.Right);
        EXPECT_GE(p.Y, frame.Top);
        EXPECT_LE(p.Y, frame.Bottom);
      }
      // Its own line is the one of its value (a dome has none).
      const double value = std::strtod(text.c_str(), nullptr);
      for (const kov::TPlotCurveRec& curve : s.Curves) {
        if (std::fabs(static_cast<double>(curve.PropertyValue) - value) <= 1e-9 * std::fabs(value)) continue;
        const std::vector<kov::TIntPoint> line = kov::CurveLinePixels(curve, kov::CurveMapping(curve, s));
        int hidden = 0;
        for (size_t k = 1; k < line.size(); ++k)
          if (SegmentHidden(g, {double(line[k - 1].X), double(line[k - 1].Y)}, {double(line[k].X), double(line[k].Y)}))
            ++hidden;
        EXPECT_EQ(hidden, 0) << "curve " << curve.CurveNumber << " (" << curve.TableKind << ", "
                             << static_cast<double>(curve.PropertyValue) << ")";
      }
      for (size_t j = i + 1; j < labels.size(); ++j) {
        bool meet = false;
        for (size_t k = 0; k < 4; ++k)
          meet = meet || SegmentHidden(labels[j].second, g[k], g[(k + 1) % 4]);
        EXPECT_FALSE(meet) << "with " << labels[j].first;
      }
    }
  }
  kov::Plots.Reset();
}

TEST(MacroModifyAxis, WithoutAnyPlotTheStatementIsAnErrorSaid) {
  TTempFolder folder("macro_modifyax_noplot");
  kov::Plots.Reset();
  const int32_t before = kov::ErrorsReported();
  const kovtest::TMacroOutcome r = RunMacroText({"MODIFYAX X MIN=0 MAX=10"}, folder);
  EXPECT_TRUE(Logged(r.Log, "Error: PLOT 0 is not defined.")) << ::testing::PrintToString(r.Log);
  // A batch run that said it ends with exit code 1.
  EXPECT_GT(kov::ErrorsReported(), before);
  EXPECT_EQ(kov::Plots.Count(), 0);
}

// A plot statement that names no X or no Y column draws nothing and says so:
// a batch run ends with exit code 1, a macro window stops.
TEST(MacroModifyAxis, APlotStatementWithoutItsColumnsIsAnErrorSaid) {
  TTempFolder folder("macro_newplot_nocolumns");
  std::ofstream(folder.Dir() + "doc.txt") << "Y = 3*X\n";
  const struct {
    std::string statement, said;
  } cases[] = {
      // X takes the next word as its column: here Y, and no Y= follows.
      {"NEWPLOT 'Table 1' X Y", "Error: NEWPLOT names no Y= column: nothing was drawn."},
      {"NEWPLOT TABLE='Table 1' X=X", "Error: NEWPLOT names no Y= column: nothing was drawn."},
      {"NEWXYPLOT TABLE='Table 1' Y=Y", "Error: NEWPLOT names no X= column: nothing was drawn."},
  };
  for (const auto& c : cases) {
    kov::Plots.Reset();
    const int32_t before = kov::ErrorsReported();
    const kovtest::TMacroOutcome r = RunMacroText(
        {"OPEN doc.txt", "NEWTABLE 'Table 1' Runs=3 X Y", "ALTERVAL 'Table 1' X FIRST=1 INC=1",
         "SOLVETABLE 'Table 1'", c.statement},
        folder);
    EXPECT_TRUE(Logged(r.Log, c.said)) << c.statement << ": " << ::testing::PrintToString(r.Log);
    EXPECT_GT(kov::ErrorsReported(), before) << c.statement;
    EXPECT_EQ(kov::Plots.Count(), 0) << c.statement;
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
  EXPECT_TRUE(Logged(r.Log, "Error: Unrecognized AXIS=Z"));
  EXPECT_TRUE(Logged(r.Log, "Error: PLOT 4 is not defined."));
  EXPECT_TRUE(Logged(r.Log, "Error: Illegal MIN=ABC"));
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
// exponent 8, the "x" and the exponent set smaller as the plot window sets
// them: two points up to 15 points, by a third above.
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
      small.Size = font.Size <= 15 ? font.Size - 2 : 2 * font.Size / 3;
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

// A plot of numbers up to 1.2E+08, as made and turned to E format with one
// digit: the vertical Y title stands left of the wider numbers, inside the
// window.
TEST(MacroModifyAxis, TheYTitleStaysClearOfWideNumbers) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
  } const cases[] = {
      {"as made", {}},
      {"after FORMAT=E1", {"MODIFYAX Y PLOT=1 FORMAT=E1"}},
      {"after FORMAT=E5", {"MODIFYAX Y PLOT=1 FORMAT=E5"}},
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
    // A plot pushed right takes its tool bar along: the bar stays the 20
    // pixels right of the frame where a new plot puts it, and inside the
    // window.
    EXPECT_GE(plot.Settings.ToolBarLeft, plot.Settings.PlotRect.Right + 20) << c.what;
    EXPECT_LT(plot.Settings.ToolBarLeft, plot.Settings.WindowWidth) << c.what;
    kov::Plots.Reset();
  }
}

// A change to a named plot starts from that plot's own axis, not from the
// plot on show: plot 1 (Y up to 3.5E6) keeps its limits and interval when
// only its format changes while plot 2 (Y of a few ten-thousandths) is
// current.
TEST(MacroModifyAxis, ANamedPlotStartsFromItsOwnAxis) {
  TTempFolder folder("macro_modifyax_named");
  std::ofstream(folder.Dir() + "doc.txt") << "Y = 35000*X^2\nW = 0.0001*X\n";
  kov::Plots.Reset();
  kovtest::TMacroOutcome r = RunMacroText(
      {"OPEN doc.txt", "NEWTABLE 'Table 1' Runs=11 X Y W", "ALTERVAL 'Table 1' X FIRST=0 LAST=10",
       "SOLVETABLE 'Table 1'", "NEWPLOT TABLE=PAR1 X=X Y=Y 1..11", "NEWPLOT TABLE=PAR1 X=X Y=W 1..11"},
      folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 2);
  ASSERT_EQ(kov::Plots.CurrentPlot, 2);
  const kov::TPlotCurveRec before = kov::Plots.Plot(1)->Settings.Curves.at(0);
  // 35000 x 10^2 = 3.5E6 at the last run.
  ASSERT_GE(before.ScaleMax[kov::AxisY], 3.5E6L);
  ASSERT_GT(before.ScaleInterval[kov::AxisY], 1.0L);

  r = RunMacroText({"MODIFYAX Y PLOT=1 FORMAT=F0"}, folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  const kov::TPlotCurveRec& after = kov::Plots.Plot(1)->Settings.Curves.at(0);
  EXPECT_EQ(after.ScaleMin[kov::AxisY], before.ScaleMin[kov::AxisY]);
  EXPECT_EQ(after.ScaleMax[kov::AxisY], before.ScaleMax[kov::AxisY]);
  EXPECT_EQ(after.ScaleInterval[kov::AxisY], before.ScaleInterval[kov::AxisY]);
  EXPECT_EQ(after.LogScale[kov::AxisY], 0);
  EXPECT_EQ(after.LabelFormat[kov::AxisY], kov::LabelFixed);
  EXPECT_EQ(after.LabelDigits[kov::AxisY], 0);
  // Plot 2 is untouched; the named plot is the current one afterwards.
  EXPECT_LT(kov::Plots.Plot(2)->Settings.Curves.at(0).ScaleMax[kov::AxisY], 0.01L);
  EXPECT_EQ(kov::Plots.CurrentPlot, 1);
  kov::Plots.Reset();
}
