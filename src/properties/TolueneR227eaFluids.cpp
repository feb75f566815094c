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

// ---- Xenon -------------------------------------------------------------------

TXenonFluid::TXenonFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Xenon.txt") {
  OwnTerms = true;
  SetReferenceState();
}

void TXenonFluid::TermExponents(int i, int& D, Extended& T) {
  static const Extended tAlways[4] = {0, 1, 2, 4};
  if (i < 36) {
    D = i % 9 + 1;
    T = tAlways[i / 9];
  } else if (i < 46) {
    D = i - 36;
    T = 22;
  } else if (i < 56) {
    D = i - 46;
    T = 25.83L;
  } else if (i < 60) {
    D = 0;
    T = (i == 56 || i == 59) ? 22 : 25.83L;
  } else {
    const int k = (i - 60) % 16;  // 0..15 within its block
    D = k % 8;
    T = k < 8 ? 251 : 22;
  }
}

bool TXenonFluid::TermActive(int i, Extended Delta, Extended Tau) const {
  const Extended bA = A(*this, "BOUNDS", 0), bB = A(*this, "BOUNDS", 1), bC = A(*this, "BOUNDS", 2);
  const Extended bD = A(*this, "BOUNDS", 3), bE = A(*this, "BOUNDS", 4), bF = A(*this, "BOUNDS", 5);
  const Extended bG = A(*this, "BOUNDS", 6), bH = A(*this, "BOUNDS", 7);
  if (i < 36) return true;
  if (i < 46) return bA < Delta && Delta <= bB;
  if (i < 56) return bB < Delta && Delta < bC;
  if (i == 56) return bA < Delta && Delta < bC && (Delta <= bD || Tau <= 1);
  if (i == 57) return 1 < Delta && Delta < bC && Tau > 1;
  if (i < 60) return Delta >= bC && Tau < 1;
  if (!(bG < Tau && Tau < bF)) return false;
  if (i < 76) return bE < Delta && Delta <= bD;
  return bD < Delta && Delta < bH;
}

Extended TXenonFluid::Residual(int Which, Extended Tau, Extended Delta) const {
  const std::vector<Extended>& n = Data->Array("N");
  Extended sum = 0;
  for (int i = 0; i < 92 && i < static_cast<int>(n.size()); ++i) {
    if (!TermActive(i, Delta, Tau)) continue;
    int d;
    Extended t;
    TermExponents(i, d, t);
    const Extended tp = t == 0 ? Extended(1) : std::pow(Tau, t);
    switch (Which) {
      case 0: sum += n[i] * IntegerPower(d, Delta) * tp; break;
      case 1:
        if (d > 0) sum += n[i] * d * IntegerPower(d - 1, Delta) * tp;
        break;
      default:
        if (t != 0) sum += n[i] * t * IntegerPower(d, Delta) * std::pow(Tau, t - 1);
        break;
    }
  }
  return sum;
}

Extended TXenonFluid::PhiR(Extended Tau, Extended Delta) { return Residual(0, Tau, Delta); }
Extended TXenonFluid::PhiR_delta(Extended Tau, Extended Delta) { return Residual(1, Tau, Delta); }
Extended TXenonFluid::PhiR_tau(Extended Tau, Extended Delta) { return Residual(2, Tau, Delta); }

bool TXenonFluid::LiquidCorrection(Extended Tau, Extended Delta) const {
  return Delta > Data->Constant("DELTAL", 1e300) && Tau > 1;
}

Extended TXenonFluid::Phi0(Extended Tau, Extended Delta) {
  Extended phi = THelmholtzFluid::Phi0(Tau, Delta > 0 ? Delta : Extended(1e-6L));
  if (LiquidCorrection(Tau, Delta)) {
    static const int k[6] = {-2, -1, 0, 1, 2, 4};
    for (int i = 0; i < 6; ++i) phi += A(*this, "G", i) * std::pow(Tau, Extended(k[i]));
    phi += Data->Constant("GLN", 0) * std::log(Tau);
  }
  return phi;
}

Extended TXenonFluid::Phi0_tau(Extended Tau, Extended Delta) {
  Extended d = THelmholtzFluid::Phi0_tau(Tau, Delta > 0 ? Delta : Extended(1e-6L));
  if (LiquidCorrection(Tau, Delta)) {
    static const int k[6] = {-2, -1, 0, 1, 2, 4};
    for (int i = 0; i < 6; ++i)
      if (k[i] != 0) d += A(*this, "G", i) * k[i] * std::pow(Tau, Extended(k[i] - 1));
    d += Data->Constant("GLN", 0) / Tau;
  }
  return d;
}

Extended TXenonFluid::rho_satLiq(Extended T) {
  if (NoData()) return -999;
  const Extended rhoR = 1 / vc;
  if (std::fabs(T - Tc) < 1e-5L) return rhoR;
  const Extended rho = EvalAncillary(Data->RhoL, T, Tc, rhoR);
  return rho > rhoR ? RefineSatDensity(T, rho, 0) : rhoR;
}

Extended TXenonFluid::rho_satVap(Extended T) {
  if (NoData()) return -999;
  if (std::fabs(T - Tc) < 1e-5L) return 1 / vc;
  return RefineSatDensity(T, EvalAncillary(Data->RhoV, T, Tc, 1 / vc), 1);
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
  RegisterFluidType(75, Make<TXenonFluid>);
}

}  // namespace kov
