/*
 * Holds the one hook table of the units layer and registers it as state.
 */
#include "units/UnitsHooks.h"

#include "core/StateRegistry.h"

namespace kov {

TUnitsHooks& UnitsHooks() {
  static TUnitsHooks hooks;
  return hooks;
}
static TStateRegistration unitsHooksEntry{StateHooks("UnitsHooks", "units/UnitsHooks.h", slUnits, UnitsHooks())};

}  // namespace kov
