// The dialogs of the units subsystem on the offscreen platform: each opens
// with its data, OK (Paste, Store, Exit) commits and Cancel leaves the state
// as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DialogWaits.h"
#include "TestTempFolder.h"
#include "TypedText.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/Records.h"
#include "core/WorkspaceState.h"
#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "units/NamedConstants.h"
#include "units/UnitTables.h"
#include "units/UnitsList.h"
#include "units/ui/ConstantsDialog.h"
#include "units/ui/ConversionInfoDialog.h"
#include "units/ui/NewConstantDialog.h"
#include "units/ui/UnitDesignationsDialog.h"
#include "units/ui/UnitsTestSeams.h"

using namespace kov;

namespace {

// The separator is added here, so the folder can be joined directly with a file name, as the tests
// do with tmp.Dir().
std::string DataDir() { return std::string(KOV_SOURCE_DATA_DIR) + "/"; }

// The dialogs work on program-wide state: Program, Run, Settings, UnitTables and the test seams.
// SetUp therefore builds that state anew before a test, and TearDown reloads the constants, which
// sorting, adding and storing change in place.
class UnitDialogsTest : public ::testing::Test {
 protected:
  // The program folder comes first because both loaders are given it. The record of shown messages
  // is cleared last, so a test sees only what its own dialogs say, not messages from loading.
  void SetUp() override {
    Program.ProgramDir = DataDir();
    LoadMessageCatalogue();
    kov::Run.Reset();
    Settings.Reset();
    LoadUnitsDatabase(Program.ProgramDir);
    LoadConstants(Program.ProgramDir);
    HeadlessUI().Shown.clear();
    Program.ProgramDirWritable = true;
  }
  // A test may have left ProgramDir on a temporary folder or on a made-up one such as "/prog", so
  // the folder is put back before the constants are read from it.
  void TearDown() override {
    Program.ProgramDir = DataDir();
    LoadConstants(Program.ProgramDir);
    UnitsTestSeams().AskNewConstant = saveAsk_;
  }
  // Returns a copy in the list's present order, so comparing two results reveals a changed order
  // as well as an added or lost constant.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& c : UnitTables.ConstantList) names.push_back(c.Name);
    return names;
  }
  // Initialised when the fixture is constructed, before SetUp and the test body, so it holds the
  // handler from before a test puts its own in place.
  std::function<bool(QWidget*, TConstantRec&)> saveAsk_ = UnitsTestSeams().AskNewConstant;
};

TConstantRec Made(const char* name) {
  TConstantRec c;
  c.Name = name;
  c.Description = "made in a test";
  c.SIValue = 2;
  c.EngValue = 2;
  c.SIValueText = c.EngValueText = "2";
  return c;
}

}  // namespace

TEST_F(UnitDialogsTest, TheConstantsDialogShowsEveryConstant) {
  TConstantDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Constants");
  ASSERT_EQ(dlg.Grid->rowCount(), static_cast<int>(UnitTables.ConstantList.size()));
  EXPECT_EQ(dlg.Grid->horizontalHeaderItem(3)->text(), "Units");
  // Row k of the grid shows entry k of ConstantList, so the index found in the list also serves as
  // the row number.
  int po = FindConstantIndex("Po#");
  ASSERT_GE(po, 0);
  EXPECT_EQ(dlg.Grid->item(po, 0)->text(), "Po#");
  EXPECT_EQ(dlg.Grid->item(po, 3)->text(), "kPa");
  // In a freshly opened dialog Paste is offered and Store is hidden. The first Add swaps the two
  // and turns Done into Cancel, as the next test checks.
  EXPECT_TRUE(dlg.OKBtn->isVisibleTo(&dlg));
  EXPECT_FALSE(dlg.StoreBtn->isVisibleTo(&dlg));
  EXPECT_EQ(dlg.CancelBtn->text(), "Done");
  EXPECT_TRUE(dlg.AddBtn->isEnabled());
}

