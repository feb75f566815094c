/*
 * Converts single property values in place between the user's units and the internal ones, and
 * names the user's units. Each call reads Settings afresh, so an input and its result must be
 * converted under the same settings to match. The SI pair and the English pair each undo their own
 * conversions with their own constants; since these are rounded differently, a value taken in by
 * one pair should not be given back by the other. Nothing is returned on failure: a bad
 * temperature or pressure is reported through Run.ErrorCode, which the caller has to look at.
 */
#include "core/PropertyUnits.h"

#include <cstdlib>

#include "core/RunState.h"
#include "core/Settings.h"

namespace kov {

namespace {

using namespace convert;

bool English() { return Settings.UnitSystem.System == 1; }
bool Molar() { return Settings.UnitSystem.Basis == 1; }
// K in SI, R in English.
bool AbsoluteScale() { return Settings.UnitSystem.TempScale == 1; }
// SI with J as the energy unit (the energy field has no meaning in English).
bool SIWithJoules() { return !English() && Settings.UnitSystem.EnergyUnit == 0; }

// Keeps the first error: a positive code already pending is not overwritten, so a later
// consequence cannot hide the original cause.
void RaiseIfClear(int code) {
  if (Run.ErrorCode <= 0) Run.ErrorCode = code;
}

}  // namespace

// The same PressureUnit number means different units in the two systems: 1 is atm in English and
// bar in SI. In SI every number other than 1, 2 and 3 counts as kPa.
Extended PsiaPerPressureUnit() {
  if (English()) return Settings.UnitSystem.PressureUnit == 1 ? PsiaPerAtm : 1.0L;
  switch (Settings.UnitSystem.PressureUnit) {
    case 1: return PsiaPerBar;
    case 2: return PsiaPerPa;
    case 3: return PsiaPerMPa;
    default: return PsiaPerKPa;
  }
}

void ConvertInputToSI(int32_t Code, Extended& X) {
  // With the conversion switched off, or with a code out of range, X stays exactly as given and no
  // error is raised.
  if (Settings.PropertyUnitConversion != 1 || Code < 0 || Code > MaxQuantityCode) return;
  switch (Code) {
    case qcTemperature:
    case qcWetBulb:
    case qcDewPoint:
      // Fahrenheit is first shifted to the absolute scale and then divided: 212 F gives (212 +
      // 459.67) / 1.8 = 373.15 K. Rankine needs the division alone, and Celsius just the offset.
      if (English())
        X = AbsoluteScale() ? X / RankinePerKelvin : (X + RankineOffset) / RankinePerKelvin;
      else if (!AbsoluteScale())
        X = X + KelvinOffset;
      break;
    case qcPressure:
      if (English()) {
        X = Settings.UnitSystem.PressureUnit == 1 ? X * KPaPerAtm : X * KPaPerPsia;
      } else {
        // The target is kPa, so 2 bar becomes 200, 5000 Pa becomes 5 and 0.1 MPa becomes 100; kPa
        // itself takes the default and stays.
        switch (Settings.UnitSystem.PressureUnit) {
          case 1: X = X * KPaPerBar; break;
          case 2: X = X / 1000.0L; break;
          case 3: X = X * 1000.0L; break;
          default: break;
        }
      }
      break;
    case qcEnthalpy:
    case qcIntEnergy:
      if (English()) X = X * KJkgPerBtulb;
      else if (SIWithJoules()) X = X / 1000.0L;
      break;
    case qcEntropy:
    case qcSpecHeat:  // same units as entropy
      if (English()) X = X * KJkgKPerBtulbR;
      else if (SIWithJoules()) X = X / 1000.0L;
      break;
    case qcVolume:
      if (English()) X = X * M3kgPerFt3lb;
      break;
    case qcDensity:
      // Density is the inverse of volume, so the volume factor is divided by here where volume
      // multiplies: 1 lb_m/ft^3 gives about 16.018 kg/m^3.
      if (English()) X = X / M3kgPerFt3lb;
      break;
    case qcSurfaceTension:
      if (English()) X = X / LbfftPerNm;
      break;
    case qcVelocity:
      if (English()) X = X * MPerFt;
      break;
    default:
      break;
  }
}

void ConvertOutputFromSI(int32_t Code, Extended& X) {
  if (Settings.PropertyUnitConversion != 1 || Code < 0 || Code > MaxQuantityCode) return;
  switch (Code) {
    case qcTemperature:
    case qcWetBulb:
    case qcDewPoint:
      // The reverse order of the input: scale first, then shift. 373.15 K gives 671.67 R, and less
      // 459.67 that is 212 F.
      if (English())
        X = AbsoluteScale() ? X * RankinePerKelvin : X * RankinePerKelvin - RankineOffset;
      else if (!AbsoluteScale())
        X = X - KelvinOffset;
      break;
    case qcPressure:
      if (English()) {
        X = Settings.UnitSystem.PressureUnit == 1 ? X / KPaPerAtm : X / KPaPerPsia;
      } else {
        switch (Settings.UnitSystem.PressureUnit) {
          case 1: X = X / KPaPerBar; break;
          // Each factor is the inverse of the one in ConvertInputToSI, and the two switches have
          // to be changed together: 5 kPa comes back as 5000 Pa.
          case 2: X = X * 1000.0L; break;
          case 3: X = X / 1000.0L; break;
          default: break;
        }
      }
      break;
    case qcEnthalpy:
    case qcIntEnergy:
      if (English()) X = X / KJkgPerBtulb;
      else if (SIWithJoules()) X = X * 1000.0L;
      break;
    case qcEntropy:
    case qcSpecHeat:  // a specific heat asked for in J comes back in J/kg-K
      if (English()) X = X / KJkgKPerBtulbR;
      else if (SIWithJoules()) X = X * 1000.0L;
      break;
    case qcVolume:
      if (English()) X = X / M3kgPerFt3lb;
      break;
    case qcViscosity:
      if (English()) X = X * LbftHrPerKgMs;
      break;
    case qcConductivity:
      if (English()) X = X * BtuHrFtRPerWmK;
      break;
    case qcDensity:
      if (English()) X = X * M3kgPerFt3lb;
      break;
    case qcSurfaceTension:
      if (English()) X = X * LbfftPerNm;
      break;
    case qcVelocity:
      if (English()) X = X / MPerFt;
      break;
    default:
      break;
  }
}

bool AtOrBelowAbsoluteZero(Extended TK) {
  // Asked as "greater than zero" so that a NaN also fails the test and is reported. The answer is
  // true even when a pending error keeps the new code from being stored.
  if (TK > 0) return false;
  RaiseIfClear(msgNegativeAbsoluteTemperature);
  return true;
}

void ConvertInputToEng(int32_t Code, Extended& X, Extended MolarMass) {
  // The sign only selects the internal scale, so the range check and the switch use the magnitude.
  // Code 0 and codes without a case leave X unchanged.
  const int32_t a = std::abs(Code);
  if (a > MaxQuantityCode) return;
  switch (a) {
    case qcTemperature:
      if (Code > 0) {  // to R
        if (English()) {
          if (!AbsoluteScale()) X = X + RankineOffset;
        } else {
          // Celsius needs both offsets to reach Rankine: 20 C gives 36 + 32 + 459.67 = 527.67 R.
          X = AbsoluteScale() ? X * RankinePerKelvin
                              : X * RankinePerKelvin + FahrenheitOffset + RankineOffset;
        }
        // Called for the error it sets; the answer is dropped, and X keeps its converted value.
        AtOrBelowAbsoluteZero(X);
      } else {  // to F
        if (English()) {
          if (AbsoluteScale()) X = X - RankineOffset;
        } else {
          X = AbsoluteScale() ? X * RankinePerKelvin - RankineOffset
                              : X * RankinePerKelvin + FahrenheitOffset;
        }
        // The test needs an absolute temperature, so the Fahrenheit value is shifted to Rankine
        // for it while X itself stays in F. -459.67 F becomes 0 and is reported.
        AtOrBelowAbsoluteZero(X + RankineOffset);
      }
      break;
    case qcPressure:
      X = X * PsiaPerPressureUnit();
      // Unlike a temperature, a pressure of exactly zero is accepted; only values below it are
      // reported.
      if (X < 0) RaiseIfClear(msgNegativeAbsolutePressure);
      break;
    case qcEnthalpy:
    case qcIntEnergy:
      // Takes the value from per mole to per mass, so MolarMass must not be zero on the molar
      // basis; on the mass basis it is not used. With 18 kg/kmol, 1800 kJ/kmol becomes 100 kJ/kg
      // and then 42.992 Btu/lb_m.
      if (Molar()) X = X / MolarMass;
      if (!English()) {
        X = X * BtulbPerKJkg;
        // The factor above is per kJ, so a value given in J needs this further division.
        if (SIWithJoules()) X = X / 1000.0L;
      }
      break;
    case qcEntropy:
    case qcSpecHeat:  // same units as entropy
      if (Molar()) X = X / MolarMass;
      if (!English()) {
        X = X * BtulbRPerKJkgK;
        if (SIWithJoules()) X = X / 1000.0L;
      }
      break;
    case qcVolume:
      if (Molar()) X = X / MolarMass;
      if (!English()) X = X * Ft3lbPerM3kg;
      break;
    case qcVelocity:
      if (!English()) X = X / MPerFt;
      break;
    default:
      break;
  }
}

void ConvertOutputFromEng(int32_t Code, Extended& X, Extended MolarMass) {
  const int32_t a = std::abs(Code);
  if (a > MaxQuantityCode) return;
  switch (a) {
    case qcTemperature:
      if (Code > 0) {  // from R
        if (English()) {
          if (!AbsoluteScale()) X = X - RankineOffset;
        } else {
          X = AbsoluteScale() ? X / RankinePerKelvin : X / RankinePerKelvin - KelvinOffset;
        }
      } else {  // from F
        if (English()) {
          if (AbsoluteScale()) X = X + RankineOffset;
        } else {
          // The internal value is in F here, so Celsius comes first and Kelvin from it: 68 F gives
          // 20 C, then 293.15 K.
          X = (X - FahrenheitOffset) / RankinePerKelvin;
          if (AbsoluteScale()) X = X + KelvinOffset;
        }
      }
      break;
    case qcPressure:
      X = X / PsiaPerPressureUnit();
      break;
    case qcEnthalpy:
    case qcIntEnergy:
      // Back from per mass to per mole, the inverse of the division on input.
      if (Molar()) X = X * MolarMass;
      if (!English()) {
        X = X / BtulbPerKJkg;
        if (SIWithJoules()) X = X * 1000.0L;
      }
      break;
    case qcEntropy:
    case qcSpecHeat:  // same units as entropy
      if (Molar()) X = X * MolarMass;
      if (!English()) {
        X = X / BtulbRPerKJkgK;
        if (SIWithJoules()) X = X * 1000.0L;
      }
      break;
    case qcVolume:
      if (Molar()) X = X * MolarMass;
      if (!English()) X = X / Ft3lbPerM3kg;
      break;
    case qcViscosity:
      // The sign tells which units the routine delivered, and a conversion happens only when the
      // user has the other system. 0.001 kg/m-s under code 9 becomes 2.4191 lb_m/ft-hr for an
      // English user; the same 2.4191 under code -9 becomes 0.001 for an SI user.
      if (Code < 0) {
        if (!English()) X = X / LbftHrPerKgMs;
      } else if (English()) {
        X = X * LbftHrPerKgMs;
      }
      break;
    case qcConductivity:
      // Follows the same sign rule as viscosity, but with the conductivity constant of the English
      // routines, which differs slightly from the one in ConvertOutputFromSI.
      if (Code < 0) {
        if (!English()) X = X / BtuHrFtRPerWmKEng;
      } else if (English()) {
        X = X * BtuHrFtRPerWmKEng;
      }
      break;
    case qcVelocity:
      if (!English()) X = X * MPerFt;
      break;
    default:
      break;
  }
}

void UnitTextOfQuantity(int32_t Code, std::string& Units) {
  const bool eng = English();
  const bool molar = Molar();
  const char* energy = Settings.UnitSystem.EnergyUnit == 0 ? "J" : "kJ";
  // Cleared first because the string may hold an earlier text, and codes without a case must come
  // back empty. Negative codes, which the English converters accept, are among these.
  Units.clear();
  switch (Code) {
    case qcTemperature:
    case qcWetBulb:
    case qcDewPoint:
      Units = eng ? (AbsoluteScale() ? "R" : "F") : (AbsoluteScale() ? "K" : "C");
      break;
    case qcPressure:
      // The numbering must agree with the pressure switches of the converters, or a value would be
      // shown under the wrong unit.
      if (eng) {
        Units = Settings.UnitSystem.PressureUnit == 1 ? "atm" : "psia";
      } else {
        switch (Settings.UnitSystem.PressureUnit) {
          case 1: Units = "bar"; break;
          case 2: Units = "Pa"; break;
          case 3: Units = "MPa"; break;
          default: Units = "kPa"; break;
        }
      }
      break;
    case qcEnthalpy:
    case qcIntEnergy:
      if (eng) Units = molar ? "Btu/lbmol" : "Btu/lb_m";
      else Units = std::string(energy) + (molar ? "/kmol" : "/kg");
      break;
    case qcEntropy:
      if (eng) Units = molar ? "Btu/lbmol-R" : "Btu/lb_m-R";
      else Units = std::string(energy) + (molar ? "/kmol-K" : "/kg-K");
      break;
    case qcVolume:
      if (eng) Units = molar ? "ft^3/lbmol" : "ft^3/lb_m";
      else Units = molar ? "m^3/kmol" : "m^3/kg";
      break;
    case qcQuality:
    case qcHumRat:
    case qcRelHum:
      Units = "-";
      break;
    case qcViscosity:
      Units = eng ? "lb_m/ft-hr" : "kg/m-s";
      break;
    case qcConductivity:
      Units = eng ? "Btu/hr-ft-R" : "W/m-K";
      break;
    case qcDensity:
      // The inverse of the volume units, so on the molar basis the amount of substance stands on
      // top.
      if (eng) Units = molar ? "lbmol/ft^3" : "lb_m/ft^3";
      else Units = molar ? "kmol/m^3" : "kg/m^3";
      break;
    case qcSurfaceTension:
      Units = eng ? "lb_f/ft" : "N/m";
      break;
    case qcMolarMass:
      Units = eng ? "lb_m/lbmol" : "kg/kmol";
      break;
    case qcVelocity:
      Units = eng ? "ft/s" : "m/s";
      break;
    default:  // 0, 8 and unknown codes have no designation
      break;
  }
}

std::string UnitTextOfQuantity(int32_t Code) {
  std::string s;
  UnitTextOfQuantity(Code, s);
  return s;
}

}  // namespace kov
