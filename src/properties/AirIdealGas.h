// Air as an ideal gas, and the ideal-gas layer every ideal-gas substance is
// built on (the built-in species and the user ideal gases of IdealGas.h, and
// moist air).
//
// An ideal gas is described by two functions of temperature alone: the
// enthalpy IdealEnthalpy(T) and the standard-state entropy IdealEntropy(T) at
// the reference pressure P0. Every state property follows from them and the
// gas constant: s(T, P) = IdealEntropy(T) - RGas ln(P/P0), P v = RGas T, and
// the inversions (T from h, u, (s, P), (s, v)) are bracketed secant searches
// on them. A derived type supplies its own pair (and its constants); the state
// operations, the specific heats, the transport properties, the constant
// properties and the property-diagram lines are shared.
//
// Internal units: K, kPa, kJ, m^3, per kg on the mass basis and per kmol on
// the molar basis. An object serves the basis that was in force when it was
// made: SetReferenceState turns the per-kmol constants into per-kg ones once.
// The slots convert their arguments and results between the user's units and
// the internal ones while Settings.PropertyUnitConversion is 1.
#pragma once

#include <cstdint>
#include <string>

#include "properties/Fluid.h"

namespace kov {

// One species' record of transport correlations and critical data (and, for
// a user ideal gas, its heat-capacity data). The values are indexed as the
// constants of namespace igc name them; a new record is all zero.
struct TIdealGasCoeffRec {
  Extended C[57] = {};
  std::string Name;  // the species' formula ("Air", "CH4"); empty for a user gas
};

// Positions in TIdealGasCoeffRec::C.
namespace igc {
constexpr int MolarMass = 0;   // kg/kmol (user gas)
constexpr int CpForm = 1;      // user gas: >= 0 the temperature scale Ts (K), < 0 the Aly-Lee form
constexpr int CpTUpper = 2;    // user gas: upper end of the cp correlation, K
constexpr int CpTLower = 3;    // user gas: lower end, K
constexpr int CpCoeff = 4;     // 4..13: a0..a9 (user gas)
constexpr int CpExponent = 14; // 14..23: b0..b9 (user gas)
constexpr int RefT0 = 24;      // 24..27: T0, P0, HRef, SRef (user gas)
constexpr int RefP0 = 25;
constexpr int RefHRef = 26;
constexpr int RefSRef = 27;
constexpr int ViscForm = 30;   // viscosity form code (0..5)
constexpr int Visc = 31;       // 31..36: c0..c5
constexpr int ViscTLow = 38;
constexpr int ViscTHigh = 39;
constexpr int CondForm = 40;   // conductivity form code (0, 1, 3)
constexpr int Cond = 41;       // 41..47: k0..k6
constexpr int CondTLow = 48;
constexpr int CondTHigh = 49;
constexpr int TCrit = 52;      // K; < 0.001 not available
constexpr int PCrit = 53;      // kPa; < 0.001 not available
constexpr int VCrit = 54;      // m^3/kg; < 1E-9 not available
constexpr int Acentric = 55;   // < 0 not available
constexpr int TTriple = 56;    // K; < 0.001 not available
constexpr int Count = 57;
}  // namespace igc

// Keys of the built-in records in Program.IdealGasCoeffs.
constexpr int32_t AirSpeciesId = 201;
constexpr int32_t FirstSpeciesId = 202;
constexpr int32_t LastSpeciesId = 222;

// The record of built-in species Id (201..222), built on first use and shared
// by every object of the species until the program ends. nullptr when the
// species data cannot be read (ErrorCode then says why).
TIdealGasCoeffRec* IdealGasCoeffsGet(int32_t Species);

class TAirIdealGas : public TFluid {
 public:
  // Dry air (fluid "Air"): its constants, its record, then SetReferenceState.
  TAirIdealGas();
  ~TAirIdealGas() override;

  // ---- Fields (internal units; see SetReferenceState for the basis) ----
  int32_t SpeciesId = AirSpeciesId;  // key of Coeffs in IdealGasCoeffs (a user gas: its fluid index)
  Extended T0 = 0;            // reference temperature, K
  Extended P0 = 0;            // reference (standard-state) pressure, kPa
  Extended HRef = 0;          // h at T0: kJ/kmol as set, per kg after SetReferenceState on the mass basis
  Extended SRef = 0;          // s at T0, P0: kJ/kmol-K as set (per kg on the mass basis)
  Extended CpApprox = 0;      // rough constant cp, for the first estimate of the inversions
  Extended RGas = 0;          // universal gas constant; the specific one on the mass basis
  Extended MW = 0;            // molar mass, kg/kmol
  Extended DipoleMoment = 0;  // debye; negative: not available
  Extended EpsOverK = 0;      // Lennard-Jones eps/k, K; negative: not available
  Extended SigmaLJ = 0;       // Lennard-Jones sigma, Angstrom; negative: not available
  Extended HOffset = 0;       // added by IdealEnthalpy (set by SetReferenceState)
  Extended SOffset = 0;       // added by IdealEntropy (set by SetReferenceState)
  Extended TMin = 0;          // temperature range of the property-diagram lines, K
  Extended TMax = 0;
  TIdealGasCoeffRec* Coeffs = nullptr;  // not owned (a user gas owns its copy itself)

