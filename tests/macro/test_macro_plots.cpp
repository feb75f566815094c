// NEWPLOT and OVERLAYPLOT in a macro run: a plot from a solved parametric
// table, an overlay on the right axis, the document saved with its plot and
// read back, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "TestTempFolder.h"
#include "plot/PlotModel.h"
#include "plot/PlotRecords.h"
#include "plot/PlotModify.h"
#include "plot/PlotCurveGeometry.h"
#include "plot/PlotScales.h"

namespace {

using kovtest::RunMacroText;
using kovtest::TTempFolder;

TEST(MacroPlots, NewPlotAndOverlayFromASolvedTableAreSavedWithTheDocument) {
  TTempFolder folder("macro_plots");
  std::ofstream(folder.Dir() + "doc.txt") << "Y = 3*X\n";
  kov::Plots.Reset();
  kovtest::TMacroOutcome r =
      RunMacroText({"OPEN doc.txt", "NEWTABLE 'Table 1' Runs=5 X Y", "ALTERVAL 'Table 1' X FIRST=1 INC=1",
                    "SOLVETABLE 'Table 1'", "NEWPLOT TABLE=PAR1 X=X Y=Y 1..5 COLOR=RED LEGEND",
                    "OVERLAYPLOT 0 TABLE=PAR1 X=X Y=X RIGHT", "SAVE plotted.KOV"},
                   folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 1);
  const kov::TPlotRec* plot = kov::Plots.Plot(1);
  ASSERT_EQ(plot->Settings.Curves.size(), 2u);
  const kov::TPlotCurveRec& c1 = plot->Settings.Curves[0];
  ASSERT_EQ(c1.PointTotal(), 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(c1.XValues[static_cast<size_t>(k)], k + 1);
    EXPECT_EQ(c1.YValues[static_cast<size_t>(k)], 3 * (k + 1));
  }
  EXPECT_EQ(c1.Color, 2);  // RED
  // X 1..5 on steps of 1 in eighths; Y 3..15 on steps of 10 (0..20) with the
  // empty top and bottom divisions taken off: 2..16 in sevenths.
  EXPECT_EQ(c1.ScaleMin[kov::AxisX], 1);
  EXPECT_EQ(c1.ScaleMax[kov::AxisX], 5);
  EXPECT_EQ(c1.Divisions[kov::AxisX], 8);
  EXPECT_NEAR(static_cast<double>(c1.ScaleMin[kov::AxisY]), 2, 1e-12);
  EXPECT_NEAR(static_cast<double>(c1.ScaleMax[kov::AxisY]), 16, 1e-12);
  EXPECT_EQ(c1.Divisions[kov::AxisY], 7);
  const kov::TPlotCurveRec& c2 = plot->Settings.Curves[1];
  EXPECT_EQ(c2.YSide, 2);
  EXPECT_EQ(c2.Color, 1);  // the template's blue
  EXPECT_EQ(c2.ScaleMin[kov::AxisY], 1);  // no right axis yet: its own scale
  EXPECT_EQ(c2.ScaleMax[kov::AxisY], 5);
  EXPECT_EQ(c2.ScaleMax[kov::AxisX], 5);  // the plot's X axis
  // The legend item of curve 1, and the titles (X, Y, right Y).
  int legends = 0, titles = 0;
  for (const kov::TPlotTextRec& t : plot->TextItems) {
    if (t.LegendCurve == 1 && t.Text == "Y") ++legends;
    if (t.AxisTitleMark >= 1) ++titles;
  }
  EXPECT_EQ(legends, 1);
  EXPECT_EQ(titles, 3);
  ASSERT_GE(r.Log.size(), 2u);
  // The log records what ran: the range once, the legend too.
  EXPECT_EQ(r.Log[r.Log.size() - 3], "NEWXYPlot   TABLE=PAR1  X=X  Y=Y 1..5  1..5  COLOR=RED");
  EXPECT_EQ(r.Log[r.Log.size() - 2].rfind("OVERLAYXYPlot 1 ", 0), 0u) << r.Log[r.Log.size() - 2];
  ASSERT_TRUE(std::filesystem::exists(folder / "plotted.KOV"));

  // The saved document brings its plot back.
  kov::Plots.Reset();
  r = RunMacroText({"OPEN plotted.KOV"}, folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 1);
  ASSERT_EQ(kov::Plots.Plot(1)->Settings.Curves.size(), 2u);
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.Curves[0].YValues.at(4), 15);
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.Curves[1].YSide, 2);
  kov::Plots.Reset();
}

