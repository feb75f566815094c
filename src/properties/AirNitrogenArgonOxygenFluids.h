// Equation-of-state fluid types of air (Air_ha, treated as a pseudo-pure
// fluid), nitrogen, argon and oxygen. Their equations of state, constants and
// generic transport blocks are their data files (data/fluids/Air_ha.txt,
// Nitrogen.txt, Argon.txt, Oxygen.txt); the classes add the ancillary
// equations whose form the data format has no line for, air's critical point
// (which is not its reducing point) and the saturation functions a mixture
// has not, and argon's transport correlations.
#pragma once

#include "properties/HelmholtzFluid.h"

namespace kov {

class TAirHAFluid final : public THelmholtzFluid {
 public:
  explicit TAirHAFluid(int32_t FluidIndexArg);
  Extended T_crit() override;
  Extended P_crit() override;
  Extended v_crit() override;
  Extended T_triple() override;
  Extended T_sat(Extended* Args) override;
  Extended P_sat(Extended* Args) override;
  // The delta derivative of phir is a central difference (the state
  // evaluation keeps the data's analytic one).
  Extended PhiR_delta(Extended Tau, Extended Delta) override;
  // (1 - x) P_bubble + x P_dew.
  Extended P_satAnc(Extended T, Extended X) override;
  Extended P_bubble(Extended T) override;
  Extended P_dew(Extended T) override;
  Extended rho_satLiq(Extended T) override;
  Extended rho_satVap(Extended T) override;
  // The ancillary densities before refinement (kg/m^3).
  Extended AncillaryDensity(Extended T, bool Liquid) const;
};

class TNitrogenFluid final : public THelmholtzFluid {
 public:
  explicit TNitrogenFluid(int32_t FluidIndexArg);
  // Below the triple point the ancillary's polynomial turns (its pressure
  // has a minimum near 59 K and rises again below): there the saturation
  // pressure continues as ln P = ln Pt + B (1/T - 1/Tt) with the slope B of
  // the ancillary at the triple point, so that the saturation temperature of
  // every pressure below the triple point's is found.
  Extended P_satAnc(Extended T, Extended X) override;
  Extended T_satAnc(Extended P, Extended X) override;
  // The printed ancillary itself.
  Extended AncillaryPressure(Extended T) const;
  // The slope d ln P / d(1/T) of the ancillary at the triple point.
  Extended TripleSlope() const;
  Extended rho_satLiq(Extended T) override;
  Extended rho_satVap(Extended T) override;
  Extended AncillaryDensity(Extended T, bool Liquid) const;
};

class TArgonFluid final : public THelmholtzFluid {
 public:
  explicit TArgonFluid(int32_t FluidIndexArg);
  // The phir derivatives are central differences (the state evaluation keeps
  // the data's analytic ones).
  Extended PhiR_delta(Extended Tau, Extended Delta) override;
  Extended PhiR_tau(Extended Tau, Extended Delta) override;
  KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS)
  // The correlations at T (K) and rho (kg/m^3): Pa s and W/(m K).
  Extended ViscosityAt(Extended T, Extended Rho) const;
  Extended ConductivityAt(Extended T, Extended Rho) const;
};

void RegisterAirNitrogenArgonOxygenFluids();

}  // namespace kov
