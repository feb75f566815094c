// Changing a plot: smoothing codes, carrying a change to other curves, the
// plot size, deleting and reordering curves with their text items, second
// axes, the exchange of X and Y, error bars and new data sources.
#include <gtest/gtest.h>

#include <memory>

#include "core/NameDisplay.h"
#include "core/WorkspaceState.h"
#include "plot/PlotModify.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {
namespace {

TPlotCurveRec Curve(int number, std::vector<Extended> x, std::vector<Extended> y) {
  TPlotCurveRec c;
  c.CurveNumber = static_cast<int16_t>(number);
  c.SetPoints(std::move(x), std::move(y));
  c.AxisName = {"", "x", "y"};
  c.ScaleMin = {0, 0, 0};
  c.ScaleMax = {0, 10, 10};
  c.SymbolSize = 6;
  c.SymbolEvery = 1;
  return c;
}

TPlotTextRec Item(const std::string& text, int16_t legend = 0, int16_t variable = 0, int16_t mark = 0) {
  TPlotTextRec t;
  t.Text = text;
  t.LegendCurve = legend;
  t.VariableIndex = variable;
  t.AxisTitleMark = mark;
  return t;
}

TEST(PlotModifySmoothing, CodesOfTheListAndBack) {
  struct Case { bool On; int Method, Points; uint8_t Code; };
  const Case cases[] = {
      {false, SmoothPolyFit, 3, 0},
      {true, SmoothCubicSpline, 1, 1},
      {true, SmoothPolyFit, 3, 253},  // order 3
      {true, SmoothPolyFit, 8, 248},
      {true, SmoothMovingAverage, 3, 4},
      {true, SmoothMovingAverage, 8, 9},
  };
  for (const Case& c : cases) {
    TSmoothChoice choice;
    choice.On = c.On;
    choice.Method = c.Method;
    choice.Points = c.Points;
    EXPECT_EQ(SmoothingCode(choice, 77), c.Code) << c.Method << " " << c.Points;
    if (!c.On) continue;
    const TSmoothChoice back = SmoothingOfCode(c.Code);
    EXPECT_TRUE(back.On);
    EXPECT_EQ(back.Method, c.Method);
    if (c.Method != SmoothCubicSpline) {
      EXPECT_EQ(back.Points, c.Points);
    }
  }
  EXPECT_FALSE(SmoothingOfCode(100).Known);  // not offered by the list
  EXPECT_FALSE(SmoothingOfCode(0).On);
}

TEST(PlotModifySmoothing, SplineOnlyOnStrictlyMonotonicX) {
  struct Case { std::vector<Extended> X; bool Ok; };
  const Case cases[] = {
      {{1, 2, 3}, true}, {{3, 2, 1}, true}, {{1, 3, 2}, false}, {{1, 1, 2}, false}, {{1, 2}, false},
      {{0, 0.5L, 0.5L, 1}, false},
  };
  for (const Case& c : cases) {
    TPlotCurveRec curve = Curve(1, c.X, std::vector<Extended>(c.X.size(), 0));
    EXPECT_EQ(CanSmoothIt(curve), c.Ok) << c.X.size();
  }
}

TEST(PlotModifyCurves, AChangeIsCarriedToTheOtherSelectedCurvesFieldByField) {
  TPlotCurveRec other = Curve(2, {1, 3, 2}, {0, 0, 0});  // X up and down: no spline
  other.Symbol = 5;
  other.Color = 3;
  TCurveLook before;
  before.Symbol = 1;
  before.Color = 1;
  TCurveLook shown = before;
  shown.Color = 2;          // changed
  shown.Smoothing = 1;      // changed: a spline
  shown.HotWire = 1;        // changed, but the other curve has no table
  CarryCurveChange(before, shown, other, false, false);
  EXPECT_EQ(other.Color, 2);
  EXPECT_EQ(other.Symbol, 5);  // not changed on the shown curve: its own stays
  EXPECT_EQ(other.Smoothing, 0);
  EXPECT_EQ(other.HotWire, 0);
  TPlotCurveRec monotonic = Curve(3, {1, 2, 3}, {0, 0, 0});
  CarryCurveChange(before, shown, monotonic, true, false);
  EXPECT_EQ(monotonic.Smoothing, 1);
  EXPECT_EQ(monotonic.HotWire, 1);
}

TEST(PlotModifyCurves, SymbolSpacingIsKeptBelowThePointCount) {
  TPlotCurveRec c = Curve(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, std::vector<Extended>(10, 0));
  TCurveLook l = CurveLookOf(c);
  l.SymbolEvery = 50;
  l.SymbolSize = 30;
  SetCurveLook(c, l);
  EXPECT_EQ(c.SymbolEvery, 9);
  EXPECT_EQ(c.SymbolSize, 18);
}

TEST(PlotModifySize, WidthAndHeightInInchesOrCentimetres) {
  TPlotWorkingCopy w;
  w.Settings.PlotRect = {100, 50, 500, 350};
  TPlotFrameLook l = PlotLookOf(w, true, 96, 96);
  // 400 pixels at 96 per inch are 4.1667 in or 10.583 cm.
  EXPECT_NEAR(static_cast<double>(l.Width), 400.0 / 96 * 2.54, 1e-12);
  l.Width = 4;  // cm: round(96 x 4 / 2.54) = round(151.18) = 151
  l.Height = 2.54L;
  l.GridColor = 12;
  EXPECT_EQ(ApplyPlotLook(w, l, 96, 96), LookApplied);
  EXPECT_EQ(w.Settings.PlotRect.Right, 100 + 151);
  EXPECT_EQ(w.Settings.PlotRect.Bottom, 50 + 96);
  EXPECT_EQ(w.FrameRight, 251);
  EXPECT_EQ(w.Settings.GridColor, 12);
  // 0.4 in is refused and nothing moves; a bad height after a good width
  // keeps the new width.
  l.Centimetres = false;
  l.Width = 0.4L;
  EXPECT_EQ(ApplyPlotLook(w, l, 96, 96), LookBadWidth);
  EXPECT_EQ(w.Settings.PlotRect.Right, 251);
  l.Width = 2;
  l.Height = 0.1L;
  EXPECT_EQ(ApplyPlotLook(w, l, 96, 96), LookBadHeight);
  EXPECT_EQ(w.Settings.PlotRect.Right, 100 + 192);
  EXPECT_EQ(w.Settings.PlotRect.Bottom, 50 + 96);
}

TEST(PlotModifySize, TextItemsFollowTheResizedRectangle) {
  TPlotWorkingCopy w;
  w.Settings.PlotRect = {100, 100, 300, 300};
  TPlotTextRec t = Item("note");
  t.TextRect = {200, 200, 999, 999};  // the middle
  w.TextItems.push_back(t);
  EXPECT_EQ(ResizePlotRect(w, 400.0L / 96, 400.0L / 96, 96, 96), LookApplied);
  EXPECT_EQ(w.TextItems[0].TextRect.Left, 300);  // still the middle of 100..500
  EXPECT_EQ(w.TextItems[0].TextRect.Top, 300);
}

class PlotModifyList : public ::testing::Test {
 protected:
  TPlotWorkingCopy w;
  void SetUp() override {
    w = TPlotWorkingCopy();
    w.Settings.PlotRect = {100, 50, 500, 350};
    for (int n = 1; n <= 3; ++n) w.Settings.Curves.push_back(Curve(n, {1, 2, 3}, {1, 2, 3}));
    w.TextItems = {Item("X", 0, 0, 1), Item("Y", 0, 0, 2), Item("legend 1", 1), Item("legend 2", 2),
                   Item("legend 3", -3), Item("point of 2", 0, -2), Item("point of 3", 0, -3)};
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const TPlotTextRec& t : w.TextItems) n += t.Text == text ? 1 : 0;
    return n;
  }
  const TPlotTextRec& Find(const std::string& text) const {
    for (const TPlotTextRec& t : w.TextItems)
      if (t.Text == text) return t;
    throw std::runtime_error(text);
  }
};

