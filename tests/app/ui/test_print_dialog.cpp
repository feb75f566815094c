// The print dialog, its preview and its progress window: one job over the
// chosen windows into a PDF file (read back with pdftotext), a page range,
// the preview's Next and Back, the recorded macro line and File > Print.
#include <QFileInfo>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCursor>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "FrameTest.h"
#include "TestTempFolder.h"
#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "app/PrintDialogModel.h"
#include "app/PrintJob.h"
#include "app/ui/AppTestSeams.h"
#include "app/ui/BatchPrintOutput.h"
#include "app/ui/PreviewDlg.h"
#include "app/ui/PrintDlg.h"
#include "core/ui/DialogForm.h"
#include "core/ui/PrintSelectDlg.h"
#include "core/Problems.h"
#include "views/ReportFields.h"
#include "views/ui/ReportForm.h"
#include "core/MessageNumbers.h"
#include "core/MessageTally.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "macro/MacroRunner.h"

using namespace kov;

namespace {

// The text of a PDF file; "" when pdftotext is missing or fails.
QString PdfText(const QString& file) {
  const QString tool = QStandardPaths::findExecutable("pdftotext");
  if (tool.isEmpty()) return {};
  QProcess p;
  p.start(tool, {"-layout", file, "-"});
  if (!p.waitForFinished(60000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

bool HavePdfToText() { return !QStandardPaths::findExecutable("pdftotext").isEmpty(); }

// Two windows that print a known line each (the equations also print
// Extra numbered lines after it, to fill pages).
struct TFakeWindows {
  int Extra = 0;
  TFakeWindows() {
    SetWindowPrinter(pkEquations, [this](int) {
      DrawLine("EQUATIONS-MARK alpha");
      for (int i = 1; i <= Extra; ++i) DrawLine("Row " + std::to_string(i));
    });
    SetWindowPrinter(pkResiduals, [](int) { DrawLine("RESIDUALS-MARK beta"); });
    for (int k : {pkEquations, pkResiduals}) SetPrintKindSource(k, [] {
      TPrintKindInfo i;
      i.Exists = i.Shown = true;
      return i;
    });
  }
  ~TFakeWindows() {
    for (int k : {pkEquations, pkResiduals}) {
      SetWindowPrinter(k, nullptr);
      SetPrintKindSource(k, nullptr);
    }
  }
  static void DrawLine(const std::string& text) {
    AdvancePrintLine(1);
    if (Commands.Print.Job.Device)
      Commands.Print.Job.Device->DrawText(Commands.Print.Job.PrintLeftMargin, Commands.Print.Job.PrintLine * Commands.Print.Job.PrintLineHeight, text);
  }
};

class PrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Commands.Print.Job = TPrintJobState{};
    Commands.Print.Flags.Reset();
    Commands.Print.Printer = TPrinterChoice{};
    Program.Printing = false;
    // The jobs print an untitled document, whatever an earlier test opened.
    Commands.Document.Reset();
    // Only the fake windows of each test exist.
    for (int k = 1; k <= pkLastKind; ++k) SetPrintKindSource(k, nullptr);
    Settings.Preferences.PrintFontSize = 2;
    Settings.Preferences.PrintSpacing = 0;
    ASSERT_TRUE(dir.isValid());
    pdf = dir.filePath("job.pdf");
    AppTestSeams().ChoosePdfFile = [this](QWidget*) { return pdf; };
    asked = 0;
  }
  void TearDown() override {
    AppTestSeams().AnswerPreviewWait = nullptr;
    Program.Printing = false;
    // A job's last answer (Done, Back) is not left to the tests after it.
    Commands.Print.Job = TPrintJobState{};
  }
  // The dialog set up for the PDF entry with both fake windows chosen.
  void Prepare(TPrintDlg& dlg) {
    dlg.FormActivate();
    QListWidget* list = dlg.PrinterListBox();
    const auto found = list->findItems(PdfPrinterName, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found[0]);
    ASSERT_TRUE(dlg.Box(pkEquations)->isEnabled());
    dlg.Box(pkEquations)->setChecked(true);
    dlg.Box(pkResiduals)->setChecked(true);
  }

  QTemporaryDir dir;
  QString pdf;
  int asked = 0;
};

// A name typed without the extension of the chooser's only filter is a PDF
// file all the same.
TEST_F(PrintDialogTest, APdfNameWithoutItsExtensionGetsIt) {
  TFakeWindows windows;
  const QString typed = dir.filePath("printout");
  AppTestSeams().ChoosePdfFile = [typed](QWidget*) { return typed; };
  TPrintDlg dlg;
  Prepare(dlg);
  dlg.OKBtnClick();
  EXPECT_TRUE(QFileInfo::exists(typed + ".pdf"));
  EXPECT_FALSE(QFileInfo::exists(typed));
}

// The PDF file is written under the name chosen, also one with characters
// beyond Windows-1252, and under no other.
TEST_F(PrintDialogTest, APdfIsWrittenUnderTheNameAsChosen) {
  TFakeWindows windows;
  const QString typed = dir.filePath(QString::fromUtf8("\xc4\x89" "apelo \xc3\xa9 \xf0\x9f\x98\x80.pdf"));
  AppTestSeams().ChoosePdfFile = [typed](QWidget*) { return typed; };
  TPrintDlg dlg;
  Prepare(dlg);
  dlg.OKBtnClick();
  EXPECT_TRUE(QFileInfo::exists(typed));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(typed).fileName()});
}

