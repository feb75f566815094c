// Property functions in the evaluator: a property call (code word 209..223)
// is served by the TFluid object that the compiler made for that call site and
// chained to the equation. At run time the dispatch finds the call's object,
// switches its substance when the call names another one at run time, moves
// the argument values from the stack into an argument array and calls the
// object's slot for the wanted property. Units are converted inside the slots.
//
// Stack layout of a call, bottom to top, as the compiled code leaves it:
//   209..215, 219..223   the state arguments in written order, the substance
//   216, 218             the selector, the state arguments, the substance
//   217                  the selector, the substance
// The substance designator is a StringConstants index (a literal name or a
// string variable's value), or 0 or less to use the compiled object as it is.
#pragma once

#include <cstdint>

#include "core/Globals.h"

namespace kov {

class TFluid;
struct TEvaluation;

// Installs the handlers of the code words 209..223 in the evaluator (safe to
// call again; the fluid factory calls it).
void InstallPropertyDispatch();

// The handler of one property code word.
void DispatchPropertyCall(TEvaluation& ev, int32_t Code);

// The TFluid slot that code word Code calls with Selector (the sub-code of
// 216..218; ignored for the other codes), as PropertyFunctions gives it: -1
// when the code or selector is not a property function (the dispatch then
// leaves the selector as the value).
int32_t PropertySlotOf(int32_t Code, int32_t Selector);

// The compiler's probe of a new call: whether a call of Code and SubCode is
// probed (its descriptor in PropertyFunctions says so), and the probe itself:
// with ProbeOnly set the slot is called once with three arguments of 1, so
// that the object rejects argument counts and kinds it cannot serve (its
// error stands); ProbeOnly is cleared again afterwards. A call that is not
// probed calls nothing and returns 0.
bool PropertyCallIsProbed(int32_t Code, int32_t SubCode);
Extended ProbePropertyCall(TFluid& Obj, int32_t Code, int32_t SubCode);

}  // namespace kov
