// The main frame's table-file, auto-save, menu-state, macro and update-check
// decisions, without the windows.
#include <gtest/gtest.h>

#include "app/BatchSolve.h"
#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "tables/TableFiles.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

// Runs the frame's command decisions as plain function calls on the engine's shared state, with no
// real window behind them. The fixture starts the batch engine, then clears the engine and frame
// state before and after a test, because Commands, Tables, Run and Program are globals that
// outlive it. The tests set fields of those globals, call the functions and compare the texts,
// menu states or verdicts that come back. Flags changed in Run are set back by the tests
// themselves.
class FrameCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    ResetEngineState();
    Commands.Frame.Reset();
    // Cleared after the engine has started, so a test begins as an interactive session;
    // AutoSaveMayRun, for one, refuses while this flag is set.
    kov::Run.BatchMode = false;
  }
  void TearDown() override {
    ResetEngineState();
    Commands.Frame.Reset();
  }

  TTableForm* MakeLookupTab(const std::string& name) {
    // Kind and size reach the form through Tables, not as arguments, so they must be set before
    // the form is created or extended.
    Tables.NewTableKind = tkLookup;
    Tables.TableRows[tkLookup] = 2;
    Tables.TableCols[tkLookup] = 1;
    // One form holds all tabs of a kind: the first call finds none and creates it, later calls add
    // a tab to it. The pointer stays owned by Tables and dies with the form when the last tab is
    // deleted.
    TTableForm* f = Tables.TableForms[tkLookup].get();
    if (f) f->MultipleTableSetup();
    else f = CreateTableForm();
    f->TableName = name;
    f->MultipleTableRefresh();
    return f;
  }
};

TEST_F(FrameCommandsTest, ParametricTableFileNames) {
  // The colon turns into a blank and the blank after it stays, hence the two blanks in the result.
  EXPECT_EQ(ProposedParametricTableFileName("Run: 3"), "Run  3.par");
  EXPECT_EQ(ProposedParametricTableFileName("a/b"), "a b.par") << "a caption never names a folder";
  EXPECT_EQ(TableNameFromParametricFile("/w/Pump runs.PAR"), "Pump runs");
  EXPECT_EQ(TableNameFromParametricFile("/w/x.par.bak"), "x");
}

TEST_F(FrameCommandsTest, StoredTableComesBackUnderItsFileName) {
  MakeMainProblemCurrent();
  const int32_t x = FindOrAddVariable("x", 0, 0);
  TTableForm* f = MakeParametricTable({x}, 2, "Table: 1");
  ASSERT_NE(f, nullptr);
  f->SetmyCell(0, 1, 4.5L, 1, 1, 1);
  kovtest::TTempFolder dir("par_store");
  // The file name cannot carry the colon, so the round trip is not exact: "Table: 1" is stored as
  // "Table  1.par" and comes back as "Table  1". The cell value must survive unchanged.
  const std::string file = (dir / ProposedParametricTableFileName(f->TableName)).string();
  ASSERT_TRUE(f->StoreTable(file, "/docs/pump.kov"));
  ASSERT_TRUE(RetrieveParametricTable(file, "/docs/pump.kov"));
  EXPECT_EQ(f->TableName, TableNameFromParametricFile(file));
  EXPECT_EQ(f->TableName, "Table  1");
  std::string text;
  uint8_t input = 0;
  EXPECT_EQ(f->GetMyCell(0, 1, 1, text, input, 0), 4.5L);
}

