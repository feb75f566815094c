// Compile-and-solve and solver-only timings of generated problems:
//   chain:       x_i + 0.1*x_(i-1)^2 = 1 around a cycle (one block of N)
//   independent: x_i + 0.1*x_i^2 = i  (N one-unknown equations)
//   sequence:    x_1 = 1, x_i = x_(i-1) + 1 (each solved as soon as compiled)
// for N = 100, 1,000 and 10,000. The solver-only forms report the time of one
// Newton iteration, which must grow about linearly with N on the chain, and
// the time of the block decomposition of the chain's cycle (linear too).
// The crossover forms solve the chain and a 2-D conduction grid (side n,
// radiating boundary; one block of n^2) once by the sparse direct LU and
// once by the own elimination, to place the block size from which the
// sparse direct LU is used (SparseDirectMinimumDefault).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>

#include "app/BatchSolve.h"
#include "core/CodeWords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "app/Workspace.h"
#include "core/Records.h"
#include "core/WorkspaceState.h"
#include "solver/Blocking.h"
#include "solver/Newton.h"
#include "solver/SingleEquation.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"

namespace {

// "x" followed by the number (built by appending: GCC 12 warns falsely about
// "literal" + std::to_string).
std::string Name(int i) {
  std::string s(1, 'x');
  s += std::to_string(i);
  return s;
}

std::string ChainText(int n) {
  std::string t;
  t.reserve(static_cast<size_t>(n) * 32);
  for (int i = 1; i <= n; ++i) {
    t += Name(i);
    t += " + 0.1*";
    t += Name(i == 1 ? n : i - 1);
    t += "^2 = 1\r\n";
  }
  return t;
}

std::string IndependentText(int n) {
  std::string t;
  for (int i = 1; i <= n; ++i) {
    t += Name(i);
    t += " + 0.1*";
    t += Name(i);
    t += "^2 = ";
    t += std::to_string(i);
    t += "\r\n";
  }
  return t;
}

void CompileSolve(benchmark::State& state, bool chain) {
  static bool started = false;
  if (!started) {
    kov::StartBatchEngine(kov::FindDataFolder(""));
    started = true;
  }
  const int n = static_cast<int>(state.range(0));
  const std::string text = chain ? ChainText(n) : IndependentText(n);
  for (auto _ : state) {
    kov::TBatchResult r = kov::SolveEquationsText(text, false);
    if (r.ExitCode != 0) {
      state.SkipWithError(("solve failed: " + r.ErrorOutput).c_str());
      break;
    }
    benchmark::DoNotOptimize(r.Output.size());
  }
}

// Steady conduction on side x side cells, a source in each, the outer faces
// radiating: sum over the neighbours (T[nb] - T) + 0.01 - f*(T^4 - 1) = 0.
std::string GridText(int side) {
  std::string t;
  for (int a = 1; a <= side; ++a)
    for (int b = 1; b <= side; ++b) {
      auto cell = [](int i, int j) { return "T[" + std::to_string(i) + "," + std::to_string(j) + "]"; };
      int m = 0;
      for (const auto& [i, j] : {std::pair{a - 1, b}, {a + 1, b}, {a, b - 1}, {a, b + 1}})
        if (i >= 1 && i <= side && j >= 1 && j <= side) {
          t += m++ ? " + " : "";
          t += cell(i, j);
        }
      t += " - " + std::to_string(m) + "*" + cell(a, b) + " + 0.01";
      if (m < 4) t += " - " + std::to_string(4 - m) + "*(" + cell(a, b) + "^4 - 1)";
      t += " = 0\r\n";
    }
  return t;
}

// Arguments: the size (grid side or chain length), 1 for the sparse direct LU
// and 0 for the own elimination, 1 for the grid and 0 for the chain.
void BM_SparseDirectCrossover(benchmark::State& state) {
  static bool started = false;
  if (!started) {
    kov::StartBatchEngine(kov::FindDataFolder(""));
    started = true;
  }
  const int n = static_cast<int>(state.range(0));
  const std::string text = state.range(2) ? GridText(n) : ChainText(n);
  for (auto _ : state) {
    kov::Solving.LinearWork.SparseDirectMinimum = state.range(1) ? 1 : 1 << 30;
    kov::TBatchResult r = kov::SolveEquationsText(text, false);
    if (r.ExitCode != 0) {
      state.SkipWithError(("solve failed: " + r.ErrorOutput).c_str());
      break;
    }
    benchmark::DoNotOptimize(r.Output.size());
  }
  kov::Solving.LinearWork.SparseDirectMinimum = kov::SparseDirectMinimumDefault;
}

void BM_CompileSolveChain(benchmark::State& state) { CompileSolve(state, true); }
void BM_CompileSolveIndependent(benchmark::State& state) { CompileSolve(state, false); }

void BM_CompileSolveSequence(benchmark::State& state) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  const int n = static_cast<int>(state.range(0));
  std::string text = "x1 = 1\n";
  for (int i = 2; i <= n; ++i) {
    text += Name(i);
    text += " = ";
    text += Name(i - 1);
    text += " + 1\n";
  }
  for (auto _ : state) {
    kov::TBatchResult r = kov::SolveEquationsText(text, false);
    if (r.ExitCode != 0) {
      state.SkipWithError(("solve failed: " + r.ErrorOutput).c_str());
      break;
    }
    benchmark::DoNotOptimize(r.Output.size());
  }
}

