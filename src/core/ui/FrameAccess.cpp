#include "core/ui/FrameAccess.h"
#include "core/StateRegistry.h"

namespace kov {

namespace {
TFrameAccess* runningFrame = nullptr;
}  // namespace

TDiagramWindowQueries& DiagramWindowQueries();
// The windows that stand for their kind (the frame, its client area, the
// equations, Solution, report, progress, macro, calculator and diagram
// windows): a reset forgets them, as the next frame makes its own (their
// files add theirs as parts). The windows belong to the frame.
static TStateRegistration liveWindowsEntry{StateStartValues("LiveWindows", "core/ui/FrameAccess.h",
                                                            TStateKind::Singleton, slCoreUi, 2, runningFrame,
                                                            DiagramWindowQueries())};

TFrameAccess* RunningFrame() { return runningFrame; }

void SetRunningFrame(TFrameAccess* frame) { runningFrame = frame; }

TDiagramWindowQueries& DiagramWindowQueries() {
  static TDiagramWindowQueries queries;
  return queries;
}

bool MainDiagramHasInput() {
  const auto& ask = DiagramWindowQueries().MainHasInput;
  return ask && ask();
}

void RepaintDiagramWindows() {
  if (const auto& repaint = DiagramWindowQueries().RepaintAll) repaint();
}

bool WriteMainDiagramPicture(const std::string& path, int quality) {
  const auto& write = DiagramWindowQueries().WriteMainPicture;
  return write && write(path, quality);
}

}  // namespace kov
