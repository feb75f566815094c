#include "properties/TolueneR227eaFluids.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedMath.h"
#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "properties/FluidFactory.h"

namespace kov {

namespace {

Extended A(const THelmholtzFluid& F, const char* Name, size_t k) {
  const std::vector<Extended>& a = F.Data->Array(Name);
  return k < a.size() ? a[k] : Extended(0);
}

}  // namespace

TReducedTemperatureAncillaryFluid::TReducedTemperatureAncillaryFluid(int32_t FluidIndexArg,
                                                                     const std::string& DataFile, bool CapAtPcArg)
    : THelmholtzFluid(FluidIndexArg, DataFile), CapAtPc(CapAtPcArg) {}

Extended TReducedTemperatureAncillaryFluid::P_satAnc(Extended T, Extended) {
  if (NoData()) return -999;
  const std::vector<Extended>& c = Data->Array("PSAT");
  const Extended x = T / Tc;
  Extended sum = 0;
  for (size_t i = c.size(); i-- > 0;) sum = sum * x + c[i];
  const Extended P = Pc * std::exp(sum / x);
  return CapAtPc && P > Pc ? Pc : P;
}

Extended TReducedTemperatureAncillaryFluid::rho_satLiq(Extended T) {
  if (NoData()) return -999;
  const Extended rhoR = 1 / vc;
  if (std::fabs(T - Tc) < 1e-5L) return rhoR;
  const Extended rho = EvalAncillary(Data->RhoL, T, Tc, rhoR);
  if (!(rho > rhoR)) return rhoR;
  return RefineSatDensity(T, rho, 0);
}

Extended LiquidVapourConductivity(THelmholtzFluid& F, Extended* Args) {
  Extended T, rho, P;
  const bool ok = F.TransportState("Conductivity", Args, T, rho, P);
  F.ArgCount = 2;
  if (!ok) {
    if (Run.ErrorCode == msgTwoPhaseProperty) Run.PendingHelpContext = 130;
    return -999;
  }
  const Extended x = Program.LastFluidState[7];
  Extended lambda;
  if (x <= 0.999L)
    lambda = std::pow(10.0L, A(F, "COND", 0) + A(F, "COND", 1) * PowerOf(1 - T / A(F, "COND", 2), 2.0L / 7));
  else
    lambda = A(F, "COND", 3) + T * (A(F, "COND", 4) + T * A(F, "COND", 5));
  ConvertOutputFromSI(10, lambda);
  return lambda;
}

// ---- Toluene, R227ea -----------------------------------------------------------

TTolueneFluid::TTolueneFluid(int32_t FluidIndexArg)
    : TReducedTemperatureAncillaryFluid(FluidIndexArg, "Toluene.txt", false) {
  SetReferenceState();
}

Extended TTolueneFluid::Conductivity(Extended* Args) {
  if (NoData()) return -999;
  return LiquidVapourConductivity(*this, Args);
}

TR227eaFluid::TR227eaFluid(int32_t FluidIndexArg)
    : TReducedTemperatureAncillaryFluid(FluidIndexArg, "R227ea.txt", true) {
  SetReferenceState();
}

// ---- Neon --------------------------------------------------------------------

TNeonFluid::TNeonFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Neon.txt") {
  SetReferenceState();
}

Extended TNeonFluid::Phi0(Extended Tau, Extended Delta) {
  if (Delta > 0) return THelmholtzFluid::Phi0(Tau, Delta);
  return THelmholtzFluid::Phi0(Tau, 1e-6L);
}

Extended TNeonFluid::P_satAnc(Extended T, Extended) {
  if (NoData()) return -999;
  const std::vector<Extended>& c = Data->Array("PSATC");
  const std::vector<Extended>& e = Data->Array("PSATE");
  const Extended x = T / Tc;
  Extended sum = 0;
  for (size_t i = 0; i < c.size() && i < e.size(); ++i) sum += c[i] * std::pow(x, e[i]);
  return Pc * std::exp(sum);
}

Extended TNeonFluid::rho_satLiq(Extended T) {
  if (NoData()) return -999;
  const std::vector<Extended>& b = Data->Array("RHOLC");
  const std::vector<Extended>& e = Data->Array("RHOLE");
  const Extended a = (Tc - T) / T;
  Extended sum = 1 + Data->Constant("RHOLLN", 0) * std::log(T / Tc);
  for (size_t i = 0; i < b.size() && i < e.size(); ++i) sum += b[i] * PowerOf(a, e[i]);
  return RefineSatDensity(T, sum / vc, 0);
}

