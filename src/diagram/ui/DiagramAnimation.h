// The diagram window's animation bar and its movie items.
//
// The animation bar (main window only) repeats a calculation and shows the
// diagram after every step: one Solve, or a Solve Table whose runs are the
// frames. The calculation runs on the program's one thread and calls the
// frame routine (AnimateInvalidate) after each shown step; the frame routine
// waits and holds there processing pending events, so the bar's buttons and
// Esc are handled while the calculation is held. Stop (and Esc) end the
// calculation with error 58, which is shown silently. A recorded film writes
// every n-th frame as an SVG and a PNG file ("Frame_" + number).
//
// A movie item is a button of kind 10 that plays an audio-visual file inside
// its rectangle through the main window's media player; the player follows
// the current movie item from window to window.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <functional>
#include <string>

#include "diagram/DiagramAnimationState.h"
#include "diagram/DiagramAvi.h"

class QWidget;
class QFrame;
class QToolButton;
class QSlider;
class QLineEdit;
class QMediaPlayer;
class QAudioOutput;
class QVideoWidget;

namespace kov {

class TDiagramForm;
struct TDiagramButton;

class TDiagramAnimation : public QObject {
  Q_OBJECT

 public:
  explicit TDiagramAnimation(TDiagramForm& form);
  ~TDiagramAnimation() override;

  // The animation bar of the main window (nullptr in a child window), made
  // on first use, placed and shown as the diagram's settings say.
  QWidget* Bar();
  // True while an animation runs (Esc stops it).
  bool Running() const;
  // The bar's buttons.
  void Play();
  void Pause();
  void Step();
  void Stop();
  void SetLoop(bool on);
  void SetInterval(int interval);
  // The "Animation Control Bar" choice of a new calculate button: the bar
  // is shown at At (left and top at least 10) with Stop pressed.
  void ShowBar(QPoint at);
  // Brings the bar in line with the diagram's settings (shown or hidden,
  // place, speed, loop): after a document was read or the mode changed.
  void SyncBar();

  // Starts the animation's calculation (Solve, or Solve Table over the
  // chosen parametric table).
  void RunAnimation();
  // One frame: the windows repainted, Step and Pause honoured, the frame
  // written when a film is recorded.
  void AnimateInvalidate();
  // The Solve Table frame routine for run Run: speed, skip, the run shown in
  // the bar, the frame, the wait.
  void TableFrame(int32_t run);
  // The frame routine of a Solve's integration stepping: row Row of the
  // Integral table has been written, the integration variable at X in it.
  // The speed's skip and wait; the plot window's updated curves follow, the
  // value is shown in the bar in the variable's format.
  void IntegrationFrame(int32_t row, long double x);
  // Integral table rows reported since the animation started.
  int IntegrationSteps() const { return integrationSteps_; }
  // Records a film into Folder, every N-th frame (the Save Movie dialog's
  // OK); false with a message when the folder is empty or cannot be made.
  bool SaveMovie(const std::string& folder, int n);
  // Writes the window's picture as Stem + ".svg" and Stem + ".png"; a file
  // that cannot be written is said once per film, and the film goes on.
  bool SaveFrame(const std::string& stem);
  TDiagramAnimationState& State() { return state_; }
  // Frames shown since the program started (for the windows that follow the film).
  int FramesShown() const { return framesShown_; }
  // Called after each shown frame has been drawn, before the frame holds or waits.
  std::function<void(int frame)> FrameShown;

  // ---- Movie items (buttons of kind 10, by index in the model's buttons)
  // Loads the item's file and shows its first frame.
  void StepMovie(int button);
  // Plays the item (a paused player resumes).
  void PlayMovie(int button);
  void StopMovie();
  // The current movie item goes (its button is being deleted): the player
  // stops, closes and hides.
  void CloseMovie();
  int CurrentMovie() const { return currentMovie_; }
  QMediaPlayer* Player();
  // Times an auto-repeat item started again at its end.
  int MovieRepeats() const { return movieRepeats_; }
  // The player reached the end of the current item's file.
  void MovieEnded();
  // Places the player's buttons under item B and shows them when B asks
  // for them.
  void PositionMediaPlayerButtons(const TDiagramButton& b);
  // The player's buttons (nullptr before any item was loaded).
  QWidget* PlayerButtons() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MakeBar();
  void ShowButtons();
  void HoldWhilePaused();
  int32_t FrameInterval();
  void WaitAfterFrame(qint64 enteredMs, int32_t pauseMs);
  bool EditMode() const;
  void ExecBarDialog();
  void ExecSaveMovieDialog();
  const TDiagramButton* MovieButton(int index) const;
  void PlaceVideo(const TDiagramButton& b);
  // The Arrays table at a Solve Table frame.
  void FrameArrays();

  TDiagramForm& form_;
  TDiagramAnimationState state_;
  QFrame* bar_ = nullptr;
  QToolButton *play_ = nullptr, *pause_ = nullptr, *stop_ = nullptr, *step_ = nullptr;
  QToolButton *loop_ = nullptr, *saveMovie_ = nullptr;
  QLineEdit *loopEdit_ = nullptr, *runEdit_ = nullptr;
  QSlider* interval_ = nullptr;
  QPoint dragFrom_;
  bool dragging_ = false;
  int framesShown_ = 0;
  int integrationSteps_ = 0;
  bool arrayTableBuilt_ = false;
  // A frame file of the film being recorded could not be written, and the
  // user has been told (once per film: the frames after it fail alike).
  bool frameWriteFailureShown_ = false;
  // The area every frame of the film being saved covers: the window's client
  // area where it stood at the first frame (null until then).
  QRect filmArea_;
  QMediaPlayer* player_ = nullptr;
  QAudioOutput* audio_ = nullptr;
  QVideoWidget* video_ = nullptr;
  QFrame* playerButtons_ = nullptr;
  int currentMovie_ = -1;
  int movieRepeats_ = 0;
};

}  // namespace kov
