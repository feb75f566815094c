/*
 * Defines, registers and resets the one shared tables object.
 */
#include "units/UnitTables.h"

#include "core/StateRegistry.h"

namespace kov {

TUnitTables UnitTables;
static TStateRegistration unitTablesEntry{StateObject("UnitTables", "units/UnitTables.h", slUnits, UnitTables)};

void TUnitTables::Reset() {
  // Runs before the assignment below destroys the records.
  FreeUnitsList();
  *this = {};
}

}  // namespace kov
