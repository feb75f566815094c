/*
 * Defines the solve state the solver shares, registers it, and finds the clock seed and rounding
 * level.
 */
#include "solver/SolveState.h"

#include <cfloat>

#include <chrono>
#include "core/StateRegistry.h"

namespace kov {

TSolveState Solving;
static TStateRegistration solvingEntry{StateObject("Solving", "solver/SolveState.h", slSolver, Solving, 1)};

uint32_t RandomSeedFromClock() {
  // The cast keeps the low 32 bits, the ones that change fastest.
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

Extended RoundingResidual() {
  static const Extended level = [] {
    // volatile forces the addition to happen at run time, in the machine's real precision.
    volatile Extended one = 1, unit = LDBL_EPSILON;
    const Extended sum = one + unit;
    // If the unit is lost, sum stays 1 and the level is 32 * DBL_EPSILON, about 7.1E-15.
    return 32 * (sum != 1 ? Extended(LDBL_EPSILON) : Extended(DBL_EPSILON));
  }();
  return level;
}

}  // namespace kov
