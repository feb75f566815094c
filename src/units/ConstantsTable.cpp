/*
 * Serves the constants grid, a session of edits and the entry of a new constant, which share
 * UnitTables.ConstantList. Sorting and adding change that list in place; a session copies it at
 * the start, so Restore can put it back and Keep merely drops the copy. Convert and Accept both
 * run ApplyConvert, which reads the typed texts into result fields and reports failure through
 * Run.ErrorCode along with the field at fault. Accept fills NewConstant and leaves the list alone;
 * the session's Add appends to it.
 */
#include "units/ConstantsTable.h"

#include <algorithm>
#include <cmath>

#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "units/UnitTables.h"
#include "units/UnitsList.h"

namespace kov {

namespace {

const char* const HeaderTexts[ConstantGridColumns] = {"Name", "Description", "Value", "Units"};

// The text of the pending error: the catalogue text, or ErrorText for 100.
std::string PendingErrorText() {
  if (Run.ErrorCode == msgTextInErrorText) return Run.ErrorText;
  return MessageText(Run.ErrorCode);
}

}  // namespace

// Row 0 is the header, so row 3 shows ConstantList[2]. A row or column out of range gives an empty
// text.
std::string ConstantCellText(int row, int column) {
  if (column < 0 || column >= ConstantGridColumns) return std::string();
  if (row == 0) return HeaderTexts[column];
  const auto& list = UnitTables.ConstantList;
  if (row < 1 || row > static_cast<int>(list.size())) return std::string();
  const TConstantRec& c = list[static_cast<size_t>(row - 1)];
  switch (column) {
    case 0:
      return (!c.Name.empty() && c.Name.back() == '#') ? c.Name : c.Name + "#";
    case 1:
      return c.Description;
    case 2: {
      std::string units;
      Extended v = ConstantValue(c, units);
      // A constant stored without values has nothing to show.
      if ((Settings.UnitSystem.System == 0 ? c.SIValue : c.EngValue) == BlankValue) return std::string();
      return FormatNumber(v, Settings.MessageNumberFormat);
    }
    default: {
      std::string units;
      // Called for the units it writes; the value it returns is not needed here.
      ConstantValue(c, units);
      return units;
    }
  }
}

// The caller keeps sortColumn between calls: the same column again flips the direction (1 to -1),
// another column starts at 1.
void SortConstantsByColumn(int column, int& sortColumn) {
  if (column < 0 || column >= ConstantGridColumns) return;
  if (column == sortColumn)
    UnitTables.ConstantSortDirection = -UnitTables.ConstantSortDirection;
  else
    UnitTables.ConstantSortDirection = 1;
  int (*compare)(const TConstantRec&, const TConstantRec&) = nullptr;
  switch (column) {
    case 0: compare = CompareConstantNames; break;
    case 1: compare = CompareConstantDescriptions; break;
    case 2: compare = CompareConstantValues; break;
    default: compare = CompareConstantUnits; break;
  }
  auto& list = UnitTables.ConstantList;
  // Stable, so rows that compare equal keep their earlier order: sorting by name and then by units
  // leaves the names ordered within equal units.
  std::stable_sort(list.begin(), list.end(),
                   [compare](const TConstantRec& a, const TConstantRec& b) { return compare(a, b) < 0; });
  ConstantListChanged();
  sortColumn = column;
}

// ---- Session -----------------------------------------------------------------

TConstantsSession::TConstantsSession() : saved_(UnitTables.ConstantList) {
  UnitTables.ConstantSortDirection = 1;
}

// Works once. After Keep or an earlier Restore the copy is empty, and kept_ stops it from
// replacing the list.
void TConstantsSession::Restore() {
  if (kept_) return;
  UnitTables.ConstantList = saved_;
  ConstantListChanged();
  saved_.clear();
  kept_ = true;
}

void TConstantsSession::Keep() {
  saved_.clear();
  kept_ = true;
}

void TConstantsSession::Add(const TConstantRec& constant) {
  UnitTables.ConstantList.push_back(constant);
  ConstantListChanged();
}

// An unwritable program directory blocks editing only when it is also the directory of the
// executable; distributable mode blocks it in every case.
bool TConstantsSession::EditingAllowed(bool programDirIsExeDir) {
  if (Run.DistributableMode) return false;
  return Program.ProgramDirWritable || !programDirIsExeDir;
}

// ---- New constant ----------------------------------------------------------

bool TNewConstantEntry::ConvertEnabled() const {
  // True when exactly one value is typed, blanks counting as empty, since the other is then
  // computed from it.
  bool si = !TrimText(SIValueText).empty();
  bool eng = !TrimText(EngValueText).empty();
  return si != eng;
}

// Returns the field to correct, or fNone. The typed texts stay untouched; the outcome goes to the
// Result texts, SIValue, EngValue and Factor, which may be partly filled after a failure.
TNewConstantEntry::TField TNewConstantEntry::ApplyConvert() {
  Run.ErrorCode = 0;
  auto readValue = [&](const std::string& raw, std::string& text, Extended& value) {
    text = TrimText(raw);
    // An empty text is accepted and leaves the value blank.
    value = BlankValue;
    if (text.empty()) return true;
    bool ok = false;
    value = TextToValue(text, ok);
    if (ok) return true;
    SetMessageParam(1, text);
    DisplayMessage(MessageText(msgCannotInterpret), 4, true);
    Run.ErrorCode = msgTextInErrorText;
    Run.ErrorText = MessageText(msgCannotInterpret);
    return false;
  };
  if (!readValue(SIValueText, SIValueResult, SIValue)) return fSIValue;
  const std::string siUnits = TrimText(SIUnitsText);
  if (!readValue(EngValueText, EngValueResult, EngValue)) return fEngValue;
  const std::string engUnits = TrimText(EngUnitsText);

  // Units are given for both systems or for neither; one alone is refused before any conversion.
  if (!engUnits.empty() && siUnits.empty()) {
    SetMessageParam(1, "SI");
    DisplayMessage(MessageText(msgEnterConstantUnits), 4, true);
    Run.ErrorCode = msgEnterConstantUnits;
    return fSIUnits;
  }
  if (!siUnits.empty() && engUnits.empty()) {
    SetMessageParam(1, "English");
    DisplayMessage(MessageText(msgEnterConstantUnits), 4, true);
    Run.ErrorCode = msgEnterConstantUnits;
    return fEngUnits;
  }

  const bool siGiven = !SIValueResult.empty();
  const bool engGiven = !EngValueResult.empty();
  Factor = 1;
  FactorText.assign(1, '1');  // not = "1": GCC 12's false -Wrestrict alarm
  auto conversionFailed = [&]() {
    if (Run.ErrorCode == 0) return false;
    DisplayMessage(PendingErrorText(), 4, true);
    return true;
  };
  const TDisplayFormat sixDigits = MakeFormat(fkExponential, 6);
  if (siGiven && !engGiven) {
    // The factor runs from SI to English here: 2 with a factor of 100 gives 200. EngValue keeps
    // the full product, while its text is rounded to the format.
    UnitConversionFactor(siUnits, engUnits, Factor, FactorText);
    if (conversionFailed()) return fEngUnits;
    EngValue = SIValue * Factor;
    FloatToText(EngValueResult, sixDigits, EngValue);
  } else if (!siGiven && engGiven) {
    UnitConversionFactor(engUnits, siUnits, Factor, FactorText);
    if (conversionFailed()) return fSIUnits;
    SIValue = EngValue * Factor;
    FloatToText(SIValueResult, sixDigits, SIValue);
  } else {
    // Also reached with no values, so the units are still checked against each other. With both
    // values, the gap may be 0.1 % of the SI value: for 100, a converted 100.05 passes and 100.2
    // asks.
    UnitConversionFactor(engUnits, siUnits, Factor, FactorText);
    if (conversionFailed()) return fEngUnits;
    // Two empty values have nothing to disagree about.
    if (siGiven && engGiven &&
        std::fabs(SIValue - EngValue * Factor) > std::fabs(SIValue * 0.001L)) {
      // Yes keeps both values as typed; any other answer counts as an error on the SI value.
      if (DisplayMessage(MessageText(msgConstantValuesInconsistent), 5, true) != mrYes) {
        Run.ErrorCode = msgTextInErrorText;
        Run.ErrorText = MessageText(msgConstantValuesInconsistent);
        return fSIValue;
      }
    }
  }
  return fNone;
}

// The fields are overwritten only on success, so a failed conversion leaves what was typed.
bool TNewConstantEntry::Convert() {
  ApplyConvert();
  if (Run.ErrorCode > 0) return false;
  SIValueText = SIValueResult;
  EngValueText = EngValueResult;
  return true;
}

bool TNewConstantEntry::Accept(TField& refused) {
  refused = fNone;
  // Only leading blanks go: the name's last character must be "#" as typed
  // (a name that ends in a blank is refused, not stored as another name).
  std::string name = TrimLeftText(NameText);
  if (name.empty()) {
    refused = fName;
    return false;
  }
  // Upper-cased first, so a small initial letter is looked up as its capital.
  char first = UpCase1252(name[0]);
  if (name.back() != '#' || Program.LetterSet.find(first) == std::string::npos) {
    DisplayMessage(MessageText(msgBadConstantName), 4, true);
    refused = fName;
    return false;
  }
  if (FindConstantIndex(name) >= 0) {
    DisplayMessage(MessageText(msgConstantNameInUse), 4, true);
    refused = fName;
    return false;
  }
  refused = ApplyConvert();
  if (Run.ErrorCode > 0) return false;
  auto cut = [](std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
  };
  NewConstant = TConstantRec{};
  NewConstant.Name = cut(name, 30);
  NewConstant.Description = cut(DescriptionText, ConstantDescriptionLength);
  NewConstant.SIValueText = cut(SIValueResult, 30);
  NewConstant.EngValueText = cut(EngValueResult, 30);
  NewConstant.SIValue = SIValue;
  NewConstant.EngValue = EngValue;
  NewConstant.SIUnits = cut(TrimText(SIUnitsText), 30);
  NewConstant.EngUnits = cut(TrimText(EngUnitsText), 30);
  return true;
}

}  // namespace kov
