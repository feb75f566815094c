// What the plot window draws stays inside its drawing area and clear of its
// own strips: the plot rectangle, every tick label and every title lies
// below the tab strip and off the floating tool bar, in a frame of the
// default size and in one of 640 x 480, for a first plot made by the set-up
// dialog (also after the document is saved and opened again) and for Y
// numbers so wide that they push the plot right.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PlotTableTest.h"
#include "RecordingCanvas.h"
#include "core/ui/Drawing.h"
#include "TestTempFolder.h"
#include "app/DocumentFile.h"
#include "macro/MacroRunner.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotExport.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotFormEditing.h"
#include "plot/ui/PlotSetupDlg.h"
#include "plot/ui/PlotToolBar.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"

namespace kovtest {
namespace {

class PlotFrameLayoutTest : public PlotTableTest {
 protected:
  // Equations, and the table of their first two variables with the first
  // column filled from First in steps of Step, solved.
  void Table(const std::string& equations, const std::string& x, const std::string& y, int runs,
             kov::Extended first, kov::Extended step) {
    Type(equations);
    Trigger("CheckFormat1");
    kov::TTableForm* f = kov::MakeParametricTable({VarNo(x), VarNo(y)}, runs, "Table 1");
    ASSERT_NE(f, nullptr);
    for (int r = 1; r <= runs; ++r) f->SetmyCell(0, 1, first + (r - 1) * step, r, 1, 1);
    kov::ShowTableWindow(kov::tkParametric);
    FlushEvents();
    kov::Tables.FirstRun = 1;
    kov::Tables.LastRun = runs;
    kov::DoSolveTable();
  }
  // Plots > New Plot Window > X-Y Plot: the first column against the
  // second, as the dialog proposes them.
  static void PlotSecondAgainstFirst() {
    kov::TPlotSetup d;
    d.FormActivate();
    d.ListBoxY->clearSelection();
    d.ListBoxY->item(1)->setSelected(true);
    d.ListBoxYClick();
    d.OKBtnClick();
    ASSERT_EQ(d.result(), QDialog::Accepted);
  }

  // Macro lines run in a folder of their own (the run's folder is left
  // again afterwards).
  static void RunLines(const std::vector<std::string>& lines) {
    TTempFolder folder("plot_layout");
    const std::filesystem::path here = std::filesystem::current_path();
    kov::RunMacroLines(lines, "layout", folder.Path().string());
    std::filesystem::current_path(here);
  }
  // The plot window brought up, and its drawing area painted on Device as
  // the window paints it (null without a window).
  static kov::TPlotForm* PaintShown(QPaintDevice& device) {
    kov::TPlotForm* w = kov::ShowPlotWindow();
    if (!w) return nullptr;
    FlushEvents();
    QPainter painter(&device);
    w->PaintArea(painter);
    return w;
  }

