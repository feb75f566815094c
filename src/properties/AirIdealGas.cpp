#include "properties/AirIdealGas.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedMath.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "properties/IdealGasData.h"

namespace kov {

namespace {

// The ideal-gas heat capacity of air below 2000 K, cp0/R, of Lemmon,
// Jacobsen, Penoncello and Friend (2000); N[1..11].
constexpr Extended N[12] = {0,
                            3.490888032L,
                            2.395525583E-6L,
                            7.172111248E-9L,
                            -3.115413101E-13L,
                            0.223806688L,
                            0.791309509L,
                            0.212236768L,
                            0.197938904L,
                            3364.011L,
                            2242.45L,
                            11580.4L};

Extended AirCp0OverR(Extended T) {
  const Extended g6 = N[9] / T, g7 = N[10] / T, g8 = N[11] / T;
  const Extended e6 = std::exp(g6), e7 = std::exp(g7), e8 = std::exp(-g8);
  const Extended d8 = (2.0L / 3.0L) * e8 + 1;
  return N[1] + N[2] * T + N[3] * T * T + N[4] * T * T * T + N[5] * std::pow(T, -1.5L) +
         N[6] * g6 * g6 * e6 / ((e6 - 1) * (e6 - 1)) + N[7] * g7 * g7 * e7 / ((e7 - 1) * (e7 - 1)) +
         (2.0L / 3.0L) * N[8] * g8 * g8 * e8 / (d8 * d8);
}

// The integral of cp0/R over T (kelvin), and of cp0/(R T).
Extended AirA(Extended T) {
  return N[1] * T + N[2] * T * T / 2 + N[3] * T * T * T / 3 + N[4] * T * T * T * T / 4 -
         2 * N[5] / std::sqrt(T) + N[6] * N[9] / (std::exp(N[9] / T) - 1) +
         N[7] * N[10] / (std::exp(N[10] / T) - 1) - N[8] * N[11] / ((2.0L / 3.0L) * std::exp(-N[11] / T) + 1);
}

Extended AirB(Extended T) {
  const Extended g6 = N[9] / T, g7 = N[10] / T, g8 = N[11] / T;
  const Extended e6 = std::exp(g6), e7 = std::exp(g7), e8 = std::exp(-g8);
  return N[1] * std::log(T) + N[2] * T + N[3] * T * T / 2 + N[4] * T * T * T / 3 -
         (2.0L / 3.0L) * N[5] * std::pow(T, -1.5L) + N[6] * (g6 * e6 / (e6 - 1) - std::log(e6 - 1)) +
         N[7] * (g7 * e7 / (e7 - 1) - std::log(e7 - 1)) +
         N[8] * (std::log(2 * e8 + 3) + 2 * g8 * e8 / (2 * e8 + 3));
}

// Air above the switch temperatures, kJ/kg and kJ/kg-K.
Extended AirH2(Extended T) {
  return 3.4807E-5L * T * T - 0.13861L * T + 300.72L * std::sqrt(T) - 6447.8L * std::log(T) -
         236360.0L / std::sqrt(T) + 853030.0L / T - 1.8101E7L / (2 * T * T);
}

Extended AirS2(Extended T) {
  return 6.9614E-5L * T - 0.13861L * std::log(T) - 300.72L / std::sqrt(T) + 6447.8L / T -
         118180.0L / (1.5L * T * std::sqrt(T)) + 853030.0L / (2 * T * T) - 1.8101E7L / (3 * T * T * T);
}

constexpr Extended RUniversal = 8.31434L;

// Property calls made by a slot of the same object work in internal units:
// the unit conversion is off for their duration.
class TInternalUnits {
 public:
  TInternalUnits() : saved_(Settings.PropertyUnitConversion) { Settings.PropertyUnitConversion = 0; }
  ~TInternalUnits() { Settings.PropertyUnitConversion = saved_; }

 private:
  uint8_t saved_;
};

// As TInternalUnits, but with the conversion on (the constant properties
// convert whatever the caller set).
class TUserUnits {
 public:
  TUserUnits() : saved_(Settings.PropertyUnitConversion) { Settings.PropertyUnitConversion = 1; }
  ~TUserUnits() { Settings.PropertyUnitConversion = saved_; }

