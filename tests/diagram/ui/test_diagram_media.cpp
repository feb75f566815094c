// The diagram window's printing, pictures, zoom, clipboard, animation bar and
// movie items, driven through the window's commands on the offscreen platform.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaPlayer>
#include <QMimeData>
#include <QPrinter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTimer>
#include <QUrl>

#include "AviFixture.h"
#include "PdfText.h"
#include "PlotTableTest.h"
#include "TypedText.h"
#include "app/CommandState.h"
#include "app/PrintDialogModel.h"
#include "app/PrintJob.h"
#include "core/ui/CompilingDialogs.h"
#include "core/ui/PrintDevice.h"
#include "DialogWaits.h"
#include "diagram/ui/DiagramTestSeams.h"
#include "diagram/ui/DiagramZoomDlg.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "plot/ui/PlotForm.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "diagram/DiagramClip.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramAnimation.h"
#include "diagram/ui/DiagramAviDlg.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramPrint.h"
#include "solver/SolverHooks.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "views/ui/SolutionForm.h"

namespace kovtest {
namespace {

using namespace kov;

class DiagramMediaTest : public PlotTableTest {
 protected:
  void SetUp() override {
    PlotTableTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    ASSERT_NE(DiagramForm(), nullptr);
    Diagram().Clear();
    Form().SetEditMode(false);
    Form().Show();
    FlushEvents();
  }
  void TearDown() override {
    Form().Animation().FrameShown = nullptr;
    Diagram().Clear();
    PlotTableTest::TearDown();
  }
  TDiagramForm& Form() { return *DiagramForm(); }
  QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  TDiagramTextRec& AddText(const std::string& text, int16_t left, int16_t top, uint8_t kind = dkText,
                           int16_t var = 0) {
    TDiagramTextRec& t = Diagram().NewText(text, kind, 0);
    t.Bounds = {left, top, 9999, 9999};
    t.VarIndex = var;
    Diagram().Empty = false;
    return t;
  }
  void AddLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    TDiagramObject o;
    o.Rec.Kind = 0;
    o.Rec.ObjRect = {x1, y1, x2, y2};
    o.Rec.Corner = 2;
    Diagram().Objects().push_back(o);
    Diagram().Empty = false;
  }
  // y = 2*x over a parametric table of 3 runs, x = 1..3, with the diagram
  // showing y and the animation bar set to run the table.
  void AnimatedTable(const std::string& equations = "y = 2*x\n", int runs = 3) {
    Type(equations);
    Trigger("CheckFormat1");
    TTableForm* f = MakeParametricTable({VarNo("x"), VarNo("y")}, runs, "Table 1");
    ASSERT_NE(f, nullptr);
    for (int r = 1; r <= runs; ++r) f->SetmyCell(0, 1, r, r, 1, 1);
    AddText("y", 30, 40, dkOutput, static_cast<int16_t>(VarNo("y")));
    AddLine(10, 10, 200, 120);
    Form().Animation().ShowBar({20, 150});
    TDiagramWindowState& s = Diagram().Main;
    s.AnimationAction = 1;
    s.AnimationTable = 1;
    s.AnimationInterval = 8;  // every frame, 1 ms apart
    Form().Animation().SyncBar();
  }
  // y = 1 + integral of -y dt from 0 to 1 in fixed steps of Step, with
  // Table as the text of $INTEGRALTABLE (no directive when empty), the
  // diagram showing y and the animation bar set to run Solve.
  void AnimatedIntegral(int16_t interval, const std::string& table = "t:0.1, y", const std::string& step = "0.1") {
    Settings.IntegrationSettings.Richardson = 0;
    const std::string directive = table.empty() ? "" : "$INTEGRALTABLE " + table + "\n";
    Type(directive + "y = 1 + INTEGRAL(-y, t, 0, 1, " + step + ")\n");
    Trigger("CheckFormat1");
    AddText("y", 30, 40, dkOutput, static_cast<int16_t>(VarNo("y")));
    Form().Animation().ShowBar({20, 150});
    TDiagramWindowState& s = Diagram().Main;
    s.AnimationAction = 0;
    s.AnimationInterval = interval;
    Form().Animation().SyncBar();
  }
  QString RunBox() {
    auto* run = Form().Animation().Bar()->findChild<QLineEdit*>(QStringLiteral("RunEdit"));
    return run ? run->text() : QString();
  }
  double Value(const char* name) { return static_cast<double>(Workspace.MainProblem->Var(VarNo(name))->Value); }
  // Frames 1 to Count of the film in dir each cover Client: the image and,
  // at the same origin, the vector picture.
  void ExpectFramesCover(const QSize& client, int count) {
    for (int n = 1; n <= count; ++n) {
      EXPECT_EQ(QImage(dir.filePath(QStringLiteral("Frame_%1.png").arg(n))).size(), client) << n;
      QFile svg(dir.filePath(QStringLiteral("Frame_%1.svg").arg(n)));
      ASSERT_TRUE(svg.open(QIODevice::ReadOnly)) << n;
      const QString viewBox = QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(client.width()).arg(client.height());
      EXPECT_TRUE(QString::fromUtf8(svg.readAll()).contains(viewBox)) << n << " " << viewBox.toStdString();
    }
  }
  QTemporaryDir dir;
};

// ---- Printing and pictures

TEST_F(DiagramMediaTest, ThePrintDialogOffersTheDiagramOnceItHasItems) {
  EXPECT_TRUE(PrintKindInfoOf(pkDiagram).Empty) << "an empty diagram has nothing to print";
  AddText("Pump outlet", 30, 40);
  const TPrintKindInfo info = PrintKindInfoOf(pkDiagram);
  EXPECT_TRUE(info.Exists);
  EXPECT_FALSE(info.Empty);
  ASSERT_EQ(info.Members.size(), 1u) << "the main diagram, no child windows";
  EXPECT_EQ(info.Members[0], "Main Diagram Window") << "its line in the selection list";
  EXPECT_TRUE(static_cast<bool>(WindowPrinter(pkDiagram)));
  TPrintBox box = PreselectBox(pkDiagram, info, 0);
  EXPECT_TRUE(box.Enabled);
}

TEST_F(DiagramMediaTest, APrintedDiagramShowsItsTextItems) {
  PDF_TEXT_OR_SKIP();
  AddText("Pump outlet", 30, 40);
  AddText("Condenser", 30, 90);
  AddLine(10, 10, 300, 150);
  // The text items are drawn by the window's painting of text items; a
  // build without it prints the objects alone.
  const QImage probe = DiagramImage(Form(), QRect(25, 35, 200, 80), 1.0);
  bool inked = false;
  for (int y = 0; y < probe.height() && !inked; ++y)
    for (int x = 0; x < probe.width() && !inked; ++x) inked = qGray(probe.pixel(x, y)) < 128;
  if (!inked) GTEST_SKIP() << "text items are not painted in this build";

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(File("diagram.pdf"));
  printer.setPageSize(QPageSize(QPageSize::A4));
  TQtPrintDevice device(printer);
  ASSERT_TRUE(RunPrintJob(device, "diagram.kov", 1, [](TQtPrintDevice&) { WindowPrinter(pkDiagram)(0); }));
  const std::string text = WithoutBlanks(PdfText(File("diagram.pdf")));
  EXPECT_NE(text.find("Pumpoutlet"), std::string::npos) << text;
  EXPECT_NE(text.find("Condenser"), std::string::npos) << text;
}

TEST_F(DiagramMediaTest, PrintingMovesTheJobOnByTheLinesTheDiagramTakes) {
  AddLine(0, 0, 200, 100);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(File("lines.pdf"));
  printer.setPageSize(QPageSize(QPageSize::A4));
  TQtPrintDevice device(printer);
  int before = 0, after = 0, lineHeight = 0, ppi = 0;
  ASSERT_TRUE(RunPrintJob(device, "lines.kov", 1, [&](TQtPrintDevice&) {
    before = Commands.Print.Job.PrintLine;
    lineHeight = Commands.Print.Job.PrintLineHeight;
    ppi = Commands.Print.Job.PrintPixelsPerInch;
    WindowPrinter(pkDiagram)(0);
    after = Commands.Print.Job.PrintLine;
  }));
  // One line down to the diagram's top, then round(100 x ppi / 96) div the
  // line height + 3 lines (the diagram fits: 200 screen pixels are about 2 inches).
  const int expected = 1 + static_cast<int>(std::lround(100.0 * ppi / 96.0)) / lineHeight + 3;
  EXPECT_EQ(after - before, expected);
}

// A diagram taller than a page printed alone (only the Diagram box ticked)
// is the last thing of the job: no page break follows it, and the PDF has
// its one page. With another kind after it the break stays.
TEST_F(DiagramMediaTest, ATallDiagramPrintedAloneMakesNoEmptyPage) {
  AddText("Outlet", 30, 1500);
  AddLine(10, 10, 200, 1500);
  struct Case {
    bool withEquations;
    int pages;
  } const cases[] = {{false, 1}, {true, 2}};
  for (const Case& c : cases) {
    const QString pdf = File(c.withEquations ? "tall2.pdf" : "tall1.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    TQtPrintDevice device(printer);
    Commands.Print.Flags.Reset();
    Commands.Print.Flags.Members[pkDiagram] = {true};  // the main diagram window ticked
    std::vector<TPrintBox> boxes(1);
    boxes[0].Kind = pkDiagram;
    boxes[0].State = bsChecked;
    if (c.withEquations) {
      boxes.push_back(boxes[0]);
      boxes[1].Kind = pkEquations;
    }
    ASSERT_TRUE(RunPrintJob(device, "tall.kov", 1, [&](TQtPrintDevice&) { RunPrintPass(boxes, nullptr); }));
    EXPECT_EQ(PdfPages(pdf), c.pages) << "with the equations: " << c.withEquations;
  }
}

TEST_F(DiagramMediaTest, AJpegIsThreeTimesTheDiagramAndReadsBack) {
  AddLine(10, 10, 310, 210);  // 300 x 200
  Settings.Preferences.ColourOutput = 0;
  ASSERT_TRUE(DiagramMakeJPG(Form(), ToEngineText(File("diagram.jpg")), 80));
  QImageReader reader(File("diagram.jpg"));
  EXPECT_EQ(reader.format(), QByteArray("jpeg"));
  const QImage image = reader.read();
  ASSERT_FALSE(image.isNull());
  // Three times the extent; the line's pen reaches a pixel past its ends.
  EXPECT_NEAR(image.width(), 900, 6);
  EXPECT_NEAR(image.height(), 600, 6);
  EXPECT_TRUE(image.isGrayscale()) << "greyscale unless \"Copy in color\" is on";

  Settings.Preferences.ColourOutput = 1;
  ASSERT_TRUE(DiagramMakeJPG(Form(), ToEngineText(File("colour.jpg")), 80));
  EXPECT_EQ(QImage(File("colour.jpg")).size(), image.size());

  EXPECT_FALSE(DiagramMakeJPG(Form(), ToEngineText(dir.filePath("no/such/folder/x.jpg")), 80));
  EXPECT_FALSE(Interface().Shown.empty()) << "a file that cannot be written is reported";

  // A link is not written through: the file it names keeps its bytes.
  QFile target(File("target.jpg"));
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  target.write("old");
  target.close();
  ASSERT_TRUE(QFile::link(File("target.jpg"), File("link.jpg")));
  EXPECT_FALSE(DiagramMakeJPG(Form(), ToEngineText(File("link.jpg")), 80));
  ASSERT_TRUE(target.open(QIODevice::ReadOnly));
  EXPECT_EQ(target.readAll(), QByteArray("old"));
}

TEST_F(DiagramMediaTest, ZoomToFitScalesTheLevelIntoTheWindowAndUndoReturns) {
  AddLine(50, 50, 150, 100);  // 100 x 50
  AddText("a", 50, 120);
  const QSize client = Form().ScrollArea()->viewport()->size();
  DiagramZoomWindow(Form(), -1);
  const TSmallRect r = Diagram().Objects()[0].Rec.ObjRect;
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_LE(r.Right, client.width() - 15 + 1);
  EXPECT_LE(Diagram().Texts[0].Bounds.Top, client.height());
  EXPECT_GT(r.Right - r.Left, 100) << "the window is larger than the diagram";
  Diagram().RestoreBackup();
  EXPECT_EQ(Diagram().Objects()[0].Rec.ObjRect, (TSmallRect{50, 50, 150, 100}));
}

TEST_F(DiagramMediaTest, AZoomScalesABackgroundPictureWithoutASizeAndUndoBringsItBack) {
  // A 40 x 30 picture whose record gives no size: it is drawn at its own size.
  QImage red(40, 30, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  TDiagramBackground& b = Diagram().Main.Background;
  b.Present = true;
  b.Bits.assign(png.begin(), png.end());
  b.OriginX = 200;
  b.OriginY = 100;
  Diagram().Empty = false;
  Form().Surface()->grab();
  DiagramZoomWindow(Form(), 0.5);
  // The picture is the whole diagram: it moves to the window's origin at half its size.
  QImage shot = Form().Surface()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(10, 7), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(30, 7), QColor(Qt::white)) << "20 pixels wide after the zoom";
  EXPECT_EQ(shot.pixelColor(10, 22), QColor(Qt::white)) << "15 pixels high after the zoom";
  Diagram().RestoreBackup();
  shot = Form().Surface()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(235, 125), QColor(Qt::red)) << "back at its place and size";
  EXPECT_EQ(shot.pixelColor(10, 7), QColor(Qt::white));
}

// ---- Clipboard

TEST_F(DiagramMediaTest, CopyPasteCutAndDeleteThroughTheClipboard) {
  Type("x = 3\n");
  Trigger("CheckFormat1");
  TDiagramTextRec& in = AddText("3", 40, 60, dkInput, static_cast<int16_t>(VarNo("x")));
  in.HasDropDown = true;
  in.DropDownStrings = {"1", "2", "3"};
  in.DropDownIndex = 2;
  in.Selected = 1;
  AddLine(10, 10, 100, 50);
  Diagram().Objects()[0].Rec.Selected = 1;

  DiagramCopytoClip(Form());
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(QString::fromLatin1(DiagramClipMimeType)));
  EXPECT_TRUE(data->hasFormat(QStringLiteral("image/svg+xml")));
  EXPECT_FALSE(Diagram().Texts[0].Selected) << "the copy unselects";

