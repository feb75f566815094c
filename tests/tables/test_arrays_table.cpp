#include <algorithm>
#include <memory>
#include <string>

#include "TablesFixture.h"
#include "app/DocumentEquations.h"
#include "tables/ArraysTable.h"

namespace kovtest {
namespace {

using kov::BlankValue;
using kov::Tables;

class ArraysTableTest : public TablesTest {
 protected:
  // Solves Text without resetting the tables, as a second calculation does.
  static void Solve(const std::string& text) {
    kov::TBatchResult r = SolveFresh(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  }
  // Replaces the equations of the loaded workspace and solves them, as the
  // user does in the Equations window: the problem keeps its records.
  static void SolveReplaced(const std::string& text) {
    ASSERT_TRUE(kov::PutEquationsText(text, false, false));
    kov::TBatchResult r = kov::SolveLoadedWorkspace(false);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  }
  static std::string Header(int col) {
    kov::TTableColumn* c = Tables.TableForms[3]->theDataLink(col);
    return c ? c->Header : "<none>";
  }
  static const char* Arrays() {
    return "T[1]=1\nT[2]=2\nT[3]=3\nT[4]=4\nT[5]=5\n"
           "X[2,1]=21\nX[2,2]=22\nX[3,1]=31\n";
  }
};

TEST_F(ArraysTableTest, OneColumnPerArrayAndPerSecondIndex) {
  Solve(Arrays());
  kov::TTableForm* f = Tables.TableForms[3].get();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Tables.TableRows[3], 5);
  EXPECT_EQ(Tables.TableCols[3], 3);
  EXPECT_EQ(Tables.ArraysFirstRow, 1);
  EXPECT_EQ(Header(1), "T[i]");
  EXPECT_EQ(Header(2), "X[i,1]");
  EXPECT_EQ(Header(3), "X[i,2]");
  EXPECT_EQ(Cell(f, 4, 1), 4.0L);
  EXPECT_EQ(Cell(f, 2, 3), 22.0L);  // X[2,2]
  EXPECT_EQ(Cell(f, 3, 2), 31.0L);  // X[3,1]
  EXPECT_EQ(Cell(f, 1, 2), BlankValue);
  EXPECT_EQ(Cell(f, 3, 3), BlankValue);
  EXPECT_EQ(InputFlag(f, 4, 1), 0);  // calculated
}

TEST_F(ArraysTableTest, ColumnsKeepPlaceWidthColourAndFormatNewOnesFollowInNameOrder) {
  Solve(Arrays());
  kov::TTableForm* f = Tables.TableForms[3].get();
  kov::TTableColumn* t = f->theDataLink(1);
  kov::TTableColumn* x = f->theDataLink(3);
  x->Width = 150;
  x->BackColor = 5;
  x->Format = kov::MakeFormat(kov::fkFixed, 1);
  t->ColNo = 3;  // X[i,2] moved in front of T[i]
  x->ColNo = 1;
  Solve(std::string(Arrays()) + "B[1]=7\nA[1]=8\n");
  EXPECT_EQ(Header(1), "X[i,2]");
  EXPECT_EQ(Header(2), "X[i,1]");
  EXPECT_EQ(Header(3), "T[i]");
  EXPECT_EQ(Header(4), "A[i]");
  EXPECT_EQ(Header(5), "B[i]");
  kov::TTableColumn* x2 = Tables.TableForms[3]->theDataLink(1);
  EXPECT_EQ(x2->Width, 150);
  EXPECT_EQ(x2->BackColor, 5);
  EXPECT_EQ(x2->Format.Kind, kov::fkFixed);
  EXPECT_EQ(Cell(Tables.TableForms[3].get(), 2, 1), 22.0L);
  EXPECT_EQ(Cell(Tables.TableForms[3].get(), 1, 4), 8.0L);
}

TEST_F(ArraysTableTest, HiddenElementsAreLeftOutAndNoShownElementMeansNoTable) {
  Solve("Y[0]=1\nY[2]=3\nZ[1]=5\n");
  EXPECT_EQ(Tables.ArraysFirstRow, 0);  // the first row shows index 0
  EXPECT_EQ(Tables.TableRows[3], 3);
  EXPECT_EQ(Cell(Tables.TableForms[3].get(), 3, 1), 3.0L);
  Var("Z[1]")->DisplayStyle = 0;
  kov::BuildArraysTable(false);
  EXPECT_EQ(Tables.TableCols[3], 1);
  Var("Y[0]")->DisplayStyle = 0;
  Var("Y[2]")->DisplayStyle = 0;
  kov::BuildArraysTable(false);
  EXPECT_EQ(Tables.TableForms[3], nullptr);
}

// The problem keeps the records of variables an earlier text used; the
// table shows only the arrays of the last calculation.
TEST_F(ArraysTableTest, ArraysTheEquationsNoLongerHaveLeaveTheTable) {
  Solve("T[1]=1\nT[2]=2\nT[3]=3\nX[1]=4\n");
  ASSERT_NE(Tables.TableForms[3], nullptr);
  SolveReplaced("q=3\n");
  EXPECT_EQ(Tables.TableForms[3], nullptr);
  Solve("T[1]=1\nT[2]=2\nT[3]=3\nX[1]=4\n");
  SolveReplaced("T[2]=5\n");
  kov::TTableForm* f = Tables.TableForms[3].get();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Tables.TableCols[3], 1);
  EXPECT_EQ(Header(1), "T[i]");
  EXPECT_EQ(Tables.ArraysFirstRow, 2);
  EXPECT_EQ(Tables.TableRows[3], 1);
  EXPECT_EQ(Cell(f, 1, 1), 5.0L);
}

TEST_F(ArraysTableTest, UnitsGoUnderTheNameAndStringArraysGetTheStringFormat) {
  Solve("P[1]=2\nN$[1]='a'\nN$[2]='b'\n");
  Var("P[1]")->Units = "kPa";
  kov::BuildArraysTable(false);
  EXPECT_EQ(Header(1), "N$[i]");
  EXPECT_EQ(Tables.TableForms[3]->theDataLink(1)->Format.Kind, kov::fkString);
  EXPECT_EQ(CellText(Tables.TableForms[3].get(), 2, 1), "b");
  EXPECT_EQ(Header(2), "P[i]\r[kPa]");
}

TEST_F(ArraysTableTest, ATableOfManyColumnsHasEveryElementInItsColumn) {
  Solve(Arrays());
  // Adds the elements G[1,j] up to j = 8000 (value 1000 + j), each a column
  // of its own, and builds the table. How its time grows with the columns is
  // measured in bench/bench_arrays_table.cpp, away from a loaded machine's
  // clock.
  kov::TProblemRec* m = kov::Workspace.MainProblem;
  for (int j = m->Model.VariableCount - 7; j <= 8000; ++j) {
    auto v = std::make_unique<kov::TVariableRec>();
    v->Name = "G[1," + std::to_string(j) + "]";
    v->Value = 1000 + j;
    m->Model.Variables.resize(static_cast<size_t>(m->Model.VariableCount) + 1);
    m->Model.Variables.push_back(std::move(v));
    ++m->Model.VariableCount;
    // In the calculation, as the compiler lists what it meets.
    m->Model.DisplayList.resize(static_cast<size_t>(m->Model.DisplayCount) + 1);
    m->Model.DisplayList.push_back(static_cast<int16_t>(m->Model.VariableCount));
    ++m->Model.DisplayCount;
  }
  kov::BuildArraysTable(false);
  kov::BuildArraysTable(false);  // a second build over the first keeps it whole
  kov::TTableForm* f = Tables.TableForms[3].get();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Tables.TableCols[3], 3 + 8000);
  EXPECT_EQ(Tables.TableRows[3], 5);
  int column = 0;
  for (int c = 1; c <= Tables.TableCols[3] && !column; ++c)
    if (Header(c) == "G[i,4321]") column = c;
  ASSERT_GT(column, 0);
  EXPECT_EQ(Cell(f, 1, column), 5321.0L);
  EXPECT_EQ(Cell(f, 3, 1), 3.0L);  // T[3]
}

}  // namespace
}  // namespace kovtest

