// The statistics line of a compile and the guess commands, on small problems
// built by hand. Expected lines are written out from the published wording of
// the statistics line and the message catalogue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/CommandState.h"
#include "compiler/Compile.h"
#include "app/SolveCommand.h"
#include "core/CompileStats.h"
#include "core/CoreHooks.h"
#include "core/Globals.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Numbers.h"
#include "app/Workspace.h"
#include "core/Services.h"
#include "core/WorkspaceState.h"

using namespace kov;

namespace {

// A problem list of hand-made records; the real list is put back afterwards.
class CompileStatsTest : public ::testing::Test {
 protected:
  // Runs before each test and again inside TooFewAndTooManyEquations. The list and the main
  // problem are saved after ResetEngineState, so TearDown puts back what that reset left.
  void SetUp() override {
    ResetEngineState();
    savedList_ = Workspace.ProblemList;
    savedMain_ = Workspace.MainProblem;
    Workspace.ProblemList.clear();
    main_ = AddProblem("Main", 0);
    Workspace.MainProblem = main_;
    // The calls that take no problem, such as VarHasValue and RemoveFromFirstUseList, work on the
    // current problem, which this scope makes main_.
    current_.emplace(main_);
    CoreHooks().DiagramInputQuery = nullptr;
    Workspace.CompileStartTime = 1000;
    // 2345 ms have passed. The line cuts this to tenths, so tests that leave the times alone
    // expect 2.3 sec.
    Workspace.CompileEndTime = 1000 + 2345;
  }
  // Undoes what SetUp and the tests change in the shared globals named here. A test that changes
  // another one, such as the decimal separator or JacobianRunning, has to put it back itself.
  void TearDown() override {
    owned_.clear();  // the problems with their equations
    Workspace.ProblemList = savedList_;
    current_.reset();
    Workspace.MainProblem = savedMain_;
    CoreHooks().DiagramInputQuery = nullptr;
    kov::Run.MinMaxRunning = false;
    kov::Run.CheckOnly = false;
  }

  // The record is held through a unique_ptr, so the returned pointer and the one in
  // Workspace.ProblemList stay good when owned_ grows. Both are dead once owned_ is cleared.
  TProblemRec* AddProblem(const std::string& name, int number) {
    TProblemRec* p = owned_.emplace_back(std::make_unique<TProblemRec>()).get();
    p->Model.Name = name;
    p->Model.ProblemNumber = static_cast<int16_t>(number);
    p->Model.Active = 1;
    p->Model.DefinedInText = 1;
    // Variables, DisplayList and UnknownList each start with an unused slot 0, because variables
    // and list places are numbered from 1.
    p->Model.Variables.resize(1);
    p->Model.DisplayList.assign(1, 0);
    p->Work.UnknownList.assign(1, 0);
    Workspace.ProblemList.push_back(p);
    return p;
  }
  // A variable shown in the solution and listed among the unknowns.
  static TVariableRec* AddVar(TProblemRec* p, const std::string& name, Extended value = BlankValue) {
    auto* v = new TVariableRec;
    v->Name = name;
    v->Value = value;
    p->Model.Variables.emplace_back(v);
    // Slot 0 is not a variable. After the first AddVar the vector has 2 entries and the count is
    // 1, which is also the new variable's number.
    p->Model.VariableCount = static_cast<int16_t>(p->Model.Variables.size() - 1);
    p->Model.DisplayList.push_back(p->Model.VariableCount);
    p->Model.DisplayCount = p->Model.VariableCount;
    p->Work.UnknownList.push_back(p->Model.VariableCount);
    p->Work.UnknownCount = p->Model.VariableCount;
    // FirstUse is the variable's place in UnknownList. With variables added here it equals the
    // variable's number: the third one gives {0, 1, 2, 3} and FirstUse 3. Tests overwrite it with
    // 0 for an unused variable or -5 for an imported one.
    v->FirstUse = p->Work.UnknownCount;
    return v;
  }
  // Names start at x1 on each call, so a second call for the same problem repeats them. That does
  // no harm where a test looks at the counts alone.
  static void AddVars(TProblemRec* p, int n) {
    for (int i = 0; i < n; ++i) AddVar(p, "x" + std::to_string(i + 1));
  }
  // Model.Equations takes the record, while EquationList chains the same records through Next. A
  // marker other than 0 keeps an equation out of the count unless its text starts with "@".
  static TEquationRec* AddEquation(TProblemRec* p, const std::string& text, uint8_t marker = 0) {
    auto* e = p->Model.Equations.Add(std::make_unique<TEquationRec>());
    e->Text = text;
    e->DiagramMarker = marker;
    // Walking by the address of the link makes the empty list and the append one case: tail ends
    // on the null link, be it the list head or the last Next, and the order of adding is kept.
    TEquationRec** tail = &p->Model.EquationList;
    while (*tail) tail = &(*tail)->Next;
    *tail = e;
    return e;
  }
  // The texts are never solved. They matter just for their number and for not starting with "@".
  static void AddEquations(TProblemRec* p, int n) {
    for (int i = 0; i < n; ++i) AddEquation(p, "x=" + std::to_string(i));
  }
  // Besides filling the text, CompileStatsText sets Workspace.MinMaxDegreesOfFreedom, which
  // several tests read straight after this call.
  std::string Stats(TProblemRec* p, int tableInputs = 0, bool french = false) {
    std::string text;
    CompileStatsText(p, tableInputs, text, french);
    return text;
  }

