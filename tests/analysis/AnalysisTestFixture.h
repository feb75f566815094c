// What the analysis tests share: a fresh batch engine, workspace and tables
// for each test, the run log as one text, and the reference data sets of
// tests/analysis/data ("y x" lines under a header of "#" lines).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "app/CommandState.h"
#include "app/Workspace.h"
#include "core/Globals.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "tables/TableState.h"

namespace kov {

struct TDataSet {
  std::vector<Extended> X, Y;
};

inline TDataSet ReadDataSet(const std::string& name) {
  std::ifstream f(std::string(KOV_TEST_DATA_DIR) + "/" + name);
  TDataSet d;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    long double y = 0, x = 0;
    if (in >> y >> x) {
      d.Y.push_back(y);
      d.X.push_back(x);
    }
  }
  return d;
}

class AnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    kov::Run.BatchMode = true;
    ResetWorkspace();
    Tables.Reset();
    Commands.SolveTable.Reset();
    HeadlessUI().RunLog.clear();
  }
  void TearDown() override {
    kov::Run.BatchMode = false;
    kov::Run.UncertaintyMode = kov::Run.UncertaintyTableMode = false;
    Tables.Reset();
  }
  std::string Log() const {
    std::string all;
    for (const std::string& line : HeadlessUI().RunLog) all += line + "\n";
    return all;
  }
};

}  // namespace kov
