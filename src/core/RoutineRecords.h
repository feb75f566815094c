// The records of user Functions and Procedures that the compiler builds and
// the evaluator runs: the routine table with each routine's locals, body and
// run-time counters. The compiler's part (headers, END, calls, locals) is
// compiler/Routines.h; the execution is solver/RoutineCalls.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Records.h"
#include "core/Warnings.h"

namespace kov {

// At most this many Functions and Procedures exist at a time (message 40).
constexpr int32_t MaxRoutines = 500;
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
  std::vector<std::unique_ptr<TEquationRec>> Statements;
  std::vector<TLocalVarRec> Locals; // [0] own name, then arguments, then body locals
  int32_t InputCount = 0;           // ranges counted element by element
  int32_t OutputCount = 0;          // 0 for a Function
  int32_t InputsAsWritten = 0;
  int32_t OutputsAsWritten = 0;
  // The header's arguments as written, inputs then outputs, a range once as
  // it stands ("A[1..3]"): the formatted header shows them so.
  std::vector<std::string> ArgumentTexts;
  uint8_t ResultAssigned = 0;       // a body statement assigns local 0
  int32_t HeaderStart = 0;
  int32_t HeaderEnd = 0;
  int32_t LineNumber = 0;
  int32_t DefinitionPos = 0;
  int32_t EndPos = 0;
  uint8_t LibraryRoutine = 0;
  // Set by $PRIVATE in its body: a library's helper the catalogue does not list.
  uint8_t Private = 0;
  std::string SourceFile;
  // The library text that defined it (full path) and that library's help
  // file ("$" when it has none); empty for the document's own routines.
  std::string LibraryFile;
  std::string LibraryHelpFile;
  // Set when a library text being loaded (re)defines it; the loader marks
  // the routine as the library's and clears it.
  uint8_t MadeByLibraryLoad = 0;
  std::string Key;                  // upper-case name
  int32_t ColonPos = 0;
  // Built at END (BuildLocalVarIndex): local hash of 4 x locals slots, each
  // 0 or local index + 1.
  std::vector<int32_t> LocalHash;   // [1..LocalHashSize]
  int32_t LocalHashSize = 0;
  int32_t LocalSlotCount = 0;
  uint8_t HasCommonLinks = 0;
  // A routine it calls reads main-program variables ($COMMON): its results
  // depend on more than its own inputs and links, and are not reused.
  uint8_t CallsLinkedRoutine = 0;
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
  // The PRINT files of this run the user (or a run without one) did not
  // allow: asked once, refused again at every later call with the same
  // error code and file shown.
  struct TPrintRefusal {
    std::string Name;
    int32_t Code = 0;
    std::string Shown;
  };
  std::vector<TPrintRefusal> PrintRefusals;
  // Function result memo.
  uint8_t MemoOff = 0;
  // [1..10]: the values of every local, in the order of Locals (the other
  // fields of a local do not change between calls).
  std::array<std::vector<Extended>, MemoSlotCount + 1> MemoSlots;
  // [1..10]: what the run that filled the slot warned, raised again with
  // every answer the slot gives, and whether a WARNING of the user's was
  // among it.
  std::array<TWarningRecord, MemoSlotCount + 1> MemoWarnings;
  std::array<uint8_t, MemoSlotCount + 1> MemoUserWarned{};
  int32_t CurrentSlot = 1;
  int32_t MemoRun = 0;
  uint8_t MemoHit = 0;

  bool IsProcedure() const { return OutputCount > 0 || ColonPos > 0; }
};

// The routine record of index n (nullptr outside 1..RoutineCount).
TRoutineRec* Routine(int32_t n);
// Index of the routine whose key is Key (upper case), 0 when none.
int32_t FindRoutine(const std::string& key);

// For each local of R, whether the compiler made it for itself and it holds
// nothing of the user's: a Procedure's own name, the target print@ of a
// PRINT statement and the target of CALL ERROR and CALL WARNING. The lists
// of a routine's variables (Solution window, its copy, Variable
// Information, the LaTeX report) leave them out.
std::vector<bool> CompilerMadeLocals(const TRoutineRec& r);

}  // namespace kov
