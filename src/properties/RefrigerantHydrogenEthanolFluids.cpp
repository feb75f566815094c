#include "properties/RefrigerantHydrogenEthanolFluids.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/CheckedMath.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "properties/FluidFactory.h"

namespace kov {

namespace {

constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

// The transport state of a call (T in K, rho in the basis of the unit
// system); false, with the result -999 to return, for the probe, an error
// already pending or an error of the state.
bool OwnTransportState(THelmholtzFluid& F, const char* Name, Extended* Args, Extended& T, Extended& Rho) {
  if (F.ProbeOnly || Run.ErrorCode > 0) return false;
  Extended P;
  return F.TransportState(Name, Args, T, Rho, P);
}

// The density in mol/L (= kmol/m^3) from the transport state's.
Extended MolPerLitre(const THelmholtzFluid& F, Extended Rho) {
  return Settings.UnitSystem.Basis == 0 ? Rho / F.Mw : Rho;
}

template <class T>
std::unique_ptr<TFluid> Make(int32_t Index) {
  return std::make_unique<T>(Index);
}

}  // namespace

// ---- R23 ------------------------------------------------------------------

TR23Fluid::TR23Fluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "R23.txt") {
  SetReferenceState();
}

Extended TR23Fluid::P_satAnc(Extended T, Extended) {
  if (!DataOK) return -999;
  if (!(T > 0)) return 0;
  Extended theta = 1 - T / Tc;
  if (theta <= 0) theta = 1e-6L;
  const TAncillary& a = Data->PSat;
  Extended sum = 0;
  for (size_t k = 0; k < a.A.size(); ++k) sum += a.A[k] * PowerOf(theta, a.T[k]);
  return Pc * std::exp(Tc / T * sum);
}

// Dilute gas and dense liquid blended with the close-packed density rho0:
// X = ((rho0 - rho)/rho0)^m X0 + (rho/rho0)^m XL.
Extended TR23Fluid::ViscosityAt(Extended T, Extended Rho, Extended Mw) {
  const Extended rho0 = 32.174L, m = 1.3163L;
  if (Rho >= rho0) return kNaN;
  const Extended L = std::log(T / 243.91L);
  const Extended omega =
      std::exp(0.4425728L + L * (-0.5138403L + L * (0.1547566L + L * (-0.02821844L + L * 0.001578286L))));
  const Extended x0 =
      0.3125L * std::sqrt(Mw * 1.380658E-23L * T / 1.891910135811252183E27L) * 1E24L / (0.42781L * 0.42781L * omega);
  const Extended xl =
      0.1832L * std::sqrt(T) * rho0 * rho0 / (rho0 - Rho) * std::exp(Rho * 771.23L / ((rho0 - Rho) * 8.31451L * T));
  return (PowerOf((rho0 - Rho) / rho0, m) * x0 + PowerOf(Rho / rho0, m) * xl) * 1E-6L;
}

Extended TR23Fluid::ConductivityAt(Extended T, Extended Rho) {
  const Extended rho0 = 68.345L, m = 0.94215L;
  if (Rho >= rho0) return kNaN;
  const Extended x0 = 0.05366L * T - 2.537L;
  const Extended xl =
      0.14914L * std::sqrt(T) * rho0 * rho0 / (rho0 - Rho) * std::exp(Rho * 2508.58L / ((rho0 - Rho) * 8.31451L * T));
  return (PowerOf((rho0 - Rho) / rho0, m) * x0 + PowerOf(Rho / rho0, m) * xl) * 1E-3L;
}

Extended TR23Fluid::Viscosity(Extended* Args) {
  Extended T, rho;
  if (!OwnTransportState(*this, "Viscosity", Args, T, rho)) return -999;
  return TransportResult(slotViscosity, ViscosityAt(T, MolPerLitre(*this, rho), Mw));
}

Extended TR23Fluid::Conductivity(Extended* Args) {
  Extended T, rho;
  if (!OwnTransportState(*this, "Conductivity", Args, T, rho)) return -999;
  return TransportResult(slotConductivity, ConductivityAt(T, MolPerLitre(*this, rho)));
}

// ---- R123 -----------------------------------------------------------------

TR123Fluid::TR123Fluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "R123.txt") {
  SetReferenceState();
}

