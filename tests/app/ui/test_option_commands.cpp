// The preferences and default-information dialogs, the Delete Tables and
// library-manager dialogs, and the outside-control server, on the offscreen
// platform.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTabWidget>

#include "FrameTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalSocket>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QThread>
#include <QAction>
#include <QPlainTextEdit>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QFileDialog>

#include <functional>

#include <fstream>
#include <sstream>

#include "app/BatchSolve.h"
#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "app/PreferencesEdit.h"
#include "app/Workspace.h"
#include "app/DocumentCommands.h"
#include "app/ui/DVarInfoDlg.h"
#include "app/ui/MainFrame.h"
#include "app/ui/OptionAndHelpCommands.h"
#include "app/ui/ProgramStart.h"
#include "core/WindowTable.h"
#include "views/ui/EquationForm.h"
#include "tables/ui/DeleteTableDlg.h"
#include "core/ui/AddHelpDlg.h"
#include "core/ui/LibraryDialogs.h"
#include "app/ui/OutsideControlServer.h"
#include "app/ui/PreferencesDlg.h"
#include "compiler/VarTable.h"
#include "core/DrawingCodes.h"
#include "core/EquationEditor.h"
#include "core/FileReplace.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

class OptionDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    kov::Run.BatchMode = false;
    ResetWorkspace();
    Settings.Reset();
      Commands.Frame.Reset();
  }
  void TearDown() override {
    Settings.Reset();
    Commands.Frame.Reset();
    Tables.Reset();
    kov::Run.ErrorCode = 0;
  }
};

// Shown at the size it opens with, the dialog's ten tabs stand side by side
// with their whole captions: none is cut or scrolled out of view.
TEST_F(OptionDialogsTest, PreferencesTabsAreAllWhole) {
  TPreferencesDlg dlg(3);
  dlg.show();
  QCoreApplication::processEvents();
  QTabBar* bar = dlg.Pages()->tabBar();
  ASSERT_EQ(bar->count(), 10);
  for (int i = 0; i < bar->count(); ++i) {
    const QRect tab = bar->tabRect(i);
    SCOPED_TRACE(bar->tabText(i).toStdString());
    EXPECT_TRUE(bar->rect().contains(tab)) << tab.x() << "+" << tab.width() << " of " << bar->width();
    EXPECT_GE(tab.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)));
  }
  dlg.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
}

// The folders of the Directories page are the file system's names (the Open
// and Save boxes start in them): shown and taken back whole, also beyond
// Windows-1252 (as the program's text such a folder came back as "?").
TEST_F(OptionDialogsTest, PreferencesKeepTheFoldersWhole) {
  const std::vector<std::string> saved = Settings.FolderList;
  const std::string cyrillic = "/home/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82";
  const std::string accented = "/home/Mes Donn\xC3\xA9" "es";
  Settings.FolderList = {cyrillic, accented, ""};
  {
    TPreferencesDlg dlg(3);
    auto* first = dlg.findChild<QLineEdit*>(QStringLiteral("DefaultFileDirEdit"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), QString::fromUtf8(cyrillic.c_str()));
    dlg.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  }
  // The page's last box, the outside property library's folder, is kept in
  // the list as a fourth entry (empty here).
  EXPECT_EQ(Settings.FolderList, (std::vector<std::string>{cyrillic, accented, "", ""}));
  Settings.FolderList = saved;
}

TEST_F(OptionDialogsTest, PreferencesCancelRestoresAndOKCommits) {
  {
    TPreferencesDlg dlg(3);
    auto* iters = dlg.findChild<QLineEdit*>(QStringLiteral("Iters"));
    auto* warnings = dlg.findChild<QCheckBox*>(QStringLiteral("WarningsB"));
    auto* english = dlg.findChild<QAbstractButton*>(QStringLiteral("EngButton"));
    ASSERT_TRUE(iters && warnings && english);
    EXPECT_EQ(iters->text(), QStringLiteral("250"));
    iters->setText(QStringLiteral("99"));
    warnings->setChecked(!warnings->isChecked());
    english->click();  // acts on the unit system at once
    EXPECT_EQ(Settings.UnitSystem.System, 1);
    dlg.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
  }
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 250);
  EXPECT_EQ(Settings.UnitSystem.System, 0) << "Cancel puts the unit system back";
  const uint8_t warningsBefore = Settings.Preferences.DisplayWarningsPref;

  TPreferencesDlg dlg(1);
  dlg.findChild<QLineEdit*>(QStringLiteral("Iters"))->setText(QStringLiteral("99"));
  auto* warnings = dlg.findChild<QCheckBox*>(QStringLiteral("WarningsB"));
  warnings->setChecked(!warnings->isChecked());
  dlg.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 99);
  EXPECT_NE(Settings.Preferences.DisplayWarningsPref, warningsBefore);
}

