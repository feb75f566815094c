#include "properties/AirNitrogenArgonOxygenFluids.h"

#include <cmath>

#include "core/CheckedMath.h"
#include "core/MessageNumbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/FluidFactory.h"

namespace kov {

namespace {

// Table Name of the fluid's data, entry k (0-based); 0 when it is short.
Extended A(const THelmholtzFluid& F, const char* Name, size_t k) {
  const std::vector<Extended>& a = F.Data->Array(Name);
  return k < a.size() ? a[k] : Extended(0);
}

// sum a_k theta^t_k over the pairs (a, t) of table Name.
Extended PairSum(const THelmholtzFluid& F, const char* Name, Extended Theta) {
  const std::vector<Extended>& a = F.Data->Array(Name);
  Extended sum = 0;
  for (size_t k = 0; k + 1 < a.size(); k += 2) sum += a[k] * PowerOf(Theta, a[k + 1]);
  return sum;
}

Extended ToUser(int32_t Code, Extended X) {
  ConvertOutputFromSI(Code, X);
  return X;
}

// The transport state of a correlation: T in K, rho in mol/dm^3 whatever the
// basis. False: error pending or the compiler's probe.
bool MolarTransportState(THelmholtzFluid& F, const char* Name, Extended* Args, Extended& T, Extended& Rho) {
  Extended P;
  if (!F.TransportState(Name, Args, T, Rho, P)) return false;
  if (Settings.UnitSystem.Basis == 0) Rho /= F.Mw;  // kg/m^3 -> kmol/m^3
  return true;
}

}  // namespace

// ---- Air ------------------------------------------------------------------

TAirHAFluid::TAirHAFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Air_ha.txt") {
  SetReferenceState();
}

// The critical point of air lies beside its reducing point (the
// maxcondentherm): the data's TCRIT, PCRIT and RHOCRITMOLAR.
Extended TAirHAFluid::T_crit() {
  if (NoData()) return FailedOutput;
  Settings.PropertyUnitConversion = 1;
  return ToUser(qcTemperature, Data->Constant("TCRIT"));
}

Extended TAirHAFluid::P_crit() {
  if (NoData()) return FailedOutput;
  Settings.PropertyUnitConversion = 1;
  return ToUser(qcPressure, Data->Constant("PCRIT"));
}

Extended TAirHAFluid::v_crit() {
  if (NoData()) return FailedOutput;
  Settings.PropertyUnitConversion = 1;
  Extended v = ToUser(qcVolume, 1 / (Data->Constant("RHOCRITMOLAR") * Mw));
  if (MolarBasis()) v *= Mw;
  return v;
}

// A mixture has no triple point and no single saturation temperature or
// pressure (bubble and dew points differ).
Extended TAirHAFluid::T_triple() {
  if (NoData()) return FailedOutput;
  return Unsupported(msgPropertiesNotAvailable, "Triple point");
}

Extended TAirHAFluid::T_sat(Extended*) {
  if (NoData()) return FailedOutput;
  return Unsupported(msgNotApplicable, "T_sat");
}

Extended TAirHAFluid::P_sat(Extended*) {
  if (NoData()) return FailedOutput;
  return Unsupported(msgNotApplicable, "P_sat");
}

Extended TAirHAFluid::PhiR_delta(Extended Tau, Extended Delta) { return PhiR_deltaNumeric(Tau, Delta); }

// ln(p/p_j) = (T_j/T) sum N_i theta_j^k_i, theta_j = 1 - T/T_j; at and above
// T_j the reducing pressure.
Extended TAirHAFluid::P_bubble(Extended T) {
  if (NoData()) return FailedOutput;
  if (T >= Tc) return Pc;
  return Pc * std::exp(Tc / T * PairSum(*this, "PBUBBLE", 1 - T / Tc));
}

Extended TAirHAFluid::P_dew(Extended T) {
  if (NoData()) return FailedOutput;
  if (T >= Tc) return Pc;
  return Pc * std::exp(Tc / T * PairSum(*this, "PDEW", 1 - T / Tc));
}