Extended TR123Fluid::rho_satVap(Extended T) {
  if (!DataOK) return -999;
  if (!(T > 0)) return 0;
  const Extended ps = P_satAnc(T, 0);
  const Extended zc = Pc * vc * Mw / (GasConstant * Tc);
  const Extended theta = 1 - T / Tc, tr = T / Tc;
  const Extended x =
      1 + PowerOf(theta, 0.355L) * (19.3645723L + tr * (-61.8013768L + tr * (68.0458573L - 26.4760176L * tr)));
  const Extended z = 1 + (zc - 1) * x * (ps / Pc) / tr;
  return RefineSatDensity(T, ps * Mw / (GasConstant * T * z), 1);
}

// In micropascal seconds; the constant 176.2848... is 322295.1/1828.263, so
// that the density terms vanish at rho = 0.
Extended TR123Fluid::ViscosityAt(Extended T, Extended Rho) {
  const Extended eta = 0.05099859L * T - 2.273638L - 2.402786E-5L * T * T +
                       (5.550623E-5L * T - 0.02226486L) * Rho + 6.161902E-5L * Rho * Rho -
                       322295.1L / (Rho - PoleDensity) - 176.284867111569834311L - 0.1009812L * Rho -
                       8.84048E-8L * Rho * Rho * Rho;
  return eta * 1E-6L;
}

Extended TR123Fluid::ConductivityAt(Extended T, Extended Rho) {
  const Extended lambda =
      0.05006573L * T - 4.656772L + Rho * (0.02722289L + Rho * (-2.581605E-5L + Rho * 2.626926E-8L));
  return lambda * 1E-3L;
}

namespace {

// The warning of a temperature outside 253..425 K (no error: the value
// stands).
void R123RangeWarning(const TFluid& F, Extended T, const char* What) {
  if (T >= 253 && T <= 425) return;
  SetMessageParam(1, "253 K <= T <= 425 K");
  SetMessageParam(2, FormatAutomaticDigits(T, 3) + " K");
  SetMessageParam(3, What);
  if (F.HelpContext > 0) Run.PendingHelpContext = F.HelpContext;
  AddWarning(MessageText(msgTemperatureOutOfRange), false);
}

Extended MassDensity(const THelmholtzFluid& F, Extended Rho) {
  return Settings.UnitSystem.Basis == 0 ? Rho : Rho * F.Mw;
}

}  // namespace

Extended TR123Fluid::Viscosity(Extended* Args) {
  Extended T, rho;
  if (!OwnTransportState(*this, "Viscosity", Args, T, rho)) return -999;
  R123RangeWarning(*this, T, " for the viscosity of R123");
  rho = MassDensity(*this, rho);
  // the pole of the correlation: no value at or beyond it
  if (rho >= PoleDensity) {
    Run.ErrorText = "The R123 viscosity correlation is valid for densities below 1828.263 kg/m^3. "
                    "The density of this state is " +
                    FormatNumber(rho, MakeFormat(fkAutomatic, 6)) + " kg/m^3.";
    Run.ErrorCode = msgTextInErrorText;
    return -999;
  }
  return TransportResult(slotViscosity, ViscosityAt(T, rho));
}

Extended TR123Fluid::Conductivity(Extended* Args) {
  Extended T, rho;
  if (!OwnTransportState(*this, "Conductivity", Args, T, rho)) return -999;
  R123RangeWarning(*this, T, " for the thermal conductivity of R123");
  return TransportResult(slotConductivity, ConductivityAt(T, MassDensity(*this, rho)));
}

// ---- R125 -----------------------------------------------------------------

TR125Fluid::TR125Fluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "R125.txt") {
  SetReferenceState();
}

// Dilute gas with the collision integral of Neufeld, Janzen and Aziz, and the
// excess of the hydrocarbon form.
Extended TR125Fluid::ViscosityAt(Extended T, Extended Rho) const {
  const Extended ts = T / 250;
  const Extended omega =
      1.16145L * PowerOf(ts, -0.14874L) + 0.52487L * std::exp(-0.7732L * ts) + 2.16178L * std::exp(-2.43787L * ts);
  const Extended eta0 = 2.669579E-8L * std::sqrt(Mw * T) / (0.515L * 0.515L * omega);
  const Extended delta = Rho * Mw * vc;
  const Extended inner = PowerOf(Rho, 0.1L) * (17.25737L - 25584.315L * PowerOf(T, -1.5L)) +
                         std::sqrt(Rho) * (delta - 1) * (0.05567505L - 21.39703L / T + 24667.515L / (T * T));
  const Extended excess = 1E-7L * std::exp(-16.674402L + 2216.9228L / T) * (std::exp(inner) - 1);
  return eta0 + excess;
}

