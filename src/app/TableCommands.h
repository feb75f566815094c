// What the frame's table commands do once their dialogs have been answered:
// solving the chosen parametric tables over their run ranges, and making a
// new parametric table or changing the columns of existing ones. The dialogs
// (tables/ui) read their controls into these and show what they report.
#pragma once

#include <cstdint>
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
};

// Stores the options and solves: a single table over the range chosen (a
// run variable outside the table asks Question), several tables each over
// its own range, in tab order, until one ends with an error or a cancel.
// One macro line per table solved. False (nothing solved) when the answer
// to the question was No.
bool SolveChosenTables(const TSolveTableChoice& choice, const TRunQuestion& question);

// After a new table or a change of columns: the equations that read tables
// are compiled again before the next solve, the document is changed.
void ParametricColumnsChanged();

}  // namespace kov
