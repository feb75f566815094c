#include "tables/TableState.h"

#include "core/StateRegistry.h"

namespace kov {

TTableState Tables;
static TStateRegistration tablesEntry{StateObject("Tables", "tables/TableState.h", slTables, Tables, 1)};

// Forms go before the table lists they point into (a tabbed form's current
// chain belongs to its record). Reset() assigns the members in order, forms
// first; at exit, this guard, made after Tables, is destroyed before it.
namespace {
struct TFormsGoFirst {
  ~TFormsGoFirst() {
    for (auto& form : Tables.TableForms) form.reset();
  }
} FormsGoFirst;
}  // namespace

void TTableState::Reset() { *this = TTableState(); }

}  // namespace kov
