// The Formatted Equations window on a document: opened from the Windows menu
// after a compile, clicks select, drags move, the pop-up menu jumps to the
// equation's text, copies put a picture or rich text on the clipboard, and
// the window prints into a running job.
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include "FrameTest.h"
#include "PrintEndLine.h"
#include "TestTempFolder.h"
#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/ui/PrintDevice.h"
#include "core/CoreHooks.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "views/LatexReport.h"
#include "views/ui/FormattedForm.h"
#include "views/ui/FormattedPrint.h"

namespace kov {
namespace {

// A clock that moves a second at every reading unless the test holds it.
class ClockInterface : public THeadlessInterface {
 public:
  uint32_t Now = 1000000;
  bool Held = false;
  uint32_t TickCount() override { return Held ? Now : (Now += 1000); }
};

class FormattedFormTest : public kovtest::FrameTest {
 protected:
  THeadlessInterface& Interface() override { return clock; }
  ClockInterface clock;
  TFormattedForm* Open(const std::string& text) {
    Type(text);
    Trigger("FormattedEquations1");
    auto* form = dynamic_cast<TFormattedForm*>(WindowInSlot(wsFormatted));
    if (!form) return nullptr;
    form->SubWindow()->setGeometry(0, 0, 700, 500);
    kovtest::FlushEvents();
    form->Canvas()->repaint();
    kovtest::FlushEvents();
    return form;
  }
  static QPoint Centre(const TFormatItemRec& item) {
    return QPoint((item.Box.Left + item.Box.Right) / 2, (item.Box.Top + item.Box.Bottom) / 2);
  }
  static void Mouse(QWidget* w, QEvent::Type type, QPoint p) {
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
  static void Click(QWidget* w, QPoint p, QPoint release) {
    Mouse(w, QEvent::MouseButtonPress, p);
    if (release != p) Mouse(w, QEvent::MouseMove, release);
    Mouse(w, QEvent::MouseButtonRelease, release);
  }
  // Prints the formatted equations alone into a PDF file, as File > Print does.
  static bool PrintPdf(const QString& file) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    Commands.Print.Job = TPrintJobState{};
    TQtPrintDevice device(printer);
    return RunPrintJob(device, "formatted.kov", 1, [](TQtPrintDevice&) { WindowPrinter(pkFormatted)(0); });
  }
  // The left edge, in points, of the first word of a PDF's text that starts
  // with Word; -1 when there is none.
  static double LeftOfWord(const QString& pdf, const QString& word) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
      const qsizetype at = line.indexOf(QLatin1String("xMin=\""));
      if (at < 0 || !line.contains(QLatin1String(">") + word)) continue;
      return line.mid(at + 6, line.indexOf(QLatin1Char('"'), at + 6) - at - 6).toDouble();
    }
    return -1;
  }
};

TEST_F(FormattedFormTest, OpensOnTheCompiledEquations) {
  TFormattedForm* form = Open("x = 1\ny = x/2 + 3\n");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Formatted Equations"));
  EXPECT_EQ(frame->ActiveChild(), form);
  ASSERT_EQ(form->View.Items.size(), 2u);
  EXPECT_EQ(form->View.Items[0].Equation->Text.substr(0, 1), "x");
  EXPECT_GT(form->View.ContentHeight, form->View.Items[1].Box.Bottom);
}

TEST_F(FormattedFormTest, ClickTogglesAndDragMoves) {
  TFormattedForm* form = Open("x = 1\ny = x + 2\n");
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->View.Items.size(), 2u);
  const TFormatItemRec second = form->View.Items[1];
  const TFormatObjectKey key = TFormattedView::KeyOf(second);
  const QPoint c = Centre(second);
  Click(form->Canvas(), c, c + QPoint(1, 0));
  EXPECT_TRUE(form->View.State(key).Selected);
  EXPECT_TRUE(form->IsSelected(true));
  Click(form->Canvas(), c, c);
  EXPECT_FALSE(form->View.State(key).Selected);
  // A drag by more than a pixel moves the item and leaves its selection.
  Click(form->Canvas(), c, c + QPoint(30, 12));
  EXPECT_EQ(form->View.State(key).DX, 30);
  EXPECT_EQ(form->View.State(key).DY, 12);
  EXPECT_FALSE(form->View.State(key).Selected);
  form->Canvas()->repaint();
  EXPECT_EQ(form->View.ItemAt(c.x() + 30, c.y() + 12), 1);
  // A click on empty space clears the selection.
  form->View.State(key).Selected = true;
  Click(form->Canvas(), QPoint(690, 490), QPoint(690, 490));
  EXPECT_FALSE(form->IsSelected(false));
}

