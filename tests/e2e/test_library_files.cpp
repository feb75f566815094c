// End to end: libraries of the user's routines written in the equation
// language, loaded by the loader (as the Load Library command, kovsolve
// --library and the start-up scan do) and by $INCLUDE, then called from
// equations. Expected values are worked out by hand from the routines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "app/BatchSolve.h"
#include "app/CommandState.h"
#include "app/UserLibraryFolder.h"
#include "compiler/LibraryFiles.h"
#include "core/EquationEditor.h"
#include "core/ProgramState.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "core/MessageNumbers.h"
#include "core/Settings.h"
#include "e2e/E2eSupport.h"
#include "solver/EquationError.h"
#include "solver/SolveState.h"

using namespace kov;

namespace {

// sq(x) = x^2; sumprod(a, b : a + b, a*b); twice(a : 2a) as a Module.
const char* const GoodLibrary =
    "{ routines of the user }\n"
    "FUNCTION sq(x)\n"
    "  sq := x*x\n"
    "END\n"
    "\n"
    "PROCEDURE sumprod(a, b : s, &\n"
    "  p)\n"
    "  s := a + b\n"
    "  p := a*b\n"
    "END\n"
    "\n"
    "MODULE twice(a : b)\n"
    "  b = 2*a\n"
    "END\n";

// Defined out of name order; zeta calls mu: zeta(x) = 10x + 1.
const char* const UnsortedLibrary =
    "FUNCTION mu(x)\n"
    "  mu := 10*x\n"
    "END\n"
    "FUNCTION zeta(x)\n"
    "  zeta := mu(x) + 1\n"
    "END\n"
    "PROCEDURE alpha(x : y)\n"
    "  y := x - 1\n"
    "END\n";

// Its second routine has a syntax error (two operators in a row).
const char* const BadLibrary =
    "FUNCTION fine(x)\n"
    "  fine := x + 1\n"
    "END\n"
    "FUNCTION broken(x)\n"
    "  broken := x*/2\n"
    "END\n";

class LibraryFiles : public ::testing::Test {
 protected:
  kovtest::TTempFolder folder_{"library_files"};

