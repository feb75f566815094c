// The calculator's lines, evaluated against the main program of a solved
// document: values computed by hand, commands, and the messages of the
// lines it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "app/BatchSolve.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "macro/Calculator.h"

namespace {

using kov::TCalculatorAction;

// Messages are shown (not logged) as they are at the calculator window.
class TCalculatorUI : public kov::THeadlessInterface {
 public:
  int ShowMessageBox(const std::string& text, int, int, bool) override {
    Shown.push_back(text);
    return 1;
  }
};

class Calculator : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::StartBatchEngine(kov::FindDataFolder(""));
    kov::LoadEquationsText("x = 4\ny = x/2\n");
    kov::SolveLoadedWorkspace(false);
    kov::Run.BatchMode = false;
    kov::SetUserInterface(&ui_);
    start_ = kov::MainVariableCount();
  }
  void TearDown() override {
    kov::SetUserInterface(nullptr);
    kov::Run.BatchMode = true;
    kov::Run.ErrorCode = 0;
  }
  kov::TCalculatorResult Line(const std::string& text) {
    ui_.Shown.clear();
    return kov::EvaluateCalculatorLine(text);
  }
  TCalculatorUI ui_;
  int32_t start_ = 0;
};

TEST_F(Calculator, QuestionMarkShowsTheValueOfTheExpression) {
  struct Case {
    const char* line;
    long double value;
    const char* text;  // the line shown below; nullptr: checked by pattern
    const char* why;
  } cases[] = {
      {"?2*3", 6, "6.", "the zeros after the separator go, the separator stays"},
      {"?0.5", 0.5, "0.5", "a fraction keeps its digits"},
      {"?(3+4)/2", 3.5, "3.5", "parentheses and division"},
      {"?-1/8", -0.125, "-0.125", "a negative result"},
      {"?x+y", 6, "6.", "variables of the solved equations (4 + 2)"},
      {"? cos(0) + ln(exp(2))", 3, "3.", "built-in functions: 1 + 2"},
      {"?sqrt(2)^2", 2, "2.", "six digits round the last bits away"},
      {"?123456.25", 123456.25, nullptr, "fixed notation up to a million"},
  };
  for (const Case& c : cases) {
    const kov::TCalculatorResult r = Line(c.line);
    ASSERT_EQ(r.Action, TCalculatorAction::ShowValue) << c.line << ": " << c.why;
    EXPECT_NEAR(static_cast<double>(r.Value), static_cast<double>(c.value), 1E-12) << c.line;
    if (c.text) {
      EXPECT_EQ(r.ValueText, c.text) << c.line << ": " << c.why;
    }
    EXPECT_TRUE(ui_.Shown.empty()) << c.line;
  }
  // 123456.25 in fixed notation: no exponent, the quarter kept.
  const std::string fixed = Line("?123456.25").ValueText;
  EXPECT_EQ(fixed.find('E'), std::string::npos) << fixed;
  EXPECT_NE(fixed.find(".25"), std::string::npos) << fixed;
}

TEST_F(Calculator, VeryLargeAndVerySmallValuesUseTheExponentForm) {
  const kov::TCalculatorResult big = Line("?1E7");
  EXPECT_EQ(big.Value, 1E7L);
  EXPECT_TRUE(std::regex_match(big.ValueText, std::regex("1(\\.0*)?E\\+0*7"))) << big.ValueText;
  const kov::TCalculatorResult small = Line("?1E-7");
  EXPECT_NEAR(static_cast<double>(small.Value), 1E-7, 1E-20);
  EXPECT_TRUE(std::regex_match(small.ValueText, std::regex("1(\\.0*)?E-0*7"))) << small.ValueText;
  // Zeros at the end of an exponent belong to it: 1E10 is not shown as 1E1.
  const kov::TCalculatorResult ten = Line("?1E10");
  EXPECT_TRUE(std::regex_match(ten.ValueText, std::regex("1(\\.0*)?E\\+0*10"))) << ten.ValueText;
}

