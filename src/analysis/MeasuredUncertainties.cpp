/*
 * Edits the uncertainty fields of the main problem's variables in place, so the copies taken by
 * the constructor are the way back. One row number indexes both MeasVars and UncertSource, and
 * variables are looked up afresh on each call instead of being kept as pointers. A typed
 * uncertainty takes two steps: SetEditText stores it and leaves it pending, then CheckEntry judges
 * the pending text. A refused text stays pending, and CellText shows it in place of the stored
 * value. Drawing a cell can also write, since CellText copies a source variable's value into the
 * measured one.
 */
#include "analysis/MeasuredUncertainties.h"

#include <algorithm>

#include "analysis/Uncertainty.h"
#include "compiler/VarTable.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/TextUtil.h"
#include "core/VarNames.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// Null without a main problem, so callers test the result before using it.
TVariableRec* MainVar(int32_t v) { return Workspace.MainProblem ? Workspace.MainProblem->Var(v) : nullptr; }

// The value a cell shows: the solved value, else the one stored beside it;
// BlankValue when neither is set (blank, or the unset mark -9999 of a
// variable that no solve has given a value yet, e.g. a table column).
Extended ShownValue(const TVariableRec* r) {
  auto set = [](Extended v) { return v != BlankValue && v != UnsetMark; };
  if (set(r->Value)) return r->Value;
  return set(r->SavedValue) ? r->SavedValue : BlankValue;
}

// Inner spaces go too, so "1 000" is read as 1000; tabs stay.
std::string WithoutBlanks(const std::string& text) {
  std::string s;
  for (char c : text)
    if (c != ' ') s += c;
  return s;
}

}  // namespace

// A row without a variable still gets a placeholder, which keeps the saved value of each row at
// index row - 1 for Restore.
TMeasuredUncertaintyGrid::TMeasuredUncertaintyGrid(bool tableMode) : tableMode_(tableMode) {
  for (int row = 1; row <= Rows(); ++row) {
    const TVariableRec* r = Var(row);
    savedUncertainty_.push_back(r ? r->Uncertainty : BlankValue);
    savedRelative_.push_back(r ? r->RelativeUncertainty : 0);
  }
}

int TMeasuredUncertaintyGrid::Rows() const {
  // The clamp keeps every row number derived from the count within 0 to MaxUncertainMeasured,
  // whatever the settings hold.
  return std::clamp<int>(UncertaintySettings().MeasCount, 0, MaxUncertainMeasured);
}

TVariableRec* TMeasuredUncertaintyGrid::Var(int row) const {
  if (row < 1 || row > Rows()) return nullptr;
  return MainVar(UncertaintySettings().MeasVars[static_cast<size_t>(row)]);
}

// A row without a variable counts as absolute.
int TMeasuredUncertaintyGrid::UncertaintyColumn(int row) const {
  const TVariableRec* r = Var(row);
  return r && r->RelativeUncertainty ? ColRelative : ColAbsolute;
}

std::string TMeasuredUncertaintyGrid::CellText(int row, int col) {
  TVariableRec* r = Var(row);
  if (!r) return std::string();
  switch (col) {
    case ColName: return ModuleVarDisplayName(r->Name);
    case ColValue: {
      const Extended v = ShownValue(r);
      return v == BlankValue ? std::string() : FormatNumber(v, r->Format);
    }
    case ColUnits: return r->Units;
    default: break;
  }
  // Only one of the two uncertainty columns has text; the other stays empty and serves as the
  // target for ClickColumn.
  if (col != UncertaintyColumn(row)) return std::string();
  if (Refused && PendingRow == row && PendingCol == col) return PendingText;
  const int16_t source = UncertaintySettings().UncertSource[static_cast<size_t>(row)];
  if (const TVariableRec* s = source > 0 ? MainVar(source) : nullptr) {
    // A variable named as the uncertainty lends its present value, or the
    // value stored beside it while it has none (a table column before the
    // runs holds the unset mark -9999, which is no uncertainty).
    const Extended lent = ShownValue(s);
    // While the source has no value, the uncertainty stored earlier is kept.
    if (lent != BlankValue) r->Uncertainty = lent;
    return s->Name;
  }
  if (r->Uncertainty == BlankValue) return "unspecified";
  if (r->Uncertainty == UnsetMark) return std::string();
  if (col == ColAbsolute) return FormatNumber(r->Uncertainty, r->Format);
  TDisplayFormat f;
  // The variable's own format suits its value and an absolute uncertainty in the same units; a
  // fraction of that value gets an automatic format instead.
  AutoFormat(f, 3, r->Uncertainty);
  return FormatNumber(r->Uncertainty, f);
}

// Unlike CellText this writes nothing: a source is given by name and its value is not copied. The
// name and value columns yield an empty text.
std::string TMeasuredUncertaintyGrid::EditText(int row, int col) const {
  const TVariableRec* r = Var(row);
  if (!r) return std::string();
  if (col == ColUnits) return r->Units;
  if (col != ColAbsolute && col != ColRelative) return std::string();
  const int16_t source = UncertaintySettings().UncertSource[static_cast<size_t>(row)];
  if (const TVariableRec* s = source > 0 ? MainVar(source) : nullptr) return s->Name;
  if (r->Uncertainty == BlankValue) return "unspecified";
  return FormatNumberPlain(r->Uncertainty, r->Format);
}

