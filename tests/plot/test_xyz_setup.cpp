// X-Y-Z plots made from a lookup table without a window: the paraboloid
// z = x^2 + y^2 on a grid and on scattered points, drawn as colour bands,
// a 3-D surface and isometric lines; the automatic ranges of the columns,
// 2-D table data, the refusals that keep the set-up open, and the macro
// line. Grid values are checked against the surface itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "plot/Plot3D.h"
#include "plot/PlotModel.h"
#include "plot/PlotTextMeasure.h"
#include "plot/XYZSetup.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {
namespace {

// The lookup table: one column per entry of Cells, headed by its name.
void MakeLookup(const std::vector<std::string>& Names, const std::vector<std::vector<Extended>>& Cells) {
  Tables.Reset();
  auto form = std::make_unique<TTableForm>(tkLookup);
  form->TableName = "Lookup 1";
  std::unique_ptr<TTableColumn>* link = &form->Columns;
  for (size_t c = 0; c < Cells.size(); ++c) {
    auto col = std::make_unique<TTableColumn>();
    col->ColNo = static_cast<int32_t>(c + 1);
    col->Header = Names[c];
    col->Values.assign(Cells[c].size() + 2, BlankValue);
    for (size_t r = 0; r < Cells[c].size(); ++r) col->Values[r + 1] = Cells[c][r];
    *link = std::move(col);
    link = &(*link)->Next;
  }
  Tables.TableRows[tkLookup] = static_cast<int32_t>(Cells.empty() ? 0 : Cells[0].size());
  Tables.TableCols[tkLookup] = static_cast<int32_t>(Cells.size());
  Tables.TableForms[tkLookup] = std::move(form);
}

double Paraboloid(double x, double y) { return x * x + y * y; }

// x, y on the 11 x 11 grid -1, -0.8 .. 1 and z = x^2 + y^2.
void ParaboloidGrid() {
  std::vector<Extended> x, y, z;
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) {
      x.push_back(-1 + 0.2L * i);
      y.push_back(-1 + 0.2L * j);
      z.push_back(Paraboloid(static_cast<double>(x.back()), static_cast<double>(y.back())));
    }
  MakeLookup({"x", "y", "z"}, {x, y, z});
}

class XYZSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Plots.Reset();
    ContourOptions = TContourOptions();
    kov::Run.ErrorCode = 0;
    ForgetReportedMessage();
  }
  void TearDown() override {
    Plots.Reset();
    Tables.Reset();
    ContourOptions = TContourOptions();
    kov::Run.ErrorCode = 0;
  }
  // The settings of the table with its automatic ranges, as a set-up opens.
  static TContourSettings Opened(TContourType Type, int Position = 0, int Method = 1) {
    TContourSettings S = ContourDefaults(tkLookup);
    S.Type = Type;
    S.ResolutionPosition = Position;
    S.Method = Method;
    for (int axis = 1; axis <= 3; ++axis) ContourMinMax(S, axis);
    return S;
  }
  static const TPlotCurveRec& Only() {
    EXPECT_EQ(Plots.Count(), 1);
    EXPECT_EQ(Plots.Plot(1)->Settings.Curves.size(), 1u);
    return Plots.Plot(1)->Settings.Curves.front();
  }
};

TEST_F(XYZSetupTest, ResolutionPositionsGiveFiftyToAHundredIntervals) {
  const struct {
    int Position, N;
  } cases[] = {{0, 50}, {25, 62}, {50, 74}, {100, 99}, {101, 100}};
  for (const auto& c : cases) EXPECT_EQ(ContourGridResolution(c.Position), c.N) << c.Position;
}

