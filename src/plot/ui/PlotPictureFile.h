// Plot pictures written without the plot window: a macro's SAVEPLOT, in the
// program and in a batch run. The plot is read from its record and painted
// by the window's own paint routine onto an image, an SVG or a PDF page.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

// Writes plot N as the picture file Path (kind by extension): 0, or the
// catalogue number of the failure with its parameter. A batch run without a
// window system gets an offscreen one for the painting.
int32_t WritePlotPictureFile(int PlotNumber, const std::string& Path, std::string& Param);
// The same with the JPEG quality (1 to 100) of a JPEG file.
int32_t WritePlotPictureFile(int PlotNumber, const std::string& Path, std::string& Param, int Quality);
// Puts plot N on the clipboard as a picture, as the plot window copies it;
// false when there is no such plot or nothing can be painted.
bool CopyPlotPicture(int PlotNumber);
// Prints plot N into the running print job as the plot window prints it
// (a macro's PRINT in a run without windows).
void PrintPlotRecord(int PlotNumber);
// Makes WritePlotPictureFile the plot picture writer of the macros, and
// gives new property plots the measure of the plot's own fonts.
void InstallPlotPictureServices();

}  // namespace kov
