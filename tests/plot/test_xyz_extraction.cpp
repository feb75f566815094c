#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "plot/XYZExtraction.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {
namespace {

// A table window of Kind whose columns 1..n hold the given cells (row r of
// a column is Cells[c][r - 1]).
void MakeTable(int32_t Kind, const std::vector<std::vector<Extended>>& Cells, const std::string& Name = "T1") {
  Tables.Reset();
  auto form = std::make_unique<TTableForm>(Kind);
  form->TableName = Name;
  std::unique_ptr<TTableColumn>* link = &form->Columns;
  int32_t number = 0;
  for (const auto& cells : Cells) {
    auto c = std::make_unique<TTableColumn>();
    c->ColNo = ++number;
    c->VarIndex = 100 + number;
    c->Values.assign(cells.size() + 2, BlankValue);
    for (size_t r = 0; r < cells.size(); ++r) c->Values[r + 1] = cells[r];
    *link = std::move(c);
    link = &(*link)->Next;
  }
  Tables.TableRows[static_cast<size_t>(Kind)] = Cells.empty() ? 0 : static_cast<int32_t>(Cells[0].size());
  Tables.TableCols[static_cast<size_t>(Kind)] = number;
  Tables.TableForms[static_cast<size_t>(Kind)] = std::move(form);
}

TPlotCurveRec Template(Extended X0, Extended X1, Extended Y0, Extended Y1, uint8_t Kind = CurveKindBands) {
  TPlotCurveRec c;
  c.CurveKind = Kind;
  c.ScaleMin[AxisX] = X0;
  c.ScaleMax[AxisX] = X1;
  c.ScaleMin[AxisY] = Y0;
  c.ScaleMax[AxisY] = Y1;
  return c;
}

TXYZExtraction Columns(int32_t Kind, int32_t Rows, int32_t N) {
  TXYZExtraction r;
  r.TableKind = Kind;
  r.AxisSource = {0, 1, 2, 3, 4};
  r.FirstRow = 1;
  r.LastRow = Rows;
  r.GridResolution = N;
  return r;
}

class XYZExtractionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::Run.ErrorCode = 0;
    ForgetReportedMessage();
  }
  void TearDown() override {
    Tables.Reset();
    kov::Run.ErrorCode = 0;
  }
  TCurveChain chain;
  TScatteredPoints points;
  size_t index = 99;
  std::optional<TPlotCurveRec> replaced;
};

// Few points are not thinned: 10 points with N = 62 (3,844 cells) reach the
// gridding as they are, and the curve becomes the plot's only curve.
TEST_F(XYZExtractionTest, ColumnDataBelowTheThinningLimitIsKept) {
  std::vector<Extended> x, y, z;
  for (int k = 1; k <= 10; ++k) {
    x.push_back(k);
    y.push_back(2 * k);
    z.push_back(k * k);
  }
  MakeTable(tkArrays, {x, y, z});
  ASSERT_TRUE(NewXYZPlotLine(chain, Template(0, 10, 0, 20), Columns(tkArrays, 10, 62), points, index, replaced));
  ASSERT_EQ(points.Count(), 10);
  EXPECT_EQ(points.X[3], 4);
  EXPECT_EQ(points.Y[3], 8);
  EXPECT_EQ(points.Z[9], 100);
  EXPECT_TRUE(points.Color.empty());
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(chain[0].CurveNumber, 1);
}

// 4,000 points with N = 62 are thinned (4,000 >= 3,844 - 6): at most one
// point per cell remains, and points exactly on a maximum are dropped.
TEST_F(XYZExtractionTest, ManyPointsAreThinnedToOnePerCell) {
  std::vector<Extended> x, y, z;
  uint32_t s = 7;
  for (int k = 0; k < 4000; ++k) {
    s = s * 1664525u + 1013904223u;
    const Extended a = (s >> 8) / 16777216.0L;
    s = s * 1664525u + 1013904223u;
    const Extended b = (s >> 8) / 16777216.0L;
    // Every hundredth point lies on the X or the Y maximum, and a few just
    // below the X minimum.
    x.push_back(k % 200 == 0 ? 1 : k % 500 == 1 ? -0.001L : a);
    y.push_back(k % 200 == 100 ? 1 : b);
    z.push_back(k);
  }
  MakeTable(tkArrays, {x, y, z});
  ASSERT_TRUE(NewXYZPlotLine(chain, Template(0, 1, 0, 1), Columns(tkArrays, 4000, 62), points, index, replaced));
  EXPECT_LE(points.Count(), 62 * 62);
  EXPECT_GT(points.Count(), 2000);
  std::vector<int> seen(62 * 62, 0);
  int lastCell = -1;
  for (int k = 0; k < points.Count(); ++k) {
    ASSERT_LT(points.X[k], 1);
    ASSERT_GE(points.X[k], 0);
    ASSERT_LT(points.Y[k], 1);
    const int cell = static_cast<int>(62 * points.X[k]) * 62 + static_cast<int>(62 * points.Y[k]);
    EXPECT_EQ(++seen[cell], 1);
    EXPECT_GT(cell, lastCell) << "cell order: X cell outer, Y cell inner";
    lastCell = cell;
  }
}