// The click that activates the window (another one being active) neither
// selects nor drags; the window takes clicks again 100 ms after it became
// the active one.
TEST_F(FormattedFormTest, TheActivatingClickDoesNotSelect) {
  TFormattedForm* form = Open("x = 1\ny = x + 2\n");
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->View.Items.size(), 2u);
  const TFormatObjectKey key = TFormattedView::KeyOf(form->View.Items[1]);
  const QPoint c = Centre(form->View.Items[1]);
  QMdiArea* area = form->SubWindow()->mdiArea();
  area->setActiveSubWindow(Equations()->SubWindow());
  kovtest::FlushEvents();
  ASSERT_EQ(frame->ActiveChild(), Equations());
  // A press on the window while another one is active: it either reaches a
  // window that is not the active one or activates it first.
  clock.Held = true;
  Click(form->Canvas(), c, c);
  EXPECT_FALSE(form->View.State(key).Selected) << "not the active window";
  area->setActiveSubWindow(form->SubWindow());
  ASSERT_EQ(frame->ActiveChild(), form);
  clock.Now += 99;
  Click(form->Canvas(), c, c);
  EXPECT_FALSE(form->View.State(key).Selected) << "the click that activated it";
  Click(form->Canvas(), c, c + QPoint(30, 12));
  EXPECT_EQ(form->View.State(key).DX, 0) << "nor does it drag";
  clock.Now += 1;
  Click(form->Canvas(), c, c);
  EXPECT_TRUE(form->View.State(key).Selected) << "the next click selects";
  clock.Held = false;
}

TEST_F(FormattedFormTest, JumpSelectsTheEquationTextInTheEquationsWindow) {
  TFormattedForm* form = Open("x = 1\ny = x + 2\n");
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->View.Items.size(), 2u);
  form->PreparePopup(QPoint(690, 490));
  EXPECT_FALSE(form->JumpItem()->isEnabled());
  form->PreparePopup(Centre(form->View.Items[1]));
  ASSERT_TRUE(form->JumpItem()->isEnabled());
  EXPECT_FALSE(form->CopyPicItem()->isEnabled());  // nothing selected
  EXPECT_FALSE(form->CopyLatexItem()->isEnabled());
  form->JumpItem()->trigger();
  kovtest::FlushEvents();
  EXPECT_EQ(frame->ActiveChild(), Equations());
  EXPECT_EQ(Equations()->Memo()->textCursor().selectedText(), QStringLiteral("y = x + 2"));
}

TEST_F(FormattedFormTest, UnitsSwitchesOfThePopupMenu) {
  TFormattedForm* form = Open("L = 2.5 [m]\n");
  ASSERT_NE(form, nullptr);
  form->PreparePopup(QPoint(0, 0));
  EXPECT_TRUE(form->ConstantUnitsItem()->isChecked());
  EXPECT_FALSE(form->VariableUnitsItem()->isChecked());
  form->ConstantUnitsItem()->trigger();
  EXPECT_FALSE(form->View.ShowConstantUnits);
  form->PreparePopup(QPoint(0, 0));
  EXPECT_FALSE(form->ConstantUnitsItem()->isChecked());
}

TEST_F(FormattedFormTest, CopiesGiveAPictureOrRichText) {
  TFormattedForm* form = Open("x = 1\ny = x/2 + 3\nz = sqrt(y)\n");
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->View.Items.size(), 3u);
  // One equation: an image with its SVG.
  form->View.State(TFormattedView::KeyOf(form->View.Items[1])).Selected = true;
  form->PreparePopup(QPoint(0, 0));
  EXPECT_TRUE(form->CopyPicItem()->isEnabled());
  form->CopyPicItem()->trigger();
  const QMimeData* one = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(one, nullptr);
  EXPECT_TRUE(one->hasImage());
  EXPECT_TRUE(one->hasFormat(QStringLiteral("image/svg+xml")));
  const QImage image = qvariant_cast<QImage>(one->imageData());
  EXPECT_GT(image.width(), 40);
  EXPECT_GT(image.height(), 20);
  EXPECT_FALSE(form->IsSelected(false));  // the copy consumes the selection
  // Two equations: rich text with both pictures embedded.
  form->View.State(TFormattedView::KeyOf(form->View.Items[0])).Selected = true;
  form->View.State(TFormattedView::KeyOf(form->View.Items[2])).Selected = true;
  Trigger("Copy1");
  const QMimeData* two = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(two, nullptr);
  ASSERT_TRUE(two->hasHtml());
  EXPECT_EQ(two->html().count(QStringLiteral("data:image/png;base64,")), 2);
  // Select All selects every item, and the frame's Copy is offered.
  Trigger("SelectAll1");
  EXPECT_TRUE(form->IsSelected(true));
  EXPECT_TRUE(kovtest::RefreshedItem(frame, "Copy1")->isEnabled());
}

