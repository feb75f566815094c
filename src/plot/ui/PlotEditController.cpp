/*
 * Turns mouse, key and tool bar input into changes of the working plot. A press chooses a drag
 * mode, moves shift the selected items or update an outline, band or edge position held in
 * members, and the release applies that and has the host store the plot. PaintOverlay draws the
 * unfinished state from the same members, so the plot's frame and scale stay as they are until the
 * release. Tool bar commands set modes that later presses, moves and releases read. Undo is
 * recorded before the change it belongs to.
 */
#include "plot/ui/PlotEditController.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include "core/HelpText.h"
#include "core/Messages.h"
#include "core/ui/CompilingDialogs.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "core/ui/UnkeptText.h"
#include "plot/PlotCurves.h"
#include "plot/PlotModel.h"
#include "plot/PlotTextMeasure.h"
#include "plot/ui/PlotExport.h"
#include "plot/ui/SmallPlotDialogs.h"
#include "platform/TextCodec.h"

namespace kov {

namespace {

// Goes from plot to widget coordinates, the reverse of Scrolled, and puts the corners in order
// first.
QRect ToQRect(const TSmallRect& r, QPoint scroll) {
  const TSmallRect n = NormalRect(r);
  return QRect(QPoint(n.Left, n.Top) - scroll, QPoint(n.Right, n.Bottom) - scroll);
}

bool Shift(Qt::KeyboardModifiers m) { return m.testFlag(Qt::ShiftModifier); }
bool Ctrl(Qt::KeyboardModifiers m) { return m.testFlag(Qt::ControlModifier); }

Qt::CursorShape CursorOfHandle(uint8_t h) {
  switch (h) {
    case HitLineStart: case HitLineEnd: return Qt::SizeAllCursor;
    case HitTopLeft: case HitBottomRight: return Qt::SizeFDiagCursor;
    case HitTopMiddle: case HitBottomMiddle: return Qt::SizeVerCursor;
    case HitTopRight: case HitBottomLeft: return Qt::SizeBDiagCursor;
    case HitRightMiddle: case HitLeftMiddle: return Qt::SizeHorCursor;
    default: return Qt::ClosedHandCursor;
  }
}

}  // namespace

TPlotEditController::TPlotEditController(TPlotEditHost& host, QObject* parent) : QObject(parent), host_(host) {
  // The default way to open a menu. exec() returns only once the menu is closed, which ObjectMenu
  // relies on. Without a widget the point is taken as a screen position.
  OpenMenu = [this](QMenu& menu, QPoint client) {
    QWidget* w = host_.EditWidget();
    menu.exec(w ? w->mapToGlobal(client) : client);
  };
}

// Hit tests and stored points use plot coordinates: client (10,20) scrolled down by 300 is
// (10,320).
TEditPoint TPlotEditController::Scrolled(QPoint client) const {
  const QPoint s = client + host_.ScrollPosition();
  return {s.x(), s.y()};
}

void TPlotEditController::MarkChanged() { Workspace.DocumentSaved = false; }

// Also ends a drag of the selection or of the plot, so a caller that starts such a drag must set
// drag_ after this call, as MousePress does.
void TPlotEditController::Unselect() {
  UnselectAll(Plot());
  selectionKind_ = SelNone;
  if (drag_ == TDrag::Texts || drag_ == TDrag::Objects || drag_ == TDrag::PlotMove || drag_ == TDrag::PlotResize)
    drag_ = TDrag::None;
  SetCursorShape(Qt::ArrowCursor);
  host_.RequestRepaint();
  emit StateChanged();
}

// The flags name the parts of the plot to keep. Call it before changing them.
void TPlotEditController::NewUndo(uint8_t flags) {
  ClearUndo(Plot(), undo_);
  MakeUndo(Plot(), undo_, flags);
}

void TPlotEditController::SetCursorShape(Qt::CursorShape shape) {
  if (QWidget* w = host_.EditWidget()) w->setCursor(shape);
}

bool TPlotEditController::Is3D() const {
  const auto& curves = Plot().Settings.Curves;
  return !curves.empty() && curves.front().CurveKind == CurveKind3D;
}

// An axis on the second side counts as in use as soon as one curve is assigned to it.
bool TPlotEditController::SideInUse(bool topAxis) const {
  for (const auto& c : Plot().Settings.Curves)
    if (topAxis ? c.XSide == 2 : c.YSide == 2) return true;
  return false;
}

bool TPlotEditController::AlignEnabled() const {
  return NTextItemsSelected(Plot()) + NObjectItemsSelected(Plot()) > 0;
}

// ---- Mouse

void TPlotEditController::MousePress(QPoint client, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  if (host_.Printing()) return;
  if (crosshairs_) SetCrosshairs(false);
  const TEditPoint s = Scrolled(client);
  auto& plot = Plot();
  // A right press stops a running time sequence and does no more; otherwise it acts as a double
  // click at that place.
  if (button == Qt::RightButton) {
    mouseDown_ = s;
    if (host_.TimeSequenceRunning()) {
      host_.StopTimeSequence();
      return;
    }
    DoubleClick(client, mods);
    // DoubleClick sets this flag, and left set it would swallow the next left press.
    dblClickActive_ = false;
    return;
  }
  if (button != Qt::LeftButton || dblClickActive_) return;
  // StartDrawing has already added the object, so the press only fixes its first corner and skips
  // the hit tests.
  if (pendingObject_ != 0) {
    drag_ = TDrag::NewObject;
    newStart_ = newEnd_ = s;
    return;
  }
  mouseDown_ = s;
  // Only a click on an empty place marks where a new text goes (below).
  textPlace_ = {NoTextPlace, 0};
  plot.OldFrameRight = plot.Settings.PlotRect.Right;
  plot.OldFrameBottom = plot.Settings.PlotRect.Bottom;
  // With the tool bar hidden, texts and objects cannot be picked; the press then goes to the
  // handle, the edges or the band.
  if (host_.ToolBarShown())
    plot.HitText = InTextRect(plot, s, Shift(mods));
  else {
    Unselect();
    plot.HitText = -1;
  }
  lastMouse_ = client;
  drag_ = TDrag::None;
  // A press on a locked object selects it without a drag (and without a
  // rubber band, which would clear the selection again).
  bool handled = false;
  const TPlotZones zones = MakeResizeRect(plot);
  // The resize handle comes first and so wins over a text that lies under it.
  if (RectHolds(zones.ResizeHandle, s)) {
    Unselect();
    host_.StopTimeSequence();
    // outline_ follows the mouse while origRect_ keeps the starting size, and ResizePlot needs
    // both at the release.
    origRect_ = outline_ = plot.Settings.PlotRect;
    drag_ = TDrag::PlotResize;
    NewUndo(UndoTexts | UndoObjects | UndoSettingsAndCurves);
    SetCursorShape(Qt::SizeFDiagCursor);
  } else if (plot.HitText < 0) {
    TObjectHit hit;
    if (host_.ToolBarShown()) hit = OnObject(plot, s, Shift(mods));
    if (hit.Beep) ThrottledBeep();
    if (hit.Index >= 0) {
      host_.StopTimeSequence();
      hitObject_ = hit.Index;
      hitHandle_ = hit.Handle;
      if (plot.EditItem < 0) {
        plot.EditItem = hit.Index;
        // Kind 2 stands for an object and kind 1 for a text; MouseMove uses it to choose how the
        // items move.
        plot.EditKind = 2;
        NewUndo(UndoTexts | UndoObjects);
      }
      auto& o = plot.Objects[static_cast<size_t>(hit.Index)];
      selectionKind_ = SelectionKindOfObject(o);
      // A locked object on its own is not dragged, but with several objects selected the drag may
      // start on a locked one.
      if (!(o.Locked && NObjectItemsSelected(plot) == 1)) {
        drag_ = TDrag::Objects;
        SetCursorShape(CursorOfHandle(hit.Handle));
      }
      handled = true;
    } else if (const int edge = EdgeAt(plot.Settings.PlotRect, s); edge != 0) {
      drag_ = TDrag::Edge;
      edge_ = edge;
      // Edges 1 and 2 move along X and edges 3 and 4 along Y, so one number is enough for the
      // position.
      edgeLast_ = edge <= 2 ? s.X : s.Y;
      SetCursorShape(edge <= 2 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    } else if (RectHolds(NormalRect(plot.Settings.PlotRect), s) && (Ctrl(mods) || movePlot_)) {
      host_.StopTimeSequence();
      Unselect();
      NewUndo(UndoTexts | UndoObjects | UndoSettingsAndCurves);
      drag_ = TDrag::PlotMove;
      SetCursorShape(Qt::SizeAllCursor);
    } else {
      Unselect();
    }
  } else {
    host_.StopTimeSequence();
    if (plot.EditItem < 0) {
      plot.EditItem = plot.HitText;
      plot.EditKind = 1;
      NewUndo(UndoTexts | UndoObjects);
    }
    // With no text selected there is nothing to drag. Returning here also keeps the press from
    // going on to start a rubber band.
    if (NTextItemsSelected(plot) == 0) {
      host_.RequestRepaint();
      emit StateChanged();
      return;
    }
    selectionKind_ = SelTexts;
    SetFirstSelectedText(plot);
    drag_ = TDrag::Texts;
    SetCursorShape(Qt::ClosedHandCursor);
  }
  // A move of the plot starts from its present frame; a resize has set its outline above.
  if (drag_ != TDrag::PlotResize) outline_ = plot.Settings.PlotRect;
  // What no other case has claimed becomes a rubber band, which may end as a plain click.
  if (drag_ == TDrag::None && !handled) {
    Unselect();
    drag_ = TDrag::Band;
    bandStart_ = bandEnd_ = s;
  }
  host_.RequestRepaint();
  emit StateChanged();
}

void TPlotEditController::MouseMove(QPoint client, Qt::KeyboardModifiers mods) {
  auto& plot = Plot();
  const TEditPoint s = Scrolled(client);
  // The steps are measured from the last mouse event in client pixels, so lastMouse_ has to be
  // updated at the end of each call.
  const int dx = client.x() - lastMouse_.x(), dy = client.y() - lastMouse_.y();
  if (crosshairs_ || drag_ == TDrag::KeyCrosshair) MoveCrosshair(client);
  switch (drag_) {
    case TDrag::Texts:
    case TDrag::Objects: {
      MarkChanged();
      const int n = static_cast<int>(plot.Objects.size());
      // Several objects, or a drag begun on a text, move as one group. A single object is dragged
      // by the handle that was hit, which can also reshape it.
      if (NObjectItemsSelected(plot) > 1 || plot.EditKind == 1) {
        MoveSelectedObjects(plot, dx, dy);
      } else if (drag_ == TDrag::Objects) {
        // The index is checked against the present list, and hitObject_ serves when EditItem does
        // not name an object in it.
        const int index = (plot.EditKind == 2 && plot.EditItem >= 0 && plot.EditItem < n) ? plot.EditItem : hitObject_;
        if (index >= 0 && index < n) {
          auto& o = plot.Objects[static_cast<size_t>(index)];
          o.PrintRect = o.ObjRect;
          DragObjectHandle(o, hitHandle_, s, dx, dy, Shift(mods));
        }
      }
      MoveSelectedTexts(plot, dx, dy);
      host_.RequestRepaint();
      break;
    }
    case TDrag::Edge:
      // Only the position is noted here; the limit of the scale changes at the release.
      edgeLast_ = edge_ <= 2 ? s.X : s.Y;
      host_.RequestRepaint();
      break;
    case TDrag::PlotMove:
      MoveOutline(outline_, dx, dy, host_.TabStripHeight() + 15);
      host_.RequestRepaint();
      break;
    case TDrag::PlotResize:
      ResizeOutline(plot, outline_, s, Shift(mods));
      host_.RequestRepaint();
      break;
    case TDrag::Band:
      bandEnd_ = BandCorner(plot, bandStart_, s, Shift(mods));
      host_.RequestRepaint();
      break;
    case TDrag::NewObject:
      // pendingObject_ is the object kind plus one, so 1 is a line. Shift snaps a line and a box
      // in different ways.
      newEnd_ = !Shift(mods) ? s : (pendingObject_ == 1 ? SnapNewLine(newStart_, s) : SnapNewBox(newStart_, s));
      host_.RequestRepaint();
      break;
    case TDrag::None: {
      // Without a drag only the cursor changes. The tests run in the order of MousePress, so that
      // it shows what a press would take hold of.
      const TPlotZones zones = MakeResizeRect(plot);
      const int edge = EdgeAt(plot.Settings.PlotRect, s);
      if (pendingObject_ != 0)
        SetCursorShape(Qt::CrossCursor);
      else if (RectHolds(zones.ResizeHandle, s))
        SetCursorShape(Qt::SizeFDiagCursor);
      else if (edge == 1 || edge == 2)
        SetCursorShape(Qt::SizeHorCursor);
      else if (edge == 3 || edge == 4)
        SetCursorShape(Qt::SizeVerCursor);
      else
        SetCursorShape(Qt::ArrowCursor);
      break;
    }
    default: break;
  }
  lastMouse_ = client;
}

void TPlotEditController::MouseRelease(QPoint client, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  auto& plot = Plot();
  const TEditPoint s = Scrolled(client);
  // The mode is cleared before its work is done, so repaints and calls from here on see no drag.
  const TDrag drag = drag_;
  drag_ = TDrag::None;
  switch (drag) {
    case TDrag::Edge:
      SetLimitFromEdge(plot, edge_, edgeLast_);
      edge_ = 0;
      MarkChanged();
      break;
    case TDrag::PlotMove:
      // When the move is not applied, nothing is stored and movePlot_ stays set, so the user can
      // try again.
      if (!EndPlotMove(plot, outline_)) {
        SetCursorShape(Qt::ArrowCursor);
        host_.RequestRepaint();
        return;
      }
      MarkChanged();
      break;
    case TDrag::PlotResize:
      ResizePlot(plot, origRect_, outline_.Right, outline_.Bottom, Ctrl(mods));
      MarkChanged();
      break;
    case TDrag::Band:
      bandEnd_ = BandCorner(plot, bandStart_, s, Shift(mods));
      // Noted for AddText, which puts the next new text at this place.
      textPlace_ = TextPlaceOfClick(plot.Settings.PlotRect, bandStart_, bandEnd_);
      FinishBand(mods);
      break;
    case TDrag::NewObject: {
      newEnd_ = !Shift(mods) ? s : (pendingObject_ == 1 ? SnapNewLine(newStart_, s) : SnapNewBox(newStart_, s));
      // StartDrawing appended the object, so it is the last one; only now does it get its real
      // rectangle.
      if (!plot.Objects.empty())
        SetSmallRect(plot.Objects.back().ObjRect, newStart_.X, newStart_.Y, newEnd_.X, newEnd_.Y);
      pendingObject_ = 0;
      MarkChanged();
      break;
    }
    default: break;
  }
  host_.Store();
  dblClickActive_ = false;
  // An x of -9999 means that no crosshair is drawn; PaintOverlay tests for it.
  crosshairPos_ = QPoint(-9999, 0);
  movePlot_ = false;
  SetCursorShape(Qt::ArrowCursor);
  host_.RequestRepaint();
  emit StateChanged();
}

void TPlotEditController::FinishBand(Qt::KeyboardModifiers) {
  auto& plot = Plot();
  TSmallRect band;
  SetSmallRect(band, bandStart_.X, bandStart_.Y, bandEnd_.X, bandEnd_.Y);
  band = NormalRect(band);
  // A band under 400 square pixels counts as a click: 30 by 10 is ignored, 20 by 20 is taken. The
  // wide type is needed because the product of two 16-bit extents can exceed an int.
  const long long area = static_cast<long long>(band.Right - band.Left) * (band.Bottom - band.Top);
  if (area < 400) return;
  // Without the tool bar, or in zoom mode, the band zooms; otherwise it selects.
  if (!host_.ToolBarShown() || zoom_) {
    ZoomInto(band);
    return;
  }
  bool first = false;
  const int pending = plot.EditItem;
  selectionKind_ = SelectInBand(plot, band, first);
  if (first && pending < 0) {
    // SelectInBand has set these two for the new selection. They are saved and put back so that
    // they hold whatever NewUndo does to them.
    const int item = plot.EditItem;
    const uint8_t kind = plot.EditKind;
    NewUndo(UndoTexts | UndoObjects);
    plot.EditItem = item;
    plot.EditKind = kind;
  }
}

void TPlotEditController::ZoomInto(const TSmallRect& band) {
  zoom_ = false;
  // Storing first brings unsaved edits into the record that is duplicated next. The zoom is then
  // made on the duplicate, and the original plot keeps its scale.
  host_.Store();
  const int n = host_.WorkingPlotNumber();
  if (const TPlotRec* source = Plots.Plot(n)) {
    const TPlotRec& copy = MakeDuplicate(*source, true);
    host_.ShowPlot(copy.PlotNumber);
  }
  // Fetched after ShowPlot, which has put another plot on show.
  auto& zoomed = Plot();
  ZoomPlot(zoomed, band);
  // The zoomed scale may write longer numbers: the Y title moves left of them.
  KeepYTitleClearOfLabels(zoomed.Settings, zoomed.TextItems, zoomed.Objects, PlotTextMeasure());
  // The crosshair is held within these frame values, so they have to follow the new rectangle.
  zoomed.FrameLeft = zoomed.Settings.PlotRect.Left;
  zoomed.FrameRight = zoomed.Settings.PlotRect.Right;
  MarkChanged();
  host_.Store();
}

void TPlotEditController::DoubleClick(QPoint client, Qt::KeyboardModifiers) {
  auto& plot = Plot();
  // The double click acts where it happens: after a dialog opened by the
  // previous double click, the press before this one was taken as the end
  // of that click and left the old press point behind.
  mouseDown_ = Scrolled(client);
  const TEditPoint p = mouseDown_;
  dblClickActive_ = true;
  drag_ = TDrag::None;
  // With texts and objects both selected it is unclear which dialog is meant, so nothing opens.
  if (NTextItemsSelected(plot) > 0 && NObjectItemsSelected(plot) > 0) return;
  bool hit = false;
  if (host_.ToolBarShown()) {
    for (size_t i = 0; i < plot.TextItems.size(); ++i) {
      if (!RectHolds(TextHitBox(plot.TextItems[i]), p)) continue;
      // A selection of another kind is dropped, while texts already selected stay selected
      // together with this one.
      if (selectionKind_ != SelTexts) Unselect();
      plot.TextItems[i].Selected = 1;
      selectionKind_ = SelTexts;
      plot.HitText = static_cast<int32_t>(i);
      hit = true;
      break;
    }
  }
  ClearUndo(plot, undo_);
  if (host_.ToolBarShown()) {
    if (NTextItemsSelected(plot) > 0 && plot.HitText >= 0) {
      // The state is kept before the dialog can change the text, and thrown away if the dialog
      // reports no change. Plot() is fetched anew after the dialog.
      MakeUndo(plot, undo_, UndoTexts);
      if (host_.EditTextItem(plot.HitText))
        Plot().UndoKinds = UndoTexts;
      else
        ClearUndo(Plot(), undo_);
      Unselect();
      return;
    }
    MakeUndo(plot, undo_, UndoObjects);
    int found = -1;
    // Goes from the end of the list, so that of overlapping objects the later one is found.
    for (int i = static_cast<int>(plot.Objects.size()) - 1; i >= 0 && found < 0; --i) {
      auto& o = plot.Objects[static_cast<size_t>(i)];
      TSmallRect b = NormalRect(o.ObjRect);
      // A level or upright line has a box without area. Widening 50..50 to 49..51 gives the click
      // something to hit.
      if (b.Left == b.Right) { --b.Left; ++b.Right; }
      if (b.Top == b.Bottom) { --b.Top; ++b.Bottom; }
      if (!RectHolds(b, p)) continue;
      // The box of a slanted line is mostly empty, so the line itself has to be hit as well.
      if (o.Kind == ObjectLine) {
        uint8_t handle = 0;
        bool beep = false;
        if (!ObjectHitTest(o, p, handle, beep)) continue;
      }
      found = i;
    }
    if (found >= 0) {
      auto& o = plot.Objects[static_cast<size_t>(found)];
      if (selectionKind_ != SelectionKindOfObject(o)) UnselectAll(plot);
      o.Selected = 1;
      hit = true;
      host_.RequestRepaint();
    }
    if (NObjectItemsSelected(plot) > 0) {
      // found is -1 when the click missed but an object was selected before; StackObject then
      // looks up the selected one.
      hitObject_ = found;
      ObjectMenu(client);
      return;
    }
  }
  if (!hit) {
    const TPlotZones z = MakeResizeRect(plot);
    // The zones of the top and right axes count only when a curve uses them. A 3-D plot has no
    // axis dialogs here and goes on to the tool bar switch below.
    int axis = -1;
    if (!Is3D() && RectHolds(z.XAxisZone, p)) axis = AxisBottom;
    else if (!Is3D() && RectHolds(z.YAxisZone, p)) axis = AxisLeft;
    else if (!Is3D() && RectHolds(z.X2AxisZone, p) && SideInUse(true)) axis = AxisTop;
    else if (!Is3D() && RectHolds(z.Y2AxisZone, p) && SideInUse(false)) axis = AxisRight;
    if (axis >= 0) {
      Unselect();
      host_.EditAxis(axis);
    } else if (!Is3D() && RectHolds(NormalRect(plot.Settings.PlotRect), p)) {
      Unselect();
      host_.ModifyPlot();
    } else {
      // A double click outside the plot and its axes shows or hides the tool bar.
      host_.ShowToolBar(!host_.ToolBarShown());
    }
  }
  Unselect();
}

void TPlotEditController::DoubleClickAt(QPoint client, Qt::KeyboardModifiers mods) {
  if (host_.Printing()) return;
  mouseDown_ = Scrolled(client);
  DoubleClick(client, mods);
  // No mouse release has to follow this call, so the flag is cleared here.
  dblClickActive_ = false;
}

// Tells whether a text or object lies under the point, without selecting it and whether or not the
// tool bar is shown.
bool TPlotEditController::ItemAt(QPoint client) const {
  const TEditPoint p = Scrolled(client);
  const auto& plot = Plot();
  if (FindTextAt(plot.TextItems, p) >= 0) return true;
  for (const auto& o : plot.Objects) {
    uint8_t handle = 0;
    bool beep = false;
    if (ObjectHitTest(o, p, handle, beep)) return true;
  }
  return false;
}

void TPlotEditController::ObjectMenu(QPoint client) {
  QMenu menu(host_.EditWidget());
  menu.addAction(tr("Properties"), this, &TPlotEditController::Properties);
  menu.addSeparator();
  // Cut runs Delete, which puts the items on the clipboard and records undo first.
  menu.addAction(tr("Cut"), this, &TPlotEditController::Delete);
  menu.addAction(tr("Copy"), this, &TPlotEditController::Copy);
  menu.addSeparator();
  // Reordering needs exactly one selected object and at least one other to pass.
  const bool order = NObjectItemsSelected(Plot()) == 1 && Plot().Objects.size() > 1;
  const struct {
    const char* Text;
    TStackMove Move;
  } items[] = {{"Move Forward", StackForward},
               {"Move to Front", StackToFront},
               {"Move Backward", StackBackward},
               {"Move to Back", StackToBack}};
  for (const auto& item : items) {
    QAction* a = menu.addAction(tr(item.Text));
    a->setEnabled(order);
    // Copied so that the action holds its own value and not a reference into the local table.
    const TStackMove move = item.Move;
    connect(a, &QAction::triggered, this, [this, move] { StackObject(move); });
  }
  menu.addSeparator();
  // The menu is a local object, so OpenMenu must not return while it is still open.
  if (OpenMenu) OpenMenu(menu, client);
}

// ---- Keys

bool TPlotEditController::KeyPress(int key, Qt::KeyboardModifiers mods) {
  if (host_.Printing()) return false;
  auto& plot = Plot();
  switch (key) {
    case Qt::Key_Escape:
      host_.StopTimeSequence();
      Run.ErrorCode = 0;
      Run.StopRequested = false;
      // The drag is given up but pendingObject_ stays, so the next press starts the new object
      // again.
      if (drag_ == TDrag::Band || drag_ == TDrag::NewObject) {
        drag_ = TDrag::None;
        host_.RequestRepaint();
      }
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
      const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
      // Over a 3-D view Up and Down zoom; Left and Right do nothing.
      if (Is3D()) {
        if (dy != 0) host_.StepFocalLength(dy < 0);
        return true;
      }
      // Without a selection, Ctrl with Up or Down shifts the top axis and Ctrl with Left or Right
      // the right axis, if in use. Left and Right alone change the plot on show.
      if (NTextItemsSelected(plot) + NObjectItemsSelected(plot) == 0) {
        if (Ctrl(mods) && dy != 0 && SideInUse(true)) {
          plot.Settings.AxisShift[AxisTop] = static_cast<int16_t>(plot.Settings.AxisShift[AxisTop] + dy);
        } else if (Ctrl(mods) && dx != 0 && SideInUse(false)) {
          plot.Settings.AxisShift[AxisRight] = static_cast<int16_t>(plot.Settings.AxisShift[AxisRight] + dx);
        } else if (!Ctrl(mods) && dx != 0) {
          // Plots are numbered from 1. From plot 3 of 5 Right shows 4, and at 5 it does nothing.
          const int next = host_.WorkingPlotNumber() + dx;
          if (next >= 1 && next <= Plots.Count()) host_.ShowPlot(next);
          return true;
        } else {
          return true;
        }
        host_.Store();
        host_.RequestRepaint();
        return true;
      }
      if (plot.UndoKinds != UndoTexts) NewUndo(UndoTexts | UndoObjects);
      NudgeSelected(plot, dx, dy);
      MarkChanged();
      host_.RequestRepaint();
      return true;
    }
    case Qt::Key_Delete:
      Delete();
      return true;
    case Qt::Key_Shift:
    case Qt::Key_Control:
      // Over a 3-D view the keys read the surface where the grid planes
      // cross instead of running the crosshair.
      if (Shift(mods) && Ctrl(mods) && !crosshairs_ && Is3D() && drag_ == TDrag::None) {
        // When the host has no readout to show, the key is reported as not handled.
        if (!host_.ShowSurfaceReadout()) return false;
        surfaceReadout_ = true;
        return true;
      }
      if (Shift(mods) && Ctrl(mods) && !crosshairs_ && !Is3D() && drag_ == TDrag::None) {
        // The slots have to be set up before MoveCrosshair, which reads them for the status text.
        slots_ = SetupCrossHairs(plot);
        host_.ShowStatusBar(true);
        drag_ = TDrag::KeyCrosshair;
        // Placed at the mouse at once, without waiting for it to move.
        if (QWidget* w = host_.EditWidget()) MoveCrosshair(w->mapFromGlobal(QCursor::pos()));
        return true;
      }
      return false;
    default:
      return false;
  }
}

void TPlotEditController::KeyRelease(int key, Qt::KeyboardModifiers) {
  // Letting go of either key ends the readout, since both are needed for it.
  if (surfaceReadout_ && (key == Qt::Key_Shift || key == Qt::Key_Control)) {
    surfaceReadout_ = false;
    host_.EndSurfaceReadout();
  }
  if (drag_ != TDrag::KeyCrosshair) return;
  drag_ = TDrag::None;
  crosshairPos_ = QPoint(-9999, 0);
  host_.ShowStatusBar(false);
  host_.RequestRepaint();
}

void TPlotEditController::MoveCrosshair(QPoint client) {
  const auto& plot = Plot();
  const QPoint scroll = host_.ScrollPosition();
  // The frame is in plot coordinates and the mouse in client ones: a frame edge at 100 with a
  // scroll of 30 holds the crosshair at 70 or more.
  const int x = std::clamp<int>(client.x(), plot.FrameLeft - scroll.x(), plot.FrameRight - scroll.x());
  const int y = std::clamp<int>(client.y(), plot.FrameTop - scroll.y(), plot.FrameBottom - scroll.y());
  // A mouse outside the frame often leaves the held position unchanged; this saves a repaint and a
  // new status text.
  if (QPoint(x, y) == crosshairPos_) return;
  crosshairPos_ = QPoint(x, y);
  status_ = QString::fromStdString(CoordInfo(slots_, plot, x + scroll.x(), y + scroll.y()));
  host_.ShowStatusText(status_);
  host_.RequestRepaint();
}

// ---- Overlay

void TPlotEditController::PaintOverlay(QPainter& painter) const {
  const auto& plot = Plot();
  const QPoint scroll = host_.ScrollPosition();
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Frames round the selected text items.
  QPen red(Qt::red, 1, Qt::DotLine);
  painter.setPen(red);
  for (const auto& t : plot.TextItems) {
    if (!t.Selected) continue;
    TSmallRect b = NormalRect(t.TextRect);
    if (t.TextRect.Bottom < t.TextRect.Top) { b.Top += 6; b.Bottom += 6; }
    QRect r = ToQRect(b, scroll);
    // Very small frames are widened by 3 pixels on each side to stay visible: 2 by 2 becomes 8 by
    // 8.
    if (r.width() < 4 || r.height() < 5) r.adjust(-3, -3, 3, 3);
    painter.drawRect(r);
  }
  switch (drag_) {
    case TDrag::Band:
      painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
      painter.drawRect(QRect(QPoint(bandStart_.X, bandStart_.Y) - scroll, QPoint(bandEnd_.X, bandEnd_.Y) - scroll));
      break;
    case TDrag::PlotMove:
    case TDrag::PlotResize:
      painter.setPen(QPen(Qt::black, 1));
      painter.drawRect(ToQRect(outline_, scroll));
      break;
    case TDrag::Edge: {
      painter.setPen(QPen(Qt::red, 1));
      const QRect r = ToQRect(plot.Settings.PlotRect, scroll);
      if (edge_ <= 2)
        painter.drawLine(edgeLast_ - scroll.x(), r.top(), edgeLast_ - scroll.x(), r.bottom());
      else
        painter.drawLine(r.left(), edgeLast_ - scroll.y(), r.right(), edgeLast_ - scroll.y());
      break;
    }
    case TDrag::NewObject: {
      const QRect r(QPoint(newStart_.X, newStart_.Y) - scroll, QPoint(newEnd_.X, newEnd_.Y) - scroll);
      painter.setPen(QPen(Qt::black, 1));
      // The line uses the corners as they were drawn, so it keeps its slant when dragged up or to
      // the left. The other shapes need an ordered rectangle.
      if (pendingObject_ == 1)
        painter.drawLine(r.topLeft(), r.bottomRight());
      else if (pendingObject_ == 3)
        painter.drawEllipse(r.normalized());
      else
        painter.drawRect(r.normalized());
      break;
    }
    default: break;
  }
  if (crosshairPos_.x() != -9999) {
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(plot.FrameLeft - scroll.x(), crosshairPos_.y(), plot.FrameRight - scroll.x(), crosshairPos_.y());
    painter.drawLine(crosshairPos_.x(), plot.FrameBottom - scroll.y(), crosshairPos_.x(), plot.FrameTop - scroll.y());
  }
  painter.restore();
}

// ---- Tool bar

void TPlotEditController::AddText() {
  if (AlignEnabled()) Unselect();
  // Recorded before the text is added, so that undo brings back the list without it.
  NewUndo(UndoTexts);
  if (crosshairs_) SetCrosshairs(false);
  if (!host_.EditTextItem(-1)) {
    // A window without the text dialog asks for the text alone.
    bool ok = false;
    const QString text = QInputDialog::getText(host_.EditWidget(), tr("Add text"), tr("Text"), QLineEdit::Normal,
                                               QString(), &ok);
    if (ok && !text.isEmpty()) {
      // Tells the user before the conversion which characters the plot texts cannot hold.
      TellUnkeptText(text, "plot texts");
      auto& plot = Plot();
      const TSmallRect rect = plot.Settings.PlotRect;
      NewText(plot.TextItems, &rect, ToEngineText(text), 0, 0, 0, 12, 0, 0, 0);
      PlaceNewText(plot.TextItems, plot.TextItems.size() - 1, textPlace_);
      MarkChanged();
    }
  }
  host_.Store();
  host_.RequestRepaint();
}

// Adds a text without a dialog and returns its index, the last in the list. Without a numbered
// working plot there is no frame to place it by, so null is passed.
int TPlotEditController::AddTextItem(const std::string& text) {
  if (AlignEnabled()) Unselect();
  NewUndo(UndoTexts);
  auto& plot = Plot();
  const TSmallRect rect = plot.Settings.PlotRect;
  NewText(plot.TextItems, host_.WorkingPlotNumber() >= 1 ? &rect : nullptr, text, 0, 0, 0, 12, 0, 0, 0);
  MarkChanged();
  host_.Store();
  host_.RequestRepaint();
  return static_cast<int>(plot.TextItems.size()) - 1;
}

void TPlotEditController::StartDrawing(uint8_t kind) {
  if (host_.Printing()) return;
  if (AlignEnabled()) Unselect();
  if (crosshairs_) SetCrosshairs(false);
  // Has to come before AddDrawObject, or undo would keep the new object.
  NewUndo(UndoObjects);
  AddDrawObject(Plot().Objects, kind);
  // One more than the kind, so that 0 is free to mean that no object is waiting to be drawn.
  pendingObject_ = kind + 1;
  SetCursorShape(Qt::CrossCursor);
  emit StateChanged();
}

void TPlotEditController::AddLine() { StartDrawing(ObjectLine); }
void TPlotEditController::AddRectangle() { StartDrawing(ObjectRectangle); }
void TPlotEditController::AddEllipse() { StartDrawing(ObjectEllipse); }

void TPlotEditController::AlignButton() {
  auto& plot = Plot();
  if (plot.EditKind == 0) return;
  NewUndo(UndoTexts | UndoObjects);
  const int count = NTextItemsSelected(plot) + NObjectItemsSelected(plot);
  // A lone text item is offered the axis along which it reads.
  TAllignDlg::TPreset preset = TAllignDlg::NoPreset;
  // A single object that is not a text keeps the neutral preset, because the loop looks at texts
  // alone.
  if (count == 1)
    for (const auto& t : plot.TextItems)
      if (t.Selected) {
        if (t.Orientation == 0) preset = TAllignDlg::HorizontalText;
        if (t.Orientation == 1) preset = TAllignDlg::VerticalText;
      }
  TAllignDlg dialog(count, host_.EditWidget(), preset);
  if (dialog.exec() == QDialog::Accepted) DoAlign(dialog.AlignHorizontal, dialog.AlignVertical);
  Unselect();
}

void TPlotEditController::DoAlign(int horizontal, int vertical) {
  // The qualified name is needed: without it the member function of the same name would be found.
  kov::DoAlign(Plot(), horizontal, vertical, outline_);
  MarkChanged();
  host_.Store();
  host_.RequestRepaint();
}

// Turning the crosshairs on shows no lines yet; the first mouse move gives them a position.
void TPlotEditController::SetCrosshairs(bool down) {
  movePlot_ = false;
  crosshairs_ = down;
  crosshairPos_ = QPoint(-9999, 0);
  if (down) slots_ = SetupCrossHairs(Plot());
  host_.ShowStatusBar(down);
  host_.RequestRepaint();
  emit StateChanged();
}

void TPlotEditController::SetMovePlot(bool down) {
  movePlot_ = down;
  if (down && crosshairs_) SetCrosshairs(false);
  emit StateChanged();
}

void TPlotEditController::SetZoom(bool down) {
  if (crosshairs_) SetCrosshairs(false);
  // Stays on until a band large enough has been drawn; ZoomInto switches it off.
  zoom_ = down;
  emit StateChanged();
}

void TPlotEditController::CloseToolBar() {
  host_.ShowToolBar(false);
  Unselect();
}

// ---- Edit commands

void TPlotEditController::Undo() {
  DoUndo(Plot(), undo_);
  selectionKind_ = SelNone;
  MarkChanged();
  host_.Store();
  host_.RequestRepaint();
  emit StateChanged();
}

void TPlotEditController::Delete() {
  ClearUndo(Plot(), undo_);
  if (NTextItemsSelected(Plot()) > 0) MakeUndo(Plot(), undo_, UndoTexts);
  if (NObjectItemsSelected(Plot()) > 0) MakeUndo(Plot(), undo_, UndoObjects);
  CutToClipboard();
}

void TPlotEditController::CutToClipboard() {
  const TPlotClip clip = CutSelectedItems(Plot());
  // With nothing cut, the clipboard keeps what it holds.
  if (!clip.Empty()) {
    PutPlotItemsOnClipboard(clip);
    MarkChanged();
  }
  Unselect();
  host_.Store();
}

void TPlotEditController::Copy() { CopyPlotToClipboard(host_, host_.ToolBarShown()); }

void TPlotEditController::Paste() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  QWidget* w = host_.EditWidget();
  const bool keep = QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
  // Declared outside the block because data may point to it until the paste is done.
  QMimeData chosen;
  // A picture offered both as drawn (SVG) and as an image goes in the
  // encoding the user picks (Paste Special); a picture in one encoding only
  // (a bitmap from another program) is pasted as it is, there being nothing
  // to choose.
  if (data && !data->hasFormat(QString::fromLatin1(PlotTextsMime)) &&
      !data->hasFormat(QString::fromLatin1(PlotObjectsMime)) && data->hasImage() &&
      data->hasFormat(QStringLiteral("image/svg+xml"))) {
    const auto picture = [](int f) { return f == cfBitmap || f == cfDib || f == cfEnhancedMetafile; };
    // Format 0 means that none was chosen; data then becomes null and nothing is pasted.
    const int format = ChoosePasteFormat(w, ClipboardFormatNumbers(), picture, true);
    // The dialog has run the event loop: the clipboard is read anew.
    data = format != 0 ? QApplication::clipboard()->mimeData() : nullptr;
    // Only the chosen encoding is copied over, so PastePlotItems cannot take the other one.
    if (data && format == cfEnhancedMetafile && data->hasFormat(QStringLiteral("image/svg+xml")))
      chosen.setData(QStringLiteral("image/svg+xml"), data->data(QStringLiteral("image/svg+xml")));
    else if (data && data->hasImage())
      chosen.setImageData(data->imageData());
    data = data ? &chosen : nullptr;
  }
  if (data && PastePlotItems(Plot(), *data, w ? w->size() : QSize(800, 600), keep, host_.WorkingPlotNumber()))
    MarkChanged();
  selectionKind_ = SelNone;
  host_.Store();
  host_.RequestRepaint();
  emit StateChanged();
}

