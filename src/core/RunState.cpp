/*
 * Defines the global Run and registers it as core state.
 */
#include "core/RunState.h"

#include "core/StateRegistry.h"

namespace kov {

TRunState Run;
static TStateRegistration runEntry{StateObject("Run", "core/RunState.h", slCore, Run, 5)};

}  // namespace kov
