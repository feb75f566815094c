// End to end: equations texts through the same entry that kovsolve uses
// (compile and solve with factory settings in batch mode), checked against
// values worked out by hand and against the message numbers of failures.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/BatchSolve.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "compiler/Compile.h"
#include "app/SolveCommand.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/UserInterface.h"
#include "compiler/VarTable.h"
#include "core/CheckedMath.h"
#include "core/CoreHooks.h"
#include "app/Workspace.h"
#include "core/Records.h"
#include "core/EquationEditor.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

// One text and everything it must print. The names are looked up as printed, so case and index
// count: X[1] is not x[1].
struct TValueCase {
  const char* text;
  std::map<std::string, double> expected;
  const char* why;
};

// Each text is solved on its own and its printed values are read back, so the statement parser,
// the solver and the output format are all covered by one comparison.
TEST(SolveE2E, SolutionsMatchHandCalculations) {
  const TValueCase cases[] = {
      {"x+y=3\ny-x=-1", {{"x", 2.0}, {"y", 1.0}}, "two linear equations: x = (3+1)/2"},
      {"x+y=3; x-y=1", {{"x", 2.0}, {"y", 1.0}}, "two statements on one line"},
      {"x+y=3; x-y=1\nz=x*y", {{"x", 2.0}, {"y", 1.0}, {"z", 2.0}}, "z = 2 * 1"},
      {"x^2=4", {{"x", 2.0}}, "the positive root from the default guess 1"},
      {"a=3\nb=a*2 {comment}\n\"quote\" c=b+a", {{"a", 3.0}, {"b", 6.0}, {"c", 9.0}},
       "comments do not disturb the statements"},
      {"p = 1 + &\n2 + &\n3", {{"p", 6.0}}, "continued lines"},
      {"T=25\nR=8.314\nV=R*(T+273.15)/101.325", {{"T", 25.0}, {"R", 8.314},
        {"V", 8.314 * 298.15 / 101.325}}, "ideal-gas molar volume in L/mol"},
      {"y = max(1, 2)\nX[1..2] = [3, 4]", {{"y", 2.0}, {"X[1]", 3.0}, {"X[2]", 4.0}},
       "a list function's ranges end with its statement"},
  };
  for (const TValueCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    // The ASSERT lines leave the whole test at the first bad case, since reading values from a
    // failed solve would only add follow-on errors.
    ASSERT_EQ(r.ExitCode, 0) << c.why << ": " << r.ErrorOutput;
    const auto got = kovtest::OutputValues(r.Output);
    // Comparing the counts catches a variable that was printed but not expected; the loop below
    // finds only those that are missing or wrong.
    ASSERT_EQ(got.size(), c.expected.size()) << c.why << "\n" << r.Output;
    for (const auto& [name, value] : c.expected) {
      ASSERT_TRUE(got.count(name)) << c.why << ": " << name;
      // The tolerance is relative for large values and absolute near zero: 3e-9 for x = 2, about
      // 2.5e-8 for V = 24.46, and still 1e-9 for an expected 0.
      EXPECT_NEAR(std::strtold(got.at(name).c_str(), nullptr), value, 1e-9 * (1 + std::fabs(value)))
          << c.why << ": " << name;
    }
  }
}

TEST(SolveE2E, OutputIsSortedByNameWithoutRegardToCase) {
  const TBatchResult r = kovtest::SolveFresh("b=2\nA=1\nc=A+b");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(r.Output.substr(0, 2), "A=");
  // The leading line break ties the match to the start of a line, so a name that merely ends in b
  // cannot satisfy it.
  EXPECT_NE(r.Output.find("\nb="), std::string::npos);
  EXPECT_LT(r.Output.find("\nb="), r.Output.find("\nc="));
}

TEST(SolveE2E, ADependentEquationGoesIntoALaterBlock) {
  const TBatchResult r = kovtest::SolveFresh("x+y=3; x-y=1\nz=x*y");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  int blockXY = 0, blockZ = 0;
  for (TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next) {
    if (e->LineNumber == 1 && blockXY == 0) blockXY = e->BlockNumber;
    if (e->LineNumber == 2) blockZ = e->BlockNumber;
  }
  EXPECT_NE(blockXY, 0);
  EXPECT_NE(blockZ, 0);
  EXPECT_NE(blockXY, blockZ) << "z is determined after x and y";
}

