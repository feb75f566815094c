// Building the Arrays table of one array with many columns: G[1,j] for
// j = 1..N, each element a column of its own. The time per build should grow
// in proportion to N (the reported complexity is O(N)); a cost per element
// and column would show as O(N^2).
//   build/bin/kov_bench --benchmark_filter=ArraysTable
#include <benchmark/benchmark.h>

#include <string>

#include "app/BatchSolve.h"
#include "core/RunState.h"
#include "tables/ArraysTable.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace {

void ArraysTableOfManyColumns(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  std::string text = "T[1]=1\nT[2]=2\nT[3]=3\n";
  for (int j = 1; j <= columns; ++j) text += "G[1," + std::to_string(j) + "]=" + std::to_string(1000 + j) + "\n";
  kov::StartBatchEngine(kov::FindDataFolder(""));
  if (kov::SolveEquationsText(text, false).ExitCode != 0) {
    state.SkipWithError("the array text did not solve");
    return;
  }
  for (auto _ : state) kov::BuildArraysTable(false);
  if (kov::Tables.TableCols[kov::tkArrays] != columns + 1) state.SkipWithError("wrong column count");
  state.SetComplexityN(columns);
}
BENCHMARK(ArraysTableOfManyColumns)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
