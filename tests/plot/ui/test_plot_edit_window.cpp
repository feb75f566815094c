// Editing in the plot window itself: the window's area events reach the
// editing controller, its overlay and status strip show the crosshair, and
// the window's own painting makes the pictures. The plot rectangle is
// (100, 50) - (500, 350) with X 0..10 and Y 0..50.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QToolButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <thread>
#include <QStyleHints>
#include <QGuiApplication>
#include <QAction>

#include "DialogWaits.h"
#include "FrameTest.h"
#include "RecordingCanvas.h"
#include "SurfaceCurve.h"
#include "app/CommandState.h"
#include "core/Settings.h"
#include "plot/PlotEditing.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotExport.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotFormEditing.h"
#include "plot/ui/Plot3DPanel.h"
#include "plot/ui/PlotPictureFile.h"
#include "plot/ui/Plot3DView.h"
#include "plot/ui/PlotToolBar.h"
#include "plot/ui/SmallPlotDialogs.h"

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
  static void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &e);
  }
  // A surface plot of 4 x 4 cells, flat at half height.
  static kov::TPlotRec& NewSurfacePlot() {
    kov::TPlotRec& p = NewPlot();
    p.Settings.Curves.front() = kov::FlatSurface(0.5);
    kov::WriteView3D(kov::NewSurfaceView(), std::span(p.Settings.View3DOptions).subspan(1),
                     std::span(p.Settings.View3DValues).subspan(1));
    return p;
  }
};

// A plot larger than the window scrolls: the bars cover what was drawn, the
// wheel moves the vertical position, and presses hit the items at their
// scrolled places. A 3-D view does not scroll.
TEST_F(PlotEditWindowTest, ALargePlotScrollsByTheBarsAndTheWheel) {
  NewPlot();
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->resize(300, 250);
  kov::TPlotEditController& c = kov::PlotEditingOf(*w).Controller();
  c.AddTextItem("Far");
  kov::TPlotTextRec& t = w->WorkingPlot().TextItems[0];
  t.TextRect = {450, 320, 999, 999};
  Paint(w);
  w->UpdateScrollRange();
  QScrollBar* h = w->HorizontalScrollBar();
  QScrollBar* v = w->VerticalScrollBar();
  ASSERT_TRUE(h->isVisibleTo(w));
  ASSERT_TRUE(v->isVisibleTo(w));
  // Everything drawn (at least the frame and 25 pixels round it) can be
  // brought into view.
  EXPECT_GE(h->maximum() + w->Area()->width(), 525);
  EXPECT_GE(v->maximum() + w->Area()->height(), 375);
  EXPECT_EQ(w->Area()->width(), w->width() - v->width());
  // The wheel: a notch towards the user scrolls down by its delta.
  QWheelEvent wheel(QPointF(50, 50), w->Area()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -60),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w->Area(), &wheel);
  EXPECT_EQ(v->value(), 60);
  h->setValue(200);
  ASSERT_EQ(w->ScrollPosition(), QPoint(200, 60));
  // The text item at (450, 320) lies at client (250, 260) now.
  Paint(w);
  const kov::TSmallRect r = t.TextRect;
  ASSERT_NE(r.Right, 999);
  Mouse(w->Area(), QEvent::MouseButtonPress, {r.Left - 200 + 2, r.Top - 60 + 2}, Qt::LeftButton, Qt::LeftButton);
  Mouse(w->Area(), QEvent::MouseButtonRelease, {r.Left - 200 + 2, r.Top - 60 + 2}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(kov::NTextItemsSelected(w->WorkingPlot()), 1);
  // The plot frame's left edge (x = 100) is painted at client x = 50, and
  // y = 260 of the plot at client y = 200.
  h->setValue(50);
  QImage img(w->Area()->size(), QImage::Format_RGB32);
  {
    QPainter painter(&img);
    w->PaintArea(painter);
  }
  bool edge = false;
  for (int x = 49; x <= 51; ++x) edge = edge || img.pixelColor(x, 200) != QColor(Qt::white);
  EXPECT_TRUE(edge);
  EXPECT_EQ(img.pixelColor(40, 200), QColor(Qt::white));
  // A surface plot fills the window: no bars.
  NewSurfacePlot();
  w->RebuildTabs();
  w->SelectTab(1);
  w->UpdateScrollRange();
  EXPECT_FALSE(h->isVisibleTo(w));
  EXPECT_FALSE(v->isVisibleTo(w));
}

