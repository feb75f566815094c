// What the solver needs of the layers above it while the program runs: one
// table of functions that the start-up (app/StartUp.h) fills in. Unset
// entries mean the layer behind them is not there.
#pragma once

#include <cstdint>
#include <vector>

namespace kov {

struct TSolverHooks {
  // The user-routine records: fills MainVariables with the main-program
  // variables that the locals of Routine are linked to ($COMMON); false when
  // it has none. An equation that calls such a routine depends on them.
  // Unset: routine calls depend on their arguments only.
  bool (*BlockingRoutineLinks)(int32_t Routine, std::vector<int32_t>& MainVariables) = nullptr;
  // Integration stepping of a problem with integration variables: solves the
  // blocks that depend on them. Unset: no integration unit.
  void (*SolveIntegrationBlocks)() = nullptr;
  // Called after each step of an integration variable of the main program
  // (not of one swept inside another's step) once the step's blocks are
  // solved and the step stands, with the variable and its value: the
  // diagram's animation shows a frame there. It may set ErrorCode to stop
  // the stepping. Unset (no animation runs): nothing is called.
  void (*IntegrationStepDone)(int32_t Variable, long double X) = nullptr;
};

TSolverHooks& SolverHooks();

}  // namespace kov
