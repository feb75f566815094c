// End to end: user Functions and Procedures written in the equations text,
// compiled and solved through the batch entry that kovsolve uses. Expected
// values are worked out by hand; failures are checked by their message
// number and by the statement the headless editor has selected.
#include <cmath>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "app/BatchSolve.h"
#include "core/RunState.h"
#include "e2e/E2eSupport.h"
#include "compiler/Routines.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "solver/RoutineCalls.h"
#include "core/EquationEditor.h"
#include "solver/SolveState.h"

using namespace kov;

namespace {

// The text the headless editor has selected after a failure.
std::string Selected() {
  TEquationEditor& ed = EquationEditor();
  const int start = ed.SelStart(), length = ed.SelLength();
  if (start < 0 || length <= 0 || start >= static_cast<int>(ed.Text().size())) return std::string();
  return ed.Text().substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
  size_t a = 0;
  while (a < s.size() && s[a] == ' ') ++a;
  return s.substr(a);
}

}  // namespace

TEST(RoutinesE2E, FunctionWithIfRepeatAndGotoGivesHandValues) {
  // fact(n) by a REPEAT loop; IF-THEN-ELSE blocks; GOTO to a label and RETURN.
  const char* text =
      "FUNCTION fact(n)\n"
      "  f := 1\n"
      "  k := 1\n"
      "  REPEAT\n"
      "    k := k + 1\n"
      "    f := f * k\n"
      "  UNTIL (k >= n)\n"
      "  IF (n < 1) THEN\n"
      "    fact := 0\n"
      "  ELSE\n"
      "    fact := f\n"
      "  ENDIF\n"
      "  IF (n > 10) THEN GOTO 10\n"
      "  RETURN\n"
      "10: fact := -1\n"
      "END\n"
      "FUNCTION mysign(x)\n"
      "  IF x < 0 THEN mysign := -1 ELSE mysign := 1\n"
      "  IF (x = 0) OR (x > 100) THEN mysign := 0\n"
      "END\n"
      "a = fact(5)\n"
      "b = fact(0)\n"
      "c = fact(11)\n"
      "d = mysign(-4) + 10*mysign(3) + 100*mysign(0) + 1000*mysign(200)\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  EXPECT_EQ(v.at("a"), 120) << "5! = 120";
  EXPECT_EQ(v.at("b"), 0) << "the ELSE branch is skipped for n < 1";
  EXPECT_EQ(v.at("c"), -1) << "GOTO 10 jumps over RETURN";
  EXPECT_EQ(v.at("d"), -1 + 10 + 0 + 0) << "one-line IF-THEN-ELSE and OR";
}

TEST(RoutinesE2E, LoopsNestedBlocksAndCallsInsideRoutines) {
  const char* text =
      "FUNCTION collatz(n)\n"
      "  steps := 0\n  m := n\n"
      "  REPEAT\n"
      "    IF (m = 1) THEN GOTO 99\n"
      "    IF (m / 2 = trunc(m / 2)) THEN\n      m := m / 2\n    ELSE\n      m := 3 * m + 1\n    ENDIF\n"
      "    steps := steps + 1\n"
      "  UNTIL (steps > 1000)\n"
      "99: collatz := steps\n"
      "END\n"
      "FUNCTION gcd(a, b)\n"
      "  x := a\n  y := b\n"
      "10: IF (y = 0) THEN GOTO 20\n"
      "  t := y\n  y := x - y * trunc(x / y)\n  x := t\n"
      "  GOTO 10\n"
      "20: gcd := x\n"
      "END\n"
      "PROCEDURE stats(a, b, c : mean, big)\n"
      "  mean := (a + b + c) / 3\n  big := a\n"
      "  IF (b > big) THEN big := b\n  IF (c > big) THEN big := c\n"
      "END\n"
      "FUNCTION nest(i, j)\n"
      "  s := 0\n  p := 0\n"
      "  REPEAT\n    p := p + 1\n    q := 0\n"
      "    REPEAT\n      q := q + 1\n"
      "      IF (q > p) THEN\n        s := s + 1\n      ELSE\n"
      "        IF (q = p) THEN\n          s := s + 10\n        ENDIF\n      ENDIF\n"
      "    UNTIL (q >= j)\n"
      "  UNTIL (p >= i)\n"
      "  nest := s\n"
      "END\n"
      "FUNCTION usesproc(a)\n"
      "  CALL stats(a, 2*a, 3*a : m, b)\n"
      "  usesproc := m + b\n"
      "END\n"
      "c = collatz(27)\n"
      "g = gcd(1071, 462)\n"
      "CALL stats(4, 9, 2 : mu, mx)\n"
      "n = nest(3, 4)\n"
      "u = usesproc(1)\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  EXPECT_EQ(v.at("c"), 111) << "27 takes 111 Collatz steps to reach 1";
  EXPECT_EQ(v.at("g"), 21) << "Euclid: gcd(1071, 462) = 21";
  EXPECT_EQ(v.at("mu"), 5) << "(4 + 9 + 2) / 3";
  EXPECT_EQ(v.at("mx"), 9);
  // p = 1..3, q = 1..4: +1 for q > p (3 + 2 + 1), +10 for q = p (three times).
  EXPECT_EQ(v.at("n"), 36);
  EXPECT_EQ(v.at("u"), 5) << "mean 2 plus largest 3 of 1, 2, 3";
}

