// Find and Replace on a plain editor, the help and warnings window, the
// compiling notice, the paste-special list, the drawing helpers and the rich
// editor's drop choice, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>

#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DialogWaits.h"
#include "TestTempFolder.h"
#include "core/HelpText.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextSearch.h"
#include "core/UserInterface.h"
#include "core/Warnings.h"
#include "core/ui/AddHelpDlg.h"
#include "core/ui/CompilingDialogs.h"
#include "core/ui/Drawing.h"
#include "core/ui/FindReplace.h"
#include "core/ui/OleEdit.h"
#include "core/ui/TestSeams.h"

using namespace kov;

namespace {

// Holds the editor and search target for the find and replace tests. FindDialog() and
// ReplaceDialog() return dialogs that live on between tests, so SetUp clears the search text and
// options an earlier test left in them, and TearDown takes the target away again before it is
// destroyed.
struct TEditorFixture : public ::testing::Test {
  void SetUp() override {
    kov::Run.Reset();
    // The tests below rely on the offsets in this text: x stands at 0, 11, 21 and 23, the X of X2
    // at 6 and z at 17. Changing a character here moves the expected selections.
    editor.setPlainText("x = 1\nX2 = x + y\nz = x*x");
    target = std::make_unique<TTextEditSearchTarget>(&editor);
    FindDialog().SetTarget(target.get());
    ReplaceDialog().SetTarget(target.get());
    FindDialog().FindText.clear();
    ReplaceDialog().FindText.clear();
    FindDialog().Options = 0;
    ReplaceDialog().Options = 0;
  }
  void TearDown() override {
    // The dialogs outlive the fixture, so they must let go of the target first. Otherwise they
    // would keep a pointer to an object that goes with this test.
    FindDialog().SetTarget(nullptr);
    ReplaceDialog().SetTarget(nullptr);
    FindDialog().hide();
    ReplaceDialog().hide();
  }
  std::string Selected() const { return editor.textCursor().selectedText().toStdString(); }
  int SelStart() const { return editor.textCursor().selectionStart(); }

  QPlainTextEdit editor;
  // Declared after the editor it works on, so it is destroyed before the editor.
  std::unique_ptr<TTextEditSearchTarget> target;
};

}  // namespace

TEST_F(TEditorFixture, FindNextTwiceFindsTwoSuccessiveOccurrences) {
  TFindDialog& f = FindDialog();
  f.show();
  // The button reads Cancel until a search has made a hit, then Done.
  EXPECT_EQ(f.Cancel->text(), "Cancel");
  f.FindWhat->setText("x");
  f.MatchCase->setChecked(true);
  f.FindNextClick();
  EXPECT_EQ(SelStart(), 0);
  EXPECT_EQ(Selected(), "x");
  EXPECT_EQ(f.Cancel->text(), "Done");
  f.FindNextClick();
  EXPECT_EQ(SelStart(), 11) << "the x of 'x + y'; X2 is not matched with match case";
  EXPECT_EQ(ReplaceDialog().FindText, "x") << "both dialogs hold the same find text";
}

// After the hit on z at 17, a search going on from there would reach the x at 21. Choosing the top
// makes it find the x at 0 instead.
TEST_F(TEditorFixture, TopOfFileRestartsTheSearch) {
  TFindDialog& f = FindDialog();
  f.show();
  f.FindWhat->setText("z");
  f.FindNextClick();
  EXPECT_EQ(Selected(), "z");
  f.FindWhat->setText("x");
  f.TopRB->setChecked(true);
  // setChecked emits no clicked signal, so the handler of a user's click is called by hand.
  f.TopRBClick();
  f.FindNextClick();
  EXPECT_EQ(SelStart(), 0) << "from the top again, not after z";
}

TEST_F(TEditorFixture, WholeWordAndNotFound) {
  TFindDialog& f = FindDialog();
  f.show();
  f.FindWhat->setText("X");
  f.WholeWord->setChecked(true);
  f.FindNextClick();
  EXPECT_EQ(SelStart(), 0) << "x at the very start is a whole word (case ignored)";
  f.FindNextClick();
  EXPECT_EQ(SelStart(), 11) << "X2 is passed over";
  f.FindWhat->setText("nothing");
  f.FindNextClick();
  // The last hit covered 11 to 12. The failed search leaves the caret at its end, which is why the
  // start reads 12 and no longer 11.
  EXPECT_EQ(SelStart(), 12) << "not found: the selection stays (moved past the last hit)";
}

