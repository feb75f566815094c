// End to end: the user's compiled routines (test libraries built from
// tests/outsidelibs) loaded by an explicit command and called from equations.
// Expected values are worked out by hand from what the routines compute:
// KOVTESTF(a, b) = a^2 + 2b; KOVTESTP(a, b : a+b, a*b);
// KOVTESTA(x1..xn : sum, n); KOVTRIPLE(x) = 3x; KOVSWAP(a, b : b, a).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/CommandState.h"
#include "app/UserLibraryFolder.h"
#include "core/EquationEditor.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "e2e/E2eSupport.h"
#include "core/Settings.h"
#include "solver/OutsideCalls.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

const std::string LibDir = KOV_OUTSIDE_LIB_DIR;

class OutsideRoutines : public ::testing::Test {
 protected:
  void SetUp() override {
    kovtest::SolveFresh("x = 1");
    for (const char* f : {"kovtestf.dlf", "kovtestp.dlp", "kovtesta.fdl", "kovtestm.so"})
      ASSERT_TRUE(LoadCompiledLibraryFile(LibDir + "/" + f)) << f;
  }
  static long double Value(const kov::TBatchResult& r, const std::string& name) {
    const auto v = kovtest::NumericValues(r.Output);
    auto it = v.find(name);
    return it == v.end() ? -12345.0L : it->second;
  }
};

TEST_F(OutsideRoutines, FunctionsAreCalledFromEquations) {
  // 3^2 + 2*4 = 17; a text argument handed back unchanged is no error.
  auto r = kovtest::SolveFresh("y = KOVTESTF(3, 4)\nz = kovtestf('hello', 3, 4) + 1");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "y")), 17.0, 1e-8);
  EXPECT_NEAR(static_cast<double>(Value(r, "z")), 18.0, 1e-8);
  // A routine of a library of several routines, here solved for its input:
  // 3x = 12 gives x = 4.
  r = kovtest::SolveFresh("KOVTRIPLE(x) = 12");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "x")), 4.0, 1e-9);
}

TEST_F(OutsideRoutines, ErrorTextOfARoutineBecomesTheMessage) {
  auto r = kovtest::SolveFresh("y = KOVTESTF('fail', 1, 2)");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.MessageNumber, 100);
  EXPECT_NE(r.ErrorOutput.find("KOVTESTF was asked to fail"), std::string::npos) << r.ErrorOutput;
  r = kovtest::SolveFresh("CALL KOVTESTP('fail', 1, 2 : s, p)");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.ErrorOutput.find("KOVTESTP was asked to fail"), std::string::npos) << r.ErrorOutput;
}

// An outside procedure computes with real numbers and cannot say what became
// of an imaginary part: in complex mode its CALL is refused by name (the
// same call in real numbers works).
TEST_F(OutsideRoutines, ProcedureInComplexModeIsRefusedByName) {
  for (const char* text : {"$Complex On i\nx = 2\nCALL KOVTESTP(x, 5 : s, p)",
                           "$Complex On i\nx = 2 + i\nCALL KOVTESTP(x, 5 : s, p)",
                           "$Complex On i\ncall kovtestp(2, 5 : s, p)"}) {
    const auto r = kovtest::SolveFresh(text);
    EXPECT_EQ(r.ExitCode, 1) << text;
    EXPECT_EQ(r.MessageNumber, 261) << text << "\n" << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find("Outside procedure KOVTESTP is not implemented for complex numbers."),
              std::string::npos)
        << r.ErrorOutput;
  }
  const auto r = kovtest::SolveFresh("x = 2\nCALL KOVTESTP(x, 5 : s, p)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "s")), 7.0, 1e-8);
}

