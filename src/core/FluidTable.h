// The fluid table and the property-function table, built once at start-up.
//
// Every substance a property function can name is an entry of FluidTable: the
// placeholder "DEFER" (entry 0, the substance of a call whose fluid is given
// by a string variable), the 96 built-in substances (1..96) and one entry per
// user property file (".MHE" real fluid, ".IDG" ideal gas) found in the user
// library folders. The entry's index is the fluid number used everywhere
// (compiled calls, substance objects, documents), so the built-in order never
// changes. PropertyFunctionTable holds the 35 property functions in the
// record format of the built-in function table, made from PropertyFunctions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/FunctionTable.h"
#include "core/Globals.h"
#include "core/PropertyFunctions.h"

namespace kov {

// Kinds of substances.
constexpr int32_t FluidKindPlaceholder = 0;
constexpr int32_t FluidKindIdealGas = 1;
constexpr int32_t FluidKindRealFluid = 2;     // the older real-fluid routines (and user .MHE files)
constexpr int32_t FluidKindHelmholtz = -2;    // equation-of-state fluids
constexpr int32_t FluidKindMoistAir = 3;

struct TFluidRec {
  std::string Name;            // as the user writes it (at most 30 characters)
  std::string UpperName;       // Name in upper case: the lookup key
  int32_t Kind = FluidKindPlaceholder;
  int32_t SortPosition = 0;    // 1-based place in the byte order of UpperName; entry 0 keeps 0
  std::string UserFile;        // full path of the user property file; empty for built-ins
  void* UserData = nullptr;    // data the property library read from the user file
  int32_t HelpContext = 0;     // help topic; a user fluid: 0 or -(its note number)
  uint8_t ReferenceState = 0;  // 0 default, 1 NBP, 2 ASH, 3 IIR
  Extended EnthalpyOffset = 0;
  Extended EntropyOffset = 0;
  uint8_t Allocated = 0;       // a substance object of this entry exists
};

constexpr int32_t BuiltinFluidCount = 96;     // index of the last built-in entry
constexpr int32_t MaxFluidEntries = 140;      // indices 0..139
constexpr int32_t SpareFluidEntries = 10;     // room kept for user fluids added later
constexpr int32_t MoistAirFluidIndex = 2;     // "AirH2O"

// One row of the shipped tables, as plain data.
struct TFluidRow {
  const char* Name;
  int32_t Kind;
  int32_t HelpContext;
};
extern const TFluidRow BuiltinFluidRows[BuiltinFluidCount + 1];  // [0] = "DEFER"

// Coefficient records of the property library, made on first use (entries
// 1..140 and 1..225; all nil at start-up; a new user fluid's entries are set
// to nil when it is registered).
struct TMHCoefficients;
struct TIdealGasCoeffRec;

// The user-property-file walk asks CoreHooks() for the second search folder
// and the Ctrl-key test.

// Builds both tables (and frees earlier ones). Called once at start-up after
// BuildFunctionTable; the lookups below build the tables on first use when that
// has not happened. Errors met while reading user files are shown and cleared.
void BuildFluidTables();
bool FluidTablesBuilt();
// Appends one user property file as the next entry. Sets ErrorCode 375 (no
// room), 355 (unreadable, ErrorText holds the message), 651 (a substance of
// that name exists) or 100 (no name line) and adds nothing then.
void AddUserFluid(const std::string& FileName);
// Walks the user library folders; counts their property files (CountOnly) or
// adds each through AddUserFluid.
void FindUserPropertyFiles(bool CountOnly, int16_t& Count);
// One folder and one mask ("*.MHE", "*.IDG") of that walk. Folder is the
// folder to scan; the mask's extension is compared without regard to case.
void ScanPropertyFiles(const std::string& Mask, const std::string& Folder, bool CountOnly,
                       int16_t& Count);
// Orders Index[First..Last] (fluid numbers) by UpperName, byte-wise.
void SortFluidNames(std::vector<int32_t>& Index, int First, int Last);

// ---- Lookups for the compiler and the evaluator ----------------------------

// The fluid number of Name (blanks around it ignored, any letter case), or -1.
// With IncludePlaceholder entry 0 ("DEFER") can match (the compiler's lookup);
// without it only 1..FluidCount (a name given at run time).
int32_t FindFluidIndex(std::string_view Name, bool IncludePlaceholder = true);
// The entry of a fluid number, or nullptr outside 0..FluidCount.
TFluidRec* FluidEntry(int32_t FluidIndex);
// The property function of that name (any letter case): 1..35, or 0.
int FindPropertyFunction(std::string_view Name);
const TFunctionRec* LookupPropertyFunction(std::string_view Name);
// The property function compiled as Code (209..223) with SubCode (the
// selector of codes 216..218, ignored for the others): 1..35, or 0. Density
// and Volume, Cp and SpecHeat are told apart by code and sub-code.
int PropertyFunctionOfCode(int32_t Code, int32_t SubCode);
// The shipped row of that function, or nullptr; reads no built table.
const TFunctionRow* PropertyFunctionRowOfCode(int32_t Code, int32_t SubCode);

// Property indicators: the place of a letter in "TPHUSVXCKVBDWR" is the
// argument kind (= quantity code) of the argument it names.
inline constexpr char PropertyIndicatorLetters[] = "TPHUSVXCKVBDWR";
// The kind of an indicator letter (any case), 0 for a letter not in the set.
int32_t PropertyIndicatorKind(char Letter);
// Whether a property call on FluidIndex may use an argument of Kind: T, P, H,
// U, S, V and X (1..7) everywhere; B, D, W and R (11..14) only for moist air
// or a substance given at run time (entry 0); C and K (8, 9) never.
bool PropertyIndicatorAllowed(int32_t Kind, int32_t FluidIndex);

}  // namespace kov
