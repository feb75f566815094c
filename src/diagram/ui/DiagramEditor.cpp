/*
 * Turns mouse, key and menu events on a diagram window in edit mode into changes of the model's
 * records. A press decides what the coming drag will be and notes it in the editor's state, each
 * move carries it on from the last pointer position, and the release finishes it. Tool bar and
 * pop-up commands work on the records of the window's level whose Selected flag is set. Drags, new
 * pictures and grouping take the model's backup before they change a record, because that copy is
 * what Undo puts back. Dialogs and menus can be answered by test seams instead of the user.
 */
#include "diagram/ui/DiagramEditor.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QSpinBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "core/UserInterface.h"
#include "core/ui/TestSeams.h"
#include "diagram/DiagramClip.h"
#include "diagram/DiagramEditing.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramAlignDlg.h"
#include "diagram/ui/DiagramAnimation.h"
#include "diagram/ui/DiagramInputEditor.h"
#include "diagram/ui/DiagramControls.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramFormattedText.h"
#include "diagram/ui/DiagramTestSeams.h"
#include "diagram/ui/DiagramToolBar.h"
#include "plot/PlotModel.h"
#include "plot/ui/ObjectDialogs.h"
#include "plot/ui/PlotCanvas.h"
#include "plot/ui/PlotTestSeams.h"
#include "platform/TextCodec.h"
#include "core/BinaryIO.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

