// MINIMIZE, MAXIMIZE and UNCERTAINTY: they read their variables as the
// dialogs of the analyses would be filled, then run the analysis. The
// analyses' engines are not part of this program yet: after reading the
// statement, both commands stop the macro with a message that says so.
#include <string>
#include <vector>

#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "macro/MacroCommands.h"
#include "macro/MacroRunner.h"

namespace kov {

namespace {

bool NoSuchVariable(const std::string& name) {
  Run.ErrorCode = msgVariableDoesNotExist;
  SetMessageParam(1, name.substr(0, 120));
  return true;
}

bool NotAvailable(const std::string& command) {
  Run.ErrorCode = msgMacroCommandNotAvailable;
  SetMessageParam(1, command);
  return true;
}

}  // namespace

bool MacroMinMax(const std::string& statement, bool log) {
  (void)log;
  std::string rest = TrimLeftText(statement);
  const std::string command = UpperCase1252(NextWord(rest));
  const bool maximise = command == "MAXIMIZE";
  const std::string objectiveName = NextWord(rest);
  const int32_t objective = MainVariableIndex(objectiveName);
  if (objective == 0) return NoSuchVariable(objectiveName);
  std::vector<int32_t> vars;
  while (true) {
    const std::string name = NextWord(rest);
    if (name.empty()) break;
    const int32_t v = MainVariableIndex(name);
    if (v == 0) return NoSuchVariable(name);
    vars.push_back(v);
  }
  if (vars.size() > 20) {
    Run.ErrorCode = msgMacroTooManyVariables;
    SetMessageParam(1, command);
    return true;
  }
  (void)maximise;
  return NotAvailable(command);
}

bool MacroUncertainty(const std::string& statement, bool log) {
  (void)log;
  std::string rest = UpperCase1252(TrimLeftText(statement));
  NextWord(rest);
  while (Run.ErrorCode == 0) {
    const std::string name = NextWord(rest);
    if (name.empty()) break;
    if (MainVariableIndex(name) == 0) return NoSuchVariable(name);
    // A measured variable is followed by its uncertainty: "A" absolute,
    // "R" relative, or a bare number (absolute).
    std::string peek = rest;
    const std::string next = NextWord(peek);
    if (next.empty()) break;
    const bool prefixed = (next[0] == 'A' || next[0] == 'R') && next.size() > 1 &&
                          (StartsNumeric(next.substr(1)) || next[1] == '-' || next[1] == '+');
    if (!prefixed && !StartsNumeric(next) && next[0] != '-') continue;
    rest = peek;
    Extended x = 0;
    const std::string number = prefixed ? next.substr(1) : next;
    if (!TryParseNumber(number, x)) {
      Run.ErrorCode = msgUncertaintySetFailed;
      SetMessageParam(1, name.substr(0, 120));
      SetMessageParam(2, next.substr(0, 120));
      return true;
    }
  }
  if (Run.ErrorCode > 0) return true;
  return NotAvailable("UNCERTAINTY");
}

}  // namespace kov
