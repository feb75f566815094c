// The document named on the command line, as the start-up opens it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "FrameTest.h"
#include "ProcessorTime.h"
#include "TestTempFolder.h"
#include "analysis/MinMax.h"
#include "app/CommandState.h"
#include "app/MenuStates.h"
#include "core/MessageNumbers.h"
#include "core/WorkspaceState.h"
#include "core/ui/CompilingDialogs.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/EquationEditor.h"
#include "core/RunState.h"

using namespace kov;

namespace {

class StartDocumentTest : public kovtest::FrameTest {
 protected:
  void TearDown() override {
    std::error_code ec;
    std::filesystem::current_path(saved, ec);
    FrameTest::TearDown();
  }
  // The program started again from Folder with the document Name on its
  // command line.
  void StartFrom(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::current_path(folder);
    delete frame;
    frame = nullptr;
    TProgramStart start;
    start.Interactive = false;
    start.Options.ShowSplash = false;
    start.Options.StartDocumentName = name;
    frame = StartProgram(start);
    kovtest::FlushEvents();
  }
  std::filesystem::path saved = std::filesystem::current_path();
};

}  // namespace

// A name relative to the folder the program was started in is the same file
// after the start-up has moved into the document's folder.
TEST_F(StartDocumentTest, ARelativeNameIsOpenedFromTheStartingFolder) {
  kovtest::TTempFolder dir("start_document");
  std::filesystem::create_directory(dir / "docs");
  std::ofstream(dir / "docs" / "x.txt", std::ios::binary) << "x = 4\n";
  StartFrom(dir.Path(), "docs/x.txt");
  const std::filesystem::path expected = std::filesystem::canonical(dir / "docs" / "x.txt");
  EXPECT_EQ(std::filesystem::weakly_canonical(Commands.Document.DocumentFileName), expected);
  EXPECT_EQ(EquationEditor().Text(), "x = 4\n");
  EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()), expected.parent_path());
}

// The command line names a document by the file system's bytes: the
// start-up opens that file and moves into its folder, also when the names
// are beyond Windows-1252 or not UTF-8 at all (such a name went through a
// window string and came back as another name: its folder was not found).
TEST_F(StartDocumentTest, ANameIsOpenedByItsOwnBytes) {
  kovtest::TTempFolder dir("start_names");
  const struct {
    std::string folder, file;
    bool checkRead;  // also the document read (how a reader takes a name that is not UTF-8 is its own)
  } cases[] = {
      {"\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82", "\xD0\x91\xD0\xB0\xD0\xBA" "2.txt", true},
      {"Mes Donn\xC3\xA9" "es", "\xC3\x83\xC2\xA9.txt", true},
      {"d\xE9", "x.txt", false},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    std::filesystem::create_directory(dir / c.folder);
    const std::string text = "x = " + std::to_string(++k) + "\n";
    std::ofstream(dir / c.folder / c.file, std::ios::binary) << text;
    StartFrom(dir.Path(), c.folder + "/" + c.file);
    const std::filesystem::path expected = std::filesystem::canonical(dir / c.folder / c.file);
    EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()), expected.parent_path());
    if (!c.checkRead) continue;
    EXPECT_EQ(std::filesystem::weakly_canonical(Commands.Document.DocumentFileName), expected);
    EXPECT_EQ(EquationEditor().Text(), text);
  }
}

namespace {

class StartupCheckTest : public StartDocumentTest {
 protected:
  THeadlessInterface& Interface() override { return ui_; }
  // Ends the running program and starts it again on Document, as
  // `kovrix DOCUMENT` does.
  void RestartOn(const std::filesystem::path& document) {
    delete frame;
    frame = nullptr;
    kovtest::FlushEvents();
    TProgramStart start;
    start.Interactive = false;
    start.Options.ShowSplash = false;
    start.Options.StartDocumentName = document.string();
    frame = StartProgram(start);
    kovtest::FlushEvents();
  }
  // Starts the program on a document holding Text, as `kovrix DOCUMENT` does.
  void StartOn(const std::string& text) {
    std::ofstream(dir / "doc.txt", std::ios::binary) << text;
    RestartOn(dir / "doc.txt");
  }
  kovtest::TTempFolder dir{"startup_check"};
  kovtest::TPollingInterface ui_;
};

}  // namespace

