// The floating tool bar of the plot window: add text, line, rectangle and
// ellipse, align, crosshairs, move plot, zoom selection and the close mark;
// the buttons' texts are their hints. It drives a TPlotEditController and
// follows its state (the Align button is enabled while something is
// selected; the toggles show the controller's modes).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QToolBar>

class QAction;

namespace kov {

class TPlotEditController;

class TPlotToolBar : public QToolBar {
  Q_OBJECT

 public:
  TPlotToolBar(TPlotEditController& controller, QWidget* parent = nullptr);

  QAction* TextButton = nullptr;
  QAction* LineButton = nullptr;
  QAction* BoxButton = nullptr;
  QAction* CircleButton = nullptr;
  QAction* AlignButton = nullptr;
  QAction* CrossHairsButton = nullptr;
  QAction* MovePlotButton = nullptr;
  QAction* ZoomBtn = nullptr;
  QAction* CloseButton = nullptr;
  // The grip at the head of the bar: the bar is dragged by it (or by any
  // place between its buttons).
  QWidget* Grip = nullptr;

  // Takes the controller's state into the buttons.
  void Refresh();

 private:
  TPlotEditController& controller_;
};

// The top left of a bar at Bar brought inside a client area of Client: a
// negative left or top becomes 0, and a bar reaching the right (bottom)
// edge is moved to end there.
QPoint ToolBarInsideClient(const QRect& bar, const QSize& client);

}  // namespace kov
