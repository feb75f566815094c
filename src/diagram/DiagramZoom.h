// The geometry of drawing a diagram level at another scale: rescaling its
// items for good (zoom, "Resize window", the fit-to-window start of a
// distributable program), placing it on a printed page, and the size of its
// picture as a JPEG image. Pure arithmetic on the model; the window does the
// drawing with a painter mapped the way these routines say.
#pragma once

#include <cstdint>

#include "diagram/DiagramModel.h"

namespace kov {

// A rectangle in diagram coordinates (pixels of the screen at scale 1).
struct TDiagramExtent {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

// What the items of Level cover by their stored places (the measuring pass of
// printing): the background picture at its size, the text items (an item
// not measured yet by its top left only), the drawing objects, buttons,
// check boxes and radio groups. Empty (all 0) when the level has nothing.
TDiagramExtent DiagramLevelExtent(const TDiagramModel& M, int16_t level);

// ---- Zoom

// The factor of a zoom: Scale itself when positive; a negative Scale fits
// Extent into a client area of ClientWidth x ClientHeight (15 pixels kept
// free); 0 when there is nothing to fit (no width or no height).
double ZoomFactor(double scale, const TDiagramExtent& extent, int clientWidth, int clientHeight);

// Rescales the items of Level by Factor so that the top left of Extent (what
// the window drew last) lands at the window's origin: text items (font size
// at least 6, measured again), drawing objects with their group members (an
// arrow's size kept within 1..10), hot areas and the navigation buttons of
// the level's child window, buttons (never left of or above 0), check boxes
// and radio groups (font size at least 6), and the background picture of the
// level's window. BackgroundOnly (Ctrl held) scales the background alone.
// Undo copies are the caller's (MakeBackup first). Marks the diagram changed.
void ZoomDiagramLevel(TDiagramModel& M, int16_t level, double factor, const TDiagramExtent& extent,
                      bool backgroundOnly);

// ---- Printing

// Where a diagram level lands on the page of a print job.
struct TDiagramPagePlacement {
  double Scale = 1;   // drawing scale: printer pixels per inch / 96, reduced to fit
  double Fit = 1;     // the reduction (1 when the diagram fits)
  int Across = 0;     // page x of the extent's left (centred across the page)
  int Down = 0;       // page y of the extent's top (the print line's top)
};

struct TDiagramPage {
  int PixelsPerInch = 96;        // across and down (the job keeps one value)
  int PageWidth = 0, PageHeight = 0;
  int LeftMargin = 0, RightMargin = 0;
  int LineHeight = 1;
  int LinesPerPage = 0;
};

// The placement of Extent whose top is on print line Line.
TDiagramPagePlacement PlaceDiagramOnPage(const TDiagramExtent& extent, const TDiagramPage& page, int line);
// The lines the printed diagram takes after its first line: round(bottom of
// Extent x Scale) div line height + 3.
int DiagramPrintLines(const TDiagramExtent& extent, double scale, int lineHeight);
// After the diagram: true when the job moves on by Lines lines, false when a
// new page starts instead (the diagram needs more than the page's lines
// minus 8); LastItem keeps the page (nothing follows the diagram).
bool DiagramFitsPageLines(int lines, int linesPerPage);

// ---- JPEG export

// The bitmap of a JPEG export: three times the extent (round(3 x 1.1) = 3).
constexpr double JpegDrawScale = 3.0;
int JpegImageSide(int extentSide, double drawScale);

}  // namespace kov
