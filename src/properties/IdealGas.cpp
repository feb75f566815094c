#include "properties/IdealGas.h"

#include <cmath>

#include "core/FluidTable.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "properties/FluidFactory.h"
#include "properties/IdealGasUser.h"

namespace kov {

namespace {

constexpr int32_t AirFluidIndex = 1;

std::unique_ptr<TFluid> MakeAir(int32_t) { return std::make_unique<TAirIdealGas>(); }
std::unique_ptr<TFluid> MakeSpecies(int32_t FluidIndex) { return std::make_unique<TIdealGasFluid>(FluidIndex); }

}  // namespace

TIdealGasFluid::TIdealGasFluid(int32_t FluidIndex) : TAirIdealGas(TNoConstants{}) {
  const TIdealGasSpecies* sp = IdealGasSpeciesOf(FluidIndex);
  if (!sp) {
    // Without its data the object computes nothing: the error stands.
    DataMissing = true;
    ReportIdealGasDataMissing();
    T0 = 298.15L;
    P0 = 100;
    MW = 1;
    RGas = 8.31434L;
    CpApprox = 30;
    TMin = 250;
    TMax = 1500;
    DipoleMoment = -99;
    EpsOverK = SigmaLJ = HFusion = -999;
    ProbeOnly = 0;
    return;
  }
  Data = *sp;
  SpeciesId = Data.SpeciesId;
  Coeffs = IdealGasCoeffsGet(SpeciesId);
  T0 = 298.15L;
  P0 = Data.P0;
  HRef = Data.HRef;
  SRef = Data.SRef;
  MW = Data.MW;
  RGas = Data.RGas;
  CpApprox = Data.CpApprox;
  SetReferenceState();
  TMin = Data.TMin;
  TMax = Data.TMax;
  DipoleMoment = Data.Dipole;
  HFusion = Data.HFusion;
  EpsOverK = Data.EpsOverK;
  SigmaLJ = Data.SigmaLJ;
}

Extended TIdealGasFluid::IdealEnthalpy(Extended T) {
  if (T < Data.HLo || T > Data.HHi) RangeWarning(Data.Name, Data.HText);
  Extended h = 0;
  if (Data.Hyperbolic) {
    // cp/R = A + sum of B (x/sinh x)^2 or D (x/cosh x)^2, x = theta/T:
    // integrals theta coth(theta/T) and -theta tanh(theta/T).
    Extended sum = Data.HyperA * T;
    for (const TCpTerm& t : Data.Terms) {
      const Extended x = t.Theta / T;
      sum += t.Cosh ? -t.Amp * t.Theta * std::tanh(x) : t.Amp * t.Theta / std::tanh(x);
    }
    h = Data.HyperR * sum;
  } else {
    const Extended theta = T / Data.Scale;
    for (const TCpTerm& t : Data.Terms) {
      if (t.Exponent == -1)
        h += t.Amp * Data.Scale * std::log(theta);
      else
        h += t.Amp * Data.Scale * std::pow(theta, t.Exponent + 1) / (t.Exponent + 1);
    }
  }
  if (Data.PerKg) {
    if (MolarBasis()) h *= MW;
  } else if (!MolarBasis()) {
    h /= MW;
  }
  return h + HOffset;
}

Extended TIdealGasFluid::IdealEntropy(Extended T) {
  if (T < Data.SLo || T > Data.SHi) RangeWarning(Data.Name, Data.SText);
  Extended s = 0;
  if (Data.Hyperbolic) {
    Extended sum = Data.HyperA * std::log(T);
    for (const TCpTerm& t : Data.Terms) {
      const Extended x = t.Theta / T;
      sum += t.Cosh ? -t.Amp * (x * std::tanh(x) - std::log(std::cosh(x)))
                    : t.Amp * (x / std::tanh(x) - std::log(std::sinh(x)));
    }
    s = Data.HyperR * sum;
  } else {
    const Extended theta = T / Data.Scale;
    for (const TCpTerm& t : Data.Terms) {
      if (t.Exponent == 0)
        s += t.Amp * std::log(theta);
      else
        s += t.Amp * std::pow(theta, t.Exponent) / t.Exponent;
    }
  }
  if (Data.PerKg) {
    if (MolarBasis()) s *= MW;
  } else if (!MolarBasis()) {
    s /= MW;
  }
  return s + SOffset;
}

Extended TIdealGasFluid::SpecHeat(Extended* Args) {
  const Extended fallback = Data.Hyperbolic ? FailedOutput : 1;
  if (!TemperatureOnly("ideal gas SpecHeat", 139)) return fallback;
  if (!(ProbeOnly == 0 && Run.ErrorCode <= 0)) return fallback;
  Extended T = Args ? Args[0] : 0;
  ConvertInputToSI(qcTemperature, T);
  if (T < 0) {
    Fail(msgNegativeAbsoluteTemperature);
    return fallback;
  }
  Extended cp;
  if (Data.Hyperbolic) {
    if (T < Data.HLo || T > Data.HHi) RangeWarning(Data.Name, Data.HText);
    Extended sum = Data.HyperA;
    for (const TCpTerm& t : Data.Terms) {
      const Extended x = t.Theta / T;
      const Extended r = t.Cosh ? x / std::cosh(x) : x / std::sinh(x);
      sum += t.Amp * r * r;
    }
    cp = RGas * sum;  // RGas is per kg on the mass basis
  } else {
    cp = CpByDifference(T, 2);
  }
  if (Run.ErrorCode > 0) return fallback;
  if (!std::isfinite(cp)) {
    Fail(msgDivisionByZero);
    return FailedOutput;
  }
  // The converter follows the energy unit (J/kg-K with J).
  ConvertOutputFromSI(qcSpecHeat, cp);
  return cp;
}

std::unique_ptr<TAirIdealGas> MakeIdealGasFluid(int32_t FluidIndex) {
  if (FluidIndex == AirFluidIndex) return std::make_unique<TAirIdealGas>();
  if (FluidIndex < 1 || FluidIndex > BuiltinFluidCount) return nullptr;
  if (BuiltinFluidRows[FluidIndex].Kind != FluidKindIdealGas) return nullptr;
  return std::make_unique<TIdealGasFluid>(FluidIndex);
}

void RegisterIdealGasFluids() {
  RegisterFluidType(AirFluidIndex, &MakeAir);
  for (int32_t i = 2; i <= BuiltinFluidCount; ++i)
    if (BuiltinFluidRows[i].Kind == FluidKindIdealGas) RegisterFluidType(i, &MakeSpecies);
  RegisterUserFluidType(FluidKindIdealGas, &MakeUserIdealGas);
}

}  // namespace kov
