// Equation-of-state fluid types of fluorine, ethylene, propylene, RC318 and
// methanol. Their equations of state, constants and generic transport blocks
// are their data files (data/fluids/Fluorine.txt, Ethylene.txt,
// Propylene.txt, RC318.txt, Methanol.txt); the classes add the ancillary
// equations whose form the data format has no line for, fluorine's gas
// viscosity, and the slots whose values are difference quotients.
#pragma once

#include <vector>

#include "properties/HelmholtzFluid.h"

namespace kov {

class TFluorineFluid final : public THelmholtzFluid {
 public:
  explicit TFluorineFluid(int32_t FluidIndexArg);
  // The tau derivatives of phir and phi0 are central differences (the state
  // evaluation keeps the data's analytic ones). The delta derivative of phir
  // stays analytic: the density iteration of a (T, P) state uses it, and the
  // rounding of a difference quotient stalls that iteration in the cold
  // liquid (a (P, s) state at 82 K and 1.1 MPa did not converge).
  Extended PhiR_delta(Extended Tau, Extended Delta) override;
  Extended Phi0_tau(Extended Tau, Extended Delta) override;
  Extended PhiR_tau(Extended Tau, Extended Delta) override;
  Extended P_satAnc(Extended T, Extended X) override;
  Extended rho_satLiq(Extended T) override;
  // The ancillary value itself (not refined).
  Extended rho_satVap(Extended T) override;
  // The gas only: the liquid side is error 215.
  Extended Viscosity(Extended* Args) override;
  // No correlation: error 215 in every call.
  Extended Conductivity(Extended* Args) override;
  // The gas viscosity at T (K) and rho (mol/dm^3), Pa s.
  Extended GasViscosityAt(Extended T, Extended Rho) const;
};

class TEthyleneFluid final : public THelmholtzFluid {
 public:
  explicit TEthyleneFluid(int32_t FluidIndexArg);
  Extended rho_satLiq(Extended T) override;
  Extended rho_satVap(Extended T) override;
  // The ancillary densities before refinement (kg/m^3).
  Extended AncillaryDensity(Extended T, bool Liquid) const;
};

class TPropyleneFluid final : public THelmholtzFluid {
 public:
  explicit TPropyleneFluid(int32_t FluidIndexArg);
  Extended PhiR_delta(Extended Tau, Extended Delta) override;
  Extended Phi0_tau(Extended Tau, Extended Delta) override;
  Extended PhiR_tau(Extended Tau, Extended Delta) override;
  Extended rho_satVap(Extended T) override;
};

class TRC318Fluid final : public THelmholtzFluid {
 public:
  explicit TRC318Fluid(int32_t FluidIndexArg);
  Extended PhiR_delta(Extended Tau, Extended Delta) override;
  Extended Phi0_tau(Extended Tau, Extended Delta) override;
  Extended PhiR_tau(Extended Tau, Extended Delta) override;
};

// The residual part holds, besides the data's terms, eight terms
// n delta^d exp(beta k_tau tau - alpha - (m k_delta delta)^c) that the data
// format has no line for: the type evaluates its own phir slots (OwnTerms).
class TMethanolFluid final : public THelmholtzFluid {
 public:
  explicit TMethanolFluid(int32_t FluidIndexArg);
  // The data's ideal part, its parts that depend on tau kept for the last tau.
  Extended Phi0(Extended Tau, Extended Delta) override;
  Extended PhiR(Extended Tau, Extended Delta) override;
  Extended PhiR_delta(Extended Tau, Extended Delta) override;
  Extended PhiR_tau(Extended Tau, Extended Delta) override;
  // ln(P/Pc) = (T/Tc) sum c_k u^k, u = (Tc/T - 1)^(1/2) (0 at and above Tc).
  Extended P_satAnc(Extended T, Extended X) override;
  Extended rho_satVap(Extended T) override;
  // The liquid only: the gas side is error 142.
  Extended Viscosity(Extended* Args) override;
  // The liquid viscosity at T (K) and P (kPa), Pa s.
  static Extended LiquidViscosityAt(Extended T, Extended P);
  // phir and its first two delta derivatives, and the second derivatives,
  // from the analytic derivatives of every term.
  bool ResidualDeltaDerivatives(Extended Tau, Extended Delta, Extended& F, Extended& Fd, Extended& Fdd) override;
  bool ResidualDeltaSlope(Extended Tau, Extended Delta, Extended& Fd, Extended& Fdd) override;
  bool SecondDerivatives(Extended Tau, Extended Delta, Extended& DD, Extended& DT, Extended& TT) override;
  // The eight added terms: value (Which 0), delta (1) or tau (2) derivative.
  Extended ExtraTerms(int Which, Extended Tau, Extended Delta);
  // The eight added terms and their five derivatives at one point, in the
  // order of the one-pass evaluators (value, delta, delta-delta, tau,
  // tau-tau, delta-tau); the last point's are remembered.
  void ExtraTermsAll(Extended Tau, Extended Delta, Extended Out[6]);
  // phir of the data's terms alone, summed in extended precision.
  Extended DataPhiR(Extended Tau, Extended Delta);

 private:
  struct TExtraTerm {
    Extended N = 0, C = 0, MK = 0, Alpha = 0, BK = 0;
    int D = 0, IC = 0;  // IC: c when it is a whole number (else 0)
  };
  std::vector<TExtraTerm> Extra;
  bool ValueSum = false;  // DataPhiR sums the data's terms itself
  bool IdealSum = false;  // Phi0 sums the data's ideal part itself
  Extended IdealTau = -1;
  std::vector<Extended> IdealParts;
  struct TExtraMemo {
    Extended Tau = -1, Delta = -1;
    Extended Out[6] = {0, 0, 0, 0, 0, 0};
  } ExtraMemo;
};

void RegisterFluorineEthyleneFluids();

}  // namespace kov
