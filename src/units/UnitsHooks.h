// What the units layer needs of the layers above it while the program runs:
// one table of functions that the start-up (app/StartUp.h) fills in. Unset
// entries mean the layer behind them is not there.
#pragma once

#include <cstdint>

namespace kov {

class TFluid;

// What a property call records in its substance object (properties/Fluid.h):
// its code word, the number and quantity kinds of its state arguments
// ([1..3]), and the next object of the same equation.
struct TPropertyCallShape {
  int32_t Opcode = 0;
  int32_t ArgCount = 0;
  int32_t ArgKind[4] = {0, 0, 0, 0};
  TFluid* NextFluid = nullptr;
};

struct TUnitsHooks {
  // Fills Shape from substance object F (the units check of property calls).
  // Unset: every field stays 0, so no call is recognised and the check of the
  // equation stops there.
  void (*PropertyCallShape)(const TFluid* f, TPropertyCallShape& shape) = nullptr;
};

TUnitsHooks& UnitsHooks();

}  // namespace kov
