// The program's own help window: the manual opens at its places without a
// web browser on the desktop.
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWindow>
#include <QPointer>
#include <QPushButton>

#include <fstream>
#include <string>

#include "FrameTest.h"
#include "TestTempFolder.h"
#include "app/BatchSolve.h"
#include "app/ui/HelpWindow.h"
#include "app/ui/WindowCommands.h"
#include "core/ui/DialogForm.h"

namespace {

// The text browser finds its places by named anchors; the manual names them
// by id attributes.
TEST(HelpWindow, EveryIdOfThePagesBecomesANamedAnchor) {
  struct TCase {
    const char* html;
    const char* shown;
  } cases[] = {
      {R"(<td id="m385">385</td>)", R"(<td><a name="m385"></a>385</td>)"},
      {R"(<a id="topic41"></a>)", R"(<a name="topic41"></a>)"},
      {R"(<p class="x" id="lookupcsv">A)", R"(<p class="x"><a name="lookupcsv"></a>A)"},
      {R"(<td id="ABS"><a id="topic2"></a><code>ABS</code>)",
       R"(<td><a name="ABS"></a><a name="topic2"></a><code>ABS</code>)"},
      {"<p>no place <a href=\"x.htm#id\">here</a></p>", "<p>no place <a href=\"x.htm#id\">here</a></p>"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(kov::HelpHtmlWithAnchorNames(QString::fromUtf8(c.html)).toStdString(), c.shown) << c.html;
}

class HelpWindowTest : public kovtest::FrameTest {};

// F1 on a message opens the page of messages at that message, in the
// program's window, with the desktop offering no browser at all.
TEST_F(HelpWindowTest, APlaceOfAPageOpensInTheProgramsOwnWindow) {
  qputenv("BROWSER", "/nonexistent");
  const std::string page = kov::FindDataFolder("") + "help/messages.htm";
  ASSERT_TRUE(kov::OpenHelpPage(page + "#m385"));
  kovtest::FlushEvents();
  kov::THelpWindow* w = kov::THelpWindow::Instance();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Browser()->source().toLocalFile().toStdString(), page);
  // Message 385 lies far down the page: the view has scrolled to it.
  EXPECT_GT(w->Browser()->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(w->Browser()->toPlainText().contains(QStringLiteral("Optimization is not possible")));
  // A second topic reuses the window.
  ASSERT_TRUE(kov::OpenHelpPage(kov::FindDataFolder("") + "help/index.htm"));
  EXPECT_EQ(kov::THelpWindow::Instance(), w);
  EXPECT_EQ(w->Browser()->verticalScrollBar()->value(), 0);
  w->close();
}

// The caption names the page's topic once: the manual's name that ends every
// page title is not repeated.
TEST(HelpWindow, TheCaptionNamesThePagesTopicOnce) {
  struct TCase {
    const char* title;
    const char* file;
    const char* caption;
  } cases[] = {
      {"KOV help - KOV help", "/h/index.htm", "Help"},
      {"Messages by number - KOV help", "/h/messages.htm", "Help for Messages by number"},
      {"The equations language - KOV HELP", "/h/language.htm", "Help for The equations language"},
      {"", "/h/page.htm", "Help"},
      {"Pipe flow library", "/lib/PIPES.htm", "Help for Pipe flow library"},
      {"What is new", "/prog/NewFeatures.htm", "KOV New Features List"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(kov::HelpWindowCaption(QString::fromUtf8(c.title), QString::fromUtf8(c.file)).toStdString(),
              c.caption)
        << c.title;
}

// One window shows one page after another: its caption is that of the page
// shown, never the one before (the list of new features, then a library's
// page, then the list again).
TEST_F(HelpWindowTest, TheCaptionFollowsThePageShownInTheSameWindow) {
  kovtest::TTempFolder tmp("help_captions");
  std::ofstream(tmp / "NewFeatures.htm") << "<html><head><title>New</title></head><body><p>list</p></body></html>\n";
  std::ofstream(tmp / "PUMPS.htm") << "<html><head><title>Pumps</title></head><body><p>pumps</p></body></html>\n";
  struct TCase {
    const char* page;
    const char* caption;
  } cases[] = {
      {"NewFeatures.htm", "KOV New Features List"}, {"PUMPS.htm", "Help for Pumps"},
      {"NewFeatures.htm", "KOV New Features List"}};
  for (const TCase& c : cases) {
    kov::THelpWindow* w = kov::THelpWindow::ShowPage(tmp.Dir() + c.page);
    kovtest::FlushEvents();
    ASSERT_TRUE(w != nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), c.caption) << c.page;
  }
  delete kov::THelpWindow::Instance();
}

// The window as it opens on the contents and on a page, and Esc and Ctrl+W
// close it from its text.
TEST_F(HelpWindowTest, EscAndCtrlWCloseTheWindow) {
  const std::string folder = kov::FindDataFolder("") + "help/";
  struct TCase {
    const char* page;
    QKeyCombination key;
    bool fromButton;
    const char* caption;
  } cases[] = {
      {"index.htm", QKeyCombination(Qt::Key_Escape), false, "Help"},
      {"messages.htm#m385", QKeyCombination(Qt::CTRL, Qt::Key_W), false, "Help for Messages by number"},
      {"functions.htm", QKeyCombination(Qt::Key_Escape), true, "Help for Built-in functions"},
  };
  for (const TCase& c : cases) {
    ASSERT_TRUE(kov::OpenHelpPage(folder + c.page));
    kovtest::FlushEvents();
    QPointer<kov::THelpWindow> w = kov::THelpWindow::Instance();
    ASSERT_TRUE(w && w->isVisible()) << c.page;
    EXPECT_EQ(w->windowTitle().toStdString(), c.caption) << c.page;
    QKeyEvent press(QEvent::KeyPress, c.key.key(), c.key.keyboardModifiers());
    QApplication::sendEvent(c.fromButton ? static_cast<QWidget*>(w->findChild<QPushButton*>()) : w->Browser(),
                            &press);
    kovtest::FlushEvents();
    EXPECT_TRUE(!w || !w->isVisible()) << c.page;
  }
}

}  // namespace

namespace {

// Help asked for in a modal dialog (F1, its "?" button) belongs to that
// dialog: the window system keeps it above the dialog rather than behind the
// frame, and the user can work in it while the dialog blocks every other
// window. When the dialog closes the help stays open, the frame's now.
TEST_F(HelpWindowTest, HelpFromAModalDialogIsReachableWhileTheDialogIsOpen) {
  const std::string folder = kov::FindDataFolder("") + "help/";
  auto* dialog = new kov::TDlgForm(frame);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
  kovtest::FlushEvents();
  ASSERT_EQ(QApplication::activeModalWidget(), dialog);
  ASSERT_TRUE(kov::OpenHelpPage(folder + "functions.htm"));
  kovtest::FlushEvents();
  QPointer<kov::THelpWindow> w = kov::THelpWindow::Instance();
  ASSERT_TRUE(w && w->isVisible());
  ASSERT_NE(w->windowHandle(), nullptr);
  // A window the dialog owns is kept above it, and the dialog does not
  // block it (Qt blocks every window but the modal one's own).
  EXPECT_EQ(w->windowHandle()->transientParent(), dialog->windowHandle());

  dialog->reject();
  delete dialog;
  kovtest::FlushEvents();
  ASSERT_TRUE(w) << "the help outlives the dialog";
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowHandle()->transientParent(), frame->windowHandle()) << "kept above the frame";
  delete w.data();
}

}  // namespace
