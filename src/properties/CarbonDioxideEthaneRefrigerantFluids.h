// Equation-of-state fluid types of carbon dioxide (also R744), ethane and the
// refrigerants R134a, R22 and R32. Their equations of state, ancillaries of
// the common forms, constants and transport blocks are their data files
// (data/fluids/CarbonDioxide.txt, Ethane.txt, R134a.txt, R22.txt, R32.txt,
// R152a.txt);
// the classes add the routines of their own: carbon dioxide's viscosity and
// conductivity, R134a's viscosity, the hydrocarbon transport of ethane, and
// the saturated-vapour ancillaries whose form the data format has no line for.
#pragma once

#include "properties/HelmholtzFluid.h"

namespace kov {

class TCarbonDioxideFluid final : public THelmholtzFluid {
 public:
  explicit TCarbonDioxideFluid(int32_t FluidIndexArg);
  // phir (Kind 0), its tau derivative (1) or its delta derivative (2); 0 for
  // any other kind.
  Extended PhiRByKind(int32_t Kind, Extended Tau, Extended Delta);
  KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS)
  // The viscosity correlation at T (K) and rho (kg/m^3), Pa s.
  Extended ViscosityAt(Extended T, Extended Rho) const;

 private:
  // One auxiliary state of the conductivity, solved on this object from two
  // inputs in the user's units (Need as for SolveState); false with the
  // error pending.
  bool AuxState(int32_t Need, int32_t Kind1, Extended Value1, int32_t Kind2, Extended Value2);
  // cp (kJ/(kg K)) at (T K, P kPa), cv at (T K, rho kg/m^3) and
  // (d rho/d P)_T (kg/m^3 per MPa) at (T K, P MPa), as difference quotients
  // of states solved in the user's units.
  bool AuxCp(Extended T, Extended P, Extended& Cp);
  bool AuxCv(Extended T, Extended Rho, Extended& Cv);
  bool AuxDRhoDP(Extended T, Extended PMPa, Extended& Chi);
};

class TEthaneFluid final : public THelmholtzFluid {
 public:
  explicit TEthaneFluid(int32_t FluidIndexArg);
  // The derivatives of phir are the analytic ones of the data, not central
  // differences: in the cold liquid the terms (tau^t up to 1E10) cancel, and
  // the rounding of a difference quotient exceeds the tolerance of the
  // pressure solve, so that some (T, P) states failed to converge.
  KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS)
};

class TR134aFluid final : public THelmholtzFluid {
 public:
  explicit TR134aFluid(int32_t FluidIndexArg);
  Extended rho_satVap(Extended T) override;
  Extended Viscosity(Extended* Args) override;
  // The viscosity correlation at T (K) and rho (kg/m^3), Pa s; the reduced
  // density rho/511.9 must lie within 0 and 2.97 (not checked here).
  Extended ViscosityAt(Extended T, Extended Rho) const;
};

class TR22Fluid final : public THelmholtzFluid {
 public:
  explicit TR22Fluid(int32_t FluidIndexArg);
  Extended rho_satVap(Extended T) override;
};

class TR32Fluid final : public THelmholtzFluid {
 public:
  explicit TR32Fluid(int32_t FluidIndexArg);
  Extended rho_satVap(Extended T) override;
};

class TR152aFluid final : public THelmholtzFluid {
 public:
  explicit TR152aFluid(int32_t FluidIndexArg);
  // Not refined: the ancillary value itself.
  Extended rho_satVap(Extended T) override;
};

void RegisterCarbonDioxideEthaneRefrigerantFluids();

}  // namespace kov
