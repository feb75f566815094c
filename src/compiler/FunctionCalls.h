// Built-in function calls in equations: the translators that recognise a
// call of a built-in function, a property function or a special name, check
// its arguments and rewrite the call in the statement text so that the
// evaluator finds everything as plain arguments (sub-codes, string-constant
// indices, the substance of a property call), then put the function's code
// byte in place of its name. The postfix translation treats that byte as an
// operator.
//
// Number encodings written into the rewritten arguments (decoded by the
// evaluator): 24002 + i a units or temperature-scale text (string constant
// i); 9999 a CONVERT factor still to be found at run time; 99999 RANDOM
// without a seed.
//
// ERROR and WARNING always compile to three operands: the kind (1 ERROR, 20
// WARNING), the string index of the message text (0 none; -1 when the only
// argument is a string expression, whose value is then the text) and the
// value (0 when the call gives none).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Ownership.h"

namespace kov {

struct TNameContext;
struct TFunctionRec;
struct TCallRecord;

// Encodings of rewritten arguments.
constexpr int32_t UnitsTextBase = 24002;
constexpr int32_t ConvertFactorPending = 9999;
constexpr int32_t NoRandomSeed = 99999;

// One SUM or PRODUCT over an index, kept with its equation (for the
// formatted display of the equation).
struct TSumRecord {
  std::string Expression;
  std::string IndexName;
  int32_t Low = 0;
  int32_t High = 0;
  // The limits as typed (blanks removed): a limit given by a name or an
  // expression is shown as written, not as the value it had when compiled.
  std::string LowText;
  std::string HighText;
  std::string LowerIndexName;
  TOwningLink<TSumRecord> Next;
};

// Registers the translators below with the postfix translation (built-in,
// property and special names), once. Safe to call again. Done at program
// start by this unit's own initialisation.
void InstallFunctionCallTranslators();

// The arguments of one call: the texts between the parentheses, split at the
// list separators of the outer level (outside quotes, parentheses and
// brackets). Open is the index of "(", Close receives the index of the
// matching ")". ErrorCode 1 for a parenthesis that does not close, 162 for a
// quote without its partner, 76 for an unclosed bracket.
bool SplitCallArguments(const std::string& text, int open, std::vector<std::string>& args,
                        int& close);
// The number of values an argument stands for in a variable argument list:
// a subscripted name with a range X[a..b] counts b - a + 1 (each range of the
// name multiplies); anything else 1. A record (when given) receives one word
// 0 and one word -1 for every further value.
int CountListArgument(const std::string& arg, TCallRecord* record);

// True when an equation now being read runs in complex mode: one of the main
// program, a Module or a Subprogram whose problem computes with complex
// numbers. Statements of Functions and Procedures always run with real ones.
bool StatementRunsComplex();
// The call of function word Code with sub-code SubCode refused as the
// evaluator would refuse it every time the equation runs: in complex mode a
// function it cannot compute (message 261), outside it a complex-only one
// (262). True with ErrorCode set.
bool RefusedForNumberMode(int32_t code, int32_t subCode);

// The translators (each returns true when it took the name).
bool TranslateBuiltinCall(TNameContext& ctx);
bool TranslatePropertyCall(TNameContext& ctx);
bool TranslateSpecialName(TNameContext& ctx);

// The parts of a property-call translation, on the argument list of the call
// (Args[0] is the substance): ParseFluidArgument resolves the substance
// (FluidIndex 0 for a string variable, the substance then follows at run
// time) and rewrites Args[0]; ParsePropertyIndicators takes the "X=" off the
// state arguments and returns their kinds (1 T, 2 P, 3 h, 4 u, 5 s, 6 v,
// 7 x, 11..14 for moist air).
bool ParseFluidArgument(std::vector<std::string>& args, int32_t& fluidIndex, int32_t& nameRef);
bool ParsePropertyIndicators(std::vector<std::string>& args, int32_t fluidIndex,
                             std::vector<int32_t>& kinds);

// Translators of the table, lookup and integral functions (codes 241..246,
// 251, 252 and the sub-codes of 247 and 249 that read tables). Until they are
// installed such a call stops with a clear message.
using TTableCallTranslator = bool (*)(TNameContext& ctx, const TFunctionRec& function);
extern TTableCallTranslator TableCallTranslator;
// Whether a built-in function belongs to that family (its descriptor says so).

// The number text written into a rewritten argument: full precision, the
// current decimal separator, a negative value with the translator's sign
// character.
std::string ArgumentNumberText(long double value);

}  // namespace kov