TEST_F(OutsideRoutines, ChainProcedureIsCalledOncePerInputSetAndSolve) {
  const int64_t before = Outside.CallsMade;
  auto r = kovtest::SolveFresh("CALL KOVTESTP(2, 5 : s, p)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "s")), 7.0, 1e-8);
  EXPECT_NEAR(static_cast<double>(Value(r, "p")), 10.0, 1e-8);
  // Two outputs used by two equations: one call.
  EXPECT_EQ(Outside.CallsMade - before, 1);
  // The next Solve calls again (the routine may depend on files).
  r = kovtest::SolveFresh("CALL KOVTESTP(2, 5 : s, p)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Outside.CallsMade - before, 2);
  // Solved for an input: a + 3 = 10 and a*3 = p give a = 7, p = 21.
  r = kovtest::SolveFresh("CALL KOVTESTP(a, 3 : 10, p)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "a")), 7.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value(r, "p")), 21.0, 1e-9);
}

TEST_F(OutsideRoutines, MemoSkipsOnlyEqualCalls) {
  TExternalRoutine* p = FindExternalProcedure("KOVTESTP");
  ASSERT_NE(p, nullptr);
  ClearOutsideCallMemos();
  std::vector<double> out;
  const int64_t before = Outside.CallsMade;
  ASSERT_TRUE(CallExternalProcedure(*p, {1, 2}, 0, 2, out));
  ASSERT_TRUE(CallExternalProcedure(*p, {1, 2}, 0, 2, out));
  EXPECT_EQ(Outside.CallsMade - before, 1);
  // Only the text argument changes: called again.
  const int idx = AddStringConstant("other text");
  ASSERT_TRUE(CallExternalProcedure(*p, {1, 2}, idx, 2, out));
  EXPECT_EQ(Outside.CallsMade - before, 2);
  // After a failed call with the same inputs the routine is called again.
  const int fail = AddStringConstant("fail");
  kov::Run.ErrorCode = 0;
  EXPECT_FALSE(CallExternalProcedure(*p, {1, 2}, fail, 2, out));
  kov::Run.ErrorCode = 0;
  EXPECT_FALSE(CallExternalProcedure(*p, {1, 2}, fail, 2, out));
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(Outside.CallsMade - before, 4);
}

// An array-form answer that came back infinite is handed out once more from
// the memo, but the next evaluation with the same inputs calls the routine.
TEST_F(OutsideRoutines, ArrayProcedureMemoOfAnInfiniteOutputCallsAgain) {
  TExternalRoutine* a = FindExternalProcedure("KOVTESTA");
  ASSERT_NE(a, nullptr);
  ClearOutsideCallMemos();
  std::vector<double> out;
  const int64_t before = Outside.CallsMade;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(CallFortranProcedure(*a, {7777, 1}, 0, 2, out)) << i;
    EXPECT_TRUE(std::isinf(out[0])) << i;
    EXPECT_EQ(out[1], 2.0) << i;
  }
  // Called, taken from the memo, called again.
  EXPECT_EQ(Outside.CallsMade - before, 2);
  // Finite answers stay in the memo.
  ASSERT_TRUE(CallFortranProcedure(*a, {1, 2}, 0, 2, out));
  ASSERT_TRUE(CallFortranProcedure(*a, {1, 2}, 0, 2, out));
  ASSERT_TRUE(CallFortranProcedure(*a, {1, 2}, 0, 2, out));
  EXPECT_EQ(Outside.CallsMade - before, 3);
  EXPECT_EQ(out[0], 3.0);
}

TEST_F(OutsideRoutines, ArrayProcedureAndItsErrorCode) {
  auto r = kovtest::SolveFresh("CALL KOVTESTA(1, 2, 3.5 : t, n)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "t")), 6.5, 1e-8);
  EXPECT_NEAR(static_cast<double>(Value(r, "n")), 3.0, 1e-8);
  // Error code 3 with an empty text: message 324 names the code and routine.
  r = kovtest::SolveFresh("CALL KOVTESTA(-1, 2 : t, n)");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.MessageNumber, 324);
  EXPECT_NE(r.ErrorOutput.find("Error 3 in external routine KOVTESTA."), std::string::npos)
      << r.ErrorOutput;
  // A call with many inputs uses arrays large enough for them.
  r = kovtest::SolveFresh(
      "CALL KOVTESTA(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24 : t, n)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "t")), 300.0, 1e-8);  // 24*25/2
  EXPECT_NEAR(static_cast<double>(Value(r, "n")), 24.0, 1e-8);
  // A range of array elements passes each element: 1 + 2 + 4 = 7 over 3
  // inputs; KOVTESTF(2, 4) = 4 + 8 = 12.
  r = kovtest::SolveFresh(
      "x[1..3] = [1, 2, 4]\nCALL KOVTESTA(x[1..3] : t, n)\ny = KOVTESTF(x[2..3])");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "t")), 7.0, 1e-8);
  EXPECT_NEAR(static_cast<double>(Value(r, "n")), 3.0, 1e-8);
  EXPECT_NEAR(static_cast<double>(Value(r, "y")), 12.0, 1e-8);
  // A range among the outputs takes one output per element: total 7, count 3
  // into o[1] and o[2]; the chain form too: 2 + 5 = 7, 2 * 5 = 10.
  r = kovtest::SolveFresh("CALL KOVTESTA(1, 2, 4 : o[1..2])\nCALL KOVTESTP(2, 5 : q[1..2])");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "o[1]")), 7.0, 1e-8);
  EXPECT_NEAR(static_cast<double>(Value(r, "o[2]")), 3.0, 1e-8);
  EXPECT_NEAR(static_cast<double>(Value(r, "q[1]")), 7.0, 1e-8);
  EXPECT_NEAR(static_cast<double>(Value(r, "q[2]")), 10.0, 1e-8);
}

