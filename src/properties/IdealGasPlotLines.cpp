// The lines of the property diagrams of an ideal gas: isobars, isochors,
// isentropes and isotherms between the gas's TMin and TMax, every point one
// state of the gas's own state operations (there is no saturation dome).
#include <cmath>

#include "core/PropertyUnits.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/AirIdealGas.h"

namespace kov {

namespace {

constexpr int LinePoints = 48;

// Internal units -> user units, whatever the caller had set.
Extended ToUser(int32_t Code, Extended X) {
  const uint8_t saved = Settings.PropertyUnitConversion;
  Settings.PropertyUnitConversion = 1;
  ConvertOutputFromSI(Code, X);
  Settings.PropertyUnitConversion = saved;
  return X;
}

// The pressure range of the lines, in the user's pressure unit.
void PressureRange(Extended& Lo, Extended& Hi) {
  if (Settings.UnitSystem.System == 1) {
    if (Settings.UnitSystem.PressureUnit == 1) {
      Lo = 0.1L, Hi = 10;  // atm
    } else {
      Lo = 1, Hi = 100;  // psia
    }
    return;
  }
  switch (Settings.UnitSystem.PressureUnit) {
    case 1: Lo = 0.1L, Hi = 10; break;   // bar
    case 2: Lo = 10, Hi = 1E6L; break;   // Pa
    case 3: Lo = 0.01L, Hi = 1; break;   // MPa
    default: Lo = 10, Hi = 1000; break;  // kPa
  }
}

// Rounded to 1/Per, halves to even.
Extended RoundTo(Extended X, Extended Per) { return RoundHalfEven(X * Per) / Per; }

}  // namespace

void TAirIdealGas::PlotLine(int32_t Mode, int32_t& Count, Extended* Values, int32_t& NPoints,
                            std::vector<Extended>& XPoints, std::vector<Extended>& YPoints) {
  ProbeOnly = 0;
  const int32_t savedCount = ArgCount;
  const int32_t savedKind[4] = {ArgKind[0], ArgKind[1], ArgKind[2], ArgKind[3]};
  const uint8_t savedConversion = Settings.PropertyUnitConversion;
  // One state operation in user units: Slot with the arguments (K1, V1) and,
  // when K2 is not 0, (K2, V2).
  auto state = [&](int32_t Slot, int32_t K1, Extended V1, int32_t K2 = 0, Extended V2 = 0) -> Extended {
    Settings.PropertyUnitConversion = 1;
    ArgCount = K2 ? 2 : 1;
    ArgKind[1] = K1;
    ArgKind[2] = K2;
    ArgKind[3] = 0;
    Extended a[3] = {V1, V2, 0};
    return CallFluidSlot(*this, Slot, a);
  };
  auto clearErrors = [] {
    Run.ErrorCode = 0;
    Run.PendingHelpContext = 0;
  };
  const Extended tMinUser = ToUser(qcTemperature, TMin), tMaxUser = ToUser(qcTemperature, TMax);
  Extended pLo, pHi;
  PressureRange(pLo, pHi);
  auto temperatureAt = [&](int i, bool rising) {
    const Extended f = static_cast<Extended>(i) / (LinePoints - 1);
    const Extended tk = rising ? TMin + f * (TMax - TMin) : TMax - f * (TMax - TMin);
    return ToUser(qcTemperature, tk);
  };
  auto pressureAt = [&](int i, bool logarithmic) {
    const Extended f = static_cast<Extended>(i) / (LinePoints - 1);
    return logarithmic ? std::exp(std::log(pLo) + f * (std::log(pHi) - std::log(pLo))) : pLo + f * (pHi - pLo);
  };
  auto startLine = [&] {
    XPoints.assign(LinePoints, 0);
    YPoints.assign(LinePoints, 0);
    NPoints = LinePoints;
  };
  const int at = Count >= 1 && Count <= 10 ? Count - 1 : 0;
  switch (Mode) {
    case 1:
      Count = 4;
      Values[0] = MW;
      Values[1] = Values[2] = Values[3] = 0;
      break;
    case 10:
    case 20:
    case 60:
      Count = 4;
      Values[0] = ToUser(qcPressure, 100);
      Values[1] = ToUser(qcPressure, 200);
      Values[2] = ToUser(qcPressure, 500);
      Values[3] = ToUser(qcPressure, 1000);
      break;
    case 11: case 12: case 21: case 22: case 31: case 32: case 41: case 42: case 61: case 62:
      NPoints = 0;
      XPoints.clear();
      YPoints.clear();
      break;
    case 13:
    case 23:
    case 63: {
      const Extended P = Values[at];
      startLine();
      for (int i = 0; i < LinePoints; ++i) {
        const Extended T = temperatureAt(i, true);
        XPoints[i] = Mode == 23 ? state(slotVolume, qcTemperature, T, qcPressure, P)
                                : state(slotEntropy, qcTemperature, T, qcPressure, P);
        YPoints[i] = Mode == 63 ? state(slotEnthalpy, qcTemperature, T) : T;
      }
      break;
    }
    case 15: {
      Count = 6;
      const Extended vFirst = state(slotVolume, qcTemperature, tMinUser, qcPressure, ToUser(qcPressure, 1000));
      const Extended vLast = state(slotVolume, qcTemperature, tMaxUser, qcPressure, ToUser(qcPressure, 10));
      for (int k = 0; k < 6; ++k)
        Values[k] = std::exp(std::log(vFirst) + k * (std::log(vLast) - std::log(vFirst)) / 5);
      break;
    }
    case 16:
    case 26: {
      const Extended value = Values[at];
      startLine();
      for (int i = 0; i < LinePoints; ++i) {
        clearErrors();
        const Extended T = temperatureAt(i, false);
        XPoints[i] = Mode == 16 ? state(slotEntropy, qcVolume, value, qcTemperature, T)
                                : state(slotVolume, qcEntropy, value, qcTemperature, T);
        YPoints[i] = T;
      }
      break;
    }
    case 25: {
      Count = 6;
      const Extended sLo = state(slotEntropy, qcTemperature, tMinUser, qcVolume, ToUser(qcVolume, 1000));
      const Extended sHi = state(slotEntropy, qcTemperature, tMaxUser, qcVolume, ToUser(qcVolume, 0.001L));
      const Extended first = RoundTo(sLo + 0.5L * (sHi - sLo) / Count, 10);
      Extended step = RoundTo((sHi - first) / Count, 10);
      if (step == 0) step = RoundTo(sHi - first, 100);
      for (int k = 0; k < Count; ++k) Values[k] = first + k * step;
      break;
    }
    case 30:
    case 40:
      Count = 6;
      for (int k = 0; k < 6; ++k) Values[k] = ToUser(qcTemperature, TMin + 0.2L * k * (TMax - TMin));
      break;
    case 33:
    case 43: {
      const Extended T = Values[at];
      startLine();
      for (int i = 0; i < LinePoints; ++i) {
        clearErrors();
        const Extended P = pressureAt(i, Mode == 33);
        XPoints[i] = Mode == 33 ? state(slotVolume, qcTemperature, T, qcPressure, P)
                                : state(slotEnthalpy, qcTemperature, T);
        YPoints[i] = P;
      }
      break;
    }
    case 35:
    case 45: {
      Count = 6;
      const Extended s1 = state(slotEntropy, qcTemperature, tMinUser, qcPressure, ToUser(qcPressure, 500));
      Extended s2 = state(slotEntropy, qcTemperature, tMaxUser, qcPressure, ToUser(qcPressure, 1000));
      if (s1 > s2) s2 = state(slotEntropy, qcTemperature, tMaxUser, qcPressure, ToUser(qcPressure, 100));
      const Extended first = RoundTo(s1 + 1.5L * (s2 - s1) / Count, 10);
      Extended step = RoundTo((s2 - s1) / Count, 10);
      if (step == 0) step = s2 - s1;
      for (int k = 0; k < Count; ++k) Values[k] = first + k * step;
      break;
    }
    case 36:
    case 46: {
      const Extended s = Values[at];
      XPoints.assign(LinePoints, 0);
      YPoints.assign(LinePoints, 0);
      int kept = 0;
      for (int i = 0; i < LinePoints; ++i) {
        clearErrors();
        const Extended P = pressureAt(i, Mode == 46);
        const Extended x = Mode == 36 ? state(slotVolume, qcEntropy, s, qcPressure, P)
                                      : state(slotEnthalpy, qcEntropy, s, qcPressure, P);
        Extended T = state(slotTemperature, qcEntropy, s, qcPressure, P);
        {
          const uint8_t saved = Settings.PropertyUnitConversion;
          Settings.PropertyUnitConversion = 1;
          ConvertInputToSI(qcTemperature, T);
          Settings.PropertyUnitConversion = saved;
        }
        if (Run.ErrorCode > 0 || T < TMin || T > TMax) continue;
        XPoints[kept] = x;
        YPoints[kept] = P;
        ++kept;
      }
      XPoints.resize(kept);
      YPoints.resize(kept);
      NPoints = kept;
      break;
    }
    default:
      break;
  }
  ArgCount = savedCount;
  for (int k = 0; k < 4; ++k) ArgKind[k] = savedKind[k];
  Settings.PropertyUnitConversion = savedConversion;
}

}  // namespace kov
