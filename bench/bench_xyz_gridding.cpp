// Cost of the radial-basis gridding of scattered X-Y-Z points onto the
// 51 x 51 grid of a contour plot (N = 50), for 100, 1,000 and 3,000 points:
// the dense n x n system (filled, factorised by LU, solved) and the
// evaluation of the interpolant at every node. The system grows as n^2 in
// memory and n^3 in time; the evaluation as n. The second benchmark times
// the system alone, so that the two parts can be told apart.
#include <benchmark/benchmark.h>

#include <cmath>

#include "plot/XYZGridding.h"

namespace {

kov::TScatteredPoints Points(int Count) {
  kov::TScatteredPoints p;
  uint32_t s = 2024;
  auto next = [&]() {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) / 16777216.0;
  };
  for (int k = 0; k < Count; ++k) {
    const double x = next(), y = next();
    p.X.push_back(x);
    p.Y.push_back(y);
    p.Z.push_back(std::sin(6 * x) * std::cos(4 * y) + x * y);
  }
  return p;
}

void RadialBasisGridding(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const kov::TScatteredPoints source = Points(n);
  kov::TGridColumns z, c;
  kov::AllocateGridColumns(z, 50);
  for (auto _ : state) {
    kov::TScatteredPoints p = source;  // the gridding normalises the points in place
    kov::TGridJob job;
    job.Points = &p;
    job.Resolution = 50;
    job.Shape = 0.02;
    job.ZGrid = &z;
    job.ColorGrid = &c;
    const kov::TGridOutcome out = kov::GridByRadialBasis(job);
    if (!out.Ok()) state.SkipWithError("gridding failed");
    benchmark::DoNotOptimize(z[25][25]);
  }
  state.SetComplexityN(n);
}
BENCHMARK(RadialBasisGridding)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Complexity();

void RadialBasisSystemOnly(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const kov::TScatteredPoints p = Points(n);
  std::vector<double> x(p.X.begin(), p.X.end()), y(p.Y.begin(), p.Y.end());
  std::vector<std::vector<double>> rhs{std::vector<double>(p.Z.begin(), p.Z.end())};
  for (auto _ : state) {
    kov::TRbfSystem system;
    const kov::TGridOutcome out = kov::SolveRadialBasis(x, y, rhs, 0.02, system);
    if (!out.Ok()) state.SkipWithError("solve failed");
    benchmark::DoNotOptimize(system.Weights[0][0]);
  }
  state.SetComplexityN(n);
}
BENCHMARK(RadialBasisSystemOnly)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNCubed);

}  // namespace
