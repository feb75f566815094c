#include "solver/SolveState.h"

#include <chrono>
#include "core/StateRegistry.h"

namespace kov {

TSolveState Solving;
static TStateRegistration solvingEntry{StateObject("Solving", "solver/SolveState.h", slSolver, Solving, 1)};

uint32_t RandomSeedFromClock() {
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace kov