  DiagramPaste(Form());
  ASSERT_EQ(Diagram().Texts.size(), 2u);
  const TDiagramTextRec& pasted = Diagram().Texts[1];
  EXPECT_EQ(pasted.Kind, dkInput);
  EXPECT_EQ(pasted.VarIndex, VarNo("x"));
  EXPECT_EQ(pasted.Bounds.Left, 50);
  EXPECT_EQ(pasted.Bounds.Top, 70);
  EXPECT_EQ(pasted.DropDownStrings, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(pasted.DropDownIndex, 2);
  EXPECT_TRUE(pasted.Selected);

  ASSERT_EQ(Diagram().Objects().size(), 2u);
  EXPECT_EQ(Diagram().Objects()[1].Rec.ObjRect, (TSmallRect{20, 20, 110, 60}));

  // Delete removes the selection (what was pasted) and leaves the clipboard as it was.
  const QByteArray before = QApplication::clipboard()->mimeData()->data(QString::fromLatin1(DiagramClipMimeType));
  DiagramCuttoClip(Form(), true);
  EXPECT_EQ(Diagram().Texts.size(), 1u);
  EXPECT_EQ(Diagram().Objects().size(), 1u);
  EXPECT_EQ(QApplication::clipboard()->mimeData()->data(QString::fromLatin1(DiagramClipMimeType)), before);

  // Cut: the line goes to the clipboard and out of the diagram.
  Diagram().Objects()[0].Rec.Selected = 1;
  DiagramCuttoClip(Form());
  EXPECT_TRUE(Diagram().Objects().empty());
  DiagramPaste(Form());
  ASSERT_EQ(Diagram().Objects().size(), 1u);
  EXPECT_EQ(Diagram().Objects()[0].Rec.ObjRect, (TSmallRect{20, 20, 110, 60}));
}

TEST_F(DiagramMediaTest, CopyWithNothingSelectedIsAPictureOfTheLevel) {
  AddLine(10, 10, 110, 60);
  DiagramCopytoClip(Form());
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->hasFormat(QString::fromLatin1(DiagramClipMimeType)));
  ASSERT_TRUE(data->hasImage());
  // The line's extent; its pen reaches a pixel past its ends.
  const QSize size = qvariant_cast<QImage>(data->imageData()).size();
  EXPECT_NEAR(size.width(), 100, 2);
  EXPECT_NEAR(size.height(), 50, 2);

