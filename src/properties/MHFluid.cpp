/*
 * Computes thermodynamic, transport and surface properties of fluids described by an
 * equation-of-state coefficient record, for built-in fluids and for user fluids read from a file.
 * A property call passes its arguments to MHSolveState, which leaves the solved state in
 * Workspace.RefrigerantLastState, indexed 1 temperature, 2 pressure, 3 enthalpy, 4 internal
 * energy, 5 entropy, 6 volume, 7 quality; the result is then read from there. That array is
 * shared, so values needed after a further solve must be copied first. MakeCurrent has to precede
 * functions such as MHC and MHSatPressure, which take no record of their own. Failures are
 * reported through Run.ErrorCode, with FailedOutput as the value.
 */
#include "properties/PropertyState.h"
#include "properties/MHFluid.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/CheckedMath.h"
#include "core/FluidTable.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "properties/FluidFactory.h"
#include "properties/MHStateSolver.h"
#include "properties/SaturatedEndVolume.h"
#include "properties/SidedDifference.h"
#include "core/Rounding.h"
#include "core/TextUtil.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

// Constants of one built-in fluid type.
struct TMHFluidRow {
  // Key under which the type is registered and by which RowOf finds the row again.
  int32_t FluidIndex;
  // Selects the coefficient record, the blend polynomials and the special cases by FluidCode. It
  // differs from FluidIndex: the first row has index 15 and code 1.
  int32_t Code;
  bool BlendObject;  // TMHBlendFluid
  // Independent of BlendObject: code 24 is a blend object without glide, so T_sat and P_sat accept
  // it while its transport still comes from the blend polynomials.
  uint8_t HasGlide;
  // Negative entries (-99, -999) mean no data. Zero depends on the field: a dipole moment of 0 is
  // a valid value, but HFusion must be above 0, so the 0 of code 3 is answered as not available.
  double MW, HFusion, Dipole, EpsOverK, SigmaLJ, PMax, PlotTLow, PlotTHigh, PlotPLow;
  // The range is in kelvin and SurfaceTension compares it after converting its argument. A
  // negative SigmaTLow means that the fluid has no surface tension data.
  double SigmaTLow, SigmaTHigh, Sigma0, SigmaExponent;
};

// Lennard-Jones diameter of propane: 5.118 Angstrom (the value of the same
// molecule in the other property families; 0.47 would be a tenth of it).
const TMHFluidRow MHFluidRows[] = {
    {15, 1, false, 0, 137.38, 7900, 0.45, 363.6, 5.447, -999, -999, -999, -999, -999, -999, -999, -999},
    {16, 2, false, 0, 120.91, -999, 0.5, 297.2, 5.186, -999, -999, -999, -999, 173.1, 383.15, 0.0564527, 1.27005},
    {18, 3, false, 0, 104.47, 0, 0.51, 204, 4.971, -999, -999, -999, -999, -999, -999, -999, -999},
    {20, 4, false, 0, 88.01, 710, 0, 164.4, 4.543, -999, -999, -999, -999, 145.2, 223.15, 0.046313, 1.361},
    {21, 5, false, 0, 86.476, 4120, 1.4, 284.7, 4.666, -999, -999, -999, -999, 123.15, 363.15, 0.061918, 1.2348},
    {22, 6, false, 0, 170.94, 1510, 0.66, 323.3, 5.77, -999, -999, -999, -999, -999, -999, -999, -999},
    {23, 7, false, 0, 99.31, -999, -99, -999, -999, -999, -999, -999, -999, -999, -999, -999, -999},
    {24, 8, false, 0, 111.64, -999, -99, -999, -999, -999, -999, -999, -999, -999, -999, -999, -999},
    {19, 9, false, 0, 102.03, -999, 2.06, 299.36, 4.689, -999, -999, -999, -999, 170, 374.1, 0.06015, 1.2596},
    {3, 10, false, 0, 17.031, 5660, 1.5, 558.3, 2.9, -999, 360, 1260, -999, -999, -999, -999, -999},
    {32, 15, false, 0, 44.097, 3530, 0, 358.9, 5.118, -999, -999, -999, -999, 86, 369.8, 0.05326, 1.2453},
    {38, 20, false, 0, 116.95, -999, 2.01, 370.4, 5.493, 0, -999, -999, -999, -999, -999, -999, -999},
    {76, 25, false, 0, 95.39, -999, -99, -999, -999, 800, 339.67, 609.67, 2, 150, 287.144444444444, 0.04927, 1.235},
    // R423A: the data give its critical point and, as for every blend, its
    // molar mass (52.5 % R134a and 47.5 % R227ea by mass); no equation of state.
    // Its surface tension follows the power law of R410A's data in its own
    // reduced temperature (T over R423A's critical temperature).
    {95, 26, false, 0, 125.96, -999, -99, -999, -999, -999, -999, -999, -999, 200, 345, 0.066245056, 1.2483712},
    {44, 21, true, 1, 86.202, -999, -99, -999, -999, -999, -999, 684.67, 2, 220, 359.944444444444, 0.063375424,
     1.2533592},
    {45, 22, true, 1, 72.584, -999, -99, -999, -999, 600, 359.67, 684.67, 2, 200, 345, 0.066245056, 1.2483712},
    {46, 23, true, 1, 97.6, -999, -99, -999, -999, -999, -999, -999, -999, 200, 345, 0.048704521, 1.252844},
    {63, 24, true, 0, 98.86, -999, -99, -999, -999, 700, 369.67, 684.67, 2, 220, 343.888888888889, 0.048523774,
     1.251764},
};

// The blends' transport polynomials: reducing density, viscosity V0..V8,
// conductivity K0..K5.
struct TBlendTransport {
  int32_t Code;
  // RhoRef is in kg/m^3. V[0..2] multiply powers 0 to 2 of the temperature and V[3..8] powers 1 to
  // 6 of the density; K[0..1] multiply powers 0 and 1 of the temperature and K[2..5] powers 1 to 4
  // of density over RhoRef.
  double RhoRef, V[9], K[6];
};
// A row with BlendObject set needs an entry of the same code here, since MakeBuiltin copies the
// polynomials only on a match and reports nothing when there is none.
const TBlendTransport BlendTransport[] = {
    {21, 512.7, {-1.507, 0.04894, -9.305e-06, -0.003038, 0.0002927, -9.559e-07, 1.739e-09, -1.455e-12, 4.756e-16},
     {-9.628, 0.07638, 13.92, 13.04, -6.62, 1.992}},
    {22, 551.9, {-2.695, 0.0585, -2.129e-05, 0.009047, 5.784e-05, 1.309e-07, -2.422e-10, 9.424e-14, 3.933e-17},
     {-8.872, 0.0741, 19.74, -2.755, 7.3, -0.3437}},
    {23, 488.5, {0.9766, 0.03676, 2.938e-06, 0.00226, 0.0001786, -4.202e-07, 8.489e-10, -8.67e-13, 3.566e-16},
     {-8.624, 0.0736, 15.74, 6.13, -3.139, 1.143}},
    {24, 492.5, {-2.53, 0.05626, -2.323e-05, 0.0005308, 0.0002234, -6.742e-07, 1.411e-09, -1.388e-12, 5.274e-16},
     {-8.656, 0.07383, 13.79, 7.435, -4.356, 1.535}},
};

// The result points into the static table, so it stays valid and nobody frees it. An index without
// a row gives null.
const TMHFluidRow* RowOf(int32_t FluidIndex) {
  for (const TMHFluidRow& r : MHFluidRows)
    if (r.FluidIndex == FluidIndex) return &r;
  return nullptr;
}

