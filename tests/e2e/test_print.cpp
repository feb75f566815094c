// End to end: PRINT inside a Function or Procedure writes one line per run of
// the statement into a file (the document's own: it is read from that folder). The files go to a temporary folder of the test's
// own, inside a folder whose name begins with "a", so that "/a" occurs in the
// path (it is not the append option).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "ChildLimits.h"
#include "TestTempFolder.h"
#include "app/BatchSolve.h"
#include "e2e/E2eSupport.h"

using namespace kov;

namespace {

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

}  // namespace

TEST(PrintE2E, RoutinesWriteTheirValuesIntoFiles) {
  kovtest::TTempFolder folder("print");
  const std::filesystem::path dir = folder / "alpha";
  std::filesystem::create_directory(dir);
  const std::string fresh = (dir / "fresh.txt").string();
  const std::string kept = (dir / "kept.txt").string();
  // Lines left from an earlier run: the plain PRINT starts its file afresh,
  // the one with /A adds to it.
  WriteFile(fresh, "old line\n");
  WriteFile(kept, "old line\n");
  const std::string text =
      "FUNCTION cube(x)\n"
      "  cube := x^3\n"
      "  PRINT '" + fresh + "' x, cube\n"
      "END\n"
      "PROCEDURE label(n : m)\n"
      "  m := n + 1\n"
      "  s$ := 'ok'\n"
      "  PRINT '" + kept + "'/A n, s$, m\n"
      "END\n"
      "y = cube(2)\n"
      "CALL label(5 : z)\n";
  const TBatchResult r = kovtest::SolveFreshDocumentIn(dir.string(), text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  EXPECT_EQ(v.at("y"), 8);
  EXPECT_EQ(v.at("z"), 6);
  // The routine's name and its call count in quotes, then the values, tab
  // separated; a string local is written as its text.
  EXPECT_EQ(FileText(fresh), "\"cube(1)\"\t2\t8\n");
  EXPECT_EQ(FileText(kept), "old line\n\"label(1)\"\t5\tok\t6\n");
}

// The first value after the file name is a value like the others: a string
// there is written as its text (it came out as a number), and a "$" in the
// file's name makes no number a string.
TEST(PrintE2E, AStringFirstIsWrittenAsText) {
  kovtest::TTempFolder folder("print_first");
  const std::filesystem::path dir = folder / "alpha";
  std::filesystem::create_directory(dir);
  const std::string file = (dir / "out.txt").string(), dollar = (dir / "a$b.txt").string();
  struct Case {
    std::string statement, path, line;
  };
  const Case cases[] = {
      {"PRINT '" + file + "' s$, x", file, "\"p(1)\"\tok\t2\n"},
      {"PRINT '" + file + "' s$", file, "\"p(1)\"\tok\n"},
      {"PRINT '" + dollar + "' x, s$", dollar, "\"p(1)\"\t2\tok\n"},
  };
  for (const Case& c : cases) {
    const TBatchResult r = kovtest::SolveFreshDocumentIn(dir.string(), "PROCEDURE p(x : y)\n  s$ := 'ok'\n  " + c.statement +
                                               "\n  y := x\nEND\nCALL p(2 : y)\n");
    ASSERT_EQ(r.ExitCode, 0) << c.statement << "\n" << r.ErrorOutput;
    EXPECT_EQ(FileText(c.path), c.line) << c.statement;
  }
}

TEST(PrintE2E, OnlyRegularFilesAreWrittenAndAFailedWriteIsAnError) {
  // A folder and a named pipe are left as they are, and a file in a folder
  // that does not exist is not made: each is an error that names the file
  // and ends the run with exit code 1, warnings on or off (a line that
  // cannot be written is lost). A pipe that nobody reads does not hold the
  // run up.
  kovtest::TTempFolder folder("print_kinds");
  const std::filesystem::path dir = folder / "alpha";
  std::filesystem::create_directory(dir);
  const std::string empty = (dir / "empty").string();
  const std::string pipe = (dir / "pipe").string();
  const std::string missing = (dir / "nodir" / "p.txt").string();
  std::filesystem::create_directory(empty);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string file, option, says, warnings;
  };
  const std::string notAFile = " is not read or written: it is ";
  const Case cases[] = {
      {"a named pipe, appended to", pipe, "/A", pipe + notAFile, "$WARNINGS ON\n"},
      {"a named pipe", pipe, "", pipe + notAFile, ""},
      {"an empty folder, appended to", empty, "/A", empty + notAFile, ""},
      {"an empty folder", empty, "", empty + notAFile, "$WARNINGS ON\n"},
      {"a folder that does not exist", missing, "", "Can not write to " + missing, ""},
      {"a folder that does not exist, appended to", missing, "/A", "Can not write to " + missing,
       "$WARNINGS ON\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text =
        c.warnings +
        "FUNCTION twice(x)\n"
        "  twice := 2*x\n"
        "  PRINT '" + c.file + "'" + c.option + " x, twice\n"
        "END\n"
        // Solved together, so that the routine runs in the calculation.
        "y = twice(z)\n"
        "z + 0.01*y = 2.04\n";
    EXPECT_EXIT(
        {
          kovtest::LimitThisProcess(60, 0);
          const TBatchResult r = kovtest::SolveFreshDocumentIn(dir.string(), text);
          const bool failed = r.ExitCode == 1 && r.ErrorOutput.find(c.says) != std::string::npos;
          if (!failed) std::fprintf(stderr, "exit %d: %s", r.ExitCode, r.ErrorOutput.c_str());
          std::_Exit(failed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(std::filesystem::is_directory(empty));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_FALSE(std::filesystem::exists(dir / "nodir"));
  }
}

// A name in the document's folder that is a symbolic link leading out of it
// (to a file that does not exist yet, or to one of the user's) is not
// written through: the batch run, where nobody can agree, refuses the write
// before anything is made or changed, and says where the name leads.
TEST(PrintE2E, ALinkLeadingOutOfTheFolderIsNeverWrittenThrough) {
  kovtest::TTempFolder folder("print_link");
  const std::filesystem::path dir = folder / "alpha", other = folder / "other";
  std::filesystem::create_directory(dir);
  std::filesystem::create_directory(other);
  const std::string victim = "the user's own file\n";
  WriteFile(other / "victim.txt", victim);
  ASSERT_EQ(::symlink("../other/created.txt", (dir / "dang.txt").c_str()), 0);
  ASSERT_EQ(::symlink("../other/victim.txt", (dir / "out.txt").c_str()), 0);
  ASSERT_EQ(::symlink("../other", (dir / "outdir").c_str()), 0);
  struct Case {
    const char* name;
    const char* option;
  };
  const Case cases[] = {
      {"dang.txt", ""},
      {"dang.txt", "/A"},
      {"out.txt", ""},
      {"outdir/created.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + c.option);
    const TBatchResult r = kovtest::SolveFreshDocumentIn(
        dir.string(), "FUNCTION f(x)\n  f := x*2\n  PRINT '" + std::string(c.name) + "'" + c.option +
                          " x, f\nEND\ny = f(3)\n");
    // Asked (and refused) once, not at each call of the routine.
    size_t asked = 0;
    for (size_t at = r.MessageOutput.find("Write it?"); at != std::string::npos;
         at = r.MessageOutput.find("Write it?", at + 1))
      ++asked;
    EXPECT_EQ(asked, 1u) << r.MessageOutput;
    EXPECT_NE(r.ExitCode, 0) << r.Output;
    EXPECT_NE(r.ErrorOutput.find(std::filesystem::canonical(other).string()), std::string::npos) << r.ErrorOutput;
    EXPECT_FALSE(std::filesystem::exists(other / "created.txt"));
    EXPECT_EQ(FileText(other / "victim.txt"), victim);
  }
}

// A warning raised in a routine's run does not make the routine run again
// at every evaluation: its PRINT writes one line per call as written, as it
// does without the warning, and the warning is still listed, once.
TEST(PrintE2E, ARoutineThatWarnsWritesAsOftenAsOneThatDoesNot) {
  kovtest::TTempFolder folder("print_warned");
  const std::filesystem::path dir = folder / "alpha";
  std::filesystem::create_directory(dir);
  const std::string file = (dir / "out.txt").string();
  struct Case {
    const char* what;
    std::string text;
    const char* line;     // the one line the file holds
    const char* warning;  // the warnings output
    const char* name;     // the result and its hand-computed value
    long double value;
  };
  const Case cases[] = {
      {"Procedure, WARNING after the PRINT",
       "PROCEDURE P(x:y)\n  Print '" + file + "', x\n  CALL WARNING('abc',0)\n  y := 2*x\nEND\nCALL P(3:v)\n",
       "\"P(1)\"\t3\n", "Warning: abc\n", "v", 6},
      {"Procedure in a block of two unknowns",
       "PROCEDURE P(x:y)\n  Print '" + file + "', x\n  CALL WARNING('abc',0)\n  y := 2*x\nEND\n"
       "CALL P(3:v)\nw + v = 10\n",
       "\"P(1)\"\t3\n", "Warning: abc\n", "w", 4},
      {"Function",
       "FUNCTION F(x)\n  Print '" + file + "', x\n  CALL WARNING('abc',0)\n  F := x + 1\nEND\nv = F(4)\n",
       "\"F(1)\"\t4\n", "Warning: abc\n", "v", 5},
      {"Function called by a Function",
       "FUNCTION F(x)\n  Print '" + file + "', x\n  CALL WARNING('abc',0)\n  F := x + 1\nEND\n"
       "FUNCTION G(x)\n  G := 2*F(x)\nEND\nv = G(4)\n",
       "\"F(1)\"\t4\n", "Warning: abc\n", "v", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file);
    const TBatchResult r = kovtest::SolveFreshDocumentIn(dir.string(), "$WARNINGS ON\n" + c.text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    EXPECT_EQ(FileText(file), c.line);
    EXPECT_EQ(r.WarningOutput, c.warning);
    EXPECT_NEAR(kovtest::NumericValues(r.Output).at(c.name), c.value, 1E-9L);
  }
}
