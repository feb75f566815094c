#include "properties/FluorineEthyleneFluids.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedMath.h"
#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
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

// ln(rho''/rho_r) = sum c theta^t + c_l ln(T/Tc), theta = 1 - T/Tc, the
// terms of the data's RHOV ancillary and c_l its constant RHOVLN: summed
// before the exponential, because methanol's terms cancel from +-1800.
Extended LogVapourAncillary(const THelmholtzFluid& F, Extended T) {
  const TAncillary& a = F.Data->RhoV;
  const Extended theta = 1 - T / F.Tc;
  Extended sum = F.Data->Constant("RHOVLN") * std::log(T / F.Tc);
  for (size_t k = 0; k < a.A.size(); ++k) sum += a.A[k] * PowerOf(theta, a.T[k]);
  return std::exp(sum) / F.vc;
}

}  // namespace

// ---- Fluorine -------------------------------------------------------------

TFluorineFluid::TFluorineFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Fluorine.txt") {
  SetReferenceState();
}

Extended TFluorineFluid::PhiR_delta(Extended Tau, Extended Delta) { return THelmholtzFluid::PhiR_delta(Tau, Delta); }
Extended TFluorineFluid::Phi0_tau(Extended Tau, Extended Delta) { return Phi0_tauNumeric(Tau, Delta); }
Extended TFluorineFluid::PhiR_tau(Extended Tau, Extended Delta) { return PhiR_tauNumeric(Tau, Delta); }

// ln(P/Pc) = (c0 + c1 Tr + c2 Tr^2 + c3 Tr^3)/Tr, Tr = T/Tc.
Extended TFluorineFluid::P_satAnc(Extended T, Extended) {
  if (NoData()) return FailedOutput;
  const Extended tr = T / Tc;
  const Extended sum = A(*this, "PSAT", 0) + tr * (A(*this, "PSAT", 1) + tr * (A(*this, "PSAT", 2) + tr * A(*this, "PSAT", 3)));
  return Pc * std::exp(sum / tr);
}

// rho' = c0 + c1 a + c2 a^2 + c3 a^3 kg/m^3, a = (1 - T/Tc)^(1/3), refined.
Extended TFluorineFluid::rho_satLiq(Extended T) {
  if (NoData()) return FailedOutput;
  const Extended a = PowerOf(1 - T / Tc, 1.0L / 3);
  const Extended rho = A(*this, "RHOL", 0) + a * (A(*this, "RHOL", 1) + a * (A(*this, "RHOL", 2) + a * A(*this, "RHOL", 3)));
  return RefineSatDensity(T, rho, 0);
}

// ln rho'' = (c0 + c1 a + c2 a^2 + c3 a^3)/Tr with rho'' in kg/m^3.
Extended TFluorineFluid::rho_satVap(Extended T) {
  if (NoData()) return FailedOutput;
  const Extended a = PowerOf(1 - T / Tc, 1.0L / 3);
  const Extended sum = A(*this, "RHOV", 0) + a * (A(*this, "RHOV", 1) + a * (A(*this, "RHOV", 2) + a * A(*this, "RHOV", 3)));
  return std::exp(sum / (T / Tc));
}

// The Chapman-Enskog dilute-gas viscosity (collision integral of Neufeld,
// Janzen and Aziz, sigma 3.357 A, eps/k 112.6 K) in micropoise, with the
// dense-gas correction of Jossi, Stiel and Thodos.
Extended TFluorineFluid::GasViscosityAt(Extended T, Extended Rho) const {
  const Extended tStar = T / 112.6L;
  const Extended omega = 1.16145L * PowerOf(tStar, -0.14874L) + 0.52487L * std::exp(-0.7732L * tStar) +
                         2.16178L * std::exp(-2.43787L * tStar);
  const Extended eta0 = 26.69L * std::sqrt(Mw * T) / (3.357L * 3.357L * omega);
  const Extended rr = Rho * vc * Mw;
  const Extended xi = PowerOf(Tc, 1.0L / 6) / (std::sqrt(Mw) * PowerOf(Pc / 101.3L, 2.0L / 3));
  const Extended h = 1.023L + rr * (0.23364L + rr * (0.58533L + rr * (-0.40758L + rr * 0.093324L)));
  return (eta0 + (IntegerPower(4, h) - 1) / xi) * 1E-7L;
}

