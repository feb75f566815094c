#include "units/UnitTables.h"

namespace kov {

TUnitTables UnitTables;

void TUnitTables::Reset() {
  FreeUnitsList();
  *this = {};
}

}  // namespace kov