TEST_F(OptionDialogsTest, PreferencesRefusedFieldKeepsTheDialogOpen) {
  TPreferencesDlg dlg(3);
  dlg.show();
  auto* iters = dlg.findChild<QLineEdit*>(QStringLiteral("Iters"));
  iters->setText(QStringLiteral("32761"));
  dlg.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  EXPECT_TRUE(dlg.isVisible()) << "OK does not close over a refused field";
  EXPECT_EQ(dlg.RefusedField(), iters);
  EXPECT_EQ(dlg.Pages()->currentIndex(), 1) << "its page comes up";
  iters->setText(QStringLiteral("32760"));
  dlg.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 32760);
}

// Store writes the preferences to the chosen file and keeps them there from
// then on. A file that cannot be written (a folder that is not there, a full
// disk) is said so and leaves the file in use: the program's end writes the
// preferences there, not again to the file that failed.
TEST_F(OptionDialogsTest, PreferencesStoreThatFailsKeepsTheFileInUse) {
  kovtest::TTempFolder dir("prefs_store");
  const std::string inUse = (dir / "in use.prf").string();
  struct Case {
    const char* name;
    std::string file;
    size_t fullAfter;
    bool written;
  } cases[] = {
      {"a folder that is there", (dir / "stored é.prf").string(), SIZE_MAX, true},
      // The file box's name is the file system's: one beyond Windows-1252 is
      // written and kept whole (as the program's text it was "?").
      {"a name beyond Windows-1252", (dir / "\xD0\x91\xD0\xB0\xD0\xBA" "2 \xF0\x9F\x93\x81.prf").string(), SIZE_MAX, true},
      {"a missing folder", (dir / "missing" / "stored.prf").string(), SIZE_MAX, false},
      {"a full disk", (dir / "full.prf").string(), 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings.PreferencesFileName = inUse;
    TPreferencesDlg dlg(3);
    kov::NoteReportedMessage("");
    kov::SimulateFullDiskAfter(c.fullAfter);
    kov::Run.BatchMode = true;  // the failure's box is noted, not waited on
    dlg.StoreTo(QString::fromStdString(c.file));
    kov::Run.BatchMode = false;
    kov::SimulateFullDiskAfter(SIZE_MAX);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(std::filesystem::exists(c.file), c.written);
    EXPECT_EQ(Settings.PreferencesFileName, c.written ? c.file : inUse);
    if (!c.written) EXPECT_NE(kov::LastReportedMessage().find("Can not write"), std::string::npos)
        << kov::LastReportedMessage();
  }
}

// A typed plot size is refused like the other fields when it does not read
// or comes to fewer than 50 (or more than 32,000) pixels: OK leaves the
// dialog open on the Plots page with the field focused, the old size stays
// and the other settings of that OK are applied. Pixels are the typed inches
// times the screen's pixels per inch.
TEST_F(OptionDialogsTest, PreferencesRefuseABadPlotSize) {
  struct Case {
    const char* field;
    const char* text;
    bool refused;
  };
  const Case cases[] = {
      {"PWidth", "0.1", true},   // a few pixels
      {"PWidth", "abc", true},
      {"PHeight", "400", true},  // far beyond 32,000 pixels
      {"PWidth", "5", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    Settings.Reset();
    Settings.Preferences.TabUnits2 = 2;  // inches
    const int16_t widthBefore = Settings.Preferences.PlotWidth;
    const int16_t heightBefore = Settings.Preferences.PlotHeight;
    TPreferencesDlg dlg(3);
    dlg.show();
    QCoreApplication::processEvents();
    const int ppi = static_cast<int>(dlg.screen()->logicalDotsPerInch());
    auto* field = dlg.findChild<QLineEdit*>(QString::fromLatin1(c.field));
    ASSERT_TRUE(field);
    field->setText(QString::fromLatin1(c.text));
    dlg.findChild<QLineEdit*>(QStringLiteral("Iters"))->setText(QStringLiteral("99"));
    dlg.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    EXPECT_EQ(Settings.StopCriteria.MaxIterations, 99) << "the rest of the OK is applied";
    if (c.refused) {
      EXPECT_TRUE(dlg.isVisible()) << "OK does not close over a refused size";
      EXPECT_EQ(dlg.RefusedField(), field);
      EXPECT_EQ(dlg.Pages()->currentIndex(), 7);
      EXPECT_EQ(Settings.Preferences.PlotWidth, widthBefore);
      EXPECT_EQ(Settings.Preferences.PlotHeight, heightBefore);
      dlg.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    } else {
      EXPECT_FALSE(dlg.isVisible());
      EXPECT_EQ(Settings.Preferences.PlotWidth, 5 * ppi);
    }
  }
}

// Leaving a bad plot size for Cancel cancels the dialog instead of bringing
// the field back; leaving it for another control brings it back.
TEST_F(OptionDialogsTest, PreferencesBadPlotSizeLeftForCancelCancels) {
  Settings.Preferences.TabUnits2 = 2;
  TPreferencesDlg dlg(7);
  dlg.show();
  dlg.activateWindow();
  QCoreApplication::processEvents();
  if (!dlg.isActiveWindow()) GTEST_SKIP() << "the platform gives no active window";
  auto* width = dlg.findChild<QLineEdit*>(QStringLiteral("PWidth"));
  auto* height = dlg.findChild<QLineEdit*>(QStringLiteral("PHeight"));
  auto type = [](QLineEdit* e, const QString& text) {  // as the user types it
    e->setFocus();
    e->clear();
    for (const QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(e, &press);
    }
  };
  type(width, QStringLiteral("0.1"));
  ASSERT_EQ(width->text(), QStringLiteral("0.1"));
  height->setFocus();
  QCoreApplication::processEvents();
  EXPECT_TRUE(width->hasFocus()) << "the bad field is brought back";
  EXPECT_EQ(dlg.RefusedField(), width);
  type(height, QStringLiteral("0.2"));
  dlg.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->setFocus();
  QCoreApplication::processEvents();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// Every colour list of the dialog offers the palette the windows draw with:
// item i is palette number i. The expected colours are the standard named
// colours (black, blue, red, green #008000, purple #800080, maroon #800000,
// yellow, lime #00FF00, olive #808000, aqua #00FFFF, gray #808080, fuchsia,
// navy #000080, teal #008080, silver #C0C0C0) and the orange #FF8040; item 0
// is black, the colour of any number outside the palette.
TEST_F(OptionDialogsTest, PreferencesColourListsShowTheProgramPalette) {
  const uint32_t named[16] = {0x000000, 0x0000FF, 0xFF0000, 0x008000, 0x800080, 0x800000,
                              0xFFFF00, 0x00FF00, 0x808000, 0x00FFFF, 0x808080, 0xFF00FF,
                              0x000080, 0x008080, 0xC0C0C0, 0xFF8040};
  TPreferencesDlg dlg(6);
  for (const char* name : {"EnteredTableColorBox", "CalculatedTableColorBox", "KeyVarColorBox",
                           "CommentColorBox1", "CommentColorBox2", "GridColorBox"}) {
    auto* box = dlg.findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr) << name;
    ASSERT_EQ(box->count(), 16) << name;
    for (int i = 0; i < 16; ++i) {
      // The middle of the swatch; its edge is a white frame.
      const QImage swatch = box->itemIcon(i).pixmap(32, 12).toImage();
      const uint32_t shown = swatch.pixel(swatch.width() / 2, swatch.height() / 2) & 0xFFFFFF;
      EXPECT_EQ(shown, ColorOfIndexRGB(i)) << name << " item " << i;
      EXPECT_EQ(shown, named[i]) << name << " item " << i;
    }
  }
}

TEST_F(OptionDialogsTest, DefaultInfoPushesGuessesAndRefusesBadNumbers) {
  MakeMainProblemCurrent();
  TVariableRec* t1 = Workspace.MainProblem->Var(FindOrAddVariable("T1", 0, 0));
  t1->Lower = 5;
  TDVarInfoDlg dlg;
  dlg.show();
  const int rowT = 'T' - 'A';
  dlg.Grid()->item(rowT, 1)->setText(QStringLiteral("300"));
  dlg.Grid()->item(rowT, 2)->setText(QStringLiteral("abc"));
  EXPECT_FALSE(dlg.OKBtnClick()) << "a lower limit of letters";
  EXPECT_TRUE(dlg.isVisible());
  dlg.Grid()->item(rowT, 2)->setText(QStringLiteral("-10"));
  EXPECT_TRUE(dlg.OKBtnClick());
  EXPECT_EQ(t1->Guess, 300.0L);
  EXPECT_EQ(t1->Lower, -10.0L);
  EXPECT_EQ(Settings.DefaultVarInfo[rowT].Guess, 300.0L);
}

// The default information file's name is kept to 128 bytes, cut before a
// character that would not fit whole: a long name beyond Windows-1252 keeps
// only whole letters, whichever byte the 128th falls on (Store and Load).
TEST_F(OptionDialogsTest, DefaultInfoFileNameIsCutBetweenLetters) {
  kovtest::TTempFolder dir("dvi_names");
  std::string cyrillic;
  for (int i = 0; i < 70; ++i) cyrillic += "\xD0\x91";
  for (const char* pad : {"", "a"}) {
    const std::string file = (dir / (pad + cyrillic + ".VAR")).string();
    for (bool store : {true, false}) {
      SCOPED_TRACE(std::string(store ? "store" : "load") + " pad " + pad);
      Settings.DefaultDviFileName.clear();
      TDVarInfoDlg dlg;
      kov::Run.BatchMode = true;
      if (store) dlg.StoreTo(QString::fromStdString(file));
      else dlg.LoadFrom(QString::fromStdString(file));
      kov::Run.BatchMode = false;
      const std::string kept = Settings.DefaultDviFileName;
      EXPECT_LE(kept.size(), 128u);
      EXPECT_GE(kept.size(), 127u);
      EXPECT_EQ(file.compare(0, kept.size(), kept), 0) << kept;
      EXPECT_EQ(QString::fromUtf8(kept).toUtf8().toStdString(), kept) << "a letter was split";
    }
  }
}

// Letters typed as a lower limit, then a click on another cell: a beep and
// the grid goes back to that cell once; a second click elsewhere is let
// through, but OK refuses until the cell holds a number.
TEST_F(OptionDialogsTest, DefaultInfoBadCellGoesBackOnceAndOKStillRefuses) {
  TDVarInfoDlg dlg;
  dlg.show();
  const int rowT = 'T' - 'A';
  const Extended lowerBefore = Settings.DefaultVarInfo[rowT].Lower;
  dlg.Grid()->item(rowT, 2)->setText(QStringLiteral("abc"));
  emit dlg.Grid()->cellPressed(rowT, 1);
  EXPECT_EQ(dlg.Grid()->currentRow(), rowT);
  EXPECT_EQ(dlg.Grid()->currentColumn(), 2) << "back to the cell that does not read";
  dlg.Grid()->setCurrentCell(0, 1);
  emit dlg.Grid()->cellPressed(0, 1);
  EXPECT_EQ(dlg.Grid()->currentRow(), 0) << "the second click elsewhere is let through";
  EXPECT_FALSE(dlg.OKBtnClick()) << "the cell still holds letters";
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.Grid()->currentRow(), rowT);
  EXPECT_EQ(dlg.Grid()->currentColumn(), 2);
  EXPECT_EQ(Settings.DefaultVarInfo[rowT].Lower, lowerBefore) << "the letters were not stored";
  dlg.Grid()->item(rowT, 2)->setText(QStringLiteral("-10"));
  EXPECT_TRUE(dlg.OKBtnClick());
  EXPECT_EQ(Settings.DefaultVarInfo[rowT].Lower, -10.0L);
}

// At its opening size every column of the grid is in sight: the numbers and
// the narrow format columns have their fixed widths and the units take the
// rest, each under its heading.
TEST_F(OptionDialogsTest, DefaultInfoShowsEveryColumnAtItsOpeningSize) {
  TDVarInfoDlg dlg;
  dlg.show();
  kovtest::FlushEvents();
  QTableWidget* grid = dlg.Grid();
  const int viewport = grid->viewport()->width();
  const int number = 85 * dlg.logicalDpiX() / 96;
  EXPECT_EQ(grid->columnWidth(0), 64);
  for (int c : {1, 2, 3}) EXPECT_EQ(grid->columnWidth(c), number) << c;
  for (int c : {4, 5}) EXPECT_LT(grid->columnWidth(c), number / 2) << c;
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
  // The units column starts in sight, is wide enough for units, and ends at
  // the viewport's right edge.
  const int unitsLeft = grid->columnViewportPosition(6);
  EXPECT_GE(unitsLeft, 0);
  EXPECT_GE(grid->columnWidth(6), 120);
  EXPECT_EQ(unitsLeft + grid->columnWidth(6), viewport);
  // Each heading sits over its column.
  struct THead {
    const char* text;
    int column;
  } heads[] = {{"First\nLetter", 0}, {"Guess", 1}, {"Lower", 2}, {"Upper", 3}, {"Display", 4}, {"Units", 6}};
  for (const THead& h : heads) {
    QLabel* label = nullptr;
    for (QLabel* l : dlg.findChildren<QLabel*>())
      if (l->text() == QString::fromLatin1(h.text)) label = l;
    ASSERT_NE(label, nullptr) << h.text;
    EXPECT_TRUE(label->isVisible()) << h.text;
    const int x = label->mapTo(&dlg, QPoint(0, 0)).x();
    const int columnX = grid->viewport()->mapTo(&dlg, QPoint(grid->columnViewportPosition(h.column), 0)).x();
    EXPECT_EQ(x, columnX) << h.text;
  }
  grid->item(0, 6)->setText(QStringLiteral("kJ/kg-K"));
  EXPECT_EQ(Settings.DefaultVarInfo[0].Units, "kJ/kg-K");
  dlg.CancelBtnClick();
}

// Store asks before it writes over a file: also when the name typed (without
// its extension) holds characters beyond Windows-1252, whose file the check
// must find under that very name.
TEST_F(OptionDialogsTest, DefaultInfoStoreAsksBeforeReplacingAFileWithAnyName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString typed = dir.filePath(QString::fromUtf8("\xc4\x89" "apelo \xf0\x9f\x98\x80"));
  const std::string existing = (typed + QStringLiteral(".DVI")).toStdString();
  std::ofstream(existing) << "mine\n";
  HeadlessUI().Shown.clear();
  TDVarInfoDlg dlg;
  QTimer::singleShot(0, [typed] {
    auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->selectFile(typed);
    QMetaObject::invokeMethod(box, "accept");
  });
  dlg.findChild<QPushButton*>(QStringLiteral("Store"))->click();
  bool asked = false;
  for (const std::string& text : HeadlessUI().Shown)
    if (text.find("already exists") != std::string::npos) asked = true;
  EXPECT_TRUE(asked) << HeadlessUI().Shown.size() << " message(s) shown";
  dlg.CancelBtnClick();
}

TEST_F(OptionDialogsTest, DefaultInfoCancelRestoresTheTable) {
  {
    TDVarInfoDlg dlg;
    dlg.Grid()->item(0, 1)->setText(QStringLiteral("42"));
    dlg.SetRowStyle(0, 1);
    EXPECT_EQ(Settings.DefaultVarInfo[0].Guess, 42.0L);
    dlg.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
  }
  EXPECT_EQ(Settings.DefaultVarInfo[0].Guess, 1.0L);
  EXPECT_EQ(Settings.DefaultVarInfo[0].Format.Kind, 3);
}

// The Sum-row preference reaches a Parametric table that is already open:
// the row comes and goes with OK, without Hide Sum / Show Sum.
TEST_F(OptionDialogsTest, SumRowPreferenceReachesAnOpenParametricTable) {
  MakeMainProblemCurrent();
  const int32_t x = FindOrAddVariable("x", 0, 0);
  TTableForm* form = MakeParametricTable({x}, 3, "Runs");
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(Settings.Preferences.TableSumRow, 0);
  ASSERT_EQ(form->SumRows, 0);
  const int32_t rows = form->GridRows;
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "switched on" : "switched off");
    TPreferencesDlg dlg(1);
    auto* sum = dlg.findChild<QCheckBox*>(QStringLiteral("TableSumRowB"));
    ASSERT_NE(sum, nullptr);
    sum->setChecked(on);
    dlg.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    EXPECT_EQ(form->SumRows, on ? 1 : 0);
    EXPECT_EQ(form->GridRows, on ? rows + 1 : rows);
  }
}

