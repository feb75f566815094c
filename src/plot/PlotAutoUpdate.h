// Automatic update of a plot from its tables: curves marked for it read their
// points again from their source columns, the axes set to automatic scaling
// take round limits around the data, text items pinned to a curve point
// follow the point, and integral read-outs show the integral under their
// curve. The window calls CheckHotWire on its working copy and, when it says
// something changed, repaints, drops its undo copies and stores the plot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/DrawingCodes.h"
#include "core/Globals.h"
#include "plot/PlotModel.h"
#include "plot/PlotRecords.h"

namespace kov {

// Round limits of an automatic axis around Min..Max (changed in place) and
// the number of intervals between them; Log: a logarithmic axis (decades,
// 5 intervals).
void NiceScale(bool Log, Extended& Min, Extended& Max, int16_t& Intervals);

// The integral of the curve's Y over its X (Simpson over runs of equal
// spacing, the trapezoid and the three-eighths rule at their ends), and its
// text in the automatic format with 4 digits ("?" when it cannot be
// formatted). A curve of fewer than 2 points gives 0.
Extended CurveIntegral(const TPlotCurveRec& Curve);
std::string CurveIntegralText(const TPlotCurveRec& Curve);

// Whether a curve after the first draws on the top X axis / the right Y axis.
bool X2ScaleExists(const TCurveChain& Curves);
bool Y2ScaleExists(const TCurveChain& Curves);

// The update pass on the window's working copy of the plot on show. Printing:
// output goes to a printer or picture (curves are then left alone). True when
// anything changed (the window repaints, clears its undo copies and stores
// the plot).
bool CheckHotWire(TPlotWorkingCopy& Plot, bool Printing = false);

// Live plotting: where the point Row (1-based) of every automatically
// updated curve lies, in window pixels with the curve's own scale, for the
// points inside the plot rectangle (the window marks them after CheckHotWire).
std::vector<TIntPoint> LivePoints(const TPlotWorkingCopy& Plot, int Row);

}  // namespace kov
