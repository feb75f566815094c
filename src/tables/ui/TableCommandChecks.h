// What every table and analysis command checks before it starts.
#pragma once

namespace kov {

// A calculation or an animation runs: the command does nothing (ErrorCode 58).
bool Busy();
// A table command needs a parametric table: without one, message 304 says
// so and the result is true.
bool ParametricTableMissing();

}  // namespace kov
