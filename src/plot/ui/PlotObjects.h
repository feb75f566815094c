// The drawing objects of a plot (lines with arrow heads, rounded boxes,
// ellipses, pictures) on a plot canvas, after the curves and before the
// text items, with the handles of the selected ones.
#pragma once

#include <QColor>
#include <QRect>

#include <vector>

#include "plot/PlotRecords.h"
#include "plot/ui/PlotPens.h"

namespace kov {

// Every object in list order (later ones on top). PlotRect clips the
// objects that ask for it; TimeSequenceRunning skips the ones the current
// frame hides.
void DrawPlotObjects(const TPlotCanvas& canvas, const std::vector<TDrawObjectRec>& objects, const QRect& plotRect,
                     bool timeSequenceRunning = false);

// The colour of an object's colour value, and the brush of a fill style
// code (0 none, 1 solid, 2..7 hatchings); the diagram's objects draw with
// them too.
QColor ObjectColorOfValue(uint32_t value);
Qt::BrushStyle ObjectFillBrush(int fillStyle);

// The handle centres of a selected object: a line's two ends; a box's
// corners and edge midpoints from the top left clockwise.
std::vector<QPoint> ObjectHandlePoints(const TDrawObjectRec& object);

}  // namespace kov
