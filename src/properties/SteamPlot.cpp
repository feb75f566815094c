// The lines of the property diagrams of water: the saturation dome and lines
// of constant property on the T-s, T-v, P-v, P-h and h-s diagrams, and the
// default values of those lines. Every point is a state solved by
// TSteamNBS::SolveState, so the lines lie on the surface the properties come
// from. Positions are worked out in SI units and converted to the user's
// units for the solve; the points are read back from the solved state.
#include <cmath>

#include "core/CheckedMath.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "properties/SteamCore.h"
#include "properties/SteamNBS.h"
#include "core/Rounding.h"

namespace kov {

namespace {

constexpr Extended Tc = SteamTCrit;
constexpr Extended Ttp = SteamTTriple;
constexpr Extended Pc = SteamPCrit;
// Plow and Phigh, in kPa, are the low- and high-pressure ends of the lines that are spaced in
// pressure.
constexpr Extended Plow = 0.62L;
constexpr Extended Phigh = 81500.0L;
constexpr Extended SCrit = 4.4298L;  // kJ/kg-K
constexpr Extended HCrit = 2100.0L;  // kJ/kg
// TTop lies 80 % of the triple-to-critical span above Tc and is the hot end of isobars and
// isochores. TSc lies 5 % of that span below Tc and sets where supercritical isobars end on the
// liquid side.
constexpr Extended TTop = Tc + 0.8L * (Tc - Ttp);
constexpr Extended TSc = Tc - 0.05L * (Tc - Ttp);
constexpr Extended PHsHigh = 19857.6L;  // kPa: highest default pressure of the h-s diagram

bool MolarBasis() { return Settings.UnitSystem.Basis == 1; }
// Enthalpy, internal energy, entropy and volume have consecutive codes, 3 to 6. Only these scale
// with the molar mass; T, P and quality do not.
bool PerMass(int32_t Kind) { return Kind >= qcEnthalpy && Kind <= qcVolume; }

// SI internal value of quantity Kind to the user's units and back.
Extended ToUser(int32_t Kind, Extended X) {
  ConvertOutputFromSI(Kind, X);
  if (MolarBasis() && PerMass(Kind)) X *= SteamMolarMass;
  return X;
}
Extended ToSI(int32_t Kind, Extended X) {
  ConvertInputToSI(Kind, X);
  if (MolarBasis() && PerMass(Kind)) X /= SteamMolarMass;
  return X;
}

// Geometric interpolation: Fraction 0 gives From, 1 gives To, and 0.5 between 1 and 100 gives 10.
// Both ends must be positive, so callers test solved volumes before passing them in.
Extended LogSpaced(Extended From, Extended To, Extended Fraction) {
  return std::exp(std::log(From) + Fraction * (std::log(To) - std::log(From)));
}

// Rounded to one decimal, ties to even.
Extended OneDecimal(Extended X) { return RoundHalfEven(X * 10) / 10; }

// The points of one line.
class TLineBuilder {
 public:
  // The builder keeps references to the caller's vectors and appends to them, so they must outlive
  // it.
  TLineBuilder(uint8_t IceMode, int32_t XKind, int32_t YKind, std::vector<Extended>& X,
               std::vector<Extended>& Y)
      : IceMode_(IceMode), XKind_(XKind), YKind_(YKind), X_(X), Y_(Y) {}

