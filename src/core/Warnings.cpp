#include "core/Warnings.h"

#include <algorithm>

#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Problems.h"
#include "core/Services.h"
#include "core/StateRegistry.h"
#include "core/WorkspaceState.h"

namespace kov {

TWarnings Warnings;
static TStateRegistration warningsEntry{StateObject("Warnings", "core/Warnings.h", slCore, Warnings, 4)};

namespace {
constexpr size_t MaxWarningLength = 255;
}

void AddWarning(const std::string& text, bool force) {
  for (TWarningRecord* record : Warnings.Recorders) record->push_back({text, force});
  if (!force) {
    if (!Settings.Preferences.DisplayWarningsPref) return;
    ++Warnings.Raised;
    // A block whose Newton iteration has not started only probes its
    // equations: what it meets there is not worth reporting.
    if (Workspace.CurrentProblem && Workspace.CurrentProblem->Work.CurrentBlock >= 1 &&
        Workspace.CurrentProblem->Work.Iteration < 1)
      return;
  } else {
    ++Warnings.Raised;
  }
  Warnings.WarningsPending = true;

  std::string line = text.size() > MaxWarningLength ? text.substr(0, MaxWarningLength) : text;
  if (Run.TableRunNumber > 0) {
    const std::string run = "Run " + std::to_string(Run.TableRunNumber) + ": ";
    line = (Run.CurrentTableName.empty() ? run : Run.CurrentTableName + ", " + run) + line;
  }

  if (std::find(Warnings.WarningLines.begin(), Warnings.WarningLines.end(), line) ==
      Warnings.WarningLines.end()) {
    // The window's list counts the empty line after the last line break as
    // a line of its own: 62 warnings (each with its blank line) fill it, and
    // the notice then stands as its 126th line, once.
    const int count = static_cast<int>(Warnings.WarningLines.size()) + 1;
    if (count <= MaxWarningLines) {
      Warnings.WarningLines.push_back(line);
      Warnings.WarningLines.push_back(" ");
    } else if (Warnings.WarningLines.back() != WarningsNotShownNotice) {
      Warnings.WarningLines.push_back(" ");
      Warnings.WarningLines.push_back(WarningsNotShownNotice);
    }
  }
  Warnings.WarningMark = static_cast<int32_t>(Warnings.WarningLines.size());
}

void ClearWarningsAfter(int n) {
  if (n <= 0) {
    ++Warnings.Restarts;
    Warnings.WarningLines.clear();
    Warnings.WarningsPending = false;
    return;
  }
  if (static_cast<size_t>(n) < Warnings.WarningLines.size()) Warnings.WarningLines.resize(n);
  if (Warnings.WarningLines.empty()) Warnings.WarningsPending = false;
}

TWarningRecorder::TWarningRecorder(TWarningRecord& record) : record_(record) {
  record_.clear();
  Warnings.Recorders.push_back(&record_);
}

TWarningRecorder::~TWarningRecorder() {
  auto& list = Warnings.Recorders;
  const auto at = std::find(list.begin(), list.end(), &record_);
  if (at != list.end()) list.erase(at);
}

void RaiseRecordedWarnings(const TWarningRecord& record) {
  for (const TRecordedWarning& w : record) AddWarning(w.Text, w.Force);
}

}  // namespace kov
