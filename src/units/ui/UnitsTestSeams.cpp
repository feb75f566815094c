/*
 * Holds the one set of hooks in a function-local static, so the registration below can safely use
 * it during start-up.
 */
#include "units/ui/UnitsTestSeams.h"

#include "core/StateRegistry.h"

namespace kov {

TUnitsTestSeams& UnitsTestSeams() {
  static TUnitsTestSeams seams;
  return seams;
}

static TStateRegistration unitsTestSeamsEntry{
    StateValue("UnitsTestSeams", "units/ui/UnitsTestSeams.h", TStateKind::TestSeams, slUnitsUi,
               UnitsTestSeams())};

}  // namespace kov
