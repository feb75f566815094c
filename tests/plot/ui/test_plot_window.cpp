// The plot window over a solved parametric table: what it paints, its tabs
// and working copy, live plotting during Solve Table, printing, the tab
// dialog and the time-sequence display.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QCoreApplication>

#include <algorithm>
#include <utility>
#include <vector>

#include "FrameTest.h"
#include "core/WorkspaceState.h"
#include "PdfText.h"
#include "RecordingCanvas.h"
#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "app/SolveTable.h"
#include "app/ui/AppTestSeams.h"
#include "core/ui/PrintDevice.h"
#include "app/ui/PrintDlg.h"
#include "app/ui/WindowPrinters.h"
#include "core/ui/Drawing.h"
#include "core/BinaryIO.h"
#include "core/Settings.h"
#include "plot/PlotCurves.h"
#include "plot/PlotDocument.h"
#include "core/DrawingCodes.h"
#include "plot/PlotEditing.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotSaveDialog.h"
#include "plot/ui/PlotTestSeams.h"
#include "platform/TextCodec.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TabInfoDlg.h"
#include "tables/ui/TableWindow.h"

namespace kovtest {
namespace {

using kov::Extended;
using kov::TPlotCurveRec;
using kov::TPlotForm;
using kov::AppTestSeams;
using kov::PlotTestSeams;

class PlotWindowTest : public FrameTest {
 protected:
  void TearDown() override {
    kov::Plots.Reset();
    FrameTest::TearDown();
    kov::Tables.Reset();
  }
  // y = 2x + z and w = 3x (after MoreEquations) over a parametric table of
  // Runs runs with x = 1..Runs and z = 0.5 entered; solved when Solve is set.
  kov::TTableForm* Table(int runs, bool solve, const std::string& moreEquations = "") {
    Type(moreEquations + "y = 2*x + z\nw = 3*x\n");
    Trigger("CheckFormat1");
    kov::TTableForm* f =
        kov::MakeParametricTable({VarNo("x"), VarNo("y"), VarNo("z"), VarNo("w")}, runs, "Table 1");
    if (!f) return nullptr;
    for (int r = 1; r <= runs; ++r) {
      f->SetmyCell(0, 1, r, r, 1, 1);
      f->SetmyCell(0, 1, 0.5L, r, 3, 1);
    }
    kov::ShowTableWindow(kov::tkParametric);
    FlushEvents();
    if (solve) {
      kov::Tables.FirstRun = 1;
      kov::Tables.LastRun = runs;
      kov::DoSolveTable();
    }
    return f;
  }
  // A curve of column YC against column XC (1 x, 2 y, 3 z, 4 w) of the table, read from its rows
  // as the plot set-up reads them.
  static TPlotCurveRec Curve(int xc, int yc, int number, int color, int runs) {
    kov::TTableForm* f = kov::Tables.TableForms[kov::tkParametric].get();
    const int xVar = f->theDataLink(xc)->VarIndex, yVar = f->theDataLink(yc)->VarIndex;
    TPlotCurveRec c;
    c.TableKind = kov::TableKindParametric;
    c.TableRec = kov::Tables.TableLists[kov::tkParametric].front().get();
    c.SourceTableName = c.TableRec->Name;
    c.SourceColumn = {0, static_cast<int16_t>(xVar), static_cast<int16_t>(yVar)};
    c.AxisName = {"", "x", "y"};
    c.CurveNumber = static_cast<int16_t>(number);
    c.Color = static_cast<int16_t>(color);
    c.LineType = 1;
    c.Symbol = 0;
    c.FirstRow = 1;
    c.LastRow = static_cast<int16_t>(runs);
    c.ScaleMin = {0, 0, 0};
    c.ScaleMax = {0, 10, 50};
    c.Divisions = {0, 5, 5};
    c.LabelFormat = {0, kov::LabelAutomatic, kov::LabelAutomatic};
    c.LabelDigits = {0, 3, 3};
    std::vector<Extended> x, y;
    for (int r = 1; r <= runs; ++r) {
      std::string t;
      uint8_t input = 0;
      x.push_back(f->GetMyCell(0, r, xc, t, input, 2));
      y.push_back(f->GetMyCell(0, r, yc, t, input, 2));
    }
    c.SetPoints(x, y);
    return c;
  }
  // A new plot with its rectangle at (100, 50)..(500, 350).
  static kov::TPlotRec& NewPlot() {
    kov::TPlotRec& p = kov::CreateMPRPtr();
    p.FrameLeft = 100;
    p.FrameTop = 50;
    p.FrameRight = 500;
    p.FrameBottom = 350;
    p.Settings.PlotRect = {100, 50, 500, 350};
    p.Settings.BackgroundWhite = 1;
    return p;
  }
  // The points of the poly-lines drawn in a colour.
  static std::vector<QPoint> LinePoints(const kov::TRecordingEngine& e, const QColor& colour) {
    std::vector<QPoint> points;
    for (const auto& s : e.Polygons)
      if (s.Pen.color() == colour)
        for (const QPointF& p : s.Points) points.push_back(p.toPoint());
    for (const auto& l : e.PenLines)
      if (l.Pen.color() == colour) {
        points.push_back(l.Line.p1().toPoint());
        points.push_back(l.Line.p2().toPoint());
      }
    return points;
  }
  static bool Has(const std::vector<QPoint>& points, QPoint p) {
    return std::find(points.begin(), points.end(), p) != points.end();
  }
};

TEST_F(PlotWindowTest, TwoColumnsAndAnOverlaidCurvePaintAtTheirPixels) {
  ASSERT_NE(Table(10, true), nullptr);
  // y against x made by the curve builder from the table's rows, then w
  // against x overlaid on the same axes.
  kov::TPlotRec& p = kov::CreateMPRPtr();
  kov::TCurveBuildRequest first;
  first.Template = Curve(1, 2, 1, kov::PalBlue, 10);
  first.Template.SetPoints({}, {});
  kov::TCurveBuildResult made;
  ASSERT_TRUE(kov::NewPlotLine(p, first, made));
  kov::TCurveBuildRequest overlay;
  overlay.Template = Curve(1, 4, 2, kov::PalRed, 10);
  overlay.Template.SetPoints({}, {});
  overlay.Overlay = true;
  ASSERT_TRUE(kov::NewPlotLine(p, overlay, made));
  ASSERT_EQ(p.Settings.Curves.size(), 2u);
  EXPECT_EQ(p.Settings.Curves[1].YValues[9], 30);  // w = 3x at x = 10
  // The builder's axis titles name the columns.
  EXPECT_FALSE(p.TextItems.empty());
  p.FrameLeft = 100;
  p.FrameTop = 50;
  p.FrameRight = 500;
  p.FrameBottom = 350;
  p.Settings.PlotRect = {100, 50, 500, 350};
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->TabBar()->count(), 1);
  EXPECT_EQ(w->TabBar()->tabText(0), QStringLiteral("Plot 1"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Plot 1"));
  ASSERT_EQ(w->WorkingPlot().Settings.Curves.size(), 2u);

  kov::TRecordingDevice device;
  {
    QPainter painter(&device);
    w->PaintArea(painter);
  }
  // X 0..10 over 400 pixels from 100; Y 0..50 over 300 pixels up from 350.
  // y = 2x + 0.5: (x, y) at (100 + 40x, 350 - 6(2x + 0.5)) = (100 + 40x, 347 - 12x).
  const std::vector<QPoint> blue = LinePoints(device.Engine, kov::ColorOfIndex(kov::PalBlue));
  for (int x : {1, 4, 10}) EXPECT_TRUE(Has(blue, QPoint(100 + 40 * x, 347 - 12 * x))) << x;
  // w = 3x: (100 + 40x, 350 - 18x).
  const std::vector<QPoint> red = LinePoints(device.Engine, kov::ColorOfIndex(kov::PalRed));
  for (int x : {1, 5, 10}) EXPECT_TRUE(Has(red, QPoint(100 + 40 * x, 350 - 18 * x))) << x;
  // The plot rectangle is white under the curves.
  bool white = false;
  for (const auto& r : device.Engine.Rects)
    if (r.Brush.color() == QColor(Qt::white) && r.Points.boundingRect().toRect() == QRect(100, 50, 400, 300))
      white = true;
  EXPECT_TRUE(white);
}

// The legend of colour bands lies right of the frame, outside the clip of
// the curve that draws it: the window still shows it.
TEST_F(PlotWindowTest, TheBandLegendBesideTheFrameIsPainted) {
  ASSERT_NE(Table(3, true), nullptr);
  kov::TPlotRec& p = NewPlot();
  TPlotCurveRec c;
  c.CurveKind = kov::CurveKindBands;
  c.CurveNumber = 1;
  c.LineType = 1;
  c.ScaleMin = {0, 0, 0};
  c.ScaleMax = {0, 1, 1};
  // A 2 x 2 grid of z = x + y, levels 0.5 to 1.5 in steps of 0.25.
  std::vector<Extended> x = {2, 0, 1}, y(16, 0);
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j) x.push_back((i + j) / 2.0L);
  x.resize(16, 0);
  y[0] = 2;
  y[2] = 1;
  y[3] = 0.5L;
  y[4] = 1.5L;
  y[5] = 0.25L;
  c.SetPoints(x, y);
  p.Settings.Curves.push_back(c);
  p.Settings.ColorBandLegend = 1;
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  QImage image(700, 450, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    w->PaintArea(painter);
  }
  // The legend bar runs from 20 to 40 pixels right of the frame (500), its
  // first band from the frame's top (50).
  EXPECT_NE(image.pixelColor(530, 55), QColor(Qt::white));
  // Inside the frame the bands are painted too.
  EXPECT_NE(image.pixelColor(300, 200), QColor(Qt::white));
}

TEST_F(PlotWindowTest, APlotWithoutCurvesPaintsNeitherTextsNorObjects) {
  ASSERT_NE(Table(3, true), nullptr);
  kov::TPlotRec& p = NewPlot();
  kov::NewText(p.TextItems, &p.Settings.PlotRect, "Label", 0, 0, 1, 12, 0, 0, 0);
  kov::AddLine(p.Objects).ObjRect = {120, 60, 300, 200};
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  kov::TRecordingDevice device;
  {
    QPainter painter(&device);
    w->PaintArea(painter);
  }
  EXPECT_TRUE(device.Engine.Texts.empty());
  EXPECT_TRUE(device.Engine.Lines.empty());
  EXPECT_TRUE(device.Engine.Polygons.empty());
}

// The plots made for the window (by its dialogs and by macros) start below
// its tab strip, which always holds at least the plot's own tab: a title
// above the frame is not pushed onto the frame, nor the top axis number cut.
TEST_F(PlotWindowTest, NewPlotsLeaveRoomForTheTabStrip) {
  NewPlot();
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_GT(w->TabStripHeight(), 10);
  EXPECT_EQ(kov::PlotDocumentHooks().TabStripHeight, w->TabStripHeight());
  // The strip is as tall as its tabs are drawn, whatever the font.
  for (int pixels : {13, 30}) {
    QFont font = w->TabBar()->font();
    font.setPixelSize(pixels);
    w->TabBar()->setFont(font);
    w->resize(w->width() + 1, w->height());
    SCOPED_TRACE(pixels);
    EXPECT_EQ(w->TabBar()->tabRect(0).height(), w->TabStripHeight());
    EXPECT_EQ(w->TabBar()->height(), w->TabStripHeight());
  }
  // A batch run has no window to measure a strip: its plots leave the room
  // the window's strip takes, and look the same when opened there.
  EXPECT_EQ(kov::TPlotDocumentHooks{}.TabStripHeight, w->TabBar()->tabRect(0).height());
}

// A new plot window takes the size its plot asks for inside the frame: where
// the frame would place it partly beyond the client area's right or bottom
// edge, it moves back in.
TEST_F(PlotWindowTest, ANewPlotWindowOpensInsideTheFrame) {
  frame->resize(900, 700);
  FlushEvents();
  kov::TPlotRec& p = NewPlot();
  p.Settings.WindowWidth = 640;
  p.Settings.WindowHeight = 480;
  QMdiArea* area = frame->ClientArea();
  // The windows before it push the next one down and right.
  for (int i = 0; i < 4; ++i) {
    auto* other = area->addSubWindow(new QWidget);
    other->resize(300, 200);
    other->move(140 * i, 100 * i);
    other->show();
  }
  FlushEvents();
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  FlushEvents();
  QMdiSubWindow* sub = w->SubWindow();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->size(), QSize(640, 480));
  const QRect client(QPoint(0, 0), area->viewport()->size());
  EXPECT_TRUE(client.contains(sub->geometry())) << "window " << sub->x() << "," << sub->y() << " "
                                                << sub->width() << "x" << sub->height() << " in "
                                                << client.width() << "x" << client.height();
}

TEST_F(PlotWindowTest, TabSwitchingKeepsEachPlotsWorkingCopy) {
  ASSERT_NE(Table(10, true), nullptr);
  NewPlot().Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 10));
  NewPlot().Settings.Curves.push_back(Curve(1, 4, 1, kov::PalRed, 10));
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->TabBar()->count(), 2);
  w->SelectTab(0);
  // An edit of plot 1's working copy.
  kov::NewText(w->WorkingPlot().TextItems, &w->WorkingPlot().Settings.PlotRect, "eta", 0, 0, 1, 12, 0, 0, 0);
  w->WorkingPlot().Settings.PlotRect.Right = 480;
  // The user clicks the second tab.
  w->TabBar()->setCurrentIndex(1);
  FlushEvents();
  EXPECT_EQ(w->WorkingPlotNumber(), 2);
  EXPECT_EQ(kov::Plots.CurrentPlot, 2);
  EXPECT_TRUE(w->WorkingPlot().TextItems.empty());
  EXPECT_EQ(w->WorkingPlot().Settings.Curves.front().Color, kov::PalRed);
  // Plot 1 was stored before plot 2 was loaded.
  ASSERT_EQ(kov::Plots.Plot(1)->TextItems.size(), 1u);
  EXPECT_EQ(kov::Plots.Plot(1)->TextItems[0].Text, "eta");
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.PlotRect.Right, 480);
  // And comes back with its edit.
  w->TabBar()->setCurrentIndex(0);
  FlushEvents();
  EXPECT_EQ(w->WorkingPlotNumber(), 1);
  ASSERT_EQ(w->WorkingPlot().TextItems.size(), 1u);
  EXPECT_EQ(w->WorkingPlot().Settings.PlotRect.Right, 480);

  // Duplicate: a new last tab with copies that change on their own.
  w->DuplicatePlot(0);
  ASSERT_EQ(w->TabBar()->count(), 3);
  EXPECT_EQ(w->TabBar()->tabText(2), QStringLiteral("Plot 1 (copy)"));
  EXPECT_EQ(w->WorkingPlotNumber(), 3);
  w->WorkingPlot().TextItems[0].Text = "changed";
  w->SelectTab(0);
  EXPECT_EQ(w->WorkingPlot().TextItems[0].Text, "eta");
  // Deleting tab 2 of three shows the tab that was third.
  w->DeletePlot(1);
  ASSERT_EQ(w->TabBar()->count(), 2);
  EXPECT_EQ(w->WorkingPlotNumber(), 2);
  EXPECT_EQ(w->WorkingPlot().TextItems[0].Text, "changed");
}