Extended TR125Fluid::ConductivityAt(Extended T, Extended Rho) {
  const Extended r2 = Rho * Rho;
  return -0.00200919L + 3.30401E-5L * T + 6.69723E-8L * T * T + (0.000423907L + 2.8267E-6L * T) * Rho +
         (0.00138085L - 1.87798E-6L * T) * r2 + (-0.000171205L + 1.71075E-7L * T) * r2 * Rho +
         (7.21695E-6L + 8.19274E-11L * T) * r2 * r2;
}

Extended TR125Fluid::Viscosity(Extended* Args) {
  Extended T, rho;
  if (!OwnTransportState(*this, "Viscosity", Args, T, rho)) return -999;
  return TransportResult(slotViscosity, ViscosityAt(T, MolPerLitre(*this, rho)));
}

Extended TR125Fluid::Conductivity(Extended* Args) {
  Extended T, rho;
  if (!OwnTransportState(*this, "Conductivity", Args, T, rho)) return -999;
  return TransportResult(slotConductivity, ConductivityAt(T, MolPerLitre(*this, rho)));
}

// ---- Types with the saturation pressure held below Pc ---------------------

TSatClampedFluid::TSatClampedFluid(int32_t FluidIndexArg, const std::string& DataFile)
    : THelmholtzFluid(FluidIndexArg, DataFile) {
  SetReferenceState();
}

Extended TSatClampedFluid::P_satAnc(Extended T, Extended X) {
  if (!DataOK) return -999;
  return THelmholtzFluid::P_satAnc(std::min(T, 0.999999L * Tc), X);
}

// ---- Hydrogen, carbon monoxide, n-hexane ----------------------------------

TBwrFluid::TBwrFluid(int32_t FluidIndexArg, const std::string& DataFile) : THelmholtzFluid(FluidIndexArg, DataFile) {
  SetReferenceState();
}

TBwrFluid::TBwrFluid(int32_t FluidIndexArg, const std::string& DataFile, TNoReference)
    : THelmholtzFluid(FluidIndexArg, DataFile) {}

Extended TBwrFluid::P_satAnc(Extended T, Extended X) {
  if (!DataOK) return -999;
  const std::vector<Extended>& log10Form = Data->Array("PSATLOG10");
  if (log10Form.size() >= 4) {
    if (!(T > 0)) return 0;  // no temperature: no pressure (and no floating-point fault)
    return log10Form[0] * std::pow(10.0L, log10Form[1] + log10Form[2] / T + log10Form[3] * std::log10(T));
  }
  if (Data->Constant("PSatClamp") > 0) T = std::min(T, 0.999999L * Tc);
  return THelmholtzFluid::P_satAnc(T, X);
}

Extended TBwrFluid::rho_satLiq(Extended T) {
  if (!DataOK) return -999;
  Extended rho = EvalAncillary(Data->RhoL, T, Tc, 1 / vc) + Data->Constant("RhoLConst") / vc;
  const Extended cl = Data->Constant("RhoLLnTheta");
  if (cl != 0 && T > 0) rho += cl * std::log(T / Tc) / vc;
  return Data->RhoL.Refine ? RefineSatDensity(T, rho, 0) : rho;
}

Extended TBwrFluid::rho_satVap(Extended T) {
  if (!DataOK) return -999;
  Extended rho = EvalAncillary(Data->RhoV, T, Tc, 1 / vc);
  const Extended cl = Data->Constant("RhoVLnTheta");
  if (cl != 0 && T > 0) rho *= std::exp(cl * std::log(T / Tc));
  return Data->RhoV.Refine ? RefineSatDensity(T, rho, 1) : rho;
}

// ---- Deuterium -------------------------------------------------------------

TDeuteriumFluid::TDeuteriumFluid(int32_t FluidIndexArg)
    : TBwrFluid(FluidIndexArg, "Deuterium.txt", TNoReference{}) {
  OwnTerms = true;  // the ideal part is this class's
  SetReferenceState();
}

