/*
 * Answers questions about diagram buttons from the button records, the main program's variables
 * and the global run state, and edits the button list when plots change. Variable indices are
 * resolved through MainVariable, so an index that fits no variable acts as no variable. Failed
 * name checks and bad macro arguments are reported in Run.ErrorCode, which BindItemName and
 * ReadMacroLink clear before they start and test afterwards. ReadMacroLink draws its arguments one
 * at a time from NextMacroArgument, which shortens the text it is handed. The typed link targets
 * live in one set for the whole process, shared by the functions that add to it, query it and
 * clear it.
 */
#include "diagram/DiagramButtons.h"

#include <cctype>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>

#include "compiler/VarTable.h"
#include "core/CompileStats.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/Records.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {

// Null without a main program or for an index outside 1..VariableCount, so a stored 0 means no
// variable. Callers must test the pointer before using it.
TVariableRec* MainVariable(int index) {
  TProblemRec* m = Workspace.MainProblem;
  if (!m || index < 1 || index > m->Model.VariableCount) return nullptr;
  return m->Var(index);
}

// The value of a variable that has one (VarHasValue), else false.
bool VariableValue(int index, Extended& value) {
  // The range test comes first, so VarHasValue is not asked about an index the main program lacks.
  // On false the caller's value stays as it was.
  if (!MainVariable(index) || !VarHasValue(index)) return false;
  value = MainVariable(index)->Value;
  return true;
}

// Saturates instead of casting out of range, which would be undefined: 1e12 gives INT32_MAX. The
// comparisons are negated so that a NaN fails the first one and gives INT32_MIN.
int RoundToInt(Extended v) {
  const long double r = RoundHalfEven(static_cast<long double>(v));
  if (!(r > -2147483648.0L)) return INT32_MIN;
  if (!(r < 2147483647.0L)) return INT32_MAX;
  return static_cast<int>(r);
}

// Both slash kinds count as folder separators. A path that ends in one gives an empty name.
std::string BareFileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool RoundedVariableValue(int index, int& value) {
  Extended v = 0;
  if (!VariableValue(index, v)) return false;
  value = RoundToInt(v);
  return true;
}

TItemPlace ButtonPlace(const TDiagramButton& b, bool editMode) {
  TItemPlace p;
  p.Left = b.Bounds.Left;
  p.Top = b.Bounds.Top;
  if (editMode) return p;
  Extended hide = 0;
  if (b.NameVar > 0 && VariableValue(b.NameVar, hide))
    p.Visible = std::fabs(static_cast<long double>(hide)) <= 0.001L;
  else
    p.Visible = b.Hidden == 0;
  // A hidden button keeps its stored place; its position variables are not read.
  if (!p.Visible) return p;
  int v = 0;
  // A movie item keeps its position variables with its other movie values.
  const bool movie = b.Kind == dbMovie;
  // Left and top are decided separately: a variable without a value leaves v unused, and that
  // coordinate stays at the stored one.
  if (RoundedVariableValue(movie ? b.MovieValues[0] : b.XVar, v)) p.Left = v;
  if (RoundedVariableValue(movie ? b.MovieValues[1] : b.YVar, v)) p.Top = v;
  return p;
}

bool ButtonEnabled(const TDiagramButton& b, bool editMode, bool solutionAvailable, bool hasInput) {
  if (editMode) return true;
  if (b.Kind == dbSaveInputs) return solutionAvailable && hasInput;
  if (b.Kind == dbLoadInputs) return hasInput;
  return true;
}

