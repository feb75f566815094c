// Shared set-up of the units tests: the shipped data folder, the message
// catalogue, the shipped units list and factory settings.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/BatchSolve.h"
#include "core/Globals.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/UserInterface.h"
#include "units/NamedConstants.h"
#include "units/UnitsList.h"

namespace kovtest {

inline std::string DataDir() { return std::string(KOV_SOURCE_DATA_DIR) + "/"; }

// Loads the shipped catalogue, units list and constants into the program's
// starting state that every test begins in; the test then starts with no
// pending error and factory settings.
class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::Program.ProgramDir = DataDir();
    kov::LoadMessageCatalogue();
    kov::SetFactoryDefaults();
    kov::LoadUnitsDatabase(kov::Program.ProgramDir);
    kov::LoadConstants(kov::Program.ProgramDir);
    kov::Run.Reset();
    kov::Settings.Reset();
  }
};

// The units check of compiled equations: the batch engine with the shipped
// units and constants, and units not filled in automatically.
class UnitsCheckFixture : public UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    kov::StartBatchEngine(DataDir());
    kov::LoadUnitsDatabase(kov::Program.ProgramDir);
    kov::LoadConstants(kov::Program.ProgramDir);
    kov::Settings.Preferences.AutoSetUnits = 0;
  }
  void TearDown() override {
    kov::Settings.Preferences.AutoSetUnits = 0;
    kov::Settings.UnitSystem.AngleUnit = 0;
    kov::Run.BatchMode = false;
  }
};

// Relative difference of two values.
inline long double RelDiff(long double a, long double b) {
  long double d = a - b;
  if (d < 0) d = -d;
  long double m = b < 0 ? -b : b;
  return m == 0 ? d : d / m;
}

}  // namespace kovtest