TEST_F(UnitDialogsTest, AddThenCancelLeavesTheListAsItWas) {
  const std::vector<std::string> before = Names();
  // Stands in for the box that asks for a new constant: it fills in the record and returns true,
  // as if the user had pressed OK, so no modal box holds up the test.
  UnitsTestSeams().AskNewConstant = [](QWidget*, TConstantRec& c) {
    c = Made("Added#");
    return true;
  };
  TConstantDlg dlg;
  // Sorting before adding gives Cancel two separate changes to undo: the order of the list and its
  // length.
  dlg.GridMouseDown(0);  // sorted by name
  dlg.AddBtnClick();
  EXPECT_EQ(dlg.Grid->rowCount(), static_cast<int>(before.size()) + 1);
  // The new constant goes to the end even though the grid was just sorted by name; it is not
  // placed in alphabetical position.
  EXPECT_EQ(dlg.Grid->currentRow(), dlg.Grid->rowCount() - 1) << "the new row is selected";
  EXPECT_FALSE(dlg.OKBtn->isVisibleTo(&dlg)) << "after Add, Paste is gone";
  EXPECT_TRUE(dlg.StoreBtn->isVisibleTo(&dlg));
  EXPECT_EQ(dlg.CancelBtn->text(), "Cancel");
  dlg.CancelBtnClick();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(Names(), before) << "the constant and the sorting are undone";
}

TEST_F(UnitDialogsTest, StoreWritesTheListWithTheNewConstant) {
  kovtest::TTempFolder tmp("constdlg");
  // Set after SetUp has loaded the constants from the data folder, so Store writes its file into
  // the temporary folder and leaves the source data alone.
  Program.ProgramDir = tmp.Dir();
  UnitsTestSeams().AskNewConstant = [](QWidget*, TConstantRec& c) {
    c = Made("Stored#");
    return true;
  };
  const size_t count = UnitTables.ConstantList.size();
  TConstantDlg dlg;
  dlg.AddBtnClick();
  dlg.StoreBtnClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(UnitTables.ConstantList.size(), count + 1) << "Store keeps the list";
  std::ifstream in(tmp / "Constants.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  // Name and description stand next to each other in the file with a tab between them. On failure
  // only the first 300 characters are printed, to keep the report short.
  EXPECT_NE(ss.str().find("Stored#\tmade in a test"), std::string::npos) << ss.str().substr(0, 300);
}

TEST_F(UnitDialogsTest, PastePutsTheSelectedNameOnTheClipboardAndKeepsTheOrder) {
  int pasted = 0;
  // This hook is static and outlives the dialog. It refers to the local counter, so it is cleared
  // below, before the counter goes out of scope.
  TConstantDlg::PasteIntoEquations = [&] { ++pasted; };
  TConstantDlg dlg;
  dlg.GridMouseDown(0);
  // Taken after the header click: the click reorders ConstantList itself, not just the grid, so
  // row 1 of the grid must be sorted[1].
  const std::vector<std::string> sorted = Names();
  dlg.Grid->setCurrentCell(1, 0);
  dlg.PasteBtnClick();
  TConstantDlg::PasteIntoEquations = nullptr;
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(UI().ClipboardText(), sorted[1]);
  EXPECT_EQ(pasted, 1);
  EXPECT_EQ(Names(), sorted) << "the list keeps the order the user chose";
}

// Equations solved before the list is sorted by a header click and the
// dialog left by its close box read the same constants when solved again.
TEST_F(UnitDialogsTest, SortingAndTheCloseBoxLeaveSolvedEquationsTheirConstants) {
  StartBatchEngine(DataDir());
  // The equations are loaded only once. The later calls of solved() work on the same loaded
  // workspace, so anything remembered from the first solution is still there after the list has
  // been reordered.
  LoadEquationsText("x = Po#\ny = g#*2\n");
  auto solved = [](const char* name) {
    const TBatchResult r = SolveLoadedWorkspace(false);
    EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    // FindVarIndex looks in the current problem, so the main problem is made current before its
    // index is used on MainProblem. A variable that is missing gives -1, which matches none of the
    // expected values.
    MakeMainProblemCurrent();
    const TVariableRec* v = Workspace.MainProblem->Var(FindVarIndex(name));
    return v ? static_cast<double>(v->Value) : -1.0;
  };
  EXPECT_DOUBLE_EQ(solved("x"), 101.325);
  // The order left by one pass is the starting order of the next. An equation that kept a
  // constant's position instead of its identity would read another constant's value here; y must
  // stay 2 * 9.807 = 19.614.
  for (const int column : {0, 2, 3}) {
    SCOPED_TRACE(column);
    {
      TConstantDlg dlg;
      dlg.show();
      dlg.GridMouseDown(column);
      dlg.close();  // the caption's close box keeps the order
    }
    EXPECT_DOUBLE_EQ(solved("x"), 101.325);
    EXPECT_DOUBLE_EQ(solved("y"), 2 * 9.807);
  }
  kov::Run.BatchMode = false;
}

TEST_F(UnitDialogsTest, AddAndStoreAreRefusedInADistributableProgram) {
  // The mode is set before the dialog is constructed, and the buttons are checked without any
  // click in between. Store is hidden at this point, so its enabled state is tested apart from its
  // visibility.
  kov::Run.DistributableMode = true;
  TConstantDlg dlg;
  EXPECT_FALSE(dlg.AddBtn->isEnabled());
  EXPECT_FALSE(dlg.StoreBtn->isEnabled());
  EXPECT_TRUE(dlg.OKBtn->isEnabled());
  kov::Run.DistributableMode = false;
}

TEST_F(UnitDialogsTest, TheConstantsCommandWaitsForACalculation) {
  // The command must come back with error 58 while a calculation runs. The code stays set after
  // the test; Run.Reset in the next SetUp clears it.
  kov::Run.Calculating = true;
  ShowConstantsDialog(nullptr);
  EXPECT_EQ(kov::Run.ErrorCode, 58);
  kov::Run.Calculating = false;
}

TEST_F(UnitDialogsTest, TheNewConstantDialogConvertsAndChecks) {
  TNewConstDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Add New Constant");
  // Convert needs exactly one of the two values: it is off with both boxes empty, on once the SI
  // value is given, and off again after it has filled in the English one.
  EXPECT_FALSE(dlg.ConvertBtn->isEnabled());
  dlg.NameE->setText("Rbar#");
  dlg.SIValueE->setText("8.314");
  EXPECT_TRUE(dlg.ConvertBtn->isEnabled());
  dlg.SIUnitsE->setText("kJ/kmol-K");
  dlg.EngUnitsE->setText("Btu/lbmol-R");
  dlg.ConvertBtnClick();
  // 8.314 x 0.2388459 = 1.985764 (see the units tests).
  EXPECT_TRUE(dlg.EngValueE->text().startsWith("1.98576")) << dlg.EngValueE->text().toStdString();
  EXPECT_FALSE(dlg.ConvertBtn->isEnabled()) << "both values are now given";
  dlg.OKBtnClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.Entry.NewConstant.Name, "Rbar#");
  EXPECT_EQ(dlg.Entry.NewConstant.SIUnits, "kJ/kmol-K");
}

