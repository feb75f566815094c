/*
 * Turns what the user may choose for a Min/Max run into MinMaxSettings, and back into text.
 * MinMaxCandidates offers the variables of the main program that can be varied, and
 * ApplyMinMaxEntries stores the chosen entries in the shared settings. MinMaxUnboundedVariables
 * and MinMaxMacroLine then read those settings, so they need them filled first. Variables travel
 * as numbers and are looked up in Workspace.MainProblem at each call.
 */
#include "analysis/MinMaxChoice.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "analysis/MinMaxSettings.h"
#include "core/PointNumber.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "solver/Blocking.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// A bound at or beyond this is not set.
constexpr Extended UnsetBound = 9.99E3998L;

// Null when there is no main program, so callers test it before use.
TProblemRec* Main() { return Workspace.MainProblem; }

// Rows count from 1; row 0 or a row past the flags counts as not an input.
bool InputInRun(const TTableColumn* c, int32_t row) {
  return row >= 1 && row < static_cast<int32_t>(c->InputFlags.size()) &&
         c->InputFlags[static_cast<size_t>(row)] != 0;
}

}  // namespace

std::vector<int32_t> MinMaxCandidates(bool tableMode) {
  std::vector<int32_t> list;
  TProblemRec* m = Main();
  if (!m) return list;
  const TCurrentProblemScope inMain(m);
  // An unknown that a block of equations settles among themselves cannot be
  // chosen: holding it would leave that block more equations than unknowns.
  // Nor is it worth optimising: it comes out the same at every trial point.
  const std::vector<int32_t> fixed = VariablesDeterminedByOwnBlocks(m);
  // The binary search relies on the fixed list being in ascending order.
  auto isFixed = [&fixed](int32_t v) { return std::binary_search(fixed.begin(), fixed.end(), v); };
  if (tableMode) {
    const TTableForm* form = Tables.TableForms[tkParametric].get();
    const int32_t first = std::max<int32_t>(Tables.FirstRun, 1);
    for (const TTableColumn* c = form ? form->Columns.get() : nullptr; c; c = c->Next.get()) {
      const TVariableRec* r = m->Var(c->VarIndex);
      // A column that is an input in the first run is already set there, so it is no longer free
      // to vary.
      if (r && !c->IsString && !r->IsString && !InputInRun(c, first) && !isFixed(c->VarIndex))
        list.push_back(c->VarIndex);
    }
  } else {
    // UnknownList is used from index 1, and the size test guards against a count larger than the
    // list.
    for (int k = 1; k <= m->Work.UnknownCount && k < static_cast<int>(m->Work.UnknownList.size()); ++k) {
      const int32_t v = m->Work.UnknownList[static_cast<size_t>(k)];
      const TVariableRec* r = m->Var(v);
      if (r && !r->IsString && !isFixed(v)) list.push_back(v);
    }
  }
  // Sorted by name without regard to case; names that differ only in case keep their order.
  std::stable_sort(list.begin(), list.end(), [m](int32_t a, int32_t b) {
    return UpperAscii(m->Var(a)->Name) < UpperAscii(m->Var(b)->Name);
  });
  return list;
}

bool IsArrayElementName(const std::string& name) { return !name.empty() && name.back() == ']'; }

// Replaces each unit number written as @digits before a backslash by that unit's name: with a
// second problem named pump, @2\h becomes pump\h. A number outside ProblemList stays as bare
// digits, 2\h. An unknown variable gives an empty string.
std::string MinMaxDisplayName(int32_t var) {
  const TVariableRec* r = Main() ? Main()->Var(var) : nullptr;
  if (!r) return std::string();
  std::string name = r->Name;
  size_t from = 0;
  for (int replaced = 0; replaced < 100; ++replaced) {
    const size_t at = name.find('@', from);
    if (at == std::string::npos) break;
    size_t end = at + 1;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
    // An @ without digits and a backslash after it is ordinary text; the search resumes just past
    // it.
    if (end == at + 1 || end >= name.size() || name[end] != '\\') {
      from = at + 1;
      continue;
    }
    const size_t unit = static_cast<size_t>(std::stoi(name.substr(at + 1, end - at - 1)));
    const auto& problems = Workspace.ProblemList;
    const std::string unitName =
        unit >= 1 && unit <= problems.size() && problems[unit - 1] ? problems[unit - 1]->Model.Name
                                                                    : name.substr(at + 1, end - at - 1);
    name.replace(at, end - at, unitName);
    from = at + unitName.size() + 1;
  }
  return name;
}

// Position 4 stands for up to 16, and each halving still above 16 adds one, up to 8. So 32 gives
// 5, 100 gives 7 (100, 50, 25) and 256 gives 8. The sign is dropped because typed counts are
// stored negative.
int IndividualsPosition(int32_t individuals) {
  int pos = 4;
  for (int32_t b = std::abs(individuals); b > 16 && pos < 8; b /= 2) ++pos;
  return pos;
}

// The first position whose count, 16 doubling up to 2048, reaches the value: 100 gives 4 (128).
// Larger values stay at 8.
int GenerationsPosition(int32_t generations) {
  const int32_t g = std::abs(generations);
  for (int k = 1; k <= 8; ++k)
    if ((8 << k) >= g) return k;
  return 8;
}