namespace {

// One range of the heat capacity: c_k T^k (k = -3..3) and cE E(T).
struct TCpRange {
  Extended C[7];
  Extended CE;
};

// The antiderivatives of cp0/R (H) and cp0/(R T) (S) of one range at T,
// without their logarithmic terms (c_-1 ln T in H, c_0 ln T in S, added by
// the caller) ; U the Einstein temperature.
void RangeAntiderivatives(const TCpRange& r, Extended T, Extended U, Extended& H, Extended& S) {
  // T^-3 .. T^4 (index k + 3) by products: the integer powers of a pow
  // routine cost more than the rest of the ideal part.
  Extended pw[8];
  const Extended inv = 1 / T;
  pw[3] = 1;
  pw[4] = T;
  pw[5] = T * T;
  pw[6] = pw[5] * T;
  pw[7] = pw[6] * T;
  pw[2] = inv;
  pw[1] = inv * inv;
  pw[0] = pw[1] * inv;
  H = S = 0;
  for (int k = -3; k <= 3; ++k) {
    const Extended c = r.C[k + 3];
    if (k != -1) H += c * pw[k + 4] / (k + 1);
    if (k != 0) S += c * pw[k + 3] / k;
  }
  if (r.CE != 0) {
    const Extended x = U / T, em1 = std::expm1(x);
    H += r.CE * U / em1;
    S += r.CE * (x * (em1 + 1) / em1 - std::log(em1));
  }
}

TCpRange RangeAt(const std::vector<Extended>& A, size_t I) {
  TCpRange r;
  for (int k = 0; k < 7; ++k) r.C[k] = A[9 * I + 1 + k];
  r.CE = A[9 * I + 8];
  return r;
}

// H and S (cp0/R integrated: K and dimensionless) at T within range I of
// the heat-capacity ranges: the lowest range's antiderivatives themselves, a
// higher range's from the integrals at its lower bound (Bases: per range its
// lower bound, H and S there and its own antiderivatives there).
void RangeIntegrals(const std::vector<Extended>& Ranges, const std::vector<Extended>& Bases, Extended U,
                    Extended T0, size_t I, Extended T, Extended& H, Extended& S) {
  const TCpRange r = RangeAt(Ranges, I);
  Extended h1, s1;
  RangeAntiderivatives(r, T, U, h1, s1);
  if (I == 0) {
    H = h1 + r.C[2] * std::log(T);
    S = s1 + r.C[3] * std::log(T / T0);
  } else {
    const Extended* b = &Bases[5 * I];
    H = b[1] + (h1 - b[3] + r.C[2] * std::log(T / b[0]));
    S = b[2] + (s1 - b[4] + r.C[3] * std::log(T / b[0]));
  }
}

}  // namespace

const TDeuteriumFluid::TIdealConstants& TDeuteriumFluid::IdealConstants() const {
  if (Ideal.Of != Data.get()) {
    Ideal.Of = Data.get();
    IdealAtT = -1;
    Ideal.T0 = Data->Constant("IdealT0", 298.15);
    Ideal.P0 = Data->Constant("IdealP0", 100);
    Ideal.H0 = Data->Constant("IdealH0");
    Ideal.S0 = Data->Constant("IdealS0");
    Ideal.U = Data->Constant("EinsteinU", 3000);
    Ideal.Ranges = Data->Array("CP0RANGES");
    // Per range above the lowest: its lower bound, H and S there, and its
    // own antiderivatives there (the definite integrals start from them).
    const std::vector<Extended>& a = Ideal.Ranges;
    const size_t n = a.size() / 9;
    Ideal.Bases.assign(5 * n, 0);
    for (size_t i = 0; i + 1 < n; ++i) {
      const Extended upper = a[9 * i];
      Extended H, S;
      RangeIntegrals(a, Ideal.Bases, Ideal.U, Ideal.T0, i, upper, H, S);
      Extended h0, s0;
      RangeAntiderivatives(RangeAt(a, i + 1), upper, Ideal.U, h0, s0);
      Extended* b = &Ideal.Bases[5 * (i + 1)];
      b[0] = upper;
      b[1] = H;
      b[2] = S;
      b[3] = h0;
      b[4] = s0;
    }
  }
  return Ideal;
}

