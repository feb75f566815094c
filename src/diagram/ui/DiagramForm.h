// The diagram window: a picture of the problem that the user draws, with
// input boxes that feed the solver, output boxes that show results, buttons,
// check boxes, radio groups, drawing objects and hot areas that open child
// diagram windows. Every item lives in the model (Diagram()); a window shows
// and edits the items of its own level: 0 for the main window, n for the
// child window that the n-th hot area opened.
//
// The window is in edit mode while its edit tool bar is shown and in run mode
// otherwise. The window itself paints, scrolls and handles run-mode input;
// editing with the mouse and keys is the editor's (TDiagramEditor), the
// widgets of buttons, check boxes and radio groups are kept by
// TDiagramControls, the animation bar and movie items by TDiagramAnimation.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "core/ui/ChildForm.h"
#include "diagram/DiagramModel.h"

class QPainter;
class QScrollArea;
class QMouseEvent;
class QKeyEvent;
class QContextMenuEvent;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QLabel;

namespace kov {

class TDiagramSurface;
class TDiagramEditor;
class TDiagramControls;
class TDiagramAnimation;
class TDiagramInputs;
class TDiagramBackgroundPicture;

// How one drawing pass is made: on the window, into a picture or on paper.
struct TDiagramPaintContext {
  double Scale = 1.0;          // drawing scale; 1 on screen
  bool Printing = false;       // on paper or a print preview
  bool ToPicture = false;      // into a picture (clipboard, export, animation frame)
  bool MeasuringOnly = false;  // the print command's measuring pass
  bool InColor = true;         // colours kept (black when printing without colour)
  QPoint Scroll;               // scroll position subtracted from item positions
};

class TDiagramForm : public TGForm {
  Q_OBJECT

 public:
  // The main window (level 0) is made at start-up and registered in the
  // window table; a child window (THotAreaForm) is made by a hot area.
  explicit TDiagramForm(QMdiArea* area = FrameClientArea(), int level = 0);
  ~TDiagramForm() override;

  int WindowLevel = 0;   // 0 main; n the child window of hot area n; -1 not bound
  int ParentLevel = 0;   // level of the window that holds the hot area

  TDiagramModel& Model() const { return Diagram(); }

  // Shown and hidden as every child window is; the diagram's inputs feed
  // the compiler while a diagram window is shown.
  void Show() override;
  void Hide() override;

  // Edit mode: the edit tool bar is shown.
  bool EditMode() const { return editMode_; }
  void SetEditMode(bool on);

  // The scrolled drawing surface: the parent of the widgets of buttons,
  // check boxes, radio groups and the in-place editor.
  QWidget* Surface() const;
  QScrollArea* ScrollArea() const { return scroll_; }
  QPoint ScrollPosition() const;

  // One drawing pass of this window's level onto Painter (the window, a
  // picture or paper): background, objects, text items, hot-area outlines,
  // grid. Widgets (buttons, check boxes, radio groups) are drawn by their
  // own paint when on screen and by TDiagramControls::Paint otherwise.
  void PaintDiagram(QPainter& painter, const TDiagramPaintContext& context);
  // Union of everything the last pass drew (the scroll range and the size
  // of pictures made of the window).
  QRect ItemBounds() const { return itemBounds_; }
  void WidenItemBounds(const QRect& r);

  // Repaints the main window and every child window (after calculations,
  // check-box, radio-group and drop-down changes).
  static void InvalidateAllWindows();
  void myInvalidate(const QRect& r);

  // The parts of the window, made by the constructor.
  TDiagramEditor& Editor() const { return *editor_; }
  TDiagramControls& Controls() const { return *controls_; }
  TDiagramAnimation& Animation() const { return *animation_; }
  // The in-place editor of inputs and the drop-down lists of string inputs.
  TDiagramInputs& Inputs() const { return *inputs_; }

  // ---- Life of the window
  // Each time the window becomes the active child window: the level shown in
  // the status bar, the inputs re-read from their variables (inputs whose
  // variable is gone are dropped), the level buttons set.
  void FormActivate();
  // Another window became active: the in-place editor is committed.
  void FormDeactivate();
  // The workspace's diagram was emptied or read anew: the editor closes, the
  // widgets and pictures made over the old items go, child windows are freed.
  static void DiagramReplaced();

  // ---- Inputs (the in-place editor; see TDiagramInputs)
  // Commits the editor; false when a typed value was refused (the editor
  // stays open with the message shown).
  bool UnloadHide();
  // The calculation commands commit the editors of every diagram window.
  static bool CommitAllInputs();
  // Opens the editor on input item Index of the model's texts (run mode).
  void LoadShow(int index);
  // Tab: the next input or button of the level takes the focus.
  void RespondtoTabKey();
  // Every input and output takes its variable's guess (a loaded inputs file,
  // a document read); the windows repaint.
  void UpdateInputs();
  // The editor and the drop-down lists are enabled exactly in run mode.
  void EnableDropDowns();
  // A calculate button's command (Kind 0 Solve, 1 Solve Table, 2 Min/Max,
  // 3 Min/Max Table, 4 Uncertainty, 5 Uncertainty Table) through the
  // frame's commands, in run mode only; Quiet: the progress window does
  // not wait at the end. The window comes back to the front afterwards.
  void doCalcButtonSolve(int kind, int table, bool quiet);
  // The shown window has an input (HasInput), or an input or output or an
  // object placed by a variable of the equations (HasInputorOutput).
  bool HasInput() const;
  bool HasInputorOutput() const;

