// Equation-of-state fluid types of the refrigerants R23, R123, R124, R125,
// R143a and R116, of ethanol, hydrogen sulfide, hydrogen, carbon monoxide
// and n-hexane.
// Their equations of state, ancillaries of the common forms, constants and
// transport blocks are their data files (data/fluids/R23.txt, R123.txt,
// R124.txt, R125.txt, R143a.txt, R116.txt); the classes add the routines of their own: the
// viscosity and conductivity correlations of R23, R123 and R125, R23's
// saturation pressure at the critical point and R123's saturated-vapour
// density from a compressibility factor. R124 is only its data file.
#pragma once

#include "properties/HelmholtzFluid.h"

namespace kov {

class TR23Fluid final : public THelmholtzFluid {
 public:
  explicit TR23Fluid(int32_t FluidIndexArg);
  // Wagner's form with theta at or below 0 taken as 1E-6 (no error).
  Extended P_satAnc(Extended T, Extended X) override;
  KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS)
  // The correlations at T (K) and rho (mol/L): Pa s and W/(m K); NaN at or
  // above the close-packed density.
  static Extended ViscosityAt(Extended T, Extended Rho, Extended Mw);
  static Extended ConductivityAt(Extended T, Extended Rho);
};

class TR123Fluid final : public THelmholtzFluid {
 public:
  explicit TR123Fluid(int32_t FluidIndexArg);
  // From a compressibility factor on this object's own ancillary pressure,
  // refined.
  Extended rho_satVap(Extended T) override;
  KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS)
  // The polynomials at T (K) and rho (kg/m^3): Pa s and W/(m K). The
  // viscosity has a pole at PoleDensity; callers keep rho below it.
  static Extended ViscosityAt(Extended T, Extended Rho);
  static Extended ConductivityAt(Extended T, Extended Rho);
  static constexpr Extended PoleDensity = 1828.263L;
};

class TR125Fluid final : public THelmholtzFluid {
 public:
  explicit TR125Fluid(int32_t FluidIndexArg);
  KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS)
  // The correlations at T (K) and rho (mol/L): Pa s and W/(m K).
  Extended ViscosityAt(Extended T, Extended Rho) const;
  static Extended ConductivityAt(Extended T, Extended Rho);
};

// A type that is its data file, except that above the critical temperature
// the saturation pressure is the ancillary's value at T/Tc = 0.999999 (just
// below Pc): R143a, R116.
class TSatClampedFluid final : public THelmholtzFluid {
 public:
  TSatClampedFluid(int32_t FluidIndexArg, const std::string& DataFile);
  Extended P_satAnc(Extended T, Extended X) override;
};

// Hydrogen, carbon monoxide and n-hexane: types that are their data files,
// with the ancillary forms of their equations that the format has no line
// for: a term c ln(T/Tc) in the saturated densities (constants RhoLLnTheta,
// added to rho'/rho_r, and RhoVLnTheta, added to ln(rho''/rho_r)), a
// constant RhoLConst added to rho'/rho_r,
// hydrogen's saturation pressure f 10^(a + b/T + c log10 T) (ARRAY
// PSATLOG10: f, a, b, c) and, with PSatClamp 1, the saturation pressure
// above Tc taken at T/Tc = 0.999999.
class TBwrFluid : public THelmholtzFluid {
 public:
  TBwrFluid(int32_t FluidIndexArg, const std::string& DataFile);
  Extended P_satAnc(Extended T, Extended X) override;
  Extended rho_satLiq(Extended T) override;
  Extended rho_satVap(Extended T) override;

 protected:
  struct TNoReference {};
  TBwrFluid(int32_t FluidIndexArg, const std::string& DataFile, TNoReference);
};

// Deuterium: a Benedict-Webb-Rubin type whose ideal part comes from a heat
// capacity in three temperature ranges (ARRAY CP0RANGES of its data file),
// with its analytic tau derivative.
class TDeuteriumFluid final : public TBwrFluid {
 public:
  explicit TDeuteriumFluid(int32_t FluidIndexArg);
  Extended Phi0(Extended Tau, Extended Delta) override;
  Extended Phi0_tau(Extended Tau, Extended Delta) override;
  // The enthalpy and entropy integrals of the heat capacity at T (K), in K
  // and dimensionless (cp0/R integrated).
  void IdealIntegrals(Extended T, Extended& H, Extended& S) const;
  // The residual part is the data's: phir and its delta derivatives in one pass.
  bool ResidualDeltaDerivatives(Extended Tau, Extended Delta, Extended& F, Extended& Fd, Extended& Fdd) override;

 private:
  // The ideal part's constants and heat-capacity ranges, read from the data
  // by name once (every state evaluates the ideal part twice).
  struct TIdealConstants {
    const THelmholtzData* Of = nullptr;
    Extended T0 = 0, P0 = 0, H0 = 0, S0 = 0, U = 0;
    std::vector<Extended> Ranges;
    // Per range: lower bound, H and S there, the range's antiderivatives there.
    std::vector<Extended> Bases;
  };
  mutable TIdealConstants Ideal;
  const TIdealConstants& IdealConstants() const;
  // The integrals at the last temperature (the searches along an isotherm
  // ask for them at every density).
  mutable Extended IdealAtT = -1, IdealH = 0, IdealS = 0;
};

void RegisterRefrigerantHydrogenEthanolFluids();

}  // namespace kov
