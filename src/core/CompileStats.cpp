/*
 * Builds the sentence that reports a compile and looks after the per-variable data around a solve:
 * guesses, limits, automatic units, the list of unknowns and the trace buffers. The routines share
 * the global Workspace, whose ProblemList, MainProblem and CurrentProblem they read, and several
 * leave results there. The statistics text first counts equations and variables, stores the
 * degrees of freedom in Workspace, and then picks its verdict from their sign. Removing an unknown
 * records its trace value on the way, so a variable's value must be stored before it is taken off
 * the list. A sweep that removes many unknowns can hold a deferral object, which packs the list
 * when it is destroyed.
 */
#include "core/CompileStats.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "core/CoreHooks.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/VarNames.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {

constexpr int FirstUseImported = -5;  // first-use mark of a value set by $IMPORT

// Index 0..25 of the first-letter defaults for Name, -1 when Name does not
// start with a letter.
int DefaultLetter(const std::string& name) {
  if (name.empty()) return -1;
  char c = name[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

// Without an installed hook the answer is -1; the caller takes a count over 0 as boxes and treats
// -1 and 0 alike.
int DiagramBoxesShown() {
  return CoreHooks().DiagramInputQuery ? CoreHooks().DiagramInputQuery() : -1;
}

// The header's arguments of a Module or Subprogram that no equation uses:
// they are variables of the unit all the same, and the count text has to
// say so. Each variable once, however often the header names it.
struct UnusedArguments {
  int Inputs = 0;
  int Outputs = 0;
  std::string FirstInput;  // the first input no equation uses, as declared
};

// Lists here are 1-based, so element 0 is skipped, and the loops stop at the vector's end even
// when the stored count is larger. ArgumentVars holds the inputs first and the outputs after them.
// With InputCount 2, OutputCount 1, arguments 4, 7, 9 and a display list of 4 and 9, the result is
// Inputs 1, Outputs 0 and FirstInput the name of variable 7.
UnusedArguments CountUnusedArguments(const TProblemRec* p) {
  UnusedArguments u;
  std::vector<int> used;
  for (int i = 1; i <= p->Model.DisplayCount && i < static_cast<int>(p->Model.DisplayList.size()); ++i)
    used.push_back(p->Model.DisplayList[i]);
  const int args = p->Model.InputCount + p->Model.OutputCount;
  std::vector<int> seen;
  for (int j = 1; j <= args && j < static_cast<int>(p->Model.ArgumentVars.size()); ++j) {
    const int v = p->Model.ArgumentVars[static_cast<size_t>(j)];
    // The first place in the header decides the kind: a variable named both as input and as output
    // is met among the inputs and counted there.
    if (v <= 0 || std::find(seen.begin(), seen.end(), v) != seen.end()) continue;
    seen.push_back(v);
    if (std::find(used.begin(), used.end(), v) != used.end()) continue;
    if (j <= p->Model.InputCount) {
      if (u.Inputs++ == 0)
        if (const TVariableRec* r = p->Var(v)) u.FirstInput = r->Name;
    } else {
      ++u.Outputs;
    }
  }
  return u;
}

}  // namespace

// Example: 5 displayed variables, 3 inputs of which 1 is unused, and 1 unused output give 5 + 1 -
// (3 - 1) = 4. Null gives 0.
int UnitVariablesToFind(const TProblemRec* unit) {
  if (!unit) return 0;
  const UnusedArguments u = CountUnusedArguments(unit);
  return unit->Model.DisplayCount + u.Outputs - (unit->Model.InputCount - u.Inputs);
}

namespace {

std::string CompileTimeText() {
  // The unsigned 32-bit difference stays right across one wrap: a start of 0xFFFFFFF0 and an end
  // of 0x10 give 32 ms.
  const uint32_t ms =
      Workspace.CompileEndTime - Workspace.CompileStartTime;  // tick counts may wrap
  // Whole tenths, cut and not rounded: 1290 ms becomes 12 tenths, "1.2 sec" with a decimal point.
  return SecondsText(ms / 100, Settings.DecimalSeparator);
}

}  // namespace

bool WritesLookupCell(const TEquationRec* e) {
  if (!e) return false;
  // Read in place: the blocking asks this of every equation.
  const std::string& t = e->Text;
  size_t i = !t.empty() && t[0] == '~' ? 1 : 0;
  static const char word[] = "LOOKUP(";
  // Compares without regard to case and leaves i just behind the opening parenthesis, which is why
  // the depth below starts at 1. A space between the word and the parenthesis makes the test fail.
  for (size_t k = 0; word[k]; ++k, ++i)
    if (i >= t.size() || std::toupper(static_cast<unsigned char>(t[i])) != word[k]) return false;
  // The call must be the whole left side: Lookup(...)*2 = y is an equation.
  int depth = 1;
  char quote = 0;
  for (; i < t.size() && depth > 0; ++i) {
    const char c = t[i];
    // Inside a quoted argument a parenthesis is plain text, and the other kind of quote does not
    // end it. In Lookup('a)', 1, 2) = x the first ")" is skipped and the second closes the call.
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    }
  }
  while (i < t.size() && t[i] == ' ') ++i;
  // An unclosed call leaves depth above 0 and fails; so does a closed one followed by something
  // other than spaces and "=".
  return depth == 0 && i < t.size() && t[i] == '=';
}