Extended TFluorineFluid::Viscosity(Extended* Args) {
  if (ProbeOnly || NoData()) return FailedOutput;
  SkipRangeCheck = 0;
  SolveState(ArgCount, DerivedNeed(), ArgKind[1], ArgKind[2], Args[0], Args[1]);
  if (Run.ErrorCode > 0) return FailedOutput;
  const Extended x = Program.LastFluidState[7];
  if (TwoPhaseError(x, "Viscosity", 144)) return FailedOutput;
  // Only the vapour has a correlation; a quality from 0.999 is the saturated vapour.
  if (x < 0.999L) {
    SetMessageParam(1, "Liquid viscosity");
    Run.ErrorCode = msgDataNotAvailable;
    return FailedOutput;
  }
  Extended T = Program.LastFluidState[1], rho = 1 / TransportVolume();
  ConvertInputToSI(qcTemperature, T);
  ConvertInputToSI(qcDensity, rho);
  if (!MolarBasis()) rho /= Mw;  // mol/dm^3
  return TransportResult(slotViscosity, GasViscosityAt(T, rho));
}

Extended TFluorineFluid::Conductivity(Extended*) {
  if (Run.ErrorCode <= 0) {
    SetMessageParam(1, "Conductivity");
    Run.ErrorCode = msgDataNotAvailable;
  }
  return -1;
}

// ---- Ethylene -------------------------------------------------------------

TEthyleneFluid::TEthyleneFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Ethylene.txt") {
  SetReferenceState();
}

// Liquid: rho'/rho_r = 1 + c1/b + c2 b + c3 b^2 + c4 b^4 + c5 b^5 + c6 b^8 +
// c7 b^0.975, b = (Tc/T - 1)^(1/3). The term c1/b divides by zero at Tc; at
// and above Tc (b = 0) the liquid density is the reducing density.
// Vapour: ln(rho''/rho_r) = sum c_i B^e_i + c7 ln(T/Tc), B = Tc/T - 1.
Extended TEthyleneFluid::AncillaryDensity(Extended T, bool Liquid) const {
  const Extended rhoR = 1 / vc;
  if (Liquid) {
    const Extended b = PowerOf(Tc / T - 1, 1.0L / 3);
    if (b <= 0) return rhoR;
    auto c = [this](size_t k) { return A(*this, "RHOL", k); };
    return rhoR * (1 + c(0) / b + c(1) * b + c(2) * b * b + c(3) * IntegerPower(4, b) + c(4) * IntegerPower(5, b) +
                   c(5) * IntegerPower(8, b) + c(6) * PowerOf(b, 0.975L));
  }
  const Extended B = Tc / T - 1;
  static const Extended e[6] = {1.0L / 3, 1, 4.0L / 3, 5.0L / 3, 7.0L / 3, 8.0L / 3};
  Extended sum = A(*this, "RHOV", 6) * std::log(T / Tc);
  for (size_t k = 0; k < 6; ++k) sum += A(*this, "RHOV", k) * (e[k] == 1 ? B : PowerOf(B, e[k]));
  return rhoR * std::exp(sum);
}

Extended TEthyleneFluid::rho_satLiq(Extended T) {
  if (NoData()) return FailedOutput;
  return RefineSatDensity(T, AncillaryDensity(T, true), 0);
}

Extended TEthyleneFluid::rho_satVap(Extended T) {
  if (NoData()) return FailedOutput;
  return RefineSatDensity(T, AncillaryDensity(T, false), 1);
}

// ---- Propylene ------------------------------------------------------------

TPropyleneFluid::TPropyleneFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Propylene.txt") {
  SetReferenceState();
}

Extended TPropyleneFluid::PhiR_delta(Extended Tau, Extended Delta) { return PhiR_deltaNumeric(Tau, Delta); }
Extended TPropyleneFluid::Phi0_tau(Extended Tau, Extended Delta) { return Phi0_tauNumeric(Tau, Delta); }
Extended TPropyleneFluid::PhiR_tau(Extended Tau, Extended Delta) { return PhiR_tauNumeric(Tau, Delta); }

// The logarithmic ancillary with its ln(T/Tc) term, refined.
Extended TPropyleneFluid::rho_satVap(Extended T) {
  if (NoData()) return FailedOutput;
  return RefineSatDensity(T, LogVapourAncillary(*this, T), 1);
}

// ---- RC318 ----------------------------------------------------------------

TRC318Fluid::TRC318Fluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "RC318.txt") {
  SetReferenceState();
}

Extended TRC318Fluid::PhiR_delta(Extended Tau, Extended Delta) { return PhiR_deltaNumeric(Tau, Delta); }
Extended TRC318Fluid::Phi0_tau(Extended Tau, Extended Delta) { return Phi0_tauNumeric(Tau, Delta); }
Extended TRC318Fluid::PhiR_tau(Extended Tau, Extended Delta) { return PhiR_tauNumeric(Tau, Delta); }

