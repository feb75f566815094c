// The Residuals window's report: one line per equation of every solved
// problem with its block, residuals, units status and calls, and its text
// with the variables that each block determines marked. Built as plain
// lines with mark characters so that the window only has to render them.
#pragma once

#include <string>
#include <vector>

#include "core/Records.h"

namespace kov {

// Mark characters inside a report line (never shown as such).
constexpr char ResBoldOn = '\x01';
constexpr char ResBoldOff = '\x02';
constexpr char ResRedOn = '\x03';
constexpr char ResRedOff = '\x04';

enum class TResidualsLineKind { Header, Columns, Extra, Equation, Note, Blank };

struct TResidualsLine {
  TResidualsLineKind Kind = TResidualsLineKind::Blank;
  std::string Text;                 // TAB-separated fields with mark characters
  TEquationRec* Equation = nullptr; // the line's equation (Equation lines only)
  TProblemRec* Problem = nullptr;   // the problem current when the line was added
  bool NoteInRed = false;           // a note drawn in red instead of blue
};

struct TResidualsReport {
  std::vector<TResidualsLine> Lines;
  bool IntegrationVarShown = false;
  bool AnyBoldBlock = false;
};

// Builds the report of every problem (Modules and Subprogram first, the main
// program last). UnitsColumn adds the units status field.
TResidualsReport BuildResidualsReport(bool unitsColumn);

// The section header sentence of a problem ("There are a total of ...").
std::string ResidualsSectionHeader(const TProblemRec* p, size_t problemCount);

// A residual in the residual column format: "    ******    " for the blank
// value, " 0.000E+00" for a vanishing one, else the magnitude in E3 format.
std::string ResidualText(Extended r);

// Text with the mark characters removed.
std::string StripResidualsMarks(const std::string& text);

// Whether an equation was not solved to the relative-residual tolerance.
bool EquationOffTolerance(const TEquationRec* e);

// The distinct variables that equation e of problem p refers to, in the
// order of their first reference.
std::vector<int> EquationVariableNumbers(const TProblemRec* p, const TEquationRec* e);

// The status text of an equation line: " name=value [units]   ..." for each
// distinct variable (units only with ShowUnits and when the variable has
// some); empty without an equation.
std::string EquationVariablesText(const TProblemRec* p, const TEquationRec* e, bool showUnits);

// Selects equation e in the Equations window (its whole text range).
void SelectEquationInEditor(const TEquationRec* e);

}  // namespace kov
