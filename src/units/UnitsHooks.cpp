#include "units/UnitsHooks.h"

namespace kov {

TUnitsHooks& UnitsHooks() {
  static TUnitsHooks hooks;
  return hooks;
}

}  // namespace kov