// File/New or a document read replaces the plot list under the window: its
// working copy of the old plot is neither shown nor stored into the new one.
TEST_F(PlotWindowTest, AWorkingCopyOfAReplacedPlotIsNotStoredIntoItsSuccessor) {
  ASSERT_NE(Table(4, true), nullptr);
  NewPlot().Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 4));
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  kov::NewText(w->WorkingPlot().TextItems, &w->WorkingPlot().Settings.PlotRect, "old", 0, 0, 1, 12, 0, 0, 0);
  kov::Plots.Reset();
  NewPlot().Settings.Curves.push_back(Curve(1, 4, 1, kov::PalRed, 4));
  ASSERT_EQ(kov::ShowPlotWindow(), w);
  EXPECT_EQ(w->WorkingPlot().Settings.Curves.front().Color, kov::PalRed);
  EXPECT_TRUE(w->WorkingPlot().TextItems.empty());
  w->Store();
  EXPECT_TRUE(kov::Plots.Plot(1)->TextItems.empty());
}

TEST_F(PlotWindowTest, TheTabDialogRenamesDescribesAndSwitchesTheSequenceOn) {
  ASSERT_NE(Table(4, true), nullptr);
  NewPlot().Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 4));
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  const auto saved = PlotTestSeams().ExecTabInfo;
  PlotTestSeams().ExecTabInfo = [](kov::TTabInfoDlg& dlg) {
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Information for Plot 1"));
    EXPECT_EQ(dlg.TitleEdit()->text(), QStringLiteral("Plot 1"));
    dlg.TitleEdit()->setText(QStringLiteral("Efficiency"));
    dlg.TimeSequenceMode = 2;
    dlg.TimeSequenceInterval = 100;
    return static_cast<int>(QDialog::Accepted);
  };
  w->TabInformation(0);
  PlotTestSeams().ExecTabInfo = saved;
  EXPECT_EQ(w->TabBar()->tabText(0), QStringLiteral("Efficiency"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Efficiency"));
  EXPECT_EQ(kov::Plots.Plot(1)->PlotName, "Efficiency");
  EXPECT_EQ(w->WorkingPlot().Settings.TimeSequence, 2);
  EXPECT_TRUE(w->AnimatePanel()->isVisibleTo(w));
  EXPECT_TRUE(w->LoopButton()->isChecked());
  EXPECT_TRUE(w->StopButton()->isChecked());
  // Loop pressed twice: repeating, then once again.
  w->LoopButton()->click();
  EXPECT_EQ(w->WorkingPlot().Settings.TimeSequence, 1);
  w->LoopButton()->click();
  EXPECT_EQ(w->WorkingPlot().Settings.TimeSequence, 2);
}

// A 2-D plot's tab dialog offers plot templates: Save writes the plot's
// look, Apply puts a saved look back onto the plot.
TEST_F(PlotWindowTest, TheTabDialogSavesAndAppliesAPlotTemplate) {
  ASSERT_NE(Table(4, true), nullptr);
  NewPlot().Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 4));
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  kov::TPlotSettingsRec& s = w->WorkingPlot().Settings;
  s.GridColor = kov::PalRed;
  s.MajorTickSize = 9;
  s.AxisSize[1] = 17;
  s.Curves.front().LineType = 2;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string file = dir.filePath(QStringLiteral("look.KPT")).toStdString();
  const auto saved = PlotTestSeams().ExecTabInfo;
  bool ran = false;
  PlotTestSeams().ExecTabInfo = [&](kov::TTabInfoDlg& dlg) {
    ran = true;
    EXPECT_TRUE(dlg.PlotTemplateBox()->isVisibleTo(&dlg));
    dlg.ChooseFile = [&](bool, const std::string&, const std::string&, const std::string&, int&) {
      return file;
    };
    EXPECT_TRUE(dlg.SaveTemplateClick());
    // The plot changes after the save; applying the template brings its look back.
    s.GridColor = kov::PalBlue;
    s.MajorTickSize = 2;
    s.AxisSize[1] = 10;
    s.Curves.front().LineType = 0;
    EXPECT_TRUE(dlg.LoadTemplateClick());
    return static_cast<int>(QDialog::Accepted);
  };
  w->TabInformation(0);
  PlotTestSeams().ExecTabInfo = saved;
  ASSERT_TRUE(ran);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
  const kov::TPlotSettingsRec& after = w->WorkingPlot().Settings;
  EXPECT_EQ(after.GridColor, kov::PalRed);
  EXPECT_EQ(after.MajorTickSize, 9);
  EXPECT_EQ(after.AxisSize[1], 17);
  EXPECT_EQ(after.Curves.front().LineType, 2);
}

