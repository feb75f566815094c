// What the units layer needs of the layers above it while the program runs:
// one table of functions that the start-up (app/StartUp.h) fills in. Unset
// entries mean the layer behind them is not there.
#pragma once

#include <cstdint>
#include <string>

#include "core/Globals.h"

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

// What a table function of an equation reads, for the units check: the units
// of the column the call takes its value from.
struct TTableCallUnits {
  bool HasUnits = false;  // false: the result is a number without units
  std::string Units;      // the column's units text, without brackets
  std::string Text;       // the call in messages ("Interpolate()")
  Extended Value = 1;     // a value carried along (TABLEVALUE's cell)
  int32_t Column = 0;     // the column read, for a message about its units
};

struct TUnitsHooks {
  // Fills Shape from substance object F (the units check of property calls).
  // Unset: every field stays 0, so no call is recognised and the check of the
  // equation stops there.
  void (*PropertyCallShape)(const TFluid* f, TPropertyCallShape& shape) = nullptr;
  // The units of a table function's result: code W (241 INTERPOLATE and
  // DIFFERENTIATE, 243 the column statistics, 244 LOOKUP, 252 TABLEVALUE)
  // with its Count operands as the compiler lays them, bottom first (the
  // sub-code first where the family has one). False with ErrorCode (and its
  // parameters) set when the table or the column does not exist. The tabs of
  // the table windows are left as they were. Unset: the check of the
  // equation stops at the call without a problem.
  bool (*TableCallUnits)(int32_t w, const Extended* operands, int count, TTableCallUnits& out) =
      nullptr;
};

TUnitsHooks& UnitsHooks();

}  // namespace kov
