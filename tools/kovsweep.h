// The property-inversion sweep: random states of the real fluids, each given
// back through every input pair the property functions accept, and each
// answer judged on its own forward values. The tool kovsweep runs it over
// many states and worker processes; the properties tests run a small
// fixed-seed part of it. docs/property-sweep.md says what it draws, how it
// judges and how to read its table.
//
// Every call goes through CallFluidSlot with the slot the property-function
// table names for the function (Temperature, Pressure, Volume, ...), the
// argument count and kinds set as the compiler sets them and the user's unit
// conversion on: the path an equation's call takes in the evaluator. The
// units are the factory's (C, kPa, kJ/kg, mass basis), so a case prints as
// an equations line kovsolve solves the same way.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/FluidTable.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/PropertyFunctions.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "properties/Fluid.h"
#include "properties/FluidFactory.h"
#include "properties/HelmholtzFluid.h"
#include "properties/MHFluid.h"
#include "properties/PropertyState.h"
#include "properties/SteamNBS.h"

namespace kov::sweep {

constexpr int32_t kT = qcTemperature, kP = qcPressure, kH = qcEnthalpy, kU = qcIntEnergy, kS = qcEntropy,
                  kV = qcVolume, kX = qcQuality;
// Moist air's own inputs: wet-bulb and dew-point temperatures, humidity
// ratio and relative humidity.
constexpr int32_t kB = qcWetBulb, kD = qcDewPoint, kW = qcHumRat, kR = qcRelHum;
constexpr int KindCount = 15;  // kinds 1..14
inline const char* const Letter[KindCount] = {"", "T", "P", "h", "u", "s", "v", "x", "", "", "", "B", "D", "W", "R"};
inline const char* const FunctionName[KindCount] = {
    "", "Temperature", "Pressure", "Enthalpy", "IntEnergy", "Entropy", "Volume", "Quality", "", "", "",
    "WetBulb", "DewPoint", "HumRat", "RelHum"};
constexpr Extended KelvinOfZeroC = 273.15L;

// ---- Verdicts ---------------------------------------------------------------
enum TVerdict { vRight, vSecondRoot, vLoose, vWrong, vRefused, VerdictCount };
inline const char* const VerdictName[VerdictCount] = {"right", "second root", "loose", "wrong", "refused"};

// The tolerances. A pair's value is reproduced when it differs from the
// given one by at most Tol times its scale: T in kelvin, P, v and their own
// size; h and u their size but at least 10 kJ/kg, s its size but at least
// 1 kJ/kg-K (their zeros are arbitrary); x absolutely.
struct TTolerances {
  Extended Tight = 1E-6L;   // right, second root
  Extended Loose = 1E-3L;   // loose
  // The answer is the state the pair was made from when its temperature
  // (kelvin) and volume lie within StateTight of the state's, relatively,
  // with the same phase; within StateNear, when its pair is reproduced to
  // Tight (an ill-conditioned pair moves the state more than the pair).
  Extended StateTight = 1E-6L;
  Extended StateNear = 1E-3L;
};

// ---- Pairs --------------------------------------------------------------------
struct TPair {
  int32_t A, B;
};
// The pairs of the real fluids, then those moist air takes besides (T, h)
// and (T, v), each with the pressure as its third input: the pairs from
// which Temperature and HumRat both give the state's (T, W) (a pair with
// the dew point gives its W, but no temperature).
inline const TPair AllPairs[] = {{kT, kH}, {kT, kU}, {kT, kS}, {kT, kV}, {kP, kH}, {kP, kU}, {kP, kS},
                                 {kP, kV}, {kH, kV}, {kU, kV}, {kH, kS}, {kU, kS}, {kS, kV}, {kP, kX},
                                 {kH, kX}, {kU, kX}, {kS, kX}, {kV, kX}, {kT, kX},
                                 {kT, kR}, {kT, kB}, {kT, kD}, {kH, kR}, {kB, kR}, {kV, kR},
                                 {kH, kW}, {kB, kW}, {kV, kW}, {kR, kW}};
constexpr int PairCount = sizeof(AllPairs) / sizeof(AllPairs[0]);
constexpr int FluidPairCount = 19;  // the first ones
inline bool IsMoistAirPair(int Index) {
  const TPair& p = AllPairs[Index];
  return Index >= FluidPairCount || (p.A == kT && (p.B == kH || p.B == kV));
}
inline std::string PairName(const TPair& p) { return std::string(Letter[p.A]) + Letter[p.B]; }
inline bool IsQualityPair(const TPair& p) { return p.B == kX; }

// ---- Fluids ---------------------------------------------------------------------
enum TFamily { famHelmholtz, famMH, famSteam, famMoistAir };
inline const char* const FamilyName[4] = {"equation of state", "_mh", "water (1984)", "moist air"};

struct TFluidCase {
  std::string Name;
  int32_t Index = 0;
  TFamily Family = famHelmholtz;
  // Kelvin and kPa: the critical point, the temperatures drawn between and
  // the highest pressure drawn.
  Extended Tc = 0, Pc = 0, TLow = 0, THigh = 0, PMax = 0;
  // The lowest pressure the fluid's functions take as an input (kPa): an
  // equation-of-state fluid refuses one below 1E-6 kPa with 140, though its
  // own states (saturation near a triple point) may lie below it.
  Extended PMin = 0;
};

// The real fluids of the fluid table, one name per substance type: the
// equation-of-state fluids, the "_mh" family with its blends, water (1984)
// as "Steam", and moist air. Names that only repeat another's type (Water,
// Steam_NBS, R718, R290, R600, R717, R744) and Ice are left out.
inline std::vector<std::string> RealFluidNames() {
  static const char* const Aliases[] = {"Water", "Steam_NBS", "R718", "R290", "R600", "R717", "R744", "Ice"};
  std::vector<std::string> out;
  for (int32_t i = 1; i <= BuiltinFluidCount; ++i) {
    const TFluidRow& row = BuiltinFluidRows[i];
    if (row.Kind != FluidKindHelmholtz && row.Kind != FluidKindRealFluid && row.Kind != FluidKindMoistAir) continue;
    if (std::find_if(std::begin(Aliases), std::end(Aliases), [&](const char* a) { return row.Name == std::string(a); }) !=
        std::end(Aliases))
      continue;
    out.push_back(row.Name);
  }
  return out;
}

// The factory's unit system: SI, C, kPa, kJ, mass basis; property calls
// convert to and from it as an equation's call does.
inline void UseFactoryUnits() {
  Settings.UnitSystem.System = 0;
  Settings.UnitSystem.TempScale = 0;
  Settings.UnitSystem.PressureUnit = 0;
  Settings.UnitSystem.EnergyUnit = 1;
  Settings.UnitSystem.Basis = 0;
  Settings.PropertyUnitConversion = 1;
  Settings.Preferences.DisplayWarningsPref = 0;
}

// Forgets every state a fluid family remembers between calls (what the
// program's ClearSolution forgets, and the "_mh" family's memo of volumes
// and liquids and an equation-of-state object's own memos), so that an
// answer does not depend on the calls before it.
inline void ForgetStates(TFluid& F) {
  for (int k = 1; k <= 10; ++k) Program.LastFluidState[k] = 0;
  Workspace.SteamLastState.fill(BlankValue);
  Workspace.RefrigerantLastState.fill(BlankValue);
  Properties.MH.LastCode = -99;
  Properties.MH.VolumeMemo.fill({});
  Properties.MH.LiquidOfEntropy = {};
  if (auto* hf = dynamic_cast<THelmholtzFluid*>(&F)) hf->ForgetMemos();
}

// The slot an equation's property function of the kind calls (Temperature
// for T, ...), from the property-function table.
inline int32_t SlotOfKind(int32_t Kind) {
  static int32_t slots[KindCount] = {-2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2};
  if (slots[Kind] == -2) {
    slots[Kind] = -1;
    for (int32_t code = FirstPropertyCode; code <= LastPropertyCode; ++code) {
      const TPropertyFunction* f = PropertyFunctionOf(code, 0);
      if (f && *FunctionName[Kind] && std::string(f->Row.Name) == FunctionName[Kind] && !f->Reciprocal)
        slots[Kind] = f->Slot;
    }
  }
  return slots[Kind];
}

// Function Want of F at (Kind1 = V1, Kind2 = V2) as an equation's call
// reaches its slot; the error it sets in Err (and cleared).
inline Extended Call(TFluid& F, int32_t Want, int32_t Kind1, Extended V1, int32_t Kind2, Extended V2, int32_t& Err,
                     int32_t Kind3 = 0, Extended V3 = 0) {
  Run.ErrorCode = 0;
  Settings.PropertyUnitConversion = 1;
  F.ProbeOnly = 0;
  F.ArgCount = Kind3 ? 3 : 2;
  F.ArgKind[1] = Kind1;
  F.ArgKind[2] = Kind2;
  F.ArgKind[3] = Kind3;
  Extended a[3] = {V1, V2, V3};
  const Extended r = CallFluidSlot(F, SlotOfKind(Want), a);
  Err = Run.ErrorCode;
  Run.ErrorCode = 0;
  return r;
}

// A slot with one argument (Kind 0: none), or -1 on an error.
inline Extended CallOne(TFluid& F, int32_t Slot, int32_t Kind, Extended V) {
  Run.ErrorCode = 0;
  F.ProbeOnly = 0;
  F.ArgCount = Kind ? 1 : 0;
  F.ArgKind[1] = Kind;
  F.ArgKind[2] = 0;
  Extended a[3] = {V, 0, 0};
  const Extended r = CallFluidSlot(F, Slot, a);
  const bool failed = Run.ErrorCode > 0;
  Run.ErrorCode = 0;
  return failed ? -1 : r;
}

// The saturation pressure (kPa) at T (kelvin) of the saturated liquid (X
// = 0: a blend's bubble line) or vapour (X = 1: its dew line); -1 when
// there is none.
inline Extended PSatAt(TFluid& F, Extended TK, Extended X = 0) {
  ForgetStates(F);
  int32_t err = 0;
  const Extended P = Call(F, kP, kT, TK - KelvinOfZeroC, kX, X, err);
  return err > 0 ? -1 : P;
}

// The case of fluid Name, or false (with the reason in Why) when it is not
// a real fluid with data.
inline bool DescribeFluid(const std::string& Name, TFluidCase& C, std::string& Why) {
  C.Name = Name;
  C.Index = FindFluidIndex(Name.c_str());
  if (C.Index <= 0) {
    Why = "no such substance";
    return false;
  }
  auto f = CreateFluidObject(C.Index);
  if (!f) {
    Why = "no object";
    return false;
  }
  const auto constant = [&](int32_t Slot) { return CallOne(*f, Slot, 0, 0); };
  if (auto* hf = dynamic_cast<THelmholtzFluid*>(f.get())) {
    if (!hf->DataOK) {
      Why = "no data: " + hf->LoadError;
      return false;
    }
    C.Family = famHelmholtz;
    C.Tc = hf->Tc;
    C.Pc = hf->Pc;
    C.TLow = hf->TMin;
    C.THigh = hf->TMax;
    C.PMax = hf->PMax;
    C.PMin = 1E-6L;
    return true;
  }
  if (auto* mh = dynamic_cast<TMHFluid*>(f.get())) {
    if (!mh->HasData()) {
      Why = "data are not available";
      return false;
    }
    C.Family = famMH;
    C.Tc = constant(slotTCrit) + KelvinOfZeroC;
    C.Pc = constant(slotPCrit);
    // The family's correlations have no stated lower end: from the plot's
    // lowest temperature (or half Tc) to 1.5 Tc, pressures up to its
    // pressure limit (or 3 Pc).
    C.TLow = mh->PlotTLow > 0 ? mh->PlotTLow / 1.8L : 0.55L * C.Tc;
    C.THigh = 1.5L * C.Tc;
    C.PMax = mh->PMax > 0 ? mh->PMax * 6.894757293168361L : 3 * C.Pc;
    return C.Tc > 0 && C.Pc > 0;
  }
  if (C.Index == MoistAirFluidIndex) {
    // From -40 C to 90 C, 50 to 200 kPa.
    C.Family = famMoistAir;
    C.TLow = 233.15L;
    C.THigh = 363.15L;
    C.PMax = 200;
    return true;
  }
  if (dynamic_cast<TSteamNBS*>(f.get())) {
    C.Family = famSteam;
    C.Tc = constant(slotTCrit) + KelvinOfZeroC;
    C.Pc = constant(slotPCrit);
    C.TLow = 273.16L;
    C.THigh = 1273.15L;
    C.PMax = 1E6L;
    return C.Tc > 0 && C.Pc > 0;
  }
  Why = "not a real fluid";
  return false;
}

// ---- States -------------------------------------------------------------------
enum TOrigin { oNearCritical, oSaturation, oLiquid, oDilute, oRangeEnd, oWet, oGeneral, OriginCount };
inline const char* const OriginName[OriginCount] = {"near Tc",   "beside saturation", "compressed liquid",
                                                    "dilute vapour", "range end",   "two-phase",
                                                    "anywhere"};
// Shares of the states drawn, in percent.
inline const int OriginShare[OriginCount] = {15, 20, 12, 8, 7, 18, 20};

// A state in the factory's units (T in C): all seven values from its (T,
// P) or (T, x).
struct TState {
  Extended V[KindCount] = {};  // by kind; V[kT] in C
  TOrigin Origin = oGeneral;
  bool FromQuality = false;
  bool Wet() const { return V[kX] >= 0 && V[kX] <= 1; }
};

// When set, every state is drawn within a kelvin of Tc and its pressure
// within 1 % of the critical or saturation pressure (kovsweep
// --near-critical): a third two-phase (T, x) below Tc, a third beside the
// saturation line below Tc, a third above Tc at 0.99 to 1.01 Pc; the
// distance from Tc from 1E-6 Tc (less than a millikelvin) up to 1 K,
// logarithmically.
inline bool NearCriticalOnly = false;

// When set (kovsweep --strict), an answer must also be its own state: its
// (T, x) when wet, else its (T, P), evaluated afresh, gives its P (or v) and
// its mark back (the mark only below Tc and Pc, where a single phase has one
// mark); an answer that only its (T, v) gives back is wrong.
inline bool StrictAnswers = false;

// The random numbers of state Number of fluid Index under Seed: the same
// whatever else is swept, in whatever order and process.
inline std::mt19937_64 StateRandom(uint64_t Seed, int32_t Index, int64_t Number) {
  std::seed_seq seq{static_cast<uint32_t>(Seed), static_cast<uint32_t>(Seed >> 32), static_cast<uint32_t>(Index),
                    static_cast<uint32_t>(Number), static_cast<uint32_t>(Number >> 32)};
  return std::mt19937_64(seq);
}

// Draws state Number of the fluid: its (T, P) or (T, x) in kelvin and kPa,
// and where it was drawn. False when the draw names no state (a saturation
// pressure missing).
inline bool DrawAnyState(TFluid& F, const TFluidCase& C, uint64_t Seed, int64_t Number, TOrigin& Origin, Extended& TK,
                         Extended& Second, bool& Quality) {
  std::mt19937_64 rng = StateRandom(Seed, C.Index, Number);
  std::uniform_real_distribution<double> u01(0, 1);
  const auto U = [&] { return static_cast<Extended>(u01(rng)); };
  const auto logUniform = [&](Extended lo, Extended hi) { return std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * U()); };
  int pick = static_cast<int>(U() * 100);
  Origin = oGeneral;
  for (int o = 0; o < OriginCount; ++o) {
    if (pick < OriginShare[o]) {
      Origin = static_cast<TOrigin>(o);
      break;
    }
    pick -= OriginShare[o];
  }
  if (NearCriticalOnly) {
    Origin = oNearCritical;
    const Extended d = std::exp(std::log(1E-6L * C.Tc) + (std::log(1.0L) - std::log(1E-6L * C.Tc)) * U());
    const Extended r = U();
    Quality = false;
    if (r < 1 / 3.0L) {
      TK = C.Tc - d;
      const Extended q = U();
      Second = q < 1 / 3.0L ? 0 : q < 2 / 3.0L ? 1 : U();
      Quality = true;
      Origin = oWet;
    } else if (r < 2 / 3.0L) {
      TK = C.Tc - d;
      const bool above = U() < 0.5L;
      const Extended Ps = PSatAt(F, TK, above ? 0 : 1);
      if (!(Ps > 0)) return false;
      const Extended e = logUniform(3E-6L, 0.01L);
      Second = Ps * (above ? 1 + e : 1 - e);
    } else {
      TK = C.Tc + d;
      Second = C.Pc * (0.99L + 0.02L * U());
    }
    return true;
  }
  const Extended Tsub = std::min(C.Tc, C.THigh);
  const auto belowTc = [&] { return std::min(C.TLow + (Tsub - C.TLow) * U(), C.Tc * (1 - 1E-7L)); };
  Quality = false;
  switch (Origin) {
    case oNearCritical: {
      const Extended d = std::pow(10.0L, -6 + 4.5L * U());
      if (U() < 0.5L) {
        TK = C.Tc * (1 - d);
        const bool above = U() < 0.5L;
        const Extended Ps = PSatAt(F, TK, above ? 0 : 1);
        if (!(Ps > 0)) return false;
        const Extended e = std::pow(10.0L, -5.5L + 4.5L * U());
        Second = Ps * (above ? 1 + e : 1 - e);
      } else {
        TK = C.Tc * (1 + d);
        Second = C.Pc * (0.7L + 0.8L * U());
      }
      return true;
    }
    case oSaturation: {
      TK = belowTc();
      const bool above = U() < 0.5L;
      const Extended Ps = PSatAt(F, TK, above ? 0 : 1);
      if (!(Ps > 0)) return false;
      const Extended e = logUniform(3E-6L, 0.1L);
      Second = Ps * (above ? 1 + e : 1 - e);
      return true;
    }
    case oLiquid: {
      TK = belowTc();
      const Extended Ps = PSatAt(F, TK);
      if (!(Ps > 0) || Ps >= C.PMax) return false;
      Second = std::min(C.PMax, logUniform(Ps * (1 + 1E-3L), C.PMax));
      return true;
    }
    case oDilute: {
      TK = C.TLow + (C.THigh - C.TLow) * U();
      const Extended ref = TK < C.Tc ? PSatAt(F, TK, 1) : C.Pc;
      if (!(ref > 0)) return false;
      Second = ref * std::pow(10.0L, -4 + 3 * U());
      return true;
    }
    case oRangeEnd: {
      const Extended Ts[4] = {C.TLow, C.TLow * (1 + 1E-6L), C.THigh, C.THigh * (1 - 1E-6L)};
      TK = Ts[std::min(3, static_cast<int>(U() * 4))];
      const int k = std::min(3, static_cast<int>(U() * 4));
      const Extended Ps = TK < C.Tc ? PSatAt(F, TK) : -1;
      if (k == 0) Second = C.PMax;
      else if (k == 1) Second = C.PMax * (1 - 1E-6L);
      else if (k == 2) Second = Ps > 0 ? (U() < 0.5L ? Ps * 1.001L : PSatAt(F, TK, 1) * 0.999L) : C.Pc;
      else Second = (Ps > 0 ? std::min(Ps, C.Pc) : C.Pc) * std::pow(10.0L, -3 * U());
      return true;
    }
    case oWet: {
      TK = U() < 0.7L ? belowTc() : C.Tc * (1 - std::pow(10.0L, -6 + 5 * U()));
      if (TK < C.TLow) TK = C.TLow;
      const Extended r = U();
      Second = r < 1 / 3.0L ? 0 : r < 2 / 3.0L ? 1 : U();
      Quality = true;
      return true;
    }
    case oGeneral:
    default: {
      TK = C.TLow + (C.THigh - C.TLow) * U();
      Second = logUniform(1, C.PMax);
      return true;
    }
  }
}

