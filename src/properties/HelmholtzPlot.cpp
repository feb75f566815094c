// The lines of the property diagrams of an equation-of-state fluid (slot 26):
// the saturation dome, isobars, isotherms, isochores, isentropes and lines of
// constant quality, and the default values the diagram dialog offers. Every
// point is a state of the flash; the generator only chooses the input pairs.
#include <algorithm>
#include <cmath>

#include "core/CheckedMath.h"
#include "core/ProgramState.h"
#include "core/PropertyUnits.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/HelmholtzFluid.h"

namespace kov {

namespace {

constexpr int32_t kT = 1, kP = 2, kH = 3, kS = 5, kV = 6, kX = 7;

Extended ToUser(int32_t Code, Extended X) {
  ConvertOutputFromSI(Code, X);
  return X;
}
Extended ToInternal(int32_t Code, Extended X) {
  ConvertInputToSI(Code, X);
  return X;
}

bool Served(int32_t Mode) {
  static const int modes[] = {1,  10, 20, 30, 40, 60, 70, 15, 25, 35, 45, 11, 12, 21, 22, 31, 32, 41, 42,
                              61, 62, 71, 72, 13, 23, 33, 43, 63, 73, 14, 24, 34, 44, 64, 74, 16, 26, 36,
                              46, 76};
  return std::find(std::begin(modes), std::end(modes), Mode) != std::end(modes);
}

// Round to Decimals places, ties to even.
Extended RoundTo(Extended X, int Decimals) {
  const Extended scale = std::pow(10.0L, Decimals);
  return RoundHalfEven(X * scale) / scale;
}

}  // namespace

void THelmholtzFluid::PlotLine(int32_t Mode, int32_t& Count, Extended* Values, int32_t& NPoints,
                               std::vector<Extended>& XPoints, std::vector<Extended>& YPoints) {
  if (!Served(Mode) || !Values) return;
  if (NoData()) return;
  if (Mode == 1) {
    Count = 4;
    Values[0] = 18;
    Values[1] = ToUser(kT, Tc);
    Values[2] = ToUser(kP, Pc);
    Values[3] = ToUser(kV, vc);
    return;
  }
  const int diagram = Mode / 10, kind = Mode % 10;
  // The diagram's axes: X and Y property kinds.
  static const int32_t axes[8][2] = {{0, 0}, {kS, kT}, {kV, kT}, {kV, kP}, {kH, kP}, {0, 0}, {kS, kH}, {kH, kT}};
  const int32_t xKind = axes[diagram][0], yKind = axes[diagram][1];

  struct TScope {
    THelmholtzFluid& F;
    explicit TScope(THelmholtzFluid& f) : F(f) { F.SkipRangeCheck = 1; }
    ~TScope() { F.SkipRangeCheck = 0; }
  } scope(*this);
  Settings.PropertyUnitConversion = 1;
  const int32_t savedCount = ArgCount;
  int32_t savedKinds[4];
  for (int k = 0; k < 4; ++k) savedKinds[k] = ArgKind[k];

  const Extended p0 = P_satAnc(PlotTLow, 0);
  const Extended dT = Tc - PlotTLow;
  auto LinearT = [&](Extended i) { return PlotTLow + (i / 30) * dT; };
  auto LogP = [&](Extended i) { return std::exp(std::log(p0) + (i / 30) * (std::log(Pc) - std::log(p0))); };
  const Extended Phigh = std::min(10 * Pc, PMax);
  auto& L = Program.LastFluidState;

  // One state from two inputs in user units; false when it fails.
  auto solve = [&](int32_t k1, Extended v1, int32_t k2, Extended v2) {
    Run.ErrorCode = 0;
    CheckUserBreak();
    SolveState(2, 0, k1, k2, v1, v2);
    return Run.ErrorCode <= 0;
  };
  auto T_ = [&](Extended TK) { return ToUser(kT, TK); };
  auto P_ = [&](Extended PkPa) { return ToUser(kP, PkPa); };
  std::vector<Extended> xs, ys;
  // A point of the line; kept when it solves.
  auto point = [&](int32_t k1, Extended v1, int32_t k2, Extended v2) {
    if (!solve(k1, v1, k2, v2)) return false;
    xs.push_back(L[xKind]);
    ys.push_back(L[yKind]);
    return true;
  };
  auto finishLine = [&]() {
    NPoints = static_cast<int32_t>(xs.size());
    XPoints = xs;
    YPoints = ys;
    ArgCount = savedCount;
    for (int k = 0; k < 4; ++k) ArgKind[k] = savedKinds[k];
  };
  auto finishDefaults = [&](bool clear) {
    if (clear) {
      XPoints.clear();
      YPoints.clear();
    }
    ArgCount = savedCount;
    for (int k = 0; k < 4; ++k) ArgKind[k] = savedKinds[k];
  };
  // A property of one auxiliary state (user units); NaN-free 0 on failure.
  auto property = [&](int32_t k1, Extended v1, int32_t k2, Extended v2, int32_t want, bool& ok) {
    ok = solve(k1, v1, k2, v2);
    return ok ? L[want] : Extended(0);
  };
  auto rounded = [&](int32_t count) {
    Extended step = 0;
    int k = 1;
    for (; k <= 4; ++k) {
      step = RoundTo((Values[count - 1] - Values[0]) / count, k);
      if (step != 0) break;
    }
    if (k > 4) k = 4;
    Values[0] = RoundTo(Values[0], k);
    for (int j = 1; j < count; ++j) Values[j] = Values[j - 1] + step;
  };

  bool ok = true;
  switch (Mode) {
    // ---- Defaults ----
    case 10:
    case 20:
    case 70:
      Count = 4;
      for (int j = 1; j <= 4; ++j) Values[j - 1] = P_(P_satAnc(Tc - (j - 0.5L) * dT / 4, 0));
      finishDefaults(true);
      return;
    case 30:
    case 40:
      Count = 4;
      for (int j = 1; j <= 4; ++j) {
        const Extended Pj = std::exp(std::log(Pc) - Values[j - 1] * (std::log(Pc) - std::log(p0)));
        Values[j - 1] = T_(T_satAnc(Pj, 0));
      }
      finishDefaults(true);
      return;
    case 60: {
      Count = 6;
      const Extended V1 = P_(0.9L * Pc), V6 = P_(std::min(Extended(5), p0));
      Values[0] = V1;
      Values[5] = V6;
      for (int j = 2; j <= 5; ++j) Values[j - 1] = std::exp(std::log(V1) + ((j - 1) / 5.0L) * (std::log(V6) - std::log(V1)));
      finishDefaults(true);
      return;
    }
    case 15: {
      Count = 6;
      const Extended vL = property(kT, T_(PlotTLow), kX, 0, kV, ok);
      const Extended vV = property(kT, T_(PlotTLow), kX, 1, kV, ok);
      for (int j = 1; j <= 5; ++j) Values[j - 1] = vL * std::pow(vV / vL, j / 6.0L);
      Values[5] = vV;
      finishDefaults(false);
      return;
    }
    case 25: {
      Count = 4;
      Values[0] = property(kP, P_(0.5L * Pc), kX, 0.9L, kS, ok);
      Values[3] = property(kT, T_(Tc), kP, P_(0.5L * Pc), kS, ok);
      rounded(4);
      finishDefaults(true);
      return;
    }
    case 35: {
      Count = 4;
      Values[0] = property(kP, P_(0.95L * Pc), kX, 1, kS, ok);
      const Extended v0 = property(kP, P_(p0), kX, 1, kV, ok);
      Values[3] = property(kP, P_(p0), kV, 1.4L * v0, kS, ok);
      rounded(4);
      finishDefaults(true);
      return;
    }
    case 45: {
      Count = 5;
      Extended P[6], h[6];
      for (int j = 1; j <= 5; ++j) {
        P[j] = std::exp(std::log(Pc) + ((j - 0.5L) / 5) * (std::log(p0) - std::log(Pc)));
        Values[j - 1] = property(kP, P_(P[j]), kX, 1, kS, ok);
        h[j] = L[kH];
      }
      if (h[5] < h[1])
        for (int j = 2; j <= 5; ++j)
          Values[j - 1] = property(kP, P_(P[j]), kH, h[1] + ((j - 1) / 5.0L) * (h[5] - h[1]), kS, ok);
      rounded(5);
      finishDefaults(true);
      return;
    }
    default:
      break;
  }

  // ---- Lines ----
  switch (Mode) {
    case 11:
    case 61: {
      Extended T30 = 0;
      for (int i = 1; i <= 30; ++i) {
        const Extended Tm = (PlotTLow + Tc) / 2;
        const Extended T = Mode == 11 ? LinearT(i - 1) : Tm + (i / 35.0L) * (Tc - Tm);
        point(kT, T_(T), kX, 0);
        if (i == 30) T30 = T;
      }
      for (Extended f : {0.5L, 0.75L, 0.9L, 0.98L}) point(kT, T_(T30 + f * (Tc - T30)), kX, 0);
      point(kT, T_(Tc - 1E-6L), kX, 0);
      break;
    }
    case 12:
    case 62:
      point(kT, T_(Tc - 1E-6L), kX, 0);
      point(kT, T_(PlotTLow + 0.998L * dT), kX, 1);
      point(kT, T_(PlotTLow + 0.99L * dT), kX, 1);
      for (int i = 29; i >= -1; --i) point(kT, T_(LinearT(i)), kX, 1);
      break;
    case 21:
    case 71: {
      for (int i = 0; i <= 29; ++i) point(kT, T_(LinearT(i)), kX, 0);
      const Extended T30 = LinearT(29);
      for (int i = 31; i <= 36; ++i) {
        const Extended r = (36 - i) / 6.0L;
        point(kT, T_(Tc - r * r * (Tc - T30) - 1E-6L), kX, 0);
      }
      break;
    }
    case 22:
    case 72: {
      const Extended T30 = LinearT(29);
      for (int i = 1; i <= 6; ++i) {
        const Extended r = (i - 1) / 6.0L;
        point(kT, T_(Tc - r * r * (Tc - T30) - 1E-6L), kX, i == 1 ? 0 : 1);
      }
      for (int i = 29; i >= 0; --i) point(kT, T_(LinearT(i)), kX, 1);
      break;
    }
    case 31:
    case 41: {
      for (int i = 0; i <= 29; ++i) point(kP, P_(LogP(i)), kX, 0);
      const Extended P30 = LogP(29);
      for (int i = 31; i <= 36; ++i)
        point(kP, P_(Pc - 1E-6L - ((36 - i) * (36 - i) / 25.0L) * (Pc - P30)), kX, 0);
      break;
    }
    case 32:
    case 42: {
      const Extended P30 = LogP(29);
      for (int i = 1; i <= 6; ++i)
        point(kP, P_(Pc - 1E-6L - ((i - 1) * (i - 1) / 25.0L) * (Pc - P30)), kX, i == 1 ? 0 : 1);
      for (int i = 29; i >= 0; --i) point(kP, P_(LogP(i)), kX, 1);
      break;
    }
    case 13:
    case 63:
    case 73:
    case 23: {
      const bool volume = Mode == 23;
      const int32_t k = volume ? kV : kS;
      const Extended P = Values[Count - 1];
      const bool below = P <= P_(Pc);
      const Extended yEnd = property(kT, T_(PlotTHigh), kP, P, k, ok);
      if (below && Mode != 63) {
        point(kP, P, kX, 0);
        const bool vapour = point(kP, P, kX, 1);
        const Extended yV = vapour ? L[k] : Extended(0);
        if (vapour)
          for (int i = 3; i <= 30; ++i) point(kP, P, k, yV + ((i - 2) / 28.0L) * (yEnd - yV));
        break;
      }
      Extended yStart;
      if (Mode == 63 && below) {
        yStart = property(kP, P, kX, 0.4L, k, ok);
        if (!ok) {
          // The isobar cannot start: the caller shows the pending error.
          ArgCount = savedCount;
          for (int j = 0; j < 4; ++j) ArgKind[j] = savedKinds[j];
          return;
        }
      } else if (volume) {
        yStart = property(kT, T_(Tc - 0.05L * dT), kX, 0, kV, ok);
      } else {
        Extended Tstart = PlotTHigh - 0.05L * (PlotTHigh - PlotTLow);
        if (Tstart > Tc) Tstart = Tc - 0.35L * dT;
        yStart = property(kT, T_(Tstart), kX, 0, kS, ok);
      }
      for (int i = 1; i <= 30; ++i) point(kP, P, k, yEnd + 1.001L * ((i - 1) / 29.0L) * (yStart - yEnd));
      break;
    }
    case 33: {
      const Extended T = Values[Count - 1];
      if (T <= T_(Tc)) {
        const Extended Ps = ToInternal(kP, property(kT, T, kX, 0, kP, ok));
        for (int i = 1; i <= 16; ++i)
          point(kT, T, kP, P_(std::exp(std::log(Phigh) + ((i - 1) / 16.0L) * (std::log(Ps) - std::log(Phigh)))));
        point(kT, T, kX, 0);
        const bool vapour = point(kT, T, kX, 1);
        const Extended Pv = vapour ? ToInternal(kP, L[kP]) : Ps;
        for (int i = 19; i <= 46; ++i) {
          const Extended f = i == 19 ? 0.3L / 27 : (i - 19) / 27.0L;
          point(kT, T, kP, P_(std::exp(std::log(Pv) + f * (std::log(p0) - std::log(Pv)))));
        }
      } else {
        const Extended vA = property(kP, P_(Pc - 10), kX, 1, kV, ok);
        const Extended vB = property(kP, P_(p0), kX, 1, kV, ok);
        for (int i = 1; i <= 46; ++i)
          point(kT, T, kV, std::exp(std::log(vB) + ((46 - i) / 45.0L) * (std::log(vA) - std::log(vB))));
      }
      break;
    }
    case 43: {
      const Extended T = Values[Count - 1];
      Run.ErrorCode = 0;
      CheckRange(kT, ToInternal(kT, T));
      if (Run.ErrorCode > 0) {
        ArgCount = savedCount;
        for (int j = 0; j < 4; ++j) ArgKind[j] = savedKinds[j];
        return;
      }
      if (ToInternal(kT, T) <= Tc) {
        const Extended Pb = ToInternal(kP, property(kT, T, kX, 0, kP, ok));
        const Extended Pd = IsPseudoPure ? ToInternal(kP, property(kT, T, kX, 1, kP, ok)) : Pb;
        int c = 0;
        for (int i = 1; i <= 16; ++i)
          c += point(kT, T, kP, P_(std::exp(std::log(Phigh) + ((i - 1) / 16.0L) * (std::log(Pb) - std::log(Phigh)))));
        point(kT, T, kX, 0);
        point(kT, T, kX, 1);
        for (int i = c + 3; i <= 46; ++i) {
          const Extended f = i == c + 3 ? 0.3L / (43 - c) : (i - c - 3) / static_cast<Extended>(43 - c);
          point(kT, T, kP, P_(std::exp(std::log(Pd) + f * (std::log(p0) - std::log(Pd)))));
        }
      } else {
        for (int i = 1; i <= 48; ++i)
          point(kT, T, kP, P_(std::exp(std::log(Phigh) + (i / 48.0L) * (std::log(p0) - std::log(Phigh)))));
      }
      break;
    }
    case 14:
    case 24: {
      const Extended x = Values[Count - 1];
      for (int i = 0; i <= 30; ++i) point(kT, T_(PlotTHigh + (i / 30.0L) * (PlotTLow - PlotTHigh)), kX, x);
      break;
    }
    case 34:
    case 44:
    case 64:
    case 74: {
      const Extended x = Values[Count - 1];
      const Extended Pa = (Mode == 34 || Mode == 44) ? p0 + 0.9L * (Pc - p0) : 0.9L * Pc;
      for (int i = 0; i <= 30; ++i)
        point(kP, P_(std::exp(std::log(Pa) + (i / 30.0L) * (std::log(p0) - std::log(Pa)))), kX, x);
      break;
    }
    case 16: {
      const Extended v = Values[Count - 1];
      const bool sat = solve(kV, v, kX, 1);
      if (sat) {
        const Extended Tv = ToInternal(kT, L[kT]);
        for (int i = 1; i <= 18; ++i) point(kT, T_(PlotTHigh + ((i - 1) / 17.0L) * (Tv - PlotTHigh)), kV, v);
        for (int i = 1; i <= 18; ++i) point(kT, T_(Tv + (i / 18.0L) * (PlotTLow - Tv)), kV, v);
      } else {
        for (int i = 1; i <= 36; ++i) point(kT, T_(PlotTHigh + (i / 36.0L) * (PlotTLow - PlotTHigh)), kV, v);
      }
      break;
    }
    case 26:
    case 36:
    case 46:
    case 76: {
      const Extended s = Values[Count - 1];
      for (int i = 0; i <= 30; ++i) {
        const Extended P = std::exp(std::log(4 * Pc) + (i / 30.0L) * (std::log(p0) - std::log(4 * Pc)));
        if (!solve(kP, P_(P), kS, s)) continue;
        if (ToInternal(kT, L[kT]) > PlotTHigh) continue;
        xs.push_back(L[xKind]);
        ys.push_back(L[yKind]);
      }
      break;
    }
    default:
      break;
  }
  (void)kind;
  finishLine();
}

}  // namespace kov
