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


// T from (h, s) or (u, s), slow cases of the inversion sweep: Range(0)
// 0 a wet state near the dew line at 13.95 MPa, 1 a wet state at 100 C,
// x = 0.5, 2 superheated steam at 1 MPa and 500 K, 3 a fluid 0.02 K above
// the critical temperature at 22.06 MPa, 4 (u, s) of a vapour at 4 C and
// 1.2E-4 kPa, 5 a wet state 0.02 K below the critical temperature, 6 (u, s)
// of a fluid at 582 C and 660 MPa. The energy alternates by 1E-7 kJ/kg so
// that the last state never answers.
void SteamTemperatureHS(benchmark::State& state) {
  SetUnits();
  kov::TSteamNBS water;
  water.ArgCount = 2;
  const struct {
    int32_t Kind;
    kov::Extended Y, S;
    const char* Label;
  } cases[] = {
      {kov::qcEnthalpy, 2626.950073760492L, 5.355457306056862L, "wet, 13.95 MPa"},
      {kov::qcEnthalpy, 1546.9L, 4.3520L, "wet, 100 C"},
      {kov::qcEnthalpy, 2891.0L, 6.8166L, "superheated"},
      {kov::qcEnthalpy, 2142.46637251197433849L, 4.49664489153759742773L, "near critical"},
      {kov::qcIntEnergy, 2380.4052541628512516L, 13.1381695479854026468L, "(u, s), dilute vapour"},
      {kov::qcEnthalpy, 2110.33063358053359049L, 4.44700237793791272514L, "wet, 0.02 K below Tc"},
      {kov::qcIntEnergy, 2079.7757391833808478L, 4.30549355550122342167L, "(u, s), 660 MPa"},
  };
  const auto& c = cases[state.range(0)];
  water.ArgKind[1] = c.Kind;
  water.ArgKind[2] = kov::qcEntropy;
  int i = 0;
  for (auto _ : state) {
    kov::Extended args[3] = {c.Y + (i++ % 2) * 1E-7L, c.S, 0};
    kov::Run.ErrorCode = 0;
    benchmark::DoNotOptimize(water.Temperature(args));
  }
  state.SetLabel(c.Label);
}
BENCHMARK(SteamTemperatureHS)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

}  // namespace
