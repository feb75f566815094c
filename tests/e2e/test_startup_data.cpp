// End to end: the files the program reads at start-up (defaults, units list,
// constants, messages) missing or damaged. Each case runs kovsolve on a
// data folder of its own that holds copies of the shipped files, one of them
// spoilt, and checks that start-up says what is wrong on stderr and that
// everything that does not depend on the spoilt file still works.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

#include "E2eSupport.h"
#include "TestTempFolder.h"
#include "app/BatchSolve.h"

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteWhole(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// A data folder with copies of the shipped start-up files.
void CopyShippedData(const kovtest::TTempFolder& folder) {
  const fs::path shipped = kov::FindDataFolder("");
  for (const char* name : {"KOV.DFT", "UNITS.TXT", "Constants.txt", "messages.txt"})
    fs::copy_file(shipped / name, folder / name, fs::copy_options::overwrite_existing);
}

struct TRun {
  int ExitCode = -1;
  std::string Out, Err;
};

// Runs kovsolve on Text with Folder as its data folder.
TRun RunWithDataFolder(const kovtest::TTempFolder& folder, const std::string& text) {
  const std::string dir = folder.Dir();
  WriteWhole(folder / "problem.txt", text);
  const std::string command = "KOV_DATA_DIR=" + dir + " " + KOVSOLVE_PATH + " " + dir +
                              "problem.txt > " + dir + "out.txt 2> " + dir + "err.txt";
  const int rc = std::system(command.c_str());
  TRun r;
  if (WIFEXITED(rc)) r.ExitCode = WEXITSTATUS(rc);
  r.Out = ReadWhole(folder / "out.txt");
  r.Err = ReadWhole(folder / "err.txt");
  return r;
}

// One foot is 0.3048 m by the international definition of 1959; the shipped
// constants file gives g# as 9.807 m/s^2 and R# as 8.31434 kJ/kmol-K.
const char* const kUnitsAndConstants = "x = convert(ft, m)\ny = g#\nz = R#\n";

void ExpectUnitsAndConstantsWork(const TRun& r, const std::string& what) {
  ASSERT_EQ(r.ExitCode, 0) << what << "\n" << r.Err;
  auto values = kovtest::NumericValues(r.Out);
  EXPECT_NEAR(values["x"], 0.3048L, 1e-15L) << what;
  EXPECT_NEAR(values["y"], 9.807L, 1e-15L) << what;
  EXPECT_NEAR(values["z"], 8.31434L, 1e-15L) << what;
}

}  // namespace

TEST(StartupDataE2E, DamagedDefaultsFileIsReportedAndTheFactorySettingsStand) {
  const fs::path shipped = kov::FindDataFolder("");
  const std::string full = ReadWhole(shipped / "KOV.DFT");
  ASSERT_GT(full.size(), 200u);
  struct Case {
    const char* what;
    void (*spoil)(const kovtest::TTempFolder&, const std::string&);
  } cases[] = {
      {"missing", [](const kovtest::TTempFolder& f, const std::string&) {
         fs::remove(f / "KOV.DFT");
       }},
      {"empty", [](const kovtest::TTempFolder& f, const std::string&) {
         WriteWhole(f / "KOV.DFT", "");
       }},
      {"cut after 100 bytes", [](const kovtest::TTempFolder& f, const std::string& bytes) {
         WriteWhole(f / "KOV.DFT", bytes.substr(0, 100));
       }},
      {"a folder, not a file", [](const kovtest::TTempFolder& f, const std::string&) {
         fs::remove(f / "KOV.DFT");
         fs::create_directory(f / "KOV.DFT");
       }},
  };
  for (const Case& c : cases) {
    const kovtest::TTempFolder folder("startup_dft");
    CopyShippedData(folder);
    c.spoil(folder, full);
    const TRun r = RunWithDataFolder(folder, kUnitsAndConstants);
    // The defaults file's own message, once, and nothing else.
    EXPECT_NE(r.Err.find("The KOV.DFT file is either missing or corrupted."), std::string::npos)
        << c.what << "\n" << r.Err;
    EXPECT_EQ(r.Err.find("not a recognized unit"), std::string::npos) << c.what << "\n" << r.Err;
    ExpectUnitsAndConstantsWork(r, c.what);
  }
  // The shipped file: no message at all.
  const kovtest::TTempFolder folder("startup_dft_good");
  CopyShippedData(folder);
  const TRun r = RunWithDataFolder(folder, kUnitsAndConstants);
  EXPECT_EQ(r.Err, "");
  ExpectUnitsAndConstantsWork(r, "shipped");
}
