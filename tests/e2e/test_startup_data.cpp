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

// The solution stands; a run that reported an error on the way (a damaged
// start-up file) still ends with exit code 1.
void ExpectUnitsAndConstantsWork(const TRun& r, const std::string& what, int exitCode = 0) {
  ASSERT_EQ(r.ExitCode, exitCode) << what << "\n" << r.Err;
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
    ExpectUnitsAndConstantsWork(r, c.what, 1);
  }
  // The shipped file: no message at all.
  const kovtest::TTempFolder folder("startup_dft_good");
  CopyShippedData(folder);
  const TRun r = RunWithDataFolder(folder, kUnitsAndConstants);
  EXPECT_EQ(r.Err, "");
  ExpectUnitsAndConstantsWork(r, "shipped");
}

TEST(StartupDataE2E, BadNumbersInTheUnitsAndConstantsFilesAreReportedWithTheirLine) {
  struct Case {
    const char* file;
    std::string text;
    const char* message;  // expected on stderr
    const char* probe;    // an equations text that uses the entries kept
    const char* name;
    long double value;
  } cases[] = {
      // Digit grouping is no decimal mark: read as 9807 before.
      {"Constants.txt",
       "//Name\tDescription\tSIValue\tSIUnits\tEngValue\tEngUnits\n"
       "two#\tTwo\t2.5\t-\t2.5\t-\n"
       "three#\tThree\t3\t-\t3\t-\n"
       "g#\tGravity\t9,807\tm/s^2\t32,17\tft/s^2\n",
       "The offending line is g#\tGravity\t9,807\tm/s^2\t32,17\tft/s^2", "a = two# + three#\n",
       "a", 5.5L},
      // "inf" is no value a constant can hold: read as 1E3999 before.
      {"Constants.txt",
       "//Name\tDescription\tSIValue\tSIUnits\tEngValue\tEngUnits\n"
       "two#\tTwo\t2.5\t-\t2.5\t-\n"
       "big#\tBig\tinf\t-\tinf\t-\n",
       "The offending line is big#\tBig\tinf\t-\tinf\t-", "a = two#\n", "a", 2.5L},
      {"UNITS.TXT", "$Length (L)\nm 1\nft 0.3048\nyd 9,144\n",
       "9,144 can not be converted into a number.  Please check the equation yd 9,144",
       "a = convert(ft, m)\n", "a", 0.3048L},
      {"UNITS.TXT", "$Length (L)\nm 1\nft 0.3048\nyd INF\n",
       "INF can not be converted into a number.  Please check the equation yd INF",
       "a = convert(ft, m)\n", "a", 0.3048L},
  };
  // Each bad line is reported and left out; the entries before it are kept.
  for (const Case& c : cases) {
    const kovtest::TTempFolder folder("startup_numbers");
    CopyShippedData(folder);
    WriteWhole(folder / c.file, c.text);
    const TRun r = RunWithDataFolder(folder, c.probe);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << c.text << "\n" << r.Err;
    // The run goes on; where the message was said as an error it ends with 1.
    const bool saidAsError = r.Err.find("Error") != std::string::npos;
    ASSERT_EQ(r.ExitCode, saidAsError ? 1 : 0) << c.text << "\n" << r.Err;
    EXPECT_EQ(kovtest::NumericValues(r.Out)[c.name], c.value) << c.text;
  }
}

TEST(StartupDataE2E, ACutMessageFileNamesTheMissingNumber) {
  const kovtest::TTempFolder folder("startup_messages");
  CopyShippedData(folder);
  // Keep the header and messages 1 and 2 only, as a copy cut short would.
  const std::string full = ReadWhole(folder / "messages.txt");
  const size_t third = full.find("\n3\t");
  ASSERT_NE(third, std::string::npos);
  WriteWhole(folder / "messages.txt", full.substr(0, third + 1));
  // Two equations in three variables fail with a message above 2.
  const TRun r = RunWithDataFolder(folder, "x + y + z = 1\nx = 2\n");
  ASSERT_EQ(r.ExitCode, 1) << r.Out;
  ASSERT_EQ(r.Err.rfind("Error ", 0), 0u) << r.Err;
  // The text names the number the file lacks (one above 2), never an empty text.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      r.Err, m, std::regex("Message ([0-9]+) is missing from the message file messages.txt")))
      << r.Err;
  EXPECT_GT(std::stoi(m[1].str()), 2) << r.Err;
}
