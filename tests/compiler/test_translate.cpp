// Translation of equations into postfix code words, the constant-assignment
// recognition, subscripts and arrays, and the equation records.
#include <gtest/gtest.h>

#include "compiler/TranslatorFixture.h"

#include <sstream>
#include <string>
#include <vector>

#include "compiler/Arrays.h"
#include "compiler/CompileState.h"
#include "core/CodeWords.h"
#include "compiler/Compile.h"
#include "compiler/EquationRecords.h"
#include "compiler/Translate.h"
#include "compiler/VarTable.h"
#include "core/RunState.h"
#include "core/Warnings.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "app/Workspace.h"
#include "core/TextUtil.h"
#include "core/EquationEditor.h"
#include "core/WorkspaceState.h"
#include "units/NamedConstants.h"
#include "units/UnitTables.h"

using namespace kov;

namespace {

// Compiles single statements through the translator fixture and checks what they leave behind: the
// postfix words, constants and units of the equation record, the variables that become fixed or
// unknown, and the error number of refused text. Some tests call a single step instead, the
// removal of blanks or the preparation that wraps both sides and marks signs. Results are read
// from shared globals such as Run, Compilation and Workspace, so independent cases call SetUp
// again while tests that build on an earlier assignment do not. The cache tests hand finished
// equations over, then clear the list, counters and first-use positions before compiling again.
class TranslateTest : public kovtest::TranslatorTest {
 protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    // Tests call SetUp again inside their loops, so the list is saved on the first call only. A
    // later call would save the list already emptied or filled by the test, and TearDown would
    // restore that one.
    if (!saved) {
      savedConstants = UnitTables.ConstantList;
      saved = true;
    }
    UnitTables.ConstantList.clear();
  }
  void TearDown() override {
    TranslatorTest::TearDown();
    UnitTables.ConstantList = savedConstants;
  }
  bool saved = false;
  std::vector<TConstantRec> savedConstants;

  // Both unit systems get the same value and units, so a test sees the same constant whichever
  // system is chosen.
  void AddNamedConstant(const std::string& name, Extended si, const std::string& units) {
    TConstantRec c;
    c.Name = name;
    c.SIValue = c.EngValue = si;
    c.SIUnits = c.EngUnits = units;
    UnitTables.ConstantList.push_back(c);
  }

  // Walks the Next links and so counts solved constant assignments too, which EquationsToSolve
  // leaves out: three assigned array elements give 3 here and 0 there.
  int Equations() {
    int n = 0;
    for (TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next) ++n;
    return n;
  }
};

TEST_F(TranslateTest, PostfixCodeOfEquations) {
  // In the expected code -1 takes the next entry of Constants and -2 is followed by a variable,
  // written here by name. An operator follows its operands: 2^3^2 becomes 2 3 ^ 2 ^, which is 8^2
  // = 64 and not 2^9 = 512. In a+b-c the minus has the higher code, so plus waits and the result
  // is a b c - +, that is a+(b-c).
  struct Case {
    const char* text;
    const char* code;
    const char* why;
  } cases[] = {
      {"x = 3 [kPa]", "-2 x -1 7", "constant with units"},
      {"x = 2^3^2", "-2 x -1 -1 11 -1 11 7", "^ is left-associative: (2^3)^2"},
      {"y = -x^2", "-2 y -2 x -1 11 10 7", "unary minus looser than ^"},
      {"y = (-x)^2", "-2 y -2 x 10 -1 11 7", "parenthesised sign first"},
      {"z = a-b+c", "-2 z -2 a -2 b 6 -2 c 5 7", "equal codes pop"},
      {"z = a+b-c", "-2 z -2 a -2 b -2 c 6 5 7", "- has the higher code"},
      {"z = a*b+c/d", "-2 z -2 a -2 b 8 -2 c -2 d 9 5 7", "* and / before +"},
      {"z = -a*b", "-2 z -2 a 10 -2 b 8 7", "unary minus tighter than *"},
      {"z = a*(-b)", "-2 z -2 a -2 b 10 8 7", "sign after ("},
      {"a + b = 3", "-2 a -2 b 5 -1 7", "left side first, then right, then ="},
      {"z = a--b", "-2 z -2 a -2 b 5 7", "-- folds to +"},
      {"z = a+-b", "-2 z -2 a -2 b 6 7", "+- folds to -"},
      {"z = a**2", "-2 z -2 a -1 11 7", "** is ^"},
      {"z = +a", "-2 z -2 a 7", "a plus sign is dropped"},
      {"s$ = 'a b'", "-2 s$ -5 7", "string literal"},
      {"x = 2rad", "-2 x -1 -14 7", "radians marker"},
      {"w = TABLE#", "-2 w -2 table# 7", "a # name without a constants list is a variable"},
  };
  for (const Case& c : cases) {
    // A fresh problem for each case, since a case such as x = 3 fixes x and would change how a
    // later statement with x is treated.
    SetUp();
    TEquationRec* e = Compile(c.text);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << c.text << " " << kov::Run.ErrorText;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Code, Expect(c.code)) << c.text << ": " << c.why;
  }
}

