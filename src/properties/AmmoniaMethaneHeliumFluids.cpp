#include "properties/AmmoniaMethaneHeliumFluids.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedMath.h"
#include "core/MessageNumbers.h"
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
  return k < a.size() ? a[k] : Extended(0);
}

// The transport state of a correlation: T in K, rho in kg/m^3 on either basis.
bool CorrelationState(THelmholtzFluid& F, const char* Name, Extended* Args, Extended& T, Extended& Rho) {
  Extended P;
  if (!F.TransportState(Name, Args, T, Rho, P)) {
    // the two-phase error takes the help topic of the property
    if (Run.ErrorCode == msgTwoPhaseProperty) Run.PendingHelpContext = Name[0] == 'V' ? 144 : 130;
    return false;
  }
  if (Settings.UnitSystem.Basis != 0) Rho *= F.Mw;  // kmol/m^3 -> kg/m^3
  return true;
}

}  // namespace

// ---- Ammonia ------------------------------------------------------------

TAmmoniaFluid::TAmmoniaFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Ammonia.txt") {
  if (DataOK) {
    // The groups must match the file's terms: polynomial terms first, then
    // exponential ones with c = 1, 2, 3 in the stated ranges; otherwise the
    // layer's evaluator serves all terms.
    const std::vector<Extended>& g = Data->Array("GROUPS");
    const std::vector<TResidualTerm>& r = Data->Residual;
    Grouped = g.size() == 4 && static_cast<size_t>(g[3]) == r.size();
    for (size_t i = 0; Grouped && i < r.size(); ++i) {
      int c = 0;
      for (int k = 0; k < 4; ++k)
        if (static_cast<Extended>(i + 1) > g[k]) c = k + 1;
      Grouped = c == 0 ? r[i].Form == TResidualTerm::Poly : r[i].Form == TResidualTerm::Exp && r[i].C == c;
    }
    // The powers each call forms once: delta^0 .. delta^MostDelta and
    // tau^-MostTauDown .. tau^MostTauUp, and sqrt(tau) for the terms whose
    // tau exponent is half an odd number (ammonia's 1.5, -0.5, 0.5, 7.5).
    for (int k = 0; Grouped && k < 4; ++k) GroupEnd[k] = static_cast<int>(g[k]);
    MostDelta = 3;  // the groups' delta^c
    for (size_t i = 0; Grouped && i < r.size(); ++i) {
      const TResidualTerm& t = r[i];
      if (!t.DInt || t.ID < 0 || t.ID > MostTabledPower) {
        Grouped = false;
        break;
      }
      MostDelta = std::max(MostDelta, t.ID);
      TTauPower w;
      const Extended twice = 2 * t.T;
      if (t.TInt || (twice == std::floor(twice) && std::fabs(twice) <= 2 * MostTabledPower)) {
        w.Whole = static_cast<int>(std::floor(t.T));
        w.Half = !t.TInt && t.T != w.Whole;
        AnyHalf = AnyHalf || w.Half;
        if (w.Whole > MostTabledPower || -w.Whole > MostTabledPower) w.Other = true;
        else if (w.Whole >= 0) MostTauUp = std::max(MostTauUp, w.Whole);
        else MostTauDown = std::max(MostTauDown, -w.Whole);
      } else {
        w.Other = true;
      }
      TauPowers.push_back(w);
      TermDelta.push_back(t.ID);
      TermD.push_back(t.D);
      TermT.push_back(t.T);
    }
    TauPart.assign(TauPowers.size(), 0);
    OwnTerms = Grouped;
  }
  SetReferenceState();
}

