#include "app/SolveTable.h"
#include "diagram/DiagramInputs.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "analysis/MinMax.h"
#include "analysis/Uncertainty.h"
#include "app/CommandState.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/DataExchange.h"
#include "compiler/IntegralTable.h"
#include "compiler/VarTable.h"
#include "core/CheckedMath.h"
#include "core/CompileStats.h"
#include "core/Globals.h"
#include "core/IntegrationRecords.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "solver/Blocking.h"
#include "solver/EquationError.h"
#include "solver/Integration.h"
#include "solver/SingleEquation.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"
#include "solver/SpecialFns.h"
#include "solver/Traceback.h"
#include "tables/ArraysTable.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "core/Rounding.h"

namespace kov {

TSolveTableHooks& SolveTableHooks() {
  static TSolveTableHooks hooks;
  return hooks;
}
static TStateRegistration solveTableHooksEntry{StateHooks("SolveTableHooks", "app/SolveTable.h", slApp, SolveTableHooks())};

namespace {

// The state a run starts from: what the compile and the one-unknown sweep
// before the runs left in the main problem. Every run puts it back first.
struct TSavedCompiledState {
  std::vector<int16_t> UnknownList;
  int16_t UnknownCount = 0;
  int16_t EquationsToSolve = 0;
  std::vector<int16_t> Status;  // FirstUse of every variable, [1..VariableCount]
  std::vector<Extended> Values;
  std::vector<uint8_t> Solved;  // each equation's mark, in chain order
  std::vector<int32_t> Blocks;  // and its block number
};

TTableForm* ParametricForm() { return Tables.TableForms[tkParametric].get(); }

void SetRunNumber(int32_t run) {
  Run.TableRunNumber = run;
  Tables.TableRunNumber = run;
}

// A value that a guess can take: a number, not a blank or unset mark.
bool IsUsableNumber(Extended v) {
  return std::isfinite(v) && std::fabs(v) <= CellValueLimit && v != UnsetMark;
}

// The values of row Run's input cells go into their variables before a
// compile for that run, so that loop limits and subscripts that a column
// gives are those of the run (the statuses are set by ApplyRunInputs).
void PreloadRunInputs(int32_t run) {
  TProblemRec* m = Workspace.MainProblem;
  TTableForm* form = ParametricForm();
  if (!m || !form) return;
  for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) {
    if (run < 1 || run >= static_cast<int32_t>(c->Values.size())) continue;
    const Extended cell = c->Values[static_cast<size_t>(run)];
    if (!c->InputFlags[static_cast<size_t>(run)] || !IsUsableNumber(cell)) continue;
    if (TVariableRec* r = m->Var(c->VarIndex)) r->Value = cell;
  }
}

// False with ErrorCode 75 when the copies cannot be made.
bool SaveCompiledState(TSavedCompiledState& s) try {
  TProblemRec* m = Workspace.MainProblem;
  s.UnknownList = m->Work.UnknownList;
  s.UnknownCount = m->Work.UnknownCount;
  s.EquationsToSolve = m->Model.EquationsToSolve;
  const int n = m->Model.VariableCount;
  s.Status.assign(static_cast<size_t>(n) + 1, 0);
  s.Values.assign(static_cast<size_t>(n) + 1, BlankValue);
  for (int v = 1; v <= n; ++v)
    if (const TVariableRec* r = m->Var(v)) {
      s.Status[static_cast<size_t>(v)] = r->FirstUse;
      s.Values[static_cast<size_t>(v)] = r->Value;
    }
  s.Solved.clear();
  s.Blocks.clear();
  for (const TEquationRec* e = m->Model.EquationList; e; e = e->Next) {
    s.Solved.push_back(e->Solved);
    s.Blocks.push_back(e->BlockNumber);
  }
  return true;
} catch (const std::bad_alloc&) {
  Run.ErrorCode = msgOutOfMemory;
  return false;
}

void RestoreCompiledState(const TSavedCompiledState& s) {
  if (Run.ErrorCode > 0) return;
  TProblemRec* m = Workspace.MainProblem;
  Solving.UserErrorRaised = 0;
  m->Work.UnknownList = s.UnknownList;
  m->Work.UnknownCount = s.UnknownCount;
  m->Model.EquationsToSolve = s.EquationsToSolve;
  const int n = std::min<int>(m->Model.VariableCount, static_cast<int>(s.Status.size()) - 1);
  for (int v = 1; v <= n; ++v)
    if (TVariableRec* r = m->Var(v)) {
      r->FirstUse = s.Status[static_cast<size_t>(v)];
      if (r->FirstUse == -1) r->Value = s.Values[static_cast<size_t>(v)];
    }
  size_t k = 0;
  for (TEquationRec* e = m->Model.EquationList; e && k < s.Solved.size(); e = e->Next, ++k) {
    e->Solved = s.Solved[k];
    e->BlockNumber = s.Blocks[k];
  }
  // Integrals over an integration variable start again in every run.
  ResetRunIntegrals();
}

// Appends Run and one blank to a run list.
void NoteRun(std::vector<int32_t>& list, int32_t run) { list.push_back(run); }

// The list as the summary messages show it: each run followed by a blank,
// cut to 120 characters.
std::string RunListText(const std::vector<int32_t>& list) {
  std::string text;
  for (int32_t run : list) {
    text += std::to_string(run) + " ";
    if (text.size() >= 255) break;
  }
  if (text.size() > 120) text.resize(120);
  return text;
}

// The summary of the runs that failed, warned or were constrained: at most
// one message. A cancelled table shows nothing; an error that stopped the
// loop is shown by DoSolveTable instead.
void ShowRunSummary() {
  const TSolveTableState& s = Commands.SolveTable;
  TProblemRec* m = Workspace.MainProblem;
  if (Run.ErrorCode == msgCancelledByUser) return;
  // The error that stopped the loop (a run's $EXPORT that failed) is still
  // to be shown after the summary.
  const TKeepPendingError stillToShow;
  const bool errors = !s.ErrorRuns.empty();
  const bool warnings = !errors && Run.ErrorCode <= 0 && !s.WarningRuns.empty() &&
                        Settings.Preferences.DisplayWarningsPref;
  if (errors || warnings) {
    Run.ErrorCode = msgRunsOccurred;
    SetMessageParam(2, errors ? "One or more errors" : "One or more warnings");
    SetMessageParam(1, RunListText(errors ? s.ErrorRuns : s.WarningRuns));
    SetRunNumber(0);
    ShowEquationError(Run.ErrorCode, 0, 0, -4);
    Run.ErrorCode = 0;
    return;
  }
  if (!s.ConstrainedRuns.empty() && Run.ErrorCode <= 0) {
    Run.ErrorCode = msgConstrainedRuns;
    SetMessageParam(1, RunListText(s.ConstrainedRuns));
    SetRunNumber(0);
    const TEquationRec* e = m ? m->Model.ProblemEquation : nullptr;
    ShowStatementError(Run.ErrorCode, e, -4);
    Run.ErrorCode = 0;
  }
}

// Sorts out a run that did not stop the loop: warning runs stay blank,
// solved runs get their results (and are noted when limits held equations
// off their solution), error runs are noted and blanked.
void ClassifyRun(int32_t run) {
  TSolveTableState& s = Commands.SolveTable;
  TTableForm* form = ParametricForm();
  if (Run.ErrorCode < 0) {
    NoteRun(s.WarningRuns, run);
  } else if (Run.ErrorCode == 0) {
    CheckConstrainedEquations(true);
    if (Run.ErrorCode > 0) {
      NoteRun(s.ConstrainedRuns, run);
      Run.ErrorCode = 0;
    }
    WriteRunResults(run);
    StoreRunIntegrals();
  } else {
    NoteRun(s.ErrorRuns, run);
    if (form) form->ClearTableRun(run);
    // The values reached when the equations called ERROR stay visible.
    if (Solving.UserErrorRaised) WriteRunResults(run);
    StoreRunIntegrals();
    if (!Run.AnimationRunning) Run.ErrorCode = 0;
  }
}

// The closing steps that run however the loop ended.
void CloseRunLoop() {
  if (Run.ErrorCode <= 0) {
    BuildArraysTable(false);
    Services().BuildArraysTable(false);
  }
  Solving.LoopNumber = 0;
  Run.Calculating = false;
  Services().SetBusyCursor(false);
}

}  // namespace