TEST_F(UnitDialogsTest, ARefusedNameKeepsTheNewConstantDialogOpen) {
  TNewConstDlg dlg;
  // The dialog has to be shown first, otherwise isVisible() would be false from the start and
  // could not tell whether OK closed it.
  dlg.show();
  dlg.NameE->setText("1x#");
  dlg.OKBtnClick();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.NameE->selectedText(), "1x#") << "the name is selected for correction";
  EXPECT_EQ(kov::Run.ErrorCode, 0) << "the refusal was shown; nothing stays pending";
  dlg.reject();
}

namespace {

// Plays the owner of a list of designations. Access() hands out pointers to these members, so the
// dialog edits them in place and the struct must outlive it; the tests declare it before the
// dialog for that reason.
struct TDesignations {
  std::vector<std::string> List = {"kPa", "C", "m"};
  std::string File = "/somewhere/SI_DefaultUnits.unt";
  bool Changed = false;
  bool InUse = true;
  TUnitDesignationsAccess Access() { return {&List, &File, &Changed, &InUse}; }
};

}  // namespace

TEST_F(UnitDialogsTest, TheDesignationsDialogEditsAndCancelLeavesAll) {
  TDesignations d;
  UnitsTestSeams().AskUnitDesignation = [](QWidget*, std::string& t) {
    t = "kJ/kg";
    return true;
  };
  TSelUnitsDlg dlg(nullptr, d.Access());
  // Only the display is sorted. The owner's list starts as kPa, C, m, and that unsorted order is
  // what Cancel must bring back.
  EXPECT_EQ(dlg.Items(), (std::vector<std::string>{"C", "kPa", "m"})) << "shown sorted";
  EXPECT_EQ(dlg.windowTitle(), "/somewhere/SI_DefaultUnits.unt");
  EXPECT_FALSE(dlg.ExitB->isEnabled());
  dlg.IncludeBtnClick();
  EXPECT_EQ(dlg.Items(), (std::vector<std::string>{"C", "kJ/kg", "kPa", "m"}));
  // The owner's flag changes as soon as a unit is included, while the dialog is still open. Cancel
  // therefore has to restore the earlier state, not merely skip a final copy.
  EXPECT_TRUE(d.Changed);
  EXPECT_TRUE(dlg.ExitB->isEnabled());

  kovtest::TTempFolder tmp("unitsdlg");
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before LoadFromFile reads it.
  std::ofstream(tmp / "mine.unt") << "psia\nF\nft\n";
  ASSERT_TRUE(dlg.LoadFromFile(tmp.Dir() + "mine.unt"));
  // Loading replaces the list: nothing of the previous four entries, nor the included kJ/kg,
  // remains.
  EXPECT_EQ(dlg.Items(), (std::vector<std::string>{"F", "ft", "psia"}));
  EXPECT_EQ(d.File, tmp.Dir() + "mine.unt");
  dlg.reject();
  EXPECT_EQ(d.List, (std::vector<std::string>{"kPa", "C", "m"})) << "Cancel discards the edits";
  EXPECT_EQ(d.File, "/somewhere/SI_DefaultUnits.unt") << "and the file loaded";
  EXPECT_FALSE(d.Changed);
  EXPECT_TRUE(d.InUse);
}

