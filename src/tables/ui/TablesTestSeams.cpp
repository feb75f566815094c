/*
 * Holds the one set of test seams, built on first use, and enters it in the state registry.
 */
#include "tables/ui/TablesTestSeams.h"

#include "core/StateRegistry.h"

namespace kov {

TTablesTestSeams& TablesTestSeams() {
  static TTablesTestSeams seams;
  return seams;
}

static TStateRegistration tablesTestSeamsEntry{
    StateValue("TablesTestSeams", "tables/ui/TablesTestSeams.h", TStateKind::TestSeams, slTablesUi,
               TablesTestSeams())};

}  // namespace kov