int CountEquations(const TProblemRec* problem) {
  int n = 0;
  if (problem) {
    // A record with a nonzero diagram marker still counts when its text begins with "@"; a write
    // to a lookup cell is left out in either case.
    for (TEquationRec* e = problem->Model.EquationList; e; e = e->Next)
      if ((e->DiagramMarker == 0 || (!e->Text.empty() && e->Text[0] == '@')) && !WritesLookupCell(e))
        ++n;
  }
  // Runs for a null problem too, so a caller that still needs CurrentEquation has to save it
  // before counting.
  Workspace.CurrentEquation = nullptr;
  return n;
}

bool CompileStatsInFrench() {
  std::string lang;
  // The first variable that is set and not empty decides alone: LC_ALL=en_US hides LANG=fr_FR.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      lang = v;
      break;
    }
  }
  // Two letters are enough, so "fr_CA.UTF-8" counts as French; a one-letter locale such as "C"
  // stops at the length test.
  if (lang.size() < 2 || UpperAscii(lang.substr(0, 2)) != "FR") return false;
  std::error_code ec;
  // The error_code overload reports a failed file check as false instead of throwing. ProgramDir
  // is joined as it stands and so has to end with its own separator.
  return std::filesystem::exists(Program.ProgramDir + "KOV.FRA", ec);
}

void CompileStatsText(TProblemRec* problem, int tableInputCount, std::string& text) {
  CompileStatsText(problem, tableInputCount, text, CompileStatsInFrench());
}