// Each ReplaceClick changes the selected hit and then searches on. The replacement is as long as
// the text it replaces, so the later hits keep their offsets: 0, then 11, then 21.
TEST_F(TEditorFixture, ReplaceReplacesTheHitAndSelectsTheNext) {
  TReplaceDialog& r = ReplaceDialog();
  r.show();
  r.FindWhat->setText("x");
  r.ReplaceWith->setText("w");
  r.MatchCase->setChecked(true);
  r.WholeWord->setChecked(true);
  r.FindNextClick();
  EXPECT_EQ(SelStart(), 0);
  r.ReplaceClick();
  EXPECT_EQ(editor.toPlainText().toStdString(), "w = 1\nX2 = x + y\nz = x*x");
  EXPECT_EQ(SelStart(), 11) << "the next x is selected, none skipped";
  r.ReplaceClick();
  EXPECT_EQ(editor.toPlainText().toStdString(), "w = 1\nX2 = w + y\nz = x*x");
  EXPECT_EQ(SelStart(), 21);
}

// The replacement contains the text searched for, so the search must go on behind what it has just
// put in, or it would never end. The five hits are the ones at 0, 6, 11, 21 and 23 of the text
// before the change.
TEST_F(TEditorFixture, ReplaceAllReplacesToTheEnd) {
  TReplaceDialog& r = ReplaceDialog();
  r.show();
  r.FindWhat->setText("x");
  r.ReplaceWith->setText("xx");
  r.TopRB->setChecked(true);
  r.ReplaceAllClick();
  EXPECT_EQ(r.ReplaceAllFlag, 1);
  EXPECT_EQ(r.LastReplaceCount, 5) << "case ignored: X2 too";
  EXPECT_EQ(editor.toPlainText().toStdString(), "xx = 1\nxx2 = xx + y\nz = xx*xx");
  editor.undo();
  EXPECT_EQ(editor.toPlainText().toStdString(), "x = 1\nX2 = x + y\nz = x*x") << "one undo step";
}

TEST_F(TEditorFixture, TheTargetWorksOnARichEditorToo) {
  QTextEdit rich;
  rich.setPlainText("alpha beta\nalpha");
  TTextEditSearchTarget t(&rich);
  EXPECT_TRUE(t.Find("alpha", SearchWholeWord));
  EXPECT_EQ(t.SelStart(), 0);
  // Moves the start past the first letter of the hit at 0. The next whole "alpha" then begins at
  // 11, after the ten characters of the first line and its line break.
  t.SetSelection(1, 0);
  EXPECT_TRUE(t.Find("alpha", 0));
  EXPECT_EQ(t.SelStart(), 11);
  // Options of 0 ask for neither case nor whole words, so the selected "alpha" counts as a match
  // for "ALPHA" and is replaced. The result is the number of replacements.
  EXPECT_EQ(t.Replace("ALPHA", "gamma", 0, true), 1) << "the selection matches without regard to case";
  EXPECT_EQ(rich.toPlainText().toStdString(), "alpha beta\ngamma");
}

namespace {
// Puts a recorder in place of the outside help viewer, so that a test sees which file and topic
// would be opened and no program starts. A viewedTopic of -1 or an empty viewedFile means that the
// viewer was not called.
class HelpDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::Run.Reset();
    // Pending warnings are kept for the whole program. Any left by an earlier test would turn up
    // in the warnings window here.
    ClearWarningsAfter(0);
    Settings.Preferences.DisplayWarningsPref = 1;
    saved_ = TestSeams().OutsideHelpViewer;
    TestSeams().OutsideHelpViewer = [this](const std::string& f, int t) {
      viewedFile = f;
      viewedTopic = t;
    };
  }
  // The recorder captures this fixture, so it must not stay installed once the fixture is gone.
  void TearDown() override { TestSeams().OutsideHelpViewer = saved_; }
  std::string viewedFile;
  int viewedTopic = -1;
  std::function<void(const std::string&, int)> saved_;
};
}  // namespace

TEST_F(HelpDlgTest, AnItemOfAHelpTextFile) {
  kovtest::TTempFolder tmp("helpdlg");
  std::ofstream(tmp / "lib.txt") << "{$PUMP A pump.\nIt pumps.\n}\n";
  TAddHelpDlg dlg;
  // This is the text of the window before SetupWindow has run.
  EXPECT_EQ(dlg.HelpMemo->toPlainText(), "Help is not available for this subject.");
  dlg.HelpFile = tmp.Dir() + "lib.txt";
  dlg.HelpItem = "PUMP";
  // With MarkedText at 1 the file is searched for the entry that opens with {$ and the item's name
  // and ends at }. With 0, as in the next test, the file is shown from its start.
  dlg.MarkedText = 1;
  dlg.SetupWindow();
  EXPECT_EQ(dlg.ShownOutside, 0);
  EXPECT_EQ(dlg.windowTitle(), "Help for PUMP");
  // The line break inside the entry comes out as two spaces, so the entry's lines run on as one
  // paragraph.
  EXPECT_TRUE(dlg.HelpMemo->toPlainText().startsWith("A pump.  It pumps."));
  // HelpFile and MarkedText keep their values, so the same file is searched again, now for an
  // entry it does not hold.
  dlg.HelpItem = "VALVE";
  dlg.SetupWindow();
  EXPECT_EQ(dlg.HelpMemo->toPlainText(), "Help has not been provided for VALVE.");
  EXPECT_FALSE(dlg.CopyB->isEnabled()) << "nothing selected";
  dlg.HelpMemo->selectAll();
  EXPECT_TRUE(dlg.CopyB->isEnabled());
}

