// The twelve child windows of the main frame, reached by slot. A child's Tag
// is its slot plus one and names its kind. The engine sees the windows only
// through TWindowHandle, so the workspace reset and the start-up tables can
// walk the table without knowing the window layer; the windows implement it.
#pragma once

#include <cstdint>

namespace kov {

class TWindowHandle {
 public:
  virtual ~TWindowHandle() = default;

  // Shows the window through the window system and keeps it inside the frame.
  virtual void Show() = 0;
  // Hides the window through the window system.
  virtual void Hide() = 0;
  // True while the window is shown through Show.
  virtual bool IsShown() const = 0;
  // A free-standing window becomes a child of the main frame again; a child
  // of the frame stays as it is.
  virtual void ReturnIntoFrame() = 0;
  // Hides the window and frees it (later, once its events are done). The
  // window leaves the table when it goes.
  virtual void Release() = 0;

  // Window-table slot plus one (1 equations ... 12 report); 99 the macro
  // window; 0 a window outside the table.
  int32_t Tag = 0;
};

constexpr int WindowTableSize = 12;

// Slots (Tag - 1).
enum TWindowSlot : int {
  wsEquations = 0,
  wsSolution = 1,
  wsResiduals = 2,
  wsParametricTable = 3,
  wsFormatted = 4,
  wsLookupTable = 5,
  wsDiagram = 6,
  wsArrays = 7,
  wsPlot = 8,
  wsIntegralTable = 9,
  wsDebug = 10,
  wsReport = 11,
};

constexpr int32_t MacroWindowTag = 99;

// Enters w in slot (0..11) and gives it Tag slot + 1. False for a slot out
// of range (the table is left as it was).
bool RegisterWindow(TWindowHandle* w, int slot);
// Takes w out of every slot that holds it (a window going away calls this).
void UnregisterWindow(TWindowHandle* w);
// The window in slot, or nullptr (also for a slot out of range).
TWindowHandle* WindowInSlot(int slot);
// All slots nullptr; WindowTableReset := true. The windows are not touched.
void ClearWindowTable();
// Every window of the table becomes a child of the main frame again.
void ReturnAllWindowsIntoFrame();
// Releases the window in slot (when any) and clears the slot.
void ReleaseWindowSlot(int slot);

}  // namespace kov