// Save Plot as proposes the tab's name, the plot's text, letter for letter:
// also where that text's bytes read as UTF-8 of other letters ("Ã©" is not
// "é", "Maß²" not "Ma" and U+07F2).
TEST_F(PlotWindowTest, SavePlotAsProposesThePlotsNameLetterForLetter) {
  ASSERT_NE(Table(4, true), nullptr);
  NewPlot().Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 4));
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  const auto saved = PlotTestSeams().ExecPlotSave;
  for (const char* name : {"\xC3\xA9 Ma\xDF\xB2", "Messung \xDC\xB0" "C"}) {
    QString proposed;
    PlotTestSeams().ExecPlotSave = [&proposed](kov::TPlotSaveDialog& d) {
      const QStringList files = d.selectedFiles();
      proposed = files.isEmpty() ? QString() : QFileInfo(files.front()).completeBaseName();
      return static_cast<int>(QDialog::Rejected);
    };
    // The tab's text as the file system's name.
    std::string tabFile = kov::FromEngineText(name).toStdString();
    EXPECT_FALSE(kov::SavePlotPictureAs(*w, tabFile));
    EXPECT_EQ(proposed, kov::FromEngineText(name));
    // The same through the tab's information dialog and its Save.
    QTabBar* bar = w->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    bar->setTabText(0, kov::FromEngineText(name));
    proposed.clear();
    const auto savedInfo = PlotTestSeams().ExecTabInfo;
    PlotTestSeams().ExecTabInfo = [](kov::TTabInfoDlg&) { return kov::TTabInfoDlg::ResultSave; };
    w->TabInformation(0);
    PlotTestSeams().ExecTabInfo = savedInfo;
    EXPECT_EQ(proposed, kov::FromEngineText(name));
  }
  PlotTestSeams().ExecPlotSave = saved;
}