// As DrawAnyState; a (T, P) state below the lowest pressure the fluid's
// functions take is not drawn either (its own (T, P) would be refused).
inline bool DrawState(TFluid& F, const TFluidCase& C, uint64_t Seed, int64_t Number, TOrigin& Origin, Extended& TK,
                      Extended& Second, bool& Quality) {
  if (!DrawAnyState(F, C, Seed, Number, Origin, TK, Second, Quality)) return false;
  return Quality || !(Second < C.PMin);
}

// All seven values of the state at (T, P) or (T, x); false when a call of
// the forward functions is refused.
inline bool MakeState(TFluid& F, Extended TC, int32_t Kind2, Extended Second, TState& S) {
  S.V[kT] = TC;
  S.V[Kind2] = Second;
  ForgetStates(F);
  for (int32_t k : {kP, kH, kU, kS, kV, kX}) {
    if (k == Kind2) continue;
    int32_t err = 0;
    S.V[k] = Call(F, k, kT, TC, Kind2, Second, err);
    if (err > 0 || !std::isfinite(static_cast<double>(S.V[k]))) return false;
  }
  S.FromQuality = Kind2 == kX;
  return true;
}

// Moist air: state Number at (T, P, R), T in kelvin, P from 50 to 200 kPa
// (a third of them at 101.325), R from 0.001 to 1 (a tenth at 1).
inline void DrawMoistState(const TFluidCase& C, uint64_t Seed, int64_t Number, Extended& TK, Extended& P, Extended& R) {
  std::mt19937_64 rng = StateRandom(Seed, C.Index, Number);
  std::uniform_real_distribution<double> u01(0, 1);
  const auto U = [&] { return static_cast<Extended>(u01(rng)); };
  TK = C.TLow + (C.THigh - C.TLow) * U();
  P = U() < 1 / 3.0L ? 101.325L : 50 * std::pow(4.0L, U());
  R = U() < 0.1L ? 1 : std::exp(std::log(0.001L) * U());
}

