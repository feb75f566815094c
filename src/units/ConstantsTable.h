// What the constants dialog and the new-constant dialog compute: the texts of
// the constants grid in the current unit system, sorting by a column, the
// copy that Cancel goes back to, and the checks and conversions of a new
// constant. The dialogs only show these and pass on the user's clicks.
#pragma once

#include <string>
#include <vector>

#include "units/NamedConstants.h"

namespace kov {

constexpr int ConstantGridColumns = 4;

// Text of a cell of the constants grid: row 0 holds the headers "Name",
// "Description", "Value", "Units"; row r > 0 shows constant r - 1 of
// ConstantList (its name with "#" appended when it lacks one, its
// description, its value in the current unit system, its units there).
std::string ConstantCellText(int row, int column);

// A click on header Column: the same column as SortColumn reverses the
// direction, another column sorts ascending; ConstantList is sorted by the
// column's comparer and SortColumn becomes Column. Columns outside 0..3 do
// nothing.
void SortConstantsByColumn(int column, int& sortColumn);

// The constants dialog's session: a copy of ConstantList taken when it opens.
// Paste and Store keep what the user did; Done and Cancel restore the copy.
class TConstantsSession {
 public:
  TConstantsSession();
  // Back to the list as it was when the session began (added constants and
  // sorting undone).
  void Restore();
  // Keeps the list as it is now (the copy is dropped).
  void Keep();
  // Appends a constant the user added.
  void Add(const TConstantRec& constant);
  // Whether Add and Store are allowed: not in a distributable program, and
  // not when the program folder cannot be written while it is still the
  // folder of the program file itself.
  static bool EditingAllowed(bool programDirIsExeDir = true);
  int SortColumn = 1;

 private:
  std::vector<TConstantRec> saved_;
  bool kept_ = false;
};

// The fields of the new-constant dialog and what its buttons do with them.
class TNewConstantEntry {
 public:
  // The boxes, as typed.
  std::string NameText, DescriptionText, SIValueText, SIUnitsText, EngValueText, EngUnitsText;

  // Which box a refusal points at (the dialog focuses it and selects its text).
  enum TField { fNone, fName, fSIValue, fEngValue, fSIUnits, fEngUnits };

  // Convert is offered while exactly one of the two value boxes holds text.
  bool ConvertEnabled() const;

  // Reads both values, checks the units and fills the empty value from the
  // other (or checks that two given values agree). Messages go through the
  // message routine; on a refusal ErrorCode stays set and the field to focus
  // is returned (fNone when the refusal concerns no single box).
  TField ApplyConvert();
  // The Convert button: ApplyConvert, then both value boxes show the value
  // texts. True when no error is pending.
  bool Convert();
  // The OK button: checks the name and the values; true with NewConstant
  // built, false with the field to focus in Refused (fNone: empty name or a
  // refusal of the values).
  bool Accept(TField& refused);

  // Results of ApplyConvert.
  Extended SIValue = BlankValue;
  Extended EngValue = BlankValue;
  std::string SIValueResult, EngValueResult;  // value texts after conversion
  Extended Factor = 1;
  std::string FactorText;
  TConstantRec NewConstant;
};

}  // namespace kov