Extended TAmmoniaFluid::GroupedPhiR(int Kind, Extended Tau, Extended Delta) {
  const std::vector<TResidualTerm>& r = Data->Residual;
  const size_t count = TauPart.size();
  // Each power once, one multiplication (or division) after another as
  // IntegerPower forms it, at a fraction of the cost of a power function
  // per term; a half power is the whole one times sqrt(tau). The terms'
  // parts in tau are kept for the next call at the same tau.
  Extended dp[MostTabledPower + 1];
  if (!PartKnown || !(Tau == PartTau)) {
    Extended up[MostTabledPower + 1], down[MostTabledPower + 1];
    up[0] = down[0] = 1;
    for (int k = 1; k <= MostTauUp; ++k) up[k] = up[k - 1] * Tau;
    for (int k = 1; k <= MostTauDown; ++k) down[k] = down[k - 1] / Tau;
    const Extended rootTau = AnyHalf ? std::sqrt(Tau) : Extended(1);
    for (size_t i = 0; i < count; ++i) {
      const TTauPower& w = TauPowers[i];
      const TResidualTerm& t = r[i];
      Extended tt;
      if (w.Other) tt = t.TInt ? IntegerPower(t.IT, Tau) : std::pow(Tau, t.T);
      else tt = (w.Whole >= 0 ? up[w.Whole] : down[-w.Whole]) * (w.Half ? rootTau : Extended(1));
      TauPart[i] = t.N * tt;
    }
    PartTau = Tau;
    PartKnown = true;
  }
  dp[0] = 1;
  for (int k = 1; k <= MostDelta; ++k) dp[k] = dp[k - 1] * Delta;
  const Extended* part = TauPart.data();
  const int* id = TermDelta.data();
  Extended total = 0;
  size_t i = 0;
  for (int group = 0; group < 4; ++group) {
    const int c = group;  // 0: the polynomial terms
    const Extended dc = c > 0 ? dp[c] : Extended(0);
    const size_t end = static_cast<size_t>(GroupEnd[group]);
    Extended sum = 0;
    switch (Kind) {
      case 0:
        for (; i < end; ++i) sum += part[i] * dp[id[i]];
        break;
      case 1:
        for (; i < end; ++i) sum += part[i] * dp[id[i]] * (TermD[i] - c * dc);
        sum /= Delta;
        break;
      default:
        for (; i < end; ++i) sum += part[i] * dp[id[i]] * TermT[i];
        sum /= Tau;
        break;
    }
    total += c > 0 ? sum * std::exp(-dc) : sum;
  }
  return total;
}

Extended TAmmoniaFluid::PhiR(Extended Tau, Extended Delta) {
  return Grouped ? GroupedPhiR(0, Tau, Delta) : THelmholtzFluid::PhiR(Tau, Delta);
}
Extended TAmmoniaFluid::PhiR_delta(Extended Tau, Extended Delta) {
  return Grouped ? GroupedPhiR(1, Tau, Delta) : THelmholtzFluid::PhiR_delta(Tau, Delta);
}
Extended TAmmoniaFluid::PhiR_tau(Extended Tau, Extended Delta) {
  return Grouped ? GroupedPhiR(2, Tau, Delta) : THelmholtzFluid::PhiR_tau(Tau, Delta);
}

// p = Pc exp(c0 + c1 T + c2/T + c3 T^2 + c4 theta^1.5); the quality is not read.
Extended TAmmoniaFluid::P_satAnc(Extended T, Extended) {
  if (NoData()) return -999;
  const Extended theta = 1 - T / Tc;
  return Pc * std::exp(A(*this, "PSAT", 0) + A(*this, "PSAT", 1) * T + A(*this, "PSAT", 2) / T +
                       A(*this, "PSAT", 3) * T * T + A(*this, "PSAT", 4) * PowerOf(theta, 1.5L));
}

// rho'' = Psat/(T R/M)/Z with the saturated vapour's compressibility
// Z = z0 + z1 theta^(1/3) + z2 theta^(2/3) + z3 theta, refined.
Extended TAmmoniaFluid::rho_satVap(Extended T) {
  if (NoData()) return -999;
  const Extended theta = 1 - T / Tc;
  const Extended z = A(*this, "ZVAP", 0) + A(*this, "ZVAP", 1) * PowerOf(theta, 1.0L / 3) +
                     A(*this, "ZVAP", 2) * PowerOf(theta, 2.0L / 3) + A(*this, "ZVAP", 3) * theta;
  const Extended rho = P_satAnc(T, 1) / (T * SpecificR()) / z;
  return RefineSatDensity(T, rho, 1);
}

