// The solve step after a compile pass without error: degrees of freedom, the
// one-unknown sweep, guesses and limits, blocking and solving, the report of
// the outcome and the work queued by directives.
#pragma once

#include <cstdint>

#include "compiler/CompileError.h"
#include "core/CompileStats.h"
#include "core/Warnings.h"
#include "solver/SolveDriver.h"

namespace kov {

// Tick count at the end of the calculation (the start: SolveStartTime of
// solver/SolveDriver.h; MinMaxDegreesOfFreedom: core/CompileStats.h;
// WarningsPending: core/Warnings.h; LastOfferedError: compiler/CompileError.h).
extern uint32_t SolveEndTime;
extern bool DisplayWarnings;

// Solves the compiled main program; leaves ErrorCode (0 success, 58 after an
// offered failure, 100 with the counts text in batch mode, or the code of a
// failure already shown).
void RunSolve();
// Shows ErrorCode for CurrentProblem's ProblemEquation.
void ShowSolveError();

}  // namespace kov
