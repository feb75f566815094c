// The equation-of-state fluids: substances whose properties come from a
// reduced Helmholtz energy alpha(tau, delta) = phi0 + phir, tau = Tc/T,
// delta = vc/v.
//
// THelmholtzFluid is written once for all of them: the flash of every input
// pair (SolveState and the Flash routines), saturation from the equation's
// own phase equilibrium (equal pressure and Gibbs energy of both phases,
// found from the fluid's ancillary equations; the pseudo-pure air keeps its
// ancillary bubble and dew lines, so that the saturated states meet the
// single-phase states beside them), the property
// slots (the derived ones, cp, cv, speed of sound and expansion coefficient,
// from the second derivatives of the Helmholtz energy at the state), the generic transport correlations and the
// reference-state offsets. A fluid type is a data file (HelmholtzData.h) plus,
// where needed, a derived class that overrides slots with its own routines.
//
// A type's constructor: THelmholtzFluid(FluidIndex, "<file>.txt") loads the
// data and stores the constants; the derived constructor adjusts what it must
// and ends with SetReferenceState() (the offsets are computed by solving
// states of the finished object, so no derived slot may be missing then).
// A type made only of data: TDataHelmholtzFluid, registered with the fluid
// factory as, e.g.,
//   RegisterFluidType(47, [](int32_t i) -> std::unique_ptr<TFluid> {
//     return std::make_unique<TDataHelmholtzFluid>(i, "R134a.txt"); });
// A type with routines of its own derives from THelmholtzFluid, overrides
// the slots it replaces (a type overriding the term slots 35..39 sets
// OwnTerms) and ends its constructor with SetReferenceState().
//
// Internal units: K, kPa, m^3/kg, kg/m^3, kJ/kg, kJ/(kg K), Pa s, W/(m K),
// N/m, per kg; each slot converts at its entry and exit, and divides molar
// inputs and multiplies molar results by the molar mass itself.
//
// Everything runs on the main thread; LastFluidState (Program) is one cache
// that every solve overwrites.
#pragma once

#include <memory>
#include <string>

#include "properties/Fluid.h"
#include "properties/HelmholtzData.h"

namespace kov {

class THelmholtzFluid : public TFluid {
 public:
  // Loads fluids/DataFile and stores the constants. A file that cannot be read
  // leaves DataOK false: every slot then reports error 149 (the reason in
  // LoadError) and returns -999.
  THelmholtzFluid(int32_t FluidIndexArg, const std::string& DataFile);
  ~THelmholtzFluid() override;
  // Takes the data and copies its constants into the fields (the constructor
  // does this with the file's data; a type may replace the data afterwards,
  // before SetReferenceState).
  void AdoptData(std::shared_ptr<const THelmholtzData> NewData);

  // ---- Constants (set by the constructor, constant afterwards) ----
  std::shared_ptr<const THelmholtzData> Data;
  bool DataOK = false;
  std::string LoadError;
  int32_t EosFluidIndex = 0;  // fluid-table record of the reference option and offsets
  bool IsPseudoPure = false;
  Extended GasConstant = 0, Tc = 0, Pc = 0, vc = 0, Mw = 0;
  Extended TMin = 0, TMax = 0, PMax = 0, TTriple = -999, DipoleMoment = -999;
  Extended SigmaLJ = -999, EkLJ = -999, PlotTLow = 0, PlotTHigh = 0;
  Extended SigmaTLow = -1, SigmaTHigh = -1, SigmaCoef[3] = {0, 0, 0}, SigmaExp[3] = {1, 1, 1};
  uint8_t SkipRangeCheck = 0;  // set by the plot-line generator while it works
  // Set by a type that overrides the term slots 35..39: the state evaluation
  // then calls the slots instead of the one-pass evaluator over the data.
  bool OwnTerms = false;

  // ---- Slots 1..34 ----
  KOV_OVERRIDE_SLOTS(KOV_KIND_SLOTS)
  // 26, the lines of the property diagrams, is in HelmholtzPlot.cpp.
  KOV_OVERRIDE_SUBSTANCE_SLOTS
  KOV_OVERRIDE_SLOTS(KOV_SATURATION_SLOTS)

