// What the frame's table commands do once their dialogs have been answered:
// solving the chosen parametric tables over their run ranges, and making a
// new parametric table or changing the columns of existing ones. The dialogs
// (tables/ui) read their controls into these and show what they report.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tables/TableChooser.h"

namespace kov {

// The answers of the Solve Table dialog.
struct TSolveTableChoice {
  std::vector<int32_t> Tables;  // chosen tables, 1-based, in tab order
  int32_t TableCount = 0;       // the tables there are
  TRunEnd First, Last;          // the range of a single table
  std::string FirstText, LastText;  // as the spin boxes show them (macro line)
  bool UpdateGuesses = true, StopOnError = true, UseDiagramInput = false;
  bool UnitWarnings = false, Reverse = false;
  // Called once the range stands, just before the first run: the dialog
  // that asked goes away, so that it can neither start a second solve
  // while the runs let events in nor take the keys meant for them.
  std::function<void()> BeforeRuns;
};

// What the table commands need of the windows; the windows set them, batch
// work and tests may leave them empty.
struct TTableCommandHooks {
  // Closes the Lookup table window for the runs; true when it was shown.
  std::function<bool()> CloseLookupWindow;
  // Shows it again after the runs.
  std::function<void()> ShowLookupWindow;
};
TTableCommandHooks& TableCommandHooks();

// Stores the options and solves: a single table over the range chosen (a
// run variable outside the table asks Question), several tables each over
// its own range, in tab order, until one ends with an error or a cancel.
// One macro line per table solved. The Lookup table window is closed for
// the runs (its current table stored first) and shown again afterwards
// with the same table current; warnings of the runs are offered at the
// end. False (nothing solved) when the answer to the question was No.
bool SolveChosenTables(const TSolveTableChoice& choice, const TRunQuestion& question);

// The unit check after Solve Table with "Show unit checking warnings":
// message 463 when an equation has a unit problem, else message 456 when
// units were set automatically; nothing without "Check units
// automatically", without a solution or after an error.
void ShowTableUnitWarnings();
// True when the unit check finds a problem in an equation of a user
// routine, the main program, or a Module or Subprogram in use; each
// equation checked keeps its result.
bool HasUnitErrors();
// True when units were set automatically for some variable; Names gets
// "Check the units for: " and at most five names (cut at MaxLen).
bool HasAutoSetUnits(std::string& names, size_t maxLen);

// After a new table or a change of columns: the equations that read tables
// are compiled again before the next solve, the document is changed.
void ParametricColumnsChanged();

}  // namespace kov
