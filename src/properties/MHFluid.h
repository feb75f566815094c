// The substance types of the older real-fluid family ("_mh" fluids): R11,
// R12, R13, R14, R22_mh, R114, R500, R502, R134a_mh, Ammonia_mh, Propane_mh,
// R141b, R508B, the blends R404A, R407C, R410A and R507A, and the user real
// fluids of ".MHE" property files. All share TMHFluid's slots and differ in
// the constants their constructor stores; the blends (TMHBlendFluid) have
// their own viscosity and conductivity polynomials.
//
// Thermodynamic properties come from the family's state solver
// (MHStateSolver.h) over the Martin-Hou equation (MHEquation.h); a fluid
// whose coefficient record is incomplete (no public data for it) answers
// every property of state with "data are not available".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "properties/Fluid.h"
#include "properties/MHEquation.h"

namespace kov {

class TMHFluid : public TFluid {
 public:
  TMHFluid() = default;

  // ---- Fields ----
  uint8_t HasGlide = 0;      // zeotropic blend whose bubble and dew lines differ
  int32_t FluidCode = 0;     // 1..26 built-in, the fluid-table index for a user fluid
  Extended MW = 0;           // kg/kmol
  Extended PlotTLow = -999, PlotTHigh = -999, PlotPLow = -999;  // R, R, psia; -999 default
  Extended PMax = 0;         // psia; <= 0 no limit
  TMHCoefficients* Coeffs = nullptr;  // shared record of the code (never freed here)
  Extended SigmaTLow = -999, SigmaTHigh = -999, Sigma0 = -999, SigmaExponent = -999;
  Extended DipoleMoment = -999;  // debye; negative: not available
  Extended EpsOverK = -999;      // K
  Extended SigmaLJ = -999;       // Angstrom

  // The user real-fluid constructor: reads the fluid's ".MHE" file.
  static std::unique_ptr<TFluid> InitUser(int32_t Index);

  KOV_OVERRIDE_SLOTS(KOV_KIND_SLOTS)
  KOV_OVERRIDE_SUBSTANCE_SLOTS
  KOV_OVERRIDE_SLOTS(KOV_SATURATION_SLOTS)
  Extended CvNumeric(Extended* Args) override;

  // Whether the fluid has a record the equations can work with.
  bool HasData() const;
  // Makes the fluid current for the equation routines.
  void MakeCurrent() const;
  // Solves the state of the call's arguments for Want (CheckOnly: argument
  // checks only) and returns entry Want of the remembered state, or -999.
  Extended SolveFor(int32_t Want, Extended* Args, int32_t Slot, bool CheckOnly);
  // Solves with the given kinds and values (user units) for Want.
  void SolveWith(int32_t Want, int32_t Kind1, Extended V1, int32_t Kind2, Extended V2);
  // T_sat and P_sat: the saturated state's Want for one argument of kind Given.
  Extended SaturationProperty(Extended* Args, const char* Name, const char* Word, int32_t Given, int32_t Want,
                              int32_t Slot, int32_t BlendMessage);

 protected:
  // The pure-fluid dense-gas corrections (results in user units).
  Extended DenseViscosity(Extended T, Extended P, Extended v, Extended Psat);
  Extended DenseConductivity(Extended T, Extended P, Extended v, Extended Psat);
  // The two dilute-gas and two liquid correlations of the record (T in K).
  Extended DiluteCorrelation(int Base, Extended T, const char* What);
  Extended LiquidCorrelation(int Base, Extended T, const char* What, bool Viscosity);
  // Message 100 for a correlation whose coefficients were never published.
  void UnpublishedCorrelation(const char* What, const char* Phase);
  // Steps 1..3 of the transport slots: the state, single-phase test. False
  // when the slot must return -999.
  bool TransportState(Extended* Args, const char* What, int32_t HelpTopic);
  Extended TransportSlot(Extended* Args, bool Viscosity);
  void OfferHelp() const;
};

class TMHBlendFluid : public TMHFluid {
 public:
  Extended BlendRhoRef = 0;
  Extended BlendVisc[9] = {};
  Extended BlendCond[6] = {};

  KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS)
};

// Registers the family's built-in types and the user real-fluid type with
// the fluid factory.
void RegisterMHFluids();

// Reads a ".MHE" file into the record of Code (or takes the record read
// before); sets MolarMass and HasGlide; reports through ErrorCode (355 the
// file cannot be opened, 336 a line cannot be read).
void ReadMHFluidFile(const std::string& FileName, int32_t Code, Extended& MolarMass, uint8_t& HasGlide);

}  // namespace kov
