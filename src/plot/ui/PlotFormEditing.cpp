/*
 * Links the plot window to the controller that does the mouse and key editing. One object, owned
 * by the window, fills the window's hooks, filters the events of its widgets and passes them to
 * the controller, which calls back into it for the working copy, repaints, storing, the tool bar
 * and the read-outs. Changes of place and visibility go into the working copy's settings first and
 * reach the plot list when the window's Store runs. The undo item and the 3-D panel's buttons are
 * brought into line whenever the controller reports a changed state.
 */
#include "plot/ui/PlotFormEditing.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

#include "core/WorkspaceState.h"
#include "core/ui/FrameAccess.h"
#include "platform/TextCodec.h"
#include "plot/ui/Plot3DPanel.h"
#include "plot/ui/Plot3DView.h"
#include "plot/PlotModel.h"
#include "plot/ui/ModifyPlot.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotToolBar.h"

namespace kov {

TPlotFormEditing::TPlotFormEditing(TPlotForm& form) : QObject(&form), form_(form), controller_(*this, this) {
  // PlotEditingOf finds the object by this name, so the two strings must stay equal; otherwise
  // each call would build another one.
  setObjectName(QStringLiteral("PlotEditing"));
  QWidget* area = form_.Area();
  // Without tracking, Qt reports moves only while a button is down, and the controller would not
  // see the mouse passing over the plot.
  area->setMouseTracking(true);
  area->setFocusPolicy(Qt::StrongFocus);
  toolBar_ = new TPlotToolBar(controller_, area);
  toolBar_->installEventFilter(this);
  // The grip is a widget of its own and gets its own mouse events, so the filter on the bar alone
  // would miss a press there.
  toolBar_->Grip->installEventFilter(this);
  form_.AnimatePanel()->installEventFilter(this);
  form_.AnimateGrip()->installEventFilter(this);
  status_ = new QLabel(area);
  status_->setObjectName(QStringLiteral("PlotStatusBar"));
  status_->setAutoFillBackground(true);
  status_->hide();
  area->installEventFilter(this);
  form_.installEventFilter(this);
  form_.AreaEvent = [this](TPlotArea&, QEvent* event) { return AreaEvent(event); };
  form_.Overlay = [this](QPainter& painter) { controller_.PaintOverlay(painter); };
  form_.PlotLoaded = [this] {
    // The crosshair's scales are those of the plot it was put on: another
    // plot shown (another tab, or new axes) releases it.
    if (controller_.CrosshairsDown()) controller_.SetCrosshairs(false);
    // The bar's place and visibility belong to each plot's settings, so they are applied again for
    // the plot just loaded.
    PlaceToolBar();
  };
  connect(&controller_, &TPlotEditController::StateChanged, this, [this] { FollowUndoItem(); });
  Attach3DView();
  PlaceToolBar();
}

void TPlotFormEditing::Attach3DView() {
  TPlot3DViewer* viewer = form_.Viewer();
  TPlot3DPanel* panel = form_.Panel3D();
  // The view lies under the tab strip; the controller works in the window's
  // client points, as the drawing area does.
  auto client = [this, viewer](const QMouseEvent* e) { return viewer->mapTo(&form_, e->position().toPoint()); };
  auto followCursor = [this, viewer] { viewer->setCursor(form_.Area()->cursor()); };
  viewer->Hooks.ItemPress = [this, client, followCursor](QMouseEvent* e) {
    const QPoint p = client(e);
    // The press is taken when an object waits to be placed, or when the tool bar is shown and an
    // item lies under the mouse. Otherwise false hands it back to the viewer.
    if (controller_.PendingObject() == 0 && !(ToolBarShown() && controller_.ItemAt(p))) return false;
    controller_.MousePress(p, e->button(), e->modifiers());
    // The cursor is copied last, because a state change during the press runs Follow3DPanel, which
    // sets or clears the viewer's cursor itself.
    followCursor();
    return true;
  };
  viewer->Hooks.ItemMove = [this, client, followCursor](QMouseEvent* e) {
    controller_.MouseMove(client(e), e->modifiers());
    followCursor();
  };
  viewer->Hooks.ItemRelease = [this, client](QMouseEvent* e) {
    controller_.MouseRelease(client(e), e->button(), e->modifiers());
  };
  viewer->Hooks.DoubleClick = [this, viewer](QPoint at) {
    controller_.DoubleClickAt(viewer->mapTo(&form_, at), QGuiApplication::keyboardModifiers());
  };
  connect(panel->TextBtn, &QToolButton::clicked, &controller_, [this] { controller_.AddText(); });
  connect(panel->LineBtn, &QToolButton::clicked, &controller_, [this] { controller_.AddLine(); });
  connect(panel->BoxBtn, &QToolButton::clicked, &controller_, [this] { controller_.AddRectangle(); });
  connect(panel->CircleBtn, &QToolButton::clicked, &controller_, [this] { controller_.AddEllipse(); });
  connect(panel->AlignBtn, &QToolButton::clicked, &controller_, [this] { controller_.AlignButton(); });
  connect(&controller_, &TPlotEditController::StateChanged, this, [this] { Follow3DPanel(); });
  // A grid plane moved while the read-out is held: the caption follows it.
  for (QSlider* position : {panel->XGridPosition, panel->YGridPosition})
    connect(position, &QSlider::valueChanged, this, [this] {
      if (controller_.SurfaceReadoutShown()) ShowSurfaceReadout();
    });
  // Brings the buttons into line once by hand, as no state change has been reported since the
  // connection was made.
  Follow3DPanel();
}

void TPlotFormEditing::Follow3DPanel() {
  TPlot3DPanel* panel = form_.Panel3D();
  const int pending = controller_.PendingObject();
  // PendingObject holds the object's kind plus one, which leaves 0 free to mean that nothing
  // waits.
  panel->LineBtn->setChecked(pending == ObjectLine + 1);
  panel->BoxBtn->setChecked(pending == ObjectRectangle + 1);
  panel->CircleBtn->setChecked(pending == ObjectEllipse + 1);
  panel->AlignBtn->setEnabled(controller_.AlignEnabled());
  // A new object waits for the mouse under the cross cursor.
  TPlot3DViewer* viewer = form_.Viewer();
  if (pending != 0) viewer->setCursor(Qt::CrossCursor);
  else viewer->unsetCursor();
}

void TPlotFormEditing::FollowUndoItem() {
  TFrameAccess* frame = RunningFrame();
  // The Undo item belongs to the frame and serves whichever child is active, so a plot window in
  // the background must leave it alone.
  if (!frame || frame->ActiveChild() != &form_) return;
  if (QAction* undo = frame->Item("Undo1")) undo->setEnabled(form_.WorkingPlot().UndoKinds != 0);
}

TPlotWorkingCopy& TPlotFormEditing::WorkingPlot() { return form_.WorkingPlot(); }
int TPlotFormEditing::WorkingPlotNumber() const { return form_.WorkingPlotNumber(); }
void TPlotFormEditing::RequestRepaint(const QRect& area) { form_.RequestRepaint(area); }
Extended TPlotFormEditing::DrawScale() const { return form_.DrawScale(); }
TIntRect TPlotFormEditing::PaintPlot(QPainter& painter, Extended scale, bool inColor) {
  return form_.PaintPlot(painter, scale, inColor);
}
void TPlotFormEditing::Store() {
  form_.Store();
  // Storing can follow an edit that changed UndoKinds, so the menu item is refreshed here as well.
  FollowUndoItem();
}
QWidget* TPlotFormEditing::EditWidget() { return form_.Area(); }
int TPlotFormEditing::TabStripHeight() const { return form_.TabStripHeight(); }

bool TPlotFormEditing::ToolBarShown() const { return form_.WorkingPlot().Settings.ToolBarVisible != 0; }

// Changes the working copy and the widgets but does not store; ToggleToolBar stores afterwards.
// The setting is written first because PlaceToolBar reads it.
void TPlotFormEditing::ShowToolBar(bool shown) {
  form_.WorkingPlot().Settings.ToolBarVisible = shown ? 1 : 0;
  PlaceToolBar();
  form_.FollowToolBar();
}

void TPlotFormEditing::PlaceToolBar() {
  const TPlotSettingsRec& s = form_.WorkingPlot().Settings;
  toolBar_->adjustSize();
  // Limits only the left and top edges and leaves the settings as they are: with a strip 24 high,
  // a stored top of 10 puts the bar at 24. The bar stays hidden while no plot is loaded, whatever
  // its setting says.
  toolBar_->move(std::max<int>(0, s.ToolBarLeft), std::max<int>(TabStripHeight(), s.ToolBarTop));
  toolBar_->setVisible(s.ToolBarVisible != 0 && form_.WorkingPlotNumber() >= 1);
}

QPoint TPlotFormEditing::ScrollPosition() const { return form_.ScrollPosition(); }

void TPlotFormEditing::StepFocalLength(bool longer) {
  if (form_.Viewer()->isVisibleTo(&form_)) form_.Viewer()->StepFocalLength(longer);
}

// Puts the surface's value where the two grid planes cross into the window caption. Returns false
// and leaves the caption alone unless the 3-D view is shown, has a surface, both planes are on and
// a text can be made.
bool TPlotFormEditing::ShowSurfaceReadout() {
  TPlot3DViewer* viewer = form_.Viewer();
  if (!viewer->isVisibleTo(&form_) || !viewer->HasSurface()) return false;
  const TView3DState& v = viewer->View();
  if (!v.XGrid || !v.YGrid) return false;
  std::string text;
  if (!SurfaceReadout(viewer->Grid(), v.XGridPosition, v.YGridPosition, viewer->Names(), text)) return false;
  const QString caption = FromEngineText(text);
  // Saves the caption only when it is not the last read-out. From "Plot" to read-out A to read-out
  // B, the second step finds A in the title and keeps "Plot" as the caption to restore.
  if (readoutCaption_.isEmpty() || form_.windowTitle() != readoutCaption_)
    readoutSavedCaption_ = form_.windowTitle();
  readoutCaption_ = caption;
  form_.setWindowTitle(caption);
  return true;
}

void TPlotFormEditing::EndSurfaceReadout() {
  // A caption set by someone else during the read-out is kept. Clearing the remembered text below
  // makes a second call do nothing.
  if (!readoutCaption_.isEmpty() && form_.windowTitle() == readoutCaption_)
    form_.setWindowTitle(readoutSavedCaption_);
  readoutCaption_.clear();
}

void TPlotFormEditing::MoveToolBar(QPoint client) {
  const QWidget* area = form_.Area();
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
  // not allow. With an area 300 wide and a bar 400 wide the limit is 0 instead of -100, and the
  // bar sits at the left edge.
  const int x = std::clamp(client.x(), 0, std::max(0, area->width() - toolBar_->width()));
  const int y = std::clamp(client.y(), TabStripHeight(), std::max(TabStripHeight(), area->height() - toolBar_->height()));
  toolBar_->move(x, y);
}

void TPlotFormEditing::ToggleToolBar() {
  TPlotSettingsRec& s = form_.WorkingPlot().Settings;
  if (ToolBarShown()) {
    ShowToolBar(false);
  } else {
    // The size is brought up to date first, since the rectangle fitted into the client is built
    // from it.
    toolBar_->adjustSize();
    const QPoint p = ToolBarInsideClient(QRect(s.ToolBarLeft, s.ToolBarTop, toolBar_->width(), toolBar_->height()),
                                         form_.Area()->size());
    // The place must be in the settings before ShowToolBar, which moves the bar to what they hold.
    s.ToolBarLeft = static_cast<int16_t>(p.x());
    s.ToolBarTop = static_cast<int16_t>(p.y());
    ShowToolBar(true);
  }
  form_.Store();
}

void ShowPlotToolBarCommand() {
  if (Plots.Count() == 0) {
    Plots.CurrentPlot = 0;
    return;
  }
  TPlotForm* form = ShowPlotWindow();
  if (!form || form->WorkingPlotNumber() < 1) return;
  // Visibility is part of the plot's stored settings, so switching the bar counts as a change of
  // the document.
  Workspace.DocumentSaved = false;
  PlotEditingOf(*form).ToggleToolBar();
}

// Takes the place from the widget, not from the mouse, so what is stored has already been limited
// by MoveToolBar.
void TPlotFormEditing::EndToolBarDrag() {
  TPlotSettingsRec& s = form_.WorkingPlot().Settings;
  s.ToolBarLeft = static_cast<int16_t>(toolBar_->x());
  s.ToolBarTop = static_cast<int16_t>(toolBar_->y());
  form_.Store();
}

bool TPlotFormEditing::eventFilter(QObject* watched, QEvent* event) {
  // Shift and Ctrl pressed while the 3-D view or its panel has the focus
  // reach the window unused (the window previews them for the read-out).
  if (watched == &form_) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* e = static_cast<QKeyEvent*>(event);
    if (e->key() != Qt::Key_Shift && e->key() != Qt::Key_Control) return false;
    // The controller's answer decides whether the key goes further; a release is reported to it
    // but passes on in any case.
    if (event->type() == QEvent::KeyPress) return controller_.KeyPress(e->key(), e->modifiers());
    controller_.KeyRelease(e->key(), e->modifiers());
    return false;
  }
  // The read-out stays at the bottom of the drawing area.
  if (watched == form_.Area()) {
    if (event->type() == QEvent::Resize && !status_->isHidden()) {
      const QWidget* area = form_.Area();
      status_->setGeometry(0, area->height() - StatusBarHeight(), area->width(), StatusBarHeight());
    }
    // The area's mouse and key events go on to the area, which offers them to AreaEvent. Handling
    // them here too would run the controller twice for one event.
    return false;
  }
  // A press on the grip, or on the bar between its buttons, drags the bar.
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return QObject::eventFilter(watched, event);
  if (watched == form_.AnimatePanel() || watched == form_.AnimateGrip())
    return AnimatePanelDrag(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
  auto* e = static_cast<QMouseEvent*>(event);
  const QPoint inBar = static_cast<QWidget*>(watched)->mapTo(toolBar_, e->position().toPoint());
  // Goes through the bar's current place, because the bar moves during the drag and the event's
  // position is relative to the moved widget.
  const QPoint client = toolBar_->mapTo(form_.Area(), inBar);
  switch (type) {
    case QEvent::MouseButtonPress:
      // A press on one of the bar's buttons is left to that button; on the grip there is nothing
      // to spare.
      if (e->button() != Qt::LeftButton || (watched == toolBar_ && toolBar_->actionAt(inBar))) return false;
      StopTimeSequence();
      controller_.UnselectAllItems();
      draggingToolBar_ = true;
      // Remembers where the bar was gripped, so that it does not jump: gripped at (5, 8) with the
      // mouse at (105, 58), its corner stays at (100, 50).
      dragOffset_ = inBar;
      return true;
    case QEvent::MouseMove:
      if (!draggingToolBar_) return false;
      MoveToolBar(client - dragOffset_);
      return true;
    default:
      // A release without a drag begun here passes on, so nothing is moved or stored for it.
      if (!draggingToolBar_) return false;
      draggingToolBar_ = false;
      MoveToolBar(client - dragOffset_);
      EndToolBarDrag();
      return true;
  }
}

// The animation panel moves with the mouse like the tool bar, kept at x, y
// >= 0; the plot keeps its place.
bool TPlotFormEditing::AnimatePanelDrag(QWidget* watched, QMouseEvent* e) {
  QFrame* panel = form_.AnimatePanel();
  const QPoint inPanel = watched->mapTo(panel, e->position().toPoint());
  const QPoint inForm = panel->mapTo(&form_, inPanel);
  auto move = [&] {
    // The right and bottom edges set no limit here, unlike in MoveToolBar.
    const QPoint p(std::max(0, inForm.x() - panelOffset_.x()), std::max(0, inForm.y() - panelOffset_.y()));
    panel->move(p);
    // The working copy follows each step of the drag, while the plot list gets the place once, on
    // release.
    TPlotSettingsRec& s = form_.WorkingPlot().Settings;
    s.AnimatePanelLeft = static_cast<int16_t>(p.x());
    s.AnimatePanelTop = static_cast<int16_t>(p.y());
  };
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      if (e->button() != Qt::LeftButton) return false;
      StopTimeSequence();
      controller_.UnselectAllItems();
      draggingPanel_ = true;
      panelOffset_ = inPanel;
      return true;
    case QEvent::MouseMove:
      if (!draggingPanel_) return false;
      move();
      return true;
    default:
      if (!draggingPanel_) return false;
      draggingPanel_ = false;
      move();
      Workspace.DocumentSaved = false;
      form_.Store();
      return true;
  }
}

