// Edit mode of a diagram window: selection and mouse editing of items
// (select, rubber band, move, resize, new items), the keys and pop-up menus,
// the undo copies and the edit tool bar with alignment, ordering and
// grouping. In run mode the editor passes every event on (returns false).
#pragma once

#include <QPoint>
#include <QRect>
#include <qnamespace.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QString;
class QMenu;
class QPainter;
class QMouseEvent;
class QKeyEvent;
class QWidget;

namespace kov {

class TDiagramForm;
class TDiagramToolBar;
class TFormattedTextInPlace;
struct TDiagramPaintContext;
struct TDiagramTextRec;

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
  bool KeyRelease(QKeyEvent* event);
  // The pop-up menu at P (surface coordinates); true when one was shown.
  bool ContextMenu(QPoint p, QPoint global);
  // What the editor draws over the items: selection frames, the rubber band.
  void PaintOverlay(QPainter& painter, const TDiagramPaintContext& context);
  // The edit tool bar (made on first use; shown in edit mode).
  QWidget* ToolBar();
  TDiagramToolBar* EditToolBar();
  // The window's mode changed (the tool bar is shown or hidden).
  void ModeChanged(bool editMode);

  // ---- Commands (tool bar, pop-up menus, the main frame's Edit menu)
  // Edit mode on or off (the tool bar's close picture, Options > Show
  // Diagram Tool Bar).
  void HideorShowToolBar();
  void UnselectAll();
  void SelectAll();
  // The main frame's Undo: exchanges the diagram with its undo copies.
  void Undo();
  bool CanUndo() const;
  // Delete: removes the selection without touching the clipboard.
  void DeleteSelection();
  void Cut();
  void Copy();
  void Paste();
  // Properties: the dialog of the item under the last press, or of the selection.
  void Properties();
  // The dialog of drawing object Index of the model (its Properties).
  void ObjectProperties(int index);
  // The editor of the selected formatted-text object (made on first use).
  TFormattedTextInPlace& InPlaceText();
  // A new text, input or output item with the given values, placed at At
  // (diagram coordinates): what the text item dialog's OK of a new item
  // does, without the dialog. Returns its index in the model's texts.
  int AddTextItem(const TDiagramTextRec& values, QPoint at);
  // The tool bar's "Add text": the text item dialog on a new item.
  void NewTextItem();
  // The tool bar's shape tools: the next press on the surface draws a new
  // line (kind 0), rectangle (1) or ellipse (2); Esc or a right press cancels.
  void StartShapeTool(uint8_t kind);
  uint8_t PendingShapeTool() const;  // 255 none
  // A picture object made from a file Qt reads (PNG, JPEG, SVG ...); false
  // (with a message) when the file cannot be read as a picture.
  bool AddPictureFile(const std::string& fileName, QPoint at);
  void NewPicture();  // asks for the file
  void NewButton(uint8_t kind);
  void NewCheckBox();
  void NewRadioGroup();
  void NewHotArea();
  void NewFormattedText();
  // Alignment of the selection (the Align button: asks with "Alignment").
  void Align();
  void AlignSelection(int horizontal, int vertical);
  // Ordering of the current object or text item: +1 forward, +2 to front,
  // -1 backward, -2 to back.
  void Order(int how);
  void Group();
  void Ungroup();
  // The grid button: on asks for the spacing and colour; off hides the grid.
  void SetGrid(bool on);
  void ResizeWindow();
  // Align, Group and Ungroup enabled as the selection allows.
  void UpdateToolbarButtons();

  // ---- State read by painting and the main frame
  bool Dragging() const;
  // Hot areas are outlined while Ctrl and Shift are held.
  bool ShowHotAreas() const { return showHotAreas_; }
  // Alt is held.
  bool AltDown() const { return altDown_; }
  int NTextSelected() const;
  int NObjectItemsSelected() const;
  int NButtonsSelected() const;
  int NCheckBoxesSelected() const;
  int NRadioGroupsSelected() const;
  // The text item last picked by the mouse (-1 none).
  int SelectedTextItem() const { return selectedText_; }
  // The red dotted selection frame around R (diagram coordinates).
  void FrameSelected(QPainter& painter, const QRect& r) const;
  // In edit mode the status bar shows where the pointer is (P, diagram
  // coordinates) and what is going on.
  void ShowStatus(QPoint p, const QString& doing);

 private:
  struct TState;
  void SelectTextAt(int index, Qt::KeyboardModifiers mods);
  bool PressObject(QPoint p, Qt::KeyboardModifiers mods, bool unselectOthers);
  void DoubleClickAt(QPoint p, Qt::KeyboardModifiers mods);
  void ObjectDialog(int index);
  int HotAreaAt(QPoint p, bool ctrlShift) const;
  void FinishHotArea(QRect r);
  void FinishBackgroundDrag(QPoint d, bool ctrl);
  void MakeGroupPicture(int objectIndex);
  QPoint NewItemPlace() const;
  void Changed();
  bool PressControl(QPoint p, Qt::KeyboardModifiers mods);

  TDiagramForm& form_;
  std::unique_ptr<TState> s_;
  std::unique_ptr<TFormattedTextInPlace> inPlaceText_;
  TDiagramToolBar* toolBar_ = nullptr;
  int selectedText_ = -1;
  bool showHotAreas_ = false;
  bool altDown_ = false;
};

}  // namespace kov
