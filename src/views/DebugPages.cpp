// The Debug window's pages besides the equation-count diagnosis: the unit
// problems of every equation (Check Units) and the chain of calls that led to
// an error (Traceback), with what a click on their lines does.
#include <string_view>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "core/TextUtil.h"
#include "core/CodeWords.h"
#include "core/EquationEditor.h"
#include "core/IntegrationRecords.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StatementPlace.h"
#include "core/StatementText.h"
#include "core/WorkspaceState.h"
#include "solver/SolveState.h"
#include "solver/Traceback.h"
#include "units/UnitsCheck.h"
#include "views/DebugDiagnosis.h"
#include "views/ResidualsReport.h"

namespace kov {

namespace {

// The units check reports a missing lookup table as 354: not a unit problem.
bool IsUnitProblem(int32_t code) { return code != 0 && code != msgLookupTableNotFound; }

std::string WithoutTilde(const std::string& text) {
  if (text.empty()) return " ";
  return WithMaskedBlanksRestored(WithoutVolatileMark(text));
}

// Builds one units page from top to bottom. Title and Report advance line_ before they write,
// while Put leaves it alone, so several items can share a line. Check leaves the error in Run,
// where Report picks it up, so nothing that sets Run may come between the two. Build hands page_
// away at its end, so one object serves for one page.
class TUnitsPage {
 public:
  explicit TUnitsPage(int fixMode) : fix_(fixMode) {}

  TDebugPage Build() {
    Workspace.DebugProblem = Workspace.MainProblem;
    {
      const TCurrentProblemScope inMain(Workspace.MainProblem);
      for (int r = 1; r <= Workspace.RoutineCount; ++r) {
        TRoutineRec* rec = Workspace.RoutineTable[static_cast<size_t>(r)].get();
        if (!rec || !rec->Used || rec->LibraryRoutine || rec->Locals.empty()) continue;
        Routine(r, rec);
      }
      for (size_t i = 1; i < Workspace.ProblemList.size(); ++i) {
        TProblemRec* p = Workspace.ProblemList[i];
        if (p && !p->Model.Library) Problem(p);
      }
      if (Workspace.MainProblem) Problem(Workspace.MainProblem);
    }
    // The checks leave their help topic pending; no message follows here.
    Run.ErrorCode = 0;
    Run.PendingHelpContext = 0;
    Run.ErrorText.clear();
    ++line_;
    Put(1, dsLink, MessageText(page_.AnyReported ? msgClickEquationForOptions : msgNoUnitProblems));
    page_.LastLine = line_;
    return std::move(page_);
  }

 private:
  void Put(int column, int style, const std::string& text) { page_.Items.push_back({line_, column, style, text}); }

  void Title(const std::string& title) {
    ++line_;
    Put(1, dsBold, title);
    page_.RuleLines.push_back(line_);
  }

  // Checks one equation; true when it has a problem (ErrorText holds it).
  bool Check(TEquationRec* e, int routine) {
    // The error state is cleared first, so that what an earlier equation left behind is not taken
    // for this one's problem.
    Run.ErrorCode = 0;
    Run.ErrorText.clear();
    CheckEquationUnits(e, 259, routine, fix_);
    e->UnitsWord2 = static_cast<int16_t>(Run.ErrorCode);
    return IsUnitProblem(Run.ErrorCode);
  }

  void Report(TProblemRec* p, TEquationRec* e, int routine, const std::string& text) {
    const std::string problem = Run.ErrorText.empty() ? MessageText(Run.ErrorCode) : Run.ErrorText;
    Run.ErrorCode = 0;
    ++line_;
    Put(1, dsPlain, text);
    // The equation's line and its message line get the same target, so a click on either reaches
    // the equation.
    page_.Targets.push_back({line_, p, 0, e->LineNumber, e, routine});
    ++line_;
    Put(1, dsNote, FixAtSigns(problem));
    page_.Targets.push_back({line_, p, 0, e->LineNumber, e, routine});
    ++line_;
    page_.AnyReported = true;
  }

