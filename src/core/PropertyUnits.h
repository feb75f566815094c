// Conversion of property values between the user's unit system (UnitSystem:
// SI or English, mass or molar basis, temperature scale, pressure unit,
// J or kJ) and the fixed internal units the property routines compute in.
//
// Two pairs of converters, chosen by the family of the routine:
//   ConvertInputToSI / ConvertOutputFromSI   internal K, kPa, kJ/kg, kJ/kg-K,
//       m^3/kg, kg/m^3, N/m, m/s, kg/m-s, W/m-K (per kmol on the molar basis:
//       the basis is the caller's concern here). Active only while
//       PropertyUnitConversion is 1.
//   ConvertInputToEng / ConvertOutputFromEng internal R (or F), psia, Btu/lb_m,
//       Btu/lb_m-R, ft^3/lb_m, ft/s; these also handle the molar basis through
//       the molar mass. Always active.
// The quantity code is also the argument kind of a property call (the place of
// the indicator letter in PropertyIndicatorLetters).
//
// Specific heat (code 8) is converted for the energy unit like enthalpy and
// entropy: with J as the energy unit a result comes back in J/kg-K. Callers
// must NOT multiply by 1000 themselves after converting with code 8.
#pragma once

#include <cstdint>
#include <string>

#include "core/Globals.h"

namespace kov {

// Quantity codes (the argument kinds of property calls).
enum TQuantityCode : int32_t {
  qcNone = 0,
  qcTemperature = 1,
  qcPressure = 2,
  qcEnthalpy = 3,
  qcIntEnergy = 4,
  qcEntropy = 5,
  qcVolume = 6,
  qcQuality = 7,
  qcSpecHeat = 8,
  qcViscosity = 9,
  qcConductivity = 10,
  qcWetBulb = 11,
  qcDewPoint = 12,
  qcHumRat = 13,
  qcRelHum = 14,
  qcDensity = 15,
  qcSurfaceTension = 16,
  qcMolarMass = 17,
  qcVelocity = 18,
};
constexpr int32_t MaxQuantityCode = 18;

// Conversion constants, exactly as the property routines use them.
namespace convert {
constexpr Extended RankinePerKelvin = 1.8L;
constexpr Extended RankineOffset = 459.67L;
constexpr Extended KelvinOffset = 273.15L;
constexpr Extended FahrenheitOffset = 32.0L;
constexpr Extended KPaPerAtm = 101.325L;
constexpr Extended KPaPerPsia = 6.894758L;
constexpr Extended KPaPerBar = 100.0L;
constexpr Extended KJkgPerBtulb = 2.326L;             // kJ/kg per Btu/lb_m
constexpr Extended KJkgKPerBtulbR = 4.18689L;         // kJ/kg-K per Btu/lb_m-R
constexpr Extended M3kgPerFt3lb = 0.06242797L;        // m^3/kg per ft^3/lb_m
constexpr Extended LbfftPerNm = 0.06852176L;          // lb_f/ft per N/m
constexpr Extended MPerFt = 0.3048L;
constexpr Extended LbftHrPerKgMs = 2419.1L;           // lb_m/ft-hr per kg/m-s
constexpr Extended BtuHrFtRPerWmK = 0.57782L;         // SI-internal routines
constexpr Extended BtuHrFtRPerWmKEng = 0.5778L;       // English-internal routines
constexpr Extended BtulbPerKJkg = 0.42992L;           // English-internal routines
constexpr Extended BtulbRPerKJkgK = 0.238846L;
constexpr Extended Ft3lbPerM3kg = 16.01846L;
// psia per unit of the English-internal routines (0.145084 per kPa, as used).
constexpr Extended PsiaPerAtm = 14.697L;
constexpr Extended PsiaPerPa = 0.000145084L;
constexpr Extended PsiaPerKPa = 0.145084L;
constexpr Extended PsiaPerBar = 14.5084L;
constexpr Extended PsiaPerMPa = 145.084L;
}  // namespace convert

// User units -> internal SI units (only while PropertyUnitConversion is 1 and
// Code is 0..18).
void ConvertInputToSI(int32_t Code, Extended& X);
// Internal SI units -> user units (only while PropertyUnitConversion is 1).
void ConvertOutputFromSI(int32_t Code, Extended& X);
// User units -> internal English units; always active. Code -1 converts a
// temperature to F instead of R. An absolute temperature at or below zero or a
// negative absolute pressure after the conversion sets error 143 or 144
// (unless an error is pending); the value is converted all the same.
void ConvertInputToEng(int32_t Code, Extended& X, Extended MolarMass);
// True, with error 143 unless an error is pending, when TK (a temperature
// the caller has converted to K or R) is at or below absolute zero. No
// property formulation takes such a state, and its formulas would otherwise
// end in a logarithm or a root of it and a message about the arithmetic.
bool AtOrBelowAbsoluteZero(Extended TK);
// Internal English units -> user units; always active. Code -1: the value is
// a temperature in F; codes -9 and -10: the value is a viscosity in lb_m/ft-hr
// or a conductivity in Btu/hr-ft-R (converted for SI users), codes 9 and 10:
// the value is in kg/m-s or W/m-K (converted for English users).
void ConvertOutputFromEng(int32_t Code, Extended& X, Extended MolarMass);

// The designation of quantity Code in UnitSystem ("kPa", "kJ/kg-K", ...);
// empty for codes 0 and 8 and for codes outside 0..18.
void UnitTextOfQuantity(int32_t Code, std::string& Units);
std::string UnitTextOfQuantity(int32_t Code);

// The psia per unit of the pressure unit in force (1 for psia).
Extended PsiaPerPressureUnit();

}  // namespace kov
