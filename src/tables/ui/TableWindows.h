// Showing the table windows from the frame's commands and the table dialogs.
#pragma once

#include <cstdint>

namespace kov {

// Shows the window of table kind Kind (1 parametric, 2 lookup, 3 arrays,
// 4 integral) over its engine form, creating it when needed, and brings it
// to the front with its current table.
void ShowTableWindow(int32_t kind);

}  // namespace kov
