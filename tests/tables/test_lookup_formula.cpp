// The formula of a lookup column, evaluated row by row: the expected
// columns are worked out by hand from the other columns and the values of
// the equations (x = 1.5, y = 3).
#include <cmath>
#include <string>
#include <vector>

#include "TablesFixture.h"
#include "app/LookupColumnFormula.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "tables/AlterValues.h"

namespace kovtest {
namespace {

using kov::Extended;

class LookupFormulaTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    kov::HeadlessUI().Shown.clear();
    kov::HeadlessUI().RunLog.clear();
    variables_ = kov::Workspace.MainProblem->Model.VariableCount;
    form_ = MakeLookup(5, 3, "Lk");
    for (int r = 1; r <= 5; ++r) form_->SetmyCell(0, 0, r * r, r, 1, 0);  // 1 4 9 16 25
  }
  // Evaluates Formula for column Col over rows A..B.
  bool Fill(int col, const std::string& formula, int a = 1, int b = 5) {
    return kov::EvaluateColumnFormula(*form_, *form_->theDataLink(col), a, b, formula);
  }
  // Every message shown or logged, one a line.
  static std::string Messages() {
    std::string all;
    for (const std::string& s : kov::HeadlessUI().Shown) all += s + "\n";
    for (const std::string& s : kov::HeadlessUI().RunLog) all += s + "\n";
    return all;
  }
  int variables_ = 0;
  kov::TTableForm* form_ = nullptr;
};

TEST_F(LookupFormulaTest, EachRowGetsTheFormulaOfItsOwnCells) {
  struct Case {
    const char* why;
    int col;
    const char* formula;
    int a, b;
    std::vector<Extended> want;  // rows a..b
  } cases[] = {
      {"twice column 1 plus one", 2, "2*#1 + 1", 1, 5, {3, 9, 19, 33, 51}},
      {"a function and a variable of the equations: sqrt(#1) + x", 3, "sqrt(#1) + x", 1, 5,
       {2.5L, 3.5L, 4.5L, 5.5L, 6.5L}},
      {"the row before: #1[#R-1]", 2, "#1[#R-1]", 2, 5, {1, 4, 9, 16}},
      {"a fixed row and another variable: #1[3] * y", 3, "#1[3]*y", 1, 2, {27, 27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(Fill(c.col, c.formula, c.a, c.b)) << Messages();
    for (int r = c.a; r <= c.b; ++r) {
      EXPECT_NEAR(static_cast<double>(Cell(form_, r, c.col)),
                  static_cast<double>(c.want[static_cast<size_t>(r - c.a)]), 1e-12)
          << "row " << r;
      EXPECT_EQ(InputFlag(form_, r, c.col), 1) << "row " << r;
    }
    EXPECT_EQ(form_->theDataLink(c.col)->Formula, c.formula);
    // The scratch variable of the rows is gone again, and the variables the
    // formula names keep the letter case of the equations.
    EXPECT_EQ(kov::Workspace.MainProblem->Model.VariableCount, variables_);
    EXPECT_NE(VarNo("x"), 0);
    EXPECT_NE(VarNo("y"), 0);
  }
  EXPECT_EQ(Messages(), "");
}

TEST_F(LookupFormulaTest, ABadFormulaShowsItsMessageAndStopsAtTheRowThatFails) {
  struct Case {
    const char* why;
    const char* formula;
    const char* message;
    int filledRows;  // rows of column 2 written before the failure
  } cases[] = {
      {"its own column", "#2*2", "The equation for column 2 cannot refer to a value in column 2.",
       0},
      {"beyond the columns", "#9",
       "A column number must follow the # symbol and it must be between 1 and 3.", 0},
      {"a name that is no variable", "Q*#1",
       "Variable Q is not defined and cannot be used in the equation.", 0},
      {"a variable without a value", "#1 + y", "The value of variable y has not been defined.", 0},
      {"a blank cell read", "#3 + 1",
       "A non-numeric value was encountered in row 1, column 3 of the Lookup table.", 0},
      {"division by zero in row 3 (9 - 9)", "1/(#1 - 9)", "division by zero", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (int r = 1; r <= 5; ++r) form_->SetmyCell(0, 0, kov::BlankValue, r, 2, 0);
    form_->theDataLink(2)->Formula.clear();
    kov::HeadlessUI().Shown.clear();
    kov::HeadlessUI().RunLog.clear();
    const Extended y = Var("y")->Value;
    if (std::string(c.formula) == "#1 + y") Var("y")->Value = kov::BlankValue;
    EXPECT_FALSE(Fill(2, c.formula));
    Var("y")->Value = y;
    EXPECT_NE(Messages().find(c.message), std::string::npos) << Messages();
    for (int r = 1; r <= 5; ++r)
      EXPECT_EQ(Cell(form_, r, 2) == kov::BlankValue, r > c.filledRows) << "row " << r;
    // The dialog keeps its formula: the column does not.
    EXPECT_EQ(form_->theDataLink(2)->Formula, "");
    EXPECT_EQ(kov::Workspace.MainProblem->Model.VariableCount, variables_);
  }
  // The rows written before the failure: 1/(1-9) and 1/(4-9).
  EXPECT_NEAR(static_cast<double>(Cell(form_, 1, 2)), -0.125, 1e-15);
  EXPECT_NEAR(static_cast<double>(Cell(form_, 2, 2)), -0.2, 1e-15);
  // Q was made for the compile only: the equations know no Q.
  kov::MakeMainProblemCurrent();
  EXPECT_EQ(kov::FindVarIndex("Q"), 0);
  EXPECT_EQ(kov::FindVarIndex(kov::FormulaScratchVariable), 0);
  kov::Run.ErrorCode = 0;
}

TEST_F(LookupFormulaTest, AFormulaThatReadsAnotherTableFillsItsOwn) {
  // A second tab "Other" with 7 in its first cell; the form shows it now.
  kov::Tables.TableRows[kov::tkLookup] = 2;
  kov::Tables.TableCols[kov::tkLookup] = 1;
  form_->MultipleTableSetup();
  form_->TableName = "Other";
  form_->MultipleTableRefresh();
  form_->SetmyCell(0, 0, 7, 1, 1, 0);
  form_->TabIndex = 0;
  form_->TabControl1Change();
  ASSERT_EQ(form_->TableName, "Lk");
  ASSERT_TRUE(Fill(2, "#1 + Lookup('Other', 1, 1)", 1, 3)) << Messages();
  EXPECT_EQ(form_->TableName, "Lk");
  EXPECT_EQ(kov::Tables.TableRows[kov::tkLookup], 5);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(Cell(form_, r, 2), r * r + 7) << r;
}

TEST_F(LookupFormulaTest, TheColumnDialogFindsTheEvaluatorInstalled) {
  // The dialog offers "Enter Equation" only when an evaluator is installed.
  ASSERT_NE(kov::ColumnFormulaEvaluator(), nullptr);
  ASSERT_TRUE(kov::ColumnFormulaEvaluator()(*form_, *form_->theDataLink(3), 1, 1, "#1+1"));
  EXPECT_EQ(Cell(form_, 1, 3), 2);

}

}  // namespace
}  // namespace kovtest