// The plain text beside the pictures of a rich-text copy holds the
// statements as written, never their compiled forms.
TEST_F(FormattedFormTest, RichTextCopyGivesTheStatementsAsWritten) {
  TFormattedForm* form = Open(
      "FUNCTION f(x)\n  IF (x > 2) THEN\n    y := 2*x\n  ELSE\n    y := 3*x\n  ENDIF\n  k := 0\n"
      "  REPEAT\n    k := k + 1\n  UNTIL (k > 2)\n  f := y + k\nEND\nd = f(1) + 2\n");
  ASSERT_NE(form, nullptr);
  Trigger("SelectAll1");
  Trigger("Copy1");
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  ASSERT_TRUE(mime->hasHtml());
  QString plain = mime->text();
  plain.remove(QLatin1Char(' '));
  for (const char* written : {"IF(x>2)THEN", "REPEAT", "UNTIL(k>2)", "\nd=f(1)+2"})
    EXPECT_TRUE(plain.contains(QString::fromLatin1(written))) << written << " in " << plain.toStdString();
  EXPECT_FALSE(plain.contains(QStringLiteral("32001"))) << plain.toStdString();
  EXPECT_FALSE(plain.contains(QStringLiteral("~"))) << plain.toStdString();
  EXPECT_FALSE(plain.contains(QChar(0xC7))) << plain.toStdString();
}

// Every statement of a block IF that the window shows gives its picture,
// the Else and the EndIf among them: each is laid out in the block it
// stands in, as the window lays it out.
TEST_F(FormattedFormTest, APictureCopyOfABlockIfHasItsElseAndEndIf) {
  TFormattedForm* form = Open(
      "FUNCTION f(x)\n  IF (x > 2) THEN\n    y := 2*x\n  ELSE\n    y := 3*x\n  ENDIF\n  f := y\nEND\n"
      "d = f(1) + 2\n");
  ASSERT_NE(form, nullptr);
  int statements = 0;
  for (const TFormatItemRec& item : form->View.Items)
    if (item.Equation) ++statements;
  // IF, y := 2*x, Else, y := 3*x, EndIf, f := y, d = ...
  ASSERT_EQ(statements, 7);
  Trigger("SelectAll1");
  Trigger("Copy1");
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  ASSERT_TRUE(mime->hasHtml());
  EXPECT_EQ(mime->html().count(QStringLiteral("data:image/png;base64,")), statements);
  // The Else alone: a picture of its own, as wide as the word.
  const TFormatItemRec* elseItem = nullptr;
  int k = 0;
  for (const TFormatItemRec& item : form->View.Items)
    if (item.Equation && ++k == 3) elseItem = &item;
  ASSERT_NE(elseItem, nullptr);
  form->View.State(TFormattedView::KeyOf(*elseItem)).Selected = true;
  form->CopyPicItem()->trigger();
  const QMimeData* one = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(one, nullptr);
  ASSERT_TRUE(one->hasImage());
  const QImage image = qvariant_cast<QImage>(one->imageData());
  EXPECT_GT(image.width(), 30);
  EXPECT_LT(image.width(), 120);
}

TEST_F(FormattedFormTest, CopyAsLatexHandsTheSelectedSourceTextsToTheGenerator) {
  TFormattedForm* form = Open("x = 1\ny = x/2 + 3\nz = sqrt(y)\n");
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->View.Items.size(), 3u);
  form->View.State(TFormattedView::KeyOf(form->View.Items[2])).Selected = true;
  form->PreparePopup(QPoint(0, 0));
  ASSERT_TRUE(form->CopyLatexItem()->isEnabled());
  form->CopyLatexItem()->trigger();
  // Only the selected equation reaches the generator, as its stored text.
  const QString latex = QString::fromStdString(UI().ClipboardText());
  const std::string expected = LatexClipboardText(std::string("z=sqrt(y)\r\n") + std::string(2, '\0'),
                                                  LatexNamesFromWorkspace());
  EXPECT_EQ(latex.toStdString(), expected);
  EXPECT_TRUE(latex.contains(QStringLiteral("\\sqrt"))) << latex.toStdString();
  EXPECT_FALSE(latex.contains(QStringLiteral("x/2")));
  EXPECT_FALSE(form->IsSelected(false));  // the copy consumes the selection
}

