// What the core needs of the layers above it while the program runs: one
// table of functions, filled in once by the start-up (app/StartUp.h) and by
// the window layer. An unset entry means that the layer behind it is not
// there; the core then does without (see each entry).
#pragma once

#include <string>

#include "core/Globals.h"

namespace kov {

// How ResolveStringVar finds the value of a local string variable of user
// routine Routine (> 0); false when the name is not found.
using TStringVarLookup = bool (*)(const std::string& name, int routine, Extended& value);
// Which modifier key is held: which is 0 Alt, 1 Ctrl, 2 Shift.
using TModifierKeyState = bool (*)(int which);
// Number of input boxes of the diagram window, or -1 when it is not shown.
using TDiagramInputQuery = int (*)();

struct TCoreHooks {
  // The compiler's variable table: number of variable Name in CurrentProblem,
  // 0 when absent. Unset: no variable is found.
  int (*FindVariable)(const std::string& name) = nullptr;
  // The routine compiler's locals (ResolveStringVar). Unset: not found.
  TStringVarLookup StringVarLookup = nullptr;
  // The solver's call traceback holds calls worth offering with an error
  // message (the Traceback button). Unset: never.
  bool (*TracebackAvailable)() = nullptr;
  // The window layer's keyboard state. Unset (headless): no key is down.
  TModifierKeyState ModifierKeyState = nullptr;
  // The user-property-file walk at start-up: the second search folder (entry
  // 1 of the remembered folders) and the Ctrl-key test (held: no user property
  // files are loaded). Unset: "none" and "not held".
  std::string (*SecondDataFolder)() = nullptr;
  bool (*ControlKeyHeld)() = nullptr;
  // The diagram window's input boxes (compile statistics). Unset: no diagram.
  TDiagramInputQuery DiagramInputQuery = nullptr;
  // The macro window's recorder, for the layers below the one that owns it
  // (a typed table cell, a table paste or copy). Set while the macro window
  // records; unset: nothing is recorded.
  void (*RecordMacroLine)(const std::string& line) = nullptr;
  // The start-up look at the program's own file: -1 when it carries no
  // distributable bundle; otherwise DistributableMode has been set and the
  // result says whether the bundle's defaults block was read (1) or not (0).
  // Unset: the program is never a distributable one.
  int (*ReadBundleDefaults)(const std::string& programFile, bool startup) = nullptr;
};

TCoreHooks& CoreHooks();

}  // namespace kov
