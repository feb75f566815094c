// Painting of the X-Y-Z curves of a plot: the colour bands of a grid curve
// with their legend bar and gradient arrows, and the line segments of an
// isometric-line curve. The same routines paint the window, an image, a PDF
// page or an SVG file: everything goes through the QPainter given, and every
// size is multiplied by the drawing scale.
#pragma once

#include <QColor>
#include <QPolygon>

#include "plot/PlotBands.h"
#include "plot/PlotRecords.h"

class QPainter;

namespace kov {

struct TXYZDrawContext {
  Extended DrawScale = 1;
  // Data to window pixels: the axes' ScaleToPixel. When empty, a linear map
  // of the curve's scales onto the plot rectangle (decades on a
  // logarithmic axis) is used.
  TDataToPixel ToPixel;
  TSmallRect PlotRect;        // the frame: left, top, right, bottom
  bool Greys = false;         // black-and-white output
  bool ShowBandLegend = true; // the plot's ColorBandLegend
  bool ClipToPlot = true;     // bands and arrows stay inside the frame
  // The legend labels' font: the left Y axis's number font.
  int16_t LabelFont = 0, LabelSize = 10, LabelStyle = 0, LabelColor = 0;
};

// The context of a plot's settings at a drawing scale.
TXYZDrawContext XYZDrawContext(const TPlotSettingsRec& settings, Extended drawScale, bool greys);

// A curve of kind 5: colour bands, gradient arrows and the band legend as
// the curve's values ask for them. Nothing for a curve without a grid.
// LegendExtent, when given and a legend was drawn, receives the lower right
// point the legend reaches (the picture's extent grows to it).
void DrawXYZPlot(QPainter& painter, const TXYZDrawContext& context, const TPlotCurveRec& curve,
                 TIntPoint* legendExtent = nullptr);
// A curve of kind 4: points taken in pairs as separate segments, drawn with
// the painter's current pen (the curve's line style); an odd last point is
// left out.
void DrawSegmentPairs(QPainter& painter, const TXYZDrawContext& context, const TPlotCurveRec& curve);

// The X-Y-Z curves of the plane: kind 4 (segments, with the painter's
// current pen) and kind 5 (bands). False for any other kind: ordinary
// curves, the surface (which the 3-D view shows) and a curve being gridded.
bool DrawXYZCurve(QPainter& painter, const TXYZDrawContext& context, const TPlotCurveRec& curve,
                  TIntPoint* legendExtent = nullptr);

// Parts of DrawXYZPlot, for a grid already read.
QColor BandQColor(const TBandGrid& grid, int band, bool greys);
void FillBandPolygon(QPainter& painter, const QPolygon& points, const QColor& color, double penWidth = 1);
void FillColorBands(QPainter& painter, const TXYZDrawContext& context, const TBandGrid& grid);
void DrawGradientArrows(QPainter& painter, const TXYZDrawContext& context, const TBandGrid& grid);
// Returns the lower right point the legend reaches (for the picture's
// extent).
TIntPoint DrawBandLegend(QPainter& painter, const TXYZDrawContext& context, const TBandGrid& grid);
// The lower right point the band legends of a plot reach when its frame is
// Frame at DrawScale (a picture's extent takes them in); X -1 when the plot
// shows no band legend.
TIntPoint BandLegendReach(const TPlotSettingsRec& settings, const TSmallRect& frame, Extended drawScale);

}  // namespace kov
