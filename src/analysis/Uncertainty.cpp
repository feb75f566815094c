/*
 * Carries the uncertainties of measured variables over to calculated ones: the root of the summed
 * squares of derivative times uncertainty, with derivatives taken by solving the problem again at
 * shifted inputs. Begin sorts the variables into two lists, the Select methods choose from them,
 * and Propagate copies the choice into the workspace settings. Without a table it computes at once
 * through ComputeSingle; with one it only prepares the columns, and RunTableUncertainty does the
 * sums for the current run. Both paths share the settings, the variable records and Run.ErrorCode,
 * and put the solved values back after shifting an input.
 */
#include "analysis/Uncertainty.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "compiler/Compile.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/VarNames.h"
#include "core/WorkspaceState.h"
#include "solver/Blocking.h"
#include "solver/EquationError.h"
#include "solver/Newton.h"
#include "solver/SingleEquation.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

TUncertaintySettings& UncertaintySettings() { return Workspace.UncertaintySettings; }

namespace {

TProblemRec* Main() { return Workspace.MainProblem; }
TVariableRec* MainVar(int32_t v) { return Main() ? Main()->Var(v) : nullptr; }
TTableForm* ParametricForm() { return Tables.TableForms[tkParametric].get(); }

// Gives null for a variable without a column in the parametric table; MeasuredUncertainty then
// falls back to the variable's own value.
TTableColumn* ColumnOf(int32_t varNo) {
  if (TTableForm* form = ParametricForm())
    for (TTableColumn* c = form->Columns.get(); c; c = c->Next.get())
      if (c->VarIndex == varNo) return c;
  return nullptr;
}

// Rows count from 1, and a row beyond the stored flags is not an input.
bool RowIsInput(const TTableColumn* c, int32_t row) {
  return row >= 1 && row < static_cast<int32_t>(c->InputFlags.size()) &&
         c->InputFlags[static_cast<size_t>(row)] != 0;
}

void ShowError(int32_t code) {
  const TEquationRec* e = Main() ? Main()->Model.ProblemEquation : nullptr;
  ShowStatementError(code, e);
}

// One step of a central difference: X0 moved up or down, then into the
// variable's limits (Clamped tells whether the limits moved it).
Extended Stepped(int32_t varNo, Extended x0, bool up, bool& clamped) {
  Extended x;
  // Near zero a proportional step would shrink to nothing and leave no difference to divide by, so
  // a fixed step is used there.
  if (std::fabs(x0) <= UncertaintyTinyValue)
    x = up ? x0 + UncertaintyAbsoluteStep : x0 - UncertaintyAbsoluteStep;
  else
    x = x0 * (up ? UncertaintyStepUp : UncertaintyStepDown);
  clamped = false;
  ClampToBounds(varNo, x, clamped);
  return x;
}

// The values of every main-program variable, to go back to after the
// perturbed solves.
std::vector<Extended> SolvedValues() {
  std::vector<Extended> values;
  if (!Main()) return values;
  // Slot 0 stays unused, so that a variable's number is also its index.
  values.resize(static_cast<size_t>(Main()->Model.VariableCount) + 1, BlankValue);
  for (int32_t v = 1; v <= Main()->Model.VariableCount; ++v)
    if (const TVariableRec* r = Main()->Var(v)) values[static_cast<size_t>(v)] = r->Value;
  return values;
}

// Only values go back, not guesses. The smaller of the two counts bounds the loop, and an empty
// snapshot restores nothing.
void RestoreValues(const std::vector<Extended>& values) {
  if (!Main()) return;
  const int32_t n = std::min<int32_t>(Main()->Model.VariableCount, static_cast<int32_t>(values.size()) - 1);
  for (int32_t v = 1; v <= n; ++v)
    if (TVariableRec* r = Main()->Var(v)) r->Value = values[static_cast<size_t>(v)];
}

// A solve of the compiled problem from the values as they stand; none runs
// while an error is pending.
void PerturbedSolve() {
  if (Run.ErrorCode > 0) return;
  const TCurrentProblemScope inMain(Main());
  SolveProblem();
}

// The guess of every calculated and measured variable becomes its value, so
// that the perturbed solves start from the solution.
void GuessesFromValues() {
  const TUncertaintySettings& u = UncertaintySettings();
  for (int32_t c = 1; c <= u.CalcCount; ++c)
    if (TVariableRec* r = MainVar(u.CalcVars[static_cast<size_t>(c)])) r->Guess = r->Value;
  for (int32_t j = 1; j <= u.MeasCount; ++j)
    if (TVariableRec* r = MainVar(u.MeasVars[static_cast<size_t>(j)])) r->Guess = r->Value;
}

// dY_c/dx_j by central differences. False when the limits leave no step:
// Clamped then tells whether either step was moved by them.
bool PartialDerivative(int32_t calcVar, int32_t measVar, Extended& derivative, bool& clamped) {
  TVariableRec* y = MainVar(calcVar);
  TVariableRec* x = MainVar(measVar);
  const Extended x0 = x->Value;
  bool upClamped = false, downClamped = false;
  const Extended xUp = Stepped(measVar, x0, true, upClamped);
  UI().ProgressStatus("Calculating Partial Derivatives");
  x->Value = xUp;
  PerturbedSolve();
  // Has to be read before the second solve overwrites it.
  const Extended yUp = y->Value;
  const Extended xDown = Stepped(measVar, x0, false, downClamped);
  x->Value = xDown;
  PerturbedSolve();
  const Extended yDown = y->Value;
  // Only x is put back here. The other variables still hold the results of the lower solve, so the
  // callers follow with RestoreValues.
  x->Value = x0;
  clamped = upClamped || downClamped;
  // If both limits are 5, both steps land on 5 and there is nothing to divide by.
  if (xUp == xDown) {
    derivative = 0;
    return false;
  }
  // Dividing by the distance really moved keeps the slope right when a limit shortens one step: x
  // at 10 and 9.9 with y at 20 and 19.8 gives 2.
  derivative = (yUp - yDown) / (xUp - xDown);
  return true;
}

// The absolute uncertainty of measured variable j (1-based) with value x0;
// in a table run the source variable's value comes from the run's cell.
bool MeasuredUncertainty(int32_t j, Extended x0, int32_t run, Extended& result) {
  const TUncertaintySettings& u = UncertaintySettings();
  TVariableRec* x = MainVar(u.MeasVars[static_cast<size_t>(j)]);
  const int32_t source = u.UncertSource[static_cast<size_t>(j)];
  TVariableRec* s = source != 0 ? MainVar(source) : nullptr;
  Extended value = x->Uncertainty;
  // A run number above zero together with a column for the source selects the cell. In the other
  // cases a source supplies its current value, and without a source the variable's own uncertainty
  // counts.
  if (s && run > 0 && ColumnOf(source)) {
    const TTableColumn* c = ColumnOf(source);
    const Extended cell = run < static_cast<int32_t>(c->Values.size())
                              ? c->Values[static_cast<size_t>(run)]
                              : BlankValue;
    if (cell == BlankValue) {
      SetMessageParam(1, VariableMessageName(s->Name));
      SetMessageParam(2, std::to_string(run));
      Run.ErrorCode = msgUncertaintyRunValueMissing;
      return false;
    }
    value = cell;
  } else if (s) {
    // A source that is not a given input brings up a message but does not stop the calculation;
    // its value is used all the same.
    if (s->FirstUse != -1) {
      SetMessageParam(1, VariableMessageName(s->Name));
      DisplayMessage(MessageText(msgUncertaintySourceNotInput), 4, true);
    }
    value = s->Value;
  }
  // A blank uncertainty counts as zero, so the variable adds nothing to the sum.
  if (value == BlankValue) value = 0;
  // A relative uncertainty is a fraction of the value: 0.02 at x0 = 50 becomes 1.
  if (x->RelativeUncertainty) value *= x0;
  result = value;
  return true;
}

}  // namespace

