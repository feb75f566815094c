// Solve Table from the frame's menu, as the user runs it: its progress window
// shows and is drawn at every run, and Esc stops the runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QThread>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "FrameTest.h"
#include "TestTempFolder.h"
#include "analysis/MinMax.h"
#include "macro/MacroRunner.h"
#include "macro/ui/MacroWindow.h"
#include "app/SolveTable.h"
#include "app/CommandState.h"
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
  uint32_t TickCount() override { return RealClock ? TQtUserInterface::TickCount() : clock_ += 500; }
  // The computer's clock instead, each run then taking a moment of it.
  bool RealClock = false;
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
  int32_t Number = 0;
  bool Exists = false, Shown = false;
  // The window offers Abort (a running calculation's), not Continue.
  bool Running = false;
  int Paints = 0;
};

std::vector<TRunSeen> seen;
int escapeAtRun = 0;
int runMilliseconds = 0;
// What the user does during run 3, if anything.
std::function<void()> atRunThree;

// How many progress windows the calculations opened, counted around the
// window's own call.
int windowsOpened = 0;
void (*realCreate)(bool) = nullptr;
void CountingCreate(bool show) {
  ++windowsOpened;
  realCreate(show);
}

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
  s.Number = run;
  s.Exists = d != nullptr;
  s.Shown = d && d->isVisible();
  s.Running = d && d->Abort->isVisible() && !d->Continue->isVisible();
  if (d && paints && !d->property("counted").toBool()) {
    d->installEventFilter(paints);
    d->setProperty("counted", true);
  }
  s.Paints = paints ? paints->Paints : 0;
  seen.push_back(s);
  if (runMilliseconds > 0) QThread::msleep(static_cast<unsigned long>(runMilliseconds));
  if (run == 3 && atRunThree) {
    const std::function<void()> act = std::move(atRunThree);
    atRunThree = nullptr;
    act();
  }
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
    runMilliseconds = 0;
    paints = &paintCount_;
    keptHook_ = SolveTableHooks().RunSolved;
    SolveTableHooks().RunSolved = &NoteRun;
  }
  void TearDown() override {
    SolveTableHooks().RunSolved = keptHook_;
    atRunThree = nullptr;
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
    TableOfForty();
  }
  void TableOfForty() {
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

namespace {

// What the user did before Solve Table, in the same session.
struct TBefore {
  const char* Name;
  std::function<void()> Run;
};

}  // namespace

// Before Solve Table the user ran other calculations whose progress windows
// ended in every way they can end; the table's window is still shown, drawn
// and stopped by Esc at every one.
TEST_F(SolveTableProgressTest, AfterEarlierCalculationsTheTableWindowStillShowsAndStops) {
  auto solveWith = [this](const std::string& text) {
    Type(text);
    Trigger("Solve1");
    kovtest::FlushEvents();
  };
  const std::vector<TBefore> befores = {
      {"a Solve", [&] { solveWith("y = 2*x\nz = (x - 3)^2\na + b = x\na - 2*b = 1\nx = 5\n"); }},
      {"a failed Solve", [&] { solveWith("y = 2*x\nz = (x - 3)^2\na + b = x\na - 2*b = 1\nx^2 = -1 - y^2\n"); }},
      {"a Solve stopped by Esc",
       [&] {
         // Esc once the solve shows its progress (an Esc during the compile
         // would stop the Solve before it has a window), typed into whatever
         // holds the keyboard.
         auto* poll = new QTimer;
         QObject::connect(poll, &QTimer::timeout, [poll] {
           if (!ProgressDlg()) return;
           poll->stop();
           poll->deleteLater();
           if (QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : ProgressDlg())
             QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
         });
         const QPointer<QTimer> polling = poll;
         poll->start(0);
         solveWith("y = 2*x\nz = (x - 3)^2\na + b = x\na - 2*b = 1\nx = 5\n");
         delete polling.data();
       }},
      {"a Solve whose end summary was closed by Esc",
       [&] {
         QTimer::singleShot(0, [] {
           if (TProgressDlg* d = ProgressDlg())
             QCoreApplication::postEvent(d, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
         });
         solveWith("y = 2*x\nz = (x - 3)^2\na + b = x\na - 2*b = 1\nx = 5\n");
       }},
      {"a macro's SOLVE",
       [&] {
         Type("y = 2*x\nz = (x - 3)^2\na + b = x\na - 2*b = 1\nx = 5\n");
         kovtest::TTempFolder dir{"progress"};
         RunMacroLines({"SOLVE"}, "test.emf", dir.Dir());
         kovtest::FlushEvents();
       }},
      {"a Min/Max",
       [&] {
         Type("y = 2*x\nz = (x - 3)^2\na + b = x\na - 2*b = 1\n");
         Trigger("CheckFormat1");
         TVariableRec* x = Workspace.MainProblem->Var(VarNo("x"));
         x->Lower = -10;
         x->Upper = 10;
         Workspace.MinMaxSettings.Objective = static_cast<int16_t>(VarNo("z"));
         Workspace.MinMaxSettings.VarCount = 1;
         Workspace.MinMaxSettings.Vars[1] = static_cast<int16_t>(VarNo("x"));
         RunMinMaxCommand();
         kovtest::FlushEvents();
       }},
  };
  // Each sequence three times: all runs on the test's stepping clock, Esc at
  // run 3 on it, and Esc at run 3 on the computer's clock with runs that take
  // a moment (the break check looks at the keys every 250 ms).
  realCreate = ProgressWindow().Create;
  ProgressWindow().Create = &CountingCreate;
  for (const TBefore& before : befores) {
    for (int pass : {0, 1, 2}) {
      const int esc = pass == 0 ? 0 : 3;
      SCOPED_TRACE(std::string("after ") + before.Name + (esc ? ", Esc at run 3" : "") +
                   (pass == 2 ? ", real clock" : ""));
      ui_.RealClock = false;
      runMilliseconds = 0;
      windowsOpened = 0;
      kov::Run.StopRequested = false;
      kov::Run.ErrorCode = 0;
      before.Run();
      EXPECT_EQ(windowsOpened, 1) << "the earlier calculation had its progress window";
      ui_.RealClock = pass == 2;
      runMilliseconds = pass == 2 ? 150 : 0;
      if (TProgressDlg* d = ProgressDlg()) d->WaitLimit = 0;
      kov::Run.StopRequested = false;
      kov::Run.ErrorCode = 0;
      seen.clear();
      escapeAtRun = esc;
      Type("y = 2*x\nz = (x - 3)^2\na + b = x\na - 2*b = 1\n");
      Trigger("CheckFormat1");
      TableOfForty();
      if (esc) {
        EXPECT_GE(seen.size(), 3u);
        EXPECT_LT(seen.size(), 10u) << "the runs stop soon after Esc";
        EXPECT_EQ(kov::Run.ErrorCode, msgCancelledByUser);
        for (const TRunSeen& s : seen) EXPECT_TRUE(s.Shown) << "the progress window is on the screen";
        continue;
      }
      ASSERT_EQ(seen.size(), 40u);
      int shown = 0;
      for (const TRunSeen& s : seen) shown += s.Shown ? 1 : 0;
      EXPECT_EQ(shown, 40) << "the progress window is on the screen during every run";
      EXPECT_GT(seen.back().Paints, seen.front().Paints);
      EXPECT_EQ(ProgressDlg(), nullptr);
    }
  }
}

// Solve Table chosen while the summary of a Solve still waits for Continue:
// the table has a running window of its own at every run, and Esc stops it.
TEST_F(SolveTableProgressTest, SolveTableDuringTheSummaryOfASolve) {
  for (int esc : {0, 3}) {
    SCOPED_TRACE(esc ? "Esc at run 3" : "all runs");
    seen.clear();
    escapeAtRun = esc;
    kov::Run.ErrorCode = 0;
    Type("y = 2*x\nz = (x - 3)^2\na + b = x\na - 2*b = 1\nx = 5\n");
    Trigger("CheckFormat1");
    TTableForm* f = MakeParametricTable({VarNo("x"), VarNo("y")}, 40, "Table 1");
    ASSERT_NE(f, nullptr);
    for (int r = 1; r <= 40; ++r) f->SetmyCell(0, 1, r, r, 1, 1);
    bool tried = false;
    int32_t tableError = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      TProgressDlg* d = ProgressDlg();
      if (tried || !d || !d->Continue->isVisible()) return;
      tried = true;
      // The table's input is no longer set by an equation.
      Type("y = 2*x\nz = (x - 3)^2\na + b = x\na - 2*b = 1\n");
      QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* s = qobject_cast<TSolveTableDlg*>(w); s && s->isVisible())
            s->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
      });
      QAction* a = kovtest::RefreshedItem(frame, "SolveTable1");
      ASSERT_TRUE(a && a->isEnabled());
      a->trigger();
      tableError = kov::Run.ErrorCode;
    });
    poll.start(0);
    Trigger("Solve1");
    poll.stop();
    ASSERT_TRUE(tried);
    if (esc) {
      EXPECT_GE(seen.size(), 3u);
      EXPECT_LT(seen.size(), 10u) << "the runs stop soon after Esc";
      EXPECT_EQ(tableError, msgCancelledByUser);
    } else {
      EXPECT_EQ(seen.size(), 40u);
      EXPECT_EQ(tableError, 0);
    }
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_TRUE(seen[i].Shown) << "run " << i + 1;
      EXPECT_TRUE(seen[i].Running) << "run " << i + 1 << ": the window is the table's, not the summary";
    }
    kovtest::FlushEvents();
    EXPECT_EQ(ProgressDlg(), nullptr);
  }
}