  void SetUp() override { kovtest::SolveFresh("x = 1"); }
  void TearDown() override {
    // Library routines and Modules outlive documents: the next test starts
    // without them.
    StopBatchEngine();
    Workspace.LibraryFileList.clear();
    SetUserInterface(nullptr);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder_.Dir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static long double Value(const TBatchResult& r, const std::string& name) {
    const auto v = kovtest::NumericValues(r.Output);
    auto it = v.find(name);
    return it == v.end() ? -12345.0L : it->second;
  }
  static std::vector<std::string> RoutineNames() {
    std::vector<std::string> names;
    for (int32_t i = 1; i <= Workspace.RoutineCount; ++i)
      if (const TRoutineRec* r = Routine(i)) names.push_back(r->Name);
    return names;
  }
  static bool RunLogHas(const std::string& text) {
    for (const std::string& line : HeadlessUI().RunLog)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

// A Function, a Procedure (its header continued with "&") and a Module of a
// library are marked as the library's, survive new documents and are called
// from equations: sq(3) = 9; sumprod(2, 5) gives 7 and 10; twice(3) = 6.
TEST_F(LibraryFiles, LoadedLibraryRoutinesAreCalledFromEquations) {
  const std::string path = Write("mylib.lib", GoodLibrary);
  Write("mylib.chm", "help");
  EquationEditor().SetText("the document's text");
  ASSERT_TRUE(LoadLibraryFile(path, false));
  EXPECT_EQ(EquationEditor().Text(), "the document's text");  // the editor keeps its text
  const std::string full = LibraryPathOf(path);
  EXPECT_TRUE(IsLibraryTextLoaded(full));
  for (const char* name : {"SQ", "SUMPROD"}) {
    const TRoutineRec* r = Routine(FindRoutine(name));
    ASSERT_NE(r, nullptr) << name;
    EXPECT_EQ(r->LibraryRoutine, 1);
    EXPECT_EQ(r->LibraryFile, full);
    EXPECT_EQ(r->LibraryHelpFile, folder_.Dir() + "mylib.chm");
  }
  ASSERT_EQ(Workspace.LibraryFileList.size(), 1u);
  EXPECT_EQ(Workspace.LibraryFileList[0], full + '\x01' + folder_.Dir() + "mylib.chm");

  auto r = kovtest::SolveFresh("y = sq(3)\nCALL sumprod(2, 5 : s, p)\nCALL twice(3 : b)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "y")), 9.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value(r, "s")), 7.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value(r, "p")), 10.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value(r, "b")), 6.0, 1e-9);
  for (size_t k = 1; k < Workspace.ProblemList.size(); ++k)
    if (const TProblemRec* p = Workspace.ProblemList[k]; p && p->Model.UpperName == "TWICE") {
      EXPECT_EQ(p->Model.Library, 1);
      EXPECT_EQ(p->Model.LibraryFile, full);
      EXPECT_EQ(p->Model.TextStart, -1);
    }
}

// A document's Module or Subprogram may not take the name of a library's
// Module: it would silently replace it (twice(2) would give 16 here). A
// library Module's calls are numbered afresh by every compile.
TEST_F(LibraryFiles, ALibraryModuleKeepsItsNameAndNumbersItsCallsPerCompile) {
  ASSERT_TRUE(LoadLibraryFile(Write("mylib.lib", GoodLibrary), false));
  for (const char* kind : {"MODULE", "SUBPROGRAM"}) {
    auto r = kovtest::SolveFresh(std::string(kind) + " Twice(a : b)\n  b = 8*a\nEND\nCALL twice(2 : y2)");
    EXPECT_EQ(r.MessageNumber, 387) << kind << ": " << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find("external Module"), std::string::npos) << r.ErrorOutput;
  }
  for (int run = 1; run <= 3; ++run) {
    auto r = kovtest::SolveFresh("CALL twice(3 : b)");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    EXPECT_NEAR(static_cast<double>(Value(r, "b")), 6.0, 1e-9);
    for (size_t k = 1; k < Workspace.ProblemList.size(); ++k)
      if (const TProblemRec* p = Workspace.ProblemList[k]; p && p->Model.UpperName == "TWICE")
        EXPECT_EQ(p->Model.ArgumentVars[0], 1) << "run " << run;
  }
}

// $INCLUDE of a library compiles it into the pass, also after equations:
// a = 2, b = sq(a) = 4; sumprod(b, 1) gives 5 and 4. A second document
// calls the loaded routines without naming the library.
TEST_F(LibraryFiles, IncludeOfALibraryLoadsItOnce) {
  const std::string path = Write("mylib.lib", GoodLibrary);
  auto r = kovtest::SolveFresh("a = 2\n$INCLUDE " + path + "\nb = sq(a)\nCALL sumprod(b, 1 : s, p)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "b")), 4.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value(r, "s")), 5.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value(r, "p")), 4.0, 1e-9);
  EXPECT_TRUE(IsLibraryTextLoaded(LibraryPathOf(path)));
  r = kovtest::SolveFresh("$INCLUDE " + path + "\nc = sq(5)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "c")), 25.0, 1e-9);
  EXPECT_FALSE(RunLogHas("previously loaded"));  // an include asks nothing
  r = kovtest::SolveFresh("c = sq(6)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "c")), 36.0, 1e-9);
}

// Loading a library again asks first (the headless answer is OK, and the
// new text is read); Quiet leaves it loaded without asking; Cancel keeps
// the routines of the first load. First sq(2) = 4, then x^3: sq(2) = 8.
TEST_F(LibraryFiles, ReloadAsksUnlessQuiet) {
  const std::string path = Write("mylib.lib", GoodLibrary);
  ASSERT_TRUE(LoadLibraryFile(path, false));
  Write("mylib.lib", "FUNCTION sq(x)\n  sq := x*x*x\nEND\n");
  HeadlessUI().RunLog.clear();
  EXPECT_TRUE(LoadLibraryFile(path, true));
  EXPECT_FALSE(RunLogHas("previously loaded"));
  auto r = kovtest::SolveFresh("y = sq(2)");
  EXPECT_NEAR(static_cast<double>(Value(r, "y")), 4.0, 1e-9) << r.ErrorOutput;

  // An interactive user who cancels.
  struct TCancelling : THeadlessInterface {
    int ShowMessageBox(const std::string& text, int kind, int help, bool tb) override {
      THeadlessInterface::ShowMessageBox(text, kind, help, tb);
      return mrCancel;
    }
  } cancelling;
  SetUserInterface(&cancelling);
  kov::Run.BatchMode = false;
  EXPECT_TRUE(LoadLibraryFile(path, false));
  kov::Run.BatchMode = true;
  SetUserInterface(nullptr);
  ASSERT_EQ(cancelling.Shown.size(), 1u);
  EXPECT_EQ(cancelling.Shown[0], "Library file mylib.lib has been previously loaded.  Reload?");
  r = kovtest::SolveFresh("y = sq(2)");
  EXPECT_NEAR(static_cast<double>(Value(r, "y")), 4.0, 1e-9) << r.ErrorOutput;

  HeadlessUI().RunLog.clear();
  EXPECT_TRUE(LoadLibraryFile(path, false));
  EXPECT_TRUE(RunLogHas("Library file mylib.lib has been previously loaded.  Reload?"));
  r = kovtest::SolveFresh("y = sq(2)");
  EXPECT_NEAR(static_cast<double>(Value(r, "y")), 8.0, 1e-9) << r.ErrorOutput;
  // The routines of the first load that the new text lacks are gone.
  EXPECT_EQ(FindRoutine("SUMPROD"), 0);
}

// A library that replaces routines another library defined says so, naming
// the routine, the old file and the new one; No keeps the rest of that load
// quiet, and the next load asks again. The new definitions are the ones
// called: sq(3) = 27 and sumprod(2, 5) gives 10 and 7 after b.lib.
TEST_F(LibraryFiles, RedefinitionByAnotherLibraryIsAnnouncedUntilDeclined) {
  const std::string a = LibraryPathOf(Write("a.lib", GoodLibrary));
  const std::string b = LibraryPathOf(Write("b.lib",
                                            "FUNCTION sq(x)\n  sq := x*x*x\nEND\n"
                                            "PROCEDURE sumprod(a, b : s, p)\n  s := a*b\n  p := a + b\nEND\n"));
  const std::string c = LibraryPathOf(Write("c.lib", "FUNCTION sq(x)\n  sq := x\nEND\n"));
  auto notice = [](const std::string& routine, const std::string& before, const std::string& now) {
    return routine + " was previously defined in file " + before +
           " and it will be overwritten with the routine found in " + now +
           ".  Do you wish to see other warnings of this nature?";
  };
  struct TDeclining : THeadlessInterface {
    int ShowMessageBox(const std::string& text, int kind, int help, bool tb) override {
      THeadlessInterface::ShowMessageBox(text, kind, help, tb);
      return mrNo;
    }
  } declining;
  ASSERT_TRUE(LoadLibraryFile(a, false));
  SetUserInterface(&declining);
  kov::Run.BatchMode = false;
  ASSERT_TRUE(LoadLibraryFile(b, false));
  ASSERT_TRUE(LoadLibraryFile(c, false));
  kov::Run.BatchMode = true;
  SetUserInterface(nullptr);
  EXPECT_EQ(declining.Shown, (std::vector<std::string>{notice("Function sq", a, b), notice("Function sq", b, c)}))
      << "once per load: No silences the rest of the load, the next load asks again";

  // A batch run takes the default answer, Yes: every replaced routine is
  // named in the run log.
  StopBatchEngine();
  Workspace.LibraryFileList.clear();
  kovtest::SolveFresh("x = 1");
  ASSERT_TRUE(LoadLibraryFile(a, false));
  HeadlessUI().RunLog.clear();
  ASSERT_TRUE(LoadLibraryFile(b, false));
  EXPECT_TRUE(RunLogHas(notice("Function sq", a, b)));
  EXPECT_TRUE(RunLogHas(notice("Procedure sumprod", a, b)));
  auto r = kovtest::SolveFresh("y = sq(3)\nCALL sumprod(2, 5 : s, p)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "y")), 27.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value(r, "s")), 10.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value(r, "p")), 7.0, 1e-9);
}

// After loading, the routine table is in name order, and calls compiled
// before the order changed still reach their routines: zeta(2) = 21,
// alpha(5) = 4; b0(1) = (1 + 100)*2 = 202 through zz, whose place the sort
// of an $INCLUDE moved after b0's body was compiled.
TEST_F(LibraryFiles, RoutinesAreSortedByNameAfterLoading) {
  const std::string path = Write("unsorted.lib", UnsortedLibrary);
  ASSERT_TRUE(LoadLibraryFile(path, false));
  SortUserRoutines(1, Workspace.RoutineCount);
  EXPECT_EQ(RoutineNames(), (std::vector<std::string>{"alpha", "mu", "zeta"}));
  auto r = kovtest::SolveFresh("y = zeta(2)\nCALL alpha(5 : m)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "y")), 21.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value(r, "m")), 4.0, 1e-9);
  StopBatchEngine();

  r = kovtest::SolveFresh("FUNCTION zz(x)\n  zz := x + 100\nEND\nFUNCTION b0(x)\n  b0 := zz(x)*2\nEND\n"
                          "$INCLUDE " + path + "\ny = b0(1) + zeta(2)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(RoutineNames(), (std::vector<std::string>{"alpha", "b0", "mu", "zeta", "zz"}));
  EXPECT_NEAR(static_cast<double>(Value(r, "y")), 202.0 + 21.0, 1e-9);
}

// A library with a syntax error gives its message (naming the library and
// its line) and loses nothing: the routines loaded before stay, its own
// correct routines are not kept, and a failed reload puts the earlier
// routines back.
TEST_F(LibraryFiles, SyntaxErrorLosesNothing) {
  const std::string good = Write("mylib.lib", GoodLibrary);
  const std::string bad = Write("bad.lib", BadLibrary);
  ASSERT_TRUE(LoadLibraryFile(good, false));
  EquationEditor().SetText("the document's text");
  HeadlessUI().RunLog.clear();
  EXPECT_FALSE(LoadLibraryFile(bad, false));
  EXPECT_GT(kov::Run.ErrorCode, 0);
  EXPECT_TRUE(RunLogHas("Library file bad.lib, line 5: There is a syntax error")) << [] {
    std::string log;
    for (const std::string& l : HeadlessUI().RunLog) log += l + "\n";
    return log;
  }();
  EXPECT_EQ(EquationEditor().Text(), "the document's text");
  EXPECT_FALSE(IsLibraryTextLoaded(LibraryPathOf(bad)));
  EXPECT_EQ(FindRoutine("FINE"), 0);
  EXPECT_EQ(FindRoutine("BROKEN"), 0);

  // The same file given to the loaded library's name: reload fails, and
  // sq and sumprod stay as they were (sq(3) = 9).
  Write("mylib.lib", BadLibrary);
  EXPECT_FALSE(LoadLibraryFile(good, false));
  auto r = kovtest::SolveFresh("y = sq(3)\nCALL sumprod(1, 2 : s, p)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "y")), 9.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value(r, "s")), 3.0, 1e-9);

  // Through $INCLUDE: the message, the document's equations untouched.
  r = kovtest::SolveFresh("$INCLUDE " + bad + "\nz = 1");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.ErrorOutput.find("Library file bad.lib: There is a syntax error"), std::string::npos)
      << r.ErrorOutput;
  EXPECT_EQ(FindRoutine("FINE"), 0);
  r = kovtest::SolveFresh("z = sq(2)");
  EXPECT_NEAR(static_cast<double>(Value(r, "z")), 4.0, 1e-9) << r.ErrorOutput;
}

// A library may include another: each routine is marked as the library's
// that defines it. fa(2) = fb(2) + 1 = 2*2 + 1 = 5.
TEST_F(LibraryFiles, ALibraryIncludesAnother) {
  const std::string inner = Write("inner.lib", "FUNCTION fb(x)\n  fb := 2*x\nEND\n");
  const std::string outer =
      Write("outer.lib", "$INCLUDE " + inner + "\nFUNCTION fa(x)\n  fa := fb(x) + 1\nEND\n");
  ASSERT_TRUE(LoadLibraryFile(outer, false));
  EXPECT_EQ(Routine(FindRoutine("FA"))->LibraryFile, LibraryPathOf(outer));
  EXPECT_EQ(Routine(FindRoutine("FB"))->LibraryFile, LibraryPathOf(inner));
  auto r = kovtest::SolveFresh("y = fa(2)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "y")), 5.0, 1e-9);
}

// A library that includes itself is refused (a library's own includes
// cannot include further: that is refused too).
TEST_F(LibraryFiles, ALibraryThatIncludesItselfIsRefused) {
  const std::string a = folder_.Dir() + "a.lib";
  Write("a.lib", "$INCLUDE " + a + "\nFUNCTION fa(x)\n  fa := x\nEND\n");
  HeadlessUI().RunLog.clear();
  EXPECT_FALSE(LoadLibraryFile(a, false));
  EXPECT_TRUE(RunLogHas("Library file a.lib includes itself."));
  EXPECT_EQ(FindRoutine("FA"), 0);
  EXPECT_TRUE(Workspace.LibraryLoadChain.empty());
  const std::string b = Write("b.lib", "$INCLUDE " + a + "\nFUNCTION fb(x)\n  fb := x\nEND\n");
  HeadlessUI().RunLog.clear();
  EXPECT_FALSE(LoadLibraryFile(b, false));
  EXPECT_TRUE(RunLogHas("$INCLUDE inside an included file"));
  EXPECT_EQ(FindRoutine("FB"), 0);
}

// What cannot be read as a library says why; a pipe is never opened (that
// would wait for a writer).
TEST_F(LibraryFiles, UnreadableLibrariesAreReported) {
  ASSERT_EQ(::mkfifo((folder_.Dir() + "pipe.lib").c_str(), 0600), 0);
  HeadlessUI().RunLog.clear();
  EXPECT_FALSE(LoadLibraryFile(folder_.Dir() + "pipe.lib", false));
  EXPECT_TRUE(RunLogHas("Library file pipe.lib is a named pipe, not a file."));
  EXPECT_FALSE(LoadLibraryFile(folder_.Dir() + "missing.lib", false));
  EXPECT_GT(kov::Run.ErrorCode, 0);
  EXPECT_TRUE(RunLogHas("File " + folder_.Dir() + "missing.lib was not found."));
  // An equation outside the routines is no part of a library.
  const std::string stray = Write("stray.lib", "FUNCTION f(x)\n  f := x\nEND\ny = 3\n");
  HeadlessUI().RunLog.clear();
  EXPECT_FALSE(LoadLibraryFile(stray, false));
  EXPECT_TRUE(RunLogHas("y = 3 stands outside them"));
  EXPECT_EQ(FindRoutine("F"), 0);
}

// A library's messages name it as the user named it: its file name (UTF-8 on
// the file system) is put into the program's text, not its bytes (which read
// "bad Ã©.lib" once shown).
TEST_F(LibraryFiles, AMessageNamesALibraryWithAnAccentAsItIsCalled) {
  Write("bad \xC3\xA9.lib", "x = 1\n");
  Write("self \xC3\xA9.lib", "$INCLUDE 'self \xC3\xA9.lib'\nFUNCTION g(x)\n  g := x\nEND\n");
  struct TCase {
    std::string library, says;
  };
  const TCase cases[] = {
      {"bad \xC3\xA9.lib", "Library file bad \xE9.lib: "},
      {"self \xC3\xA9.lib", "Library file self \xE9.lib: "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.library);
    const TBatchResult r = kovtest::SolveFresh("$INCLUDE '" + folder_.Dir() + c.library + "'\ny = 2\n");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.ErrorOutput.find(c.says), std::string::npos) << r.ErrorOutput;
  }
}

// A library that leaves a Function open would swallow the document after
// the $INCLUDE: it is reported and not loaded.
TEST_F(LibraryFiles, LibraryLeftOpenIsReported) {
  const std::string path = Write("open.lib", "FUNCTION f(x)\n  f := x\n");
  auto r = kovtest::SolveFresh("$INCLUDE " + path + "\nz = 1");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(FindRoutine("F"), 0);
  EXPECT_FALSE(IsLibraryTextLoaded(LibraryPathOf(path)));
}

// The start-up scan with the program's loaders: the library texts of the
// user library folder and its subfolders are loaded, the routine table is
// sorted, and the help files make the help menu. zeta(1) = 11, sq(4) = 16.
TEST_F(LibraryFiles, FolderScanLoadsLibraryTexts) {
  namespace fs = std::filesystem;
  fs::create_directories(folder_.Path() / "USERLIB" / "more");
  Write("USERLIB/unsorted.lib", UnsortedLibrary);
  Write("USERLIB/more/mylib.lib", GoodLibrary);
  Write("USERLIB/more/mylib.htm", "help");
  Commands.UserLibrary.Reset();
  // The program folder is the program file's folder here.
  const std::string programDir = Program.ProgramDir;
  Program.ProgramDir = folder_.Dir();
  ReadUserLibrariesAtStartUp(folder_.Dir());
  Program.ProgramDir = programDir;
  EXPECT_EQ(Commands.UserLibrary.LoadedFiles.size(), 2u);
  EXPECT_EQ(RoutineNames(), (std::vector<std::string>{"alpha", "mu", "sq", "sumprod", "zeta"}));
  ASSERT_EQ(Commands.UserLibrary.LibraryHelpMenu.size(), 1u);
  EXPECT_EQ(Commands.UserLibrary.LibraryHelpMenu[0].Caption, "mylib");
  auto r = kovtest::SolveFresh("y = zeta(1) + sq(4)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(static_cast<double>(Value(r, "y")), 27.0, 1e-9);
}

// A library's Function (line 2), Procedure (line 7) and Module (line 10) that
// divide by zero when they run.
const char* const FailingLibrary =
    "FUNCTION g(x)\n"
    "  g := 1/(x-x)\n"
    "END\n"
    "\n"
    "PROCEDURE p(x : y)\n"
    "  y := x\n"
    "  y := 1/(x-x)\n"
    "END\n"
    "MODULE m(a : b)\n"
    "  b = 1/(a-a)\n"
    "END\n";

// An error raised while a library's routine runs belongs to a statement of
// the library, which stands in no window: the message names the library and
// its line there (as an error while the library loads does), and no line of
// the document is named, whatever the document holds at that line number (a
// document of one line has none).
TEST_F(LibraryFiles, RunTimeErrorsInsideALibraryNameTheLibraryNotTheDocument) {
  ASSERT_TRUE(LoadLibraryFile(Write("fail.lib", FailingLibrary), true));
  const std::string divide = "Evaluation of this equation resulted in division by zero.";
  struct TCase {
    const char* why;
    std::string text, message;
  };
  const TCase cases[] = {
      {"Function, a document of three lines", "a = 5\nb = a + 1\ny = g(2)",
       "Library file fail.lib, line 2: " + divide},
      {"Function, a document of one line", "y = g(2)", "Library file fail.lib, line 2: " + divide},
      {"Procedure", "a = 5\nb = a + 1\nc = 1\nd = 2\ne = 3\nf = 4\nh = 5\nCALL p(2 : y)",
       "Library file fail.lib, line 7: " + divide},
      {"Module", "a = 5\nb = a + 1\nc = 1\nd = 2\ne = 3\nf = 4\nh = 5\ni = 6\nj = 7\nk = 8\n"
                 "CALL m(2 : y)",
       "Library file fail.lib, line 10: " + divide},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.ErrorOutput, "Error 4: " + c.message + "\n");
    EXPECT_EQ(r.ErrorLine, 0);
    EXPECT_EQ(r.ErrorStatement, "");
    EXPECT_EQ(r.MessageOutput, "");
  }

  // A warning raised by a library's statement is shown at that statement.
  const int32_t g = FindRoutine("G");
  ASSERT_GT(g, 0);
  const TEquationRec* inG = Routine(g)->FirstStatement;
  ASSERT_NE(inG, nullptr);
  kovtest::SolveFresh("a = 5\nb = a + 1\nc = 2");
  HeadlessUI().RunLog.clear();
  HeadlessUI().RunLogPlaces.clear();
  Settings.Preferences.DisplayWarningsPref = 1;
  Solving.WarningEquation = const_cast<TEquationRec*>(inG);
  kov::Run.ErrorText = "a warning";
  ShowEquationError(msgInformationInErrorText, 0, 0, 0);
  Solving.WarningEquation = nullptr;
  ASSERT_EQ(HeadlessUI().RunLog.size(), 1u);
  EXPECT_EQ(HeadlessUI().RunLog[0], "Library file fail.lib, line 2: a warning");
  ASSERT_EQ(HeadlessUI().RunLogPlaces.size(), 1u);
  EXPECT_EQ(HeadlessUI().RunLogPlaces[0].Line, 0);

  // A library given by $INCLUDE: its lines are not counted, its file is named.
  const std::string included = Write("inc.lib", FailingLibrary);
  const TBatchResult r = kovtest::SolveFresh("$INCLUDE " + included + "\na = 5\nb = a + 1\ny = g(2)");
  EXPECT_EQ(r.ErrorOutput, "Error 4: Library file inc.lib: " + divide + "\n");
  EXPECT_EQ(r.ErrorLine, 0);
}

// kovsolve: --library loads a library text, --userlib a folder of them.
TEST_F(LibraryFiles, KovsolveLoadsLibraryTexts) {
  const std::string dir = folder_.Dir();
  const std::string lib = Write("mylib.lib", GoodLibrary);
  std::filesystem::create_directories(folder_.Path() / "lib2");
  Write("lib2/unsorted.lib", UnsortedLibrary);
  Write("calls.txt", "y = sq(3)\nCALL sumprod(y, 1 : s, p)\nz = zeta(1)\n");
  auto run = [&](const std::string& args, std::string& out, std::string& err) {
    const int rc = std::system((kovtest::BoundedRun() + std::string(KOVSOLVE_PATH) + " " + args + " > " +
                                dir + "out 2> " + dir + "err").c_str());
    std::ifstream o(dir + "out"), e(dir + "err");
    out.assign(std::istreambuf_iterator<char>(o), std::istreambuf_iterator<char>());
    err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  std::string out, err;
  ASSERT_EQ(run("--library " + lib + " --userlib " + dir + "lib2 " + dir + "calls.txt", out, err), 0)
      << err;
  const auto v = kovtest::NumericValues(out);
  // y = 9; s = 9 + 1, p = 9 * 1; z = 10 + 1.
  EXPECT_NEAR(static_cast<double>(v.at("y")), 9.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(v.at("s")), 10.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(v.at("p")), 9.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(v.at("z")), 11.0, 1e-9);
  // Without the folder zeta is unknown.
  EXPECT_EQ(run("--library " + lib + " " + dir + "calls.txt", out, err), 1);

  // An error inside a library's routine names the library's line, never a
  // line of the document of that number.
  std::filesystem::create_directories(folder_.Path() / "fail");
  Write("fail/g.lib", "FUNCTION g(x)\n  g := 1/(x-x)\nEND\n");
  Write("g2.txt", "a = 5\nb = a + 1\ny = g(2)\n");
  Write("g1.txt", "y = g(2)\n");
  const std::string expected =
      "Error 4: Library file g.lib, line 2: Evaluation of this equation resulted in division by zero.\n";
  for (const std::string args : {"--library " + dir + "fail/g.lib " + dir + "g2.txt",
                                 "--library " + dir + "fail/g.lib " + dir + "g1.txt",
                                 "--userlib " + dir + "fail " + dir + "g2.txt"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(run(args, out, err), 1);
    EXPECT_EQ(err, expected);
  }
}

// kovsolve --userlib: an ideal gas whose ".IDG" file is kept in the folder
// (or in its "mhe Property Files" folder) is a substance of the batch, as the
// window's start makes it one, named in any case or through a string.
TEST_F(LibraryFiles, KovsolveKnowsTheSubstancesOfAUserLibraryFolder) {
  const std::string dir = folder_.Dir();
  // cp = 29 kJ/kmol-K from 298.15 K, where h = 0 (the lines of the file in
  // order: name, molar mass, limits, the cp correlation, the reference state).
  auto gas = [](const std::string& name) {
    std::string text = name + "\n28\n100\n200\n1000\n29 0\n0 0\n";
    for (int i = 0; i < 8; ++i) text += "0 0\n";
    return text + "298.15\n100\n0\n200\n0\n0\n100\n1000\n1E-5\n0\n0\n0\n0\n0\n100\n1000\n0.02\n0\n0\n0\n0\n0\n";
  };
  std::filesystem::create_directories(folder_.Path() / "gases" / "mhe Property Files");
  Write("gases/KeptGas.idg", gas("KeptGas"));
  Write("gases/mhe Property Files/DeepGas.IDG", gas("DeepGas"));
  Write("gas.txt",
        "$UnitSystem SI Molar K\nh1 = Enthalpy(KeptGas, T=398.15)\nh2 = Enthalpy(KEPTGAS, T=398.15)\n"
        "G$ = 'deepgas'\nh3 = Enthalpy(G$, T=398.15)\n");
  const std::string cmd = kovtest::BoundedRun() + std::string(KOVSOLVE_PATH) + " --userlib " + dir + "gases " +
                          dir + "gas.txt > " + dir + "out 2> " + dir + "err";
  const int rc = std::system(cmd.c_str());
  std::ifstream o(dir + "out"), e(dir + "err");
  const std::string out{std::istreambuf_iterator<char>(o), std::istreambuf_iterator<char>()};
  const std::string err{std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>()};
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << err;
  const auto v = kovtest::NumericValues(out);
  for (const char* name : {"h1", "h2", "h3"}) EXPECT_NEAR(static_cast<double>(v.at(name)), 2900.0, 1e-6) << name;
}

// kovsolve --userlib reads the folder through the program's own start-up
// step: the property files are counted before the substance table is made
// (96 built-in substances and the placeholder leave room for 43 user ones in
// the 140 entries), the user's list of libraries keeps a library marked " N"
// unloaded (and is not rewritten by the run), and a folder named relatively
// is searched for files wherever the run later stands (a lookup file in a
// subfolder of "Solid-Liquid_Props").
TEST_F(LibraryFiles, KovsolveReadsAUserLibraryFolderAsTheProgramsStartDoes) {
  namespace fs = std::filesystem;
  const std::string dir = folder_.Dir();
  auto gas = [](const std::string& name) {
    std::string text = name + "\n28\n100\n200\n1000\n29 0\n0 0\n";
    for (int i = 0; i < 8; ++i) text += "0 0\n";
    return text + "298.15\n100\n0\n200\n0\n0\n100\n1000\n1E-5\n0\n0\n0\n0\n0\n100\n1000\n0.02\n0\n0\n0\n0\n0\n";
  };
  fs::create_directories(folder_.Path() / "lib" / "Solid-Liquid_Props" / "metals");
  fs::create_directories(folder_.Path() / "doc");
  fs::create_directories(folder_.Path() / "config" / "kovrix");
  for (int i = 1; i <= 50; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    Write("lib/g" + n + ".IDG", gas("Gas" + n));
  }
  Write("lib/off.lib", "FUNCTION offf(x)\n  offf := 4*x\nEND\n");
  Write("lib/on.lib", "FUNCTION onn(x)\n  onn := 3*x\nEND\n");
  Write("lib/Solid-Liquid_Props/metals/tab.txt", "1 2\n3 4\n");
  const std::string list = dir + "config/kovrix/LibraryManager.txt";
  const std::string listText = dir + "lib/off.lib N\r\n";
  Write("config/kovrix/LibraryManager.txt", listText);
  struct TCase {
    std::string text;
    int exit;
    std::string in;  // in the output (a value) or the messages
  };
  const TCase cases[] = {
      // Files are added in name order: Gas43 is the last one with room.
      {"$UnitSystem SI Molar K\nh = Enthalpy(Gas43, T=398.15)\n", 1, "h=2900"},
      {"$UnitSystem SI Molar K\nh = Enthalpy(Gas44, T=398.15)\n", 1, "Gas44 is not a recognized substance name"},
      {"o = offf(1)\n", 1, "offf is not defined"},
      {"o = onn(1)\n", 1, "o=3"},
      {"x = Lookup('tab.txt', 2, 2)\n", 1, "x=4"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    Write("doc/t.txt", c.text);
    const std::string command = "cd " + dir + " && XDG_CONFIG_HOME=" + dir + "config " + kovtest::BoundedRun() +
                                KOVSOLVE_PATH + " --userlib lib doc/t.txt > out 2> err";
    const int rc = std::system(command.c_str());
    std::ifstream o(dir + "out"), e(dir + "err");
    const std::string out{std::istreambuf_iterator<char>(o), std::istreambuf_iterator<char>()};
    const std::string err{std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(WIFEXITED(rc));
    // The full table is said once, at the start of every run.
    EXPECT_EQ(WEXITSTATUS(rc), c.exit) << err;
    EXPECT_NE((out + err).find(c.in), std::string::npos) << out << err;
    EXPECT_NE(err.find("A maximum of 140 substances is supported."), std::string::npos) << err;
  }
  std::ifstream l(list, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(l), std::istreambuf_iterator<char>()), listText);
}

}  // namespace
