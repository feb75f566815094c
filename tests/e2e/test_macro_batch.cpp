// kovsolve --macro: the example study runs in batch and leaves its files,
// its log and the printed tables; a macro that fails ends with its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "E2eSupport.h"

namespace {

using kovtest::ReadAll;
using kovtest::RunKovsolve;
using kovtest::TTempFolder;

std::string LastLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

TEST(MacroBatch, TheTankStudyRunsAndLeavesItsTableAndLog) {
  TTempFolder folder("macro_batch");
  for (const char* file : {"tank_heating.emf", "tank_heating.txt"})
    std::filesystem::copy_file(std::string(KOV_EXAMPLES_DIR) + "/" + file, folder / file);
  // Started elsewhere: the macro's names are found beside it.
  const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "tank_heating.emf", folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::map<std::string, long double> v = kovtest::NumericValues(r.out);
  // Q = m c_p (T_2 - T_1) with m = 250 kg, c_p = 4.18 kJ/kg-K, T_1 = 20 C.
  const struct {
    const char* cell;
    long double value;
  } expected[] = {{"TABLE 1[1,T_2]", 40},    {"TABLE 1[5,T_2]", 80},    {"TABLE 1[1,Q]", 20900},
                  {"TABLE 1[2,Q]", 31350},   {"TABLE 1[3,Q]", 41800},   {"TABLE 1[4,Q]", 52250},
                  {"TABLE 1[5,Q]", 62700},   {"m", 250}};
  for (const auto& e : expected) {
    ASSERT_EQ(v.count(e.cell), 1u) << e.cell << "\n" << r.out;
    EXPECT_NEAR(static_cast<double>(v.at(e.cell)), static_cast<double>(e.value), 1e-9) << e.cell;
  }
  // The variables come first, then the cells.
  EXPECT_LT(r.out.find("m=250"), r.out.find("TABLE 1[1,T_2]"));
  const std::string log = ReadAll(folder.Dir() + "KOVMacro.log");
  EXPECT_NE(log.find("Solving Table 'TABLE 1'  Runs 1..5"), std::string::npos) << log;
  EXPECT_NE(log.find("Stopping at: "), std::string::npos);
  EXPECT_NE(r.err.find("Saving Parametric Table to file tank_heating_table.txt"), std::string::npos);
  const std::string table = ReadAll(folder.Dir() + "tank_heating_table.txt");
  EXPECT_EQ(table.rfind("T_2\tQ", 0), 0u) << table;
}

TEST(MacroBatch, AMacroThatFailsEndsWithItsMessageAndExitCodeOne) {
  TTempFolder folder("macro_batch_error");
  std::ofstream(folder.Dir() + "bad.emf") << "x = 2\nFOO\nx = 3\n";
  const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "bad.emf", folder);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(LastLine(r.err), "Error 359: Unrecognized command: FOO.");
  EXPECT_NE(r.err.find("*** Error *** Unrecognized command: FOO."), std::string::npos);
  EXPECT_EQ(r.out, "x=2\n");  // what the macro set before it stopped
  // A macro file that is not there is refused before anything runs.
  EXPECT_EQ(RunKovsolve("--macro " + folder.Dir() + "none.emf", folder).exitCode, 2);
}

}  // namespace
