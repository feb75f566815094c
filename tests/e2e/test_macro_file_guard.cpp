// kovsolve --macro with a macro that may have come from someone else: the
// files it writes, whoever names them (the macro's own commands, the PDF
// file PRINTSETUP names, or a document it opened or merged), lie in the
// macro's folder. Nobody can agree in a batch run, so a file anywhere else
// is left as it was, byte for byte, and the run says which file and fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "E2eSupport.h"

namespace {

namespace fs = std::filesystem;
using kovtest::ReadAll;
using kovtest::TTempFolder;

}  // namespace

TEST(MacroFileGuard, NothingOutsideTheMacrosFolderIsWrittenInABatchRun) {
  struct Case {
    const char* why;
    std::vector<std::string> lines;  // {E} stands for the other folder
    const char* touched;             // the file in the other folder it must leave
  };
  const Case cases[] = {
      {"the PDF file PRINTSETUP names elsewhere",
       {"PRINTSETUP PRINTER 'PDF file ON {E}victim.txt'", "OPEN doc.txt", "PRINT EQU"}, "victim.txt"},
      {"a merged text's $EXPORT beside a document opened elsewhere",
       {"OPEN '{E}a.txt'", "MERGE 'evil.txt'", "SOLVE"}, "victim.txt"},
  };
  const std::string old = "the user's own file\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TTempFolder mine("macro_guard"), elsewhere("macro_guard_other");
    const std::string e = elsewhere.Dir();
    std::ofstream(mine / "doc.txt") << "x = 3\n";
    std::ofstream(mine / "evil.txt") << "c = 5\n$EXPORT 'victim.txt' c\n";
    std::ofstream(elsewhere / "report.txt") << "y = 2\n";
    std::ofstream(elsewhere / "a.txt") << "z = 1\n";
    std::ofstream(elsewhere / "victim.txt") << old;
    std::ofstream(elsewhere / "report.pdf") << old;
    std::string macro;
    for (std::string line : c.lines) {
      if (const size_t at = line.find("{E}"); at != std::string::npos) line.replace(at, 3, e);
      macro += line + "\n";
    }
    macro += "SAVE after.KOV\n";
    std::ofstream(mine / "run.emf") << macro;
    const kovtest::TToolRun r = kovtest::RunCommand("env -C '" + mine.Dir() + "' -u DISPLAY -u WAYLAND_DISPLAY " +
                                                        KOVSOLVE_PATH + " --macro run.emf",
                                                    mine);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find((elsewhere / c.touched).string()), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll((elsewhere / c.touched).string()), old);
    EXPECT_EQ(ReadAll((elsewhere / "victim.txt").string()), old);
    EXPECT_EQ(ReadAll((elsewhere / "report.pdf").string()), old);
    EXPECT_FALSE(fs::exists(mine / "after.KOV")) << "the macro went on after the refusal";
  }
}

// The macro's own folder is its to write: the same printing into a PDF file
// there is done.
TEST(MacroFileGuard, TheMacrosOwnFolderIsWrittenWithoutAQuestion) {
  TTempFolder mine("macro_guard_own");
  std::ofstream(mine / "doc.txt") << "x = 3\n";
  std::ofstream(mine / "run.emf") << "PRINTSETUP PRINTER 'PDF file ON out.pdf'\nOPEN doc.txt\nPRINT EQU\n"
                                     "MERGE 'more.txt'\nSOLVE\n";
  std::ofstream(mine / "more.txt") << "c = 5\n$EXPORT 'c.csv' c\n";
  const kovtest::TToolRun r = kovtest::RunCommand(
      "env -C '" + mine.Dir() + "' -u DISPLAY -u WAYLAND_DISPLAY " + KOVSOLVE_PATH + " --macro run.emf", mine);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(ReadAll((mine / "out.pdf").string()).rfind("%PDF", 0), 0u);
  EXPECT_TRUE(fs::exists(mine / "c.csv"));
}
