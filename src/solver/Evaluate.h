// The evaluator: runs the postfix code of one compiled equation on a fixed
// stack of extended reals and returns its residual (left side minus right
// side), leaving the relative residual in the equation record. It is the only
// place where compiled code is executed and the innermost loop of every solve,
// so nothing is allocated per evaluation.
//
// The evaluator itself knows operands, arithmetic, the relational operator and
// the equal sign. The function families (property functions, mathematical,
// string, table and routine calls...) plug in through SetCodeHandler; a code
// word without a handler stops the evaluation with a clear message.
#pragma once

#include <cstdint>
#include <string>

#include "core/Globals.h"

namespace kov {

struct TCallRecord;
struct TEquationRec;
struct TProblemRec;
class TFluid;

// Limits of the two stacks (message 267 when exceeded).
constexpr int32_t EvaluationStackSize = 2010;
constexpr int32_t ImaginaryStackSize = 120;
// Scale of an equation whose right side is 0 and that has no first addend: the
// extended value nearest to 1.0000000000011 (deliberately not 1, see the
// relative-residual rule).
constexpr Extended DefaultResidualScale = 1.0000000000011L;

// Solving.EvaluationStopLine when no line is marked.
constexpr int32_t NoStopLine = -32766;

// ---- The machine -----------------------------------------------------------------
// One evaluation: the two stacks and the cursors live in the caller's
// activation record (EvaluateEquation's); handlers of function codes work on it.
struct TEvaluation {
  TEquationRec* Equation = nullptr;
  int32_t Routine = 0;
  int32_t Top = 0;                 // top entry of Stack; 0 = empty
  int32_t ImagTop = 0;             // top entry of Imag (complex mode)
  int32_t Position = 0;            // 1-based index of the code word being executed
  int32_t ConstantCursor = 0;      // numeric constants consumed so far
  int32_t StringCursor = 0;        // string literals consumed so far
  Extended X = 0, Y = 0;           // top entry and the one below, before a positive word
  Extended FirstAddend = 0;
  Extended FinalDivisor = 0;
  bool FinalDivisorSet = false;
  bool EqualSeen = false;
  bool Complex = false;
  bool ReturnNow = false;          // a step returns at once with ReturnValue
  Extended ReturnValue = -999;
  TFluid* PropertyCursor = nullptr;
  // The call records passed so far: CallScanCount calls among the code words
  // before index CallScanEnd, CallScanRecord the record of the next one. An
  // equation of many calls finds each one's record from the last.
  int32_t CallScanEnd = 0;
  int32_t CallScanCount = 0;
  TCallRecord* CallScanRecord = nullptr;
  Extended Stack[EvaluationStackSize + 1];
  Extended Imag[ImaginaryStackSize + 1];

  // Pushes V; false (and error 267) when the stack is full.
  bool Push(Extended v);
  // Stops the evaluation at once with result R (error left as set).
  void ReturnAt(Extended r) {
    ReturnNow = true;
    ReturnValue = r;
  }
};

// A handler of one function code: takes its arguments from the stack (X and Y
// already hold the two top entries), leaves its result on the stack, and
// reports failures through ErrorCode (optionally ReturnAt).
using TCodeHandler = void (*)(TEvaluation& ev, int32_t code);
// Installs (or, with nullptr, removes) the handler of a code word 198..255.
void SetCodeHandler(int32_t code, TCodeHandler handler);
TCodeHandler CodeHandler(int32_t code);

// The operand words of other units: -3 (routine locals), -10 and -12 (complex).
extern TCodeHandler OperandHandler;
// The complex forms of the operators 5, 6, 8, 9, 10 and 11 (complex mode only);
// a complex-mode equation without it stops with a clear message.
extern TCodeHandler ComplexOperatorHandler;
// --- complex mode hooks (installed by solver/ComplexEval) ---
// The operands -10 and -12 in complex mode (ahead of OperandHandler).
extern TCodeHandler ComplexOperandHandler;
// Offered every function word in complex mode: with After false before it
// runs (true: the complex unit executed or refused it); with After true once
// the real handler has run it (levels the imaginary stack).
extern bool (*ComplexFunctionHook)(TEvaluation& ev, int32_t code, bool after);
// The result of a complex-mode record (the imaginary residual of the
// imaginary half of a split equation); given the real result.
extern Extended (*ComplexResultHandler)(TEvaluation& ev, Extended realResult);
// --- end of complex mode hooks ---

// Records the evaluation in the call traceback (Problem, routine index, call
// number, equation); installed by the traceback unit.
extern void (*TracebackEnterHook)(TProblemRec* problem, int32_t routine, int32_t callNumber,
                                  TEquationRec* equation);


// Runs the code of Equation. Routine 0: an equation of CurrentProblem;
// Routine n > 0: a statement of user routine n. Result: the residual; 1.0 when
// the run ended with an error; -999 (or a handler's value) when a step returned
// at once. Callers decide by ErrorCode, never by the value.
Extended EvaluateEquation(TEquationRec* Equation, int32_t Routine = 0);

// Runs a detached equation of the main program once (a command's expression),
// with the enhanced-convergence scaling off, so that the result is the left
// side minus the right side; the traceback starts afresh.
Extended EvaluateDetachedOnce(TEquationRec* Equation);

// The text used for a code word that this build cannot evaluate yet.
std::string NotAvailableText(int32_t code);

}  // namespace kov