TEST_F(FrameCommandsTest, DeleteTablesRecordsFromTheLastAndFreesAnEmptyKind) {
  MakeLookupTab("A");
  MakeLookupTab("B");
  MakeLookupTab("C");
  ASSERT_EQ(Tables.TableLists[tkLookup].size(), 3u);
  EXPECT_EQ(DeleteTablesList(tkLookup),
            (std::vector<std::string>{"1. A", "2. B", "3. C"}));
  EXPECT_EQ(DeleteTablesCaption(tkLookup, 2), "Delete 2 Lookup tables");
  EXPECT_EQ(DeleteTablesCaption(tkLookup, 1), "Delete 1 Lookup table");
  EXPECT_EQ(DeleteTablesCaption(tkParametric, 0), "Delete 0 Parametric tables");

  std::vector<std::string> recorded;
  Commands.Frame.MacroRecording = true;
  // The callback holds a reference to a local vector, so it may be called only while this test
  // body runs.
  Commands.Frame.RecordMacroLine = [&](const std::string& l) { recorded.push_back(l); };
  // Set to true first, so that the false found afterwards can only come from the deletion.
  Workspace.DocumentSaved = true;
  // Positions count from 1, while TableLists is indexed from 0. Working from the highest position
  // down keeps the lower ones valid: B at 2 goes first, A is still at 1, and C is left.
  EXPECT_EQ(DeleteTables(tkLookup, {1, 2}), 2);
  EXPECT_EQ(recorded, (std::vector<std::string>{"DELETELOOKUP 'B'", "DELETELOOKUP 'A'"}));
  EXPECT_FALSE(Workspace.DocumentSaved);
  ASSERT_EQ(Tables.TableLists[tkLookup].size(), 1u);
  EXPECT_EQ(Tables.TableLists[tkLookup][0]->Name, "C");
  ASSERT_NE(Tables.TableForms[tkLookup], nullptr);

  // The window of the tables, shown.
  struct TShownWindow : TWindowHandle {
    bool Shown = true;
    void Show() override { Shown = true; }
    void Hide() override { Shown = false; }
    bool IsShown() const override { return Shown; }
    void ReturnIntoFrame() override {}
    void Release() override { Shown = false; }
  } window;
  const int32_t tag = GetTableWindowTag(tkLookup);
  // Tags count from 1, so the slot is tag - 1. The slot points to a local object and has to be
  // emptied before this test ends; the deletion does that, as checked below.
  Program.WindowTable[tag - 1] = &window;
  EXPECT_EQ(DeleteTables(tkLookup, {1}), 1);
  EXPECT_EQ(Tables.TableForms[tkLookup], nullptr) << "the last table takes its window with it";
  EXPECT_FALSE(window.Shown) << "no empty table window stays up";
  EXPECT_EQ(Program.WindowTable[tag - 1], nullptr);
  EXPECT_EQ(Tables.TableRows[tkLookup], -10);
  MakeLookupTab("D");
  EXPECT_NE(Tables.TableForms[tkLookup], nullptr) << "the next lookup table makes it again";
}

TEST_F(FrameCommandsTest, WhenTheAutoSaveCopyIsWritten) {
  struct Case {
    bool modified, dialog, batch, recording, dde;
    bool runs;
    const char* why;
  };
  // The first row is the only one that runs; each other row differs from it in one flag, so one
  // obstacle alone must be enough to stop the copy.
  const Case cases[] = {
      {true, false, false, false, false, true, "changes and nothing in the way"},
      {false, false, false, false, false, false, "no changes"},
      {true, true, false, false, false, false, "a modal dialog is open"},
      {true, false, true, false, false, false, "batch run"},
      {true, false, false, true, false, false, "a macro records"},
      {true, false, false, false, true, false, "outside control"},
  };
  for (const Case& c : cases) {
    kov::Run.BatchMode = c.batch;
    kov::Run.DDEControlled = c.dde;
    Commands.Frame.MacroRecording = c.recording;
    // Two conditions are passed in, the other three are read from the globals set just above. Each
    // pass writes all of them, so no row inherits from the one before.
    EXPECT_EQ(AutoSaveMayRun({c.modified, c.dialog}), c.runs) << c.why;
  }
  kov::Run.BatchMode = kov::Run.DDEControlled = false;
}

