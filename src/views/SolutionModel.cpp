/*
 * Works out what the Solution window shows: its tabs, the lists, headings and notes of one tab,
 * and which variables are selected. ActivateSolution comes first: it marks equations as unchecked,
 * rebuilds the key variable order and returns the tabs. BuildSolutionPage then takes a tab's
 * caption and number, runs the unit checks and fills a TSolutionPage from variable records,
 * because checks may set units that the lists show. A negative number stands for a routine, zero
 * for the main list, a positive one for an index in Workspace.ProblemList, with special numbers
 * for key variables and uncertainty results. Results and selection live in the shared Workspace,
 * Run, Solving and SolutionView.
 */
#include "views/SolutionModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/MinMax.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "solver/SolveState.h"
#include "tables/ArraysTable.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "units/UnitsCheck.h"
#include "views/SolutionState.h"
#include "core/VarNames.h"
#include "views/ValueText.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// Stands in an equation's UnitsWord2 while its check is still to be run; afterwards the word holds
// the error code of the check, where zero means no problem and a code above zero is counted as
// one.
constexpr int16_t UnitsNotChecked = -9;
// Value of SubscriptWord in a variable that is not an array element.
constexpr int16_t NotArrayElement = -32766;
// Value of FirstUse, not of UnitsWord2, although the number equals UnitsNotChecked; MakeItem
// leaves such variables out of the lists.
constexpr int16_t TemporaryVariable = -9;
// Text-colour digit of a value that an evaluation error may have left wrong.
constexpr int DoubtfulTextColour = 6;  // grey


// Gives null for an index outside the list, and an entry inside it may be null too, so callers
// test the result. Entry 0 is taken to be the main program: MakeItem stores 0 for it and
// ToggleSelection looks that number up here.
TProblemRec* ProblemAt(int index) {
  const auto& list = Workspace.ProblemList;
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : nullptr;
}

// With this preference at zero the pages carry no unit counts, no unit notes and no button for
// checking units.
bool CheckUnitsAutomatically() { return Settings.Preferences.ResidualUnits != 0; }

// A message of the catalogue with its parameters filled in.
std::string Message(int id, const std::string& p1, const std::string& p2 = {},
                    const std::string& p3 = {}) {
  // The parameters travel through shared slots that MessageText reads. They are emptied afterwards
  // so that a later message does not show the values of this one.
  Run.MessageParams[1] = p1;
  Run.MessageParams[2] = p2;
  Run.MessageParams[3] = p3;
  std::string text = MessageText(id);
  Run.MessageParams[1].clear();
  Run.MessageParams[2].clear();
  Run.MessageParams[3].clear();
  return text;
}

// A Module counts as called when the main program holds copies of its variables.
bool ModuleCalled(int problemIndex) {
  const TProblemRec* main = Workspace.MainProblem;
  if (!main) return false;
  // The closing backslash belongs to the test: for index 3 the prefix is "@3\", which does not
  // match the copies of Module 30, named "@30\...".
  const std::string prefix = "@" + std::to_string(problemIndex) + "\\";
  // Only the variables of the last compile count: the variable list keeps
  // those of earlier texts, a call since removed (or of a library since
  // unloaded) among them.
  for (int i = 1; i <= main->Model.DisplayCount && i < static_cast<int>(main->Model.DisplayList.size()); ++i)
    if (const TVariableRec* v = main->Var(main->Model.DisplayList[static_cast<size_t>(i)]);
        v && v->Name.compare(0, prefix.size(), prefix) == 0)
      return true;
  return false;
}

// A Subprogram counts as called when either of its two counters is above zero. A Module is
// recognised by its variable copies instead, which is why the index and not the record goes to
// ModuleCalled.
bool ProblemCalled(int index) {
  const TProblemRec* p = ProblemAt(index);
  if (!p) return false;
  return p->Model.IsSubprogram ? p->Work.CallCount > 0 || p->Model.CallSiteCount > 0 : ModuleCalled(index);
}

// "(Table 1, Run 3)": the parametric table being solved and its run.
std::string TableRunHeading() {
  // The name set for the current run comes first and the parametric table's own name is the
  // fallback. Without either, the name part stays empty, as in "(, Run 3)".
  const TTableForm* table = Tables.TableForms[tkParametric].get();
  const std::string& name = !Run.CurrentTableName.empty() || !table ? Run.CurrentTableName : table->TableName;
  return "(" + name + ", Run " + std::to_string(Run.TableRunNumber) + ")";
}

// True entries in the vector mark locals the compiler made, so a single false entry proves a local
// of the user. A routine without locals gives false.
bool RoutineHasLocals(const TRoutineRec& r) {
  const std::vector<bool> made = CompilerMadeLocals(r);
  return std::find(made.begin(), made.end(), false) != made.end();
}

// A partner number of zero or less means there is none, and a partner whose FirstUse is zero
// exists but is not used.
bool PartnerInUse(const TProblemRec* p, int partner) {
  const TVariableRec* v = partner > 0 ? p->Var(partner) : nullptr;
  return v && v->FirstUse != 0;
}

// Equations of Problem with a unit problem; unchecked ones are checked first.
int CountUnitProblems(TProblemRec* p, int routine, TEquationRec* first, bool inlinedModulesOk) {
  // The outcome of a check is kept in UnitsWord2, so building the page again costs no new check
  // until ClearUnitsCheck resets the word. The zero written for an equation with "@" is kept in
  // the same way.
  int count = 0;
  const TCurrentProblemScope inProblem(p);
  for (TEquationRec* e = first; e; e = e->Next) {
    if (e->UnitsWord2 == UnitsNotChecked) {
      // CheckEquationUnits reports through Run.ErrorCode. Clearing it first keeps an older code
      // from being booked on this equation, and clearing it again after the copy keeps a unit
      // problem from being taken for an error of the run.
      Run.ErrorCode = 0;
      CheckEquationUnits(e, 0, routine, 0);
      e->UnitsWord2 = static_cast<int16_t>(Run.ErrorCode);
      Run.ErrorCode = 0;
    }
    // Equations of a Module called inline are counted on the Module's own tab.
    if (!inlinedModulesOk && e->Text.find('@') != std::string::npos) e->UnitsWord2 = 0;
    if (e->UnitsWord2 > 0) ++count;
  }
  Run.ErrorText.clear();
  return count;
}

