// Equation-of-state fluid types of toluene, R227ea and neon. Their equations
// of state, the common-form ancillaries, constants and transport blocks are
// their data files (data/fluids/Toluene.txt, R227ea.txt, Neon.txt); the
// classes add neon's ancillaries (sums of real powers, ARRAY PSATC/PSATE,
// RHOLC/RHOLE) and its ideal part at a density of 0, and
// the vapour pressure as a polynomial in T/Tc (ARRAY PSAT), the rule of the
// saturated-liquid density near Tc and toluene's liquid/vapour conductivity
// (ARRAY COND).
#pragma once

#include <limits>
#include <string>
#include <vector>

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
// type's own (OwnTerms): phir and its exact derivatives. A block is not
// switched on and off at its bounds: each bound is a smooth step over a band
// (ARRAY BANDS: the half-width of each bound's band, in reduced density for
// A to E and H, in tau for F and G; 0 a plain step), and a block's weight is
// the product of its bounds' steps, so that p, h, s, cp and the speed of
// sound are continuous; the coefficients are fitted with the steps.
class TSwitchedPolynomialFluid : public THelmholtzFluid {
 public:
  TSwitchedPolynomialFluid(int32_t FluidIndexArg, const std::string& DataFile);
  Extended Phi0(Extended Tau, Extended Delta) override;
  Extended Phi0_tau(Extended Tau, Extended Delta) override;
  Extended PhiR(Extended Tau, Extended Delta) override;
  Extended PhiR_delta(Extended Tau, Extended Delta) override;
  Extended PhiR_tau(Extended Tau, Extended Delta) override;
  // Exact: a difference quotient would straddle the plain steps at tau = 1
  // and mix the two sides' terms.
  bool SecondDerivatives(Extended Tau, Extended Delta, Extended& DD, Extended& DT, Extended& TT) override;
  bool ResidualDeltaDerivatives(Extended Tau, Extended Delta, Extended& F, Extended& Fd, Extended& Fdd) override;
  // A block switched on at a density a little above the critical one steps
  // the Gibbs energy there: xenon's liquid branch loops a second time
  // 0.15 K below Tc.
  bool MayLoopTwiceNearTc() const override { return true; }
  // rho_r within 1E-5 K of Tc; the liquid refined only above rho_r (rho_r
  // otherwise), the vapour always refined.
  Extended rho_satLiq(Extended T) override;
  Extended rho_satVap(Extended T) override;
  // The weight (0 to 1) of term i (0-based) at (Delta, Tau), and its
  // exponents.
  Extended TermWeight(int i, Extended Delta, Extended Tau) const;
  void TermExponents(int i, int& D, Extended& T) const;

 private:
  int AlwaysD = 9, NearCritical = 16;  // per near-critical block
  // The density and temperature bounds A..H of the switches, read once: a
  // flash evaluates the terms thousands of times, and a look-up of the
  // data's table by name for each term cost most of that time.
  Extended Bounds[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  Extended Bands[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  // Each term's coefficient, exponents, group and the index of its tau
  // exponent among the distinct ones, laid out once from the data; the
  // groups' terms lie together, group g's from GroupBegin[g] to
  // GroupBegin[g + 1].
  struct TTerm {
    Extended N, T;
    int D, Group, TIndex;
  };
  std::vector<TTerm> Terms;
  int GroupBegin[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The same terms as runs of one exponent of tau and rising d (D, D + 1,
  // ...), group g's from GroupRuns[g] to GroupRuns[g + 1], with their
  // coefficients in order: a run's power of tau is read once and its powers
  // of delta follow one from another by the products that form them.
  struct TRun {
    Extended T;
    int First, Count, D, TIndex;
  };
  std::vector<TRun> Runs;
  std::vector<Extended> Coefficients;
  int GroupRuns[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  Extended DistinctT[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int DistinctCount = 0;
  // At the last tau: the powers the terms take (tau^t, tau^(t-1),
  // tau^(t-2) of each distinct t, each a pow call; those of the t in Have,
  // formed as a group of terms that takes them is first summed there) and
  // the steps in tau (at F, at G and the plain one at 1: the step and its
  // two derivatives). The searches along an isotherm evaluate the terms at
  // one tau many times; a dilute gas sums the always-active terms alone.
  struct TTauState {
    Extended Tau = std::numeric_limits<Extended>::quiet_NaN();
    unsigned Have = 0;
    Extended Power[3][8] = {};
    Extended Steps[3][3] = {};
    // The ideal part's liquid correction term by term, formed when first
    // asked: g_k tau^k and GLN ln tau (Liquid[0..6]), g_k k tau^(k-1)
    // (LiquidTau[0..5]).
    bool HaveLiquid = false, HaveLiquidTau = false;
    Extended Liquid[7] = {}, LiquidTau[6] = {};
  };
  mutable TTauState TauState;
  // The distinct t (bits by index) of each group's terms.
  unsigned GroupNeeds[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const TTauState& AtTau(Extended Tau) const;
  // The powers of the distinct t in Mask at the last tau.
  void TauPowersFor(unsigned Mask) const;
  // The terms of the liquid correction at Tau (Liquid, or LiquidTau when
  // ByTau).
  const Extended* LiquidTerms(Extended Tau, bool ByTau) const;
  // phir and d phir/d tau at the last point asked for either: an energy
  // asks for both at one point, and one pass over the terms gives both.
  struct TEnergyMemo {
    Extended Tau = std::numeric_limits<Extended>::quiet_NaN(), Delta = Tau, F = 0, Ft = 0;
  };
  mutable TEnergyMemo EnergyMemo;
  // The ideal part's liquid correction: DELTAL, ARRAY G and GLN, read once.
  Extended DeltaL = 1e300, G[6] = {0, 0, 0, 0, 0, 0}, GLn = 0;
  // tau^(t - Less) for Less 0 to 2 of a term of exponent T (index TIndex).
  Extended TauPower(const TTauState& S, Extended T, int TIndex, int Less) const;
  // Which = 0: phir, 1: d phir/d delta, 2: d phir/d tau, 3: d2phir/ddelta2,
  // 4: d2phir/ddelta dtau, 5: d2phir/dtau2.
  Extended Residual(int Which, Extended Tau, Extended Delta) const;
  // The same sums as Residual's, by passes that form only what is asked:
  // d phir/d delta; phir with d phir/d tau (kept in EnergyMemo).
  Extended ResidualDeltaPass(Extended Tau, Extended Delta) const;
  void ResidualEnergyPass(Extended Tau, Extended Delta) const;
  // Which 0, 1 and 3 together, from one pass over the terms.
  void ResidualByDeltaPass(Extended Tau, Extended Delta, Extended& F, Extended& Fd, Extended& Fdd) const;
  bool LiquidCorrection(Extended Tau, Extended Delta) const;
  // The group of term i: 0 always active, then the blocks with one weight.
  int GroupOf(int i) const;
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
