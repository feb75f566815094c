/*
 * Makes the one shared set of test seams on first use and enters it in the state registry.
 */
#include "diagram/ui/DiagramTestSeams.h"

#include "core/StateRegistry.h"

namespace kov {

TDiagramTestSeams& DiagramTestSeams() {
  static TDiagramTestSeams seams;
  return seams;
}

static TStateRegistration diagramTestSeamsEntry{
    StateValue("DiagramTestSeams", "diagram/ui/DiagramTestSeams.h", TStateKind::TestSeams, slDiagramUi,
               DiagramTestSeams())};

}  // namespace kov
