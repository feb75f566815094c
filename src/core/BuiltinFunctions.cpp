/*
 * Holds the constant table of built-in functions and finds rows in it from the code word and
 * sub-code that stand for a function. Lookups go through a small index that is built from the
 * table by the first lookup needing it and only read afterwards; sub-codes outside the index range
 * are found by scanning the table instead. Where several rows share a code or a pair, index and
 * scan both settle on the earliest row. A lookup that fits no row gives null, and a found row is a
 * pointer into the table itself, so nobody frees it. Two further routines give operand counts, one
 * from the code word alone and one from a row, and they can differ for the same function.
 */
#include "core/BuiltinFunctions.h"

#include <array>

namespace kov {

// Name, ArgCount, HelpContext, Code, SubCode, ListClass, Template, Value;
// then the call form, the units rule, the name in units messages, the
// evaluator's entry and the name the Formatted Equations window draws. The rows stay in this order: compiled code, documents and
// the catalogue refer to functions by their number.
const TBuiltinFunction BuiltinFunctions[BuiltinFunctionCount] = {
    {"ABS", 1, 85, fwAbs, scNone, 3, "x=abs(Value)", 0.0L,
     TCallForm::Values, TUnitRule::Magnitude, nullptr, beAbs, nullptr},  // 1
    {"ANGLE", 1, 207, fwComplexFunction, csAngle, 2, "theta=angle(X)", 0.0L,
     TCallForm::Values, TUnitRule::AngleInRadians, nullptr, beComplexUnit, "angle"},  // 2
    {"ANGLEDEG", 1, 207, fwComplexFunction, csAngleDeg, 2, "theta=angleDeg(X)", 0.0L,
     TCallForm::Values, TUnitRule::AngleInDegrees, nullptr, beComplexUnit, "angleDeg"},  // 3
    {"ANGLERAD", 1, 207, fwComplexFunction, csAngleRad, 2, "theta=angleRad(X)", 0.0L,
     TCallForm::Values, TUnitRule::ComplexPart, nullptr, beComplexUnit, "angleRad"},  // 4
    {"ARCCOS", 1, 86, fwArcCos, scNone, 1, "x=arccos(Value)", 0.0L,
     TCallForm::Values, TUnitRule::AngleResult, "arccos", beArcCos, "arccos"},  // 5
    {"ARCCOSH", 1, 87, fwOneArgumentFamily, osArcCosh, 1, "x=arccosh(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessAnyScale, "ArcCosh", beArcCosh, "arccosh"},  // 6
    {"ARCSIN", 1, 88, fwArcSin, scNone, 1, "x=arcsin(Value)", 0.0L,
     TCallForm::Values, TUnitRule::AngleResult, "arcsin", beArcSin, "arcsin"},  // 7
    {"ARCSINH", 1, 89, fwOneArgumentFamily, osArcSinh, 1, "x=arcsinh(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessAnyScale, "ArcSinh", beArcSinh, "arcsinh"},  // 8
    {"ARCTAN", 1, 90, fwArcTan, scNone, 1, "x=arctan(Value)", 0.0L,
     TCallForm::Values, TUnitRule::AngleResult, "arctan", beArcTan, "arctan"},  // 9
    {"ARCTANH", 1, 91, fwOneArgumentFamily, osArcTanh, 1, "x=arctanh(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessAnyScale, "ArcTanh", beArcTanh, "arctanh"},  // 10
    {"ARRAYELMT", 2, 0, fwArrayElement, asArrayElement, -1, "", 0.0L,
     TCallForm::ArrayElement, TUnitRule::EndsCheck, nullptr, beArrayElement, nullptr},  // 11
    {"AVERAGE", 2, 230, fwListFunction, lsAverage, 2, "x=Average(Value1,Value2,Value3,...)", 0.0L,
     TCallForm::ValueList, TUnitRule::SameUnits, "Average", beAverage, nullptr},  // 12
    {"AVGLOOKUP", 2, 422, fwColumnStatistic, ssAvgLookup, 2, "x=AvgLookup('Lookup 1','Column Name',[StartRow,StopRow])", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "AvgLookup"},  // 13
    {"AVGPARAMETRIC", 2, 420, fwColumnStatistic, ssAvgParametric, 2, "x=AvgParametric('Table 1','Column Name',[StartRow,StopRow])", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "AvgParametric"},  // 14
    {"BESSEL_I0", 1, 92, fwBessel, bsI0, -4, "x=Bessel_I0(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessBessel, "I0", beBesselIntegerOrder, "I_0"},  // 15
    {"BESSEL_I1", 1, 93, fwBessel, bsI1, -4, "x=Bessel_I1(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessBessel, "I1", beBesselIntegerOrder, "I_1"},  // 16
    {"BESSELI", 2, 511, fwTwoArgumentFamily, bsI, 4, "x=BesselI(Order,Argument)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessArguments, "BesselI", beBesselRealOrder, "I"},  // 17
    {"BESSELJ", 2, 512, fwTwoArgumentFamily, bsJ, 4, "x=BesselJ(Order,Argument)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessArguments, "BesselJ", beBesselRealOrder, "J"},  // 18
    {"BESSELK", 2, 513, fwTwoArgumentFamily, bsK, 4, "x=BesselK(Order,Argument)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessArguments, "BesselK", beBesselRealOrder, "K"},  // 19
    {"BESSELY", 2, 514, fwTwoArgumentFamily, bsY, 4, "x=BesselY(Order,Argument)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessArguments, "BesselY", beBesselRealOrder, "Y"},  // 20
    {"BESSEL_J0", 1, 94, fwBessel, bsJ0, -4, "x=Bessel_J0(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessBessel, "J0", beBesselIntegerOrder, "J_0"},  // 21
    {"BESSEL_J1", 1, 94, fwBessel, bsJ1, -4, "x=Bessel_J1(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessBessel, "J1", beBesselIntegerOrder, "J_1"},  // 22
    {"BESSEL_K0", 1, 96, fwBessel, bsK0, -4, "x=Bessel_K0(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessBessel, "K0", beBesselIntegerOrder, "K_0"},  // 23
    {"BESSEL_K1", 1, 97, fwBessel, bsK1, -4, "x=Bessel_K1(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessBessel, "K1", beBesselIntegerOrder, "K_1"},  // 24
    {"BESSEL_Y0", 1, 98, fwBessel, bsY0, -4, "x=Bessel_Y0(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessBessel, "Y0", beBesselIntegerOrder, "Y_0"},  // 25
    {"BESSEL_Y1", 1, 99, fwBessel, bsY1, -4, "x=Bessel_Y1(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessBessel, "Y1", beBesselIntegerOrder, "Y_1"},  // 26
    {"CEIL", 1, 530, fwOneArgumentFamily, osCeil, 2, "x=Ceil(Value)", 0.0L,
     TCallForm::Values, TUnitRule::ArgumentUnits, nullptr, beCeil, "Ceil"},  // 27
    {"CHR$", 1, 523, fwOneArgumentFamily, osChr, 2, "chr$(39) {single quote}", 0.0L,
     TCallForm::Values, TUnitRule::PlainNumber, nullptr, beChr, "CHR$"},  // 28
    {"CIS", 1, 218, fwComplexFunction, csCis, 2, "x=cis(Angle) {cos(angle)+i*sin(angle}", 0.0L,
     TCallForm::Values, TUnitRule::ComplexPart, nullptr, beComplexUnit, "cis"},  // 29
    {"CONCAT$", 2, 252, fwTwoArgumentFamily, tsConcat, 2, "C$=CONCAT$(A$,B$)", 0.0L,
     TCallForm::Values, TUnitRule::PlainNumber, nullptr, beConcat, "CONCAT$"},  // 30
    {"CONJ", 1, 217, fwComplexFunction, csConj, 2, "Z=Conj(X)", 0.0L,
     TCallForm::Values, TUnitRule::ComplexPart, nullptr, beComplexUnit, "conj"},  // 31
    {"CONVERT", 2, 181, fwConvert, scNone, 0, "x=Convert(Btu/hr-ft^2-R,W/m^2-K)", 0.0L,
     TCallForm::UnitsPair, TUnitRule::Convert, nullptr, beConvert, nullptr},  // 32
    {"CONVERTTEMP", 3, 323, fwThreeArgumentFamily, hsConvertTemp, 2, "T=ConvertTEMP(C,F,Temp)", 0.0L,
     TCallForm::ScalesAndValue, TUnitRule::ConvertTemp, "ConvertTemp", beConvertTemp, "ConvertTemp"},  // 33
    {"COPY$", 3, 256, fwThreeArgumentFamily, hsCopy, 0, "C$=COPY$(R$,1,2)", 0.0L,
     TCallForm::Values, TUnitRule::PlainNumber, nullptr, beCopy, "COPY$"},  // 34
    {"COS", 1, 100, fwCos, scNone, 2, "x=cos(Value)", 0.0L,
     TCallForm::Values, TUnitRule::AngleArgument, "cos", beCos, "cos"},  // 35
    {"COSH", 1, 101, fwCosh, scNone, 1, "x=cosh(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessHyperbolic, "cosh", beCosh, "cosh"},  // 36
    {"DATE$", 0, 370, ncCompiledElsewhere, scTextName, 2, "D$=DATE$", 0.0L,
     TCallForm::Elsewhere, TUnitRule::NotACall, nullptr, beCompiler, nullptr},  // 37
    {"DIAGRAMWIDTH#", 0, 472, fwOneArgumentFamily, osDiagramWidth, 2, "W=DIAGRAMWIDTH#('Main')", 0.0L,
     TCallForm::Values, TUnitRule::SubCodeNumber, nullptr, beDiagramSize, "DIAGRAMWIDTH#"},  // 38
    {"DIAGRAMHEIGHT#", 0, 471, fwOneArgumentFamily, osDiagramHeight, 2, "H=DIAGRAMHEIGHT#('Main')", 0.0L,
     TCallForm::Values, TUnitRule::SubCodeNumber, nullptr, beDiagramSize, "DIAGRAMHEIGHT#"},  // 39
    {"DIFFERENTIATE", 3, 186, fwInterpolate, isDifferentiate, 2, "x=Differentiate('C:myFile.lkt','y','x',x=2.34)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "Differentiate"},  // 40
    {"DIFFERENTIATE1", 3, 414, fwInterpolate, isDifferentiate1, 2, "x=Differentiate1('C:myFile.lkt','y','x',x=2.34)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "Differentiate1"},  // 41
    {"DIFFERENTIATE2", 3, 415, fwInterpolate, isDifferentiate2, 2, "x=Differentiate2('C:myFile.lkt','y','x',x=2.34)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "Differentiate2"},  // 42
    {"Duplicate", 0, 102, ncCompiledElsewhere, scNone, 2, "Duplicate j=1,5", 0.0L,
     TCallForm::Elsewhere, TUnitRule::NotACall, nullptr, beCompiler, nullptr},  // 43
    {"KOVFileDir$", 0, 485, ncCompiledElsewhere, scTextName, 2, "F$=KOVFileDir$", 0.0L,
     TCallForm::Elsewhere, TUnitRule::NotACall, nullptr, beCompiler, nullptr},  // 44
    {"KOVProgramDir$", 0, 486, ncCompiledElsewhere, scTextName, 2, "D$=KOVProgramDir$", 0.0L,
     TCallForm::Elsewhere, TUnitRule::NotACall, nullptr, beCompiler, nullptr},  // 45
    {"ERF", 1, 103, fwOneArgumentFamily, osErf, 2, "x=erf(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessAnyScale, "Erf", beErf, "Erf"},  // 46
    {"ERFC", 1, 219, fwOneArgumentFamily, osErfc, 2, "x=erfc(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessAnyScale, "Erfc", beErfc, "Erfc"},  // 47
    {"ERROR", 1, 168, fwErrorWarning, msError, 2, "CALL ERROR('My error message XXXF1',X)", 0.0L,
     TCallForm::MessageCall, TUnitRule::EndsCheck, nullptr, beErrorWarning, nullptr},  // 48
    {"EXP", 1, 104, fwExp, scNone, 1, "x=exp(Value)", 0.0L,
     TCallForm::Values, TUnitRule::Dimensionless, "Exp", beExp, "exp"},  // 49
    {"FACTORIAL", 1, 435, fwOneArgumentFamily, osFactorial, 2, "x=Factorial(N)", 0.0L,
     TCallForm::Values, TUnitRule::PlainNumber, nullptr, beFactorial, "Factorial"},  // 50
    {"FLOOR", 1, 436, fwOneArgumentFamily, osFloor, 2, "x=Floor(Value)", 0.0L,
     TCallForm::Values, TUnitRule::ArgumentUnits, nullptr, beFloor, "FLOOR"},  // 51
    {"GAMMA_", 1, 413, fwOneArgumentFamily, osGamma, 1, "x=GAMMA_(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessNumber, "GAMMA_", beGamma, "GAMMA"},  // 52
    {"IF", 5, 106, fwIf, scNone, 2, "x=if(A,B,X,Y,Z)", 0.0L,
     TCallForm::Values, TUnitRule::Choice, nullptr, beIf, nullptr},  // 53
    {"IF$", 5, 106, fwIf, scNone, 2, "X$=if$(A,B,'less','equal','greater')", 0.0L,
     TCallForm::Values, TUnitRule::Choice, nullptr, beIf, nullptr},  // 54
    {"IMAG", 1, 209, fwComplexFunction, csImag, 2, "Z=imag(X)", 0.0L,
     TCallForm::Values, TUnitRule::ComplexPart, nullptr, beComplexUnit, "imag"},  // 55
    {"INTEGRAL", 2, 107, fwIntegral, igIntegral, 0, "x=integral(Integrand,VarName)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, nullptr},  // 56
    {"INTEGRALVALUE", 2, 322, fwTwoArgumentFamily, tsIntegralValue, 2, "x=IntegralValue(IntegrationVariable, VarName)", 0.0L,
     TCallForm::TableCall, TUnitRule::NamedResult, "IntegralValue", beTableUnit, "INTEGRALVALUE"},  // 57
    {"INTERPOLATE", 2, 183, fwInterpolate, isInterpolate, 2, "x=Interpolate('C:myFile.lkt','y','x',x=2.34)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "Interpolate"},  // 58
    {"INTERPOLATE1", 2, 184, fwInterpolate, isInterpolate1, 2, "x=Interpolate1('C:myFile.lkt','y','x',x=2.34)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "Interpolate1"},  // 59
    {"INTERPOLATE2", 2, 185, fwInterpolate, isInterpolate2, 2, "x=Interpolate2('myFile.lkt','y','x',x=2.34)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "Interpolate2"},  // 60
    {"INTERPOLATE2D", 6, 399, fwInterpolate2D, i2Interpolate2D, 2, "x=Interpolate2D('myFile.lkt','x','y','z',x=2.34, y=4.5 [,N])", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "Interpolate2D"},  // 61
    {"INTERPOLATE2DM", 0, 519, ncRoutineNameAllowed, i2Interpolate2D, 2, "x=Interpolate2DM('myFile.lkt','x','y')", 0.0L,
     TCallForm::Elsewhere, TUnitRule::NotACall, nullptr, beCompiler, nullptr},  // 62
    {"INTERPOLATE3", 2, 183, fwInterpolate, isInterpolate, 2, "x=Interpolate3('C:myFile.lkt','y','x',x=2.34)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "Interpolate"},  // 63
    {"LN", 1, 108, fwLn, scNone, 1, "x=ln(Value)", 0.0L,
     TCallForm::Values, TUnitRule::Dimensionless, "Ln", beLn, "ln"},  // 64
    {"LOG10", 1, 109, fwLog10, scNone, 1, "x=log10(Value)", 0.0L,
     TCallForm::Values, TUnitRule::Dimensionless, "Log10", beLog10, "log"},  // 65
    {"LOOKUP", 2, 110, fwLookup, lkLookup, 2, "x=lookup('Lookup 1',Row,Column)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "Lookup"},  // 66
    {"LOOKUP$", 2, 234, fwLookup, lkLookupText, 2, "X$=Lookup$('Lookup 1',Row,Column)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "Lookup$"},  // 67
    {"LOOKUP$ROW", 2, 330, fwLookupRow, lkLookupTextRow, 2, "X$=Lookup$Row('Lookup 1',Column,Value)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "Lookup$Row"},  // 68
    {"LOOKUPCELLEMPTY", 2, 398, fwLookup, lkLookupCellEmpty, 2, "x=LookupCellEmpty('Lookup 1',Row,Column)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "LookupCellEmpty"},  // 69
    {"LOOKUPCOL", 2, 111, fwLookupColumn, lkLookupCol, 2, "x=LookupCol('Lookup 1',Row,Value)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "LookupCol"},  // 70
    {"LOOKUPCOL1", 2, 111, fwLookupColumn, lkLookupCol1, 2, "x=LookupCol1('Lookup 1',Row,Value)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "LookupCol1"},  // 71
    {"LOOKUPCOLNAME$", 2, 482, fwTwoArgumentFamily, tsLookupColName, 2, "X$=LookupColName$('Lookup 1',Column)", 0.0L,
     TCallForm::TableCall, TUnitRule::PlainNumber, nullptr, beTableUnit, "LOOKUPCOLNAME$"},  // 72
    {"LOOKUPROW", 2, 112, fwLookupRow, lkLookupRow, 2, "x=LookupRow('Lookup 1',Column,Value)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "LookupRow"},  // 73
    {"LOOKUPROW1", 2, 0, fwLookupRow, lkLookupRow1, 2, "x=LookupRow1('Lookup 1',Column,Value)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "LookupRow1"},  // 74
    {"LOOP#", 0, 468, ncCompiledElsewhere, scNone, 0, "N=Loop#", 0.0L,
     TCallForm::Elsewhere, TUnitRule::NotACall, nullptr, beCompiler, nullptr},  // 75
    {"LOWERCASE$", 1, 253, fwOneArgumentFamily, osLowerCase, 2, "s$=Lowercase$(R$)", 0.0L,
     TCallForm::Values, TUnitRule::PlainNumber, nullptr, beLowerCase, "lowercase$"},  // 76
    {"MAGNITUDE", 1, 206, fwComplexFunction, csMagnitude, 2, "Z=magnitude(X)", 0.0L,
     TCallForm::Values, TUnitRule::ComplexPart, nullptr, beComplexUnit, "magnitude"},  // 77
    {"MAX", 2, 113, fwListFunction, lsMax, 1, "x=max(Value1,Value2)", 0.0L,
     TCallForm::ValueList, TUnitRule::SameUnits, "Max", beMax, nullptr},  // 78
    {"MIN", 2, 114, fwListFunction, lsMin, 1, "x=min(Value1,Value2)", 0.0L,
     TCallForm::ValueList, TUnitRule::SameUnits, "Min", beMin, nullptr},  // 79
    {"MAXLOOKUP", 2, 0, fwColumnStatistic, ssMaxLookup, 2, "x=MaxLookup('Table 1','Column Name',[StartRow,StopRow])", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "MaxLookup"},  // 80
    {"MinLOOKUP", 2, 0, fwColumnStatistic, ssMinLookup, 2, "x=MinLookup('Table 1','Column Name',[StartRow,StopRow])", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "MinLookup"},  // 81
    {"MinPARAMETRIC", 2, 0, fwColumnStatistic, ssMinParametric, 2, "x=MinParametric('Table 1','Column Name',[StartRow,StopRow])", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "MinParametric"},  // 82
    {"MAXPARAMETRIC", 2, 0, fwColumnStatistic, ssMaxParametric, 2, "x=MaxParametric('Table 1','Column Name',[StartRow,StopRow])", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "MaxParametric"},  // 83
    {"MOD", 2, 355, fwTwoArgumentFamily, tsMod, 2, "x=Mod(Value1,Value2)", 0.0L,
     TCallForm::Values, TUnitRule::Remainder, "MOD", beMod, "MOD"},  // 84
    {"NARRAYCOLUMNS", 0, 0, fwOneArgumentFamily, osNArrayColumns, 2, "NC=NArrayColumns(0)", 0.0L,
     TCallForm::TableCall, TUnitRule::PlainNumber, nullptr, beTableUnit, "NArrayColumns"},  // 85
    {"NARRAYROWS", 0, 534, fwOneArgumentFamily, osNArrayRows, 2, "NR=NArrayRows(0)", 0.0L,
     TCallForm::TableCall, TUnitRule::PlainNumber, nullptr, beTableUnit, "NArrayRows"},  // 86
    {"NFILEROWS", 1, 536, fwOneArgumentFamily, osNFileRows, 2, "NROWS=NFileRows('Lookup 1')", 0.0L,
     TCallForm::TableCall, TUnitRule::PlainNumber, nullptr, beTableUnit, "NFileRows"},  // 87
    {"NLOOKUPCOLUMNS", 1, 535, fwOneArgumentFamily, osNLookupColumns, 2, "NC=NLookupColumns('Lookup 1')", 0.0L,
     TCallForm::TableCall, TUnitRule::PlainNumber, nullptr, beTableUnit, "NLookupColumns"},  // 88
    {"NLOOKUPROWS", 1, 310, fwOneArgumentFamily, osNLookupRows, 2, "NR=NLookupRows('Lookup 1')", 0.0L,
     TCallForm::TableCall, TUnitRule::PlainNumber, nullptr, beTableUnit, "NLookupRows"},  // 89
    {"PI", 0, 115, ncCompiledElsewhere, scNone, 0, "p=pi", DecimalPi,
     TCallForm::Constant, TUnitRule::NotACall, nullptr, beCompiler, nullptr},  // 90
    {"PIXELSPERINCH#", 0, 470, ncCompiledElsewhere, scNone, 2, "p=PixelsperInch#", 0.0L,
     TCallForm::Elsewhere, TUnitRule::NotACall, nullptr, beCompiler, nullptr},  // 91
    {"Probability", 4, 521, fwColumnStatistic, ssProbability, 2, "p=probability(x_1, x_2, x_avg, sigma_x)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "Probability"},  // 92
    {"Print", 2, 493, fwListFunction, lsPrint, 2, "Print 'data.txt', x, y, z", 0.0L,
     TCallForm::ValueList, TUnitRule::EndsCheck, nullptr, bePrint, nullptr},  // 93
    {"POLARTORECT", 2, 0, fwPolarToRect, psPolarToRect, 2, "Z=POLARTORECT(X,Ang)", 0.0L,
     TCallForm::Values, TUnitRule::PassedOver, nullptr, beComplexUnit, nullptr},  // 94
    {"PRODUCT", -2, 116, fwProductStart, scNone, 2, "p=product(X[I],I=1,5)", 0.0L,
     TCallForm::IndexRange, TUnitRule::EndsCheck, nullptr, beProduct, nullptr},  // 95
    {"RANDOM", 3, 329, fwThreeArgumentFamily, hsRandom, 2, "r=Random(0,5,[optional seed])", 0.0L,
     TCallForm::OptionalSeed, TUnitRule::NamedResult, "Random", beRandom, "RANDOM"},  // 96
    {"REAL", 1, 208, fwComplexFunction, csReal, 2, "R=real(X)", 0.0L,
     TCallForm::Values, TUnitRule::ComplexPart, nullptr, beComplexUnit, "real"},  // 97
    {"RGB", 3, 467, fwThreeArgumentFamily, hsRgb, 2, "Color=RGB(red,green,blue)", 0.0L,
     TCallForm::Values, TUnitRule::PlainNumber, nullptr, beRgb, "RGB"},  // 98
    {"ROUND", 1, 117, fwOneArgumentFamily, osRound, 2, "x=round(Value)", 0.0L,
     TCallForm::Values, TUnitRule::ArgumentUnits, nullptr, beRound, "Round"},  // 99
    {"SHORTFILENAME$", 1, 498, fwOneArgumentFamily, osShortFileName, 2, "F$=shortFileName$(FileName$)", 0.0L,
     TCallForm::Values, TUnitRule::PlainNumber, nullptr, beShortFileName, "ShortFileName$"},  // 100
    {"SIGN", 1, 460, fwOneArgumentFamily, osSign, 2, "x=Sign(Value)", 0.0L,
     TCallForm::Values, TUnitRule::SubCodeNumber, nullptr, beSign, "SIGN"},  // 101
    {"SIN", 1, 118, fwSin, scNone, 1, "x=sin(Value)", 0.0L,
     TCallForm::Values, TUnitRule::AngleArgument, "sin", beSin, "sin"},  // 102
    {"SINH", 1, 119, fwSinh, scNone, 1, "x=Sinh(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessHyperbolic, "sinh", beSinh, "sinh"},  // 103
    {"SQRT", 1, 120, fwSqrt, scNone, 1, "x=sqrt(Value)", 0.0L,
     TCallForm::Values, TUnitRule::SquareRoot, nullptr, beSqrt, nullptr},  // 104
    {"STDDEVLOOKUP", 2, 506, fwColumnStatistic, ssStdDevLookup, 2, "sd=StdDevLookup('Lookup 1','Column Name',[StartRow,StopRow])", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "StdDevLookup"},  // 105
    {"STDDEVPARAMETRIC", 2, 507, fwColumnStatistic, ssStdDevParametric, 2, "sd=StdDevParametric('Table 1','Column Name',[StartRow,StopRow])", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "StdDevParametric"},  // 106
    {"STEP", 1, 121, fwOneArgumentFamily, osStep, 2, "x=step(Value)", 0.0L,
     TCallForm::Values, TUnitRule::PlainNumber, nullptr, beStep, "Step"},  // 107
    {"STRINGLEN", 1, 357, fwOneArgumentFamily, osStringLen, 2, "x=STRINGLEN('ABC')", 0.0L,
     TCallForm::Values, TUnitRule::PlainNumber, nullptr, beStringLen, "StringLen"},  // 108
    {"STRINGPOS", 2, 255, fwTwoArgumentFamily, tsStringPos, 2, "x=STRINGPOS('B',ALPHA$)", 0.0L,
     TCallForm::Values, TUnitRule::PlainNumber, nullptr, beStringPos, "STRINGPOS"},  // 109
    {"STRINGVAL", 1, 257, fwOneArgumentFamily, osStringVal, 2, "x=stringVal(R$)", 0.0L,
     TCallForm::Values, TUnitRule::PlainNumber, nullptr, beStringVal, "StringVal"},  // 110
    {"STRING$", 1, 254, fwOneArgumentFamily, osString, 2, "S$=String$(31)", 0.0L,
     TCallForm::Values, TUnitRule::PlainNumber, nullptr, beString, "String$"},  // 111
    {"SUM", -2, 122, fwSumStart, scNone, 2, "s=sum(X[I],I=1,5) {or s=SUM(X[1..5])}", 0.0L,
     TCallForm::IndexRange, TUnitRule::SameUnits, "Sum", beSum, nullptr},  // 112
    {"SUMLOOKUP", 4, 423, fwColumnStatistic, ssSumLookup, 2, "s=SumLookup('Lookup 1','Column 1',[RowStart, Rowstop])", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "SumLookup"},  // 113
    {"SUMPARAMETRIC", 4, 421, fwColumnStatistic, ssSumParametric, 2, "s=SumParametric('Table 1','Column 1',[RowStart, Rowstop])", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, "SumParametric"},  // 114
    {"TABLENAME$", 0, 350, ncTableOperand, scNone, 2, "T$=TableName$", 0.0L,
     TCallForm::Elsewhere, TUnitRule::NotACall, nullptr, beCompiler, nullptr},  // 115
    {"TABLERUN#", 0, 123, ncTableOperand, scNone, 2, "r=TableRUN#", 0.0L,
     TCallForm::Elsewhere, TUnitRule::NotACall, nullptr, beCompiler, nullptr},  // 116
    {"TABLEVALUE", 3, 124, fwTableValue, scNone, 2, "x=TableValue('TableName',Row,Column)", 0.0L,
     TCallForm::TableCall, TUnitRule::EndsCheck, nullptr, beTableUnit, nullptr},  // 117
    {"TAN", 1, 125, fwTan, scNone, 1, "x=tan(Value)", 0.0L,
     TCallForm::Values, TUnitRule::AngleArgument, "tan", beTan, "tan"},  // 118
    {"TANH", 1, 126, fwTanh, scNone, 1, "x=tanh(Value)", 0.0L,
     TCallForm::Values, TUnitRule::DimensionlessHyperbolic, "tanh", beTanh, "tanh"},  // 119
    {"TIME$", 0, 371, ncCompiledElsewhere, scTextName, 2, "T$=TIME$", 0.0L,
     TCallForm::Elsewhere, TUnitRule::NotACall, nullptr, beCompiler, nullptr},  // 120
    {"TRIM$", 1, 524, fwOneArgumentFamily, osTrim, 2, "trim$(a$)", 0.0L,
     TCallForm::Values, TUnitRule::PlainNumber, nullptr, beTrim, "TRIM$"},  // 121
    {"TRUNC", 1, 127, fwOneArgumentFamily, osTrunc, 2, "x=Trunc(Value)", 0.0L,
     TCallForm::Values, TUnitRule::ArgumentUnits, nullptr, beTrunc, "Trunc"},  // 122
    {"UNCERTAINTYOF", 1, 384, fwTwoArgumentFamily, tsUncertaintyOf, 2, "U=UNCERTAINTYOF(X)", 0.0L,
     TCallForm::VariableAndNumber, TUnitRule::Uncertainty, "UNCERTAINTYOF", beUncertaintyOf, "UncertaintyOf"},  // 123
    {"UNITSOF$", 1, 510, fwOneArgumentFamily, osUnitsOf, 2, "U$=UNITSOF$(X)", 0.0L,
     TCallForm::VariableNumber, TUnitRule::PlainNumber, nullptr, beUnitsOf, "UnitsOf$"},  // 124
    {"UNITSYSTEM", 1, 128, fwUnitSystemTest, scNone, 2, "X=UnitSystem('SI')", 0.0L,
     TCallForm::UnitSystemKeyword, TUnitRule::PlainNumber, nullptr, beUnitSystem, nullptr},  // 125
    {"UPPERCASE$", 1, 258, fwOneArgumentFamily, osUpperCase, 2, "S$=Uppercase$(R$)", 0.0L,
     TCallForm::Values, TUnitRule::PlainNumber, nullptr, beUpperCase, "UPPERCASE$"},  // 126
    {"WARNING", 1, 168, fwErrorWarning, msWarning, 2, "CALL WARNING('My warning message XXXF1',X)", 0.0L,
     TCallForm::MessageCall, TUnitRule::EndsCheck, nullptr, beErrorWarning, nullptr},  // 127
};

namespace {

// Sub-codes below this are looked up in an index by code word; the few above
// (the probability of a table column) by a scan.
constexpr int IndexedSubCodes = 32;

// Turns a code word, with or without a sub-code, into a row number without searching. The stored
// numbers count from 1, like the numbers in the comments at the ends of the table rows, so that 0
// is left to mean that no row exists. A cell is one byte wide, which holds row numbers up to 255;
// the 127 rows fit, but a table grown past 255 rows would need a wider cell type here and in the
// casts that fill it.
struct TCodeIndex {
  // Row number + 1 of the first row of each code word and sub-code; 0: none.
  std::array<std::array<uint8_t, IndexedSubCodes>, 256> BySubCode{};
  // The same 1-based row number by code word alone, whatever the sub-code of the row. Rows whose
  // sub-code lies outside BySubCode are therefore still entered here.
  std::array<uint8_t, 256> First{};
};

// Gives access to the one index shared by the lookups below. It is derived entirely from
// BuiltinFunctions, so a row added to or moved in the table needs no matching edit here.
const TCodeIndex& CodeIndex() {
  // A function-local static is initialised when control first reaches it, and the language makes
  // other threads wait until that is finished. The lambda lets the index be filled by a loop and
  // still be const afterwards, so later calls read it without a lock.
  static const TCodeIndex index = [] {
    // Both arrays start as zeros through their member initialisers. The loop writes only the cells
    // that have a row, so the untouched ones must already read as 0, meaning none.
    TCodeIndex x;
    // Runs from the last row to the first so that, when rows share a cell, the lowest row is
    // written last and stays. INTERPOLATE (row 58) and INTERPOLATE3 (row 63) have the same code
    // and sub-code: 63 is stored first, then 58 replaces it, and the lookup yields INTERPOLATE.
    // Counting upwards would make the last row win and would no longer agree with the scan in
    // FindBuiltinFunction.
    for (int k = BuiltinFunctionCount - 1; k >= 0; --k) {
      const TBuiltinFunction& f = BuiltinFunctions[k];
      // The code is used as an index without a test, so each row of the table must have a code
      // from 0 to 255. Rows for names that are not compiled as calls, such as DATE$ or TABLERUN#,
      // are entered under their own codes too.
      x.First[f.Code] = static_cast<uint8_t>(k + 1);
      // Only sub-codes 0 to 31 have a cell; any other value would write outside the inner array. A
      // row left out here is not lost, because FindBuiltinFunction scans the table for exactly the
      // sub-codes this test refuses.
      if (f.SubCode >= 0 && f.SubCode < IndexedSubCodes)
        x.BySubCode[f.Code][f.SubCode] = static_cast<uint8_t>(k + 1);
    }
    // From here on the index is complete; the table is constant, so it never has to be rebuilt.
    return x;
  }();
  // The reference stays valid until the program ends, since the index has static storage.
  return index;
}

}  // namespace

// Finds the row of a code word and sub-code, or null when the table has no such pair. A pair need
// not belong to one function only: DATE$, KOVFileDir$, KOVProgramDir$ and TIME$ all carry
// ncCompiledElsewhere with scTextName, and the answer for that pair is DATE$ (row 37), the
// earliest of them. Code that must tell such functions apart needs the row number or the name, not
// this lookup.
const TBuiltinFunction* FindBuiltinFunction(int32_t code, int32_t subCode) {
  // The index has 256 code words, so this test must come before any access to it. Codes such as -1
  // or 256 are answered with null rather than read outside the array.
  if (code < 0 || code > 255) return nullptr;
  // This must be the same range as the one used when the index is filled. If the two differed, a
  // row could be left out of the index and yet never be scanned for, and its function would seem
  // not to exist.
  if (subCode >= 0 && subCode < IndexedSubCodes) {
    // The number read is 1-based, so 58 stands for BuiltinFunctions[57], the INTERPOLATE row.
    const int k = CodeIndex().BySubCode[code][subCode];
    // A 0 is final for a sub-code in this range: every row with such a sub-code was entered in the
    // index, so a scan would find nothing more.
    return k > 0 ? &BuiltinFunctions[k - 1] : nullptr;
  }
  // Reached for sub-codes of 32 and above and for negative ones. The scan goes forward and stops
  // at the first match, which keeps the rule of the index that the earliest row wins.
  for (const TBuiltinFunction& f : BuiltinFunctions)
    if (f.Code == code && f.SubCode == subCode) return &f;
  // The code word may well be in use with other sub-codes; null says only that this pair is in no
  // row.
  return nullptr;
}

// Finds the earliest row of a code word and ignores its sub-code. For a code used by a single row,
// such as fwSumStart, that is the function itself. For a family it is merely the first member:
// fwBessel gives BESSEL_I0 (row 15), though seven more rows share the code, so use
// FindBuiltinFunction when the member matters.
const TBuiltinFunction* FirstBuiltinOfCode(int32_t code) {
  // The same bounds test as in FindBuiltinFunction, needed because First also has just 256 cells.
  if (code < 0 || code > 255) return nullptr;
  const int k = CodeIndex().First[code];
  // Steps back from the 1-based number to the array position; without the test a 0 would point one
  // row before the table.
  return k > 0 ? &BuiltinFunctions[k - 1] : nullptr;
}

// Finds the row of a list operation from its list sub-code alone. SUM and PRODUCT need a
// translation because their rows are not stored under fwListFunction: each has a start code of its
// own, while AVERAGE, MAX, MIN and Print share the list code and differ by sub-code.
const TBuiltinFunction* ListMemberOf(int32_t subCode) {
  // No row pairs fwListFunction with lsSum, so the general lookup at the end would return null for
  // it. The start code belongs to the SUM row only, which is why looking up the first row of that
  // code is enough.
  if (subCode == lsSum) return FirstBuiltinOfCode(fwSumStart);
  // The same detour for PRODUCT, whose row is the only one with fwProductStart.
  if (subCode == lsProduct) return FirstBuiltinOfCode(fwProductStart);
  // The remaining list sub-codes stand in the table as they are. One that no row uses comes back
  // as null, which the caller has to expect.
  return FindBuiltinFunction(fwListFunction, subCode);
}

// Number of operands that follows from the code word alone, for the families whose members are
// told apart by a sub-code. The table is not consulted, so a new row given one of these codes has
// to take the number of operands fixed here.
int SubCodedOperandCount(int32_t code) {
  switch (code) {
    case fwBessel:           // Bessel functions of order 0 and 1
    case fwComplexFunction:  // complex parts
    // The answer is 1 for the whole family, even for rows whose ArgCount is 0: DIAGRAMWIDTH#,
    // DIAGRAMHEIGHT#, NARRAYCOLUMNS and NARRAYROWS. For these four CompiledOperandCount returns 0,
    // so the two routines cannot be exchanged.
    case fwOneArgumentFamily:
      return 1;
    // Covers UNCERTAINTYOF as well, which is written with one argument but counts as two operands,
    // in agreement with CompiledOperandCount.
    case fwTwoArgumentFamily:
      return 2;
    // RANDOM has this code too, so it counts three operands although its template shows the seed
    // as optional.
    case fwThreeArgumentFamily:
      return 3;
    // A 0 means that the code is not one of these families, not that the function has no operands.
    // ABS takes one argument and POLARTORECT two, yet both end here because they have code words
    // of their own.
    default:
      return 0;
  }
}

// Number of operands of one table row, derived from the ArgCount column. That column cannot be
// used directly, because it also holds negative values and, for one call form, a number smaller
// than the operand count.
int CompiledOperandCount(const TBuiltinFunction& f) {
  // Must be tested before ArgCount is used. UNCERTAINTYOF is the row with this form: its ArgCount
  // is 1 for the single variable the user writes, while its operand count is 2, and the line below
  // would return 1.
  if (f.Form == TCallForm::VariableAndNumber) return 2;
  // Positive counts pass through, so IF gives 5. SUM and PRODUCT have an ArgCount of -2 and give
  // 0, as do the rows with 0 such as PI; a caller that uses the result as a loop bound or a size
  // therefore never gets a negative number.
  return f.ArgCount > 0 ? f.ArgCount : 0;
}

}  // namespace kov
