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
  return F.TransportResult(slotConductivity, lambda);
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
    for (int k = 0; k < 8; ++k) {
      Bounds[k] = A(*this, "BOUNDS", static_cast<size_t>(k));
      Bands[k] = A(*this, "BANDS", static_cast<size_t>(k));
    }
    DeltaL = Data->Constant("DELTAL", 1e300);
    for (int k = 0; k < 6; ++k) G[k] = A(*this, "G", static_cast<size_t>(k));
    GLn = Data->Constant("GLN", 0);
    const std::vector<Extended>& n = Data->Array("N");
    const int count = std::min(4 * AlwaysD + 24 + 2 * NearCritical, static_cast<int>(n.size()));
    for (int i = 0; i < count; ++i) {
      TTerm e{n[i], 0, 0, GroupOf(i), -1};
      TermExponents(i, e.D, e.T);
      for (int k = 0; k < DistinctCount && e.TIndex < 0; ++k)
        if (DistinctT[k] == e.T) e.TIndex = k;
      if (e.TIndex < 0 && DistinctCount < 8) {
        DistinctT[DistinctCount] = e.T;
        e.TIndex = DistinctCount++;
      }
      Terms.push_back(e);
      if (e.TIndex >= 0) GroupNeeds[e.Group] |= 1u << e.TIndex;
    }
    // (GroupOf rises with the index: each group's terms follow one another.)
    const int total = static_cast<int>(Terms.size());
    for (int g = 0, i = 0; g <= 8; ++g) {
      while (i < total && Terms[i].Group < g) ++i;
      GroupBegin[g] = i;
    }
    for (int g = 0; g < 8; ++g) {
      GroupRuns[g] = static_cast<int>(Runs.size());
      for (int i = GroupBegin[g]; i < GroupBegin[g + 1]; ++i) {
        const TTerm& e = Terms[i];
        TRun* last = Runs.size() > static_cast<size_t>(GroupRuns[g]) ? &Runs.back() : nullptr;
        if (last && last->T == e.T && last->TIndex == e.TIndex && last->D + last->Count == e.D) ++last->Count;
        else Runs.push_back(TRun{e.T, i, 1, e.D, e.TIndex});
      }
    }
    GroupRuns[8] = static_cast<int>(Runs.size());
    for (const TTerm& e : Terms) Coefficients.push_back(e.N);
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

int TSwitchedPolynomialFluid::GroupOf(int i) const {
  const int nA = 4 * AlwaysD;
  if (i < nA) return 0;
  if (i < nA + 10) return 1;
  if (i < nA + 20) return 2;
  if (i < nA + 22) return i - nA - 17;  // 3 and 4
  if (i < nA + 24) return 5;
  return i < nA + 24 + NearCritical ? 6 : 7;
}