TEST_F(PlotModifyList, DeletingACurveTakesItsItemsAndRenumbersLaterOnes) {
  TCurveChain deleted;
  DeleteCurves(w, {2}, &deleted);
  ASSERT_EQ(w.Settings.Curves.size(), 2u);
  EXPECT_EQ(w.Settings.Curves[1].CurveNumber, 2);
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(Count("legend 2"), 0);
  EXPECT_EQ(Count("point of 2"), 0);
  EXPECT_EQ(Find("legend 3").LegendCurve, -2);  // a negative number moves up
  EXPECT_EQ(Find("point of 3").VariableIndex, -2);
  EXPECT_EQ(Find("legend 1").LegendCurve, 1);
  EXPECT_EQ(Count("X") + Count("Y"), 2);
}

TEST_F(PlotModifyList, DeletingSeveralCurvesAtOnce) {
  DeleteCurves(w, {3, 1});
  ASSERT_EQ(w.Settings.Curves.size(), 1u);
  EXPECT_EQ(Find("legend 2").LegendCurve, 1);
  EXPECT_EQ(Find("point of 2").VariableIndex, -1);
  EXPECT_EQ(Count("legend 1") + Count("legend 3") + Count("point of 3"), 0);
}

void Grid(TPlotCurveRec& c, int x, int y) {
  c.GridLines[AxisX] = static_cast<uint8_t>(x);
  c.GridLines[AxisY] = static_cast<uint8_t>(y);
}

