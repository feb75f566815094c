// Solve Table: the equations are compiled once and then solved once for every
// run (row) of a range of the current parametric table. A run's input cells
// become the values of their variables, the problem is solved, and the value
// of every table variable is written back into the run's row; the next run
// starts from the state the compile left (saved once, put back before each
// run), so that a failing run cannot spoil the ones after it.
//
// The integral function over a table column sums one trapezoid per run.
// Min/Max Table and Uncertainty Propagation Table run through the same loop;
// their own work (the optimiser, the propagation of uncertainties) is reached
// through TSolveTableHooks, which the subsystems that own them fill in.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Globals.h"

namespace kov {

struct TProblemRec;

// The options of Solve Table and what the last table solution came to. The
// run range and the run in progress are in Tables (tables/TableState.h) and
// Run (TableRunNumber, CurrentTableName).
struct TSolveTableState {
  // ---- Options of the Solve Table dialog (documents keep the middle two)
  uint8_t SolveTableReverse = 0;     // "Solve in reverse order"
  uint8_t StopOnTableError = 1;      // "Stop if error occurs"
  uint8_t UpdateGuessesInTable = 1;  // "Update guess values"
  uint8_t UseDiagramInput = 0;       // "Use input from Diagram"
  uint8_t TableUnitWarnings = 0;     // "Show unit checking warnings"
  // Every table of several was chosen last time: the dialog offers all again.
  uint8_t SolveAllTables = 0;

  // ---- Animation of the diagram (repeats the range while AnimationLoop is set)
  uint8_t AnimationLoop = 0;
  int32_t AnimationInterval = 8;  // speed 1..12

  // ---- Set by the callers that solve several times per run
  uint8_t TableIntegralUncertainty = 0;

  // ---- Set while DoSolveTable runs: the runs let events in, and a start
  // of another table run among them is refused.
  uint8_t RunsGoing = 0;

  // ---- What the last DoSolveTable came to
  // The compile before the runs failed and reported its own error.
  uint8_t TableCompileFailed = 0;
  // The block decomposition of a run failed and showed why (the table stopped).
  uint8_t BlockingFailed = 0;
  // Runs that ended with an error, with a warning, or with equations held
  // at a limit, in the order they were solved.
  std::vector<int32_t> ErrorRuns, WarningRuns, ConstrainedRuns;
  // The number of input cells the last run set (variables that no equation
  // uses are not counted).
  int32_t RunInputCount = 0;

  // ---- The Integral table's run tabs (one copy of the table per run)
  // Captions in tab order ("Run 3", ...) and the tab selected (0-based).
  std::vector<std::string> IntegralRunTabs;
  int32_t IntegralRunTab = -1;

  // ---- Saved guesses of every problem (SaveAllGuesses), by problem
  std::unordered_map<const TProblemRec*, std::vector<Extended>> SavedGuesses;

  void Reset() { *this = {}; }
};

// What Solve Table needs of the subsystems that come later: the optimiser of
// Min/Max Table and the uncertainty propagation. Every entry may stay empty;
// the loop then goes on without that work.
struct TSolveTableHooks {
  // Min/Max Table: starts a table optimisation (call counter, sign, best
  // value); each run is then optimised by the Min/Max command's DoMinMax.
  void (*StartMinMaxTable)() = nullptr;
  // Uncertainty Propagation Table: the measured variables whose uncertainty
  // comes from a column take it from the run's inputs; after the run's solve,
  // the calculated variables' uncertainties by central differences.
  void (*ApplyRunUncertainties)() = nullptr;
  void (*RunUncertainty)() = nullptr;
  // The plot window: after each run solved without error (live plotting of
  // the run's point) and after the whole table (automatic update).
  void (*RunSolved)(int32_t run) = nullptr;
  void (*TableSolved)() = nullptr;
  // The diagram's animation: one frame after each run solved without error
  // while the animation runs (not for Min/Max or uncertainty tables).
  void (*AnimationFrame)(int32_t run) = nullptr;
};
TSolveTableHooks& SolveTableHooks();

// ---- The entry and the run loop ----------------------------------------------

// Solves the current parametric table over Tables.FirstRun..Tables.LastRun
// with the options of Commands.SolveTable; shows what went wrong. ErrorCode is 0
// afterwards on success, after a summary of failing runs and after the
// Debug question of a run whose equations and unknowns differ (100 in batch
// work, with the text in ErrorText); otherwise the code of the error shown
// (58 after a cancel).
void DoSolveTable();
// The run loop: compiles, then solves the runs. Outcome in ErrorCode, the
// table, the variables and Commands.SolveTable.
void SolveTableRuns();
// The next run in solving order; false when the range is done.
bool NextTableRun(int32_t& run);

// ---- Guesses -----------------------------------------------------------------------
// Keeps each variable's guess of every problem.
void SaveAllGuesses();
// Gives every variable its kept guess back and forgets the copies.
void RestoreAllGuesses();
// Every variable's guess becomes its value, moved inside its limits.
void UpdateTableGuesses();

// ---- One run -----------------------------------------------------------------------
// Copies the input cells of row Run into their variables (of the main
// problem, current meanwhile; ErrorCode 0 first). Errors 44, 309 and 45 leave
// the run an error run.
void ApplyRunInputs(int32_t run);
// Stores the value of every table variable that the equations use into row Run.
void WriteRunResults(int32_t run);
// 1-based position of the variable among the current parametric table's
// columns; 0 with ErrorCode 71 when none.
// ColNo of the parametric column of the variable, 0 when none.
// Input flag of cell (Row, ColNo) of the current parametric table.
// Before the first run and at the start of every animation pass.
void PrepareTableIntegrals();
// After every run that writes results, after an error run and after a run
// that stops the loop: the integrals' steps, and a copy of the Integral table.
void StoreRunIntegrals();
// Uncertainty Propagation Table: the calculated variables' uncertainties in
// this run by central differences.
void RunUncertainty();
// Builds the Integral table's run tabs (one per run, in solving order).
void BuildIntegralRunTabs();

// Pause (ms) and skip of one animation frame at speed Interval (1..12; any
// other value counts as 8) over a table of Rows rows.
void AnimationPauseAndSkip(int32_t interval, int32_t rows, int32_t& pauseMs, int32_t& skip);

}  // namespace kov
