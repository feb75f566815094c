#include "core/PropertyFunctions.h"

#include "core/PropertyUnits.h"
#include "core/Settings.h"

namespace kov {

namespace {

using U = TResultUnits;

// The argument-count column, by what the call takes.
constexpr int32_t SubstanceOnly = 0;
constexpr int32_t TwoArgs = 2;       // two state arguments
constexpr int32_t ThreeArgs = 3;     // moist air: three, one of them the pressure
constexpr int32_t OneArg = -1;       // one state argument
constexpr int32_t OneOrTwoArgs = -2;

}  // namespace

// Row: name, arguments, help topic, code, sub-code, listing class, template,
// value, typeset name. Then the slot, reciprocal, probed; the units check's
// name and text; the result's units (kind, quantity, SI, English) and whether
// the check takes the result as a pure number.
const TPropertyFunction PropertyFunctions[PropertyFunctionCount] = {
    {{"MolarMass", SubstanceOnly, 180, 217, 1, 0, "MW@", 0.0L, "MolarMass"}, slotMolarMass, false, true,
     "MolarMass", "MolarMass", U::Fixed, 0, "g/gmol", "lbm/lbmol", false},  // 1
    {{"Temperature", TwoArgs, 140, 209, 0, 0, "T@", 0.0L, "T"}, slotTemperature, false, true,
     "Temperature", "Temperature", U::Quantity, qcTemperature, nullptr, nullptr, false},  // 2
    {{"Pressure", TwoArgs, 136, 210, 0, 0, "P@", 0.0L, "P"}, slotPressure, false, true,
     "Pressure", "Pressure", U::Quantity, qcPressure, nullptr, nullptr, false},  // 3
    {{"Density", TwoArgs, 142, 223, 0, 0, "rho@", 0.0L, "r"}, slotVolume, true, true,
     "Density", "Density", U::Quantity, qcDensity, nullptr, nullptr, false},  // 4
    {{"Volume", TwoArgs, 141, 214, 0, 0, "v@", 0.0L, "v"}, slotVolume, false, true,
     "Volume", "Volume", U::Quantity, qcVolume, nullptr, nullptr, false},  // 5
    {{"Enthalpy", TwoArgs, 132, 211, 0, 0, "h@", 0.0L, "h"}, slotEnthalpy, false, true,
     "Enthalpy", "Enthalpy", U::Quantity, qcEnthalpy, nullptr, nullptr, false},  // 6
    {{"IntEnergy", TwoArgs, 135, 212, 0, 0, "u@", 0.0L, "u"}, slotIntEnergy, false, true,
     "IntEnergy", "IntEnergy", U::Quantity, qcEnthalpy, nullptr, nullptr, false},  // 7
    {{"Entropy", TwoArgs, 133, 213, 0, 0, "s@", 0.0L, "s"}, slotEntropy, false, true,
     "Entropy", "Entropy", U::Quantity, qcEntropy, nullptr, nullptr, false},  // 8
    {{"Quality", TwoArgs, 137, 215, 0, 0, "x@", 0.0L, "x"}, slotQuality, false, true,
     "Quality", "Quality", U::None, 0, nullptr, nullptr, true},  // 9
    {{"Conductivity", TwoArgs, 130, 216, 3, 0, "k@", 0.0L, "k"}, slotConductivity, false, true,
     "Conductivity", "Conductivity", U::Quantity, qcConductivity, nullptr, nullptr, false},  // 10
    {{"SpecHeat", TwoArgs, 139, 216, 1, 0, "cp@", 0.0L, "Cp"}, slotSpecHeat, false, true,
     "SpecHeat", "SpecHeat", U::SpecificHeat, 0, nullptr, nullptr, false},  // 11
    {{"Viscosity", TwoArgs, 144, 216, 2, 0, "mu@", 0.0L, "Visc"}, slotViscosity, false, true,
     "Viscosity", "Viscosity", U::Quantity, qcViscosity, nullptr, nullptr, false},  // 12
    {{"WetBulb", ThreeArgs, 143, 219, 0, 0, "wb@", 0.0L, "WB"}, slotWetBulb, false, false,
     "WetBulb", "WetBulb", U::Quantity, qcTemperature, nullptr, nullptr, false},  // 13
    {{"DewPoint", ThreeArgs, 131, 220, 0, 0, "dp@", 0.0L, "DP"}, slotDewPoint, false, false,
     "DewPt", "DewPt", U::Quantity, qcTemperature, nullptr, nullptr, false},  // 14
    {{"HumRat", ThreeArgs, 134, 221, 0, 0, "omega@", 0.0L, "w"}, slotHumRat, false, false,
     "HumRat", "HumRat", U::Fixed, 0, "-", "-", true},  // 15
    {{"RelHum", ThreeArgs, 138, 222, 0, 0, "rh@", 0.0L, "RH"}, slotRelHum, false, false,
     "RelHum", "RelHum", U::Fixed, 0, "-", "-", true},  // 16
    {{"T_crit", SubstanceOnly, 198, 217, 2, 0, "TC@", 0.0L, "T_Crit"}, slotTCrit, false, true,
     "T_crit", "T_Crit", U::Quantity, qcTemperature, nullptr, nullptr, false},  // 17
    {{"P_crit", SubstanceOnly, 199, 217, 3, 0, "PC@", 0.0L, "P_Crit"}, slotPCrit, false, true,
     "P_crit", "P_Crit", U::Quantity, qcPressure, nullptr, nullptr, false},  // 18
    {{"v_crit", SubstanceOnly, 200, 217, 4, 0, "vC@", 0.0L, "v_Crit"}, slotVCrit, false, true,
     "v_crit", "V_Crit", U::Quantity, qcVolume, nullptr, nullptr, false},  // 19
    {{"isIdealGas", SubstanceOnly, 327, 217, 5, 0, "IDEAL@", 0.0L, "isIdealGas"}, slotIsIdealGas, false,
     true, "isIdealGas", "isIdeal", U::None, 0, nullptr, nullptr, false},  // 20
    {{"Prandtl", TwoArgs, 326, 216, 4, 0, "Pr@", 0.0L, "Pr"}, slotPrandtl, false, true,
     "Prandtl", "Prandtl", U::Fixed, 0, "", "-", false},  // 21
    {{"SoundSpeed", TwoArgs, 367, 216, 5, 0, "SS@", 0.0L, "SoundSpeed"}, slotSoundSpeed, false, false,
     "SoundSpeed", "SoundSpeed", U::Quantity, qcVelocity, nullptr, nullptr, false},  // 22
    {{"SurfaceTension", OneArg, 333, 216, 6, 0, "sigma@", 0.0L, "SurfaceTension"}, slotSurfaceTension,
     false, false, "SurfaceTension", "SurfaceTension", U::Fixed, 0, "N/m", "lbf/ft", false},  // 23
    {{"VolExpCoef", TwoArgs, 347, 216, 7, 0, "beta@", 0.0L, "b"}, slotVolExpCoef, false, false,
     "VolExpCoef", "VolExpCoef", U::Fixed, 0, "1/K", "1/R", false},  // 24
    {{"Cp", TwoArgs, 366, 216, 8, 0, "cp@", 0.0L, "Cp"}, slotSpecHeat, false, false,
     "SpecHeat", "SpecHeat", U::SpecificHeat, 0, nullptr, nullptr, false},  // 25
    {{"Cv", TwoArgs, 365, 216, 9, 0, "cv@", 0.0L, "Cv"}, slotCv, false, false,
     "Cv", "Cv", U::SpecificHeat, 0, nullptr, nullptr, false},  // 26
    {{"AcentricFactor", SubstanceOnly, 394, 217, 6, 0, "omega@", 0.0L, "AcentricFactor"}, slotAcentricFactor,
     false, true, "AcentricFactor", "acentricfactor", U::Fixed, 0, "-", "-", false},  // 27
    {{"Fugacity", TwoArgs, 407, 216, 10, 0, "f@", 0.0L, "Fugacity"}, slotFugacity, false, false,
     "Fugacity", "Fugacity", U::Quantity, qcPressure, nullptr, nullptr, false},  // 28
    {{"T_triple", SubstanceOnly, 445, 217, 7, 0, "T_Triple@", 0.0L, "T_triple"}, slotTTriple, false, true,
     "T_triple", "T_triple", U::Quantity, qcTemperature, nullptr, nullptr, false},  // 29
    {{"Dipole", SubstanceOnly, 455, 217, 8, 0, "D@", 0.0L, "Dipole"}, slotDipole, false, true,
     "Dipole", "dipole", U::Fixed, 0, "Debye", "Debye", false},  // 30
    {{"T_sat", OneOrTwoArgs, 458, 218, 1, 0, "T_sat@", 0.0L, "T_sat"}, slotTSat, false, true,
     "T_sat", "T_sat", U::Quantity, qcTemperature, nullptr, nullptr, false},  // 31
    {{"P_sat", OneArg, 457, 218, 2, 0, "P_sat@", 0.0L, "P_sat"}, slotPSat, false, false,
     "P_sat", "P_sat", U::Quantity, qcPressure, nullptr, nullptr, false},  // 32
    {{"Enthalpy_fusion", SubstanceOnly, 474, 217, 9, 0, "HF@", 0.0L, "Enthalpy_fusion"}, slotEnthalpyFusion,
     false, false, "Enthalpy_fusion", "enthalpy_fusion", U::Quantity, qcEnthalpy, nullptr, nullptr,
     false},  // 33
    {{"ek_LJ", SubstanceOnly, 532, 217, 10, 0, "ek@", 0.0L, "ek_LJ"}, slotEkLJ, false, false,
     "ek_LJ", "ek_LJ", U::Fixed, 0, "K", "R", false},  // 34
    {{"sigma_LJ", SubstanceOnly, 533, 217, 11, 0, "sigma@", 0.0L, "sigma_LJ"}, slotSigmaLJ, false, false,
     "sigma_LJ", "sigma_LJ", U::Fixed, 0, "m", "ft", false},  // 35
};

const TPropertyFunction* PropertyFunctionOf(int32_t Code, int32_t SubCode) {
  const bool selector = PropertyCodeHasSelector(Code);
  for (const TPropertyFunction& f : PropertyFunctions)
    if (f.Row.Code == Code && (!selector || f.Row.SubCode == SubCode)) return &f;
  return nullptr;
}

std::string PropertyResultUnits(const TPropertyFunction& F) {
  const bool eng = Settings.UnitSystem.System == 1;
  switch (F.Units) {
    case TResultUnits::None:
      return std::string();
    case TResultUnits::Quantity:
      return UnitTextOfQuantity(F.Quantity);
    case TResultUnits::Fixed:
      return eng ? F.EngUnits : F.SIUnits;
    case TResultUnits::SpecificHeat: {
      const bool molar = Settings.UnitSystem.Basis == 1;
      if (eng) return molar ? "Btu/lbmol-R" : "Btu/lbm-R";
      return std::string(Settings.UnitSystem.EnergyUnit == 0 ? "J" : "kJ") + (molar ? "/kmol-K" : "/kg-K");
    }
  }
  return std::string();
}

}  // namespace kov
