// Mouse editing, crosshairs, keys, the floating tool bar and the editing
// commands attached to the plot window: the window's area events go to a
// TPlotEditController, its overlay is painted over the plot, and the
// window's plot is edited, exported and read out through this host.
#pragma once

#include <QObject>

#include "plot/ui/PlotEditController.h"

class QLabel;
class QMouseEvent;

namespace kov {

class TPlotForm;
class TPlotToolBar;

class TPlotFormEditing : public QObject, public TPlotEditHost {
  Q_OBJECT

 public:
  // Installs itself in Form's hooks; lives as long as the window.
  explicit TPlotFormEditing(TPlotForm& form);

  TPlotEditController& Controller() { return controller_; }
  TPlotToolBar* ToolBar() const { return toolBar_; }
  QLabel* StatusBar() const { return status_; }

  // ---- TPlotHost
  TPlotWorkingCopy& WorkingPlot() override;
  int WorkingPlotNumber() const override;
  void RequestRepaint(const QRect& area = QRect()) override;
  Extended DrawScale() const override;
  TIntRect PaintPlot(QPainter& painter, Extended scale, bool inColor) override;
  void Store() override;

  // ---- TPlotEditHost
  QWidget* EditWidget() override;
  int TabStripHeight() const override;
  bool ToolBarShown() const override;
  void ShowToolBar(bool shown) override;
  void ShowStatusBar(bool shown) override;
  int StatusBarHeight() const;
  void ShowStatusText(const QString& text) override;
  bool TimeSequenceRunning() const override;
  void StopTimeSequence() override;
  void ShowPlot(int n) override;
  QPoint ScrollPosition() const override;
  void StepFocalLength(bool longer) override;
  bool ShowSurfaceReadout() override;
  void EndSurfaceReadout() override;

  // The tool bar dragged to Client (window pixels of its top-left corner,
  // kept inside the window below the tabs); its place is stored with the
  // plot when the drag ends.
  void MoveToolBar(QPoint client);
  // Plots > Show Tool Bar: hides the bar when shown, else shows it brought
  // inside the drawing area; the place is stored with the plot.
  void ToggleToolBar();
  void EndToolBarDrag();
  bool EditTextItem(int index) override;
  void EditObject(int index) override;
  void EditAxis(int axis) override;
  void ModifyPlot() override;

 private:
  bool AreaEvent(QEvent* event);
  void PlaceToolBar();
  // The 3-D view hands presses over text items and objects (and every press
  // while a new object waits for the mouse) to the controller, and the
  // panel's tools act as the floating tool bar's.
  void Attach3DView();
  void Follow3DPanel();
  // The frame's Undo item (and so its key) follows the plot's undo copies
  // while this window is the active one.
  void FollowUndoItem();
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool AnimatePanelDrag(QWidget* watched, QMouseEvent* event);

  TPlotForm& form_;
  TPlotEditController controller_;
  TPlotToolBar* toolBar_ = nullptr;
  QLabel* status_ = nullptr;
  bool draggingToolBar_ = false;
  QPoint dragOffset_;  // the press's distance from the bar's corner
  // The caption the surface's read-out stands in for, and the read-out
  // shown (a caption changed since, by a tab change, is kept).
  QString readoutSavedCaption_;
  QString readoutCaption_;
  bool draggingPanel_ = false;
  QPoint panelOffset_;  // the press's distance from the animation panel's corner
};

// The editing of the plot window, made and attached on first use.
TPlotFormEditing& PlotEditingOf(TPlotForm& form);

// The main frame's Show Tool Bar: the plot window brought up and its tool bar
// shown or hidden (nothing without plots); the document counts as changed.
void ShowPlotToolBarCommand();

}  // namespace kov
