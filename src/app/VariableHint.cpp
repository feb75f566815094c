#include "app/VariableHint.h"

#include <cstring>

#include "compiler/VarTable.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RoutineRecords.h"
#include "core/TextUtil.h"
#include "core/VarNames.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"

namespace kov {

std::string HintCandidate(const std::string& selection) {
  static const char* strip = "+-*/^<>()= ";
  std::string s = selection.substr(0, 255);
  while (s.size() >= 2 && std::strchr(strip, s.front()) && s.front() != '\0') s.erase(0, 1);
  while (s.size() >= 2 && std::strchr(strip, s.back()) && s.back() != '\0') s.pop_back();
  return s;
}

namespace {

// The hint of one variable: its value and units with a solution, else its
// units.
std::string HintOf(const std::string& candidate, Extended value, const TDisplayFormat& format,
                   const std::string& units, bool isString) {
  if (!Workspace.SolutionAvailable || isString) return units;
  std::string text = candidate + "=" + FormatNumber(value, format);
  if (!units.empty()) text += " " + units;
  return text;
}

// A Module is solved inline: each call has its own copy of Var in the main
// program, shown as in the Solution window, one line a call ("sq\1: a=4").
// Empty when the main program holds no copy (a Module called only from
// another Module or solved as a Subprogram).
std::string ModuleCallsHint(const TProblemRec* module, const TVariableRec& var) {
  TProblemRec* main = Workspace.MainProblem;
  std::string text;
  const TCurrentProblemScope inMain(main);
  const int32_t savedError = Run.ErrorCode;
  for (int call = 1;; ++call) {
    const int n = FindVarIndex(ModuleCopyName(module->Model.ProblemNumber, call, var.Name));
    const TVariableRec* copy = n > 0 ? main->Var(n) : nullptr;
    if (!copy || copy->FirstUse == 0) break;
    if (!Workspace.SolutionAvailable || copy->IsString) {
      text = var.Units;  // the same units in every call
      break;
    }
    if (!text.empty()) text += "\n";
    text += HintOf(ModuleVarDisplayName(copy->Name), copy->Value, copy->Format, copy->Units, false);
  }
  Run.ErrorCode = savedError;
  return text;
}

}  // namespace

std::string VariableHintText(const std::string& candidate, int32_t position) {
  TProblemRec* main = Workspace.MainProblem;
  if (candidate.empty() || !main || main->Model.ComplexMode) return std::string();
  // The main program and the Modules and Subprograms compiled from this text
  // in turn: one whose text holds Position looks the name up among its own
  // variables. The main program's text starts after the last Module's END,
  // so a name selected inside a Module is that Module's variable (after
  // several calls, the values of the last one). Without a position only the
  // main program is asked.
  for (TProblemRec* p : Workspace.ProblemList) {
    if (!p) continue;
    if (p != main) {
      if (position < 0) break;
      if (!p->Model.Active || p->Model.Library || !p->Model.DefinedInText || !p->Model.DefinitionClosed)
        continue;
    }
    if (position >= 0 && (position < p->Model.TextStart || position > p->Model.TextEnd)) continue;
    const int32_t savedError = Run.ErrorCode;
    int n = 0;
    {
      const TCurrentProblemScope inProblem(p);
      n = FindVarIndex(candidate);
    }
    Run.ErrorCode = savedError;
    const TVariableRec* r = n > 0 ? p->Var(n) : nullptr;
    if (!r || r->FirstUse == 0) continue;
    if (p != main && !p->Model.IsSubprogram) {
      const std::string calls = ModuleCallsHint(p, *r);
      if (!calls.empty()) return calls;
    }
    return HintOf(candidate, r->Value, r->Format, r->Units, r->IsString);
  }
  // Not a variable there: a local of the Function or Procedure whose text
  // holds the selection.
  if (position < 0) return std::string();
  const std::string key = NameKey(candidate);
  for (int32_t k = 1; k <= Workspace.RoutineCount; ++k) {
    const TRoutineRec* routine = Workspace.RoutineTable[static_cast<size_t>(k)].get();
    if (!routine || routine->LibraryRoutine || !routine->FirstStatement) continue;
    if (position < routine->HeaderStart || position > routine->EndPos) continue;
    for (const TLocalVarRec& local : routine->Locals)
      if (local.Key == key) return HintOf(candidate, local.Value, local.Format, local.Units, local.IsString);
    return std::string();
  }
  return std::string();
}

}  // namespace kov
