// End to end: malformed and hostile equations texts. Whatever the text, the
// batch entry must end with exit code 0 (solved) or 1 with "Error N: text",
// never crash, overrun or hang. Most cases are small inputs that a mutation
// fuzzer found or that stress a fixed limit; where the failure has one
// obvious meaning, its message number is checked too. Run these under the
// address and undefined-behaviour sanitizers to see what they guard against.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/wait.h>

#include "app/BatchSolve.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "e2e/E2eSupport.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

// A text with NUL bytes in it, all of its characters.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A text that must end with exit code 0 or 1 and, on 1, a message. Message
// is the expected number of the failure, or 0 when any failure will do (or
// the text may even solve).
struct TBadCase {
  std::string name;
  std::string text;
  int message;
};

void ExpectCleanEnd(const TBadCase& c, const TBatchResult& r) {
  SCOPED_TRACE(c.name);
  ASSERT_TRUE(r.ExitCode == 0 || r.ExitCode == 1) << r.ExitCode;
  if (r.ExitCode == 1) {
    EXPECT_GT(r.MessageNumber, 0);
    const std::string head = "Error " + std::to_string(r.MessageNumber) + ": ";
    EXPECT_EQ(r.ErrorOutput.rfind(head, 0), 0u) << r.ErrorOutput;
    EXPECT_GT(r.ErrorOutput.size(), head.size() + 2) << "a message, not only a number";
  }
  if (c.message > 0) {
    EXPECT_EQ(r.MessageNumber, c.message) << r.ErrorOutput;
  }
}

}  // namespace