 private:
  uint8_t saved_;
};

bool Computing(const TFluid& F) { return F.ProbeOnly == 0 && Run.ErrorCode <= 0; }

bool Converting() { return Settings.PropertyUnitConversion == 1; }
bool English() { return Converting() && Settings.UnitSystem.System == 1; }

// Which inversion SecantSolve runs.
enum TInversion { invH, invU, invSP, invSV };

}  // namespace

// The arguments of a call, in internal units, sorted by kind.
struct TAirIdealGas::TArgs {
  int Count = 0;
  int32_t Kind[3] = {0, 0, 0};
  Extended V[3] = {0, 0, 0};
};

// ---- Construction ----------------------------------------------------------

TAirIdealGas::TAirIdealGas(TNoConstants) : ObjectBasis(Settings.UnitSystem.Basis) { HFusion = -999; }

TAirIdealGas::TAirIdealGas() : ObjectBasis(Settings.UnitSystem.Basis) {
  SpeciesId = AirSpeciesId;
  Coeffs = IdealGasCoeffsGet(AirSpeciesId);
  TMin = 273.15L;
  TMax = 3000;
  RGas = RUniversal;
  T0 = 300;
  P0 = 101.325L;
  MW = 28.9669L;
  HRef = 8702.525767L;
  SRef = 165.157677L;
  CpApprox = 29;
  SetReferenceState();
  DipoleMoment = 0;
  HFusion = -999;
  EpsOverK = 78.6L;
  SigmaLJ = 3.711L;
}

TAirIdealGas::~TAirIdealGas() = default;

void TAirIdealGas::SetReferenceState() {
  ObjectBasis = Settings.UnitSystem.Basis;
  if (!MolarBasis()) {
    RGas /= MW;
    CpApprox /= MW;
    HRef /= MW;
    SRef /= MW;
  }
  // The offsets come from the object's own functions at T0 (the entropy at
  // (T0, P0) is IdealEntropy(T0)). An error pending from before (a user file
  // that failed to read) must not turn them into the -99 of a failed step.
  const uint8_t savedConversion = Settings.PropertyUnitConversion;
  Settings.PropertyUnitConversion = 0;
  ProbeOnly = 0;
  const int32_t savedError = Run.ErrorCode;
  Run.ErrorCode = 0;
  HOffset = 0;
  HOffset = HRef - IdealEnthalpy(T0);
  SOffset = 0;
  SOffset = SRef - IdealEntropy(T0);
  if (!std::isfinite(HOffset)) HOffset = 0;
  if (!std::isfinite(SOffset)) SOffset = 0;
  if (Run.ErrorCode <= 0) Run.ErrorCode = savedError;
  // The compiler probes only some property calls (and sets and clears the
  // flag around each probe itself): an object must be ready for values.
  ProbeOnly = 0;
  Settings.PropertyUnitConversion = savedConversion;
}

// ---- Helpers -----------------------------------------------------------------

bool TAirIdealGas::MolarBasis() const { return ObjectBasis == 1; }

Extended TAirIdealGas::SpecificR() const { return MolarBasis() ? RGas / MW : RGas; }

void TAirIdealGas::Fail(int Message, const char* Param) {
  if (Run.ErrorCode > 0) return;
  if (Param) SetMessageParam(1, Param);
  Run.ErrorCode = Message;
}

bool TAirIdealGas::TemperatureOnly(const char* What, int32_t Help) {
  if (ArgCount == 1 && ArgKind[1] == qcTemperature) return true;
  if (Run.ErrorCode <= 0) {
    SetMessageParam(1, What);
    Run.ErrorCode = msgTemperatureOnlyArgument;
    Run.PendingHelpContext = Help;
  }
  return false;
}

void TAirIdealGas::RangeWarning(const std::string& Name, const std::string& RangeText) {
  if (ProbeOnly != 0 || Run.ErrorCode > 0) return;
  AddWarning(Name + RawMessageText(msgCorrelationRangeWarning) + RangeText, false);
}

Extended TAirIdealGas::CpByDifference(Extended T, Extended Step) {
  return (IdealEnthalpy(T + Step) - IdealEnthalpy(T - Step)) / (2 * Step);
}

void TAirIdealGas::ReadArgs(const Extended* Args, TArgs& A) {
  A.Count = ArgCount < 0 ? 0 : (ArgCount > 3 ? 3 : ArgCount);
  for (int k = 0; k < A.Count; ++k) {
    A.Kind[k] = ArgKind[k + 1];
    A.V[k] = Args ? Args[k] : 0;
    ConvertInputToSI(A.Kind[k], A.V[k]);
  }
}

// ---- Air's own functions -----------------------------------------------------

Extended TAirIdealGas::IdealEnthalpy(Extended T) {
  const Extended Rs = SpecificR();
  Extended h;
  if (T < 10) {
    h = 0.001L * std::fabs(T);
  } else {
    if (T <= 2000)
      h = Rs * (AirA(T) - AirA(2000)) + AirH2(2000);
    else
      h = AirH2(T);
    if (Run.ErrorCode > 0) return -99;
  }
  if (MolarBasis()) h *= MW;
  if (T < 100 || T > 3500) RangeWarning("Air", "100<T<3500 K");
  return h + HOffset;
}

Extended TAirIdealGas::IdealEntropy(Extended T) {
  const Extended Rs = SpecificR();
  Extended s;
  if (T < 10)
    s = 0.001L * std::fabs(T);
  else if (T <= 300)
    s = Rs * (AirB(T) - AirB(300)) + AirS2(300);
  else
    s = AirS2(T);
  if (MolarBasis()) s *= MW;
  if (T < 100 || T > 3500) RangeWarning("Air", "100<T<3500");
  return s + SOffset;
}

// ---- Inversions ----------------------------------------------------------------

Extended TAirIdealGas::EntropyTP(Extended T, Extended P) {
  return IdealEntropy(T) - RGas * LnChecked(P / P0);
}

Extended TAirIdealGas::SecantSolve(int Kind, Extended Target, Extended Other, Extended T1) {
  auto residual = [&](Extended T) -> Extended {
    switch (Kind) {
      case invH: return Target - IdealEnthalpy(T);
      case invU: return Target - (IdealEnthalpy(T) - RGas * T);
      case invSP: return Target - EntropyTP(T, Other);
      default: return Target - (IdealEntropy(T) - RGas * LnChecked(RGas * T / (Other * P0)));
    }
  };
  if (!std::isfinite(T1) || T1 <= 0) T1 = T0;
  // The start lies within the correlation's range: the estimate from a
  // constant heat capacity can fall far beyond it (methane's entropy at
  // 2000 K gives an estimate above 5000 K), where the extrapolated
  // polynomial bends back and has a second, false root (near 20000 K).
  if (TMin > 0 && TMax > TMin) T1 = std::clamp(T1, TMin, TMax);
  Extended X = T1, F = 0;
  // The trial temperatures of the search warn of nothing (they may stray
  // outside the correlation's range on the way); the temperature found does,
  // below.
  const uint8_t savedProbe = ProbeOnly;
  ProbeOnly = 1;
  Extended XPrev = 1.01L * T1;
  Extended FPrev = residual(XPrev);
  Extended XPos = 0, FPos = 0, XNeg = 0, FNeg = 0;
  bool bisecting = false;
  bool converged = false;
  for (int iter = 1;; ++iter) {
    F = residual(X);
    if (Run.ErrorCode > 0) break;
    if (Kind != invH && std::fabs(F) < 1E-10L) {
      converged = true;
      break;
    }
    const Extended xOld = X;
    SecantStep(iter, X, F, XPrev, FPrev, XPos, FPos, XNeg, FNeg, bisecting);
    if (Run.ErrorCode > 0) break;
    // The correlations hold for positive temperatures only: a step that
    // leaves them goes halfway towards zero instead.
    if (!std::isfinite(X) || X <= 0) X = xOld > 0 ? xOld / 2 : T0;
    if (Kind == invH && std::fabs(X - xOld) < 1E-7L) {
      converged = true;
      break;
    }
    if (iter > 25) break;
  }
  ProbeOnly = savedProbe;
  if (Run.ErrorCode > 0) return X;
  // A search that ran out of steps is accepted when it is close; one that
  // is not (a target the gas cannot reach, such as an enthalpy below that
  // of 0 K) is an error, not a temperature.
  const Extended last = residual(X);
  if (!converged && !(std::fabs(last) <= 1E-6L * (1 + std::fabs(Target))))
    Fail(msgPropertyNotConverged, "The Temperature");
  return X;
}

Extended TAirIdealGas::TFromH(Extended h) {
  return SecantSolve(invH, h, 0, T0 + (h - HRef) / CpApprox);
}

Extended TAirIdealGas::TFromU(Extended u) {
  return SecantSolve(invU, u, 0, T0 + (u - (HRef - RGas * T0)) / (CpApprox - RGas));
}

Extended TAirIdealGas::TFromSP(Extended s, Extended P) {
  Extended T1 = T0 * std::exp((RGas * LnChecked(P / P0) + s - SRef) / CpApprox);
  if (Run.ErrorCode > 0) return T0;
  if (T1 < 10) T1 = 100;
  if (T1 > 5000) T1 = 10000;
  return SecantSolve(invSP, s, P, T1);
}

Extended TAirIdealGas::TFromSV(Extended s, Extended v) {
  const Extended T1 = T0 * std::exp((s - SRef - RGas * LnChecked(v / (RGas * T0 / P0))) / (CpApprox - RGas));
  if (Run.ErrorCode > 0) return T0;
  return SecantSolve(invSV, s, v, T1);
}

// ---- State operations ---------------------------------------------------------

// Presence and values of the quantities a state operation stores.
struct TAirIdealGas::TPresent {
  bool T = false, P = false, s = false, v = false;
  Extended TV = 0, PV = 0, sV = 0, vV = 0;
  int Count() const { return (T ? 1 : 0) + (P ? 1 : 0) + (s ? 1 : 0) + (v ? 1 : 0); }
};

namespace {

const char* QuantityWord(int32_t Kind) {
  switch (Kind) {
    case qcPressure: return "pressure";
    case qcEntropy: return "entropy";
    default: return "volume";
  }
}

}  // namespace

// Temperature, Enthalpy and IntEnergy take one of temperature, enthalpy and
// internal energy, or two of pressure, entropy and volume; Own is the slot's
// own quantity, an incorrect argument; FromOne says what a lone pressure,
// entropy or volume gets. Finds the state's temperature (K); false when the
// slot returns its fallback.
bool TAirIdealGas::EnergySlotT(const TArgs& a, int32_t Own, const TFromOneMessages& FromOne, Extended& T) {
  TPresent p;
  if (a.Count == 1) {
    const int32_t kind = a.Kind[0];
    switch (kind) {
      case qcTemperature:
      case qcEnthalpy:
      case qcIntEnergy:
        if (kind == Own) Fail(msgIncorrectIndependentVariable);
        break;
      case qcPressure:
      case qcEntropy:
      case qcVolume: {
        const int32_t message = FromOne.Message[kind == qcPressure ? 0 : (kind == qcEntropy ? 1 : 2)];
        Fail(message, FromOne.Named ? QuantityWord(kind) : nullptr);
        break;
      }
      case qcQuality: Fail(msgQualityNotForIdealGas); break;
      default: Fail(msgIncorrectIndependentVariable); break;
    }
  } else if (a.Count == 2) {
    for (int k = 0; k < 2; ++k) {
      if (a.Kind[k] == Own) {
        Fail(msgIncorrectIndependentVariable);
        continue;
      }
      switch (a.Kind[k]) {
        case qcPressure: p.P = true, p.PV = a.V[k]; break;
        case qcEntropy: p.s = true, p.sV = a.V[k]; break;
        case qcVolume: p.v = true, p.vV = a.V[k]; break;
        case qcTemperature:
        case qcEnthalpy:
        case qcIntEnergy: Fail(msgTooManyIdealGasVariables); break;
        case qcQuality: Fail(msgQualityNotForIdealGas); break;
        default: Fail(msgIncorrectIndependentVariable); break;
      }
    }
    if (p.Count() != 2) Fail(msgInsufficientStateInformation);
  } else if (a.Count != 1) {
    // Three arguments cannot name one state of an ideal gas.
    Fail(msgTooManyIdealGasVariables);
  }
  if (!Computing(*this)) return false;
  if (a.Count == 1) {
    switch (a.Kind[0]) {
      case qcEnthalpy: T = TFromH(a.V[0]); break;
      case qcIntEnergy: T = TFromU(a.V[0]); break;
      default:
        T = a.V[0];
        AtOrBelowAbsoluteZero(T);
        break;
    }
  } else if (p.P && p.v) {
    T = p.PV * p.vV / RGas;
  } else if (p.s && p.v) {
    T = TFromSV(p.sV, p.vV);
  } else {
    T = TFromSP(p.sV, p.PV);
  }
  return Run.ErrorCode <= 0;
}

// The result X (internal units) of a state slot in the user's units of
// quantity Code; Fallback after an error or when X is not a number.
Extended TAirIdealGas::StateResult(Extended X, int32_t Code, Extended Fallback) {
  if (Run.ErrorCode > 0) return Fallback;
  if (!std::isfinite(X)) {
    Fail(msgDivisionByZero);  // a state at T = 0, v = 0 or the like
    return Fallback;
  }
  ConvertOutputFromSI(Code, X);
  return X;
}

// Pressure and Volume take two arguments; false (with the message) when
// the call has not.
bool TAirIdealGas::TwoArguments(const TArgs& a) {
  if (a.Count == 2) return true;
  if (Run.ErrorCode <= 0) {
    Run.ErrorCode = msgTwoIndependentVariables;
    Run.PendingHelpContext = 129;
  }
  return false;
}

// Pressure, Entropy and Volume take a temperature (or an enthalpy or internal
// energy, which fix it) or two others, none of them Own, the slot's own
// quantity. Stores them in p, the temperature they fix in p.TV (K); false
// when the slot returns its fallback.
bool TAirIdealGas::ReadStatePair(const TArgs& a, int32_t Own, TPresent& p) {
  int32_t tFrom = qcTemperature;
  for (int k = 0; k < 2; ++k) {
    if (a.Kind[k] == Own) {
      Fail(msgIncorrectIndependentVariable);
      continue;
    }
    switch (a.Kind[k]) {
      case qcTemperature:
      case qcEnthalpy:
      case qcIntEnergy: p.T = true, p.TV = a.V[k], tFrom = a.Kind[k]; break;
      case qcPressure: p.P = true, p.PV = a.V[k]; break;
      case qcEntropy: p.s = true, p.sV = a.V[k]; break;
      case qcVolume: p.v = true, p.vV = a.V[k]; break;
      case qcQuality: Fail(msgQualityNotForIdealGas); break;
      default: Fail(msgIncorrectIndependentVariable); break;
    }
  }
  // The compiler probes every call with the kinds it will use, so a call
  // that is evaluated has a complete pair; checked again all the same.
  if (p.Count() != 2) Fail(msgInsufficientStateInformation);
  if (!Computing(*this)) return false;
  if (p.T && tFrom == qcTemperature && AtOrBelowAbsoluteZero(p.TV)) return false;
  if (p.T && tFrom == qcEnthalpy) p.TV = TFromH(p.TV);
  if (p.T && tFrom == qcIntEnergy) p.TV = TFromU(p.TV);
  return true;
}

Extended TAirIdealGas::Temperature(Extended* Args) {
  const Extended fallback = T0;
  static constexpr TFromOneMessages fromOne = {
      {msgIdealGasTemperatureFromOne, msgIdealGasTemperatureFromOne, msgIdealGasTemperatureFromOne}, true};
  TArgs a;
  ReadArgs(Args, a);
  Extended T;
  if (!EnergySlotT(a, qcTemperature, fromOne, T)) return fallback;
  if (!std::isfinite(T)) {
    Fail(msgPropertyNotConverged, "The Temperature");
    return fallback;
  }
  ConvertOutputFromSI(qcTemperature, T);
  return T;
}

Extended TAirIdealGas::Pressure(Extended* Args) {
  const Extended fallback = 100;
  TArgs a;
  ReadArgs(Args, a);
  if (!TwoArguments(a)) return fallback;
  TPresent p;
  if (!ReadStatePair(a, qcPressure, p)) return fallback;
  const Extended T = p.TV;
  Extended P;
  if (p.T && p.s)
    P = P0 * std::exp((IdealEntropy(T) - p.sV) / RGas);
  else if (p.T && p.v)
    P = RGas * T / p.vV;
  else
    P = RGas * TFromSV(p.sV, p.vV) / p.vV;
  return StateResult(P, qcPressure, fallback);
}

Extended TAirIdealGas::Enthalpy(Extended* Args) {
  const Extended fallback = HRef;
  static constexpr TFromOneMessages fromOne = {
      {msgIdealGasEnthalpyFromPressure, msgEnthalpyFromEntropyOnly, msgEnthalpyFromVolumeOnly}, false};
  TArgs a;
  ReadArgs(Args, a);
  Extended T;
  if (!EnergySlotT(a, qcEnthalpy, fromOne, T)) return fallback;
  Extended h = IdealEnthalpy(T);
  return StateResult(h, qcEnthalpy, fallback);
}

Extended TAirIdealGas::IntEnergy(Extended* Args) {
  const Extended fallback = 100;
  static constexpr TFromOneMessages fromOne = {
      {msgIntEnergyFromOneOnly, msgIntEnergyFromOneOnly, msgIntEnergyFromOneOnly}, true};
  TArgs a;
  ReadArgs(Args, a);
  Extended T;
  if (!EnergySlotT(a, qcIntEnergy, fromOne, T)) return fallback;
  Extended u = IdealEnthalpy(T) - RGas * T;
  return StateResult(u, qcIntEnergy, fallback);
}

Extended TAirIdealGas::Entropy(Extended* Args) {
  const Extended fallback = SRef;
  TArgs a;
  ReadArgs(Args, a);
  if (a.Count == 1) {
    Fail(msgInsufficientStateInformation);
    return fallback;
  }
  if (a.Count != 2) {
    Fail(msgTooManyIdealGasVariables);
    return fallback;
  }
  TPresent p;
  if (!ReadStatePair(a, qcEntropy, p)) return fallback;
  Extended T = p.TV, P = p.PV;
  if (p.T && p.v) P = RGas * T / p.vV;
  if (p.P && p.v) T = p.PV * p.vV / RGas;
  if (Run.ErrorCode > 0) return fallback;
  Extended s = IdealEntropy(T) - RGas * LnChecked(P / P0);
  return StateResult(s, qcEntropy, fallback);
}

Extended TAirIdealGas::Volume(Extended* Args) {
  const Extended fallback = 1;
  TArgs a;
  ReadArgs(Args, a);
  if (!TwoArguments(a)) return fallback;
  TPresent p;
  if (!ReadStatePair(a, qcVolume, p)) return fallback;
  Extended T = p.TV, P = p.PV;
  if (p.T && p.s) P = P0 * std::exp((IdealEntropy(T) - p.sV) / RGas);
  if (p.P && p.s) T = TFromSP(p.sV, p.PV);
  return StateResult(RGas * T / P, qcVolume, fallback);
}

Extended TAirIdealGas::Quality(Extended*) {
  Fail(msgQualityNotForIdealGas);
  return 1;
}

// ---- Specific heats ------------------------------------------------------------

bool TAirIdealGas::SpecHeatT(Extended* Args, Extended& T) {
  if (!TemperatureOnly("ideal gas SpecHeat", 139)) return false;
  if (!Computing(*this)) return false;
  T = Args ? Args[0] : 0;
  ConvertInputToSI(qcTemperature, T);
  return !AtOrBelowAbsoluteZero(T);
}

Extended TAirIdealGas::SpecHeatResult(Extended cp, Extended Fallback) {
  if (Run.ErrorCode > 0) return Fallback;
  if (!std::isfinite(cp)) {
    Fail(msgDivisionByZero);
    return FailedOutput;
  }
  // The converter follows the energy unit (J/kg-K with J).
  ConvertOutputFromSI(qcSpecHeat, cp);
  return cp;
}

Extended TAirIdealGas::SpecHeat(Extended* Args) {
  Extended T;
  if (!SpecHeatT(Args, T)) return 1;
  Extended cp = T < 2002 ? RGas * AirCp0OverR(T) : CpByDifference(T, 0.1L);
  if (T < 100 || T > 3500) RangeWarning("Air", "100<T<3500 K");
  return SpecHeatResult(cp, 1);
}

Extended TAirIdealGas::Cv(Extended* Args) {
  if (!TemperatureOnly("Cv (ideal gas)", 365)) return FailedOutput;
  if (!Computing(*this)) return FailedOutput;
  const Extended cp = SpecHeat(Args);
  if (Run.ErrorCode > 0) return FailedOutput;
  Extended R = MolarBasis() ? RUniversal : RUniversal / MW;
  ConvertOutputFromSI(qcSpecHeat, R);
  return cp - R;
}

// ---- Transport properties -------------------------------------------------------

namespace {

std::string Auto3(Extended X) { return FormatAutomaticDigits(X, 3); }

// Message 137 for T outside [Lo, Hi] of property What of species Name.
void TransportRangeWarning(const TFluid& F, Extended T, Extended Lo, Extended Hi, const char* What,
                           const std::string& Name) {
  if (F.ProbeOnly != 0 || Run.ErrorCode > 0) return;
  if (T >= Lo && T <= Hi) return;
  Run.PendingHelpContext = F.HelpContext;
  // The text is composed here so that the parameters of a later message are
  // not disturbed.
  std::string text = RawMessageText(msgTemperatureOutOfRange);
  const std::string params[4] = {"", Auto3(Lo) + " < T [K] < " + Auto3(Hi), Auto3(T) + " K",
                                 std::string(" for ") + What + " of " + Name};
  for (int n = 1; n <= 3; ++n) {
    const std::string mark = "%%" + std::to_string(n);
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + params[n].size()))
      text.replace(at, mark.size(), params[n]);
  }
  Run.ErrorText = text;
  AddWarning(text, false);
}

}  // namespace

