// Printing the residuals report into the running print job, apart from the
// window so that a run without windows prints it as the window does.
#pragma once

#include "views/ResidualsReport.h"

namespace kov {

// Prints the report's lines from the job's current line on: bold and red
// runs as the window shows them, columns in the printer font's average
// character width.
void PrintResidualsReport(const TResidualsReport& report);

}  // namespace kov
