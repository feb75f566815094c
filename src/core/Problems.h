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
