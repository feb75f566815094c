/*
 * Adds transport correlations and saturated-vapour densities to the shared Helmholtz evaluation
 * for carbon dioxide, ethane and four refrigerants, reading coefficients from named tables of each
 * fluid's data. For carbon dioxide and R134a, a transport call gets T, density and pressure from
 * TransportState, puts the density on a mass basis, checks the validity range, evaluates the
 * correlation and passes the value to TransportResult. Ethane hands this work to the shared
 * hydrocarbon functions. Failures travel as Run.ErrorCode plus a return of -999. Carbon dioxide's
 * conductivity also solves extra states on the same object and reads them from
 * Program.LastFluidState, so the order of solves and reads matters there.
 */
#include "properties/CarbonDioxideEthaneRefrigerantFluids.h"

#include <cmath>
#include <string>

#include "core/CheckedMath.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/PropertyUnits.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/FluidFactory.h"
#include "properties/HydrocarbonTransport.h"

namespace kov {

namespace {

// Table Name of the fluid's data, entry k (0-based); 0 when it is short.
Extended A(const THelmholtzFluid& F, const char* Name, size_t k) {
  const std::vector<Extended>& a = F.Data->Array(Name);
  // A short table raises no error: a missing additive coefficient just drops its term, but entries
  // used as divisors, such as VISCBLEND 3, have to be in the file.
  return k < a.size() ? a[k] : Extended(0);
}

// Error Message with %%1 Range (and for a temperature %%2 the value, %%3
// empty), with the fluid's help topic; -999.
Extended RangeError(const TFluid& F, int32_t Message, const char* Range, Extended T) {
  SetMessageParam(1, Range);
  // T enters the temperature message alone; the pressure checks pass it merely to fill the
  // parameter.
  if (Message == msgTemperatureOutOfRange) {
    SetMessageParam(2, FormatAutomaticDigits(T, 3) + " K");
    SetMessageParam(3, "");
  }
  Run.ErrorCode = Message;
  if (F.HelpContext > 0) Run.PendingHelpContext = F.HelpContext;
  return -999;
}

constexpr Extended kPi = 3.14159265358979323846L;

// A transport state that failed: the two-phase error takes the help topic of
// the property; -999.
Extended TwoPhaseHelp(int32_t Help) {
  if (Run.ErrorCode == msgTwoPhaseProperty) Run.PendingHelpContext = Help;
  return -999;
}

}  // namespace

// ---- Carbon dioxide -------------------------------------------------------

TCarbonDioxideFluid::TCarbonDioxideFluid(int32_t FluidIndexArg)
    : THelmholtzFluid(FluidIndexArg, "CarbonDioxide.txt") {
  // In the constructor body virtual calls already resolve to this class's versions, which they
  // would not do from the base constructor.
  SetReferenceState();
}

// Selects the residual part or a first derivative by number: 1 is the tau derivative and 2 the
// delta derivative, the reverse of the numbering in TAmmoniaFluid::GroupedPhiR. Other kinds give 0
// without an error.
Extended TCarbonDioxideFluid::PhiRByKind(int32_t Kind, Extended Tau, Extended Delta) {
  switch (Kind) {
    case 0: return PhiR(Tau, Delta);
    case 1: return PhiR_tau(Tau, Delta);
    case 2: return PhiR_delta(Tau, Delta);
    default: return 0;
  }
}

// Dilute gas (Fenghour, Wakeham and Vesovic), a density polynomial and a
// liquid form, blended by logistic weights of unit slope around T0 and rho0.
Extended TCarbonDioxideFluid::ViscosityAt(Extended T, Extended Rho) const {
  const Extended tStar = T / A(*this, "VISCBLEND", 3);
  const Extended lnT = std::log(tStar);
  Extended lnG = 0;
  // Horner's scheme from the highest coefficient down, giving a fourth-degree polynomial in ln T*
  // with VISCA 0 as its constant.
  for (int i = 4; i >= 0; --i) lnG = lnG * lnT + A(*this, "VISCA", i);
  const Extended eta0 = A(*this, "VISCBLEND", 2) * std::sqrt(T) / std::exp(lnG);
  Extended s = 0;
  // Adding before multiplying leaves no constant term: s is the sum of VISCE[q-1] * Rho^q for q =
  // 1 to 7, so it vanishes at zero density.
  for (int q = 7; q >= 1; --q) s = (s + A(*this, "VISCE", q - 1)) * Rho;
  const Extended a = A(*this, "VISCLIQ", 0) + A(*this, "VISCLIQ", 1) * T;
  const Extended b = A(*this, "VISCLIQ", 2) + A(*this, "VISCLIQ", 3) * T;
  // Liquid form: 1/f is linear in the specific volume 1/Rho, with a and b themselves linear in T.
  const Extended f = 1 / ((1 / Rho - a) * b);
  const Extended t0 = A(*this, "VISCBLEND", 0), rho0 = A(*this, "VISCBLEND", 1);
  // the weights, written so that no exponential overflows far from T0, rho0
  auto logistic = [](Extended x) {  // 1/(1 + e^-x)
    // Either branch passes exp an argument of 0 or less. For x = 2 the weight is 0.881 and for x =
    // -2 it is 0.119, so opposite weights add up to 1.
    return x >= 0 ? 1 / (1 + std::exp(-x)) : std::exp(x) / (1 + std::exp(x));
  };
  const Extended hot = logistic(T - t0), cold = logistic(t0 - T);
  const Extended dense = logistic(Rho - rho0), thin = logistic(rho0 - Rho);
  // Far from the blend point the weights are near 0 or 1. Hot states, and cold thin ones, get eta0
  // + s; for cold dense states the eta0 terms cancel and f remains. At 5 K above t0, hot is
  // already 0.993.
  const Extended eta = eta0 + s * hot + s * thin * cold + (f - eta0) * dense * cold;
  return eta * 1e-6L;
}

Extended TCarbonDioxideFluid::Viscosity(Extended* Args) {
  Extended T, rho, P;
  if (!TransportState("Viscosity", Args, T, rho, P)) return TwoPhaseHelp(144);
  // P is in kPa. A state outside both ranges is reported here as a pressure error, whereas
  // Conductivity tests the temperature first.
  if (P > 100000) return RangeError(*this, msgPressureOutOfRange, "P <= 100 MPa", T);
  if (Settings.UnitSystem.Basis != 0) rho *= Mw;
  if (OutsideRange(T, 200, 1500)) return RangeError(*this, msgTemperatureOutOfRange, "200 K <= T <= 1500 K", T);
  return TransportResult(slotViscosity, ViscosityAt(T, rho));
}

// Solves one state from two properties and leaves it in Program.LastFluidState, so callers copy
// what they need before the next solve. The numbers used here are 1 temperature, 2 pressure, 3
// enthalpy, 4 internal energy, 6 specific volume and 7 quality. Values go in and come out in the
// user's units, hence the conversions in the callers.
bool TCarbonDioxideFluid::AuxState(int32_t Need, int32_t Kind1, Extended Value1, int32_t Kind2,
                                   Extended Value2) {
  ArgCount = 2;
  ArgKind[1] = Kind1;
  ArgKind[2] = Kind2;
  SolveState(2, Need, Kind1, Kind2, Value1, Value2);
  return Run.ErrorCode <= 0;
}

// Cp as the slope of enthalpy between two states on one isobar, 0.1 of the user's temperature unit
// apart. The basis and unit conversions are applied to the finished slope.
bool TCarbonDioxideFluid::AuxCp(Extended T, Extended P, Extended& Cp) {
  Extended tu = T, pu = P;
  ConvertOutputFromSI(1, tu);
  ConvertOutputFromSI(2, pu);
  if (!AuxState(3, 1, tu, 2, pu)) {
    // one retry a little above the given pressure (on a saturation line)
    Run.ErrorCode = 0;
    // The error code has to be cleared first because AuxState judges success by it. The 0.01 is in
    // the user's pressure unit.
    pu += 0.01L;
    if (!AuxState(3, 1, tu, 2, pu)) return false;
  }
  const Extended t1 = Program.LastFluidState[1], h1 = Program.LastFluidState[3];
  // The sign of the quality picks the direction of the step; dividing by t1 - t2 gives the right
  // sign either way.
  const Extended t2 = Program.LastFluidState[7] >= 0 ? t1 + 0.1L : t1 - 0.1L;
  // Uses pu as the first solve left it, including a raise by the retry, so both enthalpies belong
  // to the same pressure.
  if (!AuxState(3, 1, t2, 2, pu)) return false;
  Cp = (h1 - Program.LastFluidState[3]) / (t1 - t2);
  if (Settings.UnitSystem.Basis != 0) Cp /= Mw;
  ConvertInputToSI(5, Cp);
  return true;
}

// Cv as the slope of internal energy at fixed specific volume, built like AuxCp but with no retry.
// Rho comes in as kg/m^3 and must not be zero.
bool TCarbonDioxideFluid::AuxCv(Extended T, Extended Rho, Extended& Cv) {
  Extended tu = T, vu = 1 / Rho;
  // From m^3/kg to m^3/kmol: at 440.1 kg/m^3 and a molar mass of 44.01, 1/440.1 becomes 0.1.
  if (Settings.UnitSystem.Basis != 0) vu *= Mw;
  ConvertOutputFromSI(1, tu);
  ConvertOutputFromSI(6, vu);
  if (!AuxState(4, 1, tu, 6, vu)) return false;
  const Extended t1 = Program.LastFluidState[1], u1 = Program.LastFluidState[4];
  const Extended t2 = Program.LastFluidState[7] >= 0 ? t1 + 0.1L : t1 - 0.1L;
  if (!AuxState(4, 1, t2, 6, vu)) return false;
  Cv = (u1 - Program.LastFluidState[4]) / (t1 - t2);
  if (Settings.UnitSystem.Basis != 0) Cv /= Mw;
  ConvertInputToSI(5, Cv);
  return true;
}

// Density slope with pressure at constant T, in kg/m^3 per MPa, from states 0.01 % above and below
// PMPa. At 8 MPa these are 8000.8 and 7999.2 kPa.
bool TCarbonDioxideFluid::AuxDRhoDP(Extended T, Extended PMPa, Extended& Chi) {
  Extended tu = T;
  ConvertOutputFromSI(1, tu);
  Extended rho[2];
  const Extended factor[2] = {1.0001L, 0.9999L};
  for (int k = 0; k < 2; ++k) {
    Extended pu = PMPa * 1000 * factor[k];
    ConvertOutputFromSI(2, pu);
    if (!AuxState(4, 1, tu, 2, pu)) return false;
    rho[k] = 1 / Program.LastFluidState[6];
    ConvertInputToSI(15, rho[k]);
    if (Settings.UnitSystem.Basis != 0) rho[k] *= Mw;
  }
  // The difference is low minus high pressure, so the divisor is negative too; at 8 MPa it is
  // -0.0016, and a density that rises with pressure gives a positive Chi.
  Chi = (rho[1] - rho[0]) / (-0.0002L * PMPa);
  return true;
}

// Vesovic, Wakeham, Olchowy, Sengers, Watson and Millat: dilute gas, excess
// and the critical enhancement, whose susceptibilities and heat capacities
// are difference quotients of states solved on this object. The auxiliary
// states change the object's argument kinds; the call's own are put back on
// every way out, because the compiled call sets them only once.
Extended TCarbonDioxideFluid::Conductivity(Extended* Args) {
  // The guard must be built before the first AuxState call, or it would save the auxiliary kinds
  // instead of the call's own.
  struct TKindsGuard {
    TFluid& F;
    int32_t Count, Kinds[4];
    explicit TKindsGuard(TFluid& Fluid) : F(Fluid), Count(Fluid.ArgCount) {
      for (int k = 0; k < 4; ++k) Kinds[k] = Fluid.ArgKind[k];
    }
    ~TKindsGuard() {
      F.ArgCount = Count;
      for (int k = 0; k < 4; ++k) F.ArgKind[k] = Kinds[k];
    }
  } guard(*this);
  Extended T, rho, P;
  if (!TransportState("Conductivity", Args, T, rho, P)) return TwoPhaseHelp(130);
  const Extended x = Program.LastFluidState[7];
  // On a saturation line T and P do not tell liquid from vapour. Moving P by 1 %, up for liquid
  // and down for vapour, puts the auxiliary states in the phase that was asked for; rho keeps its
  // solved value.
  if (x >= 0 && x <= 0.001L) P *= 1.01L;
  else if (x >= 0.999L && x <= 1) P *= 0.99L;
  if (Settings.UnitSystem.Basis != 0) rho *= Mw;
  if (OutsideRange(T, 200, 1000)) return RangeError(*this, msgTemperatureOutOfRange, "200 K <= T <= 1000 K", T);
  if (P > 100000) return RangeError(*this, msgPressureOutOfRange, "P <= 100 MPa", T);
  const Extended pMPa = P / 1000;
  // dilute gas
  Extended cint = 0;
  // The powers of T/100 run from 1 down to -3.
  for (int i = 1; i <= 5; ++i) cint += A(*this, "CONDC", i - 1) * IntegerPower(2 - i, T / 100);
  cint = 1 + std::exp(-A(*this, "CONDCRIT", 10) / T) * cint;
  const Extended r2 = 0.4L * cint;
  const Extended tStar = T / A(*this, "VISCBLEND", 3);
  Extended z = 0;
  for (int i = 0; i <= 7; ++i) z += A(*this, "CONDB", i) / IntegerPower(i, tStar);
  const Extended lambda0 = A(*this, "CONDCRIT", 9) * std::sqrt(T) * (1 + r2) / z;
  // excess
  Extended excess = 0;
  for (int i = 4; i >= 1; --i) excess = (excess + A(*this, "CONDD", i - 1)) * rho;
  // critical enhancement
  const Extended pcS = A(*this, "CONDCRIT", 0), rhocS = A(*this, "CONDCRIT", 1);
  const Extended tR = A(*this, "CONDCRIT", 2), xi0 = A(*this, "CONDCRIT", 3);
  const Extended gammaAmp = A(*this, "CONDCRIT", 4), nu = A(*this, "CONDCRIT", 5);
  const Extended gamma = A(*this, "CONDCRIT", 6), qD = A(*this, "CONDCRIT", 7);
  const Extended tSwitch = A(*this, "CONDCRIT", 8);
  Extended lambdaC = 0;
  Extended chiT, chiR, dChi;
  // From tSwitch upwards the slope is taken at tSwitch instead of T, and the fading with
  // temperature is left to the exponential on xi below.
  if (T < tSwitch) {
    if (!AuxDRhoDP(T, pMPa, chiT) || !AuxDRhoDP(tR, pMPa, chiR)) return -999;
    dChi = pcS * rho * T * chiT / (rhocS * rhocS * Tc) - (pcS * rho * tR * chiR / (rhocS * rhocS * Tc)) * tR / T;
  } else {
    if (!AuxDRhoDP(tSwitch, pMPa, chiT) || !AuxDRhoDP(tR, pMPa, chiR)) return -999;
    dChi = pcS * rho * chiT / (rhocS * rhocS) - (pcS * rho * chiR / (rhocS * rhocS)) * tR / tSwitch;
  }
  // Without a positive difference the fractional power has no use and lambdaC stays 0, which also
  // spares the heat capacity solves.
  if (dChi > 0) {
    Extended xi = xi0 * PowerOf(dChi / gammaAmp, nu / gamma);
    // The correlation length shrinks by a factor e per 10 K: 20 K above tSwitch it is down to
    // 0.135 of its value.
    if (T >= tSwitch) xi *= std::exp(-(T - tSwitch) / 10);
    Extended cp, cv;
    if (!AuxCp(T, P, cp) || !AuxCv(T, rho, cv)) return -999;
    const Extended qx = qD * xi;
    // For small qx both omega0 and omega approach (2/pi) qx, so their difference, and the
    // enhancement with it, dies out away from the critical region.
    const Extended omega0 = (2 / kPi) * (1 - std::exp(-1 / (1 / qx + (qx * rhocS / rho) * (qx * rhocS / rho) / 3)));
    const Extended omega = (2 / kPi) * (((cp - cv) / cp) * std::atan(qx) + (cv / cp) * qx);
    // Takes back the 1e-6 that ViscosityAt applies at its end.
    const Extended eta = ViscosityAt(T, rho) * 1e6L;
    lambdaC = 1.39446862E-23L * T * rho * cp * 1e12L / (18.84955592154L * eta * xi) * (omega - omega0);
  }
  // The three parts are summed in mW/(m K) and handed on in W/(m K).
  return TransportResult(slotConductivity, (lambda0 + excess + lambdaC) / 1000);
}

// ---- Ethane ---------------------------------------------------------------

TEthaneFluid::TEthaneFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Ethane.txt") {
  SetReferenceState();
}

