// The macro command LOAD #n opens packaged program n of a distributable
// program; the windowed program installs the opener that does it (the
// macro layer cannot reach the frame). Without an opener, or outside a
// distributable program, LOAD only says what it would do.
#pragma once

#include <functional>

namespace kov {

// Returns the opener it replaces.
std::function<bool(int programNo)> SetPackagedProgramOpener(std::function<bool(int programNo)> opener);

// Opens packaged program ProgramNo through the installed opener (a diagram
// link button does it as LOAD #n does); false without an opener or when the
// program could not be read.
bool OpenPackagedProgramNumber(int programNo);

}  // namespace kov