TEST_F(PrintDialogTest, OneJobOverTwoWindowsIntoAPdfFile) {
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
  TFakeWindows windows;
  TPrintDlg dlg;
  Prepare(dlg);
  dlg.OKBtnClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_FALSE(Program.Printing);
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains("EQUATIONS-MARK alpha")) << text.toStdString();
  EXPECT_TRUE(text.contains("RESIDUALS-MARK beta")) << text.toStdString();
  EXPECT_TRUE(text.contains("File:(Untitled)")) << text.toStdString();
  EXPECT_TRUE(text.contains("Page 1")) << text.toStdString();
  EXPECT_TRUE(text.contains("KOV Ver.")) << text.toStdString();
  // The equations print before the residuals (the dialog's order).
  EXPECT_LT(text.indexOf("EQUATIONS-MARK"), text.indexOf("RESIDUALS-MARK"));
  EXPECT_EQ(Commands.Print.Flags.Selection[pkEquations], 1);
  EXPECT_EQ(Commands.Print.Flags.Selection[pkPlots], 0);
}

// Nothing chosen that prints: no PDF file holding a page of only its
// header. The person is told, and the dialog stays for another choice.
TEST_F(PrintDialogTest, NothingChosenMakesNoFileAndSaysSo) {
  TFakeWindows windows;
  TPrintDlg dlg;
  Prepare(dlg);
  dlg.Box(pkEquations)->setChecked(false);
  dlg.Box(pkResiduals)->setChecked(false);
  ForgetShownMessage();
  dlg.OKBtnClick();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_FALSE(Program.Printing);
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_EQ(LastShownMessage().rfind("Nothing was printed", 0), 0u) << LastShownMessage();
  // One window chosen prints it.
  dlg.Box(pkResiduals)->setChecked(true);
  dlg.OKBtnClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(PrintDialogTest, APageRangePrintsOnlyItsPages) {
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
  TFakeWindows windows;
  TPrintDlg dlg;
  Prepare(dlg);
  // Enough rows for four pages whatever the page holds.
  dlg.FormActivate();
  windows.Extra = 4 * 200;
  dlg.PagesRB()->setChecked(true);
  dlg.PageRangeEdit()->setText("2-3");
  dlg.OKBtnClick();
  const QString text = PdfText(pdf);
  ASSERT_FALSE(text.isEmpty());
  EXPECT_FALSE(text.contains("Page 1\n") || text.contains(QRegularExpression("Page 1\\s")));
  EXPECT_TRUE(text.contains(QRegularExpression("Page 2\\s"))) << "the header names the job's page";
  EXPECT_TRUE(text.contains(QRegularExpression("Page 3\\s")));
  EXPECT_FALSE(text.contains(QRegularExpression("Page 4\\s")));
  EXPECT_FALSE(text.contains("EQUATIONS-MARK")) << "page 1 was drawn and discarded";
  EXPECT_FALSE(text.contains("RESIDUALS-MARK")) << "the residuals come after page 4";
  EXPECT_EQ(text.count("File:(Untitled)"), 2);
}

TEST_F(PrintDialogTest, ABadRangeKeepsTheDialogOpenAndWritesNothing) {
  TFakeWindows windows;
  TPrintDlg dlg;
  Prepare(dlg);
  dlg.PagesRB()->setChecked(true);
  dlg.PageRangeEdit()->setText("1-2-3");
  dlg.OKBtnClick();
  EXPECT_EQ(kov::Run.ErrorCode, msgIllegalCharacter);
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_FALSE(Program.Printing);
  kov::Run.ErrorCode = 0;
  // A range typed while "All" is chosen is ignored.
  dlg.AllRB()->setChecked(true);
  dlg.OKBtnClick();
  EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(PrintDialogTest, TheMacroLineOfAPrintIsRecorded) {
  TFakeWindows windows;
  std::vector<std::string> lines;
  Commands.Frame.MacroRecording = true;
  Commands.Frame.RecordMacroLine = [&](const std::string& l) { lines.push_back(l); };
  TPrintDlg dlg;
  Prepare(dlg);
  dlg.OKBtnClick();
  Commands.Frame.MacroRecording = false;
  Commands.Frame.RecordMacroLine = nullptr;
  EXPECT_EQ(lines, (std::vector<std::string>{"PRINT  Equ Res"}));
}

// A PDF file that cannot be written is a print that failed: the message
// shows, no PRINT line is recorded and the dialog stays open for another
// choice.
TEST_F(PrintDialogTest, AnUnwritablePdfIsNoPrint) {
  TFakeWindows windows;
  pdf = dir.filePath("no-such-folder/job.pdf");
  std::vector<std::string> lines;
  Commands.Frame.MacroRecording = true;
  Commands.Frame.RecordMacroLine = [&](const std::string& l) { lines.push_back(l); };
  TPrintDlg dlg;
  Prepare(dlg);
  kov::Run.ErrorCode = 0;
  dlg.OKBtnClick();
  Commands.Frame.MacroRecording = false;
  Commands.Frame.RecordMacroLine = nullptr;
  EXPECT_NE(kov::Run.ErrorCode, 0);
  EXPECT_TRUE(lines.empty());
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_FALSE(Program.Printing);
  kov::Run.ErrorCode = 0;
}

// Abort in the middle of a job abandons it: no file under the chosen name,
// or the file that was there as it was, and no PRINT line recorded as if the
// job had finished.
TEST_F(PrintDialogTest, AnAbortedJobLeavesNoFileAndRecordsNothing) {
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "over a file of the user's" : "a new name");
    TFakeWindows windows;
    windows.Extra = 200;  // pages of equations before the abort
    const std::string old = "the user's own file\n";
    if (existed) {
      QFile f(pdf);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(old.data(), static_cast<qint64>(old.size()));
    } else {
      QFile::remove(pdf);
    }
    std::vector<std::string> lines;
    Commands.Frame.MacroRecording = true;
    Commands.Frame.RecordMacroLine = [&](const std::string& l) { lines.push_back(l); };
    TPrintDlg dlg;
    Prepare(dlg);
    // The user presses Abort while the equations print.
    SetWindowPrinter(pkEquations, [&dlg](int) {
      for (int i = 1; i <= 200; ++i) TFakeWindows::DrawLine("Row " + std::to_string(i));
      dlg.Progress()->OKBtn()->click();
    });
    dlg.OKBtnClick();
    Commands.Frame.MacroRecording = false;
    Commands.Frame.RecordMacroLine = nullptr;
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
    if (existed) {
      QFile f(pdf);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll().toStdString(), old);
    } else {
      EXPECT_FALSE(QFile::exists(pdf));
    }
    EXPECT_FALSE(Program.Printing);
    EXPECT_FALSE(Commands.Print.Job.PrintJobActive);
  }
}

