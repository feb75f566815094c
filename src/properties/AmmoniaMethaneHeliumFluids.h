// Equation-of-state fluid types of ammonia (also R717), methane and helium.
// Their equations of state and most constants are their data files
// (data/fluids/Ammonia.txt, Methane.txt, Helium.txt); the classes add the
// ancillary equations whose form the data format has no line for, the
// transport correlations, and helium's missing triple point.
#pragma once

#include <vector>

#include "properties/HelmholtzFluid.h"

namespace kov {

class TAmmoniaFluid final : public THelmholtzFluid {
 public:
  explicit TAmmoniaFluid(int32_t FluidIndexArg);
  // The residual part in groups: the polynomial terms, then the exponential
  // terms of equal c one after the other, each group's exp(-delta^c) formed
  // once (the data file's ARRAY GROUPS: the count of polynomial terms, then
  // the last index of the groups with c = 1, 2, 3).
  Extended PhiR(Extended Tau, Extended Delta) override;
  Extended PhiR_delta(Extended Tau, Extended Delta) override;
  Extended PhiR_tau(Extended Tau, Extended Delta) override;
  Extended P_satAnc(Extended T, Extended X) override;
  Extended rho_satVap(Extended T) override;
  KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS)
  // The correlations at T (K) and rho (kg/m^3): Pa s and W/(m K).
  Extended ViscosityAt(Extended T, Extended Rho) const;
  Extended ConductivityAt(Extended T, Extended Rho) const;

 private:
  // Kind 0 phir, 1 d phir/d delta, 2 d phir/d tau.
  Extended GroupedPhiR(int Kind, Extended Tau, Extended Delta);
  bool Grouped = false;  // the file's terms fit the groups
  // The groups' ends (ARRAY GROUPS) and, per term, its tau exponent as a
  // whole power and a half (t = Whole + 1/2 when Half), where it is one;
  // the largest powers of delta and tau the terms take.
  static constexpr int MostTabledPower = 40;
  int GroupEnd[4] = {0, 0, 0, 0};
  struct TTauPower {
    int Whole = 0;
    bool Half = false, Other = false;  // Other: neither, std::pow serves it
  };
  std::vector<TTauPower> TauPowers;
  int MostDelta = 0, MostTauUp = 0, MostTauDown = 0;
  bool AnyHalf = false;
  // Each term's delta exponent (as an integer and as a number) and tau
  // exponent in one compact list, and its coefficient times its power of
  // tau for the last tau asked (an isotherm's states share it).
  std::vector<int> TermDelta;
  std::vector<Extended> TermD, TermT, TauPart;
  Extended PartTau = 0;
  bool PartKnown = false;
};

class TMethaneFluid final : public THelmholtzFluid {
 public:
  explicit TMethaneFluid(int32_t FluidIndexArg);
  // The critical density at and above Tc, else the data file's ancillary.
  Extended rho_satLiq(Extended T) override;
  KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS)
};

class THeliumFluid final : public THelmholtzFluid {
 public:
  explicit THeliumFluid(int32_t FluidIndexArg);
  Extended T_triple() override;
  Extended P_satAnc(Extended T, Extended X) override;
  Extended rho_satLiq(Extended T) override;
  Extended rho_satVap(Extended T) override;
  KOV_OVERRIDE_SLOTS(KOV_TRANSPORT_SLOTS)
  // The ancillary densities before refinement (kg/m^3).
  Extended AncillaryDensity(Extended T, bool Liquid) const;
  // The correlations at T (K) and rho (kg/m^3): Pa s and W/(m K).
  Extended ViscosityAt(Extended T, Extended Rho) const;
  Extended ConductivityAt(Extended T, Extended Rho) const;
};

void RegisterAmmoniaMethaneHeliumFluids();

}  // namespace kov
