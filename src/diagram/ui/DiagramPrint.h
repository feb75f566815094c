// Printing and pictures of a diagram window's level: what the print service,
// the clipboard and the animation's frame files share.
#pragma once

#include <QRect>
#include <string>

class QImage;
class QPaintDevice;

namespace kov {

class TDiagramForm;

// What the window's level covers: the union of everything a drawing pass
// draws (measured by a pass into a scratch picture).
QRect MeasureDiagramLevel(TDiagramForm& form);

// Draws the level into Device at Scale, Extent's top left at the device's
// origin (pictures: the clipboard, JPEG export, animation frames). The
// painter is mapped to diagram coordinates: what the drawing routines draw
// is scaled with it (fonts sized in pixels follow the mapping).
void PaintDiagramPicture(TDiagramForm& form, QPaintDevice& device, const QRect& extent, double scale);
// The level as an image at Scale on white; a null image when it cannot be
// made (too large for the memory).
QImage DiagramImage(TDiagramForm& form, const QRect& extent, double scale);
// The level as an SVG document (the vector picture in place of a metafile),
// Margin pixels wider and higher than Extent.
std::string DiagramSvg(TDiagramForm& form, const QRect& extent, int margin);

// Prints the level of the diagram window of Level (0 the main window, n the
// child window of hot area n) into the running job: the print dialog's and
// the PRINT macro command's member 0 and n.
void PrintDiagramLevel(int level, bool lastItem);

}  // namespace kov
