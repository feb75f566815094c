// Compile-only timings of long texts, each of which must grow linearly with
// its length (run the sizes side by side and compare the figures):
//   many lines:            "xi = i {c}" on N lines, statements read only
//   one line:              N statements separated by ";" on one line, read only
//   array recurrence:      T[i] = T[i-1] * 2 + 1, translated (units looked up
//                          among the earlier elements)
//   DUPLICATE loop:        x[i] = i for i = 1..N as a loop, against the same
//                          N statements written out (the loop must cost no
//                          more than its copies)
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

}  // namespace

BENCHMARK(BM_ReadManyLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadManyStatementsOnOneLine)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckArrayRecurrence)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDuplicateLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckWrittenOut)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
