/*
 * Matches a frame against an item's signed frame number, exactly or open-ended.
 */
#include "plot/PlotFrames.h"

namespace kov {

bool ShownInFrame(int16_t FrameNumber, int Frame) {
  if (FrameNumber == 0) return true;
  if (FrameNumber > 0) return Frame == FrameNumber;
  return Frame >= -static_cast<int>(FrameNumber);
}

}  // namespace kov
