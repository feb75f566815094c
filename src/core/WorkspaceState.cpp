/*
 * Defines the global Workspace, constructed before the static entry that registers it.
 */
#include "core/WorkspaceState.h"

#include "core/StateRegistry.h"

namespace kov {

TWorkspace Workspace;
static TStateRegistration workspaceEntry{StateObject("Workspace", "core/WorkspaceState.h", slCore, Workspace, 1)};

}  // namespace kov