TEST_F(TranslateTest, ConstantsAndUnits) {
  TEquationRec* e = Compile("x = 3 [kPa]");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_EQ(e->Constants.size(), 1u);
  EXPECT_EQ(e->Constants[0], 3);
  EXPECT_EQ(GetStringConstant(e->ConstantUnits[0]), "kPa");
  EXPECT_EQ(e->Text, "x=3[kPa]");

  struct Case {
    const char* text;
    // Hours and minutes are read as one number: 12:30 is 12 + 30/60 = 12.5, and it takes a single
    // constant.
    Extended value;
  } values[] = {{"x = 1E-5", 1E-5L}, {"x = 2.5e3", 2500}, {"x = 12:30", 12.5L}, {"x = 0.125", 0.125L}};
  for (const Case& c : values) {
    SetUp();
    e = Compile(c.text);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << c.text;
    ASSERT_EQ(e->Constants.size(), 1u) << c.text;
    EXPECT_NEAR(static_cast<double>(e->Constants[0]), static_cast<double>(c.value), 1e-15) << c.text;
  }
  // Units keep their blanks and signs.
  SetUp();
  e = Compile("h = 2 [kJ/kg K] ");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(GetStringConstant(e->ConstantUnits[0]), "kJ/kg K");
  // Each constant's units stay at its own place; the last ones, without
  // units, keep no entry.
  SetUp();
  e = Compile("y = 2*x + 3 [kPa] + 4 + 5");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // The constants are 2, 3, 4 and 5. Only the second has units, so the units list ends there with
  // two entries, and its first entry is 0 for "no units". Code that reads the units of a constant
  // must therefore check the length of the list first.
  ASSERT_EQ(e->Constants.size(), 4u);
  ASSERT_EQ(e->ConstantUnits.size(), 2u);
  EXPECT_EQ(e->ConstantUnits[0], 0);
  EXPECT_EQ(GetStringConstant(e->ConstantUnits[1]), "kPa");
  SetUp();
  e = Compile("a = 9.8 [m*s^-2]");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(GetStringConstant(e->ConstantUnits[0]), "m*s^-2");
  // Units after a parenthesised constant belong to a constant 1.
  SetUp();
  e = Compile("x = (2+3) [kPa]");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  // The bracket follows a result and not a literal, so there is no constant to carry the units.
  // The code reads 2 3 + 1 * =, and multiplying by the added 1 leaves the value 5 unchanged.
  EXPECT_EQ(e->Code, Expect("-2 x -1 -1 5 -1 8 7"));
  ASSERT_EQ(e->Constants.size(), 3u);
  EXPECT_EQ(e->Constants[2], 1);
  EXPECT_EQ(GetStringConstant(e->ConstantUnits[2]), "kPa");
}

