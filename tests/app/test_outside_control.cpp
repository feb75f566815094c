// Outside control: the command texts another program sends, what each runs,
// and the answer it gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "app/FrameCommands.h"
#include "app/OutsideControl.h"
#include "app/MacroHooks.h"
#include "app/SolveCommand.h"
#include "app/Workspace.h"
#include "core/EquationEditor.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "solver/OutsideCalls.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

TEST(OutsideCommandParse, CommandWordsArgumentsAndMacroLines) {
  struct Case {
    const char* text;
    TOutsideCommandKind kind;
    const char* argument;
    const char* why;
  };
  const Case cases[] = {
      {"[Solve]", TOutsideCommandKind::MacroLine, "Solve", "brackets removed"},
      {"[Solve", TOutsideCommandKind::MacroLine, "Solv", "the last character goes whatever it is"},
      {"[", TOutsideCommandKind::MacroLine, "", "a lone bracket is an empty line"},
      {"SOLVE", TOutsideCommandKind::Solve, "", "command word alone"},
      {"QUIT", TOutsideCommandKind::Quit, "", ""},
      {"PLAY   /tmp/m.emf", TOutsideCommandKind::Play, "/tmp/m.emf", "leading blanks of the argument go"},
      {"RUN /tmp/a b.kov", TOutsideCommandKind::Run, "/tmp/a b.kov", "split at the first blank only"},
      {"solve", TOutsideCommandKind::Unknown, "", "command words count in upper case only"},
      {" SOLVE", TOutsideCommandKind::Unknown, "SOLVE", "a leading blank leaves an empty word"},
      {"SOLVE\r", TOutsideCommandKind::Solve, "", "a line end sent with the command"},
      {"", TOutsideCommandKind::Unknown, "", "empty text"},
      {"FETCH x", TOutsideCommandKind::Unknown, "x", "not a command word"},
  };
  for (const Case& c : cases) {
    const TOutsideCommand p = ParseOutsideCommand(c.text);
    EXPECT_EQ(p.Kind, c.kind) << c.text << " (" << c.why << ")";
    EXPECT_EQ(p.Argument, c.argument) << c.text << " (" << c.why << ")";
  }
  // A text is cut to 255 characters before it is read.
  const TOutsideCommand longOne = ParseOutsideCommand("PLAY " + std::string(400, 'x'));
  EXPECT_EQ(longOne.Argument.size(), OutsideCommandMaxLength - 5);
}

TEST(OutsideCommandParse, SolutionFileBesideTheDocument) {
  struct Case {
    const char* document;
    const char* solution;
  };
  const Case cases[] = {
      {"/w/pump.kov", "/w/pump.TXT"},
      {"/w/PUMP.KOV", "/w/PUMP.TXT"},
      // Only the extension is replaced: a folder whose name holds ".kov" is
      // not cut (the solution must land beside its document).
      {"/w/old.kov.d/pump.kov", "/w/old.kov.d/pump.TXT"},
      {"/w/pump.txt", "/w/pump.txt.TXT"},
      {"/w/pump", "/w/pump.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(SolutionFileNameFor(c.document), c.solution) << c.document;
}

// Every action recorded; ErrorCode set by the action as a command would.
class OutsideControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::Run.ErrorCode = 0;
    kov::Run.BatchMode = false;
    kov::Run.DDEControlled = false;
    TOutsideControlActions a;
    a.ExecuteMacroLine = [this](const std::string& line) {
      calls.push_back("macro:" + line);
      batchSeen = kov::Run.BatchMode;
      ddeSeen = kov::Run.DDEControlled;
      if (line == "FAIL") kov::Run.ErrorCode = msgCannotInterpret;
      if (line == "WARN") kov::Run.ErrorCode = -msgCannotInterpret;
    };
    a.RunMacroFile = [this](const std::string& file) {
      calls.push_back("play:" + file);
      // A second PLAY arriving while this one runs.
      if (nested) nestedReply = control->Execute("PLAY m.emf");
    };
    a.OpenDocument = [this](const std::string& path) { calls.push_back("open:" + path); };
    a.Solve = [this] {
      calls.push_back("solve");
      batchSeen = kov::Run.BatchMode;
      ddeSeen = kov::Run.DDEControlled;
      TSolveResult r;
      if (solveError > 0) {
        r.Status = TSolveStatus::Failed;
        r.MessageNumber = solveError;
        r.MessageText = "the solve's own message";
      } else {
        r.AfterSolveError = solveError;
      }
      return r;
    };
    a.SaveSolution = [this](const std::string& path) { calls.push_back("save:" + path); };
    a.Quit = [this] { calls.push_back("quit"); };
    a.DocumentChanged = [this] { return changed; };
    a.LocateFile = [](const std::string& name) -> std::string {
      if (name == "m.emf") return "/macros/m.emf";
      if (name == "/w/pump.kov") return name;
      return "";
    };
    control = std::make_unique<TOutsideControl>(a);
  }

  std::vector<std::string> calls;
  std::unique_ptr<TOutsideControl> control;
  bool changed = false, nested = false, batchSeen = false, ddeSeen = false;
  int32_t solveError = 0;
  TOutsideReply nestedReply;
};

