#include "properties/MoistAir.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "core/CheckedMath.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "properties/FluidFactory.h"
#include "properties/Psychrometrics.h"

namespace kov {

namespace {

constexpr int32_t AirFluidIndex = 1;
constexpr int32_t WaterVaporFluidIndex = 11;  // H2O as an ideal gas
constexpr int32_t MoistAirHelpContext = 262;
constexpr Extended UniversalGasSI = 8.31441L;       // kJ/kmol-K
constexpr Extended UniversalGasEnglish = 1.9858L;   // Btu/lbmol-R
constexpr Extended MoistAirMolarMassHint = 28.967L;
// The searches start at room temperature.
constexpr Extended SearchStartK = 298.0L;
// How far apart the two saturation lines of the moist-air functions may lie
// (relatively): the dew-point correlation's and the water substance's.
constexpr Extended SaturationLinesApart = 2E-3L;
// At most this many secant steps per search (plus the starting point).
constexpr int MaxSearchSteps = 25;

bool English() { return Settings.UnitSystem.System == 1; }
bool MolarBasis() { return Settings.UnitSystem.Basis == 1; }
bool SIWithJoules() { return !English() && Settings.UnitSystem.EnergyUnit == 0; }

void Fail(int Message) {
  if (Run.ErrorCode <= 0) Run.ErrorCode = Message;
}

void FailWith(int Message, const char* What) {
  if (Run.ErrorCode > 0) return;
  SetMessageParam(1, What);
  Run.ErrorCode = Message;
}

bool Failing() { return Run.ErrorCode > 0; }

// A search that ends without its root is reported with its own message,
// also when an evaluation on its way failed: that failure (the water
// relations beyond the critical point, a vapour pressure above P) concerns
// a trial value, not the caller's inputs ("the temperature or pressure is
// above the critical point" for a Temperature of moist air misled). A
// user's break stands.
void SearchFailed(int Message, const char* What) {
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  if (What) {
    FailWith(Message, What);
  } else {
    Fail(Message);
  }
}

// No NaN or infinity leaves a slot.
Extended Checked(Extended V) {
  if (std::isfinite(V)) return V;
  Fail(msgPropertyNoConvergence);
  return FailedOutput;
}

Extended UserTemperature(Extended K) { return PsychroFromSI(qcTemperature, K); }

Extended VaporPressureOf(Extended W, Extended P) { return W * P / (W + WaterAirMassRatio); }

// The humidity ratio of air of mixture enthalpy h at T, given the vapour
// enthalpy hg at T: the inverse of h = W hg + ha (mass basis) or
// h = (W / 0.62198) hg + MW ha (molar basis: hg per kmol of water, ha per kg).
Extended HumRatFromEnthalpy(Extended h, Extended ha, Extended hg, Extended MW) {
  if (MolarBasis()) return WaterAirMassRatio * (h - ha * MW) / hg;
  return (h - ha) / hg;
}

// The state of one bracketed secant search (see SecantStep).
struct TSearch {
  Extended XPrev = 0, FPrev = 0;
  Extended XPos = BlankValue, FPos = 0, XNeg = -BlankValue, FNeg = 0;
  bool Bisecting = false;
  void Step(int Iter, Extended& X, Extended& F) {
    SecantStep(Iter, X, F, XPrev, FPrev, XPos, FPos, XNeg, FNeg, Bisecting);
  }
};

// The temperature where F, a value that rises with T minus its target, is
// within Tol of zero, for a secant search that did not settle. At a fixed
// humidity ratio or relative humidity the mixture's enthalpy, volume and
// wet bulb rise with T; with a relative humidity they rise without bound
// towards the temperature where the vapour pressure reaches P, and beyond
// it the mixture does not exist (message 132): a secant from 25 C steps
// past it for warm humid air. So the root is bracketed from below instead:
// from X0, or 10, 20 ... degrees below it, to a point where F < 0, then
// steps of 5, 10, 20 ... degrees up to a point where F >= 0 or the mixture
// no longer exists (taken as above the root), then bisection. True with T.
bool RisingRoot(const std::function<Extended(Extended)>& F, Extended X0, Extended Tol, Extended& T) {
  auto cancelled = [] { return Run.ErrorCode == msgCancelledByUser; };
  Extended lo = X0, flo = 0;
  bool below = false;
  for (int k = 0; k < 40 && !below; ++k) {
    if (k > 0) lo -= 10;
    Run.ErrorCode = 0;
    flo = F(lo);
    if (cancelled()) return false;
    if (Failing()) continue;
    if (std::fabs(flo) < Tol) {
      T = lo;
      return true;
    }
    below = flo < 0;
  }
  if (!below) return false;
  Extended hi = lo, fhi = flo, step = 5;
  bool above = false;
  for (int k = 0; k < 40 && !above; ++k) {
    lo = hi;
    flo = fhi;
    hi = lo + step;
    step *= 2;
    fhi = F(hi);
    if (cancelled()) return false;
    if (!Failing() && std::fabs(fhi) < Tol) {
      T = hi;
      return true;
    }
    above = Failing() || !(fhi < 0);
  }
  if (!above) return false;
  for (int k = 0; k < 200; ++k) {
    Run.ErrorCode = 0;
    const Extended mid = (lo + hi) / 2;
    if (!(mid > lo && mid < hi)) break;
    const Extended fm = F(mid);
    if (cancelled()) return false;
    if (!Failing() && std::fabs(fm) < Tol) {
      T = mid;
      return true;
    }
    if (!Failing() && fm < 0) {
      lo = mid;
      flo = fm;
    } else {
      hi = mid;
      fhi = fm;
    }
  }
  Run.ErrorCode = 0;
  return false;
}

// Air holding more vapour than saturated air at T and P (a humidity ratio W
// more than 1 % above the saturation one) is supersaturated: its values are
// still the mixture's (fog is not modelled), and message 138, naming both
// humidity ratios, is added to the warnings. The warning never stops the
// calculation and leaves any error pending as it was.
// Psat: the saturation pressure at T from SatVaporEnthalpy.
void WarnIfSupersaturated(Extended W, Extended T, Extended P, Extended Psat) {
  const int32_t pending = Run.ErrorCode;
  Run.ErrorCode = 0;
  if (Psat < P) {
    const Extended Ws = WaterAirMassRatio * Psat / (P - Psat);
    if (W > 1.01L * Ws) {
      SetMessageParam(1, FormatNumber(W, Settings.MessageNumberFormat));
      SetMessageParam(2, FormatNumber(Ws, Settings.MessageNumberFormat));
      SetMessageParam(3, FormatNumber(T, Settings.MessageNumberFormat) + " " + UnitTextOfQuantity(qcTemperature));
      SetMessageParam(4, FormatNumber(P, Settings.MessageNumberFormat) + " " + UnitTextOfQuantity(qcPressure));
      std::string text;
      GetMessageText(1000, msgHumRatAboveSaturation, text);
      AddWarning(text, false);
    }
  }
  Run.ErrorCode = pending;
}

// A dew point above the dry bulb T: the air would hold more vapour than
// saturated air at T (warned, see WarnIfSupersaturated).
void WarnIfDewPointAboveDryBulb(Extended T, Extended D, Extended P) {
  if (!(D > T) || Failing()) return;
  const int32_t pending = Run.ErrorCode;
  const Extended W = HumRatFromDewPoint(D, P);
  Extended Psat = 0;
  if (!Failing()) SatVaporEnthalpy(T, Psat);
  if (!Failing()) WarnIfSupersaturated(W, T, P, Psat);
  Run.ErrorCode = pending;
}

// Argument-kind sets of the slots' readers.
constexpr uint32_t KindBit(int32_t Kind) { return Kind >= 0 && Kind <= 14 ? (1u << Kind) : (1u << 15); }
constexpr uint32_t kNone = KindBit(0), kT = KindBit(qcTemperature), kP = KindBit(qcPressure),
                   kH = KindBit(qcEnthalpy), kU = KindBit(qcIntEnergy), kV = KindBit(qcVolume),
                   kB = KindBit(qcWetBulb), kD = KindBit(qcDewPoint), kW = KindBit(qcHumRat),
                   kR = KindBit(qcRelHum), kAbove = 1u << 15;

// A temporary substance object for one question at temperature T (and
// pressure P when Kind2 is given): made by the factory, asked, freed.
Extended AskSubstance(int32_t Fluid, int32_t Slot, Extended T, int32_t Kind2, Extended V2) {
  if (Failing()) return FailedOutput;
  TOwned<TFluid> f = CreateFluidObject(Fluid);
  if (!f || Failing()) return FailedOutput;
  f->ArgCount = Kind2 ? 2 : 1;
  f->ArgKind[1] = qcTemperature;
  f->ArgKind[2] = Kind2;
  f->ArgKind[3] = 0;
  f->ProbeOnly = 0;
  Settings.PropertyUnitConversion = 1;
  Extended args[3] = {T, V2, 0};
  const Extended v = CallFluidSlot(*f, Slot, args);
  Settings.PropertyUnitConversion = 1;
  return Failing() ? FailedOutput : v;
}

}  // namespace

// The arguments of one call of a slot with its own reader: the known
// quantities and the positions of T, v, B, W and R.
struct TMoistAir::TCallArgs {
  bool HaveT = false, HaveP = false, HaveH = false, HaveV = false, HaveB = false, HaveD = false,
       HaveW = false, HaveR = false;
  Extended T = 0, P = 0, H = 0, V = 0, B = 0, D = 0, W = 0, R = 0;
  int32_t TPos = 0, VPos = 0, BPos = 0, WPos = 0, RPos = 0;
};

namespace {

// Reads the arguments of a call: kinds in Taken are recorded, kinds in
// Ignored skipped, every other kind (and a count other than 3) sets Message.
// A pressure argument sets PropertyUnitConversion; a negative W sets 135, an
// R outside 0..1 sets 128. With RefuseR an R argument sets 203 and the
// reader returns false (the slot then stops at once).
template <typename TArgs>
bool ReadCallArgs(const TFluid& F, bool Searching, const Extended* Args, uint32_t Taken, uint32_t Ignored,
                  int Message, TArgs& A, bool RefuseR = false) {
  if (F.ArgCount != 3) Fail(Message);
  const int32_t n = F.ArgCount < 0 ? 0 : (F.ArgCount > 3 ? 3 : F.ArgCount);
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t kind = F.ArgKind[k];
    const Extended v = Args[k - 1];
    const uint32_t bit = KindBit(kind);
    if (RefuseR && kind == qcRelHum) {
      Fail(msgDependentIsIndependent);
      return false;
    }
    if (bit & Taken) {
      switch (kind) {
        case qcTemperature: A.T = v; A.HaveT = true; A.TPos = k; break;
        case qcPressure: A.P = v; A.HaveP = true; Settings.PropertyUnitConversion = 1; break;
        case qcEnthalpy: A.H = v; A.HaveH = true; break;
        case qcVolume: A.V = v; A.HaveV = true; A.VPos = k; break;
        case qcWetBulb: A.B = v; A.HaveB = true; A.BPos = k; break;
        case qcDewPoint: A.D = v; A.HaveD = true; break;
        case qcHumRat:
          A.W = v; A.HaveW = true; A.WPos = k;
          if (v < 0) Fail(msgNegativeHumRat);
          break;
        case qcRelHum:
          A.R = v; A.HaveR = true; A.RPos = k;
          if (v < 0 || v > 1) Fail(msgRelHumOutOfRange);
          break;
        default: break;
      }
    } else if (!(bit & Ignored)) {
      Fail(Message);
    }
  }
  // (A wet bulb above the dry bulb is not refused: the relation extends
  // smoothly there, which an iteration passing through needs.)
  // A trial temperature of a search is no state of the user's: only the
  // state asked for is warned about.
  if (!F.ProbeOnly && !Searching && A.HaveT && A.HaveP && A.HaveD) WarnIfDewPointAboveDryBulb(A.T, A.D, A.P);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and registration

TMoistAir::TMoistAir() : TAirIdealGas(TNoConstants{}) {
  ProbeOnly = 0;
  Coeffs = nullptr;
  HelpContext = MoistAirHelpContext;
  HFusion = -999;
  MW = 28.9669L;
  RGas = English() ? UniversalGasEnglish : UniversalGasSI;
  if (!MolarBasis()) RGas = RGas / MW;
  DipoleMoment = -999;
  EpsOverK = -999;
  SigmaLJ = -999;
  TMin = 0;
  TMax = 0;
}

TMoistAir::~TMoistAir() = default;

void RegisterMoistAirFluids() {
  RegisterFluidType(MoistAirFluidIndex, [](int32_t) -> std::unique_ptr<TFluid> {
    return std::make_unique<TMoistAir>();
  });
}

Extended TMoistAir::CallWith(int32_t Slot, int32_t K1, int32_t K2, int32_t K3, Extended V1, Extended V2,
                             Extended V3) {
  const int32_t savedCount = ArgCount;
  const int32_t saved[4] = {ArgKind[0], ArgKind[1], ArgKind[2], ArgKind[3]};
  ArgCount = 3;
  ArgKind[1] = K1;
  ArgKind[2] = K2;
  ArgKind[3] = K3;
  Extended a[3] = {V1, V2, V3};
  const Extended v = CallFluidSlot(*this, Slot, a);
  ArgCount = savedCount;
  for (int k = 0; k < 4; ++k) ArgKind[k] = saved[k];
  return v;
}

Extended TMoistAir::CallSame(int32_t Slot, const Extended* Args) {
  Extended a[3] = {Args[0], Args[1], Args[2]};
  return CallFluidSlot(*this, Slot, a);
}

// ---------------------------------------------------------------------------
// Constants and the slots that only report

Extended TMoistAir::isIdealGas() { return 1; }

Extended TMoistAir::MolarMass() {
  // The mixture's molar mass depends on its humidity: the message gives the formula.
  Fail(msgMoistAirMolarMass);
  return MoistAirMolarMassHint;
}

Extended TMoistAir::T_crit() { return Unsupported(msgPropertiesNotAvailable, "Critical"); }
Extended TMoistAir::P_crit() { return Unsupported(msgPropertiesNotAvailable, "Critical"); }
Extended TMoistAir::v_crit() { return Unsupported(msgPropertiesNotAvailable, "Critical"); }
Extended TMoistAir::Dipole() { return Unsupported(msgDataNotAvailable, "Dipole"); }
Extended TMoistAir::AcentricFactor() { return Unsupported(msgPropertiesNotAvailable, "Critical"); }
Extended TMoistAir::T_triple() { return Unsupported(msgPropertiesNotAvailable, "Triple point"); }
Extended TMoistAir::Enthalpy_fusion() { return Unsupported(msgDataNotAvailable, "Enthalpy_Fusion"); }
Extended TMoistAir::ek_LJ() { return Unsupported(msgDataNotAvailable, "Lennard Jones potentials"); }
Extended TMoistAir::sigma_LJ() { return Unsupported(msgDataNotAvailable, "Lennard Jones potentials"); }

Extended TMoistAir::Pressure(Extended*) {
  FailWith(msgNotForMoistAir, "Pressure");
  return -1;
}
Extended TMoistAir::Prandtl(Extended*) {
  FailWith(msgNotForMoistAir, "Prandtl");
  return FailedOutput;
}
Extended TMoistAir::SoundSpeed(Extended*) {
  FailWith(msgNotForMoistAir, "SoundSpeed");
  return FailedOutput;
}
Extended TMoistAir::VolExpCoef(Extended*) {
  FailWith(msgNotForMoistAir, "VolExpCoef");
  return FailedOutput;
}

Extended TMoistAir::Quality(Extended*) {
  Fail(msgQualityNotForIdealGas);
  return 1;
}

Extended TMoistAir::SurfaceTension(Extended*) {
  if (Run.ErrorCode <= 0) Run.PendingHelpContext = MoistAirHelpContext;
  FailWith(msgNotApplicableIdealGas, "Surface tension");
  return FailedOutput;
}

Extended TMoistAir::Fugacity(Extended* Args) {
  // Ideal mixture: the fugacity is the pressure.
  if (ArgCount >= 1 && ArgKind[1] == qcPressure) return Args[0];
  if (ArgCount >= 2 && ArgKind[2] == qcPressure) return Args[1];
  if (ArgCount < 2) {
    Fail(msgInsufficientStateInformation);
    return FailedOutput;
  }
  return Pressure(Args);
}

// ---------------------------------------------------------------------------
// The parser of the six mixture slots

void TMoistAir::ParseMoistAirArgs(const char* Name, const Extended* Args) {
  TMoistAirState& S = MoistAirState;
  if (ArgCount != 3) FailWith(msgMoistAirArguments, Name);
  S.HaveT = S.HaveP = S.HaveW = S.HaveR = S.HaveB = S.HaveD = false;
  Extended B = 0, D = 0;
  const int32_t n = ArgCount < 0 ? 0 : (ArgCount > 3 ? 3 : ArgCount);
  for (int32_t k = 1; k <= n; ++k) {
    const Extended v = Args[k - 1];
    switch (ArgKind[k]) {
      case qcTemperature: S.T = v; S.TPos = k; S.HaveT = true; break;
      case qcPressure:
        S.P = v; S.PPos = k; S.HaveP = true;
        Settings.PropertyUnitConversion = 1;
        break;
      case qcWetBulb: B = v; S.BPos = k; S.HaveB = true; break;
      case qcDewPoint: D = v; S.HaveD = true; break;
      case qcHumRat:
        S.W = v; S.WPos = k; S.HaveW = true;
        if (v < 0) Fail(msgNegativeHumRat);
        break;
      case qcRelHum:
        S.R = v; S.RPos = k; S.HaveR = true;
        if (v < 0 || v > 1) Fail(msgRelHumOutOfRange);
        break;
      case qcEnthalpy:
      case qcEntropy:
      case qcQuality:
      case 8:
      case 9:
      case 10:
        FailWith(msgMoistAirArguments, Name);
        break;
      default: break;  // 0, u, v and kinds above 14 are ignored
    }
  }
  if (!ProbeOnly && !Searching && S.HaveT && S.HaveP && S.HaveD) WarnIfDewPointAboveDryBulb(S.T, D, S.P);
  // The derived quantities are computed only from valid inputs.
  if (ProbeOnly) {
    if (!(S.HaveT && S.HaveP && (S.HaveR || S.HaveW || S.HaveB || S.HaveD)) &&
        !(S.HaveP && S.HaveR && (S.HaveW || S.HaveD)))
      FailWith(msgMoistAirArguments, Name);
    return;
  }
  if (S.HaveD && S.HaveP && !Failing()) {
    S.W = HumRatFromDewPoint(D, S.P);
    S.HaveW = true;
  }
  if (S.HaveR && S.HaveW && S.HaveP && !S.HaveT) {
    if (Failing()) return;
    S.T = TFromHumRatRelHum(S.P, S.R, S.W);
    if (Failing()) return;
    S.HaveT = true;
  }
  if (S.HaveT && S.HaveP && S.HaveB && !Failing()) {
    S.W = HumRatFromWetBulb(S.T, B, S.P);
    S.HaveW = true;
  }
  if (!(S.HaveT && S.HaveP && (S.HaveR || S.HaveW))) FailWith(msgMoistAirArguments, Name);
}

// ---------------------------------------------------------------------------
// Volume, entropy, specific heats, transport properties

Extended TMoistAir::Volume(Extended* Args) { return Checked(VolumeCore(Args)); }

Extended TMoistAir::VolumeCore(Extended* Args) {
  ParseMoistAirArgs("Volume or density", Args);
  if (Failing() || ProbeOnly) return 1;
  TMoistAirState& S = MoistAirState;
  Extended pv = 0;
  if (S.HaveW) {
    pv = VaporPressureOf(S.W, S.P);
  } else {
    Extended Psat = 0;
    SatVaporEnthalpy(S.T, Psat);
    if (Failing()) return -99;
    pv = S.R * Psat;
    if (pv < S.P) S.W = WaterAirMassRatio * pv / (S.P - pv);
  }
  if (pv >= S.P) {
    Fail(msgVaporPressureAboveTotal);
    return -99;
  }
  S.T = PsychroToSI(qcTemperature, S.T);
  const Extended pa = PsychroToSI(qcPressure, S.P - pv);
  if (!(S.T > 0) || !(pa > 0)) {
    Fail(!(S.T > 0) ? msgNegativeAbsoluteTemperature : msgNegativeAbsolutePressure);
    return -99;
  }
  Extended v = UniversalGasSI * S.T / pa;  // m^3 per kmol of dry air
  if (!MolarBasis()) v = v / MW;
  return PsychroFromSI(qcVolume, v);
}

Extended TMoistAir::Entropy(Extended* Args) { return Checked(EntropyCore(Args)); }

Extended TMoistAir::EntropyCore(Extended* Args) {
  ParseMoistAirArgs("Entropy", Args);
  if (Failing() || ProbeOnly) return -99;
  const TMoistAirState S = MoistAirState;  // nested calls parse again
  Extended W = S.W;
  if (S.HaveR) {
    W = CallSame(slotHumRat, Args);
    if (Failing()) return -99;
  }
  const Extended pv = VaporPressureOf(W, S.P);
  const Extended pa = S.P - pv;
  if (pv >= S.P) {
    Fail(msgVaporPressureAboveTotal);
    return FailedOutput;
  }
  const Extended sv = pv > 1E-20L ? VaporEntropy(S.T, pv) : 0;
  if (Failing()) return FailedOutput;
  // The dry air at its partial pressure.
  const Extended sa = AskSubstance(AirFluidIndex, slotEntropy, S.T, qcPressure, pa);
  if (Failing()) return FailedOutput;
  // On the molar basis sv is per kmol of water: W / 0.62198 kmol per kmol of dry air.
  return (MolarBasis() ? W / WaterAirMassRatio : W) * sv + sa;
}

Extended TMoistAir::SpecHeat(Extended* Args) { return Checked(DerivativeCore(Args, true)); }
Extended TMoistAir::Cv(Extended* Args) { return Checked(DerivativeCore(Args, false)); }

Extended TMoistAir::DerivativeCore(Extended* Args, bool Cp) {
  ParseMoistAirArgs("SpecHeat", Args);
  if (Failing() || ProbeOnly) return FailedOutput;
  // T + 1 and T - 1 are no states of the user's.
  const TSearchScope scope(Searching);
  const TMoistAirState S = MoistAirState;
  // The derivative perturbs the temperature argument; a temperature derived
  // from the other arguments has none.
  if (S.TPos < 1 || S.TPos > 3 || ArgKind[S.TPos] != qcTemperature) {
    FailWith(msgMoistAirArguments, "SpecHeat");
    return FailedOutput;
  }
  Extended a[3] = {Args[0], Args[1], Args[2]};
  const int32_t savedKinds[4] = {ArgKind[0], ArgKind[1], ArgKind[2], ArgKind[3]};
  // Constant humidity ratio: R or B become the W they give.
  if (S.HaveR) {
    const Extended W = CallSame(slotHumRat, Args);
    ArgKind[S.RPos] = qcHumRat;
    a[S.RPos - 1] = W;
  } else if (S.HaveB) {
    ArgKind[S.BPos] = qcHumRat;
    a[S.BPos - 1] = S.W;
  } else if (S.HaveD) {
    // Fixed W, not a fixed dew point: T - 1 may lie below the dew point.
    for (int32_t k = 1; k <= 3; ++k)
      if (ArgKind[k] == qcDewPoint) {
        ArgKind[k] = qcHumRat;
        a[k - 1] = S.W;
      }
  }
  Extended result = FailedOutput;
  if (!Failing()) {
    const int32_t slot = Cp ? slotEnthalpy : slotIntEnergy;
    a[S.TPos - 1] = S.T + 1;
    const Extended y1 = CallSame(slot, a);
    a[S.TPos - 1] = S.T - 1;
    const Extended y2 = CallSame(slot, a);
    if (!Failing()) result = (y1 - y2) / 2;
  }
  for (int k = 0; k < 4; ++k) ArgKind[k] = savedKinds[k];
  return result;
}

Extended TMoistAir::Viscosity(Extended* Args) { return Checked(TransportCore(Args, true)); }
Extended TMoistAir::Conductivity(Extended* Args) { return Checked(TransportCore(Args, false)); }

Extended TMoistAir::TransportCore(Extended* Args, bool Viscous) {
  const Extended dummy = Viscous ? -99 : -1;
  ParseMoistAirArgs(Viscous ? "Viscosity" : "Conductivity", Args);
  if (Failing() || ProbeOnly) return dummy;
  const TMoistAirState S = MoistAirState;
  Extended W = S.W;
  if (S.HaveR) {
    W = CallSame(slotHumRat, Args);
    if (Failing()) return dummy;
  }
  const Extended x = W > 1E-6L ? 1 / (1 / W + 1) : 0;  // mass fraction of the vapour
  const Extended y = 1 - x;
  const Extended pv = VaporPressureOf(W, S.P);
  if (pv >= S.P) {
    Fail(msgVaporPressureAboveTotal);
    return FailedOutput;
  }
  const int32_t slot = Viscous ? slotViscosity : slotConductivity;
  const Extended Yv = pv > 1E-6L ? AskSubstance(WaterVaporFluidIndex, slot, S.T, 0, 0) : 0;
  const Extended Ya = AskSubstance(AirFluidIndex, slot, S.T, 0, 0);
  if (Failing()) return FailedOutput;
  // Wilke-type mixing with fixed interaction factors.
  const Extended a = Viscous ? 0.839L : 0.8153L;
  const Extended b = Viscous ? 0.7438L : 0.7257L;
  return y * Ya / (y + a * x) + (x > 0 ? x * Yv / (x + b * y) : 0);
}

// ---------------------------------------------------------------------------
// Humidity ratio

Extended TMoistAir::HumRat(Extended* Args) { return Checked(HumRatCore(Args)); }

Extended TMoistAir::HumRatCore(Extended* Args) {
  if (ArgCount != 3) {
    Fail(msgHumRatArguments);
    return -1;
  }
  TCallArgs A;
  ReadCallArgs(*this, Searching > 0, Args, kT | kP | kH | kV | kB | kD | kR, kNone | kU | kAbove, msgHumRatArguments, A);
  if (Failing() || ProbeOnly) return -1;
  if (A.HaveP && A.HaveV && A.HaveR && !A.HaveT) {
    A.T = TFromVolume(A.VPos, true, Args, UserTemperature(SearchStartK), A.V);
    if (Failing()) return -99;
    A.HaveT = true;
  }
  if (A.HaveD && A.HaveP) return HumRatFromDewPoint(A.D, A.P);
  // (With R known the relative humidity gives W directly below.)
  if (A.HaveP && A.HaveT && A.HaveV && !A.HaveR) return HumRatFromVolume(A.P, A.T, A.V);
  if (A.HaveB && A.HaveP && A.HaveR && !A.HaveT) {
    A.T = CallSame(slotTemperature, Args);
    if (Failing()) return -99;
    A.HaveT = true;
  }
  if (A.HaveH && A.HaveP && A.HaveR && !A.HaveT) {
    A.T = CallSame(slotTemperature, Args);
    if (Failing()) return -99;
    A.HaveT = true;
  }
  if (A.HaveH && A.HaveT && A.HaveP) {
    Extended Psat = 0;
    const Extended hg = SatVaporEnthalpy(A.T, Psat);
    const Extended ha = DryAirEnthalpy(A.T);
    if (Failing()) return -99;
    return HumRatFromEnthalpy(A.H, ha, hg, MW);
  }
  if (A.HaveT && A.HaveP && A.HaveR) {
    Extended Psat = 0;
    SatVaporEnthalpy(A.T, Psat);
    if (Failing()) return -1;
    // Saturated air is taken just below saturation.
    const Extended R = A.R == 1 ? 0.99999L : A.R;
    const Extended pv = R * Psat;
    if (pv >= A.P) {
      Fail(msgVaporPressureAboveTotal);
      return -1;
    }
    return WaterAirMassRatio * pv / (A.P - pv);
  }
  if (A.HaveT && A.HaveP && A.HaveB) return HumRatFromWetBulb(A.T, A.B, A.P);
  Fail(msgHumRatArguments);
  return -99;
}

// ---------------------------------------------------------------------------
// Relative humidity

Extended TMoistAir::RelHum(Extended* Args) { return Checked(RelHumCore(Args)); }

Extended TMoistAir::RelHumCore(Extended* Args) {
  TCallArgs A;
  if (!ReadCallArgs(*this, Searching > 0, Args, kT | kP | kH | kV | kB | kD | kW, kNone | kU | kAbove, msgRelHumArguments, A,
                    true))
    return -99;
  if (Failing() || ProbeOnly) return -99;
  if (A.HaveD && A.HaveP) {
    A.W = HumRatFromDewPoint(A.D, A.P);
    if (Failing()) return -99;
    A.HaveW = true;
  }
  if (A.HaveP && A.HaveT && A.HaveV) {
    A.W = CallSame(slotHumRat, Args);
    if (Failing()) return -99;
    A.HaveW = true;
  }
  if (A.HaveP && A.HaveV && (A.HaveW || A.HaveH) && !A.HaveT) {
    A.T = TFromVolume(A.VPos, false, Args, UserTemperature(SearchStartK), A.V);
    if (Failing()) return -99;
    A.HaveT = true;
  }
  if (A.HaveH && A.HaveT && A.HaveP) {
    Extended Psat = 0;
    const Extended hg = SatVaporEnthalpy(A.T, Psat);
    const Extended ha = DryAirEnthalpy(A.T);
    if (Failing()) return -99;
    const Extended W = HumRatFromEnthalpy(A.H, ha, hg, MW);
    const Extended pv = VaporPressureOf(W, A.P);
    if (pv >= A.P) Fail(msgVaporPressureAboveTotal);
    return pv / Psat;
  }
  if (((A.HaveH && A.HaveP && A.HaveW) || (A.HaveB && A.HaveP && A.HaveW)) && !A.HaveT) {
    A.T = CallSame(slotTemperature, Args);
    if (Failing()) return -99;
    A.HaveT = true;
  }
  if (A.HaveT && A.HaveP && A.HaveB && !A.HaveW) {
    A.W = HumRatFromWetBulb(A.T, A.B, A.P);
    if (Failing()) return -99;
    A.HaveW = true;
  }
  if (A.HaveT && A.HaveP && A.HaveW) {
    Extended Psat = 0;
    SatVaporEnthalpy(A.T, Psat);
    if (Failing()) return FailedOutput;
    const Extended pv = VaporPressureOf(A.W, A.P);
    if (pv >= A.P) Fail(msgVaporPressureAboveTotal);
    return pv / Psat;
  }
  Fail(msgRelHumArguments);
  return -99;
}

// ---------------------------------------------------------------------------
// Dew point

Extended TMoistAir::DewPoint(Extended* Args) { return Checked(DewPointCore(Args)); }

Extended TMoistAir::DewPointCore(Extended* Args) {
  TCallArgs A;
  ReadCallArgs(*this, Searching > 0, Args, kT | kP | kV | kB | kW | kR, kNone | kU | kAbove, msgDewPointArguments, A);
  if (Failing() || ProbeOnly) return -99;
  if (A.HaveP && A.HaveV && (A.HaveW || A.HaveR) && !A.HaveT) {
    A.T = TFromVolume(A.VPos, A.HaveR, Args, UserTemperature(SearchStartK), A.V);
    if (Failing()) return -99;
    A.HaveT = true;
  }
  if (A.HaveT && A.HaveP && A.HaveB) {
    A.W = HumRatFromWetBulb(A.T, A.B, A.P);
    if (Failing()) return -99;
    A.HaveW = true;
  }
  if (A.HaveR && A.HaveW && A.HaveP && !A.HaveT) {
    A.T = TFromHumRatRelHum(A.P, A.R, A.W);
    if (Failing()) return -99;
    A.HaveT = true;
  }
  if (A.HaveT && A.HaveP && (A.HaveR || A.HaveW)) {
    const Extended TK = PsychroToSI(qcTemperature, A.T);
    // The saturation line of HumRat and RelHum, so that the dew point gives
    // their humidity ratio back.
    const Extended Psat = PsychroFromSI(qcPressure, WaterSatPressure(TK));
    if (Failing()) return -99;
    const Extended pv = A.HaveW ? VaporPressureOf(A.W, A.P) : A.R * Psat;
    if (pv >= A.P) {
      Fail(msgVaporPressureAboveTotal);
      return -99;
    }
    if (!(pv > 0)) {
      // Dry air has no dew point.
      FailWith(msgFunctionNoConvergence, "DewPoint");
      return -99;
    }
    Extended D = WaterDewPoint(PsychroToSI(qcPressure, pv), TK - 5);
    if (Failing()) return -99;
    if (D > TK) D = TK;
    return UserTemperature(D);
  }
  Fail(msgDewPointArguments);
  return -99;
}

// ---------------------------------------------------------------------------
// Wet bulb

Extended TMoistAir::WetBulb(Extended* Args) {
  const int32_t savedKinds[4] = {ArgKind[0], ArgKind[1], ArgKind[2], ArgKind[3]};
  const Extended result = Checked(WetBulbCore(Args));
  for (int k = 0; k < 4; ++k) ArgKind[k] = savedKinds[k];
  return result;
}

Extended TMoistAir::WetBulbCore(Extended* Args) {
  Settings.PropertyUnitConversion = 1;
  TCallArgs A;
  ReadCallArgs(*this, Searching > 0, Args, kT | kP | kH | kD | kW | kR, 0, msgWetBulbArguments, A);
  if (Failing() || ProbeOnly) return -99;
  Extended a[3] = {Args[0], Args[1], Args[2]};
  if (A.HaveD && A.HaveP) {
    A.W = HumRatFromDewPoint(A.D, A.P);
    if (Failing()) return -99;
    A.HaveW = true;
  }
  if (A.HaveT && A.HaveP && A.HaveH) {
    // The state is h, P and W from here on.
    A.W = CallSame(slotHumRat, a);
    if (Failing()) return -99;
    A.HaveW = true;
    ArgKind[A.TPos] = qcHumRat;
    a[A.TPos - 1] = A.W;
    A.HaveT = false;
  }
  if (A.HaveR && A.HaveW && A.HaveP && !A.HaveT) {
    A.T = TFromHumRatRelHum(A.P, A.R, A.W);
    if (Failing()) return -99;
    A.HaveT = true;
  }
  if (!((A.HaveT || A.HaveH) && A.HaveP && (A.HaveW || A.HaveR))) {
    Fail(msgWetBulbArguments);
    return FailedOutput;
  }
  Extended TS = UserTemperature(SearchStartK);
  if (A.HaveT) {
    A.H = CallSame(slotEnthalpy, a);
    A.HaveH = true;
    TS = A.T - 1;
  }
  if (!A.HaveW && !Failing()) {
    A.W = CallSame(slotHumRat, a);
    A.HaveW = true;
  }
  if (Failing()) return FailedOutput;
  // Secant search on the adiabatic-saturation balance.
  const TSearchScope scope(Searching);
  TSearch s;
  s.FPrev = WetBulbResidual(A, TS);
  s.XPrev = TS;
  Extended X = TS - 1, F = 0, XDone = X;
  bool converged = false;
  for (int counter = 1; counter <= MaxSearchSteps + 1 && !Failing(); ++counter) {
    F = WetBulbResidual(A, X);
    if (Failing()) break;
    XDone = X;
    if (std::fabs(F) < 1E-6L) {
      converged = true;
      break;
    }
    s.Step(counter, X, F);
  }
  if (!converged && Run.ErrorCode != msgCancelledByUser) {
    // The balance falls as the wet bulb rises, without bound towards the
    // boiling point at P, where a secant from 25 C may step past it (for
    // warm humid air) or beyond the critical point: bracketed from below
    // instead, a wet bulb at or above the boiling point counting as above.
    const Extended PK = PsychroToSI(qcPressure, A.P);
    Extended T = 0;
    converged = RisingRoot(
        [&](Extended X) -> Extended {
          if (SatPressure(PsychroToSI(qcTemperature, X)) >= PK) {
            if (!Failing()) Fail(msgVaporPressureAboveTotal);
            return 0;
          }
          Extended x = X;
          return -WetBulbResidual(A, x);
        },
        TS, 1E-6L, T);
    XDone = T;
  }
  if (!converged) {
    SearchFailed(msgWetBulbNoConvergence, nullptr);
    return FailedOutput;
  }
  // The wet bulb never exceeds the dry bulb.
  if (A.HaveT && XDone > A.T) return A.T;
  return XDone;
}

Extended TMoistAir::WetBulbResidual(const TCallArgs& A, Extended& X) {
  Extended XK = PsychroToSI(qcTemperature, X);
  const Extended PK = PsychroToSI(qcPressure, A.P);
  if (SatPressure(XK) >= PK) {
    // Above the boiling point at P no air is saturated: step down.
    for (int k = 0; k < 100 && !Failing() && SatPressure(XK) >= PK; ++k) XK -= 10;
    X = UserTemperature(XK);
  }
  Extended Ws = 0;
  const Extended hs = SatAirEnthalpy(A.P, Ws, X);
  if (Failing()) return 0;
  const Extended hf = SatLiquidEnthalpy(X);
  if (Failing()) return 0;
  // On the molar basis hf is per kmol of water: W / 0.62198 kmol per kmol of dry air.
  const Extended water = MolarBasis() ? (A.W - Ws) / WaterAirMassRatio : A.W - Ws;
  return A.H - hs - water * hf;
}

Extended TMoistAir::SatAirEnthalpy(Extended P, Extended& Ws, Extended X) {
  Extended Psat = 0;
  SatVaporEnthalpy(X, Psat);
  if (Failing() || Psat >= P) {
    Fail(msgVaporPressureAboveTotal);
    Ws = 0;
    return -99;
  }
  Ws = WaterAirMassRatio * Psat / (P - Psat);
  return CallWith(slotEnthalpy, qcTemperature, qcPressure, qcRelHum, X, P, 1);
}

// ---------------------------------------------------------------------------
// Enthalpy

Extended TMoistAir::Enthalpy(Extended* Args) { return Checked(EnthalpyCore(Args)); }

Extended TMoistAir::EnthalpyCore(Extended* Args) {
  TCallArgs A;
  ReadCallArgs(*this, Searching > 0, Args, kT | kP | kV | kB | kD | kW | kR, 0, msgMoistEnthalpyArguments, A);
  if (Failing() || ProbeOnly) return 1;
  bool WDerived = false;
  if (A.HaveD && A.HaveP) {
    A.W = HumRatFromDewPoint(A.D, A.P);
    if (Failing()) return 1;
    A.HaveW = WDerived = true;
  }
  if (A.HaveP && A.HaveV && (A.HaveW || A.HaveR) && !A.HaveT) {
    A.T = CallSame(slotTemperature, Args);
    if (Failing()) return 99;
    A.HaveT = true;
  }
  if (A.HaveT && A.HaveP && A.HaveB) {
    A.W = HumRatFromWetBulb(A.T, A.B, A.P);
    if (Failing()) return 1;
    A.HaveW = WDerived = true;
  }
  if (A.HaveR && A.HaveW && A.HaveP && !A.HaveT) {
    A.T = TFromHumRatRelHum(A.P, A.R, A.W);
    if (Failing()) return 1;
    A.HaveT = true;
  }
  if (!(A.HaveT && A.HaveP && (A.HaveW || A.HaveR))) {
    Fail(msgMoistEnthalpyArguments);
    return 1;
  }
  Extended Psat = 0;
  const Extended hg = SatVaporEnthalpy(A.T, Psat);
  if (Failing()) return 1;
  if (A.HaveR && !WDerived) {
    const Extended pv = A.R * Psat;
    if (pv >= A.P) {
      Fail(msgVaporPressureAboveTotal);
      return 1;
    }
    A.W = WaterAirMassRatio * pv / (A.P - pv);
  } else if (!ProbeOnly && !Searching) {
    WarnIfSupersaturated(A.W, A.T, A.P, Psat);
  }
  Extended ha = DryAirEnthalpy(A.T);
  if (Failing()) return 1;
  Extended f = 1;
  if (MolarBasis()) {
    ha = ha * MW;
    f = 1 / WaterAirMassRatio;
  }
  return A.W * hg * f + ha;
}

// ---------------------------------------------------------------------------
// Temperature

Extended TMoistAir::Temperature(Extended* Args) { return Checked(TemperatureCore(Args)); }

Extended TMoistAir::EnthalpyAtT(const TCallArgs& A, Extended X) {
  if (A.HaveR) return CallWith(slotEnthalpy, qcTemperature, qcPressure, qcRelHum, X, A.P, A.R);
  return CallWith(slotEnthalpy, qcTemperature, qcPressure, qcHumRat, X, A.P, A.W);
}

// The temperature of the mixture enthalpy A.H, for a secant that did not
// settle (see RisingRoot).
bool TMoistAir::TemperatureOfEnthalpy(const TCallArgs& A, Extended X0, Extended, Extended& T) {
  return RisingRoot([&](Extended X) { return EnthalpyAtT(A, X) - A.H; }, X0, 1E-6L, T);
}

Extended TMoistAir::TemperatureCore(Extended* Args) {
  Settings.PropertyUnitConversion = 1;
  TCallArgs A;
  ReadCallArgs(*this, Searching > 0, Args, kP | kH | kV | kB | kW | kR, 0, msgMoistTemperatureArguments, A);
  if (Failing() || ProbeOnly) return -99;
  if (A.HaveR && A.HaveW && A.HaveP) return TFromHumRatRelHum(A.P, A.R, A.W);
  if (A.HaveB && (A.HaveR || A.HaveW) && A.HaveP) return TFromWetBulb(A, Args, A.B + 5);
  if (A.HaveV && (A.HaveR || A.HaveW) && A.HaveP)
    return TFromVolume(A.VPos, A.HaveR, Args, UserTemperature(SearchStartK), A.V);
  if (A.HaveH && A.HaveP && (A.HaveW || A.HaveR)) {
    // Secant search on the mixture enthalpy; start warm enough to lie above.
    const TSearchScope scope(Searching);
    Extended X0 = UserTemperature(SearchStartK);
    Extended F0 = EnthalpyAtT(A, X0) - A.H;
    for (int k = 0; k < 10 && F0 < 0 && !Failing(); ++k) {
      X0 += 5;
      F0 = EnthalpyAtT(A, X0) - A.H;
    }
    TSearch s;
    s.XPrev = X0;
    s.FPrev = F0;
    Extended X = X0 - 1, F = 0, XDone = X;
    bool converged = false;
    for (int counter = 1; counter <= MaxSearchSteps + 1 && !Failing(); ++counter) {
      F = EnthalpyAtT(A, X) - A.H;
      if (Failing()) break;
      XDone = X;
      if (std::fabs(F) < 1E-6L) {
        converged = true;
        break;
      }
      s.Step(counter, X, F);
    }
    if (converged) return XDone;
    if (!Failing() && std::fabs(XDone - 32) < 1E-6L) return XDone;
    if (Run.ErrorCode != msgCancelledByUser) {
      Extended T = 0;
      if (TemperatureOfEnthalpy(A, X0, F0, T)) return T;
    }
    SearchFailed(msgFunctionNoConvergence, "Temperature");
    return FailedOutput;
  }
  Fail(msgMoistTemperatureArguments);
  return -99;
}

Extended TMoistAir::TFromWetBulb(const TCallArgs& A, const Extended* Args, Extended TStart) {
  if (ProbeOnly) return TStart;
  const TSearchScope scope(Searching);
  const int32_t savedKinds[4] = {ArgKind[0], ArgKind[1], ArgKind[2], ArgKind[3]};
  Extended a[3] = {Args[0], Args[1], Args[2]};
  const int32_t pos = A.BPos;
  ArgKind[pos] = qcTemperature;
  a[pos - 1] = TStart;
  TSearch s;
  s.XPrev = TStart;
  s.FPrev = CallSame(slotWetBulb, a) - A.B;
  Extended X = TStart - 1, F = 0, XDone = X, result = BlankValue;
  bool converged = false;
  if (!Failing()) {
    for (int counter = 1; counter <= MaxSearchSteps + 1; ++counter) {
      a[pos - 1] = X;
      F = CallSame(slotWetBulb, a) - A.B;
      if (Failing()) {
        // Retry once halfway back towards the previous point.
        Run.ErrorCode = 0;
        X = (s.XPrev + X) / 2;
        a[pos - 1] = X;
        F = CallSame(slotWetBulb, a) - A.B;
      }
      if (Failing()) break;
      XDone = X;
      if (std::fabs(F) < 1E-4L) {
        converged = true;
        break;
      }
      s.Step(counter, X, F);
      if (X < A.B) X = A.B + 1E-6L;  // the dry bulb is never below the wet bulb
    }
  }
  Extended T = 0;
  if (converged) {
    result = XDone;
  } else if (!Failing() && s.FPos != 0 && s.FNeg != 0 && std::fabs(s.XPos - s.XNeg) < 1) {
    result = s.XPos - s.FPos * (s.XPos - s.XNeg) / (s.FPos - s.FNeg);
  } else if (Run.ErrorCode != msgCancelledByUser &&
             RisingRoot(
                 [&](Extended X) {
                   a[pos - 1] = X;
                   return CallSame(slotWetBulb, a) - A.B;
                 },
                 A.B, 1E-4L, T)) {
    // From the wet bulb itself: the dry bulb is never below it.
    result = T;
  } else {
    SearchFailed(msgFunctionNoConvergence, "Temperature");
  }
  for (int k = 0; k < 4; ++k) ArgKind[k] = savedKinds[k];
  return result;
}

Extended TMoistAir::TFromVolume(int32_t Pos, bool NoRelHumCheck, const Extended* Args, Extended TGuess,
                                Extended VTarget) {
  if (Pos < 1 || Pos > 3) {
    FailWith(msgFunctionNoConvergence, "Temperature");
    return BlankValue;
  }
  const int32_t savedKinds[4] = {ArgKind[0], ArgKind[1], ArgKind[2], ArgKind[3]};
  Extended a[3] = {Args[0], Args[1], Args[2]};
  ArgKind[Pos] = qcTemperature;
  a[Pos - 1] = TGuess;
  const TSearchScope scope(Searching);
  // The volume is nearly proportional to T: a relative tolerance keeps the
  // temperature to about 1E-6 K in every unit system.
  const Extended tolerance = 1E-9L * std::fabs(VTarget) + 1E-12L;
  TSearch s;
  s.XPrev = TGuess;
  s.FPrev = CallSame(slotVolume, a) - VTarget;
  Extended X = TGuess - 1, F = 0, XDone = X, result = BlankValue;
  bool converged = false;
  if (!Failing()) {
    for (int counter = 1; counter <= MaxSearchSteps + 1; ++counter) {
      a[Pos - 1] = X;
      F = CallSame(slotVolume, a) - VTarget;
      if (Failing()) {
        Run.ErrorCode = 0;
        X = (s.XPrev + X) / 2;
        a[Pos - 1] = X;
        F = CallSame(slotVolume, a) - VTarget;
      }
      if (Failing()) break;
      XDone = X;
      if (std::fabs(F) < tolerance) {
        converged = true;
        break;
      }
      s.Step(counter, X, F);
    }
  }
  if (!converged && Run.ErrorCode != msgCancelledByUser) {
    Extended T = 0;
    converged = RisingRoot(
        [&](Extended X) {
          a[Pos - 1] = X;
          return CallSame(slotVolume, a) - VTarget;
        },
        TGuess, tolerance, T);
    XDone = T;
  }
  if (!converged) {
    SearchFailed(msgFunctionNoConvergence, "Temperature");
  } else {
    result = XDone;
    if (!NoRelHumCheck) {
      a[Pos - 1] = XDone;
      const Extended R = CallSame(slotRelHum, a);
      MoistAirState.R = R;
      // Saturated air comes back a little above R = 1: a dew point is the
      // temperature of the dew-point correlation's saturation line, the
      // humidity of it the water substance's, and the two lines part by
      // up to a few parts in 1E4 (over ice more).
      // A relative humidity that cannot be had (beyond water's critical
      // point) is no check passed either.
      if (Failing() || R > 1 + SaturationLinesApart || R < 0) SearchFailed(msgFunctionNoConvergence, "Temperature");
    }
  }
  for (int k = 0; k < 4; ++k) ArgKind[k] = savedKinds[k];
  return result;
}

Extended TMoistAir::HumRatFromVolume(Extended P, Extended T, Extended V) {
  const TSearchScope scope(Searching);
  const int32_t savedCount = ArgCount;
  const int32_t savedKinds[4] = {ArgKind[0], ArgKind[1], ArgKind[2], ArgKind[3]};
  ArgCount = 3;
  ArgKind[1] = qcPressure;
  ArgKind[2] = qcTemperature;
  ArgKind[3] = qcRelHum;
  Extended a[3] = {P, T, 0.5L};
  const Extended tolerance = 1E-9L * std::fabs(V) + 1E-12L;
  TSearch s;
  s.XPrev = 0.5L;
  s.FPrev = CallSame(slotVolume, a) - V;
  Extended X = 0.49L, F = 0, XDone = X, result = BlankValue;
  bool converged = false;
  if (!Failing()) {
    for (int counter = 1; counter <= MaxSearchSteps + 1; ++counter) {
      a[2] = X;
      F = CallSame(slotVolume, a) - V;
      if (Failing()) {
        Run.ErrorCode = 0;
        X = (s.XPrev + X) / 2;
        a[2] = X;
        F = CallSame(slotVolume, a) - V;
      }
      if (Failing()) break;
      XDone = X;
      if (std::fabs(F) < tolerance) {
        converged = true;
        break;
      }
      s.Step(counter, X, F);
      // Saturated air (R = 1) is in the range: a step beyond it tries R = 1.
      if (X > 1) X = 1;
    }
  }
  if (!converged && Run.ErrorCode != msgCancelledByUser) {
    // Above the boiling point at P the vapour pressure reaches P at an R
    // below 1, and past it the mixture does not exist (message 132): the
    // secant from R = 0.5 can step there. The volume rises with R, so such
    // an R lies above the root: halving between R = 0 and R = 1.
    Extended lo = 0, hi = 1;
    for (int k = 0; k < 100 && hi - lo > 1E-15L; ++k) {
      const Extended m = (lo + hi) / 2;
      Run.ErrorCode = 0;
      a[2] = m;
      const Extended f = CallSame(slotVolume, a) - V;
      if (Run.ErrorCode == msgCancelledByUser) break;
      const bool exists = !Failing();
      if (exists && std::fabs(f) < tolerance) {
        XDone = m;
        converged = true;
        break;
      }
      (exists && f < 0 ? lo : hi) = m;
    }
  }
  if (converged && XDone > 1 && XDone <= 1 + 1E-9L) XDone = 1;
  if (!converged || XDone < 0 || XDone > 1) {
    SearchFailed(msgFunctionNoConvergence, "The humidity ratio");
  } else {
    a[2] = XDone;
    result = CallSame(slotHumRat, a);
  }
  ArgCount = savedCount;
  for (int k = 0; k < 4; ++k) ArgKind[k] = savedKinds[k];
  return result;
}

// ---------------------------------------------------------------------------
// Internal energy

Extended TMoistAir::IntEnergy(Extended* Args) { return Checked(IntEnergyCore(Args)); }

Extended TMoistAir::IntEnergyCore(Extended* Args) {
  TCallArgs A;
  ReadCallArgs(*this, Searching > 0, Args, kT | kP | kH | kW | kR, kNone | kU | kV | kAbove, msgMoistIntEnergyArguments, A);
  if (Failing() || ProbeOnly) return -99;
  if (!(A.HaveP && (A.HaveR || A.HaveW) && (A.HaveT || A.HaveH))) {
    Fail(msgMoistIntEnergyArguments);
    return FailedOutput;
  }
  if (A.HaveT) {
    A.H = CallSame(slotEnthalpy, Args);
  } else {
    A.T = CallSame(slotTemperature, Args);
  }
  if (Failing()) return FailedOutput;
  if (A.HaveR) {
    A.W = CallSame(slotHumRat, Args);
    if (Failing()) return FailedOutput;
  }
  const Extended pv = VaporPressureOf(A.W, A.P);
  const Extended pa = A.P - pv;
  if (pv >= A.P) {
    Fail(msgVaporPressureAboveTotal);
    return FailedOutput;
  }
  // Absolute temperature: K in SI, R in English units.
  Extended TK = PsychroToSI(qcTemperature, A.T);
  if (English()) TK = TK * convert::RankinePerKelvin;
  const Extended Rg = SIWithJoules() ? RGas * 1000 : RGas;
  // u = h - P v, with v per unit of dry air: v = Rg T / pa.
  return A.H - (A.P / pa) * Rg * TK;
}

// ---------------------------------------------------------------------------
// The psychrometric chart

void TMoistAir::PlotLine(int32_t Mode, int32_t& Count, Extended* Values, int32_t& NPoints,
                         std::vector<Extended>& XPoints, std::vector<Extended>& YPoints) {
  const int32_t savedCount = ArgCount;
  const int32_t savedKinds[4] = {ArgKind[0], ArgKind[1], ArgKind[2], ArgKind[3]};
  const uint8_t savedProbe = ProbeOnly;
  ProbeOnly = 0;
  PlotLineCore(Mode, Count, Values, NPoints, XPoints, YPoints);
  ProbeOnly = savedProbe;
  ArgCount = savedCount;
  for (int k = 0; k < 4; ++k) ArgKind[k] = savedKinds[k];
}

void TMoistAir::PlotLineCore(int32_t Mode, int32_t& Count, Extended* Values, int32_t& NPoints,
                             std::vector<Extended>& XPoints, std::vector<Extended>& YPoints) {
  if (!Values) return;
  Settings.PropertyUnitConversion = 1;
  auto append = [&](Extended T, Extended W) {
    XPoints.push_back(T);
    YPoints.push_back(W);
  };
  switch (Mode) {
    case 1: {
      Count = 2;
      MoistAirState.P = PsychroToSI(qcPressure, Values[9]);
      const Extended T = PsychroToSI(qcTemperature, Values[8]);
      const int32_t saved = Run.ErrorCode;
      const Extended Psat = SatPressure(T);
      // Near the critical point there is no chart either.
      if (Run.ErrorCode > 0 || Psat > MoistAirState.P) Count = -1;
      Run.ErrorCode = saved;
      return;
    }
    case 50: {
      if (English()) {
        TMin = 272;
        TMax = 310.92777L;
      } else {
        TMin = 273.15L;
        TMax = 313.15L;
      }
      Count = 6;
      for (int i = 1; i <= 6; ++i) {
        // 10 C to 35 C, or 40 F to 90 F (40 F = 499.67 R = 277.594 K).
        const Extended T = English() ? (499.67L + 10 * (i - 1)) / 1.8L : 283.15L + 5 * (i - 1);
        Values[i - 1] = UserTemperature(T);
      }
      Values[6] = UserTemperature(100);
      Values[7] = UserTemperature(TMin);
      Values[8] = UserTemperature(TMax);
      Values[9] = PsychroFromSI(qcPressure, 101.3L);
      return;
    }
    case 51:
    case 52: {
      Run.ErrorCode = 0;
      XPoints.clear();
      YPoints.clear();
      XPoints.reserve(19);
      YPoints.reserve(19);
      NPoints = 0;
      TMin = PsychroToSI(qcTemperature, Values[7]);
      TMax = PsychroToSI(qcTemperature, Values[8]);
      const Extended P = Values[9];
      const Extended R = Mode == 51 ? 1 : Values[0];
      for (int i = 0; i <= 18 && !Failing(); ++i) {
        const Extended T = UserTemperature(TMin + (i / 18.0L) * (TMax - TMin));
        const Extended W = CallWith(slotHumRat, qcTemperature, qcPressure, qcRelHum, T, P, R);
        if (Failing()) break;
        append(T, W);
        ++NPoints;
      }
      break;
    }
    case 53: {
      Run.ErrorCode = 0;
      XPoints.clear();
      YPoints.clear();
      XPoints.reserve(12);
      YPoints.reserve(12);
      NPoints = 0;
      if (Count < 1 || Count > 10) return;
      const Extended B = Values[Count - 1];
      const Extended P = Values[9];
      // The saturation point first: there the dry bulb is the wet bulb.
      const Extended Ws = CallWith(slotHumRat, qcRelHum, qcTemperature, qcPressure, 1, B, P);
      if (Failing()) break;
      append(B, Ws);
      for (int i = 0; i <= 10 && !Failing(); ++i) {
        const Extended R = 1 - i / 10.0L;
        const Extended T = CallWith(slotTemperature, qcRelHum, qcWetBulb, qcPressure, R, B, P);
        Extended W = BlankValue;
        if (!Failing()) W = CallWith(slotHumRat, qcRelHum, qcWetBulb, qcPressure, R, B, P);
        append(T, W);
        if (T > Values[8] + 10) break;
      }
      NPoints = static_cast<int32_t>(XPoints.size());
      if (Failing() && NPoints > 0) {
        // The failing point is not part of the line.
        --NPoints;
        XPoints.pop_back();
        YPoints.pop_back();
      }
      break;
    }
    case 56: {
      XPoints.clear();
      YPoints.clear();
      XPoints.reserve(12);
      YPoints.reserve(12);
      NPoints = 0;
      if (Count < 1 || Count > 10) return;
      const Extended v = Values[Count - 1];
      const Extended P = Values[9];
      for (int i = 0; i <= 10; ++i) {
        Run.ErrorCode = 0;
        const Extended R = 1 - i / 10.0L;
        const Extended T = CallWith(slotTemperature, qcRelHum, qcVolume, qcPressure, R, v, P);
        if (Failing()) break;
        const Extended W = CallWith(slotHumRat, qcRelHum, qcVolume, qcPressure, R, v, P);
        if (Failing()) break;
        append(T, W);
        ++NPoints;
      }
      break;
    }
    default:
      return;
  }
  // An error ends a line; it is not an error of the chart.
  Run.ErrorCode = 0;
}

}  // namespace kov
