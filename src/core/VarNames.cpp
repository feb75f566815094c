#include "core/VarNames.h"

#include "core/Globals.h"
#include "core/Problems.h"
#include "core/WorkspaceState.h"

namespace kov {

std::string WholeModuleVarName(int moduleIndex, const std::string& part, size_t copyNameLength) {
  // A copy's name holds 30 characters, so a long Module variable's name is
  // cut in it (the stored documents keep names of that length). The
  // Module's own variable whose name begins so is shown whole; the call
  // refuses two that the cut name could not tell apart.
  if (copyNameLength < static_cast<size_t>(MaxNameLength) || part.empty()) return part;
  const TProblemRec* module = moduleIndex >= 0 && moduleIndex < static_cast<int>(Workspace.ProblemList.size())
                                  ? Workspace.ProblemList[moduleIndex]
                                  : nullptr;
  if (!module) return part;
  const std::string* whole = nullptr;
  int found = 0;
  for (int v = 1; v <= module->Model.VariableCount; ++v) {
    const TVariableRec* r = module->Var(v);
    if (r && r->Name.size() > part.size() && r->Name.compare(0, part.size(), part) == 0) {
      whole = &r->Name;
      ++found;
    }
  }
  return found == 1 ? *whole : part;
}

std::string ModuleVarDisplayName(const std::string& name) {
  if (name.size() < 3 || name[0] != '@') return name;
  size_t i = 1;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  if (i == 1 || i >= name.size() || name[i] != '\\') return name;
  const int n = std::stoi(name.substr(1, i - 1));
  std::string result;
  if (n >= 0 && n < static_cast<int>(Workspace.ProblemList.size()) && Workspace.ProblemList[n])
    result = Workspace.ProblemList[n]->Model.Name;
  else
    result = name.substr(1, i - 1);
  std::string rest = name.substr(i);  // from the "\" on
  const size_t dot = rest.find('.');
  if (dot != std::string::npos) {
    rest = rest.substr(0, dot + 1) + WholeModuleVarName(n, rest.substr(dot + 1), name.size());
    rest.replace(dot, 1, ": ");
  }
  // Not cut to the 30 characters of a name: two copies whose display forms
  // agree in their first 30 characters must still be told apart.
  result += rest;
  return result;
}

std::string VariableMessageName(const std::string& name, const std::string& after) {
  if (name.size() < 3 || name[0] != '@') return name + after;
  const size_t slash = name.find('\\');
  const size_t dot = name.find('.', slash == std::string::npos ? 0 : slash);
  if (slash == std::string::npos || dot == std::string::npos) return name + after;
  const std::string shown = ModuleVarDisplayName(name);  // "PUMP\1: b"
  const size_t back = shown.rfind('\\');
  const std::string module = back == std::string::npos ? shown : shown.substr(0, back);
  const size_t colon = shown.find(": ", back == std::string::npos ? 0 : back);
  const std::string variable = colon == std::string::npos ? name.substr(dot + 1) : shown.substr(colon + 2);
  return variable + after + " in module " + module;
}

std::string ModuleCopyName(int moduleNumber, int callNumber, const std::string& varName) {
  return "@" + std::to_string(moduleNumber) + "\\" + std::to_string(callNumber) + "." + varName;
}

std::string ModuleVariableOfCopy(const std::string& name) {
  if (name.size() < 3 || name[0] != '@') return name;
  const size_t slash = name.find('\\');
  const size_t dot = slash == std::string::npos ? std::string::npos : name.find('.', slash);
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::string SubprogramVarDisplayName(const std::string& problemName, const std::string& varName) {
  return problemName + ": " + varName;
}

}  // namespace kov
