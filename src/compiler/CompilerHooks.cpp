/*
 * Owns the program's one hook table and enters it in the state registry.
 */
#include "compiler/CompilerHooks.h"

#include "core/StateRegistry.h"

namespace kov {

TCompilerHooks& CompilerHooks() {
  // Constructed on first call, so the static initializer below can already use it.
  static TCompilerHooks hooks;
  return hooks;
}
static TStateRegistration compilerHooksEntry{StateHooks("CompilerHooks", "compiler/CompilerHooks.h", slCompiler, CompilerHooks())};

}  // namespace kov
