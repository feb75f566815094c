// The plot window's editing controller, its clipboard and its pictures,
// driven on a stand-in of the window (a widget holding a working plot that
// paints through the plot drawing layers). Coordinates are worked out by hand
// from the plot rectangle (100, 50) - (500, 350) and the scales 0..100 by
// 0..10.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <QXmlStreamReader>

#include <memory>

#include "DialogWaits.h"
#include "TypedText.h"
#include "core/HelpText.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/ui/CompilingDialogs.h"
#include "core/WorkspaceState.h"
#include "plot/PlotClipFormats.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotEditController.h"
#include "plot/ui/PlotExport.h"
#include "plot/ui/PlotToolBar.h"

namespace kov {
namespace {

// The plot window as the controller sees it: one working plot, painted by
// the plot's paint routine.
class TStandInPlotWindow : public TPlotEditHost {
 public:
  TStandInPlotWindow() {
    widget.resize(700, 500);
    auto& p = plot;
    p.FrameLeft = 100;
    p.FrameTop = 50;
    p.FrameRight = 500;
    p.FrameBottom = 350;
    SetSmallRect(p.Settings.PlotRect, 100, 50, 500, 350);
    p.Settings.AxisSize = {10, 10, 10, 10};
    p.PlotNumber = 1;
    p.PlotName = "Plot 1";
    TPlotCurveRec c;
    c.ScaleMin[AxisX] = 0;
    c.ScaleMax[AxisX] = 100;
    c.ScaleMin[AxisY] = 0;
    c.ScaleMax[AxisY] = 10;
    c.ScaleInterval[AxisX] = 20;
    c.ScaleInterval[AxisY] = 2;
    c.LabelDigits[AxisX] = c.LabelDigits[AxisY] = 0;
    c.LabelFormat[AxisX] = c.LabelFormat[AxisY] = LabelFixed;
    c.LineType = 3;  // thick solid
    c.Color = PalBlue;
    c.Symbol = 0;
    c.SymbolSize = 8;
    c.SetPoints({0, 50, 100}, {5, 5, 5});  // a level line at y = 5
    p.Settings.Curves.push_back(c);
  }

  QWidget* EditWidget() override { return &widget; }
  TPlotWorkingCopy& WorkingPlot() override { return plot; }
  int WorkingPlotNumber() const override { return plot.PlotNumber; }
  void RequestRepaint(const QRect&) override { ++repaints; }
  Extended DrawScale() const override { return 1; }
  void Store() override { ++stores; }
  void ShowStatusText(const QString& text) override { status = text; }
  TIntRect PaintPlot(QPainter& painter, Extended scale, bool inColor) override {
    TPlotPaintOptions o;
    o.DrawScale = scale;
    o.InColor = inColor;
    o.CopyingPicture = true;
    return kov::PaintPlot(painter, plot, o);
  }

  QWidget widget;
  TPlotWorkingCopy plot;
  int repaints = 0;
  int stores = 0;
  QString status;
};

void Click(TPlotEditController& c, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  c.MousePress(p, Qt::LeftButton, mods);
  c.MouseRelease(p, Qt::LeftButton, mods);
}

void Drag(TPlotEditController& c, QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  c.MousePress(from, Qt::LeftButton, mods);
  c.MouseMove((from + to) / 2, mods);
  c.MouseMove(to, mods);
  c.MouseRelease(to, Qt::LeftButton, mods);
}

class PlotEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings.Preferences = TPreferencesRec();
    Settings.Preferences.PictureResolution = 1;  // pictures at the screen's scale
    Settings.Preferences.ColourOutput = 1;
    Plots.Reset();
  }
  void TearDown() override { Plots.Reset(); }
};

