// The warnings list of a calculation: the preference and the probing phase
// of a block, duplicates, the line limit, the table-run prefix and the
// removal of the warnings of a failed attempt.
#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <string>

#include "core/RunState.h"
#include "core/Warnings.h"
#include "core/Settings.h"
#include "app/Workspace.h"
#include "core/Records.h"
#include "core/Services.h"
#include "core/WorkspaceState.h"

using namespace kov;

namespace {

// The warnings list, the preference and the run state are global, so the fixture resets them
// before and after each test. A line left over from one test would shift the sizes the next one
// checks, or make its warning count as a duplicate.
class WarningsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearWarningsAfter(0);
    Warnings.WarningMark = 0;
    Settings.Preferences.DisplayWarningsPref = 1;
    kov::Run.TableRunNumber = 0;
    kov::Run.CurrentTableName.clear();
    // Makes problem_ the current problem, the one whose Work fields AddWarning consults. The
    // optional lets the scope begin here and end in TearDown.
    current_.emplace(&problem_);
  }
  void TearDown() override {
    ClearWarningsAfter(0);
    Settings.Preferences.DisplayWarningsPref = 0;
    kov::Run.TableRunNumber = 0;
    kov::Run.CurrentTableName.clear();
    current_.reset();
  }
  // Declared before current_, so it is destroyed after it and the scope never outlives its
  // problem.
  TProblemRec problem_;
  std::optional<TCurrentProblemScope> current_;
};

}  // namespace

TEST_F(WarningsTest, EachWarningIsFollowedByABlankLine) {
  AddWarning("Property out of range", false);
  AddWarning("Second warning", false);
  // Two lines per warning, the text and a line holding one space, so two warnings give 4 lines and
  // the mark follows to 4.
  ASSERT_EQ(Warnings.WarningLines.size(), 4u);
  EXPECT_EQ(Warnings.WarningLines[0], "Property out of range");
  EXPECT_EQ(Warnings.WarningLines[1], " ");
  EXPECT_EQ(Warnings.WarningLines[2], "Second warning");
  EXPECT_TRUE(Warnings.WarningsPending);
  EXPECT_EQ(Warnings.WarningMark, 4);
}

TEST_F(WarningsTest, TheSameWarningIsShownOnce) {
  AddWarning("T is below the triple point", false);
  AddWarning("T is below the triple point", false);
  EXPECT_EQ(Warnings.WarningLines.size(), 2u);
  EXPECT_EQ(Warnings.WarningMark, 2);
  // The comparison is case-sensitive: "t" instead of "T" makes a new warning, and 2 lines become
  // 4.
  AddWarning("t is below the triple point", false);  // another text
  EXPECT_EQ(Warnings.WarningLines.size(), 4u);
}

TEST_F(WarningsTest, PreferenceOffDropsUnforcedWarnings) {
  Settings.Preferences.DisplayWarningsPref = 0;
  AddWarning("not wanted", false);
  EXPECT_TRUE(Warnings.WarningLines.empty());
  EXPECT_FALSE(Warnings.WarningsPending);
  AddWarning("forced", true);
  ASSERT_EQ(Warnings.WarningLines.size(), 2u);
  EXPECT_EQ(Warnings.WarningLines[0], "forced");
  EXPECT_TRUE(Warnings.WarningsPending);
}

TEST_F(WarningsTest, BlockBeforeItsNewtonIterationIsNotReported) {
  struct Case { int block; int iteration; bool force; bool added; };
  const Case cases[] = {
      {1, 0, false, false},  // probing the block's equations
      {1, 0, true, true},    // forced anyway
      {1, 1, false, true},   // the iteration runs
      {0, 0, false, true},   // no block being solved
  };
  for (const Case& c : cases) {
    // Each case adds the same text "w", so without emptying the list the second accepted case
    // would be dropped as a duplicate. It also brings WarningsPending back to false.
    ClearWarningsAfter(0);
    problem_.Work.CurrentBlock = c.block;
    problem_.Work.Iteration = c.iteration;
    AddWarning("w", c.force);
    EXPECT_EQ(!Warnings.WarningLines.empty(), c.added)
        << c.block << " " << c.iteration << " " << c.force;
    EXPECT_EQ(Warnings.WarningsPending, c.added);
  }
}

