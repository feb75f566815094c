// Named constants: values that equations use by a name ending in "#" (R#, g#,
// Po#), each known in SI and in English units. Read at start-up from
// "Constants.txt" (or a distributable program's constants block), extended by
// the $CONSTANT directive, shown by the constants dialog and written back by
// its Store command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

class TByteWriter;
class TByteReader;

constexpr const char* ConstantsFileName = "Constants.txt";
constexpr int ConstantRecordSize = 432;  // stored size of one TConstantRec
constexpr int ConstantDescriptionLength = 255;

struct TConstantRec {
  std::string Name;          // at most 30 characters, ends with "#"
  std::string Description;   // at most 255 characters
  std::string SIValueText;   // at most 30 characters, the user's decimal separator
  std::string EngValueText;  // at most 30 characters
  Extended SIValue = BlankValue;
  Extended EngValue = BlankValue;
  std::string SIUnits;       // at most 30 characters; "-" or empty: none
  std::string EngUnits;
  // The English value was computed from the SI value ("?" in the file):
  // EngValueText then shows it to 7 digits, and Store writes it in full.
  bool EngValueComputed = false;
};

// Rebuilds ConstantList from Folder/Constants.txt (or the bundle in
// DistributableMode). A missing file leaves the list as it was.
void LoadConstants(const std::string& folder);
// Reads the text of a constants file into ConstantList (emptied first).
// A line with a format error (491, 492) is shown and ends the reading: the
// constants of the lines before it stay, in file order. A line whose two
// value fields are both empty is a constant without values (BlankValue).
void ReadConstantsText(const std::string& text);
// The text the Store command writes: the comment lines ("//") of Stored,
// the constants file it replaces, in their order (the header line when it
// has none), then one line per constant. An English value computed from the
// SI value is written in full, to as many digits as read it back the same.
std::string ConstantsFileText(const std::string& stored = std::string());
// Writes ProgramDir/Constants.txt; an I/O error is shown. False on failure.
bool WriteConstantsFile();

// The constants block: a 16-bit count and that many 432-byte records.
void WriteConstantsBlock(TByteWriter& w);
bool ReadConstantsBlock(TByteReader& r);

// The constant's value in the current unit system and, in Units, its units
// ("" for none); kPa follows the pressure setting, kJ/J the energy setting.
Extended ConstantValue(const TConstantRec& c, std::string& units);
// ConstantValue of the first constant of that name (any case, 30 characters
// count); BlankValue and empty Units when none has it.
Extended LookupConstant(const std::string& name, std::string& units);
// 0-based index of the named constant in ConstantList, -1 when none.
int FindConstantIndex(const std::string& name);

// Compiled code names a constant by a reference, not by its place in
// ConstantList: the reference of a name stays the same for the whole run, while
// the list is sorted, grown or replaced. -1 when no constant has that name.
int32_t ConstantReference(const std::string& name);
// The constant a reference names now (the first of its name in ConstantList);
// nullptr when the reference is unknown or no constant has the name any more.
const TConstantRec* ConstantByReference(int32_t reference);
// The upper-case name a reference stands for ("" when unknown).
std::string ConstantReferenceName(int32_t reference);
// To be called after every change of ConstantList's order or content.
void ConstantListChanged();

// Whether the constant has a value in the current unit system (a constant
// added or read without values has none).
bool ConstantHasValue(const TConstantRec& c);
// The message for an equation that uses a constant without a value.
std::string ConstantWithoutValueText(const std::string& name);

// Adds or redefines a constant (the $CONSTANT directive). A name that does not
// end with "#": ErrorCode 492. A value text that is not a number: message 326
// is shown and ErrorCode 326 stays; that value becomes BlankValue.
void DefineConstant(const std::string& name, const std::string& description,
                    const std::string& siValueText, const std::string& siUnits,
                    const std::string& engValueText, const std::string& engUnits);
// The $CONSTANT directive: Text is what follows the directive word, as
// written (name, SI value, [SI units, [English value, [English units]]]).
// A directive without a value sets ErrorCode 673 with %%1 "$CONSTANT".
void ProcessConstantDirective(const std::string& text);

// Comparers for sorting ConstantList, each times ConstantSortDirection.
int CompareConstantNames(const TConstantRec& a, const TConstantRec& b);
int CompareConstantDescriptions(const TConstantRec& a, const TConstantRec& b);
int CompareConstantValues(const TConstantRec& a, const TConstantRec& b);
int CompareConstantUnits(const TConstantRec& a, const TConstantRec& b);

}  // namespace kov
