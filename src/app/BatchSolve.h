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
  std::string ErrorOutput;   // "Error N: text" on failure
  std::string WarningOutput; // "Warning: text" per warning the command offers
  int MessageNumber = 0;     // N of the failure, 0 on success
  TSolveResult Outcome;      // what the command came to, as the output is built from
};

// The data folder: $KOV_DATA_DIR, else ../../data next to the executable
// (Exe is argv[0] or ""), else the source tree's data folder.
std::string FindDataFolder(const std::string& exe);
// Start-up of the engine for batch work (once; later calls only reset to
// factory settings): data folder, message catalogue, tables, factory settings.
void StartBatchEngine(const std::string& dataFolder);
// Compiles and solves (or, with CheckOnly, checks) the text of a file.
TBatchResult SolveEquationsText(const std::string& fileBytes, bool checkOnly);
// Solves (or only compiles) what the workspace holds now, as a document read
// by ReadDocument left it: its equations text, guesses, limits and settings.
TBatchResult SolveLoadedWorkspace(bool checkOnly);
// End of batch work: frees every problem record (the main program's and the
// Modules' and Subprograms', which outlive a solve for its output) so that
// nothing the engine allocated is left behind when the program exits.
void StopBatchEngine();
// Adds a folder searched for files named without a folder ($INCLUDE).
void AddBatchSearchFolder(const std::string& folder);
// The value text of kovsolve: 18 significant digits.
std::string BatchValueText(long double value);

}  // namespace kov
