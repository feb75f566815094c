#include "platform/KeyboardState.h"

#include <fstream>
#include <string>
#include <system_error>

#include <QGuiApplication>

#include "core/CoreHooks.h"

namespace kov {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool CapsLockIsOn(const std::filesystem::path& LedsRoot) {
  std::error_code ec;
  std::filesystem::directory_iterator it(LedsRoot, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (!EndsWith(it->path().filename().string(), "::capslock")) continue;
    std::ifstream in(it->path() / "brightness");
    long brightness = 0;
    if (in >> brightness && brightness > 0) return true;
  }
  return false;
}

bool ModifierKeyHeld(int Which) {
  // Without an application object there is no keyboard to ask.
  if (!QGuiApplication::instance()) return false;
  static constexpr Qt::KeyboardModifier Keys[] = {Qt::AltModifier, Qt::ControlModifier, Qt::ShiftModifier};
  if (Which < 0 || Which > 2) return false;
  return QGuiApplication::queryKeyboardModifiers().testFlag(Keys[Which]);
}

void InstallModifierKeys() {
  TCoreHooks& hooks = CoreHooks();
  hooks.ModifierKeyState = &ModifierKeyHeld;
  hooks.ControlKeyHeld = [] { return ModifierKeyHeld(1); };
}

}  // namespace kov