void CompileStatsText(TProblemRec* problem, int tableInputCount, std::string& text, bool french) {
  text.clear();
  if (!problem) return;
  const bool unit = problem->Model.ProblemNumber > 0;  // a Module or Subprogram
  const int eq = CountEquations(problem);
  // A unit's count leaves out its inputs, and only those its equations use
  // were ever in it.
  const UnusedArguments unusedArgs = unit ? CountUnusedArguments(problem) : UnusedArguments{};
  const int varsToFind = unit ? UnitVariablesToFind(problem) : problem->Model.DisplayCount;
  int imported = 0;
  int diagramSet = 0;
  if (!unit) {
    for (int i = 1; i <= problem->Model.DisplayCount && i < static_cast<int>(problem->Model.DisplayList.size()); ++i) {
      const TVariableRec* v = problem->Var(problem->Model.DisplayList[i]);
      if (v && v->FirstUse == FirstUseImported) ++imported;
    }
    const int boxes = DiagramBoxesShown();
    // The French text takes the shown boxes whenever there are some; the English one also needs
    // UseDiagramInput.
    if (boxes > 0 && (french || Workspace.UseDiagramInput)) diagramSet = boxes;
  }
  const int diagramUsed = french ? diagramSet : Workspace.DiagramInputCount;
  // Example: 10 variables, 2 set in the table, 7 equations and no diagram inputs give dof 1. With
  // one integration variable MinMaxDegreesOfFreedom becomes 0, and the problem is not called
  // underspecified. Imported variables change the wording but not this sum.
  const int dof = varsToFind - tableInputCount - eq - diagramUsed;
  Workspace.MinMaxDegreesOfFreedom = dof - problem->Model.IntegrationCount;
  const int vars = varsToFind;
  const int k = problem->Model.IntegrationCount;

  if (!french) {
    text = eq < 2 ? MessageText(msgOneEquation) : "There are " + std::to_string(eq) + " equations and ";
    text += vars < 2 ? std::string("one variable") : std::to_string(vars) + " variables";
    if (problem->Model.ComplexMode) text += " in complex number mode";
    // The first extra clause opens with "with" and later ones with "and": each clause that is
    // written switches the joiner for those after it.
    std::string joiner = " with ";
    if (k > 0) {
      text += " with " + std::to_string(k) + " variable" + (k > 1 ? "s" : "") + " used for integration";
      joiner = " and ";
    }
    if (imported > 0) {
      text += joiner + std::to_string(imported) + " set with $IMPORT";
      joiner = " and ";
    }
    if (diagramSet > 0 && Workspace.DiagramInputCount > 0) {
      text += joiner + std::to_string(Workspace.DiagramInputCount) + " set in the Diagram";
      joiner = " and ";
    }
    if (tableInputCount > 0) {
      text += joiner + std::to_string(tableInputCount) + " set in the Parametric table";
      joiner = " and ";
    }
  } else {
    text = eq < 2 ? MessageText(msgOneEquation) : "Il y a " + std::to_string(eq) + " \xE9quations et ";
    text += vars < 2 ? std::string("une variable") : std::to_string(vars) + " variables";
    if (problem->Model.ComplexMode) text += " dans le mode complexe";
    std::string joiner = " avec ";
    if (k > 0) {
      const char* s = k > 1 ? "s" : "";
      // The literal is split after \xE9 because a hex escape takes in every hex digit that
      // follows: "\xE9e" would be read as one oversized character code.
      text += std::string(" avec ") + std::to_string(k) + " variable" + s + " utilis\xE9" + "e" + s +
              " pour cette integration";
      joiner = " et ";
    }
    if (diagramSet > 0) {
      text += joiner + std::to_string(diagramSet) + " fix\xE9" "e(s) dans le diagramme";
      joiner = " et ";
    }
    if (tableInputCount > 0) {
      text += joiner + std::to_string(tableInputCount) + " fix\xE9" "e(s) dans la table param\xE9trique";
      joiner = " et ";
    }
  }
  text += ".  ";

  const int d = Workspace.MinMaxDegreesOfFreedom;
  const std::string subject =
      unit ? (french ? "Le module " : "Module ") + problem->Model.Name
           : std::string(french ? "Le probl\xE8me " : "The problem");
  // The order of the tests matters. A check-only run passes over the underspecified verdict and
  // goes on to the later ones. During a Min/Max run free variables are expected, so the text ends
  // after the counts, unless dof, taken before the integration variables are subtracted, is over
  // 10: then the message replaces the whole line.
  if (d > 0 && !Run.CheckOnly) {
    if (!Run.MinMaxRunning) {
      text += subject + MessageText(msgUnderspecified);
    } else if (dof > 10) {
      text = MessageText(msgTooManyDegreesOfFreedom);
    }
  } else if (d < 0) {
    text += subject + MessageText(msgOverspecified);
  } else if (unusedArgs.Inputs > 0) {
    // Counts that add up still leave an input that no equation uses: the
    // Module cannot take its value anywhere.
    text += "Input " + unusedArgs.FirstInput + " of " + subject + " is used in no equation, so " + subject +
            " cannot be solved.";
  } else if (unit && !french) {
    // The parameter is set before the message is fetched, so that the text can name the routine.
    SetMessageParam(1, (problem->Model.IsSubprogram ? "Subprogram " : "Module ") + problem->Model.Name);
    text += MessageText(msgRoutineWithoutOutputs);
  } else {
    text += MessageText(msgNoSyntaxErrors) + (french ? "  Temps de compilation: " : "  Compilation time: ") +
            CompileTimeText();
  }
}

namespace {

// The main program's variables that are copies of a Module's variables made
// by its calls, by upper-case name.
std::unordered_map<std::string, const TVariableRec*> MainModuleCopies() {
  // Keys are in upper case, and look-ups have to use the same form. When two names differ in case
  // alone, emplace keeps the first.
  std::unordered_map<std::string, const TVariableRec*> copies;
  const TProblemRec* m = Workspace.MainProblem;
  for (int n = 1; m && n <= m->Model.VariableCount; ++n)
    if (const TVariableRec* v = m->Var(n); v && !v->Name.empty() && v->Name[0] == '@')
      copies.emplace(UpperAscii(v->Name), v);
  return copies;
}

// The copy of Module P's variable V that its one call in the main program
// made; null when there is none.
const TVariableRec* FirstCallCopy(const TProblemRec& p, const TVariableRec& v,
                                  const std::unordered_map<std::string, const TVariableRec*>& copies) {
  // The call number is fixed at 1, so the result is meaningful for a Module with a single call
  // site. The built name is cut to MaxNameLength, so a longer one is looked up by its leading
  // characters.
  std::string name = ModuleCopyName(p.Model.ProblemNumber, 1, v.Name);
  if (name.size() > static_cast<size_t>(MaxNameLength)) name.resize(MaxNameLength);
  const auto at = copies.find(UpperAscii(name));
  return at == copies.end() ? nullptr : at->second;
}

}  // namespace

