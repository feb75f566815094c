/*
 * Runs ShownInFrame over a table of item numbers and frames; a failure prints the pair.
 */
#include <gtest/gtest.h>

#include "plot/PlotFrames.h"

namespace kov {
namespace {

TEST(PlotFrames, ZeroEveryFramePositiveOneFrameNegativeFromThatFrameOn) {
  struct Case { int16_t Number; int Frame; bool Shown; };
  // Frames either side of 3 pin the boundary: 3 is hidden again at 4, while -3 still shows at 9.
  const Case cases[] = {{0, 1, true},  {0, 7, true},  {3, 2, false}, {3, 3, true},
                        {3, 4, false}, {-3, 2, false}, {-3, 3, true}, {-3, 9, true}};
  for (const Case& c : cases)
    EXPECT_EQ(ShownInFrame(c.Number, c.Frame), c.Shown) << c.Number << " in frame " << c.Frame;
}

}  // namespace
}  // namespace kov
