/*
 * Tracks which animation button is down and whether a frame holds, and numbers the saved frames. A
 * press changes the state and tells the caller whether to start a calculation. After a frame is
 * drawn, FrameShown says whether to hold there, and NextFrameFile says whether to write it and
 * under what name.
 */
#include "diagram/DiagramAnimationState.h"

#include <algorithm>

#include "core/MessageNumbers.h"

namespace kov {

TAnimationRequest TDiagramAnimationState::PressPlay(bool editMode, bool running) {
  DisarmSaving();
  if (editMode) {
    PressStop();
    return TAnimationRequest::None;
  }
  StepHeld = false;
  Down = TAnimationButton::Play;
  if (Paused) {
    // The held frame goes on.
    Paused = false;
    return TAnimationRequest::None;
  }
  return running ? TAnimationRequest::None : TAnimationRequest::Start;
}

TAnimationRequest TDiagramAnimationState::PressStep(bool editMode, bool running) {
  DisarmSaving();
  if (editMode) {
    PressStop();
    return TAnimationRequest::None;
  }
  Down = TAnimationButton::Step;
  StepHeld = true;
  // A press releases the held frame; the next frame holds again.
  Paused = false;
  return running ? TAnimationRequest::None : TAnimationRequest::Start;
}

bool TDiagramAnimationState::PressPause(bool editMode, bool running) {
  if (editMode || !running) {
    PressStop();
    return false;
  }
  // Unlike Play and Step, a pause leaves saving armed, so the film's numbering goes on afterwards.
  Down = TAnimationButton::Pause;
  Paused = true;
  return true;
}

int32_t TDiagramAnimationState::PressStop() {
  Down = TAnimationButton::Stop;
  Paused = false;
  StepHeld = false;
  SavedFrameCount = -1;
  FrameCounter = -1;
  return msgCancelledByUser;
}

bool TDiagramAnimationState::FrameShown() {
  if (StepHeld) {
    Down = TAnimationButton::Pause;
    Paused = true;
    return true;
  }
  // A Pause pressed before this frame was shown stays down; otherwise the bar shows Play.
  if (Down != TAnimationButton::Pause) Down = TAnimationButton::Play;
  return Paused;
}

std::string TDiagramAnimationState::NextFrameFile() {
  if (FrameCounter < 0) return std::string();
  ++FrameCounter;
  // ArmSaving sets LastSavedFrame to 0, so with SaveEveryFrames 3 the frames 1 and 2 are skipped,
  // frame 3 becomes file 1 and frame 6 file 2.
  if (LastSavedFrame >= 0 && FrameCounter - LastSavedFrame < SaveEveryFrames) return std::string();
  ++SavedFrameCount;
  LastSavedFrame = FrameCounter;
  return FrameFileName(FrameBaseName, SavedFrameCount, "");
}

void TDiagramAnimationState::ArmSaving(const std::string& folder, int32_t n) {
  std::string f = folder;
  while (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.pop_back();
  FrameBaseName = f + "/Frame.jpg";
  SaveEveryFrames = std::clamp<int32_t>(n, 1, 999);
  SavedFrameCount = 0;
  FrameCounter = 0;
  LastSavedFrame = 0;
}

// NextFrameFile tests this counter alone; the name and the other numbers stay as they are until
// set anew.
void TDiagramAnimationState::DisarmSaving() { FrameCounter = -1; }

std::string FrameFileName(const std::string& baseName, int32_t number, const std::string& extension) {
  // Cuts four characters, the length of ".jpg"; a base name of four characters or fewer gives an
  // empty stem, so number 3 yields "_3".
  const std::string stem = baseName.size() > 4 ? baseName.substr(0, baseName.size() - 4) : std::string();
  return stem + "_" + std::to_string(number) + extension;
}

}  // namespace kov
