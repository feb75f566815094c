#include "plot/PlotPictureWriter.h"

namespace kov {

namespace {
TPlotPictureWriter InstalledWriter = nullptr;
}

void SetPlotPictureWriter(TPlotPictureWriter Writer) { InstalledWriter = Writer; }
TPlotPictureWriter GetPlotPictureWriter() { return InstalledWriter; }

}  // namespace kov
