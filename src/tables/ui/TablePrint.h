// Printing of a table into the running print job: the columns that do not
// fit the page width print as further bands, each band and each page it runs
// onto starts with the title, the description, the names and the units; rows
// carry their labels and borders.
#pragma once

#include <cstdint>

#include "tables/TableModel.h"

namespace kov {

// Prints table TableNo of Form (0: the current table), or the selection
// only, into the running print job from its current line on.
void PrintTable(TTableForm& Form, bool SelectionOnly, int32_t TableNo = 0);
// Prints table TableNo of the form of Kind (1 parametric ... 4 integral)
// from its model, whether or not its window was ever shown.
void PrintTableOfKind(int32_t Kind, int32_t TableNo);

}  // namespace kov