  // The plot on show, painted as the window paints it, checked against the
  // window's drawing area less its tab strip and its tool bar.
  static void ExpectClearOfTheStrips(const std::string& what) {
    SCOPED_TRACE(what);
    kov::TRecordingDevice device;
    kov::TPlotForm* w = PaintShown(device);
    ASSERT_NE(w, nullptr);
    w->UpdateScrollRange();
    ASSERT_EQ(w->ScrollPosition(), QPoint(0, 0));
    const int tabs = w->TabStripHeight();
    // The whole drawing: what the window shows and what it scrolls to.
    const QRect drawing(0, tabs, w->Area()->width() + w->HorizontalScrollBar()->maximum(),
                        w->Area()->height() - tabs + w->VerticalScrollBar()->maximum());
    const kov::TPlotToolBar* bar = kov::PlotEditingOf(*w).ToolBar();
    const QRect tools = bar->isVisibleTo(w) ? bar->geometry() : QRect();
    const kov::TSmallRect& r = w->WorkingPlot().Settings.PlotRect;
    const QRect frame(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
    EXPECT_TRUE(drawing.contains(frame)) << "frame " << r.Left << "," << r.Top << " - " << r.Right << "," << r.Bottom;
    EXPECT_FALSE(frame.intersects(tools)) << "frame right " << r.Right << ", tool bar from " << tools.left();
    ASSERT_FALSE(device.Engine.Texts.empty());
    for (const auto& t : device.Engine.Texts) {
      const QRectF ink = kov::InkOf(t, &device);
      if (ink.isEmpty()) continue;
      const std::string text = t.Text.toStdString();
      EXPECT_GE(ink.top(), tabs) << text;
      EXPECT_GE(ink.left(), drawing.left()) << text;
      EXPECT_LE(ink.right(), drawing.right()) << text;
      EXPECT_LE(ink.bottom(), drawing.bottom()) << text;
      EXPECT_FALSE(ink.intersects(QRectF(tools))) << text << " at " << ink.left() << "," << ink.top();
    }
  }

  // A frame of the default size, and one of 640 x 480.
  void ForEachFrameSize(const std::function<void(const std::string&)>& check) {
    const QSize start = frame->size();
    for (const QSize size : {start, QSize(640, 480)}) {
      frame->resize(size);
      FlushEvents();
      check(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
  }
};

// The README's first problem: Q against T_2, the first plot of the document
// made by the set-up dialog before any plot window exists; its top label,
// 11000, sits below the tab strip, also in the document opened again.
TEST_F(PlotFrameLayoutTest, AFirstPlotMadeByTheDialogLiesBelowTheTabStrip) {
  Table("m = 50\nc_p = 4.18\nT_1 = 20\nQ = m*c_p*(T_2 - T_1)\n", "T_2", "Q", 5, 30, 10);
  ASSERT_EQ(kov::PlotWindow(), nullptr);
  PlotSecondAgainstFirst();
  ASSERT_EQ(kov::Plots.Count(), 1);
  // Q runs 2090 .. 10450 (50 x 4.18 x 10 .. 50): the scale ends at 11000.
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.Curves.at(0).ScaleMax[kov::AxisY], 11000);
  ForEachFrameSize([](const std::string& size) { ExpectClearOfTheStrips("made, " + size); });

  TTempFolder folder("plot_layout");
  const std::string file = folder.Dir() + "first.KOV";
  kov::SaveDocument(file, false, false, false);
  kov::Workspace.DocumentSaved = true;
  ASSERT_TRUE(frame->OpenFileName(file));
  ASSERT_EQ(kov::Plots.Count(), 1);
  ForEachFrameSize([](const std::string& size) { ExpectClearOfTheStrips("opened again, " + size); });
}

// y = 123456 x^2 written in E format with five digits: the numbers push the
// plot right, and the tool bar moves right with it.
TEST_F(PlotFrameLayoutTest, WideNumbersMoveThePlotAndItsToolBarTogether) {
  Table("y = 123456*x^2\n", "x", "y", 11, 0, 1);
  PlotSecondAgainstFirst();
  ASSERT_EQ(kov::Plots.Count(), 1);
  RunLines({"MODIFYAX Y PLOT=1 FORMAT=E5"});
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  const kov::TPlotCurveRec& c = kov::Plots.Plot(1)->Settings.Curves.at(0);
  ASSERT_EQ(c.LabelFormat[kov::AxisY], kov::LabelExponential);
  ASSERT_EQ(c.LabelDigits[kov::AxisY], 5);
  ForEachFrameSize([](const std::string& size) { ExpectClearOfTheStrips(size); });
}

// The report's pictures of the README's plot (T_2 [C] and Q [kJ]), made at
// 600 dots per inch: in the picture as on the screen, the X title's ink
// lies below the ink of the X numbers and the Y title's left of the Y
// numbers'.
TEST_F(PlotFrameLayoutTest, TitlesKeepClearOfTheNumbersInAPicture) {
  Table("m = 50\nc_p = 4.18\nT_1 = 20\nQ = m*c_p*(T_2 - T_1)\n", "T_2", "Q", 5, 30, 10);
  kov::Workspace.MainProblem->Var(VarNo("T_2"))->Units = "C";
  kov::Workspace.MainProblem->Var(VarNo("Q"))->Units = "kJ";
  PlotSecondAgainstFirst();
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  FlushEvents();
  kov::TPlotHost& host = kov::PlotEditingOf(*w);
  for (const kov::Extended scale : {kov::Extended(1), kov::Extended(300) / 96, kov::Extended(600) / 96}) {
    SCOPED_TRACE(static_cast<double>(scale));
    const kov::TPictureLayout layout = kov::LayoutPicture(host.WorkingPlot(), scale);
    kov::TRecordingDevice device;
    {
      QPainter painter(&device);
      kov::PaintLayout(host, painter, layout, scale, true);
    }
    const kov::TSmallRect& r = layout.Plot.Settings.PlotRect;
    double numbersBottom = -1e9, titleTop = 1e9, numbersLeft = 1e9, titleRight = -1e9;
    for (const auto& t : device.Engine.Texts) {
      const QRectF ink = kov::InkOf(t, &device);
      // The titles are bold (the subscript 2 of T_2 is a part of one).
      const bool number = !t.Font.bold();
      if (number && t.Origin.y() > r.Bottom) numbersBottom = std::max(numbersBottom, ink.bottom());
      if (number && t.Origin.x() < r.Left) numbersLeft = std::min(numbersLeft, ink.left());
      if (!number && t.Origin.y() > r.Bottom) titleTop = std::min(titleTop, ink.top());
      // Turned to read upward: the descent lies right of the base line.
      if (!number && t.Origin.x() < r.Left && t.Origin.y() < r.Bottom)
        titleRight = std::max(titleRight, t.Origin.x() + QFontMetricsF(t.Font, &device).descent());
    }
    ASSERT_GT(numbersBottom, r.Bottom);
    ASSERT_LT(titleTop, 1e9);
    EXPECT_GT(titleTop, numbersBottom + scale) << "title top " << titleTop << ", numbers' bottom " << numbersBottom;
    EXPECT_LT(titleRight, numbersLeft - scale) << "title right " << titleRight << ", numbers' left " << numbersLeft;
  }
}

// The T-s chart of water with isobars up to 12000 kPa, on a logarithmic T
// axis with grid lines at 2 to 9 of each decade: the white ground of a
// value label covers no part of the thick dome line, and the grid lines
// run on through the grounds, between the characters.
TEST_F(PlotFrameLayoutTest, ChartLabelsLeaveTheDomeAndTheGridLinesVisible) {
  RunLines({"PROPPLOT STEAM_IAPWS TS 3 100 1000 12000 1 0.1 DOQLINES",
            "MODIFYAX Y PLOT=1 LOG MIN=10 MAX=1000 GRIDS=ON TICKS239"});
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_EQ(kov::Plots.Count(), 1);
  kov::TRecordingDevice device;
  kov::TPlotForm* w = PaintShown(device);
  ASSERT_NE(w, nullptr);
  QImage image(w->Area()->size(), QImage::Format_RGB32);
  PaintShown(image);
  const kov::TPlotSettingsRec& s = w->WorkingPlot().Settings;
  const QRectF frame(QPointF(s.PlotRect.Left, s.PlotRect.Top), QPointF(s.PlotRect.Right, s.PlotRect.Bottom));
  // The labels' grounds: the white boxes inside the frame smaller than it.
  std::vector<QPolygonF> grounds;
  for (const auto& r : device.Engine.Rects) {
    const QRectF box = r.Points.boundingRect();
    if (r.Brush.color() == QColor(Qt::white) && frame.contains(box) && box.width() < frame.width() / 2)
      grounds.push_back(r.Points);
  }
  ASSERT_GE(grounds.size(), 5u);
  // The dome: the thick lines.
  int domeSegments = 0;
  for (const auto& line : device.Engine.Polygons) {
    if (line.Pen.widthF() < 2 || line.Points.size() < 2) continue;
    for (qsizetype i = 1; i < line.Points.size(); ++i) {
      ++domeSegments;
      const QPointF a = line.Points[i - 1], b = line.Points[i];
      const int steps = std::max(1, static_cast<int>(QLineF(a, b).length() * 2));
      for (int k = 0; k <= steps; ++k) {
        const QPointF c = a + (b - a) * (static_cast<double>(k) / steps);
        // The line's width round its middle.
        const double half = line.Pen.widthF() / 2;
        for (const QPolygonF& g : grounds)
          for (const QPointF p : {c, c + QPointF(half, 0), c - QPointF(half, 0), c + QPointF(0, half), c - QPointF(0, half)})
            EXPECT_FALSE(g.containsPoint(p, Qt::OddEvenFill))
              << "dome at " << p.x() << "," << p.y() << " under the ground at " << g.boundingRect().x() << ","
              << g.boundingRect().y();
      }
    }
  }
  ASSERT_GT(domeSegments, 10);
  // Each horizontal grid line through a ground shows in it.
  const QRgb grid = kov::ColorOfIndex(s.GridColor).rgb();
  int crossings = 0;
  for (const QPolygonF& g : grounds) {
    const QRectF box = g.boundingRect();
    for (const auto& l : device.Engine.PenLines) {
      if (l.Pen.color().rgb() != grid || l.Line.y1() != l.Line.y2()) continue;
      const int y = static_cast<int>(l.Line.y1());
      int inside = 0, shown = 0;
      for (int x = static_cast<int>(box.left()); x <= static_cast<int>(box.right()); ++x) {
        if (!g.containsPoint(QPointF(x + 0.5, y + 0.5), Qt::OddEvenFill) ||
            !g.containsPoint(QPointF(x + 0.5, y - 1.5), Qt::OddEvenFill) ||
            !g.containsPoint(QPointF(x + 0.5, y + 2.5), Qt::OddEvenFill))
          continue;
        if (x < std::min(l.Line.x1(), l.Line.x2()) || x > std::max(l.Line.x1(), l.Line.x2())) continue;
        ++inside;
        if (image.pixel(x, y) == grid) ++shown;
      }
      if (inside < 4) continue;
      ++crossings;
      EXPECT_GT(shown, 0) << "grid line " << y << " through the ground at " << box.x() << "," << box.y();
    }
  }
  EXPECT_GT(crossings, 0);
}

}  // namespace
}  // namespace kovtest