// The grid belongs to the axes the head curve carries: deleting the head
// leaves it with the curve that takes its place on the same axes; a curve
// that comes over from the right axis keeps its own Y grid.
TEST_F(PlotModifyList, DeletingTheHeadCurveKeepsTheGridOnItsAxes) {
  Grid(w.Settings.Curves[0], 1, 1);
  Grid(w.Settings.Curves[1], 0, 0);
  DeleteCurves(w, {1});
  ASSERT_EQ(w.Settings.Curves.size(), 2u);
  EXPECT_EQ(w.Settings.Curves[0].GridLines[AxisX], 1);
  EXPECT_EQ(w.Settings.Curves[0].GridLines[AxisY], 1);
  SetUp();
  Grid(w.Settings.Curves[0], 1, 1);
  for (size_t k : {size_t{1}, size_t{2}}) {
    w.Settings.Curves[k].YSide = 2;
    Grid(w.Settings.Curves[k], 0, 0);
  }
  DeleteCurves(w, {1});
  ASSERT_EQ(w.Settings.Curves.size(), 2u);
  EXPECT_EQ(w.Settings.Curves[0].YSide, 1);
  EXPECT_EQ(w.Settings.Curves[0].GridLines[AxisX], 1);
  EXPECT_EQ(w.Settings.Curves[0].GridLines[AxisY], 0) << "its own grid, from the right axis";
  // Deleting a later curve leaves the head alone.
  SetUp();
  Grid(w.Settings.Curves[0], 0, 1);
  DeleteCurves(w, {2});
  EXPECT_EQ(w.Settings.Curves[0].GridLines[AxisX], 0);
  EXPECT_EQ(w.Settings.Curves[0].GridLines[AxisY], 1);
}

