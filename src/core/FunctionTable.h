// The built-in function table: one record per function the equations language
// knows by name (argument count, code byte and sub-code of the compiled code
// word, help topic, catalogue template, listing class), the first-letter index
// that narrows the lookup, and the unit-system keywords built alongside.
// The table is built once at start-up and lives until the program ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Globals.h"

namespace kov {

struct TBuiltinFunction;

// One built-in (or property) function. The property-function table uses the
// same record.
struct TFunctionRec {
  std::string Name;        // as shown to the user (at most 16 characters)
  std::string UpperName;   // Name in upper case: the lookup key
  int32_t ArgCount = 0;    // 0: used without an argument list; -2: SUM/PRODUCT forms
  int32_t HelpContext = 0; // 0 = none
  uint8_t Code = 0;        // code byte of the compiled word; 0 = handled by the compiler itself
  int32_t SubCode = 0;     // selects the function among those sharing Code
  std::string Template;    // usage example for the catalogue (at most 65 characters)
  Extended Value = 0.0L;   // value of a name used without arguments (PI, LOOP#)
  int32_t ListClass = 0;   // < 0 not listed; 1 LaTeX command of the same name; 0,2,3,4 listed
  // The description the record was built from (BuiltinFunctions); nullptr for
  // property functions.
  const TBuiltinFunction* Builtin = nullptr;
};

constexpr int FunctionCount = 127;
constexpr int FunctionNameLength = 16;
constexpr int FunctionTemplateLength = 65;
constexpr int UnitSystemKeywordCount = 18;

// One row of a shipped table, as plain data (the property functions; the
// built-in functions are described in core/BuiltinFunctions.h).
struct TFunctionRow {
  const char* Name;
  int32_t ArgCount;
  int32_t HelpContext;
  uint8_t Code;
  int32_t SubCode;
  int32_t ListClass;
  const char* Template;
  Extended Value;
  const char* FormattedName;  // the name the Formatted Equations window draws
};

// Fills FunctionTable, FunctionLetterIndex and UnitSystemKeywords. Safe to call
// more than once (the table is built once).
void BuildFunctionTable();
bool FunctionTableBuilt();

// Finds a built-in function by name (any letter case). Returns the table
// number 1..127, or 0 when the name is not a built-in function: a name that is
// empty, longer than 30 characters or does not start with a letter is never
// found. Builds the table first when that has not happened yet.
int FindFunctionIndex(std::string_view name);
// The record of FindFunctionIndex(name), or nullptr.
const TFunctionRec* LookupFunction(std::string_view name);

// Upper case of a single-byte name as the lookup compares it (ASCII letters).
std::string FunctionUpperCase(std::string_view name);

}  // namespace kov
