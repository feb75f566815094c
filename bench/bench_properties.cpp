// The cost of single ideal-gas property calls, as the evaluator makes them
// (the slot with its argument conversion): Enthalpy(Air, T) is a closed form;
// Temperature(CO2, h) a bracketed secant search on the enthalpy.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/BatchSolve.h"
#include "core/FluidTable.h"
#include "core/PropertyUnits.h"
#include "core/Settings.h"
#include "properties/IdealGas.h"

namespace {

std::unique_ptr<kov::TAirIdealGas> Prepare(const char* name, int32_t kind) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::Settings.UnitSystem.TempScale = 1;  // K, kPa, kJ, mass
  auto gas = kov::MakeIdealGasFluid(kov::FindFluidIndex(name));
  gas->ArgCount = 1;
  gas->ArgKind[1] = kind;
  return gas;
}

void BM_EnthalpyAirT(benchmark::State& state) {
  auto air = Prepare("Air", kov::qcTemperature);
  kov::Extended T = 300;
  for (auto _ : state) {
    kov::Extended args[3] = {T, 0, 0};
    kov::Settings.PropertyUnitConversion = 1;
    benchmark::DoNotOptimize(air->Enthalpy(args));
    T = T < 1500 ? T + 1 : 300;
  }
}
BENCHMARK(BM_EnthalpyAirT);

void BM_TemperatureCO2h(benchmark::State& state) {
  auto co2 = Prepare("CO2", kov::qcEnthalpy);
  kov::Extended h = -8900;  // kJ/kg: about 300 K
  for (auto _ : state) {
    kov::Extended args[3] = {h, 0, 0};
    kov::Settings.PropertyUnitConversion = 1;
    benchmark::DoNotOptimize(co2->Temperature(args));
    h = h < -7500 ? h + 1 : -8900;
  }
}
BENCHMARK(BM_TemperatureCO2h);

}  // namespace