namespace {

// A function of (delta, tau) with its derivatives f, f_d, f_dd, f_t, f_tt,
// f_dt: the weights of the blocks of terms are products of steps.
struct TWeight {
  Extended V = 1, D = 0, DD = 0, T = 0, TT = 0, DT = 0;
  TWeight operator*(const TWeight& o) const {
    return {V * o.V,
            D * o.V + V * o.D,
            DD * o.V + 2 * D * o.D + V * o.DD,
            T * o.V + V * o.T,
            TT * o.V + 2 * T * o.T + V * o.TT,
            DT * o.V + D * o.T + T * o.D + V * o.DT};
  }
  TWeight Complement() const { return {1 - V, -D, -DD, -T, -TT, -DT}; }
  bool Zero() const { return V == 0 && D == 0 && DD == 0 && T == 0 && TT == 0 && DT == 0; }
};

// Such a function with its derivatives by one of the two alone (X, XX: by
// delta or by tau), as the passes that ask for no others need it: its
// products and complements are TWeight's in those parts, formed alike.
// (Second: whether XX is formed; otherwise it stays 0.)
template <bool Second>
struct TOneWayWeightOf {
  Extended V = 1, X = 0, XX = 0;
  TOneWayWeightOf operator*(const TOneWayWeightOf& o) const {
    return {V * o.V, X * o.V + V * o.X, Second ? XX * o.V + 2 * X * o.X + V * o.XX : Extended(0)};
  }
  TOneWayWeightOf Complement() const { return {1 - V, -X, Second ? -XX : Extended(0)}; }
};
using TOneWayWeight = TOneWayWeightOf<false>;
using TOneWayWeight2 = TOneWayWeightOf<true>;

// The step at s of half-width w: 0 below s - w, 1 above s + w, between them
// t^3 (10 - 15 t + 6 t^2) with t = (x - s + w)/(2 w), whose first and second
// derivatives are 0 at both ends; a plain step (1 above s) for w = 0.
inline __attribute__((always_inline)) void Step(Extended x, Extended s, Extended w, Extended& S, Extended& S1, Extended& S2) {
  S1 = S2 = 0;
  if (!(w > 0)) {
    S = x > s ? 1 : 0;
    return;
  }
  // (Outside the band without the division: the quotient is at most 0
  // where its numerator is, and at least 1 where that is at least 2 w.)
  const Extended above = x - s + w;
  if (above <= 0 || above >= 2 * w) {
    S = above <= 0 ? 0 : 1;
    return;
  }
  const Extended t = above / (2 * w);
  if (t <= 0 || t >= 1) {
    S = t >= 1 ? 1 : 0;
    return;
  }
  S = t * t * t * (10 - 15 * t + 6 * t * t);
  S1 = 30 * t * t * (1 - t) * (1 - t) / (2 * w);
  S2 = 60 * t * (1 - t) * (1 - 2 * t) / (4 * w * w);
}

TWeight DeltaStep(Extended Delta, Extended s, Extended w) {
  TWeight out;
  Step(Delta, s, w, out.V, out.D, out.DD);
  return out;
}

TWeight TauStep(Extended Tau, Extended s, Extended w) {
  TWeight out;
  Step(Tau, s, w, out.V, out.T, out.TT);
  return out;
}

// The weights of the groups of terms (see GroupOf) from the steps in
// delta at A, B, C, D (and plainly at D), E, H and in tau at F, G and
// (plainly) at 1.
// The terms that change at tau = 1 above the bound D (the single d = 0 terms)
// switch there plainly, with the ideal part's liquid correction: together
// they meet at tau = 1 to a part in 1E4 of phir and of its first two tau
// derivatives, they leave the pressure alone, and D lies in the dome below
// Tc but within microkelvins of it.
template <class TW>
void CombineWeights(const TW& sA, const TW& sB, const TW& sC, const TW& sD, const TW& sDPlain, const TW& sE,
                    const TW& sH, const TW& uF, const TW& uG, const TW& u1, TW* W) {
  const TW liquid = sDPlain * u1;
  const TW near = uG * uF.Complement();
  W[0] = TW();
  W[1] = sA * sB.Complement();
  W[2] = sB * sC.Complement();
  W[3] = sA * sC.Complement() * liquid.Complement();
  W[4] = sC.Complement() * liquid;
  W[5] = sC * u1.Complement();
  W[6] = sE * sD.Complement() * near;
  W[7] = sD * sH.Complement() * near;
}

// The weights of the groups at (delta, tau).
void GroupWeights(const Extended* Bounds, const Extended* Bands, Extended Delta, Extended Tau, TWeight* W) {
  CombineWeights(DeltaStep(Delta, Bounds[0], Bands[0]), DeltaStep(Delta, Bounds[1], Bands[1]),
                 DeltaStep(Delta, Bounds[2], Bands[2]), DeltaStep(Delta, Bounds[3], Bands[3]),
                 DeltaStep(Delta, Bounds[3], 0), DeltaStep(Delta, Bounds[4], Bands[4]),
                 DeltaStep(Delta, Bounds[7], Bands[7]), TauStep(Tau, Bounds[5], Bands[5]),
                 TauStep(Tau, Bounds[6], Bands[6]), TauStep(Tau, 1, 0), W);
}

// The same weights with their derivatives by delta alone (ByTau false) or
// by tau alone, from the steps in tau (Steps: F, G, plain at 1).
template <class TW>
void OneWayWeights(const Extended* Bounds, const Extended* Bands, Extended Delta, const Extended (*Steps)[3],
                   bool ByTau, TW* W) {
  auto delta = [&](Extended s, Extended w) {
    TW out;
    Extended S1, S2;
    Step(Delta, s, w, out.V, S1, S2);
    if (!ByTau) {
      out.X = S1;
      out.XX = S2;
    }
    return out;
  };
  auto tau = [&](int k) {
    TW out;
    out.V = Steps[k][0];
    if (ByTau) {
      out.X = Steps[k][1];
      out.XX = Steps[k][2];
    }
    return out;
  };
  CombineWeights(delta(Bounds[0], Bands[0]), delta(Bounds[1], Bands[1]), delta(Bounds[2], Bands[2]),
                 delta(Bounds[3], Bands[3]), delta(Bounds[3], 0), delta(Bounds[4], Bands[4]),
                 delta(Bounds[7], Bands[7]), tau(0), tau(1), tau(2), W);
}

// The weights with their first delta derivatives alone, as OneWayWeights
// gives them: the steps in tau and the plain one at D add no delta
// derivative, so the products' parts that they would add are zeros and
// are left out (a zero's sign aside, the same bits: a weight's parts only
// multiply sums that are added up).
void DeltaWeights(const Extended* Bounds, const Extended* Bands, Extended Delta, const Extended (*Steps)[3],
                  TOneWayWeight* W) {
  Extended aV, aX, bV, bX, cV, cX, dV, dX, eV, eX, hV, hX, pV, unused, unused2;
  Step(Delta, Bounds[0], Bands[0], aV, aX, unused);
  Step(Delta, Bounds[1], Bands[1], bV, bX, unused);
  Step(Delta, Bounds[2], Bands[2], cV, cX, unused);
  Step(Delta, Bounds[3], Bands[3], dV, dX, unused);
  Step(Delta, Bounds[3], 0, pV, unused, unused2);
  Step(Delta, Bounds[4], Bands[4], eV, eX, unused);
  Step(Delta, Bounds[7], Bands[7], hV, hX, unused);
  const Extended fV = Steps[0][0], gV = Steps[1][0], uV = Steps[2][0];
  const Extended liquid = pV * uV, near = gV * (1 - fV);
  W[0] = TOneWayWeight();
  W[1] = {aV * (1 - bV), aX * (1 - bV) + aV * -bX, 0};
  W[2] = {bV * (1 - cV), bX * (1 - cV) + bV * -cX, 0};
  const Extended acV = aV * (1 - cV), acX = aX * (1 - cV) + aV * -cX;
  W[3] = {acV * (1 - liquid), acX * (1 - liquid), 0};
  W[4] = {(1 - cV) * liquid, -cX * liquid, 0};
  W[5] = {cV * (1 - uV), cX * (1 - uV), 0};
  const Extended edV = eV * (1 - dV), edX = eX * (1 - dV) + eV * -dX;
  W[6] = {edV * near, edX * near, 0};
  const Extended dhV = dV * (1 - hV), dhX = dX * (1 - hV) + dV * -hX;
  W[7] = {dhV * near, dhX * near, 0};
}

}  // namespace