// Builds the object of one table row, or returns null for an index without a row. The class is
// chosen first because the blend polynomials exist only in TMHBlendFluid; the fields common to
// both classes are filled afterwards through the base pointer.
std::unique_ptr<TFluid> MakeBuiltin(int32_t FluidIndex) {
  const TMHFluidRow* row = RowOf(FluidIndex);
  if (!row) return nullptr;
  std::unique_ptr<TMHFluid> f;
  if (row->BlendObject) {
    auto b = std::make_unique<TMHBlendFluid>();
    for (const TBlendTransport& t : BlendTransport)
      if (t.Code == row->Code) {
        b->BlendRhoRef = t.RhoRef;
        for (int i = 0; i < 9; ++i) b->BlendVisc[i] = t.V[i];
        for (int i = 0; i < 6; ++i) b->BlendCond[i] = t.K[i];
      }
    f = std::move(b);
  } else {
    f = std::make_unique<TMHFluid>();
  }
  f->FluidCode = row->Code;
  f->Coeffs = MHCoefficientsOf(row->Code);
  f->HasGlide = row->HasGlide;
  f->MW = row->MW;
  f->HFusion = row->HFusion;
  f->DipoleMoment = row->Dipole;
  f->EpsOverK = row->EpsOverK;
  f->SigmaLJ = row->SigmaLJ;
  f->PMax = row->PMax;
  f->PlotTLow = row->PlotTLow;
  f->PlotTHigh = row->PlotTHigh;
  f->PlotPLow = row->PlotPLow;
  f->SigmaTLow = row->SigmaTLow;
  f->SigmaTHigh = row->SigmaTHigh;
  f->Sigma0 = row->Sigma0;
  f->SigmaExponent = row->SigmaExponent;
  return f;
}

// Zero and negative codes count as no error, which is why code elsewhere tests for <= 0 before it
// sets a code of its own.
bool Pending() { return Run.ErrorCode > 0; }

// The last guard of a slot's result: a value that is not a finite number
// becomes -999 with error 210 (an error already set stands).
Extended Finished(Extended X) {
  if (std::isfinite(X)) return X;
  if (Run.ErrorCode <= 0) Run.ErrorCode = msgPropertyNoConvergence;
  return FailedOutput;
}

// A correlation's range, bounds included: the bounds are stored as doubles,
// so a temperature typed as the bound itself may differ in the last bits.
bool OutOfRange(Extended T, Extended Lo, Extended Hi) { return OutsideRange(T, Lo, Hi); }

std::string Auto3(Extended X) { return FormatAutomaticDigits(X, 3); }
std::string Auto4(Extended X) { return FormatAutomaticDigits(X, 4); }

// True, with message 214 set for property What and help topic Help, when
// the quality X is inside the dome, where What has no value.
bool RejectTwoPhase(Extended X, const char* What, int32_t Help) {
  // Qualities within 0.001 of either end pass as saturated phases: 0.0005 is accepted, 0.5 is
  // refused. Markers outside 0 to 1, which stand for single-phase states, pass too.
  if (!(X > 0.001L && X < 0.999L)) return false;
  SetMessageParam(1, What);
  SetMessageParam(2, Auto4(X));
  Run.PendingHelpContext = Help;
  Run.ErrorCode = msgTwoPhaseProperty;
  return true;
}

// The volume (user units) at which a blend's transport polynomials are
// evaluated: the state's, or at either end of the two-phase range that
// saturated phase's own (SaturatedEndVolume).
Extended BlendTransportVolume(int32_t Fluid, uint8_t Glide, Extended MW, Extended PMax) {
  // The callback solves for volume (6) at temperature (1) and quality (7). It returns nothing; its
  // result is left in the shared last state, which it overwrites.
  return SaturatedEndVolume(Workspace.RefrigerantLastState, [&](Extended T, int x) {
    MHSolveState(Fluid, 0, Glide, MW, PMax, 2, 6, 1, 7, T, x);
  });
}

// The temperature (K) and density (kg/m^3) of the state just solved, for
// the blends' transport correlations.
void BlendTransportState(Extended MW, Extended v, Extended& T, Extended& rho) {
  // The volume argument is evaluated before this body runs, so the temperature is that of
  // whichever state was solved last.
  T = Workspace.RefrigerantLastState[1];
  rho = 1 / v;
  ConvertInputToSI(1, T);
  ConvertInputToSI(15, rho);
  // Basis 1 is molar, so the converted density is per kmol and needs the molar mass to become
  // kg/m^3, which the polynomials expect.
  if (Settings.UnitSystem.Basis == 1) rho *= MW;
}

// Saves and restores the object's argument fields and the remembered state
// around nested evaluations.
struct TArgSave {
  TMHFluid& F;
  // What is kept is the argument count, the kinds and the values. The state in Workspace is saved
  // and put back by the evaluations themselves.
  int32_t Count;
  int32_t Kind[4];
  Extended Values[3];
  // May be null; then zeros are stored and Restore leaves the values alone.
  Extended* Args;
  TArgSave(TMHFluid& f, Extended* args) : F(f), Count(f.ArgCount), Args(args) {
    for (int i = 0; i < 4; ++i) Kind[i] = f.ArgKind[i];
    for (int i = 0; i < 3; ++i) Values[i] = args ? args[i] : 0;
  }
  // No destructor does this, so a caller must call it on the path where the original arguments are
  // needed again.
  void Restore() {
    F.ArgCount = Count;
    for (int i = 0; i < 4; ++i) F.ArgKind[i] = Kind[i];
    if (Args)
      for (int i = 0; i < 3; ++i) Args[i] = Values[i];
  }
};

}  // namespace

// ---- The object -----------------------------------------------------------------

bool TMHFluid::HasData() const { return Coeffs && MHRecordComplete(*Coeffs); }

// Without a record this does nothing and the record of an earlier fluid stays current, so HasData
// or Coeffs has to be checked before results are relied on.
void TMHFluid::MakeCurrent() const {
  if (Coeffs) MHMakeCurrent(*Coeffs, FluidCode);
}

void TMHFluid::OfferHelp() const { Run.PendingHelpContext = HelpContext; }

// Want uses the same numbering as the argument kinds and the last state. ArgKind counts from 1 and
// Args from 0, so ArgKind[1] describes Args[0]. Args[1] is read even for a one-argument call, so
// the array must have at least two elements.
Extended TMHFluid::SolveFor(int32_t Want, Extended* Args, int32_t Slot, bool CheckOnly) {
  if (!HasData()) {
    if (CheckOnly || ProbeOnly) {
      // The argument checks still run while the compiler probes the call.
      MHSolveState(FluidIndex, 1, HasGlide, MW, PMax, ArgCount, Want, ArgKind[1], ArgKind[2], Args[0], Args[1]);
      return FailedOutput;
    }
    return Unsupported(msgDataNotAvailable, FluidSlotName(Slot));
  }
  MakeCurrent();
  const bool check = CheckOnly || ProbeOnly;
  MHSolveState(FluidIndex, check ? 1 : 0, HasGlide, MW, PMax, ArgCount, Want, ArgKind[1], ArgKind[2], Args[0],
               Args[1]);
  // In check mode no value is wanted: FailedOutput comes back in any case, and only Run.ErrorCode
  // tells whether the arguments were refused.
  if (Pending() || check) return FailedOutput;
  return Finished(Workspace.RefrigerantLastState[Want]);
}

