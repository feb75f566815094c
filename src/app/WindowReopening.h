// Which child windows open again after a document was read, in which order,
// and what happens around them (maximise, cascade, the report window on
// top, the settings of a distributable program). The engine decides; the
// windows apply the plan (Workspace.Document.ReopenPlan) afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/DocumentData.h"

namespace kov {

// The Tag (1..12) whose open-order number is the largest positive one (the
// lowest such Tag on a tie), and sets that number to 0; 0 when none is positive.
int32_t NextWindowToOpen(std::array<int32_t, 13>& OpenOrder);

// The opening settings of a distributable program for its current program.
struct TDistributableOpening {
  bool ShowDiagram = false;
  bool Maximise = false;
  bool ShowEquations = true;
  bool ShowFormatted = true;
};

struct TReopenInputs {
  std::string Extension;           // upper case, with the dot
  bool LoadingLibrary = false;
  bool Distributable = false;
  TDistributableOpening Opening;   // used in a distributable program
  // [Tag]: the window is taller than the screen or wider than it (the window
  // layer fills it; headless nothing is too large).
  std::array<bool, 13> TooLarge{};
};

// What the reader left for this step: the open order by Tag, the active
// window number (12 the report window; negative when it was maximised) and
// the maximised flag. The step consumes the open order and adjusts the rest.
struct TReopenState {
  std::array<int32_t, 13> OpenOrder{};
  int32_t ActiveWindow = 1;
  bool Maximise = false;
};

// The plan (nothing to do while a library loads).
TWindowReopenPlan PlanWindowReopening(TReopenState& S, const TReopenInputs& In);

// The window layer's answer to whether the window of Tag (1..12) is taller
// than the screen or its client area wider than the screen. Unset (headless):
// nothing is too large.
struct TReopenHooks {
  bool (*WindowTooLarge)(int32_t Tag) = nullptr;
  // Moves and sizes the existing windows as the document just read asks
  // (Workspace.WindowLayout.Windows[].Place); runs before the windows are
  // measured for the plan.
  void (*PlaceWindows)() = nullptr;
  // Writes where the windows stand, which are shown and their stacking
  // into Workspace.WindowLayout; a macro's SAVE runs it before it writes,
  // so that its document reopens its windows as one saved from the File
  // menu does.
  void (*NoteLayout)() = nullptr;
};
TReopenHooks& ReopenHooks();

// Places the windows (when the window layer installed PlaceWindows), then
// plans with the workspace's window layout and the program's state, stores the plan
// in Workspace.Document.ReopenPlan and lets the windows apply it (when they
// installed DocumentHooks().ApplyReopenPlan).
// ShowDiagram (a distributable program read its inputs file) shows the
// diagram window on top as well.
void RestoreWindowsAfterRead(const std::string& Extension, bool ShowDiagram = false);

}  // namespace kov