// A log plot's first curve carries the look of its axes: minor grid lines
// (a negative minor count), log tick labels, divisions, the label format and
// the range. An overlay on the same axes carries none of it; when the first
// curve is deleted the overlay takes it, axis by axis, so the plot keeps its
// grid and labels (they went, in the dialog's picture and after OK).
TEST_F(PlotModifyList, DeletingTheHeadCurveKeepsTheLookOfItsAxes) {
  auto look = [](TPlotCurveRec& c, int k) {
    for (size_t i : {size_t{AxisX}, size_t{AxisY}}) {
      c.LogScale[i] = static_cast<uint8_t>(k > 0 ? 1 : 0);
      c.GridLines[i] = static_cast<uint8_t>(k > 0 ? 1 : 0);
      c.ScaleMin[i] = k > 0 ? 1 : 0;
      c.ScaleMax[i] = k > 0 ? 100 : 5;
      c.ScaleInterval[i] = k > 0 ? 0 : 1;
      c.MinorCount[i] = static_cast<int16_t>(k > 0 ? -9 : 0);
      c.Divisions[i] = static_cast<int16_t>(k > 0 ? 2 : 5);
      c.LogTicks[i] = static_cast<uint8_t>(k > 0 ? 3 : 0);
      c.ZeroLine[i] = static_cast<int16_t>(k > 0 ? 1 : 0);
      c.LabelDigits[i] = static_cast<int16_t>(k > 0 ? 0 : 3);
      c.LabelFormat[i] = static_cast<uint8_t>(k > 0 ? 2 : 0);
    }
  };
  struct Case {
    const char* what;
    int16_t ySide2;  // the Y side of curve 2 before the delete
    bool xKept, yKept;
  } const cases[] = {
      {"an overlay on both axes of the first curve", 1, true, true},
      // Curve 2 alone on the right, curve 3 on the left: they change sides,
      // and the right axis's own look goes with curve 2 to the left.
      {"an overlay on the right axis", 2, true, false},
  };
  for (const Case& c : cases) {
    SetUp();
    look(w.Settings.Curves[0], 1);
    look(w.Settings.Curves[1], 0);
    look(w.Settings.Curves[2], 0);
    w.Settings.Curves[1].YSide = c.ySide2;
    DeleteCurves(w, {1});
    ASSERT_EQ(w.Settings.Curves.size(), 2u) << c.what;
    const TPlotCurveRec& head = w.Settings.Curves[0];
    EXPECT_EQ(head.YSide, 1) << c.what;
    for (size_t i : {size_t{AxisX}, size_t{AxisY}}) {
      const bool kept = i == AxisX ? c.xKept : c.yKept;
      const std::string where = std::string(c.what) + (i == AxisX ? ", X" : ", Y");
      EXPECT_EQ(head.LogScale[i], kept ? 1 : 0) << where;
      EXPECT_EQ(head.GridLines[i], kept ? 1 : 0) << where;
      EXPECT_EQ(head.ScaleMin[i], kept ? 1 : 0) << where;
      EXPECT_EQ(head.ScaleMax[i], kept ? 100 : 5) << where;
      EXPECT_EQ(head.ScaleInterval[i], kept ? 0 : 1) << where;
      EXPECT_EQ(head.MinorCount[i], kept ? -9 : 0) << where;
      EXPECT_EQ(head.Divisions[i], kept ? 2 : 5) << where;
      EXPECT_EQ(head.LogTicks[i], kept ? 3 : 0) << where;
      EXPECT_EQ(head.ZeroLine[i], kept ? 1 : 0) << where;
      EXPECT_EQ(head.LabelDigits[i], kept ? 0 : 3) << where;
      EXPECT_EQ(head.LabelFormat[i], kept ? 2 : 0) << where;
    }
  }
  // A reorder that puts another curve first (a right-button drag and
  // Apply): the same; one that leaves the first curve first changes nothing.
  SetUp();
  look(w.Settings.Curves[0], 1);
  look(w.Settings.Curves[1], 0);
  look(w.Settings.Curves[2], 0);
  ASSERT_TRUE(ReorderCurves(w.Settings.Curves, {1, 3, 2}));
  EXPECT_EQ(w.Settings.Curves[1].MinorCount[AxisY], 0);
  ASSERT_TRUE(ReorderCurves(w.Settings.Curves, {2, 1, 3}));
  for (size_t i : {size_t{AxisX}, size_t{AxisY}}) {
    const TPlotCurveRec& head = w.Settings.Curves[0];
    EXPECT_EQ(head.MinorCount[i], -9);
    EXPECT_EQ(head.GridLines[i], 1);
    EXPECT_EQ(head.LogTicks[i], 3);
    EXPECT_EQ(head.LabelFormat[i], 2);
    EXPECT_EQ(head.ScaleMax[i], 100);
  }
  EXPECT_TRUE(ReorderCurves(*std::make_unique<TCurveChain>(), {}));
}

TEST_F(PlotModifyList, SecondAxesFoldWhenNoCurveUsesThem) {
  // Curve 3 alone on the right axis, with its title.
  w.Settings.Curves[2].YSide = 2;
  w.TextItems.push_back(Item("Y2", 0, 0, 3));
  w.Settings.AxisShift[AxisRight] = 7;
  DeleteCurves(w, {3});
  EXPECT_EQ(Count("Y2"), 0);
  // Curves 2 and 3 on the right, curve 1 (the only left one) deleted: all
  // move to the left and the right axis shift goes.
  SetUp();
  w.Settings.Curves[1].YSide = 2;
  w.Settings.Curves[2].YSide = 2;
  w.Settings.AxisShift[AxisRight] = 7;
  DeleteCurves(w, {1});
  ASSERT_EQ(w.Settings.Curves.size(), 2u);
  EXPECT_EQ(w.Settings.Curves[0].YSide, 1);
  EXPECT_EQ(w.Settings.Curves[1].YSide, 1);
  EXPECT_EQ(w.Settings.AxisShift[AxisRight], 0);
  // A head curve on the top axis with another on the bottom: they change
  // sides, so that the head carries the bottom scale.
  SetUp();
  w.Settings.Curves[0].XSide = 2;
  CheckX2Y2Scales(w);
  EXPECT_EQ(w.Settings.Curves[0].XSide, 1);
  EXPECT_EQ(w.Settings.Curves[1].XSide, 2);
}

