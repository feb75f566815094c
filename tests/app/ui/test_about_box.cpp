// The splash window's wait: keys, the Preferences entry and the time-out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QMouseEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TestTempFolder.h"
#include "app/ui/AboutBox.h"
#include "app/ui/AppTestSeams.h"
#include "core/RunState.h"
#include "core/Settings.h"

using namespace kov;

namespace {

void PressSoon(TAboutBox& box, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTimer::singleShot(0, &box, [&box, key, mods] {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(&box, &press);
  });
}

}  // namespace

TEST(AboutBox, KeysEndTheWaitUnlessCtrlIsHeld) {
  TAboutBox::OpenPreferences = nullptr;
  for (int key : {int(Qt::Key_C), int(Qt::Key_Return), int(Qt::Key_Escape)}) {
    TAboutBox box;
    box.show();
    PressSoon(box, key);
    box.WaitEvent(10000);
    EXPECT_TRUE(box.EndedByUser()) << key;
    EXPECT_TRUE(box.ContinueButton()->isVisibleTo(&box));
  }
  TAboutBox box;
  box.show();
  PressSoon(box, Qt::Key_C, Qt::ControlModifier);
  box.WaitEvent(100);
  EXPECT_FALSE(box.EndedByUser());  // the time-out ended it
}

// The user line names the account also when the environment names no user.
TEST(AboutBox, UserLineNamesTheAccountWithoutALoginEnvironment) {
  std::string account;
  if (FILE* p = ::popen("id -un", "r")) {
    char buffer[256] = {};
    if (std::fgets(buffer, sizeof buffer, p)) account = buffer;
    ::pclose(p);
  }
  while (!account.empty() && (account.back() == '\n' || account.back() == '\r')) account.pop_back();
  ASSERT_FALSE(account.empty());
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const char* var : {"USER", "LOGNAME", "USERNAME"}) {
    const char* v = std::getenv(var);
    saved.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
    ::unsetenv(var);
  }
  TAboutBox::OpenPreferences = nullptr;
  {
    TAboutBox box;
    const QLabel* user = box.findChild<QLabel*>(QStringLiteral("MemoryStr"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->text().toStdString(), "User: " + account);
  }
  for (const auto& [var, value] : saved)
    if (value) ::setenv(var, value->c_str(), 1);
}

TEST(AboutBox, PreferencesAreOfferedOnlyWithADialogToOpen) {
  TAboutBox::OpenPreferences = nullptr;
  {
    TAboutBox box;
    EXPECT_FALSE(box.PreferencesButton()->isVisibleTo(&box));
    EXPECT_TRUE(box.VersionLabel()->text().startsWith("Professional V"));
  }
  int opened = 0;
  TAboutBox::OpenPreferences = [&opened](QWidget*) { ++opened; };
  kov::Run.DistributableMode = false;
  TAboutBox box;
  box.show();
  PressSoon(box, Qt::Key_P);
  box.WaitEvent(10000);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(box.PreferencesOpened());
  EXPECT_TRUE(box.EndedByUser());
  EXPECT_FALSE(box.isVisible());  // the splash does not come back
  TAboutBox::OpenPreferences = nullptr;
}

// The logo and the maker line open the maker's web page; elsewhere a click
// does nothing, and the wait goes on after the page opened.
TEST(AboutBox, LogoAndMakerLineOpenTheWebPage) {
  int pages = 0;
  AppTestSeams().OpenWebPage = [&pages] { ++pages; };
  TAboutBox box;
  box.show();
  auto release = [](QWidget* w) {
    const QPointF at(5, 5);
    QMouseEvent e(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  release(box.Logo());
  release(box.MakerLine());
  release(box.VersionLabel());
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(box.Logo()->cursor().shape(), Qt::UpArrowCursor);
  EXPECT_EQ(box.MakerLine()->cursor().shape(), Qt::UpArrowCursor);
  EXPECT_EQ(box.cursor().shape(), Qt::ArrowCursor);
  EXPECT_FALSE(box.EndedByUser());
  AppTestSeams().OpenWebPage = nullptr;
}

// A new user (no preferences file yet) is offered the Preferences button;
// once the file exists, Continue stands alone.
TEST(AboutBox, PreferencesButtonForANewUser) {
  kovtest::TTempFolder dir("splash");
  const std::string saved = kov::Settings.PreferencesFileName;
  kov::Settings.PreferencesFileName = (dir / "KOV.PRF").string();
  TAboutBox::OpenPreferences = [](QWidget*) {};
  kov::Run.DistributableMode = false;
  {
    TAboutBox box;
    EXPECT_TRUE(box.PreferencesButton()->isVisibleTo(&box));
  }
  std::ofstream(dir / "KOV.PRF") << "x";
  {
    TAboutBox box;
    EXPECT_FALSE(box.PreferencesButton()->isVisibleTo(&box));
  }
  kov::Settings.PreferencesFileName = saved;
  TAboutBox::OpenPreferences = nullptr;
}

// The splash stands in the middle of the screen, wherever the main window is
// when it comes up (at a first start the frame is not yet where it will be).
TEST(AboutBox, StandsInTheMiddleOfTheScreenAtStart) {
  TAboutBox::OpenPreferences = nullptr;
  QWidget frame;
  frame.setGeometry(0, 0, 300, 200);
  frame.show();
  TAboutBox box(&frame);
  box.ShowAtStart();
  QApplication::processEvents();
  const QPoint middle = box.screen()->availableGeometry().center();
  const QPoint at = box.frameGeometry().center();
  EXPECT_LE((at - middle).manhattanLength(), 2)
      << "at " << at.x() << "," << at.y() << " screen middle " << middle.x() << "," << middle.y();
  box.hide();
}