// Three cases: the main program and Subprograms take their own values, a Module called once from
// the main program takes those of its copies there, and other Modules keep their guesses. Inactive
// problems are skipped, and nothing happens without a main problem.
void UpdateGuesses(int problemNo) {
  if (!Workspace.MainProblem) return;
  std::unordered_map<std::string, const TVariableRec*> copies;
  bool copiesFound = false;
  for (size_t i = 0; i < Workspace.ProblemList.size(); ++i) {
    if (problemNo != -1 && static_cast<int>(i) + 1 != problemNo) continue;
    TProblemRec* p = Workspace.ProblemList[i];
    if (!p || !p->Model.Active) continue;
    const bool ownValues = p == Workspace.MainProblem || p->Model.IsSubprogram;
    // A Module called once from the main program solved as copies of its
    // variables there: each variable's guess becomes its copy's value.
    const bool oneInlineCall = !ownValues && p->Model.CallSiteCount == 1 && p->Model.CallerNumber == 0;
    // The map is built at the first Module that needs it and reused for the rest, so the main
    // program's variables are scanned at most once per call.
    if (oneInlineCall && !copiesFound) {
      copies = MainModuleCopies();
      copiesFound = true;
    }
    for (int n = 1; n <= p->Model.VariableCount; ++n) {
      TVariableRec* v = p->Var(n);
      if (!v) continue;
      const Extended old = v->Guess;
      if (ownValues && v->FirstUse != 0 && v->Value != NotDefinedValue && v->Value != UnsetMark) {
        v->Guess = v->Value;
      } else if (oneInlineCall) {
        if (const TVariableRec* c = FirstCallCopy(*p, *v, copies);
            c && c->Value != NotDefinedValue && c->Value != UnsetMark && !v->IsString)
          v->Guess = c->Value;
      }
      // A value within 1 of BlankValue counts as blank, and the earlier guess is put back.
      if (std::fabs(v->Guess - BlankValue) <= 1.0L) v->Guess = old;
    }
  }
}

void AutoUpdateGuesses() {
  for (size_t i = 0; i < Workspace.ProblemList.size(); ++i)
    if (Workspace.ProblemList[i] && Workspace.ProblemList[i]->Model.UpdateGuessesFlag)
      UpdateGuesses(static_cast<int>(i) + 1);
}

namespace {

template <typename Apply>
void ForTextVariables(int varNo, Apply apply) {
  for (TProblemRec* p : Workspace.ProblemList) {
    if (!p || p->Model.Library || !p->Model.DefinedInText) continue;
    // The range is tested against each problem's own VariableCount: number 12 picks one variable
    // in a problem with 20 and means all of them in a problem with 5.
    const bool all = varNo < 1 || varNo > p->Model.VariableCount;
    const int from = all ? 1 : varNo;
    const int to = all ? p->Model.VariableCount : varNo;
    for (int n = from; n <= to; ++n) {
      TVariableRec* v = p->Var(n);
      if (!v) continue;
      // A call's copy of a Module variable ("@1\2.b") has the defaults of
      // the Module variable's own name.
      const int letter = DefaultLetter(ModuleVariableOfCopy(v->Name));
      if (letter < 0) continue;  // only names starting with A..Z have defaults
      apply(*v, Settings.DefaultVarInfo[letter]);
    }
  }
}

}  // namespace

void ResetGuesses(int varNo) {
  ForTextVariables(varNo, [](TVariableRec& v, const TDefaultVarRec& d) { v.Guess = d.Guess; });
}

void ResetLimits(int varNo) {
  ForTextVariables(varNo, [](TVariableRec& v, const TDefaultVarRec& d) {
    v.Lower = d.Lower;
    v.Upper = d.Upper;
    v.LowerLink = 0;
    v.UpperLink = 0;
  });
}

