#include "core/RunState.h"

namespace kov {

TRunState Run;

}  // namespace kov
