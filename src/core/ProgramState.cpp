/*
 * Defines the program-wide Program object and enters it in the state registry.
 */
#include "core/ProgramState.h"

#include "core/StateRegistry.h"

namespace kov {

TProgramState Program;
static TStateRegistration programEntry{StateObject("Program", "core/ProgramState.h", slCore, Program, 2)};

}  // namespace kov