TEST_F(OutsideRoutines, LibraryOfSeveralRoutines) {
  // "KOVTRIPLE,,KOVFAULT": the empty name is skipped; KOVABSENT is named
  // but not exported, so only it is missing.
  EXPECT_NE(FindExternalFunction("KOVTRIPLE"), nullptr);
  EXPECT_NE(FindExternalFunction("KOVFAULT"), nullptr);
  EXPECT_NE(FindExternalProcedure("KOVSWAP"), nullptr);
  EXPECT_EQ(FindExternalProcedure("KOVABSENT"), nullptr);
  EXPECT_TRUE(FindExternalFunction("KOVTRIPLE")->OwnsModule);
  EXPECT_FALSE(FindExternalFunction("KOVFAULT")->OwnsModule);
  auto r = kovtest::SolveFresh("CALL KOVSWAP(1, 2 : a, b)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "a")), 2.0, 1e-8);
  EXPECT_NEAR(static_cast<double>(Value(r, "b")), 1.0, 1e-8);
}

// The help of a routine of a library of several routines is the library's:
// its name with ".CHM", ".HLP" or ".HTM" (the first that exists, the
// extension written either way) for a function; for a procedure the
// library's ".CHM", else a ".HTM" or ".HLP" page of the procedure's own name.
// The help menu of the external libraries then lists the library once.
TEST_F(OutsideRoutines, RoutinesOfALibraryOfSeveralShareTheLibrarysHelp) {
  struct Case {
    std::string library;             // the file name the library is copied to
    std::vector<std::string> files;  // help files beside it
    std::string function, procedure; // the help files found ("" none)
  } cases[] = {
      {"kovtestm.so", {"kovtestm.CHM"}, "kovtestm.CHM", "kovtestm.CHM"},
      {"kovtestm.so", {"kovtestm.chm", "kovtestm.HLP"}, "kovtestm.chm", "kovtestm.chm"},
      {"kovtestm.so", {"kovtestm.hlp", "kovtestm.HTM"}, "kovtestm.hlp", ""},
      {"kovtestm.so", {"kovtestm.HTM", "KOVSWAP.HTM", "KOVSWAP.HLP"}, "kovtestm.HTM", "KOVSWAP.HTM"},
      {"kovtestm.so", {"KOVTRIPLE.HLP", "KOVTRIPLE.HTM", "KOVSWAP.HLP"}, "", "KOVSWAP.HLP"},
      {"Multi.DLL", {"Multi.CHM"}, "Multi.CHM", "Multi.CHM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library + " with " + c.files.front());
    UnloadOutsideRoutines();
    kovtest::TTempFolder folder("libhelp");
    const std::string dir = folder.Path().string() + "/";
    std::filesystem::copy_file(LibDir + "/kovtestm.so", dir + c.library);
    for (const std::string& f : c.files) std::ofstream(dir + f) << "help\n";
    ASSERT_TRUE(LoadCompiledLibraryFile(dir + c.library));
    const TExternalFunction* f = FindExternalFunction("KOVTRIPLE");
    const TExternalRoutine* p = FindExternalProcedure("KOVSWAP");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(f->HelpFile, c.function.empty() ? "" : dir + c.function);
    EXPECT_EQ(p->HelpFile, c.procedure.empty() ? "" : dir + c.procedure);
    // Every routine of the library names the same help file: one menu entry.
    EXPECT_EQ(FindExternalFunction("KOVFAULT")->HelpFile, f->HelpFile);
    if (c.function == c.procedure && !c.function.empty()) {
      BuildLibraryHelpMenu(LoadedRoutineHelpSources());
      EXPECT_EQ(Commands.UserLibrary.LibraryHelpFiles, std::vector<std::string>{dir + c.function});
    }
    UnloadOutsideRoutines();
  }
}

TEST_F(OutsideRoutines, FaultInsideARoutineIsReportedNotACrash) {
  auto r = kovtest::SolveFresh("y = KOVFAULT(1)");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.ErrorOutput.find("An unresolvable error was encountered while trying to access KOVFAULT"),
            std::string::npos)
      << r.ErrorOutput;
  // In an array-form routine: the message is shown at once and the
  // calculation stops.
  ForgetReportedMessage();
  r = kovtest::SolveFresh("CALL KOVAFAULT(1 : a)");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(LastReportedMessage().find("while trying to access KOVAFAULT"), std::string::npos)
      << LastReportedMessage() << " / " << r.ErrorOutput;
  // The program goes on working afterwards.
  r = kovtest::SolveFresh("y = KOVTRIPLE(2)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "y")), 6.0, 1e-8);
}

// kovsolve --userlib with the current folder, "." or "./" as a user types
// it, loads the compiled routines there: the folder "." once lost its slash
// and "." + "kovtestf.dlf" named a file that is not there.
TEST_F(OutsideRoutines, KovsolveLoadsTheCompiledLibrariesOfTheCurrentFolder) {
  kovtest::TTempFolder dir("outside_dot");
  std::filesystem::copy_file(LibDir + "/kovtestf.dlf", dir / "kovtestf.dlf");
  std::ofstream(dir / "calls.txt") << "y = KOVTESTF(3, 4)\n";
  for (const char* folder : {".", "./"}) {
    const std::string command = "cd '" + dir.Path().string() + "' && " + kovtest::BoundedRun() + KOVSOLVE_PATH +
                                " --userlib " + folder + " calls.txt > out 2> err";
    const int rc = std::system(command.c_str());
    std::ifstream o(dir / "out"), e(dir / "err");
    const std::string out((std::istreambuf_iterator<char>(o)), std::istreambuf_iterator<char>());
    const std::string err((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(rc)) << folder;
    EXPECT_EQ(WEXITSTATUS(rc), 0) << folder << ": " << out << err;
    // 3^2 + 2*4 = 17.
    EXPECT_NE(out.find("y=17"), std::string::npos) << folder << ": " << out << err;
    EXPECT_EQ(err.find("cannot open"), std::string::npos) << folder << ": " << err;
  }
}

// What kovsolve says before the solve (a library that cannot be loaded)
// reaches the terminal in UTF-8 as the rest of its output does: an accented
// name came out as a lone Windows-1252 byte.
TEST_F(OutsideRoutines, KovsolveSaysALibrarysAccentedNameInUtf8) {
  kovtest::TTempFolder dir("outside_utf8");
  std::ofstream(dir / "calls.txt") << "y = 1\n";
  const std::string command = "cd '" + dir.Path().string() + "' && " + kovtest::BoundedRun() + KOVSOLVE_PATH +
                              " --library 'absent \xC3\xA9.dlf' calls.txt > out 2> err";
  const int rc = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  std::ifstream e(dir / "err");
  const std::string err((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
  EXPECT_NE(err.find("absent \xC3\xA9.dlf"), std::string::npos) << err;
  EXPECT_EQ(err.find("absent \xE9"), std::string::npos) << err;
}

TEST_F(OutsideRoutines, BadLibrariesGiveMessages) {
  kovtest::TTempFolder folder("outside");
  const std::string notLibrary = folder.Path().string() + "/bad.dlp";
  std::ofstream(notLibrary) << "not a shared object\n";
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {folder.Path().string() + "/missing.dlf", "occurred while reading MISSING.DLF"},
      {notLibrary, "occurred while reading BAD.DLP"},
      {LibDir + "/kovnoentry.dlf", "Did not find function KOVNOENTRY"},
  };
  for (const Case& c : cases) {
    ForgetReportedMessage();
    EXPECT_TRUE(LoadCompiledLibraryFile(c.path));
    EXPECT_NE(LastReportedMessage().find(c.message), std::string::npos)
        << c.path << ": " << LastReportedMessage();
  }
  EXPECT_EQ(FindExternalFunction("KOVNOENTRY"), nullptr);
  EXPECT_EQ(FindExternalProcedure("BAD"), nullptr);
  // The procedure named by the library but not exported.
  ForgetReportedMessage();
  const size_t count = Outside.ExternalProcedureList.size();
  LoadDLLRoutines(LibDir, "kovtestm.so");  // already loaded: only KOVABSENT is tried again
  EXPECT_EQ(Outside.ExternalProcedureList.size(), count);
  EXPECT_NE(LastReportedMessage().find("Did not find procedure KOVABSENT"), std::string::npos)
      << LastReportedMessage();
}

// A procedure the program serves itself goes through the same CALL path.
TEST_F(OutsideRoutines, BuiltinProcedureRecord) {
  auto halves = [](char* s, int32_t, TExternalValueNode* in, TExternalValueNode* out) {
    if (std::string(s) == "bad") std::strcpy(s, "halves: bad text");
    for (; in && out; in = in->Next, out = out->Next) out->Value = in->Value / 2;
  };
  // A built-in record outlasts every reset, as the program's own do: the
  // test takes it out again, so that it runs the same however often it runs.
  struct TTakeOut {
    ~TTakeOut() {
      std::erase_if(Outside.ExternalProcedureList, [](const auto& r) { return r->Name == "KOVHALVES"; });
    }
  } takeOut;
  EXPECT_TRUE(AddBuiltinProcedureRecord("KOVHALVES", halves, nullptr));
  EXPECT_FALSE(AddBuiltinProcedureRecord("KOVHALVES", halves, nullptr));  // no duplicate
  auto r = kovtest::SolveFresh("CALL KOVHALVES(3, 5 : a, b)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "a")), 1.5, 1e-12);
  EXPECT_NEAR(static_cast<double>(Value(r, "b")), 2.5, 1e-12);
  r = kovtest::SolveFresh("CALL KOVHALVES('bad', 3 : a)");
  EXPECT_NE(r.ErrorOutput.find("halves: bad text"), std::string::npos) << r.ErrorOutput;
}

// The names of outside routines are written in the equations window as the
// library names them (upper case), whatever the text typed.
TEST_F(OutsideRoutines, OutsideNamesAreRespelledInTheEditor) {
  auto r = kovtest::SolveFresh("y = kovTestF(3, 4)\ncall KovTestP(2, 5 : s, p)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(EquationEditor().Text(), "y = KOVTESTF(3, 4)\ncall KOVTESTP(2, 5 : s, p)");
}

TEST_F(OutsideRoutines, SyntaxQuery) {
  EXPECT_EQ(ExternalFunctionSyntax(*FindExternalFunction("KOVTESTF")), "Y = KOVTESTF(a, b)");
  EXPECT_EQ(ExternalProcedureSyntax(*FindExternalProcedure("KOVTESTP")),
            "CALL KOVTESTP(a, b : sum, product)");
  EXPECT_EQ(ExternalProcedureSyntax(*FindExternalProcedure("KOVTESTA")),
            "CALL KOVTESTA(x1, ..., xn : total, n)");
}

// kovsolve loads the libraries it is given on its command line and calls
// them from the text; a $INCLUDE of a library in the text alone is refused
// (no one to ask), and only --library makes it load.
TEST_F(OutsideRoutines, KovsolveLoadsOnlyTheLibrariesItIsGiven) {
  kovtest::TTempFolder folder("outside_kovsolve");
  const std::string dir = folder.Path().string() + "/";
  std::ofstream(dir + "calls.txt") << "y = KOVTESTF(3, 4)\nCALL KOVTESTP(y, 1 : s, p)\n"
                                   << "CALL KOVTESTA(1, 2 : t, n)\n";
  std::ofstream(dir + "include.txt") << "$INCLUDE " << LibDir << "/kovtestf.dlf\ny = KOVTESTF(1, 1)\n";
  auto run = [&](const std::string& args, std::string& out, std::string& err) {
    const int rc = std::system((kovtest::BoundedRun() + std::string(KOVSOLVE_PATH) + " " + args + " > " +
                                dir + "out 2> " + dir + "err").c_str());
    std::ifstream o(dir + "out"), e(dir + "err");
    out.assign(std::istreambuf_iterator<char>(o), std::istreambuf_iterator<char>());
    err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  std::string out, err;
  const std::string libs = " --library " + LibDir + "/kovtestf.dlf --library " + LibDir +
                           "/kovtestp.dlp --library " + LibDir + "/kovtesta.fdl ";
  ASSERT_EQ(run(libs + dir + "calls.txt", out, err), 0) << err;
  const auto v = kovtest::NumericValues(out);
  // y = 3^2 + 2*4 = 17; s = 17 + 1, p = 17 * 1; t = 1 + 2, n = 2.
  EXPECT_NEAR(static_cast<double>(v.at("y")), 17.0, 1e-8);
  EXPECT_NEAR(static_cast<double>(v.at("s")), 18.0, 1e-8);
  EXPECT_NEAR(static_cast<double>(v.at("p")), 17.0, 1e-8);
  EXPECT_NEAR(static_cast<double>(v.at("t")), 3.0, 1e-8);
  EXPECT_NEAR(static_cast<double>(v.at("n")), 2.0, 1e-8);
  EXPECT_EQ(run(dir + "include.txt", out, err), 1);
  EXPECT_NE(err.find("named by $INCLUDE was not loaded"), std::string::npos) << err;
  ASSERT_EQ(run("--library " + LibDir + "/kovtestf.dlf " + dir + "include.txt", out, err), 0) << err;
  EXPECT_NE(out.find("y=3"), std::string::npos) << out;
  // A library that is missing: its message, and no crash.
  EXPECT_EQ(run("--library " + dir + "nothere.dlf " + dir + "calls.txt", out, err), 1);
  EXPECT_NE(err.find("occurred while reading NOTHERE.DLF"), std::string::npos) << err;
}

// In-process: the headless interface answers questions with Yes, yet a
// $INCLUDE of a library that is not loaded is still refused; checking
// the equations never loads one either.
TEST_F(OutsideRoutines, IncludeOfALibraryIsRefusedWithoutTheUser) {
  const std::string lib = LibDir + "/kovnoentry.dlf";
  for (bool check : {false, true}) {
    auto r = kovtest::SolveFresh("$INCLUDE " + lib + "\nx = 1", check);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.ErrorOutput.find("named by $INCLUDE was not loaded"), std::string::npos)
        << r.ErrorOutput;
  }
  EXPECT_FALSE(IsCompiledLibraryLoaded(lib));
}

}  // namespace

TEST_F(OutsideRoutines, JanafIsCalledThroughTheProcedureCall) {
  // CO2 at 1000 K from the JANAF thermochemical tables (NIST-JANAF, 4th ed.):
  // Cp = 54.308 J/mol-K, S = 269.299 J/mol-K, H - H(298.15) = 33.397 kJ/mol
  // with the enthalpy of formation -393.522 kJ/mol: H = -360.125 kJ/mol.
  auto r = kovtest::SolveFresh("CALL JANAF('CO2', 1000 : cp, h, s)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "cp")), 54.308, 54.308 * 1e-3);
  EXPECT_NEAR(static_cast<double>(Value(r, "s")), 269.299, 269.299 * 1e-3);
  EXPECT_NEAR(static_cast<double>(Value(r, "h")), -360125.0, 360125.0 * 1e-3);
  // An unknown substance comes back as the procedure's message.
  r = kovtest::SolveFresh("CALL JANAF('NOTHING', 1000 : cp, h, s)");
  EXPECT_NE(r.ExitCode, 0);
  EXPECT_NE(r.ErrorOutput.find("NOTHING was not found"), std::string::npos) << r.ErrorOutput;
}

TEST_F(OutsideRoutines, OutsidePropertyLibraryWithoutItsFolderSaysWhereItIsSet) {
  kov::Settings.RefpropFolder.clear();
  const auto r = kovtest::SolveFresh("CALL KOVREFP6('R32', 1, 300, 1000 : T, P)");
  EXPECT_NE(r.ExitCode, 0);
  EXPECT_NE(r.ErrorOutput.find("set in the Preferences"), std::string::npos) << r.ErrorOutput;
}
