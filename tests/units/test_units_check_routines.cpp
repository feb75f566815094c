// The units check of the statements of user Functions and Procedures: their
// operands are the routine's locals, a local without units may be given
// suggested units, and a $COMMON local stands for the main-program variable.
#include <string>
#include <utility>
#include <vector>

#include "UnitsTestSupport.h"
#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/CodeWords.h"
#include "core/MessageNumbers.h"
#include "core/Records.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "units/UnitsCheck.h"

using namespace kov;
using kovtest::UnitsCheckFixture;

namespace {

using TUnitsList = std::vector<std::pair<std::string, std::string>>;

class RoutineUnitsCheck : public UnitsCheckFixture {
 protected:
  // Solves Text and returns the number of its routine Name (0 when absent).
  int SolveAndFind(const std::string& text, const std::string& name) {
    TBatchResult r = SolveEquationsText(text, false);
    EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    MakeMainProblemCurrent();
    return FindRoutine(name);
  }
  TLocalVarRec* Local(int routine, const std::string& name) {
    TRoutineRec* r = Routine(routine);
    for (TLocalVarRec& l : r ? r->Locals : empty_)
      if (l.Name == name) return &l;
    return nullptr;
  }
  // Units is all the units the routine's locals have: the units of a routine's
  // locals outlive its recompilation, so those of an earlier case are cleared.
  void SetUnits(int routine, const TUnitsList& units) {
    for (TLocalVarRec& l : Routine(routine)->Locals) {
      l.Units.clear();
      l.AutoUnits = 0;
    }
    for (const auto& [name, u] : units) {
      TLocalVarRec* l = Local(routine, name);
      ASSERT_NE(l, nullptr) << name;
      l->Units = u;
    }
  }
  // Checks the routine's statement whose text starts with Start.
  int Check(int routine, const std::string& start, std::string& text) {
    TEquationRec* e = nullptr;
    for (TEquationRec* s = Routine(routine)->FirstStatement; s; s = s->Next)
      if (s->Text.rfind(start, 0) == 0) e = s;
    EXPECT_NE(e, nullptr) << start;
    if (!e) return -1;
    kov::Run.ErrorCode = 0;
    MakeMainProblemCurrent();
    CheckEquationUnits(e, 0, routine, 0);
    const int code = kov::Run.ErrorCode;
    text = kov::Run.ErrorText;
    kov::Run.ErrorCode = 0;
    return code;
  }

