/*
 * Holds the table of property functions and answers three kinds of question from it: which
 * function a code word stands for, what its macro is called and what units its result has. The
 * lookup and the builder both go through PropertyFunctionList, so they see the same rows even
 * after a test has swapped them. The function list in Program is a derived copy of those rows:
 * BuildPropertyFunctionRecords has to run before the list is read and again after each change of
 * rows. Result units are not stored there but worked out on each call from the descriptor and the
 * current Settings.
 */
#include "core/PropertyFunctions.h"

#include "core/ProgramState.h"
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
// The sign carries meaning: -2 accepts one or two state arguments, while 2 asks for two. In the
// table below T_sat is the row that uses it.
constexpr int32_t OneOrTwoArgs = -2;

}  // namespace

// Row: name, arguments, help topic, code, sub-code, listing class, template,
// value, typeset name. Then the slot, reciprocal, probed; the units check's
// name and text; the result's units (kind, quantity, SI, English) and whether
// the check takes the result as a pure number; the LaTeX report's symbol,
// its plain form and its place in the preamble; the catalogue's own units
// texts where it has them.
const TPropertyFunction PropertyFunctions[PropertyFunctionCount] = {
    {{"MolarMass", SubstanceOnly, 180, 217, 1, 0, "MW@", 0.0L, "MolarMass"}, slotMolarMass, false, true,
     "MolarMass", "MolarMass", U::Fixed, 0, "g/gmol", "lbm/lbmol", false,
     "\\mathrm{MW}", "\\mbox{MW}", 8, "[kg/kmol]", "[lbm/lbmol]"},  // 1
    {{"Temperature", TwoArgs, 140, 209, 0, 0, "T@", 0.0L, "T"}, slotTemperature, false, true,
     "Temperature", "Temperature", U::Quantity, qcTemperature, nullptr, nullptr, false,
     "\\mathrm{T}", "\\mbox{T}", 1},  // 2
    {{"Pressure", TwoArgs, 136, 210, 0, 0, "P@", 0.0L, "P"}, slotPressure, false, true,
     "Pressure", "Pressure", U::Quantity, qcPressure, nullptr, nullptr, false,
     "\\mathrm{P}", "\\mbox{P}", 2},  // 3
    {{"Density", TwoArgs, 142, 223, 0, 0, "rho@", 0.0L, "r"}, slotVolume, true, true,
     "Density", "Density", U::Quantity, qcDensity, nullptr, nullptr, false,
     "\\mathrm{\\rho}", "\\rho", 4},  // 4
    {{"Volume", TwoArgs, 141, 214, 0, 0, "v@", 0.0L, "v"}, slotVolume, false, true,
     "Volume", "Volume", U::Quantity, qcVolume, nullptr, nullptr, false,
     "\\mathrm{v}", "\\mbox{v}", 3},  // 5
    {{"Enthalpy", TwoArgs, 132, 211, 0, 0, "h@", 0.0L, "h"}, slotEnthalpy, false, true,
     "Enthalpy", "Enthalpy", U::Quantity, qcEnthalpy, nullptr, nullptr, false,
     "\\mathrm{h}", "\\mbox{h}", 6},  // 6
    {{"IntEnergy", TwoArgs, 135, 212, 0, 0, "u@", 0.0L, "u"}, slotIntEnergy, false, true,
     "IntEnergy", "IntEnergy", U::Quantity, qcEnthalpy, nullptr, nullptr, false,
     "\\mathrm{u}", "\\mbox{u}", 5},  // 7
    {{"Entropy", TwoArgs, 133, 213, 0, 0, "s@", 0.0L, "s"}, slotEntropy, false, true,
     "Entropy", "Entropy", U::Quantity, qcEntropy, nullptr, nullptr, false,
     "\\mathrm{s}", "\\mbox{s}", 7},  // 8
    {{"Quality", TwoArgs, 137, 215, 0, 0, "x@", 0.0L, "x"}, slotQuality, false, true,
     "Quality", "Quality", U::None, 0, nullptr, nullptr, true,
     "\\mathrm{x}", "\\mbox{x}", 10},  // 9
    {{"Conductivity", TwoArgs, 130, 216, 3, 0, "k@", 0.0L, "k"}, slotConductivity, false, true,
     "Conductivity", "Conductivity", U::Quantity, qcConductivity, nullptr, nullptr, false,
     "\\mathrm{k}", "\\mbox{k}", 12},  // 10
    {{"SpecHeat", TwoArgs, 139, 216, 1, 0, "cp@", 0.0L, "Cp"}, slotSpecHeat, false, true,
     "SpecHeat", "SpecHeat", U::SpecificHeat, 0, nullptr, nullptr, false,
     "\\mathrm{c_p}", "\\mbox{c}_{p}", 16},  // 11
    {{"Viscosity", TwoArgs, 144, 216, 2, 0, "mu@", 0.0L, "Visc"}, slotViscosity, false, true,
     "Viscosity", "Viscosity", U::Quantity, qcViscosity, nullptr, nullptr, false,
     "\\mathrm{\\mu}", "\\mu", 11},  // 12
    {{"WetBulb", ThreeArgs, 143, 219, 0, 0, "wb@", 0.0L, "WB"}, slotWetBulb, false, false,
     "WetBulb", "WetBulb", U::Quantity, qcTemperature, nullptr, nullptr, false,
     "\\mathrm{wb}", "wb", 18},  // 13
    {{"DewPoint", ThreeArgs, 131, 220, 0, 0, "dp@", 0.0L, "DP"}, slotDewPoint, false, false,
     "DewPt", "DewPt", U::Quantity, qcTemperature, nullptr, nullptr, false,
     "\\mathrm{DP}", "\\mbox{DP}", 22},  // 14
    {{"HumRat", ThreeArgs, 134, 221, 0, 0, "omega@", 0.0L, "w"}, slotHumRat, false, false,
     "HumRat", "HumRat", U::Fixed, 0, "-", "-", true,
     "\\mathrm{\\omega}", "\\omega", 19, "[kg/kg]", "[lbm/lbm]"},  // 15
    {{"RelHum", ThreeArgs, 138, 222, 0, 0, "rh@", 0.0L, "RH"}, slotRelHum, false, false,
     "RelHum", "RelHum", U::Fixed, 0, "-", "-", true,
     "\\mathrm{\\phi}", "\\phi", 21},  // 16
    {{"T_crit", SubstanceOnly, 198, 217, 2, 0, "TC@", 0.0L, "T_Crit"}, slotTCrit, false, true,
     "T_crit", "T_Crit", U::Quantity, qcTemperature, nullptr, nullptr, false,
     "\\mathrm{T_{crit}}", "\\mbox{T}_{crit}", 25},  // 17
    {{"P_crit", SubstanceOnly, 199, 217, 3, 0, "PC@", 0.0L, "P_Crit"}, slotPCrit, false, true,
     "P_crit", "P_Crit", U::Quantity, qcPressure, nullptr, nullptr, false,
     "\\mathrm{P_{crit}}", "\\mbox{P}_{crit}", 26},  // 18
    {{"v_crit", SubstanceOnly, 200, 217, 4, 0, "vC@", 0.0L, "v_Crit"}, slotVCrit, false, true,
     "v_crit", "V_Crit", U::Quantity, qcVolume, nullptr, nullptr, false,
     "\\mathrm{v_{crit}}", "\\mbox{v}_{crit}", 27},  // 19
    {{"isIdealGas", SubstanceOnly, 327, 217, 5, 0, "IDEAL@", 0.0L, "isIdealGas"}, slotIsIdealGas, false,
     true, "isIdealGas", "isIdeal", U::None, 0, nullptr, nullptr, false,
     nullptr, nullptr, 0},  // 20
    {{"Prandtl", TwoArgs, 326, 216, 4, 0, "Pr@", 0.0L, "Pr"}, slotPrandtl, false, true,
     "Prandtl", "Prandtl", U::Fixed, 0, "", "-", false,
     "\\mathrm{P_r}", "\\mbox{P}_{r}", 13, "[-]", "[-]"},  // 21
    {{"SoundSpeed", TwoArgs, 367, 216, 5, 0, "SS@", 0.0L, "SoundSpeed"}, slotSoundSpeed, false, false,
     "SoundSpeed", "SoundSpeed", U::Quantity, qcVelocity, nullptr, nullptr, false,
     "\\mathrm{c}", "\\mbox{c}", 17},  // 22
    {{"SurfaceTension", OneArg, 333, 216, 6, 0, "sigma@", 0.0L, "SurfaceTension"}, slotSurfaceTension,
     false, false, "SurfaceTension", "SurfaceTension", U::Fixed, 0, "N/m", "lbf/ft", false,
     "\\mathrm{\\gamma}", "\\gamma", 24},  // 23
    {{"VolExpCoef", TwoArgs, 347, 216, 7, 0, "beta@", 0.0L, "b"}, slotVolExpCoef, false, false,
     "VolExpCoef", "VolExpCoef", U::Fixed, 0, "1/K", "1/R", false,
     "\\mathrm{\\beta}", "\\beta", 23},  // 24
    {{"Cp", TwoArgs, 366, 216, 8, 0, "cp@", 0.0L, "Cp"}, slotSpecHeat, false, false,
     "SpecHeat", "SpecHeat", U::SpecificHeat, 0, nullptr, nullptr, false,
     "\\mathrm{c_p}", "\\mbox{c}_{p}", 14},  // 25
    {{"Cv", TwoArgs, 365, 216, 9, 0, "cv@", 0.0L, "Cv"}, slotCv, false, false,
     "Cv", "Cv", U::SpecificHeat, 0, nullptr, nullptr, false,
     "\\mathrm{c_v}", "\\mbox{c}_{v}", 15},  // 26
    {{"AcentricFactor", SubstanceOnly, 394, 217, 6, 0, "omega@", 0.0L, "AcentricFactor"}, slotAcentricFactor,
     false, true, "AcentricFactor", "acentricfactor", U::Fixed, 0, "-", "-", false,
     "\\mathrm{\\omega}", "\\omega", 20, "", ""},  // 27
    {{"Fugacity", TwoArgs, 407, 216, 10, 0, "f@", 0.0L, "Fugacity"}, slotFugacity, false, false,
     "Fugacity", "Fugacity", U::Quantity, qcPressure, nullptr, nullptr, false,
     "\\mathrm{fugacity}", "\\mbox{fugacity}", 29},  // 28
    {{"T_triple", SubstanceOnly, 445, 217, 7, 0, "T_Triple@", 0.0L, "T_triple"}, slotTTriple, false, true,
     "T_triple", "T_triple", U::Quantity, qcTemperature, nullptr, nullptr, false,
     "\\mathrm{T_{triple}}", "\\mbox{T}_{triple}", 28},  // 29
    {{"Dipole", SubstanceOnly, 455, 217, 8, 0, "D@", 0.0L, "Dipole"}, slotDipole, false, true,
     "Dipole", "dipole", U::Fixed, 0, "Debye", "Debye", false,
     nullptr, nullptr, 0, "[debye]", "[debye]"},  // 30
    {{"T_sat", OneOrTwoArgs, 458, 218, 1, 0, "T_sat@", 0.0L, "T_sat"}, slotTSat, false, true,
     "T_sat", "T_sat", U::Quantity, qcTemperature, nullptr, nullptr, false,
     "\\mathrm{T_{sat}}", "\\mbox{T}_{sat}", 30},  // 31
    {{"P_sat", OneArg, 457, 218, 2, 0, "P_sat@", 0.0L, "P_sat"}, slotPSat, false, false,
     "P_sat", "P_sat", U::Quantity, qcPressure, nullptr, nullptr, false,
     "\\mathrm{P_{sat}}", "\\mbox{P}_{sat}", 31},  // 32
    {{"Enthalpy_fusion", SubstanceOnly, 474, 217, 9, 0, "HF@", 0.0L, "Enthalpy_fusion"}, slotEnthalpyFusion,
     false, false, "Enthalpy_fusion", "enthalpy_fusion", U::Quantity, qcEnthalpy, nullptr, nullptr,
     false, "\\mathrm{\\Delta h_{fusion}}", "\\Delta h_{fusion}", 9},  // 33
    {{"ek_LJ", SubstanceOnly, 532, 217, 10, 0, "ek@", 0.0L, "ek_LJ"}, slotEkLJ, false, false,
     "ek_LJ", "ek_LJ", U::Fixed, 0, "K", "R", false,
     "\\mathrm{ek_{LJ}}", nullptr, 32},  // 34
    {{"sigma_LJ", SubstanceOnly, 533, 217, 11, 0, "sigma@", 0.0L, "sigma_LJ"}, slotSigmaLJ, false, false,
     "sigma_LJ", "sigma_LJ", U::Fixed, 0, "m", "ft", false,
     "\\mathrm{\\sigma_{LJ}}", nullptr, 33},  // 35
};

