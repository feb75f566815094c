// User Functions and Procedures: the routine records and their local
// variables, the FUNCTION and PROCEDURE headers with their argument lists, the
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

namespace kov {

struct TNameContext;

// At most this many Functions and Procedures exist at a time (message 40).
constexpr int32_t MaxRoutines = 500;
// A routine entered again while it runs (message 38: recursion); earlier name,
// code names it as core/MessageNumbers.h does.
constexpr int MsgRoutineRecursion = msgRoutineRecursion;
// Memo slots of remembered argument sets per routine.
constexpr int32_t MemoSlotCount = 10;

struct TLocalVarRec {
  std::string Name;                 // as written (at most 30 characters)
  std::string Key;                  // upper case
  Extended Value = NotDefinedValue;
  std::string Units;
  TDisplayFormat Format{3, 4};
  int16_t DisplayWord = 1;
  int32_t Number = 0;               // 0 own name, then 1, 2, ...; < 0 a $COMMON link
  int32_t WorkWord = 0;             // kind read by FindLocalVar; -1 once fixed by a constant
  int32_t Routine = 0;              // RoutineTable index
  uint8_t IsString = 0;             // name ends in "$" or holds "$["
  uint8_t AutoUnits = 0;
  int32_t CommonVar = 0;            // main-program variable shared through $COMMON (0 none)
};

struct TRoutineRec {
  std::string Name;                 // as written in the header
  std::string HeaderText;           // the whole header statement
  TEquationRec* FirstStatement = nullptr;
  // Every record of the body in order of creation (owned): the chain from
  // FirstStatement leaves out the ELSE branches of one-line IFs.
  std::vector<TEquationRec*> Statements;
  std::vector<TLocalVarRec> Locals; // [0] own name, then arguments, then body locals
  int32_t InputCount = 0;           // ranges counted element by element
  int32_t OutputCount = 0;          // 0 for a Function
  int32_t InputsAsWritten = 0;
  int32_t OutputsAsWritten = 0;
  uint8_t ResultAssigned = 0;       // a body statement assigns local 0
  int32_t HeaderStart = 0;
  int32_t HeaderEnd = 0;
  int32_t LineNumber = 0;
  int32_t DefinitionPos = 0;
  int32_t EndPos = 0;
  uint8_t LibraryRoutine = 0;
  std::string SourceFile;
  std::string Key;                  // upper-case name
  int32_t ColonPos = 0;
  // Built at END (BuildLocalVarIndex): local hash of 4 x locals slots, each
  // 0 or local index + 1.
  std::vector<int32_t> LocalHash;   // [1..LocalHashSize]
  int32_t LocalHashSize = 0;
  int32_t LocalSlotCount = 0;
  uint8_t HasCommonLinks = 0;
  uint8_t Defined = 0;
  uint8_t Closed = 0;               // its END was met
  uint8_t UsesTableRun = 0;
  uint8_t Used = 0;
  // The header's argument words (0 plain; a range: its string index, then -1
  // per further element) and the element count of every argument.
  TCallRecord CallTemplate;
  int32_t RequiredOutputs = 0;
  // Run time.
  uint8_t Active = 0;
  uint8_t WarningFlag = 0;
  int32_t CallCounter = 0;
  int32_t Depth = 0;                // calls of this routine in progress
  uint32_t StartTime = 0;
  int64_t TotalTime = 0;
  std::vector<std::string> PrintFiles;
  // Function result memo.
  uint8_t MemoOff = 0;
  // [1..10]: the values of every local, in the order of Locals (the other
  // fields of a local do not change between calls).
  std::array<std::vector<Extended>, MemoSlotCount + 1> MemoSlots;
  int32_t CurrentSlot = 1;
  int32_t MemoRun = 0;
  uint8_t MemoHit = 0;

  bool IsProcedure() const { return OutputCount > 0 || ColonPos > 0; }
};

// [1..RoutineCount]; [0] unused.
extern std::array<TRoutineRec*, MaxRoutines + 1> RoutineTable;
extern int32_t RoutineCount;
// "FuncProc " + index for each header, in text order.
extern std::vector<std::string> RoutineOrder;

// The routine record of index n (nullptr outside 1..RoutineCount).
TRoutineRec* Routine(int32_t n);
// Index of the routine whose key is Key (upper case), 0 when none.
int32_t FindRoutine(const std::string& key);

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
// further elements. False when no argument is left.
bool NextArgument(std::vector<std::string>& expansion, std::string& arg, int32_t& word,
                  std::string& rest);

// ---- Locals -------------------------------------------------------------------------
// Number of the local Name of CurrentRoutine, created when absent (0 with
// ErrorCode set on failure; 0 is also the own name of a Function).
int32_t FindOrAddLocalVariable(const std::string& name, int32_t posOffset);
// Local Name of Routine: its number (-1 absent), Kind (its work word) and Value.
int32_t FindLocalVar(const std::string& name, int32_t routine, int32_t& kind, Extended& value);
// Slot of Key in the local hash of Routine, 0 when it has no table.
int32_t LocalVarHashSlot(const std::string& key, int32_t routine);
void BuildLocalVarIndex(int32_t routine);
// Local n of the current routine := X, marked fixed; false when absent.
bool SetLocalConstant(int32_t n, Extended x);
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
};
extern std::vector<TLocalUnitsRec> LocalVariableUnits;

// Installs the routine support into the translator, the evaluator and the
// workspace reset (once; safe to call again).
void InstallRoutineSupport();

}  // namespace kov
