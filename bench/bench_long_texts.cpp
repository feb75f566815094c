// Solve timings of texts whose size was once paid for with its square (run
// the sizes side by side: each must grow about linearly):
//   Function calls:     y = f(1) + f(1) + ... with N calls in one equation
//   undefined array:    a SUM over N elements of an array a routine never
//                       set (ends in message 37)
//   DUPLICATE over SUM: N copies of an equation holding a 100,000-term SUM
#include <benchmark/benchmark.h>

#include <string>

#include "app/BatchSolve.h"

namespace {

void Solve(benchmark::State& state, const std::string& text, int expectedMessage) {
  static bool started = false;
  if (!started) {
    kov::StartBatchEngine(kov::FindDataFolder(""));
    started = true;
  }
  for (auto _ : state) {
    kov::TBatchResult r = kov::SolveEquationsText(text, false);
    if (r.MessageNumber != expectedMessage) {
      state.SkipWithError(("unexpected result: " + r.ErrorOutput).c_str());
      break;
    }
    benchmark::DoNotOptimize(r.Output.size());
  }
}

void BM_SolveManyFunctionCalls(benchmark::State& state) {
  std::string text = "FUNCTION f(x)\n  f := x*2\nEND\ny = f(1)";
  for (int i = 1; i < state.range(0); ++i) text += "+f(1)";
  Solve(state, text + "\n", 0);
}

void BM_SolveSumOfUndefinedArrayInRoutine(benchmark::State& state) {
  Solve(state,
        "FUNCTION g(a)\n  o := sum(X[i], i=1," + std::to_string(state.range(0)) +
            ")\n  g := o\nEND\ny = g(1)\n",
        37);
}

void BM_SolveDuplicateOverLongSum(benchmark::State& state) {
  Solve(state,
        "DUPLICATE j=1," + std::to_string(state.range(0)) + "\n  y[j] = sum(i, i=1,100000)\nEND\n", 0);
}

}  // namespace

BENCHMARK(BM_SolveManyFunctionCalls)->Arg(2000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveSumOfUndefinedArrayInRoutine)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveDuplicateOverLongSum)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);