// The frame's Edit menu reaches the plot window while it is active: Select
// All, Copy and Cut of text items, Paste, Undo; a copy of the whole plot is
// recorded in a macro.
TEST_F(PlotEditWindowTest, TheEditMenuActsOnThePlotWindow) {
  NewPlot();
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(frame->ActiveChild(), w);
  kov::TPlotEditController& c = kov::PlotEditingOf(*w).Controller();
  c.AddTextItem("eta");
  ASSERT_EQ(w->WorkingPlot().TextItems.size(), 1u);
  Trigger("Undo1");
  EXPECT_TRUE(w->WorkingPlot().TextItems.empty());
  Trigger("Undo1");
  ASSERT_EQ(w->WorkingPlot().TextItems.size(), 1u);
  Trigger("SelectAll1");
  EXPECT_EQ(kov::NTextItemsSelected(w->WorkingPlot()), 1);
  Trigger("Copy1");
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(kov::PlotTextsMime));
  Trigger("Cut1");
  EXPECT_TRUE(w->WorkingPlot().TextItems.empty());
  Trigger("Paste1");
  ASSERT_EQ(w->WorkingPlot().TextItems.size(), 1u);
  EXPECT_EQ(w->WorkingPlot().TextItems[0].Text, "eta");
  EXPECT_EQ(kov::Plots.Plot(1)->TextItems.size(), 1u);

  // Copying the whole plot (nothing selected) puts its picture on the
  // clipboard and records the macro line.
  std::vector<std::string> recorded;
  kov::Commands.Frame.MacroRecording = true;
  kov::Commands.Frame.RecordMacroLine = [&](const std::string& line) { recorded.push_back(line); };
  c.UnselectAllItems();
  Trigger("Copy1");
  EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasFormat(kov::PlotTextsMime));
  // Copying selected items is not recorded.
  Trigger("SelectAll1");
  Trigger("Copy1");
  kov::Commands.Frame.MacroRecording = false;
  kov::Commands.Frame.RecordMacroLine = nullptr;
  EXPECT_EQ(recorded, (std::vector<std::string>{"Copy PlotWindow 1"}));
}