TEST_F(PlotEdit, TextItemAndArrowUndoAndRedo) {
  TStandInPlotWindow w;
  TPlotEditController c(w);
  // "Add text" places the item at the middle of the plot rectangle less 25,
  // 15 pixels below its top.
  const int t = c.AddTextItem("Efficiency");
  ASSERT_EQ(t, 0);
  EXPECT_EQ(w.plot.TextItems[0].TextRect.Left, 275);
  EXPECT_EQ(w.plot.TextItems[0].TextRect.Top, 65);
  c.Undo();
  EXPECT_TRUE(w.plot.TextItems.empty());
  c.Undo();  // the second undo redoes
  ASSERT_EQ(w.plot.TextItems.size(), 1u);
  EXPECT_EQ(w.plot.TextItems[0].Text, "Efficiency");

  // "Add line": the next drag draws it, with Shift level.
  c.AddLine();
  EXPECT_EQ(c.PendingObject(), 1);
  Drag(c, {200, 300}, {330, 290}, Qt::ShiftModifier);
  ASSERT_EQ(w.plot.Objects.size(), 1u);
  EXPECT_EQ(w.plot.Objects[0].ObjRect, (TSmallRect{200, 300, 330, 300}));
  EXPECT_EQ(w.plot.Objects[0].Corner, 3);  // a new line's arrow size
  EXPECT_EQ(c.PendingObject(), 0);
  EXPECT_FALSE(Workspace.DocumentSaved);
  w.plot.Objects[0].ArrowStyle = 1;

  // The arrow is painted: a black pixel on its shaft.
  QImage img(700, 500, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    w.PaintPlot(p, 1, true);
  }
  EXPECT_EQ(img.pixelColor(260, 300), QColor(Qt::black));

  c.Undo();
  EXPECT_TRUE(w.plot.Objects.empty());
  ASSERT_EQ(w.plot.TextItems.size(), 1u);  // the text stays: the line's undo covers objects
  c.Undo();
  ASSERT_EQ(w.plot.Objects.size(), 1u);
  EXPECT_EQ(w.plot.Objects[0].ArrowStyle, 1);
}

TEST_F(PlotEdit, DraggingSelectingAndTheRubberBand) {
  TStandInPlotWindow w;
  TPlotEditController c(w);
  w.plot.TextItems.push_back(TPlotTextRec());
  SetSmallRect(w.plot.TextItems[0].TextRect, 150, 100, 200, 120);
  w.plot.TextItems[0].Text = "a";

  // Pressing on the item selects it and drags it by the mouse's movement.
  Drag(c, {160, 110}, {190, 140});
  EXPECT_EQ(w.plot.TextItems[0].TextRect, (TSmallRect{180, 130, 230, 150}));
  EXPECT_EQ(w.plot.TextItems[0].Selected, 1);
  EXPECT_EQ(c.SelectionKind(), SelTexts);
  EXPECT_TRUE(c.AlignEnabled());
  EXPECT_GE(w.stores, 1);
  // Undo puts it back.
  c.Undo();
  EXPECT_EQ(w.plot.TextItems[0].TextRect, (TSmallRect{150, 100, 200, 120}));

  // A band of 19 x 21 pixels selects nothing; 20 x 20 selects what it holds.
  Drag(c, {140, 90}, {159, 111});
  EXPECT_EQ(NTextItemsSelected(w.plot), 0);
  Drag(c, {140, 90}, {210, 130});
  EXPECT_EQ(NTextItemsSelected(w.plot), 1);
  EXPECT_EQ(w.plot.EditItem, 0);

  // The tool bar follows the controller.
  TPlotToolBar bar(c);
  EXPECT_TRUE(bar.AlignButton->isEnabled());
  Click(c, {600, 450});
  EXPECT_FALSE(bar.AlignButton->isEnabled());
}

