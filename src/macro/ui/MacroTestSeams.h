// The test seams of the macro window and the calculator (see
// core/ui/TestSeams.h): each member is empty in the program, which then does
// the real thing; a test sets one to answer in the person's place, and
// ResetEngineState empties them all.
#pragma once

#include <functional>
#include <string>

namespace kov {

class TFuncInfoDlg;

struct TMacroTestSeams {
  // The modal run of the function information dialog: what exec() would
  // return.
  std::function<int(TFuncInfoDlg&)> ExecFuncInfo;
  // Whether to save the macro window's text (Question); false: no.
  std::function<bool(const std::string& question)> AskMacroSave;
  // Whether to open a library's link ("Open X ?"); false: no.
  std::function<bool(const std::string& question)> AskOpenLibraryLink;
  // The opening of an address on the desktop, in place of the browser.
  std::function<void(const std::string& address)> OpenLibraryLink;
};

TMacroTestSeams& MacroTestSeams();

}  // namespace kov
