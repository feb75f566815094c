#include "properties/PropaneButaneFluids.h"

#include <cmath>

#include "core/CheckedMath.h"
#include "core/MessageNumbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/FluidFactory.h"
#include "properties/HydrocarbonTransport.h"

namespace kov {

TLightAlkaneFluid::TLightAlkaneFluid(int32_t FluidIndexArg, const std::string& DataFile)
    : THelmholtzFluid(FluidIndexArg, DataFile) {}

Extended TLightAlkaneFluid::P_satAnc(Extended T, Extended) {
  if (NoData()) return FailedOutput;
  if (T == 0) {
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgDivisionByZero;
    return FailedOutput;
  }
  const Extended theta = 1 - T / Tc;
  const TAncillary& a = Data->PSat;
  Extended sum = 0;
  for (size_t k = 0; k < a.A.size(); ++k) sum += a.A[k] * (a.T[k] == 1 ? theta : PowerOf(theta, a.T[k]));
  return Pc * std::exp(Tc / T * sum);
}

Extended TLightAlkaneFluid::Viscosity(Extended* Args) {
  if (NoData()) return FailedOutput;
  return HydrocarbonViscosity(*this, Data->Array("HCTRANSPORT"), Args);
}

// lambda0 = A0 + A1 Tr + A2 Tr^2, lambda_r = sum_{i=1..5} (B1i + B2i Tr) rho_r^i,
// and at and above the critical density lambda_c = C1/(C2 + |Tr - 1|)
// exp(-(C3 (rho_r - 1))^2).
//
// Propane's C2 is negative: the denominator vanishes at |Tr - 1| = -C2 (about
// 0.8 K from Tc) and is negative closer to Tc. There the term is taken with
// the denominator -C2, the value the formula has at |Tr - 1| = -2 C2: large
// (the enhancement peaks at the critical point) but finite and positive.
Extended TLightAlkaneFluid::ConductivityAt(Extended T, Extended Rho) const {
  const std::vector<Extended>& c = Data->Array("COND");
  auto k = [&](size_t i) { return i < c.size() ? c[i] : Extended(0); };
  const Extended tr = T / Tc, rhoR = Rho * vc * Mw;
  const Extended lambda0 = k(0) + k(1) * tr + k(2) * tr * tr;
  Extended lambdaR = 0, power = 1;
  for (size_t i = 1; i <= 5; ++i) {
    power *= rhoR;
    lambdaR += (k(2 + i) + k(7 + i) * tr) * power;
  }
  Extended lambdaC = 0;
  const Extended dRho = rhoR - 1;
  if (dRho >= 0) {
    Extended denominator = k(14) + std::fabs(tr - 1);
    if (denominator <= 0) denominator = std::fabs(k(14));
    const Extended e = k(15) * dRho;
    if (denominator > 0) lambdaC = k(13) / denominator * std::exp(-e * e);
  }
  return lambda0 + lambdaR + lambdaC;
}

Extended TLightAlkaneFluid::Conductivity(Extended* Args) {
  if (NoData() || Run.ErrorCode > 0) return FailedOutput;
  Extended T, rho, P;
  if (!TransportState("Conductivity", Args, T, rho, P)) {
    if (Run.ErrorCode == msgTwoPhaseProperty) Run.PendingHelpContext = 130;
    return FailedOutput;
  }
  if (!MolarBasis()) rho /= Mw;  // mol/L
  return TransportResult(slotConductivity, ConductivityAt(T, rho));
}

TPropaneFluid::TPropaneFluid(int32_t FluidIndexArg) : TLightAlkaneFluid(FluidIndexArg, "Propane.txt") {
  SetReferenceState();
}

TButaneFluid::TButaneFluid(int32_t FluidIndexArg) : TLightAlkaneFluid(FluidIndexArg, "n-Butane.txt") {
  SetReferenceState();
}

TIsobutaneFluid::TIsobutaneFluid(int32_t FluidIndexArg) : TLightAlkaneFluid(FluidIndexArg, "Isobutane.txt") {
  SetReferenceState();
}

namespace {
template <class T>
std::unique_ptr<TFluid> Make(int32_t Index) {
  return std::make_unique<T>(Index);
}
}  // namespace

void RegisterPropaneButaneFluids() {
  RegisterFluidType(39, Make<TPropaneFluid>);  // R290
  RegisterFluidType(52, Make<TPropaneFluid>);
  RegisterFluidType(40, Make<TButaneFluid>);   // R600
  RegisterFluidType(54, Make<TButaneFluid>);
  RegisterFluidType(53, Make<TIsobutaneFluid>);
}

}  // namespace kov
