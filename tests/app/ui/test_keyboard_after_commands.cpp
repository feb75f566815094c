// The keyboard after a command: the window a command brings up has the keys,
// and the frame's shortcut keys keep working from it, typed as the user
// types them (into whatever widget holds the keyboard focus).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "FrameTest.h"
#include "ProcessorTime.h"
#include "app/ui/AboutBox.h"
#include "core/ui/ChildForm.h"
#include "core/ui/CompilingDialogs.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "plot/PlotModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "solver/SolveDriver.h"
#include "views/ui/EquationForm.h"
#include "views/ui/ProgressDlg.h"
#include "views/ui/ResidualsForm.h"
#include "views/ui/VarInfoDlg.h"

// The window system's way in for a key: shortcuts first, as a key typed by
// the user meets them (exported by Qt for its own test library).
bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString& text, bool autorep, ushort count);

using namespace kov;

namespace {

using kovtest::FlushEvents;

// Where a key typed now would go: the focus widget of the active window, or
// of the modal window that keeps the others waiting (the window system hands
// it the keys). Null when no window of the program has the keyboard (a
// hidden window kept it, or none took it back).
QWidget* KeyboardHolder() {
  QWidget* active = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
  if (!active || !active->isVisible()) return nullptr;
  // Without a focus widget of its own the window itself takes the keys.
  QWidget* w = QApplication::focusWidget();
  if (!w || !w->isVisible() || w->window() != active) return active;
  return w;
}

std::string Describe(QWidget* w) {
  if (!w) return "nobody";
  return w->metaObject()->className() + std::string(" '") + w->objectName().toStdString() + "' in " +
         w->window()->metaObject()->className();
}

class KeyboardAfterCommandsTest : public kovtest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame->activateWindow();
    FlushEvents();
  }
  void TearDown() override {
    Plots.Reset();
    FrameTest::TearDown();
    Tables.Reset();
  }
  // Types Key as the user does: into the widget that has the focus, the
  // frame's shortcuts first. False (with the reason) when nobody has the
  // keyboard.
  ::testing::AssertionResult Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The idle pass the program runs between keys brings the items' states
    // up to date.
    frame->Idle();
    QWidget* w = KeyboardHolder();
    if (!w) return ::testing::AssertionFailure() << "no window has the keyboard";
    const QString text = mods & Qt::ControlModifier ? QString(QChar((key - Qt::Key_A + 1) & 0x1F)) : QString();
    if (!qt_sendShortcutOverrideEvent(w, 0, key, mods, text, false, 1)) {
      QKeyEvent press(QEvent::KeyPress, key, mods, text);
      QApplication::sendEvent(w, &press);
      QKeyEvent release(QEvent::KeyRelease, key, mods, text);
      QApplication::sendEvent(w, &release);
    }
    FlushEvents();
    return ::testing::AssertionSuccess();
  }
  TGForm* InSlot(int slot) { return dynamic_cast<TGForm*>(WindowInSlot(slot)); }
  // The keyboard is in Form (the frame active, the focus inside the form's
  // sub-window).
  ::testing::AssertionResult KeysGoTo(TGForm* form) {
    QWidget* w = KeyboardHolder();
    if (!form) return ::testing::AssertionFailure() << "no window";
    if (!w) return ::testing::AssertionFailure() << "no window has the keyboard";
    QWidget* host = form->SubWindow() ? static_cast<QWidget*>(form->SubWindow()) : form;
    if (w != host && !host->isAncestorOf(w))
      return ::testing::AssertionFailure() << "the keys go to " << Describe(w) << ", not to "
                                           << form->windowTitle().toStdString();
    return ::testing::AssertionSuccess();
  }
  const char* const Tank =
      "\"Heating the water of a tank\"\nm = 50 [kg]\nc_p = 4.18 [kJ/kg-K]\nT_1 = 20 [C]\nT_2 = 60 [C]\n"
      "Q = m*c_p*(T_2 - T_1)     { the heat needed }\n";
};

}  // namespace

