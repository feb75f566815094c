/*
 * Holds the one set of seams, built on first use, and enters it in the state registry.
 */
#include "app/ui/AppTestSeams.h"

#include "core/StateRegistry.h"

namespace kov {

TAppTestSeams& AppTestSeams() {
  static TAppTestSeams seams;
  return seams;
}

static TStateRegistration appTestSeamsEntry{
    StateValue("AppTestSeams", "app/ui/AppTestSeams.h", TStateKind::TestSeams, slAppUi,
               AppTestSeams())};

}  // namespace kov
