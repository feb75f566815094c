// UNITS, STOPCRIT, CHECK, SOLVE, SOLVETABLE, UPDATEGUESS and RESETGUESS:
// they set what the dialogs set and run what the menu commands run.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/MacroHooks.h"
#include "app/SolveCommand.h"
#include "app/SolveTable.h"
#include "core/CompileStats.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "macro/MacroCommands.h"
#include "macro/MacroBatch.h"
#include "macro/MacroRunner.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// The outcome of a Solve or Check as the macro's error: the failure's own
// message and number, so that the run ends with it.
void TakeSolveOutcome(const TSolveResult& outcome) {
  if (outcome.Status == TSolveStatus::Failed || outcome.Status == TSolveStatus::Cancelled) {
    const int32_t number = outcome.MessageNumber > 0 ? outcome.MessageNumber : msgCancelledByUser;
    Run.ErrorCode = msgTextInErrorText;
    Run.ErrorText = outcome.MessageText.empty() ? MessageText(number) : outcome.MessageText;
    Macro.TextErrorNumber = number;
  } else if (outcome.AfterSolveError > 0) {
    Run.ErrorCode = msgTextInErrorText;
    Run.ErrorText = outcome.AfterSolveMessage;
    Macro.TextErrorNumber = outcome.AfterSolveError;
  } else if (Run.ErrorCode > 0) {
    // A Check's counts in batch work, or a solution that stands.
    Run.ErrorCode = 0;
  }
}

constexpr const char* UnitsKeywords[16] = {"C",     "F",   "K",   "R",  "KPA", "PSIA",
                                           "BAR",   "ATM", "MASS", "MOLAR", "RAD", "DEG",
                                           "PA",    "MPA", "J",   "KJ"};

// A run bound of SOLVETABLE: an integer, or the rounded value of a
// variable; a text that gives none leaves the bound as it was.
void ReadRunBound(const std::string& word, int32_t& bound) {
  const std::string w = TrimText(word);
  if (w.empty()) return;
  const int32_t saved = Run.ErrorCode;
  int32_t n = 0;
  if (ReadMacroCount(w, false, n)) bound = n;
  Run.ErrorCode = saved;
}

}  // namespace

int32_t FindUnitsKeyword(const std::string& word) {
  for (int32_t i = 0; i < 16; ++i)
    if (word == UnitsKeywords[i]) return i + 1;
  return 0;
}

bool MacroUnits(const std::string& statement, bool log) {
  std::string rest = TrimLeftText(statement).substr(5);
  if (log) MacroLog("Setting the Unit Sytem to " + TrimText(rest));
  rest = UpperCase1252(rest);
  TUnitSystem& u = Settings.UnitSystem;
  while (true) {
    const std::string word = NextWord(rest);
    if (word.empty()) break;
    switch (FindUnitsKeyword(word)) {
      case 1: u.System = 0, u.TempScale = 0; break;
      case 2: u.System = 1, u.TempScale = 0; break;
      case 3: u.System = 0, u.TempScale = 1; break;
      case 4: u.System = 1, u.TempScale = 1; break;
      case 5: u.System = 0, u.PressureUnit = 0; break;
      case 6: u.System = 1, u.PressureUnit = 0; break;
      case 7: u.System = 0, u.PressureUnit = 1; break;
      case 8: u.System = 1, u.PressureUnit = 1; break;
      case 9: u.Basis = 0; break;
      case 10: u.Basis = 1; break;
      case 11: u.AngleUnit = 1; break;
      case 12: u.AngleUnit = 0; break;
      case 13: u.System = 0, u.PressureUnit = 2; break;
      case 14: u.System = 0, u.PressureUnit = 3; break;
      case 15: u.System = 0, u.EnergyUnit = 0; break;
      case 16: u.System = 0, u.EnergyUnit = 1; break;
      default: break;
    }
  }
  return true;
}

bool MacroStopCrit(const std::string& upper) {
  std::string rest = TrimLeftText(upper);
  if (NextWord(rest) != "STOPCRIT") return false;
  TStopCriteria& c = Settings.StopCriteria;
  while (!TrimText(rest).empty()) {
    const std::string word = NextWord(rest);
    bool ok = false;
    Extended x = 0;
    if (word == "IT") {
      const int n = ParseInteger(NextWord(rest), ok);
      if (ok && n > 0) c.MaxIterations = static_cast<int16_t>(std::min(n, 32767));
    } else if (word == "TIME") {
      const int n = ParseInteger(NextWord(rest), ok);
      if (ok && n > 0) c.TimeLimit = n;
    } else if (word == "RES") {
      // A text that is no positive number leaves the tolerance as it was.
      if (ReadMacroNumber(NextWord(rest), x) && x > 0) c.ResidualTolerance = x;
    } else if (word == "VAR") {
      if (ReadMacroNumber(NextWord(rest), x) && x > 0) c.ChangeTolerance = x;
    } else if (word.empty()) {
      break;
    }
  }
  return true;
}

