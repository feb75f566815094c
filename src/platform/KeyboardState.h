// The keyboard's state as the windows see it. The modifier keys are asked of
// the window system at the moment of the question (not taken from the last
// event), so that a key held while a menu item or a file dialog is chosen
// counts. The lock keys' state, which Qt does not report: Linux shows each
// keyboard LED under /sys/class/leds ("input3::capslock" and so on), readable
// by any user, whichever display server runs; a machine without such a
// keyboard (a remote session, a container) has no entry and reads as off.
#pragma once

#include <filesystem>

namespace kov {

// True when any keyboard's Caps Lock LED under LedsRoot is lit.
bool CapsLockIsOn(const std::filesystem::path& LedsRoot = "/sys/class/leds");

// Whether a modifier key is held now: Which is 0 Alt, 1 Ctrl, 2 Shift (the
// numbering of CoreHooks().ModifierKeyState).
bool ModifierKeyHeld(int Which);

// Points the engine's questions about held keys (IsCtrlDown, IsShiftDown,
// IsAltDown, the table copy's Shift and the start-up's Ctrl test of the user
// property files) at the real keyboard. The windowed program's start calls it
// before anything asks.
void InstallModifierKeys();

}  // namespace kov