TCalcPlan CalcButtonPlan(int action, bool skipConfirmations, int tableChoice, int tabCount) {
  TCalcPlan plan;
  plan.Quiet = skipConfirmations;
  switch (action) {
    case caSolveTable: plan.Item = "SolveTable1"; break;
    case caMinMax: plan.Item = "MinMax1"; break;
    case caMinMaxTable: plan.Item = "MinMaxTable1"; break;
    case caUncertainty: plan.Item = "UncertaintyPropagation1"; break;
    case caUncertaintyTable: plan.Item = "UncertaintyPropagationTable1"; break;
    // An action outside the known codes runs as a plain solve.
    default: plan.Item = "Solve1"; break;
  }
  const bool table = action == caSolveTable || action == caMinMaxTable || action == caUncertaintyTable;
  // Without the flag, or without a table window, a table action is the
  // frame's command with its dialog.
  if (!table || !skipConfirmations || tabCount <= 0) {
    // The frame's command opens its dialog here, so a table action must not stay quiet even when
    // the button skips confirmations, as happens when there is no table window.
    if (table) plan.Quiet = false;
    return plan;
  }
  plan.FrameCommand = false;
  plan.MinMax = action == caMinMaxTable;
  plan.Uncertainty = action == caUncertaintyTable;
  plan.UseDiagramInput = action == caSolveTable;
  // With three tabs, choice 0 lists 1, 2 and 3, and choice 2 lists only 2. A choice above tabCount
  // leaves the list empty.
  for (int tab = 1; tab <= tabCount; ++tab)
    if (tableChoice == 0 || tableChoice == tab) plan.Tables.push_back(tab);
  return plan;
}

bool CalcButtonRunRange(int32_t firstRun, int32_t lastRun, int firstVar, int lastVar, int32_t rows,
                        const TRunQuestion& question, int32_t& first, int32_t& last) {
  TRunEnd from, to;
  // A variable decides as soon as the main program has it; whether it holds a value is not looked
  // at here. Number is filled in as well.
  from.ByVariable = MainVariable(firstVar) != nullptr;
  from.Variable = firstVar;
  from.Number = std::max(firstRun, 1);
  to.ByVariable = MainVariable(lastVar) != nullptr;
  to.Variable = lastVar;
  // With 10 rows, a stored first and last run of 0 become runs 1 to 10.
  to.Number = lastRun < 1 ? rows : lastRun;
  return ResolveRunRange(from, to, rows, question, first, last);
}

std::string ButtonDescription(const TDiagramButton& b) {
  switch (b.Kind) {
    case dbPlot: return " Show plot " + std::to_string(b.Setting);
    case dbLink:
      switch (b.Setting) {
        case laExternal: return " Run " + b.Target;
        case laDocument: return " Run KOV file " + b.Target;
        case laDistributable: return " Run distributable file " + b.Target;
        case laChildWindow: return " Open child window " + b.Target;
        case laMacro: return " Play macro " + b.Target;
        case laLookup: return " Open Lookup file " + b.Target;
        default: return std::string();
      }
    case dbPrint: return " Print ";
    case dbMovie: return " Audio-visual: " + b.Target;
    case dbCalculate:
      switch (b.Setting) {
        case caSolveTable: return " Solve table " + std::to_string(b.TableChoice);
        case caMinMax: return "Min/Max ";
        case caMinMaxTable: return "Min/Max table " + std::to_string(b.TableChoice);
        case caUncertainty: return "Uncertainty calculation ";
        case caUncertaintyTable: return "Uncertainty table " + std::to_string(b.TableChoice);
        default: return " Solve ";
      }
    case dbHelp: return " Open help file " + b.Target;
    case dbSaveInputs: return " Save ";
    case dbLoadInputs: return " Load ";
    default: return std::string();
  }
}

std::string BoundItemName(int leftVar) {
  const TVariableRec* v = MainVariable(leftVar);
  if (!v) return std::string();
  // The position found in the upper-case copy cuts the original name, so the two must have equal
  // length. "Pump.left" gives "Pump", in the letter case it was written with.
  const size_t at = UpperAscii(v->Name).find(".LEFT");
  return at == std::string::npos ? std::string() : v->Name.substr(0, at);
}

bool BindItemName(const std::string& typed, bool color, bool fileName, TItemBinding& binding) {
  const std::string name = TrimText(typed);
  // The binding is not cleared here, so the caller sees whatever it passed in.
  if (name.empty()) return true;
  TProblemRec* main = Workspace.MainProblem;
  if (!main) return false;
  // The name check reports through this shared code; an error left from earlier would otherwise
  // look like a refusal of this name.
  Run.ErrorCode = 0;
  CheckVariableName(name);
  if (Run.ErrorCode > 0 || name.find('.') != std::string::npos) return false;
  // Collected in a local copy, so that a failure leaves the caller's binding untouched.
  TItemBinding b;
  {
    const TCurrentProblemScope inMain(main);
    auto make = [](const std::string& n) { return FindOrAddVariable(n.substr(0, MaxNameLength), -1, -1); };
    b.Left = make(name + ".left");
    b.Top = make(name + ".top");
    b.Hide = make(name + ".hide");
    if (color) b.Color = make(name + ".color");
    if (fileName) b.FileName = make(name + ".filename$");
  }
  if (Run.ErrorCode > 0) return false;
  // The guess is reset on a variable that already existed too. 0 is a value at which ButtonPlace
  // shows the item.
  if (TVariableRec* h = MainVariable(b.Hide)) h->Guess = 0;
  binding = b;
  return true;
}

