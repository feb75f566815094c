#include "plot/ui/Plot3DView.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QWheelEvent>

#include <cmath>

#include "core/DrawingCodes.h"
#include "core/Numbers.h"
#include "core/ui/Drawing.h"

namespace kov {

namespace {

QColor FromRGB(uint32_t rgb) { return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb)); }
int RoundInt(double v) { return static_cast<int>(std::nearbyint(v)); }

const TPlotCurveRec* SurfaceCurve(const TPlotSettingsRec& s) {
  if (s.Curves.empty() || s.Curves.front().CurveKind != CurveKind3D) return nullptr;
  return &s.Curves.front();
}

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
  Render3DScene(painter, viewport, BuildScene(grid, view), camera, drawScale);
}

void Render3DScene(QPainter& painter, const QRect& viewport, const std::vector<TScenePrimitive>& scene,
                   const TCamera3D& camera, double drawScale) {
  painter.save();
  painter.setClipRect(viewport, Qt::IntersectClip);
  painter.fillRect(viewport, View3DBackground());
  painter.translate(viewport.topLeft());
  std::vector<TProjectedPrimitive> drawn = ProjectScene(scene, camera, viewport.width(), viewport.height());
  QFont letterFont = SelectTextFont(0, 14, drawScale, 0, 0, 0, 1).Font;
  QFontMetrics letterMetrics(letterFont, painter.device());
  const int lineWidth = std::max(1, RoundInt(drawScale));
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
  if (view.Legend) Draw3DLegend(painter, grid, view, drawScale);
  return image;
}

void Draw3DLegend(QPainter& painter, const TSurfaceGrid& grid, const TView3DState& view, double d) {
  TLegend3D lay = Legend3DLayout(grid, view, d);
  painter.save();
  painter.fillRect(QRect(QPoint(0, 100), QPoint(lay.BoxWidth, 300)), Qt::white);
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
  for (const TLegend3DLabel& l : lay.Labels)
    painter.drawText(QPoint(l.X, l.Y + metrics.ascent()),
                     QString::fromStdString(FormatNumber(l.Value, MakeFormat(fkAutomatic, 3))));
  painter.restore();
}

void StoreSurfaceView(TPlotCurveRec& curve, const TCamera3D& camera, const TSurfaceGrid& grid,
                      bool legendShown) {
  if (curve.XValues.size() < 21 || curve.YValues.size() < 21) return;
  std::vector<Extended>& x = curve.XValues;
  std::vector<Extended>& y = curve.YValues;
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

// ---- The viewer

TPlot3DViewer::TPlot3DViewer(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
  // A click on the surface gives the view the arrow keys.
  setFocusPolicy(Qt::ClickFocus);
}

bool TPlot3DViewer::LoadPlot(const TPlotSettingsRec& settings) {
  const TPlotCurveRec* curve = SurfaceCurve(settings);
  hasSurface_ = curve && ReadSurfaceGrid(curve->XValues, curve->YValues, grid_);
  if (!hasSurface_) grid_ = TSurfaceGrid();
  names_ = TSurfaceNames();
  if (curve) {
    names_ = {curve->AxisName[1], curve->AxisName[2], curve->ZName, curve->ZCaption,
              curve->LogScale[1] == 1, curve->LogScale[2] == 1};
  }
  view_ = ReadView3D(std::span(settings.View3DOptions).subspan(1), std::span(settings.View3DValues).subspan(1),
                     grid_.LegendShown);
  camera_ = CameraOfView(grid_, view_);
  Invalidate();
  return hasSurface_;
}

void TPlot3DViewer::StorePlot(TPlotSettingsRec& settings) const {
  WriteView3D(view_, std::span(settings.View3DOptions).subspan(1), std::span(settings.View3DValues).subspan(1));
  if (hasSurface_ && !settings.Curves.empty() && settings.Curves.front().CurveKind == CurveKind3D)
    StoreSurfaceView(settings.Curves.front(), camera_, grid_, view_.Legend != 0);
}

void TPlot3DViewer::SetView(const TView3DState& view) {
  view_ = view;
  camera_.FocalLength = view.FocalLength;
  camera_.Perspective = view.Perspective != 0;
  Invalidate();
}

void TPlot3DViewer::Invalidate() {
  scene_.reset();
  update();
}

const std::vector<TScenePrimitive>& TPlot3DViewer::Scene() const {
  if (!scene_) scene_ = std::make_shared<std::vector<TScenePrimitive>>(BuildScene(grid_, view_));
  return *scene_;
}

void TPlot3DViewer::SetSurfaceScale(const TVec3& scale) {
  grid_.Scale = scale;
  Invalidate();
}

void TPlot3DViewer::SetSamplingRange(double xMin, double xMax, double yMin, double yMax) {
  grid_.XSampleMin = xMin;
  grid_.XSampleMax = xMax;
  grid_.YSampleMin = yMin;
  grid_.YSampleMax = yMax;
  Invalidate();
}

void TPlot3DViewer::SetCameraPosition(const TVec3& position) {
  camera_.Position = position;
  update();
}

QImage TPlot3DViewer::Picture() const {
  QImage image(size(), QImage::Format_RGB32);
  image.fill(View3DBackground());
  QPainter painter(&image);
  Render3DScene(painter, rect(), Scene(), camera_, 1);
  if (view_.Legend && hasSurface_) Draw3DLegend(painter, grid_, view_, 1);
  return image;
}

void TPlot3DViewer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Render3DScene(painter, rect(), Scene(), camera_, 1);
  if (Hooks.Overlay) Hooks.Overlay(painter);
  if (view_.Legend && hasSurface_) Draw3DLegend(painter, grid_, view_, 1);
}