TEST_F(PrintDialogTest, PreviewShowsEveryPageAndBackRunsTheJobAgain) {
  TFakeWindows windows;
  windows.Extra = 2 * 200;  // three pages or more
  TPrintDlg dlg;
  Prepare(dlg);
  std::vector<int> shown;
  std::vector<bool> backEnabled, nextEnabled;
  bool inked = false;
  int answers = 0;
  AppTestSeams().AnswerPreviewWait = [&](TPreviewDlg& p) {
    shown.push_back(Commands.Print.Job.PrintPageNo);
    backEnabled.push_back(p.BackBtn()->isEnabled());
    nextEnabled.push_back(p.NextBtn()->isEnabled());
    // The page picture shows the header: some pixels are not white.
    const QImage page = p.PageImage()->pixmap().toImage();
    for (int y = 0; y < page.height() && !inked; y += 2)
      for (int x = 0; x < page.width() && !inked; ++x) inked = page.pixel(x, y) != qRgb(255, 255, 255);
    ++answers;
    return answers == 2 ? int(pcBack) : answers > 40 ? int(pcDone) : int(pcNext);
  };
  dlg.PreviewButtonClick();
  ASSERT_GE(shown.size(), 5u);
  // Page 1, page 2 (Back), the job again from page 1, then on to the end.
  EXPECT_EQ(shown[0], 1);
  EXPECT_EQ(shown[1], 2);
  EXPECT_EQ(shown[2], 1) << "Back shows the page before the one on screen";
  EXPECT_EQ(shown[3], 2);
  EXPECT_FALSE(backEnabled[0]) << "no Back on the first page";
  EXPECT_TRUE(backEnabled[1]);
  EXPECT_FALSE(nextEnabled.back()) << "no Next on the last page";
  EXPECT_TRUE(nextEnabled[0]);
  EXPECT_TRUE(inked);
  EXPECT_FALSE(QFile::exists(pdf)) << "a preview writes no file";
  EXPECT_NE(dlg.result(), QDialog::Accepted) << "the dialog stays open after a preview";
  EXPECT_FALSE(Program.Printing);
  EXPECT_FALSE(Program.PrintPreview);
}