Extended TSwitchedPolynomialFluid::TermWeight(int i, Extended Delta, Extended Tau) const {
  TWeight w[8];
  GroupWeights(Bounds, Bands, Delta, Tau, w);
  return w[GroupOf(i)].V;
}

namespace {

// delta^0 .. delta^Highest (at most 15) by repeated products, the same bits
// as IntegerPower gives each of them; a higher power from IntegerPower.
// With them, as the sums of the delta derivatives form them, d delta^(d-1)
// (D1) and d (d-1) delta^(d-2) (D2) for d up to Highest.
struct TDeltaPowers {
  Extended X, Pow[16], D1[16], D2[16];
  int Top;
  TDeltaPowers(Extended Delta, int Highest, int Factors = 0) : X(Delta), Top(std::min(Highest, 15)) {
    Pow[0] = 1;
    for (int k = 1; k <= Top; ++k) Pow[k] = Pow[k - 1] * Delta;
    if (Factors >= 1)
      for (int d = 1; d <= Top; ++d) D1[d] = d * Pow[d - 1];
    if (Factors >= 2)
      for (int d = 2; d <= Top; ++d) D2[d] = d * (d - 1) * Pow[d - 2];
  }
  Extended operator()(int K) const { return K >= 0 && K <= Top ? Pow[K] : IntegerPower(K, X); }
  Extended First(int d) const { return d <= Top ? D1[d] : d * (*this)(d - 1); }
  Extended Second(int d) const { return d <= Top ? D2[d] : d * (d - 1) * (*this)(d - 2); }
};

// tau^t, tau^(t-1), tau^(t-2).
void TauPowers(Extended Tau, Extended t, Extended& Value, Extended& Less, Extended& Less2) {
  Value = t == 0 ? Extended(1) : std::pow(Tau, t);
  Less = t == 0 ? Extended(0) : Value / Tau;
  Less2 = Less / Tau;
}

bool SamePoint(Extended a, Extended b) { return a == b && std::signbit(a) == std::signbit(b); }

}  // namespace

