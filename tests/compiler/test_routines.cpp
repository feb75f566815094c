// Functions and Procedures in the compiler: the rewriting of IF and UNTIL
// conditions into calls of the comparison function, the records a routine
// body is lowered to, the label checks, and the result memo and call
// traceback that the routine calls keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/BatchSolve.h"
#include "compiler/CompileState.h"
#include "core/CodeWords.h"
#include "compiler/Compile.h"
#include "core/EquationEditor.h"
#include "compiler/Routines.h"
#include "compiler/Statements.h"
#include "core/Globals.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "app/Workspace.h"
#include "core/Services.h"
#include "core/WorkspaceState.h"
#include "solver/SolveState.h"
#include "solver/Traceback.h"

using namespace kov;

namespace {

std::string NoBlanks(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  for (char& c : s)
    if (c == static_cast<char>(fwRelation)) c = '#';
  return s;
}

TBatchResult Check(const std::string& text) {
  StartBatchEngine(FindDataFolder(""));
  return SolveEquationsText(text, true);
}

}  // namespace

TEST(RoutineConditions, RelationsBecomeComparisonCalls) {
  struct TCase {
    const char* condition;
    bool negate;
    const char* expected;  // blanks removed, character 199 shown as #
    const char* why;
  };
  const TCase cases[] = {
      {"(x>0)", false, "(#(2,x,0))=0", "one relation in parentheses"},
      {"x>=y", false, "#(4,x,y)=0", "a two-character relation"},
      {"x=>y", false, "#(4,x,y)=0", "=> is read as >="},
      {"x>=y", true, "#(1,x,y)=0", "the same relation after UNTIL or IFNOT"},
      {"x", false, "#(5,x,1)=0", "a bare value means value = 1"},
      {"(a>1) AND (b<2)", false, "(#(7,#(2,a,1),#(1,b,2)))=0", "AND of two comparisons"},
      {"(a>1) AND (b<2)", true, "(#(8,#(3,a,1),#(4,b,2)))=0", "UNTIL negates AND into OR"},
      {"h(Water,T=100,P=p1) = h2", false, "#(5,h(Water,T=100,P=p1),h2)=0",
       "the equal signs of property arguments stay"},
      {"a <> b", false, "#(6,a,b)=0", "not equal"},
  };
  for (const TCase& c : cases) {
    kov::Run.ErrorCode = 0;
    std::string t = WrapCondition(c.condition);
    RewriteCondition(t, c.negate);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.why;
    EXPECT_EQ(NoBlanks(t), c.expected) << c.why;
  }
  kov::Run.ErrorCode = 0;
  std::string chained = WrapCondition("a<b<c");
  RewriteCondition(chained, false);
  EXPECT_EQ(kov::Run.ErrorCode, 100) << "a<b<c is refused";
  kov::Run.ErrorCode = 0;
}

TEST(RoutineStatements, StatementErrors) {
  struct TCase {
    const char* body;
    int message;
    const char* why;
  };
  const TCase cases[] = {
      {"5: f := 1\n5: f := 2\n  GOTO 5\n", 92, "two statements with label 5"},
      {"GOTO 123456\n f := 1\n", 87, "a label of six digits"},
      {"GOTO 0\n f := 1\n", 87, "label 0 is out of range"},
      {"30001: f := 1\n", 86, "a label above 30000 typed by the user"},
      {"PRINT 'out.txt'\n f := 1\n", 9, "PRINT with nothing to print"},
      {"f = 1\n", 88, "a plain equal sign in a routine"},
      {"IF x > 1 f := 1\n", 91, "IF without THEN"},
  };
  StartBatchEngine(FindDataFolder(""));
  const bool allow = Settings.SavedPreferences.AllowEqual;
  Settings.SavedPreferences.AllowEqual = false;  // the workspace reset of a check takes it
  const bool allowNow = Settings.Preferences.AllowEqual;
  Settings.Preferences.AllowEqual = false;
  for (const TCase& c : cases) {
    const TBatchResult r = SolveEquationsText(std::string("FUNCTION f(x)\n") + c.body + "END\n", true);
    EXPECT_EQ(r.MessageNumber, c.message) << c.why << ": " << r.ErrorOutput;
  }
  Settings.SavedPreferences.AllowEqual = allow;
  Settings.Preferences.AllowEqual = allowNow;
}