TEST_F(UnitDialogsTest, LoadingANameThatIsNoFileSaysSo) {
  // A pipe or a /proc file said "Unexpected I/O error: number 2", the code of
  // a missing file; the list stays as it was.
  TDesignations d;
  TSelUnitsDlg dlg(nullptr, d.Access());
  kovtest::TTempFolder tmp("unitsdlg_kinds");
  // Opening a pipe for reading normally waits until someone writes to it. No one does here, so the
  // dialog must recognise the kind of file before it tries to read, or the test would hang.
  ASSERT_EQ(::mkfifo((tmp.Dir() + "pipe.unt").c_str(), 0600), 0);
  for (const std::string& name : {tmp.Dir() + "pipe.unt", std::string("/proc/self/stat")}) {
    SCOPED_TRACE(name);
    // Cleared for each name, so that the count of one below covers only the message of this load.
    HeadlessUI().Shown.clear();
    EXPECT_FALSE(dlg.LoadFromFile(name));
    ASSERT_EQ(HeadlessUI().Shown.size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this text.
    EXPECT_EQ(HeadlessUI().Shown[0].rfind("This is not a file that can be read", 0), 0u) << HeadlessUI().Shown[0];
    EXPECT_EQ(dlg.Items(), (std::vector<std::string>{"C", "kPa", "m"}));
  }
}

TEST_F(UnitDialogsTest, PasteAndExitKeepTheEditedDesignations) {
  TDesignations d;
  {
    TSelUnitsDlg dlg(nullptr, d.Access());
    // Rows count in the sorted display: row 1 of C, kPa, m is kPa. Once it is excluded, row 0 is
    // C, the unit that Paste then returns.
    dlg.ListBox1->setCurrentRow(1);
    dlg.ExcludeBtnClick();  // kPa goes
    dlg.ListBox1->setCurrentRow(0);
    dlg.PasteBClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.SelectedUnits, "C");
  }
  EXPECT_EQ(d.List, (std::vector<std::string>{"C", "m"}));
  EXPECT_TRUE(d.Changed);
  {
    TSelUnitsDlg dlg(nullptr, d.Access());
    dlg.ListBox1->clearSelection();
    // Qt keeps the current item apart from the selection, so clearing the selection alone would
    // still leave a current row that Paste might use.
    dlg.ListBox1->setCurrentItem(nullptr);
    dlg.PasteBClick();
    EXPECT_EQ(dlg.SelectedUnits, "") << "Paste with nothing selected";
  }
  {
    TSelUnitsDlg dlg(nullptr, d.Access());
    dlg.ClearBClick();
    // click() does nothing on a disabled button, so this also shows that Exit is available after
    // Clear. The edits are kept although the result is not Accepted.
    dlg.ExitB->click();
    EXPECT_EQ(dlg.result(), UnitsDialogIgnore);
  }
  EXPECT_TRUE(d.List.empty());
}