// The marks used here are 0 for none, -1 for a variable that one equation computes directly, and 1
// for one chosen as measured by Propagate.
void ClearSingleEquationMarks() {
  if (TProblemRec* m = Main())
    for (int32_t v = 1; v <= m->Model.VariableCount; ++v)
      if (TVariableRec* r = m->Var(v)) r->UncertaintyMark = 0;
}

void ClearUncertaintyPos(bool TableMode) {
  if (TProblemRec* m = Main())
    for (int32_t v = 1; v <= m->Model.VariableCount; ++v)
      if (TVariableRec* r = m->Var(v)) r->UncertaintyOrder = NoUncertaintyPosition;
  UncertaintySettings().MeasCount = 0;
  if (!TableMode) return;
  if (TTableForm* form = ParametricForm())
    for (TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) {
      // The uncertainties of earlier runs are dropped here. PrepareTable allocates them again, but
      // only for columns that take part.
      c->Uncerts.clear();
      c->UncertPos = NoUncertainties;
    }
}

// ---- Choosing the variables -----------------------------------------------------------------

bool TUncertaintyPropagation::Begin() {
  Run.TableRunNumber = 0;
  Run.MinMaxRunning = false;
  Run.CheckOnly = false;
  Run.UncertaintyMode = true;
  Run.UncertaintyTableMode = tableMode_;
  Solving.UncertaintyOfUsed = 0;
  CalculatedList.clear();
  MeasuredList.clear();
  calculated_.clear();
  measured_.clear();
  if (!tableMode_) {
    // Old marks go first, so that a -1 found later comes from the sweep below.
    ClearSingleEquationMarks();
    Run.ErrorCode = 0;
    CompileAndSolve(false, false);
    // The perturbed solves need as many equations as unknowns, so any degree of freedom left over
    // is refused.
    if (Run.ErrorCode <= 0 && Workspace.MinMaxDegreesOfFreedom != 0) {
      SetMessageParam(1, std::to_string(Workspace.MinMaxDegreesOfFreedom));
      Run.ErrorCode = msgUncertaintyNotSquare;
    }
    if (Run.ErrorCode > 0 || !Main()) {
      Run.UncertaintyMode = false;
      return false;
    }
    // The one-unknown sweep marks (-1) the variables that one equation
    // computes directly from the others: the user may measure those instead.
    // A failure here is met again, and shown, by the propagation's own solve.
    {
      const TCurrentProblemScope inMain(Main());
      SolveSingleEquations(true);
    }
    Run.ErrorCode = 0;
  }
  return FillLists();
}

