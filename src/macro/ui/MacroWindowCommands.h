// The main frame's macro-window commands: File > "Open or Create Macro File"
// (which closes the window when it is open) and Windows > Macro Window.
#pragma once

namespace kov {

class TFrameAccess;

// What "Open or Create Macro File" does: refused while a calculation runs
// (ErrorCode 58); closes an open macro window; otherwise asks for a macro
// file, new or existing, and opens the window on it with recording on.
void MakeMacroCommand(TFrameAccess& frame);

void ConnectMacroWindowCommands(TFrameAccess& frame);

}  // namespace kov