// The label of a GOTO is read with its blanks taken out, wherever they
// stand: each of these jumps over f := 2 to label 10, so f(0) = 1 + 10.
TEST(RoutineStatements, GotoLabelIsReadWithoutItsBlanks) {
  StartBatchEngine(FindDataFolder(""));
  for (const char* jump : {"GOTO 10", "GOTO 1 0", "GOTO  10 ", "goto 1  0"}) {
    const TBatchResult r = SolveEquationsText(std::string("FUNCTION f(x)\n  f := 1\n  ") + jump +
                                                  "\n  f := 2\n10: f := f + 10\nEND\ny = f(0)\n",
                                              false);
    EXPECT_EQ(r.MessageNumber, 0) << jump << ": " << r.ErrorOutput;
    EXPECT_NE(r.Output.find("y=11"), std::string::npos) << jump << ": " << r.Output;
  }
}

// A name of 31 characters is too long wherever it stands: the message says so
// and shows the 30 characters a name may have, inside a routine as in the
// main program, on either side of a statement and in a header.
TEST(RoutineStatements, NameTooLongSaysSoEverywhere) {
  const std::string longName = "abcdefghijabcdefghijabcdefghija";
  const std::string shown = "30 characters.  abcdefghijabcdefghijabcdefghij";
  struct TCase {
    std::string text;
    const char* why;
  };
  const TCase cases[] = {
      {longName + " = 2\n", "the main program"},
      {"FUNCTION f(x)\n  " + longName + " := x*2\n  f := 1\nEND\ny = f(3)\n",
       "a local on the left in a Function"},
      {"PROCEDURE p(x : y)\n  " + longName + " := x*2\n  y := 1\nEND\nCALL p(3 : z)\n",
       "a local on the left in a Procedure"},
      {"FUNCTION f(x)\n  f := " + longName + "\nEND\ny = f(3)\n", "a local on the right in a Function"},
      {"FUNCTION " + longName + "(x)\n  " + longName + " := x\nEND\n", "the name of a Function"},
      {"MODULE " + longName + "(a : b)\n  b = a\nEND\n", "the name of a Module"},
      {"MODULE m(" + longName + " : b)\n  b = " + longName + "\nEND\n", "an argument of a Module"},
      {"DUPLICATE " + longName + " = 1, 3\n  x[" + longName + "] = 1\nEND\n", "a DUPLICATE's index"},
  };
  StartBatchEngine(FindDataFolder(""));
  for (const TCase& c : cases) {
    const TBatchResult r = SolveEquationsText(c.text, true);
    EXPECT_EQ(r.MessageNumber, 18) << c.why << ": " << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find(shown), std::string::npos) << c.why << ": " << r.ErrorOutput;
  }
}