TEST_F(UnitDialogsTest, SaveWritesTheListAndClosesWithIgnore) {
  TDesignations d;
  kovtest::TTempFolder tmp("unitsave");
  const std::string target = tmp.Dir() + "saved.unt";
  // Replaces the file box by returning the chosen path directly; an empty string would mean that
  // the user cancelled.
  UnitsTestSeams().AskUnitsSaveFile = [&](QWidget*, const std::string&) { return target; };
  TSelUnitsDlg dlg(nullptr, d.Access());
  dlg.SaveBClick();
  EXPECT_EQ(dlg.result(), UnitsDialogIgnore);
  std::ifstream in(target);
  std::stringstream ss;
  ss << in.rdbuf();
  // The file holds one unit per line in the displayed order, not in the order of the owner's list.
  // After saving, the owner has the new file name and both flags are off.
  EXPECT_EQ(ss.str(), "C\nkPa\nm\n");
  EXPECT_EQ(d.File, target);
  EXPECT_FALSE(d.Changed);
  EXPECT_FALSE(d.InUse);
}

namespace {

// Answers the next file box that opens with Path, as a user who types it and
// presses the box's default button.
void AnswerNextFileBox(const QString& path) {
  // A modal box blocks its caller, so the answer must be queued before the click that opens it;
  // the timer then fires inside the box's own event loop. The path is captured by value because
  // this function has returned by then.
  QTimer::singleShot(0, [path] {
    auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!box) {
      AnswerNextFileBox(path);  // not open yet
      return;
    }
    box->selectFile(path);
    // accept() is a protected member of QFileDialog, so it is called by name through Qt's
    // meta-object system.
    QMetaObject::invokeMethod(box, "accept");
  });
}

}  // namespace

// The list's own file boxes hand the chosen name on as the name of the file
// (UTF-8), not as the program's Windows-1252 text: a name with a character
// beyond Windows-1252 is written and read under that very name, never under
// one with "?" in its place.
TEST_F(UnitDialogsTest, TheListsFileBoxesKeepEveryCharacterOfTheName) {
  kovtest::TTempFolder tmp("unitnames");
  // The literal is split after \x89 because a hex escape takes in all hex digits that follow, and
  // the "a" of "apelo" is one.
  const std::string saved = tmp.Dir() + "\xc4\x89" "apelo \xc3\xa9 \xf0\x9f\x98\x80.unt";  // ĉapelo é 😀
  // With the seams empty the dialog opens its own file boxes, which are what this test is about.
  // An earlier test may have left a handler in place.
  UnitsTestSeams().AskUnitsSaveFile = nullptr;
  UnitsTestSeams().AskUnitsOpenFile = nullptr;
  {
    TDesignations d;
    TSelUnitsDlg dlg(nullptr, d.Access());
    AnswerNextFileBox(QString::fromStdString(saved));
    dlg.SaveBClick();
    EXPECT_EQ(dlg.result(), UnitsDialogIgnore);
    EXPECT_EQ(d.File, saved);
    std::ifstream in(saved);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "C\nkPa\nm\n") << "written under the chosen name";
    // A copy written under a name with "?" in it would turn up in this listing, even if the right
    // file existed as well.
    for (const auto& entry : std::filesystem::directory_iterator(tmp.Dir()))
      EXPECT_EQ(entry.path().string(), saved) << "and under no other";
  }
  {
    TDesignations d;
    // Starts from a different list, so C, kPa and m can only have come from the file.
    d.List = {"m"};
    TSelUnitsDlg dlg(nullptr, d.Access());
    AnswerNextFileBox(QString::fromStdString(saved));
    dlg.LoadClick();
    EXPECT_EQ(dlg.Items(), (std::vector<std::string>{"C", "kPa", "m"})) << "read back from it";
    EXPECT_EQ(d.File, saved);
  }
}