// The right axis of an overlay is marked over the whole frame: a left axis
// of thousandths (0.001 .. 0.005) must not lend its interval to a right axis
// of 1050 .. 1250, whose ticks would then stop after a few units.
TEST(MacroPlots, AnOverlayOnTheRightAxisIsMarkedOverTheWholeFrame) {
  TTempFolder folder("macro_plot_right_axis");
  std::ofstream(folder.Dir() + "doc.txt") << "Y = X/1000\nW = 1000 + 50*X\n";
  kov::Plots.Reset();
  kovtest::TMacroOutcome r = RunMacroText(
      {"OPEN doc.txt", "NEWTABLE 'Table 1' Runs=5 X Y W", "ALTERVAL 'Table 1' X FIRST=1 INC=1",
       "SOLVETABLE 'Table 1'", "NEWPLOT TABLE=PAR1 X=X Y=Y", "OVERLAYPLOT 0 TABLE=PAR1 X=X Y=W RIGHT"},
      folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 1);
  const kov::TPlotSettingsRec& s = kov::Plots.Plot(1)->Settings;
  ASSERT_EQ(s.Curves.size(), 2u);
  const kov::TPlotCurveRec& right = s.Curves[1];
  ASSERT_EQ(right.YSide, 2);
  EXPECT_LE(right.ScaleMin[kov::AxisY], 1050);
  EXPECT_GE(right.ScaleMax[kov::AxisY], 1250);
  kov::TAxisScale scale = kov::CurveScale(right, kov::AxisY);
  const kov::TPlotFrame frame = kov::FrameOfSettings(s);
  const std::vector<kov::TTick> ticks = kov::AxisTicks(scale, kov::YAxisPixels(frame, false));
  ASSERT_GE(ticks.size(), 3u);
  EXPECT_LE(ticks.size(), 30u);
  // From the bottom of the frame to its top.
  EXPECT_GE(ticks.front().Pixel, frame.Bottom - 1);
  EXPECT_LE(ticks.back().Pixel, frame.Top + 1);
  kov::Plots.Reset();
}

// The axis titles carry the columns' units in brackets; units that name a
// string variable show its text, and "-" stays "-".
TEST(MacroPlots, AxisTitlesShowTheTextOfAUnitsStringVariable) {
  TTempFolder folder("macro_plot_units");
  std::ofstream(folder.Dir() + "doc.txt") << "U$ = 'kPa'\nY = 3*X\n";
  kov::Plots.Reset();
  const kovtest::TMacroOutcome r =
      RunMacroText({"OPEN doc.txt", "VARINFO X UNITS U$", "VARINFO Y UNITS -", "NEWTABLE 'Table 1' Runs=3 X Y",
                    "ALTERVAL 'Table 1' X FIRST=1 INC=1", "SOLVETABLE 'Table 1'", "NEWPLOT TABLE=PAR1 X=X Y=Y"},
                   folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 1);
  const std::vector<kov::TPlotTextRec>& titles = kov::Plots.Plot(1)->TextItems;
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0].Text, "X  \\[kPa]");
  EXPECT_EQ(titles[1].Text, "Y  [-]");
  kov::Plots.Reset();
}