// The equations of Problem that reported a unit problem, checked again:
// units set automatically by later checks may have settled them. Returns
// how many still have a problem.
int RecountUnitProblems(TProblemRec* p, TEquationRec* first) {
  // Expects CountUnitProblems to have run before, since it goes by the codes that left behind.
  // Routine 0 is passed on, so this suits the equation list of a problem and not the statements of
  // a routine.
  int count = 0;
  const TCurrentProblemScope inProblem(p);
  for (TEquationRec* e = first; e; e = e->Next) {
    // Zero means the first check found nothing, so repeating it is spared.
    if (e->UnitsWord2 == 0) continue;
    Run.ErrorCode = 0;
    CheckEquationUnits(e, 0, 0, 0);
    e->UnitsWord2 = static_cast<int16_t>(Run.ErrorCode);
    Run.ErrorCode = 0;
    if (e->UnitsWord2 > 0) ++count;
  }
  Run.ErrorText.clear();
  return count;
}

// Names sort by their upper case, array elements of one array by index.
bool NameLess(const std::string& a, const std::string& b) {
  const std::string ua = UpperAscii(a), ub = UpperAscii(b);
  const size_t ba = ua.find('['), bb = ub.find('[');
  // The index comparison applies when both names have the same text before the bracket. Plain text
  // order would put X[10] ahead of X[2], because "1" sorts before "2"; as numbers, 2 comes before
  // 10.
  if (ba != std::string::npos && bb != std::string::npos && ua.compare(0, ba, ub, 0, bb) == 0 &&
      ba == bb) {
    // strtol stops at the first character that is not a digit, so for A[1,2] and A[1,10] both give
    // 1 and the order falls through to the text comparison below.
    const long ia = std::strtol(ua.c_str() + ba + 1, nullptr, 10);
    const long ib = std::strtol(ub.c_str() + bb + 1, nullptr, 10);
    if (ia != ib) return ia < ib;
  }
  return ua < ub;
}

// Milliseconds as seconds with two decimals ("1.25").
std::string SecondsText(long long ms) {
  char secs[64];
  std::snprintf(secs, sizeof secs, "%.2f", static_cast<double>(ms) / 1000.0);
  std::string sec = secs;
  // With a comma as the separator, 1250 ms become "1,25".
  std::replace(sec.begin(), sec.end(), '.', Settings.DecimalSeparator);
  return sec;
}

// Zero and one both take the singular: "0 call, ", "1 call, ", "2 calls, ". The text ends in a
// comma and a blank because the callers append the time.
std::string CallsText(long calls) {
  return std::to_string(calls) + " call" + (calls < 2 ? ", " : "s, ");
}

}  // namespace

// The name of a complex variable without the "_r" or "_i" of its part: the
// last two characters, or for an array element the two before its index
// (the compiler names the parts of Z[1] Z_r[1] and Z_i[1]).
static std::string WithoutPartSuffix(const std::string& name) {
  // end is where the two characters to cut stop. For "Z_r[1]" the bracket is at 3 and an
  // underscore stands at 1, so end is 3 and the result is "Z" + "[1]". For "Z_i" end is the length
  // 3 and "Z" remains.
  size_t end = name.size();
  if (!name.empty() && name.back() == ']') {
    const size_t open = name.find('[');
    if (open != std::string::npos && open >= 2 && name[open - 2] == '_') end = open;
  }
  if (end <= 2) return name;
  return name.substr(0, end - 2) + name.substr(end);
}

// A pair gives one line, that of its real part: the imaginary part returns false while its partner
// is in use. An imaginary part whose partner is not in use gets a line of its own, keeps its full
// name and passes 0 as the partner. name is both input and output and is shortened just for a
// pair.
bool ComplexVariableLine(const TProblemRec* p, int n, std::string& name, std::string& value) {
  const TVariableRec* v = p ? p->Var(n) : nullptr;
  if (!v) return false;
  const bool partnerInUse = PartnerInUse(p, v->Partner);
  if (v->ImaginaryPart && partnerInUse) return false;
  if (partnerInUse) name = WithoutPartSuffix(name);
  value = ComplexValueText(p, n, v->ImaginaryPart ? 0 : v->Partner,
                           DecodeDisplayStyle(v->DisplayStyle).ComplexStyle);
  return true;
}

// For a Subprogram's own variables mainProgram is false, so its array elements stay in the list on
// its tab.
bool ArrayElementInArraysWindow(const TVariableRec& v, bool mainProgram) {
  // Array elements are left to the Arrays window only while that window
  // exists; otherwise their values would be shown nowhere.
  return mainProgram && ArrayElementOfArraysTable(v) && WindowInSlot(wsArrays) != nullptr;
}

// False in uncertainty mode, so array elements then appear among the listed variables like others.
bool ArrayElementOfArraysTable(const TVariableRec& v) {
  return !Run.UncertaintyMode && Settings.Preferences.UseArrayWindow != 0 && v.SubscriptWord != NotArrayElement;
}

// Takes apart the name of a Module copy. "@3\2.X" gives problemIndex 3 and callNo 2, and the name
// is built from "X" by WholeModuleVarName. A name without a backslash loses just a leading "@" and
// leaves both numbers at 0; one without a period after the backslash leaves callNo at 0.
void SplitModuleLocalName(std::string& name, int& problemIndex, int& callNo) {
  problemIndex = 0;
  callNo = 0;
  // Taken before the prefix is cut, because WholeModuleVarName gets the length of the stored name,
  // 6 for "@3\2.X".
  const size_t copyLength = name.size();
  if (!name.empty() && name[0] == '@') name.erase(0, 1);
  const size_t bs = name.find('\\');
  if (bs == std::string::npos) return;
  problemIndex = std::atoi(name.substr(0, bs).c_str());
  name.erase(0, bs + 1);
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return;
  callNo = std::atoi(name.substr(0, dot).c_str());
  name = WholeModuleVarName(problemIndex, name.substr(dot + 1), copyLength);
}

