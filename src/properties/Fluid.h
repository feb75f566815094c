// The substance object: every substance a property function works on is a
// TFluid (or a type derived from it). A property call in an equation owns one
// such object, made by the fluid factory (CreateFluidObject) from a fluid
// number of FluidTable; the call stores its code word, the number and kinds of
// its arguments in the object and calls the virtual operation ("slot") of the
// wanted property with a pointer to the argument values.
//
// Every slot takes its arguments and returns its value in the user's unit
// system (the slot converts, see core/PropertyUnits.h). The base type serves no
// substance: its slots return -999 and report that the data are not available
// (or that the property does not apply, or that no fluid was named). While the
// compiler probes a call (ProbeOnly = 1) slots compute nothing and report no
// missing data; a derived slot still reports a wrong number or kind of
// arguments then, which is how the compiler checks the call.
//
// Failures never raise: a slot sets ErrorCode (without overwriting an error
// already pending) and returns -999.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Globals.h"
#include "core/Ownership.h"
#include "core/PropertyFunctions.h"
#include "units/UnitsHooks.h"

namespace kov {

// Whether a temperature (or another value converted from the user's units)
// lies outside the range [Lo, Hi] of a correlation by more than that
// conversion's rounding, a part in 1E12: an end of a range typed in C, F or
// R lands a few units in the last place outside it, and is the end.
inline bool OutsideRange(Extended X, Extended Lo, Extended Hi) {
  const Extended slack = 1E-12L * std::fmax(std::fabs(static_cast<double>(Lo)), std::fabs(static_cast<double>(Hi)));
  return X < Lo - slack || X > Hi + slack;
}

// The slot numbers (TFluidSlot, in the order of the operations below) are in
// core/PropertyFunctions.h with the property functions that call them.

// The property slots 1..34 (26, the diagram lines, apart) in groups, as
// C(slot, operation) for a constant of the substance (no arguments) and
// S(slot, operation) for a property of a state (the argument array). The
// dispatch (CallFluidSlot) and the substance types' declarations are made
// from these lists.
#define KOV_SUBSTANCE_SLOTS(C, S)                                                           \
  C(slotMolarMass, MolarMass) C(slotTCrit, T_crit) C(slotPCrit, P_crit) C(slotVCrit, v_crit) \
  C(slotDipole, Dipole) S(slotTemperature, Temperature) S(slotPressure, Pressure)             \
  S(slotEnthalpy, Enthalpy) S(slotIntEnergy, IntEnergy) S(slotEntropy, Entropy)              \
  S(slotVolume, Volume) S(slotQuality, Quality) S(slotSpecHeat, SpecHeat) S(slotCv, Cv)      \
  S(slotPrandtl, Prandtl) S(slotSoundSpeed, SoundSpeed)                                      \
  S(slotSurfaceTension, SurfaceTension) S(slotVolExpCoef, VolExpCoef)                        \
  C(slotAcentricFactor, AcentricFactor) S(slotFugacity, Fugacity) C(slotTTriple, T_triple)   \
  C(slotEnthalpyFusion, Enthalpy_fusion) C(slotEkLJ, ek_LJ) C(slotSigmaLJ, sigma_LJ)
#define KOV_TRANSPORT_SLOTS(C, S) S(slotViscosity, Viscosity) S(slotConductivity, Conductivity)
#define KOV_KIND_SLOTS(C, S) C(slotIsIdealGas, isIdealGas)
#define KOV_SATURATION_SLOTS(C, S) S(slotTSat, T_sat) S(slotPSat, P_sat)
#define KOV_PSYCHROMETRIC_SLOTS(C, S) \
  S(slotWetBulb, WetBulb) S(slotDewPoint, DewPoint) S(slotHumRat, HumRat) S(slotRelHum, RelHum)

// A substance type's declaration of the slots of a group it answers itself,
// e.g. KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS).
#define KOV_OVERRIDE_CONSTANT_SLOT(Slot, Name) Extended Name() override;
#define KOV_OVERRIDE_STATE_SLOT(Slot, Name) Extended Name(Extended* Args) override;
#define KOV_OVERRIDE_SLOTS(Group) Group(KOV_OVERRIDE_CONSTANT_SLOT, KOV_OVERRIDE_STATE_SLOT)
// What every full substance type answers: the substance's constants and
// states, its transport properties and the lines of its property diagrams.
#define KOV_OVERRIDE_SUBSTANCE_SLOTS             \
  KOV_OVERRIDE_SLOTS(KOV_SUBSTANCE_SLOTS)        \
  KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS)        \
  void PlotLine(int32_t Mode, int32_t& Count, Extended* Values, int32_t& NPoints, \
                std::vector<Extended>& XPoints, std::vector<Extended>& YPoints) override;

class TFluid {
 public:
  // Sets up the object: FluidIndex 0, no fluid name, no arguments.
  TFluid();
  // Slot 0: releases what a derived type holds. Objects are owned by the
  // link that chains them to their equation (NextFluid, the equation's
  // FluidObjects).
  virtual ~TFluid();
  TFluid(const TFluid&) = delete;
  TFluid& operator=(const TFluid&) = delete;

