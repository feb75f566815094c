// The Debug window: a page of drawn text (views/DebugDiagnosis.h) in one of
// four modes: 0 the missing or redundant equations, 1 the constrained
// variables and equations, 2 the unit problems of every equation (Check
// Units), 3 the chain of calls that led to an error. A click on a listed
// variable or equation selects it in the Equations window or opens the
// page's pop-up menu; a click on the word "Residuals" opens the Residuals
// window.
#pragma once

#include <functional>

#include <QScrollArea>

#include <cstdint>

#include "core/ui/ChildForm.h"
#include "views/DebugDiagnosis.h"

class QMenu;

namespace kov {

class TDebugForm;
class TVarInfoDlg;

class TDebugCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit TDebugCanvas(TDebugForm* form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TDebugForm* form_;
};

class TDebugForm : public TGForm {
  Q_OBJECT

 public:
  explicit TDebugForm(QMdiArea* area = FrameClientArea());
  ~TDebugForm() override;

  // Builds the page of Mode for Problem (the problem analysed in mode 0).
  void Analyse(int mode, TProblemRec* problem);
  // Builds the page of the current mode again from the current data (the
  // units page checks every equation again).
  void Refresh();
  const TDebugPage& Page() const { return page_; }
  int DebugMode = 0;
  // Passed on to every units check of the units page.
  int FixUnitsMode = 0;
  int LineHeight() const;
  int CharWidth() const;
  // The page's font from the display font preferences (applied at each
  // Refresh, so a changed preference shows at the next one).
  QFont PageFont() const;
  // The scrolling keys: Page Up/Down by the visible height less one line,
  // Home to the top left, End to the bottom, the arrows by one line height or
  // one character width. False for any other key.
  bool ScrollKey(int key);
  QScrollArea* ScrollArea() const { return scroll_; }
  // What a click on page line Line at x (canvas pixels) does; GlobalPos
  // places a pop-up menu.
  void ClickLine(int line, int x, const QPoint& globalPos = QPoint());
  QRect ResidualsLinkRect;
  // Whether a click on the page acts: the window is the active one and was
  // made so at least 100 ms ago (by the program's tick count).
  bool ClickMayAct() const;

  // The equation (and its Function or Procedure, 1-based; else 0) that the
  // last click chose for the pop-up commands.
  TEquationRec* SelectedEquation = nullptr;
  int SelectedRoutine = 0;
  TProblemRec* SelectedProblem = nullptr;
  // The pop-up menu the last click opened, with its enabled items.
  TDebugPopupItems LastPopup;
  // Pop-up menus are shown (tests switch this off and call the commands).
  bool ShowMenus = true;
  // Called with the Variable Information dialog of a constrained variable
  // just before it is shown (tests look at it here).
  std::function<void(TVarInfoDlg&)> VarInfoOpened;

  // The pop-up commands.
  void JumptoEquationsWindowClick();
  void JumptoResidualsWindowClick();
  void SetVariableUnitsClick();
  void DontCheckThisEquationClick();
  void HelpClick();

  // Closing keeps the placement for the next Debug window.
  void Hide() override;
  // A released window takes the half-finished solution it reported on with
  // it (the next command compiles afresh); the units page leaves the solution
  // alone, as does the program's end.
  void Release() override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class TDebugCanvas;
  void OpenPopup(const QPoint& globalPos);
  // Sizes the window to its page within the frame's client area (the screen
  // for a free-standing window).
  void FitToPage();
  bool fitPending_ = false;
  void ConstrainedVariableInfo(const TDebugTarget& t);
  QScrollArea* scroll_ = nullptr;
  TDebugCanvas* canvas_ = nullptr;
  TDebugPage page_;
  TProblemRec* problem_ = nullptr;
  // The tick count of the last activation, once there was one.
  bool activated_ = false;
  uint32_t activatedAt_ = 0;
  void NoteActivation();
  bool releasing_ = false;
};

// Shows the window of a window-table slot and brings it to the front.
void BringWindowToFront(int slot);

}  // namespace kov
