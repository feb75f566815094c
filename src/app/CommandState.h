// What the commands (Solve, Check) and the batch entry keep between calls,
// and the one reset of the whole engine state.
#pragma once

#include "app/DocumentCommands.h"   // TDocumentState
#include "app/DocumentSections.h"   // TDocumentSectionOptions
#include "app/FrameCommands.h"      // TFrameCommandState
#include "app/PrintDialogModel.h"   // TPrintState
#include "app/SolveCommand.h"       // TSolveResult
#include "app/SolveTable.h"         // TSolveTableState
#include "app/UserLibraryFolder.h"  // TUserLibraryState

namespace kov {

struct TCommandState {
  // The outcome of the command in progress: RunSolve notes what the block
  // solve came to, RunSolveCommand the rest once the pass is over.
  TSolveResult Outcome;
  // The batch entry has run the start-up.
  bool BatchStarted = false;
  // The options and lists of the Solve Table run.
  TSolveTableState SolveTable;
  // What the scan of the user library folders found.
  TUserLibraryState UserLibrary;
  // How the document being written or read wants its sections handled.
  TDocumentSectionOptions DocumentSections;
  // The open document as the main frame's commands see it (name, recent
  // files, caption).
  TDocumentState Document;
  // What the frame's further commands keep (macro recording, update check,
  // textbook).
  TFrameCommandState Frame;
  // The print job and what the print dialog remembers.
  TPrintState Print;

  void Reset() { *this = {}; }
};
extern TCommandState Commands;

// The program's state back to its start: the problem records freed, every
// entry of the state list (core/StateRegistry.h) reset, upper layers first
// (the state objects to their starting values, the hook tables to the
// start-up's wiring), then a fresh workspace with the main program
// (InitProblems).
void ResetEngineState();

}  // namespace kov