// Builds the lists again from the table as it stands now, without solving. The selections go too,
// since a variable may have changed its role.
bool TUncertaintyPropagation::RefillTableLists() {
  if (!tableMode_) return false;
  CalculatedList.clear();
  MeasuredList.clear();
  calculated_.clear();
  measured_.clear();
  return FillLists();
}

// Sorts the non-string variables into the two lists. It expects them empty, because it only
// appends.
bool TUncertaintyPropagation::FillLists() {
  TProblemRec* m = Main();
  if (!m) return false;
  if (tableMode_) {
    TTableForm* form = ParametricForm();
    if (!form) {
      Run.UncertaintyMode = Run.UncertaintyTableMode = false;
      return false;
    }
    FirstRun = std::max<int32_t>(Tables.FirstRun, 1);
    LastRun = Tables.LastRun;
    for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) {
      // The cell in the first run decides for the whole column: one that is input in run 1 but
      // calculated in run 5 is listed as measured.
      if (c->IsString) continue;
      (RowIsInput(c, FirstRun) ? MeasuredList : CalculatedList).push_back(c->VarIndex);
    }
  } else {
    for (int32_t k = 1; k <= m->Model.DisplayCount; ++k) {
      const int32_t v = m->Model.DisplayList[static_cast<size_t>(k)];
      const TVariableRec* r = m->Var(v);
      if (!r || r->IsString) continue;
      if (r->FirstUse > 0) CalculatedList.push_back(v);
    }
  }
  // Inputs given by statements (x = 3) are measured candidates in both variants.
  for (int32_t k = 1; k <= m->Model.DisplayCount; ++k) {
    const int32_t v = m->Model.DisplayList[static_cast<size_t>(k)];
    const TVariableRec* r = m->Var(v);
    // The search keeps a variable already listed as an input column from being listed twice.
    if (r && !r->IsString && r->FirstUse == -1 &&
        std::find(MeasuredList.begin(), MeasuredList.end(), v) == MeasuredList.end())
      MeasuredList.push_back(v);
  }
  // Sorted by name regardless of case. MoveToMeasured finds its insertion point by binary search
  // and relies on this order.
  std::stable_sort(MeasuredList.begin(), MeasuredList.end(), [m](int32_t a, int32_t b) {
    return UpperAscii(m->Var(a)->Name) < UpperAscii(m->Var(b)->Name);
  });
  // The positions of the last analysis stay: the dialog shows its choice
  // again. The propagation itself starts by clearing them.
  return true;
}