// The code and constants of a statement are sized once: a long statement
// after a short one, and a short one after it, each get exactly their own
// words and constants, and no record keeps spare room once translated.
// Each constant is the representable value nearest to its decimal text; the
// expected values are the compiler's own readings of the same literals.
TEST_F(TranslateTest, NumbersAreReadToTheNearestValue) {
  // The cases sit where a careless reading loses digits: 9007199254740993 is 2^53 + 1, which a
  // double cannot hold, and 1e-320 lies below the normal range of a double.
  struct Case {
    const char* text;
    std::vector<Extended> constants;
    const char* units;
  } cases[] = {
      {"x = 0.1", {0.1L}, ""},
      {"x = 0.3*2", {0.3L, 2}, ""},
      {"x = 1e-320", {1e-320L}, ""},
      {"x = 1.7976931348623157e308", {1.7976931348623157e308L}, ""},
      {"x = 2.2250738585072014e-308", {2.2250738585072014e-308L}, ""},
      {"x = 123456789012345678901234567890", {123456789012345678901234567890.0L}, ""},
      {"x = 1234567890.12345678", {1234567890.12345678L}, ""},
      {"x = 12345678901234567891", {12345678901234567891.0L}, ""},
      {"x = 9007199254740993", {9007199254740993.0L}, ""},
      {"x = .5", {0.5L}, ""},
      {"x = 5.", {5.0L}, ""},
      {"x = 1e+05", {1e5L}, ""},
      {"x = 1E5", {1e5L}, ""},
      {"x = 1[kPa]", {1}, "kPa"},
      {"x = 0.25 [kPa]", {0.25L}, "kPa"},
      {"x = 3*(2.5)", {3, 2.5L}, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    TEquationRec* e = Compile(c.text);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << c.text;
    ASSERT_NE(e, nullptr) << c.text;
    // Compared exactly and without a tolerance, because being off by one in the last bit is the
    // error this test looks for.
    EXPECT_EQ(e->Constants, c.constants) << c.text;
    if (*c.units) {
      ASSERT_FALSE(e->ConstantUnits.empty()) << c.text;
      EXPECT_EQ(GetStringConstant(e->ConstantUnits[0]), c.units) << c.text;
    }
  }
  // Numbers that are not numbers keep their messages.
  for (const char* bad : {"x = 1.2.3", "x = 1e", "x = 2..5"}) {
    SetUp();
    Compile(bad);
    EXPECT_GT(kov::Run.ErrorCode, 0) << bad;
  }
}

TEST_F(TranslateTest, RecordsHoldExactlyTheirCodeAndConstants) {
  std::string longText = "y = 0";
  std::string longCode = "-2 y -1";
  // Each round adds a term such as 1.5*x. The product is finished before the plus, and each plus
  // is written before the next term starts, which gives the repeating group of words. With the
  // leading 0 this makes 41 constants.
  for (int k = 1; k <= 40; ++k) {
    longText += " + " + std::to_string(k) + ".5*x";
    longCode += " -1 -2 x 8 5";  // constant, x, times, plus
  }
  longCode += " 7";
  // The three statements are compiled without SetUp between them, so whatever the translator
  // carries from one statement to the next is still there when the length changes.
  TEquationRec* first = Compile("w = 2*x");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  TEquationRec* big = Compile(longText);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  TEquationRec* last = Compile("z = 7*x");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(first->Code, Expect("-2 w -1 -2 x 8 7"));
  EXPECT_EQ(first->Constants, std::vector<Extended>{2});
  EXPECT_EQ(big->Code, Expect(longCode));
  ASSERT_EQ(big->Constants.size(), 41u);
  EXPECT_EQ(big->Constants[0], 0);
  // Halves are exact in binary, so these values can be compared without a tolerance.
  for (int k = 1; k <= 40; ++k) EXPECT_EQ(big->Constants[k], k + 0.5L) << k;
  EXPECT_EQ(last->Code, Expect("-2 z -1 -2 x 8 7"));
  EXPECT_EQ(last->Constants, std::vector<Extended>{7});
  for (const TEquationRec* e : {first, big, last}) {
    EXPECT_EQ(e->Code.capacity(), e->Code.size()) << e->Text;
    EXPECT_EQ(e->Constants.capacity(), e->Constants.size()) << e->Text;
    EXPECT_EQ(e->ConstantUnits.capacity(), e->ConstantUnits.size()) << e->Text;
    // None of these constants has units: the record keeps no units entries.
    EXPECT_TRUE(e->ConstantUnits.empty()) << e->Text;
  }
}

TEST_F(TranslateTest, BlanksDoNotChangeTheCode) {
  TEquationRec* a = Compile("y=a*b+sqrtx/(c-d)");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // Copied, because the comparison comes after SetUp has started a new problem and must not depend
  // on the first record.
  const std::vector<int32_t> first = a->Code;
  // Starting again makes the second statement number its variables from the beginning, in the same
  // order of appearance, so equal code words mean equal translations.
  SetUp();
  TEquationRec* b = Compile("  y = a * b + sqrtx / ( c - d )  ");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(b->Code, first);
  EXPECT_EQ(b->Text, "y=a*b+sqrtx/(c-d)");
}

TEST_F(TranslateTest, CompactStatementKeepsQuotedBlanks) {
  std::string t = "s$ = 'a  b' ";
  CompactStatement(t);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(t, "s$='a  b'");
  t = "x = y[1 + 2]";
  CompactStatement(t);
  // Blanks inside the subscript become the byte B7 instead of being dropped. The literal is split
  // before the 2 because a hex escape takes in all hex digits that follow it.
  EXPECT_EQ(t, "x=y[1\xB7+\xB7" "2]");
  t = "a b = 3";
  CompactStatement(t);
  EXPECT_EQ(kov::Run.ErrorCode, 9);
  kov::Run.ErrorCode = 0;
  // The same blank between two names gets its own error number and a help context when the
  // statement begins with IF.
  t = "IF a b";
  CompactStatement(t);
  EXPECT_EQ(kov::Run.ErrorCode, 244);
  EXPECT_EQ(kov::Run.PendingHelpContext, 150);
}

// Blanks go in place; a blank between two names is refused with the text
// left as it was, and leading blanks move the statement's start.
TEST_F(TranslateTest, CompactStatementDropsBlanksOrLeavesTheTextWhole) {
  // startMoves counts the leading blanks, and it applies to refused text too: " a b = 3" keeps its
  // blank, yet the start moves by 1. A control character is dropped like a blank, and two blanks
  // before a closing bracket leave a single B7 mark.
  struct Case {
    const char* text;
    const char* after;
    int code;
    int startMoves;
  } cases[] = {
      {"  x = y + 1 ", "x=y+1", 0, 2},
      {"x[2]^3 + 2*x[2] - 0.5*x[1] = 1", "x[2]^3+2*x[2]-0.5*x[1]=1", 0, 0},
      {"   ", "", 0, 3},
      {"x = y[1 ]\r", "x=y[1\xB7]", 0, 0},
      {"x\x01 = y[ 2  ]", "x=y[\xB7" "2\xB7]", 0, 0},
      {" a b = 3", " a b = 3", 9, 1},
      {"x = a  b", "x = a  b", 9, 0},
      {"x = 2 * a b", "x = 2 * a b", 9, 0},
      {"IF a b", "IF a b", 244, 0},
      {"cp = c * 2  ", "cp=c*2", 0, 0},
      {"x = convert(m, ft) * y", "x=convert(m,\xB7" "ft)*y", 0, 0},
      // The subscript's blank is masked before the blank between names is found.
      {"x = a b[ 1]", "x = a b[\xB7" "1]", 9, 0},
      {" x = \xB7", "x=\xB7", 0, 1},
  };
  for (const Case& c : cases) {
    kov::Run.ErrorCode = 0;
    // A start other than zero shows that the leading blanks are added to the position and do not
    // replace it.
    Compilation.StatementStartPos = 10;
    std::string t = c.text;
    CompactStatement(t);
    EXPECT_EQ(kov::Run.ErrorCode, c.code) << c.text;
    EXPECT_EQ(t, c.after) << c.text;
    EXPECT_EQ(Compilation.StatementStartPos, 10 + c.startMoves) << c.text;
  }
  kov::Run.ErrorCode = 0;
}

// The prepared text: both sides in parentheses, signs folded, a unary minus
// marked (192) and a unary plus dropped, the end mark (193) last; the same
// whether or not folding changed the text first.
TEST_F(TranslateTest, PreparedTextWrapsBothSidesAndMarksUnarySigns) {
  // A sign after * or / is accepted and marked at this step, as in x=a/-b. Compiling such a
  // statement still fails with error 3, so the refusal belongs to a later step. Doubled signs fold
  // before marking: a-+b-c becomes a-b-c.
  struct Case {
    const char* text;
    const char* prepared;
  } cases[] = {
      {"x=y+1", "(x)=(y+1)\xC1"},
      {"-x=2", "(\xC0x)=(2)\xC1"},
      {"x=+y", "(x)=(y)\xC1"},
      {"x=a/-b", "(x)=(a/\xC0" "b)\xC1"},
      {"x=a/+b", "(x)=(a/b)\xC1"},
      {"x=-y", "(x)=(\xC0y)\xC1"},
      {"x=a*(-b)", "(x)=(a*(\xC0" "b))\xC1"},
      {"x=a--b", "(x)=(a+b)\xC1"},
      {"x=a-+b-c", "(x)=(a-b-c)\xC1"},
      {"y=a^(-2)", "(y)=(a^(\xC0" "2))\xC1"},
      {"(a+b)*2=c", "((a+b)*2)=(c)\xC1"},
  };
  for (const Case& c : cases) {
    kov::Run.ErrorCode = 0;
    std::string t = c.text;
    PrepareEquationText(t);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.text;
    EXPECT_EQ(t, c.prepared) << c.text;
  }
}

TEST_F(TranslateTest, SyntaxErrors) {
  // The bytes C0 to C2 typed outside a string are refused with 16. C0 is the internal mark for a
  // unary minus, so letting it through would turn typed text into an operator. E9 is refused as
  // well when it begins a name, though it may stand later in one.
  struct Case {
    const char* text;
    int code;
  } cases[] = {
      {"x = (a", 1},        {"x + y", 12},          {"x = y = z", 13},     {"x = a+", 3},
      {"y = a*-b", 3},      {"y = x^-1", 3},        {"y = 2/-3", 3},       {"a b = 3", 9},
      {"x = a:b", 85},      {"x = 'abc", 343},      {"x = 3.4.5", 2},      {"x = 3q", 376},
      {"x = a)(b", 3},      {"x = ()", 3},          {"x = 1 [kPa", 76},    {"x = a)", 3},
      {"x = 'abc'", 245},   {"s$ = x", 246},        {"y = s$ + 1", 245},   {"x = #a", 16},
      {"x = \xC0" "3", 16}, {"x = y\xC0" "3", 16},     {"x = \xE9 + 1", 16}, {"x = (\xC2)", 16},
  };
  for (const Case& c : cases) {
    SetUp();
    Compile(c.text);
    EXPECT_EQ(kov::Run.ErrorCode, c.code) << c.text;
  }
}

// The statement quoted by an unmatched quote shows the blanks that the
// compaction kept (inside brackets and a convert call) as blanks, not as the
// compiler's own mark for them.
TEST_F(TranslateTest, UnmatchedQuoteQuotesTheStatementWithItsBlanks) {
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"x[1, 2] = 'abc", "in x[1, 2]='abc"},
      {"a = convert('ft, 'm')", "in a=convert('ft, 'm')"},
      {"x = -a + 'abc", "in x=-a+'abc"},
  };
  for (const auto& c : cases) {
    SetUp();
    Compile(c.text);
    EXPECT_EQ(kov::Run.ErrorCode, 343) << c.text;
    // The quoted text is the compacted statement turned back into readable form: blanks outside
    // brackets and the convert call are gone, the kept ones show as blanks, and the marked unary
    // minus shows as a plain minus.
    EXPECT_EQ(kov::Run.MessageParams[1], c.quoted) << c.text;
  }
}

