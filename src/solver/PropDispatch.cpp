#include "solver/PropDispatch.h"

#include <cmath>

#include "core/PropertyFunctions.h"
#include "core/PropertyUnits.h"
#include "core/Records.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/FluidFactory.h"
#include "properties/Fluid.h"
#include "solver/Evaluate.h"
#include "solver/SolveState.h"

namespace kov {

namespace {

void FailAndReturn(TEvaluation& ev, int code) {
  Run.ErrorCode = code;
  ev.ReturnAt(FailedOutput);
}

// Replaces Obj by the substance that string constant Designator names;
// keeps the cursor's successor valid when that was the replaced object.
void SwitchSubstance(TEvaluation& ev, int32_t designator, TFluid*& obj, TFluid*& next) {
  TFluid* const before = obj;
  FluidFromValue(designator, ev.Equation, obj);
  if (obj != before && next == before) next = obj;
}

// A property value is real: the imaginary stack is brought level with the
// value stack and its top set to 0.
void LevelImaginaryStack(TEvaluation& ev) {
  if (ev.Top > ImaginaryStackSize) {
    Run.ErrorCode = msgStackOverflow;
    return;
  }
  for (int32_t k = ev.ImagTop + 1; k <= ev.Top; ++k) ev.Imag[k] = 0;
  ev.ImagTop = ev.Top;
  if (ev.Top >= 0) ev.Imag[ev.Top] = 0;
}

}  // namespace

void InstallPropertyDispatch() {
  for (int32_t code = FirstPropertyCode; code <= LastPropertyCode; ++code)
    if (CodeHandler(code) != &DispatchPropertyCall) SetCodeHandler(code, &DispatchPropertyCall);
}

int32_t PropertySlotOf(int32_t Code, int32_t Selector) {
  const TPropertyFunction* f = PropertyFunctionOf(Code, Selector);
  return f ? f->Slot : -1;
}

bool PropertyCallIsProbed(int32_t Code, int32_t SubCode) {
  const TPropertyFunction* f = PropertyFunctionOf(Code, SubCode);
  return f && f->Probed;
}

Extended ProbePropertyCall(TFluid& Obj, int32_t Code, int32_t SubCode) {
  if (!PropertyCallIsProbed(Code, SubCode)) return 0;
  const int32_t slot = PropertySlotOf(Code, SubCode);
  if (slot < 0) return 0;
  Extended args[3] = {1, 1, 1};
  Obj.ProbeOnly = 1;
  const Extended value = CallFluidSlot(Obj, slot, args);
  Obj.ProbeOnly = 0;
  return value;
}

void DispatchPropertyCall(TEvaluation& ev, int32_t Code) {
  Extended* const S = ev.Stack;

  // 1. The call's object: the one at the cursor when it belongs to this code
  // word, else the first of the chain that does (a call nested in another).
  TFluid* const cursor = ev.PropertyCursor;
  TFluid* next = cursor ? cursor->NextFluid.get() : nullptr;
  TFluid* obj = cursor;
  if (!obj || obj->Opcode != Code) {
    obj = ev.Equation ? ev.Equation->FluidObjects() : nullptr;
    while (obj && obj->Opcode != Code) obj = obj->NextFluid;
    if (!obj) {
      FailAndReturn(ev, msgNestedPropertyCall);
      return;
    }
  }

  const bool hasSelector = PropertyCodeHasSelector(Code) && Code != SubstanceConstantCode;
  Extended args[3] = {0, 0, 0};
  int32_t selector = 0;
  int32_t resultPos = 0;

  if (Code != SubstanceConstantCode) {
    // 2. Substance and state arguments.
    Solving.TrigFunctionUsed = 1;
    if (ev.Top < 1) {
      FailAndReturn(ev, msgSyntaxError);
      return;
    }
    const int32_t designator = RoundStackEntry(S[ev.Top--]);
    if (designator > 0 && designator != obj->FluidNameRef) SwitchSubstance(ev, designator, obj, next);
    if (Run.ErrorCode > 0) {
      if (hasSelector) ev.ReturnAt(FailedOutput);
      return;
    }
    const int32_t n = obj->ArgCount < 0 ? 0 : (obj->ArgCount > 3 ? 3 : obj->ArgCount);
    if (ev.Top < n + (hasSelector ? 1 : 0)) {
      FailAndReturn(ev, msgSyntaxError);
      return;
    }
    for (int32_t k = n; k >= 1; --k) args[k - 1] = S[ev.Top--];
    resultPos = ev.Top + 1;  // the place of the first argument
    Settings.PropertyUnitConversion = 1;
    // 3. The selector below the arguments is replaced by the result.
    if (hasSelector) {
      selector = RoundStackEntry(S[ev.Top]);
      resultPos = ev.Top;
    }
  } else {
    // 4. Constants of the substance: the designator names the substance on
    // every evaluation; the selector below it is replaced by the result.
    if (ev.Top < 2) {
      FailAndReturn(ev, msgSyntaxError);
      return;
    }
    const int32_t designator = RoundStackEntry(S[ev.Top]);
    if (designator > 0) SwitchSubstance(ev, designator, obj, next);
    selector = RoundStackEntry(S[ev.Top - 1]);
    ev.Top -= 1;
    resultPos = ev.Top;
    if (Run.ErrorCode > 0) return;  // the loop ends on the error
  }
  if (resultPos < 1 || resultPos > EvaluationStackSize) {
    FailAndReturn(ev, msgStackOverflow);
    return;
  }

  // 5. The slot. A selector outside the table calls nothing: the selector
  // stays as the value.
  if (const TPropertyFunction* f = PropertyFunctionOf(Code, selector)) {
    Extended value = CallFluidSlot(*obj, f->Slot, args);
    if (f->Reciprocal) {
      if (Run.ErrorCode > 0) {
        value = FailedOutput;
      } else if (value == 0) {
        Run.ErrorCode = msgDivisionByZero;
        value = FailedOutput;
      } else {
        value = 1 / value;
      }
    }
    S[resultPos] = value;
  }
  ev.Top = resultPos;

  // 6. Complex mode: the value is real.
  if (ev.Complex) LevelImaginaryStack(ev);

  // 7. The next call takes the successor of the object at the cursor.
  ev.PropertyCursor = next;
}

}  // namespace kov
