// Choosing which members of a window kind print (Solution tabs, parametric,
// lookup and integral tables, diagram windows, plots): the rules of the
// selection list that the print dialog and the LaTeX report dialog share.
#pragma once

#include <string>
#include <vector>

namespace kov {

// Window kinds of the selection list.
enum TPrintSelectMode : int {
  psmSolution = 2,
  psmParametric = 4,
  psmLookup = 6,
  psmDiagram = 7,
  psmPlots = 9,
  psmIntegral = 10,
};

// One member as the list shows it, and its print flag.
struct TPrintMember {
  std::string Caption;
  bool Flag = false;
};

// Integral tables beyond this many are listed but their flags not written.
inline constexpr size_t MaxIntegralPrintFlags = 100;

// The list's caption for a mode ("Select Plots to print" ...); "" for another.
std::string PrintSelectCaption(int mode);
int PrintSelectHelpContext(int mode);
// A plot's line: its name, or "Plot " and its 1-based number.
std::string PlotMemberCaption(const std::string& name, int number);
// 0 when no member is chosen (or there is none), 1 when all are, 2 otherwise.
int SelectionResult(const std::vector<bool>& checks);
// OK: the checks become the members' flags (in the integral mode only the
// first MaxIntegralPrintFlags). Returns the result of the flags written.
int ApplyPrintSelection(int mode, std::vector<TPrintMember>& members, const std::vector<bool>& checks);
// The members' flags as a list of checks.
std::vector<bool> FlagsOf(const std::vector<TPrintMember>& members);

}  // namespace kov
