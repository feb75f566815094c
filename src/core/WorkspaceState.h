// The workspace: the document being edited with everything compiled and
// solved from it (the problem records, the user routines, the solution
// flags, the string values, the $TRACE buffers). The File/New reset of the
// app layer empties it (ResetWorkspace).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DocumentData.h"    // TDocumentData
#include "core/OptimisationSettings.h"  // TMinMaxSettings, TUncertaintySettings
#include "core/Ownership.h"       // TRecordStore
#include "core/Records.h"         // TProblemRec
#include "core/RoutineRecords.h"  // TRoutineRec, MaxRoutines
#include "core/TextUtil.h"        // TStringConstantList
#include "core/WindowLayout.h"    // TWindowLayout

namespace kov {

// The Key Variables tab lists at most this many variables.
constexpr int MaxKeyVariables = 500;

struct TWorkspace {
  // ---- Problems
  // Item 0 is the main program, then one item per Module or Subprogram in order
  // of creation; the records are owned by ProblemRecords.
  std::vector<TProblemRec*> ProblemList;
  // The owner of every problem record (ProblemList and MainProblem only point
  // at them).
  TRecordStore<TProblemRec> ProblemRecords;
  // The problem being compiled, solved or shown.
  TProblemRec* CurrentProblem = nullptr;
  // The main program (ProblemList[0]).
  TProblemRec* MainProblem = nullptr;
  // The record of the statement being compiled.
  TEquationRec* CurrentEquation = nullptr;
  // The problem the Debug window shows (set before it is opened).
  TProblemRec* DebugProblem = nullptr;
  // Set while a library file is being loaded.
  bool LoadingLibrary = false;
  // Set while a document is being read, from opening the file to the end of
  // the reading whatever way it ends; windows hold back their updates
  // meanwhile.
  bool LoadingDocument = false;
  // The library texts loaded: each path, followed by chr(1) and the help
  // file's path when the library has one.
  std::vector<std::string> LibraryFileList;
  // The file name of the library text being compiled (its errors name it),
  // and whether its lines are the editor's (a library loaded by itself, not
  // by $INCLUDE), so that an error's line number is the library's.
  std::string LibraryFileBeingLoaded;
  bool LibraryLinesInEditor = false;
  // The full paths of the library texts being loaded, outermost first (a
  // library may include another, but never one of these).
  std::vector<std::string> LibraryLoadChain;
  // The full paths of the library texts statements were compiled from, in
  // the order first met; a statement's LibraryText numbers them from 1. Only
  // grows: a routine of a library outlives a new document.
  std::vector<std::string> LibraryTextNames;
  // A library text that replaces a routine of another library says so until
  // the user declines further notices; each load starts asking again.
  bool AskBeforeReplacingLibraryRoutines = true;

  // ---- User routines (Function, Procedure)
  // [1..RoutineCount]; [0] unused. The records belong to the table.
  std::array<std::unique_ptr<TRoutineRec>, MaxRoutines + 1> RoutineTable;
  int32_t RoutineCount = 0;
  // The Function or Procedure being compiled or evaluated (0 none).
  int32_t CurrentRoutine = 0;

  // ---- Document, compilation and solution
  bool DocumentSaved = true;
  // The open document's file data beyond the problem records.
  TDocumentData Document;
  // The equations are compiled and unchanged since.
  bool Compiled = false;
  // Tick counts at the start and end of the last compile pass.
  uint32_t CompileStartTime = 0;
  uint32_t CompileEndTime = 0;
  // Unknowns minus equations of the main program (also read by Min/Max).
  int32_t MinMaxDegreesOfFreedom = 0;
  bool SolutionAvailable = false;
  bool IterationValuesAvailable = false;
  bool ResidualsAvailable = false;
  // Every string value of the document; a numeric slot holds its index.
  TStringConstantList StringConstants;
  // Remembered last states of the steam and refrigerant routines, [1..10];
  // the steam record keeps in [11] the ice flag of the object that solved it.
  std::array<Extended, 12> SteamLastState{};
  std::array<Extended, 11> RefrigerantLastState{};

  // ---- What the document keeps besides its equations
  // The Min/Max problem and the uncertainty-propagation settings.
  TMinMaxSettings MinMaxSettings;
  TUncertaintySettings UncertaintySettings;
  // Entry n: the comment of variable n of the main program ("|" separates
  // the lines of one comment); entry 0 unused.
  std::vector<std::string> VariableComments;
  // Where the child windows stand and where a document read wants them.
  TWindowLayout WindowLayout;

  // ---- Diagram window inputs
  // Values the diagram window contributes to the current compile.
  int32_t DiagramInputCount = 0;
  // The diagram window's input boxes take part in the compile.
  bool UseDiagramInput = false;

  // ---- Key variables of the main program
  // [1..KeyVariableCount] the main program's key variables in the order the
  // Solution window lists them ([0] unused); each one's KeyVariable field is
  // its place here.
  std::array<int16_t, MaxKeyVariables + 1> KeyVariableOrder{};
  int32_t KeyVariableCount = 0;

  // ---- $TRACE recording
  // The traced variables of the main program and one buffer of values per
  // traced variable. Element 0 of a buffer holds the next free element number
  // plus the main problem's Iteration / 10,000; elements 1..TraceCapacity hold
  // the recorded values.
  int32_t TraceCount = 0;
  std::vector<int32_t> TracedVariables;             // [0..TraceCount-1]
  std::vector<std::vector<Extended>> TraceBuffers;  // parallel to TracedVariables
  int32_t TraceCapacity = 0;

  // ---- Deferred removals from an unknowns list (TDeferredUnknownRemovals)
  // The problem whose removals are deferred, and each unknown's place in its list.
  TProblemRec* DeferredRemovalProblem = nullptr;
  std::vector<int32_t> DeferredRemovalPlace;

  // ---- Variable Information dialog
  // Its client size as last closed with OK (-1: the dialog's own size) and
  // the last states of its two check boxes.
  int32_t VarInfoDlgHeight = -1;
  int32_t VarInfoDlgWidth = -1;
  bool ShowArrayElementsSetting = true;
  bool ShowStringVarsSetting = false;

  // Frees the problem records and the user routines and empties the rest
  // (ResetEngineState runs DisposeAllProblems first, so that the layers above
  // let go of what they hold in those records).
  void Reset() { *this = {}; }
};
extern TWorkspace Workspace;

// Makes a problem current for the life of the guard and makes the one that
// was current before current again however the scope is left (a return, an
// error, an exception), so that no early way out leaves a routine's or a
// module's problem current for the main program.
class TCurrentProblemScope {
 public:
  // Keeps the current problem: the scope may switch it itself.
  TCurrentProblemScope() : saved_(Workspace.CurrentProblem) {}
  explicit TCurrentProblemScope(TProblemRec* problem) : saved_(Workspace.CurrentProblem) {
    Workspace.CurrentProblem = problem;
  }
  ~TCurrentProblemScope() { Workspace.CurrentProblem = saved_; }
  TCurrentProblemScope(const TCurrentProblemScope&) = delete;
  TCurrentProblemScope& operator=(const TCurrentProblemScope&) = delete;

  // Makes another problem current until the guard ends (a pass that walks
  // the problems one after the other). Const: it changes the workspace, not
  // what the guard will restore.
  void Switch(TProblemRec* problem) const { Workspace.CurrentProblem = problem; }

  // The problem that was current when the guard was made.
  TProblemRec* Saved() const { return saved_; }

 private:
  TProblemRec* const saved_;
};

}  // namespace kov