Extended TEthaneFluid::Viscosity(Extended* Args) {
  // Has to come before Data is dereferenced for the table.
  if (NoData()) return -999;
  return HydrocarbonViscosity(*this, Data->Array("HCTRANSPORT"), Args);
}

Extended TEthaneFluid::Conductivity(Extended* Args) {
  if (NoData()) return -999;
  return HydrocarbonConductivity(*this, Data->Array("HCTRANSPORT"), Args);
}

// ---- R134a ----------------------------------------------------------------

TR134aFluid::TR134aFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "R134a.txt") {
  SetReferenceState();
}

// rho'' = f exp(sum a_i |theta|^t_i) on the ancillaries' own 374.18 K; the
// absolute value keeps the equation smooth above that temperature.
Extended TR134aFluid::rho_satVap(Extended T) {
  if (NoData()) return -999;
  // The file's own reducing temperature applies when it gives one; otherwise Tc stands in.
  const Extended tAnc = Data->PSat.TRed > 0 ? Data->PSat.TRed : Tc;
  const Extended th = std::fabs(1 - T / tAnc);
  // The order pairs with RHOV 1 to 5, entry 0 being the factor f, so the exponents cannot be
  // sorted on their own.
  const Extended expo[5] = {1.0L / 3, 2.0L / 3, 0.5L, 2.25L, 5.5L};
  Extended sum = 0;
  for (int i = 0; i < 5; ++i) sum += A(*this, "RHOV", i + 1) * PowerOf(th, expo[i]);
  // The last argument selects the saturated vapour; the helium code passes 0 there for liquid.
  return RefineSatDensity(T, A(*this, "RHOV", 0) * std::exp(sum), 1);
}