// Makes the next CountUnitProblems check again, needed whenever equations or units may have
// changed. Statements of library routines keep their words, and those of other routines are reset
// just while the automatic check is on; the equations of problems are reset in both cases.
void ClearUnitsCheck() {
  if (CheckUnitsAutomatically())
    for (int r = 1; r <= Workspace.RoutineCount; ++r)
      if (TRoutineRec* rec = Routine(r); rec && !rec->LibraryRoutine)
        for (TEquationRec* e = rec->FirstStatement; e; e = e->Next) e->UnitsWord2 = UnitsNotChecked;
  for (TProblemRec* p : Workspace.ProblemList)
    if (p)
      for (TEquationRec* e = p->Model.EquationList; e; e = e->Next) e->UnitsWord2 = UnitsNotChecked;
}

// Sorts positions first to last, both included and counted from 1, by the rank in KeyVariable;
// slot 0 of the order is not used. The bounds are cut to the valid range, and a range of fewer
// than two positions is left alone.
void SortKeyVariables(int first, int last) {
  const TProblemRec* main = Workspace.MainProblem;
  if (!main) return;
  first = std::max(first, 1);
  last = std::min(last, MaxKeyVariables);
  if (first >= last) return;
  auto& order = Workspace.KeyVariableOrder;
  // The end of the range is exclusive, hence last + 1. A stable sort keeps variables of equal rank
  // in the order they already had.
  std::stable_sort(order.begin() + first, order.begin() + last + 1, [&](int16_t a, int16_t b) {
    const TVariableRec* va = main->Var(a);
    const TVariableRec* vb = main->Var(b);
    return (va ? va->KeyVariable : 0) < (vb ? vb->KeyVariable : 0);
  });
}

// Collects the variables with a rank above zero in display order, sorts them and numbers them anew
// from 1 without gaps. Ranks 5, 2, 5 in display order become 2, 1, 3: the two fives keep their
// mutual order. Collecting stops at MaxKeyVariables.
void RebuildKeyVariableOrder() {
  Workspace.KeyVariableCount = 0;
  TProblemRec* main = Workspace.MainProblem;
  if (!main) return;
  for (int i = 1; i <= main->Model.DisplayCount && Workspace.KeyVariableCount < MaxKeyVariables; ++i) {
    const int n = main->Model.DisplayList[i];
    if (const TVariableRec* v = main->Var(n); v && v->KeyVariable > 0)
      Workspace.KeyVariableOrder[++Workspace.KeyVariableCount] = static_cast<int16_t>(n);
  }
  SortKeyVariables(1, Workspace.KeyVariableCount);
  for (int k = 1; k <= Workspace.KeyVariableCount; ++k)
    if (TVariableRec* v = main->Var(Workspace.KeyVariableOrder[k])) v->KeyVariable = static_cast<int16_t>(k);
}

// Moves one entry and shifts those between by one place: with A B C D, from 4 to 2 gives A D B C.
// Positions outside 1 to the count change nothing.
void MoveKeyVariable(int from, int to) {
  const int count = Workspace.KeyVariableCount;
  if (from < 1 || from > count || to < 1 || to > count || from == to) return;
  auto& order = Workspace.KeyVariableOrder;
  // Saved first, since the shift overwrites this place at its first step.
  const int16_t moved = order[from];
  if (to < from)
    for (int k = from; k > to; --k) order[k] = order[k - 1];
  else
    for (int k = from; k < to; ++k) order[k] = order[k + 1];
  order[to] = moved;
  // The ranks are written back to the variables because RebuildKeyVariableOrder sorts by them;
  // without this the next activation would undo the move.
  if (TProblemRec* main = Workspace.MainProblem)
    for (int k = 1; k <= count; ++k)
      if (TVariableRec* v = main->Var(order[k])) v->KeyVariable = static_cast<int16_t>(k);
}

std::vector<TSolutionTab> BuildSolutionTabs() {
  std::vector<TSolutionTab> tabs;
  if (Run.UncertaintyMode) {
    // BuildSolutionPage compares the captions "Main" and "Solution" as text, so a change of
    // wording here has to be made there too.
    tabs.push_back({"Uncertainty Results", UncertaintyResultsTab});
    tabs.push_back({"Solution", 0});
    return tabs;
  }
  tabs.push_back({"Main", 0});
  if (ShowLocalVariables())
    for (int r = 1; r <= Workspace.RoutineCount && tabs.size() < MaxSolutionTabs; ++r)
      if (const TRoutineRec* rec = Routine(r); rec && !rec->LibraryRoutine && rec->Used && RoutineHasLocals(*rec))
        tabs.push_back({rec->Name, -r});
  if (Workspace.KeyVariableCount > 0) tabs.push_back({"Key Variables", KeyVariablesTab});
  // Starts at 1 because entry 0 is the main program, which already has the tab numbered 0.
  for (int i = 1; i < static_cast<int>(Workspace.ProblemList.size()) && tabs.size() < MaxSolutionTabs; ++i) {
    const TProblemRec* p = ProblemAt(i);
    if (p && !p->Model.Library && !p->Model.Unbalanced && ProblemCalled(i)) tabs.push_back({p->Model.Name, i});
  }
  return tabs;
}

void LoadUncertaintyResults() {
  const TUncertaintySettings& u = Workspace.UncertaintySettings;
  const int calculated = std::clamp<int>(u.CalcCount, 0, MaxUncertainCalculated);
  const int measured = std::clamp<int>(u.MeasCount, 0, MaxUncertainMeasured);
  // Leaves before the reset below, so results already held in SolutionView stay when the settings
  // name no calculated variable.
  if (calculated == 0) return;
  TUncertaintyResults& r = SolutionView.Uncertainty;
  r = TUncertaintyResults{};
  // The variable lists of the settings count from 1, while the vectors of the results count from
  // 0.
  for (int c = 1; c <= calculated; ++c) r.Calculated.push_back(u.CalcVars[static_cast<size_t>(c)]);
  for (int j = 1; j <= measured; ++j) {
    r.Measured.push_back(u.MeasVars[static_cast<size_t>(j)]);
    r.MeasuredSource.push_back(u.UncertSource[static_cast<size_t>(j)]);
  }
  // Derivatives counts from 0, unlike CalcVars: row 0 belongs to CalcVars[1]. A row is cut to the
  // measured variables in use, so that column j of Partials matches entry j of Measured.
  for (int c = 0; c < calculated; ++c)
    r.Partials.emplace_back(u.Derivatives[static_cast<size_t>(c)].begin(),
                            u.Derivatives[static_cast<size_t>(c)].begin() + measured);
}

