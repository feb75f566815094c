// Printing of a table onto a paged device (a printer or a PDF file): the
// columns that do not fit the page width print as further bands, each page
// starts with the title, the description, the names and the units; rows
// carry their labels and borders.
#pragma once

#include <cstdint>

#include "tables/TableModel.h"

class QPagedPaintDevice;

namespace kov {

// Prints table TableNo of Form (0: the current table), or the selection
// only; returns the number of pages printed.
int PrintTableOnDevice(TTableForm& Form, QPagedPaintDevice& Device, bool SelectionOnly, int32_t TableNo = 0);

}  // namespace kov
