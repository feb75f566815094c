// The variable table: hashing, lookup, creation defaults, first-use lists and
// name checks.
#include <gtest/gtest.h>

#include <string>

#include "app/CommandState.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/VarTable.h"
#include "core/Globals.h"
#include "core/Problems.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "app/Workspace.h"
#include "core/WorkspaceState.h"

using namespace kov;

namespace {

class VarTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    Compilation.CompilePass = 0;  // names are entered outside a compile pass
  }
  void TearDown() override {
    MakeMainProblemCurrent();
    Settings.DefaultVarInfo = FactoryDefaultVarInfo();
    kov::Run.ErrorCode = 0;
  }
  TVariableRec* Var(const std::string& name) {
    return Workspace.CurrentProblem->Var(FindVarIndex(name));
  }
};

// Slots worked out by hand from the hash rule (see the table's comment):
// h = (c1 - 32) + 1024*last + 32*a + 16*b [+ 3*c(n-2) - 20], slot = h mod 16000 + 1.
TEST_F(VarTableTest, HashSlotsFollowTheRule) {
  struct Case {
    const char* key;
    int slot;
    const char* why;
  } cases[] = {
      {"A", 4786, "one letter: a = -31, b = 199"},
      {"AA", 2130, "two letters: a = n - 33, b = c2 - 32"},
      {"X[3]", 13510, "subscript: last is the character n - 2 ('[')"},
      {"X[12]", 2408, "subscript: last is '1'; n > 3 adds 3*c(n-2) - 20"},
      {"PQAN", 16000, "the last slot"},
  };
  for (const Case& c : cases) EXPECT_EQ(VarHashSlot(c.key), c.slot) << c.key << ": " << c.why;
}

TEST_F(VarTableTest, ProbingSkipsTakenAndDeletedSlotsAndWraps) {
  // Another key in A's slot: A moves one on. A deleted entry is passed over.
  AddVariable("B");
  const int b = Workspace.MainProblem->Model.VariableCount;
  Workspace.MainProblem->Model.NameHash[4786] = static_cast<int16_t>(b);
  Workspace.MainProblem->Model.NameHash[4787] = -1;
  EXPECT_EQ(VarHashSlot("A"), 4788);
  // A full last slot wraps to slot 1.
  Workspace.MainProblem->Model.NameHash[16000] = static_cast<int16_t>(b);
  EXPECT_EQ(VarHashSlot("PQAN"), 1);
}

// Names of one array share a few hash values and fill long runs of slots.
// Each must still sit in the slot that probing the table gives (the walk of
// VarHashSlot, checked by hand above) and be found there, also after the
// table was cleared and filled again in another order.
TEST_F(VarTableTest, ArrayElementsSitWhereProbingPutsThem) {
  TProblemRec* p = Workspace.MainProblem;
  auto expectConsistent = [&](int count, const char* why) {
    int misplaced = 0, unfound = 0;
    for (int v = 1; v <= count; ++v) {
      const std::string key = p->Var(v)->Key;
      const int slot = VarHashSlot(key);
      if (slot < 1 || p->Model.NameHash[static_cast<size_t>(slot)] != v) ++misplaced;
      if (FindVarIndex(key) != v) ++unfound;
    }
    EXPECT_EQ(misplaced, 0) << why;
    EXPECT_EQ(unfound, 0) << why;
  };
  for (int i = 1; i <= 12000; ++i) AddVariable("x[" + std::to_string(i) + "]");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  expectConsistent(12000, "12,000 elements in text order");
  EXPECT_EQ(FindVarIndex("x[12001]"), 0);

  ClearProblemVariables(p);
  for (int i = 3000; i >= 1; --i) AddVariable("X[" + std::to_string(i) + "]");
  ASSERT_EQ(p->Model.VariableCount, 3000);
  expectConsistent(3000, "after clearing, 3,000 elements backwards");
  EXPECT_EQ(FindVarIndex("x[3001]"), 0) << "a name of the cleared table is gone";
  EXPECT_EQ(FindOrAddVariable("x[3001]", 0, 0), 3001);
  expectConsistent(3001, "one more");
}

TEST_F(VarTableTest, NamesDifferingInCaseAreOneVariableWithTheFirstCase) {
  const int a = FindOrAddVariable("Flow", 0, 0);
  const int b = FindOrAddVariable("FLOW", 0, 0);
  const int c = FindOrAddVariable("flow", 0, 0);
  EXPECT_GT(a, 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, 1);
  EXPECT_EQ(Workspace.MainProblem->Var(a)->Name, "Flow");
  EXPECT_EQ(Workspace.MainProblem->Var(a)->Key, "FLOW");
  // A and AA land in different slots and stay different variables.
  EXPECT_NE(FindOrAddVariable("A", 0, 0), FindOrAddVariable("AA", 0, 0));
}