// ---- Xenon -------------------------------------------------------------------

TSwitchedPolynomialFluid::TSwitchedPolynomialFluid(int32_t FluidIndexArg, const std::string& DataFile)
    : THelmholtzFluid(FluidIndexArg, DataFile) {
  OwnTerms = true;
  if (DataOK) {
    AlwaysD = static_cast<int>(Data->Constant("ALWAYSD", 9));
    NearCritical = Data->Constant("NEARCRIT22", 1) != 0 ? 16 : 8;
    for (int k = 0; k < 8; ++k) Bounds[k] = A(*this, "BOUNDS", static_cast<size_t>(k));
  }
}

TXenonFluid::TXenonFluid(int32_t FluidIndexArg) : TSwitchedPolynomialFluid(FluidIndexArg, "Xenon.txt") {
  SetReferenceState();
}

TKryptonFluid::TKryptonFluid(int32_t FluidIndexArg) : TSwitchedPolynomialFluid(FluidIndexArg, "Krypton.txt") {
  SetReferenceState();
}

// Term order: the always-active block (d = 1..AlwaysD within each t = 0, 1,
// 2, 4), ten t = 22 and ten t = 25.83 terms (d = 0..9), four single d = 0
// terms, then the two near-critical blocks.
void TSwitchedPolynomialFluid::TermExponents(int i, int& D, Extended& T) const {
  static const Extended tAlways[4] = {0, 1, 2, 4};
  const int nA = 4 * AlwaysD;
  if (i < nA) {
    D = i % AlwaysD + 1;
    T = tAlways[i / AlwaysD];
  } else if (i < nA + 10) {
    D = i - nA;
    T = 22;
  } else if (i < nA + 20) {
    D = i - nA - 10;
    T = 25.83L;
  } else if (i < nA + 24) {
    D = 0;
    T = (i == nA + 20 || i == nA + 23) ? 22 : 25.83L;
  } else {
    const int k = (i - nA - 24) % NearCritical;  // within its block
    D = k % 8;
    T = k < 8 ? 251 : 22;
  }
}

bool TSwitchedPolynomialFluid::TermActive(int i, Extended Delta, Extended Tau) const {
  const Extended bA = Bounds[0], bB = Bounds[1], bC = Bounds[2], bD = Bounds[3];
  const Extended bE = Bounds[4], bF = Bounds[5], bG = Bounds[6], bH = Bounds[7];
  const int nA = 4 * AlwaysD;
  if (i < nA) return true;
  if (i < nA + 10) return bA < Delta && Delta <= bB;
  if (i < nA + 20) return bB < Delta && Delta < bC;
  if (i == nA + 20) return bA < Delta && Delta < bC && (Delta <= bD || Tau <= 1);
  if (i == nA + 21) return 1 < Delta && Delta < bC && Tau > 1;
  if (i < nA + 24) return Delta >= bC && Tau < 1;
  if (!(bG < Tau && Tau < bF)) return false;
  if (i < nA + 24 + NearCritical) return bE < Delta && Delta <= bD;
  return bD < Delta && Delta < bH;
}

Extended TSwitchedPolynomialFluid::SwitchDensity(Extended Tau, Extended Delta) const {
  const auto& m = Program.SwitchSideStates;
  for (size_t k = 0; k + 3 < m.size(); k += 4)
    if (m[k] == EosFluidIndex && m[k + 3] > 0 && std::fabs(Tau - m[k + 1]) <= 1E-13L * Tau &&
        std::fabs(Delta - m[k + 2]) <= 1E-12L * Delta)
      return m[k + 3];
  return Delta;
}

namespace {

// The half-widths, in reduced density, of the bands over which the blocks
// of terms meeting at the switches A and C are blended.
constexpr Extended BlendHalfWidthA = 0.15L, BlendHalfWidthC = 0.1L;

}  // namespace

