#include "properties/SidedDifference.h"

#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"

namespace kov {

namespace {

// At(Offset), with any error of its solve taken back.
TNeighbour Neighbour(const std::function<TNeighbour(Extended)>& At, Extended Offset) {
  const int32_t error = Run.ErrorCode;
  const int32_t help = Run.PendingHelpContext;
  TNeighbour n = At(Offset);
  if (Run.ErrorCode > 0) n.Usable = false;
  Run.ErrorCode = error;
  Run.PendingHelpContext = help;
  return n;
}

}  // namespace

bool SidedDerivative(Extended F0, Extended Step, const std::function<TNeighbour(Extended)>& At, Extended& D) {
  for (int tries = 0; tries < 4; ++tries, Step /= 4) {
    const TNeighbour below = Neighbour(At, -Step);
    const TNeighbour above = Neighbour(At, Step);
    if (below.Usable && above.Usable) {
      D = (above.Value - below.Value) / (2 * Step);
      return true;
    }
    // One side only: its two points a step and two steps away, where the
    // second one is usable too (the state's own value may come from another
    // solve than its neighbours', at the level of the iterations'
    // tolerance, which a quotient over a small step magnifies); else the
    // state and the one neighbour.
    for (const Extended sign : {Extended(1), Extended(-1)}) {
      const TNeighbour& near = sign > 0 ? above : below;
      if (!near.Usable) continue;
      const TNeighbour far = Neighbour(At, 2 * sign * Step);
      D = far.Usable ? (far.Value - near.Value) / (sign * Step) : (near.Value - F0) / (sign * Step);
      return true;
    }
  }
  return false;
}

void NoUsableNeighbour(const char* What) {
  if (Run.ErrorCode > 0) return;
  SetMessageParam(1, What);
  Run.ErrorCode = msgDataNotAvailableHere;
}

bool PositiveHeatCapacity(Extended C, const char* What) {
  if (C > 0) return true;
  NoUsableNeighbour(What);
  return false;
}

}  // namespace kov
