// The headless frame that window tests start, as the program starts it, and
// the event flush they run after each step.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

#include <functional>
#include <string>

#include "DialogWaits.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "analysis/MinMax.h"
#include "app/CommandState.h"
#include "views/ui/EquationForm.h"
#include "views/ui/ResidualsForm.h"

namespace kovtest {

// Lets the windows run while the engine polls for a user break, as the
// window program's interface does; the messages are recorded.
class TPollingInterface : public kov::THeadlessInterface {
 public:
  bool PollUserBreak() override {
    QCoreApplication::processEvents();
    return false;
  }
};

// Lets queued events, deferred deletes and the events those cause run.
inline void FlushEvents() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Brings the enabled state of the frame's item A up to date as the program
// does before the user can reach it: the idle pass (which the program runs
// from a timer), and, when that leaves the item unavailable, the opening of
// the menu that holds it. A test never depends on whether the timer fired.
inline void RefreshItemState(kov::TMainFrame* frame, QAction* a) {
  frame->Idle();
  if (a->isEnabled()) return;
  QMenu* top = nullptr;
  for (QObject* o : a->associatedObjects())
    if (auto* m = qobject_cast<QMenu*>(o)) top = m;
  // A submenu's items are enabled when its top-level menu opens.
  for (bool up = top != nullptr; up;) {
    up = false;
    for (QObject* o : top->menuAction()->associatedObjects())
      if (auto* m = qobject_cast<QMenu*>(o)) {
        top = m;
        up = true;
      }
  }
  if (top) Q_EMIT top->aboutToShow();
}

// Runs the frame's item Name as the user does: it must exist and be enabled
// once its state is up to date; then the events it caused are flushed.
[[nodiscard]] inline ::testing::AssertionResult RunItem(kov::TMainFrame* frame, const char* name) {
  QAction* a = frame ? frame->Item(name) : nullptr;
  if (!a) return ::testing::AssertionFailure() << "no item " << name;
  // No events run before the item: a test may have queued the answer to the
  // dialog the command opens.
  RefreshItemState(frame, a);
  if (!a->isEnabled()) return ::testing::AssertionFailure() << name << " is not enabled";
  a->trigger();
  FlushEvents();
  return ::testing::AssertionSuccess();
}

// The item Name with its enabled state up to date (nullptr when there is none).
inline QAction* RefreshedItem(kov::TMainFrame* frame, const char* name) {
  QAction* a = frame ? frame->Item(name) : nullptr;
  if (a) RefreshItemState(frame, a);
  return a;
}

// A frame started without splash or questions; the program's questions go to
// Interface(), which a fixture may replace with one that answers from a list.
class FrameTest : public ::testing::Test {
 protected:
  // The number of the main program's variable Name, 0 when there is none.
  static int VarNo(const std::string& name) {
    kov::TProblemRec* m = kov::Workspace.MainProblem;
    for (int i = 1; m && i <= m->Model.VariableCount; ++i)
      if (m->Var(i) && m->Var(i)->Name == name) return i;
    return 0;
  }
  void SetUp() override {
    // Every test starts from the program's starting state, whatever the
    // tests before it left behind.
    kov::ResetEngineState();
    // What an earlier test left on the clipboard must not change what the
    // frame offers (Paste) or does.
    QGuiApplication::clipboard()->clear();
    kov::SetUserInterface(&Interface());
    kov::Run.BatchMode = false;
    kov::Commands.Document.Reset();
    kov::TProgramStart start;
    start.Interactive = false;
    start.Options.ShowSplash = false;
    frame = kov::StartProgram(start);
    FlushEvents();
  }
  void TearDown() override {
    StopDialogWaits();
    kov::Workspace.DocumentSaved = true;  // nothing to ask when the frame goes
    delete frame;
    frame = nullptr;
    FlushEvents();
    kov::SetUserInterface(nullptr);
    kov::SetServices(nullptr);
    kov::ClearWindowTable();
    // A document the test opened or saved lives in the test's own folder,
    // which goes with it: later tests in this process (a print job's header,
    // a caption) start from an untitled document again.
    kov::Commands.Document.Reset();
  }
  virtual kov::THeadlessInterface& Interface() { return headless_; }
  // Runs a menu item that must exist and be enabled (its state brought up
  // to date first).
  void Trigger(const char* name) { ASSERT_TRUE(RunItem(frame, name)); }
  kov::TEquationForm* Equations() { return dynamic_cast<kov::TEquationForm*>(kov::WindowInSlot(kov::wsEquations)); }
  void Type(const std::string& text) { Equations()->Memo()->setPlainText(QString::fromStdString(text)); }
  // Solves 80 equations and opens their Residuals window, active and too
  // short for the report (500 x 250), so that it scrolls; null on failure.
  kov::TResidualsForm* OpenLongResiduals() {
    std::string text;
    for (int i = 1; i <= 80; ++i) text += "x" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    Type(text);
    Trigger("Solve1");
    if (!kov::Workspace.SolutionAvailable) return nullptr;
    Trigger("Residuals1");
    auto* residuals = dynamic_cast<kov::TResidualsForm*>(kov::WindowInSlot(kov::wsResiduals));
    if (!residuals) return nullptr;
    residuals->SubWindow()->setGeometry(10, 10, 500, 250);
    FlushEvents();
    return frame->ActiveChild() == residuals ? residuals : nullptr;
  }
  // The least of f = (x - c)^2 + (y - 2)^2 + c over x, y and c, each within
  // [0, 10] from 5, found by Min/Max with Method (by hand: f = c at x = c,
  // y = 2, c at its lower bound 0). The equations alone leave x, y and c free.
  void FindLeastFOverXYC(int16_t method) {
    Type("f = (x - c)^2 + (y - 2)^2 + c\n");
    Trigger("CheckFormat1");
    for (const char* name : {"x", "y", "c"}) {
      kov::TVariableRec* v = kov::Workspace.MainProblem->Var(VarNo(name));
      ASSERT_TRUE(v) << name;
      v->Lower = 0;
      v->Upper = 10;
      v->Guess = 5;
    }
    kov::TMinMaxSettings& s = kov::Workspace.MinMaxSettings;
    s.Maximise = 0;
    s.Method = method;
    s.Objective = static_cast<int16_t>(VarNo("f"));
    s.VarCount = 3;
    s.Vars[1] = static_cast<int16_t>(VarNo("x"));
    s.Vars[2] = static_cast<int16_t>(VarNo("y"));
    s.Vars[3] = static_cast<int16_t>(VarNo("c"));
    kov::RunMinMaxCommand();
    FlushEvents();
  }
  kov::TMainFrame* frame = nullptr;

 private:
  kov::THeadlessInterface headless_;
};

}  // namespace kovtest
