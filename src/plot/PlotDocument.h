// The plot section of a document: every plot of the plot list with its
// curves (values and error bars), text items, drawing objects and settings,
// written from the plot list and read back into new plot records. Files of
// every version the walker knows read (older records are brought to the
// current meaning field by field); the writer writes the current layout or
// the legacy one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/BinaryIO.h"
#include "core/Globals.h"
#include "plot/PlotRecords.h"

namespace kov {

// Height of the plot window's tab strip. Fixed, so that a plot laid out
// without the window (a batch run) leaves the same room above it as one laid
// out in the window, and both look alike when opened there (a tab in the
// child windows' 13-pixel font with its margins).
constexpr int PlotTabStripHeight = 27;

// What the plot window tells the plot section (set by the window; unset:
// nothing stored first, the resolution of the records kept).
struct TPlotDocumentHooks {
  // Stores the window's working copy of the plot on show into its record.
  void (*StoreWorkingPlot)() = nullptr;
  // The plot list was replaced by a document read: the window rebuilds its
  // tabs and shows the first plot (or closes when there is none).
  void (*PlotsReplaced)() = nullptr;
  // Height of the window's tab strip (older files place plots without it).
  int TabStripHeight = PlotTabStripHeight;
  // The screen's pixels per inch measured by the window (0: keep the plots').
  int PixelsPerInchX = 0;
  int PixelsPerInchY = 0;
};
TPlotDocumentHooks& PlotDocumentHooks();

// Writes the plot section of every plot (Legacy: the layout of the old
// format, with shorter records and no size words).
void WritePlotSection(TByteWriter& W, bool Legacy);

// Told of a damaged plot, by its number K, once it has been dropped; true to
// try the plots after it (read from where the damaged one stopped).
using TDamagedPlot = std::function<bool(int K)>;

// Empties the plot list and reads a plot section of a file of Version
// (HasModeLetter: the header carried its mode letter). A damaged or cut
// plot is dropped (the plots read before it are kept), FailedPlot becomes its
// number and Damaged is told; the section ends there, false with the reader
// where it stopped, unless Damaged asks to go on and the file has more to
// read. True when the section was read to its end (FailedPlot > 0 when plots
// were dropped on the way).
bool ReadPlotSection(TByteReader& R, Extended Version, bool HasModeLetter, int& FailedPlot,
                     const TDamagedPlot& Damaged = {});

// The first curve on each axis lends its scale to the later curves on that
// axis; axis numbers outside 1..2 become 1.
void UnifyCurveAxes(TCurveChain& Curves);

}  // namespace kov
