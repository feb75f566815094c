#include "app/CommandState.h"

#include "app/Workspace.h"
#include "core/StateRegistry.h"

namespace kov {

TCommandState Commands;
static TStateRegistration commandsEntry{StateObject("Commands", "app/CommandState.h", slApp, Commands, 1)};

void ResetEngineState() {
  // The problem records go first, so that the objects above let go of what
  // they hold in them; the main problem is made again last.
  DisposeAllProblems();
  ResetRegisteredState();
  InitProblems();
}

}  // namespace kov