TEST_F(PlotEdit, EdgeDragSetsTheLimitAndDoubleClicksToggleTheToolBar) {
  TStandInPlotWindow w;
  TPlotEditController c(w);
  // The right edge dragged from 500 to 400: the X maximum becomes 75.
  Drag(c, {501, 200}, {400, 200});
  EXPECT_NEAR(static_cast<double>(w.plot.Settings.Curves[0].ScaleMax[AxisX]), 75.0, 1e-12);
  // Two pixels off the edge is no edge drag (a rubber band instead).
  Drag(c, {102, 200}, {130, 210});
  EXPECT_NEAR(static_cast<double>(w.plot.Settings.Curves[0].ScaleMin[AxisX]), 0.0, 1e-12);

  // Beside the plot, outside the axis zones: the tool bar hides and shows.
  ASSERT_TRUE(w.ToolBarShown());
  c.MousePress({650, 450}, Qt::LeftButton, Qt::NoModifier);
  c.DoubleClick({650, 450}, Qt::NoModifier);
  c.MouseRelease({650, 450}, Qt::LeftButton, Qt::NoModifier);
  EXPECT_FALSE(w.ToolBarShown());
  c.MousePress({650, 450}, Qt::LeftButton, Qt::NoModifier);
  c.DoubleClick({650, 450}, Qt::NoModifier);
  c.MouseRelease({650, 450}, Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(w.ToolBarShown());

  // A right click on an object opens its menu, with the order commands only
  // for a single object among several.
  w.plot.Objects.push_back(TDrawObjectRec());
  w.plot.Objects[0].Kind = ObjectRectangle;
  SetSmallRect(w.plot.Objects[0].ObjRect, 200, 100, 260, 160);
  w.plot.Objects.push_back(w.plot.Objects[0]);
  SetSmallRect(w.plot.Objects[1].ObjRect, 300, 100, 360, 160);
  QStringList enabled;
  c.OpenMenu = [&](QMenu& menu, QPoint) {
    for (QAction* a : menu.actions())
      if (!a->isSeparator() && a->isEnabled()) enabled << a->text();
  };
  c.MousePress({230, 130}, Qt::RightButton, Qt::NoModifier);
  EXPECT_EQ(enabled, (QStringList{"Properties", "Cut", "Copy", "Move Forward", "Move to Front", "Move Backward",
                                  "Move to Back"}));
  EXPECT_EQ(c.HitObject(), 0);
  c.StackObject(StackToFront);
  EXPECT_EQ(w.plot.Objects[1].ObjRect.Left, 200);
}

TEST_F(PlotEdit, ResizingThePlotRectangleCarriesItsItems) {
  TStandInPlotWindow w;
  TPlotEditController c(w);
  w.plot.TextItems.push_back(TPlotTextRec());
  SetSmallRect(w.plot.TextItems[0].TextRect, 300, 200, 340, 220);
  w.plot.TextItems[0].TextSize = 12;
  w.plot.TextItems[0].Text = "mid";
  // The resize handle at the bottom-right corner dragged to (900, 650).
  Drag(c, {502, 352}, {900, 650});
  EXPECT_EQ(w.plot.Settings.PlotRect, (TSmallRect{100, 50, 900, 650}));
  EXPECT_EQ(w.plot.TextItems[0].TextRect.Left, 500);
  EXPECT_EQ(w.plot.TextItems[0].TextRect.Top, 350);
  EXPECT_EQ(w.plot.TextItems[0].TextSize, 24);
  EXPECT_EQ(w.plot.Settings.Curves[0].SymbolSize, 16);
  c.Undo();
  EXPECT_EQ(w.plot.Settings.PlotRect, (TSmallRect{100, 50, 500, 350}));
  // The frame describes the same rectangle again.
  EXPECT_EQ(w.plot.FrameRight, 500);
  EXPECT_EQ(w.plot.FrameBottom, 350);
  EXPECT_EQ(w.plot.TextItems[0].TextRect.Left, 300);
}

TEST_F(PlotEdit, CopyAndPasteATextItemBetweenPlots) {
  TStandInPlotWindow a, b;
  TPlotEditController ca(a), cb(b);
  ca.AddTextItem("T_1 = 300 K");
  a.plot.TextItems[0].TextRect.Right = 330;
  a.plot.TextItems[0].TextRect.Bottom = 80;
  Click(ca, {280, 70});  // selects it
  ASSERT_EQ(NTextItemsSelected(a.plot), 1);
  ca.Copy();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasFormat(PlotTextsMime));
  EXPECT_EQ(data->data(PlotTextsMime).size(), 8 + 408);
  EXPECT_FALSE(data->hasFormat(PlotObjectsMime));
  cb.Paste();
  ASSERT_EQ(b.plot.TextItems.size(), 1u);
  EXPECT_EQ(b.plot.TextItems[0].Text, "T_1 = 300 K");
  EXPECT_EQ(b.plot.TextItems[0].TextRect, (TSmallRect{285, 75, 340, 90}));
  EXPECT_EQ(b.plot.TextItems[0].Selected, 0);
  ASSERT_EQ(a.plot.TextItems.size(), 1u);  // the copy left the source alone

  // Cut (the pop-up's, with undo) takes it out; undo brings it back; Paste
  // puts the cut item 10 pixels on.
  Click(cb, {290, 80});
  ASSERT_EQ(NTextItemsSelected(b.plot), 1);
  cb.Delete();
  EXPECT_TRUE(b.plot.TextItems.empty());
  ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(PlotTextsMime));
  cb.Undo();
  ASSERT_EQ(b.plot.TextItems.size(), 1u);
  cb.Paste();
  ASSERT_EQ(b.plot.TextItems.size(), 2u);
  EXPECT_EQ(b.plot.TextItems[1].TextRect, (TSmallRect{295, 85, 350, 100}));
}

