// Equations of the main program whose left side is a Lookup cell: the cell
// takes the value that makes the equation hold, once the values on the right
// are known; the equation determines no variable.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/MinMax.h"
#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/Problems.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

using namespace kov;

namespace {

// Outcome of one solve together with the table it worked on. Read the cells through Form before
// calling Tables.Reset().
struct TRun {
  TBatchResult Result;
  TTableForm* Form = nullptr;
};

// Solves Text with a Lookup table "Lookup 1" of 10 rows and 2 blank columns.
TRun SolveWithLookupTable(const std::string& text) {
  TRun run;
  LoadEquationsText(text);
  // The table is created between loading and solving, so that the Lookup calls in the text find
  // "Lookup 1" when the solve starts.
  run.Form = NewLookupTable("Lookup 1", 10, 2);
  // ASSERT cannot be used in a function that returns a value, so the run continues after a failure
  // here, and Cell copes with a null Form.
  EXPECT_NE(run.Form, nullptr);
  run.Result = SolveLoadedWorkspace(false);
  return run;
}

// Reads one cell as a number and drops the text and input flag that GetMyCell also fills in.
// Without a form the result is BlankValue, the same as for an empty cell.
Extended Cell(TTableForm* form, int row, int col) {
  std::string text;
  uint8_t input = 0;
  return form ? form->GetMyCell(1, row, col, text, input, 2) : BlankValue;
}

bool Printed(const TBatchResult& r, const std::string& line) {
  // The added line breaks make only whole lines match: "y=2" is not found in "y=21". The first
  // output line can match too, but the last one only if it ends with a line break.
  return ("\n" + r.Output).find("\n" + line + "\n") != std::string::npos;
}

class LookupCellEquations : public ::testing::Test {
 protected:
  // Tables and Run are global, so they are put back here even when an ASSERT ended the test early.
  void TearDown() override {
    Tables.Reset();
    kov::Run.MinMaxRunning = false;
    kov::Run.ErrorCode = 0;
  }
};

}  // namespace

TEST_F(LookupCellEquations, TheCellTakesTheValueOfTheRightSide) {
  struct TCase {
    const char* text;
    int row, col;
    double cell;
    const char* printed;  // a line of the output, or ""
    const char* why;
  } cases[] = {
      {"z = 21\nLookup('Lookup 1', 3, 2) = z\ny = Lookup('Lookup 1', 3, 2)\n", 3, 2, 21, "y=21",
       "a known variable on the right; a later equation reads the cell"},
      {"Lookup('Lookup 1', 3, 2) = 7*3\n", 3, 2, 21, "", "no variable at all"},
      {"Lookup('Lookup 1', 5, 1) = 10/4\n", 5, 1, 2.5, "", "a quotient is not rescaled; a new equation is not taken for the last"},
      {"Lookup('Lookup 1', 2, 'Column2') = 5\ny = Lookup('Lookup 1', 2, 2)\n", 2, 2, 5, "y=5",
       "the column given by its name"},
      {"i = 2\nLookup('Lookup 1', i, 1) = 4\nLookup('Lookup 1', 1, 1) = Lookup('Lookup 1', i, 1)*2\n",
       1, 1, 8, "i=2", "a row given by a variable; a written cell read by the next writer"},
      {"Lookup('Lookup 1', 3, 2) = 7\nLookup('Lookup 1', 3, 2) = 8\ny = Lookup('Lookup 1', 3, 2)\n", 3,
       2, 8, "y=8", "the later writer of the same cell wins"},
      {"Lookup('Lookup 1', 2, 1) = 10\nb = LookupCellEmpty('Lookup 1', 2, 1)\n", 2, 1, 10, "b=1",
       "written before an equation after it reads the table"},
      {"Lookup('Lookup 1', 2, 1) = 10\nLookup('Lookup 1', 2, 1)*2 = y\n", 2, 1, 10, "y=20",
       "a left side that only begins with the call is an equation that reads the cell"},
  };
  for (const TCase& c : cases) {
    const TRun run = SolveWithLookupTable(c.text);
    EXPECT_EQ(run.Result.ExitCode, 0) << c.why << "\n" << run.Result.ErrorOutput;
    // Exact comparison is possible because every expected value, 2.5 included, has an exact binary
    // form.
    EXPECT_EQ(Cell(run.Form, c.row, c.col), static_cast<Extended>(c.cell)) << c.why;
    if (*c.printed) EXPECT_TRUE(Printed(run.Result, c.printed)) << c.why << "\n" << run.Result.Output;
    // Each case creates "Lookup 1" anew, so the table and the cells written by this case are
    // removed first.
    Tables.Reset();
  }
}

TEST_F(LookupCellEquations, ARowBelowTheTableAddsRows) {
  const TRun run = SolveWithLookupTable("z = 21\nLookup('Lookup 1', 12, 2) = z/3\ny = Lookup('Lookup 1', 12, 2)\n");
  EXPECT_EQ(run.Result.ExitCode, 0) << run.Result.ErrorOutput;
  // The table starts with 10 rows; writing to row 12 extends it just far enough, and the cell
  // receives 21/3 = 7.
  EXPECT_EQ(Tables.TableRows[tkLookup], 12);
  EXPECT_EQ(Cell(run.Form, 12, 2), 7);
  EXPECT_TRUE(Printed(run.Result, "y=7")) << run.Result.Output;
  EXPECT_EQ(Tables.AskToGrowLookup, 0);
}

