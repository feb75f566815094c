/*
 * Holds the one hook table, built on first call so the start-up registration finds it constructed.
 */
#include "app/MacroHooks.h"

#include "core/StateRegistry.h"

namespace kov {

TMacroHooks& MacroHooks() {
  static TMacroHooks hooks;
  return hooks;
}
static TStateRegistration macroHooksEntry{StateHooks("MacroHooks", "app/MacroHooks.h", slApp, MacroHooks())};

}  // namespace kov