  void Routine(int r, TRoutineRec* rec) {
    bool titled = false;
    for (TEquationRec* e = rec->FirstStatement; e; e = e->Next) {
      if (!e->CheckUnits || !Check(e, r)) continue;
      if (!titled) Title((rec->IsProcedure() ? "Procedure " : "Function ") + rec->Name);
      titled = true;
      // Statements of a routine are filed under the main program; the routine number r tells them
      // apart from its own equations, which carry 0.
      Report(Workspace.MainProblem, e, r, RestoreConditions(WithoutTilde(e->Text)));
    }
  }

  void Problem(TProblemRec* p) {
    const bool main = p == Workspace.MainProblem;
    // The main program passes whatever its counts; any other problem must be a Subprogram called
    // at least once and neither library nor private. The call counts must therefore still be
    // intact here, which is why PrepareCheckUnits has to put them back.
    if (!main && (p->Work.CallCount < 1 || p->Model.Library || p->Model.Private || !p->Model.IsSubprogram)) return;
    const TCurrentProblemScope inProblem(p);
    bool titled = false;
    for (TEquationRec* e = p->Model.EquationList; e; e = e->Next) {
      if (!e->CheckUnits || !Check(e, 0)) continue;
      if (!titled && !(main && line_ == 0))
        Title(main ? std::string("Main Program") : (p->Model.IsSubprogram ? "Subprogram " : "Module ") + p->Model.Name);
      titled = true;
      Report(p, e, 0, FixAtSigns(WithoutTilde(e->Text)));
    }
  }