  // Pasting a picture (as a bitmap) makes a picture object at (20, 20) of its size.
  kovtest::WhenShown<TPasteSpecialDlg>([](TPasteSpecialDlg* d) {
    const QList<QListWidgetItem*> bitmap = d->ListBox1->findItems(QStringLiteral("BitMap"), Qt::MatchExactly);
    if (!bitmap.isEmpty()) d->ListBox1->setCurrentItem(bitmap.front());
    d->BitBtn1->click();
  });
  DiagramPaste(Form());
  ASSERT_EQ(Diagram().Objects().size(), 2u);
  const TDiagramObject& picture = Diagram().Objects()[1];
  EXPECT_EQ(picture.Rec.Kind, 3);
  EXPECT_EQ(picture.Rec.ObjRect,
            (TSmallRect{20, 20, static_cast<int16_t>(20 + size.width()), static_cast<int16_t>(20 + size.height())}));
  EXPECT_FALSE(QImage::fromData(picture.Rec.Picture.data(), static_cast<int>(picture.Rec.Picture.size())).isNull());

  // A text item far from the line widens the picture, unless Ctrl is held.
  Diagram().Objects().resize(1);
  AddText("far away", 300, 200);
  struct Case {
    bool Ctrl;
    int Wider;
  } cases[] = {{false, 1}, {true, 0}};
  for (const Case& c : cases) {
    DiagramCopytoClip(Form(), c.Ctrl);
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasImage());
    const QSize shot = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData()).size();
    if (c.Wider) {
      EXPECT_GT(shot.width(), 290) << "the text item is in the picture";
    } else {
      EXPECT_NEAR(shot.width(), 100, 2) << "Ctrl leaves the text items out";
      EXPECT_NEAR(shot.height(), 50, 2);
    }
  }
  EXPECT_EQ(Diagram().Texts.size(), 1u) << "the diagram keeps its text item";
}

TEST_F(DiagramMediaTest, PastedItemsOfAnotherProblemLoseTheVariablesItLacks) {
  TDiagramClip clip;
  TDiagramTextRec out;
  out.Kind = dkOutput;
  out.VarIndex = 1;
  out.Text = "T_hot = 80";
  clip.Texts.push_back(out);
  const std::vector<uint8_t> bytes = EncodeDiagramClip(clip, [](int) { return std::string("T_hot"); });
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(DiagramClipMimeType),
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  QApplication::clipboard()->setMimeData(data);
  Interface().Shown.clear();
  DiagramPaste(Form());
  ASSERT_EQ(Diagram().Texts.size(), 1u);
  EXPECT_EQ(Diagram().Texts[0].Kind, dkText);
  EXPECT_EQ(Diagram().Texts[0].Text, "T_hot = 80");
  ASSERT_EQ(Interface().Shown.size(), 1u);
  EXPECT_NE(Interface().Shown[0].find("T_HOT"), std::string::npos) << Interface().Shown[0];
}

// ---- Animation

TEST_F(DiagramMediaTest, TheAnimationStepsThroughTheRunsOfTheTable) {
  AnimatedTable();
  std::vector<double> seen;
  Form().Animation().FrameShown = [this, &seen](int) {
    seen.push_back(static_cast<double>(Workspace.MainProblem->Var(VarNo("y"))->Value));
    EXPECT_TRUE(kov::Run.AnimationRunning);
  };
  Form().Animation().Play();
  EXPECT_EQ(seen, (std::vector<double>{2, 4, 6})) << "one frame per run, y = 2x";
  EXPECT_FALSE(kov::Run.AnimationRunning);
  auto* run = Form().Animation().Bar()->findChild<QLineEdit*>(QStringLiteral("RunEdit"));
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->text(), QStringLiteral("Run 3"));
  EXPECT_EQ(Form().Animation().State().Down, TAnimationButton::Stop);
}