// A help file shown whole (a library's, in its own folder) moves no folder:
// the files the document names are still read from where they were, and a
// library's routine that leaves the folder alone runs where it was started.
TEST_F(HelpDlgTest, AWholeHelpFileInAnotherFolderLeavesTheCurrentFolder) {
  kovtest::TTempFolder tmp("helpfolder");
  std::filesystem::create_directories(tmp / "work");
  std::filesystem::create_directories(tmp / "sub2");
  std::ofstream(tmp / "sub2" / "mylib.hlp") << "MYF doubles its argument.\n";
  const std::filesystem::path start = std::filesystem::current_path();
  // The current folder is made a different one from the help file's, so that a move into the
  // file's folder would show.
  std::filesystem::current_path(tmp / "work");
  TAddHelpDlg dlg;
  dlg.HelpFile = tmp.Dir() + "sub2/mylib.hlp";
  dlg.HelpItem = "MYF";
  dlg.MarkedText = 0;
  dlg.SetupWindow();
  // The folder is noted before the old one is put back. The process must not stay in the temporary
  // folder, which the other tests do not share.
  const std::filesystem::path after = std::filesystem::current_path();
  std::filesystem::current_path(start);
  EXPECT_TRUE(dlg.HelpMemo->toPlainText().startsWith("MYF doubles its argument."));
  EXPECT_EQ(after, tmp / "work");
}

TEST_F(HelpDlgTest, CompiledHelpGoesOutsideWithItsTopic) {
  TAddHelpDlg dlg;
  // The number behind the @ is the topic. It is cut off the name before the viewer gets the file,
  // so the viewer receives "/lib/pumps.chm" and 12.
  dlg.HelpFile = "/lib/pumps.chm@12";
  dlg.HelpItem = "PUMP";
  dlg.SetupWindow();
  EXPECT_EQ(dlg.ShownOutside, 1);
  EXPECT_EQ(viewedFile, "/lib/pumps.chm");
  EXPECT_EQ(viewedTopic, 12);

  kovtest::TTempFolder tmp("helpctx");
  // A .CTX file stands beside the help file under the same base name and gives a topic number
  // before each item. HelpItem is still PUMP here, so the line yields 31.
  std::ofstream(tmp / "pumps.CTX") << "31 PUMP\n";
  dlg.HelpFile = tmp.Dir() + "pumps.chm@intro";
  dlg.SetupWindow();
  EXPECT_EQ(viewedTopic, 31) << "a topic that is not a number counts as none: the .CTX file gives it";
  dlg.HelpFile = tmp.Dir() + "pumps.chm";
  dlg.SetupWindow();
  EXPECT_EQ(viewedTopic, 31) << "without a topic the .CTX file gives it";
}

TEST_F(HelpDlgTest, AListingSelectsTheSearchText) {
  kovtest::TTempFolder tmp("helplist");
  std::ofstream(tmp / "a.txt") << "line one\nline two\nfind me here\n";
  TAddHelpDlg dlg;
  dlg.HelpFile = tmp.Dir() + "a.txt";
  dlg.HelpItem = "a.txt";
  // ListingMode changes the caption from "Help for" to "Listing of" and shows the file as it is.
  // SearchText is then looked up in the shown text and left selected.
  dlg.ListingMode = 1;
  dlg.SearchText = "find me";
  dlg.SetupWindow();
  EXPECT_EQ(dlg.windowTitle(), "Listing of a.txt");
  EXPECT_EQ(dlg.HelpMemo->textCursor().selectedText(), "find me");
}

// A listed file is named in the caption as the file system writes it: a
// folder or file name with accents or a sign beyond the program's own text
// reads as written, not as the bytes of its letters.
TEST_F(HelpDlgTest, AListingNamesAnAccentedFileAsWritten) {
  kovtest::TTempFolder tmp("helplist");
  // The literal is split before the b because a hex escape takes in every hex digit that follows,
  // and b is one. The last sign takes four bytes in UTF-8 and two units in a QString, so a
  // conversion byte by byte would show.
  const std::string name = "l\xC3\xA4" "b \xF0\x9F\x99\x82.lib";  // läb 🙂.lib
  std::ofstream(tmp / name) << "FUNCTION f(x)\n  f := x\nEND\n";
  TAddHelpDlg dlg;
  dlg.HelpFile = tmp.Dir() + name;
  dlg.HelpItem = tmp.Dir() + name;
  dlg.ListingMode = 1;
  dlg.SetupWindow();
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Listing of ") + QString::fromUtf8((tmp.Dir() + name).c_str()));
  EXPECT_TRUE(dlg.HelpMemo->toPlainText().startsWith(QStringLiteral("FUNCTION f(x)")));
}

