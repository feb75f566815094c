// The Solution window: the values of the variables after a calculation, one
// tab per list (main program, Key Variables, routines, Modules and
// Subprograms, uncertainty results). What it shows comes from the engine's
// page model (views/SolutionModel.h); the window lays the variables out in
// columns with its fonts, draws them line by line, and turns mouse and keys
// into selection, the format dialog, copy and undo.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ui/ChildForm.h"
#include "views/SolutionModel.h"

class QMenu;
class QPainter;
class QPushButton;
class QScrollArea;
class QTabBar;

class QPrinter;

namespace kov {

class TSolutionForm;

// The drawing surface inside the window's scroll area: its size is the size
// of the whole display, so that positions on it are document coordinates.
class TSolutionCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit TSolutionCanvas(TSolutionForm* form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  TSolutionForm* form_;
};

class TSolutionForm : public TGForm {
  Q_OBJECT

 public:
  explicit TSolutionForm(QMdiArea* area = FrameClientArea());
  ~TSolutionForm() override;

  // After a calculation: rebuilds the tabs and the page and repaints.
  void DisplaySolution();
  // The display pass: draws the shown tab on Painter for a line width in
  // characters; the size of what was drawn is remembered for the scroll area.
  void DisplaySolution(QPainter& painter, int lineWidth);
  // Prints tab TabIndex (0-based) into the running print job: its title, no
  // selection marks, colours only as the preferences say.
  void Print(int tabIndex);
  // The same as a job of its own on Printer; Pages counts the pages.
  bool Print(QPrinter& printer, int tabIndex, int* pages = nullptr);
  // Activation: tabs, key-variable order, units marked unchecked.
  void FormActivate();
  // Shows the window with the solution.
  void ShowSolution();
  // Redraws the shown tab with the variables' values as they stand now (a
  // table run of an animation), the tabs kept.
  void RepaintValues();

  // Edit menu commands while the window is active.
  void CopytoClip();
  void SelectAll();
  void doUndo();
  void Unselect();
  void ResetDisplay();

  // Opens the Format Selected Variables dialog for the item at Point of the
  // canvas (document coordinates); false when nothing is there.
  bool OpenFormatAt(const QPoint& point);
  // Opens the dialog for an item of the page (tests and the keyboard).
  void OpenFormatFor(const TSolutionItem& item);

  // What the window shows now.
  const std::vector<TSolutionTab>& Tabs() const { return tabs_; }
  // Laid out on first use after an activation (see EnsurePage).
  const TSolutionPage& Page() const {
    const_cast<TSolutionForm*>(this)->EnsurePage();
    return page_;
  }
  std::string TabCaption() const;
  int TabNumber() const;
  void SelectTab(int index);
  QWidget* Canvas() const;
  QPushButton* CheckUnitsButton() const { return chkUnits_; }
  // Document rectangles of the items drawn by the last pass.
  struct THit {
    QRect Rect;
    TSolutionItem Item;
    int KeyPlace = 0;  // place in KeyVariableOrder on the Key Variables tab
  };
  const std::vector<THit>& Hits() const {
    const_cast<TSolutionForm*>(this)->EnsurePage();
    return hits_;
  }
  // The rectangle (document coordinates) that follows the pointer while a
  // key variable is dragged; empty when no drag is on.
  QRect DragRect() const { return dragging_ ? dragRect_ : QRect(); }

  // How many texts the window's passes have laid out in full to measure
  // them since the program started; plain text in a known font is measured
  // from the advances of its characters and their pairs instead, which are
  // learnt once for the font.
  static int64_t TextsLaidOut();

  // The line height and character width of the screen fonts.
  int LineHeight() const;
  int CharWidth() const;

  bool UseColours = true;
  bool TallLines = false;
  // Pixels above the first line of a pass: the screen's, and the copied picture's.
  static constexpr int ScreenTopMargin = 10;
  static constexpr int CopyTopMargin = 5;
  int TopMargin = ScreenTopMargin;
  // The last line the last pass reached (-1 before anything was drawn).
  int PrintLine = -1;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TSolutionCanvas;
  void RebuildPage();
  // An activation only notes that the page is to be built again: a solution
  // of thousands of variables is laid out once, when it is first drawn or
  // looked at, not at each of the activations that a Solve brings.
  void EnsurePage();
  bool pageStale_ = false;
  void TabControlChange(int index);
  void ChkUnitsButtonClick();
  void Underlinecomments1Click();
  void MousePress(QMouseEvent* event);
  void MouseDoubleClick(const QPoint& point);
  void MouseMove(QMouseEvent* event);
  void MouseRelease(QMouseEvent* event);
  const THit* HitAt(const QPoint& point) const;
  QSize CanvasSize() const;

  QWidget* panel_ = nullptr;
  QTabBar* tabControl_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  TSolutionCanvas* canvas_ = nullptr;
  QPushButton* chkUnits_ = nullptr;
  QMenu* popup_ = nullptr;
  std::vector<TSolutionTab> tabs_;
  TSolutionPage page_;
  std::vector<THit> hits_;
  int unitCheckLine_ = -1;
  QSize docSize_;
  bool printing_ = false;
  // The program's tick count (UI().TickCount()) of the last activation,
  // once there was one.
  bool activated_ = false;
  uint32_t activationTick_ = 0;
  // Dragging a key variable to another place.
  int dragFrom_ = 0;
  int dragStartY_ = 0;
  bool dragging_ = false;
  QRect dragRect_;
};

// The window's one instance (created with the main frame's children).
extern QPointer<TSolutionForm> SolutionForm;

}  // namespace kov