// DeferredRemovalPlace maps a variable number to its position in UnknownList, with 0 for absent,
// so a removal needs no search. The problem must outlive this object, because the destructor
// writes to its list.
TDeferredUnknownRemovals::TDeferredUnknownRemovals(TProblemRec* problem) {
  if (Workspace.DeferredRemovalProblem || !problem)
    return;  // one problem at a time; a nested sweep removes directly
  owner_ = true;
  Workspace.DeferredRemovalProblem = problem;
  Workspace.DeferredRemovalPlace.assign(static_cast<size_t>(problem->Model.VariableCount) + 1, 0);
  const int count = std::min<int>(problem->Work.UnknownCount, static_cast<int>(problem->Work.UnknownList.size()) - 1);
  for (int k = 1; k <= count; ++k) {
    const int v = problem->Work.UnknownList[k];
    if (v > 0 && v < static_cast<int>(Workspace.DeferredRemovalPlace.size()))
      Workspace.DeferredRemovalPlace[v] = k;
  }
}

// Packs the list in place; kept never passes k, so no unread entry is overwritten. Example: 4, 7,
// 9, 12 with 7 and 9 removed stands as 4, 0, 0, 12 and becomes 4, 12, 0, 0 with UnknownCount 2 and
// FirstUse 2 for variable 12. An object that does not own the deferral does nothing.
TDeferredUnknownRemovals::~TDeferredUnknownRemovals() {
  if (!owner_) return;
  TProblemRec* p = Workspace.DeferredRemovalProblem;
  Workspace.DeferredRemovalProblem = nullptr;
  Workspace.DeferredRemovalPlace.clear();
  const int count = std::min<int>(p->Work.UnknownCount, static_cast<int>(p->Work.UnknownList.size()) - 1);
  int kept = 0;
  for (int k = 1; k <= count; ++k) {
    const int v = p->Work.UnknownList[k];
    if (v == 0) continue;
    p->Work.UnknownList[++kept] = static_cast<int16_t>(v);
    if (TVariableRec* r = p->Var(v)) r->FirstUse = static_cast<int16_t>(kept);
  }
  for (int k = kept + 1; k <= count; ++k) p->Work.UnknownList[k] = 0;
  p->Work.UnknownCount = static_cast<int16_t>(kept);
}

void RemoveFromFirstUseList(int varIndex) {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return;
  // While a deferral runs for this problem, the entry is zeroed and the others stay in place, so
  // their FirstUse remains true. UnknownCount still includes the zeroed entries until the
  // destructor runs, and code that reads the list meanwhile has to skip zeros.
  if (p == Workspace.DeferredRemovalProblem) {
    int32_t* place =
        varIndex > 0 && varIndex < static_cast<int>(Workspace.DeferredRemovalPlace.size())
            ? &Workspace.DeferredRemovalPlace[varIndex]
            : nullptr;
    // The entry is compared with the variable as well, so a place that no longer matches the list
    // removes nothing.
    if (!place || *place == 0 || p->Work.UnknownList[*place] != varIndex) return;
    if (Workspace.TraceCount > 0 && p == Workspace.MainProblem) RecordTraceValue(varIndex);
    p->Work.UnknownList[*place] = 0;
    *place = 0;
    return;
  }
  const int count = std::min<int>(p->Work.UnknownCount, static_cast<int>(p->Work.UnknownList.size()) - 1);
  int found = 0;
  for (int k = count; k >= 1; --k) {
    if (p->Work.UnknownList[k] == varIndex) {
      found = k;
      break;
    }
  }
  if (found == 0) return;
  if (Workspace.TraceCount > 0 && p == Workspace.MainProblem) RecordTraceValue(varIndex);
  // Closes the gap by moving later entries down one place: removing 7 from 4, 7, 9 leaves 4, 9,
  // and variable 9 gets FirstUse 2. The removed variable's own FirstUse is not touched.
  for (int k = found; k < count; ++k) {
    p->Work.UnknownList[k] = p->Work.UnknownList[k + 1];
    if (TVariableRec* v = p->Var(p->Work.UnknownList[k])) v->FirstUse = static_cast<int16_t>(k);
  }
  p->Work.UnknownList[count] = 0;
  --p->Work.UnknownCount;
}

bool VarHasValue(int index) {
  TVariableRec* v = Workspace.MainProblem ? Workspace.MainProblem->Var(index) : nullptr;
  if (!v) return false;
  // The test also writes: a blank value is replaced by UnsetMark, so later tests need to compare
  // with that one mark.
  if (v->Value == BlankValue) {
    v->Value = UnsetMark;
    return false;
  }
  return v->Value != UnsetMark;
}