// The moist-air state at (T, P, R): its W, h, v, B and D.
inline bool MakeMoistState(TFluid& F, Extended TC, Extended P, Extended R, TState& S) {
  S.V[kT] = TC;
  S.V[kP] = P;
  S.V[kR] = R;
  for (int32_t k : {kW, kH, kV, kB, kD}) {
    ForgetStates(F);
    int32_t err = 0;
    S.V[k] = Call(F, k, kT, TC, kP, P, err, kR, R);
    if (err > 0 || !std::isfinite(static_cast<double>(S.V[k]))) return false;
  }
  S.V[kX] = -1;  // no phase
  S.Origin = oGeneral;
  return true;
}

// ---- Judging an answer -----------------------------------------------------------
inline Extended Scale(int32_t Kind, Extended Value) {
  const Extended a = std::fabs(Value);
  switch (Kind) {
    case kT:
    case kB:
    case kD: return Value + KelvinOfZeroC;
    case kW: return std::max(a, 1E-3L);
    case kR: return 1;
    case kH:
    case kU: return std::max(a, 10.0L);
    case kS: return std::max(a, 1.0L);
    case kX: return 1;
    default: return a > 0 ? a : 1;
  }
}
inline Extended Miss(int32_t Kind, Extended Got, Extended Given) {
  const Extended m = std::fabs(Got - Given) / Scale(Kind, Given);
  return std::isfinite(static_cast<double>(m)) ? m : 1E30L;
}

