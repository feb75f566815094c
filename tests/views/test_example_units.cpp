// The examples a user opens first show good practice: each solves with
// units on its inputs and its results, and the Solution window reports no
// unit problem for it (units_tour.txt shows a unit problem on purpose, and
// residuals_tour.txt a solve that fails).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/BatchSolve.h"
#include "app/DocumentFile.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "units/UnitsCheck.h"
#include "views/SolutionModel.h"
#include "views/SolutionState.h"

using namespace kov;

namespace {

// What the Solution window's main tab reports, with the reasons the Check
// Units command gives for each equation.
struct TUnitReport {
  int Count = 0;
  std::string Reasons;
};

TUnitReport MainTabUnitProblems() {
  kov::Run.BatchMode = false;
  SolutionView.Reset();
  bool tall = false;
  ActivateSolution(tall);
  TUnitReport report;
  report.Count = BuildSolutionPage("Main", 0).UnitProblems;
  for (const TUnitProblem& p : CheckUnitsOfProblem(nullptr, false))
    report.Reasons += (p.Equation ? p.Equation->Text : std::string("?")) + ": " + p.Text + "\n";
  kov::Run.ErrorCode = 0;
  return report;
}

TEST(ExampleUnits, EveryExampleShowsNoUnitProblem) {
  // The examples' directives ($AUTOSETUNITS) change preferences: kept aside.
  const TPreferencesRec preferences = Settings.Preferences;
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KOV_EXAMPLES_DIR)) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if (ext != ".txt" && ext != ".KOV") continue;
    if (name == "units_tour.txt" || name == "residuals_tour.txt") continue;
    // Its inputs are columns of its parametric table: it is solved by Solve Table.
    if (name == "table_tour.KOV" || name == "plot_tour.KOV") continue;
    // Its inputs are the input boxes of its diagram: it is solved in the diagram window.
    if (name == "diagram_tour.KOV") continue;
    // A document that a macro of the same name opens gets values from it.
    std::filesystem::path macro = entry.path();
    if (std::filesystem::exists(macro.replace_extension(".emf"))) continue;
    TBatchResult r;
    if (ext == ".KOV") {
      StartBatchEngine(FindDataFolder(""));
      ASSERT_TRUE(ReadDocument(false, entry.path().string())) << name;
      r = SolveLoadedWorkspace(false);
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      r = kovtest::SolveFresh(ss.str());
    }
    ASSERT_EQ(r.ExitCode, 0) << name << ": " << r.ErrorOutput;
    Settings.Preferences.ResidualUnits = 1;  // "Check units automatically", as shipped
    const TUnitReport report = MainTabUnitProblems();
    EXPECT_EQ(report.Count, 0) << name << ":\n" << report.Reasons;
    EXPECT_EQ(report.Reasons, "") << name;
    ++checked;
  }
  Settings.Preferences = preferences;
  SolutionView.Reset();
  kov::Run.Reset();
  EXPECT_GE(checked, 10);
}

}  // namespace
