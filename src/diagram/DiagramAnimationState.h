// The animation bar's logic without its widgets: which of Play, Pause, Stop
// and Step is down, what a press of each does, when a frame holds, and the
// numbering of the frame files a recorded film writes.
//
// The animation repeats a calculation (one Solve, or a Solve Table whose
// runs are the frames) on the program's one thread; the calculation calls
// the frame routine after each step, and the bar's buttons are handled while
// the frame waits (the window processes pending events there). Stop works by
// setting error 58, which the calculation tests and ends on silently.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

// The buttons of the bar's group: exactly one is down.
enum class TAnimationButton { Play, Pause, Stop, Step };

// What a press asks the window to do.
enum class TAnimationRequest {
  None,   // nothing more
  Start,  // start the animation's calculation (RunAnimation)
};

struct TDiagramAnimationState {
  TAnimationButton Down = TAnimationButton::Stop;
  bool Paused = false;       // AnimationPaused: the frame routine holds
  bool StepHeld = false;     // Step is down: every frame holds

  // ---- Frame files of a recorded film (only the main window's are used)
  int32_t FrameCounter = -1;     // frames shown since saving was armed; -1 not saving
  int32_t LastSavedFrame = -1;   // FrameCounter when the last file was written
  int32_t SavedFrameCount = -1;  // number of the last file written; -1 after Stop
  int32_t SaveEveryFrames = 1;   // every n-th frame is written (1..999)
  std::string FrameBaseName;     // folder + "/Frame.jpg": the files are named from it

  // The buttons. Running: an animation's calculation runs now; EditMode: the
  // window's edit tool bar is shown (every button then only presses Stop).
  TAnimationRequest PressPlay(bool editMode, bool running);
  TAnimationRequest PressStep(bool editMode, bool running);
  // Pause: false when the pause does nothing (edit mode or nothing runs:
  // Stop is pressed instead); true when the frame routine is to hold.
  bool PressPause(bool editMode, bool running);
  // Stop: returns the error code the running calculation must end with (58).
  int32_t PressStop();

  // One frame was shown (AnimateInvalidate, after the windows were
  // repainted): true when it holds there (Step is down: Pause is pressed).
  bool FrameShown();
  // The file of this frame, without extension ("" when this frame is not
  // written): the base name without its last four characters, "_" and the
  // file's number (1, 2, ...); called once per shown frame.
  std::string NextFrameFile();

  // The Save Movie dialog's OK: frames of Folder, every N-th (1..999).
  void ArmSaving(const std::string& folder, int32_t n);
  // Play, Step, Stop and the dialog's Cancel disarm saving.
  void DisarmSaving();
};

// The frame file of a base name and a file number ("folder/Frame.jpg", 3 ->
// "folder/Frame_3"); Extension is appended.
std::string FrameFileName(const std::string& baseName, int32_t number, const std::string& extension);

}  // namespace kov
