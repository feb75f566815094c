/*
 * One function-local static holds the seams, built on first use, and the state registry is given
 * that same object.
 */
#include "views/ui/ViewsTestSeams.h"

#include "core/StateRegistry.h"

namespace kov {

TViewsTestSeams& ViewsTestSeams() {
  static TViewsTestSeams seams;
  return seams;
}

static TStateRegistration viewsTestSeamsEntry{
    StateValue("ViewsTestSeams", "views/ui/ViewsTestSeams.h", TStateKind::TestSeams, slViewsUi,
               ViewsTestSeams())};

}  // namespace kov
