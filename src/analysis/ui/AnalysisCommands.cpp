#include "analysis/ui/AnalysisCommands.h"

#include <QDialog>
#include <QPointer>

#include "analysis/MinMax.h"
#include "analysis/Uncertainty.h"
#include "analysis/ui/MinMaxDlg.h"
#include "analysis/ui/UncertDlg.h"
#include "app/CommandState.h"
#include "app/DocumentCommands.h"
#include "app/FrameCommands.h"
#include "app/SolveTable.h"
#include "app/TableCommands.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/FrameAccess.h"
#include "diagram/ui/DiagramForm.h"
#include "solver/SolveDriver.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "platform/TextCodec.h"
#include "tables/ui/TableCommandChecks.h"
#include "tables/ui/TableWindow.h"
#include "views/ui/DebugForm.h"
#include "views/ui/SolutionForm.h"

namespace kov {

namespace {

void ShowSolutionWindow() {
  if (auto* s = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution))) s->DisplaySolution();
  BringWindowToFront(wsSolution);
}

// What was typed into the diagram goes in first (a refused value stops the
// command), and the diagram windows show the results afterwards.
std::function<void()> WithDiagramInputs(std::function<void()> command) {
  return [command] {
    if (TDiagramForm::CommitAllInputs()) command();
    TDiagramForm::InvalidateAllWindows();
  };
}

}  // namespace

bool AskMinMaxProblem(QWidget* parent) {
  TMinMaxDlg dialog(false, parent);
  return dialog.exec() == QDialog::Accepted;
}

bool MinMaxTableCommand(QWidget* parent, TGForm* activeAtStart, const std::function<void()>& started) {
  if (Busy() || ParametricTableMissing()) return false;
  if (started) started();
  const QPointer<TGForm> active = activeAtStart;
  Run.UncertaintyMode = Run.UncertaintyTableMode = false;
  Run.TableRunNumber = 0;
  Run.ErrorCode = 0;
  // The candidates and the degrees of freedom come from a compile with the
  // table's inputs of the first run counted as given.
  Run.MinMaxRunning = true;
  Compilation.CompileOnly = true;
  CheckEquations(true);
  Compilation.CompileOnly = false;
  Run.Calculating = false;
  if (Run.ErrorCode > 0 || !Workspace.MainProblem || !CheckMinMaxDOF(true)) {
    Run.MinMaxRunning = false;
    return false;
  }
  TMinMaxDlg dialog(true, parent);
  if (dialog.exec() != QDialog::Accepted) {
    Run.MinMaxRunning = false;
    return false;
  }
  // OK set MinMaxRunning: Solve Table optimises every run of the range.
  DoSolveTable();
  Run.MinMaxRunning = false;
  ShowTableWindow(tkParametric);
  ShowWindowAfterTableRuns(active);
  // As after Solve Table: units found wrong, or set by the program, are said.
  if (Run.ErrorCode <= 0) ShowTableUnitWarnings();
  return true;
}

// The status line after a propagation: "Solved" only when it gave a
// solution; an earlier Solve's word would speak of values no longer shown.
static void ShowPropagationOutcome(TFrameAccess& frame, bool solved) {
  frame.ShowStatusText(solved ? OutcomeStatusText(TSolveResult()) : std::string());
}

void UncertaintyCommand(TFrameAccess& frame, bool tableMode) {
  if (Busy()) return;
  if (tableMode && ParametricTableMissing()) return;
  const QPointer<TGForm> activeAtStart = frame.ActiveChild();
  QWidget* parent = frame.FrameWidget();
  ShowPropagationOutcome(frame, false);
  Run.MinMaxRunning = false;
  for (int slot : {wsSolution, wsResiduals})
    if (TWindowHandle* w = WindowInSlot(slot)) w->Hide();
  // Shown again only with a result; until then it holds the last iteration's
  // values, as after a Solve that failed.
  auto* solution = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution));
  if (solution) solution->setWindowTitle(FromEngineText(MessageText(514)));
  Workspace.UseDiagramInput = true;
  TUncertaintyPropagation u(tableMode);
  if (!u.Begin()) {
    // A compile error has been shown by the compiler; a problem that is not
    // square is said here.
    if (Run.ErrorCode == msgUncertaintyNotSquare) DisplayMessage(MessageText(msgUncertaintyNotSquare), 0, true);
    return;
  }
  TUncert dialog(u, tableMode, parent);
  if (dialog.exec() != QDialog::Accepted) {
    Run.UncertaintyMode = Run.UncertaintyTableMode = false;
    return;
  }
  // The macro command repeats a single propagation; the table's runs have
  // no macro line of their own.
  if (!tableMode && Run.ErrorCode <= 0) RecordMacroLine(dialog.MacroLine());
  if (tableMode) {
    DoSolveTable();
    ShowTableWindow(tkParametric);
    ShowWindowAfterTableRuns(activeAtStart);
  } else if (Workspace.SolutionAvailable && Run.ErrorCode <= 0) {
    if (solution) solution->setWindowTitle(QStringLiteral("Solution"));
    ShowSolutionWindow();
    ShowPropagationOutcome(frame, true);
  }
}

void ConnectAnalysisCommands(TFrameAccess& frame) {
  TFrameAccess* f = &frame;
  frame.On("MinMax1", [f] { f->MinMaxSolve(); });
  frame.On("MinMaxButton1", [f] {
    if (!Busy()) f->MinMaxSolve();
  });
  frame.On("MinMaxTable1", WithDiagramInputs([f] {
    // As after Solve Table, the status line speaks of these runs, not of an
    // earlier Solve: a stop by the user says so; otherwise the line is empty,
    // each run's own failure having been said by its message.
    // While its dialog and runs are up, the line holds no earlier outcome.
    if (!MinMaxTableCommand(f->FrameWidget(), f->ActiveChild(), [f] { f->ShowStatusText(std::string()); })) return;
    TSolveResult stopped;
    stopped.Status = TSolveStatus::Cancelled;
    f->ShowStatusText(Run.ErrorCode == msgCancelledByUser || Run.StopRequested ? OutcomeStatusText(stopped)
                                                                                 : std::string());
  }));
  frame.On("UncertaintyPropagation1", WithDiagramInputs([f] { UncertaintyCommand(*f, false); }));
  frame.On("UncertaintyPropagationTable1", WithDiagramInputs([f] { UncertaintyCommand(*f, true); }));
}

}  // namespace kov
