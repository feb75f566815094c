#include "tables/TraceTable.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/RunState.h"
#include "core/Globals.h"
#include "core/Records.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "core/Rounding.h"

namespace kov {

namespace {

constexpr const char* TraceTableName = "TRACE";

// Element 0 of a buffer: the next free element, with the block number in
// its fraction (times 10,000).
int32_t FilledCount(const std::vector<Extended>& buffer) {
  if (buffer.empty()) return 0;
  const int32_t next = static_cast<int32_t>(std::floor(buffer[0]));
  return std::clamp<int32_t>(next - 1, 0, static_cast<int32_t>(buffer.size()) - 1);
}

int32_t BlockOf(const std::vector<Extended>& buffer) {
  if (buffer.empty()) return 0;
  return RoundHalfAwayToInt(static_cast<double>((buffer[0] - std::floor(buffer[0])) * 10000));
}

}  // namespace

bool BuildTraceTable() {
  // Built after the calculation, by a table step that starts ErrorCode
  // afresh: the error the solve ended with is still to be reported.
  const TKeepPendingError stillToReport;
  TProblemRec* m = Workspace.MainProblem;
  const size_t traced = std::min(Workspace.TracedVariables.size(), Workspace.TraceBuffers.size());
  if (!m || traced == 0) return false;
  // The tab shown keeps what was typed into it.
  if (TTableForm* form = Tables.TableForms[tkLookup].get()) form->MultipleTableRefresh();
  int32_t rows = 0;
  for (size_t k = 0; k < traced; ++k) rows = std::max(rows, FilledCount(Workspace.TraceBuffers[k]));
  // The guess is always recorded: a traced variable has one row at least.
  if (rows < 1) return false;
  // The new table comes first and the old one goes after it, so the lookup
  // form (and a window showing it) stays while its only table is replaced.
  const TTableForm* before = Tables.TableForms[tkLookup].get();
  const int32_t oldTab = before ? before->FindTab(TraceTableName) : -1;
  TTableForm* form = NewLookupTable(TraceTableName, rows, static_cast<int32_t>(traced) + 1);
  if (!form) return false;
  TTableColumn* c = form->Columns.get();
  if (!c) return false;
  c->Header = "Iteration";
  for (int32_t r = 1; r <= rows && r < static_cast<int32_t>(c->Values.size()); ++r) c->Values[r] = r;
  c = c->Next.get();
  for (size_t k = 0; k < traced && c; ++k, c = c->Next.get()) {
    const std::vector<Extended>& buffer = Workspace.TraceBuffers[k];
    const TVariableRec* v = m->Var(Workspace.TracedVariables[k]);
    c->Header = (v ? v->Name : std::string()) + "\rBlk " + std::to_string(BlockOf(buffer));
    const int32_t filled = FilledCount(buffer);
    for (int32_t r = 1; r <= filled && r < static_cast<int32_t>(c->Values.size()); ++r)
      c->Values[r] = buffer[static_cast<size_t>(r)];
  }
  form->MultipleTableRefresh();
  if (oldTab >= 0) form->DeleteSingleTable(oldTab + 1);
  Workspace.DocumentSaved = false;
  return true;
}

void ClearTrace() {
  Workspace.TraceBuffers.clear();
  Workspace.TracedVariables.clear();
  Workspace.TraceCount = 0;
}

}  // namespace kov
