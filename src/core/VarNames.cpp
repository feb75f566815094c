#include "core/VarNames.h"

#include "core/Globals.h"
#include "core/Problems.h"
#include "core/WorkspaceState.h"

namespace kov {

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
  if (dot != std::string::npos) rest.replace(dot, 1, ": ");
  // Not cut to the 30 characters of a name: two copies whose display forms
  // agree in their first 30 characters must still be told apart.
  result += rest;
  return result;
}

std::string ModuleCopyName(int moduleNumber, int callNumber, const std::string& varName) {
  return "@" + std::to_string(moduleNumber) + "\\" + std::to_string(callNumber) + "." + varName;
}

std::string SubprogramVarDisplayName(const std::string& problemName, const std::string& varName) {
  return problemName + ": " + varName;
}

}  // namespace kov
