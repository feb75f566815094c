// What the app layer needs of the macro language above it: the outside
// control's PLAY and "[line]" commands and the start with a macro file run
// macros through this table, which the program's main fills in (the macro
// layer's InstallMacroHooks). Unset entries mean there is no macro runner:
// the callers then say so.
#pragma once

#include <functional>
#include <string>

namespace kov {

// The macro name that runs the lines of the macro window instead of a file
// (in any case): the Play button's, and an outside PLAY's.
inline constexpr const char* MacroWindowName = "MACROWINDOW";

struct TMacroHooks {
  // Runs the macro file Name (found already) with its run log beside it, or
  // the macro window's lines for MacroWindowName.
  // The outcome is left in ErrorCode and the message parameters.
  void (*RunMacro)(const std::string& name) = nullptr;
  // Runs one macro line of statements; Log false keeps the statements out of
  // the run log. The outcome is left in ErrorCode.
  void (*ExecuteMacroLine)(const std::string& line, bool log) = nullptr;
  // True when the macro file RunMacro ran last ended with QUIT.
  bool (*QuitRequested)() = nullptr;
  // Ends the windowed program as File Exit does (asking first about unsaved
  // work), once the macro's run has returned; unset where there is no window.
  std::function<void()> EndProgram;
  // The windows show what a statement played in the macro window left in
  // the document (the Solution window its values, a table window its
  // current table); unset where there is no window.
  std::function<void()> ShowDocumentState;
};

TMacroHooks& MacroHooks();

}  // namespace kov