TSmallRect NewCalcButtonBounds(const TDiagramModel& m, int level, int width, int height, int clientHeight) {
  int left = 25, top = 25;
  for (const TDiagramButton& b : m.Buttons) {
    if (b.Kind != dbCalculate || b.Level != level) continue;
    left = b.Bounds.Left + 10;
    top = b.Bounds.Top + 10;
  }
  // Tests the top edge only: with a client height of 300 and a height of 40, a top of 310 becomes
  // 260, while a top of 290 stays and the button runs past the edge. The left edge is not limited.
  if (clientHeight < top) top = clientHeight - height;
  return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + width),
          static_cast<int16_t>(top + height)};
}

void NewPrintButtonPlace(const TDiagramModel& m, int level, int clientWidth, int clientHeight,
                         TPrintButtonPlace& place, int& left, int& top) {
  // When the level has no print button, the place and caption remembered from before stand.
  for (const TDiagramButton& b : m.Buttons) {
    if (b.Kind != dbPrint || b.Level != level) continue;
    place.Left = b.Bounds.Left;
    place.Top = b.Bounds.Top;
    place.Caption = b.Caption.substr(0, 30);
  }
  // One coordinate below 1 is enough to fall back to the default, as the initial -999 does. The
  // remembered place is not changed to (10, 10).
  if (place.Left < 1 || place.Top < 1) {
    left = top = 10;
    return;
  }
  // In a client area 400 wide, a remembered left of 390 becomes 375.
  place.Left = std::min(place.Left, clientWidth - 25);
  place.Top = std::min(place.Top, clientHeight - 15);
  left = place.Left;
  top = place.Top;
}

std::string NextMacroArgument(std::string& rest, char listSeparator) {
  const std::string text = TrimLeftText(rest);
  int brackets = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == ')') {
      Run.ErrorCode = msgIllegalVariableName;
      SetMessageParam(1, std::string(1, c));
      return std::string();
    }
    // Separators inside brackets belong to the argument: with a comma as separator, "X[1,2],5"
    // gives "X[1,2]" and then "5". A blank ends the argument even inside brackets.
    if (c == '[') ++brackets;
    else if (c == ']') --brackets;
    if (c == ' ' || (c == listSeparator && brackets <= 0)) {
      // Exactly one ending character is consumed, so two separators in a row yield an empty
      // argument, which ReadMacroLink skips.
      rest = text.substr(i + 1);
      return text.substr(0, i);
    }
  }
  rest.clear();
  return text;
}

