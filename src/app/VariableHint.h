// The hint the equations window shows for a selected variable: its value
// and units once there is a solution, its units before.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

// The candidate name in a selection (at most 255 characters): the
// characters + - * / ^ < > ( ) = and blank are taken off both ends while it
// is at least 2 characters long.
std::string HintCandidate(const std::string& selection);
// The hint for Candidate as a variable: "T1=300 K" with a solution, "K" (its
// units) without; empty when there is no such variable in the equations or
// in complex algebra. Position (a character position of the equations text;
// -1: none, the main program only) picks the main program or the Module or
// Subprogram whose text holds it; a name that is no variable there is
// looked up among the locals of the Function or Procedure whose text holds
// Position.
std::string VariableHintText(const std::string& candidate, int32_t position = -1);

}  // namespace kov