// Back from a zoomed page shows the page before it zoomed as well, the last
// page's Back (given while the job ends) as a page's in the middle.
TEST_F(PrintDialogTest, BackFromAZoomedPageKeepsTheZoom) {
  for (bool fromLast : {true, false}) {
    SCOPED_TRACE(fromLast ? "Back on the last page" : "Back on page 2");
    TFakeWindows windows;
    windows.Extra = 2 * 200;  // three pages or more
    TPrintDlg dlg;
    Prepare(dlg);
    std::vector<int> shown;
    std::vector<bool> zoomed;
    bool backGiven = false;
    int answers = 0;
    AppTestSeams().AnswerPreviewWait = [&](TPreviewDlg& p) {
      ++answers;
      if (answers == 1) p.ZoomBtnClick();
      shown.push_back(Commands.Print.Job.PrintPageNo);
      zoomed.push_back(p.Zoomed());
      const bool last = !p.NextBtn()->isEnabled();
      const bool backHere = fromLast ? last : Commands.Print.Job.PrintPageNo == 2;
      if (!backGiven && backHere) {
        backGiven = true;
        return int(pcBack);
      }
      return backGiven || answers > 40 ? int(pcDone) : int(pcNext);
    };
    dlg.PreviewButtonClick();
    ASSERT_TRUE(backGiven);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.back(), shown[shown.size() - 2] - 1) << "the page before the one Back was pressed on";
    for (size_t i = 0; i < zoomed.size(); ++i) EXPECT_TRUE(zoomed[i]) << "wait " << i << " page " << shown[i];
  }
}

// Zoomed, the page's keys scroll by the preview's steps also when the page
// has the focus: an arrow 8 pixels, Page Up and Down the box less 24.
TEST(PreviewDlg, KeysOnTheZoomedPageScrollByThePreviewsSteps) {
  TPreviewDlg p;
  p.SetSize(1240, 1754);
  p.resize(900, 300);  // wide and low: the zoomed page scrolls far
  p.show();
  QImage page(1240, 1754, QImage::Format_RGB32);
  page.fill(Qt::white);
  p.Draw(page);
  p.ZoomBtnClick();
  QApplication::processEvents();
  auto* box = p.findChild<QScrollArea*>("ScrollBox");
  ASSERT_TRUE(box);
  QScrollBar* v = box->verticalScrollBar();
  const int client = box->viewport()->height();
  ASSERT_GT(v->maximum(), 2 * client + 200) << "the zoomed page is taller than the box";
  const struct {
    Qt::Key key;
    int from, to;
  } cases[] = {
      {Qt::Key_Down, 100, 108}, {Qt::Key_Up, 100, 92},
      {Qt::Key_PageDown, 100, 100 + client - 24}, {Qt::Key_PageUp, 100 + client, 124},
      {Qt::Key_Home, 100, 0}, {Qt::Key_End, 100, v->maximum()},
  };
  for (QWidget* target : {static_cast<QWidget*>(box), static_cast<QWidget*>(&p)}) {
    for (const auto& c : cases) {
      v->setValue(c.from);
      QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
      QApplication::sendEvent(target, &press);
      EXPECT_EQ(v->value(), c.to) << QKeySequence(c.key).toString().toStdString()
                                  << (target == box ? " on the page" : " on the window");
    }
  }
}

