// The problem records of the workspace: the main program and every Module or
// Subprogram, the problem being compiled or solved, and the creation of a
// record. Freeing problems and the File/New reset are the workspace's
// (app/Workspace.h); freeing equations is the compiler's
// (compiler/EquationRecords.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/Records.h"

namespace kov {

// Item 0 is the main program, then one item per Module or Subprogram in order
// of creation; the records are owned by ProblemRecords.
extern std::vector<TProblemRec*> ProblemList;
// The owner of every problem record (ProblemList and MainProblem only point
// at them).
extern TRecordStore<TProblemRec> ProblemRecords;
// The problem being compiled, solved or shown.
extern TProblemRec* CurrentProblem;
// The main program (ProblemList[0]).
extern TProblemRec* MainProblem;
// Set by the Exit command: library problems and routines are freed too.
extern bool ProgramExiting;
// Set while a library file is being loaded.
extern bool LoadingLibrary;
// The equations are compiled and unchanged since (0/1).
extern bool Compiled;
// Remembered last states of the steam and refrigerant routines, [1..10].
extern std::array<Extended, 11> SteamLastState;
extern std::array<Extended, 11> RefrigerantLastState;

// The main program's name (message 506; "Main" without the catalogue).
std::string MainProgramName();
// A problem that a reset frees: not from a library, or any while ProgramExiting.
bool Disposable(const TProblemRec* p);

// Allocates and initialises a record and appends it to ProblemList.
TProblemRec* NewProblemRec();
// The Module or Subprogram of that name (case-insensitive), created when
// absent. The caller stores Name and UpperName of a new record.
TProblemRec* FindOrCreateProblem(const std::string& name);
// Frees every variable record of p and empties its counts and hash.
void ClearProblemVariables(TProblemRec* p);

}  // namespace kov