// ---- Guesses --------------------------------------------------------------------------

void SaveAllGuesses() {
  Commands.SolveTable.SavedGuesses.clear();
  for (const TProblemRec* p : Workspace.ProblemList) {
    if (!p) continue;
    try {
      std::vector<Extended> guesses(static_cast<size_t>(p->Model.VariableCount) + 1, 0);
      for (int v = 1; v <= p->Model.VariableCount; ++v)
        if (const TVariableRec* r = p->Var(v)) guesses[static_cast<size_t>(v)] = r->Guess;
      Commands.SolveTable.SavedGuesses[p] = std::move(guesses);
    } catch (const std::bad_alloc&) {
      // This problem keeps no copy.
    }
  }
}

void RestoreAllGuesses() {
  for (TProblemRec* p : Workspace.ProblemList) {
    if (!p) continue;
    const auto at = Commands.SolveTable.SavedGuesses.find(p);
    if (at == Commands.SolveTable.SavedGuesses.end()) continue;
    const std::vector<Extended>& guesses = at->second;
    const int n = std::min<int>(p->Model.VariableCount, static_cast<int>(guesses.size()) - 1);
    for (int v = 1; v <= n; ++v)
      if (TVariableRec* r = p->Var(v)) r->Guess = guesses[static_cast<size_t>(v)];
  }
  Commands.SolveTable.SavedGuesses.clear();
}

