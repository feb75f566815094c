#include "properties/HydrocarbonTransport.h"

#include <cmath>

#include "core/CheckedMath.h"
#include "core/MessageNumbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/HelmholtzFluid.h"

namespace kov {

namespace {

// Collision-integral fit of Younglove and Ely (1987), the same for every fluid.
const Extended kCollision[9] = {-3.0328138281L, 16.918880086L, -37.189364917L,
                                41.288861858L,  -24.61592114L, 8.948843096L,
                                -1.8739245042L, 0.209661014L,  -0.009657044L};

// Block field k (1-based), 0 when the block is short.
Extended F(const std::vector<Extended>& B, int k) {
  return k >= 1 && k <= static_cast<int>(B.size()) ? B[k - 1] : Extended(0);
}

// T (K) and the molar density (mol/L) of the call's state; false when the
// state could not be had (error pending or probe).
bool HCState(THelmholtzFluid& Fluid, const char* Name, Extended* Args, Extended& T, Extended& Rho) {
  Extended P;
  if (!Fluid.TransportState(Name, Args, T, Rho, P)) {
    // the two-phase error takes the help topic of the property
    if (Run.ErrorCode == msgTwoPhaseProperty) Run.PendingHelpContext = Name[0] == 'V' ? 144 : 130;
    return false;
  }
  // kg/m^3 on the mass basis, kmol/m^3 (= mol/L) on the molar basis
  if (Settings.UnitSystem.Basis == 0) Rho /= Fluid.Mw;
  return true;
}

}  // namespace

Extended HCCollisionIntegral(Extended Y) {
  Extended sum = 0;
  for (int i = 1; i <= 9; ++i) sum += kCollision[i - 1] * PowerOf(Y, (4.0L - i) / 3.0L);
  return 1 / sum;
}

Extended HCDiluteViscosity(const std::vector<Extended>& B, Extended T) {
  const Extended sigma = F(B, 5), epsK = F(B, 6), factor = F(B, 7);
  return factor * std::sqrt(T) / (sigma * sigma * HCCollisionIntegral(epsK / T));
}

Extended HCExcessViscosity(const std::vector<Extended>& B, Extended RhoCritMolar, Extended T,
                           Extended Rho) {
  const Extended j1 = F(B, 13), j4 = F(B, 14), j2 = F(B, 15), j3 = F(B, 16);
  const Extended j5 = F(B, 17), j6 = F(B, 18), j7 = F(B, 19);
  const Extended dRho = std::sqrt(Rho) * (Rho - RhoCritMolar) / RhoCritMolar;
  const Extended a = j1 + j4 / T;
  return std::exp(a + PowerOf(Rho, 0.1L) * (j2 + j3 * PowerOf(T, -1.5L)) +
                  dRho * (j5 + j6 / T + j7 / (T * T))) -
         std::exp(a);
}

Extended HCViscosityCore(const std::vector<Extended>& B, Extended RhoCritMolar, Extended T, Extended Rho) {
  const Extended lnT = std::log(T / F(B, 12));
  const Extended first = F(B, 9) + F(B, 10) * (F(B, 11) - lnT) * (F(B, 11) - lnT);
  return (HCDiluteViscosity(B, T) + first * Rho + HCExcessViscosity(B, RhoCritMolar, T, Rho)) * 1e-6L;
}

Extended HCConductivityCore(const std::vector<Extended>& B, Extended GasConstant, Extended Mw, Extended T,
                            Extended Rho) {
  const Extended R = GasConstant;
  Extended cp0 = 0;
  for (int i = 1; i <= 7; ++i) cp0 += F(B, 29 + i) * IntegerPower(i - 4, T);
  const Extended u = F(B, 38) / T;
  const Extended eu = std::exp(u);
  cp0 = R * (cp0 + F(B, 37) * u * u * eu / ((eu - 1) * (eu - 1)));
  const Extended eta0 = HCDiluteViscosity(B, T);
  const Extended lambda0 =
      1e-3L * (eta0 / Mw) * (3.75L * R + (cp0 - 2.5L * R) * (F(B, 28) + F(B, 29) * F(B, 6) / T));
  const Extended l1 = F(B, 20) + F(B, 21) / T + F(B, 22) / (T * T);
  const Extended l2 = F(B, 23) + F(B, 24) / T + F(B, 25) / (T * T);
  const Extended l3 = F(B, 26) + F(B, 27) / T;
  return lambda0 + Rho * (l1 + l2 * Rho) / (1 + l3 * Rho);
}

Extended HydrocarbonViscosity(THelmholtzFluid& Fluid, const std::vector<Extended>& Block, Extended* Args) {
  Extended T, rho;
  if (!HCState(Fluid, "Viscosity", Args, T, rho)) return -999;
  return Fluid.TransportResult(slotViscosity, HCViscosityCore(Block, 1 / (Fluid.vc * Fluid.Mw), T, rho));
}

Extended HydrocarbonConductivity(THelmholtzFluid& Fluid, const std::vector<Extended>& Block,
                                 Extended* Args) {
  Extended T, rho;
  if (!HCState(Fluid, "Conductivity", Args, T, rho)) return -999;
  return Fluid.TransportResult(slotConductivity, HCConductivityCore(Block, Fluid.GasConstant, Fluid.Mw, T, rho));
}

}  // namespace kov
