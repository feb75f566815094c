#include "core/ProgramState.h"

namespace kov {

TProgramState Program;

}  // namespace kov
