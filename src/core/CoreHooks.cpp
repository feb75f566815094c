#include "core/CoreHooks.h"

namespace kov {

TCoreHooks& CoreHooks() {
  static TCoreHooks hooks;
  return hooks;
}

}  // namespace kov
