/*
 * Translates between Qt widgets and the state of a 3-D surface viewer. A user's change runs a
 * handler, which gathers the control states into one TView3DState in ChangeView, hands it to the
 * viewer and emits Changed. LoadFromViewer takes the opposite path and sets loading_, so that the
 * same handlers run without emitting Changed. The surface scale and the sampling range bypass
 * ChangeView, because they belong to the viewer's grid and not to its view state. A grid plane is
 * kept as a whole-number slider position, and its text field is derived from that position and the
 * axis range.
 */
#include "plot/ui/Plot3DPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ui/DialogForm.h"
#include "core/ui/TestSeams.h"
#include "plot/ui/Plot3DView.h"
#include "plot/ui/PlotTestSeams.h"
#include "plot/ui/SmallPlotDialogs.h"
#include "core/Rounding.h"

namespace kov {

// The cut applies to the finished text, so a long name costs the axis suffix first. With the
// prefix "Scale limits for " (17 characters) and a suffix of 9, a name of up to 30 characters
// leaves the suffix whole.
std::string LimitsCaption(const std::string& prefix, const std::string& name, int axis) {
  return (prefix + name + (axis == 0 ? " (X-axis)" : " (Y-axis)")).substr(0, 56);
}

// The lower limit is measured from lo and the upper one from hi, so -1 and 1 give back the ends of
// the axis. On an axis from 0 to 10, a scale of -0.5..0.5 is shown as 2.5 and 7.5.
void ShownLimits(double sMin, double sMax, double lo, double hi, double& shownMin, double& shownMax) {
  shownMin = (sMin + 1) / 2 * (hi - lo) + lo;
  shownMax = (sMax - 1) / 2 * (hi - lo) + hi;
}

// Inverse of ShownLimits: on an axis from 0 to 10, 2.5 and 7.5 give -0.5 and 0.5. It divides by hi
// - lo, so the caller must rule out an empty axis, as AskLimits does. Values beyond the axis give
// scales beyond -1..1, which are not clamped here.
void ScaleOfLimits(double newMin, double newMax, double lo, double hi, double& sMin, double& sMax) {
  sMin = (newMin - lo) * 2 / (hi - lo) - 1;
  sMax = (newMax - hi) * 2 / (hi - lo) + 1;
}

namespace {

// Check box states as the view keeps them: 0 unchecked, 1 checked, 2 grayed.
uint8_t StateOf(const QCheckBox* box) {
  switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
  }
}
// Inverse of StateOf; a stored value other than 1 or 2 shows as unchecked.
Qt::CheckState CheckOf(uint8_t state) {
  return state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

QSlider* Slider(int lo, int hi, int value, QWidget* parent) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  // The range must come first: a new QSlider ends at 99 and would clamp a larger starting value
  // such as 500.
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

}  // namespace

// Starting values are set before the signals are connected. ChangeView reads nearly all controls,
// so a handler that ran during construction would meet pointers that are still null. The handlers
// use the viewer without a null check.
TPlot3DPanel::TPlot3DPanel(TPlot3DViewer* viewer, QWidget* parent) : QWidget(parent), viewer_(viewer) {
  auto* layout = new QHBoxLayout(this);

  auto* view = new QGridLayout;
  ShowAxesCB = new QCheckBox("Axes", this);
  ShowAxesCB->setTristate(true);
  ShowAxesCB->setCheckState(Qt::Checked);
  ShowLegendCB = new QCheckBox("Legend", this);
  ShowLegendCB->setChecked(true);
  ColorCB = new QCheckBox("Color", this);
  ColorCB->setTristate(true);
  ColorCB->setCheckState(Qt::Checked);
  PerspectiveCB = new QCheckBox("Perspective", this);
  ResolutionTB = Slider(0, 100, 60, this);
  ColorBar1 = Slider(200, ColorBarMax, 500, this);
  view->addWidget(ShowAxesCB, 0, 0);
  view->addWidget(ShowLegendCB, 0, 1);
  view->addWidget(ColorCB, 1, 0);
  view->addWidget(PerspectiveCB, 1, 1);
  view->addWidget(new QLabel("Resolution", this), 2, 0);
  view->addWidget(ResolutionTB, 2, 1);
  view->addWidget(ColorBar1, 3, 0, 1, 2);
  layout->addLayout(view);

  auto* scaleBox = new QGroupBox("Scale", this);
  auto* scale = new QGridLayout(scaleBox);
  XScaleTB = Slider(-10, 10, 0, scaleBox);
  YScaleTB = Slider(-10, 10, 0, scaleBox);
  ZscaleTB = Slider(-10, 10, 0, scaleBox);
  FocalLengthTB = Slider(FocalLengthMin, FocalLengthMax, 100, scaleBox);
  XGridLinesCB = new QCheckBox("X", scaleBox);
  YGridLinesCB = new QCheckBox("Y", scaleBox);
  XGridLinesCB->setChecked(true);
  YGridLinesCB->setChecked(true);
  scale->addWidget(new QLabel("X", scaleBox), 0, 0);
  scale->addWidget(XScaleTB, 0, 1);
  scale->addWidget(new QLabel("Y", scaleBox), 1, 0);
  scale->addWidget(YScaleTB, 1, 1);
  scale->addWidget(new QLabel("Z", scaleBox), 2, 0);
  scale->addWidget(ZscaleTB, 2, 1);
  scale->addWidget(new QLabel("Zoom", scaleBox), 3, 0);
  scale->addWidget(FocalLengthTB, 3, 1);
  scale->addWidget(new QLabel("Grid lines", scaleBox), 4, 0);
  auto* lines = new QHBoxLayout;
  lines->addWidget(XGridLinesCB);
  lines->addWidget(YGridLinesCB);
  scale->addLayout(lines, 4, 1);
  layout->addWidget(scaleBox);

  auto* gridBox = new QGroupBox("Grid Position", this);
  auto* grid = new QGridLayout(gridBox);
  // Pointers to the member pointers let one loop create the three rows and still fill the named
  // members.
  QSlider** positions[3] = {&XGridPosition, &YGridPosition, &ZGridPosition};
  QCheckBox** shown[3] = {&XGridCB, &YGridCB, &ZGridCB};
  QLineEdit** values[3] = {&XValue, &YValue, &ZValue};
  const char* names[3] = {"X", "Y", "Z"};
  for (int a = 0; a < 3; ++a) {
    *shown[a] = new QCheckBox(names[a], gridBox);
    (*shown[a])->setChecked(true);
    *positions[a] = Slider(-GridPositionMax, GridPositionMax, 0, gridBox);
    *values[a] = new QLineEdit(gridBox);
    (*values[a])->setMaximumWidth(90);
    grid->addWidget(*shown[a], a, 0);
    grid->addWidget(*positions[a], a, 1);
    grid->addWidget(*values[a], a, 2);
    // The axis index is captured by value, because the loop variable is gone when the signal
    // arrives.
    connect(*positions[a], &QSlider::valueChanged, this, [this, a] { GridPositionMoved(a); });
    connect(*shown[a], &QCheckBox::toggled, this, [this, a] { GridShown(a); });
    // editingFinished comes on Return and also when the field loses focus, edited or not;
    // GridValueLeft sorts out the untouched case.
    connect(*values[a], &QLineEdit::editingFinished, this, [this, a] { GridValueLeft(a); });
  }
  layout->addWidget(gridBox);

  auto* buttons = new QVBoxLayout;
  FrontBtn = new QPushButton("Front", this);
  SideBtn = new QPushButton("Side", this);
  TopBtn = new QPushButton("Top", this);
  buttons->addWidget(FrontBtn);
  buttons->addWidget(SideBtn);
  buttons->addWidget(TopBtn);
  layout->addLayout(buttons);

  // The texts are those of the floating tool bar; its captions are hints.
  auto* toolsBox = new QGroupBox("Tools", this);
  toolsBox->setObjectName(QStringLiteral("Tools"));
  auto* tools = new QGridLayout(toolsBox);
  tools->setSpacing(2);
  // Each row ties a member pointer to its button's face, hint and whether it stays down; the loop
  // below counts six rows, so a new row needs that bound changed too.
  const struct {
    QToolButton** Button;
    const char16_t* Face;
    const char* Hint;
    bool Toggle;
  } faces[] = {{&TextBtn, u"T", "Add text", false},         {&LineBtn, u"\\", "Add line", true},
               {&BoxBtn, u"\u25A1", "Add rectangle ", true}, {&CircleBtn, u"\u25CB", "Add ellipse", true},
               {&AlignBtn, u"\u2261", "Align", false},      {&HelpBtn, u"?", "Help", false}};
  for (int i = 0; i < 6; ++i) {
    auto* b = new QToolButton(toolsBox);
    b->setText(QString::fromUtf16(faces[i].Face));
    b->setToolTip(QString::fromLatin1(faces[i].Hint));
    b->setCheckable(faces[i].Toggle);
    b->setAutoRaise(false);
    // Two buttons to a row: index 3 lands in row 1, column 1.
    tools->addWidget(b, i / 2, i % 2);
    *faces[i].Button = b;
  }
  AlignBtn->setEnabled(false);
  connect(HelpBtn, &QToolButton::clicked, this, [] { ApplicationHelpContext(Help3DView); });
  layout->addWidget(toolsBox);

  // Axes and Color have a third state. toggled would miss a change between checked and grayed, so
  // stateChanged is used.
  for (QCheckBox* box : {ShowAxesCB, ColorCB, PerspectiveCB, XGridLinesCB, YGridLinesCB})
    connect(box, &QCheckBox::stateChanged, this, [this] { ChangeView(true); });
  for (QSlider* s : {ResolutionTB, ColorBar1, FocalLengthTB})
    connect(s, &QSlider::valueChanged, this, [this] { ChangeView(true); });
  for (QSlider* s : {XScaleTB, YScaleTB, ZscaleTB})
    connect(s, &QSlider::valueChanged, this, [this] {
      // The three scales are sent together, since the viewer takes them as one vector. ChangeView
      // is not needed, as the view state holds no surface scale.
      viewer_->SetSurfaceScale({ScaleOfPosition(XScaleTB->value()), ScaleOfPosition(YScaleTB->value()),
                                ScaleOfPosition(ZscaleTB->value())});
      if (!loading_) emit Changed();
    });
  // The legend is a matter of the picture only: the colour scale returns to
  // its middle and the document stays unchanged.
  connect(ShowLegendCB, &QCheckBox::toggled, this, [this] {
    // Without the blocker the colour bar's own handler would run ChangeView(true) and mark the
    // document as changed.
    const QSignalBlocker block(ColorBar1);
    ColorBar1->setValue(500);
    ChangeView(false);
  });
  // A right-click on the x or y scale or grid position opens its limits.
  QSlider* scales[2] = {XScaleTB, YScaleTB};
  QSlider* planes[2] = {XGridPosition, YGridPosition};
  // Just x and y get a limits menu; the z sliders keep the default behaviour.
  for (int a = 0; a < 2; ++a) {
    scales[a]->setContextMenuPolicy(Qt::CustomContextMenu);
    planes[a]->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(scales[a], &QWidget::customContextMenuRequested, this, [this, a] { ScaleLimits(a); });
    connect(planes[a], &QWidget::customContextMenuRequested, this, [this, a] { GridLimits(a); });
  }
  // The camera buttons move the viewer's camera directly; they neither touch the view state nor
  // emit Changed.
  connect(FrontBtn, &QPushButton::clicked, this, [this] { viewer_->SetCameraPosition(FrontCamera()); });
  connect(SideBtn, &QPushButton::clicked, this, [this] { viewer_->SetCameraPosition(SideCamera()); });
  connect(TopBtn, &QPushButton::clicked, this, [this] { viewer_->SetCameraPosition(TopCamera()); });
}

void TPlot3DPanel::ChangeView(bool changesDocument) {
  // Starting from the viewer's current state keeps whatever fields the controls do not cover.
  TView3DState v = viewer_->View();
  v.Axes = StateOf(ShowAxesCB);
  v.Legend = ShowLegendCB->isChecked();
  v.ColorMode = StateOf(ColorCB);
  v.Perspective = PerspectiveCB->isChecked();
  v.Resolution = ResolutionTB->value();
  v.ColorBar = ColorBar1->value();
  v.FocalLength = FocalLengthTB->value();
  v.XGridLines = XGridLinesCB->isChecked();
  v.YGridLines = YGridLinesCB->isChecked();
  v.XGrid = XGridCB->isChecked();
  v.YGrid = YGridCB->isChecked();
  v.ZGrid = ZGridCB->isChecked();
  v.XGridPosition = XGridPosition->value();
  v.YGridPosition = YGridPosition->value();
  v.ZGridPosition = ZGridPosition->value();
  viewer_->SetView(v);
  // While LoadFromViewer runs, the view is still sent but the document is not reported as changed.
  if (changesDocument && !loading_) emit Changed();
}

namespace {
// lo, hi and the logarithmic flag of a grid axis (0 x, 1 y, 2 z).
void AxisRange(const TPlot3DViewer& viewer, int axis, double& lo, double& hi, bool& logarithmic) {
  // On a logarithmic axis lo and hi are exponents of ten, which is why GridValueLeft takes the
  // logarithm of a typed value before placing it. The z axis is treated as linear here.
  const TSurfaceGrid& g = viewer.Grid();
  switch (axis) {
    case 0: lo = g.XLow, hi = g.XHigh, logarithmic = viewer.Names().XLog; break;
    case 1: lo = g.YLow, hi = g.YHigh, logarithmic = viewer.Names().YLog; break;
    default: lo = g.ZLow, hi = g.ZHigh, logarithmic = false; break;
  }
}
}  // namespace

namespace {
// Shows Lo..Hi of a sampling scale SMin..SMax in the dialog and, on OK, gives
// the scale of the values typed; false when cancelled or the axis is empty.
bool AskLimits(QWidget* parent, const std::string& caption, double lo, double hi, double& sMin, double& sMax) {
  // Written as a negated comparison so that a NaN bound is refused along with an empty axis. It
  // also keeps the divisor in ScaleOfLimits above zero.
  if (!(hi > lo)) return false;
  TScaleMinMax dlg(parent);
  dlg.setWindowTitle(QString::fromStdString(caption));
  double shownMin = 0, shownMax = 0;
  ShownLimits(sMin, sMax, lo, hi, shownMin, shownMax);
  const TDisplayFormat format = MakeFormat(fkAutomatic, 4);
  // The dialog reads a decimal point whatever the locale: the limits are
  // shown with one, so that OK takes back what it shows (under a decimal
  // comma "1,2" was refused with a beep until retyped).
  auto pointText = [&format](double v) {
    std::string t = FormatNumberPlain(v, format);
    std::replace(t.begin(), t.end(), ',', '.');
    return QString::fromStdString(t);
  };
  dlg.MinEdit->setText(pointText(shownMin));
  dlg.MaxEdit->setText(pointText(shownMax));
  // Cancelling leaves sMin and sMax as the caller passed them.
  if (ExecDialog(PlotTestSeams().ExecScaleMinMax, dlg) != QDialog::Accepted) return false;
  ScaleOfLimits(static_cast<double>(dlg.MinValue), static_cast<double>(dlg.MaxValue), lo, hi, sMin, sMax);
  return true;
}
}  // namespace

void TPlot3DPanel::ScaleLimits(int axis) {
  const TSurfaceGrid& g = viewer_->Grid();
  const bool x = axis == 0;
  const std::string caption = LimitsCaption("Scale limits for ", x ? viewer_->Names().X : viewer_->Names().Y, axis);
  // Local copies, because AskLimits overwrites them with the new scale.
  double sMin = x ? g.XSampleMin : g.YSampleMin, sMax = x ? g.XSampleMax : g.YSampleMax;
  if (!AskLimits(this, caption, x ? g.XLow : g.YLow, x ? g.XHigh : g.YHigh, sMin, sMax)) return;
  // The viewer takes both axes at once, so the other axis is passed back with its present range.
  if (x)
    viewer_->SetSamplingRange(sMin, sMax, g.YSampleMin, g.YSampleMax);
  else
    viewer_->SetSamplingRange(g.XSampleMin, g.XSampleMax, sMin, sMax);
}

void TPlot3DPanel::GridLimits(int axis) {
  QSlider* positions[2] = {XGridPosition, YGridPosition};
  QSlider* bar = positions[axis];
  double lo, hi;
  bool logarithmic;
  AxisRange(*viewer_, axis, lo, hi, logarithmic);
  const std::string caption =
      LimitsCaption("Grid limits for ", axis == 0 ? viewer_->Names().X : viewer_->Names().Y, axis);
  // The slider's own range holds the current limits. Dividing by GridPositionMax turns it into the
  // -1..1 scale AskLimits works with, so a full range shows the whole axis.
  double sMin = static_cast<double>(bar->minimum()) / GridPositionMax;
  double sMax = static_cast<double>(bar->maximum()) / GridPositionMax;
  if (!AskLimits(this, caption, lo, hi, sMin, sMax)) return;
  // The plane moves within the limits, never beyond the surface's axis.
  const int low = std::clamp(RoundHalfAwayToInt(sMin * GridPositionMax), -GridPositionMax, GridPositionMax);
  const int high = std::clamp(RoundHalfAwayToInt(sMax * GridPositionMax), -GridPositionMax, GridPositionMax);
  // Limits typed in reverse order are dropped and the old range stays. Equal limits pass and pin
  // the plane to one position.
  if (low > high) return;
  bar->setRange(low, high);
  // setRange emits valueChanged only if it had to move the slider into the new range. The direct
  // call refreshes the field and reports the change in the other case too.
  GridPositionMoved(axis);
}

void TPlot3DPanel::GridPositionMoved(int axis) {
  QSlider* positions[3] = {XGridPosition, YGridPosition, ZGridPosition};
  QLineEdit* values[3] = {XValue, YValue, ZValue};
  double lo, hi;
  bool logarithmic;
  AxisRange(*viewer_, axis, lo, hi, logarithmic);
  // The field shows the value belonging to the slider step, so a typed number is replaced by that
  // of the nearest position once the slider moves.
  values[axis]->setText(QString::fromStdString(GridValueText(positions[axis]->value(), lo, hi, logarithmic)));
  // The modified flag stands for text typed by the user. Text written from the slider must not
  // carry it, or GridValueLeft would parse it back.
  values[axis]->setModified(false);
  ChangeView(true);
}

void TPlot3DPanel::GridValueLeft(int axis) {
  QSlider* positions[3] = {XGridPosition, YGridPosition, ZGridPosition};
  QLineEdit* values[3] = {XValue, YValue, ZValue};
  QLineEdit* edit = values[axis];
  // Merely passing through the field must not move the plane or mark the document as changed.
  if (!edit->isModified()) return;
  double lo, hi;
  bool logarithmic;
  AxisRange(*viewer_, axis, lo, hi, logarithmic);
  Extended v = 0;
  bool ok = TryParseNumber(edit->text().toStdString(), v);
  // The user types the plain value while the axis runs in exponents: 1000 becomes 3 before it is
  // compared with lo and hi. Zero and negative numbers have no logarithm and are refused like
  // unreadable text.
  if (ok && logarithmic) {
    ok = v > 0;
    if (ok) v = std::log10(v);
  }
  if (!ok) {
    ThrottledBeep();
    // The refused text stays, selected and still flagged as modified, so it is checked again the
    // next time the field is left.
    edit->selectAll();
    edit->setFocus();
    return;
  }
  // Cleared before the slider is moved, since setValue may run GridPositionMoved at once, which
  // rewrites the text.
  edit->setModified(false);
  // The slider clamps to its range, so a value outside the limits set in GridLimits puts the plane
  // at the nearest limit.
  positions[axis]->setValue(GridPositionOfValue(static_cast<double>(v), lo, hi));
  // A typed value may fall on the position the slider already has. Then valueChanged stays silent
  // and this is the only report of the edit.
  if (!loading_) emit Changed();
}

void TPlot3DPanel::GridShown(int axis) {
  QCheckBox* shown[3] = {XGridCB, YGridCB, ZGridCB};
  QSlider* positions[3] = {XGridPosition, YGridPosition, ZGridPosition};
  QLineEdit* values[3] = {XValue, YValue, ZValue};
  bool on = shown[axis]->isChecked();
  // A hidden plane keeps its position and value, but they cannot be edited until it is shown
  // again.
  positions[axis]->setEnabled(on);
  values[axis]->setEnabled(on);
  ChangeView(true);
}

void TPlot3DPanel::FollowFocalLength() {
  // The viewer already has this focal length. Unblocked, the slider would send the view back and
  // emit Changed; blocking stops the signals, not the slider's repainting.
  const QSignalBlocker block(FocalLengthTB);
  FocalLengthTB->setValue(viewer_->View().FocalLength);
}

void TPlot3DPanel::LoadFromViewer() {
  loading_ = true;
  // The view and the scale must be copies. The setters below run handlers that write a mixture of
  // old and new control values into the viewer, which would otherwise spoil the values still to be
  // read.
  const TView3DState v = viewer_->View();
  const TVec3 scale = viewer_->Grid().Scale;
  ShowAxesCB->setCheckState(CheckOf(v.Axes));
  ShowLegendCB->setChecked(v.Legend != 0);
  ColorCB->setCheckState(CheckOf(v.ColorMode));
  PerspectiveCB->setChecked(v.Perspective != 0);
  ResolutionTB->setValue(v.Resolution);
  // Must follow the legend box, whose handler puts the colour bar back to 500 when its state
  // changes.
  ColorBar1->setValue(v.ColorBar);
  FocalLengthTB->setValue(v.FocalLength);
  XGridLinesCB->setChecked(v.XGridLines != 0);
  YGridLinesCB->setChecked(v.YGridLines != 0);
  XGridCB->setChecked(v.XGrid != 0);
  YGridCB->setChecked(v.YGrid != 0);
  ZGridCB->setChecked(v.ZGrid != 0);
  // Limits set for another plot do not hold for this one.
  for (QSlider* bar : {XGridPosition, YGridPosition, ZGridPosition}) bar->setRange(-GridPositionMax, GridPositionMax);
  // Positions are set after the ranges are widened, because a slider clamps a value to the range
  // it has at that moment.
  XGridPosition->setValue(v.XGridPosition);
  YGridPosition->setValue(v.YGridPosition);
  ZGridPosition->setValue(v.ZGridPosition);
  // The scale track bars show the nearest tenth of a decade of the kept
  // scale.
  auto position = [](double s) { return s > 0 ? RoundHalfAwayToInt(10 * std::log10(s)) : 0; };
  // A scale of 2 gives 10 * log10(2) = 3.01, so the slider stands at 3. A scale of zero or below
  // shows as 0, and results beyond -10..10 stop at the slider's end.
  XScaleTB->setValue(position(scale.X));
  YScaleTB->setValue(position(scale.Y));
  ZscaleTB->setValue(position(scale.Z));
  // The slider handlers may have replaced the scale with the one of the rounded position, so the
  // exact scale is put back.
  viewer_->SetSurfaceScale(scale);
  // Controls that already had the right value emitted nothing. The direct calls bring the enabled
  // states and the texts up to date, which matters because the axis range may differ from that of
  // the previous plot.
  for (int a = 0; a < 3; ++a) {
    GridShown(a);
    GridPositionMoved(a);
  }
  // Restores the view as it was read, undoing what the handlers wrote on the way, including values
  // a slider had to clamp.
  viewer_->SetView(v);
  loading_ = false;
}

}  // namespace kov