// The set-up proposes the first three columns, all rows and the ranges:
// X and Y -1 .. 1 in five divisions, Z the data's own 0 .. 2 in tenths.
TEST_F(XYZSetupTest, OpeningProposesColumnsRowsAndRanges) {
  ParaboloidGrid();
  TContourSettings S = ContourDefaults(tkLookup);
  EXPECT_EQ(S.XIndex, 0);
  EXPECT_EQ(S.YIndex, 1);
  EXPECT_EQ(S.ZIndex, 2);
  EXPECT_EQ(S.FirstRow, 1);
  EXPECT_EQ(S.LastRow, 121);
  EXPECT_EQ(S.Title, "Plot 1");
  for (int axis = 1; axis <= 3; ++axis) ContourMinMax(S, axis);
  // X and Y in the columns' own format (fixed, 4 decimals).
  EXPECT_EQ(S.X.MinText, "-1.0000");
  EXPECT_EQ(S.X.MaxText, "1.0000");
  EXPECT_EQ(S.X.IntervalText, "0.4000");
  EXPECT_EQ(S.Y.MinText, "-1.0000");
  EXPECT_EQ(S.ZMinText, "0");
  EXPECT_EQ(S.ZMaxText, "2");
  EXPECT_EQ(S.ZIntervalText, "0.2");
}

// Colour bands over the grid with the bi-quadratic method: a paraboloid is
// a quadratic surface, so every node holds x^2 + y^2 exactly.
TEST_F(XYZSetupTest, ColorBandsHoldTheParaboloidAtEveryNode) {
  ParaboloidGrid();
  TContourSettings S = Opened(TContourType::ColorBands, 25);
  const TContourOutcome out = MakeContourPlot(S);
  ASSERT_TRUE(out.Made);
  EXPECT_EQ(out.PlotNumber, 1);
  EXPECT_EQ(out.MacroLine,
            "NEWCONTOURPLOT  TABLE=LOOK1  X=x  Y=y  Z=z  TYPE=ColorBands  LEGEND=YES  RESOLUTION=25");
  const TPlotCurveRec& c = Only();
  const int N = 62;
  EXPECT_EQ(c.CurveKind, CurveKindBands);
  ASSERT_EQ(c.PointCount, 3972);  // (N + 1)^2 + 3
  EXPECT_EQ(c.XValues[0], N);
  EXPECT_EQ(c.YValues[0], N);
  EXPECT_EQ(c.XValues[1], -1);
  EXPECT_EQ(c.XValues[2], 1);
  EXPECT_EQ(c.YValues[3], 0);
  EXPECT_EQ(c.YValues[4], 2);
  EXPECT_NEAR(static_cast<double>(c.YValues[5]), 0.2, 1e-12);
  EXPECT_EQ(c.YValues[6], 1);
  EXPECT_EQ(c.YValues[9], 3);  // the Z column
  EXPECT_EQ(c.YValues[11], -5);  // bands, not a gradient
  for (int i = 0; i <= N; i += 7)
    for (int j = 0; j <= N; j += 5) {
      const double x = -1 + 2.0 * i / N, y = -1 + 2.0 * j / N;
      EXPECT_NEAR(static_cast<double>(c.XValues[3 + static_cast<size_t>(i * (N + 1) + j)]), Paraboloid(x, y), 1e-9)
          << i << "," << j;
    }
  const TPlotSettingsRec& ps = Plots.Plot(1)->Settings;
  EXPECT_EQ(ps.ColorBandLegend, 1);
  EXPECT_GE(ps.ToolBarLeft, ps.PlotRect.Right + 100);  // past the legend's labels
  EXPECT_EQ(ContourOptions.ColorBands, 1);
  EXPECT_EQ(ContourOptions.LastTableKind, tkLookup);
  EXPECT_FALSE(Workspace.DocumentSaved);
}

