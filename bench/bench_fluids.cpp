// Cost of one state of an equation-of-state fluid: water (Steam_IAPWS,
// IAPWS-95) from (T, P) and from (P, h), through the property slot as an
// equation's call reaches it (argument checks, unit conversion, flash). The
// last-state cache is defeated, so every iteration solves.
#include <benchmark/benchmark.h>

#include "app/BatchSolve.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/Fluid.h"
#include "properties/FluidFactory.h"

namespace {

kov::TOwned<kov::TFluid> Water() {
  static bool started = false;
  if (!started) {
    kov::StartBatchEngine(kov::FindDataFolder(""));
    started = true;
  }
  kov::Settings.UnitSystem.TempScale = 1;  // K, kPa, kJ, mass
  kov::Settings.PropertyUnitConversion = 1;
  return kov::CreateFluidObject(56);
}

void Solve(benchmark::State& state, int32_t kind2, kov::Extended v1, kov::Extended v2, int32_t kind1) {
  auto f = Water();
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

// Superheated steam at 600 K, 1 MPa and compressed liquid at 350 K, 10 MPa.
void BM_WaterTPVapour(benchmark::State& state) { Solve(state, 2, 600, 1000, 1); }
void BM_WaterTPLiquid(benchmark::State& state) { Solve(state, 2, 350, 10000, 1); }
// (P, h): superheated steam at 1 MPa, h = 3100 kJ/kg (about 600 K).
void BM_WaterPHVapour(benchmark::State& state) { Solve(state, 3, 1000, 3100, 2); }

}  // namespace

BENCHMARK(BM_WaterTPVapour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaterTPLiquid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaterPHVapour)->Unit(benchmark::kMicrosecond);
