#include "compiler/Common.h"

#include <algorithm>
#include <cctype>

#include "compiler/Arrays.h"
#include "compiler/Compile.h"
#include "compiler/ComplexForms.h"
#include "compiler/CompileState.h"
#include "compiler/Routines.h"
#include "compiler/Statements.h"
#include "compiler/VarTable.h"
#include "core/CompileStats.h"
#include "core/Globals.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "solver/Blocking.h"

namespace kov {

namespace {

// Calls Add for every item of a $COMMON list while no error is set.
template <class F>
void ForEachItem(const std::string& list, F add) {
  size_t start = 0;
  while (start < list.size() && Run.ErrorCode <= 0) {
    std::string rest = list.substr(start);
    const size_t end = FindCommonItemEnd(rest);
    std::string item = end == std::string::npos ? rest : rest.substr(0, end);
    start = end == std::string::npos ? list.size() : start + end + 1;
    if (item.size() > static_cast<size_t>(MaxNameLength)) item.resize(MaxNameLength);
    if (item.empty()) continue;
    add(item);
  }
}

}  // namespace

size_t FindCommonItemEnd(const std::string& list) {
  int depth = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '[') ++depth;
    else if (list[i] == ']') --depth;
    else if (list[i] == Settings.ListSeparator && depth <= 0) return i;
  }
  return std::string::npos;
}

bool ExpandIndexRanges(const std::string& item, std::vector<std::string>& names, int maxDims,
                       int tooManyError) {
  names.clear();
  const size_t open = item.find('[');
  if (open == std::string::npos || open == 0) {
    Run.ErrorCode = msgSyntaxErrorShort;
    return false;
  }
  const size_t close = item.find(']', open);
  if (close == std::string::npos) {
    Run.ErrorCode = msgSyntaxErrorShort;
    return false;
  }
  const std::string base = item.substr(0, open);
  const std::string inside = item.substr(open + 1, close - open - 1);
  std::vector<std::pair<int, int>> ranges;
  size_t from = 0;
  while (from <= inside.size()) {
    size_t to = inside.find(Settings.ListSeparator, from);
    if (to == std::string::npos) to = inside.size();
    const std::string part = inside.substr(from, to - from);
    if (part.empty()) {
      Run.ErrorCode = msgSyntaxErrorShort;
      return false;
    }
    const size_t dots = part.find("..");
    int low, high;
    if (dots != std::string::npos) {
      low = EvaluateSubscript(part, 0, static_cast<int>(dots));
      if (Run.ErrorCode > 0) return false;
      high = EvaluateSubscript(part, static_cast<int>(dots) + 2, static_cast<int>(part.size()));
      if (Run.ErrorCode > 0) return false;
    } else {
      low = high = EvaluateSubscript(part, 0, static_cast<int>(part.size()));
      if (Run.ErrorCode > 0) return false;
    }
    if (high < low) {
      Run.ErrorCode = msgBadSubscript;
      return false;
    }
    ranges.emplace_back(low, high);
    from = to + 1;
  }
  if (static_cast<int>(ranges.size()) > maxDims) {
    Run.ErrorCode = tooManyError;
    return false;
  }
  // No more names than the variable table holds: a range such as
  // v[1..100000000] is reported instead of filling the memory.
  int64_t count = 1;
  for (const auto& [low, high] : ranges) {
    count *= static_cast<int64_t>(high) - low + 1;
    if (static_cast<int64_t>(names.size()) + count > MaxVariablesLimit) {
      SetMessageParam(1, std::to_string(MaxVariablesLimit));
      Run.ErrorCode = msgTooManyVariables;
      return false;
    }
  }
  // Every combination, the first index varying slowest.
  std::vector<int> index(ranges.size());
  for (size_t k = 0; k < ranges.size(); ++k) index[k] = ranges[k].first;
  while (true) {
    std::string name = base + "[";
    for (size_t k = 0; k < index.size(); ++k) {
      if (k) name += Settings.ListSeparator;
      name += std::to_string(index[k]);
    }
    names.push_back(name + "]");
    int k = static_cast<int>(index.size()) - 1;
    while (k >= 0 && index[static_cast<size_t>(k)] == ranges[static_cast<size_t>(k)].second) {
      index[static_cast<size_t>(k)] = ranges[static_cast<size_t>(k)].first;
      --k;
    }
    if (k < 0) break;
    ++index[static_cast<size_t>(k)];
  }
  return true;
}