namespace {

// The user takes a moment during the runs, as the program's windows go on
// with their own work (the frame's idle refresh among it).
void PassAMoment() {
  QElapsedTimer moment;
  moment.start();
  while (moment.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The Solve Table dialog still on the screen, or nullptr.
TSolveTableDlg* ShownSolveTableDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<TSolveTableDlg*>(w); d && d->isVisible()) return d;
  return nullptr;
}

struct TSecondStart {
  const char* Name;
  std::function<void(TMainFrame*)> Try;
  // The start is refused as a command run during a calculation is: with
  // the stop of the runs (error 58).
  bool StopsTheRuns;
};

}  // namespace

// While the table's runs go on, the user starts Solve Table again in every way
// there is. One run at a time: the runs go on (or stop) in order, no run is
// solved twice, no second table run starts inside the first, and the windows
// end as after a single run.
TEST_F(SolveTableProgressTest, ASecondStartDuringTheRunsIsRefused) {
  kovtest::TTempFolder dir{"second-start"};
  const std::vector<TSecondStart> starts = {
      {"OK of the Solve Table dialog pressed again",
       [](TMainFrame*) {
         for (QWidget* w : QApplication::topLevelWidgets())
           if (auto* d = qobject_cast<TSolveTableDlg*>(w)) {
             if (auto* ok = d->findChild<QPushButton*>(QStringLiteral("OKBtn")); ok && ok->isVisible())
               ok->click();
           }
       },
       false},
      {"Return in the Solve Table dialog",
       [](TMainFrame*) {
         if (TSolveTableDlg* d = ShownSolveTableDialog()) {
           QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
           QApplication::sendEvent(d, &ret);
         }
       },
       false},
      {"F3",
       [](TMainFrame* frame) {
         // A dialog that opened would be answered with OK at once.
         QTimer::singleShot(0, [] {
           if (TSolveTableDlg* d = ShownSolveTableDialog())
             d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
         });
         if (QAction* a = kovtest::RefreshedItem(frame, "SolveTable1"); a && a->isEnabled()) a->trigger();
       },
       true},
      {"a macro's SOLVETABLE played from the Macro window",
       [&dir](TMainFrame*) {
         Commands.Frame.MacroFileName = dir.Dir() + "/again.emf";
         TMacroWindow* m = CreateMacroWindow();
         m->MacroMemo()->setPlainText(QStringLiteral("SOLVETABLE 'Table 1' Runs=1..40"));
         m->PlayB()->click();
       },
       false},
  };
  for (const TSecondStart& start : starts) {
    SCOPED_TRACE(start.Name);
    seen.clear();
    kov::Run.ErrorCode = 0;
    kov::Run.StopRequested = false;
    atRunThree = [this, &start] {
      PassAMoment();
      start.Try(frame);
    };
    SolveTableOfForty();
    CloseMacroWindow();
    ASSERT_GE(seen.size(), 3u);
    for (size_t i = 0; i < seen.size(); ++i)
      ASSERT_EQ(seen[i].Number, static_cast<int32_t>(i + 1)) << "one run after the other, each once";
    if (start.StopsTheRuns) {
      EXPECT_LT(seen.size(), 10u);
    } else {
      EXPECT_EQ(seen.size(), 40u);
      EXPECT_EQ(kov::Run.ErrorCode, 0);
    }
    for (const TRunSeen& s : seen) EXPECT_TRUE(s.Running) << "run " << s.Number << " has the running window";
    kovtest::FlushEvents();
    EXPECT_EQ(ProgressDlg(), nullptr);
    EXPECT_EQ(ShownSolveTableDialog(), nullptr);
    EXPECT_FALSE(kov::Run.Calculating);
  }
}