TEST_F(PrintDialogTest, DoneInThePreviewEndsTheJob) {
  TFakeWindows windows;
  windows.Extra = 2 * 200;
  TPrintDlg dlg;
  Prepare(dlg);
  int waits = 0;
  AppTestSeams().AnswerPreviewWait = [&](TPreviewDlg&) {
    ++waits;
    return int(pcDone);
  };
  dlg.PreviewButtonClick();
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(Commands.Print.Job.PrintPageNo, 1);
}

// A job into a PDF file writes through the private file mkstemp made and
// never opens its name again: a link put at that name in the shared
// temporary folder while the job runs is not written through, and the job's
// PDF still reaches the chosen file whole. Both outputs: the dialog's
// printer and the batch run's PDF writer.
TEST_F(PrintDialogTest, APdfJobWritesThroughItsPrivateFileNotItsName) {
  using TOpener = std::unique_ptr<TQtPrintDevice> (*)(const TPrinterChoice&, const std::string&);
  const struct {
    const char* what;
    TOpener open;
  } openers[] = {{"dialog", &OpenPrintOutput}, {"batch", &OpenPdfFileOutput}};
  // Each pass's folder is made under the caller's TMPDIR and TMPDIR is put
  // back when the pass ends (also on a failed assertion), so that the next
  // pass never makes its folder under one that was already deleted.
  struct TRestoreTmpdir {
    QByteArray saved = qgetenv("TMPDIR");
    ~TRestoreTmpdir() {
      if (saved.isNull()) qunsetenv("TMPDIR");
      else qputenv("TMPDIR", saved);
    }
  };
  for (const auto& o : openers) {
    SCOPED_TRACE(o.what);
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    TRestoreTmpdir restore;
    qputenv("TMPDIR", shared.path().toLocal8Bit());
    TPrinterChoice choice;
    choice.Printer = PdfPrinterName;
    const QString out = dir.filePath(QStringLiteral("%1.pdf").arg(o.what));
    std::unique_ptr<TQtPrintDevice> device = o.open(choice, out.toStdString());
    ASSERT_TRUE(device);
    // The private file may have no name at all (O_TMPFILE); one that has a
    // name is the owner's only, and someone else puts a link at it.
    const QStringList temps = QDir(shared.path()).entryList({"kovprint-*.pdf"}, QDir::Files | QDir::System);
    ASSERT_LE(temps.size(), 1);
    const QString canary = shared.filePath("canary.txt");
    {
      QFile c(canary);
      ASSERT_TRUE(c.open(QIODevice::WriteOnly));
      c.write("CANARY");
    }
    if (temps.size() == 1) {
      const QString temp = shared.filePath(temps.front());
      struct stat st{};
      ASSERT_EQ(::stat(QFile::encodeName(temp).constData(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      ASSERT_TRUE(QFile::remove(temp));
      ASSERT_TRUE(QFile::link(canary, temp));
    }
    EXPECT_TRUE(RunPrintJob(*device, "title", 1, [](TQtPrintDevice&) { TFakeWindows::DrawLine("PRIVATE-MARK"); }));
    device.reset();
    QFile c(canary);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), QByteArray("CANARY"));
    QFile pdfFile(out);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdfFile.readAll().right(32).contains("%%EOF"));
  }
}

TEST(PrintProgressDlg, AnyKeyOrAbortStopsTheJob) {
  TPrintProgressDlg progress;
  progress.show();
  EXPECT_FALSE(progress.Aborted());
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(&progress, &key);
  EXPECT_TRUE(progress.Aborted());
  EXPECT_FALSE(progress.Aborted()) << "asked once, answered once";
  progress.OKBtn()->click();
  EXPECT_TRUE(progress.Aborted());
}