TEST(MacroPlots, RefusalsOfThePlotCommands) {
  TTempFolder folder("macro_plot_refusals");
  std::ofstream(folder.Dir() + "doc.txt") << "Y = 3*X\n";
  kov::Plots.Reset();
  // No plot 9.
  kovtest::TMacroOutcome r = RunMacroText({"OPEN doc.txt", "OVERLAYPLOT 9 X=X Y=Y"}, folder);
  EXPECT_EQ(r.ErrorText, "Plot Window 9 does not currently exist.");
  // No parametric table: its columns are not there (372).
  r = RunMacroText({"OPEN doc.txt", "NEWPLOT X=X Y=Y"}, folder);
  EXPECT_EQ(r.Error, 372);
  EXPECT_EQ(kov::Plots.Count(), 0);
  // A table named that does not exist: error 373 names the kind.
  struct TMissing {
    const char* line;
    const char* text;
  } const missing[] = {
      {"NEWPLOT TABLE=PAR1 X=X Y=Y", "Can not plot because Parametric table does not exist."},
      {"NEWPLOT TABLE=LOOK1 X=A Y=B", "Can not plot because Lookup table does not exist."},
      {"OVERLAYPLOT 0 TABLE=LOOK1 X=A Y=B", "Can not plot because Lookup table does not exist."},
      {"NEWCONTOURPLOT TABLE=LOOK1 X=A Y=B", "Can not plot because Lookup table does not exist."},
  };
  for (const TMissing& m : missing) {
    SCOPED_TRACE(m.line);
    // The overlay needs a plot with a curve to go on: an unsolved table's
    // empty rows make none.
    if (std::string(m.line).rfind("OVERLAY", 0) == 0)
      r = RunMacroText({"OPEN doc.txt", "NEWTABLE 'Table 1' Runs=3 X Y", "ALTERVAL 'Table 1' X FIRST=1 INC=1",
                        "SOLVETABLE 'Table 1'", "NEWPLOT TABLE=PAR1 X=X Y=Y", m.line},
                       folder);
    else
      r = RunMacroText({"OPEN doc.txt", m.line}, folder);
    EXPECT_EQ(r.Error, 373);
    EXPECT_EQ(r.ErrorText, m.text);
    EXPECT_LE(kov::Plots.Count(), 1);
    kov::Plots.Reset();
  }
  // A column the table does not hold: nothing drawn, and the first error
  // ends the run (372), as it does for a contour plot.
  for (const char* line : {"NEWPLOT TABLE=PAR1 X=X Y=Q", "NEWCONTOURPLOT TABLE=PAR1 X=X Y=Q"}) {
    SCOPED_TRACE(line);
    r = RunMacroText({"OPEN doc.txt", "NEWTABLE 'Table 1' Runs=3 X Y", line, "Z = 1"}, folder);
    EXPECT_EQ(r.Error, 372);
    EXPECT_EQ(r.ErrorText, "Q is not in the Parametric table.");
    EXPECT_EQ(kov::Plots.Count(), 0);
    EXPECT_NE(kovtest::MainValue("Z"), 1);
  }
  // An unknown table word stops the run with 371.
  r = RunMacroText({"OPEN doc.txt", "NEWTABLE 'Table 1' Runs=3 X Y", "NEWPLOT TABLE=FOO X=X Y=Y", "Z = 1"}, folder);
  EXPECT_EQ(kov::Plots.Count(), 0);
  EXPECT_EQ(r.Error, 371);
  EXPECT_EQ(r.ErrorText, "Unrecognized plot option: NEWPLOT TABLE=FOO X=X Y=Y.");
  EXPECT_NE(kovtest::MainValue("Z"), 1);
  kov::Plots.Reset();
}