// Solves for a chosen pair of inputs in user units without touching ArgCount or ArgKind. Result
// and error stay in the shared state, so the caller must test Pending before it reads them.
void TMHFluid::SolveWith(int32_t Want, int32_t Kind1, Extended V1, int32_t Kind2, Extended V2) {
  MakeCurrent();
  MHSolveState(FluidIndex, 0, HasGlide, MW, PMax, 2, Want, Kind1, Kind2, V1, V2);
}

Extended TMHFluid::isIdealGas() { return 0; }
Extended TMHFluid::MolarMass() { return MW; }

// The record is in English units, here degrees Rankine, and MHFromEng converts to the user's
// units. The critical pressure (psi) and volume below follow the same route with kinds 2 and 6.
Extended TMHFluid::T_crit() {
  if (!Coeffs || Coeffs->C[mh::Tc] <= 0) return Unsupported(msgDataNotAvailable, FluidSlotName(slotTCrit));
  // A copy, because MHFromEng converts in place and the record itself must keep its English value.
  Extended X = Coeffs->C[mh::Tc];
  MHFromEng(1, X, MW);
  return X;
}
Extended TMHFluid::P_crit() {
  if (!Coeffs || Coeffs->C[mh::Pc] <= 0) return Unsupported(msgDataNotAvailable, FluidSlotName(slotPCrit));
  Extended X = Coeffs->C[mh::Pc];
  MHFromEng(2, X, MW);
  return X;
}
Extended TMHFluid::v_crit() {
  if (!Coeffs || Coeffs->C[mh::vc] <= 0) return Unsupported(msgDataNotAvailable, FluidSlotName(slotVCrit));
  Extended X = Coeffs->C[mh::vc];
  MHFromEng(6, X, MW);
  return X;
}
Extended TMHFluid::T_triple() {
  if (!Coeffs) return Unsupported(msgDataNotAvailable, FluidSlotName(slotTTriple));
  // A blend has no triple point: its record holds -999 (no temperature to
  // convert).
  if (!(Coeffs->C[mh::Ttriple] > 0)) return Unsupported(msgPropertiesNotAvailable, "Triple point");
  Extended X = Coeffs->C[mh::Ttriple];
  MHFromEng(1, X, MW);
  return X;
}
Extended TMHFluid::Dipole() {
  // Returned as tabulated, whatever the unit system. User fluids hold -999 and are therefore
  // refused.
  if (DipoleMoment >= 0) return DipoleMoment;
  return Unsupported(msgDataNotAvailable, "Dipole");
}

Extended TMHFluid::Temperature(Extended* Args) { return SolveFor(1, Args, slotTemperature, false); }
Extended TMHFluid::Pressure(Extended* Args) { return SolveFor(2, Args, slotPressure, false); }
Extended TMHFluid::Enthalpy(Extended* Args) { return SolveFor(3, Args, slotEnthalpy, false); }
Extended TMHFluid::IntEnergy(Extended* Args) { return SolveFor(4, Args, slotIntEnergy, false); }
Extended TMHFluid::Entropy(Extended* Args) { return SolveFor(5, Args, slotEntropy, false); }
Extended TMHFluid::Volume(Extended* Args) { return SolveFor(6, Args, slotVolume, false); }
Extended TMHFluid::Quality(Extended* Args) { return SolveFor(7, Args, slotQuality, false); }

// T_sat and P_sat (Name): one argument of kind Given (named Word in the
// message); the property Want of the state at quality 0.5, which a blend
// (its temperature glides across the dome) has not: message BlendMessage.
Extended TMHFluid::SaturationProperty(Extended* Args, const char* Name, const char* Word, int32_t Given,
                                      int32_t Want, int32_t Slot, int32_t BlendMessage) {
  // The one argument must be of kind Given; an error already set keeps its code.
  if (ArgCount != 1 || ArgKind[1] != Given) {
    SetMessageParam(1, Name);
    SetMessageParam(2, Word);
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgOnlyParameterAccepted;
    return FailedOutput;
  }
  // Turns the call into a pair with quality 0.5: T_sat(P) becomes kinds 2 and 7 and reads
  // temperature. Args[1] is overwritten, so the array needs room for it, and ArgCount goes back to
  // 1 on both ways out so that the caller still sees a one-argument call.
  ArgCount = 2;
  ArgKind[2] = 7;
  Args[1] = 0.5;
  if (HasGlide) {
    ArgCount = 1;
    if (Run.ErrorCode <= 0) Run.ErrorCode = BlendMessage;
    return FailedOutput;
  }
  const Extended r = SolveFor(Want, Args, Slot, ProbeOnly != 0);
  ArgCount = 1;
  return r;
}

Extended TMHFluid::T_sat(Extended* Args) {
  return SaturationProperty(Args, "T_sat", "pressure", 2, 1, slotTSat, msgSatTemperatureOfBlend);
}

Extended TMHFluid::P_sat(Extended* Args) {
  return SaturationProperty(Args, "P_sat", "temperature", 1, 2, slotPSat, msgSatPressureOfBlend);
}

Extended TMHFluid::AcentricFactor() {
  if (!HasData()) return Unsupported(msgDataNotAvailable, FluidSlotName(slotAcentricFactor));
  MakeCurrent();
  const Extended p = MHSatPressure(0.7L * MHC(mh::Tc));
  // A pressure of zero or below must not reach the logarithm.
  if (Pending() || p <= 0) return FailedOutput;
  return Finished(-1 - Log10Of(p / MHC(mh::Pc)));
}

// HFusion is tabulated per kmol, so the molar basis (1) returns it as it is and the mass basis
// divides by the molar mass: for code 1, 7900 / 137.38 = 57.5 apart from the unit factor.
Extended TMHFluid::Enthalpy_fusion() {
  if (HFusion > 0) {
    Settings.PropertyUnitConversion = 1;
    Extended X = HFusion;
    ConvertOutputFromSI(3, X);
    return Settings.UnitSystem.Basis == 1 ? X : X / MW;
  }
  return Unsupported(msgDataNotAvailable, "Enthalpy_Fusion");
}

Extended TMHFluid::ek_LJ() {
  if (EpsOverK < 0) return Unsupported(msgDataNotAvailable, "Lennard Jones potentials");
  // System 1 is English, so kelvin become degrees Rankine: 297.2 gives 534.96.
  return Settings.UnitSystem.System == 1 ? EpsOverK * 1.8L : EpsOverK;
}

Extended TMHFluid::sigma_LJ() {
  if (SigmaLJ < 0) return Unsupported(msgDataNotAvailable, "Lennard Jones potentials");
  // The table is in Angstrom. 5.186 becomes 5.186e-10 m, or about 1.70e-9 ft in the English
  // system.
  const Extended m = SigmaLJ * 1e-10L;
  return Settings.UnitSystem.System == 1 ? m / 0.3048L : m;
}

// ---- Transport and surface tension ---------------------------------------------

// A correlation whose range is known but whose coefficients are not: R22_mh,
// R13, R14, R114, R141b and Propane_mh name the temperature ranges of their
// vapour and liquid viscosity and conductivity correlations, but the
// coefficients of those fits were never published, and no published
// correlation of the same form replaces them. The message says so and
// names the fluid of this program that has the property, where there is one.
void TMHFluid::UnpublishedCorrelation(const char* What, const char* Phase) {
  // The help topic is offered even when an earlier error stands, but the text and the code are set
  // only for a first error.
  OfferHelp();
  if (Run.ErrorCode > 0) return;
  // The name in the fluid table is preferred; the family's own name for the code is the fallback.
  const TFluidRec* rec = FluidEntry(FluidIndex);
  const std::string name = rec ? rec->Name : MHFluidName(FluidCode);
  std::string lower = What;
  // The cast matters: std::tolower is undefined for a negative char value other than EOF.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::string text = std::string(What) + " data are not available for " + name + ": the coefficients of its " +
                     Phase + " " + lower + " correlation have not been published.";
  if (FluidCode == 5) text += " The fluid R22 has this property.";
  if (FluidCode == 15) text += " The fluid Propane has this property.";
  Run.ErrorText = text;
  Run.ErrorCode = msgTextInErrorText;
}

