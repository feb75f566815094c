#include "analysis/AnalysisRandom.h"
#include "core/StateRegistry.h"

namespace kov {

std::mt19937_64& AnalysisRandom() {
  static std::mt19937_64 generator(DefaultAnalysisSeed);
  return generator;
}

// A reset starts the sequence again from the default seed.
static TStateRegistration analysisRandomEntry{
    StateStartValues("AnalysisRandom", "analysis/AnalysisRandom.h", TStateKind::Singleton, slAnalysis, 2,
                     AnalysisRandom())};

void SeedAnalysisRandom(uint64_t seed) { AnalysisRandom().seed(seed); }

double AnalysisUniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(AnalysisRandom()); }

}  // namespace kov