TEST_F(PlotModifyList, ReorderFollowsTheListAndRefusesNonPermutations) {
  w.Settings.Curves[0].Color = 10;
  w.Settings.Curves[2].Color = 30;
  EXPECT_TRUE(ReorderCurves(w.Settings.Curves, {3, 1, 2}));
  EXPECT_EQ(w.Settings.Curves[0].Color, 30);
  EXPECT_EQ(w.Settings.Curves[0].CurveNumber, 1);
  EXPECT_EQ(w.Settings.Curves[1].Color, 10);
  EXPECT_FALSE(ReorderCurves(w.Settings.Curves, {1, 1, 2}));
  EXPECT_FALSE(ReorderCurves(w.Settings.Curves, {1, 2}));
}

TEST_F(PlotModifyList, ExchangeSwapsValuesTitlesAndMirrorsItemsInside) {
  w.Settings.Curves.resize(1);
  TPlotCurveRec& c = w.Settings.Curves[0];
  c.SetPoints({1, 2}, {5, 6});
  c.ScaleMin = {0, 0, 4};
  c.ScaleMax = {0, 3, 7};
  c.LabelFormat = {0, LabelFixed, LabelHidden};
  w.TextItems = {Item("X", 0, 0, 1), Item("Y", 0, 0, 2), Item("Note"), Item("Edge")};
  // "Note" at a quarter of the width and half the height; "Edge" on the left edge.
  w.TextItems[2].TextRect = {200, 200, 999, 999};
  w.TextItems[2].TextSize = 16;
  w.TextItems[3].TextRect = {100, 200, 999, 999};
  ExchangeXY(w, 8, 16);
  EXPECT_EQ(c.XValues, (std::vector<Extended>{5, 6}));
  EXPECT_EQ(c.ScaleMax[AxisX], 7);
  EXPECT_EQ(c.ScaleMin[AxisY], 0);
  EXPECT_EQ(c.LabelFormat[AxisX], LabelHidden);
  EXPECT_EQ(c.LabelFormat[AxisY], LabelHidden);  // a hidden X format hides Y too
  EXPECT_EQ(w.TextItems[0].Text, "Y");
  EXPECT_EQ(w.TextItems[1].Text, "X");
  // a = 0.25, b = 0.5 in a 400 x 300 rectangle: left 100 + 0.5 x 400 = 300,
  // top 50 + 0.75 x 300 = 275, then turned upright: up by 8 x 4 x 16 / 16
  // = 32, left by 16 x 16 / 16 = 16.
  EXPECT_EQ(w.TextItems[2].TextRect.Left, 284);
  EXPECT_EQ(w.TextItems[2].TextRect.Top, 243);
  EXPECT_EQ(w.TextItems[2].Orientation, 1);
  EXPECT_EQ(w.TextItems[3].TextRect.Left, 100);  // on the edge: not moved
  EXPECT_EQ(w.TextItems[3].Orientation, 0);
}

TEST_F(PlotModifyList, ExchangeIsOfferedOnlyWhenTheYRangesAgree) {
  EXPECT_TRUE(ExchangeOffered(w.Settings.Curves));
  w.Settings.Curves[1].ScaleMax[AxisY] = 20;
  EXPECT_FALSE(ExchangeOffered(w.Settings.Curves));
  SetUp();
  w.Settings.Curves.back().CurveKind = CurveKindBands;
  EXPECT_FALSE(ExchangeOffered(w.Settings.Curves));
}

