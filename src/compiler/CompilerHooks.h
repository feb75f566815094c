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
  // program's decimal separator. A library kept as plain text (PlainLibrary)
  // is read as a plain text document: a "{$DS" prefix names the separator it
  // was written with (else "."), and it is converted likewise. 0: Bytes are
  // no library document and PlainLibrary is false (the file's text as it
  // stands); 1: Text holds its text; -1: a damaged library document (the
  // message has been shown). Unset: every file is a plain text as it stands.
  int (*LibraryDocumentText)(const std::vector<uint8_t>& Bytes, const std::string& FileName,
                             bool PlainLibrary, std::string& Text) = nullptr;
};

TCompilerHooks& CompilerHooks();

}  // namespace kov
