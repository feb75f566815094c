// The arrays table (kind 3): the array variables of the main program after a
// calculation, one column per array (per value of the second index for a
// two-dimensional array) and one row per value of the first index. Columns
// keep their place, width, colour and format from one rebuild to the next.
#pragma once

#include <cstdint>

namespace kov {

// Rebuilds the arrays form from the main program's displayed array elements
// and fills it; without such elements the form goes. Show is for the window
// (the engine model is never shown).
void BuildArraysTable(bool Show);
// Writes the current values of the displayed array elements into their cells.
void FillArraysTableValues();
// When the arrays table exists and array variables are placed in it, every
// main-program variable with a column there takes that column's display
// format, and its units when the column shows units (the format dialog of
// the arrays window changes the column; the solution window follows).
void ApplyArraysColumnFormats();
// The size of the arrays table as the compiler computes it from the array
// dimensions asked for in a pass.
void SetArraysTableSize(int32_t Rows, int32_t Cols);

}  // namespace kov