// Align offers what the selection allows: one item can only be centred on
// an axis (a lone horizontal text item has its axis preset), two cannot be
// spaced. What Align moved the frame's Undo item (and its Ctrl+Z) puts back
// at once, though the Edit menu was last opened with nothing to undo.
TEST_F(PlotEditWindowTest, AlignOffersWhatTheSelectionAllowsAndIsUndoneAtOnce) {
  NewPlot();
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->resize(700, 500);
  ASSERT_EQ(frame->ActiveChild(), w);
  kov::TPlotEditController& c = kov::PlotEditingOf(*w).Controller();
  QWidget* area = w->Area();
  auto& objects = w->WorkingPlot().Objects;
  c.AddRectangle();
  Drag(area, {150, 100}, {200, 140});
  c.AddEllipse();
  Drag(area, {300, 200}, {360, 240});
  c.AddRectangle();
  Drag(area, {400, 260}, {440, 300});
  ASSERT_EQ(objects.size(), 3u);
  QAction* undo = frame->Item("Undo1");
  ASSERT_NE(undo, nullptr);
  // The Edit menu opened while there is nothing to undo.
  auto openEditMenu = [undo] {
    for (QObject* o : undo->associatedObjects())
      if (auto* m = qobject_cast<QMenu*>(o)) Q_EMIT m->aboutToShow();
  };
  kov::ClearUndo(w->WorkingPlot(), c.UndoStore());
  openEditMenu();
  ASSERT_FALSE(undo->isEnabled());

  struct Case {
    QPoint From, To;  // a rubber band around the items to align
    int Count;
    bool Sides, Spacing;
  };
  const std::vector<Case> cases = {{{290, 190}, {370, 250}, 1, false, false},
                                   {{140, 90}, {370, 250}, 2, true, false},
                                   {{140, 90}, {450, 310}, 3, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Count);
    Drag(area, k.From, k.To);
    ASSERT_EQ(kov::NObjectItemsSelected(w->WorkingPlot()), k.Count);
    bool shown = false;
    WhenShown<kov::TAllignDlg>([&](kov::TAllignDlg* d) {
      shown = true;
      for (QButtonGroup* g : {d->Horizontal, d->Vertical}) {
        EXPECT_TRUE(g->button(0)->isEnabled());
        for (int id = 1; id <= 3; ++id) EXPECT_EQ(g->button(id)->isEnabled(), k.Sides) << id;
        EXPECT_EQ(g->button(4)->isEnabled(), k.Spacing);
        EXPECT_TRUE(g->button(5)->isEnabled());
      }
      // An object has no reading direction: nothing is preset.
      EXPECT_TRUE(d->NC_H->isChecked());
      EXPECT_TRUE(d->NC_V->isChecked());
      if (k.Count == 1) {
        d->CenterXRB->setChecked(true);
        d->OKClick();
      } else {
        d->reject();
      }
    });
    c.AlignButton();
    EXPECT_TRUE(shown);
  }
  // The lone ellipse was centred on the X axis; Undo puts it back.
  EXPECT_NE(objects[1].ObjRect.Left, 300);
  // (The later Align dialogs were cancelled: they kept their own undo copies
  // of the same places.)
  EXPECT_TRUE(undo->isEnabled());

  // A fresh Align of the ellipse alone, then the Undo item at once.
  kov::ClearUndo(w->WorkingPlot(), c.UndoStore());
  openEditMenu();
  ASSERT_FALSE(undo->isEnabled());
  const kov::TSmallRect before = objects[1].ObjRect;
  Drag(area, {before.Left - 10, before.Top - 10}, {before.Right + 10, before.Bottom + 10});
  ASSERT_EQ(kov::NObjectItemsSelected(w->WorkingPlot()), 1);
  WhenShown<kov::TAllignDlg>([&](kov::TAllignDlg* d) {
    d->CenterYRB->setChecked(true);
    d->OKClick();
  });
  c.AlignButton();
  ASSERT_NE(objects[1].ObjRect, before);
  ASSERT_TRUE(undo->isEnabled());
  undo->trigger();
  EXPECT_EQ(objects[1].ObjRect, before);

  // A lone horizontal text item has "Center wrt X-axis" preset.
  c.UnselectAllItems();
  c.AddTextItem("Title");
  Paint(w);
  const kov::TSmallRect t = w->WorkingPlot().TextItems[0].TextRect;
  Drag(area, {t.Left - 5, t.Top - 5}, {t.Right + 15, t.Bottom + 15});
  ASSERT_EQ(kov::NTextItemsSelected(w->WorkingPlot()) + kov::NObjectItemsSelected(w->WorkingPlot()), 1);
  WhenShown<kov::TAllignDlg>([&](kov::TAllignDlg* d) {
    EXPECT_TRUE(d->CenterXRB->isChecked());
    EXPECT_TRUE(d->NC_V->isChecked());
    d->reject();
  });
  c.AlignButton();
}