Extended TAirHAFluid::P_satAnc(Extended T, Extended X) {
  if (NoData()) return FailedOutput;
  return (1 - X) * P_bubble(T) + X * P_dew(T);
}

// Liquid: rho_j (1 + sum a theta_j^t + b ln(T/T_j)); vapour:
// ln(rho''/rho_j) = sum a theta_j^t; rho_j above T_j.
Extended TAirHAFluid::AncillaryDensity(Extended T, bool Liquid) const {
  const Extended rhoJ = 1 / vc;
  if (T > Tc) return rhoJ;
  const Extended theta = 1 - T / Tc;
  if (Liquid) {
    const std::vector<Extended>& a = Data->Array("RHOL");
    const Extended lnTerm = a.empty() ? Extended(0) : a.back() * std::log(T / Tc);
    return rhoJ * (1 + PairSum(*this, "RHOL", theta) + lnTerm);
  }
  return rhoJ * std::exp(PairSum(*this, "RHOV", theta));
}

Extended TAirHAFluid::rho_satLiq(Extended T) {
  if (NoData()) return FailedOutput;
  if (T > Tc) return 1 / vc;
  return RefineSatDensity(T, AncillaryDensity(T, true), 0);
}

Extended TAirHAFluid::rho_satVap(Extended T) {
  if (NoData()) return FailedOutput;
  if (T > Tc) return 1 / vc;
  return RefineSatDensity(T, AncillaryDensity(T, false), 1);
}

// ---- Nitrogen -------------------------------------------------------------

TNitrogenFluid::TNitrogenFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Nitrogen.txt") {
  SetReferenceState();
}

// p = pc (T/Tc)(1 + sum N_i A^k_i), A = Tc/T - 1.
Extended TNitrogenFluid::AncillaryPressure(Extended T) const {
  return Pc * (T / Tc) * (1 + PairSum(*this, "PSAT", Tc / T - 1));
}

Extended TNitrogenFluid::TripleSlope() const {
  const Extended t1 = TTriple * 1.0001L, t0 = TTriple * 0.9999L;
  return std::log(AncillaryPressure(t1) / AncillaryPressure(t0)) / (1 / t1 - 1 / t0);
}

// The quality is not read.
Extended TNitrogenFluid::P_satAnc(Extended T, Extended) {
  if (NoData()) return FailedOutput;
  if (T <= 0) {
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgDivisionByZero;
    return FailedOutput;
  }
  if (T >= TTriple) return AncillaryPressure(T);
  return AncillaryPressure(TTriple) * std::exp(TripleSlope() * (1 / T - 1 / TTriple));
}

Extended TNitrogenFluid::T_satAnc(Extended P, Extended X) {
  if (NoData()) return FailedOutput;
  const Extended pt = AncillaryPressure(TTriple);
  if (P >= pt || P <= 0) return THelmholtzFluid::T_satAnc(P, X);
  Run.ErrorCode = 0;  // as the layer's own inversion
  return 1 / (1 / TTriple + std::log(P / pt) / TripleSlope());
}

// rho_r (1 + sum_{i=1..10} c_i theta^((i+1)/3) + c11 theta^0.325 + c12 ln(Tc/T))
// for the liquid; ln(rho''/rho_r) = the same sum without the 1 for the vapour.
Extended TNitrogenFluid::AncillaryDensity(Extended T, bool Liquid) const {
  const char* table = Liquid ? "RHOL" : "RHOV";
  const Extended theta = 1 - T / Tc;
  Extended sum = 0;
  for (int i = 1; i <= 10; ++i) sum += A(*this, table, i - 1) * PowerOf(theta, (i + 1) / 3.0L);
  sum += A(*this, table, 10) * PowerOf(theta, 0.325L) + A(*this, table, 11) * std::log(Tc / T);
  return Liquid ? (1 + sum) / vc : std::exp(sum) / vc;
}