// One inversion's outcome.
struct TOutcome {
  TVerdict Verdict = vRight;
  int32_t Error = 0;       // refused: the error
  Extended Answer[KindCount] = {};  // the answer's T, P, v, x (moist air: T, W) and the pair
  Extended PairMiss = 0;    // how far its own values are from the pair
  Extended StateMiss = 0;   // how far it is from the state (T and v)
  bool PhaseDiffers = false;
  bool MarkDiffers = false;  // a single phase given back with the other mark
};

// The answer's values of the kinds A and B, from its own state: (T, x) when
// it is wet, else (T, P) and, when that misses, (T, v). The smallest miss.
inline Extended ReproduceMiss(TFluid& F, const TPair& p, const Extended Given[], const Extended Ans[]) {
  const bool wet = Ans[kX] >= 0 && Ans[kX] <= 1;
  Extended best = 1E30L;
  const auto tryFrom = [&](int32_t K2) {
    ForgetStates(F);
    Extended miss = 0;
    for (int32_t k : {p.A, p.B}) {
      Extended got;
      if (k == kT || k == K2) {
        got = Ans[k];
      } else {
        int32_t err = 0;
        got = Call(F, k, kT, Ans[kT], K2, Ans[K2], err);
        if (err > 0) return;
      }
      miss = std::max(miss, Miss(k, got, Given[k]));
    }
    best = std::min(best, miss);
  };
  if (wet) {
    tryFrom(kX);
  } else {
    tryFrom(kP);
    if (best > 0 && !StrictAnswers) tryFrom(kV);
  }
  return best;
}