// Scattered points with the radial basis function: the interpolant passes
// through every point, so a node that carries a point holds its z exactly,
// and the nodes between stay close to the paraboloid.
TEST_F(XYZSetupTest, RadialBasisThroughScatteredPointsOfTheParaboloid) {
  const int N = 50;
  std::vector<Extended> x, y, z;
  std::vector<std::pair<int, int>> nodes;
  uint32_t s = 2024;
  auto next = [&](int n) {
    s = s * 1664525u + 1013904223u;
    return static_cast<int>((s >> 8) % static_cast<uint32_t>(n));
  };
  // 80 points on distinct nodes of the grid, the corners among them.
  for (auto corner : {std::pair{0, 0}, std::pair{0, N}, std::pair{N, 0}, std::pair{N, N}}) nodes.push_back(corner);
  while (nodes.size() < 80) {
    const std::pair<int, int> n{next(N + 1), next(N + 1)};
    if (std::find(nodes.begin(), nodes.end(), n) == nodes.end()) nodes.push_back(n);
  }
  for (auto [i, j] : nodes) {
    x.push_back(-1 + 2.0L * i / N);
    y.push_back(-1 + 2.0L * j / N);
    z.push_back(Paraboloid(static_cast<double>(x.back()), static_cast<double>(y.back())));
  }
  MakeLookup({"x", "y", "z"}, {x, y, z});
  TContourSettings S = Opened(TContourType::ColorBands, 0, 0);
  ASSERT_EQ(S.X.MinText, "-1.0000");
  ASSERT_EQ(S.X.MaxText, "1.0000");
  ASSERT_TRUE(MakeContourPlot(S).Made);
  const TPlotCurveRec& c = Only();
  ASSERT_EQ(c.XValues[0], N);
  const auto node = [&](int i, int j) { return static_cast<double>(c.XValues[3 + static_cast<size_t>(i * (N + 1) + j)]); };
  for (auto [i, j] : nodes) EXPECT_NEAR(node(i, j), Paraboloid(-1 + 2.0 * i / N, -1 + 2.0 * j / N), 1e-6);
  double worst = 0;
  for (int i = 10; i <= 40; ++i)
    for (int j = 10; j <= 40; ++j)
      worst = std::max(worst, std::fabs(node(i, j) - Paraboloid(-1 + 2.0 * i / N, -1 + 2.0 * j / N)));
  EXPECT_LT(worst, 0.05);
}

// A 3-D surface: heights normalised to the Z range, the colour following
// z, the view of a new surface and the range lines of its legend.
TEST_F(XYZSetupTest, SurfaceHoldsNormalisedHeightsAndItsView) {
  ParaboloidGrid();
  TContourSettings S = Opened(TContourType::Surface, 25);
  const TContourOutcome out = MakeContourPlot(S);
  ASSERT_TRUE(out.Made);
  EXPECT_EQ(out.MacroLine, "NEWCONTOURPLOT  TABLE=LOOK1  X=x  Y=y  Z=z  TYPE=  LEGEND=YES  RESOLUTION=25");
  const TPlotCurveRec& c = Only();
  const int N = 62;
  EXPECT_EQ(c.CurveKind, CurveKind3D);
  ASSERT_EQ(c.PointCount, 3989);  // (N + 1)^2 + 20
  EXPECT_EQ(c.XValues[3], 0);
  EXPECT_EQ(c.YValues[3], 2);
  EXPECT_EQ(c.XValues[4], 1);  // legend
  EXPECT_EQ(c.XValues[5], 3);
  EXPECT_EQ(c.XValues[6], 4);
  EXPECT_EQ(c.XValues[7], 8);
  EXPECT_EQ(c.YValues[5], 1);
  EXPECT_EQ(c.XValues[8], -1);
  EXPECT_EQ(c.YValues[9], 1);
  EXPECT_EQ(c.XValues[10], 0);  // colour range: z's own
  EXPECT_EQ(c.YValues[10], 2);
  for (int i = 0; i <= N; i += 9)
    for (int j = 0; j <= N; j += 4) {
      const size_t k = 20 + static_cast<size_t>(i * (N + 1) + j);
      const double h = Paraboloid(-1 + 2.0 * i / N, -1 + 2.0 * j / N) / 2;
      EXPECT_NEAR(static_cast<double>(c.XValues[k]), h, 1e-9);
      EXPECT_EQ(c.YValues[k], c.XValues[k]);
    }
  TSurfaceGrid grid;
  EXPECT_TRUE(ReadSurfaceGrid(c.XValues, c.YValues, grid));
  const TPlotRec& p = *Plots.Plot(1);
  const TView3DState v = ReadView3D(std::span(p.Settings.View3DOptions).subspan(1),
                                    std::span(p.Settings.View3DValues).subspan(1), true);
  EXPECT_EQ(v.Resolution, 50);
  EXPECT_EQ(v.FocalLength, 100);
  EXPECT_EQ(v.ColorBar, 500);
  EXPECT_EQ(p.Settings.ColorBandLegend, 0);
  ASSERT_EQ(p.TextItems.size(), 3u);
  EXPECT_EQ(p.TextItems[0].Text, "x-axis: -1.0000 < x < 1.0000");
  EXPECT_EQ(p.TextItems[2].Text, "z-axis: 0 < z < 2");
  EXPECT_EQ(p.TextItems[2].TextRect.Left, 10);
  // 25, then a line of the plot font (18) apart.
  EXPECT_EQ(p.TextItems[2].TextRect.Top, 25 + 2 * 18);
  EXPECT_EQ(ContourOptions.ThreeD, 1);
}

