// Equation-of-state fluid types of ammonia (also R717), methane and helium.
// Their equations of state and most constants are their data files
// (data/fluids/Ammonia.txt, Methane.txt, Helium.txt); the classes add the
// ancillary equations whose form the data format has no line for, the
// transport correlations, and helium's missing triple point.
#pragma once

#include "properties/HelmholtzFluid.h"

namespace kov {

class TAmmoniaFluid final : public THelmholtzFluid {
 public:
  explicit TAmmoniaFluid(int32_t FluidIndexArg);
  Extended P_satAnc(Extended T, Extended X) override;
  Extended rho_satVap(Extended T) override;
  Extended Viscosity(Extended* Args) override;
  Extended Conductivity(Extended* Args) override;
  // The correlations at T (K) and rho (kg/m^3): Pa s and W/(m K).
  Extended ViscosityAt(Extended T, Extended Rho) const;
  Extended ConductivityAt(Extended T, Extended Rho) const;
};

class TMethaneFluid final : public THelmholtzFluid {
 public:
  explicit TMethaneFluid(int32_t FluidIndexArg);
  // The critical density at and above Tc, else the data file's ancillary.
  Extended rho_satLiq(Extended T) override;
  Extended Viscosity(Extended* Args) override;
  Extended Conductivity(Extended* Args) override;
};

class THeliumFluid final : public THelmholtzFluid {
 public:
  explicit THeliumFluid(int32_t FluidIndexArg);
  Extended T_triple() override;
  Extended P_satAnc(Extended T, Extended X) override;
  Extended rho_satLiq(Extended T) override;
  Extended rho_satVap(Extended T) override;
  Extended Viscosity(Extended* Args) override;
  Extended Conductivity(Extended* Args) override;
  // The ancillary densities before refinement (kg/m^3).
  Extended AncillaryDensity(Extended T, bool Liquid) const;
  // The correlations at T (K) and rho (kg/m^3): Pa s and W/(m K).
  Extended ViscosityAt(Extended T, Extended Rho) const;
  Extended ConductivityAt(Extended T, Extended Rho) const;
};

void RegisterAmmoniaMethaneHeliumFluids();

}  // namespace kov
