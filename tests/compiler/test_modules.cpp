// Modules and Subprograms in the compiler: the headers and their argument
// lists, the split of a header without a colon, the inline copies a CALL
// makes in the main program, the call form of a Subprogram, the argument
// parser, $COMMON, and the display names of a Module's copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "compiler/CompileState.h"
#include "core/CodeWords.h"
#include "compiler/Common.h"
#include "compiler/Compile.h"
#include "compiler/Modules.h"
#include "compiler/Routines.h"
#include "compiler/Statements.h"
#include "compiler/VarTable.h"
#include "core/Globals.h"
#include "app/Workspace.h"
#include "core/RunState.h"
#include "core/VarNames.h"
#include "core/EquationEditor.h"
#include "core/WorkspaceState.h"

using namespace kov;

namespace {

class ModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    ResetWorkspace();
    StatementSink = nullptr;
    kov::Run.ErrorCode = 0;
  }
  void TearDown() override {
    kov::Run.CheckOnly = false;
    Workspace.LoadingLibrary = false;
    kov::Run.BatchMode = false;
  }
  // Compiles Text without solving.
  TBatchResult Check(const std::string& text) { return SolveEquationsText(text, true); }

  static TProblemRec* Problem(const std::string& upper) {
    for (size_t i = 1; i < Workspace.ProblemList.size(); ++i)
      if (Workspace.ProblemList[i] && Workspace.ProblemList[i]->Model.UpperName == upper)
        return Workspace.ProblemList[i];
    return nullptr;
  }
  static std::string VarName(TProblemRec* p, int n) {
    const TVariableRec* r = p ? p->Var(n) : nullptr;
    return r ? r->Name : std::string("?");
  }
  static int MainVar(const std::string& name) {
    const TCurrentProblemScope inMain(Workspace.MainProblem);
    return FindVarIndex(name);
  }
};

// A common variable of a Module whose name has all 30 characters is listed
// whole with the call's result, though its copy's name keeps 30 characters.
TEST_F(ModulesTest, AThirtyCharacterCommonNameIsListedWhole) {
  const std::string name = "abcdefghijklmnopqrstuvwxyz1234";
  ASSERT_EQ(name.size(), 30u);
  const TBatchResult r = SolveEquationsText("MODULE M(a : b)\n$COMMON " + name + "\nb = a*" + name + "\nEND\n" +
                                                name + " = 2\nCALL M(3 : y)\n",
                                            false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NE(r.Output.find("M\\1: " + name + "="), std::string::npos) << r.Output;
}

}  // namespace

TEST_F(ModulesTest, HeaderRecordsTheArgumentsAndTheEndClosesTheDefinition) {
  const std::string text =
      "MODULE Pump(a, b : c, d)\r\n  c = a + b\r\n  d = a*b\r\nEND\r\nx = 1\r\n";
  const TBatchResult r = Check(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TProblemRec* p = Problem("PUMP");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Model.Name, "Pump");
  EXPECT_EQ(p->Model.IsSubprogram, 0);
  EXPECT_EQ(p->Model.ColonForm, 1);
  EXPECT_EQ(p->Model.DefinedInText, 1);
  EXPECT_EQ(p->Model.DefinitionClosed, 1);
  EXPECT_EQ(p->Model.Unbalanced, 0);
  ASSERT_EQ(p->Model.InputCount, 2);
  ASSERT_EQ(p->Model.OutputCount, 2);
  EXPECT_EQ(VarName(p, p->Model.ArgumentVars[1]), "a");
  EXPECT_EQ(VarName(p, p->Model.ArgumentVars[2]), "b");
  EXPECT_EQ(VarName(p, p->Model.ArgumentVars[3]), "c");
  EXPECT_EQ(VarName(p, p->Model.ArgumentVars[4]), "d");
  EXPECT_EQ(VarName(p, p->Model.OutputVars[1]), "c");
  EXPECT_EQ(VarName(p, p->Model.OutputVars[2]), "d");
  // The inputs of a square Module are known inside it.
  EXPECT_EQ(p->Var(p->Model.ArgumentVars[1])->FirstUse, -1);
  EXPECT_EQ(p->Work.UnknownCount, 2);
  EXPECT_EQ(p->Model.EquationsToSolve, 2);
  EXPECT_EQ(p->Model.HeaderText, "MODULE Pump(a, b : c, d)");
  EXPECT_EQ(p->Model.TextStart, 0);
  EXPECT_EQ(p->Model.TextEnd, static_cast<int32_t>(text.find("END")));
  // The main program starts after the END; its one equation is its own.
  EXPECT_EQ(Workspace.MainProblem->Model.TextStart, static_cast<int32_t>(text.find("END")) + 3);
  EXPECT_EQ(Workspace.MainProblem->Model.EquationsToSolve + 1, 1);  // x = 1 only sets x
  EXPECT_EQ(Workspace.CurrentProblem, Workspace.MainProblem);
  EXPECT_EQ(Compilation.ModuleBeingDefined, nullptr);
  EXPECT_EQ(Compilation.CurrentModule, 0);

  ASSERT_EQ(Check("SUBPROGRAM S(a : b)\r\n  b = 2*a\r\nEND\r\n").ExitCode, 0);
  ASSERT_NE(Problem("S"), nullptr);
  EXPECT_EQ(Problem("S")->Model.IsSubprogram, 1);
}

