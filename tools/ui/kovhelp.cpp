// kovhelp FOLDER
// Writes the generated pages of the program's HTML manual into FOLDER (the
// shipped manual is data/help): the functions, fluids, menu commands and
// messages, and the macro language, as this build of the program knows them. The menus are read from
// the main frame itself, built without a display.
#include <QApplication>
#include <QCoreApplication>
#include <QMenuBar>

#include <cstdio>
#include <string>

#include "app/BatchSolve.h"
#include "app/HelpManual.h"
#include "app/ui/HelpMenuItems.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/FileReplace.h"
#include "core/UserInterface.h"
#include "macro/MacroHelpPage.h"
#include "ToolUsage.h"

int main(int argc, char** argv) {
  if (kovtools::UsageAsked(argc, argv, "usage: kovhelp FOLDER")) return 0;
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: kovhelp FOLDER\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kov::TMainFrame* frame = kov::StartToolFrame(argv[0]);
  const std::string folder = std::string(argv[1]) + "/";
  int failed = 0;
  std::vector<kov::THelpPage> pages = kov::GeneratedHelpPages(kov::HelpMenuItems(*frame->menuBar()));
  pages.push_back({"macros.htm", kov::MacroLanguagePage()});
  for (const kov::THelpPage& page : pages) {
    int io = 0;
    if (!kov::WriteFileReplacing(folder + page.FileName, page.Html, io)) {
      std::fprintf(stderr, "kovhelp: cannot write %s%s\n", folder.c_str(), page.FileName.c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
