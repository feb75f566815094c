#include "platform/KeyboardState.h"

#include <fstream>
#include <string>
#include <system_error>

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

}  // namespace kov
