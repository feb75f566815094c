#include "solver/SolveState.h"

#include <chrono>

namespace kov {

TSolveState Solving;

uint32_t RandomSeedFromClock() {
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace kov
