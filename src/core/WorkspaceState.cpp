#include "core/WorkspaceState.h"

namespace kov {

TWorkspace Workspace;

}  // namespace kov