// ---- Methanol -------------------------------------------------------------

TMethanolFluid::TMethanolFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Methanol.txt") {
  OwnTerms = true;
  if (DataOK) {
    // The rows n, d, c, m, alpha, beta of the added terms, with the factors
    // m k_delta and beta k_tau formed once.
    const std::vector<Extended>& e = Data->Array("EXTRA");
    const Extended kDelta = Data->Constant("KDELTA"), kTau = Data->Constant("KTAU");
    for (size_t k = 0; k + 5 < e.size(); k += 6) {
      TExtraTerm t;
      t.N = e[k];
      t.D = static_cast<int>(e[k + 1]);
      t.C = e[k + 2];
      t.IC = t.C == std::floor(t.C) && t.C >= 1 && t.C <= 8 ? static_cast<int>(t.C) : 0;
      t.MK = e[k + 3] * kDelta;
      t.Alpha = e[k + 4];
      t.BK = e[k + 5] * kTau;
      Extra.push_back(t);
    }
  }
  // The value of the data's terms alone is summed here where every term is
  // a polynomial or exponential one with tabulated powers (as methanol's are).
  ValueSum = DataOK && Data->TauRoot == 1 && Data->MaxIntD <= 64 && Data->MaxIntT <= 64 && Data->MinIntT >= 0;
  if (ValueSum)
    for (const TResidualTerm& term : Data->Residual) {
      const TResidualTerm::TFast& f = term.Fast;
      const bool exp = term.Form == TResidualTerm::Exp || term.Form == TResidualTerm::ScaledExp;
      if (!(term.Form == TResidualTerm::Poly || exp) || !f.DTab || !f.TTab || f.TFrac != 0 || f.TWhole < 0 ||
          (exp && !(f.Factor >= 0 && f.Factor < static_cast<int>(Data->Factors.size()) && f.Factor < 16)))
        ValueSum = false;
    }
  if (ValueSum)
    for (const TExpFactor& x : Data->Factors)
      if (!(x.CInt && x.IC >= 0 && x.IC <= Data->MaxIntD)) ValueSum = false;
  // The ideal part is summed here where it is made of the forms below.
  IdealSum = DataOK && !Data->HasCp0;
  if (IdealSum)
    for (const TIdealTerm& t : Data->Ideal)
      if (!(t.Form == TIdealTerm::Lead || t.Form == TIdealTerm::LogTau || t.Form == TIdealTerm::PlanckEinstein))
        IdealSum = false;
  SetReferenceState();
}

// The data's phir in extended precision as the shared evaluator's precise
// pass sums it, the same products in the same order, without the five
// derivatives that pass also sums (the phase equilibrium asks for the value
// at every step, and the derivatives come from the faster double pass).
Extended TMethanolFluid::DataPhiR(Extended Tau, Extended Delta) {
  if (!ValueSum) return THelmholtzFluid::PhiR(Tau, Delta);
  const THelmholtzData& D = *Data;
  Extended dPow[65], tPow[65];
  dPow[0] = tPow[0] = 1;
  for (int k = 1; k <= D.MaxIntD; ++k) dPow[k] = dPow[k - 1] * Delta;
  for (int k = 1; k <= D.MaxIntT; ++k) tPow[k] = tPow[k - 1] * Tau;
  Extended fac[16];
  const int nFac = static_cast<int>(std::min<size_t>(D.Factors.size(), 16));
  for (int k = 0; k < nFac; ++k) {
    const Extended P = dPow[D.Factors[k].IC] * D.Factors[k].Scale;
    fac[k] = P > 700 ? Extended(0) : static_cast<Extended>(std::exp(-static_cast<double>(P)));
  }
  Extended v = 0;
  for (const TResidualTerm& term : D.Residual) {
    const TResidualTerm::TFast& t = term.Fast;
    const Extended base = t.N * dPow[t.ID] * tPow[t.TWhole];
    if (term.Form == TResidualTerm::Poly) {
      v += base;
    } else {
      const Extended factor = fac[t.Factor];
      if (factor == 0) continue;
      v += base * factor;
    }
  }
  return v;
}