Extended TAmmoniaFluid::ViscosityAt(Extended T, Extended Rho) const {
  const Extended tStar = T / 386, sigma = 0.2957L;
  const Extended lnT = std::log(tStar);
  Extended lnS = 0;
  for (int i = 4; i >= 0; --i) lnS = lnS * lnT + A(*this, "VISCA", i);
  const Extended eta0 = 100 * 0.021357L * std::sqrt(Mw * T) / (sigma * sigma * std::exp(lnS));
  Extended b = 0;
  for (int i = 0; i <= 12; ++i) b += A(*this, "VISCB", i) * PowerOf(tStar, -i / 2.0L);
  b *= 0.6022137L * sigma * sigma * sigma;
  const Extended rhoMol = Rho / Mw;  // mol/dm^3
  Extended excess = 0;
  const std::vector<Extended>& d = Data->Array("VISCD");
  for (size_t k = 0; k + 2 < d.size(); k += 3)
    excess += d[k + 2] * IntegerPower(static_cast<int>(d[k]), rhoMol) /
              IntegerPower(static_cast<int>(d[k + 1]), tStar);
  return (eta0 * (1 + b * rhoMol) + excess) * 1e-6L;
}

Extended TAmmoniaFluid::ConductivityAt(Extended T, Extended Rho) const {
  auto c = [this](int k) { return A(*this, "COND", k); };
  return c(0) * Rho * Rho + c(1) * Rho + c(2) * Rho * Rho * Rho + c(3) * IntegerPower(4, Rho) + c(4) +
         c(5) * T + c(6) * T * T + c(7) * T * T * T + c(8) * IntegerPower(4, T);
}

Extended TAmmoniaFluid::Viscosity(Extended* Args) {
  Extended T, rho;
  if (!CorrelationState(*this, "Viscosity", Args, T, rho)) return -999;
  return TransportResult(slotViscosity, ViscosityAt(T, rho));
}

Extended TAmmoniaFluid::Conductivity(Extended* Args) {
  Extended T, rho;
  if (!CorrelationState(*this, "Conductivity", Args, T, rho)) return -999;
  return TransportResult(slotConductivity, ConductivityAt(T, rho));
}

// ---- Methane --------------------------------------------------------------

TMethaneFluid::TMethaneFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Methane.txt") {
  SetReferenceState();
}

Extended TMethaneFluid::rho_satLiq(Extended T) {
  if (NoData()) return -999;
  return T >= Tc ? 1 / vc : THelmholtzFluid::rho_satLiq(T);
}

Extended TMethaneFluid::Viscosity(Extended* Args) {
  if (NoData()) return -999;
  return HydrocarbonViscosity(*this, Data->Array("HCTRANSPORT"), Args);
}

Extended TMethaneFluid::Conductivity(Extended* Args) {
  if (NoData()) return -999;
  return HydrocarbonConductivity(*this, Data->Array("HCTRANSPORT"), Args);
}

// ---- Helium ---------------------------------------------------------------

THeliumFluid::THeliumFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Helium.txt") {
  SetReferenceState();
}

// The lambda line, not a triple point, ends helium's liquid range.
Extended THeliumFluid::T_triple() {
  if (ProbeOnly == 0 && Run.ErrorCode <= 0) {
    SetMessageParam(1, "Triple point");
    Run.ErrorCode = msgPropertiesNotAvailable;
  }
  return -999;
}

// p = exp(a (1 - Tr)^b + sum_{i=-1..8} c_i Tr^i)/1000 kPa.
Extended THeliumFluid::P_satAnc(Extended T, Extended) {
  if (NoData()) return -999;
  const Extended tr = T / Tc;
  Extended sum = A(*this, "PSAT", 0) * PowerOf(1 - tr, A(*this, "PSAT", 1));
  for (int i = -1; i <= 8; ++i) sum += A(*this, "PSAT", 3 + i) * IntegerPower(i, tr);
  return std::exp(sum) / 1000;
}

// A = (T - a0)/a1, B = c1 ln A + sum_{i=2..4} c_i (1 - A^((i-5)/3))
// + sum_{i=5..8} c_i (1 - A^((i-4)/3)); liquid (b0 + b1 e^B) M, vapour
// (b0 - b2 e^B) M. A is kept at 1E-6 or above, so that at and above the
// ancillary's own critical temperature both densities are the critical one
// (for the liquid too: its logarithm would otherwise have no value there).
Extended THeliumFluid::AncillaryDensity(Extended T, bool Liquid) const {
  Extended a = (T - A(*this, "RHOSAT", 0)) / A(*this, "RHOSAT", 1);
  if (a < 1e-6L) a = 1e-6L;
  const char* table = Liquid ? "RHOLC" : "RHOVC";
  Extended b = A(*this, table, 0) * std::log(a);
  for (int i = 2; i <= 4; ++i) b += A(*this, table, i - 1) * (1 - PowerOf(a, (i - 5) / 3.0L));
  for (int i = 5; i <= 8; ++i) b += A(*this, table, i - 1) * (1 - PowerOf(a, (i - 4) / 3.0L));
  const Extended base = A(*this, "RHOSAT", 2);
  return (Liquid ? base + A(*this, "RHOSAT", 3) * std::exp(b) : base - A(*this, "RHOSAT", 4) * std::exp(b)) *
         Mw;
}