TEST_F(OptionDialogsTest, DeleteTablesDialogCaptionAndButton) {
  MakeMainProblemCurrent();
  const int32_t x = FindOrAddVariable("x", 0, 0);
  ASSERT_NE(MakeParametricTable({x}, 2, "First"), nullptr);
  ASSERT_NE(MakeParametricTable({x}, 2, "Second"), nullptr);
  TDeleteTableDlg dlg(tkParametric);
  ASSERT_TRUE(dlg.HasTables());
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Delete 1 Parametric table"));
  dlg.List()->clearSelection();
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Delete 0 Parametric tables"));
  EXPECT_FALSE(dlg.DeleteButton()->isEnabled());
  dlg.List()->item(0)->setSelected(true);
  dlg.DeleteClick();
  ASSERT_EQ(Tables.TableLists[tkParametric].size(), 1u);
  EXPECT_EQ(Tables.TableLists[tkParametric][0]->Name, "Second");
}

TEST_F(OptionDialogsTest, LibraryManagerNoneKeepsSystemLibraries) {
  kovtest::TTempFolder dir("libmang_ui");
  const std::string path = (dir / "LibraryManager.txt").string();
  std::ofstream(path, std::ios::binary) << "b.lib Y\r\nKOV_SYSTEM.lib Y\r\n";
  TLibMangDlg dlg(QString::fromStdString(path));
  ASSERT_EQ(dlg.List()->count(), 2);
  dlg.NoneButtonClick();
  EXPECT_EQ(dlg.List()->item(1)->checkState(), Qt::Checked);
  ASSERT_TRUE(dlg.OKBtnClick());
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "b.lib N\r\nKOV_SYSTEM.lib Y\r\n");
}

