// What the compiler needs of the application layer while the program runs:
// one table of functions that the start-up (app/StartUp.h) fills in. Unset
// entries mean the layer behind them is not there (see each entry).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

struct TCompilerHooks {
  // The solve step of the Solve command, run by the compile pass after a pass
  // without error (app/SolveCommand.h). Unset: the equations are only compiled.
  void (*RunSolve)() = nullptr;
  // A fresh workspace with the main program, for a compile that finds none
  // (app/Workspace.h). Unset: nothing is compiled.
  void (*InitProblems)() = nullptr;
  // The folder of the open document (KOVFILEDIR$), from the document layer.
  // Unset: the program folder.
  std::string (*DocumentFolder)() = nullptr;
  // The equations text of a library document (the ".LIB" the program writes:
  // a "$SB1-" header, the text, then binary sections), converted to the
  // program's decimal separator. 0: Bytes are no library document (a plain
  // library text); 1: Text holds its text; -1: a damaged library document
  // (the message has been shown). Unset: every file is a plain text.
  int (*LibraryDocumentText)(const std::vector<uint8_t>& Bytes, const std::string& FileName,
                             std::string& Text) = nullptr;
};

TCompilerHooks& CompilerHooks();

}  // namespace kov
