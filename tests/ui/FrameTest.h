// The headless frame that window tests start, as the program starts it, and
// the event flush they run after each step.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include <string>

#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "app/CommandState.h"
#include "windows/ui/EquationForm.h"
#include "windows/ui/ResidualsForm.h"

namespace kovtest {

// Lets queued events, deferred deletes and the events those cause run.
inline void FlushEvents() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// A frame started without splash or questions; the program's questions go to
// Interface(), which a fixture may replace with one that answers from a list.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    kov::Workspace.DocumentSaved = true;  // nothing to ask when the frame goes
    delete frame;
    frame = nullptr;
    FlushEvents();
    kov::SetUserInterface(nullptr);
    kov::SetServices(nullptr);
    kov::ClearWindowTable();
  }
  virtual kov::THeadlessInterface& Interface() { return headless_; }
  // Runs a menu item that must exist and be enabled.
  void Trigger(const char* name) {
    QAction* a = frame->Item(name);
    ASSERT_NE(a, nullptr) << name;
    ASSERT_TRUE(a->isEnabled()) << name;
    a->trigger();
    FlushEvents();
  }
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
  kov::TKOV_D* frame = nullptr;

 private:
  kov::THeadlessInterface headless_;
};

}  // namespace kovtest