namespace {
// A view that owns nothing. It starts on the full table, and UsePropertyFunctionsForTest is what
// points it elsewhere, so the rows behind it must stay alive for as long as they are in force.
std::span<const TPropertyFunction> RowsInForce(PropertyFunctions);

// Upper case as the function list compares names (ASCII letters).
std::string Upper(std::string_view s) {
  std::string u(s);
  // Works on the ASCII range directly, so the result does not depend on the locale; digits,
  // underscores and other bytes pass unchanged. "T_crit" becomes "T_CRIT".
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}
}  // namespace

std::span<const TPropertyFunction> PropertyFunctionList() { return RowsInForce; }

// Changes state shared by the whole program, so a test that puts its own rows in force has to call
// this again with an empty span before those rows go away.
void UsePropertyFunctionsForTest(std::span<const TPropertyFunction> Rows) {
  // The empty span is the signal to restore the table, which means that a list with no functions
  // at all cannot be put in force.
  RowsInForce = Rows.empty() ? std::span<const TPropertyFunction>(PropertyFunctions) : Rows;
  // The records are copies made from the previous rows. Without this rebuild the function list
  // would go on describing them while PropertyFunctionOf already searched the new ones.
  BuildPropertyFunctionRecords();
}

// Refills both containers from scratch, so it can be called repeatedly without entries piling up.
// Pointers taken from the function list before a call must not be used after it.
void BuildPropertyFunctionRecords() {
  const std::span<const TPropertyFunction> rows = PropertyFunctionList();
  // The records get their full number here, before the loop takes the address of any of them.
  // Growing the container inside the loop could move the records and leave earlier table entries
  // dangling.
  Program.PropertyFunctionRecords.assign(rows.size(), TFunctionRec{});
  // One entry more than there are rows, because functions are numbered from 1. Entry 0 stays
  // nullptr; the 35 rows of the standard table give 36 entries.
  Program.PropertyFunctionTable.assign(rows.size() + 1, nullptr);
  for (size_t k = 0; k < rows.size(); ++k) {
    const TFunctionRow& row = rows[k].Row;
    // A reference and not a copy: the fields must land in the stored record, whose address goes
    // into the table at the end of the pass.
    TFunctionRec& f = Program.PropertyFunctionRecords[k];
    f.Name = row.Name;
    // Derived here once, so that a comparison by name regardless of case need not convert the
    // function's name each time.
    f.UpperName = Upper(row.Name);
    f.ArgCount = row.ArgCount;
    f.HelpContext = row.HelpContext;
    f.Code = row.Code;
    f.SubCode = row.SubCode;
    f.ListClass = row.ListClass;
    f.Template = row.Template;
    f.Value = row.Value;
    // Row k becomes function k + 1: MolarMass, row 0, is entry 1, and sigma_LJ, row 34, is entry
    // 35. The order of the rows therefore fixes the function numbers, and inserting a row in the
    // middle renumbers those behind it.
    Program.PropertyFunctionTable[k + 1] = &f;
  }
}