// Low-density vapour value at T in kelvin. From Base the block holds the form number, the two
// range limits in kelvin and four coefficients. On failure it sets the error and returns 1, a
// harmless number for the caller's arithmetic, so callers must test Pending before using the
// result.
Extended TMHFluid::DiluteCorrelation(int Base, Extended T, const char* What) {
  const auto& c = Coeffs->C;
  const Extended lo = c[Base + 1], hi = c[Base + 2];
  const bool none = c[Base + 3] == 0 && c[Base + 4] == 0 && c[Base + 5] == 0 && c[Base + 6] == 0;
  // A valid range with four zero coefficients means a fit that is known but has no numbers. Only
  // built-in codes get that explanation; a user record with zeros falls through to the plain data
  // message.
  if (lo >= 0 && none && FluidCode <= mh::BuiltinCodes) {
    UnpublishedCorrelation(What, "vapour");
    return 1;
  }
  if (lo < 0 || none) {
    SetMessageParam(1, What);
    OfferHelp();
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgDataNotAvailable;
    return 1;
  }
  if (OutOfRange(T, lo, hi)) {
    if (Run.ErrorCode <= 0) {
      SetMessageParam(1, Auto3(lo) + " < T [K] < " + Auto3(hi));
      SetMessageParam(2, Auto3(T) + " K");
      // Clears what an earlier message may have left in the third parameter.
      SetMessageParam(3, "");
      OfferHelp();
      Run.ErrorCode = msgTemperatureOutOfRange;
    }
    return 1;
  }
  const Extended c0 = c[Base + 3], c1 = c[Base + 4], c2 = c[Base + 5], c3 = c[Base + 6];
  // Viscosity coefficients are scaled up by 1e12, conductivity coefficients are not: a viscosity
  // sum of 1.2e7 stands for 1.2e-5.
  const Extended scale = Base == mh::ViscBlock ? 1e-12L : 1;
  // The whole part picks the vapour form: 1 is a square-root law, 2 a cubic in kelvin, 3 a cubic
  // in degrees Celsius. Rounding drops the tenths, which LiquidCorrelation reads as the liquid
  // viscosity form, so 2.1 means form 2 here and form 1 there.
  switch (static_cast<int>(RoundHalfEven(c[Base]))) {
    case 1: {
      const Extended den = c0 + c1 / T + c2 / (T * T);
      return den != 0 ? std::sqrt(T) * scale / den : 1;
    }
    case 2: return (c0 + c1 * T + c2 * T * T + c3 * T * T * T) * scale;
    case 3: {
      const Extended t = T - 273.15L;
      return (c0 + c1 * t + c2 * t * t + c3 * t * t * t) * scale;
    }
    default: return 1;
  }
}

// Liquid value at T in kelvin, from the second half of the same block: limits at Base + 7 and + 8,
// coefficients from Base + 9. It depends on temperature alone. As in DiluteCorrelation, a failure
// returns 1 with the error set.
Extended TMHFluid::LiquidCorrelation(int Base, Extended T, const char* What, bool IsViscosity) {
  const auto& c = Coeffs->C;
  const Extended lo = c[Base + 7], hi = c[Base + 8];
  const bool none = c[Base + 9] == 0 && c[Base + 10] == 0 && c[Base + 11] == 0 && c[Base + 12] == 0;
  if (lo >= 0 && none && FluidCode <= mh::BuiltinCodes) {
    UnpublishedCorrelation(What, "liquid");
    return 1;
  }
  if (lo < 0 || none || OutOfRange(T, lo, hi)) {
    // The first error of a call keeps its own text.
    if (Run.ErrorCode > 0) {
    } else if (lo < 0 || none) {
      SetMessageParam(1, What);
      Run.ErrorCode = msgDataNotAvailable;
    } else {
      SetMessageParam(1, Auto3(lo) + " < T [K] < " + Auto3(hi));
      SetMessageParam(2, Auto3(T) + " K");
      SetMessageParam(3, "");
      Run.ErrorCode = msgTemperatureOutOfRange;
    }
    OfferHelp();
    return 1;
  }
  // This fluid's liquid fits are in degrees Celsius. The shift has to follow the range check,
  // whose limits are in kelvin.
  if (FluidCode == 25) T -= 273.15L;
  const Extended d0 = c[Base + 9], d1 = c[Base + 10], d2 = c[Base + 11], d3 = c[Base + 12];
  if (!IsViscosity) return d0 + d1 * T + d2 * T * T + d3 * T * T * T;
  const Extended F = c[Base];
  // Rounding is needed because tenths are not exact in binary: 1.2 yields slightly less than 2
  // here, and truncation would make it form 1.
  const int form = static_cast<int>(RoundHalfEven((F - std::trunc(F)) * 10));
  // The forms are fitted in different units, and their factors bring them to a common one: form 1
  // is a power of ten in thousandths, form 2 needs no factor, the remaining ones are in
  // millionths. The test for code 18 is reached only when the tenths digit is neither 1 nor 2.
  if (form == 1) return 0.001L * std::pow(10.0L, d0 + d1 / T + d2 * T + d3 * T * T);
  if (form == 2) return std::exp(d0 + d1 * std::log(T) + d2 / T);
  if (FluidCode == 18) return std::exp(d0 + d1 * T + d2 * T * T + d3 * T * T * T) / 1e6L;
  return (d0 + d1 * T + d2 * T * T + d3 * T * T * T) * 1e-6L;
}

// Takes T, P and v in the record's English units and returns user units. At or above Psat the
// liquid correlation is used, which ignores P and v; otherwise a density-dependent term is added
// to the dilute value. A negative Psat means there is no saturation pressure, and then the vapour
// route applies.
Extended TMHFluid::DenseViscosity(Extended T, Extended P, Extended v, Extended Psat) {
  Extended mu;
  const auto& c = Coeffs->C;
  if (Psat >= 0 && P >= Psat) {
    mu = LiquidCorrelation(mh::ViscBlock, T / 1.8L, "Viscosity", true);
  } else {
    // The factor 1e7 turns Pa-s into micropoise, the unit of the density terms below; it is
    // divided out again after the branches.
    const Extended mu0 = DiluteCorrelation(mh::ViscBlock, T / 1.8L, "Viscosity") * 1e7L;
    const Extended rr = c[mh::vc] / v;
    // The reducing group takes the critical temperature in kelvin and the critical pressure in
    // atmospheres, hence 1.8 and 14.697.
    const Extended xi =
        PowerOf(c[mh::Tc] / 1.8L, 1.0L / 6) / (SqrtChecked(MW) * PowerOf(c[mh::Pc] / 14.697L, 2.0L / 3));
    // Fluids whose dipole moment is unknown hold a negative marker and therefore also take this
    // nonpolar form.
    if (DipoleMoment < 0.1L) {
      const Extended X = 1.0230L + 0.23364L * rr + 0.58533L * rr * rr - 0.40758L * rr * rr * rr +
                         0.093324L * rr * rr * rr * rr;
      mu = mu0 + (X * X * X * X - 1) / xi;
    } else if (rr <= 0.1L) {
      mu = mu0 + 1.656L * PowerOf(rr, 1.111L) / xi;
    } else if (rr <= 0.9L) {
      mu = mu0 + 0.0607L * PowerOf(9.045L * rr + 0.63L, 1.739L) / xi;
    } else if (rr <= 2.6L) {
      // At a reduced density of 1, y is 0.5434, its power of ten is 3.495, and the added term is
      // 10^0.505, about 3.20 over xi.
      Extended y = 0.6439L - 0.1005L * rr;
      // 2.2 cubed is 10.648, so the extra term starts close to zero and joins the curve below
      // without a visible step.
      if (rr > 2.2L) y += 0.000475L * (rr * rr * rr - 10.65L) * (rr * rr * rr - 10.65L);
      mu = mu0 + std::pow(10.0L, 4 - std::pow(10.0L, y)) / xi;
    } else {
      // (Its text only with its code: an error raised first keeps its own.)
      if (Run.ErrorCode <= 0) {
        SetMessageParam(1, "reduced density < 2.6");
        OfferHelp();
        Run.ErrorCode = msgPressureOutOfRange;
      }
      // Only a placeholder so that mu has a value: an error is pending by now and the test below
      // returns FailedOutput.
      mu = mu0;
    }
    mu /= 1e7L;
  }
  if (Pending()) return FailedOutput;
  ConvertOutputFromEng(9, mu, MW);
  return mu;
}

