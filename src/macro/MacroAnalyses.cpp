// MINIMIZE, MAXIMIZE and UNCERTAINTY: they fill the settings records of the
// analyses as their dialogs do, then run the analysis. The analyses' engines
// are not part of this program yet: once the statement is read and the
// settings are filled, both commands stop the macro with a message that
// says so.
#include <string>

#include "app/SolveCommand.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/OptimisationSettings.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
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
  std::string rest = TrimLeftText(statement);
  const std::string command = UpperCase1252(NextWord(rest));
  TMinMaxSettings& s = Workspace.MinMaxSettings;
  const std::string objectiveName = NextWord(rest);
  const int32_t objective = MainVariableIndex(objectiveName);
  if (objective == 0) return NoSuchVariable(objectiveName);
  int32_t count = 0;
  std::array<int16_t, 21> vars{};
  while (true) {
    const std::string name = NextWord(rest);
    if (name.empty()) break;
    const int32_t v = MainVariableIndex(name);
    if (v == 0) return NoSuchVariable(name);
    // More than the record holds is refused, not cut short.
    if (++count > MaxMinMaxVariables) {
      Run.ErrorCode = msgMacroTooManyVariables;
      SetMessageParam(1, command);
      return true;
    }
    vars[static_cast<size_t>(count)] = static_cast<int16_t>(v);
  }
  // The method, call limit and tolerance stay as they were last set.
  s.Maximise = command == "MAXIMIZE" ? 1 : 0;
  s.Objective = static_cast<int16_t>(objective);
  s.VarCount = static_cast<int16_t>(count);
  s.Vars = vars;
  if (log) MacroLog(TrimText(statement));
  return NotAvailable(command);
}

bool MacroUncertainty(const std::string& statement, bool log) {
  std::string rest = UpperCase1252(TrimLeftText(statement));
  NextWord(rest);
  Run.MinMaxRunning = false;
  Run.TableRunNumber = 0;
  TProblemRec* m = Workspace.MainProblem;
  if (!m) return NotAvailable("UNCERTAINTY");
  for (int v = 1; v <= m->Model.VariableCount; ++v)
    if (TVariableRec* r = m->Var(v)) r->UncertaintyMark = 0;
  // The problem is solved first: what it fixes are the measured variables,
  // what it calculates the others.
  Run.ErrorCode = 0;
  const TSolveResult outcome = RunSolveCommand(false);
  if (outcome.Status == TSolveStatus::Failed || outcome.Status == TSolveStatus::Cancelled) {
    Run.ErrorCode = msgTextInErrorText;
    Run.ErrorText = outcome.MessageText;
    Macro.TextErrorNumber = outcome.MessageNumber;
    return true;
  }
  Run.ErrorCode = 0;
  TUncertaintySettings& s = Workspace.UncertaintySettings;
  s.CalcCount = 0;
  s.MeasCount = 0;
  while (Run.ErrorCode == 0) {
    const std::string name = NextWord(rest);
    if (name.empty()) break;
    const int32_t v = MainVariableIndex(name);
    TVariableRec* r = v > 0 ? m->Var(v) : nullptr;
    if (!r) return NoSuchVariable(name);
    if (r->IsString) {
      Run.ErrorCode = msgNotUncertaintyVariable;
      SetMessageParam(1, name.substr(0, 120));
      return true;
    }
    // A measured variable (one the equations fix) is followed by its
    // uncertainty: "A" absolute (also without a letter), "R" relative. A
    // variable that is not followed by one is a calculated variable.
    std::string peek = rest;
    const std::string given = NextWord(peek);
    std::string number = given;
    bool relative = false;
    if (!number.empty() && (number[0] == 'A' || number[0] == 'R') && number.size() > 1 &&
        MainVariableIndex(number) == 0) {
      relative = number[0] == 'R';
      number.erase(0, 1);
    }
    const bool uncertaintyWord =
        !number.empty() && (StartsNumeric(number) || number[0] == '-' || number[0] == '+') &&
        MainVariableIndex(given) == 0;
    if (r->FirstUse > 0 || !uncertaintyWord) {
      if (s.CalcCount >= MaxUncertainCalculated) {
        Run.ErrorCode = msgNotUncertaintyVariable;
        SetMessageParam(1, name.substr(0, 120));
        return true;
      }
      s.CalcVars[static_cast<size_t>(++s.CalcCount)] = static_cast<int16_t>(v);
      continue;
    }
    if (s.MeasCount >= MaxUncertainMeasured) {
      Run.ErrorCode = msgNotUncertaintyVariable;
      SetMessageParam(1, name.substr(0, 120));
      return true;
    }
    rest = peek;
    r->RelativeUncertainty = relative ? 1 : 0;
    Extended x = 0;
    if (!TryParseNumber(number, x)) {
      Run.ErrorCode = msgUncertaintySetFailed;
      SetMessageParam(1, name.substr(0, 120));
      SetMessageParam(2, given.substr(0, 120));
      return true;
    }
    r->Uncertainty = x;
    r->UncertaintyMark = 1;
    s.MeasVars[static_cast<size_t>(++s.MeasCount)] = v;
  }
  if (Run.ErrorCode > 0) return true;
  if (log) MacroLog(TrimText(statement));
  return NotAvailable("UNCERTAINTY");
}

}  // namespace kov
