// The 3-D view of a surface plot without its viewer: a small renderer that
// paints the height field, its grid lines, the three grid planes and the
// lettered axes far to near into any paint device (an image, a PDF page, the
// viewer), so that it runs offscreen, in batch and in tests without a
// graphics card or a widget, and the colour legend drawn over it.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <vector>

#include "plot/Plot3D.h"
#include "plot/PlotRecords.h"

class QPainter;

namespace kov {

// Background of the view.
QColor View3DBackground();

// Paints the scene into Viewport of the painter's device (background
// included).
void Render3DScene(QPainter& painter, const QRect& viewport, const TSurfaceGrid& grid,
                   const TView3DState& view, const TCamera3D& camera, double drawScale);
// The same with a scene already built for that grid and view.
void Render3DScene(QPainter& painter, const QRect& viewport, const std::vector<TScenePrimitive>& scene,
                   const TCamera3D& camera, double drawScale);
QImage Render3DImage(const QSize& size, const TSurfaceGrid& grid, const TView3DState& view,
                     const TCamera3D& camera, double drawScale = 1);
// The colour legend at the left edge: a white box, eleven bands and the
// values of the surface's z.
void Draw3DLegend(QPainter& painter, const TSurfaceGrid& grid, const TView3DState& view, double drawScale,
                  int areaHeight = 0);

// The camera of a view: position from the surface curve, focal length and
// kind from the controls.
TCamera3D CameraOfView(const TSurfaceGrid& grid, const TView3DState& view);

// Writes the camera, the surface's scale and sampling range and the legend
// flag back into the surface curve (only when both value arrays hold the
// grid).
void StoreSurfaceView(TPlotCurveRec& curve, const TCamera3D& camera, const TSurfaceGrid& grid,
                      bool legendShown);

// The surface a plot shows: its first curve's height field, the plot's
// stored view and the camera of that view.
struct TSurfaceView {
  TSurfaceGrid Grid;
  TView3DState View;
  TCamera3D Camera;
  TSurfaceNames Names;
  bool HasSurface = false;  // false: the first curve holds no surface (an empty grid)
};
TSurfaceView LoadSurfaceView(const TPlotSettingsRec& settings);

}  // namespace kov