TEST(RoutinesE2E, ArrayArguments) {
  const TBatchResult r = kovtest::SolveFresh(
      "FUNCTION sum3(v[1..3])\n  sum3 := v[1] + v[2] + v[3]\nEND\n"
      "FUNCTION first3(v[1..5])\n  first3 := v[1] + v[2] + v[3]\nEND\n"
      "PROCEDURE spread(a : y[1..3])\n  y[1] := a\n  y[2] := 2*a\n  y[3] := 3*a\nEND\n"
      "a[1] = 1\na[2] = 2\na[3] = 4\n"
      "s = sum3(a[1..3])\n"
      "t = first3(a[1..3])\n"
      "CALL spread(5 : z[1..3])\n"
      "CALL spread(7 : w1, w2, w3)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  EXPECT_EQ(v.at("s"), 7);
  EXPECT_EQ(v.at("t"), 7) << "three elements passed to a header of five";
  EXPECT_NEAR(static_cast<double>(v.at("z[3]")), 15, 1e-9) << "a range of outputs";
  EXPECT_NEAR(static_cast<double>(v.at("w2")), 14, 1e-9) << "the same outputs written one by one";
  const TBatchResult tooMany = kovtest::SolveFresh(
      "FUNCTION sum2(v[1..2])\n  sum2 := v[1] + v[2]\nEND\n"
      "a[1] = 1\na[2] = 2\na[3] = 4\ns = sum2(a[1..3])\n");
  EXPECT_EQ(tooMany.MessageNumber, 186) << tooMany.ErrorOutput;
  EXPECT_NE(tooMany.ErrorOutput.find("Array v in FUNCTION sum2"), std::string::npos) << tooMany.ErrorOutput;
  // Outputs as inputs: more elements than the header's would be left
  // unsolved, so the call is refused, each form of naming them.
  for (const char* call : {"CALL spread(2 : Z[1..5])\n", "CALL spread(2 : Z[1..4])\n"}) {
    const TBatchResult tooManyOut = kovtest::SolveFresh(
        std::string("PROCEDURE spread(a : y[1..3])\n  y[1] := a\n  y[2] := 2*a\n  y[3] := 3*a\nEND\n") + call);
    EXPECT_EQ(tooManyOut.MessageNumber, 186) << call << tooManyOut.ErrorOutput;
    EXPECT_NE(tooManyOut.ErrorOutput.find("Array y in PROCEDURE spread can have a maximum of 3 elements"),
              std::string::npos)
        << tooManyOut.ErrorOutput;
  }
}

TEST(RoutinesE2E, ArrayArgumentSizedByAnEarlierArgument) {
  // v[1..n]: the call decides how many elements it passes.
  const TBatchResult r = kovtest::SolveFresh(
      "FUNCTION total(n, v[1..n])\n"
      "  s := v[1]\n"
      "  IF (n >= 2) THEN s := s + v[2]\n"
      "  IF (n >= 3) THEN s := s + v[3]\n"
      "  total := s\n"
      "END\n"
      "a[1] = 1\na[2] = 2\na[3] = 4\n"
      "t3 = total(3, a[1..3])\n"
      "t2 = total(2, a[1..2])\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  EXPECT_EQ(v.at("t3"), 7) << "1 + 2 + 4";
  EXPECT_EQ(v.at("t2"), 3) << "1 + 2";
  const TBatchResult twoD = kovtest::SolveFresh(
      "FUNCTION g(n, v[1..n, 1..2])\n  g := n\nEND\nt = g(1, 2)\n");
  EXPECT_EQ(twoD.MessageNumber, 187) << "only one-dimensional arrays: " << twoD.ErrorOutput;
}

TEST(RoutinesE2E, DoLastBlockCallsARoutineOfTheText) {
  const TBatchResult r = kovtest::SolveFresh(
      "FUNCTION f(x)\n  f := 2*x\nEND\n"
      "y = f(3)\n"
      "$DOLAST\nw = f(y)\n$ENDDOLAST\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(r.Output).at("w"), 12);
}

TEST(RoutinesE2E, FunctionSolvedForItsArgument) {
  // y = sq(x) with y given: the solver iterates on x through the Function.
  const TBatchResult r = kovtest::SolveFresh(
      "FUNCTION sq(t)\n  sq := t*t\nEND\n"
      "sq(x) = 2\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(kovtest::NumericValues(r.Output).at("x")), 1.4142135623730951, 1e-9);
}

TEST(RoutinesE2E, ProcedureCalledOnceForBothOutputs) {
  const TBatchResult r = kovtest::SolveFresh(
      "PROCEDURE p(a, b : s, d)\n"
      "  s := a + b\n"
      "  d := a - b\n"
      "END\n"
      "CALL p(5, 3 : x, y)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  EXPECT_EQ(v.at("x"), 8);
  EXPECT_EQ(v.at("y"), 2);
  const TRoutineRec* p = Routine(FindRoutine("P"));
  ASSERT_NE(p, nullptr);
  // Every evaluation of the two equations has the inputs 5 and 3: the body
  // ran once and the memo answered the rest.
  EXPECT_EQ(p->CallCounter, 1);
}

TEST(RoutinesE2E, ProcedureWithUnknownInputIsSolved) {
  const TBatchResult r = kovtest::SolveFresh(
      "PROCEDURE p(a, b : s, d)\n"
      "  s := a + b\n"
      "  d := a - b\n"
      "END\n"
      "CALL p(q, 3 : x, y)\n"
      "x = 10\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(static_cast<double>(v.at("q")), 7, 1e-9);
  EXPECT_NEAR(static_cast<double>(v.at("y")), 4, 1e-9);
}

TEST(RoutinesE2E, TextAfterRepeatOnTheSameStatementIsKept) {
  // "REPEAT k := k + 1" must not silently drop the assignment.
  const TBatchResult r = kovtest::SolveFresh(
      "FUNCTION count(n)\n"
      "  k := 0\n"
      "  REPEAT k := k + 1\n"
      "  UNTIL (k >= n)\n"
      "  count := k\n"
      "END\n"
      "y = count(4)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(r.Output).at("y"), 4);
}

TEST(RoutinesE2E, AssignmentKeepsASmallValueNextToALargeOldOne) {
  // x := x / 1E40 with x = 1E30 must give 1E-10, not 0 (left minus right
  // would lose the right side next to the old value).
  const TBatchResult r = kovtest::SolveFresh(
      "FUNCTION shrink(a)\n  x := a\n  x := x / 1E40\n  shrink := x\nEND\n"
      "y = shrink(1E30)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(kovtest::NumericValues(r.Output).at("y")), 1e-10, 1e-22);
}

TEST(RoutinesE2E, CompileErrorsSelectTheirStatement) {
  struct TCase {
    const char* text;
    int message;
    const char* selected;
    const char* why;
  };
  const TCase cases[] = {
      {"FUNCTION f(x)\n  f := 2*x\n", 30, "FUNCTION f(x)", "a missing END names the header"},
      {"FUNCTION f(x)\n  f := 2*x\nEND\ny = f(3, 4)\n", 7, "y = f(3, 4)",
       "a Function called with two arguments instead of one"},
      {"PROCEDURE p(a : b)\n  b := a\nEND\nCALL p(3 : x, y)\n", 84, "CALL p(3 : x, y)",
       "a Procedure called with two outputs instead of one"},
      {"FUNCTION f(x)\n  IF x > 1 THEN GOTO 7\n  f := x\nEND\ny = f(3)\n", 341, "IF x > 1 THEN GOTO 7",
       "a GOTO to a label that does not exist"},
      {"FUNCTION f(x)\n  f := x * f(x - 1)\nEND\ny = f(3)\n", 38, "f := x * f(x - 1)",
       "a Function that calls itself"},
      {"FUNCTION f(x)\n  y := x\nEND\nz = f(1)\n", 39, "END", "a Function that never sets its result"},
      {"FUNCTION f(x)\n  UNTIL x > 3\n  f := 1\nEND\n", 80, "UNTIL x > 3", "UNTIL without REPEAT"},
      {"PROCEDURE p(a, b)\n  a := b\nEND\n", 83, "PROCEDURE p(a, b)", "no colon in a Procedure header"},
      {"FUNCTION f(x, x)\n  f := x\nEND\n", 487, "FUNCTION f(x, x)", "an argument named twice"},
      {"y = 1\nFUNCTION f(x)\n  f := x\nEND\n", 36, "FUNCTION f(x)", "routines come before the equations"},
      {"FUNCTION sin(x)\n  sin := x\nEND\n", 387, "FUNCTION sin(x)", "a built-in function's name"},
      {"FUNCTION f(x)\n  IF x > 1 THEN\n  f := x\nEND\n", 90, "IF x > 1 THEN", "a block IF without ENDIF"},
      {"END\n", 35, "END", "an END that closes nothing"},
      {"x = 1\nCALL nosuch(1 : y)\n", 15, "CALL nosuch(1 : y)",
       "a CALL of a name that is no Procedure, Module or Subprogram"},
      {"x = 1\nCALL m\n", 15, "CALL m", "a CALL without an argument list of an unknown name"},
      {"FUNCTION f(x)\n  CALL nosuch(x : y)\n  f := y\nEND\nz = f(1)\n", 15,
       "CALL nosuch(x : y)", "the same inside a Function"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.MessageNumber, c.message) << c.why << ": " << r.ErrorOutput;
    EXPECT_EQ(Trimmed(Selected()), c.selected) << c.why;
  }
}

TEST(RoutinesE2E, The501stRoutineIsRefused) {
  std::string text;
  for (int i = 1; i <= 501; ++i)
    text += "FUNCTION f" + std::to_string(i) + "(x)\n f" + std::to_string(i) + " := x\nEND\n";
  text += "y = f1(2)\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  EXPECT_EQ(r.MessageNumber, 40) << r.ErrorOutput;
  EXPECT_NE(r.ErrorOutput.find("500"), std::string::npos) << r.ErrorOutput;
  EXPECT_EQ(Trimmed(Selected()), "FUNCTION f501(x)");
  // 500 routines are fine.
  std::string ok;
  for (int i = 1; i <= 500; ++i)
    ok += "FUNCTION f" + std::to_string(i) + "(x)\n f" + std::to_string(i) + " := x\nEND\n";
  ok += "y = f500(2)\n";
  const TBatchResult good = kovtest::SolveFresh(ok);
  ASSERT_EQ(good.ExitCode, 0) << good.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(good.Output).at("y"), 2);
}

TEST(RoutinesE2E, EndlessSelfCallStopsWithAMessage) {
  // The second definition of f replaces the first, so f and g call each
  // other for ever: the second entry into f is refused as recursion.
  const TBatchResult r = kovtest::SolveFresh(
      "FUNCTION f(x)\n  f := x\nEND\n"
      "FUNCTION g(x)\n  g := f(x) + 1\nEND\n"
      "FUNCTION f(x)\n  f := g(x) + 1\nEND\n"
      "y = f(1)\n");
  EXPECT_EQ(r.MessageNumber, msgRoutineRecursion) << r.ErrorOutput;
  EXPECT_EQ(Solving.RoutineNesting, 0) << "every level was unwound";
}

TEST(RoutinesE2E, TooDeepAChainOfCallsStopsWithAMessage) {
  // f2 calls f1, f3 calls f2, ...: more calls in progress than the bound.
  std::string text = "FUNCTION f1(x)\n f1 := x\nEND\n";
  for (int i = 2; i <= MaxRoutineNesting + 2; ++i)
    text += "FUNCTION f" + std::to_string(i) + "(x)\n f" + std::to_string(i) + " := f" +
            std::to_string(i - 1) + "(x) + 1\nEND\n";
  const std::string last = "f" + std::to_string(MaxRoutineNesting + 2);
  const TBatchResult r = kovtest::SolveFresh(text + "y = " + last + "(0)\n");
  EXPECT_EQ(r.MessageNumber, 100) << r.ErrorOutput;
  EXPECT_NE(r.ErrorOutput.find("more than"), std::string::npos) << r.ErrorOutput;
  EXPECT_EQ(Solving.RoutineNesting, 0);
  // One level less is fine: f(MaxRoutineNesting) of 0 is MaxRoutineNesting - 1.
  const std::string ok = "f" + std::to_string(MaxRoutineNesting);
  const TBatchResult good = kovtest::SolveFresh(text + "y = " + ok + "(0)\n");
  ASSERT_EQ(good.ExitCode, 0) << good.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(good.Output).at("y"), MaxRoutineNesting - 1);
}

namespace {

// A user interface whose clock runs fast and whose stop button can be pressed.
class TStopUI : public THeadlessInterface {
 public:
  bool PressStop = false;
  uint32_t Now = 1000;
  int Polls = 0;
  bool PollUserBreak() override {
    ++Polls;
    return PressStop && Polls > 3;
  }
  uint32_t TickCount() override { return Now += 300; }
};

const char* EndlessLoop =
    "FUNCTION f(x)\n"
    "  k := 0\n"
    "  REPEAT\n"
    "    k := k + 1\n"
    "  UNTIL (k < 0)\n"
    "  f := k\n"
    "END\n"
    "y = f(1)\n";

}  // namespace

TEST(RoutinesE2E, EndlessRepeatStopsOnUserBreak) {
  StartBatchEngine(FindDataFolder(""));
  TStopUI ui;
  ui.PressStop = true;
  SetUserInterface(&ui);
  const TBatchResult r = SolveEquationsText(EndlessLoop, false);
  SetUserInterface(nullptr);
  kov::Run.StopRequested = false;
  EXPECT_EQ(r.MessageNumber, 58) << r.ErrorOutput;
  EXPECT_EQ(Solving.RoutineNesting, 0);
}

TEST(RoutinesE2E, EndlessRepeatStopsAtTheTimeLimit) {
  StartBatchEngine(FindDataFolder(""));
  TStopUI ui;
  const int32_t saved = Settings.SavedStopCriteria.TimeLimit;
  Settings.SavedStopCriteria.TimeLimit = 2;
  SetUserInterface(&ui);
  const TBatchResult r = SolveEquationsText(EndlessLoop, false);
  SetUserInterface(nullptr);
  Settings.SavedStopCriteria.TimeLimit = saved;
  Settings.StopCriteria.TimeLimit = saved;
  EXPECT_EQ(r.MessageNumber, 50) << r.ErrorOutput;
}

TEST(RoutinesE2E, RuntimeErrorInsideARoutineSelectsItsStatement) {
  const TBatchResult r = kovtest::SolveFresh(
      "FUNCTION f(x)\n"
      "  y := 1/(x - 1)\n"
      "  f := y\n"
      "END\n"
      "z = f(1)\n");
  EXPECT_EQ(r.MessageNumber, 4) << r.ErrorOutput;
  EXPECT_EQ(Trimmed(Selected()), "y := 1/(x - 1)");
}

TEST(RoutinesE2E, RuntimeErrorsOfRoutines) {
  struct TCase {
    const char* text;
    int message;
    const char* why;
  };
  const TCase cases[] = {
      {"FUNCTION f(x)\n  IF x > 5 THEN f := 1\nEND\ny = f(1)\n", 381,
       "the result was never set on the path taken"},
      {"PROCEDURE p(a : b, c)\n  b := a\nEND\nCALL p(1 : x, y)\n", 327, "output c never set"},
      {"FUNCTION f(x)\n  f := x + w\nEND\ny = f(1)\n", 37, "a local used before it has a value"},
      {"PROCEDURE p(a : b)\n  IF (a > 1) THEN b := a\nEND\nCALL p(2 : x)\nCALL p(0 : y)\n", 327,
       "an output left unset by this call does not keep the value of the call before"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.MessageNumber, c.message) << c.why << ": " << r.ErrorOutput;
  }
}

// Long texts that once took a time growing with the square of their size: each
// call of a Function looked for its call record from the start of the
// equation, and each local of a routine was looked up among all the others.
TEST(RoutineSizeE2E, ManyCallsAndManyLocalsFinishWithTheRightResult) {
  // 20,000 calls of f(x) = 2*x at x = 1 add up to 40,000.
  std::string text = "FUNCTION f(x)\n  f := x*2\nEND\ny = f(1)";
  for (int i = 1; i < 20000; ++i) text += "+f(1)";
  text += "\n";
  TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(r.Output)["y"], 40000.0L) << r.Output;

  // A SUM over 100,000 elements of an array the routine never set names
  // the first of them.
  TBatchResult undefinedArray = kovtest::SolveFresh(
      "FUNCTION g(a)\n  o := sum(X[i], i=1,100000)\n  g := o\nEND\ny = g(1)\n");
  EXPECT_EQ(undefinedArray.MessageNumber, 37) << undefinedArray.ErrorOutput;
  EXPECT_NE(undefinedArray.ErrorOutput.find("X[1] is not defined"), std::string::npos)
      << undefinedArray.ErrorOutput;

  // 10,000 locals set one by one and summed: 1 + 2 + ... + 10000 = 10000*10001/2.
  std::string locals = "FUNCTION h(n)\n";
  for (int k = 1; k <= 10000; ++k) locals += "  X[" + std::to_string(k) + "] := " + std::to_string(k) + "\n";
  locals += "  h := sum(X[k], k=1,10000)\nEND\ny = h(1)\n";
  TBatchResult manyLocals = kovtest::SolveFresh(locals);
  ASSERT_EQ(manyLocals.ExitCode, 0) << manyLocals.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(manyLocals.Output)["y"], 50005000.0L) << manyLocals.Output;
}

TEST(RoutinesE2E, ErrorWithoutTextNamesTheRoutine) {
  // CALL ERROR(value) stops with the value and the kind and name of the
  // routine that raised it.
  struct TCase {
    const char* text;
    const char* place;
  };
  const TCase cases[] = {
      {"FUNCTION f(x)\n  IF (x > 1) THEN CALL ERROR(x)\n  f := x\nEND\ny = f(5)\n",
       "5.0000E+00 in FUNCTION f."},
      {"PROCEDURE q(x : z)\n  z := x\n  IF (x > 1) THEN CALL ERROR(x)\nEND\n"
       "FUNCTION Limit(x)\n  IF (x > 1) THEN CALL ERROR(x)\n  Limit := x\nEND\ny = Limit(5)\n",
       "5.0000E+00 in FUNCTION Limit."},
      {"PROCEDURE q(x : z)\n  z := x\n  IF (x > 1) THEN CALL ERROR(x)\nEND\nCALL q(5 : w)\n",
       "5.0000E+00 in PROCEDURE q."},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.MessageNumber, 236) << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find(c.place), std::string::npos) << c.text << "\n" << r.ErrorOutput;
  }
}

// A value that a routine computes directly enters the equations through a
// difference quotient; the solve still ends where the equations put it, not at
// the first point within the residual tolerance (the batch output shows every
// digit). The expected values are hand products.
TEST(RoutinesE2E, ValuesGivenByARoutineEndAtTheRoundingOfTheEquations) {
  struct TCase {
    const char* text;
    const char* name;
    long double value;
  };
  const TCase cases[] = {
      {"PROCEDURE P(a: b)\nb := a*10\nEND\na = 7\nCALL P(a: b)\n", "b", 70},
      {"PROCEDURE D(u: w)\nw := 2*u\nEND\nx = 12.345\nCALL D(x: y)\n", "y", 24.69L},
      {"SUBPROGRAM S(u: v5)\nv5 = u*2\nEND\nCALL S(5: v5)\n", "v5", 10},
      {"SUBPROGRAM S(a: b)\n$COMPLEX ON i\nb = a*2\nEND\n$COMPLEX ON i\na = 7+3*i\nCALL S(a: y)\n", "y_r", 14},
      {"SUBPROGRAM S(a: b)\n$COMPLEX ON i\nb = a*2\nEND\n$COMPLEX ON i\na = 7+3*i\nCALL S(a: y)\n", "y_i", 6},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.text << "\n" << r.ErrorOutput;
    const auto v = kovtest::NumericValues(r.Output);
    ASSERT_TRUE(v.count(c.name)) << c.text << "\n" << r.Output;
    EXPECT_LE(std::fabs(v.at(c.name) - c.value), 1E-15L * c.value) << c.text << "\n" << r.Output;
  }
}

// A name is one name whatever the case of its letters, accented ones too
// (Windows-1252 text: \xFC u umlaut, \xDC its capital, \xE9 e acute, \xC9
// its capital): a routine defined in one case is called in the other, as
// a variable is.
TEST(RoutinesE2E, AccentedRoutineNamesFoldAsVariableNamesDo) {
  const struct {
    const char* text;
    const char* name;
    long double expected;
  } cases[] = {
      {"FUNCTION f\xFC(p)\n  f\xFC := p*2\nEND\nz = f\xFC(2)", "z", 4},
      {"FUNCTION f\xFC(p)\n  f\xFC := p*2\nEND\nz = F\xDC(2)", "z", 4},
      {"FUNCTION F\xDC(p)\n  f\xFC := p*3\nEND\nz = f\xFC(2)", "z", 6},
      {"FUNCTION g\xE9(p)\n  g\xE9 := p + 1\nEND\nz = G\xC9(2)", "z", 3},
      {"PROCEDURE p\xFC(a : b)\n  b := a*5\nEND\nCALL p\xFC(2 : z)", "z", 10},
      {"PROCEDURE p\xFC(a : b)\n  b := a*5\nEND\nCALL P\xDC(2 : z)", "z", 10},
      {"FUNCTION f(p)\n  q\xFC := p*7\n  f := Q\xDC\nEND\nz = f(2)", "z", 14},
      {"SUBPROGRAM s\xFC(a : b)\n  b = 2*a\nEND\nCALL S\xDC(4 : z)", "z", 8},
      {"MODULE m\xFC(a : b)\n  b = 3*a\nEND\nCALL M\xDC(4 : z)", "z", 12},
      {"g\xFC = 3\nz = G\xDC*2", "z", 6},
  };
  for (const auto& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.text << "\n" << r.ErrorOutput;
    const auto v = kovtest::NumericValues(r.Output);
    ASSERT_EQ(v.count(c.name), 1u) << c.text << "\n" << r.Output;
    EXPECT_EQ(v.at(c.name), c.expected) << c.text;
  }
}
