// Water (Steam_IAPWS): the IAPWS-95 equation of state on the shared
// equation-of-state layer, with the type's own saturation temperature, heat
// capacities' argument probe, surface tension and transport
// (the IAPS 1985 viscosity and conductivity formulations).
#pragma once

#include "properties/HelmholtzFluid.h"

namespace kov {

class TSteamIAPWSFluid : public THelmholtzFluid {
 public:
  explicit TSteamIAPWSFluid(int32_t FluidIndexArg);

  Extended SpecHeat(Extended* Args) override;
  Extended Cv(Extended* Args) override;
  KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS)
  Extended SurfaceTension(Extended* Args) override;
  Extended T_satAnc(Extended P, Extended X) override;

 private:
  Extended Transport(Extended* Args, bool Conductivity);
};

// Registers the equation-of-state fluid types of this family with the fluid
// factory (called once from InstallEngineHooks).
void RegisterHelmholtzFluids();

}  // namespace kov
