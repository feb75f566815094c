#include "core/Warnings.h"

#include <algorithm>

#include "core/Settings.h"
#include "core/Problems.h"
#include "core/Services.h"

namespace kov {

std::vector<std::string> WarningLines;
bool WarningsPending = false;
int32_t WarningMark = 0;
std::string CurrentTableName;

namespace {
constexpr size_t MaxWarningLength = 255;
}

void AddWarning(const std::string& text, bool force) {
  if (!force) {
    if (!Preferences.DisplayWarningsPref) return;
    // A block whose Newton iteration has not started only probes its
    // equations: what it meets there is not worth reporting.
    if (CurrentProblem && CurrentProblem->Work.CurrentBlock >= 1 && CurrentProblem->Work.Iteration < 1) return;
  }
  WarningsPending = true;

  std::string line = text.size() > MaxWarningLength ? text.substr(0, MaxWarningLength) : text;
  if (TableRunNumber > 0) {
    const std::string run = "Run " + std::to_string(TableRunNumber) + ": ";
    line = (CurrentTableName.empty() ? run : CurrentTableName + ", " + run) + line;
  }

  if (std::find(WarningLines.begin(), WarningLines.end(), line) == WarningLines.end()) {
    const int count = static_cast<int>(WarningLines.size());
    if (count <= MaxWarningLines) {
      WarningLines.push_back(line);
      WarningLines.push_back(" ");
    } else if (WarningLines.back() != WarningsNotShownNotice) {
      // Warnings come in pairs of lines, so the count passes over 125: the
      // notice goes after the last shown warning, once.
      WarningLines.push_back(WarningsNotShownNotice);
    }
  }
  WarningMark = static_cast<int32_t>(WarningLines.size());
}

void ClearWarningsAfter(int n) {
  if (n <= 0) {
    WarningLines.clear();
    WarningsPending = false;
    return;
  }
  if (static_cast<size_t>(n) < WarningLines.size()) WarningLines.resize(n);
  if (WarningLines.empty()) WarningsPending = false;
}

}  // namespace kov