void UpdateTableGuesses() {
  for (TProblemRec* p : Workspace.ProblemList) {
    if (!p) continue;
    for (int v = 1; v <= p->Model.VariableCount; ++v) {
      TVariableRec* r = p->Var(v);
      // A run that failed may leave a variable without a number; its guess
      // stays as it was rather than becoming a blank or a NaN that every
      // later run would start from.
      if (!r || !IsUsableNumber(r->Value)) continue;
      r->Guess = r->Value;
      if (r->Guess < r->Lower) r->Guess = r->Lower;
      if (!(r->Guess <= r->Upper)) r->Guess = r->Upper;
    }
  }
}

// ---- Run order ------------------------------------------------------------------------

bool NextTableRun(int32_t& run) {
  if (!ParametricForm()) return false;
  const int32_t first = Tables.FirstRun, last = Tables.LastRun;
  const bool loop = Run.AnimationRunning && Commands.SolveTable.AnimationLoop;
  if (!Commands.SolveTable.SolveTableReverse) {
    if (run <= last) {
      ++run;
      if (run <= last) return true;
      if (loop) {
        run = first;
        return true;
      }
    }
    return false;
  }
  if (run > first) {
    --run;
    return true;
  }
  if (run == first && loop) {
    run = last;
    return true;
  }
  return false;
}

// ---- One run --------------------------------------------------------------------------

void ApplyRunInputs(int32_t run) {
  TProblemRec* m = Workspace.MainProblem;
  const TCurrentProblemScope inMain(m);
  Run.ErrorCode = 0;
  Run.PendingHelpContext = 0;
  Commands.SolveTable.RunInputCount = 0;
  TTableForm* form = ParametricForm();
  if (!m || !form) return;
  for (TTableColumn* c = form->Columns.get(); c && Run.ErrorCode <= 0; c = c->Next.get()) {
    if (run < 1 || run >= static_cast<int32_t>(c->Values.size())) continue;
    std::string text;
    uint8_t isInput = 0;
    const Extended cell = form->GetMyCell(0, run, c->ColNo, text, isInput, c->IsString ? 1 : 0);
    if (!isInput || c->Values[static_cast<size_t>(run)] == BlankValue) continue;
    if (Run.ErrorCode > 0) break;
    const int32_t v = c->VarIndex;
    TVariableRec* r = m->Var(v);
    // A value that no entry path stores (a damaged file, a stray NaN) is
    // refused rather than solved with.
    if (!r || !std::isfinite(cell) || std::fabs(cell) > CellValueLimit) {
      Run.ErrorCode = msgIllegalTableEntry;
      SetMessageParam(1, std::to_string(run));
      SetMessageParam(2, std::to_string(c->ColNo));
      m->Model.ProblemEquation = nullptr;
      break;
    }
    // In complex mode a real input sets the imaginary part to zero.
    if (m->Model.ComplexMode && !Compilation.ComplexVarNames.empty()) {
      for (const std::string& name : Compilation.ComplexVarNames) {
        if (FindVarIndex(name + "_r") != v) continue;
        const int32_t iv = FindVarIndex(name + "_i");
        if (TVariableRec* ir = m->Var(iv)) {
          if (ir->FirstUse > 0) RemoveFromFirstUseList(iv);
          ir->FirstUse = -1;
          ir->Value = 0;
        }
      }
    }
    if (r->FirstUse == -3 || r->FirstUse == -1) {
      // A value an input of the Diagram window gave: the input may not set
      // what the table sets (177, as for an input of a variable set in the
      // equations), since the table's inputs are applied after the compile.
      Run.ErrorCode = r->FirstUse == -3                      ? msgIntegrationVariableFixed
                      : DiagramInputOfVariable(Diagram(), v) ? msgDiagramInputAlreadySet
                                                             : msgTableInputPreviouslySet;
      SetMessageParam(1, r->Name);
      SetMessageParam(2, std::to_string(run));
      m->Model.ProblemEquation = nullptr;
      break;
    }
    r->Value = cell;
    if (r->FirstUse != 0) {
      if (r->FirstUse > 0) RemoveFromFirstUseList(v);
      r->FirstUse = -2;
      ++Commands.SolveTable.RunInputCount;
    }
  }
  // Measured variables may take their uncertainty from a column of this run.
  if (Run.UncertaintyMode && Run.ErrorCode <= 0 && SolveTableHooks().ApplyRunUncertainties)
    SolveTableHooks().ApplyRunUncertainties();
}