TEST_F(FormattedFormTest, AFailedEquationEditorCopyStillConsumesTheSelection) {
  TFormattedForm* form = Open("x = 1\ny = x/2 + 3\n");
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->View.Items.size(), 2u);
  form->View.State(TFormattedView::KeyOf(form->View.Items[1])).Selected = true;
  form->PreparePopup(QPoint(0, 0));
  ASSERT_TRUE(form->CopyMathTypeItem()->isEnabled());
  kovtest::WhenShown<QDialog>([](QDialog* d) { d->accept(); });
  form->CopyMathTypeItem()->trigger();
  EXPECT_FALSE(form->IsSelected(false));
}

// "Copy as KOV picture" with Shift and Ctrl held decodes the equation
// editor's text form on the clipboard into its bytes (as decimal numbers);
// this system's clipboard lines end with a line feed alone. Without the
// keys the item copies the picture.
TEST_F(FormattedFormTest, CopyPictureWithShiftAndCtrlInspectsTheEditorText) {
  TFormattedForm* form = Open("x = 1\ny = x/2 + 3\n");
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->View.Items.size(), 2u);
  static int held = 0;  // bit 1 Ctrl, bit 2 Shift
  const TModifierKeyState before = CoreHooks().ModifierKeyState;
  CoreHooks().ModifierKeyState = [](int which) { return (held >> which & 1) != 0; };
  const QString editorText = QStringLiteral("xxMathType!MTEF!5!1!+-\n% Z9+-\n% efgh\n% ijkl\n");
  QClipboard* clip = QGuiApplication::clipboard();
  const struct {
    int Held;
    bool Inspects;
  } cases[] = {{6, true}, {2, false}, {4, false}, {0, false}};
  for (const auto& c : cases) {
    held = c.Held;
    clip->setText(editorText);
    form->View.State(TFormattedView::KeyOf(form->View.Items[1])).Selected = true;
    form->PreparePopup(QPoint(0, 0));
    ASSERT_TRUE(form->CopyPicItem()->isEnabled());
    form->CopyPicItem()->trigger();
    kovtest::FlushEvents();
    if (c.Inspects) {
      // Z9+- is 51 61 62 63: 115, 239, 255; efgh 4 5 6 7: 68, 97, 28; ijkl is
      // followed only by the "aaa" appended and is not read.
      EXPECT_EQ(clip->text(), QStringLiteral("115 239 255 68 97 28 ")) << c.Held;
    } else {
      EXPECT_FALSE(clip->image().isNull()) << c.Held << ": the picture copy";
      EXPECT_FALSE(form->IsSelected(false)) << c.Held;
    }
  }
  CoreHooks().ModifierKeyState = before;
}

