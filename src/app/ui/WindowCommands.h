// The main frame's window, search-again, array and help commands, and the
// keys the frame sees before its windows: Windows > Residuals, Debug Window
// and Report Window with their tool buttons, Edit on the residuals and
// report windows, Search > Next, Edit > Insert/Modify Array, Help > Help
// Index and Using Help, Esc during a calculation, the keypad's decimal key,
// and the desktop's end of session.
#pragma once

#include <functional>
#include <string>

namespace kov {

class TMainFrame;

// Connects the items this file serves (one call from the frame's wiring).
void ConnectWindowCommands(TMainFrame& frame);

// The help: Command is one of THelpCommand (app/HelpTopics.h). False when no
// help page is installed (the user has been told).
bool ShowHelp(int command, int context);
// Which search Find Next repeats.
struct TSearchAgain {
  bool LastSearchWasFind = false;
  bool LastSearchWasReplace = false;
};
TSearchAgain& SearchAgain();

// Opens a help page ("folder/page.htm#place") in the program's help window.
bool OpenHelpPage(const std::string& path);

}  // namespace kov