TMacroLink ReadMacroLink(const std::string& text) {
  TMacroLink link;
  const std::string upper = UpperAscii(text);
  const size_t p = upper.find(".EMF");
  if (p == std::string::npos) {
    link.Error = msgMacroFileExtension;
    return link;
  }
  // The file keeps the letter case it was written with: this file system
  // tells m.emf and M.EMF apart. The arguments are read in upper case.
  link.File = TrimText(text.substr(0, p + 4));
  std::string rest = TrimText(upper.substr(p + 4));
  link.HasArguments = !rest.empty();
  // The loop below stops on this code, so an earlier error would keep it from reading any
  // argument.
  Run.ErrorCode = 0;
  const TCurrentProblemScope keep;
  while (!rest.empty() && Run.ErrorCode <= 0) {
    const std::string before = rest;
    const std::string arg = NextMacroArgument(rest, Settings.ListSeparator);
    if (Run.ErrorCode > 0) break;
    if (arg.empty()) {
      // An empty argument that consumed a separator still makes progress; stopping when nothing
      // was consumed rules out an endless loop.
      if (rest == before) break;
      continue;
    }
    // Switched before the lookup, so that FindVarIndex runs with the main program as the current
    // one.
    keep.Switch(Workspace.MainProblem);
    int n = 0;
    // Only an argument that starts with a character of the letter set is looked up as a name; for
    // others n stays 0.
    if (Program.LetterSet.find(arg[0]) != std::string::npos && Workspace.MainProblem) n = FindVarIndex(arg);
    // A macro is point text in every locale, so a number reaches it with the
    // point: a variable's value, and a number the link wrote with the comma.
    auto withPoint = [](std::string text) {
      // With a decimal comma and ";" as list separator, "2,5" reaches the macro as "2.5".
      // Arguments that are neither variables nor number-like do not pass through here.
      if (Settings.DecimalSeparator != '.')
        for (char& c : text)
          if (c == Settings.DecimalSeparator) c = '.';
      return text;
    };
    if (n > 0 && MainVariable(n)) {
      link.Arguments.push_back(withPoint(FormatNumberPlain(MainVariable(n)->Value, MainVariable(n)->Format)));
    } else if (!arg.empty() && (std::isdigit(static_cast<unsigned char>(arg[0])) || arg[0] == '-' ||
                                arg[0] == Settings.DecimalSeparator))
      link.Arguments.push_back(withPoint(arg));
    else
      link.Arguments.push_back(arg);
  }
  if (Run.ErrorCode > 0) link.Error = Run.ErrorCode;
  return link;
}

namespace {
// A function-local static is built on the first call, so the set exists when the registration
// below asks for it during static initialisation.
std::set<std::string>& TypedTargets() {
  static std::set<std::string> targets;
  return targets;
}
TStateRegistration typedLinkTargetsEntry{
    StateValue("TypedLinkTargets", "diagram/DiagramButtons.h", TStateKind::Singleton, slDiagram, TypedTargets())};
}  // namespace

// Adding and asking both trim the target, so surrounding blanks make no difference; otherwise the
// match is exact, letter case included.
void NoteLinkTargetTyped(const std::string& target) { TypedTargets().insert(TrimText(target)); }
bool LinkTargetNeedsQuestion(const std::string& target) { return !TypedTargets().count(TrimText(target)); }
void ForgetTypedLinkTargets() { TypedTargets().clear(); }

std::string LookupLinkTableName(const std::string& pickedFile) {
  // The folder goes first, so that a folder called "old.txt" does not count as an extension.
  std::string name = BareFileName(pickedFile);
  const std::string upper = UpperAscii(name);
  if (upper.find(".LKT") != std::string::npos || upper.find(".TXT") != std::string::npos ||
      upper.find(".CSV") != std::string::npos)
    name = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
  return name;
}

int RemoveDiagramPlotItems(int n, TDiagramModel& m) {
  int removed = 0;
  // From the last button to the first, so erasing leaves the rest in place.
  for (size_t k = m.Buttons.size(); k-- > 0;) {
    // This reference dies with the erase below and must not be used after it.
    TDiagramButton& b = m.Buttons[k];
    if (b.Kind != dbPlot) continue;
    if (b.Setting == n) {
      m.Buttons.erase(m.Buttons.begin() + static_cast<std::ptrdiff_t>(k));
      ++removed;
    } else if (b.Setting > n) {
      // Each button is visited once and so drops by one at most: deleting plot 2 turns buttons for
      // plots 1, 2, 3, 2, 4 into 1, 2, 3 and returns 2.
      --b.Setting;
    }
  }
  return removed;
}

void RenumberDiagramPlotButtons(const std::vector<int32_t>& OldNumbers, TDiagramModel& m) {
  // Marks buttons already renumbered. With OldNumbers {2, 1}, a button for plot 2 becomes 1 in the
  // first pass; without the mark the second pass would turn it back into 2.
  std::vector<bool> done(m.Buttons.size(), false);
  for (size_t i = 0; i < OldNumbers.size(); ++i)
    for (size_t k = 0; k < m.Buttons.size(); ++k) {
      TDiagramButton& b = m.Buttons[k];
      // A button whose number does not occur in OldNumbers keeps it.
      if (done[k] || b.Kind != dbPlot || b.Setting != OldNumbers[i]) continue;
      b.Setting = static_cast<decltype(b.Setting)>(i + 1);
      done[k] = true;
    }
}

}  // namespace kov
