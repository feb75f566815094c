// One Min/Max run of a small problem, each method: two independent variables,
// a block of two equations solved at every trial point, and the objective.
// The run includes the one compile of the equations; every trial point after
// it is a solve of the compiled equations. The counter "calls" is the number
// of trial solves of the run, "per_call" the run's time divided by them.
#include <benchmark/benchmark.h>

#include <string>

#include "analysis/MinMax.h"
#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"

namespace {

const char* const kProblem = "a + b = x\na - b = y\nf = (a - 1)^2 + (b - 2)^2 + 3\n";
const char* const kBounds = "x\t0\t-10\t10\tF3\t1\t\r\ny\t0\t-10\t10\tF3\t1\t\r\n";

void MinMaxRun(benchmark::State& state) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  const int method = static_cast<int>(state.range(0));
  long long calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kov::LoadEquationsText(kProblem);
    std::string problem;
    kov::ApplyVarInfoBytes("bounds.var", kBounds, problem);
    kov::TMinMaxSettings& s = kov::MinMaxSettings();
    kov::MakeMainProblemCurrent();
    s.Objective = static_cast<int16_t>(kov::FindOrAddVariable("f", 0, 0));
    s.VarCount = 2;
    s.Vars[1] = static_cast<int16_t>(kov::FindOrAddVariable("x", 0, 0));
    s.Vars[2] = static_cast<int16_t>(kov::FindOrAddVariable("y", 0, 0));
    s.Method = static_cast<int16_t>(method);
    s.Individuals = 16;
    s.Generations = 16;
    state.ResumeTiming();
    kov::RunMinMaxCommand();
    if (kov::Run.ErrorCode > 0) state.SkipWithError("the run failed");
    calls = s.CallCount;
  }
  state.counters["calls"] = static_cast<double>(calls);
  state.counters["per_call"] = benchmark::Counter(
      static_cast<double>(calls) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// 1 direct search, 2 variable metric, 3 genetic (16 x 16), 4 Nelder-Mead.
BENCHMARK(MinMaxRun)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
