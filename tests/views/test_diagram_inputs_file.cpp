// The diagram's inputs file: what a save-inputs button writes and what a
// load-inputs button takes back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestTempFolder.h"
#include "app/Workspace.h"
#include "core/Globals.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramButtons.h"
#include "diagram/DiagramModel.h"
#include "e2e/E2eSupport.h"
#include "views/DiagramInputsFile.h"

using namespace kov;

namespace {

class DiagramInputsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TBatchResult r = kovtest::SolveFresh("A = 3.5\nB = A*2\nname$ = 'pump'\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    model.RadioGroups.resize(2);
    model.RadioGroups[0].Chosen = 1;
    model.RadioGroups[1].Chosen = 0;
    model.CheckBoxes.resize(1);
    model.CheckBoxes[0].Checked = 1;
  }
  void TearDown() override { ResetWorkspace(); }
  static TVariableRec* Named(const std::string& n) {
    TProblemRec* m = Workspace.MainProblem;
    for (int i = 1; i <= m->Model.VariableCount; ++i)
      if (m->Var(i) && m->Var(i)->Name == n) return m->Var(i);
    return nullptr;
  }
  TDiagramModel model;
  kovtest::TTempFolder folder{"diagram_inputs"};
};

}  // namespace

TEST_F(DiagramInputsFileTest, LinesOfAnUntitledAndANamedDocument) {
  const std::vector<std::string> untitled = DiagramInputsFileLines(model, "");
  ASSERT_EQ(untitled.size(), 3u + 3u);
  // Sorted variables, then the radio groups numbered from 1, then the check box.
  EXPECT_EQ(untitled[0].rfind("A\t3.5", 0), 0u) << untitled[0];
  EXPECT_EQ(untitled[1].rfind("B\t7", 0), 0u) << untitled[1];  // the solution, not the old guess
  EXPECT_EQ(untitled[2].rfind("NAME$\t'pump'", 0), 0u) << untitled[2];
  EXPECT_EQ(untitled[3], "//RG1=1");
  EXPECT_EQ(untitled[4], "//RG2=0");
  EXPECT_EQ(untitled[5], "//CB1=1");
  const std::vector<std::string> named = DiagramInputsFileLines(model, "/home/u/Pump.kov");
  ASSERT_EQ(named.size(), untitled.size() + 1);
  EXPECT_EQ(named[0], "///home/u/Pump.kov");  // the path as the file system spells it
}

// A variable the equations do not use (an item's ".hide", made with the
// guess 0) is written with its guess, which the save leaves as it was.
TEST_F(DiagramInputsFileTest, AVariableWithoutAValueIsWrittenWithItsGuess) {
  TItemBinding binding;
  ASSERT_TRUE(BindItemName("pump", false, false, binding));
  Named("pump.hide")->Value = UnsetMark;  // as a compilation leaves a variable no equation uses
  const std::vector<std::string> lines = DiagramInputsFileLines(model, "");
  std::string hide;
  for (const std::string& line : lines)
    if (line.rfind("PUMP.HIDE\t", 0) == 0) hide = line.substr(0, line.find('\t', 10));
  EXPECT_EQ(hide, "PUMP.HIDE\t0");
  EXPECT_EQ(Named("pump.hide")->Guess, 0.0L);
}

TEST_F(DiagramInputsFileTest, LoadGivesBackTheValuesAndTheChoices) {
  const std::string file = (folder / "in.VAR").string();
  ASSERT_TRUE(SaveDiagramInputsFile(file, model, ""));
  Named("A")->Guess = 99;
  TDiagramModel other;
  other.RadioGroups.resize(1);  // one group: only the first radio-group line applies
  other.CheckBoxes.resize(1);
  TDiagramButton save;
  save.Kind = dbSaveInputs;
  other.Buttons.push_back(save);
  ASSERT_TRUE(LoadDiagramInputsFile(file, other, ""));
  EXPECT_EQ(Named("A")->Guess, 3.5L);
  EXPECT_EQ(other.RadioGroups[0].Chosen, 1);
  EXPECT_EQ(other.CheckBoxes[0].Checked, 1);
  EXPECT_EQ(other.Buttons[0].FileName, file);  // the next save proposes it
  EXPECT_FALSE(LoadDiagramInputsFile((folder / "missing.VAR").string(), other, ""));
}

// The document line names the document by its path as the file system
// spells it. Loading into the same document asks nothing, also from a file
// written with the path upper-cased; loading into another document asks,
// naming the path as it was written.
TEST_F(DiagramInputsFileTest, TheDocumentLineKeepsThePathsCase) {
  const std::string file = (folder / "in.VAR").string();
  for (const std::string document : {"/home/u/Pump.kov", "/home/u/Pump \xC3\xA9.KOV"}) {
    ASSERT_TRUE(SaveDiagramInputsFile(file, model, document));
    std::ifstream in(file, std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "//" + document + "\r");
  }
  const std::string document = "/home/u/Pump.kov";
  const bool batch = kov::Run.BatchMode;
  kov::Run.BatchMode = false;
  struct {
    std::string written, loadedInto;
    bool asks;
  } cases[] = {
      {"//" + document, document, false},
      {"///HOME/U/PUMP.KOV", document, false},  // as files were written before
      {"//" + document, "/home/u/Other.kov", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written + " into " + c.loadedInto);
    std::ofstream(file, std::ios::binary) << c.written << "\r\nA\t4.5\t-infinity\tinfinity\tA3\t1\t\r\n";
    HeadlessUI().Shown.clear();
    ASSERT_TRUE(LoadDiagramInputsFile(file, model, c.loadedInto));
    EXPECT_EQ(!HeadlessUI().Shown.empty(), c.asks);
    if (c.asks && !HeadlessUI().Shown.empty())
      EXPECT_NE(HeadlessUI().Shown.back().find("saved with file " + document), std::string::npos)
          << HeadlessUI().Shown.back();
  }
  kov::Run.BatchMode = batch;
}

// The variable lines stand in the order the user's sorted lists show:
// without regard to case, a name ending before another's next character,
// punctuation ("_") before digits and digits before letters.
TEST_F(DiagramInputsFileTest, VariableLinesInTheUsersOrder) {
  const TBatchResult r = kovtest::SolveFresh("TM = 1\nT_1 = 2\nt = 3\nab = 4\nA2 = 5\nT2 = 6\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  std::vector<std::string> names;
  for (const std::string& line : DiagramInputsFileLines(model, "/home/u/Pump.kov"))
    names.push_back(line.substr(0, line.find('\t')));
  const std::vector<std::string> expected = {"///home/u/Pump.kov", "A2", "AB", "T", "T_1", "T2", "TM",
                                             "//RG1=1", "//RG2=0", "//CB1=1"};
  EXPECT_EQ(names, expected);
}