// The call's temperature (K) for a transport slot (What and Help: for the
// message when the call names more than a temperature); false when the slot
// returns Fallback.
bool TAirIdealGas::TransportT(Extended* Args, const char* What, int32_t Help, Extended& T, Extended& Fallback) {
  Fallback = 1;
  if (!TemperatureOnly(What, Help)) return false;
  if (!Computing(*this)) return false;
  T = Args ? Args[0] : 0;
  ConvertInputToSI(qcTemperature, T);
  if (AtOrBelowAbsoluteZero(T)) {
    Fallback = FailedOutput;
    return false;
  }
  if (!Coeffs) {
    ReportIdealGasDataMissing();
    Fallback = FailedOutput;
    return false;
  }
  return true;
}

// X (SI units) of the record's correlation in the user's units of quantity
// Code, with the range warning of the record's entries TLow and THigh; -999
// when the record's form is not Known or X is not a number.
Extended TAirIdealGas::TransportResult(Extended X, bool Known, Extended T, int TLow, int THigh, const char* What,
                                       int32_t Code) {
  if (!Known || !std::isfinite(X)) {
    Fail(msgDataNotAvailable, What);
    return FailedOutput;
  }
  TransportRangeWarning(*this, T, Coeffs->C[TLow], Coeffs->C[THigh], What, Coeffs->Name);
  ConvertOutputFromSI(Code, X);
  return X;
}

