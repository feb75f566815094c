#include "windows/SolutionState.h"

namespace kov {

TSolutionView SolutionView;

}  // namespace kov
