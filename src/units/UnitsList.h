// The units list and unit strings: every unit the program knows (name, factor
// to the base unit of its dimension, nine dimension exponents), read from
// "UNITS.TXT" or from a distributable program's unit block; the parser that
// turns a unit string such as "kJ/kg-K" into a factor and a dimension; the
// conversion factor between two unit strings (the CONVERT function); the short
// texts of factors and dimensions; and the unit-system directive and test.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

class TByteWriter;
class TByteReader;

// Slots of a dimension vector.
enum TDimensionSlot : int {
  dsLength = 0,
  dsMass = 1,
  dsTime = 2,
  dsTempDifference = 3,
  dsAngle = 4,
  dsCharge = 5,
  dsMoles = 6,
  dsCost = 7,
  dsLuminous = 8,
};
constexpr int DimensionCount = 9;
// Exponents of length, mass, time, temperature difference, angle, charge,
// amount of substance, cost, luminous intensity (letters L M T D A C N $ I).
using TDimensions = std::array<Extended, DimensionCount>;
inline constexpr char DimensionLetters[] = "LMTDACN$I";

constexpr int UnitNameLength = 40;
constexpr int UnitRecordSize = 190;  // stored size of one TUnitRec
constexpr const char* UnitsFileName = "UNITS.TXT";
// Only the first 30 characters of a unit string take part in a parse.
constexpr int UnitStringLength = 30;
// The middle dot, written between unit names like a hyphen.
constexpr char MiddleDotChar = '\xB7';
constexpr char DegreeSignChar = '\xB0';

// One unit of the units list. The chain is doubly linked in file order.
struct TUnitRec {
  std::string Name;           // at most 40 characters, no blank
  Extended Factor = 1;        // one of this unit in the base unit of its dimension
  TDimensions Exponents{};
  std::string DimensionName;  // as written in the file, with its trailing blank
  TUnitRec* Next = nullptr;
  TUnitRec* Prev = nullptr;
};

// ---- The list ---------------------------------------------------------------
// Rebuilds the list from Folder/UNITS.TXT, or from the unit block of the
// program file in DistributableMode. A missing file leaves the list as it was.
void LoadUnitsDatabase(const std::string& folder);
// Reads a units text (the contents of a units file) into a new list that
// replaces the old one. A bad line is shown (344/345) and ends the reading:
// the units of the lines before it stay.
void ReadUnitsText(const std::string& text);
void FreeUnitsList();
// Appends one record at the tail.
TUnitRec* AppendUnit(const std::string& name, Extended factor, const TDimensions& exps,
                     const std::string& dimensionName);
int UnitsCount();
// A number as the units and constants files write it: an optional sign,
// digits with one decimal mark (a point, or the locale's separator of the
// user who stored the file) and an optional exponent. False for anything
// else, digit grouping ("9,807") and "INF" included, and for a value
// beyond the range of numbers the program computes with.
bool ReadDataFileNumber(const std::string& text, Extended& value);

// The unit block: a 16-bit count and that many 190-byte records.
void WriteUnitBlock(TByteWriter& w);
// Replaces the list by the records of a unit block; false when the count
// cannot be read (the list is then left as it was).
bool ReadUnitBlock(TByteReader& r);
// Reads the unit block at Offset of the program file Name.
bool LoadUnitBlockFromFile(const std::string& name, int64_t offset);

// ---- Unit strings -------------------------------------------------------------
// Factor of Text in base units and its dimension. Expects ErrorCode 0; when it
// returns with ErrorCode set, factor and exponents are meaningless.
Extended ParseUnitString(const std::string& text, TDimensions& exponents);
// The factor that turns a value in FromUnits into ToUnits, and its short text.
// Dimension mismatch in every reading: ErrorCode 352, Factor 1, text "1".
// A parse error: its ErrorCode; Factor and text unchanged. Nothing happens
// when an error is pending on entry.
void UnitConversionFactor(const std::string& fromUnits, const std::string& toUnits,
                          Extended& factor, std::string& factorText);
// The short text of a conversion factor (3.2808399, 1000, 1E07, 1E-06).
std::string FactorText(Extended x);
// A dimension as text: (L/T), (L^2-M/T^2), (/T), ().
std::string DimensionText(const TDimensions& e);
// The name look-up of the parser: factor and exponents of one unit name
// (already upper-cased). Unknown names set 346 (347 with a "*").
Extended LookupUnitName(const std::string& name, TDimensions& exps);
// True when every slot but the angle agrees exactly (the conversion's test).
bool SameDimensionsExceptAngle(const TDimensions& a, const TDimensions& b);

// The run-time CONVERT with unit texts known only while solving (code 201):
// Factor := the factor; a failure becomes error 326 naming FromUnits and the
// factor -999. Returns false on failure.
bool EvaluateConvertFactor(const std::string& fromUnits, const std::string& toUnits,
                           Extended& factor);

// ---- Unit system ----------------------------------------------------------------
// The $UNITSYSTEM directive: Argument is the text after the directive word.
// Items (SI ENG MASS MOLAR DEG RAD KPA PSIA BAR ATM PA MPA C F K R J KJ) are
// applied to UnitSystem from left to right; unknown items are ignored.
void ProcessUnitSystemDirective(const std::string& argument);
// The value of the UnitSystem function for keyword number 1..18 of
// UnitSystemKeywords: 1 when the current unit system matches, else 0.
// Returns -1 for a number outside 1..18 (the caller keeps the entry below).
int UnitSystemTest(int keyword);

// ASCII upper case as names are compared (single-byte text).
std::string UnitUpper(const std::string& s);

}  // namespace kov