namespace kovtest {
namespace {

class ArraysFormatsTest : public TablesTest {};

TEST_F(ArraysFormatsTest, VariablesTakeTheFormatAndUnitsOfTheirArraysColumn) {
  kov::TBatchResult r = SolveFresh("T[1]=1\nT[2]=2\nX[1]=5\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::TTableForm* f = kov::Tables.TableForms[3].get();
  ASSERT_NE(f, nullptr);
  kov::TTableColumn* t = f->theDataLink(1);
  ASSERT_NE(t, nullptr);
  t->Format = kov::MakeFormat(kov::fkFixed, 1);
  t->Header = "T[i]\r[kPa]";
  f->theDataLink(2)->Format = kov::MakeFormat(kov::fkExponential, 2);  // X: no units shown
  Var("X[1]")->Units = "m";
  kov::Settings.Preferences.UseArrayWindow = 0;
  kov::ApplyArraysColumnFormats();
  EXPECT_EQ(Var("T[2]")->Format.Kind, kov::fkAutomatic);  // the preference is off
  kov::Settings.Preferences.UseArrayWindow = 1;
  kov::ApplyArraysColumnFormats();
  for (const char* name : {"T[1]", "T[2]"}) {
    EXPECT_EQ(Var(name)->Format.Kind, kov::fkFixed) << name;
    EXPECT_EQ(Var(name)->Format.Digits, 1) << name;
    EXPECT_EQ(Var(name)->Units, "kPa") << name;
  }
  EXPECT_EQ(Var("X[1]")->Format.Kind, kov::fkExponential);
  EXPECT_EQ(Var("X[1]")->Units, "m");  // kept: its column shows none
}

}  // namespace
}  // namespace kovtest