// The calculated list is searched first, so a variable found on both lists counts as calculated.
TUncertaintyRole TUncertaintyPropagation::RoleOf(int32_t VarNo) const {
  if (std::find(CalculatedList.begin(), CalculatedList.end(), VarNo) != CalculatedList.end())
    return TUncertaintyRole::Calculated;
  if (std::find(MeasuredList.begin(), MeasuredList.end(), VarNo) != MeasuredList.end())
    return TUncertaintyRole::Measured;
  return TUncertaintyRole::None;
}

bool TUncertaintyPropagation::Movable(int32_t VarNo) const {
  const TVariableRec* r = MainVar(VarNo);
  return !tableMode_ && r && r->UncertaintyMark < 0 && RoleOf(VarNo) == TUncertaintyRole::Calculated;
}

bool TUncertaintyPropagation::MoveToMeasured(int32_t VarNo) {
  // One calculated variable has to remain, or there would be nothing left to propagate to.
  if (!Movable(VarNo) || CalculatedList.size() < 2) return false;
  CalculatedList.erase(std::find(CalculatedList.begin(), CalculatedList.end(), VarNo));
  // The variable must leave the selection as well as the list, or it would stay chosen as
  // calculated.
  calculated_.erase(std::remove(calculated_.begin(), calculated_.end(), VarNo), calculated_.end());
  TProblemRec* m = Main();
  const auto at = std::lower_bound(MeasuredList.begin(), MeasuredList.end(), VarNo, [m](int32_t a, int32_t b) {
    return UpperAscii(m->Var(a)->Name) < UpperAscii(m->Var(b)->Name);
  });
  MeasuredList.insert(at, VarNo);
  // Comes after the insertion, because SelectMeasured accepts only what RoleOf already reports as
  // measured.
  SelectMeasured(VarNo);
  return true;
}

bool TUncertaintyPropagation::Selected(const std::vector<int32_t>& chosen, int32_t VarNo) const {
  return std::find(chosen.begin(), chosen.end(), VarNo) != chosen.end();
}

// A variable with another role, or one already chosen, is passed over without a message.
void TUncertaintyPropagation::SelectCalculated(int32_t VarNo) {
  if (RoleOf(VarNo) == TUncertaintyRole::Calculated && !Selected(calculated_, VarNo))
    calculated_.push_back(VarNo);
}

void TUncertaintyPropagation::SelectMeasured(int32_t VarNo) {
  if (RoleOf(VarNo) == TUncertaintyRole::Measured && !Selected(measured_, VarNo))
    measured_.push_back(VarNo);
}

// The uncertainty is written to the variable's own record, so selecting a variable a second time
// changes its uncertainty without adding it again.
void TUncertaintyPropagation::SelectMeasured(int32_t VarNo, Extended Uncertainty, bool Relative) {
  TVariableRec* r = MainVar(VarNo);
  if (!r || RoleOf(VarNo) != TUncertaintyRole::Measured) return;
  r->Uncertainty = Uncertainty;
  r->RelativeUncertainty = Relative ? 1 : 0;
  SelectMeasured(VarNo);
}

// ---- The propagation -------------------------------------------------------------------------

