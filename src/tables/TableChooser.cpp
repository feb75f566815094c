/*
 * Keeps the choice of tables behind a list whose item 0 stands for all of them, and works out
 * which runs of a table are solved. Two parallel vectors hold the item texts and states; because
 * item 0 is in both, item i is table i counted from 1, and the loops over tables start at 1. Fill
 * sets up both vectors, Click changes states only, and the counts and texts are derived from the
 * states on each call. The run functions are separate from the class and read variables of the
 * main program.
 */
#include "tables/TableChooser.h"

#include <cmath>

#include "core/PointNumber.h"
#include "core/Globals.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "core/Rounding.h"

namespace kov {

void TTableChooser::Fill(const std::vector<std::string>& captions, int32_t currentTab,
                         bool chooseAll, const std::string& allText) {
  items_.assign(1, allText);
  states_.assign(1, AllItem);
  for (const std::string& c : captions) {
    items_.push_back(c);
    states_.push_back(NotChosen);
  }
  // The tab is 0-based and item 0 is taken, hence the shift by one: tab 0 marks item 1. A tab of
  // -1 or one past the last caption marks nothing.
  if (currentTab >= 0 && currentTab + 1 < ItemCount()) states_[currentTab + 1] = Chosen;
  if (chooseAll && Enabled())
    for (int32_t i = 1; i < ItemCount(); ++i) states_[i] = Chosen;
}

void TTableChooser::Click(int32_t item, bool shift) {
  if (item < 0 || item >= ItemCount()) return;
  // Item 0 keeps the state AllItem; a click on it changes only the tables below it, with or
  // without Shift.
  if (item == 0) {
    for (int32_t i = 1; i < ItemCount(); ++i) states_[i] = Chosen;
    return;
  }
  if (shift) {
    // Toggling can take away the last chosen table, so an empty choice is a valid state;
    // ChooseIfNone and FieldText both deal with it.
    states_[item] = states_[item] == Chosen ? NotChosen : Chosen;
    return;
  }
  for (int32_t i = 1; i < ItemCount(); ++i) states_[i] = NotChosen;
  states_[item] = Chosen;
}

void TTableChooser::ChooseIfNone(int32_t item) {
  if (ChosenCount() == 0) Click(item, false);
}

int32_t TTableChooser::ChosenCount() const {
  int32_t n = 0;
  for (int32_t i = 1; i < ItemCount(); ++i) n += states_[i] == Chosen;
  return n;
}

std::vector<int32_t> TTableChooser::ChosenTables() const {
  std::vector<int32_t> t;
  for (int32_t i = 1; i < ItemCount(); ++i)
    if (states_[i] == Chosen) t.push_back(i);
  return t;
}

std::string TTableChooser::FieldText() const {
  const int32_t n = ChosenCount();
  if (n == 0) return "none of the tables is selected";
  // Tested before the comparison with TableCount, so that a single table shows its caption and not
  // "All (1) tables selected".
  if (n == 1) return items_[ChosenTables().front()];
  if (n < TableCount())
    return std::to_string(n) + " (of " + std::to_string(TableCount()) + ") tables selected";
  return "All (" + std::to_string(n) + ") tables selected";
}

std::vector<int32_t> RunVariableChoices() {
  std::vector<int32_t> vars;
  const TProblemRec* m = Workspace.MainProblem;
  if (!m) return vars;
  const TProblemModel& model = m->Model;
  // Takes only valid indices of numeric variables whose FirstUse is not positive. Both branches
  // below go through it, so a display list entry out of range is dropped.
  auto offer = [&](int32_t i) {
    if (i < 1 || i > model.VariableCount) return;
    const TVariableRec* v = m->Var(i);
    if (v && !v->IsString && v->FirstUse <= 0) vars.push_back(i);
  };
  if (model.DisplayCount > 0) {
    for (int32_t k = 1; k <= model.DisplayCount && k < static_cast<int32_t>(model.DisplayList.size()); ++k)
      offer(model.DisplayList[k]);
  } else {
    for (int32_t i = 1; i <= model.VariableCount; ++i) offer(i);
  }
  return vars;
}

namespace {

// The rounded value of a run variable; a variable without a value gives 0,
// which is no run.
int64_t RunOfVariable(int32_t var) {
  const TProblemRec* m = Workspace.MainProblem;
  if (!m || var < 1 || var > m->Model.VariableCount) return 0;
  const Extended v = m->Var(var)->Value;
  // Written as a negated comparison so that a NaN also fails it and gives 0. The limit keeps the
  // rounded value well inside 64 bits.
  if (!(std::fabs(v) < 1E15L)) return 0;
  return RoundHalfAwayToLong(v);
}

std::string VariableName(int32_t var) {
  const TProblemRec* m = Workspace.MainProblem;
  return m && var >= 1 && var <= m->Model.VariableCount ? m->Var(var)->Name : std::string();
}

// A run variable outside Lo..Hi: the question, when warnings are wanted.
bool AskDefault(int32_t var, int64_t value, int32_t lo, int32_t hi, const TRunQuestion& q) {
  // With warnings off, or without a question to ask, the answer counts as yes and the caller takes
  // its default run.
  if (!Settings.Preferences.DisplayWarningsPref || !q) return true;
  SetMessageParam(1, VariableName(var));
  SetMessageParam(2, std::to_string(lo));
  SetMessageParam(3, std::to_string(hi));
  SetMessageParam(4, std::to_string(value));
  return q();
}

}  // namespace

// The first end is settled before the last, because firstRun is the lower limit of the last end.
// With 10 rows and firstRun 3, a last number 2 becomes 3, while a last variable of value 2 asks
// and then gives 10. When the answer to the second question is No, firstRun has already been set
// and lastRun is left alone, so the caller should use neither after false.
bool ResolveRunRange(const TRunEnd& first, const TRunEnd& last, int32_t rows,
                     const TRunQuestion& question, int32_t& firstRun, int32_t& lastRun) {
  if (first.ByVariable) {
    const int64_t v = RunOfVariable(first.Variable);
    if (v >= 1 && v <= rows) {
      firstRun = static_cast<int32_t>(v);
    } else {
      if (!AskDefault(first.Variable, v, 1, rows, question)) return false;
      firstRun = 1;
    }
  } else {
    firstRun = first.Number >= 1 && first.Number <= rows ? first.Number : 1;
  }
  if (last.ByVariable) {
    const int64_t v = RunOfVariable(last.Variable);
    if (v >= firstRun && v <= rows) {
      lastRun = static_cast<int32_t>(v);
    } else {
      if (!AskDefault(last.Variable, v, firstRun, rows, question)) return false;
      lastRun = rows;
    }
  } else {
    lastRun = last.Number < firstRun ? firstRun : last.Number > rows ? rows : last.Number;
  }
  return true;
}

std::string SolveTableMacroLine(const std::string& table, const std::string& firstText,
                                const std::string& lastText) {
  return "SolveTable '" + table + "' Rows=" + PointNumberText(firstText) + ".." + PointNumberText(lastText);
}

}  // namespace kov
