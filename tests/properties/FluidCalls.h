// A property slot of a fluid called as a property function calls it: with
// the kinds of its one or two inputs, the error it sets handed back and
// cleared, so that the next call starts clean. Also the inputs' kinds by
// short names, the slot that answers each, and a fixture that starts the
// engine and makes fluid objects by name.
#pragma once

#include <cstdint>

#include "UnitFixtures.h"
#include "app/BatchSolve.h"
#include "core/FluidTable.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "properties/Fluid.h"
#include "properties/FluidFactory.h"

namespace kov {

constexpr int32_t kT = qcTemperature, kP = qcPressure, kH = qcEnthalpy, kU = qcIntEnergy, kS = qcEntropy,
                  kV = qcVolume, kX = qcQuality;
// The slot that answers each kind (T, P, h, u, s, v, x), by the kind.
constexpr int SlotOf[8] = {0, slotTemperature, slotPressure, slotEnthalpy, slotIntEnergy, slotEntropy, slotVolume,
                           slotQuality};

// Slot of F at (Kind1 = V1, Kind2 = V2), or with one input when Kind2 is 0;
// the error in Err.
inline Extended CallSlot(TFluid& F, int Slot, int32_t Kind1, Extended V1, int32_t Kind2, Extended V2,
                         int32_t& Err) {
  Run.ErrorCode = 0;
  F.ArgCount = Kind2 == 0 ? 1 : 2;
  F.ArgKind[1] = Kind1;
  F.ArgKind[2] = Kind2;
  Extended a[3] = {V1, V2, 0};
  const Extended r = CallFluidSlot(F, Slot, a);
  Err = Run.ErrorCode;
  Run.ErrorCode = 0;
  return r;
}

// The engine started from the data folder, in kelvin, kPa and kJ.
class FluidCallTest : public KelvinKpaKjTest {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    KelvinKpaKjTest::SetUp();
  }
  TOwned<TFluid> Make(const char* Name) {
    auto f = CreateFluidObject(FindFluidIndex(Name));
    EXPECT_TRUE(f) << Name;
    return f;
  }
};

}  // namespace kov