// A row range that holds no point (its last row before its first, or rows
// whose cells are all empty): message 425, and no plot is left behind, not
// even empty axes; a plot made before stays as it was, and an overlay that
// draws nothing leaves its plot with the curves it had.
TEST(MacroPlots, ANewPlotWithoutPointsLeavesNoPlotBehind) {
  TTempFolder folder("macro_plot_no_points");
  std::ofstream(folder.Dir() + "doc.txt") << "Y = 3*X\n";
  const std::vector<std::string> table = {"OPEN doc.txt", "NEWTABLE 'Table 1' Runs=5 X Y",
                                          "ALTERVAL 'Table 1' X FIRST=1 INC=1", "SOLVETABLE 'Table 1'"};
  struct TCase {
    std::vector<std::string> lines;
    int plots;
    size_t curvesOfPlot1;
  } const cases[] = {
      {{"NEWPLOT TABLE=PAR1 X=X Y=Y 5..1"}, 0, 0},
      {{"NEWPLOT TABLE=PAR1 X=X Y=Y 1..5", "NEWPLOT TABLE=PAR1 X=X Y=Y 5..1"}, 1, 1},
      {{"NEWPLOT TABLE=PAR1 X=X Y=Y 1..5", "OVERLAYPLOT 1 TABLE=PAR1 X=X Y=Y 5..1"}, 1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.lines.back());
    kov::Plots.Reset();
    std::vector<std::string> lines = table;
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    const kovtest::TMacroOutcome r = RunMacroText(lines, folder);
    EXPECT_EQ(kov::Plots.Count(), c.plots);
    if (c.plots > 0) {
      ASSERT_NE(kov::Plots.Plot(1), nullptr);
      EXPECT_EQ(kov::Plots.Plot(1)->Settings.Curves.size(), c.curvesOfPlot1);
      EXPECT_EQ(kov::Plots.Plot(1)->Settings.Curves.front().PointTotal(), 5);
    }
    EXPECT_EQ(kov::Plots.Plot(c.plots + 1), nullptr);
  }
  kov::Plots.Reset();
}

// z = x^2 + y^2 over a 6 x 6 grid of runs, x and y from -1 to 1 in steps
// of 0.4: colour bands in batch, saved with the document and read back; the
// radial basis passes through the runs, which fall on nodes of the 50 x 50
// grid (every tenth node).
TEST(MacroPlots, NewContourPlotMakesColourBandsThatAreSavedWithTheDocument) {
  TTempFolder folder("macro_contour");
  std::ofstream(folder.Dir() + "grid.txt")
      << "x = -1 + 0.4*trunc(N/6)\ny = -1 + 0.4*(N - 6*trunc(N/6))\nz = x^2 + y^2\n";
  kov::Plots.Reset();
  kovtest::TMacroOutcome r = RunMacroText(
      {"OPEN grid.txt", "NEWTABLE 'Table 1' Runs=36 N x y z", "ALTERVAL 'Table 1' N FIRST=0 INC=1",
       "SOLVETABLE 'Table 1'", "NEWCONTOURPLOT TABLE=PAR1 X=x Y=y Z=z TYPE=ColorBands LEGEND=NO RESOLUTION=0",
       "SAVE contour.KOV"},
      folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 1);
  const auto check = [](const kov::TPlotRec& plot) {
    ASSERT_EQ(plot.Settings.Curves.size(), 1u);
    const kov::TPlotCurveRec& c = plot.Settings.Curves[0];
    EXPECT_EQ(c.CurveKind, kov::CurveKindBands);
    ASSERT_EQ(c.PointTotal(), 51 * 51 + 3);
    EXPECT_EQ(c.XValues[0], 50);
    EXPECT_EQ(c.YValues[11], -5);
    for (int i = 0; i <= 50; i += 10)
      for (int j = 0; j <= 50; j += 10) {
        const double x = -1 + 0.04 * i, y = -1 + 0.04 * j;
        EXPECT_NEAR(static_cast<double>(c.XValues[3 + static_cast<size_t>(i * 51 + j)]), x * x + y * y, 1e-6);
      }
  };
  check(*kov::Plots.Plot(1));
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.ColorBandLegend, 0);
  ASSERT_FALSE(r.Log.empty());
  EXPECT_EQ(r.Log[r.Log.size() - 2], "NEWCONTOURPLOT   TABLE=PAR1  X=X  Y=Y  Z=Z");
  kov::Plots.Reset();
  r = RunMacroText({"OPEN contour.KOV"}, folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 1);
  check(*kov::Plots.Plot(1));

  // Without Z the cells of the table are z; a later statement that names Z
  // takes three columns again. The line the set-up records for a 3-D plot
  // (nothing after TYPE=) makes a 3-D plot again.
  r = RunMacroText({"OPEN contour.KOV", "NEWCONTOURPLOT TABLE=PAR1 X=x Y=y TYPE=COLORBANDS RESOLUTION=0",
                    "NEWCONTOURPLOT  TABLE=PAR1  X=x  Y=y  Z=z  TYPE=  LEGEND=NO  RESOLUTION=0"},
                   folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 3);
  EXPECT_EQ(kov::Plots.Plot(2)->Settings.Curves.at(0).YValues.at(9), -99);
  const kov::TPlotCurveRec& surface = kov::Plots.Plot(3)->Settings.Curves.at(0);
  EXPECT_EQ(surface.CurveKind, kov::CurveKind3D);
  EXPECT_EQ(surface.ZName, "z");
  EXPECT_NE(surface.ZColumn, -99);

  // A kind of plot that does not exist stops the run with 371; nothing is drawn.
  r = RunMacroText({"OPEN contour.KOV", "NEWCONTOURPLOT TABLE=PAR1 X=x Y=y Z=z TYPE=IsometricLines", "w = 1"},
                   folder);
  EXPECT_EQ(r.Error, 371);
  EXPECT_EQ(r.ErrorText, "Unrecognized plot option: TYPE=ISOMETRICLINES.");
  EXPECT_EQ(kov::Plots.Count(), 1);

  // Without a Y column the run stops with 695.
  r = RunMacroText({"OPEN contour.KOV", "NEWCONTOURPLOT TABLE=PAR1 X=x Z=z"}, folder);
  EXPECT_EQ(r.Error, 695);
  EXPECT_EQ(r.ErrorText.rfind("NEWCONTOURPLOT needs both an X and a Y column", 0), 0u) << r.ErrorText;
  EXPECT_EQ(kov::Plots.Count(), 1);
}

