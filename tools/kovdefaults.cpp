// Writes the factory defaults file "KOV.DFT" that the program reads at
// start-up: factory unit system, stop criteria, first-letter variable
// defaults and preferences.
//
//   kovdefaults [output-file]     (default: the data folder's KOV.DFT)

#include <cstdio>
#include <string>

#include "core/Globals.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "ToolUsage.h"

int main(int argc, char** argv) {
  constexpr const char* usage = "usage: kovdefaults [OUTPUT_FILE]";
  if (kovtools::UsageAsked(argc, argv, usage)) return 0;
  // An option it does not know is no file name to write.
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "%s\n", usage);
    return 2;
  }
  const std::string out = argc > 1 ? argv[1] : kov::Program.ProgramDir + kov::DefaultsFileName;
  kov::SetFactoryDefaults();
  kov::Settings.SavedDefaultVarInfo = kov::FactoryDefaultVarInfo();
  kov::Settings.DefaultVarInfo = kov::Settings.SavedDefaultVarInfo;
  if (!kov::WriteDefaultsFile(out, false)) {
    std::fprintf(stderr, "kovdefaults: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("wrote %s (%d bytes)\n", out.c_str(), kov::DefaultsBlockSize);
  return 0;
}