bool TUncertaintyPropagation::Propagate() {
  TUncertaintySettings& u = UncertaintySettings();
  GridRequested = false;
  ClearUncertaintyPos(tableMode_);
  auto tooMany = [](int32_t limit, const char* which) {
    SetMessageParam(1, std::to_string(limit));
    SetMessageParam(2, which);
    Run.ErrorCode = msgUncertaintyLimit;
    DisplayMessage(MessageText(msgUncertaintyLimit), 1, true);
    return false;
  };
  // The lists keep their order whatever the order of selection.
  std::vector<int32_t> calc, meas;
  for (int32_t v : CalculatedList)
    if (Selected(calculated_, v)) calc.push_back(v);
  for (int32_t v : MeasuredList)
    if (Selected(measured_, v)) meas.push_back(v);
  // Both limits are checked before the settings are filled, since CalcVars and MeasVars are
  // indexed by these counts.
  if (calc.size() > static_cast<size_t>(MaxUncertainCalculated))
    return tooMany(MaxUncertainCalculated, "calculated");
  if (meas.size() > static_cast<size_t>(MaxUncertainMeasured))
    return tooMany(MaxUncertainMeasured, "measured");
  if (calc.empty() || meas.empty()) {
    // Nothing to propagate to, or from: the dialog's OK stays disabled.
    Run.ErrorCode = msgUncertaintyNothingChosen;
    return false;
  }
  u.CalcCount = 0;
  for (int32_t v : calc) {
    u.CalcVars[static_cast<size_t>(++u.CalcCount)] = static_cast<int16_t>(v);
    // Position 0 stands for a calculated variable; measured ones get 1, 2 and so on below.
    // PrepareTable copies these positions to the columns.
    MainVar(v)->UncertaintyOrder = 0;
  }
  u.MeasCount = 0;
  bool sweepAgain = false;
  for (int32_t v : meas) {
    TVariableRec* r = MainVar(v);
    u.MeasVars[static_cast<size_t>(++u.MeasCount)] = v;
    // A blank uncertainty is acceptable when a source variable is set for this position, as its
    // value is used instead.
    if (r->Uncertainty == BlankValue && u.UncertSource[static_cast<size_t>(u.MeasCount)] == 0) {
      // The question offers the uncertainty grid; without it (batch work,
      // No) the propagation cannot go on.
      GridRequested = DisplayMessage(MessageText(msgUncertaintyUnspecified), 5, true) == mrYes;
      SetMessageParam(1, VariableMessageName(r->Name));
      Run.ErrorCode = msgUncertaintyNotSpecified;
      return false;
    }
    r->UncertaintyOrder = static_cast<int16_t>(u.MeasCount);
    // The old mark has to be read before the next line replaces it with 1.
    if (r->UncertaintyMark == -1) sweepAgain = true;
    r->UncertaintyMark = 1;
  }
  // For a table nothing is computed yet: RunTableUncertainty does that for the run in
  // Run.TableRunNumber.
  if (tableMode_) return PrepareTable();
  if (sweepAgain) {
    // The equations of the variables now measured give their values here;
    // the perturbed solves then hold them as inputs.
    const TCurrentProblemScope inMain(Main());
    SolveSingleEquations(true);
  }
  ComputeSingle();
  return Run.ErrorCode <= 0;
}

bool TUncertaintyPropagation::PrepareTable() {
  TTableForm* form = ParametricForm();
  if (!form) return false;
  // A result's uncertainty goes into its column: a variable that is no
  // column of the table shown (one of another table) would get nothing.
  for (int32_t v : calculated_) {
    bool column = false;
    for (const TTableColumn* c = form->Columns.get(); c && !column; c = c->Next.get()) column = c->VarIndex == v;
    if (column || !MainVar(v)) continue;
    // The tab is looked up only to name the table in the message; without one the message leaves
    // the name out.
    const auto& tabs = Tables.TableLists[tkParametric];
    const size_t tab = static_cast<size_t>(std::max(form->TabIndex, 0));
    const std::string table = tab < tabs.size() && tabs[tab] ? tabs[tab]->Name : std::string();
    Run.ErrorCode = msgTextInErrorText;
    Run.ErrorText = VariableMessageName(MainVar(v)->Name) + " is not a column of the parametric table" +
                    (table.empty() ? std::string() : " '" + table + "'") +
                    ": its uncertainty would have no place.  Choose the calculated variables among the "
                    "table's columns.";
    DisplayMessage(Run.ErrorText, 0, true);
    return false;
  }
  for (TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) {
    const TVariableRec* r = MainVar(c->VarIndex);
    c->UncertPos = r ? r->UncertaintyOrder : NoUncertainties;
    // Sized like Values, so that one run number indexes both. A run not yet computed stays blank.
    if (c->UncertPos >= 0) c->Uncerts.assign(c->Values.size(), BlankValue);
  }
  form->ShowUncert = 1;
  FirstRun = std::max<int32_t>(FirstRun, 1);
  // The last run is raised to the first and then held to the rows present: runs 4 to 2 in a table
  // of ten rows become 4 to 4.
  LastRun = std::min<int32_t>(std::max(LastRun, FirstRun), Tables.TableRows[tkParametric]);
  // Written back so that the table state holds the corrected range too.
  Tables.FirstRun = FirstRun;
  Tables.LastRun = LastRun;
  return true;
}