Extended TSwitchedPolynomialFluid::Residual(int Which, Extended Tau, Extended Delta) const {
  const Extended side = SwitchDensity(Tau, Delta);
  if (side == Delta) {
    // The blocks that meet at A (the dilute block and the dense ones) and
    // at C (the liquid's blocks) differ there by a few parts in 1E4 of
    // phir: switched at once, p, h, s and cp step (krypton's liquid 156 kPa
    // and 14 % in cp at -99 C, xenon's vapour 19 % in cp at 1 C). Over a
    // band around each, phir is the blend (1 - S) phir_below + S phir_above
    // of the two sides' equations, S rising from 0 to 1 with its first and
    // second derivatives 0 at both ends, so that p, h, s, cp and the speed
    // of sound are continuous; both sides follow the reference equation
    // over the band as closely as each does on its own side of the switch.
    const Extended bounds[2] = {Bounds[0], Bounds[2]}, halves[2] = {BlendHalfWidthA, BlendHalfWidthC};
    for (int k = 0; k < 2; ++k) {
      const Extended s = bounds[k], w = halves[k];
      if (!(s > 0) || !(std::fabs(Delta - s) < w)) continue;
      const Extended below = s * (1 - 1E-12L), above = s * (1 + 1E-12L);
      const Extended t = (Delta - s + w) / (2 * w);
      const Extended S = t * t * t * (10 - 15 * t + 6 * t * t);
      const Extended S1 = 30 * t * t * (1 - t) * (1 - t) / (2 * w);
      const Extended S2 = 60 * t * (1 - t) * (1 - 2 * t) / (4 * w * w);
      auto diff = [&](int W) { return ResidualOn(W, Tau, Delta, above) - ResidualOn(W, Tau, Delta, below); };
      Extended out = ResidualOn(Which, Tau, Delta, below) + S * diff(Which);
      switch (Which) {
        case 1: out += S1 * diff(0); break;
        case 3: out += 2 * S1 * diff(1) + S2 * diff(0); break;
        case 4: out += S1 * diff(2); break;
        default: break;
      }
      return out;
    }
  }
  return ResidualOn(Which, Tau, Delta, side);
}

Extended TSwitchedPolynomialFluid::ResidualOn(int Which, Extended Tau, Extended Delta, Extended Side) const {
  const std::vector<Extended>& n = Data->Array("N");
  Extended sum = 0;
  const int count = 4 * AlwaysD + 24 + 2 * NearCritical;
  // The few distinct exponents of tau, each raised once per evaluation.
  Extended powT[8], powValue[8], powLess[8];
  int powCount = 0;
  auto tauPower = [&](Extended t, bool Less) {
    for (int k = 0; k < powCount; ++k)
      if (powT[k] == t) return Less ? powLess[k] : powValue[k];
    const Extended value = t == 0 ? Extended(1) : std::pow(Tau, t);
    const Extended less = t == 0 ? Extended(0) : std::pow(Tau, t - 1);
    if (powCount < 8) {
      powT[powCount] = t;
      powValue[powCount] = value;
      powLess[powCount] = less;
      ++powCount;
    }
    return Less ? less : value;
  };
  for (int i = 0; i < count && i < static_cast<int>(n.size()); ++i) {
    if (!TermActive(i, Side, Tau)) continue;
    int d;
    Extended t;
    TermExponents(i, d, t);
    switch (Which) {
      case 0: sum += n[i] * IntegerPower(d, Delta) * tauPower(t, false); break;
      case 1:
        if (d > 0) sum += n[i] * d * IntegerPower(d - 1, Delta) * tauPower(t, false);
        break;
      case 2:
        if (t != 0) sum += n[i] * t * IntegerPower(d, Delta) * tauPower(t, true);
        break;
      case 3:
        if (d > 1) sum += n[i] * d * (d - 1) * IntegerPower(d - 2, Delta) * tauPower(t, false);
        break;
      case 4:
        if (d > 0 && t != 0) sum += n[i] * d * t * IntegerPower(d - 1, Delta) * tauPower(t, true);
        break;
      default:
        if (t != 0 && t != 1) sum += n[i] * t * (t - 1) * IntegerPower(d, Delta) * tauPower(t, true) / Tau;
        break;
    }
  }
  return sum;
}

Extended TSwitchedPolynomialFluid::PhiR(Extended Tau, Extended Delta) { return Residual(0, Tau, Delta); }
Extended TSwitchedPolynomialFluid::PhiR_delta(Extended Tau, Extended Delta) { return Residual(1, Tau, Delta); }
Extended TSwitchedPolynomialFluid::PhiR_tau(Extended Tau, Extended Delta) { return Residual(2, Tau, Delta); }