// Roots end at the rounding of their equations, not at the first point
// within the residual tolerance (1.19367483883456206 and 1.24833660939353335
// there): one equation after the other by secants, and the same pair
// coupled into one block by Newton steps. The roots to 30 digits by an
// arbitrary-precision root finder: x = 1.19367457454506259842484218335,
// y = 1.24833656313222511453104185134.
TEST(SolveE2E, RootsEndAtTheRoundingOfTheirEquations) {
  const long double x = 1.19367457454506259842484218335L, y = 1.24833656313222511453104185134L;
  // In the second text the terms 0*y and 0*x^2*y leave the roots unchanged but make each equation
  // mention both unknowns. Without them the first equation holds x alone and is solved before the
  // second.
  for (const char* text : {"x^3 + exp(x) = 5\ny^3 + y = x + 2", "x^3 + exp(x) + 0*y = 5\ny^3 + y = x + 2 + 0*x^2*y"}) {
    const TBatchResult r = kovtest::SolveFresh(text);
    ASSERT_EQ(r.ExitCode, 0) << text << "\n" << r.ErrorOutput;
    const auto v = kovtest::NumericValues(r.Output);
    ASSERT_TRUE(v.count("x") && v.count("y")) << r.Output;
    // For x the bound is about 2.4E-16, close to the 2.2E-16 spacing of doubles between 1 and 2.
    // The point that merely meets the residual tolerance is off by 2.6E-7 and would fail.
    EXPECT_LE(std::fabs(v.at("x") - x), 2E-16L * x) << text << "\n" << r.Output;
    EXPECT_LE(std::fabs(v.at("y") - y), 2E-16L * y) << text << "\n" << r.Output;
  }
}

// The number is expected twice: in the result's MessageNumber and at the start of the error text.
struct TErrorCase {
  const char* text;
  int message;
  const char* why;
};

// Each text breaks one rule. In the singular case both left sides are x+y, so the two rows of
// derivatives are equal and no step can be computed.
TEST(SolveE2E, FailuresReportTheirMessageNumbers) {
  const TErrorCase cases[] = {
      {"x=3\nx=4", 310, "a constant assigned twice"},
      {"x+y=3\nx-y=z", 47, "two equations in three unknowns"},
      {"x+y=1\nx+y=2", 19, "a singular block"},
      {"x=1\n{ never closed\ny=2", 17, "unmatched comment delimiters"},
      {"abcdefghijklmnopqrstuvwxyzabcde=1", 18, "a 31-character name"},
  };
  for (const TErrorCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.ExitCode, 1) << c.why;
    EXPECT_EQ(r.MessageNumber, c.message) << c.why << ": " << r.ErrorOutput;
    // A search with rfind from position 0 can match only at the very start, which makes it a
    // prefix test. The colon after the number keeps 17 from matching 170.
    EXPECT_EQ(r.ErrorOutput.rfind("Error " + std::to_string(c.message) + ": ", 0), 0u)
        << c.why << ": " << r.ErrorOutput;
  }
}

TEST(SolveE2E, DegreesOfFreedomShowTheCounts) {
  // The unknowns are x, y and z against two equations. Both counts must appear in the text, so
  // that the user can see how many equations are lacking.
  const TBatchResult r = kovtest::SolveFresh("x+y=3\nx-y=z");
  EXPECT_EQ(r.MessageNumber, 47);
  EXPECT_NE(r.ErrorOutput.find("2 equations"), std::string::npos) << r.ErrorOutput;
  EXPECT_NE(r.ErrorOutput.find("3 variables"), std::string::npos) << r.ErrorOutput;
}

TEST(SolveE2E, TheIterationLimitIsReported) {
  // Newton's step for 2x^2 + 1 = 0 wanders without converging: no real root.
  const TBatchResult r = kovtest::SolveFresh("x^2+y^2+1=0\nx-y=0");
  // With y = x the first equation's left side is 2x^2 + 1, never below 1 for a real x, so only the
  // iteration limit can end the solve.
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.MessageNumber, 57) << r.ErrorOutput;
}