// Whether the pair's values hold all the way between the state and the
// answer (at their middle, by temperature and volume): then the pair cannot
// tell them apart to the tolerance, and the answer is as good as the state.
inline bool FlatBetween(TFluid& F, const TPair& p, const Extended Given[], const Extended Ans[], Extended Tol) {
  const Extended Tm = (Given[kT] + Ans[kT]) / 2, vm = std::sqrt(Given[kV] * Ans[kV]);
  ForgetStates(F);
  for (int32_t k : {p.A, p.B}) {
    if (k == kT || k == kV) continue;
    int32_t err = 0;
    const Extended got = Call(F, k, kT, Tm, kV, vm, err);
    if (err > 0 || Miss(k, got, Given[k]) > Tol) return false;
  }
  return true;
}

inline bool IsWet(Extended x) { return x >= 0 && x <= 1; }

// How far the answer's P and v are from those its own (T, x) or (T, P)
// gives (T in C); 1E30 when its mark is not that state's or the call is
// refused.
inline Extended OwnStateMiss(TFluid& F, const TFluidCase& C, const Extended Ans[]) {
  ForgetStates(F);
  int32_t err = 0;
  if (IsWet(Ans[kX])) {
    const Extended P = Call(F, kP, kT, Ans[kT], kX, Ans[kX], err);
    const Extended v = Call(F, kV, kT, Ans[kT], kX, Ans[kX], err);
    if (err > 0) return 1E30L;
    return std::max(std::fabs(P / Ans[kP] - 1), std::fabs(v / Ans[kV] - 1));
  }
  if (Ans[kP] < C.PMin) {
    // Too dilute for a (T, P) input: its (T, v) gives its pressure and mark.
    const Extended P = Call(F, kP, kT, Ans[kT], kV, Ans[kV], err);
    const Extended x = Call(F, kX, kT, Ans[kT], kV, Ans[kV], err);
    if (err > 0 || x != Ans[kX]) return 1E30L;
    return std::fabs(P / Ans[kP] - 1);
  }
  const Extended v = Call(F, kV, kT, Ans[kT], kP, Ans[kP], err);
  const Extended x = Call(F, kX, kT, Ans[kT], kP, Ans[kP], err);
  if (err > 0) return 1E30L;
  const bool marked = Ans[kT] + KelvinOfZeroC < C.Tc && Ans[kP] < C.Pc;
  if (marked && x != Ans[kX]) return 1E30L;
  return std::fabs(v / Ans[kV] - 1);
}

// Whether the answer's phase is the state's (a wet state at x = 0 or 1 and
// the single phase beside it count as one).
inline bool SamePhase(Extended x0, Extended x1, Extended Tol) {
  const bool w0 = IsWet(x0), w1 = IsWet(x1);
  if (w0 && w1) return std::fabs(x1 - x0) <= Tol;
  if (!w0 && !w1) return x0 == x1;
  const Extended wet = w0 ? x0 : x1, mark = w0 ? x1 : x0;
  return (wet <= Tol && mark == -100) || (wet >= 1 - Tol && mark == 100);
}

// Asks the pair p of state S for its state back and judges the answer. The
// phase marks of a single phase at or above the critical temperature or
// pressure follow the pair (a dense fluid above Pc is +100 from (T, P) and
// -100 from (T, h) below Tc): there the answer's mark is not judged, and a
// state given back with the other mark counts as right, with MarkDiffers.
inline TOutcome Invert(TFluid& F, const TFluidCase& C, const TPair& p, const TState& S, const TTolerances& Tol) {
  TOutcome out;
  const Extended* given = S.V;
  out.Answer[p.A] = given[p.A];
  out.Answer[p.B] = given[p.B];
  ForgetStates(F);
  for (int32_t k : {kT, kP, kV, kX}) {
    if (k == p.A || k == p.B) continue;
    int32_t err = 0;
    out.Answer[k] = Call(F, k, p.A, given[p.A], p.B, given[p.B], err);
    if (err > 0) {
      out.Verdict = vRefused;
      out.Error = err;
      return out;
    }
    if (!std::isfinite(static_cast<double>(out.Answer[k]))) {
      out.Verdict = vWrong;
      out.PairMiss = 1E30L;
      return out;
    }
  }
  const Extended* a = out.Answer;
  const Extended TK = given[kT] + KelvinOfZeroC;
  out.StateMiss = std::max(std::fabs(a[kT] - given[kT]) / TK, std::fabs(a[kV] / given[kV] - 1));
  if (!std::isfinite(static_cast<double>(out.StateMiss))) out.StateMiss = 1E30L;
  const bool supercritical = TK >= C.Tc || given[kP] >= C.Pc;
  const bool bothSingle = !IsWet(given[kX]) && !IsWet(a[kX]);
  out.MarkDiffers = bothSingle && given[kX] != a[kX];
  const auto samePhase = [&](Extended tol) {
    return SamePhase(given[kX], a[kX], tol) || (bothSingle && supercritical);
  };
  out.PhaseDiffers = !samePhase(Tol.StateNear);
  if (StrictAnswers) {
    const Extended own = OwnStateMiss(F, C, a);
    if (own > Tol.Tight) {
      out.PairMiss = own;
      out.Verdict = own <= Tol.Loose ? vLoose : vWrong;
      return out;
    }
  }
  if (out.StateMiss <= Tol.StateTight && samePhase(Tol.StateTight)) {
    out.Verdict = vRight;
    return out;
  }
  out.PairMiss = ReproduceMiss(F, p, given, a);
  if (out.PairMiss <= Tol.Tight) {
    const bool near = out.StateMiss <= Tol.StateNear && !out.PhaseDiffers;
    out.Verdict = near || FlatBetween(F, p, given, a, Tol.Tight) ? vRight : vSecondRoot;
  } else {
    out.Verdict = out.PairMiss <= Tol.Loose ? vLoose : vWrong;
  }
  return out;
}