TEST_F(PlotEdit, ObjectsTravelWithTheirPicturesAndNothingSelectedCopiesThePicture) {
  TStandInPlotWindow a, b;
  TPlotEditController ca(a), cb(b);
  a.plot.Objects.push_back(TDrawObjectRec());
  auto& pic = a.plot.Objects[0];
  pic.Kind = ObjectPicture;
  SetSmallRect(pic.ObjRect, 150, 100, 190, 130);
  QImage red(40, 30, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  pic.Picture.assign(png.begin(), png.end());
  pic.Locked = 1;
  Click(ca, {170, 115});
  ASSERT_EQ(NObjectItemsSelected(a.plot), 1);
  ca.Copy();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data->hasFormat(PlotObjectsMime));
  EXPECT_EQ(data->data(PlotObjectsMime).size(), 8 + 115 + 4 + png.size());
  cb.Paste();
  ASSERT_EQ(b.plot.Objects.size(), 1u);
  EXPECT_EQ(b.plot.Objects[0].ObjRect, (TSmallRect{160, 110, 200, 140}));
  EXPECT_EQ(b.plot.Objects[0].Locked, 0);
  EXPECT_EQ(b.plot.Objects[0].Picture, a.plot.Objects[0].Picture);

  // With nothing selected Copy puts the plot's picture on the clipboard: an
  // image and SVG ("Both"), the image alone ("Bitmap").
  Click(ca, {650, 450});
  Settings.Preferences.PictureFormat = 2;
  ca.Copy();
  data = QApplication::clipboard()->mimeData();
  EXPECT_TRUE(data->hasImage());
  EXPECT_TRUE(data->hasFormat("image/svg+xml"));
  EXPECT_FALSE(data->hasFormat(PlotObjectsMime));
  Settings.Preferences.PictureFormat = 1;
  ca.Copy();
  data = QApplication::clipboard()->mimeData();
  EXPECT_TRUE(data->hasImage());
  EXPECT_FALSE(data->hasFormat("image/svg+xml"));
  // Pasting a picture makes a picture object at (20, 20).
  cb.Paste();
  ASSERT_EQ(b.plot.Objects.size(), 2u);
  EXPECT_EQ(b.plot.Objects[1].Kind, ObjectPicture);
  EXPECT_EQ(b.plot.Objects[1].ObjRect.Left, 20);
  EXPECT_EQ(b.plot.Objects[1].ObjRect.Top, 20);
  EXPECT_FALSE(b.plot.Objects[1].Picture.empty());
}