bool TSwitchedPolynomialFluid::LiquidCorrection(Extended Tau, Extended Delta) const {
  return SwitchDensity(Tau, Delta) > Data->Constant("DELTAL", 1e300) && Tau > 1;
}

Extended TSwitchedPolynomialFluid::Phi0(Extended Tau, Extended Delta) {
  Extended phi = THelmholtzFluid::Phi0(Tau, Delta > 0 ? Delta : Extended(1e-6L));
  if (LiquidCorrection(Tau, Delta)) {
    static const int k[6] = {-2, -1, 0, 1, 2, 4};
    for (int i = 0; i < 6; ++i) phi += A(*this, "G", i) * std::pow(Tau, Extended(k[i]));
    phi += Data->Constant("GLN", 0) * std::log(Tau);
  }
  return phi;
}

Extended TSwitchedPolynomialFluid::Phi0_tau(Extended Tau, Extended Delta) {
  Extended d = THelmholtzFluid::Phi0_tau(Tau, Delta > 0 ? Delta : Extended(1e-6L));
  if (LiquidCorrection(Tau, Delta)) {
    static const int k[6] = {-2, -1, 0, 1, 2, 4};
    for (int i = 0; i < 6; ++i)
      if (k[i] != 0) d += A(*this, "G", i) * k[i] * std::pow(Tau, Extended(k[i] - 1));
    d += Data->Constant("GLN", 0) / Tau;
  }
  return d;
}

bool TSwitchedPolynomialFluid::SecondDerivatives(Extended Tau, Extended Delta, Extended& DD, Extended& DT,
                                                 Extended& TT) {
  if (NoData()) return false;
  DD = Residual(3, Tau, Delta);
  DT = Residual(4, Tau, Delta);
  Extended o[6];
  EvalPhi0Flags(HelmholtzFlag(hoTT), o, Tau, Delta > 0 ? Delta : Extended(1e-6L));
  TT = o[hoTT] + Residual(5, Tau, Delta);
  if (LiquidCorrection(Tau, Delta)) {
    static const int k[6] = {-2, -1, 0, 1, 2, 4};
    for (int i = 0; i < 6; ++i)
      if (k[i] != 0 && k[i] != 1) TT += A(*this, "G", i) * k[i] * (k[i] - 1) * std::pow(Tau, Extended(k[i] - 2));
    TT -= Data->Constant("GLN", 0) / (Tau * Tau);
  }
  return true;
}