TEST(BadInputE2E, MalformedTextsEndWithAMessage) {
  const std::string loopingFunction =
      "FUNCTION f(x)\n  k := 0\n  REPEAT\n    k := k + 1\n  UNTIL (k >= 3)\n  f := k\nEND\n";
  const TBadCase cases[] = {
      // A call with the wrong number of arguments left its call record
      // unattached and never freed (a leak on the last statement).
      {"argument count", "FUNCTION f(x)\n  f := 2*x\nEND\ny = (((((1)))))f(3, 4)\n", 7},
      {"argument count, plain", "FUNCTION f(x)\n  f := 2*x\nEND\ny = f(3, 4)\n", 7},
      // Nesting far past the operator stack: reported, not overrun.
      {"deep parentheses", "x = " + Repeat("(", 100000) + "1" + Repeat(")", 100000) + "\n", 100},
      {"deep parentheses, unclosed", "x = " + Repeat("(", 100000) + "1\n", 1},
      {"deep function calls", "x = " + Repeat("sin(", 20000) + "1" + Repeat(")", 20000) + "\n", 100},
      {"deep brackets", "x" + Repeat("[", 5000) + "1" + Repeat("]", 5000) + " = 1\n", 0},
      {"many signs", "x = " + Repeat("-", 100000) + "1\n", 0},
      {"many arguments", "y = max(" + Repeat("1,", 4999) + "1)\n", 0},
      {"long line", "x = 1" + Repeat("+1", 100000) + "\n", 0},
      {"long name", std::string(100000, 'x') + " = 1\n", 0},
      {"too many variables", [] {
         std::string t;
         for (int i = 0; i < 20000; ++i) t += "x" + std::to_string(i) + " = " + std::to_string(i) + "\n";
         return t;
       }(), 70},
      // Unclosed things and stray ends.
      {"unclosed comment", "x = 1 { never closed\ny = 2\n", 17},
      {"unclosed quoted comment", "x = 1 \" never closed\ny = 2\n", 17},
      {"unclosed string", "s$ = 'abc\n", 343},
      {"stray END", "END\nEND\nx = 1\n", 35},
      {"DUPLICATE without END", "DUPLICATE i=1,3\nX[i] = 1\n", 222},
      {"function cut in the middle", loopingFunction.substr(0, 40), 0},
      {"function cut before END", loopingFunction.substr(0, loopingFunction.size() - 4) + "y = f(1)\n", 0},
      {"module cut in the middle", "MODULE m(a : b)\n  b = 2*a\n", 0},
      {"$ENDDOLAST first", "$ENDDOLAST\nx = 1\n$DOLAST\n", 702},
      {"$DOLAST twice", "$DOLAST\n$DOLAST\nx = 1\n", 701},
      {"continuation at the end", "x = 1 &\n&\n&\n", 0},
      {"only separators", Repeat(";", 10000) + "x = 1" + Repeat(";", 10000), 0},
      // Bytes that are not text.
      {"NUL bytes", std::string(100, '\0'), 0},
      {"NUL inside a header", Bytes("FUNCTION\0f(x)\n  f := x\nEND\ny = f(1)\n"), 0},
      {"every byte", [] {
         std::string t;
         for (int b = 0; b < 256; ++b) t += static_cast<char>(b);
         return t;
       }(), 0},
      {"control characters", Bytes("x\t=\x01\x02\x03 1\0\ny=2\n"), 0},
      // Routines that call themselves.
      {"recursive function", "FUNCTION f(x)\n  f := f(x) + 1\nEND\ny = f(1)\n", 38},
      {"recursive procedure", "PROCEDURE p(x : y)\n  CALL p(x : y)\nEND\nCALL p(1 : z)\n", 38},
      {"recursive module", "MODULE m(x : y)\n  CALL m(x : y)\nEND\nCALL m(1 : z)\n", 38},
      {"label out of range", "FUNCTION f(x)\n  GOTO 99999999999\n  f := 1\nEND\ny = f(1)\n", 87},
      {"label twice", "FUNCTION f(x)\n1: 1: f := 1\n  GOTO 1\nEND\ny = f(1)\n", 92},
      // The main program's array assignment X[1..2] = [...] inside a
      // Procedure replaced the statement's record behind the routine's back:
      // its records were freed twice (found by the fuzzer, minimised).
      {"array assignment as a Procedure's first statement", "PROCEDURE p(:)\nX[1..2]=[]", 33},
      {"array assignment with a name bound", "PROCEDURE p(:)\nX[1..C]=[]", 33},
      {"array assignment in a Procedure",
       "PROCEDURE p(a : b)\n  b := a\n  X[1..2] = [1, 2]\nEND\nCALL p(1 : c)\n", 33},
      {"array assignment in a Function", "FUNCTION f(a)\n  X[1..2] = [1, 2]\n  f := a\nEND\nc = f(1)\n",
       33},
      // Sizes past the fixed limits.
      {"module with 400 inputs",
       "MODULE m(" + Repeat("a,", 399) + "b : y)\n  y = b\nEND\nCALL m(" + Repeat("1,", 399) + "1 : z)\n",
       622},
      {"huge SUM range", "y = sum(X[i], i=1,1000000000)\n", 100},
      {"huge DUPLICATE", "DUPLICATE i=1,100000000\n  X[i] = i\nEND\n", 70},
      {"huge array range", "X[1..2147483647] = 1\n", 0},
      // Range arguments were expanded element by element however large (a
      // hang and gigabytes of memory); they are held to the variable table.
      {"huge range in a Function header", "FUNCTION f(v[1..100000000])\n  f := 1\nEND\ny = f(1)\n", 70},
      {"huge range in a Procedure header",
       "PROCEDURE p(v[1..100000000] : z)\n  z := 1\nEND\nCALL p(1 : y)\n", 70},
      {"huge range in a Module header", "MODULE m(v[1..100000000] : z)\n  z = 1\nEND\nCALL m(1 : y)\n",
       70},
      {"huge range in a call", "FUNCTION f(v[1..3])\n  f := v[1]\nEND\ny = f(X[1..100000000])\n", 70},
      {"huge range in a list function", "y = sum(X[1..100000000])\n", 70},
      {"ranges that multiply past 32 bits",
       "y = sum(X[1..100000, 1..100000, 1..100000])\n", 0},
      {"extreme range bounds", "y = sum(X[-2147483647..2147483647])\n", 0},
      // Stray bytes read as a subscript name made a range of thousands of
      // arguments whose duplicate check took time by the square.
      {"garbage subscript in a header",
       Bytes("FUNCTION sum3(v[uW\x9a" "F\xda" "1..3])\n  sum3 := v[1] + v[2] + v"), 30},
      // DUPLICATE bounds were unlimited: hours of compiling, or equation
      // records until the memory ran out.
      {"DUPLICATE without a body", "DUPLICATE j=1,100000000\nEND\nx = 1\n", 100},
      {"DUPLICATE of one statement", "DUPLICATE iDUPLICATE=1,100000001\n X[i]=i\nEND\n", 0},
      {"huge subscript", "X[99999999999999999999] = 1\n", 0},
      {"overflowing numbers", "x = 1e4000 * 1e4000\ny = 1e-4000/1e-4000\n", 0},
      {"unit with many powers", "x = 1 [" + Repeat("m^", 5000) + "2]\n", 0},
      {"convert with many divisions", "x = convert(" + Repeat("m/", 5000) + "m, ft)\n", 0},
      // Block IFs and REPEAT loops become generated labels of a fixed range:
      // past it they would clash with each other and with RETURN.
      {"too many IF blocks",
       "FUNCTION f(x)\n  s := 0\n" + Repeat("  IF (x > 0) THEN s := s + 1\n", 1000) +
           "  k := 0\n  REPEAT\n    k := k + 1\n  UNTIL (k >= 3)\n  f := s*100 + k\nEND\ny = f(1)\n",
       100},
      {"too many REPEAT loops",
       "FUNCTION f(x)\n  k := 0\n" + Repeat("  REPEAT\n    k := k + 1\n  UNTIL (k >= 0)\n", 770) +
           "  f := k\nEND\ny = f(1)\n",
       100},
      {"deeply nested IF blocks",
       "FUNCTION f(x)\n" + Repeat("IF (x>0) THEN\n", 3000) + "f := 1\n" + Repeat("ENDIF\n", 3000) +
           "END\ny = f(1)\n",
       100},
  };
  for (const TBadCase& c : cases) ExpectCleanEnd(c, kovtest::SolveFresh(c.text));
  // The Check command reads the same texts.
  for (const TBadCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text, true);
    SCOPED_TRACE(c.name + " (check)");
    ASSERT_TRUE(r.ExitCode == 0 || r.ExitCode == 1) << r.ExitCode;
  }
}

