// The rules of the table dialogs that need no window: the table chooser,
// the Solve Table run range, the column statistics and format rules, and the
// column lists of New Parametric Table and Insert/Delete Variables.
#include <algorithm>
#include <string>
#include <vector>

#include "TablesFixture.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "tables/ColumnFormat.h"
#include "tables/TableChooser.h"
#include "tables/TableColumnsEdit.h"

namespace kovtest {
namespace {

using kov::TTableChooser;

// A single chooser carries its state through the whole test, so each step depends on the one
// before it. Item 0 is the entry for all tables, and the tables themselves are numbered from 1 in
// clicks. The current table given to Fill counts from 0 instead, which is why passing 0 shows T1.
TEST(TableChooserTest, ClicksShiftClicksAndTheFieldText) {
  TTableChooser c;
  c.Fill({"T1", "T2", "T3"}, 0, false);
  EXPECT_TRUE(c.Enabled());
  EXPECT_EQ(c.ItemState(0), TTableChooser::AllItem);
  EXPECT_EQ(c.FieldText(), "T1");
  // Shift adds to the choice made by Fill: T1 is already chosen, so T2 makes two of three, and T3
  // then completes the set and changes the wording to All.
  c.Click(2, true);
  EXPECT_EQ(c.FieldText(), "2 (of 3) tables selected");
  c.Click(3, true);
  EXPECT_EQ(c.FieldText(), "All (3) tables selected");
  EXPECT_TRUE(c.AllChosen());
  c.Click(2, false);  // a plain click chooses that one alone
  EXPECT_EQ(c.ChosenTables(), std::vector<int>({2}));
  // Shift on a table that is already chosen takes it out again. Table 2 was the only one, so the
  // choice becomes empty, a state the chooser permits.
  c.Click(2, true);
  EXPECT_EQ(c.FieldText(), "none of the tables is selected");
  // ChooseIfNone has an effect here because the step before left nothing chosen; table 3 becomes
  // the whole choice.
  c.ChooseIfNone(3);
  EXPECT_EQ(c.ChosenTables(), std::vector<int>({3}));
  c.Click(0, false);
  EXPECT_EQ(c.ChosenTables(), std::vector<int>({1, 2, 3}));

  TTableChooser single;
  // With one table there is nothing to choose between, so the chooser is disabled and shows that
  // table's name, even though the last argument asks for all tables.
  single.Fill({"Only"}, 0, true);
  EXPECT_FALSE(single.Enabled());
  EXPECT_EQ(single.FieldText(), "Only");
  TTableChooser all;
  all.Fill({"A", "B"}, 1, true);  // the previous choice of every table
  EXPECT_TRUE(all.AllChosen());
}

// The values are picked for the range rules on ten rows: k = 3 is a usable run as it stands, w =
// 7.6 needs rounding to 8, and z = 0 lies below the first run. The string s$ is there to be
// filtered out.
class SolveTableRangeTest : public TablesTest {
 protected:
  std::string Equations() const override {
    return "x = 1.5\nk = 3\nz = 0\nw = 7.6\ny = 2 * x\ns$ = 'a'\n";
  }
};

// Six variables are defined and s$ is dropped, which leaves x, k, z, w and y. y counts too,
// although its equation computes it from x.
TEST_F(SolveTableRangeTest, RunVariablesAreTheKnownNumericVariables) {
  std::vector<std::string> names;
  for (int v : kov::RunVariableChoices()) names.push_back(kov::Workspace.MainProblem->Var(v)->Name);
  // Every variable here is fixed by its equation; the string one is left out.
  EXPECT_EQ(names.size(), 5u);
  for (const std::string& n : names) EXPECT_NE(n, "s$");
}

TEST_F(SolveTableRangeTest, RangeFromNumbersAndVariables) {
  // Questions are asked only while this preference is on. The end of the test switches it off to
  // show the silent path.
  kov::Settings.Preferences.DisplayWarningsPref = 1;
  int asked = 0;
  bool answer = true;
  // The lambda captures by reference, so setting answer to false further down changes the reply
  // without building a new question, and asked counts how often it was put.
  auto question = [&] { ++asked; return answer; };
  auto num = [](int n) { kov::TRunEnd e; e.Number = n; return e; };
  auto var = [&](const char* name) {
    kov::TRunEnd e;
    e.ByVariable = true;
    e.Variable = VarNo(name);
    return e;
  };
  // Each case gives both ends, the runs expected from a table of ten rows, and how many questions
  // it takes. Plain numbers are corrected silently, while a variable whose value falls outside its
  // allowed range costs one question.
  struct Case { const char* why; kov::TRunEnd first, last; int firstRun, lastRun, asks; } cases[] = {
      {"numbers in range", num(2), num(5), 2, 5, 0},
      {"last below first gives the single run", num(4), num(2), 4, 4, 0},
      {"first beyond the rows is 1, last beyond is the rows", num(20), num(99999), 1, 10, 0},
      {"a variable's rounded value", var("k"), var("w"), 3, 8, 0},
      {"a variable of 0 asks and takes run 1", var("z"), num(6), 1, 6, 1},
      {"a last variable below the first asks and takes the rows", num(5), var("k"), 5, 10, 1},
  };
  for (const Case& c : cases) {
    asked = 0;
    // Starting from -1, which is no valid run, makes a result that was not written show up as a
    // mismatch.
    int f = -1, l = -1;
    ASSERT_TRUE(kov::ResolveRunRange(c.first, c.last, 10, question, f, l)) << c.why;
    EXPECT_EQ(f, c.firstRun) << c.why;
    EXPECT_EQ(l, c.lastRun) << c.why;
    EXPECT_EQ(asked, c.asks) << c.why;
  }
  // The question names the variable, the range and its value.
  int f = 0, l = 0;
  // From here the user refuses. The call then returns false, and the message parameters 1 to 4
  // hold the variable's name, the lowest and highest run allowed, and the value found.
  answer = false;
  EXPECT_FALSE(kov::ResolveRunRange(var("z"), num(3), 10, question, f, l));
  EXPECT_EQ(kov::Run.MessageParams[1], "z");
  EXPECT_EQ(kov::Run.MessageParams[2], "1");
  EXPECT_EQ(kov::Run.MessageParams[3], "10");
  EXPECT_EQ(kov::Run.MessageParams[4], "0");
  // Without the warnings preference nothing is asked.
  kov::Settings.Preferences.DisplayWarningsPref = 0;
  // The counter still holds the earlier questions, so it must be cleared before checking that none
  // is asked. The run taken is 1, as if the question had been accepted.
  asked = 0;
  EXPECT_TRUE(kov::ResolveRunRange(var("z"), num(3), 10, question, f, l));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(kov::SolveTableMacroLine("T2", "1", "10"), "SolveTable 'T2' Rows=1..10");
}

// The four columns cover the separate outcomes: column 1 has five values, column 2 a single one,
// column 3 stays blank and column 4 is marked as strings. Column 9 does not exist, and asking for
// it must give nothing to show rather than fail.
TEST_F(TablesTest, ColumnStatisticsByHand) {
  kov::TTableForm* f = MakeLookup(5, 4, "L");
  // Column 1: 2, 4, 4, 4, 5 -> sum 19, mean 3.8, sample deviation
  // sqrt((3.24 + 0.04*3 + 1.44) / 4) = sqrt(1.2) = 1.095445...
  const kov::Extended v[] = {2, 4, 4, 4, 5};
  for (int r = 1; r <= 5; ++r) f->SetmyCell(0, 0, v[r - 1], r, 1, 0);
  f->SetmyCell(0, 0, 42, 3, 2, 0);  // column 2: one value
  f->theDataLink(4)->IsString = 1;
  const kov::TDisplayFormat fixed3 = kov::MakeFormat(kov::fkFixed, 3);
  kov::TColumnStatistics s = kov::ColumnStatistics(*f, 1, fixed3);
  ASSERT_TRUE(s.Shown);
  EXPECT_EQ(s.Count, 5);
  EXPECT_EQ(s.Sum, "19.000");
  EXPECT_EQ(s.Average, "3.800");
  EXPECT_EQ(s.StdDev, "1.095");
  EXPECT_EQ(s.Minimum, "2.000");
  EXPECT_EQ(s.Maximum, "5.000");
  // The statistics follow the format chosen; time shows as fixed 3.
  EXPECT_EQ(kov::ColumnStatistics(*f, 1, kov::MakeFormat(kov::fkFixed, 1)).StdDev, "1.1");
  // The 1 given with the time format is not a number of decimals. The mean 3.8 therefore appears
  // with three decimals instead of one.
  EXPECT_EQ(kov::ColumnStatistics(*f, 1, kov::MakeFormat(kov::fkTime, 1)).Average, "3.800");
  // One value still has a sum and a mean, but a sample deviation divides by the count less one,
  // which is zero here. The deviation and the minimum are therefore left as empty texts.
  kov::TColumnStatistics one = kov::ColumnStatistics(*f, 2, fixed3);
  EXPECT_TRUE(one.Shown);
  EXPECT_EQ(one.Sum, "42.000");
  EXPECT_EQ(one.Average, "42.000");
  EXPECT_EQ(one.StdDev, "");
  EXPECT_EQ(one.Minimum, "");
  EXPECT_FALSE(kov::ColumnStatistics(*f, 3, fixed3).Shown);  // blank
  EXPECT_FALSE(kov::ColumnStatistics(*f, 4, fixed3).Shown);  // string
  EXPECT_FALSE(kov::ColumnStatistics(*f, 9, fixed3).Shown);  // none
}

// Independent uncertainties add as squares: 0.3 and 0.4 give sqrt(0.09 + 0.16) = 0.5, shown with
// the two decimals of the sum's own format.
TEST_F(TablesTest, SumOfAColumnWithUncertaintiesCarriesTheirRootSumSquare) {
  kov::TTableForm* f = MakeParametric({"x"}, 2, "T");
  f->SetmyCell(0, 0, 1, 1, 1, 1);
  f->SetmyCell(0, 0, 2, 2, 1, 1);
  kov::TTableColumn* c = f->theDataLink(1);
  c->UncertPos = 0;
  // The uncertainties are indexed by row from 1, like the values, so the entries at 0 and 3 belong
  // to no run and stay blank.
  c->Uncerts.assign(4, kov::BlankValue);
  c->Uncerts[1] = 0.3L;
  c->Uncerts[2] = 0.4L;
  f->ShowUncert = 1;
  // The literal is split after the plus-minus byte because a hex escape takes in as many hex
  // digits as follow; written in one piece it would swallow the 0 of 0.50.
  EXPECT_EQ(kov::ColumnStatistics(*f, 1, kov::MakeFormat(kov::fkFixed, 2)).Sum, "3.00\xB1" "0.50");
  // Hiding the uncertainties changes the text only: the stored entries remain, and the sum is
  // printed without them.
  f->ShowUncert = 0;
  EXPECT_EQ(kov::ColumnStatistics(*f, 1, kov::MakeFormat(kov::fkFixed, 2)).Sum, "3.00");
}

// With 6 passed as the limit the largest column accepted is 5, so 99 becomes 5, while 0 and -4 are
// raised to 1. Text that is no number is refused, and its target is not examined.
TEST(ColumnFormatRulesTest, ColumnNumberHeaderLengthAndCaptions) {
  struct Case { const char* text; int target; bool ok; } cases[] = {
      {"0", 1, true}, {"3", 3, true}, {"99", 5, true}, {"-4", 1, true}, {"", 0, false}, {"x", 0, false}};
  for (const Case& c : cases) {
    int target = 0;
    EXPECT_EQ(kov::ColumnNumberFromText(c.text, 6, target), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(target, c.target) << c.text;
    }
  }
  // One character is counted on top of the two parts: 20 + 10 + 1 = 31 is too long, while 19 + 10
  // + 1 = 30 in the next check still fits, so the limit is 30.
  EXPECT_TRUE(kov::LookupHeaderTooLong(std::string(20, 'a'), std::string(10, 'b')));  // 31
  EXPECT_FALSE(kov::LookupHeaderTooLong(std::string(19, 'a'), std::string(10, 'b')));
  EXPECT_EQ(kov::FormatColumnCaption(1, 3), "Format Parametric Table Column 3");
  EXPECT_EQ(kov::FormatColumnCaption(2, 1), "Format Lookup Table Column 1");
  EXPECT_EQ(kov::FormatColumnCaption(3, 2), "Format Arrays Window Column 2");
  EXPECT_EQ(kov::FormatColumnCaption(4, 2), "Format Integral Window Column 2");
  EXPECT_EQ(kov::FormatColumnsCaption(2, 4), "Format Columns 2 to 4");
  // For a time format the digits field is a letter, M for 1 and S for 2; for the fixed format it
  // is the number of decimals.
  EXPECT_EQ(kov::FormatDigitsText(kov::MakeFormat(kov::fkTime, 1)), "M");
  EXPECT_EQ(kov::FormatDigitsText(kov::MakeFormat(kov::fkTime, 2)), "S");
  EXPECT_EQ(kov::FormatDigitsText(kov::MakeFormat(kov::fkFixed, 4)), "4");
  EXPECT_EQ(kov::FormatGroupCaption(kov::MakeFormat(kov::fkHidden, 0), 1), "Delete Column");
  EXPECT_EQ(kov::FormatGroupCaption(kov::MakeFormat(kov::fkString, 0), 1), "Format");
  // Without a value to preview, the caption formats the sample number 987.65 instead, here with
  // two decimals.
  EXPECT_EQ(kov::FormatGroupCaption(kov::MakeFormat(kov::fkFixed, 2), kov::BlankValue),
            "Format: 987.65");
  EXPECT_EQ(kov::FormatStyleName(5), "Engineering");
  EXPECT_EQ(kov::ColumnColour(7).B, 206);
}

// Four scalars and two array elements give lists of six entries with arrays and four without. The
// equations are a virtual override, so a derived fixture can reuse the helpers on other variables.
class ColumnListsTest : public TablesTest {
 protected:
  std::string Equations() const override {
    return "x = 1\ny = 2\nz = 3\nw = 4\nA[1] = 5\nA[2] = 6\n";
  }
  static std::vector<std::string> Names(const std::vector<kov::TVarEntry>& l) {
    std::vector<std::string> n;
    for (const auto& e : l) n.push_back(e.Name);
    return n;
  }
  // This only marks entries, as a click in the list would; MoveSelected does the moving. A name
  // that is not in the list marks nothing and raises no error.
  static void Select(std::vector<kov::TVarEntry>& l, const std::string& name) {
    for (auto& e : l)
      if (e.Name == name) e.Selected = true;
  }
};

// OfferedVariables is given the table's present list and leaves out what it finds there, so the
// offered list has to be built again after a move to see the effect.
TEST_F(ColumnListsTest, ArrayElementsAreOfferedOnlyWhenAskedAndTableEntriesStayOut) {
  std::vector<kov::TVarEntry> table;
  std::vector<kov::TVarEntry> vars = kov::OfferedVariables(true, table);
  EXPECT_EQ(vars.size(), 6u);
  EXPECT_EQ(Names(kov::OfferedVariables(false, table)).size(), 4u);
  Select(vars, "A[1]");
  // A position of -1 appends at the end. The entry leaves one list and enters the other, so A[1]
  // disappears from the offer while A[2] remains.
  kov::MoveSelected(vars, table, -1);
  std::vector<std::string> again = Names(kov::OfferedVariables(true, table));
  EXPECT_EQ(std::count(again.begin(), again.end(), "A[1]"), 0);
  EXPECT_EQ(std::count(again.begin(), again.end(), "A[2]"), 1);
}

// In complex mode a complex Z is offered as Z (its real part) and Z_i not
// at all; the parts of an array's elements end in their index and are
// offered under their own names, the imaginary ones too.
class ComplexColumnListsTest : public ColumnListsTest {
 protected:
  std::string Equations() const override { return "$COMPLEX ON i\nZ = 3 + 4*i\nB[1] = 1 + 2*i\nB[2] = 3\n"; }
};

// Counting the occurrences rather than searching for them also catches a name that is offered
// twice.
TEST_F(ComplexColumnListsTest, ArrayElementsOfferBothPartsAndAScalarItsName) {
  const std::vector<kov::TVarEntry> none;
  const std::vector<std::string> offered = Names(kov::OfferedVariables(true, none));
  for (const char* name : {"Z", "B_r[1]", "B_i[1]", "B_r[2]", "B_i[2]"})
    EXPECT_EQ(std::count(offered.begin(), offered.end(), name), 1) << name;
  for (const char* name : {"Z_r", "Z_i", "B[1]"})
    EXPECT_EQ(std::count(offered.begin(), offered.end(), name), 0) << name;
}

TEST_F(ColumnListsTest, MovesAndDragsGiveTheColumnOrder) {
  std::vector<kov::TVarEntry> table;
  std::vector<kov::TVarEntry> vars = kov::OfferedVariables(false, table);
  for (const char* n : {"x", "y", "z"}) Select(vars, n);
  kov::MoveSelected(vars, table, -1);
  EXPECT_EQ(Names(table), std::vector<std::string>({"x", "y", "z"}));
  // Both positions count from 0: the third entry, z, goes to the front, and x and y each move down
  // by one.
  kov::MoveEntry(table, 2, 0);  // Z dragged onto the first entry
  EXPECT_EQ(Names(table), std::vector<std::string>({"z", "x", "y"}));
  Select(vars, "w");
  // Position 1 puts w before the entry that stood there, giving z, w, x, y.
  kov::MoveSelected(vars, table, 1);  // inserted at the window's column
  EXPECT_EQ(Names(table), std::vector<std::string>({"z", "w", "x", "y"}));
  for (const kov::TVarEntry& e : table) EXPECT_FALSE(e.Selected) << e.Name << " arrives unselected";
  // Shift-click selects the items between it and the nearest selected above.
  std::vector<kov::TVarEntry> l = {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}};
  l[1].Selected = true;
  l[4].Selected = true;
  // The clicked entry, index 4, is already selected before the call. The nearest selected one
  // above it is index 1, so indexes 2 and 3 are filled in and index 0 is left out.
  kov::ShiftSelect(l, 4);
  EXPECT_TRUE(l[2].Selected && l[3].Selected);
  EXPECT_FALSE(l[0].Selected);
  // The two blanks after the name and the blank at the end of the line belong to the expected
  // macro text.
  EXPECT_EQ(kov::NewTableMacroLine("T1", 10, {"X", "Y"}), "NewTable 'T1'  Runs=10 X Y ");
}

// Both tables share one form, and f addresses whichever tab is current. Creating T2 makes it
// current, so the second filling loop writes into T2, whose z is column 2 and holds 101 and 102.
TEST_F(ColumnListsTest, InsertDeleteKeepsValuesPerVariableAndCancelRestoresEveryTable) {
  kov::TTableForm* f = MakeParametric({"x", "y", "z"}, 3, "T1");
  for (int r = 1; r <= 3; ++r) {
    f->SetmyCell(0, 0, r, r, 1, 1);       // x
    f->SetmyCell(0, 0, 10 * r, r, 3, 1);  // z
  }
  MakeParametric({"x", "z"}, 2, "T2");
  for (int r = 1; r <= 2; ++r) f->SetmyCell(0, 0, 100 + r, r, 2, 1);  // T2's z
  kov::TTableColumnsBackup backup;
  // The copy must be taken before the first change. One call covers every table, although only the
  // form is passed.
  backup.Take(*f);
  // X removed and W added after Z, on both tables.
  const std::vector<int> vars = {VarNo("y"), VarNo("z"), VarNo("w")};
  for (int t : {1, 2}) {
    // Tabs count from 0 and tables from 1. Setting the index alone is not enough: the change
    // handler has to run before the form works on the other table.
    f->TabIndex = t - 1;
    f->TabControl1Change();
    ASSERT_TRUE(kov::ApplyTableColumns(*f, vars));
  }
  f->TabIndex = 0;
  f->TabControl1Change();
  EXPECT_EQ(kov::Tables.TableCols[1], 3);
  std::string name;
  kov::GetColumnHeaderName(f->theDataLink(3), name);
  EXPECT_EQ(name, "w");
  // Values follow the variable, not the column: z moves from column 3 to column 2 with its 20 in
  // row 2 and its input flag, while the new w starts blank.
  EXPECT_EQ(Cell(f, 2, 2), 20);  // z kept its values in its new place
  EXPECT_EQ(InputFlag(f, 2, 2), 1);
  EXPECT_EQ(Cell(f, 2, 3), kov::BlankValue);
  EXPECT_EQ(kov::Tables.ParamTableVarIndex[1], VarNo("y"));
  EXPECT_EQ(Cell(f, 2, 2, 2), 102);  // T2's z, read from the other table

  backup.Restore(*f);
  // The column count is 3 both before and after the restore, so the header and the cells below are
  // what prove that x is back.
  EXPECT_EQ(kov::Tables.TableCols[1], 3);
  kov::GetColumnHeaderName(f->theDataLink(1), name);
  EXPECT_EQ(name, "x");
  EXPECT_EQ(Cell(f, 3, 1), 3);
  EXPECT_EQ(Cell(f, 3, 3), 30);
  f->TabIndex = 1;
  f->TabControl1Change();
  EXPECT_EQ(kov::Tables.TableCols[1], 2);
  EXPECT_EQ(Cell(f, 1, 2), 101);
  kov::GetColumnHeaderName(f->theDataLink(1), name);
  EXPECT_EQ(name, "x");
}

// The proposal uses the number of tabs plus one and not the first free name: with Table 1 and
// Other open it is Table 3, although Table 2 is unused.
TEST_F(ColumnListsTest, ProposedNameFollowsTheTabs) {
  EXPECT_EQ(kov::ProposedTableName(), "Table 1");
  MakeParametric({"x"}, 2, "Table 1");
  MakeParametric({"x"}, 2, "Other");
  EXPECT_EQ(kov::ProposedTableName(), "Table 3");
}

}  // namespace
}  // namespace kovtest