// Isometric lines: one curve per level that crosses the data, numbered
// from 1, each a set of segments whose ends lie on the circle of its level,
// and one label per curve with the level.
TEST_F(XYZSetupTest, IsometricLinesFollowTheCirclesOfTheirLevels) {
  ParaboloidGrid();
  TContourSettings S = Opened(TContourType::Isometric);
  const TContourOutcome out = MakeContourPlot(S);
  ASSERT_TRUE(out.Made);
  const TPlotRec& p = *Plots.Plot(1);
  const TCurveChain& curves = p.Settings.Curves;
  // Levels 0, 0.2 .. 2: 0 touches the data at the middle node only and 2
  // at the corners, each in more than two segment ends.
  ASSERT_EQ(curves.size(), 11u);
  ASSERT_EQ(p.TextItems.size(), 2 + curves.size());  // two axis titles, a label per curve
  for (size_t k = 0; k < curves.size(); ++k) {
    const TPlotCurveRec& c = curves[k];
    EXPECT_EQ(c.CurveKind, CurveKindSegments);
    EXPECT_EQ(c.CurveNumber, static_cast<int>(k) + 1);
    ASSERT_EQ(c.PointTotal() % 2, 0);
    const double level = 0.2 * static_cast<double>(k);
    for (int q = 0; q < c.PointTotal(); ++q) {
      const double r2 = Paraboloid(static_cast<double>(c.XValues[static_cast<size_t>(q)]),
                                   static_cast<double>(c.YValues[static_cast<size_t>(q)]));
      // Linear between nodes 0.032 apart: the error in z is below h^2/2.
      EXPECT_NEAR(r2, level, 2e-3) << "level " << level;
    }
    bool read = false;
    EXPECT_NEAR(static_cast<double>(TextToValue(p.TextItems[2 + k].Text, read)), level, 1e-9);
  }
  EXPECT_EQ(p.TextItems[2].Text, "0");  // not a rounding error's 1E-20
  // The circle of level 1 reaches round: x from -1 to 1.
  const TPlotCurveRec& one = curves[5];
  const auto [lo, hi] = std::minmax_element(one.XValues.begin(), one.XValues.end());
  EXPECT_NEAR(static_cast<double>(*lo), -1, 1e-3);
  EXPECT_NEAR(static_cast<double>(*hi), 1, 1e-3);
  EXPECT_EQ(p.TextItems[0].Text, "x");
  EXPECT_EQ(p.TextItems[0].AxisTitleMark, 1);
  EXPECT_EQ(p.TextItems[1].Orientation, 1);
  EXPECT_EQ(p.TextItems[1].AxisTitleMark, 2);
}

