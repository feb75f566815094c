// End to end: a variable-information file named by $INCLUDE gives the
// variables of the block being compiled their guesses, limits, display
// formats and units, and the solve that follows uses them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "compiler/CompileState.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

const TVariableRec* VarOf(const TProblemRec* p, const std::string& key) {
  for (int i = 1; p && i <= p->Model.VariableCount; ++i)
    if (p->Var(i) && p->Var(i)->Key == key) return p->Var(i);
  return nullptr;
}

const TProblemRec* ProblemNamed(const std::string& name) {
  for (const TProblemRec* p : Workspace.ProblemList)
    if (p && p->Model.Name == name) return p;
  return nullptr;
}

// Fields: name, guess, lower, upper, format, display style, units.
std::string Line(const std::string& name, const std::string& guess, const std::string& lower,
                 const std::string& upper, const std::string& format, const std::string& units) {
  return name + "\t" + guess + "\t" + lower + "\t" + upper + "\t" + format + "\t1\t" + units + "\r\n";
}

}  // namespace

TEST(VarInfoIncludeE2E, GuessesAndLimitsChooseTheRoot) {
  const kovtest::TTempFolder folder("varinfo_include");
  const std::string file = folder.Dir() + "roots.var";
  // x^2 = 4 and y^3 - y = 0 have the roots +-2 and -1, 0, 1. From their
  // first-letter guesses (1) the solver finds x = 2 and y = 1; the file
  // steers x to -2 (guess -3, upper limit 0) and y to -1 (guess -0.9,
  // limits -1.5 and -0.5, where -1 is the only root).
  std::ofstream(file, std::ios::binary) << "//" << folder.Dir() << "other.kov\r\n"
                                        << Line("X", "-3", "-1.0000E+01", "0.0000E+00", "F2", "m")
                                        << Line("Y", "-0.9", "-1.5000E+00", "-5.0000E-01", "E3", "kPa")
                                        << Line("UNUSED", "7", "0.0000E+00", "1.0000E+01", "A4", "");
  struct TCase {
    const char* why;
    std::string text;
    long double x, y;
  } cases[] = {
      {"without the file", "x^2 = 4\ny^3 - y = 0\n", 2, 1},
      {"the file ahead of the equations", "$INCLUDE " + file + "\nx^2 = 4\ny^3 - y = 0\n", -2, -1},
      {"a quoted name", "$INCLUDE '" + file + "'\nx^2 = 4\ny^3 - y = 0\n", -2, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    const TBatchResult r = kovtest::SolveFresh(c.text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    const auto values = kovtest::NumericValues(r.Output);
    // Solved to the default stop criteria (relative residual 1E-6).
    EXPECT_NEAR(static_cast<double>(values.at("x")), static_cast<double>(c.x), 1e-5);
    EXPECT_NEAR(static_cast<double>(values.at("y")), static_cast<double>(c.y), 1e-5);
    // A variable of the file that no equation names is no part of the solution.
    EXPECT_EQ(values.size(), 2u) << r.Output;
  }
  // The last solve read the file: the variables keep its information, and
  // the letter case of the equations.
  const TVariableRec* x = VarOf(Workspace.MainProblem, "X");
  const TVariableRec* y = VarOf(Workspace.MainProblem, "Y");
  ASSERT_TRUE(x && y);
  EXPECT_EQ(x->Name, "x");
  EXPECT_EQ(x->Upper, 0.0L);
  EXPECT_EQ(x->Units, "m");
  EXPECT_EQ(x->Format.Kind, fkFixed);
  EXPECT_EQ(x->Format.Digits, 2);
  EXPECT_EQ(y->Lower, -1.5L);
  EXPECT_EQ(y->Units, "kPa");
  EXPECT_EQ(y->Format.Kind, fkExponential);
  ASSERT_TRUE(VarOf(Workspace.MainProblem, "UNUSED"));
  EXPECT_EQ(VarOf(Workspace.MainProblem, "UNUSED")->FirstUse, 0);
  kov::Run.Reset();
}

TEST(VarInfoIncludeE2E, LinesApplyOnlyToTheirBlock) {
  const kovtest::TTempFolder folder("varinfo_blocks");
  const std::string file = folder.Dir() + "blocks.var";
  // One file for both blocks: W of Module m goes negative, the main
  // program's W (the same name) keeps its positive root.
  std::ofstream(file, std::ios::binary) << Line("M/W", "-1", "-1.0000E+01", "0.0000E+00", "A4", "")
                                        << Line("W", "5", "0.0000E+00", "1.0000E+01", "A4", "");
  // Module m: w^2 = a, b = w with a = 9 gives b = +-3; the main program's
  // w^2 = 16 gives w = +-4.
  const std::string module = "MODULE m(a : b)\n  $INCLUDE " + file + "\n  w^2 = a\n  b = w\nEND\n";
  const TBatchResult r = kovtest::SolveFresh(module + "$INCLUDE " + file + "\nCALL m(9 : z)\nw^2 = 16\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto values = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(static_cast<double>(values.at("z")), -3.0, 1e-5);
  EXPECT_NEAR(static_cast<double>(values.at("w")), 4.0, 1e-5);
  const TProblemRec* m = ProblemNamed("m");
  ASSERT_TRUE(m);
  ASSERT_TRUE(VarOf(m, "W"));
  EXPECT_EQ(VarOf(m, "W")->Upper, 0.0L);
  EXPECT_EQ(VarOf(Workspace.MainProblem, "W")->Upper, 10.0L);
  kov::Run.Reset();
}

TEST(VarInfoIncludeE2E, AFaultyFileStopsReadingButNotTheSolve) {
  const kovtest::TTempFolder folder("varinfo_faulty");
  struct TCase {
    const char* why;
    std::string content;
    long double x, y;
  } cases[] = {
      // The lines before a fault stay applied; the reading ends at it.
      {"a guess that is no number", Line("X", "-3", "-1.0000E+01", "0.0000E+00", "A4", "") +
                                        Line("Y", "abc", "-1.5000E+00", "-5.0000E-01", "A4", ""), -2, 1},
      {"an empty line", Line("X", "-3", "-1.0000E+01", "0.0000E+00", "A4", "") + "\r\n" +
                            Line("Y", "-0.9", "-1.5000E+00", "-5.0000E-01", "A4", ""), -2, 1},
      {"a name that is no variable name", Line("1X", "-3", "-1.0000E+01", "0.0000E+00", "A4", "") +
                                              Line("Y", "-0.9", "-1.5000E+00", "-5.0000E-01", "A4", ""), 2, -1},
      {"an empty file", "", 2, 1},
      {"bytes that are no text", std::string("\0\x01\xff\t\t\t", 7), 2, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string file = folder.Dir() + "f.var";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
    const TBatchResult r = kovtest::SolveFresh("$INCLUDE " + file + "\nx^2 = 4\ny^3 - y = 0\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    const auto values = kovtest::NumericValues(r.Output);
    EXPECT_NEAR(static_cast<double>(values.at("x")), static_cast<double>(c.x), 1e-5);
    EXPECT_NEAR(static_cast<double>(values.at("y")), static_cast<double>(c.y), 1e-5);
  }
  kov::Run.Reset();
}

TEST(VarInfoIncludeE2E, ErrorsAfterTheIncludeNameTheirOwnLine) {
  const kovtest::TTempFolder folder("varinfo_lines");
  const std::string file = folder.Dir() + "one.var";
  std::ofstream(file, std::ios::binary) << Line("X", "-3", "-1.0000E+01", "0.0000E+00", "A4", "");
  // The faulty statement is on line 3 with and without the file ahead.
  const TBatchResult plain = kovtest::SolveFresh("x^2 = 4\n\ny = (2\n");
  const int plainLine = Compilation.StatementLineNumber;
  const TBatchResult included = kovtest::SolveFresh("$INCLUDE " + file + "\nx^2 = 4\ny = (2\n");
  EXPECT_EQ(plain.ExitCode, 1);
  EXPECT_EQ(included.ExitCode, 1);
  EXPECT_EQ(plain.MessageNumber, included.MessageNumber);
  EXPECT_EQ(plainLine, Compilation.StatementLineNumber) << included.ErrorOutput;
  kov::Run.Reset();
}
