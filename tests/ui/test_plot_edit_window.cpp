// Editing in the plot window itself: the window's area events reach the
// editing controller, its overlay and status strip show the crosshair, and
// the window's own painting makes the pictures. The plot rectangle is
// (100, 50) - (500, 350) with X 0..10 and Y 0..50.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include "FrameTest.h"
#include "core/Settings.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotExport.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotFormEditing.h"
#include "plot/ui/PlotToolBar.h"

namespace kovtest {
namespace {

using kov::Extended;

class PlotEditWindowTest : public FrameTest {
 protected:
  void TearDown() override {
    kov::Plots.Reset();
    FrameTest::TearDown();
  }
  // A plot of y = 2x + 0.5 for x = 0..10 in blue.
  static kov::TPlotRec& NewPlot() {
    kov::TPlotRec& p = kov::CreateMPRPtr();
    p.FrameLeft = 100;
    p.FrameTop = 50;
    p.FrameRight = 500;
    p.FrameBottom = 350;
    p.Settings.PlotRect = {100, 50, 500, 350};
    p.Settings.BackgroundWhite = 1;
    p.Settings.ToolBarLeft = 560;
    p.Settings.ToolBarTop = 60;
    kov::TPlotCurveRec c;
    c.AxisName = {"", "x", "y"};
    c.Color = kov::PalBlue;
    c.LineType = 1;
    c.ScaleMin = {0, 0, 0};
    c.ScaleMax = {0, 10, 50};
    c.Divisions = {0, 5, 5};
    c.LabelFormat = {0, kov::LabelAutomatic, kov::LabelAutomatic};
    c.LabelDigits = {0, 3, 3};
    std::vector<Extended> x, y;
    for (int i = 0; i <= 10; ++i) {
      x.push_back(i);
      y.push_back(2 * i + 0.5L);
    }
    c.SetPoints(x, y);
    p.Settings.Curves.push_back(c);
    return p;
  }
  static void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
  }
  static void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
    Mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
    Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
  }
  // Lets the window paint once, so that text items are measured.
  static void Paint(kov::TPlotForm* w) {
    QImage img(800, 600, QImage::Format_RGB32);
    QPainter painter(&img);
    w->PaintArea(painter);
  }
};

TEST_F(PlotEditWindowTest, TextArrowUndoCopyPastePicturesAndCrosshair) {
  NewPlot();
  NewPlot();
  kov::Settings.Preferences.PictureResolution = 1;
  kov::Settings.Preferences.ColourOutput = 1;
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SelectTab(0);
  kov::TPlotFormEditing& editing = kov::PlotEditingOf(*w);
  EXPECT_EQ(&editing, &kov::PlotEditingOf(*w));  // made once
  kov::TPlotEditController& c = editing.Controller();
  QWidget* area = w->Area();
  EXPECT_TRUE(editing.ToolBar()->isVisibleTo(w));

  // A text item and an arrow, undone and redone.
  c.AddTextItem("Efficiency");
  ASSERT_EQ(w->WorkingPlot().TextItems.size(), 1u);
  c.AddLine();
  Drag(area, {200, 300}, {330, 300});
  ASSERT_EQ(w->WorkingPlot().Objects.size(), 1u);
  EXPECT_EQ(w->WorkingPlot().Objects[0].ObjRect, (kov::TSmallRect{200, 300, 330, 300}));
  w->WorkingPlot().Objects[0].ArrowStyle = 1;
  c.Undo();
  EXPECT_TRUE(w->WorkingPlot().Objects.empty());
  c.Undo();
  ASSERT_EQ(w->WorkingPlot().Objects.size(), 1u);
  // The record follows the working copy.
  EXPECT_EQ(kov::Plots.Plot(1)->Objects.size(), 1u);

  // The text item copied from plot 1 and pasted into plot 2.
  Paint(w);
  const kov::TSmallRect r = w->WorkingPlot().TextItems[0].TextRect;
  ASSERT_NE(r.Right, 999);
  Mouse(area, QEvent::MouseButtonPress, {r.Left + 2, r.Top + 2}, Qt::LeftButton, Qt::LeftButton);
  Mouse(area, QEvent::MouseButtonRelease, {r.Left + 2, r.Top + 2}, Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(kov::NTextItemsSelected(w->WorkingPlot()), 1);
  EXPECT_TRUE(editing.ToolBar()->AlignButton->isEnabled());
  c.Copy();
  ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(kov::PlotTextsMime));
  w->SelectTab(1);
  ASSERT_EQ(w->WorkingPlotNumber(), 2);
  EXPECT_TRUE(w->WorkingPlot().TextItems.empty());
  c.Paste();
  ASSERT_EQ(w->WorkingPlot().TextItems.size(), 1u);
  EXPECT_EQ(w->WorkingPlot().TextItems[0].Text, "Efficiency");
  EXPECT_EQ(w->WorkingPlot().TextItems[0].TextRect.Left, r.Left + 10);
  EXPECT_EQ(w->WorkingPlot().TextItems[0].TextRect.Top, r.Top + 10);
  EXPECT_EQ(kov::Plots.Plot(2)->TextItems.size(), 1u);

  // Pictures from the window's own painting.
  QTemporaryDir dir;
  ASSERT_TRUE(kov::SavePlotPicture(editing, dir.filePath("plot.png")));
  QImage png(dir.filePath("plot.png"));
  ASSERT_FALSE(png.isNull());
  // The frame lands at (60, 40); y = 2x + 0.5 at x = 5 is 10.5: pixel
  // (60 + 200, 340 - 63).
  EXPECT_EQ(png.width(), 520);
  bool blue = false;
  for (int y = 276; y <= 278; ++y) blue = blue || png.pixelColor(260, y) == QColor(0, 0, 255);
  EXPECT_TRUE(blue);
  ASSERT_TRUE(kov::SavePlotPicture(editing, dir.filePath("plot.svg")));
  QFile svg(dir.filePath("plot.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray text = svg.readAll();
  EXPECT_TRUE(text.contains("<svg"));
  EXPECT_TRUE(text.contains("#0000ff"));

  // The crosshair: (300, 200) is x = 5 and y = 25 in the status strip.
  c.SetCrosshairs(true);
  EXPECT_TRUE(editing.StatusBar()->isVisibleTo(w));
  Mouse(area, QEvent::MouseMove, {300, 200}, Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(editing.StatusBar()->text().startsWith("X=5")) << editing.StatusBar()->text().toStdString();
  EXPECT_TRUE(editing.StatusBar()->text().contains("Y=25")) << editing.StatusBar()->text().toStdString();
  Mouse(area, QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton, Qt::LeftButton);
  Mouse(area, QEvent::MouseButtonRelease, {300, 200}, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(editing.StatusBar()->isVisibleTo(w));
  EXPECT_FALSE(editing.ToolBar()->CrossHairsButton->isChecked());
}

}  // namespace
}  // namespace kovtest