// Each level's label lies wholly inside the plot area, clear of the frame
// (the labels of 1.8 and 2 would sit on the frame at the corners, next to
// the axis numbers); the X title starts below the row of axis numbers,
// which are at least one line of their font tall below the frame.
TEST_F(XYZSetupTest, LevelLabelsAndTheXTitleKeepClearOfFrameAndNumbers) {
  ParaboloidGrid();
  ASSERT_TRUE(MakeContourPlot(Opened(TContourType::Isometric)).Made);
  const TPlotRec& p = *Plots.Plot(1);
  const TSmallRect frame = p.Settings.PlotRect;
  const TEstimatedTextMetrics metrics;
  ASSERT_GT(p.TextItems.size(), 2u);
  const TMarkupFont numbers{p.Settings.AxisFont[AxisBottom], p.Settings.AxisSize[AxisBottom], 0, 0};
  EXPECT_EQ(p.TextItems[0].AxisTitleMark, 1);
  EXPECT_GE(p.TextItems[0].TextRect.Top, frame.Bottom + metrics.Height(numbers, "0.6"));
  for (size_t k = 2; k < p.TextItems.size(); ++k) {
    const TPlotTextRec& t = p.TextItems[k];
    SCOPED_TRACE(t.Text);
    const TTextExtent e = DrawnTextExtent(t, metrics);
    EXPECT_GT(t.TextRect.Left, frame.Left);
    EXPECT_GT(t.TextRect.Top, frame.Top);
    EXPECT_LT(t.TextRect.Left + e.Width, frame.Right);
    EXPECT_LT(t.TextRect.Top + e.Height, frame.Bottom);
  }
}

// An overlay adds isometric lines after the curves of the plot on show,
// whatever type was asked for.
TEST_F(XYZSetupTest, OverlayAddsLinesToThePlotOnShow) {
  ParaboloidGrid();
  ASSERT_TRUE(MakeContourPlot(Opened(TContourType::ColorBands)).Made);
  TContourSettings S = Opened(TContourType::ColorBands);
  S.Overlay = true;
  S.Legend = false;
  S.ZMinText = "0.5";
  S.ZMaxText = "1.5";
  S.ZIntervalText = "0.5";
  ASSERT_TRUE(MakeContourPlot(S).Made);
  ASSERT_EQ(Plots.Count(), 1);
  const TCurveChain& curves = Plots.Plot(1)->Settings.Curves;
  ASSERT_EQ(curves.size(), 4u);
  EXPECT_EQ(curves[0].CurveKind, CurveKindBands);
  for (size_t k = 1; k < 4; ++k) {
    EXPECT_EQ(curves[k].CurveKind, CurveKindSegments);
    EXPECT_EQ(curves[k].CurveNumber, static_cast<int>(k) + 1);
  }
}

// 2-D table data: the cells are z, the columns run over X and the rows
// over Y across the ranges given (1 .. columns, 1 .. rows by default).
TEST_F(XYZSetupTest, TableDataSpansTheColumnsAndRows) {
  // z = x + 10 y at column x = 1..5 and row y = 1..6.
  std::vector<std::vector<Extended>> cells(5);
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 6; ++r) cells[static_cast<size_t>(c - 1)].push_back(c + 10 * r);
  MakeLookup({"A", "B", "C", "D", "E"}, cells);
  TContourSettings S = ContourDefaults(tkLookup);
  S.TableData = true;
  S.Type = TContourType::Gradient;
  S.Method = 1;
  S.ResolutionPosition = 0;
  ContourTableDataAxes(S);
  EXPECT_EQ(S.X.MaxText, "5");
  EXPECT_EQ(S.Y.MaxText, "6");
  ContourMinMax(S, 3);
  EXPECT_EQ(S.ZMinText, "11");
  EXPECT_EQ(S.ZMaxText, "65");
  const TContourOutcome out = MakeContourPlot(S);
  ASSERT_TRUE(out.Made);
  EXPECT_EQ(out.MacroLine, "NEWCONTOURPLOT  TABLE=LOOK1  X=A  Y=B  TYPE=Gradient  LEGEND=YES  RESOLUTION=0");
  const TPlotCurveRec& c = Only();
  EXPECT_EQ(c.YValues[11], 5);
  EXPECT_EQ(c.YValues[9], -99);
  const int N = 50;
  for (int i = 0; i <= N; i += 10)
    for (int j = 0; j <= N; j += 10)
      EXPECT_NEAR(static_cast<double>(c.XValues[3 + static_cast<size_t>(i * (N + 1) + j)]),
                  (1 + 4.0 * i / N) + 10 * (1 + 5.0 * j / N), 1e-9);
  const TPlotRec& p = *Plots.Plot(1);
  ASSERT_EQ(p.TextItems.size(), 2u);
  EXPECT_EQ(p.TextItems[0].Text, "Column");
  EXPECT_EQ(p.TextItems[1].Text, "Row");
}

