// The warnings list of a calculation: the solver, the property routines and
// the run-time functions add warnings while a calculation runs; the window
// that shows them (and help texts) reads WarningLines afterwards, and the
// shell offers it when WarningsPending is set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

// One call of AddWarning as it was made, kept with a remembered result so
// that the answer given again brings its warnings with it.
struct TRecordedWarning {
  std::string Text;
  bool Force = false;
};
using TWarningRecord = std::vector<TRecordedWarning>;

// The warnings text of the running command.
struct TWarnings {
  // The lines of the warnings text, in order: each warning is followed by a
  // line holding one blank.
  std::vector<std::string> WarningLines;
  // Warnings were added since the last clear.
  bool WarningsPending = false;
  // Line count after the last warning; a caller keeps it to remove the warnings
  // of a failed attempt with ClearWarningsAfter.
  int32_t WarningMark = 0;
  // The Solve command offers the warnings window (until the user declines it
  // for the document).
  bool DisplayWarnings = true;
  // Counts every warning raised while the preference is on, also one left
  // out of the list (a repeat, a block's probing).
  uint32_t Raised = 0;
  // The records of the runs in progress whose result is remembered (a user
  // routine's call, nested calls each with its own): every AddWarning is
  // noted in each of them, also one the preference or a repeat leaves out.
  std::vector<TWarningRecord*> Recorders;
  // Counts the clears of the whole list (each calculation starts one): a
  // reader that keeps its place in WarningLines starts again from the top.
  uint32_t Restarts = 0;

  void Reset() { *this = {}; }
};
extern TWarnings Warnings;

// Lines shown at most before the notice below; later warnings are dropped.
constexpr int MaxWarningLines = 124;
constexpr const char* WarningsNotShownNotice = "Additional warnings are not displayed...";

// Appends one warning (at most 255 characters). Without Force nothing is
// added while the warnings preference is off, or while a block of the current
// problem is being solved before its Newton iteration started. A text equal to
// a line already shown is not added again.
void AddWarning(const std::string& text, bool force);
// N = 0: clears all warnings and WarningsPending. N > 0: removes the lines
// from index N (0-based) on; WarningsPending is cleared when none is left.
void ClearWarningsAfter(int n);

// Notes the warnings raised while it lives in Record (which it empties
// first); records nest.
class TWarningRecorder {
 public:
  explicit TWarningRecorder(TWarningRecord& record);
  ~TWarningRecorder();
  TWarningRecorder(const TWarningRecorder&) = delete;
  TWarningRecorder& operator=(const TWarningRecorder&) = delete;

 private:
  TWarningRecord& record_;
};
// Raises again, in order, the warnings a remembered run raised: a result
// given again says what the run that made it said.
void RaiseRecordedWarnings(const TWarningRecord& record);

}  // namespace kov
