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

// Whether the report keeps the equations to itself: a packaged program
// whose options hide its equations. Its equation lines then show a blank for
// the text, print nothing after the block, and the window's commands on an
// equation do nothing.
bool ResidualsHideEquations();

// Printing: a line's fields (split at TABs, mark characters kept) at their
// character columns 0, 7, 20, 33, 39 and 48; any further field also at 48.
// While the equations are hidden every field after the first is empty.
struct TResidualsPrintField {
  int Column = 0;
  std::string Text;
  bool operator==(const TResidualsPrintField&) const = default;
};
std::vector<TResidualsPrintField> ResidualsPrintFields(const std::string& lineText);

// The lines of the report that print, in order: the closing notes of the
// main program (and the blank line after them) are for the screen only.
std::vector<size_t> ResidualsPrintLines(const TResidualsReport& report);

// A residual in the residual column format: "    ******    " for the blank
// value, " 0.000E+00" for a vanishing one, else the magnitude in E3 format.
std::string ResidualText(Extended r);

// An equation's stored text without the compiler's "~" (the mark of an
// equation never taken from its cache), at the text's start and after the
// "@n\\c: " that begins a Module statement's copy. A text of "~" alone stays.
std::string WithoutVolatileMark(std::string text);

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

// "@n\name" (a variable of a merged Module) as the Module's name, the
// backslash and the name; n beyond the problem list stays as written.
std::string FixAtSigns(std::string text);

// Every subscript part of an equation text as its integer value in the
// current problem ("X[3+1]" as "X[4]"); a group with a range, a part without a
// value now, or one that does not close within the first 256 characters
// stays as written. An array of values after "=" is no subscript.
std::string EvaluateSubscripts(const std::string& text);

// The text of an equation made from a CALL statement (it holds character
// 254) becomes the CALL as the user wrote it in the Equations window.
std::string FixCall(std::string text, const TEquationRec* e);

// The Units field of an equation line: " X " when its unit checking is
// disabled, " OK " without a problem, " ? " otherwise.
std::string UnitsFieldText(const TEquationRec* e);

// Line with its Units field (between the third and the fourth TAB)
// replaced by Field; a line with fewer fields is returned unchanged.
std::string ReplaceUnitsField(const std::string& line, const std::string& field);

// The pop-up menu of the display for the line under the mouse.
struct TResidualsPopupItems {
  bool Show = false;             // a press outside the list shows no menu
  bool Jump = false;
  bool CheckUnits = false;
  bool DisableChecking = false;
  std::string DisableCaption = "Disable Unit Checking";
  bool Copy = false;
};
TResidualsPopupItems ResidualsPopupFor(bool insideList, const TEquationRec* e, bool hasSelection);

// The Check Units command on one equation of problem p: checking is turned
// on for it, the check runs and its result is kept in the equation. Returns
// the text to show: message 461 when there is no problem, else the problem
// followed by "  Show Variable Information?". Problem tells which.
struct TEquationUnitsCheck {
  bool Problem = false;
  std::string Text;
};
TEquationUnitsCheck CheckUnitsOfEquation(TProblemRec* p, TEquationRec* e);

// After units were changed: every equation of the document's own Functions
// and Procedures and of every problem counts as unchecked again (only when
// the Units column is shown and the main program is not in complex mode).
void ResetUnitChecks(bool unitsColumn);

// Disable/Enable Unit Checking of one equation: the flag is toggled and the
// equation's text enters or leaves the document's list of unchecked
// equations. Returns whether checking is now on.
bool ToggleUnitChecking(TEquationRec* e);

}  // namespace kov