void TPlotEditController::SelectAll() {
  // An outline without width has not been set yet, so the plot's own frame stands in for it.
  selectionKind_ = SelectAllText(Plot(), outline_.Right > outline_.Left ? outline_ : Plot().Settings.PlotRect);
  host_.RequestRepaint();
  emit StateChanged();
}

void TPlotEditController::Properties() {
  auto& plot = Plot();
  if (NTextItemsSelected(plot) == 0) {
    // hitObject_ may be -1 or out of date, so it is checked against the list before use.
    if (hitObject_ >= 0 && hitObject_ < static_cast<int>(plot.Objects.size()) &&
        plot.Objects[static_cast<size_t>(hitObject_)].Kind <= ObjectPicture)
      host_.EditObject(hitObject_);
  } else if (host_.EditTextItem(plot.HitText)) {
    Plot().UndoKinds = UndoTexts;
  } else {
    ClearUndo(Plot(), undo_);
  }
  Unselect();
}

void TPlotEditController::StackObject(TStackMove move) {
  auto& plot = Plot();
  int index = hitObject_;
  // A right click beside every object: the one selected object is meant.
  if (index < 0 && NObjectItemsSelected(plot) == 1)
    for (size_t i = 0; i < plot.Objects.size(); ++i)
      if (plot.Objects[i].Selected) index = static_cast<int>(i);
  if (index < 0) return;
  // The object has a new index after the move; keeping it lets a further move act on the same
  // object.
  hitObject_ = MoveObjectInStack(plot.Objects, index, move);
  MarkChanged();
  host_.Store();
  host_.RequestRepaint();
}

}  // namespace kov
