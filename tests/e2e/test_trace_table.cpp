// The lookup table "TRACE": a Solve of traced variables leaves their
// iteration history as a lookup table, replaced at the next Solve and kept
// in a document saved after it (kovsolve --macro). The root of
// x^3 + 2x + 1 = 10 was found by bisection outside the program; the
// iterates are Newton's method worked by hand on the two equations.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/BatchSolve.h"
#include "app/DocumentFile.h"
#include "core/Globals.h"
#include "e2e/E2eSupport.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

using namespace kov;

namespace {

constexpr const char* Traced = "$TRACE x y\nx^3 + y = 10\ny = 2*x + 1\n";
constexpr double RootX = 1.7624963764553605;  // x^3 + 2x - 9 = 0

// Newton's method on F1 = x^3 + y - 10, F2 = y - 2x - 1 from the guess
// (1, 1): the Jacobian [[3x^2, 1], [-2, 1]] gives the step in closed form,
// dx = (F2 - F1) / (3x^2 + 2), dy = 2 dx - F2. First step: F = (-8, -2),
// dx = 6/5, dy = 4.4; F2 is linear and stays 0 after it.
struct TIterate {
  double X, Y;
};
constexpr TIterate NewtonIterates[] = {
    {1, 1},
    {2.2, 5.4},
    {1.833898305084746, 4.667796610169492},
    {1.764786363620913, 4.529572727241826},
    {1.762498822970283, 4.524997645940566},
    {1.7624963764581565, 4.5249927529163125},
};

struct TTrace {
  const TTableColumn* Columns = nullptr;  // null when the lookup window has no TRACE
  int Rows = 0;
  int Tabs = 0;  // tables named TRACE
};
TTrace FindTrace() {
  TTrace t;
  const TTableForm* form = Tables.TableForms[tkLookup].get();
  if (!form) return t;
  for (const std::string& name : form->TabCaptions()) t.Tabs += name == "TRACE" ? 1 : 0;
  const int tab = form->FindTab("TRACE");
  if (tab < 0) return t;
  t.Columns = form->TableColumns(tab + 1);
  t.Rows = form->TableRowCount(tab + 1);
  return t;
}

void ExpectHistoryOfTheSolve(const TTrace& t) {
  const TTableColumn* c = t.Columns;
  const int rows = t.Rows;
  EXPECT_EQ(t.Tabs, 1);
  ASSERT_NE(c, nullptr);
  const TTableColumn* x = c->Next.get();
  ASSERT_NE(x, nullptr);
  const TTableColumn* y = x->Next.get();
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->Next, nullptr);
  EXPECT_EQ(c->Header, "Iteration");
  // Both unknowns are solved together in the first (and only) block.
  EXPECT_EQ(x->Header, "x\rBlk 1");
  EXPECT_EQ(y->Header, "y\rBlk 1");
  ASSERT_GE(rows, 3);
  ASSERT_GT(static_cast<int>(x->Values.size()), rows);
  ASSERT_GT(static_cast<int>(y->Values.size()), rows);
  for (int r = 1; r <= rows; ++r) EXPECT_EQ(c->Values[static_cast<size_t>(r)], r);
  // Row 1 is the guess, each further row one Newton iteration. The solver's
  // difference-quotient Jacobian is off the exact one by about 1e-5, which
  // moves the iterates by less than the tolerance.
  EXPECT_EQ(rows, static_cast<int>(std::size(NewtonIterates)));
  for (int r = 1; r <= rows && r <= static_cast<int>(std::size(NewtonIterates)); ++r) {
    const TIterate& want = NewtonIterates[r - 1];
    EXPECT_NEAR(static_cast<double>(x->Values[static_cast<size_t>(r)]), want.X, 1e-4 * want.X) << r;
    EXPECT_NEAR(static_cast<double>(y->Values[static_cast<size_t>(r)]), want.Y, 1e-4 * want.Y) << r;
  }
  // The history starts at the guess (1) and ends at the solution.
  EXPECT_EQ(x->Values[1], 1);
  EXPECT_NEAR(static_cast<double>(x->Values[static_cast<size_t>(rows)]), RootX, 1e-9);
  EXPECT_NEAR(static_cast<double>(y->Values[static_cast<size_t>(rows)]), 2 * RootX + 1, 1e-9);
}

TEST(TraceTable, ASolveOfTracedVariablesLeavesTheirHistory) {
  ASSERT_EQ(kovtest::SolveFresh(Traced).Outcome.Status, TSolveStatus::Solved);
  ExpectHistoryOfTheSolve(FindTrace());
  // The next Solve replaces the table and leaves the other lookup tables.
  ASSERT_NE(NewLookupTable("data", 2, 2), nullptr);
  LoadEquationsText(Traced);
  ASSERT_EQ(SolveLoadedWorkspace(false).Outcome.Status, TSolveStatus::Solved);
  ExpectHistoryOfTheSolve(FindTrace());
  EXPECT_GE(Tables.TableForms[tkLookup]->FindTab("data"), 0);
  // Without $TRACE no table is made.
  Tables.Reset();
  kovtest::SolveFresh("x = 2\n");
  EXPECT_EQ(FindTrace().Columns, nullptr);
}

TEST(TraceTable, ADocumentSavedAfterTheSolveHoldsIt) {
  kovtest::TTempFolder folder("trace_table");
  std::ofstream(folder.Dir() + "t.txt") << Traced;
  std::ofstream(folder.Dir() + "m.emf") << "OPEN t.txt\nSOLVE\nSAVE 'traced.KOV'\n";
  const kovtest::TToolRun r = kovtest::RunKovsolve("--macro " + folder.Dir() + "m.emf", folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  StartBatchEngine(FindDataFolder(""));
  ASSERT_TRUE(ReadDocument(false, folder.Dir() + "traced.KOV"));
  const TTrace t = FindTrace();
  EXPECT_EQ(t.Tabs, 1);
  ASSERT_NE(t.Columns, nullptr);
  ASSERT_NE(t.Columns->Next, nullptr);
  ASSERT_NE(t.Columns->Next->Next, nullptr);
  EXPECT_EQ(t.Columns->Header, "Iteration");
  EXPECT_EQ(t.Columns->Next->Header.rfind("x\rBlk ", 0), 0u) << t.Columns->Next->Header;
  EXPECT_EQ(t.Columns->Next->Next->Header.rfind("y\rBlk ", 0), 0u);
  ASSERT_GE(t.Rows, 1);
  EXPECT_EQ(t.Columns->Next->Values[1], 1);  // the guess
}

}  // namespace