  int fix_;
  int line_ = 0;
  TDebugPage page_;
};

std::string ProblemName(const TProblemRec* p) { return p ? p->Model.Name.substr(0, 30) : std::string(); }

}  // namespace

TDebugPage UnitChecksPage(int fixMode) {
  // Without a main program the page is wholly empty, without even the closing text, and LastLine
  // stays 0.
  if (!Workspace.MainProblem) return {};
  return TUnitsPage(fixMode).Build();
}

TDebugPage TracebackPage() {
  TDebugPage page;
  int line = 1;
  auto put = [&](int column, int style, const std::string& text) { page.Items.push_back({line, column, style, text}); };
  put(1, dsUnderlined, "Routine");
  put(19, dsUnderlined, "Call No.");
  put(30, dsUnderlined, "Equation");
  for (const TTracebackRecord& r : Solving.TracebackList) {
    ++line;
    const int style = r.LibraryFlag ? dsGrey : dsPlain;
    if (r.Routine == 0) {
      put(1, style, ProblemName(r.Problem));
      if (r.Problem != Workspace.MainProblem) put(20, style, std::to_string(r.CallNumber));
    } else {
      const TRoutineRec* rec = r.Routine <= Workspace.RoutineCount
                                   ? Workspace.RoutineTable[static_cast<size_t>(r.Routine)].get()
                                   : nullptr;
      put(1, style, rec ? rec->Name : r.CalledName);
      put(20, style, std::to_string(r.CallNumber));
    }
    std::string text;
    if (r.PrivateFlag) {
      text = "Private Equation";
    } else if (r.Equation) {
      text = r.Equation->Text;
      // An equation without stored text is cut out of the editor's text by its positions. They are
      // held within the text as it is now, and an empty or reversed range gives no text.
      if (text.empty()) {
        const std::string& all = EquationEditor().Text();
        const int a = std::max(0, r.Equation->StartPos), b = std::min<int>(r.Equation->EndPos, all.size());
        if (b > a) text = all.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
        const size_t f = text.find_first_not_of(" \t\r\n");
        text = f == std::string::npos ? std::string() : text.substr(f, text.find_last_not_of(" \t\r\n") - f + 1);
      }
      text = FixAtSigns(FixCall(WithMaskedBlanksRestored(WithoutVolatileMark(text)), r.Equation));
    }
    put(30, style, text);
    TDebugTarget t;
    t.Line = line;
    t.Problem = r.Problem;
    // Only an equation that stands in the Equations window gets into the target. For others the
    // target is still added, to keep the numbering by line, but DebugTargetAt answers nullptr for
    // it.
    if (r.Equation && !r.LibraryFlag && InEquationsWindow(r.Equation)) {
      t.Equation = r.Equation;
      t.EditorPos = r.Equation->StartPos + 2;
    }
    t.Routine = r.Routine;
    page.Targets.push_back(t);
  }
  line += 2;
  put(1, dsNote, MessageText(msgTracebackClickHint));
  page.LastLine = line;
  return page;
}

// The pointer leads into page.Targets, so it holds only while the page exists and its targets are
// not changed.
const TDebugTarget* DebugTargetAt(const TDebugPage& page, int mode, int line) {
  if (line < 0) return nullptr;
  if (mode == 3) {
    // The column titles lead to the newest call; a click below the list to
    // the oldest.
    if (page.Targets.empty()) return nullptr;
    const size_t k = std::min<size_t>(line <= 2 ? 0 : static_cast<size_t>(line - 2), page.Targets.size() - 1);
    return page.Targets[k].Equation ? &page.Targets[k] : nullptr;
  }
  for (const TDebugTarget& t : page.Targets)
    if (t.Line == line) return &t;
  return nullptr;
}

TDebugPopupItems DebugPopupFor(int mode, const TDebugTarget* target) {
  TDebugPopupItems items;
  if (!target || !target->Equation) return items;
  if (mode == 2) {
    items.Menu = TDebugPopup::UnitCheck;
    items.SetUnits = items.DisableChecking = items.Help = true;
    items.Jump = InEquationsWindow(target->Equation);  // a library text's stands in no window
    // An equation of a Function or Procedure has no place in the residuals.
  } else if (mode == 1) {
    items.Menu = TDebugPopup::Constrained;
    items.SetUnits = items.JumpToResiduals = true;
    items.Jump = InEquationsWindow(target->Equation);
  }
  return items;
}

std::string RestoreConditions(std::string text) {
  static const char* const ops[] = {" ", ">=", "<=", ">", "<", "<>", "=", " and ", " or "};
  bool replaced = false;
  // Each pass removes one marker, so the loop ends. With a comma as separator, a marker followed
  // by " 3,(A,B)=X" first becomes " (A,B)=X" and then " (A>B)=X"; the cut after the loop leaves "
  // (A>B)".
  for (size_t at = text.find('\xC7'); at != std::string::npos; at = text.find('\xC7')) {
    int code = 0;
    if (at + 2 < text.size()) {
      code = std::atoi(text.substr(at + 2, 1).c_str());
      text.erase(at + 2, std::min<size_t>(2, text.size() - (at + 2)));
    }
    text.erase(at, 1);
    const std::string op = code >= 1 && code <= 8 ? ops[code] : " ";
    // Only a separator directly inside the call's own brackets counts: in "(Max(A,C),B)" the first
    // comma is at depth 2 and is passed over, and the second is replaced.
    int depth = 0;
    for (size_t i = at; i < text.size(); ++i) {
      if (text[i] == '(') ++depth;
      else if (text[i] == ')') --depth;
      else if (text[i] == Settings.ListSeparator && depth == 1) {
        text.replace(i, 1, op);
        replaced = true;
        break;
      }
    }
  }
  if (replaced) {
    const size_t eq = text.rfind('=');
    if (eq != std::string::npos) text.resize(eq);
  }
  // One outer pair goes at each pass while both ends are doubled: "((A>B))" becomes "(A>B)" and
  // stays so.
  while (text.size() >= 4 && text.compare(0, 2, "((") == 0 && text.compare(text.size() - 2, 2, "))") == 0)
    text = text.substr(1, text.size() - 2);
  return text;
}

// The number in an entry tells its origin: a main-program variable is entered with its negative
// number, a local with its index plus 1, so index 0 gives 1.
std::vector<TRoutineUnitsEntry> RoutineUnitsEntriesOf(const TRoutineRec& rec, const TEquationRec* e) {
  std::vector<TRoutineUnitsEntry> entries;
  if (!e) return entries;
  const TProblemRec* main = Workspace.MainProblem;
  auto add = [&](std::string text, int number) {
    text = NameKey(text);
    for (const TRoutineUnitsEntry& x : entries)
      if (x.Text == text) return;
    entries.push_back({text, number});
  };
  const std::vector<int32_t>& code = e->Code;
  bool arrayElements = false;
  for (size_t i = 0; i < code.size(); ++i) {
    const int32_t w = code[i];
    if (w == 234) arrayElements = true;
    if (w == cwLocal && i + 1 < code.size()) {
      const int32_t n = code[++i];
      if (n < 0) {
        const TVariableRec* v = main ? main->Var(-n) : nullptr;
        if (v) add(v->Name, n);
      } else {
        if (n >= static_cast<int32_t>(rec.Locals.size())) break;
        add(rec.Locals[static_cast<size_t>(n)].Name, n + 1);
      }
    } else if (OperandHasArgument(w)) {
      // The argument is skipped so that it can't be mistaken for a code word.
      ++i;
    }
  }
  if (arrayElements) {
    std::string text = e->Text;
    if (!text.empty() && text[0] == '~') text.erase(0, 1);
    static constexpr std::string_view delimiters = " \t()+-*/^=,;:<>[]";
    for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) {
      if (at + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 1]))) continue;
      // Walks back to the start of the name: in "Y=X[i]" it stops behind "=", so the prefix is
      // made from "X[". The first local whose key begins with it lends its number to the entry "X[
      // ]".
      size_t from = at;
      while (from > 0 && delimiters.find(text[from - 1]) == std::string::npos) --from;
      if (from == at) continue;
      const std::string prefix = NameKey(text.substr(from, at - from + 1));
      for (size_t k = 0; k < rec.Locals.size(); ++k)
        if (rec.Locals[k].Key.compare(0, prefix.size(), prefix) == 0) {
          add(prefix + " ]", static_cast<int>(k) + 1);
          break;
        }
    }
  }
  // The dialog's list is sorted by the entries' names, as the user looks
  // for a variable in it.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TRoutineUnitsEntry& a, const TRoutineUnitsEntry& b) { return a.Text < b.Text; });
  return entries;
}

