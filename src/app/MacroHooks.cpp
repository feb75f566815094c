#include "app/MacroHooks.h"

namespace kov {

TMacroHooks& MacroHooks() {
  static TMacroHooks hooks;
  return hooks;
}

}  // namespace kov
