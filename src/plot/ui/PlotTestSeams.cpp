/*
 * Keeps the one shared set of plot seams and registers it as state.
 */
#include "plot/ui/PlotTestSeams.h"

#include "core/StateRegistry.h"

namespace kov {

TPlotTestSeams& PlotTestSeams() {
  // Constructed on first call, so the registration below can use it during static initialisation.
  static TPlotTestSeams seams;
  return seams;
}

static TStateRegistration plotTestSeamsEntry{
    StateValue("PlotTestSeams", "plot/ui/PlotTestSeams.h", TStateKind::TestSeams, slPlotUi,
               PlotTestSeams())};

}  // namespace kov
