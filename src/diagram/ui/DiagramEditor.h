// Edit mode of a diagram window: selection and mouse editing of items
// (select, rubber band, move, resize, new items), the keys and pop-up menus,
// the undo copies and the edit tool bar with alignment, ordering and
// grouping. In run mode the editor passes every event on (returns false).
#pragma once

#include <QPoint>

class QPainter;
class QMouseEvent;
class QKeyEvent;
class QWidget;

namespace kov {

class TDiagramForm;
struct TDiagramPaintContext;

class TDiagramEditor {
 public:
  explicit TDiagramEditor(TDiagramForm& form);
  ~TDiagramEditor();

  // Mouse and keys of the window's surface (surface coordinates). True when
  // the editor used the event.
  bool MousePress(QMouseEvent* event);
  bool MouseMove(QMouseEvent* event);
  bool MouseRelease(QMouseEvent* event);
  bool MouseDoubleClick(QMouseEvent* event);
  bool KeyPress(QKeyEvent* event);
  // The pop-up menu at P (surface coordinates); true when one was shown.
  bool ContextMenu(QPoint p, QPoint global);
  // What the editor draws over the items: selection frames, the rubber band.
  void PaintOverlay(QPainter& painter, const TDiagramPaintContext& context);
  // The edit tool bar (made on first use; shown in edit mode).
  QWidget* ToolBar();
  // The window's mode changed (the tool bar is shown or hidden).
  void ModeChanged(bool editMode);

 private:
  TDiagramForm& form_;
};

}  // namespace kov