  // ---- Slots 35..46 (internal units) ----
  Extended Phi0(Extended Tau, Extended Delta) override;
  Extended PhiR(Extended Tau, Extended Delta) override;
  Extended PhiR_delta(Extended Tau, Extended Delta) override;
  Extended Phi0_tau(Extended Tau, Extended Delta) override;
  Extended PhiR_tau(Extended Tau, Extended Delta) override;
  Extended P_satAnc(Extended T, Extended X) override;
  Extended T_satAnc(Extended P, Extended X) override;
  Extended rho_satLiq(Extended T) override;
  Extended rho_satVap(Extended T) override;
  Extended CvNumeric(Extended* Args) override;

  // The default derivative slots: central differences of phir or phi0 (a type
  // that overrides PhiR or Phi0 without its derivatives calls these).
  Extended PhiR_deltaNumeric(Extended Tau, Extended Delta);
  Extended Phi0_tauNumeric(Extended Tau, Extended Delta);
  Extended PhiR_tauNumeric(Extended Tau, Extended Delta);
  // A type with terms of its own may give the second derivatives d2phir/
  // ddelta2, d2phir/ddelta dtau and d2(phi0 + phir)/dtau2 at the point
  // itself (false: the shared layer takes differences of the first ones).
  virtual bool SecondDerivatives(Extended Tau, Extended Delta, Extended& DD, Extended& DT, Extended& TT) {
    (void)Tau, (void)Delta, (void)DD, (void)DT, (void)TT;
    return false;
  }
  // A type with terms of its own may give phir, d phir/d delta and
  // d2phir/ddelta2 at the point in one pass (false: the slots are called).
  virtual bool ResidualDeltaDerivatives(Extended Tau, Extended Delta, Extended& F, Extended& Fd, Extended& Fdd) {
    (void)Tau, (void)Delta, (void)F, (void)Fd, (void)Fdd;
    return false;
  }
  // Whether the equation's form can give an isotherm within 0.2 % of Tc a
  // second loop beside the one that closes at the critical point (blocks of
  // terms switched on and off across the density, as krypton's and xenon's
  // are). Only then is a phase pair found there checked by sampling its
  // isotherm for a root of its pressure outside the pair: the samples cost
  // as much as the pair itself, and a saturation line built toward Tc meets
  // dozens of such temperatures.
  virtual bool MayLoopTwiceNearTc() const { return false; }
  // The same two derivatives alone, where phir itself costs a pass of its
  // own (false: ResidualDeltaDerivatives serves).
  virtual bool ResidualDeltaSlope(Extended Tau, Extended Delta, Extended& Fd, Extended& Fdd) {
    (void)Tau, (void)Delta, (void)Fd, (void)Fdd;
    return false;
  }