// Prepares the window's data after a solve or on opening, and has to run before BuildSolutionPage.
// tall comes back true when some variable name, or a local's name while locals are shown, contains
// "|".
std::vector<TSolutionTab> ActivateSolution(bool& tall) {
  if (Run.UncertaintyMode) LoadUncertaintyResults();
  ClearUnitsCheck();
  tall = false;
  for (TProblemRec* p : Workspace.ProblemList)
    if (p)
      for (int i = 1; i <= p->Model.VariableCount; ++i)
        if (TVariableRec* v = p->Var(i))
          if (v->Name.find('|') != std::string::npos) tall = true;
  if (ShowLocalVariables()) {
    // Selected locals are dropped at this point; selected variables are not touched by this step,
    // as their mark is in the variable itself.
    SolutionView.SelectedLocals.clear();
    for (int r = 1; r <= Workspace.RoutineCount; ++r)
      if (const TRoutineRec* rec = Routine(r))
        for (const TLocalVarRec& l : rec->Locals)
          if (l.Name.find('|') != std::string::npos) tall = true;
  }
  // Has to come before BuildSolutionTabs, which adds the Key Variables tab by the count found
  // here.
  RebuildKeyVariableOrder();
  ApplyArraysColumnFormats();
  return BuildSolutionTabs();
}

// The pair is the routine number and the index in its Locals counted from 0, the same values
// AddRoutineLocals puts in an item's Routine and VarNo.
bool IsLocalSelected(int routine, int index) {
  const auto& s = SolutionView.SelectedLocals;
  return std::find(s.begin(), s.end(), std::make_pair(routine, index)) != s.end();
}

