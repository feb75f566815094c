#include "solver/SolverHooks.h"

namespace kov {

TSolverHooks& SolverHooks() {
  static TSolverHooks hooks;
  return hooks;
}

}  // namespace kov
