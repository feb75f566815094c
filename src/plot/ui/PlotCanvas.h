// The one routine that paints a plot, and the plot window as the code that
// edits, exports and reads out a plot sees it. The same routine paints the
// window, an image, a PDF page and an SVG file: the window's paint event,
// printing, picture export and the time-sequence display all call it.
#pragma once

#include <QRect>

#include "core/Globals.h"
#include "plot/PlotModel.h"

class QPainter;

namespace kov {

// How one painting goes beyond the painter and the plot.
struct TPlotPaintOptions {
  // Multiplies pen widths, dash lengths, symbol, tick and font sizes: 1 on
  // the screen, larger for the printer and for pictures.
  Extended DrawScale = 1;
  // False: lines, symbols and text black, objects and bands in greys.
  bool InColor = true;
  bool Printing = false;        // the printer or the print preview
  bool CopyingPicture = false;  // a picture for a file or the clipboard: no selection marks
  bool Bitmap = false;          // the picture is a bitmap
  // Height of the window's tab strip: no text item starts above it.
  int TabStripHeight = 0;
  // The time-sequence display runs: items hidden by the frame are skipped.
  bool TimeSequenceRunning = false;
  // Points of smoothed curves: 200 on the screen, 205 on paper.
  int SmoothSamples = 200;
};

// Paints Plot in the layers' order, back to front: the background of the
// plot rectangle, every curve with its axes and grids (the scale-override
// variables applied first), the drawing objects, then the text items. A plot
// without curves paints nothing (not even its text items and objects), and
// neither does a plot whose first curve is being prepared. A 3-D plot paints
// its rendered surface into the plot rectangle. Returns the extent of what
// was drawn (the plot rectangle grown by the drawing and by 25 pixels round
// the frame).
TIntRect PaintPlot(QPainter& painter, TPlotWorkingCopy& plot, const TPlotPaintOptions& options);

// The plot window to the units that edit, export and read out its plot.
class TPlotHost {
 public:
  virtual ~TPlotHost() = default;
  // The working copy of the plot on show: every edit works on it; the
  // record in the plot list is brought up to date by Store().
  virtual TPlotWorkingCopy& WorkingPlot() = 0;
  // The plot's number (1-based) in the plot list; 0 while none is shown.
  virtual int WorkingPlotNumber() const = 0;
  // Repaints Area (window pixels), or the whole window for an empty one.
  virtual void RequestRepaint(const QRect& area = QRect()) = 0;
  // The DrawScale of the painting under way (1 on the screen).
  virtual Extended DrawScale() const = 0;
  // Paints the working plot on Painter at Scale; InColor false draws black
  // and white. Returns the drawn extent.
  virtual TIntRect PaintPlot(QPainter& painter, Extended scale, bool inColor) = 0;
  // Stores the working copy into its record (before saving, duplicating,
  // another tab).
  virtual void Store() = 0;
};

}  // namespace kov