TEST(BadInputE2E, GeneratedLabelLimitsLeaveRoomForTheLastAllowedBlock) {
  // 999 IF blocks and a REPEAT loop in one routine: the largest count that
  // fits, solved right (by hand: 999 additions, then three passes).
  const std::string text = "FUNCTION f(x)\n  s := 0\n" +
                           Repeat("  IF (x > 0) THEN s := s + 1\n", 999) +
                           "  k := 0\n  REPEAT\n    k := k + 1\n  UNTIL (k >= 3)\n"
                           "  f := s*100 + k\nEND\ny = f(1)\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(kovtest::OutputValues(r.Output)["y"], "99903");
}

// A clock that moves on by one millisecond each time it is read: the time
// limit is reached after a fixed amount of work, however busy the machine.
class TWorkClockUI : public THeadlessInterface {
 public:
  uint32_t Now = 1000;
  uint32_t TickCount() override { return ++Now; }
};

TEST(BadInputE2E, AnEndlessLoopEndsOnceAtTheTimeLimit) {
  // A Function whose REPEAT loop never ends, called by ten statements (or ten
  // copies of a DUPLICATE loop): every statement used to be solved at once
  // and to run for the whole time limit, so that the command took ten times
  // the limit (ten hours by default).
  const std::string function =
      "FUNCTION f(x)\n  k := 0\n  REPEAT\n    k := k + 1\n  UNTIL (k < 0)\n  f := k\nEND\n";
  const std::string texts[] = {
      function + Repeat("y = f(1)\n", 10),
      function + "DUPLICATE i=1,10\n  y[i] = f(i)\nEND\n",
  };
  for (const std::string& text : texts) {
    StartBatchEngine(FindDataFolder(""));
    const int32_t saved = Settings.SavedStopCriteria.TimeLimit;
    Settings.SavedStopCriteria.TimeLimit = 1;  // seconds
    TWorkClockUI clock;
    SetUserInterface(&clock);
    const TBatchResult r = SolveEquationsText(text, false);
    SetUserInterface(nullptr);
    const uint32_t elapsed = clock.Now - 1000;
    Settings.SavedStopCriteria.TimeLimit = saved;
    StartBatchEngine(FindDataFolder(""));
    EXPECT_EQ(r.ExitCode, 1) << text;
    EXPECT_EQ(r.MessageNumber, 50) << r.ErrorOutput;
    // One limit is 1,000 readings of the clock; ten would be 10,000.
    EXPECT_LT(elapsed, 6000u) << "the limit ends the command, not each statement: " << text;
  }
}

TEST(BadInputE2E, ArrayAssignmentStillWorksWhereItBelongs) {
  // The main program and a Module keep X[1..n] = [...].
  TBatchResult r = kovtest::SolveFresh("X[1..3] = [1, 2, 3]\ny = X[2]\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(kovtest::OutputValues(r.Output)["y"], "2");
  r = kovtest::SolveFresh("MODULE m(a : b)\n  X[1..2] = [1, 2]\n  b = a + X[2]\nEND\nCALL m(1 : c)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(kovtest::OutputValues(r.Output)["c"], "3");
}

TEST(BadInputE2E, AMessageShowsTheMinusOfANegativeBound) {
  // The compiler marks a leading minus with an internal character; a SUM
  // bound past the 32-bit range was shown with that character in the message.
  const TBatchResult r = kovtest::SolveFresh("z = sum(i, i=1,-2147483648)\n");
  ASSERT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.MessageNumber, 2) << r.ErrorOutput;
  EXPECT_NE(r.ErrorOutput.find("-2147483648"), std::string::npos) << r.ErrorOutput;
  EXPECT_EQ(r.ErrorOutput.find('\xC0'), std::string::npos) << r.ErrorOutput;
}

TEST(BadInputE2E, AnIncludedFileThatIncludesItselfIsReported) {
  const kovtest::TTempFolder folder("self_include");
  const std::string dir = folder.Dir();
  std::ofstream(dir + "self_include.txt") << "$INCLUDE self_include.txt\nx = 1\n";
  const std::string tool = KOVSOLVE_PATH;
  const int rc = std::system((tool + " " + dir + "self_include.txt > /dev/null 2> " + dir +
                              "self_include.err").c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 1);
  std::ifstream err(dir + "self_include.err");
  std::string line;
  std::getline(err, line);
  EXPECT_EQ(line.rfind("Error ", 0), 0u) << line;
}
