// One description per built-in function: the row that the function table, the
// translator, the evaluator and the units check all read. A row says how the
// function is named and listed, which code word and sub-code its calls compile
// to, what arguments the translator expects, which rule the units check
// applies to it and which entry of the evaluator computes it.
// The sub-codes are stored in compiled code and documents: their values never
// change.
#pragma once

#include <cstdint>

#include "core/CodeWords.h"
#include "core/Globals.h"

namespace kov {

// ---- Code values of the rows that compile to no call word --------------------------------
// (A row that is called compiles to its code word of the instruction set, core/CodeWords.h.)
enum TNoCallCode : uint8_t {
  ncCompiledElsewhere = 0,   // the compiler handles the name itself
  ncRoutineNameAllowed = 1,  // a Function or Procedure may take the name (INTERPOLATE2DM)
  ncTableOperand = 32,       // TABLENAME$, TABLERUN#: operands of the table run
};

// ---- Sub-codes ----------------------------------------------------------------------------

// Functions that are the code word alone, and names the translator handles.
enum TPlainSubCode : int32_t {
  scNone = 0,
  scTextName = 1,  // a name whose value is a text (DATE$, TIME$, the folder names)
};

// Code 198.
enum TMessageSubCode : int32_t { msError = 1, msWarning = 20 };

// Code 200 (orders 0 and 1) and code 249 (real orders).
enum TBesselSubCode : int32_t {
  bsI0 = 1, bsI1 = 2, bsJ0 = 3, bsJ1 = 4, bsK0 = 5, bsK1 = 6, bsY0 = 7, bsY1 = 8,
  bsJ = 11, bsY = 12, bsI = 13, bsK = 14
};

// Code 202.
enum TComplexSubCode : int32_t {
  csReal = 1, csImag = 2, csMagnitude = 3, csAngle = 4, csAngleDeg = 5, csAngleRad = 6,
  csConj = 7, csCis = 8
};

// Code 203.
enum TPolarSubCode : int32_t { psPolarToRect = 1 };

// Code 233: the list functions; SUM and PRODUCT over a bracket range
// (SUM(X[1..5])) compile to this word too.
enum TListSubCode : int32_t {
  lsMin = 1, lsMax = 2, lsAverage = 3, lsSum = 4, lsProduct = 5, lsPrint = 9
};

// Code 234.
enum TArrayElementSubCode : int32_t { asArrayElement = 1 };

// Code 241: interpolation and differentiation in tables and lookup files.
enum TInterpolateSubCode : int32_t {
  isInterpolate1 = 1, isInterpolate2 = 2, isInterpolate = 3, isDifferentiate1 = 4,
  isDifferentiate2 = 5, isDifferentiate = 6
};

// Code 242, and INTERPOLATE2DM (code 1), which other units of the compiler read.
// INTERPOLATE2DM compiles to code 242 with sub-code 2 when no Function or
// Procedure of the user takes its name.
enum TInterpolate2DSubCode : int32_t { i2Interpolate2D = 1, i2Interpolate2DMatrix = 2 };

// Code 243: column statistics of tables and lookup files.
enum TColumnStatSubCode : int32_t {
  ssSumParametric = 1, ssAvgParametric = 2, ssSumLookup = 3, ssAvgLookup = 4,
  ssStdDevParametric = 5, ssStdDevLookup = 6, ssMinParametric = 7, ssMaxParametric = 8,
  ssMinLookup = 9, ssMaxLookup = 10, ssProbability = 101
};

// Codes 244, 245 and 246: lookup cells, columns and rows.
enum TLookupSubCode : int32_t {
  lkLookup = 1, lkLookupText = 2, lkLookupCellEmpty = 3,  // 244
  lkLookupCol = 1, lkLookupCol1 = 3,                      // 245
  lkLookupRow = 1, lkLookupTextRow = 2, lkLookupRow1 = 3  // 246
};

// Code 247.
enum TOneArgumentSubCode : int32_t {
  osRound = 1, osTrunc = 2, osArcCosh = 3, osArcSinh = 4, osArcTanh = 5, osStringVal = 6,
  osString = 7, osErf = 8, osErfc = 9, osStep = 10, osLowerCase = 11, osUpperCase = 12,
  osStringLen = 13, osNLookupRows = 14, osGamma = 15, osFloor = 16, osSign = 17,
  osDiagramWidth = 18, osDiagramHeight = 19, osNLookupColumns = 20, osFactorial = 21,
  osShortFileName = 22, osUnitsOf = 23, osTrim = 24, osChr = 25, osCeil = 26,
  osNArrayColumns = 27, osNArrayRows = 28, osNFileRows = 29
};

// Code 249 (the real-order Bessel functions use TBesselSubCode).
enum TTwoArgumentSubCode : int32_t {
  tsConcat = 1, tsStringPos = 2, tsIntegralValue = 3, tsMod = 4, tsUncertaintyOf = 5,
  tsLookupColName = 6
};

// Code 250.
enum TThreeArgumentSubCode : int32_t {
  hsCopy = 1, hsConvertTemp = 2, hsRandom = 3, hsRgb = 4
};

// Code 251.
enum TIntegralSubCode : int32_t { igIntegral = 1 };

// ---- How a call is written ---------------------------------------------------------------

// The arguments the translator expects and how it writes them.
enum class TCallForm : uint8_t {
  Elsewhere,           // a name without arguments that other units of the compiler read
  Constant,            // PI: compiled as its value
  Values,              // ArgCount arguments, each a value (or a string)
  TableCall,           // a table or lookup file and its columns: the table-call translator
  IndexRange,          // SUM/PRODUCT over an index (X[I],I=1,5) or a bracket range
  ValueList,           // any number of values
  ArrayElement,        // an array name and its indices, resolved at run time
  MessageCall,         // ERROR/WARNING: a message text and a value
  UnitsPair,           // CONVERT: two units texts
  UnitSystemKeyword,   // a two-letter keyword of the unit system
  ScalesAndValue,      // CONVERTTEMP: two temperature scales and a temperature
  OptionalSeed,        // RANDOM: two bounds and an optional seed
  VariableNumber,      // UNITSOF$: a variable, compiled as its number
  VariableAndNumber,   // UNCERTAINTYOF: a variable and, after it, its number
};

// ---- What the units check applies ------------------------------------------------------

enum class TUnitRule : uint8_t {
  NotACall,                  // compiled as an operand or by other units: never met as a call
  EndsCheck,                 // units depend on records the check does not read (tables,
                             // lookup files, integrals, messages): the check ends, no problem
  PassedOver,                // the operands stay as they are
  PlainNumber,               // arguments not examined; the result is a plain number
  SubCodeNumber,             // as PlainNumber, with the sub-code as the result's value
  NamedResult,               // arguments not examined; a dimensionless result named UnitsName
  Dimensionless,             // dimensionless argument at scale 1 (an angle tolerated),
                             // dimensionless result; problems carry the equation's help
  DimensionlessHyperbolic,   // dimensionless argument at scale 1, dimensionless result
  DimensionlessAnyScale,     // dimensionless argument at any scale, dimensionless result
  DimensionlessNumber,       // dimensionless argument, plain-number result
  DimensionlessBessel,       // dimensionless argument at scale 1, dimensionless result
  DimensionlessArguments,    // every argument dimensionless, dimensionless result
  AngleArgument,             // an angle in the unit system's angle unit, or a number
  AngleResult,               // dimensionless argument at scale 1, result in the angle unit
  SquareRoot,                // result in the square root of the argument's units
  ArgumentUnits,             // the result is the argument, units and value
  Magnitude,                 // the argument's units, the magnitude of its value
  SameUnits,                 // all arguments in the same units; result in those units
  Remainder,                 // result in the units of the first argument
  Uncertainty,               // result in the units of the variable
  ComplexPart,               // the argument's dimensions and scale
  AngleInRadians,            // an angle in radians
  AngleInDegrees,            // an angle in degrees
  Convert,                   // special: the check's CONVERT routine
  ConvertTemp,               // special: the check's CONVERTTEMP routine
  Choice,                    // special: the IF routine (the operand the guesses select)
};

// ---- Which entry of the evaluator computes it -----------------------------------------

enum TBuiltinEval : uint8_t {
  beCompiler,      // compiled as an operand or by other units: never evaluated as a call
  beTableUnit,     // served by the handler the table and lookup unit installs
  beComplexUnit,   // served by the handlers the complex-number unit installs
  beErrorWarning, beConvert, beIf, beArrayElement, beUnitSystem,
  beMin, beMax, beAverage, beSum, beProduct, bePrint,
  beExp, beLog10, beLn, beSin, beCos, beTan, beSqrt, beAbs, beArcSin, beArcCos, beArcTan,
  beSinh, beCosh, beTanh,
  beBesselIntegerOrder, beBesselRealOrder,
  beRound, beTrunc, beArcCosh, beArcSinh, beArcTanh, beStringVal, beString, beErf, beErfc,
  beStep, beLowerCase, beUpperCase, beStringLen, beGamma, beFloor, beSign, beDiagramSize,
  beFactorial, beShortFileName, beUnitsOf, beTrim, beChr, beCeil,
  beConcat, beStringPos, beMod, beUncertaintyOf,
  beCopy, beConvertTemp, beRandom, beRgb,
  beEntryCount
};

// ---- The descriptor -----------------------------------------------------------------------

struct TBuiltinFunction {
  const char* Name;        // as shown to the user
  int32_t ArgCount;        // 0: used without an argument list; -2: SUM/PRODUCT forms
  int32_t HelpContext;     // 0 = none
  uint8_t Code;            // code byte of the compiled word, or a TNoCallCode
  int32_t SubCode;         // selects the function among those sharing Code
  int32_t ListClass;       // < 0 not listed; 1 LaTeX command of the same name; 0,2,3,4 listed
  const char* Template;    // usage example for the catalogue
  Extended Value;          // value of a name used without arguments (PI)
  TCallForm Form;          // the arguments the translator expects
  TUnitRule Units;         // the rule of the units check
  const char* UnitsName;   // the name in units messages and operand texts; nullptr: none
  TBuiltinEval Eval;       // the evaluator's entry
  // The name the Formatted Equations window draws for a call (a Bessel
  // function as "I_0", LOG10 as "log"); nullptr where the window draws the
  // call its own way.
  const char* FormattedName;
};

constexpr int BuiltinFunctionCount = 127;

// The rows in table order (index 0 is function number 1). Compiled code,
// documents and the catalogue refer to functions by their number.
extern const TBuiltinFunction BuiltinFunctions[BuiltinFunctionCount];

// The first row compiled as Code with SubCode, or nullptr.
const TBuiltinFunction* FindBuiltinFunction(int32_t code, int32_t subCode);
// The first row compiled as Code, whatever its sub-code, or nullptr.
const TBuiltinFunction* FirstBuiltinOfCode(int32_t code);
// The function a list call's sub-code names: MIN, MAX, AVERAGE and PRINT by
// their own rows, the bracket-range forms of SUM and PRODUCT by theirs.
const TBuiltinFunction* ListMemberOf(int32_t subCode);

// The operands above the sub-code in a compiled call of a family whose members
// are told apart by a sub-code on the stack (200, 202, 247, 249, 250); 0 for
// every other code word.
int SubCodedOperandCount(int32_t code);
// The operands a call compiles to, as the units check counts them: the
// argument count, with the variable's number added for VariableAndNumber.
int CompiledOperandCount(const TBuiltinFunction& f);

}  // namespace kov
