#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/NameDisplay.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "plot/PlotCurves.h"
#include "plot/PlotTextMeasure.h"
#include "plot/TextMarkup.h"
#include "plot/PlotModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {
namespace {

TEST(PlotCurveLabel, NumberNamesAxesFitsRunsAndPropertyLines) {
  Settings.UnitSystem = TUnitSystem();
  TPlotCurveRec c;
  c.CurveNumber = 3;
  c.TableKind = TableKindParametric;
  c.AxisName = {"", "s", "T"};
  EXPECT_EQ(CurveLabel(c), "3.  T vs s");
  c.YSide = 2;
  c.XSide = 2;
  EXPECT_EQ(CurveLabel(c), "3.  T (Y2) vs s (X2)");
  c.YSide = c.XSide = 1;
  c.TableKind = -999;  // a polynomial fit of parametric data
  EXPECT_EQ(CurveLabel(c), "3.  Poly fit of T vs s");
  c.TableKind = TableKindIntegral;
  c.TabNumber = 7;
  EXPECT_EQ(CurveLabel(c), "3.  T vs s   (Run=7)");
  c.TabNumber = 0;
  EXPECT_EQ(CurveLabel(c), "3.  T vs s");
  c.TableKind = TableKindLookup;
  c.CurveKind = CurveKindBands;
  EXPECT_EQ(CurveLabel(c), "Contour plot of Lookup table");
  c.CurveKind = 0;
  c.TableKind = -13;  // constant pressure of a property plot
  c.PropertyValue = 101.3L;
  EXPECT_EQ(CurveLabel(c).substr(0, 6), "3.  P=");
  EXPECT_EQ(CurveLabel(c).substr(CurveLabel(c).size() - 6), " [kPa]");
  Settings.UnitSystem.PressureUnit = 3;
  EXPECT_EQ(CurveLabel(c).substr(CurveLabel(c).size() - 6), " [MPa]");
  Settings.UnitSystem = TUnitSystem();
  c.TableKind = -33;
  c.PropertyValue = 100;
  EXPECT_EQ(CurveLabel(c), "3.  T=100 [C]");
  // Entropy lines: 3 decimals also with the energy in J; the English mass
  // unit keeps its subscript code in the list.
  c.TableKind = -26;
  c.PropertyValue = 1.5L;
  Settings.UnitSystem.EnergyUnit = 0;
  EXPECT_EQ(CurveLabel(c), "3.  s=1.500 [J/kg-K]");
  Settings.UnitSystem.System = 1;
  EXPECT_EQ(CurveLabel(c), "3.  s=1.500 [Btu/lb\\dm\\-R]");
  Settings.UnitSystem = TUnitSystem();
  c.TableKind = -11;
  EXPECT_EQ(CurveLabel(c), "3.  Saturated liquid line");
  c.TableKind = -478;
  c.AxisName[AxisX] = "Line of perfect correlation";
  EXPECT_EQ(CurveLabel(c), "Line of perfect correlation");
  c.TableKind = -200;
  EXPECT_EQ(CurveLabel(c), "3.  ");
}

TEST(PlotAxisTitles, UnitExponentsAndSymbolRuns) {
  std::string u = "[m^2/s]";
  MarkUnitExponents(u);
  EXPECT_EQ(u, "[m\\u2\\/s]");
  u = "[kg_m*K]";
  MarkUnitExponents(u);
  EXPECT_EQ(u, "[kg\\dm\\*K]");
  // "\-" would switch underlining on and swallow the minus: the run before a
  // minus ends by going back to the normal font.
  u = "[kW/m^2-K]";
  MarkUnitExponents(u);
  EXPECT_EQ(u, "[kW/m\\u2\\n-K]");
  std::string t = std::string("T_") + SymbolInfinityChar;
  MarkSymbolRun(t);
  EXPECT_EQ(t, std::string("T_\\s") + SymbolInfinityChar);
}

// An axis title's units as the text item draws them: the exponent raised,
// everything after it on the line, nothing underlined.
TEST(PlotAxisTitles, UnitExponentsEndWhereTheUnitsGoOn) {
  class TFixed : public TMarkupMetrics {
   public:
    int Width(const TMarkupFont& f, const std::string& s) const override {
      return static_cast<int>(s.size()) * f.Size / 2;
    }
    int Height(const TMarkupFont& f, const std::string&) const override { return f.Size + 2; }
  };
  struct Case { std::string Units, Shown; };
  for (const Case& k : std::vector<Case>{{"[kW/m^2-K]", "[kW/m|^2|-K]"}, {"[m^2/s]", "[m|^2|/s]"},
                                         {"[J/kg_m-K]", "[J/kg|_m|-K]"}, {"[1/s^2]", "[1/s|^2|]"}}) {
    std::string u = k.Units;
    MarkUnitExponents(u);
    TMarkupItem item;
    item.Text = u;
    item.Rect = {100, 50, 999, 999};
    item.Font = {1, 10, 0, 0};
    const TMarkupLayout l = LayoutTextMarkup(item, TMarkupOptions(), TFixed());
    // The runs joined, each raised (^) or lowered (_) one marked off.
    std::string shown;
    for (const TMarkupPiece& p : l.Pieces) {
      EXPECT_EQ(p.Font.Style & 4, 0) << k.Units << ": " << p.Text;
      if (p.V < 0) shown += "|^" + p.Text + "|";
      else if (p.V > 0) shown += "|_" + p.Text + "|";
      else shown += p.Text;
    }
    EXPECT_EQ(shown, k.Shown) << u;
    EXPECT_EQ(l.Style & 4, 0) << u;
  }
}

// Answers every question with a fixed button and keeps the texts shown.
class TAnswering : public THeadlessInterface {
 public:
  int Answer = 6;
  int ShowMessageBox(const std::string& text, int, int, bool) override {
    Shown.push_back(text);
    return Answer;
  }
};

// An arrays table with columns 1 "x" and 2 "y".
class PlotCurveBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tables.Reset();
    Plots.Reset();
    Settings.Preferences = TPreferencesRec();
    kov::Run.ErrorCode = 0;
    kov::Run.BatchMode = false;
    SetUserInterface(&ui_);
    Tables.TableForms[tkArrays] = std::make_unique<TTableForm>(tkArrays);
  }
  void TearDown() override {
    SetUserInterface(nullptr);
    Tables.Reset();
    Plots.Reset();
    kov::Run.ErrorCode = 0;
  }
  void SetColumns(const std::vector<Extended>& x, const std::vector<Extended>& y) {
    TTableForm& f = *Tables.TableForms[tkArrays];
    auto column = [](int no, const std::string& name, const std::vector<Extended>& v) {
      auto c = std::make_unique<TTableColumn>();
      c->ColNo = no;
      c->Header = name;
      c->Values.assign(v.size() + 3, BlankValue);
      for (size_t i = 0; i < v.size(); ++i) c->Values[i + 1] = v[i];
      return c;
    };
    f.Columns = column(1, "x", x);
    f.Columns->Next = column(2, "y", y);
    Tables.TableRows[tkArrays] = static_cast<int32_t>(x.size());
  }
  TCurveBuildRequest Request(int first, int last) {
    TCurveBuildRequest q;
    q.SourceTableKind = TableKindArrays;
    q.Template.SourceColumn = {0, 1, 2};
    q.Template.AxisName = {"", "x", "y"};
    q.Template.FirstRow = static_cast<int16_t>(first);
    q.Template.LastRow = static_cast<int16_t>(last);
    q.Template.ScaleMin = {0, 0, 0};
    q.Template.ScaleMax = {0, 10, 10};
    q.XUnitsText = "[m]";
    q.YUnitsText = "[s]";
    q.Metrics = &metrics_;
    return q;
  }
  // Half the size in pixels per character, twice that in bold; the line as
  // high as the size.
  struct TSizeMetrics : TMarkupMetrics {
    int Width(const TMarkupFont& f, const std::string& t) const override {
      return static_cast<int>(t.size()) * f.Size / 2 * ((f.Style & 1) != 0 ? 2 : 1);
    }
    int Height(const TMarkupFont& f, const std::string& t) const override { return t.empty() ? 0 : f.Size; }
  };
  TSizeMetrics metrics_;
  TAnswering ui_;
};

