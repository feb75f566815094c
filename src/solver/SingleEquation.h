// The one-unknown solve: an equation that holds exactly one unknown is solved
// by itself, before any blocking, by a safeguarded secant search on that
// unknown. The sweep repeats over the equation list until a pass solves
// nothing, retrying failures from random starting points.
#pragma once

#include <cstdint>

#include "core/MessageNumbers.h"

namespace kov {

struct TEquationRec;

// Block numbers of assigned statements (x = 3), which the sweep passes over.
constexpr int32_t AssignedStatementBlock = -32766;

// Tries to solve Equation for its one unknown; Solved tells whether it did.
// Counter is the running (negative) block number of one-unknown solutions.
void SolveSingleEquation(TEquationRec* Equation, int32_t& Counter, bool& Solved, bool RandomStart);
// Sweeps the equations of CurrentProblem until a sweep solves nothing. With
// BlockFirst, guesses and limits are applied and every problem is blocked first.
void SolveSingleEquations(bool BlockFirst);

// Uniform random number in [0, 1) of the solver's retries (reseedable for tests).
double SolverRandom();
void SeedSolverRandom(uint32_t seed);

}  // namespace kov