// The Solution window follows the animation: each frame shows the values of
// its run, not those the window had when the animation started.
TEST_F(DiagramMediaTest, TheSolutionWindowShowsTheValuesOfEachRun) {
  AnimatedTable();
  Form().Animation().Play();  // a solution to show: y = 6 of run 3
  FlushEvents();
  Trigger("Solution1");
  FlushEvents();
  auto* solution = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution));
  ASSERT_NE(solution, nullptr);
  ASSERT_TRUE(solution->IsShown());
  const auto shownY = [solution]() -> double {
    for (const TSolutionForm::THit& h : solution->Hits())
      if (h.Item.Name == "y") {
        const size_t eq = h.Item.Value.find('=');
        return eq == std::string::npos ? NAN : std::stod(h.Item.Value.substr(eq + 1));
      }
    return NAN;
  };
  ASSERT_EQ(shownY(), 6);
  std::vector<double> seen;
  Form().Animation().FrameShown = [&](int) { seen.push_back(shownY()); };
  Form().Animation().Play();
  EXPECT_EQ(seen, (std::vector<double>{2, 4, 6})) << "y = 2x of each run";
}

// The tables follow the animation: the Parametric table keeps the run on
// show in view, and the Arrays table holds that run's arrays.
TEST_F(DiagramMediaTest, TheTablesFollowTheRunsOfTheAnimation) {
  AnimatedTable("y = 2*x\na[1] = x\na[2] = 3*x\n", 40);
  TTableWindow* table = ShowTableWindow(tkParametric);
  ASSERT_NE(table, nullptr);
  table->SubWindow()->resize(420, 320);
  FlushEvents();
  TTableGrid* grid = table->Grid();
  const int shown = grid->FullyVisibleRows();
  ASSERT_GE(shown, 3);
  ASSERT_LT(shown, 30) << "the window shows only some of the 40 runs";
  ASSERT_EQ(grid->TopRow(), 1);
  EXPECT_EQ(Tables.TableForms[tkArrays], nullptr) << "nothing solved yet";

  std::vector<int> tops;
  std::vector<std::pair<double, double>> arrays;  // a[1], a[2] after each frame
  int run = 0;
  Form().Animation().FrameShown = [&](int) {
    ++run;
    tops.push_back(grid->TopRow());
    // After the frame is drawn: the Arrays table of the frame.
    QMetaObject::invokeMethod(
        &Form(),
        [&arrays] {
          TTableForm* a = Tables.TableForms[tkArrays].get();
          std::string text;
          uint8_t input = 0;
          arrays.emplace_back(a ? static_cast<double>(a->GetMyCell(0, 1, 1, text, input, 0)) : NAN,
                              a ? static_cast<double>(a->GetMyCell(0, 2, 1, text, input, 0)) : NAN);
        },
        Qt::QueuedConnection);
  };
  Form().Animation().Play();
  FlushEvents();
  ASSERT_EQ(tops.size(), 40u);
  for (int r = 1; r <= 40; ++r) {
    const int top = tops[static_cast<size_t>(r - 1)];
    EXPECT_TRUE(top <= r && r < top + shown) << "run " << r << " out of view: top row " << top;
  }
  // The first run below the rows in view becomes the second row shown.
  EXPECT_EQ(tops[static_cast<size_t>(shown)], shown) << "run " << shown + 1;
  EXPECT_EQ(grid->TopRow(), 1) << "the grid gets back the top row it had";
  ASSERT_EQ(arrays.size(), 40u);
  for (int r = 1; r <= 40; ++r) {
    EXPECT_EQ(arrays[static_cast<size_t>(r - 1)].first, r) << "a[1] = x at run " << r;
    EXPECT_EQ(arrays[static_cast<size_t>(r - 1)].second, 3 * r) << "a[2] = 3 x at run " << r;
  }
}

// During a calculation that is not the animation (a Solve Table) a click on
// the bar is consumed: Loop and the speed keep the document's settings;
// afterwards they act again.
TEST_F(DiagramMediaTest, TheBarChangesNothingDuringAnotherCalculation) {
  AnimatedTable();
  Diagram().Main.AnimationLoop = 0;
  Diagram().Main.AnimationInterval = 3;
  Form().Animation().SyncBar();
  QWidget* bar = Form().Animation().Bar();
  ASSERT_NE(bar, nullptr);
  auto* loop = bar->findChild<QToolButton*>(QStringLiteral("AnimationLoopB"));
  auto* speed = bar->findChild<QSlider*>(QStringLiteral("AnimationIntervalBar"));
  ASSERT_TRUE(loop && speed);
  kov::Run.Calculating = true;
  loop->click();
  speed->setValue(7);
  kov::Run.Calculating = false;
  EXPECT_EQ(Diagram().Main.AnimationLoop, 0);
  EXPECT_FALSE(loop->isChecked());
  EXPECT_EQ(Diagram().Main.AnimationInterval, 3);
  EXPECT_EQ(speed->value(), 3);
  loop->click();
  speed->setValue(7);
  EXPECT_EQ(Diagram().Main.AnimationLoop, 1);
  EXPECT_EQ(Diagram().Main.AnimationInterval, 7);
}

TEST_F(DiagramMediaTest, EscStopsALoopingAnimation) {
  AnimatedTable();
  Diagram().Main.AnimationLoop = 1;
  Form().Animation().SyncBar();
  int frames = 0;
  Form().Animation().FrameShown = [this, &frames](int) {
    ++frames;
    if (frames == 5) {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&Form(), &esc);
    }
    // Without Esc the loop would run on for ever.
    if (frames > 8) Form().Animation().Stop();
  };
  Form().Animation().Play();
  EXPECT_EQ(frames, 5) << "runs 1, 2, 3, then 1 and 2 again; Esc ends it";
  EXPECT_FALSE(kov::Run.AnimationRunning);
  EXPECT_EQ(kov::Run.ErrorCode, msgCancelledByUser);
}

// The user's press of Stop is handled when the program next lets events in:
// at speed 8 and above that is mostly inside the next run's solve, which
// starts its error code afresh. The stop holds all the same, until the
// animation's loop has ended; also a Stop pressed while the frame is held
// by Pause.
class TPollActionInterface : public THeadlessInterface {
 public:
  // Every poll looks at the events (a clock that moves half a second a reading).
  uint32_t TickCount() override { return clock_ += 500; }
  bool PollUserBreak() override {
    if (AtPoll) {
      const std::function<void()> act = std::move(AtPoll);
      AtPoll = nullptr;
      act();
    }
    return false;
  }
  std::function<void()> AtPoll;

 private:
  uint32_t clock_ = 1000;
};

class DiagramAnimationStopTest : public DiagramMediaTest {
 protected:
  THeadlessInterface& Interface() override { return ui_; }
  TPollActionInterface ui_;
};

