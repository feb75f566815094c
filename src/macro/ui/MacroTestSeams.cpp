/*
 * Holds the one shared set of seams and registers it during static initialisation.
 */
#include "macro/ui/MacroTestSeams.h"

#include "core/StateRegistry.h"

namespace kov {

TMacroTestSeams& MacroTestSeams() {
  // Built on first call, so it exists whenever a static initialiser asks.
  static TMacroTestSeams seams;
  return seams;
}

static TStateRegistration macroTestSeamsEntry{
    StateValue("MacroTestSeams", "macro/ui/MacroTestSeams.h", TStateKind::TestSeams, slMacroUi,
               MacroTestSeams())};

}  // namespace kov
