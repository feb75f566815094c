// End to end: arrays local to a Function or Procedure whose subscripts are
// computed while the body runs (a loop over the elements). Expected values are
// worked out by hand; failures are checked by their message number.
#include <gtest/gtest.h>

#include <string>

#include "app/BatchSolve.h"
#include "e2e/E2eSupport.h"

using namespace kov;

TEST(LocalArraysE2E, ElementsAssignedAndReadInLoops) {
  const char* text =
      // Squares stored in a loop, then summed in a second loop.
      "FUNCTION sumsq(n)\n"
      "  i := 0\n"
      "  REPEAT\n"
      "    i := i + 1\n"
      "    a[i] := i^2\n"
      "  UNTIL (i >= n)\n"
      "  s := 0\n"
      "  j := 0\n"
      "  REPEAT\n"
      "    j := j + 1\n"
      "    s := s + a[j]\n"
      "  UNTIL (j >= n)\n"
      "  sumsq := s\n"
      "END\n"
      // Subscripts with arithmetic: each element from the two before it.
      "FUNCTION fib(n)\n"
      "  f[1] := 1\n"
      "  f[2] := 1\n"
      "  k := 2\n"
      "  REPEAT\n"
      "    k := k + 1\n"
      "    f[k] := f[k-1] + f[k-2]\n"
      "  UNTIL (k >= n)\n"
      "  fib := f[n]\n"
      "END\n"
      // Two subscripts; an element named with constants reads one that the
      // loop assigned, and a subscript that is no whole number is rounded.
      "PROCEDURE table(n : trace, corner, third)\n"
      "  i := 0\n"
      "  REPEAT\n"
      "    i := i + 1\n"
      "    j := 0\n"
      "    REPEAT\n"
      "      j := j + 1\n"
      "      m[i,j] := 10*i + j\n"
      "    UNTIL (j >= n)\n"
      "  UNTIL (i >= n)\n"
      "  trace := 0\n"
      "  i := 0\n"
      "  REPEAT\n"
      "    i := i + 1\n"
      "    trace := trace + m[i,i]\n"
      "  UNTIL (i >= n)\n"
      "  corner := m[2,3]\n"
      "  third := m[n/3, 1]\n"
      "END\n"
      "s = sumsq(10)\n"
      "f = fib(20)\n"
      "CALL table(4 : tr, c, t)\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  EXPECT_EQ(v.at("s"), 385) << "1 + 4 + ... + 100 = 10*11*21/6";
  EXPECT_EQ(v.at("f"), 6765) << "the 20th Fibonacci number";
  // The outputs of a CALL are unknowns that the solver iterates on, to its
  // tolerance rather than exactly.
  EXPECT_NEAR(v.at("tr"), 11 + 22 + 33 + 44, 1e-9) << "the diagonal of 10*i + j";
  EXPECT_NEAR(v.at("c"), 23, 1e-9) << "m[2,3] named with constants";
  EXPECT_NEAR(v.at("t"), 11, 1e-9) << "4/3 rounds to the element m[1,1]";
}

TEST(LocalArraysE2E, ElementsThatCannotBeReadStopWithTheirMessage) {
  struct Case {
    const char* text;
    int message;
    const char* inMessage;
    const char* why;
  };
  const Case cases[] = {
      {"FUNCTION g(n)\n  i := 0\n  REPEAT\n    i := i + 1\n    a[i] := i\n  UNTIL (i >= n)\n"
       "  g := a[n + 1]\nEND\ny = g(3)\n",
       37, "a[4]", "an element past the last one assigned has no value"},
      {"FUNCTION h(x)\n  i := x\n  b[i*i] := 1\n  h := 1\nEND\ny = h(1e10)\n",
       14, "", "a subscript of 1E20 names no element"},
      {"FUNCTION u(x)\n  u := c[k]\nEND\ny = u(1)\n",
       37, "k", "a subscript local that was never set"},
  };
  for (const Case& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.MessageNumber, c.message) << c.why << "\n" << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find(c.inMessage), std::string::npos) << c.why << "\n" << r.ErrorOutput;
  }
}