// Inputs OK refuses: the field is named, nothing is made, and the plots
// stay as they were.
TEST_F(XYZSetupTest, RefusedInputsMakeNoPlot) {
  ParaboloidGrid();
  const struct {
    const char* Name;
    void (*Change)(TContourSettings&);
    TContourField Field;
  } cases[] = {
      {"X maximum below minimum", [](TContourSettings& S) { S.X.MaxText = "-2"; }, TContourField::XMax},
      {"log X from -1", [](TContourSettings& S) { S.X.Log = true; }, TContourField::XMin},
      {"Y minimum unreadable", [](TContourSettings& S) { S.Y.MinText = "abc"; }, TContourField::YMin},
      {"Z maximum equal to minimum", [](TContourSettings& S) { S.ZMaxText = "0"; }, TContourField::ZMax},
      {"interval 0", [](TContourSettings& S) { S.ZIntervalText = "0"; }, TContourField::ZInterval},
      // Levels would run down from the minimum and never reach the maximum.
      {"negative interval", [](TContourSettings& S) { S.ZIntervalText = "-0.2"; }, TContourField::ZInterval},
      {"last row before first", [](TContourSettings& S) { S.LastRow = 0; }, TContourField::LastRow},
      {"one row only", [](TContourSettings& S) { S.FirstRow = S.LastRow = 5; }, TContourField::LastRow},
      {"first row past the table", [](TContourSettings& S) { S.FirstRow = 122; }, TContourField::FirstRow},
      {"no Z column", [](TContourSettings& S) { S.ZIndex = 3; }, TContourField::Columns},
  };
  for (const auto& c : cases) {
    TContourSettings S = Opened(TContourType::Isometric);
    c.Change(S);
    const TContourOutcome out = MakeContourPlot(S);
    EXPECT_FALSE(out.Made) << c.Name;
    EXPECT_EQ(out.Rejected, c.Field) << c.Name;
    EXPECT_EQ(Plots.Count(), 0) << c.Name;
  }
}

// Too many levels: isometric lines stop at 50 and name the smallest
// interval the range allows; colour bands take up to 250.
TEST_F(XYZSetupTest, LevelLimitsDependOnTheType) {
  ParaboloidGrid();
  TContourSettings S = Opened(TContourType::Isometric);
  S.ZMinText = "0";
  S.ZMaxText = "100";
  S.ZIntervalText = "1";  // 101 levels
  ForgetReportedMessage();
  TContourOutcome out = MakeContourPlot(S);
  EXPECT_EQ(out.Rejected, TContourField::ZInterval);
  EXPECT_NE(LastReportedMessage().find("the lower limit for the interval is 2.041"), std::string::npos)
      << LastReportedMessage();
  EXPECT_EQ(Plots.Count(), 0);
  S.Type = TContourType::ColorBands;
  out = MakeContourPlot(S);
  EXPECT_TRUE(out.Made);
}

// Stopping the gridding takes back what this OK added: the new plot, or
// the curve of an overlay (the plot keeps its own); the resolution chosen
// stays for the next use.
TEST_F(XYZSetupTest, AbortedGriddingLeavesThePlotsAsTheyWere) {
  ParaboloidGrid();
  TContourSettings S = Opened(TContourType::ColorBands, 0, 0);
  S.Progress = [](int) { return true; };
  TContourOutcome out = MakeContourPlot(S);
  EXPECT_FALSE(out.Made);
  EXPECT_TRUE(out.Aborted);
  EXPECT_EQ(Plots.Count(), 0);
  // The points were read: the resolution is remembered all the same.
  EXPECT_EQ(ContourOptions.Resolution, 0);
  ASSERT_TRUE(MakeContourPlot(Opened(TContourType::ColorBands)).Made);
  S.Overlay = true;
  S.Method = 1;
  out = MakeContourPlot(S);
  EXPECT_TRUE(out.Aborted);
  ASSERT_EQ(Plots.Count(), 1);
  EXPECT_EQ(Plots.Plot(1)->Settings.Curves.size(), 1u);
  EXPECT_EQ(Plots.Plot(1)->Settings.Curves[0].CurveKind, CurveKindBands);
  EXPECT_EQ(Plots.CurrentPlot, 1);
}

