// Calls of the user's compiled routines in equations. A function call
// NAME('text', a, b) becomes code word 255 with the operands
//   serial, text index (0 none), a, b, argument count + 1;
// CALL NAME('text', a, b : x, y) of an outside procedure becomes one
// equation per output, x = 254(text index, a, b, N, M, serial, 1) and so on
// (N the numeric inputs plus the text slot, M the outputs).
#pragma once

#include <string>


namespace kov {

// Registers the translator of outside function names and the CALL handler
// of outside procedures with the compiler (idempotent).
void InstallOutsideTranslators();
// The outside procedure that the text after "CALL " calls, as its library
// names it ("" when it calls none).
std::string OutsideProcedureCalled(const std::string& text);

}  // namespace kov
