// What the tab information dialog decides without a window: its caption,
// the table file written by its Save button and the filters offered there,
// and the move of a table to another tab.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

// "Information for Parametric Table 2"; Kind 0 is a plot ("Information for
// Plot 2").
std::string TabInfoCaption(int32_t kind, int32_t tabNo);

// The save filters of a table tab, in order (1-based filter index): data
// only, column names and data, the lookup text format, the binary lookup
// format, and CSV data.
const char* TableSaveFilter();
// The name chosen in a save dialog with the extension of the filter chosen
// (Filter as "text|*.ext|...", FilterIndex 1-based) added when it has none,
// as a dialog with a default extension gives it.
std::string WithFilterExtension(const std::string& fileName, const std::string& filter,
                                int32_t filterIndex);
// Writes the current table of Kind to FileName as the filter chosen says:
// the lookup header with filter 3, column names with filters 2 and 3,
// strings quoted. The folder joins the search folders. False (the writer
// has shown why) when it cannot be written.
bool SaveTabTable(const std::string& fileName, int32_t kind, int32_t filterIndex);

// Moves table From of the parametric or lookup window (Kind 1 or 2) to tab
// To (both 0-based): the tables between shift by one, every table is
// renumbered by its new position and the moved table is the current one.
// False (nothing moved) when a position lies outside the tabs or From
// cannot be made current. The caller discards the solution: compiled
// equations address tables by position.
bool MoveTableTab(int32_t kind, int32_t from, int32_t to);

}  // namespace kov
