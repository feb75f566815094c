// User Functions and Procedures as the compiler builds them (the records
// themselves are core/RoutineRecords.h): their local variables, the FUNCTION and PROCEDURE headers with their argument lists, the
// END of a routine with the resolution of its labels, the CALL of a
// Procedure, the translation of a Function reference in an equation (code
// 208), and the freeing of routines.
//
// A routine's body is a chain of TEquationRec records (FirstStatement) that
// the routine executor walks; its locals are numbered 0 (the routine's own
// name, a Function's result), then the arguments (inputs, then outputs), then
// the locals met in the body, in order of creation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Records.h"
#include "core/RoutineRecords.h"

namespace kov {

struct TNameContext;

// The elements of a range argument X[1..3] (X[1], X[2], X[3]) appended to
// Out (an argument without a range is itself); a second range expands in
// turn. Error 14 for a range that does not close.
void ExpandRange(const std::string& arg, std::vector<std::string>& out);

// ---- Headers and END --------------------------------------------------------------
// PROCEDURE header: rewritten into a FUNCTION header and completed.
void CompileProcedureStatement(std::string& text, bool& handled, int32_t startPos, int32_t endPos);
// FUNCTION header and the END of a Function or Procedure.
void CompileFunctionStatement(std::string& text, bool& handled, int32_t startPos, int32_t endPos);
// The index to use for a routine named Name (error 40 past the limit).
int32_t FindOrAddRoutine(const std::string& name, const std::string& header, bool& isNew);
// ErrorCode 387 when Name is taken (built-in, property, routine when
// IncludeRoutines, outside routine).
void CheckRoutineName(const std::string& name, bool includeRoutines);
// After the text: a routine whose END was never met is reported with its
// header selected.
void CheckRoutineClosed();
// At the start of a compile pass: in pass 1 every routine that is not from a
// library counts as undeclared until its header is compiled again (a
// routine deleted from the text can no longer be called); in every pass the
// use marks, call counters and memo are reset.
void ResetRoutinesForPass();

// ---- Calls ----------------------------------------------------------------------------
// CALL of a user Procedure or of ERROR/WARNING; Text is the part after
// "CALL ". False when the name is none of them.
bool TranslateProcedureCall(std::string& text, int32_t startPos, int32_t endPos, int32_t lineNo);
// Name translator of a user Function reference (code 208).
bool TranslateUserFunction(TNameContext& ctx);
// Next argument of an argument list (ranges expanded through Expansion, which
// holds the elements still to come last-first);
// Word: 0 plain, a string index for the first element of a range, -1 for the
// further elements. Written (when given) gets the argument as it stands in
// the list, a range unexpanded, when Word is not -1. False when no argument
// is left.
bool NextArgument(std::vector<std::string>& expansion, std::string& arg, int32_t& word,
                  std::string& rest, std::string* written = nullptr);

// ---- Locals -------------------------------------------------------------------------
// Number of the local Name of CurrentRoutine, created when absent (0 with
// ErrorCode set on failure; 0 is also the own name of a Function).
int32_t FindOrAddLocalVariable(const std::string& name, int32_t posOffset);
// Local Name of Routine: its number (-1 absent), Kind (its work word) and Value.
int32_t FindLocalVar(const std::string& name, int32_t routine, int32_t& kind, Extended& value);
// Slot of Key in the local hash of Routine, 0 when it has no table.
int32_t LocalVarHashSlot(const std::string& key, int32_t routine);
void BuildLocalVarIndex(int32_t routine);
// Operand translation of a name inside a routine (-3 and the local number).
void TranslateLocalVariable(const std::string& name);

// ---- Freeing ------------------------------------------------------------------------
void DisposeRoutine(int32_t index);
void DisposeRoutines();
void SaveLocalVariableUnits(const TRoutineRec& r);
void DisposeLocalVarChain(std::vector<TLocalVarRec>& locals);
// Units kept from disposed routines: routine name, local name, units.
struct TLocalUnitsRec {
  std::string RoutineName, LocalName, Units;
  // The local's display format and display word, as documents store them.
  TDisplayFormat Format{3, 4};
  int16_t DisplayWord = 1;
};

// Installs the routine support into the translator, the evaluator and the
// string-variable lookup of the core (once; safe to call again).
void InstallRoutineSupport();

}  // namespace kov