// The axis titles are centred on the plot rectangle by their width in their
// own font: bold at 5/4 of the axis-title size (18 points: 22), 6 characters
// of 22 pixels.
TEST_F(PlotCurveBuilderTest, AxisTitlesAreCentredByTheirOwnFont) {
  SetColumns({1, 2, 3}, {1, 2, 3});
  TPlotRec& p = CreateMPRPtr();
  TCurveBuildRequest q = Request(1, 3);
  TCurveBuildResult out;
  ASSERT_TRUE(NewPlotLine(p, q, out));
  ASSERT_EQ(p.TextItems.size(), 2u);
  const TSmallRect& r = p.Settings.PlotRect;
  EXPECT_EQ(p.TextItems[0].TextSize, 22);
  EXPECT_EQ(p.TextItems[0].TextStyle, StyleBold);
  EXPECT_EQ(p.TextItems[0].TextRect.Left, (r.Left + r.Right + 1) / 2 - 132 / 2);
  // The vertical title's box is one pixel longer than its text.
  EXPECT_EQ(p.TextItems[1].TextRect.Top, (r.Top + r.Bottom) / 2 - 133 / 2);
}

TEST_F(PlotCurveBuilderTest, BlankYRowsAreDroppedWithTheirXAndAskedOnce) {
  // Rows 2..6: row 3 has no Y, row 5 no X.
  SetColumns({1, 2, 3, 4, BlankValue, 6, 7}, {10, 20, BlankValue, 40, 50, 60, 70});
  TPlotRec& p = CreateMPRPtr();
  TCurveBuildRequest q = Request(2, 6);
  TCurveBuildResult out;
  ASSERT_TRUE(NewPlotLine(p, q, out));
  ASSERT_EQ(p.Settings.Curves.size(), 1u);
  const TPlotCurveRec& c = p.Settings.Curves[0];
  EXPECT_EQ(c.XValues, (std::vector<Extended>{2, 4, 6}));
  EXPECT_EQ(c.YValues, (std::vector<Extended>{20, 40, 60}));
  EXPECT_EQ(c.PointCount, 3);
  EXPECT_EQ(c.CurveNumber, 1);
  EXPECT_EQ(c.FrameNumber, 1);
  EXPECT_EQ(c.FillColor, -1);
  EXPECT_EQ(c.PropertyValue, -999.0L);
  // One question for the X column and one for the Y column? No: a Yes
  // silences every later one.
  ASSERT_EQ(ui_.Shown.size(), 1u);
  EXPECT_NE(ui_.Shown[0].find("Missing data in row"), std::string::npos) << ui_.Shown[0];
  EXPECT_FALSE(q.AskMissingData);
  // The titles of a new plot: X below, Y to the left, vertical.
  ASSERT_EQ(p.TextItems.size(), 2u);
  EXPECT_EQ(p.TextItems[0].Text, "x  \\[m]");
  EXPECT_EQ(p.TextItems[0].AxisTitleMark, 1);
  // Below the tick labels: in 18 points of this measure 18 pixels high,
  // u = Round(1.2 x 18) = 22, the labels end 8 x 22 / 7 = 25 pixels below
  // the frame; two pixels more.
  EXPECT_EQ(p.TextItems[0].TextRect.Top, p.Settings.PlotRect.Bottom + 27);
  EXPECT_EQ(p.TextItems[1].Text, "y  [s]");
  EXPECT_EQ(p.TextItems[1].Orientation, 1);
  EXPECT_EQ(p.TextItems[1].AxisTitleMark, 2);
  EXPECT_EQ(out.LastLabel, 0);
}