Extended TAirIdealGas::Viscosity(Extended* Args) {
  Extended T, fallback;
  if (!TransportT(Args, "ideal gas viscosity", 144, T, fallback)) return fallback;
  const Extended* c = Coeffs->C + igc::Visc;
  const int form = static_cast<int>(std::lround(static_cast<double>(Coeffs->C[igc::ViscForm])));
  const Extended Tc = Coeffs->C[igc::TCrit];
  Extended mu = 0;
  bool known = true;
  switch (form) {
    case 0: mu = c[0] + T * (c[1] + T * (c[2] + T * (c[3] + T * (c[4] + T * c[5])))); break;
    case 1: mu = c[0] * PowerOf(T, c[1]) / (1 + c[2] / T + c[3] / (T * T)); break;
    case 2:
      mu = 1E-6L * std::sqrt(T) / (c[0] + c[1] / T + c[2] / (T * T) + c[3] / (T * T * T) + c[4] / (T * T * T * T));
      break;
    case 3:
      if (Tc < 0.001L) {
        known = false;
        break;
      }
      {
        const Extended t = T / Tc;
        mu = c[0] * std::pow(t, -1.5L) + c[1] / t + c[2] / std::sqrt(t) + c[3] + c[4] * std::sqrt(t) + c[5] * t;
      }
      break;
    case 4: {
      static constexpr Extended a[5] = {0.235156L, -0.491266L, 0.05211155L, 0.05347906L, -0.01537102L};
      const Extended x = std::log(T / 251.196L);
      const Extended lnG = a[0] + x * (a[1] + x * (a[2] + x * (a[3] + x * a[4])));
      mu = 1E-6L * 1.00697L * std::sqrt(T) / std::exp(lnG);
      break;
    }
    case 5: {
      const Extended w = SqrtChecked(T);
      if (Run.ErrorCode > 0) return -99;
      mu = c[0] + w * (c[1] + w * (c[2] + w * (c[3] + w * (c[4] + w * c[5]))));
      break;
    }
    default: known = false; break;
  }
  return TransportResult(mu, known, T, igc::ViscTLow, igc::ViscTHigh, "Viscosity", qcViscosity);
}

