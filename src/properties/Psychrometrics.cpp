#include "properties/Psychrometrics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/CheckedMath.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "properties/Fluid.h"
#include "properties/FluidFactory.h"
#include "properties/SteamNBS.h"

namespace kov {

namespace {

// The vapour enthalpy is taken at this pressure (kPa): low enough for the
// vapour to be an ideal gas at every temperature of the chart.
constexpr Extended IdealVaporPressure = 0.01L;
// Above this temperature (K) the fallback correlations are outside their range.
constexpr Extended PsychroUpperLimit = 373.15L;

bool English() { return Settings.UnitSystem.System == 1; }
bool MolarBasis() { return Settings.UnitSystem.Basis == 1; }
bool SIWithJoules() { return !English() && Settings.UnitSystem.EnergyUnit == 0; }

void Fail(int Message) {
  if (Run.ErrorCode <= 0) Run.ErrorCode = Message;
}

bool Finite(Extended X) { return std::isfinite(X); }

// The range warning of the fallback correlations.
void WarnAboveRange(Extended TK) {
  if (TK <= PsychroUpperLimit || Run.ErrorCode > 0) return;
  std::string text;
  GetMessageText(1000, msgPsychroAboveRange, text);
  AddWarning(text, false);
}

// One question to the water substance: a fresh object from the factory, two
// arguments of the given kinds, the slot, the object freed. Failed is set
// when the substance reports an error (or gives no finite value); its error
// is then cleared, so that the caller's correlation can take over. An error
// pending before the question is left alone and the question is not asked.
// The last answers of the water substance. A wet-bulb or dew-point search
// asks the same saturation state several times for each trial temperature
// (its pressure, then the saturated liquid and vapour enthalpies), and the
// searches nest: each answer is a full phase-equilibrium solve. The water
// substance answers the same arguments in the same units alike every time
// and adds no warnings, so a remembered answer is the answer.
struct TWaterAnswer {
  int32_t Slot = 0, Kind1 = 0, Kind2 = 0;
  Extended Value1 = 0, Value2 = 0;
  uint8_t System = 0, Basis = 0, TempScale = 0, PressureUnit = 0, EnergyUnit = 0;
  Extended Result = 0;
  bool Valid = false;