TEST_F(WarningsTest, TableRunsPrefixTheRun) {
  kov::Run.TableRunNumber = 3;
  kov::Run.CurrentTableName = "Table 1";
  AddWarning("x is negative", false);
  // With no table name the prefix shrinks to the run alone. The run number is part of the line, so
  // the same text from run 4 is not a duplicate of the one from run 3.
  kov::Run.CurrentTableName.clear();
  kov::Run.TableRunNumber = 4;
  AddWarning("x is negative", false);
  ASSERT_EQ(Warnings.WarningLines.size(), 4u);
  EXPECT_EQ(Warnings.WarningLines[0], "Table 1, Run 3: x is negative");
  EXPECT_EQ(Warnings.WarningLines[2], "Run 4: x is negative");
}

TEST_F(WarningsTest, AfterTheLimitOneNoticeThenNothing) {
  // 62 warnings, each with its blank line, fill 124 lines; the window's list
  // counts one line more (the empty one after the last line break), so the
  // 63rd warning finds 125 lines and the notice becomes line 126.
  for (int i = 1; i <= 62; ++i) AddWarning("warning " + std::to_string(i), false);
  ASSERT_EQ(Warnings.WarningLines.size(), 124u);
  EXPECT_EQ(Warnings.WarningLines[122], "warning 62");
  AddWarning("warning 63", false);
  // The dropped warning 63 adds two lines to the 124: index 124, then the notice at index 125.
  ASSERT_EQ(Warnings.WarningLines.size(), 126u);
  EXPECT_EQ(Warnings.WarningLines[125], "Additional warnings are not displayed...") << "line 126";
  EXPECT_EQ(std::count(Warnings.WarningLines.begin(), Warnings.WarningLines.end(), "warning 63"), 0);
  AddWarning("warning 64", false);
  // Forcing gets past the preference and the probing phase, but not past the line limit.
  AddWarning("warning 65", true);
  EXPECT_EQ(Warnings.WarningLines.size(), 126u)
      << "later warnings are dropped, the notice stays single";
  EXPECT_EQ(Warnings.WarningMark, 126);
  EXPECT_TRUE(Warnings.WarningsPending);
}

TEST_F(WarningsTest, ClearingAfterAMarkRemovesTheLaterWarnings) {
  AddWarning("kept", false);
  // The mark is 2 here, the text and its blank line. The next two warnings bring the list to 6
  // lines, and clearing after the mark cuts it back to 2.
  const int mark = Warnings.WarningMark;
  AddWarning("from a failed attempt", false);
  AddWarning("also failed", false);
  ClearWarningsAfter(mark);
  ASSERT_EQ(Warnings.WarningLines.size(), 2u);
  EXPECT_EQ(Warnings.WarningLines[0], "kept");
  EXPECT_TRUE(Warnings.WarningsPending) << "warnings are left";
  ClearWarningsAfter(10);  // beyond the end: nothing to remove
  EXPECT_EQ(Warnings.WarningLines.size(), 2u);
  ClearWarningsAfter(0);
  EXPECT_TRUE(Warnings.WarningLines.empty());
  EXPECT_FALSE(Warnings.WarningsPending);
}

TEST_F(WarningsTest, ClearingEverythingAfterAMarkOfAnEmptyListClearsPending) {
  AddWarning("only", false);
  // Emptying the list directly leaves WarningsPending set. ClearWarningsAfter(1) finds no line to
  // remove but must still bring the flag into line with the empty list.
  Warnings.WarningLines.clear();  // the window was emptied by hand
  ClearWarningsAfter(1);
  EXPECT_FALSE(Warnings.WarningsPending);
}

TEST_F(WarningsTest, LongTextsAreCut) {
  AddWarning(std::string(400, 'w'), false);
  ASSERT_FALSE(Warnings.WarningLines.empty());
  // No table run is active, so no prefix takes up room and the 400 characters are cut to 255.
  EXPECT_EQ(Warnings.WarningLines[0].size(), 255u);
}