Extended TAirIdealGas::Conductivity(Extended* Args) {
  Extended T, fallback;
  if (!TransportT(Args, "ideal gas Conductivity", 130, T, fallback)) return fallback;
  const Extended* k = Coeffs->C + igc::Cond;
  const int form = static_cast<int>(std::lround(static_cast<double>(Coeffs->C[igc::CondForm])));
  const Extended Tc = Coeffs->C[igc::TCrit];
  Extended kt = 0;
  bool known = true;
  switch (form) {
    case 0: kt = k[0] + T * (k[1] + T * (k[2] + T * (k[3] + T * (k[4] + T * (k[5] + T * k[6]))))); break;
    case 1: kt = k[0] * PowerOf(T, k[1]) / (1 + k[2] / T + k[3] / (T * T)); break;
    case 3:
      if (Tc < 0.001L) {
        known = false;
        break;
      }
      {
        const Extended t = T / Tc;
        kt = k[0] / t + k[1] / std::sqrt(t) + k[2] + k[3] * std::sqrt(t) + k[4] * t + k[5] * t * std::sqrt(t) +
             k[6] * t * t;
      }
      break;
    default: known = false; break;
  }
  return TransportResult(kt, known, T, igc::CondTLow, igc::CondTHigh, "Conductivity", qcConductivity);
}

