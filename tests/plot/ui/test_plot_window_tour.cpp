// The example document of plots, examples/plot_tour.KOV: the thermal
// efficiency of an ideal gas-turbine cycle against its pressure ratio for two
// heat-capacity ratios (an X-Y plot with symbols and a legend), the
// temperature ratio on logarithmic axes, and the efficiency over pressure
// ratio and heat-capacity ratio as colour bands and as a 3-D surface. With
// KOV_WRITE_EXAMPLES set the document is made anew through the plot model;
// the test then opens it and checks what it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "FrameTest.h"
#include "app/DocumentFile.h"
#include "core/Globals.h"
#include "plot/Plot3D.h"
#include "plot/PlotCurves.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotForm.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"

namespace kovtest {
namespace {

using kov::Extended;
using kov::TPlotCurveRec;
using kov::TPlotRec;

constexpr int Runs = 12;
const char* const TourEquations =
    "\"Ideal gas-turbine (Brayton) cycle: efficiency against pressure ratio\"\n"
    "k = 1.4\n"
    "eta = 1 - PR^(-(k - 1)/k)\n"
    "eta_2 = 1 - PR^(-(1.3 - 1)/1.3)\n"
    "T_ratio = PR^((k - 1)/k)\n";

class PlotTourTest : public FrameTest {
 protected:
  void TearDown() override {
    kov::Plots.Reset();
    FrameTest::TearDown();
    kov::Tables.Reset();
  }
  static TPlotCurveRec TableCurve(int xc, int yc, int number, int color, int symbol) {
    kov::TTableForm* f = kov::Tables.TableForms[kov::tkParametric].get();
    TPlotCurveRec c;
    c.TableKind = kov::TableKindParametric;
    c.TableRec = kov::Tables.TableLists[kov::tkParametric].front().get();
    c.SourceTableName = c.TableRec->Name;
    c.SourceColumn = {0, static_cast<int16_t>(f->theDataLink(xc)->VarIndex),
                      static_cast<int16_t>(f->theDataLink(yc)->VarIndex)};
    c.AxisName = {"", "PR", "eta"};
    c.CurveNumber = static_cast<int16_t>(number);
    c.Color = static_cast<int16_t>(color);
    c.LineType = 1;
    c.Symbol = static_cast<int16_t>(symbol);
    c.SymbolSize = 7;
    c.SymbolEvery = 1;
    c.FirstRow = 1;
    c.LastRow = Runs;
    c.AllRows = 1;
    c.HotWire = 1;
    c.LabelFormat = {0, kov::LabelAutomatic, kov::LabelAutomatic};
    c.LabelDigits = {0, 3, 3};
    std::vector<Extended> x, y;
    for (int r = 1; r <= Runs; ++r) {
      std::string t;
      uint8_t input = 0;
      x.push_back(f->GetMyCell(0, r, xc, t, input, 2));
      y.push_back(f->GetMyCell(0, r, yc, t, input, 2));
    }
    c.SetPoints(x, y);
    return c;
  }
  static TPlotRec& NewPlot(const std::string& name) {
    TPlotRec& p = kov::CreateMPRPtr({24, 0, 0});
    p.PlotName = name;
    p.Settings.PlotRect = {110, 60, 560, 380};
    p.FrameLeft = 110;
    p.FrameTop = 60;
    p.FrameRight = 560;
    p.FrameBottom = 380;
    p.Settings.BackgroundWhite = 1;
    p.Settings.ToolBarVisible = 0;
    p.Settings.WindowWidth = 680;
    p.Settings.WindowHeight = 500;
    return p;
  }
  static void Text(TPlotRec& p, const std::string& text, int left, int top, int mark, int orientation = 0,
                   int legend = 0) {
    kov::TPlotTextRec& t = kov::NewText(p.TextItems, &p.Settings.PlotRect, text, static_cast<uint8_t>(orientation),
                                        static_cast<int16_t>(legend), 1, 11, 0, 0, 0);
    t.TextRect = {static_cast<int16_t>(left), static_cast<int16_t>(top), 999, 999};
    t.HomeRect = t.TextRect;
    t.AxisTitleMark = static_cast<int16_t>(mark);
  }
  // Thermal efficiency of the ideal cycle.
  static double Eta(double pr, double k) { return 1 - std::pow(pr, -(k - 1) / k); }
  // A grid curve (bands, kind 5) or a surface curve (kind 6) of the
  // efficiency over PR 2..30 and k 1.2..1.45 on a 20 x 20 grid.
  static TPlotCurveRec GridCurve(uint8_t kind) {
    constexpr int n = 20;
    const double x0 = 2, x1 = 30, y0 = 1.2, y1 = 1.45;
    TPlotCurveRec c;
    c.CurveKind = kind;
    c.CurveNumber = 1;
    c.LineType = 1;
    c.AxisName = {"", "PR", "k"};
    c.ZName = "eta";
    c.ZCaption = "eta";
    c.ScaleMin = {0, x0, y0};
    c.ScaleMax = {0, x1, y1};
    c.Divisions = {0, 7, 5};
    c.ScaleInterval = {0, 4, 0.05L};
    c.LabelFormat = {0, kov::LabelAutomatic, kov::LabelAutomatic};
    c.LabelDigits = {0, 3, 3};
    double zlo = 1, zhi = 0;
    std::vector<double> z;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) {
        z.push_back(Eta(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * j / n));
        zlo = std::min(zlo, z.back());
        zhi = std::max(zhi, z.back());
      }
    std::vector<Extended> x, y;
    if (kind == kov::CurveKindBands) {
      x = {n, x0, x1};
      for (double v : z) x.push_back(v);
      y.assign(16, 0);
      y[0] = n;
      y[1] = y0;
      y[2] = y1;
      y[3] = 0.2L;
      y[4] = 0.65L;
      y[5] = 0.05L;
      y[6] = 1;  // full spectrum
      y.resize(x.size(), 0);
    } else {
      x.assign(20, 0);
      y.assign(20, 0);
      x[0] = n;
      y[0] = n;
      x[1] = x0;
      x[2] = x1;
      y[1] = y0;
      y[2] = y1;
      x[3] = zlo;
      y[3] = zhi;
      x[4] = 1;  // legend
      x[5] = 3;
      x[6] = 4;
      x[7] = 8;
      y[5] = y[6] = y[7] = 1;
      x[8] = y[8] = -1;
      x[9] = y[9] = 1;
      x[10] = zlo;
      y[10] = zhi;
      for (double v : z) {
        x.push_back((v - zlo) / (zhi - zlo));
        y.push_back((v - zlo) / (zhi - zlo));
      }
    }
    c.SetPoints(x, y);
    return c;
  }

