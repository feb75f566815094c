// What the plot window draws stays inside its drawing area and clear of its
// own strips: the plot rectangle, every tick label and every title lies
// below the tab strip and off the floating tool bar, in a frame of the
// default size and in one of 640 x 480, for a first plot made by the set-up
// dialog (also after the document is saved and opened again) and for Y
// numbers so wide that they push the plot right.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPainter>
#include <QScrollBar>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PlotTableTest.h"
#include "RecordingCanvas.h"
#include "TestTempFolder.h"
#include "app/DocumentFile.h"
#include "macro/MacroRunner.h"
#include "plot/PlotModel.h"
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

  // The plot on show, painted as the window paints it, checked against the
  // window's drawing area less its tab strip and its tool bar.
  static void ExpectClearOfTheStrips(const std::string& what) {
    SCOPED_TRACE(what);
    kov::TPlotForm* w = kov::ShowPlotWindow();
    ASSERT_NE(w, nullptr);
    FlushEvents();
    kov::TRecordingDevice device;
    {
      QPainter painter(&device);
      w->PaintArea(painter);
    }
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
  TTempFolder folder("plot_layout_wide");
  const std::filesystem::path here = std::filesystem::current_path();
  kov::RunMacroLines({"MODIFYAX Y PLOT=1 FORMAT=E5"}, "layout", folder.Path().string());
  std::filesystem::current_path(here);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  const kov::TPlotCurveRec& c = kov::Plots.Plot(1)->Settings.Curves.at(0);
  ASSERT_EQ(c.LabelFormat[kov::AxisY], kov::LabelExponential);
  ASSERT_EQ(c.LabelDigits[kov::AxisY], 5);
  ForEachFrameSize([](const std::string& size) { ExpectClearOfTheStrips(size); });
}

}  // namespace
}  // namespace kovtest
