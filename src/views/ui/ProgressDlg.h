// The calculation progress window. The calculation runs on the main thread;
// each refresh of this window (at most every 500 ms) is also when pending
// window events run, so Abort, Esc and repainting take effect there. Abort
// and Esc set the stop request; the calculation then ends with message 58.
// A Min/Max run shows its objective, its call count and a grid of the
// independent variables; a solve with integration variables shows a grid of
// their present values; Solve Table keeps one window for all its runs and
// names the run in the caption.
#pragma once

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <string>

#include "views/ProgressFigures.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kov {

// The grid at the bottom of the window, drawn from its model: rows 20
// pixels high, each cell's text 5 pixels from the left and 2 from the top.
class TProgressGridView : public QWidget {
  Q_OBJECT

 public:
  explicit TProgressGridView(QWidget* parent = nullptr);
  TProgressGrid Model;
  TProgressGridLayout Layout;
  static constexpr int RowHeight = 20;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// One entry of the application's override-cursor stack, pushed and popped
// in pairs: Show pushes its shape (replacing the one it holds), Restore pops
// what Show pushed, and the destructor pops whatever is still held, so that
// an error or an abort never leaves the cursor behind.
class TCursorHold {
 public:
  TCursorHold() = default;
  ~TCursorHold() { Restore(); }
  TCursorHold(const TCursorHold&) = delete;
  TCursorHold& operator=(const TCursorHold&) = delete;
  void Show(Qt::CursorShape shape);
  void Restore();
  bool Held() const { return held_; }
  Qt::CursorShape Shape() const { return shape_; }

 private:
  bool held_ = false;
  Qt::CursorShape shape_ = Qt::ArrowCursor;
};

class TProgressDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TProgressDlg(QWidget* parent = nullptr);

  // Shows the window and starts the clock of the first activation.
  void Activate();
  // The refresh: does nothing more often than every 500 ms unless ForceDraw.
  void Draw();
  // The end of a calculation: the summary and Continue, waiting up to 10 s.
  void WaitEvent();
  void AbortClick();
  void ContinueClick() { ContinuePressed = true; }
  // The busy cursor of a running calculation (the normal one while the end
  // summary waits); given back when the window is hidden or released.
  const TCursorHold& Cursor() const { return cursor_; }
  void ReleaseCursor() { cursor_.Restore(); }

  bool ForceDraw = false;
  bool Completed = false;
  bool ContinuePressed = false;
  bool StartTimeSet = false;
  // True while the window is the active one; a refresh after it lost that
  // brings it to the front again.
  bool InFront = false;
  bool MinMaxLayoutPending = true;
  // While the integral stepping runs a new block does not force a refresh.
  bool Integrating = false;
  // The window was created not to be shown (an animation, a hidden run).
  bool KeepHidden = false;
  // True while the end summary waits for Continue.
  bool Waiting = false;
  uint32_t DrawTick = 0;
  std::string MinMaxCaption;
  // Milliseconds WaitEvent waits for Continue (10,000; tests shorten it).
  uint32_t WaitLimit = 10000;

  QLabel* SubProgram = nullptr;
  QLabel* Summary = nullptr;
  QLabel* BlockL = nullptr;
  QLabel* BlockV = nullptr;
  QLabel* IterLabel = nullptr;
  QLabel* LabelRight = nullptr;
  QLabel* FuncCalls = nullptr;
  QLabel* FuncCallsV = nullptr;
  QLabel* TimeV = nullptr;
  QLabel* Seconds = nullptr;
  QLabel* Residual = nullptr;
  QLabel* ResidualV = nullptr;
  QLabel* VarChange = nullptr;
  QLabel* VarChangeV = nullptr;
  QLabel* MinMaxVar = nullptr;
  QLabel* MinMaxVal = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* Abort = nullptr;
  QPushButton* Continue = nullptr;
  QLabel* GridLabel1 = nullptr;
  QLabel* GridLabel2 = nullptr;
  QLabel* Gridlabel3 = nullptr;
  TProgressGridView* Grid = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  // Lays the grid out for the calculation that runs now (at creation).
  void LayOutGrid();
  // Fills the grid from the calculation's present numbers.
  void RefreshGrid();
  void ShowMinMaxLabels(bool minMax);
  // The busy cursor while the window is shown, except during a diagram
  // animation (which keeps the ordinary pointer).
  void ShowBusyCursor();
  TCursorHold cursor_;
};

// The window of the present calculation, or nullptr.
TProgressDlg* ProgressDlg();
// Gives the solver its progress window (the hooks of solver/SolveDriver.h)
// and, when the windowed user interface is in use, the repeated solves
// theirs (its progress calls).
void InstallProgressWindow();
// The progress calls of a repeated solve (Solve Table): one window for all
// the runs with the caller's caption, a refresh at the start of every run
// whose caption names the table and the run, and the end.
void OpenRunProgress(const std::string& caption, bool visible);
void ShowRunProgress(const std::string& text);
void CloseRunProgress();

}  // namespace kov