// An uncertainty is stored before it is checked, so CheckEntry must follow. Units are final at
// once and leave the pending text alone.
void TMeasuredUncertaintyGrid::SetEditText(int row, int col, const std::string& text, bool toLastRow) {
  const int last = toLastRow ? Rows() : row;
  for (int k = row; k <= last; ++k) {
    TVariableRec* r = Var(k);
    if (!r) continue;
    if (col == ColUnits) {
      r->Units = text.substr(0, 30);
      r->AutoUnits = 0;
      continue;
    }
    if (col != ColAbsolute && col != ColRelative) continue;
    const std::string entry = WithoutBlanks(text);
    PendingRow = k;
    PendingCol = col;
    PendingText = entry;
    // Clearing the cell changes no uncertainty, and since each row gets the same text the
    // remaining rows need no visit. The empty pending text then passes CheckEntry.
    if (entry.empty()) return;
    int16_t& source = UncertaintySettings().UncertSource[static_cast<size_t>(k)];
    // Dropped first, so that a number replaces an earlier source; otherwise CellText would
    // overwrite it with the source's value.
    source = 0;
    Extended x = 0;
    if (TryParseNumber(entry, x)) {
      r->Uncertainty = x;
    } else {
      // The index found is used on the main problem, so the name must be looked up there as well,
      // whichever problem is current.
      const TCurrentProblemScope inMain(Workspace.MainProblem);
      const int v = FindVarIndex(entry);
      // An unknown name leaves 0, which means no source; CheckEntry then reports the name.
      source = static_cast<int16_t>(std::max(v, 0));
      const TVariableRec* s = MainVar(v);
      // Only a variable with FirstUse -1 lends its value at once. For others 0 stands in, and
      // CellText copies the value when the source has one.
      r->Uncertainty = s && s->FirstUse == -1 ? s->Value : 0;
    }
  }
  // The pending entry that CheckEntry tests is the one of the first row.
  PendingRow = row;
}

// Uses up the pending text, so a second call without a new entry returns true. It judges only:
// what SetEditText stored remains, also after a refusal.
bool TMeasuredUncertaintyGrid::CheckEntry() {
  Refused = false;
  const std::string text = TrimText(PendingText);
  PendingText.clear();
  if (text.empty()) return true;
  const std::string digits = "0123456789.";
  int code = 0;
  const TVariableRec* measured = Var(PendingRow);
  // The first character decides how the text is read: ".5" is a number, while "-0.5" is looked up
  // as a variable name.
  if (digits.find(text[0]) == std::string::npos) {
    const TCurrentProblemScope inMain(Workspace.MainProblem);
    const TVariableRec* s = MainVar(FindVarIndex(text));
    // Set before the tests because the refusals below share the name as their first parameter.
    SetMessageParam(1, text);
    if (!s) {
      code = msgUnrecognizedVariable;
    } else if (tableMode_) {
      // In table mode the source may vary from run to run, so it has to be a column of the
      // parametric table whose cell is an input. Only the first run's flag is looked at, and a run
      // number beyond the flags counts as no input.
      bool column = false;
      if (const TTableForm* form = Tables.TableForms[tkParametric].get())
        for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get())
          if (MainVar(c->VarIndex) == s) {
            const int32_t first = std::max<int32_t>(Tables.FirstRun, 1);
            column = first < static_cast<int32_t>(c->InputFlags.size()) && c->InputFlags[static_cast<size_t>(first)] != 0;
          }
      if (!column) {
        code = msgUncertaintySourceNotInTable;
        SetMessageParam(2, measured ? VariableMessageName(measured->Name) : std::string());
      }
    } else if (s->FirstUse != -1) {
      code = msgUncertaintySourceNotInput;
    }
  } else {
    Extended x = 0;
    if (!TryParseNumber(text, x)) {
      // A text that starts like a number and is none.
      SetMessageParam(1, text);
      code = msgUncertaintyNotANumber;
    }
  }
  if (code == 0) return true;
  Refused = true;
  // Put back for CellText, which shows it in the cell named by PendingRow and PendingCol.
  PendingText = text;
  DisplayMessage(MessageText(code), 0, true);
  return false;
}

// With a value of 200, an absolute 4 becomes 4 / 200 = 0.02 and a click back gives 4 again.
// Clicking the column already in use does nothing.
void TMeasuredUncertaintyGrid::ClickColumn(int row, int col) {
  TVariableRec* r = Var(row);
  if (!r) return;
  const bool set = r->Uncertainty != BlankValue;
  const Extended value = ShownValue(r);
  if (col == ColRelative && !r->RelativeUncertainty) {
    r->RelativeUncertainty = 1;
    // A value of 0 or none can't be divided by; the row still switches and its number stays as it
    // is, now read as relative.
    if (set && value != 0 && value != BlankValue) r->Uncertainty /= value;
  } else if (col == ColAbsolute && r->RelativeUncertainty) {
    r->RelativeUncertainty = 0;
    if (set && value != BlankValue) r->Uncertainty *= value;
  }
}

// A row with a source counts as set even while its uncertainty is blank, as the value may arrive
// later.
int TMeasuredUncertaintyGrid::UnsetRow() const {
  for (int row = 1; row <= Rows(); ++row) {
    const TVariableRec* r = Var(row);
    if (r && r->Uncertainty == BlankValue && UncertaintySettings().UncertSource[static_cast<size_t>(row)] == 0)
      return row;
  }
  return 0;
}

void TMeasuredUncertaintyGrid::Restore() {
  // Bounded by the saved rows as well, since the measured count is read anew and may exceed the
  // number saved at the opening.
  for (int row = 1; row <= Rows() && row <= static_cast<int>(savedUncertainty_.size()); ++row)
    if (TVariableRec* r = Var(row)) {
      r->Uncertainty = savedUncertainty_[static_cast<size_t>(row) - 1];
      r->RelativeUncertainty = savedRelative_[static_cast<size_t>(row) - 1];
    }
}

}  // namespace kov