TEST_F(PlotCurveBuilderTest, ANoDiscardsTheCurveAndFailuresSayWhy) {
  SetColumns({1, 2, 3}, {0, BlankValue, 2});
  TPlotRec& p = CreateMPRPtr();
  ui_.Answer = 7;  // No
  TCurveBuildRequest q = Request(1, 3);
  TCurveBuildResult out;
  EXPECT_FALSE(NewPlotLine(p, q, out));
  EXPECT_EQ(out.ModalResult, 0);
  ASSERT_EQ(p.Settings.Curves.size(), 1u);  // the head stays, without values
  EXPECT_FALSE(p.Settings.Curves[0].HasValues());
  // A logarithmic Y axis with a 0 in the range.
  ui_.Shown.clear();
  q = Request(1, 1);
  q.Template.LogScale[AxisY] = 1;
  EXPECT_FALSE(NewPlotLine(p, q, out));
  ASSERT_EQ(ui_.Shown.size(), 1u);
  EXPECT_NE(ui_.Shown[0].find("Log of zero or negative number in row 1"), std::string::npos) << ui_.Shown[0];
  // LastRow before FirstRow: no points.
  ui_.Shown.clear();
  q = Request(3, 2);
  EXPECT_FALSE(NewPlotLine(p, q, out));
  ASSERT_EQ(ui_.Shown.size(), 1u);
  EXPECT_NE(ui_.Shown[0].find("There are no data points to plot."), std::string::npos);
  // A column the table does not have.
  ui_.Shown.clear();
  q = Request(1, 3);
  q.Template.SourceColumn[AxisY] = 9;
  EXPECT_FALSE(NewPlotLine(p, q, out));
  EXPECT_EQ(kov::Run.ErrorCode, msgColumnNotFound);
  ASSERT_EQ(ui_.Shown.size(), 1u);
  EXPECT_NE(ui_.Shown[0].find("AxisVar=9"), std::string::npos) << ui_.Shown[0];
  EXPECT_NE(ui_.Shown[0].find("the Arrays Table"), std::string::npos) << ui_.Shown[0];
}