// Same choice of route and same units as DenseViscosity, with a density term that depends on the
// reduced density in three ranges.
Extended TMHFluid::DenseConductivity(Extended T, Extended P, Extended v, Extended Psat) {
  Extended k;
  const auto& c = Coeffs->C;
  if (Psat >= 0 && P >= Psat) {
    k = LiquidCorrelation(mh::CondBlock, T / 1.8L, "Conductivity", false);
  } else {
    const Extended k0 = DiluteCorrelation(mh::CondBlock, T / 1.8L, "Conductivity");
    const Extended rr = c[mh::vc] / v;
    // The compressibility factor at the critical point. It has no unit as long as Pc, vc, R and Tc
    // all come from the same record.
    const Extended Zc = c[mh::Pc] * c[mh::vc] / (c[mh::R] * c[mh::Tc]);
    const Extended D = Zc * Zc * Zc * Zc * Zc * PowerOf(c[mh::Tc] / 1.8L, 1.0L / 6) * SqrtChecked(MW) /
                       PowerOf(c[mh::Pc] / 14.697L, 2.0L / 3);
    // The ranges nearly meet at their limits: at 0.5 the first form gives 1.796e-5 over D and the
    // second 1.803e-5. When changing a constant, compare both sides of the limit.
    if (rr <= 0.5L) {
      k = k0 + 5.8576e-05L * (std::exp(0.535L * rr) - 1) / D;
    } else if (rr <= 2.0L) {
      k = k0 + 5.48104e-05L * (std::exp(0.67L * rr) - 1.069L) / D;
    } else if (rr <= 2.8L) {
      k = k0 + 1.2451584e-05L * (std::exp(1.155L * rr) + 2.016L) / D;
    } else {
      OfferHelp();
      if (Run.ErrorCode <= 0) Run.ErrorCode = msgConductivityPressureRange;
      // Leaves at once, because k has no value on this path.
      return FailedOutput;
    }
  }
  if (Pending()) return FailedOutput;
  ConvertOutputFromEng(10, k, MW);
  return k;
}

// Solves the state for a transport property and tells whether it may go on; false also covers a
// probe, which stops before any solving. The result is left in the shared last state. What is
// compared with "Viscosity" to choose the slot, so the spelling matters.
bool TMHFluid::TransportState(Extended* Args, const char* What, int32_t HelpTopic) {
  if (ProbeOnly) return false;
  // Any property would do here, since only the state is needed. Internal energy is asked for
  // unless it is itself an argument, and then enthalpy.
  int32_t want = 4;
  if (ArgKind[1] == 4 || ArgKind[2] == 4) want = 3;
  SolveFor(want, Args, std::strcmp(What, "Viscosity") == 0 ? slotViscosity : slotConductivity, false);
  if (Pending()) return false;
  const Extended x = Workspace.RefrigerantLastState[7];
  if (RejectTwoPhase(x, What, HelpTopic)) return false;
  return true;
}

Extended TMHFluid::TransportSlot(Extended* Args, bool IsViscosity) {
  const char* what = IsViscosity ? "Viscosity" : "Conductivity";
  if (!TransportState(Args, what, IsViscosity ? 144 : 0)) return FailedOutput;
  const auto& last = Workspace.RefrigerantLastState;
  const Extended x = last[7];
  // Copied by value, because the solve further down overwrites the array that last refers to.
  Extended T = last[1], P = last[2], v = last[6];
  // Moves the pressure slightly to the liquid or the vapour side, so that the comparison with Psat
  // puts a saturated state in its own phase instead of leaving it to rounding. Liquid and vapour
  // markers outside 0 to 1 get the same shift.
  if (x <= 0.001L) P += 0.001L;
  if (x >= 0.999L) P -= 0.001L;
  MHToEng(1, T, MW);
  MHToEng(2, P, MW);
  MHToEng(6, v, MW);
  if (Pending()) return FailedOutput;
  MakeCurrent();
  MHSolveState(FluidIndex, 0, HasGlide, MW, PMax, 2, IsViscosity ? 9 : 10, 1, 2, T, P);
  MakeCurrent();
  // At or above the critical temperature there is no saturation pressure; -1 sends the dense-fluid
  // functions down the vapour route.
  const Extended Psat = T < MHC(mh::Tc) ? MHSatPressure(T) : -1;
  if (Pending()) return FailedOutput;
  // With glide, pressures between the dew pressure and Psat at one temperature lie in the
  // two-phase region. The built-in rows with glide use the overrides of TMHBlendFluid, so this
  // concerns user blends.
  if (HasGlide && MHDewPressure(T) < P && P < Psat) {
    OfferHelp();
    Run.ErrorCode = msgTwoPhaseNoTransport;
    return FailedOutput;
  }
  return Finished(IsViscosity ? DenseViscosity(T, P, v, Psat) : DenseConductivity(T, P, v, Psat));
}

Extended TMHFluid::Viscosity(Extended* Args) {
  return TransportSlot(Args, true);
}
Extended TMHFluid::Conductivity(Extended* Args) {
  return TransportSlot(Args, false);
}

Extended TMHBlendFluid::Viscosity(Extended* Args) {
  if (!TransportState(Args, "Viscosity", 144)) return FailedOutput;
  Extended T, rho;
  MakeCurrent();
  // The volume is worked out before BlendTransportState starts, which then delivers T in kelvin
  // and rho in kg/m^3, as the fit requires whatever the user's units.
  BlendTransportState(MW, BlendTransportVolume(FluidIndex, HasGlide, MW, PMax), T, rho);
  // The temperature part, in millionths of the SI unit: for code 21 at 300 K it is -1.507 + 14.682
  // - 0.837 = 12.34, before the density terms.
  Extended mu = BlendVisc[0] + BlendVisc[1] * T + BlendVisc[2] * T * T;
  Extended rn = 1;
  for (int i = 3; i <= 8; ++i) {
    // rn holds the running power of the density, so coefficient 3 meets the first power and
    // coefficient 8 the sixth.
    rn *= rho;
    mu += BlendVisc[i] * rn;
  }
  mu /= 1e6L;
  ConvertOutputFromSI(9, mu);
  return Finished(mu);
}