Extended TNitrogenFluid::rho_satLiq(Extended T) {
  if (NoData()) return FailedOutput;
  return RefineSatDensity(T, AncillaryDensity(T, true), 0);
}

Extended TNitrogenFluid::rho_satVap(Extended T) {
  if (NoData()) return FailedOutput;
  return RefineSatDensity(T, AncillaryDensity(T, false), 1);
}

// ---- Argon ----------------------------------------------------------------

TArgonFluid::TArgonFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Argon.txt") {
  SetReferenceState();
}

Extended TArgonFluid::PhiR_delta(Extended Tau, Extended Delta) { return PhiR_deltaNumeric(Tau, Delta); }
Extended TArgonFluid::PhiR_tau(Extended Tau, Extended Delta) { return PhiR_tauNumeric(Tau, Delta); }

namespace {

// F(T) + sum_{i=1..4} B_i rho^i / (1 + B5 rho), F = sum G_k T^e_k with
// e = -1, -2/3, ..., 5/3; rho in mol/dm^3.
Extended ArgonCorrelation(const THelmholtzFluid& F, const char* G, const char* E, Extended T, Extended Rho) {
  Extended f = 0;
  for (int k = 0; k < 9; ++k) f += A(F, G, k) * PowerOf(T, (k - 3) / 3.0L);
  auto e = [&](int i) { return A(F, E, i - 1); };
  const Extended B1 = e(1) + e(2) / T;
  const Extended B2 = e(3) + e(4) / T + e(5) / (T * T);
  const Extended B3 = e(6) + e(7) / T + e(8) / (T * T);
  const Extended B4 = e(9) + e(10) / T + e(11) / (T * T);
  const Extended B5 = e(12) + e(13) / T;
  const Extended num = B1 * Rho + B2 * Rho * Rho + B3 * Rho * Rho * Rho + B4 * IntegerPower(4, Rho);
  return f + num / (1 + B5 * Rho);
}

}  // namespace

Extended TArgonFluid::ViscosityAt(Extended T, Extended Rho) const {
  return ArgonCorrelation(*this, "VISCG", "VISCE", T, Rho / Mw) * 1E-6L;
}

Extended TArgonFluid::ConductivityAt(Extended T, Extended Rho) const {
  return ArgonCorrelation(*this, "CONDG", "CONDE", T, Rho / Mw) / 1000;
}

Extended TArgonFluid::Viscosity(Extended* Args) {
  if (NoData()) return FailedOutput;
  Extended T, rho;
  if (!MolarTransportState(*this, "Viscosity", Args, T, rho)) {
    if (Run.ErrorCode == msgTwoPhaseProperty) Run.PendingHelpContext = 144;
    return FailedOutput;
  }
  return TransportResult(slotViscosity, ViscosityAt(T, rho * Mw));
}

Extended TArgonFluid::Conductivity(Extended* Args) {
  if (NoData()) return FailedOutput;
  Extended T, rho;
  if (!MolarTransportState(*this, "Conductivity", Args, T, rho)) {
    if (Run.ErrorCode == msgTwoPhaseProperty) Run.PendingHelpContext = 130;
    return FailedOutput;
  }
  return TransportResult(slotConductivity, ConductivityAt(T, rho * Mw));
}

// ---- Registration ---------------------------------------------------------

namespace {
template <class T>
std::unique_ptr<TFluid> Make(int32_t Index) {
  return std::make_unique<T>(Index);
}
}  // namespace

void RegisterAirNitrogenArgonOxygenFluids() {
  RegisterFluidType(74, Make<TAirHAFluid>);
  RegisterFluidType(28, Make<TNitrogenFluid>);
  RegisterFluidType(59, Make<TArgonFluid>);
  RegisterFluidType(31, [](int32_t i) -> std::unique_ptr<TFluid> {
    return std::make_unique<TDataHelmholtzFluid>(i, "Oxygen.txt");
  });
}

}  // namespace kov
