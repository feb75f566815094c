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
}

}  // namespace kov