std::string PropertyMacroName(std::string_view Name) {
  std::string macro(Name);
  // Lowers ASCII letters only, so that the macro name comes out the same under any locale.
  for (char& c : macro)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const size_t underscore = macro.find('_');
  // A LaTeX command name is made of letters, so the underscore has to go: "Enthalpy_fusion" gives
  // "enthalpyfusion" and "ek_LJ" gives "eklj". Just the first one is removed, so a function name
  // with two would keep the second. A name without any is left as it is.
  if (underscore != std::string::npos) macro.erase(underscore, 1);
  return macro;
}

// Searches the rows in order and returns the first match, so two rows with the same code and
// sub-code would hide the later one. The pointer leads into the rows in force and lives no longer
// than they do.
const TPropertyFunction* PropertyFunctionOf(int32_t Code, int32_t SubCode) {
  // Outside the families the sub-code is not compared, so 209 finds Temperature whatever SubCode
  // holds. Within them both must agree: 216 with 1 is SpecHeat, 216 with 8 is Cp, and 217 with a
  // sub-code that no row has gives nullptr.
  const bool selector = PropertyCodeHasSelector(Code);
  for (const TPropertyFunction& f : PropertyFunctionList())
    if (f.Row.Code == Code && (!selector || f.Row.SubCode == SubCode)) return &f;
  return nullptr;
}

