/*
 * Defines the shared solution view and enters it in the state registry during static
 * initialisation.
 */
#include "windows/SolutionState.h"

#include "core/StateRegistry.h"

namespace kov {

TSolutionView SolutionView;
static TStateRegistration solutionViewEntry{StateObject("SolutionView", "windows/SolutionState.h", slWindows, SolutionView)};

}  // namespace kov
