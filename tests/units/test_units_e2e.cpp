// End to end: an equations text with a convert factor is compiled and solved,
// and the Check Units command names the equation whose units disagree.
#include <functional>
#include <memory>
#include <sstream>

#include "UnitsTestSupport.h"
#include "app/BatchSolve.h"
#include "compiler/VarTable.h"
#include "app/Workspace.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "units/ConstantsTable.h"
#include "units/NamedConstants.h"
#include "units/UnitsCheck.h"

using namespace kov;
using kovtest::RelDiff;
using kovtest::UnitsTest;

namespace {

// Compiles and solves short equations texts in batch mode, then asks the units check about the
// same problem. A text is solved first, because its variables and equations exist only afterwards;
// then Units is set on variables by name and CheckUnitsOfProblem answers with the equation, a text
// and a code. Solved values are read back from the printed output, units from the variable
// records. The workspace, the constants list and Run are global, so what one call leaves there is
// seen by the next.
class UnitsEndToEnd : public UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    StartBatchEngine(kovtest::DataDir());
    // Both lists are read anew for each test, so a constant added or a list sorted by one test
    // does not reach the next.
    LoadUnitsDatabase(Program.ProgramDir);
    LoadConstants(Program.ProgramDir);
  }
  void TearDown() override { kov::Run.BatchMode = false; }

  // Finds the output line whose text before the first '=' is exactly name, so x does not match a
  // line for x2 and case counts. stold reads the number at the start of the rest and ignores what
  // follows it, but throws if there is no number. Without a match the result is false and value
  // keeps what it had.
  static bool ValueOf(const TBatchResult& r, const std::string& name, long double& value) {
    std::istringstream in(r.Output);
    std::string line;
    while (std::getline(in, line)) {
      size_t eq = line.find('=');
      if (eq != std::string::npos && line.substr(0, eq) == name) {
        value = std::stold(line.substr(eq + 1));
        return true;
      }
    }
    return false;
  }
  // FindVarIndex is given only a name, so the main problem is made current first. The record is
  // looked up again at each use instead of being held across a new solve.
  TVariableRec* Var(const std::string& name) {
    MakeMainProblemCurrent();
    return Workspace.MainProblem->Var(FindVarIndex(name));
  }
};

}  // namespace

TEST_F(UnitsEndToEnd, ConvertFactorSolvesAndChecks) {
  TBatchResult r = SolveEquationsText("L = 3 [ft]\nM = L*convert(ft, m)\n", false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  long double m = 0;
  ASSERT_TRUE(ValueOf(r, "M", m)) << r.Output;
  EXPECT_LT(RelDiff(m, 0.9144L), 1E-12L);  // 3 ft by hand

  ASSERT_NE(Var("M"), nullptr);
  Var("M")->Units = "m";
  kov::Run.BatchMode = true;
  HeadlessUI().RunLog.clear();
  EXPECT_TRUE(CheckUnitsOfProblem(nullptr, true).empty());
  Var("M")->Units = "ft";
  std::vector<TUnitProblem> problems = CheckUnitsOfProblem(nullptr, true);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].Equation->LineNumber, 2);
  EXPECT_NE(problems[0].Text.find("differ by a factor of 0.3048"), std::string::npos)
      << problems[0].Text;
}

