// Complex-number evaluation. A problem in complex mode keeps every complex
// quantity as two variables (real part "_r", imaginary part "_i") and every
// complex equation as two records with the same code: one whose residual is
// the real part of left minus right, one whose residual is the imaginary part.
// The evaluator runs them with a second stack of imaginary parts; this unit
// supplies what acts on it: the operands -10 (the imaginary unit) and -12 (an
// imaginary part), the complex operators, the functions that exist for
// complex arguments, the refusals of those that do not (message 261), and the
// choice of the residual of an imaginary-result record.
//
// Stack discipline: an imaginary entry belongs to the value-stack entry at the
// same depth. Anything pushed on the value stack alone (a real variable, a
// named constant, a function result) is real; the imaginary stack is brought
// to the value stack's depth (zero-filled, stale entries above it dropped)
// before anything combines values.
#pragma once

#include <cstdint>
#include <string>

#include "core/Globals.h"

namespace kov {

struct TEvaluation;

// The functions complex mode refuses whatever their arguments: the name
// message 261 gives for function word Code with sub-code Sub, "" for one it
// computes (or refuses only for some values, as CONVERTTEMP of a complex
// value and a Procedure given an imaginary part). The compiler refuses the
// same calls when it reads an equation, so that a check of the text and the
// solution say the same.
std::string ComplexRefusalName(int32_t code, int32_t sub);
// True for the function words that exist only in complex mode (message 262
// outside it).
bool ComplexOnlyFunction(int32_t code);

// Installs the complex handlers into the evaluator (and the real-mode
// refusal of the complex-only functions 202 and 203). Idempotent.
void InstallComplexEvaluation();

// Brings the imaginary stack to the value stack's depth: missing entries
// become 0, entries above the value stack's top are dropped. False (error 267)
// when the value stack is deeper than the imaginary stack can hold.
bool LevelImaginaryToValues(TEvaluation& ev);

// The handlers (public for tests; the evaluator reaches them through its hooks).
void ComplexOperand(TEvaluation& ev, int32_t word);
void ComplexOperator(TEvaluation& ev, int32_t word);
// True when Code is a complex-mode function of this unit (executed) or a
// refused one (message 261); false leaves it to the real handlers.
bool ComplexFunction(TEvaluation& ev, int32_t code);
Extended ComplexResult(TEvaluation& ev, Extended realResult);

// Y^X for complex Y and X (the power operator in complex mode). A whole
// exponent is worked out by repeated multiplication (exact for small powers);
// others through exp(X ln Y). 0^X is 0 for Re X > 0, 1 for X = 0, and
// division by zero (error 4) otherwise.
void ComplexPower(Extended yRe, Extended yIm, Extended xRe, Extended xIm, Extended& re,
                  Extended& im);

}  // namespace kov
