// A Subprogram (or a Module solved as one) called from an equation: code word
// 253. Evaluating the call solves the Subprogram's own problem with the
// call's inputs (a solve nested inside the caller's evaluation) and returns
// the wanted output. The inputs, $COMMON values and outputs of the last call
// are remembered, so that a call with equal inputs (the further outputs of one
// CALL, the Jacobian columns of other variables) is not solved again.
//
// Operands of code 253, bottom to top: the inputs (InputCount values), the
// wanted output number, the values of the main-program variables the
// Subprogram links through $COMMON (their count follows; they are passed so
// that the block decomposition sees the dependence), that count, and the
// problem number. All of them are replaced by the output's value.
#pragma once

#include <cstdint>

#include "core/Globals.h"

namespace kov {

struct TProblemRec;

// Installs the handler of code 253 with the evaluator (safe to call again).
void InstallModuleCallHandler();

// Solves Subprogram P for Inputs[0..InputCount-1] (reusing the last result
// when inputs and $COMMON values are unchanged) and returns the value of
// output K. Routine > 0 when the call is made inside a Function or Procedure.
// CurrentProblem, CurrentRoutine and the evaluator's stop line are restored.
// Errors: 249 (a Module called inside a routine), 333 ($COMMON variable not
// defined in the main program), those of the nested solve.
// In complex mode ImagInputs (when given) are the inputs' imaginary parts and
// ImagResult receives output K's: a complex Subprogram's arguments are the
// real parts of its complex variables, whose partners hold those parts; for
// a Subprogram that computes with real numbers the part is 0.
Extended SolveSubprogramCall(TProblemRec* P, const Extended* Inputs, int32_t K, int32_t Routine,
                             const Extended* ImagInputs = nullptr, Extended* ImagResult = nullptr);

// Remembers the structure of P as its definition left it (unknowns and their
// order, first-use positions, solved flags of its equations), so that every
// executed call starts from it: a solve marks equations solved and takes
// variables out of the unknowns.
void RememberSubprogramStructure(TProblemRec* P);

}  // namespace kov
