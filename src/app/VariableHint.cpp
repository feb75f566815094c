#include "app/VariableHint.h"

#include <cstring>

#include "compiler/VarTable.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RoutineRecords.h"
#include "core/TextUtil.h"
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

}  // namespace

std::string VariableHintText(const std::string& candidate, int32_t position) {
  TProblemRec* main = Workspace.MainProblem;
  if (candidate.empty() || !main || main->Model.ComplexMode) return std::string();
  const int32_t savedError = Run.ErrorCode;
  int n = 0;
  {
    const TCurrentProblemScope inMain(main);
    n = FindVarIndex(candidate);
  }
  Run.ErrorCode = savedError;
  const TVariableRec* r = n > 0 ? main->Var(n) : nullptr;
  if (r && r->FirstUse != 0) return HintOf(candidate, r->Value, r->Format, r->Units, r->IsString);
  // Not a variable of the main program: a local of the Function or
  // Procedure whose text holds the selection.
  if (position < 0) return std::string();
  const std::string key = UpperAscii(candidate);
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