TEST_F(Calculator, AssignmentDefinesANewVariableThatLaterLinesRead) {
  kov::TCalculatorResult r = Line("Z=2*3");
  ASSERT_EQ(r.Action, TCalculatorAction::Assigned);
  EXPECT_EQ(r.Value, 6);
  EXPECT_EQ(kovtest::MainValue("Z"), 6);
  r = Line("?Z");
  ASSERT_EQ(r.Action, TCalculatorAction::ShowValue);
  EXPECT_EQ(r.ValueText, "6.");
  // A second definition from the first: 6*6 + 1 = 37, and x of the equations.
  r = Line("W=Z*Z+x-3");
  ASSERT_EQ(r.Action, TCalculatorAction::Assigned);
  EXPECT_EQ(kovtest::MainValue("W"), 37);
  // The calculator may define its own variable again.
  r = Line("Z=-2.5");
  ASSERT_EQ(r.Action, TCalculatorAction::Assigned);
  EXPECT_EQ(kovtest::MainValue("Z"), -2.5L);
  // A right side of 0 gives 0, not the evaluator's mark of a zero side.
  r = Line("A0=x-4");
  ASSERT_EQ(r.Action, TCalculatorAction::Assigned);
  EXPECT_EQ(kovtest::MainValue("A0"), 0);
}

TEST_F(Calculator, RefusedLinesShowTheirMessageAndChangeNothing) {
  struct Case {
    const char* line;
    const char* message;
    const char* why;
  } cases[] = {
      {"x=y+1", "x is an existing KOV variable and its value cannot be redefined.",
       "a variable of the equations keeps its value"},
      {"?q", "q has not been defined.", "a name used nowhere else has no value"},
      {"B=q*2", "q has not been defined.", "nor on the right of a definition"},
      {"hello", "HELLO is not a valid input in the Calculator window", "an unknown word"},
  };
  for (const Case& c : cases) {
    const kov::TCalculatorResult r = Line(c.line);
    EXPECT_EQ(r.Action, TCalculatorAction::None) << c.line;
    ASSERT_EQ(ui_.Shown.size(), 1u) << c.line << ": " << c.why;
    EXPECT_EQ(ui_.Shown[0], c.message) << c.line << ": " << c.why;
  }
  EXPECT_EQ(kovtest::MainValue("x"), 4);
  EXPECT_TRUE(std::isnan(static_cast<double>(kovtest::MainValue("B"))) ||
              std::fabs(kovtest::MainValue("B")) > 1E3000L);
}

TEST_F(Calculator, ACompileErrorIsShownAndMarked) {
  const kov::TCalculatorResult r = Line("?2*(3");
  EXPECT_EQ(r.Action, TCalculatorAction::None);
  EXPECT_TRUE(r.CompileFailed);
  EXPECT_EQ(ui_.Shown.size(), 1u);
}

TEST_F(Calculator, CommandWordsInAnyCase) {
  struct Case {
    const char* line;
    TCalculatorAction action;
  } cases[] = {{"clear", TCalculatorAction::Clear}, {"CLEAR", TCalculatorAction::Clear},
               {" Exit ", TCalculatorAction::Exit}, {"SOLVE", TCalculatorAction::Solve},
               {"", TCalculatorAction::None}};
  for (const Case& c : cases) {
    EXPECT_EQ(Line(c.line).Action, c.action) << "'" << c.line << "'";
    EXPECT_TRUE(ui_.Shown.empty()) << c.line;
  }
}

TEST_F(Calculator, ClosingForgetsTheVariablesDefinedSinceActivation) {
  ASSERT_EQ(Line("Z=2*3").Action, TCalculatorAction::Assigned);
  ASSERT_EQ(Line("?q").Action, TCalculatorAction::None);  // q was made by the compile
  EXPECT_GT(kov::MainVariableCount(), start_);
  kov::ForgetCalculatorVariables(start_);
  EXPECT_EQ(kov::MainVariableCount(), start_);
  EXPECT_TRUE(std::isnan(static_cast<double>(kovtest::MainValue("Z"))));
  EXPECT_EQ(kovtest::MainValue("x"), 4);
  EXPECT_EQ(kovtest::MainValue("y"), 2);
  // The name can be defined again after the close.
  EXPECT_EQ(Line("Z=1").Action, TCalculatorAction::Assigned);
}

}  // namespace