namespace {

// row tells the variable's part: 0 for a calculated one, 1 and up for the place among the measured
// ones, -1 for neither. Outside uncertainty mode a variable passes with row -1; inside it,
// variables of other problems than the main program do not pass.
bool ShownInUncertainty(const TProblemRec* p, int varNo, int& row) {
  row = -1;
  if (!Run.UncertaintyMode) return true;
  if (p != Workspace.MainProblem) return false;
  const TUncertaintyResults& r = SolutionView.Uncertainty;
  if (std::find(r.Calculated.begin(), r.Calculated.end(), varNo) != r.Calculated.end()) {
    row = 0;
    return true;
  }
  for (size_t j = 0; j < r.Measured.size(); ++j)
    if (r.Measured[j] == varNo) {
      row = static_cast<int>(j) + 1;
      return true;
    }
  return false;
}

// An evaluation error stopped the main program's solve in a block at or
// before the one that determines this variable, or in the sweep over the
// equations solved on their own before the variable was determined: its value
// is what the iteration left, not a solution. Block numbers are the main
// program's.
bool DoubtfulValue(const TProblemRec* p, const TVariableRec& v, int32_t varNo) {
  if (p != Workspace.MainProblem) return false;
  // The binary search requires SweepLeftUnknown to be in ascending order.
  if (Solving.ErrorBlock == SweepErrorBlock)
    return std::binary_search(Solving.SweepLeftUnknown.begin(), Solving.SweepLeftUnknown.end(), varNo);
  // With an error in block 4, a variable of block 4 or 7 is doubtful and one of block 3 is not. An
  // ErrorBlock of 0 marks none.
  return Solving.ErrorBlock > 0 && v.FirstBlock >= Solving.ErrorBlock;
}

// Carried through the lists of one page. AddVariableList sets KeyTab, MakeItem gathers the rest
// while it goes through the variables, and BuildSolutionPage turns that into the notes at the
// bottom.
struct TListContext {
  bool KeyTab = false;
  bool HasSuggestedUnits = false;
  std::string SuggestedNames;
  int SuggestedCount = 0;
  bool ArraysLeftOut = false;
};

// The item of variable n of problem p as the lists show it; false when the
// variable is not shown.
bool MakeItem(TProblemRec* p, int pIndex, int n, int callNo, TListContext& ctx, TSolutionItem& item) {
  TVariableRec* v = p->Var(n);
  if (!v) return false;
  std::string name = v->Name;
  if (!name.empty() && name[0] == '@') {
    int pi = 0, ci = 0;
    SplitModuleLocalName(name, pi, ci);
    // A Module copy passes just on the tab of its Module and in the list of its call: "@3\2.X"
    // needs pIndex 3 and callNo 2. In the main list, where callNo is 0, copies are left out.
    if (!ShowLocalVariables() || pIndex == 0 || callNo == 0 || pi != pIndex || ci != callNo)
      return false;
  } else if (callNo != 0) {
    return false;
  }
  // Gathered ahead of the tests for hidden variables, so the note can name a variable that the
  // list leaves out. At most six names are kept.
  if (Settings.Preferences.AutoSetUnits && v->AutoUnits) {
    ctx.HasSuggestedUnits = true;
    // Looks at the stored name, since the local copy has already lost its "@".
    if (ctx.SuggestedCount < 6 && v->Name[0] != '@') {
      ctx.SuggestedNames += v->Name + "  ";
      ++ctx.SuggestedCount;
    }
  }
  int row = -1;
  if (!ShownInUncertainty(p, n, row)) return false;
  // A DisplayStyle of zero means not displayed. A negative one is displayed and selected, so the
  // test must be for zero and not for a positive value.
  if (v->FirstUse == TemporaryVariable || v->DisplayStyle == 0) return false;
  const TStyleDigits style = DecodeDisplayStyle(v->DisplayStyle);
  // The Key Variables tab lists array elements even while the Arrays window is there, as they were
  // picked for it by the user's ranking.
  if (!ctx.KeyTab && ArrayElementInArraysWindow(*v, p == Workspace.MainProblem)) {
    ctx.ArraysLeftOut = true;
    return false;
  }
  if (style.Highlight == hlHidden) return false;

  item = {};
  // The problem that holds the variable: a Module's copies, listed on its
  // tab, are the main program's variables.
  item.Problem = p == Workspace.MainProblem ? 0 : pIndex;
  item.VarNo = n;
  item.Style = style;
  item.Selected = v->DisplayStyle < 0;
  item.AutoUnits = v->AutoUnits != 0;
  if (p->Model.ComplexMode && !v->IsString) {
    std::string value;
    if (!ComplexVariableLine(p, n, name, value)) return false;  // shown with its real part
    item.Value = " = " + value + " ";
    // Place of the separator counted from the start of Value, the leading " = " included; -1 when
    // there is none.
    if (style.ComplexStyle > 0) item.PolarSplit = static_cast<int>(item.Value.find(Settings.PolarSeparator));
  } else {
    Extended u = 0;
    item.Value = " = " + PlainValueText(*v) + (v->IsString ? std::string() : UncertaintyText(n, u)) + " ";
    if (DoubtfulValue(p, *v, n)) item.Style.TextColor = DoubtfulTextColour;
  }
  item.Name = name;
  if (!v->IsString) item.Units = v->Units;
  return true;
}

// Adds nothing to the page for a library routine or one that is not used, the same limits
// BuildSolutionTabs sets for its tabs.
void AddRoutineLocals(int r, TSolutionPage& page) {
  TRoutineRec* rec = Routine(r);
  if (!rec || rec->LibraryRoutine || !rec->Used) return;
  TSolutionList list;
  list.Kind = TListKind::Locals;
  const std::string sec = SecondsText(rec->TotalTime);
  list.Headings.push_back({"Local variables in " + std::string(rec->IsProcedure() ? "Procedure " : "Function ") +
                               rec->Name + " (" + CallsText(rec->CallCounter) + sec + " sec)",
                           6});
  // The checks run before the list: with units set automatically they give
  // locals their suggested units, which the list shows.
  TProblemRec* main = Workspace.MainProblem;
  const int problems =
      CheckUnitsAutomatically() && main ? CountUnitProblems(main, r, rec->FirstStatement, true) : 0;
  bool suggested = false;
  const std::vector<bool> made = CompilerMadeLocals(*rec);
  for (size_t i = 0; i < rec->Locals.size(); ++i) {
    if (made[i]) continue;
    const TLocalVarRec& l = rec->Locals[i];
    // The two values are marks stored in place of a number, so a local that holds one has no
    // result to show.
    if (l.Value == NotDefinedValue || l.Value == BlankValue || l.DisplayWord == 0) continue;
    const TStyleDigits style = DecodeDisplayStyle(l.DisplayWord);
    TSolutionItem item;
    // A negative Problem tells ToggleSelection and SelectItem that this is a local. VarNo is then
    // an index in Locals counted from 0, not a variable number.
    item.Problem = -1;
    item.Routine = r;
    item.VarNo = static_cast<int>(i);
    item.Name = l.Name;
    item.Style = style;
    item.Selected = IsLocalSelected(r, static_cast<int>(i));
    if (l.IsString) {
      // For a string local, Value holds the number of a string constant in a floating-point field
      // and is rounded to an integer for the lookup.
      item.Value = "='" + GetStringConstant(RoundHalfAwayToInt(l.Value)) + "'";
    } else {
      item.Value = "=" + FormatNumber(l.Value, l.Format);
      std::string units = l.Units;
      // A units entry can name a string variable, whose text is then shown; "-" is kept as it
      // stands.
      if (units != "-") ResolveStringVar(l.Units, r, false, units);
      item.Units = units;
      item.AutoUnits = l.AutoUnits != 0;
      if (l.AutoUnits && !units.empty()) suggested = true;
    }
    list.Items.push_back(item);
  }
  // Sorting the items does not disturb the selection, because VarNo still holds the place in
  // Locals.
  std::stable_sort(list.Items.begin(), list.Items.end(),
                   [](const TSolutionItem& a, const TSolutionItem& b) { return NameLess(a.Name, b.Name); });
  page.Lists.push_back(list);
  if (CheckUnitsAutomatically()) {
    const int n = problems;
    if (n > 0) {
      page.Bottom.push_back({Message(msgUnitProblemsInUnit, std::to_string(n), n == 1 ? " was" : "s were",
                                     rec->IsProcedure() ? "Procedure" : "Function"),
                             2});
      page.ShowCheckUnitsButton = true;
      page.CheckUnitsOffset = 35;
      page.UnitProblems = n;
    }
  }
  if (suggested) page.Bottom.push_back({Message(msgSuggestedUnitsShown, "some variables"), 9});
}

// The list of problem p (index pIndex) for call callNo (0: not a Module call).
bool AddVariableList(TProblemRec* p, int pIndex, int callNo, bool keyTab, TSolutionPage& page,
                     TListContext& ctx) {
  TSolutionList list;
  list.Kind = keyTab || Run.UncertaintyMode ? TListKind::OneColumn : TListKind::Columns;
  // Tells whether this call has variables, not whether a line came out. A Module call whose
  // variables are all hidden still sets it; otherwise the loop over calls in BuildSolutionPage
  // would stop there and lose the later ones.
  bool shown = false;
  std::vector<int> order;
  if (keyTab) {
    for (int k = 1; k <= Workspace.KeyVariableCount; ++k) order.push_back(Workspace.KeyVariableOrder[k]);
  } else {
    for (int i = 1; i <= p->Model.DisplayCount; ++i) order.push_back(p->Model.DisplayList[i]);
  }
  ctx.KeyTab = keyTab;
  for (const int n : order) {
    TSolutionItem item;
    const TVariableRec* v = p->Var(n);
    if (!v) continue;
    if (!v->Name.empty() && v->Name[0] == '@') {
      std::string local = v->Name;
      int pi = 0, ci = 0;
      SplitModuleLocalName(local, pi, ci);
      if (ShowLocalVariables() && pIndex != 0 && callNo != 0 && pi == pIndex && ci == callNo) shown = true;
    } else if (callNo == 0) {
      shown = true;
    }
    if (!MakeItem(p, pIndex, n, callNo, ctx, item)) continue;
    shown = true;
    // The comments are indexed by variable number, and the vector may be shorter than the variable
    // list.
    if (keyTab && static_cast<size_t>(n) < Workspace.VariableComments.size())
      item.Comment = Workspace.VariableComments[n];
    list.Items.push_back(item);
  }
  if (!shown) return false;
  if (pIndex > 0) {
    // A Module's copies live in the main program: the heading names the
    // Module itself.
    const TProblemRec* owner = ProblemAt(pIndex) ? ProblemAt(pIndex) : p;
    const TProblemModel& m = owner->Model;
    std::string kind = m.IsSubprogram ? (m.ComplexMode ? "(Complex) Subprogram " : "Subprogram ") : "Module ";
    std::string heading = "Local variables in " + kind + m.Name;
    if (m.IsSubprogram)
      heading += " (" + CallsText(owner->Work.CallCount) + SecondsText(owner->Work.CallTimeMs) + " sec)";
    // Call numbers start at 1 and CallTexts at 0, so call 2 adds "\2" and the text of entry 1.
    if (callNo > 0) {
      heading += "\\" + std::to_string(callNo);
      // The call as written, so that the copies of one Module tell apart.
      if (static_cast<size_t>(callNo) <= m.CallTexts.size())
        heading += "  (" + m.CallTexts[static_cast<size_t>(callNo) - 1] + ")";
    }
    std::string fixed;
    // Shows character 255 as two periods. The cast is needed because a signed char cannot equal
    // 255.
    for (const char c : heading) fixed += static_cast<unsigned char>(c) == 255 ? std::string("..") : std::string(1, c);
    list.Headings.push_back({fixed, 6});
  } else if (ShowLocalVariables() && (Workspace.ProblemList.size() > 1 || Run.UncertaintyMode)) {
    if (Run.UncertaintyMode) {
      list.Headings.push_back({"Variable\xB1Uncertainty", 6});
      list.Headings.push_back({"Partial derivative", 6});
      list.Headings.push_back({"% of uncertainty", 6});
    } else if (Run.TableRunNumber > 0 && WindowInSlot(wsParametricTable)) {
      list.Headings.push_back({TableRunHeading(), 6});
    }
  }
  page.Lists.push_back(list);
  return true;
}

// Part of the calculated uncertainty that one measured variable accounts for, in percent: the
// square of partial times uMeasured over the square of uCalculated. With 2, 0.3 and 1 this is
// 0.36, so "36.00 %". A zero or blank uCalculated gives "0.00 %" and avoids the division.
std::string ShareText(Extended partial, Extended uMeasured, Extended uCalculated) {
  Extended share = 0;
  if (uCalculated != 0 && uCalculated != BlankValue) {
    const Extended t = partial * uMeasured;
    share = t * t / (uCalculated * uCalculated) * 100;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(share));
  std::string s = buf;
  std::replace(s.begin(), s.end(), '.', Settings.DecimalSeparator);
  return s + " %";
}

// Builds one item per calculated variable with a row for each measured one. Skipped variables do
// not shift the indexes i and j, which must keep pointing at the matching entry of Partials.
void AddUncertaintyTable(TSolutionPage& page) {
  TProblemRec* main = Workspace.MainProblem;
  if (!main) return;
  const TUncertaintyResults& r = SolutionView.Uncertainty;
  TSolutionList list;
  list.Kind = TListKind::Uncertainty;
  if (Run.TableRunNumber > 0 && WindowInSlot(wsParametricTable))
    page.Top.push_back({TableRunHeading(), 6});
  list.Headings = {{"Variable\xB1Uncertainty", 6}, {"Partial derivative", 6}, {"% of uncertainty", 6}};
  for (size_t i = 0; i < r.Calculated.size() && i < MaxCalculatedUncertain; ++i) {
    const int ci = r.Calculated[i];
    const TVariableRec* cv = main->Var(ci);
    if (!cv) continue;
    TSolutionItem item;
    item.Problem = 0;
    item.VarNo = ci;
    item.Name = cv->Name;
    item.Style = DecodeDisplayStyle(cv->DisplayStyle);
    item.Selected = cv->DisplayStyle < 0;
    // UncertaintyText fills uc while it makes the text, so this has to happen before the rows
    // below compute their shares; um is obtained the same way.
    Extended uc = 0;
    item.Value = " = " + PlainValueText(*cv) + UncertaintyText(ci, uc) + " ";
    if (!cv->IsString) item.Units = cv->Units;
    item.AutoUnits = cv->AutoUnits != 0;
    for (size_t j = 0; j < r.Measured.size() && j < MaxMeasuredUncertain; ++j) {
      const int mj = r.Measured[j];
      const TVariableRec* mv = main->Var(mj);
      if (!mv) continue;
      TUncertaintyRow row;
      row.Measured.Problem = 0;
      row.Measured.VarNo = mj;
      row.Measured.Name = mv->Name;
      Extended um = 0;
      row.Measured.Value = " = " + PlainValueText(*mv) + UncertaintyText(mj, um) + " ";
      row.Measured.Units = mv->Units;
      row.Measured.Selected = mv->DisplayStyle < 0;
      // A derivative that was not loaded counts as 0 instead of being read past the end of the
      // vectors.
      const Extended partial = i < r.Partials.size() && j < r.Partials[i].size() ? r.Partials[i][j] : 0;
      row.Numerator = cv->Name;
      row.Denominator = mv->Name;
      row.Partial = " = " + FormatNumber(partial, mv->Format) + " ";
      row.Share = ShareText(partial, um, uc);
      item.Rows.push_back(row);
    }
    list.Items.push_back(item);
  }
  page.Lists.push_back(list);
}

}  // namespace

