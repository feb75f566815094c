// The windowed program.
#include "app/ui/ProgramStart.h"
#include "macro/MacroRunner.h"

int main(int argc, char** argv) {
  kov::InstallMacroHooks();
  return kov::RunProgram(argc, argv);
}
