// The code words of a compiled equation: the postfix code that the translator
// writes into TEquationRec::Code and the evaluator reads. Zero and negative
// words are operands (some followed by one more word), 1..12 are operators,
// 194..255 are functions and calls. The numeric values are stored in
// documents and compared by the evaluator, so they must never change.
#pragma once

#include <cstdint>

namespace kov {

// Operands (and the word that follows them, if any).
enum TOperandWord : int32_t {
  cwConstant = -1,           // next numeric constant of the record
  cwVariable = -2,           // followed by a variable number
  cwLocal = -3,              // followed by a local number (Function/Procedure)
  cwGoto = -4,               // followed by a label number (1..32766)
  cwString = -5,             // next string literal of the record
  cwTableRun = -6,           // TABLERUN#
  cwNamedConstant = -7,      // followed by a 0-based ConstantList index
  cwTableName = -8,          // TABLENAME$
  cwLoopNumber = -9,         // LOOP#
  cwImaginaryUnit = -10,     // complex mode: i
  cwImaginaryVariable = -12, // followed by a variable number: imaginary part
  cwDegreesMark = -13,       // preceding constant is an angle in degrees
  cwRadiansMark = -14,       // preceding constant is an angle in radians
  cwModuleArgsStart = -21,   // bracket the arguments of a Module/Subprogram call
  cwModuleArgsEnd = -22,
  cwPixelsPerInch = -31,     // PIXELSPERINCH#
};

// Label number that stands for the end of a routine (RETURN).
constexpr int32_t ReturnLabel = 32766;

// Operators, numbered by their place in OperatorChars.
enum TOperatorWord : int32_t {
  opEndOfText = 1,   // never stored
  opCloseParen = 2,  // never stored
  opOpenParen = 3,   // never stored
  opComma = 4,       // argument separator, stored between function arguments
  opPlus = 5,
  opMinus = 6,
  opEquals = 7,
  opTimes = 8,
  opDivide = 9,
  opNegate = 10,     // unary minus
  opPower = 11,
  opColon = 12,      // never stored; a colon in an equation is an error
};

// The operator characters with "." as decimal separator (the run-time set in
// OperatorChars has ";" for "," with a decimal comma); [k-1] is operator k. Character 193 is
// the end marker and character 192 the unary minus inside a prepared text.
inline constexpr char DefaultOperatorChars[] = "\xC1)(,+-=*/\xC0^:";
constexpr char EndMarkChar = '\xC1';
constexpr char UnaryMinusChar = '\xC0';
constexpr int OperatorCount = 12;

// Function and call words with a fixed role.
enum TFunctionWord : int32_t {
  fwNextText = 194,         // never stored: continue with the next queued text
  fwSumStart = 195,         // SUM over an index
  fwProductStart = 196,     // PRODUCT over an index
  fwSumEnd = 197,           // end of SUM/PRODUCT terms (stored twice)
  fwErrorWarning = 198,     // ERROR and WARNING calls
  fwRelation = 199,         // IF-statement comparison/logical operator
  fwBessel = 200,
  fwConvert = 201,
  fwComplexFunction = 202,
  fwPolarToRect = 203,
  fwIf = 204,               // IF and IF$
  fwUserFunction = 208,     // next record of the function-call chain
  fwPropertyFirst = 209,    // property functions 209..223
  fwPropertyLast = 223,
  fwExp = 225,
  fwLog10 = 226,
  fwLn = 227,
  fwSin = 228,
  fwCos = 229,
  fwTan = 230,
  fwSqrt = 231,
  fwAbs = 232,
  fwListFunction = 233,     // variable argument list; next record of the list-call chain
  fwArrayElement = 234,     // ARRAYELMT
  fwArcSin = 235,
  fwArcCos = 236,
  fwArcTan = 237,
  fwSinh = 238,
  fwCosh = 239,
  fwTanh = 240,
  fwInterpolate = 241,      // sub-code: interpolation and differentiation in tables
  fwInterpolate2D = 242,    // sub-code: interpolation in two dimensions
  fwColumnStatistic = 243,  // sub-code: statistics of a table or lookup column
  fwLookup = 244,           // sub-code: a lookup cell
  fwLookupColumn = 245,     // sub-code: the column of a value in a lookup row
  fwLookupRow = 246,        // sub-code: the row of a value in a lookup column
  fwOneArgumentFamily = 247, // sub-code, x
  fwUnitSystemTest = 248,   // keyword number
  fwTwoArgumentFamily = 249, // sub-code, a, b
  fwThreeArgumentFamily = 250, // sub-code, a, b, c
  fwIntegral = 251,         // sub-code: integration over a variable
  fwTableValue = 252,       // a cell of a parametric table
  fwModuleCall = 253,       // Module/Subprogram called as a function
  fwOutsideProcedure = 254, // CALL of an outside procedure
  fwOutsideFunction = 255,  // next record of the function-call chain
};

// True for the operand words that are followed by one extra word.
constexpr bool OperandHasArgument(int32_t w) {
  return w == cwVariable || w == cwLocal || w == cwGoto || w == cwNamedConstant ||
         w == cwImaginaryVariable;
}

}  // namespace kov