// A level range that misses the data makes no curve: nothing is made and
// the set-up has nothing to correct.
TEST_F(XYZSetupTest, LevelsOutsideTheDataMakeNoPlot) {
  ParaboloidGrid();
  TContourSettings S = Opened(TContourType::Isometric);
  S.ZMinText = "5";
  S.ZMaxText = "6";
  S.ZIntervalText = "0.5";
  const TContourOutcome out = MakeContourPlot(S);
  EXPECT_FALSE(out.Made);
  EXPECT_TRUE(out.NothingDrawn);
  EXPECT_EQ(out.Rejected, TContourField::None);
  EXPECT_EQ(Plots.Count(), 0);
}

// Update Contours on a plot of colour bands (levels 0 .. 2 by 0.2) with
// three isometric lines laid over it and the bands moved to the end: the
// set-up opens on the curve's own table, columns and ranges; a new interval
// of 0.5 grids the bands again in their place, keeping the colour-scale
// settings the Modify Plot dialog owns; the lines stay as they were.
// From an integral table that keeps one table per run, the curve names the
// run of the tab shown (the tab plus the first run's number, as an X-Y curve
// of the same table), not run 1; without run tabs it stays 1.
TEST_F(XYZSetupTest, AnIntegralTableCurveNamesTheRunShown) {
  for (const bool runTabs : {true, false}) {
    SCOPED_TRACE(runTabs);
    ParaboloidGrid();
    // The lookup columns become the integral table's (by variable index).
    std::unique_ptr<TTableForm> lookup = std::move(Tables.TableForms[tkLookup]);
    auto form = std::make_unique<TTableForm>(tkIntegral);
    form->Columns = std::move(lookup->Columns);
    int32_t var = 100;
    for (TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) {
      c->VarIndex = ++var;
      if (runTabs) c->RunData.assign(4, TRunData{"121", c->Values});
    }
    form->TabIndex = 2;
    form->RunTabsFirstRun = 1;
    Tables.TableRows[tkIntegral] = Tables.TableRows[tkLookup];
    Tables.TableCols[tkIntegral] = Tables.TableCols[tkLookup];
    Tables.TableForms[tkIntegral] = std::move(form);
    Plots.Reset();
    TContourSettings S = ContourDefaults(tkIntegral);
    S.Type = TContourType::ColorBands;
    S.Method = 1;
    for (int axis = 1; axis <= 3; ++axis) ContourMinMax(S, axis);
    const TContourOutcome out = MakeContourPlot(S);
    ASSERT_TRUE(out.Made);
    EXPECT_EQ(Only().TableKind, tkIntegral);
    EXPECT_EQ(Only().TabNumber, runTabs ? 3 : 1);
  }
}

