// The value part of a variable's line in the Solution window beyond a plain
// number, and the fixed lines of the window: units in brackets, complex
// numbers in rectangular or polar form, the "±" uncertainty suffix, the
// calculation time and the unit-settings line.
#pragma once

#include <string>

#include "core/Globals.h"
#include "core/Records.h"

namespace kov {

// "[" + units + "]" for units that are not empty; "-" stays "[-]"; a units
// entry naming a string variable of the main program ("U$") shows that
// variable's text. Empty units give "".
std::string UnitsText(const std::string& units);

// The complex number held by RealVar (and its imaginary partner ImagVar, 0
// none) of Problem: Style 0 rectangular ("3 + 4 j"), 1 polar with the angle
// in degrees ("5<53.13°"), 2 polar in radians. Both parts take RealVar's
// format in polar form and their own in rectangular form.
std::string ComplexValueText(const TProblemRec* problem, int realVar, int imagVar, int style);

// The "±" suffix of variable VarNo of the main program after an uncertainty
// propagation ("" outside uncertainty mode, for a string variable or a number
// out of range); Uncertainty receives the value written (an uncertainty held
// by another variable, relative ones times the value).
std::string UncertaintyText(int varNo, Extended& uncertainty);

// The uncertainty a table-based integral added to variable VarNo, shown at
// the last run of an Uncertainty Propagation Table: the sum cell's
// uncertainty of the first parametric column of the variable. False when
// that does not apply or the cell is blank. Whether VarNo is a calculated
// variable is the caller's test.
bool IntegralUncertainty(int varNo, Extended& uncertainty);

// The calculation time from tenths of a second: 5 gives ".5 sec" ("0,5 sec"
// with a decimal comma), 123 "12.3 sec" (SecondsText, core/CompileStats.h).
std::string CalculationTimeText(long long tenths);

// "Unit Settings: [kJ]/[C]/[kPa]/[kg]/[degrees]" from UnitSystem, or the
// complex-mode line when the main program runs in complex mode.
std::string UnitSettingsLine();

// The line of a running Min/Max optimisation from MinMaxSettings:
// "Minimization of Z(X,Y)  12 iterations:  Direct Search method".
std::string MinMaxLine();

// The text shown for a value that a list puts after the name: a string
// variable's text in single quotes, else the number in Fmt.
std::string PlainValueText(const TVariableRec& v);

}  // namespace kov