Extended TR134aFluid::ViscosityAt(Extended T, Extended Rho) const {
  // e counts from 1 and c from 0, so e(1) is VISC entry 0 while c(1) is VISCDILUTE entry 1.
  auto e = [this](int k) { return A(*this, "VISC", k - 1); };
  auto c = [this](int k) { return A(*this, "VISCDILUTE", k); };
  const Extended rr = Rho / c(6);
  const Extended L = std::log(T / c(5));
  const Extended omega = std::exp(c(2) + c(3) * L + c(4) * L * L);
  const Extended eta0 = c(0) * std::sqrt(Mw * T) / (c(1) * c(1) * omega);
  const Extended tr = T / Tc;
  const Extended d0 = e(10) / (1 + e(8) * tr + e(9) * tr * tr);
  // Each term vanishes at rr = 0, the last two by cancelling, which leaves eta0 alone for the
  // dilute gas. The term in d0 - rr has a pole at rr = d0, so rr must stay below it.
  const Extended excess = e(1) * rr +
                          (e(2) / IntegerPower(6, tr) + e(3) / (tr * tr) + e(4) / std::sqrt(tr) + e(5) * tr * tr) *
                              rr * rr +
                          e(6) * rr * rr * rr + e(7) / (d0 - rr) - e(7) / d0;
  return (eta0 + excess) / 1000;
}