  bool Answers(int32_t S, int32_t K1, Extended V1, int32_t K2, Extended V2) const {
    const TUnitSystem& u = Settings.UnitSystem;
    return Valid && Slot == S && Kind1 == K1 && Kind2 == K2 && Value1 == V1 && Value2 == V2 && System == u.System &&
           Basis == u.Basis && TempScale == u.TempScale && PressureUnit == u.PressureUnit &&
           EnergyUnit == u.EnergyUnit;
  }
};

constexpr int WaterAnswersKept = 8;
TWaterAnswer WaterAnswers[WaterAnswersKept];
int NextWaterAnswer = 0;

void RememberWaterAnswer(int32_t Slot, int32_t Kind1, Extended Value1, int32_t Kind2, Extended Value2,
                         Extended Result) {
  const TUnitSystem& u = Settings.UnitSystem;
  WaterAnswers[NextWaterAnswer] = {Slot,     Kind1,          Kind2,       Value1, Value2, u.System, u.Basis,
                                   u.TempScale, u.PressureUnit, u.EnergyUnit, Result, true};
  NextWaterAnswer = (NextWaterAnswer + 1) % WaterAnswersKept;
}

Extended AskWater(int32_t Slot, int32_t Kind1, Extended Value1, int32_t Kind2, Extended Value2,
                  bool& Failed) {
  Failed = true;
  if (Run.ErrorCode > 0) return FailedOutput;
  for (const TWaterAnswer& a : WaterAnswers)
    if (a.Answers(Slot, Kind1, Value1, Kind2, Value2)) {
      Failed = false;
      return a.Result;
    }
  const int32_t savedCode = Run.ErrorCode;
  const uint8_t savedConversion = Settings.PropertyUnitConversion;
  Extended result = FailedOutput;
  {
    TOwned<TFluid> water = CreateFluidObject(SteamFluidIndex);
    if (water && Run.ErrorCode <= 0) {
      water->ArgCount = 2;
      water->ProbeOnly = 0;
      // Water (or vapour) on the liquid side at 0 C; below it the water
      // substance answers for ice by itself.
      if (auto* steam = dynamic_cast<TSteamNBS*>(water.get())) steam->IceMode = 0;
      water->ArgKind[1] = Kind1;
      water->ArgKind[2] = Kind2;
      water->ArgKind[3] = 0;
      Extended args[3] = {Value1, Value2, 0};
      Settings.PropertyUnitConversion = 1;
      result = CallFluidSlot(*water, Slot, args);
      Failed = Run.ErrorCode > 0 || !Finite(result) || result == FailedOutput;
    }
  }
  Settings.PropertyUnitConversion = savedConversion;
  if (Failed) {
    Run.ErrorCode = savedCode;
    result = FailedOutput;
  } else {
    RememberWaterAnswer(Slot, Kind1, Value1, Kind2, Value2, result);
  }
  return result;
}

}  // namespace

Extended PsychroToSI(int Code, Extended X) {
  const uint8_t saved = Settings.PropertyUnitConversion;
  Settings.PropertyUnitConversion = 1;
  ConvertInputToSI(Code, X);
  Settings.PropertyUnitConversion = saved;
  return X;
}

Extended PsychroFromSI(int Code, Extended X) {
  const uint8_t saved = Settings.PropertyUnitConversion;
  Settings.PropertyUnitConversion = 1;
  ConvertOutputFromSI(Code, X);
  Settings.PropertyUnitConversion = saved;
  return X;
}

// The highest temperature SatPressureLiquid answers (theta = 0.9999).
constexpr Extended SatPressureTMax = 0.9999L * 647.096L;

Extended SatPressureLiquid(Extended T) {
  // Wagner and Pruss (1993), the IAPWS 1992 saturation line.
  const Extended theta = T / 647.096L;
  if (!(theta <= 0.9999L) || !(T > 0)) {
    Fail(msgAboveCriticalTwoPhase);
    return -99;
  }
  const Extended a1 = -7.85951783L, a2 = 1.84408259L, a3 = -11.7866497L, a4 = 22.6807411L,
                 a5 = -15.9618719L, a6 = 1.80122502L;
  const Extended tau = 1 - theta;
  const Extended sum = tau * (a1 + a2 * std::sqrt(tau) + a3 * tau * tau + a4 * std::pow(tau, 2.5L) +
                              a5 * tau * tau * tau + a6 * std::pow(tau, 6.5L));
  return 22064.0L * std::exp(sum / theta);
}

Extended SatPressure(Extended T) {
  if (T >= 273.15L) return SatPressureLiquid(T);
  // Hyland and Wexler (1983) over ice, written for kPa.
  if (!(T > 0)) {
    Fail(msgNegativeAbsoluteTemperature);
    return 0;
  }
  const Extended C1 = -5674.5359L, C2 = -0.51523057L, C3 = -0.009677843L, C4 = 6.2215701E-7L,
                 C5 = 2.0747825E-9L, C6 = -9.484024E-13L, C7 = 4.1635019L;
  const Extended lnT = LnChecked(T);
  return std::exp(C1 / T + C2 + T * (C3 + T * (C4 + T * (C5 + T * C6))) + C7 * lnT);
}

Extended DewPointOfVaporPressure(Extended Pv, Extended TGuess) {
  if (!(Pv > 0) || !Finite(Pv)) {
    // No vapour: no temperature saturates it.
    Fail(msgPropertyNoConvergence);
    return TGuess;
  }
  // The secant runs on ln(Psat/Pv), which is nearly linear in 1/T: on the
  // pressure itself the first step from 300 K towards 74 kPa (91.5 C)
  // overshoots beyond the critical temperature. It stops when Psat is within
  // 1E-6 kPa of Pv and within 1E-9 of it: 1E-6 kPa alone is 4 % of the
  // vapour pressure of a dew point of -85 C (a tenth of a kelvin).
  const Extended tolerance = std::min(1E-6L, 1E-9L * Pv);
  auto g = [&](Extended T) { return std::log(SatPressure(T) / Pv); };
  Extended x0 = TGuess, x1 = TGuess - 2;
  Extended f0 = g(x0);
  Extended result = x0;
  int counter = 0;
  bool done = false;
  while (Run.ErrorCode <= 0 && counter <= 25 && !done) {
    ++counter;
    const Extended p1 = SatPressure(x1);
    if (Run.ErrorCode > 0) break;
    const Extended f1 = std::log(p1 / Pv);
    if (std::fabs(p1 - Pv) < tolerance) {
      // The answer is the secant point from this one, a last refinement.
      const Extended x2 = f1 != f0 ? x1 - f1 * (x1 - x0) / (f1 - f0) : x1;
      result = Finite(x2) && std::fabs(x2 - x1) < 1E-3L ? x2 : x1;
      done = true;
      break;
    }
    if (f1 == f0) break;  // a flat step: no further estimate
    Extended x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
    // Not beyond the end of the saturation line: half way there instead.
    if (x2 > SatPressureTMax) x2 = (x1 + SatPressureTMax) / 2;
    // Keep the estimate a positive temperature: the ice line is not defined
    // at or below 0 K.
    result = x2 > 1 && Finite(x2) ? x2 : x1 / 2;
    x0 = x1;
    x1 = result;
    f0 = f1;
  }
  if (!done && Run.ErrorCode <= 0) {
    if (std::fabs(x0 - x1) < 1E-4L && std::fabs(x0 - 273.15L) < 1) {
      // The steps straddle the change from ice to liquid at 273.15 K.
      result = (x0 + x1) / 2;
    } else {
      Fail(msgPropertyNoConvergence);
    }
  }
  return result;
}

Extended DryAirEnthalpyCurve(Extended T) {
  if (!(T > 0)) {
    Fail(msgPropertyNoConvergence);
    return 999;
  }
  const Extended r = std::sqrt(T);
  return -18101000.0L / (2 * T * T) + 853030.0L / T - 236360.0L / r - 6447.8L * std::log(T) + 300.72L * r -
         0.13861L * T + 3.4807E-5L * T * T;
}

Extended DryAirEnthalpy(Extended T) {
  const Extended TK = PsychroToSI(qcTemperature, T);
  if (English()) {
    // Zero at 0 F = 255.3722 K; kJ/kg to Btu/lb.
    const Extended h = DryAirEnthalpyCurve(TK) - DryAirEnthalpyCurve(255.37222222222222222L);
    return h * 0.42992L;
  }
  const Extended h = DryAirEnthalpyCurve(TK) - DryAirEnthalpyCurve(273.15L);
  return SIWithJoules() ? h * 1000 : h;
}

Extended SatLiquidEnthalpy(Extended T) {
  bool failed = false;
  const Extended h = AskWater(slotEnthalpy, qcTemperature, T, qcQuality, 0, failed);
  if (!failed) return h;
  if (Run.ErrorCode > 0) return FailedOutput;
  // Liquid of constant specific heat from 0 C; ice below, less its heat of fusion.
  const Extended TK = PsychroToSI(qcTemperature, T);
  Extended hf = TK > 273.15L ? 4.186897L * (TK - 273.15L) : 2.069L * (TK - 273.15L) - 333.38L;
  if (MolarBasis()) hf *= WaterMolarMass;
  hf = PsychroFromSI(qcEnthalpy, hf);
  WarnAboveRange(TK);
  return hf;
}

Extended VirialB(Extended T) { return 7.0E-9L - 1.47184E-9L * std::exp(1734.29L / T); }
Extended VirialBdT(Extended T) { return 2.552597394E-6L * std::exp(1734.29L / T) / (T * T); }
Extended VirialC(Extended T) { return 1.04E-15L - 3.35297E-18L * std::exp(3645.09L / T); }
Extended VirialCdT(Extended T) { return 3.35297E-18L * 3645.09L * std::exp(3645.09L / T) / (T * T); }

Extended SatVaporEnthalpy(Extended T, Extended& Psat) {
  if (Run.ErrorCode > 0) {
    Psat = FailedOutput;
    return 1;
  }
  bool failed = false;
  Psat = AskWater(slotPressure, qcTemperature, T, qcQuality, 1, failed);
  Extended h = FailedOutput;
  if (!failed) {
    // Below about -42 C the saturation (sublimation) pressure falls under
    // 0.01 kPa, where the water substance would answer for ice: the vapour
    // is then taken at half its saturation pressure, still an ideal gas.
    Extended pLow = IdealVaporPressure;
    const Extended PsatKPa = PsychroToSI(qcPressure, Psat);
    if (PsatKPa < 2 * pLow) pLow = PsatKPa / 2;
    h = AskWater(slotEnthalpy, qcTemperature, T, qcPressure, PsychroFromSI(qcPressure, pLow), failed);
  }
  if (!failed) return h;
  if (Run.ErrorCode > 0) return FailedOutput;
  // Ideal-gas vapour enthalpy (a fit in T) with the virial correction at the
  // saturation pressure.
  const Extended TK = PsychroToSI(qcTemperature, T);
  if (!(TK > 0)) {
    Fail(msgNegativeAbsoluteTemperature);
    Psat = FailedOutput;
    return FailedOutput;
  }
  Psat = SatPressure(TK);
  if (Run.ErrorCode > 0) {
    Psat = FailedOutput;
    return FailedOutput;
  }
  const Extended p = 1000 * Psat;
  const Extended h0 = 1997.98L + TK * (1.8035706L + TK * (3.6400463E-4L + TK * (-1.4677622E-6L +
                                   TK * (2.8726608E-9L + TK * -1.7508262E-12L))));
  h = h0 - 2 * TK * TK * VirialBdT(TK) * p + 0.5L * VirialCdT(TK) * p * p;
  if (MolarBasis()) h *= WaterMolarMass;
  Psat = PsychroFromSI(qcPressure, Psat);
  h = PsychroFromSI(qcEnthalpy, h);
  WarnAboveRange(TK);
  return h;
}

Extended VaporEntropy(Extended T, Extended Pv) {
  bool failed = false;
  // At or above its saturation pressure (supersaturated air) the water
  // substance would answer for the liquid or the ice: the vapour is then
  // taken at half the saturation pressure and brought to Pv as an ideal gas,
  // as the enthalpy treats all the water as vapour.
  const Extended Psat = AskWater(slotPressure, qcTemperature, T, qcQuality, 1, failed);
  if (!failed) {
    const Extended pAsk = Pv >= Psat ? Psat / 2 : Pv;
    Extended sw = AskWater(slotEntropy, qcTemperature, T, qcPressure, pAsk, failed);
    if (!failed) {
      if (pAsk != Pv && pAsk > 0) {
        const Extended Rw = PsychroFromSI(qcEntropy, MolarBasis() ? 8.31441L : 8.31441L / WaterMolarMass);
        sw -= Rw * std::log(Pv / pAsk);
      }
      return sw;
    }
  }
  if (Run.ErrorCode > 0) return FailedOutput;
  const Extended TK = PsychroToSI(qcTemperature, T);
  const Extended pk = PsychroToSI(qcPressure, Pv);
  if (!(TK > 0) || !(pk > 0)) {
    Fail(!(TK > 0) ? msgNegativeAbsoluteTemperature : msgNegativeAbsolutePressure);
    return FailedOutput;
  }
  const Extended p = 1000 * pk;
  const Extended s0 = 1.92703L + TK * (0.0010959485L + TK * (-3.892708E-6L + TK * (8.2520238E-9L +
                                    TK * (-8.0622878E-12L + TK * 3.0897984E-15L)))) +
                      1.7920705L * std::log(TK);
  Extended s = s0 - 0.46152L * std::log(p) - 0.46152L * (VirialB(TK) + TK * VirialBdT(TK)) * p -
               0.23076L * (VirialC(TK) + TK * VirialCdT(TK)) * p * p;
  if (MolarBasis()) s *= WaterMolarMass;
  return PsychroFromSI(qcEntropy, s);
}

Extended WaterSatPressure(Extended T) {
  Extended Psat = FailedOutput;
  SatVaporEnthalpy(PsychroFromSI(qcTemperature, T), Psat);
  if (Run.ErrorCode > 0) return FailedOutput;
  return PsychroToSI(qcPressure, Psat);
}

Extended WaterDewPoint(Extended Pv, Extended TGuess) {
  const Extended T0 = DewPointOfVaporPressure(Pv, TGuess);
  if (Run.ErrorCode > 0) return T0;
  // The forward slots read the water substance's line, which lies up to
  // 0.1 % from the correlation's (several hundredths of a kelvin): the
  // correlation's dew point is refined on it by a secant on ln(Psat/Pv),
  // nearly linear in T over so short a way. Where the refinement meets an
  // error or does not settle, the nearest point found stands.
  const int32_t savedCode = Run.ErrorCode;
  bool ok = true;
  auto g = [&](Extended T) {
    const Extended p = WaterSatPressure(T);
    ok = Run.ErrorCode <= 0 && Finite(p) && p > 0;
    return ok ? std::log(p / Pv) : Extended(0);
  };
  Extended x0 = T0, f0 = g(x0);
  if (!ok) {
    Run.ErrorCode = savedCode;
    return T0;
  }
  Extended best = x0, fBest = std::fabs(f0);
  // The first step with the Clausius-Clapeyron slope of water, L/(Rw T^2).
  Extended x1 = x0 - f0 * x0 * x0 / 5300;
  for (int k = 0; k < 30 && fBest > 1E-14L && x1 != x0; ++k) {
    const Extended f1 = g(x1);
    if (!ok) break;
    if (std::fabs(f1) < fBest) {
      best = x1;
      fBest = std::fabs(f1);
    }
    if (f1 == f0 || std::fabs(x1 - x0) < 1E-11L) break;
    const Extended x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
    if (!Finite(x2) || std::fabs(x2 - T0) > 5) break;  // not on the way to a nearby root
    x0 = x1;
    f0 = f1;
    x1 = x2;
  }
  Run.ErrorCode = savedCode;
  return best;
}

Extended HumRatFromDewPoint(Extended D, Extended P) {
  Extended Psat = 0;
  SatVaporEnthalpy(D, Psat);
  if (Run.ErrorCode > 0) return FailedOutput;
  if (Psat >= P) {
    // Saturated vapour at the dew point would exceed the total pressure.
    Fail(msgVaporPressureAboveTotal);
    return FailedOutput;
  }
  return WaterAirMassRatio * Psat / (P - Psat);
}

Extended HumRatFromWetBulb(Extended T, Extended B, Extended P) {
  Extended PsB = 0, PsT = 0;
  const Extended hgBRaw = SatVaporEnthalpy(B, PsB);
  if (Run.ErrorCode > 0) return FailedOutput;
  if (PsB >= P) {
    Fail(msgVaporPressureAboveTotal);
    return FailedOutput;
  }
  const Extended WsB = WaterAirMassRatio * PsB / (P - PsB);
  Extended hgT = SatVaporEnthalpy(T, PsT);
  Extended hfB = SatLiquidEnthalpy(B);
  const Extended haB = DryAirEnthalpy(B);
  const Extended haT = DryAirEnthalpy(T);
  if (Run.ErrorCode > 0) return FailedOutput;
  // The balance is per kg of dry air and per kg of water.
  Extended hgB = hgBRaw;
  if (MolarBasis()) {
    hgB /= WaterMolarMass;
    hgT /= WaterMolarMass;
    hfB /= WaterMolarMass;
  }
  const Extended denominator = hgT - hfB;
  if (!(std::fabs(denominator) > 0)) {
    Fail(msgPropertyNoConvergence);
    return FailedOutput;
  }
  // Adiabatic saturation: the air enters at T with W and leaves saturated at
  // B, the water added entering as liquid at B.
  return ((haB - haT) + (hgB - hfB) * WsB) / denominator;
}

Extended TFromHumRatRelHum(Extended P, Extended R, Extended W) {
  if (Run.ErrorCode > 0) return 0;
  if (!(R > 0) || !(W > 0)) {
    // Dry air or no humidity: no temperature has this saturation pressure.
    SetMessageParam(1, "Temperature");
    Fail(msgFunctionNoConvergence);
    return 0;
  }
  const Extended Pws = PsychroToSI(qcPressure, W * P / (R * (WaterAirMassRatio + W)));
  const Extended TK = WaterDewPoint(Pws, 300);
  if (Run.ErrorCode > 0) return 0;
  return PsychroFromSI(qcTemperature, TK);
}

}  // namespace kov