  // ---- The shared layer ----
  // Solves the call's state from two arguments in user units; on return
  // either ErrorCode > 0 or Program.LastFluidState holds the state.
  void SolveState(int32_t NArgs, int32_t Need, int32_t Kind1, int32_t Kind2, Extended Value1,
                  Extended Value2);
  // The state of a transport call: T in K, Rho (kg/m^3 on the mass basis,
  // kmol/m^3 on the molar basis), P in kPa. False: error pending or probe.
  bool TransportState(const char* Name, Extended* Args, Extended& T, Extended& Rho, Extended& P);
  // The transport slots' last step: a correlation's result in SI (Pa s for
  // slotViscosity, W/(m K) for slotConductivity) in the user's units; a value
  // that is not a number is error 142 for the slot's property and -999.
  Extended TransportResult(int32_t Slot, Extended SI);
  // Tests one input in internal units (1 T, 2 P, 7 x); sets ErrorCode.
  void CheckRange(int32_t Kind, Extended Value, Extended Slack = 0);
  // The temperatures, K, that the searches along an isobar may try.
  Extended SearchTLow() const;
  Extended SearchTHigh() const;
  // Moves an ancillary density onto the equation of state at the ancillary
  // pressure (X 0 liquid, 1 vapour); kg/m^3.
  Extended RefineSatDensity(Extended T, Extended RhoGuess, Extended X);
  // Computes the reference offsets of the fluid's record (constructor's last step).
  void SetReferenceState();
  // The saturated volume at T (X 0 liquid, 1 vapour), m^3/kg: the
  // equation's phase equilibrium where it has one, else the ancillary
  // density; 0 when there is no positive finite density.
  Extended SatVolume(Extended T, Extended X);
  // Pressure (kPa) on the equation of state at (T, rho).
  Extended PressureTRho(Extended T, Extended Rho);
  // The saturation line of the equation itself at T up to Tc: the pressure
  // (kPa) and the liquid and vapour densities (kg/m^3) at which both phases
  // have one pressure and one Gibbs energy, found from the ancillary values
  // (remembered per temperature). False when the equation has no two
  // phases at T (above its own critical point, which may lie a little below
  // Tc) or the steps did not settle.
  bool PhaseEquilibrium(Extended T, Extended& P, Extended& RhoL, Extended& RhoV);
  // The saturation pressure (kPa) at T that every state uses: the
  // equation's phase equilibrium for a pure fluid, the ancillary bubble or
  // dew line (X 0 or 1, between them by X) for the pseudo-pure fluid.
  Extended SatPressure(Extended T, Extended X);
  // The saturation temperature (K) of a pressure below Pc on that line:
  // the type's ancillary inverse (T_satAnc), then steps on the equation's
  // saturation pressure. ErrorCode 210 when it does not settle.
  Extended SatTemperature(Extended P, Extended X);
  // The ends of the equation's own saturation line near Tc (the data's
  // EquilibriumTop, DistinctPhasesTop and LineTopPressure of this type's
  // evaluation) searched afresh, each from forgotten memos, as the stored
  // ones of "line-ends.txt" were found.
  void SearchLineEnds();

  // The working state of the call being solved (internal units, per kg).
  struct TWork {
    Extended T = 0, P = 0, v = 0, u = 0, h = 0, s = 0, x = 0;
  } W;

  // Remembered results of pure functions of the object's own data, so that a
  // flash does not compute them twice (they change no result, and none
  // depends on an earlier call): the last residual evaluation with all six
  // outputs, and the saturated densities found since the solve began.
  struct TResidualMemo {
    Extended Tau = -1, Delta = -1;
    Extended Out[6] = {0, 0, 0, 0, 0, 0};
    bool WithTau = false;  // the tau derivatives summed too
  } ResidualMemo;
  struct TSatMemo {
    Extended T = -1, Rho = 0;
  } SatMemo[2][4];
  int SatMemoNext[2] = {0, 0};
  struct TEquilibriumMemo {
    Extended T = -1, P = 0, RhoL = 0, RhoV = 0;
    bool Found = false;
    bool Noisy = false;  // a pair settled only at the rounding of the terms
  } EquilibriumMemo[64];
  // Whether the last pair solved (PairNoisy) or given by PhaseEquilibrium
  // (LastPairNoisy) settled only at the rounding of the terms, where it
  // jumps with the last digits of T (microkelvins below the line's end).
  bool PairNoisy = false, LastPairNoisy = false;
  int EquilibriumMemoNext = 0;
  void ForgetMemos();

 protected:
  // Error 149 (data not readable) when the data are missing; true then.
  bool NoData();
  // The one-pass evaluators over the data (types with their own terms
  // override the slots 35..39 instead).
  void EvalPhi0Flags(unsigned Flags, Extended Out[6], Extended Tau, Extended Delta);
  void EvalPhiRFlags(unsigned Flags, Extended Out[6], Extended Tau, Extended Delta);
  Extended SpecificR() const { return GasConstant / Mw; }
  bool MolarBasis() const;
  // X when it is a finite number; otherwise error 142 for Name (no value
  // that is not a number ever leaves a slot) and -999.
  Extended Finite(Extended X, const char* Name);
  // Error 214 for a two-phase state (0.001 < x < 0.999); true then.
  bool TwoPhaseError(Extended X, const char* Name, int32_t Help);
  // The volume, in the user's units, at which the transport correlations are
  // evaluated: the solved state's, or for a state within 0.001 of either end
  // of the two-phase range (accepted as saturated) that phase's own.
  Extended TransportVolume();
  // Error 137 of a correlation's temperature range, 3 digits, "%%1 < T [K] < %%2".
  void TemperatureRangeError(Extended T, Extended Low, Extended High);
  // The generic correlations (Part of the transport block).
  Extended GenericViscosity(Extended* Args, bool HardSphere);
  Extended GenericConductivity(Extended* Args, bool HardSphere);

