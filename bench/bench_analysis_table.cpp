// One Solve Table of 1,000 runs of a small problem (a one-unknown equation
// and a two-equation block per run), and the same table with the
// uncertainties of two calculated variables propagated in every run (four
// extra solves per measured variable and run).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analysis/Uncertainty.h"
#include "app/BatchSolve.h"
#include "app/CommandState.h"
#include "app/SolveTable.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/EquationEditor.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace {

constexpr int kRuns = 1000;

// y = x^2 + 1; a + b = x, a - b*w = 1 (a block of two); x and w are inputs.
void MakeTable() {
  kov::ResetWorkspace();
  kov::Tables.Reset();
  kov::Commands.SolveTable.Reset();
  kov::EquationEditor().SetText("y = x^2 + 1\na + b = x\na - b*w = 1\n");
  kov::MakeMainProblemCurrent();
  std::vector<int32_t> vars;
  for (const char* name : {"x", "w", "y", "a", "b"}) vars.push_back(kov::FindOrAddVariable(name, 0, 0));
  kov::MakeParametricTable(vars, kRuns, "Table 1");
  kov::TTableForm& form = *kov::Tables.TableForms[kov::tkParametric];
  for (int r = 1; r <= kRuns; ++r) {
    form.SetmyCell(0, 1, 1 + r * 0.01L, r, 1, 1);
    form.SetmyCell(0, 1, 2 + r * 0.001L, r, 2, 1);
  }
}

void SolveTableOfThousandRuns(benchmark::State& state) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::Run.BatchMode = true;
  MakeTable();
  for (auto _ : state) {
    kov::DoSolveTable();
    if (kov::Run.ErrorCode > 0) state.SkipWithError("the table did not solve");
  }
  state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(SolveTableOfThousandRuns)->Unit(benchmark::kMillisecond);

void UncertaintyTableOfThousandRuns(benchmark::State& state) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::Run.BatchMode = true;
  MakeTable();
  for (auto _ : state) {
    kov::TUncertaintyPropagation u(true);
    if (!u.Begin()) state.SkipWithError("no parametric table");
    u.SelectCalculated(kov::FindVarIndex("y"));
    u.SelectCalculated(kov::FindVarIndex("a"));
    u.SelectMeasured(kov::FindVarIndex("x"), 0.01L, true);
    u.SelectMeasured(kov::FindVarIndex("w"), 0.1L, false);
    if (!u.Propagate()) state.SkipWithError("the propagation was refused");
    kov::DoSolveTable();
    if (kov::Run.ErrorCode > 0) state.SkipWithError("the table did not solve");
  }
  kov::Run.UncertaintyMode = kov::Run.UncertaintyTableMode = false;
  state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(UncertaintyTableOfThousandRuns)->Unit(benchmark::kMillisecond);

}  // namespace
