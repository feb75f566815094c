// End to end: the units check of calls of Subprograms and user Functions
// (arguments against the units of the parameters, array ranges passed as
// arguments), of array elements named by computed subscripts inside a
// Function, and the check of a whole document, routines and Subprograms
// included.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/CodeWords.h"
#include "core/Records.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "units/UnitsCheck.h"

using namespace kov;

namespace {

using TUnitsList = std::vector<std::pair<std::string, std::string>>;

TProblemRec* ProblemNamed(const std::string& upper) {
  for (size_t i = 1; i < Workspace.ProblemList.size(); ++i)
    if (Workspace.ProblemList[i] && Workspace.ProblemList[i]->Model.UpperName == upper)
      return Workspace.ProblemList[i];
  return nullptr;
}

// Gives the named variables of Problem the units of the list.
void SetVariableUnits(TProblemRec* p, const TUnitsList& units) {
  const TCurrentProblemScope inProblem(p);
  for (const auto& [name, u] : units) {
    const int k = FindVarIndex(name);
    ASSERT_GT(k, 0) << name;
    p->Var(k)->Units = u;
  }
}

TLocalVarRec* Local(int routine, const std::string& name) {
  TRoutineRec* r = Routine(routine);
  if (r)
    for (TLocalVarRec& l : r->Locals)
      if (l.Key == UpperAscii(name)) return &l;
  return nullptr;
}

// The units of a routine's locals outlive its recompilation: those of an
// earlier case are cleared.
void ClearLocalUnits(int routine) {
  if (TRoutineRec* r = Routine(routine))
    for (TLocalVarRec& l : r->Locals) {
      l.Units.clear();
      l.AutoUnits = 0;
    }
}

// The main-program equation that holds code word W.
TEquationRec* EquationWith(int32_t w) {
  for (TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next)
    for (int32_t c : e->Code)
      if (c == w) return e;
  return nullptr;
}

struct TCheck {
  int Code;
  std::string Text;
};

TCheck Check(TEquationRec* e, int routine) {
  kov::Run.ErrorCode = 0;
  kov::Run.ErrorText.clear();
  MakeMainProblemCurrent();
  CheckEquationUnits(e, 0, routine, 0);
  TCheck r{kov::Run.ErrorCode, kov::Run.ErrorText};
  kov::Run.ErrorCode = 0;
  return r;
}

class UnitsOfCalls : public ::testing::Test {
 protected:
  void TearDown() override {
    Settings.Preferences.AutoSetUnits = 0;
    kov::Run.BatchMode = false;
  }
};

// Each argument of a Subprogram call against its parameter variable, read in
// the Subprogram's own problem.
TEST_F(UnitsOfCalls, SubprogramArgumentsAgainstParameters) {
  const std::string text =
      "Subprogram S(P, T : y)\n  y = 2*P + T\nEnd\n"
      "L = 3 [m]\nTk = 300 [K]\nCall S(L, Tk : z)\n";
  struct Case {
    TUnitsList parameters;
    int code;
    const char* message;
    const char* why;
  } cases[] = {
      {{{"P", "m"}, {"T", "K"}}, 0, "", "units as declared"},
      {{{"P", "kPa"}, {"T", "K"}}, 100,
       "The units of parameter P in SubProgram S are kPa but the units provided in the calling program "
       "are m.",
       "a length where a pressure is expected"},
      // The argument's factor over the parameter's: 1 m / 0.3048 m = 3.28084.
      {{{"P", "ft"}, {"T", "K"}}, 100,
       "The units of parameter P in SubProgram S [ft] and the units provided to this SubProgram [m] "
       "differ by a factor of 3.281.",
       "metres for feet"},
      {{{"P", ""}, {"T", "K"}}, 100,
       "Units are not specified for parameter P in SubProgram S but the units provided in the calling "
       "program are m",
       "a parameter without units"},
      {{{"P", "ANY"}, {"T", "K"}}, 0, "", "a parameter that takes any units"},
      {{{"P", "any"}, {"T", "s"}}, 100,
       "The units of parameter T in SubProgram S are s but the units provided in the calling program "
       "are K.",
       "ANY is skipped, the next parameter still compared"},
      // K and C are the same step of temperature: only the scale letters differ.
      {{{"P", "m"}, {"T", "C"}}, 465, "S expects a temperature input with units of [C] but the units are [K].",
       "another temperature scale"},
  };
  for (const Case& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    TProblemRec* s = ProblemNamed("S");
    ASSERT_NE(s, nullptr);
    SetVariableUnits(s, c.parameters);
    SetVariableUnits(s, {{"y", ""}});
    TEquationRec* call = EquationWith(fwModuleCall);
    ASSERT_NE(call, nullptr);
    const TCheck got = Check(call, 0);
    EXPECT_EQ(got.Code, c.code) << c.why;
    EXPECT_EQ(got.Text, c.message) << c.why;
    // The check looks into the Subprogram and comes back.
    EXPECT_EQ(Workspace.CurrentProblem, Workspace.MainProblem) << c.why;
  }
}

// The output a CALL gives to a variable of the caller against the units of
// the Subprogram's output variable.
TEST_F(UnitsOfCalls, SubprogramOutputAgainstTheVariableItSets) {
  struct Case {
    const char* call;    // the CALL statement
    const char* output;  // units of the Subprogram's output y
    const char* target;  // units of the caller's z
    bool suggest;        // the units check may suggest units
    int code;
    const char* message;
    const char* targetAfter;  // units of z after the check
    const char* why;
  } cases[] = {
      {"Call S(L : z)", "m", "m", false, 0, "", "m", "the same units"},
      {"Call S(L : z)", "kPa", "m", false, 100,
       "The dimensions of z [m] and y of SubProgram S [kPa] are inconsistent.", "m",
       "a pressure given to a length"},
      // 1 m / 0.3048 m = 3.28084.
      {"Call S(L : z)", "ft", "m", false, 100,
       "The units of z [m] and y of SubProgram S [ft] differ by a factor of 3.281.", "m", "feet given to metres"},
      {"Call S(L : z)", "", "m", false, 100,
       "The dimensions of z [m] and y of SubProgram S [dim] are inconsistent.", "m",
       "an output without units given to a length"},
      {"Call S(L : z)", "m", "", false, 100,
       "The dimensions of z [dim] and y of SubProgram S [m] are inconsistent.", "",
       "a length given to a variable without units"},
      {"Call S(L : z)", "m", "", true, 0, "", "m", "the variable without units is given the output's"},
      {"Call S(L : z)", "", "", false, 0, "", "", "neither has units"},
      {"Call S(L : z)", "ANY", "kPa", false, 0, "", "kPa", "an output of any units is not compared"},
      {"Call S(3 : z)", "kPa", "m", false, 100,
       "The dimensions of z [m] and y of SubProgram S [kPa] are inconsistent.", "m",
       "a number as the input: the output is still compared"},
  };
  for (const Case& c : cases) {
    const TBatchResult r = kovtest::SolveFresh("Subprogram S(P : y)\n  y = 2*P\nEnd\nL = 3\n" +
                                               std::string(c.call) + "\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    TProblemRec* s = ProblemNamed("S");
    ASSERT_NE(s, nullptr);
    // A plain number fits only a parameter without units.
    SetVariableUnits(s, {{"P", std::string(c.call).find('3') != std::string::npos ? "" : "m"}, {"y", c.output}});
    SetVariableUnits(Workspace.MainProblem, {{"L", "m"}, {"z", c.target}});
    Settings.Preferences.AutoSetUnits = c.suggest ? 1 : 0;
    TEquationRec* call = EquationWith(fwModuleCall);
    ASSERT_NE(call, nullptr);
    const TCheck got = Check(call, 0);
    EXPECT_EQ(got.Code, c.code) << c.why;
    EXPECT_EQ(got.Text, c.message) << c.why;
    EXPECT_EQ(Workspace.CurrentProblem, Workspace.MainProblem) << c.why;
    MakeMainProblemCurrent();
    TProblemRec* m = Workspace.MainProblem;
    EXPECT_EQ(m->Var(FindVarIndex("z"))->Units, c.targetAfter) << c.why;
  }
  // The inputs are compared first: a wrong input is what is reported.
  const TBatchResult r = kovtest::SolveFresh("Subprogram S(P : y)\n  y = 2*P\nEnd\nL = 3\nCall S(L : z)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  SetVariableUnits(ProblemNamed("S"), {{"P", "s"}, {"y", "kPa"}});
  SetVariableUnits(Workspace.MainProblem, {{"L", "m"}, {"z", "m"}});
  EXPECT_EQ(Check(EquationWith(fwModuleCall), 0).Text,
            "The units of parameter P in SubProgram S are s but the units provided in the calling program are m.");
}

// An array range passed as arguments stands for its elements, one parameter each.
TEST_F(UnitsOfCalls, ArrayRangesAsArguments) {
  const std::string sub =
      "Subprogram S(a, b, c : y)\n  y = a + b + c\nEnd\n"
      "X[1] = 1 [m]\nX[2] = 2 [m]\nX[3] = 3 [m]\nCall S(X[1..3] : z)\n";
  const std::string function =
      "Function f(a, b, c)\n  f = a + b + c\nEnd\n"
      "X[1] = 1 [m]\nX[2] = 2 [m]\nX[3] = 3 [m]\nz = f(X[1..3])\n";
  const std::string arrayParameter =
      "Function f(a[1..3])\n  f = a[1] + a[2] + a[3]\nEnd\n"
      "X[1] = 1 [m]\nX[2] = 2 [m]\nX[3] = 3 [m]\nz = f(X[1..3])\n";
  const std::string procedure =
      "Procedure f(a[1..2], b : w)\n  w = a[1] + a[2] + b\nEnd\n"
      "X[1] = 1 [m]\nX[2] = 2 [m]\nX[3] = 3 [m]\nCall f(X[1..2], X[3] : z)\n";
  struct Case {
    const std::string* text;
    const char* element;   // the element given other units
    const char* units;
    int code;
    const char* message;
    const char* why;
  } cases[] = {
      {&sub, "X[2]", "m", 0, "", "a Subprogram, all in metres"},
      {&sub, "X[3]", "s", 100,
       "The units of parameter c in SubProgram S are m but the units provided in the calling program are s.",
       "a Subprogram, the third element in seconds"},
      {&function, "X[2]", "m", 0, "", "a Function, all in metres"},
      {&function, "X[2]", "kg", 100,
       "The units of parameter b in Function f are m but the units provided in the calling program are kg.",
       "a Function, the second element in kilograms"},
      // 1 cm / 1 m = 0.01.
      {&function, "X[1]", "cm", 100,
       "The units of parameter a in Function f [m] and the units provided to this Function [cm] differ "
       "by a factor of 0.01.",
       "a Function, the first element in centimetres"},
      {&arrayParameter, "X[1]", "m", 0, "", "an array parameter, all in metres"},
      {&arrayParameter, "X[3]", "s", 100,
       "The units of parameter a[3] in Function f are m but the units provided in the calling program are s.",
       "an array parameter, the last element in seconds"},
      {&procedure, "X[2]", "m", 0, "", "a Procedure, all in metres"},
      {&procedure, "X[2]", "s", 100,
       "The units of parameter a[2] in Procedure f are m but the units provided in the calling program are s.",
       "a Procedure, the range's second element in seconds"},
      {&procedure, "X[3]", "s", 100,
       "The units of parameter b in Procedure f are m but the units provided in the calling program are s.",
       "a Procedure, the argument after the range in seconds"},
  };
  for (const Case& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(*c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.why << ": " << r.ErrorOutput;
    SetVariableUnits(Workspace.MainProblem, {{c.element, c.units}, {"z", "m"}});
    TEquationRec* call = nullptr;
    if (TProblemRec* s = ProblemNamed("S")) {
      SetVariableUnits(s, {{"a", "m"}, {"b", "m"}, {"c", "m"}, {"y", "m"}});
      call = EquationWith(fwModuleCall);
    } else {
      const int f = FindRoutine("F");
      ASSERT_GT(f, 0);
      for (TLocalVarRec& l : Routine(f)->Locals) l.Units = "m";
      call = EquationWith(fwUserFunction);
    }
    ASSERT_NE(call, nullptr) << c.why;
    const TCheck got = Check(call, 0);
    EXPECT_EQ(got.Code, c.code) << c.why << ": " << call->Text;
    EXPECT_EQ(got.Text, c.message) << c.why;
  }
}

// Inside a Function, x[k] with a computed subscript is the element the body
// last named: its units are compared like those of any local.
TEST_F(UnitsOfCalls, ArrayElementsWithComputedSubscripts) {
  const std::string text =
      "Function g(a, b)\n  x[1] = a\n  x[2] = b\n  k = 2\n  g = x[k]\nEnd\nz = g(3, 4)\n";
  struct Case {
    TUnitsList units;   // of the locals
    double k;           // the subscript's value
    int code;
    const char* message;
    const char* why;
  } cases[] = {
      {{{"g", "m"}, {"x[2]", "m"}}, 2, 0, "", "the same units"},
      {{{"g", "s"}, {"x[2]", "m"}}, 2, 100, "The dimensions of g [s] and x[2] [m] are inconsistent.",
       "seconds against metres"},
      // 1 m / 0.3048 m = 3.28084.
      {{{"g", "m"}, {"x[2]", "ft"}}, 2, 100, "The units of g [m] and x[2] [ft] differ by a factor of 3.281.",
       "metres against feet"},
      {{{"g", "m"}, {"x[1]", "kg"}, {"x[2]", "m"}}, 1, 100,
       "The dimensions of g [m] and x[1] [kg] are inconsistent.", "the subscript names the other element"},
      {{{"g", "m"}, {"x[2]", "s"}}, 7, 0, "", "an element the body never made ends the check"},
  };
  for (const Case& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    const int g = FindRoutine("G");
    ASSERT_GT(g, 0);
    ClearLocalUnits(g);
    for (const auto& [name, u] : c.units) {
      TLocalVarRec* l = Local(g, name);
      ASSERT_NE(l, nullptr) << name;
      l->Units = u;
    }
    ASSERT_NE(Local(g, "k"), nullptr);
    Local(g, "k")->Value = c.k;
    TEquationRec* statement = nullptr;
    for (TEquationRec* e = Routine(g)->FirstStatement; e; e = e->Next)
      for (int32_t w : e->Code)
        if (w == fwArrayElement) statement = e;
    ASSERT_NE(statement, nullptr);
    const TCheck got = Check(statement, g);
    EXPECT_EQ(got.Code, c.code) << c.why;
    EXPECT_EQ(got.Text, c.message) << c.why;
  }
  // An element without units next to a result in metres is given metres.
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const int g = FindRoutine("G");
  ASSERT_GT(g, 0);
  ClearLocalUnits(g);
  Local(g, "g")->Units = "m";
  Local(g, "k")->Value = 2;
  Settings.Preferences.AutoSetUnits = 1;
  for (TEquationRec* e = Routine(g)->FirstStatement; e; e = e->Next)
    if (e->Text.rfind("g=", 0) == 0 || e->Text.rfind("g:=", 0) == 0) {
      EXPECT_EQ(Check(e, g).Code, 0);
    }
  EXPECT_EQ(Local(g, "x[2]")->Units, "m");
  EXPECT_EQ(Local(g, "x[2]")->AutoUnits, 1);
}

// The Check Units command over a whole document: the statements of the
// Functions called, the equations of the Subprograms solved, then the main
// program, each problem with where it was found.
TEST_F(UnitsOfCalls, CheckUnitsCoversRoutinesAndSubprograms) {
  const std::string text =
      "Function f(a)\n  f = 2*a\nEnd\n"
      "Subprogram S(P : y)\n  y = P + q\n  q = 1\nEnd\n"
      "L = 3 [m]\nw = f(L)\nCall S(L : z)\nu = L + 1 [s]\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const int f = FindRoutine("F");
  ASSERT_GT(f, 0);
  Local(f, "f")->Units = "s";
  Local(f, "a")->Units = "m";
  TProblemRec* s = ProblemNamed("S");
  ASSERT_NE(s, nullptr);
  SetVariableUnits(s, {{"P", "m"}, {"y", "m"}, {"q", "kg"}});
  SetVariableUnits(Workspace.MainProblem, {{"w", "s"}, {"z", "m"}, {"u", "m"}});
  kov::Run.BatchMode = true;
  HeadlessUI().RunLog.clear();
  const std::vector<TUnitProblem> problems = CheckUnitsOfProblem(nullptr, true);
  std::vector<std::string> where;
  for (const TUnitProblem& p : problems)
    where.push_back(std::to_string(p.Routine) + (p.Problem == s ? " S " : " main ") + p.Text);
  const std::vector<std::string> expected = {
      std::to_string(f) + " main The dimensions of f [s] and 2 * a [m] are inconsistent.",
      "0 S The dimensions of P [m] and q [kg] are inconsistent.",
      "0 main The dimensions of L [m] and 1 [s] are inconsistent.",
  };
  EXPECT_EQ(where, expected);
  ASSERT_EQ(HeadlessUI().RunLog.size(), 3u);
  EXPECT_EQ(HeadlessUI().RunLog[0].rfind("Information: Function f: f=2*a: ", 0), 0u) << HeadlessUI().RunLog[0];
  EXPECT_EQ(HeadlessUI().RunLog[1].rfind("Information: Subprogram S: y=P+q: ", 0), 0u) << HeadlessUI().RunLog[1];
  EXPECT_EQ(HeadlessUI().RunLog[2].rfind("Information: u=L+1[s]: ", 0), 0u) << HeadlessUI().RunLog[2];
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(Workspace.CurrentProblem, Workspace.MainProblem);
  // One problem only: checking the main program alone leaves the others out.
  EXPECT_EQ(CheckUnitsOfProblem(Workspace.MainProblem, false).size(), 1u);
}

}  // namespace