TEST_F(DiagramAnimationStopTest, AStopPressedDuringTheNextRunsSolveEndsTheLoop) {
  struct TCase {
    const char* Name;
    int Speed;
    bool WhilePaused;
  };
  for (const TCase& c : {TCase{"speed 8", 8, false}, TCase{"speed 12", 12, false},
                         TCase{"Stop while Pause holds the frame", 8, true}}) {
    SCOPED_TRACE(c.Name);
    AnimatedTable("y = 2*x\n", 20);
    Diagram().Main.AnimationLoop = 1;
    Diagram().Main.AnimationInterval = static_cast<int16_t>(c.Speed);
    Form().Animation().SyncBar();
    TDiagramAnimation& a = Form().Animation();
    int frames = 0;
    a.FrameShown = [&](int) {
      ++frames;
      if (frames == 2) {
        ui_.AtPoll = [&a, &c] {
          if (!c.WhilePaused) {
            a.Stop();
            return;
          }
          // Pause holds the calculation here; Stop is pressed meanwhile.
          QTimer::singleShot(0, &a, [&a] { a.Stop(); });
          a.Pause();
        };
      }
      // A stop that was lost would let the loop run on for ever.
      if (frames > 60) a.Stop();
    };
    a.Play();
    EXPECT_LE(frames, 3) << "no frame after the one being solved when Stop came";
    EXPECT_FALSE(kov::Run.AnimationRunning);
    EXPECT_EQ(kov::Run.ErrorCode, msgCancelledByUser);
    EXPECT_EQ(a.State().Down, TAnimationButton::Stop);
    a.FrameShown = nullptr;
    ui_.AtPoll = nullptr;
  }
}

TEST_F(DiagramMediaTest, StepHoldsEachFrameUntilThenextPress) {
  AnimatedTable();
  std::vector<bool> held;
  TDiagramAnimation& a = Form().Animation();
  a.FrameShown = [&](int frame) {
    // The press arrives while the frame holds (the hold processes events).
    QMetaObject::invokeMethod(
        &Form(),
        [&a, &held, frame] {
          held.push_back(a.State().Paused);
          if (frame == 1) a.Step();
          if (frame == 2) a.Play();
        },
        Qt::QueuedConnection);
  };
  a.Step();
  FlushEvents();
  EXPECT_EQ(held, (std::vector<bool>{true, true, false})) << "Step holds frames 1 and 2; Play then runs on";
}

TEST_F(DiagramMediaTest, TheRowsOfTheIntegralTableAreTheFramesOfASolve) {
  // y' = -y by the trapezoid rule in steps of h: y(t) = ((1 - h/2) / (1 + h/2))^(t/h).
  // The frames are the rows written after row 1 (at Start, written before
  // the first step): with output step s the rows stand at 0, s, 2s, .., 1,
  // whatever the integration step; output step 0 writes a row per step.
  struct Case {
    const char* table;
    const char* step;
    std::vector<double> x;  // the run box at each frame
  } cases[] = {
      {"t:0.1, y", "0.1", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
      // Twenty steps, ten rows: a frame per row, not per step.
      {"t:0.1, y", "0.05", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
      // Rows between the steps (at 0.25 while the step stands at 0.3); the
      // row at End is written again as the stepping ends, no second frame.
      {"t:0.25, y", "0.1", {0.25, 0.5, 0.75, 1.0}},
      {"t:0, y", "0.1", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
  };
  for (const Case& c : cases) {
    Diagram().Clear();
    AnimatedIntegral(8, c.table, c.step);
    const double h = std::stod(c.step);
    std::vector<double> x;
    Form().Animation().FrameShown = [&](int) {
      x.push_back(RunBox().toDouble());
      // The diagram shows the step just solved.
      EXPECT_NEAR(Value("y"), std::pow((1 - h / 2) / (1 + h / 2), Value("t") / h), 1e-9) << c.table;
      EXPECT_TRUE(kov::Run.AnimationRunning);
    };
    Form().Animation().Play();
    ASSERT_EQ(x.size(), c.x.size()) << c.table << " step " << c.step;
    for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k], c.x[k], 1e-9) << c.table << " frame " << k;
    EXPECT_FALSE(kov::Run.AnimationRunning);
    EXPECT_EQ(kov::Run.ErrorCode, 0);
    EXPECT_EQ(SolverHooks().IntegralRowWritten, nullptr) << "the solver's hook is set only while the animation runs";
    EXPECT_NEAR(Value("y"), std::pow((1 - h / 2) / (1 + h / 2), 1 / h), 1e-9);
  }

  // A plain Solve shows no frames.
  int frames = 0;
  Form().Animation().FrameShown = [&frames](int) { ++frames; };
  Trigger("Solve1");
  EXPECT_EQ(frames, 0);

  // Without an Integral table there are no rows: the solution is the one frame.
  Diagram().Clear();
  AnimatedIntegral(8, "");
  std::vector<double> t;
  Form().Animation().FrameShown = [&](int) { t.push_back(Value("t")); };
  Form().Animation().Play();
  EXPECT_EQ(t, (std::vector<double>{1.0}));
  EXPECT_EQ(Form().Animation().IntegrationSteps(), 0);
}

TEST_F(DiagramMediaTest, TheFramesOfASolveMoveThePlotWindowsUpdatedCurves) {
  kov::TPlotRec& p = kov::CreateMPRPtr();
  p.Settings.PlotRect = {100, 50, 500, 350};
  TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->IsShown());
  w->LiveInterval = 0;  // every frame followed
  AnimatedIntegral(8);
  std::vector<int> rows;
  Form().Animation().FrameShown = [&](int) { rows.push_back(w->AnimateRow()); };
  Form().Animation().Play();
  EXPECT_EQ(rows, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) << "each frame marks its table row";
}

TEST_F(DiagramMediaTest, TheSpeedSkipsIntegralTableRows) {
  // Speed c from 8 on shows only the rows divisible by 2^(c - 8) of rows
  // 2 .. 11 (t = 0.1 .. 1); with none shown the solution is the one frame.
  struct Case {
    int16_t interval;
    std::vector<double> t;
  } cases[] = {
      {9, {0.1, 0.3, 0.5, 0.7, 0.9}},
      {10, {0.3, 0.7}},
      {11, {0.7}},
      {12, {1.0}},  // skip 16: no row is shown; the solved problem is
  };
  for (const Case& c : cases) {
    Diagram().Clear();
    AnimatedIntegral(c.interval);
    std::vector<double> t;
    Form().Animation().FrameShown = [&](int) { t.push_back(Value("t")); };
    Form().Animation().Play();
    ASSERT_EQ(t.size(), c.t.size()) << "speed " << c.interval;
    for (size_t k = 0; k < t.size(); ++k) EXPECT_NEAR(t[k], c.t[k], 1e-9) << "speed " << c.interval;
    EXPECT_EQ(Form().Animation().IntegrationSteps(), 10) << "speed " << c.interval;
  }
}

