/*
 * Keeps the one shared TTestSeams object, built on first use, and registers it at startup.
 */
#include "core/ui/TestSeams.h"

#include "core/StateRegistry.h"

namespace kov {

TTestSeams& TestSeams() {
  static TTestSeams seams;
  return seams;
}

static TStateRegistration testSeamsEntry{
    StateValue("TestSeams", "core/ui/TestSeams.h", TStateKind::TestSeams, slCoreUi, TestSeams())};

}  // namespace kov
