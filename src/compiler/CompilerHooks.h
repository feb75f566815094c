// What the compiler needs of the application layer while the program runs:
// one table of functions that the start-up (app/StartUp.h) fills in. Unset
// entries mean the layer behind them is not there (see each entry).
#pragma once

#include <string>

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
};

TCompilerHooks& CompilerHooks();

}  // namespace kov
