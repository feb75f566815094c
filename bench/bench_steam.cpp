// Cost of one water state from the 1984 surface, through the substance's
// slots as an equation calls them (SI, K, kPa, kJ): h from (T, P), a direct
// evaluation with one saturation-pressure search, and T from (P, h), a
// search on T along an isobar. Each iteration asks for another state, so
// that the remembered last state never answers.
#include <benchmark/benchmark.h>

#include "core/Globals.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "properties/Fluid.h"
#include "properties/SteamNBS.h"

namespace {

void SetUnits() {
  kov::Settings.UnitSystem.System = 0;
  kov::Settings.UnitSystem.TempScale = 1;
  kov::Settings.UnitSystem.PressureUnit = 0;
  kov::Settings.UnitSystem.EnergyUnit = 1;
  kov::Settings.UnitSystem.Basis = 0;
  kov::Settings.PropertyUnitConversion = 1;
}

// Range(0): 0 compressed liquid (300..340 K at 5 MPa), 1 superheated steam
// (500..540 K at 1 MPa).
void SteamEnthalpyTP(benchmark::State& state) {
  SetUnits();
  kov::TSteamNBS water;
  water.ArgCount = 2;
  water.ArgKind[1] = kov::qcTemperature;
  water.ArgKind[2] = kov::qcPressure;
  const bool vapour = state.range(0) == 1;
  const kov::Extended T0 = vapour ? 500 : 300, P = vapour ? 1000 : 5000;
  int i = 0;
  for (auto _ : state) {
    kov::Extended args[3] = {T0 + (i++ % 4000) * 0.01L, P, 0};
    kov::Run.ErrorCode = 0;
    benchmark::DoNotOptimize(water.Enthalpy(args));
  }
  state.SetLabel(vapour ? "superheated" : "compressed liquid");
}
BENCHMARK(SteamEnthalpyTP)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Range(0): 0 compressed liquid, 1 superheated steam, 2 wet steam.
void SteamTemperaturePH(benchmark::State& state) {
  SetUnits();
  kov::TSteamNBS water;
  water.ArgCount = 2;
  water.ArgKind[1] = kov::qcPressure;
  water.ArgKind[2] = kov::qcEnthalpy;
  const int which = static_cast<int>(state.range(0));
  const kov::Extended h0 = which == 0 ? 200 : (which == 1 ? 3000 : 1500);
  const kov::Extended P = which == 0 ? 5000 : 1000;
  int i = 0;
  for (auto _ : state) {
    kov::Extended args[3] = {P, h0 + (i++ % 4000) * 0.01L, 0};
    kov::Run.ErrorCode = 0;
    benchmark::DoNotOptimize(water.Temperature(args));
  }
  state.SetLabel(which == 0 ? "compressed liquid" : (which == 1 ? "superheated" : "wet steam"));
}
BENCHMARK(SteamTemperaturePH)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