Extended THeliumFluid::rho_satLiq(Extended T) {
  if (NoData()) return -999;
  return RefineSatDensity(T, AncillaryDensity(T, true), 0);
}

Extended THeliumFluid::rho_satVap(Extended T) {
  if (NoData()) return -999;
  return RefineSatDensity(T, AncillaryDensity(T, false), 1);
}

Extended THeliumFluid::ViscosityAt(Extended T, Extended Rho) const {
  auto poly = [this](const char* table, Extended L) {
    return A(*this, table, 0) / L + A(*this, table, 1) + A(*this, table, 2) * L +
           A(*this, table, 3) * L * L + A(*this, table, 4) * L * L * L;
  };
  auto f1 = [&](Extended t) { return poly("VISCF1", std::log(t)); };
  auto f2 = [&](Extended rho, Extended t) {
    const Extended L = std::log(t), r = 0.001L * rho;
    return poly("VISCF2A", L) * r * r + poly("VISCF2B", L) * r + poly("VISCF2C", L) * r * r * r;
  };
  if (T <= 100) return std::exp(f1(T) + f2(Rho, T)) * 1e-7L;
  const Extended t = T < 300 ? T : Extended(300);
  const Extended dilute = A(*this, "VISCHIGH", 0) * PowerOf(T, A(*this, "VISCHIGH", 1)) *
                          std::exp(A(*this, "VISCHIGH", 2) / T + A(*this, "VISCHIGH", 3) / (T * T) +
                                   A(*this, "VISCHIGH", 4));
  return (dilute + std::exp(f1(t) + f2(Rho, t)) - std::exp(f1(t) + f2(1e-6L, t))) * 1e-7L;
}

Extended THeliumFluid::ConductivityAt(Extended T, Extended Rho) const {
  Extended sum = 0;
  for (int i = 1; i <= 4; ++i) sum += A(*this, "COND0", 1 + i) / IntegerPower(i, T);
  const Extended dilute = A(*this, "COND0", 0) * PowerOf(T, A(*this, "COND0", 1)) * std::exp(sum);
  auto e = [this](int k) { return A(*this, "CONDE", k - 1); };
  const Extended t13 = PowerOf(T, 1.0L / 3), t23 = PowerOf(T, 2.0L / 3);
  const Extended excess = (e(1) + e(2) * t13 + e(3) * t23 + e(4) / T) * Rho * Rho * std::log(Rho / 68) +
                          (e(5) * t13 + e(6) + e(7) * t23) * Rho * Rho * Rho +
                          (e(8) + e(9) * T + e(10) * t13 + e(11) * t23) * Rho;
  return dilute + excess;
}

Extended THeliumFluid::Viscosity(Extended* Args) {
  Extended T, rho;
  if (!CorrelationState(*this, "Viscosity", Args, T, rho)) return -999;
  return TransportResult(slotViscosity, ViscosityAt(T, rho));
}

Extended THeliumFluid::Conductivity(Extended* Args) {
  Extended T, rho;
  if (!CorrelationState(*this, "Conductivity", Args, T, rho)) return -999;
  return TransportResult(slotConductivity, ConductivityAt(T, rho));
}

// ---- Registration ---------------------------------------------------------

namespace {
template <class T>
std::unique_ptr<TFluid> Make(int32_t Index) {
  return std::make_unique<T>(Index);
}
}  // namespace

void RegisterAmmoniaMethaneHeliumFluids() {
  RegisterFluidType(41, Make<TAmmoniaFluid>);  // R717
  RegisterFluidType(50, Make<TAmmoniaFluid>);  // Ammonia
  RegisterFluidType(51, Make<TMethaneFluid>);
  RegisterFluidType(33, Make<THeliumFluid>);
}

}  // namespace kov