Extended TMHBlendFluid::Conductivity(Extended* Args) {
  if (!TransportState(Args, "Conductivity", 144)) return FailedOutput;
  Extended T, rho;
  MakeCurrent();
  BlendTransportState(MW, BlendTransportVolume(FluidIndex, HasGlide, MW, PMax), T, rho);
  // Unlike the viscosity fit, this one uses the density divided by the blend's reducing density.
  const Extended rr = rho / BlendRhoRef;
  // The sum is in thousandths of the SI unit. For code 21 at 300 K this part is 13.286; at rr = 1
  // the remaining coefficients add 22.332, so k ends near 0.0356.
  Extended k = BlendCond[0] + BlendCond[1] * T;
  Extended rn = 1;
  for (int i = 2; i <= 5; ++i) {
    rn *= rr;
    k += BlendCond[i] * rn;
  }
  k /= 1000;
  ConvertOutputFromSI(10, k);
  return Finished(k);
}

// Combines three full property evaluations. Each gets its own copy of the arguments, so that a
// change made by one cannot reach the next; Args must therefore have three readable elements.
Extended TMHFluid::Prandtl(Extended* Args) {
  SetMessageParam(1, "Prandtl");
  if (ProbeOnly) return FailedOutput;
  if (ArgCount != 2) {
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgTwoIndependentVariables;
    return FailedOutput;
  }
  Extended a[3] = {Args[0], Args[1], Args[2]};
  const Extended mu = Viscosity(a);
  if (Pending()) {
    // The viscosity evaluation may have replaced the first message parameter, so it is set again.
    SetMessageParam(1, "Prandtl number");
    return FailedOutput;
  }
  Extended b[3] = {Args[0], Args[1], Args[2]};
  Extended cp = SpecHeat(b);
  if (Pending()) return FailedOutput;
  Extended c[3] = {Args[0], Args[1], Args[2]};
  Extended k = Conductivity(c);
  if (Pending()) return FailedOutput;
  // Here cp is in kJ while k is in W, so k is brought to kW: 1.2e-5 * 0.9 / (0.012 / 1000) = 0.9.
  if (Settings.UnitSystem.System == 0 && Settings.UnitSystem.EnergyUnit == 1) k /= 1000;
  // Viscosity and conductivity have no molar form, so a molar cp must go back to a mass basis for
  // the units to cancel.
  if (Settings.UnitSystem.Basis == 1) cp /= MW;
  if (k == 0) {
    Run.ErrorCode = msgDataNotAvailable;
    return FailedOutput;
  }
  return Finished(mu * cp / k);
}

// Power law in the distance from the critical temperature. The argument checks come before the
// probe exit, so a wrong argument is reported during a probe as well.
Extended TMHFluid::SurfaceTension(Extended* Args) {
  if (SigmaTLow < 0) {
    if (ProbeOnly) return FailedOutput;
    OfferHelp();
    return Unsupported(msgDataNotAvailable, "Surface tension");
  }
  if (ArgCount != 1 || ArgKind[1] != 1) {
    SetMessageParam(1, "SurfaceTension");
    OfferHelp();
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgTemperatureOnlyArgument;
    return FailedOutput;
  }
  if (ProbeOnly || !Coeffs) return FailedOutput;
  Extended T = Args[0];
  // The limits are in kelvin, so the conversion has to come before the range check.
  ConvertInputToSI(1, T);
  if (OutOfRange(T, SigmaTLow, SigmaTHigh)) {
    SetMessageParam(1, Auto3(SigmaTLow) + " K < T < " + Auto3(SigmaTHigh) + " K");
    SetMessageParam(2, Auto3(T) + " K");
    SetMessageParam(3, "");
    OfferHelp();
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgTemperatureOutOfRange;
    return FailedOutput;
  }
  // The record's critical temperature is in degrees Rankine. For code 5 at a = 0.2 the law gives
  // 0.061918 * 0.2^1.2348, about 0.0085.
  const Extended a = 1 - T / (Coeffs->C[mh::Tc] / 1.8L);
  Extended sigma = Sigma0 * PowerOf(a, SigmaExponent);
  ConvertOutputFromSI(16, sigma);
  return Finished(sigma);
}

// ---- Derived properties ---------------------------------------------------------

Extended TMHFluid::SpecHeat(Extended* Args) {
  // The specific heat is the numerical slope of enthalpy against temperature at constant pressure.
  // The state is solved from the user's arguments, solved again from T and P, and then compared
  // with neighbours in temperature. The wanted property is switched to enthalpy when internal
  // energy is an argument.
  const int32_t want = (ArgKind[1] == 4 || ArgKind[2] == 4) ? 3 : 4;
  if (!HasData()) return SolveFor(want, Args, slotSpecHeat, ProbeOnly != 0);
  MakeCurrent();
  MHSolveState(FluidIndex, 0, HasGlide, MW, PMax, ArgCount, want, ArgKind[1], ArgKind[2], Args[0], Args[1]);
  if (Pending()) return FailedOutput;
  auto& last = Workspace.RefrigerantLastState;
  const Extended x = last[7];
  if (RejectTwoPhase(x, "SpecHeat", 139)) return FailedOutput;
  // A copy, not a reference: the neighbour solves overwrite the shared state, and Cv and
  // SoundSpeed go on from it afterwards.
  const auto saved = last;
  const Extended T0 = last[1];
  Extended P = last[2];
  // On the saturation line T and P do not fix the phase. A little more pressure puts a saturated
  // liquid on the liquid side, a little less puts a saturated vapour on the vapour side.
  if (x >= 0 && x <= 0.01L) P *= 1.0001L;
  if (x >= 0.999L && x <= 1) P *= 0.9999L;
  if (ProbeOnly || Pending()) return FailedOutput;
  SolveWith(3, 1, T0, 2, P);
  const Extended h1 = last[3], x1 = last[7];
  // Neighbours in the state's own phase and range only.
  Extended cp = 0;
  const bool found = !Pending() && SidedDerivative(h1, 0.001L, [&](Extended dT) {
    SolveWith(3, 1, T0 + dT, 2, P);
    // The qualities must be exactly equal; a neighbour that has crossed into another phase would
    // mix the heat of vaporisation into the slope.
    return TNeighbour{last[3], last[7] == x1};
  }, cp);
  if (!found) NoUsableNeighbour("SpecHeat");
  else PositiveHeatCapacity(cp, "SpecHeat");
  // Read before the state is put back, and after the checks above, which may raise an error
  // themselves.
  const bool failed = Pending();
  last = saved;
  return failed ? FailedOutput : Finished(cp);
}

// Slope of internal energy against temperature at constant volume. It takes no arguments into
// account but starts from the shared last state, so it must directly follow an evaluation that
// left the wanted state there, as SpecHeat does.
Extended TMHFluid::CvNumeric(Extended*) {
  auto& last = Workspace.RefrigerantLastState;
  const auto saved = last;
  const Extended T0 = last[1];
  if (ProbeOnly || Pending() || !HasData()) return FailedOutput;
  const Extended u0 = last[4], vS = last[6];
  Extended x0 = last[7];
  // Qualities below 1e-6, including negative markers, are treated as one liquid marker, so that
  // small differences do not look like a phase change.
  if (x0 < 1e-6L) x0 = MHLiquidMarker;
  auto solveAt = [&](Extended T) {
    // Close to quality 0 the step follows the saturated liquid line (quality 0); otherwise the
    // original volume is held.
    if (std::fabs(x0) < 0.001L)
      SolveWith(4, 1, T, 7, 0);
    else
      SolveWith(4, 1, T, 6, vS);
  };
  // Neighbours in the state's own phase and range only (a saturated
  // liquid's are saturated liquids).
  const Extended own = std::fabs(x0) < 0.001L ? MHLiquidMarker : x0;
  Extended cv = 0;
  const bool found = SidedDerivative(u0, 0.01L, [&](Extended dT) {
    solveAt(T0 + dT);
    Extended x1 = last[7];
    // The neighbour's quality is mapped the same way as the starting one, or the comparison with
    // own would fail for liquids.
    if (x1 < 1e-6L) x1 = MHLiquidMarker;
    return TNeighbour{last[4], x1 == own};
  }, cv);
  if (!found) NoUsableNeighbour("Cv");
  else PositiveHeatCapacity(cv, "Cv");
  const bool failed = Pending();
  last = saved;
  return failed ? FailedOutput : Finished(cv);
}