TEST_F(ModulesTest, HeaderWithoutColonIsSplitAtTheEnd) {
  // Two equations in a, b, c and d: D = 4 - 2 = 2, so a and b are the
  // inputs and c the output.
  ASSERT_EQ(Check("MODULE m(a, b, c)\r\n  d = a + b\r\n  c = 2*d\r\nEND\r\n").ExitCode, 0);
  TProblemRec* p = Problem("M");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Model.ColonForm, 0);
  EXPECT_EQ(p->Model.InputCount, 2);
  EXPECT_EQ(p->Model.OutputCount, 1);
  EXPECT_EQ(VarName(p, p->Model.OutputVars[1]), "c");
  EXPECT_EQ(p->Model.Unbalanced, 0);
  // A variable fixed by a constant is no input: unknowns a, b, c; one
  // equation; two inputs.
  ASSERT_EQ(Check("MODULE m(a, b, c)\r\n  c = a + 2*b + k\r\n  k = 3\r\nEND\r\n").ExitCode, 0);
  p = Problem("M");
  EXPECT_EQ(p->Model.InputCount, 2);
  EXPECT_EQ(p->Model.OutputCount, 1);
}

// A Module whose counts do not add up is reported with the numbers it has:
// the arguments no equation uses are variables of the Module too.
TEST_F(ModulesTest, CountMessageCountsTheArgumentsNoEquationUses) {
  struct TCase {
    const char* text;
    const char* said;
  };
  const TCase cases[] = {
      // d and e are to be found, one equation: one too few.
      {"MODULE m(a,b,c : d,e)\r\n  d = a\r\nEND\r\n",
       "There is one equation and 2 variables.  Module m is underspecified"},
      // d is found, yet b reaches no equation.
      {"MODULE m(a,b : d)\r\n  d = a\r\nEND\r\n",
       "There is one equation and one variable.  Input b of Module m is used in no equation"},
      // Every argument used: as before.
      {"MODULE m(a : d)\r\n  d = a\r\n  d = 2*a\r\nEND\r\n",
       "There are 2 equations and one variable.  Module m is overspecified"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = SolveEquationsText(c.text, false);
    EXPECT_EQ(r.MessageNumber, 251) << c.text << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find(c.said), std::string::npos) << c.text << r.ErrorOutput;
  }
}