const TSwitchedPolynomialFluid::TTauState& TSwitchedPolynomialFluid::AtTau(Extended Tau) const {
  TTauState& s = TauState;
  if (SamePoint(s.Tau, Tau)) return s;
  s.Tau = Tau;
  s.Have = 0;
  s.HaveLiquid = s.HaveLiquidTau = false;
  Step(Tau, Bounds[5], Bands[5], s.Steps[0][0], s.Steps[0][1], s.Steps[0][2]);
  Step(Tau, Bounds[6], Bands[6], s.Steps[1][0], s.Steps[1][1], s.Steps[1][2]);
  Step(Tau, 1, 0, s.Steps[2][0], s.Steps[2][1], s.Steps[2][2]);
  return s;
}

void TSwitchedPolynomialFluid::TauPowersFor(unsigned Mask) const {
  TTauState& s = TauState;
  for (int k = 0; k < DistinctCount; ++k)
    if ((Mask >> k & 1u) && !(s.Have >> k & 1u)) {
      TauPowers(s.Tau, DistinctT[k], s.Power[0][k], s.Power[1][k], s.Power[2][k]);
      s.Have |= 1u << k;
    }
}

Extended TSwitchedPolynomialFluid::TauPower(const TTauState& S, Extended T, int TIndex, int Less) const {
  if (TIndex >= 0) return S.Power[Less][TIndex];
  Extended p[3];
  TauPowers(S.Tau, T, p[0], p[1], p[2]);
  return p[Less];
}

// phir = sum over the groups of weight times the group's polynomial m, each
// derivative by the product rule.
Extended TSwitchedPolynomialFluid::Residual(int Which, Extended Tau, Extended Delta) const {
  TWeight w[8];
  GroupWeights(Bounds, Bands, Delta, Tau, w);
  // m and its derivatives per group: m, m_d, m_dd, m_t, m_tt, m_dt
  Extended m[8][6] = {};
  const bool needD = Which == 1 || Which == 3 || Which == 4, needT = Which == 2 || Which == 4 || Which == 5;
  const TTauState& ts = AtTau(Tau);
  TauPowersFor(~0u);
  TDeltaPowers dPow(Delta, std::max(AlwaysD, 9));
  for (const TTerm& e : Terms) {
    if (w[e.Group].Zero()) continue;
    const int d = e.D;
    const Extended t = e.T, ni = e.N;
    Extended* q = m[e.Group];
    const Extended dd = dPow(d), tt = TauPower(ts, e.T, e.TIndex, 0);
    q[0] += ni * dd * tt;
    if (needD && d > 0) {
      const Extended d1 = d * dPow(d - 1);
      q[1] += ni * d1 * tt;
      if (Which == 3 && d > 1) q[2] += ni * d * (d - 1) * dPow(d - 2) * tt;
      if (Which == 4 && t != 0) q[5] += ni * d1 * t * TauPower(ts, e.T, e.TIndex, 1);
    }
    if (needT && t != 0) {
      q[3] += ni * dd * t * TauPower(ts, e.T, e.TIndex, 1);
      if (Which == 5 && t != 1) q[4] += ni * dd * t * (t - 1) * TauPower(ts, e.T, e.TIndex, 2);
    }
  }
  Extended sum = 0;
  for (int g = 0; g < 8; ++g) {
    const TWeight& W = w[g];
    const Extended* q = m[g];
    switch (Which) {
      case 0: sum += W.V * q[0]; break;
      case 1: sum += W.D * q[0] + W.V * q[1]; break;
      case 2: sum += W.T * q[0] + W.V * q[3]; break;
      case 3: sum += W.DD * q[0] + 2 * W.D * q[1] + W.V * q[2]; break;
      case 4: sum += W.DT * q[0] + W.D * q[3] + W.T * q[1] + W.V * q[5]; break;
      default: sum += W.TT * q[0] + 2 * W.T * q[3] + W.V * q[4]; break;
    }
  }
  return sum;
}