TEST_F(UnitsEndToEnd, NamedConstantsInEquations) {
  TBatchResult r = SolveEquationsText("P = Po#\nRu = R#\n", false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput << r.Output;
  long double p = 0, ru = 0;
  ASSERT_TRUE(ValueOf(r, "P", p)) << r.Output;
  ASSERT_TRUE(ValueOf(r, "Ru", ru)) << r.Output;
  // 101.325 and 8.31434 are short decimals, so even a value read back from printed text can meet a
  // bound this tight.
  EXPECT_LT(RelDiff(p, 101.325L), 1E-15L);
  EXPECT_LT(RelDiff(ru, 8.31434L), 1E-15L);
  EXPECT_EQ(Var("P")->Units, "kPa");  // a variable set to a constant takes its units
}

// Equations compiled by the translator, checked with units set on their
// variables: the message each equation gets.
TEST_F(UnitsEndToEnd, CompiledFunctionCallsInTheCheck) {
  // The numbers at the right are the line numbers expected below. The text has 11 equations in 14
  // variables (a, b and x are set nowhere), and exit code 0 is still wanted, so with true as
  // second argument the text need not have a solution.
  const std::string text =
      "T1 = 20 [C]\n"                          // 1
      "q = sin(x)\n"                           // 2
      "M = max(a, b)\n"                        // 3
      "T2 = converttemp(C, F, T1)\n"           // 4
      "c = ceil(a)\n"                          // 5
      "dF = T1*convert(C,F)\n"                 // 6
      "h = enthalpy(Steam, T=T1, P=P1)\n"      // 7
      "P1 = 100 [kPa]\n"                       // 8
      "cp = specheat(Air, T=T1)\n"             // 9
      "L = 2 [ft]\n"                           // 10
      "Lm = L*convert(ft, m)\n";               // 11
  TBatchResult r = SolveEquationsText(text, true);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput << r.Output;
  Var("a")->Units = "m";
  Var("b")->Units = "s";
  Var("M")->Units = "m";
  Var("T2")->Units = "F";
  Var("c")->Units = "m";
  Var("dF")->Units = "F";
  Var("h")->Units = "kJ/kg";
  Var("cp")->Units = "kJ/kg-K";
  Var("Lm")->Units = "m";
  std::vector<TUnitProblem> problems = CheckUnitsOfProblem(nullptr, false);
  struct Expect {
    int line;
    const char* text;
  } expected[] = {
      {2, "The  argument of sin should be [deg] but its units are [dim]."},
      {3, "The dimensions of a [m] and b [s] are inconsistent."},
      {6, "The Convert function does not convert temperatures from one scale to another.  Use "
          "the ConvertTemp function for this purpose."},
  };
  ASSERT_EQ(problems.size(), 3u);
  // Compared place by place, so the problems must come in the order of the equations.
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(problems[k].Equation->LineNumber, expected[k].line);
    EXPECT_EQ(problems[k].Text, expected[k].text);
  }
  // The same equations with units that disagree.
  Var("b")->Units = "m";
  Var("T1")->Units = "K";
  Var("Lm")->Units = "ft";
  problems = CheckUnitsOfProblem(nullptr, false);
  std::vector<std::pair<int, std::string>> got;
  for (const auto& p : problems) got.emplace_back(p.Equation->LineNumber, p.Text);
  std::vector<std::pair<int, std::string>> want = {
      {2, "The  argument of sin should be [deg] but its units are [dim]."},
      {4, "ConvertTemp expects a temperature input with units of [C] but the units are [K]."},
      {6, "The Convert function does not convert temperatures from one scale to another.  Use "
          "the ConvertTemp function for this purpose."},
      {7, "Enthalpy expects a temperature input with units of [C] but the units are [K]."},
      {9, "SpecHeat expects a temperature input with units of [C] but the units are [K]."},
      {11, "The units of Lm [ft] and L * 0.3048 [ft * (m/ft)] differ by a factor of 0.3048."},
  };
  EXPECT_EQ(got, want);
}

TEST_F(UnitsEndToEnd, BlanksAroundConvertArguments) {
  TBatchResult r = SolveEquationsText("T1 = 20 [C]\ndF = T1*convert( C , F )\n", true);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput << r.Output;
  Var("dF")->Units = "F";
  std::vector<TUnitProblem> problems = CheckUnitsOfProblem(nullptr, false);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].Code, 499);
}

TEST_F(UnitsEndToEnd, ComplexConstantsGiveBothPartsTheirUnits) {
  TBatchResult r = SolveEquationsText(
      "$COMPLEX ON i\n"
      "a = 2 [m]\n"
      "b = -3 [s]\n"
      "g = g#\n"
      "c = a + 4 [m]\n"
      "d = a + b\n",
      true);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput << r.Output;
  // Each name of the text has become two variables, one ending in _r and one in _i. A plain
  // constant such as 2 [m] must give its units to both, or the second half of a sum would be
  // checked with units missing.
  for (const char* name : {"a_r", "a_i"}) EXPECT_EQ(Var(name)->Units, "m") << name;
  for (const char* name : {"b_r", "b_i"}) EXPECT_EQ(Var(name)->Units, "s") << name;
  for (const char* name : {"g_r", "g_i"}) EXPECT_EQ(Var(name)->Units, "m/s^2") << name;
  for (const char* name : {"c_r", "c_i", "d_r", "d_i"}) Var(name)->Units = "m";
  // Only the sum of a length and a time is wrong, in both of its halves.
  std::vector<TUnitProblem> problems = CheckUnitsOfProblem(nullptr, false);
  ASSERT_FALSE(problems.empty());
  for (const TUnitProblem& p : problems) {
    EXPECT_EQ(p.Equation->LineNumber, 6) << p.Text;
    EXPECT_NE(p.Text.find("inconsistent"), std::string::npos) << p.Text;
  }
}

