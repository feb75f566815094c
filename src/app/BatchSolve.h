// The headless Solve and Check commands: an equations text (file bytes) is
// compiled and solved with factory settings in batch mode, and the solution
// is written one variable per line in the solution window's order. The
// kovsolve tool and the end-to-end tests share this entry.
#pragma once

#include <string>

#include "app/SolveCommand.h"

namespace kov {

struct TBatchResult {
  int ExitCode = 0;          // 0 solved (or checked), 1 failed
  std::string Output;        // NAME=VALUE lines, or the statistics line
  // "Error N: text" on failure, followed by "Line L: statement" when the
  // failure concerns a statement of the equations text.
  std::string ErrorOutput;
  std::string WarningOutput; // "Warning: text" per warning the command offers
  // Every other message of the run, in order, one line each as the run log
  // holds it ("Error: text", "Warning: text", "Information: text"), each
  // followed by its "Line L: statement" line when it concerns one.
  std::string MessageOutput;
  int MessageNumber = 0;     // N of the failure, 0 on success
  // The line of the equations text and the statement (on one line) that the
  // failure concerns; 0 and empty when it concerns none.
  int ErrorLine = 0;
  std::string ErrorStatement;
  TSolveResult Outcome;      // what the command came to, as the output is built from
};

// The data folder: $KOV_DATA_DIR, else ../../data next to the executable
// (Exe is argv[0] or ""), else the source tree's data folder.
std::string FindDataFolder(const std::string& exe);
// Start-up of the engine for batch work (once; later calls only reset to
// factory settings): data folder, message catalogue, tables, factory settings.
void StartBatchEngine(const std::string& dataFolder);
// Compiles and solves (or, with CheckOnly, checks) the text of a file:
// LoadEquationsText and SolveLoadedWorkspace.
TBatchResult SolveEquationsText(const std::string& fileBytes, bool checkOnly);
// Puts the text of a file into a fresh workspace, ready to be solved.
void LoadEquationsText(const std::string& fileBytes);
// Applies a variable-information file (".VAR", as the Variable Information
// dialog saves it) to the main program of the loaded workspace, as if its
// equations began by including the file: the guesses, limits, formats and
// units it gives hold for the solve that follows, also for variables that
// no equation has named yet. FileName only names the file in a message.
// False, with the catalogue message in Problem, when a line is not what the
// file holds (the lines before it stay applied); trailing empty lines are
// no fault.
bool ApplyVarInfoBytes(const std::string& fileName, const std::string& fileBytes,
                       std::string& problem);
// Solves (or only compiles) what the workspace holds now, as a document read
// by ReadDocument left it: its equations text, guesses, limits and settings.
TBatchResult SolveLoadedWorkspace(bool checkOnly);
// End of batch work: frees every problem record (the main program's and the
// Modules' and Subprograms', which outlive a solve for its output) so that
// nothing the engine allocated is left behind when the program exits.
void StopBatchEngine();
// The same for a program about to exit: the problem records are left to the
// end of the process (still reachable, never freed). Everything else, files
// included, ends as StopBatchEngine ends it.
void StopBatchEngineForExit();
// Adds a folder searched for files named without a folder ($INCLUDE).
void AddBatchSearchFolder(const std::string& folder);
// A batch solve of a document solves what the window solves: the inputs,
// check boxes and radio groups of the document's diagram become statements
// before each compile, as the shown diagram window gives them.
void InstallBatchDiagramInputs();
// The value text of kovsolve: 18 significant digits.
std::string BatchValueText(long double value);

}  // namespace kov
