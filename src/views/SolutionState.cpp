/*
 * The window's single state object, constructed before the static entry that registers it.
 */
#include "views/SolutionState.h"

#include "core/StateRegistry.h"

namespace kov {

TSolutionView SolutionView;
static TStateRegistration solutionViewEntry{StateObject("SolutionView", "views/SolutionState.h", slViews, SolutionView)};

}  // namespace kov