void TPlot3DViewer::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const bool quick = lastPress_.isValid() &&
                     lastPress_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
  if (event->button() == Qt::RightButton || quick) {
    lastPress_.invalidate();
    if (Hooks.DoubleClick) Hooks.DoubleClick(at);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  lastPress_.start();
  if (Hooks.ItemPress && Hooks.ItemPress(event)) {
    draggingItem_ = true;
    return;
  }
  mouse_ = at;
  rotating_ = true;
  firstMove_ = true;
}

void TPlot3DViewer::mouseMoveEvent(QMouseEvent* event) {
  Qt::MouseButtons buttons = event->buttons();
  if (draggingItem_) {
    if (Hooks.ItemMove) Hooks.ItemMove(event);
    return;
  }
  if (!rotating_ || !(buttons & Qt::LeftButton)) return;
  if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return;
  QPoint p = event->position().toPoint();
  // Positions far outside the viewer come from a lost grab, not from a drag.
  QSize screen = this->screen() ? this->screen()->size() : QSize(4096, 4096);
  if (std::abs(p.x()) > screen.width() || std::abs(p.y()) > screen.height()) return;
  if (!firstMove_) {
    MoveAroundTarget(camera_, mouse_.y() - p.y(), mouse_.x() - p.x());
    emit ViewChanged();
    update();
  }
  firstMove_ = false;
  mouse_ = p;
}

void TPlot3DViewer::mouseReleaseEvent(QMouseEvent* event) {
  if (draggingItem_) {
    draggingItem_ = false;
    if (Hooks.ItemRelease) Hooks.ItemRelease(event);
    update();  // the text items are drawn again
  }
  rotating_ = false;
  firstMove_ = false;
  unsetCursor();
}

void TPlot3DViewer::StepFocalLength(bool longer) {
  const double focal = longer ? view_.FocalLength * 105.0 / 100 : view_.FocalLength * 100.0 / 105;
  view_.FocalLength = std::clamp(RoundInt(focal), FocalLengthMin, FocalLengthMax);
  camera_.FocalLength = view_.FocalLength;
  emit ViewChanged();
  update();
}

void TPlot3DViewer::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    StepFocalLength(event->key() == Qt::Key_Up);
    return;
  }
  if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) return;
  QWidget::keyPressEvent(event);
}

void TPlot3DViewer::wheelEvent(QWheelEvent* event) {
  // A notch away from the user brings the surface nearer: the focal length
  // grows by a tenth, within the focal length's range.
  int notches = event->angleDelta().y() / 120;
  if (notches == 0) return;
  double focal = view_.FocalLength * std::pow(1.1, notches);
  view_.FocalLength = std::clamp(RoundInt(focal), FocalLengthMin, FocalLengthMax);
  camera_.FocalLength = view_.FocalLength;
  emit ViewChanged();
  update();
}

}  // namespace kov