TEST_F(PlotModifyList, ANewRightAxisGetsItsTitleRightOfThePlot) {
  TPlotCurveRec& c = w.Settings.Curves[1];
  c.TableKind = TableKindLookup;
  c.AxisName[AxisY] = "Pressure";
  w.Settings.AxisSize[AxisLeft] = 11;
  AddY2AxisTitle(w, c);
  const TPlotTextRec& t = w.TextItems.back();
  EXPECT_EQ(t.Text, "Pressure  ");
  EXPECT_EQ(t.AxisTitleMark, 3);
  EXPECT_EQ(t.Orientation, 1);
  EXPECT_EQ(t.TextRect.Left, 500 + 55);
  EXPECT_EQ(t.TextRect.Top, 200 - NameDisplayWidth("Pressure  ") / 2);
  EXPECT_EQ(w.Settings.AxisSize[AxisRight], 11);
}

TEST(PlotModifyErrorBars, AbsoluteRelativeAndLowerSides) {
  TPlotCurveRec c = Curve(1, {1, 2}, {10, -20});
  TErrorBarChoice e;
  e.Axis = AxisY;
  e.Upper.Kind = ErrorRelative;
  e.Upper.Value = 0.05L;
  ApplyErrorBars(c, e);
  ASSERT_EQ(c.PlusErrors[AxisY].size(), 2u);
  EXPECT_NEAR(static_cast<double>(c.PlusErrors[AxisY][0]), 0.5, 1e-15);
  EXPECT_NEAR(static_cast<double>(c.PlusErrors[AxisY][1]), 1.0, 1e-15);
  EXPECT_EQ(c.PlusErrorKind[AxisY], ErrorRelative);
  EXPECT_EQ(c.ErrorBars[AxisY], 1);

  e.Axis = AxisX;
  e.Upper = {ErrorAbsolute, 0.3L};
  e.Lower = {ErrorAbsolute, 0};
  e.Symmetric = false;
  ApplyErrorBars(c, e);
  EXPECT_EQ(c.PlusErrors[AxisX], (std::vector<Extended>{0.3L, 0.3L}));
  EXPECT_EQ(c.MinusErrors[AxisX], (std::vector<Extended>{0, 0}));
  EXPECT_EQ(c.SameErrors, 0);  // one flag for both axes
  const TErrorBarChoice back = ErrorBarChoiceOf(c, AxisX);
  EXPECT_EQ(back.Upper.Kind, ErrorAbsolute);
  EXPECT_EQ(back.Upper.Value, 0.3L);
  EXPECT_FALSE(back.Symmetric);

  // Unchecked: hidden but kept; checked again: shown; dropped at OK.
  ShowErrorBars(c, AxisX, false);
  EXPECT_EQ(c.ErrorBars[AxisX], 0);
  EXPECT_EQ(c.PlusErrorKind[AxisX], -ErrorAbsolute);
  EXPECT_EQ(c.PlusErrors[AxisX].size(), 2u);
  ShowErrorBars(c, AxisX, true);
  EXPECT_EQ(c.ErrorBars[AxisX], 1);
  DropErrorBars(c, AxisX);
  EXPECT_TRUE(c.PlusErrors[AxisX].empty());
  EXPECT_EQ(c.PlusErrorKind[AxisX], 0);
}

