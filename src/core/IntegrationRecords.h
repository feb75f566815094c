// The records of integration: one per integration variable of a problem
// (TIntegrationRec), one per occurrence of the integral function in an
// equation (TIntegralObj, chained from the equation that holds it), and the
// step-size settings of the integral function (TIntegrationSettings). The
// compiler makes the occurrences, the evaluator stores the limits and the
// integrand in them, and the integration stepping of the solver moves the
// variables and adds the trapezoids (solver/Integration.h).
#pragma once

#include <cstdint>
#include <vector>

#include "core/Globals.h"
#include "core/Ownership.h"

namespace kov {

struct TTableColumn;

// Limit of the variables listed for the Integral table.
constexpr int MaxIntegralTableColumns = 1000;
// Number of the first occurrence of the integral function in an equation;
// the later ones count up from it.
constexpr int32_t FirstIntegralNumber = 88881;

struct TIntegrationRec {
  int32_t Variable = 0;          // index of the integration variable
  int32_t FirstBlock = 32766;    // blocks that depend on the variable
  int32_t LastBlock = 0;
  uint8_t Automatic = 0;         // the step is a fraction of the range
  uint8_t Redo = 0;              // repeat the last step with the new step
  Extended Current = 0;          // value of the variable at this step
  Extended Previous = 0;         // value at the previous step
  Extended Step = 0;             // signed step
  Extended Start = 0, End = 0;   // lower and upper limit
  Extended StepFraction = 0;     // step as a fraction of End - Start
  int32_t TableColumnCount = 0;  // variables listed for the Integral table
  // [1] the integration variable, [2..TableColumnCount + 1] the listed ones.
  std::vector<int16_t> TableColumns;
  Extended OutputStep = 0;       // step of the Integral table's rows
  int32_t RowsWritten = 0;
  uint8_t LimitsSet = 0;         // the evaluator stored the limits of this solve
  uint8_t Doubling = 0;          // a step-doubling cycle is under way
  int32_t Occurrences = 0;       // integral occurrences that use the variable
  Extended SavedStart = BlankValue, SavedEnd = BlankValue;
  uint8_t RowPerStep = 0;        // a table row at every step
  Extended LastIncrement = 0;    // the step just taken (to take it again)
  // The last value written for each table column [1..TableColumnCount + 1].
  std::vector<Extended> ColumnLastValues;
};

struct TIntegralObj {
  int32_t Variable = 0;
  int32_t TableColumn = 0;            // table-based form: column of the parametric table
  TTableColumn* TableColumnRec = nullptr;
  Extended PreviousIntegrand = 0, Integrand = 0;
  Extended H = 0;                     // width of the current step
  Extended Sum = 0;                   // running integral
  TOwningLink<TIntegralObj> Next;
  uint8_t TableBased = 0;
  uint8_t AutomaticStep = 0;
  int32_t Slot = 0;                   // index of the TIntegrationRec
  int32_t StepsTaken = 0;
  Extended Difference = 0, Base = 0, Coarse = 0, Half = 0;
  int32_t Phase = 0;                  // step-doubling phase 0..4
  int32_t Occurrence = 0;             // number among the occurrences of its variable
  int32_t Evaluations = 0;
  int32_t CheckCounter = 100;
  Extended XLast = 0;
  int32_t Number = 0;                 // 88881, 88882, ... in its equation
  // Variables named in the limit arguments (checked before the stepping:
  // a limit must not be solved in the block being solved).
  std::vector<int32_t> LimitVariables;

  // Counters and phase cleared, the check counter at 100.
  void Init() {
    PreviousIntegrand = Integrand = H = Sum = 0;
    StepsTaken = Phase = Evaluations = 0;
    Difference = Base = Coarse = Half = XLast = 0;
    CheckCounter = 100;
  }
};

// Step-size settings of the integral function; the preferences keep a mirror
// (IntegrationCheck, IntegrationStep, IntegrationStep5).
struct TIntegrationSettings {
  int32_t CheckInterval = 5;           // vary the step at intervals of this many steps
  Extended MinStepFraction = 0.0005L;  // 1 / maximum number of steps
  Extended MaxStepFraction = 0.02L;    // 1 / minimum number of steps
  Extended ReduceIfAbove = 0.001L;     // reduce the step above this relative error
  Extended IncreaseIfBelow = 1E-5L;    // increase the step below it
  Extended StepFraction = -0.004L;     // +1/N fixed step of N steps; -1/N varying
  uint8_t Richardson = 0;              // Richardson extrapolation
};

}  // namespace kov
