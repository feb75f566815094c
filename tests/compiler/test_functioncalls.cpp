// Translation of built-in and property function calls: the code words and
// rewritten arguments they compile to, the list and SUM forms, the substance
// objects of property calls, and the compile-time messages of wrong argument
// counts and kinds. Also the placeholder rule of ERROR/WARNING texts and one
// warning watched through a single evaluation.
#include <gtest/gtest.h>

#include "compiler/TranslatorFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/CompileState.h"
#include "core/CodeWords.h"
#include "compiler/Compile.h"
#include "compiler/Duplicate.h"
#include "compiler/EquationRecords.h"
#include "compiler/FunctionCalls.h"
#include "compiler/Translate.h"
#include "compiler/VarTable.h"
#include "core/RunState.h"
#include "core/Warnings.h"
#include "core/FluidTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "app/Workspace.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "properties/Fluid.h"
#include "solver/BuiltinFns.h"
#include "solver/Evaluate.h"
#include "solver/SolveState.h"

using namespace kov;

namespace {

class FunctionCallTest : public kovtest::TranslatorTest {
 protected:
  void SetUp() override {
    InstallFunctionCallTranslators();
    TranslatorTest::SetUp();
  }

  // Each statement on a fresh workspace.
  TEquationRec* Compile(const std::string& statement) {
    SetUp();
    return TranslatorTest::Compile(statement);
  }

  int Var(const std::string& name) { return FindVarIndex(name); }