// ---- Other derived properties ----------------------------------------------------

Extended TAirIdealGas::Prandtl(Extended* Args) {
  if (!TemperatureOnly("ideal gas Prandtl", 326)) return FailedOutput;
  if (!Computing(*this)) return FailedOutput;
  Extended saved[3] = {Args[0], Args[1], Args[2]};
  const Extended mu = Viscosity(saved);
  if (Run.ErrorCode > 0) return FailedOutput;
  Extended k = Conductivity(saved);
  if (Run.ErrorCode > 0) return FailedOutput;
  Extended cp = SpecHeat(saved);
  if (Run.ErrorCode > 0) return FailedOutput;
  // cp in kJ is per 1000 J.
  const bool kiloJoules = !English() && (!Converting() || Settings.UnitSystem.EnergyUnit == 1);
  if (kiloJoules) k /= 1000;
  if (MolarBasis()) cp /= MW;
  return cp * mu / k;
}

Extended TAirIdealGas::SoundSpeed(Extended* Args) {
  if (!TemperatureOnly("ideal gas SoundSpeed", 367)) return FailedOutput;
  if (!Computing(*this)) return FailedOutput;
  Extended TK = Args[0];
  ConvertInputToSI(qcTemperature, TK);
  Extended saved[3] = {Args[0], Args[1], Args[2]};
  const Extended cp = SpecHeat(saved);
  if (Run.ErrorCode > 0) return FailedOutput;
  Extended R = MolarBasis() ? RUniversal : RUniversal / MW;
  ConvertOutputFromSI(qcEntropy, R);
  Extended c2 = 8314.34L / MW * TK * cp / (cp - R);
  if (!(c2 >= 0) || !std::isfinite(c2)) {
    Fail(msgDivisionByZero);
    return FailedOutput;
  }
  Extended c = std::sqrt(c2);
  ConvertOutputFromSI(qcVelocity, c);
  return c;
}