TEST_F(LookupCellEquations, AWriterIsNotCountedAsAnEquation) {
  LoadEquationsText("z = 21\nLookup('Lookup 1', 3, 2) = z\ny = Lookup('Lookup 1', 3, 2)\n");
  ASSERT_NE(NewLookupTable("Lookup 1", 10, 2), nullptr);
  const TBatchResult r = SolveLoadedWorkspace(true);
  EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  // The text has three equations, but only those for z and y are counted, matching the two
  // variables. Searching from position 0 requires the output to begin with this sentence.
  EXPECT_EQ(r.Output.rfind("There are 2 equations and 2 variables.", 0), 0u) << r.Output;
}

TEST_F(LookupCellEquations, DuplicatedWritersFillAColumn) {
  const TRun run = SolveWithLookupTable("DUPLICATE i=1,12\n  Lookup('Lookup 1', i, 1) = i^2\nEND\n");
  EXPECT_EQ(run.Result.ExitCode, 0) << run.Result.ErrorOutput;
  EXPECT_EQ(Tables.TableRows[tkLookup], 12);
  // The loop writes one cell per copy, from 1 in row 1 to 144 in row 12; the last two rows do not
  // exist beforehand.
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(Cell(run.Form, i, 1), i * i) << "row " << i;
  // A blank cell reads as a huge marker value. The limit 1E3000 is far beyond the range of double,
  // so the comparison has to stay in extended precision.
  EXPECT_GT(Cell(run.Form, 1, 2), 1E3000L) << "the other column stays blank";
}

TEST_F(LookupCellEquations, ARightSideSolvedInABlockIsWrittenAfterIt) {
  // x^2 = 9 + x: x = (1 + sqrt(37))/2 = 3.5413812651...; the cell is x + 1.
  const TRun run = SolveWithLookupTable("x^2 = 9 + y\ny = x\nLookup('Lookup 1', 4, 1) = x + 1\n");
  EXPECT_EQ(run.Result.ExitCode, 0) << run.Result.ErrorOutput;
  // The positive root, about 3.54138, plus the 1 that the writer adds gives about 4.54138. Had the
  // cell been written before x and y were solved together, it would hold a value from their
  // starting guesses.
  const Extended expected = (1 + std::sqrt(37.0L)) / 2 + 1;
  EXPECT_NEAR(static_cast<double>(Cell(run.Form, 4, 1)), static_cast<double>(expected), 1E-5);
}

TEST_F(LookupCellEquations, RefusedWrites) {
  struct TCase {
    const char* text;
    int message;
    const char* why;
  } cases[] = {
      {"z = 1\nLookup('Lookup 1', z+1, 2) = 5\n", msgLookupSetExpression, "an expression as the row"},
      {"Lookup('Lookup 1', 3, 5) = 5\n", msgColumnOutsideTable, "a column beyond the table"},
  };
  for (const TCase& c : cases) {
    const TRun run = SolveWithLookupTable(c.text);
    EXPECT_NE(run.Result.ExitCode, 0) << c.why;
    // The colon after the number keeps a message number from matching the beginning of a longer
    // one.
    EXPECT_NE(run.Result.ErrorOutput.find("Error " + std::to_string(c.message) + ":"), std::string::npos)
        << c.why << "\n" << run.Result.ErrorOutput;
    Tables.Reset();
  }
  // A variable that only the writer names is determined by nothing.
  const TRun run = SolveWithLookupTable("Lookup('Lookup 1', 4, 1) = q\n");
  // The writer does not count as an equation, so q has none to determine it; the solve fails and
  // the cell is never written.
  EXPECT_NE(run.Result.ExitCode, 0);
  EXPECT_GT(Cell(run.Form, 4, 1), 1E3000L);  // still blank
}

TEST_F(LookupCellEquations, MinMaxLeavesTheCellOfItsAnswer) {
  // f = (x - 2.5)^2 + 1 is least at x = 2.5; the cell follows x through the
  // trials and keeps the last one, the answer.
  LoadEquationsText("f = (x - 2.5)^2 + 1\nLookup('Lookup 1', 1, 1) = 2*x\n");
  std::string problem;
  ASSERT_TRUE(ApplyVarInfoBytes("bounds.var", "x\t7\t0\t10\tF3\t1\t\r\n", problem)) << problem;
  TTableForm* form = NewLookupTable("Lookup 1", 10, 2);
  ASSERT_NE(form, nullptr);
  TMinMaxSettings& s = MinMaxSettings();
  // The variable indices stored in the settings below must belong to the main problem, so it is
  // made current before the names are looked up.
  MakeMainProblemCurrent();
  s.Maximise = 0;
  // The text has only been loaded so far, so the lookup may have to add the variable.
  s.Objective = static_cast<int16_t>(FindOrAddVariable("f", 0, 0));
  s.VarCount = 1;
  // The list of varied variables is filled from index 1, in step with VarCount.
  s.Vars[1] = static_cast<int16_t>(FindOrAddVariable("x", 0, 0));
  s.Method = 1;
  RunMinMaxCommand();
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  MakeMainProblemCurrent();
  const TVariableRec* x = Workspace.MainProblem->Var(FindVarIndex("x"));
  ASSERT_NE(x, nullptr);
  // The function is flat around its minimum: an error of 2E-3 in x changes f by only 4E-6, so x
  // cannot be expected much closer.
  EXPECT_NEAR(static_cast<double>(x->Value), 2.5, 2E-3);
  // Compared exactly with the x that was found, not with 5: the cell must come from the same final
  // evaluation as x, not from an earlier trial.
  EXPECT_EQ(Cell(form, 1, 1), 2 * x->Value);
}
