/*
 * Keeps one function pointer that the setter replaces and the getter returns; it starts null, so
 * callers must test it.
 */
#include "plot/PlotPictureWriter.h"
#include "core/StateRegistry.h"

namespace kov {

namespace {
TPlotPictureWriter InstalledWriter = nullptr;
TStatePartRegistration pictureWriterPart{StateHookSet("PropPlotMeasureText", "", slPlot, 0, InstalledWriter)};
}

void SetPlotPictureWriter(TPlotPictureWriter Writer) { InstalledWriter = Writer; }
TPlotPictureWriter GetPlotPictureWriter() { return InstalledWriter; }

}  // namespace kov