Extended TAirIdealGas::SurfaceTension(Extended*) {
  if (Run.ErrorCode <= 0) {
    Run.PendingHelpContext = HelpContext;
    SetMessageParam(1, "Surface tension");
    Run.ErrorCode = msgNotApplicableIdealGas;
  }
  return FailedOutput;
}

Extended TAirIdealGas::VolExpCoef(Extended* Args) {
  if (!Computing(*this)) return FailedOutput;
  // An ideal gas expands as 1/T whatever else the call names: the temperature
  // is taken from the call when it gives one.
  Extended T = 0;
  bool found = false;
  for (int k = 1; k <= ArgCount && k <= 3; ++k) {
    if (ArgKind[k] == qcTemperature) {
      T = Args[k - 1];
      found = true;
      break;
    }
  }
  if (!found) {
    Extended saved[3] = {Args[0], Args[1], Args[2]};
    T = Temperature(saved);
    if (Run.ErrorCode > 0) return FailedOutput;
  }
  Extended beta;
  if (!Converting() || Settings.UnitSystem.TempScale == 1)
    beta = 1 / T;
  else if (Settings.UnitSystem.System == 1)
    beta = 1 / (T + convert::RankineOffset);
  else
    beta = 1 / (T + convert::KelvinOffset);
  if (!std::isfinite(beta)) {
    Fail(msgDivisionByZero);
    return FailedOutput;
  }
  return beta;
}

