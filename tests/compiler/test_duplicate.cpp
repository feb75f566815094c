// DUPLICATE loops inside the compiler: the bound language, the substitution
// of loop variables, the records an expansion leaves behind (loop marks and
// the loop information of each first copy) and the freeing of that
// information with the equations.
#include <gtest/gtest.h>

#include <string>

#include "app/BatchSolve.h"
#include "compiler/CompileState.h"
#include "compiler/Duplicate.h"
#include "compiler/FunctionCalls.h"
#include "core/Globals.h"
#include "core/Records.h"
#include "app/Workspace.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"

using namespace kov;

namespace {

// Compiles Text in check mode; the records stay in MainProblem.
void CheckText(const std::string& text) {
  StartBatchEngine(FindDataFolder(""));
  const TBatchResult r = SolveEquationsText(text, true);
  // A failed ASSERT returns from this helper only, so the calling test goes on with whatever the
  // compilation left behind. The main problem is made current only after a successful check.
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  MakeMainProblemCurrent();
}

// One bound expression with its expected outcome. The error code decides which check applies: with
// 0 the value must match, otherwise the result must be -1 and value is ignored.
struct TBoundCase {
  const char* text;
  int32_t value;  // when error is 0
  int error;
  const char* why;
};

TEST(DuplicateBounds, IntegerExpressionsFollowTheBoundLanguage) {
  // N and H are fixed by their own equations. U and V come only from two simultaneous equations,
  // so U has no value after a check and the bound "U" must fail with 227.
  CheckText("N = 4\nH = 2.6\nU + V = 1\nU - V = 0");
  const TBoundCase cases[] = {
      {"5", 5, 0, "a number"},
      {" 12 ", 12, 0, "blanks around it"},
      {"10-2-3", 5, 0, "sums from left to right"},
      {"2*(3+4)", 14, 0, "parentheses"},
      {"((7))", 7, 0, "nested parentheses"},
      {"7/2", 3, 0, "integer division truncates"},
      {"-7/2", -3, 0, "toward zero for negative values"},
      {"12/2/3", 2, 0, "quotients from left to right"},
      {"2*-3", -6, 0, "a sign after an operator"},
      {"-(2+3)", -5, 0, "a leading minus"},
      {"N*2-1", 7, 0, "a fixed variable"},
      {"n+1", 5, 0, "names in any case"},
      {"H", 3, 0, "a fixed non-integer value is rounded"},
      {"g#", 10, 0, "a named constant is rounded (9.807)"},
      {"Po#/10", 10, 0, "101 / 10"},
      {"3.5", 0, 2, "a number that is no integer"},
      {"1e3", 0, 2, "no exponents in a bound"},
      {"", 0, 2, "an empty bound"},
      {"N^2", 0, 2, "no powers"},
      {"sin(1)", 0, 2, "no functions"},
      {"4/(N-4)", 0, 4, "a zero divisor"},
      {"s$", 0, 245, "a string"},
      {"ZZ#", 0, 227, "an unknown constant"},
      {"Q", 0, 227, "an unknown variable"},
      {"U", 0, 227, "a variable that is still an unknown"},
      {"99999999999", 0, 2, "too large for an integer"},
      {"--3", 3, 0, "signs in a row"},
      {"-+-3", 3, 0, "mixed signs"},
      {"(2)3", 0, 2, "a missing operator after parentheses"},
      {"(2", 0, 2, "an unclosed parenthesis"},
      {"2)", 0, 2, "a parenthesis that was never opened"},
      {"5-", 0, 2, "an operand missing at the end"},
      {"*2", 0, 2, "an operand missing at the start"},
  };
  for (const TBoundCase& c : cases) {
    // EvaluateLoopBound reports failure through Run, so the code and the message parameter of the
    // previous case are cleared first.
    kov::Run.ErrorCode = 0;
    kov::Run.MessageParams[1].clear();
    const int32_t v = EvaluateLoopBound(c.text);
    EXPECT_EQ(kov::Run.ErrorCode, c.error) << c.why << ": " << c.text;
    // The error code has to be read along with the result, because negative bounds are legal:
    // "-7/2" gives -3 with code 0, so a negative number alone does not signal failure.
    if (c.error == 0) EXPECT_EQ(v, c.value) << c.why << ": " << c.text;
    else EXPECT_EQ(v, -1) << c.why;
    // An unresolved name also has to say where it was used, so the message parameter and the help
    // topic are checked for this code only.
    if (c.error == 227) {
      EXPECT_EQ(kov::Run.MessageParams[1], "DUPLICATE") << c.why;
      EXPECT_EQ(kov::Run.PendingHelpContext, 102) << c.why;
    }
  }
  // Deep nesting is refused, not followed down the stack.
  kov::Run.ErrorCode = 0;
  // The nesting limit lies somewhere between the two depths tried here: 5000 parentheses give the
  // ordinary syntax error 2, while 20 still evaluate to 7.
  EXPECT_EQ(EvaluateLoopBound(std::string(5000, '(') + "1" + std::string(5000, ')')), -1);
  EXPECT_EQ(kov::Run.ErrorCode, 2);
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(EvaluateLoopBound(std::string(20, '(') + "7" + std::string(20, ')')), 7);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // Signs in a row do not count as nesting: 100000 of them are accepted, and being even in number
  // they cancel out.
  EXPECT_EQ(EvaluateLoopBound(std::string(100000, '-') + "7"), 7) << "an even count of signs";
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST(DuplicateSubstitution, WholeWordsOfEveryEnclosingLoop) {
  TDuplicateRec outer;
  // The loops form a chain linked both ways: outer holds the inner record through Inner, and
  // Parent points back to outer, a local variable.
  outer.Inner = MakeOwned<TDuplicateRec>();
  TDuplicateRec& inner = *outer.Inner;
  outer.LoopVariable = "i";
  outer.LowerValue = 1;
  // Outer stands at 2, past its lower bound 1, while inner is at its lower bound 3. One advanced
  // loop is enough to make the result false for every case below.
  outer.CurrentValue = 2;
  inner.Parent = &outer;
  inner.LoopVariable = "Jj";
  inner.LowerValue = 3;
  inner.CurrentValue = 3;

  struct TCase {
    const char* in;
    const char* out;
    const char* why;
  } cases[] = {
      {"X[i, jj] = I*JJ", "X[2, 3] = 2*3", "both loops, any case"},
      {"y = ii + i2 + xi + i_a", "y = ii + i2 + xi + i_a", "only whole words"},
      {"z = i[2] + q[1..i]", "z = i[2] + q[1..2]", "an array named i stays; a range bound counts"},
      {"w = sin(i)^jj", "w = sin(2)^3", "inside calls"},
      {"v = a [i]", "v = a [i]", "a bracket after a blank is left alone"},
  };
  for (const TCase& c : cases) {
    std::string text = c.in;
    // The text is rewritten in place. The result does not depend on the text: it tells whether all
    // loops of the chain stand at their lower bounds, which marks a first copy.
    const bool first = SubstituteLoopVariables(&outer, text);
    EXPECT_EQ(text, c.out) << c.why;
    EXPECT_FALSE(first) << "the outer loop is past its lower bound";
  }
  std::string text = "k = jj";
  SubstituteLoopVariables(&outer, text);
  // Earlier calls did replace i, so the 0 here shows that the flag describes the latest call and
  // does not accumulate.
  EXPECT_EQ(outer.Substituted, 0) << "i does not occur";
  EXPECT_EQ(inner.Substituted, 1);

  // Outer goes back to 1 and inner is still at 3, so both are at their lower bounds. The text
  // names no loop variable, yet the result is true.
  outer.CurrentValue = 1;
  text = "t = 1";
  EXPECT_TRUE(SubstituteLoopVariables(&outer, text)) << "every loop at its lower bound";

  // A negative value keeps its sign under a power; a subscript takes it bare.
  outer.CurrentValue = -2;
  text = "p[i+3] = i^2";
  SubstituteLoopVariables(&outer, text);
  // Without the parentheses the text would read -2^2, where the power may bind before the sign and
  // give -4 instead of 4.
  EXPECT_EQ(text, "p[-2+3] = (-2)^2");
  // Lets go of the inner record while outer still exists; the reference inner must not be used
  // after this.
  outer.Inner = nullptr;
}

// The loop information of the first copies of a nested loop.
TEST(DuplicateRecords, FirstCopiesCarryTheLoopOnce) {
  CheckText("a = 1\nDUPLICATE i=1,2\nDUPLICATE j=0,i\nT[i,j] = i + j\nEND\nc[i] = 2\nEND\nb = 3");
  int copies = 0, withInfo = 0;
  for (TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next) {
    // Only the statements inside the loops contain a bracket; a = 1 and b = 3 do not, so the
    // bracket tells which equations must carry the loop mark.
    const bool inLoop = e->Text.find('[') != std::string::npos;
    EXPECT_EQ(e->DuplicateLoop, inLoop ? 1 : 0) << e->Text;
    if (inLoop) ++copies;
    if (!e->AuxBlock()) continue;
    ++withInfo;
    // The cast is not checked at run time, so a statement added to this text must not attach a
    // block of another type.
    auto* block = static_cast<TDuplicateAuxBlock*>(e->AuxBlock());
    ASSERT_NE(block->Loops, nullptr);
    // The list starts with the outermost loop, and the bounds are kept as text, not as evaluated
    // numbers.
    EXPECT_EQ(block->Loops->LoopVariable, "i");
    EXPECT_EQ(block->Loops->LowerText, "1");
    EXPECT_EQ(block->Loops->UpperText, "2");
    if (e->Text.rfind("T[", 0) == 0) {
      // T[1,0] = 1 + 0: both loops, inner bound as written.
      ASSERT_NE(block->Loops->Next, nullptr);
      EXPECT_EQ(block->Loops->Next->LoopVariable, "j");
      EXPECT_EQ(block->Loops->Next->LowerText, "0");
      // The upper bound stays "i" although this copy was made with i = 1.
      EXPECT_EQ(block->Loops->Next->UpperText, "i");
      EXPECT_EQ(block->Loops->Next->Substituted, 1);
      ASSERT_NE(block->Unsubstituted, nullptr);
      EXPECT_NE(block->Unsubstituted->Text.find("T[i,j]"), std::string::npos)
          << block->Unsubstituted->Text;
    } else {
      EXPECT_EQ(block->Loops->Next, nullptr) << "c[i] lies outside the inner loop";
    }
  }
  EXPECT_EQ(copies, 2 + 3 + 2) << "T: j=0..1 for i=1, j=0..2 for i=2; c: i=1..2";
  EXPECT_EQ(withInfo, 2) << "one first copy per statement of the body";
  // The information goes with its equations.
  ResetWorkspace();
  EXPECT_EQ(Workspace.MainProblem->Model.EquationList, nullptr);
}

TEST(DuplicateRecords, RecompilingReusesNoStaleInformation) {
  // The second compilation takes records over from the first: the copies
  // must still carry exactly one information block per body statement.
  StartBatchEngine(FindDataFolder(""));
  // Both texts are identical, so the second run meets equations equal to those already there. Of
  // x[1], x[2] and x[3] only the first may have a block, which makes the expected count 1.
  ASSERT_EQ(SolveEquationsText("DUPLICATE i=1,3\nx[i] = i\nEND", true).ExitCode, 0);
  ASSERT_EQ(SolveEquationsText("DUPLICATE i=1,3\nx[i] = i\nEND", true).ExitCode, 0);
  int withInfo = 0;
  for (TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next)
    if (e->AuxBlock()) ++withInfo;
  EXPECT_EQ(withInfo, 1);
}

TEST(DuplicateHooks, TheSumTranslatorSeesTheLoopIndex) {
  ResetDuplicateState();
  EXPECT_FALSE(IsDuplicateIndex("i")) << "no loop open";
  TDuplicateRec loop;
  loop.LoopVariable = "Idx";
  // The global now points to a local record, so it must be cleared again before the test returns.
  Compilation.CurrentDuplicate = &loop;
  EXPECT_TRUE(IsDuplicateIndex("IDX"));
  // The whole name has to match: "id" is only the beginning of "Idx".
  EXPECT_FALSE(IsDuplicateIndex("id"));
  Compilation.CurrentDuplicate = nullptr;
}

}  // namespace