// phi0 as the data's evaluator sums it: ln delta, then each term's part in
// turn, the same operations (logarithms and exponentials in double
// precision). The terms' parts depend on tau alone and are kept for the last
// tau: the phase equilibrium asks for phi0 of both phases at one
// temperature at every step.
Extended TMethanolFluid::Phi0(Extended Tau, Extended Delta) {
  if (!IdealSum) return THelmholtzFluid::Phi0(Tau, Delta);
  auto ln = [](Extended x) { return static_cast<Extended>(std::log(static_cast<double>(x))); };
  if (!(IdealTau == Tau)) {
    IdealParts.clear();
    for (const TIdealTerm& t : Data->Ideal) {
      switch (t.Form) {
        case TIdealTerm::Lead: IdealParts.push_back(t.A + t.B * Tau); break;
        case TIdealTerm::LogTau: IdealParts.push_back(t.A * ln(Tau)); break;
        default: {
          const Extended e = std::exp(static_cast<double>(-t.B * Tau));
          IdealParts.push_back(t.A * ln(1 - e));
          break;
        }
      }
    }
    IdealTau = Tau;
  }
  Extended v = ln(Delta);
  for (const Extended part : IdealParts) v += part;
  return v;
}

// Term n delta^d E, E = exp(beta k_tau tau - alpha - P), P = (m k_delta
// delta)^c: with g = d - c P, its delta derivative is n delta^(d-1) E g,
// the second n delta^(d-2) E (g (g - 1) - c^2 P), and each tau derivative
// multiplies by beta k_tau.
void TMethanolFluid::ExtraTermsAll(Extended Tau, Extended Delta, Extended Out[6]) {
  TExtraMemo& m = ExtraMemo;
  if (!(m.Tau == Tau && m.Delta == Delta)) {
    // delta^k by repeated multiplication or division; those of the
    // published terms (k from -1 to 3) formed once.
    const Extended up[4] = {1, Delta, Delta * Delta, Delta * Delta * Delta}, inverse = 1 / Delta;
    auto power = [&](int k) {
      if (k >= 0 && k < 4) return up[k];
      if (k == -1) return inverse;
      Extended r = 1;
      for (int i = 0; i < k; ++i) r *= Delta;
      for (int i = 0; i > k; --i) r /= Delta;
      return r;
    };
    Extended v = 0, fd = 0, fdd = 0, ft = 0, ftt = 0, fdt = 0;
    for (const TExtraTerm& t : Extra) {
      const Extended x = t.MK * Delta;
      // c is a whole number in the published terms: P by multiplication.
      Extended P = 0;
      if (t.IC > 0 && x > 0) {
        P = x;
        for (int k = 1; k < t.IC; ++k) P *= x;
      } else {
        P = PowerOf(x, t.C);
      }
      // The exponential in double precision, as the data's terms have theirs
      // (in extended precision beyond the double range).
      const Extended a = t.BK * Tau - t.Alpha - P;
      const Extended f = t.N * (a < 700 ? static_cast<Extended>(std::exp(static_cast<double>(a))) : std::exp(a));
      const Extended g = t.D - t.C * P;
      const Extended term = f * power(t.D);
      const Extended termD = f * power(t.D - 1) * g;
      v += term;
      fd += termD;
      fdd += f * power(t.D - 2) * (g * (g - 1) - t.C * t.C * P);
      ft += term * t.BK;
      ftt += term * t.BK * t.BK;
      fdt += termD * t.BK;
    }
    m.Out[hoValue] = v;
    m.Out[hoD] = fd;
    m.Out[hoDD] = fdd;
    m.Out[hoT] = ft;
    m.Out[hoTT] = ftt;
    m.Out[hoDT] = fdt;
    m.Tau = Tau;
    m.Delta = Delta;
  }
  for (int k = 0; k < 6; ++k) Out[k] = m.Out[k];
}

Extended TMethanolFluid::ExtraTerms(int Which, Extended Tau, Extended Delta) {
  Extended e[6];
  ExtraTermsAll(Tau, Delta, e);
  return Which == 0 ? e[hoValue] : Which == 1 ? e[hoD] : e[hoT];
}

Extended TMethanolFluid::PhiR(Extended Tau, Extended Delta) {
  if (NoData()) return FailedOutput;
  return DataPhiR(Tau, Delta) + ExtraTerms(0, Tau, Delta);
}

Extended TMethanolFluid::PhiR_delta(Extended Tau, Extended Delta) {
  if (NoData()) return FailedOutput;
  return THelmholtzFluid::PhiR_delta(Tau, Delta) + ExtraTerms(1, Tau, Delta);
}

Extended TMethanolFluid::PhiR_tau(Extended Tau, Extended Delta) {
  if (NoData()) return FailedOutput;
  return THelmholtzFluid::PhiR_tau(Tau, Delta) + ExtraTerms(2, Tau, Delta);
}