TEST_F(TranslateTest, FunctionCallsGiveAClearMessage) {
  // A table function whose translator is not part of this program yet.
  Compile("x = lookup('T', 1, 2)");
  EXPECT_GT(kov::Run.ErrorCode, 0);
  SetUp();
  Compile("x = foo(y)");
  EXPECT_EQ(kov::Run.ErrorCode, 378);
  EXPECT_EQ(kov::Run.MessageParams[1], "Function foo");
  EXPECT_EQ(kov::Run.PendingHelpContext, 84);
  SetUp();
  // The pass decides the error for an unknown function: 378 in the state SetUp leaves, 15 in pass
  // 2. In pass 2 the equation record is still returned, with its text marked volatile.
  Compilation.CompilePass = 2;
  TEquationRec* e = Compile("x = foo(y)");
  EXPECT_EQ(kov::Run.ErrorCode, 15);
  EXPECT_EQ(e->Text[0], VolatileMark);
  // pi is its constant without parentheses.
  SetUp();
  e = Compile("p = pi");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(e->Code, Expect("-2 p -1 7"));
  // The constant is this twelve-digit value, compared exactly, so a pi with more digits would fail
  // here and would change computed results.
  EXPECT_EQ(e->Constants[0], 3.14159265359L);
}

TEST_F(TranslateTest, DeepNestingIsRefusedWithoutCrashing) {
  // The accepted depth ends somewhere from 150 up to 249. The depth of 10000 shows that the limit
  // is applied before nesting can exhaust the stack.
  for (int depth : {150, 250, 10000}) {
    SetUp();
    const std::string text = "x = " + std::string(depth, '(') + "y" + std::string(depth, ')');
    Compile(text);
    if (depth <= 150) {
      EXPECT_EQ(kov::Run.ErrorCode, 0) << depth;
    } else {
      EXPECT_EQ(kov::Run.ErrorCode, 100) << depth;
      EXPECT_NE(kov::Run.ErrorText.find("nested"), std::string::npos);
    }
  }
  SetUp();
  // With the closing parentheses absent the answer is error 1 and not 100, so the unbalanced
  // parentheses are reported ahead of the depth.
  Compile("x = " + std::string(10000, '(') + "y");
  EXPECT_EQ(kov::Run.ErrorCode, 1);
}

