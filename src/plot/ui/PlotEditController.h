// The mouse, keyboard and command side of the plot window: the window hands
// its mouse and key events to a TPlotEditController and paints the
// controller's overlay (rubber band, drag outlines, crosshair) over the plot;
// the tool bar, the pop-up menu and the Edit menu call its commands. The
// controller works on the window's working plot copy through TPlotEditHost
// and leaves the geometry to plot/PlotEditing.h.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

#include "plot/PlotCrosshair.h"
#include "plot/PlotEditing.h"
#include "plot/ui/PlotCanvas.h"

class QMenu;
class QPainter;
class QWidget;

namespace kov {

// What the controller needs of the plot window beyond TPlotHost. The
// defaults suit a window without the dialogs (they do nothing and report
// Cancel).
class TPlotEditHost : public TPlotHost {
 public:
  // The window: the parent of menus and dialogs, whose cursor shows the drag.
  virtual QWidget* EditWidget() = 0;
  // The scroll position: client points plus it are the records' points.
  virtual QPoint ScrollPosition() const { return {}; }
  virtual int TabStripHeight() const { return 0; }
  virtual bool ToolBarShown() const { return toolBarShown_; }
  virtual void ShowToolBar(bool shown) { toolBarShown_ = shown; }
  // The status bar: shown while the crosshair runs, with the read-out.
  virtual void ShowStatusBar(bool shown) {}
  virtual void ShowStatusText(const QString& text) {}
  virtual bool Printing() const { return false; }
  virtual bool TimeSequenceRunning() const { return false; }
  virtual void StopTimeSequence() {}
  // The text item dialog on item Index (-1: a new item, appended by the
  // dialog on OK); true on OK.
  virtual bool EditTextItem(int index) { return false; }
  // The line or box dialog of object Index.
  virtual void EditObject(int index) {}
  // The axis dialog of axis slot Axis; the window updates its curves on OK.
  virtual void EditAxis(int axis) {}
  virtual void ModifyPlot() {}
  // Selects and loads plot N (1-based).
  virtual void ShowPlot(int n) {}
  // The 3-D view's camera nearer (Up: the focal length longer) or farther.
  virtual void StepFocalLength(bool longer) {}
  // The read-out of the surface where the X and Y grid planes cross, in the
  // window's caption; false (caption unchanged) when no surface is shown or
  // either plane is hidden. EndSurfaceReadout gives the caption back.
  virtual bool ShowSurfaceReadout() { return false; }
  virtual void EndSurfaceReadout() {}

 private:
  bool toolBarShown_ = true;
};

class TPlotEditController : public QObject {
  Q_OBJECT

 public:
  explicit TPlotEditController(TPlotEditHost& host, QObject* parent = nullptr);

  // ---- Events (client coordinates of the window)
  void MousePress(QPoint client, Qt::MouseButton button, Qt::KeyboardModifiers mods);
  void MouseMove(QPoint client, Qt::KeyboardModifiers mods);
  void MouseRelease(QPoint client, Qt::MouseButton button, Qt::KeyboardModifiers mods);
  void DoubleClick(QPoint client, Qt::KeyboardModifiers mods);
  // A double click that comes without a press of this controller (the 3-D
  // view's right press or quick second press): the point becomes the press
  // point first.
  void DoubleClickAt(QPoint client, Qt::KeyboardModifiers mods);
  // A text item or object lies under the point (no selection change).
  bool ItemAt(QPoint client) const;
  // True when the key was used.
  bool KeyPress(int key, Qt::KeyboardModifiers mods);
  void KeyRelease(int key, Qt::KeyboardModifiers mods);
  // Outlines of the drag under way, the rubber band and the crosshair, drawn
  // over the painted plot in client coordinates.
  void PaintOverlay(QPainter& painter) const;

  // ---- Tool bar
  void AddText();
  // A new text item with Text (what the text dialog does on OK), with undo.
  int AddTextItem(const std::string& text);
  // Line, rectangle and ellipse: the next press and drag of the left button
  // draws the object.
  void AddLine();
  void AddRectangle();
  void AddEllipse();
  // The alignment dialog, then DoAlign.
  void AlignButton();
  void DoAlign(int horizontal, int vertical);
  void SetCrosshairs(bool down);
  void SetMovePlot(bool down);
  void SetZoom(bool down);
  void CloseToolBar();

  // ---- Edit menu and pop-up menu
  void Undo();
  // Cut with undo copies (the pop-up "Cut" and the Delete key).
  void Delete();
  // Cut without undo copies (Edit > Cut and Edit > Clear).
  void CutToClipboard();
  // Selected items to the clipboard, or the plot's picture when none is.
  void Copy();
  void Paste();
  void SelectAll();
  // Clears the selection of text items and objects.
  void UnselectAllItems() { Unselect(); }
  void Properties();
  void StackObject(TStackMove move);

  // ---- State
  uint8_t SelectionKind() const { return selectionKind_; }
  bool CrosshairsDown() const { return crosshairs_; }
  // Shift and Ctrl hold the surface's read-out in the caption of a 3-D plot.
  bool SurfaceReadoutShown() const { return surfaceReadout_; }
  bool MovePlotDown() const { return movePlot_; }
  bool ZoomDown() const { return zoom_; }
  // A new object waits for the mouse (0 none, else its kind + 1).
  int PendingObject() const { return pendingObject_; }
  bool AlignEnabled() const;
  int HitObject() const { return hitObject_; }
  const QString& StatusText() const { return status_; }
  TPlotUndoStore& UndoStore() { return undo_; }
  // Where the last click on an empty place of the plot was: the next text
  // item added goes there.
  TEditPoint& TextPlace() { return textPlace_; }
  // Opens the pop-up menu of objects (replaceable: tests look at the menu
  // instead of running it).
  std::function<void(QMenu& menu, QPoint client)> OpenMenu;

 signals:
  // The buttons' states, the selection or the crosshair changed.
  void StateChanged();

 private:
  enum class TDrag { None, Texts, Objects, PlotMove, PlotResize, Edge, Band, NewObject, KeyCrosshair };

  TPlotWorkingCopy& Plot() { return host_.WorkingPlot(); }
  const TPlotWorkingCopy& Plot() const { return host_.WorkingPlot(); }
  TEditPoint Scrolled(QPoint client) const;
  void MarkChanged();
  void Unselect();
  void NewUndo(uint8_t flags);
  void ObjectMenu(QPoint client);
  void StartDrawing(uint8_t kind);
  void FinishBand(Qt::KeyboardModifiers mods);
  void ZoomInto(const TSmallRect& band);
  void MoveCrosshair(QPoint client);
  void SetCursorShape(Qt::CursorShape shape);
  bool Is3D() const;
  bool SideInUse(bool topAxis) const;

  TPlotEditHost& host_;
  TPlotUndoStore undo_;
  uint8_t selectionKind_ = SelNone;
  TDrag drag_ = TDrag::None;
  TEditPoint mouseDown_;
  QPoint lastMouse_;
  int edge_ = 0;
  int edgeLast_ = 0;
  TSmallRect origRect_, outline_;
  int hitObject_ = -1;
  uint8_t hitHandle_ = 0;
  TEditPoint bandStart_, bandEnd_;
  TEditPoint textPlace_{NoTextPlace, 0};
  bool dblClickActive_ = false;
  int pendingObject_ = 0;
  TEditPoint newStart_, newEnd_;
  bool crosshairs_ = false, movePlot_ = false, zoom_ = false;
  TCrosshairSlots slots_;
  QPoint crosshairPos_{-9999, 0};
  QString status_;
  bool surfaceReadout_ = false;
};

}  // namespace kov