  static int CountWord(const TEquationRec* e, int32_t w) {
    return static_cast<int>(std::count(e->Code.begin(), e->Code.end(), w));
  }
};

TEST_F(FunctionCallTest, ListFunctionsBecomeCode233WithSubCodeAndCount) {
  TEquationRec* e = Compile("y = max(a, b, c)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  // y, sub-code 2, a, b, c, count 3, the list code, the equal sign.
  const std::vector<int32_t> expected = {cwVariable, Var("y"), cwConstant, cwVariable, Var("a"), opComma,
                                         cwVariable, Var("b"), opComma,    cwVariable, Var("c"),
                                         opComma,    cwConstant, opComma,  fwListFunction, opEquals};
  EXPECT_EQ(e->Code, expected);
  ASSERT_EQ(e->Constants.size(), 2u);
  EXPECT_EQ(e->Constants[0], 2);  // MAX
  EXPECT_EQ(e->Constants[1], 3);  // three values
  ASSERT_NE(e->ListCalls(), nullptr);
  EXPECT_EQ(e->ListCalls()->Kind, -3);
  EXPECT_EQ(e->ListCalls()->Words, (std::vector<int32_t>{0, 0, 0}));

  // A range counts its elements: four values, the range one argument of three.
  e = Compile("y = min(X[1..3], 7)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  EXPECT_EQ(e->Constants.back(), 4);
  EXPECT_EQ(e->ListCalls()->Words, (std::vector<int32_t>{0, -1, -1, 0}));
  EXPECT_GT(Var("X[2]"), 0);
}

TEST_F(FunctionCallTest, SumOverAnIndexExpandsIntoTerms) {
  TEquationRec* e = Compile("s = sum(X[i], i=1, 3)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  EXPECT_EQ(CountWord(e, fwSumStart), 1);
  EXPECT_EQ(CountWord(e, fwSumEnd), 2);
  EXPECT_EQ(CountWord(e, opPlus), 2);  // three terms joined by two additions
  for (const char* x : {"X[1]", "X[2]", "X[3]"}) EXPECT_GT(Var(x), 0) << x;
  ASSERT_NE(e->SumRecords(), nullptr);
  EXPECT_EQ(e->SumRecords()->Low, 1);
  EXPECT_EQ(e->SumRecords()->High, 3);
  EXPECT_EQ(e->SumRecords()->IndexName, "i");

  e = Compile("p = product(X[k], k=2, 3)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  EXPECT_EQ(CountWord(e, fwProductStart), 1);
  EXPECT_EQ(CountWord(e, opTimes), 1);

  // The list form is a list call with sub-code 4 (SUM).
  e = Compile("s = sum(X[1..5])");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  EXPECT_EQ(CountWord(e, fwListFunction), 1);
  EXPECT_EQ(e->Constants.front(), 4);
  EXPECT_EQ(e->Constants.back(), 5);
}

TEST_F(FunctionCallTest, CompileTimeMessages) {
  struct Case {
    const char* text;
    int code;
    const char* param1;
  } cases[] = {
      {"x = sin(a, b)", 312, "sin"},
      {"x = Sqrt(a, b)", 312, "sqrt"},
      {"x = if(a, b, c)", 312, "if"},
      {"x = sum(X[1..3]*2)", 232, "SUM"},
      {"x = product(X[1..3]+1)", 232, "PRODUCT"},
      {"x = sum(X[i], i=3, 1)", 235, ""},
      {"x = sum(X[i], i=1, n)", 227, "SUM"},
      {"x = sum(product(X[j], j=1, 2), i=1, 3)", 231, "SUM"},
      {"x = convert(ft)", 303, ""},
      {"x = converttemp(C, F)", 497, ""},
      {"x = random(1)", 312, "random"},
      {"x = UnitSystem(SI)", 181, ""},
      {"x = UnitSystem('QQ')", 181, ""},
      {"x = enthalpy(Wter, T=100, P=101.3)", 29, "Wter"},
      {"x = enthalpy(Water, C=1, P=1)", 28, ""},
      {"x = enthalpy(Water, TP=1, P=1)", 28, ""},
      {"x = enthalpy(Water, T=1, P=1, H=2, S=3)", 28, ""},
      {"x = enthalpy(Water, W=1, P=1)", 28, ""},  // W only for moist air
      {"x = enthalpy(Water)", 27, ""},
      {"x = enthalpy(Water, 100, 101)", 27, ""},
      {"x = MolarMass(Water, T=1)", 27, ""},
      {"u$ = unitsof$(a+b)", 3, ""},
      {"x = min(X[3..1])", 14, ""},
  };
  for (const Case& c : cases) {
    Compile(c.text);
    EXPECT_EQ(kov::Run.ErrorCode, c.code) << c.text;
    if (*c.param1) {
      EXPECT_EQ(kov::Run.MessageParams[1], c.param1) << c.text;
    }
  }
  Compile("x = sin(a, b)");
  EXPECT_EQ(kov::Run.MessageParams[2], "1");
  EXPECT_EQ(kov::Run.PendingHelpContext, 118);  // the topic of SIN
  Compile("x = enthalpy(Wter, T=100, P=101.3)");
  EXPECT_EQ(kov::Run.PendingHelpContext, 360);
  // The index of an enclosing DUPLICATE may not be the index of a SUM.
  TDuplicateRec loop;
  loop.LoopVariable = "j";
  SetUp();  // the loop must outlive the fresh state Compile starts from
  Compilation.CurrentDuplicate = &loop;
  TranslatorTest::Compile("x = sum(X[j], j=1, 2)");
  Compilation.CurrentDuplicate = nullptr;
  EXPECT_EQ(kov::Run.ErrorCode, 224);
  EXPECT_EQ(kov::Run.MessageParams[3], "SUM function");
  // A lookup of a table that exists nowhere is reported with its name.
  Compile("x = lookup('Table 1', 1, 2)");
  EXPECT_EQ(kov::Run.ErrorCode, 354);
  EXPECT_EQ(kov::Run.MessageParams[1], "Table 1");
}

TEST_F(FunctionCallTest, RewrittenArguments) {
  // UnitSystem('Eng'): the keyword's number, 2.
  TEquationRec* e = Compile("x = UnitSystem('Eng')");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  EXPECT_EQ(e->Constants, (std::vector<Extended>{2}));
  EXPECT_EQ(CountWord(e, 248), 1);

  // CONVERTTEMP: sub-code 2, the two scales as 24002 + string index, then T.
  e = Compile("x = ConvertTemp(C, F, 100)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  ASSERT_EQ(e->Constants.size(), 4u);
  EXPECT_EQ(e->Constants[0], 2);
  EXPECT_EQ(GetStringConstant(static_cast<int>(e->Constants[1]) - UnitsTextBase), "C");
  EXPECT_EQ(GetStringConstant(static_cast<int>(e->Constants[2]) - UnitsTextBase), "F");
  EXPECT_EQ(e->Constants[3], 100);

  // RANDOM without a seed gets 99999 and makes the equation volatile.
  e = Compile("x = random(0, 1)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  EXPECT_EQ(e->Constants.back(), NoRandomSeed);
  EXPECT_EQ(e->Text[0], VolatileMark);

  // CONVERT with a string variable not known yet: the factor is found at run time.
  e = Compile("x = convert(u$, 'm')");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  EXPECT_EQ(e->Constants.front(), ConvertFactorPending);

  // ERROR: kind 1, the text's string index, the value.
  e = Compile("x = error('too big XXXA', y)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  ASSERT_GE(e->Constants.size(), 2u);
  EXPECT_EQ(e->Constants[0], 1);
  EXPECT_EQ(GetStringConstant(static_cast<int>(e->Constants[1])), "too big XXXA");

  // pi without parentheses is its constant.
  e = Compile("p = pi");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(e->Constants, (std::vector<Extended>{3.14159265359L}));

  // A name that is a function only when "(" follows it.
  e = Compile("y = sin + 1");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_GT(Var("sin"), 0);
}

TEST_F(FunctionCallTest, PropertyCallsMakeTheirSubstanceObject) {
  TEquationRec* e = Compile("h = enthalpy(water, T=100, P=101.3)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  TFluid* f = e->FluidObjects();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Opcode, 211);
  EXPECT_EQ(f->FluidIndex, FindFluidIndex("Water"));
  EXPECT_EQ(f->ArgCount, 2);
  EXPECT_EQ(f->ArgKind[1], 1);  // T
  EXPECT_EQ(f->ArgKind[2], 2);  // P
  EXPECT_EQ(GetStringConstant(f->FluidNameRef), "Water");  // the table's spelling
  // The values in written order, then the substance as a string literal.
  EXPECT_EQ(e->Constants, (std::vector<Extended>{100, 101.3L}));
  ASSERT_EQ(e->Strings().size(), 1u);
  EXPECT_EQ(e->Strings()[0], f->FluidNameRef);
  EXPECT_EQ(CountWord(e, 211), 1);

  // Two calls chain their objects in call order; constants take a sub-code.
  e = Compile("m = MolarMass(Air) + T_crit(Water)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  ASSERT_NE(e->FluidObjects(), nullptr);
  ASSERT_NE(e->FluidObjects()->NextFluid, nullptr);
  EXPECT_EQ(e->FluidObjects()->FluidIndex, FindFluidIndex("Air"));
  EXPECT_EQ(e->FluidObjects()->NextFluid->FluidIndex, FindFluidIndex("Water"));
  EXPECT_EQ(e->Constants, (std::vector<Extended>{1, 2}));  // MolarMass 1, T_crit 2

  // A substance held by a string variable is found at run time.
  e = Compile("h = enthalpy(F$, T=100, P=101.3)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  ASSERT_NE(e->FluidObjects(), nullptr);
  EXPECT_EQ(e->FluidObjects()->FluidIndex, 0);
  EXPECT_EQ(e->FluidObjects()->FluidNameRef, 0);
  EXPECT_GT(Var("F$"), 0);

  // Moist-air indicators are accepted for AirH2O.
  Compile("w = HumRat(AirH2O, T=25, R=0.5, P=101.3)");
  EXPECT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
}

TEST_F(FunctionCallTest, SpecialNames) {
  TEquationRec* e = Compile("r = TableRun#");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(CountWord(e, cwTableRun), 1);
  e = Compile("n = Loop#");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(CountWord(e, cwLoopNumber), 1);
  e = Compile("d$ = Date$");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_EQ(e->Strings().size(), 1u);
  EXPECT_EQ(GetStringConstant(e->Strings()[0]).size(), 10u);  // mm/dd/yyyy
  EXPECT_EQ(e->Text[0], VolatileMark);
}

TEST_F(FunctionCallTest, ErrorTextPlaceholders) {
  const int steam = AddStringConstant("steam");
  struct Case {
    const char* text;
    Extended value;
    const char* expected;
  } cases[] = {
      {"Pressure is XXXF2 kPa", 12.345L, "Pressure is 12.35 kPa"},
      {"Pressure is xxxf1", 12.345L, "Pressure is 12.3"},       // any letter case; at the end
      {"n = XXXF0, stop", 2.6L, "n = 3, stop"},                  // the comma stays
      {"Value XXX here", 2, "Value 2 here"},                     // no letter: the automatic format
      {"Value XXXQ", 0.5L, "Value 0.5Q"},                        // no form letter: the same
      {"Ends in XXX", 250, "Ends in 250"},                       // the text may end with it
      {"Ends in XXX", BlankValue, "Ends in "},                   // the call gave no value
      {"Value XXX here", BlankValue, "Value  here"},
      {"No placeholder", 1, "No placeholder"},
      {"Fluid XXXS is out", static_cast<Extended>(steam), "Fluid steam is out"},
      {"Fluid XXX$.", static_cast<Extended>(steam), "Fluid steam."},
  };
  for (const Case& c : cases) EXPECT_EQ(FillErrorPlaceholder(c.text, c.value), c.expected) << c.text;
}

TEST_F(FunctionCallTest, WarningIsRecordedAndEvaluationGoesOn) {
  TEquationRec* e = Compile("x = warning('check XXXF1', y)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  Workspace.MainProblem->Var(Var("y"))->Value = 5;
  Workspace.MainProblem->Var(Var("x"))->Value = 20;
  ClearWarningsAfter(0);
  const Extended r = EvaluateEquation(e, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(r, 0);  // x - 20: the kind's slot is the function's value
  bool found = false;
  for (const std::string& line : Warnings.WarningLines)
    if (line == "check 5.0") found = true;
  EXPECT_TRUE(found);
  EXPECT_EQ(Solving.UserErrorRaised, 1);

  // ERROR stops with code 100 and the filled text.
  e = Compile("x = error('too big: XXXF2', y)");
  Workspace.MainProblem->Var(Var("y"))->Value = 1.5;
  EvaluateEquation(e, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 100);
  EXPECT_EQ(kov::Run.ErrorText, "too big: 1.50");
  kov::Run.ErrorCode = 0;
}

}  // namespace
