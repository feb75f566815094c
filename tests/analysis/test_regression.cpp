// Linear regression of table columns: terms, a certified reference
// regression, excluded terms, missing cells and undefined statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AnalysisTestFixture.h"
#include "analysis/Regression.h"
#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/EquationEditor.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

using namespace kov;

namespace {

class RegressionTest : public AnalysisTest {
 protected:
  // A parametric table of Rows runs over new variables Names; Columns[c][r]
  // fills column c + 1.
  void MakeTable(const std::vector<std::string>& names,
                 const std::vector<std::vector<Extended>>& columns) {
    EquationEditor().SetText("");
    MakeMainProblemCurrent();
    std::vector<int32_t> vars;
    for (const std::string& name : names) vars.push_back(FindOrAddVariable(name, 0, 0));
    const int32_t rows = static_cast<int32_t>(columns[0].size());
    ASSERT_NE(MakeParametricTable(vars, rows, "Table 1"), nullptr);
    TTableForm& form = *Tables.TableForms[tkParametric];
    for (size_t c = 0; c < columns.size(); ++c)
      for (int32_t r = 1; r <= rows; ++r)
        form.SetmyCell(0, 1, columns[c][static_cast<size_t>(r - 1)], r, static_cast<int32_t>(c) + 1, 1);
  }
};

TEST_F(RegressionTest, TermsComeInThePartsOrder) {
  TLinearRegression r;
  r.PolyOrder = 3;
  r.CrossTerms = 1;
  r.SelectIndependents({1, 2});
  // a0; x1, x1^2, x1^3; x2, x2^2, x2^3; x1 x2, x1 x2^2, x1^2 x2, x1^2 x2^2.
  ASSERT_EQ(r.LastTerm, 10);
  const int expected[11][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2},
                               {0, 3}, {1, 1}, {1, 2}, {2, 1}, {2, 2}};
  for (int t = 0; t <= 10; ++t) {
    EXPECT_EQ(r.TermExponent[t][1], expected[t][0]) << t;
    EXPECT_EQ(r.TermExponent[t][2], expected[t][1]) << t;
  }
  // Order 1 with cross terms has none: three terms.
  r.PolyOrder = 1;
  r.MakeEqn();
  EXPECT_EQ(r.LastTerm, 2);
  // Nine columns at most: a tenth is ignored.
  r.SelectIndependents({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_EQ(r.Independents[0], 9);
  EXPECT_EQ(r.LastTerm, 9);
}

TEST_F(RegressionTest, QuadraticOfTableColumnsReproducesTheCertifiedPontiusRegression) {
  const TDataSet d = ReadDataSet("pontius.txt");
  const std::vector<Extended>& x = d.X;
  const std::vector<Extended>& y = d.Y;
  ASSERT_EQ(x.size(), 40u);
  MakeTable({"deflection", "load"}, {y, x});
  TLinearRegression r;
  r.DependentIndex = 0;
  r.PolyOrder = 2;
  r.SelectIndependents({1});
  r.FirstRow = 1;
  r.LastRow = 40;
  ASSERT_TRUE(r.DoFit()) << Log();
  EXPECT_NEAR(r.Coef[0] / 0.673565789473684E-03L, 1, 1e-9L);
  EXPECT_NEAR(r.Coef[1] / 0.732059160401003E-06L, 1, 1e-9L);
  EXPECT_NEAR(r.Coef[2] / -0.316081871345029E-14L, 1, 1e-8L);
  EXPECT_NEAR(r.RSquared, 100 * 0.999999900178537L, 1e-9L);
  // The rms divides by N - 2; the certified deviation by N - 3.
  const Extended toRms = std::sqrt(37.0L / 38.0L);
  EXPECT_NEAR(r.Rms / (0.205177424076185E-03L * toRms), 1, 1e-9L);
  EXPECT_NEAR(r.StdError[2] / (0.486652849992036E-16L * toRms), 1, 1e-7L);
}

TEST_F(RegressionTest, OrderZeroExclusionsBlanksAndTooFewRows) {
  MakeTable({"y", "x", "z"}, {{3, 5, 7, 9, 11}, {1, 2, 3, 4, 5}, {1, 1, 2, 2, 3}});
  TLinearRegression r;
  r.PolyOrder = 0;
  r.SelectIndependents({1});
  r.FirstRow = 1;
  r.LastRow = 5;
  ASSERT_TRUE(r.DoFit());
  EXPECT_NEAR(r.Coef[0], 7, 1e-15L);  // the mean

  // y = 2x + 1 through the origin: a0 left out gives the slope
  // sum(xy) / sum(x^2) = 125 / 55.
  r.PolyOrder = 1;
  r.SelectIndependents({1});
  r.TermExcluded[0] = 1;
  ASSERT_TRUE(r.DoFit());
  EXPECT_EQ(r.Coef[0], 0);
  EXPECT_EQ(r.StdError[0], BlankValue);
  EXPECT_NEAR(r.Coef[1], 125.0L / 55, 1e-15L);

  // Three rows and three coefficients fit exactly.
  r.SelectIndependents({1, 2});
  r.FirstRow = 2;
  r.LastRow = 4;
  ASSERT_TRUE(r.DoFit());
  EXPECT_NEAR(r.Rms, 0, 1e-15L);

  // Too few rows.
  r.LastRow = 3;
  HeadlessUI().RunLog.clear();
  EXPECT_FALSE(r.DoFit());
  EXPECT_NE(Log().find("You can not fit 3 coefficients to 2 data points."), std::string::npos) << Log();

  // A blank cell stops the fit and names its row and column.
  Tables.TableForms[tkParametric]->SetmyCell(0, 1, BlankValue, 5, 3, 1);
  r.FirstRow = 1;
  r.LastRow = 5;
  HeadlessUI().RunLog.clear();
  EXPECT_FALSE(r.DoFit());
  EXPECT_NE(Log().find("Missing data in row 5, column 3"), std::string::npos) << Log();
}

TEST_F(RegressionTest, TwoRowsOrEqualValuesLeaveStatisticsUndefinedWithAMessage) {
  MakeTable({"y", "x"}, {{4, 4, 4}, {1, 2, 3}});
  TLinearRegression r;
  r.PolyOrder = 1;
  r.SelectIndependents({1});
  r.FirstRow = 1;
  r.LastRow = 2;
  ASSERT_TRUE(r.DoFit());
  EXPECT_FALSE(r.RmsDefined);
  EXPECT_EQ(r.Rms, BlankValue);
  EXPECT_EQ(r.StdError[1], BlankValue);
  EXPECT_NE(Log().find("undefined for 2 data point(s): they need at least 3"), std::string::npos)
      << Log();
  r.LastRow = 3;
  HeadlessUI().RunLog.clear();
  ASSERT_TRUE(r.DoFit());
  EXPECT_FALSE(r.RSquaredDefined);
  EXPECT_EQ(r.RSquared, BlankValue);
  EXPECT_NE(Log().find("R2 of the fit is undefined"), std::string::npos) << Log();
}

}  // namespace
