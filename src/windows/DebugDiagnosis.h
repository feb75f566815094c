// The Debug window's diagnosis of a problem whose numbers of equations and
// unknowns differ: the variables that occur only once, the variables of the
// blocks the solver could not fill, and the equations that repeat others or
// add nothing. The window draws the items and routes clicks by line.
#pragma once

#include <string>
#include <vector>

#include "core/Records.h"

namespace kov {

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
};

// The diagnosis of problem p (the main program, a Module or a Subprogram);
// the block numbers the solver gave the equations are read, not changed.
TDebugPage DiagnoseEquationCount(TProblemRec* p);

// The constrained variables (a value at or beyond a limit) and the
// equations left off the residual tolerance, of the main program and every
// called and solved Subprogram.
TDebugPage ConstrainedPage();

// The page as plain text, one line per page line (for tests and copying).
std::string DebugPageText(const TDebugPage& page);

}  // namespace kov
