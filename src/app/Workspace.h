// The workspace of the open document: the File/New reset of everything the
// layers hold for it, the freeing of problems, and the freeing of everything
// at program exit. The problem records themselves are core/Problems.h.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "core/Problems.h"

namespace kov {

// Creates ProblemList with the main program (named by message 506), sets
// CurrentProblem and MainProblem and runs ResetWorkspace. Safe to call again:
// an existing list is freed first. Called once at start-up (and by tests).
void InitProblems();

// Makes the main program the current problem for good: a document opened,
// read or started anew begins in it, and the Solution window, closed, leaves
// it current. The one lasting switch of the current problem; everywhere else
// a TCurrentProblemScope switches it and puts the one before back.
void MakeMainProblemCurrent();

// Frees p with everything it owns (does not touch ProblemList).
void DisposeProblemRec(TProblemRec* p);
// Frees every Module and Subprogram except library ones (all while
// ProgramExiting), packs ProblemList.
void DisposeProblems();
// File/New, start-up, before a document is read: empties the workspace.
void ResetWorkspace();
// File/New and the macro's NEW: an empty document, without the tables,
// plots and lookup tables of the one before (they would name its variables).
void StartEmptyDocument();
// Frees everything at program exit (sets ProgramExiting).
void DisposeAllProblems();

// The values of every variable of every problem, by problem and variable
// name, so that a check compile (which may make the records anew) does not
// change the values shown.
using TKeptValues = std::map<std::pair<std::string, std::string>, Extended>;
TKeptValues KeepVariableValues();
void RestoreVariableValues(const TKeptValues& kept);

}  // namespace kov
