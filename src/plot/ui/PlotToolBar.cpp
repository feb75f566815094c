/*
 * Builds a vertical strip of actions that drive a TPlotEditController and mirror its state. A
 * click or toggle is passed straight to the controller. When the controller emits StateChanged,
 * Refresh copies its state back into the Align button and the three toggles, so the controller,
 * not the bar, decides what they show. A separate function works out where a bar must stand to lie
 * inside a client area.
 */
#include "plot/ui/PlotToolBar.h"

#include <algorithm>

#include <QAction>
#include <QLabel>
#include <QSignalBlocker>

#include "plot/ui/PlotEditController.h"

namespace kov {

TPlotToolBar::TPlotToolBar(TPlotEditController& controller, QWidget* parent)
    : QToolBar(parent), controller_(controller) {
  setObjectName(QStringLiteral("PlotToolBar"));
  setOrientation(Qt::Vertical);
  setFloatable(true);
  auto add = [this](const QString& text, const QString& hint) {
    QAction* a = addAction(text);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
  };
  auto* grip = new QLabel(QStringLiteral("\u2237"), this);
  grip->setObjectName(QStringLiteral("PlotToolBarGrip"));
  grip->setAlignment(Qt::AlignCenter);
  grip->setCursor(Qt::SizeAllCursor);
  grip->setToolTip(tr("Move the tool bar"));
  addWidget(grip);
  Grip = grip;
  TextButton = add(QStringLiteral("T"), tr("Add text"));
  LineButton = add(QStringLiteral("\\"), tr("Add line"));
  BoxButton = add(QStringLiteral("\u25A1"), tr("Add rectangle "));
  CircleButton = add(QStringLiteral("\u25CB"), tr("Add ellipse"));
  AlignButton = add(QStringLiteral("\u2261"), tr("Align"));
  CrossHairsButton = add(QStringLiteral("+"), tr("Crosshairs"));
  MovePlotButton = add(QStringLiteral("\u2725"), tr("Move Plot"));
  ZoomBtn = add(QStringLiteral("\u2315"), tr("Zoom Selection"));
  CloseButton = add(QStringLiteral("\u00D7"), tr("Close"));
  // These three are modes that stay down, so they are connected through toggled below; a plain
  // action would never emit it.
  for (QAction* a : {CrossHairsButton, MovePlotButton, ZoomBtn}) a->setCheckable(true);

  connect(TextButton, &QAction::triggered, &controller_, [this] { controller_.AddText(); });
  connect(LineButton, &QAction::triggered, &controller_, [this] { controller_.AddLine(); });
  connect(BoxButton, &QAction::triggered, &controller_, [this] { controller_.AddRectangle(); });
  connect(CircleButton, &QAction::triggered, &controller_, [this] { controller_.AddEllipse(); });
  connect(AlignButton, &QAction::triggered, &controller_, [this] { controller_.AlignButton(); });
  connect(CrossHairsButton, &QAction::toggled, &controller_, [this](bool on) { controller_.SetCrosshairs(on); });
  connect(MovePlotButton, &QAction::toggled, &controller_, [this](bool on) { controller_.SetMovePlot(on); });
  connect(ZoomBtn, &QAction::toggled, &controller_, [this](bool on) { controller_.SetZoom(on); });
  connect(CloseButton, &QAction::triggered, &controller_, [this] { controller_.CloseToolBar(); });
  connect(&controller_, &TPlotEditController::StateChanged, this, &TPlotToolBar::Refresh);
  // StateChanged reports later changes only, so the starting state is fetched once here.
  Refresh();
}

void TPlotToolBar::Refresh() {
  AlignButton->setEnabled(controller_.AlignEnabled());
  // The blockers hold back toggled until the function ends. Without them each setChecked below
  // that changes a button would call the controller's setter again, in answer to its own report.
  const QSignalBlocker b1(CrossHairsButton), b2(MovePlotButton), b3(ZoomBtn);
  CrossHairsButton->setChecked(controller_.CrosshairsDown());
  MovePlotButton->setChecked(controller_.MovePlotDown());
  ZoomBtn->setChecked(controller_.ZoomDown());
}

// A bar 60 wide with its left at 380 in a client 400 wide reaches 440, so its left becomes 400 -
// 60 = 340.
QPoint ToolBarInsideClient(const QRect& bar, const QSize& client) {
  int left = std::max(bar.left(), 0), top = std::max(bar.top(), 0);
  if (left + bar.width() >= client.width()) left = client.width() - bar.width();
  if (top + bar.height() >= client.height()) top = client.height() - bar.height();
  return {left, top};
}

}  // namespace kov
