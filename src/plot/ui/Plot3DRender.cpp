/*
 * Paints a surface plot through QPainter and moves its view between the plot record and the
 * structures used for drawing. LoadSurfaceView gathers grid, view, names and camera from the first
 * curve and the plot's options, and StoreSurfaceView writes the changeable part back into the
 * curve. For painting, a scene is built from grid and view, projected through the camera and drawn
 * primitive by primitive. The legend is a separate step that has to follow the scene, because the
 * scene fills its whole viewport with the background.
 */
#include "plot/ui/Plot3DRender.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

#include "core/DrawingCodes.h"
#include "core/Numbers.h"
#include "core/Rounding.h"
#include "core/ui/Drawing.h"

namespace kov {

namespace {

QColor FromRGB(uint32_t rgb) { return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb)); }
}  // namespace

QColor View3DBackground() { return QColor(Qt::white); }

TCamera3D CameraOfView(const TSurfaceGrid& grid, const TView3DState& view) {
  TCamera3D camera;
  camera.Position = grid.Camera;
  camera.FocalLength = view.FocalLength;
  camera.Perspective = view.Perspective != 0;
  return camera;
}

void Render3DScene(QPainter& painter, const QRect& viewport, const TSurfaceGrid& grid,
                   const TView3DState& view, const TCamera3D& camera, double drawScale) {
  // Builds the scene anew on each call; a caller that repaints often can keep the scene and use
  // the other overload.
  Render3DScene(painter, viewport, BuildScene(grid, view), camera, drawScale);
}

void Render3DScene(QPainter& painter, const QRect& viewport, const std::vector<TScenePrimitive>& scene,
                   const TCamera3D& camera, double drawScale) {
  painter.save();
  // Intersecting keeps a clip the caller has already set.
  painter.setClipRect(viewport, Qt::IntersectClip);
  painter.fillRect(viewport, View3DBackground());
  // The viewport is given in the caller's coordinates, but the projection knows just its width and
  // height. The origin moves to its corner after the clip and the fill, which still need the
  // caller's coordinates.
  painter.translate(viewport.topLeft());
  std::vector<TProjectedPrimitive> drawn = ProjectScene(scene, camera, viewport.width(), viewport.height());
  QFont letterFont = SelectTextFont(0, 14, drawScale, 0, 0, 0, 1).Font;
  QFontMetrics letterMetrics(letterFont, painter.device());
  // A scale of 0.3 rounds to 0 and is raised to 1, so that lines keep a real width.
  const int lineWidth = std::max(1, RoundHalfEvenToInt<double>(drawScale));
  // There is no depth test: what comes later in the list covers what came before, so the projected
  // order must be kept.
  for (const TProjectedPrimitive& p : drawn) {
    QColor color = FromRGB(p.Source->Color);
    switch (p.Source->Kind) {
      case TScenePrimitive::Face: {
        QPolygonF poly;
        for (const auto& v : p.Points) poly << QPointF(v[0], v[1]);
        // The outline in the face's colour closes the seams between faces.
        painter.setPen(QPen(color, 1));
        painter.setBrush(color);
        painter.drawPolygon(poly);
        break;
      }
      case TScenePrimitive::Line:
        painter.setPen(QPen(color, lineWidth));
        painter.drawLine(QPointF(p.Points[0][0], p.Points[0][1]), QPointF(p.Points[1][0], p.Points[1][1]));
        break;
      case TScenePrimitive::Letter: {
        painter.setFont(letterFont);
        painter.setPen(color);
        QString text(QChar(p.Source->Text));
        // Centres the letter on its point; drawText expects the left end of the baseline. With an
        // advance of 10, ascent 12 and descent 3, the text starts 5 to the left and 4.5 below, so
        // it reaches 7.5 above and below the point.
        QPointF at(p.Points[0][0] - letterMetrics.horizontalAdvance(text) / 2.0,
                   p.Points[0][1] + (letterMetrics.ascent() - letterMetrics.descent()) / 2.0);
        painter.drawText(at, text);
        break;
      }
    }
  }
  painter.restore();
}