// Solves once for the base values, then takes two perturbed solves for each pair of calculated and
// measured variable: 2 calculated and 3 measured make 12 beyond the first.
void TUncertaintyPropagation::ComputeSingle() {
  // A calculation of its own: a stop asked for before it does not end it,
  // and the windows wait while it runs (only its stop acts).
  Run.StopRequested = false;
  UI().DiscardUserBreak();
  const TFlagScope calculating(Run.Calculating, true);
  TUncertaintySettings& u = UncertaintySettings();
  TProblemRec* m = Main();
  const TCurrentProblemScope inMain(m);
  // Guesses, limits and blocking come before the first solve, and an error in them ends the
  // calculation before the progress window opens.
  ApplyAllGuessesAndLimits();
  if (Run.ErrorCode <= 0) BlockEquations(nullptr);
  if (Run.ErrorCode > 0) {
    ShowError(Run.ErrorCode);
    return;
  }
  // A propagation that fails leaves no uncertainty on its calculated
  // variables: neither one from an earlier propagation nor a partial sum.
  auto forgetResults = [&u] {
    for (int32_t c = 1; c <= u.CalcCount; ++c)
      if (TVariableRec* y = MainVar(u.CalcVars[static_cast<size_t>(c)])) y->Uncertainty = BlankValue;
  };
  UI().ProgressOpen("Uncertainty Propagation", !(Run.BatchMode || Run.QuietCalculation));
  Run.TableRunNumber = 0;
  PerturbedSolve();
  if (Run.ErrorCode > 0) {
    forgetResults();
    ShowError(Run.ErrorCode);
    UI().ProgressClose();
    return;
  }
  Workspace.SolutionAvailable = true;
  // Taken right after the base solve, before any input is shifted; the derivatives are all taken
  // around this point.
  const std::vector<Extended> solved = SolvedValues();
  for (int32_t c = 1; c <= u.CalcCount && Run.ErrorCode <= 0; ++c) {
    const int32_t calcVar = u.CalcVars[static_cast<size_t>(c)];
    TVariableRec* y = MainVar(calcVar);
    // The values stand at the solution here, either from the base solve or put back by the
    // previous pass.
    GuessesFromValues();
    Extended sum = 0;
    for (int32_t j = 1; j <= u.MeasCount && Run.ErrorCode <= 0; ++j) {
      const int32_t measVar = u.MeasVars[static_cast<size_t>(j)];
      TVariableRec* x = MainVar(measVar);
      const Extended x0 = x->Value;
      Extended derivative = 0;
      bool clamped = false;
      // Without a step the derivative stays 0 and the variable adds nothing; the user is told and
      // the sum goes on.
      if (!PartialDerivative(calcVar, measVar, derivative, clamped)) {
        SetMessageParam(1, VariableMessageName(x->Name));
        SetMessageParam(2, FormatNumber(x0, x->Format));
        DisplayMessage(MessageText(msgConstrainedByBound), 4, true);
      }
      u.Derivatives[static_cast<size_t>(c - 1)][static_cast<size_t>(j - 1)] = derivative;
      // Every variable goes back to its solved value, not only this one:
      // the next derivative and the next calculated variable start there.
      RestoreValues(solved);
      Extended uj = 0;
      // Run 0 means no table, so a source variable gives its current value and not a cell.
      MeasuredUncertainty(j, x0, 0, uj);
      // Contributions add as squares, without terms linking two measured variables: derivatives 3
      // and 4 with uncertainties of 0.1 give 0.09 + 0.16 = 0.25, and so 0.5.
      sum += (derivative * uj) * (derivative * uj);
    }
    // Leaves before the root is stored, as the sum may be incomplete.
    if (Run.ErrorCode > 0) break;
    y->Uncertainty = std::sqrt(sum);
    // The result is in the units of y, so a relative flag left from before has to go.
    y->RelativeUncertainty = 0;
  }
  if (Run.ErrorCode > 0) forgetResults();
  // This last solve waits until the loop has stored the calculated uncertainties, and it starts
  // from the restored solution.
  if (Run.ErrorCode <= 0 && Solving.UncertaintyOfUsed) PerturbedSolve();
  if (Run.ErrorCode > 0) ShowError(Run.ErrorCode);
  Solving.SolveEndTime = UI().TickCount();
  UI().ProgressClose();
  // Freed only after the last solve.
  FreeIncidenceLists(nullptr);
  Workspace.DocumentSaved = false;
}