// Stores the entries in order and returns the first field it refuses, or None. Nothing is rolled
// back: settings stored before the refusal stay changed, later ones keep their old values.
TMinMaxField ApplyMinMaxEntries(const TMinMaxEntries& e) {
  TMinMaxSettings& s = MinMaxSettings();
  s.StopOnError = e.StopOnError ? 1 : 0;
  s.Maximise = e.Maximise ? 1 : 0;
  s.Method = e.Method >= 1 && e.Method <= 4 ? e.Method : 2;
  if (s.Method == 3) {
    if (e.IndividualsTyped) {
      bool ok = false;
      const int n = ParseInteger(TrimText(e.IndividualsText), ok);
      if (!ok || n < 1 || n > 256) return TMinMaxField::Individuals;
      // The minus sign marks a typed count, as for the generations below.
      s.Individuals = -n;
    } else {
      s.Individuals = IndividualsOfPosition(e.IndividualsPos);
    }
    if (e.GenerationsTyped) {
      bool ok = false;
      const int n = ParseInteger(TrimText(e.GenerationsText), ok);
      if (!ok || n < 1) return TMinMaxField::Generations;
      s.Generations = -n;
    } else {
      s.Generations = GenerationsOfPosition(e.GenerationsPos);
    }
    if (e.MutationTyped) {
      Extended rate = 0;
      if (!TryParseNumber(TrimText(e.MutationText), rate) || rate < 0) {
        s.MutationRate = -1;
        return TMinMaxField::Mutation;
      }
      s.MutationRate = rate;
      // Position 0 tells a typed rate from a chosen position, which is 1 to 8.
      s.MutationPos = 0;
    } else {
      s.MutationPos = static_cast<uint8_t>(std::clamp(e.MutationPos, 1, 8));
    }
  } else {
    bool ok = false;
    const int n = ParseInteger(TrimText(e.MaxCallsText), ok);
    // The field holds 16 bits: a count it cannot hold is refused.
    if (!ok || n < 1 || n > 65535) return TMinMaxField::MaxCalls;
    s.MaxCalls = static_cast<uint16_t>(n);
  }
  bool ok = false;
  const Extended tolerance = TextToValue(TrimText(e.ToleranceText), ok);
  if (!ok) return TMinMaxField::Tolerance;
  s.Tolerance = tolerance;
  if (!Main() || !Main()->Var(e.Objective)) return TMinMaxField::Objective;
  s.Objective = static_cast<int16_t>(e.Objective);
  const int32_t needed = Workspace.MinMaxDegreesOfFreedom;
  const int32_t count = static_cast<int32_t>(std::min<size_t>(e.Vars.size(), MaxMinMaxVariables));
  s.VarCount = static_cast<int16_t>(count);
  // Only too few variables are refused here; a surplus passes, and DoMinMax checks for the exact
  // count.
  if (count < needed) {
    DisplayMessage("Select " + std::to_string(needed) + " independent variable" + (needed > 1 ? "s" : ""), 0,
                   true);
    return TMinMaxField::Variables;
  }
  // Vars is filled from index 1; clearing it first leaves no numbers from a longer earlier choice.
  s.Vars.fill(0);
  for (int32_t i = 0; i < count; ++i) s.Vars[static_cast<size_t>(i) + 1] = static_cast<int16_t>(e.Vars[static_cast<size_t>(i)]);
  s.LogMode = e.LogMode;
  s.LogFileName = e.LogFileName;
  return TMinMaxField::None;
}

// Returns the chosen variables whose bounds are unset or reversed; equal bounds pass. It also
// changes guesses: with bounds 0 and 10, a guess of 50 becomes 5. Once one variable has failed,
// later guesses are left alone.
std::vector<int32_t> MinMaxUnboundedVariables() {
  const TMinMaxSettings& s = MinMaxSettings();
  std::vector<int32_t> failing;
  TProblemRec* m = Main();
  if (!m) return failing;
  for (int i = 1; i <= s.VarCount && i <= MaxMinMaxVariables; ++i) {
    const int32_t number = s.Vars[static_cast<size_t>(i)];
    TVariableRec* v = m->Var(number);
    if (!v) continue;
    // The negated comparisons also catch a bound that is not a number.
    if (!(v->Lower <= v->Upper) || !(v->Upper < UnsetBound) || !(v->Lower > -UnsetBound)) {
      failing.push_back(number);
    } else if (failing.empty() && (v->Guess < v->Lower || v->Guess > v->Upper)) {
      v->Guess = (v->Lower + v->Upper) / 2;
    }
  }
  return failing;
}

// Builds the command from the current settings, objective first, such as MINIMIZE f x y. A number
// without a variable adds an empty name.
std::string MinMaxMacroLine() {
  const TMinMaxSettings& s = MinMaxSettings();
  const TProblemRec* m = Main();
  auto name = [m](int32_t n) {
    const TVariableRec* v = m ? m->Var(n) : nullptr;
    return v ? PointNameText(v->Name) : std::string();
  };
  std::string line = (s.Maximise ? "MAXIMIZE " : "MINIMIZE ") + name(s.Objective);
  for (int i = 1; i <= s.VarCount && i <= MaxMinMaxVariables; ++i) line += " " + name(s.Vars[static_cast<size_t>(i)]);
  return line;
}

}  // namespace kov
