// Equation-of-state fluid types of toluene, R227ea and neon. Their equations
// of state, the common-form ancillaries, constants and transport blocks are
// their data files (data/fluids/Toluene.txt, R227ea.txt, Neon.txt); the
// classes add neon's ancillaries (sums of real powers, ARRAY PSATC/PSATE,
// RHOLC/RHOLE) and its ideal part at a density of 0, and
// the vapour pressure as a polynomial in T/Tc (ARRAY PSAT), the rule of the
// saturated-liquid density near Tc and toluene's liquid/vapour conductivity
// (ARRAY COND).
#pragma once

#include <string>

#include "properties/HelmholtzFluid.h"

namespace kov {

class TReducedTemperatureAncillaryFluid : public THelmholtzFluid {
 public:
  TReducedTemperatureAncillaryFluid(int32_t FluidIndexArg, const std::string& DataFile, bool CapAtPc);
  // ln(P/Pc) = (sum c_i x^i)/x, x = T/Tc (capped at Pc when the type says so).
  Extended P_satAnc(Extended T, Extended X) override;
  // rho_r, unrefined, within 1E-5 K of Tc or where the ancillary is not
  // above rho_r; otherwise the ancillary refined.
  Extended rho_satLiq(Extended T) override;

 private:
  bool CapAtPc;
};

class TTolueneFluid final : public TReducedTemperatureAncillaryFluid {
 public:
  explicit TTolueneFluid(int32_t FluidIndexArg);
  // lambda = 10^(A + B (1 - T/C)^(2/7)) up to a quality of 0.999 (liquid
  // side), D + E T + F T^2 above; a two-phase state is error 214.
  Extended Conductivity(Extended* Args) override;
};

class TR227eaFluid final : public TReducedTemperatureAncillaryFluid {
 public:
  explicit TR227eaFluid(int32_t FluidIndexArg);
};

class TNeonFluid final : public THelmholtzFluid {
 public:
  explicit TNeonFluid(int32_t FluidIndexArg);
  // ln delta taken at 1E-6 when delta is not above 0 (finite at delta = 0).
  Extended Phi0(Extended Tau, Extended Delta) override;
  // ln(P/Pc) = sum c x^e, x = T/Tc.
  Extended P_satAnc(Extended T, Extended X) override;
  // rho'/rho_r = 1 + sum b a^e + RHOLLN ln(T/Tc), a = (Tc - T)/T; refined.
  Extended rho_satLiq(Extended T) override;
};

// Xenon and krypton: a sum of polynomial terms n delta^d tau^t (ARRAY N),
// most of them active only inside ranges of reduced density and temperature
// (ARRAY BOUNDS: A, B, C, D, E, F, G, H), and an ideal part with a liquid
// correction sum g_k tau^k + GLN ln tau (k = -2, -1, 0, 1, 2, 4; ARRAY G)
// where delta > DELTAL and tau > 1. The always-active block has d = 1 to
// ALWAYSD for t = 0, 1, 2, 4; the two near-critical blocks have d = 0 to 7
// for t = 251 and, when NEARCRIT22 is 1, for t = 22. The terms are the
// type's own (OwnTerms): phir and its exact derivatives over the active
// terms. Around the switches A and C the two sides' terms are blended over
// a band of density (continuous p, h, s and cp); at the near-critical
// bounds the switches make them jump.
class TSwitchedPolynomialFluid : public THelmholtzFluid {
 public:
  TSwitchedPolynomialFluid(int32_t FluidIndexArg, const std::string& DataFile);
  Extended Phi0(Extended Tau, Extended Delta) override;
  Extended Phi0_tau(Extended Tau, Extended Delta) override;
  Extended PhiR(Extended Tau, Extended Delta) override;
  Extended PhiR_delta(Extended Tau, Extended Delta) override;
  Extended PhiR_tau(Extended Tau, Extended Delta) override;
  // Exact, over the terms active at the point: a difference quotient would
  // straddle a switch near one and mix the two sides' equations.
  bool SecondDerivatives(Extended Tau, Extended Delta, Extended& DD, Extended& DT, Extended& TT) override;
  // rho_r within 1E-5 K of Tc; the liquid refined only above rho_r (rho_r
  // otherwise), the vapour always refined.
  Extended rho_satLiq(Extended T) override;
  Extended rho_satVap(Extended T) override;
  // Whether term i (0-based) is active at (Delta, Tau), and its exponents.
  bool TermActive(int i, Extended Delta, Extended Tau) const;
  void TermExponents(int i, int& D, Extended& T) const;
  // Where P lies in the step of the pressure at a switch density near Delta:
  // the root of the nearer side's equation (that side's blocks of terms
  // continued past the switch), remembered with its side so that every
  // later evaluation at that state (its h, s, cp, speed of sound, and a
  // (T, v) call with its volume) is that side's.
  int RootAcrossSwitch(Extended T, Extended P, Extended& Delta) override;

 private:
  // The density at which the switches are decided for a state at (Tau,
  // Delta): Delta itself, or for a state answered from one side of a step
  // (Program.SwitchSideStates) a density just on that side of the switch.
  Extended SwitchDensity(Extended Tau, Extended Delta) const;
  // Which as below, with the switches decided at Side.
  Extended ResidualOn(int Which, Extended Tau, Extended Delta, Extended Side) const;
  int AlwaysD = 9, NearCritical = 16;  // per near-critical block
  // The density and temperature bounds A..H of the switches, read once: a
  // flash evaluates the terms thousands of times, and a look-up of the
  // data's table by name for each term cost most of that time.
  Extended Bounds[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  // Which = 0: phir, 1: d phir/d delta, 2: d phir/d tau, 3: d2phir/ddelta2,
  // 4: d2phir/ddelta dtau, 5: d2phir/dtau2.
  Extended Residual(int Which, Extended Tau, Extended Delta) const;
  bool LiquidCorrection(Extended Tau, Extended Delta) const;
};

class TXenonFluid final : public TSwitchedPolynomialFluid {
 public:
  explicit TXenonFluid(int32_t FluidIndexArg);
};

class TKryptonFluid final : public TSwitchedPolynomialFluid {
 public:
  explicit TKryptonFluid(int32_t FluidIndexArg);
};

// The conductivity form of toluene (and of other types with the table
// A, B, C, D, E, F in ARRAY COND of their data).
Extended LiquidVapourConductivity(THelmholtzFluid& F, Extended* Args);

void RegisterTolueneR227eaFluids();

}  // namespace kov
