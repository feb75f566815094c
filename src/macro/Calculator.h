// The calculator's lines, without a window. Each line typed into the
// calculator is one of:
//   ?expression      its value, shown below the line;
//   Name=expression  a new variable of the main program gets a value;
//   CLEAR, EXIT, SOLVE (any letter case): commands for the window.
// A line is compiled as one detached equation of the main program, so it can
// use numbers, the variables of the equations and every built-in function,
// and it is evaluated once. Variables the calculator creates live in the main
// program until the window closes (ForgetCalculatorVariables).
#pragma once

#include <cstdint>
#include <string>

#include "core/Globals.h"

namespace kov {

struct TEquationRec;

// The first-use mark of a variable that the calculator has given a value.
constexpr int16_t CalculatorVariableMark = -9;

enum class TCalculatorAction {
  None,       // empty line, or a line whose failure has been shown
  ShowValue,  // "?expression": ValueText goes below the line
  Assigned,   // "Name=expression": the variable has its value
  Clear,      // CLEAR: empty the window
  Exit,       // EXIT: close the window
  Solve,      // SOLVE: run the main frame's Solve command
};

struct TCalculatorResult {
  TCalculatorAction Action = TCalculatorAction::None;
  Extended Value = 0;
  std::string ValueText;      // ShowValue: the text shown below the line
  int32_t Variable = 0;       // Assigned: the variable's index in the main program
  bool CompileFailed = false; // a compile error ended the line (the window keeps its cursor)
};

// The text a value is shown with: beyond 1,000,000 or below 1E-6 in
// magnitude in the message number format, otherwise fixed with 6 digits;
// trailing zeros after the decimal separator are removed ("6." for 6).
std::string CalculatorValueText(Extended v);

// Interprets one line; failures are shown through the message routine
// (compile errors as the equations window shows them, message 321 for a name
// without a value, message 1360 for a variable of the equations on the left,
// message 584 for an unknown word).
TCalculatorResult EvaluateCalculatorLine(const std::string& line);

// Checks the main-program variables that compiled equation E reads, in code
// order counted from 1: those counted below Mode (the variable being defined,
// in Mode 2) must be new or the calculator's own; every other one must be in
// use. Shows the first objection as a warning and returns false.
bool CheckCalculatorVariables(const TEquationRec& e, int mode);

// The main program's variable count; the calculator remembers it when it is
// activated.
int32_t MainVariableCount();
// Removes the main-program variables beyond Count (those the calculator made
// since it was activated).
void ForgetCalculatorVariables(int32_t count);

}  // namespace kov
