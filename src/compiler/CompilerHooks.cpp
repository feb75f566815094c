#include "compiler/CompilerHooks.h"

namespace kov {

TCompilerHooks& CompilerHooks() {
  static TCompilerHooks hooks;
  return hooks;
}

}  // namespace kov
