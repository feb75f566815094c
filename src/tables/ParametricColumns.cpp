#include "tables/ParametricColumns.h"

#include "core/Services.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

std::vector<int32_t> ParametricColumnVariables() {
  std::vector<int32_t> vars;
  const TTableForm* form = Tables.TableForms[tkParametric].get();
  // Without the engine's table, a window that keeps one may supply it.
  if (!form) return Services().ParametricColumnVariables();
  for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get())
    vars.push_back(c->VarIndex);
  return vars;
}

}  // namespace kov
