// The units check of a compiled equation: one walk over its postfix code with
// a stack of operands that carry units text, factor and dimension; additions,
// subtractions and the equals sign compare their operands, functions replace
// their arguments by a result of known units. The first problem found is left
// in ErrorCode/ErrorText for the caller. Two repairs hang on the comparison:
// suggested units for a unitless variable, and the rewriting of the equation's
// line with a convert factor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "units/UnitsList.h"

namespace kov {

struct TEquationRec;
struct TProblemRec;

constexpr int UnitStackSize = 120;
// The units-check result of an equation not examined yet.
constexpr int16_t UnitsNotExamined = -9;

struct TUnitOperand {
  std::string UnitsText;  // as written, or composed by operators; empty: none
  std::string Text;       // the operand in messages
  Extended Factor = 1;    // value in UnitsText times Factor = value in SI units
  Extended Value = 1;     // constant, guess, sub-code, string number ...
  TDimensions Dims{};
  uint8_t IsNumber = 0;   // a plain number
  int32_t StringIndex = 0;  // StringConstants index when the operand is a string
};

// Checks one equation. HelpContext goes with the comparison messages (259 from
// the debug window, else 0); RoutineIndex 0 for the current problem, else the
// user Function or Procedure the equation belongs to; FixFlag 1 lets a factor
// mismatch rewrite the equation's line. Result in ErrorCode (0 consistent or
// skipped; 100 with ErrorText composed; otherwise the code with its catalogue
// text in ErrorText).
void CheckEquationUnits(TEquationRec* equation, int helpContext, int routineIndex, int fixFlag);

// Canonical form of a combined units text: (kJ/kg)*(kg) gives kJ, (m)/(s)^2
// m/s^2, m/m "-". A text that cannot be read is returned unchanged.
void NormalizeUnitText(const std::string& text, std::string& normal);

// Rewrites line Line (from 1) of the equations editor so that one operand is
// multiplied by a convert call: the first whole-name occurrence of RightText
// becomes (RightText)*convert(RightUnits,LeftUnits); failing that, LeftText
// becomes (LeftText)*convert(LeftUnits,RightUnits). True when the line changed.
bool InsertConvertFactor(int line, const std::string& leftText, const std::string& rightText,
                         const std::string& leftUnits, const std::string& rightUnits);

// One equation with a unit problem, as the Check Units command reports it.
struct TUnitProblem {
  TEquationRec* Equation = nullptr;
  TProblemRec* Problem = nullptr;  // the problem checked (a routine's: the main program)
  int32_t Routine = 0;             // the Function or Procedure, 0 none
  int32_t Code = 0;
  std::string Text;  // the message
};

// The Check Units command's engine: checks every equation of Problem or, when
// Problem is nullptr, of the whole document as the Check Units page lists it:
// the statements of every Function and Procedure called (not from a library),
// the equations of every Subprogram solved (not from a library, not private),
// then the main program. Each result is stored in the equation record; the
// problems are returned in that order. With Report, every problem is shown
// through DisplayMessage (information; in batch mode it goes to the run log)
// as the equation's text, ": " and the message (preceded by "Function f: ",
// "Subprogram S: " and so on outside the main program), or message 461 when
// there is none. ErrorCode is 0 afterwards.
std::vector<TUnitProblem> CheckUnitsOfProblem(TProblemRec* problem, bool report);

}  // namespace kov
