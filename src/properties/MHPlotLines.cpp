// The property-diagram lines of the "_mh" family (slot 26): the saturation
// dome and lines of constant property on the T-s, T-v, P-v, P-h and h-s
// diagrams, each point a state solved by the family's state solver and read
// back in the user's units, and the default values of those lines.
#include <algorithm>
#include <cmath>

#include "properties/PropertyState.h"
#include "core/CheckedMath.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "properties/MHFluid.h"
#include "properties/MHStateSolver.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// A saturation point whose state cannot be solved is retried one degree (or
// five pressure units) lower, at most this many times; then the line gets
// the last state and the error stands.
constexpr int MaxSatPointRetries = 100;

// The working data of one PlotLine call. Tc, Pc, TLow and PLow are in the equation's units (R,
// psia), the fields ending in U are the same critical values in the user's units, and every state
// is solved in user units. X and Y refer to the caller's vectors, so points are written straight
// into the output.
class TPlotter {
 public:
  TPlotter(TMHFluid& f, std::vector<Extended>& x, std::vector<Extended>& y) : F(f), X(x), Y(y) {}

  TMHFluid& F;
  std::vector<Extended>& X;
  std::vector<Extended>& Y;
  Extended Tc = 0, Pc = 0, vc = 0, TLow = 0, PLow = 0, lnPLow = 0, lnPc = 0;
  Extended TcU = 0, PcU = 0, vcU = 0;
  int N = 32;

  // The solver stores a whole state after each success (1 T, 2 P, 3 h, 4 u, 5 s, 6 v, 7 x), so one
  // solve serves several reads. A failed solve leaves the entries alone: what is read then is the
  // state before it.
  Extended Last(int k) const { return Workspace.RefrigerantLastState[k]; }
  Extended TU(Extended TR) const {
    MHFromEng(1, TR, F.MW);
    return TR;
  }
  Extended PU(Extended Ppsia) const {
    MHFromEng(2, Ppsia, F.MW);
    return Ppsia;
  }
  // Evenly spaced in T: i = 0 is TLow and i = N would be Tc. The callers stop at i = 31, short of
  // the critical point, and add the points nearest to it themselves.
  Extended PlotTLine(int i) const { return TLow + (static_cast<Extended>(i) / N) * (Tc - TLow); }
  // Evenly spaced in ln P, so i = 16 of 32 gives the geometric mean of PLow and Pc and the low
  // pressures get their share of points.
  Extended PlotPLine(int i) const { return std::exp(lnPLow + (static_cast<Extended>(i) / N) * (lnPc - lnPLow)); }

  // One state in user units; true when solved.
  bool Solve(int Want, int K1, Extended V1, int K2, Extended V2) {
    F.SolveWith(Want, K1, V1, K2, V2);
    return Run.ErrorCode <= 0;
  }
  // Sets the largest size a mode can need, filled with zeros. Put and Append do no bounds check,
  // so each mode's count has to fit the number given here.
  void Room(size_t n) {
    X.assign(n, 0);
    Y.assign(n, 0);
  }
  void Put(int i, int K2, int K1) {  // 1-based fixed index
    X[i - 1] = Last(K2);
    Y[i - 1] = Last(K1);
  }
  void Append(int& n, Extended x, Extended y) {
    X[n] = x;
    Y[n] = y;
    ++n;
  }
  // Saturation point at T (R) and x, retried lower while it fails.
  void SatPointT(int i, int K2, int K1, Extended TR, Extended x) {
    Extended T = TU(TR);
    for (int attempt = 0;; ++attempt) {
      CheckUserBreak();
      if (Run.StopRequested) return;
      Run.ErrorCode = 0;
      Run.PendingHelpContext = 0;
      Solve(3, 1, T, 7, x);
      Put(i, K2, K1);
      if (Run.ErrorCode <= 0) return;
      if (attempt >= MaxSatPointRetries) {
        Run.ErrorCode = msgPropertyNoConvergence;
        return;
      }
      T -= 1;
    }
  }
  // Saturation point at P (psia) and x, retried lower while it fails.
  void SatPointP(int i, int K2, Extended Ppsia, Extended x) {
    Extended P = PU(Ppsia);
    for (int attempt = 0;; ++attempt) {
      CheckUserBreak();
      if (Run.StopRequested) return;
      Run.ErrorCode = 0;
      Run.PendingHelpContext = 0;
      Solve(K2, 2, P, 7, x);
      Put(i, K2, 2);
      if (Run.ErrorCode <= 0) return;
      // The second test keeps the pressure positive: from 12 the tries are 12, 7 and 2, and then
      // the point is given up.
      if (attempt >= MaxSatPointRetries || P - 5 <= 0) {
        Run.ErrorCode = msgPropertyNoConvergence;
        return;
      }
      P -= 5;
    }
  }
  // Before a point "stored when solved".
  void Prepare() {
    Run.ErrorCode = 0;
    CheckUserBreak();
  }
};

