// Frame numbers of the time-sequence display, carried by curves, text items
// and drawing objects: 0 shows the item in every frame, n > 0 only in frame
// n, and -n in frame n and every later frame.
#pragma once

#include <cstdint>

namespace kov {

// Whether an item with FrameNumber is shown in Frame (1-based).
bool ShownInFrame(int16_t FrameNumber, int Frame);

}  // namespace kov
