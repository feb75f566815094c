// Water and steam: the substance served under the names Steam, Water,
// Steam_NBS, R718 and Ice (fluid numbers 26, 30, 36, 42 and 77).
//
// Every state property goes through TSteamNBS::SolveState, which checks the
// arguments, answers a repeated call from the remembered last state
// (Workspace.SteamLastState), converts the inputs to the internal units (K,
// kPa, kJ/kg, kJ/kg-K, m^3/kg) and runs one solution routine per pair of input
// kinds on the 1984 fundamental equation of properties/SteamCore.h (ice below
// 273.15 K). The derived properties (cp, expansion coefficient, fugacity, and
// cv and the speed of sound of ice) are difference quotients over nearby
// states of the state's own phase; cv and dP/drho of the fluid come from the
// fundamental equation at the state's own density; the transport
// properties follow the 1985 correlations of viscosity and thermal
// conductivity.
//
// Workspace.SteamLastState, indexed by quantity code: [1] T, [2] P, [3] h,
// [4] u, [5] s, [6] v (user units, per kmol on a molar basis), [7] quality
// (-100 compressed liquid or ice, +100 superheated or supercritical, 0..1
// two-phase), [8] the unit system (and conversion flag) of the inputs,
// [10] -1 after a good solve, [11] the IceMode of the object that solved it.
// A failed solve sets every entry to -999.
//
// Other families (moist air) use this type through the fluid factory:
// CreateFluidObject(26), IceMode set for the ice side, ArgCount and ArgKind
// filled by hand, then the slots by number (Settings.PropertyUnitConversion
// decides whether the slots convert from the user's units).
#pragma once

#include <cstdint>
#include <vector>

#include "properties/Fluid.h"

namespace kov {

// Fluid numbers of the water names.
constexpr int32_t SteamFluidIndex = 26;
constexpr int32_t WaterFluidIndex = 30;
constexpr int32_t SteamNBSFluidIndex = 36;
constexpr int32_t R718FluidIndex = 42;
constexpr int32_t IceFluidIndex = 77;

// Entries of SteamLastState beyond the quantity codes 1..7.
constexpr int SteamStateUnits = 8;     // the unit system the state was solved in
constexpr int SteamStatePair = 9;      // the kinds of the pair it was solved from (10 a + b)
constexpr int SteamStateValid = 10;    // -1 after a good solve
constexpr int SteamStateIceMode = 11;  // IceMode of the solving object

constexpr Extended SteamMolarMass = 18.015268L;  // kg/kmol

class TSteamNBS : public TFluid {
 public:
  TSteamNBS();
  ~TSteamNBS() override;

  // 1 for the substance "Ice": chooses the ice side at exactly 273.15 K and a
  // colder start for the (v, x) search; part of the key of the last state.
  uint8_t IceMode = 0;

  // Solves the state of the inputs (Kind1, Value1), (Kind2, Value2) in the
  // user's units and leaves it in Workspace.SteamLastState, or sets
  // ErrorCode. CheckOnly: only the argument checks run. Wanted: the kind of
  // the property asked for (it may not be one of the inputs).
  static void SolveState(uint8_t CheckOnly, uint8_t IceMode, int32_t Count, int32_t Wanted,
                         int32_t Kind1, int32_t Kind2, Extended Value1, Extended Value2);

  KOV_OVERRIDE_SLOTS(KOV_KIND_SLOTS)
  KOV_OVERRIDE_SUBSTANCE_SLOTS
  KOV_OVERRIDE_SLOTS(KOV_SATURATION_SLOTS)
  // cv as du/dT at constant v from the state just solved (slot 46 here).
  Extended CvNumeric(Extended* Args) override;

 private:
  // The state of the call's arguments, solved for property kind Wanted
  // (the object's own argument count and kinds; ProbeOnly as given).
  void SolveArgs(Extended* Args, int32_t Wanted, uint8_t CheckOnly);
  // Solves the state for a transport or derived property: wanted kind u, or
  // h when one of the inputs is u.
  void SolveForDerived(Extended* Args, uint8_t CheckOnly);
  // The state of a transport property's call, solved; false (-999 for the
  // slot) when probing, on an error, or inside the dome (message for What,
  // help topic Help; 0: none).
  bool TransportStateSolved(Extended* Args, const char* What, int32_t Help);
  // The state slots and T_sat and P_sat: the property of kind Wanted.
  Extended StateProperty(Extended* Args, int32_t Wanted);
  Extended SaturationProperty(Extended* Args, const char* Name, const char* Word, int32_t Given, int32_t Wanted);
};

// Registers TSteamNBS for the five water names (the Ice entry with IceMode 1).
void RegisterSteamFluids();

}  // namespace kov
