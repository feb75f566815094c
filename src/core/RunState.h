// The state of the command that runs now (a Solve, a Check, a table run, a
// macro step): the pending error with its message parameters, the run flags
// and the polling ticks. A command starts from the state its predecessor
// left; the reset puts everything back as at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Globals.h"

namespace kov {

struct TRunState {
  // The pending error: 0 none, > 0 a message number, < 0 a warning, 58 cancelled,
  // 100 the finished text stands in ErrorText.
  int32_t ErrorCode = 0;
  // MessageParams[1..4] replace "%%1".."%%4" in the next message; entry 0 is unused.
  std::string MessageParams[5];
  std::string ErrorText;
  int32_t PendingHelpContext = 0;
  // The message number of the last failure that RunSolve offered the user and
  // then turned into ErrorCode 58 (19, 57 or 47 for the degrees of freedom);
  // 0 when the last RunSolve did not do so. The document reader sets it too
  // when it shows why a file cannot be read and returns without an error
  // code, so that a macro's OPEN can end with that reason.
  int32_t LastOfferedError = 0;
  // The last message reported to the user, as it was shown (LastReportedMessage).
  std::string ReportedMessage;

  // ---- What runs, and how it talks to the user
  bool Calculating = false;        // a calculation runs
  // A check compile outside a Check or Solve command runs (that of a
  // document just opened, the compile behind Variable Information, a
  // table's variables, a diagram's update ...). It is a calculation while it
  // compiles (Calculating is set: its notice lets events in, and a command
  // started from them would compile inside it), but an unbalanced Module is
  // no error yet.
  bool CheckCompile = false;
  bool StopRequested = false;      // the user asked to stop
  bool BatchMode = false;          // no user: messages go to the run log only
  bool MacroPlaying = false;       // messages go to the run log and are shown too
  // While a macro runs: its folder. The files written while it runs (by its
  // commands or by the documents it opens) lie there unless the user agrees;
  // the document it opened may lie anywhere.
  std::string MacroFolder;
  bool DistributableMode = false;  // the program runs as a distributable program
  // Compile without solving (the Check command and its callers).
  bool CheckOnly = false;
  // Set while the Diagram window's inputs are compiled.
  bool DiagramInputCompile = false;
  bool QuietCalculation = false;
  bool CompileForPrint = false;
  bool DDEControlled = false;
  // The variables that macro assignments set (name, variable number of the
  // main program), in the order first set: while a macro or an outside
  // command runs, a compile keeps their values as given.
  std::vector<std::pair<std::string, int32_t>> MacroSetVariables;
  bool DiagramUpdating = false;
  int32_t ShowWindowAfterSolve = 0;
  // True while the diagram window's animation repeats calculations.
  bool AnimationRunning = false;
  // A Jacobian is being evaluated ($TRACE does not record those values).
  bool JacobianRunning = false;

  // ---- Runs that repeat a solve
  int32_t TableRunNumber = 0;      // the table run being solved; 0 outside Solve Table
  // Name of the table being solved by Solve Table ("" outside table runs or for
  // a table without a name); the run number is TableRunNumber.
  std::string CurrentTableName;
  bool MinMaxRunning = false;      // a Min/Max run compiles and solves
  // The best point a Min/Max run has found so far, as its progress window
  // shows it: the objective there times MinMaxSign (BlankValue until a first
  // value exists; the sign is -1 when maximising), the independent variables'
  // values there [1..VarCount], and the generation the genetic method has
  // reached.
  Extended MinMaxBestValue = BlankValue;
  Extended MinMaxSign = 1;
  std::array<Extended, 21> MinMaxBestPoint = [] {
    std::array<Extended, 21> point;
    point.fill(BlankValue);
    return point;
  }();
  int32_t MinMaxGeneration = 0;
  bool UncertaintyMode = false;
  bool UncertaintyTableMode = false;

  // ---- Polling and feedback
  // Tick count (ms) of the last poll of CheckUserBreak.
  uint32_t LastBreakCheck = 0;
  // Tick count of the last change of the busy cursor.
  uint32_t LastCursorSwitch = 0;
  // True while the program's own hourglass cursor is shown.
  bool BusyCursorAlternate = false;
  // Tick count (ms) of the last beep; 0 at start.
  uint32_t LastBeepTick = 0;
  // Tick count (ms) of the last refresh of the progress or compiling window.
  uint32_t LastProgressTime = 0;
  // The active child window as the main frame's idle handler last saw it; an
  // opaque window reference to the engine. Set to nothing while a box is up.
  void* ActiveChildForm = nullptr;
  // Where the Debug window was when the user last closed it; a new Debug
  // window opens there (Width 0: never closed yet).
  struct TWindowPlacement {
    int16_t Left = 0, Top = 0, Width = 0, Height = 0;
  } DebugWindowPlacement;

  void Reset() { *this = {}; }
};
extern TRunState Run;

// Keeps a run flag at a value for the length of a command or a run and puts
// back what it was, however the command ends.
class TFlagScope {
 public:
  TFlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~TFlagScope() { flag_ = saved_; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

// Keeps the error a command has pending across a step that reports through
// ErrorCode and so starts it afresh (a table built, a window filled after
// the calculation): without it the pending error is cleared before the
// command shows it, and a failure passes for a success. When the step ends
// without an error of its own, the pending error (with its text and
// message parameters) stands again; a step's own error stands only where
// none was pending (the first error is the one reported).
class TKeepPendingError {
 public:
  TKeepPendingError()
      : code_(Run.ErrorCode), text_(Run.ErrorText), help_(Run.PendingHelpContext) {
    for (int i = 0; i < 5; ++i) params_[i] = Run.MessageParams[i];
  }
  ~TKeepPendingError() {
    // Nothing was pending; or a pending warning yields to what the step raised.
    if (code_ == 0 || (code_ < 0 && Run.ErrorCode != 0)) return;
    Run.ErrorCode = code_;
    Run.ErrorText = text_;
    Run.PendingHelpContext = help_;
    for (int i = 0; i < 5; ++i) Run.MessageParams[i] = params_[i];
  }
  TKeepPendingError(const TKeepPendingError&) = delete;
  TKeepPendingError& operator=(const TKeepPendingError&) = delete;

 private:
  int32_t code_;
  std::string text_;
  int32_t help_;
  std::string params_[5];
};

}  // namespace kov
