// What the Solution window keeps between its passes, besides what lives in
// the variable records (display format, style code and selection sign, key
// variable number): the results of an uncertainty propagation it shows, the
// undo of the last format change, the last selected variable and a few view
// switches. One object, reset with the window's document.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Records.h"

namespace kov {

constexpr int MaxCalculatedUncertain = 12;
constexpr int MaxMeasuredUncertain = 30;

// The outcome of an uncertainty propagation over the main program: the
// calculated variables, the measured ones (with the variable that holds each
// one's uncertainty, 0 its own) and the partial derivative of every
// calculated variable with respect to every measured one.
struct TUncertaintyResults {
  std::vector<int32_t> Calculated;               // variable numbers, at most 12
  std::vector<int32_t> Measured;                 // variable numbers, at most 30
  std::vector<int32_t> MeasuredSource;           // parallel to Measured
  std::vector<std::vector<Extended>> Partials;   // [calculated][measured]
};

// One variable changed by the last Apply of the format dialog, with what it
// was before (exchanged back by Undo).
struct TSolutionUndoRec {
  int32_t Problem = -1;        // index in ProblemList; -1 a routine local
  int32_t VarNo = 0;           // number in that problem, or the local's place
  int32_t Routine = 0;         // 0 a problem variable, else the routine
  int32_t StyleCode = 0;       // without the selection sign
  TDisplayFormat Format;
  std::string Units;
  int16_t KeyVariable = 0;     // kept, not restored
  uint8_t AutoUnits = 0;
};

struct TSolutionView {
  TUncertaintyResults Uncertainty;
  std::vector<TSolutionUndoRec> UndoList;
  int32_t LastSelectedVar = 0;
  int32_t LastSelectedProblem = 0;
  // Comment lines of the Key Variables tab are underlined.
  bool UnderlineComments = false;
  // Locals of routines selected in the window: (routine, local index).
  std::vector<std::pair<int32_t, int32_t>> SelectedLocals;

  void Reset() { *this = {}; }
};
extern TSolutionView SolutionView;

}  // namespace kov
