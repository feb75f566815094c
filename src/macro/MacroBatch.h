// The batch face of the macro language (kovsolve --macro FILE.emf): runs a
// macro file as the program does when one is named on its command line in
// batch mode, and reports what it left in fixed text formats.
#pragma once

#include <string>

namespace kov {

struct TMacroBatchResult {
  int ExitCode = 0;  // 0 the macro ran to its end, 1 it stopped on an error
  // Every variable of the main program as a solve prints it (NAME=VALUE,
  // NAME$='text'), then "uncertainty(NAME)=VALUE" for each variable with a
  // propagated uncertainty, then "TABLE[ROW,COLUMN]=VALUE" for each cell of
  // each parametric table that holds a value.
  std::string Output;
  // The run log's lines, then, when the macro stopped on an error,
  // "Error N: text" as the last line.
  std::string ErrorOutput;
};

// Runs the macro file Name in the engine started for batch work.
TMacroBatchResult RunMacroBatch(const std::string& name);

// The lines of the output for what the workspace and the tables hold now.
std::string MacroBatchOutput();

// After a SOLVE: keeps the solution it found as the run's answer, or, when
// it failed, drops the answer kept before. A successful MINIMIZE or MAXIMIZE
// keeps its solution too.
void KeepSolvedValues();

}  // namespace kov