Extended TAirIdealGas::Fugacity(Extended* Args) {
  if (ArgCount >= 1 && ArgKind[1] == qcPressure) return Args[0];
  if (ArgCount <= 1) {
    Fail(msgInsufficientStateInformation);
    return FailedOutput;
  }
  if (ArgKind[2] == qcPressure) return Args[1];
  return Pressure(Args);
}

// ---- Constant properties ---------------------------------------------------------

Extended TAirIdealGas::MolarMass() { return MW; }

namespace {

// A constant of the record, converted with Code; error 334 with What when
// it is below Least (not available).
Extended RecordConstant(TAirIdealGas& F, int Index, Extended Least, int32_t Code, const char* What,
                        bool Molar) {
  const Extended x0 = F.Coeffs ? F.Coeffs->C[Index] : -1;
  if (!(x0 >= Least)) {
    if (F.ProbeOnly == 0 && Run.ErrorCode <= 0) {
      SetMessageParam(1, What);
      Run.ErrorCode = msgPropertiesNotAvailable;
    }
    return FailedOutput;
  }
  Extended x = x0;
  if (Code > 0) {
    TUserUnits on;
    ConvertOutputFromSI(Code, x);
  }
  if (Molar) x *= F.MW;
  return x;
}

}  // namespace

Extended TAirIdealGas::T_crit() { return RecordConstant(*this, igc::TCrit, 0.001L, qcTemperature, "Critical", false); }
Extended TAirIdealGas::P_crit() { return RecordConstant(*this, igc::PCrit, 0.001L, qcPressure, "Critical", false); }
Extended TAirIdealGas::v_crit() {
  return RecordConstant(*this, igc::VCrit, 1E-9L, qcVolume, "Critical", MolarBasis());
}
Extended TAirIdealGas::AcentricFactor() { return RecordConstant(*this, igc::Acentric, 0, 0, "Critical", false); }
Extended TAirIdealGas::T_triple() {
  return RecordConstant(*this, igc::TTriple, 0.001L, qcTemperature, "Triple point", false);
}

Extended TAirIdealGas::Dipole() {
  if (DipoleMoment >= 0) return DipoleMoment;
  if (ProbeOnly == 0) Fail(msgDataNotAvailable, "Dipole");
  return 0;
}

Extended TAirIdealGas::Enthalpy_fusion() {
  if (HFusion > 0) {
    Extended h = HFusion;
    {
      TUserUnits on;
      ConvertOutputFromSI(qcEnthalpy, h);
    }
    if (!MolarBasis()) h /= MW;
    return h;
  }
  if (ProbeOnly == 0) Fail(msgDataNotAvailable, "Enthalpy_Fusion");
  return FailedOutput;
}

Extended TAirIdealGas::ek_LJ() {
  if (EpsOverK < 0) {
    if (ProbeOnly == 0) Fail(msgDataNotAvailable, "Lennard Jones potentials");
    return FailedOutput;
  }
  return Settings.UnitSystem.System == 1 ? EpsOverK * 1.8L : EpsOverK;
}

Extended TAirIdealGas::sigma_LJ() {
  if (SigmaLJ < 0) {
    if (ProbeOnly == 0) Fail(msgDataNotAvailable, "Lennard Jones potentials");
    return FailedOutput;
  }
  const Extended m = SigmaLJ * 1E-10L;
  return Settings.UnitSystem.System == 1 ? m / convert::MPerFt : m;
}

}  // namespace kov