TEST(SolveE2E, AnUnmatchedCommentSelectsItsStart) {
  const std::string text = "x=1\r\ny=2 { never closed\r\nz=3";
  const TBatchResult r = kovtest::SolveFresh(text);
  EXPECT_EQ(r.MessageNumber, 17);
  // Positions count from 0 and the line break takes two characters: x=1 fills 0 to 2, CR and LF
  // are 3 and 4, y=2 and a space fill 5 to 8, and the brace is at 9.
  EXPECT_EQ(HeadlessEditor().SelStart(), 9) << "from the opening brace";
  // The text has 28 characters, so the selection must reach at least 27; one character of slack is
  // allowed at the end.
  EXPECT_GE(HeadlessEditor().SelStart() + HeadlessEditor().SelLength(),
            static_cast<int>(text.size()) - 1)
      << "to the end of the text";
}

// A crash would end the test program itself, so reaching the end of the loop is the main check.
// Whether a given text solves or fails is left open, but a failure must carry a message number.
TEST(SolveE2E, BadInputNeverCrashes) {
  std::string garbage;
  // The factor 7919 is odd, so 256 successive values of i run through all 256 byte values, zero
  // bytes and line breaks included. The largest product, about 396 million, still fits an int.
  for (int i = 0; i < 50000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
  std::string lines;
  for (int i = 0; i < 100000; ++i) lines += "v" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  // The elements are std::string rather than char pointers, because garbage contains zero bytes
  // that would cut a C string short. The list also covers great length, 5000 nested parentheses
  // and statements that stop halfway.
  const std::string texts[] = {
      "",
      lines,
      "x=" + std::string(9998, '1'),
      "x=" + std::string(5000, '(') + "1" + std::string(5000, ')'),
      garbage,
      "x=\xFF\xFE\x01\x02",
      "x=1+",
      "=",
      "x==1",
      "'unclosed=1",
  };
  for (const std::string& t : texts) {
    const TBatchResult r = kovtest::SolveFresh(t);
    EXPECT_TRUE(r.ExitCode == 0 || r.ExitCode == 1);
    if (r.ExitCode == 1) {
      EXPECT_GT(r.MessageNumber, 0);
    }
  }
  EXPECT_EQ(kovtest::SolveFresh("").ExitCode, 0) << "an empty text has nothing to solve";
}

TEST(SolveE2E, TheCheckCommandGivesTheStatisticsLine) {
  StartBatchEngine(FindDataFolder(""));
  // The last argument true asks for the check only; the chain test below passes false to get a
  // solution.
  const TBatchResult r = SolveEquationsText("x+y=3\nx-y=1", true);
  EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NE(r.Output.find("2 equations and 2 variables"), std::string::npos) << r.Output;
}

TEST(SolveE2E, ALongChainCompilesAndSolves) {
  // Its time is measured by kov_bench (BM_CompileSolveSequence).
  std::string text = "x1 = 1\n";
  // Every statement needs the value of the one before it, so the solver has to take 10000
  // equations in order. By induction xi = i, which gives the last value without a separate
  // calculation.
  for (int i = 2; i <= 10000; ++i)
    text += "x" + std::to_string(i) + " = x" + std::to_string(i - 1) + " + 1\n";
  StartBatchEngine(FindDataFolder(""));
  const TBatchResult r = SolveEquationsText(text, false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto got = kovtest::OutputValues(r.Output);
  EXPECT_EQ(got.size(), 10000u);
  // Compared as text: the sums of small whole numbers are exact, so neither a rounding tail nor an
  // exponent may appear.
  EXPECT_EQ(got.at("x10000"), "10000");
}

TEST(SolveE2E, AnErrorSelectsExactlyTheFailingStatement) {
  std::string text;
  for (int i = 1; i <= 11; ++i) text += "v" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
  const std::string bad = "b = 2*/3";
  // A good statement and two blanks precede the bad one on its line, and a line break follows. The
  // selection must leave out all of these and hold only the text of bad.
  text += "a = 1;  " + bad + "\r\nc = 3";
  const TBatchResult r = kovtest::SolveFresh(text);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(HeadlessEditor().SelectedText(), bad) << r.ErrorOutput;
  EXPECT_EQ(HeadlessEditor().LineFromChar(HeadlessEditor().SelStart()), 11) << "line 12";
}

TEST(SolveE2E, AFailedCompileKeepsTheLastValues) {
  StartBatchEngine(FindDataFolder(""));
  ResetWorkspace();
  // The first run leaves x = 2 and y = 1. The second text repeats these equations and adds a
  // faulty statement, so any loss of the values comes from the failed compile.
  HeadlessEditor().SetText("x+y=3; x-y=1");
  kov::Run.CheckOnly = false;
  CompileAndSolve(false, true);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  HeadlessEditor().SetText("x+y=3; x-y=1\nq = 2*/3");
  CompileAndSolve(false, true);
  EXPECT_GT(kov::Run.ErrorCode, 0);
  EXPECT_FALSE(Workspace.Compiled);
  // FindVarIndex takes a name and no problem, so the main problem is made current before the
  // lookup.
  MakeMainProblemCurrent();
  const TVariableRec* x = Workspace.MainProblem->Var(FindVarIndex("x"));
  const TVariableRec* y = Workspace.MainProblem->Var(FindVarIndex("y"));
  ASSERT_TRUE(x && y);
  EXPECT_NEAR(static_cast<double>(x->Value), 2.0, 1e-9) << "not the unset mark -9999";
  EXPECT_NEAR(static_cast<double>(y->Value), 1.0, 1e-9);
  // The run state is shared by all tests of the program, so the error provoked here is cleared for
  // the next one.
  kov::Run.ErrorCode = 0;
}

TEST(SolveE2E, CtrlHeldLeavesOneUnknownEquationsForTheSolve) {
  StartBatchEngine(FindDataFolder(""));
  for (bool ctrl : {false, true}) {
    ResetWorkspace();
    // The unary plus turns the lambda into a plain function pointer; without it the lambda and
    // nullptr have no common type and the conditional does not compile. The hook reports only key
    // 1 as held.
    CoreHooks().ModifierKeyState = ctrl ? +[](int which) { return which == 1; } : nullptr;
    // Here y stands on both sides, so this is an equation in one unknown rather than a plain
    // assignment; its solution is y = 6.
    HeadlessEditor().SetText("y = 2*3 + 0*y");
    kov::Run.CheckOnly = true;
    CompileAndSolve(false, false);
    kov::Run.CheckOnly = false;
    // The hook and the flag are put back before the first ASSERT, so a failure that leaves the
    // test early cannot pass a held key on to later tests.
    CoreHooks().ModifierKeyState = nullptr;
    ASSERT_EQ(kov::Run.ErrorCode, 0);
    ASSERT_NE(Workspace.MainProblem->Model.EquationList, nullptr);
    EXPECT_EQ(Workspace.MainProblem->Model.EquationList->Solved, ctrl ? 0 : 1)
        << (ctrl ? "Ctrl held" : "no key");
  }
}

// An interactive session: the user's answer to questions and the windows the
// solve driver opens are recorded.
struct TRecordingUI : THeadlessInterface {
  int Answer = mrYes;
  // The base class is called first for its record of the text, and its return value is dropped.
  // Kinds 3 and 5 upwards get the prepared Answer; the others, kind 4 among them, get mrOK.
  int ShowMessageBox(const std::string& text, int kind, int helpContext, bool traceback) override {
    THeadlessInterface::ShowMessageBox(text, kind, helpContext, traceback);
    return (kind == 3 || kind >= 5) ? Answer : mrOK;
  }
};
// Replaces only the two window calls, so a test can tell whether the solve driver opened a window
// without there being one.
struct TRecordingServices : TWorkspaceServices {
  // Starts at -1 for not opened, because 0 is a mode the driver really passes.
  int DebugWindowMode = -1;
  int ResidualsShown = 0;
  void ShowDebugWindow(int mode, TProblemRec*) override { DebugWindowMode = mode; }
  void ShowResidualsWindow() override { ++ResidualsShown; }
};

class InteractiveSolve : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    // Set after the engine start, so that this value is the one in force when the test runs. The
    // recorders are in place before the workspace is reset.
    kov::Run.BatchMode = false;
    SetUserInterface(&ui);
    SetServices(&services);
    ResetWorkspace();
  }
  // The recorders are members of the fixture and die with it, so the global pointers to them must
  // be cleared here. The flags go back to batch mode for the plain tests.
  void TearDown() override {
    SetUserInterface(nullptr);
    SetServices(nullptr);
    kov::Run.DistributableMode = false;
    kov::Run.BatchMode = true;
    kov::Run.ErrorCode = 0;
  }
  // Inside the fixture the name Run means this method, which hides the run state; that is why the
  // state is written kov::Run throughout.
  void Run(const std::string& text) {
    HeadlessEditor().SetText(text);
    kov::Run.CheckOnly = false;
    CompileAndSolve(false, true);
  }
  TRecordingUI ui;
  TRecordingServices services;
};

