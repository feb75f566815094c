// Compile-only timings of long texts, each of which must grow linearly with
// its length (run the sizes side by side and compare the figures):
//   many lines:            "xi = i {c}" on N lines, statements read only
//   one line:              N statements separated by ";" on one line, read only
//   array recurrence:      T[i] = T[i-1] * 2 + 1, translated (units looked up
//                          among the earlier elements)
//   DUPLICATE loop:        x[i] = i for i = 1..N as a loop, against the same
//                          N statements written out (the loop must cost no
//                          more than its copies)
//   chain:                 x[i]^3 + 2*x[i] - 0.5*x[i-1] - 0.5*x[i+1] = 1 on N
//                          lines, and the same as a DUPLICATE loop (checked
//                          only: compile time, which must grow like N)
//   independent:           x_i + 0.1*x_i^2 = i on N lines
//   dense:                 N equations of N terms each
#include <benchmark/benchmark.h>

#include <string>

#include "app/BatchSolve.h"
#include "compiler/Compile.h"
#include "compiler/Statements.h"
#include "core/Globals.h"
#include "app/Workspace.h"
#include "core/EquationEditor.h"
#include "core/RunState.h"

namespace {

void StartOnce() {
  static bool started = false;
  if (!started) {
    kov::StartBatchEngine(kov::FindDataFolder(""));
    started = true;
  }
}

// The statement reader alone: statements go to a sink instead of the translator.
void IgnoreStatement(const std::string&, int32_t, int32_t, int32_t) {}

void ReadOnly(benchmark::State& state, const std::string& text) {
  StartOnce();
  for (auto _ : state) {
    kov::ResetWorkspace();
    kov::StatementSink = IgnoreStatement;
    kov::EquationEditor().SetText(text);
    kov::Run.ErrorCode = 0;
    kov::Run.CheckOnly = true;
    kov::CompileAndSolve(false, false);
    kov::Run.CheckOnly = false;
    kov::StatementSink = nullptr;
    if (kov::Run.ErrorCode > 0) {
      state.SkipWithError("the text did not read");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ReadManyLines(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < state.range(0); ++i)
    text += "x" + std::to_string(i) + " = " + std::to_string(i) + " {c}\r\n";
  ReadOnly(state, text);
}

void BM_ReadManyStatementsOnOneLine(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < state.range(0); ++i)
    text += "x" + std::to_string(i) + "=" + std::to_string(i) + "; ";
  ReadOnly(state, text);
}

void Check(benchmark::State& state, const std::string& text) {
  StartOnce();
  for (auto _ : state) {
    kov::TBatchResult r = kov::SolveEquationsText(text, true);
    if (r.ExitCode != 0) {
      state.SkipWithError(("check failed: " + r.ErrorOutput).c_str());
      break;
    }
    benchmark::DoNotOptimize(r.Output.size());
  }
}

void BM_CheckArrayRecurrence(benchmark::State& state) {
  std::string text = "T[0] = 1\n";
  for (int i = 1; i <= state.range(0); ++i)
    text += "T[" + std::to_string(i) + "] = T[" + std::to_string(i - 1) + "] * 2 + 1\n";
  Check(state, text);
}

void BM_CheckDuplicateLoop(benchmark::State& state) {
  Check(state, "DUPLICATE i=1," + std::to_string(state.range(0)) + "\nx[i] = i\nEND\n");
}

void BM_CheckWrittenOut(benchmark::State& state) {
  std::string text;
  for (int i = 1; i <= state.range(0); ++i)
    text += "x[" + std::to_string(i) + "] = " + std::to_string(i) + "\n";
  Check(state, text);
}

// The tridiagonal chain written out; the end values are constants.
std::string ChainText(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    const std::string x = "x[" + std::to_string(i) + "]";
    const std::string before = i > 1 ? "x[" + std::to_string(i - 1) + "]" : "0";
    const std::string after = i < n ? "x[" + std::to_string(i + 1) + "]" : "0";
    text += x + "^3 + 2*" + x + " - 0.5*" + before + " - 0.5*" + after + " = 1\n";
  }
  return text;
}

void BM_CheckChain(benchmark::State& state) { Check(state, ChainText(static_cast<int>(state.range(0)))); }

// The loop's own compile without substitution enters its three subscripted
// names into the table: N - 3 variables, so that N = 12,000 fits.
void BM_CheckChainDuplicate(benchmark::State& state) {
  const std::string n = std::to_string(state.range(0) - 5);
  const std::string end = std::to_string(state.range(0) - 4);
  Check(state, "x[0] = 0\nx[" + end + "] = 0\nDUPLICATE i=1," + n +
                   "\nx[i]^3 + 2*x[i] - 0.5*x[i-1] - 0.5*x[i+1] = 1\nEND\n");
}

void BM_CheckIndependent(benchmark::State& state) {
  std::string text;
  for (int i = 1; i <= state.range(0); ++i) {
    const std::string x = "x_" + std::to_string(i);
    text += x + " + 0.1*" + x + "^2 = " + std::to_string(i) + "\n";
  }
  Check(state, text);
}

void BM_CheckDense(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string text;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      text += (j > 1 ? " + " : "") + std::string(i == j ? "1.0" : "0.01") + "*x[" + std::to_string(j) + "]";
    text += " = " + std::to_string(i) + "\n";
  }
  Check(state, text);
}

}  // namespace

BENCHMARK(BM_CheckChain)->Arg(1000)->Arg(10000)->Arg(12000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckChainDuplicate)->Arg(1000)->Arg(10000)->Arg(12000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckIndependent)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDense)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadManyLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadManyStatementsOnOneLine)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckArrayRecurrence)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDuplicateLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckWrittenOut)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
