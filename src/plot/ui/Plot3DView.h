// The viewer of a surface plot: the widget that shows the 3-D view (see
// Plot3DRender.h), turns the camera around the surface with the mouse and
// zooms with the wheel.
#pragma once

#include <QImage>
#include <QPoint>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "plot/Plot3D.h"
#include "plot/PlotRecords.h"
#include "plot/ui/Plot3DRender.h"

class QPainter;

namespace kov {

// What the plot window does in the viewer: drawing its text items, objects
// and legend over the scene, and taking mouse presses over its items.
struct TViewerHooks {
  std::function<void(QPainter&)> Overlay;
  // A press over a text item or object: true takes the press (and the
  // moves and release that follow) away from the rotation.
  std::function<bool(QMouseEvent*)> ItemPress;
  std::function<void(QMouseEvent*)> ItemMove;
  std::function<void(QMouseEvent*)> ItemRelease;
  // A right-button press, or a press within the double-click time of the
  // previous one.
  std::function<void(QPoint)> DoubleClick;
};

class TPlot3DViewer : public QWidget {
  Q_OBJECT
 public:
  explicit TPlot3DViewer(QWidget* parent = nullptr);

  TViewerHooks Hooks;

  // Shows the plot's first curve with the plot's stored view; false (and an
  // empty view) when that curve holds no surface.
  bool LoadPlot(const TPlotSettingsRec& settings);
  // Keeps the view in the settings' View3DOptions and View3DValues and the
  // camera in the first curve.
  void StorePlot(TPlotSettingsRec& settings) const;

  const TView3DState& View() const { return view_; }
  void SetView(const TView3DState& view);
  const TCamera3D& Camera() const { return camera_; }
  void SetCameraPosition(const TVec3& position);
  const TSurfaceGrid& Grid() const { return grid_; }
  bool HasSurface() const { return hasSurface_; }
  // The names and logarithmic axes of the surface's variables.
  const TSurfaceNames& Names() const { return names_; }
  // The height field's scale along x, y and z.
  void SetSurfaceScale(const TVec3& scale);
  // The height field's sampling range along x and y (-1..1 is the whole
  // surface; the scale limits set it).
  void SetSamplingRange(double xMin, double xMax, double yMin, double yMax);

  // The arrow keys' zoom: the focal length times 105/100 (Longer) or
  // 100/105, rounded, within its range.
  void StepFocalLength(bool longer);

  // The picture of the view at its size (what the window shows).
  QImage Picture() const;

 signals:
  // The view changed by the mouse (the document is changed).
  void ViewChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TSurfaceGrid grid_;
  TView3DState view_;
  TCamera3D camera_;
  TSurfaceNames names_;
  bool hasSurface_ = false;
  QPoint mouse_;
  bool rotating_ = false;
  bool firstMove_ = false;
  bool draggingItem_ = false;
  QElapsedTimer lastPress_;
  // The scene of the current view and grid; the camera alone does not
  // change it, so turning the view only projects it again.
  mutable std::shared_ptr<std::vector<TScenePrimitive>> scene_;
  const std::vector<TScenePrimitive>& Scene() const;
  void Invalidate();
};

}  // namespace kov
