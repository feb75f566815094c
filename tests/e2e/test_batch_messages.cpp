// End to end: what the headless solver tells a batch user besides the
// solution. Every message of a run reaches standard error (also after a
// solution), a message about an equation names its line and text, and a
// variable-information file given with --varinfo sets guesses and limits.
// Standard output stays the NAME=VALUE lines that scripts read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/BatchSolve.h"
#include "app/DocumentFile.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "TestTempFolder.h"

using namespace kov;
using kovtest::RunKovsolve;
using kovtest::TToolRun;

namespace {

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Writes Text into the file Name of Folder and gives its path.
std::string WriteFile(const kovtest::TTempFolder& folder, const std::string& name,
                      const std::string& text) {
  const std::string path = folder.Dir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

const TVariableRec* MainVariable(const std::string& key) {
  const TProblemRec* p = Workspace.MainProblem;
  for (int i = 1; p && i <= p->Model.VariableCount; ++i)
    if (p->Var(i) && p->Var(i)->Key == key) return p->Var(i);
  return nullptr;
}

// y = 1 + INTEGRAL(-y, t, 0, 1) is y' = -y from y(0) = 1, so y(1) = 1/e.
const std::string Decay = "y = 1 + INTEGRAL(-y, t, 0, 1)\n";

}  // namespace

TEST(BatchMessagesE2E, MessagesOfASolvedRunReachStandardError) {
  const kovtest::TTempFolder folder("batch_messages");
  const std::string dir = folder.Dir();
  // The solution of the plain text: what stdout must stay.
  const TToolRun plain = RunKovsolve(WriteFile(folder, "plain.txt", Decay), folder);
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_NEAR(std::stod(kovtest::OutputValues(plain.out).at("y")), 0.36787944117144233, 1e-4);
  struct TCase {
    const char* why;
    std::string directive;
    std::string says;  // a part of the message on stderr
  } cases[] = {
      {"a column that is no variable (606)", "$INTEGRALTABLE t:0.1, y, nosuch\n",
       "Warning: Variable NOSUCH was not found."},
      {"an output step that is no number (604)", "$INTEGRALTABLE t:zz, y\n",
       "is not a legal integration table output increment"},
  };
  WriteFile(folder, "data.csv", "1,10\n2,20\n");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    const TToolRun r = RunKovsolve(WriteFile(folder, "run.txt", c.directive + Decay), folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The lookup table's name is a variable of the solution too.
    std::string out = r.out;
    if (const size_t at = out.find("t$='data'\n"); at != std::string::npos) out.erase(at, 10);
    EXPECT_EQ(out, plain.out) << r.err;
    EXPECT_TRUE(Holds(r.err, c.says)) << r.err;
    EXPECT_EQ(r.err.find("Error: "), std::string::npos) << r.err;
  }
  // A note that stands on stdout is not said again on stderr.
  struct TNote {
    const char* why;
    std::string args, text, out;
  } notes[] = {
      {"the counts of a Module without outputs", "--check",
       "MODULE m(a : b)\n  b = a + c\nEND\nCALL m(1 : z)\n",
       "There is one equation and 2 variables.  Module m is missing one or more equations"},
      {"a text with nothing to solve", "", "{only a comment}\n", "There is nothing to solve"},
  };
  for (const TNote& n : notes) {
    SCOPED_TRACE(n.why);
    const TToolRun r = RunKovsolve(n.args + " " + WriteFile(folder, "note.txt", n.text), folder);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind(n.out, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

// A table save that fails, or a save the run cannot carry out, is no
// warning beside a success: it is the run's error, said once with the file
// or the request, and the exit code is 1.
TEST(BatchMessagesE2E, ATableThatCannotBeSavedIsTheRunsError) {
  const kovtest::TTempFolder folder("batch_table_saves");
  const std::string dir = folder.Dir();
  WriteFile(folder, "data.csv", "1,10\n2,20\n");
  std::filesystem::create_directory(folder / "taken.csv");
  struct TCase {
    const char* why;
    std::string directive;
    std::string says;  // a part of the message on stderr
  } cases[] = {
      {"a lookup table into a folder that does not exist",
       "$OPENLOOKUP '" + dir + "data.csv' t$\n$SAVELOOKUP t$ '" + dir + "none/back.csv'\n",
       "Can not write to " + dir + "none/back.csv."},
      {"a lookup table onto a folder", "$OPENLOOKUP '" + dir + "data.csv' t$\n$SAVELOOKUP t$ '" + dir + "taken.csv'\n",
       dir + "taken.csv is not read or written: it is "},
      {"a table that does not exist", "$SAVETABLE nope 'o.txt'\n", "$SAVETABLE nope 'o.txt'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    const TToolRun r = RunKovsolve(WriteFile(folder, "run.txt", c.directive + Decay), folder);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(Holds(r.err, c.says)) << r.err;
    EXPECT_NE(r.err.find("Error"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Warning: "), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "o.txt"));
  }
}

TEST(BatchMessagesE2E, AnErrorNamesTheLineAndTextOfItsEquation) {
  const kovtest::TTempFolder folder("batch_error_line");
  // Texts given by $INCLUDE: a Function indented as usual, and a line of
  // three statements.
  const std::string function = WriteFile(folder, "inc_g.txt", "FUNCTION g(x)\n  g := 1/(x-x)\nEND\n");
  const std::string three = WriteFile(folder, "inc_three.txt", "a=1;b = 1/(a-1);c=3\n");
  struct TCase {
    const char* why;
    std::string text;
    std::string error;  // the first line on stderr: the message with its number
    std::string line;   // the line after it
    int lineNo;
  } cases[] = {
      {"a syntax error", "a = 1\nb = 2*a\nc = 2.5*10^-3\nd = c + b\n",
       "Error 3: There is a syntax error in this equation.", "Line 3: c = 2.5*10^-3", 3},
      {"an evaluation error among others", "a = 0\nb = 2\n\nc = b/a + 1\nd = c\n",
       "Error 4: Evaluation of this equation resulted in division by zero.",
       "Line 4: c = b/a + 1", 4},
      {"the second equation of a line", "x = 1;   y = sqrt(x - 5)\n",
       "Error 8: A square root of a negative number was attempted in this equation.  Try setting "
       "variable limits with the Variable Information command.",
       "Line 1: y = sqrt(x - 5)", 1},
      // The $DOLAST block is compiled after the solve: its errors name its own lines.
      {"a syntax error of the $DOLAST block", "x = 3\nz = 1\n$DOLAST\nc = 2.5*10^-3\n$ENDDOLAST\n",
       "Error 3: There is a syntax error in this equation.", "Line 4: c = 2.5*10^-3", 4},
      {"the second equation of a $DOLAST line", "x = 1\n$DOLAST\nw = x;   y = sqrt(x - 5)\n$ENDDOLAST\n",
       "Error 8: A square root of a negative number was attempted in this equation.  Try setting "
       "variable limits with the Variable Information command.",
       "Line 3: y = sqrt(x - 5)", 3},
      // An include is taken before its line is counted: its failure still
      // names its own line, also when it follows a separator.
      {"an include of a missing file", "c = 1\n$INCLUDE missing_part.txt\nd = 2\n",
       "Error 256: missing_part.txt was not found.", "Line 2: $INCLUDE missing_part.txt", 2},
      {"an include of a missing file after a separator",
       "c = 1\nd = 2;  $INCLUDE missing_part.txt\n", "Error 256: missing_part.txt was not found.",
       "Line 2: $INCLUDE missing_part.txt", 2},
      // The separator after the equation is not part of it.
      {"the middle equation of a line", "a=1;b = 1/(a-1);c=3\n",
       "Error 4: Evaluation of this equation resulted in division by zero.", "Line 1: b = 1/(a-1)", 1},
      // A statement of an included text stands at the whole $INCLUDE statement.
      {"an error inside a Function of an included text",
       "$INCLUDE " + function + "\na = 5\nb = a + 1\ny = g(2)\n",
       "Error 4: Evaluation of this equation resulted in division by zero.",
       "Line 1: $INCLUDE " + function, 1},
      {"an error in the middle equation of an included line",
       "x = 1\n$INCLUDE " + three + "\nd = 2\n",
       "Error 4: Evaluation of this equation resulted in division by zero.",
       "Line 2: $INCLUDE " + three, 2},
      // The integral table is made after the whole text is read: its
      // errors name the directive, wherever it stands.
      {"an integral table without its step", Decay + "$INTEGRALTABLE t\n",
       "Error 607: Syntax error in the $IntegralTable directive.", "Line 2: $INTEGRALTABLE t", 2},
      {"an integral table column of four index ranges",
       "$INTEGRALTABLE t:0.1, y, z[1..2,1..2,1..2,1..2]\n" + Decay + "w = 2\n",
       "Error 266: An implementation limit of of three dimensional arrays is imposed for variables in "
       "$Common.",
       "Line 1: $INTEGRALTABLE t:0.1, y, z[1..2,1..2,1..2,1..2]", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    const TToolRun r = RunKovsolve(WriteFile(folder, "error.txt", c.text), folder);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    const size_t at = r.err.find(c.error);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(at + c.error.size()).rfind("\n" + c.line + "\n", 0), 0u) << r.err;
    // The batch entry gives the same place to its callers.
    const TBatchResult b = kovtest::SolveFresh(c.text);
    EXPECT_EQ(b.ErrorLine, c.lineNo);
    EXPECT_EQ("Line " + std::to_string(b.ErrorLine) + ": " + b.ErrorStatement, c.line);
  }
  kov::Run.Reset();
}

TEST(BatchMessagesE2E, AVariableInformationFileChoosesTheRoot) {
  const kovtest::TTempFolder folder("batch_varinfo");
  // x^2 - 5*x + 6 = 0 has the roots 2 and 3 (4 - 10 + 6 = 0, 9 - 15 + 6 = 0).
  // Newton from the factory guess 1 goes 1, 1.667, 1.933, ... to 2; from the
  // file's guess 4, within the limits 2.5 and 10, it goes 4, 3.333, 3.067,
  // ... to 3. The file writes the name in upper case, as the dialog saves it.
  const std::string text = WriteFile(folder, "roots.txt", "x^2 - 5*x + 6 = 0\n");
  const std::string var = WriteFile(
      folder, "roots.var",
      "//" + folder.Dir() + "roots.kov\r\nX\t4\t2.5000E+00\t1.0000E+01\tF3\t1\tm\r\n\r\n");
  // A document saved before any solve keeps the factory guess.
  kovtest::SolveFresh("");
  LoadEquationsText("x^2 - 5*x + 6 = 0\n");
  const std::string document = folder.Dir() + "roots.KOV";
  SaveDocument(document, false, false, false);
  ASSERT_TRUE(std::filesystem::exists(document));
  for (const std::string& file : {text, document}) {
    SCOPED_TRACE(file);
    const TToolRun factory = RunKovsolve(file, folder);
    ASSERT_EQ(factory.exitCode, 0) << factory.err;
    EXPECT_NEAR(std::stod(kovtest::OutputValues(factory.out).at("x")), 2.0, 1e-5);
    const TToolRun steered = RunKovsolve("--varinfo " + var + " " + file, folder);
    ASSERT_EQ(steered.exitCode, 0) << steered.err;
    // The name keeps the letter case of the equations.
    EXPECT_NEAR(std::stod(kovtest::OutputValues(steered.out).at("x")), 3.0, 1e-5) << steered.out;
  }
  // The units and format come with it (the solution window shows them).
  LoadEquationsText("x^2 - 5*x + 6 = 0\n");
  std::string problem;
  ASSERT_TRUE(ApplyVarInfoBytes(var, kovtest::ReadAll(var), problem)) << problem;
  const TBatchResult r = SolveLoadedWorkspace(false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const TVariableRec* x = MainVariable("X");
  ASSERT_TRUE(x);
  EXPECT_EQ(x->Name, "x");
  EXPECT_EQ(x->Units, "m");
  EXPECT_EQ(x->Format.Kind, fkFixed);
  EXPECT_EQ(x->Format.Digits, 3);
  kov::Run.Reset();
}

TEST(BatchMessagesE2E, AVariableInformationFileThatCannotBeUsedStopsTheRun) {
  const kovtest::TTempFolder folder("batch_varinfo_bad");
  const std::string dir = folder.Dir();
  const std::string text = WriteFile(folder, "roots.txt", "x^2 - 5*x + 6 = 0\n");
  std::filesystem::create_directory(dir + "sub.var");
  const std::string good = "X\t4\t2.5\t10\tA4\t1\t\r\n";
  struct TCase {
    const char* why;
    std::string file;  // the .VAR file's name, written with Content unless empty
    std::string content;
    std::string says;
  } cases[] = {
      {"a missing file", "missing.var", "", "missing.var cannot be read: no such file"},
      {"a folder", "sub.var", "", "is a folder"},
      {"a guess that is no number", "guess.var", "X\tfour\t2.5\t10\tA4\t1\t\r\n",
       "Line 1 of the variable information file " + dir + "guess.var holds a guess or a limit"},
      {"a limit that is no number", "limit.var", good + "Y\t1\t0\tten\tA4\t1\t\r\n",
       "Line 2 of the variable information file"},
      {"a line without TABs", "tabs.var", good + "X 4 2.5 10 A4 1\r\n",
       "Line 2 of the variable information file " + dir + "tabs.var is not a variable line"},
      {"an empty line before more lines", "gap.var", "\r\n" + good, "Line 1 of the variable"},
      {"a format digit that is no digit", "digit.var", "X\t4\t2.5\t10\tFx\t1\t\r\n",
       "has a display format whose digit count is not a digit"},
      // The file's name as the file system has it, beyond Windows-1252 too.
      {"a name beyond Windows-1252", "\xD0\x91\xD0\xB0\xD0\xBA" "2.var", "X\tfour\t2.5\t10\tA4\t1\t\r\n",
       "Line 1 of the variable information file " + dir + "\xD0\x91\xD0\xB0\xD0\xBA" "2.var holds a guess"},
      {"a name whose Windows-1252 bytes look like UTF-8", "Ma\xC3\x9F\xC2\xB2.var", "X\tfour\t2.5\t10\tA4\t1\t\r\n",
       "Line 1 of the variable information file " + dir + "Ma\xC3\x9F\xC2\xB2.var holds a guess"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    if (!c.content.empty()) WriteFile(folder, c.file, c.content);
    const TToolRun r = RunKovsolve("--varinfo " + dir + c.file + " " + text, folder);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Holds(r.err, "kovsolve: ")) << r.err;
    EXPECT_TRUE(Holds(r.err, c.says)) << r.err;
  }
}

TEST(BatchMessagesE2E, EquationsHeldOffTheirSolutionByLimitsEndTheRunWithTheirOwnNumber) {
  const kovtest::TTempFolder folder("batch_constrained");
  // x*y = 0.5 and x + y = 1.5 are met only at x = 0.5 or x = 1; limits of 2
  // and 3 on x leave both equations off their solution.
  const std::string text = WriteFile(folder, "pair.txt", "x*y = 0.5\nx + y = 1.5\n");
  const std::string var = WriteFile(folder, "pair.var", "X\t2.5\t2\t3\tA4\t1\t\r\n");
  const TToolRun r = RunKovsolve("--varinfo " + var + " " + text, folder);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("Error 54: " + MessageText(msgConstrained), 0), 0u) << r.err;
}
