// The program's start: from the command line to the frame with its windows
// and the start document, ready for the event loop.
#pragma once

#include <QIcon>

#include <string>
#include <vector>

#include "app/StartOptions.h"

namespace kov {

class TMainFrame;

struct TProgramStart {
  TStartOptions Options;
  // The program file's folder (user libraries are looked for there).
  std::string ExeDir;
  // The data folder (messages, units, defaults).
  std::string DataDir;
  // Show the splash window and load the user libraries.
  bool Interactive = true;
  // Splash wait in milliseconds.
  int SplashMs = 7000;
};

// Creates the frame (which builds the engine's tables), the equations and
// solution windows, restores the frame's placement, shows the splash while
// the user libraries load, and opens and checks the start document.
TMainFrame* StartProgram(const TProgramStart& start);
// The frame of a tool that drives the program without a user (pictures, the
// manual's pages): no splash, no questions, messages on stderr, the data
// folder found from the tool's own path Argv0. Needs the QApplication.
TMainFrame* StartToolFrame(const char* argv0);

// The program's own icon: the frame, its child windows and its dialogs show
// it in their title bars (drawn here, so that no image file is needed).
QIcon ProgramIcon();

// The whole program: start-up, instance numbering, the event loop. Returns
// the process's exit code.
int RunProgram(int argc, char** argv);

}  // namespace kov
