// Moist air ("AirH2O"): dry air and water vapour at a total pressure P, an
// ideal mixture. Specific properties are per unit of dry air (per kg of dry
// air on the mass basis, per kmol of dry air on the molar basis); the
// humidity ratio W is kg of vapour per kg of dry air and the relative
// humidity R a fraction from 0 to 1.
//
// A moist-air call has three arguments, one of them the pressure. Besides
// T, P, h, u and v it takes the moist-air argument kinds 11 wet bulb B,
// 12 dew point D, 13 humidity ratio W and 14 relative humidity R; which
// combinations a property accepts differs from property to property (see
// each slot). All values arrive and leave in the user's units; the slots
// convert only where a relation of Psychrometrics.h needs K or kPa.
//
// The slots call one another with rewritten argument kinds (a slot that does
// so saves the object's kinds and puts them back before it returns) and use
// bounded secant searches for the inversions (temperature from enthalpy,
// volume or wet bulb; wet bulb from the state; humidity ratio from volume).
// Failures set ErrorCode with a catalogue message; no slot returns a NaN or
// an infinity.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Globals.h"
#include "properties/AirIdealGas.h"
#include "properties/Fluid.h"

namespace kov {

// The arguments of one moist-air call as the parser of the six mixture
// slots (Volume, Entropy, SpecHeat, Cv, Viscosity, Conductivity) reads them:
// the known quantities (given or derived) in the user's units and the
// positions (1..3) of the arguments that gave T, P, W, R and B (a position
// keeps its value from an earlier call when that kind is not given now).
struct TMoistAirState {
  bool HaveT = false, HaveP = false, HaveW = false, HaveR = false, HaveB = false, HaveD = false;
  Extended T = 0, P = 0, W = 0, R = 0;
  int32_t TPos = 0, PPos = 0, WPos = 0, RPos = 0, BPos = 0;
};

// Moist air is built on the ideal-gas layer of air but none of air's data:
// no transport or critical record (Coeffs stays empty), its own slots for
// every state property. Of the inherited fields it sets RGas (the gas
// constant of dry air in the basis of the unit system in force when the
// object was made: SI kJ/kmol-K or English Btu/lbmol-R, divided by MW on the
// mass basis), MW (dry air, 28.9669 kg/kmol), DipoleMoment, EpsOverK and
// SigmaLJ (-999: not available); TMin and TMax (K) are the chart's range,
// written by PlotLine.
class TMoistAir : public TAirIdealGas {
 public:
  TMoistAir();
  ~TMoistAir() override;

  // What the last parse of this object's arguments found (see TMoistAirState).
  TMoistAirState MoistAirState;

  KOV_OVERRIDE_SLOTS(KOV_KIND_SLOTS)
  KOV_OVERRIDE_SLOTS(KOV_PSYCHROMETRIC_SLOTS)
  // PlotLine draws the psychrometric chart (diagram 5): mode 1 checks that
  // the chart's highest temperature Values[9] lies below the boiling point at
  // the chart pressure Values[10] (Count 2, or -1 when not); mode 50 fills
  // Values with the defaults (six temperatures, 100 K, the lowest and highest
  // chart temperature, 101.3 kPa; Count 6); mode 51 the saturation line, 52
  // the line of relative humidity Values[1], 53 the line of wet bulb
  // Values[Count], 56 the line of specific volume Values[Count]: T in
  // XPoints, W in YPoints, user units. Values[1..10] of the description are
  // Values[0..9] here. Errors end a line (the points so far stay) and are
  // cleared; other modes do nothing.
  KOV_OVERRIDE_SUBSTANCE_SLOTS

  // The argument parser of the six mixture slots: fills MoistAirState from
  // the call's arguments (Name is the property the messages name), deriving
  // W from D, T from R and W, W from T and B; sets ErrorCode 133 (wrong
  // arguments), 128 (R outside 0..1) or 135 (negative W).
  void ParseMoistAirArgs(const char* Name, const Extended* Args);

 private:
  struct TCallArgs;
  // Above 0 while a search of this object tries states (trial temperatures,
  // humidities) that are not the state asked for: nothing is warned about
  // them.
  int32_t Searching = 0;
  struct TSearchScope {
    int32_t& Depth;
    explicit TSearchScope(int32_t& D) : Depth(D) { ++Depth; }
    ~TSearchScope() { --Depth; }
    TSearchScope(const TSearchScope&) = delete;
    TSearchScope& operator=(const TSearchScope&) = delete;
  };
  Extended VolumeCore(Extended* Args);
  Extended EntropyCore(Extended* Args);
  Extended DerivativeCore(Extended* Args, bool Cp);
  Extended TransportCore(Extended* Args, bool Viscous);
  Extended TemperatureCore(Extended* Args);
  Extended EnthalpyCore(Extended* Args);
  Extended IntEnergyCore(Extended* Args);
  Extended WetBulbCore(Extended* Args);
  Extended DewPointCore(Extended* Args);
  Extended HumRatCore(Extended* Args);
  Extended RelHumCore(Extended* Args);
  // The searches (each bounded; failures set ErrorCode).
  Extended TFromVolume(int32_t Pos, bool NoRelHumCheck, const Extended* Args, Extended TGuess,
                       Extended VTarget);
  Extended HumRatFromVolume(Extended P, Extended T, Extended V);
  Extended TFromWetBulb(const TCallArgs& A, const Extended* Args, Extended TStart);
  Extended WetBulbResidual(const TCallArgs& A, Extended& X);
  Extended SatAirEnthalpy(Extended P, Extended& Ws, Extended X);
  Extended EnthalpyAtT(const TCallArgs& A, Extended X);
  bool TemperatureOfEnthalpy(const TCallArgs& A, Extended X0, Extended F0, Extended& T);
  // A slot of this object with three argument kinds set for the call (the
  // object's kinds and count are put back afterwards).
  Extended CallWith(int32_t Slot, int32_t K1, int32_t K2, int32_t K3, Extended V1, Extended V2,
                    Extended V3);
  // The same slot with the call's own kinds and a copy of its values.
  Extended CallSame(int32_t Slot, const Extended* Args);
  void PlotLineCore(int32_t Mode, int32_t& Count, Extended* Values, int32_t& NPoints,
                    std::vector<Extended>& XPoints, std::vector<Extended>& YPoints);
};

// Registers the moist-air type with the fluid factory (fluid number 2).
void RegisterMoistAirFluids();

}  // namespace kov