void WriteRunResults(int32_t run) {
  TProblemRec* m = Workspace.MainProblem;
  TTableForm* form = ParametricForm();
  if (!m || !form) return;
  for (TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) {
    const TVariableRec* r = m->Var(c->VarIndex);
    if (!r || r->FirstUse == 0) continue;
    form->SetmyCell(0, -1, r->Value, run, c->ColNo, 0);
  }
}

void PrepareTableIntegrals() {
  TProblemRec* m = Workspace.MainProblem;
  if (!m) return;
  // One sum over all runs needs one compiled text for all of them.
  if (Compilation.TableRunDependent)
    for (TEquationRec* e = m->Model.EquationList; e; e = e->Next)
      for (TIntegralObj* o = e->Integrals(); o; o = o->Next)
        if (o->TableBased) {
          Run.ErrorCode = msgTableIntegralRecompiled;
          m->Model.ProblemEquation = e;
          return;
        }
  ResetTableIntegrals();
}

void StoreRunIntegrals() {
  try {
    // Every integral over a table column adds the step from the row before
    // to this run's row.
    AddTableIntegralSteps();
    TTableForm* integral = Tables.TableForms[tkIntegral].get();
    if (!integral) return;
    for (TTableColumn* c = integral->Columns.get(); c; c = c->Next.get()) {
      TRunData copy;
      copy.Text = std::to_string(c->ValuesSize);
      copy.Values = c->Values;
      c->RunData.push_back(std::move(copy));
    }
  } catch (...) {
    // A copy that cannot be made ends the copying; the run's results stand.
  }
}

void RunUncertainty() {
  if (SolveTableHooks().RunUncertainty) {
    SolveTableHooks().RunUncertainty();
  } else {
    RunTableUncertainty();
    // Equations that read an integral's uncertainty see the new ones.
    if (Commands.SolveTable.TableIntegralUncertainty && Run.ErrorCode <= 0) SolveProblem();
  }
}

void BuildIntegralRunTabs() {
  TTableForm* integral = Tables.TableForms[tkIntegral].get();
  Commands.SolveTable.IntegralRunTabs.clear();
  Commands.SolveTable.IntegralRunTab = -1;
  if (!integral) return;
  const int32_t first = Tables.FirstRun, last = Tables.LastRun;
  integral->RunTabsFirstRun = first;
  for (int32_t k = first; k <= last; ++k) {
    const int32_t shown = Commands.SolveTable.SolveTableReverse ? last + first - k : k;
    Commands.SolveTable.IntegralRunTabs.push_back("Run " + std::to_string(shown));
  }
  Commands.SolveTable.IntegralRunTab = static_cast<int32_t>(Commands.SolveTable.IntegralRunTabs.size()) - 1;
  // The last tab is selected: the table shown is that of the last run solved.
  integral->TabIndex = std::max<int32_t>(Commands.SolveTable.IntegralRunTab, 0);
}