TEST_F(OutsideControlTest, EachCommandRunsItsActionsAndIsAnswered) {
  struct Case {
    const char* text;
    int32_t solveError;
    bool changed;
    std::vector<std::string> calls;
    const char* answer;  // start of the answer line
    const char* why;
  };
  const Case cases[] = {
      {"SOLVE", 0, false, {"solve"}, "CalcsDone", "solved"},
      {"SOLVE", 19, false, {"solve"}, "Error: the solve's own message", "the solve failed"},
      {"SOLVE", -23, false, {"solve"}, "CalcsDone", "a warning is no error"},
      {"[FAIL]", 0, false, {"macro:FAIL"}, "Error: ", "a macro line failed"},
      {"[WARN]", 0, false, {"macro:WARN"}, "CalcsDone", "a macro warning"},
      {"PLAY m.emf", 0, false, {"play:/macros/m.emf"}, "CalcsDone", "macro file found"},
      {"PLAY gone.emf", 0, false, {}, "Error: gone.emf was not found", "missing macro file"},
      {"PLAY macroWindow", 0, false, {"play:MACROWINDOW"}, "CalcsDone",
       "the macro window's lines: no file looked for"},
      {"RUN /w/pump.kov", 0, false, {"open:/w/pump.kov", "solve", "save:/w/pump.TXT"}, "CalcsDone",
       "open, solve, write the solution beside it"},
      {"RUN /w/pump.kov", 19, false, {"open:/w/pump.kov", "solve"}, "Error: ",
       "a failed solve writes no solution"},
      {"RUN /w/gone.kov", 0, false, {}, "Error: File /w/gone.kov was not found.", "missing document"},
      {"RUN /w/pump.kov", 0, true, {}, "Error: The open document has changes",
       "work that is not saved is never replaced"},
      {"QUIT", 0, true, {}, "Error: The open document has changes", "nor ended"},
      {"QUIT", 0, false, {"quit"}, "CalcsDone", "nothing to lose"},
      {"solve", 0, false, {}, "Error: Unrecognized command: solve.", "lower-case word"},
      {" SOLVE", 0, false, {}, "Error: Unrecognized command: .", "leading blank"},
  };
  for (const Case& c : cases) {
    calls.clear();
    solveError = c.solveError;
    changed = c.changed;
    const TOutsideReply r = control->Execute(c.text);
    EXPECT_EQ(calls, c.calls) << c.text << " (" << c.why << ")";
    EXPECT_EQ(r.Text().rfind(c.answer, 0), 0u) << c.text << " gave " << r.Text() << " (" << c.why << ")";
  }
}

TEST_F(OutsideControlTest, RunFlagsAroundTheCommands) {
  control->Execute("SOLVE");
  EXPECT_TRUE(batchSeen) << "messages go to the run log while a command runs";
  EXPECT_TRUE(ddeSeen);
  EXPECT_FALSE(kov::Run.BatchMode) << "and are shown again afterwards";
  EXPECT_FALSE(kov::Run.DDEControlled) << "SOLVE clears outside control at its end";
  ddeSeen = false;
  control->Execute("[X]");
  EXPECT_TRUE(batchSeen);
  EXPECT_TRUE(ddeSeen) << "the line runs under outside control";
  // While it runs it is under outside control; afterwards the user's own
  // commands are the user's again: auto-save runs, progress windows show.
  EXPECT_FALSE(kov::Run.DDEControlled) << "a macro line ends its outside control with it";
  TAutoSaveConditions changedEditor;
  changedEditor.EditorModified = true;
  EXPECT_TRUE(AutoSaveMayRun(changedEditor)) << "auto-save runs again after a macro line";
  EXPECT_FALSE(kov::Run.BatchMode);
  control->Execute("QUIT");
  EXPECT_EQ(control->Execute("QUIT").QuitRequested, true);
}

