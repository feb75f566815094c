#include <gtest/gtest.h>

#include <memory>

#include "core/WorkspaceState.h"
#include "plot/PlotAutoUpdate.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {
namespace {

TEST(PlotNiceScale, WorkedExamples) {
  struct Case { bool Log; Extended Min, Max, WantMin, WantMax; int Intervals; };
  const Case cases[] = {
      {false, 0, 3, 0, 3, 6},
      {false, 0.13L, 0.87L, 0.1L, 0.9L, 8},
      {false, 0, 100, 0, 100, 5},
      {false, 5, 5, 4.5L, 5.5L, 5},   // all values equal
      {false, 0, 0, -1, 1, 5},
      {true, 3, 700, 1, 1000, 5},
      {true, 0.02L, 0.5L, 0.01L, 1, 5},
  };
  for (const Case& c : cases) {
    Extended min = c.Min, max = c.Max;
    int16_t n = 0;
    NiceScale(c.Log, min, max, n);
    EXPECT_NEAR(static_cast<double>(min), static_cast<double>(c.WantMin), 1e-12) << static_cast<double>(c.Min);
    EXPECT_NEAR(static_cast<double>(max), static_cast<double>(c.WantMax), 1e-12) << static_cast<double>(c.Max);
    EXPECT_EQ(n, c.Intervals) << static_cast<double>(c.Min) << ".." << static_cast<double>(c.Max);
  }
}

TEST(PlotIntegral, SimpsonOverEqualSpacingTrapezoidsOtherwise) {
  TPlotCurveRec c;
  c.SetPoints({0, 1, 2}, {0, 1, 2});
  EXPECT_NEAR(static_cast<double>(CurveIntegral(c)), 2.0, 1e-15);
  c.SetPoints({0, 1, 3}, {0, 1, 3});
  EXPECT_NEAR(static_cast<double>(CurveIntegral(c)), 0.5 + 4.0, 1e-15);
  // y = x^3 over 0..3 in three equal steps: the three-eighths rule is exact.
  c.SetPoints({0, 1, 2, 3}, {0, 1, 8, 27});
  EXPECT_NEAR(static_cast<double>(CurveIntegral(c)), 81.0 / 4, 1e-12);
  // y = x^2 over 0..4 in four steps: Simpson twice, exact.
  c.SetPoints({0, 1, 2, 3, 4}, {0, 1, 4, 9, 16});
  EXPECT_NEAR(static_cast<double>(CurveIntegral(c)), 64.0 / 3, 1e-12);
  c.SetPoints({1}, {1});
  EXPECT_EQ(CurveIntegral(c), 0);
}

// An arrays table with columns "x" and "y" (headers) of the given rows.
class PlotHotWireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tables.Reset();
    Workspace.LoadingDocument = false;
    Tables.TableForms[tkArrays] = std::make_unique<TTableForm>(tkArrays);
  }
  void TearDown() override { Tables.Reset(); }

  void SetColumns(const std::vector<Extended>& x, const std::vector<Extended>& y) {
    TTableForm& f = *Tables.TableForms[tkArrays];
    auto column = [](const std::string& name, const std::vector<Extended>& v) {
      auto c = std::make_unique<TTableColumn>();
      c->Header = name + "\r[m]";
      c->Values.assign(v.size() + 3, BlankValue);
      for (size_t i = 0; i < v.size(); ++i) c->Values[i + 1] = v[i];
      return c;
    };
    f.Columns = column("x", x);
    f.Columns->Next = column("y", y);
    Tables.TableRows[tkArrays] = static_cast<int32_t>(x.size());
  }
  static TPlotCurveRec ArraysCurve(int first, int last) {
    TPlotCurveRec c;
    c.TableKind = TableKindArrays;
    c.AxisName = {"", "x", "y"};
    c.FirstRow = static_cast<int16_t>(first);
    c.LastRow = static_cast<int16_t>(last);
    c.CurveNumber = 1;
    c.ScaleMin = {0, 0, 0};
    c.ScaleMax = {0, 1, 1};
    return c;
  }
};

