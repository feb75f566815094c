// A compile that ends after a message it showed is reported in a batch run
// under that message's number, never as a cancel by the user (58).
#include <gtest/gtest.h>

#include <string>

#include "app/BatchSolve.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"

using namespace kov;

TEST(BatchFailureNumbers, TheMessageShownIsTheFailure) {
  struct TCase {
    const char* text;
    int number;
    const char* output;  // the whole error line
    const char* why;
  } cases[] = {
      {"$TABSTOPS 1 2 3 4 5 6\nx = 1\n", 607, "Error 607: Syntax error in the TABSTOPS directive.\n",
       "a sixth tab stop"},
      {"$TABSTOPS 1 fast\nx = 1\n", 607, "Error 607: Syntax error in the TABSTOPS directive.\n",
       "a word that is no unit"},
      {"$IntegralTable t:0.1, x+1\ny = integral(1, t, 0, 1)\nx = 1\n", 607,
       "Error 607: Syntax error in the IntegralTable directive.  Note that only variables, not "
       "algebraic expressions, can appear in the Integral table.\n",
       "an expression as a column of the Integral table"},
      {"$IntegralTable t:0.1, ,\ny = integral(1, t, 0, 1)\n", 607,
       "Error 607: Syntax error in the $IntegralTable directive.\n", "no column named"},
      {"MODULE M(a : b)\n  b = a + c\nEND\nCALL M(2 : y)\n", 251,
       "Error 251: There is one equation and 2 variables.  Module M is underspecified and cannot be "
       "solved.\n",
       "a Module short of an equation: nobody can answer the offer of the Debug window"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = SolveEquationsText(c.text, false);
    EXPECT_EQ(r.ExitCode, 1) << c.why;
    EXPECT_EQ(r.MessageNumber, c.number) << c.why;
    EXPECT_EQ(r.ErrorOutput, c.output) << c.why;
  }
  // Tab stops that are right take nothing from the solve.
  const TBatchResult good = SolveEquationsText("$TABSTOPS 1 2 CM\nx = 1\n", false);
  EXPECT_EQ(good.ExitCode, 0) << good.ErrorOutput;
  EXPECT_EQ(good.Output, "x=1\n");
}