// The passes below form their sums as Residual does, term by term in the
// same order and each product alike, so that they give the same bits. A
// group whose weight and derivatives asked for are all 0 adds nothing
// there and is passed over.
Extended TSwitchedPolynomialFluid::ResidualDeltaPass(Extended Tau, Extended Delta) const {
  const TTauState& ts = AtTau(Tau);
  TOneWayWeight w[8];
  DeltaWeights(Bounds, Bands, Delta, ts.Steps, w);
  const TDeltaPowers dPow(Delta, std::max(AlwaysD, 9), 1);
  const TRun* runs = Runs.data();
  const Extended* coefficients = Coefficients.data();
  Extended sum = 0;
  for (int g = 0; g < 8; ++g) {
    const TOneWayWeight& W = w[g];
    if (W.V == 0 && W.X == 0) continue;
    if (GroupNeeds[g] & ~ts.Have) TauPowersFor(GroupNeeds[g]);
    Extended q0 = 0, q1 = 0;
    for (const TRun *r = runs + GroupRuns[g], *end = runs + GroupRuns[g + 1]; r != end; ++r) {
      const Extended tt = TauPower(ts, r->T, r->TIndex, 0), *n = coefficients + r->First;
      int d = r->D, k = 0;
      Extended dd = dPow(d);  // delta^d, then each next one as dPow forms it
      if (d == 0) {
        q0 += n[0] * dd * tt;
        dd = dd * Delta;
        ++d;
        ++k;
      }
      for (; k < r->Count; ++k, ++d) {
        q0 += n[k] * dd * tt;
        q1 += n[k] * dPow.First(d) * tt;
        dd = dd * Delta;
      }
    }
    sum += W.X * q0 + W.V * q1;
  }
  return sum;
}

void TSwitchedPolynomialFluid::ResidualEnergyPass(Extended Tau, Extended Delta) const {
  TEnergyMemo& memo = EnergyMemo;
  if (SamePoint(memo.Tau, Tau) && SamePoint(memo.Delta, Delta)) return;
  const TTauState& ts = AtTau(Tau);
  TOneWayWeight w[8];
  OneWayWeights(Bounds, Bands, Delta, ts.Steps, true, w);
  const TDeltaPowers dPow(Delta, std::max(AlwaysD, 9));
  const TRun* runs = Runs.data();
  const Extended* coefficients = Coefficients.data();
  Extended sum = 0, sumT = 0;
  for (int g = 0; g < 8; ++g) {
    const TOneWayWeight& W = w[g];
    if (W.V == 0 && W.X == 0) continue;
    if (GroupNeeds[g] & ~ts.Have) TauPowersFor(GroupNeeds[g]);
    Extended q0 = 0, q3 = 0;
    for (const TRun *r = runs + GroupRuns[g], *end = runs + GroupRuns[g + 1]; r != end; ++r) {
      const Extended t = r->T, tt = TauPower(ts, t, r->TIndex, 0), *n = coefficients + r->First;
      Extended dd = dPow(r->D);
      if (t != 0) {
        const Extended tt1 = TauPower(ts, t, r->TIndex, 1);
        for (int k = 0; k < r->Count; ++k) {
          const Extended nd = n[k] * dd;
          q0 += nd * tt;
          q3 += nd * t * tt1;
          dd = dd * Delta;
        }
      } else {
        for (int k = 0; k < r->Count; ++k) {
          q0 += n[k] * dd * tt;
          dd = dd * Delta;
        }
      }
    }
    sum += W.V * q0;
    sumT += W.X * q0 + W.V * q3;
  }
  memo.Tau = Tau;
  memo.Delta = Delta;
  memo.F = sum;
  memo.Ft = sumT;
}

void TSwitchedPolynomialFluid::ResidualByDeltaPass(Extended Tau, Extended Delta, Extended& F, Extended& Fd,
                                                   Extended& Fdd) const {
  const TTauState& ts = AtTau(Tau);
  TOneWayWeight2 w[8];
  OneWayWeights(Bounds, Bands, Delta, ts.Steps, false, w);
  const TDeltaPowers dPow(Delta, std::max(AlwaysD, 9), 2);
  const TRun* runs = Runs.data();
  const Extended* coefficients = Coefficients.data();
  F = Fd = Fdd = 0;
  for (int g = 0; g < 8; ++g) {
    const TOneWayWeight2& W = w[g];
    if (W.V == 0 && W.X == 0 && W.XX == 0) continue;
    if (GroupNeeds[g] & ~ts.Have) TauPowersFor(GroupNeeds[g]);
    Extended q0 = 0, q1 = 0, q2 = 0;
    for (const TRun *r = runs + GroupRuns[g], *end = runs + GroupRuns[g + 1]; r != end; ++r) {
      const Extended tp = TauPower(ts, r->T, r->TIndex, 0), *n = coefficients + r->First;
      int d = r->D;
      Extended dd = dPow(d);
      int k = 0;
      // (d = 0 and 1 first, so that the loop over the rest has no tests.)
      for (; k < r->Count && d < 2; ++k, ++d) {
        const Extended tt = n[k] * tp;
        q0 += dd * tt;
        if (d > 0) q1 += dPow.First(d) * tt;
        dd = dd * Delta;
      }
      for (; k < r->Count; ++k, ++d) {
        const Extended tt = n[k] * tp;
        q0 += dd * tt;
        q1 += dPow.First(d) * tt;
        q2 += dPow.Second(d) * tt;
        dd = dd * Delta;
      }
    }
    F += W.V * q0;
    Fd += W.X * q0 + W.V * q1;
    Fdd += W.XX * q0 + 2 * W.X * q1 + W.V * q2;
  }
}

