#include "solver/PropDispatch.h"

#include <cmath>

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

constexpr int32_t FirstPropertyCode = 209;
constexpr int32_t LastPropertyCode = 223;
constexpr int32_t DensityCode = 223;
constexpr int32_t ConstantsCode = 217;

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
  switch (Code) {
    case 209: return slotTemperature;
    case 210: return slotPressure;
    case 211: return slotEnthalpy;
    case 212: return slotIntEnergy;
    case 213: return slotEntropy;
    case 214: return slotVolume;
    case 215: return slotQuality;
    case 216:
      switch (Selector) {
        case 1: return slotSpecHeat;       // SpecHeat
        case 2: return slotViscosity;
        case 3: return slotConductivity;
        case 4: return slotPrandtl;
        case 5: return slotSoundSpeed;
        case 6: return slotSurfaceTension;
        case 7: return slotVolExpCoef;
        case 8: return slotSpecHeat;       // Cp
        case 9: return slotCv;
        case 10: return slotFugacity;
        default: return -1;
      }
    case 217:
      switch (Selector) {
        case 1: return slotMolarMass;
        case 2: return slotTCrit;
        case 3: return slotPCrit;
        case 4: return slotVCrit;
        case 5: return slotIsIdealGas;
        case 6: return slotAcentricFactor;
        case 7: return slotTTriple;
        case 8: return slotDipole;
        case 9: return slotEnthalpyFusion;
        case 10: return slotEkLJ;
        case 11: return slotSigmaLJ;
        default: return -1;
      }
    case 218:
      switch (Selector) {
        case 1: return slotTSat;
        case 2: return slotPSat;
        default: return -1;
      }
    case 219: return slotWetBulb;
    case 220: return slotDewPoint;
    case 221: return slotHumRat;
    case 222: return slotRelHum;
    case 223: return slotVolume;  // Density = 1 / Volume
    default: return -1;
  }
}

bool PropertyCallIsProbed(int32_t Code, int32_t SubCode) {
  if ((Code >= 209 && Code <= 215) || Code == DensityCode) return true;
  if (Code == 216) return SubCode >= 1 && SubCode <= 4;
  if (Code == 217) return SubCode >= 1 && SubCode <= 8;
  if (Code == 218) return SubCode == 1;
  return false;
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

  const bool hasSelector = Code == 216 || Code == 218;
  Extended args[3] = {0, 0, 0};
  int32_t selector = 0;
  int32_t resultPos = 0;

  if (Code != ConstantsCode) {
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
  const int32_t slot = PropertySlotOf(Code, selector);
  if (slot >= 0) {
    Extended value = CallFluidSlot(*obj, slot, args);
    if (Code == DensityCode) {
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