// The user's own list is shown once it exists, the installation's until
// then; OK writes the user's and leaves the installation's as it was, and a
// list that cannot be written is reported.
TEST_F(OptionDialogsTest, LibraryManagerWritesTheUsersOwnList) {
  kovtest::TTempFolder dir("libmang_own");
  const std::string installed = (dir / "LibraryManager.txt").string();
  const std::string own = (dir / "config" / "LibraryManager.txt").string();
  std::ofstream(installed, std::ios::binary) << "a.lib Y\r\nb.lib Y\r\n";
  {
    TLibMangDlg dlg(QString::fromStdString(own), nullptr, QString::fromStdString(installed));
    ASSERT_EQ(dlg.List()->count(), 2);
    dlg.List()->item(0)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(dlg.OKBtnClick());
  }
  auto text = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  EXPECT_EQ(text(own), "a.lib N\r\nb.lib Y\r\n");
  EXPECT_EQ(text(installed), "a.lib Y\r\nb.lib Y\r\n");
  TLibMangDlg again(QString::fromStdString(own), nullptr, QString::fromStdString(installed));
  ASSERT_EQ(again.List()->count(), 2);
  EXPECT_EQ(again.List()->item(0)->checkState(), Qt::Unchecked);

  // A file where the list's folder belongs.
  const std::string blocked = (dir / "installed" / "config" / "LibraryManager.txt").string();
  std::ofstream((dir / "installed").string()) << "a file\n";
  HeadlessUI().Shown.clear();
  TLibMangDlg refused(QString::fromStdString(blocked), nullptr, QString::fromStdString(installed));
  EXPECT_FALSE(refused.OKBtnClick());
  ASSERT_EQ(HeadlessUI().Shown.size(), 1u);
  EXPECT_NE(HeadlessUI().Shown[0].find(blocked), std::string::npos) << HeadlessUI().Shown[0];
}