// Letter case does not matter for any letter of the program's text: the
// accented letters of Windows-1252 and their capitals are one letter, as
// a..z and A..Z are; letters without a capital (sharp s, micro) stand alone.
TEST_F(VarTableTest, AccentedNamesDifferingInCaseAreOneVariable) {
  struct Case {
    const char* first;
    const char* other;
  } cases[] = {
      {"L\xE4nge_\xFC", "L\xC4NGE_\xDC"},        // a and u with diaeresis
      {"\xE9t\xE9", "\xC9T\xC9"},                  // e acute
      {"\x9Aum_\x9C\x9E\xFF", "\x8AUM_\x8C\x8E\x9F"},  // s caron, oe, z caron, y diaeresis
      {"\xFEorn_\xF8", "\xDEORN_\xD8"},            // thorn, o stroke
  };
  for (const Case& c : cases) {
    const int a = FindOrAddVariable(c.first, 0, 0);
    EXPECT_GT(a, 0) << c.first;
    EXPECT_EQ(FindOrAddVariable(c.other, 0, 0), a) << c.other;
    EXPECT_EQ(FindVarIndex(c.other), a) << c.other;
    EXPECT_EQ(Workspace.MainProblem->Var(a)->Name, c.first);
  }
  // Sharp s and micro have no capital: "SS" and the Greek capital mu are
  // other letters; the division sign is no letter to fold.
  const int sharp = FindOrAddVariable("Ma\xDF", 0, 0);
  EXPECT_EQ(FindOrAddVariable("MA\xDF", 0, 0), sharp);
  EXPECT_NE(FindOrAddVariable("MASS", 0, 0), sharp);
}

TEST_F(VarTableTest, FirstUseListsKeepTheOrderOfFirstUse) {
  AddVariable("q");  // created but not used by an equation
  const int q = Workspace.MainProblem->Model.VariableCount;
  const int z = FindOrAddVariable("z", 0, 0);
  const int y = FindOrAddVariable("y", 0, 0);
  FindOrAddVariable("z", 0, 0);
  NoteVariableUse(q, "Q");
  EXPECT_EQ(Workspace.MainProblem->Work.UnknownCount, 3);
  EXPECT_EQ(Workspace.MainProblem->Work.UnknownList[1], z);
  EXPECT_EQ(Workspace.MainProblem->Work.UnknownList[2], y);
  EXPECT_EQ(Workspace.MainProblem->Work.UnknownList[3], q);
  EXPECT_EQ(Workspace.MainProblem->Var(q)->FirstUse, 3);
  EXPECT_EQ(Workspace.MainProblem->Var(q)->Name, "Q");  // letter case of its first use
  EXPECT_EQ(Workspace.MainProblem->Model.DisplayCount, 3);
  NoteVariableUse(9999, "none");  // out of range: nothing
  EXPECT_EQ(Workspace.MainProblem->Work.UnknownCount, 3);
}

TEST_F(VarTableTest, FirstLetterDefaultsAndStringVariables) {
  TDefaultVarRec& t = Settings.DefaultVarInfo['T' - 'A'];
  t.Guess = 300;
  t.Lower = 0;
  t.Upper = 5000;
  t.Units = "K";
  t.Format = TDisplayFormat{1, 2};
  TDefaultVarRec& s = Settings.DefaultVarInfo['S' - 'A'];
  s.Guess = 5;
  s.Format = TDisplayFormat{1, 2};
  Settings.DefaultVarInfo['H' - 'A'].Format = TDisplayFormat{2, 3};  // hidden

  FindOrAddVariable("T1", 0, 0);
  const TVariableRec* t1 = Var("T1");
  EXPECT_EQ(t1->Guess, 300);
  EXPECT_EQ(t1->Lower, 0);
  EXPECT_EQ(t1->Upper, 5000);
  EXPECT_EQ(t1->Units, "K");
  EXPECT_EQ(t1->Format.Kind, 1);
  EXPECT_EQ(t1->Value, BlankValue);
  EXPECT_EQ(t1->DisplayStyle, 1);
  EXPECT_EQ(t1->SubscriptWord, -32766);
  EXPECT_EQ(t1->UncertaintyOrder, -32760);
  EXPECT_EQ(t1->IsString, 0);

  FindOrAddVariable("S$", 0, 0);
  const TVariableRec* str = Var("s$");
  EXPECT_EQ(str->IsString, 1);
  EXPECT_EQ(str->Value, 1);
  EXPECT_EQ(str->Guess, 1);
  EXPECT_EQ(str->Format.Kind, 4);
  EXPECT_EQ(str->Format.Digits, 0);
  FindOrAddVariable("Names$[2]", 0, 0);
  EXPECT_EQ(Var("names$[2]")->IsString, 1);

  FindOrAddVariable("h1", 0, 0);
  EXPECT_EQ(Var("h1")->DisplayStyle, 0);
  EXPECT_EQ(Var("h1")->Format.Kind, 3);
}

TEST_F(VarTableTest, NameNotStartingWithALetterKeepsBuiltInDefaults) {
  AddVariable("_x");
  const TVariableRec* r = Workspace.MainProblem->Var(Workspace.MainProblem->Model.VariableCount);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Guess, 1);
  EXPECT_EQ(r->Format.Kind, 3);
}