TEST_F(PlotHotWireTest, UpdatedCurvesReadTheirRowsAndAutomaticAxesRescale) {
  SetColumns({0, 1, 2, 3, 4}, {10, BlankValue, 30, 40, 50});
  TPlotWorkingCopy w;
  TPlotCurveRec c = ArraysCurve(1, 4);
  c.SetPoints({9, 9, 9}, {9, 9, 9});  // rows 1, 3, 4 (row 2 is blank)
  c.HotWire = 1;
  w.Settings.Curves.push_back(c);
  w.Settings.AutoScale[AxisBottom] = 1;
  Workspace.DocumentSaved = true;
  EXPECT_TRUE(CheckHotWire(w));
  const TPlotCurveRec& b = w.Settings.Curves[0];
  EXPECT_EQ(b.XValues, (std::vector<Extended>{0, 2, 3}));
  EXPECT_EQ(b.YValues, (std::vector<Extended>{10, 30, 40}));
  // X 0..3 rescaled: 0 to 3 in 6 intervals; Y not automatic.
  EXPECT_EQ(b.ScaleMin[AxisX], 0);
  EXPECT_EQ(b.ScaleMax[AxisX], 3);
  EXPECT_EQ(b.Divisions[AxisX], 6);
  EXPECT_EQ(b.LabelFormat[AxisX], LabelAutomatic);
  EXPECT_EQ(b.ScaleInterval[AxisX], 0.5L);
  EXPECT_EQ(b.ScaleMax[AxisY], 1);
  EXPECT_FALSE(Workspace.DocumentSaved);
  // Printing leaves the curves alone.
  Tables.TableForms[tkArrays]->Columns->Values[1] = 7;
  EXPECT_FALSE(CheckHotWire(w, true));
  EXPECT_EQ(w.Settings.Curves[0].XValues[0], 0);
}

// A string X column's points are the places of their rows in the range
// (1 for the range's first row), as the curve was built: an update over
// rows 3..5 keeps them at 1, 2, 3.
TEST_F(PlotHotWireTest, AStringColumnKeepsThePlacesOfItsRowsInTheRange) {
  SetColumns({11, 12, 13, 14, 15}, {10, 20, 30, 40, 50});
  Tables.TableForms[tkArrays]->Columns->IsString = 1;
  TPlotWorkingCopy w;
  TPlotCurveRec c = ArraysCurve(3, 5);
  c.LabelFormat[AxisX] = LabelStrings;
  c.SetPoints({1, 2, 3}, {9, 9, 9});
  c.HotWire = 1;
  w.Settings.Curves.push_back(c);
  EXPECT_TRUE(CheckHotWire(w));
  EXPECT_EQ(w.Settings.Curves[0].XValues, (std::vector<Extended>{1, 2, 3}));
  EXPECT_EQ(w.Settings.Curves[0].YValues, (std::vector<Extended>{30, 40, 50}));
}

TEST_F(PlotHotWireTest, ACurveNotUpdatedStillWidensTheAutomaticScale) {
  SetColumns({1, 2, 3}, {5, 6, 7});
  TPlotWorkingCopy w;
  TPlotCurveRec c = ArraysCurve(1, 3);
  c.SetPoints({0.13L, 0.5L, 0.87L}, {5, 6, 7});  // stored, not the table's
  w.Settings.Curves.push_back(c);
  w.Settings.AutoScale[AxisBottom] = 1;
  EXPECT_TRUE(CheckHotWire(w));
  const TPlotCurveRec& b = w.Settings.Curves[0];
  EXPECT_EQ(b.XValues[0], 0.13L);  // not read
  EXPECT_NEAR(static_cast<double>(b.ScaleMin[AxisX]), 0.1, 1e-15);
  EXPECT_NEAR(static_cast<double>(b.ScaleMax[AxisX]), 0.9, 1e-15);
  EXPECT_EQ(b.Divisions[AxisX], 8);
}

TEST_F(PlotHotWireTest, AllRowsRebuildsFromEveryFilledRowAndKeepsTheScale) {
  SetColumns({1, 2, 3, 4, 5}, {1, 4, BlankValue, 16, 25});
  TPlotWorkingCopy w;
  TPlotCurveRec c = ArraysCurve(1, 2);
  c.SetPoints({1, 2}, {1, 4});
  c.HotWire = 1;
  c.AllRows = 1;
  w.Settings.Curves.push_back(c);
  w.Settings.AutoScale[AxisLeft] = 1;
  EXPECT_TRUE(CheckHotWire(w));
  const TPlotCurveRec& b = w.Settings.Curves[0];
  EXPECT_EQ(b.XValues, (std::vector<Extended>{1, 2, 4, 5}));
  EXPECT_EQ(b.YValues, (std::vector<Extended>{1, 4, 16, 25}));
  EXPECT_EQ(b.LastRow, 4);
  EXPECT_EQ(b.ScaleMax[AxisY], 1);  // a rebuilt curve is not rescaled in this pass
  // The table shrinks below a curve's rows (AllRows clear): left as it is.
  SetColumns({1, 2}, {3, 4});
  w.Settings.Curves[0].AllRows = 0;
  EXPECT_FALSE(CheckHotWire(w) && w.Settings.Curves[0].XValues.size() != 4);
  EXPECT_EQ(w.Settings.Curves[0].XValues.size(), 4u);
}

