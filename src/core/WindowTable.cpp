/*
 * Keeps the windows' slots in Program.WindowTable, where an empty slot is nullptr and a slot
 * number out of range is refused.
 */
#include "core/WindowTable.h"

#include "core/ProgramState.h"

namespace kov {

bool RegisterWindow(TWindowHandle* w, int slot) {
  if (slot < 0 || slot >= WindowTableSize) return false;
  // A null w empties the slot; a window already there is replaced and keeps its Tag.
  Program.WindowTable[slot] = w;
  if (w) w->Tag = slot + 1;
  return true;
}

void UnregisterWindow(TWindowHandle* w) {
  if (!w) return;
  for (TWindowHandle*& entry : Program.WindowTable)
    if (entry == w) entry = nullptr;
}

TWindowHandle* WindowInSlot(int slot) {
  if (slot < 0 || slot >= WindowTableSize) return nullptr;
  return Program.WindowTable[slot];
}

void ClearWindowTable() {
  for (TWindowHandle*& entry : Program.WindowTable) entry = nullptr;
  Program.WindowTableReset = true;
}

void ReturnAllWindowsIntoFrame() {
  // A window may leave the table while it moves: read each slot afresh.
  for (int slot = 0; slot < WindowTableSize; ++slot)
    if (TWindowHandle* w = Program.WindowTable[slot]) w->ReturnIntoFrame();
}

void ReleaseWindowSlot(int slot) {
  TWindowHandle* w = WindowInSlot(slot);
  if (!w) return;
  // Emptied before Release, so the table no longer offers a window that is on its way out.
  Program.WindowTable[slot] = nullptr;
  w->Release();
}

}  // namespace kov