  // Solves the state (Kind1 = A, Kind2 = B), both SI; false when it failed
  // or the user asked to stop.
  bool Solve(int32_t Kind1, Extended A, int32_t Kind2, Extended B) {
    if (Stopped) return false;
    CheckUserBreak();
    // The cancel code stays in Run.ErrorCode, and Stopped makes each later Solve return at once,
    // so the remaining loops finish without solving or adding points.
    if (Run.ErrorCode == msgCancelledByUser) {
      Stopped = true;
      return false;
    }
    // SolveState puts back the code it found on entry when it answers from the last state. Without
    // this reset, an earlier failure would make such a reused state look failed too.
    Run.ErrorCode = 0;
    // Wanted 0 matches no input kind, so the check against asking for one of the inputs passes.
    TSteamNBS::SolveState(0, IceMode_, 2, 0, Kind1, Kind2, ToUser(Kind1, A), ToUser(Kind2, B));
    return Run.ErrorCode <= 0;
  }
  // A solved point; Always: kept even when the solve failed (fixed layouts).
  void Point(int32_t Kind1, Extended A, int32_t Kind2, Extended B, bool Always) {
    const bool ok = Solve(Kind1, A, Kind2, B);
    if (Stopped) return;
    // A failed solve fills the last state with -999, so with Always the point becomes (-999, -999)
    // and later points keep their index.
    if (ok || Always) Add();
  }
  // The point of the state solved last.
  void Add() {
    // The last state is indexed by quantity code and already in the user's units, so it is copied
    // without conversion.
    X_.push_back(Workspace.SteamLastState[XKind_]);
    Y_.push_back(Workspace.SteamLastState[YKind_]);
  }
  // A point given in SI values.
  void Fixed(Extended XSI, Extended YSI) {
    X_.push_back(ToUser(XKind_, XSI));
    Y_.push_back(ToUser(YKind_, YSI));
  }
  // Property Kind (SI) of the state (Kind1 = A, Kind2 = B); -999 on failure.
  Extended Property(int32_t Kind, int32_t Kind1, Extended A, int32_t Kind2, Extended B) {
    if (!Solve(Kind1, A, Kind2, B)) return FailedOutput;
    return ToSI(Kind, Workspace.SteamLastState[Kind]);
  }
  bool Stopped = false;

