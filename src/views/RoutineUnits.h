// The units of the variables one equation of a Function or Procedure uses,
// as the Function and Procedure Units dialog shows and stores them: its
// locals (one entry for all elements of a local array) and the main-program
// variables it reaches.
#pragma once

#include <string>
#include <vector>

namespace kov {

struct TRoutineRec;
struct TProblemRec;

struct TRoutineUnitsEntry {
  std::string Text;  // what the first column shows (upper case; "A[ ]" for a local array)
  // > 0: 1-based place of a local in the routine's Locals; < 0: minus the
  // number of a main-program variable.
  int Number = 0;
};

// One row of the dialog: the variable's name and its present units.
struct TRoutineUnitsRow {
  std::string Name;
  std::string Units;
};

std::vector<TRoutineUnitsRow> RoutineUnitsRows(const std::vector<TRoutineUnitsEntry>& entries,
                                               const TRoutineRec& routine, const TProblemRec* main);

// Stores the units typed for each entry (cut to 30 characters). A local
// whose units change loses its automatic-units mark; the entry of a local
// array sets every element. True when a local changed (the document then
// counts as changed); a main-program variable beyond the count is skipped.
bool ApplyRoutineUnits(const std::vector<TRoutineUnitsEntry>& entries,
                       const std::vector<std::string>& units, TRoutineRec& routine,
                       TProblemRec* main);

}  // namespace kov