QImage Render3DImage(const QSize& size, const TSurfaceGrid& grid, const TView3DState& view,
                     const TCamera3D& camera, double drawScale) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(View3DBackground());
  QPainter painter(&image);
  Render3DScene(painter, QRect(QPoint(0, 0), size), grid, view, camera, drawScale);
  if (view.Legend) Draw3DLegend(painter, grid, view, drawScale, size.height());
  return image;
}

void Draw3DLegend(QPainter& painter, const TSurfaceGrid& grid, const TView3DState& view, double d,
                  int areaHeight) {
  TLegend3D lay = Legend3DLayout(grid, view, d, areaHeight);
  painter.save();
  // A QRect made from two points includes both corners, so the box covers BoxWidth + 1 columns.
  painter.fillRect(QRect(QPoint(0, lay.BoxTop), QPoint(lay.BoxWidth, lay.BoxBottom)), Qt::white);
  for (const TLegend3DBand& b : lay.Bands) {
    QColor color = FromRGB(b.Color);
    QPolygon bar;
    bar << QPoint(0, b.Top) << QPoint(b.Width, b.Top) << QPoint(b.Width, b.Top + b.Height)
        << QPoint(0, b.Top + b.Height);
    painter.setPen(QPen(color, 1));
    painter.setBrush(color);
    painter.drawPolygon(bar);
  }
  TTextFont font = SelectTextFont(0, 11, d, 0, 0, 0, 0);
  ApplyTextFont(painter, font);
  QFontMetrics metrics(font.Font, painter.device());
  // A label's Y is the top of its text, while drawText counts from the baseline, hence the added
  // ascent.
  for (const TLegend3DLabel& l : lay.Labels)
    painter.drawText(QPoint(l.X, l.Y + metrics.ascent()),
                     QString::fromStdString(FormatNumber(l.Value, MakeFormat(fkAutomatic, 3))));
  painter.restore();
}

void StoreSurfaceView(TPlotCurveRec& curve, const TCamera3D& camera, const TSurfaceGrid& grid,
                      bool legendShown) {
  // Both arrays are checked before the first write, so a curve too short is left wholly untouched.
  if (curve.XValues.size() < 21 || curve.YValues.size() < 21) return;
  std::vector<Extended>& x = curve.XValues;
  std::vector<Extended>& y = curve.YValues;
  // The two arrays share the slots: x takes the legend flag, camera position and x range, y the
  // surface scale and y range. Focal length and perspective are not stored here.
  x[4] = legendShown ? 1 : 0;
  x[5] = camera.Position.X;
  x[6] = camera.Position.Y;
  x[7] = camera.Position.Z;
  y[5] = grid.Scale.X;
  y[6] = grid.Scale.Y;
  y[7] = grid.Scale.Z;
  x[8] = grid.XSampleMin;
  x[9] = grid.XSampleMax;
  y[8] = grid.YSampleMin;
  y[9] = grid.YSampleMax;
}

namespace {

// Just the first curve counts. The result points into the settings and is valid only as long as
// their curve list is unchanged.
const TPlotCurveRec* SurfaceCurve(const TPlotSettingsRec& s) {
  if (s.Curves.empty() || s.Curves.front().CurveKind != CurveKind3D) return nullptr;
  return &s.Curves.front();
}

}  // namespace

TSurfaceView LoadSurfaceView(const TPlotSettingsRec& settings) {
  TSurfaceView s;
  const TPlotCurveRec* curve = SurfaceCurve(settings);
  s.HasSurface = curve && ReadSurfaceGrid(curve->XValues, curve->YValues, s.Grid);
  // Drops whatever a failed read may have left in the grid.
  if (!s.HasSurface) s.Grid = TSurfaceGrid();
  // The names depend on the curve alone, so they are filled even if its grid could not be read.
  if (curve) {
    s.Names = {curve->AxisName[1], curve->AxisName[2], curve->ZName, curve->ZCaption,
               curve->LogScale[1] == 1, curve->LogScale[2] == 1};
  }
  // Element 0 of both option arrays is skipped. The grid must be read before this, as it supplies
  // the legend flag.
  s.View = ReadView3D(std::span(settings.View3DOptions).subspan(1), std::span(settings.View3DValues).subspan(1),
                      s.Grid.LegendShown);
  s.Camera = CameraOfView(s.Grid, s.View);
  return s;
}

}  // namespace kov
