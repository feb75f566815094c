// Problem-level helpers shared by the compile driver, the Solve command and
// the menu commands: the one-line result of a compile (counts, verdict and
// compilation time), Update Guesses, Reset Guesses and Reset Limits, the
// removal of a fixed variable from the unknowns, the has-a-value tests, the
// automatically set units and the $TRACE recording hook.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Records.h"

namespace kov {

// ---- Operations --------------------------------------------------------------

// Equations of Problem that count for the degrees of freedom: records whose
// diagram marker is 0 or whose text begins with "@". Leaves CurrentEquation nil.
int CountEquations(const TProblemRec* problem);

// The variables a Module or Subprogram has to find: those its equations use
// and the outputs that none uses, less its inputs (an input that no equation
// uses is not taken off: it never was in the count).
int UnitVariablesToFind(const TProblemRec* unit);

// The statistics line of a compile of Problem; sets MinMaxDegreesOfFreedom.
// French when the user's language is French and ProgramDir holds "KOV.FRA".
void CompileStatsText(TProblemRec* problem, int tableInputCount, std::string& text);
// The same line as a result ("" without a problem).
std::string CompileStatsText(TProblemRec* problem, int tableInputCount);

// Tenths of a second as "<seconds><separator><tenth> sec", for every time a
// window shows. Under a decimal point the whole seconds are left out below
// one second (".3 sec", as the program has always written them); under a
// decimal comma they are written ("0,3 sec"): a bare ",3" reads as a list
// separator before a 3.
std::string SecondsText(long long tenths, char decimalSeparator);
// The same with the language chosen by the caller.
void CompileStatsText(TProblemRec* problem, int tableInputCount, std::string& text, bool french);
// True when the statistics line is to be French.
bool CompileStatsInFrench();

// Guess := value for the variables of problem ProblemNo (1-based place in
// ProblemList; -1 for every problem); never writes BlankValue into a guess.
void UpdateGuesses(int problemNo);
// UpdateGuesses for every problem whose UpdateGuessesFlag is set.
void AutoUpdateGuesses();
// Guess (or lower and upper limit) of variable VarNo, or of every variable when
// VarNo is outside 1..VariableCount, := its first-letter default, in every
// problem of the text that is not a library problem.
void ResetGuesses(int varNo);
void ResetLimits(int varNo);

// Takes variable VarIndex out of CurrentProblem's unknowns list, renumbering
// the first-use positions of the later entries; nothing when it is absent.
void RemoveFromFirstUseList(int varIndex);
// While a sweep takes many unknowns out of Problem's list, the removals are
// only marked and the list is packed once at the end, so that the sweep stays
// linear. The first-use positions of the remaining unknowns stay valid
// meanwhile; the count and the list are right again after the End call.
class TDeferredUnknownRemovals {
 public:
  explicit TDeferredUnknownRemovals(TProblemRec* problem);
  ~TDeferredUnknownRemovals();
  TDeferredUnknownRemovals(const TDeferredUnknownRemovals&) = delete;
  TDeferredUnknownRemovals& operator=(const TDeferredUnknownRemovals&) = delete;

 private:
  bool owner_ = false;  // false when another deferral was already running
};

// Whether an equation's whole left side is a LOOKUP call (its text, without
// the "~" of a volatile equation, read in place): outside Functions and
// Procedures such an equation writes the cell; it is no equation of the
// system to solve, determines no variable and is not counted against them.
bool WritesLookupCell(const TEquationRec* e);

// Main-program variable Index has a value. A blank value is turned into -9999.
bool VarHasValue(int index);
// The same, or the variable has a saved value to show.
bool VarHasShownValue(int index);

// Before a compile: units set automatically are forgotten (problems that are
// not library problems).
void ClearAutoUnits();
// With the automatic-units preference on, the elements of the array of Name
// (Name holds "[") that have no units or automatic ones get Units.
void PropagateArrayUnits(const std::string& name, TProblemRec* problem,
                         const std::string& units, bool autoFlag);

// Records the value of a traced main-program variable (see TraceBuffers).
void RecordTraceValue(int varIndex);
// 1-based place of VarIndex in TracedVariables, 0 when not traced.
int TracedVariableIndex(int varIndex);

}  // namespace kov
