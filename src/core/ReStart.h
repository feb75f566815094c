// Problem records (the main program and every Module or Subprogram), the
// freeing of problems and equations, the forgetting of a solution, and the
// File/New reset of the whole workspace.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/Records.h"

namespace kov {

// Item 0 is the main program, then one item per Module or Subprogram in order
// of creation. Every record (and everything it points to) belongs to the list.
extern std::vector<TProblemRec*> ProblemList;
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

// Creates ProblemList with the main program (named by message 506), sets
// CurrentProblem and MainProblem and runs ResetWorkspace. Safe to call again:
// an existing list is freed first. Called once at start-up (and by tests).
void InitProblems();

// Allocates and initialises a record and appends it to ProblemList.
TProblemRec* NewProblemRec();
// The Module or Subprogram of that name (case-insensitive), created when
// absent. The caller stores Name and UpperName of a new record.
TProblemRec* FindOrCreateProblem(const std::string& name);
// Frees every variable record of p and empties its counts and hash.
void ClearProblemVariables(TProblemRec* p);
// Frees p with everything it owns (does not touch ProblemList).
void DisposeProblemRec(TProblemRec* p);
// Frees every Module and Subprogram except library ones (all while
// ProgramExiting), packs ProblemList.
void DisposeProblems();
// Frees e and everything it owns; e becomes its successor.
void DisposeEquation(TEquationRec*& e);
// Frees a whole equation chain; head becomes nullptr.
void DisposeEquationChain(TEquationRec*& head);
// Frees a chain of call records.
void DisposeCallChain(TCallRecord*& head);
// Forgets the solution and the compiled equations. Mode 1 also drops the
// user routines, mode 2 keeps them.
void ClearSolution(int mode);
// Frees every entry of the random-value cache of the RANDOM functions.
void ClearRandomValues();
// File/New, start-up, before a document is read: empties the workspace.
void ResetWorkspace();
// Frees everything at program exit (sets ProgramExiting).
void DisposeAllProblems();

// Owners of the auxiliary records attached to equations and problems register
// how to free them (the types are not complete here). Unset hooks mean the
// owner does not exist yet and nothing was allocated.
struct TDisposeHooks {
  void (*FluidChain)(TFluid*) = nullptr;
  void (*IntegralChain)(TIntegralObj*) = nullptr;
  void (*SumChain)(TSumRecord*) = nullptr;
  void (*AuxBlock)(void*) = nullptr;            // DUPLICATE information
  void (*IncidenceLists)(TProblemRec*) = nullptr;  // block-decomposition work
  void (*Routines)() = nullptr;                 // user Functions/Procedures
  void (*CommentList)() = nullptr;              // keep marked comments, free the rest
  void (*Tables)() = nullptr;
  void (*Plots)() = nullptr;
  void (*Diagram)() = nullptr;
  void (*Report)() = nullptr;
  void (*LookupFiles)() = nullptr;
  void (*ExtraReset)() = nullptr;               // further run-state resets
  void (*RandomValues)() = nullptr;             // the random-value cache
};
TDisposeHooks& DisposeHooks();

}  // namespace kov
