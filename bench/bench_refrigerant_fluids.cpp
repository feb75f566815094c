// Cost of one state of R134a (the Tillner-Roth and Baehr equation) from
// (T, P) and from (P, h), through the property slot as an equation's call
// reaches it (argument checks, unit conversion, flash). The last-state cache
// is defeated, so every iteration solves.
#include <benchmark/benchmark.h>

#include "app/BatchSolve.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/Fluid.h"
#include "properties/FluidFactory.h"

namespace {

void SolveR134a(benchmark::State& state, int32_t kind1, kov::Extended v1, int32_t kind2, kov::Extended v2) {
  static bool started = false;
  if (!started) {
    kov::StartBatchEngine(kov::FindDataFolder(""));
    started = true;
  }
  kov::Settings.UnitSystem.TempScale = 1;  // K, kPa, kJ, mass
  kov::Settings.PropertyUnitConversion = 1;
  auto f = kov::CreateFluidObject(47);
  f->ArgCount = 2;
  f->ArgKind[1] = kind1;
  f->ArgKind[2] = kind2;
  for (auto _ : state) {
    kov::Program.LastFluidState[10] = -1;
    kov::Run.ErrorCode = 0;
    kov::Extended a[3] = {v1, v2, 0};
    benchmark::DoNotOptimize(kov::CallFluidSlot(*f, kov::slotVolume, a));
  }
  if (kov::Run.ErrorCode > 0) state.SkipWithError("the state did not solve");
}

// Superheated vapour at 300 K, 200 kPa; compressed liquid at 250 K, 2 MPa;
// (P, h): vapour at 200 kPa, h = 420 kJ/kg (about 300 K, IIR zero).
void BM_R134aTPVapour(benchmark::State& state) { SolveR134a(state, 1, 300, 2, 200); }
void BM_R134aTPLiquid(benchmark::State& state) { SolveR134a(state, 1, 250, 2, 2000); }
void BM_R134aPHVapour(benchmark::State& state) { SolveR134a(state, 2, 200, 3, 420); }

}  // namespace

BENCHMARK(BM_R134aTPVapour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_R134aTPLiquid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_R134aPHVapour)->Unit(benchmark::kMicrosecond);