int TSwitchedPolynomialFluid::RootAcrossSwitch(Extended T, Extended P, Extended& Delta) {
  if (NoData()) return 0;
  const Extended tau = Tc / T, rt = SpecificR() * T / vc;
  // The densities where the blocks switch (A and C are blended, no step
  // there); the bound D of the near-critical blocks and the ideal part's
  // liquid correction lie a rounding apart and count as one switch (the
  // correction does not change the pressure).
  struct TSwitch {
    Extended Low, High;
  };
  std::vector<TSwitch> switches;
  const Extended deltaL = Data->Constant("DELTAL", 1e300);
  for (Extended s : {Bounds[1], Bounds[3], Bounds[4], Bounds[7], Extended(1), deltaL}) {
    bool merged = false;
    for (TSwitch& w : switches)
      if (std::fabs(s - w.Low) <= 1E-5L * s || std::fabs(s - w.High) <= 1E-5L * s) {
        w.Low = std::min(w.Low, s);
        w.High = std::max(w.High, s);
        merged = true;
      }
    if (!merged && s > 0 && s < 1e299L) switches.push_back({s, s});
  }
  // The switch nearest the density the search ended at first.
  std::sort(switches.begin(), switches.end(), [&](const TSwitch& a, const TSwitch& b) {
    return std::fabs(a.Low - Delta) < std::fabs(b.Low - Delta);
  });
  auto pressure = [&](Extended d, Extended side) { return rt * d * (1 + d * ResidualOn(1, tau, d, side)); };
  auto slope = [&](Extended d, Extended side) {
    return rt * (1 + 2 * d * ResidualOn(1, tau, d, side) + d * d * ResidualOn(3, tau, d, side));
  };
  for (const TSwitch& w : switches) {
    if (std::fabs(w.Low - Delta) > 0.05L * w.Low) break;
    const Extended below = w.Low * (1 - 1E-12L), above = w.High * (1 + 1E-12L);
    const Extended pBelow = pressure(w.Low, below), pAbove = pressure(w.High, above);
    if (!(std::min(pBelow, pAbove) < P && P < std::max(pBelow, pAbove))) continue;
    // Each side's root of P on its rising isotherm, searched outward from
    // the switch in steps of 1E-4 of the density up to 2 %, then bisected.
    Extended best = 0, bestSide = 0, bestDistance = 0;
    for (Extended side : {below, above}) {
      const Extended s0 = side == below ? w.Low : w.High;
      const Extended f0 = pressure(s0, side) - P;
      // The side's pressure rises with the density: its root lies past the
      // switch where the side's pressure at the switch is below P.
      const Extended dir = f0 < 0 ? 1 : -1;
      Extended a = s0, fa = f0, root = 0;
      for (int k = 1; k <= 200 && root == 0; ++k) {
        const Extended b = s0 * (1 + dir * 1E-4L * k), fb = pressure(b, side) - P;
        if (!std::isfinite(static_cast<double>(fb)) || !(slope(b, side) > 0)) break;
        if ((fa < 0) != (fb < 0)) {
          Extended lo = std::min(a, b), hi = std::max(a, b);
          const bool riseLo = (lo == a ? fa : fb) < 0;
          for (int n = 0; n < 200 && hi - lo > 1E-15L * hi; ++n) {
            const Extended mid = (lo + hi) / 2;
            ((pressure(mid, side) - P < 0) == riseLo ? lo : hi) = mid;
          }
          root = (lo + hi) / 2;
        }
        a = b;
        fa = fb;
      }
      if (!(root > 0) || !(slope(root, side) > 0)) continue;
      const Extended distance = std::fabs(root - s0);
      if (best == 0 || distance < bestDistance) {
        best = root;
        bestSide = side;
        bestDistance = distance;
      }
    }
    if (!(best > 0)) return -1;
    Delta = best;
    auto& m = Program.SwitchSideStates;
    const size_t at = 4 * static_cast<size_t>(Program.SwitchSideNext);
    m[at] = EosFluidIndex;
    m[at + 1] = tau;
    m[at + 2] = best;
    m[at + 3] = bestSide;
    Program.SwitchSideNext = (Program.SwitchSideNext + 1) % static_cast<int32_t>(m.size() / 4);
    return 1;
  }
  return 0;
}

Extended TSwitchedPolynomialFluid::rho_satLiq(Extended T) {
  if (NoData()) return -999;
  const Extended rhoR = 1 / vc;
  if (std::fabs(T - Tc) < 1e-5L) return rhoR;
  const Extended rho = EvalAncillary(Data->RhoL, T, Tc, rhoR);
  return rho > rhoR ? RefineSatDensity(T, rho, 0) : rhoR;
}

Extended TSwitchedPolynomialFluid::rho_satVap(Extended T) {
  if (NoData()) return -999;
  if (std::fabs(T - Tc) < 1e-5L) return 1 / vc;
  // ln(rho''/rho_r) = sum c theta^t + RHOVLN ln(T/Tc), summed before the
  // exponential: krypton's terms are each of the order of 700
  Extended ln = Data->Constant("RHOVLN", 0) * std::log(T / Tc);
  const TAncillary& a = Data->RhoV;
  for (size_t i = 0; i < a.A.size() && i < a.T.size(); ++i) ln += a.A[i] * PowerOf(1 - T / Tc, a.T[i]);
  return RefineSatDensity(T, std::exp(ln) / vc, 1);
}

// ---- Registration --------------------------------------------------------------

namespace {
template <class T>
std::unique_ptr<TFluid> Make(int32_t Index) {
  return std::make_unique<T>(Index);
}
}  // namespace

void RegisterTolueneR227eaFluids() {
  RegisterFluidType(91, Make<TTolueneFluid>);
  RegisterFluidType(93, Make<TR227eaFluid>);
  RegisterFluidType(55, Make<TNeonFluid>);
  RegisterFluidType(75, Make<TXenonFluid>);
  RegisterFluidType(87, Make<TKryptonFluid>);
}

}  // namespace kov