TEST_F(InteractiveSolve, DegreesOfFreedomOfferTheDebugWindow) {
  for (int answer : {mrYes, mrNo}) {
    // The test framework has already called SetUp once and will call TearDown once more after the
    // body. The extra calls give each answer a fresh session, so both methods must stand being
    // repeated.
    SetUp();
    // The services object outlives the loop pass, so the mode recorded for Yes has to be erased
    // before the No pass.
    services.DebugWindowMode = -1;
    ui.Answer = answer;
    Run("x+y=3\nx-y=z");
    ASSERT_FALSE(ui.Shown.empty());
    const std::string& shown = ui.Shown.back();
    EXPECT_NE(shown.find("2 equations and 3 variables"), std::string::npos) << shown;
    EXPECT_NE(shown.find(MessageText(47)), std::string::npos) << shown;
    if (answer == mrYes) {
      EXPECT_EQ(services.DebugWindowMode, 0);
      // Accepting the offer clears the error. Declining leaves 58, with the original number 47
      // kept in LastOfferedError.
      EXPECT_EQ(kov::Run.ErrorCode, 0);
    } else {
      EXPECT_EQ(services.DebugWindowMode, -1);
      EXPECT_EQ(kov::Run.ErrorCode, 58) << "declined: the caller treats it as cancelled";
      EXPECT_EQ(kov::Run.LastOfferedError, 47);
    }
    TearDown();
  }
}

