#include "core/CoreHooks.h"

#include "core/StateRegistry.h"

namespace kov {

TCoreHooks& CoreHooks() {
  static TCoreHooks hooks;
  return hooks;
}
static TStateRegistration coreHooksEntry{StateHooks("CoreHooks", "core/CoreHooks.h", slCore, CoreHooks())};

}  // namespace kov