TEST_F(TranslateTest, ConstantAssignmentFixesTheVariable) {
  TEquationRec* e = Compile("x = -3");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  const TVariableRec* x = Workspace.MainProblem->Var(FindVarIndex("x"));
  EXPECT_EQ(x->Value, -3);
  // A first use of -1 marks a variable fixed by a constant assignment, while a variable used in an
  // ordinary equation has a positive one. The equation counts as solved at once, so neither it nor
  // x reaches the solver's counts.
  EXPECT_EQ(x->FirstUse, -1);
  EXPECT_EQ(e->Solved, 1);
  EXPECT_EQ(e->BlockNumber, -32766);
  EXPECT_EQ(e->Residual, 0);
  EXPECT_EQ(Workspace.MainProblem->Model.EquationsToSolve, 0);
  EXPECT_EQ(Workspace.MainProblem->Work.UnknownCount, 0);

  // x already has its value from the statement before, so a second assignment is an error even
  // though it is well formed.
  Compile("x = 4");
  EXPECT_EQ(kov::Run.ErrorCode, 310);
  EXPECT_EQ(kov::Run.MessageParams[1], "x");

  SetUp();
  // Only constants stand on the right, but the operator keeps this from being a constant
  // assignment: y stays an unknown with one equation to solve.
  e = Compile("y = 2*3");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(e->Solved, 0);
  EXPECT_EQ(Workspace.MainProblem->Model.EquationsToSolve, 1);
  EXPECT_GT(Workspace.MainProblem->Var(FindVarIndex("y"))->FirstUse, 0);

  SetUp();
  Compile("p = 3 [kPa]");
  const TVariableRec* p = Workspace.MainProblem->Var(FindVarIndex("p"));
  EXPECT_EQ(p->Value, 3);
  EXPECT_EQ(p->Units, "kPa");

  SetUp();
  e = Compile("s$ = 'abc'");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  const TVariableRec* s = Workspace.MainProblem->Var(FindVarIndex("s$"));
  // A string variable holds the index of its text in the string constants as its numeric value, so
  // the value has to be looked up and not read as a number.
  EXPECT_EQ(GetStringConstant(static_cast<int>(s->Value)), "abc");
  EXPECT_EQ(s->FirstUse, -1);

  // A later equation may use the fixed variable and stays an equation.
  SetUp();
  Compile("a = 2");
  e = Compile("b = a + 1");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(e->Solved, 0);
  EXPECT_EQ(Workspace.MainProblem->Model.EquationsToSolve, 1);
  EXPECT_EQ(Workspace.MainProblem->Work.UnknownCount, 1);  // b only
}

TEST_F(TranslateTest, NamedConstants) {
  Settings.UnitSystem.System = 0;
  AddNamedConstant("PI2#", 6.5, "");
  // Added second, so that its place in the list differs from that of the first constant.
  AddNamedConstant("G#", 9.807L, "m/s^2");
  TEquationRec* e = Compile("x = g#");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // The code word names the constant by its reference, whatever its place
  // in the list.
  const int32_t g = ConstantReference("g#");
  ASSERT_GE(g, 0);
  EXPECT_EQ(e->Code, Expect("-2 x -7 " + std::to_string(g) + " 7"));
  ASSERT_NE(ConstantByReference(g), nullptr);
  EXPECT_EQ(ConstantByReference(g)->Name, "G#");
  const TVariableRec* x = Workspace.MainProblem->Var(FindVarIndex("x"));
  EXPECT_EQ(x->Value, 9.807L);
  EXPECT_EQ(x->Units, "m/s^2");
  // A lone named constant on the right counts as a constant assignment, so x takes over its value
  // and units. The product 2*g# below does not and stays an equation.
  EXPECT_EQ(x->FirstUse, -1);
  e = Compile("y = 2*g#");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(e->Code, Expect("-2 y -1 -7 " + std::to_string(g) + " 8 7"));
  EXPECT_EQ(e->Solved, 0);
  // A subscript may use a named constant.
  AddNamedConstant("N#", 2, "");
  Compile("X[N#+1] = 1");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // N# is 2, so the subscript N#+1 is worked out during compilation and the variable is stored as
  // X[3].
  EXPECT_GT(FindVarIndex("X[3]"), 0);
}