// Reads the settings at the moment of the call, so the text has to be asked for again after the
// unit system changes.
std::string PropertyResultUnits(const TPropertyFunction& F) {
  const bool eng = Settings.UnitSystem.System == 1;
  switch (F.Units) {
    case TResultUnits::None:
      return std::string();
    case TResultUnits::Quantity:
      // Follows the temperature scale, pressure unit, energy unit and basis through the quantity
      // code. Density, for example, gives "kg/m^3" in SI on the mass basis and "kmol/m^3" on the
      // molar one.
      return UnitTextOfQuantity(F.Quantity);
    case TResultUnits::Fixed:
      // A Fixed row must fill in both texts, since a std::string cannot be built from a null
      // pointer; rows of the other kinds leave them nullptr. The two may differ in more than the
      // unit: Prandtl gives an empty text in SI and "-" in English.
      return eng ? F.EngUnits : F.SIUnits;
    // Built here because UnitTextOfQuantity returns an empty text for the specific heat code.
    case TResultUnits::SpecificHeat: {
      const bool molar = Settings.UnitSystem.Basis == 1;
      if (eng) return molar ? "Btu/lbmol-R" : "Btu/lbm-R";
      // The energy unit counts in SI alone, and 0 means J while every other value means kJ. With
      // kJ on the molar basis the result is "kJ/kmol-K"; with J on the mass basis it is "J/kg-K".
      return std::string(Settings.UnitSystem.EnergyUnit == 0 ? "J" : "kJ") + (molar ? "/kmol-K" : "/kg-K");
    }
  }
  // Every enumerator returns above, so this is reached only by a value outside the enumeration.
  return std::string();
}

}  // namespace kov