// Esc stops the runs wherever the keyboard is: the Solve Table dialog that
// started them takes no keys once they run.
TEST_F(SolveTableProgressTest, EscReachesTheRunsNotTheDialog) {
  atRunThree = [] {
    PassAMoment();
    EXPECT_EQ(ShownSolveTableDialog(), nullptr) << "the dialog is gone when the runs start";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  };
  escapeAtRun = 3;
  SolveTableOfForty();
  EXPECT_GE(seen.size(), 3u);
  EXPECT_LT(seen.size(), 10u);
  EXPECT_EQ(kov::Run.ErrorCode, msgCancelledByUser);
}

// An Esc that the Solve Table dialog took, to cancel it or while it is open
// (closing its list of tables), stops no runs that follow.
TEST_F(SolveTableProgressTest, AnEscTheDialogTookStopsNoRuns) {
  Type("y = 2*x\n");
  Trigger("CheckFormat1");
  TTableForm* f = MakeParametricTable({VarNo("x"), VarNo("y")}, 40, "Table 1");
  ASSERT_NE(f, nullptr);
  for (int r = 1; r <= 40; ++r) f->SetmyCell(0, 1, r, r, 1, 1);
  ShowTableWindow(tkParametric);
  kovtest::FlushEvents();
  auto inTheDialog = [this](const std::function<void(TSolveTableDlg*)>& act) {
    QTimer::singleShot(0, [act] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TSolveTableDlg*>(w); d && d->isVisible()) return act(d);
    });
    ASSERT_TRUE(kovtest::RunItem(frame, "SolveTable1"));
  };
  auto esc = [](QObject* to) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &key);
  };
  auto ok = [](TSolveTableDlg* d) { d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); };
  inTheDialog([esc](TSolveTableDlg* d) { esc(d); });
  ASSERT_TRUE(seen.empty()) << "cancelled";
  inTheDialog(ok);
  EXPECT_EQ(seen.size(), 40u) << "after an Esc that cancelled the dialog";
  seen.clear();
  inTheDialog([esc, ok](TSolveTableDlg* d) {
    QWidget list;  // the closed list keeps its Esc
    esc(&list);
    ok(d);
  });
  EXPECT_EQ(seen.size(), 40u) << "after an Esc inside the dialog";
  EXPECT_NE(kov::Run.ErrorCode, msgCancelledByUser);
}


