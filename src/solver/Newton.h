// The block Newton solver: solves the blocks of the block decomposition one
// after another by a damped Newton iteration. Residuals come from the
// evaluator; the Jacobian from one sweep over each equation's code where it
// holds only arithmetic and smooth built-in functions (solver/Derivatives),
// from one-sided difference quotients elsewhere. The linear step of a small
// block comes from a sparse LU factorisation with threshold pivoting that
// works on the incidence elements themselves, whose pivot order later
// iterations of the block use again while its pivots stay sound; a large
// block goes to a sparse direct LU in double precision (KLU: its pattern
// analysed once, refactorised in the kept order), a dense one to a dense LU,
// both refined on residuals in extended precision where the double solution
// falls short; a block either of them finds singular goes to the own LU and
// its messages. Steps are clamped to the variables' limits and halved when
// the residual grows; a singular Jacobian leads to random restarts.
// Everything works on CurrentProblem.
#pragma once

#include <cstdint>

#include "core/Globals.h"

namespace kov {

struct TEquationRec;

// Solves the blocks FromBlock..ToBlock (-1, 32766: all). Leaves ErrorCode.
void SolveBlocks(int32_t FromBlock, int32_t ToBlock);
// The Newton iteration of one block; BlockFirstRow/BlockLastRow hold its range.
void SolveBlock(int32_t Block);

// Pieces of the iteration (over BlockFirstRow..BlockLastRow of CurrentProblem).
void EvaluateBlockResiduals(bool Store);
void ComputeJacobian();
Extended PartialDerivative(int32_t VarIndex, TEquationRec* Equation);
// Step becomes the solution d of J d = r (indexed by slot; r = Step on entry).
void SolveLinearSystem(Extended* Step);
// Step becomes the solution of J d = r with the factors of the last
// SolveLinearSystem of the current block (r = Step on entry); false, Step
// unchanged, when they are no longer at hand (another block was factorised
// since, or none was).
bool SolveWithLastFactors(Extended* Step);
void HalveStepIfWorse();
void RandomRestarts();
void ReportBlockInconsistency();

// Whether this build factorises dense blocks (64 slots or more, a quarter
// full) by a dense LU of their own (Solving.LinearWork.Dense).
bool DenseFactorisationBuilt();

// What the sparse direct LU of large blocks has done since the solve state
// was last reset: analyses of a pattern, numeric factorisations with pivot
// search, refactorisations in a kept order, and refinement steps kept.
struct TSparseDirectCounts {
  int32_t Analyses = 0, Factorisations = 0, Refactorisations = 0, Refinements = 0;
};
TSparseDirectCounts SparseDirectCounts();

// Moves X into the limits of variable VarIndex (lower + 1E-100 below, upper -
// 1E-100 above; Clamped tells). Limits given by other variables are refreshed
// first; equal limits with X between them are error 225.
void ClampToBounds(int32_t VarIndex, Extended& X, bool& Clamped);

}  // namespace kov