TEST_F(ModulesTest, HeaderErrors) {
  struct TCase {
    std::string text;
    int message;
    const char* why;
  };
  std::string many = "MODULE Big(";
  for (int k = 1; k <= 301; ++k) many += (k > 1 ? ", x" : "x") + std::to_string(k);
  many += " : y)\r\n";
  std::string mixed = "MODULE Big(";
  for (int k = 1; k <= 200; ++k) mixed += (k > 1 ? ", x" : "x") + std::to_string(k);
  mixed += " : y1";
  for (int k = 2; k <= 101; ++k) mixed += ", y" + std::to_string(k);
  mixed += ")\r\n";
  const TCase cases[] = {
      {many, 622, "301 inputs"},
      {mixed, 622, "200 inputs and 101 outputs"},
      {"MODULE Pump\r\n", 32, "no argument list"},
      {"MODULE Pump(a, b : c\r\n", 32, "outputs without )"},
      {"MODULE Pump(a, b\r\n", 83, "inputs without : or )"},
      {"MODULE Pump(a, , b : c)\r\n", 32, "an empty argument"},
      {"MODULE Pump(Pump : c)\r\n", 253, "a variable named as the Module"},
      {"MODULE sin(a : b)\r\n", 387, "the name of a built-in function"},
      {"FUNCTION Fall(x)\r\n  Fall := x\r\nEND\r\nMODULE Fall(h : v)\r\n", 387,
       "the name of a Function"},
      {"END\r\n", 35, "END without an open definition"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = Check(c.text);
    EXPECT_EQ(r.MessageNumber, c.message) << c.why << ": " << r.ErrorOutput;
    if (c.message == 622) {
      EXPECT_NE(r.ErrorOutput.find("limit of 300 inputs"), std::string::npos) << r.ErrorOutput;
    }
    EXPECT_EQ(Workspace.CurrentProblem, Workspace.MainProblem) << c.why;
    EXPECT_EQ(Compilation.ModuleBeingDefined, nullptr) << c.why;
  }
}

TEST_F(ModulesTest, InlineCallCopiesVariablesAndEquationsIntoTheMainProgram) {
  const TBatchResult r = Check(
      "MODULE m(a, b : c)\r\n  c = a*b + k\r\n  k = 4\r\nEND\r\n"
      "CALL m(1, 2 : y)\r\nCALL m(y, 3 : z)\r\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TProblemRec* p = Problem("M");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Model.ProblemNumber, 1);
  EXPECT_EQ(p->Model.CalledAsModule, 1);
  EXPECT_EQ(p->Model.Active, 1);
  ASSERT_EQ(p->Model.CallTexts.size(), 2u);
  EXPECT_EQ(p->Model.CallTexts[0], "CALL m(1,2:y)");
  // Copies of both calls, named by the Module and the call number.
  for (const char* name : {"@1\\1.a", "@1\\1.b", "@1\\1.c", "@1\\1.k", "@1\\2.a", "@1\\2.c"})
    EXPECT_GT(MainVar(name), 0) << name;
  // The fixed variable k is copied as a known value.
  const TVariableRec* k = Workspace.MainProblem->Var(MainVar("@1\\2.k"));
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->FirstUse, -1);
  EXPECT_EQ(k->Value, 4);
  // The Module's equation appears once per call with its variables renumbered.
  int copies = 0;
  for (const TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next) {
    // The copies of "c = a*b + k" (argument equations are "@1\\1.a=1" and
    // the like; "k = 4" is copied too, as a solved record).
    if (e->Text.rfind("@1\\", 0) != 0 || e->Text.find(": c=") == std::string::npos) continue;
    ++copies;
    const std::string call = e->Text.substr(3, 1);
    EXPECT_EQ(e->Text, "@1\\" + call + ": c=a*b+k");
    std::vector<std::string> names;
    for (size_t i = 0; i + 1 < e->Code.size(); ++i)
      if (e->Code[i] == cwVariable) names.push_back(VarName(Workspace.MainProblem, e->Code[++i]));
    const std::string pre = "@1\\" + call + ".";
    EXPECT_EQ(names, (std::vector<std::string>{pre + "c", pre + "a", pre + "b", pre + "k"}));
  }
  EXPECT_EQ(copies, 2);
  // Per call: a and b tied to their arguments, c to the output, the copied
  // equation: main unknowns y, z and six copies, eight equations.
  EXPECT_EQ(Workspace.MainProblem->Work.UnknownCount, Workspace.MainProblem->Model.EquationsToSolve)
      << "square";
}

TEST_F(ModulesTest, SubprogramCallBecomesOneEquationPerOutput) {
  const TBatchResult r = Check(
      "SUBPROGRAM Two(a, b : s, d)\r\n  s = a + b\r\n  d = a - b\r\nEND\r\n"
      "CALL Two(x, 2 : p, q)\r\nx = 5\r\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TProblemRec* p = Problem("TWO");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Model.CalledAsModule, 0);
  int calls = 0;
  for (const TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next) {
    bool has253 = false;
    for (int32_t w : e->Code) has253 = has253 || w == fwModuleCall;
    if (!has253) continue;
    ++calls;
    EXPECT_EQ(e->ModuleCall(), p->Model.ProblemNumber);
    EXPECT_EQ(e->SolveAtOnce, 0);
  }
  EXPECT_EQ(calls, 2);
  // No copies: the Subprogram keeps its own variables.
  EXPECT_EQ(MainVar("@1\\1.a"), 0);
}

TEST_F(ModulesTest, CallArgumentsAreSplitAndRangesExpanded) {
  TCallArguments a;
  ASSERT_TRUE(ParseCallArguments("m(a, b[1..2] : c)", 1, a));
  EXPECT_EQ(a.Inputs, (std::vector<std::string>{"a", "b[1..2]"}));
  EXPECT_EQ(a.Outputs, (std::vector<std::string>{"c"}));
  EXPECT_TRUE(a.HasColon);
  ASSERT_TRUE(ParseCallArguments("m('x,y:z', f(1,2), X[1,2])", 1, a));
  EXPECT_EQ(a.Inputs, (std::vector<std::string>{"'x,y:z'", "f(1,2)", "X[1,2]"}));
  EXPECT_FALSE(a.HasColon);
  ASSERT_TRUE(ParseCallArguments("m()", 1, a));
  EXPECT_TRUE(a.Inputs.empty());
  kov::Run.ErrorCode = 0;
  EXPECT_FALSE(ParseCallArguments("m(a, b", 1, a));
  EXPECT_EQ(kov::Run.ErrorCode, 1);
  kov::Run.ErrorCode = 0;
  EXPECT_FALSE(ParseCallArguments("m('a, b)", 1, a));
  EXPECT_EQ(kov::Run.ErrorCode, 162);
  kov::Run.ErrorCode = 0;

  std::vector<std::string> out;
  ASSERT_TRUE(ExpandArgument("X[1..3]", out));
  EXPECT_EQ(out, (std::vector<std::string>{"X[1]", "X[2]", "X[3]"}));
  ASSERT_TRUE(ExpandArgument("A[1..2,0..1]", out));
  EXPECT_EQ(out, (std::vector<std::string>{"A[1,0]", "A[1,1]", "A[2,0]", "A[2,1]"}));
  ASSERT_TRUE(ExpandArgument("2*X[1]", out));
  EXPECT_EQ(out, (std::vector<std::string>{"2*X[1]"}));
  EXPECT_FALSE(ExpandArgument("X[3..1]", out));
  EXPECT_EQ(kov::Run.ErrorCode, 14);
  kov::Run.ErrorCode = 0;
}

TEST_F(ModulesTest, CommonDeclarationsLinkModuleVariablesToTheMainProgram) {
  ASSERT_EQ(Check("MODULE Fall(h : v)\r\n$COMMON g, R\r\n  v = sqrt(2*g*h) + 0*R\r\nEND\r\n"
                  "g = 9.81\r\nR = 1\r\n")
                .ExitCode,
            0);
  TProblemRec* p = Problem("FALL");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Model.CommonVars.size(), 2u);
  for (int32_t u : p->Model.CommonVars) {
    const TVariableRec* r = p->Var(u);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->FirstUse, -1) << r->Name;
    EXPECT_EQ(VarName(Workspace.MainProblem, r->CommonLink), r->Name);
  }
  // Balanced although g and R are variables of the Module: they are known.
  EXPECT_EQ(p->Model.Unbalanced, 0);
  EXPECT_EQ(p->Model.InputCount, 1);

  // Arrays: one range gives three elements, two ranges four (the first
  // index varying slowest), four dimensions are refused.
  ASSERT_EQ(Check("SUBPROGRAM S(h : v)\r\n$COMMON T[1..3], A[1..2,1..2]\r\n  v = h\r\nEND\r\n")
                .ExitCode,
            0);
  p = Problem("S");
  std::vector<std::string> names;
  for (int32_t u : p->Model.CommonVars) names.push_back(VarName(p, u));
  EXPECT_EQ(names, (std::vector<std::string>{"T[1]", "T[2]", "T[3]", "A[1,1]", "A[1,2]", "A[2,1]",
                                             "A[2,2]"}));
  EXPECT_EQ(Check("SUBPROGRAM S(h : v)\r\n$COMMON B[1..2,1..2,1..2,1..2]\r\n").MessageNumber, 266);
  EXPECT_EQ(Check("SUBPROGRAM S(h : v)\r\n$COMMON B\r\n  v = h\r\nEND\r\n").ExitCode, 0);
  // After an equation of the unit: 252 naming it.
  const TBatchResult late = Check("SUBPROGRAM S(h : v)\r\n  v = h\r\n$COMMON g\r\nEND\r\n");
  EXPECT_EQ(late.MessageNumber, 252);
  EXPECT_NE(late.ErrorOutput.find("Subprogram S"), std::string::npos) << late.ErrorOutput;
  // Not a declaration in the main program.
  EXPECT_NE(Check("$COMMON g\r\n").ExitCode, 0);
  // Not for library routines.
  Compilation.ModuleBeingDefined = Workspace.MainProblem;
  Workspace.LoadingLibrary = true;
  bool handled = false;
  kov::Run.ErrorCode = 0;
  ParseCommonDeclaration("$COMMON g", handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(kov::Run.ErrorCode, 342);
  Workspace.LoadingLibrary = false;
  Compilation.ModuleBeingDefined = nullptr;
  kov::Run.ErrorCode = 0;
}

TEST_F(ModulesTest, CopiesWhoseNamesWouldCollideAreRefused) {
  // "@1\1." and 26 characters exceed 30: both copies would be cut to the
  // same name and silently become one variable.
  const TBatchResult r = Check(
      "MODULE L(abcdefghijklmnopqrstuvwxy1 : abcdefghijklmnopqrstuvwxy2)\r\n"
      "  abcdefghijklmnopqrstuvwxy2 = 2*abcdefghijklmnopqrstuvwxy1\r\nEND\r\nCALL L(1 : y)\r\n");
  EXPECT_EQ(r.MessageNumber, 18) << r.ErrorOutput;
}

TEST_F(ModulesTest, DisplayNamesShowTheModuleAndTheCall) {
  ResetWorkspace();
  TProblemRec* p = FindOrCreateProblem("PUMP");
  p->Model.Name = "Pump";
  p->Model.UpperName = "PUMP";
  const std::string n = std::to_string(p->Model.ProblemNumber);
  struct TCase {
    std::string name, shown;
  };
  const TCase cases[] = {
      {"@" + n + "\\2.T", "Pump\\2: T"},
      {"@" + n + "\\12.m.dot", "Pump\\12: m.dot"},  // only the first point
      {"@77\\1.x", "77\\1: x"},                     // no such problem: the digits stay
      {"plain", "plain"},
      {"@x", "@x"},
      {"@" + n + "x.y", "@" + n + "x.y"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ModuleVarDisplayName(c.name), c.shown) << c.name;
  EXPECT_EQ(ModuleCopyName(3, 4, "T"), "@3\\4.T");
  EXPECT_EQ(SubprogramVarDisplayName("Pump", "T"), "Pump: T");
  // A message names a Module's variable as the user wrote it, in its Module;
  // a value written beside the name stays beside the name.
  const TCase messages[] = {
      {"@" + n + "\\2.T", "T in module Pump"},
      {"@" + n + "\\12.m.dot", "m.dot in module Pump"},
      {"plain", "plain"},
      {"@x", "@x"},
  };
  for (const TCase& c : messages) EXPECT_EQ(VariableMessageName(c.name), c.shown) << c.name;
  EXPECT_EQ(VariableMessageName("@" + n + "\\2.T", "=3"), "T=3 in module Pump");
  EXPECT_EQ(VariableMessageName("x", "=3"), "x=3");
}

TEST_F(ModulesTest, CompilingAgainWithoutResetKeepsCopiesAndRecordsConsistent) {
  // The equations window compiles the same workspace again and again: the
  // Module's records come back from the cache, the copies keep their numbers.
  auto solve = [](const std::string& text) {
    HeadlessEditor().SetText(text);
    kov::Run.ErrorCode = 0;
    kov::Run.StopRequested = false;
    kov::Run.Calculating = true;
    kov::Run.CheckOnly = false;
    CompileAndSolve(false, true);
    kov::Run.Calculating = false;
    return kov::Run.ErrorCode;
  };
  auto value = [](const std::string& name) {
    const int n = [&] {
      const TCurrentProblemScope inMain(Workspace.MainProblem);
      return FindVarIndex(name);
    }();
    const TVariableRec* r = Workspace.MainProblem->Var(n);
    return r ? static_cast<double>(r->Value) : -1e300;
  };
  const std::string head =
      "SUBPROGRAM Two(a, b : s, d)\r\n  s = a + b\r\n  d = a - b\r\nEND\r\n"
      "MODULE Sq(a, b : c, d)\r\n  c = a*b + 1\r\n  d = c^2 - a\r\nEND\r\n";
  ASSERT_EQ(solve(head + "CALL Sq(2, 3 : x1, y1)\r\nCALL Two(x1, 1 : s1, d1)\r\n"), 0);
  EXPECT_NEAR(value("x1"), 7, 1e-9);
  EXPECT_NEAR(value("y1"), 47, 1e-9);
  EXPECT_NEAR(value("s1"), 8, 1e-6);
  EXPECT_NEAR(value("d1"), 6, 1e-6);
  const int variables = Workspace.MainProblem->Model.VariableCount;
  ASSERT_EQ(solve(head + "CALL Sq(2, 3 : x1, y1)\r\nCALL Two(x1, 1 : s1, d1)\r\n"), 0);
  EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, variables);
  EXPECT_NEAR(value("y1"), 47, 1e-9);
  // Changed inputs: c = 3*3 + 1 = 10, d = 100 - 3 = 97; s = 11, d = 9.
  ASSERT_EQ(solve(head + "CALL Sq(3, 3 : x1, y1)\r\nCALL Two(x1, 1 : s1, d1)\r\n"), 0);
  EXPECT_NEAR(value("x1"), 10, 1e-9);
  EXPECT_NEAR(value("y1"), 97, 1e-9);
  EXPECT_NEAR(value("s1"), 11, 1e-6);
  EXPECT_NEAR(value("d1"), 9, 1e-6);
  EXPECT_EQ(Workspace.CurrentProblem, Workspace.MainProblem);
}

TEST_F(ModulesTest, CommonNamesOfARoutineBecomeLinkedLocalsOnce) {
  ASSERT_EQ(Check("PROCEDURE p(x : y)\r\n$COMMON g, g\r\n$COMMON g, T[1..2]\r\n  y := x*g\r\nEND\r\n"
                  "g = 2\r\n")
                .ExitCode,
            0);
  const TRoutineRec* r = Routine(FindRoutine("P"));
  ASSERT_NE(r, nullptr);
  std::vector<std::string> linked;
  for (const TLocalVarRec& l : r->Locals)
    if (l.CommonVar > 0) {
      linked.push_back(l.Name);
      EXPECT_EQ(VarName(Workspace.MainProblem, l.CommonVar), l.Name);
    }
  EXPECT_EQ(linked, (std::vector<std::string>{"g", "T[1]", "T[2]"}));
  std::vector<int32_t> mains;
  EXPECT_TRUE(RoutineCommonLinks(FindRoutine("P"), mains));
  EXPECT_EQ(mains.size(), 3u);
}

// A $COMMON declaration makes the compile run twice; the routines and units
// of the text are still listed once each, in the order of the text, for the
// windows that draw them.
TEST_F(ModulesTest, ASecondPassListsEachRoutineOnce) {
  struct TCase {
    const char* text;
    std::vector<std::string> order;  // names; a Module or Subprogram as "MODSUB name"
    const char* why;
  };
  const TCase cases[] = {
      {"FUNCTION f(x)\r\n$COMMON g\r\n  f := x*g\r\nEND\r\ng = 9.81\r\nq = f(2)\r\n", {"F"},
       "a Function with a common variable"},
      {"FUNCTION a(x)\r\n  a := 2*x\r\nEND\r\nPROCEDURE p(x : y)\r\n$COMMON g\r\n  y := x*g\r\nEND\r\n"
       "g = 2\r\nCALL p(a(1) : y)\r\n",
       {"A", "P"}, "a plain Function before a Procedure with a common variable"},
      {"FUNCTION a(x)\r\n$COMMON g\r\n  a := x*g\r\nEND\r\nMODULE M(h : v)\r\n$COMMON g\r\n  v = h*g\r\nEND\r\n"
       "g = 2\r\nCALL M(a(1) : v)\r\n",
       {"A", "MODSUB M"}, "a Function and a Module both with common variables"},
      {"FUNCTION a(x)\r\n  a := 2*x\r\nEND\r\ny = a(3)\r\n", {"A"}, "one pass only"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    const TBatchResult r = Check(c.text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    std::vector<std::string> order;
    for (const std::string& entry : Compilation.RoutineOrder) {
      const int n = std::atoi(entry.c_str() + entry.find(' ') + 1);
      if (entry.rfind("FuncProc ", 0) == 0) {
        const TRoutineRec* rr = Routine(n);
        order.push_back(rr ? rr->Key : "?");
      } else {
        std::string name = "?";
        for (TProblemRec* p : Workspace.ProblemList)
          if (p && p->Model.ProblemNumber == n) name = p->Model.UpperName;
        order.push_back("MODSUB " + name);
      }
    }
    EXPECT_EQ(order, c.order);
  }
}
