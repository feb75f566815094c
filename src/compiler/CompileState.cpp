/*
 * Defines the shared compile state and registers it.
 */
#include "compiler/CompileState.h"

#include "core/StateRegistry.h"

namespace kov {

TCompileState Compilation;
// Stands below Compilation, so it is initialized after it.
static TStateRegistration compilationEntry{StateObject("Compilation", "compiler/CompileState.h", slCompiler, Compilation, 1)};

}  // namespace kov