void ParseCommonDeclaration(const std::string& text, bool& handled) {
  handled = false;
  const std::string t = TrimBlanks(text);
  if (t.empty() || t[0] != '$') return;
  if (UpperAscii(t.substr(1, 6)) != "COMMON") return;
  handled = true;
  if (Workspace.LoadingLibrary) {
    Run.ErrorCode = msgCommonInLibrary;
    return;
  }
  std::string list;
  for (char c : t.substr(7))
    if (c != ' ' && c != '\t') list += c;
  if (Workspace.CurrentRoutine > 0) {
    ParseRoutineCommon(list);
    return;
  }
  if (Compilation.ModuleBeingDefined) ParseModuleCommon(list);
}

void ParseModuleCommon(const std::string& list) {
  TProblemRec* p = Compilation.ModuleBeingDefined;
  if (!p) return;
  if (p->Model.HasEquations) {
    SetMessageParam(1, std::string(p->Model.IsSubprogram ? "Subprogram " : "Module ") + p->Model.Name);
    Run.ErrorCode = msgCommonNotFirst;
    return;
  }
  ForEachItem(list, [](const std::string& item) {
    if (item.find("..") != std::string::npos) AddModuleCommonArray(item);
    else AddModuleCommonVariable(item);
  });
}

void AddModuleCommonVariable(const std::string& name) {
  TProblemRec* unit = Compilation.ModuleBeingDefined;
  if (!unit || !Workspace.MainProblem) return;
  CheckVariableName(name);
  if (Run.ErrorCode > 0) return;
  // The main program's variable, created when the main program has not
  // used it yet.
  const TCurrentProblemScope keep(Workspace.MainProblem);
  int m = FindVarIndex(name);
  if (m == 0 && Run.ErrorCode <= 0) {
    AddVariable(name);
    m = Run.ErrorCode > 0 ? 0 : Workspace.MainProblem->Model.VariableCount;
  }
  keep.Switch(unit);
  if (Run.ErrorCode > 0 || m == 0) return;
  int u = FindVarIndex(name);
  if (Run.ErrorCode > 0) return;
  if (u == 0) {
    AddVariable(name);
    if (Run.ErrorCode > 0) return;
    u = unit->Model.VariableCount;
  }
  bool listed = false;
  for (int32_t v : unit->Model.CommonVars) listed = listed || v == u;
  if (!listed) unit->Model.CommonVars.push_back(u);
  TVariableRec* r = unit->Var(u);
  r->CommonLink = static_cast<int16_t>(m);
  if (r->FirstUse > 0) RemoveFromFirstUseList(u);
  r->FirstUse = -1;
  Compilation.RecompileNeeded = true;
}

namespace {
// Each element of an array range such as X[1..3] through AddOne.
void AddCommonArray(const std::string& item, void (*addOne)(const std::string&)) {
  if (item.find('[') == std::string::npos) {
    Run.ErrorCode = msgSyntaxErrorShort;
    return;
  }
  std::vector<std::string> names;
  if (!ExpandIndexRanges(item, names, 3, msgCommonTooManyDimensions)) return;
  for (const std::string& n : names) {
    if (Run.ErrorCode > 0) break;
    addOne(n);
  }
}
}  // namespace

void AddModuleCommonArray(const std::string& item) { AddCommonArray(item, AddModuleCommonVariable); }