TEST_F(TranslateTest, SubscriptsWithFixedVariables) {
  // i has to be fixed before the subscripts can be worked out, so this test does not call SetUp
  // again. With i = 2, i+1 gives 3, 2*i-1 gives 3, and i, i*3 gives 2,6.
  Compile("i = 2");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  Compile("X[i+1] = 5");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorCode;
  const int x3 = FindVarIndex("X[3]");
  ASSERT_GT(x3, 0);
  EXPECT_EQ(Workspace.MainProblem->Var(x3)->Value, 5);
  Compile("Y[2*i-1] = 1");
  EXPECT_GT(FindVarIndex("Y[3]"), 0);
  Compile("W[i, i*3] = 1");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_GT(FindVarIndex("W[2,6]"), 0);
  // The division by zero is met while compiling, because the subscript is evaluated there and not
  // at run time.
  Compile("Z[i/0] = 1");
  EXPECT_EQ(kov::Run.ErrorCode, 4);
  Compile("V[-1] = 2");
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_GT(FindVarIndex("V[-1]"), 0);
  Compile("V[] = 2");
  EXPECT_EQ(kov::Run.ErrorCode, 14);
  Compile("V[1+] = 2");
  EXPECT_EQ(kov::Run.ErrorCode, 3);
  Compile("V[k] = 2");  // k is not known: an unknown first operand is error 14
  EXPECT_EQ(kov::Run.ErrorCode, 14);
  Compile("y = U[1]q");
  EXPECT_EQ(kov::Run.ErrorCode, 14);
}

TEST_F(TranslateTest, SubscriptOfAnUnknownInThePassesOfTheDriver) {
  // In pass 1 an unknown subscript is no error, unlike V[k] in the test before: j is entered as a
  // variable and another pass is requested, since a later statement may still fix it.
  Compilation.CompilePass = 1;
  Compilation.RecompileNeeded = false;
  Compile("X[j] = 1");
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_TRUE(Compilation.RecompileNeeded);  // j is not known yet: a second pass follows
  EXPECT_GT(FindVarIndex("j"), 0);
}

TEST_F(TranslateTest, ArrayAssignmentBecomesOneStatementPerElement) {
  Compile("X[1..3] = [4, 5, 6]");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(Equations(), 3);
  for (int k = 1; k <= 3; ++k) {
    const TVariableRec* r =
        Workspace.MainProblem->Var(FindVarIndex("X[" + std::to_string(k) + "]"));
    ASSERT_NE(r, nullptr) << k;
    // Element k gets the k-th value of the list, so X[1] is 4 and X[3] is 6.
    EXPECT_EQ(r->Value, 3 + k);
  }
  // Each generated statement is itself a constant assignment, which leaves nothing to solve.
  EXPECT_EQ(Workspace.MainProblem->Model.EquationsToSolve, 0);
  EXPECT_EQ(Workspace.MainProblem->Model.EquationList->Text, "X[1]=4");

  SetUp();
  Compile("X[1..3] = [4, 5]");
  EXPECT_EQ(kov::Run.ErrorCode, 751);
  // The parameters give the number of elements to fill, the array name and the number of values
  // found.
  EXPECT_EQ(kov::Run.MessageParams[1], "3");
  EXPECT_EQ(kov::Run.MessageParams[2], "X");
  EXPECT_EQ(kov::Run.MessageParams[3], "2");

  SetUp();
  // Emptied first, so that the first warning line read below comes from this statement.
  ClearWarningsAfter(0);
  Settings.Preferences.DisplayWarningsPref = 1;
  Compile("X[1..3] = [4, 5, 6, 7]");
  // Put back before the checks, so that a failing assertion cannot leave the changed preference to
  // later tests.
  Settings.Preferences.DisplayWarningsPref = Settings.SavedPreferences.DisplayWarningsPref;
  EXPECT_EQ(kov::Run.ErrorCode, 0);  // a warning only
  // The surplus fourth value is left out and creates no element.
  EXPECT_EQ(Equations(), 3);
  ASSERT_FALSE(Warnings.WarningLines.empty());
  EXPECT_NE(Warnings.WarningLines[0].find("X"), std::string::npos);

  SetUp();
  Compile("y = X[1..3]");
  EXPECT_EQ(kov::Run.ErrorCode, 753);
}

TEST_F(TranslateTest, RangesExpandWhereAllowed) {
  // The same statement is error 753 without this flag. With it, the range turns into its elements
  // one after another, with no operator between them.
  Compilation.ArrayRangeAllowed = true;
  TEquationRec* e = Compile("y = X[1..3]");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(e->Code, Expect("-2 y -2 X[1] -2 X[2] -2 X[3] 7"));
  Compilation.ArrayRangeAllowed = false;
}