// While the check of the document opened at start-up compiles (its notice
// lets events in), the commands that would compile again are refused at
// once, whether clicked in the tool bar or reached by their keys: none runs
// a second compile inside the first. Abort then ends the start-up check as
// cancelled, and the program goes on as usual.
TEST_F(StartupCheckTest, CommandsDuringTheStartupCheckAreRefused) {
  const char* items[] = {"CheckButton1", "CheckFormat1", "SolveButton1", "Solve1", "SolveTable1", "OpenButton"};
  std::vector<std::string> slowItems;
  bool busy = false, refusedMenu = false, stopped = false;
  QElapsedTimer shownFor;
  auto* during = new QTimer;
  QObject::connect(during, &QTimer::timeout, [&, during] {
    if (!Compiling().isVisible()) return;
    if (!shownFor.isValid()) shownFor.start();
    if (shownFor.elapsed() < 300) return;
    during->stop();
    // The frame the start-up is making (StartProgram has not returned it).
    TMainFrame* starting = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = dynamic_cast<TMainFrame*>(w)) starting = f;
    if (!starting) return;
    // The idle pass runs inside the check too (its timer fires there).
    starting->Idle();
    busy = kov::Run.Calculating;
    refusedMenu = MenuRefused(TMenuKind::Calculate, starting->Situation());
    for (const char* name : items) {
      QAction* a = starting->Item(name);
      if (!a) continue;
      // A click that reaches the item however its state is shown.
      a->setEnabled(true);
      // A compile of the document inside the check counts for seconds of
      // processor time; a refusal takes a few milliseconds of it.
      const double before = kovtest::ProcessorSeconds();
      a->trigger();
      if (kovtest::ProcessorSeconds() - before > 1) slowItems.push_back(name);
    }
    Compiling().OKBtn->click();
    stopped = true;
  });
  const QPointer<QTimer> polling = during;
  during->start(20);
  StartOn("FUNCTION slow(x)\n  i := 0\n  REPEAT\n    i := i + 1\n  UNTIL (i >= x)\n  slow := i\nEND\n"
          "y = slow(30000000)\n");
  delete polling.data();
  ASSERT_TRUE(stopped) << "the compiling notice never showed";
  EXPECT_TRUE(busy) << "the start-up check is not taken for a calculation";
  EXPECT_TRUE(refusedMenu) << "the Calculate menu opens during the start-up check";
  EXPECT_TRUE(slowItems.empty()) << "a command compiled inside the start-up check: " << slowItems.front();
  EXPECT_FALSE(Compiling().isVisible());
  EXPECT_FALSE(kov::Run.Calculating) << "the start-up check left the program busy";
  EXPECT_FALSE(kov::Run.CheckCompile);
  EXPECT_FALSE(Workspace.SolutionAvailable);
  EXPECT_NE(EquationEditor().Text().find("y = slow(30000000)"), std::string::npos);
  // The program is usable: a Check of other equations runs.
  kov::Run.ErrorCode = 0;
  kov::Run.StopRequested = false;
  EquationEditor().SetText("x = 4\n");
  Workspace.Compiled = false;
  ASSERT_TRUE(kovtest::RunItem(frame, "CheckFormat1"));
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_TRUE(Workspace.Compiled || kov::Run.ErrorCode == 0);
}

// The start-up check stays quiet about a Module that does not balance (the
// user may be completing it); a Check then reports it.
TEST_F(StartupCheckTest, AnUnbalancedModuleIsReportedByCheckNotAtStartUp) {
  StartOn("MODULE m(a, b)\n  a = 2\n  b = a + 1\nEND\nx = 1\n");
  EXPECT_NE(kov::Run.ErrorCode, msgModuleEquationCount);
  EXPECT_NE(kov::Run.LastOfferedError, msgModuleEquationCount);
  EXPECT_EQ(Workspace.DebugProblem, nullptr);
  EXPECT_TRUE(ui_.Shown.empty()) << ui_.Shown.front();
  ASSERT_TRUE(kovtest::RunItem(frame, "CheckFormat1"));
  EXPECT_EQ(kov::Run.LastOfferedError, msgModuleEquationCount);
  EXPECT_EQ(Workspace.DebugProblem ? Workspace.DebugProblem->Model.Name : "", "m");
}

// The idle pass (its timer fires inside a compile, whose notice lets events
// in) takes a calculation that runs outside a frame command for one that
// runs, not for one a command left behind: the commands stay refused.
TEST_F(StartDocumentTest, TheIdlePassLeavesACalculationOutsideACommandBusy) {
  struct Case {
    const char* what;
    bool checkCompile, macroPlaying, staysBusy;
  } const cases[] = {
      {"a check compile outside a command (the start-up's)", true, false, true},
      {"a playing macro's Solve", false, true, true},
      {"a command that ended early", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kov::Run.Calculating = true;
    kov::Run.CheckCompile = c.checkCompile;
    kov::Run.MacroPlaying = c.macroPlaying;
    frame->Idle();
    EXPECT_EQ(kov::Run.Calculating, c.staysBusy);
    kov::Run.Calculating = kov::Run.CheckCompile = kov::Run.MacroPlaying = false;
  }
}

// A document saved with what a Min/Max found (its equations alone leave the
// chosen variables free) comes back with those values when the program is
// started on it, as it does when it is opened from the menu.
TEST_F(StartupCheckTest, ADocumentSavedAfterAMinMaxStartsWithItsValues) {
  const auto doc = dir / "least.KOV";
  FindLeastFOverXYC(Workspace.MinMaxSettings.Method);
  ASSERT_TRUE(Workspace.SolutionAvailable);
  // By hand: the least f is c, at x = c, y = 2 and c at its lower bound 0.
  const double found = static_cast<double>(Workspace.MainProblem->Var(VarNo("y"))->Value);
  ASSERT_NEAR(found, 2.0, 0.1);
  Trigger("Solution1");
  frame->ChooseFiles = [&](const TFileRequest&) { return QStringList{QString::fromStdString(doc.string())}; };
  Trigger("SaveAs1");
  ASSERT_TRUE(Workspace.DocumentSaved);
  RestartOn(doc);
  EXPECT_TRUE(Workspace.SolutionAvailable);
  for (const char* name : {"f", "x", "y", "c"})
    EXPECT_NE(Workspace.MainProblem->Var(VarNo(name))->Value, UnsetMark) << name;
  EXPECT_NEAR(static_cast<double>(Workspace.MainProblem->Var(VarNo("y"))->Value), found, 1e-12);
}
