#include "solver/EquationError.h"

#include <cstdlib>

#include "core/CompileStats.h"
#include "core/RunState.h"
#include "core/StateRegistry.h"
#include "core/Warnings.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/Problems.h"
#include "core/Services.h"
#include "core/StatementPlace.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "solver/Evaluate.h"
#include "core/EquationEditor.h"
#include "solver/SolveState.h"

namespace kov {

TEquationErrorWindows& EquationErrorWindows() {
  static TEquationErrorWindows w;
  return w;
}
static TStateRegistration equationErrorWindowsEntry{StateHooks("EquationErrorWindows", "solver/EquationError.h", slSolver, EquationErrorWindows())};

namespace {

void ShowErrorAt(int32_t Code, TStatementPlace at) {
  int32_t SelStart = at.Start, SelEnd = at.End, LineNo = at.Line;
  Code = std::abs(Code);
  bool information = false;
  if (Code == msgInformationInErrorText) {
    if (!Settings.Preferences.DisplayWarningsPref) return;
    // The warning belongs to the statement that raised it.
    at = PlaceOfStatement(Solving.WarningEquation);
    SelStart = at.Start;
    SelEnd = at.End;
    LineNo = at.Line;
    information = true;
  }
  if (Code == msgCancelledByUser) return;  // a cancelled calculation is silent

  std::string text;
  if (Code == msgTextInErrorText || Code == msgInformationInErrorText) text = Run.ErrorText;
  else GetMessageText(1000, Code, text);
  // A library text's statement is in no window: the message names it.
  if (at.Library) {
    if (!at.LibraryFile.empty()) text = LibraryPlaceText(at.LibraryFile, at.LibraryLine) + text;
    SelStart = SelEnd = LineNo = 0;
  }
  // The run number a table run leaves stays for the Solution window's
  // heading; a check compile made by itself afterwards belongs to no run.
  if (Run.TableRunNumber > 0 && !Run.CheckCompile) {
    const std::string run = std::to_string(Run.TableRunNumber);
    text = (Run.CurrentTableName.empty() ? "Run " + run : Run.CurrentTableName + ", Run " + run) +
           ": " + text;
  }
  if (Run.DiagramInputCompile && Code != msgTextInErrorText) text = "Diagram input error: " + text;

  const bool toLog = Run.BatchMode || Run.MacroPlaying;
  if (Code == msgOutOfMemory) {
    if (toLog) {
      NoteReportedMessage(text);
      UI().AppendRunLog(text);
    } else {
      DisplayMessage(text, 0, true);
    }
    return;
  }
  // An error of a library text names the library (and the library's line
  // when the library was compiled by itself): the editor does not show it.
  if (Workspace.LoadingLibrary && !Workspace.LibraryFileBeingLoaded.empty() && !at.Library &&
      Code != msgCancelledByUser)
    text = LibraryPlaceText(Workspace.LibraryFileBeingLoaded,
                            Workspace.LibraryLinesInEditor && LineNo > 0 ? LineNo : 0) +
           text;
  if (Workspace.LoadingLibrary || Run.DistributableMode) LineNo = 0;
  TEquationErrorWindows& windows = EquationErrorWindows();
  const bool select = LineNo > 0 && !Run.DiagramInputCompile;
  if (select) {
    if (windows.ShowEquationsWindow) windows.ShowEquationsWindow();
    EquationEditor().ShowRange(SelStart, SelEnd, LineNo - 1);  // the editor counts lines from 0
  }
  const int kind = (Code == msgInformationInErrorText || Code == msgConstrained || information) ? 1 : 0;
  const bool beep = Code != msgInformationInErrorText;
  if (toLog) {
    if (Solving.DocumentCheckErrorsHeld && Run.CheckOnly) return;
    NoteReportedMessage(text);
    // The log keeps the statement the window would select (a batch run
    // names it after the message).
    TRunLogPlace place;
    if (select) place = {LineNo, SelStart, SelEnd};
    UI().AppendRunLogAt(text, place);
  } else {
    DisplayMessage(text, kind, beep);
    if (select) {
      if (windows.ShowEquationsWindow) windows.ShowEquationsWindow();
    } else if (LineNo == -4 && windows.ShowParametricTable) {
      windows.ShowParametricTable();
    }
    if (windows.RaiseDebugWindow) windows.RaiseDebugWindow();
  }
}

}  // namespace

void ShowEquationError(int32_t Code, int32_t SelStart, int32_t SelEnd, int32_t LineNo) {
  TStatementPlace at;
  at.Start = SelStart;
  at.End = SelEnd;
  at.Line = LineNo;
  ShowErrorAt(Code, at);
}

void ShowStatementError(int32_t Code, const TEquationRec* e, int32_t LineWithout) {
  TStatementPlace at = PlaceOfStatement(e);
  if (!e) at.Line = LineWithout;
  ShowErrorAt(Code, at);
}

}  // namespace kov