// The tool bar is dragged by its grip; its place is kept with the plot.
TEST_F(PlotEditWindowTest, TheToolBarIsDraggedAndItsPlaceKept) {
  NewPlot();
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->resize(700, 500);
  kov::TPlotFormEditing& editing = kov::PlotEditingOf(*w);
  kov::TPlotToolBar* bar = editing.ToolBar();
  ASSERT_TRUE(bar->isVisibleTo(w));
  ASSERT_EQ(bar->pos(), QPoint(560, 60));
  QWidget* grip = bar->Grip;
  const QPoint press = grip->rect().center();
  Mouse(grip, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
  Mouse(grip, QEvent::MouseMove, press + QPoint(-200, 40), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(bar->pos(), QPoint(360, 100));
  // Positions are the grip's own, which moved along.
  Mouse(grip, QEvent::MouseButtonRelease, press + QPoint(-100, 10), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(bar->pos(), QPoint(260, 110));
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.ToolBarLeft, 260);
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.ToolBarTop, 110);
  // Dragged beyond the window it stops at the edge below the tabs.
  Mouse(grip, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
  Mouse(grip, QEvent::MouseButtonRelease, press + QPoint(-1000, -1000), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(bar->pos(), QPoint(0, w->TabStripHeight()));
}

// A zoom band makes a new tab holding the zoomed copy, which is shown; the
// plot the band was drawn on keeps its scales.
TEST_F(PlotEditWindowTest, ZoomingAddsATabAndLeavesThePlotItCameFrom) {
  NewPlot();
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->resize(700, 500);
  kov::PlotEditingOf(*w).ToolBar()->ZoomBtn->trigger();
  // X 0..10 over pixels 100..500, Y 50..0 over pixels 50..350.
  Drag(w->Area(), QPoint(200, 110), QPoint(300, 230));
  ASSERT_EQ(kov::Plots.Count(), 2);
  EXPECT_EQ(w->TabBar()->count(), 2);
  EXPECT_EQ(w->TabBar()->currentIndex(), 1);
  EXPECT_EQ(w->WorkingPlotNumber(), 2);
  const kov::TPlotCurveRec& from = kov::Plots.Plot(1)->Settings.Curves.front();
  EXPECT_DOUBLE_EQ(static_cast<double>(from.ScaleMin[1]), 0);
  EXPECT_DOUBLE_EQ(static_cast<double>(from.ScaleMax[1]), 10);
  EXPECT_DOUBLE_EQ(static_cast<double>(from.ScaleMax[2]), 50);
  const kov::TPlotCurveRec& zoomed = kov::Plots.Plot(2)->Settings.Curves.front();
  EXPECT_DOUBLE_EQ(static_cast<double>(zoomed.ScaleMin[1]), 2.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(zoomed.ScaleMax[1]), 5);
  EXPECT_DOUBLE_EQ(static_cast<double>(zoomed.ScaleMin[2]), 20);
  EXPECT_DOUBLE_EQ(static_cast<double>(zoomed.ScaleMax[2]), 40);
}

// Zooming into a small area gives the Y axis longer numbers (16.88 where the
// plot had 20): the vertical Y title moves left of them instead of being
// drawn over them.
TEST_F(PlotEditWindowTest, ZoomingKeepsTheYTitleClearOfTheLongerNumbers) {
  kov::TPlotRec& p = NewPlot();
  kov::TPlotTextRec& title = kov::NewText(p.TextItems, nullptr, "y", 1, 0, 0, 15, kov::StyleBold, 0, 0);
  title.AxisTitleMark = 2;
  title.TextRect = {70, 190, 999, 999};  // just left of the numbers 0 .. 50
  title.HomeRect = title.TextRect;
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->resize(700, 500);
  kov::PlotEditingOf(*w).ToolBar()->ZoomBtn->trigger();
  // X 0..10 over pixels 100..500, Y 50..0 over pixels 50..350: a band of
  // 0.75 x 2.5 units.
  Drag(w->Area(), QPoint(330, 170), QPoint(360, 185));
  ASSERT_EQ(w->WorkingPlotNumber(), 2);
  kov::TRecordingDevice device;
  {
    QPainter painter(&device);
    w->PaintArea(painter);
  }
  const kov::TPlotWorkingCopy& zoomed = w->WorkingPlot();
  const auto t = std::find_if(zoomed.TextItems.begin(), zoomed.TextItems.end(),
                              [](const kov::TPlotTextRec& x) { return x.AxisTitleMark == 2; });
  ASSERT_NE(t, zoomed.TextItems.end());
  const int frameLeft = zoomed.Settings.PlotRect.Left;
  double labelsLeft = frameLeft;
  bool decimals = false;
  for (const auto& text : device.Engine.Texts) {
    const QRectF ink = kov::InkOf(text, &device);
    // The Y numbers: right-aligned against the frame's left edge.
    if (ink.right() > frameLeft || ink.right() < frameLeft - 10 || text.Text == "y") continue;
    labelsLeft = std::min(labelsLeft, ink.left());
    decimals = decimals || text.Text.contains('.');
  }
  EXPECT_TRUE(decimals);
  EXPECT_GE(t->TextRect.Left, 0);
  EXPECT_LE(t->TextRect.Right, labelsLeft);
}

// Over a 3-D view Up and Down zoom by 5 % (the track bar follows); Left and
// Right neither zoom nor switch the tab.
TEST_F(PlotEditWindowTest, ArrowKeysZoomTheThreeDView) {
  NewSurfacePlot();
  NewPlot();
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SelectTab(0);
  kov::TPlot3DViewer* viewer = w->Viewer();
  ASSERT_TRUE(viewer->isVisibleTo(w));
  ASSERT_EQ(viewer->View().FocalLength, 100);
  Key(w->Area(), Qt::Key_Up);
  EXPECT_EQ(viewer->View().FocalLength, 105);
  Key(viewer, Qt::Key_Up);
  EXPECT_EQ(viewer->View().FocalLength, 110);  // Round(110.25)
  Key(viewer, Qt::Key_Down);
  EXPECT_EQ(viewer->View().FocalLength, 105);  // Round(104.76)
  auto* focal = w->findChild<kov::TPlot3DPanel*>()->FocalLengthTB;
  EXPECT_EQ(focal->value(), 105);
  Key(w->Area(), Qt::Key_Right);
  EXPECT_EQ(w->WorkingPlotNumber(), 1);
  EXPECT_EQ(viewer->View().FocalLength, 105);
  w->Store();
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.View3DValues[4], 105);
}

// A picture of a 3-D plot is of the view on screen: Edit > Copy after the
// view was zoomed, and a picture made from the plot's record (a macro's COPY
// or SAVEPLOT) after it was zoomed again, each differ from the one before.
TEST_F(PlotEditWindowTest, PicturesOfTheThreeDViewAreOfTheViewOnScreen) {
  NewSurfacePlot();
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SelectTab(0);
  kov::TPlot3DViewer* viewer = w->Viewer();
  ASSERT_TRUE(viewer->isVisibleTo(w));
  const auto copied = [] { return QApplication::clipboard()->image(); };
  Trigger("Copy1");
  const QImage before = copied();
  ASSERT_FALSE(before.isNull());
  for (int i = 0; i < 4; ++i) Key(viewer, Qt::Key_Up);
  ASSERT_GT(viewer->View().FocalLength, 115);  // 100 zoomed in 5 % four times
  Trigger("Copy1");
  const QImage zoomed = copied();
  EXPECT_NE(zoomed, before);
  EXPECT_EQ(w->WorkingPlot().Settings.View3DValues[4], viewer->View().FocalLength);
  for (int i = 0; i < 4; ++i) Key(viewer, Qt::Key_Up);
  ASSERT_TRUE(kov::CopyPlotPicture(1));
  EXPECT_NE(copied(), zoomed);
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.View3DValues[4], viewer->View().FocalLength);
}

// Shift and Ctrl held over a 3-D view read the surface where the X and Y
// grid planes cross into the window's caption (not the crosshair, which a
// 3-D view has none of), wherever the focus lies in the window; the caption
// follows a plane moved meanwhile and comes back when a key is released.
// x and y run over 0..1, z and the colour variable over 10..20: the planes
// at 250 and -500 cross over node (3, 0), at 250 and 500 over node (3, 4).
TEST_F(PlotEditWindowTest, ShiftAndCtrlReadTheSurfaceUnderTheGridPlanesIntoTheCaption) {
  kov::TPlotRec& p = NewSurfacePlot();
  kov::TPlotCurveRec& c = p.Settings.Curves.front();
  c.AxisName = {"", "T", "P"};
  c.ZName = "h";
  c.ZCaption = "s";
  std::vector<Extended> x = c.XValues, y = c.YValues;
  x[20 + 15] = 0.3L, y[20 + 15] = 0.8L;   // z = 13, s = 18
  x[20 + 19] = 0.85L, y[20 + 19] = 0.25L;  // z = 18.5, s = 12.5
  c.SetPoints(std::move(x), std::move(y));
  p.Settings.ToolBarVisible = 1;
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SelectTab(0);
  auto* panel = w->findChild<kov::TPlot3DPanel*>();
  ASSERT_TRUE(w->Viewer()->isVisibleTo(w));
  const QString caption = w->windowTitle();
  panel->XGridPosition->setValue(250);
  panel->YGridPosition->setValue(-500);
  auto release = [](QWidget* at, int key, Qt::KeyboardModifiers mods) {
    QKeyEvent e(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(at, &e);
  };
  kov::TPlotFormEditing& editing = kov::PlotEditingOf(*w);
  for (QWidget* at : std::initializer_list<QWidget*>{w->Viewer(), panel->XGridPosition, w->Area()}) {
    SCOPED_TRACE(at->objectName().toStdString());
    // A modifier key's event carries the state before it, as the system
    // gives it (the event's modifiers() then include the key).
    Key(at, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(w->windowTitle(), caption);
    Key(at, Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_EQ(w->windowTitle().toStdString(), "at T=0.75 and P=0,   h=13 and  s=18");
    EXPECT_FALSE(editing.StatusBar()->isVisibleTo(w));
    panel->YGridPosition->setValue(500);
    EXPECT_EQ(w->windowTitle().toStdString(), "at T=0.75 and P=1,   h=18.5 and  s=12.5");
    release(at, Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(w->windowTitle(), caption);
    release(at, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(w->windowTitle(), caption);
    panel->YGridPosition->setValue(-500);
  }
  // With a grid plane hidden there is nothing to read.
  panel->YGridCB->setChecked(false);
  Key(w->Viewer(), Qt::Key_Shift, Qt::ControlModifier);
  EXPECT_EQ(w->windowTitle(), caption);
  release(w->Viewer(), Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier);
}

// Over a 3-D view the control panel stands where the floating tool bar
// would: Show Tool Bar brings it up under a shorter view, a second one takes
// it away and gives the view the whole height again.
TEST_F(PlotEditWindowTest, ShowToolBarShowsAndHidesTheThreeDPanel) {
  NewSurfacePlot().Settings.ToolBarVisible = 0;
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SelectTab(0);
  kov::TPlot3DViewer* viewer = w->Viewer();
  auto* panel = w->findChild<kov::TPlot3DPanel*>();
  ASSERT_TRUE(viewer->isVisibleTo(w));
  ASSERT_FALSE(panel->isVisibleTo(w));
  const int tall = viewer->height();
  Trigger("ShowToolBar1");
  EXPECT_TRUE(panel->isVisibleTo(w));
  EXPECT_GT(panel->height(), 0);
  EXPECT_EQ(viewer->height(), tall - panel->height());
  EXPECT_EQ(panel->y(), viewer->y() + viewer->height());
  Trigger("ShowToolBar1");
  EXPECT_FALSE(panel->isVisibleTo(w));
  EXPECT_EQ(viewer->height(), tall);
}

// While a 3-D plot is shown the window cannot be made narrower than 640
// pixels, the width its control panel needs; an X-Y plot's window can.
TEST_F(PlotEditWindowTest, AThreeDPlotsWindowKeepsItsPanelsWidth) {
  NewPlot();
  NewSurfacePlot();
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SelectTab(1);
  ASSERT_TRUE(w->Viewer()->isVisibleTo(w));
  w->SubWindow()->resize(265, 400);
  FlushEvents();
  EXPECT_GE(w->width(), 640);
  EXPECT_GE(w->Viewer()->width(), 640);
  w->SelectTab(0);
  w->SubWindow()->resize(265, 400);
  FlushEvents();
  EXPECT_LT(w->width(), 640) << "an X-Y plot's window narrows";
}

// In a window of 730 x 486 the 3-D view is shorter than the colour legend
// laid out for a tall view: every band and number of the legend stays inside
// the view, the highest value at the bottom included.
TEST_F(PlotEditWindowTest, TheThreeDLegendFitsAShortView) {
  NewSurfacePlot();
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SubWindow()->resize(730, 486);
  w->SelectTab(0);
  kov::TPlot3DViewer* viewer = w->Viewer();
  ASSERT_TRUE(viewer->isVisibleTo(w));
  const int h = viewer->height();
  ASSERT_LT(h, 300);  // the legend's box ends 300 px down in a tall view
  kov::TRecordingDevice device;
  viewer->render(&device);
  const auto& texts = device.Engine.Texts;
  ASSERT_GE(texts.size(), 11u);
  // The legend is drawn last: its eleven numbers, the highest first.
  double previous = h + 1.0;
  for (size_t i = texts.size() - 11; i < texts.size(); ++i) {
    const QFontMetricsF m(texts[i].Font);
    SCOPED_TRACE(texts[i].Text.toStdString());
    EXPECT_LE(texts[i].Origin.y() + m.descent(), h);
    EXPECT_GE(texts[i].Origin.y() - m.ascent(), 0);
    EXPECT_LT(texts[i].Origin.y(), previous);  // each above the one before
    previous = texts[i].Origin.y();
  }
  double bottom = 0;
  for (const auto& r : device.Engine.Rects)
    if (r.Brush.color() == QColor(Qt::white)) bottom = std::max(bottom, r.Points.boundingRect().bottom());
  EXPECT_GT(bottom, 0);
  EXPECT_LE(bottom, h);
}

// Over a 3-D view the panel's tools act as the floating tool bar's: a line
// is drawn with the mouse over the view (its button stays down until then),
// a text item is dragged and opens its pop-up by a right click like an
// object, a press beside the items turns the surface, and a right click on
// empty space hides the panel.
TEST_F(PlotEditWindowTest, TheThreeDPanelsToolsEditTheItemsOverTheView) {
  NewSurfacePlot().Settings.ToolBarVisible = 1;
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SubWindow()->resize(800, 600);
  w->SelectTab(0);
  kov::TPlotEditController& c = kov::PlotEditingOf(*w).Controller();
  kov::TPlot3DViewer* viewer = w->Viewer();
  kov::TPlot3DPanel* panel = w->Panel3D();
  ASSERT_TRUE(viewer->isVisibleTo(w));
  ASSERT_TRUE(panel->isVisibleTo(w));
  auto* tools = panel->findChild<QWidget*>(QStringLiteral("Tools"));
  ASSERT_NE(tools, nullptr);
  const struct {
    QAbstractButton* Button;
    const char* Hint;
  } hints[] = {{panel->TextBtn, "Add text"},       {panel->LineBtn, "Add line"},
               {panel->BoxBtn, "Add rectangle "}, {panel->CircleBtn, "Add ellipse"},
               {panel->AlignBtn, "Align"},         {panel->HelpBtn, "Help"}};
  for (const auto& h : hints) {
    SCOPED_TRACE(h.Hint);
    EXPECT_EQ(h.Button->toolTip().toStdString(), h.Hint);
    EXPECT_EQ(h.Button->parentWidget(), tools);
  }
  EXPECT_FALSE(panel->AlignBtn->isEnabled());  // nothing selected
  // The view starts below the tab strip: view points are client points less
  // the view's place.
  const QPoint at = viewer->pos();
  ASSERT_EQ(at, QPoint(0, w->TabStripHeight()));
  const kov::TVec3 camera = viewer->Camera().Position;

  // "Add line": the button stays down until the line is drawn over the view.
  panel->LineBtn->click();
  EXPECT_TRUE(panel->LineBtn->isChecked());
  ASSERT_EQ(w->WorkingPlot().Objects.size(), 1u);
  Drag(viewer, QPoint(200, 120) - at, QPoint(330, 180) - at);
  EXPECT_FALSE(panel->LineBtn->isChecked());
  const kov::TSmallRect line = w->WorkingPlot().Objects[0].ObjRect;
  EXPECT_EQ(line.Left, 200);
  EXPECT_EQ(line.Top, 120);
  EXPECT_EQ(line.Right, 330);
  EXPECT_EQ(line.Bottom, 180);
  EXPECT_EQ(viewer->Camera().Position.X, camera.X);  // no turn meanwhile
  EXPECT_EQ(viewer->Camera().Position.Z, camera.Z);

  // A right click on the line opens the objects' pop-up menu.
  QStringList menuItems;
  c.OpenMenu = [&](QMenu& menu, QPoint) {
    for (QAction* a : menu.actions())
      if (!a->isSeparator()) menuItems << a->text();
  };
  Mouse(viewer, QEvent::MouseButtonPress, QPoint(265, 150) - at, Qt::RightButton, Qt::RightButton);
  Mouse(viewer, QEvent::MouseButtonRelease, QPoint(265, 150) - at, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(menuItems.value(0).toStdString(), "Properties");
  EXPECT_EQ(menuItems.size(), 7);

  // A text item is grabbed over the view and moved by the drag's 40, 25.
  c.AddTextItem("Surface");
  ASSERT_EQ(w->WorkingPlot().TextItems.size(), 1u);
  w->WorkingPlot().TextItems[0].TextRect = {400, 300, 470, 316};
  w->WorkingPlot().TextItems[0].Selected = 0;
  // (Presses closer together than the double-click time are a double click.)
  const int apart = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20;
  std::this_thread::sleep_for(std::chrono::milliseconds(apart));
  Drag(viewer, QPoint(410, 305) - at, QPoint(450, 330) - at);
  const kov::TSmallRect moved = w->WorkingPlot().TextItems[0].TextRect;
  EXPECT_EQ(moved.Left, 440);
  EXPECT_EQ(moved.Top, 325);
  EXPECT_EQ(viewer->Camera().Position.X, camera.X);
  // A press on it again selects it and enables Align.
  std::this_thread::sleep_for(std::chrono::milliseconds(apart));
  Mouse(viewer, QEvent::MouseButtonPress, QPoint(450, 330) - at, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(panel->AlignBtn->isEnabled());
  Mouse(viewer, QEvent::MouseButtonRelease, QPoint(450, 330) - at, Qt::LeftButton, Qt::NoButton);

  // A drag beside the items turns the surface and moves no item.
  std::this_thread::sleep_for(std::chrono::milliseconds(apart));
  Mouse(viewer, QEvent::MouseButtonPress, QPoint(600, 400) - at, Qt::LeftButton, Qt::LeftButton);
  Mouse(viewer, QEvent::MouseMove, QPoint(610, 400) - at, Qt::NoButton, Qt::LeftButton);
  Mouse(viewer, QEvent::MouseMove, QPoint(650, 420) - at, Qt::NoButton, Qt::LeftButton);
  Mouse(viewer, QEvent::MouseButtonRelease, QPoint(650, 420) - at, Qt::LeftButton, Qt::NoButton);
  EXPECT_NE(viewer->Camera().Position.X, camera.X);
  EXPECT_EQ(w->WorkingPlot().TextItems[0].TextRect.Left, 440);
  EXPECT_EQ(w->WorkingPlot().Objects[0].ObjRect.Left, 200);

  // A right click on empty space with nothing selected hides the panel (the
  // 3-D view's tool bar).
  c.UnselectAllItems();
  Mouse(viewer, QEvent::MouseButtonPress, QPoint(600, 200) - at, Qt::RightButton, Qt::RightButton);
  EXPECT_FALSE(panel->isVisibleTo(w));
}

// The crosshair's read-out takes its room by making a window in its normal
// state taller by twice the read-out's height, and gives it back when the
// crosshair ends; a maximised window keeps its size.
TEST_F(PlotEditWindowTest, TheCrosshairReadOutMakesTheWindowTallerInsteadOfHidingThePlot) {
  NewPlot();
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SelectTab(0);
  kov::TPlotFormEditing& editing = kov::PlotEditingOf(*w);
  QMdiSubWindow* sub = w->SubWindow();
  sub->showNormal();
  sub->resize(600, 300);
  FlushEvents();
  const int before = sub->height();
  const int bar = editing.StatusBarHeight();
  editing.Controller().SetCrosshairs(true);
  FlushEvents();
  EXPECT_EQ(sub->height(), before + 2 * bar);
  ASSERT_TRUE(editing.StatusBar()->isVisibleTo(w));
  EXPECT_EQ(editing.StatusBar()->geometry().bottom() + 1, w->Area()->height());
  editing.Controller().SetCrosshairs(false);
  FlushEvents();
  EXPECT_EQ(sub->height(), before);
  sub->showMaximized();
  FlushEvents();
  const int maximised = sub->height();
  editing.Controller().SetCrosshairs(true);
  FlushEvents();
  EXPECT_EQ(sub->height(), maximised);
  EXPECT_EQ(editing.StatusBar()->geometry().bottom() + 1, w->Area()->height());
  editing.Controller().SetCrosshairs(false);
}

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
  // The picture's title is the plot's name, which is the plot's text.
  const std::string name = editing.WorkingPlot().PlotName;
  editing.WorkingPlot().PlotName = "W\xE4rme Ma\xDF\xB2";
  ASSERT_TRUE(kov::SavePlotPicture(editing, dir.filePath("named.svg")));
  editing.WorkingPlot().PlotName = name;
  QFile named(dir.filePath("named.svg"));
  ASSERT_TRUE(named.open(QIODevice::ReadOnly));
  EXPECT_TRUE(named.readAll().contains("<title>W\xC3\xA4rme Ma\xC3\x9F\xC2\xB2</title>"));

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

// The crosshair reads the scales of the plot it was put on: another tab
// shown (by a click on the tab strip or by the keys) releases it, so that
// the read-out never gives the numbers of a plot no longer shown.
TEST_F(PlotEditWindowTest, ShowingAnotherTabReleasesTheCrosshair) {
  NewPlot();
  kov::TPlotRec& second = NewPlot();
  second.Settings.Curves.front().ScaleMin = {0, 0, 70};
  second.Settings.Curves.front().ScaleMax = {0, 10, 100};
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SelectTab(0);
  kov::TPlotFormEditing& editing = kov::PlotEditingOf(*w);
  kov::TPlotEditController& c = editing.Controller();
  QWidget* area = w->Area();
  c.SetCrosshairs(true);
  Mouse(area, QEvent::MouseMove, {300, 200}, Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(editing.StatusBar()->text().contains("Y=25")) << editing.StatusBar()->text().toStdString();
  w->SelectTab(1);
  ASSERT_EQ(w->WorkingPlotNumber(), 2);
  EXPECT_FALSE(c.CrosshairsDown());
  EXPECT_FALSE(editing.ToolBar()->CrossHairsButton->isChecked());
  EXPECT_FALSE(editing.StatusBar()->isVisibleTo(w));
  // Put on again it reads the shown plot: (300, 200) is y = 70 + 30 / 2.
  c.SetCrosshairs(true);
  Mouse(area, QEvent::MouseMove, {300, 200}, Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(editing.StatusBar()->text().contains("Y=85")) << editing.StatusBar()->text().toStdString();
  c.SetCrosshairs(false);
}

}  // namespace
}  // namespace kovtest