// The value of kind K of moist air at (T, P, W), T and W themselves given.
inline bool MoistValue(TFluid& F, int32_t K, Extended TC, Extended P, Extended W, Extended& Out) {
  if (K == kT || K == kW) {
    Out = K == kT ? TC : W;
    return true;
  }
  ForgetStates(F);
  int32_t err = 0;
  Out = Call(F, K, kT, TC, kP, P, err, kW, W);
  return err <= 0 && std::isfinite(static_cast<double>(Out));
}

// Moist air: the pair p with the state's pressure asked for T and W, judged
// as a fluid's answer is, the state being its (T, W) at that pressure.
inline TOutcome InvertMoist(TFluid& F, const TPair& p, const TState& S, const TTolerances& Tol) {
  TOutcome out;
  const Extended* g = S.V;
  const Extended P = g[kP];
  out.Answer[p.A] = g[p.A];
  out.Answer[p.B] = g[p.B];
  out.Answer[kP] = P;
  ForgetStates(F);
  for (int32_t k : {kT, kW}) {
    if (k == p.A || k == p.B) continue;
    int32_t err = 0;
    out.Answer[k] = Call(F, k, p.A, g[p.A], p.B, g[p.B], err, kP, P);
    if (err > 0) {
      out.Verdict = vRefused;
      out.Error = err;
      return out;
    }
    if (!std::isfinite(static_cast<double>(out.Answer[k]))) {
      out.Verdict = vWrong;
      out.PairMiss = 1E30L;
      return out;
    }
  }
  const Extended* a = out.Answer;
  out.StateMiss = std::max(Miss(kT, a[kT], g[kT]), Miss(kW, a[kW], g[kW]));
  if (out.StateMiss <= Tol.StateTight) return out;
  const auto pairMiss = [&](Extended TC, Extended W) {
    Extended miss = 0;
    for (int32_t k : {p.A, p.B}) {
      Extended got = 0;
      if (!MoistValue(F, k, TC, P, W, got)) return Extended(1E30L);
      miss = std::max(miss, Miss(k, got, g[k]));
    }
    return miss;
  };
  out.PairMiss = pairMiss(a[kT], a[kW]);
  if (out.PairMiss <= Tol.Tight) {
    const bool flat = pairMiss((a[kT] + g[kT]) / 2, (a[kW] + g[kW]) / 2) <= Tol.Tight;
    out.Verdict = out.StateMiss <= Tol.StateNear || flat ? vRight : vSecondRoot;
  } else {
    out.Verdict = out.PairMiss <= Tol.Loose ? vLoose : vWrong;
  }
  return out;
}

// Whether pair Index applies to the state of the fluid: moist air takes its
// own pairs; a real fluid the others, the quality pairs at wet states.
inline bool Applies(int Index, const TFluidCase& C, const TState& S) {
  if (C.Family == famMoistAir) return IsMoistAirPair(Index);
  if (Index >= FluidPairCount) return false;
  const TPair& p = AllPairs[Index];
  // A pressure below the lowest the functions take is refused (140), not
  // asked: the wet states near some triple points lie there.
  if ((p.A == kP || p.B == kP) && S.V[kP] < C.PMin) return false;
  return !IsQualityPair(p) || S.Wet();
}

// ---- Reproducers ----------------------------------------------------------------
inline std::string Number(Extended v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.21Lg", v);
  return b;
}
inline std::string Short(Extended v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.10Lg", v);
  return b;
}

// An equations line that asks the pair for T, P, v and x as the sweep did,
// with the state it was made from (and the answer) in a comment.
inline std::string Reproducer(const TFluidCase& C, const TPair& p, const TState& S, const TOutcome& O) {
  const Extended* g = S.V;
  const bool moist = C.Family == famMoistAir;
  std::string args = C.Name + ", " + Letter[p.A] + "=" + Number(g[p.A]) + ", " + Letter[p.B] + "=" + Number(g[p.B]);
  if (moist) args += ", P=" + Number(g[kP]);
  std::string line;
  for (int32_t k : moist ? std::vector<int32_t>{kT, kW} : std::vector<int32_t>{kT, kP, kV, kX}) {
    if (k == p.A || k == p.B) continue;
    if (!line.empty()) line += "; ";
    line += std::string(Letter[k]) + "1=" + FunctionName[k] + "(" + args + ")";
  }
  line += " {" + std::string(VerdictName[O.Verdict]);
  if (O.Verdict == vRefused) line += " (error " + std::to_string(O.Error) + ")";
  if (moist) {
    line += "; from T=" + Short(g[kT]) + " C, P=" + Short(g[kP]) + " kPa, R=" + Short(g[kR]) + " (W=" + Short(g[kW]) +
            ")";
    if (O.Verdict != vRefused)
      line += "; answer T=" + Short(O.Answer[kT]) + ", W=" + Short(O.Answer[kW]) + "; pair miss " + Short(O.PairMiss) +
              ", state miss " + Short(O.StateMiss);
    return line + "}";
  }
  line += "; from T=" + Short(g[kT]) + " C, " + (S.FromQuality ? "x=" + Short(g[kX]) : "P=" + Short(g[kP]) + " kPa") +
          " (" + OriginName[S.Origin] + ", P=" + Short(g[kP]) + ", v=" + Short(g[kV]) + ", x=" + Short(g[kX]) + ")";
  if (O.Verdict != vRefused)
    line += "; answer T=" + Short(O.Answer[kT]) + ", P=" + Short(O.Answer[kP]) + ", v=" + Short(O.Answer[kV]) +
            ", x=" + Short(O.Answer[kX]) + "; pair miss " + Short(O.PairMiss) + ", state miss " + Short(O.StateMiss);
  line += "}";
  return line;
}

