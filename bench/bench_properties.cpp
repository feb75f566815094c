// The cost of single ideal-gas property calls, as the evaluator makes them
// (the slot with its argument conversion): Enthalpy(Air, T) is a closed form;
// Temperature(CO2, h) a bracketed secant search on the enthalpy. And the
// inverse water call against the implicit solve of the same states.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "core/FluidTable.h"
#include "core/RunState.h"
#include "core/PropertyUnits.h"
#include "core/Settings.h"
#include "properties/FluidFactory.h"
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

// Five hundred water states over the liquid, the wet region, the vapour and
// the supercritical region (P from 10 kPa to 50 MPa, h from 100 to
// 3800 kJ/kg), solved two ways as whole equations texts: the inverse call
// T = Temperature(Steam_IAPWS, h=..., P=...), and the implicit solve of
// Enthalpy(Steam_IAPWS, T=T, P=...) = h for T (for a wet state, of
// Enthalpy(Steam_IAPWS, P=..., x=x) = h for x, as no temperature of the
// isobar gives a wet enthalpy), from guesses 5 % above the answer.
namespace steam500 {

constexpr int NP = 25, NH = 20;

kov::Extended Pressure(int i) { return 10 * std::pow(5000.0L, i / kov::Extended(NP - 1)); }
kov::Extended Enthalpy(int j) { return 100 + 3700 * j / kov::Extended(NH - 1); }

std::string Num(kov::Extended x) {
  char b[40];
  std::snprintf(b, sizeof b, "%.6Lg", x);
  return b;
}

std::string Text(const char* call) {
  std::string t = "$UnitSystem SI Mass K kPa kJ\n";
  for (int i = 0, k = 1; i < NP; ++i)
    for (int j = 0; j < NH; ++j, ++k)
      t += std::string(call) + std::to_string(k) + " = " + "Temperature(Steam_IAPWS, h=" + Num(Enthalpy(j)) +
           ", P=" + Num(Pressure(i)) + ")\n";
  return t;
}

std::map<std::string, kov::Extended> Values(const std::string& output) {
  std::map<std::string, kov::Extended> m;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) m[line.substr(0, eq)] = std::strtold(line.c_str() + eq + 1, nullptr);
  }
  return m;
}

struct TTexts {
  std::string Inverse, Implicit, VarInfo;
};

const TTexts& Texts() {
  static const TTexts texts = [] {
    kov::StartBatchEngine(kov::FindDataFolder(""));
    TTexts t;
    t.Inverse = Text("T_");
    std::string quality = Text("x_");
    for (size_t at = 0; (at = quality.find("Temperature(", at)) != std::string::npos;)
      quality.replace(at, 11, "Quality");
    const auto T = Values(kov::SolveEquationsText(t.Inverse, false).Output);
    const auto x = Values(kov::SolveEquationsText(quality, false).Output);
    t.Implicit = "$UnitSystem SI Mass K kPa kJ\n";
    t.VarInfo = "//implicit.kov\r\n";
    for (int i = 0, k = 1; i < NP; ++i)
      for (int j = 0; j < NH; ++j, ++k) {
        const std::string n = std::to_string(k);
        const kov::Extended q = x.at("x_" + n);
        if (q > 0 && q < 1) {
          t.Implicit += "Enthalpy(Steam_IAPWS, P=" + Num(Pressure(i)) + ", x=x_" + n + ") = " + Num(Enthalpy(j)) + "\n";
          t.VarInfo += "X_" + n + "\t0.5\t0\t1\tA3\t1\t\r\n";
        } else {
          t.Implicit += "Enthalpy(Steam_IAPWS, T=T_" + n + ", P=" + Num(Pressure(i)) + ") = " + Num(Enthalpy(j)) + "\n";
          t.VarInfo += "T_" + n + "\t" + Num(1.05L * T.at("T_" + n)) + "\t273.16\t2000\tA3\t1\tK\r\n";
        }
      }
    t.VarInfo += "\r\n";
    // KOV_BENCH_TEXTS=FOLDER writes the texts there, to time them as whole
    // kovsolve processes (kovsolve --varinfo steam500_implicit.var ...).
    if (const char* folder = std::getenv("KOV_BENCH_TEXTS")) {
      const std::pair<const char*, const std::string*> files[3] = {
          {"steam500_inverse.txt", &t.Inverse}, {"steam500_implicit.txt", &t.Implicit},
          {"steam500_implicit.var", &t.VarInfo}};
      for (const auto& [name, bytes] : files) std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << *bytes;
    }
    return t;
  }();
  return texts;
}

void BM_Steam500Inverse(benchmark::State& state) {
  const TTexts& t = Texts();
  for (auto _ : state) {
    const kov::TBatchResult r = kov::SolveEquationsText(t.Inverse, false);
    if (r.ExitCode != 0) state.SkipWithError(r.ErrorOutput.c_str());
  }
}
BENCHMARK(BM_Steam500Inverse)->Unit(benchmark::kMillisecond);

void BM_Steam500Implicit(benchmark::State& state) {
  const TTexts& t = Texts();
  for (auto _ : state) {
    kov::LoadEquationsText(t.Implicit);
    std::string problem;
    if (!kov::ApplyVarInfoBytes("implicit.var", t.VarInfo, problem)) state.SkipWithError(problem.c_str());
    const kov::TBatchResult r = kov::SolveLoadedWorkspace(false);
    if (r.ExitCode != 0) state.SkipWithError(r.ErrorOutput.c_str());
  }
}
BENCHMARK(BM_Steam500Implicit)->Unit(benchmark::kMillisecond);

// The property calls alone, through the slots as the evaluator makes them,
// one fluid object for all (a text has one per call): the 500 inverse calls
// T(h, P), and the 500 forward calls h(T, P) at their answers, of which an
// implicit solve of a state makes several.
void Steam500Calls(benchmark::State& state, bool inverse) {
  Texts();
  kov::Settings.UnitSystem.System = 0;
  kov::Settings.UnitSystem.TempScale = 1;
  kov::Settings.UnitSystem.PressureUnit = 0;
  kov::Settings.UnitSystem.EnergyUnit = 1;
  kov::Settings.UnitSystem.Basis = 0;
  kov::Settings.PropertyUnitConversion = 1;
  auto water = kov::CreateFluidObject(kov::FindFluidIndex("Steam_IAPWS"));
  water->ArgCount = 2;
  water->ArgKind[1] = inverse ? kov::qcEnthalpy : kov::qcTemperature;
  water->ArgKind[2] = kov::qcPressure;
  const auto T = Values(kov::SolveEquationsText(Texts().Inverse, false).Output);
  std::vector<std::array<kov::Extended, 2>> states;
  for (int i = 0, k = 1; i < NP; ++i)
    for (int j = 0; j < NH; ++j, ++k)
      states.push_back({inverse ? Enthalpy(j) : T.at("T_" + std::to_string(k)), Pressure(i)});
  for (auto _ : state)
    for (const auto& s : states) {
      kov::Extended args[3] = {s[0], s[1], 0};
      kov::Run.ErrorCode = 0;
      benchmark::DoNotOptimize(kov::CallFluidSlot(*water, inverse ? kov::slotTemperature : kov::slotEnthalpy, args));
    }
}
void BM_Steam500InverseCalls(benchmark::State& state) { Steam500Calls(state, true); }
void BM_Steam500ForwardCalls(benchmark::State& state) { Steam500Calls(state, false); }
BENCHMARK(BM_Steam500InverseCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Steam500ForwardCalls)->Unit(benchmark::kMillisecond);

}  // namespace steam500