TEST_F(InteractiveSolve, TheIterationLimitOffersTheResidualsWindow) {
  ui.Answer = mrYes;
  Run("x^2+y^2+1=0\nx-y=0");
  // Unlike the offer of the Debug window, accepting this one does not clear the error: 58 stays,
  // and the real cause, 57, is in LastOfferedError.
  EXPECT_EQ(kov::Run.ErrorCode, 58);
  EXPECT_EQ(kov::Run.LastOfferedError, 57);
  ASSERT_FALSE(ui.Shown.empty());
  EXPECT_NE(ui.Shown.back().find("Residuals"), std::string::npos);
  EXPECT_EQ(services.ResidualsShown, 1);
  EXPECT_FALSE(Workspace.SolutionAvailable);
}

TEST_F(InteractiveSolve, ADistributableProgramShowsNoResidualsOffer) {
  // The prepared answer is still the default mrYes, so a count of 0 below means that the window
  // was not offered, not that it was declined.
  kov::Run.DistributableMode = true;
  Run("x^2+y^2+1=0\nx-y=0");
  EXPECT_EQ(kov::Run.ErrorCode, 58);
  ASSERT_FALSE(ui.Shown.empty());
  EXPECT_EQ(ui.Shown.back().find("The Residuals"), std::string::npos) << ui.Shown.back();
  EXPECT_NE(ui.Shown.back().find("250 iterations"), std::string::npos) << ui.Shown.back();
  EXPECT_EQ(services.ResidualsShown, 0);
}

TEST(SolveE2E, TheCheckEntryCompilesOnlyWhatIsNotCompiled) {
  StartBatchEngine(FindDataFolder(""));
  ResetWorkspace();
  HeadlessEditor().SetText("x+y=3; x-y=1");
  CheckEquations(false);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_TRUE(Workspace.Compiled);
  EXPECT_FALSE(Workspace.SolutionAvailable) << "a check never leaves a solution";
  EXPECT_EQ(Workspace.CurrentProblem, Workspace.MainProblem);
  EXPECT_EQ(Workspace.MainProblem->Model.EquationsToSolve, 2);
  // Compiled equations are not compiled again by a check.
  HeadlessEditor().SetText("x+y=3; x-y=1; z=1");
  // The editor now holds three equations, but the Compiled flag is still set, so the check keeps
  // the old result and the count stays 2.
  CheckEquations(false);
  EXPECT_EQ(Workspace.MainProblem->Model.DisplayCount, 2);
  // Clearing the flag by hand forces the next check to read the changed text, and z brings the
  // count to 3.
  Workspace.Compiled = false;
  CheckEquations(false);
  EXPECT_EQ(Workspace.MainProblem->Model.DisplayCount, 3);
  kov::Run.CheckOnly = false;
}

