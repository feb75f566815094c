#include "plot/ui/PlotCanvas.h"

#include <QPainter>

#include <algorithm>

#include "plot/PlotWindowRules.h"
#include "plot/ui/Plot3DRender.h"
#include "plot/ui/PlotObjects.h"
#include "plot/ui/PlotPainting.h"
#include "plot/ui/PlotPens.h"
#include "plot/ui/PlotText.h"
#include "plot/ui/PlotXYZDraw.h"

namespace kov {

namespace {

// The canvas of the drawing layers for one painting.
TPlotCanvas CanvasOf(QPainter& painter, const TPlotPaintOptions& o, TIntRect* extent) {
  TPlotCanvas c;
  c.Painter = &painter;
  c.DrawScale = o.DrawScale;
  c.Printing = o.Printing;
  c.ExportingPicture = o.CopyingPicture;
  c.ExportingBitmap = o.Bitmap;
  c.CopyingPicture = o.CopyingPicture;
  c.PrintInColor = o.InColor;
  c.CopyInColor = o.InColor;
  // Black and white on the screen only happens for a picture drawn there.
  if (!o.InColor && !o.Printing) c.ExportingPicture = true;
  c.DrawnExtent = extent;
  return c;
}

void Grow(TIntRect& r, int x, int y) {
  r.Left = std::min(r.Left, x);
  r.Top = std::min(r.Top, y);
  r.Right = std::max(r.Right, x);
  r.Bottom = std::max(r.Bottom, y);
}

// The surface of a 3-D plot, rendered into the plot rectangle.
void Paint3DSurface(QPainter& painter, TPlotWorkingCopy& plot, const TPlotPaintOptions& o) {
  const TSmallRect& r = plot.Settings.PlotRect;
  const QRect target(r.Left, r.Top, std::max(1, r.Right - r.Left), std::max(1, r.Bottom - r.Top));
  // Painted from the plot's record, not through a viewer widget: a picture
  // or a printed page may be painted where no widget can be made.
  const TSurfaceView surface = LoadSurfaceView(plot.Settings);
  Render3DScene(painter, target, surface.Grid, surface.View, surface.Camera, static_cast<double>(o.DrawScale));
  if (surface.View.Legend && surface.HasSurface) {
    painter.save();
    painter.translate(target.topLeft());
    Draw3DLegend(painter, surface.Grid, surface.View, static_cast<double>(o.DrawScale), target.height());
    painter.restore();
  }
}

}  // namespace

TIntRect PaintPlot(QPainter& painter, TPlotWorkingCopy& plot, const TPlotPaintOptions& o) {
  TPlotSettingsRec& s = plot.Settings;
  TIntRect extent = SmallRectToRect(s.PlotRect);
  // A plot without curves draws nothing, not even its texts and objects;
  // nor does a plot whose first curve is still being made.
  if (s.Curves.empty() || s.Curves.front().CurveKind == CurveKindPreparing) return extent;
  painter.save();
  std::vector<TPlotGridStroke> grid;
  const QRect plotRect(s.PlotRect.Left, s.PlotRect.Top, s.PlotRect.Right - s.PlotRect.Left,
                       s.PlotRect.Bottom - s.PlotRect.Top);
  if (s.Curves.front().CurveKind == CurveKind3D) {
    Paint3DSurface(painter, plot, o);
  } else {
    painter.fillRect(plotRect, Qt::white);
    for (TPlotCurveRec& c : s.Curves) ApplyScaleOverrides(s, c);
    TPlotPaint paint;
    paint.Canvas = CanvasOf(painter, o, nullptr);
    paint.SmoothSamples = o.SmoothSamples;
    // Printing, like a picture copy, clips segments by hand.
    paint.Canvas.CopyingPicture = o.CopyingPicture || o.Printing;
    paint.Settings = &s;
    TIntRect legend = extent;
    bool hadLegend = false;
    paint.DrawXYZCurve = [&](TPlotPaint& p, TPlotCurveRec& curve) {
      const TXYZDrawContext context = XYZDrawContext(*p.Settings, p.Canvas.DrawScale, p.Canvas.BlackAndWhite());
      TIntPoint reach{-1, -1};
      // The band legend lies beside the frame: the curve's clip to the
      // frame is lifted (the bands clip themselves).
      p.Canvas.Painter->save();
      p.Canvas.Painter->setClipping(false);
      DrawXYZCurve(*p.Canvas.Painter, context, curve, &reach);
      p.Canvas.Painter->restore();
      if (reach.X >= 0) {
        Grow(legend, reach.X, reach.Y);
        hadLegend = true;
      }
    };
    DrawPlotCurves(paint);
    grid = std::move(paint.GridStrokes);
    if (hadLegend) Grow(extent, legend.Right, legend.Bottom);
  }
  Grow(extent, s.PlotRect.Left - 25, s.PlotRect.Top - 25);
  Grow(extent, s.PlotRect.Right + 25, s.PlotRect.Bottom + 25);
  // Objects, then text: text is always on top.
  const TPlotCanvas canvas = CanvasOf(painter, o, o.Printing || o.Bitmap ? nullptr : &extent);
  DrawPlotObjects(canvas, plot.Objects, plotRect, o.TimeSequenceRunning);
  for (const TDrawObjectRec& ob : plot.Objects) {
    // Only what is drawn: no unknown kind, nothing hidden in this frame.
    if (ob.Kind > ObjectPicture || (o.TimeSequenceRunning && ob.FrameHidden)) continue;
    Grow(extent, std::min(ob.ObjRect.Left, ob.ObjRect.Right), std::min(ob.ObjRect.Top, ob.ObjRect.Bottom));
    Grow(extent, std::max(ob.ObjRect.Left, ob.ObjRect.Right), std::max(ob.ObjRect.Top, ob.ObjRect.Bottom));
  }
  TPlotTextPlace place;
  place.TabStripHeight = o.TabStripHeight;
  place.TimeSequenceRunning = o.TimeSequenceRunning;
  // A property chart's grid lines show through its value labels' grounds.
  if (s.PropertyPlotFluid > 0) place.GridThroughGrounds = &grid;
  DrawPlotTexts(canvas, plot.TextItems, s.Curves, place);
  painter.restore();
  return extent;
}

}  // namespace kov