// Breaks at blanks and puts as many words on a line as stay narrower than spaceLeft. With a width
// of one per character and 8 to spare, "one two three" gives "one two" (7) and "three". An empty
// text gives one empty line.
std::vector<std::string> WrapComment(const std::string& text, int spaceLeft,
                                     const std::function<int(const std::string&)>& width) {
  std::vector<std::string> lines;
  std::string rest = text;
  do {
    std::string line;
    if (width(rest) < spaceLeft) {
      line = rest;
    } else {
      for (size_t blank = rest.find(' '); blank != std::string::npos; blank = rest.find(' ', blank + 1)) {
        const std::string candidate = rest.substr(0, blank);
        if (width(candidate) >= spaceLeft) break;
        line = candidate;
      }
      // When not even the first word fits, the whole remaining text becomes one line. An empty
      // line would take nothing off rest, and the loop would not end.
      if (line.empty()) line = rest;
    }
    lines.push_back(line);
    rest.erase(0, line.size());
    // The blanks at the break belong to neither line.
    const size_t start = rest.find_first_not_of(' ');
    rest.erase(0, start == std::string::npos ? rest.size() : start);
  } while (!rest.empty());
  return lines;
}

// Needs the main program and returns an empty page without one. On the main list, picture leaves
// out the settings line, unit checks and bottom notes, while printing leaves out just the
// calculation time and the notes that go with it.
TSolutionPage BuildSolutionPage(const std::string& caption, int number, bool printing, bool picture) {
  TSolutionPage page;
  const TCurrentProblemScope listed;
  TProblemRec* main = Workspace.MainProblem;
  if (!main) return page;
  const bool firstTab = number == 0 || number == UncertaintyResultsTab;
  // In uncertainty mode the settings line stands on the results tab and is not repeated on the one
  // captioned "Solution".
  if (firstTab && !picture && !(Run.UncertaintyMode && caption == "Solution"))
    page.Top.push_back({UnitSettingsLine(), 2});
  if (Run.MinMaxRunning) {
    page.Top.push_back({MinMaxLine(), 4});
    if (MinMaxStoppedWhileImproving()) page.Top.push_back({MinMaxStopWarning(), 2});
    const std::string limit = MinMaxCallLimitNote();
    if (!limit.empty()) page.Top.push_back({limit, 2});
  }
  TListContext ctx;
  if (ShowLocalVariables() && number < 0) {
    AddRoutineLocals(-number, page);
  } else if (ShowLocalVariables() && number > 0 && number < KeyVariablesTab) {
    TProblemRec* p = ProblemAt(number);
    // The same conditions as in BuildSolutionTabs; the two have to agree, or a tab would open
    // without a list.
    if (p && !p->Model.Library && !p->Model.Unbalanced && ProblemCalled(number)) {
      if (p->Model.IsSubprogram) {
        listed.Switch(p);
        // The checks run before the list: they may set units automatically,
        // which the list shows.
        const int n = CheckUnitsAutomatically() ? CountUnitProblems(p, 0, p->Model.EquationList, true) : 0;
        AddVariableList(p, number, 0, false, page, ctx);
        if (n > 0) {
          page.Bottom.push_back({Message(msgUnitProblemsInUnit, std::to_string(n), n == 1 ? " was" : "s were",
                                         "Subprogram"),
                                 2});
          page.ShowCheckUnitsButton = true;
          page.CheckUnitsOffset = 35;
          page.UnitProblems = n;
        }
      } else {
        listed.Switch(main);
        // One list per call, ended by the first number that has no variables: with two calls, the
        // third request returns false. This relies on calls being numbered from 1 without gaps;
        // the upper limit is just a stop.
        for (int call = 1; call < 100000; ++call)
          if (!AddVariableList(main, number, call, false, page, ctx)) break;
      }
    }
  }
  // The Subprogram branch may have made another problem current, and what follows works on the
  // main program.
  listed.Switch(main);
  const bool keyTab = number == KeyVariablesTab;
  const bool mainList = number == 0 || number == UncertaintyResultsTab || keyTab;
  if (mainList) {
    // The unit checks run before the list is built: with units set
    // automatically they give variables their suggested units, and the list
    // collects those names for the note below.
    int count = 0;
    if (CheckUnitsAutomatically() && !picture) {
      if (ShowLocalVariables())
        for (int r = 1; r <= Workspace.RoutineCount; ++r)
          if (TRoutineRec* rec = Routine(r); rec && !rec->LibraryRoutine && rec->Used)
            count += CountUnitProblems(main, r, rec->FirstStatement, true);
      // Remembered because the second pass below covers equations of problems and not statements
      // of routines. With 2 problems in routines and 5 in total, a recount that finds 1 gives 3.
      const int routinesCount = count;
      count += CountUnitProblems(main, 0, main->Model.EquationList, ShowLocalVariables());
      // Gives null while local variables are not shown, so problems in Subprograms are counted
      // just when their tabs can list the variables. Modules are not included, as their equations
      // are counted through the main program.
      auto checkedSubprogram = [](size_t i) -> TProblemRec* {
        TProblemRec* p = ProblemAt(static_cast<int>(i));
        return ShowLocalVariables() && p && p->Model.IsSubprogram && !p->Model.Library &&
                       ProblemCalled(static_cast<int>(i))
                   ? p
                   : nullptr;
      };
      for (size_t i = 1; i < Workspace.ProblemList.size(); ++i)
        if (TProblemRec* p = checkedSubprogram(i)) count += CountUnitProblems(p, 0, p->Model.EquationList, true);
      if (count > routinesCount) {
        // The first checks ran in equation order; a later equation may have
        // set units that an earlier one lacked.
        count = routinesCount + RecountUnitProblems(main, main->Model.EquationList);
        for (size_t i = 1; i < Workspace.ProblemList.size(); ++i)
          if (TProblemRec* p = checkedSubprogram(i)) count += RecountUnitProblems(p, p->Model.EquationList);
      }
    }
    if (Run.UncertaintyMode && number == UncertaintyResultsTab) {
      AddUncertaintyTable(page);
    } else if (Run.UncertaintyMode) {
      // The Solution tab lists the variables as outside uncertainty mode; with the mode on,
      // ShownInUncertainty would drop those that are neither calculated nor measured. The mode
      // must be set back afterwards, so no return may come between the two assignments.
      Run.UncertaintyMode = false;
      AddVariableList(main, 0, 0, false, page, ctx);
      Run.UncertaintyMode = true;
    } else {
      AddVariableList(main, 0, 0, keyTab, page, ctx);
    }
    if (CheckUnitsAutomatically() && !picture) {
      page.UnitProblems = count;
      if (!keyTab) {
        if (count == 0) {
          page.Bottom.push_back({MessageText(msgNoUnitProblems), 4});
        } else {
          page.Bottom.push_back({Message(msgUnitProblemsDetected, std::to_string(count), count == 1 ? " was" : "s were"), 2});
          page.ShowCheckUnitsButton = caption == "Main" || caption == "Solution" || !ShowLocalVariables();
        }
        if ((caption == "Main" || caption == "Solution") && ctx.HasSuggestedUnits && !ctx.SuggestedNames.empty())
          // The names are kept two blanks apart; none stands before the period.
          page.Bottom.push_back({Message(msgSuggestedUnitsShown, TrimRightText(ctx.SuggestedNames)), 9});
      }
    }
    if (!printing && !picture && !keyTab) {
      // Times in milliseconds divided by 100 give whole tenths of a second: 1000 and 3340 give 23.
      // Widening the first operand makes the subtraction run in 64 bits.
      const long long tenths = (static_cast<long long>(Solving.SolveEndTime) - Solving.SolveStartTime) / 100;
      page.Bottom.push_back({"Calculation time = " + CalculationTimeText(tenths), 4});
      if (ctx.ArraysLeftOut) page.Bottom.push_back({"Array variables are in the Arrays window", 3});
      // The same two cases in which DoubtfulValue can mark a variable; a change to one has to be
      // made in the other.
      if (Solving.ErrorBlock > 0 || Solving.ErrorBlock == SweepErrorBlock)
        page.Bottom.push_back({"Variables in gray type may not have been correctly evaluated.", 1, DoubtfulTextColour});
    }
  }
  page.ArraysLeftOut = ctx.ArraysLeftOut;
  return page;
}