TEST(SolveE2E, TheDoLastBlockIsSolvedWithTheSolution) {
  // The block stands before x-y=1, without which x and y are not determined. It must therefore
  // wait for the main equations: z = 2*10 = 20 and w = 20+1 = 21.
  const TBatchResult r = kovtest::SolveFresh("x+y=3\n$DOLAST\nz=x*10; w=z+y\n$ENDDOLAST\nx-y=1");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto got = kovtest::OutputValues(r.Output);
  EXPECT_EQ(got.at("z"), "20") << "x = 2 from the main text";
  EXPECT_EQ(got.at("w"), "21");
}

TEST(SolveE2E, EveryExampleSolves) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KOV_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".txt") continue;
    // A document that a macro of the same name opens gets values from it.
    std::filesystem::path macro = entry.path();
    // The call replace_extension changes the path macro itself and returns it, which is why a copy
    // of the entry's path is used.
    if (std::filesystem::exists(macro.replace_extension(".emf"))) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const TBatchResult r = kovtest::SolveFresh(ss.str());
    if (entry.path().filename() == "residuals_tour.txt") {
      // The tour of the Residuals window shows a block that cannot be solved:
      // it must fail, and with the offer of that window.
      EXPECT_NE(r.ExitCode, 0) << entry.path();
      EXPECT_NE(r.ErrorOutput.find("Show Residuals Window?"), std::string::npos) << r.ErrorOutput;
      // The tour is left out of count, which holds only the examples that are expected to solve.
      continue;
    }
    EXPECT_EQ(r.ExitCode, 0) << entry.path() << ": " << r.ErrorOutput;
    ++count;
    if (entry.path().filename() == "pipe_flow.txt") {
      // Hand calculation: Re = 998*2*0.05/0.001; f = 0.316/Re^0.25;
      // DELTAP = f*(30/0.05)*998*2^2/2.
      const auto got = kovtest::OutputValues(r.Output);
      const double re = 998.0 * 2 * 0.05 / 0.001;
      const double f = 0.316 / std::pow(re, 0.25);
      // Re = 998*2*0.05/0.001 = 99800. In DELTAP the factor 600 is 30/0.05 and the last 2 is
      // 2^2/2; in Q, 0.0025 is the diameter squared.
      EXPECT_NEAR(std::stod(got.at("Re")), 99800.0, 1e-9);
      EXPECT_NEAR(std::stod(got.at("DELTAP")), f * 600 * 998 * 2, 1e-6);
      EXPECT_NEAR(std::stod(got.at("Q")), 2 * 3.14159265358979 * 0.0025 / 4, 1e-15);
    }
  }
  // Guards against a folder with hardly any examples, for which the loop would pass without having
  // tested much.
  EXPECT_GE(count, 4);
}

TEST(SolveE2E, TheToolPrintsValuesAndErrors) {
  const kovtest::TTempFolder folder("tool");
  const std::string dir = folder.Dir();
  {
    // The file names are appended directly, so Dir() has to end in a separator. Each stream is a
    // temporary that closes at the end of its statement, so the files are complete before the tool
    // reads them.
    std::ofstream(dir + "ok.txt") << "x+y=3\nx-y=1\ns$='caf\xC3\xA9'\n";
    std::ofstream(dir + "bad.txt") << "x=3\nx=4\n";
  }
  const std::string tool = KOVSOLVE_PATH;
  EXPECT_EQ(std::system((tool + " " + dir + "ok.txt > " + dir + "ok.out").c_str()), 0);
  std::ifstream out(dir + "ok.out");
  std::stringstream ss;
  ss << out.rdbuf();
  EXPECT_EQ(ss.str(), "s$='caf\xC3\xA9'\nx=2\ny=1\n") << "UTF-8 in, UTF-8 out";
  // Only the error stream is redirected to the file, so the check below also shows that messages
  // go there and not to the normal output.
  const int rc = std::system((tool + " " + dir + "bad.txt 2> " + dir + "bad.err").c_str());
  EXPECT_NE(rc, 0);
  std::ifstream err(dir + "bad.err");
  std::string line;
  std::getline(err, line);
  EXPECT_EQ(line.rfind("Error 310: ", 0), 0u) << line;
  // The Check command prints the statistics line.
  EXPECT_EQ(std::system((tool + " --check " + dir + "ok.txt > " + dir + "check.out").c_str()), 0);
  std::ifstream check(dir + "check.out");
  std::getline(check, line);
  // The string variable s$ counts like the numeric ones, which makes three equations and three
  // variables.
  EXPECT_NE(line.find("3 equations and 3 variables"), std::string::npos) << line;
  // An include named relative to the document, run from another folder.
  std::filesystem::create_directories(dir + "parts");
  std::ofstream(dir + "parts/a.txt") << "a = 5 {five}\n";
  std::ofstream(dir + "inc.txt") << "$INCLUDE parts/a.txt\nb = 2*a\n";
  // Changing to the root folder first means that parts/a.txt can be found only by way of the
  // document's own folder. The tool and document paths must be absolute for this.
  EXPECT_EQ(std::system(("cd / && " + tool + " " + dir + "inc.txt > " + dir + "inc.out").c_str()), 0);
  std::ifstream inc(dir + "inc.out");
  std::stringstream incText;
  incText << inc.rdbuf();
  EXPECT_EQ(incText.str(), "a=5\nb=10\n");
}

