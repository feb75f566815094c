#include "app/VariableHint.h"

#include <cstring>

#include "compiler/VarTable.h"
#include "core/Numbers.h"
#include "core/Records.h"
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

std::string VariableHintText(const std::string& candidate) {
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
  if (!r || r->FirstUse == 0) return std::string();
  if (!Workspace.SolutionAvailable || r->IsString) return r->Units;
  std::string text = candidate + "=" + FormatNumber(r->Value, r->Format);
  if (!r->Units.empty()) text += " " + r->Units;
  return text;
}

}  // namespace kov
