// End to end: DUPLICATE loops and SUM/PRODUCT over an index, compiled and
// solved through the batch entry. Expected values are worked out by hand
// (arithmetic series, factorials, small tables); failures are checked by
// message number and by the statement the equations window selects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "app/BatchSolve.h"
#include "compiler/CompileState.h"
#include "e2e/E2eSupport.h"
#include "compiler/Duplicate.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Records.h"
#include "core/UserInterface.h"
#include "core/EquationEditor.h"

using namespace kov;

namespace {

// One text that must solve, with what its solution must show. The expected map may name just a few
// results, because the variable count covers the rest: a copy too many or too few changes the
// count even when each named value is right.
struct TLoopCase {
  const char* text;
  // Compared with the number of values listed in the output, so plain variables count beside the
  // array elements. The routines test also accepts 0 here, which means the listing is not counted.
  size_t variables;                        // how many the solution lists
  std::map<std::string, double> expected;  // a few of them
  const char* why;
};

// The count and the values together pin the loop bounds. With N = 4 the header i=2*N-6, N+1 runs
// from 2 to 5, so four y values plus N make the 5 variables expected, and y[2] = 4 and y[5] = 25
// fix both ends of the range.
TEST(DuplicateE2E, LoopsGiveTheHandComputedValues) {
  const TLoopCase cases[] = {
      {"DUPLICATE i=1,3\nX[i] = i\nEND", 3, {{"X[1]", 1}, {"X[2]", 2}, {"X[3]", 3}},
       "one copy per value"},
      {"DUPLICATE i=1,50\n  x[i] = i\nEND\nS = SUM(x[i], i=1,50)", 51, {{"x[50]", 50}, {"S", 1275}},
       "1 + 2 + ... + 50 = 50*51/2"},
      {"X[1] = 1\nDUPLICATE k=2,10\nX[k] = X[k-1] + 2\nEND", 10, {{"X[10]", 19}},
       "recurrence: 1 + 9*2"},
      {"DUPLICATE i=1,3\nDUPLICATE j=1,4\nA[i,j] = 10*i + j\nEND\nEND", 12,
       {{"A[1,1]", 11}, {"A[2,3]", 23}, {"A[3,4]", 34}}, "a 3 x 4 table filled by two loops"},
      {"DUPLICATE i=1,3\nDUPLICATE j=1,i\nT[i,j] = i*j\nEND\nEND", 6, {{"T[3,2]", 6}, {"T[2,2]", 4}},
       "inner bound from the outer variable: 1 + 2 + 3 copies"},
      {"N = 4\nDUPLICATE i=2*N-6, N+1\ny[i] = i^2\nEND", 5, {{"y[2]", 4}, {"y[5]", 25}},
       "bounds 2..5 from integer expressions of a fixed variable"},
      {"DUPLICATE i=1,10-2-3\nw[i] = i\nEND", 5, {{"w[5]", 5}}, "10-2-3 is 5, left to right"},
      {"DUPLICATE i=1,7/2\nv[i] = i\nEND", 3, {{"v[3]", 3}}, "integer division truncates: 7/2 = 3"},
      {"DUPLICATE i=1,g#\nG[i] = 1\nEND\nn = SUM(G[i], i=1,g#)", 11, {{"n", 10}},
       "a named constant (9.807) rounds to 10"},
      {"$CONSTANT M#=6\nDUPLICATE n=1,M#\nF[n] = PRODUCT(k, k=1,n)\nEND", 6,
       {{"F[1]", 1}, {"F[5]", 120}, {"F[6]", 720}}, "factorials through PRODUCT, bound by $CONSTANT"},
      {"DUPLICATE i=-2,2\np[i+3] = i^2\nEND", 5, {{"p[1]", 4}, {"p[3]", 0}, {"p[5]", 4}},
       "a negative loop value keeps its sign under ^: (-2)^2 = 4"},
      {"DUPLICATE i=3,1\nq[i] = i\nEND\nr = 1", 1, {{"r", 1}}, "upper below lower: no copy"},
      {"DUPLICATE i=1,4\nx[i] = i\nc[i] = SUM(x[k], k=1,i)\nEND", 8, {{"c[1]", 1}, {"c[4]", 10}},
       "running sums: the SUM bound follows the loop"},
      {"DUPLICATE i=1,5\nx[i]=i\nEND\nS=SUM(x[1..5])\nP=PRODUCT(x[1..5])\nQ=product(x[k]+1, k=2,4)\n"
       "N=5\nA = sum(x[i]^2, i=N-3, N)",
       10, {{"S", 15}, {"P", 120}, {"Q", 3 * 4 * 5}, {"A", 4 + 9 + 16 + 25}},
       "list and index forms over a filled array; bounds from a fixed variable"},
      {"DUPLICATE i=1,2\nDUPLICATE j=1,2\na[i,j] = 1\nEND\nb[i] = j\nEND\nj = 5", 7,
       {{"b[1]", 5}, {"b[2]", 5}},
       "outside the inner loop its name is an ordinary variable again"},
      {"DUPLICATE i=1,3; u[i] = 2*i; END", 3, {{"u[3]", 6}}, "a loop on one line"},
      {"DUPLICATE i=1,3\na[i] + b[i] = 2*i\na[i] - b[i] = 0\nEND", 6, {{"a[3]", 3}, {"b[2]", 2}},
       "copies that must be solved together"},
      {"DuplicateCount = 3\nDUPLICATE i=1,2\nEnding[i] = i\nEND", 3,
       {{"DuplicateCount", 3}, {"Ending[2]", 2}},
       "names that begin with DUPLICATE or END are variables, not keywords"},
      {"duplicate i = 1 , 3 {a comment}\n  s[i] = i  \"another\"\nend", 3, {{"s[2]", 2}},
       "lower case, blanks and comments"},
  };
  for (const TLoopCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    // A text that fails to solve ends the whole test here, so the cases after it in the table are
    // not run.
    ASSERT_EQ(r.ExitCode, 0) << c.why << ": " << r.ErrorOutput;
    const auto got = kovtest::OutputValues(r.Output);
    // This is the check that notices surplus copies. For the header i=3,1 only r may be listed,
    // hence a count of 1; had the loop run once anyway, r would still be right and only the count
    // would be wrong.
    EXPECT_EQ(got.size(), c.variables) << c.why << "\n" << r.Output;
    for (const auto& [name, value] : c.expected) {
      // Has to come before the lookup below: at() throws for a name that is not in the output,
      // while this stops the test and prints the whole listing.
      ASSERT_TRUE(got.count(name)) << c.why << ": " << name << "\n" << r.Output;
      // The tolerance grows with the value but never drops below 1e-9. For S = 1275 it is about
      // 1.3e-6, and for p[3] = 0 it is still 1e-9, where a purely relative tolerance would be
      // zero.
      EXPECT_NEAR(std::strtold(got.at(name).c_str(), nullptr), value, 1e-9 * (1 + std::fabs(value)))
          << c.why << ": " << name;
    }
  }
}

// A loop in a routine adds nothing to the main listing: for the Function and the Procedure the
// count is 1, the result alone. In complex mode each copy gives a real and an imaginary part, so
// two copies of z make four values.
TEST(DuplicateE2E, LoopsInRoutinesAndInComplexMode) {
  const TLoopCase cases[] = {
      {"FUNCTION sq(n)\n  s := 0\n  DUPLICATE k=1,3\n    s := s + k*n\n  END\n  sq := s\nEND\ny = sq(2)",
       1, {{"y", 12}}, "a loop in a Function: 2 + 4 + 6; its END is not the Function's"},
      {"PROCEDURE fill(a : b)\n  b := 0\n  DUPLICATE k=1,4\n    IF (k > 2) THEN b := b + a*k\n"
       "  END\nEND\nCALL fill(3 : z)",
       1, {{"z", 21}}, "IF statements of a loop in a Procedure: 3*3 + 3*4"},
      {"$COMPLEX ON i\nDUPLICATE k=1,2\nz[k] = k*(1 + 2*i)\nEND", 4,
       {{"z_r[1]", 1}, {"z_i[1]", 2}, {"z_r[2]", 2}, {"z_i[2]", 4}}, "each copy has both parts"},
      {"MODULE sq(n : s)\n  DUPLICATE k=1,3\n    t[k] = k*n\n  END\n  s = t[1] + t[2] + t[3]\nEND\n"
       "CALL sq(2 : y)",
       0, {{"y", 12}}, "a loop in a Module: 2 + 4 + 6"},
  };
  for (const TLoopCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.why << ": " << r.ErrorOutput;
    // Keyed by name, so the count below is one of distinct names and each expected result can be
    // looked up directly.
    std::map<std::string, std::string> got;
    for (const auto& [name, value] : kovtest::OutputValues(r.Output)) got[name] = value;
    // The Module case gives 0 and so skips the count; only its result y is checked.
    if (c.variables > 0) {
      EXPECT_EQ(got.size(), c.variables) << c.why << "\n" << r.Output;
    }
    for (const auto& [name, value] : c.expected) {
      // Letter case of names is the routine compiler's business here.
      auto it = got.find(name);
      // The exact spelling is tried first, and only then a scan that ignores letter case. The
      // sizes must be compared before std::equal, which reads as many characters from the second
      // name as the first one has. The scan does not stop at a match, so among names differing
      // only in case the last in map order is taken.
      if (it == got.end())
        for (auto k = got.begin(); k != got.end(); ++k)
          if (k->first.size() == name.size() &&
              std::equal(name.begin(), name.end(), k->first.begin(),
                         [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            it = k;
      // If neither search found the name, the iterator is still end(), and reading its value below
      // would be undefined behaviour.
      ASSERT_NE(it, got.end()) << c.why << ": " << name << "\n" << r.Output;
      EXPECT_NEAR(std::strtold(it->second.c_str(), nullptr), value, 1e-9 * (1 + std::fabs(value)))
          << c.why << ": " << name;
    }
  }
}

// Both f and g hold a loop and both are compiled in one run, so a warning given per loop or per
// routine would be counted twice.
TEST(DuplicateE2E, ALoopInAFunctionIsDiscouragedOnce) {
  // The engine is started before the preference and the flag are set, so nothing the start does
  // can undo them.
  StartBatchEngine(FindDataFolder(""));
  Settings.Preferences.DisplayWarningsPref = 1;
  // The flag lives in the global compile state. If an earlier test in this process had already
  // caused the warning, a flag left set would keep it from being shown here.
  Compilation.DuplicateWarningShown = false;
  const std::string text =
      "FUNCTION f(n)\n  s := 0\n  DUPLICATE k=1,2\n    s := s + n\n  END\n  f := s\nEND\n"
      "FUNCTION g(n)\n  s := 0\n  DUPLICATE k=1,2\n    s := s + n\n  END\n  g := s\nEND\ny = f(1) + g(1)";
  const TBatchResult r = SolveEquationsText(text, false);
  Settings.Preferences.DisplayWarningsPref = 0;
  EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  int shown = 0;
  for (const std::string& line : HeadlessUI().RunLog)
    if (line.find("Duplicate loop in Functions/Procedures is not recommended") != std::string::npos) ++shown;
  EXPECT_EQ(shown, 1);
}

TEST(DuplicateE2E, KeywordsTakeThePreferredLetterCase) {
  StartBatchEngine(FindDataFolder(""));
  // The text mixes the cases on purpose: Duplicate and end must both become upper case, while
  // end_[i], which starts with the letters of a keyword, must stay as typed.
  Settings.Preferences.KeywordCase = 2;  // upper case
  const TBatchResult r = SolveEquationsText("Duplicate i=1,2\r\n  end_[i] = i\r\nend", false);
  // Put back before the ASSERT, which leaves the test on failure; otherwise later tests in this
  // process would run with upper case keywords.
  Settings.Preferences.KeywordCase = 0;
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  // The whole editor text is compared, so the line breaks and the indentation must come through
  // unchanged too.
  EXPECT_EQ(HeadlessEditor().Text(), "DUPLICATE i=1,2\r\n  end_[i] = i\r\nEND")
      << "only the keywords change";
}

// One text that must fail, with the message number and the selection it must leave in the editor.
struct TLoopError {
  const char* text;
  int message;
  // Compared as exact text in its source form: an error in a copy must select y[i] = sin(x[i], 2),
  // with i still in it and not the value of the copy.
  const char* selected;  // the statement the equations window selects
  const char* why;
};

// Several rows differ only in where the fault is found. In the last one two headers meet a single
// END, which closes the j loop; the i loop is still open when the text ends, so message 222
// selects the last statement, and that is the END itself.
TEST(DuplicateE2E, ErrorsSelectTheStatementAtFault) {
  const TLoopError cases[] = {
      {"DUPLICATE i=1,3\nx[i] = i\ny = 2", 222, "y = 2",
       "a missing END is reported at the last statement"},
      {"x = 1\nDUPLICATE i=1,3.5\nz[i] = i\nEND", 2, "DUPLICATE i=1,3.5", "a bound that is no integer"},
      {"DUPLICATE i=1,3\nDUPLICATE i=1,2\nx[i] = 1\nEND\nEND", 224, "DUPLICATE i=1,2",
       "the loop variable of an open loop used again"},
      {"DUPLICATE i=1,3\nx[i] = SUM(y[i], i=1,3)\nEND", 224, "x[i] = SUM(y[i], i=1,3)",
       "the loop variable as the index of a SUM"},
      {"DUPLICATE i=1,3\nDUPLICATE j=1,2\na[i,j]=1\nEND\nDUPLICATE k=1,2\nb[i,k]=1\nEND\nEND", 219,
       "DUPLICATE k=1,2", "two inner loops in one outer loop"},
      {"DUPLICATE i=1,5\nx[i]=i\nEND\nS=SUM(x[1..3]*2)", 232, "S=SUM(x[1..3]*2)",
       "an expression in the list form"},
      {"DUPLICATE 1i=1,3\nx[1] = 1\nEND", 16, "DUPLICATE 1i=1,3", "a loop variable that is no name"},
      {"DUPLICATE =1,3\nx[1] = 1\nEND", 221, "DUPLICATE =1,3", "no loop variable"},
      {"x = 1\nEND", 35, "END", "an END without a loop"},
      {"DUPLICATE i=1,2\nDUPLICATE j=1,Q\nx[i,j] = 1\nEND\nEND", 227, "DUPLICATE j=1,Q",
       "a bound of the inner loop selects the inner header"},
      {"DUPLICATE i=1,13000\nx[i] = i\nEND", 70, "x[i] = i",
       "more copies than the variable table holds"},
      {"FUNCTION f(n)\n  s := 0\n  DUPLICATE k=1,n\n    s := s + k\n  END\n  f := s\nEND\ny = f(3)", 227,
       "DUPLICATE k=1,n", "an argument has no value while the Function is compiled"},
      {"DUPLICATE i=1\nx[i] = i\nEND", 221, "DUPLICATE i=1", "no upper bound"},
      {"DUPLICATE k=1,N\nx[k] = k\nEND\nN = 3", 227, "DUPLICATE k=1,N",
       "a bound whose variable is set only later"},
      {"DUPLICATE k=1,n$\nx[k] = k\nEND", 245, "DUPLICATE k=1,n$", "a string bound"},
      {"DUPLICATE k=1,ZZ#\nx[k] = k\nEND", 227, "DUPLICATE k=1,ZZ#", "an unknown named constant"},
      {"DUPLICATE k=1,3/0\nx[k] = k\nEND", 4, "DUPLICATE k=1,3/0", "a zero divisor"},
      {"DUPLICATE i=1,3\nx[i] = i\ny[i] = sin(x[i], 2)\nEND", 312, "y[i] = sin(x[i], 2)",
       "an error in an expanded statement selects that statement"},
      {"x = 2\nDUPLICATE i=1,3\nDUPLICATE j=1,x\ny[i,j] = 1\nEND", 222, "END",
       "the inner END does not close the outer loop"},
  };
  // Only EXPECT is used in this loop, so one wrong row does not hide the rows after it.
  for (const TLoopError& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.ExitCode, 1) << c.why;
    EXPECT_EQ(r.MessageNumber, c.message) << c.why << ": " << r.ErrorOutput;
    // The editor shows the state of the latest solve, so the selection has to be read before the
    // next text is run.
    EXPECT_EQ(HeadlessEditor().SelectedText(), c.selected) << c.why;
  }
}

// The error table checks numbers only. Here the words filled into the messages are checked, using
// mostly the same texts.
TEST(DuplicateE2E, MessagesCarryTheirParameters) {
  TBatchResult r = kovtest::SolveFresh("DUPLICATE i=1,3\nDUPLICATE i=1,2\nx[i] = 1\nEND\nEND");
  EXPECT_NE(r.ErrorOutput.find("Variable i is currently being used as an index"), std::string::npos)
      << r.ErrorOutput;
  EXPECT_NE(r.ErrorOutput.find("other than i in the Duplicate statement"), std::string::npos)
      << r.ErrorOutput;

  // The same message 224 as above, but raised by an index: its ending must name the SUM function
  // where the first text named the Duplicate statement.
  r = kovtest::SolveFresh("DUPLICATE i=1,3\nx[i] = SUM(y[i], i=1,3)\nEND");
  EXPECT_NE(r.ErrorOutput.find("in the SUM function"), std::string::npos) << r.ErrorOutput;

  // With ";" as statement separator "1;3" splits the header: the message
  // shows the form with the list separator.
  r = kovtest::SolveFresh("DUPLICATE i=1;3\nx[i] = i\nEND");
  EXPECT_EQ(r.MessageNumber, 221);
  EXPECT_NE(r.ErrorOutput.find("Duplicate K=1,3"), std::string::npos) << r.ErrorOutput;

  r = kovtest::SolveFresh("DUPLICATE k=1,N\nx[k] = k\nEND\nN = 3");
  EXPECT_NE(r.ErrorOutput.find("limit in the DUPLICATE command"), std::string::npos) << r.ErrorOutput;

  r = kovtest::SolveFresh("DUPLICATE i=1,3.5\nz[i] = i\nEND");
  EXPECT_NE(r.ErrorOutput.find("interpreting 3.5"), std::string::npos) << r.ErrorOutput;
}

// N follows from N + M = 5 and M = 3 only once the equations are solved, so it has no value when
// the header is compiled. A check must then give message 900, where a full solve of an unset bound
// gives 227.
TEST(DuplicateE2E, CheckingWithAnUnsetBoundExplainsWhy) {
  // While only checking, the bound may still come from a table run: the
  // message says so instead of calling the statement wrong.
  StartBatchEngine(FindDataFolder(""));
  Settings.Preferences.DisplayWarningsPref = 1;  // the note is shown only with warnings on
  // The second argument asks for a check without solving. The result is kept apart from the later
  // one because its text is examined at the end of the test.
  const TBatchResult r = SolveEquationsText("N + M = 5\nDUPLICATE k=1,N\nx[k] = k\nEND\nM = 3", true);
  Settings.Preferences.DisplayWarningsPref = 0;
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.MessageNumber, 900);
  // A zero divisor is an error of the text: the check reports it too.
  const TBatchResult z = SolveEquationsText("DUPLICATE k=1,3/0\nx[k] = k\nEND", true);
  EXPECT_EQ(z.MessageNumber, 4) << z.ErrorOutput;
  EXPECT_NE(r.ErrorOutput.find("Loop limit N cannot be determined at this time"), std::string::npos)
      << r.ErrorOutput;
}

// The two failures leave the compiler at different points: the first with the loop never closed,
// the second at a zero divisor inside a copy. The third text must then compile as if neither had
// happened.
TEST(DuplicateE2E, ALoopCanBeCompiledAgainAfterAnError) {
  // A failed pass must not leave a loop open for the next one.
  EXPECT_EQ(kovtest::SolveFresh("DUPLICATE i=1,3\nx[i] = i").MessageNumber, 222);
  EXPECT_EQ(kovtest::SolveFresh("DUPLICATE i=1,3\nx[i] = 1/0*i\nEND").ExitCode, 1);
  const TBatchResult r = kovtest::SolveFresh("DUPLICATE i=1,2\nx[i] = i\nEND");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(kovtest::OutputValues(r.Output).size(), 2u);
}

// The expansion adds a substitution per copy: kov_bench measures that it
// costs no more than compiling the copies written out (BM_CheckDuplicateLoop,
// BM_CheckWrittenOut).
TEST(DuplicateE2E, ALongLoopCompilesLikeTheStatementsWrittenOut) {
  // The expected message below spells this number out, so the two must be changed together. It
  // also has to stay under the size of the variable table, which 13000 copies overflow in the
  // error table above.
  const int n = 10000;
  std::string written;
  for (int i = 1; i <= n; ++i) written += "x[" + std::to_string(i) + "] = " + std::to_string(i) + "\n";
  const std::string loop = "DUPLICATE i=1," + std::to_string(n) + "\nx[i] = i\nEND\n";
  // Both texts are only checked, not solved; the comparison is about compiling.
  const TBatchResult plain = kovtest::SolveFresh(written, true);
  const TBatchResult expanded = kovtest::SolveFresh(loop, true);
  EXPECT_EQ(plain.ExitCode, 0) << plain.ErrorOutput;
  EXPECT_EQ(expanded.ExitCode, 0) << expanded.ErrorOutput;
  // Holding both results to the same sentence shows that the loop yields as many equations and
  // variables as the written text.
  for (const TBatchResult* r : {&plain, &expanded})
    EXPECT_NE(r->Output.find("There are 10000 equations and 10000 variables."), std::string::npos)
        << r->Output;

  // And the result is right: x[10000] = 10000.
  const TBatchResult r = kovtest::SolveFresh("DUPLICATE i=1,10000\nx[i] = i\nEND\nS = SUM(x[i], i=1,10000)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto got = kovtest::OutputValues(r.Output);
  // Compared as text and not as a number, so the way the output prints whole values matters here
  // as well.
  EXPECT_EQ(got.at("x[10000]"), "10000");
  EXPECT_EQ(got.at("S"), "50005000") << "10000*10001/2";
}

}  // namespace

namespace {

// Copies of a long SUM fill the memory long before anything is solved: the
// pass stops with message 75 once the compiled equations exceed the limit.
// The limit (MaxCompiledWords, some 200 MB) is lowered here so that a small
// text reaches it; each copy below holds 1,000 terms of some 12 words.
TEST(DuplicateE2E, CopiesBeyondTheSizeLimitStopWithMessage75) {
  // 200 copies of 1,000 terms at some 12 words come to about 2.4 million words. That lies above
  // the first limit set below and under the second, so the same text can show both outcomes.
  const std::string text = "DUPLICATE j=1,200\ny[j] = SUM(i*j, i=1,1000)\nEND\n";

  StartBatchEngine(FindDataFolder(""));
  // Makes sure the test starts from the program's own limit, not from one that an earlier test
  // left lowered.
  ASSERT_EQ(Compilation.CompiledWordLimit, MaxCompiledWords);
  // The limit is put back however the test ends: the next test in this
  // process (in any order) expects the program's own.
  struct TLimitBack {
    ~TLimitBack() { Compilation.CompiledWordLimit = MaxCompiledWords; }
  } limitBack;
  Compilation.CompiledWordLimit = 1'000'000;  // reached near copy 84 of 200
  const TBatchResult stopped = SolveEquationsText(text, false);
  EXPECT_EQ(stopped.ExitCode, 1);
  EXPECT_EQ(stopped.MessageNumber, 75) << stopped.ErrorOutput;
  EXPECT_NE(stopped.ErrorOutput.find("There is not enough memory"), std::string::npos)
      << stopped.ErrorOutput;

  // Room for one pass: the count starts again with every pass and every
  // command, so the same text solves, and solves again.
  Compilation.CompiledWordLimit = 3'500'000;
  // The engine is not started again between the runs. Two passes together need about 4.8 million
  // words, more than the limit, so the second run succeeds only if the count was reset.
  for (int run = 1; run <= 2; ++run) {
    const TBatchResult r = SolveEquationsText(text, false);
    ASSERT_EQ(r.ExitCode, 0) << "run " << run << ": " << r.ErrorOutput;
    const auto got = kovtest::OutputValues(r.Output);
    EXPECT_EQ(got.size(), 200u);
    // Each y[j] is j times the sum of 1 to 1000, so the first and the last copy together show that
    // j was replaced properly over the whole range.
    EXPECT_EQ(got.at("y[1]"), "500500") << "1 + 2 + ... + 1000 = 1000*1001/2";
    EXPECT_EQ(got.at("y[200]"), "100100000") << "200 * 500500";
  }
}

}  // namespace