bool TMethanolFluid::ResidualDeltaDerivatives(Extended Tau, Extended Delta, Extended& F, Extended& Fd,
                                              Extended& Fdd) {
  if (!DataOK) return false;
  Extended r[6], e[6];
  EvalPhiRFlags(HelmholtzFlag(hoValue) | HelmholtzFlag(hoD) | HelmholtzFlag(hoDD), r, Tau, Delta);
  ExtraTermsAll(Tau, Delta, e);
  // The value from the same pass as its derivatives, as the data's own
  // fluids have it (their delta derivative, with its rounding, enters the
  // Gibbs energy beside it anyway).
  F = DataPhiR(Tau, Delta) + e[hoValue];
  Fd = r[hoD] + e[hoD];
  Fdd = r[hoDD] + e[hoDD];
  return true;
}

bool TMethanolFluid::ResidualDeltaSlope(Extended Tau, Extended Delta, Extended& Fd, Extended& Fdd) {
  if (!DataOK) return false;
  Extended r[6], e[6];
  EvalPhiRFlags(HelmholtzFlag(hoD) | HelmholtzFlag(hoDD), r, Tau, Delta);
  ExtraTermsAll(Tau, Delta, e);
  Fd = r[hoD] + e[hoD];
  Fdd = r[hoDD] + e[hoDD];
  return true;
}

bool TMethanolFluid::SecondDerivatives(Extended Tau, Extended Delta, Extended& DD, Extended& DT, Extended& TT) {
  if (!DataOK) return false;
  Extended o[6], r[6], e[6];
  EvalPhi0Flags(HelmholtzFlag(hoTT), o, Tau, Delta);
  EvalPhiRFlags(HelmholtzFlag(hoDD) | HelmholtzFlag(hoTT) | HelmholtzFlag(hoDT), r, Tau, Delta);
  ExtraTermsAll(Tau, Delta, e);
  DD = r[hoDD] + e[hoDD];
  DT = r[hoDT] + e[hoDT];
  TT = o[hoTT] + r[hoTT] + e[hoTT];
  return true;
}

Extended TMethanolFluid::P_satAnc(Extended T, Extended) {
  if (NoData()) return FailedOutput;
  const Extended u2 = Tc / T - 1;
  const Extended u = u2 > 0 ? std::sqrt(u2) : Extended(0);
  Extended sum = 0;
  for (int k = 5; k >= 2; --k) sum = sum * u + A(*this, "PSAT", k - 2);
  return Pc * std::exp(T / Tc * sum * u * u);
}

Extended TMethanolFluid::rho_satVap(Extended T) {
  if (NoData()) return FailedOutput;
  return RefineSatDensity(T, LogVapourAncillary(*this, T), 1);
}

// eta = 8.203E-6 e^(1251.4/T) ((B + P)/(B + 101.3))^A Pa s with t' = (T -
// 298.15)/25, B = 1000 (79.5 + 38.5 t') kPa and A = 0.441 + 0.239 t'.
Extended TMethanolFluid::LiquidViscosityAt(Extended T, Extended P) {
  const Extended t = (T - 298.15L) / 25;
  const Extended B = 1000 * (79.5L + 38.5L * t), a = 0.441L + 0.239L * t;
  return 8.203E-6L * std::exp(1251.4L / T) * PowerOf((B + P) / (B + 101.3L), a);
}

Extended TMethanolFluid::Viscosity(Extended* Args) {
  if (ProbeOnly || NoData()) return FailedOutput;
  Extended T, rho, P;
  if (!TransportState("Viscosity", Args, T, rho, P)) {
    if (Run.ErrorCode == msgTwoPhaseProperty) Run.PendingHelpContext = 144;
    return FailedOutput;
  }
  if (Program.LastFluidState[7] > 0) {
    SetMessageParam(1, "Viscosity");
    Run.ErrorCode = msgDataNotAvailableHere;
    return FailedOutput;
  }
  return TransportResult(slotViscosity, LiquidViscosityAt(T, P));
}

// ---- Registration ---------------------------------------------------------

namespace {
template <class T>
std::unique_ptr<TFluid> Make(int32_t Index) {
  return std::make_unique<T>(Index);
}
}  // namespace

void RegisterFluorineEthyleneFluids() {
  RegisterFluidType(90, Make<TFluorineFluid>);
  RegisterFluidType(34, Make<TEthyleneFluid>);
  RegisterFluidType(61, Make<TPropyleneFluid>);
  RegisterFluidType(62, Make<TRC318Fluid>);
  RegisterFluidType(64, Make<TMethanolFluid>);
}

}  // namespace kov
