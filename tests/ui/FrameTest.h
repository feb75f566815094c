// The headless frame that window tests start, as the program starts it, and
// the event flush they run after each step.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>

#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "app/CommandState.h"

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
  kov::TKOV_D* frame = nullptr;

 private:
  kov::THeadlessInterface headless_;
};

}  // namespace kovtest