// Leaves h and v as they were when the dialog is cancelled, so the caller may use them only after
// a true result.
bool RunAlignDialog(int count, int& h, int& v) {
  TAllignDlg dialog(count, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  h = dialog.AlignHorizontal;
  v = dialog.AlignVertical;
  return true;
}

// The three values go in as the dialog's starting state and are overwritten only on acceptance;
// SetGrid relies on this to keep its spacing and colour after a cancel.
bool RunGridDialog(int& x, int& y, int& color) {
  TDGridDlg dialog(x, y, color, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  x = dialog.SpinX->value();
  y = dialog.SpinY->value();
  color = dialog.GridColorBox->currentIndex();
  return true;
}

// A cancelled choice comes back as the empty string, which NewPicture tests before it adds
// anything.
std::string ChoosePictureFile() {
  const QString name = QFileDialog::getOpenFileName(
      QApplication::activeWindow(), QStringLiteral("Add picture"), QString(),
      QStringLiteral("Pictures (*.png *.jpg *.jpeg *.svg *.bmp *.gif *.tif *.tiff);;All files (*)"));
  return name.isEmpty() ? std::string() : ToFileName(name);
}

// A seam that is set answers in place of the menu's own event loop. A menu dismissed without a
// choice gives a null action, which callers must handle.
QAction* ExecMenu(QMenu& menu, QPoint global) {
  const auto& seam = DiagramTestSeams().ExecDiagramMenu;
  return seam ? seam(menu, global) : menu.exec(global);
}

bool TextItemDialog(TDiagramForm& form, int index, QPoint at) {
  return CallSeam(DiagramTestSeams().DiagramTextItemDialog, ExecTextItemDialog, form, index, at);
}

// A drag moves items only after this many milliseconds since the press, so
// that a click never moves anything.
int DragDelayMs() {
  // Without a seam the wait is 250 ms. A move 200 ms after the press leaves the items alone; one
  // at 300 ms moves them by the whole way since the press, because MouseMove does not advance
  // DragPoint while it waits.
  const auto& seam = DiagramTestSeams().DiagramDragDelayMs;
  return seam ? seam() : 250;
}

}  // namespace

namespace {

// What the held left button is doing, one value at a time. Text, Object and Control change the
// records with each move; HotArea, RubberBand and Background move just an outline and act at the
// release; NewShape stretches the record that the press appended.
enum class TDrag { None, Text, Object, Control, Background, HotArea, RubberBand, NewShape };

// A TSmallRect ends one past its last pixel, while QRect's corner constructor takes the last pixel
// itself. Left 10 and Right 20 therefore become a QRect from 10 to 19, still 10 wide.
QRect ToQRect(const TSmallRect& r) {
  const TSmallRect n = NormalRect(r);
  return QRect(QPoint(n.Left, n.Top), QPoint(n.Right - 1, n.Bottom - 1));
}

// The reverse of ToQRect: a QRect whose right() is 19 gives Right 20, so a rectangle survives the
// way there and back.
TSmallRect ToSmall(const QRect& r) {
  return RectToSmallRect({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

// The outline from one corner to the other: as wide and high as the pointer
// moved, so that a drag of 7 pixels gives an outline 7 pixels across.
QRect SpanRect(QPoint a, QPoint b) {
  // The corners may come in either order: (17, 5) and (10, 9) give x 10, y 5, 7 wide and 4 high.
  // The size is passed as a QSize because QRect(a, b) counts both end pixels and would be 8 wide.
  return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
               QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
}

// Ctrl alone toggles a selection and Shift alone adds to it, so the two together are free to mean
// hot areas: outlining, nudging and opening them.
bool CtrlShift(Qt::KeyboardModifiers m) { return (m & Qt::ControlModifier) && (m & Qt::ShiftModifier); }

// The wheel scrolls the window by the wheel's delta (120 a notch).
class TWheelFilter : public QObject {
 public:
  // The scroll area is also the QObject parent and deletes the filter with itself, so the raw
  // pointer does not outlive what it points to.
  explicit TWheelFilter(QScrollArea* area) : QObject(area), area_(area) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Wheel) return false;
    auto* w = static_cast<QWheelEvent*>(e);
    QScrollBar* bar = area_->verticalScrollBar();
    // The delta is positive when the wheel turns away from the user, hence the minus: one notch of
    // 120 lowers the bar's value by 120. The scroll bar itself limits the value to its range.
    bar->setValue(bar->value() - w->angleDelta().y());
    w->accept();
    // True stops the event here; passed on, the scroll area would scroll a second time by its own
    // step.
    return true;
  }

 private:
  QScrollArea* area_;
};

// The line and box dialogs of the plot window, working on the objects of a
// diagram level: a working copy holds their records; what the dialog stores
// goes back into the diagram's objects.
class TDiagramObjectsHost : public TPlotHost {
 public:
  // index_ and the working copy grow together, so working object k came from model object
  // index_[k]. Objects on levels 0, 1, 0 give index_ = {0, 2} for level 0. The pairing holds only
  // while the model's list is not reordered or resized.
  TDiagramObjectsHost(TDiagramModel& m, int level) : model_(m), level_(level) {
    for (size_t i = 0; i < m.Objects().size(); ++i)
      if (m.Objects()[i].Level() == level) {
        index_.push_back(i);
        working_.Objects.push_back(m.Objects()[i].Rec);
      }
  }
  TPlotWorkingCopy& WorkingPlot() override { return working_; }
  int WorkingPlotNumber() const override { return 0; }
  // Nothing is redrawn while the dialog works on the copy; ObjectDialog asks for one repaint after
  // it has closed.
  void RequestRepaint(const QRect&) override {}
  Extended DrawScale() const override { return 1; }
  TIntRect PaintPlot(QPainter&, Extended, bool) override { return {}; }
  // Storing is left empty because ObjectDialog calls WriteBack once the dialog has ended with a
  // result other than 0. Until then the model keeps its old records, which is what makes a cancel
  // harmless.
  void Store() override {}
  // Index of the model object a working-copy index stands for.
  int ModelIndex(int working) const {
    // With index_ = {0, 2}, working index 1 gives model index 2; a negative index or one past the
    // end gives -1.
    return working >= 0 && working < static_cast<int>(index_.size()) ? static_cast<int>(index_[static_cast<size_t>(working)])
                                                                      : -1;
  }
  // The records back into the model; deleted ones (Lines: lines, else the
  // other kinds) leave the model.
  void WriteBack(bool deletedLines, bool deletedOthers) {
    std::vector<TDiagramObject>& objects = model_.Objects();
    // An unchanged count means that nothing was deleted, so each record goes back to the place it
    // was copied from.
    if (working_.Objects.size() == index_.size()) {
      for (size_t k = 0; k < index_.size(); ++k) {
        TDrawObjectRec& target = objects[index_[k]].Rec;
        // The record's own GroupNumber is kept across the assignment, so whatever value the dialog
        // left in that field does not reach the model.
        const int16_t level = target.GroupNumber;
        target = working_.Objects[k];
        target.GroupNumber = level;
      }
      return;
    }
    // After a deletion the positions no longer pair up, so the model's list is filtered by its own
    // fields: level, Selected flag and kind. Objects of other levels and kinds beyond doPicture
    // stay, and the order of those kept does not change.
    std::vector<TDiagramObject> kept;
    for (TDiagramObject& o : objects) {
      const bool line = o.Rec.Kind == doLine;
      const bool gone = o.Level() == level_ && o.Rec.Selected &&
                        ((line && deletedLines) || (!line && o.Rec.Kind <= doPicture && deletedOthers));
      if (!gone) kept.push_back(std::move(o));
    }
    objects = std::move(kept);
  }

 private:
  TDiagramModel& model_;
  int level_;
  std::vector<size_t> index_;
  TPlotWorkingCopy working_;
};

}  // namespace

// Everything that must survive from one event to the next. MousePress resets the drag fields, so
// what a move or release reads belongs to the latest press.
struct TDiagramEditor::TState {
  // PressPoint stays put for the whole press, while DragPoint follows the pointer so that each
  // move yields only the step since the last one.
  QPoint PressPoint, DragPoint;
  QElapsedTimer PressTimer;
  // Set when a dialog is opened through the pop-up menu or ObjectProperties; it keeps
  // DialogJustClosed from being raised, so the next left press is acted on.
  bool RightPress = false;
  // Makes a drag take one backup, however many moves it consists of.
  bool BackupTaken = false;
  // While set, the next left press in edit mode is swallowed.
  bool DialogJustClosed = false;
  TDrag Drag = TDrag::None;
  TDiagramObjectHit Hit;
  // Width-to-height relation of the object as it was pressed. It is measured once, so that
  // repeated reshaping with Shift does not let rounding pile up.
  double HitAspect = 1;
  // The button, check box or radio group pressed, and whether the drag
  // resizes that radio group instead of moving it.
  TDiagramControlHit Control;
  bool ResizingRadio = false;
  QRect Band;                      // rubber band, new hot area, background outline
  // 255 means that no tool is waiting.
  uint8_t Tool = 255;              // a shape tool waiting for its press
  // Index into the model's objects, -1 when no shape is being drawn.
  int NewObject = -1;              // the object a shape tool is drawing
  // Hot area that the arrow keys moved last, -1 for none; the timer beside it tells how old that
  // answer is.
  int HotAreaCache = -1;
  QElapsedTimer HotAreaCacheTimer;
};

TDiagramEditor::TDiagramEditor(TDiagramForm& form) : form_(form), s_(std::make_unique<TState>()) {
  // A window without a scroll area gets no filter. The filter's parent is the area, so nothing
  // here has to delete it.
  if (QScrollArea* area = form_.ScrollArea()) area->viewport()->installEventFilter(new TWheelFilter(area));
}

// Defined here, where TState is complete: the unique_ptr that holds it needs the full type to
// delete it.
TDiagramEditor::~TDiagramEditor() = default;

// ---------------------------------------------------------------------------
// Selection

int TDiagramEditor::NTextSelected() const { return form_.Model().SelectedTextCount(static_cast<int16_t>(form_.WindowLevel)); }
int TDiagramEditor::NObjectItemsSelected() const {
  return form_.Model().SelectedObjectCount(static_cast<int16_t>(form_.WindowLevel));
}
int TDiagramEditor::NButtonsSelected() const { return SelectedButtonCount(form_.Model(), form_.WindowLevel); }
int TDiagramEditor::NCheckBoxesSelected() const { return SelectedCheckBoxCount(form_.Model(), form_.WindowLevel); }
int TDiagramEditor::NRadioGroupsSelected() const { return SelectedRadioGroupCount(form_.Model(), form_.WindowLevel); }

void TDiagramEditor::UnselectAll() {
  UnselectEverything(form_.Model(), form_.WindowLevel);
  s_->DialogJustClosed = false;
  // Only a drag of the background picture is called off; a drag of another sort keeps its state.
  if (s_->Drag == TDrag::Background) s_->Drag = TDrag::None;
  UpdateToolbarButtons();
  InPlaceText().Sync(false);
  form_.Surface()->update();
}

// Made on first use and then owned by the editor, so callers may ask for it at any time and get
// the same object.
TFormattedTextInPlace& TDiagramEditor::InPlaceText() {
  if (!inPlaceText_) inPlaceText_ = std::make_unique<TFormattedTextInPlace>(form_);
  return *inPlaceText_;
}

void TDiagramEditor::ObjectProperties(int index) {
  // Marks the call as a right press, so that ObjectDialog does not make the next left click
  // disappear.
  s_->RightPress = true;
  ObjectDialog(index);
}

void TDiagramEditor::SelectAll() {
  SelectEverything(form_.Model(), form_.WindowLevel);
  UpdateToolbarButtons();
  form_.Surface()->update();
}

// True while an object is moved, reshaped or drawn; text and control drags and the dotted outlines
// do not count.
bool TDiagramEditor::Dragging() const { return s_->Drag == TDrag::Object || s_->Drag == TDrag::NewShape; }

// Counts texts and objects only, since those are what alignment and grouping work on; selected
// buttons, check boxes and radio groups do not raise the number. Does nothing before the tool bar
// has been made.
void TDiagramEditor::UpdateToolbarButtons() {
  if (!toolBar_) return;
  TDiagramModel& m = form_.Model();
  const auto level = static_cast<int16_t>(form_.WindowLevel);
  const int n = m.SelectedTextCount(level) + m.SelectedObjectCount(level);
  toolBar_->Button("AlignButton")->setEnabled(n > 1);
  toolBar_->Button("GroupBtn")->setEnabled(n > 1 && !m.InputOutputSelected(level));
  // Ungrouping needs one object and no text selected, and that object must be a group. With a text
  // selected beside it n is 2 and the button stays off.
  bool group = false;
  if (n == 1 && m.SelectedObjectCount(level) == 1)
    for (const TDiagramObject& o : m.Objects())
      if (o.Level() == level && o.Rec.Selected && o.IsGroup()) group = true;
  toolBar_->Button("UnGroupBtn")->setEnabled(group);
}

// Closes a change: marks the document unsaved and the model non-empty and queues a repaint. It
// takes no backup; a caller that wants the change undoable must take one before touching the
// records.
void TDiagramEditor::Changed() {
  Workspace.DocumentSaved = false;
  form_.Model().Empty = false;
  form_.Surface()->update();
}

void TDiagramEditor::SelectTextAt(int index, Qt::KeyboardModifiers mods) {
  TDiagramModel& m = form_.Model();
  TDiagramTextRec& t = m.Texts[static_cast<size_t>(index)];
  // Ctrl toggles this text and leaves the rest alone. Without Ctrl, a press on a text that is
  // already selected keeps the whole selection, so that several items can be dragged together; on
  // an unselected one it starts a new selection unless Shift adds to the old.
  if (mods & Qt::ControlModifier) {
    t.Selected = t.Selected ? 0 : 1;
  } else {
    if (!t.Selected && !(mods & Qt::ShiftModifier)) UnselectEverything(m, form_.WindowLevel);
    t.Selected = 1;
  }
  // Set only while no first item is noted, so the item selected first keeps that role as more are
  // added. MouseMove and DoubleClickAt read it.
  if (m.FirstSelectedIndex < 0 && t.Selected) {
    m.FirstSelectedKind = TDiagramItemKind::Text;
    m.FirstSelectedIndex = index;
  }
  selectedText_ = index;
}

bool TDiagramEditor::PressObject(QPoint p, Qt::KeyboardModifiers mods, bool unselectOthers) {
  TDiagramModel& m = form_.Model();
  const TDiagramObjectHit hit = HitTestObjects(m.Objects(), form_.WindowLevel, p.x(), p.y());
  if (hit.Index < 0) return false;
  TDiagramObject& o = m.Objects()[static_cast<size_t>(hit.Index)];
  // A handle reshapes one object, so a press on it drops the rest of the selection even if the
  // object was already selected. A press on the body of a selected object keeps the selection for
  // a common drag.
  if (unselectOthers && (hit.Handle() || (!o.Rec.Selected && !(mods & Qt::ShiftModifier) && !(mods & Qt::ControlModifier))))
    UnselectEverything(m, form_.WindowLevel);
  if (m.FirstSelectedIndex < 0) {
    m.FirstSelectedKind = TDiagramItemKind::Object;
    m.FirstSelectedIndex = hit.Index;
  }
  // Ctrl may unselect the very object just noted as first; MousePress clears that note when no
  // object remains selected.
  if (mods & Qt::ControlModifier) o.Rec.Selected = o.Rec.Selected ? 0 : 1;
  else o.Rec.Selected = 1;
  s_->Hit = hit;
  s_->HitAspect = AspectOf(o.Rec.ObjRect);
  return true;
}

// Gives the first matching area in list order, or -1. Disabled areas are found only with
// ctrlShift, which lets them be edited though a plain click passes through them. The right and
// bottom edges are outside: an area from 10 to 20 contains 19 but not 20.
int TDiagramEditor::HotAreaAt(QPoint p, bool ctrlShift) const {
  const TDiagramModel& m = form_.Model();
  for (size_t i = 0; i < m.HotAreas.size(); ++i) {
    const TDiagramHotArea& h = m.HotAreas[i];
    if (h.Level != form_.WindowLevel || (!h.Enabled && !ctrlShift)) continue;
    const TSmallRect r = NormalRect(h.Bounds);
    if (p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom) return static_cast<int>(i);
  }
  return -1;
}

// A press on a button, check box or radio group of the level (their widgets
// let the mouse through in edit mode): it is selected as the press says and
// a drag moves the selection with it.
bool TDiagramEditor::PressControl(QPoint p, Qt::KeyboardModifiers mods) {
  TDiagramModel& m = form_.Model();
  const TDiagramControlHit hit = HitTestControls(m, form_.WindowLevel, p.x(), p.y());
  if (hit.Kind == TDiagramControlKind::None) return false;
  // The namespace is spelled out because this method has the same name and would otherwise hide
  // the function that changes the model.
  kov::PressControl(m, form_.WindowLevel, hit, (mods & Qt::ControlModifier) != 0, (mods & Qt::ShiftModifier) != 0);
  s_->Control = hit;
  // Decided once at the press: the drag stays a resize or a move even when the pointer later
  // leaves or reaches the corner.
  s_->ResizingRadio = hit.Kind == TDiagramControlKind::RadioGroup &&
                      AtRadioGroupCorner(m.RadioGroups[static_cast<size_t>(hit.Index)], p.x(), p.y());
  selectedText_ = -1;
  form_.Controls().Sync();
  return true;
}

// The status bar in edit mode: where the pointer is, and what it does or
// what lies under it.
void TDiagramEditor::ShowStatus(QPoint p, const QString& doing) {
  if (!form_.EditMode()) return;
  form_.StatusPanel(0)->setText(QStringLiteral(" Cursor: %1, %2").arg(p.x()).arg(p.y()));
  form_.StatusPanel(3)->setText(doing);
}

// ---------------------------------------------------------------------------
// Mouse

bool TDiagramEditor::MousePress(QMouseEvent* e) {
  // False hands the event back to the window, which is how presses in run mode and during printing
  // pass by the editor.
  if (Program.Printing || !form_.EditMode()) return false;
  const QPoint p = e->position().toPoint();
  const Qt::KeyboardModifiers mods = e->modifiers();
  TDiagramModel& m = form_.Model();
  const int level = form_.WindowLevel;
  if (e->button() == Qt::RightButton) {
    // A right press cancels a shape tool; the pop-up menu comes with the
    // context-menu event.
    if (s_->Tool != 255) {
      s_->Tool = 255;
      form_.Surface()->unsetCursor();
      return true;
    }
    return false;
  }
  if (e->button() != Qt::LeftButton) return false;
  s_->RightPress = false;
  s_->BackupTaken = false;
  // The press is used up in clearing the flag: it neither selects nor starts a drag, and the press
  // after it works as usual.
  if (s_->DialogJustClosed) {
    s_->DialogJustClosed = false;
    return true;
  }
  s_->PressPoint = s_->DragPoint = p;
  s_->PressTimer.start();
  s_->Drag = TDrag::None;
  s_->Control = {};
  s_->ResizingRadio = false;
  if (s_->Tool != 255) {
    // The shape tool's press: the shape starts here.
    m.MakeBackup();
    TDiagramObject o = NewDrawingObject(m, s_->Tool, static_cast<int16_t>(level));
    // A press at x 40 gives Left 40 and Right 41, since QRect(p, p) is one pixel wide. Right and
    // Bottom are pulled back so that the shape starts with no size.
    o.Rec.ObjRect = ToSmall(QRect(p, p));
    o.Rec.ObjRect.Right = o.Rec.ObjRect.Left;
    o.Rec.ObjRect.Bottom = o.Rec.ObjRect.Top;
    m.Objects().push_back(std::move(o));
    s_->NewObject = static_cast<int>(m.Objects().size()) - 1;
    s_->Drag = TDrag::NewShape;
    return true;
  }
  // The order of these tests decides what a press means: control, text, Ctrl and Shift for a new
  // hot area, existing hot area, object, and last the empty ground. PressControl selects while it
  // tests, so it is called once, and a control lying over a text wins.
  const int text = HitTestTexts(m.Texts, level, p.x(), p.y());
  if (PressControl(p, mods)) {
    s_->Drag = TDrag::Control;
    form_.Surface()->setCursor(s_->ResizingRadio ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
  } else if (text >= 0) {
    SelectTextAt(text, mods);
    s_->Drag = TDrag::Text;
    form_.Surface()->setCursor(Qt::SizeAllCursor);
  } else if (CtrlShift(mods)) {
    // Tested before the existing hot areas, so a new outline can begin inside one. The band stays
    // empty until the pointer moves, and FinishHotArea drops an empty one.
    s_->Drag = TDrag::HotArea;
    s_->Band = QRect();
  } else if (const int area = HotAreaAt(p, false); area >= 0) {
    // Opens the area's child window at the press; Drag stays None, so the release that follows is
    // left alone.
    OpenHotAreaWindow(area);
  } else if (PressObject(p, mods, true)) {
    // Ctrl has just unselected the last object, so there is nothing to drag and no first item.
    if (NObjectItemsSelected() == 0) {
      m.FirstSelectedIndex = -1;
      m.FirstSelectedKind = TDiagramItemKind::None;
    } else {
      s_->PressTimer.start();
      s_->Drag = TDrag::Object;
      // Indexed by the part that was hit: 4 to 11 have the sizing cursors, the rest the move
      // cursor. Part 5 shows the vertical arrow, and the clamp brings -1 to entry 0.
      static const Qt::CursorShape cursors[] = {
          Qt::SizeAllCursor, Qt::SizeAllCursor, Qt::SizeAllCursor, Qt::SizeAllCursor, Qt::SizeFDiagCursor,
          Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
          Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::SizeAllCursor, Qt::SizeAllCursor, Qt::SizeAllCursor};
      form_.Surface()->setCursor(cursors[std::clamp(s_->Hit.Part, 0, 14)]);
    }
  } else {
    selectedText_ = -1;
    UnselectEverything(m, level);
    const TDiagramWindowState* w = m.WindowOfLevel(level);
    // Shift lets a rubber band begin on top of the background picture, which would otherwise be
    // dragged.
    if (w && w->Background.Present && !(mods & Qt::ShiftModifier)) {
      const QRect picture(w->Background.OriginX, w->Background.OriginY, w->Background.ExtentX, w->Background.ExtentY);
      if (picture.contains(p)) {
        // The outline alone follows the pointer; the stored origin changes in
        // FinishBackgroundDrag.
        s_->Band = picture;
        s_->Drag = TDrag::Background;
      }
    }
    if (s_->Drag == TDrag::None) {
      s_->Drag = TDrag::RubberBand;
      s_->Band = QRect(p, p);
    }
  }
  UpdateToolbarButtons();
  // A formatted-text object selected by this press takes the typing.
  InPlaceText().Sync(true);
  form_.Surface()->update();
  return true;
}

bool TDiagramEditor::MouseMove(QMouseEvent* e) {
  if (Program.Printing) return false;
  const QPoint p = e->position().toPoint();
  const Qt::KeyboardModifiers mods = e->modifiers();
  TDiagramModel& m = form_.Model();
  const int level = form_.WindowLevel;
  // The step since the last handled move, not since the press. Cases that use it must set
  // DragPoint to p afterwards, or the same step would be added again.
  const QPoint d = p - s_->DragPoint;
  switch (s_->Drag) {
    case TDrag::HotArea:
      ShowStatus(p, QStringLiteral(" Creating new child Diagram window"));
      s_->Band = SpanRect(s_->PressPoint, p);
      form_.Surface()->update();
      return true;
    case TDrag::RubberBand:
      // Dragging up or left gives a rectangle with negative size; painting and release normalize
      // it.
      s_->Band = QRect(s_->PressPoint, p);
      form_.Surface()->update();
      return true;
    case TDrag::NewShape: {
      // The range is checked because the list may have changed since the press; true is still
      // returned, as the move belongs to this drag.
      if (s_->NewObject < 0 || s_->NewObject >= static_cast<int>(m.Objects().size())) return true;
      TDrawObjectRec& o = m.Objects()[static_cast<size_t>(s_->NewObject)].Rec;
      TIntPoint end{p.x(), p.y()};
      // Left and Top keep the press point and the other corner follows the pointer, so a shape
      // drawn leftwards has Right below Left. Code that reads the rectangle has to normalize it,
      // as DoubleClickAt does. Shift snaps a line's end through SnapLineEnd and other kinds to a
      // square.
      const TIntPoint start{o.ObjRect.Left, o.ObjRect.Top};
      if (mods & Qt::ShiftModifier) end = o.Kind == doLine ? SnapLineEnd(start, end) : SnapSquareCorner(start, end);
      o.ObjRect.Right = static_cast<int16_t>(end.X);
      o.ObjRect.Bottom = static_cast<int16_t>(end.Y);
      form_.Surface()->update();
      return true;
    }
    case TDrag::Background:
      ShowStatus(p, QStringLiteral(" Moving object"));
      s_->Band.translate(d);
      s_->DragPoint = p;
      // Shows what a release at this moment would do: with Ctrl the picture moves alone, without
      // it items of the level go along.
      form_.Surface()->setCursor(mods & Qt::ControlModifier ? Qt::SizeAllCursor : Qt::DragMoveCursor);
      form_.Surface()->update();
      return true;
    case TDrag::Text:
    case TDrag::Object:
    case TDrag::Control: {
      // A move that arrives without the left button, for instance after a release that went
      // elsewhere, must not carry the items.
      if (!form_.EditMode() || !(e->buttons() & Qt::LeftButton)) return true;
      if (s_->PressTimer.isValid() && s_->PressTimer.elapsed() < DragDelayMs()) return true;
      // A dragged button, check box or radio group names itself.
      ShowStatus(p, s_->Drag == TDrag::Control
                        ? FromEngineText(DescribeControl(m, s_->Control, MainVariableNameOf))
                        : QStringLiteral(" Moving selected items"));
      if (d.isNull()) return true;
      // Taken at the first real step, so a click without movement costs no backup and one Undo
      // brings back the state before the whole drag.
      if (!s_->BackupTaken) {
        m.MakeBackup();
        s_->BackupTaken = true;
      }
      // A control dragged takes every selected item with it.
      const bool together = s_->Drag == TDrag::Control || NObjectItemsSelected() > 1 ||
                            m.FirstSelectedKind == TDiagramItemKind::Text;
      // A lone object that was selected first is changed by the part hit at the press, which tells
      // a handle from the body. Shift asks for the proportions noted at the press to be kept.
      if (s_->Drag == TDrag::Object && !together && m.FirstSelectedKind == TDiagramItemKind::Object &&
          m.FirstSelectedIndex >= 0 && m.FirstSelectedIndex < static_cast<int>(m.Objects().size())) {
        TDiagramObject& o = m.Objects()[static_cast<size_t>(m.FirstSelectedIndex)];
        const bool keep = (mods & Qt::ShiftModifier) != 0;
        ReshapeObject(o, s_->Hit.Part, p.x(), p.y(), d.x(), d.y(), keep, s_->HitAspect);
      }
      if (s_->ResizingRadio && s_->Control.Index >= 0 &&
          s_->Control.Index < static_cast<int>(m.RadioGroups.size())) {
        // The group pressed at its corner changes its size and stays where it
        // is; whatever else is selected moves with the pointer.
        TDiagramRadioGroup& g = m.RadioGroups[static_cast<size_t>(s_->Control.Index)];
        // The pressed group belongs to the selection and would be moved with it. With Left 100 and
        // a step of 5, DragSelection may leave it at 105; putting 100 back lets the step count
        // only towards the size.
        const int16_t left = g.Left, top = g.Top;
        DragSelection(m, level, d.x(), d.y(), together);
        g.Left = left;
        g.Top = top;
        ResizeRadioGroup(g, d.x(), d.y());
      } else {
        DragSelection(m, level, d.x(), d.y(), together);
      }
      s_->DragPoint = p;
      // The widgets stand at the records' stored positions, so they have to be placed again after
      // each step.
      if (s_->Drag == TDrag::Control) form_.Controls().Sync();
      Changed();
      return true;
    }
    case TDrag::None: {
      if (!form_.EditMode()) return false;
      ShowStatus(p, FromEngineText(DescribeItemAt(m, level, p.x(), p.y(), MainVariableNameOf)));
      // Later settings override earlier ones: hand or arrow first, then the sizing cursor at a
      // radio group's corner, and the cross of a waiting shape tool last.
      form_.Surface()->setCursor(HotAreaAt(p, CtrlShift(mods)) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
      // The lower right corner of a radio group offers its resize.
      if (const TDiagramControlHit c = HitTestControls(m, level, p.x(), p.y());
          c.Kind == TDiagramControlKind::RadioGroup &&
          AtRadioGroupCorner(m.RadioGroups[static_cast<size_t>(c.Index)], p.x(), p.y()))
        form_.Surface()->setCursor(Qt::SizeFDiagCursor);
      if (s_->Tool != 255) form_.Surface()->setCursor(Qt::CrossCursor);
      return false;
    }
  }
  return false;
}

bool TDiagramEditor::MouseRelease(QMouseEvent* e) {
  if (Program.Printing) return false;
  TDiagramModel& m = form_.Model();
  // Copied and cleared before anything else, because finishing a hot area opens a dialog with its
  // own event loop, and events handled there must not find a drag still running.
  const TDrag drag = s_->Drag;
  s_->Drag = TDrag::None;
  form_.Surface()->unsetCursor();
  switch (drag) {
    case TDrag::None: return false;
    case TDrag::HotArea: {
      // The outline is taken out of the state before FinishHotArea opens its dialog, so it is not
      // painted behind it.
      const QRect r = s_->Band.normalized();
      s_->Band = QRect();
      form_.Surface()->update();
      FinishHotArea(r);
      return true;
    }
    case TDrag::Background:
      // Uses the whole way from the press, since the record has not moved during the drag: pressed
      // at (30, 40) and released at (50, 40) gives (20, 0).
      FinishBackgroundDrag(e->position().toPoint() - s_->PressPoint, e->modifiers() & Qt::ControlModifier);
      s_->Band = QRect();
      return true;
    case TDrag::RubberBand: {
      const QRect band = s_->Band;
      s_->Band = QRect();
      SelectInside(m, form_.WindowLevel, ToSmall(band.normalized()));
      UpdateToolbarButtons();
      form_.Surface()->update();
      return true;
    }
    case TDrag::NewShape:
      // A shape tool is good for one shape: afterwards the tool is put away and its button comes
      // up, and the next press selects again.
      s_->NewObject = -1;
      s_->Tool = 255;
      if (toolBar_)
        for (const char* n : {"lineButton", "BoxButton", "CircleButton"}) toolBar_->Button(n)->setDown(false);
      Changed();
      return true;
    default:
      // Text, object and control drags have already changed the model move by move, so only the
      // buttons and the picture need refreshing.
      UpdateToolbarButtons();
      form_.Surface()->update();
      return true;
  }
}

void TDiagramEditor::FinishHotArea(QRect r) {
  // An outline smaller than 50 square pixels was no hot area.
  if (r.isEmpty() || r.width() * r.height() < 50) return;
  // Outlines such as 5 by 9 (45) have been dropped by now, while 5 by 10 goes on.
  TDiagramModel& m = form_.Model();
  const TSmallRect s = ToSmall(r);
  for (const TDiagramHotArea& h : m.HotAreas) {
    if (h.Level != form_.WindowLevel) continue;
    const TSmallRect o = NormalRect(h.Bounds);
    // The comparisons are strict, so areas that merely share an edge do not overlap: a new Right
    // of 50 beside an old Left of 50 raises no question.
    const bool overlap = s.Left < o.Right && o.Left < s.Right && s.Top < o.Bottom && o.Top < s.Bottom;
    if (!overlap) continue;
    // The name fills the message's parameter and must be set before the text is shown. The
    // question comes once for each overlapped area, and an answer other than yes gives up the new
    // one.
    Run.MessageParams[1] = h.Name;
    if (DisplayMessage(MessageText(401), 3, false) != mrYes) return;
  }
  ExecHotAreaDialog(form_, -1, r);
  form_.Surface()->update();
}

void TDiagramEditor::FinishBackgroundDrag(QPoint d, bool ctrl) {
  if (d.isNull()) return;
  TDiagramModel& m = form_.Model();
  const int level = form_.WindowLevel;
  TDiagramWindowState* w = m.WindowOfLevel(level);
  if (!w) return;
  // Taken after the two checks, so a press without movement or a level without a window record
  // leaves the earlier backup in place.
  m.MakeBackup();
  w->Background.OriginX = static_cast<int16_t>(w->Background.OriginX + d.x());
  w->Background.OriginY = static_cast<int16_t>(w->Background.OriginY + d.y());
  // With Ctrl the picture slides under the items; without it the texts, objects, hot areas and
  // buttons of the level go by the same offset and keep their place on it.
  if (!ctrl) {
    for (TDiagramTextRec& t : m.Texts)
      if (t.Level == level) OffsetSmallRect(t.Bounds, d.x(), d.y());
    for (TDiagramObject& o : m.Objects())
      if (o.Level() == level) OffsetObject(o, d.x(), d.y());
    for (TDiagramHotArea& h : m.HotAreas)
      if (h.Level == level) OffsetSmallRect(h.Bounds, d.x(), d.y());
    for (TDiagramButton& b : m.Buttons)
      if (b.Level == level) {
        // A button pushed past the left or top edge is brought back to it with its size unchanged:
        // Left 5 moved by -12 is -7, and the second shift of 7 puts it at 0.
        OffsetSmallRect(b.Bounds, d.x(), d.y());
        if (b.Bounds.Left < 0) OffsetSmallRect(b.Bounds, -b.Bounds.Left, 0);
        if (b.Bounds.Top < 0) OffsetSmallRect(b.Bounds, 0, -b.Bounds.Top);
      }
  }
  Changed();
}

bool TDiagramEditor::MouseDoubleClick(QMouseEvent* e) {
  if (Program.Printing || !form_.EditMode() || e->button() != Qt::LeftButton) return false;
  // The release that ends the double click then finds no drag and does nothing.
  s_->Drag = TDrag::None;
  // The double click's own point is the press point of its second press.
  s_->PressPoint = e->position().toPoint();
  // A double click on a button, check box or radio group opens its
  // properties, as its right press does.
  TDiagramModel& m = form_.Model();
  if (const TDiagramControlHit control = HitTestControls(m, form_.WindowLevel, s_->PressPoint.x(), s_->PressPoint.y());
      control.Kind != TDiagramControlKind::None) {
    if (control.Kind == TDiagramControlKind::Button)
      ExecButtonDialog(form_, control.Index, m.Buttons[static_cast<size_t>(control.Index)].Kind, s_->PressPoint);
    else if (control.Kind == TDiagramControlKind::CheckBox)
      ExecCheckBoxDialog(form_, control.Index, s_->PressPoint);
    else
      ExecRadioGroupDialog(form_, control.Index, s_->PressPoint);
    form_.Surface()->update();
    return true;
  }
  DoubleClickAt(s_->PressPoint, e->modifiers());
  return true;
}

// Serves real double clicks, the Properties command and a right press on empty ground. The
// numbered steps run in order and the first that applies ends the call.
void TDiagramEditor::DoubleClickAt(QPoint p, Qt::KeyboardModifiers mods) {
  TDiagramModel& m = form_.Model();
  const int level = form_.WindowLevel;
  // Ctrl and Shift skip the texts and objects, so a hot area lying under them can be reached.
  const bool ctrlShift = CtrlShift(mods);
  if (!ctrlShift) {
    // 1. The first text item of the level under the point.
    for (size_t i = 0; i < m.Texts.size(); ++i) {
      const TDiagramTextRec& t = m.Texts[i];
      const TSmallRect r = NormalRect(t.Bounds);
      if (t.Level != level || p.x() < r.Left || p.x() >= r.Right || p.y() < r.Top || p.y() >= r.Bottom) continue;
      selectedText_ = static_cast<int>(i);
      TextItemDialog(form_, static_cast<int>(i), p);
      // Raised only for a left double click; after a right press the next click is to be acted on.
      s_->DialogJustClosed = !s_->RightPress;
      form_.Surface()->update();
      return;
    }
    // 2. An object: a selected one under the point or the topmost one.
    const TDiagramObjectHit top = HitTestObjects(m.Objects(), level, p.x(), p.y());
    // Goes through the list from its start and takes the first object under the point that is
    // selected or topmost. A selected object covered by others can thus still be opened.
    for (size_t i = 0; i < m.Objects().size(); ++i) {
      TDiagramObject& o = m.Objects()[i];
      if (o.Level() != level) continue;
      TSmallRect r = NormalRect(o.Rec.ObjRect);
      // A horizontal line has no height and would contain no point. Top and Bottom both at 100
      // become 99 and 101, so y 99 and y 100 hit it.
      if (r.Top == r.Bottom) {
        r.Top = static_cast<int16_t>(r.Top - 1);
        r.Bottom = static_cast<int16_t>(r.Bottom + 1);
      }
      const bool under = p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom;
      if (!under || !(o.Rec.Selected || top.Index == static_cast<int>(i))) continue;
      // With nothing selected there was no press that filled Hit; -1 says that no handle is
      // involved.
      if (NObjectItemsSelected() == 0) s_->Hit = {static_cast<int>(i), -1};
      // The object must count as selected before the dialog opens, since WriteBack removes deleted
      // records by this flag.
      o.Rec.Selected = 1;
      ObjectDialog(static_cast<int>(i));
      return;
    }
  }
  // 3. Ctrl and Shift over a hot area: its dialog.
  if (ctrlShift) {
    if (const int area = HotAreaAt(p, true); area >= 0) {
      ExecHotAreaDialog(form_, area, ToQRect(m.HotAreas[static_cast<size_t>(area)].Bounds));
      s_->DialogJustClosed = true;
      form_.Surface()->update();
      return;
    }
  }
  // 4. The selected text items.
  if (m.SelectedTextCount(static_cast<int16_t>(level)) > 0) {
    // The item noted as first is used if it is still a selected text. Otherwise the loop, which
    // does not stop at a match, ends on the last selected text of the level; the count above
    // guarantees there is one.
    int first = m.FirstSelectedKind == TDiagramItemKind::Text ? m.FirstSelectedIndex : -1;
    if (first < 0 || first >= static_cast<int>(m.Texts.size()) || !m.Texts[static_cast<size_t>(first)].Selected)
      for (size_t i = 0; i < m.Texts.size(); ++i)
        if (m.Texts[i].Level == level && m.Texts[i].Selected) first = static_cast<int>(i);
    TextItemDialog(form_, first, p);
    form_.Surface()->update();
    return;
  }
  // 5. Empty space: a child window offers its menu, the main window resizes.
  if (level != 0) {
    QMenu menu;
    QAction* properties = menu.addAction(QStringLiteral("Properties"));
    QAction* resize = menu.addAction(QStringLiteral("Resize window"));
    QAction* chosen = ExecMenu(menu, form_.Surface()->mapToGlobal(p));
    if (chosen == properties) {
      // Looks backwards from the window to the area that opens it: an area's Child is an index
      // into ChildWindows, whose Level is compared. If HotAreas[2].Child is 0 and
      // ChildWindows[0].Level is 3, the window of level 3 gets the dialog of area 2.
      for (size_t i = 0; i < m.HotAreas.size(); ++i)
        if (m.HotAreas[i].Child >= 0 && m.HotAreas[i].Child < static_cast<int>(m.ChildWindows.size()) &&
            m.ChildWindows[static_cast<size_t>(m.HotAreas[i].Child)].Level == level) {
          ExecHotAreaDialog(form_, static_cast<int>(i), ToQRect(m.HotAreas[i].Bounds));
          break;
        }
    } else if (chosen == resize) {
      ResizeWindow();
    }
    return;
  }
  ResizeWindow();
}

void TDiagramEditor::ObjectDialog(int index) {
  TDiagramModel& m = form_.Model();
  if (index < 0 || index >= static_cast<int>(m.Objects().size())) return;
  const TDiagramObject& o = m.Objects()[static_cast<size_t>(index)];
  // Painted at once rather than queued, so the selection is on screen before a modal dialog takes
  // over.
  form_.Surface()->repaint();
  if (o.Rec.Kind == doFormattedText) {
    ExecFormattedTextDialog(form_, index, QPoint(o.Rec.ObjRect.Left, o.Rec.ObjRect.Top));
  } else if (o.Rec.Kind == doPicture && o.Rec.LinkedPlot >= 1) {
    // A plot shown in the diagram is edited in the plot button's dialog.
    m.MakeBackup();
    // A false result means there is nothing to undo, so the copy is dropped.
    if (!ExecEmbeddedPlotDialog(form_, index)) m.DisposeBackup();
  } else if (o.Rec.Kind <= doPicture) {
    m.MakeBackup();
    // The dialog edits the host's copy of this level's records; the model sees nothing of it
    // before WriteBack.
    TDiagramObjectsHost host(m, form_.WindowLevel);
    int result = 0;
    // Noted now because WriteBack may replace the whole object list, after which the reference o
    // must not be read.
    const bool line = o.Rec.Kind == doLine;
    if (line) {
      TPlotLineDlg d(host, &form_, true);
      d.FormActivate();
      result = ExecDialog(PlotTestSeams().ExecLineDialog, d);
    } else {
      TPlotBoxDlg d(host, &form_, true);
      d.FormActivate();
      result = ExecDialog(PlotTestSeams().ExecBoxDialog, d);
    }
    // Result 0 is a cancel: the model is unchanged, and a kept backup would offer an Undo that
    // does nothing.
    if (result == 0) {
      m.DisposeBackup();
    } else {
      // The line dialog deletes lines and the box dialog the other kinds, so a selected object of
      // the other sort survives.
      const bool deleted = result == TObjectDlgBase::DeleteResult;
      host.WriteBack(deleted && line, deleted && !line);
      Workspace.DocumentSaved = false;
    }
  }
  // The list may have changed, so neither the selection nor indices noted before the dialog are
  // carried on.
  UnselectEverything(m, form_.WindowLevel);
  s_->DialogJustClosed = !s_->RightPress;
  UpdateToolbarButtons();
  form_.Surface()->update();
}

// ---------------------------------------------------------------------------
// Pop-up menus

bool TDiagramEditor::ContextMenu(QPoint p, QPoint global) {
  // False leaves the event to the window, which is free to show its own menu in run mode.
  if (Program.Printing || !form_.EditMode()) return false;
  TDiagramModel& m = form_.Model();
  const int level = form_.WindowLevel;
  // The arguments carry no key state, so it is read from the application for the selection rules
  // below.
  const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
  // Kept for the Properties entry, which opens its dialog at this point after the menu has closed.
  s_->PressPoint = p;
  s_->RightPress = true;
  // A right press on a button, check box or radio group opens its dialog.
  if (const TDiagramControlHit control = HitTestControls(m, level, p.x(), p.y());
      control.Kind != TDiagramControlKind::None) {
    s_->Drag = TDrag::None;
    if (control.Kind == TDiagramControlKind::Button)
      ExecButtonDialog(form_, control.Index, m.Buttons[static_cast<size_t>(control.Index)].Kind, p);
    else if (control.Kind == TDiagramControlKind::CheckBox)
      ExecCheckBoxDialog(form_, control.Index, p);
    else
      ExecRadioGroupDialog(form_, control.Index, p);
    form_.Surface()->update();
    return true;
  }
  bool hit = false, hitObject = false;
  const int text = HitTestTexts(m.Texts, level, p.x(), p.y());
  // A text is tried before an object, in the same order as a left press, and is selected by the
  // same rules.
  if (text >= 0) {
    SelectTextAt(text, mods);
    hit = true;
  } else if (PressObject(p, mods, true)) {
    hit = hitObject = true;
  }
  s_->Drag = TDrag::None;
  UpdateToolbarButtons();
  form_.Surface()->update();
  const int selected = NTextSelected() + NObjectItemsSelected();
  QMenu menu;
  QAction* properties = menu.addAction(QStringLiteral("Properties"));
  menu.addSeparator();
  QAction* cut = menu.addAction(QStringLiteral("Cut"));
  QAction* copy = menu.addAction(QStringLiteral("Copy"));
  menu.addSeparator();
  QAction *forward = nullptr, *front = nullptr, *backward = nullptr, *back = nullptr, *ungroup = nullptr,
          *group = nullptr;
  // Ordering and ungrouping suit a single item under the pointer, grouping a larger selection.
  // Entries that are not added keep their null pointers.
  if (selected <= 1 && hit) {
    forward = menu.addAction(QStringLiteral("Move Forward"));
    front = menu.addAction(QStringLiteral("Move to Front"));
    backward = menu.addAction(QStringLiteral("Move Backward"));
    back = menu.addAction(QStringLiteral("Move to Back"));
    menu.addSeparator();
    ungroup = menu.addAction(QStringLiteral("Ungroup"));
    ungroup->setObjectName(QStringLiteral("Ungroup1"));
    bool isGroup = false;
    // Hit belongs to this press only when an object was hit. Selected is asked as well because
    // Ctrl may have just unselected the group.
    if (hitObject) {
      const TDiagramObject& o = m.Objects()[static_cast<size_t>(s_->Hit.Index)];
      isGroup = o.IsGroup() && o.Rec.Selected;
    }
    ungroup->setEnabled(isGroup);
  } else if (AnythingSelected(m, level)) {
    group = menu.addAction(QStringLiteral("Group"));
    group->setObjectName(QStringLiteral("GroupMenuItem"));
    group->setEnabled(!m.InputOutputSelected(static_cast<int16_t>(level)));
  } else {
    // Nothing selected and nothing hit: a double click at the point.
    DoubleClickAt(p, mods);
    return true;
  }
  QAction* chosen = ExecMenu(menu, global);
  // Needed before the comparisons: a dismissed menu gives null, which would equal an entry that
  // was not added. With several items selected, forward is null and the dismissal would run
  // Order(1).
  if (!chosen) return true;
  if (chosen == properties) Properties();
  else if (chosen == cut) Cut();
  else if (chosen == copy) Copy();
  else if (chosen == forward) Order(1);
  else if (chosen == front) Order(2);
  else if (chosen == backward) Order(-1);
  else if (chosen == back) Order(-2);
  else if (chosen == ungroup) Ungroup();
  else if (chosen == group) Group();
  return true;
}

void TDiagramEditor::Properties() {
  TDiagramModel& m = form_.Model();
  const int level = form_.WindowLevel;
  // A single selected control opens its own dialog.
  const QPoint at = s_->PressPoint;
  // The first selected control of the level wins: buttons before check boxes before radio groups,
  // each in list order.
  for (size_t i = 0; i < m.Buttons.size(); ++i)
    if (m.Buttons[i].Level == level && m.Buttons[i].Selected) {
      ExecButtonDialog(form_, static_cast<int>(i), m.Buttons[i].Kind, at);
      return;
    }
  for (size_t i = 0; i < m.CheckBoxes.size(); ++i)
    if (m.CheckBoxes[i].Level == level && m.CheckBoxes[i].Selected) {
      ExecCheckBoxDialog(form_, static_cast<int>(i), at);
      return;
    }
  for (size_t i = 0; i < m.RadioGroups.size(); ++i)
    if (m.RadioGroups[i].Level == level && m.RadioGroups[i].Selected) {
      ExecRadioGroupDialog(form_, static_cast<int>(i), at);
      return;
    }
  const bool right = s_->RightPress;
  // Passed without modifiers, so that keys still held do not turn the call into a search for hot
  // areas.
  DoubleClickAt(at, Qt::NoModifier);
  // A dialog reached by a right press must not cost the user the next left click.
  s_->DialogJustClosed = s_->DialogJustClosed && !right;
}

// ---------------------------------------------------------------------------
// Keys

bool TDiagramEditor::KeyPress(QKeyEvent* e) {
  if (Program.Printing) return false;
  TDiagramModel& m = form_.Model();
  const int level = form_.WindowLevel;
  const Qt::KeyboardModifiers mods = e->modifiers();
  // Stands before the edit-mode test, so the outlines are switched on in run mode too. Auto-repeat
  // finds the flag set and causes no further repaints.
  if (CtrlShift(mods) && !showHotAreas_) {
    showHotAreas_ = true;
    form_.Surface()->update();
  }
  if (e->key() == Qt::Key_Alt) altDown_ = true;
  if (!form_.EditMode()) return false;
  // While a text editor has the focus, Delete and, for a single object, the arrows belong to its
  // caret and text.
  const bool richEditFocused = qobject_cast<QTextEdit*>(QApplication::focusWidget()) != nullptr;
  switch (e->key()) {
    case Qt::Key_Escape:
      // Escape gives up a waiting shape tool or a rubber band; in other states it is passed on.
      if (s_->Tool != 255 || s_->Drag == TDrag::RubberBand) {
        s_->Tool = 255;
        s_->Band = QRect();
        s_->Drag = TDrag::None;
        form_.Surface()->unsetCursor();
        if (toolBar_)
          for (const char* n : {"lineButton", "BoxButton", "CircleButton"}) toolBar_->Button(n)->setDown(false);
        form_.Surface()->update();
        return true;
      }
      return false;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int dx = e->key() == Qt::Key_Left ? -1 : e->key() == Qt::Key_Right ? 1 : 0;
      const int dy = e->key() == Qt::Key_Up ? -1 : e->key() == Qt::Key_Down ? 1 : 0;
      if (CtrlShift(mods)) {
        // The hot area under the pointer (the last answer reused for 100 ms).
        int area = s_->HotAreaCache;
        // While a key repeats, the same area goes on moving even after it has slid from under the
        // pointer. The timer restarts only at a lookup: after one at 0 ms, repeats at 30, 60 and
        // 90 reuse it and one at 120 looks again. An answer of -1 is not reused.
        if (area < 0 || area >= static_cast<int>(m.HotAreas.size()) || !s_->HotAreaCacheTimer.isValid() ||
            s_->HotAreaCacheTimer.elapsed() >= 100) {
          area = HotAreaAt(form_.Surface()->mapFromGlobal(QCursor::pos()), true);
          s_->HotAreaCache = area;
          s_->HotAreaCacheTimer.start();
        }
        if (area >= 0) {
          OffsetSmallRect(m.HotAreas[static_cast<size_t>(area)].Bounds, dx, dy);
          Changed();
        }
        return true;
      }
      // False passes the key on, so that the window can scroll or the focused editor can move its
      // caret.
      if (!AnythingSelected(m, level) || (NObjectItemsSelected() == 1 && richEditFocused)) return false;
      NudgeSelection(m, level, dx, dy);
      Changed();
      return true;
    }
    case Qt::Key_Delete:
      if (!AnythingSelected(m, level) || richEditFocused) return false;
      DeleteSelection();
      return true;
    default: return false;
  }
}

bool TDiagramEditor::KeyRelease(QKeyEvent* e) {
  if (e->key() == Qt::Key_Alt) {
    altDown_ = false;
    form_.HintLabel()->setText(QStringLiteral("    "));
  }
  if (e->key() == Qt::Key_Control || e->key() == Qt::Key_Shift) {
    // The hot-area outlines go with the keys.
    if (showHotAreas_) form_.Surface()->update();
    // The update before this only queues a paint, so clearing the flag afterwards is in time: the
    // paint already sees it off.
    showHotAreas_ = false;
  }
  // A released key ends the run of repeats; the next arrow press looks under the pointer afresh.
  s_->HotAreaCache = -1;
  s_->HotAreaCacheTimer.invalidate();
  return false;
}

// ---------------------------------------------------------------------------
// Overlay

void TDiagramEditor::FrameSelected(QPainter& p, const QRect& rect) const {
  QRect r = rect.normalized();
  if (r.width() < 4) r.adjust(-3, 0, 3, 0);
  if (r.height() < 5) r.adjust(0, -3, 0, 3);
  p.save();
  p.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
  p.restore();
}

void TDiagramEditor::PaintOverlay(QPainter& p, const TDiagramPaintContext& context) {
  // The frames are editing aids and stay out of print and pictures; MakeGroupPicture sets
  // ToPicture and so gets a group's picture without them.
  if (context.Printing || context.ToPicture || !form_.EditMode()) return;
  const TDiagramModel& m = form_.Model();
  const int level = form_.WindowLevel;
  p.save();
  // Records hold positions in the whole diagram; the shift by the scroll offset brings them to
  // what is visible.
  p.translate(-context.Scroll);
  // A Right of 9999 marks a text that has no size yet, as AddTextItem stores it, so there is no
  // rectangle to frame.
  for (const TDiagramTextRec& t : m.Texts)
    if (t.Level == level && t.Selected && t.Bounds.Right != 9999) FrameSelected(p, ToQRect(t.Bounds).adjusted(-1, -1, 1, 1));
  for (const TDiagramButton& b : m.Buttons)
    if (b.Level == level && b.Selected) FrameSelected(p, ToQRect(b.Bounds).adjusted(-2, -2, 2, 2));
  // Check boxes and radio groups store a corner and a size, so 2 pixels on each side mean 2 off
  // the corner and 4 more in width and height.
  for (const TDiagramCheckBox& c : m.CheckBoxes)
    if (c.Level == level && c.Selected) FrameSelected(p, QRect(c.Left - 2, c.Top - 2, c.Width + 4, c.Height + 4));
  for (const TDiagramRadioGroup& g : m.RadioGroups)
    if (g.Level == level && g.Selected) FrameSelected(p, QRect(g.Left - 2, g.Top - 2, g.Width + 4, g.Height + 4));
  // The band is normalized for drawing because a rubber band pulled up or left has a negative
  // size.
  if ((s_->Drag == TDrag::RubberBand || s_->Drag == TDrag::HotArea || s_->Drag == TDrag::Background) &&
      !s_->Band.isNull()) {
    p.setPen(QPen(s_->Drag == TDrag::HotArea ? Qt::red : Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(s_->Band.normalized());
  }
  p.restore();
}

// ---------------------------------------------------------------------------
// Mode and tool bar

TDiagramToolBar* TDiagramEditor::EditToolBar() {
  if (!toolBar_) {
    // As a child of the viewport the bar stays in place while the surface scrolls beneath it, and
    // Qt deletes it with its parent.
    QWidget* parent = form_.ScrollArea() ? form_.ScrollArea()->viewport() : form_.Surface();
    toolBar_ = new TDiagramToolBar(*this, parent);
    toolBar_->hide();
    // Called while the user drags the bar. It keeps the recorded size and changes the corner only,
    // so the bar reappears there the next time edit mode begins.
    toolBar_->Moved = [this](QPoint at) {
      ShowStatus(form_.Surface()->mapFromGlobal(QCursor::pos()), QStringLiteral(" Moving Toolbar"));
      if (TDiagramWindowState* w = form_.Model().WindowOfLevel(form_.WindowLevel)) {
        const int width = w->ToolBar.Right - w->ToolBar.Left, height = w->ToolBar.Bottom - w->ToolBar.Top;
        w->ToolBar = RectToSmallRect({at.x(), at.y(), at.x() + width, at.y() + height});
      }
      Workspace.DocumentSaved = false;
    };
  }
  return toolBar_;
}

QWidget* TDiagramEditor::ToolBar() { return EditToolBar(); }

void TDiagramEditor::HideorShowToolBar() {
  // A distributable program is never edited.
  if (Run.DistributableMode && !form_.EditMode()) return;
  form_.SetEditMode(!form_.EditMode());
}

void TDiagramEditor::ModeChanged(bool editMode) {
  TDiagramModel& m = form_.Model();
  TDiagramToolBar* bar = EditToolBar();
  // Cleared first, because entering edit mode during an animation puts the cancel code here, and
  // the running calculation has to find it.
  Run.ErrorCode = 0;
  TDiagramWindowState* w = m.WindowOfLevel(form_.WindowLevel);
  s_->Tool = 255;
  s_->Drag = TDrag::None;
  if (editMode) {
    // Entering edit mode ends a running animation's calculation.
    if (Run.AnimationRunning) Run.ErrorCode = msgCancelledByUser;
    // Used when the level has no window record to remember a place.
    QPoint at(15, 15);
    if (w) at = QPoint(w->ToolBar.Left, w->ToolBar.Top);
    // The panel stays inside the client area.
    const QWidget* client = bar->parentWidget();
    // The far edges are corrected first and zero last, so a bar larger than the window keeps its
    // upper left corner in view: 300 wide in 200 gives -100, then 0.
    if (at.x() + bar->width() >= client->width()) at.setX(client->width() - bar->width());
    if (at.y() + bar->height() >= client->height()) at.setY(client->height() - bar->height());
    at.setX(std::max(0, at.x()));
    at.setY(std::max(0, at.y()));
    bar->move(at);
    bar->show();
    bar->raise();
    // The check mark merely mirrors ShowGrid here; unblocked, changing it would send the button's
    // signals as if the user had clicked.
    bar->Button("DrawGridB")->blockSignals(true);
    bar->Button("DrawGridB")->setChecked(w && w->ShowGrid);
    bar->Button("DrawGridB")->blockSignals(false);
    if (w) w->ToolBar = RectToSmallRect({at.x(), at.y(), at.x() + bar->width(), at.y() + bar->height()});
  } else {
    bar->hide();
    // Leaving edit mode gives up the backup, so an Undo does not reach back past the switch.
    m.DisposeBackup();
  }
  if (w) w->ToolBarShown = editMode ? 1 : 0;
  UnselectEverything(m, form_.WindowLevel);
  // A dialog closed before the switch has nothing to do with the next
  // click after it: that click selects.
  s_->DialogJustClosed = false;
  InPlaceText().Sync(false);
  selectedText_ = -1;
  UpdateToolbarButtons();
  Workspace.DocumentSaved = false;
  form_.Surface()->update();
}

// ---------------------------------------------------------------------------
// Undo and the clipboard

void TDiagramEditor::Undo() {
  TDiagramModel& m = form_.Model();
  // The in-place editor and the drop-down lists know their inputs by their
  // place in the text list, which the restored list need not share: what was
  // typed goes to its own input first (a refused value keeps its editor and
  // nothing is undone), and the editor starts afresh afterwards.
  if (!form_.UnloadHide()) return;
  // On the level the copies were taken on the window takes back its size
  // (and a second Undo gives it the size it had).
  form_.NoteClientSize();
  m.RestoreBackup();
  form_.Inputs().Reset();
  // Read after the restore, since the level and the client size compared here are those of the
  // copy. On another level the window keeps its size.
  if (m.Undo.Taken && m.Undo.Level == form_.WindowLevel) form_.SetClientSize(m.ClientWidth, m.ClientHeight);
  // The restored lists may hold other controls or other positions, so the widgets are matched to
  // them again.
  form_.Controls().Sync();
  form_.Surface()->update();
}

bool TDiagramEditor::CanUndo() const { return form_.Model().Undo.Taken; }

void TDiagramEditor::DeleteSelection() {
  // Removing items shifts the inputs behind them in the list, by whose place
  // the in-place editor knows its input: what was typed is committed first.
  if (!form_.UnloadHide()) return;
  // Delete and Cut share this routine; the flag is true here and false in Cut.
  DiagramCuttoClip(form_, true);
  form_.Inputs().Reset();
  UpdateToolbarButtons();
  form_.Surface()->update();
}

void TDiagramEditor::Cut() {
  // Cut takes the selected items; with none it would put a picture of the
  // whole window on the clipboard in place of what the user copied there.
  if (NTextSelected() + NObjectItemsSelected() + NButtonsSelected() + NCheckBoxesSelected() +
          NRadioGroupsSelected() == 0)
    return;
  if (!form_.UnloadHide()) return;
  DiagramCuttoClip(form_, false);
  form_.Inputs().Reset();
  UpdateToolbarButtons();
  form_.Surface()->update();
}

void TDiagramEditor::Copy() { DiagramCopytoClip(form_); }

void TDiagramEditor::Paste() {
  DiagramPaste(form_);
  UpdateToolbarButtons();
  form_.Surface()->update();
}

// ---------------------------------------------------------------------------
// New items

QPoint TDiagramEditor::NewItemPlace() const { return form_.ScrollPosition() + QPoint(30, 30); }

int TDiagramEditor::AddTextItem(const TDiagramTextRec& values, QPoint at) {
  TDiagramModel& m = form_.Model();
  m.MakeBackup();
  UnselectEverything(m, form_.WindowLevel);
  TDiagramTextRec& t = m.NewText(values.Text, values.Kind, static_cast<int16_t>(form_.WindowLevel));
  // NewText has chosen a place for the item. It is noted now because the assignment below
  // overwrites the whole record, place included.
  const TSmallRect placed = t.Bounds;
  t = values;
  t.Level = static_cast<int16_t>(form_.WindowLevel);
  t.Selected = 0;
  // A negative coordinate, such as the (-1, -1) of a caller without a position, asks for the
  // model's place.
  if (at.x() >= 0 && at.y() >= 0) {
    t.Bounds.Left = static_cast<int16_t>(at.x());
    t.Bounds.Top = static_cast<int16_t>(at.y());
  } else {
    t.Bounds.Left = placed.Left;
    t.Bounds.Top = placed.Top;
  }
  // A record without a usable size gets 9999 in both fields, the mark for a size still unknown.
  if (values.Bounds.Right == 9999 || values.Bounds.Right <= values.Bounds.Left) {
    t.Bounds.Right = t.Bounds.Bottom = 9999;
  } else {
    // The size is carried to the new corner: a text from 10 to 60 placed at 100 ends at 150.
    t.Bounds.Right = static_cast<int16_t>(t.Bounds.Left + (values.Bounds.Right - values.Bounds.Left));
    t.Bounds.Bottom = static_cast<int16_t>(t.Bounds.Top + (values.Bounds.Bottom - values.Bounds.Top));
  }
  Changed();
  // The new text is the last of the list, so this is its index until the list is changed.
  return static_cast<int>(m.Texts.size()) - 1;
}

void TDiagramEditor::NewTextItem() {
  UnselectAll();
  form_.Model().MakeBackup();
  if (toolBar_) toolBar_->Button("TextButton")->setDown(true);
  // The model places a new text item: the first at (25, 50), each next one
  // a line below the last.
  if (TextItemDialog(form_, -1, QPoint(-1, -1))) Changed();
  if (toolBar_) toolBar_->Button("TextButton")->setDown(false);
  UpdateToolbarButtons();
}

void TDiagramEditor::StartShapeTool(uint8_t kind) {
  if (Program.Printing || !form_.EditMode()) return;
  // Comes before the tool is set, so the selection is gone when the next press appends its shape.
  UnselectAll();
  s_->Tool = kind;
  form_.Surface()->setCursor(Qt::CrossCursor);
  if (toolBar_) {
    // A kind that is neither line nor rectangle lights the circle's button. It stays down until
    // the release of the new shape or Escape raises it.
    const char* name = kind == doLine ? "lineButton" : kind == doRectangle ? "BoxButton" : "CircleButton";
    toolBar_->Button(name)->setDown(true);
  }
}

uint8_t TDiagramEditor::PendingShapeTool() const { return s_->Tool; }

bool TDiagramEditor::AddPictureFile(const std::string& fileName, QPoint at) {
  QFile file(FromFileName(fileName));
  QByteArray data;
  // A pipe, a device or a kernel file (/proc) would hold the program.
  if (NonRegularFileKind(fileName).empty() && file.open(QIODevice::ReadOnly)) data = file.readAll();
  // Stays invalid if the file cannot be opened, is empty or cannot be decoded, so all these cases
  // end in the one message below.
  QSize size;
  if (!data.isEmpty()) {
    QSvgRenderer svg(data);
    // SVG is recognised by the content, not by the file's extension, and must also parse;
    // otherwise the data is tried as a raster image.
    if (data.contains("<svg") && svg.isValid()) {
      size = svg.defaultSize();
    } else {
      QBuffer buffer(&data);
      QImageReader reader(&buffer);
      // Decoded in full just to learn the size and to refuse data that only looks like a picture;
      // the decoded image is not kept.
      const QImage image = reader.read();
      if (!image.isNull()) size = image.size();
    }
  }
  if (!size.isValid() || size.isEmpty()) {
    Run.MessageParams[1] = NotedFileName(fileName);
    DisplayMessage(MessageText(msgDiagramPictureUnreadable), 0, true);
    return false;
  }
  TDiagramModel& m = form_.Model();
  // Taken after the file has proved readable, so a refused file leaves the earlier Undo intact.
  m.MakeBackup();
  UnselectEverything(m, form_.WindowLevel);
  TDiagramObject o = NewDrawingObject(m, doPicture, static_cast<int16_t>(form_.WindowLevel));
  // One picture pixel becomes one diagram pixel: 640 by 480 at (30, 30) reaches to 670 and 510.
  o.Rec.ObjRect = RectToSmallRect({at.x(), at.y(), at.x() + size.width(), at.y() + size.height()});
  // The record keeps the file's own bytes, so the diagram does not depend on the file afterwards
  // and an SVG stays scalable.
  o.Rec.Picture.assign(data.begin(), data.end());
  o.Rec.LineType = 1;
  m.Objects().push_back(std::move(o));
  Changed();
  return true;
}

void TDiagramEditor::NewPicture() {
  const std::string file = CallSeam(DiagramTestSeams().ChooseDiagramPicture, ChoosePictureFile);
  if (!file.empty()) AddPictureFile(file, NewItemPlace());
}

namespace {

// "Select Type": a calculate button or the animation bar. 0 Cancel,
// 1 "Calculation Button", 2 "Animation Control Bar".
int AskCalculateButtonType(QWidget* parent) {
  if (DiagramTestSeams().AskCalculateButtonType) return DiagramTestSeams().AskCalculateButtonType();
  // The dialog lives on the stack and owns its widgets, so they go with it on return.
  QDialog d(parent);
  d.setWindowTitle(QStringLiteral("Select Type"));
  auto* box = new QVBoxLayout(&d);
  auto* button = new QRadioButton(QStringLiteral("Calculation Button"), &d);
  auto* bar = new QRadioButton(QStringLiteral("Animation Control Bar"), &d);
  button->setChecked(true);
  box->addWidget(button);
  box->addWidget(bar);
  auto* keys = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  QObject::connect(keys, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(keys, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  box->addWidget(keys);
  if (d.exec() != QDialog::Accepted) return 0;
  return bar->isChecked() ? 2 : 1;
}

}  // namespace

void TDiagramEditor::NewButton(uint8_t kind) {
  UnselectAll();
  // On the main window while the animation bar is hidden, the calculate
  // button's command also offers the animation bar.
  if (kind == dbCalculate && form_.WindowLevel == 0 && form_.Model().Main.AnimationBarHidden) {
    const int choice = AskCalculateButtonType(&form_);
    if (choice == 0) return;
    if (choice == 2) {
      const TDiagramWindowState& s = form_.Model().Main;
      // Shown at the place kept in the main window's record, without opening the button dialog.
      form_.Animation().ShowBar(QPoint(s.AnimationBarLeft, s.AnimationBarTop));
      form_.Surface()->update();
      return;
    }
  }
  // A new button's dialog offers the place (10, 10).
  ExecButtonDialog(form_, -1, kind, QPoint());
  form_.Surface()->update();
}

void TDiagramEditor::NewCheckBox() {
  UnselectAll();
  // The dialog offers the item's own place (10, 10).
  ExecCheckBoxDialog(form_, -1, QPoint());
  form_.Surface()->update();
}

void TDiagramEditor::NewRadioGroup() {
  UnselectAll();
  ExecRadioGroupDialog(form_, -1, QPoint());
  form_.Surface()->update();
}

void TDiagramEditor::NewHotArea() {
  UnselectAll();
  ExecHotAreaDialog(form_, -1, QRect(NewItemPlace(), QSize(100, 60)));
  form_.Surface()->update();
}

void TDiagramEditor::NewFormattedText() {
  UnselectAll();
  form_.Model().MakeBackup();
  ExecFormattedTextDialog(form_, -1, NewItemPlace());
  form_.Surface()->update();
}

// ---------------------------------------------------------------------------
// Alignment, ordering, grouping, grid, size

void TDiagramEditor::Align() {
  TDiagramModel& m = form_.Model();
  const auto level = static_cast<int16_t>(form_.WindowLevel);
  const int count = m.SelectedTextCount(level) + m.SelectedObjectCount(level);
  QToolButton* button = toolBar_ ? toolBar_->Button("AlignButton") : nullptr;
  // Leaves before the backup, so a selection too small to align does not replace an earlier Undo.
  if (count <= 1) return;
  m.MakeBackup();
  if (button) button->setDown(true);
  int h = 0, v = 0;
  if (CallSeam(DiagramTestSeams().DiagramAlignDialog, RunAlignDialog, count, h, v)) AlignSelection(h, v);
  if (button) button->setDown(false);
  UnselectAll();
}

void TDiagramEditor::AlignSelection(int horizontal, int vertical) {
  // Centring on an axis is the plot window's; the diagram has no axes.
  form_.Model().AlignSelection(static_cast<int16_t>(form_.WindowLevel), horizontal == alAxis ? 0 : horizontal,
                               vertical == alAxis ? 0 : vertical);
  Changed();
}

void TDiagramEditor::Order(int how) {
  TDiagramModel& m = form_.Model();
  const auto level = static_cast<int16_t>(form_.WindowLevel);
  bool moved = false;
  // How is 1 or 2 for a step forward or to the front, and -1 or -2 for the way back. A single
  // selected object goes before a single selected text; with several of both nothing moves. The
  // loops stop after MoveItem because it shifts the indices they run over.
  if (m.SelectedObjectCount(level) == 1) {
    for (size_t i = 0; i < m.Objects().size(); ++i)
      if (m.Objects()[i].Level() == level && m.Objects()[i].Rec.Selected) {
        moved = m.MoveItem(TDiagramItemKind::Object, static_cast<int>(i), how);
        break;
      }
  } else if (m.SelectedTextCount(level) == 1) {
    for (size_t i = 0; i < m.Texts.size(); ++i)
      if (m.Texts[i].Level == level && m.Texts[i].Selected) {
        moved = m.MoveItem(TDiagramItemKind::Text, static_cast<int>(i), how);
        break;
      }
  }
  // List indices changed: the first selected item is looked up again.
  m.FirstSelectedIndex = -1;
  m.FirstSelectedKind = TDiagramItemKind::None;
  // An item already at the end it was sent to does not move, and the document is not marked as
  // changed.
  if (moved) Changed();
}

void TDiagramEditor::Group() {
  TDiagramModel& m = form_.Model();
  const auto level = static_cast<int16_t>(form_.WindowLevel);
  if (m.SelectedTextCount(level) + m.SelectedObjectCount(level) == 0) return;
  m.MakeBackup();
  if (!m.GroupSelection(level)) return;
  // GroupSelection puts the new group at the end of the list, which is where its picture is
  // stored.
  MakeGroupPicture(static_cast<int>(m.Objects().size()) - 1);
  selectedText_ = -1;
  UpdateToolbarButtons();
  Changed();
}

void TDiagramEditor::MakeGroupPicture(int index) {
  // The group's picture is its members drawn by the window's own painting,
  // as an SVG picture of the group's size: the window's lists hold only the
  // members while it is drawn.
  TDiagramModel& m = form_.Model();
  TDiagramObject& group = m.Objects()[static_cast<size_t>(index)];
  const TDiagramObjectList& members = group.Members.front();
  const TSmallRect b = NormalRect(group.Rec.ObjRect);
  // Copies, because the group itself must keep its members while the window draws them.
  std::vector<TDiagramTextRec> texts = members.Texts;
  std::vector<TDiagramObject> objects = members.Objects;
  std::vector<TDiagramButton> buttons;
  std::vector<TDiagramCheckBox> checkBoxes;
  std::vector<TDiagramRadioGroup> radioGroups;
  std::vector<TDiagramHotArea> hotAreas;
  TDiagramBackground background;
  TDiagramWindowState* w = m.WindowOfLevel(form_.WindowLevel);
  // Being made of swaps, it undoes itself when called twice. The background is exchanged as well,
  // so the window's picture is not drawn into the group's.
  auto exchange = [&] {
    std::swap(m.Texts, texts);
    std::swap(m.Objects(), objects);
    std::swap(m.Buttons, buttons);
    std::swap(m.CheckBoxes, checkBoxes);
    std::swap(m.RadioGroups, radioGroups);
    std::swap(m.HotAreas, hotAreas);
    if (w) std::swap(w->Background, background);
  };
  // From here to the second call the window's own items lie in the local lists, so no return may
  // come between the two.
  exchange();
  QByteArray svg;
  {
    // The inner block ends the painter and the generator before the bytes are read; the SVG is
    // complete only once painting has ended.
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // At least one pixel each way, since a group made of a single straight line could have no
    // height or no width.
    const QSize size(std::max(1, b.Right - b.Left), std::max(1, b.Bottom - b.Top));
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter(&generator);
    TDiagramPaintContext context;
    context.ToPicture = true;
    // Scrolling to the group's corner puts that corner at the picture's origin: for a group at
    // (120, 80), an item at (130, 85) is drawn at (10, 5).
    context.Scroll = QPoint(b.Left, b.Top);
    // Noted before the painting, which knows the members alone, and joined in again afterwards so
    // that the window's bounds still cover its other items.
    const QRect bounds = form_.ItemBounds();
    form_.PaintDiagram(painter, context);
    painter.end();
    form_.WidenItemBounds(bounds);
  }
  exchange();
  // The group is looked up again by its index, now that the window's lists are back in place.
  m.Objects()[static_cast<size_t>(index)].Rec.Picture.assign(svg.begin(), svg.end());
}

void TDiagramEditor::Ungroup() {
  TDiagramModel& m = form_.Model();
  m.MakeBackup();
  // Zero means that no group was selected; the backup is dropped because nothing has changed.
  if (m.UngroupSelection(static_cast<int16_t>(form_.WindowLevel)) == 0) {
    m.DisposeBackup();
    return;
  }
  UnselectEverything(m, form_.WindowLevel);
  UpdateToolbarButtons();
  Changed();
}

void TDiagramEditor::SetGrid(bool on) {
  TDiagramWindowState* w = form_.Model().WindowOfLevel(form_.WindowLevel);
  if (!w) return;
  w->ShowGrid = on ? 1 : 0;
  if (on) {
    // A spacing of 0 means none has been chosen yet: 24 and colour 9 are filled in as the dialog's
    // starting values.
    if (w->GridX == 0) {
      w->GridX = 24;
      w->GridColor = 9;
    }
    if (w->GridY == 0) w->GridY = 24;
    int x = w->GridX, y = w->GridY, color = w->GridColor;
    // Opens only when the grid is switched on. After a cancel the grid stays on with the values
    // above.
    if (CallSeam(DiagramTestSeams().DiagramGridDialog, RunGridDialog, x, y, color)) {
      // The dialog works with int and the record with 16 bits; the clamp keeps a large number from
      // wrapping into another sign.
      w->GridX = static_cast<int16_t>(std::clamp(x, -32768, 32767));
      w->GridY = static_cast<int16_t>(std::clamp(y, -32768, 32767));
      w->GridColor = static_cast<int16_t>(color);
    }
  }
  // Brings the button into line when the command did not come from it; its signals are blocked so
  // that the correction does not count as another click.
  if (toolBar_ && toolBar_->Button("DrawGridB")->isChecked() != on) {
    toolBar_->Button("DrawGridB")->blockSignals(true);
    toolBar_->Button("DrawGridB")->setChecked(on);
    toolBar_->Button("DrawGridB")->blockSignals(false);
  }
  form_.Surface()->update();
}

void TDiagramEditor::ResizeWindow() {
  DiagramResizeWindow(form_);
  form_.Surface()->update();
}

}  // namespace kov