// Turns the two ends V[0] and V[n - 1] into n evenly stepped labels. The step is the span over n,
// not n - 1, so the last label falls short of the given end: 1.23 and 1.97 with n = 4 give a step
// of 0.2 and the labels 1.2, 1.4, 1.6, 1.8. A step that rounds to 0 is taken to two decimals
// instead.
void LabelRounding(Extended* V, int n) {
  V[0] = RoundHalfEven(10 * V[0]) / 10;
  Extended d = RoundHalfEven(10 * (V[n - 1] - V[0]) / n) / 10;
  if (d == 0) d = RoundHalfEven(100 * (V[n - 1] - V[0]) / n) / 100;
  for (int i = 0; i < n - 1; ++i) V[i + 1] = V[i] + d;
}

}  // namespace

// The tens of Mode choose the diagram (1 T-s, 2 T-v, 3 P-v, 4 P-h, 6 h-s) and the units the line:
// 1 and 2 the saturated liquid and vapour, 3 an isobar or isotherm, 4 a quality, 6 a volume or
// entropy. Units 0 and 5 fill Values and Count with default line values, and Mode 1 returns
// critical data. For a constant-property line, Count comes in as the 1-based position of its value
// in Values.
void TMHFluid::PlotLine(int32_t Mode, int32_t& Count, Extended* Values, int32_t& NPoints,
                        std::vector<Extended>& XPoints, std::vector<Extended>& YPoints) {
  if (!HasData() || !Values) return;
  TPlotter p(*this, XPoints, YPoints);
  // Has to come before the constants are read, since MHC answers for the current fluid.
  MakeCurrent();
  p.Tc = MHC(mh::Tc);
  p.Pc = MHC(mh::Pc);
  p.vc = MHC(mh::vc);
  // A value within 1 of -999 means that no limit was set. The default is then the lower of 420 R
  // and 0.65 Tc: 390 R for a Tc of 600 R, 420 R for one of 700 R.
  p.TLow = std::fabs(PlotTLow + 999) > 1 ? PlotTLow : std::min<Extended>(420, 0.65L * p.Tc);
  if (PlotPLow > 0) {
    p.PLow = PlotPLow;
  } else {
    p.PLow = std::min<Extended>(MHSatPressure(p.TLow), 14.7L);
    // Written as a negated test so that a NaN is replaced too; the logarithm below needs a
    // positive pressure.
    if (!(p.PLow > 0)) p.PLow = 14.7L;
  }
  p.lnPLow = std::log(p.PLow);
  p.lnPc = std::log(p.Pc);
  p.TcU = p.TU(p.Tc);
  p.PcU = p.PU(p.Pc);
  p.vcU = p.vc;
  MHFromEng(6, p.vcU, MW);
  Extended* V = Values;  // V[0] is the first value
  auto unitConversionOn = [] { Settings.PropertyUnitConversion = 1; };
  switch (Mode) {
    case 14: case 16: case 24: case 25: case 26: case 34: case 35: case 36: case 44: case 45: case 46:
    case 60: case 64:
      unitConversionOn();
      break;
    default: break;
  }
  int n = 0;
  // Read before the switch, because the modes that produce default values overwrite Count. A Count
  // outside 1 to 10 gives 0.
  const Extended LineValue = Count >= 1 && Count <= 10 ? V[Count - 1] : 0;

  switch (Mode) {
    case 1: {
      Count = 4;
      V[0] = MW;
      V[1] = p.TcU;
      V[2] = p.PcU;
      V[3] = p.Pc * p.vc / (MHC(mh::R) * p.Tc);
      return;
    }
    case 10: case 20: {
      Count = 4;
      // Saturation pressures at four equal temperature steps below Tc, the last at TLow: for 600 R
      // and 400 R they belong to 550, 500, 450 and 400 R.
      for (int i = 1; i <= 4; ++i) V[i - 1] = p.PU(MHSatPressure(p.Tc - (i / 4.0L) * (p.Tc - p.TLow)));
      XPoints.clear();
      YPoints.clear();
      break;
    }
    case 15: {
      ProbeOnly = 0;
      Count = 6;
      p.Solve(6, 1, p.TU(p.TLow), 7, 0.01L);
      V[0] = p.Last(6);
      p.Solve(6, 1, p.TU(p.TLow), 7, 1);
      V[5] = p.Last(6);
      // Evenly spaced in ln v between the two ends.
      const Extended v1 = V[0], v6 = V[5];
      if (v1 > 0 && v6 > 0)
        for (int i = 1; i <= 5; ++i) V[i - 1] = std::exp(std::log(v1) + (i / 6.0L) * (std::log(v6) - std::log(v1)));
      break;
    }
    case 25: {
      Count = 4;
      p.Solve(5, 2, p.PU(0.5L * p.Pc), 7, 0.9L);
      V[0] = p.Last(5);
      p.Solve(5, 1, p.TcU, 2, p.PU(0.5L * p.Pc));
      V[3] = p.Last(5);
      LabelRounding(V, 4);
      XPoints.clear();
      YPoints.clear();
      break;
    }
    case 30: case 40: {
      Count = 4;
      for (int k = 0; k < 4; ++k) {
        // V comes in holding fractions of the way from Pc down to PLow in ln P (0 is Pc, 1 is
        // PLow) and goes out holding temperatures. Within 1 psia of Pc the critical temperature is
        // used directly, since the vapour-pressure fit need not pass through Pc.
        const Extended P = std::exp(p.lnPc - V[k] * (p.lnPc - p.lnPLow));
        V[k] = std::fabs(P - p.Pc) < 1 ? p.TcU : p.TU(MHSatTemperature(P));
      }
      XPoints.clear();
      YPoints.clear();
      break;
    }
    case 35: {
      Count = 4;
      p.Solve(5, 2, p.PU(0.9L * p.Pc), 7, 1);
      V[0] = p.Last(5);
      p.Solve(6, 2, p.PU(p.PLow), 7, 1);
      const Extended vg = p.Last(6);
      p.Solve(5, 2, p.PU(p.PLow), 6, 1.2L * vg);
      V[3] = p.Last(5);
      LabelRounding(V, 4);
      XPoints.clear();
      YPoints.clear();
      break;
    }
    case 45: {
      Count = 5;
      Extended P[6], h1 = 0, h5 = 0;
      for (int i = 1; i <= 5; ++i) {
        // The pressures lie at 10, 30, 50, 70 and 90 % of the way from Pc to PLow in ln P, highest
        // first.
        P[i] = p.PU(std::exp(p.lnPc + ((i - 0.5L) / 5) * (p.lnPLow - p.lnPc)));
        p.Solve(5, 2, P[i], 7, 1);
        V[i - 1] = p.Last(5);
        if (i == 1) h1 = p.Last(3);
        if (i == 5) h5 = p.Last(3);
      }
      // When the saturated vapour at the lowest pressure has less enthalpy than at the highest,
      // points 2 to 5 are moved out into the superheated region: h1 = 400 and h5 = 380 give
      // enthalpies of 404, 408, 412 and 416.
      if (h5 < h1)
        for (int i = 2; i <= 5; ++i) {
          p.Solve(5, 2, P[i], 3, h1 + (i - 1) * (h1 - h5) / 5);
          V[i - 1] = p.Last(5);
        }
      LabelRounding(V, 5);
      XPoints.clear();
      YPoints.clear();
      break;
    }
    case 60: {
      Count = 6;
      V[0] = p.PU(0.9L * p.Pc);
      V[5] = p.PU(std::min<Extended>(1, MHSatPressure(p.TLow)));
      for (int i = 2; i <= 5; ++i) V[i - 1] = std::exp(std::log(V[0]) + ((i - 1) / 5.0L) * (std::log(V[5]) - std::log(V[0])));
      XPoints.clear();
      YPoints.clear();
      break;
    }

    // ---- Saturation lines ----
    case 11: case 61: {
      p.Room(35);
      const int K1 = Mode == 11 ? 1 : 3;
      // On the h-s diagram the liquid line starts halfway between TLow and Tc, and its 32nd point,
      // at 0.957 of the range, leads into the 0.96 and 0.98 points that follow.
      const Extended M = (p.TLow + p.Tc) / 2;
      for (int i = 1; i <= 32; ++i)
        p.SatPointT(i, 5, K1, Mode == 11 ? p.PlotTLine(i - 1) : M + (i / 35.0L) * (p.Tc - M), 0);
      p.SatPointT(33, 5, K1, p.TLow + 0.96L * (p.Tc - p.TLow), 0);
      p.SatPointT(34, 5, K1, p.TLow + 0.98L * (p.Tc - p.TLow), 0);
      // A blend with glide stops 1 R further down: its fitted bubble and dew lines can cross just
      // below Tc, where the solver refuses liquid and wet states.
      p.SatPointT(35, 5, K1, p.Tc - 0.001L - (HasGlide ? 1 : 0), 0);
      NPoints = 35;
      break;
    }
    case 12: case 62: {
      p.Room(35);
      const int K1 = Mode == 12 ? 1 : 3;
      const Extended T0 = p.Tc - 0.0001L - (HasGlide ? 1 : 0);
      p.SatPointT(1, 5, K1, T0, 0);
      if (Mode == 12) {
        const Extended T1 = p.Last(1);
        p.Solve(3, 1, p.TU(p.PlotTLine(31)), 7, 1);
        const Extended Tb = p.Last(1);
        for (int i = 2; i <= 3; ++i) {
          // Two saturated-vapour points, a quarter and a half of the way down from the top point
          // to the first regular one, round off the top of the dome. Both temperatures were read
          // back from solved states, so they are already in user units.
          const Extended T = T1 + 0.25L * (i - 1) * (Tb - T1);
          CheckUserBreak();
          Run.ErrorCode = 0;
          p.Solve(3, 1, T, 7, 1);
          p.Put(i, 5, K1);
        }
      } else {
        p.SatPointT(2, 5, K1, T0, 1);
        p.SatPointT(3, 5, K1, T0 - 0.001L, 1);
      }
      for (int i = 1; i <= 32; ++i) p.SatPointT(3 + i, 5, K1, p.PlotTLine(32 - i), 1);
      NPoints = 35;
      break;
    }
    case 21: {
      p.Room(34);
      for (int i = 1; i <= 32; ++i) p.SatPointT(i, 6, 1, p.PlotTLine(i - 1), 0);
      p.SatPointT(33, 6, 1, 0.99L * p.Tc, 0);
      XPoints[33] = p.vcU;
      YPoints[33] = p.TcU;
      NPoints = 34;
      break;
    }
    case 22: {
      p.Room(34);
      XPoints[0] = p.vcU;
      YPoints[0] = p.TcU;
      p.SatPointT(2, 6, 1, p.PlotTLine(31), 1);
      // Slot 2 first holds the vapour at the highest regular temperature, only to get its volume.
      // It is then replaced by the saturated vapour whose volume is midway to the critical one.
      const Extended vr = XPoints[1];
      Run.ErrorCode = 0;
      p.Solve(1, 6, (vr + p.vcU) / 2, 7, 1);
      XPoints[1] = p.Last(6);
      YPoints[1] = std::min(p.Last(1), p.TcU);
      for (int i = 1; i <= 32; ++i) p.SatPointT(2 + i, 6, 1, p.PlotTLine(32 - i), 1);
      NPoints = 34;
      break;
    }
    case 31: case 41: {
      p.Room(34);
      const int K2 = Mode == 31 ? 6 : 3;
      for (int i = 1; i <= 32; ++i) p.SatPointP(i, K2, p.PlotPLine(i - 1), 0);
      p.SatPointP(33, K2, 0.985L * p.Pc, 0);
      if (Mode == 31) {
        XPoints[33] = p.vcU;
        YPoints[33] = p.PcU;
      } else {
        p.SatPointP(34, K2, 0.995L * p.Pc, 1);
        // The enthalpy at the top of the dome is handed on through the tenth entry of Values. Mode
        // 42 starts its vapour line from it, so mode 41 has to run first on the same array, which
        // needs ten entries.
        V[9] = XPoints[33];
      }
      NPoints = 34;
      break;
    }
    case 32: case 42: {
      p.Room(36);
      const int K2 = Mode == 32 ? 6 : 3;
      XPoints[0] = Mode == 32 ? p.vcU : V[9];
      YPoints[0] = p.PcU;
      n = 1;
      // The line takes at most 1 + 2 + 32 = 35 points, so slot 36 is free for this state, and the
      // final resize cuts it off.
      p.SatPointP(36, K2, p.PlotPLine(31), 1);  // the reference state, kept aside
      const Extended Pr = YPoints[35], Qr = XPoints[35];
      const Extended Q1 = XPoints[0];
      for (int k = 1; k <= 2; ++k) {
        const Extended Qk = Q1 - k * (Q1 - Qr) / 3;
        Run.ErrorCode = 0;
        if (Mode == 32) {
          p.Solve(1, 6, Qk, 7, 1);
          if (Run.ErrorCode == 0) p.Append(n, p.Last(6), std::min(p.Last(2), p.PcU));
        } else {
          // The pressure is lowered by a tenth of the gap between Pc and the reference state until
          // the saturated vapour's enthalpy passes Qk. The stored point is therefore the first one
          // beyond Qk, not one exactly at it.
          Extended P = 0.9999L * p.PcU;
          for (int guard = 0; guard < 20; ++guard) {
            Run.ErrorCode = 0;
            P -= 0.1L * (p.PcU - Pr);
            p.Solve(1, 2, P, 7, 1);
            if (p.Last(3) > Qk || P <= Pr) break;
          }
          if (Run.ErrorCode == 0) p.Append(n, p.Last(3), p.Last(2));
        }
      }
      for (int i = 1; i <= 32; ++i) {
        p.SatPointP(n + 1, K2, p.PlotPLine(32 - i), 1);
        ++n;
      }
      NPoints = n;
      break;
    }

    // ---- Lines of a constant property ----
    case 14: case 24: {
      p.Room(33);
      const int K = Mode == 14 ? 5 : 6;
      for (int j = 0; j <= 32; ++j) {
        p.Prepare();
        const Extended T = 0.95L * p.Tc + (j / 32.0L) * (p.TLow - 0.95L * p.Tc);
        // An unsolved point is left out rather than stored, so n can end below the room set aside
        // and NPoints takes the true count.
        if (p.Solve(K, 1, p.TU(T), 7, LineValue) && Run.ErrorCode == 0) p.Append(n, p.Last(K), p.Last(1));
      }
      NPoints = n;
      break;
    }
    case 16: {
      ProbeOnly = 0;
      p.Room(32);
      const Extended THigh = std::fabs(PlotTHigh + 999) > 1 ? PlotTHigh : 1.25L * p.Tc;
      const Extended THighU = p.TU(THigh), TLowU = p.TU(p.TLow);
      std::vector<Extended> temps;
      Run.ErrorCode = 0;
      if (p.Solve(1, 6, LineValue, 7, 1) && Run.ErrorCode <= 0) {
        // The temperature at which this volume is a saturated vapour's. The line bends there, so
        // it is made a point of its own: 16 temperatures run from the top down to it and 16 more
        // from just below it to TLow.
        const Extended Tsv = p.Last(1);
        const int M = 16;
        for (int i = 1; i <= M; ++i) temps.push_back(THighU + ((i - 1.0L) / (M - 1)) * (Tsv - THighU));
        for (int i = 1; i <= M; ++i) temps.push_back(Tsv + (static_cast<Extended>(i) / M) * (TLowU - Tsv));
      } else {
        const Extended top = p.TU(1.25L * p.Tc);
        for (int i = 1; i <= 32; ++i) temps.push_back(top + (i / 32.0L) * (TLowU - top));
      }
      for (const Extended T : temps) {
        Run.ErrorCode = 0;
        if (p.Solve(5, 1, T, 6, LineValue) && Run.ErrorCode == 0) p.Append(n, p.Last(5), p.Last(1));
      }
      NPoints = n;
      break;
    }
    case 26: case 36: case 46: {
      p.Room(43);
      const int K = Mode == 46 ? 3 : 6;
      const int KY = Mode == 26 ? 1 : 2;
      const Extended Ptop = PMax > 0 ? PMax : 2.5L * p.Pc;
      for (int j = 0; j <= 41; ++j) {
        p.Prepare();
        const Extended P = std::exp(std::log(Ptop) + (j / 41.0L) * (p.lnPLow - std::log(Ptop)));
        if (p.Solve(K, 2, p.PU(P), 5, LineValue) && Run.ErrorCode == 0) p.Append(n, p.Last(K), p.Last(KY));
      }
      NPoints = n;
      break;
    }
    case 34: case 44: {
      p.Room(42);
      const int K = Mode == 34 ? 6 : 3;
      // The top lies nine tenths of the way from PLow to Pc, which keeps a line of constant
      // quality clear of the crowded states beside the critical point.
      const Extended Ptop = p.PLow + 0.9L * (p.Pc - p.PLow);
      for (int j = 0; j <= 41; ++j) {
        p.Prepare();
        const Extended P = std::exp(std::log(Ptop) + (j / 41.0L) * (p.lnPLow - std::log(Ptop)));
        if (p.Solve(K, 2, p.PU(P), 7, LineValue) && Run.ErrorCode == 0) p.Append(n, p.Last(K), p.Last(2));
      }
      NPoints = n;
      break;
    }
    case 64: {
      p.Room(33);
      const Extended Ptop = 0.9L * p.Pc;
      const Extended Pbot = std::min<Extended>(1, MHSatPressure(p.TLow));
      for (int j = 0; j <= 32; ++j) {
        p.Prepare();
        const Extended P = std::exp(std::log(Ptop) + (j / 32.0L) * (std::log(Pbot) - std::log(Ptop)));
        if (p.Solve(5, 2, p.PU(P), 7, LineValue) && Run.ErrorCode == 0) p.Append(n, p.Last(5), p.Last(3));
      }
      NPoints = n;
      break;
    }
    case 13: case 63: {
      Run.ErrorCode = 0;
      Run.PendingHelpContext = 0;
      p.Room(32);
      const Extended P = LineValue;
      const int KY = Mode == 13 ? 1 : 3;
      if (Mode == 13 && P <= p.PcU) {
        p.Solve(5, 2, P, 7, 0);
        p.Put(1, 5, 1);
        p.Solve(5, 2, P, 7, 1);
        p.Put(2, 5, 1);
        const Extended sg = p.Last(5);
        p.Solve(5, 2, p.PU(0.9L * p.Pc), 1, p.TU(p.Tc + 0.3L * (p.Tc - p.TLow)));
        Extended smax = p.Last(5);
        p.Solve(5, 1, p.TU(p.TLow), 7, 1);
        smax = std::max(smax, p.Last(5));
        // Points 1 and 2 are the ends of the dome; these 30 run through the superheated vapour in
        // equal entropy steps, from 1/30 of the way to smax up to smax itself.
        for (int i = 3; i <= 32; ++i) {
          Run.ErrorCode = 0;
          Run.PendingHelpContext = 0;
          CheckUserBreak();
          p.Solve(1, 2, P, 5, sg + (smax - sg) * (i - 2) / 30);
          p.Put(i, 5, 1);
        }
        NPoints = 32;
      } else {
        Extended s0;
        const bool above = P > p.PcU;
        if (above) {
          p.SatPointT(1, 5, KY, p.Tc - 0.0001L, 1);
          s0 = XPoints[0];
        } else {
          p.Solve(5, 2, P, 7, 0.1L);
          s0 = p.Last(5);
        }
        // Slot 1 only carries the entropy of this state. The loop below starts appending at n = 0
        // and overwrites it.
        p.SatPointT(1, 5, KY, p.TLow, above ? 1 : 0.1L);
        Extended s1 = XPoints[0];
        Run.ErrorCode = 0;
        if (p.Solve(5, 2, P, 1, p.TU(p.Tc + 0.25L * (p.Tc - p.TLow)))) s1 = std::max(s1, p.Last(5));
        for (int i = 1; i <= 32; ++i) {
          p.Prepare();
          if (p.Solve(1, 2, P, 5, s1 + ((i - 1) / 32.0L) * (s0 - s1)) && Run.ErrorCode == 0)
            p.Append(n, p.Last(5), p.Last(KY));
        }
        NPoints = n;
      }
      break;
    }
    case 23: {
      Run.ErrorCode = 0;
      CheckUserBreak();
      p.Room(32);
      const Extended P = LineValue;
      const Extended Thi = p.Tc + 0.25L * (p.Tc - p.TLow);
      if (P <= p.PcU) {
        p.Solve(6, 2, P, 7, 0);
        p.Put(1, 6, 1);
        p.Solve(6, 2, P, 7, 1);
        p.Put(2, 6, 1);
        const Extended Tsat = p.Last(1), ThiU = p.TU(Thi);
        for (int i = 3; i <= 32; ++i) {
          CheckUserBreak();
          p.Solve(6, 1, Tsat + (ThiU - Tsat) * (i - 2) / 30, 2, P);
          p.Put(i, 6, 1);
        }
        NPoints = 32;
      } else {
        for (int i = 1; i <= 32; ++i) {
          Run.ErrorCode = 0;
          CheckUserBreak();
          // Runs from Thi + 5 R at i = 1 down to Tc + 5 R at i = 32, so no point falls on Tc
          // itself.
          const Extended T = p.Tc + 5 + ((32 - i) / 31.0L) * (Thi - p.Tc);
          p.Solve(6, 1, p.TU(T), 2, P);
          if (Run.ErrorCode <= 0) p.Append(n, p.Last(6), p.Last(1));
        }
        NPoints = n;
      }
      break;
    }
    case 33: case 43: {
      Run.ErrorCode = 0;
      CheckUserBreak();
      p.Room(40);
      const int K = Mode == 33 ? 6 : 3;
      const Extended T = LineValue;
      Extended TR = T;
      // The line's temperature is in user units, so a copy is converted to R for the comparison
      // with Tc.
      MHToEng(1, TR, MW);
      if (TR <= p.Tc) {
        p.Solve(2, 1, T, 7, 0);
        Extended Psat = p.Last(2);
        const Extended Ptop = p.PU(PMax > 0 ? PMax : 2.5L * p.Pc);
        // Compressed liquid from the top pressure down, ending 15/16 of the way to saturation in
        // ln P. The saturated liquid and vapour follow as points 17 and 18.
        for (int i = 1; i <= 16; ++i) {
          CheckUserBreak();
          p.Solve(K, 2, std::exp(std::log(Ptop) + ((i - 1) / 16.0L) * (std::log(Psat) - std::log(Ptop))), 1, T);
          p.Put(i, K, 2);
        }
        Run.ErrorCode = 0;
        p.Solve(K, 1, T, 7, 0);
        p.Put(17, K, 2);
        p.Solve(K, 1, T, 7, 1);
        p.Put(18, K, 2);
        // With glide the vapour branch starts at the dew pressure just solved, not at the bubble
        // pressure that ended the liquid branch.
        if (HasGlide) Psat = p.Last(2);
        const Extended PLowU = p.PU(p.PLow);
        for (int i = 19; i <= 40; ++i) {
          Run.ErrorCode = 0;
          CheckUserBreak();
          // A fraction of 0 would give the saturation pressure itself, which the solver refuses
          // together with T. The first vapour point is therefore placed 0.3 of a step away; the
          // later ones run from 1/21 to 1.
          const Extended f = i == 19 ? 0.3L / 21 : (i - 19) / 21.0L;
          p.Solve(K, 2, std::exp(std::log(Psat) + f * (std::log(PLowU) - std::log(Psat))), 1, T);
          p.Put(i, K, 2);
        }
        NPoints = 40;
      } else {
        p.SatPointP(1, K, p.Pc - 1, 1);
        const Extended Ktop = XPoints[0];
        p.SatPointP(1, K, p.PLow, 1);
        const Extended Klow = XPoints[0];
        for (int i = 1; i <= 40; ++i) {
          p.Prepare();
          bool ok;
          if (Mode == 43) {
            // The factor 1.2 carries the isotherm above the critical pressure: with PLow = 10 and
            // Pc = 1000 it starts near 2512.
            const Extended P = std::exp(p.lnPLow + 1.2L * ((40 - i) / 39.0L) * (p.lnPc - p.lnPLow));
            ok = p.Solve(3, 1, T, 2, p.PU(P));
          } else {
            // On the P-v diagram the points are spaced in ln v between two saturated-vapour
            // volumes and P is solved from T and v. Both volumes must be positive for the
            // logarithms.
            ok = Klow > 0 && Ktop > 0 &&
                 p.Solve(2, 1, T, 6, std::exp(std::log(Klow) + ((40 - i) / 39.0L) * (std::log(Ktop) - std::log(Klow))));
          }
          if (ok && Run.ErrorCode == 0) p.Append(n, p.Last(K), p.Last(2));
        }
        NPoints = n;
      }
      break;
    }
    default:
      return;  // modes of other diagrams: nothing changes
  }
  // Cuts the vectors to the points really stored. The modes that only give default values are
  // excluded because they do not set NPoints, which still holds whatever the caller passed in.
  if (static_cast<int>(XPoints.size()) > NPoints && NPoints >= 0 && Mode != 1 && Mode % 10 != 0 && Mode != 15 &&
      Mode != 25 && Mode != 35 && Mode != 45) {
    XPoints.resize(NPoints);
    YPoints.resize(NPoints);
  }
  // Negative codes count as solved throughout, so they are cleared here; a positive error is left
  // for the caller.
  if (Run.ErrorCode < 0) {
    Run.ErrorCode = 0;
    Run.PendingHelpContext = 0;
  }
}

}  // namespace kov