TEST_F(FormattedFormTest, PrintsIntoTheRunningJob) {
  TFormattedForm* form = Open("x = 1\ny = x/2 + 3\nlongname_with_subscript = 7\n");
  ASSERT_NE(form, nullptr);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("formatted.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  Commands.Print.Job = TPrintJobState{};
  TQtPrintDevice device(printer);
  int lineBefore = 0, lineAfter = 0;
  ASSERT_TRUE(RunPrintJob(device, "formatted.kov", 1, [&](TQtPrintDevice&) {
    lineBefore = Commands.Print.Job.PrintLine;
    const TWindowPrinter& print = WindowPrinter(pkFormatted);
    ASSERT_TRUE(static_cast<bool>(print));
    print(0);
    lineAfter = Commands.Print.Job.PrintLine;
  }));
  // Three statements take at least three lines after where the job stood.
  EXPECT_GE(lineAfter, lineBefore + 3);
  if (!QFile::exists(QStringLiteral("/usr/bin/pdftotext"))) GTEST_SKIP() << "no pdftotext";
  QProcess p;
  p.start(QStringLiteral("/usr/bin/pdftotext"), {file, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains(QStringLiteral("Page 1"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("longname"))) << text.toStdString();
  // The window's own selection is not printed as a highlight and stays.
  EXPECT_FALSE(form->IsSelected(false));
}

// The printout hands the job back the line its drawing ended in (as after
// the print dialog's Formatted Equations alone).
TEST_F(FormattedFormTest, PrintingEndsOnTheLineItsDrawingEndedIn) {
  TFormattedForm* form = Open("x = 1\ny = x/2 + 3\n");
  ASSERT_NE(form, nullptr);
  kovtest::TTempFolder dir{"formatted-lines"};
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((dir.Path() / "lines.pdf").string()));
  Commands.Print.Job = TPrintJobState{};
  TQtPrintDevice device(printer);
  ASSERT_TRUE(RunPrintJob(device, "formatted.kov", 1, [&](TQtPrintDevice&) {
    kovtest::ExpectPrintoutEndsOnItsLine([&] { return PrintFormattedEquations(form->View); }, 6);
  }));
}

// An equation and a comment the user dragged print where they were dragged
// to, at the printer's scale (a screen pixel is 1/96 inch, 0.75 point).
TEST_F(FormattedFormTest, MovedItemsPrintWhereTheyWereMoved) {
  if (!QFile::exists(QStringLiteral("/usr/bin/pdftotext"))) GTEST_SKIP() << "no pdftotext";
  TFormattedForm* form = Open("x = 1\n\"farcomment\"\nyvalue = 2\n");
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->View.Items.size(), 2u);
  ASSERT_EQ(form->View.Comments.size(), 1u);
  kovtest::TTempFolder dir{"formatted-moved"};
  const QString before = QString::fromStdString((dir.Path() / "before.pdf").string());
  const QString after = QString::fromStdString((dir.Path() / "after.pdf").string());
  ASSERT_TRUE(PrintPdf(before));
  form->View.State(form->View.Comments[0]).DX = 200;
  form->View.State(TFormattedView::KeyOf(form->View.Items[1])).DX = 120;
  ASSERT_TRUE(PrintPdf(after));
  const struct {
    const char* Word;
    double Shift;  // points
  } cases[] = {{"farcomment", 150}, {"yvalue", 90}, {"x", 0}};
  for (const auto& c : cases) {
    const double from = LeftOfWord(before, QString::fromLatin1(c.Word));
    const double to = LeftOfWord(after, QString::fromLatin1(c.Word));
    ASSERT_GE(from, 0) << c.Word;
    EXPECT_NEAR(to - from, c.Shift, 2) << c.Word;
  }
}

// Comments print in their colour only with "Print in color" (the print
// dialog's choice); the colour preference of copies has no say.
TEST_F(FormattedFormTest, PrintedCommentsAreColouredOnlyWithPrintInColour) {
  if (!QFile::exists(QStringLiteral("/usr/bin/pdftoppm"))) GTEST_SKIP() << "no pdftoppm";
  TFormattedForm* form = Open("P = 100 {a comment in its colour}\nT = 300 \"and another one\"\n");
  ASSERT_NE(form, nullptr);
  kovtest::TTempFolder dir{"formatted-colour"};
  const TPreferencesRec saved = Settings.Preferences;
  Settings.Preferences.CommentColour1 = 2;
  Settings.Preferences.CommentColour2 = 2;
  for (const bool colour : {true, false}) {
    Settings.Preferences.PlotOption1 = colour ? 1 : 0;
    Settings.Preferences.ColourOutput = colour ? 0 : 1;
    const std::string name = colour ? "colour" : "black";
    const QString pdf = QString::fromStdString((dir.Path() / (name + ".pdf")).string());
    ASSERT_TRUE(PrintPdf(pdf));
    const QString page = QString::fromStdString((dir.Path() / name).string());
    QProcess::execute(QStringLiteral("/usr/bin/pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                       QStringLiteral("-singlefile"), pdf, page});
    const QImage image(page + ".png");
    ASSERT_FALSE(image.isNull()) << name;
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - c.blue()) > 60 || std::abs(c.green() - c.blue()) > 60) ++coloured;
      }
    EXPECT_EQ(coloured > 0, colour) << coloured << " coloured pixels";
  }
  Settings.Preferences = saved;
}

// The statement after an emoji (two UTF-16 units in the editor, one
// character to the engine) is selected from its first character to its last.
TEST_F(FormattedFormTest, JumpAfterAnEmojiSelectsTheWholeStatement) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  Equations()->Memo()->setPlainText(QStringLiteral("{") + emoji + emoji + emoji +
                                    QStringLiteral("} x = 1\ny = x + 2\n"));
  Trigger("FormattedEquations1");
  auto* form = dynamic_cast<TFormattedForm*>(WindowInSlot(wsFormatted));
  ASSERT_NE(form, nullptr);
  form->SubWindow()->setGeometry(0, 0, 700, 500);
  kovtest::FlushEvents();
  form->Canvas()->repaint();
  kovtest::FlushEvents();
  ASSERT_EQ(form->View.Items.size(), 2u);
  form->PreparePopup(Centre(form->View.Items[1]));
  ASSERT_TRUE(form->JumpItem()->isEnabled());
  form->JumpItem()->trigger();
  kovtest::FlushEvents();
  EXPECT_EQ(Equations()->Memo()->textCursor().selectedText(), QStringLiteral("y = x + 2"));
}

}  // namespace
}  // namespace kov
