// The Formatted Equations window: the compiled equations of the open document
// typeset in mathematical notation (FormattedLayout, FormattedDraw and the
// drawing pass of FormattedPass), scrolled, with items the user selects by a
// click and moves by dragging; its pop-up menu jumps to an equation in the
// Equations window, switches the units of constants and variables, copies
// the selection and jumps to bookmarks. It prints into the running print job
// and copies one equation as a picture (PNG and SVG) or several as rich text.
#pragma once

#include <QPoint>
#include <QPointer>
#include <memory>

#include "core/ui/ChildForm.h"
#include "views/FormattedPass.h"
#include "views/ui/FormattedPrint.h"

class QMenu;
class QAction;
class QScrollArea;
class QPainter;
class QMimeData;

namespace kov {

class TFormattedCanvasWidget;

class TFormattedForm : public TGForm {
  Q_OBJECT

 public:
  explicit TFormattedForm(QMdiArea* area = FrameClientArea());
  ~TFormattedForm() override;

  TFormattedView View;
  int SizeCode = 0;  // the screen text size code

  // One drawing pass onto Painter (the window, an image or a picture). A
  // layout failure closes the window and shows the message at the equation
  // in the Equations window.
  void DrawFormatEqns(QPainter& painter, bool copyingPicture = false);
  // Prints every formatted equation into the running print job, from its
  // current line on.
  void Print();
  // Lays out everything again (the next paint).
  void Refresh();
  // Another document was read: what the user selected and dragged among the
  // equations that went is forgotten, and the new equations are shown.
  void DocumentReplaced();
  // One pass without drawing anything visible: the items and the content
  // size of the equations as they are now.
  void LayOutAll();

  bool IsSelected(bool equationsOnly) const { return View.IsSelected(equationsOnly); }
  void SelectAll();
  void UnselectAll();

  // The mouse in document coordinates: a press and release within a pixel
  // toggles the item's selection; a longer drag moves it.
  // A press counts only while this window is the frame's active child and
  // not within ClickGuardMs of its activation: the click that brings the
  // window forward neither selects nor drags.
  static constexpr uint32_t ClickGuardMs = 100;
  void MousePress(QPoint p);
  void MouseMove(QPoint p);
  void MouseRelease(QPoint p);
  bool Dragging() const { return dragging_ || draggingComment_; }

  // The pop-up menu prepared for a right-click at P (document coordinates).
  QMenu* PopupMenu() const { return popup_; }
  void PreparePopup(QPoint p);
  QAction* JumpItem() const { return jump_; }
  QAction* CopyPicItem() const { return copyPic_; }
  QAction* CopyLatexItem() const { return copyLatex_; }
  QAction* CopyMathTypeItem() const { return copyMathType_; }
  // "Copy as KOV picture": with Shift and Ctrl held, the inspection of the
  // equation editor's text form on the clipboard (its bytes as decimal
  // numbers, back on the clipboard as text); otherwise CopytoClip.
  void CopyPicClick();
  QAction* ConstantUnitsItem() const { return constUnits_; }
  QAction* VariableUnitsItem() const { return varUnits_; }

  // Selects the equation's text in the Equations window and brings it up.
  void doJumptoEquation(TEquationRec* e);
  // Scrolls to the equation before the editor's caret.
  void doJumptoFMTEquation();
  void doBookmark(int index);

  // Copies the selection: one equation as a picture (PNG and SVG), anything
  // else as rich text with the pictures embedded; the selection is consumed.
  void CopytoClip();
  void CopyasLaTeX1Click();
  void CopyasMathType1Click();
  // The picture of one equation (for the copies and tests).
  // IndentLevel and PendingElseMarker: the block structure the window laid
  // the statement out in (TFormatItemRec).
  QImage EquationPicture(TEquationRec* e, int routine, int problem, QByteArray* svg = nullptr,
                         int indentLevel = 0, int pendingElseMarker = 0);

  QScrollArea* ScrollArea() const { return scroll_; }
  QWidget* Canvas() const;
  // Set by the frame's command that opens the window: the next paint
  // scrolls to the equation at the editor's caret.
  bool JumpPending = false;

  void PaintCanvas(QPainter& painter);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void FormActivate();
  void ApplyContentSize();
  QMimeData* PictureMime(const QImage& image, const QByteArray& svg) const;

  QScrollArea* scroll_ = nullptr;
  TFormattedCanvasWidget* canvas_ = nullptr;
  QMenu* popup_ = nullptr;
  QAction* jump_ = nullptr;
  QAction* constUnits_ = nullptr;
  QAction* varUnits_ = nullptr;
  QAction* copyPic_ = nullptr;
  QAction* copyLatex_ = nullptr;
  QAction* copyMathType_ = nullptr;
  TEquationRec* jumpTarget_ = nullptr;
  bool dragging_ = false, draggingComment_ = false;
  int dragItem_ = -1;
  TFormatObjectKey dragComment_;
  QPoint dragStart_, dragPoint_;
  bool suppressPaint_ = false;
  bool closing_ = false;
  uint32_t activatedAt_ = 0;  // tick count of the last activation
};

// Opens the window (made on first use) after compiling the equations; false
// when the compile failed.
bool ShowFormattedEquations();
// Registers the window's printer with the print-job service.
void RegisterFormattedPrinter();

}  // namespace kov