  // ---- Slots ----
  // SpecHeat is air's own cp (closed form below 2002 K); the derived gases
  // compute theirs from their own data.
  KOV_OVERRIDE_SUBSTANCE_SLOTS

  // ---- Operations of the ideal-gas layer ----
  // Called once by every constructor after the constants are set (exactly
  // once per object: a derived type that sets constants of its own builds on
  // the TNoConstants constructor): on the
  // mass basis divides RGas, CpApprox, HRef and SRef by MW; then sets HOffset
  // and SOffset so that h(T0) = HRef and s(T0, P0) = SRef. Leaves ProbeOnly
  // at 0 and PropertyUnitConversion as it found it.
  virtual void SetReferenceState();
  // h(T) and the standard-state entropy s0(T) at P0, T in K, in internal
  // units of the object's basis, each including its offset. They never set an
  // error; a temperature outside the correlation's range adds a warning.
  virtual Extended IdealEnthalpy(Extended T);
  virtual Extended IdealEntropy(Extended T);
  // Tells the ideal-gas layer from other substances: 1.
  Extended IdealGasLayer() const { return 1; }

 protected:
  // For derived types: the base part only; the derived constructor sets the
  // constants and calls SetReferenceState itself.
  struct TNoConstants {};
  explicit TAirIdealGas(TNoConstants);

  // Sets ErrorCode (unless an error is pending) with parameter 1 when given.
  void Fail(int Message, const char* Param = nullptr);
  // The temperature-only check of the derived properties: error 136 with
  // What and help topic Help unless the call has exactly one argument of kind T.
  bool TemperatureOnly(const char* What, int32_t Help);
  // The gas constant per kg (whatever the basis).
  Extended SpecificR() const;
  // The basis the object was made for (its constants are per kg or per kmol
  // accordingly), whatever the unit system says later.
  bool MolarBasis() const;
  uint8_t ObjectBasis = 0;
  // The central-difference cp of the family, internal units of the basis.
  Extended CpByDifference(Extended T, Extended Step);
  // The frame of the SpecHeat slots: the call's temperature (K), false when
  // the slot returns its fallback; then cp (internal units) as the slot
  // returns it (Fallback after an error, -999 when cp is not a number).
  bool SpecHeatT(Extended* Args, Extended& T);
  Extended SpecHeatResult(Extended cp, Extended Fallback);
  // Adds the range warning Name + message 146 + RangeText unless probing or
  // an error is pending.
  void RangeWarning(const std::string& Name, const std::string& RangeText);

  // ---- Inversions, internal units ----
  Extended TFromH(Extended h);
  Extended TFromU(Extended u);
  Extended TFromSP(Extended s, Extended P);
  Extended TFromSV(Extended s, Extended v);
  Extended EntropyTP(Extended T, Extended P);

 private:
  // The state a call's arguments name, in internal units.
  struct TArgs;
  void ReadArgs(const Extended* Args, TArgs& A);
  // The quantities of a two-argument state, as a state slot sorts them.
  struct TPresent;
  // The messages of a lone pressure, entropy and volume (in this order) for
  // one slot; Named: the quantity's name is the message's parameter.
  struct TFromOneMessages {
    int32_t Message[3];
    bool Named;
  };
  bool EnergySlotT(const TArgs& a, int32_t Own, const TFromOneMessages& FromOne, Extended& T);
  bool ReadStatePair(const TArgs& a, int32_t Own, TPresent& p);
  bool TwoArguments(const TArgs& a);
  Extended StateResult(Extended X, int32_t Code, Extended Fallback);
  // The frame of Viscosity and Conductivity (What: the property's name).
  bool TransportT(Extended* Args, const char* What, int32_t Help, Extended& T, Extended& Fallback);
  Extended TransportResult(Extended X, bool Known, Extended T, int TLow, int THigh, const char* What, int32_t Code);
  Extended SecantSolve(int Kind, Extended Target, Extended Other, Extended T1);
};

}  // namespace kov