// True as soon as one thing to list is found: a routine with locals of the user while locals are
// shown, or a displayed variable that is neither hidden nor left to the Arrays window. It looks at
// the current problem and falls back on the main program.
bool VarinSolution() {
  if (ShowLocalVariables())
    for (int r = 1; r <= Workspace.RoutineCount; ++r)
      if (const TRoutineRec* rec = Routine(r); rec && !rec->LibraryRoutine && RoutineHasLocals(*rec)) return true;
  const TProblemRec* p = Workspace.CurrentProblem ? Workspace.CurrentProblem : Workspace.MainProblem;
  if (!p) return false;
  for (int i = 1; i <= p->Model.DisplayCount; ++i) {
    const TVariableRec* v = p->Var(p->Model.DisplayList[i]);
    if (!v || DecodeDisplayStyle(v->DisplayStyle).Highlight == hlHidden) continue;
    if (ArrayElementInArraysWindow(*v, p == Workspace.MainProblem)) continue;
    return true;
  }
  return false;
}

// Returns the new state, true for selected. A variable is selected by making its DisplayStyle
// negative, so 5 becomes -5 and back; a style of 0 has no sign to carry the mark and is refused.
// The item itself keeps its old Selected value.
bool ToggleSelection(const TSolutionItem& item) {
  if (item.Problem < 0) {
    auto& s = SolutionView.SelectedLocals;
    const auto key = std::make_pair(item.Routine, item.VarNo);
    const auto it = std::find(s.begin(), s.end(), key);
    if (it != s.end()) {
      s.erase(it);
      return false;
    }
    s.push_back(key);
    return true;
  }
  TProblemRec* p = ProblemAt(item.Problem);
  TVariableRec* v = p ? p->Var(item.VarNo) : nullptr;
  if (!v || v->DisplayStyle == 0) return false;
  v->DisplayStyle = static_cast<int16_t>(-v->DisplayStyle);
  if (v->DisplayStyle < 0) {
    SolutionView.LastSelectedVar = item.VarNo;
    SolutionView.LastSelectedProblem = item.Problem;
    return true;
  }
  // The last selection is forgotten just when it was this variable; deselecting another leaves it
  // in place.
  if (SolutionView.LastSelectedVar == item.VarNo && SolutionView.LastSelectedProblem == item.Problem) {
    SolutionView.LastSelectedVar = 0;
    SolutionView.LastSelectedProblem = 0;
  }
  return false;
}