TEST(PrintProgressDlg, ShowsInTheMiddleOfTheScreenWithTheBusyCursorWhileShown) {
  QWidget printDialog;
  printDialog.setGeometry(0, 0, 240, 160);
  printDialog.show();
  TPrintProgressDlg progress(&printDialog);
  progress.ShowForJob();
  const QPoint screenMiddle = printDialog.screen()->availableGeometry().center();
  EXPECT_LE((progress.frameGeometry().center() - screenMiddle).manhattanLength(), 2)
      << "not over the dialog that started the job";
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  progress.hide();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(PreviewDlg, LandscapePagesHaveNoZoom) {
  TPreviewDlg p;
  p.SetSize(1754, 1240);
  EXPECT_TRUE(p.ZoomBtn()->isHidden());
  p.SetSize(1240, 1754);
  EXPECT_FALSE(p.ZoomBtn()->isHidden());
}

TEST(PreviewDlg, LandscapeButtonsStandInARowAboveThePage) {
  TPreviewDlg p;
  p.SetSize(1754, 1240);
  p.show();
  QApplication::processEvents();
  const QRect page = p.findChild<QWidget*>("ScrollBox")->geometry();
  const QRect next = p.findChild<QWidget*>("NextBtn")->geometry();
  const QRect back = p.findChild<QWidget*>("BackBtn")->geometry();
  const QRect cancel = p.findChild<QWidget*>("CancelBtn")->geometry();
  EXPECT_LE(next.bottom(), page.top()) << "Next above the page";
  EXPECT_LE(cancel.bottom(), page.top()) << "Cancel above the page";
  EXPECT_LT(next.right(), cancel.left()) << "Next at the left, Cancel at the right";
  EXPECT_EQ(back.left(), next.left()) << "Back below Next";
  EXPECT_GT(back.top(), next.bottom());
  // A portrait page puts them back in a column at the right of the page.
  p.SetSize(1240, 1754);
  QApplication::processEvents();
  const QRect portraitPage = p.findChild<QWidget*>("ScrollBox")->geometry();
  const QRect portraitNext = p.findChild<QWidget*>("NextBtn")->geometry();
  EXPECT_GT(portraitNext.left(), portraitPage.right());
  EXPECT_GT(p.findChild<QWidget*>("BackBtn")->geometry().top(), portraitNext.bottom());
}

TEST(PreviewDlg, ZoomFillsTheWidthAndKeysAnswer) {
  TPreviewDlg p;
  p.resize(800, 600);
  p.SetSize(1240, 1754);
  p.resize(800, 600);
  p.show();
  QImage page(1240, 1754, QImage::Format_RGB32);
  page.fill(Qt::white);
  p.Draw(page);
  const QSize fitted = p.PageImage()->size();
  EXPECT_LE(fitted.height(), 600) << "the whole page is seen";
  p.ZoomBtnClick();
  EXPECT_TRUE(p.Zoomed());
  EXPECT_EQ(p.ZoomBtn()->text(), "Zoom Out");
  const QSize zoomed = p.PageImage()->size();
  EXPECT_GT(zoomed.width(), fitted.width());
  EXPECT_EQ(zoomed.height(), zoomed.width() * 1754 / 1240) << "the page keeps its shape";
  // Enter is Next while there is a next page, Done on the last; Escape is Done.
  for (bool last : {false, true}) {
    TPreviewDlg q;
    if (last) q.SetLastPage();
    EXPECT_EQ(q.CancelBtn()->text(), last ? "Done" : "Cancel");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&q, &enter);
    EXPECT_EQ(q.Answer(), last ? int(pcDone) : int(pcNext));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&q, &escape);
    EXPECT_EQ(q.Answer(), int(pcDone));
  }
}

// The preview is a window without a border or caption that covers the
// whole screen, whatever panels the window manager keeps.
TEST(PreviewDlg, CoversTheWholeScreenWithoutABorder) {
  TPreviewDlg p;
  p.SetSize(1240, 1754);
  QRect shown;
  Qt::WindowFlags flags;
  Qt::WindowStates state;
  AppTestSeams().AnswerPreviewWait = [&](TPreviewDlg& d) {
    shown = d.frameGeometry();
    flags = d.windowFlags();
    state = d.windowState();
    return int(pcDone);
  };
  QImage page(1240, 1754, QImage::Format_RGB32);
  page.fill(Qt::white);
  p.WaitEvent(page, 1);
  AppTestSeams().AnswerPreviewWait = nullptr;
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(state.testFlag(Qt::WindowFullScreen));
  EXPECT_EQ(shown, p.screen()->geometry());
}

