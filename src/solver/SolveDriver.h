// The solve driver: the layer between the Solve command and the block solver.
// SolveProblem solves the blocked equations of CurrentProblem; around it sit
// the helpers that every solver part uses: the evaluation of one residual with
// floating-point faults turned into errors, the application of guesses and of
// limits given by other variables, and the check for equations that limits
// kept off their solution.
#pragma once

#include <cstdint>
#include <cfenv>
#include <string>

#include "core/Globals.h"

namespace kov {

struct TEquationRec;
struct TProblemRec;

// The progress window of a solve of the main program, installed by the
// windows (each may stay null: the solve then runs without one).
struct TProgressWindow {
  void (*Create)(bool show) = nullptr;
  void (*SetCaption)(const std::string& caption) = nullptr;  // of the window that exists
  void (*Draw)() = nullptr;              // redraws at most every 500 ms, runs pending events
  void (*BlockDisplay)() = nullptr;      // switch to the block display
  void (*FinalDisplay)() = nullptr;      // final display, then its WaitEvent
  void (*Release)() = nullptr;
  bool (*Exists)() = nullptr;
  bool (*IntegrationDisplay)() = nullptr;  // true while it shows integration steps
  // The integral stepping of the main program begins (true) or ends.
  void (*SetIntegrationDisplay)(bool on) = nullptr;
};
TProgressWindow& ProgressWindow();
// Asks the progress window (when there is one) to redraw.
void DrawProgress();

// Adds the catalogue text of Message (placeholders from MessageParams) to the
// warnings window.
void AddSolverWarning(int32_t Message);

// Solves CurrentProblem after BlockEquations: results in the variables,
// failures in ErrorCode.
void SolveProblem();

// EvaluateEquation(E, Mode) with the floating-point faults of the evaluation
// turned into errors: invalid operation 317, division by zero 318, overflow
// 319, each with the result 1.0.
Extended EvaluateResidual(TEquationRec* E, int32_t Mode = 0);

// A sweep over the equations of a block: the fault flags the caller left are
// put aside once for the whole sweep (and restored at its end), so that each
// residual of the sweep tests them once only; the clock is read for a user
// break at every SweepBreakInterval-th equation instead of at every one.
class TResidualSweep {
 public:
  TResidualSweep();
  ~TResidualSweep();
  TResidualSweep(const TResidualSweep&) = delete;
  TResidualSweep& operator=(const TResidualSweep&) = delete;
  // EvaluateResidual(E) within the sweep: the same result, errors and blame.
  Extended Residual(TEquationRec* E);

 private:
  int SavedFlags_;
  fexcept_t Saved_;
  int32_t Count_ = 0;
};
constexpr int32_t SweepBreakInterval = 64;

// False when value(v) is unset (-9999); otherwise value(v) is moved into v's
// limits and the result is true.
bool ClampLinkedValue(int32_t VarIndex);
// Resolves limits and guess given by other variables; with UseGuess the guess
// becomes the value. Errors 225; warning 52.
void ApplyGuessAndLimits(int32_t VarIndex, bool UseGuess);
void ApplyAllGuessesAndLimits();
// v's name for messages (a Module's variable as "x in module PUMP").
std::string ModuleVariableText(int32_t VarIndex);

// Finds equations that limits kept off their solution (error 54).
void CheckConstrainedEquations(bool Quiet);
// LargestResidual := the Residual of largest magnitude (signed) of CurrentProblem.
void LargestProblemResidual();

}  // namespace kov