Extended TR134aFluid::Viscosity(Extended* Args) {
  Extended T, rho, P;
  if (!TransportState("Viscosity", Args, T, rho, P)) return TwoPhaseHelp(144);
  if (Settings.UnitSystem.Basis != 0) rho *= Mw;
  // rr is the density over the reducing density. The limit is read from the table while the
  // message spells out 2.97, so the two have to be changed together.
  const Extended rr = rho / A(*this, "VISCDILUTE", 6), rrMax = A(*this, "VISCDILUTE", 7);
  if (rr > rrMax || rr < 0) {
    Run.ErrorText = "The R134a viscosity correlation is valid for critical densities between 0 and 2.97. "
                    "The critical density for this state is " +
                    FormatNumber(rr, Settings.MessageNumberFormat);
    Run.ErrorCode = msgTextInErrorText;
    return -999;
  }
  return TransportResult(slotViscosity, ViscosityAt(T, rho));
}

// ---- R22 ------------------------------------------------------------------

TR22Fluid::TR22Fluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "R22.txt") {
  SetReferenceState();
}

// ln(rho''/rho_r) = sum a_i theta^t_i + a ln(T/Tc), refined.
Extended TR22Fluid::rho_satVap(Extended T) {
  if (NoData()) return -999;
  const Extended theta = 1 - T / Tc;
  const Extended expo[7] = {1.0L / 3, 2.0L / 3, 1, 2, 7.0L / 3, 11.0L / 3, 8};
  // At T = Tc the logarithm and the powers of theta are all 0, so the estimate is exactly 1/vc,
  // the critical density.
  Extended sum = A(*this, "RHOV", 7) * std::log(T / Tc);
  for (int i = 0; i < 7; ++i) sum += A(*this, "RHOV", i) * PowerOf(theta, expo[i]);
  return RefineSatDensity(T, std::exp(sum) / vc, 1);
}

