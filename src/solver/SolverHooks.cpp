/*
 * Keeps the program's one hook table, built on first use, here by the static registration.
 */
#include "solver/SolverHooks.h"

#include "core/StateRegistry.h"

namespace kov {

TSolverHooks& SolverHooks() {
  static TSolverHooks hooks;
  return hooks;
}
static TStateRegistration solverHooksEntry{StateHooks("SolverHooks", "solver/SolverHooks.h", slSolver, SolverHooks())};

}  // namespace kov
