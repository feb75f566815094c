// Uncertainty propagation: closed forms whose propagated uncertainty is
// known by hand, the steps near 0 and at a limit, every variable back at its
// solved value afterwards, refusals, and the per-run variant filling the
// parametric table's uncertainty cells.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AnalysisTestFixture.h"
#include "analysis/MeasuredUncertainties.h"
#include "analysis/Uncertainty.h"
#include "app/BatchSolve.h"
#include "app/CommandState.h"
#include "app/SolveTable.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/EquationEditor.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

using namespace kov;

namespace {

struct TMeasured {
  const char* name;
  Extended uncertainty;
  bool relative;
};

class UncertaintyTest : public AnalysisTest {
 protected:
  int32_t VarNo(const std::string& name) {
    MakeMainProblemCurrent();
    return FindVarIndex(name);
  }
  TVariableRec* Var(const std::string& name) { return Workspace.MainProblem->Var(VarNo(name)); }

  // Loads Text and propagates the measured uncertainties to Calculated.
  bool Propagate(const std::string& text, const std::vector<std::string>& calculated,
                 const std::vector<TMeasured>& measured) {
    LoadEquationsText(text);
    TUncertaintyPropagation u;
    if (!u.Begin()) return false;
    for (const std::string& c : calculated) {
      EXPECT_EQ(u.RoleOf(VarNo(c)), TUncertaintyRole::Calculated) << c;
      u.SelectCalculated(VarNo(c));
    }
    for (const TMeasured& m : measured) {
      EXPECT_EQ(u.RoleOf(VarNo(m.name)), TUncertaintyRole::Measured) << m.name;
      u.SelectMeasured(VarNo(m.name), m.uncertainty, m.relative);
    }
    return u.Propagate();
  }
};

TEST_F(UncertaintyTest, ClosedFormsPropagateExactly) {
  struct Case {
    const char* text;
    const char* result;
    std::vector<TMeasured> measured;
    Extended value, uncertainty;
    const char* why;
  } cases[] = {
      {"x = 2\nY = 3*x\n", "Y", {{"x", 0.1L, false}}, 6, 0.3L, "U_Y = 3 U_x"},
      {"a = 4\nb = 5\nY = a*b\n", "Y", {{"a", 0.01L, true}, {"b", 0.02L, true}}, 20,
       20 * std::sqrt(0.01L * 0.01L + 0.02L * 0.02L), "relative: U_Y/Y = sqrt(0.01^2 + 0.02^2)"},
      {"a = 1\nb = 2\nc = 3\nS = a + b + c\n", "S", {{"a", 0.1L, false}, {"b", 0.2L, false}, {"c", 0.2L, false}},
       6, 0.3L, "a sum: sqrt(0.01 + 0.04 + 0.04)"},
      {"x = 0\nY = 3*x + 1\n", "Y", {{"x", 0.5L, false}}, 1, 1.5L, "0 is stepped by 1E-5 absolute"},
      {"x = 50\nY = x^2\n", "Y", {{"x", 0.01L, true}}, 2500, 100 * 0.5L, "relative 0.01 of 50: (2x * 0.5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(Propagate(c.text, {c.result}, c.measured)) << Log();
    const TVariableRec* y = Var(c.result);
    EXPECT_NEAR(y->Value, c.value, 1e-12L);
    // The difference quotient of a polynomial of degree 2 is exact up to rounding.
    EXPECT_NEAR(y->Uncertainty, c.uncertainty, 1e-9L * (1 + c.uncertainty));
    EXPECT_EQ(y->RelativeUncertainty, 0);
  }
}

TEST_F(UncertaintyTest, DerivativesAreKeptPerCalculatedAndMeasuredVariable) {
  ASSERT_TRUE(Propagate("a = 4\nb = 5\nY = a*b\nZ = a - 2*b\n", {"Y", "Z"},
                        {{"a", 0.1L, false}, {"b", 0.1L, false}}))
      << Log();
  const TUncertaintySettings& u = UncertaintySettings();
  ASSERT_EQ(u.CalcCount, 2);
  ASSERT_EQ(u.MeasCount, 2);
  // Measured variables in name order: a, b.
  EXPECT_EQ(u.MeasVars[1], VarNo("a"));
  EXPECT_EQ(u.MeasVars[2], VarNo("b"));
  EXPECT_NEAR(u.Derivatives[0][0], 5, 1e-9L);   // dY/da = b
  EXPECT_NEAR(u.Derivatives[0][1], 4, 1e-9L);   // dY/db = a
  EXPECT_NEAR(u.Derivatives[1][0], 1, 1e-9L);
  EXPECT_NEAR(u.Derivatives[1][1], -2, 1e-9L);
}

// Every variable is back at its solved value after the propagation, not
// only the calculated variable last worked on: the second result (and a
// variable that is no result at all) would otherwise keep the value of the
// last perturbed solve.
TEST_F(UncertaintyTest, EveryVariableIsRestoredToItsSolvedValue) {
  ASSERT_TRUE(Propagate("x = 2\nz = 3\nY1 = 3*x\nY2 = x^2 + z\nW = Y2 + 1\n", {"Y1", "Y2"},
                        {{"x", 0.1L, false}, {"z", 0.2L, false}}))
      << Log();
  EXPECT_EQ(Var("x")->Value, 2);
  EXPECT_EQ(Var("z")->Value, 3);
  EXPECT_NEAR(Var("Y1")->Value, 6, 1e-15L);
  EXPECT_NEAR(Var("Y2")->Value, 7, 1e-15L);
  EXPECT_NEAR(Var("W")->Value, 8, 1e-15L);
  EXPECT_NEAR(Var("Y1")->Uncertainty, 0.3L, 1e-9L);
  EXPECT_NEAR(Var("Y2")->Uncertainty, std::sqrt(0.4L * 0.4L + 0.2L * 0.2L), 1e-9L);
}

TEST_F(UncertaintyTest, AStepCutByALimitUsesTheShorterStep) {
  // x = 2 sits on its upper limit: the up-step is moved back inside it, and
  // the quotient of the shorter step is still the slope 3.
  LoadEquationsText("x = 2\nY = 3*x\n");
  TUncertaintyPropagation u;
  ASSERT_TRUE(u.Begin());
  Var("x")->Upper = 2;
  u.SelectCalculated(VarNo("Y"));
  u.SelectMeasured(VarNo("x"), 0.1L, false);
  ASSERT_TRUE(u.Propagate()) << Log();
  EXPECT_NEAR(Var("Y")->Uncertainty, 0.3L, 1e-8L);
  EXPECT_EQ(Var("x")->Value, 2);
}

TEST_F(UncertaintyTest, RefusalsLeaveAnErrorForTheCaller) {
  // Not square: one degree of freedom.
  LoadEquationsText("Y = 3*x\n");
  TUncertaintyPropagation u;
  EXPECT_FALSE(u.Begin());
  EXPECT_GT(kov::Run.ErrorCode, 0);
  EXPECT_FALSE(kov::Run.UncertaintyMode);

  // A measured variable without an uncertainty.
  LoadEquationsText("x = 2\nY = 3*x\n");
  TUncertaintyPropagation v;
  ASSERT_TRUE(v.Begin());
  v.SelectCalculated(VarNo("Y"));
  v.SelectMeasured(VarNo("x"));
  EXPECT_FALSE(v.Propagate());
  EXPECT_EQ(kov::Run.ErrorCode, msgUncertaintyNotSpecified);

  // Thirteen calculated variables.
  std::string text = "x = 2\n";
  for (int k = 1; k <= 13; ++k) text += "Y" + std::to_string(k) + " = " + std::to_string(k) + "*x\n";
  LoadEquationsText(text);
  TUncertaintyPropagation w;
  ASSERT_TRUE(w.Begin());
  for (int k = 1; k <= 13; ++k) w.SelectCalculated(VarNo("Y" + std::to_string(k)));
  w.SelectMeasured(VarNo("x"), 0.1L, false);
  HeadlessUI().RunLog.clear();
  EXPECT_FALSE(w.Propagate());
  EXPECT_EQ(kov::Run.ErrorCode, msgUncertaintyLimit);
  EXPECT_NE(Log().find("limited to a maximum of 12 calculated variables"), std::string::npos) << Log();
  EXPECT_EQ(w.RoleOf(VarNo("nothing")), TUncertaintyRole::None);

  // Only calculated variables: nothing to perturb.
  LoadEquationsText("Y = 3*x + 1\nx + Y = 9\n");
  TUncertaintyPropagation z;
  ASSERT_TRUE(z.Begin()) << Log();
  z.SelectCalculated(VarNo("Y"));
  EXPECT_FALSE(z.Propagate());
  EXPECT_EQ(kov::Run.ErrorCode, msgUncertaintyNothingChosen);
}

// A variable that one equation computes directly from inputs (x = w + 1)
// may be measured instead: it is offered as movable, and once moved the
// analysis holds it at its value and perturbs it as an input. One that needs
// other unknowns (z = x*y) is not.
TEST_F(UncertaintyTest, AVariableOneEquationComputesMayBeMeasuredInstead) {
  LoadEquationsText("z = x*y\nx = w + 1\nw = 2\ny = 3\n");
  TUncertaintyPropagation u;
  ASSERT_TRUE(u.Begin()) << Log();
  EXPECT_TRUE(u.Movable(VarNo("x")));
  EXPECT_FALSE(u.Movable(VarNo("z")));
  ASSERT_TRUE(u.MoveToMeasured(VarNo("x")));
  EXPECT_EQ(u.RoleOf(VarNo("x")), TUncertaintyRole::Measured);
  // The last calculated candidate stays.
  EXPECT_FALSE(u.MoveToMeasured(VarNo("z")));
  u.SelectCalculated(VarNo("z"));
  u.SelectMeasured(VarNo("x"), 0.5L, false);
  u.SelectMeasured(VarNo("y"), 0.1L, false);
  ASSERT_TRUE(u.Propagate()) << Log();
  EXPECT_EQ(Var("x")->Value, 3);
  EXPECT_NEAR(Var("z")->Value, 9, 1e-12L);
  // dz/dx = y = 3, dz/dy = x = 3: sqrt((3 0.5)^2 + (3 0.1)^2).
  EXPECT_NEAR(Var("z")->Uncertainty, std::sqrt(1.5L * 1.5L + 0.3L * 0.3L), 1e-8L);
}

// A table column's variable has no value of its own before the runs (the
// unset mark -9999): the uncertainty grid shows no value for it, and
// switching it to relative leaves its uncertainty alone rather than
// dividing by -9999.
TEST_F(UncertaintyTest, TheGridShowsNoValueForAVariableThatHasNone) {
  EquationEditor().SetText("Y = 3*x\n");
  MakeMainProblemCurrent();
  std::vector<int32_t> vars;
  for (const char* name : {"x", "Y"}) vars.push_back(FindOrAddVariable(name, 0, 0));
  ASSERT_NE(MakeParametricTable(vars, 3, "Table 1"), nullptr);
  for (int r = 1; r <= 3; ++r) Tables.TableForms[tkParametric]->SetmyCell(0, 1, r, r, 1, 1);
  TUncertaintyPropagation u(true);
  ASSERT_TRUE(u.Begin());
  TVariableRec* x = Var("x");
  x->Value = UnsetMark;
  x->Uncertainty = 0.3L;
  TUncertaintySettings& s = UncertaintySettings();
  s.MeasCount = 1;
  s.MeasVars[1] = vars[0];
  TMeasuredUncertaintyGrid grid(true);
  EXPECT_EQ(grid.CellText(1, TMeasuredUncertaintyGrid::ColValue), "");
  grid.ClickColumn(1, TMeasuredUncertaintyGrid::ColRelative);
  EXPECT_EQ(x->RelativeUncertainty, 1);
  EXPECT_EQ(x->Uncertainty, 0.3L);
}

// A variable named as the uncertainty lends its value; a table column has
// none of its own before the runs (the unset mark -9999), so the value
// stored beside it is lent instead, and an uncertainty holding the mark is
// shown as no number.
TEST_F(UncertaintyTest, TheGridLendsASourceVariablesStoredValueWhileItHasNone) {
  EquationEditor().SetText("Y = 3*x\n");
  MakeMainProblemCurrent();
  std::vector<int32_t> vars;
  for (const char* name : {"x", "Y", "w"}) vars.push_back(FindOrAddVariable(name, 0, 0));
  ASSERT_NE(MakeParametricTable(vars, 3, "Table 1"), nullptr);
  for (int r = 1; r <= 3; ++r) {
    Tables.TableForms[tkParametric]->SetmyCell(0, 1, r, r, 1, 1);
    Tables.TableForms[tkParametric]->SetmyCell(0, 1, 0.1L * r, r, 3, 1);
  }
  TUncertaintyPropagation u(true);
  ASSERT_TRUE(u.Begin());
  TVariableRec* x = Var("x");
  TVariableRec* w = Var("w");
  ASSERT_NE(w, nullptr);
  w->Value = UnsetMark;
  w->SavedValue = 0.2L;
  x->Uncertainty = 0.5L;
  TUncertaintySettings& s = UncertaintySettings();
  s.MeasCount = 1;
  s.MeasVars[1] = vars[0];
  s.UncertSource[1] = static_cast<int16_t>(vars[2]);
  TMeasuredUncertaintyGrid grid(true);
  EXPECT_EQ(grid.CellText(1, TMeasuredUncertaintyGrid::ColAbsolute), "w");
  EXPECT_EQ(x->Uncertainty, 0.2L);
  // Neither value set: the uncertainty is left as it was.
  w->SavedValue = UnsetMark;
  x->Uncertainty = 0.5L;
  EXPECT_EQ(grid.CellText(1, TMeasuredUncertaintyGrid::ColAbsolute), "w");
  EXPECT_EQ(x->Uncertainty, 0.5L);
  s.UncertSource[1] = 0;
  x->Uncertainty = UnsetMark;
  EXPECT_EQ(grid.CellText(1, TMeasuredUncertaintyGrid::ColAbsolute), "");
}

TEST_F(UncertaintyTest, PerRunVariantFillsTheTablesUncertaintyCells) {
  EquationEditor().SetText("Y = 3*x\nZ = x*w\n");
  MakeMainProblemCurrent();
  std::vector<int32_t> vars;
  for (const char* name : {"x", "w", "Y", "Z"}) vars.push_back(FindOrAddVariable(name, 0, 0));
  ASSERT_NE(MakeParametricTable(vars, 5, "Table 1"), nullptr);
  TTableForm& form = *Tables.TableForms[tkParametric];
  for (int r = 1; r <= 5; ++r) {
    form.SetmyCell(0, 1, r, r, 1, 1);       // x = run
    form.SetmyCell(0, 1, 10 * r, r, 2, 1);  // w = 10 run
  }
  TUncertaintyPropagation u(true);
  ASSERT_TRUE(u.Begin());
  EXPECT_EQ(u.RoleOf(vars[0]), TUncertaintyRole::Measured);
  EXPECT_EQ(u.RoleOf(vars[2]), TUncertaintyRole::Calculated);
  u.SelectCalculated(vars[2]);
  u.SelectCalculated(vars[3]);
  u.SelectMeasured(vars[0], 0.1L, false);
  u.SelectMeasured(vars[1], 0.01L, true);
  ASSERT_TRUE(u.Propagate()) << Log();
  DoSolveTable();
  ASSERT_EQ(kov::Run.ErrorCode, 0) << Log();
  auto uncert = [&form](int col, int row) {
    const TTableColumn* c = form.theDataLink(col);
    return c && row < static_cast<int>(c->Uncerts.size()) ? c->Uncerts[row] : BlankValue;
  };
  for (int r = 1; r <= 5; ++r) {
    SCOPED_TRACE("run " + std::to_string(r));
    const Extended x = r, w = 10 * r;
    EXPECT_NEAR(uncert(1, r), 0.1L, 1e-15L);      // the measured x, absolute
    EXPECT_NEAR(uncert(2, r), 0.01L * w, 1e-15L); // w's relative uncertainty made absolute
    EXPECT_NEAR(uncert(3, r), 0.3L, 1e-9L);
    // Z = x w: sqrt((w 0.1)^2 + (x 0.01 w)^2).
    EXPECT_NEAR(uncert(4, r), std::sqrt(std::pow(w * 0.1L, 2) + std::pow(x * 0.01L * w, 2)), 1e-8L);
  }
}

}  // namespace

namespace {

// A measured variable whose uncertainty is another variable's value takes
// it, per run, from that variable's column; a run without that value is an
// error of the run that names the variable and the run.
TEST_F(UncertaintyTest, PerRunUncertaintyComesFromItsSourceColumn) {
  EquationEditor().SetText("Y = 3*x\n");
  MakeMainProblemCurrent();
  std::vector<int32_t> vars;
  for (const char* name : {"x", "ux", "Y"}) vars.push_back(FindOrAddVariable(name, 0, 0));
  ASSERT_NE(MakeParametricTable(vars, 3, "Table 1"), nullptr);
  TTableForm& form = *Tables.TableForms[tkParametric];
  for (int r = 1; r <= 3; ++r) {
    form.SetmyCell(0, 1, r, r, 1, 1);
    if (r != 3) form.SetmyCell(0, 1, 0.1L * r, r, 2, 1);
  }
  Commands.SolveTable.StopOnTableError = 0;
  TUncertaintyPropagation u(true);
  ASSERT_TRUE(u.Begin());
  u.SelectCalculated(vars[2]);
  u.SelectMeasured(vars[0]);
  UncertaintySettings().UncertSource[1] = static_cast<int16_t>(vars[1]);
  ASSERT_TRUE(u.Propagate()) << Log();
  DoSolveTable();
  const TTableColumn* y = form.theDataLink(3);
  ASSERT_NE(y, nullptr);
  ASSERT_GE(y->Uncerts.size(), 4u);
  EXPECT_NEAR(y->Uncerts[1], 0.3L, 1e-9L);
  EXPECT_NEAR(y->Uncerts[2], 0.6L, 1e-9L);
  EXPECT_EQ(y->Uncerts[3], BlankValue);
  ASSERT_EQ(Commands.SolveTable.ErrorRuns, std::vector<int32_t>{3});
}

}  // namespace
