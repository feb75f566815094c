// What the Solution window shows, computed without a window: its tabs, and
// for the shown tab the page of lines (fixed messages, headings and the
// variables with their name, value, units and display style). The window
// lays the variables out in columns with its fonts and draws them; this
// model decides which variables appear, in what order, with what texts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "views/DisplayStyle.h"

namespace kov {

struct TProblemRec;
struct TVariableRec;

// Numbers carried by the tabs: 0 the main program (and "Solution" in
// uncertainty mode), -r user routine r, p Module or Subprogram p of
// ProblemList.
constexpr int KeyVariablesTab = 991;
constexpr int UncertaintyResultsTab = 999;
constexpr int MaxSolutionTabs = 500;

struct TSolutionTab {
  std::string Caption;
  int Number = 0;
  bool operator==(const TSolutionTab&) const = default;
};

// The window's activation: every equation's units check is marked as not
// done, the key-variable order is rebuilt, and the tabs are returned. Tall
// is set when some name holds "|" (a raised sign needs taller lines).
// In uncertainty mode it first takes the results of the last propagation
// from the document's uncertainty settings (LoadUncertaintyResults).
std::vector<TSolutionTab> ActivateSolution(bool& tall);
// The uncertainty table's variables and partial derivatives from
// Workspace.UncertaintySettings; nothing changes while the settings name no
// calculated variable.
void LoadUncertaintyResults();
std::vector<TSolutionTab> BuildSolutionTabs();

// KeyVariableOrder from the main program's key variables (display order,
// then sorted by key number), renumbered 1, 2, 3 ...
void RebuildKeyVariableOrder();
// Sorts KeyVariableOrder[first..last] by each variable's key number.
void SortKeyVariables(int first, int last);
// Moves the key variable at place From (1-based) to place To, shifting the
// ones between, and renumbers them all.
void MoveKeyVariable(int from, int to);

// Marks every equation's units check as not done (status -9).
void ClearUnitsCheck();

// Text style of a fixed line (the window's ten text styles): 1 normal,
// 2 red, 3 blue, 4 green, 6 bold, 8 grey, 9 purple.
struct TSolutionText {
  std::string Text;
  int Style = 1;
  int TextColor = 0;  // a text-colour digit that overrides the style's colour
};

// One row of the uncertainty table under a calculated variable: a measured
// variable, the partial derivative of the calculated one with respect to it
// and its share of the uncertainty.
struct TUncertaintyRow;

// One variable (or routine local) of a list.
struct TSolutionItem {
  int Problem = 0;           // ProblemList index; -1 a routine local
  int VarNo = 0;             // variable number, or the local's index
  int Routine = 0;           // user routine of a local, else 0
  std::string Name;          // the name as the window shows it (typeset by the painter)
  std::string Value;         // " = 3.5 " (routine locals: "=3.5")
  int PolarSplit = -1;       // place of the polar separator in Value (drawn as an angle sign)
  std::string Units;         // the units entry (typeset by the painter); empty for strings
  bool AutoUnits = false;    // units set automatically: purple
  TStyleDigits Style;
  bool Selected = false;
  std::string Comment;       // Key Variables tab: the comment, "|" between lines
  std::vector<TUncertaintyRow> Rows;  // uncertainty table: the measured variables below
};

struct TUncertaintyRow {
  TSolutionItem Measured;
  std::string Numerator;     // calculated variable's name
  std::string Denominator;   // measured variable's name
  std::string Partial;       // " = 0.25 "
  std::string Share;         // "12.50 %"
};

enum class TListKind { Columns, OneColumn, Locals, Uncertainty };

struct TSolutionList {
  TListKind Kind = TListKind::Columns;
  std::vector<TSolutionText> Headings;   // bold, above the list (uncertainty: three column titles)
  std::vector<TSolutionItem> Items;
};

struct TSolutionPage {
  std::vector<TSolutionText> Top;        // unit settings line
  std::vector<TSolutionList> Lists;      // separated by a blank line
  std::vector<TSolutionText> Bottom;     // unit check, suggested units, time, notes
  bool ShowCheckUnitsButton = false;
  // Pixels between the unit-problem message and the Check Units button:
  // wider after the message of one routine, Module or Subprogram.
  int CheckUnitsOffset = 25;
  bool ArraysLeftOut = false;
  int UnitProblems = 0;
};

// The page of the tab with that caption and number. Printing leaves out
// the lines meant only for the screen (calculation time). The picture put
// on the clipboard (Picture) holds the variables without the unit settings,
// the unit-check summary and the screen-only lines.
TSolutionPage BuildSolutionPage(const std::string& caption, int number, bool printing = false,
                                bool picture = false);

// The lines of one "|"-separated segment of a key variable's comment, broken at blanks
// so that each stays narrower than SpaceLeft (Width measures a text): the
// longest run of words that fits; a first word that alone does not fit
// stays whole on its line.
std::vector<std::string> WrapComment(const std::string& text, int spaceLeft,
                                     const std::function<int(const std::string&)>& width);

// True when the window has anything to show.
bool VarinSolution();

// Splits an internal Module-copy name "@p\k.NAME" into p, k and NAME; both
// numbers 0 for any other name.
void SplitModuleLocalName(std::string& name, int& problemIndex, int& callNo);

// How a variable of a problem in complex mode is shown, copied and saved:
// once, under its name without the "_r" or "_i" of its part, with both parts
// in Value (rectangular or polar, as its display style says). False for
// the imaginary part of a variable whose real part carries it.
bool ComplexVariableLine(const TProblemRec* p, int n, std::string& name, std::string& value);

// Array elements go to the Arrays window (preference, outside uncertainty mode).
bool ArrayElementInArraysWindow(const TVariableRec& v, bool mainProgram);
// The rule without the window: an element of the main program that the
// preference places in the Arrays table, outside uncertainty mode. What is
// saved as text (SAVESOL) follows it wherever it runs.
bool ArrayElementOfArraysTable(const TVariableRec& v);

// Selection: a problem variable is selected when its style code is negative,
// a routine local when SolutionView lists it.
bool ToggleSelection(const TSolutionItem& item);   // true: now selected
void SelectItem(const TSolutionItem& item);
void Unselect();
bool IsLocalSelected(int routine, int index);

}  // namespace kov