// ---- R32 ------------------------------------------------------------------

TR32Fluid::TR32Fluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "R32.txt") {
  SetReferenceState();
}

// Above the switch temperature rho'' = f exp(sum a_i theta^t_i); at and below
// it the ideal-gas density of the ancillary pressure (with its own gas
// constant); refined either way.
Extended TR32Fluid::rho_satVap(Extended T) {
  if (NoData()) return -999;
  Extended rho;
  // RHOV mixes roles: 0 is the factor, 1 to 4 the coefficients, 5 the switch temperature and 6 the
  // gas constant.
  if (T > A(*this, "RHOV", 5)) {
    const Extended theta = 1 - T / Tc;
    const Extended expo[4] = {1.0L / 3, 2.0L / 3, 4.0L / 3, 11.0L / 3};
    Extended sum = 0;
    for (int i = 0; i < 4; ++i) sum += A(*this, "RHOV", i + 1) * PowerOf(theta, expo[i]);
    rho = A(*this, "RHOV", 0) * std::exp(sum);
  } else {
    // rho = P M / (R T), with R on a molar basis because Mw stands in the numerator.
    rho = P_satAnc(T, 1) * Mw / (A(*this, "RHOV", 6) * T);
  }
  return RefineSatDensity(T, rho, 1);
}