TEST_F(XYZSetupTest, UpdateGridsTheBandsAgainInTheirPlace) {
  ParaboloidGrid();
  ASSERT_TRUE(MakeContourPlot(Opened(TContourType::ColorBands, 25)).Made);
  TContourSettings O = Opened(TContourType::Isometric);
  O.Overlay = true;
  O.Legend = false;
  O.ZMinText = "0.5";
  O.ZMaxText = "1.5";
  O.ZIntervalText = "0.5";
  ASSERT_TRUE(MakeContourPlot(O).Made);
  TPlotWorkingCopy W;
  ASSERT_TRUE(LoadWorkingCopy(1, W));
  TCurveChain& curves = W.Settings.Curves;
  ASSERT_EQ(curves.size(), 4u);
  std::rotate(curves.begin(), curves.begin() + 1, curves.end());
  ASSERT_EQ(curves[3].CurveKind, CurveKindBands);
  curves[3].YValues[6] = 0;   // full spectrum off
  curves[3].YValues[11] = 7;  // gradient arrows, density 7
  curves[3].YValues[13] = 80;
  const TCurveChain lines(curves.begin(), curves.begin() + 3);
  W.PlotName = "Bowl";

  TContourSettings S = ContourUpdateSettings(W, 3, false);
  EXPECT_EQ(S.Kind, tkLookup);
  EXPECT_EQ(S.UpdatePlace, 3);
  EXPECT_FALSE(S.TableData);
  EXPECT_EQ(S.XIndex, 0);
  EXPECT_EQ(S.YIndex, 1);
  EXPECT_EQ(S.ZIndex, 2);
  EXPECT_EQ(S.FirstRow, 1);
  EXPECT_EQ(S.LastRow, 121);
  EXPECT_EQ(S.Type, TContourType::Gradient);  // element 11 above 0
  EXPECT_EQ(S.Title, "Bowl");
  EXPECT_EQ(S.X.MinText, "-1");
  EXPECT_EQ(S.X.MaxText, "1");
  EXPECT_EQ(S.ZMinText, "0");
  EXPECT_EQ(S.ZMaxText, "2");
  EXPECT_EQ(S.ZIntervalText, "0.2");

  // A refused interval and a stopped gridding leave the plot as it was.
  TContourSettings bad = S;
  bad.ZIntervalText = "0";
  EXPECT_EQ(UpdateContourPlot(bad, W).Rejected, TContourField::ZInterval);
  TContourSettings stopped = S;
  stopped.Method = 0;
  stopped.Progress = [](int) { return true; };
  EXPECT_TRUE(UpdateContourPlot(stopped, W).Aborted);
  ASSERT_EQ(curves.size(), 4u);
  EXPECT_NEAR(static_cast<double>(curves[3].YValues[5]), 0.2, 1e-12);
  EXPECT_EQ(curves[3].YValues[11], 7);

  S.ZIntervalText = "0.5";
  S.Type = TContourType::ColorBands;
  const TContourOutcome out = UpdateContourPlot(S, W);
  ASSERT_TRUE(out.Made);
  EXPECT_EQ(out.MacroLine, "");  // NEWCONTOURPLOT would make another plot
  ASSERT_EQ(curves.size(), 4u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(curves[k].CurveKind, CurveKindSegments);
    EXPECT_EQ(curves[k].XValues, lines[k].XValues);
    EXPECT_EQ(curves[k].YValues, lines[k].YValues);
  }
  const TPlotCurveRec& c = curves[3];
  EXPECT_EQ(c.CurveKind, CurveKindBands);
  EXPECT_EQ(c.YValues[3], 0);
  EXPECT_EQ(c.YValues[4], 2);
  EXPECT_EQ(c.YValues[5], 0.5L);  // five levels where there were eleven
  EXPECT_EQ(c.YValues[6], 0);     // kept
  EXPECT_EQ(c.YValues[11], -7);   // colour bands now, the density kept
  EXPECT_EQ(c.YValues[13], 80);
  const int N = ContourGridResolution(S.ResolutionPosition);
  ASSERT_EQ(c.PointTotal(), (N + 1) * (N + 1) + 3);
  for (int i = 0; i <= N; i += 31)
    for (int j = 0; j <= N; j += 31) {
      const double x = -1 + 2.0 * i / N, y = -1 + 2.0 * j / N;
      EXPECT_NEAR(static_cast<double>(c.XValues[3 + static_cast<size_t>(i * (N + 1) + j)]), Paraboloid(x, y), 1e-9);
    }
  EXPECT_EQ(W.Settings.ColorBandLegend, 0);
  EXPECT_EQ(W.PlotName, "Bowl");
  EXPECT_EQ(Plots.Count(), 1);  // no new plot

  // Only a colour-band curve is updated.
  TContourSettings line = S;
  line.UpdatePlace = 0;
  EXPECT_FALSE(UpdateContourPlot(line, W).Made);
  EXPECT_EQ(curves[0].XValues, lines[0].XValues);
}

}  // namespace
}  // namespace kov