// A macro file played from outside that ends with QUIT ends the program as
// the command QUIT does: only when no work would be lost. The macro window's
// lines never end it.
TEST_F(OutsideControlTest, PlayOfAMacroThatQuitsEndsTheProgramAsQuitDoes) {
  static bool quitted = false;
  const auto kept = kov::MacroHooks().QuitRequested;
  kov::MacroHooks().QuitRequested = [] { return quitted; };
  struct Case {
    const char* text;
    bool quit, changed;
    std::vector<std::string> calls;
    const char* answer;
    bool ends;
    const char* why;
  };
  const Case cases[] = {
      {"PLAY m.emf", true, false, {"play:/macros/m.emf", "quit"}, "CalcsDone", true, "nothing to lose"},
      {"PLAY m.emf", true, true, {"play:/macros/m.emf"}, "Error: The open document has changes", false,
       "unsaved work keeps the program open"},
      {"PLAY m.emf", false, false, {"play:/macros/m.emf"}, "CalcsDone", false, "no QUIT"},
      {"PLAY macroWindow", true, false, {"play:MACROWINDOW"}, "CalcsDone", false, "the macro window's lines"},
  };
  for (const Case& c : cases) {
    calls.clear();
    quitted = c.quit;
    changed = c.changed;
    const TOutsideReply r = control->Execute(c.text);
    EXPECT_EQ(calls, c.calls) << c.why;
    EXPECT_EQ(r.Text().rfind(c.answer, 0), 0u) << r.Text() << " (" << c.why << ")";
    EXPECT_EQ(r.QuitRequested, c.ends) << c.why;
  }
  kov::MacroHooks().QuitRequested = kept;
}

TEST_F(OutsideControlTest, PlayWhilePlayRunsIsRefusedAndAnswered) {
  nested = true;
  const TOutsideReply outer = control->Execute("PLAY m.emf");
  EXPECT_FALSE(outer.Error);
  EXPECT_TRUE(nestedReply.Error);
  EXPECT_EQ(nestedReply.Message, "This macro command cannot be processed.");
  EXPECT_EQ(calls, std::vector<std::string>({"play:/macros/m.emf"}));
  EXPECT_FALSE(control->PlayActive());
}

TEST_F(OutsideControlTest, MissingMacroFileIsWrittenToTheRunLog) {
  control->Execute("PLAY gone.emf");
  bool logged = false;
  for (const std::string& line : HeadlessUI().RunLog)
    if (line.find("gone.emf was not found") != std::string::npos) logged = true;
  EXPECT_TRUE(logged);
}

