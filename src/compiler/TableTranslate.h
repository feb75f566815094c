// The translators of the table and lookup functions: INTERPOLATE... and
// DIFFERENTIATE... (code 241), INTERPOLATE2D (242), the column statistics
// and PROBABILITY (243), LOOKUP, LOOKUPCOL, LOOKUPROW and their variants
// (244..246), TABLEVALUE (252), and the table members of the families 247
// (NLOOKUPROWS, NLOOKUPCOLUMNS, NARRAYROWS, NARRAYCOLUMNS, NFILEROWS) and 249
// (LOOKUPCOLNAME$). Each call is rewritten into the operands that the
// evaluator's table functions read (solver/TableFunctions.h describes the
// layout): a table named in quotes becomes its table reference (found now,
// so that a missing table or file is reported when the equations are
// checked), a table named by a string variable 12001 + its number, a column
// given by name or number the string index of "#n", and so on.
//
// The other members of the table-call family (the integral functions) go to
// the translator that was installed before this one, when there is one.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

struct TEquationRec;

// Installs the translator (once; safe to call again).
void InstallTableTranslators();

// The text held by a string variable that is named where the compiler needs a
// text now (the table argument of a lookup function): Name itself when it is
// no string variable (it must end in "$", or in "]" and contain "$["). Inside
// a routine the routine's locals are searched, otherwise the variables of the
// current problem. Index receives the string index held (0 when none; the
// text is then "??" for a string variable). The equation being compiled is
// marked volatile, since its compiled form now depends on the value.
void StringVariableText(const std::string& Name, int32_t& Index, std::string& Text);

}  // namespace kov