// The README's steps typed as keys: F8, then F2, F9 and Ctrl+E; F2, then F8.
TEST_F(KeyboardAfterCommandsTest, TheReadmeKeysFollowOneAnother) {
  Type(Tank);
  frame->ClientArea()->setActiveSubWindow(Equations()->SubWindow());
  Equations()->Memo()->setFocus();
  FlushEvents();
  ASSERT_TRUE(KeysGoTo(Equations()));

  ASSERT_TRUE(Press(Qt::Key_F8));
  ASSERT_NE(InSlot(wsDebug), nullptr);
  EXPECT_TRUE(KeysGoTo(InSlot(wsDebug)));
  ASSERT_TRUE(Press(Qt::Key_F2));
  EXPECT_TRUE(Workspace.SolutionAvailable);
  EXPECT_TRUE(KeysGoTo(InSlot(wsSolution)));
  bool asked = false;
  kovtest::WhenShown<QDialog>([&](QDialog* d) {
    asked = true;
    d->reject();
  });
  ASSERT_TRUE(Press(Qt::Key_F9));
  EXPECT_TRUE(asked) << "F9 opened no Variable Info";
  EXPECT_TRUE(KeysGoTo(InSlot(wsSolution)));
  ASSERT_TRUE(Press(Qt::Key_E, Qt::ControlModifier));
  EXPECT_TRUE(KeysGoTo(Equations()));
  ASSERT_TRUE(Press(Qt::Key_F2));
  EXPECT_TRUE(KeysGoTo(InSlot(wsSolution)));
  ASSERT_TRUE(Press(Qt::Key_F8));
  EXPECT_TRUE(KeysGoTo(InSlot(wsDebug)));
}

// Variable Information opens with the keyboard in its table, whether F9 or
// the Residuals window opened it: a key typed at once edits the current
// cell (the check box above the table, first among the controls, would
// take nothing but a space).
TEST_F(KeyboardAfterCommandsTest, VariableInformationOpensWithTheKeysInItsTable) {
  Type(Tank);
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  // Looks where the keys go once the dialog is up, and closes it.
  auto keysInTable = [this](const char* how, bool& shown) {
    kovtest::WhenShown<TVarInfoDlg>([this, how, &shown](TVarInfoDlg* d) {
      shown = true;
      FlushEvents();
      QWidget* holder = KeyboardHolder();
      EXPECT_TRUE(holder == d->Grid() || (holder && d->Grid()->isAncestorOf(holder)))
          << how << ": the keys go to " << Describe(holder);
      d->CancelClick();
    });
  };
  bool fromF9 = false;
  keysInTable("F9", fromF9);
  ASSERT_TRUE(Press(Qt::Key_F9));
  EXPECT_TRUE(fromF9) << "F9 opened no Variable Information";

  ASSERT_TRUE(Press(Qt::Key_R, Qt::ControlModifier));
  auto* residuals = dynamic_cast<TResidualsForm*>(InSlot(wsResiduals));
  ASSERT_NE(residuals, nullptr);
  for (TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next)
    if (e->Text.find("c_p") != std::string::npos && e->Text.find("T_2") != std::string::npos) residuals->SelectedEquation = e;
  ASSERT_NE(residuals->SelectedEquation, nullptr);
  residuals->SelectedProblem = Workspace.MainProblem;
  bool fromResiduals = false;
  keysInTable("the Residuals window", fromResiduals);
  residuals->EditEquationVariableUnits();
  EXPECT_TRUE(fromResiduals) << "the Residuals window opened no Variable Information";
}

// A command chosen while a free-standing window (out of the frame) has the
// keys compiles; the notice that came and went leaves the keys in that
// window, not in the frame.
TEST_F(KeyboardAfterCommandsTest, TheKeysStayInAFreeStandingWindowAfterACompile) {
  Type(Tank);
  TEquationForm* equations = Equations();
  equations->MakeFreeStanding();
  FlushEvents();
  QWidget* standing = equations->window();
  ASSERT_NE(standing, frame) << "the window did not leave the frame";
  standing->activateWindow();
  equations->Memo()->setFocus();
  FlushEvents();
  ASSERT_EQ(QApplication::activeWindow(), standing);
  bool compiled = false;
  struct Watch : QObject {
    bool* seen;
    explicit Watch(bool* s) : seen(s) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Show) *seen = true;
      return false;
    }
  } watch(&compiled);
  Compiling().installEventFilter(&watch);
  Trigger("CheckFormat1");
  FlushEvents();
  Compiling().removeEventFilter(&watch);
  EXPECT_TRUE(compiled) << "Check/Format showed no compile notice";
  QWidget* holder = KeyboardHolder();
  EXPECT_TRUE(holder && holder->window() == standing) << "the keys go to " << Describe(holder);
  equations->ReturnIntoFrame();
  FlushEvents();
}

