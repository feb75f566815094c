/*
 * Adds to the generic Helmholtz layer the saturation and transport equations that its data format
 * cannot express. Each concrete constructor passes its data file to the base and then sets the
 * reference state. Saturated densities start from an ancillary value in kg/m^3, which may then be
 * refined against the equation of state. Dodecane's transport slots obtain T and density from
 * TransportState, convert the density to molar units, evaluate a correlation and hand the SI value
 * to TransportResult. RegisterAlkaneFluids makes the types available by fluid number.
 */
#include "properties/AlkaneFluids.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedMath.h"
#include "core/MessageNumbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/FluidFactory.h"
#include "properties/TolueneR227eaFluids.h"

namespace kov {

namespace {

// Table Name of the fluid's data, entry k (0-based); 0 when it is short.
Extended A(const THelmholtzFluid& F, const char* Name, size_t k) {
  const std::vector<Extended>& a = F.Data->Array(Name);
  return k < a.size() ? a[k] : Extended(0);
}

// A transport state that failed: the two-phase error takes the help topic of
// the property; -999.
Extended TwoPhaseHelp(int32_t Help) {
  // TransportState can also return false with no error pending, during the compiler's probe; the
  // help topic is then left alone.
  if (Run.ErrorCode == msgTwoPhaseProperty) Run.PendingHelpContext = Help;
  return -999;
}

}  // namespace

// ---- The scaled ancillary forms ---------------------------------------------

TScaledAncillaryFluid::TScaledAncillaryFluid(int32_t FluidIndexArg, const std::string& DataFile)
    : THelmholtzFluid(FluidIndexArg, DataFile) {}

Extended TScaledAncillaryFluid::RhoLiqAncillary(Extended T) {
  Extended rho = EvalAncillary(Data->RhoL, T, Tc, 1 / vc);
  // The term is scaled by 1/vc like the rest of the form. With c = 1 at T = 0.9 Tc it adds ln 0.9
  // = -0.105 reducing densities; at Tc it vanishes.
  const Extended c = Data->Constant("RHOLLN", 0);
  if (c != 0 && T > 0) rho += c * std::log(T / Tc) / vc;
  return rho;
}

// The logarithm is summed before the exponential: the terms and the
// logarithmic term are each large (hundreds) and nearly cancel.
Extended TScaledAncillaryFluid::RhoVapAncillary(Extended T) {
  const TAncillary& a = Data->RhoV;
  // A Ref of zero in the data means the reducing density 1/vc.
  const Extended ref = a.Ref != 0 ? a.Ref : 1 / vc;
  Extended ln = Data->Constant("RHOVLN", 0) * std::log(T / Tc);
  for (size_t i = 0; i < a.A.size() && i < a.T.size(); ++i) ln += a.A[i] * PowerOf(1 - T / Tc, a.T[i]);
  return ref * std::exp(ln);
}

Extended TScaledAncillaryFluid::rho_satLiq(Extended T) {
  if (NoData()) return -999;
  const Extended rho = RhoLiqAncillary(T);
  // The last argument of RefineSatDensity selects the phase: 0 liquid here, 1 vapour in
  // rho_satVap.
  return Data->RhoL.Refine ? RefineSatDensity(T, rho, 0) : rho;
}

Extended TScaledAncillaryFluid::rho_satVap(Extended T) {
  if (NoData()) return -999;
  const Extended rho = RhoVapAncillary(T);
  return Data->RhoV.Refine ? RefineSatDensity(T, rho, 1) : rho;
}

// ---- Pentane, heptane, octane ------------------------------------------------

TPentaneFluid::TPentaneFluid(int32_t FluidIndexArg) : TScaledAncillaryFluid(FluidIndexArg, "n-Pentane.txt") {
  // The shared base constructor leaves this call to the concrete class: virtual calls made during
  // base construction would not reach the derived overrides.
  SetReferenceState();
}

THeptaneFluid::THeptaneFluid(int32_t FluidIndexArg) : TScaledAncillaryFluid(FluidIndexArg, "n-Heptane.txt") {
  SetReferenceState();
}

TOctaneFluid::TOctaneFluid(int32_t FluidIndexArg) : TScaledAncillaryFluid(FluidIndexArg, "n-Octane.txt") {
  SetReferenceState();
}

// ---- Dodecane ----------------------------------------------------------------

TDodecaneFluid::TDodecaneFluid(int32_t FluidIndexArg) : TScaledAncillaryFluid(FluidIndexArg, "n-Dodecane.txt") {
  SetReferenceState();
}

Extended TDodecaneFluid::P_satAnc(Extended T, Extended X) {
  if (NoData()) return -999;
  const Extended t = std::min(T, Tc);
  // PSAT0 acts as a constant term inside the sum that Tc/T multiplies in the exponent. Without it
  // in the file the factor is 1.
  return THelmholtzFluid::P_satAnc(t, X) * std::exp(Data->Constant("PSAT0", 0) * Tc / t);
}

Extended TDodecaneFluid::rho_satLiq(Extended T) {
  if (NoData()) return -999;
  const Extended rho = RhoLiqAncillary(T);
  const Extended refined = RefineSatDensity(T, rho, 0);
  // Any nonzero ErrorCode selects the ancillary value, and the code is not cleared here.
  return Run.ErrorCode != 0 ? rho : refined;
}

Extended TDodecaneFluid::ViscosityAt(Extended T, Extended RhoMolar) const {
  // dilute gas (uPa s) and its initial density dependence
  const Extended tStar = T / 522.592L;
  const Extended lnT = std::log(tStar);
  // At T = 522.592 K the logarithm is zero and omega is exp(0.382987), about 1.467.
  const Extended omega = std::exp(0.382987L - 0.56105L * lnT + 0.0313962L * lnT * lnT);
  const Extended sigma = 0.735639L;
  const Extended eta0 = 0.021357L * std::sqrt(Mw * T) / (sigma * sigma * omega);
  Extended bStar = 0;
  for (size_t i = 0; i < 9; ++i) bStar += A(*this, "VISCB", i) * PowerOf(tStar, A(*this, "VISCT", i));
  const Extended eta1 = eta0 * (1 + 0.6022137L * sigma * sigma * sigma * bStar * RhoMolar);
  // residual part (mPa s) in the reduced density; the pole at delta0 lies far
  // above the densities of the fluid (delta0 >= 2.3 against the liquid's 1.9
  // at the triple point)
  const Extended tr = T / Tc, delta = RhoMolar * vc * Mw;
  const Extended delta0 = A(*this, "VISCE", 5) + A(*this, "VISCE", 6) * std::sqrt(tr);
  Extended excess = A(*this, "VISCE", 0) * delta * delta / tr + A(*this, "VISCE", 1) * delta * delta / (tr * tr) +
                    A(*this, "VISCE", 2) * delta * delta * delta / tr +
                    A(*this, "VISCE", 3) * delta * delta * delta / (tr * tr);
  // The subtracted 1/delta0 makes the bracket vanish at zero density. With delta0 = 2.3 and delta
  // = 1.9 the factor is 1.9 (1/0.4 - 1/2.3), about 3.92. At or beyond the pole the term is
  // dropped, which avoids a zero divisor and a change of sign.
  if (delta0 - delta > 0) excess += A(*this, "VISCE", 4) * delta * (1 / (delta0 - delta) - 1 / delta0);
  // The factor 1000 brings the residual part from mPa s to uPa s before the sum is converted to Pa
  // s.
  return (eta1 + 1000 * excess) * 1e-6L;
}

Extended TDodecaneFluid::ConductivityAt(Extended T, Extended RhoMolar) const {
  const Extended tr = T / Tc;
  // mol/dm^3 equals kmol/m^3, so Mw gives kg/m^3 and vc makes it dimensionless.
  const Extended rr = RhoMolar * vc * Mw;  // rho/rho_c
  Extended lambda = A(*this, "COND", 0) + tr * (A(*this, "COND", 1) + tr * (A(*this, "COND", 2) + tr * A(*this, "COND", 3)));
  Extended p = 1;
  // p runs through rr, rr^2, rr^3. Entries 4 to 6 are the constant parts of their coefficients and
  // 7 to 9 the parts linear in tr; i = 1 adds (COND[5] + COND[8] tr) rr^2.
  for (size_t i = 0; i < 3; ++i) {
    p *= rr;
    lambda += (A(*this, "COND", 4 + i) + A(*this, "COND", 7 + i) * tr) * p;
  }
  return lambda;
}

Extended TDodecaneFluid::Viscosity(Extended* Args) {
  if (NoData()) return -999;
  Extended T, rho, P;
  if (!TransportState("Viscosity", Args, T, rho, P)) return TwoPhaseHelp(144);
  // Only on the mass basis is the density in kg/m^3; on the molar basis dividing again would be
  // wrong by a factor Mw.
  if (Settings.UnitSystem.Basis == 0) rho /= Mw;  // kmol/m^3 = mol/dm^3
  return TransportResult(slotViscosity, ViscosityAt(T, rho));
}

Extended TDodecaneFluid::Conductivity(Extended* Args) {
  if (NoData()) return -999;
  // Returning here keeps an earlier two-phase error from being given this property's help topic.
  if (Run.ErrorCode > 0) return -999;
  Extended T, rho, P;
  if (!TransportState("Conductivity", Args, T, rho, P)) return TwoPhaseHelp(130);
  if (Settings.UnitSystem.Basis == 0) rho /= Mw;
  return TransportResult(slotConductivity, ConductivityAt(T, rho));
}

// ---- Isopentane ----------------------------------------------------------------

TIsopentaneFluid::TIsopentaneFluid(int32_t FluidIndexArg) : TScaledAncillaryFluid(FluidIndexArg, "Isopentane.txt") {
  SetReferenceState();
}

Extended TIsopentaneFluid::Conductivity(Extended* Args) {
  if (NoData()) return -999;
  return LiquidVapourConductivity(*this, Args);
}

// ---- Sulfur hexafluoride, cyclohexane ------------------------------------------

TSulfurHexafluorideFluid::TSulfurHexafluorideFluid(int32_t FluidIndexArg)
    : TScaledAncillaryFluid(FluidIndexArg, "SulfurHexafluoride.txt") {
  SetReferenceState();
}

TCyclohexaneFluid::TCyclohexaneFluid(int32_t FluidIndexArg)
    : TScaledAncillaryFluid(FluidIndexArg, "Cyclohexane.txt") {
  SetReferenceState();
}

Extended TCyclohexaneFluid::P_satAnc(Extended T, Extended X) {
  // The cap lies just below Tc so that 1 - T/Tc stays at least about 1E-6; from there upwards the
  // pressure is constant.
  return THelmholtzFluid::P_satAnc(std::min(T, 0.999999L * Tc), X);
}

// ---- Registration --------------------------------------------------------------

namespace {
template <class T>
std::unique_ptr<TFluid> Make(int32_t Index) {
  return std::make_unique<T>(Index);
}
}  // namespace

// Registers factories, not objects: a fluid's constructor runs only when its Make is called.
void RegisterAlkaneFluids() {
  RegisterFluidType(35, Make<TPentaneFluid>);
  RegisterFluidType(84, Make<THeptaneFluid>);
  RegisterFluidType(81, Make<TOctaneFluid>);
  RegisterFluidType(89, Make<TDodecaneFluid>);
  RegisterFluidType(78, Make<TCyclohexaneFluid>);
  RegisterFluidType(83, Make<TSulfurHexafluorideFluid>);
  RegisterFluidType(60, Make<TIsopentaneFluid>);
  RegisterTolueneR227eaFluids();
}

}  // namespace kov