void TPlotFormEditing::ShowStatusBar(bool shown) {
  QWidget* area = form_.Area();
  // The window changes by twice this height, and only when the visibility really changes, so
  // repeated calls do not keep growing it. With a font 14 high, h is 20 and the window grows by
  // 40.
  const int h = StatusBarHeight();
  // The read-out takes its room from a window in its normal state by
  // growing it (and gives it back), so that it hides no part of the plot.
  if (shown != !status_->isHidden())
    if (QMdiSubWindow* sub = form_.SubWindow())
      if (!(sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        sub->resize(sub->width(), std::max(sub->minimumHeight(), sub->height() + (shown ? 2 * h : -2 * h)));
  // Set after the window was resized, so that the area's new height counts; the event filter skips
  // a hidden label and would not have placed it.
  status_->setGeometry(0, area->height() - h, area->width(), h);
  status_->setVisible(shown);
  if (!shown) status_->clear();
}

int TPlotFormEditing::StatusBarHeight() const { return status_->fontMetrics().height() + 6; }

void TPlotFormEditing::ShowStatusText(const QString& text) { status_->setText(text); }
bool TPlotFormEditing::TimeSequenceRunning() const { return form_.TimeSequenceRunning(); }
void TPlotFormEditing::StopTimeSequence() {
  if (form_.TimeSequenceRunning()) form_.StopAnimation();
}
void TPlotFormEditing::ShowPlot(int n) {
  // A plot made just now (the copy a zoom makes) has no tab yet: without one
  // the selection would stay on the old tab and the edit go into that plot.
  // The working copy was stored before the plot was made.
  if (n > form_.TabBar()->count()) {
    // RebuildTabs loads the plot named by CurrentPlot, so the number must be set before the call.
    Plots.CurrentPlot = n;
    form_.RebuildTabs(false);
  }
  // Plots count from 1 and tabs from 0: plot 3 is tab 2.
  form_.SelectTab(n - 1);
  PlaceToolBar();
}

void TPlotFormEditing::ModifyPlot() {
  OpenModifyPlot();
  // The dialog may have deleted the last plot and closed the window.
  if (Plots.Count() > 0 && form_.WorkingPlotNumber() >= 1) form_.CheckHotWire();
}

bool TPlotFormEditing::AreaEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      controller_.MousePress(e->position().toPoint(), e->button(), e->modifiers());
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      controller_.MouseMove(e->position().toPoint(), e->modifiers());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      controller_.MouseRelease(e->position().toPoint(), e->button(), e->modifiers());
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Qt sends the second press of a double click as this event, not as a press. It is taken for
      // the other buttons too, but they do nothing.
      if (e->button() == Qt::LeftButton) controller_.DoubleClick(e->position().toPoint(), e->modifiers());
      return true;
    }
    case QEvent::KeyPress: {
      auto* e = static_cast<QKeyEvent*>(event);
      return controller_.KeyPress(e->key(), e->modifiers());
    }
    case QEvent::KeyRelease: {
      auto* e = static_cast<QKeyEvent*>(event);
      controller_.KeyRelease(e->key(), e->modifiers());
      // Not taken, so that the release still reaches the area's own handling.
      return false;
    }
    default:
      return false;
  }
}

// Returns the window's one editing object, made on the first call. A second one would overwrite
// the hooks of the first while both kept filtering the same events. The window is its parent and
// deletes it.
TPlotFormEditing& PlotEditingOf(TPlotForm& form) {
  if (auto* e = form.findChild<TPlotFormEditing*>(QStringLiteral("PlotEditing"), Qt::FindDirectChildrenOnly))
    return *e;
  return *new TPlotFormEditing(form);
}

}  // namespace kov