void AnimationPauseAndSkip(int32_t interval, int32_t rows, int32_t& pauseMs, int32_t& skip) {
  if (interval < 1 || interval > 12) interval = 8;
  const double log10 = std::log(interval * 100.0 / 12.0) / 2.3025851;
  pauseMs = RoundHalfAwayToInt((5.0 - 2.49 * log10) * 500.0) - 228;
  skip = 1;
  if (interval >= 8) {
    pauseMs = 1;
    skip = 1 << (interval - 8);
    // A skip that would pass over most of a short table shows its last run
    // only; a table of fewer than four runs at speed 8 (no skip) shows them all.
    if (skip > 1 && rows / 4 < skip) skip = rows;
  }
}

// ---- The run loop ---------------------------------------------------------------------

void SolveTableRuns() {
  TSolveTableState& s = Commands.SolveTable;
  TProblemRec* m = Workspace.MainProblem;
  TTableForm* form = ParametricForm();
  s.ErrorRuns.clear();
  s.WarningRuns.clear();
  s.ConstrainedRuns.clear();
  if (!m || !form) return;
  Solving.WarningEquation = nullptr;
  // Runs outside the table would address cells that do not exist.
  Tables.FirstRun = std::max<int32_t>(Tables.FirstRun, 1);
  Tables.LastRun = std::min<int32_t>(Tables.LastRun, Tables.TableRows[tkParametric]);
  const int32_t first = Tables.FirstRun, last = Tables.LastRun;
  if (first > last) return;
  const bool reverse = s.SolveTableReverse != 0;
  int32_t run = reverse ? last + 1 : first - 1;
  // The compile sees the run that is solved first.
  SetRunNumber(reverse ? last : first);
  PreloadRunInputs(Run.TableRunNumber);

  Run.CheckOnly = true;
  Compilation.CompileOnly = false;
  CompileAndSolve(false, false);
  Run.CheckOnly = false;
  m = Workspace.MainProblem;
  if (Run.ErrorCode > 0) {
    if (Workspace.CurrentProblem) Workspace.CurrentProblem->Model.ProblemEquation = nullptr;
    s.TableCompileFailed = 1;
    return;
  }
  form = ParametricForm();
  if (!m || !form) return;
  // A $IF on TABLERUN# makes the text depend on the run: it is then
  // compiled again before every run.
  bool recompileEachRun = Compilation.TableRunDependent;
  PrepareTableIntegrals();
  if (Run.ErrorCode > 0) return;
  SaveAllGuesses();

  TSavedCompiledState saved;
  // Runs whose structure is that of an earlier run reuse its decomposition.
  TKeptBlocking keptBlocking;
  const TCurrentProblemScope inMain(m);
  SolveSingleEquations(false);
  if (!SaveCompiledState(saved) || Run.ErrorCode > 0) {
    RestoreAllGuesses();
    return;
  }

  Run.StopRequested = false;
  for (int32_t r = first; r <= last; ++r) form->ClearTableRun(r);
  Solving.SolveStartTime = UI().TickCount();
  m->Work.BlockCount = 0;
  m->Work.CurrentBlock = 0;
  Workspace.DocumentSaved = false;
  const char* caption = "Table Solution Progress";
  if (Run.MinMaxRunning) {
    // Min/Max Table needs as many free variables as it varies, counted with
    // the table's inputs of the first run.
    if (!CheckMinMaxDOF(true)) {
      // Shown by the check itself, except in batch work.
      if (!Run.BatchMode) s.TableCompileFailed = 1;
      RestoreAllGuesses();
      return;
    }
    if (SolveTableHooks().StartMinMaxTable) SolveTableHooks().StartMinMaxTable();
    caption = "Table Optimization Progress";
  }
  if (!Run.UncertaintyTableMode) {
    if (SetUpIntegralTable()) {
      if (TTableForm* integral = Tables.TableForms[tkIntegral].get())
        for (TTableColumn* c = integral->Columns.get(); c; c = c->Next.get()) c->RunData.clear();
    }
  }
  UI().ProgressOpen(caption, !(Run.BatchMode || Run.DDEControlled || Program.HideMode ||
                                Run.AnimationRunning));
  const int32_t savedTopRow = form->TopRow;
  const int32_t startRun = reverse ? last : first;
  Solving.LoopNumber = 0;

  while (NextTableRun(run) && !Run.StopRequested && Run.ErrorCode <= 0) {
    ClearRandomValueCache();
    SetRunNumber(run);
    form->SolvingRow = run;
    if (Run.AnimationRunning && run == startRun) {
      PrepareTableIntegrals();
      ++Solving.LoopNumber;
    }
    UI().ProgressStatus("Run " + std::to_string(run));
    CheckUserBreak();
    if (Run.StopRequested) {
      Run.ErrorCode = msgCancelledByUser;
      break;
    }
    RestoreCompiledState(saved);
    if (recompileEachRun) {
      RestoreAllGuesses();
      Workspace.Compiled = false;
      keptBlocking.Valid = false;
      PreloadRunInputs(run);
      Run.CheckOnly = true;
      CompileAndSolve(false, false);
      Run.CheckOnly = false;
      m = Workspace.MainProblem;
      recompileEachRun = Compilation.TableRunDependent;
      // A compile error has been shown by the compiler: the table stops.
      if (Run.ErrorCode > 0 || !m || ParametricForm() != form) {
        s.TableCompileFailed = 1;
        break;
      }
      SaveAllGuesses();
      if (!SaveCompiledState(saved)) break;
    } else {
      ClearTraceback();
    }
    ApplyRunInputs(run);
    inMain.Switch(m);
    for (int k = 1; k <= m->Work.UnknownCount; ++k)
      ApplyGuessAndLimits(m->Work.UnknownList[static_cast<size_t>(k)], true);
    if (Run.ErrorCode <= 0) {
      // Integration variables are no unknowns.
      int32_t slots = 0;
      AssignIntegrationSlots(m, slots);
      for (int32_t k = 1; k <= slots; ++k)
        RemoveFromFirstUseList(m->Model.Integrations[static_cast<size_t>(k)].Variable);
      if (!Run.MinMaxRunning && m->Model.EquationsToSolve != m->Work.UnknownCount) {
        // ErrorText holds the "Error in Run" text with the counts; the
        // message itself is the offer of the Debug window shown after the table.
        Run.ErrorCode = msgEquationCountMismatch;
        Run.ErrorText = "Error in Run " + std::to_string(run) + ": " +
                        CompileStatsText(m, Commands.SolveTable.RunInputCount);
        m->Model.ProblemEquation = nullptr;
      }
      if (Run.ErrorCode <= 0 && Workspace.CurrentProblem == m) SolveSingleEquations(false);
    }
    if (Run.ErrorCode <= 0 && m->Work.UnknownCount > 0) {
      ApplyAllGuessesAndLimits();
      if (Run.ErrorCode <= 0) {
        if (Run.MinMaxRunning) {
          m->Work.CurrentBlock = 0;
          DoMinMax();
        } else {
          BlockEquationsKeeping(keptBlocking);
          if (Run.ErrorCode > 0) {
            // The equations cannot be blocked: the whole table stops and
            // the block decomposition has shown why.
            s.BlockingFailed = 1;
            CloseRunLoop();
            form->TopRow = savedTopRow;
            RestoreAllGuesses();
            UI().ProgressClose();
            return;
          }
          SolveProblem();
          if (Run.UncertaintyTableMode) RunUncertainty();
          if ((Run.ErrorCode == msgIterationLimit || Run.ErrorCode == msgBlockInconsistent) &&
              s.StopOnTableError) {
            const int32_t code = Run.ErrorCode;
            UI().ProgressClose();
            Services().SetBusyCursor(false);
            const std::string text = "Run " + std::to_string(run) + ": " + MessageText(code);
            if (DisplayMessage(text, 2, true) == mrOK) Services().ShowResidualsWindow();
            Run.LastOfferedError = code;
            Run.ErrorCode = msgCancelledByUser;
          }
        }
      }
    }
    if (Run.ErrorCode > 0 && s.StopOnTableError) {
      Run.StopRequested = true;
      form->ClearTableRun(run);
      StoreRunIntegrals();
    }
    if (!Run.StopRequested) ClassifyRun(run);
    if (s.UpdateGuessesInTable) UpdateTableGuesses();
    if (Run.ErrorCode > 0) {
      Run.StopRequested = true;
    } else {
      if (!Compilation.ExportList.empty()) ExecuteExports(run, Compilation.ExportList);
      if (!Compilation.SaveLookupList.empty() && Run.ErrorCode <= 0) ExecuteSaveLookups(run);
      if (Run.ErrorCode <= 0 && SolveTableHooks().RunSolved) SolveTableHooks().RunSolved(run);
      if (Run.ErrorCode <= 0 && Run.AnimationRunning && !Run.MinMaxRunning && !Run.UncertaintyTableMode &&
          SolveTableHooks().AnimationFrame)
        SolveTableHooks().AnimationFrame(run);
    }
  }
  form->SolvingRow = 0;

  // The end of the loop, however it ended.
  CloseRunLoop();
  if (Run.MinMaxRunning) CloseMinMaxLog();
  form->TopRow = savedTopRow;
  if (Tables.TableForms[tkIntegral]) {
    if (Run.ErrorCode > 0)
      DestroyTableForm(tkIntegral);
    else
      BuildIntegralRunTabs();
  }
  RestoreAllGuesses();
  for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get())
    form->FillSumAvg(c->ColNo);
  ShowRunSummary();
  if (!Compilation.SaveLookupList.empty() && Run.ErrorCode <= 0) ExecuteSaveLookups(0);
}