// ---- The table variant -----------------------------------------------------------------------

void RunTableUncertainty() {
  if (Run.ErrorCode > 0 || !Main()) return;
  TUncertaintySettings& u = UncertaintySettings();
  const int32_t run = Run.TableRunNumber;
  const std::vector<Extended> solved = SolvedValues();
  // Variables without a column, such as inputs given by a statement, are skipped, and so is a run
  // beyond the allocated uncertainties.
  auto store = [run](int32_t varNo, Extended value) {
    TTableColumn* c = ColumnOf(varNo);
    if (c && run >= 1 && run < static_cast<int32_t>(c->Uncerts.size()))
      c->Uncerts[static_cast<size_t>(run)] = value;
  };
  for (int32_t c = 1; c <= u.CalcCount && Run.ErrorCode <= 0; ++c) {
    const int32_t calcVar = u.CalcVars[static_cast<size_t>(c)];
    TVariableRec* y = MainVar(calcVar);
    if (!y) continue;
    GuessesFromValues();
    Extended sum = 0;
    for (int32_t j = 1; j <= u.MeasCount; ++j) {
      const int32_t measVar = u.MeasVars[static_cast<size_t>(j)];
      TVariableRec* x = MainVar(measVar);
      if (!x) continue;
      const Extended x0 = x->Value;
      Extended derivative = 0;
      bool clamped = false;
      PartialDerivative(calcVar, measVar, derivative, clamped);
      // Restored before the error test, so that a failed solve still leaves the run with its own
      // solution.
      RestoreValues(solved);
      if (Run.ErrorCode > 0) return;
      // Stricter than the calculation without a table: one step moved by a limit is enough to end
      // the run with an error, as when x already sits at its upper limit.
      if (clamped) {
        SetMessageParam(1, VariableMessageName(x->Name));
        Run.ErrorCode = msgUncertaintyBandCrossesBounds;
        return;
      }
      u.Derivatives[static_cast<size_t>(c - 1)][static_cast<size_t>(j - 1)] = derivative;
      Extended uj = 0;
      // A blank source cell ends the run here, with the code set by MeasuredUncertainty and before
      // this result is stored.
      if (!MeasuredUncertainty(j, x0, run, uj)) return;
      // The measured column receives the absolute uncertainty used in the sum, even if it was
      // given as relative.
      store(measVar, uj);
      sum += (derivative * uj) * (derivative * uj);
    }
    y->Uncertainty = std::sqrt(sum);
    y->RelativeUncertainty = 0;
    store(calcVar, y->Uncertainty);
  }
  // As without a table, this solve follows the loop, when the uncertainties of this run are in the
  // variables.
  if (Solving.UncertaintyOfUsed) PerturbedSolve();
}

}  // namespace kov