TEST_F(UnitDialogsTest, SaveOffersTheListsNameInTheProgramFolder) {
  const struct {
    const char* ProgramDir;
    const char* File;
    const char* Offered;
    const char* Why;
  } cases[] = {
      {"/prog/", "/somewhere/SI_DefaultUnits.unt", "/prog/SI_DefaultUnits.unt", "the name part"},
      {"/prog", "/somewhere/SI_DefaultUnits.unt", "/prog/SI_DefaultUnits.unt",
       "a folder without its closing separator"},
      {"/prog/", "C:\\KOV\\Eng_DefaultUnits.unt", "/prog/Eng_DefaultUnits.unt",
       "a name stored with the other separator"},
      {"/prog/", "mine.unt", "/prog/mine.unt", "a bare name"},
  };
  for (const auto& c : cases) {
    TDesignations d;
    d.File = c.File;
    // Set for each case before the dialog is built. The two folders "/prog/" and "/prog" must give
    // the same offer, with exactly one separator before the name.
    Program.ProgramDir = c.ProgramDir;
    std::string offered;
    UnitsTestSeams().AskUnitsSaveFile = [&](QWidget*, const std::string& start) {
      offered = start;
      return std::string();  // the user cancels the file dialog
    };
    TSelUnitsDlg dlg(nullptr, d.Access());
    dlg.SaveBClick();
    EXPECT_EQ(offered, c.Offered) << c.Why;
    EXPECT_EQ(d.File, c.File) << "nothing saved, nothing changed: " << c.Why;
  }
}

