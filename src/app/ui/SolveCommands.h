// The Solve command's road taken by Min/Max: the frame's Solve with the
// Min/Max flag set, so that the solve step asks for the problem in the Min/Max
// dialog and optimises instead of solving once.
#pragma once

namespace kov {

class TKOV_D;

void MinMaxSolve(TKOV_D& frame);

}  // namespace kov