  // The curve builder makes Curve (its source columns, rows and look) from
  // the table into Plot, as the plot set-up does.
  static void Build(TPlotRec& plot, const TPlotCurveRec& curve, bool overlay) {
    kov::TCurveBuildRequest q;
    q.Template = curve;
    q.Template.SetPoints({}, {});
    q.Overlay = overlay;
    q.TabStripHeight = 24;
    kov::TCurveBuildResult made;
    ASSERT_TRUE(kov::NewPlotLine(plot, q, made));
    // The window fits the builder's plot rectangle with its labels.
    plot.Settings.WindowWidth = static_cast<int16_t>(plot.Settings.PlotRect.Right + 100);
    plot.Settings.WindowHeight = static_cast<int16_t>(plot.Settings.PlotRect.Bottom + 90);
  }
  void MakeTour(const std::string& file) {
    Type(TourEquations);
    Trigger("CheckFormat1");
    kov::TTableForm* f = kov::MakeParametricTable({VarNo("PR"), VarNo("eta"), VarNo("eta_2"), VarNo("T_ratio")},
                                                  Runs, "Pressure ratio");
    ASSERT_NE(f, nullptr);
    for (int r = 1; r <= Runs; ++r) f->SetmyCell(0, 1, std::pow(2.0L, r / 2.0L), r, 1, 1);
    kov::ShowTableWindow(kov::tkParametric);
    kov::Tables.FirstRun = 1;
    kov::Tables.LastRun = Runs;
    kov::DoSolveTable();
    ASSERT_EQ(kov::Run.ErrorCode, 0);

    // 1: efficiency against pressure ratio, two curves with symbols and a
    // legend, made by the curve builder from the table's rows.
    TPlotRec& xy = NewPlot("Efficiency");
    TPlotCurveRec a = TableCurve(1, 2, 1, kov::PalBlue, 2);
    // The names the set-up shows as axis titles.
    a.AxisName = {"", "Pressure ratio PR", "Thermal efficiency"};
    a.ScaleMin = {0, 0, 0};
    a.ScaleMax = {0, 70, 0.8L};
    a.Divisions = {0, 7, 8};
    a.ScaleInterval = {0, 10, 0.1L};
    a.GridLines = {0, 1, 1};
    TPlotCurveRec b = TableCurve(1, 3, 2, kov::PalRed, 3);
    b.AxisName = a.AxisName;
    b.ScaleMin = a.ScaleMin;
    b.ScaleMax = a.ScaleMax;
    b.Divisions = a.Divisions;
    b.ScaleInterval = a.ScaleInterval;
    b.GridLines = {0, 0, 0};
    Build(xy, a, false);
    Build(xy, b, true);
    ASSERT_EQ(xy.Settings.Curves.size(), 2u);
    xy.Settings.Description = "Ideal Brayton cycle: thermal efficiency against pressure ratio";
    const kov::TSmallRect r = xy.Settings.PlotRect;
    Text(xy, "k = 1.4", r.Right - 150, r.Top + 200, 0, 0, 1);
    Text(xy, "k = 1.3", r.Right - 150, r.Top + 225, 0, 0, 2);
    // An arrow to the point of run 9: PR = 2^4.5 = 22.63, eta = 0.5897.
    const int px = r.Left + static_cast<int>(std::lround(22.627 / 70 * (r.Right - r.Left)));
    const int py = r.Bottom - static_cast<int>(std::lround(0.5897 / 0.8 * (r.Bottom - r.Top)));
    kov::AddLine(xy.Objects).ObjRect = {static_cast<int16_t>(px + 45), static_cast<int16_t>(py - 28),
                                        static_cast<int16_t>(px + 3), static_cast<int16_t>(py - 2)};
    xy.Objects.back().ArrowStyle = 1;
    Text(xy, "PR = 22.6: eta = 0.59", px + 48, py - 48, 0);

    // 2: the temperature ratio on logarithmic axes (a straight line).
    TPlotRec& lg = NewPlot("Log axes");
    TPlotCurveRec t = TableCurve(1, 4, 1, kov::PalGreen, 7);
    t.AxisName = {"", "Pressure ratio PR", "T2/T1"};
    t.LogScale = {0, 1, 1};
    t.GridLines = {0, 1, 1};
    t.ScaleMin = {0, 1, 1};
    t.ScaleMax = {0, 100, 10};
    t.Divisions = {0, 2, 1};
    t.LogTicks = {0, 1, 1};
    Build(lg, t, false);

    // 3: colour bands of the efficiency over PR and k.
    TPlotRec& bands = NewPlot("Bands");
    bands.Settings.Curves = {GridCurve(kov::CurveKindBands)};
    bands.Settings.ColorBandLegend = 1;
    bands.Settings.PlotRect = {110, 60, 500, 380};
    bands.FrameRight = 500;
    Text(bands, "Pressure ratio PR [-]", 240, 410, 1);
    Text(bands, "k [-]", 60, 240, 2, 1);

    // 4: the same as a 3-D surface.
    TPlotRec& surface = NewPlot("3-D view");
    surface.Settings.Curves = {GridCurve(kov::CurveKind3D)};
    kov::TView3DState view = kov::NewSurfaceView();
    view.Lighting = 1;
    kov::WriteView3D(view, std::span(surface.Settings.View3DOptions).subspan(1),
                     std::span(surface.Settings.View3DValues).subspan(1));

    kov::Plots.CurrentPlot = 1;
    kov::SaveDocument(file, false, false, false);
  }
};

TEST_F(PlotTourTest, ExampleDocumentHoldsItsFourPlots) {
  const std::string example = std::string(KOV_EXAMPLES_DIR) + "/plot_tour.KOV";
  if (qEnvironmentVariableIsSet("KOV_WRITE_EXAMPLES")) {
    MakeTour(example);
    kov::Plots.Reset();
    kov::Tables.Reset();
  }
  ASSERT_TRUE(frame->OpenFileName(example));
  ASSERT_EQ(kov::Plots.Count(), 4);
  const char* names[] = {"Efficiency", "Log axes", "Bands", "3-D view"};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(kov::Plots.Plot(i)->PlotName, names[i - 1]) << i;
  const TPlotRec& xy = *kov::Plots.Plot(1);
  ASSERT_EQ(xy.Settings.Curves.size(), 2u);
  // The first curve's points are the solved table's: eta at PR = 2 (run 2)
  // by hand is 1 - 2^(-0.4/1.4) = 0.17969.
  EXPECT_NEAR(static_cast<double>(xy.Settings.Curves[0].YValues[1]), 1 - std::pow(2.0, -0.4 / 1.4), 1e-9);
  EXPECT_EQ(kov::Plots.Plot(2)->Settings.Curves[0].LogScale[kov::AxisX], 1);
  EXPECT_EQ(kov::Plots.Plot(3)->Settings.Curves[0].CurveKind, kov::CurveKindBands);
  EXPECT_EQ(kov::Plots.Plot(4)->Settings.Curves[0].CurveKind, kov::CurveKind3D);
  // The window opens on the first plot.
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->TabBar()->count(), 4);
  EXPECT_EQ(w->WorkingPlotNumber(), 1);
}

}  // namespace
}  // namespace kovtest
