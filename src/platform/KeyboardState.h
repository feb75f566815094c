// The lock keys' state, which Qt does not report. Linux shows each keyboard
// LED under /sys/class/leds ("input3::capslock" and so on), readable by any
// user, whichever display server runs; a machine without such a keyboard
// (a remote session, a container) has no entry and reads as off.
#pragma once

#include <filesystem>

namespace kov {

// True when any keyboard's Caps Lock LED under LedsRoot is lit.
bool CapsLockIsOn(const std::filesystem::path& LedsRoot = "/sys/class/leds");

}  // namespace kov
