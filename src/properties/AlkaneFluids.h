// Equation-of-state fluid types of n-pentane, n-heptane, n-octane,
// n-dodecane, isopentane, sulfur hexafluoride and cyclohexane. Their
// equations of state, ancillaries, constants and transport blocks are their
// data files (data/fluids/n-Pentane.txt, n-Heptane.txt, n-Octane.txt,
// n-Dodecane.txt, Isopentane.txt, SulfurHexafluoride.txt, Cyclohexane.txt);
// the classes add what the data format has no line for: the ln(T/Tc) term
// of the saturated-density ancillaries (constants RHOLLN, RHOVLN of the
// file), dodecane's vapour pressure above Tc and its viscosity and
// conductivity, isopentane's conductivity. RegisterAlkaneFluids also
// registers the types of TolueneR227eaFluids.h.
#pragma once

#include <string>

#include "properties/HelmholtzFluid.h"

namespace kov {

// The saturated densities of the scaled forms with an optional logarithmic
// term: rho'/rho_r = 1 + sum c a^k + RHOLLN ln(T/Tc) and
// ln(rho''/rho_r) = sum c a^k + RHOVLN ln(T/Tc), refined as the file says.
class TScaledAncillaryFluid : public THelmholtzFluid {
 public:
  TScaledAncillaryFluid(int32_t FluidIndexArg, const std::string& DataFile);
  Extended rho_satLiq(Extended T) override;
  Extended rho_satVap(Extended T) override;

 protected:
  // The ancillary values before refinement (kg/m^3).
  Extended RhoLiqAncillary(Extended T);
  Extended RhoVapAncillary(Extended T);
};

class TPentaneFluid final : public TScaledAncillaryFluid {
 public:
  explicit TPentaneFluid(int32_t FluidIndexArg);
};

class THeptaneFluid final : public TScaledAncillaryFluid {
 public:
  explicit THeptaneFluid(int32_t FluidIndexArg);
};

class TOctaneFluid final : public TScaledAncillaryFluid {
 public:
  explicit TOctaneFluid(int32_t FluidIndexArg);
};

class TDodecaneFluid final : public TScaledAncillaryFluid {
 public:
  explicit TDodecaneFluid(int32_t FluidIndexArg);
  // Above Tc the temperature is taken as Tc: Pc e^0.08482288.
  Extended P_satAnc(Extended T, Extended X) override;
  // Refined; the ancillary value itself when the refinement leaves an error.
  Extended rho_satLiq(Extended T) override;
  KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS)
  // The correlations at T (K) and the molar density RhoMolar (mol/dm^3):
  // Pa s and W/(m K).
  Extended ViscosityAt(Extended T, Extended RhoMolar) const;
  Extended ConductivityAt(Extended T, Extended RhoMolar) const;
};

class TSulfurHexafluorideFluid final : public TScaledAncillaryFluid {
 public:
  explicit TSulfurHexafluorideFluid(int32_t FluidIndexArg);
};

class TCyclohexaneFluid final : public TScaledAncillaryFluid {
 public:
  explicit TCyclohexaneFluid(int32_t FluidIndexArg);
  // theta = T/Tc is taken as 0.999999 above Tc.
  Extended P_satAnc(Extended T, Extended X) override;
};

class TIsopentaneFluid final : public TScaledAncillaryFluid {
 public:
  explicit TIsopentaneFluid(int32_t FluidIndexArg);
  // Toluene's form (LiquidVapourConductivity) on the file's ARRAY COND.
  Extended Conductivity(Extended* Args) override;
};

void RegisterAlkaneFluids();

}  // namespace kov