// A picture from another window comes in the format the user picks: as
// drawn (SVG) or as an image; text, which a plot cannot take, is not
// offered; Cancel pastes nothing.
TEST_F(PlotEdit, APastedPictureComesInTheFormatChosen) {
  TStandInPlotWindow w;
  TPlotEditController c(w);
  QImage blue(40, 30, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  const QByteArray svg(
      "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='50'><rect width='60' height='50'/></svg>");
  struct Case {
    QString Line;  // empty: Cancel
    bool Drawing;
    TSmallRect Rect;
  } cases[] = {
      {QStringLiteral("BitMap"), false, TSmallRect{20, 20, 60, 50}},
      {QStringLiteral("Enhanced metafile"), true, TSmallRect{20, 20, 80, 70}},
      {QString(), false, TSmallRect{}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Line.toStdString());
    w.plot.Objects.clear();
    auto* data = new QMimeData;
    data->setText(QStringLiteral("T = 300 K"));
    data->setImageData(blue);
    data->setData(QStringLiteral("image/svg+xml"), svg);
    QApplication::clipboard()->setMimeData(data);
    QStringList lines;
    kovtest::WhenShown<TPasteSpecialDlg>([&](TPasteSpecialDlg* d) {
      for (int i = 0; i < d->ListBox1->count(); ++i) lines << d->ListBox1->item(i)->text();
      if (k.Line.isEmpty()) {
        d->BitBtn2->click();
        return;
      }
      d->ListBox1->setCurrentRow(static_cast<int>(lines.indexOf(k.Line)));
      d->BitBtn1->click();
    });
    c.Paste();
    EXPECT_EQ(lines, (QStringList{"BitMap", "Enhanced metafile"}));
    if (k.Line.isEmpty()) {
      EXPECT_TRUE(w.plot.Objects.empty()) << "Cancel pastes nothing";
      continue;
    }
    ASSERT_EQ(w.plot.Objects.size(), 1u);
    EXPECT_EQ(w.plot.Objects[0].ObjRect, k.Rect);
    const std::vector<uint8_t>& p = w.plot.Objects[0].Picture;
    const QByteArray kept(reinterpret_cast<const char*>(p.data()), static_cast<qsizetype>(p.size()));
    EXPECT_EQ(kept.contains("<svg"), k.Drawing);
  }
}

// A picture in one encoding only (a bitmap another program copied) leaves
// nothing to choose: Paste takes it as it is, without asking.
TEST_F(PlotEdit, ABitmapAloneIsPastedWithoutAsking) {
  TStandInPlotWindow w;
  TPlotEditController c(w);
  QImage blue(40, 30, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  auto* data = new QMimeData;
  data->setImageData(blue);
  QApplication::clipboard()->setMimeData(data);
  bool asked = false;
  kovtest::WhenShown<TPasteSpecialDlg>([&asked](TPasteSpecialDlg* d) {
    asked = true;
    d->BitBtn1->click();
  });
  c.Paste();
  kovtest::StopDialogWaits();
  EXPECT_FALSE(asked);
  ASSERT_EQ(w.plot.Objects.size(), 1u);
  EXPECT_EQ(w.plot.Objects[0].Kind, ObjectPicture);
  EXPECT_EQ(w.plot.Objects[0].ObjRect, (TSmallRect{20, 20, 60, 50}));
}

TEST_F(PlotEdit, SavePlotAsPngAndSvg) {
  TStandInPlotWindow w;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString png = dir.filePath("plot.png"), svg = dir.filePath("plot.svg");
  ASSERT_TRUE(SavePlotPicture(w, png));
  QImage img(png);
  ASSERT_FALSE(img.isNull());
  // At the screen's scale the picture spans the frame and 40 pixels round it,
  // plus 40 across and 20 down: (400 + 80) + 40 by (300 + 80) + 20.
  EXPECT_EQ(img.size(), QSize(520, 400));
  // The frame lands at x = 20 + 40 and y = 40; the level line y = 5 runs at
  // 40 + 150 = 190, blue.
  bool blue = false;
  for (int y = 188; y <= 192; ++y) blue = blue || img.pixelColor(260, y) == QColor(0, 0, 255);
  EXPECT_TRUE(blue);
  EXPECT_EQ(img.pixelColor(260, 120), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));
  // The working plot is left as it was.
  EXPECT_EQ(w.plot.FrameLeft, 100);
  EXPECT_EQ(w.plot.Settings.PlotRect, (TSmallRect{100, 50, 500, 350}));

  // The vector picture names the program's version, the document and the
  // user that made it.
  const std::string version = Program.ProgramVersion, user = Program.NetworkUserName;
  const std::string document = Workspace.Document.FileName;
  Program.ProgramVersion = "9.1";
  Program.NetworkUserName = "user1";
  Workspace.Document.FileName = "/home/u/Cycle.KOV";
  const bool saved = SavePlotPicture(w, svg);
  Program.ProgramVersion = version;
  Program.NetworkUserName = user;
  Workspace.Document.FileName = document;
  ASSERT_TRUE(saved);
  QFile f(svg);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&f);
  bool curve = false;
  QString stroke, desc;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("desc")) desc = xml.readElementText();
    if (xml.name() == QLatin1String("g") && xml.attributes().hasAttribute("stroke"))
      stroke = xml.attributes().value("stroke").toString();
    if ((xml.name() == QLatin1String("polyline") || xml.name() == QLatin1String("path")) &&
        stroke.compare("#0000ff", Qt::CaseInsensitive) == 0)
      curve = true;
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_TRUE(curve);
  EXPECT_TRUE(desc.startsWith(QStringLiteral("KOV|V9.1|/home/u/Cycle.KOV|"))) << desc.toStdString();
  EXPECT_TRUE(desc.endsWith(QStringLiteral("|user1|"))) << desc.toStdString();
  EXPECT_EQ(desc.count(QLatin1Char('|')), 5) << desc.toStdString();

  // 300 dpi on a 96 dpi screen: 3.125 times, (400 + 2 x 40) x 3.125 + 40 wide.
  Settings.Preferences.PictureResolution = 2;
  EXPECT_EQ(RenderPlotImage(w, PictureDrawScale(true), true).width(), 1540);
}

