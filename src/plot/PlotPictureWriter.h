// The writer of plot pictures (PNG, JPEG, BMP, TIFF, SVG, PDF files) for the
// code that has no painter of its own: the macro command that saves a plot.
// The windows install it; without it a plot cannot be saved as a picture.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

// Writes plot N (1-based) into Path, the kind chosen by its extension.
// Returns 0, or the catalogue number of the failure with its parameter in
// Param (the file name, or the writer's own words).
using TPlotPictureWriter = int32_t (*)(int PlotNumber, const std::string& Path, std::string& Param);
void SetPlotPictureWriter(TPlotPictureWriter Writer);
TPlotPictureWriter GetPlotPictureWriter();

}  // namespace kov
