// Complex-number forms of the compiler. In complex mode every complex
// quantity is two real variables, the real part named with "_r" and the
// imaginary part with "_i"; every equation becomes two records (real and
// imaginary residual) unless it is written for one part explicitly. This unit
// rewrites the complex notations of a statement (polar form m<a, explicit
// parts x_r / x_i), translates complex variable names and the imaginary unit,
// makes the second record of a complex equation, and carries out the
// $COMPLEX and $REAL directives.
#pragma once

#include <string>
#include <vector>

namespace kov {

struct TEquationRec;

// True when the statement being compiled is translated in complex mode:
// CurrentProblem is in complex mode and no Function or Procedure is compiled.
bool ComplexTranslation();

// Rewrites a prepared statement text ("(left)=(right)" + end mark, string
// literals hidden): "m<a" becomes "PolarToRect(m,a)", a name "x_r" becomes
// "Real(x)" and "x_i" becomes "Imag(x)", except for the first operand of the
// left side, which stays an explicit part of its own.
void RewriteComplexForms(std::string& text);

// Translates the operand Name (a main-program variable, or the imaginary
// unit) in complex mode; false when the name is not taken here (a range
// subscript goes the ordinary way).
bool TranslateComplexName(const std::string& name);

// The second record of a statement compiled in complex mode: PreviousLast is
// the record that was current before the statement. A new record that is not
// an explicit real-part equation is translated a second time as the
// imaginary half (an explicit imaginary-part equation only changes its flag).
void SplitComplexEquation(TEquationRec* previousLast);

// A complex Subprogram's header argument V stands for a complex variable
// whose equations use its parts: the number of the real part (whose partner
// is the imaginary part), or 0 when V is a string, names a part itself, or
// its parts are not used.
int RealPartOfArgument(int v);

// The names of the two parts of a complex quantity: Z -> Z_r and Z_i,
// Z[1] -> Z_r[1] and Z_i[1]. False (and nothing set) for a name that is no
// complex quantity in itself: a string name or a name of a part (x_r, x_i).
bool ComplexPartNames(const std::string& name, std::string& real, std::string& imaginary);

// $COMMON in complex mode: the variables of Unit (a Subprogram whose
// definition ends) that stand for main-program variables are linked part
// by part. A complex Subprogram's parts of a common Z take the main
// program's Z_r and Z_i (or its real Z and 0); a Subprogram in real numbers
// takes the real part of a complex main program's Z, and refuses at its
// call an imaginary part that is not 0.
void LinkComplexCommons(struct TProblemRec* unit);

// $COMPLEX and $REAL. Text is the statement (trimmed, starting with "$");
// Handled is set when the directive word is one of the two.
void ProcessComplexDirective(const std::string& text, bool& handled);

}  // namespace kov
