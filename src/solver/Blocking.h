// Block decomposition: the unsolved equations of a problem become the rows of
// a sparse incidence matrix (one column per unknown); rows are matched to
// columns, the strongly connected components of the dependency graph are found,
// and rows and columns are renumbered so that the matrix is block
// lower-triangular. Block b then uses only unknowns of blocks 1..b and the
// blocks can be solved one after another. The same elements later carry the
// Jacobian and its LU factors (Newton.h).
//
// Elements are owned by TSolveWork::Incidence (index 0 is never used); the
// row and column heads and the element links are indices into it, 0 = none.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Globals.h"
#include "core/Records.h"

namespace kov {

struct TProblemRec;
struct TEquationRec;

// Blocks one problem or, with nullptr, every problem of ProblemList that has
// incidence heads, stopping at the first error. Each problem is current while
// it is blocked; the current problem is the caller's again afterwards. Errors
// are shown at once.
void BlockEquations(TProblemRec* Problem);

// A block decomposition kept for later solves of the same compiled problem
// (the runs of a table, the calls of a Module): what BlockEquations left in
// the problem, its equations and its variables, with the structure it was
// made from: the equations still unsolved and their code, the columns of
// the unknowns, the variables that give guesses and limits, and the main
// variables that called routines are linked to.
struct TKeptBlocking {
  bool Valid = false;
  // The structure.
  const TProblemRec* Problem = nullptr;
  int32_t UnknownCount = 0, EquationsToSolve = 0, VariableCount = 0;
  std::vector<const TEquationRec*> Equations;
  std::vector<int32_t> EquationState;   // solved flag and block number before
  std::vector<std::vector<int32_t>> Codes;  // of the unsolved equations
  std::vector<int32_t> RoutineLinks;    // of their calls, each list ended by 0
  std::vector<int16_t> VariableState;   // first use and links
  // The decomposition.
  std::vector<TIncidenceElement> Elements;  // [k - 1] is element k
  std::vector<uint8_t> Trimmed;             // element k - 1 left the lists
  std::vector<int32_t> RowHeads, ColumnHeads;  // the slots in use
  std::vector<int16_t> BlockEnds;              // [0..BlockCount]
  int16_t BlockCount = 0, BlockFirstRow = 0, BlockLastRow = 0;
  int32_t WorkRows = 0;
  std::vector<int32_t> BlockNumbers;        // of each equation after
  std::vector<int16_t> FirstBlocks, TableMarks;
};

// BlockEquations (Problem) for a solve whose compiled text may be solved
// again with the same structure: K's decomposition is put back when it was
// made from the structure that stands now; otherwise the equations are
// blocked and K keeps the new decomposition when blocking succeeds. With
// nullptr, a decomposition is kept only when the main program is the only
// problem. Invalidate K (Valid = false) whenever the text is compiled again.
void BlockEquationsKeeping(TKeptBlocking& K, TProblemRec* Problem = nullptr);

// The unknowns of P that a block of two or more equations of its present
// decomposition determines by itself: the block's equations use as many
// distinct unknowns as there are equations, so nothing outside the block can
// change them. Read from the decomposition BlockEquations left for an
// under-determined set (more unknowns than equations), whose rows keep every
// unknown of their equations; empty for any other set or without one. Sorted
// by variable number.
std::vector<int32_t> VariablesDeterminedByOwnBlocks(const TProblemRec* Problem);

// Frees every incidence element of one problem and clears its heads; nullptr
// does this for every problem.
void FreeIncidenceLists(TProblemRec* Problem);

// Over BlockFirstRow..BlockLastRow of CurrentProblem: rebuilds the column
// lists in increasing row order, then the row lists in increasing column order.
void SortSlotLists();

// For the slots BlockFirstRow..BlockLastRow of CurrentProblem: new row
// (column) s is old row (column) Perm[s]. Perm is indexed by slot.
void PermuteRows(const int32_t* Perm);
void PermuteColumns(const int32_t* Perm);

// Helpers shared with the Newton solver.
// The element with index k of CurrentProblem (k >= 1).
TIncidenceElement* Element(TProblemRec* p, int32_t k);
// Creates an element at the front of row r's and column c's lists; returns
// its index (0 when memory ran out; ErrorCode 75 is then set).
int32_t NewIncidenceElement(TProblemRec* p, int32_t r, int32_t c, int32_t variable,
                            TEquationRec* equation);
// Makes sure the head and mark arrays of p hold slots 0..n.
void EnsureIncidenceArrays(TProblemRec* p, int32_t n);

}  // namespace kov
