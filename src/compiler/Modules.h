// Modules and Subprograms: equation systems of their own, written between a
// MODULE (or SUBPROGRAM) header and END, with named inputs and outputs. Each
// gets its own problem record with its own variables.
//
// A CALL of a Module from the main program is expanded inline: the Module's
// variables are copied into the main program under names that carry the
// Module number and the call number ("@" + Module number + "\" + call number
// + "." + name, shown as "NAME\call: name", see core/VarNames.h), one
// equation per argument ties the copies to the call's expressions, and every
// equation of the Module is copied in with its variables renumbered; the
// whole system is then solved together.
//
// A CALL of a Subprogram (and of a Module that uses integration, or any call
// made inside a Module, Subprogram, Function or Procedure) becomes one
// equation per output, output = NAME(inputs, j); evaluating it solves the
// Subprogram's problem with those inputs (solver/ModuleCalls) and returns
// output j.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

struct TProblemRec;
struct TNameContext;

// MODULE and SUBPROGRAM headers and the END of a Module or Subprogram.
// Handled tells whether the statement was one of them (errors then set).
void CompileModuleStatement(const std::string& text, bool& handled);

// CALL of a Module or Subprogram; Text is the whole statement ("CALL ...").
// False when the name is no Module or Subprogram defined so far (the caller
// then tries the other kinds of CALL).
bool TranslateModuleCall(const std::string& text);

// The name translator of a Module or Subprogram called as a function (code
// 253). Registered with the postfix translation.
bool TranslateModuleFunction(TNameContext& ctx);

// End of a compile pass: a Module still open is reported (its END is
// missing, the header is selected) and the compiler's state is put back to
// the main program.
void FinishModuleDefinitions();

// The arguments of a call, split at the list separators of the outer level
// and at its ":" (outside quotes, parentheses and brackets).
struct TCallArguments {
  std::vector<std::string> Inputs;   // as written
  std::vector<std::string> Outputs;  // as written
  bool HasColon = false;
  size_t Close = 0;                  // index of the closing ")"
};
// Open is the index of "(" in Text. Errors: 1 (no closing parenthesis), 162
// (open quote).
bool ParseCallArguments(const std::string& text, size_t open, TCallArguments& args);
// One argument as the values it stands for: a subscripted name with ranges
// (X[1..3], A[1..2, 1..2]) becomes its elements, anything else itself.
bool ExpandArgument(const std::string& arg, std::vector<std::string>& out);

// The Module or Subprogram whose upper-case name is Key (nullptr none).
TProblemRec* FindModuleProblem(const std::string& key);

}  // namespace kov
