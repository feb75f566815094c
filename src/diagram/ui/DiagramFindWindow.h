// Find and Find Next of the diagram window (the main frame's Search
// commands while a diagram window is active) and the refresh of embedded
// plots. What Find matches is diagram/DiagramFind.h; here the found items
// are kept, shown one after another in their windows and selected.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "diagram/DiagramFind.h"

namespace kov {

// The items the last Find found, and the 1-based position of the one shown
// last (0 after a new search).
const std::vector<TFoundItem>& DiagramFoundItems();
int DiagramFoundIndex();

// Where a tool bar at Bar goes so that it leaves the found item Item (both
// in the client's points) in view: where it is when it does not cover the
// item, else the nearest place beside, below or above the item inside a
// client of size Client (its top-left corner).
QPoint ToolBarClearOf(const QRect& bar, const QRect& item, const QSize& client);

}  // namespace kov
