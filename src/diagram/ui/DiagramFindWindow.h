// Find and Find Next of the diagram window (the main frame's Search
// commands while a diagram window is active) and the refresh of embedded
// plots. What Find matches is diagram/DiagramFind.h; here the found items
// are kept, shown one after another in their windows and selected.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "diagram/DiagramFind.h"

namespace kov {

// The items the last Find found, and the 1-based position of the one shown
// last (0 after a new search).
const std::vector<TFoundItem>& DiagramFoundItems();
int DiagramFoundIndex();

}  // namespace kov
