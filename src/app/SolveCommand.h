// The solve step after a compile pass without error: degrees of freedom, the
// one-unknown sweep, guesses and limits, blocking and solving, the report of
// the outcome and the work queued by directives; and the Solve and Check
// commands around the compile pass, which return their outcome.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/CompileError.h"
#include "core/CompileStats.h"
#include "core/Warnings.h"
#include "solver/SolveDriver.h"

namespace kov {

// What a Solve or Check command came to. ErrorCode and the message
// parameters keep their meaning for the routines of the pass; callers of the
// command read this.
enum class TSolveStatus : uint8_t {
  Solved,     // the values are in the main program's records
  Checked,    // a Check without error
  Failed,     // MessageNumber and MessageText say why
  Cancelled,  // stopped by the user, or a question declined (message 58)
};

struct TSolveResult {
  TSolveStatus Status = TSolveStatus::Solved;
  // The failure's message number (58 when cancelled); 0 when solved or checked.
  int32_t MessageNumber = 0;
  // The failure's message as it was reported to the user (Windows-1252).
  std::string MessageText;
  // The statistics line of a Check asked to show the counts; for a text with
  // nothing to solve, the note that says so (Solve and Check).
  std::string CountsText;
  // Newton iterations of the last block of the main program that was
  // solved; 0 when no block was iterated.
  int32_t Iterations = 0;
  // The main program's block whose solution failed; 0 when the failure
  // (if any) did not come from solving a block.
  int32_t FailingBlock = 0;
  // An error of the work after a solution ($EXPORT, $SAVELOOKUP ...), shown
  // to the user; the solution stands. 0 when there was none.
  int32_t AfterSolveError = 0;
  std::string AfterSolveMessage;
  // A Solve of traced variables rebuilt the lookup table "TRACE".
  bool TraceTableBuilt = false;
};


// Solves the compiled main program; leaves ErrorCode (0 success, 58 after an
// offered failure, 100 with the counts text in batch mode, or the code of a
// failure already shown).
void RunSolve();
// Shows ErrorCode for CurrentProblem's ProblemEquation.
void ShowSolveError();

// The Solve command (CheckOnly false) or the Check command with its counts
// (true) on the text in the equations editor: compiles, solves and reports
// as the menu commands do, and returns the outcome. ErrorCode is left as the
// pass left it.
TSolveResult RunSolveCommand(bool checkOnly);

}  // namespace kov