bool MacroCheck(const std::string& statement) {
  if (FirstWordUpper(statement) != "CHECK") return false;
  Run.ErrorCode = 0;
  Run.MinMaxRunning = false;  // a plain pass, whatever a MINIMIZE before it ran
  Run.UncertaintyMode = Run.UncertaintyTableMode = false;
  TakeSolveOutcome(RunSolveCommand(true));
  return true;
}

bool MacroSolve(const std::string& statement, bool log) {
  (void)statement;
  if (log) MacroLogNaming("Solving ", Workspace.Document.FileName);
  Run.ErrorCode = 0;
  // A plain solve, whatever an UNCERTAINTY before it left: in the uncertainty
  // mode the compile would leave the solving to the propagation.
  Run.UncertaintyMode = Run.UncertaintyTableMode = false;
  // Nor the optimisation a MINIMIZE before it ran.
  Run.MinMaxRunning = false;
  TakeSolveOutcome(RunSolveCommand(false));
  KeepSolvedValues();
  // Played in the macro window, SOLVE ends as the Solve command does: with
  // the window the solution shows in ($SHOWWINDOW's, none for -1), as NEWPLOT
  // shows its plot. A REPEAT block keeps it hidden while it repeats.
  if (Run.MacroPlaying && !Run.BatchMode && !Macro.InRepeatBlock && Run.ErrorCode <= 0 &&
      Workspace.SolutionAvailable) {
    const int n = Run.ShowWindowAfterSolve;
    if (n == 0 || n == wsSolution + 1) ShowMacroWindow({wsSolution, "", false});
    else if (n >= 1 && n <= 12) ShowMacroWindow({n - 1, "", false});
  }
  return true;
}

bool MacroSolveTable(const std::string& upper, bool log) {
  std::string rest = TrimLeftText(upper);
  if (NextWord(rest).rfind("SOLVETABLE", 0) != 0) return false;
  Run.MinMaxRunning = false;
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (!form) {
    RefuseWithoutParametricTable("SOLVETABLE");
    return true;
  }
  // The bounds not given are those of the table the statement names, not of
  // the table shown before it, known once that table is selected.
  constexpr int32_t AllRuns = std::numeric_limits<int32_t>::min();
  int32_t first = 1, last = AllRuns;
  std::string tab = NextWord(rest);
  RemoveQuotes(tab);
  Run.ErrorCode = 0;
  tab = StringVariableValue(tab, true, false);
  const int32_t index = form->FindTab(tab);
  if (index < 0) return true;
  std::string word = NextWord(rest);
  if (word.rfind("RUN", 0) == 0 || word.rfind("ROW", 0) == 0) word = NextWord(rest);
  if (!word.empty()) {
    const size_t dots = word.find("..");
    if (dots != std::string::npos) {
      ReadRunBound(word.substr(0, dots), first);
      ReadRunBound(word.substr(dots + 2), last);
    } else {
      ReadRunBound(word, first);
      ReadRunBound(NextWord(rest), last);
    }
  }
  // The range of the tab's rows.
  if (index != form->TabIndex) {
    form->TabIndex = index;
    form->TabControl1Change();
  }
  const int32_t rows = Tables.TableRows[tkParametric];
  if (last == AllRuns) last = rows;
  first = std::clamp(first, 1, std::max(rows, 1));
  last = std::clamp(last, 1, std::max(rows, 1));
  if (last < first) first = last;
  if (log)
    MacroLog("Solving Table '" + tab + "'" + "  Runs " + std::to_string(first) + ".." +
             std::to_string(last));
  Tables.FirstRun = first;
  Tables.LastRun = last;
  // A column of inputs sets its variable run by run: a value the macro gave
  // the variable before must not hold it fixed through the runs.
  for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) {
    bool inputs = false;
    for (int32_t row = first; row <= last && row < static_cast<int32_t>(c->InputFlags.size()); ++row)
      inputs = inputs || c->InputFlags[static_cast<size_t>(row)] != 0;
    if (!inputs) continue;
    auto& set = Run.MacroSetVariables;
    set.erase(std::remove_if(set.begin(), set.end(),
                             [c](const auto& entry) { return entry.second == c->VarIndex; }),
              set.end());
  }
  Run.ErrorCode = 0;
  DoSolveTable();
  // Played in the macro window, the open windows show the runs at once: the
  // table window the solved table (its tab too), the Solution window the
  // last run's values, as after the Solve Table command; a run stopped by an
  // error still shows the runs solved before it.
  if (Run.MacroPlaying && !Run.BatchMode && MacroHooks().ShowDocumentState)
    MacroHooks().ShowDocumentState();
  return true;
}

bool MacroUpdateGuess(const std::string& upper, bool log) {
  if (log) MacroLog("Updating guess values");
  (void)upper;
  UpdateGuesses(-1);
  return true;
}

bool MacroResetGuess(const std::string& upper, bool log) {
  if (log) MacroLog("Reseting guess values");
  (void)upper;
  ResetGuesses(0);
  return true;
}

}  // namespace kov