// ---- The kind of each answer ----------------------------------------------------
// Checks of what an answer may be at all, whatever its accuracy (kovsweep
// --checks, and the last-kelvin test): a quality is -100, 0 ... 1 or +100; a
// heat capacity or speed of sound is positive or refused with words (the
// model has none there: 142, 912); an answer is the same whatever call came
// before it; a state below Tc and Pc is never refused as above the critical
// point (209).
struct TKindChecks {
  int64_t States = 0, Calls = 0, HeatCalls = 0, HeatRefused = 0;
  int64_t NegativeHeat = 0, BadQuality = 0, Depends = 0, AboveCritical = 0;
  std::vector<std::string> Notes;  // the first cases of each failure
  void Note(const std::string& Line) {
    if (Notes.size() < 40) Notes.push_back(Line);
  }
  int64_t Failures() const { return NegativeHeat + BadQuality + Depends + AboveCritical; }
  void Add(const TKindChecks& o) {
    States += o.States;
    Calls += o.Calls;
    HeatCalls += o.HeatCalls;
    HeatRefused += o.HeatRefused;
    NegativeHeat += o.NegativeHeat;
    BadQuality += o.BadQuality;
    Depends += o.Depends;
    AboveCritical += o.AboveCritical;
    for (const std::string& n : o.Notes) Note(n);
  }
};

inline bool ValidQuality(Extended x) { return x == -100 || x == 100 || (x >= 0 && x <= 1); }

// Slot Slot of F at (Kind1 = V1, Kind2 = V2), as an equation's call.
inline Extended CallSlot(TFluid& F, int32_t Slot, int32_t Kind1, Extended V1, int32_t Kind2, Extended V2,
                         int32_t& Err) {
  Run.ErrorCode = 0;
  Settings.PropertyUnitConversion = 1;
  F.ProbeOnly = 0;
  F.ArgCount = 2;
  F.ArgKind[1] = Kind1;
  F.ArgKind[2] = Kind2;
  F.ArgKind[3] = 0;
  Extended a[3] = {V1, V2, 0};
  const Extended r = CallFluidSlot(F, Slot, a);
  Err = Run.ErrorCode;
  Run.ErrorCode = 0;
  return r;
}

// Whether two answers of one call are the same (T in C compared in kelvin).
inline bool SameAnswer(int32_t Kind, Extended A, Extended B) {
  if (Kind == kX) return A == B || (IsWet(A) && IsWet(B) && std::fabs(A - B) <= 1E-9L);
  const Extended scale = Kind == kT ? std::fabs(A + KelvinOfZeroC) : std::max(std::fabs(A), std::fabs(B));
  return std::fabs(A - B) <= 1E-9L * scale;
}

// The checks of state S of fluid C: its own quality; cp, cv and the speed of
// sound from its (T, x) or (T, P) (a single phase or a saturated end); and
// through every pair its T, P, v and x, each asked alone (every remembered
// state forgotten) and again after a call of another state (the state's own
// (T, x) or (T, P), then the phase beside the critical point on the other
// side), judged as above.
inline void CheckKinds(TFluid& F, const TFluidCase& C, const TState& S, TKindChecks& K) {
  if (C.Family == famMoistAir) return;
  ++K.States;
  const int32_t kind2 = S.FromQuality ? kX : kP;
  const Extended TC = S.V[kT], second = S.V[kind2];
  const std::string where = C.Name + " T=" + Number(TC) + (S.FromQuality ? " x=" : " P=") + Number(second);
  const bool belowCritical = TC + KelvinOfZeroC < C.Tc && S.V[kP] < C.Pc;
  if (!ValidQuality(S.V[kX])) {
    ++K.BadQuality;
    K.Note(where + ": its own quality " + Number(S.V[kX]));
  }
  if (!S.Wet() || S.V[kX] == 0 || S.V[kX] == 1)
    for (int32_t slot : {slotSpecHeat, slotCv, slotSoundSpeed}) {
      ForgetStates(F);
      int32_t err = 0;
      const Extended c = CallSlot(F, slot, kT, TC, kind2, second, err);
      ++K.Calls;
      ++K.HeatCalls;
      if (err > 0) {
        if (err == msgDataNotAvailableHere || err == msgEquationHasNoState) ++K.HeatRefused;
        if (err == msgAboveCriticalTwoPhase && belowCritical) {
          ++K.AboveCritical;
          K.Note(where + ": slot " + std::to_string(slot) + " above the critical point");
        }
        continue;
      }
      if (!(c > 0) || !std::isfinite(static_cast<double>(c))) {
        ++K.NegativeHeat;
        K.Note(where + ": " + (slot == slotSpecHeat ? "cp" : slot == slotCv ? "cv" : "speed of sound") + " = " +
               Number(c));
      }
    }
  for (int i = 0; i < FluidPairCount; ++i) {
    if (!Applies(i, C, S)) continue;
    const TPair& p = AllPairs[i];
    const std::string pair = where + " by (" + PairName(p) + ")";
    for (int32_t k : {kT, kP, kV, kX}) {
      if (k == p.A || k == p.B) continue;
      ForgetStates(F);
      int32_t err = 0;
      const Extended alone = Call(F, k, p.A, S.V[p.A], p.B, S.V[p.B], err);
      ++K.Calls;
      if (err > 0) {
        if (err == msgAboveCriticalTwoPhase && belowCritical) {
          ++K.AboveCritical;
          K.Note(pair + ": " + FunctionName[k] + " above the critical point");
        }
        continue;
      }
      if (k == kX && !ValidQuality(alone)) {
        ++K.BadQuality;
        K.Note(pair + ": x = " + Number(alone));
      }
      // Another state first: the state's own, then the same pair again;
      // and the other side of the critical point, then the pair again.
      Call(F, kV, kT, TC, kind2, second, err);
      const Extended after = Call(F, k, p.A, S.V[p.A], p.B, S.V[p.B], err);
      const int32_t err1 = err;
      Call(F, kV, kT, C.Tc + 1 - KelvinOfZeroC, kP, C.Pc * 1.005L, err);
      const Extended after2 = Call(F, k, p.A, S.V[p.A], p.B, S.V[p.B], err);
      K.Calls += 4;
      if (err1 > 0 || err > 0 || !SameAnswer(k, alone, after) || !SameAnswer(k, alone, after2)) {
        ++K.Depends;
        K.Note(pair + ": " + FunctionName[k] + " " + Number(alone) + " alone, " + Number(after) + " and " +
               Number(after2) + " after other calls");
      }
    }
  }
  ForgetStates(F);
}

