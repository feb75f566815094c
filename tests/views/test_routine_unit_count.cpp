// The Solution window counts the unit problems of a Function's statements on
// the Function's own tab and in the main program's total.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "views/FormatDialogModel.h"
#include "views/SolutionModel.h"
#include "views/SolutionState.h"

using namespace kov;

namespace {

class RoutineUnitCount : public ::testing::Test {
 protected:
  void SetUp() override { SolutionView.Reset(); }
  void TearDown() override {
    Settings.Preferences.ShowArraysFlag = 0;
    Settings.Preferences.ResidualUnits = savedUnitsColumn_;
    kov::Run.Reset();
  }
  uint8_t savedUnitsColumn_ = Settings.Preferences.ResidualUnits;
};

TEST_F(RoutineUnitCount, FunctionTabAndMainTotal) {
  struct Case {
    const char* bUnits;
    int problems;
    const char* why;
  } cases[] = {
      {"s", 1, "f = a + b adds metres and seconds"},
      {"m", 0, "all in metres"},
  };
  for (const Case& c : cases) {
    SolutionView.Reset();
    const TBatchResult r = kovtest::SolveFresh(
        "Function f(a, b)\n  f = a + b\nEnd\nz = f(x, w)\nx = 2\nw = 3\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    Settings.Preferences.ShowArraysFlag = 1;
    Settings.Preferences.ResidualUnits = 1;
    const int f = FindRoutine("F");
    ASSERT_GT(f, 0);
    for (TLocalVarRec& l : Routine(f)->Locals) l.Units = l.Key == "B" ? c.bUnits : "m";
    // The call in the main program passes the parameters' own units.
    for (const char* name : {"x", "w", "z"}) {
      TProblemRec* m = Workspace.MainProblem;
      for (int i = 1; i <= m->Model.VariableCount; ++i)
        if (m->Var(i) && m->Var(i)->Name == name) m->Var(i)->Units = std::string(name) == "w" ? c.bUnits : "m";
    }
    ClearUnitsCheck();
    bool tall = false;
    const std::vector<TSolutionTab> tabs = ActivateSolution(tall);
    auto tab = std::find_if(tabs.begin(), tabs.end(), [](const TSolutionTab& t) { return t.Caption == "f"; });
    ASSERT_NE(tab, tabs.end()) << c.why;
    const TSolutionPage page = BuildSolutionPage(tab->Caption, tab->Number);
    EXPECT_EQ(page.UnitProblems, c.problems) << c.why;
    EXPECT_EQ(page.ShowCheckUnitsButton, c.problems > 0) << c.why;
    const TSolutionPage main = BuildSolutionPage(tabs[0].Caption, tabs[0].Number);
    EXPECT_EQ(main.UnitProblems, c.problems) << c.why;
    if (c.problems > 0) {
      // The button sits further from a routine's message than from the main one.
      EXPECT_EQ(page.CheckUnitsOffset, 35) << c.why;
      EXPECT_EQ(main.CheckUnitsOffset, 25) << c.why;
    }
  }
}

// The units a Function's statements suggest for its locals show on the
// Function's tab the first time it is drawn: its checks run before its list.
TEST_F(RoutineUnitCount, SuggestedLocalUnitsShowOnTheFirstPass) {
  const TBatchResult r = kovtest::SolveFresh("Function f(a)\n  y = 3 [m]\n  f = a + y\nEnd\nz = f(1)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Settings.Preferences.ShowArraysFlag = 1;
  Settings.Preferences.ResidualUnits = 1;
  const uint8_t keepAuto = Settings.Preferences.AutoSetUnits;
  Settings.Preferences.AutoSetUnits = 1;
  const int f = FindRoutine("F");
  ASSERT_GT(f, 0);
  for (TLocalVarRec& l : Routine(f)->Locals)
    if (l.Key == "Y") {
      l.Units.clear();
      l.AutoUnits = 0;
    }
  bool tall = false;
  const std::vector<TSolutionTab> tabs = ActivateSolution(tall);
  auto tab = std::find_if(tabs.begin(), tabs.end(), [](const TSolutionTab& t) { return t.Caption == "f"; });
  ASSERT_NE(tab, tabs.end());
  const TSolutionPage page = BuildSolutionPage(tab->Caption, tab->Number);
  ASSERT_EQ(page.Lists.size(), 1u);
  const auto y = std::find_if(page.Lists[0].Items.begin(), page.Lists[0].Items.end(),
                              [](const TSolutionItem& i) { return i.Name == "y"; });
  ASSERT_NE(y, page.Lists[0].Items.end());
  EXPECT_EQ(y->Units, "m");
  EXPECT_TRUE(y->AutoUnits);
  Settings.Preferences.AutoSetUnits = keepAuto;
}

// Undo of a format change puts units back, so the equations that use them
// are checked again: the count shown is the one a fresh check finds, after
// the first Undo and after the second one that restores the change.
TEST_F(RoutineUnitCount, UndoOfAUnitsChangeCountsAgain) {
  const TBatchResult r = kovtest::SolveFresh("a = 1\nb = 2\nc = 3\ny = a + b\nz = a + c\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Settings.Preferences.ResidualUnits = 1;
  TProblemRec* m = Workspace.MainProblem;
  ASSERT_EQ(Workspace.ProblemList.at(0), m);
  int a = 0;
  for (int i = 1; i <= m->Model.VariableCount; ++i)
    if (TVariableRec* v = m->Var(i)) {
      v->Units = "m";
      if (v->Name == "a") a = i;
    }
  ASSERT_GT(a, 0);
  // The change being undone gave a the units s: y = a + b and z = a + c each
  // add seconds to metres.
  const TVariableRec& va = *m->Var(a);
  SolutionView.UndoList.push_back({0, a, 0, std::abs(va.DisplayStyle), va.Format, "s", 0, 0});
  ClearUnitsCheck();
  EXPECT_EQ(BuildSolutionPage("Main", 0).UnitProblems, 0) << "all in metres";
  const auto freshCount = [] {
    ClearUnitsCheck();
    return BuildSolutionPage("Main", 0).UnitProblems;
  };
  struct Step {
    const char* units;
    int problems;
  };
  for (const Step step : {Step{"s", 2}, Step{"m", 0}, Step{"s", 2}}) {
    SCOPED_TRACE(step.units);
    UndoFormatChange();
    EXPECT_EQ(m->Var(a)->Units, step.units);
    EXPECT_EQ(BuildSolutionPage("Main", 0).UnitProblems, step.problems);
    EXPECT_EQ(freshCount(), step.problems);
  }
}

}  // namespace
