#include "properties/SteamNBS.h"

#include <cmath>
#include <memory>
#include <string>

#include "core/CheckedMath.h"
#include "core/Numbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "properties/FluidFactory.h"
#include "properties/SteamCore.h"
#include "properties/SteamSolve.h"
#include "core/Rounding.h"

namespace kov {

namespace {

bool MolarBasis() { return Settings.UnitSystem.Basis == 1; }

// The ice correlations hold from 173.15 K up: a colder ice (or the vapour
// over it) is their extrapolation, which is said as every fluid's range is
// (the value stands). Said whenever such a state is answered, the last
// state's reuse too: the first solve of an equation may come while its
// block is only probed, where warnings are not kept.
void IceRangeWarning(Extended TKelvin) {
  if (!(TKelvin < SteamIceLowest)) return;
  const int32_t pending = Run.ErrorCode;
  SetMessageParam(1, "T >= " + FormatAutomaticDigits(SteamIceLowest, 5) + " K");
  SetMessageParam(2, FormatAutomaticDigits(TKelvin, 4) + " K");
  SetMessageParam(3, "");
  AddWarning(MessageText(msgTemperatureOutOfRange), false);
  Run.ErrorCode = pending;
}

std::unique_ptr<TFluid> MakeSteam(int32_t) { return std::make_unique<TSteamNBS>(); }
std::unique_ptr<TFluid> MakeIce(int32_t) {
  auto f = std::make_unique<TSteamNBS>();
  f->IceMode = 1;
  return f;
}

// A constant in internal SI units converted to the user's units, even inside
// a nested property call (the flag is put back afterwards).
Extended ConvertedConstant(int32_t Code, Extended X) {
  const uint8_t saved = Settings.PropertyUnitConversion;
  Settings.PropertyUnitConversion = 1;
  ConvertOutputFromSI(Code, X);
  Settings.PropertyUnitConversion = saved;
  return X;
}

// "value unit" of an input for the messages 204 and 217.
std::string ValueWithUnits(int32_t Kind, Extended X) {
  return FormatNumber(X, Settings.MessageNumberFormat) + " " + UnitTextOfQuantity(Kind);
}

// The unit system and the conversion flag in force, as one number.
Extended UnitsStamp() {
  const TUnitSystem& u = Settings.UnitSystem;
  return Settings.PropertyUnitConversion + 2 * u.Basis + 4 * u.System + 8 * u.TempScale + 16 * u.PressureUnit +
         128 * u.EnergyUnit;
}

const char* KindLetter(int32_t Kind) {
  static const char* const letters[8] = {"", "T", "P", "h", "u", "s", "v", "x"};
  return Kind >= 1 && Kind <= 7 ? letters[Kind] : "";
}

}  // namespace

void RegisterSteamFluids() {
  RegisterFluidType(SteamFluidIndex, &MakeSteam);
  RegisterFluidType(WaterFluidIndex, &MakeSteam);
  RegisterFluidType(SteamNBSFluidIndex, &MakeSteam);
  RegisterFluidType(R718FluidIndex, &MakeSteam);
  RegisterFluidType(IceFluidIndex, &MakeIce);
}

TSteamNBS::TSteamNBS() { IceMode = 0; }
TSteamNBS::~TSteamNBS() = default;

// ---- The state solver -------------------------------------------------------------


void TSteamNBS::SolveState(uint8_t CheckOnly, uint8_t IceMode, int32_t Count, int32_t Wanted,
                           int32_t Kind1, int32_t Kind2, Extended Value1, Extended Value2) {
  auto& last = Workspace.SteamLastState;
  const int32_t pending = Run.ErrorCode;
  Run.ErrorCode = 0;
  if (Count != 2) {
    Run.ErrorCode = Kind1 == 0 ? msgBadPropertyIndicator : msgTwoIndependentVariables;
    Run.PendingHelpContext = 129;
    return;
  }
  // Only T, P, h, u, s, v and x describe a state of water.
  if (Kind1 < 1 || Kind1 > 7 || Kind2 < 1 || Kind2 > 7) {
    Run.ErrorCode = msgBadPropertyIndicator;
    Run.PendingHelpContext = 129;
    return;
  }
  if (Kind1 == Kind2) {
    Run.ErrorCode = msgIdenticalIndependents;
    return;
  }
  if (Wanted == Kind1 || Wanted == Kind2) {
    Run.ErrorCode = msgDependentIsIndependent;
    Run.PendingHelpContext = 129;
    return;
  }
  if (CheckOnly) return;

  int32_t ka = Kind1, kb = Kind2;
  Extended va = Value1, vb = Value2;
  if (ka > kb) {
    std::swap(ka, kb);
    std::swap(va, vb);
  }

  // A state asked for again is answered from the last one, except a
  // temperature and pressure that last gave a saturated state. The units the
  // values were given in are part of the key: a slot that calls another with
  // the conversion switched off gives the same numbers another meaning.
  // The ice marker is compared, never converted: after the workspace reset
  // it holds the blank value, whose conversion to an integer would raise the
  // invalid-operation flag that the evaluator reports as the call's error.
  // The pair's kinds are part of the key too: a state solved from another
  // pair that shares the two values (the T and x of a saturation temperature
  // found from P) holds that pair's answer, a solver's tolerance away from
  // this pair's own, and the answer would depend on the call before.
  const Extended units = UnitsStamp();
  const Extended pairKey = ka * 10 + kb;
  if (last[SteamStateValid] < 0 && std::fabs(last[SteamStateIceMode] - IceMode) < 0.5L &&
      last[SteamStateUnits] == units && last[SteamStatePair] == pairKey &&
      std::fabs(va - last[ka]) < 1E-9L && std::fabs(vb - last[kb]) < 1E-9L &&
      !(ka == 1 && kb == 2 && std::fabs(last[7]) <= 1)) {
    Extended T = last[1];
    ConvertInputToSI(qcTemperature, T);
    if (!CheckOnly) IceRangeWarning(T);
    Run.ErrorCode = pending;
    return;
  }

  Extended a = va, b = vb;
  ConvertInputToSI(ka, a);
  ConvertInputToSI(kb, b);
  // The pair is ordered: a temperature is always the first.
  if (ka == qcTemperature && AtOrBelowAbsoluteZero(a)) {
    last.fill(FailedOutput);
    return;
  }
  if (MolarBasis()) {
    if (ka >= 3 && ka <= 6) a /= SteamMolarMass;
    if (kb >= 3 && kb <= 6) b /= SteamMolarMass;
  }

  // Water has no range of validity for a single-phase state: a state far
  // beyond the formulation's range is computed and returned as any other
  // (only a search that does not converge, or a value that is not a
  // number, is a failure, and each reports its own error).
  TSteamState st;
  SteamSolvePair(ka, kb, a, b, IceMode, st);

  // A state with a value that is not a finite number (inputs far outside
  // any physical state) is a state that was not found.
  if (Run.ErrorCode <= 0) {
    const Extended all[7] = {st.T, st.P, st.h, st.u, st.s, st.v, st.x};
    for (Extended v : all)
      if (!std::isfinite(v)) Run.ErrorCode = msgPropertyNoConvergence;
  }
  if (Run.ErrorCode == msgPropertyNoConvergence && SteamPairReportsInputs(ka, kb)) {
    Run.ErrorCode = msgPropertyNoConvergenceInputs;
    SetMessageParam(1, KindLetter(ka));
    SetMessageParam(2, ValueWithUnits(ka, va));
    SetMessageParam(3, KindLetter(kb));
    SetMessageParam(4, ValueWithUnits(kb, vb));
  }
  if (Run.ErrorCode > 0) {
    last.fill(FailedOutput);
    return;
  }
  if (!CheckOnly) IceRangeWarning(st.T);
  Extended out[7] = {st.T, st.P, st.h, st.u, st.s, st.v, st.x};
  for (int k = 0; k < 6; ++k) {
    ConvertOutputFromSI(k + 1, out[k]);
    if (MolarBasis() && k >= 2) out[k] *= SteamMolarMass;
  }
  for (int k = 0; k < 7; ++k) last[k + 1] = out[k];
  last[SteamStateValid] = -1;
  last[SteamStateIceMode] = IceMode;
  last[SteamStateUnits] = units;
  last[SteamStatePair] = pairKey;
}

void TSteamNBS::SolveArgs(Extended* Args, int32_t Wanted, uint8_t CheckOnly) {
  SolveState(CheckOnly, IceMode, ArgCount, Wanted, ArgKind[1], ArgKind[2], Args[0], Args[1]);
}

void TSteamNBS::SolveForDerived(Extended* Args, uint8_t CheckOnly) {
  const int32_t wanted = (ArgKind[1] == qcIntEnergy || ArgKind[2] == qcIntEnergy) ? qcEnthalpy : qcIntEnergy;
  SolveArgs(Args, wanted, CheckOnly);
}

// ---- Constants of the substance ---------------------------------------------------------

Extended TSteamNBS::isIdealGas() { return 0; }
Extended TSteamNBS::MolarMass() { return SteamMolarMass; }
Extended TSteamNBS::T_crit() { return ConvertedConstant(qcTemperature, SteamTCrit); }
Extended TSteamNBS::P_crit() { return ConvertedConstant(qcPressure, SteamPCrit); }
Extended TSteamNBS::v_crit() {
  Extended v = ConvertedConstant(qcVolume, SteamVCrit);
  return MolarBasis() ? v * SteamMolarMass : v;
}
Extended TSteamNBS::Dipole() { return 1.8L; }
Extended TSteamNBS::AcentricFactor() { return 0.34429L; }
Extended TSteamNBS::T_triple() { return ConvertedConstant(qcTemperature, SteamTTriple); }
Extended TSteamNBS::Enthalpy_fusion() {
  const Extended h = ConvertedConstant(qcEnthalpy, 6010.0L);  // kJ/kmol
  return MolarBasis() ? h : h / SteamMolarMass;
}
Extended TSteamNBS::ek_LJ() { return Settings.UnitSystem.System == 1 ? 1456.38L : 809.1L; }
Extended TSteamNBS::sigma_LJ() {
  return Settings.UnitSystem.System == 1 ? 8.6646981627296583E-10L : 2.641E-10L;
}

// ---- State properties --------------------------------------------------------------------

// The property of kind Wanted (1..7) of the call's state: its entry of the
// last state, which is indexed by the quantity code.
Extended TSteamNBS::StateProperty(Extended* Args, int32_t Wanted) {
  SolveArgs(Args, Wanted, ProbeOnly);
  return Run.ErrorCode > 0 ? FailedOutput : Workspace.SteamLastState[Wanted];
}

Extended TSteamNBS::Temperature(Extended* Args) { return StateProperty(Args, qcTemperature); }
Extended TSteamNBS::Pressure(Extended* Args) { return StateProperty(Args, qcPressure); }
Extended TSteamNBS::Enthalpy(Extended* Args) { return StateProperty(Args, qcEnthalpy); }
Extended TSteamNBS::IntEnergy(Extended* Args) { return StateProperty(Args, qcIntEnergy); }
Extended TSteamNBS::Entropy(Extended* Args) { return StateProperty(Args, qcEntropy); }
Extended TSteamNBS::Volume(Extended* Args) { return StateProperty(Args, qcVolume); }
Extended TSteamNBS::Quality(Extended* Args) { return StateProperty(Args, qcQuality); }

// The saturation temperature of one pressure, the saturation pressure of one
// temperature: the state at quality 0.5.
// Slot Name takes one argument, of kind Given (named Word in the message),
// and answers the property of kind Wanted of the saturated state.
Extended TSteamNBS::SaturationProperty(Extended* Args, const char* Name, const char* Word, int32_t Given,
                                       int32_t Wanted) {
  if (ArgCount != 1 || ArgKind[1] != Given) {
    SetMessageParam(1, Name);
    SetMessageParam(2, Word);
    Run.ErrorCode = msgOnlyParameterAccepted;
    return FailedOutput;
  }
  SolveState(ProbeOnly, IceMode, 2, Wanted, Given, qcQuality, Args[0], 0.5L);
  return Run.ErrorCode > 0 ? FailedOutput : Workspace.SteamLastState[Wanted];
}

Extended TSteamNBS::T_sat(Extended* Args) {
  return SaturationProperty(Args, "T_sat", "pressure", qcPressure, qcTemperature);
}
Extended TSteamNBS::P_sat(Extended* Args) {
  return SaturationProperty(Args, "P_sat", "temperature", qcTemperature, qcPressure);
}

}  // namespace kov