// What the window says about a help file names it as the file system does:
// "Pümpe" is not shown as the bytes of its UTF-8 ("PÃ¼mpe").
TEST_F(HelpDlgTest, WhatIsSaidAboutAHelpFileNamesItAsWritten) {
  kovtest::TTempFolder tmp("helpnames");
  // Just the .htm file is written. The .txt file of the first case does not exist, and that is
  // what brings up its message with error 2.
  std::ofstream(tmp / "P\xC3\xBCmpe.htm") << "<html><body>Pumps</body></html>\n";
  const auto savedViewer = HtmlHelpViewer();
  // With no HTML viewer set, the window has to tell about the page itself, and so its text can be
  // checked.
  HtmlHelpViewer() = nullptr;
  struct Case {
    std::string file;
    QString said;
  } const cases[] = {
      {tmp.Dir() + "P\xC3\xBCmpe.txt", QString::fromUtf8(("Help information is not available for PUMP in file " +
                                                         tmp.Dir() + "P\xC3\xBCmpe.txt.  (Error 2)").c_str())},
      {tmp.Dir() + "P\xC3\xBCmpe.htm",
       QString::fromUtf8(("The help file " + tmp.Dir() + "P\xC3\xBCmpe.htm is an HTML page").c_str())},
  };
  for (const Case& c : cases) {
    TAddHelpDlg dlg;
    dlg.HelpFile = c.file;
    dlg.HelpItem = "PUMP";
    dlg.SetupWindow();
    // The start of the text is compared, which leaves room for whatever the window adds behind it.
    EXPECT_TRUE(dlg.HelpMemo->toPlainText().startsWith(c.said)) << dlg.HelpMemo->toPlainText().toStdString();
  }
  HtmlHelpViewer() = savedViewer;
}

TEST_F(HelpDlgTest, AHelpFileGoesToTheWindowOrToItsViewer) {
  kovtest::TTempFolder tmp("helpfile");
  std::ofstream(tmp / "pumps.txt") << "Pumps move water.\n";
  const auto cwd = std::filesystem::current_path();
  bool shownModally = false;
  QString shownTitle, shownText;
  // Arms a timer before the window opens. ShowHelpFile does not return while the modal window is
  // up, so the check and the accept that closes it must run from inside that window's event loop.
  auto watch = [&] {
    QTimer::singleShot(0, [&] {
      TAddHelpDlg& d = AddHelpDlg();
      shownModally = d.isVisible() && d.isModal();
      shownTitle = d.windowTitle();
      shownText = d.HelpMemo->toPlainText();
      d.accept();
    });
  };
  watch();
  ShowHelpFile(tmp.Dir() + "pumps.txt", "pumps");
  // Puts the current folder back to what it was before the call, so that the rest of the test and
  // later tests start from the same place.
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(shownModally) << "a text file is shown in the window";
  EXPECT_EQ(shownTitle, "Help for pumps");
  EXPECT_EQ(shownText, "Pumps move water.\n");
  EXPECT_TRUE(viewedFile.empty());

  shownModally = false;
  watch();
  ShowHelpFile("/lib/pumps.pdf", "pumps");
  EXPECT_EQ(viewedFile, "/lib/pumps.pdf") << "a document goes to its viewer";
  EXPECT_FALSE(shownModally) << "and the window is not shown";
  // No modal loop ran for the PDF, so the timer is still waiting. It refers to local variables of
  // this test and must fire before they go out of scope.
  QCoreApplication::processEvents();  // the watcher's timer runs out here
}