// An arrays table: columns "x", "y" and "u".
class PlotModifySources : public ::testing::Test {
 protected:
  void SetUp() override {
    Tables.Reset();
    Workspace.LoadingDocument = false;
    Tables.TableForms[tkArrays] = std::make_unique<TTableForm>(tkArrays);
    TTableForm& f = *Tables.TableForms[tkArrays];
    auto column = [](int no, const std::string& name, const std::vector<Extended>& v) {
      auto c = std::make_unique<TTableColumn>();
      c->ColNo = no;
      c->VarIndex = no;
      c->Header = name;
      c->Values.assign(v.size() + 3, BlankValue);
      for (size_t i = 0; i < v.size(); ++i) c->Values[i + 1] = v[i];
      c->InputFlags.assign(v.size() + 3, 0);
      return c;
    };
    f.Columns = column(1, "x", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    f.Columns->Next = column(2, "y", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    f.Columns->Next->Next = column(3, "u", {1, BlankValue, 3, 4, 5, 6, 7, 8, 9, 10});
    Tables.TableRows[tkArrays] = 10;
    Tables.TableCols[tkArrays] = 3;
    TPlotCurveRec c = Curve(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    c.TableKind = TableKindArrays;
    c.FirstRow = 1;
    c.LastRow = 10;
    c.HotWire = 1;
    c.PlusErrors[AxisY] = std::vector<Extended>(10, 1);
    c.ErrorBars[AxisY] = 1;
    c.PlusErrorKind[AxisY] = ErrorAbsolute;
    curves = {c, c};
    curves[1].CurveNumber = 2;
  }
  void TearDown() override { Tables.Reset(); }
  TSourceChoice Choice(int first, int last, const std::string& y = "y") const {
    TSourceChoice s;
    s.Kind = TableKindArrays;
    s.FirstRow = first;
    s.LastRow = last;
    s.XName = "x";
    s.YName = y;
    return s;
  }
  TCurveChain curves;
  std::vector<TPendingSource> pending;
};

TEST_F(PlotModifySources, ANewRowRangeReadsThePointsAndDropsTheErrorBars) {
  RecordSourceChange(pending, curves, 1, Choice(3, 10), true);
  ASSERT_TRUE(FixHotWireUpdate(pending, curves, 1));
  const TPlotCurveRec& c = curves[0];
  EXPECT_EQ(c.PointCount, 8);
  EXPECT_EQ(c.XValues.front(), 3);
  EXPECT_EQ(c.YValues.back(), 100);
  EXPECT_TRUE(c.PlusErrors[AxisY].empty());
  EXPECT_EQ(c.ErrorBars[AxisY], 0);
  // Applied changes stay when the pending list is dropped.
  DiscardPendingSources(pending, curves);
  EXPECT_EQ(curves[0].FirstRow, 3);
  EXPECT_TRUE(pending.empty());
}

TEST_F(PlotModifySources, BlankCellsAreSkippedAndUnappliedChangesDropped) {
  RecordSourceChange(pending, curves, 2, Choice(1, 10, "u"), true);
  EXPECT_EQ(FirstBlankSourceRow(Choice(1, 10, "u")), 2);
  EXPECT_EQ(curves[1].AxisName[AxisY], "u");
  DiscardPendingSources(pending, curves);  // another curve clicked before Apply
  EXPECT_EQ(curves[1].AxisName[AxisY], "y");
  EXPECT_EQ(curves[1].FirstRow, 1);
  RecordSourceChange(pending, curves, 2, Choice(1, 10, "u"), true);
  ASSERT_TRUE(FixHotWireUpdate(pending, curves, 2));
  EXPECT_EQ(curves[1].PointCount, 9);
  EXPECT_EQ(curves[1].YValues[1], 3);
}

TEST_F(PlotModifySources, MissingColumnsSwitchAutomaticUpdateOff) {
  RecordSourceChange(pending, curves, 1, Choice(1, 10, "nothing"), true);
  EXPECT_FALSE(FixHotWireUpdate(pending, curves, 1));
  EXPECT_EQ(curves[0].HotWire, 0);
  EXPECT_EQ(curves[0].PointCount, 10);  // its points stay
}

TEST_F(PlotModifySources, ErrorBarsFromATableColumnBlankCellsGiveZero) {
  TPlotCurveRec& c = curves[0];
  c.FirstRow = 1;
  TErrorBarChoice e;
  e.Axis = AxisY;
  e.Upper = {ErrorFromTable, 0, TableKindArrays, 0, 3};
  ApplyErrorBars(c, e);
  ASSERT_EQ(c.PlusErrors[AxisY].size(), 10u);
  EXPECT_EQ(c.PlusErrors[AxisY][0], 1);
  EXPECT_EQ(c.PlusErrors[AxisY][1], 0);
  EXPECT_EQ(c.PlusErrors[AxisY][9], 10);
  EXPECT_EQ(ErrorTableShortRows(c, e), -1);
  // 12 points from row 5 on a 10-row table: short, and rows past 10 give 0.
  c.SetPoints(std::vector<Extended>(12, 1), std::vector<Extended>(12, 1));
  c.FirstRow = 5;
  EXPECT_EQ(ErrorTableShortRows(c, e), 10);
  ApplyErrorBars(c, e);
  EXPECT_EQ(c.PlusErrors[AxisY][0], 5);
  EXPECT_EQ(c.PlusErrors[AxisY][5], 10);
  EXPECT_EQ(c.PlusErrors[AxisY][6], 0);
}

}  // namespace
}  // namespace kov