// ---- Counting -------------------------------------------------------------------
struct TCount {
  int64_t N[VerdictCount] = {};
  int64_t OtherMark = 0;  // right, with the other single-phase mark
  int64_t Total() const {
    int64_t t = 0;
    for (int64_t n : N) t += n;
    return t;
  }
};

// The worst case of one fluid, pair and verdict.
struct TCase {
  Extended Score = -1;
  std::string Line;
};

// How bad a case is, to pick the ones to print: the pair's miss (wrong,
// loose), the state's distance (second root), the error (refused: the
// first of each).
inline Extended Badness(const TOutcome& O) {
  switch (O.Verdict) {
    case vWrong:
    case vLoose: return O.PairMiss;
    case vSecondRoot: return O.StateMiss;
    default: return 0;
  }
}

// The sweep of one fluid over states [First, Last): counts by pair and
// verdict, the worst case of each pair and verdict, and the states that
// could not be made. Progress is called after each state.
struct TFluidResult {
  TCount ByPair[PairCount];
  TCase Worst[PairCount][VerdictCount];
  // The slowest inversion of each pair (score: processor seconds).
  TCase Slowest[PairCount];
  int64_t StatesMade = 0, StatesRefused = 0, StatesUndrawn = 0;
  // Every case that is not right, when asked for.
  bool KeepCases = false, KeepRight = false;
  std::vector<std::string> Cases;
  // The checks of each answer's kind, when asked for (CheckAnswerKinds).
  TKindChecks Kinds;
};

// When set (kovsweep --checks), every state made is also put to CheckKinds.
inline bool CheckAnswerKinds = false;

template <class TProgress>
void SweepFluid(const TFluidCase& C, uint64_t Seed, int64_t First, int64_t Last, const std::vector<int>& Pairs,
                const TTolerances& Tol, TFluidResult& R, TProgress&& Progress) {
  auto f = CreateFluidObject(C.Index);
  if (!f) return;
  for (int64_t n = First; n < Last; ++n) {
    TOrigin origin;
    Extended TK = 0, second = 0;
    bool quality = false;
    TState S;
    const bool moist = C.Family == famMoistAir;
    Extended P = 0, RH = 0;
    if (moist) DrawMoistState(C, Seed, n, TK, P, RH);
    if (moist ? false : !DrawState(*f, C, Seed, n, origin, TK, second, quality)) {
      ++R.StatesUndrawn;
    } else if (moist ? !MakeMoistState(*f, TK - KelvinOfZeroC, P, RH, S)
                     : !MakeState(*f, TK - KelvinOfZeroC, quality ? kX : kP, second, S)) {
      ++R.StatesRefused;
    } else {
      if (!moist) S.Origin = origin;
      ++R.StatesMade;
      if (CheckAnswerKinds && !moist) CheckKinds(*f, C, S, R.Kinds);
      for (int i : Pairs) {
        const TPair& p = AllPairs[i];
        if (!Applies(i, C, S)) continue;
        const std::clock_t started = std::clock();
        const TOutcome o = moist ? InvertMoist(*f, p, S, Tol) : Invert(*f, C, p, S, Tol);
        const Extended seconds = static_cast<Extended>(std::clock() - started) / CLOCKS_PER_SEC;
        if (seconds > R.Slowest[i].Score) R.Slowest[i] = {seconds, Reproducer(C, p, S, o)};
        ++R.ByPair[i].N[o.Verdict];
        if (o.Verdict == vRight && o.MarkDiffers) ++R.ByPair[i].OtherMark;
        if (o.Verdict == vRight && R.KeepRight) R.Cases.push_back(C.Name + " " + PairName(p) + " " + Reproducer(C, p, S, o));
        if (o.Verdict != vRight) {
          TCase& w = R.Worst[i][o.Verdict];
          const Extended b = Badness(o);
          if (b > w.Score || R.KeepCases) {
            std::string line = Reproducer(C, p, S, o);
            if (R.KeepCases) R.Cases.push_back(C.Name + " " + PairName(p) + " " + line);
            if (b > w.Score) {
              w.Score = b;
              w.Line = std::move(line);
            }
          }
        }
      }
    }
    Warnings.Reset();
    Progress();
  }
}

}  // namespace kov::sweep
