// Arrays and subscripts: the subscript parser and evaluator (X[i+1] with a
// fixed i becomes X[3]), the expansion of ranges X[1..n], the array
// assignment X[1..3] = [a, b, c], the translation of variable operands, and
// two text helpers (whole-word test, letter-case rewrite in the equations
// window). Positions are 0-based indices.
#pragma once

#include <string>

namespace kov {

// Checks and evaluates the subscript that starts at Pos (a "[") and rewrites
// its parts as numbers. Returns the resulting ErrorCode (0 when fine);
// HasSymbol tells whether a name occurred in the subscript.
int ParseNameSubscript(std::string& text, int& pos, bool& hasSymbol);
// Name (a variable or an element, "X[k+1]") with its subscript evaluated as
// the equations evaluate one, the names in it taking the values their
// variables of the current problem hold now: "X[3]". Blanks in the
// subscript are passed over. False, with ErrorCode set, when the subscript
// cannot be read or names a variable without a value.
bool EvaluateNameSubscript(std::string& name);
// The value of the subscript expression Text[from..to) (end exclusive);
// -999 on failure (ErrorCode set).
int EvaluateSubscript(const std::string& text, int from, int to);
// X[low..high] = [e1, e2, ...] of the current statement as one statement per
// element. Ends with ErrorCode -900 (already handled) or an error.
void ExpandArrayAssignment();
// Main-program variable operand Name (ranges expand while allowed).
void TranslateVariable(const std::string& name);
// The same for a name whose key (VariableKey of the name) is made already.
void TranslateVariable(const std::string& name, const std::string& key);
// Inside a Function or Procedure (CurrentRoutine > 0) TranslateVariable hands
// the name to this translator of locals (installed by the routine compiler).
extern void (*LocalVariableTranslator)(const std::string& name);
void TranslateVariableRef(const std::string& name);

// True when Word stands at Pos of Text as a whole word.
bool IsWordAt(const std::string& word, const std::string& text, int pos,
              const std::string& delimiters);
// Rewrites the name as typed in the equations window into Canonical's letter
// case (kind 1 function names, 2 variables, 3 always, 4 keywords and labels).
void AdjustNameCase(const std::string& typed, const std::string& canonical, int textPos, int kind,
                    int endPos);
// Moves Pos to the next list separator outside parentheses and brackets (or
// the end); returns the parenthesis depth there.
// Start of the subscripted name whose "[" stands at Pos; -1 when none.

}  // namespace kov