TEST_F(PlotCurveBuilderTest, OverlaysOnTheRightAxisGetOneTitle) {
  SetColumns({1, 2, 3}, {4, 5, 6});
  TPlotRec& p = CreateMPRPtr();
  TCurveBuildRequest q = Request(1, 3);
  TCurveBuildResult out;
  ASSERT_TRUE(NewPlotLine(p, q, out));
  p.Settings.AxisColor[AxisLeft] = PalRed;
  q = Request(1, 3);
  q.Overlay = true;
  q.Template.CurveNumber = 2;
  q.Template.YSide = 2;
  ASSERT_TRUE(NewPlotLine(p, q, out));
  ASSERT_EQ(p.TextItems.size(), 3u);
  const TPlotTextRec& right = p.TextItems[2];
  EXPECT_EQ(right.AxisTitleMark, 3);
  EXPECT_GT(right.TextRect.Left, p.Settings.PlotRect.Right);
  // The tool bar stands right of the right axis's title (and so of its
  // numbers), not over them.
  EXPECT_GT(p.Settings.ToolBarLeft, right.TextRect.Left + DrawnTextExtent(right, *q.Metrics).Width);
  EXPECT_EQ(p.Settings.AxisColor[AxisRight], PalRed);
  EXPECT_EQ(p.Settings.Curves[1].FrameNumber, 2);
  q.HasY2 = true;
  q.Template.CurveNumber = 3;
  ASSERT_TRUE(NewPlotLine(p, q, out));
  EXPECT_EQ(p.TextItems.size(), 3u);  // no second right title
  EXPECT_EQ(p.Settings.Curves.size(), 3u);
}

TEST_F(PlotCurveBuilderTest, AStringColumnPlotsPositions) {
  // A range starting after row 1 counts its rows from 1 as well, so that
  // every point lies inside its scale.
  struct Case { int First, Last; std::vector<Extended> X; Extended Max; };
  const Case cases[] = {{2, 3, {1, 2}, 2.5L}, {1, 3, {1, 2, 3}, 3.5L}};
  for (const Case& k : cases) {
    Plots.Reset();
    SetColumns({0, 0, 0}, {4, 5, 6});
    Tables.TableForms[tkArrays]->Columns->IsString = 1;
    TPlotRec& p = CreateMPRPtr();
    TCurveBuildRequest q = Request(k.First, k.Last);
    TCurveBuildResult out;
    ASSERT_TRUE(NewPlotLine(p, q, out));
    const TPlotCurveRec& c = p.Settings.Curves[0];
    EXPECT_EQ(c.XValues, k.X) << k.First;
    EXPECT_EQ(c.ScaleMin[AxisX], 0.5L) << k.First;
    EXPECT_EQ(c.ScaleMax[AxisX], k.Max) << k.First;
  }
  SetColumns({0, 0, 0}, {4, 5, 6});
  Tables.TableForms[tkArrays]->Columns->IsString = 1;
  TPlotRec& p = CreateMPRPtr();
  TCurveBuildRequest q = Request(1, 3);
  TCurveBuildResult out;
  ASSERT_TRUE(NewPlotLine(p, q, out));
  const TPlotCurveRec& c = p.Settings.Curves[0];
  EXPECT_EQ(c.XValues, (std::vector<Extended>{1, 2, 3}));
  EXPECT_EQ(c.ScaleMin[AxisX], 0.5L);
  EXPECT_EQ(c.ScaleMax[AxisX], 3.5L);
  EXPECT_EQ(c.ScaleInterval[AxisX], 1);
  EXPECT_EQ(c.LabelFormat[AxisX], LabelStrings);
  EXPECT_EQ(out.StringColumn[AxisX], Tables.TableForms[tkArrays]->Columns.get());
}

}  // namespace
}  // namespace kov