 private:
  std::vector<TLocalVarRec> empty_;
};

const char* const SumFunction = "Function f(a, b)\n  f = a + b\nEnd\nz = f(2, 3)\n";
const char* const CopyFunction = "Function g(a)\n  g = a\nEnd\nz = g(2)\n";

TEST_F(RoutineUnitsCheck, StatementsOfAFunction) {
  struct Case {
    const char* text;
    const char* routine;
    const char* statement;
    TUnitsList units;
    int code;
    const char* message;
    const char* why;
  } cases[] = {
      {SumFunction, "F", "f=", {{"f", "m"}, {"a", "m"}, {"b", "s"}}, 100,
       "The dimensions of a [m] and b [s] are inconsistent.", "metres plus seconds"},
      {SumFunction, "F", "f=", {{"f", "m"}, {"a", "m"}, {"b", "m"}}, 0, "", "consistent"},
      {SumFunction, "F", "f=", {{"f", "s"}, {"a", "m"}, {"b", "m"}}, 100,
       "The dimensions of f [s] and a+b [m] are inconsistent.", "the result in other units"},
      // 1 m = 1/0.3048 ft = 3.28084 ft, shown with 4 digits.
      {CopyFunction, "G", "g=", {{"g", "m"}, {"a", "ft"}}, 100,
       "The units of g [m] and a [ft] differ by a factor of 3.281.", "m against ft"},
      {CopyFunction, "G", "g=", {{"g", "kJ/kg"}, {"a", "J/g"}}, 0, "", "kJ/kg is J/g"},
      {CopyFunction, "G", "g=", {{"g", "-"}, {"a", "m"}}, 100,
       "The dimensions of g [dim] and a [m] are inconsistent.", "\"-\" shows as dim"},
      {CopyFunction, "G", "g=", {{"g", "m"}, {"a", "furlongs"}}, 346,
       "FURLONGS appearing in variable a is not a recognized unit.  If you wish, you can add "
       "this unit definition to the Units file.",
       "an unknown unit of a local"},
      {CopyFunction, "G", "g=", {{"g", "m"}}, 100,
       "The dimensions of g [m] and a [dim] are inconsistent.", "a local without units"},
  };
  for (const Case& c : cases) {
    const int r = SolveAndFind(c.text, c.routine);
    ASSERT_GT(r, 0) << c.why;
    SetUnits(r, c.units);
    std::string message;
    EXPECT_EQ(Check(r, c.statement, message), c.code) << c.why;
    EXPECT_EQ(message, c.message) << c.why;
    EXPECT_EQ(Workspace.CurrentRoutine, r) << c.why;
  }
}

// IF tests inside a routine compare both sides of each comparison; the
// outcome of a comparison is a plain number, so AND and OR join comparisons
// of different units.
TEST_F(RoutineUnitsCheck, ComparisonsInsideARoutine) {
  struct Case {
    const char* condition;
    const char* bUnits;
    int code;
    const char* message;
    const char* why;
  } cases[] = {
      {"a > b", "s", 100, "The dimensions of a [m] and b [s] are inconsistent.", "metres against seconds"},
      // Factor(m)/Factor(cm) = 1/0.01 = 100.
      {"a > b", "cm", 100, "The units of a [m] and b [cm] differ by a factor of 100.", "m against cm"},
      {"a > b", "mm", 100, "The units of a [m] and b [mm] differ by a factor of 1000.", "m against mm"},
      {"a > b", "m", 0, "", "same units"},
      {"a > 3", "s", 0, "", "a plain number fits any units"},
      {"(a > b) and (c < d)", "m", 0, "", "each comparison in its own units"},
      {"(a > b) or (c < a)", "m", 100, "The dimensions of c [s] and a [m] are inconsistent.",
       "the second comparison is at fault"},
  };
  for (const Case& c : cases) {
    const int r = SolveAndFind(std::string("Function h(a, b, c, d)\n  If (") + c.condition +
                                   ") Then\n    h = a\n  Else\n    h = c\n  EndIf\nEnd\n"
                                   "z = h(2, 3, 4, 5)\n",
                               "H");
    ASSERT_GT(r, 0) << c.why;
    SetUnits(r, {{"h", "m"}, {"a", "m"}, {"b", c.bUnits}, {"c", "s"}, {"d", "s"}});
    TEquationRec* condition = nullptr;
    for (TEquationRec* e = Routine(r)->FirstStatement; e; e = e->Next)
      for (int32_t w : e->Code)
        if (w == fwRelation && !condition) condition = e;
    ASSERT_NE(condition, nullptr) << c.why;
    kov::Run.ErrorCode = 0;
    CheckEquationUnits(condition, 0, r, 0);
    EXPECT_EQ(kov::Run.ErrorCode, c.code) << c.why;
    EXPECT_EQ(kov::Run.ErrorText, c.message) << c.why;
    kov::Run.ErrorCode = 0;
  }
}

// A local without units next to one with units gets suggested units, in the
// canonical form, only while AutoSetUnits is on.
TEST_F(RoutineUnitsCheck, SuggestedUnitsOfLocals) {
  struct Case {
    const char* text;
    const char* routine;
    const char* statement;
    TUnitsList units;
    const char* local;
    int autoSet;
    int code;
    const char* suggested;
    const char* why;
  } cases[] = {
      {SumFunction, "F", "f=", {{"a", "m"}, {"b", "m"}}, "f", 1, 0, "m", "the result takes a+b's units"},
      {SumFunction, "F", "f=", {{"a", "m"}, {"b", "m"}}, "f", 0, 100, "", "preference off"},
      {SumFunction, "F", "f=", {{"f", "m"}, {"a", "m"}}, "b", 1, 0, "m", "an argument takes the sum's"},
      // (kJ/kg)*(kg) reduces to kJ.
      {"Procedure p(x, y : w)\n  w = x*y\nEnd\nCall p(2, 3 : q)\n", "P", "w=",
       {{"x", "kJ/kg"}, {"y", "kg"}}, "w", 1, 0, "kJ", "an output of a Procedure"},
      {"Procedure p(x, y : w)\n  w = x*y\nEnd\nCall p(2, 3 : q)\n", "P", "w=",
       {{"x", "kJ/kg"}, {"y", "kg"}}, "w", 0, 100, "", "a Procedure, preference off"},
      // m/m is dimensionless: nothing to suggest, and nothing to compare.
      {"Procedure p(x, y : w)\n  w = x/y\nEnd\nCall p(2, 3 : q)\n", "P", "w=",
       {{"x", "m"}, {"y", "m"}}, "w", 1, 0, "", "a ratio of lengths"},
  };
  for (const Case& c : cases) {
    const int r = SolveAndFind(c.text, c.routine);
    ASSERT_GT(r, 0) << c.why;
    SetUnits(r, c.units);
    Settings.Preferences.AutoSetUnits = static_cast<uint8_t>(c.autoSet);
    std::string message;
    EXPECT_EQ(Check(r, c.statement, message), c.code) << c.why << ": " << message;
    const TLocalVarRec* l = Local(r, c.local);
    ASSERT_NE(l, nullptr) << c.why;
    EXPECT_EQ(l->Units, c.suggested) << c.why;
    EXPECT_EQ(l->AutoUnits, *c.suggested ? 1 : 0) << c.why;
    Settings.Preferences.AutoSetUnits = 0;
  }
}

// A statement that names a local its routine does not have ends the check
// without a problem instead of reading past the locals.
TEST_F(RoutineUnitsCheck, MissingLocalEndsTheCheck) {
  const int r = SolveAndFind(SumFunction, "F");
  ASSERT_GT(r, 0);
  SetUnits(r, {{"f", "m"}, {"a", "m"}});
  TEquationRec e;
  e.Code = {cwLocal, 0, cwLocal, 1, cwLocal, 999, opPlus, opEquals};
  kov::Run.ErrorCode = 0;
  CheckEquationUnits(&e, 0, r, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // The same words without a routine to read them from.
  CheckEquationUnits(&e, 0, 9999, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

}  // namespace

namespace {

// Calls of a user Function or Procedure in the main program: every argument is
// compared with its parameter's units, and the call stands for the result local.
TEST_F(RoutineUnitsCheck, CallsCompareArgumentsWithParameters) {
  const std::string sum = "Function f(a, b)\n  f = a + b\nEnd\nz = f(x, y)\nx = 2\ny = 3\n";
  const std::string twice = "Function f(a, b)\n  f = a + b\nEnd\nz = f(x, y) + f(y, x)\nx = 2\ny = 3\n";
  const std::string proc =
      "Procedure p(a, b : w, v)\n  w = a*b\n  v = 1\nEnd\nCall p(x, y : z, t)\nx = 2\ny = 3\n";
  struct Case {
    const std::string* text;
    const char* routine;
    TUnitsList locals;
    TUnitsList variables;
    const char* equation;  // the main-program equation checked
    int code;
    const char* message;
    const char* why;
  } cases[] = {
      {&sum, "F", {{"f", "m"}, {"a", "m"}, {"b", "m"}}, {{"x", "m"}, {"y", "m"}, {"z", "m"}}, "z=", 0, "",
       "units as declared"},
      {&sum, "F", {{"f", "m"}, {"a", "m"}, {"b", "m"}}, {{"x", "s"}, {"y", "m"}, {"z", "m"}}, "z=", 100,
       "The units of parameter a in Function f are m but the units provided in the calling program are s.",
       "seconds for metres"},
      // The argument's factor over the parameter's: 1 ft = 0.3048 m.
      {&sum, "F", {{"f", "m"}, {"a", "m"}, {"b", "m"}}, {{"x", "m"}, {"y", "ft"}, {"z", "m"}}, "z=", 100,
       "The units of parameter b in Function f [m] and the units provided to this Function [ft] differ "
       "by a factor of 0.3048.",
       "feet for metres"},
      {&sum, "F", {{"f", "m"}, {"b", "m"}}, {{"x", "m"}, {"y", "m"}, {"z", "m"}}, "z=", 100,
       "Units are not specified for parameter a in Function f but the units provided in the calling "
       "program are m",
       "a parameter without units"},
      {&sum, "F", {{"f", "m"}, {"a", "ANY"}, {"b", "m"}}, {{"x", "s"}, {"y", "m"}, {"z", "m"}}, "z=", 0, "",
       "a parameter that takes any units"},
      {&sum, "F", {{"f", "m"}, {"a", "m"}, {"b", "m"}}, {{"x", "m"}, {"y", "m"}, {"z", "kg"}}, "z=", 100,
       "The dimensions of z [kg] and f [m] are inconsistent.", "the result in other units"},
      {&twice, "F", {{"f", "m"}, {"a", "m"}, {"b", "m"}}, {{"x", "m"}, {"y", "m"}, {"z", "m"}}, "z=", 0, "",
       "two calls, both as declared"},
      {&twice, "F", {{"f", "m"}, {"a", "m"}, {"b", "s"}}, {{"x", "m"}, {"y", "s"}, {"z", "m"}}, "z=", 100,
       "The units of parameter a in Function f are m but the units provided in the calling program are s.",
       "the second call swaps the arguments"},
      {&sum, "F", {}, {{"x", "s"}, {"y", "m"}, {"z", "kg"}}, "z=", 0, "",
       "a routine without units is not examined"},
      // (m)*(m) is m^2; the Procedure's outputs are told apart by the number wanted.
      {&proc, "P", {{"a", "m"}, {"b", "m"}, {"w", "m^2"}, {"v", "s"}},
       {{"x", "m"}, {"y", "m"}, {"z", "m^2"}, {"t", "s"}}, "z=", 0, "", "first output"},
      {&proc, "P", {{"a", "m"}, {"b", "m"}, {"w", "m^2"}, {"v", "s"}},
       {{"x", "m"}, {"y", "m"}, {"z", "m^2"}, {"t", "s"}}, "t=", 0, "", "second output"},
      {&proc, "P", {{"a", "m"}, {"b", "m"}, {"w", "m^2"}, {"v", "s"}},
       {{"x", "m"}, {"y", "m"}, {"z", "m^2"}, {"t", "m"}}, "t=", 100,
       "The dimensions of t [m] and v [s] are inconsistent.", "second output in other units"},
      {&proc, "P", {{"a", "m"}, {"b", "s"}, {"w", "m^2"}, {"v", "s"}},
       {{"x", "m"}, {"y", "m"}, {"z", "m^2"}, {"t", "s"}}, "z=", 100,
       "The units of parameter b in Procedure p are s but the units provided in the calling program are m.",
       "a Procedure's parameter"},
  };
  for (const Case& c : cases) {
    const int r = SolveAndFind(*c.text, c.routine);
    ASSERT_GT(r, 0) << c.why;
    SetUnits(r, c.locals);
    for (const auto& [name, u] : c.variables) {
      const int k = FindVarIndex(name);
      ASSERT_GT(k, 0) << name;
      Workspace.MainProblem->Var(k)->Units = u;
    }
    TEquationRec* e = nullptr;
    for (TEquationRec* q = Workspace.MainProblem->Model.EquationList; q; q = q->Next) {
      const std::string t = q->Text.substr(!q->Text.empty() && q->Text[0] == '~' ? 1 : 0);
      if (t.rfind(c.equation, 0) == 0) e = q;
    }
    ASSERT_NE(e, nullptr) << c.why;
    kov::Run.ErrorCode = 0;
    CheckEquationUnits(e, 0, 0, 0);
    EXPECT_EQ(kov::Run.ErrorCode, c.code) << c.why << ": " << e->Text;
    EXPECT_EQ(kov::Run.ErrorText, c.message) << c.why;
    kov::Run.ErrorCode = 0;
  }
}

// A temperature parameter in one scale given a temperature in another: the
// factors agree (K and C are the same step), the scale letters do not.
TEST_F(RoutineUnitsCheck, TemperatureScaleOfAnArgument) {
  const int r = SolveAndFind("Function g(T)\n  g = 2*T\nEnd\nz = g(T1)\nT1 = 300\n", "G");
  ASSERT_GT(r, 0);
  SetUnits(r, {{"g", "C"}, {"T", "C"}});
  Workspace.MainProblem->Var(FindVarIndex("T1"))->Units = "K";
  Workspace.MainProblem->Var(FindVarIndex("z"))->Units = "C";
  TEquationRec* e = Workspace.MainProblem->Model.EquationList;
  ASSERT_NE(e, nullptr);
  kov::Run.ErrorCode = 0;
  CheckEquationUnits(e, 0, 0, 0);
  EXPECT_EQ(kov::Run.ErrorCode, msgInputUnits);
  EXPECT_EQ(kov::Run.ErrorText, "g expects a temperature input with units of [C] but the units are [K].");
  kov::Run.ErrorCode = 0;
  Workspace.MainProblem->Var(FindVarIndex("T1"))->Units = "C";
  CheckEquationUnits(e, 0, 0, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
}

}  // namespace
