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
  // Called for each new row of the Integral table while the main program's
  // integration is stepped, with the row's number and the integration
  // variable's value in it (a row written again for a step taken again is
  // not new): the diagram's animation shows a frame there. It may set
  // ErrorCode to stop the stepping. Unset (no animation runs): nothing is
  // called.
  void (*IntegralRowWritten)(int32_t Row, long double X) = nullptr;
};

TSolverHooks& SolverHooks();

}  // namespace kov