// A 3 x 3 lookup table: its cells as 2-D table data are 9 points, fewer
// than the 20 a contour plot needs (433); with a Z column of one value in
// every row the plot has no range of levels (1211). Neither makes a plot,
// and both stop the run with their message.
TEST(MacroPlots, AContourPlotThatCannotBeMadeStopsTheRunWithItsReason) {
  TTempFolder folder("macro_contour_refused");
  kov::Plots.Reset();
  std::vector<std::string> table = {"NEWLOOK 'L' ROWS 3 COLS 3"};
  for (int row = 1; row <= 3; ++row) {
    const std::string r = std::to_string(row);
    table.push_back("LOOKUP['L'," + r + ",1]=" + r);
    table.push_back("LOOKUP['L'," + r + ",2]=" + std::to_string(row * row));
    table.push_back("LOOKUP['L'," + r + ",3]=4");
  }
  struct TCase {
    const char* line;
    int error;
    const char* text;
  } const cases[] = {
      {"NEWCONTOURPLOT TABLE=LOOK1 X=COLUMN1 Y=COLUMN2 TYPE=GRADIENT", 433,
       "There is not enough data to prepare the contour plot."},
      {"NEWCONTOURPLOT TABLE=LOOK1 X=COLUMN1 Y=COLUMN2 Z=COLUMN3 TYPE=GRADIENT", 1211,
       "Column3 holds the one value 4 in every row of the plot: an X-Y-Z plot needs a range of values on each "
       "axis, and the statement made no plot."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> lines = table;
    lines.push_back(c.line);
    lines.push_back("Z = 1");
    const kovtest::TMacroOutcome r = RunMacroText(lines, folder);
    EXPECT_EQ(r.Error, c.error);
    EXPECT_EQ(r.ErrorText, c.text);
    EXPECT_EQ(kov::Plots.Count(), 0);
    EXPECT_NE(kovtest::MainValue("Z"), 1);
  }
  kov::Plots.Reset();
}

// NEWPLOT of rows 3 to 6 scales its axes to those rows: P runs from 100 by
// 10 in ten runs, so rows 3..6 hold P = 120..150 and V = P/10 = 12..15;
// both axes are whole steps of 10 and 1 from the first value to the last
// (the whole table would give 100..190 and 10..19).
TEST(MacroPlots, ARowRangeScalesTheAxesOverItsRowsOnly) {
  TTempFolder folder("macro_plot_rows");
  std::ofstream(folder.Dir() + "doc.txt") << "V = P/10\n";
  kov::Plots.Reset();
  const kovtest::TMacroOutcome r =
      RunMacroText({"OPEN doc.txt", "NEWTABLE 'Table 1' Runs=10 P V", "ALTERVAL 'Table 1' P FIRST=100 INC=10",
                    "SOLVETABLE 'Table 1'", "NEWPLOT TABLE=PAR1 X=P Y=V 3..6",
                    "OVERLAYPLOT 0 TABLE=PAR1 X=P Y=P 1..2 RIGHT"},
                   folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 1);
  const kov::TCurveChain& curves = kov::Plots.Plot(1)->Settings.Curves;
  ASSERT_EQ(curves.size(), 2u);
  const kov::TPlotCurveRec& c = curves[0];
  ASSERT_EQ(c.PointTotal(), 4);
  EXPECT_EQ(c.XValues.front(), 120);
  EXPECT_EQ(c.XValues.back(), 150);
  EXPECT_EQ(c.ScaleMin[kov::AxisX], 120);
  EXPECT_EQ(c.ScaleMax[kov::AxisX], 150);
  EXPECT_NEAR(static_cast<double>(c.ScaleMin[kov::AxisY]), 12, 1e-12);
  EXPECT_NEAR(static_cast<double>(c.ScaleMax[kov::AxisY]), 15, 1e-12);
  // The overlay on a new right axis: rows 1..2, P = 100..110, on its own
  // scale; its X axis is the plot's.
  const kov::TPlotCurveRec& right = curves[1];
  EXPECT_EQ(right.ScaleMin[kov::AxisY], 100);
  EXPECT_EQ(right.ScaleMax[kov::AxisY], 110);
  EXPECT_EQ(right.ScaleMin[kov::AxisX], 120);
  EXPECT_EQ(right.ScaleMax[kov::AxisX], 150);
  kov::Plots.Reset();
}

TEST(MacroPlots, ModifyPlotSizesAPlotAndSetsItsGridColourInTheSavedDocument) {
  TTempFolder folder("macro_modify_plot");
  std::ofstream(folder.Dir() + "doc.txt") << "Y = 3*X\n";
  kov::Plots.Reset();
  kovtest::TMacroOutcome r = RunMacroText(
      {"OPEN doc.txt", "NEWTABLE 'Table 1' Runs=5 X Y", "ALTERVAL 'Table 1' X FIRST=1 INC=1", "SOLVETABLE 'Table 1'",
       "NEWPLOT TABLE=PAR1 X=X Y=Y", "NEWPLOT TABLE=PAR1 X=Y Y=X", "MODIFYPLOT 1 WIDTH=6 in HEIGHT=4 in GRIDCOLOR=NAVY",
       "MODIFYPLOT 2 WIDTH=15 cm HEIGHT=10 cm GRIDCOLOR WHITE", "MODIFYPLOT 9 WIDTH=1 in", "MODIFYPLOT 1 WIDTH=abc in",
       "MODIFYPLOT 2 WIDTH=0.2 in", "SAVE sized.KOV"},
      folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 2);
  const int grid2 = kov::Plots.Plot(2)->Settings.GridColor;
  auto reported = [&r](const std::string& text) {
    for (const std::string& line : r.Log)
      if (line == text) return true;
    return false;
  };
  EXPECT_TRUE(reported("Error: PLOT 9 is not defined"));
  EXPECT_TRUE(reported("Error: Unrecognized Width ABC"));
  EXPECT_TRUE(reported("Error: Unrecognized Width 0.2"));  // too small to draw in: kept
  kov::Plots.Reset();
  r = RunMacroText({"OPEN sized.KOV"}, folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 2);
  // 6 by 4 inches, and 15 by 10 cm (5.906 by 3.937 in), at the plot's
  // pixels per inch.
  const kov::TPlotSettingsRec& s1 = kov::Plots.Plot(1)->Settings;
  const int ppi = kov::PlotPixelsPerInch(s1, true);
  EXPECT_EQ(s1.PlotRect.Right - s1.PlotRect.Left, 6 * ppi);
  EXPECT_EQ(s1.PlotRect.Bottom - s1.PlotRect.Top, 4 * kov::PlotPixelsPerInch(s1, false));
  EXPECT_EQ(s1.GridColor, 12);  // NAVY
  const kov::TPlotSettingsRec& s2 = kov::Plots.Plot(2)->Settings;
  EXPECT_EQ(s2.PlotRect.Right - s2.PlotRect.Left, static_cast<int>(std::lround(15 / 2.54 * ppi)));
  EXPECT_EQ(s2.GridColor, grid2);  // WHITE is not a grid colour
  EXPECT_NE(s2.GridColor, 16);
  kov::Plots.Reset();
}

// y = 5 in every run: the plot of a flat column has a Y axis padded round
// 5 (a tenth either side, rounded out to no more than a fifth), the line
// across it well inside the frame; a column of zeros gets -1 .. 1.
TEST(MacroPlots, AFlatColumnIsDrawnOnAPaddedAxis) {
  struct Case {
    const char* what;
    const char* equation;
    double value, lowest, highest;
  } const cases[] = {
      {"five", "Y = 5\n", 5, 4, 6},
      {"zero", "Y = 0*X\n", 0, -1, 1},
      {"minus 2000", "Y = -2000\n", -2000, -2400, -1600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder("macro_plot_flat");
    std::ofstream(folder.Dir() + "doc.txt") << c.equation;
    kov::Plots.Reset();
    std::vector<std::string> lines{"OPEN doc.txt", "NEWTABLE 'Table 1' Runs=5 X Y", "ALTERVAL 'Table 1' X FIRST=1 LAST=5",
                                   "SOLVETABLE 'Table 1'", "NEWPLOT TABLE=PAR1 X=X Y=Y 1..5"};
    lines.push_back("Z = 1");
    const kovtest::TMacroOutcome r = RunMacroText(lines, folder);
    ASSERT_EQ(r.Error, 0) << r.ErrorText;
    EXPECT_EQ(kovtest::MainValue("Z"), 1);
    ASSERT_EQ(kov::Plots.Count(), 1);
    const kov::TPlotCurveRec& curve = kov::Plots.Plot(1)->Settings.Curves.at(0);
    const double lo = static_cast<double>(curve.ScaleMin[kov::AxisY]);
    const double hi = static_cast<double>(curve.ScaleMax[kov::AxisY]);
    EXPECT_GE(lo, c.lowest);
    EXPECT_LE(hi, c.highest);
    EXPECT_LT(lo, c.value);
    EXPECT_GT(hi, c.value);
    EXPECT_GT(curve.ScaleInterval[kov::AxisY], 0);
    // The line runs level across the frame, at least a fifth of its height
    // from the top and the bottom edge.
    const kov::TCurveMapping m = kov::CurveMapping(curve, kov::Plots.Plot(1)->Settings);
    const std::vector<kov::TIntPoint> line = kov::CurveLinePixels(curve, m);
    ASSERT_EQ(line.size(), 5u);
    const kov::TSmallRect& frame = kov::Plots.Plot(1)->Settings.PlotRect;
    const int fifth = (frame.Bottom - frame.Top) / 5;
    for (const kov::TIntPoint& p : line) {
      EXPECT_EQ(p.Y, line.front().Y);
      EXPECT_GE(p.Y, frame.Top + fifth);
      EXPECT_LE(p.Y, frame.Bottom - fifth);
    }
  }
  kov::Plots.Reset();
}

}  // namespace