// A help file the program's window cannot show goes to the desktop's opener.
// A desktop with no viewer set up for its kind shows nothing: the user is
// told that no viewer was found, instead of nothing happening at all.
TEST(HelpOutsideViewer, AHelpFileNoViewerCanShowIsSaidToBeUnshown) {
  kovtest::TTempFolder tmp("helpopener");
  const auto seam = TestSeams().OutsideHelpViewer;
  // TestSeams() is shared by the tests, so the former viewer is kept in seam and put back at the
  // end.
  TestSeams().OutsideHelpViewer = nullptr;  // the real opener
  const std::filesystem::path bin = tmp / "bin";
  std::filesystem::create_directories(bin);
  const char* const oldPath = std::getenv("PATH");
  // The value is copied because the setenv calls below may make the pointer from getenv invalid.
  // An unset PATH counts as an empty one.
  const std::string savedPath = oldPath ? oldPath : "";
  struct TCase {
    const char* file;
    const char* opener;  // the body of the PATH's xdg-open
    std::string says;
  } cases[] = {
      {"pumps.pdf", "exit 3\n", "A PDF viewer was not found."},
      {"pumps.chm", "exit 3\n", "A viewer of compiled HTML help (.CHM) files was not found."},
      {"pumps.hlp", "exit 4\n", "A viewer of Windows help (.HLP) files was not found."},
      {"valves.pdf", "exit 0\n", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    // A WinHelp file is told by its first bytes.
    std::ofstream(tmp / c.file, std::ios::binary) << "?_\x03\x00 help";
    {
      // The inner block closes the script before it is run. Its text is then on disk, and Linux
      // refuses to execute a file that is still open for writing.
      std::ofstream script(bin / "xdg-open");
      // The shell is named by its full path and exit is built into it, so the script runs even
      // though PATH holds nothing but this one folder.
      script << "#!/bin/sh\n" << c.opener;
    }
    // A file made by ofstream has no execute permission, and without it the search along PATH
    // would not accept the script.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    ::setenv("PATH", bin.c_str(), 1);
    // Clears the message of the case before, which would otherwise end the wait below at once and
    // be taken for this one's.
    ForgetReportedMessage();
    ShowHelpFile(tmp.Dir() + c.file, "pumps");
    // The opener is not waited for: what it says comes when it ends.
    for (int i = 0; i < 1000 && LastReportedMessage().empty() &&
                    !QCoreApplication::instance()->findChildren<QProcess*>().isEmpty();
         ++i) {
      // Waits in steps of 10 ms, at most 1000 of them, so about 10 seconds. The wait ends early
      // when a message arrives or, as with exit code 0, when the application has no process object
      // left.
      QThread::msleep(10);
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      // A processEvents call from outside an event loop does not delete objects passed to
      // deleteLater. Without this line a finished process could stay among the application's
      // children and the wait would run to its limit.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(LastReportedMessage(), c.says);
  }
  TestSeams().OutsideHelpViewer = seam;
}

TEST_F(HelpDlgTest, TheWarningsCommandShowsOnlyPendingWarnings) {
  bool shown = false;
  auto watch = [&] {
    QTimer::singleShot(0, [&] {
      shown = AddHelpDlg().isVisible();
      AddHelpDlg().accept();
    });
  };
  watch();
  ShowPendingWarnings();
  // Nothing was shown, so no event loop has run the timer yet. It fires here and records that the
  // window is hidden. In the second round it fires while the window is open, so no such call is
  // needed.
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown) << "nothing pending: nothing shown";
  AddWarning("T out of range", true);
  watch();
  ShowPendingWarnings();
  EXPECT_TRUE(shown);
  EXPECT_EQ(AddHelpDlg().windowTitle(), "Warnings");
  EXPECT_EQ(AddHelpDlg().HelpMemo->toPlainText(), "T out of range\n ");
}

TEST_F(HelpDlgTest, TheWarningsWindowShowsEachWarningOnce) {
  TAddHelpDlg dlg;
  dlg.SetupForWarnings();
  EXPECT_EQ(dlg.windowTitle(), "Warnings");
  // The second, equal warning adds no line. Adding through the window also sets the program's
  // pending flag, and clearing through it resets both the text and the flag.
  dlg.AddWarning("T out of range", false);
  dlg.AddWarning("T out of range", false);
  EXPECT_EQ(dlg.HelpMemo->toPlainText(), "T out of range\n ");
  EXPECT_TRUE(Warnings.WarningsPending);
  dlg.ClearWarningsAfter(0);
  EXPECT_EQ(dlg.HelpMemo->toPlainText(), "");
  EXPECT_FALSE(Warnings.WarningsPending);
}

TEST(CompilingNotice, AKeyOtherThanShiftStopsTheCompilation) {
  kov::Run.Reset();
  Program.HideMode = false;
  TCompiling& c = Compiling();
  c.Update(12);
  EXPECT_EQ(c.LineL->text(), "12");
  EXPECT_EQ(kov::Run.ErrorCode, 0);

  // A posted key waits in the queue until Update runs the events, so each key is followed by an
  // Update before the result is looked at.
  QCoreApplication::postEvent(&c, new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier));
  c.Update(13);
  EXPECT_FALSE(kov::Run.StopRequested) << "Shift alone goes on";
  EXPECT_EQ(kov::Run.ErrorCode, 0);

  QCoreApplication::postEvent(&c, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
  c.Update(14);
  EXPECT_TRUE(kov::Run.StopRequested);
  // A stop by key gives the error code 58 together with the stop request. The Abort button below
  // ends in the same code.
  EXPECT_EQ(kov::Run.ErrorCode, 58);
  kov::Run.Reset();

  c.OKBtn->click();  // Abort
  c.Update(15);
  EXPECT_EQ(kov::Run.ErrorCode, 58);
  kov::Run.Reset();
}

// A clock the test moves by hand, so that "within 50 ms" does not depend on
// how fast the machine runs.
class TSteppedClockUI : public TUserInterface {
 public:
  // Answers any message box with 1 at once, so that a test never waits for a user.
  int ShowMessageBox(const std::string&, int, int, bool) override { return 1; }
  void AppendRunLog(const std::string&) override {}
  uint32_t TickCount() override { return Now; }
  uint32_t Now = 100000;
};

// The notice shows the line of a slow statement that came right after a
// quick one: the throttle defers that line, it does not drop it while the
// statement keeps the window alive (as the check for Esc does).
TEST(CompilingNotice, ALineThatCameSoonAfterTheLastIsShownLater) {
  kov::Run.Reset();
  Program.HideMode = false;
  TSteppedClockUI clock;
  // The notice now reads the time from this local clock. It must be taken out again before the
  // test returns, as is done at the end.
  SetUserInterface(&clock);
  TCompiling& c = Compiling();
  c.show();
  c.Update(0);
  EXPECT_EQ(c.LineL->text(), "0");
  clock.Now += 2;
  c.Update(11);  // a quick line before it: not shown yet
  EXPECT_EQ(c.LineL->text(), "0");
  // Line 11 compiles for long; the window runs now and then meanwhile.
  clock.Now += 60;
  for (int i = 0; i < 400 && c.LineL->text() != "11"; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  EXPECT_EQ(c.LineL->text(), "11");
  // A line that comes back to the one shown leaves nothing pending.
  clock.Now += 60;
  c.Update(12);
  EXPECT_EQ(c.LineL->text(), "12");
  clock.Now += 1;
  c.Update(13);
  c.Update(12);
  // Thirty steps of 5 ms, at least 150 ms in all, give a line still pending the time to appear.
  for (int i = 0; i < 30; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  EXPECT_EQ(c.LineL->text(), "12");
  c.hide();
  SetUserInterface(nullptr);
  kov::Run.Reset();
}

// The window manager may leave the keyboard with the window the compile was
// started from: a key typed there still stops the compilation, and it is not
// typed into the text being compiled.
TEST(CompilingNotice, AKeyTypedInAnotherWindowStopsTheCompilationAndIsNotTyped) {
  kov::Run.Reset();
  Program.HideMode = false;
  QPlainTextEdit editor;
  editor.show();
  editor.setFocus();
  TCompiling& c = Compiling();
  c.show();
  c.Update(1);
  // The order of the cases matters: the run state is not reset between them, so the key that stops
  // must come after Shift, which must leave the state untouched.
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* text;
    bool stops;
  } cases[] = {{Qt::Key_Shift, Qt::ShiftModifier, "", false}, {Qt::Key_Q, Qt::NoModifier, "q", true}};
  for (const Case& k : cases) {
    // The key is posted to the editor and not to the notice. Update delivers it, and the notice
    // must take it before the editor does.
    QCoreApplication::postEvent(&editor, new QKeyEvent(QEvent::KeyPress, k.key, k.mods, k.text));
    c.Update(2);
    EXPECT_EQ(kov::Run.StopRequested, k.stops) << k.text;
    EXPECT_EQ(kov::Run.ErrorCode, k.stops ? 58 : 0) << k.text;
    EXPECT_EQ(editor.toPlainText(), "") << "the key reached the editor";
  }
  c.hide();
  // Clears the stop request left by the last case. The key posted next meets a hidden notice and
  // no compilation.
  kov::Run.Reset();
  QCoreApplication::postEvent(&editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q"));
  QCoreApplication::processEvents();
  EXPECT_EQ(editor.toPlainText(), "q") << "once the notice is gone the editor has its keys again";
}

TEST(CompilingNotice, ItIsShownCentredOnTheScreen) {
  TCompiling& c = Compiling();
  // Moves the notice into a corner first, so that a centred position can come from nothing but
  // show.
  c.move(0, 0);
  c.show();
  QCoreApplication::processEvents();
  const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
  // The distance adds the horizontal and the vertical difference. A limit of 2 allows one pixel
  // each way for the halving of odd sizes.
  EXPECT_LE((c.frameGeometry().center() - screenCentre).manhattanLength(), 2);
  EXPECT_EQ(c.ShownFlag, 1);
  c.hide();
  EXPECT_EQ(c.ShownFlag, 0);
}

TEST(PasteSpecial, TheChosenLineGivesItsPosition) {
  TPasteSpecialDlg dlg;
  EXPECT_EQ(dlg.HelpContext, 396);
  dlg.Formats = {cfEnhancedMetafile, cfText, cfBitmap};
  // The dialog is never shown here, so the handler that fills the list is called directly.
  dlg.FormActivate();
  // Three formats go in and two lines come out, so a row is not an index into Formats: row 0 is
  // the text and row 1 the bitmap.
  ASSERT_EQ(dlg.ListBox1->count(), 2) << "the metafile is not offered";
  EXPECT_EQ(dlg.ListBox1->currentRow(), 0);
  EXPECT_EQ(dlg.ListBox1->item(1)->text(), "BitMap");
  dlg.ListBox1->setCurrentRow(1);
  dlg.BitBtn1Click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.SelectedFormat, 2);
}

// The clipboard's formats as Paste Special counts them: a picture offered
// in several encodings counts once, the program's own drawings (SVG) are
// enhanced metafiles, and formatted text given as HTML counts as formatted
// text only for a window that takes it so.
TEST(PasteSpecial, ClipboardFormatsCountEachKindOnce) {
  auto* data = new QMimeData;
  data->setText(QStringLiteral("abc"));
  data->setHtml(QStringLiteral("<b>abc</b>"));
  QImage red(4, 3, QImage::Format_RGB32);
  red.fill(Qt::red);
  data->setImageData(red);
  // The image data above and this PNG entry are both pictures, yet the lists below hold cfBitmap
  // once.
  data->setData(QStringLiteral("image/png"), QByteArray("png"));
  data->setData(QStringLiteral("image/svg+xml"), QByteArray("<svg/>"));
  data->setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1 abc}"));
  // The clipboard takes ownership of the data, so the test does not delete it.
  QApplication::clipboard()->setMimeData(data);
  // By default the HTML keeps its place in the list as 0, and cfRichText comes from the RTF entry
  // at the end. With true the HTML itself gives cfRichText in second place, and the RTF entry is
  // not counted again.
  EXPECT_EQ(ClipboardFormatNumbers(), (std::vector<int>{cfText, 0, cfBitmap, cfEnhancedMetafile, cfRichText}));
  EXPECT_EQ(ClipboardFormatNumbers(true), (std::vector<int>{cfText, cfRichText, cfBitmap, cfEnhancedMetafile}));
  QApplication::clipboard()->clear();
}

// A window is offered only what it takes; the format of the line chosen
// comes back, 0 on Cancel, and nothing is asked when it takes nothing.
TEST(PasteSpecial, AWindowIsOfferedWhatItTakes) {
  const std::vector<int> formats{cfText, cfBitmap, cfEnhancedMetafile};
  // This tells what the window takes. Text is turned away, so the bitmap becomes row 0 of the list
  // although it is second in formats.
  const auto pictures = [](int f) { return f == cfBitmap || f == cfEnhancedMetafile; };
  struct Case {
    bool allowMetafile;
    int row;  // -1: Cancel
    QStringList lines;
    int chosen;
  } cases[] = {
      {true, 1, {"BitMap", "Enhanced metafile"}, cfEnhancedMetafile},
      {true, 0, {"BitMap", "Enhanced metafile"}, cfBitmap},
      {false, 0, {"BitMap"}, cfBitmap},
      {true, -1, {"BitMap", "Enhanced metafile"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    QStringList lines;
    // The callback has to be set up before ChoosePasteFormat, which does not return until the
    // dialog is closed. It copies the lines out first, while the dialog is still open.
    kovtest::WhenShown<TPasteSpecialDlg>([&](TPasteSpecialDlg* d) {
      for (int i = 0; i < d->ListBox1->count(); ++i) lines << d->ListBox1->item(i)->text();
      if (c.row < 0) {
        d->BitBtn2->click();
        return;
      }
      d->ListBox1->setCurrentRow(c.row);
      d->BitBtn1->click();
    });
    // The third case shows that allowMetafile counts as well as the predicate: pictures accepts
    // the metafile, but with false it is not listed.
    EXPECT_EQ(ChoosePasteFormat(nullptr, formats, pictures, c.allowMetafile), c.chosen);
    EXPECT_EQ(lines, c.lines);
  }
  bool asked = false;
  kovtest::WhenShown<TPasteSpecialDlg>([&](TPasteSpecialDlg* d) {
    asked = true;
    d->BitBtn2->click();
  });
  EXPECT_EQ(ChoosePasteFormat(nullptr, {cfText}, pictures, true), 0);
  EXPECT_FALSE(asked);
  // No dialog came up for the last callback, so it is still waiting and refers to the local
  // variable asked. It is called off before that variable goes.
  kovtest::StopDialogWaits();
}

TEST(DrawingHelpers, LineStyleSamplesAndColours) {
  EXPECT_EQ(ColorOfIndex(2), QColor(255, 0, 0));
  // An index beyond the table gives black.
  EXPECT_EQ(ColorOfIndex(99), QColor(0, 0, 0));
  // Red has a weight of 0.299 in the grey value: 0.299 x 255 = 76.2, which becomes 76 in all three
  // channels.
  EXPECT_EQ(GrayOfColor(QColor(255, 0, 0)), QColor(76, 76, 76));

  QImage img(60, 20, QImage::Format_RGB32);
  // The image starts out red so that a pixel the sample leaves unpainted can be told from one it
  // paints white.
  img.fill(Qt::red);
  {
    // The painter ends with its block, since an image can have one active painter at a time and
    // the second sample needs its own.
    QPainter p(&img);
    DrawLineStyleSample(p, 0, QRect(0, 0, 60, 20), 0, false);
  }
  // Style 0 is the empty style: the whole rectangle is white, with neither line nor frame.
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 20; ++y) ASSERT_EQ(img.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
  {
    QPainter p(&img);
    DrawLineStyleSample(p, 1, QRect(0, 0, 60, 20), 17, false);
  }
  EXPECT_EQ(img.pixelColor(0, 5), QColor(Qt::black)) << "the frame";
  EXPECT_EQ(img.pixelColor(30, 10), QColor(Qt::black)) << "the line at the middle";
  // The line starts 5 pixels in, so the pixel at 3 lies in the gap between the frame at 0 and the
  // line.
  EXPECT_EQ(img.pixelColor(3, 10), QColor(Qt::white)) << "5 pixels inside the edge";
}

TEST(DrawingHelpers, TheTextFontFollowsItsCodes) {
  // The 2 before the last argument is the colour index, red as in ColorOfIndex(2). The last
  // argument, 3, turns on bold and italic together. At scale 1 the size stays at 12, without the
  // factor 0.98 used below.
  TTextFont f = SelectTextFont(2, 12, 1, 0, 0, 2, 3);
  EXPECT_EQ(f.Font.family(), "Liberation Serif") << "the metric-compatible face of Times New Roman";
  EXPECT_EQ(f.Font.pixelSize(), 12);
  EXPECT_TRUE(f.Font.bold());
  EXPECT_TRUE(f.Font.italic());
  EXPECT_EQ(f.Color, QColor(255, 0, 0));
  TTextFont s = SelectTextFont(1, 10, 2, 45, 2, 1, 8);
  EXPECT_TRUE(s.SymbolFace);
  EXPECT_EQ(s.Font.family(), "Liberation Serif") << "Symbol text is drawn in Unicode";
  // Scale above 1: trunc(2 x 10 x 0.98) = 19.
  EXPECT_EQ(s.Font.pixelSize(), 19);
  EXPECT_FALSE(s.Font.bold());
  EXPECT_EQ(s.Escapement, 45);
  Program.Printing = true;
  Settings.Preferences.PlotOption1 = 0;
  // The colour index asks for red again, but while printing with PlotOption1 at 0 the font comes
  // out black. Both settings are shared by the program and are set again afterwards.
  EXPECT_EQ(SelectTextFont(1, 10, 1, 0, 0, 2, 0).Color, QColor(Qt::black)) << "printed in black";
  Program.Printing = false;
  Settings.Preferences.PlotOption1 = 1;
}

TEST(RichEditor, ADropChoosesItsActionByTheKeys) {
  const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  // In the first three calls the source proposes another action than the one expected, so the
  // result must come from the keys. Without any key a drop moves, even where a copy was proposed.
  EXPECT_EQ(ChooseDropAction(Qt::ControlModifier | Qt::ShiftModifier, all, Qt::MoveAction), Qt::LinkAction);
  EXPECT_EQ(ChooseDropAction(Qt::ControlModifier, all, Qt::MoveAction), Qt::CopyAction);
  EXPECT_EQ(ChooseDropAction(Qt::NoModifier, all, Qt::CopyAction), Qt::MoveAction);
  EXPECT_EQ(ChooseDropAction(Qt::ControlModifier | Qt::ShiftModifier, Qt::CopyAction, Qt::CopyAction),
            Qt::CopyAction) << "a link the source does not allow: its own choice";
  TOLEEdit edit;
  edit.setHtml("text<img src=\"data:image/png;base64,\">");
  edit.Clear();
  EXPECT_TRUE(edit.toPlainText().isEmpty());
  EXPECT_EQ(edit.ObjectCount(), 0);
}

TEST(RichEditor, APastedPictureIsEmbeddedAndClearingReleasesIt) {
  TOLEEdit edit;
  edit.setPlainText("before after");
  QTextCursor c = edit.textCursor();
  // Position 7 is just behind "before ", so the picture goes between the two words.
  c.setPosition(7);
  edit.setTextCursor(c);
  QImage picture(6, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  auto* data = new QMimeData;
  data->setImageData(picture);
  QApplication::clipboard()->setMimeData(data);
  edit.paste();
  EXPECT_EQ(edit.ObjectCount(), 1);
  // The object stands where the caret was, as one character of the text.
  EXPECT_EQ(edit.toPlainText().length(), 13);
  EXPECT_TRUE(edit.toPlainText().startsWith("before "));
  QApplication::clipboard()->setText("plain");
  edit.paste();
  EXPECT_EQ(edit.ObjectCount(), 1) << "text goes in as text";
  EXPECT_TRUE(edit.toPlainText().contains("plain"));
  // The picture's data is held by the document under the name of the first object. Pasting text
  // afterwards leaves it there.
  EXPECT_FALSE(edit.document()->resource(QTextDocument::ImageResource, QUrl("kovobject:1")).isNull());
  edit.Clear();
  EXPECT_EQ(edit.ObjectCount(), 0);
  EXPECT_TRUE(edit.toPlainText().isEmpty());
  // Removing the character from the text is not enough: the document must drop the stored image
  // too, or it would keep the memory of every picture ever pasted.
  EXPECT_TRUE(edit.document()->resource(QTextDocument::ImageResource, QUrl("kovobject:1")).isNull())
      << "the object went with the text";
}
