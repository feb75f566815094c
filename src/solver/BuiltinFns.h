// Built-in functions in the evaluator. Each function's descriptor
// (core/BuiltinFunctions.h) names its entry here: a value function of its
// arguments (the elementary functions, Bessel functions, the one-, two- and
// three-argument families, the list functions) or a routine that reads the
// stack itself (ERROR and WARNING, CONVERT, the three-way IF, array elements
// addressed at run time, the unit-system test). Every function takes its
// arguments from the value stack (the sub-code, when the function has one,
// below them), writes its result into the slot of its deepest operand and
// leaves the stack one entry shallower per operand taken.
#pragma once

#include <cstdint>

#include "core/BuiltinFunctions.h"
#include "core/Globals.h"

namespace kov {

struct TEvaluation;

// The evaluator's entry for the code words of the built-in functions: true
// when Code is compiled from a function that has an entry here (it has then been executed; failures are in ErrorCode and,
// for the steps that end the evaluation at once, in Ev.ReturnNow).
bool EvaluateBuiltinFunction(TEvaluation& ev, int32_t code);

// The members of the sub-coded families (247, 249, ...) whose descriptor
// names an entry served by another unit (the table functions): that unit
// installs a value function for its code and sub-code. It receives the N
// operands above the sub-code in A and writes the result to R; false when it
// failed (ErrorCode set).
using TFamilyMemberFunction = bool (*)(TEvaluation& ev, const TBuiltinFunction& f,
                                       const Extended* a, int32_t n, Extended& r);
void SetFamilyMemberFunction(int32_t code, int32_t subCode, TFamilyMemberFunction fn);

// Whether the evaluator computes the functions whose descriptor names Entry
// (false for the entries served by other units and for the compiler's names).
bool HasEvaluatorEntry(TBuiltinEval entry);

// The placeholder rule of ERROR and WARNING texts: the first "XXX" (any case)
// followed by F, E or A (and an optional digit count) becomes Value in fixed,
// exponential or automatic format; followed by S or $ the text of string
// constant Value; followed by anything else, or ending the text, it becomes
// Value in the automatic format with 3 digits. Without a value (the blank
// value: the call gave none) a bare "XXX" is removed.
std::string FillErrorPlaceholder(const std::string& text, Extended value);

}  // namespace kov