// The list holds names as the file system writes them: a folder or file
// named with accents or a sign beyond the program's own text shows as
// written, and its line goes back to the file unchanged.
TEST_F(OptionDialogsTest, LibraryManagerShowsAccentedAndEmojiNamesAsWritten) {
  kovtest::TTempFolder dir("libmang_names");
  const std::string path = (dir / "LibraryManager.txt").string();
  const std::string name = "s\xC3\xBC" "b \xF0\x9F\x99\x82/l\xC3\xA4" "b \xC3\xA9.lib";  // süb 🙂/läb é.lib
  std::ofstream(path, std::ios::binary) << name << " Y\r\n";
  TLibMangDlg dlg(QString::fromStdString(path));
  ASSERT_EQ(dlg.List()->count(), 1);
  EXPECT_EQ(dlg.List()->item(0)->text(), QString::fromUtf8(name.c_str())) << dlg.List()->item(0)->text().toStdString();
  ASSERT_TRUE(dlg.OKBtnClick());
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), name + " Y\r\n");
}

// ---- Outside control over the local socket -------------------------------------------

// The answer line to Command, letting the server's events run meanwhile.
QString Ask(QLocalSocket& client, const QByteArray& command) {
  client.write(command + '\n');
  client.flush();
  for (int i = 0; i < 20000 && !client.canReadLine(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    client.waitForReadyRead(1);
  }
  return QString::fromUtf8(client.readLine()).trimmed();
}

TEST_F(OptionDialogsTest, LocalServerAnswersSolveAndMacroLines) {
  EquationEditor().SetText("x = 2\ny = x^2 + 1\n");
  Workspace.DocumentSaved = true;
  TOutsideControlServer server;
  const QString name = QStringLiteral("kovtest-%1").arg(QCoreApplication::applicationPid());
  ASSERT_TRUE(server.Start(name));
  // The same name cannot be served twice.
  TOutsideControlServer second;
  EXPECT_FALSE(second.Start(name));

  QLocalSocket client;
  client.connectToServer(server.FullServerName());
  for (int i = 0; i < 2000 && client.state() != QLocalSocket::ConnectedState; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_EQ(client.state(), QLocalSocket::ConnectedState);

  EXPECT_EQ(Ask(client, "SOLVE"), QStringLiteral("CalcsDone"));
  // y = 2^2 + 1 = 5.
  MakeMainProblemCurrent();
  EXPECT_EQ(Workspace.MainProblem->Var(FindVarIndex("y"))->Value, 5.0L);
  EXPECT_EQ(Ask(client, "[CHECK; SOLVE]"), QStringLiteral("CalcsDone"));
  EXPECT_TRUE(Ask(client, "[FLY]").startsWith(QStringLiteral("Error: ")));
  EXPECT_TRUE(Ask(client, "solve").startsWith(QStringLiteral("Error: ")))
      << "every command is answered, also one that is not known";
  EquationEditor().SetText("x = 1\nx = 2\n");
  const QString failed = Ask(client, "SOLVE");
  EXPECT_TRUE(failed.startsWith(QStringLiteral("Error: "))) << failed.toStdString();

  Workspace.DocumentSaved = false;
  bool quit = false;
  QObject::connect(&server, &TOutsideControlServer::QuitRequested, [&] { quit = true; });
  EXPECT_TRUE(Ask(client, "QUIT").startsWith(QStringLiteral("Error: The open document has changes")));
  EXPECT_FALSE(quit);
  Workspace.DocumentSaved = true;
  EXPECT_EQ(Ask(client, "QUIT"), QStringLiteral("CalcsDone"));
  EXPECT_TRUE(quit);
  client.disconnectFromServer();
  server.Stop();
  kov::Run.DDEControlled = false;
}

// The frame's commands: the server made with the frame answers through the
// frame's own Solve and document reader; the table file goes where the
// frame's file dialog says.
class FrameOptionCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::Run.BatchMode = false;
    Commands.Document.Reset();
    TProgramStart start;
    start.Interactive = false;
    start.Options.ShowSplash = false;
    frame = StartProgram(start);
    frame->ChooseFiles = [this](const TFileRequest&) {
      QStringList out;
      if (!chosen.isEmpty()) out << chosen;
      return out;
    };
  }
  void TearDown() override {
    Workspace.DocumentSaved = true;
    delete frame;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearWindowTable();
    Tables.Reset();
    kov::Run.DDEControlled = false;
  }
  TMainFrame* frame = nullptr;
  QString chosen;
};

