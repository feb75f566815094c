// How each window kind prints into the running print job: the print dialog
// and the PRINT macro command reach the windows through these printers.
#pragma once

namespace kov {

// Registers the printers of the equations, solution, residuals, table,
// plot and report windows (SetWindowPrinter). A printer prints nothing when
// its window (or, for the tables, its table) does not exist.
void RegisterWindowPrinters();

}  // namespace kov