// A compiled equation names its constant, not the constant's place in the
// list: sorting the list (the Constants dialog's header click), adding a
// constant and undoing that again leave every equation reading its own
// constant, also where the equations are solved again without a new compile
// and where the units check reads the compiled code.
TEST_F(UnitsEndToEnd, ConstantsKeepTheirMeaningWhenTheListIsReordered) {
  // The text is loaded once, and the loop below solves this same workspace after each change to
  // the list.
  LoadEquationsText("x = Po#\ny = g#*2\nz = R#*T_zero#\n");
  TBatchResult r = SolveLoadedWorkspace(false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  struct TStep {
    const char* what;
    std::function<void()> change;
  };
  int sortColumn = 1;
  std::unique_ptr<TConstantsSession> session;
  TConstantRec early;
  // This name comes first in a rising sort by name and so shifts the places of the constants
  // behind it.
  early.Name = "Aaa#";
  early.Description = "A";
  early.SIValue = early.EngValue = 7;
  early.SIValueText = early.EngValueText = "7";
  // The steps build on one another and must run in this order: the last one needs the session made
  // by the one before it. They hold sortColumn and session by reference, so both are declared
  // ahead of them.
  const TStep steps[] = {
      {"sorted by name", [&] { SortConstantsByColumn(0, sortColumn); }},
      {"sorted by name, descending", [&] { SortConstantsByColumn(0, sortColumn); }},
      {"sorted by value", [&] { SortConstantsByColumn(2, sortColumn); }},
      {"a constant added and sorted to the front",
       [&] {
         session = std::make_unique<TConstantsSession>();
         session->Add(early);
         SortConstantsByColumn(0, sortColumn);
       }},
      {"the dialog cancelled", [&] { session->Restore(); }},
  };
  for (const TStep& step : steps) {
    step.change();
    r = SolveLoadedWorkspace(false);
    ASSERT_EQ(r.ExitCode, 0) << step.what << ": " << r.ErrorOutput;
    long double x = 0, y = 0, z = 0;
    ASSERT_TRUE(ValueOf(r, "x", x)) << step.what << "\n" << r.Output;
    ASSERT_TRUE(ValueOf(r, "y", y)) << step.what << "\n" << r.Output;
    ASSERT_TRUE(ValueOf(r, "z", z)) << step.what << "\n" << r.Output;
    // Expected are 101.325, 2 * 9.807 = 19.614 and 8.31434 * 273.15, about 2271.06. The values lie
    // far apart, so a constant mistaken for another would show.
    EXPECT_LT(RelDiff(x, 101.325L), 1E-15L) << step.what;
    EXPECT_LT(RelDiff(y, 2 * 9.807L), 1E-15L) << step.what;
    EXPECT_LT(RelDiff(z, 8.31434L * 273.15L), 1E-15L) << step.what;
    // The units check reads the same code: Po# is in kPa, g# in m/s^2.
    Var("x")->Units = "kPa";
    Var("y")->Units = "m/s^2";
    Var("z")->Units = "kJ/kmol";
    std::vector<TUnitProblem> problems = CheckUnitsOfProblem(nullptr, false);
    EXPECT_TRUE(problems.empty()) << step.what << ": " << (problems.empty() ? "" : problems[0].Text);
  }
}

// A constant without a value (added with a name only, or read so from a
// constants file) cannot be computed with: its use is an error that names it.
TEST_F(UnitsEndToEnd, ConstantWithoutValueIsAnError) {
  struct TCase {
    const char* how;
    std::function<void()> make;
  };
  const TCase cases[] = {
      {"added in the dialog",
       [] {
         TConstantsSession session;
         TConstantRec empty;
         empty.Name = "Empty#";
         session.Add(empty);
         session.Keep();
       }},
      {"read from a constants file",
       [] {
         // The present list is written out as text, a line with a name and a description but no
         // values is put at its end, and the whole is read back, so the other constants stay.
         std::string text = ConstantsFileText();
         text += "Empty#\tNo value\t\t\t\t\n";
         ReadConstantsText(text);
       }},
  };
  for (const TCase& c : cases) {
    // Drops the Empty# that the case before has added.
    LoadConstants(Program.ProgramDir);
    c.make();
    // Asked for in capitals, so the look-up has to ignore case. Without this check, an error below
    // might only mean that the name is unknown.
    ASSERT_GE(FindConstantIndex("EMPTY#"), 0) << c.how;
    for (const char* text : {"x = Empty# + 1\n", "y = 2\nx = y*Empty#\n"}) {
      TBatchResult r = SolveEquationsText(text, false);
      EXPECT_EQ(r.ExitCode, 1) << c.how << ": " << text << r.Output;
      EXPECT_NE(r.ErrorOutput.find("The constant Empty# has no value"), std::string::npos)
          << c.how << ": " << r.ErrorOutput;
      // No value of x may be printed beside the error.
      EXPECT_EQ(r.Output.find("x="), std::string::npos) << c.how << ": " << r.Output;
    }
    // The other constants are still there and computed with.
    TBatchResult r = SolveEquationsText("x = Po#\n", false);
    EXPECT_EQ(r.ExitCode, 0) << c.how << ": " << r.ErrorOutput;
  }
  LoadConstants(Program.ProgramDir);
}
