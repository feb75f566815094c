// A property slot of a fluid called as a property function calls it: with
// the kinds of its one or two inputs, the error it sets handed back and
// cleared, so that the next call starts clean.
#pragma once

#include <cstdint>

#include "core/RunState.h"
#include "properties/Fluid.h"

namespace kov {

// Slot of F at (Kind1 = V1, Kind2 = V2), or with one input when Kind2 is 0;
// the error in Err.
inline Extended CallSlot(TFluid& F, int Slot, int32_t Kind1, Extended V1, int32_t Kind2, Extended V2,
                         int32_t& Err) {
  Run.ErrorCode = 0;
  F.ArgCount = Kind2 == 0 ? 1 : 2;
  F.ArgKind[1] = Kind1;
  F.ArgKind[2] = Kind2;
  Extended a[3] = {V1, V2, 0};
  const Extended r = CallFluidSlot(F, Slot, a);
  Err = Run.ErrorCode;
  Run.ErrorCode = 0;
  return r;
}

}  // namespace kov
