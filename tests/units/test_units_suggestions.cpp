// Units suggested for a variable without units by the equation that defines
// it: the canonical form of the units of the other side, worked out here by
// hand for each form of equation.
#include <string>

#include "UnitsTestSupport.h"
#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "units/UnitsCheck.h"

using namespace kov;
using kovtest::UnitsCheckFixture;

namespace {

class UnitSuggestions : public UnitsCheckFixture {
 protected:
  TVariableRec* Var(const std::string& name) {
    MakeMainProblemCurrent();
    const int k = FindVarIndex(name);
    return k > 0 ? Workspace.MainProblem->Var(k) : nullptr;
  }
};

// A dimensionless operand carries the units text "dim" (a power of a base
// without units, a variable in "-"); it is a factor of one and never part of
// the suggested units.
TEST_F(UnitSuggestions, SuggestedUnitsOfCommonForms) {
  struct Case {
    const char* text;     // solved with $AUTOSETUNITS ON
    const char* preset;   // "name=units" given before the check, or ""
    const char* name;     // the variable without units
    const char* expected; // its suggested units, by hand
  } cases[] = {
      // r_p and k have no units: r_p^((k-1)/k) is dimensionless, K times it is K.
      {"T_1 = 300 [K]\nr_p = 6\nk = 1.4\nT_2s = T_1*r_p^((k - 1)/k)\n", "", "T_2s", "K"},
      // (m^2)^0.5 = m.
      {"A = 4 [m^2]\nL = sqrt(A)\n", "", "L", "m"},
      // sqrt of a plain number has no units: kJ times it is kJ.
      {"r = 2\nq = 3 [kJ]\nE = q*sqrt(r)\n", "", "E", "kJ"},
      // (m/s)*(s) = m.
      {"v = 3 [m/s]\nt = 2 [s]\nd = v*t\n", "", "d", "m"},
      // m/s: the quotient of a length and a time.
      {"d = 6 [m]\nt = 2 [s]\nv = d/t\n", "", "v", "m/s"},
      // kg*x^2/x: the power and the quotient by x add nothing to kg.
      {"x = 2\nm = 3 [kg]\nw = m*x^2/x\n", "", "w", "kg"},
      // kW divided by a dimensionless efficiency is kW.
      {"W = 10 [kW]\neta = 0.8\nQ = W/eta\n", "eta=-", "Q", "kW"},
      // (kJ/kg-K)*(K)*x^0.5 = kJ/kg.
      {"c = 1 [kJ/kg-K]\nT = 300 [K]\nx = 4\nh = c*T*x^0.5\n", "", "h", "kJ/kg"},
      // A power of a plain number alone is dimensionless: nothing to suggest.
      {"y = 2\nz = y^2\n", "", "z", ""},
  };
  for (const Case& c : cases) {
    const TBatchResult r = SolveEquationsText(std::string("$AUTOSETUNITS ON\n") + c.text, false);
    ASSERT_EQ(r.ExitCode, 0) << c.text << r.ErrorOutput;
    Settings.Preferences.AutoSetUnits = 1;
    const std::string preset = c.preset;
    if (!preset.empty()) {
      TVariableRec* v = Var(preset.substr(0, preset.find('=')));
      ASSERT_NE(v, nullptr) << preset;
      v->Units = preset.substr(preset.find('=') + 1);
    }
    TVariableRec* v = Var(c.name);
    ASSERT_NE(v, nullptr) << c.name;
    v->Units.clear();
    v->AutoUnits = 0;
    const std::vector<TUnitProblem> problems = CheckUnitsOfProblem(nullptr, false);
    EXPECT_TRUE(problems.empty()) << c.text << (problems.empty() ? "" : problems[0].Text);
    EXPECT_EQ(v->Units, c.expected) << c.text;
    EXPECT_EQ(v->AutoUnits, *c.expected ? 1 : 0) << c.text;
    Settings.Preferences.AutoSetUnits = 0;
  }
}

TEST_F(UnitSuggestions, DimensionlessMarksLeaveTheCanonicalForm) {
  struct Case {
    const char* text;
    const char* normal;
  } cases[] = {
      {"(K)*(dim)", "K"},         {"K*dim", "K"},          {"(kW)/(dim)", "kW"},
      {"dim^0.2857", "-"},        {"1/dim", "-"},          {"(m^2)^0.5*dim", "m"},
      {"(kg)*(dim)/(s)", "kg/s"},
  };
  for (const auto& c : cases) {
    std::string normal;
    NormalizeUnitText(c.text, normal);
    EXPECT_EQ(normal, c.normal) << c.text;
  }
}

}  // namespace