// The engine's own actions: the equations of a text document are solved and
// the solution written beside it.
TEST(OutsideControlDefaults, RunSolvesADocumentAndWritesItsSolution) {
  StartBatchEngine(FindDataFolder(""));
  kov::Run.BatchMode = false;
  ResetWorkspace();
  kovtest::TTempFolder dir("outside_run");
  const std::string doc = (dir / "pipe.kov").string();
  {
    std::ofstream out(doc);
    out << "x = 3\ny = 2*x + 1\n";
  }
  TOutsideControl control;
  const TOutsideReply r = control.Execute("RUN " + doc);
  ASSERT_FALSE(r.Error) << r.Message;
  std::ifstream in((dir / "pipe.TXT").string());
  std::stringstream text;
  text << in.rdbuf();
  // y = 2*3 + 1 = 7.
  EXPECT_NE(text.str().find("y=7\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("x=3\n"), std::string::npos) << text.str();

  // A macro line of two statements; an unknown statement is an error.
  EXPECT_FALSE(control.Execute("[CHECK; SOLVE]").Error);
  const TOutsideReply bad = control.Execute("[SOLVE; FLY]");
  EXPECT_TRUE(bad.Error);
  EXPECT_NE(bad.Message.find("FLY"), std::string::npos);

  // An equation that cannot be solved answers Error with its message.
  EquationEditor().SetText("x = 1\nx = 2\n");
  Workspace.DocumentSaved = true;
  const TOutsideReply failed = control.Execute("SOLVE");
  EXPECT_TRUE(failed.Error);
  EXPECT_FALSE(failed.Message.empty());

  // Without the macro language there is no macro window to play, whatever
  // file of that name lies in the current folder.
  EXPECT_EQ(control.Execute("PLAY MACROWINDOW").Text(), "Error: " + MessageText(msgNoMacroWindow));
  kov::Run.DDEControlled = false;
  kov::Run.ErrorCode = 0;
}

// Another program sends the names the file system has (UTF-8, or the bytes
// of a name that is not UTF-8): RUN and PLAY take that file and no other.
// A name that was not UTF-8 was taken for the UTF-8 name of the same letters:
// its own file was "not found", and a look-alike beside it was run instead.
TEST(OutsideControlDefaults, NamesAreFoundAsTheFileSystemHasThem) {
  kovtest::TTempFolder dir("outside_names");
  const std::string folder = dir.Path().string() + "/";
  std::filesystem::create_directory(folder + "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82");
  const struct {
    const char* why;
    std::string name;
  } cases[] = {
      {"accents", "pomp\xC3\xA9 \xC3\xA0 eau"},
      {"Windows-1252 letters that read as UTF-8", "\xC3\x83\xC2\xA9"},
      {"the same", "Messung \xC3\x9C\xC2\xB0" "C"},
      {"the same", "Ma\xC3\x9F\xC2\xB2"},
      {"beyond Windows-1252", "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/\xD0\x91\xD0\xB0\xD0\xBA" "2"},
      {"not UTF-8", "caf\xE9"},
  };
  std::vector<std::string> opened, played;
  TOutsideControlActions a;
  a.OpenDocument = [&](const std::string& path) { opened.push_back(path); };
  a.RunMacroFile = [&](const std::string& path) { played.push_back(path); };
  a.Solve = [] { return TSolveResult(); };
  a.SaveSolution = [](const std::string&) {};
  a.DocumentChanged = [] { return false; };
  TOutsideControl control(a);  // the files are looked for as the program does
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    for (const char* ext : {".kov", ".emf"}) std::ofstream(folder + c.name + ext) << "x = 1\n";
    const TOutsideReply run = control.Execute("RUN " + folder + c.name + ".kov");
    EXPECT_FALSE(run.Error) << run.Message;
    EXPECT_EQ(opened.empty() ? "" : opened.back(), folder + c.name + ".kov");
    const TOutsideReply play = control.Execute("PLAY " + folder + c.name + ".emf");
    EXPECT_FALSE(play.Error) << play.Message;
    EXPECT_EQ(played.empty() ? "" : played.back(), folder + c.name + ".emf");
  }
  // By its name alone, along the search folders.
  const std::vector<std::string> searched = Program.SearchDirectories;
  Program.SearchDirectories = {folder};
  EXPECT_FALSE(control.Execute("PLAY caf\xE9.emf").Error);
  EXPECT_EQ(played.back(), folder + "caf\xE9.emf");
  Program.SearchDirectories = searched;
  // A file whose UTF-8 look-alike is there, but not itself, is not found.
  std::ofstream(folder + "pomp\xC3\xA8.kov") << "x = 1\n";
  opened.clear();
  EXPECT_TRUE(control.Execute("RUN " + folder + "pomp\xE8.kov").Error);
  EXPECT_TRUE(opened.empty());
  kov::Run.DDEControlled = false;
  kov::Run.ErrorCode = 0;
}

// The whole way through the engine: a document whose name holds accents is
// solved, and the solution written beside it under the same letters.
TEST(OutsideControlDefaults, NamesWithAccentsAreFound) {
  StartBatchEngine(FindDataFolder(""));
  kov::Run.BatchMode = false;
  ResetWorkspace();
  kovtest::TTempFolder dir("outside_accent");
  // "pomp\u00e9 \u00e0 eau" as the file system writes it, as it is sent.
  const std::string utf8Name = "pomp\xC3\xA9 \xC3\xA0 eau";
  {
    std::ofstream out((dir / (utf8Name + ".kov")).string());
    out << "x = 3\ny = 2*x + 1\n";
  }
  {
    std::ofstream out((dir / (utf8Name + ".emf")).string());
    out << "SOLVE\n";
  }
  TOutsideControl control;
  const std::string folder = dir.Path().string() + "/";
  const TOutsideReply run = control.Execute("RUN " + folder + utf8Name + ".kov");
  ASSERT_FALSE(run.Error) << run.Message;
  std::ifstream in((dir / (utf8Name + ".TXT")).string());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("y=7\n"), std::string::npos) << text.str();
  const TOutsideReply play = control.Execute("PLAY " + folder + utf8Name + ".emf");
  EXPECT_FALSE(play.Error) << play.Message;
  // A name that is not there is still not found.
  const TOutsideReply gone = control.Execute("RUN " + folder + "pomp\xC3\xA8.kov");
  EXPECT_TRUE(gone.Error);
  kov::Run.DDEControlled = false;
  kov::Run.ErrorCode = 0;
}

