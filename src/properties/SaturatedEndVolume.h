// The volume at which a fluid's transport correlations are evaluated for its
// last state (user units; entry 1 the temperature, 6 the volume, 7 the
// quality, as the last-state arrays of water and the "_mh" family hold
// them). A quality within 0.001 of either end of the two-phase range is
// accepted as saturated: it takes that saturated phase's own volume, since
// the mixture's (a liquid with a thousandth of vapour occupies several times
// the liquid's volume) is no density of the fluid at all. SolveSaturated(T,
// x) solves that saturated state into the last state; the state solved for
// the call is put back afterwards, and an error of that solve keeps the
// state's own volume and leaves the pending error as it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/Globals.h"
#include "core/RunState.h"

namespace kov {

template <std::size_t N, class SolveSaturated>
Extended SaturatedEndVolume(std::array<Extended, N>& last, SolveSaturated solveSaturated) {
  const Extended x = last[7];
  const bool liquidEnd = x > 0 && x <= 0.001L, vapourEnd = x >= 0.999L && x < 1;
  if (!liquidEnd && !vapourEnd) return last[6];
  const std::array<Extended, N> saved = last;
  const int32_t pending = Run.ErrorCode;
  Run.ErrorCode = 0;
  solveSaturated(last[1], liquidEnd ? 0 : 1);
  const Extended v = Run.ErrorCode > 0 ? saved[6] : last[6];
  Run.ErrorCode = pending;
  last = saved;
  return v;
}

}  // namespace kov