TEST_F(FrameOptionCommandsTest, ServerDrivesTheFramesCommands) {
  TOutsideControlServer* server = OutsideControlServerOf(*frame);
  ASSERT_NE(server, nullptr);
  EXPECT_FALSE(server->IsListening()) << "only the program's start opens it";
  kovtest::TTempFolder dir("outside_frame");
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir.Path().string()));
  Commands.Document.InstanceName = "KOVtest";
  ASSERT_TRUE(StartOutsideControl(*frame));
  EXPECT_EQ(server->FullServerName(), QString::fromStdString((dir / "KOVtest").string()));

  const std::string doc = (dir / "pump.txt").string();
  std::ofstream(doc) << "a = 4\nb = a/2\n";
  QLocalSocket client;
  client.connectToServer(server->FullServerName());
  for (int i = 0; i < 2000 && client.state() != QLocalSocket::ConnectedState; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_EQ(client.state(), QLocalSocket::ConnectedState);
  EXPECT_EQ(Ask(client, QByteArray("RUN ") + QByteArray::fromStdString(doc)), QStringLiteral("CalcsDone"));
  std::ifstream in(doc + ".TXT");
  std::stringstream text;
  text << in.rdbuf();
  // b = 4/2 = 2, saved as the Solution window saves it: the value, a blank
  // for the (empty) units, and an empty line at the end.
  EXPECT_NE(text.str().find("b=2 \n"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().substr(text.str().size() - 2), "\n\n") << text.str();
  EXPECT_EQ(Ask(client, "SOLVE"), QStringLiteral("CalcsDone"));
  client.disconnectFromServer();
  server->Stop();
}

TEST_F(FrameOptionCommandsTest, StoreParametricTableWritesTheChosenFile) {
  MakeMainProblemCurrent();
  const int32_t x = FindOrAddVariable("x", 0, 0);
  ASSERT_NE(MakeParametricTable({x}, 2, "Runs: A"), nullptr);
  kovtest::TTempFolder dir("store_par");
  chosen = QString::fromStdString((dir / "runs").string());
  ASSERT_TRUE(kovtest::RunItem(frame, "StoreParametricTable1"));
  EXPECT_TRUE(std::filesystem::exists(dir / "runs.PAR")) << "the extension is added";
  ASSERT_NE(frame->Item("Preferences1"), nullptr);
}

}  // namespace