  TProblemRec* main_ = nullptr;
  std::vector<TProblemRec*> savedList_;
  // Owns the hand-made problems. Workspace.ProblemList and main_ merely point into them.
  std::vector<std::unique_ptr<TProblemRec>> owned_;
  // An optional, so that the scope can begin in SetUp, once main_ exists, and end in TearDown.
  std::optional<TCurrentProblemScope> current_;
  TProblemRec* savedMain_ = nullptr;
};

const std::string kNoErrors = "No syntax errors were detected.";
// The leading space is needed because the subject goes in front, as in "The problem" or "Module
// Valve".
const std::string kUnder = " is underspecified and cannot be solved.";
const std::string kOver = " is overspecified and cannot be solved.";

}  // namespace

// ---- The statistics line ------------------------------------------------------------

TEST_F(CompileStatsTest, SquareMainProgram) {
  AddVars(main_, 3);
  AddEquations(main_, 3);
  EXPECT_EQ(Stats(main_), "There are 3 equations and 3 variables.  " + kNoErrors +
                              "  Compilation time: 2.3 sec");
  // Degrees of freedom are variables less equations, here 3 - 3.
  EXPECT_EQ(Workspace.MinMaxDegreesOfFreedom, 0);
}

TEST_F(CompileStatsTest, OneEquationAndAShortCompile) {
  AddVars(main_, 1);
  AddEquations(main_, 1);
  Workspace.CompileEndTime = Workspace.CompileStartTime + 80;
  // Under a second: no digit before the separator.
  EXPECT_EQ(Stats(main_), "There is one equation and one variable.  " + kNoErrors +
                              "  Compilation time: .0 sec");
  // Tenths are cut, not rounded: 999 ms gives .9 and not 1.0.
  Workspace.CompileEndTime = Workspace.CompileStartTime + 999;
  EXPECT_EQ(Stats(main_), "There is one equation and one variable.  " + kNoErrors +
                              "  Compilation time: .9 sec");
  Workspace.CompileEndTime = Workspace.CompileStartTime + 12345;
  EXPECT_NE(Stats(main_).find("Compilation time: 12.3 sec"), std::string::npos);
}

TEST_F(CompileStatsTest, TimeUsesTheDecimalSeparator) {
  AddVars(main_, 2);
  AddEquations(main_, 2);
  // TearDown does not restore the separator. The three texts are therefore made first, and the
  // point is put back before anything is checked.
  SetDecimalSeparator(',');
  const std::string text = Stats(main_);
  // Under a second the seconds are written with a decimal comma, as in the
  // calculation time: a bare ",0" would read as a list separator.
  Workspace.CompileEndTime = Workspace.CompileStartTime + 80;
  const std::string shortText = Stats(main_);
  Workspace.CompileEndTime = Workspace.CompileStartTime + 999;
  const std::string nineTenths = Stats(main_);
  SetDecimalSeparator('.');
  EXPECT_NE(text.find("Compilation time: 2,3 sec"), std::string::npos) << text;
  EXPECT_NE(shortText.find("Compilation time: 0,0 sec"), std::string::npos) << shortText;
  EXPECT_NE(nineTenths.find("Compilation time: 0,9 sec"), std::string::npos) << nineTenths;
}