void TDeuteriumFluid::IdealIntegrals(Extended T, Extended& H, Extended& S) const {
  const TIdealConstants& c = IdealConstants();
  if (T == IdealAtT) {
    H = IdealH;
    S = IdealS;
    return;
  }
  const std::vector<Extended>& a = c.Ranges;
  const size_t n = a.size() / 9;
  H = S = 0;
  if (n == 0) return;
  size_t i = 0;
  while (i + 1 < n && T > a[9 * i]) ++i;
  RangeIntegrals(a, c.Bases, c.U, c.T0, i, T, H, S);
  IdealAtT = T;
  IdealH = H;
  IdealS = S;
}

// phi0 = ln(delta T/(delta0 T0)) + h0/(R T) - s0/R - 1 + H(T)/T - S(T),
// delta0 = vc P0 M/(R T0).
Extended TDeuteriumFluid::Phi0(Extended Tau, Extended Delta) {
  if (!DataOK || !(Tau > 0) || !(Delta > 0)) return 0;
  const Extended T = Tc / Tau;
  const TIdealConstants& c = IdealConstants();
  const Extended T0 = c.T0, P0 = c.P0, h0 = c.H0, s0 = c.S0;
  const Extended delta0 = vc * P0 * Mw / (GasConstant * T0);
  Extended H, S;
  IdealIntegrals(T, H, S);
  return std::log(Delta * T / (delta0 * T0)) + h0 / (GasConstant * T) - s0 / GasConstant - 1 + H / T - S;
}

// d phi0/d tau = -1/tau + h0/(R Tc) + H(T)/Tc: the terms of dH/dT and dS/dT
// cancel (cp0/R (tau/Tc) dT/dtau against cp0/(R T) dT/dtau).
Extended TDeuteriumFluid::Phi0_tau(Extended Tau, Extended Delta) {
  if (!DataOK || !(Tau > 0)) return 0;
  Extended H, S;
  IdealIntegrals(Tc / Tau, H, S);
  return -1 / Tau + IdealConstants().H0 / (GasConstant * Tc) + H / Tc;
}

bool TDeuteriumFluid::ResidualDeltaDerivatives(Extended Tau, Extended Delta, Extended& F, Extended& Fd, Extended& Fdd) {
  // The same evaluation as the pressure's (PhiR_delta), so that a saturation
  // pressure is the pressure of its own saturated states to the last digit.
  if (!DataOK) return false;
  Extended r[6];
  EvalPhiRFlags(HelmholtzFlag(hoValue) | HelmholtzFlag(hoD) | HelmholtzFlag(hoDD), r, Tau, Delta);
  F = r[hoValue];
  Fd = r[hoD];
  Fdd = r[hoDD];
  return true;
}

// ---- Registration ---------------------------------------------------------

void RegisterRefrigerantHydrogenEthanolFluids() {
  RegisterFluidType(49, Make<TR23Fluid>);
  RegisterFluidType(17, Make<TR123Fluid>);
  RegisterFluidType(86, [](int32_t i) -> std::unique_ptr<TFluid> {
    return std::make_unique<TDataHelmholtzFluid>(i, "R124.txt");
  });
  RegisterFluidType(73, Make<TR125Fluid>);
  RegisterFluidType(82, [](int32_t i) -> std::unique_ptr<TFluid> {
    return std::make_unique<TSatClampedFluid>(i, "R143a.txt");
  });
  RegisterFluidType(85, [](int32_t i) -> std::unique_ptr<TFluid> {
    return std::make_unique<TSatClampedFluid>(i, "R116.txt");
  });
  RegisterFluidType(80, [](int32_t i) -> std::unique_ptr<TFluid> {
    return std::make_unique<TSatClampedFluid>(i, "Ethanol.txt");
  });
  RegisterFluidType(88, [](int32_t i) -> std::unique_ptr<TFluid> {
    return std::make_unique<TSatClampedFluid>(i, "HydrogenSulfide.txt");
  });
  RegisterFluidType(65, [](int32_t i) -> std::unique_ptr<TFluid> {
    return std::make_unique<TBwrFluid>(i, "Hydrogen.txt");
  });
  RegisterFluidType(67, [](int32_t i) -> std::unique_ptr<TFluid> {
    return std::make_unique<TBwrFluid>(i, "CarbonMonoxide.txt");
  });
  RegisterFluidType(68, [](int32_t i) -> std::unique_ptr<TFluid> {
    return std::make_unique<TBwrFluid>(i, "n-Hexane.txt");
  });
  RegisterFluidType(79, Make<TDeuteriumFluid>);
}

}  // namespace kov