TEST_F(VarTableTest, TheVariableAfterTheLimitFailsWithMessage70) {
  for (int i = 1; i <= 12000; ++i) AddVariable("v" + std::to_string(i));
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_EQ(Workspace.MainProblem->Model.VariableCount, 12000);
  EXPECT_EQ(FindOrAddVariable("onemore", 0, 0), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 70);
  EXPECT_EQ(kov::Run.MessageParams[1], "12000");
  EXPECT_EQ(kov::Run.PendingHelpContext, 17);
  EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, 12000);
  // Every variable is still found through the hash.
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(FindVarIndex("V1"), 1);
  EXPECT_EQ(FindVarIndex("v12000"), 12000);
  EXPECT_EQ(FindVarIndex("onemore"), 0);
}

TEST_F(VarTableTest, CheckVariableNameErrors) {
  struct Case {
    std::string name;
    int code;
    const char* param;
  } cases[] = {
      {"", 0, ""},
      {"x_1.b$", 0, ""},
      {std::string(30, 'a'), 0, ""},
      {std::string(31, 'a'), 18, ""},
      {"X[3]" + std::string(26, 'b'), 0, ""},        // 30 with the subscript
      {std::string(26, 'b') + "[123]", 18, ""},      // 31 with the subscript
      {"1abc", 16, "1"},
      {"a+b", 16, "+"},
      {"a{b", 16, "{"},
      {"a\"b", 16, "\""},
      {"a(b", 16, "("},
      {"X[]", 14, nullptr},
  };
  for (const Case& c : cases) {
    kov::Run.ErrorCode = 0;
    kov::Run.MessageParams[1].clear();
    CheckVariableName(c.name);
    EXPECT_EQ(kov::Run.ErrorCode, c.code) << c.name;
    if (c.param && c.code != 0) {
      EXPECT_EQ(kov::Run.MessageParams[1], c.param) << c.name;
    }
  }
}

TEST_F(VarTableTest, CheckingASubscriptedNameCreatesNothing) {
  Compilation.CompilePass = 1;
  Compilation.RecompileNeeded = false;
  CheckVariableName("X[k+1]");
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, 0);
  EXPECT_FALSE(Compilation.RecompileNeeded);
  Compilation.CompilePass = 0;
}

TEST_F(VarTableTest, NewArrayElementTakesUnitsAndTemplateLinks) {
  FindOrAddVariable("T[1]", 0, 0);
  Var("T[1]")->Units = "C";
  Var("T[1]")->AutoUnits = 1;
  const int ui = FindOrAddVariable("U[i]", 0, 0);
  const int u3 = FindOrAddVariable("U[3]", 0, 0);
  const int tmax = FindOrAddVariable("Tmax", 0, 0);
  FindOrAddVariable("T[i]", 0, 0);
  Var("T[i]")->LowerLink = static_cast<int16_t>(ui);
  Var("T[i]")->UpperLink = static_cast<int16_t>(tmax);

  FindOrAddVariable("T[3]", 0, 0);
  const TVariableRec* t3 = Var("T[3]");
  EXPECT_EQ(t3->Units, "C");
  EXPECT_EQ(t3->AutoUnits, 0);
  EXPECT_EQ(t3->LowerLink, u3);    // U[i] becomes U[3]
  EXPECT_EQ(t3->UpperLink, tmax);  // a plain link is taken as it is

  FindOrAddVariable("T[4]", 0, 0);
  EXPECT_EQ(Var("T[4]")->LowerLink, 0);  // U[4] does not exist yet
  EXPECT_EQ(Var("T[4]")->Units, "C");
}

TEST_F(VarTableTest, ModuleVariablesTakeMainProgramInformation) {
  const int x = FindOrAddVariable("x", 0, 0);
  TVariableRec* mx = Workspace.MainProblem->Var(x);
  mx->Guess = 7;
  mx->Lower = -1;
  mx->Upper = 10;
  mx->Units = "m";
  TProblemRec* mod = FindOrCreateProblem("Sub1");
  mod->Model.Name = "Sub1";
  mod->Model.UpperName = "SUB1";
  const TCurrentProblemScope inModule(mod);
  const int n = FindOrAddVariable("X", 0, 0);
  const TVariableRec* r = mod->Var(n);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Guess, 7);
  EXPECT_EQ(r->Lower, -1);
  EXPECT_EQ(r->Upper, 10);
  EXPECT_EQ(r->Units, "m");
  EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, 1);  // the main table is untouched

  kov::Run.ErrorCode = 0;
  FindVarIndex("sub1");
  EXPECT_EQ(kov::Run.ErrorCode, 253);
  EXPECT_EQ(kov::Run.MessageParams[1], "Module Sub1");
  EXPECT_EQ(kov::Run.MessageParams[2], "Sub1");
}

TEST_F(VarTableTest, DetachedCompileGeneralisesASymbolicSubscript) {
  Compilation.DetachedCompile = true;
  AddVariable("X[k]");
  EXPECT_EQ(Workspace.MainProblem->Var(Workspace.MainProblem->Model.VariableCount)->Name, "X[i]");
  AddVariable("Y[2]");
  EXPECT_EQ(Workspace.MainProblem->Var(Workspace.MainProblem->Model.VariableCount)->Name, "Y[2]");
  Compilation.DetachedCompile = false;
}

}  // namespace