bool PrepareCheckUnits() {
  Run.ErrorCode = 0;
  const bool available = Workspace.SolutionAvailable;
  const bool compiled = Workspace.Compiled;
  Compilation.CompileOnly = true;
  Workspace.Compiled = false;
  std::vector<int32_t> calls;
  for (TProblemRec* p : Workspace.ProblemList) calls.push_back(p ? p->Work.CallCount : 0);
  if (!available) CheckEquations(true);
  // A check compile may make the problem records anew; the counts go back by
  // place in the list.
  for (size_t i = 0; i < calls.size() && i < Workspace.ProblemList.size(); ++i)
    if (Workspace.ProblemList[i]) Workspace.ProblemList[i]->Work.CallCount = calls[i];
  Compilation.CompileOnly = false;
  Run.Calculating = false;
  Workspace.SolutionAvailable = available;
  Workspace.Compiled = compiled;
  return Run.ErrorCode == 0;
}

// The original list lives only in this object until Restore. A second Restrict without a Restore
// between would save the shortened list in its place.
void TDisplayListSwap::Restrict(TProblemRec* p, const TEquationRec* e, bool withIntegrals) {
  Problem = p;
  if (!p || !e) return;
  SavedList = p->Model.DisplayList;
  SavedCount = p->Model.DisplayCount;
  // Display lists count from 1, so place 0 is a filler; it is left out of the search for
  // duplicates and of DisplayCount. Variables 4 and 7 give {0, 4, 7} with a count of 2.
  std::vector<int16_t> list{0};
  auto add = [&](int32_t n) {
    const TVariableRec* v = p->Var(n);
    if (!v || std::find(list.begin() + 1, list.end(), static_cast<int16_t>(n)) != list.end()) return;
    list.push_back(static_cast<int16_t>(n));
    if (!v->Name.empty() && v->Name[0] == '@') ModuleVariable = true;
  };
  for (int n : EquationVariableNumbers(p, e)) add(n);
  if (withIntegrals)
    for (const TIntegralObj* o = e->Integrals(); o; o = o->Next) add(o->Variable);
  p->Model.DisplayCount = static_cast<int16_t>(list.size() - 1);
  p->Model.DisplayList = list;
}

// Clearing Problem makes a second call do nothing. The problem record must still exist when the
// list is put back.
void TDisplayListSwap::Restore() {
  if (!Problem) return;
  Problem->Model.DisplayList = SavedList;
  Problem->Model.DisplayCount = static_cast<int16_t>(SavedCount);
  Problem = nullptr;
}

}  // namespace kov
