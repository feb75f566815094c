#include "core/ui/FrameAccess.h"

namespace kov {

namespace {
TFrameAccess* runningFrame = nullptr;
}  // namespace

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
