/*
 * A widget that shows a surface and lets the mouse, wheel and arrow keys turn and zoom it. It
 * holds grid, view, camera and names, plus a scene built from grid and view on demand. Changes to
 * the grid or the whole view go through Invalidate, which drops the scene; camera moves and
 * zooming just repaint, as they take effect in the projection. The camera repeats the view's focal
 * length and perspective, so both copies must be changed together. Hooks let an owner draw over
 * the surface and take mouse presses before a rotation starts.
 */
#include "plot/ui/Plot3DView.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Rounding.h"

namespace kov {

// ---- The viewer

TPlot3DViewer::TPlot3DViewer(QWidget* parent) : QWidget(parent) {
  // Qt then does not erase the widget first, so paintEvent has to cover the whole area;
  // Render3DScene does so with its background fill.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
  // A click on the surface gives the view the arrow keys.
  setFocusPolicy(Qt::ClickFocus);
}

bool TPlot3DViewer::LoadPlot(const TPlotSettingsRec& settings) {
  // The old state is replaced even when the plot holds no surface, so nothing of the previous plot
  // stays visible.
  TSurfaceView s = LoadSurfaceView(settings);
  grid_ = std::move(s.Grid);
  view_ = s.View;
  camera_ = s.Camera;
  names_ = std::move(s.Names);
  hasSurface_ = s.HasSurface;
  Invalidate();
  return hasSurface_;
}

void TPlot3DViewer::StorePlot(TPlotSettingsRec& settings) const {
  WriteView3D(view_, std::span(settings.View3DOptions).subspan(1), std::span(settings.View3DValues).subspan(1));
  // The settings are checked again because they need not be the ones that were loaded. The view
  // options above are written in either case.
  if (hasSurface_ && !settings.Curves.empty() && settings.Curves.front().CurveKind == CurveKind3D)
    StoreSurfaceView(settings.Curves.front(), camera_, grid_, view_.Legend != 0);
}

void TPlot3DViewer::SetView(const TView3DState& view) {
  view_ = view;
  // The camera position is left alone, so a change in the controls does not undo the user's
  // rotation.
  camera_.FocalLength = view.FocalLength;
  camera_.Perspective = view.Perspective != 0;
  Invalidate();
}

void TPlot3DViewer::Invalidate() {
  scene_.reset();
  update();
}

const std::vector<TScenePrimitive>& TPlot3DViewer::Scene() const {
  // Built on first use after Invalidate, so several changes in a row cost one build. The returned
  // reference must not be kept across an Invalidate.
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
  // Paints as paintEvent does, but without the overlay hook.
  Render3DScene(painter, rect(), Scene(), camera_, 1);
  if (view_.Legend && hasSurface_) Draw3DLegend(painter, grid_, view_, 1, height());
  return image;
}

void TPlot3DViewer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Render3DScene(painter, rect(), Scene(), camera_, 1);
  // The overlay goes between scene and legend, so the legend covers it where they meet.
  if (Hooks.Overlay) Hooks.Overlay(painter);
  if (view_.Legend && hasSurface_) Draw3DLegend(painter, grid_, view_, 1, height());
}

void TPlot3DViewer::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // A second press within the system's double-click interval counts as a double click, and a right
  // press does so at once.
  const bool quick = lastPress_.isValid() &&
                     lastPress_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
  if (event->button() == Qt::RightButton || quick) {
    // Forgetting the press makes a third quick one start afresh instead of reporting another
    // double click.
    lastPress_.invalidate();
    if (Hooks.DoubleClick) Hooks.DoubleClick(at);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  lastPress_.start();
  // The hook is asked first; a press it takes drags an item and does not start a rotation.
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
  // The first move after a press only records the position; turning starts with the second.
  if (!firstMove_) {
    // The differences are old minus new, vertical first: a move from (100, 100) to (110, 95)
    // passes 5 and -10.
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
  // One step multiplies or divides by 1.05: 100 goes to 105 and back to 100.
  const double focal = longer ? view_.FocalLength * 105.0 / 100 : view_.FocalLength * 100.0 / 105;
  view_.FocalLength = std::clamp(RoundHalfEvenToInt<double>(focal), FocalLengthMin, FocalLengthMax);
  camera_.FocalLength = view_.FocalLength;
  emit ViewChanged();
  update();
}

void TPlot3DViewer::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    StepFocalLength(event->key() == Qt::Key_Up);
    return;
  }
  // Swallowed here, so that a parent widget does not act on them.
  if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) return;
  QWidget::keyPressEvent(event);
}

void TPlot3DViewer::wheelEvent(QWheelEvent* event) {
  // A notch away from the user brings the surface nearer: the focal length
  // grows by a tenth, within the focal length's range.
  int notches = event->angleDelta().y() / 120;
  // The division drops fractions: a delta of 240 is two notches, while 119 is none and is not
  // saved up for the next event.
  if (notches == 0) return;
  // From 100, two notches forward give 121 and one notch back gives 90.9, rounded to 91.
  double focal = view_.FocalLength * std::pow(1.1, notches);
  view_.FocalLength = std::clamp(RoundHalfEvenToInt<double>(focal), FocalLengthMin, FocalLengthMax);
  camera_.FocalLength = view_.FocalLength;
  emit ViewChanged();
  update();
}

}  // namespace kov
