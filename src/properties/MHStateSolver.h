// The state solver of the "_mh" family: from two of T, P, h, u, s, v and x (in
// the user's units) it completes the state and leaves it in Properties.MH.State and in
// Workspace.RefrigerantLastState (entries 1..7, user units), reusing the last
// state when the same inputs come again. The fluid object has made its fluid
// current (MHMakeCurrent) before the call.
#pragma once

#include <cstdint>

#include "properties/PropertyState.h"
#include "core/Globals.h"

namespace kov {

// Kinds: 1 T, 2 P, 3 h, 4 u, 5 s, 6 v, 7 x; Want 9 and above take the
// transport path (Value1 = T in R, Value2 = P in psia, no conversion).
void MHSolveState(int32_t FluidIndex, uint8_t CheckOnly, uint8_t Blend, Extended MolarMass, Extended PMax,
                  int32_t ArgCount, int32_t Want, int32_t Kind1, int32_t Kind2, Extended Value1,
                  Extended Value2);

// Residual(X, Param1, Param2) of a one-dimensional inversion.
using TMHResidual = Extended (*)(Extended X, Extended Param1, Extended Param2);
// Damped secant from X (the result is left in X); error 210 after 50 steps or
// on a flat residual.
void MHSecantSolve(Extended& X, TMHResidual Residual, Extended RelTol, Extended Param1, Extended Param2);
// Bubble and dew temperatures at P (psia); equal for a pure fluid.
void MHSatTemperatures(Extended P, Extended& TBubble, Extended& TDew);

}  // namespace kov
