// The outcome that the Solve and Check commands return to their callers:
// status, message number and the message as the user saw it, and what the
// block solve came to. Expected texts are the catalogue's wording with the
// parameters filled in by hand.
#include <gtest/gtest.h>

#include <string>

#include "app/BatchSolve.h"
#include "app/SolveCommand.h"
#include "core/Globals.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "e2e/E2eSupport.h"

using namespace kov;

namespace {

const char* StatusName(TSolveStatus s) {
  switch (s) {
    case TSolveStatus::Solved: return "solved";
    case TSolveStatus::Checked: return "checked";
    case TSolveStatus::Failed: return "failed";
    case TSolveStatus::Cancelled: return "cancelled";
  }
  return "?";
}

struct TOutcomeCase {
  const char* text;
  bool checkOnly;
  TSolveStatus status;
  int number;
  const char* message;  // the whole message text, or "" for none
  const char* why;
};

TEST(SolveResult, StatusNumberAndMessageOfEachOutcome) {
  const TOutcomeCase cases[] = {
      {"x+y=3\nx-y=1", false, TSolveStatus::Solved, 0, "", "a square linear system"},
      {"x+y=3\nx-y=1", true, TSolveStatus::Checked, 0, "", "the Check command"},
      {"x=3\nx=4", false, TSolveStatus::Failed, 310,
       "The value of variable x has been previously set.", "message 310 with the name filled in"},
      {"x=3\nx=4", true, TSolveStatus::Failed, 310,
       "The value of variable x has been previously set.", "found by the Check command too"},
      {"a=1\nb = 2*/3", false, TSolveStatus::Failed, 3,
       "There is a syntax error in this equation.", "a compile error"},
      {"x = 1/0", false, TSolveStatus::Failed, 4,
       "Evaluation of this equation resulted in division by zero.", "an evaluation error"},
      {"x+y=3\nx-y=z", false, TSolveStatus::Failed, 47,
       "There are 2 equations and 3 variables.  The problem is underspecified and cannot be solved.",
       "degrees of freedom: the counts, without the question of the window"},
  };
  for (const TOutcomeCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text, c.checkOnly);
    const TSolveResult& o = r.Outcome;
    EXPECT_STREQ(StatusName(o.Status), StatusName(c.status)) << c.why;
    EXPECT_EQ(o.MessageNumber, c.number) << c.why;
    EXPECT_EQ(o.MessageText, c.message) << c.why;
    EXPECT_EQ(o.FailingBlock, 0) << c.why;
  }
}

TEST(SolveResult, TheCheckCommandReturnsTheCounts) {
  const TSolveResult o = kovtest::SolveFresh("x+y=3\nx-y=1\nz=2", true).Outcome;
  ASSERT_EQ(o.Status, TSolveStatus::Checked);
  EXPECT_EQ(o.CountsText.rfind("There are 3 equations and 3 variables.", 0), 0u) << o.CountsText;
  EXPECT_TRUE(kovtest::SolveFresh("x+y=3\nx-y=1", false).Outcome.CountsText.empty())
      << "the Solve command shows no counts";
}

TEST(SolveResult, AnIterationLimitNamesTheBlockAndTheIterations) {
  // No real x satisfies x^2 + x^2 + 1 = 0: Newton runs to the factory limit
  // of 250 iterations in the one block of two unknowns.
  const TSolveResult o = kovtest::SolveFresh("x^2+y^2+1=0\nx-y=0").Outcome;
  EXPECT_EQ(o.Status, TSolveStatus::Failed);
  EXPECT_EQ(o.MessageNumber, 57);
  EXPECT_EQ(o.FailingBlock, 1);
  EXPECT_GT(o.Iterations, 250) << "the limit was passed";
  EXPECT_NE(o.MessageText.find("failed to converge after 250 iterations while solving "
                               "equations in Block 1."),
            std::string::npos)
      << o.MessageText;
}

TEST(SolveResult, ASolvedBlockCountsItsIterations) {
  // A nonlinear block of two unknowns needs more than one Newton step from
  // the factory guess of 1 and converges well inside the limit.
  const TSolveResult o = kovtest::SolveFresh("x^2 + y = 7\nx - y = -1").Outcome;
  ASSERT_EQ(o.Status, TSolveStatus::Solved) << o.MessageText;
  EXPECT_GT(o.Iterations, 1);
  EXPECT_LT(o.Iterations, 50);
  EXPECT_EQ(o.FailingBlock, 0);
  // One-unknown equations are solved without a block iteration.
  EXPECT_EQ(kovtest::SolveFresh("x = 2\ny = x^2").Outcome.Iterations, 0);
}

// A user interface whose stop button is pressed after a few polls.
class TStopPressedUI : public THeadlessInterface {
 public:
  int Polls = 0;
  bool PollUserBreak() override { return ++Polls > 3; }
  uint32_t TickCount() override { return Now += 300; }
  uint32_t Now = 1000;
};

TEST(SolveResult, AStoppedCalculationIsCancelled) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  TStopPressedUI ui;
  SetUserInterface(&ui);
  const TBatchResult r = SolveEquationsText(
      "FUNCTION f(x)\n  k := 0\n  REPEAT\n    k := k + 1\n  UNTIL (k < 0)\n  f := k\nEND\n"
      "y = f(1)\n",
      false);
  SetUserInterface(nullptr);
  kov::Run.StopRequested = false;
  EXPECT_EQ(r.Outcome.Status, TSolveStatus::Cancelled);
  EXPECT_EQ(r.Outcome.MessageNumber, 58);
  EXPECT_EQ(r.Outcome.MessageText, "Calculations cancelled by user.");
}

}  // namespace
