#include "properties/TolueneR227eaFluids.h"

#include <cmath>

#include "core/CheckedMath.h"
#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "properties/FluidFactory.h"

namespace kov {

namespace {

Extended A(const THelmholtzFluid& F, const char* Name, size_t k) {
  const std::vector<Extended>& a = F.Data->Array(Name);
  return k < a.size() ? a[k] : Extended(0);
}

}  // namespace

TReducedTemperatureAncillaryFluid::TReducedTemperatureAncillaryFluid(int32_t FluidIndexArg,
                                                                     const std::string& DataFile, bool CapAtPcArg)
    : THelmholtzFluid(FluidIndexArg, DataFile), CapAtPc(CapAtPcArg) {}

Extended TReducedTemperatureAncillaryFluid::P_satAnc(Extended T, Extended) {
  if (NoData()) return -999;
  const std::vector<Extended>& c = Data->Array("PSAT");
  const Extended x = T / Tc;
  Extended sum = 0;
  for (size_t i = c.size(); i-- > 0;) sum = sum * x + c[i];
  const Extended P = Pc * std::exp(sum / x);
  return CapAtPc && P > Pc ? Pc : P;
}

Extended TReducedTemperatureAncillaryFluid::rho_satLiq(Extended T) {
  if (NoData()) return -999;
  const Extended rhoR = 1 / vc;
  if (std::fabs(T - Tc) < 1e-5L) return rhoR;
  const Extended rho = EvalAncillary(Data->RhoL, T, Tc, rhoR);
  if (!(rho > rhoR)) return rhoR;
  return RefineSatDensity(T, rho, 0);
}

Extended LiquidVapourConductivity(THelmholtzFluid& F, Extended* Args) {
  Extended T, rho, P;
  const bool ok = F.TransportState("Conductivity", Args, T, rho, P);
  F.ArgCount = 2;
  if (!ok) {
    if (Run.ErrorCode == msgTwoPhaseProperty) Run.PendingHelpContext = 130;
    return -999;
  }
  const Extended x = Program.LastFluidState[7];
  Extended lambda;
  if (x <= 0.999L)
    lambda = std::pow(10.0L, A(F, "COND", 0) + A(F, "COND", 1) * PowerOf(1 - T / A(F, "COND", 2), 2.0L / 7));
  else
    lambda = A(F, "COND", 3) + T * (A(F, "COND", 4) + T * A(F, "COND", 5));
  ConvertOutputFromSI(10, lambda);
  return lambda;
}

// ---- Toluene, R227ea -----------------------------------------------------------

TTolueneFluid::TTolueneFluid(int32_t FluidIndexArg)
    : TReducedTemperatureAncillaryFluid(FluidIndexArg, "Toluene.txt", false) {
  SetReferenceState();
}

Extended TTolueneFluid::Conductivity(Extended* Args) {
  if (NoData()) return -999;
  return LiquidVapourConductivity(*this, Args);
}

TR227eaFluid::TR227eaFluid(int32_t FluidIndexArg)
    : TReducedTemperatureAncillaryFluid(FluidIndexArg, "R227ea.txt", true) {
  SetReferenceState();
}

// ---- Neon --------------------------------------------------------------------

TNeonFluid::TNeonFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Neon.txt") {
  SetReferenceState();
}

Extended TNeonFluid::Phi0(Extended Tau, Extended Delta) {
  if (Delta > 0) return THelmholtzFluid::Phi0(Tau, Delta);
  return THelmholtzFluid::Phi0(Tau, 1e-6L);
}

Extended TNeonFluid::P_satAnc(Extended T, Extended) {
  if (NoData()) return -999;
  const std::vector<Extended>& c = Data->Array("PSATC");
  const std::vector<Extended>& e = Data->Array("PSATE");
  const Extended x = T / Tc;
  Extended sum = 0;
  for (size_t i = 0; i < c.size() && i < e.size(); ++i) sum += c[i] * std::pow(x, e[i]);
  return Pc * std::exp(sum);
}

Extended TNeonFluid::rho_satLiq(Extended T) {
  if (NoData()) return -999;
  const std::vector<Extended>& b = Data->Array("RHOLC");
  const std::vector<Extended>& e = Data->Array("RHOLE");
  const Extended a = (Tc - T) / T;
  Extended sum = 1 + Data->Constant("RHOLLN", 0) * std::log(T / Tc);
  for (size_t i = 0; i < b.size() && i < e.size(); ++i) sum += b[i] * PowerOf(a, e[i]);
  return RefineSatDensity(T, sum / vc, 0);
}

// ---- Registration --------------------------------------------------------------

namespace {
template <class T>
std::unique_ptr<TFluid> Make(int32_t Index) {
  return std::make_unique<T>(Index);
}
}  // namespace

void RegisterTolueneR227eaFluids() {
  RegisterFluidType(91, Make<TTolueneFluid>);
  RegisterFluidType(93, Make<TR227eaFluid>);
  RegisterFluidType(55, Make<TNeonFluid>);
}

}  // namespace kov