 private:
  uint8_t IceMode_;
  int32_t XKind_, YKind_;
  std::vector<Extended>& X_;
  std::vector<Extended>& Y_;
};

}  // namespace

// The tens digit of Mode selects the diagram and the units digit the line or task. For a line of
// constant property, Count is the 1-based entry of Values to draw. In a value mode, Values and
// Count are results and no points are returned.
void TSteamNBS::PlotLine(int32_t Mode, int32_t& Count, Extended* Values, int32_t& NPoints,
                         std::vector<Extended>& XPoints, std::vector<Extended>& YPoints) {
  const uint8_t savedConversion = Settings.PropertyUnitConversion;
  // ToUser, ToSI and SolveState all depend on this flag, so it is forced on for the whole call.
  // Each return path has to restore the saved value.
  Settings.PropertyUnitConversion = 1;
  XPoints.clear();
  YPoints.clear();
  NPoints = 0;
  const int32_t diagram = Mode / 10;

  // ---- Value modes ----
  if (Mode == 1) {
    Values[0] = 18;
    Values[1] = ToUser(qcTemperature, Tc);
    Values[2] = ToUser(qcPressure, Pc);
    Values[3] = ToUser(qcVolume, SteamVCrit);
    Count = 4;
  } else if (Mode == 10 || Mode == 20) {
    // Values holds fractions on entry and pressures on return. Fraction 0 means Tc and 1 the
    // triple point; the factor 1000 brings the saturation pressure to kPa.
    for (int k = 0; k < 4; ++k) Values[k] = ToUser(qcPressure, 1000 * SteamPsat(Tc - Values[k] * (Tc - Ttp)));
    Count = 4;
  } else if (Mode == 30 || Mode == 40) {
    for (int k = 0; k < 4; ++k) {
      // Here the incoming fraction runs along the logarithm of pressure, from Pc at 0 to Plow at
      // 1, and is replaced by the saturation temperature there.
      const Extended t = SteamTsat(LogSpaced(Pc, Plow, Values[k]));
      Values[k] = ToUser(qcTemperature, t);
    }
    if (Run.ErrorCode > 0) Run.ErrorCode = 0;
    Count = 4;
  }
  const bool valueMode = Mode == 1 || Mode == 10 || Mode == 20 || Mode == 30 || Mode == 40 || Mode == 15 ||
                         Mode == 25 || Mode == 35 || Mode == 45 || Mode == 60;
  if (Mode == 1 || Mode == 10 || Mode == 20 || Mode == 30 || Mode == 40) {
    Settings.PropertyUnitConversion = savedConversion;
    return;
  }

  int32_t xKind = qcEntropy, yKind = qcTemperature;
  switch (diagram) {
    case 1: xKind = qcEntropy; yKind = qcTemperature; break;
    case 2: xKind = qcVolume; yKind = qcTemperature; break;
    case 3: xKind = qcVolume; yKind = qcPressure; break;
    case 4: xKind = qcEnthalpy; yKind = qcPressure; break;
    case 6: xKind = qcEntropy; yKind = qcEnthalpy; break;
    default: Settings.PropertyUnitConversion = savedConversion; return;
  }
  TLineBuilder b(IceMode, xKind, yKind, XPoints, YPoints);
  // V is in the user's units; Count 3 reads Values[2]. A Count outside 1 to 10 gives 0 instead of
  // reading Values.
  const Extended V = (!valueMode && Count >= 1 && Count <= 10) ? Values[Count - 1] : 0;

  switch (Mode) {
    // ---- Default values of the lines ----
    case 15: {
      const Extended vf = b.Property(qcVolume, qcTemperature, Ttp, qcQuality, 0);
      const Extended vg = b.Property(qcVolume, qcTemperature, Ttp, qcQuality, 1);
      // Property returns -999 on failure, which has no logarithm, so Values is then left as it
      // was.
      if (vf > 0 && vg > 0)
        for (int k = 0; k < 6; ++k) Values[k] = ToUser(qcVolume, LogSpaced(vf, vg, k / 5.0L));
      Run.ErrorCode = 0;
      Count = 6;
      XPoints.clear();
      YPoints.clear();
      break;
    }
    case 25:
    case 35: {
      const Extended a = OneDecimal(ToUser(qcEntropy, 5.0L));
      const Extended top = ToUser(qcEntropy, Mode == 25 ? 6.5L : 9.5L);
      // Rounding is done in the user's units so that the labels are short. In kJ/kg-K, mode 25 has
      // a step of 1.5 / 4 = 0.375, rounded to 0.4, giving 5.0, 5.4, 5.8 and 6.2.
      const Extended step = OneDecimal((top - a) / 4);
      for (int k = 0; k < 4; ++k) Values[k] = a + k * step;
      Count = 4;
      break;
    }
    case 45: {
      Extended s[6];
      for (int k = 1; k <= 6; ++k) {
        // Takes the middle of six equal strips of log pressure: fractions 1/12, 3/12, up to 11/12.
        const Extended p = LogSpaced(Pc, Plow, (k - 0.5L) / 6);
        s[k - 1] = b.Solve(qcPressure, p, qcQuality, 1) ? Workspace.SteamLastState[qcEntropy] : FailedOutput;
      }
      Run.ErrorCode = 0;
      Values[0] = OneDecimal(s[0]);
      const Extended step = OneDecimal((s[5] - s[0]) / 6);
      for (int k = 1; k < 6; ++k) Values[k] = Values[k - 1] + step;
      Count = 6;
      XPoints.clear();
      YPoints.clear();
      break;
    }
    case 60: {
      // Each pressure is about 1/27 of the one before: 19857.6, 733, 27.1 and 1 kPa.
      for (int k = 0; k < 4; ++k) Values[k] = ToUser(qcPressure, LogSpaced(PHsHigh, 1, k / 3.0L));
      Count = 4;
      break;
    }

    // ---- Saturation dome ----
    case 11:
    case 61: {
      const Extended tm = (Tc + Ttp) / 2;
      for (int i = 0; i <= 13; ++i) {
        // Mode 11 climbs from the triple point to 13/14 of the span; mode 61 covers only the upper
        // half, starting just above the midpoint tm.
        const Extended t = Mode == 11 ? Ttp + (i / 14.0L) * (Tc - Ttp) : tm + ((i + 1) / 14.0L) * (tm - Ttp);
        b.Point(qcTemperature, t, qcQuality, 0, true);
      }
      for (Extended d : {0.45L, 0.3L, 0.15L}) b.Point(qcEntropy, SCrit - d, qcQuality, 0, true);
      // The critical point is entered as constants, not solved. The vapour side starts with the
      // same point, so the two halves of the dome meet.
      b.Fixed(SCrit, Mode == 11 ? Tc : HCrit);
      break;
    }
    case 12:
    case 62: {
      b.Fixed(SCrit, Mode == 12 ? Tc : HCrit);
      for (Extended d : {0.2L, 0.4L, 0.6L}) b.Point(qcEntropy, SCrit + d, qcQuality, 1, true);
      for (int i = 0; i <= 9; ++i) b.Point(qcTemperature, Ttp + ((9 - i) / 10.0L) * (Tc - Ttp), qcQuality, 1, true);
      break;
    }
    case 21:
      for (int i = 0; i <= 9; ++i) b.Point(qcTemperature, Ttp + (i / 10.0L) * (Tc - Ttp), qcQuality, 0, true);
      // Extra points 12 K and 3 K below Tc and at Tc refine the tip of the dome. Mode 22 runs the
      // same temperatures in reverse on the vapour side.
      for (Extended t : {Tc - 12, Tc - 3, Tc}) b.Point(qcTemperature, t, qcQuality, 0, true);
      break;
    case 22:
      for (Extended t : {Tc, Tc - 3, Tc - 12}) b.Point(qcTemperature, t, qcQuality, 1, true);
      for (int j = 1; j <= 10; ++j) b.Point(qcTemperature, Ttp + ((10 - j) / 10.0L) * (Tc - Ttp), qcQuality, 1, true);
      break;
    case 31:
    case 41:
      for (int l = 0; l <= 19; ++l) b.Point(qcPressure, LogSpaced(Plow, Pc, l / 20.0L), qcQuality, 0, true);
      // Quadratic spacing crowds the points towards the top: 16664, 19664, 21464 and 22064 kPa.
      for (int m = 21; m <= 24; ++m) b.Point(qcPressure, 22064 - 600.0L * (24 - m) * (24 - m), qcQuality, 0, true);
      break;
    case 32:
    case 42:
      for (int m = 1; m <= 4; ++m) b.Point(qcPressure, 22064 - 600.0L * (m - 1) * (m - 1), qcQuality, 1, true);
      for (int k = 1; k <= 20; ++k) b.Point(qcPressure, LogSpaced(Plow, Pc, (20 - k) / 20.0L), qcQuality, 1, true);
      break;

    // ---- Lines of constant property ----
    case 13:
    case 23:
    case 63: {
      const Extended P = ToSI(qcPressure, V);
      const int32_t along = Mode == 23 ? qcVolume : qcEntropy;
      const int n = Mode == 23 ? 10 : 20;
      const Extended top = b.Property(along, qcTemperature, TTop, qcPressure, P);
      if (P <= Pc && Mode != 63) {
        b.Point(qcPressure, P, qcQuality, 0, true);
        b.Point(qcPressure, P, qcQuality, 1, true);
        // Reads the saturated vapour just solved by the Point call above, so no other solve may
        // come between them.
        const Extended yg = ToSI(along, Workspace.SteamLastState[along]);
        for (int k = 1; k <= n; ++k) b.Point(along, yg + (k / Extended(n)) * (top - yg), qcPressure, P, true);
      } else {
        // Supercritical isobars, and all those of the h-s diagram, run as one sweep down from
        // TTop. The end is quality 0.1 below Pc, otherwise the entropy or volume of saturated
        // liquid at TSc; the factor 1.001 carries the last point slightly past it.
        const Extended ya = P <= Pc ? b.Property(along, qcPressure, P, qcQuality, 0.1L)
                                    : b.Property(along, qcTemperature, TSc, qcQuality, 0);
        for (int k = 0; k <= n + 1; ++k)
          b.Point(along, top + (k / Extended(n + 1)) * (ya - top) * 1.001L, qcPressure, P, false);
      }
      break;
    }
    case 14:
    case 24: {
      const Extended tq = Ttp + 0.95L * (Tc - Ttp);
      for (int k = 0; k <= 21; ++k) b.Point(qcTemperature, tq + (k / 21.0L) * (Ttp - tq), qcQuality, V, false);
      break;
    }
    case 16: {
      const Extended v = ToSI(qcVolume, V);
      Extended tv = TTop;
      // The temperature where v is saturated vapour splits the line into a superheated and a wet
      // part. If none is found, tv stays at TTop and the second loop alone covers the range.
      const bool found = b.Solve(qcVolume, v, qcQuality, 1);
      if (found) {
        tv = ToSI(qcTemperature, Workspace.SteamLastState[qcTemperature]);
        for (int k = 0; k <= 11; ++k) b.Point(qcTemperature, TTop + (k / 11.0L) * (tv - TTop), qcVolume, v, false);
      }
      for (int k = 1; k <= 12; ++k) b.Point(qcTemperature, tv + (k / 12.0L) * (Ttp - tv), qcVolume, v, false);
      break;
    }
    case 26: {
      const Extended s = ToSI(qcEntropy, V);
      for (int k = 0; k <= 21; ++k) b.Point(qcTemperature, 920 + (k / 21.0L) * (300 - 920), qcEntropy, s, false);
      break;
    }
    case 33:
    case 43: {
      const Extended T = ToSI(qcTemperature, V);
      if (T <= Tc) {
        const Extended psat = b.Property(qcPressure, qcTemperature, T, qcQuality, 0);
        // Stops at fraction 15/16, short of psat, because T and P do not fix a state on the
        // saturation line; the two quality points below mark it.
        for (int k = 0; k <= 15; ++k) b.Point(qcTemperature, T, qcPressure, LogSpaced(Phigh, psat, k / 16.0L), true);
        b.Point(qcTemperature, T, qcQuality, 0, true);
        b.Point(qcTemperature, T, qcQuality, 1, true);
        for (int k = 0; k <= 8; ++k) {
          // Fraction 0 would be psat itself, so the first vapour point is moved to 0.0375.
          const Extended g = k == 0 ? 0.3L / 8 : k / 8.0L;
          b.Point(qcTemperature, T, qcPressure, LogSpaced(psat, Plow, g), true);
        }
      } else if (Mode == 33) {
        const Extended va = b.Property(qcVolume, qcPressure, Pc - 10, qcQuality, 1);
        const Extended vb = b.Property(qcVolume, qcPressure, Plow, qcQuality, 1);
        // Runs from the small volume va at k = 0 to the large volume vb at k = 26, evenly in log
        // volume.
        if (va > 0 && vb > 0)
          for (int k = 0; k <= 26; ++k) b.Point(qcVolume, LogSpaced(vb, va, (26 - k) / 26.0L), qcTemperature, T, false);
      } else {
        for (int k = 1; k <= 27; ++k) b.Point(qcPressure, LogSpaced(Phigh, Plow, k / 27.0L), qcTemperature, T, false);
      }
      break;
    }
    case 34:
    case 44: {
      // Starts at 90 % of the way from Plow to Pc, so the quality line ends below the critical
      // point.
      const Extended pq = Plow + 0.9L * (Pc - Plow);
      for (int k = 0; k <= 21; ++k) b.Point(qcPressure, LogSpaced(pq, Plow, k / 21.0L), qcQuality, V, false);
      break;
    }
    case 36:
    case 46: {
      const Extended s = ToSI(qcEntropy, V);
      for (int k = 0; k <= 21; ++k) b.Point(qcEntropy, s, qcPressure, LogSpaced(Phigh, Plow, k / 21.0L), false);
      break;
    }
    case 64:
      for (int k = 0; k <= 21; ++k) b.Point(qcPressure, LogSpaced(PHsHigh, 1, k / 21.0L), qcQuality, V, false);
      break;
    default:
      break;
  }
  if (valueMode) {
    XPoints.clear();
    YPoints.clear();
  }
  // Lines that drop failed points can be shorter than their loops suggest, so the count is taken
  // from the vector.
  NPoints = static_cast<int32_t>(XPoints.size());
  Settings.PropertyUnitConversion = savedConversion;
}

}  // namespace kov
