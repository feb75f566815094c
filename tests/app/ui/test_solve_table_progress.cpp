// Solve Table from the frame's menu, as the user runs it: its progress window
// shows and is drawn at every run, and Esc stops the runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "FrameTest.h"
#include "app/SolveTable.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "platform/QtUserInterface.h"
#include "solver/SolveDriver.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/SolveTableDlg.h"
#include "tables/ui/TableWindow.h"
#include "views/ui/EquationForm.h"
#include "views/ui/ProgressDlg.h"

using namespace kov;

namespace {

// The windowed interface, with a clock that moves half a second a reading:
// every check for a user's break then looks at the keys.
// Its messages are answered at once with their defaults.
class TSteppingUI : public TQtUserInterface {
 public:
  uint32_t TickCount() override { return clock_ += 500; }
  int ShowMessageBox(const std::string& text, int kind, int helpContext, bool offerTraceback) override {
    return quiet_.ShowMessageBox(text, kind, helpContext, offerTraceback);
  }
  int AskQuestion(const std::string& text, const std::string& caption) override {
    return quiet_.AskQuestion(text, caption);
  }

 private:
  uint32_t clock_ = 1000;
  THeadlessInterface quiet_;
};

struct TRunSeen {
  bool Exists = false, Shown = false;
  int Paints = 0;
};

std::vector<TRunSeen> seen;
int escapeAtRun = 0;

// Counts the progress window's paints.
class TPaintCount : public QObject {
 public:
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Paints;
    return false;
  }
};
TPaintCount* paints = nullptr;

void NoteRun(int32_t run) {
  TProgressDlg* d = ProgressDlg();
  TRunSeen s;
  s.Exists = d != nullptr;
  s.Shown = d && d->isVisible();
  if (d && paints && !d->property("counted").toBool()) {
    d->installEventFilter(paints);
    d->setProperty("counted", true);
  }
  s.Paints = paints ? paints->Paints : 0;
  seen.push_back(s);
  if (run == escapeAtRun) {
    // The user presses Esc wherever the keyboard is.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!target && d) target = d;
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  }
}

class SolveTableProgressTest : public kovtest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    SetUserInterface(&ui_);
    InstallProgressWindow();
    seen.clear();
    escapeAtRun = 0;
    paints = &paintCount_;
    keptHook_ = SolveTableHooks().RunSolved;
    SolveTableHooks().RunSolved = &NoteRun;
  }
  void TearDown() override {
    SolveTableHooks().RunSolved = keptHook_;
    paints = nullptr;
    ProgressWindow() = TProgressWindow{};
    FrameTest::TearDown();
    Tables.Reset();
  }
  // y = 2*x over 40 runs of x = 1..40, solved through the menu and the
  // Solve Table dialog's OK.
  void SolveTableOfForty() {
    Type("y = 2*x\n");
    Trigger("CheckFormat1");
    TTableForm* f = MakeParametricTable({VarNo("x"), VarNo("y")}, 40, "Table 1");
    ASSERT_NE(f, nullptr);
    for (int r = 1; r <= 40; ++r) f->SetmyCell(0, 1, r, r, 1, 1);
    ShowTableWindow(tkParametric);
    kovtest::FlushEvents();
    QTimer::singleShot(0, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TSolveTableDlg*>(w); d && d->isVisible())
          d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    ASSERT_TRUE(kovtest::RunItem(frame, "SolveTable1"));
  }
  TSteppingUI ui_;
  TPaintCount paintCount_;
  void (*keptHook_)(int32_t) = nullptr;
};

}  // namespace

TEST_F(SolveTableProgressTest, TheProgressWindowShowsAndIsDrawnAtEveryRun) {
  SolveTableOfForty();
  ASSERT_EQ(seen.size(), 40u);
  int shown = 0;
  for (const TRunSeen& s : seen) shown += s.Shown ? 1 : 0;
  EXPECT_EQ(shown, 40) << "the progress window is on the screen during every run";
  // Drawn anew as the runs go on, not only at the end.
  EXPECT_GT(seen.back().Paints, seen.front().Paints);
  EXPECT_EQ(ProgressDlg(), nullptr) << "and gone afterwards";
}

TEST_F(SolveTableProgressTest, EscStopsTheRuns) {
  escapeAtRun = 3;
  SolveTableOfForty();
  EXPECT_GE(seen.size(), 3u);
  EXPECT_LT(seen.size(), 10u) << "the runs stop soon after Esc";
  EXPECT_EQ(kov::Run.ErrorCode, msgCancelledByUser);
  EXPECT_FALSE(kov::Run.Calculating);
}