Extended TMHFluid::Cv(Extended* Args) {
  TArgSave save(*this, Args);
  // Called for its checks and for the solved state it leaves behind; the specific heat itself is
  // not used.
  SpecHeat(Args);
  // A two-phase refusal names cv; any other error keeps its own parameters.
  if (Run.ErrorCode == msgTwoPhaseProperty) SetMessageParam(1, "Cv");
  if (Pending() || ProbeOnly) return FailedOutput;
  const Extended cv = CvNumeric(Args);
  save.Restore();
  return cv;
}

// Speed of sound from the isothermal slope of the equation of state and the ratio cp/cv. SpecHeat
// must run first, because it solves the state from which CvNumeric and the lines below continue.
Extended TMHFluid::SoundSpeed(Extended* Args) {
  TArgSave save(*this, Args);
  const Extended cp = SpecHeat(Args);
  if (Run.ErrorCode == msgTwoPhaseProperty) SetMessageParam(1, "SoundSpeed");
  if (Pending() || ProbeOnly) return FailedOutput;
  const Extended cv = CvNumeric(Args);
  if (Pending()) return FailedOutput;
  // Both derivatives put the shared state back, so this is again the state of the user's
  // arguments.
  const auto& last = Workspace.RefrigerantLastState;
  Extended T = last[1], P = last[2], v = last[6];
  MHToEng(1, T, MW);
  MHToEng(2, P, MW);
  MHToEng(6, v, MW);
  MakeCurrent();
  // The ratio cp/cv is free of units, so user units do no harm. 144 turns square inches into
  // square feet and 32.17 pounds-force into mass units: v = 1, cp/cv = 1.2 and a slope of -100
  // give 555898, a speed of about 746 ft/s. The value -1 marks a zero cv for the test below.
  const Extended arg = cv != 0 ? -v * v * (cp / cv) * MHdPdv(v, T) * 144 * 32.17L : -1;
  save.Restore();
  // Written as a negation so that NaN is caught as well.
  if (!(arg >= 0) || !std::isfinite(arg)) {
    // (A compressed liquid has no speed of sound of its own in this model;
    // nor has a vapour whose volume stands where the equation's isotherm
    // does not fall, as the stand-in volume beside the dew line does within
    // a kelvin of Tc: nothing failed to converge there, the model has none.)
    if (Run.ErrorCode <= 0) {
      if (last[7] < 0) Run.ErrorCode = msgSoundSpeedSubcooled;
      else NoUsableNeighbour("SoundSpeed");
    }
    return FailedOutput;
  }
  Extended c = std::sqrt(arg);
  ConvertOutputFromEng(18, c, MW);
  // A negative quality marks compressed liquid, and the message is raised even when the root could
  // be taken.
  if (last[7] < 0) Run.ErrorCode = msgSoundSpeedSubcooled;
  return Finished(c);
}

Extended TMHFluid::VolExpCoef(Extended* Args) {
  // Volume expansion is -(d rho/dT)/rho at constant pressure, found by the same steps as in
  // SpecHeat but from densities.
  const int32_t want = (ArgKind[1] == 4 || ArgKind[2] == 4) ? 3 : 4;
  if (!HasData()) return SolveFor(want, Args, slotVolExpCoef, ProbeOnly != 0);
  MakeCurrent();
  MHSolveState(FluidIndex, 0, HasGlide, MW, PMax, ArgCount, want, ArgKind[1], ArgKind[2], Args[0], Args[1]);
  auto& last = Workspace.RefrigerantLastState;
  const auto saved = last;
  if (Pending()) return FailedOutput;
  const Extended x = last[7];
  if (RejectTwoPhase(x, "VolExpCoef", 347)) return FailedOutput;
  const Extended T0 = last[1];
  Extended P = last[2];
  // Leaves the saturation line as SpecHeat does, but with a step of 1 percent of the pressure.
  if (x >= 0 && x <= 0.001L) P *= 1.01L;
  if (x >= 0.99L && x <= 1) P *= 0.99L;
  if (ProbeOnly || Pending()) {
    last = saved;
    return FailedOutput;
  }
  SolveWith(6, 1, T0, 2, P);
  const Extended rho1 = 1 / last[6], x1 = last[7];
  // Neighbours in the state's own phase and range only.
  Extended dRho = 0;
  const bool found = !Pending() && SidedDerivative(rho1, 0.001L, [&](Extended dT) {
    SolveWith(6, 1, T0 + dT, 2, P);
    return TNeighbour{1 / last[6], last[7] == x1};
  }, dRho);
  if (!found) NoUsableNeighbour("VolExpCoef");
  // No test of the sign here, unlike the heat capacities.
  const Extended beta = -dRho / rho1;
  const bool failed = Pending();
  last = saved;
  return failed ? FailedOutput : Finished(beta);
}

Extended TMHFluid::Fugacity(Extended* Args) {
  // The fugacity compares the state with a reference at the same temperature and a low pressure
  // Pstar, through the differences in enthalpy and entropy.
  const int32_t want = (ArgKind[1] == 4 || ArgKind[2] == 4) ? 3 : 4;
  if (!HasData()) return SolveFor(want, Args, slotFugacity, ProbeOnly != 0);
  MakeCurrent();
  MHSolveState(FluidIndex, 0, HasGlide, MW, PMax, ArgCount, want, ArgKind[1], ArgKind[2], Args[0], Args[1]);
  if (ProbeOnly) return 1;
  if (Pending()) return FailedOutput;
  const auto& last = Workspace.RefrigerantLastState;
  // Copies, since last is a reference and the reference state is about to replace these values.
  const Extended T = last[1], h = last[3], s = last[5];
  // One psi in the record's units, converted to the user's; the result therefore comes out in user
  // units as well.
  Extended Pstar = 1;
  MHFromEng(2, Pstar, MW);
  SolveWith(want, 1, T, 2, Pstar);
  if (Pending()) return FailedOutput;
  const Extended hs = last[3], ss = last[5];
  // The exponent in the family's own units (Btu/lb, Btu/lb-R, R), where h,
  // s and T are one consistent set: in SI the factors of h (0.42992) and s
  // (0.238846) are not one set with the kelvin scale, and the fugacity came
  // out 1E-6 off its English value.
  const Extended R = 1.9858L / MW;
  Extended Ta = T, dh = h - hs, ds = s - ss;
  MHToEng(1, Ta, MW);
  MHToEng(3, dh, MW);
  MHToEng(5, ds, MW);
  // For an ideal gas dh is 0 and ds is -R ln(P/Pstar), so e is ln(P/Pstar) and the result is P
  // itself.
  const Extended e = (dh / Ta - ds) / R;
  // Stops an exponent that is not finite or would be absurdly large before it reaches exp.
  if (!std::isfinite(e) || e > 10000) {
    Run.ErrorCode = msgPropertyNoConvergence;
    return FailedOutput;
  }
  return Finished(Pstar * std::exp(e));
}

