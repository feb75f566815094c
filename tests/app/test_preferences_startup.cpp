// The preferences file at the program's start and end: where it lives, that
// the end writes it (making its folder) and the next start reads it back.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestTempFolder.h"
#include "app/DocumentCommands.h"
#include "app/StartUp.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/UserInterface.h"

using namespace kov;

namespace {

TEST(PreferencesAtStartAndEnd, WrittenAtTheEndAndReadAtTheStart) {
  kovtest::TTempFolder tmp("prefstart");
  const std::string savedDir = Program.ProgramDir;
  Settings.Reset();
  SetFactoryDefaults();
  const char* before = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = before ? before : "";
  ::setenv("XDG_CONFIG_HOME", tmp.Path().c_str(), 1);
  EXPECT_EQ(DefaultPreferencesFileName(), tmp.Dir() + "kovrix/KOV.PRF");

  // No file yet: nothing is read and nothing is reported.
  HeadlessUI().Shown.clear();
  EXPECT_FALSE(ReadPreferencesAtStartUp());
  EXPECT_TRUE(HeadlessUI().Shown.empty());
  EXPECT_EQ(Settings.PreferencesFileName, tmp.Dir() + "kovrix/KOV.PRF");

  Settings.SavedStopCriteria.MaxIterations = 555;
  Settings.RecentFileList = {"/docs/a.kov"};
  ASSERT_TRUE(WritePreferencesAtEnd());
  EXPECT_TRUE(std::filesystem::exists(tmp / "kovrix" / "KOV.PRF"));

  Settings.Reset();
  SetFactoryDefaults();
  ASSERT_TRUE(ReadPreferencesAtStartUp());
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 555);
  EXPECT_EQ(Settings.RecentFileList, std::vector<std::string>{"/docs/a.kov"});
  EXPECT_EQ(Program.ProgramDir, savedDir);
  if (before)
    ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  Settings.Reset();
}

// A preferences file that cannot be read whole is no reason to speak at
// every start: the factory settings stay in force, nothing is shown, and the
// next store of the settings replaces the file.
TEST(PreferencesAtStartAndEnd, AnUnreadableFileGivesTheFactorySettingsWithoutAMessage) {
  kovtest::TTempFolder tmp("prefbroken");
  const char* before = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = before ? before : "";
  ::setenv("XDG_CONFIG_HOME", tmp.Path().c_str(), 1);
  Settings.Reset();
  SetFactoryDefaults();
  const int factoryIterations = Settings.StopCriteria.MaxIterations;
  Settings.SavedStopCriteria.MaxIterations = factoryIterations + 7;
  Settings.PreferencesFileName.clear();
  ASSERT_TRUE(WritePreferencesAtEnd());
  const std::filesystem::path file = tmp / "kovrix" / "KOV.PRF";
  std::string whole;
  {
    std::ifstream in(file, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(whole.size(), 40u);

  struct TCase {
    const char* what;
    std::string bytes;  // the file's bytes; none: a folder of that name
    bool folder;
  };
  const TCase cases[] = {{"empty", "", false},
                         {"cut short", whole.substr(0, 30), false},
                         {"cut in half", whole.substr(0, whole.size() / 2), false},
                         {"not a file", "", true}};
  for (const TCase& c : cases) {
    std::filesystem::remove_all(file);
    if (c.folder) {
      std::filesystem::create_directories(file);
    } else {
      std::ofstream(file, std::ios::binary) << c.bytes;
    }
    Settings.Reset();
    SetFactoryDefaults();
    Settings.PreferencesFileName.clear();
    HeadlessUI().Shown.clear();
    ForgetReportedMessage();
    for (int start = 0; start < 3; ++start) EXPECT_FALSE(ReadPreferencesAtStartUp()) << c.what;
    EXPECT_TRUE(HeadlessUI().Shown.empty()) << c.what << ": " << HeadlessUI().Shown.front();
    EXPECT_TRUE(LastReportedMessage().empty()) << c.what << ": " << LastReportedMessage();
    EXPECT_EQ(Settings.StopCriteria.MaxIterations, factoryIterations) << c.what;
  }
  // The next store replaces the damaged file with a sound one.
  std::filesystem::remove_all(file);
  std::ofstream(file, std::ios::binary) << whole.substr(0, 30);
  Settings.Reset();
  SetFactoryDefaults();
  Settings.PreferencesFileName.clear();
  EXPECT_FALSE(ReadPreferencesAtStartUp());
  ASSERT_TRUE(WritePreferencesAtEnd());
  Settings.Reset();
  SetFactoryDefaults();
  EXPECT_TRUE(ReadPreferencesAtStartUp());
  if (before)
    ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  Settings.Reset();
}

// The frame's placement is the user's own setting: it is written into the
// user's settings folder, never beside the program (a read-only installation
// cannot keep it there, and users of one installation would overwrite each
// other's); a copy beside the program is read while the user has none.
TEST(PreferencesAtStartAndEnd, TheWindowPlacementIsTheUsersAndTheInstallationsCopyOnlyItsDefault) {
  kovtest::TTempFolder home("placement_home");
  kovtest::TTempFolder install("placement_install");
  const char* before = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = before ? before : "";
  ::setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
  const std::string installed = install.Dir() + "KOV.ini";
  ASSERT_TRUE(WriteWindowPlacement(installed, 0, 10, 20, 800, 600));
  const std::string own = home.Dir() + "kovrix/KOV.ini";
  EXPECT_EQ(WindowPlacementFile(), own);
  EXPECT_EQ(WindowPlacementFileToRead(install.Dir()), installed) << "the default while the user has none";
  std::filesystem::create_directories(home / "kovrix");
  ASSERT_TRUE(WriteWindowPlacement(WindowPlacementFile(), 0, 30, 40, 1000, 700));
  EXPECT_EQ(WindowPlacementFileToRead(install.Dir()), own);
  int state = 0, left = 0, top = 0, width = 0, height = 0;
  ASSERT_TRUE(ReadWindowPlacement(WindowPlacementFileToRead(install.Dir()), state, left, top, width, height));
  EXPECT_EQ(left, 30);
  ASSERT_TRUE(ReadWindowPlacement(installed, state, left, top, width, height));
  EXPECT_EQ(left, 10) << "the installation's copy is untouched";
  if (before)
    ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
