/*
 * Converts between the signed numbers of a routine equation's variable entries and the units
 * stored for them. RoutineUnitsRows reads the names and units to show, and ApplyRoutineUnits
 * writes edited units back, matching entry and text by position.
 */
#include "views/RoutineUnits.h"

#include "core/Records.h"
#include "core/RoutineRecords.h"

namespace kov {

namespace {

// Locals are numbered from 1, so number 1 is Locals[0]; zero, negatives and numbers past the end
// give null.
TLocalVarRec* Local(TRoutineRec& r, int number) {
  return number >= 1 && number <= static_cast<int>(r.Locals.size()) ? &r.Locals[number - 1] : nullptr;
}

}  // namespace

std::vector<TRoutineUnitsRow> RoutineUnitsRows(const std::vector<TRoutineUnitsEntry>& entries,
                                               const TRoutineRec& routine, const TProblemRec* main) {
  std::vector<TRoutineUnitsRow> rows;
  for (const TRoutineUnitsEntry& e : entries) {
    TRoutineUnitsRow row;
    if (e.Number < 0) {
      if (main)
        if (const TVariableRec* v = main->Var(-e.Number)) row = {v->Name, v->Units};
    } else if (e.Number >= 1 && e.Number <= static_cast<int>(routine.Locals.size())) {
      const TLocalVarRec& l = routine.Locals[e.Number - 1];
      row = {l.Name.find('[') != std::string::npos ? e.Text : l.Name, l.Units};
    }
    // An entry that resolves to nothing still adds an empty row, which keeps row i beside entry i.
    rows.push_back(row);
  }
  return rows;
}

bool ApplyRoutineUnits(const std::vector<TRoutineUnitsEntry>& entries,
                       const std::vector<std::string>& units, TRoutineRec& routine,
                       TProblemRec* main) {
  bool changed = false;
  for (size_t i = 0; i < entries.size() && i < units.size(); ++i) {
    const std::string text = units[i].substr(0, 30);
    const int n = entries[i].Number;
    if (n < 0) {
      // Main-program units are stored without setting changed, so the result reports locals only.
      if (main)
        if (TVariableRec* v = main->Var(-n)) v->Units = text;
      continue;
    }
    TLocalVarRec* l = Local(routine, n);
    if (!l || l->Units == text) continue;
    l->Units = text;
    l->AutoUnits = 0;
    changed = true;
    const size_t bracket = l->Key.find('[');
    if (bracket == std::string::npos) continue;
    // The bracket stays in the prefix so that "A[" matches "A[1]" and "A[2]" but not "AB[1]".
    const std::string prefix = l->Key.substr(0, bracket + 1);
    for (TLocalVarRec& other : routine.Locals) {
      if (other.Key.compare(0, prefix.size(), prefix) != 0) continue;
      other.Units = text;
      other.AutoUnits = 0;
    }
  }
  return changed;
}

}  // namespace kov