// The animation panel is dragged by its grip to where it hides nothing, kept
// at x, y >= 0; the plot keeps the place.
TEST_F(PlotWindowTest, TheAnimationPanelIsDraggedByItsGrip) {
  ASSERT_NE(Table(4, true), nullptr);
  kov::TPlotRec& p = NewPlot();
  p.Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 4));
  p.Settings.TimeSequence = 1;
  p.Settings.AnimatePanelLeft = 100;
  p.Settings.AnimatePanelTop = 80;
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  QFrame* panel = w->AnimatePanel();
  ASSERT_TRUE(panel->isVisibleTo(w));
  ASSERT_EQ(panel->pos(), QPoint(100, 80));
  kov::Workspace.DocumentSaved = true;
  QWidget* grip = w->AnimateGrip();
  ASSERT_NE(grip, nullptr);
  // Positions are the grip's own, as the mouse sees it where the grip is now.
  auto send = [grip](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), grip->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(grip, &e);
  };
  send(QEvent::MouseButtonPress, {3, 3}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, {43, 23}, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {3, 3}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(panel->pos(), QPoint(140, 100));
  EXPECT_EQ(w->WorkingPlot().Settings.AnimatePanelLeft, 140);
  EXPECT_EQ(w->WorkingPlot().Settings.AnimatePanelTop, 100);
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.AnimatePanelLeft, 140);
  EXPECT_FALSE(kov::Workspace.DocumentSaved);
  // Beyond the window's left and top edges it stops at 0.
  send(QEvent::MouseButtonPress, {3, 3}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, {-500, -500}, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {3, 3}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(panel->pos(), QPoint(0, 0));
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.AnimatePanelTop, 0);
}

