/*
 * Stores message parameters 1 to 4 in the shared run state, ignoring other numbers.
 */
#include "core/Globals.h"

#include "core/RunState.h"

namespace kov {

#ifdef KOV_SOURCE_DATA_DIR
#else
#endif

void SetMessageParam(int n, const std::string& text) {
  if (n < 1 || n > 4) return;
  Run.MessageParams[n] = text.size() > MaxParamLength ? text.substr(0, MaxParamLength) : text;
}

}  // namespace kov
