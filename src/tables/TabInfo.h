// What the tab information dialog decides without a window: its caption,
// the table file written by its Save button and the filters offered there.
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
// Writes the current table of Kind to FileName as the filter chosen says:
// the lookup header with filter 3, column names with filters 2 and 3,
// strings quoted. The folder joins the search folders. False (the writer
// has shown why) when it cannot be written.
bool SaveTabTable(const std::string& fileName, int32_t kind, int32_t filterIndex);

}  // namespace kov
