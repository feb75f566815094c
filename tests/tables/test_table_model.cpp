#include <string>

#include "TablesFixture.h"
#include "core/Numbers.h"
#include "core/UserInterface.h"
#include "core/TextUtil.h"

namespace kovtest {
namespace {

using kov::BlankValue;
using kov::Extended;
using kov::Tables;

TEST(TableKindsTest, CaptionsAndWindowTagsOfTheFourKinds) {
  struct Case { int kind; const char* caption; int tag; } cases[] = {
      {1, "Parametric Table", 4}, {2, "Lookup Table", 6}, {3, "Arrays Table", 8},
      {4, "Integral Table", 10},  {0, "?", 0},            {5, "?", 0}};
  for (const Case& c : cases) {
    std::string caption;
    kov::GetTableKindCaption(c.kind, caption);
    EXPECT_EQ(caption, c.caption) << c.kind;
    EXPECT_EQ(kov::GetTableWindowTag(c.kind), c.tag) << c.kind;
    if (c.tag) {
      EXPECT_EQ(kov::GetTableKindOfTag(c.tag), c.kind);
    }
  }
  EXPECT_EQ(kov::GetTableKindOfTag(7), 0);
}

TEST(TableKindsTest, NewColumnIsBlankWithTheFlagsOfItsWindow) {
  auto p = kov::NewTableColumn(6, 4);
  auto l = kov::NewTableColumn(6, 6);
  ASSERT_TRUE(p && l);
  ASSERT_EQ(p->Values.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(p->Values[i], BlankValue);
    EXPECT_EQ(p->InputFlags[i], 0);  // parametric: calculated
    EXPECT_EQ(l->InputFlags[i], 1);  // others: entered
  }
  EXPECT_EQ(p->ValuesSize, 70);
  EXPECT_EQ(p->FlagsSize, 7);
  EXPECT_EQ(p->UncertPos, kov::NoUncertainties);
  EXPECT_EQ(p->PatternRows, 10);
  EXPECT_EQ(p->PatternSecond, 1.0L);
}

TEST_F(TablesTest, ParametricSetupTakesNamesFormatsAndStringFlagsFromVariables) {
  kov::TTableForm* f = MakeParametric({"x", "y", "z$"}, 4, "Table 1");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Caption, "Parametric Table");
  ASSERT_EQ(Tables.TableLists[1].size(), 1u);
  EXPECT_EQ(f->TableNo, 1);
  EXPECT_EQ(Tables.TableLists[1][0]->Columns.get(), f->Columns.get());
  EXPECT_EQ(Tables.TableLists[1][0]->LastRun, 4);
  EXPECT_EQ(f->GridRows, 5);  // header + 4 runs, no sum row
  EXPECT_EQ(f->GridCols, 4);
  std::string name;
  kov::GetColumnHeaderName(f->theDataLink(3), name);
  EXPECT_EQ(name, "z$");
  EXPECT_EQ(f->theDataLink(3)->IsString, 1);
  EXPECT_EQ(f->theDataLink(1)->IsString, 0);
  EXPECT_EQ(f->theDataLink(2)->VarIndex, VarNo("y"));
  EXPECT_EQ(f->theDataLink(4), nullptr);
  std::string units;
  uint8_t input = 0;
  EXPECT_EQ(f->GetMyCell(0, -4, 1, units, input, 2), 1);  // x has no units
  EXPECT_EQ(units, "");
}

TEST_F(TablesTest, ParametricSetupWithABadVariableAddsNoTable) {
  MakeParametric({"x"}, 3, "Good");
  Tables.ParamTableVarIndex = {0, static_cast<int16_t>(VarNo("x")), 999};
  Tables.NewTableKind = 1;
  Tables.TableRows[1] = 5;
  Tables.TableCols[1] = 2;
  kov::TTableForm* f = kov::CreateTableForm();
  // The good table stays current and whole.
  ASSERT_EQ(Tables.TableLists[1].size(), 1u);
  EXPECT_EQ(f->TableNo, 1);
  EXPECT_EQ(f->TableName, "Good");
  EXPECT_EQ(Tables.TableRows[1], 3);
  EXPECT_EQ(Tables.TableCols[1], 1);
  EXPECT_EQ(f->Columns.get(), Tables.TableLists[1][0]->Columns.get());
}

// Entering an input blanks the calculated cells of that run; equal values do nothing.
TEST_F(TablesTest, InputFlagsAndClearingOfARun) {
  kov::TTableForm* f = MakeParametric({"x", "y"}, 3, "T");
  f->SetmyCell(0, 1, 1.0L, 1, 1, 1);  // x entered
  f->SetmyCell(0, 1, 2.0L, 1, 2, 0);  // y calculated
  f->SetmyCell(0, 1, 7.0L, 2, 2, 0);  // another run
  EXPECT_EQ(InputFlag(f, 1, 1), 1);
  EXPECT_EQ(InputFlag(f, 1, 2), 0);

  // The same value again: the result of the run survives.
  f->SetmyCell(0, 1, 1.0L, 1, 1, 1);
  EXPECT_EQ(Cell(f, 1, 2), 2.0L);

  // A new input: the row's calculated cells go, other runs stay.
  f->SetmyCell(0, 1, 3.0L, 1, 1, 1);
  EXPECT_EQ(Cell(f, 1, 1), 3.0L);
  EXPECT_EQ(Cell(f, 1, 2), BlankValue);
  EXPECT_EQ(Cell(f, 2, 2), 7.0L);

  // Clearing the input clears its flag and the row's results again.
  f->SetmyCell(0, 1, 4.0L, 1, 2, 0);
  f->SetmyCell(0, 1, BlankValue, 1, 1, 1);
  EXPECT_EQ(InputFlag(f, 1, 1), 0);
  EXPECT_EQ(Cell(f, 1, 2), BlankValue);

  // A calculated value never touches the flags.
  f->SetmyCell(0, 1, 5.0L, 3, 1, 0);
  EXPECT_EQ(InputFlag(f, 3, 1), 0);
}

TEST_F(TablesTest, WritesOutsideTheTableChangeNothing) {
  kov::TTableForm* f = MakeParametric({"x"}, 2, "T");
  kov::HeadlessUI().BeepCount = 0;
  kov::Run.LastBeepTick = 0;
  f->SetmyCell(0, 1, 1.0L, 1, 5, 1);    // no column 5
  f->SetmyCell(0, 1, 1.0L, 500, 1, 1);  // no row 500
  f->SetmyCell(0, 1, 1.0L, -1, 1, 1);
  EXPECT_GE(kov::HeadlessUI().BeepCount, 1);
  EXPECT_EQ(Cell(f, 1, 1), BlankValue);
  EXPECT_EQ(Cell(f, 1, 7), BlankValue);
}

TEST_F(TablesTest, SumRowFollowsChangesAndBlanksWhenACellWasBlank) {
  kov::Settings.Preferences.TableSumRow = 1;
  kov::TTableForm* f = MakeParametric({"x", "y"}, 3, "T");
  EXPECT_EQ(f->SumRows, 1);
  EXPECT_EQ(f->GridRows, 5);
  f->SetmyCell(0, 1, 2.0L, 1, 1, 1);
  f->SetmyCell(0, 1, 3.0L, 2, 1, 1);
  f->SetmyCell(0, 1, 5.0L, 3, 1, 1);
  f->FillSumAvg(1);
  EXPECT_EQ(Cell(f, 4, 1), 10.0L);  // 2 + 3 + 5
  EXPECT_EQ(InputFlag(f, 4, 1), 0);
  f->SetmyCell(0, 1, 5.0L, 1, 1, 1);
  EXPECT_EQ(Cell(f, 4, 1), 13.0L);  // (10 - 2) + 5

  // A blank cell made 5: the sum is not known until it is recomputed.
  f->SetmyCell(0, 1, 2.0L, 1, 2, 1);
  f->FillSumAvg(2);
  EXPECT_EQ(Cell(f, 4, 2), 2.0L);
  f->SetmyCell(0, 1, 5.0L, 2, 2, 1);
  EXPECT_EQ(Cell(f, 4, 2), BlankValue);
  EXPECT_EQ(CellText(f, 4, 2), "");
  f->FillSumAvg(2);
  EXPECT_EQ(Cell(f, 4, 2), 7.0L);

  // A column without values sums to blank.
  Tables.TableForms[1]->theDataLink(1)->Values.assign(6, BlankValue);
  f->FillSumAvg(1);
  EXPECT_EQ(Cell(f, 4, 1), BlankValue);
}

TEST_F(TablesTest, StringCellsAndTheTypeCheck) {
  kov::TTableForm* f = MakeParametric({"x", "z$"}, 2, "T");
  int abc = kov::AddStringConstant("abc");
  f->SetmyCell(0, 1, abc, 1, 2, 1);
  EXPECT_EQ(CellText(f, 1, 2), "abc");

  std::string text = "unchanged";
  uint8_t input = 0;
  // A string expected where the index is 0: the first string constant.
  f->theDataLink(2)->Values[2] = 0;
  EXPECT_EQ(f->GetMyCell(0, 2, 2, text, input, 1), 1.0L);
  EXPECT_EQ(text, kov::GetStringConstant(1));

  // A number asked of a string column, and a string of a numeric one.
  text = "unchanged";
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(f->GetMyCell(0, 1, 2, text, input, 0), -999.0L);
  EXPECT_EQ(kov::Run.ErrorCode, 247);
  EXPECT_EQ(text, "unchanged");
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(f->GetMyCell(0, 1, 1, text, input, 1), -999.0L);
  EXPECT_EQ(kov::Run.ErrorCode, 247);
  kov::Run.ErrorCode = 0;
}

TEST_F(TablesTest, HeaderQueriesOfALookupTable) {
  kov::TTableForm* f = MakeLookup(3, 2, "Data");
  f->theDataLink(1)->Header = "Temp\r[C]";
  std::string text = "temp";
  uint8_t input = 0;
  EXPECT_EQ(f->GetMyCell(0, -3, 0, text, input, 2), 1);  // case and units ignored
  EXPECT_EQ(text, "TEMP");
  text = "column2";
  EXPECT_EQ(f->GetMyCell(0, -3, 0, text, input, 2), 2);
  text = "Column3";
  EXPECT_EQ(f->GetMyCell(0, -3, 0, text, input, 2), -1);
  EXPECT_EQ(f->GetMyCell(0, -1, 1, text, input, 2), -1);
  EXPECT_EQ(text, "Temp");
  EXPECT_EQ(f->GetMyCell(0, -2, 1, text, input, 2), -2);
  EXPECT_EQ(text, "Data");
  EXPECT_EQ(f->GetMyCell(0, -4, 1, text, input, 2), 1);
  EXPECT_EQ(text, "[C]");
  EXPECT_EQ(f->GetMyCell(0, -4, 2, text, input, 2), 2);
  EXPECT_EQ(text, "");

  std::string name, units;
  kov::TDisplayFormat fmt;
  f->HeaderInfo(f->theDataLink(1), name, fmt, units);
  EXPECT_EQ(name, "Temp");
  EXPECT_EQ(units, "C");

  // Lookup cells count as entered whatever their stored flag.
  f->SetmyCell(0, 2, 4.0L, 1, 1, 0);
  EXPECT_EQ(InputFlag(f, 1, 1), 1);
}

TEST_F(TablesTest, InfiniteCellIsShownEmptyAndMinusInfinityAsFormatted) {
  kov::TTableForm* f = MakeLookup(2, 1, "L");
  f->SetmyCell(0, 2, kov::InfinityValue, 1, 1, 1);
  f->SetmyCell(0, 2, -kov::InfinityValue, 2, 1, 1);
  EXPECT_EQ(CellText(f, 1, 1), "");
  EXPECT_EQ(CellText(f, 2, 1),
            kov::FormatNumber(-kov::InfinityValue, f->theDataLink(1)->Format));
  EXPECT_NE(CellText(f, 2, 1), "");
}

TEST_F(TablesTest, UncertaintyTextUsesTheVariablesFormatForBothParts) {
  kov::TTableForm* f = MakeParametric({"x"}, 2, "T");
  Var("x")->Format = kov::MakeFormat(kov::fkFixed, 2);
  kov::TTableColumn* c = f->theDataLink(1);
  f->SetmyCell(0, 1, 1.5L, 1, 1, 1);
  c->UncertPos = 0;
  c->Uncerts.assign(c->Values.size(), BlankValue);
  c->Uncerts[1] = 0.2L;
  EXPECT_EQ(CellText(f, 1, 1), "1.50\xB1" "0.20");
  std::string text;
  uint8_t input = 0;
  EXPECT_EQ(f->GetMyCell(0, 1, -1, text, input, 2), 0.2L);  // negative column: the uncertainty
  f->SetmyCell(0, 1, 2.0L, 2, 1, 1);
  EXPECT_EQ(CellText(f, 2, 1), "2.00");  // no uncertainty there
}

TEST_F(TablesTest, TabsSwitchStoreAndRenumber) {
  kov::TTableForm* f = MakeLookup(2, 1, "A");
  f->SetmyCell(0, 2, 11.0L, 1, 1, 1);
  MakeLookup(3, 2, "B");
  f->SetmyCell(0, 2, 22.0L, 1, 1, 1);
  MakeLookup(4, 3, "C");
  f->SetmyCell(0, 2, 33.0L, 1, 1, 1);
  ASSERT_EQ(f->TabCaptions(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(f->TableNo, 3);

  // Another table's cells by number, without switching.
  EXPECT_EQ(Cell(f, 1, 1, 1), 11.0L);
  std::string text;
  uint8_t input = 0;
  f->GetMyCell(2, -2, 1, text, input, 2);
  EXPECT_EQ(text, "B");
  f->SetmyCell(1, 2, 12.0L, 2, 1, 1);
  EXPECT_EQ(Cell(f, 2, 1, 1), 12.0L);
  EXPECT_EQ(Cell(f, 2, 1), BlankValue);  // the current table is untouched

  f->TabIndex = 0;
  f->TabControl1Change();
  EXPECT_EQ(f->TableNo, 1);
  EXPECT_EQ(f->TableName, "A");
  EXPECT_EQ(Tables.TableRows[2], 2);
  EXPECT_EQ(Tables.TableCols[2], 1);
  EXPECT_EQ(Cell(f, 1, 1), 11.0L);
  int32_t tab = 0;
  EXPECT_TRUE(f->ExistingName("c", tab));
  EXPECT_EQ(tab, 3);

  // Deleting the current first table makes the second current.
  f->DeleteSingleTable(1);
  EXPECT_EQ(f->TabCaptions(), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(f->TableName, "B");
  EXPECT_EQ(f->TableNo, 1);
  EXPECT_EQ(Tables.TableLists[2][1]->TableNo, 2);
  EXPECT_EQ(Cell(f, 1, 1), 22.0L);

  // Deleting another current table makes the first current.
  f->TabIndex = 1;
  f->TabControl1Change();
  f->DeleteSingleTable(2);
  EXPECT_EQ(f->TableName, "B");
  EXPECT_EQ(Tables.TableLists[2].size(), 1u);

  f->DisposeAll();
  EXPECT_EQ(Tables.TableForms[2], nullptr);
  EXPECT_TRUE(Tables.TableLists[2].empty());
  EXPECT_EQ(Tables.TableRows[2], -10);
  EXPECT_EQ(Tables.TableCols[2], 0);
}

TEST_F(TablesTest, SwitchingParametricTablesRecomputesSumsAndVariables) {
  kov::Settings.Preferences.TableSumRow = 1;
  kov::TTableForm* f = MakeParametric({"x"}, 2, "P1");
  f->SetmyCell(0, 1, 1.0L, 1, 1, 1);
  f->SetmyCell(0, 1, 2.0L, 2, 1, 1);
  MakeParametric({"y", "x"}, 3, "P2");
  EXPECT_EQ(Tables.ParamTableVarIndex[1], VarNo("y"));
  f->theDataLink(1)->Values[3] = 99;  // a stale sum cell of P2 is not used
  f->TabIndex = 0;
  f->TabControl1Change();
  EXPECT_EQ(Cell(f, 3, 1), 3.0L);  // 1 + 2 recomputed on the switch
  EXPECT_EQ(Tables.ParamTableVarIndex[1], VarNo("x"));
  EXPECT_EQ(Tables.LastRun, 2);
  f->TabIndex = 1;
  f->TabControl1Change();
  EXPECT_EQ(Tables.TableCols[1], 2);
  EXPECT_EQ(Tables.ParamTableVarIndex[2], VarNo("x"));
}

TEST_F(TablesTest, PendingBadEditBlocksTheSwitch) {
  kov::TTableForm* f = MakeLookup(2, 1, "A");
  MakeLookup(2, 1, "B");
  f->EditRow = 1;
  f->EditCol = 1;
  f->EditText = "12x";
  f->TabIndex = 0;
  f->TabControl1Change();
  EXPECT_EQ(f->EditFailed, 1);
  EXPECT_EQ(f->TableNo, 2);
  EXPECT_EQ(f->TabIndex, 1);
  f->EditText = "1 2";  // blanks are dropped: 12
  f->TabIndex = 0;
  f->TabControl1Change();
  EXPECT_EQ(f->TableNo, 1);
  EXPECT_EQ(Cell(f, 1, 1, 2), 12.0L);
}

TEST_F(TablesTest, EditsOfStringColumnsStoreTheirText) {
  kov::TTableForm* f = MakeLookup(2, 1, "A");
  f->theDataLink(1)->Format = kov::MakeFormat(kov::fkString, 0);
  f->EditRow = 2;
  f->EditCol = 1;
  f->EditText = "  hello";
  EXPECT_TRUE(f->RegisterEdit());
  EXPECT_EQ(CellText(f, 2, 1), "hello");
  EXPECT_EQ(f->EditRow, -1);
}

}  // namespace
}  // namespace kovtest

namespace kovtest {
namespace {

using kov::BlankValue;
using kov::Tables;

TEST_F(TablesTest, AnInputIntoAnotherTableClearsThatTablesRun) {
  kov::TTableForm* f = MakeParametric({"x", "y", "z$"}, 2, "First");
  f->SetmyCell(0, 1, 8.0L, 1, 3, 0);  // a result of the first table
  MakeParametric({"x", "y"}, 2, "Second");
  f->SetmyCell(0, 1, 5.0L, 1, 2, 0);  // a result of the current table
  f->SetmyCell(1, 1, 1.0L, 1, 1, 1);  // an input of the first table
  EXPECT_EQ(Cell(f, 1, 3, 1), BlankValue);  // its run is cleared, all three columns
  EXPECT_EQ(Cell(f, 1, 2), 5.0L);           // the current table keeps its result
  EXPECT_EQ(Cell(f, 1, 1, 1), 1.0L);
}

TEST_F(TablesTest, IntegralRunTabsShowEachRunsCopy) {
  Tables.NewTableKind = kov::tkIntegral;
  Tables.TableRows[4] = 2;
  Tables.TableCols[4] = 1;
  kov::TTableForm* f = kov::CreateTableForm();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Caption, "Integral Table");
  EXPECT_TRUE(Tables.TableLists[4].empty());  // no tabs of tables
  kov::TTableColumn* c = f->theDataLink(1);
  // Run 1 recorded 2 rows, run 2 recorded 4 (each block: rows, sum cell, one more).
  c->RunData.push_back({"40", {0, 1, 2, BlankValue}});
  c->RunData.push_back({"60", {0, 1, 2, 3, 4, BlankValue}});
  f->TabIndex = 1;
  f->TabControl1Change();
  EXPECT_EQ(Tables.TableRows[4], 4);
  EXPECT_EQ(f->GridRows, 5);
  EXPECT_EQ(Cell(f, 4, 1), 4.0L);
  EXPECT_EQ(InputFlag(f, 4, 1), 0);  // integral cells count as calculated
  f->TabIndex = 0;
  f->TabControl1Change();
  EXPECT_EQ(Tables.TableRows[4], 2);
  EXPECT_EQ(Cell(f, 2, 1), 2.0L);
  f->TabIndex = 5;  // no such run: nothing changes
  f->TabControl1Change();
  EXPECT_EQ(Tables.TableRows[4], 2);
}

TEST_F(TablesTest, ResizingKeepsCellsAndBlanksNewOnes) {
  kov::Settings.Preferences.TableSumRow = 1;
  kov::TTableForm* f = MakeParametric({"x"}, 3, "T");
  for (int r = 1; r <= 3; ++r) f->SetmyCell(0, 1, r, r, 1, 1);
  kov::ResizeTableRows(1, 3, 5);
  EXPECT_EQ(Tables.TableRows[1], 5);
  EXPECT_EQ(f->GridRows, 7);  // header, 5 runs, sum row
  EXPECT_EQ(Tables.TableLists[1][0]->Rows, 5);
  EXPECT_EQ(Cell(f, 3, 1), 3.0L);
  EXPECT_EQ(Cell(f, 5, 1), BlankValue);
  EXPECT_EQ(InputFlag(f, 5, 1), 0);
  EXPECT_EQ(Cell(f, 6, 1), 6.0L);  // the sum row moved and was recomputed: 1 + 2 + 3
  kov::ResizeTableRows(1, 5, 2);
  EXPECT_EQ(Cell(f, 2, 1), 2.0L);
  EXPECT_EQ(Cell(f, 3, 1), 3.0L);  // now the sum cell: 1 + 2
  EXPECT_EQ(f->LastRun, 2);

  kov::TTableForm* l = MakeLookup(1, 2, "L");
  kov::ResizeTableRows(2, 1, 4);
  EXPECT_EQ(InputFlag(l, 4, 2), 1);
  EXPECT_EQ(Tables.TableLists[2][0]->Rows, 4);
}

TEST_F(TablesTest, NewParametricTablesAreAddedAsTabs) {
  kov::TTableForm* f = kov::MakeParametricTable({VarNo("x"), VarNo("y")}, 10, " Runs ");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->TableName, "Runs");
  EXPECT_EQ(Tables.TableRows[1], 10);
  EXPECT_EQ(Tables.LastRun, 10);
  EXPECT_EQ(Tables.ParamColumnCount, 2);
  f->SetmyCell(0, 1, 4.0L, 10, 1, 1);
  kov::TTableForm* g = kov::MakeParametricTable({VarNo("y")}, 3, "runs");
  ASSERT_EQ(g, f);
  EXPECT_EQ(f->TabCaptions(), (std::vector<std::string>{"Runs", "runs(copy)"}));
  EXPECT_EQ(Tables.TableCols[1], 1);
  EXPECT_EQ(Tables.TableLists[1][0]->Rows, 10);  // the first table kept its size
  EXPECT_EQ(Tables.TableLists[1][0]->Cols, 2);
  EXPECT_EQ(Cell(f, 10, 1, 1), 4.0L);
  // Refused: no runs, too many runs, a variable that is not there, no name.
  EXPECT_EQ(kov::MakeParametricTable({VarNo("x")}, 0, "A"), nullptr);
  EXPECT_EQ(kov::MakeParametricTable({VarNo("x")}, 100000, "A"), nullptr);
  EXPECT_EQ(kov::MakeParametricTable({VarNo("x"), 999}, 2, "A"), nullptr);
  EXPECT_EQ(kov::MakeParametricTable({VarNo("x")}, 2, "  "), nullptr);
  EXPECT_EQ(Tables.TableLists[1].size(), 2u);
}

}  // namespace
}  // namespace kovtest
