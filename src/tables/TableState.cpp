#include "tables/TableState.h"

namespace kov {

TTableState Tables;

void TTableState::Reset() { *this = TTableState(); }

}  // namespace kov