  // ---- Flash routines (inputs in internal units, offsets applied) ----
  void StateFromTRho(Extended Tau, Extended Delta);
  // The same at a temperature T known exactly (Tau = Tc/T).
  void StateAt(Extended T, Extended Tau, Extended Delta);
  // The single phase at (T, Delta), wherever the saturated volumes lie.
  void SinglePhaseAt(Extended T, Extended Tau, Extended Delta);
  // Whether the pressure of a state is the data's terms (a type without
  // terms of its own, whatever its slot 37 gives): the density solves may
  // then use the data's second derivative.
  bool DeltaFromData() const { return DataOK && !OwnTerms; }
  // Whether the state's h, u, s and P are the data's terms (a type's own
  // term slots giving the data's values to rounding count): the Newton
  // steps on the data's derivatives then land on the object's own state.
  int StateFromDataTerms = -1;
  bool StateIsTheDatas();
  // Whether p(rho) falls anywhere on an isotherm above Tc (some equations of
  // the modified Benedict-Webb-Rubin form do at ten times Pc and more), and
  // then the lowest density of pressure P at T below Found (0: none lower).
  // The scan's result is kept with the data (one scan per fluid type).
  bool SupercriticalLoops();
  Extended LoopBottom() const;  // kPa: the lowest pressure at the bottom of a loop
  Extended LowestDensityRoot(Extended T, Extended P, Extended Found);
  // The density (kg/m^3) of the liquid at (T, P), T below Tc: the root of
  // p(T, rho) = P on the rising branch denser than the critical density,
  // found from RhoStart to 1e-12 of itself (where a switched equation's
  // pressure jumps over P, the density of the jump); 0 when there is none.
  // Evaluations counts the densities tried. Spinodal is set (else 0) when
  // the liquid branch lies above P: the density of its lowest pressure.
  Extended LiquidRoot(Extended T, Extended P, Extended RhoStart, int& Evaluations, Extended& Spinodal);
  void PropsFromTRho(Extended Tau, Extended Delta, Extended& U, Extended& H, Extended& S);
  // phir and its first two delta derivatives at (Tau, Delta), from the
  // terms the states are evaluated with.
  void ResidualByDelta(Extended Tau, Extended Delta, Extended& F, Extended& Fd, Extended& Fdd);
  // Its delta derivatives alone (an isotherm's slope and its change), the same values.
  void ResidualSlopeByDelta(Extended Tau, Extended Delta, Extended& Fd, Extended& Fdd);
  // The isotherm's slope dp/drho in units of R T at (Tau, Rho): 1 + 2 delta
  // phir_d + delta^2 phir_dd (negative inside a loop of the isotherm).
  Extended IsothermSlope(Extended Tau, Extended Rho);
  bool SolvePhaseEquilibrium(Extended T, Extended RhoL0, Extended RhoV0, Extended& P, Extended& RhoL,
                             Extended& RhoV);
  // The line's pair at Tc itself: the limit of the line below it.
  bool CriticalTemperatureEquilibrium(Extended& P, Extended& RhoL, Extended& RhoV);
  // OneState: the flattest state of the isotherm whatever loop its samples show.
  bool EquilibriumFromIsotherm(Extended T, Extended& P, Extended& RhoL, Extended& RhoV, bool OneState = false);
  // The spinodals of the loop the samples Rho (N + 1 of them, A their
  // first maximum of the pressure and B their last minimum) show: false
  // where the isotherm does not fall between them.
  bool LoopEnds(Extended T, const Extended* Rho, int N, int A, int B, Extended& RhoA, Extended& RhoB);
  // Where the isotherm's two rising branches have no state of one pressure
  // and one Gibbs energy (an equation whose Gibbs energy steps at a fixed
  // density): the pair of equal areas on the isotherm (the Maxwell
  // construction on the pressure alone). Rho and Pr are the isotherm's N + 1
  // samples, RhoA and RhoB the loop's spinodals.
  bool EqualAreaPair(Extended T, const Extended* Rho, const Extended* Pr, int N, Extended RhoA, Extended RhoB,
                     Extended& P, Extended& RhoL, Extended& RhoV);
  // PhaseEquilibrium's search itself, remembering nothing.
  bool EquilibriumSearch(Extended T, Extended& P, Extended& RhoL, Extended& RhoV);
  // The search from the ancillary densities alone (near Tc stepping toward
  // T from a temperature where they serve, or from the isotherm).
  bool ColdEquilibrium(Extended T, Extended& P, Extended& RhoL, Extended& RhoV);
  // Near Tc, the search from the nearest temperature in the memo (false when none serves).
  bool EquilibriumNearSolved(Extended T, Extended& P, Extended& RhoL, Extended& RhoV);
  // The flattest state of T's isotherm between densities A and B by halving (false without a turn between).
  bool FlattestBetween(Extended T, Extended A, Extended B, Extended& Rho);
  // The search from the fluid type's saturation table (THelmholtzData),
  // the start between the two points around T; Half 0 builds the part
  // below 0.9 Tc, 1 the part above it.
  bool EquilibriumFromTable(Extended T, Extended& P, Extended& RhoL, Extended& RhoV);
  void BuildSaturationTable(int Half);
  // The table below 0.9 Tc continued down only as far as T needs (to the lowest temperature at T <= TMin).
  void ExtendSaturationBelow(Extended T);
  // Between table points on two liquid branches: the points of both pairs where the stable pair changes.
  void SplitAtStablePair(std::vector<THelmholtzData::TSaturationNode>& Nodes, THelmholtzData::TSaturationNode& B);
  // The highest pressure of a wet state (kPa): Pc, or the equation's
  // saturation pressure at the top of its line where that lies above Pc
  // (the pseudo-pure fluid: its bubble or dew pressure at Tc).
  Extended DomeTopPressure();
  // The temperature from which the equation has no two phases (Tc where
  // its saturation line reaches Tc).
  Extended EquilibriumLineTop();
  // The temperature of the wet states of pressure P and quality X: the
  // saturation temperature of P, or Tc for a pressure from the line's
  // pressure at Tc up to Pc (msgAboveCriticalTwoPhase pending for a
  // pressure below that the search does not find). StandIn: whether Tc
  // stands in for a saturation temperature that P has not.
  Extended WetTemperature(Extended P, Extended X, bool* StandIn = nullptr);
  int FlashTP(Extended T, Extended P);  // the step count; error pending on failure
  struct TSat {
    Extended v = 0, u = 0, h = 0, s = 0, P = 0;
  };
  void SatStates(Extended T, TSat& L, TSat& V);
  // The wet state at T of quality X between the saturated states L and V
  // at T, into the working state; WetValue gives its h, u, s or v (Kind 3
  // to 6) alone, WetQuality the quality at which that value is Y.
  void WetState(Extended T, const TSat& L, const TSat& V, Extended X);
  bool GlideTP(Extended T, Extended P);
  Extended WetValue(int32_t Kind, Extended T, const TSat& L, const TSat& V, Extended X);
  Extended WetQuality(int32_t Kind, Extended T, const TSat& L, const TSat& V, Extended Y);
  void FlashTX(Extended T, Extended X);
  void FlashPX(Extended P, Extended X);
  void FlashTV(Extended T, Extended V);
  void FlashTY(int32_t Kind, Extended T, Extended Y);   // (T,h), (T,u), (T,s)
  void FlashPY(int32_t Kind, Extended P, Extended Y);   // (P,h), (P,u), (P,s)
  // The single-phase state of (P, Y) just beside the saturation line at Ts
  // (Dir 1 the vapour's side, -1 the liquid's), Y lying Beyond past the
  // saturated phase's value; false when the value is the saturated
  // phase's or no state is bracketed (the error then cleared, unless a
  // cancel).
  bool BesideSaturationLine(int32_t Kind, Extended P, Extended Y, Extended Ts, Extended Beyond, Extended Dir,
                            Extended LowT);
  void FlashPV(Extended P, Extended V);
  void FlashYV(int32_t Kind, Extended Y, Extended V);   // (h,v), (u,v)
  // The state of Y (h, u or s by K) of volume V among the wet states past
  // the end of the equation's own line, set in W with its quality; false
  // where none.
  bool WetStretchOnIsochore(int32_t K, Extended Y, Extended V);
  // The temperature within the range at which the state of density Delta
  // has the value Y of kind K (h, u or s): the working state, true.
  bool IsochoreRoot(int32_t Kind, Extended Y, Extended Delta);
  void FlashYS(int32_t Kind, Extended Y, Extended S);   // (h,s), (u,s)
  void FlashYSSearch(int32_t Kind, Extended Y, Extended S);  // its searches
  // The size of a value of the kind (P, h, u or s) at T, against which its
  // residual counts as rounding.
  Extended ValueScale(int32_t Kind, Extended Value, Extended T) const;
  // Newton steps on (T, delta) toward the values A of kind KindA and B of
  // kind KindB (P, h, u or s), with the derivatives of the data's terms:
  // true when the steps settled (or both residuals are at the rounding), T
  // within the fluid's range and the isotherm rising at every step (T and
  // Delta hold the state then).
  bool JointNewton(int32_t KindA, Extended A, int32_t KindB, Extended B, Extended& T, Extended& Delta, bool Wide);
  // The same for (h or u, s) on the object's own terms, whatever they are,
  // with difference quotients for the derivatives.
  // AtEnd: a step past an end of the range stops there (from a start next
  // to the state).
  bool OwnJointNewton(int32_t Kind, Extended Y, Extended S, Extended& T, Extended& Delta, bool AtEnd = false);
  // The value of kind K (P, h, u or s) at (T, delta) of a single phase, and
  // its derivatives by T and by delta, from the outputs o and r of the
  // ideal and residual terms there (all six of each).
  Extended StateRow(int32_t K, Extended T, Extended Tau, Extended Delta, const Extended o[6], const Extended r[6],
                    Extended& dT, Extended& dD) const;
  // (h, s) or (u, s) of a single phase by those steps from an ideal-gas or
  // a saturated-liquid start; the working state when it gives back both
  // inputs, false otherwise (a wet state among them).
  // A point of the equation that gives both inputs but lies inside the
  // ancillary dome (where the state at its volume is the wet one) is left
  // in InsideT and InsideDelta (0 when there is none).
  bool DirectYS(int32_t Kind, Extended Y, Extended S, Extended& InsideT, Extended& InsideDelta);
  // (h, s) or (u, s) of a wet state: the temperature at which the wet state
  // of entropy S has Y (it rises with the temperature at a given entropy),
  // bracketed between the lowest temperature and just below Tc; the working
  // state when there is one with a quality from 0 to 1.
  bool WetYS(int32_t Kind, Extended Y, Extended S);
  // (h, s) or (u, s) between the end of the equation's saturation line and
  // Tc, where the (T, x) flash gives one state for every quality: a curve
  // in (Y, s), found by its Y and kept where its s is S; the working state
  // on success.
  bool PastLineEndYS(int32_t Kind, Extended Y, Extended S);
  // (h, s) or (u, s) of a single phase by Newton steps on (tau, delta) from a
  // saturated liquid; the working state on success.
  bool SinglePhaseYS(int32_t Kind, Extended Y, Extended S);
  // (h, s) or (u, s) by the temperature along the isentrope S, wet or not;
  // where the search closes on a step between a wet and a single phase
  // below Tc, that single phase's (T, delta) is left in JumpT, JumpDelta.
  bool IsentropeYS(int32_t Kind, Extended Y, Extended S, Extended* JumpT = nullptr, Extended* JumpDelta = nullptr);
  void FlashSV(Extended S, Extended V);
  // The equation's single phase at (T, Delta) below Tc, inside the dome of
  // the ancillary saturation line, where the (T, P) flash of its own
  // pressure answers it: the working state (with that flash's phase mark
  // and warning), true. Near Tc, where the ancillaries part from the
  // equation, that flash answers the equation's only root there, and a pair
  // of the state's own values names it although the wet state at (T, v)
  // has other ones. False, the working state and error as before, otherwise.
  bool DomeRootAt(Extended T, Extended Delta);
  // The temperature below Tc at which the equation's single phase of
  // density Delta has the value Y of kind K (P or s, each rising with T along
  // the isochore), as a state DomeRootAt gives; false when there is none.
  // An answer of (h, v), (u, v) or (s, v) found above Tc whose own (T, P)
  // state is another volume gives way to the root below Tc, where there is
  // one (W in and out).
  void PreferRootBelowTc(int32_t K, Extended Y, Extended V, Extended Delta);
  // The root of K (h, u, s or P) = Y along the isochore Delta just below
  // Tc, the bracket grown from Tc down; W is its state.
  bool BelowTcOnIsochore(int32_t K, Extended Y, Extended Delta);
  bool DomeRootOnIsochore(int32_t K, Extended Y, Extended Delta);
  void FlashYX(int32_t Kind, Extended Y, Extended X);   // (h,x), (u,x), (s,x), (v,x)
  void QualityFromVolume();
  // The state a volume pair (or (h, s), (u, s)) found and QualityFromVolume
  // called saturated (x 0 or 1) kept so only when the saturated state of the
  // same volume (or entropy) gives the pair's other value back to its
  // rounding; otherwise the state found, marked by its volume alone.
  void SettleSaturatedMark(int32_t KindA, Extended A, int32_t KindB, Extended B);
  // The equation has no state at (T, P) at all (kelvin, kPa): a pressure
  // above the top of the isotherm (msgEquationHasNoState).
  void NoStateAt(Extended T, Extended P);
  // The same naming the call's two inputs as the user gave them.
  void NoStableState(int32_t KindA, Extended ValueA, int32_t KindB, Extended ValueB);
  // Error 217 naming the call's two inputs as the user gave them.
  void NoConvergence();
  void NoConvergence(int32_t KindA, Extended ValueA, int32_t KindB, Extended ValueB);
  // The work of one solve is bounded: each trial state of a flash (a state
  // at (T, rho), a density solve at (T, P), a step of the last-resort
  // search) spends one trial; with none left the solve fails with error 217
  // instead of searching for minutes, and every further trial fails at
  // once. The user's break is polled as trials are spent. -1 outside
  // SolveState: no bound (the reference states, the plot lines).
  static constexpr int32_t MaxTrials = 6000;
  int32_t TrialsLeft = -1;
  bool TrialsSpent = false;
  // False (an error set) when the solve may not try another state.
  bool Spend();
  // The two inputs of the call being solved, as given (user units).
  int32_t CallKind[2] = {0, 0};
  Extended CallValue[2] = {0, 0};