// Speed 12 skips by 2^(12 - 8) = 16: a frame for each run whose number is
// divisible by 16, unless a quarter of the table's runs (integer division)
// is below 16, when only the last run is shown. Counted by hand:
//   500 runs: 500 div 4 = 125, skip 16; runs 16, 32, .., 496 = 16 x 31: 31 frames
//   481 runs: 481 div 4 = 120, skip 16; runs 16 .. 480 = 16 x 30: 30 frames
//    64 runs:  64 div 4 =  16, skip 16; runs 16, 32, 48, 64: 4 frames
//    63 runs:  63 div 4 =  15 < 16, skip 63; run 63 only: 1 frame
TEST_F(DiagramMediaTest, TheFastestSpeedShowsEverySixteenthRun) {
  struct Case {
    int Runs, Frames, First, Last;
  } cases[] = {{500, 31, 16, 496}, {481, 30, 16, 480}, {64, 4, 16, 64}, {63, 1, 63, 63}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Runs) + " runs");
    Diagram().Clear();
    AnimatedTable("y = 2*x\n", c.Runs);
    // Each case's table is a tab of its own: the animation runs the newest.
    Diagram().Main.AnimationTable = static_cast<int16_t>(kov::Tables.TableLists[tkParametric].size());
    Diagram().Main.AnimationInterval = 12;
    Form().Animation().SyncBar();
    std::vector<int> runs;
    Form().Animation().FrameShown = [&](int) {
      runs.push_back(RunBox().mid(4).toInt());
      EXPECT_EQ(Value("y"), 2.0 * runs.back()) << "the frame shows its run's values";
    };
    Form().Animation().Play();
    Form().Animation().FrameShown = nullptr;
    ASSERT_EQ(static_cast<int>(runs.size()), c.Frames) << runs.front() << " .. " << runs.back();
    EXPECT_EQ(kov::Tables.TableRows[tkParametric], c.Runs);
    EXPECT_EQ(runs.front(), c.First);
    EXPECT_EQ(runs.back(), c.Last);
    for (size_t k = 1; k < runs.size(); ++k) EXPECT_EQ(runs[k] - runs[k - 1], 16) << "frame " << k;
    EXPECT_EQ(kov::Run.ErrorCode, 0);
  }
}

// The same skip over the rows of an Integral table: from 0 to 30 in steps
// of 1/16 the table has 30 x 16 + 1 = 481 rows, row 1 at t = 0 written before
// the first step; rows 16, 32, .., 480 (t = (row - 1) / 16 = 0.9375 .. 29.9375)
// are shown: 30 frames.
TEST_F(DiagramMediaTest, TheFastestSpeedShowsEverySixteenthIntegralTableRow) {
  Settings.IntegrationSettings.Richardson = 0;
  Type("$INTEGRALTABLE t:0.0625, y\ny = 1 + INTEGRAL(-y, t, 0, 30, 0.0625)\n");
  Trigger("CheckFormat1");
  AddText("y", 30, 40, dkOutput, static_cast<int16_t>(VarNo("y")));
  Form().Animation().ShowBar({20, 150});
  Diagram().Main.AnimationAction = 0;
  Diagram().Main.AnimationInterval = 12;
  Form().Animation().SyncBar();
  std::vector<double> t;
  Form().Animation().FrameShown = [&](int) { t.push_back(Value("t")); };
  Form().Animation().Play();
  Form().Animation().FrameShown = nullptr;
  EXPECT_EQ(Form().Animation().IntegrationSteps(), 480);
  ASSERT_EQ(t.size(), 30u);
  for (size_t k = 0; k < t.size(); ++k) EXPECT_NEAR(t[k], (16.0 * (k + 1) - 1) / 16, 1e-9) << "frame " << k;
}

TEST_F(DiagramMediaTest, EscDuringIntegrationStepsCancelsSilently) {
  AnimatedIntegral(8);
  int frames = 0;
  Form().Animation().FrameShown = [this, &frames](int) {
    if (++frames == 3) {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&Form(), &esc);
    }
  };
  Interface().Shown.clear();
  Form().Animation().Play();
  EXPECT_EQ(frames, 3) << "the stepping ends at the step Esc was pressed in";
  EXPECT_EQ(kov::Run.ErrorCode, msgCancelledByUser);
  EXPECT_TRUE(Interface().Shown.empty()) << "message 58 of an animation is not shown";
  EXPECT_FALSE(kov::Run.AnimationRunning);
  EXPECT_FALSE(kov::Run.Calculating);
  EXPECT_EQ(Form().Animation().State().Down, TAnimationButton::Stop);

  // The program goes on: a Solve and a new animation run to the end.
  Trigger("Solve1");
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(Value("y"), std::pow(0.95 / 1.05, 10.0), 1e-9);
  frames = 0;
  Form().Animation().FrameShown = [&frames](int) { ++frames; };
  Form().Animation().Play();
  EXPECT_EQ(frames, 10);
}

TEST_F(DiagramMediaTest, PlayInEditModeRunsNothing) {
  AnimatedTable();
  Form().SetEditMode(true);
  int frames = 0;
  Form().Animation().FrameShown = [&frames](int) { ++frames; };
  Form().Animation().Play();
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(Form().Animation().State().Down, TAnimationButton::Stop);
  Form().SetEditMode(false);
}

// In edit mode a right press on the animation bar opens the bar's dialog;
// the window's own right-press action (its Resize) does not follow.
TEST_F(DiagramMediaTest, TheBarsRightPressOpensOnlyItsDialog) {
  AnimatedTable();
  Form().SetEditMode(true);
  const auto savedZoom = DiagramTestSeams().ExecDiagramZoom;
  int zooms = 0;
  DiagramTestSeams().ExecDiagramZoom = [&zooms](TDiagZoomDlg&) {
    ++zooms;
    return static_cast<int>(QDialog::Rejected);
  };
  QString opened;
  kovtest::WhenShown<QDialog>([&opened](QDialog* d) {
    opened = d->objectName();
    d->reject();
  });
  QWidget* bar = Form().Animation().Bar();
  ASSERT_NE(bar, nullptr);
  const QPoint at(3, 3);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(bar->mapToGlobal(at)), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &press);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
  QApplication::sendEvent(bar, &menu);
  FlushEvents();
  EXPECT_EQ(opened.toStdString(), "AnimButtonDlg");
  EXPECT_EQ(zooms, 0) << "not the window's Resize";
  DiagramTestSeams().ExecDiagramZoom = savedZoom;
  Form().SetEditMode(false);
}