// F1 in the print dialog, wherever its focus is, and in the preview opens
// the help topic of printing.
TEST(PrintDialogHelp, F1InTheDialogAndThePreviewOpensThePrintTopic) {
  std::vector<int> opened;
  const THelpHandler before = SetApplicationHelpHandler([&opened](int topic) { opened.push_back(topic); });
  {
    TPrintDlg dlg;
    TPreviewDlg preview;
    dlg.FormActivate();
    for (QWidget* w : std::initializer_list<QWidget*>{&dlg, dlg.PageRangeEdit(), dlg.Box(pkReport), &preview}) {
      QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
      QApplication::sendEvent(w, &f1);
    }
    EXPECT_EQ(preview.Answer(), int(pcNone)) << "F1 is no answer to the wait";
  }
  SetApplicationHelpHandler(before);
  EXPECT_EQ(opened, (std::vector<int>{18, 18, 18, 18}));
}

// File > Print on the running program: the dialog opens over the frame and
// prints the equations window into a PDF file.
class FilePrintTest : public kovtest::FrameTest {};

TEST_F(FilePrintTest, FilePrintOpensTheDialogAndPrints) {
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
  QTemporaryDir dir;
  const QString pdf = dir.filePath("frame.pdf");
  AppTestSeams().ChoosePdfFile = [pdf](QWidget*) { return pdf; };
  SetWindowPrinter(pkEquations, [](int) { TFakeWindows::DrawLine("FRAME-EQUATIONS"); });
  Type("x = 3");
  bool preselected = false;
  kovtest::WhenShown<TPrintDlg>([&](TPrintDlg* d) {
    preselected = d->Box(pkEquations)->isChecked();
    const auto found = d->PrinterListBox()->findItems(PdfPrinterName, Qt::MatchExactly);
    if (!found.isEmpty()) d->PrinterListBox()->setCurrentItem(found[0]);
    d->OKBtnClick();
  });
  Trigger("Print1");
  SetWindowPrinter(pkEquations, nullptr);
  EXPECT_TRUE(preselected) << "the equations window is shown";
  EXPECT_TRUE(PdfText(pdf).contains("FRAME-EQUATIONS"));
}

// After a failed Solve the Solution window holds the last iteration's
// values; File > Print prints those values, not what the check compile the
// command starts with leaves (y solves y^3 + y = -498: -7.884, by bisection).
TEST_F(FilePrintTest, ThePrintOfLastIterationValuesShowsTheValuesOfTheWindow) {
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
  QTemporaryDir dir;
  const QString pdf = dir.filePath("iterations.pdf");
  AppTestSeams().ChoosePdfFile = [pdf](QWidget*) { return pdf; };
  Type("x = 2\ny^3 + y = x - 500\nz = ln(y)\n");
  Trigger("Solve1");
  ASSERT_FALSE(Workspace.SolutionAvailable);
  ASSERT_TRUE(Workspace.IterationValuesAvailable);
  Trigger("Solution1");
  kovtest::FlushEvents();
  kovtest::WhenShown<TPrintDlg>([&](TPrintDlg* d) {
    d->Box(pkSolution)->setChecked(true);
    const auto found = d->PrinterListBox()->findItems(PdfPrinterName, Qt::MatchExactly);
    if (!found.isEmpty()) d->PrinterListBox()->setCurrentItem(found[0]);
    d->OKBtnClick();
  });
  Trigger("Print1");
  const QString text = PdfText(pdf).simplified();
  EXPECT_TRUE(text.contains("y = -7.884")) << text.toStdString();
  EXPECT_FALSE(text.contains("-9999")) << text.toStdString();
  // The values stay those of the last iteration for the window too.
  EXPECT_TRUE(Workspace.IterationValuesAvailable);
}