// Unlike ToggleSelection, repeating the call keeps the item selected. A variable that was selected
// before still becomes the last selected one, while locals do not touch that record.
void SelectItem(const TSolutionItem& item) {
  if (item.Problem < 0) {
    if (!IsLocalSelected(item.Routine, item.VarNo)) SolutionView.SelectedLocals.emplace_back(item.Routine, item.VarNo);
    return;
  }
  TProblemRec* p = ProblemAt(item.Problem);
  TVariableRec* v = p ? p->Var(item.VarNo) : nullptr;
  if (!v || v->DisplayStyle == 0) return;
  if (v->DisplayStyle > 0) v->DisplayStyle = static_cast<int16_t>(-v->DisplayStyle);
  SolutionView.LastSelectedVar = item.VarNo;
  SolutionView.LastSelectedProblem = item.Problem;
}

// Goes through the full variable count of the problems and not their display lists, so a variable
// that is no longer listed loses its mark too.
void Unselect() {
  SolutionView.SelectedLocals.clear();
  for (TProblemRec* p : Workspace.ProblemList)
    if (p)
      for (int i = 1; i <= p->Model.VariableCount; ++i)
        if (TVariableRec* v = p->Var(i); v && v->DisplayStyle < 0) v->DisplayStyle = static_cast<int16_t>(-v->DisplayStyle);
  SolutionView.LastSelectedVar = 0;
  SolutionView.LastSelectedProblem = 0;
}

}  // namespace kov
