// The lookup functions reading the Parametric table when their table
// argument is written as Parametric, and column arguments written as "#"
// and a text, literally or through a string variable.
#include <string>

#include "TablesFixture.h"
#include "app/DocumentEquations.h"
#include "tables/LookupFiles.h"

namespace kovtest {
namespace {

class LookupParametricTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    // Runs 1..3 of x and y: x = 10, 20, 30 and y = 100, 400, 900.
    form_ = MakeParametric({"x", "y"}, 3, "Table 1");
    for (int r = 1; r <= 3; ++r) {
      form_->SetmyCell(0, 0, 10.0L * r, r, 1, 0);
      form_->SetmyCell(0, 0, 100.0L * r * r, r, 2, 0);
    }
  }
  // Replaces the equations and solves them, as the Equations window does,
  // keeping the table.
  static kov::TBatchResult Solve(const std::string& text) {
    kov::Run.ErrorCode = 0;
    EXPECT_TRUE(kov::PutEquationsText(text, false, false));
    return kov::SolveLoadedWorkspace(false);
  }
  static long double Value(const std::string& name) {
    kov::TVariableRec* v = Var(name);
    return v ? v->Value : -12345;
  }
  kov::TTableForm* form_ = nullptr;
};

TEST_F(LookupParametricTest, TheNameParametricReadsTheParametricTable) {
  struct Case {
    const char* equation;
    long double want;  // worked out from the cells set above
  } cases[] = {
      {"q = Lookup('Parametric', 1, 2)", 100},
      {"q = Lookup('PARAMETRIC', 3, 'y')", 900},
      {"q = Lookup(Parametric, 2, 'X')", 20},
      {"q = Lookup('Parametric', 2.5, 1)", 25},            // halfway between 20 and 30
      {"q = LookupRow('Parametric', 'x', 15)", 1.5L},      // between rows 1 and 2
      {"q = Interpolate('Parametric', 'y', 'x', x=15)", 250},  // linear: (100+400)/2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equation);
    const kov::TBatchResult r = Solve(std::string("x = 1.5\ny = 2 * x\n") + c.equation + "\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    EXPECT_NEAR(static_cast<double>(Value("q")), static_cast<double>(c.want), 1e-9);
  }
  // A column name the table does not have is named in the message.
  const kov::TBatchResult bad = Solve("q = Lookup('Parametric', 1, 'w')\n");
  EXPECT_EQ(bad.MessageNumber, 356) << bad.ErrorOutput;
  // Written as a string's text, Parametric stays the name of a file.
  const kov::TBatchResult file = Solve("U$ = 'Parametric'\nq = Lookup(U$, 1, 1)\n");
  EXPECT_EQ(file.MessageNumber, 354) << file.ErrorOutput;
  kov::LookupFiles.Reset();
}

TEST_F(LookupParametricTest, WithoutAParametricTableTheNameAsksForOne) {
  kov::Tables.Reset();
  const kov::TBatchResult r = Solve("q = Lookup('Parametric', 1, 1)\n");
  EXPECT_EQ(r.MessageNumber, 304) << r.ErrorOutput;
  EXPECT_NE(r.ErrorOutput.find("Parametric table must exist"), std::string::npos) << r.ErrorOutput;
}

// A column argument of "#" and a text is read as a column number in both
// ways of writing it: "#2" is column 2, "#abc" error 326.
TEST_F(LookupParametricTest, HashColumnTextGivesOneAnswerLiterallyAndThroughAVariable) {
  struct Case {
    const char* equations;
    int message;
    long double want;
  } cases[] = {
      {"q = Lookup('Parametric', 2, '#2')", 0, 400},
      {"C$ = '#2'\nq = Lookup('Parametric', 2, C$)", 0, 400},
      {"q = Lookup('Parametric', 2, '#abc')", 326, 0},
      {"C$ = '#abc'\nq = Lookup('Parametric', 2, C$)", 326, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equations);
    const kov::TBatchResult r = Solve(std::string(c.equations) + "\n");
    EXPECT_EQ(r.MessageNumber, c.message) << r.ErrorOutput;
    if (c.message == 0) EXPECT_NEAR(static_cast<double>(Value("q")), static_cast<double>(c.want), 1e-9);
    else EXPECT_NE(r.ErrorOutput.find("evaluating #abc"), std::string::npos) << r.ErrorOutput;
  }
}


// A column name given through a string variable gives the answer of the same
// name written in quotes, in every table function that takes a column name.
TEST_F(LookupParametricTest, ColumnNameThroughAVariableGivesTheLiteralAnswer) {
  struct Case {
    const char* literal;
    const char* throughVariable;
    int message;
    long double want;  // worked out from the cells set above
  } cases[] = {
      {"q = Lookup('Parametric', 3, 'y')", "C$ = 'y'\nq = Lookup('Parametric', 3, C$)", 0, 900},
      {"q = LookupRow('Parametric', 'x', 15)", "C$ = 'x'\nq = LookupRow('Parametric', C$, 15)", 0, 1.5L},
      {"q = TableValue('Table 1', 2, 'y')", "C$ = 'y'\nq = TableValue('Table 1', 2, C$)", 0, 400},
      // y between 100 and 400 at x = 15: 250; x at y = 250: 15.
      {"q = Interpolate('Parametric', 'y', 'x', x=15)", "C$ = 'y'\nq = Interpolate('Parametric', C$, 'x', x=15)", 0,
       250},
      {"q = Interpolate('Parametric', 'y', 'x', y=250)", "C$ = 'x'\nq = Interpolate('Parametric', 'y', C$, y=250)",
       0, 15},
      {"q = Interpolate('Parametric', 'w', 'x', x=15)", "C$ = 'w'\nq = Interpolate('Parametric', C$, 'x', x=15)",
       356, 0},
      // The same column twice (x) is refused both ways.
      {"q = Interpolate2D('Parametric', 'x', 'x', 'y', x=15, y=250)",
       "C$ = 'x'\nq = Interpolate2D('Parametric', C$, 'x', 'y', x=15, y=250)", 305, 0},
  };
  for (const Case& c : cases) {
    for (const char* text : {c.literal, c.throughVariable}) {
      SCOPED_TRACE(text);
      const kov::TBatchResult r = Solve(std::string(text) + "\n");
      EXPECT_EQ(r.MessageNumber, c.message) << r.ErrorOutput;
      if (c.message == 0) EXPECT_NEAR(static_cast<double>(Value("q")), static_cast<double>(c.want), 1e-9);
      else EXPECT_NE(r.ErrorOutput.find(c.message == 356 ? "w" : "Interpolate2D"), std::string::npos) << r.ErrorOutput;
    }
  }
}

}  // namespace
}  // namespace kovtest