// The film's folder is a file name, kept whole whatever its characters: the
// box warns of none (the frames go to it letter for letter, see
// TheSaveMovieDialogWritesIntoTheFolderAsTyped).
TEST_F(DiagramMediaTest, TheFilmsFolderBoxKeepsEveryCharacterAndWarnsOfNone) {
  std::vector<std::string> said;
  bool shown = false;
  kovtest::WhenShown<QDialog>([&said, &shown, this](QDialog* d) {
    auto* folder = d->findChild<QLineEdit*>(QStringLiteral("DirectoryName"));
    ASSERT_NE(folder, nullptr);
    shown = true;
    folder->clear();
    const size_t before = Interface().Shown.size();
    kovtest::TypeText(folder, QString::fromUtf8("/tmp/Ma\xC3\x9F\xC2\xB2"));
    kovtest::TypeText(folder, kovtest::OWithDoubleAcute() + kovtest::Emoji());
    said = kovtest::UnkeptWarnings(Interface().Shown, before);
    d->reject();
  });
  AnimatedTable();
  QWidget* bar = Form().Animation().Bar();
  ASSERT_NE(bar, nullptr);
  auto* save = bar->findChild<QToolButton*>(QStringLiteral("SaveMovieB"));
  ASSERT_NE(save, nullptr);
  save->click();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(said.empty()) << said.front();
}

// A film the user stops is abandoned: the folder keeps no frames of it (and
// a frame that was there stays as it was); nothing passes for a film.
TEST_F(DiagramMediaTest, AFilmStoppedByTheUserLeavesTheFolderAsItWas) {
  AnimatedTable();
  const QString old = dir.filePath(QStringLiteral("Frame_1.png"));
  {
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("an older frame");
  }
  Form().Animation().FrameShown = [this](int n) {
    if (n == 2) Form().Animation().Stop();
  };
  ASSERT_TRUE(Form().Animation().SaveMovie(ToEngineText(dir.path()), 1));
  Form().Animation().FrameShown = nullptr;
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Frame_1.png")});
  QFile f(old);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("an older frame"));
}

TEST_F(DiagramMediaTest, ARecordedFilmWritesEveryFrameAsSvgAndPng) {
  AnimatedTable();
  ASSERT_TRUE(Form().Animation().SaveMovie(ToEngineText(dir.path()), 1));
  for (int n = 1; n <= 3; ++n)
    for (const char* ext : {".svg", ".png"})
      EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Frame_%1%2").arg(n).arg(QLatin1String(ext))))) << n << ext;
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Frame_4.png"))));
  EXPECT_FALSE(QImage(dir.filePath(QStringLiteral("Frame_2.png"))).isNull());
  // Each frame is the whole client area of the window, not the items' extent.
  // The vector frame covers the same area as the image, at the same origin.
  ExpectFramesCover(Form().ScrollArea()->viewport()->size(), 3);

  Interface().Shown.clear();
  EXPECT_FALSE(Form().Animation().SaveMovie("  ", 1));
  ASSERT_EQ(Interface().Shown.size(), 1u);
  EXPECT_EQ(Interface().Shown[0], MessageText(msgEnterDirectoryName));
}

// A film's frames keep the size and origin of its first frame when an item
// moving out of view brings up a scroll bar half way, so the frames still
// line up as a film.
TEST_F(DiagramMediaTest, EveryFrameOfAFilmKeepsTheAreaOfItsFirst) {
  AnimatedTable("y = 2*x\nfar = 3000*(x - 1) + 20\n");
  TDiagramTextRec& moving = AddText("moving", 20, 80);
  moving.LeftVar = static_cast<int16_t>(VarNo("far"));
  Form().update();
  FlushEvents();
  const QSize client = Form().ScrollArea()->viewport()->size();
  ASSERT_TRUE(Form().Animation().SaveMovie(ToEngineText(dir.path()), 1));
  FlushEvents();
  // The condition is reached: the moved item made the visible area smaller.
  ASSERT_NE(Form().ScrollArea()->viewport()->size(), client);
  ExpectFramesCover(client, 3);
}

// The folder typed into the Save Movie dialog is the folder the frames go
// to, letter for letter: accents, blanks and a character that the program's
// own text cannot hold (an emoji) included.
TEST_F(DiagramMediaTest, TheSaveMovieDialogWritesIntoTheFolderAsTyped) {
  AnimatedTable();
  const QString typed = dir.filePath(QStringLiteral("Fr\u00e4me dir \U0001F600"));
  ASSERT_TRUE(QDir().mkpath(typed));
  kovtest::WhenShown<QDialog>([&typed](QDialog* d) {
    if (d->objectName() != QStringLiteral("SaveMovieDlg")) return d->reject();
    auto* folder = d->findChild<QLineEdit*>(QStringLiteral("DirectoryName"));
    ASSERT_NE(folder, nullptr);
    folder->setText(typed + QStringLiteral("/"));
    d->accept();
  });
  auto* button = Form().Animation().Bar()->findChild<QToolButton*>(QStringLiteral("SaveMovieB"));
  ASSERT_NE(button, nullptr);
  button->click();
  FlushEvents();
  for (int n = 1; n <= 3; ++n)
    EXPECT_TRUE(QFile::exists(typed + QStringLiteral("/Frame_%1.png").arg(n))) << n;
  // No folder of another name was made beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

// A frame file that cannot be written is said, once for the film, and the
// other frames are still written: a film is never taken for recorded when
// its files are missing.
TEST_F(DiagramMediaTest, AFrameThatCannotBeWrittenIsSaidOnce) {
  AnimatedTable();
  // A folder where the first frame's files should go: no file can replace it.
  for (const char* blocked : {"Frame_1.svg", "Frame_1.png", "Frame_2.svg"})
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(blocked)));
  Interface().Shown.clear();
  ASSERT_TRUE(Form().Animation().SaveMovie(ToFileName(dir.path()), 1));
  ASSERT_EQ(Interface().Shown.size(), 1u);
  EXPECT_NE(Interface().Shown[0].find("Frame_1.svg"), std::string::npos) << Interface().Shown[0];
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Frame_2.png"))));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Frame_3.svg"))));
  // The next film is told again.
  Interface().Shown.clear();
  ASSERT_TRUE(Form().Animation().SaveMovie(ToFileName(dir.path()), 1));
  EXPECT_EQ(Interface().Shown.size(), 1u);
}

// ---- Movie items

