// The examples a user opens first show good practice: each solves with
// units on its inputs and its results, and the Solution window reports no
// unit problem for it (units_tour.txt shows a unit problem on purpose, and
// residuals_tour.txt a solve that fails).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/BatchSolve.h"
#include "app/DocumentFile.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramModel.h"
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

// The diagram example's hot area is where its picture draws the heater: a
// click anywhere on the pictured box opens the heater's details, and the
// outline Ctrl+Shift shows lies on the box. The box is read from the
// picture's own drawing (its rect element), not from the hot area.
TEST(ExampleDiagram, TheHeatersHotAreaCoversThePicturedHeater) {
  StartBatchEngine(FindDataFolder(""));
  ASSERT_TRUE(ReadDocument(false, std::string(KOV_EXAMPLES_DIR) + "/diagram_tour.KOV"));
  const TDiagramModel& m = Diagram();
  ASSERT_TRUE(m.Main.Background.Present);
  const std::string picture(m.Main.Background.Bits.begin(), m.Main.Background.Bits.end());
  std::smatch box;
  ASSERT_TRUE(std::regex_search(picture, box,
                                std::regex("<rect x='([0-9]+)' y='([0-9]+)' width='([0-9]+)' height='([0-9]+)'")))
      << picture;
  const int left = std::stoi(box[1]) + m.Main.Background.OriginX;
  const int top = std::stoi(box[2]) + m.Main.Background.OriginY;
  const int right = left + std::stoi(box[3]);
  const int bottom = top + std::stoi(box[4]);
  const TDiagramHotArea* heater = nullptr;
  for (const TDiagramHotArea& h : m.HotAreas)
    if (h.Name == "Heater details") heater = &h;
  ASSERT_NE(heater, nullptr);
  EXPECT_EQ(heater->Bounds.Left, left);
  EXPECT_EQ(heater->Bounds.Top, top);
  EXPECT_EQ(heater->Bounds.Right, right);
  EXPECT_EQ(heater->Bounds.Bottom, bottom);
  kov::Run.Reset();
}

}  // namespace
