// The splash window's wait: keys, the Preferences entry and the time-out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "app/ui/AboutBox.h"
#include "core/RunState.h"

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