// A blank cell stops the extraction with message 429 naming the row as the
// user sees it (an arrays table from index 0: internal row 7 is index 6);
// the plot keeps the curves it had.
TEST_F(XYZExtractionTest, BlankCellReportsTheShownRowAndLeavesThePlotAsItWas) {
  std::vector<Extended> x(10, 1), y(10, 2), z(10, 3);
  z[6] = BlankValue;  // internal row 7
  MakeTable(tkArrays, {x, y, z});
  TXYZExtraction r = Columns(tkArrays, 10, 50);
  r.RowOffset = 1;  // 1 - ArraysFirstRow with the first index 0
  for (TXYZLink link : {TXYZLink::NewPlot, TXYZLink::Overlay, TXYZLink::Update}) {
    SCOPED_TRACE(static_cast<int>(link));
    chain.assign(2, TPlotCurveRec());
    chain[0].ZName = "old head";
    chain[1].ZName = "second";
    r.Link = link;
    EXPECT_FALSE(NewXYZPlotLine(chain, Template(0, 1, 0, 1), r, points, index, replaced));
    EXPECT_EQ(kov::Run.ErrorCode, msgMissingDataInRow);
    EXPECT_NE(LastReportedMessage().find("Missing data in row 6"), std::string::npos) << LastReportedMessage();
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0].ZName, "old head");
    EXPECT_EQ(chain[1].ZName, "second");
    EXPECT_FALSE(replaced.has_value());
    EXPECT_EQ(points.Count(), 0);
  }
}

// Overlay appends with the next curve number; update replaces the curve at
// its place and keeps the replaced record until the plot is complete.
TEST_F(XYZExtractionTest, OverlayAndUpdateLinkTheCurve) {
  std::vector<Extended> x{1, 2, 3}, y{1, 2, 3}, z{1, 2, 3};
  MakeTable(tkArrays, {x, y, z});
  chain.assign(2, TPlotCurveRec());
  chain[1].CurveNumber = 2;
  chain[0].ZName = "old head";
  TXYZExtraction r = Columns(tkArrays, 3, 50);
  r.Link = TXYZLink::Overlay;
  ASSERT_TRUE(NewXYZPlotLine(chain, Template(0, 1, 0, 1), r, points, index, replaced));
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(chain[2].CurveNumber, 3);
  r.Link = TXYZLink::Update;
  ASSERT_TRUE(NewXYZPlotLine(chain, Template(0, 1, 0, 1), r, points, index, replaced));
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(index, 0u);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->ZName, "old head");
  EXPECT_EQ(chain[0].ZName, "");
  // Any place: the curve there is replaced and its number kept.
  chain[1].ZName = "second";
  r.UpdatePlace = 1;
  ASSERT_TRUE(NewXYZPlotLine(chain, Template(0, 1, 0, 1), r, points, index, replaced));
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(index, 1u);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->ZName, "second");
  EXPECT_EQ(chain[1].CurveNumber, 2);
  EXPECT_EQ(chain[0].ZName, "");
}

