// The program's clock (UI().TickCount()) held still for as long as a
// THeldClock is alive: a test of what the program does within so many
// milliseconds of an event moves Now itself, so the answer never depends on
// how long the test's own steps took on a busy machine. Messages are kept
// as the built-in headless interface keeps them.
#pragma once

#include <cstdint>

#include "core/UserInterface.h"

namespace kovtest {

class THeldClock : public kov::THeadlessInterface {
 public:
  THeldClock() { kov::SetUserInterface(this); }
  ~THeldClock() override { kov::SetUserInterface(nullptr); }
  THeldClock(const THeldClock&) = delete;
  THeldClock& operator=(const THeldClock&) = delete;
  uint32_t TickCount() override { return Now; }
  uint32_t Now = 5000000;
};

}  // namespace kovtest