// A command text longer than a command can be is refused whole: cut, its
// file name could name another file.
TEST_F(OutsideControlTest, OverlongCommandIsRefusedNotCut) {
  const std::string doc = "/w/pump.kov";
  const std::string padded = "RUN " + doc + std::string(OutsideCommandMaxLength, ' ') + "x";
  const TOutsideReply r = control->Execute(padded);
  EXPECT_TRUE(r.Error);
  EXPECT_EQ(r.Message, "The command is longer than 255 characters and was not run.");
  EXPECT_TRUE(calls.empty()) << "nothing of it runs";
  // One of exactly the longest length still runs (its line end not counted).
  const std::string longest = "[" + std::string(OutsideCommandMaxLength - 2, 'a') + "]";
  EXPECT_FALSE(control->Execute(longest + "\r\n").Error);
  EXPECT_EQ(calls.size(), 1u);
}

// The engine's own Solve through outside control, its answer against what
// the Solve command says.
class OutsideSolveAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    kov::Run.BatchMode = false;
    ResetWorkspace();
  }
  void TearDown() override {
    kov::Run.DDEControlled = false;
    kov::Run.ErrorCode = 0;
    SetUserInterface(nullptr);
  }
  TOutsideReply Solve(const std::string& text) {
    EquationEditor().SetText(text);
    Workspace.DocumentSaved = true;
    return control.Execute("SOLVE");
  }
  TOutsideControl control;
};

TEST_F(OutsideSolveAnswers, AFailureAnswersWithItsOwnMessage) {
  struct Case {
    const char* text;
    const char* expected;  // part of the message
    const char* why;
  };
  const Case cases[] = {
      {"", "There is nothing to solve", "an empty document has no solution to report"},
      {"{ only a comment }\n", "There is nothing to solve", "nor has a text of comments"},
      {"x + y = 3\n", "one equation and 2 variables", "too few equations: the counts, not the question"},
      {"x + y = 4\nx - y = 2\nx + 2*y = 1\n", "3 equations and 2 variables", "too many"},
  };
  for (const Case& c : cases) {
    const TOutsideReply r = Solve(c.text);
    EXPECT_TRUE(r.Error) << c.why;
    EXPECT_NE(r.Message.find(c.expected), std::string::npos) << c.why << ": " << r.Message;
    EXPECT_EQ(r.Message.find("Show Debug information"), std::string::npos) << c.why << ": " << r.Message;
  }
  EXPECT_FALSE(Solve("x + 1 = 3\n").Error);
}

// A window's interface: a person answers, and says Yes to everything.
class TYesSayingUI : public THeadlessInterface {
 public:
  bool CanAskUser() const override { return true; }
  int ShowMessageBox(const std::string& text, int, int, bool) override {
    Shown.push_back(text);
    return mrYes;
  }
};

// A window's interface whose person says No.
class TNoSayingUI : public THeadlessInterface {
 public:
  bool CanAskUser() const override { return true; }
  int ShowMessageBox(const std::string& text, int, int, bool) override {
    Shown.push_back(text);
    return mrNo;
  }
};

