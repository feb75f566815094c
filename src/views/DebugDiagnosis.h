// The Debug window's diagnosis of a problem whose numbers of equations and
// unknowns differ: the variables that occur only once, the variables of the
// blocks the solver could not fill, and the equations that repeat others or
// add nothing. The window draws the items and routes clicks by line.
#pragma once

#include <string>
#include <vector>

#include "core/Records.h"
#include "views/RoutineUnits.h"

namespace kov {

struct TRoutineRec;

// Drawing styles of the page (colour and font style).
enum TDebugStyle : int {
  dsPlain = 1,        // black
  dsTitle = 2,        // red, underlined
  dsNote = 3,         // blue
  dsLink = 4,         // green (the "Residuals" link)
  dsBold = 6,
  dsGrey = 11,
  dsUnderlined = 21,
  dsItalicNote = 31,
};

struct TDebugItem {
  int Line = 0;
  int Column = 0;      // character column; -1 continues after the previous item
  int Style = dsPlain;
  std::string Text;
};

// What a click on a line does.
struct TDebugTarget {
  int Line = 0;
  TProblemRec* Problem = nullptr;    // the variable's or equation's problem (constrained page)
  int Variable = 0;             // jump to this variable's occurrence
  int EditorLine = 0;           // ... searched from this editor line (1-based)
  TEquationRec* Equation = nullptr;  // a suspect equation: select its line
  int Routine = 0;              // the equation's user Function or Procedure (units page)
  int EditorPos = -1;           // select the editor line holding this position (traceback)
};

struct TDebugPage {
  int DegreesOfFreedom = 0;
  int MissingBlock = 0;
  std::vector<TDebugItem> Items;
  std::vector<TDebugTarget> Targets;
  int ResidualsLinkItem = -1;   // index of the "Residuals" link in Items
  std::vector<int> InvolvedVariables;     // listed under the missing-equation text
  std::vector<int> SingleOccurrences;     // variables used in one place only
  std::vector<TEquationRec*> Suspects;    // equations that may be redundant
  int LastLine = 0;
  std::vector<int> RuleLines;   // a horizontal line is drawn under each of these lines
  bool AnyReported = false;     // the units page found a problem
};

// The diagnosis of problem p (the main program, a Module or a Subprogram);
// the block numbers the solver gave the equations are read, not changed.
TDebugPage DiagnoseEquationCount(TProblemRec* p);

// The constrained variables (a value at or beyond a limit) and the
// equations left off the residual tolerance, of the main program and every
// called and solved Subprogram.
TDebugPage ConstrainedPage();

// The unit problems of every equation (the Check Units page): the called
// user Functions and Procedures of the document, its Subprograms, then the
// main program, each reported equation with the units check's message on the
// line below it. FixMode is passed on to every check.
TDebugPage UnitChecksPage(int fixMode);

// The chain of calls that led to the last error, newest first.
TDebugPage TracebackPage();

// The target of a click on page line Line of a page of the given mode, or
// nullptr when the line has none.
const TDebugTarget* DebugTargetAt(const TDebugPage& page, int mode, int line);

// Which pop-up menu a click opens on a page and which of its items are
// enabled.
enum class TDebugPopup { None, UnitCheck, Constrained };
struct TDebugPopupItems {
  TDebugPopup Menu = TDebugPopup::None;
  bool Jump = false, SetUnits = false, DisableChecking = false, JumpToResiduals = false, Help = false;
};
TDebugPopupItems DebugPopupFor(int mode, const TDebugTarget* target);

// An equation text with its coded relational operators written out again
// (character 199, a blank, the operator's code digit and one more character
// become the operator at the first argument separator of the call).
std::string RestoreConditions(std::string text);

// The Set Variable Units command for an equation of a problem: the problem's
// display list holds only the equation's variables (and the integration
// variables of its integrals), each once, until Restore. True when one of
// them belongs to a Module or Subprogram (its name begins with "@").
struct TDisplayListSwap {
  TProblemRec* Problem = nullptr;
  std::vector<int16_t> SavedList;
  int SavedCount = 0;
  bool ModuleVariable = false;
  void Restrict(TProblemRec* p, const TEquationRec* e, bool withIntegrals);
  void Restore();
};

// The Calculate > Check Units command before its window opens: without a
// solution the equations are compiled in check mode (with a solution nothing
// is compiled); the solution, the compiled state and the Module call counts
// stay as they were. True when the units page may be shown (ErrorCode 0).
bool PrepareCheckUnits();

// The variables whose units the Function and Procedure Units dialog offers
// for equation e of routine Rec: its locals and the main-program variables it
// reaches, once each by name, and one "NAME[ ]" entry for a local array
// whose elements the equation picks by computed subscripts.
std::vector<TRoutineUnitsEntry> RoutineUnitsEntriesOf(const TRoutineRec& rec, const TEquationRec* e);

// The page as plain text, one line per page line (for tests and copying).
std::string DebugPageText(const TDebugPage& page);

// The font the page is drawn in, from the display font and size codes of the
// preferences (the same codes the equations display uses, read for this page
// with its own faces and sizes). Unknown codes give Arial 10 points.
struct TDebugPageFont {
  std::string Face;
  int Points = 10;
};
TDebugPageFont DebugPageFont(int fontCode, int sizeCode);

}  // namespace kov
