// Equation-of-state fluid types of propane (also R290), n-butane (also R600)
// and isobutane: one form of the reduced Helmholtz energy (19 residual terms
// with the same exponents for all three), each on its own coefficients in its
// data file (data/fluids/Propane.txt, n-Butane.txt, Isobutane.txt). The
// classes add the saturation pressure (whose first term also holds above the
// critical temperature), the hydrocarbon viscosity and the one conductivity
// form of the three.
#pragma once

#include "properties/HelmholtzFluid.h"

namespace kov {

class TLightAlkaneFluid : public THelmholtzFluid {
 public:
  TLightAlkaneFluid(int32_t FluidIndexArg, const std::string& DataFile);
  // ln(P/Pc) = (Tc/T) sum N theta^k; a term of exponent 1 keeps its sign above
  // Tc, fractional powers of a negative theta are 0. T = 0: error 4.
  Extended P_satAnc(Extended T, Extended X) override;
  KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS)
  // The conductivity at T (K) and the molar density Rho (mol/L), W/(m K).
  Extended ConductivityAt(Extended T, Extended Rho) const;
};

class TPropaneFluid final : public TLightAlkaneFluid {
 public:
  explicit TPropaneFluid(int32_t FluidIndexArg);
};

class TButaneFluid final : public TLightAlkaneFluid {
 public:
  explicit TButaneFluid(int32_t FluidIndexArg);
};

class TIsobutaneFluid final : public TLightAlkaneFluid {
 public:
  explicit TIsobutaneFluid(int32_t FluidIndexArg);
};

void RegisterPropaneButaneFluids();

}  // namespace kov
