#include "app/PrintSelection.h"

#include <algorithm>

namespace kov {

std::string PrintSelectCaption(int mode) {
  switch (mode) {
    case psmSolution: return "Select Solution Windows to print";
    case psmParametric: return "Select Parametric Tables to print";
    case psmLookup: return "Select Lookup Tables to print";
    case psmDiagram: return "Select Diagram Windows to print";
    case psmPlots: return "Select Plots to print";
    case psmIntegral: return "Select Integral Tables to print";
    default: return "";
  }
}

int PrintSelectHelpContext(int mode) { return mode == psmLookup ? 174 : 0; }

std::string PlotMemberCaption(const std::string& name, int number) {
  return name.empty() ? "Plot " + std::to_string(number) : name;
}

int SelectionResult(const std::vector<bool>& checks) {
  const auto on = std::count(checks.begin(), checks.end(), true);
  if (on == 0) return 0;
  return on == static_cast<long>(checks.size()) ? 1 : 2;
}

std::vector<bool> FlagsOf(const std::vector<TPrintMember>& members) {
  std::vector<bool> flags;
  for (const TPrintMember& m : members) flags.push_back(m.Flag);
  return flags;
}

int ApplyPrintSelection(int mode, std::vector<TPrintMember>& members, const std::vector<bool>& checks) {
  size_t n = std::min(members.size(), checks.size());
  if (mode == psmIntegral) n = std::min(n, MaxIntegralPrintFlags);
  for (size_t i = 0; i < n; ++i) members[i].Flag = checks[i];
  return SelectionResult(checks);
}

}  // namespace kov
