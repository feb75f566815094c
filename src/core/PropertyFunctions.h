// The property functions: one descriptor each, in PropertyFunctions. The
// function list of the compiler (BuildFluidTables), the evaluator's dispatch
// of a call to the substance object's slot, the compiler's probe of a new call,
// the units check's name and units of the result, the formatted equations'
// name of a call, the LaTeX report's macro of a call and the function
// catalogue's units are all read from it, so a property function is added or
// changed in this table alone, with PropertyFunctionCount (and, for a new
// property, in the substance types that serve its slot).
//
// A call is compiled as a code word (209..223); the codes 216, 217 and 218
// are families whose member is chosen by a selector (the SubCode) compiled
// before the arguments; 217 are the constants of a substance, which take the
// substance alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/FunctionTable.h"

namespace kov {

// The operations of a substance object (TFluid), by number: the property
// slots 1..34, then the operations of the equation-of-state fluids.
enum TFluidSlot : int32_t {
  slotDone = 0,
  slotIsIdealGas = 1,
  slotMolarMass = 2,
  slotTCrit = 3,
  slotPCrit = 4,
  slotVCrit = 5,
  slotDipole = 6,
  slotTemperature = 7,
  slotPressure = 8,
  slotEnthalpy = 9,
  slotIntEnergy = 10,
  slotEntropy = 11,
  slotVolume = 12,
  slotQuality = 13,
  slotSpecHeat = 14,
  slotCv = 15,
  slotViscosity = 16,
  slotConductivity = 17,
  slotWetBulb = 18,
  slotDewPoint = 19,
  slotHumRat = 20,
  slotRelHum = 21,
  slotPrandtl = 22,
  slotSoundSpeed = 23,
  slotSurfaceTension = 24,
  slotVolExpCoef = 25,
  slotPlotLine = 26,
  slotAcentricFactor = 27,
  slotFugacity = 28,
  slotTTriple = 29,
  slotTSat = 30,
  slotPSat = 31,
  slotEnthalpyFusion = 32,
  slotEkLJ = 33,
  slotSigmaLJ = 34,
  // Operations of the equation-of-state fluids (internal units throughout).
  slotPhi0 = 35,
  slotPhiR = 36,
  slotPhiRDelta = 37,
  slotPhi0Tau = 38,
  slotPhiRTau = 39,
  slotPSatAnc = 40,
  slotPBubble = 41,
  slotPDew = 42,
  slotTSatAnc = 43,
  slotRhoSatLiq = 44,
  slotRhoSatVap = 45,
  slotCvNumeric = 46,
};
constexpr int32_t FluidSlotCount = 35;          // slots 0..34 of every substance
constexpr int32_t LastExtensionSlot = 46;

constexpr int32_t PropertyFunctionCount = 35;
constexpr int32_t FirstPropertyCode = 209;
constexpr int32_t LastPropertyCode = 223;
constexpr int32_t SubstanceConstantCode = 217;  // the constants of a substance

// Whether code word Code is a property function's.
constexpr bool IsPropertyCode(int32_t Code) { return Code >= FirstPropertyCode && Code <= LastPropertyCode; }

// How the units of a property function's result are found.
enum class TResultUnits : uint8_t {
  None,          // no units (a pure number or a flag)
  Quantity,      // the designation of a quantity code (UnitTextOfQuantity)
  Fixed,         // a designation of its own in SI and in English units
  SpecificHeat,  // energy per mass (or mole) and degree
};

struct TPropertyFunction {
  // The record of the function list: name, argument count (0 the substance
  // only; 2 or 3 state arguments; -1 one, -2 one or two), help topic, code,
  // sub-code, listing class, template, value and the typeset name.
  TFunctionRow Row;
  int32_t Slot;          // the substance object's operation that answers the call
  bool Reciprocal;       // the answer is 1 / the slot's value (Density from Volume)
  bool Probed;           // the compiler probes a new call for its argument count and kinds
  // The units check: the name its messages give the function and the text of
  // the result operand.
  const char* CheckName;
  const char* CheckText;
  TResultUnits Units;
  int32_t Quantity;      // Units == Quantity: the quantity code
  const char* SIUnits;   // Units == Fixed: the designation in SI ...
  const char* EngUnits;  // ... and in English units
  bool IsNumber;         // the units check takes the result as a pure number
  // The LaTeX report writes a call as the macro its name gives
  // (PropertyMacroName); the preamble defines it as LatexSymbol (nullptr: the
  // name set upright), Copy as LaTeX puts LatexPlain in its place (nullptr: it
  // stays), and LatexOrder is its place among the preamble's definitions (0:
  // after those that have one, in the order of the table).
  const char* LatexSymbol = nullptr;
  const char* LatexPlain = nullptr;
  int32_t LatexOrder = 0;
  // The function catalogue shows the units of the result in brackets, as its
  // quantity is shown there; a function whose catalogue text is another gives
  // it here, in SI and in English units ("" for none).
  const char* CatalogueSI = nullptr;
  const char* CatalogueEng = nullptr;
};

// The property functions, numbered 1..35 in the function list: entry k - 1 is
// function k.
extern const TPropertyFunction PropertyFunctions[PropertyFunctionCount];

// The property functions in force: PropertyFunctions, or the rows a test has
// put in their place. Everything that lists the functions or looks one up
// reads these.
std::span<const TPropertyFunction> PropertyFunctionList();
// Puts Rows in force instead of PropertyFunctions (an empty span puts the
// table back) and builds the function list again. Rows must outlive their use.
void UsePropertyFunctionsForTest(std::span<const TPropertyFunction> Rows);
// Fills the function list (Program.PropertyFunctionTable, entries 1..n) from
// the functions in force.
void BuildPropertyFunctionRecords();

// Whether code word Code carries a selector (the families 216..218).
constexpr bool PropertyCodeHasSelector(int32_t Code) { return Code >= 216 && Code <= 218; }

// The name of the LaTeX report's macro of a property function: the name in
// lower case without its first "_" (T_crit gives "tcrit"), without the
// backslash.
std::string PropertyMacroName(std::string_view Name);

// The function compiled as Code with SubCode (ignored outside the families),
// or nullptr.
const TPropertyFunction* PropertyFunctionOf(int32_t Code, int32_t SubCode);

// The designation of the function's result in the unit system in force; a
// function whose result has no units gives "".
std::string PropertyResultUnits(const TPropertyFunction& F);

}  // namespace kov