// A template's plot rectangle moves and resizes the plot as a mouse resize
// would: the frame the window draws and exports is that rectangle, and the
// objects follow the plot back to where they stood when it was saved.
TEST_F(PlotWindowTest, ATemplatesPlotRectangleCarriesTheFrameAndObjects) {
  ASSERT_NE(Table(4, true), nullptr);
  NewPlot().Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 4));
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  kov::TPlotWorkingCopy& p = w->WorkingPlot();
  const kov::TSmallRect a = p.Settings.PlotRect;
  ASSERT_GT(a.Right - a.Left, 100);
  ASSERT_GT(a.Bottom - a.Top, 100);
  kov::TDrawObjectRec box;
  box.Kind = kov::ObjectRectangle;
  const int cx = (a.Left + a.Right) / 2, cy = (a.Top + a.Bottom) / 2;
  kov::SetSmallRect(box.ObjRect, cx - 10, cy - 10, cx + 10, cy + 10);
  p.Objects.push_back(box);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string file = dir.filePath(QStringLiteral("rect.KPT")).toStdString();
  const auto saved = PlotTestSeams().ExecTabInfo;
  PlotTestSeams().ExecTabInfo = [&](kov::TTabInfoDlg& dlg) {
    dlg.ChooseFile = [&](bool, const std::string&, const std::string&, const std::string&, int&) { return file; };
    EXPECT_TRUE(dlg.SaveTemplateClick());
    // The plot is made larger and moved, its box with it.
    kov::ResizePlot(p, a, a.Right + 100, a.Bottom + 50, true);
    kov::MovePlot(p, 30, 20);
    EXPECT_NE(p.Objects[0].ObjRect.Left, cx - 10);
    EXPECT_TRUE(dlg.LoadTemplateClick());
    return static_cast<int>(QDialog::Accepted);
  };
  w->TabInformation(0);
  PlotTestSeams().ExecTabInfo = saved;
  const kov::TSmallRect& r = p.Settings.PlotRect;
  EXPECT_EQ(r.Left, a.Left);
  EXPECT_EQ(r.Top, a.Top);
  EXPECT_EQ(r.Right, a.Right);
  EXPECT_EQ(r.Bottom, a.Bottom);
  EXPECT_EQ(p.FrameLeft, a.Left);
  EXPECT_EQ(p.FrameTop, a.Top);
  EXPECT_EQ(p.FrameRight, a.Right);
  EXPECT_EQ(p.FrameBottom, a.Bottom);
  const kov::TSmallRect& o = p.Objects[0].ObjRect;
  EXPECT_NEAR(o.Left, cx - 10, 1);
  EXPECT_NEAR(o.Top, cy - 10, 1);
  EXPECT_NEAR(o.Right, cx + 10, 1);
  EXPECT_NEAR(o.Bottom, cy + 10, 1);
}

// Shown by a diagram's plot button, the plot window offers the way back:
// its button closes the plot window and brings the diagram to the front.
TEST_F(PlotWindowTest, TheReturnButtonClosesThePlotWindowAndShowsTheDiagram) {
  ASSERT_NE(Table(4, true), nullptr);
  NewPlot().Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 4));
  auto* diagram = new kov::TGForm(kov::FrameClientArea());
  diagram->Show();
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->ReturnButton()->isVisibleTo(w)) << "not without a diagram";
  w->SetReturnToForm(diagram);
  ASSERT_TRUE(w->ReturnButton()->isVisibleTo(w));
  // In the bottom-right corner of the window.
  const QRect b = w->ReturnButton()->geometry();
  EXPECT_GT(b.left(), w->width() / 2);
  EXPECT_GT(b.top(), w->height() / 2);
  EXPECT_LE(b.right(), w->width());
  EXPECT_LE(b.bottom(), w->height());
  w->ReturnButton()->click();
  EXPECT_FALSE(w->IsShown());
  EXPECT_TRUE(diagram->IsShown());
  EXPECT_FALSE(w->ReturnButton()->isVisibleTo(w));
  delete diagram;
}

// File > Exit while the time sequence runs only stops it: the program does
// not end and the frames after the current one are not shown.
TEST_F(PlotWindowTest, ExitDuringTheTimeSequenceOnlyStopsIt) {
  ASSERT_NE(Table(4, true), nullptr);
  kov::TPlotRec& p = NewPlot();
  p.Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 4));
  p.Settings.Curves.push_back(Curve(1, 4, 2, kov::PalRed, 4));
  p.Settings.Curves[1].FrameNumber = 2;
  p.Settings.TimeSequence = 1;
  p.Settings.AnimationSpeed = 100;
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  std::vector<int> frames;
  w->FrameShown = [&](int frame) {
    frames.push_back(frame);
    if (frame == 0) this->frame->Exit1Click();
  };
  w->Animate(false, "", "");
  w->FrameShown = nullptr;
  EXPECT_EQ(frames, (std::vector<int>{0}));
  EXPECT_FALSE(w->TimeSequenceRunning());
  EXPECT_FALSE(kov::Commands.Document.ExitConfirmed) << "the first Exit only stops the animation";
}

TEST_F(PlotWindowTest, TheTimeSequenceShowsEachFrameOnceAndEverythingAfterwards) {
  ASSERT_NE(Table(4, true), nullptr);
  kov::TPlotRec& p = NewPlot();
  p.Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 4));
  p.Settings.Curves.push_back(Curve(1, 4, 2, kov::PalRed, 4));
  p.Settings.Curves[1].FrameNumber = 2;
  kov::NewText(p.TextItems, &p.Settings.PlotRect, "first", 0, 0, 1, 12, 0, 0, 0).FrameNumber = 1;
  p.Settings.TimeSequence = 1;
  p.Settings.AnimationSpeed = 100;  // 20 ms a frame
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  std::vector<int> frames;
  std::vector<int> shownLines;
  w->FrameShown = [&](int frame) {
    frames.push_back(frame);
    shownLines.push_back(w->WorkingPlot().Settings.Curves[1].LineType);
  };
  w->Animate(false, "", "");
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2}));
  // The red curve (frame 2) is hidden in frames 0 and 1.
  EXPECT_EQ(shownLines, (std::vector<int>{-1, -1, 1}));
  EXPECT_FALSE(w->TimeSequenceRunning());
  EXPECT_EQ(w->WorkingPlot().Settings.Curves[1].LineType, 1);
  EXPECT_EQ(w->WorkingPlot().TextItems[0].DisplayState, 0);
}