namespace {

// A textbook of one chapter whose only problem has a help text.
std::string WriteBook(const std::filesystem::path& folder, const std::string& name, const std::string& caption) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary)
      << caption << "\r\n1\r\nHead one\r\nHead two\r\nHead three\r\n\r\n>Chapter one\r\n"
      << "Centrifugal pump|pump.txt|pumphelp.txt|\r\n";
  std::ofstream(folder / "pump.txt") << "a = 4\n";
  std::ofstream(folder / "pumphelp.txt") << "How the pump is sized.\n";
  return (folder / name).string();
}

// Runs Show while a timer reads the modal help window's caption and text and
// closes it; empty when no help window came.
std::pair<QString, QString> HelpWindowOf(const std::function<void()>& show) {
  std::pair<QString, QString> seen;
  QTimer::singleShot(0, [&seen] {
    TAddHelpDlg& help = AddHelpDlg();
    if (!help.isVisible()) return;
    seen = {help.windowTitle(), help.HelpMemo->toPlainText()};
    help.reject();
  });
  show();
  QCoreApplication::processEvents();
  return seen;
}

}  // namespace

// Two textbooks in the user library: the start-up asks which one with the
// file names (without extension), attaches the chosen one, and Cancel leaves
// no textbook menu; with one it is attached without a question.
TEST_F(FrameOptionCommandsTest, StartUpAsksWhichOfSeveralTextbooks) {
  kovtest::TTempFolder dir("startup_txb");
  const std::string first = WriteBook(dir.Path() / "USERLIB", "Book1.TXB", "First Book");
  const std::string second = WriteBook(dir.Path() / "USERLIB/more", "Book2.txb", "Second Book");
  auto menuCaption = [this] {
    QMenu* m = TextbookMenuOf(*frame);
    return m ? m->title() : QString();
  };
  Commands.UserLibrary.TextbookFiles = {first, second};
  Commands.UserLibrary.TextbookFileName = second;
  QStringList asked;
  AttachStartUpTextbook(*frame, [&asked](const QStringList& names) {
    asked = names;
    return 0;
  });
  EXPECT_EQ(asked, (QStringList{QStringLiteral("Book1"), QStringLiteral("Book2")}));
  EXPECT_EQ(Commands.Frame.TextbookFileName, first);
  EXPECT_EQ(menuCaption(), QStringLiteral("First Book"));

  AttachStartUpTextbook(*frame, [](const QStringList&) { return -1; });
  EXPECT_EQ(menuCaption(), QString()) << "Cancel removes the textbook menu";

  Commands.UserLibrary.TextbookFiles = {second};
  bool askedAgain = false;
  AttachStartUpTextbook(*frame, [&askedAgain](const QStringList&) {
    askedAgain = true;
    return 0;
  });
  EXPECT_FALSE(askedAgain);
  EXPECT_EQ(menuCaption(), QStringLiteral("Second Book"));

  // The real dialog: its caption, and its last name chosen by OK.
  Commands.UserLibrary.TextbookFiles = {first, second};
  QString title;
  QTimer::singleShot(0, [&title] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TSelTXB*>(w); d && d->isVisible()) {
        title = d->windowTitle();
        d->accept();
      }
  });
  AttachStartUpTextbook(*frame);
  EXPECT_EQ(title, QStringLiteral("Select .TXB file"));
  EXPECT_EQ(Commands.Frame.TextbookFileName, second);

  // A book named beyond Windows-1252 (a folder listing's name) is offered by
  // its letters and attached: taken as the program's text, its name read as
  // other letters and the book was not found.
  const std::string cyrillic = WriteBook(dir.Path() / "USERLIB/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82",
                                         "\xD0\x91\xD0\xB0\xD0\xBA" "2.TXB", "Third Book");
  Commands.UserLibrary.TextbookFiles = {first, cyrillic};
  asked.clear();
  AttachStartUpTextbook(*frame, [&asked](const QStringList& names) {
    asked = names;
    return 1;
  });
  EXPECT_EQ(asked, (QStringList{QStringLiteral("Book1"), QString::fromUtf8("\xD0\x91\xD0\xB0\xD0\xBA" "2")}));
  EXPECT_EQ(Commands.Frame.TextbookFileName, cyrillic);
  EXPECT_EQ(menuCaption(), QStringLiteral("Third Book"));
  Commands.UserLibrary.Reset();
}