  // ---- Fields, in order ----
  int32_t Opcode = 0;        // code word (209..223) of the property call that owns the object
  int32_t FluidIndex = 0;    // entry of FluidTable the object serves
  int32_t HelpContext = 0;   // help topic of the substance for messages about it
  int32_t FluidNameRef = 0;  // StringConstants index of the call's substance name; 0 none
  uint8_t ProbeOnly = 0;     // 1 while the compiler probes the call: no data errors, no results
  int32_t ArgCount = 0;      // number of state arguments the call gives (0..3)
  int32_t ArgKind[4] = {0, 0, 0, 0};  // [1..3]: quantity code of each argument (1 T, 2 P, 3 h,
                                      // 4 u, 5 s, 6 v, 7 x; moist air 11 B, 12 D, 13 W, 14 R)
  TOwningLink<TFluid> NextFluid;  // next substance object of the same equation, in call order
  Extended HFusion = 0;      // a value for the derived types (enthalpy of fusion; <= 0 none)

  // ---- Slots 1..34 ----
  // Constants of the substance take only the object.
  virtual Extended isIdealGas();           // 1: 1 in the base
  virtual Extended MolarMass();            // 2: error 119 in the base
  virtual Extended T_crit();               // 3
  virtual Extended P_crit();               // 4
  virtual Extended v_crit();               // 5
  virtual Extended Dipole();               // 6
  // State properties take the argument values of the call, in written order:
  // Args[k - 1] is the value of the argument whose kind is ArgKind[k] (only
  // the first ArgCount are meaningful; the array holds three, and a slot may
  // overwrite them).
  virtual Extended Temperature(Extended* Args);    // 7
  virtual Extended Pressure(Extended* Args);       // 8
  virtual Extended Enthalpy(Extended* Args);       // 9
  virtual Extended IntEnergy(Extended* Args);      // 10
  virtual Extended Entropy(Extended* Args);        // 11
  virtual Extended Volume(Extended* Args);         // 12 (Density is 1 / Volume)
  virtual Extended Quality(Extended* Args);        // 13
  virtual Extended SpecHeat(Extended* Args);       // 14 (SpecHeat and Cp)
  virtual Extended Cv(Extended* Args);             // 15
  virtual Extended Viscosity(Extended* Args);      // 16
  virtual Extended Conductivity(Extended* Args);   // 17
  virtual Extended WetBulb(Extended* Args);        // 18: error 118 in the base
  virtual Extended DewPoint(Extended* Args);       // 19: error 118
  virtual Extended HumRat(Extended* Args);         // 20: error 118
  virtual Extended RelHum(Extended* Args);         // 21: error 118
  virtual Extended Prandtl(Extended* Args);        // 22
  virtual Extended SoundSpeed(Extended* Args);     // 23
  virtual Extended SurfaceTension(Extended* Args); // 24
  virtual Extended VolExpCoef(Extended* Args);     // 25
  // 26: lines of a property diagram. Mode: the tens digit names the diagram,
  // the rest the request; Values (10 entries, [0..9]) in user units; a line
  // request fills XPoints and YPoints with NPoints points. The base sets the
  // ten values to 0 and returns no points.
  virtual void PlotLine(int32_t Mode, int32_t& Count, Extended* Values, int32_t& NPoints,
                        std::vector<Extended>& XPoints, std::vector<Extended>& YPoints);
  virtual Extended AcentricFactor();               // 27
  virtual Extended Fugacity(Extended* Args);       // 28
  virtual Extended T_triple();                     // 29
  virtual Extended T_sat(Extended* Args);          // 30: error 118 in the base
  virtual Extended P_sat(Extended* Args);          // 31: error 118 in the base
  virtual Extended Enthalpy_fusion();              // 32
  virtual Extended ek_LJ();                        // 33
  virtual Extended sigma_LJ();                     // 34

  // ---- Operations of the equation-of-state fluids (35..46) ----
  // Reduced Helmholtz energy and its derivatives at inverse reduced
  // temperature Tau and reduced density Delta; ancillary saturation lines in
  // internal units (K, kPa, kg/m^3). The base reports error 215 and returns
  // -999, except P_bubble and P_dew, which are P_satAnc at quality 0 and 1.
  virtual Extended Phi0(Extended Tau, Extended Delta);        // 35
  virtual Extended PhiR(Extended Tau, Extended Delta);        // 36
  virtual Extended PhiR_delta(Extended Tau, Extended Delta);  // 37
  virtual Extended Phi0_tau(Extended Tau, Extended Delta);    // 38
  virtual Extended PhiR_tau(Extended Tau, Extended Delta);    // 39
  virtual Extended P_satAnc(Extended T, Extended X);          // 40
  virtual Extended P_bubble(Extended T);                      // 41
  virtual Extended P_dew(Extended T);                         // 42
  virtual Extended T_satAnc(Extended P, Extended X);          // 43
  virtual Extended rho_satLiq(Extended T);                    // 44
  virtual Extended rho_satVap(Extended T);                    // 45
  virtual Extended CvNumeric(Extended* Args);                 // 46

 protected:
  // The base answer of a slot the substance does not serve: -999 and, unless
  // probing or an error is pending, ErrorCode := Message with %%1 := What.
  Extended Unsupported(int Message, const char* What);
};

// The name a slot's messages use for its property ("Enthalpy", "Wetbulb",
// "Surface tension", ...); "" for slot 0, 26 and numbers outside 0..46.
const char* FluidSlotName(int32_t Slot);

// Calls slot 1..25, 27..46 (not 26) of F. Args points to three values (used by
// the state slots; the two-argument operations 35..45 read Args[0] and
// Args[1]). An unknown slot number returns -999 and calls nothing.
Extended CallFluidSlot(TFluid& F, int32_t Slot, Extended* Args);
// Whether a slot takes the argument array (the state properties and 46).

// The call record of F as the units check reads it (installed in
// UnitsHooks() at start-up).
void DescribePropertyCall(const TFluid* F, TPropertyCallShape& Shape);

}  // namespace kov