// Every window a command brings up takes the keys, and from each of them the
// frame's keys still reach the frame: Ctrl+E brings the equations back and
// F2 solves.
TEST_F(KeyboardAfterCommandsTest, EachWindowACommandBringsUpHasTheKeys) {
  Type(std::string(Tank) + "X[1] = 1\nX[2] = 2\n");
  Trigger("CheckFormat1");
  ASSERT_NE(MakeParametricTable({VarNo("T_2"), VarNo("Q")}, 3, "Table 1"), nullptr);
  CreateMPRPtr().PlotName = "Plot 1";
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int slot;
  };
  const Case cases[] = {
      {"Check Units (F8)", Qt::Key_F8, Qt::NoModifier, wsDebug},
      {"Solve (F2)", Qt::Key_F2, Qt::NoModifier, wsSolution},
      {"Solution (Ctrl+U)", Qt::Key_U, Qt::ControlModifier, wsSolution},
      {"Residuals (Ctrl+R)", Qt::Key_R, Qt::ControlModifier, wsResiduals},
      {"Formatted Equations (Ctrl+F)", Qt::Key_F, Qt::ControlModifier, wsFormatted},
      {"Parametric Tables (Ctrl+1)", Qt::Key_1, Qt::ControlModifier, wsParametricTable},
      {"Arrays (Ctrl+Y)", Qt::Key_Y, Qt::ControlModifier, wsArrays},
      {"Plot Windows (Ctrl+Alt+1)", Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, wsPlot},
      {"Diagram Window (Ctrl+D)", Qt::Key_D, Qt::ControlModifier, wsDiagram},
      {"Report Window (Ctrl+Shift+R)", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, wsReport},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Press(Qt::Key_E, Qt::ControlModifier));
    ASSERT_TRUE(KeysGoTo(Equations()));
    ASSERT_TRUE(Press(c.key, c.mods));
    TGForm* brought = InSlot(c.slot);
    ASSERT_NE(brought, nullptr) << "nothing came up";
    EXPECT_EQ(frame->ActiveChild(), brought);
    EXPECT_TRUE(KeysGoTo(brought));
    // The frame's keys from the window that came up.
    ASSERT_TRUE(Press(Qt::Key_E, Qt::ControlModifier));
    EXPECT_TRUE(KeysGoTo(Equations()));
    ASSERT_TRUE(Press(c.key, c.mods));
    ASSERT_TRUE(Press(Qt::Key_F2));
    // Solved from the report, the report stays in front with the keys.
    EXPECT_TRUE(KeysGoTo(InSlot(c.slot == wsReport ? wsReport : wsSolution))) << "F2 from it";
  }
}

// Keys typed while the start-up box waits for Continue go to the box, also
// after the notice of a compile came and went meanwhile (the start-up
// compiles the libraries): F2 solves nothing, C continues.
TEST_F(KeyboardAfterCommandsTest, KeysTypedBeforeTheStartupBoxsContinueGoToTheBox) {
  bool solved = false;
  QObject::connect(frame->Item("Solve1"), &QAction::triggered, [&] { solved = true; });
  TAboutBox box(frame);
  box.ShowLoading(true);
  box.ShowAtStart();
  FlushEvents();
  Compiling().show();
  FlushEvents();
  Compiling().hide();
  FlushEvents();
  bool typed = false;
  QTimer::singleShot(0, [&] {
    typed = Press(Qt::Key_F2) && Press(Qt::Key_C);
  });
  box.WaitEvent(5000);
  EXPECT_TRUE(typed);
  EXPECT_FALSE(solved) << "F2 reached the frame while the box waited";
  EXPECT_TRUE(box.EndedByUser()) << "C did not reach the box";
  box.close();
  FlushEvents();
  EXPECT_TRUE(KeysGoTo(Equations())) << "the frame has the keys once the box is gone";
}