// ---- R152a ----------------------------------------------------------------

TR152aFluid::TR152aFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "R152a.txt") {
  SetReferenceState();
}

// ln(rho''/rho_r) = sum c_i theta^((k_i+1)/3) + a ln(Tc/T) + b theta^0.325.
Extended TR152aFluid::rho_satVap(Extended T) {
  if (NoData()) return -999;
  const Extended theta = 1 - T / Tc;
  // Stored as integers and turned into exponents below: 1 gives 2/3 and 59 gives 20.
  const int k[7] = {1, 3, 4, 5, 15, 58, 59};
  Extended sum = A(*this, "RHOV", 7) * std::log(Tc / T) + A(*this, "RHOV", 8) * PowerOf(theta, 0.325L);
  for (int i = 0; i < 7; ++i) sum += A(*this, "RHOV", i) * PowerOf(theta, (k[i] + 1) / 3.0L);
  // The ancillary value is the final result here; the R134a, R22 and R32 versions pass theirs
  // through RefineSatDensity.
  return std::exp(sum) / vc;
}

// ---- Registration ---------------------------------------------------------

namespace {
// Gives each class a plain function of the same signature, so the registry can hold them alike and
// build an object from its index.
template <class T>
std::unique_ptr<TFluid> Make(int32_t Index) {
  return std::make_unique<T>(Index);
}
}  // namespace

// Indices 29 and 43 share one class; the constructor receives the index, which is what tells the
// two names apart.
void RegisterCarbonDioxideEthaneRefrigerantFluids() {
  RegisterFluidType(29, Make<TCarbonDioxideFluid>);  // CarbonDioxide
  RegisterFluidType(43, Make<TCarbonDioxideFluid>);  // R744
  RegisterFluidType(48, Make<TEthaneFluid>);
  RegisterFluidType(47, Make<TR134aFluid>);
  RegisterFluidType(57, Make<TR22Fluid>);
  RegisterFluidType(37, Make<TR32Fluid>);
  RegisterFluidType(58, Make<TR152aFluid>);
}

}  // namespace kov