// ---- solver only: hand-built records ------------------------------------------

void AddVariable(kov::TProblemRec* p, const std::string& name) {
  auto* v = new kov::TVariableRec;
  v->Name = v->Key = name;
  v->Value = 1;
  v->Guess = 1;
  const int n = ++p->Model.VariableCount;
  p->Model.Variables[n].reset(v);
  const int u = ++p->Work.UnknownCount;
  p->Work.UnknownList[u] = static_cast<int16_t>(n);
  v->FirstUse = static_cast<int16_t>(u);
}

// x_a + 0.1 * x_b ^ 2 = c
kov::TEquationRec* AddEquation(kov::TProblemRec* p, kov::TEquationRec*& last, int a, int b, long double c) {
  auto* e = p->Model.Equations.Add(std::make_unique<kov::TEquationRec>());
  e->Constants = {0.1L, 2, c};
  e->Code = {kov::cwVariable, a, kov::cwConstant, kov::cwVariable, b, kov::cwConstant,
             kov::opPower, kov::opTimes, kov::opPlus, kov::cwConstant, kov::opEquals};
  if (last) last->Next = e;
  else p->Model.EquationList = e;
  last = e;
  ++p->Model.EquationsToSolve;
  return e;
}

void BuildProblem(int n, bool chain) {
  kov::InitProblems();
  kov::Run.ErrorCode = 0;
  kov::TProblemRec* p = kov::Workspace.MainProblem;
  p->Model.Active = 1;
  kov::MakeMainProblemCurrent();
  for (int i = 1; i <= n; ++i) AddVariable(p, Name(i));
  kov::TEquationRec* last = nullptr;
  for (int i = 1; i <= n; ++i)
    AddEquation(p, last, i, chain ? (i == 1 ? n : i - 1) : i, chain ? 1.0L : static_cast<long double>(i));
}

void BM_SolveChainHandBuilt(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  long iterations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BuildProblem(n, true);
    state.ResumeTiming();
    kov::BlockEquations(kov::Workspace.MainProblem);
    kov::SolveBlocks(-1, 32766);
    if (kov::Run.ErrorCode != 0) {
      state.SkipWithError("chain did not solve");
      break;
    }
    iterations += kov::Workspace.MainProblem->Work.Iteration;
  }
  state.counters["iterations"] = benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kAvgIterations);
  state.counters["s_per_newton_iter"] =
      benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BlockLongCycle(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    BuildProblem(n, true);
    state.ResumeTiming();
    kov::BlockEquations(kov::Workspace.MainProblem);
    if (kov::Run.ErrorCode != 0 || kov::Workspace.MainProblem->Work.BlockCount != 1) {
      state.SkipWithError("the cycle is not one block");
      break;
    }
  }
}

void BM_SolveIndependentHandBuilt(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    BuildProblem(n, false);
    state.ResumeTiming();
    kov::SolveSingleEquations(false);
    if (kov::Run.ErrorCode != 0) {
      state.SkipWithError("independent equations did not solve");
      break;
    }
  }
}

}  // namespace

BENCHMARK(BM_CompileSolveChain)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileSolveIndependent)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileSolveSequence)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockLongCycle)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveChainHandBuilt)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveIndependentHandBuilt)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SparseDirectCrossover)
    ->ArgsProduct({{4, 7, 10, 14, 20}, {0, 1}, {1}})
    ->ArgsProduct({{10, 30, 100, 300, 1000, 10000}, {0, 1}, {0}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
