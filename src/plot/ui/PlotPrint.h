// A plot printed into the running print job: the window's Print command and,
// without any window, a macro's PRINT in a batch run. Painted through the
// job's canvas only: no widget is needed.
#pragma once

#include "core/Globals.h"

namespace kov {

struct TPlotWorkingCopy;

// The screen the plot was laid out on: items beyond it are not measured
// into the printed extent, and its resolution sizes the plot on paper.
struct TPlotPrintScreen {
  int Width = 1920;
  int Height = 1080;
  int PixelsPerInch = 96;
};

// Prints Plot (its description when asked, then the plot) from the job's
// current line on, taking the lines it needs. DrawScale, when given, holds
// the scale of the printing while it paints (the host's measure reads it).
void PrintPlotCopy(const TPlotWorkingCopy& plot, const TPlotPrintScreen& screen, Extended* drawScale = nullptr);

}  // namespace kov