namespace {

QWidget* ToolButtonOf(TMainFrame* frame, const char* item) {
  auto* bar = frame->findChild<QToolBar*>(QStringLiteral("Speedbar"));
  return bar ? bar->widgetForAction(frame->Item(item)) : nullptr;
}

// The user's click, as the window system delivers it: handled at the next
// moment the program lets events in.
void PostClick(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                                                 Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                                                 Qt::NoButton, Qt::NoModifier));
}

}  // namespace

// While the runs go on, the user types into the Equations window and clicks
// a tool button: nothing of it reaches the document or starts a command (it
// would change the equations being solved, or stop the runs as a refused
// command); the runs go on to the end.
TEST_F(SolveTableProgressTest, TypingAndClicksDuringTheRunsAreConsumed) {
  Type("y = 2*x\n");
  Trigger("CheckFormat1");
  QPlainTextEdit* memo = Equations()->Memo();
  const QString before = memo->toPlainText();
  int checks = 0;
  QObject::connect(frame->Item("CheckButton1"), &QAction::triggered, [&checks] { ++checks; });
  QWidget* check = ToolButtonOf(frame, "CheckButton1");
  ASSERT_NE(check, nullptr);
  atRunThree = [memo, check] {
    memo->setFocus();
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::postEvent(memo, new QKeyEvent(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, QStringLiteral("w")));
      QCoreApplication::postEvent(memo, new QKeyEvent(QEvent::KeyRelease, Qt::Key_W, Qt::NoModifier, QStringLiteral("w")));
    }
    PostClick(check);
  };
  TableOfForty();
  EXPECT_EQ(seen.size(), 40u) << "the runs go on to the end";
  EXPECT_EQ(memo->toPlainText(), before) << "the typing did not reach the equations";
  EXPECT_EQ(checks, 0) << "the click did not reach the tool button";
  EXPECT_LE(kov::Run.ErrorCode, 0);
}

// The tool bar's Solve is the stop of a running calculation: its click acts
// during the runs and ends them.
TEST_F(SolveTableProgressTest, TheToolBarsSolveStopsTheRuns) {
  QWidget* solve = ToolButtonOf(frame, "SolveButton1");
  ASSERT_NE(solve, nullptr);
  atRunThree = [solve] { PostClick(solve); };
  SolveTableOfForty();
  EXPECT_GE(seen.size(), 3u);
  EXPECT_LT(seen.size(), 10u) << "the runs stop soon after the click";
  EXPECT_EQ(kov::Run.ErrorCode, msgCancelledByUser);
}
