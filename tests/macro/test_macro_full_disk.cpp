// A macro's writers on a full disk: the old file stays whole, the macro stops
// with the message that names the file, and nothing after it runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"

using kovtest::RunMacroText;
using kovtest::TTempFolder;

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MacroFullDisk, AFailedWriteKeepsTheOldFileAndStopsTheMacro) {
  struct Case {
    const char* file;
    std::vector<std::string> before;
    std::string line;
  } cases[] = {
      {"out.KOV", {}, "SAVE out.KOV"},
      {"out.KOZ", {}, "SAVE out.KOZ"},
      {"out.txt", {}, "SAVE out.txt"},  // the equations as text
      {"tab.txt", {"NEWTABLE 'Table 1' Runs=3 x y"}, "SAVETABLE 'Table 1' tab.txt"},
      {"tab.txt", {"NEWTABLE 'Table 1' Runs=3 x y"}, "SAVETABLE 'Table 1' tab.txt /A"},
      {"look.csv", {"OPENLOOKUP data.csv"}, "SAVELOOK 'data' look.csv"},
      {"out.csv", {}, "EXPORT 'out.csv' x y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TTempFolder folder("macro_full_disk");
    const std::string old(6000, 'o');
    std::ofstream(folder / c.file, std::ios::binary) << old;
    std::ofstream(folder / "doc.txt") << "y = 2*x\nx = 3\n";
    std::ofstream(folder / "data.csv") << "1,10\n2,20\n";
    std::vector<std::string> lines = {"OPEN doc.txt", "SOLVE"};
    lines.insert(lines.end(), c.before.begin(), c.before.end());
    lines.push_back(c.line);
    lines.push_back("z = 1");
    lines.push_back("SAVE after.KOV");
    // The disk fills after 4 bytes of the new file.
    kov::SimulateFullDiskAfter(4);
    const kovtest::TMacroOutcome r = RunMacroText(lines, folder);
    kov::SimulateFullDiskAfter(SIZE_MAX);
    EXPECT_EQ(r.Error, kov::msgCannotWriteFile) << r.ErrorText;
    EXPECT_NE(r.ErrorText.find(c.file), std::string::npos) << r.ErrorText;
    // Every message of the failure names the file.
    for (const std::string& line : r.Log)
      if (line.find("Disk full") != std::string::npos) {
        EXPECT_NE(line.find(c.file), std::string::npos) << line;
      }
    EXPECT_EQ(Contents(folder / c.file), old);
    EXPECT_FALSE(fs::exists(folder / "after.KOV"));
    for (const auto& e : fs::directory_iterator(folder.Path())) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name == c.file || name == "doc.txt" || name == "data.csv" || name == "KOVMacro.log")
          << name << " was left";
    }
  }
}

}  // namespace