// ---- User real fluids -------------------------------------------------------------

namespace {

// The reader of a ".MHE" file: one value (or two) per line, each line's rest
// a comment; ReadValues fails at the end of the file, on a value that is not
// a number, and when no line follows the value line.
class TMHFileReader {
 public:
  explicit TMHFileReader(std::vector<std::string> lines) : Lines(std::move(lines)) {}
  // Index of the next unread line. Comment and blank lines that are skipped move it too.
  size_t Pos = 0;
  std::vector<std::string> Lines;

  // Passes leading lines that begin with // and then the one line after them, whatever it
  // contains.
  bool SkipNameLine() {
    while (Pos < Lines.size() && Lines[Pos].rfind("//", 0) == 0) ++Pos;
    if (Pos >= Lines.size()) return false;
    ++Pos;
    return true;
  }
  // Skips blank lines and takes N numbers from the start of the next one. With NeedMore another
  // line must follow, even a blank one; a newline that merely ends the last value does not count.
  // Out may be partly filled when the result is false.
  bool ReadValues(int N, double* Out, bool NeedMore = true) {
    while (Pos < Lines.size() && Lines[Pos].find_first_not_of(" \t\r") == std::string::npos) ++Pos;
    if (Pos >= Lines.size()) return false;
    std::istringstream in(Lines[Pos]);
    for (int i = 0; i < N; ++i) {
      std::string token;
      if (!(in >> token)) return false;
      char* end = nullptr;
      const double v = std::strtod(token.c_str(), &end);
      // The whole token must be a finite number, so 12abc, nan and 1e999 are refused.
      if (end == token.c_str() || *end != '\0' || !std::isfinite(v)) return false;
      Out[i] = v;
    }
    ++Pos;
    return !NeedMore || Pos < Lines.size();
  }
};

}  // namespace

// Fills the cache entry for Code from the file and hands back the molar mass and the blend flag.
// An entry already present is used without opening the file, so later edits to the file have no
// effect while it is cached. After a failure the two outputs may already have been changed, so
// only the error code tells.
void ReadMHFluidFile(const std::string& FileName, int32_t Code, Extended& MolarMass, uint8_t& HasGlide) {
  // Code indexes the cache array directly, so the limits must be checked first.
  if (Code < 1 || Code > mh::MaxCode) {
    Run.ErrorCode = msgPropertyAllocation;
    return;
  }
  // A reference to the array element, so that the assignment at the end fills the cache.
  TMHCoefficients*& slot = Program.MHFluidCoeffs[Code];
  if (slot) {
    MolarMass = slot->C[mh::MolarMassOrTag];
    HasGlide = slot->C[mh::BlendFlag] > 0 ? 1 : 0;
    return;
  }
  // The record joins the cache only once the whole file has been read.
  TMHCoefficients rec{};
  std::ifstream in(FileName);
  if (!in) {
    // A stream need not set errno; 2, the usual number for a missing file, is then reported.
    const int err = errno != 0 ? errno : 2;
    SetMessageParam(1, std::to_string(err));
    SetMessageParam(2, NotedFileName(FileName));
    Run.ErrorCode = msgFileReadError;
    Run.ErrorText = MessageText(msgFileReadError);
    return;
  }
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    // Drops the carriage return of files with Windows line ends.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  TMHFileReader r(std::move(lines));
  // Number for the error message. It starts at 1 for the name line and goes up with the values
  // read, so skipped comment and blank lines are not included.
  int line = 1;
  auto& c = rec.C;
  auto fail = [&]() {
    SetMessageParam(1, NotedFileName(FileName));
    SetMessageParam(2, std::to_string(line));
    Run.ErrorCode = msgFileLineReadError;
  };
  // A failed read leaves no record behind: the next use reads the file again
  // and reports the fault again.
  if (!r.SkipNameLine()) return fail();
  double mw = 0, tag = 0;
  ++line;
  if (!r.ReadValues(1, &mw)) return fail();
  MolarMass = mw;
  ++line;
  if (!r.ReadValues(1, &tag)) return fail();
  c[0] = tag;
  // A tag of 400 selects the blend layout; any other value selects the layout for a single fluid.
  HasGlide = std::fabs(tag - 400) < 0.001 ? 1 : 0;
  auto readFields = [&](int first, int last) -> bool {
    for (int i = first; i <= last; ++i) {
      ++line;
      if (!r.ReadValues(1, &c[i])) return false;
    }
    return true;
  };
  if (!HasGlide) {
    if (!readFields(1, 45)) return fail();
  } else {
    if (!readFields(1, 7)) return fail();
    // Six lines with two numbers each: one for the vapour block and one for the dew block.
    for (int i = 0; i < 6; ++i) {
      ++line;
      double two[2];
      if (!r.ReadValues(2, two)) return fail();
      c[mh::VapA + i] = two[0];
      c[mh::DewA + i] = two[1];
    }
    if (!readFields(14, 44)) return fail();
    double n = 0;
    if (!r.ReadValues(1, &n)) return fail();
    // The vaporisation coefficients fill fields 55..65 at most.
    if (n < 0 || n > 11 || n != std::floor(n)) return fail();
    // With n = 3 this reads fields 55 to 57; with n = 0 the last index is 54 and nothing is read.
    if (!readFields(55, 55 + static_cast<int>(n) - 1)) return fail();
    c[mh::BlendFlag] = 1;
    c[46] = c[47] = 0;
  }
  // Stored so that the cached path above can return the molar mass without the file.
  c[mh::MolarMassOrTag] = mw;
  // Thirteen values for each transport block, matching offsets 0 to 12 in DiluteCorrelation and
  // LiquidCorrelation.
  if (!readFields(mh::ViscBlock, mh::ViscBlock + 12)) return fail();
  if (!readFields(mh::CondBlock, mh::CondBlock + 12)) return fail();
  slot = MHNewRecord();
  *slot = rec;
}

// Builds a user fluid, whose index also serves as its record code. An object comes back even when
// the file could not be read; Run.ErrorCode then reports the failure and no record is attached.
// Objects with the same index share the cached record.
std::unique_ptr<TFluid> TMHFluid::InitUser(int32_t Index) {
  auto f = std::make_unique<TMHFluid>();
  f->FluidCode = Index;
  f->PlotTLow = f->PlotTHigh = f->PlotPLow = -999;
  const TFluidRec* entry = FluidEntry(Index);
  ReadMHFluidFile(entry ? entry->UserFile : std::string(), Index, f->MW, f->HasGlide);
  if (Run.ErrorCode < 1 && Index >= 1 && Index <= mh::MaxCode) f->Coeffs = Program.MHFluidCoeffs[Index];
  // The file carries no such data. The negative markers make the surface tension, dipole,
  // Lennard-Jones and fusion properties answer as not available.
  f->SigmaTLow = f->SigmaTHigh = f->Sigma0 = f->SigmaExponent = -999;
  f->DipoleMoment = f->EpsOverK = f->SigmaLJ = -999;
  f->HFusion = -999;
  return f;
}

// One factory serves the whole table because MakeBuiltin looks up the row by index, so a new row
// is registered without further code here.
void RegisterMHFluids() {
  for (const TMHFluidRow& r : MHFluidRows) RegisterFluidType(r.FluidIndex, &MakeBuiltin);
  RegisterUserFluidType(FluidKindRealFluid, &TMHFluid::InitUser);
}

}  // namespace kov
