// The start of a benchmark that drives the main window: the program is
// started as a user starts it (no splash, no questions), the benchmarks run
// against that frame, and the frame is closed without asking to save.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"

namespace kovbench {

inline int RunBenchmarksInFrame(int argc, char** argv, kov::TMainFrame*& frame, bool shown) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  static kov::THeadlessInterface headless;
  kov::SetUserInterface(&headless);
  kov::TProgramStart start;
  start.Interactive = false;
  start.Options.ShowSplash = false;
  frame = kov::StartProgram(start);
  if (shown) frame->show();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  kov::Workspace.DocumentSaved = true;
  delete frame;
  return 0;
}

}  // namespace kovbench