TEST_F(PlotHotWireTest, PinnedTextsFollowTheirPointAndIntegralsAreRewritten) {
  SetColumns({0, 1, 2}, {0, 1, 2});
  TPlotWorkingCopy w;
  w.FrameLeft = 100;
  w.FrameRight = 600;
  w.FrameTop = 50;
  w.FrameBottom = 450;
  TPlotCurveRec c = ArraysCurve(1, 3);
  c.SetPoints({0, 1, 2}, {0, 1, 2});
  c.ScaleMax = {0, 2, 2};
  w.Settings.Curves.push_back(c);
  TPlotTextRec pinned;
  pinned.PointNumber = 2;
  pinned.LegendCurve = -1;
  pinned.PointOffsetX = 4;
  TPlotTextRec area;
  area.VariableIndex = -1;
  area.Text = "Area = 12.5";
  TPlotTextRec plain;
  plain.VariableIndex = -1;
  plain.Text = "no equals";
  w.TextItems = {pinned, area, plain};
  EXPECT_TRUE(CheckHotWire(w));
  // Point (1, 1): x = 100 + 250 + 6 + 4, y = 450 - 200 - 10.
  EXPECT_EQ(w.TextItems[0].TextRect, (TSmallRect{360, 240, 999, 999}));
  EXPECT_EQ(w.TextItems[1].Text, "Area = 2");
  EXPECT_EQ(w.TextItems[2].Text, "no equals");
  EXPECT_FALSE(CheckHotWire(w));  // nothing moves the second time
  // With the X axis drawn reversed the curve's point (1, 1) lies at the same
  // place, and so does its text; at x = 2 the point is at the left edge.
  w.Settings.AxisReversed[AxisBottom] = 1;
  w.TextItems[0].PointNumber = 3;
  EXPECT_TRUE(CheckHotWire(w));
  // x = 100 + 0 + 6 + 4, y = 450 - 400 - 10.
  EXPECT_EQ(w.TextItems[0].TextRect, (TSmallRect{110, 40, 999, 999}));
}

TEST(PlotLivePoints, TheNewestPointOfUpdatedCurvesInsideThePlot) {
  TPlotWorkingCopy w;
  w.FrameLeft = 100;
  w.FrameRight = 600;
  w.FrameTop = 50;
  w.FrameBottom = 450;
  w.Settings.PlotRect = {100, 50, 600, 450};
  TPlotCurveRec c;
  c.HotWire = 1;
  c.SetPoints({0, 1, 5}, {0, 1, 1});
  c.ScaleMin = {0, 0, 0};
  c.ScaleMax = {0, 2, 2};
  w.Settings.Curves = {c, c};
  w.Settings.Curves[1].HotWire = 0;  // not updated: not marked
  EXPECT_EQ(LivePoints(w, 2), (std::vector<TIntPoint>{{350, 250}}));
  EXPECT_TRUE(LivePoints(w, 3).empty());  // x = 5 lies right of the plot
  EXPECT_TRUE(LivePoints(w, 4).empty());  // no such point
  // A reversed X axis: x = 1 of 0..2 is still the middle, x = 0 the right edge.
  w.Settings.AxisReversed[AxisBottom] = 1;
  EXPECT_EQ(LivePoints(w, 1), (std::vector<TIntPoint>{{600, 450}}));
}

TEST(PlotSecondAxes, OnlyCurvesAfterTheFirstCount) {
  TCurveChain chain(2);
  EXPECT_FALSE(X2ScaleExists(chain));
  chain[0].XSide = 2;
  chain[0].YSide = 2;
  EXPECT_FALSE(X2ScaleExists(chain));
  EXPECT_FALSE(Y2ScaleExists(chain));
  chain[1].YSide = 2;
  EXPECT_TRUE(Y2ScaleExists(chain));
}

}  // namespace
}  // namespace kov