TEST(RoutineStatements, OneLineIfIsLoweredToJumpsAndLabels) {
  const TBatchResult r = Check(
      "FUNCTION f(x)\n"
      "  IF x > 1 THEN f := 1 ELSE f := 2\n"
      "  RETURN\n"
      "END\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const TRoutineRec* f = Routine(FindRoutine("F"));
  ASSERT_NE(f, nullptr);
  // IFNOT c THEN GOTO 30003; f := 1; GOTO 30004; 30003:; f := 2; 30004:;
  // RETURN (GOTO 32766); 99999:.
  std::vector<int32_t> labels, gotos;
  int ifs = 0;
  for (const auto& e : f->Statements) {
    if (e->Label()) labels.push_back(e->Label());
    if (e->Code.size() == 2 && e->Code[0] == cwGoto) gotos.push_back(e->Code[1]);
    if (e->IfTargets()) ++ifs;
  }
  EXPECT_EQ(labels, (std::vector<int32_t>{30003, 30004, 99999}));
  EXPECT_EQ(gotos, (std::vector<int32_t>{30003, 30004, 32766}));
  EXPECT_EQ(ifs, 1);
  // Every GOTO was resolved: RETURN ends the routine.
  for (const auto& e : f->Statements)
    if (e->Code.size() == 2 && e->Code[0] == cwGoto && e->Code[1] != ReturnLabel) {
      EXPECT_NE(e->GotoNext(), nullptr);
    }
}

TEST(RoutineStatements, ProcedureHeaderCounts) {
  const TBatchResult r = Check(
      "PROCEDURE p(a, b[1..3] : y[1..2], z)\n"
      "  y[1] := a\n  y[2] := b[1]\n  z := b[3]\n"
      "END\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const TRoutineRec* p = Routine(FindRoutine("p"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->InputCount, 4) << "a and three elements of b";
  EXPECT_EQ(p->InputsAsWritten, 2);
  EXPECT_EQ(p->OutputCount, 3);
  EXPECT_EQ(p->OutputsAsWritten, 2);
  ASSERT_GE(p->Locals.size(), 8u);
  EXPECT_EQ(p->Locals[0].Name, "p");
  EXPECT_EQ(p->Locals[3].Name, "b[2]");
  EXPECT_EQ(p->Locals[5].Name, "y[1]");
}

TEST(RoutineMemo, TenSlotsThenTheFirstIsOverwrittenAndATableRunClearsThem) {
  const TBatchResult r = Check("FUNCTION sq(t)\n  sq := t*t\nEND\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const int32_t n = FindRoutine("SQ");
  TRoutineRec* f = Routine(n);
  ASSERT_NE(f, nullptr);
  const int32_t savedRun = kov::Run.TableRunNumber;
  kov::Run.TableRunNumber = 0;
  f->CallCounter = 1;
  for (int k = 1; k <= 11; ++k) {
    f->Locals[1].Value = k;
    EXPECT_FALSE(FindMemoSlot(n)) << "argument set " << k << " is new";
    f->Locals[0].Value = k * k;
    StoreMemo(n);
  }
  f->Locals[1].Value = 1;
  EXPECT_FALSE(FindMemoSlot(n)) << "the eleventh set overwrote slot 1";
  f->Locals[1].Value = 11;
  f->Locals[0].Value = 0;
  EXPECT_TRUE(FindMemoSlot(n));
  EXPECT_EQ(f->Locals[0].Value, 121) << "the remembered result comes back";
  f->Locals[1].Value = 2;
  EXPECT_TRUE(FindMemoSlot(n));
  EXPECT_EQ(f->Locals[0].Value, 4);
  kov::Run.TableRunNumber = 3;
  EXPECT_FALSE(FindMemoSlot(n)) << "a new table run forgets every slot";
  for (int s = 1; s <= MemoSlotCount; ++s) EXPECT_TRUE(f->MemoSlots[static_cast<size_t>(s)].empty());
  kov::Run.TableRunNumber = savedRun;
}

TEST(RoutineTraceback, EnterFollowsCallsAndDropsReturnedOnes) {
  ClearTraceback();
  TProblemRec* main = Workspace.MainProblem;
  TEquationRec a, b, c, d;
  TracebackEnter(main, 0, 1, &a);
  TracebackEnter(main, 1, 1, &b);  // a Function called from the main program
  TracebackEnter(main, 1, 1, &c);  // its next statement
  ASSERT_EQ(Solving.TracebackList.size(), 2u);
  EXPECT_EQ(Solving.TracebackList[0].Equation, &c);
  TracebackEnter(main, 2, 1, &d);  // a second Function inside the first
  EXPECT_EQ(Solving.TracebackList.size(), 3u);
  TracebackEnter(main, 1, 1, &b);  // back in the first: the inner one returned
  ASSERT_EQ(Solving.TracebackList.size(), 2u);
  EXPECT_EQ(Solving.TracebackList[0].Routine, 1);
  EXPECT_EQ(Solving.TracebackList[0].Equation, &b);
  TracebackEnter(main, 0, 1, &a);
  EXPECT_EQ(Solving.TracebackList.size(), 1u);
  // More than 200 distinct entries: the list is emptied before the push.
  for (int k = 1; k <= 201; ++k) TracebackEnter(main, k, 1, &a);
  EXPECT_LE(Solving.TracebackList.size(), MaxTracebackRecords);
  ClearTraceback();
}

TEST(RoutineStatements, ARoutineDeletedFromTheTextCanNoLongerBeCalled) {
  const TBatchResult r = Check("FUNCTION f(x)\n  f := x\nEND\ny = f(2)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  // Compile another text without a workspace reset: f is still in the table
  // but this text does not declare it.
  kov::Run.BatchMode = true;
  EquationEditor().SetText("y = f(2)\n");
  kov::Run.ErrorCode = 0;
  Workspace.Compiled = false;
  CheckEquations(false);
  EXPECT_EQ(kov::Run.ErrorCode, 378) << "f is unknown to this text";
  kov::Run.CheckOnly = Compilation.CompileOnly = false;
  kov::Run.ErrorCode = 0;
}

// Units and a display format the user gives a local of a routine come back
// at the next compile; units the user takes away again stay away.
TEST(RoutineLocals, UnitsAndFormatOfALocalOutliveACompileAndClearedUnitsStayCleared) {
  const char* text = "FUNCTION f(a)\n  f := 2*a\nEND\ny = f(2)\n";
  const TBatchResult r = Check(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Compilation.LocalVariableUnits.clear();
  auto recompile = [&] {
    kov::Run.BatchMode = true;
    EquationEditor().SetText(text);
    kov::Run.ErrorCode = 0;
    Workspace.Compiled = false;
    CheckEquations(false);
    kov::Run.CheckOnly = Compilation.CompileOnly = false;
    ASSERT_EQ(kov::Run.ErrorCode, 0);
  };
  auto argument = [] {
    TRoutineRec* f = Routine(FindRoutine("F"));
    return f && f->Locals.size() >= 2 ? &f->Locals[1] : nullptr;
  };
  ASSERT_NE(argument(), nullptr);
  ASSERT_EQ(argument()->Name, "a");
  argument()->Units = "kJ";
  argument()->AutoUnits = 0;
  argument()->Format = TDisplayFormat{1, 2};  // fixed, two digits
  argument()->DisplayWord = 2;
  recompile();
  ASSERT_NE(argument(), nullptr);
  EXPECT_EQ(argument()->Units, "kJ") << "the user's units are kept across a compile";
  EXPECT_EQ(argument()->Format.Kind, 1) << "and so is the display format";
  EXPECT_EQ(argument()->Format.Digits, 2);
  EXPECT_EQ(argument()->DisplayWord, 2);
  argument()->Units.clear();
  recompile();
  ASSERT_NE(argument(), nullptr);
  EXPECT_EQ(argument()->Units, "") << "units taken away do not come back from the saved list";
  recompile();
  EXPECT_EQ(argument()->Units, "");
  Compilation.LocalVariableUnits.clear();
}

TEST(RoutineStatements, KeywordsTakeTheLetterCaseOfThePreference) {
  StartBatchEngine(FindDataFolder(""));
  const uint8_t saved = Settings.SavedPreferences.KeywordCase,
                now = Settings.Preferences.KeywordCase;
  Settings.SavedPreferences.KeywordCase = Settings.Preferences.KeywordCase = 2;  // upper case
  const TBatchResult r = SolveEquationsText("function f(x)\n  f := x\nend\nprocedure p(a : b)\n  b := a\nEnd\n", true);
  Settings.SavedPreferences.KeywordCase = saved;
  Settings.Preferences.KeywordCase = now;
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(EquationEditor().Text(), "FUNCTION f(x)\n  f := x\nEND\nPROCEDURE p(a : b)\n  b := a\nEND\n");
}

TEST(RoutineMemo, AHitRestoresEveryLocalOfItsSlot) {
  // A Procedure's outputs are locals after its inputs: a hit on an older
  // argument set must bring them back too, not only the first local.
  const TBatchResult r = Check("PROCEDURE p(a : b)\n  b := 2*a\nEND\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const int32_t n = FindRoutine("P");
  TRoutineRec* p = Routine(n);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Locals.size(), 3u);
  p->CallCounter = 1;
  for (int a : {1, 3}) {
    p->Locals[1].Value = a;
    ASSERT_FALSE(FindMemoSlot(n));
    p->Locals[2].Value = 2 * a;
    StoreMemo(n);
  }
  p->Locals[1].Value = 1;  // the older set; the locals still hold b = 6
  ASSERT_TRUE(FindMemoSlot(n));
  EXPECT_EQ(p->Locals[2].Value, 2);
}