TEST_F(UnitDialogsTest, TheConversionDialogShowsBothFactors) {
  TConvertInfoDlg::LastConvertDimension = 0;
  // This first dialog only serves to find the row of "Length ", whose text ends in a blank. The
  // static LastConvertDimension then makes the second dialog open on that row.
  TConvertInfoDlg probe;
  int length = -1;
  for (int i = 0; i < probe.DimensionBox->count(); ++i)
    if (probe.DimensionBox->item(i)->text() == "Length ") length = i;
  ASSERT_GE(length, 0);
  TConvertInfoDlg::LastConvertDimension = length;
  TConvertInfoDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Unit Conversion Information");
  EXPECT_EQ(dlg.CurrentDimension, "Length ");
  EXPECT_EQ(dlg.DLabel->text(), "(L)");
  EXPECT_EQ(dlg.ConvValue->text(), ConversionPrompt);
  // Imitates a mouse click in three steps: flip the item's selection, make it current without
  // touching the selection, then call the handler. A failed ASSERT leaves only this lambda, not
  // the whole test.
  auto click = [&](const char* name) {
    auto items = dlg.UnitsBox->findItems(name, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << name;
    items[0]->setSelected(!items[0]->isSelected());
    dlg.UnitsBox->setCurrentItem(items[0], QItemSelectionModel::NoUpdate);
    dlg.UnitsBoxClick(items[0]);
  };
  click("ft");
  EXPECT_EQ(dlg.ConvValue->text(), "");
  click("m");
  // m comes first in the list: 1 m = 1/0.3048 ft.
  EXPECT_EQ(dlg.ConvValue->text(), "1 m = 3.2808399 ft");
  EXPECT_EQ(dlg.ConInvValue->text(), "1 ft = 0.3048 m");
  // A third unit pushes out the one clicked longest ago: ft goes, while m and in remain.
  click("in");
  EXPECT_EQ(dlg.UnitsBox->selectedItems().size(), 2) << "the two latest clicks stay";
  // 1 m = 1/0.0254 in = 39.3700787 in.
  EXPECT_EQ(dlg.ConvValue->text(), "1 m = 39.3700787 in");
}

TEST_F(UnitDialogsTest, AreaGetsItsDerivedUnitsWhenChosenByAClick) {
  TConvertInfoDlg dlg;
  int area = -1;
  for (int i = 0; i < dlg.DimensionBox->count(); ++i)
    if (dlg.DimensionBox->item(i)->text() == "Area ") area = i;
  ASSERT_GE(area, 0);
  const int before = dlg.UnitsBox->count();
  // Another dimension is chosen first, so that picking Area is a real change. Row 1 is used if
  // Area itself is row 0.
  dlg.DimensionBox->setCurrentRow(area == 0 ? 1 : 0);
  dlg.DimensionBoxClick();
  dlg.DimensionBox->setCurrentRow(area);
  dlg.DimensionBoxClick();
  EXPECT_FALSE(dlg.UnitsBox->findItems("ft^2", Qt::MatchExactly).isEmpty());
  EXPECT_FALSE(dlg.UnitsBox->findItems("acre", Qt::MatchExactly).isEmpty());
  (void)before;
}

TEST_F(UnitDialogsTest, KeysChooseInTheConversionDialogAsClicksDo) {
  TConvertInfoDlg::LastConvertDimension = 0;
  TConvertInfoDlg dlg;
  dlg.show();
  // sendEvent delivers the key straight to the widget and returns once it has been handled, so the
  // checks can follow without running an event loop.
  auto press = [](QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
    QCoreApplication::sendEvent(w, &e);
  };
  ASSERT_GE(dlg.DimensionBox->count(), 2);
  dlg.DimensionBox->setFocus();
  press(dlg.DimensionBox, Qt::Key_Down);
  EXPECT_EQ(TConvertInfoDlg::LastConvertDimension, 1) << "the arrow key chose the next dimension";
  EXPECT_EQ(dlg.CurrentDimension, dlg.DimensionBox->item(1)->text().toStdString());
  std::string label;
  // The box holds the listed units of the dimension followed through by its derived ones, so the
  // count must be the sum of both. The label is only an output the call requires.
  EXPECT_EQ(dlg.UnitsBox->count(),
            static_cast<int>(ConversionUnitsOf(dlg.CurrentDimension, label).size() +
                             DerivedConversionUnits(dlg.CurrentDimension).size()));

  int length = -1;
  for (int i = 0; i < dlg.DimensionBox->count(); ++i)
    if (dlg.DimensionBox->item(i)->text() == "Length ") length = i;
  ASSERT_GE(length, 0);
  // Changing the current row is enough here; DimensionBoxClick is not called, yet the dimension
  // must follow.
  dlg.DimensionBox->setCurrentRow(length);
  EXPECT_EQ(dlg.CurrentDimension, "Length ");
  // Space toggles the focused unit and counts as a click on it.
  auto toggle = [&](const char* name) {
    auto items = dlg.UnitsBox->findItems(name, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << name;
    // NoUpdate moves the focus without selecting, so the change of selection comes from the Space
    // key alone.
    dlg.UnitsBox->setCurrentItem(items[0], QItemSelectionModel::NoUpdate);
    press(dlg.UnitsBox, Qt::Key_Space);
  };
  toggle("ft");
  EXPECT_EQ(dlg.UnitsBox->selectedItems().size(), 1);
  toggle("m");
  EXPECT_EQ(dlg.ConvValue->text(), "1 m = 3.2808399 ft");
  EXPECT_EQ(dlg.ConInvValue->text(), "1 ft = 0.3048 m");
  // Deselecting m leaves only ft, and one unit gives no conversion, so the text becomes empty
  // again.
  toggle("m");
  EXPECT_EQ(dlg.UnitsBox->selectedItems().size(), 1) << "Space again deselects";
  EXPECT_EQ(dlg.ConvValue->text(), "");
  dlg.hide();
}

TEST_F(UnitDialogsTest, WithoutAUnitsListTheConversionDialogRefusesToOpen) {
  UnitTables.Reset();
  TConvertInfoDlg dlg;
  // exec() must return by itself: with the tables emptied it shows the message instead of waiting
  // for a user.
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  ASSERT_FALSE(HeadlessUI().Shown.empty());
  EXPECT_EQ(HeadlessUI().Shown.back().substr(0, 28), "A UNITS.TXT file was not fou");
  LoadUnitsDatabase(Program.ProgramDir);
}

TEST_F(UnitDialogsTest, MergeAddsTheUnitsOfTheVariables) {
  InitProblems();
  TProblemRec* main = Workspace.MainProblem;
  ASSERT_NE(main, nullptr);
  // Variables count from 1: slot 0 stays empty, so two variables need three slots.
  main->Model.Variables.resize(3);
  for (int i = 1; i <= 2; ++i) main->Model.Variables[i] = std::make_unique<TVariableRec>();
  main->Model.VariableCount = 2;
  // The blanks around the units must be trimmed, since the list is expected to show "kJ/kg".
  main->Var(1)->Units = " kJ/kg ";
  main->Var(2)->Units = "KPA";  // listed already, in another case
  TDesignations d;
  TSelUnitsDlg dlg(nullptr, d.Access());
  dlg.MergeBClick();
  EXPECT_EQ(dlg.Items(), (std::vector<std::string>{"C", "kJ/kg", "kPa", "m"}));
  EXPECT_TRUE(d.Changed);
  // The count goes to zero before the records do, so it does not promise variables that are gone.
  // The second merge then finds no variables and the list keeps its three entries.
  main->Model.VariableCount = 0;
  main->Model.Variables.clear();
  ResetWorkspace();
  TDesignations none;
  TSelUnitsDlg empty(nullptr, none.Access());
  empty.MergeBClick();
  EXPECT_EQ(empty.Items().size(), 3u);
  EXPECT_TRUE(none.Changed) << "a merge that adds nothing still marks the list changed";
}

// What the units and constants boxes cannot keep (an emoji, 'Ω'; the units
// hold Windows-1252) is said once per box as it is typed; accents and the
// euro sign get no word.
TEST_F(UnitDialogsTest, TheConstantsBoxesTellOnceWhatTheyCannotKeep) {
  TNewConstDlg dlg;
  struct {
    const char* box;
    QLineEdit* edit;
  } cases[] = {{"name", dlg.NameE}, {"description", dlg.DescriptE}, {"SI units", dlg.SIUnitsE},
               {"English units", dlg.EngUnitsE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    HeadlessUI().Shown.clear();
    kovtest::TypeText(c.edit, kovtest::KeptText());
    EXPECT_TRUE(kovtest::UnkeptWarnings(HeadlessUI().Shown).empty());
    // Two characters that cannot be kept are typed, but only one warning may appear, and it names
    // the first of them, the omega (U+03A9).
    kovtest::TypeText(c.edit, kovtest::Omega() + kovtest::Emoji());
    const std::vector<std::string> said = kovtest::UnkeptWarnings(HeadlessUI().Shown);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("(U+03A9)"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("the constants"), std::string::npos) << said[0];
  }
}

// A unit designation added with an emoji is kept as "kJ/?" and the user is
// told so; one of kept characters (the degree sign) gets no word.
TEST_F(UnitDialogsTest, ANewDesignationTellsWhatItCannotKeep) {
  // The degree sign is typed as the two UTF-8 bytes C2 B0 and kept as the single Windows-1252 byte
  // B0. The literals are split because the following C would be read as a further hex digit.
  struct {
    QString typed;
    std::string kept;
    size_t told;
  } cases[] = {
      {QString::fromUtf8("\xC2\xB0" "C"), "\xB0" "C", 0},
      {QStringLiteral("kJ/") + kovtest::Emoji(), "kJ/?", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    TDesignations d;
    UnitsTestSeams().AskUnitDesignation = nullptr;
    HeadlessUI().Shown.clear();
    TSelUnitsDlg dlg(nullptr, d.Access());
    const QString typed = c.typed;
    // Arranged before IncludeBtnClick, which opens the input box and does not return until it is
    // answered.
    kovtest::WhenShown<QInputDialog>([typed](QInputDialog* box) {
      box->setTextValue(typed);
      box->accept();
    });
    dlg.IncludeBtnClick();
    const std::vector<std::string> items = dlg.Items();
    EXPECT_NE(std::find(items.begin(), items.end(), c.kept), items.end());
    const std::vector<std::string> said = kovtest::UnkeptWarnings(HeadlessUI().Shown);
    ASSERT_EQ(said.size(), c.told);
    if (c.told) {
      EXPECT_NE(said[0].find("the units"), std::string::npos) << said[0];
    }
    dlg.reject();
  }
}