TEST_F(DiagramMediaTest, AMovieItemPlaysItsFileAndRepeatsWhenAskedTo) {
  QFile movie(File("clip.avi"));
  ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
  movie.write("RIFF");
  movie.close();
  TDiagramButton b;
  b.Kind = dbMovie;
  b.Target = ToEngineText(File("clip.avi"));
  b.Bounds = {20, 20, 196, 140};
  b.MovieFlags[0] = 1;  // auto repeat
  Diagram().Buttons.push_back(b);
  TDiagramButton missing = b;
  missing.Target = ToEngineText(File("none.avi"));
  Diagram().Buttons.push_back(missing);

  TDiagramAnimation& a = Form().Animation();
  a.PlayMovie(0);
  EXPECT_EQ(a.CurrentMovie(), 0);
  ASSERT_NE(a.Player(), nullptr);
  EXPECT_EQ(a.Player()->source(), QUrl::fromLocalFile(File("clip.avi")));
  a.MovieEnded();
  EXPECT_EQ(a.MovieRepeats(), 1) << "an auto-repeat item starts again at its end";
  Diagram().Buttons[0].MovieFlags[0] = 0;
  a.MovieEnded();
  EXPECT_EQ(a.MovieRepeats(), 1);
  EXPECT_EQ(a.Player()->playbackState(), QMediaPlayer::StoppedState);

  Interface().Shown.clear();
  a.PlayMovie(1);
  EXPECT_EQ(a.CurrentMovie(), 0) << "a missing file is not played";
  EXPECT_EQ(Interface().Shown.size(), 1u);

  // The item names its file in the diagram's text: a film in the folder
  // "Maß²" (whose text bytes also read as UTF-8 of another name) plays.
  const QString accented = dir.filePath(FromEngineText("Ma\xDF\xB2"));
  ASSERT_TRUE(QDir().mkpath(accented));
  ASSERT_TRUE(QFile::copy(File("clip.avi"), accented + QStringLiteral("/clip.avi")));
  TDiagramButton inFolder = b;
  inFolder.Target = ToEngineText(accented + QStringLiteral("/clip.avi"));
  Diagram().Buttons.push_back(inFolder);
  Interface().Shown.clear();
  a.PlayMovie(2);
  EXPECT_TRUE(Interface().Shown.empty()) << ::testing::PrintToString(Interface().Shown);
  EXPECT_EQ(a.CurrentMovie(), 2);
  EXPECT_EQ(a.Player()->source(), QUrl::fromLocalFile(accented + QStringLiteral("/clip.avi")));
  a.StopMovie();
}


TEST_F(DiagramMediaTest, AMovieItemIsMadeEditedAndDeletedThroughItsDialog) {
  const std::string clip = ToEngineText(File("clip.avi"));
  ASSERT_TRUE(kovtest::WriteBytes(clip, kovtest::Avi({kovtest::Stream("vids", 320, 180)})));
  Form().SetEditMode(true);
  // A new item: the dialog opens on the defaults, Delete hidden and the lock
  // of no use before a file has given a frame size.
  bool checked = false;
  WhenShown<TDiagAVIDlg>([&](TDiagAVIDlg* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Audio-Visual File properties"));
    EXPECT_EQ(d->HelpContext, 443);
    EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("DeleteBtn")), nullptr);
    auto* lock = d->findChild<QCheckBox*>(QStringLiteral("LockAspectCB"));
    EXPECT_TRUE(lock->isChecked());
    EXPECT_FALSE(lock->isEnabled());
    const TAviDialogFields opened = d->Fields();
    EXPECT_TRUE(opened.IncludeSound);
    EXPECT_EQ(opened.Left + "," + opened.Top + "," + opened.Width + "," + opened.Height, "25,25,0,0");
    // OK without a file keeps the dialog open.
    EXPECT_FALSE(d->OKBtnClick());
    d->findChild<QLineEdit*>(QStringLiteral("AVIFileEdit"))->setText(File("clip.avi"));
    EXPECT_TRUE(lock->isEnabled()) << "the header gave the frame size";
    EXPECT_EQ(d->Fields().Width, "320");
    EXPECT_EQ(d->Fields().Height, "180");
    d->findChild<QLineEdit*>(QStringLiteral("WidthE"))->setText(QStringLiteral("160"));
    d->LeaveBox(TAviBox::Width);
    EXPECT_EQ(d->Fields().Height, "90");
    auto* left = d->findChild<QLineEdit*>(QStringLiteral("LeftE"));
    left->setText(QStringLiteral("a+b"));
    EXPECT_FALSE(d->OKBtnClick()) << "a bad box keeps the dialog open";
    left->setText(QStringLiteral("40"));
    checked = true;
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_TRUE(ExecButtonDialog(Form(), -1, dbMovie, QPoint()));
  ASSERT_TRUE(checked);
  ASSERT_EQ(Diagram().Buttons.size(), 1u);
  const TDiagramButton& b = Diagram().Buttons[0];
  EXPECT_EQ(b.Kind, dbMovie);
  EXPECT_EQ(b.Target, clip);
  EXPECT_EQ(b.Bounds, (TSmallRect{40, 25, 200, 115}));
  EXPECT_EQ(b.MovieValue55, 320);
  EXPECT_EQ(b.MovieValue57, 180);
  EXPECT_EQ(Form().Animation().CurrentMovie(), 0) << "the first frame stands in the new item";
  EXPECT_FALSE(Workspace.DocumentSaved);

  // Editing: the dialog shows the item; Cancel changes nothing.
  WhenShown<TDiagAVIDlg>([&](TDiagAVIDlg* d) {
    EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("DeleteBtn"))->isVisible());
    EXPECT_EQ(d->Fields().FileName, clip);
    EXPECT_EQ(d->Fields().Width, "160");
    d->reject();
  });
  EXPECT_FALSE(ExecButtonDialog(Form(), 0, dbMovie, QPoint()));
  EXPECT_EQ(Diagram().Buttons.size(), 1u);
  ASSERT_NE(Form().Animation().PlayerButtons(), nullptr);
  EXPECT_FALSE(Form().Animation().PlayerButtons()->isVisible());
  // "Show control buttons": the player's buttons stand centred under the item.
  WhenShown<TDiagAVIDlg>([](TDiagAVIDlg* d) {
    d->findChild<QCheckBox*>(QStringLiteral("ButtonsCB"))->setChecked(true);
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_TRUE(ExecButtonDialog(Form(), 0, dbMovie, QPoint()));
  QWidget* controls = Form().Animation().PlayerButtons();
  EXPECT_TRUE(controls->isVisible());
  const QPoint at = controls->pos() + Form().ScrollPosition();
  EXPECT_EQ(at.x(), 40 + (160 - controls->width()) / 2);
  EXPECT_EQ(at.y(), 115 + 2);
  controls->findChild<QToolButton*>(QStringLiteral("PlayerStop"))->click();
  EXPECT_EQ(Form().Animation().Player()->playbackState(), QMediaPlayer::StoppedState);
  // Delete removes the item and lets the player go.
  WhenShown<TDiagAVIDlg>([](TDiagAVIDlg* d) { d->findChild<QPushButton*>(QStringLiteral("DeleteBtn"))->click(); });
  EXPECT_TRUE(ExecButtonDialog(Form(), 0, dbMovie, QPoint()));
  EXPECT_TRUE(Diagram().Buttons.empty());
  EXPECT_EQ(Form().Animation().CurrentMovie(), -1);
  EXPECT_FALSE(controls->isVisible());
  Form().SetEditMode(false);
}

}  // namespace
}  // namespace kovtest