// The run number and points of the curve after each run of a live Solve Table.
std::vector<int> LivePoints;
void (*PlotRunSolved)(int32_t) = nullptr;
void RecordRun(int32_t run) {
  PlotRunSolved(run);
  if (TPlotForm* w = kov::PlotWindow())
    LivePoints.push_back(w->WorkingPlot().Settings.Curves.front().PointTotal());
}

TEST_F(PlotWindowTest, LivePlottingDuringSolveTableAddsEachRunsPoint) {
  ASSERT_NE(Table(10, false), nullptr);
  kov::TPlotRec& p = NewPlot();
  TPlotCurveRec c = Curve(1, 2, 1, kov::PalBlue, 10);
  // Before the table is solved the curve holds two points of its own.
  c.SetPoints({0, 0}, {0, 0});
  c.LastRow = 0;
  c.AllRows = 1;
  c.HotWire = 1;
  p.Settings.Curves.push_back(c);
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->IsShown());
  // Every run followed (the window otherwise waits 40 ms between updates).
  w->LiveInterval = 0;
  PlotRunSolved = kov::SolveTableHooks().RunSolved;
  ASSERT_NE(PlotRunSolved, nullptr);
  kov::SolveTableHooks().RunSolved = RecordRun;
  LivePoints.clear();
  kov::Tables.FirstRun = 1;
  kov::Tables.LastRun = 10;
  kov::DoSolveTable();
  kov::SolveTableHooks().RunSolved = PlotRunSolved;
  // One call per run; from the second run on the curve holds every run
  // solved so far.
  ASSERT_EQ(LivePoints.size(), 10u);
  EXPECT_EQ(LivePoints[0], 2);  // one row is too few: the old points stay
  for (int run = 2; run <= 10; ++run) EXPECT_EQ(LivePoints[static_cast<size_t>(run - 1)], run) << run;
  EXPECT_EQ(w->AnimateRow(), 10);
  EXPECT_EQ(w->LiveRepaints(), 10);
  const TPlotCurveRec& done = w->WorkingPlot().Settings.Curves.front();
  ASSERT_EQ(done.PointTotal(), 10);
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(done.YValues[static_cast<size_t>(r - 1)], 2.0L * r + 0.5L) << r;
  // The plot record follows the working copy.
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.Curves.front().PointTotal(), 10);
}

TEST_F(PlotWindowTest, PrintToPdfWritesAPage) {
  ASSERT_NE(Table(10, true), nullptr);
  kov::TPlotRec& p = NewPlot();
  p.Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 10));
  p.Settings.PrintDescription = 1;
  p.Settings.Description = "y = 2x + 0.5 over ten runs";
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  QTemporaryDir dir;
  const QString pdf = QDir(dir.path()).filePath("plot.pdf");
  w->ChoosePrinter = [pdf](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  };
  w->PrintCommand();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(4) == "%PDF");
  EXPECT_GT(file.size(), 1000);
  // The window's plot is as it was.
  EXPECT_EQ(w->WorkingPlot().Settings.PlotRect.Left, 100);
  EXPECT_EQ(w->WorkingPlot().Settings.PlotRect.Right, 500);
  if (HavePdfToText()) {
    const std::string text = WithoutBlanks(PdfText(pdf));
    EXPECT_NE(text.find("Page1"), std::string::npos) << text;
    EXPECT_NE(text.find("y=2x+0.5overtenruns"), std::string::npos) << text;
  }
}

// Without "Print in color" in the print dialog a printed plot's curve and
// symbols are black; with it they keep their blue. The dialog shows the
// choice made last.
TEST_F(PlotWindowTest, APrintedPlotIsInColourOnlyWithPrintInColor) {
  if (!QFile::exists(QStringLiteral("/usr/bin/pdftoppm"))) GTEST_SKIP() << "no pdftoppm";
  ASSERT_NE(Table(10, true), nullptr);
  kov::TPlotCurveRec blue = Curve(1, 2, 1, kov::PalBlue, 10);
  blue.LineType = 3;
  blue.Symbol = 9;
  blue.SymbolSize = 12;
  NewPlot().Settings.Curves.push_back(blue);
  ASSERT_NE(kov::ShowPlotWindow(), nullptr);
  const uint8_t saved = kov::Settings.Preferences.PlotOption1;
  bool shownBefore = true;
  for (const bool colour : {false, true}) {
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath("plot.pdf");
    kov::AppTestSeams().ChoosePdfFile = [pdf](QWidget*) { return pdf; };
    WhenShown<kov::TPrintDlg>([&](kov::TPrintDlg* d) {
      auto* box = d->findChild<QCheckBox*>(QStringLiteral("PrintColorCB"));
      ASSERT_NE(box, nullptr);
      shownBefore = box->isChecked();
      box->setChecked(colour);
      for (int kind : {kov::pkEquations, kov::pkFormatted, kov::pkSolution, kov::pkArrays, kov::pkParametric})
        if (d->Box(kind)) d->Box(kind)->setCheckState(Qt::Unchecked);
      d->Box(kov::pkPlots)->setCheckState(Qt::Checked);
      const auto found = d->PrinterListBox()->findItems(kov::PdfPrinterName, Qt::MatchExactly);
      if (!found.isEmpty()) d->PrinterListBox()->setCurrentItem(found[0]);
      d->OKBtnClick();
    });
    Trigger("Print1");
    kov::AppTestSeams().ChoosePdfFile = nullptr;
    if (colour) EXPECT_FALSE(shownBefore) << "the dialog shows the last choice";
    QProcess render;
    render.start(QStringLiteral("/usr/bin/pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                        QStringLiteral("-singlefile"), pdf, QDir(dir.path()).filePath("page")});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage page(QDir(dir.path()).filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    int bluish = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QColor c = page.pixelColor(x, y);
        bluish += c.blue() > 150 && c.red() < 100 && c.green() < 100;
      }
    if (colour)
      EXPECT_GT(bluish, 20) << "in colour";
    else
      EXPECT_EQ(bluish, 0) << "black and white";
  }
  kov::Settings.Preferences.PlotOption1 = saved;
}

// A description typed over two lines in the tab dialog prints on two lines
// and shows its two lines again when the dialog is opened next.
TEST_F(PlotWindowTest, ADescriptionTypedOverTwoLinesPrintsOnTwoLines) {
  PDF_TEXT_OR_SKIP();
  ASSERT_NE(Table(10, true), nullptr);
  NewPlot().Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 10));
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  const QString typed = QStringLiteral("first line\nsecond line");
  QString shown;
  const auto saved = PlotTestSeams().ExecTabInfo;
  PlotTestSeams().ExecTabInfo = [&](kov::TTabInfoDlg& dlg) {
    shown = dlg.DescriptionEdit()->toPlainText();
    dlg.DescriptionEdit()->setPlainText(typed);
    dlg.DoPrintCB()->setChecked(true);
    return static_cast<int>(QDialog::Accepted);
  };
  w->TabInformation(0);
  w->TabInformation(0);
  PlotTestSeams().ExecTabInfo = saved;
  EXPECT_EQ(shown.toStdString(), typed.toStdString());
  QTemporaryDir dir;
  const QString pdf = QDir(dir.path()).filePath("plot.pdf");
  w->ChoosePrinter = [pdf](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  };
  w->PrintCommand();
  const std::string text = PdfText(pdf);
  const size_t first = text.find("first line"), second = text.find("second line");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_NE(text.substr(first, second - first).find('\n'), std::string::npos) << text;
}