TEST_F(CompileStatsTest, TooFewAndTooManyEquations) {
  struct Case { int eqs; int vars; std::string expected; int dof; };
  // The last number is variables less equations: 3 - 2 = 1 is underspecified, 3 - 4 = -1 is
  // overspecified. A line with such a verdict carries no compilation time.
  const Case cases[] = {
      {2, 3, "There are 2 equations and 3 variables.  The problem" + kUnder, 1},
      {4, 3, "There are 4 equations and 3 variables.  The problem" + kOver, -1},
      {1, 3, "There is one equation and 3 variables.  The problem" + kUnder, 2},
      {3, 1, "There are 3 equations and one variable.  The problem" + kOver, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Each case needs an empty main problem, or the counts would add up from case to case. The
    // calls stay paired: the framework's own SetUp is undone first, and its final TearDown ends
    // the last case. main_ points to a new record afterwards.
    TearDown();
    SetUp();
    AddVars(main_, c.vars);
    AddEquations(main_, c.eqs);
    EXPECT_EQ(Stats(main_), c.expected);
    EXPECT_EQ(Workspace.MinMaxDegreesOfFreedom, c.dof);
  }
}

TEST_F(CompileStatsTest, CheckOnlyDoesNotJudgeTooFewEquations) {
  AddVars(main_, 3);
  AddEquations(main_, 2);
  kov::Run.CheckOnly = true;
  EXPECT_EQ(Stats(main_), "There are 2 equations and 3 variables.  " + kNoErrors +
                              "  Compilation time: 2.3 sec");
  // Now 2 + 2 = 4 equations stand against 3 variables.
  AddEquations(main_, 2);  // too many is judged even when only checking
  EXPECT_EQ(Stats(main_), "There are 4 equations and 3 variables.  The problem" + kOver);
}

TEST_F(CompileStatsTest, IntegrationAndParametricTableClauses) {
  AddVars(main_, 9);
  AddEquations(main_, 2);
  // Variables used for integration and those set in the table need no equation: 9 - 2 - 5 = 2
  // matches the 2 equations, so no error is reported.
  main_->Model.IntegrationCount = 2;
  EXPECT_EQ(Stats(main_, 5),
            "There are 2 equations and 9 variables with 2 variables used for integration and 5 set "
            "in the Parametric table.  " + kNoErrors + "  Compilation time: 2.3 sec");
  // 9 - 1 - 5 = 3 variables against 2 equations is underspecified. One integration variable also
  // switches the wording to the singular.
  main_->Model.IntegrationCount = 1;
  EXPECT_EQ(Stats(main_, 5),
            "There are 2 equations and 9 variables with 1 variable used for integration and 5 set "
            "in the Parametric table.  The problem" + kUnder);
  // Without integration the table clause follows "with" directly, and 9 - 7 = 2 balances again.
  main_->Model.IntegrationCount = 0;
  EXPECT_EQ(Stats(main_, 7),
            "There are 2 equations and 9 variables with 7 set in the Parametric table.  " + kNoErrors +
                "  Compilation time: 2.3 sec");
}

TEST_F(CompileStatsTest, ImportedAndDiagramClauses) {
  AddVars(main_, 6);
  AddEquations(main_, 2);
  // A FirstUse of -5 marks a variable as set by $IMPORT, and two of them give the "2 set with
  // $IMPORT" clause.
  main_->Var(1)->FirstUse = -5;
  main_->Var(2)->FirstUse = -5;
  // The hook stands in for the diagram window and returns its number of inputs. The verdict fits 6
  // - 4 = 2 equations; taking off the two imported variables as well would leave 0 and read as
  // overspecified.
  CoreHooks().DiagramInputQuery = [] { return 4; };
  Workspace.UseDiagramInput = true;
  Workspace.DiagramInputCount = 4;
  EXPECT_EQ(Stats(main_), "There are 2 equations and 6 variables with 2 set with $IMPORT and 4 set "
                          "in the Diagram.  " + kNoErrors + "  Compilation time: 2.3 sec");
  // The diagram clause needs the window shown and its inputs in use.
  Workspace.UseDiagramInput = false;
  EXPECT_EQ(Stats(main_).find("Diagram"), std::string::npos);
}

TEST_F(CompileStatsTest, ComplexMode) {
  AddVars(main_, 2);
  AddEquations(main_, 2);
  // Complex mode adds its clause but does not double the counts.
  main_->Model.ComplexMode = 1;
  EXPECT_EQ(Stats(main_), "There are 2 equations and 2 variables in complex number mode.  " +
                              kNoErrors + "  Compilation time: 2.3 sec");
}

TEST_F(CompileStatsTest, OnlyUnmarkedOrAtEquationsCount) {
  AddVars(main_, 3);
  AddEquations(main_, 2);
  AddEquation(main_, "y=2", 1);   // marked: not counted
  AddEquation(main_, "@z=3", 1);  // marked but "@": counted
  // Of the four equations in the list, the two unmarked ones and "@z=3" count.
  EXPECT_EQ(CountEquations(main_), 3);
  // rfind with position 0 matches at the very start or not at all, so this is a prefix test and
  // the rest of the line is free.
  EXPECT_EQ(Stats(main_).rfind("There are 3 equations and 3 variables.", 0), 0u);
}

TEST_F(CompileStatsTest, ModulesAndSubprograms) {
  TProblemRec* m = AddProblem("Pump", 1);
  AddVars(m, 5);
  // Inputs come from the caller and need no equation, so 5 - 2 = 3 variables are reported. The
  // counts balance, and the text complains of missing outputs instead.
  m->Model.InputCount = 2;
  AddEquations(m, 3);
  EXPECT_EQ(Stats(m), "There are 3 equations and 3 variables.  Module Pump is missing one or more "
                      "equations since it currently does not have any outputs.");
  m->Model.IsSubprogram = 1;
  EXPECT_EQ(Stats(m), "There are 3 equations and 3 variables.  Subprogram Pump is missing one or "
                      "more equations since it currently does not have any outputs.");
  AddEquation(m, "extra=1");
  EXPECT_EQ(Stats(m), "There are 4 equations and 3 variables.  Module Pump" + kOver);
  TProblemRec* u = AddProblem("Valve", 2);
  AddVars(u, 4);
  // 4 - 1 = 3 variables are left for a single equation.
  u->Model.InputCount = 1;
  AddEquations(u, 1);
  EXPECT_EQ(Stats(u), "There is one equation and 3 variables.  Module Valve" + kUnder);
}

TEST_F(CompileStatsTest, MinMaxRun) {
  AddVars(main_, 14);
  // 14 - 2 = 12 degrees of freedom is over the limit of ten, so the refusal replaces the whole
  // line, counts included.
  AddEquations(main_, 2);
  kov::Run.MinMaxRunning = true;
  EXPECT_EQ(Stats(main_), "Minimization or maximization is possible only with ten or fewer degrees "
                          "of freedom.");
  // 14 - 4 = 10 is just allowed. Neither verdict nor time follows, and the two blanks after the
  // counts stay at the end.
  AddEquations(main_, 2);  // 10 degrees of freedom: the counts stand alone
  EXPECT_EQ(Stats(main_), "There are 4 equations and 14 variables.  ");
  EXPECT_EQ(Workspace.MinMaxDegreesOfFreedom, 10);
}

TEST_F(CompileStatsTest, FrenchLine) {
  AddVars(main_, 9);
  AddEquations(main_, 2);
  main_->Model.IntegrationCount = 2;
  // The French text is in a single-byte encoding, where \xE9 is e with an acute accent. The
  // literal is split after it where an "e" follows, since the compiler would otherwise read that
  // letter as one more hex digit.
  EXPECT_EQ(Stats(main_, 5, true),
            "Il y a 2 \xE9quations et 9 variables avec 2 variables utilis\xE9" "es pour cette "
            "integration et 5 fix\xE9" "e(s) dans la table param\xE9trique.  " + kNoErrors +
                "  Temps de compilation: 2.3 sec");
  main_->Model.IntegrationCount = 0;
  main_->Model.ComplexMode = 1;
  EXPECT_EQ(Stats(main_, 5, true).rfind(
                "Il y a 2 \xE9quations et 9 variables dans le mode complexe avec 5 fix", 0),
            0u);
}

TEST_F(CompileStatsTest, FrenchVerdictsAndDiagram) {
  AddVars(main_, 1);
  AddEquations(main_, 1);
  // Brings the total to 3 variables. Less the 2 diagram inputs that leaves 1 for the one equation,
  // hence no error.
  AddVars(main_, 2);
  CoreHooks().DiagramInputQuery = [] { return 2; };  // shown; counted in French even without use
  EXPECT_EQ(Stats(main_, 0, true),
            "There is one equation and 3 variables avec 2 fix\xE9" "e(s) dans le diagramme.  " +
                kNoErrors + "  Temps de compilation: 2.3 sec");
  // Without this the problems below would get a diagram clause too.
  CoreHooks().DiagramInputQuery = nullptr;
  TProblemRec* one = AddProblem("One", 3);
  AddVars(one, 1);
  AddEquations(one, 2);
  EXPECT_EQ(Stats(one, 0, true), "Il y a 2 \xE9quations et une variable.  Le module One" + kOver);
  TProblemRec* m = AddProblem("Pump", 1);
  AddVars(m, 3);
  AddEquations(m, 2);
  EXPECT_EQ(Stats(m, 0, true), "Il y a 2 \xE9quations et 3 variables.  Le module Pump" + kUnder);
  AddEquations(m, 1);
  // No missing-outputs verdict in French.
  EXPECT_EQ(Stats(m, 0, true), "Il y a 3 \xE9quations et 3 variables.  " + kNoErrors +
                                   "  Temps de compilation: 2.3 sec");
}

TEST_F(CompileStatsTest, FrenchNeedsTheLanguageAndTheMarkerFile) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("kov_fra_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string savedDir = Program.ProgramDir;
  std::string saved[3];
  const char* vars[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(vars[i]);
    // Copied into a string at once, because the pointer from getenv need not survive the unsetenv
    // below. Clearing the three variables keeps the tester's own language from deciding the
    // result.
    saved[i] = v ? v : "";
    ::unsetenv(vars[i]);
  }
  Program.ProgramDir = dir.string() + "/";
  ::setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_FALSE(CompileStatsInFrench()) << "no KOV.FRA";
  // The temporary stream creates the file and closes it at the end of the statement. An empty file
  // is enough, as its presence is what counts.
  std::ofstream(dir / "KOV.FRA") << "";
  EXPECT_TRUE(CompileStatsInFrench());
  ::setenv("LANG", "en_US.UTF-8", 1);
  EXPECT_FALSE(CompileStatsInFrench());
  ::setenv("LC_ALL", "fr_CA", 1);  // LC_ALL decides over LANG
  // LANG still says English here, so the French answer can come from LC_ALL alone.
  EXPECT_TRUE(CompileStatsInFrench());

  Program.ProgramDir = savedDir;
  for (int i = 0; i < 3; ++i) {
    // An empty saved text stands for "was not set", so a variable that was set but empty comes
    // back unset.
    if (saved[i].empty()) ::unsetenv(vars[i]);
    else ::setenv(vars[i], saved[i].c_str(), 1);
  }
  // With an error code remove_all reports a failure without throwing, so a leftover folder does
  // not fail the test.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST_F(CompileStatsTest, CompileTimeAcrossATickCountWrap) {
  AddVars(main_, 1);
  AddEquations(main_, 1);
  // The difference is taken in unsigned 32-bit arithmetic, which wraps as the tick count does:
  // 1000 - 0xFFFFFF00 is 256 + 1000 = 1256 ms, shown as 1.2.
  Workspace.CompileStartTime = 0xFFFFFF00u;  // 256 ms before the wrap
  Workspace.CompileEndTime = 1000;
  EXPECT_NE(Stats(main_).find("Compilation time: 1.2 sec"), std::string::npos) << Stats(main_);
}

// ---- Guess commands ---------------------------------------------------------------

TEST_F(CompileStatsTest, UpdateGuessesTakesValuesButNeverTheBlank) {
  TVariableRec* a = AddVar(main_, "a", 5);
  TVariableRec* b = AddVar(main_, "b", BlankValue);
  TVariableRec* c = AddVar(main_, "c", NotDefinedValue);
  TVariableRec* d = AddVar(main_, "d", -9999);
  TVariableRec* e = AddVar(main_, "e", 7);
  // The value 7 would be a fine guess, so an unchanged guess shows that FirstUse 0 makes
  // UpdateGuesses pass the variable over.
  e->FirstUse = 0;  // not used in the equations
  for (TVariableRec* v : {a, b, c, d, e}) v->Guess = 2;
  // The argument is the place in the problem list counted from 1, not ProblemNumber: 1 is the main
  // program here, and the next test uses 2 for Pump, whose number is 1. There -1 reaches every
  // active problem.
  UpdateGuesses(1);
  EXPECT_EQ(a->Guess, 5);
  EXPECT_EQ(b->Guess, 2) << "blank value: old guess kept";
  EXPECT_EQ(c->Guess, 2);
  EXPECT_EQ(d->Guess, 2);
  EXPECT_EQ(e->Guess, 2);
}

// A Module called once from the main program is solved as copies of its
// variables there ("@1\1.t" for variable t of problem 1, call 1): each
// variable's guess becomes the value of its copy. The work word that other
// passes leave in a variable (here pointing at main variable 1) is no copy.
TEST_F(CompileStatsTest, UpdateGuessesOfAModuleFollowsItsCopies) {
  AddVar(main_, "T", 350);
  AddVar(main_, "@1\\1.t", 420);
  AddVar(main_, "@1\\1.u", -9999);  // a copy without a value
  TProblemRec* m = AddProblem("Pump", 1);
  TVariableRec* x = AddVar(m, "x", 12);  // a Module's own value is not a guess source
  TVariableRec* t = AddVar(m, "t", 1);
  TVariableRec* u = AddVar(m, "u", 1);
  x->Guess = t->Guess = u->Guess = 1;
  // Following this word would lead to T in the main program and give x the guess 350 instead of
  // leaving it at 1.
  x->TableMark = 1;
  m->Model.CallSiteCount = 1;
  UpdateGuesses(-1);
  EXPECT_EQ(x->Guess, 1) << "no copy";
  EXPECT_EQ(t->Guess, 420);
  EXPECT_EQ(u->Guess, 1) << "the copy has no value";
  m->Model.Active = 0;
  // The copy of t moves to 400, so that a wrongly made update would show as something other than
  // the old 420.
  main_->Var(2)->Value = 400;
  UpdateGuesses(-1);
  EXPECT_EQ(t->Guess, 420) << "inactive problems are left alone";
  // Two calls: which copy's value would be the guess is not said.
  m->Model.Active = 1;
  m->Model.CallSiteCount = 2;
  UpdateGuesses(2);
  EXPECT_EQ(t->Guess, 420);
  // A Subprogram takes its own values.
  m->Model.IsSubprogram = 1;
  // CallSiteCount is still 2, but a Subprogram does not depend on copies, so x takes its own value
  // 12.
  UpdateGuesses(2);
  EXPECT_EQ(x->Guess, 12);
}

TEST_F(CompileStatsTest, AutoUpdateGuessesOnlyForFlaggedProblems) {
  TVariableRec* a = AddVar(main_, "a", 5);
  a->Guess = 1;
  AutoUpdateGuesses();
  EXPECT_EQ(a->Guess, 1);
  main_->Model.UpdateGuessesFlag = 1;
  AutoUpdateGuesses();
  EXPECT_EQ(a->Guess, 5);
}

TEST_F(CompileStatsTest, ResetGuessesAndLimitsUseTheFirstLetterDefaults) {
  // Defaults are kept by capital letter, with T at index 19; t_1 finds the same entry. The first
  // three numbers are guess, lower and upper limit, as the checks below show.
  Settings.DefaultVarInfo['T' - 'A'] = {300.0L, 200.0L, 400.0L, {3, 3}, "K"};
  TVariableRec* t = AddVar(main_, "t_1", 1);
  TVariableRec* p = AddVar(main_, "P", 1);
  TVariableRec* odd = AddVar(main_, "_x", 1);
  // A call's copies of a Module's variables take their variable's defaults.
  TVariableRec* copyT = AddVar(main_, "@1\\2.T", 1);
  TVariableRec* copyP = AddVar(main_, "@1\\2.p_2", 1);
  TProblemRec* m = AddProblem("Pump", 1);
  TVariableRec* tm = AddVar(m, "T", 1);
  TProblemRec* lib = AddProblem("LibMod", 2);
  lib->Model.Library = 1;
  TVariableRec* tl = AddVar(lib, "T", 1);
  // These starting numbers differ from the defaults expected below, so a field that was reset can
  // be told from one left alone.
  for (TVariableRec* v : {t, p, odd, tm, tl, copyT, copyP}) {
    v->Guess = 5;
    v->Lower = -1;
    v->Upper = 1;
    v->LowerLink = 3;
    v->UpperLink = 4;
  }
  ResetGuesses(0);  // every variable of every problem of the text
  EXPECT_EQ(t->Guess, 300);
  EXPECT_EQ(tm->Guess, 300);
  // Nothing was set for P, so it gets the stock defaults: guess 1 here and infinite limits further
  // down.
  EXPECT_EQ(p->Guess, 1);
  EXPECT_EQ(odd->Guess, 5) << "no first-letter default";
  EXPECT_EQ(copyT->Guess, 300);
  EXPECT_EQ(copyP->Guess, 1);
  EXPECT_EQ(tl->Guess, 5) << "library problems are left alone";
  EXPECT_EQ(t->Lower, -1) << "guesses only";

  // Variable 2 of the main program is P. Pump has a single variable and LibMod is a library, so
  // nothing else changes.
  ResetLimits(2);  // variable 2 of each problem that has one
  EXPECT_EQ(p->Lower, -InfinityValue);
  EXPECT_EQ(p->Upper, InfinityValue);
  // The links are cleared along with the limits, so the new numbers are not left tied to the old
  // links 3 and 4.
  EXPECT_EQ(p->LowerLink, 0);
  EXPECT_EQ(p->UpperLink, 0);
  EXPECT_EQ(t->Lower, -1);
  ResetLimits(-1);
  EXPECT_EQ(t->Lower, 200);
  EXPECT_EQ(t->Upper, 400);
  EXPECT_EQ(tm->Upper, 400);
  EXPECT_EQ(copyT->Upper, 400);
  EXPECT_EQ(copyP->Upper, InfinityValue);
  EXPECT_EQ(tl->Upper, 1);
}

TEST_F(CompileStatsTest, RemoveFromFirstUseList) {
  AddVars(main_, 4);
  // The list {0, 1, 2, 3, 4} closes up to {0, 1, 3, 4}, and FirstUse of each later variable drops
  // by one to match its new place.
  RemoveFromFirstUseList(2);
  ASSERT_EQ(main_->Work.UnknownCount, 3);
  EXPECT_EQ(main_->Work.UnknownList[1], 1);
  EXPECT_EQ(main_->Work.UnknownList[2], 3);
  EXPECT_EQ(main_->Work.UnknownList[3], 4);
  EXPECT_EQ(main_->Var(3)->FirstUse, 2);
  EXPECT_EQ(main_->Var(4)->FirstUse, 3);
  EXPECT_EQ(main_->Var(1)->FirstUse, 1);
  EXPECT_EQ(main_->Var(2)->FirstUse, 2) << "left to the caller";
  // Variable 2 still carries FirstUse 2, a place now held by variable 3. Going by FirstUse without
  // checking the list entry would take out the wrong variable.
  RemoveFromFirstUseList(2);  // not among the unknowns any more
  EXPECT_EQ(main_->Work.UnknownCount, 3);
  RemoveFromFirstUseList(4);  // the last one
  EXPECT_EQ(main_->Work.UnknownCount, 2);
  RemoveFromFirstUseList(99);
  EXPECT_EQ(main_->Work.UnknownCount, 2);
}

TEST_F(CompileStatsTest, RemovingATracedVariableRecordsItsValue) {
  AddVar(main_, "a", 1);
  AddVar(main_, "b", 42);
  // The block number goes into the fraction as ten-thousandths, so block 3 adds 0.0003.
  main_->Work.CurrentBlock = 3;  // the block the value came from, in the fraction
  Workspace.TraceCount = 1;
  Workspace.TracedVariables = {2};
  Workspace.TraceCapacity = 5;
  // Six slots for a capacity of 5: slot 0 keeps the next free place in its whole part, and values
  // go into 1 to 5.
  Workspace.TraceBuffers.assign(1, std::vector<Extended>(6, 0));
  Workspace.TraceBuffers[0][0] = 1;
  RemoveFromFirstUseList(2);
  EXPECT_EQ(Workspace.TraceBuffers[0][1], 42);
  // The value went into place 1, so the next free place is 2, and with block 3 the slot reads
  // 2.0003.
  EXPECT_EQ(Workspace.TraceBuffers[0][0], 2.0003L);
  kov::Run.JacobianRunning = true;
  RecordTraceValue(2);
  EXPECT_EQ(Workspace.TraceBuffers[0][0], 2.0003L) << "not while the Jacobian is formed";
  kov::Run.JacobianRunning = false;
  // Places among the traced variables count from 1; 0 means not traced.
  EXPECT_EQ(TracedVariableIndex(2), 1);
  EXPECT_EQ(TracedVariableIndex(1), 0);
  // A full buffer takes no more values.
  Workspace.TraceBuffers[0][0] = 6;
  RecordTraceValue(2);
  // Next place 6 lies past the capacity of 5, so neither a value nor a new place is written.
  EXPECT_EQ(Workspace.TraceBuffers[0][0], 6);
}

TEST_F(CompileStatsTest, HasValueTests) {
  TVariableRec* blank = AddVar(main_, "a", BlankValue);
  TVariableRec* unset = AddVar(main_, "b", -9999);
  AddVar(main_, "c", 0);
  // The question itself may change the variable: a blank is replaced by -9999, the mark for no
  // value.
  EXPECT_FALSE(VarHasValue(1));
  EXPECT_EQ(blank->Value, -9999) << "a blank value becomes -9999";
  EXPECT_FALSE(VarHasValue(2));
  // Zero is a real value and must not be taken for a missing one.
  EXPECT_TRUE(VarHasValue(3));
  EXPECT_FALSE(VarHasValue(0));
  // The problem has three variables, so 4 is out of range, as 0 is below it. Both answer false.
  EXPECT_FALSE(VarHasValue(4));
  EXPECT_FALSE(VarHasShownValue(2));
  // Where Value is missing, VarHasShownValue falls back on SavedValue, unless that is blank too.
  unset->SavedValue = 17;
  EXPECT_TRUE(VarHasShownValue(2));
  unset->SavedValue = BlankValue;
  EXPECT_FALSE(VarHasShownValue(2));
  EXPECT_TRUE(VarHasShownValue(3));
}

TEST_F(CompileStatsTest, AutomaticUnits) {
  TVariableRec* a1 = AddVar(main_, "T[1]");
  TVariableRec* a2 = AddVar(main_, "t[2]");
  TVariableRec* a3 = AddVar(main_, "T[3]");
  // The whole name before the bracket must match, ignoring case: t[2] belongs to the array T,
  // TT[1] does not.
  TVariableRec* other = AddVar(main_, "TT[1]");
  a3->Units = "C";  // set by the user: kept
  Settings.Preferences.AutoSetUnits = 0;
  PropagateArrayUnits("T[1]", main_, "K", true);
  EXPECT_EQ(a2->Units, "") << "preference off";
  Settings.Preferences.AutoSetUnits = 1;
  PropagateArrayUnits("T", main_, "K", true);
  EXPECT_EQ(a2->Units, "") << "not an array name";
  PropagateArrayUnits("T[1]", main_, "K", true);
  EXPECT_EQ(a1->Units, "K");
  EXPECT_EQ(a2->Units, "K");
  // The mark tells units filled in by the program from those the user typed, and ClearAutoUnits
  // goes by it.
  EXPECT_EQ(a2->AutoUnits, 1);
  EXPECT_EQ(a3->Units, "C");
  EXPECT_EQ(other->Units, "");
  Settings.Preferences.AutoSetUnits = 0;

  TProblemRec* lib = AddProblem("Lib", 1);
  lib->Model.Library = 1;
  TVariableRec* l = AddVar(lib, "x");
  l->Units = "m";
  l->AutoUnits = 1;
  // Works with the preference already off again. It clears the marked units of a1, keeps the
  // unmarked "C" of a3 and passes over the library problem.
  ClearAutoUnits();
  EXPECT_EQ(a1->Units, "");
  EXPECT_EQ(a1->AutoUnits, 0);
  EXPECT_EQ(a3->Units, "C");
  EXPECT_EQ(l->Units, "m") << "library problems keep theirs";
}
