// Alter Values: series, patterns, clearing, the copies for Cancel, the
// proposed entries and the column references of lookup formulas. Expected
// columns are worked out by hand from the first value and the step.
#include <string>
#include <vector>

#include "TablesFixture.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "tables/AlterValues.h"

namespace kovtest {
namespace {

using kov::Extended;
using kov::TSeriesPlan;

// A plan holds the first value, then a second number whose meaning follows the mode (step, last
// value or factor), then optionally the pattern flag, its kind and its length in rows. A repeat
// pattern starts again at the first value after its length; an apply pattern holds each value for
// that many rows.
TEST(AlterValuesSeriesTest, SeriesAndPatternsGiveTheHandWorkedColumns) {
  struct Case {
    const char* why;
    TSeriesPlan plan;
    // First and last row, both included, so want holds b - a + 1 values.
    int a, b;
    std::vector<Extended> want;
  } cases[] = {
      {"increment 0.5 from 1", {1, 0.5L, kov::amIncrement}, 1, 5, {1, 1.5L, 2, 2.5L, 3}},
      {"last value 3 over five runs: step (3-1)/4", {1, 3, kov::amLastValue}, 1, 5,
       {1, 1.5L, 2, 2.5L, 3}},
      {"multiplier 2", {1, 2, kov::amMultiplier}, 1, 5, {1, 2, 4, 8, 16}},
      {"last value of a single row is the first", {7, 9, kov::amLastValue}, 4, 4, {7}},
      {"a range not starting at row 1", {10, -1, kov::amIncrement}, 3, 6, {10, 9, 8, 7}},
      {"repeat every 3 rows from 0 to 1: step 1/2",
       {0, 1, kov::amLastValue, true, kov::pkRepeatEvery, 3}, 1, 7, {0, 0.5L, 1, 0, 0.5L, 1, 0}},
      {"apply every 2 rows, increment 1", {0, 1, kov::amIncrement, true, kov::pkApplyEvery, 2}, 1,
       6, {0, 0, 1, 1, 2, 2}},
      {"apply every 2 rows up to 2 over rows 1..7: 3 whole patterns, step 2/3",
       {0, 2, kov::amLastValue, true, kov::pkApplyEvery, 2}, 1, 7,
       {0, 0, 2.0L / 3, 2.0L / 3, 4.0L / 3, 4.0L / 3, 2}},
      {"repeat every 2 rows with multiplier 10 restarts at the first value",
       {3, 10, kov::amMultiplier, true, kov::pkRepeatEvery, 2}, 1, 5, {3, 30, 3, 30, 3}},
      {"repeat with a pattern longer than the range still runs first to last over n rows",
       {0, 9, kov::amLastValue, true, kov::pkRepeatEvery, 10}, 1, 4, {0, 1, 2, 3}},
      {"apply with no whole pattern in the range keeps the first value",
       {5, 100, kov::amLastValue, true, kov::pkApplyEvery, 10}, 1, 4, {5, 5, 5, 5}},
  };
  for (const Case& c : cases) {
    std::vector<Extended> got = kov::SeriesValues(c.plan, c.a, c.b);
    // Ends the test on a wrong length, since the loop below indexes want by the size of got.
    ASSERT_EQ(got.size(), c.want.size()) << c.why;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(static_cast<double>(got[i]), static_cast<double>(c.want[i]), 1e-12)
          << c.why << " row " << i;
  }
}

// Only x is written, yet y changes too: a result worked out from an old input must not stay beside
// a new one.
TEST_F(TablesTest, EnteringParametricValuesBlanksTheCalculatedCellsOfThoseRows) {
  kov::TTableForm* f = MakeParametric({"x", "y"}, 4, "Table 1");
  // The last argument is the input flag, 0 for a calculated cell; y becomes 101, 102, 103, 104.
  for (int r = 1; r <= 4; ++r) f->SetmyCell(0, 0, 100 + r, r, 2, 0);  // calculated y
  kov::TTableColumn* x = f->theDataLink(1);
  // The series over rows 2..3 is {1, 2}; the row argument 2 says where its first element goes.
  kov::WriteColumnValues(*f, *x, 2, kov::SeriesValues({1, 1, kov::amIncrement}, 2, 3));
  EXPECT_EQ(Cell(f, 1, 2), 101);  // rows outside the range keep their results
  EXPECT_EQ(Cell(f, 2, 2), kov::BlankValue);
  EXPECT_EQ(Cell(f, 3, 2), kov::BlankValue);
  EXPECT_EQ(Cell(f, 4, 2), 104);
  EXPECT_EQ(Cell(f, 2, 1), 1);
  EXPECT_EQ(Cell(f, 3, 1), 2);
  EXPECT_EQ(InputFlag(f, 2, 1), 1);
  // Row 1 of x was not written, so it does not become an input.
  EXPECT_EQ(InputFlag(f, 1, 1), 0);
}

// The last argument of ClearColumnRows decides which results go: with true only those of rows
// where an input was really cleared, with false those of each row in the range.
TEST_F(TablesTest, ClearingParametricInputsClearsTheirFlagsAndTheirRowsResults) {
  kov::TTableForm* f = MakeParametric({"x", "y"}, 3, "Table 1");
  // Row 1 is the only row with an input in x; rows 2 and 3 show what happens where there is
  // nothing to clear.
  f->SetmyCell(0, 0, 5, 1, 1, 1);  // input
  for (int r = 1; r <= 3; ++r) f->SetmyCell(0, 0, 50 + r, r, 2, 0);
  kov::ClearColumnRows(*f, *f->theDataLink(1), 1, 2, true);
  EXPECT_EQ(Cell(f, 1, 1), kov::BlankValue);
  EXPECT_EQ(InputFlag(f, 1, 1), 0);
  EXPECT_EQ(Cell(f, 1, 2), kov::BlankValue);  // the cleared input's row
  EXPECT_EQ(Cell(f, 2, 2), 52);               // no input cleared in row 2
  // The column dialog's Clear Values blanks every row's results.
  kov::ClearColumnRows(*f, *f->theDataLink(1), 2, 3, false);
  // Rows 2 and 3 hold no input in x, but their results 52 and 53 go all the same.
  EXPECT_EQ(Cell(f, 2, 2), kov::BlankValue);
  EXPECT_EQ(Cell(f, 3, 2), kov::BlankValue);
}

TEST_F(TablesTest, CancelPutsBackTheValuesAndFlagsFromBeforeTheFirstChange) {
  kov::TTableForm* f = MakeParametric({"x", "y"}, 3, "Table 1");
  // One input among blank cells, so that the restore has to bring back a value with its flag as
  // well as blanks without one.
  f->SetmyCell(0, 0, 9, 2, 1, 1);
  kov::TTableColumn& x = *f->theDataLink(1);
  kov::BackupColumnValues(x);
  kov::WriteColumnValues(*f, x, 1, {1, 2, 3});
  // Were the copy taken anew here, the restore would give 1, 2, 3 instead of blank, 9, blank.
  kov::BackupColumnValues(x);  // a second Apply keeps the first copy
  kov::WriteColumnValues(*f, x, 1, {4, 5, 6});
  kov::RestoreColumnValues(x);
  EXPECT_EQ(Cell(f, 1, 1), kov::BlankValue);
  EXPECT_EQ(InputFlag(f, 1, 1), 0);
  EXPECT_EQ(Cell(f, 2, 1), 9);
  EXPECT_EQ(InputFlag(f, 2, 1), 1);
  kov::DropColumnBackup(x);
  EXPECT_FALSE(x.HasSaved);
}

// The tables are chosen by numbers from 1, while TabIndex counts from 0: table 3 is tab 2. The
// name X finds the column x, so letter case does not matter.
TEST_F(TablesTest, AlterParametricTablesFillsTheNamedColumnOfEachChosenTable) {
  MakeParametric({"x", "y"}, 5, "A");
  kov::TTableForm* f = MakeParametric({"y"}, 3, "B");  // no x column
  MakeParametric({"y", "x"}, 4, "C");
  // Last row 9 is cut to each table's own runs: A gets 10, 15, 20, 25 in rows 2..5 and C gets 10,
  // 15, 20 in rows 2..4.
  const int changed =
      kov::AlterParametricTables({1, 2, 3}, "X", 2, 9, false, {10, 5, kov::amIncrement});
  EXPECT_EQ(changed, 2);  // B is skipped
  // The form shows one tab at a time, and Cell reads the one shown; setting TabIndex must be
  // followed by TabControl1Change before the cells of A are read.
  f->TabIndex = 0;
  f->TabControl1Change();
  EXPECT_EQ(Cell(f, 1, 1), kov::BlankValue);
  EXPECT_EQ(Cell(f, 2, 1), 10);
  EXPECT_EQ(Cell(f, 5, 1), 25);
  EXPECT_EQ(f->FirstRun, 2);  // the range is the table's run range now
  EXPECT_EQ(f->LastRun, 5);   // limited to its runs
  f->TabIndex = 2;
  f->TabControl1Change();
  // In C the column x is the second one, so the column is found by name and not by place.
  EXPECT_EQ(Cell(f, 4, 2), 20);
  EXPECT_EQ(f->LastRun, 4);
}

TEST_F(TablesTest, ProposedEntriesComeFromTheColumnsCells) {
  kov::TTableForm* f = MakeLookup(4, 2, "L");
  f->theDataLink(1)->Format = kov::MakeFormat(kov::fkAutomatic, 4);
  // Column 1 becomes 2, 4, 6, 8.
  for (int r = 1; r <= 4; ++r) f->SetmyCell(0, 0, r * 2.0L, r, 1, 0);
  f->SetmyCell(0, 0, 0, 1, 2, 0);
  f->SetmyCell(0, 0, 3, 2, 2, 0);
  const kov::TTableColumn& c = *f->theDataLink(1);
  // The last value is the cell of the last row, 8. The increment is 4 - 2 = 2, and the multiplier
  // from row 2 on is the next cell over the first, 6 / 4 = 1.5.
  EXPECT_EQ(kov::ProposedSecondValue(*f, c, kov::amLastValue, 1, 4), "8");
  EXPECT_EQ(kov::ProposedSecondValue(*f, c, kov::amIncrement, 1, 4), "2");
  EXPECT_EQ(kov::ProposedSecondValue(*f, c, kov::amMultiplier, 2, 4), "1.5");
  // A zero first cell has no multiplier.
  EXPECT_EQ(kov::ProposedSecondValue(*f, *f->theDataLink(2), kov::amMultiplier, 1, 4), "");
  // Row 4 of column 2 was never filled, so there is no last value to propose.
  EXPECT_EQ(kov::ProposedSecondValue(*f, *f->theDataLink(2), kov::amLastValue, 1, 4), "");
}

TEST(AlterValuesRangeTest, SelectionInTheColumnAloneGivesTheRows) {
  // The selection is given as left column, top row, right column, bottom row; the asked column is
  // 2 of a table with 10 rows. A selection that does not count gives the whole column, 1..10.
  struct Case { const char* why; int l, t, r, b, first, last; } cases[] = {
      {"single cell counts as whole column", 2, 3, 2, 3, 1, 10},
      {"rows of this column", 2, 3, 2, 6, 3, 6},
      {"beyond the rows is limited", 2, 4, 2, 40, 4, 10},
      {"selection across columns", 1, 3, 2, 6, 1, 10},
      {"another column", 3, 3, 3, 6, 1, 10},
  };
  for (const Case& c : cases) {
    // 0 is no valid row, so an output left unset fails the checks.
    int first = 0, last = 0;
    kov::SelectedRowRange(2, c.l, c.t, c.r, c.b, 10, first, last);
    EXPECT_EQ(first, c.first) << c.why;
    EXPECT_EQ(last, c.last) << c.why;
  }
}

// The series text takes the numbers as typed and picks the label Inc, Last or Mult by mode; the
// macro line puts whatever text it is given at its end, unchanged.
TEST(AlterValuesMacroTest, LinesOfTheColumnDialog) {
  EXPECT_EQ(kov::AlterValuesMacroLine("Table 1", "X", 1, 10,
                                      kov::AlterValuesSeriesText("1", kov::amIncrement, "2")),
            "AlterValues  'Table 1'  X  Rows=1..10  First=1 Inc=2");
  EXPECT_EQ(kov::AlterValuesMacroLine("T", "P", 3, 4, "Clear "),
            "AlterValues  'T'  P  Rows=3..4  Clear ");
  EXPECT_EQ(kov::AlterValuesSeriesText("0", kov::amLastValue, "5"), "First=0 Last=5");
  EXPECT_EQ(kov::AlterValuesSeriesText("1", kov::amMultiplier, "3"), "First=1 Mult=3");
}

// The character \x02 stands for the row, both where none is given and for #R. Translation is thus
// done once for a column, and FormulaForRow puts in the number for each row.
TEST(AlterValuesFormulaTest, ColumnReferencesBecomeLookupCalls) {
  struct Case { const char* formula; const char* want; } ok[] = {
      {"#1*2", "LOOKUP('Lk',\x02,1)*2"},
      {"#1[#R-1] + #3", "LOOKUP('Lk',\x02-1,1)+LOOKUP('Lk',\x02,3)"},
      {"sin(#3[2])", "SIN(LOOKUP('Lk',2,3))"},
      {"# 1", "LOOKUP('Lk',\x02,1)"},  // blanks are dropped before the scan
  };
  for (const Case& c : ok) {
    std::string out;
    kov::Run.ErrorCode = 0;
    ASSERT_TRUE(kov::TranslateColumnRefs(c.formula, "Lk", 3, 2, out)) << c.formula;
    EXPECT_EQ(out, c.want) << c.formula;
  }
  // The row goes in as text, without arithmetic: 12-1 is left for the evaluation.
  EXPECT_EQ(kov::FormulaForRow("LOOKUP('Lk',\x02-1,1)", 12), "LOOKUP('Lk',12-1,1)");

  // Code 803 carries the number of the column itself, 802 the number of columns in the table.
  struct Bad { const char* formula; int code; const char* param; } bad[] = {
      {"#2*2", 803, "2"},   // its own column
      {"#9", 802, "3"},     // beyond the 3 columns
      {"#0+1", 802, "3"},
      {"#x", 802, "3"},     // no digit after #
      {"#1[#R", 802, "3"},  // the row expression is not closed
  };
  for (const Bad& b : bad) {
    std::string out;
    // The code is shared state; it is cleared so that the one checked below comes from this case
    // and not from the one before.
    kov::Run.ErrorCode = 0;
    EXPECT_FALSE(kov::TranslateColumnRefs(b.formula, "Lk", 3, 2, out)) << b.formula;
    EXPECT_EQ(kov::Run.ErrorCode, b.code) << b.formula;
    EXPECT_EQ(kov::Run.MessageParams[1], b.param) << b.formula;
  }
  // The last bad case leaves 802 behind, and a plain TEST has no TablesTest teardown to clear it
  // for the tests that follow.
  kov::Run.ErrorCode = 0;
}

}  // namespace
}  // namespace kovtest