// What a solved problem keeps per equation of a large text: its equation and
// variable records, code, incidence elements and factors, each sized by what
// a statement needs. A record grown for rare uses (what only calls,
// literals or routines need belongs in the side record made on first use),
// or a copy of the text kept through the solve, shows here as many bytes per
// equation.
TEST(SolveE2E, ALargeProblemKeepsLittleMemoryPerEquation) {
  constexpr int N = 10000;
  std::string text;
  // Each unknown is tied to its neighbours, so the equations form one coupled chain with at most
  // three unknowns per row. The first and last rows lack one neighbour.
  for (int i = 1; i <= N; ++i) {
    text += "x[" + std::to_string(i) + "]^3 + 2*x[" + std::to_string(i) + "]";
    if (i > 1) text += " - 0.5*x[" + std::to_string(i - 1) + "]";
    if (i < N) text += " - 0.5*x[" + std::to_string(i + 1) + "]";
    text += " = 1\r\n";
  }
  StartBatchEngine(FindDataFolder(""));
  auto inUse = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;  // the heap's chunks and the mapped ones
  };
  // Taken after the engine has started and the text has been built, so neither is counted in the
  // difference.
  const size_t before = inUse();
  const TBatchResult r = SolveEquationsText(text, false);
  // The result r is still alive at this point, so its output text is part of the bytes counted.
  const size_t kept = inUse() - before;
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  // Far from the ends every unknown is the real root of x^3 + x - 1 = 0
  // (Cardano's formula).
  const double q = std::sqrt(0.25 + 1.0 / 27.0);
  // Where neighbours are equal, 2x - 0.5x - 0.5x leaves x, hence x^3 + x = 1 with the root 0.6823.
  // The second term is the cube root of a negative number, which cbrt handles and pow would not.
  const double root = std::cbrt(0.5 + q) + std::cbrt(0.5 - q);
  EXPECT_NEAR(static_cast<double>(kovtest::NumericValues(r.Output)["x[5000]"]), root, 1e-9);
  // The limit for the whole problem is 12.5 million bytes, that is 1250 for each of the 10000
  // equations.
  EXPECT_LT(kept / N, 1250u) << kept << " bytes kept";
}

}  // namespace

// A value of zero is zero: an explicit equation whose other side is 0 (or a
// function of such a value) neither prints "-0" nor keeps a negative zero
// that a table or a document would store. The enthalpy of R134a's saturated
// liquid at -40 C is 0 by the reference state of the refrigerant tables.
TEST(SolveE2E, AZeroValueIsNeverANegativeZero) {
  // The second case negates a zero, which in floating point gives -0, and names y before x is
  // known. The printed text is compared as a whole.
  const struct {
    const char* text;
    const char* output;
  } cases[] = {
      {"x = 1 - 1\ny = sqrt(x)\n", "x=0\ny=0\n"},
      {"y = -x\nx = 0\n", "x=0\ny=0\n"},
      {"h = Enthalpy(R134a, T=-40, x=0)\n", "h=0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TBatchResult r = kovtest::SolveFresh(c.text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    EXPECT_EQ(r.Output, c.output);
    const TProblemRec* m = Workspace.MainProblem;
    // The sign bit is tested because -0.0 == 0.0 is true, so a comparison of values could not tell
    // them apart. DisplayList is read from index 1 up to and including DisplayCount.
    for (int i = 1; i <= m->Model.DisplayCount; ++i)
      EXPECT_FALSE(std::signbit(m->Var(m->Model.DisplayList[i])->Value)) << m->Var(m->Model.DisplayList[i])->Name;
  }
}