// 2-D table data: fewer than 20 cells is refused (message 433); the block
// spans the typed X and Y ranges, linear or logarithmic.
TEST_F(XYZExtractionTest, TableDataPlacesTheCellsOnTheScales) {
  struct TCase {
    int32_t FirstColumn, LastColumn, Rows;
    bool LogX;
    bool Accepted;
    std::vector<Extended> ColumnX;  // x of the block's columns, in order
  };
  const TCase cases[] = {
      {1, 4, 4, false, false, {}},
      {1, 4, 5, false, true, {0, 1.0L / 3, 2.0L / 3, 1}},
      {3, 5, 7, false, true, {0, 0.5, 1}},
      {2, 4, 7, true, true, {1, 10, 100}},  // X scale 1 .. 100, logarithmic
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.FirstColumn * 100 + c.LastColumn * 10 + c.Rows);
    std::vector<std::vector<Extended>> cells(5, std::vector<Extended>(static_cast<size_t>(c.Rows)));
    for (size_t col = 0; col < 5; ++col)
      for (int r = 0; r < c.Rows; ++r) cells[col][static_cast<size_t>(r)] = 10.0L * (col + 1) + (r + 1);
    MakeTable(tkLookup, cells);
    TXYZExtraction r = Columns(tkLookup, c.Rows, 50);
    r.AxisSource = {0, 0, 0, TableDataSource, TableDataSource};
    r.FirstColumn = c.FirstColumn;
    r.LastColumn = c.LastColumn;
    TPlotCurveRec t = c.LogX ? Template(1, 100, 0, 1) : Template(0, 1, 0, 1);
    t.LogScale[AxisX] = c.LogX ? 1 : 0;
    chain.clear();
    const bool ok = NewXYZPlotLine(chain, t, r, points, index, replaced);
    ASSERT_EQ(ok, c.Accepted);
    if (!ok) {
      EXPECT_NE(LastReportedMessage().find("not enough data"), std::string::npos);
      EXPECT_TRUE(chain.empty());
      continue;
    }
    const int cols = c.LastColumn - c.FirstColumn + 1;
    ASSERT_EQ(points.Count(), cols * c.Rows);
    for (int k = 0; k < cols; ++k) {
      // Columns outer, rows inner: the first cell of block column k.
      const size_t at = static_cast<size_t>(k * c.Rows);
      EXPECT_NEAR(static_cast<double>(points.X[at]), static_cast<double>(c.ColumnX[static_cast<size_t>(k)]), 1e-12);
      EXPECT_EQ(points.Y[at], 0);
      EXPECT_EQ(points.Z[at], 10.0L * (c.FirstColumn + k) + 1);
    }
    EXPECT_EQ(points.Y[static_cast<size_t>(c.Rows - 1)], 1);
  }
}

// A column the table does not hold: message 82 with the table's caption and name.
TEST_F(XYZExtractionTest, MissingColumnNamesTheTable) {
  MakeTable(tkArrays, {{1, 2}, {1, 2}, {1, 2}}, "Arrays");
  TXYZExtraction r = Columns(tkArrays, 2, 50);
  r.AxisSource[3] = 9;
  EXPECT_FALSE(NewXYZPlotLine(chain, Template(0, 1, 0, 1), r, points, index, replaced));
  EXPECT_EQ(kov::Run.ErrorCode, msgColumnNotFound);
  EXPECT_EQ(kov::Run.MessageParams[1], "AxisVar=9");
  EXPECT_EQ(kov::Run.MessageParams[2], "the Arrays Table");
  EXPECT_TRUE(chain.empty());
}

// A 3-D plot works in decades along a logarithmic axis, and a 3-D plot from
// 3-column data reads the colour column too.
TEST_F(XYZExtractionTest, ThreeDimensionalPlotsOnALogarithmicAxis) {
  MakeTable(tkArrays, {{1, 10, 1000}, {5, 6, 7}, {1, 2, 3}, {9, 8, 7}});
  TXYZExtraction r = Columns(tkArrays, 3, 50);
  r.ThreeD = true;
  TPlotCurveRec t = Template(1, 1000, 0, 10, CurveKind3D);
  t.LogScale[AxisX] = 1;
  ASSERT_TRUE(NewXYZPlotLine(chain, t, r, points, index, replaced));
  EXPECT_NEAR(static_cast<double>(chain[0].ScaleMin[AxisX]), 0, 1e-15);
  EXPECT_NEAR(static_cast<double>(chain[0].ScaleMax[AxisX]), 3, 1e-15);
  EXPECT_NEAR(static_cast<double>(points.X[1]), 1, 1e-15);
  EXPECT_NEAR(static_cast<double>(points.X[2]), 3, 1e-15);
  EXPECT_EQ(points.Y[2], 7);
  ASSERT_EQ(points.Color.size(), 3u);
  EXPECT_EQ(points.Color[0], 9);
}

}  // namespace
}  // namespace kov
