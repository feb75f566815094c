// Translation of one equation into postfix code words: the syntax pass that
// prepares the text (string literals hidden, signs folded, both sides put in
// parentheses, unary minus marked), the operator-precedence translation that
// emits the code words, and the equation-level entry that runs them, handles
// the statements of Functions and Procedures and recognises a statement that
// only sets a variable to a constant.
//
// Positions inside a statement text are 0-based indices here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

// ---- Globals -----------------------------------------------------------------------
// Most operators and open parentheses that may wait on the operator stack at
// once; a deeper expression is refused with a message.
constexpr int OperatorStackLimit = 200;

// ---- Name translators --------------------------------------------------------------
// What TranslateName hands to each translator of a name.
struct TNameContext {
  std::string* Text = nullptr;  // the statement text (may be rewritten)
  int Pos = 0;                  // index of the first character of the name
  std::string Name;             // as written (at most 30 characters)
  std::string UpperName;
  char Delimiter = 0;           // the character after the name (0 at the end)
  int NewPos = -1;              // set by a translator that moved the position itself
};
// Returns true when it took the name (ErrorCode set on an error).
using TNameTranslator = bool (*)(TNameContext&);
// Translators tried in order before the named constants (built-in, outside,
// property, Module and user functions), and after them (special names). The
// function-call translators register here.
extern std::vector<TNameTranslator> CallTranslators;
extern std::vector<TNameTranslator> SpecialNameTranslators;

// ---- The syntax pass and the translation -------------------------------------------
void HideStringLiterals(std::string& text);
void RestoreStringLiterals(std::string& text);
void PrepareEquationText(std::string& text);
// Translates the prepared text into code words of CurrentEquation; Text is left
// empty.
void TranslateToPostfix(std::string& text);
// Operand translators: Pos is the index of the first character and is moved to
// the last character used.
void TranslateNumber(std::string& text, int& pos);
void TranslateStringLiteral(std::string& text, int& pos);
void TranslateName(std::string& text, int& pos);

// ---- Equation level ------------------------------------------------------------------
// Compiles one statement into a record (see the file comment). TextPos and
// EndPos locate it in the equations text; Generated marks statements that the
// procedural translation builds itself.
void TranslateEquation(std::string& text, int textPos, int endPos, int lineNumber,
                       bool generated);
bool TranslateGoto(const std::string& text);
void CheckAssignmentSign(std::string& text);
void TakeStatementLabel(std::string& text, bool generated);
// Recognises a statement that only sets a variable to a constant and assigns it.
void AssignConstantStatement();
void AssignConstant(Extended value);
void AdoptConstantUnits();
void LimitsFromLinks(int varNumber);

}  // namespace kov