namespace {

// The main program's variable Name, created when the main program has not
// used it yet; 0 with ErrorCode set on failure.
int MainVariable(const std::string& name) {
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  int m = FindVarIndex(name);
  if (m == 0 && Run.ErrorCode <= 0) {
    AddVariable(name);
    m = Run.ErrorCode > 0 ? 0 : Workspace.MainProblem->Model.VariableCount;
  }
  return Run.ErrorCode > 0 ? 0 : m;
}

}  // namespace

void ParseRoutineCommon(const std::string& list) {
  ForEachItem(list, [](const std::string& item) {
    if (item.find("..") != std::string::npos) AddRoutineCommonArray(item);
    else AddRoutineCommonVariable(item);
  });
}

void AddRoutineCommonVariable(const std::string& name) {
  TRoutineRec* r = Routine(Workspace.CurrentRoutine);
  if (!r || !Workspace.MainProblem) return;
  CheckVariableName(name);
  if (Run.ErrorCode > 0) return;
  // A complex main program holds a complex Z as Z_r and Z_i: the routine,
  // which computes with real numbers, reads the real part (its call
  // refuses an imaginary part that is not 0).
  std::string real, imaginary;
  const bool parts = Workspace.MainProblem->Model.ComplexMode && ComplexPartNames(name, real, imaginary);
  const int m = MainVariable(parts ? real : name);
  if (m == 0) return;
  if (parts) {
    const int mi = MainVariable(imaginary);
    if (mi == 0) return;
    Workspace.MainProblem->Var(m)->Partner = static_cast<int16_t>(mi);
    Workspace.MainProblem->Var(mi)->Partner = static_cast<int16_t>(m);
    Workspace.MainProblem->Var(mi)->ImaginaryPart = 1;
  }
  const int32_t n = FindOrAddLocalVariable(name, 0);
  if (Run.ErrorCode > 0 || n < 0 || n >= static_cast<int32_t>(r->Locals.size())) return;
  TLocalVarRec& l = r->Locals[static_cast<size_t>(n)];
  if (n == 0) {
    // The routine's own name cannot stand for a main-program variable.
    SetMessageParam(1, name);
    Run.ErrorCode = msgSyntaxErrorShort;
    return;
  }
  if (l.CommonVar == m) return;  // declared before
  const TVariableRec* mv = Workspace.MainProblem->Var(m);
  l.CommonVar = m;
  l.Units = mv->Units.substr(0, MaxNameLength);
  l.Format = mv->Format;
  l.DisplayWord = mv->DisplayStyle;
  r->HasCommonLinks = 1;
  Compilation.RecompileNeeded = true;
}

namespace {

// The links of Routine and of every routine its body calls, each routine
// looked at once (Seen holds the routines already looked at).
void CollectCommonLinks(int32_t routine, std::vector<int32_t>& seen, std::vector<int32_t>& mainVariables) {
  const TRoutineRec* r = Routine(routine);
  if (!r || std::find(seen.begin(), seen.end(), routine) != seen.end()) return;
  seen.push_back(routine);
  for (const TLocalVarRec& l : r->Locals)
    if (l.CommonVar > 0 && std::find(mainVariables.begin(), mainVariables.end(), l.CommonVar) == mainVariables.end())
      mainVariables.push_back(l.CommonVar);
  for (const auto& e : r->Statements)
    for (const TCallRecord* c = e ? e->FunctionCalls() : nullptr; c; c = c->Next)
      if (c->Kind > 0) CollectCommonLinks(c->Kind, seen, mainVariables);
}

}  // namespace

// The main-program variables a routine reads through $COMMON, itself or in a
// routine it calls: an equation that calls the routine depends on them
// (block decomposition and the one-unknown sweep).
bool RoutineCommonLinks(int32_t routine, std::vector<int32_t>& mainVariables) {
  mainVariables.clear();
  std::vector<int32_t> seen;
  CollectCommonLinks(routine, seen, mainVariables);
  return !mainVariables.empty();
}

void AddRoutineCommonArray(const std::string& item) { AddCommonArray(item, AddRoutineCommonVariable); }

}  // namespace kov