bool VarHasShownValue(int index) {
  TVariableRec* v = Workspace.MainProblem ? Workspace.MainProblem->Var(index) : nullptr;
  if (!v) return false;
  if (v->Value == BlankValue) v->Value = UnsetMark;
  if (v->Value != UnsetMark) return true;
  return v->SavedValue != UnsetMark && v->SavedValue != BlankValue;
}

void ClearAutoUnits() {
  for (TProblemRec* p : Workspace.ProblemList) {
    if (!p || p->Model.Library) continue;
    for (int n = 1; n <= p->Model.VariableCount; ++n) {
      TVariableRec* v = p->Var(n);
      if (v && v->AutoUnits) {
        v->Units.clear();
        v->AutoUnits = 0;
      }
    }
  }
}

void PropagateArrayUnits(const std::string& name, TProblemRec* problem, const std::string& units,
                         bool autoFlag) {
  if (!problem || !Settings.Preferences.AutoSetUnits) return;
  const size_t bracket = name.find('[');
  if (bracket == std::string::npos) return;
  // The bracket stays in the prefix, so "T[" matches T[1] and T[2,3] but neither TX[1] nor a plain
  // T.
  const std::string prefix = NameKey(name.substr(0, bracket + 1));
  const std::string u = units.size() > 30 ? units.substr(0, 30) : units;
  for (int i = 1; i <= problem->Model.DisplayCount && i < static_cast<int>(problem->Model.DisplayList.size()); ++i) {
    TVariableRec* v = problem->Var(problem->Model.DisplayList[i]);
    if (!v || NameKey(v->Name).compare(0, prefix.size(), prefix) != 0) continue;
    // Units that are present and not automatic are kept. With autoFlag false the new units lose
    // the automatic mark, so ClearAutoUnits and later calls leave them alone.
    if (v->Units.empty() || v->AutoUnits) {
      v->Units = u;
      v->AutoUnits = autoFlag ? 1 : 0;
    }
  }
}

int TracedVariableIndex(int varIndex) {
  const int n =
      std::min<int>(Workspace.TraceCount, static_cast<int>(Workspace.TracedVariables.size()));
  for (int i = 0; i < n; ++i)
    if (Workspace.TracedVariables[i] == varIndex) return i + 1;
  return 0;
}

void RecordTraceValue(int varIndex) {
  // Values set while a Jacobian is being computed are not recorded, nor are those of a problem
  // other than the main one.
  if (Workspace.TraceCount < 1 || Workspace.CurrentProblem != Workspace.MainProblem ||
      !Workspace.MainProblem || Run.JacobianRunning)
    return;
  const int place = TracedVariableIndex(varIndex);
  if (place < 1 || place > static_cast<int>(Workspace.TraceBuffers.size())) return;
  std::vector<Extended>& buf = Workspace.TraceBuffers[place - 1];
  if (buf.empty()) return;
  // Element 0 is the buffer's header: its whole part is the next free element, its fraction the
  // block number over 10000. In block 12 with n = 3 the value goes to element 3 and the header
  // becomes 4.0012. The block number must stay below 10000, or it would carry into the index.
  int n = static_cast<int>(buf[0]);
  if (n < 1) n = 1;  // a fresh buffer starts at element 1
  // A full buffer drops further values without an error and keeps the earlier ones.
  if (n > Workspace.TraceCapacity || n >= static_cast<int>(buf.size())) return;
  const TVariableRec* v = Workspace.MainProblem->Var(varIndex);
  if (!v) return;
  buf[n] = v->Value;
  // The fraction is the block that set the value (not the workspace's
  // Iteration note): the TRACE table heads the variable's column with it.
  buf[0] = static_cast<Extended>(n + 1) +
           static_cast<Extended>(Workspace.MainProblem->Work.CurrentBlock) / 10000.0L;
}

std::string CompileStatsText(TProblemRec* problem, int tableInputCount) {
  std::string text;
  if (problem) CompileStatsText(problem, tableInputCount, text);
  return text;
}

// The last digit is the tenth and the digits before it are the seconds: 125 gives "12.5 sec". A
// single digit leaves the seconds empty, so 3 gives ".3 sec" with a point and "0,3 sec" with a
// comma. Negative times count as 0.
std::string SecondsText(long long tenths, char decimalSeparator) {
  if (tenths < 0) tenths = 0;
  const std::string t = std::to_string(tenths);
  std::string whole = t.substr(0, t.size() - 1);
  if (whole.empty() && decimalSeparator == ',') whole = "0";
  return whole + decimalSeparator + t.back() + " sec";
}

}  // namespace kov