// Esc stops a long Solve also after the idle pass ran inside it (the
// stepping lets events in with each refresh of its progress window, the
// idle timer among them): the pass does not take the Solve for ended.
TEST_F(KeyboardAfterCommandsTest, EscStopsASolveThatLetTheIdlePassIn) {
  InstallProgressWindow();
  Type("F = INTEGRAL(sin(t)^2, t, 0, 200, 0.0001)\n");
  bool pressed = false;
  auto* during = new QTimer;
  QObject::connect(during, &QTimer::timeout, [&, during] {
    TProgressDlg* d = ProgressDlg();
    if (!d || !kov::Run.Calculating) return;
    during->stop();
    d->WaitLimit = 0;  // a Solve that ran to its end does not wait for Continue
    frame->Idle();
    // The user has the frame (the window system gives it the keys when the
    // user clicks it during the run).
    frame->activateWindow();
    QCoreApplication::processEvents();
    pressed = Press(Qt::Key_Escape);
  });
  const QPointer<QTimer> polling = during;
  during->start(0);
  Trigger("Solve1");
  delete polling.data();
  ProgressWindow() = TProgressWindow{};
  EXPECT_TRUE(pressed);
  EXPECT_EQ(kov::Run.ErrorCode, msgCancelledByUser);
  EXPECT_FALSE(Workspace.SolutionAvailable) << "the Solve ran to its end";
}

namespace {

class StopACompileTest : public KeyboardAfterCommandsTest {
 protected:
  THeadlessInterface& Interface() override { return ui_; }
  // A Function called with a constant argument is evaluated while its
  // statement compiles; this one counts for seconds.
  const char* const Slow =
      "FUNCTION slow(x)\n  i := 0\n  REPEAT\n    i := i + 1\n  UNTIL (i >= x)\n  slow := i\nEND\n"
      "y = slow(30000000)\n";
  // Runs Item and, once the compiling notice has shown for a moment, does
  // Stop (as the user does while the statement runs). Returns the
  // processor seconds the item took; Stopped tells whether Stop was done.
  double RunAndStop(const char* item, const std::function<void()>& stop, bool& stopped) {
    stopped = false;
    QElapsedTimer shownFor;
    auto* during = new QTimer;
    QObject::connect(during, &QTimer::timeout, [&, during] {
      if (!Compiling().isVisible()) return;
      if (!shownFor.isValid()) shownFor.start();
      if (shownFor.elapsed() < 300) return;
      during->stop();
      stop();
      stopped = true;
    });
    const QPointer<QTimer> polling = during;
    during->start(20);
    const double before = kovtest::ProcessorSeconds();
    Trigger(item);
    const double seconds = kovtest::ProcessorSeconds() - before;
    delete polling.data();
    return seconds;
  }
  kovtest::TPollingInterface ui_;
};

}  // namespace

// Abort in the compiling notice, or Esc, stops a compile whose statement
// evaluates a slow Function: the command ends as cancelled, with neither the
// counts of a Check nor a solution, and without waiting for the Function.
TEST_F(StopACompileTest, AbortOrEscStopsAStatementThatRunsLong) {
  struct Case {
    const char* what;
    const char* item;
    std::function<void()> stop;
  };
  const Case cases[] = {
      {"Abort in Check", "CheckFormat1", [] { Compiling().OKBtn->click(); }},
      {"Esc in Check", "CheckFormat1", [this] { EXPECT_TRUE(Press(Qt::Key_Escape)); }},
      {"Abort in Solve", "Solve1", [] { Compiling().OKBtn->click(); }},
      {"Esc in Solve", "Solve1", [this] { EXPECT_TRUE(Press(Qt::Key_Escape)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Type(Slow);
    Workspace.SolutionAvailable = false;
    ui_.Shown.clear();
    bool stopped = false;
    const double seconds = RunAndStop(c.item, c.stop, stopped);
    ASSERT_TRUE(stopped) << "the compiling notice never showed";
    EXPECT_EQ(kov::Run.ErrorCode, msgCancelledByUser);
    EXPECT_FALSE(Workspace.SolutionAvailable) << "the Solve went on";
    for (const std::string& s : ui_.Shown)
      EXPECT_EQ(s.find("No syntax errors"), std::string::npos) << "the Check went on: " << s;
    // Run to its end the Function counts for about eight seconds of
    // processor time; stopped, the command takes a fraction of one.
    EXPECT_LT(seconds, 3) << "the Function ran to its end: " << seconds << " s of processor time";
    EXPECT_FALSE(Compiling().isVisible());
    kov::Run.ErrorCode = 0;
    kov::Run.StopRequested = false;
  }
}
