#include "properties/HelmholtzFluid.h"
#include "properties/SidedDifference.h"
#include "properties/RegulaFalsi.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "core/CheckedMath.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "core/Rounding.h"
#include "properties/HelmholtzFlashTools.h"

namespace kov {

using namespace helmholtz_tools;

namespace {

// Scans the isotherms above Tc for loops as far as an answer needs (below).
void ScanSupercriticalLoops(THelmholtzFluid& F, Extended Reach);

constexpr int HelpPropertyIndicators = 129;
constexpr int HelpSpecHeat = 139;
constexpr int HelpVolExpCoef = 347;
constexpr int HelpViscosity = 144;
constexpr int HelpConductivity = 130;

std::array<Extended, 12>& Last() { return Program.LastFluidState; }

const char* KindLetter(int32_t Kind) {
  static const char* const letters[] = {"?", "T", "P", "h", "u", "s", "v", "x"};
  return Kind >= 1 && Kind <= 7 ? letters[Kind] : "?";
}

// The messages' numbers with a set number of significant digits.
std::string Auto(Extended X, int Digits) { return FormatAutomaticDigits(X, Digits); }

// A value with its unit text, as the messages write it.
std::string WithUnit(Extended X, int32_t Kind) {
  std::string s = FormatNumber(X, Settings.MessageNumberFormat);
  const std::string u = UnitTextOfQuantity(Kind);
  if (!u.empty()) s += " " + u;
  return s;
}

Extended InternalToUser(int32_t Code, Extended X) {
  ConvertOutputFromSI(Code, X);
  return X;
}

Extended UserToInternal(int32_t Code, Extended X) {
  ConvertInputToSI(Code, X);
  return X;
}

// Two-phase (quality strictly between 0.001 and 0.999).
bool InsideDome(Extended X) { return X > 0.001L && X < 0.999L; }

}  // namespace

// ---- Construction ------------------------------------------------------------

THelmholtzFluid::THelmholtzFluid(int32_t FluidIndexArg, const std::string& DataFile) {
  FluidIndex = FluidIndexArg;
  EosFluidIndex = FluidIndexArg;
  AdoptData(LoadHelmholtzData(DataFile, LoadError));
}

void THelmholtzFluid::AdoptData(std::shared_ptr<const THelmholtzData> NewData) {
  Data = std::move(NewData);
  DataOK = Data != nullptr;
  ForgetMemos();
  StateFromDataTerms = -1;
  if (!DataOK) {
    // Harmless constants, so that nothing divides by zero.
    Tc = Pc = vc = Mw = GasConstant = 1;
    TMin = TMax = PMax = 1;
    return;
  }
  const THelmholtzData& d = *Data;
  if (d.RefIndex > 0) EosFluidIndex = d.RefIndex;
  IsPseudoPure = d.PseudoPure;
  GasConstant = d.R;
  Tc = d.Tc;
  Pc = d.Pc;
  vc = d.vc;
  Mw = d.Mw;
  TMin = d.TMin;
  TMax = d.TMax;
  PMax = d.PMax;
  TTriple = d.TTriple;
  DipoleMoment = d.Dipole;
  SigmaLJ = d.SigmaLJ;
  EkLJ = d.EkLJ;
  HFusion = d.HFusion;
  PlotTLow = d.PlotTLow;
  PlotTHigh = d.PlotTHigh;
  SigmaTLow = d.SigmaTLow;
  SigmaTHigh = d.SigmaTHigh;
  for (int k = 0; k < 3; ++k) {
    SigmaCoef[k] = d.SigmaCoef[k];
    SigmaExp[k] = d.SigmaExp[k];
  }
}

THelmholtzFluid::~THelmholtzFluid() = default;

bool THelmholtzFluid::NoData() {
  if (DataOK) return false;
  if (Run.ErrorCode <= 0) {
    SetMessageParam(1, LoadError);
    Run.ErrorCode = msgPropertyDataUnreadable;
  }
  return true;
}

bool THelmholtzFluid::MolarBasis() const { return Settings.UnitSystem.Basis == 1; }

// ---- Constants ---------------------------------------------------------------

Extended THelmholtzFluid::isIdealGas() { return 0; }
Extended THelmholtzFluid::MolarMass() { return NoData() ? FailedOutput : Mw; }
Extended THelmholtzFluid::T_crit() { return NoData() ? FailedOutput : InternalToUser(kT, Tc); }
Extended THelmholtzFluid::P_crit() { return NoData() ? FailedOutput : InternalToUser(kP, Pc); }
Extended THelmholtzFluid::v_crit() {
  if (NoData()) return FailedOutput;
  Extended v = InternalToUser(kV, vc);
  if (MolarBasis()) v *= Mw;
  return v;
}
Extended THelmholtzFluid::T_triple() {
  if (NoData()) return FailedOutput;
  if (TTriple < 0) return Unsupported(msgDataNotAvailable, "T_triple");
  return InternalToUser(kT, TTriple);
}

Extended THelmholtzFluid::Dipole() {
  if (NoData()) return FailedOutput;
  if (DipoleMoment < 0) {
    SetMessageParam(1, "Dipole");
    Run.ErrorCode = msgDataNotAvailable;
    return FailedOutput;
  }
  return DipoleMoment;
}

Extended THelmholtzFluid::ek_LJ() {
  if (NoData()) return FailedOutput;
  SetMessageParam(1, "Lennard Jones potentials");
  if (EkLJ < 0) {
    if (ProbeOnly == 0 && Run.ErrorCode <= 0) Run.ErrorCode = msgDataNotAvailable;
    return FailedOutput;
  }
  return Settings.UnitSystem.System == 1 ? EkLJ * convert::RankinePerKelvin : EkLJ;
}

Extended THelmholtzFluid::sigma_LJ() {
  if (NoData()) return FailedOutput;
  SetMessageParam(1, "Lennard Jones potentials");
  if (SigmaLJ < 0) {
    if (ProbeOnly == 0 && Run.ErrorCode <= 0) Run.ErrorCode = msgDataNotAvailable;
    return FailedOutput;
  }
  const Extended m = SigmaLJ * 1E-10L;
  return Settings.UnitSystem.System == 1 ? m / convert::MPerFt : m;
}

Extended THelmholtzFluid::Enthalpy_fusion() {
  if (NoData()) return FailedOutput;
  SetMessageParam(1, "Enthalpy_Fusion");
  if (!(HFusion > 0)) {
    if (ProbeOnly == 0 && Run.ErrorCode <= 0) Run.ErrorCode = msgDataNotAvailable;
    return FailedOutput;
  }
  Extended h = InternalToUser(kH, HFusion);
  return MolarBasis() ? h : h / Mw;
}

Extended THelmholtzFluid::AcentricFactor() {
  if (NoData()) return FailedOutput;
  return -1 - Log10Of(P_satAnc(0.7L * Tc, 0) / Pc);
}

// ---- Terms -------------------------------------------------------------------

void THelmholtzFluid::EvalPhi0Flags(unsigned Flags, Extended Out[6], Extended Tau, Extended Delta) {
  if (!DataOK) {
    for (int k = 0; k < 6; ++k) Out[k] = 0;
    return;
  }
  EvalPhi0(*Data, Flags, Out, Tau, Delta);
}

void THelmholtzFluid::EvalPhiRFlags(unsigned Flags, Extended Out[6], Extended Tau, Extended Delta) {
  if (!DataOK) {
    for (int k = 0; k < 6; ++k) Out[k] = 0;
    return;
  }
  // The searches along an isotherm (Newton steps on the density, which ask
  // for the second delta derivative) take delta's derivatives alone, at a
  // new density each time: the tau derivatives are not summed for them. A
  // pressure alone is mostly followed by the state's other properties at
  // the same point, and sums all.
  TResidualMemo& m = ResidualMemo;
  const unsigned tauParts = HelmholtzFlag(hoT) | HelmholtzFlag(hoTT) | HelmholtzFlag(hoDT);
  if (!(m.Tau == Tau && m.Delta == Delta && (m.WithTau || !(Flags & tauParts)))) {
    m.WithTau = (Flags & tauParts) != 0 || !(Flags & HelmholtzFlag(hoDD));
    EvalPhiR(*Data, m.WithTau ? 63 : 63 & ~tauParts, m.Out, Tau, Delta);
    m.Tau = Tau;
    m.Delta = Delta;
  }
  for (int k = 0; k < 6; ++k) Out[k] = (Flags & (1u << k)) ? m.Out[k] : Extended(0);
}

void THelmholtzFluid::ForgetMemos() {
  ResidualMemo = TResidualMemo{};
  for (auto& side : SatMemo)
    for (TSatMemo& e : side) e = TSatMemo{};
  SatMemoNext[0] = SatMemoNext[1] = 0;
  for (TEquilibriumMemo& e : EquilibriumMemo) e = TEquilibriumMemo{};
  EquilibriumMemoNext = 0;
}

bool THelmholtzFluid::StateIsTheDatas() {
  if (!OwnTerms) return DataOK;
  if (StateFromDataTerms < 0) {
    // A type with term slots of its own that are the data's equation
    // arranged otherwise (grouped by their exponential) agrees to rounding.
    bool same = DataOK;
    if (same) {
      const int32_t pending = Run.ErrorCode;
      const Extended points[3][2] = {{1.3L, 0.4L}, {0.8L, 2.1L}, {2.0L, 3.0L}};
      auto near = [](Extended a, Extended b) { return std::fabs(a - b) <= 1E-12L * (std::fabs(b) + 1E-3L); };
      for (const auto& p : points) {
        Extended o[6], r[6];
        EvalPhi0(*Data, 63, o, p[0], p[1]);
        EvalPhiR(*Data, 63, r, p[0], p[1]);
        same = same && near(Phi0(p[0], p[1]), o[hoValue]) && near(Phi0_tau(p[0], p[1]), o[hoT]) &&
               near(PhiR(p[0], p[1]), r[hoValue]) && near(PhiR_delta(p[0], p[1]), r[hoD]) &&
               near(PhiR_tau(p[0], p[1]), r[hoT]);
      }
      Run.ErrorCode = pending;
    }
    StateFromDataTerms = same ? 1 : 0;
  }
  return StateFromDataTerms == 1;
}

Extended THelmholtzFluid::Phi0(Extended Tau, Extended Delta) {
  Extended o[6];
  EvalPhi0Flags(HelmholtzFlag(hoValue), o, Tau, Delta);
  return o[hoValue];
}
Extended THelmholtzFluid::PhiR(Extended Tau, Extended Delta) {
  // The types without analytic derivatives form them as difference
  // quotients of this slot, which magnify the rounding of the sum ten
  // thousandfold: it is summed in extended precision.
  if (!DataOK) return 0;
  Extended o[6];
  EvalPhiR(*Data, HelmholtzFlag(hoValue), o, Tau, Delta, true);
  return o[hoValue];
}
Extended THelmholtzFluid::PhiR_delta(Extended Tau, Extended Delta) {
  Extended o[6];
  EvalPhiRFlags(HelmholtzFlag(hoD), o, Tau, Delta);
  return o[hoD];
}
Extended THelmholtzFluid::Phi0_tau(Extended Tau, Extended Delta) {
  Extended o[6];
  EvalPhi0Flags(HelmholtzFlag(hoT), o, Tau, Delta);
  return o[hoT];
}
Extended THelmholtzFluid::PhiR_tau(Extended Tau, Extended Delta) {
  Extended o[6];
  EvalPhiRFlags(HelmholtzFlag(hoT), o, Tau, Delta);
  return o[hoT];
}

Extended THelmholtzFluid::PhiR_deltaNumeric(Extended Tau, Extended Delta) {
  return (PhiR(Tau, 1.0001L * Delta) - PhiR(Tau, 0.9999L * Delta)) / (1.0001L * Delta - 0.9999L * Delta);
}
Extended THelmholtzFluid::Phi0_tauNumeric(Extended Tau, Extended Delta) {
  return (Phi0(1.0001L * Tau, Delta) - Phi0(0.9999L * Tau, Delta)) / (1.0001L * Tau - 0.9999L * Tau);
}
Extended THelmholtzFluid::PhiR_tauNumeric(Extended Tau, Extended Delta) {
  return (PhiR(1.001L * Tau, Delta) - PhiR(0.999L * Tau, Delta)) / (1.001L * Tau - 0.999L * Tau);
}

// ---- Saturation --------------------------------------------------------------

Extended THelmholtzFluid::P_satAnc(Extended T, Extended) {
  if (!DataOK) return FailedOutput;
  return EvalAncillary(Data->PSat, T, Tc, Pc);
}

Extended THelmholtzFluid::rho_satLiq(Extended T) {
  if (!DataOK) return FailedOutput;
  const Extended rho = EvalAncillary(Data->RhoL, T, Tc, 1 / vc);
  return Data->RhoL.Refine ? RefineSatDensity(T, rho, 0) : rho;
}

Extended THelmholtzFluid::rho_satVap(Extended T) {
  if (!DataOK) return FailedOutput;
  const Extended rho = EvalAncillary(Data->RhoV, T, Tc, 1 / vc);
  return Data->RhoV.Refine ? RefineSatDensity(T, rho, 1) : rho;
}

Extended THelmholtzFluid::PressureTRho(Extended T, Extended Rho) {
  const Extended delta = Rho * vc;
  // The pressure the states report (the data's own derivative where the
  // state is the data's, as in SinglePhaseAt): a type whose slot 37 is a
  // difference quotient of the data's phir would otherwise solve for a
  // liquid density whose reported pressure is off by a part in 1E5.
  if (DeltaFromData()) {
    Extended r[6];
    EvalPhiRFlags(HelmholtzFlag(hoD), r, Tc / T, delta);
    return Rho * SpecificR() * T * (1 + delta * r[hoD]);
  }
  return Rho * SpecificR() * T * (1 + delta * PhiR_delta(Tc / T, delta));
}

// ---- Range check ---------------------------------------------------------------

namespace {
// A value converted from the user's units carries the conversion's rounding:
// an end of the range typed in other units (-157.38 C for 115.77 K) lands a
// few units in the last place outside it.
constexpr Extended InputRangeSlack = 1E-12L;
// The lowest pressure a caller may give, in kPa. A state the equation finds
// by itself may lie below it (the saturation pressure near the triple point
// of propane or propylene is 1E-7 kPa and less) and is not refused for it.
constexpr Extended LowestGivenPressure = 1E-6L;
}  // namespace

void THelmholtzFluid::CheckRange(int32_t Kind, Extended Value, Extended Slack) {
  switch (Kind) {
    case kT:
      if (Value < TMin * (1 - Slack) || Value > TMax * (1 + Slack)) {
        SetMessageParam(1, Auto(TMin, 4) + " < T [K] < " + Auto(TMax, 4));
        SetMessageParam(2, Auto(Value, 4) + " K");
        SetMessageParam(3, "");
        Run.ErrorCode = msgTemperatureOutOfRange;
        if (HelpContext > 0) Run.PendingHelpContext = HelpContext;
      }
      break;
    case kP:
      // From 1E-6 kPa: the equations are not meant for a gas more dilute
      // than that, whatever their fits reach.
      if (!(Value >= LowestGivenPressure * (1 - Slack)) || Value > PMax * (1 + Slack)) {
        SetMessageParam(1, "0 < P [kPa] < " + Auto(PMax, 4));
        Run.ErrorCode = msgPressureOutOfRange;
        if (HelpContext > 0) Run.PendingHelpContext = HelpContext;
      }
      break;
    case kX:
      if (Value < 0 || Value > 1) Run.ErrorCode = msgQualityRange;
      break;
    default:
      break;
  }
}

// ---- The state solver ------------------------------------------------------------

void THelmholtzFluid::NoConvergence(int32_t KindA, Extended ValueA, int32_t KindB, Extended ValueB) {
  if (Run.ErrorCode == msgCancelledByUser) return;  // the user's stop stays what it is
  SetMessageParam(1, KindLetter(KindA));
  SetMessageParam(2, WithUnit(ValueA, KindA));
  SetMessageParam(3, KindLetter(KindB));
  SetMessageParam(4, WithUnit(ValueB, KindB));
  Run.ErrorCode = msgPropertyNoConvergenceInputs;
}

void THelmholtzFluid::NoStateAt(Extended T, Extended P) {
  NoStableState(kT, InternalToUser(kT, T), kP, InternalToUser(kP, P));
}

void THelmholtzFluid::NoStableState(int32_t KindA, Extended ValueA, int32_t KindB, Extended ValueB) {
  if (Run.ErrorCode == msgCancelledByUser) return;
  SetMessageParam(1, KindLetter(KindA));
  SetMessageParam(2, WithUnit(ValueA, KindA));
  SetMessageParam(3, KindLetter(KindB));
  SetMessageParam(4, WithUnit(ValueB, KindB));
  Run.ErrorCode = msgEquationHasNoState;
}

void THelmholtzFluid::NoConvergence() {
  // The pair of a volume and an entropy is named (v, s), as its search is
  // described; every other pair in the order of its kinds.
  const int first = CallKind[0] == kS && CallKind[1] == kV ? 1 : 0;
  NoConvergence(CallKind[first], CallValue[first], CallKind[1 - first], CallValue[1 - first]);
}

bool THelmholtzFluid::Spend() {
  if (TrialsLeft < 0) return true;
  if ((TrialsLeft & 63) == 0) {
    CheckUserBreak();
    if (Run.ErrorCode == msgCancelledByUser) {
      TrialsSpent = true;
      TrialsLeft = 0;
      return false;
    }
  }
  if (TrialsLeft == 0 || TrialsSpent) {
    // Searches that clear an error to try elsewhere meet it again at once.
    TrialsSpent = true;
    if (Run.ErrorCode <= 0) NoConvergence();
    return false;
  }
  --TrialsLeft;
  return true;
}


// The temperatures a search along an isobar may try: a little beyond the
// range, so that a state given just outside it is found and refused with the
// range message rather than left unsolved (the range check of the solve
// refuses it); no further below, where the equations have spurious roots.
Extended THelmholtzFluid::SearchTLow() const { return 0.9L * TMin; }
Extended THelmholtzFluid::SearchTHigh() const { return 1.5L * TMax; }


void THelmholtzFluid::SolveState(int32_t NArgs, int32_t Need, int32_t Kind1, int32_t Kind2, Extended Value1,
                                 Extended Value2) {
  const int32_t pending = Run.ErrorCode;
  Run.ErrorCode = 0;
  if (NoData()) return;
  ForgetMemos();
  if (NArgs != 2) {
    Run.ErrorCode = Kind1 == 0 ? msgBadPropertyIndicator : msgTwoIndependentVariables;
    Run.PendingHelpContext = HelpPropertyIndicators;
    return;
  }
  if (Kind1 == Kind2) {
    Run.ErrorCode = msgIdenticalIndependents;
    return;
  }
  if (Kind1 == Need || Kind2 == Need) {
    Run.ErrorCode = msgDependentIsIndependent;
    Run.PendingHelpContext = HelpPropertyIndicators;
    return;
  }
  if (Kind1 < 1 || Kind1 > 7 || Kind2 < 1 || Kind2 > 7) {
    Run.ErrorCode = msgBadPropertyIndicator;
    Run.PendingHelpContext = HelpPropertyIndicators;
    return;
  }
  if (ProbeOnly) {
    // A probe solves nothing: an error already pending (the refusal of a
    // reference option while the object was built) stays for the caller.
    if (pending > 0) Run.ErrorCode = pending;
    return;
  }
  if (Kind1 > Kind2) {
    std::swap(Kind1, Kind2);
    std::swap(Value1, Value2);
  }
  TFluidRec* rec = FluidEntry(EosFluidIndex);
  const Extended option = rec ? rec->ReferenceState : 0;
  auto& L = Last();
  // The last state is reused only when it was solved from the same pair of
  // kinds: a state of another pair that happens to share the two values (the
  // s and P of a two-phase state solved from T and x) would answer with what
  // that pair found, where this pair's own flash finds its own state (its
  // saturation temperature from P, for one), and the answer would depend on
  // the call before. Entry 8 holds the pair's kinds.
  const Extended pairKey = Kind1 * 10 + Kind2;
  if (L[10] == EosFluidIndex && L[8] == pairKey && std::fabs(Value1 - L[Kind1]) < 1E-9L &&
      std::fabs(Value2 - L[Kind2]) < 1E-9L && L[11] == option && !(Kind1 == kT && Kind2 == kP)) {
    Run.ErrorCode = pending;
    return;
  }
  if (!std::isfinite(static_cast<double>(Value1)) || !std::isfinite(static_cast<double>(Value2))) {
    Run.ErrorCode = msgPropertyPairUnavailable;
    return;
  }
  CallKind[0] = Kind1;
  CallKind[1] = Kind2;
  CallValue[0] = Value1;
  CallValue[1] = Value2;
  const Extended hOffset = rec ? rec->EnthalpyOffset : 0, sOffset = rec ? rec->EntropyOffset : 0;
  Extended in[2] = {Value1, Value2};
  const int32_t kinds[2] = {Kind1, Kind2};
  for (int k = 0; k < 2; ++k) {
    ConvertInputToSI(kinds[k], in[k]);
    if (kinds[k] == kH || kinds[k] == kU) in[k] += hOffset;
    if (kinds[k] == kS) in[k] += sOffset;
  }
  if (!SkipRangeCheck) {
    CheckRange(Kind1, in[0], InputRangeSlack);
    if (Run.ErrorCode > 0) return;
    CheckRange(Kind2, in[1], InputRangeSlack);
    if (Run.ErrorCode > 0) return;
    // A value let in by the slack is the end of the range it rounds: the
    // saturation of a temperature a rounding below TMin (the lowest
    // temperature typed in C) was the ancillary line's, 1 % off the
    // equation's (hydrogen at -259.2 C).
    for (int k = 0; k < 2; ++k) {
      if (kinds[k] == kT) in[k] = std::clamp(in[k], TMin, TMax);
      if (kinds[k] == kP && in[k] > PMax) in[k] = PMax;
    }
  }
  // Per kilogram inside the flash.
  if (MolarBasis())
    for (int k = 0; k < 2; ++k)
      if (kinds[k] >= kH && kinds[k] <= kV) in[k] /= Mw;
  W = TWork{};
  const Extended a = in[0], b = in[1];
  // The iterations try states far from the answer (a trial temperature near
  // zero, a density beyond the liquid's): their overflows and invalid
  // operations are no fault of the call's result, which is tested for being
  // finite below. The flags they raise are taken back.
  constexpr int FaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  const int flagsBefore = fetestexcept(FaultFlags);
  const int32_t outerTrials = TrialsLeft;
  TrialsLeft = MaxTrials;
  TrialsSpent = false;
  // The searches of (P, h), (P, u), (P, s), (h, s) and (u, s) go no further
  // below the range than 0.9 TMin (the equations have spurious roots far
  // below it), and a state colder than that was searched for at length and
  // not found. h, u and s rise with T along an isobar, and with P (and T)
  // along an isentrope: a value below the one of the range's lowest
  // temperature on the same isobar or isentrope names a state below the
  // range, refused as that temperature given would be. (An isentrope is
  // looked at only below the saturated liquid's entropy there: a liquid.)
  auto belowRange = [&]() {
    if (SkipRangeCheck || !(pairKey == 23 || pairKey == 24 || pairKey == 25 || pairKey == 35 || pairKey == 45))
      return false;
    const bool isobar = Kind1 == kP;
    const int32_t kind = isobar ? Kind2 : Kind1;
    if (isobar) {
      FlashTP(TMin, a);
    } else {
      const Extended vL = SatVolume(TMin, 0);
      if (!(vL > 0) || Run.ErrorCode > 0) return false;
      StateAt(TMin, Tc / TMin, vc / vL);
      if (Run.ErrorCode > 0 || !(b < W.s)) return false;
      FlashTY(kS, TMin, b);
    }
    const Extended atTMin = kind == kH ? W.h : kind == kU ? W.u : W.s;
    if (Run.ErrorCode > 0 || TrialsSpent || !(W.P > 0)) return false;
    // (A state at the lowest temperature itself, its value given back to
    // the rounding, is in the range.)
    const Extended slack = 1E-10L * (std::fabs(atTMin) + (kind == kS ? SpecificR() : SpecificR() * TMin));
    if (!((isobar ? b : a) < atTMin - slack)) return false;
    // Far beyond the pressures it was fitted at, an equation's h, u and s
    // can fall with T along an isobar from the lowest temperature (methanol
    // at 770 MPa, with a negative cp): the value then names states in the
    // range all the same.
    if (isobar) {
      FlashTP(TMin * (1 + 1E-3L), a);
      const Extended above = kind == kH ? W.h : kind == kU ? W.u : W.s;
      if (Run.ErrorCode > 0 || !(above > atTMin)) return false;
    }
    return true;
  };
  const bool below = belowRange();
  if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
  TrialsLeft = MaxTrials;
  TrialsSpent = false;
  W = TWork{};
  if (below) {
    CheckRange(kT, 0);
    SetMessageParam(2, "below " + Auto(TMin, 4) + " K");
  } else if (Run.ErrorCode != msgCancelledByUser) {
    switch (Kind1 * 10 + Kind2) {
      case 12:
        FlashTP(a, b);
        if (Run.ErrorCode <= 0 && W.x == -100) GlideTP(a, b);
        break;
      case 13: FlashTY(kH, a, b); break;
      case 14: FlashTY(kU, a, b); break;
      case 15: FlashTY(kS, a, b); break;
      case 16: FlashTV(a, b); break;
      case 17: FlashTX(a, b); break;
      case 23: FlashPY(kH, a, b); break;
      case 24: FlashPY(kU, a, b); break;
      case 25: FlashPY(kS, a, b); break;
      case 26: FlashPV(a, b); break;
      case 27: FlashPX(a, b); break;
      case 34: Run.ErrorCode = msgEnthalpyAndIntEnergy; break;
      case 35: FlashYS(kH, a, b); break;
      case 36: FlashYV(kH, a, b); break;
      case 37: FlashYX(kH, a, b); break;
      case 45: FlashYS(kU, a, b); break;
      case 46: FlashYV(kU, a, b); break;
      case 47: FlashYX(kU, a, b); break;
      case 56: FlashSV(a, b); break;
      case 57: FlashYX(kS, a, b); break;
      case 67: FlashYX(kV, a, b); break;
      default: Run.ErrorCode = msgBadPropertyIndicator; break;
    }
  }
  if (Run.ErrorCode <= 0 && !TrialsSpent && W.T >= Tc && (W.x == 100 || W.x == -100) && W.v > 0 && W.P > 0 &&
      pairKey != 12 && pairKey != 16) {
    // Above Tc an equation can bend an isotherm into a loop (isopentane,
    // ethanol, krypton, n-heptane, R116 a little above their Tc): a search
    // can settle on a density of the loop, where the pressure falls as the
    // density rises (a state no fluid has) or on a branch far from the one
    // the (T, P) state of the same pressure is on (ethanol's (P, v) at
    // 0.00305 m^3/kg, where the state of that T and P has 0.00602; near the
    // critical point the (T, P) state's volume is ill-conditioned, and a
    // fifth of it is no other branch). Neither is an answer: the fluid has
    // no stable state with the pair's values there.
    const TWork found = W;
    const int32_t pending = Run.ErrorCode;
    const Extended rho = 1 / found.v, drho = 1E-6L * rho;
    bool stable = PressureTRho(found.T, rho + drho) > PressureTRho(found.T, rho - drho);
    if (stable) {
      FlashTP(found.T, found.P);
      stable = Run.ErrorCode > 0 || std::fabs(W.v / found.v - 1) <= 0.2L;
    }
    if (Run.ErrorCode != msgCancelledByUser) {
      Run.ErrorCode = pending;
      W = found;
      // (h, s) or (u, s) of a state between the end of the equation's
      // saturation line and Tc, one state for every quality there, is that
      // state (the searches above Tc meet the pair again on the loop).
      if (!stable && (pairKey == 35 || pairKey == 45)) {
        const bool spent = TrialsSpent;
        stable = PastLineEndYS(pairKey == 35 ? kH : kU, a, b);
        if (!stable && Run.ErrorCode != msgCancelledByUser) {
          Run.ErrorCode = pending;
          TrialsSpent = spent;
          W = found;
        }
      }
      if (!stable) NoStableState(CallKind[0], CallValue[0], CallKind[1], CallValue[1]);
    }
  }
  if (Run.ErrorCode <= 0 && !TrialsSpent && !IsPseudoPure && (W.x == 0 || W.x == 1) && W.T < Tc &&
      (pairKey == 26 || pairKey == 36 || pairKey == 46 || pairKey == 56 || pairKey == 35 || pairKey == 45))
    SettleSaturatedMark(Kind1, a, Kind2, b);
  // A liquid's h (or u) and s hardly tell its pressure: a search can settle
  // a liquid a little below the saturation pressure, on the vapour's side of
  // the line, which no liquid of the fluid is. Where the saturated liquid at
  // the same temperature gives the pair back as closely, it is the answer
  // (x = 0, at the saturation pressure).
  if (Run.ErrorCode <= 0 && !TrialsSpent && !IsPseudoPure && W.x == -100 && W.T < Tc &&
      (pairKey == 35 || pairKey == 45)) {
    const TWork found = W;
    const int32_t pending = Run.ErrorCode;
    const Extended Ps = SatPressure(found.T, 0);
    bool settled = false;
    if (Run.ErrorCode <= 0 && found.P < Ps) {
      const Extended vs = SatVolume(found.T, 0);
      if (vs > 0 && Run.ErrorCode <= 0) {
        StateAt(found.T, Tc / found.T, vc / vs);
        const Extended A = Kind1 == kH ? W.h : W.u;
        settled = Run.ErrorCode <= 0 && std::fabs(A - a) <= 1E-9L * ValueScale(Kind1, a, found.T) &&
                  std::fabs(W.s - b) <= 1E-9L * ValueScale(kS, b, found.T);
        if (settled) {
          W.P = Ps;
          W.x = 0;
        }
      }
    }
    if (Run.ErrorCode != msgCancelledByUser) {
      Run.ErrorCode = pending;
      if (!settled) W = found;
    }
  }
  if (TrialsSpent) {
    // A search cut short answers nothing, whatever it left behind.
    TrialsSpent = false;
    if (Run.ErrorCode != msgCancelledByUser) {
      Run.ErrorCode = 0;
      NoConvergence();
    }
  }
  if (const int raised = fetestexcept(FaultFlags) & ~flagsBefore) feclearexcept(raised);
  TrialsLeft = outerTrials;
  // A result that is not a number is a failure, never a value.
  const Extended w[7] = {W.T, W.P, W.h, W.u, W.s, W.v, W.x};
  if (Run.ErrorCode <= 0)
    for (Extended x : w)
      if (!std::isfinite(static_cast<double>(x))) {
        NoConvergence();
        break;
      }
  // A returned state gives back its two inputs; one that does not (a
  // secant stalled on a step of its function, a root on the wrong branch)
  // is a failure, never a value.
  if (Run.ErrorCode <= 0) {
    const Extended absTol[8] = {0, 1E-4L, 1E-3L, 1E-3L, 1E-3L, 1E-6L, 0, 1E-9L};
    for (int k = 0; k < 2; ++k) {
      const Extended got = w[kinds[k] - 1];
      if (!(std::fabs(got - in[k]) <= 1E-5L * std::fabs(in[k]) + absTol[kinds[k]])) {
        NoConvergence();
        break;
      }
    }
  }
  if (Run.ErrorCode <= 0 && !SkipRangeCheck) {
    // A search that ends far outside the range has wandered off; a (T, v)
    // state is evaluated, not searched, and however far beyond the range
    // its pressure lies, the range is what the message names.
    if (pairKey != 16 && FarOutsideRange(W.T, W.P, TMin, TMax, PMax)) {
      NoConvergence();
    } else {
      // A state found outside the range is refused as the same temperature
      // or pressure given would be. A search settles its pair to a part in
      // 1E7 (of h, u or s) and may land that far beyond a bound it was
      // given at: a state within a part in 1E7 of the bound is the state
      // at the bound.
      constexpr Extended FoundSlack = 1E-7L;
      CheckRange(kT, W.T, FoundSlack);
      // Only a given pressure has the lower end: a state found below it
      // (a saturated state near the triple point, the wet state of an (h, s)
      // pair there) is the equation's, and positive (tested below).
      if (Run.ErrorCode <= 0 && W.P >= LowestGivenPressure) CheckRange(kP, W.P, FoundSlack);
    }
  }
  // A state searched for has a positive pressure; only a given (T, v) may
  // name a liquid under tension.
  if (Run.ErrorCode <= 0 && !(W.P > 0) && pairKey != 16) NoConvergence();
  if (Run.ErrorCode > 0) {
    for (int k = 1; k <= 11; ++k) L[k] = 999;
    return;
  }
  const bool molar = MolarBasis();
  const Extended perBasis = molar ? Mw : Extended(1);
  L[1] = InternalToUser(kT, W.T);
  L[2] = InternalToUser(kP, W.P);
  L[3] = InternalToUser(kH, W.h - hOffset / perBasis) * perBasis;
  L[4] = InternalToUser(kU, W.u - hOffset / perBasis) * perBasis;
  L[5] = InternalToUser(kS, W.s - sOffset / perBasis) * perBasis;
  L[6] = InternalToUser(kV, W.v) * perBasis;
  L[7] = W.x;
  L[10] = EosFluidIndex;
  L[11] = option;
  L[8] = pairKey;
  // The given values themselves stand for the pair's own kinds (a search
  // settles its value to a part in 1E7, and a slot never returns a given
  // kind): the next call with the same inputs, for another property of
  // the state, finds it remembered instead of searching again.
  L[Kind1] = Value1;
  L[Kind2] = Value2;
}

// A liquid is so stiff that a compressed liquid a fraction of a per cent
// above its saturation pressure lies within a part in 1E9 of the saturated
// liquid's volume, well inside the band in which QualityFromVolume takes a
// volume for the saturated one (the band a search's temperature needs, a
// little off the state's own). The pressure tells them apart: a state is
// saturated only when its pressure is the saturation pressure, that is when
// the saturated state whose volume (or entropy, for (h, s) and (u, s)) is
// the given one also has the pair's other value, to the rounding of the
// pair. That state is then the answer, at its saturation pressure; any
// other is the single phase (or wet state) the search found, marked by its
// volume alone.
void THelmholtzFluid::SettleSaturatedMark(int32_t KindA, Extended A, int32_t KindB, Extended B) {
  const int side = W.x == 0 ? 0 : 1;
  const TWork found = W;
  const int32_t pending = Run.ErrorCode;
  auto pick = [](int32_t K, const TSat& S) {
    switch (K) {
      case kP: return S.P;
      case kH: return S.h;
      case kU: return S.u;
      case kS: return S.s;
      default: return S.v;
    }
  };
  // The saturated state of the side at T (only its volume when that is
  // what is matched).
  auto sat = [&](Extended T, TSat& S, bool Full) {
    const Extended v = SatVolume(T, side);
    if (!(v > 0) || Run.ErrorCode > 0) return false;
    S = TSat{v, 0, 0, 0, 0};
    if (!Full) return true;
    StateAt(T, Tc / T, vc / v);
    if (Run.ErrorCode > 0) return false;
    S = TSat{v, W.u, W.h, W.s, W.P};
    return true;
  };
  // The saturation temperature of the given volume or entropy: Newton
  // steps along the side's saturated states from the temperature found.
  const bool full = KindB != kV;
  Extended T = found.T;
  TSat S;
  bool ok = sat(T, S, full);
  for (int n = 0; ok && n < 20; ++n) {
    const Extended dT = 1E-7L * T;
    TSat S2;
    if (!sat(T + dT, S2, full)) {
      ok = false;
      break;
    }
    const Extended slope = (pick(KindB, S2) - pick(KindB, S)) / dT;
    const Extended step = (pick(KindB, S) - B) / slope;
    if (!std::isfinite(static_cast<double>(step)) || !(T - step > 0) || !(T - step < Tc)) {
      ok = false;
      break;
    }
    T -= step;
    ok = sat(T, S, full);
    if (std::fabs(step) <= 1E-15L * T) break;
  }
  if (ok && !full) {
    StateAt(T, Tc / T, vc / S.v);
    ok = Run.ErrorCode <= 0;
    if (ok) S = TSat{S.v, W.u, W.h, W.s, W.P};
  }
  // (A pressure to a part in 1E10, an energy or entropy to a part in 1E12
  // of its scale: the saturated states, each from a search of the phase
  // equilibrium, give back a saturated state's own values to parts in
  // 1E13; a liquid a part in 1E5 above a saturation pressure of a
  // kilopascal differs by more.)
  const Extended tolB = 1E-12L * (KindB == kV ? std::fabs(B) : ValueScale(KindB, B, T));
  const Extended tolA = (KindA == kP ? 1E-10L : 1E-12L) * ValueScale(KindA, A, T);
  // And the state found has the pressure of the saturated state at its own
  // temperature (the equation's at the saturated volume), to a part in 1E6
  // and to what the rounding of its volume moves a stiff liquid's pressure
  // by: its search settles the pair to the rounding, and a saturated state
  // found on the single-phase side lies there within that much of it.
  // ((u, s) is the exception: at a liquid's entropy its u changes by P dv
  // alone, and its search does not settle the pressure that far.)
  bool atSaturation = KindA == kU && KindB == kS;
  if (ok && !atSaturation) {
    const Extended vs = SatVolume(found.T, side);
    if (vs > 0 && Run.ErrorCode <= 0) {
      SinglePhaseAt(found.T, Tc / found.T, vc / vs);
      const Extended Ps = W.P, d = vc / found.v, dd = 1E-9L * d;
      SinglePhaseAt(found.T, Tc / found.T, d + dd);
      const Extended above = W.P;
      SinglePhaseAt(found.T, Tc / found.T, d);
      const Extended slope = std::fabs((above - W.P) / dd) * d;  // |dP/d ln rho|
      atSaturation = Run.ErrorCode <= 0 && std::isfinite(static_cast<double>(slope)) &&
                     std::fabs(found.P - Ps) <= 1E-6L * std::fabs(Ps) + 1E-15L * slope;
    }
  }
  if (ok && atSaturation && std::fabs(pick(KindB, S) - B) <= tolB && std::fabs(pick(KindA, S) - A) <= tolA) {
    W.T = T;
    W.P = KindA == kP ? A : S.P;
    W.h = S.h;
    W.u = S.u;
    W.s = S.s;
    W.v = KindB == kV ? B : S.v;
    W.x = side;
    Run.ErrorCode = pending;
    return;
  }
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = pending;
  W = found;
  const Extended vL = SatVolume(W.T, 0), vV = SatVolume(W.T, 1);
  Run.ErrorCode = pending;
  if (!(vL > 0) || !(vV > 0)) W.x = W.v < vc ? -100 : 100;
  else if (W.v < vL) W.x = -100;
  else if (W.v > vV) W.x = 100;
  else W.x = vV > vL ? (W.v - vL) / (vV - vL) : 1;
}

void THelmholtzFluid::PropsFromTRho(Extended Tau, Extended Delta, Extended& U, Extended& H, Extended& S) {
  if (Tau > 1000) {
    // Within a solve the message names the call's inputs; a state asked
    // for by the program itself (a reference state, a plot line) has none.
    if (TrialsLeft >= 0) {
      NoConvergence();
    } else {
      Run.ErrorCode = msgPropertyNoConvergenceInputs;
      for (int k = 1; k <= 4; ++k) SetMessageParam(k, "");
    }
    U = H = S = -999;
    return;
  }
  const Extended T = Tc / Tau, R = SpecificR();
  Extended phi0, phir, phi0t, phirt;
  if (DataOK && !OwnTerms) {
    Extended o[6], r[6];
    EvalPhi0(*Data, HelmholtzFlag(hoValue) | HelmholtzFlag(hoT), o, Tau, Delta);
    EvalPhiRFlags(HelmholtzFlag(hoValue) | HelmholtzFlag(hoT), r, Tau, Delta);
    phi0 = o[hoValue];
    phi0t = o[hoT];
    phir = r[hoValue];
    phirt = r[hoT];
  } else {
    phi0 = Phi0(Tau, Delta);
    phir = PhiR(Tau, Delta);
    phi0t = Phi0_tau(Tau, Delta);
    phirt = PhiR_tau(Tau, Delta);
  }
  U = R * T * Tau * (phi0t + phirt);
  H = U + W.P * vc / Delta;
  S = (U - R * T * (phi0 + phir)) / T;
}

void THelmholtzFluid::StateFromTRho(Extended Tau, Extended Delta) { StateAt(Tc / Tau, Tau, Delta); }

void THelmholtzFluid::StateAt(Extended T, Extended Tau, Extended Delta) {
  W.P = W.u = W.h = W.s = -999;
  if (!Spend()) return;
  const Extended rho = Delta / vc, v = 1 / rho;
  W.T = T;
  W.v = v;
  // The saturated volumes, each a small iteration, only as far as they are
  // needed: a liquid clearly denser than the saturated liquid, or a vapour
  // clearly lighter than the saturated vapour, is a single phase whatever
  // the other saturated volume is.
  Extended vL = 0, vV = 0;
  if (T < Tc) {
    if (v < vc) {
      vL = SatVolume(T, 0);
      if (vL > 0 && !(v < vL * (1 - 1E-9L) - 1E-9L)) vV = SatVolume(T, 1);
    } else {
      vV = SatVolume(T, 1);
      if (vV > 0 && !(v > vV * (1 + 1E-9L) + 1E-9L)) {
        vL = SatVolume(T, 0);
        if (!(vL > 0)) vV = 0;
      } else {
        vV = 0;
      }
    }
  }
  if (vV > 0) {
    // The saturated liquid itself: its volume as the saturated states give
    // it, or as a caller gives it back rounded to a double. No wider: a
    // liquid is so stiff that a part in 1E9 of its volume is about a pascal
    // of its pressure (one per cent of a saturation pressure of a tenth of a
    // kilopascal), and a compressed liquid that near the saturated one keeps
    // its own pressure.
    if (std::fabs(v - vL) / vL < 2.5E-16L) {
      W.P = SatPressure(T, 0);
      PropsFromTRho(Tau, vc / std::fabs(v), W.u, W.h, W.s);
      return;
    }
    if (std::fabs(v - vV) < 1E-9L) {
      W.P = SatPressure(T, 1);
      PropsFromTRho(Tau, vc / std::fabs(v), W.u, W.h, W.s);
      return;
    }
    if (vL <= v && v <= vV) {
      const Extended q = vV > vL ? (v - vL) / (vV - vL) : Extended(1);
      W.P = SatPressure(T, q);
      Extended uL, hL, sL, uV, hV, sV;
      PropsFromTRho(Tau, vc / std::fabs(vL), uL, hL, sL);
      if (Run.ErrorCode > 0) return;
      PropsFromTRho(Tau, vc / vV, uV, hV, sV);
      if (Run.ErrorCode > 0) return;
      if (IsPseudoPure) {
        // The saturated ends as the saturated states are (each at its own
        // line's pressure), mixed as every wet state is.
        const Extended Pb = SatPressure(T, 0), Pd = SatPressure(T, 1), x = W.x;
        WetState(T, TSat{vL, uL, uL + Pb * vL, sL, Pb}, TSat{vV, uV, uV + Pd * vV, sV, Pd}, q);
        W.v = v;
        W.x = x;  // the callers set the quality
        return;
      }
      W.u = (1 - q) * uL + q * uV;
      W.s = (1 - q) * sL + q * sV;
      W.h = W.u + W.P * v;
      return;
    }
  }
  SinglePhaseAt(T, Tau, Delta);
}

void THelmholtzFluid::SinglePhaseAt(Extended T, Extended Tau, Extended Delta) {
  const Extended rho = Delta / vc, v = 1 / rho;
  W.T = T;
  W.v = v;
  if (DataOK && !OwnTerms && Tau <= 1000) {
    // One pass of each evaluator for the pressure and the properties.
    Extended o[6], r[6];
    EvalPhi0(*Data, HelmholtzFlag(hoValue) | HelmholtzFlag(hoT), o, Tau, Delta);
    EvalPhiRFlags(HelmholtzFlag(hoValue) | HelmholtzFlag(hoD) | HelmholtzFlag(hoT), r, Tau, Delta);
    const Extended R = SpecificR();
    W.P = rho * R * T * (1 + Delta * r[hoD]);
    W.u = R * T * Tau * (o[hoT] + r[hoT]);
    W.h = W.u + W.P * v;
    W.s = (W.u - R * T * (o[hoValue] + r[hoValue])) / T;
    return;
  }
  W.P = rho * SpecificR() * T * (1 + Delta * PhiR_delta(Tau, Delta));
  PropsFromTRho(Tau, Delta, W.u, W.h, W.s);
}

void THelmholtzFluid::SatStates(Extended T, TSat& L, TSat& V) {
  const Extended tau = Tc / T;
  const Extended vL = SatVolume(T, 0), vV = SatVolume(T, 1);
  if (!(vL > 0) || !(vV > 0)) {
    NoConvergence();
    return;
  }
  StateAt(T, tau, vc / vL);
  L = TSat{W.v, W.u, W.h, W.s, W.P};
  if (Run.ErrorCode > 0) return;
  StateAt(T, tau, vc / vV);
  V = TSat{W.v, W.u, W.h, W.s, W.P};
}

// A wet state is the lever-rule mixture of the saturated liquid and vapour
// at its temperature in h, s and v, at the pressure P_satAnc(T, x): for a
// pure fluid the saturation pressure, for the pseudo-pure air the pressure
// between its bubble and dew lines that its quality gives, as the (T, x)
// and (P, x) pairs define it. Every pair that finds a wet state of the
// pseudo-pure fluid finds this one, so that the pairs give back one
// another's states (the (P, h) pair's temperature taken linear in x
// between the bubble and dew temperatures of P, and the pressure of the
// dew line, left its states up to 1 K from the (T, x) state of the same
// quality). A pure fluid's u is the mixture's, h - P v.
Extended THelmholtzFluid::WetValue(int32_t Kind, Extended T, const TSat& L, const TSat& V, Extended X) {
  const Extended h = L.h + X * (V.h - L.h), v = L.v + X * (V.v - L.v);
  switch (Kind) {
    case kH: return h;
    case kS: return L.s + X * (V.s - L.s);
    case kV: return v;
    default: return IsPseudoPure ? h - SatPressure(T, X) * v : L.u + X * (V.u - L.u);
  }
}

Extended THelmholtzFluid::WetQuality(int32_t Kind, Extended T, const TSat& L, const TSat& V, Extended Y) {
  const Extended yL = WetValue(Kind, T, L, V, 0), yV = WetValue(Kind, T, L, V, 1);
  if (!(yV != yL)) return 1;
  Extended x = (Y - yL) / (yV - yL);
  // The pseudo-pure fluid's u is quadratic in x (P and v are both linear):
  // Newton steps from the straight line's quality.
  if (IsPseudoPure && Kind == kU) {
    for (int n = 0; n < 20; ++n) {
      const Extended dx = 1E-6L;
      const Extended f = WetValue(kU, T, L, V, x) - Y;
      const Extended d = (WetValue(kU, T, L, V, x + dx) - WetValue(kU, T, L, V, x - dx)) / (2 * dx);
      if (!(d != 0)) break;
      const Extended step = f / d;
      x -= step;
      if (std::fabs(step) < 1E-14L) break;
    }
  }
  return x;
}

// The pseudo-pure fluid at T below Tc and a pressure between its dew and
// bubble pressures is wet, of the quality whose P_satAnc(T, x) is P (as the
// (T, x) pair has it), not the liquid that the (T, P) flash finds below its
// bubble pressure (where the equation has no liquid there, near Tc, the
// flash's vapour root stands, as for a pure fluid). False, the working state
// untouched, when (T, P) is not such a state or the saturated states are
// not to be had.
bool THelmholtzFluid::GlideTP(Extended T, Extended P) {
  if (!IsPseudoPure || !(T > 0) || T >= Tc) return false;
  const Extended Pb = SatPressure(T, 0), Pd = SatPressure(T, 1);
  if (!(Pb > Pd) || !(P > Pd) || P > Pb) return false;
  if (!(SatVolume(T, 0) > 0) || !(SatVolume(T, 1) > 0)) return false;
  const TWork liquid = W;
  TSat L, V;
  SatStates(T, L, V);
  if (Run.ErrorCode > 0) {
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    W = liquid;
    return false;
  }
  WetState(T, L, V, (Pb - P) / (Pb - Pd));
  W.P = P;
  return true;
}

void THelmholtzFluid::WetState(Extended T, const TSat& L, const TSat& V, Extended X) {
  W.T = T;
  W.x = X;
  W.P = IsPseudoPure ? SatPressure(T, X) : V.P;
  W.h = L.h + X * (V.h - L.h);
  W.s = L.s + X * (V.s - L.s);
  W.v = L.v + X * (V.v - L.v);
  W.u = IsPseudoPure ? W.h - W.P * W.v : L.u + X * (V.u - L.u);
}

namespace {

// The warning of a (T, P) state whose only root lies inside the dome of the
// ancillary saturation line (message 1497 of the catalogue).
constexpr int NearCriticalOnlyRootWarning = 1497;
// The same where that root lies beyond the saturated volume of its own
// phase (message 1499 of the catalogue).
constexpr int NearCriticalOnlyRootBeyondWarning = 1499;
// The warning of a (T, P) root of the expected phase that lies inside that
// dome (message 1498 of the catalogue).
constexpr int NearCriticalRootInsideDomeWarning = 1498;

void Error204(Extended P, Extended T) {
  SetMessageParam(1, WithUnit(InternalToUser(kP, P), kP));
  SetMessageParam(2, WithUnit(InternalToUser(kT, T), kT));
  Run.ErrorCode = msgSaturationPressureGiven;
}

}  // namespace

int THelmholtzFluid::FlashTP(Extended T, Extended P) {
  if (!Spend()) return 0;
  if (T <= 0) {
    Run.ErrorCode = msgNegativeAbsoluteTemperature;
    return 0;
  }
  if (P <= 0) {
    Run.ErrorCode = msgNegativeAbsolutePressure;
    return 0;
  }
  const Extended R = SpecificR();
  Extended Z = 0.91L;
  if (P / Pc > 10) Z = 1 + 0.1L * std::exp(-0.36L * T / Tc) * (P / Pc - 10);
  const Extended vIdeal = Z * R * T / P;

  Extended tau = Tc / T;
  if (tau == 1) tau = 0.999999L;
  // The density where the iteration ended (the state is evaluated there).
  Extended lastDelta = 0;
  // Newton steps on delta with the pressure's analytic derivative, where the
  // type's phir_delta is the data's own evaluator (the evaluation gives the
  // second derivative with the first): the root in about half the secant's
  // steps. A step that does not lower the residual is halved (up to 12
  // times). False when the steps do not settle (the isotherm bends back or
  // is flat on the way): the secant below then runs from the same start.
  auto newton = [&](Extended& v, int& steps) -> bool {
    const Extended RT = R * T / vc;
    auto F = [&](Extended d, Extended& dF) {
      Extended r[6];
      EvalPhiRFlags(HelmholtzFlag(hoD) | HelmholtzFlag(hoDD), r, tau, d);
      dF = RT * (1 + 2 * d * r[hoD] + d * d * r[hoDD]);
      return RT * d * (1 + d * r[hoD]) - P;
    };
    Extended d = vc / v, dF = 0;
    Extended f = F(d, dF);
    for (int n = 1; n <= 30; ++n) {
      if (!std::isfinite(static_cast<double>(f))) return false;
      // Converged: the next step would move the density by less than 1e-11
      // of itself (a residual in kPa would not do: at a low pressure 1E-7
      // kPa is a large part of the pressure).
      if (std::fabs(f) <= 1E-11L * d * std::fabs(dF)) {
        steps = n;
        v = vc / d;
        lastDelta = d;
        return true;
      }
      if (!(dF > 0) || !std::isfinite(static_cast<double>(dF))) return false;
      const Extended step = f / dF;
      Extended next = d - step, fNext = 0, dFNext = 0;
      for (int k = 1;; ++k) {
        if (next > 0) {
          fNext = F(next, dFNext);
          if (std::fabs(fNext) <= std::fabs(f)) break;
        }
        if (k > 12) return false;
        next = d - std::ldexp(step, -k);
      }
      // A step of a few units of the last digit: the residual is at the
      // rounding of the terms (a stiff liquid at a high pressure).
      const bool settled = std::fabs(next - d) <= 1E-13L * d;
      d = next;
      f = fNext;
      dF = dFNext;
      if (settled) {
        steps = n + 1;
        v = vc / d;
        lastDelta = d;
        return true;
      }
    }
    return false;
  };
  const bool useNewton = DeltaFromData();

  // The density iteration: a secant on delta for the pressure residual.
  auto iterate = [&](Extended& v) -> int {
    if (useNewton) {
      const Extended start = v;
      int steps = 0;
      if (newton(v, steps)) return steps;
      v = start;
    }
    auto F = [&](Extended d) { return PressureTRho(Tc / tau, d / vc) - P; };
    Extended d0 = vc / v, F0 = F(d0);
    Extended d1 = 0.98L * d0, F1 = F(d1);
    int n = 1;
    do {
      ++n;
      if (F1 == F0) {
        Error204(P, T);
        if (n > 3 && std::fabs(F1) < 1E-5L) Run.ErrorCode = 0;
        v = vc / d1;
        lastDelta = d1;
        return n;
      }
      Extended step = F1 * (d1 - d0) / (F1 - F0);
      Extended next = d1 - step;
      for (int k = 0; k < 20 && next < 0; ++k) {
        step /= 2;
        next = d1 - step;
      }
      if (next < 0) next = vc / (0.7L * R * T / P);
      d0 = d1;
      F0 = F1;
      if (next > 0) F1 = F(next);
      else ThrottledBeep();
      if (std::fabs(F1) > std::fabs(F0) || next < 0) {
        for (int j = 1; j <= 12; ++j) {
          next = d0 - step / std::ldexp(1.0L, j);
          if (next > 0) F1 = F(next);
          if (std::fabs(F1) < std::fabs(F0) && next > 0) break;
        }
      }
      d1 = next;
      // Done when the residual is small both in kPa and against P, or the
      // last step moved the density by a rounding's worth.
    } while (!((std::fabs(F1) < 1E-7L && (std::fabs(F1) <= 1E-12L * P || std::fabs(d1 - d0) <= 1E-12L * d1)) ||
               n > 50 || Run.ErrorCode > 0));
    v = vc / d1;
    lastDelta = d1;
    return n;
  };

  Extended v = vIdeal;
  int steps = 0;
  // Where the root's phase was decided against the pressure's side of the
  // ancillary's saturation line: -1 liquid, 1 vapour.
  int phase = 0;
  // Within 1 % below Tc the saturated volumes bracket v_c unevenly (an
  // equation whose line ends below Pc has its liquid above v_c there): a
  // state denser than the saturated liquid is a liquid, one lighter than the
  // saturated vapour a vapour, whatever v_c says (n-hexane's liquid 1.8 K
  // below Tc was marked a vapour).
  // (Each mark where the pressure's side of the line agrees: above the
  // bubble pressure for a liquid, below the dew pressure for a vapour.)
  // The pressure below which a state beside the line below Tc is marked a
  // liquid or a vapour: Pc, but for the pseudo-pure fluid its critical
  // pressure, above its reducing one (the maxcondentherm's), where its
  // bubble line ends: air 0.04 K below its critical temperature has a
  // bubble pressure above the reducing pressure, and a liquid above that
  // was marked a vapour.
  const Extended markPc = IsPseudoPure ? std::max(Pc, Data->Constant("PCRIT", Pc)) : Pc;
  auto markBySaturatedVolumes = [&](Extended V) {
    if (!(T < Tc && T >= 0.99L * Tc && P < markPc)) return;
    const int32_t pending = Run.ErrorCode;
    const Extended vL = SatVolume(T, 0), vV = SatVolume(T, 1);
    // (Where the equation has no two distinct phases, between its own
    // critical temperature and Tc, a state below the line's pressure and
    // lighter than the one volume standing in for both saturated ones is a
    // vapour: hydrogen's there, denser than v_c, was marked a liquid. A
    // state above the line's pressure there keeps the mark of its density
    // against v_c: n-hexane's fluid above its line's end, lighter than v_c,
    // is no liquid.)
    if (Run.ErrorCode <= 0 && vL > 0 && vV >= vL) {
      if (V < vL && vV > vL && P >= SatPressure(T, 0) * (1 - 1E-9L) && Run.ErrorCode <= 0) W.x = -100;
      else if (V > vV && P <= SatPressure(T, 1) * (1 + 1E-9L) && Run.ErrorCode <= 0) W.x = 100;
    }
    Run.ErrorCode = pending;
  };
  // Below the saturation pressure, a root denser than the critical density
  // (near Tc a liquid's Z is well above 0.2): the vapour is the lightest
  // root of P, wherever the iteration went (1); where the equation has none
  // (the ancillary's saturation pressure lies above the top of the vapour's
  // branch there), the liquid found is the only state (-1, on a rising
  // isotherm).
  auto preferLighter = [&]() -> int {
    const Extended lighter = LowestDensityRoot(T, P, vc / v);
    if (lighter > 0) {
      v = vc / lighter;
      lastDelta = lighter;
      return 1;
    }
    const Extended d = vc / v, h = 1E-6L * d;
    return PressureTRho(T, (d + h) / vc) > PressureTRho(T, (d - h) / vc) ? -1 : 0;
  };
  // Such a root can lie between the saturated volumes of the ancillary
  // saturation line: the value stands (it is the equation's only state), and
  // a warning says why it lies there.
  // Whether V lies between the ancillary saturated volumes at T. The
  // look-up is for a word only: a saturated density it cannot find does not
  // fail the state.
  auto insideDome = [&](Extended V) {
    const int32_t pending = Run.ErrorCode;
    const Extended vf = SatVolume(T, 0), vg = SatVolume(T, 1);
    if (Run.ErrorCode != pending) {
      Run.ErrorCode = pending;
      return false;
    }
    return vf > 0 && vg > 0 && V > vf && V < vg;
  };
  // Outside the dome it lies on the far side of the saturation line from
  // the pressure (a vapour above the saturation pressure): a word all the
  // same.
  auto warnInsideDome = [&](Extended V, bool Vapour) {
    const bool inside = insideDome(V);
    SetMessageParam(1, Vapour ? "liquid" : "vapour");
    SetMessageParam(2, WithUnit(InternalToUser(kT, T), kT));
    SetMessageParam(3, WithUnit(InternalToUser(kP, P), kP));
    SetMessageParam(4, Vapour ? "vapour" : "liquid");
    AddWarning(MessageText(inside ? NearCriticalOnlyRootWarning : NearCriticalOnlyRootBeyondWarning), false);
  };
  // A root of the phase the pressure's side asks for can lie there too,
  // within a few kelvin of Tc, where the equation's own saturated densities
  // part from the ancillary ones: the value stands, with a word. Only a
  // pressure within 1 % of the ancillary one can give such a root, and only
  // then are the saturated volumes looked up.
  auto warnRootInsideDome = [&](Extended V, bool Vapour, Extended Ps) {
    if (!(T < Tc && std::fabs(P - Ps) < 0.01L * Ps) || !insideDome(V)) return;
    SetMessageParam(1, WithUnit(InternalToUser(kT, T), kT));
    SetMessageParam(2, WithUnit(InternalToUser(kP, P), kP));
    SetMessageParam(3, Vapour ? "vapour" : "liquid");
    AddWarning(MessageText(NearCriticalRootInsideDomeWarning), false);
  };
  if (T < Tc) {
    const Extended Ps = SatPressure(T, 1);
    if (Ps > 0 && std::fabs(P - Ps) / Ps < 1E-7L) {
      Error204(P, T);
      return 0;
    }
    if (P > Ps) {
      // The liquid: the root of the equation on its liquid branch. The
      // ancillary volume is only the start (it differs from the equation's
      // own saturated liquid, so a right root may lie on either side of it).
      Extended vL = SatVolume(T, 0);
      if (!(vL > 0)) vL = vc;
      int evaluations = 0;
      Extended spinodal = 0;
      Extended rho = LiquidRoot(T, P, 1 / vL, evaluations, spinodal);
      if (Run.ErrorCode > 0) return evaluations;
      bool liquid = true;
      if (!(rho > 0) && spinodal > 0) {
        // Close to the critical point the ancillary's saturation pressure
        // can lie below the bottom of the equation's loop: no liquid above
        // the loop has this pressure. The densest root below it is the
        // state, a liquid where a lighter root (the vapour's) lies below it
        // too, else the vapour, the only state the equation has.
        auto F = [&](Extended d) { return PressureTRho(T, d / vc) - P; };
        Extended hi = spinodal * vc, Fhi = F(hi), found = 0;
        for (int k = 0; k < 2000 && hi > 1E-3L && found == 0; ++k) {
          const Extended lo = hi / 1.01L, Flo = F(lo);
          if (!std::isfinite(static_cast<double>(Flo))) break;
          // A bracket that closes on a jump of the pressure, not on P, is
          // no root: the search goes on below it.
          if (Flo < 0 && (!BracketedRoot(
                              lo, Flo, hi, Fhi, F,
                              [&](Extended Fm, Extended a, Extended b) {
                                return std::fabs(Fm) <= 1E-12L * P || std::fabs(b - a) <= 1E-14L * b;
                              },
                              found) ||
                          !(std::fabs(F(found)) <= 1E-6L * P)))
            found = 0;
          hi = lo;
          Fhi = Flo;
        }
        rho = found / vc;
        liquid = found > 0 && LowestDensityRoot(T, P, found) > 0;
      }
      if (!(rho > 0)) {
        NoConvergence(kT, InternalToUser(kT, T), kP, InternalToUser(kP, P));
        return evaluations;
      }
      lastDelta = rho * vc;
      v = vc / lastDelta;
      SinglePhaseAt(T, tau, lastDelta);
      W.T = T;
      W.P = P;
      W.x = liquid && P < markPc ? -100 : 100;
      markBySaturatedVolumes(v);
      if (!liquid) warnInsideDome(v, true);
      else warnRootInsideDome(v, false, Ps);
      return evaluations;
    } else {
      steps = iterate(v);
      Extended Zr = P * v / (R * T);
      const Extended restarts[2] = {0.7L, 0.5L};
      for (int k = 0; k < 2 && Zr < 0.2L && Run.ErrorCode <= 0; ++k) {
        v = restarts[k] * R * T / P;
        steps = iterate(v);
        Zr = P * v / (R * T);
      }
      if (Run.ErrorCode <= 0 && v > 0 && (Zr < 0.2L || v < vc)) {
        phase = preferLighter();
        Zr = P * v / (R * T);
      }
      if (Zr < 0.2L && Run.ErrorCode <= 0 && phase == 0) {
        Error204(P, T);
        return steps;
      }
    }
  } else {
    steps = iterate(v);
  }
  bool retried = false;
  if (steps >= 50 || Run.ErrorCode > 0 || !(v > 0)) {
    const Extended starts[6] = {0.9L, 0.8L, 0.7L, 0.6L, 0.5L, 0.4L};
    bool ok = false;
    for (Extended z : starts) {
      Run.ErrorCode = 0;
      v = z * R * T / P;
      steps = iterate(v);
      if (steps < 50 && Run.ErrorCode <= 0 && v > 0) {
        ok = true;
        break;
      }
    }
    int rootPhase = 0;
    if (!ok) {
      // Close to Tc the top of the vapour's branch can lie just below P (the
      // ancillary's saturation pressure a little above the equation's): the
      // iteration then wanders about that top from every start. The state
      // is the lightest root of P on a rising isotherm, the vapour where the
      // branch reaches P, else the liquid above the loop. So also just
      // above Tc, where an equation's isotherm can still have a loop
      // (deuterium at 38.7 K): a fluid there, marked as above Tc.
      Run.ErrorCode = 0;
      const Extended lightest = LowestDensityRoot(T, P, 8);
      if (Run.ErrorCode <= 0 && lightest > 0) {
        v = vc / lightest;
        lastDelta = lightest;
        rootPhase = T >= Tc || lightest < 1 ? 1 : -1;
        ok = true;
      }
    }
    if (!ok) {
      // No root below eight times the critical density, where the
      // isotherm has passed its greatest pressure and falls below P
      // (deuterium's at 149 K tops out near 310 MPa): the equation has no
      // state of this temperature and pressure at all.
      Run.ErrorCode = 0;
      const Extended top = PressureTRho(T, 8 / vc), past = PressureTRho(T, 8.001L / vc);
      if (Run.ErrorCode <= 0 && top < P && past < top) NoStateAt(T, P);
      else NoConvergence(kT, InternalToUser(kT, T), kP, InternalToUser(kP, P));
      return steps;
    }
    retried = rootPhase == 0;
    phase = rootPhase;
    // A restart that ended on a liquid below the saturation pressure: as
    // after the first run.
    if (retried && T < Tc && v < vc) {
      phase = preferLighter();
      retried = phase == 0;
    }
  }
  if (T >= Tc && v > 0) {
    // Far above the pressures they were fitted at, some equations bend their
    // isotherms just above Tc over into a pressure that falls with density
    // (helium and hydrogen near 30 MPa): the iteration from the ideal gas
    // can settle on that falling part, a state no fluid has (negative cp,
    // h falling with T along the isobar). The state is then the lightest
    // root, on the branch rising from the dilute gas, or none.
    const Extended d = vc / v, dd = 1E-6L * d;
    if (!(PressureTRho(T, (d + dd) / vc) > PressureTRho(T, (d - dd) / vc))) {
      const Extended lightest = LowestDensityRoot(T, P, d);
      if (!(lightest > 0)) {
        // (No root on the rising branch: the pressure lies above the top
        // of the isotherm, and the equation has no state there at all.)
        if (Run.ErrorCode <= 0) NoStateAt(T, P);
        return steps;
      }
      v = vc / lightest;
      lastDelta = lightest;
    }
  }
  if (T >= Tc && SupercriticalLoops() && (ScanSupercriticalLoops(*this, P), P >= 0.5L * LoopBottom())) {
    // The equation has more than one density of this pressure on some
    // isotherms above Tc (a loop of p(rho) that no real fluid has): the
    // state is the lowest of them, the one reached along the isotherm from
    // the dilute gas, whatever start the iteration took.
    const Extended lowest = LowestDensityRoot(T, P, vc / v);
    if (lowest > 0) {
      v = vc / lowest;
      lastDelta = lowest;
    }
  }
  // A single phase by the pressure's side of the saturation line, whatever
  // the ancillary volumes say of its density.
  SinglePhaseAt(T, Tc / T, lastDelta > 0 && vc / lastDelta == v ? lastDelta : vc / v);
  W.T = T;
  W.P = P;
  W.x = 100;
  if (v < vc && T < Tc && P < markPc) W.x = -100;
  if (retried && v < vc) W.x = -100;
  if (phase != 0) W.x = phase < 0 && P < markPc ? -100 : 100;
  // Within 1 % below Tc the saturated volumes bracket v_c unevenly (an
  // equation whose line ends below Pc has its liquid above v_c there): a
  // state denser than the saturated liquid is a liquid, one lighter than the
  // saturated vapour a vapour, whatever v_c says (n-hexane's liquid 1.8 K
  // below Tc was marked a vapour).
  markBySaturatedVolumes(v);
  if (phase < 0) warnInsideDome(v, false);
  else if (phase == 0 && T < Tc) warnRootInsideDome(v, W.x == 100, SatPressure(T, 1));
  return steps;
}

namespace {
// The flash's scan of the isotherms above Tc for loops, from the isotherm
// where the last call left it: isotherms from Tc to the highest
// temperature, densities up to eight times the reducing one or ten times
// the highest pressure: a pressure that falls by more than 0.1 % as the
// density rises 5 % marks a loop (the equation's own critical point may
// lie a little above Tc: the faint loop of an isotherm just below it is no
// second state). The bottom of the lowest loop is kept: below it every
// density is the only one of its pressure. The scan stops once the answer
// asked for is decided: a loop at all (Reach NaN), or a loop whose bottom
// lies at or below twice Reach; the lowest bottom only falls as it goes
// on, so the answer is the full scan's.
void ScanSupercriticalLoops(THelmholtzFluid& F, Extended Reach) {
  const THelmholtzData& D = *F.Data;
  const int own = F.OwnTerms ? 1 : 0;
  if (D.SupercriticalLoops[own] >= 0) return;
  const bool anyLoop = std::isnan(static_cast<double>(Reach));
  const int32_t pending = Run.ErrorCode;
  bool& loop = D.LoopSeen[own];
  Extended& bottom = D.LoopBottom[own];
  int& i = D.LoopIsothermsDone[own];
  const Extended tTop = std::max(F.TMax, 1.01L * F.Tc);
  for (; i < 16; ++i) {
    if (loop && (anyLoop || Reach >= 0.5L * bottom)) break;
    const Extended T = F.Tc * std::pow(tTop / F.Tc, i / 15.0L);
    Extended pPrev = 0;
    bool falling = false;
    for (Extended delta = 0.02L; delta <= 8; delta *= 1.05L) {
      const Extended p = F.PressureTRho(T, delta / F.vc);
      if (!std::isfinite(static_cast<double>(p))) break;
      if (p < (1 - 1E-3L) * pPrev) {
        falling = true;
      } else if (falling && p > pPrev) {
        // the bottom of this loop
        bottom = loop ? std::min(bottom, pPrev) : pPrev;
        loop = true;
        falling = false;
      }
      if (p > 10 * F.PMax) break;
      pPrev = p;
    }
  }
  Run.ErrorCode = pending;
  if (i >= 16) D.SupercriticalLoops[own] = loop ? 1 : 0;
}
}  // namespace

bool THelmholtzFluid::SupercriticalLoops() {
  if (!DataOK) return false;
  ScanSupercriticalLoops(*this, std::numeric_limits<Extended>::quiet_NaN());
  return Data->LoopSeen[OwnTerms ? 1 : 0];
}

Extended THelmholtzFluid::LoopBottom() const { return DataOK ? Data->LoopBottom[OwnTerms ? 1 : 0] : 0; }

Extended THelmholtzFluid::LowestDensityRoot(Extended T, Extended P, Extended Found) {
  const Extended R = SpecificR();
  auto F = [&](Extended d) { return PressureTRho(T, d / vc) - P; };
  // The root in [lo, hi] where F(lo) < 0 <= F(hi): bisection and secant
  // (regula falsi with halving).
  auto rootIn = [&](Extended lo, Extended Flo, Extended hi, Extended Fhi) {
    for (int n = 0; n < 200; ++n) {
      Extended mid = lo - Flo * (hi - lo) / (Fhi - Flo);
      if (!(mid > lo && mid < hi)) mid = (lo + hi) / 2;
      const Extended Fm = F(mid);
      if (std::fabs(Fm) < 1E-7L || hi - lo < 1E-15L * hi) return mid;
      Narrow(mid, Fm, lo, Flo, hi, Fhi);
    }
    return (lo + hi) / 2;
  };
  // From a hundredth of the ideal gas's density (where the pressure is
  // below P) upward in steps of 5 %, to the first density above P.
  Extended lo = 0.01L * P * vc / (R * T), Flo = F(lo);
  if (!(Flo < 0)) return 0;
  // The density before lo: where the pressure rose to lo and falls after it,
  // the isotherm has a maximum between the two steps (the vapour's spinodal
  // near the critical point), which may reach P although neither step does.
  Extended before = 0, Fbefore = 0;
  for (int k = 0; k < 2000 && lo < Found * (1 - 1E-6L); ++k) {
    Extended hi = std::min(1.05L * lo, Found), Fhi = F(hi);
    if (!std::isfinite(static_cast<double>(Fhi))) return 0;
    if (hi >= Found * (1 - 1E-6L)) {
      // The root found is the lowest, unless the isotherm falls into it:
      // then the pressure lies above P just below it, past a maximum
      // between the last two steps (deuterium at 38.6 K and 77.6 MPa, on a
      // loop of its equation above Tc), and a lighter root lies below.
      const Extended below = Found * (1 - 1E-6L), Fbelow = F(below);
      if (Fbelow > 0 && std::isfinite(static_cast<double>(Fbelow)))
        return rootIn(lo, Flo, below, Fbelow);
      return 0;
    }
    if (Fhi >= 0) return rootIn(lo, Flo, hi, Fhi);
    if (before > 0 && Flo > Fbefore && Flo > Fhi) {
      // Golden-section search for the maximum on [before, hi].
      Extended c = 0, Fc = 0, e = 0, Fe = 0;
      GoldenTowardZero(before, hi, F, [] { return false; }, c, Fc, e, Fe);
      if (Fc >= 0) return rootIn(before, Fbefore, c, Fc);
      if (Fe >= 0) return rootIn(before, Fbefore, e, Fe);
    }
    before = lo;
    Fbefore = Flo;
    lo = hi;
    Flo = Fhi;
  }
  return 0;
}

Extended THelmholtzFluid::LiquidRoot(Extended T, Extended P, Extended RhoStart, int& Evaluations, Extended& Spinodal) {
  Spinodal = 0;
  const Extended tau = Tc / T, rhoC = 1 / vc, RT = SpecificR() * T;
  const bool analytic = DeltaFromData();
  // p(T, rho) - P and dp/drho.
  auto eval = [&](Extended rho, Extended& slope) -> Extended {
    ++Evaluations;
    if (analytic) {
      const Extended d = rho * vc;
      Extended r[6];
      EvalPhiRFlags(HelmholtzFlag(hoD) | HelmholtzFlag(hoDD), r, tau, d);
      slope = RT * (1 + 2 * d * r[hoD] + d * d * r[hoDD]);
      return rho * RT * (1 + d * r[hoD]) - P;
    }
    // A type's own second derivative at the density itself, where it gives
    // one: a difference quotient straddling a switch of its terms takes the
    // step of the pressure for a slope.
    const Extended d = rho * vc;
    Extended dd = 0, dt = 0, tt = 0;
    if (SecondDerivatives(tau, d, dd, dt, tt)) {
      const Extended pd = PhiR_delta(tau, d);
      slope = RT * (1 + 2 * d * pd + d * d * dd);
      return rho * RT * (1 + d * pd) - P;
    }
    const Extended h = 1E-6L * rho;
    slope = (PressureTRho(T, rho + h) - PressureTRho(T, rho - h)) / (2 * h);
    return PressureTRho(T, rho) - P;
  };
  auto finite = [](Extended a, Extended b) { return std::isfinite(static_cast<double>(a + b)); };
  // Upward from the start to a density on the rising branch above P; every
  // density passed on the way with a pressure below P (or on a falling
  // part of the isotherm) lies below the root. The root is denser than the
  // critical density.
  Extended lo = rhoC, hi = 0, slope = 0;
  Extended rho = std::max(RhoStart, rhoC);
  Extended f = eval(rho, slope);
  for (int k = 0; k < 400; ++k) {
    if (!finite(f, slope)) return 0;
    if (f > 0 && slope > 0) {
      hi = rho;
      break;
    }
    lo = rho;
    rho *= 1.02L;
    f = eval(rho, slope);
  }
  if (!(hi > 0)) return 0;
  // Newton steps from above, kept inside (lo, hi); a step that leaves it
  // bisects instead. On the liquid's convex isotherm the steps come down
  // to the root from above without a halving.
  for (int n = 0; n < 200; ++n) {
    Extended next = slope > 0 ? rho - f / slope : lo;
    if (slope > 0 && std::fabs(next - rho) <= 1E-12L * rho) return next;
    if (!(next > lo && next < hi)) next = (lo + hi) / 2;
    // The bracket closed without the residual going to zero. Where the
    // pressure is below P at its low end, it jumps over P at this density
    // (the blocks of a switched equation meet there): as near as the
    // equation comes to P. Where it is above P there too, the bracket has
    // closed on the bottom of the isotherm's loop (the liquid's spinodal):
    // near the critical point the equation's liquid branch can lie wholly
    // above the ancillary's saturation pressure, and there is no liquid of
    // this pressure.
    if (hi - lo <= 1E-12L * hi) {
      Extended s = 0;
      if (eval(lo, s) > 0) {
        Spinodal = next;
        return 0;
      }
      return next;
    }
    f = eval(next, slope);
    if (!finite(f, slope)) return 0;
    rho = next;
    if (f > 0 && slope > 0) hi = rho;
    else lo = rho;
  }
  return 0;
}

void THelmholtzFluid::FlashTV(Extended T, Extended V) {
  if (T <= 0 || V <= 0) {
    Run.ErrorCode = T <= 0 ? msgNegativeAbsoluteTemperature : msgPropertyPairUnavailable;
    return;
  }
  // At Tc (or where an ancillary gives no density) there is no dome: the
  // ancillary densities need not meet there, and a volume between them is a
  // single phase all the same.
  if (T < Tc && SatVolume(T, 0) > 0 && SatVolume(T, 1) > 0) {
    TSat L, Vs;
    SatStates(T, L, Vs);
    if (Run.ErrorCode > 0) return;
    bool wet = L.v <= V && V <= Vs.v;
    if (!wet && !IsPseudoPure) {
      // Along a stable isotherm the pressure rises as the volume falls: a
      // liquid's pressure lies above the saturation pressure, a vapour's
      // below. A volume a rounding beside a saturated one (the saturated
      // volume given back as a double) whose pressure comes out on the
      // other side of the saturation pressure (the saturated pair settles
      // a liquid's pressure only to its own rounding, parts in 1E6 of a
      // pressure of a pascal) is that saturated state: the single phase of
      // that pressure is the other phase.
      const bool liquid = V < L.v;
      const Extended vs = liquid ? L.v : Vs.v;
      if (std::fabs(V - vs) <= 1E-12L * vs) {
        StateFromTRho(Tc / T, vc / V);
        if (Run.ErrorCode > 0) return;
        wet = liquid ? W.P < Vs.P : W.P > Vs.P;
      }
    }
    if (wet) {
      const Extended x =
          Vs.v > L.v ? std::min(Extended(1), std::max(Extended(0), (V - L.v) / (Vs.v - L.v))) : Extended(1);
      if (IsPseudoPure) {
        WetState(T, L, Vs, x);
        W.v = V;
        return;
      }
      W.T = T;
      W.v = V;
      W.P = Vs.P;
      W.s = L.s + x * (Vs.s - L.s);
      W.u = L.u + x * (Vs.u - L.u);
      W.h = W.u + W.P * V;
      W.x = x;
      return;
    }
    StateFromTRho(Tc / T, vc / V);
    W.x = V < L.v ? -100 : 100;
    return;
  }
  StateFromTRho(Tc / T, vc / V);
  W.x = 100;
}

namespace {
// How far above a critical value a value given back through the user's
// units may come (a few parts in 1E15 in a double).
constexpr Extended CriticalRoundTrip = 1E-12L;
// How near a saturation temperature's own saturation pressure lies to the
// pressure it was found for (its searches settle to a part in 1E7 or better).
constexpr Extended SaturationPressureMatch = 1E-6L;
// How far above the highest saturation pressure a pressure given back
// rounded (ten digits printed) may lie and still name the top of the line.
constexpr Extended SaturationTopRounding = 1E-9L;
}  // namespace

void THelmholtzFluid::FlashTX(Extended T, Extended X) {
  if (T <= 0) {
    Run.ErrorCode = msgDivisionByZero;
    return;
  }
  // The critical temperature given back through the user's units (C or F
  // and back) can come a few parts in 1E15 off Tc: it is Tc (where an
  // equation's own line ends below the critical pressure, the wet state a
  // rounding below Tc is the line's end, at Tc the critical point).
  if (std::fabs(T - Tc) <= Tc * CriticalRoundTrip) T = Tc;
  if (T > Tc) {
    Run.ErrorCode = msgAboveCriticalTwoPhase;
    return;
  }
  if (X < 0 || X > 1) {
    Run.ErrorCode = msgQualityRange;
    return;
  }
  TSat L, V;
  SatStates(T, L, V);
  if (Run.ErrorCode > 0) return;
  // Ancillary densities that meet (not the equation's saturation line
  // closing at its own critical point, where both ends are one state).
  if (std::fabs(L.h - V.h) < 1E-6L && L.v != V.v) {
    const Extended rhoV = rho_satVap(std::min(1.0001L * T, Tc));
    StateFromTRho(Tc / T, vc * rhoV);
    V = TSat{W.v, W.u, W.h, W.s, W.P};
    if (Run.ErrorCode > 0) return;
  }
  W.T = T;
  W.P = SatPressure(T, X);
  W.h = L.h + X * (V.h - L.h);
  W.s = L.s + X * (V.s - L.s);
  W.v = L.v + X * (V.v - L.v);
  W.u = W.h - W.P * W.v;
  W.x = X;
}

Extended THelmholtzFluid::WetTemperature(Extended P, Extended X, bool* StandIn) {
  if (StandIn) *StandIn = false;
  Extended T = SatTemperature(P, X);
  if (Run.ErrorCode > 0) return T;
  // The saturation line need not reach every pressure up to Pc: where an
  // equation's line ends at Tc below Pc (n-hexane's at 2993 kPa of 3058,
  // carbon monoxide's a few kPa below, most equations a small fraction of
  // a kPa below), the search for the saturation temperature presses
  // against Tc (and gives back the ancillary's temperature, whose
  // saturation pressure on the equation can be 200 kPa off). A pressure
  // from the line's pressure at Tc up to Pc is the saturation pressure of
  // no temperature up to Tc: it names the state at Tc, at the pressure
  // given (as a saturation temperature that reports the critical point is
  // taken as Tc). Only a pressure below the line's pressure at Tc that the
  // search cannot find names no wet state.
  if (T >= TMin && T <= Tc) {
    const Extended Ps = SatPressure(T, X);
    if (Run.ErrorCode > 0) return T;
    if (!(std::fabs(Ps - P) <= SaturationPressureMatch * P)) {
      const Extended Pt = SatPressure(Tc, X);
      if (Run.ErrorCode > 0) return T;
      if (std::fabs(P - Pc) <= SaturationPressureMatch * Pc || !(P < Pt * (1 - SaturationPressureMatch))) {
        T = Tc;
        if (StandIn) *StandIn = true;
      } else {
        // Below the top of the line and below Pc: not above the critical
        // point, but a pressure the line steps over (krypton's switched
        // equation steps by 4.4 kPa 0.281 K below Tc, where no pair of one
        // Gibbs energy exists): the equation has no saturated state there.
        NoStableState(kP, InternalToUser(kP, P), kX, X);
      }
    }
  }
  return T;
}

void THelmholtzFluid::FlashPX(Extended P, Extended X) {
  // Near Tc the equation's saturation pressure can exceed Pc a little: a
  // wet state there has its pressure (the top's pressure as a caller gives
  // it back, rounded to a part in 1E9, too).
  if (P > Pc && !(P <= DomeTopPressure() * (1 + SaturationTopRounding))) {
    Run.ErrorCode = msgAboveCriticalTwoPhase;
    return;
  }
  if (X < 0 || X > 1) {
    Run.ErrorCode = msgQualityRange;
    return;
  }
  if (P > Pc && P <= Pc * (1 + CriticalRoundTrip)) P = Pc;
  const Extended T = WetTemperature(P, X);
  if (Run.ErrorCode > 0) return;
  if (T < TMin || T > TMax) {
    SetMessageParam(1, Auto(T, 4) + " K");
    SetMessageParam(2, Auto(P, 4) + " kPa");
    SetMessageParam(3, Auto(TMin, 4) + " < T [K] < " + Auto(TMax, 4));
    Run.ErrorCode = msgSaturationTemperatureOutOfRange;
    if (HelpContext > 0) Run.PendingHelpContext = HelpContext;
    return;
  }
  TSat L, V;
  SatStates(T, L, V);
  if (Run.ErrorCode > 0) return;
  W.T = T;
  W.P = P;
  W.h = L.h + X * (V.h - L.h);
  W.s = L.s + X * (V.s - L.s);
  W.v = L.v + X * (V.v - L.v);
  W.u = W.h - P * W.v;
  W.x = X;
}

// ---- The iterated pairs -------------------------------------------------------


void THelmholtzFluid::FlashTY(int32_t Kind, Extended T, Extended Y) {
  if (T <= 0) {
    Run.ErrorCode = msgNegativeAbsoluteTemperature;
    return;
  }
  Extended rho0, quality, vL = 0, vV = 0, Ps = 0;
  if (T <= Tc) {
    TSat L, V;
    SatStates(T, L, V);
    if (Run.ErrorCode > 0) return;
    vL = L.v;
    vV = V.v;
    Ps = V.P;
    const Extended YL = Pick(Kind, L.h, L.u, L.s), YV = Pick(Kind, V.h, V.u, V.s);
    // A value of a saturated state given back through the user's units and
    // the reference offsets (a few parts in 1E16 off) is that saturated
    // state, not the single phase a rounding beside it.
    const Extended R = SpecificR(), slack = 1E-12L * (std::fabs(YL) + std::fabs(YV) + (Kind == kS ? R : R * T));
    if (Y < YL && Y >= YL - slack) Y = YL;
    if (Y > YV && Y <= YV + slack) Y = YV;
    if (IsPseudoPure && YL <= Y && Y <= YV) {
      WetState(T, L, V, std::clamp(WetQuality(Kind, T, L, V, Y), Extended(0), Extended(1)));
      return;
    }
    if (YL <= Y && Y <= YV) {
      const Extended x = YV > YL ? (Y - YL) / (YV - YL) : Extended(1);
      W.T = T;
      W.P = V.P;
      W.v = L.v + x * (V.v - L.v);
      W.s = Kind == kS ? Y : L.s + x * (V.s - L.s);
      if (Kind == kH) {
        W.h = Y;
        W.u = Y - W.P * W.v;
      } else {
        W.u = Kind == kU ? Y : L.u + x * (V.u - L.u);
        W.h = W.u + W.P * W.v;
      }
      W.x = x;
      return;
    }
    if (Y > YV) {
      rho0 = Kind == kH ? 1 / (0.9L * V.v) : 0.9L / V.v;
      quality = 100;
    } else {
      rho0 = 1 / L.v;
      quality = -100;
    }
  } else {
    rho0 = Pc / (SpecificR() * T);
    quality = 100;
  }
  const Extended tau = Tc / T;
  auto eval = [&](Extended rho) {
    StateFromTRho(tau, vc * rho);
    return Y - Pick(Kind, W.h, W.u, W.s);
  };
  auto guard = [&](Extended& X1, Extended X0, int) {
    if (X1 <= 0) X1 = X0 / 2;
  };
  auto halve = [](Extended X1, Extended) { return X1 <= 0; };
  auto done = [&](Extended F, Extended, Extended) {
    if (Kind == kU) return std::fabs(F) < (std::fabs(Y) > 100 ? 1E-7L * std::fabs(Y) : 1E-6L);
    return std::fabs(F) < 1E-7L;
  };
  // Newton steps on the density with Y's slope along the isotherm (where
  // the type's terms are the data's), from the same start: kept when they
  // settle on the side of the dome the values name, or above Tc, without
  // the slope changing sign on the way (past an extremum of Y the root is
  // not the one the search below finds); otherwise that search decides.
  auto direct = [&]() -> bool {
    if (!StateIsTheDatas()) return false;
    Extended delta = vc * rho0;
    int sign = 0;
    bool settled = false;
    for (int k = 0; k < 30 && !settled; ++k) {
      if (!Spend()) return false;
      Extended o[6], r[6], dT, dD;
      EvalPhi0(*Data, 63, o, tau, delta);
      EvalPhiRFlags(63, r, tau, delta);
      const Extended F = StateRow(Kind, T, tau, delta, o, r, dT, dD) - Y;
      if (!(dD != 0) || !std::isfinite(static_cast<double>(F + dD))) return false;
      const int slopeSign = dD > 0 ? 1 : -1;
      if (sign != 0 && slopeSign != sign) return false;
      sign = slopeSign;
      const Extended step = std::clamp(-F / dD, -0.5L * delta, 0.5L * delta);
      settled = std::fabs(step) <= 1E-11L * delta;
      delta += step;
      if (!(delta > 0)) return false;
    }
    if (!settled) return false;
    const Extended v = vc / delta;
    if (T <= Tc && !(quality > 0 ? v > vV : v < vL)) return false;
    StateFromTRho(tau, delta);
    return Run.ErrorCode <= 0 && done(Y - Pick(Kind, W.h, W.u, W.s), 0, 0);
  };
  // Whether the isotherm's pressure rises through the density rho: a state
  // of the fluid is mechanically stable. Far beyond their fitted pressures
  // some equations bend the isotherm over into a pressure that falls with
  // density (deuterium above 80 MPa near Tc), where h, u and s take their
  // values a second time.
  auto rising = [&](Extended rho) {
    const Extended drho = 1E-6L * rho;
    return PressureTRho(T, rho + drho) > PressureTRho(T, rho - drho);
  };
  // The state found is the answer when it is stable and, unless the plot
  // lines are drawn, not beyond the highest pressure while a root of the
  // value may lie within it (water's u has a minimum along a cold
  // isotherm near 1 GPa: the same u lies both below and above it).
  // Below Tc a root on the far side of the saturation pressure from the
  // phase the value names (a liquid below it, a vapour above it) is a state
  // of the fluid only where the equation has no state of that pressure on
  // the pressure's own side: a liquid below the saturation pressure where
  // no lighter root (the vapour) has it, a vapour above it where no liquid
  // root has it, as the (T, P) flash decides. Otherwise it is a metastable
  // state on a loop of the isotherm, or a second liquid branch of an
  // equation with more than one loop (deuterium near Tc), whose h, u or s
  // the stable liquid far above Pc has as well; the (T, P) flash of its
  // pressure gives another state back.
  auto onItsSide = [&](bool Liquid) {
    if (!(T < Tc) || !(Ps > 0) || !(W.v > 0)) return true;
    if (Liquid ? W.P >= Ps * (1 - 1E-9L) : W.P <= Ps * (1 + 1E-9L)) return true;
    const TWork candidate = W;
    const int32_t pending = Run.ErrorCode;
    bool other = false;
    if (Liquid) {
      other = LowestDensityRoot(T, candidate.P, vc / candidate.v) > 0;
    } else {
      int evaluations = 0;
      Extended spinodal = 0;
      other = LiquidRoot(T, candidate.P, 1 / vL, evaluations, spinodal) > 0;
    }
    if (Run.ErrorCode == msgCancelledByUser) return true;
    Run.ErrorCode = pending;
    W = candidate;
    return !other;
  };
  auto acceptable = [&]() {
    if (!(W.v > 0) || !rising(1 / W.v) || !onItsSide(quality < 0)) return false;
    if (SkipRangeCheck || !(W.P > PMax * (1 + 1E-7L))) return true;
    // (The secant's tolerance can leave a liquid's pressure a part in 1E5
    // off: a state at the highest pressure is settled first.)
    PolishRoot(1 / W.v, eval);
    return Run.ErrorCode <= 0 && !(W.P > PMax * (1 + 1E-7L));
  };
  if (direct()) {
    if (acceptable()) {
      W.T = T;
      W.x = quality;
      return;
    }
  }
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.ErrorCode = 0;
  int n = RunSecant(rho0, 1.01L * rho0, eval, guard, halve, done);
  // An answer beyond the highest pressure stands when no root is found
  // nearer the start (the range check then refuses it).
  bool haveFar = false;
  TWork far;
  if (n <= 50 && Run.ErrorCode <= 0 && !acceptable()) {
    if (W.v > 0 && rising(1 / W.v) && onItsSide(quality < 0)) {
      haveFar = true;
      far = W;
    }
    n = 51;
  }
  if ((n > 50 || Run.ErrorCode > 0) && Run.ErrorCode != msgCancelledByUser) {
    // Hundreds of MPa above the start (CO2 or ethane at 800 MPa) the state
    // lies past the minimum of h (or u) along the isotherm, where the secant
    // from the start runs the wrong way. The density is then bracketed by
    // steps of 5 % upward from the start (the first change of sign of the
    // residual, up to ten times the reducing density) and the secant runs
    // from the bracket's ends, which it keeps. The steps end where the
    // isotherm's pressure stops rising: the bracket's upper end is then that
    // maximum (found by bisection on the slope's sign), and beyond it lie
    // no states.
    // Below Tc a value above the saturated vapour's that no vapour has (a
    // liquid compressed far above Pc close to Tc: its h exceeds the dilute
    // gas's) is looked for from the saturated liquid upward: the steps from
    // the vapour would run into the dome at once.
    Run.ErrorCode = 0;
    const bool fromLiquid = T < Tc && quality > 0 && vL > 0;
    // The density where the isotherm's slope changes sign between A (the
    // sign of A's) and B, by bisection: the side of A is kept.
    auto turn = [&](Extended a, Extended b) {
      const bool up = rising(a);
      for (int j = 0; j < 60 && std::fabs(b - a) > 1E-13L * b; ++j) {
        const Extended m = (a + b) / 2;
        (rising(m) == up ? a : b) = m;
      }
      return a;
    };
    // From a density on a falling part of the isotherm, the first one
    // beyond it where the pressure rises again (0: none below ten times the
    // reducing density).
    auto riseAgain = [&](Extended rho) -> Extended {
      Extended next = rho;
      for (int k = 0; k < 400 && next * vc < 10; ++k) {
        const Extended before = next;
        next *= 1.05L;
        if (rising(next)) return turn(next, before);
      }
      return 0;
    };
    Extended lo = fromLiquid ? 1 / vL : rho0;
    if (!rising(lo)) lo = riseAgain(lo);
    Extended Flo = lo > 0 ? eval(lo) : Extended(0);
    Extended prevLo = 0, FprevLo = 0;
    bool bracketed = false;
    for (int k = 0; k < 400 && lo > 0 && Run.ErrorCode <= 0 && std::isfinite(static_cast<double>(Flo)) && lo * vc < 10;
         ++k) {
      Extended hi = 1.05L * lo;
      // The steps stay on the rising parts of the isotherm: where it turns
      // down, the bracket's upper end is its top, and past the falling part
      // (a loop near Tc, or an equation bent over far above its fitted
      // pressures) the steps go on from where it rises again.
      const bool top = !rising(hi);
      if (top) hi = turn(lo, hi);
      Extended Fhi = eval(hi);
      if (Run.ErrorCode > 0 || !std::isfinite(static_cast<double>(Fhi))) break;
      if (top && (Flo > 0) == (Fhi > 0)) {
        // Just below the top the value can peak and turn back (helium's h
        // at 2.4 K and 15 MPa): a window of the value narrower than a step.
        // The extremum toward zero between lo and the top, by golden
        // section, closes the bracket where it crosses.
        // (From the step before lo, too: the peak can lie there.)
        if (prevLo > 0) {
          lo = prevLo;
          Flo = FprevLo;
        }
        // (On minus sign times the value: its greatest value toward zero.)
        const Extended sign = Flo > 0 ? 1 : -1;
        Extended m1 = 0, g1 = 0, m2 = 0, g2 = 0;
        GoldenTowardZero(
            lo, hi, [&](Extended T) { return -(sign * eval(T)); }, [] { return Run.ErrorCode > 0; }, m1, g1, m2, g2);
        if (Run.ErrorCode > 0) break;
        if (!(g1 < 0) || !(g2 < 0)) {
          hi = g1 >= g2 ? m1 : m2;
          Fhi = eval(hi);
        }
      }
      if (!top && prevLo > 0 && (Flo > 0) == (Fhi > 0) && (FprevLo > 0) == (Flo > 0) &&
          std::fabs(Flo) < std::fabs(FprevLo) && std::fabs(Flo) <= std::fabs(Fhi)) {
        // The value turned back toward its sign between the steps (water's
        // u has a minimum along a cold isotherm near 1 GPa): the value can
        // cross and cross back within one step, both roots inside it. The
        // extremum toward zero between the step before and this one, by
        // golden section; where it crosses, the bracket closes there on the
        // root of the lower density.
        const Extended sign = Flo > 0 ? 1 : -1;
        Extended m1 = 0, g1 = 0, m2 = 0, g2 = 0;
        GoldenTowardZero(
            prevLo, hi, [&](Extended R) { return -(sign * eval(R)); }, [] { return Run.ErrorCode > 0; }, m1, g1, m2,
            g2);
        if (Run.ErrorCode > 0) break;
        if (!(g1 < 0) || !(g2 < 0)) {
          lo = prevLo;
          Flo = FprevLo;
          hi = g1 >= g2 ? m1 : m2;
          Fhi = eval(hi);
          if (Run.ErrorCode > 0 || !std::isfinite(static_cast<double>(Fhi))) break;
        }
      }
      if ((Flo > 0) != (Fhi > 0)) {
        // Regula falsi inside the bracket: the value need not be monotonic
        // in it (h has its maximum just below the isotherm's top), and a
        // step beyond it would leave the stable part.
        bracketed = true;
        Extended root = 0;
        const bool found = BracketedRoot(
            lo, Flo, hi, Fhi, eval,
            [&](Extended F, Extended a, Extended b) {
              return done(F, 0, 0) || std::fabs(b - a) <= 1E-15L * std::fabs(b);
            },
            root);
        n = 51;
        if (found && Run.ErrorCode <= 0) {
          eval(root);
          if (Run.ErrorCode <= 0 && done(Y - Pick(Kind, W.h, W.u, W.s), 0, 0)) n = 1;
        }
        // (Below Tc the steps walk the liquid side up from the saturated
        // liquid: a root below the saturation pressure is passed over.)
        if (n != 1 || onItsSide(true)) break;
        n = 51;
        bracketed = false;
      }
      if (top) {
        lo = riseAgain(1.05L * hi);
        prevLo = 0;
        if (!(lo > 0)) break;
        Flo = eval(lo);
      } else {
        prevLo = lo;
        FprevLo = Flo;
        lo = hi;
        Flo = Fhi;
      }
    }
    if (!bracketed && Run.ErrorCode <= 0) n = 51;
    if (n > 50 && haveFar && Run.ErrorCode <= 0) {
      W = far;
      n = 0;
    }
    // A liquid found so is marked as the (T, P) flash marks it.
    if (fromLiquid && bracketed && n <= 50 && Run.ErrorCode <= 0 && W.v < vL && W.P < Pc) quality = -100;
  }
  if (n > 50 || Run.ErrorCode > 0) {
    NoConvergence();
    return;
  }
  // The secant stops within 1E-7 of Y. A compressed liquid's s, h or u
  // hardly tells its density, so that can leave its pressure a part in 1E5
  // off; where the steps above had no exact slope (the type's terms are its
  // own), Newton steps with a difference quotient go on while they lower the
  // residual.
  if (!StateIsTheDatas()) {
    const TWork settled = W;
    Extended rho = 1 / W.v, F = Y - Pick(Kind, W.h, W.u, W.s);
    TWork best = W;
    for (int k = 0; k < 8 && F != 0; ++k) {
      const Extended h = 1E-7L * rho, Fh = eval(rho + h);
      if (Run.ErrorCode > 0 || !(Fh != F)) break;
      const Extended next = rho - F * h / (Fh - F), Fn = eval(next);
      if (Run.ErrorCode > 0 || !(std::fabs(Fn) < std::fabs(F))) break;
      best = W;
      const bool rounding = std::fabs(next - rho) <= 1E-15L * rho;
      rho = next;
      F = Fn;
      if (rounding) break;
    }
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    W = std::fabs(Y - Pick(Kind, best.h, best.u, best.s)) <= std::fabs(Y - Pick(Kind, settled.h, settled.u, settled.s))
            ? best
            : settled;
  } else {
    PolishRoot(1 / W.v, eval);
    if (Run.ErrorCode > 0) return;
  }
  W.T = T;
  W.x = quality;
}

Extended THelmholtzFluid::StateRow(int32_t K, Extended T, Extended tau, Extended delta, const Extended o[6],
                                   const Extended r[6], Extended& dT, Extended& dD) const {
  const Extended R = SpecificR();
  const Extended a = 1 + delta * r[hoD] - delta * tau * r[hoDT];
  const Extended cv = -R * tau * tau * (o[hoTT] + r[hoTT]);
  const Extended ft = tau * (o[hoT] + r[hoT]);
  switch (K) {
    case kP:
      dT = delta / vc * R * a;
      dD = R * T / vc * (1 + 2 * delta * r[hoD] + delta * delta * r[hoDD]);
      return delta / vc * R * T * (1 + delta * r[hoD]);
    case kH:
      dT = cv + R * a;
      dD = R * T * (tau * r[hoDT] + r[hoD] + delta * r[hoDD]);
      return R * T * (1 + ft + delta * r[hoD]);
    case kU:
      dT = cv;
      dD = R * T * tau * r[hoDT];
      return R * T * ft;
    default:
      dT = cv / T;
      dD = R * (tau * r[hoDT] - 1 / delta - r[hoD]);
      return R * (ft - o[hoValue] - r[hoValue]);
  }
}

Extended THelmholtzFluid::ValueScale(int32_t Kind, Extended Value, Extended T) const {
  // A pressure's own size; an energy's or an entropy's beside R T or R
  // (their zero is the reference state's, so the value alone can be 0).
  const Extended R = SpecificR();
  switch (Kind) {
    case kP: return std::fabs(Value);
    case kH:
    case kU: return std::fabs(Value) + R * T;
    default: return std::fabs(Value) + R;
  }
}

bool THelmholtzFluid::JointNewton(int32_t KindA, Extended A, int32_t KindB, Extended B, Extended& T,
                                   Extended& Delta, bool Wide) {
  bool settled = false;
  // The point of the smallest residuals met: where the two inputs hardly
  // tell states apart (u and s of a liquid at a low pressure) the steps go
  // on wandering at the rounding of the residuals without shrinking, and
  // that point, with both residuals at the rounding, is the state.
  Extended bestT = T, bestDelta = Delta, best = -1;
  for (int n = 0; n < 30 && !settled; ++n) {
    const Extended tau = Tc / T;
    Extended o[6], r[6];
    EvalPhi0(*Data, 63, o, tau, Delta);
    EvalPhiRFlags(63, r, tau, Delta);
    // Only states on a rising isotherm (mechanically stable).
    if (!(1 + 2 * Delta * r[hoD] + Delta * Delta * r[hoDD] > 0)) return false;
    Extended aT, aD, bT, bD;
    const Extended F1 = StateRow(KindA, T, tau, Delta, o, r, aT, aD) - A;
    const Extended F2 = StateRow(KindB, T, tau, Delta, o, r, bT, bD) - B;
    const Extended size =
        std::max(std::fabs(F1) / ValueScale(KindA, A, T), std::fabs(F2) / ValueScale(KindB, B, T));
    if (best < 0 || size < best) {
      best = size;
      bestT = T;
      bestDelta = Delta;
    }
    const Extended det = aT * bD - aD * bT;
    if (!(det != 0) || !std::isfinite(static_cast<double>(det))) return false;
    const Extended dT = -(F1 * bD - aD * F2) / det, dDelta = -(aT * F2 - F1 * bT) / det;
    // Steps of at most 20 % in T and 50 % in delta; Wide: up to twice T and
    // half delta at once, which a vapour heated from near its triple point
    // to its highest temperature needs.
    const Extended stepT = Wide ? std::clamp(dT, -0.5L * T, T) : std::clamp(dT, -0.2L * T, 0.2L * T);
    const Extended stepD =
        Wide ? std::clamp(dDelta, -0.75L * Delta, Delta) : std::clamp(dDelta, -0.5L * Delta, 0.5L * Delta);
    settled = std::fabs(stepT) <= 1E-11L * T && std::fabs(stepD) <= 1E-11L * Delta;
    T += stepT;
    Delta += stepD;
    if (!(T >= SearchTLow() && T <= SearchTHigh()) || !(Delta > 0)) return false;
  }
  if (!settled && best >= 0 && best <= 1E-13L) {
    T = bestT;
    Delta = bestDelta;
    return true;
  }
  return settled;
}

bool THelmholtzFluid::OwnJointNewton(int32_t Kind, Extended Y, Extended S, Extended& T, Extended& Delta,
                                      bool AtEnd) {
  int pressed = 0;
  auto values = [&](Extended t, Extended d, Extended& F1, Extended& F2) {
    SinglePhaseAt(t, Tc / t, d);
    F1 = (Kind == kH ? W.h : W.u) - Y;
    F2 = W.s - S;
    return Run.ErrorCode <= 0 && std::isfinite(static_cast<double>(F1 + F2));
  };
  // (From a start next to the state a few steps settle, or none will.)
  const int steps = AtEnd ? 8 : 40;
  for (int n = 0; n < steps; ++n) {
    if (!Spend()) return false;
    Extended F1, F2, a1, a2, b1, b2;
    const Extended hT = 1E-7L * T, hD = 1E-7L * Delta;
    if (!values(T, Delta, F1, F2) || !values(T + hT, Delta, a1, a2) || !values(T, Delta + hD, b1, b2)) return false;
    const Extended aT = (a1 - F1) / hT, bT = (a2 - F2) / hT, aD = (b1 - F1) / hD, bD = (b2 - F2) / hD;
    const Extended det = aT * bD - aD * bT;
    if (!(det != 0) || !std::isfinite(static_cast<double>(det))) return false;
    const Extended dT = -(F1 * bD - aD * F2) / det, dDelta = -(aT * F2 - F1 * bT) / det;
    const Extended stepT = std::clamp(dT, -0.2L * T, 0.2L * T);
    const Extended stepD = std::clamp(dDelta, -0.5L * Delta, 0.5L * Delta);
    // AtEnd: a step past a range end stops at it (a state at the end
    // itself, approached from either side), a few times at most.
    Extended next = T + stepT;
    if (AtEnd && !(next >= TMin && next <= TMax) && ++pressed <= 3) next = std::clamp(next, TMin, TMax);
    const Extended movedT = next - T;
    T = next;
    Delta += stepD;
    if (!(T >= TMin && T <= TMax) || !(Delta > 0)) return false;
    // The quotients' error leaves a step of a part in 1E9 or so at the end.
    if (std::fabs(movedT) <= 1E-10L * T && std::fabs(stepD) <= 1E-10L * Delta) return true;
  }
  return false;
}

bool THelmholtzFluid::BesideSaturationLine(int32_t Kind, Extended P, Extended Y, Extended Ts, Extended Beyond,
                                           Extended Dir, Extended LowT) {
  if (!(Beyond > 1E-10L * (std::fabs(Y) + 1))) return false;
  // g rises from the line outward (Y above the vapour's values along the
  // isobar, below the liquid's): positive at the state's side of the line.
  bool ok = true;
  auto g = [&](Extended T) {
    FlashTP(T, P);
    ok = Run.ErrorCode <= 0;
    if (!ok) return Extended(0);
    return Dir * (Y - Pick(Kind, W.h, W.u, W.s));
  };
  const Extended hiT = SearchTHigh();
  auto inRange = [&](Extended T) { return T > LowT && T < hiT; };
  Extended a = 0, ga = 0;
  bool found = false;
  for (Extended k = 1E-8L * Ts; k < 1E-3L && !found; k *= 2) {
    if (!inRange(Ts + Dir * k)) return false;
    ga = g(Ts + Dir * k);
    if (Run.ErrorCode == msgCancelledByUser) return false;
    if (ok) {
      a = Ts + Dir * k;
      found = true;
    } else {
      Run.ErrorCode = 0;
    }
  }
  // Not found, or the value lies closer to the line than the nearest
  // state answered: the saturated state.
  if (!found || !(ga > 0)) return false;
  Extended c = a, gc = ga;
  for (Extended k = 1E-3L; gc > 0 && k < 0.5L * Ts; k *= 2) {
    if (!inRange(Ts + Dir * k)) return false;
    c = Ts + Dir * k;
    gc = g(c);
    if (!ok) return false;
  }
  if (!(gc < 0)) return false;
  const Extended tol = 1E-12L * (std::fabs(Y) + 1);
  const Extended T = IllinoisRoot(
      g, a, ga, c, gc, 200,
      [&](Extended f, Extended l, Extended h) { return std::fabs(f) <= tol || std::fabs(h - l) <= 1E-13L * Ts; },
      [&] { return ok; });
  if (!ok) return false;
  FlashTP(T, P);
  return Run.ErrorCode <= 0 && std::fabs(Y - Pick(Kind, W.h, W.u, W.s)) <= 1E-9L * (std::fabs(Y) + 1);
}

void THelmholtzFluid::FlashPY(int32_t Kind, Extended P, Extended Y) {
  if (P <= 0) {
    Run.ErrorCode = msgNegativeAbsolutePressure;
    return;
  }
  Extended T0, quality;
  TSat L, V;
  Extended TL = 0, TV = 0;
  // (The pseudo-pure fluid's lines above Pc name two temperatures for a
  // pressure, and its single phase there is the state these pairs find.
  // An equation's own saturation line ends within a few per cent of Pc:
  // far above it that end is not looked for, which costs dozens of
  // saturation searches the first time.)
  bool dome = P < Pc || (P > Pc && P < 2 * Pc && !IsPseudoPure && P <= DomeTopPressure());
  // (Below Pc above the top of the saturation line at Tc.)
  bool aboveLine = false;
  auto lever = [&](Extended x) {
    W.T = (1 - x) * TL + x * TV;
    W.v = L.v + x * (V.v - L.v);
    W.s = Kind == kS ? Y : L.s + x * (V.s - L.s);
    if (Kind == kH) {
      W.P = P;
      W.h = Y;
      W.u = Y - P * W.v;
    } else {
      W.P = V.P;
      W.u = Kind == kU ? Y : L.u + x * (V.u - L.u);
      W.h = W.u + W.P * W.v;
    }
    W.x = x;
  };
  // The pseudo-pure fluid's wet state of P with value Y: its quality x is
  // the one whose (P, x) state, at T_satAnc(P, x), has Y (it rises with x,
  // from YL at the bubble line to YV at the dew line); regula falsi on x.
  auto pseudoWet = [&](Extended YL, Extended YV) {
    auto F = [&](Extended x) {
      const Extended T = SatTemperature(P, x);
      if (Run.ErrorCode > 0) return Extended(0);
      SatStates(T, L, V);
      if (Run.ErrorCode > 0) return Extended(0);
      return WetValue(Kind, T, L, V, x) - Y;
    };
    Extended a = 0, fa = YL - Y, c = 1, fc = YV - Y, x = fc != fa ? -fa / (fc - fa) : 1;
    if (fa >= 0) x = 0;
    if (fc <= 0) x = 1;
    int side = 0;
    for (int n = 0; n < 100 && fa < 0 && fc > 0; ++n) {
      x = (a * fc - c * fa) / (fc - fa);
      const Extended f = F(x);
      if (Run.ErrorCode > 0) return;
      if (std::fabs(f) < 1E-10L * (std::fabs(Y) + 1) || c - a < 1E-14L) break;
      if (f < 0) {
        a = x, fa = f;
        if (side == -1) fc /= 2;
        side = -1;
      } else {
        c = x, fc = f;
        if (side == 1) fa /= 2;
        side = 1;
      }
    }
    const Extended T = SatTemperature(P, x);
    if (Run.ErrorCode > 0) return;
    SatStates(T, L, V);
    if (Run.ErrorCode > 0) return;
    WetState(T, L, V, x);
    W.P = P;
  };
  // Below the saturation pressure of the lowest temperature (the triple
  // point's, as a rule) the fluid is a vapour at every temperature of its
  // range, whether or not the saturation temperature of so low a pressure
  // can be found.
  if (dome && P < SatPressure(TMin, 1)) dome = false;
  if (dome) {
    if (Kind == kH) Run.ErrorCode = 0;
    // (A pressure whose saturation temperature is no wet state's names a
    // single phase.)
    // Nor does a pressure between the top of the line at Tc and Pc, whose
    // wet states (P, x) places at Tc: its isobar crosses no saturation
    // line, and h, u and s rise along it through a single phase, the
    // state of that pressure (a wet state at Tc has the pressure of the
    // line's top: helium's at 226.372 kPa was answered for 226.409).
    bool standIn = false;
    TL = WetTemperature(P, 0, &standIn);
    if (Run.ErrorCode == msgAboveCriticalTwoPhase || Run.ErrorCode == msgEquationHasNoState ||
        (standIn && !IsPseudoPure)) {
      Run.ErrorCode = 0;
      dome = false;
      aboveLine = standIn;
    }
    if (Run.ErrorCode > 0) return;
    TV = IsPseudoPure && dome ? SatTemperature(P, 1) : TL;
    if (Run.ErrorCode > 0) return;
    // Below the pressure of the lowest temperature's saturation (the triple
    // point's, as a rule) the fluid is a vapour at every temperature of its
    // range: the ancillary's saturation temperature lies below the range,
    // where its wet states are no states of the fluid.
    if (std::max(TL, TV) < TMin) dome = false;
  }
  if (dome) {
    TSat dummy;
    SatStates(TL, L, V);
    if (Run.ErrorCode > 0) return;
    if (TV != TL) {
      SatStates(TV, dummy, V);
      if (Run.ErrorCode > 0) return;
    }
    const Extended YL = Pick(Kind, L.h, L.u, L.s), YV = Pick(Kind, V.h, V.u, V.s);
    // A value that is the saturated phase's own, to the rounding of the call
    // that gave it (a saturated liquid's s at its saturation pressure), is
    // that saturated state, on whichever side of it the rounding fell. A
    // liquid a part in 1E6 of the pressure above saturation lies a part in
    // 1E7 or more of its value beyond it: it keeps its own state.
    const Extended same = 1E-10L * (std::fabs(Y) + 1);
    auto qualityOf = [&](Extended YL, Extended YV) {
      return std::fabs(Y - YL) <= same ? Extended(0)
             : std::fabs(Y - YV) <= same ? Extended(1)
                                         : (YV > YL ? (Y - YL) / (YV - YL) : Extended(1));
    };
    if (YL - same <= Y && Y <= YV + same) {
      if (IsPseudoPure) return pseudoWet(YL, YV);
      lever(qualityOf(YL, YV));
      return;
    }
    // Past the end of the equation's own line the ancillary's saturation
    // temperature of P is a second one where the ancillary's pressure runs
    // below the line's (where the line closes short of Tc): a value inside the wet range
    // there is that wet state.
    if (!IsPseudoPure && TL >= 0.99L * Tc) {
      const int32_t pending = Run.ErrorCode;
      const Extended TA = T_satAnc(P, 0);
      const bool solved = Run.ErrorCode <= 0;
      Run.ErrorCode = pending;
      if (solved && TA > TL && TA < Tc && TA >= EquilibriumLineTop()) {
        TSat LA, VA;
        SatStates(TA, LA, VA);
        // (Only a wet state of that pressure: where the equation has two
        // phases at TA their pressure is its saturation pressure, which an
        // ancillary can miss by far, R227ea's by 200 kPa 2 K below Tc.)
        const Extended PA = Run.ErrorCode <= 0 ? SatPressure(TA, 0) : Extended(0);
        const bool ok = Run.ErrorCode <= 0 && std::fabs(PA - P) <= 1E-6L * P;
        Run.ErrorCode = pending;
        const Extended YLA = Pick(Kind, LA.h, LA.u, LA.s), YVA = Pick(Kind, VA.h, VA.u, VA.s);
        if (ok && YLA - same <= Y && Y <= YVA + same) {
          TL = TV = TA;
          L = LA;
          V = VA;
          lever(qualityOf(YLA, YVA));
          return;
        }
      }
    }
    // Where the line steps back (xenon's, 0.7 kPa where its pairs of
    // equal areas begin, 0.17 K below Tc) a pressure just below the step
    // has a second saturation temperature below the one found: a value
    // inside the wet range there is that wet state. Such a temperature
    // lies below one a few tens of millikelvin colder whose saturation
    // pressure is above P (looked for within 0.2 K of Tc).
    if (!IsPseudoPure && TL >= Tc - 0.2L && TL < Tc) {
      const int32_t pending = Run.ErrorCode;
      Extended hiT = 0, loT = 0, Phi = 0, Plo = 0;
      // Colder temperatures toward TL: a saturation pressure above P, or
      // one that falls from the colder one before it (the step between
      // them, found by halving: its colder side's last pressure).
      Extended Tp = 0, Pp = 0;
      for (Extended d = 0.08L; d >= 1E-4L && hiT == 0; d /= 2) {
        const Extended Ti = TL - d, Pi = SatPressure(Ti, 0);
        if (Run.ErrorCode > 0) break;
        if (Pi > P) {
          hiT = Ti;
          Phi = Pi;
        } else if (Tp > 0 && Pi < Pp) {
          Extended a = Tp, b = Ti;
          for (int k = 0; k < 40 && Run.ErrorCode <= 0; ++k) {
            const Extended m = (a + b) / 2;
            (SatPressure(m, 0) >= Pp ? a : b) = m;
          }
          const Extended Pa = SatPressure(a, 0);
          if (Run.ErrorCode <= 0 && Pa > P) {
            hiT = a;
            Phi = Pa;
          }
          break;
        }
        Tp = Ti;
        Pp = Pi;
      }
      if (hiT > 0) {
        for (Extended d = 0.01L; d <= 1; d *= 2) {
          const Extended Ti = hiT - d, Pi = SatPressure(Ti, 0);
          if (Run.ErrorCode > 0) break;
          if (Pi < P) {
            loT = Ti;
            Plo = Pi;
            break;
          }
        }
      }
      Extended T2 = 0;
      if (loT > 0 && Run.ErrorCode <= 0) {
        auto G = [&](Extended T) { return SatPressure(T, 0) - P; };
        BracketedRoot(
            loT, Plo - P, hiT, Phi - P, G,
            [&](Extended Gm, Extended a, Extended b) {
              return std::fabs(Gm) <= 1E-13L * P || std::fabs(b - a) <= 1E-15L * b;
            },
            T2);
      }
      if (T2 > 0 && Run.ErrorCode <= 0 && std::fabs(SatPressure(T2, 0) - P) <= 1E-8L * P) {
        TSat L2, V2;
        SatStates(T2, L2, V2);
        const Extended YL2 = Pick(Kind, L2.h, L2.u, L2.s), YV2 = Pick(Kind, V2.h, V2.u, V2.s);
        // (Within the pressure's rounding of T2 a saturated state's value
        // moves by a part in 1E8: a value that near the saturated one is
        // that state.)
        const Extended near = 1E-8L * (std::fabs(Y) + 1);
        if (Run.ErrorCode <= 0 && YL2 - near <= Y && Y <= YV2 + near) {
          TL = TV = T2;
          L = L2;
          V = V2;
          lever(YV2 > YL2 ? std::clamp((Y - YL2) / (YV2 - YL2), Extended(0), Extended(1)) : Extended(1));
          return;
        }
      }
      if (Run.ErrorCode == msgCancelledByUser) return;
      Run.ErrorCode = pending;
    }
    if (Y > YV) {
      T0 = 1.1L * (Kind == kS ? TV : TL);
      quality = 100;
    } else {
      // (The value is above that of the lowest temperature on this isobar:
      // the solve refused it otherwise; so is the state's temperature.)
      T0 = SkipRangeCheck ? 0.95L * TL : std::max(0.95L * TL, std::min(TMin, TL));
      quality = -100;
    }
  } else {
    T0 = Tc;
    quality = 100;
  }
  const bool slopes = StateIsTheDatas();
  // The lowest temperature a trial may take: a little below the range, so
  // that a state given beyond it is found and refused; a liquid's search no
  // lower than the range itself (its value lies above the lowest
  // temperature's on the isobar, or the solve refused it: below the range
  // the equations have spurious roots and the ancillaries give
  // saturation pressures that are no one's).
  const Extended lowT = !SkipRangeCheck && quality < 0 ? TMin * (1 - 1E-9L) : SearchTLow();
  // Newton steps on T with the slope of Y along the isobar (cp for h, cp -
  // P dv/dT for u, cp/T for s) from the derivatives of the data's terms at
  // each (T, P) state: half the secant's (T, P) solves. False (the error
  // cleared) when a step fails or the slope is not positive: the secant
  // then runs from the same start.
  auto newton = [&](Extended T) -> bool {
    const Extended R = SpecificR();
    for (int n = 0; n < 25; ++n) {
      FlashTP(T, P);
      if (Run.ErrorCode > 0) break;
      const Extended F = Y - Pick(Kind, W.h, W.u, W.s);
      if (std::fabs(F) < 1E-7L) return true;
      const Extended tau = Tc / W.T, delta = vc / W.v;
      Extended o[6], r[6];
      EvalPhi0(*Data, HelmholtzFlag(hoTT), o, tau, delta);
      EvalPhiRFlags(63, r, tau, delta);
      const Extended A = 1 + delta * r[hoD] - delta * tau * r[hoDT];
      const Extended B = 1 + 2 * delta * r[hoD] + delta * delta * r[hoDD];
      const Extended cp = -R * tau * tau * (o[hoTT] + r[hoTT]) + R * A * A / B;
      const Extended slope = Kind == kH ? cp : Kind == kS ? cp / W.T : cp - P * W.v * A / (W.T * B);
      if (!(slope > 0) || !std::isfinite(static_cast<double>(slope)) || !(B > 0)) break;
      Extended next = T + std::clamp(F / slope, -0.2L * T, 0.2L * T);
      next = std::clamp(next, lowT, SearchTHigh());
      // A step below the rounding of T: the residual is at the rounding of h.
      if (std::fabs(next - T) <= 1E-12L * T) return true;
      T = next;
    }
    if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
    return false;
  };
  // Newton steps on T and delta together (the pressure and Y as functions
  // of both), from the (T, P) state at the start, or from the density
  // Delta0 at T when it is known (the saturated phase beside the state, the
  // start's own density solved already): no inner density solve.
  // The answer must be the state the (T, P) flash gives at its temperature:
  // a liquid denser than the saturated liquid above the saturation
  // pressure, a vapour lighter than the saturated vapour below it,
  // mechanically stable, within the fluid's range, and no equation with
  // loops above Tc; otherwise (or when the steps do not settle) false, and
  // the Newton steps over (T, P) flashes run instead.
  auto joint = [&](Extended T, Extended Delta0, bool Wide) -> bool {
    if (SupercriticalLoops()) return false;
    if (!(Delta0 > 0)) {
      FlashTP(T, P);
      if (Run.ErrorCode > 0) {
        if (Run.ErrorCode != msgCancelledByUser) Run.ErrorCode = 0;
        return false;
      }
    }
    Extended delta = Delta0 > 0 ? Delta0 : vc / W.v;
    const bool settled = JointNewton(kP, P, Kind, Y, T, delta, Wide);
    if (!settled) return false;
    const Extended v = vc / delta;
    if (T < Tc) {
      const Extended Ps = SatPressure(T, 1);
      if (P > Ps) {
        const Extended vL = SatVolume(T, 0);
        if (!(vL > 0 && v < vL)) return false;
      } else if (P < Ps) {
        const Extended vV = SatVolume(T, 1);
        if (!(vV > 0 && v > vV)) return false;
      } else {
        return false;
      }
    }
    StateAt(T, Tc / T, delta);
    if (Run.ErrorCode > 0 || !(std::fabs(W.P - P) < 1E-9L * P + 1E-7L)) return false;
    W.T = T;
    W.P = P;
    W.x = 100;
    return std::fabs(Y - Pick(Kind, W.h, W.u, W.s)) < 1E-6L * (std::fabs(Y) + 1);
  };
  auto run = [&](Extended start, Extended startDelta) {
    if (slopes && joint(start, startDelta, false)) return;
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    if (slopes && newton(start)) return;
    if (Run.ErrorCode == msgCancelledByUser) return;
    // Far above the critical pressure the equation has no state of that
    // pressure at low temperatures (helium at 90 MPa below about 10 K): such
    // a trial temperature counts as a very large residual (h, u and s rise
    // with T, so the target lies above it) and the step is halved back.
    constexpr Extended Unreachable = 1E30L;
    auto eval = [&](Extended T) {
      FlashTP(T, P);
      if (!dome && (Run.ErrorCode == msgPropertyNoConvergenceInputs || Run.ErrorCode == msgEquationHasNoState)) {
        Run.ErrorCode = 0;
        return Unreachable;
      }
      return Y - Pick(Kind, W.h, W.u, W.s);
    };
    // Trial temperatures stay within the fluid's range: far below it the
    // equation has spurious roots (a propane liquid answered at 23 K) and the
    // saturation ancillaries underflow.
    const Extended lo = lowT, hi = SearchTHigh();
    auto guard = [&](Extended& X1, Extended X0, int) {
      if (X1 < lo) X1 = (X0 + lo) / 2;
      if (X1 > hi) X1 = (X0 + hi) / 2;
      if (X1 <= 0) X1 = lo;
    };
    auto halve = [](Extended X1, Extended) { return X1 <= 0; };
    auto done = [&](Extended F, Extended X1, Extended X0) {
      return std::fabs(F) < 1E-7L || (Kind == kH && std::fabs(X1 - X0) < 1E-7L);
    };
    // (P, h) halves only while the temperatures still differ.
    auto gate = [&](Extended X1, Extended X0) { return Kind != kH || std::fabs(X1 - X0) > 1E-7L; };
    const int n = RunSecant(start, 1.01L * start, eval, guard, halve, done, gate);
    if (n >= 50 && Run.ErrorCode <= 0) NoConvergence();
  };
  Extended startDelta = 0;
  if (!dome) {
    // A start with a state of that pressure.
    for (int k = 0; k < 8; ++k) {
      FlashTP(T0, P);
      if (Run.ErrorCode != msgPropertyNoConvergenceInputs && Run.ErrorCode != msgEquationHasNoState) break;
      Run.ErrorCode = 0;
      T0 *= 2;
    }
    if (Run.ErrorCode > 0) return;
    startDelta = vc / W.v;
  } else if (slopes) {
    // Along the isobar from the saturated phase beside the state: Y is
    // monotonic there and bends away from the dome (h of the vapour concave
    // in T, of the liquid convex), so the steps approach the state from the
    // saturation line without crossing it. When they do not settle, the
    // search from the start temperature below decides.
    const bool vapour = quality > 0;
    if (joint(vapour ? TV : TL, vc / (vapour ? V.v : L.v), true)) {
      W.P = P;
      W.x = quality;
      return;
    }
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
  }
  run(T0, startDelta);
  if (Kind == kH && dome && Run.ErrorCode == msgPropertyNoConvergenceInputs) {
    Run.ErrorCode = 0;
    Extended start = quality > 0 ? SatTemperature(P, 1) + 0.001L : SatTemperature(P, 0) - 0.001L;
    if (Run.ErrorCode <= 0) run(start, 0);
  }
  // The inner (T, P) solves kept landing on the saturation line: the state is
  // the saturated one (the saturation temperature is known to 0.001 K only,
  // so a saturated liquid or vapour given by its own u or s can fall just
  // outside the dome; (u, s) get the same treatment as h).
  if (dome && Run.ErrorCode == msgSaturationPressureGiven) {
    Run.ErrorCode = 0;
    // A value well beyond the saturated phase's names no saturated state:
    // one trial temperature fell on the saturation line (a search from far
    // off can, when it follows a state solved just before at that
    // pressure). The search runs again from just beside the line.
    const Extended YL0 = Pick(Kind, L.h, L.u, L.s), YV0 = Pick(Kind, V.h, V.u, V.s);
    const Extended beyond = 1E-5L * (std::fabs(Y) + 1);
    if (quality > 0 ? Y > YV0 + beyond : Y < YL0 - beyond) {
      run(quality > 0 ? TV + 0.001L : TL - 0.001L, 0);
      if (Run.ErrorCode <= 0) {
        W.P = P;
        W.x = quality;
        return;
      }
      if (Run.ErrorCode != msgSaturationPressureGiven) return;
      Run.ErrorCode = 0;
    }
    // A value a little beyond the saturated phase's, less than that, is a
    // state a fraction of a millikelvin beside the line, where a trial
    // temperature of the search falls on the line itself (the (T, P) flash
    // refuses a pressure within 1E-7 of the saturation pressure): a vapour
    // of krypton 7.5E-5 kJ/kg above the saturated vapour's u was answered
    // as the saturated vapour, a tenth of a millikelvin off. It lies
    // between the nearest temperature beside the line that the flash
    // answers and one a millikelvin or more away, and is narrowed there by
    // regula falsi. A value closer to the saturated one than that nearest
    // temperature's is the saturated state, as below.
    if (BesideSaturationLine(Kind, P, Y, quality > 0 ? TV : TL, quality > 0 ? Y - YV0 : YL0 - Y, quality > 0 ? 1 : -1,
                             lowT)) {
      W.P = P;
      W.x = quality;
      return;
    }
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = 0;
    if (quality < 0) {
      TL = SatTemperature(P, 0);
      if (Run.ErrorCode > 0) return;
    }
    const Extended YL = Pick(Kind, L.h, L.u, L.s), YV = Pick(Kind, V.h, V.u, V.s);
    const Extended x = YV > YL ? std::clamp((Y - YL) / (YV - YL), Extended(0), Extended(1)) : Extended(1);
    lever(x);
    return;
  }
  if (Kind == kS && !dome && Run.ErrorCode > 0) {
    Run.ErrorCode = 0;
    run(Tc < 300 ? Extended(300) : 2 * Tc, 0);
  }
  // Far above the critical pressure the equation's isobar need not rise
  // near the lowest temperature (methanol's entropy at 550 MPa peaks a few
  // kelvin below the range and dips again just within it), and a search let a
  // little below the range for states given beyond it can settle on a root
  // below the range although the isobar reaches the value within it. When
  // the lowest temperature's value lies below the given one and the start's
  // above it, the two bracket a state of the range: regula falsi (Illinois)
  // between them finds it.
  if (!SkipRangeCheck && Run.ErrorCode <= 0 && lowT < TMin && W.T < TMin && T0 > TMin) {
    const auto below = W;
    auto F = [&](Extended T) {
      FlashTP(T, P);
      return Run.ErrorCode > 0 ? Extended(0) : Y - Pick(Kind, W.h, W.u, W.s);
    };
    Extended a = TMin, fa = F(a), c = T0, fc = Run.ErrorCode > 0 ? 0 : F(c);
    if (Run.ErrorCode <= 0 && fa > 0 && fc < 0) {
      int side = 0;
      Extended T = a;
      for (int n = 0; n < 200 && Run.ErrorCode <= 0; ++n) {
        T = (a * fc - c * fa) / (fc - fa);
        const Extended f = F(T);
        if (Run.ErrorCode > 0 || std::fabs(f) < 1E-12L * (std::fabs(Y) + 1) || c - a < 1E-13L * T) break;
        if (f > 0) {
          a = T, fa = f;
          if (side == 1) fc /= 2;
          side = 1;
        } else {
          c = T, fc = f;
          if (side == -1) fa /= 2;
          side = -1;
        }
      }
    } else if (Run.ErrorCode != msgCancelledByUser) {
      // The value lies below the lowest temperature's: the state found
      // beyond the range stands, and the range check refuses it.
      Run.ErrorCode = 0;
      W = below;
    }
  }
  if (Run.ErrorCode > 0) return;
  W.P = P;
  W.x = quality;
  // Below Tc a pressure above the whole line is a liquid's.
  if (aboveLine && W.T < Tc) W.x = -100;
  // The pseudo-pure fluid between its reducing pressure (no dome here) and
  // its critical pressure, below Tc: the state's mark is the (T, P) state's
  // (a liquid above its bubble line there, denser than the saturated
  // liquid), not the single phase's +100.
  if (IsPseudoPure && !dome && W.T < Tc && P < Data->Constant("PCRIT", Pc)) {
    const TWork found = W;
    const int32_t pending = Run.ErrorCode;
    FlashTP(found.T, P);
    const Extended mark = Run.ErrorCode <= 0 && (W.x == -100 || W.x == 100) ? W.x : found.x;
    if (Run.ErrorCode == msgCancelledByUser) return;
    Run.ErrorCode = pending;
    W = found;
    W.x = mark;
  }
}


// ---- State slots ----------------------------------------------------------------

Extended THelmholtzFluid::StateSlot(Extended* Args, int32_t Need) {
  const Extended v1 = Args[0], v2 = Args[1];
  SkipRangeCheck = 0;
  SolveState(ArgCount, Need, ArgKind[1], ArgKind[2], v1, v2);
  return Last()[Need];
}

Extended THelmholtzFluid::Temperature(Extended* Args) {
  const Extended t = StateSlot(Args, kT);
  if (Run.ErrorCode == msgNegativeAbsoluteTemperature || Run.ErrorCode == msgNegativeAbsolutePressure)
    Run.ErrorCode = msgPropertyPairUnavailable;
  return t;
}
Extended THelmholtzFluid::Pressure(Extended* Args) { return StateSlot(Args, kP); }
Extended THelmholtzFluid::Enthalpy(Extended* Args) { return StateSlot(Args, kH); }
Extended THelmholtzFluid::IntEnergy(Extended* Args) { return StateSlot(Args, kU); }
Extended THelmholtzFluid::Entropy(Extended* Args) { return StateSlot(Args, kS); }
Extended THelmholtzFluid::Volume(Extended* Args) {
  const Extended v = StateSlot(Args, kV);
  return v == 0 ? FailedOutput : v;
}
Extended THelmholtzFluid::Quality(Extended* Args) { return StateSlot(Args, kX); }

Extended THelmholtzFluid::Finite(Extended X, const char* Name) {
  if (std::isfinite(static_cast<double>(X))) return X;
  if (Run.ErrorCode <= 0) {
    SetMessageParam(1, Name);
    Run.ErrorCode = msgDataNotAvailableHere;
  }
  return FailedOutput;
}

Extended THelmholtzFluid::TransportResult(int32_t Slot, Extended SI) {
  if (!std::isfinite(static_cast<double>(SI))) return Finite(SI, FluidSlotName(Slot));
  ConvertOutputFromSI(Slot == slotViscosity ? qcViscosity : qcConductivity, SI);
  return SI;
}

int32_t THelmholtzFluid::DerivedNeed() const { return (ArgKind[1] == kU || ArgKind[2] == kU) ? kH : kU; }

bool THelmholtzFluid::TwoPhaseError(Extended X, const char* Name, int32_t Help) {
  if (!InsideDome(X)) return false;
  SetMessageParam(1, Name);
  Settings.WorkNumberFormat = MakeFormat(fkAutomatic, 4);
  SetMessageParam(2, FormatNumber(X, Settings.WorkNumberFormat));
  Run.ErrorCode = msgTwoPhaseProperty;
  Run.PendingHelpContext = Help;
  return true;
}

namespace {

// Saves what a derived slot changes of its object and of the program, and
// puts it back.
struct TSlotSaver {
  TFluid& F;
  Extended* Args;
  int32_t Kinds[4];
  int32_t Count;
  Extended Values[3];
  std::array<Extended, 12> State;
  TSlotSaver(TFluid& f, Extended* args) : F(f), Args(args) {
    for (int k = 0; k < 4; ++k) Kinds[k] = f.ArgKind[k];
    Count = f.ArgCount;
    for (int k = 0; k < 3; ++k) Values[k] = args[k];
    State = Program.LastFluidState;
  }
  void KeepState() { State = Program.LastFluidState; }
  void Restore() {
    for (int k = 0; k < 4; ++k) F.ArgKind[k] = Kinds[k];
    F.ArgCount = Count;
    for (int k = 0; k < 3; ++k) Args[k] = Values[k];
    Program.LastFluidState = State;
  }
};

}  // namespace

// ---- Derived slots ----------------------------------------------------------------
//
// cp, cv, the speed of sound and the expansion coefficient are the second
// derivatives of the Helmholtz energy at the state's own temperature and
// density. Taken there, they belong to the state's own phase however close
// it lies to the saturation line, and no neighbouring state beyond a range
// limit is ever solved: difference quotients over neighbouring flashes
// crossed the saturation line near it (the liquid's slope given to a vapour)
// and lost their end points at the limits.

bool THelmholtzFluid::DerivedProps(TDerivedProps& Out) {
  const auto& L = Last();
  const bool molar = MolarBasis();
  const Extended T = UserToInternal(kT, L[1]);
  Extended v = UserToInternal(kV, L[6] / (molar ? Mw : Extended(1)));
  const Extended x = L[7];
  // A saturated state (or one within the dome's edge tolerance) is the
  // saturated phase it stands for.
  if (T < Tc && x >= 0 && x <= 1) {
    const Extended vs = SatVolume(T, x <= 0.5L ? 0 : 1);
    if (vs > 0) v = vs;
  }
  const Extended tau = Tc / T, delta = vc / v;
  Extended d = 0, dd = 0, dt = 0, tt = 0;
  if (DataOK && !OwnTerms) {
    Extended o[6], r[6];
    EvalPhi0Flags(HelmholtzFlag(hoTT), o, tau, delta);
    EvalPhiRFlags(HelmholtzFlag(hoD) | HelmholtzFlag(hoDD) | HelmholtzFlag(hoTT) | HelmholtzFlag(hoDT), r, tau,
                  delta);
    d = r[hoD];
    dd = r[hoDD];
    dt = r[hoDT];
    tt = o[hoTT] + r[hoTT];
  } else if (SecondDerivatives(tau, delta, dd, dt, tt)) {
    d = PhiR_delta(tau, delta);
  } else {
    // A type with terms of its own gives first derivatives only: the second
    // ones are central differences of those at the same point.
    constexpr Extended e = 1E-5L;
    const Extended hd = delta * e, ht = tau * e;
    d = PhiR_delta(tau, delta);
    dd = (PhiR_delta(tau, delta + hd) - PhiR_delta(tau, delta - hd)) / (2 * hd);
    dt = (PhiR_delta(tau + ht, delta) - PhiR_delta(tau - ht, delta)) / (2 * ht);
    tt = (Phi0_tau(tau + ht, delta) + PhiR_tau(tau + ht, delta) - Phi0_tau(tau - ht, delta) -
          PhiR_tau(tau - ht, delta)) /
         (2 * ht);
  }
  // The gas constant of the heat capacities: the file's Rw where it names
  // one (water's formulation states its own), else the equation's.
  const Extended R = DataOK ? Data->Constant("Rw", SpecificR()) : SpecificR();
  const Extended a = 1 + delta * d - delta * tau * dt;  // (dP/dT)_rho / (rho R)
  const Extended b = 1 + 2 * delta * d + delta * delta * dd;  // (dP/drho)_T / (R T)
  const Extended cv = -R * tau * tau * tt;
  Extended cp = cv + R * a * a / b;
  Extended cvU = cv;
  Extended w2 = 1000 * R * T * b * cp / cv;  // m^2/s^2
  Extended beta = a / (T * b);  // 1/K
  if (molar) {
    cp *= Mw;
    cvU *= Mw;
  }
  ConvertOutputFromSI(qcEntropy, cp);
  ConvertOutputFromSI(qcEntropy, cvU);
  if (Settings.UnitSystem.System == 1) beta /= 1.8L;  // per R (or F)
  Out.Cp = cp;
  Out.Cv = cvU;
  Out.Beta = beta;
  // No real speed of sound (a state where p(rho) falls): none is given.
  Out.W = w2 > 0 ? std::sqrt(w2) : std::numeric_limits<Extended>::quiet_NaN();
  ConvertOutputFromSI(qcVelocity, Out.W);
  return true;
}

bool THelmholtzFluid::SolveDerived(Extended* Args, const char* Name, int32_t Help, TDerivedProps& Out) {
  SkipRangeCheck = 0;
  SolveState(ArgCount, DerivedNeed(), ArgKind[1], ArgKind[2], Args[0], Args[1]);
  if (Run.ErrorCode > 0 || ProbeOnly) return false;
  if (TwoPhaseError(Last()[7], Name, Help)) return false;
  return DerivedProps(Out);
}

Extended THelmholtzFluid::SpecHeat(Extended* Args) {
  if (ProbeOnly) return 1;
  TDerivedProps d;
  if (!SolveDerived(Args, "SpecHeat", HelpSpecHeat, d)) return -1;
  if (!PositiveHeatCapacity(d.Cp, "SpecHeat")) return -1;
  return Finite(d.Cp, "SpecHeat");
}

Extended THelmholtzFluid::CvNumeric(Extended* Args) {
  // The compiler's probe checks the arguments only: its argument values (1.0)
  // are no state, and solving them could fail on a range that has nothing to
  // do with the call.
  SkipRangeCheck = 0;
  SolveState(ArgCount, DerivedNeed(), ArgKind[1], ArgKind[2], Args[0], Args[1]);
  TDerivedProps d;
  if (ProbeOnly || Run.ErrorCode > 0 || !DerivedProps(d)) return FailedOutput;
  if (!PositiveHeatCapacity(d.Cv, "Cv")) return FailedOutput;
  return Finite(d.Cv, "Cv");
}

Extended THelmholtzFluid::Cv(Extended* Args) {
  SpecHeat(Args);
  // A two-phase refusal names cv; any other error keeps its own parameters
  // (a range message names the range, a failed flash its inputs).
  if (Run.ErrorCode == msgTwoPhaseProperty) SetMessageParam(1, "Cv");
  if (Run.ErrorCode > 0) return -1;
  return CvNumeric(Args);
}

Extended THelmholtzFluid::VolExpCoef(Extended* Args) {
  TDerivedProps d;
  if (!SolveDerived(Args, "VolExpCoef", HelpVolExpCoef, d)) return -1;
  return Finite(d.Beta, "VolExpCoef");
}

Extended THelmholtzFluid::SoundSpeed(Extended* Args) {
  if (ProbeOnly) {
    // The probe checks the arguments only.
    SolveState(ArgCount, DerivedNeed(), ArgKind[1], ArgKind[2], Args[0], Args[1]);
    return 1;
  }
  TDerivedProps d;
  if (!SolveDerived(Args, "SoundSpeed", HelpSpecHeat, d)) return -1;
  // cp / cv of a state without heat capacities (where the isotherm falls) is
  // no ratio of them: its square root would be no speed of sound.
  if (!(d.Cp > 0 && d.Cv > 0)) {
    PositiveHeatCapacity(-1, "SoundSpeed");
    return -1;
  }
  return Finite(d.W, "SoundSpeed");
}

Extended THelmholtzFluid::Prandtl(Extended* Args) {
  SetMessageParam(1, "Prandtl number");
  if (ProbeOnly) return FailedOutput;
  if (ArgCount != 2) {
    Run.ErrorCode = msgTwoIndependentVariables;
    return FailedOutput;
  }
  Extended mu = Viscosity(Args);
  if (Run.ErrorCode > 0) return FailedOutput;
  Extended cp = SpecHeat(Args);
  if (Run.ErrorCode > 0) return FailedOutput;
  Extended k = Conductivity(Args);
  if (Run.ErrorCode > 0) return FailedOutput;
  if (Settings.UnitSystem.System == 0 && Settings.UnitSystem.EnergyUnit == 1) k /= 1000;
  if (MolarBasis()) cp /= Mw;
  return Finite(mu * cp / k, "Prandtl number");
}

Extended THelmholtzFluid::SurfaceTension(Extended* Args) {
  if (NoData()) return FailedOutput;
  if (SigmaTLow < 0) {
    SetMessageParam(1, "Surface tension");
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgDataNotAvailable;
    return FailedOutput;
  }
  if (ArgCount != 1 || ArgKind[1] != kT) {
    SetMessageParam(1, "SurfaceTension");
    Run.ErrorCode = msgTemperatureOnlyArgument;
    return FailedOutput;
  }
  if (ProbeOnly) return FailedOutput;
  const Extended T = UserToInternal(kT, Args[0]);
  if (OutsideRange(T, SigmaTLow, SigmaTHigh)) {
    SetMessageParam(1, Auto(SigmaTLow, 3) + " K < T < " + Auto(SigmaTHigh, 3) + " K");
    SetMessageParam(2, Auto(T, 3) + " K");
    SetMessageParam(3, "");
    Run.ErrorCode = msgTemperatureOutOfRange;
    if (HelpContext > 0) Run.PendingHelpContext = HelpContext;
    return FailedOutput;
  }
  Extended sigma = 0;
  for (int k = 0; k < 3; ++k) sigma += SigmaCoef[k] * PowerOf(1 - T / Tc, SigmaExp[k]);
  ConvertOutputFromSI(qcSurfaceTension, sigma);
  return sigma;
}

// T_sat and P_sat: the one argument (of kind Given) widened to the pair with
// the quality 0.5, which matters only to a pseudo-pure fluid.
Extended THelmholtzFluid::SaturationSlot(Extended* Args, const char* Name, int32_t Given, const char* GivenName,
                                         int32_t Need) {
  SkipRangeCheck = 0;
  if (NoData()) return FailedOutput;
  if (ArgCount != 1 || ArgKind[1] != Given) {
    SetMessageParam(1, Name);
    SetMessageParam(2, GivenName);
    Run.ErrorCode = msgOnlyParameterAccepted;
    return FailedOutput;
  }
  const int32_t savedKind = ArgKind[2];
  ArgCount = 2;
  ArgKind[2] = kX;
  SolveState(2, Need, Given, kX, Args[0], 0.5L);
  ArgCount = 1;
  ArgKind[2] = savedKind;
  return Last()[Need];
}

Extended THelmholtzFluid::T_sat(Extended* Args) { return SaturationSlot(Args, "T_sat", kP, "pressure", kT); }
Extended THelmholtzFluid::P_sat(Extended* Args) { return SaturationSlot(Args, "P_sat", kT, "temperature", kP); }

Extended THelmholtzFluid::Fugacity(Extended* Args) {
  // The compiler's probe checks the arguments only (see CvNumeric).
  const int32_t need = DerivedNeed();
  SolveState(ArgCount, need, ArgKind[1], ArgKind[2], Args[0], Args[1]);
  if (Run.ErrorCode > 0) return FailedOutput;
  if (ProbeOnly) return 1;
  TSlotSaver save(*this, Args);
  const Extended T = Last()[1], h = Last()[3], s = Last()[5];
  const Extended P0 = InternalToUser(kP, 0.001L);
  ArgKind[1] = kT;
  ArgKind[2] = kP;
  SkipRangeCheck = 0;
  SolveState(2, kU, kT, kP, T, P0);
  if (Run.ErrorCode > 0) {
    save.Restore();
    Program.LastFluidState = Last();
    return FailedOutput;
  }
  const Extended h0 = Last()[3], s0 = Last()[5];
  // The exponent in one consistent set of units: the differences taken
  // back to kJ and kelvin (per kg or per kmol, the user's basis), R per unit
  // of that basis. (In English units the factors of h, 2.326, and of s,
  // 4.18689, are not one set with the Rankine scale: the fugacity came out
  // 1.4E-4 off its value in SI.)
  const Extended R = MolarBasis() ? GasConstant : GasConstant / Mw;
  const Extended Tabs = UserToInternal(kT, T);
  const Extended dh = UserToInternal(kH, h - h0), ds = UserToInternal(kS, s - s0);
  const Extended f = P0 * std::exp((dh / Tabs - ds) / R);
  save.Restore();
  return Finite(f, "Fugacity");
}

// ---- Transport -------------------------------------------------------------------

Extended THelmholtzFluid::TransportVolume() {
  const auto& L = Last();
  const Extended x = L[7];
  const bool liquidEnd = x > 0 && x <= 0.001L, vapourEnd = x >= 0.999L && x < 1;
  if (!liquidEnd && !vapourEnd) return L[6];
  // The mixture's volume is no density of the fluid: a liquid with a
  // thousandth of vapour takes several times the liquid's volume, and a
  // correlation with a critical enhancement diverges there.
  const int32_t pending = Run.ErrorCode;
  Run.ErrorCode = 0;
  Extended v = SatVolume(UserToInternal(kT, L[1]), liquidEnd ? 0 : 1);
  const bool good = Run.ErrorCode <= 0 && std::isfinite(v) && v > 0;
  Run.ErrorCode = pending;
  if (!good) return L[6];
  if (MolarBasis()) v *= Mw;
  return InternalToUser(kV, v);
}

bool THelmholtzFluid::TransportState(const char* Name, Extended* Args, Extended& T, Extended& Rho, Extended& P) {
  if (ProbeOnly) return false;
  SkipRangeCheck = 0;
  SolveState(ArgCount, DerivedNeed(), ArgKind[1], ArgKind[2], Args[0], Args[1]);
  if (Run.ErrorCode > 0) return false;
  const Extended x = Last()[7];
  if (InsideDome(x)) {
    SetMessageParam(1, Name);
    Settings.WorkNumberFormat = MakeFormat(fkAutomatic, 4);
    SetMessageParam(2, FormatNumber(x, Settings.WorkNumberFormat));
    Run.ErrorCode = msgTwoPhaseProperty;
    return false;
  }
  T = UserToInternal(kT, Last()[1]);
  Rho = UserToInternal(qcDensity, 1 / TransportVolume());
  P = UserToInternal(kP, Last()[2]);
  return true;
}

void THelmholtzFluid::TemperatureRangeError(Extended T, Extended Low, Extended High) {
  // The first error of a call keeps its own text.
  if (Run.ErrorCode > 0) return;
  SetMessageParam(1, Auto(Low, 3) + " < T [K] < " + Auto(High, 3));
  SetMessageParam(2, Auto(T, 3) + " K");
  SetMessageParam(3, "");
  Run.ErrorCode = msgTemperatureOutOfRange;
  if (HelpContext > 0) Run.PendingHelpContext = HelpContext;
}

namespace {

void NoDataError(int32_t Message, const char* Name) {
  SetMessageParam(1, Name);
  if (Run.ErrorCode <= 0) Run.ErrorCode = Message;
}

}  // namespace

Extended THelmholtzFluid::GenericViscosity(Extended* Args, bool HardSphere) {
  if (ProbeOnly) return FailedOutput;
  SkipRangeCheck = 0;
  SolveState(ArgCount, DerivedNeed(), ArgKind[1], ArgKind[2], Args[0], Args[1]);
  if (Run.ErrorCode > 0) return FailedOutput;
  const Extended x = Last()[7];
  if (TwoPhaseError(x, "Viscosity", HelpViscosity)) return FailedOutput;
  const Extended T = UserToInternal(kT, Last()[1]);
  Extended v = UserToInternal(kV, TransportVolume());
  if (MolarBasis()) v /= Mw;
  const THelmholtzData& d = *Data;
  const int code = RoundHalfAwayToInt(static_cast<double>(d.ViscCode));
  const int gasForm = code / 10, liqForm = code % 10;
  const Extended rhoR = vc / v;
  auto gas = [&]() -> Extended {
    const TCorrelationBlock& b = d.ViscGas;
    if (b.TLow < 0) {
      NoDataError(msgDataNotAvailable, "Viscosity");
      return 1;
    }
    if (OutsideRange(T, b.TLow, b.THigh)) {
      TemperatureRangeError(T, b.TLow, b.THigh);
      return 1;
    }
    const Extended* c = b.C;
    switch (gasForm) {
      case 1: return 1E-12L * std::sqrt(T) / (c[0] + c[1] / T + c[2] / (T * T));
      case 2: return 1E-12L * (c[0] + c[1] * T + c[2] * T * T + c[3] * T * T * T);
      case 5:
        if (!HardSphere) return c[0] + c[1] * std::sqrt(T) + c[2] * T + c[3] * std::pow(T, 1.5L);
        return 1;
      default: return 1;
    }
  };
  Extended eta;
  const bool liquid = HardSphere ? x <= 0.99L : (x <= 0.99L && T <= Tc);
  if (liquid && HardSphere) {
    Extended V = v * Mw / 1000;  // m^3/mol
    const Extended Tr = T / Tc;
    const Extended V0 = 1E-6L * (d.HSVol[0] + d.HSVol[1] * Tr + d.HSVol[2] * Tr * Tr);
    static const Extended a[8] = {1.0945L, -9.26324L, 71.0385L, -301.9012L, 797.69L, -1221.977L, 987.5574L, -319.4636L};
    Extended S = 0;
    for (int i = 0; i < 8; ++i) S += a[i] * IntegerPower(i, V0 / V);
    eta = std::pow(10.0L, S) * std::sqrt(Mw / 1000 * GasConstant * T) / (6.035E8L * std::pow(V, 2.0L / 3));
  } else if (liquid) {
    const TCorrelationBlock& b = d.ViscLiq;
    const Extended* c = b.C;
    if (OutsideRange(T, b.TLow, b.THigh)) {
      if (b.TLow < 0) NoDataError(msgDataNotAvailable, "Viscosity");
      else TemperatureRangeError(T, b.TLow, b.THigh);
      eta = 1;
    } else {
      switch (liqForm) {
        case 0:
        case 1: eta = 1E-6L * (c[0] + c[1] * T + c[2] * T * T + c[3] * T * T * T); break;
        case 2: eta = 1E-6L * (c[0] + c[1] / T + c[2] / (T * T) + c[3] / (T * T * T)); break;
        case 3: eta = 0.001L * std::exp(c[0] + c[1] / T + c[2] * T + c[3] * T * T); break;
        case 4: eta = c[0] * std::pow(T, c[1]); break;
        default: eta = std::pow(10.0L, c[0] + c[1] / T + c[2] * T + c[3] * T * T); break;
      }
    }
  } else {
    const Extended eta0 = gas() * 1E7L;  // micropoise
    const Extended xi = std::pow(Tc, 1.0L / 6) / (std::sqrt(Mw) * std::pow(Pc / 100, 2.0L / 3));
    Extended e;
    if (!HardSphere && !(DipoleMoment >= 0.1L)) {
      const Extended X = 1.023L + 0.23364L * rhoR + 0.58533L * rhoR * rhoR - 0.40758L * rhoR * rhoR * rhoR +
                         0.093324L * rhoR * rhoR * rhoR * rhoR;
      e = eta0 + (X * X * X * X - 1) / xi;
    } else {
      Extended E;
      if (rhoR <= 0.1L) {
        E = 1.656L * std::pow(rhoR, 1.111L);
      } else if (rhoR <= 0.9L) {
        E = 0.0607L * std::pow(9.045L * rhoR + 0.63L, 1.739L);
      } else if (rhoR <= 2.6L) {
        const Extended dl = rhoR <= 2.2L ? 0 : 4.75E-4L * std::pow(rhoR * rhoR * rhoR - 10.65L, 2);
        E = std::pow(10.0L, 4 - std::pow(10.0L, 0.6439L - 0.1005L * rhoR - dl));
      } else {
        // (Its text only with its code: a temperature range error of the
        // gas part raised first keeps its own text; the 137 came out with
        // "reduced density < 2.6" as its range.)
        if (Run.ErrorCode <= 0) {
          SetMessageParam(1, "reduced density < 2.6");
          Run.ErrorCode = msgPressureOutOfRange;
          if (HelpContext > 0) Run.PendingHelpContext = HelpContext;
        }
        E = 0;
      }
      e = eta0 + E / xi;
    }
    eta = e / 1E7L;
  }
  return TransportResult(slotViscosity, eta);
}

Extended THelmholtzFluid::GenericConductivity(Extended* Args, bool HardSphere) {
  if (ProbeOnly) return FailedOutput;
  SkipRangeCheck = 0;
  SolveState(ArgCount, DerivedNeed(), ArgKind[1], ArgKind[2], Args[0], Args[1]);
  if (Run.ErrorCode > 0) return FailedOutput;
  const Extended x = Last()[7];
  if (TwoPhaseError(x, "Conductivity", HelpConductivity)) return FailedOutput;
  const Extended T = UserToInternal(kT, Last()[1]);
  Extended v = UserToInternal(kV, TransportVolume());
  if (MolarBasis()) v /= Mw;
  const THelmholtzData& d = *Data;
  const int gasForm = static_cast<int>(d.CondCode);
  const int liqForm = RoundHalfAwayToInt(static_cast<double>((d.CondCode - gasForm) * 10));
  const Extended rhoR = vc / v;
  Extended k;
  const bool liquid = HardSphere ? x <= 0.99L : x < 0.99L;
  if (liquid && HardSphere) {
    if (d.HSCond[0] == -999) {
      NoDataError(msgDataNotAvailableHere, "Conductivity");
      k = 1;
    } else {
      const Extended V = v * Mw / 1000, Tr = T / Tc;
      const Extended V0 = 1E-6L * (d.HSVol[0] + d.HSVol[1] * Tr + d.HSVol[2] * Tr * Tr);
      static const Extended c[5] = {1.0655L, -3.538L, 12.12L, -12.469L, 4.562L};
      Extended S = 0;
      for (int i = 0; i < 5; ++i) S += c[i] * IntegerPower(i, V0 / V);
      k = (d.HSCond[0] + d.HSCond[1] * (Tr - 1)) * std::pow(10.0L, S) * std::sqrt(GasConstant * T / (Mw / 1000)) /
          (1.936E7L * std::pow(V, 2.0L / 3));
    }
  } else if (liquid) {
    const TCorrelationBlock& b = d.CondLiq;
    const Extended* c = b.C;
    if (OutsideRange(T, b.TLow, b.THigh)) {
      if (b.TLow < 0) NoDataError(msgDataNotAvailable, "Conductivity");
      else TemperatureRangeError(T, b.TLow, b.THigh);
      k = 1;
    } else if (liqForm == 1) {
      k = std::pow(10.0L, c[0] + c[1] * PowerOf(1 - T / c[2], 2.0L / 7));
    } else {
      k = c[0] + c[1] * T + c[2] * T * T + c[3] * T * T * T;
    }
  } else {
    const TCorrelationBlock& b = d.CondGas;
    Extended k0;
    if (b.TLow < 0) {
      NoDataError(HardSphere ? msgDataNotAvailable : msgDataNotAvailableHere, "Conductivity");
      k0 = 1;
    } else if (OutsideRange(T, b.TLow, b.THigh)) {
      TemperatureRangeError(T, b.TLow, b.THigh);
      k0 = 1;
    } else if (gasForm == 1) {
      k0 = std::sqrt(T) / (b.C[0] + b.C[1] / T + b.C[2] / (T * T));
    } else if (gasForm == 2) {
      k0 = b.C[0] + b.C[1] * T + b.C[2] * T * T + b.C[3] * T * T * T;
    } else {
      k0 = 1;
    }
    const Extended Zc = Pc * vc * Mw / (GasConstant * Tc);
    const Extended G = std::pow(Tc, 1.0L / 6) * std::sqrt(Mw) * std::pow(Zc, 5) / std::pow(Pc / 100, 2.0L / 3);
    Extended dense;
    if (rhoR <= 0.5L) dense = 5.8576E-5L * (std::exp(0.535L * rhoR) - 1) / G;
    else if (rhoR <= 2) dense = 5.48104E-5L * (std::exp(0.67L * rhoR) - 1.069L) / G;
    else if (rhoR <= 2.8L) dense = 1.2451584E-5L * (std::exp(1.155L * rhoR) + 2.016L) / G;
    else {
      if (Run.ErrorCode <= 0) Run.ErrorCode = msgConductivityPressureRange;
      return -1;
    }
    k = k0 + dense;
  }
  return TransportResult(slotConductivity, k);
}

Extended THelmholtzFluid::Viscosity(Extended* Args) {
  if (NoData()) return FailedOutput;
  switch (Data->ViscForm) {
    case THelmholtzData::TransportGeneric: return GenericViscosity(Args, false);
    case THelmholtzData::TransportHS: return GenericViscosity(Args, true);
    default: return Unsupported(msgDataNotAvailable, "Viscosity");
  }
}

Extended THelmholtzFluid::Conductivity(Extended* Args) {
  if (NoData()) return FailedOutput;
  switch (Data->CondForm) {
    case THelmholtzData::TransportGeneric: return GenericConductivity(Args, false);
    case THelmholtzData::TransportHS: return GenericConductivity(Args, true);
    default: return Unsupported(msgDataNotAvailable, "Conductivity");
  }
}

// ---- Reference states ------------------------------------------------------------

void THelmholtzFluid::SetReferenceState() {
  if (!DataOK) return;
  TFluidRec* rec = FluidEntry(EosFluidIndex);
  if (!rec) return;
  const TUnitSystem savedUnits = Settings.UnitSystem;
  const int32_t savedCount = ArgCount;
  int32_t savedKinds[4];
  for (int k = 0; k < 4; ++k) savedKinds[k] = ArgKind[k];
  const uint8_t savedProbe = ProbeOnly;
  ProbeOnly = 0;
  Settings.UnitSystem.EnergyUnit = 1;
  Settings.UnitSystem.System = 0;
  rec->EnthalpyOffset = 0;
  rec->EntropyOffset = 0;
  Last()[11] = 999;
  const char* names[4] = {"DFT", "NBP", "ASH", "IIR"};
  auto refuse = [&](int option) {
    SetMessageParam(1, rec->Name);
    SetMessageParam(2, names[option]);
    Run.ErrorCode = msgReferenceOptionNotValid;
  };
  auto evaluate = [&](int32_t kind, Extended value, Extended dh, Extended ds) {
    Extended a[3] = {InternalToUser(kind, value), 0, 0};
    ArgCount = 2;
    ArgKind[1] = kind;
    ArgKind[2] = kX;
    const Extended h = Enthalpy(a);
    a[0] = InternalToUser(kind, value);
    a[1] = 0;
    const int32_t afterH = Run.ErrorCode;
    const Extended s = Entropy(a);
    if (afterH > 0 && Run.ErrorCode <= 0) Run.ErrorCode = afterH;
    rec->EnthalpyOffset = h - dh;
    rec->EntropyOffset = s - ds;
  };
  switch (rec->ReferenceState) {
    case 0:
      if (rec->Name == "R134a") evaluate(kT, 233.15L, 0, 0);
      break;
    case 1:
      if (Pc <= 101.3L) {
        refuse(1);
      } else {
        evaluate(kP, 101.3L, 0, 0);
        if (Run.ErrorCode > 0) refuse(1);
      }
      break;
    case 2:
      if (Tc <= 233.15L) refuse(2);
      else evaluate(kT, 233.15L, 0, 0);
      break;
    case 3:
      if (Tc <= 273.15L) refuse(3);
      else evaluate(kT, 273.15L, 200, 1);
      break;
    default:
      break;
  }
  Last()[11] = 999;
  Settings.UnitSystem = savedUnits;
  ArgCount = savedCount;
  for (int k = 0; k < 4; ++k) ArgKind[k] = savedKinds[k];
  ProbeOnly = savedProbe;
}

}  // namespace kov
