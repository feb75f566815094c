// The preferences file at the program's start and end: where it lives, that
// the end writes it (making its folder) and the next start reads it back.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "TestTempFolder.h"
#include "app/StartUp.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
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

}  // namespace