void DoSolveTable() {
  TSolveTableState& s = Commands.SolveTable;
  // Without a parametric table, or with no run in the range, there is
  // nothing to solve and the last solution stands.
  if (!ParametricForm() || !Workspace.MainProblem ||
      std::max<int32_t>(Tables.FirstRun, 1) >
          std::min<int32_t>(Tables.LastRun, Tables.TableRows[tkParametric])) {
    s.ErrorRuns.clear();
    s.WarningRuns.clear();
    s.ConstrainedRuns.clear();
    return;
  }
  // One table run at a time: a start that the runs' own events let in (a
  // window's command, a macro) leaves the runs that go on as they were.
  if (s.RunsGoing) return;
  struct TGoing {
    uint8_t& Flag;
    explicit TGoing(uint8_t& flag) : Flag(flag) { Flag = 1; }
    ~TGoing() { Flag = 0; }
  } going(s.RunsGoing);
  // The runs solve the main program, and an error names its equation.
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  // A new command: what the last one left pending does not stop this one.
  Run.ErrorCode = 0;
  Run.ErrorText.clear();
  Run.StopRequested = false;
  // Nor does an Esc pressed before the runs (one that closed a list or the
  // Solve Table dialog, which the runs count as theirs while it is open).
  UI().DiscardUserBreak();
  s.TableIntegralUncertainty = 0;
  if (Tables.TableForms[tkIntegral]) DestroyTableForm(tkIntegral);
  Services().SetBusyCursor(true);
  s.TableCompileFailed = 0;
  s.BlockingFailed = 0;
  Run.Calculating = true;
  Run.LastOfferedError = 0;
  SolveTableRuns();
  // The $DOLAST block once, with the values of the last run solved.
  if (Compilation.DoLastPresent && !s.TableCompileFailed && Run.ErrorCode <= 0) {
    Run.CheckOnly = false;
    SetRunNumber(0);
    RunDoLastBlock();
  }
  Run.Calculating = false;
  FreeIncidenceLists(nullptr);
  Solving.SolveEndTime = UI().TickCount();
  Workspace.SolutionAvailable = true;
  TProblemRec* m = Workspace.MainProblem;
  if (Run.ErrorCode != 0 && !s.TableCompileFailed && !s.BlockingFailed) {
    const TEquationRec* e =
        Workspace.CurrentProblem ? Workspace.CurrentProblem->Model.ProblemEquation : nullptr;
    if (Run.ErrorCode == msgEquationCountMismatch) {
      Workspace.SolutionAvailable = false;
      if (Run.BatchMode) {
        // Batch work shows nothing: the caller reports the counts.
        Run.ErrorCode = msgTextInErrorText;
        Run.LastOfferedError = msgEquationCountMismatch;
      } else {
        const std::string text = Run.ErrorText + MessageText(msgEquationCountMismatch);
        Services().SetBusyCursor(false);
        if (DisplayMessage(text, 3, true) == mrYes) {
          Run.ErrorCode = 0;
          Run.StopRequested = false;
          try {
            BlockEquations(nullptr);
          } catch (...) {
          }
          if (Run.ErrorCode <= 0) {
            Workspace.ResidualsAvailable = true;
            Workspace.DebugProblem = m;
            Services().ShowDebugWindow(0, m);
          }
        } else {
          Run.ErrorCode = 0;
        }
      }
    } else {
      // The run number still stands, so the message carries the run prefix.
      ShowStatementError(Run.ErrorCode, e, -4);
    }
  }
  Workspace.IterationValuesAvailable = true;
  Services().SetBusyCursor(false);
  UI().ProgressClose();
  if (SolveTableHooks().TableSolved) SolveTableHooks().TableSolved();
}

}  // namespace kov