  // The state slots: solve and read entry Need of LastFluidState.
  Extended StateSlot(Extended* Args, int32_t Need);
  // T_sat and P_sat: the argument of kind Given, and entry Need of the state.
  Extended SaturationSlot(Extended* Args, const char* Name, int32_t Given, const char* GivenName, int32_t Need);
  // Need of the derived slots: 4 (u), or 3 when a given kind is 4.
  int32_t DerivedNeed() const;
  // cp and cv (the user's unit of specific heat), the speed of sound (the
  // user's velocity unit) and the expansion coefficient (per degree of the
  // user's scale) of the state in LastFluidState, from the second
  // derivatives of the Helmholtz energy at the state's own temperature and
  // density (a saturated state: at the density of its saturated phase). A
  // speed of sound that is not real is NaN.
  struct TDerivedProps {
    Extended Cp = 0, Cv = 0, W = 0, Beta = 0;
  };
  bool DerivedProps(TDerivedProps& Out);
  // Solves the call's state for a derived slot and fills Out; false with an
  // error pending (a two-phase state: 214 naming Name, help Help), or in a
  // probe.
  bool SolveDerived(Extended* Args, const char* Name, int32_t Help, TDerivedProps& Out);
};

// A fluid type that is only its data file (no routines of its own).
class TDataHelmholtzFluid final : public THelmholtzFluid {
 public:
  TDataHelmholtzFluid(int32_t FluidIndexArg, const std::string& DataFile)
      : THelmholtzFluid(FluidIndexArg, DataFile) {
    SetReferenceState();
  }
};

// Index entries of LastFluidState (1..7 T, P, h, u, s, v, x in user units;
// 10 the fluid index, 11 the reference option).
constexpr int FluidStateSize = 12;

}  // namespace kov