// A table and two plots in one job, as the print dialog prints them: each
// plot below what came before it, with its description; the tab shown
// stays.
TEST_F(PlotWindowTest, PlotsPrintIntoOneJobWithTheTable) {
  PDF_TEXT_OR_SKIP();
  ASSERT_NE(Table(10, true), nullptr);
  for (const char* description : {"first plot of y", "second plot of w"}) {
    kov::TPlotRec& p = NewPlot();
    p.Settings.Curves.push_back(Curve(1, description[0] == 'f' ? 2 : 4, 1, kov::PalBlue, 10));
    p.Settings.PrintDescription = 1;
    p.Settings.Description = description;
  }
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SelectTab(1);
  kov::RegisterWindowPrinters();
  QTemporaryDir dir;
  const QString pdf = QDir(dir.path()).filePath("job.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  kov::TQtPrintDevice device(printer);
  ASSERT_TRUE(kov::RunPrintJob(device, "plots.kov", 1, [](kov::TQtPrintDevice&) {
    for (auto [kind, member] : {std::pair{kov::pkParametric, 1}, {kov::pkPlots, 1}, {kov::pkPlots, 2}}) {
      kov::WindowPrinter(kind)(member);
      kov::AdvancePrintLine(1);
    }
  }));
  const int pages = kov::Commands.Print.Job.PrintPageNo;
  EXPECT_EQ(PdfPages(pdf), pages);
  // Run 10: x = 10, y = 2*10 + 0.5 = 20.5, z = 0.5, w = 30.
  const std::string text = WithoutBlanks(PdfText(pdf));
  const size_t table = text.find("Run101020.50.530"), first = text.find("firstplotofy"),
               second = text.find("secondplotofw");
  ASSERT_NE(table, std::string::npos) << text;
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(table, first);
  EXPECT_LT(first, second);
  EXPECT_NE(text.find("Page" + std::to_string(pages)), std::string::npos);
  EXPECT_EQ(w->TabBar()->currentIndex(), 1) << "the tab shown before is shown again";
}

// File > Print of a whole document into one PDF job: the equations (with a
// Function, a Module, arrays and a property call), the formatted equations,
// the solution, the table and a plot, with page headers and numbers.
TEST_F(PlotWindowTest, FilePrintPutsTheDocumentsWindowsInOneJob) {
  PDF_TEXT_OR_SKIP();
  const std::string document =
      "FUNCTION Area(D)\n  Area := pi*D^2/4\nEND\n"
      "MODULE Twice(a : b)\n  b = 2*a\nEND\n"
      "A = Area(2)\n"
      "CALL Twice(A : B)\n"
      "V[1] = 3\nV[2] = V[1]^2\n"
      "M = MolarMass(Water)\n";
  ASSERT_NE(Table(4, true, document), nullptr);
  kov::TPlotRec& p = NewPlot();
  p.Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 4));
  p.Settings.PrintDescription = 1;
  p.Settings.Description = "y against x";
  ASSERT_NE(kov::ShowPlotWindow(), nullptr);
  Trigger("FormattedEquations1");
  QTemporaryDir dir;
  const QString pdf = QDir(dir.path()).filePath("document.pdf");
  kov::AppTestSeams().ChoosePdfFile = [pdf](QWidget*) { return pdf; };
  bool printed = false;
  WhenShown<kov::TPrintDlg>([&](kov::TPrintDlg* d) {
    for (int kind : {kov::pkEquations, kov::pkFormatted, kov::pkSolution, kov::pkArrays, kov::pkParametric, kov::pkPlots}) {
      EXPECT_TRUE(d->Box(kind)->isEnabled()) << kind;
      d->Box(kind)->setCheckState(Qt::Checked);
    }
    const auto found = d->PrinterListBox()->findItems(kov::PdfPrinterName, Qt::MatchExactly);
    if (!found.isEmpty()) d->PrinterListBox()->setCurrentItem(found[0]);
    d->OKBtnClick();
    printed = true;
  });
  Trigger("Print1");
  kov::AppTestSeams().ChoosePdfFile = nullptr;
  ASSERT_TRUE(printed);
  const int pages = kov::Commands.Print.Job.PrintPageNo;
  EXPECT_EQ(PdfPages(pdf), pages);
  // By hand for the last run (x = 4): A = pi*2^2/4 = 3.14159, B = 2*A =
  // 6.28319, V[2] = 9 (row 2 of the Arrays table, where the array
  // variables go), M = 18.015 (water's molar mass), y = 2*4 + 0.5 = 8.5,
  // w = 12; the table's fourth run reads 4, 8.5, 0.5, 12.
  const std::string text = WithoutBlanks(PdfText(pdf));
  for (const char* want : {"File:", "Page1", "FUNCTIONArea(D)", "CALLTwice(A:B)", "A=3.142", "B=6.283",
                           "ArraysTable", "29", "M=18.02", "w=12", "Run448.50.512", "yagainstx"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in:\n" << text;
  EXPECT_NE(text.find("Page" + std::to_string(pages)), std::string::npos);
}

// The axis titles of a new plot are drawn centred on the plot rectangle:
// the curve builder measures them in the bold, enlarged font they are drawn
// in. The ink of the drawn runs is measured in their own fonts.
TEST_F(PlotWindowTest, AxisTitlesOfANewPlotAreDrawnCentred) {
  auto& form = kov::Tables.TableForms[kov::tkArrays];
  form = std::make_unique<kov::TTableForm>(kov::tkArrays);
  auto column = [](int no, const std::string& name, std::vector<Extended> v) {
    auto c = std::make_unique<kov::TTableColumn>();
    c->ColNo = no;
    c->Header = name;
    c->Values.assign(v.size() + 3, kov::BlankValue);
    for (size_t i = 0; i < v.size(); ++i) c->Values[i + 1] = v[i];
    return c;
  };
  form->Columns = column(1, "Pressure", {100, 200, 300});
  form->Columns->Next = column(2, "Volume", {3, 2, 1});
  kov::Tables.TableRows[kov::tkArrays] = 3;
  kov::TPlotRec& p = kov::CreateMPRPtr();
  kov::TCurveBuildRequest q;
  q.SourceTableKind = kov::TableKindArrays;
  q.Template.SourceColumn = {0, 1, 2};
  q.Template.AxisName = {"", "Pressure", "Volume"};
  q.Template.FirstRow = 1;
  q.Template.LastRow = 3;
  q.Template.ScaleMin = {0, 0, 0};
  q.Template.ScaleMax = {0, 400, 4};
  q.XUnitsText = "[kPa]";
  q.YUnitsText = "[m3]";
  q.TabStripHeight = 20;
  kov::TCurveBuildResult out;
  ASSERT_TRUE(kov::NewPlotLine(p, q, out));
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  const kov::TSmallRect r = w->WorkingPlot().Settings.PlotRect;
  kov::TRecordingDevice device;
  {
    QPainter painter(&device);
    w->PaintArea(painter);
  }
  // Each title's runs: from the first run's start to the last run's end,
  // along the reading direction.
  double xFrom = 1e9, xTo = -1e9, yFrom = 1e9, yTo = -1e9;
  for (const auto& t : device.Engine.Texts) {
    const double advance = QFontMetricsF(t.Font, &device).horizontalAdvance(t.Text);
    if (t.Text.contains("Pressure") || t.Text.contains("kPa")) {
      EXPECT_TRUE(t.Font.bold());
      xFrom = std::min(xFrom, t.Origin.x());
      xTo = std::max(xTo, t.Origin.x() + advance);
    } else if (t.Text.contains("Volume")) {
      // Read upward from its origin.
      yFrom = std::min(yFrom, t.Origin.y() - advance);
      yTo = std::max(yTo, t.Origin.y());
    }
  }
  ASSERT_LT(xFrom, xTo);
  ASSERT_LT(yFrom, yTo);
  EXPECT_NEAR((xFrom + xTo) / 2, (r.Left + r.Right) / 2.0, 2.0);
  EXPECT_NEAR((yFrom + yTo) / 2, (r.Top + r.Bottom) / 2.0, 2.0);
  // The X title's ink stays clear of the ink of the tick labels above it,
  // and the Y title's of the labels to its right.
  double labelsBottom = -1e9, titleTop = 1e9, labelsLeft = 1e9, titleRight = -1e9;
  for (const auto& t : device.Engine.Texts) {
    const QRectF ink = kov::InkOf(t, &device);
    bool number = false;
    t.Text.toDouble(&number);
    if (number && t.Origin.y() > r.Bottom) labelsBottom = std::max(labelsBottom, ink.bottom());
    if (number && t.Origin.x() < r.Left) labelsLeft = std::min(labelsLeft, ink.left());
    if (t.Text.contains("Pressure")) titleTop = std::min(titleTop, ink.top());
    // Turned to read upward: the descent lies to the right of the base line.
    if (t.Text.contains("Volume"))
      titleRight = std::max(titleRight, t.Origin.x() + QFontMetricsF(t.Font, &device).descent());
  }
  EXPECT_GT(titleTop, labelsBottom + 3);
  EXPECT_LT(titleRight, labelsLeft - 3);
}

// The window knows the record it loaded by a mark of its own: the stored
// record (its reserved word) and the document's bytes stay as they were.
TEST_F(PlotWindowTest, TheWindowsMarkIsNeitherInTheRecordNorInTheDocument) {
  ASSERT_NE(Table(3, true), nullptr);
  NewPlot().Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 3));
  auto written = [] {
    kov::TByteWriter writer;
    kov::WritePlotSection(writer, false);
    return writer.Data;
  };
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  kov::TPlotRec& p = *kov::Plots.Plot(1);
  EXPECT_EQ(p.Reserved, 0);
  const int32_t mark = p.WindowMark.Value;
  EXPECT_NE(mark, 0);
  const std::vector<uint8_t> marked = written();
  p.WindowMark.Value = mark + 1000;
  EXPECT_EQ(written(), marked);
  p.WindowMark.Value = mark;
}

TEST_F(PlotWindowTest, TheWindowsMenuItemOpensThePlotWindow) {
  ASSERT_NE(Table(3, true), nullptr);
  NewPlot().Settings.Curves.push_back(Curve(1, 2, 1, kov::PalBlue, 3));
  Trigger("PlotWindows1");
  TPlotForm* w = kov::PlotWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsShown());
  EXPECT_EQ(frame->ActiveChild(), w);
  EXPECT_EQ(w->WorkingPlotNumber(), 1);
}

}  // namespace
}  // namespace kovtest