bool TSwitchedPolynomialFluid::ResidualDeltaDerivatives(Extended Tau, Extended Delta, Extended& F, Extended& Fd,
                                                        Extended& Fdd) {
  if (NoData()) return false;
  ResidualByDeltaPass(Tau, Delta, F, Fd, Fdd);
  return true;
}

Extended TSwitchedPolynomialFluid::PhiR(Extended Tau, Extended Delta) {
  ResidualEnergyPass(Tau, Delta);
  return EnergyMemo.F;
}
Extended TSwitchedPolynomialFluid::PhiR_delta(Extended Tau, Extended Delta) { return ResidualDeltaPass(Tau, Delta); }
Extended TSwitchedPolynomialFluid::PhiR_tau(Extended Tau, Extended Delta) {
  ResidualEnergyPass(Tau, Delta);
  return EnergyMemo.Ft;
}

bool TSwitchedPolynomialFluid::LiquidCorrection(Extended Tau, Extended Delta) const {
  return Delta > DeltaL && Tau > 1;
}

namespace {
const int LiquidPowers[6] = {-2, -1, 0, 1, 2, 4};
}  // namespace

const Extended* TSwitchedPolynomialFluid::LiquidTerms(Extended Tau, bool ByTau) const {
  AtTau(Tau);
  TTauState& s = TauState;
  const int* k = LiquidPowers;
  if (!ByTau && !s.HaveLiquid) {
    for (int i = 0; i < 6; ++i) {
      // (tau^4 is also a power the terms take: the same pow call, made once.)
      int index = -1;
      for (int j = 0; j < DistinctCount && k[i] > 2; ++j)
        if (DistinctT[j] == k[i]) index = j;
      if (index >= 0) TauPowersFor(1u << index);
      s.Liquid[i] = G[i] * (index >= 0 ? s.Power[0][index] : std::pow(Tau, Extended(k[i])));
    }
    s.Liquid[6] = GLn * std::log(Tau);
    s.HaveLiquid = true;
  }
  if (ByTau && !s.HaveLiquidTau) {
    for (int i = 0; i < 6; ++i)
      if (k[i] != 0) s.LiquidTau[i] = G[i] * k[i] * std::pow(Tau, Extended(k[i] - 1));
    s.HaveLiquidTau = true;
  }
  return ByTau ? s.LiquidTau : s.Liquid;
}

Extended TSwitchedPolynomialFluid::Phi0(Extended Tau, Extended Delta) {
  Extended phi = THelmholtzFluid::Phi0(Tau, Delta > 0 ? Delta : Extended(1e-6L));
  if (LiquidCorrection(Tau, Delta)) {
    // (Each term as it was formed at this tau, added in turn.)
    const Extended* c = LiquidTerms(Tau, false);
    for (int i = 0; i < 6; ++i) phi += c[i];
    phi += c[6];
  }
  return phi;
}

Extended TSwitchedPolynomialFluid::Phi0_tau(Extended Tau, Extended Delta) {
  Extended d = THelmholtzFluid::Phi0_tau(Tau, Delta > 0 ? Delta : Extended(1e-6L));
  if (LiquidCorrection(Tau, Delta)) {
    const Extended* c = LiquidTerms(Tau, true);
    for (int i = 0; i < 6; ++i)
      if (LiquidPowers[i] != 0) d += c[i];
    d += GLn / Tau;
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
      if (k[i] != 0 && k[i] != 1) TT += G[i] * k[i] * (k[i] - 1) * std::pow(Tau, Extended(k[i] - 2));
    TT -= GLn / (Tau * Tau);
  }
  return true;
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
