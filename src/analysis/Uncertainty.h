// Uncertainty propagation: for up to 12 calculated variables of the main
// program, the uncertainty that follows from the uncertainties of up to 30
// measured variables, U_Y = sqrt(sum (dY/dx_j * U_j)^2), each partial
// derivative a central difference from two complete solves. It runs for one
// solution, or per run of the parametric table inside the Solve Table loop,
// where it fills the table's uncertainty cells.
//
// The dialog and the macro command UNCERTAINTY drive the same object:
//
//   TUncertaintyPropagation u;          // or u(true) for the table variant
//   if (!u.Begin()) return;             // compiles; zero degrees of freedom
//   u.SelectCalculated(FindVarIndex("W"));
//   u.SelectMeasured(FindVarIndex("T1"), 0.01, true);   // 1 % relative
//   u.SelectMeasured(FindVarIndex("P1"), 2, false);     // 2 absolute
//   u.Propagate();                      // false: ErrorCode tells why
//
// RoleOf tells whether a name belongs to the calculated or the measured list
// (a macro word that names neither is its error 677).
#pragma once

#include <cstdint>
#include <vector>

#include "core/Globals.h"
#include "core/OptimisationSettings.h"

namespace kov {

// The settings of the open document (stored in its uncertainty block).
TUncertaintySettings& UncertaintySettings();

// A variable or column that takes no part in the last analysis.
constexpr int16_t NoUncertaintyPosition = -32760;
// Relative steps of the central differences; values this close to 0 are
// stepped by UncertaintyAbsoluteStep instead.
constexpr Extended UncertaintyStepUp = 1.00001L;
constexpr Extended UncertaintyStepDown = 0.99999L;
constexpr Extended UncertaintyTinyValue = 1E-99L;
constexpr Extended UncertaintyAbsoluteStep = 1E-5L;

// Every main-program variable leaves the last analysis; MeasCount := 0; in
// the table variant every parametric column's uncertainties are freed.
void ClearUncertaintyPos(bool TableMode);

// Every main-program variable's single-equation mark := 0, so that the
// marks of a propagation do not reach the solves after it.
void ClearSingleEquationMarks();

enum class TUncertaintyRole { None, Calculated, Measured };

class TUncertaintyPropagation {
 public:
  explicit TUncertaintyPropagation(bool TableMode = false) : tableMode_(TableMode) {}

  // Sets the uncertainty mode and compiles (the single-solution variant);
  // false, with the mode cleared, when the compile failed or the equations
  // do not have zero degrees of freedom (ErrorCode tells). Then fills the
  // candidate lists; the positions of the last analysis stay.
  bool Begin();
  // The table variant: the candidate lists again, from the parametric
  // table's current tab (another one was chosen); the choice is forgotten.
  // False when there is no parametric table.
  bool RefillTableLists();

  // The candidates, by variable number: calculated ones in the solution
  // window's order, measured ones by name (the table variant: the
  // parametric columns computed in, resp. given in, row FirstRun).
  std::vector<int32_t> CalculatedList, MeasuredList;
  // The runs of the table variant (clamped to the table by Propagate).
  int32_t FirstRun = 1, LastRun = 0;

  TUncertaintyRole RoleOf(int32_t VarNo) const;
  void SelectCalculated(int32_t VarNo);
  // Selects a measured variable with its own uncertainty as it stands.
  void SelectMeasured(int32_t VarNo);
  // Selects a measured variable and sets its uncertainty: relative ones are
  // a fraction of the value.
  void SelectMeasured(int32_t VarNo, Extended Uncertainty, bool Relative);

  // A calculated candidate that one equation computes directly (its
  // single-equation mark is -1): it may be given and perturbed as a
  // measured variable instead.
  bool Movable(int32_t VarNo) const;
  // Moves a movable calculated candidate to the measured list (kept in name
  // order); false when it is not movable or is the last calculated one.
  bool MoveToMeasured(int32_t VarNo);
  // The chosen variables, in the lists' order.
  const std::vector<int32_t>& ChosenCalculated() const { return calculated_; }
  const std::vector<int32_t>& ChosenMeasured() const { return measured_; }
  // Forgets every choice (the lists stay).
  void ClearChoice() {
    calculated_.clear();
    measured_.clear();
  }
  // The answer to the question of a measured variable without uncertainty
  // (message 712) was Yes: the caller opens the uncertainty grid.
  bool GridRequested = false;

  // Validates the choice, then computes the single-solution propagation, or
  // prepares the parametric table (its uncertainty cells and run range) for
  // Solve Table. False when nothing was computed: ErrorCode is then above 0.
  bool Propagate();

 private:
  bool Selected(const std::vector<int32_t>& chosen, int32_t VarNo) const;
  bool PrepareTable();
  bool FillLists();
  void ComputeSingle();

  bool tableMode_ = false;
  std::vector<int32_t> calculated_, measured_;
};

// The table variant's work in one run of Solve Table, after the run was
// solved: the uncertainties of its calculated variables into their columns'
// uncertainty cells of that run, and the measured ones' absolute uncertainties.
void RunTableUncertainty();

}  // namespace kov
