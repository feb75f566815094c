// The calculation progress window. The calculation runs on the main thread;
// each refresh of this window (at most every 500 ms) is also when pending
// window events run, so Abort, Esc and repainting take effect there. Abort
// and Esc set the stop request; the calculation then ends with message 58.
#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;

namespace kov {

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

  bool ForceDraw = false;
  bool Completed = false;
  bool ContinuePressed = false;
  bool StartTimeSet = false;
  uint32_t DrawTick = 0;
  // Milliseconds WaitEvent waits for Continue (10,000; tests shorten it).
  uint32_t WaitLimit = 10000;

  QLabel* SubProgram = nullptr;
  QLabel* Summary = nullptr;
  QLabel* BlockV = nullptr;
  QLabel* LabelRight = nullptr;
  QLabel* Seconds = nullptr;
  QLabel* ResidualV = nullptr;
  QLabel* VarChangeV = nullptr;
  QPushButton* Abort = nullptr;
  QPushButton* Continue = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
};

// The window of the present calculation, or nullptr.
TProgressDlg* ProgressDlg();
// Gives the solver its progress window (the hooks of solver/SolveDriver.h).
void InstallProgressWindow();
// Time of the last refresh (ms).
extern uint32_t LastProgressTime;

}  // namespace kov
