#include "compiler/CompileState.h"

namespace kov {

TCompileState Compilation;

}  // namespace kov