  // ---- Levels and child windows
  // The level buttons: home (child windows) and up a level (ParentLevel not 0).
  QPushButton* GotoDBtn() const { return gotoBtn_; }
  QPushButton* UpaLevelBtn() const { return upBtn_; }
  void GotoDBtnClick();
  void UpaLevelBtnClick();
  // The level buttons in edit mode: a left (or middle) press drags the
  // button, a right press asks for a new caption.
  QStatusBar* StatusBar() const { return statusBar_; }
  // The status bar's panels: 0 the pointer's place, 1 the level, 2 spare,
  // 3 what lies under the pointer or what a drag does.
  QLabel* StatusPanel(int n) const;
  QLabel* HintLabel() const { return hintLabel_; }
  // Shows or hides the edit tool bar of the main window and of every child
  // window made so far (the frame's toggle of all tool bars); nothing while
  // the frame has no active child window, never shown in a distributable
  // program.
  void doToolBars(bool visible);
  // Gives the window a client area of Width x Height (undo of a resize).
  void SetClientSize(int width, int height);
  // The model's client size and level become this window's (the undo
  // copies record them).
  void NoteClientSize();
  // The model's record of this window's settings (the main window's or a
  // child window's), or nullptr for a child window not bound.
  TDiagramWindowState* WindowState() const;
  // Drawing of the diagram's background picture (a picture Qt cannot read
  // is reported once and kept as bytes).
  TDiagramBackgroundPicture& BackgroundPicture() const { return *background_; }

  // The surface's events, in surface coordinates (scroll included).
  void SurfacePaint(QPainter& painter, const QRect& exposed);
  void SurfaceMousePress(QMouseEvent* event);
  void SurfaceMouseMove(QMouseEvent* event);
  void SurfaceMouseRelease(QMouseEvent* event);
  void SurfaceMouseDoubleClick(QMouseEvent* event);
  void SurfaceContextMenu(QContextMenuEvent* event);
  void SurfaceKeyPress(QKeyEvent* event);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void PaintEmptyDiagram(QPainter& painter);
  void PaintHotAreaOutlines(QPainter& painter);
  void PaintGrid(QPainter& painter, const QRect& area);
  void PlaceLevelButtons();
  void SetScrolls();
  void RunModePress(QMouseEvent* event);
  bool LevelButtonEvent(QPushButton* button, QEvent* event);
  void RenameLevelButton(QPushButton* button);
  void StoreLevelButton(QPushButton* button);
  void FitFirstPaint();
  void FitEditMode();

  QScrollArea* scroll_ = nullptr;
  TDiagramSurface* surface_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QLabel* cursorPanel_ = nullptr;
  QLabel* levelPanel_ = nullptr;
  QLabel* panel2_ = nullptr;
  QLabel* panel3_ = nullptr;
  QLabel* hintLabel_ = nullptr;
  // A level button being dragged in edit mode: the press (window
  // coordinates of the surface) and the outline drawn while it moves.
  QPushButton* levelDrag_ = nullptr;
  QPoint levelPress_;
  QRect levelOutline_;
  // A distributable program that asks for it fits the diagram into the
  // window at the first paint that finds something drawn.
  bool fitPending_ = false;
  QPushButton* gotoBtn_ = nullptr;
  QPushButton* upBtn_ = nullptr;
  std::unique_ptr<TDiagramEditor> editor_;
  std::unique_ptr<TDiagramControls> controls_;
  std::unique_ptr<TDiagramAnimation> animation_;
  std::unique_ptr<TDiagramInputs> inputs_;
  std::unique_ptr<TDiagramBackgroundPicture> background_;
  bool editMode_ = false;
  // What entering edit mode added to the window's height (taken off again
  // when it ends).
  int editGrowth_ = 0;
  bool active_ = false;
  QRect itemBounds_;
  QRect lastItemBounds_;
};

// A child diagram window that a hot area opens.
class THotAreaForm : public TDiagramForm {
  Q_OBJECT

 public:
  explicit THotAreaForm(QMdiArea* area = FrameClientArea(), int level = -1) : TDiagramForm(area, level) {}
};

// The main diagram window (nullptr before start-up has made it).
TDiagramForm* DiagramForm();
// Makes the main diagram window hidden and registers it in the window table.
TDiagramForm* CreateDiagramForm(QMdiArea* area);

}  // namespace kov