// $INCLUDE of a compiled library runs its code: a command from outside loads
// it only when the person at the window says Yes; where nobody can be asked
// it is never loaded.
TEST_F(OutsideSolveAnswers, IncludedCompiledLibraryIsNeverLoadedForAnOutsideCommand) {
  const std::string lib = std::string(KOV_OUTSIDE_LIB_DIR) + "/kovtestf.dlf";
  ASSERT_FALSE(IsCompiledLibraryLoaded(lib));
  const std::string text = "$INCLUDE " + lib + "\ny = KOVTESTF(1, 1)\n";
  {
    TNoSayingUI no;
    SetUserInterface(&no);
    const TOutsideReply r = Solve(text);
    EXPECT_TRUE(r.Error);
    EXPECT_NE(r.Message.find("was not loaded"), std::string::npos) << r.Message;
    EXPECT_FALSE(IsCompiledLibraryLoaded(lib)) << "its code must not have run";
    ASSERT_FALSE(no.Shown.empty()) << "the person at the window is asked, whatever runs the work";
    EXPECT_NE(no.Shown[0].find("Loading it runs its code"), std::string::npos) << no.Shown[0];
  }
  TYesSayingUI ui;
  // Headless (kovsolve, tests): refused too.
  SetUserInterface(nullptr);
  EXPECT_TRUE(Solve(text).Error);
  EXPECT_FALSE(IsCompiledLibraryLoaded(lib));
  // The Solve command at the window asks, and loads on Yes.
  SetUserInterface(&ui);
  EquationEditor().SetText(text);
  const TSolveResult solved = RunSolveCommand(false);
  EXPECT_EQ(solved.Status, TSolveStatus::Solved) << solved.MessageText;
  ASSERT_EQ(ui.Shown.size(), 1u);
  EXPECT_NE(ui.Shown[0].find("Loading it runs its code"), std::string::npos);
  EXPECT_TRUE(IsCompiledLibraryLoaded(lib));
}


}  // namespace

namespace {

// A value a macro set belongs to the document it was set in: once the
// workspace is emptied (another document opened, or a new one started) the
// variable it named is gone, and a variable of the same name in what comes
// next is that document's own. Each road ends in a solve under outside
// control, where the macro's values would otherwise be held fixed.
TEST_F(OutsideSolveAnswers, AValueAMacroSetDoesNotOutliveItsDocument) {
  kovtest::TTempFolder dir("outside_macro_value");
  const std::string doc = (dir / "next.kov").string();
  {
    std::ofstream out(doc);
    out << "x = 2.5\ny = 2*x\n";
  }
  struct Case {
    const char* road;
    bool viaRun;
  };
  const Case cases[] = {
      {"RUN of another document", true},
      {"a new document, then SOLVE", false},
  };
  for (const Case& c : cases) {
    ResetWorkspace();
    // What a macro's "x = 3" leaves behind in the document before.
    ASSERT_FALSE(Solve("x = 1\n").Error) << c.road;
    TProblemRec* m = Workspace.MainProblem;
    int32_t n = 0;
    for (int v = 1; v <= m->Model.VariableCount; ++v)
      if (m->Var(v) && m->Var(v)->Name == "x") n = v;
    ASSERT_GT(n, 0) << c.road;
    m->Var(n)->Value = m->Var(n)->SavedValue = 3;
    m->Var(n)->FirstUse = -4;
    kov::Run.MacroSetVariables.assign(1, {"x", n});

    TOutsideReply r;
    if (c.viaRun) {
      r = control.Execute("RUN " + doc);
    } else {
      StartEmptyDocument();
      r = Solve("x = 2.5\ny = 2*x\n");
    }
    ASSERT_FALSE(r.Error) << c.road << ": " << r.Message;
    EXPECT_TRUE(kov::Run.MacroSetVariables.empty()) << c.road;
    // Solved again (the variables of the new document now exist): its own
    // x = 2.5 is no value set before.
    r = control.Execute("SOLVE");
    ASSERT_FALSE(r.Error) << c.road << ": " << r.Message;
    m = Workspace.MainProblem;
    bool found = false;
    for (int v = 1; v <= m->Model.VariableCount; ++v)
      if (m->Var(v) && m->Var(v)->Name == "y") {
        found = true;
        // y = 2 * 2.5 = 5.
        EXPECT_DOUBLE_EQ(static_cast<double>(m->Var(v)->Value), 5.0) << c.road;
      }
    EXPECT_TRUE(found) << c.road;
  }
  kov::Run.MacroSetVariables.clear();
}

}  // namespace
