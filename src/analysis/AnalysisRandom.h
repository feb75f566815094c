#pragma once
// One generator for every random choice the analyses make (bracketing, the
// simplex's start, the genetic method). It is seeded from the run's setting,
// so a run with the same seed repeats exactly; the log records the seed.
#include <cstdint>
#include <random>

namespace kov {

constexpr uint64_t DefaultAnalysisSeed = 5489u;

std::mt19937_64& AnalysisRandom();
void SeedAnalysisRandom(uint64_t seed);
// A uniform number in [0, 1).
double AnalysisUniform();

}  // namespace kov