TEST_F(FrameCommandsTest, FileMenuWhileRecordingAndInDistributablePrograms) {
  TFileMenuState s = FileMenuState();
  EXPECT_EQ(s.MacroCaption, "Open or Create Macro");
  EXPECT_TRUE(s.LoadTextbook);
  Commands.Frame.MacroRecording = true;
  s = FileMenuState();
  EXPECT_EQ(s.MacroCaption, "Close Macro");
  EXPECT_FALSE(s.StandAlone);
  EXPECT_FALSE(s.LoadTextbook);
  Commands.Frame.MacroRecording = false;
  kov::Run.DistributableMode = true;
  s = FileMenuState();
  EXPECT_FALSE(s.Open);
  EXPECT_FALSE(s.Macro);
  kov::Run.DistributableMode = false;
  kov::Run.Calculating = true;
  // Asking for the menu during a calculation also leaves an error code behind, which is why both
  // the flag and the code are cleared afterwards.
  EXPECT_TRUE(FileMenuState().Refused);
  EXPECT_EQ(kov::Run.ErrorCode, msgCancelledByUser);
  kov::Run.Calculating = false;
  kov::Run.ErrorCode = 0;

  // The extension is added only to a name that has none; "/m/test.txt" keeps its own.
  EXPECT_EQ(MacroFileNameWithExtension("/m/test"), "/m/test.emf");
  EXPECT_EQ(MacroFileNameWithExtension("/m/test.txt"), "/m/test.txt");
}

TEST_F(FrameCommandsTest, UncertaintyLine) {
  // Plain names come first, then name=value entries whose flag picks the letter: false gives A,
  // true gives R. With no plain names the list starts without a comma.
  EXPECT_EQ(UncertaintyMacroLine({"Q", "h"}, {{"T", false, "0.5"}, {"P", true, "0.01"}}),
            "UNCERTAINTY Q, h, T=A0.5, P=R0.01");
  EXPECT_EQ(UncertaintyMacroLine({}, {{"T", true, "2"}}), "UNCERTAINTY T=R2");
}

TEST_F(FrameCommandsTest, HelpMenuAndUpdateCheck) {
  Program.ProgramDirWritable = true;
  THelpMenuState s = HelpMenuState(false);
  EXPECT_FALSE(s.NewFeatures);
  EXPECT_FALSE(s.LibraryHelp);
  EXPECT_FALSE(s.InstantUpdate) << "the update check is off until the user allows it";
  Commands.Frame.UpdateCheckAllowed = true;
  Commands.UserLibrary.LibraryHelpFiles = {"/lib/P&umps.htm"};
  s = HelpMenuState(true);
  EXPECT_TRUE(s.NewFeatures && s.LibraryHelp && s.InstantUpdate);
  kov::Run.DistributableMode = true;
  // The update item needs permission, a writable program folder and an ordinary program.
  // Permission was missing above; here and below one of the other two is taken away at a time.
  EXPECT_FALSE(HelpMenuState(true).InstantUpdate);
  kov::Run.DistributableMode = false;
  Program.ProgramDirWritable = false;
  EXPECT_FALSE(HelpMenuState(true).InstantUpdate);
  EXPECT_EQ(LibraryHelpFileOfItem(0), "/lib/P&umps.htm") << "the file is opened by its own name";
  EXPECT_EQ(LibraryHelpFileOfItem(1), "");

  const std::string mine = Program.ProgramVersion;
  struct Case {
    std::string text;
    TUpdateVerdict verdict;
    const char* why;
  };
  // Texts are built from the running version, so the table holds for any version number. Only the
  // first line counts: "\r\nnotes" is cut off, and an empty first line is no answer even if a
  // version follows.
  const Case cases[] = {
      {"V" + mine + "\r\nnotes", TUpdateVerdict::Current, "a leading V"},
      {"v" + mine, TUpdateVerdict::Current, "a leading v"},
      {"", TUpdateVerdict::NoAnswer, "empty"},
      {"\nV9", TUpdateVerdict::NoAnswer, "an empty first line"},
      {"9.999", TUpdateVerdict::Newer, "another version"},
      {mine + "B", TUpdateVerdict::Newer, "any difference"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareVersion(VersionFromText(c.text), mine), c.verdict) << c.why;
  // Newer means only "not the same text"; no order of versions is worked out.
  EXPECT_EQ(CompareVersion("8.133a", "8.133A"), TUpdateVerdict::Newer) << "case counts";
}

}  // namespace