// The problem index's Help and Help > "Help for <problem>" show the help text
// in the program's own help window, titled by the problem; a help file that
// is gone gives a beep and no window.
TEST_F(FrameOptionCommandsTest, TextbookHelpShowsInTheHelpWindowTitledByTheProblem) {
  kovtest::TTempFolder dir("txb_help");
  const std::string book = WriteBook(dir.Path(), "Book1.TXB", "First Book");
  TIndexDlg index(QString::fromStdString(book), 1, QString::fromStdString(dir.Path().string()), frame);
  ASSERT_EQ(index.List()->count(), 1);
  EXPECT_EQ(index.ProblemHelpFile.toStdString(), (dir.Path() / "pumphelp.txt").string()) << "the one line is chosen";
  const auto fromIndex = HelpWindowOf([&index] { index.HelpBtnClick(); });
  EXPECT_EQ(fromIndex.first, QStringLiteral("Help for Centrifugal pump"));
  EXPECT_EQ(fromIndex.second, QStringLiteral("How the pump is sized.\n"));

  Commands.Frame.TextbookHelpFile = (dir.Path() / "pumphelp.txt").string();
  Commands.Frame.TextbookHelpTitle = "Centrifugal pump";
  const auto fromMenu = HelpWindowOf([] { DoTextBookHelp(); });
  EXPECT_EQ(fromMenu.first, QStringLiteral("Help for Centrifugal pump"));
  EXPECT_EQ(fromMenu.second, QStringLiteral("How the pump is sized.\n"));

  // A help file whose name the program's text cannot hold is shown too.
  const std::filesystem::path cyrillic = dir.Path() / "\xD0\x91\xD0\xB0\xD0\xBA" "2 help.txt";
  std::ofstream(cyrillic) << "How the tank is sized.\n";
  Commands.Frame.TextbookHelpFile = cyrillic.string();
  EXPECT_EQ(HelpWindowOf([] { DoTextBookHelp(); }).second, QStringLiteral("How the tank is sized.\n"));

  Commands.Frame.TextbookHelpFile = (dir.Path() / "gone.txt").string();
  const auto none = HelpWindowOf([] { DoTextBookHelp(); });
  EXPECT_TRUE(none.first.isEmpty());
}
