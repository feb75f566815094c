// The control panel under the 3-D view: axes, legend, resolution, colour,
// perspective, colour scale, the surface's scale and focal length, grid
// lines on the surface, the three grid planes with their positions and
// values, the camera buttons "Front", "Side" and "Top", and the group
// "Tools" with the plot window's editing commands. Every view control acts
// on the viewer at once; the tools are wired by the window's editing.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;

namespace kov {

class TPlot3DViewer;
class TScaleMinMax;

// The help topic of the 3-D view (the help button of "Tools").
constexpr int Help3DView = 385;

// The caption of a limits dialog: Prefix + the variable's name + " (X-axis)"
// or " (Y-axis)", at most 56 characters.
std::string LimitsCaption(const std::string& prefix, const std::string& name, int axis);
// The values the limits dialog shows for a sampling scale SMin..SMax (-1..1
// is the whole axis) of an axis from Lo to Hi, and the scale of the values
// typed.
void ShownLimits(double sMin, double sMax, double lo, double hi, double& shownMin, double& shownMax);
void ScaleOfLimits(double newMin, double newMax, double lo, double hi, double& sMin, double& sMax);

class TPlot3DPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TPlot3DPanel(TPlot3DViewer* viewer, QWidget* parent = nullptr);

  // Sets every control from the viewer's view (after a plot was loaded into
  // it); the controls' handlers run as for a user's change, but the
  // document stays unchanged.
  void LoadFromViewer();
  // The focal length track bar follows the viewer's (zoomed by the wheel or
  // the arrow keys), without acting itself.
  void FollowFocalLength();

  QCheckBox* ShowAxesCB = nullptr;  // three states: letters, no letters, hidden
  QCheckBox* ShowLegendCB = nullptr;
  QSlider* ResolutionTB = nullptr;
  QCheckBox* ColorCB = nullptr;     // three states: rainbow, blue to red, grey
  QCheckBox* PerspectiveCB = nullptr;
  QSlider* ColorBar1 = nullptr;
  QSlider* XScaleTB = nullptr;
  QSlider* YScaleTB = nullptr;
  QSlider* ZscaleTB = nullptr;
  QSlider* FocalLengthTB = nullptr;
  QCheckBox* XGridLinesCB = nullptr;
  QCheckBox* YGridLinesCB = nullptr;
  QSlider* XGridPosition = nullptr;
  QSlider* YGridPosition = nullptr;
  QSlider* ZGridPosition = nullptr;
  QCheckBox* XGridCB = nullptr;
  QCheckBox* YGridCB = nullptr;
  QCheckBox* ZGridCB = nullptr;
  QLineEdit* XValue = nullptr;
  QLineEdit* YValue = nullptr;
  QLineEdit* ZValue = nullptr;
  QPushButton* FrontBtn = nullptr;
  QPushButton* SideBtn = nullptr;
  QPushButton* TopBtn = nullptr;
  // The group "Tools": the floating tool bar's add text, line, rectangle,
  // ellipse and align (the three drawing tools stay down while the object
  // waits for the mouse), and the help of the 3-D view.
  QToolButton* TextBtn = nullptr;
  QToolButton* LineBtn = nullptr;
  QToolButton* BoxBtn = nullptr;
  QToolButton* CircleBtn = nullptr;
  QToolButton* AlignBtn = nullptr;
  QToolButton* HelpBtn = nullptr;

  // Right-click on a scale track bar (axis 0 x, 1 y): the part of the
  // surface shown along that axis.
  void ScaleLimits(int axis);
  // Right-click on the x or y grid position track bar: the stretch of the
  // axis the grid plane moves in.
  void GridLimits(int axis);

 signals:
  // A control changed what the plot keeps (the document is changed).
  void Changed();

 private:
  void ChangeView(bool changesDocument);
  void GridPositionMoved(int axis);
  void GridValueLeft(int axis);
  void GridShown(int axis);

  TPlot3DViewer* viewer_;
  bool loading_ = false;
};

}  // namespace kov
