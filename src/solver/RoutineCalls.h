// Calls of user Functions and Procedures in the evaluator (code word 208) and
// the operand -3 (a local of the routine being run): the arguments leave the
// stack for the routine's input locals, the body runs statement by statement
// (GOTO, IF branches, assignments), and the result (a Function's own name, or
// the wanted output of a Procedure) goes back on the stack. Equal inputs
// reuse an earlier call's locals (the result memo of solver/Traceback).
//
// Nesting is bounded (MaxRoutineNesting): a Function that ends up calling
// itself through a chain of routines stops with a message instead of
// exhausting the stack; a body that never ends stops at a user break or at
// the time limit of the stop criteria.
#pragma once

#include <cstdint>

namespace kov {

struct TEvaluation;
struct TEquationRec;

// Calls of user routines that may be in progress at once.
constexpr int32_t MaxRoutineNesting = 100;

// The code 208 handler.
void CallUserRoutine(TEvaluation& ev, int32_t code);
// Runs the body of routine Index on its current locals (ErrorCode on failure).
void RunRoutineBody(int32_t index);
// Installs the handler of code 208, the operand -3 and the traceback hook in
// the evaluator (once; safe to call again).
void InstallRoutineCalls();

// Codes 254 and 255 (outside routines) are not installed here: without their
// unit the evaluator stops them with its clear "cannot be evaluated" text.

}  // namespace kov
