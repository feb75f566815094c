// The calls in progress during evaluation, newest first. The error box offers
// them through its Traceback button; the Debug window shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Warnings.h"

namespace kov {

struct TProblemRec;
struct TEquationRec;

struct TTracebackRecord {
  TProblemRec* Problem = nullptr;     // problem being evaluated
  int32_t Routine = 0;                // RoutineTable index; 0 main program, Module or Subprogram
  int32_t CallNumber = 0;             // call counter when the entry was made
  TEquationRec* Equation = nullptr;   // equation being evaluated (follows evaluation)
  uint8_t LibraryFlag = 0;
  uint8_t PrivateFlag = 0;
  std::string CalledName;             // name of the routine or problem, for display
  int32_t Kind = 0;                   // kind of the call (routine kind; 0 problem)
};

// At most this many records; a push onto a full list empties it first.
inline constexpr std::size_t MaxTracebackRecords = 200;

// Adds a record at the front (emptying a full list of 200 records first).
void TracebackPush(const TTracebackRecord& record);

// Frees every record and empties the list; called at each compile so that a
// message box offers a traceback only for the calls of the current calculation.
void ClearTraceback();

// The evaluator's entry for every evaluation of an equation: Routine 0 with
// the problem's call counter for equations of a main program, Module or
// Subprogram; the routine's index and call counter for a routine statement.
// The first record of the same call follows the equation; records of calls
// that have returned are dropped; a new call is pushed.
void TracebackEnter(TProblemRec* problem, int32_t routine, int32_t callNumber,
                    TEquationRec* equation);

// ---- Function result memo (per user routine, up to ten argument sets) ----------------
// Called after the inputs were copied into the input locals: true when an
// earlier call with the same inputs (in this table run) supplies the locals,
// which are then restored, and the warnings that earlier run raised are
// raised again (the routine's side effects, PRINT and the like, are not
// repeated: a warning does not change how often its body runs).
bool FindMemoSlot(int32_t routineIndex);
bool MemoSlotMatches(int32_t routineIndex, int32_t slot);
// Keeps the routine's locals in its current slot after a run of its body,
// with the warnings that run raised (UserWarned: a WARNING call among them).
void StoreMemo(int32_t routineIndex, const TWarningRecord& warnings = TWarningRecord{}, bool userWarned = false);
// Checks that a call passes no more array elements than the header declares
// (ErrorCode 186 with help context 231).
struct TCallRecord;
void CheckArrayArgumentSizes(int32_t routineIndex, const TCallRecord* call);
// The same check for argument K of the header (inputs, then a Procedure's
// outputs) given Supplied elements: false with ErrorCode 186 when it holds
// more than the header declares.
bool CheckArgumentSize(int32_t routineIndex, int32_t k, int32_t supplied);

}  // namespace kov