TEST_F(TranslateTest, UnchangedEquationIsReusedAndItsVariablesCountAsUsed) {
  TEquationRec* first = Compile("y = a + 1");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  const std::vector<int32_t> code = first->Code;
  // The next compilation: the chain becomes the cache, first-use positions reset.
  SetCompiledEquationCache(Workspace.MainProblem->Model.EquationList,
                           std::move(Workspace.MainProblem->Model.Equations));
  // The cache now owns the records, so the problem must let go of them and start counting from
  // zero. The variables themselves stay, which keeps the numbers inside the cached code valid.
  Workspace.MainProblem->Model.EquationList = Workspace.MainProblem->Model.ProblemEquation =
      nullptr;
  Workspace.MainProblem->Model.EquationsToSolve = 0;
  Workspace.MainProblem->Work.UnknownCount = Workspace.MainProblem->Model.DisplayCount = 0;
  for (int v = 1; v <= Workspace.MainProblem->Model.VariableCount; ++v)
    Workspace.MainProblem->Var(v)->FirstUse = 0;

  std::string text = "y = a + 1";
  TranslateEquation(text, 0, 9, 1, false);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  TEquationRec* again = Workspace.CurrentEquation;
  EXPECT_EQ(again->Code, code);
  // The only cached record has been taken out for reuse, which leaves the cache empty.
  EXPECT_EQ(Compilation.CompiledEquationCache, nullptr);
  // Reuse skips the translation that would normally note the variables, so it has to count them
  // itself. Otherwise a and y would be absent from the unknowns.
  EXPECT_GT(Workspace.MainProblem->Var(FindVarIndex("a"))->FirstUse, 0);
  EXPECT_GT(Workspace.MainProblem->Var(FindVarIndex("y"))->FirstUse, 0);
  EXPECT_EQ(Workspace.MainProblem->Work.UnknownCount, 2);
}

TEST_F(TranslateTest, ReusedConstantAssignmentAssignsAgain) {
  Compile("x = 3");
  SetCompiledEquationCache(Workspace.MainProblem->Model.EquationList,
                           std::move(Workspace.MainProblem->Model.Equations));
  Workspace.MainProblem->Model.EquationList = Workspace.MainProblem->Model.ProblemEquation =
      nullptr;
  Workspace.MainProblem->Model.EquationsToSolve = 0;
  Workspace.MainProblem->Work.UnknownCount = Workspace.MainProblem->Model.DisplayCount = 0;
  for (int v = 1; v <= Workspace.MainProblem->Model.VariableCount; ++v)
    Workspace.MainProblem->Var(v)->FirstUse = 0;
  TEquationRec* e = Compile("x = 3");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(e->Solved, 1);
  // The reused record has to fix x again, because its first use was cleared above. Without that, x
  // would have neither a value nor an equation to solve for it.
  EXPECT_EQ(Workspace.MainProblem->Var(FindVarIndex("x"))->FirstUse, -1);
  EXPECT_EQ(Workspace.MainProblem->Model.EquationsToSolve, 0);
}

TEST_F(TranslateTest, UniformCaseRewritesTheTypedNameInTheEditor) {
  const uint8_t saved = Settings.Preferences.UniformCase;
  Settings.Preferences.UniformCase = 1;
  Workspace.LoadingLibrary = false;
  Compilation.IncludedTextActive = false;
  const std::string all = "Abc = 1\r\nABCD = 2 + ABC\r\n";
  HeadlessEditor().SetText(all);
  std::string first = "Abc = 1";
  // The positions are those of the first and last character in the editor: 0 to 6 for seven
  // characters. With CR LF the second line starts at 9, and its 14 characters end at 22.
  TranslateEquation(first, 0, 6, 1, false);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  std::string second = "ABCD = 2 + ABC";
  TranslateEquation(second, 9, 22, 2, false);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // The first spelling met, Abc, wins over the later ABC. Only whole names are replaced, so ABCD
  // keeps its capitals.
  EXPECT_EQ(HeadlessEditor().GetLine(1), "ABCD = 2 + Abc");  // ABCD is another name
  EXPECT_EQ(HeadlessEditor().GetLine(0), "Abc = 1");
  Settings.Preferences.UniformCase = saved;
  HeadlessEditor().SetText("");
}

TEST_F(TranslateTest, CallRecordsAndPendingCalls) {
  Compile("y = a");
  TOwningLink<TCallRecord> head;
  TCallRecord* r = NewCallRecord(-3, std::string(40, 'f'), head);
  ASSERT_EQ(head, r);
  // The name of 40 letters is cut to 30.
  EXPECT_EQ(r->Name.size(), 30u);
  // A 0 opens a new argument and a -1 adds an element to the current one. The sizes are indexed
  // from 1, so the three calls give argument 1 two elements and argument 2 one.
  AddCallArgument(r, 0);   // argument 1
  AddCallArgument(r, -1);  // one more element of it
  AddCallArgument(r, 0);   // argument 2
  EXPECT_EQ(r->ArgumentNumber, 2);
  EXPECT_EQ(r->ArgumentSizes[1], 2);
  EXPECT_EQ(r->ArgumentSizes[2], 1);
  AppendListCall(std::move(head));
  // The equation takes over the record itself and not a copy, so the earlier pointer still refers
  // to it.
  EXPECT_EQ(Workspace.CurrentEquation->ListCalls(), r);

  // Nothing has been pushed yet, so there is no call to attach. This, like appending an empty
  // link, is an internal inconsistency and gives 229.
  AttachPendingCall();
  EXPECT_EQ(kov::Run.ErrorCode, 229);
  kov::Run.ErrorCode = 0;
  AppendFunctionCall(TOwningLink<TCallRecord>());
  EXPECT_EQ(kov::Run.ErrorCode, 229);
  kov::Run.ErrorCode = 0;
  PushPendingCall(5, "f");
  const size_t before = Workspace.CurrentEquation->Code.size();
  AttachPendingCall();
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_NE(Workspace.CurrentEquation->FunctionCalls(), nullptr);
  EXPECT_EQ(Workspace.CurrentEquation->FunctionCalls()->Kind, 5);
  // Attaching moves the pending call to the equation and adds exactly one code word, the one for a
  // user function.
  EXPECT_EQ(Workspace.CurrentEquation->Code.size(), before + 1);
  EXPECT_EQ(Workspace.CurrentEquation->Code.back(), fwUserFunction);
}

