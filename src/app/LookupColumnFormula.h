// The formula of a lookup column ("Enter Equation" of its Alter Values
// dialog): "#1*2 + 1" fills the column row by row from the other columns
// of the row, "#1[#R-1]" reads the row before. Each row's formula is
// compiled as a detached equation of the main program and evaluated once;
// the variables that compiling creates are deleted again, so that a formula
// leaves the equations as they were.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

class TTableForm;
struct TTableColumn;

// Fills rows A..B of Column (a numeric column of the current table of the
// lookup window Form) with Formula, evaluated row by row; stores the formula
// in the column on success. The first row that fails shows its error (802,
// 803 for a bad column reference, 804 for a name that is no variable, 321
// for a variable without a value, or the compile's or the evaluation's
// error) and ends the rows: false, the rows before it keep their values.
bool EvaluateColumnFormula(TTableForm& form, TTableColumn& column, int32_t a, int32_t b,
                           const std::string& formula);

// The name of the scratch variable whose equation a row's formula becomes.
constexpr const char* FormulaScratchVariable = "EnterEquation@@1";

}  // namespace kov