// The Report window's fields show the values of the solve that was last
// shown in it; a print of the report shows those of the last solve, also
// when the window was not activated since (2 x 272.3 = 544.6, then
// 2 x 578 = 1156).
TEST_F(FilePrintTest, TheReportPrintsTheValuesOfTheLastSolve) {
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
  QTemporaryDir dir;
  const QString pdf = dir.filePath("report.pdf");
  AppTestSeams().ChoosePdfFile = [pdf](QWidget*) { return pdf; };
  Type("T_2 = 2 * 272.3");
  Trigger("Solve1");
  Trigger("ReportWindow1");
  auto* report = dynamic_cast<TReportForm*>(WindowInSlot(wsReport));
  ASSERT_NE(report, nullptr);
  ASSERT_NE(Workspace.MainProblem, nullptr);
  ASSERT_EQ(Workspace.MainProblem->Var(1)->Name, "T_2");
  report->ReportEdit()->InsertValueField(rfNameValue, 1, false);
  ASSERT_NE(report->ReportEdit()->ExportText().find("544.6"), std::string::npos)
      << report->ReportEdit()->ExportText();
  Trigger("Equations1");
  kovtest::FlushEvents();
  Type("T_2 = 2 * 578");
  Trigger("Solve1");
  kovtest::FlushEvents();
  kovtest::WhenShown<TPrintDlg>([&](TPrintDlg* d) {
    for (int kind : PrintOrder())
      if (QCheckBox* b = d->Box(kind)) b->setCheckState(kind == pkReport ? Qt::Checked : Qt::Unchecked);
    const auto found = d->PrinterListBox()->findItems(PdfPrinterName, Qt::MatchExactly);
    if (!found.isEmpty()) d->PrinterListBox()->setCurrentItem(found[0]);
    d->OKBtnClick();
  });
  Trigger("Print1");
  const QString text = PdfText(pdf).simplified();
  EXPECT_TRUE(text.contains("1156")) << text.toStdString();
  EXPECT_FALSE(text.contains("544.6")) << text.toStdString();
}

// A macro's PRINT RES prints the residuals of the solution although their
// window was never opened.
TEST_F(FilePrintTest, MacroPrintsTheResidualsOfAWindowNeverOpened) {
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
  InstallMacroHooks();
  kovtest::TTempFolder dir("frame_print_residuals");
  Type("y = x + 1\nx = 3");
  ASSERT_EQ(WindowInSlot(wsResiduals), nullptr);
  RunMacroLines({"SOLVE", "PRINTSETUP PRINTER='PDF file ON res.pdf'", "PRINT RES"}, "test.emf", dir.Dir());
  kovtest::FlushEvents();
  Commands.Print.Printer = TPrinterChoice{};
  const QString text = PdfText(QString::fromStdString(dir.Dir() + "res.pdf")).simplified();
  EXPECT_TRUE(text.contains("There are a total of 2 equations")) << text.toStdString();
  EXPECT_TRUE(text.contains("y=x+1")) << text.toStdString();
}

}  // namespace

namespace {

TEST_F(PrintDialogTest, ThreeStateBoxesToggleOneMemberOrOpenTheList) {
  // One lookup table: a click toggles its flag. Two plots: a click opens
  // the list, whose OK sets the box to what was chosen.
  SetPrintKindSource(pkLookup, [] {
    TPrintKindInfo i;
    i.Exists = true;
    i.Members = {"Lookup 1"};
    return i;
  });
  SetPrintKindSource(pkPlots, [] {
    TPrintKindInfo i;
    i.Exists = true;
    i.Members = {"Pressure", "Plot 2"};
    return i;
  });
  TPrintDlg dlg;
  dlg.FormActivate();
  QCheckBox* lookup = dlg.Box(pkLookup);
  QCheckBox* plots = dlg.Box(pkPlots);
  ASSERT_TRUE(lookup->isEnabled());
  EXPECT_EQ(lookup->checkState(), Qt::Unchecked) << "the table window is not shown";
  lookup->click();
  EXPECT_EQ(lookup->checkState(), Qt::Checked);
  EXPECT_EQ(Commands.Print.Flags.Members[pkLookup], (std::vector<bool>{true}));
  lookup->click();
  EXPECT_EQ(lookup->checkState(), Qt::Unchecked);

  EXPECT_EQ(plots->checkState(), Qt::PartiallyChecked) << "after a reset the plot shown is chosen";
  std::vector<std::string> listed;
  kovtest::WhenShown<TPrintSelectDlg>([&](TPrintSelectDlg* list) {
    for (int i = 0; i < list->ListBox()->count(); ++i) listed.push_back(list->ListBox()->item(i)->text().toStdString());
    list->AllButton()->click();
    list->OKBtn()->click();
  });
  plots->click();
  EXPECT_EQ(listed, (std::vector<std::string>{"Pressure", "Plot 2"}));
  EXPECT_EQ(plots->checkState(), Qt::Checked);
  EXPECT_EQ(Commands.Print.Flags.Members[pkPlots], (std::vector<bool>{true, true}));
  SetPrintKindSource(pkLookup, nullptr);
  SetPrintKindSource(pkPlots, nullptr);
}

}  // namespace