TEST_F(TranslateTest, LettersAboveTheCodeBytesInNamesAndLiterals) {
  TEquationRec* e = Compile("caf\xE9 = 2*b");  // a name with an accented letter
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(e->Code, Expect("-2 caf\xE9 -1 -2 b 8 7"));
  // C0 is the mark for a unary minus in prepared text, but between quotes it is an ordinary letter
  // and must reach the string constant unchanged.
  e = Compile("s$ = '\xC0\xE9'");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(GetStringConstant(e->Strings()[0]), "\xC0\xE9");
}

// A name that ends in a letter above the code bytes ("caf\xE9", "a\xFF") and
// stands before an operator: its last letter is no operator, the code is that
// of an ASCII name in its place (it was error 3 wherever an operator followed).
TEST_F(TranslateTest, NamesEndingInAnAccentedLetterBeforeAnOperator) {
  // Expected code follows the usual order of operators: a_\xE9/b\xFF - 1 divides first and then
  // subtracts the constant.
  struct Case {
    const char* text;
    const char* code;
  } cases[] = {
      {"z = caf\xE9*2", "-2 z -2 caf\xE9 -1 8 7"},
      {"z = caf\xE9 + 1", "-2 z -2 caf\xE9 -1 5 7"},
      {"z = caf\xE9^2", "-2 z -2 caf\xE9 -1 11 7"},
      {"z = a_\xE9/b\xFF - 1", "-2 z -2 a_\xE9 -2 b\xFF 9 -1 6 7"},
      {"caf\xE9 + b = 3", "-2 caf\xE9 -2 b 5 -1 7"},
      {"z = (caf\xE9)*2", "-2 z -2 caf\xE9 -1 8 7"},
  };
  for (const Case& c : cases) {
    SetUp();
    TEquationRec* e = Compile(c.text);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << c.text;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Code, Expect(c.code)) << c.text;
  }
  // Two operators in a row are still refused.
  SetUp();
  Compile("z = a*/2");
  EXPECT_NE(kov::Run.ErrorCode, 0);
}

TEST_F(TranslateTest, BadInputNeverCrashes) {
  // Random statements over the characters that matter to the translator.
  const std::string alphabet = "xyXi12.E+-*/^=()[],:;'$# \xC0\xC1\xC2\xB7&%e";
  // The fixed seed gives the same 3000 statements in each run, so a failing text can be
  // reproduced.
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are dropped
    // before the remainder is taken.
    return seed >> 8;
  };
  // A fixed i lets some of the random subscripts be evaluated instead of ending as unknown.
  Compile("i = 2");
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    const int len = 1 + static_cast<int>(next() % 24);
    for (int k = 0; k < len; ++k) text += alphabet[next() % alphabet.size()];
    kov::Run.ErrorCode = 0;
    Compile(text);
    // Other error numbers are fine for random text. 229 would mean that the translator's own
    // records disagree.
    EXPECT_NE(kov::Run.ErrorCode, 229) << text;  // never an internal inconsistency
  }
  kov::Run.ErrorCode = 0;
}

// The compile time is measured by kov_bench (BM_CheckArrayRecurrence).
TEST_F(TranslateTest, TenThousandEquationsCompileAndComeFromTheCache) {
  // Clears the equations and counters but keeps the variables, so the second round meets the same
  // variable numbers. A failed assertion inside ends only this lambda, and the checks after the
  // call still run.
  auto compileAll = [&] {
    Workspace.MainProblem->Model.EquationList = Workspace.MainProblem->Model.ProblemEquation =
        nullptr;
    Workspace.MainProblem->Model.EquationsToSolve = 0;
    Workspace.MainProblem->Work.UnknownCount = Workspace.MainProblem->Model.DisplayCount = 0;
    for (int v = 1; v <= Workspace.MainProblem->Model.VariableCount; ++v)
      Workspace.MainProblem->Var(v)->FirstUse = 0;
    // Each equation brings one new array element (its units are looked up
    // among the earlier elements) and uses the previous one.
    for (int i = 1; i <= 10000; ++i) {
      Compile("T[" + std::to_string(i) + "] = T[" + std::to_string(i - 1) + "] * 2 + 1");
      ASSERT_EQ(kov::Run.ErrorCode, 0);
    }
  };
  compileAll();
  // The elements run from T[0] to T[10000], one more than there are equations, because the first
  // equation uses T[0].
  EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, 10001);
  EXPECT_EQ(Workspace.MainProblem->Model.EquationsToSolve, 10000);
  // Second compilation: every equation comes from the cache.
  SetCompiledEquationCache(Workspace.MainProblem->Model.EquationList,
                           std::move(Workspace.MainProblem->Model.Equations));
  compileAll();
  // An empty cache at the end shows that all 10000 records were found again and taken out.
  EXPECT_EQ(Compilation.CompiledEquationCache, nullptr);
}

}  // namespace