TEST_F(PlotEdit, CrosshairReadOutAtAHandComputedPoint) {
  TStandInPlotWindow w;
  TPlotEditController c(w);
  c.SetCrosshairs(true);
  ASSERT_TRUE(c.CrosshairsDown());
  // (300, 200): half across 0..100 and half up 0..10.
  c.MouseMove({300, 200}, Qt::NoModifier);
  EXPECT_EQ(w.status.toStdString(), CoordInfo(SetupCrossHairs(w.plot), w.plot, 300, 200));
  EXPECT_TRUE(w.status.startsWith("X=50")) << w.status.toStdString();
  EXPECT_TRUE(w.status.contains("   Y=5")) << w.status.toStdString();
  // A point beyond the frame is held at its edge: x 500 is 100, y 50 is 10.
  c.MouseMove({650, 10}, Qt::NoModifier);
  EXPECT_TRUE(w.status.startsWith("X=100")) << w.status.toStdString();
  EXPECT_TRUE(w.status.contains("Y=10")) << w.status.toStdString();
  // A press releases the crosshair.
  c.MousePress({300, 200}, Qt::LeftButton, Qt::NoModifier);
  EXPECT_FALSE(c.CrosshairsDown());
  c.MouseRelease({300, 200}, Qt::LeftButton, Qt::NoModifier);
}

// A window without the text dialog asks for the text alone: the text is
// kept in the plot's Windows-1252 ("T\xEBmp", not its UTF-8 bytes), a
// character beyond it becomes "?" and is said.
TEST_F(PlotEdit, TextAskedAloneIsKeptInThePlotsText) {
  struct {
    QString typed;
    std::string kept;
    size_t told;
  } cases[] = {
      {QString::fromUtf8("T\xC3\xABmp \xE2\x82\xAC"), "T\xEBmp \x80", 0},
      {QStringLiteral("Wert ") + kovtest::Emoji(), "Wert ?", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    TStandInPlotWindow w;
    TPlotEditController controller(w);
    SetUserInterface(nullptr);
    HeadlessUI().Shown.clear();
    const QString typed = c.typed;
    kovtest::WhenShown<QInputDialog>([typed](QInputDialog* box) {
      box->setTextValue(typed);
      box->accept();
    });
    controller.AddText();
    ASSERT_FALSE(w.plot.TextItems.empty());
    EXPECT_EQ(w.plot.TextItems.back().Text, c.kept);
    EXPECT_EQ(kovtest::UnkeptWarnings(HeadlessUI().Shown).size(), c.told);
  }
}

}  // namespace
}  // namespace kov
