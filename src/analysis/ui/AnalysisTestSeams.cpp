/*
 * Keeps one seams object, built on first use, and enters it in the state registry during static
 * initialisation.
 */
#include "analysis/ui/AnalysisTestSeams.h"

#include "core/StateRegistry.h"

namespace kov {

TAnalysisTestSeams& AnalysisTestSeams() {
  static TAnalysisTestSeams seams;
  return seams;
}

static TStateRegistration analysisTestSeamsEntry{
    StateValue("AnalysisTestSeams", "analysis/ui/AnalysisTestSeams.h", TStateKind::TestSeams, slAnalysisUi,
               AnalysisTestSeams())};

}  // namespace kov
