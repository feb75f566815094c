// MINIMIZE, MAXIMIZE and UNCERTAINTY: they fill the settings records of the
// analyses as their dialogs do, then run the same operations the dialogs run.
// Errors of the analyses arrive in ErrorCode and end the macro.
#include <string>

#include "analysis/MinMax.h"
#include "analysis/Uncertainty.h"
#include "compiler/CompileState.h"
#include "compiler/DataExchange.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/OptimisationSettings.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "macro/MacroBatch.h"
#include "macro/MacroCommands.h"
#include "macro/MacroRunner.h"
#include "solver/SolveState.h"

namespace kov {

namespace {

bool NoSuchVariable(const std::string& name) {
  Run.ErrorCode = msgVariableDoesNotExist;
  SetMessageParam(1, name.substr(0, 120));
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
  // The Min/Max command solves as a plain solve does, not in the uncertainty
  // mode an UNCERTAINTY before it may have left.
  Run.UncertaintyMode = Run.UncertaintyTableMode = false;
  RunMinMaxCommand();
  // Its solution is a Min/Max one until the next calculation, as after the
  // menu's Min/Max: the Solution window heads it with the Min/Max line.
  if (Workspace.SolutionAvailable) Run.MinMaxRunning = true;
  // The point found is the run's answer, as a SOLVE's solution is, also
  // when a later line compiles the equations again; a run that ended at its
  // call limit stops the macro with the best point it found as its answer.
  if ((Run.ErrorCode <= 0 || MinMaxEndedAtCallLimit()) && Workspace.SolutionAvailable) KeepSolvedValues();
  return true;
}

bool MacroUncertainty(const std::string& statement, bool log) {
  // The names are looked up as written: the equations tell an accented
  // lower-case letter from its capital, so a capitalised copy of such a name
  // would name no variable. The messages keep the capitalised form.
  std::string rest = TrimLeftText(statement);
  NextWord(rest);
  Run.MinMaxRunning = false;
  Solving.LoopNumber = 0;
  Run.AnimationRunning = false;
  Workspace.UseDiagramInput = true;
  // Begin solves the problem: what it fixes are the measured candidates,
  // what it calculates the others. A problem that is not square is refused
  // with its message rather than passed over, so that the run does not go on
  // as if uncertainties had been propagated.
  const bool wasQuiet = Run.QuietCalculation;
  Run.QuietCalculation = true;
  // The marks of the one-unknown sweep last as long as the propagation, as
  // they do while its dialog is open.
  struct TMarksCleared {
    ~TMarksCleared() { ClearSingleEquationMarks(); }
  } marksCleared;
  TUncertaintyPropagation u;
  if (!u.Begin()) {
    Run.QuietCalculation = wasQuiet;
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgUncertaintyNotSquare;
    return true;
  }
  // Only the variables named here are chosen.
  ClearUncertaintyPos(false);
  auto refuse = [&](int32_t code, const std::string& name, const std::string& text) {
    Run.ErrorCode = code;
    SetMessageParam(1, name.substr(0, 120));
    if (!text.empty()) SetMessageParam(2, text.substr(0, 120));
    Run.QuietCalculation = wasQuiet;
    Run.UncertaintyMode = false;
    return true;
  };
  while (true) {
    const std::string written = NextWord(rest);
    if (written.empty()) break;
    const std::string name = UpperCase1252(written);
    const int32_t v = MainVariableIndex(written);
    if (v == 0) {
      Run.UncertaintyMode = false;
      Run.QuietCalculation = wasQuiet;
      return NoSuchVariable(name);
    }
    switch (u.RoleOf(v)) {
      case TUncertaintyRole::Calculated:
        u.SelectCalculated(v);
        break;
      case TUncertaintyRole::Measured: {
        // Its uncertainty follows: "A" absolute (also without a letter), "R"
        // a fraction of the value.
        const std::string given = UpperCase1252(NextWord(rest));
        std::string number = given;
        const bool relative = !number.empty() && number[0] == 'R';
        if (!number.empty() && (number[0] == 'A' || number[0] == 'R')) number.erase(0, 1);
        Extended x = 0;
        if (!ReadMacroNumber(number, x)) return refuse(msgUncertaintySetFailed, name, given);
        u.SelectMeasured(v, x, relative);
        break;
      }
      case TUncertaintyRole::None:
        return refuse(msgNotUncertaintyVariable, name, "");
    }
  }
  if (log) MacroLog(TrimText(statement));
  const bool done = u.Propagate();
  Run.QuietCalculation = wasQuiet;
  if (!done) {
    Run.UncertaintyMode = false;
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgUncertaintyNothingChosen;
    return true;
  }
  if (!Compilation.ExportList.empty()) ExecuteExports(0, Compilation.ExportList);
  return true;
}

}  // namespace kov
