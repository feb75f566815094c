// Psychrometric relations: the small set of water and dry-air relations that
// the moist-air substance (MoistAir.h) is built from.
//
// The humidity ratio W (kg of vapour per kg of dry air) and the vapour's
// partial pressure pv at total pressure P are related by
//     W = 0.62198 pv / (P - pv),   pv = W P / (W + 0.62198)
// (0.62198 is the ratio of the molar masses of water and dry air; ideal
// mixing, no enhancement factor).
//
// Water properties come first from the water-and-steam substance, asked
// through the fluid factory like any property call; when it cannot answer
// (not available, or outside its range) the correlations here take over:
// the IAPWS 1992 saturation line over liquid, Hyland and Wexler's saturation
// line over ice, an ideal-gas vapour enthalpy and entropy with virial
// corrections. Failures set ErrorCode (catalogue messages) and return a
// harmless value; nothing here raises or returns a NaN or an infinity.
//
// Units: the relations whose comment names K and kPa work in those; all the
// others take and return values in the user's unit system (UnitSystem).
#pragma once

#include "core/Globals.h"

namespace kov {

// Ratio of the molar masses of water and dry air.
constexpr Extended WaterAirMassRatio = 0.62198L;
// Molar mass of water, kg/kmol (molar basis of the water correlations).
constexpr Extended WaterMolarMass = 18.015268L;

// Saturation pressure over liquid water, T in K, result kPa. Near and above
// the critical temperature: error 209 and -99.
Extended SatPressureLiquid(Extended T);
// Saturation pressure over liquid water from 273.15 K up, over ice below
// (K in, kPa out).
Extended SatPressure(Extended T);
// The temperature (K) at which SatPressure equals Pv (kPa): a secant search
// from TGuess (K), at most 26 rounds; no convergence away from the
// ice/liquid change at 273.15 K: error 210 and the last estimate.
Extended DewPointOfVaporPressure(Extended Pv, Extended TGuess);
// The saturation pressure of water (kPa) at T (K) that every moist-air slot
// uses: the water substance's where it answers, the correlation above
// (SatPressure) where it does not; the Psat of SatVaporEnthalpy.
Extended WaterSatPressure(Extended T);
// The temperature (K) at which WaterSatPressure equals Pv (kPa): the dew
// point that gives the humidity ratio back, as HumRatFromDewPoint reads it.
// DewPointOfVaporPressure's answer, refined on the water substance's line
// (the two lines part by up to 0.1 %, several hundredths of a kelvin);
// the same errors.
Extended WaterDewPoint(Extended Pv, Extended TGuess);
// Dry-air enthalpy (kJ/kg, arbitrary zero), T in K; a negative T: error 210, 999.
Extended DryAirEnthalpyCurve(Extended T);
// Dry-air enthalpy per unit mass of dry air, zero at 0 C (SI) or 0 F
// (English), in the user's units.
Extended DryAirEnthalpy(Extended T);
// Enthalpy of saturated liquid water (below 0 C: of ice) at T.
Extended SatLiquidEnthalpy(Extended T);
// Enthalpy of saturated water vapour at T (the vapour taken at a pressure
// low enough to be ideal); Psat := the saturation pressure at T. An error
// already pending: Psat -999 and 1.
Extended SatVaporEnthalpy(Extended T, Extended& Psat);
// Entropy of water vapour at T and partial pressure Pv.
Extended VaporEntropy(Extended T, Extended Pv);
// Second and third virial coefficients of water vapour (T in K; Pa^-1,
// Pa^-1 K^-1, Pa^-2, Pa^-2 K^-1).
Extended VirialB(Extended T);
Extended VirialBdT(Extended T);
Extended VirialC(Extended T);
Extended VirialCdT(Extended T);
// Humidity ratio of air whose dew point is D at total pressure P; the
// saturation pressure at D reaching P: error 132.
Extended HumRatFromDewPoint(Extended D, Extended P);
// Humidity ratio of air at dry bulb T whose thermodynamic (adiabatic
// saturation) wet bulb is B, at total pressure P; the saturation pressure at
// B reaching P: error 132.
Extended HumRatFromWetBulb(Extended T, Extended B, Extended P);
// The dry-bulb temperature at which air of humidity ratio W has relative
// humidity R at total pressure P (on the saturation line of WaterSatPressure); 0 on an error (R = 0 or W <= 0: error 383
// "Temperature", no such temperature).
Extended TFromHumRatRelHum(Extended P, Extended R, Extended W);

// Helpers shared with the moist-air substance: a value in the user's unit
// system to internal SI units and back (quantity codes of PropertyUnits.h),
// whatever PropertyUnitConversion says.
Extended PsychroToSI(int Code, Extended X);
Extended PsychroFromSI(int Code, Extended X);

}  // namespace kov
